// Benchmark: freeing an owner of many children (deleting it, and FreeChildren), which must grow
// linearly with the number of children. Prints milliseconds per size; not run as a test.
#include <core/model/fwobject.h>

#include <QElapsedTimer>
#include <cstdio>

namespace {

double freeingMs(int children, bool byFreeChildren)
{
    auto *root = new TFWObject;
    for (int i = 0; i < children; ++i)
        new TFWObject(root);
    QElapsedTimer timer;
    timer.start();
    if (byFreeChildren)
        root->FreeChildren();
    else
        delete root;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (byFreeChildren)
        delete root;
    return ms;
}

} // namespace

int main()
{
    std::printf("%10s %14s %16s %12s\n", "children", "delete, ms", "FreeChildren, ms", "us/child");
    for (const int n : {10000, 100000, 400000}) {
        const double deleted = freeingMs(n, false);
        const double freed = freeingMs(n, true);
        std::printf("%10d %14.2f %16.2f %12.3f\n", n, deleted, freed, deleted * 1000.0 / n);
    }
    return 0;
}
