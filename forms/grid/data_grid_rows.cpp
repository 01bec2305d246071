// The data grid: sorting, grouping, summaries, rows, editing, selection and cursor, search and
// filter.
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

// --- sorting and grouping --------------------------------------------------------------

void DataGrid::sortBy(int column, Qt::SortOrder order, bool addToSort)
{
    // Without addToSort the list starts empty, so the new key replaces the earlier sort. With it,
    // a column already sorted keeps its place and only changes direction: keys (2 ascending, 5
    // ascending) and a call for column 2 descending give (2 descending, 5 ascending).
    QList<GridSortKey> keys = addToSort ? d->proxy->sortKeys() : QList<GridSortKey>();
    bool found = false;
    for (GridSortKey &k : keys) {
        if (k.column == column) {
            k.order = order;
            found = true;
        }
    }
    if (!found)
        keys << GridSortKey{column, order};
    setSortKeys(keys);
}

// sortBy and clearSorting end here too, so the key check, the header repaint and layoutChanged are
// the same on each route. Keys that fail the check are dropped silently and the rest keep their
// order, which is their priority.
void DataGrid::setSortKeys(const QList<GridSortKey> &keys)
{
    QList<GridSortKey> valid;
    for (const GridSortKey &k : keys) {
        // The range test has to come before the column is fetched by this number below.
        if (k.column < 0 || k.column >= columnCount())
            continue;
        const GridColumn &col = d->proxy->column(k.column);
        if (col.sortable && col.kind() != GridColumnKind::RowNumber)
            valid << k;
    }
    d->proxy->setSortKeys(valid);
    d->header->viewport()->update();
    Q_EMIT layoutChanged();
}

QList<GridSortKey> DataGrid::sortKeys() const
{
    return d->proxy->sortKeys();
}

void DataGrid::clearSorting()
{
    setSortKeys({});
}

// Also moves a column that is already grouped: its key is taken out and put in again at the new
// level. A negative or too large groupIndex appends it as the innermost level.
void DataGrid::groupBy(int column, int groupIndex, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    const GridColumn &col = d->proxy->column(column);
    // before the model arrives a column cannot be bound yet; the grouping waits for it
    if (!col.groupable || (d->model && d->proxy->sourceColumn(column) < 0))
        return;
    QList<GridSortKey> keys = d->proxy->groupKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).column == column) {
            // A column that is already grouped keeps its own direction; the order argument counts
            // only for a new level.
            order = keys.at(i).order;
            // Taking out key i moves the later levels up by one, so a target behind it must
            // follow. With groups A, B, C and A sent to index 2, the index becomes 1 in the list
            // B, C and the result is B, A, C.
            if (groupIndex > i)
                --groupIndex;
            keys.removeAt(i);
            break;
        }
    }
    if (groupIndex < 0 || groupIndex > keys.size())
        groupIndex = int(keys.size());
    keys.insert(groupIndex, GridSortKey{column, order});
    d->proxy->setGroupKeys(keys);
    d->afterGroupingChanged();
}

void DataGrid::ungroup(int column)
{
    QList<GridSortKey> keys = d->proxy->groupKeys();
    const qsizetype before = keys.size();
    keys.removeIf([column](const GridSortKey &k) { return k.column == column; });
    // A column that was not grouped leaves early, so no refresh runs and layoutChanged is not
    // emitted for nothing.
    if (keys.size() == before)
        return;
    d->proxy->setGroupKeys(keys);
    d->afterGroupingChanged();
}

void DataGrid::clearGrouping()
{
    if (d->proxy->groupKeys().isEmpty())
        return;
    d->proxy->setGroupKeys({});
    d->afterGroupingChanged();
}

QList<int> DataGrid::groupColumns() const
{
    QList<int> cols;
    for (const GridSortKey &k : d->proxy->groupKeys())
        cols << k.column;
    return cols;
}

void DataGrid::setGroupPanelVisible(bool visible)
{
    d->groupPanelVisible = visible;
    d->panel->setVisible(visible);
    d->panel->refresh();
}

bool DataGrid::isGroupPanelVisible() const
{
    // Answers from the stored flag, because a widget's own isVisible() is false for as long as the
    // grid around it is not shown. The footer flag works the same way.
    return d->groupPanelVisible;
}

void DataGrid::setGroupPanelPrompt(const QString &prompt)
{
    d->panel->setPrompt(prompt);
}

void DataGrid::setHideGroupedColumns(bool hide)
{
    d->hideGrouped = hide;
    d->applyVisibility();
}

void DataGrid::setGroupFootersVisible(bool visible)
{
    d->proxy->setGroupFooters(visible);
}

void DataGrid::expandAll()
{
    d->view->expandGroups();
}

void DataGrid::collapseAll()
{
    d->detachDetail();
    d->view->collapseAll();
}

// --- summaries -------------------------------------------------------------------------

void DataGrid::setFooterVisible(bool visible)
{
    d->footerVisible = visible;
    d->footer->setVisible(visible);
    d->footer->refresh();
}

bool DataGrid::isFooterVisible() const
{
    return d->footerVisible;
}

// Sets, replaces or (with None) removes the summary of one column. It touches only the first entry
// of that column; further ones added by addFooterSummary stay.
void DataGrid::setFooterSummary(int column, GridSummaryKind kind, const QString &format, const QString &fieldName)
{
    QList<GridSummaryItem> items = d->proxy->footerSummaries();
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).column == column) {
            at = i;
            break;
        }
    }
    if (kind == GridSummaryKind::None) {
        if (at >= 0)
            items.removeAt(at);
    } else {
        GridSummaryItem item;
        item.column = column;
        item.kind = kind;
        item.format = format;
        item.fieldName = fieldName;
        // Replacing in place keeps the positions of the other entries, and the proxy is asked for
        // footer values by position.
        if (at >= 0)
            items[at] = item;
        else
            items << item;
    }
    d->proxy->setFooterSummaries(items);
    d->footer->refresh();
}

// Appends without looking for an entry of the same column, so a column can carry several
// summaries. footerText then gives one line for each, while footerValue answers for the first
// only.
void DataGrid::addFooterSummary(const GridSummaryItem &item)
{
    QList<GridSummaryItem> items = d->proxy->footerSummaries();
    items << item;
    setFooterSummaries(items);
}

void DataGrid::setFooterSummaries(const QList<GridSummaryItem> &items)
{
    d->proxy->setFooterSummaries(items);
    d->footer->refresh();
}

QList<GridSummaryItem> DataGrid::footerSummaries() const
{
    return d->proxy->footerSummaries();
}

// Column numbers and summary positions differ: the loop finds the position i of the first entry
// for the column and asks the proxy for that. A column without a summary gives an invalid
// QVariant.
QVariant DataGrid::footerValue(int column) const
{
    const QList<GridSummaryItem> items = d->proxy->footerSummaries();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).column == column)
            return d->proxy->footerValue(i);
    return QVariant();
}

QString DataGrid::footerText(int column) const
{
    return d->proxy->footerTexts(column).join(u'\n');
}

void DataGrid::addGroupSummary(const GridSummaryItem &item)
{
    QList<GridSummaryItem> items = d->proxy->groupSummaries();
    items << item;
    d->proxy->setGroupSummaries(items);
}

void DataGrid::setGroupSummaries(const QList<GridSummaryItem> &items)
{
    d->proxy->setGroupSummaries(items);
}

QList<GridSummaryItem> DataGrid::groupSummaries() const
{
    return d->proxy->groupSummaries();
}

void DataGrid::setSummarySeparator(const QString &separator)
{
    d->proxy->setSummarySeparator(separator);
}

// --- rows ------------------------------------------------------------------------------

void DataGrid::setPreview(int column, int lines)
{
    // Column and line count are remembered even while the preview is hidden, so that
    // setPreviewVisible(true) can bring them back. The view is told column -1 when there is
    // nothing to show.
    d->previewColumn = column;
    d->previewLines = lines;
    d->view->setPreview(d->previewVisible ? column : -1, lines);
}

void DataGrid::setPreviewVisible(bool visible)
{
    d->previewVisible = visible;
    d->view->setPreview(visible ? d->previewColumn : -1, d->previewLines);
}

bool DataGrid::isPreviewVisible() const
{
    return d->previewVisible && d->previewColumn >= 0;
}

void DataGrid::setReadOnly(bool readOnly)
{
    d->proxy->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const
{
    return d->proxy->isReadOnly();
}

void DataGrid::addStyleRule(const GridStyleRule &rule)
{
    d->rules << rule;
    d->proxy->setStyleRules(d->rules);
}

void DataGrid::clearStyleRules()
{
    d->rules.clear();
    d->proxy->setStyleRules(d->rules);
}

void DataGrid::setImages(const QList<QIcon> &images)
{
    d->proxy->setImages(images);
    d->view->viewport()->update();
}

// --- editing ---------------------------------------------------------------------------

void DataGrid::setEditing(bool on)
{
    d->editing = on;
    // These triggers have a second use: cellButton refuses a lookup while the view has none, so
    // switching editing off also stops lookup buttons from writing.
    d->view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
    d->view->setTabKeyNavigation(on);
}

bool DataGrid::isEditing() const
{
    return d->editing;
}

void DataGrid::setEnterMovesToNextCell(bool on)
{
    d->delegate->setEnterMovesNext(on);
}

void DataGrid::setButtonsAlwaysShown(bool on)
{
    d->view->setButtonsAlwaysShown(on);
}

bool DataGrid::focusFirstEditableColumn(bool anyColumn)
{
    // Starts from the current data row, or from the first shown position when the cursor is on
    // none. A negative row after that means there is nothing to focus.
    const int row = currentSourceRow() >= 0 ? currentSourceRow() : d->proxy->sourceRowAt(0);
    if (row < 0)
        return false;
    for (int c : visibleColumns()) {
        const GridColumn &col = d->proxy->column(c);
        if ((anyColumn || col.tabStop) && d->proxy->isCellEditable(row, c)) {
            setCurrentSourceRow(row, c);
            return true;
        }
    }
    return false;
}

// Moves the cursor to the next editable cell and tells whether there is one to stand on. Without a
// current cell it starts over with focusFirstEditableColumn.
bool DataGrid::moveToNextEditableColumn(bool includeCurrent)
{
    const QModelIndex current = d->view->currentIndex();
    if (!current.isValid())
        return focusFirstEditableColumn();
    // The current cell counts as the answer only when it is editable and a tab stop; the cursor
    // then stays where it is.
    if (includeCurrent && (d->proxy->flags(current) & Qt::ItemIsEditable) && d->proxy->column(current.column()).tabStop)
        return true;
    const QModelIndex next = d->view->nextEditableCell(current);
    // Getting the same cell back counts as the end, so a caller that loops until false does not
    // spin on one cell.
    if (!next.isValid() || next == current)
        return false;
    // When a multiple selection is to be kept, only the cursor moves. In the other cases the
    // selection follows it to the whole new row, as in setCurrentSourceRow.
    d->view->selectionModel()->setCurrentIndex(next, keepSelection() && isMultiSelect()
                                                         ? QItemSelectionModel::NoUpdate
                                                         : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(next);
    return true;
}

// Only looks for a column and leaves the cursor alone. The search stays in the current row, does
// not wrap round, and gives -1 at the end or when there is no current data row.
int DataGrid::nextEditableColumn(int column, bool includeColumn, bool anyColumn) const
{
    const int row = currentSourceRow();
    if (row < 0)
        return -1;
    // band, row and column order: stacked columns are walked as they are read
    const QList<int> cols = d->header->shownOrder();
    // With the shown order 3, 1, 4 and column 1, the search starts at 4, or at 1 itself with
    // includeColumn. A negative column starts at the front, and so does one that is not shown,
    // without skipping the first place.
    qsizetype at = column < 0 ? 0 : cols.indexOf(column);
    if (at < 0)
        at = 0;
    else if (column >= 0 && !includeColumn)
        ++at;
    for (; at < cols.size(); ++at) {
        const int c = cols.at(at);
        // anyColumn lifts only the tab stop condition; a column in a hidden band or a cell that
        // cannot be edited is passed over in either case.
        if ((anyColumn || d->proxy->column(c).tabStop) && isColumnInVisibleBand(c) && d->proxy->isCellEditable(row, c))
            return c;
    }
    return -1;
}

// Only an existing band can hide a column: a negative band number, or one past the end of the band
// list, counts as visible.
bool DataGrid::isColumnInVisibleBand(int column) const
{
    const int band = d->proxy->column(column).band;
    return band < 0 || band >= d->bands.size() || d->bands.at(band).visible;
}

QWidget *DataGrid::currentEditor() const
{
    // Asked first because indexWidget also returns widgets that were placed on a cell without any
    // editing going on.
    if (!d->view->isEditingCell())
        return nullptr;
    return d->view->indexWidget(d->view->currentIndex());
}

// True means an editor is open afterwards. One that is already open is left alone with its input,
// and after edit() the editor is looked up again, since the delegate may not have made one.
bool DataGrid::editCurrentCell()
{
    const QModelIndex index = d->view->currentIndex();
    if (!index.isValid() || !(d->proxy->flags(index) & Qt::ItemIsEditable))
        return false;
    if (currentEditor())
        return true;
    d->view->edit(index);
    return currentEditor() != nullptr;
}

void DataGrid::closeCurrentEditor(bool commit)
{
    QWidget *editor = currentEditor();
    if (!editor)
        return;
    // The data must be committed while the editor still exists, so this signal goes before
    // closeEditor, on which the view lets the editor go. Without commit the input is dropped and
    // the hint asks for cached changes to be reverted.
    if (commit)
        Q_EMIT d->delegate->commitData(editor);
    Q_EMIT d->delegate->closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::setLookupHook(const GridLookupHook &hook)
{
    d->lookupHook = hook;
}

void DataGrid::setDefaultLookupHook(const GridLookupHook &hook)
{
    GridEditors::defaultLookupHook() = hook;
}

// --- selection and cursor --------------------------------------------------------------

void DataGrid::setMultiSelect(bool on)
{
    // Cleared before the mode changes, so that no multiple selection is carried over into single
    // selection.
    if (!on)
        clearSelection();
    d->view->setMultiSelect(on);
    // Comes after the view's own switch, so that this mode is the one that remains when extended
    // selection is off.
    if (on && !d->extendedSelection)
        d->view->setSelectionMode(QAbstractItemView::MultiSelection);
}

void DataGrid::setMultiSortEnabled(bool on)
{
    d->multiSort = on;
}

bool DataGrid::isMultiSortEnabled() const
{
    return d->multiSort;
}

void DataGrid::setExtendedMultiSelect(bool on)
{
    // Remembered even while multiple selection is off; setMultiSelect reads it when that is
    // switched on later.
    d->extendedSelection = on;
    if (isMultiSelect())
        d->view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

bool DataGrid::isExtendedMultiSelect() const
{
    return d->extendedSelection;
}

void DataGrid::setColumnMovingEnabled(bool on)
{
    d->header->setSectionsMovable(on);
    // QHeaderView has a separate switch for its first section, so both are set together.
    d->header->setFirstSectionMovable(on);
}

bool DataGrid::isColumnMovingEnabled() const
{
    return d->header->sectionsMovable();
}

void DataGrid::setColumnSizingEnabled(bool on)
{
    d->columnSizing = on;
    d->header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool DataGrid::isColumnSizingEnabled() const
{
    return d->columnSizing;
}

bool DataGrid::isIncrementalSearch() const
{
    return d->view->incrementalSearch();
}

bool DataGrid::buttonsAlwaysShown() const
{
    return d->view->buttonsAlwaysShown();
}

bool DataGrid::isMultiSelect() const
{
    return d->view->isMultiSelect();
}

void DataGrid::setKeepSelection(bool on)
{
    d->view->setKeepSelection(on);
}

bool DataGrid::keepSelection() const
{
    return d->view->keepSelection();
}

// Gives the rows in the order they were selected, not in row order. Each marked row carries a
// rising stamp, so rows 7, 2 and 5 picked one after another come back as 7, 2, 5. The loop passes
// over every source row, however few are selected.
QList<int> DataGrid::selectedSourceRows() const
{
    std::vector<std::pair<quint64, int>> rows;
    rows.reserve(d->selectedCount);
    for (int r = 0; r < int(d->selected.size()); ++r)
        if (d->selected[r])
            rows.push_back({d->stamps[r], r});
    std::sort(rows.begin(), rows.end());
    QList<int> out;
    out.reserve(int(rows.size()));
    for (const auto &p : rows)
        out << p.second;
    return out;
}

int DataGrid::selectedCount() const
{
    return d->selectedCount;
}

// Adds to the present selection and does not clear it. Source rows without a valid proxy index are
// skipped. One cell for each row is enough, as the Rows flag widens it to the full row.
void DataGrid::selectSourceRows(const QList<int> &sourceRows)
{
    QItemSelection selection;
    for (int r : sourceRows) {
        const QModelIndex index = d->proxy->indexOfSourceRow(r);
        if (index.isValid())
            selection.select(index, index);
    }
    d->view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::selectAll()
{
    if (!isMultiSelect())
        return;
    QItemSelection selection;
    // Gathers neighbouring data rows under one parent into a single range, which keeps the
    // selection small on long lists, and descends into group rows. It walks the proxy and does not
    // ask whether the view has a group open.
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
        const int n = d->proxy->rowCount(parent);
        int first = -1;
        // Runs one step past the last row: the invalid index there closes a run that reaches the
        // end. For the kinds data, data, group, data the ranges are 0 to 1 and 3 to 3, the second
        // closed at r = 4.
        for (int r = 0; r <= n; ++r) {
            const QModelIndex index = r < n ? d->proxy->index(r, 0, parent) : QModelIndex();
            const bool data = index.isValid() && d->proxy->rowKind(index) == GridRowKind::Data;
            if (data && first < 0)
                first = r;
            if (!data && first >= 0) {
                selection.select(d->proxy->index(first, 0, parent), d->proxy->index(r - 1, 0, parent));
                first = -1;
            }
            if (index.isValid() && d->proxy->rowKind(index) == GridRowKind::Group)
                collect(index);
        }
    };
    collect(QModelIndex());
    d->view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::clearSelection()
{
    d->view->selectionModel()->clearSelection();
}

int DataGrid::currentSourceRow() const
{
    return d->proxy->sourceRow(d->view->currentIndex());
}

int DataGrid::currentColumn() const
{
    return d->view->currentIndex().column();
}

void DataGrid::setCurrentSourceRow(int sourceRow, int column)
{
    // Without a given column the cursor keeps its present one. If there is none or it is hidden,
    // the first visible column is used, and 0 when no column is visible.
    if (column < 0) {
        column = d->view->currentIndex().column();
        if (column < 0 || d->header->isSectionHidden(column)) {
            const QList<int> cols = visibleColumns();
            column = cols.isEmpty() ? 0 : cols.first();
        }
    }
    const QModelIndex index = d->proxy->indexOfSourceRow(sourceRow, column);
    if (!index.isValid())
        return;
    d->view->scrollTo(index);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
    if (!isMultiSelect() || !keepSelection())
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    d->view->selectionModel()->setCurrentIndex(index, flags);
}

bool DataGrid::locate(int column, const QString &text, bool partial)
{
    // The answer is a position in the proxy's order, not a source row, so it is translated before
    // the cursor is set. Without a match the cursor stays put.
    const int pos = d->proxy->findPosition(column, text, 0, partial, false);
    if (pos < 0)
        return false;
    setCurrentSourceRow(d->proxy->sourceRowAt(pos), column);
    return true;
}

// --- search and filter -----------------------------------------------------------------

void DataGrid::setIncrementalSearch(bool on)
{
    d->view->setIncrementalSearch(on);
}

QString DataGrid::incrementalSearchText() const
{
    return d->view->searchText();
}

void DataGrid::setFilterRowVisible(bool visible)
{
    d->header->setFilterRowVisible(visible);
}

bool DataGrid::isFilterRowVisible() const
{
    return d->header->filterRowVisible();
}

void DataGrid::setColumnFilter(int column, const QString &text)
{
    d->proxy->setFilterText(column, text);
    // The text may have been set by code and not typed in the filter row, so the editors there are
    // brought in line with the proxy.
    d->header->syncFilterEditors();
    d->header->viewport()->update();
    Q_EMIT layoutChanged();
}

QString DataGrid::columnFilter(int column) const
{
    return d->proxy->filterText(column);
}

void DataGrid::setFilterActive(bool active)
{
    d->proxy->setFilterActive(active);
    d->header->viewport()->update();
}

bool DataGrid::isFilterActive() const
{
    return d->proxy->isFilterActive();
}

void DataGrid::clearFilter()
{
    d->proxy->clearFilters();
    d->header->syncFilterEditors();
}

void DataGrid::setColumnFilterButtons(bool on)
{
    d->header->setFilterButtons(on);
}

// --- the private steps of these operations ----------------------------------------------------

void DataGrid::Private::ensureSelectionSize()
{
    // Marks and stamps are indexed by source row, so they no longer fit once the number of rows
    // differs. They are wiped together with the count; resyncSelection is the step that rebuilds
    // them from the view.
    const int n = model ? model->rowCount() : 0;
    if (int(selected.size()) != n) {
        selected.assign(n, 0);
        stamps.assign(n, 0);
        selectedCount = 0;
    }
}

// Carries a range of proxy rows, all under one parent, over to the marks by source row. Rows
// without a source row, such as group rows, are skipped. selectedCount stays equal to the number
// of marks because it changes only when a mark does.
void DataGrid::Private::markRange(const QItemSelectionRange &range, bool on)
{
    for (int row = range.top(); row <= range.bottom(); ++row) {
        const QModelIndex index = proxy->index(row, 0, range.parent());
        const int sr = proxy->sourceRow(index);
        if (sr < 0 || sr >= int(selected.size()))
            continue;
        // Tested only when marking, so a row that has become unselectable can still be unmarked.
        if (on && !(proxy->flags(index) & Qt::ItemIsSelectable))
            continue; // a row the can-select hook refuses

        // A row already marked is left as it is: overlapping ranges do not count it twice, and it
        // keeps its stamp and so its place in the selection order.
        if (on && !selected[sr]) {
            selected[sr] = 1;
            stamps[sr] = ++stamp;
            ++selectedCount;
        } else if (!on && selected[sr]) {
            selected[sr] = 0;
            --selectedCount;
        }
    }
}

void DataGrid::Private::onSelectionChanged(const QItemSelection &on, const QItemSelection &off)
{
    ensureSelectionSize();
    // Unmarking goes first, so a row found in both lists ends up marked, with a new stamp. The
    // count is reported once, after both passes.
    for (const QItemSelectionRange &r : off)
        markRange(r, false);
    for (const QItemSelectionRange &r : on)
        markRange(r, true);
    emitCount();
}

// Rebuilds marks, stamps and count from the view's selection after the number of source rows has
// changed. The new stamps follow the order of the selection's ranges, so the earlier picking order
// is not kept.
void DataGrid::Private::resyncSelection()
{
    const int n = model ? model->rowCount() : 0;
    // The size alone would not do. If rows went from 100 to 101 and ensureSelectionSize has
    // already made 101 empty marks, the sizes agree, but knownSourceRows is still 100 and the
    // rebuild goes ahead.
    if (n == knownSourceRows && int(selected.size()) == n)
        return;
    knownSourceRows = n;
    selected.assign(n, 0);
    stamps.assign(n, 0);
    selectedCount = 0;
    if (view->selectionModel())
        for (const QItemSelectionRange &r : view->selectionModel()->selection())
            markRange(r, true);
    emitCount();
}

void DataGrid::Private::emitCount()
{
    if (selectedCount != lastEmittedCount) {
        // Stored before the signal, so a slot that changes the selection again compares with the
        // right count.
        lastEmittedCount = selectedCount;
        Q_EMIT q->selectionCountChanged(selectedCount);
    }
}

// Common last step of groupBy, ungroup and clearGrouping, to be called once the proxy has its new
// keys, because the branch marks are decided from them. Branch marks are also shown when there are
// detail levels without any grouping.
void DataGrid::Private::afterGroupingChanged()
{
    applyVisibility();
    view->setRootIsDecorated(!proxy->groupKeys().isEmpty() || !levels.isEmpty());
    view->updateRowHeightMode();
    panel->refresh();
    Q_EMIT q->layoutChanged();
}

void DataGrid::Private::onCellButton(const QModelIndex &index, int button, QWidget *editor)
{
    // the lookup hook and the slots of buttonClicked are the caller's code
    RunGuarded([&]() { cellButton(index, button, editor); });
}

void DataGrid::Private::cellButton(const QModelIndex &index, int button, QWidget *editor)
{
    const int row = proxy->sourceRow(index);
    if (row < 0)
        return;
    const GridColumn &col = proxy->column(index.column());
    // Buttons of other column kinds are only reported, with no look at whether the cell can be
    // edited; the receiver decides what they do. A lookup writes to the model itself and so has to
    // pass the test below.
    if (col.kind() != GridColumnKind::Lookup) {
        Q_EMIT q->buttonClicked(index.column(), row, button);
        return;
    }
    if (!proxy->isCellEditable(row, index.column()) || !view->editTriggers())
        return;
    GridLookupRequest request;
    request.parent = q;
    request.editor = col.editor;
    request.currentValue = proxy->cellValue(row, index.column());
    request.currentText = proxy->cellText(row, index.column());
    request.sourceRow = row;
    request.column = index.column();
    QVariantList result;
    // When the lookup gives no result, neither the model nor the open editor is touched.
    if (!GridEditors::runLookup(lookupHook, request, &result))
        return;
    const QStringList fields = col.editor.lookupResultFields;
    // Without result fields the first value goes into the clicked column. With them, value i goes
    // into field i, so the fields ID and NAME take values 0 and 1.
    if (fields.isEmpty()) {
        model->setData(model->index(row, proxy->sourceColumn(index.column())), result.value(0), Qt::EditRole);
    } else {
        // A field without a source column is skipped, but i still advances, so the later pairs
        // stay matched. If the lookup gave fewer values than fields, value(i) is an invalid
        // QVariant and that is what gets written.
        for (int i = 0; i < fields.size(); ++i) {
            const int sc = proxy->sourceColumnOfField(fields.at(i));
            if (sc >= 0)
                model->setData(model->index(row, sc), result.value(i), Qt::EditRole);
        }
    }
    // An editor that is open still holds the old content, so it is reloaded with what the cell
    // reads after the write, not with the raw result. The cast gives null for no editor or another
    // kind, and nothing is done then.
    if (auto *be = qobject_cast<GridButtonEdit *>(editor)) {
        be->setValue(proxy->cellValue(row, index.column()));
        be->setText(proxy->cellText(row, index.column()));
    }
}
