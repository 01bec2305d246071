// The ordinary cashier report.
#include "scs_pd_report_to_airline_kassir.h"

// Narrows the base class lookups to the ordinary cashier report: each method passes this class's
// meta-object down, so the base code creates an instance of exactly this class and uses the mapper
// registered for it, which is what makes the static_cast of the result valid.
TpdScsReportKassir *TpdScsReportKassir::CreateByMolDat(TFWObject *owner, TObjectID molId, TDateTime date,
                                                       TObjectID excludeId)
{
    return static_cast<TpdScsReportKassir *>(
        TpdScsReportKassirBase::CreateByMolDat(owner, molId, date, excludeId, &staticMetaObject));
}

TpdScsReportKassir *TpdScsReportKassir::CreateByFrNum(TFWObject *owner, const QString &frNum, TObjectID excludeId)
{
    return static_cast<TpdScsReportKassir *>(
        TpdScsReportKassirBase::CreateByFrNum(owner, frNum, excludeId, &staticMetaObject));
}

TpdScsReportKassir *TpdScsReportKassir::CreatePrevious(TFWObject *owner, TDateTime date, TObjectID excludeId,
                                                       TObjectID molId)
{
    return static_cast<TpdScsReportKassir *>(
        TpdScsReportKassirBase::CreatePrevious(owner, date, excludeId, molId, &staticMetaObject));
}
