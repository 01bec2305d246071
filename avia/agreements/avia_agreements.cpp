// Registration of the agreements, schedules and invoices.
#include "avia_agreements.h"

#include "scs_avia_act_sverki.h"
#include "scs_avia_export_buch_spr.h"
#include "scs_avia_export_invoices.h"
#include "scs_avia_pd_contract_doc.h"
#include "scs_avia_pd_diagram_report.h"
#include "scs_avia_pd_buch_spr_doc.h"
#include "scs_avia_pd_buch_spr_line.h"
#include "scs_avia_pd_invoice_doc.h"

#include <finance/model/finance_model.h>
#include <sales/model/sales_model.h>
#include <sales/reports/sales_reports.h>

#include <core/sql/sql_factory.h>

// Enters the airline side's document and line classes in the class registry, each with its caption
// and mapper, and then hooks up the export procedures that work on them. The finance, sales and
// sales-report registrations run first, because the classes here are built on theirs.
void RegisterAviaAgreements()
{
    // The neighbours the agreements are built on first.
    RegisterFinanceModelClasses();
    RegisterSalesModelClasses();
    RegisterSalesReportsClasses();
    RegisterClassOnce(&TpdScsAviaContractDoc::staticMetaObject, QStringLiteral("Договоры с авиакомпаниями"), &TdmScsAviaContractDoc::staticMetaObject);
    RegisterClassOnce(&TpdScsAviaDiagramReport::staticMetaObject, QStringLiteral("График представления отчетов"),
                      &TdmScsAviaDiagramReport::staticMetaObject);
    RegisterClassOnce(&TpdScsAviaInvoiceDoc::staticMetaObject, QStringLiteral("Счета агентам"), &TdmScsAviaInvoiceDoc::staticMetaObject);
    // The credit kind has its own document class but shares the mapper of the debit kind, so a
    // change to that mapper reaches both.
    RegisterClassOnce(&TpdScsAviaInvoiceDocKt::staticMetaObject, QStringLiteral("Кредитовые счета агентам"), &TdmScsAviaInvoiceDoc::staticMetaObject);
    RegisterInvoiceProcs();
    // Makes invoices out of a sales report; a procedure name the factory already knows is skipped.
    RegisterReportInvoiceProcs();
    // Certificates of sales and the airline side's reconciliation act.
    RegisterClassOnce(&TpdScsAviaBuchSprDoc::staticMetaObject, QStringLiteral("Бухгалтерские справки"), &TdmScsAviaBuchSprDoc::staticMetaObject);
    RegisterClassOnce(&TpdScsAviaBuchSprLine::staticMetaObject, QStringLiteral("Строки бухгалтерских справок"), &TdmScsAviaBuchSprLine::staticMetaObject);
    RegisterClassOnce(&TpdScsAviaActSverkiDoc::staticMetaObject, QStringLiteral("Акты сверки"), &TdmScsAviaActSverkiDoc::staticMetaObject);
    RegisterClassOnce(&TpdScsAviaActSverkiLine::staticMetaObject, QStringLiteral("Строки актов сверки"),
                      &TdmScsAviaActSverkiLine::staticMetaObject);
    // One of these procedures makes a certificate from a sales report, the other two post a
    // finished certificate.
    RegisterBuchSprProcs();
}
