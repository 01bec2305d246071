// The typed value stores of the proxy model's source columns: texts kept once per string, their
// collation order, and the typing of source values.
#pragma once

#include "grid_proxy_collation.h"

#include <forms/grid/grid_types.h>

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QVariant>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>
#include <limits>
#include <numeric>
#include <optional>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace grid_proxy_detail {

// Asks the processor for the memory at the address ahead of its use (a hint: it never faults).
// Written out on x86: inlined into the column read, GCC 12 leaves out __builtin_prefetch and the
// address worked out for it.
inline void prefetchLine(const void *address)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// An allocator of large arrays read at random (tables of a million rows' values): on Linux they
// are asked to lie in huge pages, so that a look-up does not also wait for its page's address
// to be translated. Small arrays come from the heap as usual.
template<typename T>
struct LargeTableAllocator
{
    using value_type = T;
    static constexpr size_t Huge = size_t(2) << 20;

    LargeTableAllocator() = default;
    template<typename U>
    LargeTableAllocator(const LargeTableAllocator<U> &) noexcept
    {
    }

    T *allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (bytes >= Huge) {
            const size_t rounded = (bytes + Huge - 1) / Huge * Huge;
            if (void *p = std::aligned_alloc(Huge, rounded)) {
                madvise(p, rounded, MADV_HUGEPAGE); // a hint: refused, the table works as well
                return static_cast<T *>(p);
            }
            throw std::bad_alloc();
        }
#endif
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, size_t n) noexcept
    {
#if defined(__linux__)
        if (n * sizeof(T) >= Huge) {
            std::free(p);
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }
    template<typename U>
    bool operator==(const LargeTableAllocator<U> &) const noexcept
    {
        return true;
    }
};

// Ints found by the address and length of a string's characters (open addressing, grown as
// it fills): rows that share one string are told apart from the rest without hashing text.
// An address stands for a text only while a string holding those characters lives.
class AddressTable
{
public:
    explicit AddressTable(size_t expected) { m_slots.resize(std::bit_ceil(std::max<size_t>(expected * 2, 64))); }

    // The value kept for the characters of the text; `*added` tells that it is new (-1 then).
    int &value(const QString &text, bool *added)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        Slot &slot = m_slots[probe(m_slots, text.constData(), text.size())];
        *added = slot.chars == nullptr;
        if (*added) {
            slot.chars = text.constData();
            slot.length = quint32(text.size());
            slot.value = -1;
            ++m_count;
        }
        return slot.value;
    }

    // The value kept for the characters of the text, or -1.
    int find(const QString &text) const
    {
        return m_slots[probe(m_slots, text.constData(), text.size())].value;
    }

    // Asks the processor for the slot where the text's search begins, so that a look-up made a
    // little later finds it in the cache (the slots are far too many to stay there).
    void prefetch(const QString &text) const
    {
        prefetchLine(m_slots.data() + home(m_slots, text.constData(), text.size()));
    }

    size_t size() const { return m_count; }

private:
    // The length is kept in 32 bits: two live strings at one address differ in length by
    // less than that.
    struct Slot
    {
        const QChar *chars = nullptr;
        quint32 length = 0;
        int value = -1;
    };
    using Slots = std::vector<Slot, LargeTableAllocator<Slot>>;

    // The slot where the search for the characters begins.
    static size_t home(const Slots &slots, const QChar *chars, qsizetype size)
    {
        quint64 h = quint64(quintptr(chars)) ^ (quint64(quint32(size)) << 48);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return size_t(h) & (slots.size() - 1);
    }

    // The slot of the characters, or the empty one where they would go.
    static size_t probe(const Slots &slots, const QChar *chars, qsizetype size)
    {
        const quint32 length = quint32(size);
        const size_t mask = slots.size() - 1;
        for (size_t i = home(slots, chars, size);; i = (i + 1) & mask) {
            const Slot &s = slots[i];
            if (s.chars == nullptr || (s.chars == chars && s.length == length))
                return i;
        }
    }

    void grow()
    {
        Slots bigger(m_slots.size() * 2);
        for (const Slot &s : m_slots) {
            if (s.chars)
                bigger[probe(bigger, s.chars, s.length)] = s;
        }
        m_slots.swap(bigger);
    }

    Slots m_slots;
    size_t m_count = 0;
};

// The texts of a column, each kept once per string it came in: rows hold the number of their
// text. A read of the whole column gives a model that hands out shared copies of its strings
// (as a list of domain objects does) one number per string, found by the string's address,
// so that a sort needs no second pass to tell the rows of one text. The strings are held, so
// that an address found is still the text it was. A model that makes a string of its own for
// every row never meets one again: after a few thousand rows without that the read lets go
// and every row gets a text of its own.
class TextReader
{
public:
    // `expected`: how many strings the rows are thought to share out (0: not known), the
    // size the tables are made at rather than grown to.
    // `keys`, when given, gets every text as it is numbered, unless the read lets go.
    TextReader(size_t rows, std::vector<QString> &texts, size_t expected, KeyMaker *keys = nullptr)
        : m_bound(std::min<size_t>(rows, size_t(1) << 18))
        , m_table(expected > 0 ? std::min(expected, m_bound) : 256)
        , m_texts(texts)
        , m_keys(keys)
    {
        m_texts.reserve(std::min(expected, m_bound));
    }

    bool shared() const { return m_met; }

    // The text will be numbered soon: its slot is fetched into the cache meanwhile.
    void prefetch(const QString &text) const
    {
        if (!m_off && text.data_ptr().isMutable())
            m_table.prefetch(text);
    }

    int id(const QString &text)
    {
        // only strings of their own heap memory: raw data may change under the same address
        if (m_off || !text.data_ptr().isMutable())
            return add(text);
        if (m_held >= m_bound) {
            // full: texts held are still found, others get numbers of their own
            const int at = m_table.find(text);
            return at >= 0 ? at : add(text);
        }
        bool added = false;
        int &at = m_table.value(text, &added);
        if (!added) {
            m_met = true;
            return at;
        }
        if (!m_met && m_held >= 8192) {
            m_off = true;
            m_table = AddressTable(0); // `at` went with the old table
            if (m_keys) {
                // every row a text of its own: the sort makes keys of the distinct ones
                m_keys->cancel();
                m_keys = nullptr;
            }
            return add(text);
        }
        at = add(text);
        ++m_held;
        return at;
    }

private:
    int add(const QString &text)
    {
        // the string kept in m_texts holds the characters the key threads read
        if (m_keys)
            m_keys->add(text);
        m_texts.push_back(text);
        return int(m_texts.size() - 1);
    }

    size_t m_bound;
    bool m_met = false; // a string came again
    bool m_off = false;
    AddressTable m_table;
    size_t m_held = 0; // texts found by address
    std::vector<QString> &m_texts;
    KeyMaker *m_keys;
};

// Sorts the numbers of texts by their collation keys (see TextCollation::makeKeys): keys of
// one column mostly begin alike, so what they share is skipped and the next eight bytes are
// compared as one number, the rest only where those agree. The heads stay beside the sorted
// numbers, so that telling equal neighbours apart reads the keys only where heads agree.
struct KeyOrder
{
    const char *const *at = nullptr; // the key of each text
    size_t skip = 0; // bytes every key begins with (never past a key's end)

    struct Record
    {
        quint64 head;
        int id;
    };
    std::vector<Record> sorted; // after sort(): the heads in the order of the ids

    quint64 head(int id) const
    {
        const unsigned char *k = reinterpret_cast<const unsigned char *>(at[id] + skip);
        quint64 h = 0;
        int i = 0;
        for (; i < 8 && k[i]; ++i)
            h = (h << 8) | k[i];
        return h << (8 * (8 - i));
    }

    // Compares two keys whose heads are equal to `h`.
    int tail(quint64 h, int a, int b) const
    {
        if ((h & 0xff) == 0)
            return 0; // both ended within the head
        return std::strcmp(at[a] + skip + 8, at[b] + skip + 8);
    }

    void sort(std::vector<int> &ids)
    {
        const size_t n = ids.size();
        sorted.resize(n);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = {head(ids[i]), ids[i]};
        // by the heads (many: a radix sort), then each run of equal heads whose keys go on past
        // the head by the rest of the keys
        if (n >= 4096)
            sortByHead();
        else
            std::sort(sorted.begin(), sorted.end(), [](const Record &x, const Record &y) { return x.head < y.head; });
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && sorted[j].head == sorted[i].head)
                ++j;
            if (j - i > 1 && (sorted[i].head & 0xff) != 0)
                std::sort(sorted.begin() + i, sorted.begin() + j,
                          [this](const Record &x, const Record &y) { return tail(x.head, x.id, y.id) < 0; });
            i = j;
        }
        for (size_t i = 0; i < n; ++i)
            ids[i] = sorted[i].id;
    }

private:
    // A radix sort of `sorted` by the heads, eleven bits a pass from the lowest, passes whose
    // digit every head shares left out.
    void sortByHead()
    {
        constexpr int Bits = 11;
        constexpr size_t Buckets = size_t(1) << Bits;
        constexpr int Passes = (64 + Bits - 1) / Bits;
        const size_t n = sorted.size();
        std::vector<size_t> count(Buckets * Passes, 0);
        for (const Record &r : sorted) {
            for (int p = 0; p < Passes; ++p)
                ++count[size_t(p) * Buckets + size_t((r.head >> (p * Bits)) & (Buckets - 1))];
        }
        std::vector<Record> other(n);
        for (int p = 0; p < Passes; ++p) {
            size_t *c = count.data() + size_t(p) * Buckets;
            if (c[size_t((sorted[0].head >> (p * Bits)) & (Buckets - 1))] == n)
                continue;
            size_t at = 0;
            for (size_t d = 0; d < Buckets; ++d) {
                const size_t k = c[d];
                c[d] = at;
                at += k;
            }
            for (const Record &r : sorted)
                other[c[size_t((r.head >> (p * Bits)) & (Buckets - 1))]++] = r;
            sorted.swap(other);
        }
    }

public:

    // Whether the keys at places i and j of the sorted order are equal.
    bool sameAt(size_t i, size_t j) const
    {
        const Record &x = sorted[i];
        const Record &y = sorted[j];
        return x.head == y.head && tail(x.head, x.id, y.id) == 0;
    }
};

// How many distinct values a column of n rows holds, told from a sample of it where `seen`
// were distinct.
inline size_t estimateDistinct(size_t sample, size_t seen, size_t n)
{
    size_t estimate = n;
    if (seen * 2 < sample)
        estimate = seen * 2; // a small vocabulary, all but its rarest values seen
    else if (seen < sample)
        estimate = std::max(seen, sample * sample / (2 * (sample - seen))); // from the repeats seen
    return std::min<size_t>(std::max<size_t>(estimate, 16), std::min<size_t>(n, size_t(1) << 20));
}

// The values of one source column in a form that compares fast.
struct Store
{
    enum Type { Unknown, Number, Text, Date };
    Type type = Unknown;
    bool built = false;
    std::vector<double> num;
    // texts: the number of the row's text in `texts` (-1 for a null), as the source gave it (the
    // collation ignores case); its case-folded form, for filters and searches, in `foldedTexts`
    // once asked for (an empty string there: not made yet)
    std::vector<int> textId;
    std::vector<QString> texts;
    mutable std::vector<QString> foldedTexts;
    // Texts stored row by row since the read, by text, so that a text stored again takes the
    // same number.
    QHash<QString, int> textsAdded;
    bool sharedTexts = false; // the read met strings shared by several rows
    // The collation keys of `texts` made while the column was read for a sort, until the sort
    // has ranked the texts (null: none made, or given up).
    std::shared_ptr<ReadKeys> readKeys;
    std::vector<unsigned char> null;
    // One number per row that orders the rows as compare() does: the value itself for numbers
    // and dates, the collation rank of the text for texts; nulls first. Built when a sort or
    // grouping needs it; kept up to date row by row afterwards (a new text gets a rank between
    // its neighbours), dropped only when no such rank is left.
    std::vector<double> order;
    bool orderValid = false;
    // The texts ranked, for ranking texts that arrive later: rankOrder lists the numbers of the
    // texts in collation order, rankValues holds the rank of each place of rankOrder, textRank
    // the rank of each text (NaN: not ranked yet).
    std::vector<int> rankOrder;
    std::vector<double> rankValues;
    std::vector<double> textRank;

    const QString &text(int row) const
    {
        static const QString none;
        const int id = textId[size_t(row)];
        return id < 0 ? none : texts[size_t(id)];
    }

    const QString &folded(int row) const
    {
        static const QString none;
        const int id = textId[size_t(row)];
        if (id < 0)
            return none;
        if (foldedTexts.size() < texts.size())
            foldedTexts.resize(texts.size());
        QString &f = foldedTexts[size_t(id)];
        if (f.isEmpty())
            f = foldCase(texts[size_t(id)]);
        return f;
    }

    // Stores the text of one row (not a read of the column).
    void setText(int row, const QString &text)
    {
        if (text.isEmpty()) {
            textId[size_t(row)] = -1;
            return;
        }
        const int id = textId[size_t(row)];
        if (id >= 0 && texts[size_t(id)] == text)
            return;
        const auto it = textsAdded.constFind(text);
        if (it != textsAdded.cend()) {
            textId[size_t(row)] = it.value();
            return;
        }
        if (texts.size() >= 2 * textId.size() + 1024)
            compactTexts();
        textId[size_t(row)] = int(texts.size());
        textsAdded.insert(text, int(texts.size()));
        texts.push_back(text);
    }

    // Drops the texts no row holds any more (and the ranks, made again when asked).
    void compactTexts()
    {
        std::vector<int> moved(texts.size(), -1);
        std::vector<QString> kept;
        for (int &id : textId) {
            if (id < 0)
                continue;
            if (moved[size_t(id)] < 0) {
                moved[size_t(id)] = int(kept.size());
                kept.push_back(texts[size_t(id)]);
            }
            id = moved[size_t(id)];
        }
        texts.swap(kept);
        readKeys.reset();
        foldedTexts.clear();
        textsAdded.clear();
        for (size_t i = 0; i < texts.size(); ++i)
            textsAdded.insert(texts[i], int(i));
        orderValid = false;
        order.clear();
        rankOrder.clear();
        rankValues.clear();
        textRank.clear();
    }

    const std::vector<double> &sortKeys()
    {
        if (orderValid)
            return order;
        const size_t n = null.size();
        order.clear();
        order.reserve(n); // filled below, not cleared ahead
        if (type == Text) {
            // the collation key of every distinct text is computed once, then the keys are
            // sorted: no collation per comparison. A read that met shared strings gave each
            // string one number; where most rows hold strings of their own, one text comes in
            // many strings, and the texts are told apart by their characters, so that a text's
            // key is made once. (Strings shared by many rows are mostly of distinct texts; a text
            // in two of them gets its key twice, and one rank.)
            size_t filled = 0;
            for (size_t r = 0; r < n; ++r)
                filled += textId[r] >= 0;
            std::vector<int> group; // text number -> number of its distinct text, when told by text
            std::vector<const QString *> distinct;
            if (!sharedTexts || texts.size() * 2 > filled) {
                const size_t estimate = std::min(distinctEstimate(), texts.size());
                QHash<QString, int> ids;
                ids.reserve(qsizetype(estimate));
                distinct.reserve(estimate);
                group.assign(texts.size(), -1);
                for (size_t r = 0; r < n; ++r) {
                    const int id = textId[r];
                    if (id < 0 || group[size_t(id)] >= 0)
                        continue;
                    auto it = ids.constFind(texts[size_t(id)]);
                    if (it == ids.cend()) {
                        it = ids.insert(texts[size_t(id)], int(distinct.size()));
                        distinct.push_back(&texts[size_t(id)]);
                    }
                    group[size_t(id)] = it.value();
                }
            } else {
                distinct.reserve(texts.size());
                for (const QString &t : texts)
                    distinct.push_back(&t);
            }
            const TextCollation &collation = textCollation();
            std::vector<int> byText(distinct.size());
            std::iota(byText.begin(), byText.end(), 0);
            std::vector<std::vector<char>> keyBytes;
            std::vector<const char *> keyAt;
            std::vector<double> rank(distinct.size());
            rankValues.clear();
            rankValues.reserve(distinct.size());
            // `same(i, j)`: the texts at places i and j of byText are equal to the collation
            auto rankSorted = [&](auto same) {
                double value = -1;
                for (size_t i = 0; i < byText.size(); ++i) {
                    // texts the collation holds equal share one rank (one group)
                    if (i == 0 || !same(i - 1, i))
                        value += 1024.0;
                    rank[size_t(byText[i])] = value;
                    rankValues.push_back(value);
                }
            };
            if (collation.hasKeys() && !distinct.empty()) {
                if (readKeys && readKeys->at.size() == texts.size()) {
                    keyAt.resize(distinct.size());
                    for (size_t i = 0; i < distinct.size(); ++i)
                        keyAt[i] = readKeys->at[size_t(distinct[i] - texts.data())];
                } else {
                    collation.makeKeys(distinct, keyBytes, keyAt);
                }
                KeyOrder keys;
                keys.at = keyAt.data();
                keys.skip = commonPrefix(keyAt);
                keys.sort(byText);
                rankSorted([&keys](size_t i, size_t j) { return keys.sameAt(i, j); });
                readKeys.reset(); // ranked: the keys are not needed again
            } else {
                std::sort(byText.begin(), byText.end(), [&collation, &distinct](int a, int b) {
                    return collation.compare(*distinct[a], *distinct[b]) < 0;
                });
                rankSorted([&collation, &distinct, &byText](size_t i, size_t j) {
                    return collation.compare(*distinct[byText[i]], *distinct[byText[j]]) == 0;
                });
            }
            textRank.assign(texts.size(), std::numeric_limits<double>::quiet_NaN());
            if (group.empty()) {
                textRank.assign(rank.begin(), rank.end());
                rankOrder = std::move(byText);
            } else {
                // the places of rankOrder name texts; a distinct text by its first string
                std::vector<int> firstOf(distinct.size());
                for (size_t i = 0; i < distinct.size(); ++i)
                    firstOf[i] = int(distinct[i] - texts.data());
                for (int &d : byText)
                    d = firstOf[size_t(d)];
                for (size_t id = 0; id < texts.size(); ++id) {
                    if (group[id] >= 0)
                        textRank[id] = rank[size_t(group[id])];
                }
                rankOrder = std::move(byText);
            }
            const double *ranks = textRank.data();
            for (size_t r = 0; r < n; ++r)
                order.push_back(textId[r] < 0 ? -1.0 : ranks[textId[r]]);
        } else {
            for (size_t r = 0; r < n; ++r)
                order.push_back(null[r] ? -std::numeric_limits<double>::infinity() : num[r]);
        }
        orderValid = true;
        return order;
    }

    // The bytes every key begins with, up to the shortest key's end.
    static size_t commonPrefix(const std::vector<const char *> &at)
    {
        const char *first = at[0];
        size_t common = std::strlen(first);
        for (size_t i = 1; i < at.size() && common > 0; ++i) {
            const char *k = at[i];
            size_t j = 0;
            while (j < common && k[j] == first[j])
                ++j;
            common = j;
        }
        return common;
    }

    // How many distinct texts the column holds, told from a sample of its rows: the tables of
    // the texts are made that large rather than as large as the row count.
    size_t distinctEstimate() const
    {
        const size_t n = null.size();
        constexpr size_t Sample = 4096;
        if (n <= Sample)
            return n;
        QSet<QString> seen;
        seen.reserve(Sample);
        for (size_t i = 0; i < Sample; ++i) {
            const size_t r = i * n / Sample;
            if (!null[r])
                seen.insert(text(int(r)));
        }
        return estimateDistinct(Sample, size_t(seen.size()), n);
    }

    // The rank of a text not ranked yet: between its neighbours in collation order.
    bool rankNewText(int id, double *value)
    {
        const TextCollation &collator = textCollation();
        const QString &text = texts[size_t(id)];
        if (textRank.size() < texts.size())
            textRank.resize(texts.size(), std::numeric_limits<double>::quiet_NaN());
        size_t lo = 0;
        size_t hi = rankOrder.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const int c = collator.compare(texts[size_t(rankOrder[mid])], text);
            if (c == 0) {
                *value = rankValues[mid];
                textRank[size_t(id)] = *value;
                return true;
            }
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        const double below = lo > 0 ? rankValues[lo - 1] : -1.0;
        const double above = lo < rankValues.size() ? rankValues[lo] : below + 2048.0;
        const double mid = (below + above) / 2;
        if (!(mid > below && mid < above))
            return false;
        rankOrder.insert(rankOrder.begin() + lo, id);
        rankValues.insert(rankValues.begin() + lo, mid);
        textRank[size_t(id)] = mid;
        *value = mid;
        return true;
    }

    // Keeps the order key of one row that was just stored.
    void refreshOrder(int row)
    {
        if (!orderValid)
            return;
        if (type != Text) {
            order[row] = null[row] ? -std::numeric_limits<double>::infinity() : num[row];
            return;
        }
        if (null[row]) {
            order[row] = -1.0;
            return;
        }
        const int id = textId[size_t(row)];
        double value = size_t(id) < textRank.size() ? textRank[size_t(id)] : std::numeric_limits<double>::quiet_NaN();
        if (std::isnan(value) && !rankNewText(id, &value)) {
            orderValid = false;
            return;
        }
        order[row] = value;
    }

    void insertRows(int first, int count)
    {
        null.insert(null.begin() + first, count, 1);
        if (type == Text)
            textId.insert(textId.begin() + first, count, -1);
        else if (type != Unknown)
            num.insert(num.begin() + first, count, 0.0);
        if (orderValid)
            order.insert(order.begin() + first, count, type == Text ? -1.0 : -std::numeric_limits<double>::infinity());
    }

    void removeRows(int first, int count)
    {
        null.erase(null.begin() + first, null.begin() + first + count);
        if (type == Text)
            textId.erase(textId.begin() + first, textId.begin() + first + count);
        else if (type != Unknown)
            num.erase(num.begin() + first, num.begin() + first + count);
        if (orderValid)
            order.erase(order.begin() + first, order.begin() + first + count);
    }

    int compare(int a, int b) const
    {
        const bool na = null[a], nb = null[b];
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        if (type == Text)
            return orderValid ? (order[a] < order[b] ? -1 : (order[a] > order[b] ? 1 : 0))
                              : textCollation().compare(text(a), text(b));
        return num[a] < num[b] ? -1 : (num[a] > num[b] ? 1 : 0);
    }
};

// A colour from a brush or colour role value.
inline QColor colorOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QBrush)
        return v.value<QBrush>().style() == Qt::NoBrush ? QColor() : v.value<QBrush>().color();
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    return QColor();
}

inline Store::Type typeOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return Store::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return Store::Date;
    default:
        return Store::Text;
    }
}

inline Store::Type typeOfKind(GridColumnKind kind)
{
    switch (kind) {
    case GridColumnKind::Number:
    case GridColumnKind::Currency:
    case GridColumnKind::Check:
    case GridColumnKind::ImagePick:
        return Store::Number;
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime:
        return Store::Date;
    default:
        return Store::Unknown;
    }
}

inline double dateKey(const QDateTime &dt)
{
    return double(dt.date().toJulianDay()) * 86400000.0 + double(dt.time().msecsSinceStartOfDay());
}


} // namespace grid_proxy_detail
