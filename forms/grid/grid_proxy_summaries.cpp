// The grid's proxy model: the footer and group summaries.
#include "grid_proxy_model_p.h"

// The item's own field name wins over its column; only an unnamed item goes through binding, from
// grid column to source column. A column index outside the list gives -1, which the callers take
// as a summary without a store.
int GridProxyModel::Private::summarySource(const GridSummaryItem &item) const
{
    if (!item.fieldName.isEmpty())
        return q->sourceColumnOfField(item.fieldName);
    if (item.column >= 0 && item.column < columns.size())
        return binding[item.column];
    return -1;
}

// Every row raises count, but values, sum and the extremes skip nulls. Rows holding 10, null and
// 20 give count 3, values 2 and sum 30. Without a store only count moves.
void GridProxyModel::Private::add(Acc &a, const Store *s, int row, bool extremes)
{
    ++a.count;
    if (!s || s->null[row])
        return;
    ++a.values;
    if (s->type != Store::Text)
        a.sum += s->num[row];
    if (!extremes)
        return;
    // Extremes are kept as row numbers, with a negative number for none yet. The strict comparison
    // keeps the first row met among equal ones.
    if (a.minRow < 0 || s->compare(row, a.minRow) < 0)
        a.minRow = row;
    if (a.maxRow < 0 || s->compare(row, a.maxRow) > 0)
        a.maxRow = row;
}

// Row numbers from two groups can be compared directly because both index the same store. An
// untracked extreme stays negative in from and so changes nothing.
void GridProxyModel::Private::merge(Acc &into, const Acc &from, const Store *s)
{
    into.count += from.count;
    into.values += from.values;
    into.sum += from.sum;
    if (!s)
        return;
    if (from.minRow >= 0 && (into.minRow < 0 || s->compare(from.minRow, into.minRow) < 0))
        into.minRow = from.minRow;
    if (from.maxRow >= 0 && (into.maxRow < 0 || s->compare(from.maxRow, into.maxRow) > 0))
        into.maxRow = from.maxRow;
}

const Store *GridProxyModel::Private::summaryStore(const GridSummaryItem &item)
{
    const int sc = summarySource(item);
    return sc >= 0 ? &store(sc) : nullptr;
}

void GridProxyModel::Private::computeSummaries()
{
    computeFooter();
    computeGroupSummaries();
}

void GridProxyModel::Private::computeFooter()
{
    footerAcc.assign(footerItems.size(), Acc());
    for (int i = 0; i < footerItems.size(); ++i) {
        const Store *s = summaryStore(footerItems.at(i));
        const bool extremes = tracksExtremes(footerItems.at(i));
        Acc &a = footerAcc[i];
        for (int r : order)
            add(a, s, r, extremes);
    }
}

void GridProxyModel::Private::computeGroupSummaries()
{
    const int n = int(groupItems.size());
    // One flat array holds node after node, n items each: with three items, item 1 of node 2 is at
    // 2 * 3 + 1 = 7.
    groupAcc.assign(nodes.size() * size_t(n), Acc());
    if (n == 0 || nodes.empty())
        return;
    std::vector<const Store *> stores_(n);
    std::vector<char> extremes(n);
    for (int i = 0; i < n; ++i) {
        stores_[i] = summaryStore(groupItems.at(i));
        extremes[i] = tracksExtremes(groupItems.at(i));
    }
    // Rows are read only for the leaves, over the half-open range first to last of order; the
    // groups above are filled by merging.
    for (int leaf : leaves) {
        const Node &node = nodes[leaf];
        for (int i = 0; i < n; ++i) {
            Acc &a = groupAcc[size_t(leaf) * n + i];
            for (int p = node.first; p < node.last; ++p)
                add(a, stores_[i], order[p], extremes[i]);
        }
    }
    // children come after their parent in the node list
    for (int id = int(nodes.size()) - 1; id >= 0; --id) {
        const int parent = nodes[id].parent;
        if (parent < 0)
            continue;
        for (int i = 0; i < n; ++i)
            merge(groupAcc[size_t(parent) * n + i], groupAcc[size_t(id) * n + i], stores_[i]);
    }
}

// Reads a store only if it is already built and builds none itself. With only nulls a numeric sum
// is 0, while the average is invalid, which also avoids dividing by zero.
QVariant GridProxyModel::Private::accValue(const GridSummaryItem &item, const Acc &a) const
{
    const int sc = summarySource(item);
    const Store *s = sc >= 0 && stores[sc].built ? &stores[sc] : nullptr;
    switch (item.kind) {
    case GridSummaryKind::None:
        return QVariant();
    case GridSummaryKind::Count:
        return a.count;
    case GridSummaryKind::Sum:
        if (!s || s->type == Store::Text || s->type == Store::Date)
            return QVariant();
        return a.sum;
    case GridSummaryKind::Average:
        if (!s || s->type == Store::Text || s->type == Store::Date || a.values == 0)
            return QVariant();
        return a.sum / a.values;
    case GridSummaryKind::Min:
    case GridSummaryKind::Max: {
        const int row = item.kind == GridSummaryKind::Min ? a.minRow : a.maxRow;
        if (!s || row < 0)
            return QVariant();
        if (s->type == Store::Number)
            return s->num[row];
        return storedValue(row, sc, editorTextColumn(sc));
    }
    }
    return QVariant();
}

// The linked column is compared with the sort key at the node's own level, so the item shows at
// that grouping level only.
bool GridProxyModel::Private::appliesToGroup(const GridSummaryItem &item, int node) const
{
    if (item.linkedColumn < 0)
        return true;
    return groupKeys.value(nodes[node].level).column == item.linkedColumn;
}
