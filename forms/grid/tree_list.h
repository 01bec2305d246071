// The tree list: columns over a tree model, or data-aware over a flat model whose rows name
// their parent by a key field, with in-place editors and drag and drop of nodes.
#pragma once

#include <forms/grid/grid_types.h>

#include <QWidget>
#include <functional>
#include <memory>

class KeyParentTreeModel;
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

    int currentSourceRow() const;
    void setCurrentSourceRow(int sourceRow);
    void expandAll();
    void collapseAll();
    QTreeView *view() const;

Q_SIGNALS:
    void nodeMoved(int sourceRow, const QVariant &newParentKey);
    void currentRowChanged(int sourceRow);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
