// The grid's proxy model: typed column stores, filtering, multi-column sorting, grouping and
// summaries over any source model.
#include <forms/grid/grid_proxy_model.h>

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

namespace {

constexpr quintptr DetailFlag = quintptr(1) << (sizeof(quintptr) * 8 - 1);

// The collator of the grid's texts: Russian rules, case-insensitive, so that "Ё" sorts with
// "Е" before "Ж" and not after "Я" as character codes would put it.
const QCollator &textCollator()
{
    static const QCollator collator = []() {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

// The same collation straight on ICU (what QCollator runs on here): its sort keys are written
// one after another into one buffer, without two allocations per key, and compared as the byte
// strings they are. Without ICU's collation data the texts are compared through QCollator.
class TextCollation
{
public:
    TextCollation()
    {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("ru_RU", &status);
        if (U_FAILURE(status)) {
            if (c)
                ucol_close(c);
            return;
        }
        // as QCollator sets it up: normalised, case ignored, digits as characters, punctuation counted
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        if (U_FAILURE(status)) {
            ucol_close(c);
            return;
        }
        m_collator = c;
    }
    ~TextCollation()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    TextCollation(const TextCollation &) = delete;
    TextCollation &operator=(const TextCollation &) = delete;

    bool hasKeys() const { return m_collator != nullptr; }
    // The collator itself, for this thread only.
    const UCollator *collator() const { return m_collator; }

    int compare(const QString &a, const QString &b) const
    {
        if (!m_collator)
            return textCollator().compare(a, b);
        return int(ucol_strcoll(m_collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size())));
    }

    // The sort keys of the texts (each ending in a zero byte, the only one in it), written one
    // after another into the buffers of `bytes`, the key of text i at `at[i]`. Many texts are
    // shared out among a few threads, each on a copy of the collator and a buffer of its own:
    // the same keys as made one by one.
    void makeKeys(const std::vector<const QString *> &texts, std::vector<std::vector<char>> &bytes,
                  std::vector<const char *> &at) const
    {
        const size_t n = texts.size();
        constexpr size_t PerThread = 16384;
        const size_t threads = std::max<size_t>(1, std::min<size_t>({size_t(std::max(1, QThread::idealThreadCount())), 4,
                                                                     (n + PerThread - 1) / PerThread}));
        std::vector<size_t> offset(n);
        bytes.assign(threads, {});
        std::vector<size_t> first(threads + 1);
        for (size_t t = 0; t <= threads; ++t)
            first[t] = n * t / threads;
        std::vector<UCollator *> copies(threads, nullptr);
        for (size_t t = 1; t < threads; ++t)
            copies[t] = cloneCollator();
        auto work = [&](size_t t) {
            UCollator *c = copies[t] ? copies[t] : m_collator;
            std::vector<char> &out = bytes[t];
            out.reserve((first[t + 1] - first[t]) * 24);
            for (size_t i = first[t]; i < first[t + 1]; ++i) {
                offset[i] = out.size();
                appendKey(c, *texts[i], out);
            }
        };
        {
            std::vector<std::thread> pool;
            std::vector<size_t> here; // made on this thread: no copy of the collator or no thread
            for (size_t t = 1; t < threads; ++t) {
                if (!copies[t]) {
                    here.push_back(t);
                    continue;
                }
                try {
                    pool.emplace_back(work, t);
                } catch (const std::system_error &) {
                    here.push_back(t);
                }
            }
            work(0);
            for (size_t t : here)
                work(t);
            for (std::thread &th : pool)
                th.join();
        }
        for (UCollator *c : copies) {
            if (c)
                ucol_close(c);
        }
        at.resize(n);
        for (size_t t = 0; t < threads; ++t) {
            const char *base = bytes[t].data();
            for (size_t i = first[t]; i < first[t + 1]; ++i)
                at[i] = base + offset[i];
        }
    }

    // A collator of the same rules for another thread (a collator serves one thread at a time),
    // to be closed by the caller; null when ICU gives none.
    UCollator *cloneCollator() const
    {
        UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
        UCollator *c = ucol_clone(m_collator, &status);
#else
        UCollator *c = ucol_safeClone(m_collator, nullptr, nullptr, &status);
#endif
        if (U_FAILURE(status)) {
            if (c)
                ucol_close(c);
            return nullptr;
        }
        return c;
    }

    // Appends the text's sort key (ending in a zero byte, the only one in it) to the buffer;
    // made on the stack where it fits, so that the buffer is not cleared ahead of each key.
    static void appendKey(const UCollator *collator, const QString &text, std::vector<char> &buffer)
    {
        uint8_t local[512];
        const auto *units = reinterpret_cast<const UChar *>(text.utf16());
        const int32_t length = ucol_getSortKey(collator, units, int32_t(text.size()), local, int32_t(sizeof local));
        if (length <= 0) {
            buffer.push_back(0);
            return;
        }
        if (size_t(length) <= sizeof local) {
            buffer.insert(buffer.end(), local, local + length);
        } else {
            const size_t at = buffer.size();
            buffer.resize(at + size_t(length));
            ucol_getSortKey(collator, units, int32_t(text.size()), reinterpret_cast<uint8_t *>(buffer.data() + at), length);
        }
        buffer.back() = 0;
    }

private:
    UCollator *m_collator = nullptr;
};

const TextCollation &textCollation()
{
    static const TextCollation collation;
    return collation;
}

// The collation keys of a column's texts, made on other threads while the column is read:
// the texts are handed over in chunks as the read numbers them, and the keys of text i end up
// at `at[i]` (see TextCollation::makeKeys; the same keys). The read itself goes on meanwhile, so
// that a first sort waits for the keys only as long as they take beyond the read.
struct ReadKeys
{
    struct Chunk
    {
        size_t first = 0;           // the number of its first text
        std::vector<QString> texts; // let go once the keys are made
        std::vector<char> bytes;
        std::vector<quint32> offset;
    };
    std::deque<Chunk> chunks;
    std::vector<const char *> at;
};

class KeyMaker
{
public:
    // Reads shorter than this make their keys when the sort asks.
    static constexpr size_t MinTexts = 16384;

    explicit KeyMaker(const TextCollation &collation)
        : m_collation(collation)
        , m_keys(std::make_shared<ReadKeys>())
    {
    }
    ~KeyMaker() { stop(); }
    KeyMaker(const KeyMaker &) = delete;
    KeyMaker &operator=(const KeyMaker &) = delete;

    // The next text of the column (texts come in the order of their numbers).
    void add(const QString &text)
    {
        if (m_off)
            return;
        m_pending.push_back(text);
        ++m_count;
        if (m_pending.size() >= ChunkSize)
            handOver();
    }

    // The read numbers its texts otherwise: no keys are made.
    void cancel()
    {
        m_off = true;
        stop();
        m_pending.clear();
    }

    // The keys of every text added, once they are all made (the rest made here); null when
    // cancelled or too few texts came to be worth the threads.
    std::shared_ptr<ReadKeys> finish()
    {
        if (m_off || m_count < MinTexts) {
            cancel();
            return nullptr;
        }
        handOver();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // this thread takes what is left, then waits for the others
        for (ReadKeys::Chunk *chunk = next(false); chunk; chunk = next(false))
            make(m_collation.collator(), *chunk);
        stop();
        m_keys->at.resize(m_count);
        for (const ReadKeys::Chunk &chunk : m_keys->chunks) {
            for (size_t i = 0; i < chunk.offset.size(); ++i)
                m_keys->at[chunk.first + i] = chunk.bytes.data() + chunk.offset[i];
        }
        return std::move(m_keys);
    }

private:
    static constexpr size_t ChunkSize = 4096;

    void handOver()
    {
        if (m_pending.empty())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ReadKeys::Chunk &chunk = m_keys->chunks.emplace_back();
            chunk.first = m_count - m_pending.size();
            chunk.texts.swap(m_pending);
            m_queue.push_back(&chunk);
        }
        m_pending.reserve(ChunkSize);
        if (m_threads.empty() && !m_noThreads && m_count >= MinTexts)
            startThreads();
        m_wake.notify_one();
    }

    void startThreads()
    {
        // the reading thread is busy: the keys take the others, up to three
        const int count = std::min(3, QThread::idealThreadCount() - 1);
        for (int t = 0; t < std::max(count, 1); ++t) {
            UCollator *c = m_collation.cloneCollator();
            if (!c)
                break;
            try {
                m_threads.emplace_back([this, c]() {
                    for (ReadKeys::Chunk *chunk = next(true); chunk; chunk = next(true))
                        make(c, *chunk);
                    ucol_close(c);
                });
            } catch (const std::system_error &) {
                ucol_close(c);
                break;
            }
        }
        m_noThreads = m_threads.empty(); // then the keys are made at the end, on this thread
    }

    // The next chunk to make keys for; with `wait`, waits for one until the read is done.
    ReadKeys::Chunk *next(bool wait)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (wait)
            m_wake.wait(lock, [this]() { return !m_queue.empty() || m_done || m_stop; });
        if (m_queue.empty() || m_stop)
            return nullptr;
        ReadKeys::Chunk *chunk = m_queue.front();
        m_queue.pop_front();
        return chunk;
    }

    static void make(const UCollator *collator, ReadKeys::Chunk &chunk)
    {
        chunk.offset.resize(chunk.texts.size());
        chunk.bytes.reserve(chunk.texts.size() * 24);
        for (size_t i = 0; i < chunk.texts.size(); ++i) {
            chunk.offset[i] = quint32(chunk.bytes.size());
            TextCollation::appendKey(collator, chunk.texts[i], chunk.bytes);
        }
        std::vector<QString>().swap(chunk.texts);
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_done)
                m_stop = true;
            m_done = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
    }

    const TextCollation &m_collation;
    std::shared_ptr<ReadKeys> m_keys;
    std::vector<QString> m_pending;
    size_t m_count = 0;
    bool m_off = false;
    bool m_noThreads = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<ReadKeys::Chunk *> m_queue;
    bool m_done = false;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// A character that case folding leaves alone or maps by a fixed offset, as the grid's texts
// mostly hold: Latin and Cyrillic letters, digits, punctuation. 0: not such a character;
// else the offset to its folded form plus one.
inline int foldStep(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? 0x20 + 1 : 1;
    if (c >= 0x0410 && c <= 0x042F)
        return 0x20 + 1;
    if (c >= 0x0400 && c <= 0x040F)
        return 0x50 + 1;
    if (c >= 0x0430 && c <= 0x045F)
        return 1;
    if ((c >= 0x00A0 && c <= 0x00BF && c != 0x00B5) || (c >= 0x2010 && c <= 0x2027) || c == 0x2116)
        return 1;
    return 0;
}

// QString::toCaseFolded() without its general lookups for texts of such characters; a text
// with nothing to fold is shared, not copied.
QString foldCase(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype first = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const int step = foldStep(units[i]);
        if (step == 0)
            return text.toCaseFolded();
        if (step > 1 && first < 0)
            first = i;
    }
    if (first < 0)
        return text;
    QString out(n, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    std::memcpy(to, units, size_t(first) * sizeof(char16_t));
    for (qsizetype i = first; i < n; ++i)
        to[i] = char16_t(units[i] + foldStep(units[i]) - 1);
    return out;
}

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

    // The slot of the characters, or the empty one where they would go.
    static size_t probe(const std::vector<Slot> &slots, const QChar *chars, qsizetype size)
    {
        const quint32 length = quint32(size);
        quint64 h = quint64(quintptr(chars)) ^ (quint64(length) << 48);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        const size_t mask = slots.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            const Slot &s = slots[i];
            if (s.chars == nullptr || (s.chars == chars && s.length == length))
                return i;
        }
    }

    void grow()
    {
        std::vector<Slot> bigger(m_slots.size() * 2);
        for (const Slot &s : m_slots) {
            if (s.chars)
                bigger[probe(bigger, s.chars, s.length)] = s;
        }
        m_slots.swap(bigger);
    }

    std::vector<Slot> m_slots;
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
        sorted.resize(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            sorted[i] = {head(ids[i]), ids[i]};
        std::sort(sorted.begin(), sorted.end(), [this](const Record &x, const Record &y) {
            if (x.head != y.head)
                return x.head < y.head;
            return tail(x.head, x.id, y.id) < 0;
        });
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = sorted[i].id;
    }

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
size_t estimateDistinct(size_t sample, size_t seen, size_t n)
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
QColor colorOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QBrush)
        return v.value<QBrush>().style() == Qt::NoBrush ? QColor() : v.value<QBrush>().color();
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    return QColor();
}

Store::Type typeOfValue(const QVariant &v)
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

Store::Type typeOfKind(GridColumnKind kind)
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

double dateKey(const QDateTime &dt)
{
    return double(dt.date().toJulianDay()) * 86400000.0 + double(dt.time().msecsSinceStartOfDay());
}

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
bool tracksExtremes(const GridSummaryItem &item)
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

void radixSortRows(std::vector<int> &rows, const double *key, bool desc)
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

} // namespace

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

    int bindColumn(const GridColumn &c) const
    {
        if (c.kind() == GridColumnKind::RowNumber || c.fieldName.isEmpty())
            return -1;
        return q->sourceColumnOfField(c.fieldName);
    }

    void rebind()
    {
        binding.assign(columns.size(), -1);
        for (int i = 0; i < columns.size(); ++i)
            binding[i] = bindColumn(columns.at(i));
    }

    const GridEditorRegistry &editorRegistry() const
    {
        return editors ? *editors : GridEditorRegistry::global();
    }

    bool showsEditorText(const GridColumn &c) const
    {
        if (c.editor.editorKind.isEmpty())
            return false;
        const GridEditorFactory *f = editorRegistry().factory(c.editor);
        return f && f->showsOtherValue();
    }

    // The column that shows a source column through its editor's text, or null.
    const GridColumn *editorTextColumn(int sc) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (binding[i] == sc && showsEditorText(columns.at(i)))
                return &columns.at(i);
        return nullptr;
    }

    // The grid column that decides how a source column is read (its kind); a column shown
    // through its editor's text is read as that text.
    GridColumnKind kindOfSource(int sc) const
    {
        if (editorTextColumn(sc))
            return GridColumnKind::Text;
        for (int i = 0; i < columns.size(); ++i)
            if (binding[i] == sc)
                return columns.at(i).kind();
        return GridColumnKind::Text;
    }

    QVariant sourceValue(int row, int sc) const
    {
        return source->index(row, sc).data(Qt::EditRole);
    }

    // The value the stores keep: the source value, or the shown text of a column whose
    // editor shows another value (`shown` from editorTextColumn).
    QVariant storedValue(int row, int sc, const GridColumn *shown) const
    {
        if (!shown)
            return sourceValue(row, sc);
        const QModelIndex at = source->index(row, sc);
        return GridEditors::displayText(shown->editor, at.data(Qt::EditRole), at.data(Qt::DisplayRole).toString(),
                                        &editorRegistry());
    }

    // Stores one value; the caller keeps the row's order key (refreshOrder). A read of the
    // whole column numbers its texts through `reader`.
    void storeValue(Store &s, int row, const QVariant &v, TextReader *reader = nullptr) const
    {
        if (!v.isValid() || v.isNull()) {
            s.null[row] = 1;
            if (s.type == Store::Text)
                s.textId[row] = -1;
            return;
        }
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

    void resizeStore(Store &s, int n) const
    {
        s.null.assign(n, 1);
        if (s.type == Store::Text)
            s.textId.assign(n, -1);
        else if (s.type != Store::Unknown)
            s.num.assign(n, 0.0);
    }

    // How many distinct strings the rows of a long text column hand out, told from a sample of
    // the rows by the strings' addresses (the strings held while they are counted, so that no
    // address is used twice); 0 where the rows are few, not texts, or share no string.
    size_t sampledStrings(int sc, const GridColumn *shown) const
    {
        constexpr size_t Sample = 2048;
        const size_t n = size_t(std::max(sourceRows, 0));
        if (n < 16 * Sample)
            return 0;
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

    // `ordered`: the column is read for a sort or grouping, so that the collation keys of its
    // texts are made alongside.
    Store &store(int sc, bool ordered = false)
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
            for (int r = 0; r < sourceRows; ++r)
                storeValue(s, r, storedValue(r, sc, shown), &reader);
            s.sharedTexts = reader.shared();
            if (keys)
                s.readKeys = keys->finish();
            if (s.type == Store::Unknown) {
                s.type = Store::Text;
                s.textId.assign(sourceRows, -1);
            }
            s.built = true;
        }
        return s;
    }

    void clearStores()
    {
        stores.assign(source ? source->columnCount() : 0, Store());
        sourceRows = source ? source->rowCount() : 0;
    }

    // --- filtering ---------------------------------------------------------------------

    bool parseCondition(int column, const QString &raw, FilterCond *cond)
    {
        const int sc = binding[column];
        if (sc < 0)
            return false;
        QString text = raw.trimmed();
        if (text.isEmpty())
            return false;
        cond->sourceColumn = sc;
        const Store &s = store(sc);
        static const struct { const char *token; FilterCond::Op op; } ops[] = {
            {"<>", FilterCond::Ne}, {"<=", FilterCond::Le}, {">=", FilterCond::Ge},
            {"=", FilterCond::Eq},  {"<", FilterCond::Lt},  {">", FilterCond::Gt}};
        bool explicitOp = false;
        for (const auto &o : ops) {
            if (text.startsWith(QLatin1String(o.token))) {
                cond->op = o.op;
                text = text.mid(int(qstrlen(o.token))).trimmed();
                explicitOp = true;
                break;
            }
        }
        if (s.type == Store::Text) {
            cond->text = text.toCaseFolded();
            if (!explicitOp) {
                if (text.contains(u'%') || text.contains(u'_')) {
                    QString re;
                    for (const QChar ch : cond->text) {
                        if (ch == u'%')
                            re += QLatin1String(".*");
                        else if (ch == u'_')
                            re += u'.';
                        else
                            re += QRegularExpression::escape(QString(ch));
                    }
                    cond->pattern = QRegularExpression(QRegularExpression::anchoredPattern(re),
                                                       QRegularExpression::DotMatchesEverythingOption);
                    cond->op = FilterCond::Pattern;
                } else {
                    cond->op = FilterCond::StartsWith;
                }
            }
            return true;
        }
        if (!explicitOp)
            cond->op = FilterCond::Eq;
        if (s.type == Store::Date) {
            const QDateTime dt = GridFormat::toPlainDateTime(text);
            if (!dt.isValid())
                return false;
            cond->number = dateKey(dt);
            return true;
        }
        bool ok = false;
        cond->number = GridFormat::toNumber(text, &ok);
        return ok;
    }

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

    std::vector<FilterCond> activeConditions()
    {
        std::vector<FilterCond> conds;
        if (masterOn) {
            const int sc = q->sourceColumnOfField(masterField);
            FilterCond c;
            if (sc >= 0 && masterValue.isValid() && !masterValue.isNull()) {
                const Store &s = store(sc);
                c.sourceColumn = sc;
                c.op = FilterCond::Eq;
                if (s.type == Store::Text) {
                    c.text = masterValue.toString().toCaseFolded();
                } else if (s.type == Store::Date) {
                    c.number = dateKey(GridFormat::toPlainDateTime(masterValue));
                } else {
                    c.number = GridFormat::toNumber(masterValue);
                }
            } else {
                // an unknown key field or no master value matches no rows
                c.sourceColumn = -1;
            }
            conds.push_back(c);
        }
        if (filterActive) {
            for (auto it = filterTexts.cbegin(); it != filterTexts.cend(); ++it) {
                if (it.key() < 0 || it.key() >= columns.size() || !columns.at(it.key()).filterable)
                    continue;
                FilterCond c;
                if (parseCondition(it.key(), it.value(), &c))
                    conds.push_back(c);
            }
        }
        return conds;
    }

    // --- sorting and grouping ----------------------------------------------------------

    struct SortPart
    {
        const double *key;
        bool desc;
    };

    // The display order of two source rows: by the sort parts, then by source row.
    static bool rowLess(const std::vector<SortPart> &parts, int a, int b)
    {
        for (const SortPart &p : parts) {
            const double x = p.key[a];
            const double y = p.key[b];
            if (x != y)
                return p.desc ? x > y : x < y;
        }
        return a < b;
    }

    std::vector<SortPart> sortParts(bool withSort)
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

    void buildGroups(const std::vector<SortPart> &parts, int level, int first, int last, int parent)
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

    // Sorts the positions by records of N keys (see SortRecord).
    template<int N>
    void sortPacked(const std::vector<SortPart> &parts)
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

    void rebuildRows(Kept kept = Kept::Nothing)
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

    // --- summaries ---------------------------------------------------------------------

    int summarySource(const GridSummaryItem &item) const
    {
        if (!item.fieldName.isEmpty())
            return q->sourceColumnOfField(item.fieldName);
        if (item.column >= 0 && item.column < columns.size())
            return binding[item.column];
        return -1;
    }

    static void add(Acc &a, const Store *s, int row, bool extremes)
    {
        ++a.count;
        if (!s || s->null[row])
            return;
        ++a.values;
        if (s->type != Store::Text)
            a.sum += s->num[row];
        if (!extremes)
            return;
        if (a.minRow < 0 || s->compare(row, a.minRow) < 0)
            a.minRow = row;
        if (a.maxRow < 0 || s->compare(row, a.maxRow) > 0)
            a.maxRow = row;
    }

    static void merge(Acc &into, const Acc &from, const Store *s)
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

    const Store *summaryStore(const GridSummaryItem &item)
    {
        const int sc = summarySource(item);
        return sc >= 0 ? &store(sc) : nullptr;
    }

    void computeSummaries()
    {
        computeFooter();
        computeGroupSummaries();
    }

    void computeFooter()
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

    void computeGroupSummaries()
    {
        const int n = int(groupItems.size());
        groupAcc.assign(nodes.size() * size_t(n), Acc());
        if (n == 0 || nodes.empty())
            return;
        std::vector<const Store *> stores_(n);
        std::vector<char> extremes(n);
        for (int i = 0; i < n; ++i) {
            stores_[i] = summaryStore(groupItems.at(i));
            extremes[i] = tracksExtremes(groupItems.at(i));
        }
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

    QVariant accValue(const GridSummaryItem &item, const Acc &a) const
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

    bool appliesToGroup(const GridSummaryItem &item, int node) const
    {
        if (item.linkedColumn < 0)
            return true;
        return groupKeys.value(nodes[node].level).column == item.linkedColumn;
    }

    // --- indexes -----------------------------------------------------------------------

    Item itemOf(const QModelIndex &index) const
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

    int leafOf(int pos) const
    {
        auto it = std::upper_bound(leafFirst.begin(), leafFirst.end(), pos);
        return leaves[int(it - leafFirst.begin()) - 1];
    }

    QModelIndex indexOfNode(int node, int column) const
    {
        return q->createIndex(nodes[node].rowInParent, column, quintptr(nodes[node].parent + 1));
    }

    QModelIndex indexAtPos(int pos, int column) const
    {
        if (pos < 0 || pos >= int(order.size()))
            return QModelIndex();
        if (!grouped())
            return q->createIndex(pos, column, quintptr(0));
        const int leaf = leafOf(pos);
        return q->createIndex(pos - nodes[leaf].first, column, quintptr(leaf + 1));
    }

    QModelIndex footerIndex(int node, int column) const
    {
        const Node &n = nodes[node];
        const int row = isLeaf(node) ? n.last - n.first : n.childCount;
        return q->createIndex(row, column, quintptr(node + 1));
    }

    QString keyText(int level, int row) const
    {
        const int sc = binding[groupKeys.at(level).column];
        const Store &s = stores[sc];
        QString t = QString::number(groupKeys.at(level).column) + u':';
        if (s.null[row])
            return t + u'~';
        if (s.type == Store::Text)
            return t + u't' + s.folded(row);
        return t + u'n' + QString::number(s.num[row], 'g', 17);
    }

    QString pathOf(int node) const
    {
        QString path;
        const int row = order[nodes[node].first];
        for (int level = 0; level <= nodes[node].level; ++level)
            path += keyText(level, row) + QChar(0x1F);
        return path;
    }

    Ident identify(const QModelIndex &index) const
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

    QModelIndex locate(const Ident &id, const QHash<QString, int> &paths) const
    {
        switch (id.kind) {
        case GridRowKind::Data:
        case GridRowKind::Detail: {
            if (id.sourceRow < 0 || id.sourceRow >= int(posOf.size()))
                return QModelIndex();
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

    // Rebuilds the rows and moves every persistent index to where its row went. The adjust
    // step maps old source rows to new ones when source rows were inserted or removed.
    void relayout(const std::function<int(int)> &adjustSourceRow = {},
                  const std::function<void()> &beforeRebuild = {}, Kept kept = Kept::Nothing)
    {
        if (resetting)
            return;
        Q_EMIT q->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList from = q->persistentIndexList();
        std::vector<Ident> ids;
        ids.reserve(from.size());
        bool anyGroup = false;
        for (const QModelIndex &idx : from) {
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
        for (const Ident &id : ids)
            to << locate(id, paths);
        q->changePersistentIndexList(from, to);
        Q_EMIT q->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        Q_EMIT q->summariesChanged();
    }

    bool usesSourceColumnForRows(int sc) const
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

    // --- source signals ----------------------------------------------------------------

    void beginReset()
    {
        if (resetting)
            return;
        resetting = true;
        q->beginResetModel();
    }

    void endReset()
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

    void onDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles)
    {
        if (resetting || tl.parent().isValid())
            return;
        if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole)) {
            Q_EMIT q->summariesChanged();
            return;
        }
        bool structural = false;
        bool summaries = false;
        for (int sc = tl.column(); sc <= br.column() && sc < int(stores.size()); ++sc) {
            Store &s = stores[sc];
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

    void onRowsInserted(const QModelIndex &parent, int first, int last)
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

    // Puts new source rows into the shown rows one by one: each goes to its sorted place in
    // its group, and the footer and group summaries take its values, without sorting or
    // grouping all rows again. Answers false when a row needs a group that does not exist
    // yet; the caller then rebuilds.
    bool insertIncrementally(int first, int last)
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
            const int p = int(std::lower_bound(order.begin(), order.end(), r, less) - order.begin());
            int leaf = -1;
            QModelIndex parentIndex;
            int row = p;
            if (grouped()) {
                if (parts.size() < size_t(groupParts))
                    return false;
                if (p > 0 && sameGroup(order[p - 1], r))
                    leaf = leafOf(p - 1);
                else if (p < int(order.size()) && sameGroup(order[p], r))
                    leaf = leafOf(p);
                if (leaf < 0)
                    return false;
                parentIndex = indexOfNode(leaf, 0);
                row = p - nodes[leaf].first;
            }
            q->beginInsertRows(parentIndex, row, row);
            order.insert(order.begin() + p, r);
            for (int at = p; at < int(order.size()); ++at)
                posOf[order[at]] = at;
            if (leaf >= 0) {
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
                for (size_t i = 0; i < leaves.size(); ++i)
                    leafFirst[i] = nodes[leaves[i]].first;
            }
            q->endInsertRows();
            for (int i = 0; i < footerItems.size(); ++i)
                add(footerAcc[i], footerStores[i], r, tracksExtremes(footerItems.at(i)));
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

    void onRowsRemoved(const QModelIndex &parent, int first, int last)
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

    GridCellStyle styleOf(int sourceRow, int column, bool *readOnlyByRule) const
    {
        GridCellStyle style;
        if (readOnly)
            style = GridStyles::readOnlyContent();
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
                    style.bold = f.bold();
                    style.italic = f.italic();
                }
            }
        }
        for (int i = 0; i < styleRules.size(); ++i) {
            const GridStyleRule &rule = styleRules.at(i);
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
            style.bold = style.bold || rule.style.bold;
            style.italic = style.italic || rule.style.italic;
            if (rule.readOnly && readOnlyByRule)
                *readOnlyByRule = true;
        }
        return style;
    }
};

GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

GridProxyModel::~GridProxyModel() = default;

void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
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
        c << connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
            if (o == Qt::Horizontal) {
                d->beginReset();
                d->endReset();
            }
        });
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
    d->rebind();
    // stores are typed by the kind of the first column bound to them
    for (Store &s : d->stores)
        s.built = false;
    d->rebuildRows();
    endResetModel();
    Q_EMIT summariesChanged();
}

void GridProxyModel::setColumn(int column, const GridColumn &definition)
{
    if (column < 0 || column >= d->columns.size())
        return;
    const GridColumn old = d->columns.at(column);
    if (old.fieldName != definition.fieldName || old.kind() != definition.kind()
        || old.editor.editorKind != definition.editor.editorKind) {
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

const GridColumn &GridProxyModel::column(int column) const
{
    static const GridColumn none;
    return column >= 0 && column < d->columns.size() ? d->columns.at(column) : none;
}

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

void GridProxyModel::setGroupKeys(const QList<GridSortKey> &keys)
{
    // the old keys still describe the rows until the rebuild
    d->relayout({}, [this, &keys]() { d->groupKeys = keys; }, Kept::Footer);
}

QList<GridSortKey> GridProxyModel::groupKeys() const
{
    return d->groupKeys;
}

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
    d->computeGroupSummaries();
    if (d->grouped())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT summariesChanged();
}

QList<GridSummaryItem> GridProxyModel::groupSummaries() const
{
    return d->groupItems;
}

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
    return d->accValue(d->groupItems.at(item), d->groupAcc[size_t(it.node) * d->groupItems.size() + item]);
}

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
    if (item.kind == GridSummaryKind::Count)
        return GridFormat::formatFloat(value.toDouble(), item.format.isEmpty() ? QStringLiteral("0") : item.format);
    const QString format = item.format.isEmpty() ? col.displayFormat : item.format;
    if (value.typeId() == QMetaType::Double) {
        const GridColumnKind kind = col.kind() == GridColumnKind::Date || col.kind() == GridColumnKind::DateTime
                                        || col.kind() == GridColumnKind::Time
                                        ? GridColumnKind::Number
                                        : col.kind();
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

void GridProxyModel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    Q_EMIT summariesChanged();
}

bool GridProxyModel::isReadOnly() const
{
    return d->readOnly;
}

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

GridRowKind GridProxyModel::rowKind(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return GridRowKind::Data;
    return d->itemOf(index).kind;
}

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

int GridProxyModel::positionCount() const
{
    return int(d->order.size());
}

int GridProxyModel::sourceRowAt(int position) const
{
    return position >= 0 && position < int(d->order.size()) ? d->order[position] : -1;
}

int GridProxyModel::positionOfSourceRow(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(d->posOf.size()) ? d->posOf[sourceRow] : -1;
}

QModelIndex GridProxyModel::indexAtPosition(int position, int column) const
{
    return d->indexAtPos(position, column);
}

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
    return level >= 0 ? d->groupKeys.at(level).column : -1;
}

QString GridProxyModel::groupText(const QModelIndex &groupRow, const std::vector<int> *sourceRows) const
{
    const Item it = groupRow.isValid() ? d->itemOf(groupRow) : Item();
    if (it.kind != GridRowKind::Group)
        return QString();
    const Node &n = d->nodes[it.node];
    const int col = d->groupKeys.at(n.level).column;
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

QString GridProxyModel::cellText(int sourceRow, int column) const
{
    const GridColumn &c = this->column(column);
    if (c.kind() == GridColumnKind::RowNumber)
        return QString::number(positionOfSourceRow(sourceRow) + 1);
    const int sc = this->sourceColumn(column);
    if (!d->source || sc < 0 || sourceRow < 0)
        return QString();
    if (c.kind() == GridColumnKind::ImagePick) {
        const int i = int(GridFormat::toNumber(cellValue(sourceRow, column)));
        return c.editor.imageTexts.value(i);
    }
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
    if (!ok)
        return QIcon();
    const QList<QIcon> &list = c.editor.images.isEmpty() ? d->images : c.editor.images;
    return list.value(i);
}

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

int GridProxyModel::findPosition(int column, const QString &text, int from, bool prefix, bool wrap) const
{
    const int n = int(d->order.size());
    if (n == 0 || text.isEmpty())
        return -1;
    const QString needle = text.toCaseFolded();
    const int sc = sourceColumn(column);
    const GridColumn &c = this->column(column);
    const bool plainText = sc >= 0 && (c.displayFormat.isEmpty() || d->showsEditorText(c))
                           && (d->showsEditorText(c) || c.kind() == GridColumnKind::Text || c.kind() == GridColumnKind::MaskedText
                               || c.kind() == GridColumnKind::PickList || c.kind() == GridColumnKind::Button
                               || c.kind() == GridColumnKind::Lookup)
                           && d->store(sc).type == Store::Text;
    const Store *s = plainText ? &d->stores[sc] : nullptr;
    from = std::clamp(from, 0, n - 1);
    const int steps = wrap ? n : n - from;
    for (int i = 0; i < steps; ++i) {
        const int pos = (from + i) % n;
        const int row = d->order[pos];
        const QString hay = s ? s->folded(row) : cellText(row, column).toCaseFolded();
        if (prefix ? hay.startsWith(needle) : hay == needle)
            return pos;
    }
    return -1;
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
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
    if (id & DetailFlag)
        return d->indexAtPos(int(id & ~DetailFlag), 0);
    return d->indexOfNode(int(id - 1), 0);
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return d->grouped() ? int(d->roots.size()) : int(d->order.size());
    if (parent.column() != 0 || parent.model() != this)
        return 0;
    const Item it = d->itemOf(parent);
    switch (it.kind) {
    case GridRowKind::Group: {
        const Node &n = d->nodes[it.node];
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
        if (!RunGuarded(std::ref(ask)) || !can)
            f &= ~Qt::ItemIsSelectable;
    }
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

QMimeData *GridProxyModel::mimeData(const QModelIndexList &indexes) const
{
    std::vector<int> positions;
    QSet<int> seen;
    for (const QModelIndex &i : indexes) {
        const int row = sourceRow(i);
        if (row >= 0 && !seen.contains(row)) {
            seen.insert(row);
            positions.push_back(positionOfSourceRow(row));
        }
    }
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
