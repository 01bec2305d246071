// The cargo cashier report.
#pragma once

#include "scs_pd_report_to_airline_kassir.h"

// Kind 1 of the currency settings.
class TpdScsReportKassirCargo : public TpdScsReportKassir
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчет кассира грузовой")
public:
    Q_INVOKABLE explicit TpdScsReportKassirCargo(TFWObject *owner = nullptr) : TpdScsReportKassir(owner) { }
    bool IsCargo() const override { return true; }
};
