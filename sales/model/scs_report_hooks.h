// What a sale asks of its sales report. The reports library links this one, so a report is
// reached here as an object of the registered class TpdScsReport or TpdScsReportKassir, read
// through its published properties (OrgID, PdrID, MolID, DatBegin, FrDat, ProcessStatusID),
// and its operations go through this table, which the reports library fills when it
// registers its classes (tests may fill it with their own).
#pragma once

#include <core/base/fw_types.h>

#include <functional>

class TFWObject;
class TPDObject;

struct TScsReportHooks
{
    // Recounts the number of blanks of a cashier's report (the caller saves the report).
    std::function<void(TPDObject *report)> CalcKolBso;
    // Recomputes the cash turnover rows of a cashier's report (the reports library fills it; a
    // caller skips an empty hook, as in tests without the reports). Putting a sale into a report
    // does not use it (nor the two below).
    std::function<void(TPDObject *report)> CalcCashTurnover;
    // The one-day report of the cashier on the date other than the report left out, new when
    // there is none; owned by owner.
    std::function<TPDObject *(TFWObject *owner, TObjectID molId, TDateTime dat, TObjectID leaveOut)> CreateByMolDat;
    // Drops the report's loaded ticket lines, so that they are read again.
    std::function<void(TPDObject *report)> DropTicketLines;
};

TScsReportHooks &ScsReportHooks();

// Whether the object is of the registered class by that name or of a descendant.
bool ScsIsOfClass(const TPDObject *object, const char *className);
