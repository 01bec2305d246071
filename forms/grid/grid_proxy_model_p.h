// The private state of the grid's proxy model: the row tree of groups and positions, the
// summaries' accumulators, the filter conditions, the radix sort of the rows, and the state and
// steps the model's units share.
#pragma once

#include <forms/grid/grid_proxy_model.h>

#include "grid_proxy_store.h"

#include <forms/grid/display_format.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_editors.h>

#include <core/base/fw_exceptions.h>

#include <QHash>
#include <QSet>

#include <functional>

namespace grid_proxy_detail {

constexpr quintptr DetailFlag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

struct Node
{
    int parent = -1;
    int level = 0;
    int rowInParent = 0;
    int first = 0;
    int last = 0;
    int childBegin = 0;
    int childCount = 0;
};

struct Acc
{
    int count = 0;
    int values = 0;
    double sum = 0;
    int minRow = -1;
    int maxRow = -1;
};

struct FilterCond
{
    enum Op { StartsWith, Pattern, Eq, Ne, Lt, Gt, Le, Ge };
    int sourceColumn = -1;
    Op op = StartsWith;
    double number = 0;
    QString text;
    QRegularExpression pattern;
};

// Where a persistent index pointed before a rebuild.
struct Ident
{
    GridRowKind kind = GridRowKind::Data;
    int sourceRow = -1;
    QString path;
    int column = 0;
};

struct Item
{
    GridRowKind kind = GridRowKind::Data;
    int node = -1;
    int pos = -1;
};

// The summaries a rebuild of the rows may keep: a new order of the same rows cannot change a
// footer sum, nor, under the same grouping, a group's.
enum class Kept { Nothing, Footer, FooterAndGroups };

// Only Min and Max need the rows of the least and the greatest value; finding them compares
// every row (a collation for texts).
inline bool tracksExtremes(const GridSummaryItem &item)
{
    return item.kind == GridSummaryKind::Min || item.kind == GridSummaryKind::Max;
}

// One sort record: the keys of a row, descending ones negated, then the row itself, so that
// the sort compares keys lying next to each other and equal keys keep the source order.
template<int N>
struct SortRecord
{
    double key[N];
    int row;
    bool operator<(const SortRecord &o) const
    {
        for (int i = 0; i < N; ++i) {
            if (key[i] != o.key[i])
                return key[i] < o.key[i];
        }
        return row < o.row;
    }
};

// A double's bits as an unsigned number in the same order (zero's two signs made one, since
// they compare equal).
inline quint64 orderedBits(double x)
{
    const quint64 u = std::bit_cast<quint64>(x + 0.0);
    return (u >> 63) ? ~u : u | (quint64(1) << 63);
}

// Sorts the rows by one key each, equal keys in the order the rows come: a radix sort over the
// keys' bits, eleven at a pass from the lowest, passes whose digit is the same for every row
// left out (text ranks and whole numbers vary in few of their bits). Linear in the rows, where
// a comparison sort of a million rows takes several times as long. Keys that are all whole
// numbers within 2^32 of each other (text ranks, counts, whole days) are sorted as 32-bit
// numbers from their least, the low bits they all share dropped: records of half the size and
// fewer passes, or, where there are few such numbers, a counting sort.
// One row of a radix sort (a plain aggregate: an array of them is left unset when made).
template<typename Key>
struct RadixRecord
{
    Key first;
    int second;
};

template<typename Key>
void radixPasses(std::vector<int> &rows, std::unique_ptr<RadixRecord<Key>[]> a)
{
    using Record = RadixRecord<Key>;
    constexpr int Bits = 11;
    constexpr size_t Buckets = size_t(1) << Bits;
    constexpr int Passes = int(sizeof(Key) * 8 + Bits - 1) / Bits;
    const size_t n = rows.size();
    std::vector<size_t> count(Buckets * Passes, 0);
    for (size_t i = 0; i < n; ++i) {
        const Key k = a[i].first;
        for (int p = 0; p < Passes; ++p)
            ++count[size_t(p) * Buckets + size_t((k >> (p * Bits)) & (Buckets - 1))];
    }
    // left uninitialised: every record is written before it is read (a million rows' zeroing
    // was a tenth of the first sort)
    std::unique_ptr<Record[]> b;
    for (int p = 0; p < Passes; ++p) {
        size_t *c = count.data() + size_t(p) * Buckets;
        const size_t digit = size_t((n == 0 ? 0 : a[0].first >> (p * Bits)) & (Buckets - 1));
        if (c[digit] == n)
            continue; // every row has this digit: the pass would change nothing
        if (!b)
            b.reset(new Record[n]);
        size_t at = 0;
        for (size_t d = 0; d < Buckets; ++d) {
            const size_t k = c[d];
            c[d] = at;
            at += k;
        }
        for (size_t i = 0; i < n; ++i)
            b[c[size_t((a[i].first >> (p * Bits)) & (Buckets - 1))]++] = a[i];
        a.swap(b);
    }
    for (size_t i = 0; i < n; ++i)
        rows[i] = a[i].second;
}

inline void radixSortRows(std::vector<int> &rows, const double *key, bool desc)
{
    const size_t n = rows.size();
    double least = std::numeric_limits<double>::infinity();
    double most = -least;
    bool whole = true;
    for (size_t i = 0; i < n && whole; ++i) {
        const double x = desc ? -key[rows[i]] : key[rows[i]];
        whole = x == std::floor(x);
        least = std::min(least, x);
        most = std::max(most, x);
    }
    if (whole && n > 0 && most - least < 4294967296.0) {
        auto wholeKey = [key, desc, least](int r) { return quint32((desc ? -key[r] : key[r]) - least); };
        quint32 bits = 0;
        for (size_t i = 0; i < n; ++i)
            bits |= wholeKey(rows[i]);
        if (bits == 0)
            return; // all equal: the rows stay as they come
        const int shift = std::countr_zero(bits);
        const size_t buckets = size_t(quint32(most - least) >> shift) + 1;
        if (buckets <= std::min(n, size_t(1) << 18)) {
            // few distinct keys (text ranks, small numbers): one counting pass, one placing pass
            std::vector<quint32> at(buckets + 1, 0);
            for (size_t i = 0; i < n; ++i)
                ++at[(wholeKey(rows[i]) >> shift) + 1];
            for (size_t b = 1; b <= buckets; ++b)
                at[b] += at[b - 1];
            std::unique_ptr<int[]> sorted(new int[n]);
            for (size_t i = 0; i < n; ++i)
                sorted[at[wholeKey(rows[i]) >> shift]++] = rows[i];
            std::copy(sorted.get(), sorted.get() + n, rows.begin());
            return;
        }
        std::unique_ptr<RadixRecord<quint32>[]> a(new RadixRecord<quint32>[n]);
        for (size_t i = 0; i < n; ++i)
            a[i] = {wholeKey(rows[i]) >> shift, rows[i]};
        radixPasses<quint32>(rows, std::move(a));
        return;
    }
    std::unique_ptr<RadixRecord<quint64>[]> a(new RadixRecord<quint64>[n]);
    for (size_t i = 0; i < n; ++i) {
        const int r = rows[i];
        a[i] = {orderedBits(desc ? -key[r] : key[r]), r};
    }
    radixPasses<quint64>(rows, std::move(a));
}


} // namespace grid_proxy_detail
using namespace grid_proxy_detail;

struct GridProxyModel::Private
{
    GridProxyModel *q = nullptr;
    QAbstractItemModel *source = nullptr;
    QList<QMetaObject::Connection> connections;
    QList<GridColumn> columns;
    std::vector<int> binding; // grid column -> source column
    const GridEditorRegistry *editors = nullptr;
    QList<GridSortKey> sortKeys;
    QList<GridSortKey> groupKeys;
    QHash<int, QString> filterTexts;
    bool filterActive = true;
    QString masterField;
    QVariant masterValue;
    bool masterOn = false;
    QList<GridSummaryItem> footerItems;
    QList<GridSummaryItem> groupItems;
    QString separator = QStringLiteral(", ");
    bool groupFooters = false;
    bool detailRows = false;
    bool readOnly = false;
    QList<GridStyleRule> styleRules;
    mutable QList<bool> failedRules;
    GridCanSelectHook canSelect;
    QByteArray dragTag;
    QList<QIcon> images;

    int sourceRows = 0;
    std::vector<Store> stores; // per source column
    std::vector<int> order;    // position -> source row
    std::vector<int> posOf;    // source row -> position or -1
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<int> childList;
    std::vector<int> leaves;
    std::vector<int> leafFirst;
    std::vector<Acc> footerAcc;
    std::vector<Acc> groupAcc; // node * groupItems.size() + item
    bool resetting = false;

    bool grouped() const { return !groupKeys.isEmpty(); }
    bool isLeaf(int node) const { return nodes[node].level == groupKeys.size() - 1; }

    int bindColumn(const GridColumn &c) const;

    void rebind();

    const GridEditorRegistry &editorRegistry() const;

    bool showsEditorText(const GridColumn &c) const;

    // The column that shows a source column through its editor's text, or null.
    const GridColumn *editorTextColumn(int sc) const;

    // The grid column that decides how a source column is read (its kind); a column shown
    // through its editor's text is read as that text.
    GridColumnKind kindOfSource(int sc) const;

    QVariant sourceValue(int row, int sc) const;

    // The value the stores keep: the source value, or the shown text of a column whose
    // editor shows another value (`shown` from editorTextColumn).
    QVariant storedValue(int row, int sc, const GridColumn *shown) const;

    // Stores one value; the caller keeps the row's order key (refreshOrder). A read of the
    // whole column numbers its texts through `reader`.
    void storeValue(Store &s, int row, const QVariant &v, TextReader *reader = nullptr) const;

    void resizeStore(Store &s, int n) const;

    // How many distinct strings the rows of a long text column hand out, told from a sample of
    // the rows by the strings' addresses (the strings held while they are counted, so that no
    // address is used twice); 0 where the rows are few, not texts, or share no string.
    size_t sampledStrings(int sc, const GridColumn *shown) const;

    // `ordered`: the column is read for a sort or grouping, so that the collation keys of its
    // texts are made alongside.
    Store &store(int sc, bool ordered = false);

    void clearStores();

    // --- filtering ---------------------------------------------------------------------

    bool parseCondition(int column, const QString &raw, FilterCond *cond);

    bool passes(const FilterCond &c, int row) const
    {
        const Store &s = stores[c.sourceColumn];
        if (s.type == Store::Text) {
            const QString &k = s.folded(row);
            switch (c.op) {
            case FilterCond::StartsWith:
                return !s.null[row] && k.startsWith(c.text);
            case FilterCond::Pattern:
                return c.pattern.match(k).hasMatch();
            case FilterCond::Eq:
                return k == c.text;
            case FilterCond::Ne:
                return k != c.text;
            case FilterCond::Lt:
                return k < c.text;
            case FilterCond::Gt:
                return k > c.text;
            case FilterCond::Le:
                return k <= c.text;
            case FilterCond::Ge:
                return k >= c.text;
            }
            return true;
        }
        if (s.null[row])
            return c.op == FilterCond::Ne;
        const double v = s.num[row];
        switch (c.op) {
        case FilterCond::Eq:
        case FilterCond::StartsWith:
        case FilterCond::Pattern:
            return v == c.number;
        case FilterCond::Ne:
            return v != c.number;
        case FilterCond::Lt:
            return v < c.number;
        case FilterCond::Gt:
            return v > c.number;
        case FilterCond::Le:
            return v <= c.number;
        case FilterCond::Ge:
            return v >= c.number;
        }
        return true;
    }

    std::vector<FilterCond> activeConditions();

    // --- sorting and grouping ----------------------------------------------------------

    struct SortPart
    {
        const double *key;
        bool desc;
    };

    // The display order of two source rows: by the sort parts, then by source row.
    static bool rowLess(const std::vector<SortPart> &parts, int a, int b);

    std::vector<SortPart> sortParts(bool withSort);

    void buildGroups(const std::vector<SortPart> &parts, int level, int first, int last, int parent);

    // Sorts the positions by records of N keys (see SortRecord).
    template<int N>
    void sortPacked(const std::vector<SortPart> &parts);

    void rebuildRows(Kept kept = Kept::Nothing);

    // --- summaries ---------------------------------------------------------------------

    int summarySource(const GridSummaryItem &item) const;

    static void add(Acc &a, const Store *s, int row, bool extremes);

    static void merge(Acc &into, const Acc &from, const Store *s);

    const Store *summaryStore(const GridSummaryItem &item);

    void computeSummaries();

    void computeFooter();

    void computeGroupSummaries();

    QVariant accValue(const GridSummaryItem &item, const Acc &a) const;

    bool appliesToGroup(const GridSummaryItem &item, int node) const;

    // --- indexes -----------------------------------------------------------------------

    Item itemOf(const QModelIndex &index) const;

    int leafOf(int pos) const;

    QModelIndex indexOfNode(int node, int column) const;

    QModelIndex indexAtPos(int pos, int column) const;

    QModelIndex footerIndex(int node, int column) const;

    QString keyText(int level, int row) const;

    QString pathOf(int node) const;

    Ident identify(const QModelIndex &index) const;

    QModelIndex locate(const Ident &id, const QHash<QString, int> &paths) const;

    // Rebuilds the rows and moves every persistent index to where its row went. The adjust
    // step maps old source rows to new ones when source rows were inserted or removed.
    void relayout(const std::function<int(int)> &adjustSourceRow = {},
                  const std::function<void()> &beforeRebuild = {}, Kept kept = Kept::Nothing);

    bool usesSourceColumnForRows(int sc) const;

    // --- source signals ----------------------------------------------------------------

    void beginReset();

    void endReset();

    void onDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles);

    void onRowsInserted(const QModelIndex &parent, int first, int last);

    // Puts new source rows into the shown rows one by one: each goes to its sorted place in
    // its group, and the footer and group summaries take its values, without sorting or
    // grouping all rows again. Answers false when a row needs a group that does not exist
    // yet; the caller then rebuilds.
    bool insertIncrementally(int first, int last);

    void onRowsRemoved(const QModelIndex &parent, int first, int last);

    GridCellStyle styleOf(int sourceRow, int column, bool *readOnlyByRule) const;
};

