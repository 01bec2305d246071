// Registration of the sales-report classes.
#include "sales_reports.h"

#include "scs_agent_pd_report_kassir.h"
#include "scs_pd_money_doc_check.h"
#include "scs_pd_money_kassir.h"
#include "scs_pd_report_kassir_currency.h"
#include "scs_pd_report_prov.h"
#include "scs_pd_report_to_airline.h"
#include "scs_pd_report_to_airline_kassir.h"
#include "scs_pd_report_to_airline_kassir_cargo.h"
#include "scs_pd_sp_money_kassa_book.h"

#include <sales/model/scs_report_hooks.h>

#include <core/sql/sql_factory.h>

// Ties each sales-report class to its caption and to the mapper that stores it, then fills the
// hooks through which the sales model reaches these reports. The cashier, cargo and agent reports
// go through one mapper class, so a change in that mapper touches all three. The hooks live in one
// shared structure, and a repeated call assigns the same functions again. Each hook works on the
// general object type and leaves the concrete class to this module.
void RegisterSalesReportsClasses()
{
    RegisterClassOnce(&TpdScsReport::staticMetaObject, QStringLiteral("Отчёт по продаже"),
                      &TSQLScsReport::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassirBase::staticMetaObject, QStringLiteral("Отчет кассира (базовый)"),
                      &TSQLScsReportKassirBase::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassir::staticMetaObject, QStringLiteral("Отчёт кассира"),
                      &TSQLScsReportKassir::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassirCargo::staticMetaObject, QStringLiteral("Отчет кассира грузовой"),
                      &TSQLScsReportKassir::staticMetaObject);
    // The agent variant shares the cashier mapper, or it could not be saved.
    RegisterClassOnce(&TpdScsVantelReportKassir::staticMetaObject, QStringLiteral("Отчет кассира"),
                      &TSQLScsReportKassir::staticMetaObject);
    RegisterClassOnce(&TpdScsReportProv::staticMetaObject, QStringLiteral("Отчет проверяющего"),
                      &TSQLScsReportProv::staticMetaObject);
    // The cash row's static helpers cast the mapper they get to TdmScsMoneyKassir, so this pairing
    // must stay.
    RegisterClassOnce(&TpdScsMoneyKassir::staticMetaObject, QStringLiteral("Кассир"),
                      &TdmScsMoneyKassir::staticMetaObject);
    RegisterClassOnce(&TpdScsReportKassirCurrency::staticMetaObject, QStringLiteral("Валютный отчет кассира"),
                      &TdmScsReportKassirCurrency::staticMetaObject);
    RegisterClassOnce(&TpdScsMoneyKassaBook::staticMetaObject, QStringLiteral("Кассовая книга"),
                      &TdmScsMoneyKassaBook::staticMetaObject);
    // The statement by check is stored as the debit/credit statement; its lines keep the fee.
    RegisterClassOnce(&TpdScsMoneyDocCheck::staticMetaObject, QStringLiteral("Банковская выписка по чеку"),
                      &TdmBankDK::staticMetaObject);
    RegisterClassOnce(&TpdScsMoneyDocCheckContract::staticMetaObject, QStringLiteral("Банковская выписка по чеку(линия)"),
                      &TdmScsMoneyDocCheckContract::staticMetaObject);
    // Taken by reference: the assignments below change the shared hooks, not a copy.
    TScsReportHooks &hooks = ScsReportHooks();
    // The cast gives null for an object of another class, and the hook then does nothing. It goes
    // to the base class, so the agent report is served too.
    hooks.CalcKolBso = [](TPDObject *report) {
        if (auto *kassir = qobject_cast<TpdScsReportKassirBase *>(report))
            kassir->CalcKolBso();
    };
    hooks.CalcCashTurnover = [](TPDObject *report) {
        if (auto *kassir = qobject_cast<TpdScsReportKassirBase *>(report))
            kassir->CalcCashTurnover();
    };
    // The report comes back as a plain TPDObject, so the caller needs no knowledge of the cashier
    // class.
    hooks.CreateByMolDat = [](TFWObject *owner, TObjectID molId, TDateTime dat, TObjectID leaveOut) -> TPDObject * {
        return TpdScsReportKassir::CreateByMolDat(owner, molId, dat, leaveOut);
    };
    hooks.DropTicketLines = [](TPDObject *report) {
        if (auto *r = qobject_cast<TpdScsReport *>(report))
            r->FreeLines();
    };
}
