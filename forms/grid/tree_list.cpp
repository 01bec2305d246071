// The tree list widget.
#include <forms/grid/tree_list.h>

#include <forms/grid/grid_editors.h>
#include <forms/grid/tree_list_model.h>

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

struct TreeList::Private
{
    QTreeView *view = nullptr;
    KeyParentTreeModel *keyModel = nullptr;
    GridEditorDelegate *delegate = nullptr;
    QList<GridColumn> columns;
    bool flat = false;
    bool editing = false;
};

TreeList::TreeList(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new QTreeView(this);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->header()->setStretchLastSection(true);
    layout->addWidget(d->view);
    d->keyModel = new KeyParentTreeModel(this);
    d->delegate = new GridEditorDelegate(
        [this](const QModelIndex &index) {
            return d->flat && index.column() < d->columns.size() ? d->columns.at(index.column()).editor : GridEditorSpec();
        },
        this);
    d->delegate->checkAsWidget = true;
    d->view->setItemDelegate(d->delegate);
    connect(d->keyModel, &KeyParentTreeModel::rowMoved, this, &TreeList::nodeMoved);
}

TreeList::~TreeList()
{
    // the parts go while the private state still exists: their last signals may reach it
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
}

void TreeList::setFlatModel(QAbstractItemModel *model, const QString &keyField, const QString &parentField)
{
    d->flat = true;
    d->keyModel->setSourceModel(model, keyField, parentField);
    d->keyModel->setColumns(d->columns);
    if (d->view->model() != d->keyModel) {
        d->view->setModel(d->keyModel);
        connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { Q_EMIT currentRowChanged(d->keyModel->sourceRow(current)); });
    }
    for (int c = 0; c < d->columns.size(); ++c) {
        d->view->header()->resizeSection(c, d->columns.at(c).width);
        d->view->header()->setSectionHidden(c, !d->columns.at(c).visible);
    }
}

void TreeList::setTreeModel(QAbstractItemModel *model)
{
    d->flat = false;
    d->view->setModel(model);
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { Q_EMIT currentRowChanged(current.row()); });
}

QAbstractItemModel *TreeList::viewModel() const
{
    return d->view->model();
}

KeyParentTreeModel *TreeList::keyParentModel() const
{
    return d->keyModel;
}

int TreeList::addColumn(const GridColumn &column)
{
    d->columns << column;
    if (d->flat) {
        d->keyModel->setColumns(d->columns);
        const int c = int(d->columns.size()) - 1;
        d->view->header()->resizeSection(c, column.width);
        d->view->header()->setSectionHidden(c, !column.visible);
    }
    return int(d->columns.size()) - 1;
}

int TreeList::columnCount() const
{
    return d->view->model() ? d->view->model()->columnCount() : int(d->columns.size());
}

void TreeList::setColumnWidth(int column, int width)
{
    d->view->header()->resizeSection(column, width);
}

void TreeList::setColumnVisible(int column, bool visible)
{
    d->view->header()->setSectionHidden(column, !visible);
}

void TreeList::setRootParentValue(const QVariant &value)
{
    d->keyModel->setRootParentValue(value);
}

void TreeList::setEditing(bool on)
{
    d->editing = on;
    d->view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

void TreeList::setDragDropEnabled(bool on)
{
    d->view->setDragEnabled(on);
    d->view->setAcceptDrops(on);
    d->view->setDropIndicatorShown(on);
    d->view->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    d->view->setDefaultDropAction(Qt::MoveAction);
}

void TreeList::setMoveHook(const std::function<bool(int, const QVariant &)> &hook)
{
    d->keyModel->setMoveHook(hook);
}

bool TreeList::moveNode(int sourceRow, int newParentSourceRow)
{
    return d->flat && d->keyModel->moveRow(sourceRow, newParentSourceRow);
}

int TreeList::currentSourceRow() const
{
    return d->flat ? d->keyModel->sourceRow(d->view->currentIndex()) : d->view->currentIndex().row();
}

void TreeList::setCurrentSourceRow(int sourceRow)
{
    if (!d->flat)
        return;
    const QModelIndex index = d->keyModel->indexOfSourceRow(sourceRow);
    if (!index.isValid())
        return;
    d->view->scrollTo(index);
    d->view->setCurrentIndex(index);
}

void TreeList::expandAll()
{
    d->view->expandAll();
}

void TreeList::collapseAll()
{
    d->view->collapseAll();
}

QTreeView *TreeList::view() const
{
    return d->view;
}
