// The agent's cashier report.
#pragma once

#include "scs_pd_report_to_airline_kassir_base.h"

// Its divergence check does nothing and its cash turnover leaves out the ticket payments.
class TpdScsVantelReportKassir : public TpdScsReportKassirBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчет кассира")
public:
    Q_INVOKABLE explicit TpdScsVantelReportKassir(TFWObject *owner = nullptr) : TpdScsReportKassirBase(owner) { }
    void CheckDivergence(QStringList *) override { }
    bool ExcludesTicketCash() const override { return true; }
};
