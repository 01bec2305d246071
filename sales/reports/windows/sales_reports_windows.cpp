// Registration of the sales reports' windows.
#include "sales_reports_windows.h"

// the register lists and the BSP forms
#include "scs_bsp_forms.h"
#include "scs_reestr_forms.h"
// the airline report dialog
#include "scs_report_dlg.h"
// the cashier report dialog
#include "scs_report_dlg_kassir.h"
// the airline report dialog of spreadsheet sales
#include "scs_report_dlg_cvr.h"

// the airline report list and its check window
#include "scs_report_list.h"
// the sales reports on report patterns
#include "scs_pattern_reports.h"

// the printed sales reports and the cash book's windows
#include "scs_kassa_book_forms.h"
#include "scs_rep_printouts.h"

// the cashier report list, the currencies of cashier reports and the inspector's report list
#include "scs_report_kassir_currency_form.h"
#include "scs_report_kassir_list.h"
#include "scs_report_prov_forms.h"
#include "scs_report_prov_wizard.h"

void RegisterSalesReportsWindows()
{
    // the register lists and the BSP forms
    RegisterScsReestrForms();
    RegisterScsBspForms();

    // the airline report list and its check window
    RegisterScsReportForms();
    // the airline report dialog
    RegisterScsReportDlgForms();
    // the cashier report dialog
    RegisterScsReportDlgKassirForms();
    // the airline report dialog of spreadsheet sales
    RegisterScsReportDlgCvrForms();
    // the sales reports on report patterns
    RegisterScsPatternReports();

    // the printed sales reports and the cash book's windows
    RegisterScsRepPrintouts();
    RegisterScsKassaBookForms();

    // the cashier report list, the currencies of cashier reports and the inspector's report list
    RegisterScsReportKassirListForms();
    RegisterScsReportKassirCurrencyForms();
    RegisterScsReportProvForms();
    RegisterScsReportProvWizardForms();
}

void UnregisterSalesReportsWindows()
{
    // the register lists and the BSP forms
    UnregisterScsReestrForms();
    UnregisterScsBspForms();

    // the airline report list and its check window
    UnregisterScsReportForms();
    // the airline report dialog
    UnregisterScsReportDlgForms();
    // the cashier report dialog
    UnregisterScsReportDlgKassirForms();
    // the airline report dialog of spreadsheet sales
    UnregisterScsReportDlgCvrForms();
    // the sales reports on report patterns
    UnregisterScsPatternReports();

    // the printed sales reports and the cash book's windows
    UnregisterScsRepPrintouts();
    UnregisterScsKassaBookForms();

    // the cashier report list, the currencies of cashier reports and the inspector's report list
    UnregisterScsReportKassirListForms();
    UnregisterScsReportKassirCurrencyForms();
    UnregisterScsReportProvForms();
    UnregisterScsReportProvWizardForms();
}
