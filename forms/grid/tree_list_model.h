// A tree over a flat model whose rows name their parent by a key field: the data-aware tree
// list's model. Columns are the tree list's columns, bound to source fields by name.
#pragma once

#include <forms/grid/grid_types.h>

#include <QAbstractItemModel>
#include <functional>
#include <memory>

class KeyParentTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit KeyParentTreeModel(QObject *parent = nullptr);
    ~KeyParentTreeModel() override;

    void setSourceModel(QAbstractItemModel *model, const QString &keyField, const QString &parentField);
    QAbstractItemModel *sourceModel() const;
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    // The parent value of top-level rows besides an empty one and one naming no row (0).
    void setRootParentValue(const QVariant &value);

    int sourceRow(const QModelIndex &index) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    int parentSourceRow(int sourceRow) const;
    QVariant keyOf(int sourceRow) const;
    // True when `ancestor` is `sourceRow` itself or one of its parents.
    bool isAncestor(int ancestor, int sourceRow) const;
    // Sets the parent field of a row (-1: the root); refuses a move under the row itself or
    // one of its descendants.
    bool moveRow(int sourceRow, int newParentSourceRow);
    // The icons of rows: the value of `field` (an image index) picks one of `images` for the
    // first column.
    void setImages(const QList<QIcon> &images);
    QList<QIcon> images() const;
    void setImageIndexField(const QString &field);
    QString imageIndexField() const;
    // Asked before a row is moved; answers false to refuse the move. A failure of the hook
    // refuses the move and is shown through the message hook.
    void setMoveHook(const std::function<bool(int sourceRow, const QVariant &newParentKey)> &hook);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    // A row was moved under another parent (by drag and drop or moveRow).
    void rowMoved(int sourceRow, const QVariant &newParentKey);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
