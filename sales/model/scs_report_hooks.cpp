// The hook table of the sales reports.
#include "scs_report_hooks.h"

#include <core/model/fw.h>
#include <core/model/fw_registry.h>

// Keeps one hook table for the whole process, built on the first call, and tests objects against
// classes found by registered name.
TScsReportHooks &ScsReportHooks()
{
    static TScsReportHooks hooks;
    return hooks;
}

bool ScsIsOfClass(const TPDObject *object, const char *className)
{
    const TPDClass cls = FindPDClass(QString::fromLatin1(className));
    return object && cls && object->metaObject()->inherits(cls);
}
