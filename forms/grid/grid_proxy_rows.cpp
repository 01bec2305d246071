// The grid's proxy model: the rows it shows (positions, group and footer rows) and persistent
// indexes kept across a rebuild.
#include "grid_proxy_model_p.h"

// Turns model indexes into rows of the grid and back, and carries persistent indexes over a
// rebuild. An index's internal id says where it lives: 0 for the top level, node + 1 for the
// children of that group node, DetailFlag with a position for a detail row. itemOf decodes this,
// while indexOfNode, indexAtPos, footerIndex and locate encode it, so both sides must change
// together. relayout notes each persistent index by source row or group path, rebuilds, then looks
// up its new place.
Item GridProxyModel::Private::itemOf(const QModelIndex &index) const
{
    Item it;
    const quintptr id = index.internalId();
    if (id & DetailFlag) {
        it.kind = GridRowKind::Detail;
        it.pos = int(id & ~DetailFlag);
        return it;
    }
    if (id == 0) {
        if (grouped()) {
            it.kind = GridRowKind::Group;
            it.node = roots[index.row()];
        } else {
            it.kind = GridRowKind::Data;
            it.pos = index.row();
        }
        return it;
    }
    const int node = int(id - 1);
    const Node &n = nodes[node];
    if (!isLeaf(node)) {
        if (index.row() < n.childCount) {
            it.kind = GridRowKind::Group;
            it.node = childList[n.childBegin + index.row()];
        } else {
            it.kind = GridRowKind::GroupFooter;
            it.node = node;
        }
        return it;
    }
    if (index.row() < n.last - n.first) {
        it.kind = GridRowKind::Data;
        it.pos = n.first + index.row();
    } else {
        it.kind = GridRowKind::GroupFooter;
        it.node = node;
    }
    return it;
}

// Takes the last leaf that starts at or before pos: with leafFirst {0, 3, 7}, pos 5 gets
// upper_bound index 2, so leaves[1]. Needs grouped rows and pos >= 0, or the index drops to -1.
int GridProxyModel::Private::leafOf(int pos) const
{
    auto it = std::upper_bound(leafFirst.begin(), leafFirst.end(), pos);
    return leaves[int(it - leafFirst.begin()) - 1];
}

QModelIndex GridProxyModel::Private::indexOfNode(int node, int column) const
{
    // A root's parent is -1, which makes its id 0, the one itemOf reads as the top level.
    return q->createIndex(nodes[node].rowInParent, column, quintptr(nodes[node].parent + 1));
}

QModelIndex GridProxyModel::Private::indexAtPos(int pos, int column) const
{
    if (pos < 0 || pos >= int(order.size()))
        return QModelIndex();
    if (!grouped())
        return q->createIndex(pos, column, quintptr(0));
    const int leaf = leafOf(pos);
    return q->createIndex(pos - nodes[leaf].first, column, quintptr(leaf + 1));
}

QModelIndex GridProxyModel::Private::footerIndex(int node, int column) const
{
    // The footer sits one row after the last child, the same limit itemOf tests.
    const Node &n = nodes[node];
    const int row = isLeaf(node) ? n.last - n.first : n.childCount;
    return q->createIndex(row, column, quintptr(node + 1));
}

QString GridProxyModel::Private::keyText(int level, int row) const
{
    const int sc = binding[groupKeys.at(level).column];
    const Store &s = stores[sc];
    QString t = QString::number(groupKeys.at(level).column) + u':';
    if (s.null[row])
        return t + u'~';
    if (s.type == Store::Text)
        return t + u't' + s.folded(row);
    // 17 significant digits tell any two different doubles apart, so unequal keys don't share a
    // path.
    return t + u'n' + QString::number(s.num[row], 'g', 17);
}

QString GridProxyModel::Private::pathOf(int node) const
{
    QString path;
    // Rows of a node agree on the group keys down to its level, so its first row can speak for
    // all. The path is made of values because node numbers can change with a rebuild.
    const int row = order[nodes[node].first];
    for (int level = 0; level <= nodes[node].level; ++level)
        path += keyText(level, row) + QChar(0x1F);
    return path;
}

Ident GridProxyModel::Private::identify(const QModelIndex &index) const
{
    Ident id;
    id.column = index.column();
    const Item it = itemOf(index);
    id.kind = it.kind;
    if (it.kind == GridRowKind::Data || it.kind == GridRowKind::Detail)
        id.sourceRow = order[it.pos];
    else
        id.path = pathOf(it.node);
    return id;
}

QModelIndex GridProxyModel::Private::locate(const Ident &id, const QHash<QString, int> &paths) const
{
    switch (id.kind) {
    case GridRowKind::Data:
    case GridRowKind::Detail: {
        if (id.sourceRow < 0 || id.sourceRow >= int(posOf.size()))
            return QModelIndex();
        // posOf holds -1 for a source row that isn't shown; its index then becomes invalid.
        const int pos = posOf[id.sourceRow];
        if (pos < 0)
            return QModelIndex();
        if (id.kind == GridRowKind::Data)
            return indexAtPos(pos, id.column);
        if (!detailRows)
            return QModelIndex();
        return q->createIndex(0, id.column, DetailFlag | quintptr(pos));
    }
    case GridRowKind::Group:
    case GridRowKind::GroupFooter: {
        const auto it = paths.constFind(id.path);
        if (it == paths.cend())
            return QModelIndex();
        if (id.kind == GridRowKind::Group)
            return indexOfNode(it.value(), id.column);
        return groupFooters ? footerIndex(it.value(), id.column) : QModelIndex();
    }
    }
    return QModelIndex();
}

void GridProxyModel::Private::relayout(const std::function<int(int)> &adjustSourceRow,
    const std::function<void()> &beforeRebuild, Kept kept)
{
    if (resetting)
        return;
    // Sent before the list is read, so that persistent indexes created by listeners in response
    // are carried over too.
    Q_EMIT q->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = q->persistentIndexList();
    std::vector<Ident> ids;
    ids.reserve(from.size());
    bool anyGroup = false;
    for (const QModelIndex &idx : from) {
        // Must run before beforeRebuild and rebuildRows: it reads the old order, nodes and stores.
        Ident id = identify(idx);
        if (adjustSourceRow && id.sourceRow >= 0)
            id.sourceRow = adjustSourceRow(id.sourceRow);
        anyGroup = anyGroup || !id.path.isEmpty();
        ids.push_back(id);
    }
    if (beforeRebuild)
        beforeRebuild();
    rebuildRows(kept);
    QHash<QString, int> paths;
    if (anyGroup) {
        paths.reserve(int(nodes.size()));
        for (int n = 0; n < int(nodes.size()); ++n)
            paths.insert(pathOf(n), n);
    }
    QModelIndexList to;
    to.reserve(from.size());
    // One entry for each index, invalid ones included, as from and to must match in length and
    // order.
    for (const Ident &id : ids)
        to << locate(id, paths);
    q->changePersistentIndexList(from, to);
    Q_EMIT q->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT q->summariesChanged();
}
