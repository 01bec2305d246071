// The grid's proxy model: the source columns and their typed stores, and what a change of the
// source model does to the rows.
#include "grid_proxy_model_p.h"

// Keeps typed copies of the source model's columns and turns changes of the source into changes of
// the shown rows. binding maps grid columns to source columns, and store fills a column's Store on
// first use through storedValue and storeValue. A reset drops the stores, binds again and rebuilds
// the rows. Changed, inserted and removed rows instead update the stores already built, and then
// either relayout rebuilds the order or, where the order allows, single rows are signalled. While
// resetting is set the change handlers return at once, since endReset starts from fresh stores.
int GridProxyModel::Private::bindColumn(const GridColumn &c) const
{
    if (c.kind() == GridColumnKind::RowNumber || c.fieldName.isEmpty())
        return -1;
    return q->sourceColumnOfField(c.fieldName);
}

void GridProxyModel::Private::rebind()
{
    binding.assign(columns.size(), -1);
    for (int i = 0; i < columns.size(); ++i)
        binding[i] = bindColumn(columns.at(i));
}

const GridEditorRegistry &GridProxyModel::Private::editorRegistry() const
{
    return editors ? *editors : GridEditorRegistry::global();
}

bool GridProxyModel::Private::showsEditorText(const GridColumn &c) const
{
    if (c.editor.editorKind.isEmpty())
        return false;
    const GridEditorFactory *f = editorRegistry().factory(c.editor);
    return f && f->showsOtherValue();
}

// The first match wins when several columns show the same source column. The pointer goes into
// columns and lasts only until that list changes.
const GridColumn *GridProxyModel::Private::editorTextColumn(int sc) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (binding[i] == sc && showsEditorText(columns.at(i)))
            return &columns.at(i);
    return nullptr;
}

// An editor's text comes before the column's own kind, because storedValue then yields display
// text, which a number or date store would misread.
GridColumnKind GridProxyModel::Private::kindOfSource(int sc) const
{
    if (editorTextColumn(sc))
        return GridColumnKind::Text;
    for (int i = 0; i < columns.size(); ++i)
        if (binding[i] == sc)
            return columns.at(i).kind();
    return GridColumnKind::Text;
}

QVariant GridProxyModel::Private::sourceValue(int row, int sc) const
{
    return source->index(row, sc).data(Qt::EditRole);
}

QVariant GridProxyModel::Private::storedValue(int row, int sc, const GridColumn *shown) const
{
    if (!shown)
        return sourceValue(row, sc);
    const QModelIndex at = source->index(row, sc);
    return GridEditors::displayText(shown->editor, at.data(Qt::EditRole), at.data(Qt::DisplayRole).toString(),
                                    &editorRegistry());
}

// Writes one value and its null flag into the store's arrays, which must already be sized. reader
// is given while a whole store is filled; without it a text goes through setText.
void GridProxyModel::Private::storeValue(
    Store &s, int row, const QVariant &v, TextReader *reader) const
{
    // (a text is null only when there is none: a string's variant is never a null variant)
    if (!v.isValid() || (v.typeId() != QMetaType::QString && v.isNull())) {
        s.null[row] = 1;
        if (s.type == Store::Text)
            s.textId[row] = -1;
        return;
    }
    // The first value that isn't null settles the type. The new array covers all rows at once, so
    // rows passed before as null have their slot too.
    if (s.type == Store::Unknown) {
        s.type = typeOfValue(v);
        if (s.type == Store::Text)
            s.textId.assign(s.null.size(), -1);
        else
            s.num.assign(s.null.size(), 0.0);
    }
    switch (s.type) {
    case Store::Number: {
        bool ok = false;
        const double x = GridFormat::toNumber(v, &ok);
        s.null[row] = ok ? 0 : 1;
        s.num[row] = x;
        break;
    }
    case Store::Date: {
        const QDateTime dt = GridFormat::toPlainDateTime(v);
        s.null[row] = dt.isValid() ? 0 : 1;
        s.num[row] = dt.isValid() ? dateKey(dt) : 0;
        break;
    }
    default: {
        // a string value is read where it lies, without a copy
        QString converted;
        const QString &text = v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData())
                                                               : (converted = v.toString());
        s.null[row] = text.isEmpty() ? 1 : 0;
        if (text.isEmpty())
            s.textId[row] = -1;
        else if (reader)
            s.textId[row] = reader->id(text);
        else
            s.setText(row, text);
        break;
    }
    }
}

void GridProxyModel::Private::resizeStore(Store &s, int n) const
{
    s.null.assign(n, 1);
    if (s.type == Store::Text)
        s.textId.assign(n, -1);
    else if (s.type != Store::Unknown)
        s.num.assign(n, 0.0);
}

// Estimates how many distinct texts a large column holds, from 2048 evenly spaced rows; with 65536
// rows that is every 32nd. 0 means no estimate: fewer than 32768 rows, a sampled value that isn't
// a string, or no buffer seen twice.
size_t GridProxyModel::Private::sampledStrings(int sc, const GridColumn *shown) const
{
    constexpr size_t Sample = 2048;
    const size_t n = size_t(std::max(sourceRows, 0));
    if (n < 16 * Sample)
        return 0;
    // These copies keep the buffers alive while their addresses are compared. A source that builds
    // its strings on the fly could otherwise free one and reuse its address for another text.
    std::vector<QString> held;
    held.reserve(Sample);
    for (size_t i = 0; i < Sample; ++i) {
        const QVariant v = storedValue(int(i * n / Sample), sc, shown);
        if (v.typeId() != QMetaType::QString)
            return 0;
        const QString &text = *static_cast<const QString *>(v.constData());
        if (!text.isEmpty() && text.data_ptr().isMutable())
            held.push_back(text);
    }
    std::vector<const QChar *> at;
    at.reserve(held.size());
    for (const QString &t : held)
        at.push_back(t.constData());
    std::sort(at.begin(), at.end());
    const size_t seen = size_t(std::unique(at.begin(), at.end()) - at.begin());
    if (seen == at.size())
        return 0;
    return estimateDistinct(at.size(), seen, n);
}

// Builds the store on first use and returns a reference that clearStores invalidates. ordered
// matters only for that build, where it lets sort keys be made while the texts are read.
Store &GridProxyModel::Private::store(int sc, bool ordered)
{
    Store &s = stores[sc];
    if (!s.built) {
        s = Store();
        s.type = typeOfKind(kindOfSource(sc));
        resizeStore(s, sourceRows);
        const GridColumn *shown = editorTextColumn(sc);
        const size_t expected = s.type == Store::Text || s.type == Store::Unknown ? sampledStrings(sc, shown) : 0;
        std::optional<KeyMaker> keys;
        if (ordered && size_t(std::max(sourceRows, 0)) >= KeyMaker::MinTexts && s.type != Store::Number
            && s.type != Store::Date && textCollation().hasKeys())
            keys.emplace(textCollation());
        TextReader reader(size_t(std::max(sourceRows, 0)), s.texts, expected, keys ? &*keys : nullptr);
        // The values come a few rows at a time, the slots of their texts fetched as they come,
        // so that numbering a text does not wait on the memory of its slot row by row.
        constexpr int Ahead = 32;
        QVariant values[Ahead];
        for (int first = 0; first < sourceRows; first += Ahead) {
            const int count = std::min(Ahead, sourceRows - first);
            for (int i = 0; i < count; ++i) {
                // values keeps the variants, and so the strings prefetched here, alive until the
                // second loop stores them; 70 rows go as 32, 32 and 6.
                values[i] = storedValue(first + i, sc, shown);
                if (values[i].typeId() == QMetaType::QString)
                    reader.prefetch(*static_cast<const QString *>(values[i].constData()));
            }
            for (int i = 0; i < count; ++i)
                storeValue(s, first + i, values[i], &reader);
        }
        s.sharedTexts = reader.shared();
        if (keys)
            s.readKeys = keys->finish();
        // A column with nothing but nulls never settled its type. It becomes Text, so a built
        // store is never Unknown.
        if (s.type == Store::Unknown) {
            s.type = Store::Text;
            s.textId.assign(sourceRows, -1);
        }
        s.built = true;
    }
    return s;
}

void GridProxyModel::Private::clearStores()
{
    stores.assign(source ? source->columnCount() : 0, Store());
    sourceRows = source ? source->rowCount() : 0;
}

// Tells whether a changed value in sc can move, hide or regroup rows, which onDataChanged answers
// with relayout instead of plain dataChanged signals.
bool GridProxyModel::Private::usesSourceColumnForRows(int sc) const
{
    for (const GridSortKey &k : groupKeys)
        if (k.column >= 0 && k.column < columns.size() && binding[k.column] == sc)
            return true;
    for (const GridSortKey &k : sortKeys)
        if (k.column >= 0 && k.column < columns.size() && binding[k.column] == sc)
            return true;
    if (filterActive) {
        for (auto it = filterTexts.cbegin(); it != filterTexts.cend(); ++it)
            if (it.key() >= 0 && it.key() < columns.size() && binding[it.key()] == sc
                && !it.value().trimmed().isEmpty())
                return true;
    }
    return masterOn && q->sourceColumnOfField(masterField) == sc;
}

void GridProxyModel::Private::beginReset()
{
    if (resetting)
        return;
    resetting = true;
    q->beginResetModel();
}

// Also works without beginReset before it, opening the reset itself. Stores and binding must be
// renewed before rebuildRows, which filters and sorts through both.
void GridProxyModel::Private::endReset()
{
    if (!resetting)
        q->beginResetModel();
    clearStores();
    rebind();
    resetting = false;
    rebuildRows();
    q->endResetModel();
    Q_EMIT q->summariesChanged();
}

void GridProxyModel::Private::onDataChanged(
    const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles)
{
    if (resetting || tl.parent().isValid())
        return;
    // An empty role list means that any role may have changed, so it takes the full path below.
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole)) {
        Q_EMIT q->summariesChanged();
        return;
    }
    bool structural = false;
    bool summaries = false;
    for (int sc = tl.column(); sc <= br.column() && sc < int(stores.size()); ++sc) {
        Store &s = stores[sc];
        // An unbuilt store needs nothing; it will read the new values when it is built.
        if (s.built) {
            const GridColumn *shown = editorTextColumn(sc);
            for (int r = tl.row(); r <= br.row() && r < sourceRows; ++r) {
                storeValue(s, r, storedValue(r, sc, shown));
                s.refreshOrder(r);
            }
        }
        structural = structural || usesSourceColumnForRows(sc);
        for (const GridSummaryItem &i : footerItems)
            summaries = summaries || summarySource(i) == sc;
        for (const GridSummaryItem &i : groupItems)
            summaries = summaries || summarySource(i) == sc;
    }
    if (structural) {
        relayout();
        return;
    }
    if (summaries)
        computeSummaries();
    // Source rows side by side can lie far apart or in different groups here, so each gets its own
    // signal; those at position -1 are not shown.
    const int last = int(columns.size()) - 1;
    if (last >= 0) {
        for (int r = tl.row(); r <= br.row() && r < int(posOf.size()); ++r) {
            const int pos = posOf[r];
            if (pos >= 0)
                Q_EMIT q->dataChanged(indexAtPos(pos, 0), indexAtPos(pos, last));
        }
    }
    Q_EMIT q->summariesChanged();
}

// Brings stores, order, posOf and accumulators to the new source numbering first, as both
// insertIncrementally and relayout rely on it. With first 3 and count 2, source row 5 becomes 7.
void GridProxyModel::Private::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (resetting || parent.isValid())
        return;
    const int count = last - first + 1;
    sourceRows += count;
    for (int sc = 0; sc < int(stores.size()); ++sc) {
        Store &s = stores[sc];
        if (!s.built)
            continue;
        s.insertRows(first, count);
        const GridColumn *shown = editorTextColumn(sc);
        for (int r = first; r <= last; ++r) {
            storeValue(s, r, storedValue(r, sc, shown));
            s.refreshOrder(r);
        }
    }
    // the rows already shown keep their places; only their source numbers move
    for (int &r : order)
        if (r >= first)
            r += count;
    posOf.insert(posOf.begin() + first, count, -1);
    auto shift = [first, count](Acc &a) {
        if (a.minRow >= first)
            a.minRow += count;
        if (a.maxRow >= first)
            a.maxRow += count;
    };
    std::for_each(footerAcc.begin(), footerAcc.end(), shift);
    std::for_each(groupAcc.begin(), groupAcc.end(), shift);
    if (!insertIncrementally(first, last))
        relayout();
}

// Places the new rows one at a time with insert signals. False means relayout has to finish: rows
// handled so far are complete, and the rebuild takes in the rest.
bool GridProxyModel::Private::insertIncrementally(int first, int last)
{
    const std::vector<FilterCond> conds = activeConditions();
    if (!conds.empty() && conds.front().sourceColumn < 0)
        return true; // a detail level without a master row shows nothing
    const std::vector<SortPart> parts = sortParts(true);
    const int groupParts = int(groupKeys.size());
    auto less = [&parts](int a, int b) { return rowLess(parts, a, b); };
    auto sameGroup = [&parts, groupParts](int a, int b) {
        for (int i = 0; i < groupParts; ++i)
            if (parts[i].key[a] != parts[i].key[b])
                return false;
        return true;
    };
    const int n = int(groupItems.size());
    std::vector<const Store *> groupStores(n);
    for (int i = 0; i < n; ++i)
        groupStores[i] = summaryStore(groupItems.at(i));
    std::vector<const Store *> footerStores(footerItems.size());
    for (int i = 0; i < footerItems.size(); ++i)
        footerStores[i] = summaryStore(footerItems.at(i));
    std::vector<char> chain;
    for (int r = first; r <= last; ++r) {
        bool passed = true;
        for (const FilterCond &c : conds)
            passed = passed && passes(c, r);
        if (!passed)
            continue;
        // rowLess settles ties by source row, so each row has exactly one place. Without sort
        // keys, order {0, 1, 5, 6} takes row 2 at position 2.
        const int p = int(std::lower_bound(order.begin(), order.end(), r, less) - order.begin());
        int leaf = -1;
        QModelIndex parentIndex;
        int row = p;
        if (grouped()) {
            if (parts.size() < size_t(groupParts))
                return false;
            // Group keys lead the sort, so a row of an existing group lands beside one of its
            // members. If neither neighbour matches, it needs a new group, which is left to the
            // rebuild.
            if (p > 0 && sameGroup(order[p - 1], r))
                leaf = leafOf(p - 1);
            else if (p < int(order.size()) && sameGroup(order[p], r))
                leaf = leafOf(p);
            if (leaf < 0)
                return false;
            parentIndex = indexOfNode(leaf, 0);
            row = p - nodes[leaf].first;
        }
        // Signalled while order and nodes still hold the old state, as Qt requires.
        q->beginInsertRows(parentIndex, row, row);
        order.insert(order.begin() + p, r);
        for (int at = p; at < int(order.size()); ++at)
            posOf[order[at]] = at;
        if (leaf >= 0) {
            // The leaf and its ancestors grow at the end; other nodes from p on move. At p = 5,
            // leaf 2..5 becomes 2..6 and the next group 5..8 becomes 6..9. Testing chain first
            // matters when the row goes in front of its own group, whose first must stay.
            chain.assign(nodes.size(), 0);
            for (int id = leaf; id >= 0; id = nodes[id].parent)
                chain[id] = 1;
            for (int id = 0; id < int(nodes.size()); ++id) {
                Node &node = nodes[id];
                if (chain[id]) {
                    ++node.last;
                } else if (node.first >= p) {
                    ++node.first;
                    ++node.last;
                }
            }
            // leafOf searches this copy of the starts, so it has to follow before the next lookup.
            for (size_t i = 0; i < leaves.size(); ++i)
                leafFirst[i] = nodes[leaves[i]].first;
        }
        q->endInsertRows();
        for (int i = 0; i < footerItems.size(); ++i)
            add(footerAcc[i], footerStores[i], r, tracksExtremes(footerItems.at(i)));
        // groupAcc holds n accumulators per node, side by side: with n = 3, item 1 of node 4 is at
        // 13.
        for (int id = leaf; id >= 0 && n > 0; id = nodes[id].parent)
            for (int i = 0; i < n; ++i)
                add(groupAcc[size_t(id) * n + i], groupStores[i], r, tracksExtremes(groupItems.at(i)));
        // the group rows above show the new count and sums
        const int lastColumn = int(columns.size()) - 1;
        for (int id = leaf; id >= 0 && lastColumn >= 0; id = nodes[id].parent) {
            Q_EMIT q->dataChanged(indexOfNode(id, 0), indexOfNode(id, lastColumn));
            if (groupFooters)
                Q_EMIT q->dataChanged(footerIndex(id, 0), footerIndex(id, lastColumn));
        }
    }
    Q_EMIT q->summariesChanged();
    return true;
}

// Source rows beyond the gap move down and removed ones turn to -1, which locate answers with an
// invalid index: removing 2 to 4 maps 7 to 4 and 3 to -1. The stores shrink only in the second
// callback, since identify still reads group paths by the old row numbers.
void GridProxyModel::Private::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (resetting || parent.isValid())
        return;
    const int count = last - first + 1;
    relayout([first, last, count](int r) { return r > last ? r - count : (r >= first ? -1 : r); },
             [this, first, count]() {
                 sourceRows -= count;
                 for (Store &s : stores)
                     if (s.built)
                         s.removeRows(first, count);
             });
}
