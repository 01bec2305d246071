// The registration of every library the client links, run once at start.
#include "shell_registration.h"

#include "form_tree_dlg.h"
#include "form_user_group.h"
#include "form_zelmar_db_update.h"
#include "form_zelmar_update.h"
#include "functions_const.h"
#include "shell_procs.h"
#include "tree_edit.h"
#include "zelmar_messages.h"
#include "zelmar_class_browser.h"
#include "zelmar_monitor.h"
#include "zelmar_object_base.h"

#include <avia/avia.h>
#include <avia/agreements/avia_agreements.h>
#include <avia/windows/avia_windows.h>
#include <blanks/blanks.h>
#include <blanks/windows/bso_windows.h>
#include <fiscal/fiscal.h>
#include <fiscal/windows/fiscal_windows.h>
#include <finance/desk/finance_desk.h>
#include <finance/windows/finance_windows.h>
#include <finance/desk/windows/finance_desk_windows.h>
#include <sales/windows/sales_windows.h>
#include <core/sql/fw_sql_file.h>
#include <entries/forms/entries_forms.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow.h>
#include <flow/windows/flow_windows.h>
#include <forms/params/filter_frames.h>
#include <forms/lists/form_base_list.h>
#include <forms/lists/forms_list_registration.h>
#include <forms/forms_registration.h>
#include <forms/list_forms_registration.h>
#include <refbooks/refbooks.h>
#include <refbooks/windows/refbooks_windows.h>
#include <reports/reports.h>
#include <reports/windows/reports_windows.h>
#include <sales/importers/sales_importers.h>
#include <sales/office/sales_office.h>
#include <sales/office/windows/sales_office_windows.h>
#include <sales/reports/windows/sales_reports_windows.h>
// the tour desk
#include <tour/forms/tour_forms.h>
#include <tour/model/tour_model.h>

void RegisterShellLibraries()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Domain classes first (lower layers before the ones built on them), then the windows.
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterReportClasses();
    RegisterFlowClasses();
    RegisterFlowStdProcs();
    RegisterAviaClasses();
    RegisterAviaAgreements();
    RegisterBsoClasses();
    RegisterBsoNewClasses();
    RegisterSalesImportersClasses();
    RegisterFiscalClasses();
    RegisterSalesOfficeClasses();
    // The finance desk's open and close procedures.
    RegisterFinanceDeskClasses();
    RegisterForms();
    RegisterFormsList();
    RegisterListForms();
    RegisterFilterFrames();
    RegisterRefbooksWindows();
    RegisterRefbooksWindowsModule();
    RegisterFlowWindows();
    RegisterFlowWindowsModule();
    RegisterUserGroupForms();
    RegisterReportsWindows();
    RegisterAviaWindows();
    RegisterAviaWindowsModule();
    RegisterBsoWindows();
    RegisterBsoNewWindows();
    RegisterBsoWindowsModule();
    RegisterFiscalWindows();
    RegisterFinanceWindows();
    RegisterFinanceWindowsModule();
    RegisterSalesWindows();
    RegisterSalesWindowsModule();
    RegisterSalesReportsWindows();
    RegisterSalesOfficeWindows();
    // the tour desk: its classes, then its windows and the module "tour_.bpl"
    RegisterTourClasses();
    RegisterTourWindows();
    // The accounting entries: their classes and the module of their windows.
    RegisterEntriesWindows();
    RegisterEntriesWindowsModule();
    // the finance desk's windows
    RegisterFinanceDeskWindows();
    // The named queries' id source and the system's script functions that SQL templates call,
    // then the shell's own script functions and scheduled routines.
    SetupNamedSQL();
    RegisterFunctionsConst();
    RegisterShellProcs();
    RegisterZelmarMessageForms();
    // The tree's commands that add a node open the node dialog on it.
    TreeNodeDialogHook() = [](QWidget *owner, TpdTree *node, int mode) { return ExecuteTreeDlg(owner, node, mode); };
    // The registry browsers and the administrator's class windows.
    RegisterZelmarObjectBrowsers();
    RegisterZelmarClassBrowsers();
    RegisterZelmarMonitor();
    // The database-update window.
    RegisterZelmarDBUpdate();
    // The scheduler window.
    RegisterZelmarUpdateForms();
}
