// Block allocation of the domain objects a long list read makes.
#include "fw_arena.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// A block: its header, then the objects one after another. The count starts high while a
// scope carves the block, so that objects freed meanwhile never bring it to zero; the scope
// takes the surplus back when it lets the block go, and the last object freed after that
// returns the block to the pool.
struct Block
{
    std::atomic<std::int64_t> live {0};
    Block *nextFree = nullptr;
};

namespace {

// Blocks are as large as the system's large page and aligned to it, so that an object's
// block is its address rounded down.
constexpr std::size_t BlockSize = std::size_t(2) << 20;
constexpr std::size_t HeaderSize = 64;
constexpr std::size_t Alignment = 16;
// Room for 8,192 blocks (16 GiB of address space, reserved without memory behind it).
constexpr std::size_t BlockCount = 8192;
constexpr std::int64_t Carving = std::int64_t(1) << 40;
// Free blocks kept with their memory, for the next read; beyond them a freed block's memory
// goes back to the system.
constexpr int WarmBlocks = 4;

std::atomic<char *> regionBase {nullptr};

struct Pool
{
    std::mutex mutex;
    bool reserved = false;
    std::size_t fresh = 0; // blocks not used yet start here
    Block *free = nullptr;
    int freeCount = 0;
    int inUse = 0;
};

Pool &pool()
{
    // Never freed: objects that outlive the statics at exit may still be freed.
    static Pool *p = new Pool;
    return *p;
}

#if defined(__linux__)
char *reserveRegion()
{
    void *at = mmap(nullptr, BlockSize * (BlockCount + 1), PROT_NONE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    return reinterpret_cast<char *>((start + BlockSize - 1) & ~(std::uintptr_t(BlockSize) - 1));
}
#endif

// A block for a scope to carve, or null when the system gives no room for one.
Block *takeBlock()
{
#if defined(__linux__)
    Pool &p = pool();
    Block *block = nullptr;
    {
        const std::lock_guard<std::mutex> lock(p.mutex);
        if (!p.reserved) {
            p.reserved = true;
            regionBase.store(reserveRegion(), std::memory_order_release);
        }
        char *base = regionBase.load(std::memory_order_relaxed);
        if (!base)
            return nullptr;
        if (p.free) {
            block = p.free;
            p.free = block->nextFree;
            --p.freeCount;
        } else if (p.fresh < BlockCount) {
            char *at = base + p.fresh * BlockSize;
            if (mprotect(at, BlockSize, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            ++p.fresh;
            block = new (at) Block;
        } else {
            return nullptr;
        }
        ++p.inUse;
    }
    // The pages are made resident in one request rather than a fault at a time.
    madvise(block, BlockSize, MADV_POPULATE_WRITE);
    block->live.store(Carving, std::memory_order_relaxed);
    block->nextFree = nullptr;
    return block;
#else
    return nullptr;
#endif
}

void releaseBlock(Block *block)
{
#if defined(__linux__)
    Pool &p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    --p.inUse;
    if (p.freeCount >= WarmBlocks) {
        // Its memory goes back; the header is written anew when the block is taken again.
        madvise(block, BlockSize, MADV_DONTNEED);
    }
    block->nextFree = p.free;
    p.free = block;
    ++p.freeCount;
#else
    (void)block;
#endif
}

Block *blockOf(const void *memory)
{
    return reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(memory) & ~(std::uintptr_t(BlockSize) - 1));
}

void unref(Block *block, std::int64_t count)
{
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count)
        releaseBlock(block);
}

thread_local TFWArenaScope *innermost = nullptr;

} // namespace

TFWArenaScope::TFWArenaScope()
    : m_outer(innermost)
{
    innermost = this;
}

TFWArenaScope::~TFWArenaScope()
{
    if (m_block) {
        // The surplus is taken back: the block now lives as long as its objects.
        unref(m_block, Carving - m_carved);
    }
    innermost = m_outer;
}

void *fwArenaAllocate(std::size_t size)
{
    TFWArenaScope *scope = innermost;
    const std::size_t need = (size + Alignment - 1) & ~(Alignment - 1);
    if (!scope || need > BlockSize - HeaderSize)
        return ::operator new(size);
    char *end = scope->m_block ? reinterpret_cast<char *>(scope->m_block) + BlockSize : nullptr;
    if (!scope->m_block || std::size_t(end - scope->m_next) < need) {
        if (scope->m_block) {
            unref(scope->m_block, Carving - scope->m_carved);
            scope->m_block = nullptr;
        }
        Block *block = takeBlock();
        if (!block)
            return ::operator new(size);
        scope->m_block = block;
        scope->m_next = reinterpret_cast<char *>(block) + HeaderSize;
        scope->m_carved = 0;
    }
    void *at = scope->m_next;
    scope->m_next += need;
    ++scope->m_carved;
    return at;
}

void fwArenaFree(void *memory) noexcept
{
    if (!memory)
        return;
    if (fwArenaOwns(memory))
        unref(blockOf(memory), 1);
    else
        ::operator delete(memory);
}

bool fwArenaOwns(const void *memory) noexcept
{
    const char *base = regionBase.load(std::memory_order_acquire);
    const char *at = static_cast<const char *>(memory);
    return base && at >= base && at < base + BlockSize * BlockCount;
}

int fwArenaBlocksInUse() noexcept
{
    Pool &p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    return p.inUse;
}
