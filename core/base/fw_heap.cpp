// Batched residency of the heap's growth.
#include "fw_heap.h"

#if defined(__linux__) && defined(__GLIBC__)

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
// The end of what was made resident (or found at the first call); 0 before it.
std::atomic<std::uintptr_t> populatedTo {0};
std::atomic<bool> unsupported {false};
// Growth smaller than this waits for the next call: a request per page would gain nothing.
constexpr std::uintptr_t kBatch = 64 * 1024;
std::atomic<int> scopes {0};

// The setting the environment gives, else the library's default of 128 KiB.
int usualSetting(const char *variable)
{
    const char *text = std::getenv(variable);
    char *end = nullptr;
    const long value = text ? std::strtol(text, &end, 10) : -1;
    return text && end != text && *end == 0 && value >= 0 && value <= 0x7fffffffL ? int(value) : 128 * 1024;
}
} // namespace

void fwPopulateHeapGrowth()
{
    if (unsupported.load(std::memory_order_relaxed))
        return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // The break as the C library keeps it (no system call); the pages below it belong to the
    // heap, and making them resident changes no byte of them.
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(page - 1);
    const std::uintptr_t from = populatedTo.load(std::memory_order_relaxed);
    if (from == 0 || from > end) {
        // The first call, or the heap was given back: growth counts from here.
        populatedTo.store(end, std::memory_order_relaxed);
        return;
    }
    if (end - from < kBatch)
        return;
    if (madvise(reinterpret_cast<void *>(from), end - from, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
        // A kernel without the request: the pages keep coming one fault at a time.
        unsupported.store(true, std::memory_order_relaxed);
    }
    populatedTo.store(end, std::memory_order_relaxed);
}

TFWHeapSettingsScope::TFWHeapSettingsScope(const Settings &settings)
    : m_set(settings)
{
    m_outermost = scopes.fetch_add(1) == 0;
    if (!m_outermost)
        return;
    if (m_set.mmapThreshold >= 0)
        mallopt(M_MMAP_THRESHOLD, m_set.mmapThreshold);
    if (m_set.trimThreshold >= 0)
        mallopt(M_TRIM_THRESHOLD, m_set.trimThreshold);
    if (m_set.topPad >= 0)
        mallopt(M_TOP_PAD, m_set.topPad);
}

TFWHeapSettingsScope::~TFWHeapSettingsScope()
{
    scopes.fetch_sub(1);
    if (!m_outermost)
        return;
    if (m_set.topPad >= 0)
        mallopt(M_TOP_PAD, usualSetting("MALLOC_TOP_PAD_"));
    if (m_set.trimThreshold >= 0)
        mallopt(M_TRIM_THRESHOLD, usualSetting("MALLOC_TRIM_THRESHOLD_"));
    if (m_set.mmapThreshold >= 0)
        mallopt(M_MMAP_THRESHOLD, usualSetting("MALLOC_MMAP_THRESHOLD_"));
}

#else

void fwPopulateHeapGrowth()
{
}

TFWHeapSettingsScope::TFWHeapSettingsScope(const Settings &settings)
    : m_set(settings)
{
}

TFWHeapSettingsScope::~TFWHeapSettingsScope()
{
}

#endif
