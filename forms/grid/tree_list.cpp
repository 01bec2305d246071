// The tree list widget.
#include <forms/grid/tree_list.h>

#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_editors.h>
#include <forms/grid/tree_list_model.h>

#include <core/base/fw_exceptions.h>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Takes drops of other widgets' data besides the moves of its own nodes.
class TreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;
    // Data counts as external when it offers at least one of these formats. While the list is
    // empty, every drag event goes to QTreeView.
    QStringList externalFormats;
    // dropEvent calls this without testing it, so it must be set before any format is listed; the
    // TreeList constructor does so.
    std::function<void(QDropEvent *)> externalDrop;

    bool isExternal(const QMimeData *data) const
    {
        if (!data)
            return false;
        for (const QString &f : externalFormats)
            if (data->hasFormat(f))
                return true;
        return false;
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // External data is tested first because the base class would judge it by the model, and
        // KeyParentTreeModel accepts only its own row format.
        if (isExternal(event->mimeData())) {
            event->acceptProposedAction();
            return;
        }
        QTreeView::dragEnterEvent(event);
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // Each move needs the same answer as the enter event, since the base handler ignores data
        // the model refuses. Returning early also skips the base class's drop indicator and
        // auto-scrolling.
        if (isExternal(event->mimeData())) {
            event->acceptProposedAction();
            return;
        }
        QTreeView::dragMoveEvent(event);
    }

    void dropEvent(QDropEvent *event) override
    {
        if (isExternal(event->mimeData())) {
            // External data never reaches the model's dropMimeData; the drop hook and the
            // externalDropped signal deal with it instead.
            externalDrop(event);
            return;
        }
        QTreeView::dropEvent(event);
    }
};

} // namespace

// The view, key model and delegate are QObject children of the widget, not owned by this struct.
// The flag `flat` decides how view indexes are read: through keyModel, or as plain rows of a
// foreign tree model.
struct TreeList::Private
{
    TreeList *q = nullptr;
    TreeView *view = nullptr;
    KeyParentTreeModel *keyModel = nullptr;
    GridEditorDelegate *delegate = nullptr;
    QList<GridColumn> columns;
    std::function<bool(const QMimeData *, int)> dropHook;
    bool flat = false;
    bool editing = false;

    int sourceRowOf(const QModelIndex &index) const
    {
        if (!index.isValid())
            return -1;
        // In flat mode the view row is only a position among siblings, so the key model translates
        // it. For a plain tree the row under the parent is returned, so nodes under different
        // parents can give the same number.
        return flat ? keyModel->sourceRow(index) : index.row();
    }

    void connectSelection()
    {
        // A view gets a new selection model when its model is set, so these connections are made
        // after setModel and not once in the constructor.
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, q,
                [this](const QModelIndex &current) { Q_EMIT q->currentRowChanged(sourceRowOf(current)); });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, q, &TreeList::selectionChanged);
    }

    void onExternalDrop(QDropEvent *event)
    {
        // A drop on empty space gives an invalid index and therefore target -1.
        const int target = sourceRowOf(view->indexAt(event->position().toPoint()));
        bool allowed = true;
        // Without a hook, `allowed` stays true and the drop is taken. With one, both a false
        // result from RunGuarded and a false answer refuse it, and no signal is sent.
        if (dropHook && (!RunGuarded([&] { allowed = dropHook(event->mimeData(), target); }) || !allowed)) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        Q_EMIT q->externalDropped(event->mimeData(), target);
    }
};

TreeList::TreeList(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new TreeView(this);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->header()->setStretchLastSection(true);
    d->view->externalDrop = [this](QDropEvent *event) { d->onExternalDrop(event); };
    layout->addWidget(d->view);
    d->keyModel = new KeyParentTreeModel(this);
    // The delegate asks for the editor spec of each index. A plain tree model's columns have no
    // GridColumn behind them, so they get the default spec, as does a column beyond those added.
    d->delegate = new GridEditorDelegate(
        [this](const QModelIndex &index) {
            return d->flat && index.column() < d->columns.size() ? d->columns.at(index.column()).editor : GridEditorSpec();
        },
        this);
    d->delegate->checkAsWidget = true;
    d->view->setItemDelegate(d->delegate);
    connect(d->keyModel, &KeyParentTreeModel::rowMoved, this, &TreeList::nodeMoved);
}

// Members are destroyed before the QWidget base destructor runs, and that base destructor would
// otherwise delete the children after `d` is gone. Deleting them here removes them from the child
// list, so they are not deleted twice.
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
    // The view keeps its model and selection model when only the source changes. Connecting again
    // in that case would deliver each selection signal twice.
    if (d->view->model() != d->keyModel) {
        d->view->setModel(d->keyModel);
        d->connectSelection();
    }
    // Widths and visibility are applied last because the header has sections only once the view
    // shows a model with these columns.
    for (int c = 0; c < d->columns.size(); ++c) {
        d->view->header()->resizeSection(c, d->columns.at(c).width);
        d->view->header()->setSectionHidden(c, !d->columns.at(c).visible);
    }
}

void TreeList::setTreeModel(QAbstractItemModel *model)
{
    // Cleared before setModel, so that an index arriving from the new model is not looked up in
    // keyModel. The added columns are kept for a later setFlatModel.
    d->flat = false;
    d->view->setModel(model);
    d->connectSelection();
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
    // In plain tree mode the column is only remembered; setFlatModel applies it later. In flat
    // mode the model must get the column first, because the header section does not exist before
    // that.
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
    // Before any model is set, the number of added columns is the answer.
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
    // The triggers only start an edit; a cell opens an editor only if the model also flags it as
    // editable.
    d->view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

void TreeList::setDragDropEnabled(bool on)
{
    d->view->setDragEnabled(on);
    d->view->setAcceptDrops(on || !d->view->externalFormats.isEmpty());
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
    // Plain tree models always refuse. A negative parent row moves the node to the root level.
    return d->flat && d->keyModel->moveRow(sourceRow, newParentSourceRow);
}

void TreeList::setExternalDropFormats(const QStringList &formats)
{
    d->view->externalFormats = formats;
    // An empty list leaves the setting alone, since node dragging may still need drops.
    if (!formats.isEmpty())
        d->view->setAcceptDrops(true);
}

QStringList TreeList::externalDropFormats() const
{
    return d->view->externalFormats;
}

void TreeList::setDropHook(const std::function<bool(const QMimeData *, int)> &hook)
{
    d->dropHook = hook;
}

void TreeList::setMultiSelect(bool on)
{
    d->view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TreeList::isMultiSelect() const
{
    return d->view->selectionMode() == QAbstractItemView::ExtendedSelection;
}

QList<int> TreeList::selectedSourceRows() const
{
    QList<int> rows;
    // There is no selection model until a model has been set.
    if (!d->view->selectionModel())
        return rows;
    // The duplicate test matters for plain trees: two selected nodes that are both row 0 under
    // different parents yield a single 0.
    for (const QModelIndex &i : d->view->selectionModel()->selectedRows())
        if (const int r = d->sourceRowOf(i); r >= 0 && !rows.contains(r))
            rows << r;
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TreeList::selectSourceRows(const QList<int> &sourceRows)
{
    if (!d->flat || !d->view->selectionModel())
        return;
    QItemSelection selection;
    for (int r : sourceRows) {
        const QModelIndex i = d->keyModel->indexOfSourceRow(r);
        if (i.isValid())
            selection.select(i, i);
    }
    // The Rows flag widens each first-column index to its whole row. Unknown source rows were
    // skipped above, so a list with no known row clears the selection.
    d->view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TreeList::setImages(const QList<QIcon> &images)
{
    d->keyModel->setImages(images);
}

void TreeList::setImageIndexField(const QString &field)
{
    d->keyModel->setImageIndexField(field);
}

int TreeList::currentSourceRow() const
{
    // Both branches give -1 when there is no current node.
    return d->flat ? d->keyModel->sourceRow(d->view->currentIndex()) : d->view->currentIndex().row();
}

void TreeList::setCurrentSourceRow(int sourceRow)
{
    if (!d->flat)
        return;
    const QModelIndex index = d->keyModel->indexOfSourceRow(sourceRow);
    if (!index.isValid())
        return;
    // QTreeView::scrollTo expands collapsed parents, so the node becomes visible before it is made
    // current.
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

GridEditorRegistry &TreeList::editorRegistry() const
{
    return d->delegate->editors();
}

GridExportTable TreeList::exportTable() const
{
    GridExportTable table;
    QAbstractItemModel *model = d->view->model();
    // Without a model the table stays empty, with not even a header row.
    if (!model)
        return table;
    const QHeaderView *header = d->view->header();
    QList<int> shown;
    // Walking visual positions exports the columns in the order the user sees. If logical column 2
    // was dragged to the front, `shown` starts with 2.
    for (int v = 0; v < header->count(); ++v)
        if (const int c = header->logicalIndex(v); !header->isSectionHidden(c))
            shown << c;
    QList<int> widths;
    GridExportRow head;
    head.kind = GridExportRow::Header;
    for (int c : std::as_const(shown)) {
        widths << header->sectionSize(c);
        GridExportCell cell;
        cell.text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        head.cells << cell;
    }
    table.widths << widths;
    table.rows << head;
    // A std::function is used because the lambda calls itself for each node's children. It walks
    // the model and not the view, so collapsed branches are included.
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
        const int n = model->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            GridExportRow out;
            out.kind = GridExportRow::Data;
            out.level = depth;
            for (int c : std::as_const(shown)) {
                const QModelIndex i = model->index(r, c, parent);
                const GridEditorSpec spec = d->delegate->specOf(i);
                const QString text = GridEditors::displayText(spec, i.data(Qt::EditRole), i.data(Qt::DisplayRole).toString(),
                                                              &d->delegate->editors());
                GridExportCell cell = GridEditors::exportCell(spec, i.data(Qt::EditRole), text);
                // The indent goes to the first shown column, which need not be logical column 0. A
                // node at depth 3 gets six leading spaces.
                if (c == shown.first())
                    cell.text = QString(2 * depth, u' ') + cell.text;
                out.cells << cell;
            }
            table.rows << out;
            // Children are asked for under column 0, the only column where KeyParentTreeModel
            // reports any.
            walk(model->index(r, 0, parent), depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return table;
}

bool TreeList::exportToFile(const QString &fileName, GridExportFormat format, QString *error) const
{
    return GridExport::write(exportTable(), fileName, format, error);
}
