// The grid's proxy model: the rows' order, multi-column sorting and the group tree built from it.
#include "grid_proxy_model_p.h"

bool GridProxyModel::Private::rowLess(const std::vector<SortPart> &parts, int a, int b)
{
    for (const SortPart &p : parts) {
        const double x = p.key[a];
        const double y = p.key[b];
        if (x != y)
            return p.desc ? x > y : x < y;
    }
    return a < b;
}

std::vector<GridProxyModel::Private::SortPart> GridProxyModel::Private::sortParts(bool withSort)
{
    std::vector<SortPart> parts;
    QSet<int> used;
    auto add = [&](const GridSortKey &k) {
        if (k.column < 0 || k.column >= columns.size())
            return;
        const int sc = binding[k.column];
        if (sc < 0 || used.contains(sc))
            return;
        used.insert(sc);
        parts.push_back({store(sc, true).sortKeys().data(), k.order == Qt::DescendingOrder});
    };
    for (const GridSortKey &k : groupKeys)
        add(k);
    if (withSort)
        for (const GridSortKey &k : sortKeys)
            add(k);
    return parts;
}

void GridProxyModel::Private::buildGroups(
    const std::vector<SortPart> &parts, int level, int first, int last, int parent)
{
    std::vector<int> kids;
    int start = first;
    const double *key = parts[level].key;
    for (int p = first + 1; p <= last; ++p) {
        if (p == last || key[order[p - 1]] != key[order[p]]) {
            const int id = int(nodes.size());
            Node n;
            n.parent = parent;
            n.level = level;
            n.rowInParent = int(kids.size());
            n.first = start;
            n.last = p;
            nodes.push_back(n);
            kids.push_back(id);
            if (level + 1 < groupKeys.size())
                buildGroups(parts, level + 1, start, p, id);
            else
                leaves.push_back(id);
            start = p;
        }
    }
    if (parent < 0) {
        roots = kids;
    } else {
        nodes[parent].childBegin = int(childList.size());
        nodes[parent].childCount = int(kids.size());
        childList.insert(childList.end(), kids.begin(), kids.end());
    }
}

template <int N> void GridProxyModel::Private::sortPacked(const std::vector<SortPart> &parts)
{
    std::vector<SortRecord<N>> records(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const int r = order[i];
        for (int k = 0; k < N; ++k)
            records[i].key[k] = parts[k].desc ? -parts[k].key[r] : parts[k].key[r];
        records[i].row = r;
    }
    std::sort(records.begin(), records.end());
    for (size_t i = 0; i < records.size(); ++i)
        order[i] = records[i].row;
}

void GridProxyModel::Private::rebuildRows(Kept kept)
{
    // group keys whose column is unbound cannot group; drop them, but only once there is a
    // model to bind to: a layout set up before the model keeps its grouping
    if (source) {
        QList<GridSortKey> valid;
        for (const GridSortKey &k : groupKeys)
            if (k.column >= 0 && k.column < columns.size() && binding[k.column] >= 0)
                valid << k;
        if (valid.size() != groupKeys.size() && kept == Kept::FooterAndGroups)
            kept = Kept::Footer;
        groupKeys = valid;
    }

    const std::vector<FilterCond> conds = activeConditions();
    order.clear();
    order.reserve(sourceRows);
    const bool noMatch = !conds.empty() && conds.front().sourceColumn < 0;
    if (!noMatch) {
        for (int r = 0; r < sourceRows; ++r) {
            bool ok = true;
            for (const FilterCond &c : conds) {
                if (!passes(c, r)) {
                    ok = false;
                    break;
                }
            }
            if (ok)
                order.push_back(r);
        }
    }
    const std::vector<SortPart> parts = sortParts(true);
    // up to four keys: sort records of the keys and the row that sit next to each other
    // in memory; more keys compare through the key arrays
    switch (parts.size()) {
    case 0:
        break;
    case 1:
        // as sortPacked<1> orders them (key, then row), the rows coming in row order
        if (order.size() >= 4096)
            radixSortRows(order, parts[0].key, parts[0].desc);
        else
            sortPacked<1>(parts);
        break;
    case 2:
        sortPacked<2>(parts);
        break;
    case 3:
        sortPacked<3>(parts);
        break;
    case 4:
        sortPacked<4>(parts);
        break;
    default:
        std::sort(order.begin(), order.end(), [&parts](int a, int b) { return rowLess(parts, a, b); });
        break;
    }
    posOf.assign(sourceRows, -1);
    for (int p = 0; p < int(order.size()); ++p)
        posOf[order[p]] = p;

    nodes.clear();
    roots.clear();
    childList.clear();
    leaves.clear();
    leafFirst.clear();
    // without a model the group keys wait unbound and there are no rows to group
    if (grouped() && parts.size() >= size_t(groupKeys.size())) {
        buildGroups(parts, 0, 0, int(order.size()), -1);
        leafFirst.reserve(leaves.size());
        for (int l : leaves)
            leafFirst.push_back(nodes[l].first);
    }
    const bool footerKept = kept != Kept::Nothing && footerAcc.size() == size_t(footerItems.size());
    const bool groupsKept = kept == Kept::FooterAndGroups
        && groupAcc.size() == nodes.size() * size_t(groupItems.size());
    if (!footerKept)
        computeFooter();
    if (!groupsKept)
        computeGroupSummaries();
}
