// Block allocation of the domain objects a long list read makes.
#pragma once

#include <cstddef>

// While a scope lives, the domain objects made on its thread are carved one after another
// out of large blocks instead of being allocated one by one: a list of 100,000 rows then
// makes its objects without a call into the allocator each, in memory made resident a block
// at a time, so that the read does not wait on a fault for every few objects.
//
// Objects of a block are freed one by one like any other (deleted singly, or moved to another
// owner and living on after their list); a block goes back to the pool when its last object
// is freed. Objects too large for a block, objects made outside a scope, and every object
// where the system gives no room for blocks come from the heap as usual. Scopes nest; a
// thread's objects go to the block of its innermost scope.
class TFWArenaScope
{
public:
    TFWArenaScope();
    ~TFWArenaScope();
    TFWArenaScope(const TFWArenaScope &) = delete;
    TFWArenaScope &operator=(const TFWArenaScope &) = delete;

private:
    TFWArenaScope *m_outer;
    struct Block *m_block = nullptr;
    char *m_next = nullptr;
    long long m_carved = 0; // objects carved out of m_block
    friend void *fwArenaAllocate(std::size_t size);
};

// The memory of a domain object: from the innermost scope's block of this thread, else the
// heap. fwArenaFree takes either kind back.
void *fwArenaAllocate(std::size_t size);
void fwArenaFree(void *memory) noexcept;
// Whether the memory lies in a block (for tests).
bool fwArenaOwns(const void *memory) noexcept;
// Blocks holding live objects or a scope's allocations, for tests.
int fwArenaBlocksInUse() noexcept;
