// The data grid: column customisation, dragging and dropping rows, and the detail levels.
#include <forms/grid/data_grid.h>
#include "data_grid_p.h"

#include <forms/grid/display_format.h>
#include <forms/grid/grid_delegate.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_footer.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/group_panel.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QStyle>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHash>
#include <QInputDialog>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

// --- customisation and drag ------------------------------------------------------------

void DataGrid::setColumnCustomizationVisible(bool visible)
{
    if (!visible) {
        if (d->customization)
            d->customization->hide();
        return;
    }
    // The window is built on the first request and then kept: hiding leaves the dialog and its
    // list in place, so a later call only refills and shows them.
    if (!d->customization) {
        auto *dialog = new QDialog(this, Qt::Tool);
        dialog->setWindowTitle(QStringLiteral("Настройка колонок"));
        auto *layout = new QVBoxLayout(dialog);
        d->customList = new QListWidget(dialog);
        layout->addWidget(d->customList);
        // The column number travels in the item's UserRole, so the tick can be turned into a
        // setColumnVisible call without relying on the item's place in the list. Code that changes
        // items itself must block the list's signals, as fillCustomization does.
        connect(d->customList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        });
        d->customization = dialog;
    }
    d->fillCustomization();
    d->customization->show();
    d->customization->raise();
}

bool DataGrid::isColumnCustomizationVisible() const
{
    return d->customization && d->customization->isVisible();
}

QWidget *DataGrid::columnCustomizationWindow() const
{
    return d->customization;
}

void DataGrid::setDragRowsEnabled(bool on)
{
    d->view->setDragEnabled(on);
    // Qt's drag-drop mode covers both directions at once and switches dragging and accepting
    // together. The drag switch therefore has to be combined with the remembered dropsEnabled;
    // plain DragOnly here would turn off drops that were enabled earlier.
    if (d->dropsEnabled)
        d->view->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
    else
        d->view->setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

void DataGrid::setDropsEnabled(bool on)
{
    d->dropsEnabled = on;
    d->view->setAcceptDrops(on);
    d->view->viewport()->setAcceptDrops(on);
    d->view->setDropIndicatorShown(on);
    if (on)
        d->view->setDragDropMode(d->view->dragEnabled() ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
}

void DataGrid::setDropHook(const GridDropHook &hook)
{
    d->dropHook = hook;
}

void DataGrid::setMoveDroppedRows(bool on)
{
    d->moveDropped = on;
}

void DataGrid::setCanSelectHook(const GridCanSelectHook &hook)
{
    d->proxy->setCanSelectHook(hook);
    d->view->viewport()->update();
}

QMimeData *DataGrid::dragData(const QList<int> &sourceRows) const
{
    // Rows the proxy has no valid index for are left out, so the result may carry fewer rows than
    // were asked for.
    QModelIndexList indexes;
    for (int r : sourceRows) {
        const QModelIndex index = d->proxy->indexOfSourceRow(r);
        if (index.isValid())
            indexes << index;
    }
    return d->proxy->mimeData(indexes);
}

QList<int> DataGrid::rowsFromMimeData(const QMimeData *mime)
{
    // Reads a comma-separated list of row numbers and skips empty or non-numeric parts: "3,,x,7"
    // gives 3 and 7. Order and duplicates stay as they came, and a null or foreign mime object
    // gives an empty list.
    QList<int> rows;
    if (!mime || !mime->hasFormat(QLatin1String(GridRowsMimeType)))
        return rows;
    const QString text = QString::fromUtf8(mime->data(QLatin1String(GridRowsMimeType)));
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int r = part.toInt(&ok);
        if (ok)
            rows << r;
    }
    return rows;
}

// --- master-detail ---------------------------------------------------------------------

DataGrid *DataGrid::addDetailLevel(const QString &name, QAbstractItemModel *model, const QString &detailKeyField,
                                   const QString &masterKeyField)
{
    Private::Level level;
    level.name = name;
    level.model = model;
    level.detailKey = detailKeyField;
    level.masterKey = masterKeyField;
    // The level's grid waits in detailHolder while no master row is open. showDetail moves it into
    // a tab and detachDetail brings it back, so one grid serves every master row in turn.
    level.grid = new DataGrid(d->detailHolder);
    level.grid->setObjectName(name);
    level.grid->setModel(model);
    // There is no master row yet, so the filter starts with an invalid key; showDetail puts in the
    // real key each time a row is opened.
    level.grid->proxy()->setMasterFilter(detailKeyField, QVariant());
    d->levels << level;
    d->proxy->setDetailRows(true);
    d->view->setPreview(d->previewVisible ? d->previewColumn : -1, d->previewLines);
    d->view->setRootIsDecorated(true);
    return level.grid;
}

int DataGrid::detailLevelCount() const
{
    return int(d->levels.size());
}

DataGrid *DataGrid::detailGrid(int level) const
{
    return level >= 0 && level < d->levels.size() ? d->levels.at(level).grid : nullptr;
}

QString DataGrid::detailLevelName(int level) const
{
    return level >= 0 && level < d->levels.size() ? d->levels.at(level).name : QString();
}

void DataGrid::setDetailLevelCaption(int level, const QString &caption)
{
    if (level < 0 || level >= d->levels.size())
        return;
    d->levels[level].caption = caption;
    // An open tab is renamed at once. A level without a tab at the moment, for example one left
    // out because it has no rows, gives index -1 and gets its caption when showDetail next adds
    // it.
    if (d->detailHost) {
        const int at = d->detailHost->indexOf(d->levels.at(level).grid);
        if (at >= 0)
            d->detailHost->setTabText(at, caption);
    }
}

QString DataGrid::detailLevelCaption(int level) const
{
    return level >= 0 && level < d->levels.size() ? d->levels.at(level).caption : QString();
}

void DataGrid::setDetailTabsPosition(GridDetailTabs position)
{
    // Only stored here: showDetail reads it while building the tabs, so a detail that is already
    // open keeps its look until it is built again.
    d->tabs = position;
}

GridDetailTabs DataGrid::detailTabsPosition() const
{
    return d->tabs;
}

void DataGrid::setTabsForEmptyDetails(bool on)
{
    d->tabsForEmpty = on;
}

bool DataGrid::tabsForEmptyDetails() const
{
    return d->tabsForEmpty;
}

void DataGrid::setDetailHeight(int height)
{
    d->view->setDetailHeight(height);
}

void DataGrid::expandMasterRow(int sourceRow)
{
    const QModelIndex index = d->proxy->indexOfSourceRow(sourceRow);
    if (!index.isValid() || d->levels.isEmpty())
        return;
    // A row inside collapsed groups stays hidden even when it is expanded itself, so the parents
    // are opened too, from the nearest one up to the root.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        d->view->expand(p);
    d->view->expand(index);
}

void DataGrid::collapseMasterRow()
{
    if (!d->expandedMaster.isValid())
        return;
    // The index is copied first because detachDetail clears expandedMaster. Detaching before the
    // collapse also puts the level grids back into detailHolder before the view touches the row.
    const QModelIndex master = d->expandedMaster;
    d->detachDetail();
    d->view->collapse(master);
}

int DataGrid::expandedMasterRow() const
{
    return d->expandedMaster.isValid() ? d->proxy->sourceRow(d->expandedMaster) : -1;
}

QWidget *DataGrid::detailHost() const
{
    return d->detailHost;
}

// --- the private steps of these operations ----------------------------------------------------

bool DataGrid::Private::onDrop(QDropEvent *event, const QModelIndex &target, bool dropping)
{
    // Runs both while rows are dragged over the grid and when they are released; `dropping` tells
    // the two apart. A drag that only hovers asks the hook and returns its answer, while moving
    // rows and the signal are kept for the real drop.
    if (!dropsEnabled)
        return false;
    GridDrop drop;
    drop.mime = event->mimeData();
    DataGrid *from = gridOf(drop.mime, event->source());
    drop.sourceGrid = from;
    if (from && drop.mime && drop.mime->hasFormat(QLatin1String(GridRowsMimeType)))
        drop.sourceRows = DataGrid::rowsFromMimeData(drop.mime);
    drop.targetRow = proxy->sourceRow(target);
    drop.action = event->dropAction();
    drop.dropping = dropping;
    if (from == q && drop.targetRow < 0)
        return false; // rows of this grid dropped beside themselves move nowhere
    bool allowed = true;
    // A hook call that RunGuarded reports as failed counts as a refusal.
    if (dropHook && !RunGuarded([&]() { allowed = dropHook(drop); }))
        allowed = false;
    if (!allowed || !dropping)
        return allowed;
    RunGuarded([&]() {
        // Rows are taken over only when they come from another grid and land beside the rows, not
        // on one. The signal follows the move, so drop.sourceRows then holds the row numbers from
        // before the removal in the source grid.
        if (moveDropped && from && from != q && drop.targetRow < 0 && !drop.sourceRows.isEmpty())
            moveRowsFrom(from, drop.sourceRows);
        Q_EMIT q->rowsDropped(drop);
    });
    return true;
}

void DataGrid::Private::moveRowsFrom(DataGrid *from, QList<int> rows)
{
    QAbstractItemModel *src = from->model();
    if (!src || !model)
        return;
    // Rows are appended in ascending source order, whatever order they were selected in. `rows` is
    // a copy, so the caller's list keeps its order for the signal.
    std::sort(rows.begin(), rows.end());
    for (int r : std::as_const(rows)) {
        const int at = model->rowCount();
        // A refused insertion ends the move before the removal loop is reached, so the source grid
        // loses nothing.
        if (!model->insertRows(at, 1))
            return;
        for (int sc = 0; sc < src->columnCount(); ++sc) {
            // Columns are paired by field name, or by header text when the source model gives no
            // field name. Columns without a counterpart here are not copied.
            QVariant name = src->headerData(sc, Qt::Horizontal, GridRole::FieldName);
            if (!name.isValid())
                name = src->headerData(sc, Qt::Horizontal, Qt::DisplayRole);
            const int tc = gridColumnOfField(model, name.toString());
            if (tc >= 0)
                model->setData(model->index(at, tc), src->index(r, sc).data(Qt::EditRole), Qt::EditRole);
        }
    }
    // Removal runs from the highest row down, so the numbers still to come stay valid: for rows 2
    // and 5, removing 2 first would turn row 5 into row 4.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        src->removeRows(*it, 1);
}

void DataGrid::Private::detachDetail()
{
    if (!detailHost)
        return;
    // A Qt parent deletes its children, so the level grids must leave the tab widget before it
    // goes; otherwise the grids held in `levels` would be destroyed with it.
    for (const Level &l : std::as_const(levels)) {
        l.grid->hide();
        l.grid->setParent(detailHolder);
    }
    QTabWidget *host = detailHost;
    // Both fields are cleared before the view is called, so code that the view sets off finds no
    // detail open and does not detach it a second time.
    detailHost = nullptr;
    const QModelIndex master = expandedMaster;
    expandedMaster = QPersistentModelIndex();
    if (master.isValid()) {
        const QModelIndex detail = proxy->index(0, 0, master);
        if (detail.isValid() && view->indexWidget(detail) == host) {
            // Replacing an index widget makes the view delete the old one, hence the return. The
            // deleteLater below is for a host the view no longer holds, for example when the
            // master row is gone.
            view->setIndexWidget(detail, nullptr);
            return;
        }
    }
    host->deleteLater();
}

void DataGrid::Private::showDetail(const QModelIndex &master)
{
    // Only one master row is open at a time. The old index is copied because detachDetail clears
    // expandedMaster, and the second detachDetail below covers the same row being opened again,
    // whose tabs are then rebuilt.
    if (expandedMaster.isValid() && expandedMaster != master) {
        const QModelIndex old = expandedMaster;
        detachDetail();
        view->collapse(old);
    }
    detachDetail();
    const int row = proxy->sourceRow(master);
    if (row < 0 || levels.isEmpty())
        return;
    auto *host = new QTabWidget;
    host->setDocumentMode(true);
    host->setTabPosition(tabs == GridDetailTabs::Left ? QTabWidget::West : QTabWidget::North);
    for (const Level &l : std::as_const(levels)) {
        const int mc = proxy->sourceColumnOfField(l.masterKey);
        const QVariant key = mc >= 0 ? model->index(row, mc).data(Qt::EditRole) : QVariant();
        // The filter is set before the rows are counted, so positionCount tells whether this
        // master row has details in the level. A missing master key column gives an invalid key.
        l.grid->proxy()->setMasterFilter(l.detailKey, key);
        if (!tabsForEmpty && l.grid->proxy()->positionCount() == 0)
            continue;
        host->addTab(l.grid, l.caption.isEmpty() ? l.name : l.caption);
        l.grid->show();
        // Without a tab bar a second level could not be reached, so the first one added is the
        // only one.
        if (tabs == GridDetailTabs::None)
            break;
    }
    // When every level was left out as empty, the first one is shown anyway, so the opened row is
    // never blank.
    if (host->count() == 0) {
        host->addTab(levels.first().grid, levels.first().caption.isEmpty() ? levels.first().name : levels.first().caption);
        levels.first().grid->show();
    }
    host->tabBar()->setVisible(tabs != GridDetailTabs::None);
    // The detail area is the first child row of the master in the proxy. It spans all columns, and
    // the view owns the host from setIndexWidget on.
    const QModelIndex detail = proxy->index(0, 0, master);
    view->setFirstColumnSpanned(0, master, true);
    view->setIndexWidget(detail, host);
    detailHost = host;
    expandedMaster = QPersistentModelIndex(master);
    Q_EMIT q->masterRowExpanded(row);
}

void DataGrid::Private::fillCustomization()
{
    if (!customList)
        return;
    // Ticks set from code would otherwise come back through itemChanged and call setColumnVisible
    // in the middle of the refill.
    QSignalBlocker block(customList);
    QList<int> offered;
    for (int c = 0; c < proxy->columnCount(); ++c)
        if (proxy->column(c).customizable && proxy->column(c).kind() != GridColumnKind::RowNumber)
            offered << c;
    // The items can stay only when the list holds the same columns in the same order; a column
    // added, removed or no longer offered leads to the full rebuild below.
    bool same = customList->count() == offered.size();
    for (int i = 0; same && i < offered.size(); ++i)
        same = customList->item(i)->data(Qt::UserRole).toInt() == offered.at(i);
    if (same) {
        // the items stay; only their ticks and captions follow the columns
        for (int i = 0; i < offered.size(); ++i) {
            const GridColumn &col = proxy->column(offered.at(i));
            customList->item(i)->setText(col.caption.isEmpty() ? col.layoutName() : col.caption);
            customList->item(i)->setCheckState(userVisible[offered.at(i)] ? Qt::Checked : Qt::Unchecked);
        }
        return;
    }
    customList->clear();
    for (int c = 0; c < proxy->columnCount(); ++c) {
        const GridColumn &col = proxy->column(c);
        if (!col.customizable || col.kind() == GridColumnKind::RowNumber)
            continue;
        auto *item = new QListWidgetItem(col.caption.isEmpty() ? col.layoutName() : col.caption, customList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(userVisible[c] ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, c);
    }
}
