// Batched residency of the memory a long run of small allocations grows the heap into.
#pragma once

// Called now and then while many small objects are made one after another (a list read from
// a table): the pages the heap has grown by since the last call are made resident in one
// request, instead of one page fault per page as the objects land in them. On a virtual
// machine a page fault costs several microseconds, more than making a small object. Only
// glibc on Linux 5.14 or later has what this needs; elsewhere it does nothing.
void fwPopulateHeapGrowth();
