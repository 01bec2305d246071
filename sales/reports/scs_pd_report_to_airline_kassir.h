// The ordinary cashier report and its mapper.
#pragma once

#include "scs_pd_report_to_airline_kassir_base.h"

class TpdScsReportKassir : public TpdScsReportKassirBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчёт кассира")
public:
    Q_INVOKABLE explicit TpdScsReportKassir(TFWObject *owner = nullptr) : TpdScsReportKassirBase(owner) { }

    // The cashier's one-day report of the date other than excludeId (0: none left out); unsaved
    // (id 0) when there is none. Owned by owner.
    static TpdScsReportKassir *CreateByMolDat(TFWObject *owner, TObjectID molId, TDateTime date, TObjectID excludeId);
    static TpdScsReportKassir *CreateByFrNum(TFWObject *owner, const QString &frNum, TObjectID excludeId);
    static TpdScsReportKassir *CreatePrevious(TFWObject *owner, TDateTime date, TObjectID excludeId, TObjectID molId);
};

// The mapper of the ordinary, the cargo and the agent cashier reports.
class TSQLScsReportKassir : public TSQLScsReportKassirBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLScsReportKassir(TDMSession *session) : TSQLScsReportKassirBase(session) { }
};
