// The collation of the grid's texts: the collator, the sort keys straight on ICU, the keys made
// on other threads while a column is read, and the quick case folding of the filter texts.
#pragma once

#include <QCollator>
#include <QString>
#include <QStringView>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

namespace grid_proxy_detail {

// The collator of the grid's texts: Russian rules, case-insensitive, so that "Ё" sorts with
// "Е" before "Ж" and not after "Я" as character codes would put it.
inline const QCollator &textCollator()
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
    static void appendKey(const UCollator *collator, QStringView text, std::vector<char> &buffer)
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

inline const TextCollation &textCollation()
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
        std::vector<QStringView> texts; // the characters the read holds; let go once the keys are made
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

    // The next text of the column (texts come in the order of their numbers). Its characters
    // are read where they lie, on other threads: the caller holds a string of them until
    // finish() or cancel() has returned (the key threads touch no string's reference count).
    void add(const QString &text)
    {
        if (m_off)
            return;
        m_pending.emplace_back(text);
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
        std::vector<QStringView>().swap(chunk.texts);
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
    std::vector<QStringView> m_pending;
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
inline QString foldCase(const QString &text)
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


} // namespace grid_proxy_detail
