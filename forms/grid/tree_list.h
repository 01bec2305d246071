// The tree list: columns over a tree model, or data-aware over a flat model whose rows name
// their parent by a key field, with in-place editors and drag and drop of nodes.
#pragma once

#include <forms/grid/grid_export.h>
#include <forms/grid/grid_types.h>

#include <QWidget>
#include <functional>
#include <memory>

class GridEditorRegistry;
class KeyParentTreeModel;
class QMimeData;
class QTreeView;

class TreeList : public QWidget
{
    Q_OBJECT

public:
    explicit TreeList(QWidget *parent = nullptr);
    ~TreeList() override;

    // Data-aware: rows of `model` arranged by `keyField` and `parentField`; the columns are
    // those added with addColumn.
    void setFlatModel(QAbstractItemModel *model, const QString &keyField, const QString &parentField);
    // Any tree model, its own columns shown.
    void setTreeModel(QAbstractItemModel *model);
    QAbstractItemModel *viewModel() const;
    KeyParentTreeModel *keyParentModel() const;

    int addColumn(const GridColumn &column);
    int columnCount() const;
    void setColumnWidth(int column, int width);
    void setColumnVisible(int column, bool visible);
    void setRootParentValue(const QVariant &value);

    void setEditing(bool on);
    void setDragDropEnabled(bool on);
    // Asked before a node moves under another parent (drag and drop or moveNode); false refuses.
    void setMoveHook(const std::function<bool(int sourceRow, const QVariant &newParentKey)> &hook);
    bool moveNode(int sourceRow, int newParentSourceRow);

    // Drops from other widgets: data of one of `formats` may be dropped onto a node (or the
    // empty space, target -1). The hook is asked at the drop and refuses it by answering
    // false; a failure of the hook refuses it too and is shown through the message hook.
    void setExternalDropFormats(const QStringList &formats);
    QStringList externalDropFormats() const;
    void setDropHook(const std::function<bool(const QMimeData *data, int targetSourceRow)> &hook);

    // Several nodes selected with Ctrl and Shift.
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // Source rows of the selected nodes (data-aware), ascending; rows of a plain tree model
    // are the nodes' rows under their parents.
    QList<int> selectedSourceRows() const;
    void selectSourceRows(const QList<int> &sourceRows);

    // Icons by an image-index field (data-aware).
    void setImages(const QList<QIcon> &images);
    void setImageIndexField(const QString &field);

    int currentSourceRow() const;
    void setCurrentSourceRow(int sourceRow);
    void expandAll();
    void collapseAll();
    QTreeView *view() const;
    // The editors of the columns (see GridEditorRegistry).
    GridEditorRegistry &editorRegistry() const;

    // Every node, expanded or not, in tree order; the first column indented by level.
    GridExportTable exportTable() const;
    bool exportToFile(const QString &fileName, GridExportFormat format, QString *error = nullptr) const;

Q_SIGNALS:
    void nodeMoved(int sourceRow, const QVariant &newParentKey);
    void currentRowChanged(int sourceRow);
    void selectionChanged();
    // Data of another widget was dropped (the hook allowed it); valid during the signal only.
    void externalDropped(const QMimeData *data, int targetSourceRow);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
