// The grid's proxy model over any source model: its settings, the item model's answers (indexes,
// data, flags, headers, drag data) and the cells' styles. Its jobs sit beside it: the collation
// keys and value stores (headers), the source columns, filter, sort, summaries and shown rows.
#include <forms/grid/grid_proxy_model.h>
#include "grid_proxy_model_p.h"

#include <forms/grid/display_format.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_editors.h>

#include <core/base/fw_exceptions.h>

#include <QBrush>
#include <QCollator>
#include <QFont>
#include <QHash>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

// Only the private part is made here. It holds the state the public methods work on, and its `q`
// leads back to the model for steps that need a public method, as activeConditions() does with
// sourceColumnOfField(). `q` has to be set before any of them runs.
GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

// Defined here, where Private is a complete type, which the unique_ptr needs to delete it.
GridProxyModel::~GridProxyModel() = default;

// Moves the proxy to another source model, or to none when `model` is null, within one reset.
// Changed data and inserted or removed rows have handlers of their own; moves, layout changes and
// column changes come as a pair of signals, the first mapped to beginReset() and the second to
// endReset().
void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    // The old model's signals have to stop first, or it would go on driving rows that now belong
    // to the new one.
    for (const auto &c : std::as_const(d->connections))
        disconnect(c);
    d->connections.clear();
    d->source = model;
    if (model) {
        auto &c = d->connections;
        c << connect(model, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                         d->onDataChanged(tl, br, roles);
                     });
        c << connect(model, &QAbstractItemModel::rowsInserted, this,
                     [this](const QModelIndex &p, int f, int l) { d->onRowsInserted(p, f, l); });
        c << connect(model, &QAbstractItemModel::rowsRemoved, this,
                     [this](const QModelIndex &p, int f, int l) { d->onRowsRemoved(p, f, l); });
        c << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { d->beginReset(); });
        c << connect(model, &QAbstractItemModel::modelReset, this, [this]() { d->endReset(); });
        c << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this]() { d->beginReset(); });
        c << connect(model, &QAbstractItemModel::layoutChanged, this, [this]() { d->endReset(); });
        c << connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, [this]() { d->beginReset(); });
        c << connect(model, &QAbstractItemModel::rowsMoved, this, [this]() { d->endReset(); });
        c << connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, [this]() { d->beginReset(); });
        c << connect(model, &QAbstractItemModel::columnsInserted, this, [this]() { d->endReset(); });
        c << connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this]() { d->beginReset(); });
        c << connect(model, &QAbstractItemModel::columnsRemoved, this, [this]() { d->endReset(); });
        // This signal has no "about to" partner, so both halves of the reset run together. Changes
        // of the vertical header are ignored.
        c << connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
            if (o == Qt::Horizontal) {
                d->beginReset();
                d->endReset();
            }
        });
        // When destroyed() arrives, the model's own part is already gone and only its QObject base
        // is left. `source` therefore has to be null before rebind() and rebuildRows() run, so
        // that they do not call into it.
        c << connect(model, &QObject::destroyed, this, [this]() {
            beginResetModel();
            d->source = nullptr;
            d->connections.clear();
            d->clearStores();
            d->rebind();
            d->rebuildRows();
            endResetModel();
        });
    }
    // The order matters: the stores of the former model go first, then the columns are bound to
    // the new source, and only then are the rows built from those bindings.
    d->clearStores();
    d->rebind();
    d->rebuildRows();
    endResetModel();
    Q_EMIT summariesChanged();
}

QAbstractItemModel *GridProxyModel::sourceModel() const
{
    return d->source;
}

int GridProxyModel::sourceColumnOfField(const QString &field) const
{
    return gridColumnOfField(d->source, field);
}

void GridProxyModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    d->columns = columns;
    // `binding` has to fit the new columns before anything reads through it: styleOf() checks a
    // column number against `columns` alone and then indexes `binding` with it.
    d->rebind();
    // stores are typed by the kind of the first column bound to them
    for (Store &s : d->stores)
        s.built = false;
    d->rebuildRows();
    endResetModel();
    Q_EMIT summariesChanged();
}

// Replaces one column's definition. A new field, kind or editor kind changes what the rows are
// sorted, grouped and filtered by, so they are laid out again; anything else, such as a new
// caption, only announces the header and the totals. A column out of range is ignored.
void GridProxyModel::setColumn(int column, const GridColumn &definition)
{
    if (column < 0 || column >= d->columns.size())
        return;
    const GridColumn old = d->columns.at(column);
    if (old.fieldName != definition.fieldName || old.kind() != definition.kind()
        || old.editor.editorKind != definition.editor.editorKind) {
        // The definition is swapped inside the step handed to relayout(), so that the old one
        // describes the rows until then. The step holds `definition` by reference and so has to
        // run before this call returns.
        d->relayout({}, [this, column, &definition]() {
            d->columns[column] = definition;
            d->rebind();
            for (Store &s : d->stores)
                s.built = false;
        });
        return;
    }
    d->columns[column] = definition;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    Q_EMIT summariesChanged();
}

QList<GridColumn> GridProxyModel::columns() const
{
    return d->columns;
}

// Out of range it answers one shared default column, so callers may chain calls such as
// column(c).kind() without checking first. The reference otherwise points into the model's own
// list and lasts only until the columns are changed.
const GridColumn &GridProxyModel::column(int column) const
{
    static const GridColumn none;
    return column >= 0 && column < d->columns.size() ? d->columns.at(column) : none;
}

// -1 stands both for a column number out of range and for a column that is bound to no source
// column.
int GridProxyModel::sourceColumn(int column) const
{
    return column >= 0 && column < int(d->binding.size()) ? d->binding[column] : -1;
}

void GridProxyModel::setSortKeys(const QList<GridSortKey> &keys)
{
    d->sortKeys = keys;
    // the same rows in the same groups, in another order
    d->relayout({}, {}, Kept::FooterAndGroups);
}

QList<GridSortKey> GridProxyModel::sortKeys() const
{
    return d->sortKeys;
}

// Grouping neither adds nor drops rows, so the footer totals can be kept, unlike those of the
// groups.
void GridProxyModel::setGroupKeys(const QList<GridSortKey> &keys)
{
    // the old keys still describe the rows until the rebuild
    d->relayout({}, [this, &keys]() { d->groupKeys = keys; }, Kept::Footer);
}

QList<GridSortKey> GridProxyModel::groupKeys() const
{
    return d->groupKeys;
}

// An empty text and no text are the same thing: the entry is removed, never stored empty, so
// clearFilters() can tell from the empty map that there is nothing to do. Setting the text a
// column already has does not lay the rows out again.
void GridProxyModel::setFilterText(int column, const QString &text)
{
    if (d->filterTexts.value(column) == text)
        return;
    if (text.isEmpty())
        d->filterTexts.remove(column);
    else
        d->filterTexts.insert(column, text);
    d->relayout();
}

QString GridProxyModel::filterText(int column) const
{
    return d->filterTexts.value(column);
}

void GridProxyModel::clearFilters()
{
    if (d->filterTexts.isEmpty())
        return;
    d->filterTexts.clear();
    d->relayout();
}

// The texts are kept while the filter is off, as activeConditions() merely passes them over;
// switching it on again brings the same conditions back.
void GridProxyModel::setFilterActive(bool active)
{
    if (d->filterActive == active)
        return;
    d->filterActive = active;
    d->relayout();
}

bool GridProxyModel::isFilterActive() const
{
    return d->filterActive;
}

// Works beside the filter row and whether or not that is active. A null value does not lift the
// filter but leaves no rows; clearMasterFilter() is the way back to all of them. Unlike the filter
// texts, the same value set again lays the rows out again.
void GridProxyModel::setMasterFilter(const QString &field, const QVariant &value)
{
    d->masterOn = true;
    d->masterField = field;
    d->masterValue = value;
    d->relayout();
}

void GridProxyModel::clearMasterFilter()
{
    if (!d->masterOn)
        return;
    d->masterOn = false;
    d->relayout();
}

void GridProxyModel::setFooterSummaries(const QList<GridSummaryItem> &items)
{
    d->footerItems = items;
    // The totals are looked up by item number, so they have to be made anew with the list before
    // anyone asks footerValue().
    d->computeFooter();
    Q_EMIT summariesChanged();
}

QList<GridSummaryItem> GridProxyModel::footerSummaries() const
{
    return d->footerItems;
}

void GridProxyModel::setGroupSummaries(const QList<GridSummaryItem> &items)
{
    d->groupItems = items;
    // The number of items is the step from one group to the next in `groupAcc`, so the old totals
    // cannot be read with the new list.
    d->computeGroupSummaries();
    // Group rows carry their totals in their text; without grouping no row shows them.
    if (d->grouped())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT summariesChanged();
}

QList<GridSummaryItem> GridProxyModel::groupSummaries() const
{
    return d->groupItems;
}

// Nothing is announced: the separator takes effect the next time groupText() builds a text.
void GridProxyModel::setSummarySeparator(const QString &separator)
{
    d->separator = separator;
}

QString GridProxyModel::summarySeparator() const
{
    return d->separator;
}

QVariant GridProxyModel::footerValue(int item) const
{
    if (item < 0 || item >= d->footerItems.size())
        return QVariant();
    return d->accValue(d->footerItems.at(item), d->footerAcc[item]);
}

// The column's footer lines in the order of the items. With `sourceRows` the totals are worked out
// over just those rows, otherwise the ready ones are taken. An item without a value still gives an
// empty line, so the lines keep their places.
QStringList GridProxyModel::footerTexts(int column, const std::vector<int> *sourceRows) const
{
    QStringList texts;
    for (int i = 0; i < d->footerItems.size(); ++i) {
        const GridSummaryItem &item = d->footerItems.at(i);
        if (item.column == column && item.kind != GridSummaryKind::None)
            texts << summaryText(item, sourceRows ? aggregate(item, *sourceRows) : footerValue(i));
    }
    return texts;
}

QVariant GridProxyModel::groupSummaryValue(const QModelIndex &groupRow, int item) const
{
    if (!groupRow.isValid() || item < 0 || item >= d->groupItems.size())
        return QVariant();
    const Item it = d->itemOf(groupRow);
    if (it.node < 0)
        return QVariant();
    // `groupAcc` is one flat array with all items of group 0, then those of group 1, and so on:
    // with 3 items, item 1 of group 2 is at 2 * 3 + 1 = 7. The cast makes the product a size_t,
    // not an int.
    return d->accValue(d->groupItems.at(item), d->groupAcc[size_t(it.node) * d->groupItems.size() + item]);
}

// Works for any row that belongs to a group node. Items of other columns and items that do not
// apply to this group are left out; `sourceRows` replaces the ready totals as in footerTexts().
QStringList GridProxyModel::groupFooterTexts(const QModelIndex &groupRow, int column,
                                             const std::vector<int> *sourceRows) const
{
    QStringList texts;
    const Item it = d->itemOf(groupRow);
    if (it.node < 0)
        return texts;
    for (int i = 0; i < d->groupItems.size(); ++i) {
        const GridSummaryItem &item = d->groupItems.at(i);
        if (item.column != column || item.kind == GridSummaryKind::None || !d->appliesToGroup(item, it.node))
            continue;
        texts << summaryText(item, sourceRows ? aggregate(item, *sourceRows)
                                              : d->accValue(item, d->groupAcc[size_t(it.node) * d->groupItems.size() + i]));
    }
    return texts;
}

QString GridProxyModel::summaryText(const GridSummaryItem &item, const QVariant &value) const
{
    if (!value.isValid())
        return QString();
    const GridColumn &col = column(item.column);
    // A count has nothing to do with the column's own format: 12 rows of a money column read "12"
    // unless the item brings a format.
    if (item.kind == GridSummaryKind::Count)
        return GridFormat::formatFloat(value.toDouble(), item.format.isEmpty() ? QStringLiteral("0") : item.format);
    const QString format = item.format.isEmpty() ? col.displayFormat : item.format;
    if (value.typeId() == QMetaType::Double) {
        // A number worked out over a date or time column is still a number, so it is shown as one
        // and not turned back into a date.
        const GridColumnKind kind = col.kind() == GridColumnKind::Date || col.kind() == GridColumnKind::DateTime
                                        || col.kind() == GridColumnKind::Time
                                        ? GridColumnKind::Number
                                        : col.kind();
        // Number and currency columns take the number format with the editor's decimals, and so
        // does any column once a format is given. What is left, such as a text column without one,
        // gets the plain number below.
        if (kind == GridColumnKind::Number || kind == GridColumnKind::Currency || !format.isEmpty())
            return GridFormat::displayText(GridColumnKind::Number, value, format, col.editor.decimals);
        return GridFormat::formatFloat(value.toDouble(), QString());
    }
    // the least or greatest name of a column that shows names for its keys
    const int sc = d->summarySource(item);
    if (value.typeId() == QMetaType::QString && sc >= 0 && d->editorTextColumn(sc))
        return value.toString();
    return GridFormat::displayText(col.kind(), value, format, col.editor.decimals);
}

// Works out one total over the given source rows with the same add() and accValue() steps on every
// call, keeping nothing. The rows need not pass the filter; numbers outside the source are
// skipped, and a row listed twice counts twice. An item without a source column is added up with a
// null store.
QVariant GridProxyModel::aggregate(const GridSummaryItem &item, const std::vector<int> &sourceRows) const
{
    const int sc = d->summarySource(item);
    const Store *s = sc >= 0 ? &d->store(sc) : nullptr;
    Acc a;
    for (int r : sourceRows)
        if (r >= 0 && r < d->sourceRows)
            Private::add(a, s, r, tracksExtremes(item));
    return d->accValue(item, a);
}

// Every group gains or loses one row at its end (see rowCount()), so the rows have to be laid out
// again.
void GridProxyModel::setGroupFooters(bool on)
{
    if (d->groupFooters == on)
        return;
    d->groupFooters = on;
    d->relayout();
}

bool GridProxyModel::groupFooters() const
{
    return d->groupFooters;
}

void GridProxyModel::setDetailRows(bool on)
{
    if (d->detailRows == on)
        return;
    d->detailRows = on;
    d->relayout();
}

bool GridProxyModel::detailRows() const
{
    return d->detailRows;
}

void GridProxyModel::setStyleRules(const QList<GridStyleRule> &rules)
{
    d->styleRules = rules;
    // One flag per rule, matched by index, so the list has to be renewed together with the rules.
    d->failedRules = QList<bool>(rules.size(), false);
    Q_EMIT summariesChanged();
}

void GridProxyModel::setCanSelectHook(const GridCanSelectHook &hook)
{
    d->canSelect = hook;
}

void GridProxyModel::setDragSourceTag(const QByteArray &tag)
{
    d->dragTag = tag;
}

// Read-only shows in two places: isCellEditable() refuses every cell, and styleOf() starts from
// the read-only look.
void GridProxyModel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    Q_EMIT summariesChanged();
}

bool GridProxyModel::isReadOnly() const
{
    return d->readOnly;
}

// Only the pointer is kept, so the registry has to live for as long as the model uses it.
void GridProxyModel::setEditorRegistry(const GridEditorRegistry *registry)
{
    if (d->editors == registry)
        return;
    // the shown texts may change, and with them the stores of such columns
    d->editors = registry;
    for (Store &s : d->stores)
        s.built = false;
    if (d->source)
        d->relayout();
}

bool GridProxyModel::showsEditorText(int column) const
{
    return column >= 0 && column < d->columns.size() && d->showsEditorText(d->columns.at(column));
}

void GridProxyModel::setImages(const QList<QIcon> &images)
{
    d->images = images;
}

QList<QIcon> GridProxyModel::images() const
{
    return d->images;
}

// An invalid index or one of another model also answers Data; sourceRow() gives -1 for it and so
// tells it from a real data row.
GridRowKind GridProxyModel::rowKind(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return GridRowKind::Data;
    return d->itemOf(index).kind;
}

// Goes from the index to a position among the shown rows and from there through `order` to the
// source row. Group, footer and detail rows have none and answer -1.
int GridProxyModel::sourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const Item it = d->itemOf(index);
    return it.kind == GridRowKind::Data ? d->order[it.pos] : -1;
}

QModelIndex GridProxyModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= int(d->posOf.size()))
        return QModelIndex();
    return d->indexAtPos(d->posOf[sourceRow], column);
}

// Positions number the data rows in shown order; group, footer and detail rows are not counted.
int GridProxyModel::positionCount() const
{
    return int(d->order.size());
}

int GridProxyModel::sourceRowAt(int position) const
{
    return position >= 0 && position < int(d->order.size()) ? d->order[position] : -1;
}

// The way back from sourceRowAt(): `posOf` is the inverse of `order`. With the order 4, 0, 2 the
// position 0 holds source row 4, and source row 2 is at position 2. Both have to be rebuilt
// together.
int GridProxyModel::positionOfSourceRow(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(d->posOf.size()) ? d->posOf[sourceRow] : -1;
}

QModelIndex GridProxyModel::indexAtPosition(int position, int column) const
{
    return d->indexAtPos(position, column);
}

// Answers the group's positions as [first, last), `last` not included: 10 and 14 stand for the
// four rows 10 to 13. Without a group both stay 0, an empty range.
void GridProxyModel::groupRange(const QModelIndex &groupRow, int *first, int *last) const
{
    *first = *last = 0;
    if (!groupRow.isValid())
        return;
    const Item it = d->itemOf(groupRow);
    if (it.node < 0)
        return;
    *first = d->nodes[it.node].first;
    *last = d->nodes[it.node].last;
}

int GridProxyModel::groupLevel(const QModelIndex &groupRow) const
{
    const Item it = groupRow.isValid() ? d->itemOf(groupRow) : Item();
    return it.node >= 0 ? d->nodes[it.node].level : -1;
}

int GridProxyModel::groupColumn(const QModelIndex &groupRow) const
{
    const int level = groupLevel(groupRow);
    // Level n of the groups is made by group key n, so the level serves as the index into the
    // keys.
    return level >= 0 ? d->groupKeys.at(level).column : -1;
}

// Builds the text of a group row: caption, value, then the totals in brackets. With "; " as
// separator and totals 3 and 120 it reads "City : Omsk (3; 120)".
QString GridProxyModel::groupText(const QModelIndex &groupRow, const std::vector<int> *sourceRows) const
{
    const Item it = groupRow.isValid() ? d->itemOf(groupRow) : Item();
    // The kind is tested, not the node, since a group footer has a node too but no such text.
    if (it.kind != GridRowKind::Group)
        return QString();
    const Node &n = d->nodes[it.node];
    const int col = d->groupKeys.at(n.level).column;
    // The group's first row in shown order lends its cell text to the whole group.
    QString text = column(col).caption + QStringLiteral(" : ") + cellText(d->order[n.first], col);
    QStringList summaries;
    const int items = int(d->groupItems.size());
    for (int i = 0; i < items; ++i) {
        const GridSummaryItem &item = d->groupItems.at(i);
        if (item.kind == GridSummaryKind::None || !d->appliesToGroup(item, it.node))
            continue;
        const QVariant value = sourceRows ? aggregate(item, *sourceRows)
                                          : d->accValue(item, d->groupAcc[size_t(it.node) * items + i]);
        const QString s = summaryText(item, value);
        // Empty totals are dropped so that no lone separators appear; when none is left, the
        // brackets go as well.
        if (!s.isEmpty())
            summaries << s;
    }
    if (!summaries.isEmpty())
        text += QStringLiteral(" (") + summaries.join(d->separator) + u')';
    return text;
}

QVariant GridProxyModel::cellValue(int sourceRow, int column) const
{
    const int sc = this->sourceColumn(column);
    if (!d->source || sc < 0 || sourceRow < 0)
        return QVariant();
    return d->sourceValue(sourceRow, sc);
}

// The text a cell shows, also used for searching, dragging and group rows. The cases run from the
// special to the general: row number, image text, the editor's text, the source's own text, and
// last the raw value formatted by the column.
QString GridProxyModel::cellText(int sourceRow, int column) const
{
    // The parameter hides the method of the same name, hence `this->`.
    const GridColumn &c = this->column(column);
    // Answered before the source column is looked at, because a row number needs none. It is the
    // place in the shown order, so it changes with sorting and filtering.
    if (c.kind() == GridColumnKind::RowNumber)
        return QString::number(positionOfSourceRow(sourceRow) + 1);
    const int sc = this->sourceColumn(column);
    if (!d->source || sc < 0 || sourceRow < 0)
        return QString();
    if (c.kind() == GridColumnKind::ImagePick) {
        const int i = int(GridFormat::toNumber(cellValue(sourceRow, column)));
        // value() gives an empty text when the number lies outside the list.
        return c.editor.imageTexts.value(i);
    }
    // This comes before the display formats, so a column showing names for its keys shows the name
    // whatever format it has.
    if (d->showsEditorText(c))
        return d->storedValue(sourceRow, sc, &c).toString();
    if (GridFormat::showsSourceText(c.kind(), c.displayFormat))
        return d->source->index(sourceRow, sc).data(Qt::DisplayRole).toString();
    return GridFormat::displayText(c.kind(), cellValue(sourceRow, column), c.displayFormat, c.editor.decimals);
}

GridCellStyle GridProxyModel::cellStyle(int sourceRow, int column) const
{
    return d->styleOf(sourceRow, column, nullptr);
}

// A cell is editable only if the grid, the column, the source model and the style rules all allow
// it. The rules are asked last, as their conditions run the caller's code.
bool GridProxyModel::isCellEditable(int sourceRow, int column) const
{
    const GridColumn &c = this->column(column);
    const int sc = sourceColumn(column);
    if (d->readOnly || c.readOnly || sc < 0 || !d->source || sourceRow < 0)
        return false;
    if (c.kind() == GridColumnKind::RowNumber || c.kind() == GridColumnKind::Picture)
        return false;
    if (!(d->source->flags(d->source->index(sourceRow, sc)) & Qt::ItemIsEditable))
        return false;
    bool ruleReadOnly = false;
    // The style itself is not wanted here, only whether a rule that applies makes the cell
    // read-only.
    d->styleOf(sourceRow, column, &ruleReadOnly);
    return !ruleReadOnly;
}

QIcon GridProxyModel::cellImage(int sourceRow, int column) const
{
    const GridColumn &c = this->column(column);
    if (c.kind() != GridColumnKind::ImagePick)
        return QIcon();
    bool ok = false;
    const int i = int(GridFormat::toNumber(cellValue(sourceRow, column), &ok));
    // A value that is no number gives no icon; it must not be taken as an index.
    if (!ok)
        return QIcon();
    // The column's own images win over the model's. An index outside the list gives an empty icon.
    const QList<QIcon> &list = c.editor.images.isEmpty() ? d->images : c.editor.images;
    return list.value(i);
}

// Collects the texts from all source rows, filtered-out ones included, in source order, and stops
// at `limit`. Sorting comes afterwards, so the result is the first texts met, not the first by
// alphabet: "c", "b", "a" with limit 2 gives "b", "c". Texts differing only in case are kept
// apart.
QStringList GridProxyModel::distinctTexts(int column, int limit) const
{
    QSet<QString> seen;
    QStringList texts;
    for (int r = 0; r < d->sourceRows && texts.size() < limit; ++r) {
        const QString t = cellText(r, column);
        if (!seen.contains(t)) {
            seen.insert(t);
            texts << t;
        }
    }
    std::sort(texts.begin(), texts.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return texts;
}

// Searches the shown rows from position `from`, that row included, ignoring case, for a cell that
// equals the text or, with `prefix`, begins with it. Answers -1 when nothing matches, for an empty
// text and for an empty grid.
int GridProxyModel::findPosition(int column, const QString &text, int from, bool prefix, bool wrap) const
{
    const int n = int(d->order.size());
    if (n == 0 || text.isEmpty())
        return -1;
    const QString needle = text.toCaseFolded();
    const int sc = sourceColumn(column);
    const GridColumn &c = this->column(column);
    // The store's folded text may stand in for the shown one only where the cell shows its text
    // unchanged. With a display format the two could differ, so cellText() is asked row by row
    // instead.
    const bool plainText = sc >= 0 && (c.displayFormat.isEmpty() || d->showsEditorText(c))
                           && (d->showsEditorText(c) || c.kind() == GridColumnKind::Text || c.kind() == GridColumnKind::MaskedText
                               || c.kind() == GridColumnKind::PickList || c.kind() == GridColumnKind::Button
                               || c.kind() == GridColumnKind::Lookup)
                           && d->store(sc).type == Store::Text;
    const Store *s = plainText ? &d->stores[sc] : nullptr;
    // A start beyond the end becomes the last row, so it is searched rather than refused.
    from = std::clamp(from, 0, n - 1);
    const int steps = wrap ? n : n - from;
    for (int i = 0; i < steps; ++i) {
        // With 5 rows and `from` 3 the search visits 3, 4, 0, 1, 2 when wrapping and only 3, 4
        // otherwise.
        const int pos = (from + i) % n;
        const int row = d->order[pos];
        const QString hay = s ? s->folded(row) : cellText(row, column).toCaseFolded();
        if (prefix ? hay.startsWith(needle) : hay == needle)
            return pos;
    }
    return -1;
}

// The index's internal id names its parent, not the row itself: 0 for top rows, node + 1 for rows
// inside a group, and DetailFlag with the position for the detail row of a data row. The + 1 keeps
// the children of node 0 apart from the top rows. parent() decodes these ids, so both have to
// change together.
QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount() also answers 0 for a parent of another model or in another column than 0, so no
    // children are made for those.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    const Item it = d->itemOf(parent);
    if (it.kind == GridRowKind::Group)
        return createIndex(row, column, quintptr(it.node + 1));
    if (it.kind == GridRowKind::Data)
        return createIndex(row, column, DetailFlag | quintptr(it.pos));
    return QModelIndex();
}

QModelIndex GridProxyModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const quintptr id = child.internalId();
    if (id == 0)
        return QModelIndex();
    // Tested before the group case, since a detail id is not 0 either and would be read as a node
    // number.
    if (id & DetailFlag)
        return d->indexAtPos(int(id & ~DetailFlag), 0);
    return d->indexOfNode(int(id - 1), 0);
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    // Without grouping, every shown row is a top row; with it, only the outermost groups are.
    if (!parent.isValid())
        return d->grouped() ? int(d->roots.size()) : int(d->order.size());
    // Children hang on column 0 only, which is why parent() always answers an index in column 0.
    if (parent.column() != 0 || parent.model() != this)
        return 0;
    const Item it = d->itemOf(parent);
    switch (it.kind) {
    case GridRowKind::Group: {
        const Node &n = d->nodes[it.node];
        // An innermost group holds data rows, any other holds groups. Positions 10 to 14 (end not
        // included) give 4 rows, or 5 with the group footer.
        const int rows = d->isLeaf(it.node) ? n.last - n.first : n.childCount;
        return rows + (d->groupFooters ? 1 : 0);
    }
    case GridRowKind::Data:
        return d->detailRows ? 1 : 0;
    default:
        return 0;
    }
}

int GridProxyModel::columnCount(const QModelIndex &) const
{
    return int(d->columns.size());
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant GridProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const Item it = d->itemOf(index);
    const int col = index.column();
    // These two roles are answered for every kind of row, before the kinds part ways below.
    if (role == GridRole::RowKind)
        return int(it.kind);
    if (role == GridRole::SourceRow)
        return it.kind == GridRowKind::Data ? d->order[it.pos] : -1;
    switch (it.kind) {
    case GridRowKind::Group:
        if (role == Qt::DisplayRole)
            return col == 0 ? groupText(index) : QVariant();
        if (role == GridRole::GroupLevel)
            return d->nodes[it.node].level;
        if (role == GridRole::GroupCount)
            return d->nodes[it.node].last - d->nodes[it.node].first;
        return QVariant();
    case GridRowKind::GroupFooter:
        // The totals belong to the group, so the footer row asks through the index of its group's
        // row; several totals in one column stand on separate lines.
        if (role == Qt::DisplayRole)
            return groupFooterTexts(d->indexOfNode(it.node, 0), col).join(u'\n');
        if (role == GridRole::GroupLevel)
            return d->nodes[it.node].level;
        return QVariant();
    case GridRowKind::Detail:
        return QVariant();
    case GridRowKind::Data:
        break;
    }
    const int row = d->order[it.pos];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, col);
    case Qt::EditRole:
        // A row number has no source value, so its position is given as a number.
        if (column(col).kind() == GridColumnKind::RowNumber)
            return it.pos + 1;
        return cellValue(row, col);
    case Qt::TextAlignmentRole:
        return int(column(col).effectiveAlignment());
    case Qt::DecorationRole:
        return cellImage(row, col);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return gridStyleData(cellStyle(row, col), role);
    case Qt::FontRole: {
        // the source's font (family, size) with the weight and slant the style rules give
        const GridCellStyle style = cellStyle(row, col);
        const int sc = sourceColumn(col);
        const QVariant own = sc >= 0 ? d->source->index(row, sc).data(Qt::FontRole) : QVariant();
        if (!own.isValid())
            return gridStyleData(style, role);
        QFont f = own.value<QFont>();
        // The style already holds the source font's weight and slant, together with what the rules
        // add, so setting them here does not lose a bold source font.
        f.setBold(style.bold);
        f.setItalic(style.italic);
        return f;
    }
    case Qt::ToolTipRole:
        if (column(col).kind() == GridColumnKind::Memo)
            return cellValue(row, col).toString();
        return QVariant();
    default:
        return QVariant();
    }
}

// The value goes to the source model and its answer is passed on. Nothing is stored here: the
// proxy learns of the change from the source's dataChanged signal. Rows that are not data rows are
// refused.
bool GridProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !d->source)
        return false;
    const int row = sourceRow(index);
    const int sc = sourceColumn(index.column());
    if (row < 0 || sc < 0)
        return false;
    return d->source->setData(d->source->index(row, sc), value, Qt::EditRole);
}

// Group rows are enabled but cannot be selected; footer and detail rows are neither. For data rows
// the caller's hook and isCellEditable() decide the rest.
Qt::ItemFlags GridProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Item it = d->itemOf(index);
    switch (it.kind) {
    case GridRowKind::Group:
        return Qt::ItemIsEnabled;
    case GridRowKind::GroupFooter:
    case GridRowKind::Detail:
        return Qt::ItemNeverHasChildren;
    case GridRowKind::Data:
        break;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (d->canSelect) {
        bool can = true;
        auto ask = [&]() { can = d->canSelect(d->order[it.pos]); };
        // `can` starts out true, so a hook that fails is caught only by RunGuarded()'s answer; it
        // counts as a refusal.
        if (!RunGuarded(std::ref(ask)) || !can)
            f &= ~Qt::ItemIsSelectable;
    }
    // With detail rows on, every data row has one child, so the flag would be wrong then.
    if (!d->detailRows)
        f |= Qt::ItemNeverHasChildren;
    if (isCellEditable(d->order[it.pos], index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= d->columns.size())
        return QVariant();
    const GridColumn &c = d->columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return c.caption;
    case Qt::ToolTipRole:
        return c.hint.isEmpty() ? QVariant() : QVariant(c.hint);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return c.headerColor.isValid() ? QVariant(c.headerColor) : QVariant();
    case GridRole::FieldName:
        return c.fieldName;
    default:
        return QVariant();
    }
}

QStringList GridProxyModel::mimeTypes() const
{
    return {QLatin1String(GridRowsMimeType), QStringLiteral("text/plain")};
}

// Packs the rows of the given indexes for dragging: the source row numbers, the tag if one is set,
// and plain text with tabs between cells. Indexes that are not of data rows are left out. The
// caller takes over the returned object.
QMimeData *GridProxyModel::mimeData(const QModelIndexList &indexes) const
{
    std::vector<int> positions;
    QSet<int> seen;
    for (const QModelIndex &i : indexes) {
        const int row = sourceRow(i);
        // A selected row arrives as one index per cell, so it is taken only the first time.
        if (row >= 0 && !seen.contains(row)) {
            seen.insert(row);
            positions.push_back(positionOfSourceRow(row));
        }
    }
    // Sorted by position, the rows leave in the order shown, however they were selected: if source
    // row 7 stands above row 2, the list reads "7,2".
    std::sort(positions.begin(), positions.end());
    QStringList rows;
    QStringList lines;
    for (int pos : positions) {
        const int row = sourceRowAt(pos);
        rows << QString::number(row);
        QStringList cells;
        for (int c = 0; c < d->columns.size(); ++c)
            if (d->columns.at(c).kind() != GridColumnKind::RowNumber)
                cells << cellText(row, c);
        lines << cells.join(u'\t');
    }
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(GridRowsMimeType), rows.join(u',').toUtf8());
    if (!d->dragTag.isEmpty())
        mime->setData(QLatin1String(GridSourceMimeType), d->dragTag);
    mime->setText(lines.join(u'\n'));
    return mime;
}

Qt::DropActions GridProxyModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// --- the private steps of these operations ----------------------------------------------------

GridCellStyle GridProxyModel::Private::styleOf(
    int sourceRow, int column, bool *readOnlyByRule) const
{
    // The style is built in layers, each overriding the one before: the read-only look, the
    // column's colour, the source model's colours and font, then the rules in list order. An
    // invalid colour leaves the earlier one in place, and of several rules that set a colour the
    // last wins.
    GridCellStyle style;
    if (readOnly)
        style = GridStyles::readOnlyContent();
    // Cleared ahead of everything, so the caller gets an answer even when no rule applies.
    if (readOnlyByRule)
        *readOnlyByRule = false;
    if (column >= 0 && column < columns.size()) {
        if (columns.at(column).color.isValid())
            style.background = columns.at(column).color;
        // the source model's own colours and font come next; the style rules win over them
        const int sc = binding[column];
        if (source && sc >= 0 && sourceRow >= 0) {
            const QModelIndex at = source->index(sourceRow, sc);
            const QColor bg = colorOf(at.data(Qt::BackgroundRole));
            if (bg.isValid())
                style.background = bg;
            const QColor fg = colorOf(at.data(Qt::ForegroundRole));
            if (fg.isValid())
                style.foreground = fg;
            const QVariant font = at.data(Qt::FontRole);
            if (font.isValid()) {
                const QFont f = font.value<QFont>();
                // Weight and slant are taken over as they are: a source font that is not bold also
                // undoes bold from an earlier layer.
                style.bold = f.bold();
                style.italic = f.italic();
            }
        }
    }
    for (int i = 0; i < styleRules.size(); ++i) {
        const GridStyleRule &rule = styleRules.at(i);
        // A negative column number makes a rule count for the whole row.
        if ((rule.column >= 0 && rule.column != column) || failedRules.value(i))
            continue;
        if (rule.condition) {
            // the caller's condition may fail: an abort means "does not apply", any other
            // failure is shown once and switches the rule off until the rules are set
            // again, rather than once for every cell painted
            bool holds = false;
            bool failed = false;
            auto test = [&]() {
                try {
                    holds = rule.condition(source, sourceRow);
                } catch (const EAbort &) {
                    holds = false;
                } catch (...) {
                    failed = true;
                    // Thrown on so that RunGuarded() gets to handle it; `failed` remembers it for
                    // the lines after.
                    throw;
                }
            };
            RunGuarded(std::ref(test));
            if (failed)
                failedRules[i] = true;
            if (!holds)
                continue;
        }
        if (rule.style.background.isValid())
            style.background = rule.style.background;
        if (rule.style.foreground.isValid())
            style.foreground = rule.style.foreground;
        // Rules can add bold and italic but not take them away.
        style.bold = style.bold || rule.style.bold;
        style.italic = style.italic || rule.style.italic;
        // One matching rule is enough to lock the cell; later rules cannot unlock it.
        if (rule.readOnly && readOnlyByRule)
            *readOnlyByRule = true;
    }
    return style;
}
