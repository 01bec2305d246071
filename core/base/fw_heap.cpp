// Batched residency of the heap's growth.
#include "fw_heap.h"

#if defined(__linux__) && defined(__GLIBC__)

#include <atomic>
#include <cerrno>
#include <cstdint>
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

#else

void fwPopulateHeapGrowth()
{
}

#endif
