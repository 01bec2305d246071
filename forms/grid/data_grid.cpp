// The data grid widget: ties the proxy model, header, view, footer and group panel together;
// its columns and bands, and the header's menus and clicks.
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

// Builds the grid from a proxy model, view, header, footer and group panel and keeps them in step
// through signals. The proxy holds columns, sort and group keys, filters and summaries; the
// private state holds each column's wished visibility and width. Changes to columns go into both,
// and applyVisibility() carries them to the header. With a dataset, the current row travels both
// ways through onGridCurrentRow() and followDataset(), with syncingCursor stopping the echo. The
// lists userVisible and widths go by logical column and must stay as long as the proxy's column
// list.
DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(frame);
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);

    d->proxy = new GridProxyModel(this);
    d->proxy->setDragSourceTag(tagOf(this));
    // The entry lives as long as the grid: the destructor takes it out, so the tag never leads to
    // a deleted grid.
    liveGrids().insert(tagOf(this), this);
    d->panel = new GroupPanel(frame);
    d->panel->setGridModel(d->proxy);
    d->panel->hide();
    d->view = new GridView(frame);
    d->header = new GridHeader(d->view);
    d->view->setHeader(d->header);
    d->header->setFirstSectionMovable(true);
    d->header->setSectionsMovable(true);
    d->header->setSectionsClickable(true); // the view's own sorting is off; the grid sorts on clicks
    d->header->setSortIndicatorShown(false);
    d->header->setGridModel(d->proxy);
    d->header->setContextMenuPolicy(Qt::CustomContextMenu);
    d->view->setGridModel(d->proxy);
    d->delegate = new DataGridDelegate(d->view);
    d->view->setItemDelegate(d->delegate);
    d->proxy->setEditorRegistry(&GridEditorRegistry::of(d->view));
    // The view's own bar is hidden but still keeps range and value; the visible bar below the
    // footer mirrors it.
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->footer = new GridFooter(d->view, frame);
    d->footer->setGridModel(d->proxy);
    d->footer->hide();
    d->hbar = new QScrollBar(Qt::Horizontal, frame);
    d->hbar->hide();
    d->detailHolder = new QWidget(this);
    d->detailHolder->hide();

    box->addWidget(d->panel);
    box->addWidget(d->view, 1);
    box->addWidget(d->footer);
    box->addWidget(d->hbar);

    QScrollBar *inner = d->view->horizontalScrollBar();
    // queued: the range changes while the layout places the view, and showing the bar then
    // would leave the widgets below it unplaced
    connect(
        inner, &QScrollBar::rangeChanged, this,
        [this, inner]() {
            d->hbar->setRange(inner->minimum(), inner->maximum());
            d->hbar->setPageStep(inner->pageStep());
            d->hbar->setSingleStep(inner->singleStep());
            d->hbar->setValue(inner->value());
            d->hbar->setVisible(inner->maximum() > inner->minimum());
        },
        Qt::QueuedConnection);
    // The two bars drive each other. This ends by itself, because setValue() emits valueChanged
    // only when the value really changes.
    connect(inner, &QScrollBar::valueChanged, d->hbar, &QScrollBar::setValue);
    connect(d->hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, d->footer, [this]() {
        // the header's viewport scroll moves its filter editors too; fixed ones go back in place
        d->header->layoutFilterEditors();
        d->footer->update();
    });

    connect(d->header, &QHeaderView::sectionClicked, this, [this](int c) { d->onHeaderClicked(c); });
    connect(d->header, &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Hiding a section reports size 0, which must not overwrite the width to be restored
        // later. The index check covers a header section for which the list has no entry yet.
        if (size > 0 && c < int(d->widths.size()))
            d->widths[c] = size;
        d->footer->update();
    });
    connect(d->header, &QHeaderView::sectionMoved, this, [this]() {
        d->view->updateTreeColumn();
        d->footer->update();
    });
    connect(d->header, &GridHeader::filterTextEdited, this,
            [this](int c, const QString &text) { setColumnFilter(c, text); });
    connect(d->header, &GridHeader::filterButtonClicked, this,
            [this](int c, const QPoint &pos) { d->showFilterMenu(c, pos); });
    connect(d->header, &GridHeader::groupDroppedOnHeader, this, [this](int c) { ungroup(c); });
    connect(d->header, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { d->showHeaderMenu(p); });
    connect(d->panel, &GroupPanel::columnDropped, this, [this](int c, int index) { groupBy(c, index); });
    connect(d->panel, &GroupPanel::orderToggled, this, [this](int c) {
        QList<GridSortKey> keys = d->proxy->groupKeys();
        for (GridSortKey &k : keys)
            if (k.column == c)
                k.order = k.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        d->proxy->setGroupKeys(keys);
        d->afterGroupingChanged();
    });
    connect(d->panel, &GroupPanel::ungroupRequested, this, [this](int c) { ungroup(c); });
    connect(d->panel, &GroupPanel::ungroupAllRequested, this, [this]() { clearGrouping(); });
    connect(d->footer, &GridFooter::summaryKindChosen, this, [this](int c, GridSummaryKind kind) {
        // The column's first footer format that is not empty survives a change of kind, with the
        // column's display format as the fallback. A count drops the format, as it counts rows and
        // is not a value of the column.
        QString format;
        for (const GridSummaryItem &i : d->proxy->footerSummaries())
            if (i.column == c && format.isEmpty())
                format = i.format;
        if (kind == GridSummaryKind::Count)
            format.clear();
        else if (format.isEmpty())
            format = d->proxy->column(c).displayFormat;
        setFooterSummary(c, kind, format);
    });
    connect(d->proxy, &GridProxyModel::summariesChanged, this, [this]() {
        if (d->footer->isVisible())
            d->footer->refresh();
        d->view->viewport()->update();
        d->header->viewport()->update();
    });
    // The detail goes before the reset, while the index of its master row is still valid.
    connect(d->proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { d->detachDetail(); });
    connect(d->proxy, &QAbstractItemModel::layoutAboutToBeChanged, this, [this]() {
        if (d->expandedMaster.isValid()) {
            // Sorting or filtering moves the rows, so the open detail is closed first. The index
            // is copied so that collapse() still has it, whatever detachDetail() does to
            // expandedMaster.
            const QModelIndex master = d->expandedMaster;
            d->detachDetail();
            d->view->collapse(master);
        }
    });
    connect(d->proxy, &QAbstractItemModel::modelReset, this, [this]() {
        d->resyncSelection();
        d->header->syncFilterEditors();
        d->panel->refresh();
        d->footer->refresh();
    });
    connect(d->proxy, &QAbstractItemModel::layoutChanged, this, [this]() {
        d->resyncSelection();
        d->panel->refresh();
    });
    connect(d->proxy, &QAbstractItemModel::rowsInserted, this, [this]() { d->resyncSelection(); });
    connect(d->view, &GridView::rowActivated, this, [this](const QModelIndex &index) {
        Q_EMIT rowActivated(d->proxy->sourceRow(index), index.column());
    });
    connect(d->view, &GridView::cellButtonClicked, this,
            [this](const QModelIndex &index, int button) { d->onCellButton(index, button, nullptr); });
    connect(d->delegate, &GridEditorDelegate::editorButtonClicked, this,
            [this](const QModelIndex &index, int button, QWidget *editor) { d->onCellButton(index, button, editor); });
    connect(d->view, &GridView::editorOpened, this, [this](const QModelIndex &index) {
        if (d->localeDecimalKeys && isFloatColumn(index.column())) {
            if (QWidget *editor = d->view->indexWidget(index)) {
                // The filter goes on the editor and on all its child widgets, because in a
                // composed editor the inner line edit is what receives the keys.
                editor->installEventFilter(d->decimalFilter);
                for (QWidget *child : editor->findChildren<QWidget *>())
                    child->installEventFilter(d->decimalFilter);
            }
        }
        Q_EMIT editingStarted(d->proxy->sourceRow(index), index.column());
    });
    connect(d->view, &GridView::editorClosed, this, [this](const QModelIndex &index, bool accepted) {
        Q_EMIT editingFinished(d->proxy->sourceRow(index), index.column(), accepted);
    });
    connect(d->view, &GridView::focusLost, this, &DataGrid::focusLost);
    connect(d->view, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // Group rows expand through the same signal; only data rows have a detail to show.
        if (d->proxy->rowKind(index) == GridRowKind::Data)
            d->showDetail(index);
    });
    connect(d->view, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        // Collapsing some other data row must leave the open detail alone, hence the comparison
        // with the master.
        if (d->proxy->rowKind(index) == GridRowKind::Data && d->expandedMaster == index)
            d->detachDetail();
    });
    connect(d->view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &on, const QItemSelection &off) { d->onSelectionChanged(on, off); });
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const int row = d->proxy->sourceRow(current);
        // The selection model also reports moves within a row, so row and column are each compared
        // with their last value and announced separately.
        if (row != d->lastCurrent) {
            const int previous = d->lastCurrent;
            // Stored before onGridCurrentRow() runs, so that a cursor move caused by the dataset
            // from in there is compared with the new row and not the old one.
            d->lastCurrent = row;
            d->onGridCurrentRow(row);
            Q_EMIT currentRowChanged(row, previous);
        }
        const int column = current.isValid() ? current.column() : -1;
        if (column != d->lastColumn) {
            const int previous = d->lastColumn;
            d->lastColumn = column;
            Q_EMIT currentColumnChanged(column, previous);
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus moving between parts of the grid leaves this true, so entering and leaving are
        // announced once each. No focus widget at all, as when the application loses the focus,
        // counts as outside.
        const bool in = now && (now == this || isAncestorOf(now));
        if (in == d->inside)
            return;
        d->inside = in;
        if (in)
            Q_EMIT gridEntered();
        else
            Q_EMIT gridLeft();
    });
    d->view->keyHook = [this](QKeyEvent *event) {
        if (d->localeDecimalKeys && isForeignDecimalKey(event) && isFloatColumn(currentColumn())) {
            // the cell editor opens with the locale's separator
            QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QLocale().decimalPoint());
            // The replacement has the same key and modifiers but the locale's separator as its
            // text. It can live on the stack because sendEvent() returns only after it has been
            // handled.
            QCoreApplication::sendEvent(d->view, &replaced);
            return true;
        }
        return d->datasetKey(event);
    };
    d->view->dropHandler = [this](QDropEvent *event, const QModelIndex &target, bool drop) {
        return d->onDrop(event, target, drop);
    };
    // More rows can need more digits in the number column. Removed rows need no such call, as the
    // fit only ever widens.
    auto rowNumbers = [this]() { d->fitRowNumberColumns(); };
    connect(d->proxy, &QAbstractItemModel::modelReset, this, rowNumbers);
    connect(d->proxy, &QAbstractItemModel::layoutChanged, this, rowNumbers);
    connect(d->proxy, &QAbstractItemModel::rowsInserted, this, rowNumbers);
}

DataGrid::~DataGrid()
{
    liveGrids().remove(tagOf(this));
    // a grid that goes says nothing more: its "left" signal on the focus moving away would reach
    // an owner that is itself half torn down (a frame that is a window of its own)
    blockSignals(true);
    // the parts go while the private state still exists: their last signals may reach it
    delete d->view->parentWidget();
    // The line before takes the frame with the panel, view, footer and scroll bar; this takes the
    // proxy and the other direct children. Left to the QWidget destructor they would go only after
    // d is destroyed, and their last signals would reach freed state.
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    d->model = model;
    d->proxy->setSourceModel(model);
    d->knownSourceRows = -1;
    d->resyncSelection();
    // Makes the first current row in the new model count as a change, even when its number equals
    // the old one.
    d->lastCurrent = -1;
    d->applyVisibility();
    // Expansion marks are wanted only where something can expand: group rows or master rows with
    // detail levels.
    d->view->setRootIsDecorated(!d->proxy->groupKeys().isEmpty() || !d->levels.isEmpty());
    d->panel->refresh();
    d->fitRowNumberColumns();
}

void DataGrid::setDataset(TPDListDataset *dataset)
{
    // The earlier dataset is cut off first; otherwise its cursor moves would go on steering a grid
    // that shows other rows.
    for (const auto &c : std::as_const(d->datasetConnections))
        disconnect(c);
    d->datasetConnections.clear();
    d->dataset = dataset;
    setModel(dataset);
    if (!dataset)
        return;
    d->datasetConnections << connect(dataset, &TPDListDataset::currentRowChanged, this,
                                     [this](int row) { d->followDataset(row); });
    // The signal tells only of later moves, so the row the dataset stands on now is taken over by
    // hand.
    d->followDataset(dataset->CurrentRow());
}

TPDListDataset *DataGrid::dataset() const
{
    return d->dataset;
}

void DataGrid::setEmptyText(const QString &text)
{
    d->view->setEmptyText(text);
}

QString DataGrid::emptyText() const
{
    return d->view->emptyText();
}

void DataGrid::setFilterRowPrompt(const QString &prompt)
{
    d->header->setFilterPrompt(prompt);
}

QAbstractItemModel *DataGrid::model() const
{
    return d->model;
}

GridProxyModel *DataGrid::proxy() const
{
    return d->proxy;
}

GridView *DataGrid::view() const
{
    return d->view;
}

GridHeader *DataGrid::header() const
{
    return d->header;
}

GridFooter *DataGrid::footer() const
{
    return d->footer;
}

GroupPanel *DataGrid::groupPanel() const
{
    return d->panel;
}

void DataGrid::setTitle(const QString &title)
{
    d->title = title;
}

QString DataGrid::title() const
{
    return d->title;
}

// --- columns ---------------------------------------------------------------------------

int DataGrid::addColumn(const GridColumn &column)
{
    QList<GridColumn> columns = d->proxy->columns();
    const int index = int(columns.size());
    columns << column;
    // Maps each old logical index to its new one. Appending moves nothing, so it is the identity,
    // and the new column, having no old place, has no entry.
    std::vector<int> map(index);
    for (int i = 0; i < index; ++i)
        map[i] = i;
    std::vector<char> visible = d->userVisible;
    visible.push_back(column.visible ? 1 : 0);
    std::vector<int> widths = d->widths;
    widths.push_back(std::max(column.width, column.minWidth));
    d->replaceColumns(columns, map, visible, widths);
    d->header->resizeSection(index, d->widths[index]);
    d->applyVisibility();
    return index;
}

int DataGrid::addColumn(const QString &fieldName, const QString &caption, GridColumnKind kind, int width)
{
    GridColumn c;
    c.fieldName = fieldName;
    // The field name serves as the column name too, so both columnByField() and columnByName()
    // find the column.
    c.name = fieldName;
    c.caption = caption;
    c.editor.kind = kind;
    c.width = width;
    return addColumn(c);
}

int DataGrid::addRowNumberColumn(const QString &caption, int width)
{
    GridColumn c;
    c.name = QStringLiteral("ColumnPP");
    c.caption = caption;
    c.editor.kind = GridColumnKind::RowNumber;
    c.width = width;
    // A row number belongs to the display position and not to a field, so editing, sorting,
    // filtering, grouping, moving and hiding by the user are all switched off.
    c.readOnly = true;
    c.sortable = false;
    c.filterable = false;
    c.movable = false;
    c.groupable = false;
    c.customizable = false;
    c.tabStop = false;
    const int index = addColumn(c);
    // Only the visual place changes. The logical index stays the last one, and that is what the
    // caller gets back.
    d->header->moveSection(d->header->visualIndex(index), 0);
    d->fitRowNumberColumns();
    return index;
}

void DataGrid::removeColumn(int column)
{
    const int n = columnCount();
    if (column < 0 || column >= n)
        return;
    QList<GridColumn> columns = d->proxy->columns();
    columns.removeAt(column);
    // Old index to new, with -1 for the column that goes: removing column 1 of 4 gives 0, -1, 1,
    // 2.
    std::vector<int> map(n);
    for (int i = 0; i < n; ++i)
        map[i] = i < column ? i : (i == column ? -1 : i - 1);
    // Sort and group keys hold logical column numbers. Keys of the removed column fall away and
    // those behind it move down by one, with their order of priority kept.
    auto shiftKeys = [&](QList<GridSortKey> keys) {
        QList<GridSortKey> out;
        for (GridSortKey k : keys) {
            if (k.column == column)
                continue;
            if (k.column > column)
                --k.column;
            out << k;
        }
        return out;
    };
    auto shiftItems = [&](QList<GridSummaryItem> items) {
        QList<GridSummaryItem> out;
        for (GridSummaryItem i : items) {
            if (i.column == column)
                continue;
            if (i.column > column)
                --i.column;
            // An item linked to the removed column stays but loses its link; only items that
            // belong to that column are dropped.
            if (i.linkedColumn == column)
                i.linkedColumn = -1;
            else if (i.linkedColumn > column)
                --i.linkedColumn;
            out << i;
        }
        return out;
    };
    // Everything tied to column numbers is copied out in its shifted form before the proxy is
    // cleared below.
    const QList<GridSortKey> sorts = shiftKeys(d->proxy->sortKeys());
    const QList<GridSortKey> groups = shiftKeys(d->proxy->groupKeys());
    const QList<GridSummaryItem> footers = shiftItems(d->proxy->footerSummaries());
    const QList<GridSummaryItem> groupItems = shiftItems(d->proxy->groupSummaries());
    QHash<int, QString> filters;
    for (int c = 0; c < n; ++c)
        if (c != column && !d->proxy->filterText(c).isEmpty())
            filters.insert(c < column ? c : c - 1, d->proxy->filterText(c));
    std::vector<char> visible = d->userVisible;
    visible.erase(visible.begin() + column);
    std::vector<int> widths = d->widths;
    widths.erase(widths.begin() + column);
    // Filters and keys are emptied while the old columns still stand. Left in place, they would
    // point at the neighbour that moves into the freed number.
    d->proxy->clearFilters();
    d->proxy->setSortKeys({});
    d->proxy->setGroupKeys({});
    d->replaceColumns(columns, map, visible, widths);
    // Set again only now, since the shifted numbers are right for the new column list alone.
    d->proxy->setFooterSummaries(footers);
    d->proxy->setGroupSummaries(groupItems);
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        d->proxy->setFilterText(it.key(), it.value());
    d->proxy->setSortKeys(sorts);
    d->proxy->setGroupKeys(groups);
    d->afterGroupingChanged();
}

void DataGrid::clearColumns()
{
    // State that refers to columns goes before the columns themselves, so that nothing holds a
    // number without a column.
    d->proxy->clearFilters();
    d->proxy->setSortKeys({});
    d->proxy->setGroupKeys({});
    d->proxy->setFooterSummaries({});
    d->proxy->setGroupSummaries({});
    d->replaceColumns({}, {}, {}, {});
    d->afterGroupingChanged();
}

int DataGrid::columnCount() const
{
    return d->proxy->columnCount();
}

GridColumn DataGrid::column(int column) const
{
    // The proxy's definition may hold an old width and visibility, so the current ones are laid
    // over it. Setters such as setColumnCaption() read a column here and write it back whole
    // through setColumn(); without this a new caption would undo the user's width.
    GridColumn c = d->proxy->column(column);
    if (column >= 0 && column < columnCount()) {
        c.width = d->widths[column];
        c.visible = d->userVisible[column];
    }
    return c;
}

void DataGrid::setColumn(int column, const GridColumn &definition)
{
    if (column < 0 || column >= columnCount())
        return;
    // Read before the definition is overwritten, because the costlier header steps below run only
    // when the band or the stacking row really changed.
    const int oldBand = d->proxy->column(column).band;
    const int oldRow = d->proxy->column(column).rowIndex;
    d->proxy->setColumn(column, definition);
    d->userVisible[column] = definition.visible;
    // The minimum width wins over a smaller width in the definition.
    d->widths[column] = std::max(definition.width, definition.minWidth);
    d->applyVisibility();
    if (oldBand != definition.band)
        d->header->keepBandsTogether(column);
    if (oldBand != definition.band || oldRow != definition.rowIndex)
        d->updateStacking();
    d->header->syncFilterEditors();
}

int DataGrid::columnByField(const QString &fieldName) const
{
    // Case does not matter, and with duplicate field names the lowest logical index wins.
    for (int c = 0; c < columnCount(); ++c)
        if (d->proxy->column(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataGrid::columnByName(const QString &name) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (d->proxy->column(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataGrid::setColumnCaption(int column, const QString &caption)
{
    GridColumn c = this->column(column);
    c.caption = caption;
    setColumn(column, c);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    // Setting the state it already has ends here, so layoutChanged is not emitted for nothing.
    if (column < 0 || column >= columnCount() || bool(d->userVisible[column]) == visible)
        return;
    d->userVisible[column] = visible;
    d->applyVisibility();
    d->fillCustomization();
    Q_EMIT layoutChanged();
}

bool DataGrid::isColumnVisible(int column) const
{
    // Asks the header and not the wish: a column hidden by grouping or by its band counts as not
    // visible, although userVisible is still set.
    return column >= 0 && column < columnCount() && !d->header->isSectionHidden(column);
}

void DataGrid::setColumnReadOnly(int column, bool readOnly)
{
    GridColumn c = this->column(column);
    c.readOnly = readOnly;
    setColumn(column, c);
}

void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    // A hidden column only has its width noted; applyVisibility() applies it when the column is
    // shown again.
    d->widths[column] = std::max(width, d->proxy->column(column).minWidth);
    if (!d->header->isSectionHidden(column))
        d->header->resizeSection(column, d->widths[column]);
}

void DataGrid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn c = this->column(column);
    c.alignment = alignment;
    setColumn(column, c);
    d->view->viewport()->update();
    Q_EMIT layoutChanged();
}

void DataGrid::setColumnColor(int column, const QColor &color)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn c = this->column(column);
    c.color = color;
    setColumn(column, c);
    d->view->viewport()->update();
}

void DataGrid::setColumnHeaderColor(int column, const QColor &color)
{
    if (column < 0 || column >= columnCount())
        return;
    GridColumn c = this->column(column);
    c.headerColor = color;
    setColumn(column, c);
    d->header->viewport()->update();
}

int DataGrid::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? d->widths[column] : 0;
}

void DataGrid::moveColumn(int column, int visualPosition)
{
    if (column < 0 || column >= columnCount())
        return;
    // Positions outside the range go to the nearest end, so a very large number puts the column
    // last.
    visualPosition = std::clamp(visualPosition, 0, columnCount() - 1);
    const int from = d->header->visualIndex(column);
    if (from != visualPosition)
        d->header->moveSection(from, visualPosition);
}

int DataGrid::visualPosition(int column) const
{
    return d->header->visualIndex(column);
}

QList<int> DataGrid::visibleColumns() const
{
    return d->view->visibleColumns();
}

void DataGrid::bestFit(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const GridColumn &col = d->proxy->column(column);
    const QFontMetrics fm = d->view->fontMetrics();
    const QFontMetrics hfm = d->header->fontMetrics();
    int w = hfm.horizontalAdvance(col.caption) + 30;
    switch (col.kind()) {
    case GridColumnKind::Check:
    case GridColumnKind::Picture:
        w = std::max(w, 30);
        break;
    default: {
        // an image pick shows its picture before the description, so the text gets the icon's room too
        const int pad = col.kind() == GridColumnKind::ImagePick ? 12 + d->view->style()->pixelMetric(QStyle::PM_SmallIconSize) + 6 : 12;
        // At most the first 1000 rows in display order are measured, which bounds the time on
        // large data; a longer text further down does not count.
        const int n = std::min(d->proxy->positionCount(), 1000);
        for (int pos = 0; pos < n; ++pos)
            w = std::max(w, fm.horizontalAdvance(d->proxy->cellText(d->proxy->sourceRowAt(pos), column)) + pad);
        // a date always takes the room of its widest form, so that no value shows as "###"
        if (col.kind() == GridColumnKind::Date || col.kind() == GridColumnKind::DateTime
            || col.kind() == GridColumnKind::Time) {
            const QDateTime widest(QDate(2000, 12, 28), QTime(23, 59, 59));
            w = std::max(w, fm.horizontalAdvance(GridFormat::displayText(col.kind(), widest, col.displayFormat)) + pad);
        }
        // without rows there is nothing to fit to: the width the column was given stands
        if (n == 0)
            w = std::max(w, columnWidth(column));
        break;
    }
    }
    // Footer texts are measured as well, since a sum is often wider than any single value in the
    // column.
    for (const QString &t : d->proxy->footerTexts(column))
        w = std::max(w, fm.horizontalAdvance(t) + 14);
    if (col.kind() == GridColumnKind::Button || col.kind() == GridColumnKind::Lookup)
        w += 18;
    setColumnWidth(column, std::max(w, col.minWidth));
}

void DataGrid::bestFitAll()
{
    const QList<int> columns = visibleColumns();
    for (int c : columns)
        bestFit(c);
    // a band's caption shows whole: its last visible column takes what the caption lacks
    if (!bandsVisible())
        return;
    const QFontMetrics hfm = d->header->fontMetrics();
    for (int b = 0; b < int(d->bands.size()); ++b) {
        const GridBand &band = d->bands.at(b);
        if (!band.visible || band.caption.isEmpty())
            continue;
        int total = 0;
        int last = -1;
        for (int c : columns) {
            if (d->proxy->column(c).band == b) {
                total += columnWidth(c);
                last = c;
            }
        }
        // If the caption needs 200 and the band's columns take 150, a last column of 60 grows to
        // 110.
        const int need = hfm.horizontalAdvance(band.caption) + 12;
        if (last >= 0 && total < need)
            setColumnWidth(last, columnWidth(last) + need - total);
    }
}

// --- bands -----------------------------------------------------------------------------

int DataGrid::addBand(const QString &caption)
{
    GridBand b;
    b.caption = caption;
    d->bands << b;
    d->header->setBands(d->bands);
    // A band with a caption switches the band row on; one without leaves it as it is.
    if (!caption.isEmpty())
        setBandsVisible(true);
    return int(d->bands.size()) - 1;
}

int DataGrid::bandCount() const
{
    return int(d->bands.size());
}

GridBand DataGrid::band(int band) const
{
    return d->bands.value(band);
}

void DataGrid::setBandCaption(int band, const QString &caption)
{
    if (band < 0 || band >= d->bands.size())
        return;
    d->bands[band].caption = caption;
    d->header->setBands(d->bands);
}

void DataGrid::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= d->bands.size())
        return;
    // The columns keep their own wish; applyVisibility() hides them for as long as the band is
    // hidden.
    d->bands[band].visible = visible;
    d->header->setBands(d->bands);
    d->applyVisibility();
}

void DataGrid::setColumnBand(int column, int band)
{
    GridColumn c = this->column(column);
    c.band = band;
    setColumn(column, c);
}

void DataGrid::setBandFixedLeft(int band, bool fixed)
{
    if (band < 0 || band >= d->bands.size() || d->bands.at(band).fixedLeft == fixed)
        return;
    // The header gets the changed flag before the bands are put in order, and the list of fixed
    // columns is worked out last from the same flags.
    d->bands[band].fixedLeft = fixed;
    d->header->setBands(d->bands);
    d->header->keepBandsTogether();
    d->updateFixedColumns();
    Q_EMIT layoutChanged();
}

void DataGrid::setColumnRowIndex(int column, int row)
{
    GridColumn c = this->column(column);
    // Negative rows are taken as the first one.
    c.rowIndex = std::max(0, row);
    setColumn(column, c);
}

void DataGrid::moveBand(int band, int beforeBand)
{
    // Moving a band is the header's work alone: the band list here keeps its order, so band
    // numbers stored in columns stay valid.
    d->header->moveBand(band, beforeBand);
    Q_EMIT layoutChanged();
}

void DataGrid::setBandsVisible(bool visible)
{
    d->bandsVisible = visible;
    d->header->setBandsVisible(visible);
}

bool DataGrid::bandsVisible() const
{
    return d->bandsVisible;
}

// --- the private steps of these operations ----------------------------------------------------

void DataGrid::Private::fitRowNumberColumns()
{
    const int rows = proxy->positionCount();
    // The width is that of the highest number: with 12345 rows, five digits plus the margin. An
    // empty grid is given room for one digit.
    const int need = view->fontMetrics().horizontalAdvance(QString::number(std::max(rows, 1))) + 12;
    // Columns are widened but never narrowed, so a width the user made larger stays.
    for (int c = 0; c < proxy->columnCount(); ++c)
        if (proxy->column(c).kind() == GridColumnKind::RowNumber && widths[c] < need)
            q->setColumnWidth(c, need);
}

void DataGrid::Private::onGridCurrentRow(int row)
{
    // Skipped while followDataset() moves the cursor, as the dataset already stands on that row. A
    // negative row is no record to go to.
    if (!dataset || syncingCursor || row < 0)
        return;
    // leaving the edited row posts it; when that fails the cursor goes back to it
    if (!RunGuarded([&]() { dataset->SetCurrentRow(row); })) {
        QPointer<TPDListDataset> ds = dataset;
        // Going back is queued because the selection model is still in the middle of announcing
        // the move. The guarded pointer covers a dataset destroyed before the call runs.
        QMetaObject::invokeMethod(
            q, [this, ds]() {
                if (ds)
                    followDataset(ds->CurrentRow());
            },
            Qt::QueuedConnection);
    }
}

void DataGrid::Private::followDataset(int row)
{
    if (row < 0 || row == q->currentSourceRow())
        return;
    // Setting the row fires the selection signals at once, within this call. The flag keeps
    // onGridCurrentRow() from sending the row back to the dataset.
    syncingCursor = true;
    q->setCurrentSourceRow(row);
    syncingCursor = false;
}

bool DataGrid::Private::datasetKey(QKeyEvent *event)
{
    // Only plain keys act on the dataset; with Ctrl, Alt or Shift they go on to the view.
    if (!dataset || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape is taken only when there is an edit or insert to cancel. Otherwise false leaves
        // the key to its usual handling.
        if (dataset->State() != TPDListDataset::dsEdit && dataset->State() != TPDListDataset::dsInsert)
            return false;
        RunGuarded([&]() { dataset->Cancel(); });
        // Cancelling an insert can remove the row the grid stands on, so the grid goes to where
        // the dataset now is.
        followDataset(dataset->CurrentRow());
        return true;
    case Qt::Key_Insert:
        if (proxy->isReadOnly())
            return false;
        if (RunGuarded([&]() { dataset->Insert(); })) {
            // Only a successful insert moves the cursor to the new row and its first editable
            // column. After a failed one the key still counts as handled.
            followDataset(dataset->CurrentRow());
            q->focusFirstEditableColumn();
        }
        return true;
    case Qt::Key_Delete:
        if (proxy->isReadOnly() || dataset->RecordCount() == 0)
            return false;
        RunGuarded([&]() {
            // Delete() works on the dataset's own current row, which can differ from the grid's
            // after a refused move. Both calls share one guard, so when the move fails nothing is
            // deleted.
            if (q->currentSourceRow() >= 0)
                dataset->SetCurrentRow(q->currentSourceRow());
            dataset->Delete();
        });
        followDataset(dataset->CurrentRow());
        return true;
    default:
        return false;
    }
}

bool DataGrid::Private::isGrouped(int column) const
{
    for (const GridSortKey &k : proxy->groupKeys())
        if (k.column == column)
            return true;
    return false;
}

void DataGrid::Private::applyVisibility()
{
    // Hiding or showing columns can change how many header lines the stacked columns need; the
    // count before is compared at the end.
    const int rowsBefore = header->subRows();
    const int n = proxy->columnCount();
    for (int c = 0; c < n; ++c) {
        const int band = proxy->column(c).band;
        // A band number outside the list hides nothing, so columns without a band follow only the
        // other two reasons.
        const bool bandHidden = band >= 0 && band < bands.size() && !bands.at(band).visible;
        // Any one of three reasons hides the column. The wish in userVisible is not touched, so
        // the column comes back when its grouping ends or its band is shown again.
        const bool hidden = !userVisible[c] || (hideGrouped && isGrouped(c)) || bandHidden;
        if (header->isSectionHidden(c) != hidden)
            header->setSectionHidden(c, hidden);
        // A section coming back gets its remembered width. A width of 0 is not applied, as the
        // column would then be shown yet not seen.
        if (!hidden && header->sectionSize(c) != widths[c] && widths[c] > 0)
            header->resizeSection(c, widths[c]);
    }
    updateFixedColumns();
    view->updateTreeColumn();
    footer->update();
    if (header->subRows() != rowsBefore)
        updateStacking();
}

void DataGrid::Private::updateStacking()
{
    header->updateStacking();
    view->updateStacking();
    footer->refresh();
}

void DataGrid::Private::updateFixedColumns()
{
    QList<int> fixed;
    for (int c = 0; c < proxy->columnCount(); ++c) {
        const int band = proxy->column(c).band;
        if (band >= 0 && band < bands.size() && bands.at(band).fixedLeft)
            fixed << c;
    }
    // Header and view get the same list; with different ones the cells would scroll away from
    // under their captions.
    header->setFixedColumns(fixed);
    view->setFixedColumns(fixed);
}

std::vector<HeaderState> DataGrid::Private::captureHeader() const
{
    std::vector<HeaderState> state(proxy->columnCount());
    // The visual place comes from the header, but the width comes from the list, because a hidden
    // section has size 0 there.
    for (int c = 0; c < int(state.size()); ++c)
        state[c] = {header->visualIndex(c), widths[c]};
    return state;
}

void DataGrid::Private::restoreHeader(
    const std::vector<HeaderState> &state, const std::vector<int> &map)
{
    // Sorting by old visual place gives the order in which surviving columns are put back, left to
    // right. With B, A, C on screen and A removed, B goes to 0 and C to 1.
    std::vector<std::pair<int, int>> order; // old visual, new logical
    for (int old = 0; old < int(state.size()); ++old)
        if (map[old] >= 0)
            order.push_back({state[old].visual, map[old]});
    std::sort(order.begin(), order.end());
    int target = 0;
    for (const auto &entry : order) {
        // Looked up anew each time, since earlier moves shift the sections. Each move goes to the
        // target or beyond it, so those already placed stay; new columns gather at the end.
        const int from = header->visualIndex(entry.second);
        if (from != target)
            header->moveSection(from, target);
        ++target;
    }
    for (int c = 0; c < proxy->columnCount(); ++c)
        if (widths[c] > 0)
            header->resizeSection(c, widths[c]);
    applyVisibility();
    header->syncFilterEditors();
    // Comes last because a new column stands at the far right until now, perhaps away from the
    // other columns of its band.
    header->keepBandsTogether();
}

void DataGrid::Private::replaceColumns(const QList<GridColumn> &columns,
    const std::vector<int> &map, std::vector<char> visible, std::vector<int> w)
{
    // Taken first: it needs the old widths and the old header sections, and both are replaced
    // below.
    const std::vector<HeaderState> state = captureHeader();
    // Both lists change before the proxy does, since signals from setColumns() may run slots such
    // as fitRowNumberColumns(), which index widths by the new columns.
    userVisible = std::move(visible);
    widths = std::move(w);
    proxy->setColumns(columns);
    restoreHeader(state, map);
}

void DataGrid::Private::onHeaderClicked(int column)
{
    const GridColumn &col = proxy->column(column);
    // Row numbers and columns without a source column have no values to sort by, even when marked
    // sortable.
    if (!col.sortable || col.kind() == GridColumnKind::RowNumber || proxy->sourceColumn(column) < 0)
        return;
    const Qt::KeyboardModifiers mods = header->clickModifiers();
    QList<GridSortKey> keys = proxy->sortKeys();
    int at = -1;
    for (int i = 0; i < keys.size(); ++i)
        if (keys.at(i).column == column)
            at = i;
    // Ctrl takes the column out of the sorting and leaves the other keys in their order.
    if (mods & Qt::ControlModifier) {
        if (at >= 0)
            keys.removeAt(at);
    } else if ((mods & Qt::ShiftModifier) && multiSort) {
        // Shift flips the column's direction in its place among the keys, or adds it as the last
        // and weakest key. When multiSort is off, Shift works like a plain click.
        if (at >= 0)
            keys[at].order = keys.at(at).order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            keys << GridSortKey{column, Qt::AscendingOrder};
    } else {
        // A plain click leaves this column as the only key: the first sorts ascending, the second
        // descending, the third ascending again.
        const Qt::SortOrder order = at >= 0 && keys.at(at).order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                      : Qt::AscendingOrder;
        keys = {GridSortKey{column, order}};
    }
    q->setSortKeys(keys);
}

void DataGrid::Private::showFilterMenu(int column, const QPoint &global)
{
    QMenu menu(q);
    connect(menu.addAction(QStringLiteral("(Все)")), &QAction::triggered, q,
            [this, column]() { q->setColumnFilter(column, QString()); });
    connect(menu.addAction(QStringLiteral("(Условие...)")), &QAction::triggered, q, [this, column]() {
        bool ok = false;
        const QString text = QInputDialog::getText(q, QStringLiteral("Фильтр"), proxy->column(column).caption,
                                                   QLineEdit::Normal, proxy->filterText(column), &ok);
        if (ok)
            q->setColumnFilter(column, text);
    });
    menu.addSeparator();
    // The limit of 300 keeps the menu usable on a column with many different values; the condition
    // entry reaches the rest.
    const QStringList values = proxy->distinctTexts(column, 300);
    // The value itself goes into the filter behind an "=", not the wording of the menu entry, so
    // the entry for empty values sends a bare "=".
    for (const QString &v : values)
        connect(menu.addAction(v.isEmpty() ? QStringLiteral("(Пустые)") : v), &QAction::triggered, q,
                [this, column, v]() { q->setColumnFilter(column, u'=' + v); });
    menu.exec(global);
}

void DataGrid::Private::showHeaderMenu(const QPoint &pos)
{
    // Negative beside the last column; the menu then has only the entries that concern the whole
    // grid.
    const int column = header->logicalIndexAt(pos);
    QMenu menu(q);
    if (column >= 0) {
        const GridColumn &col = proxy->column(column);
        // Sorting and grouping need source values, so columns without a source column do not get
        // these entries.
        const bool bound = proxy->sourceColumn(column) >= 0;
        if (col.sortable && bound) {
            connect(menu.addAction(QStringLiteral("Сортировать по возрастанию")), &QAction::triggered, q,
                    [this, column]() { q->sortBy(column, Qt::AscendingOrder); });
            connect(menu.addAction(QStringLiteral("Сортировать по убыванию")), &QAction::triggered, q,
                    [this, column]() { q->sortBy(column, Qt::DescendingOrder); });
            connect(menu.addAction(QStringLiteral("Отменить сортировку")), &QAction::triggered, q,
                    [this]() { q->clearSorting(); });
            menu.addSeparator();
        }
        if (col.groupable && bound)
            connect(menu.addAction(QStringLiteral("Группировать по этой колонке")), &QAction::triggered, q,
                    [this, column]() { q->groupBy(column); });
        connect(menu.addAction(QStringLiteral("Подобрать ширину")), &QAction::triggered, q,
                [this, column]() { q->bestFit(column); });
        QMenu *align = menu.addMenu(QStringLiteral("Выравнивание"));
        const struct { const char *text; Qt::Alignment alignment; } alignments[] = {
            {"По левому краю", Qt::AlignLeft | Qt::AlignVCenter},
            {"По центру", Qt::AlignHCenter | Qt::AlignVCenter},
            {"По правому краю", Qt::AlignRight | Qt::AlignVCenter}};
        for (const auto &a : alignments) {
            QAction *action = align->addAction(QString::fromUtf8(a.text));
            action->setCheckable(true);
            // Only the horizontal part is compared, so a column with a different vertical
            // alignment still shows its mark.
            action->setChecked((col.effectiveAlignment() & Qt::AlignHorizontal_Mask) == (a.alignment & Qt::AlignHorizontal_Mask));
            const Qt::Alignment chosen = a.alignment;
            connect(action, &QAction::triggered, q, [this, column, chosen]() { q->setColumnAlignment(column, chosen); });
        }
        // A column the user may not customize, such as the row number, cannot be hidden from here.
        if (col.customizable)
            connect(menu.addAction(QStringLiteral("Скрыть колонку")), &QAction::triggered, q,
                    [this, column]() { q->setColumnVisible(column, false); });
    }
    connect(menu.addAction(QStringLiteral("Подобрать ширину всех колонок")), &QAction::triggered, q,
            [this]() { q->bestFitAll(); });
    menu.addSeparator();
    QAction *panelAction = menu.addAction(QStringLiteral("Панель группировки"));
    panelAction->setCheckable(true);
    // The mark is set before the signal is connected, so showing the present state does not call
    // the setter. The two switches below do the same.
    panelAction->setChecked(groupPanelVisible);
    connect(panelAction, &QAction::toggled, q, [this](bool on) { q->setGroupPanelVisible(on); });
    QAction *footerAction = menu.addAction(QStringLiteral("Итоги"));
    footerAction->setCheckable(true);
    footerAction->setChecked(footerVisible);
    connect(footerAction, &QAction::toggled, q, [this](bool on) { q->setFooterVisible(on); });
    QAction *filterAction = menu.addAction(QStringLiteral("Строка фильтра"));
    filterAction->setCheckable(true);
    filterAction->setChecked(header->filterRowVisible());
    connect(filterAction, &QAction::toggled, q, [this](bool on) { q->setFilterRowVisible(on); });
    connect(menu.addAction(QStringLiteral("Выбор колонок...")), &QAction::triggered, q,
            [this]() { q->setColumnCustomizationVisible(true); });
    menu.exec(header->mapToGlobal(pos));
}
