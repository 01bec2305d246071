// Batched residency of the memory a long run of small allocations grows the heap into, and
// the C library's heap settings for work that allocates and frees a lot.
#pragma once

// Called now and then while many small objects are made one after another (a list read from
// a table): the pages the heap has grown by since the last call are made resident in one
// request, instead of one page fault per page as the objects land in them. On a virtual
// machine a page fault costs several microseconds, more than making a small object. Only
// glibc on Linux 5.14 or later has what this needs; elsewhere it does nothing.
void fwPopulateHeapGrowth();

// While one lives, the C library keeps what it takes from the system: large blocks come from
// the heap instead of mappings of their own (mmapThreshold), the heap is not trimmed until its
// free top passes trimThreshold, and it grows by topPad beyond each request. Values below 0
// leave a setting as it is. Scopes nest: the outermost
// sets; when it ends, the usual settings (the environment's MALLOC_MMAP_THRESHOLD_,
// MALLOC_TRIM_THRESHOLD_ and MALLOC_TOP_PAD_, else the library's defaults) return. Only glibc
// has them; elsewhere a scope does nothing.
class TFWHeapSettingsScope
{
public:
    struct Settings
    {
        int mmapThreshold = -1;
        int trimThreshold = -1;
        int topPad = -1;
    };
    explicit TFWHeapSettingsScope(const Settings &settings);
    ~TFWHeapSettingsScope();
    TFWHeapSettingsScope(const TFWHeapSettingsScope &) = delete;
    TFWHeapSettingsScope &operator=(const TFWHeapSettingsScope &) = delete;

private:
    Settings m_set;
    bool m_outermost = false;
};
