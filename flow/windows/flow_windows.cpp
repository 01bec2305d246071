// The windows of the document flow (module "flow_.bpl").
#include "flow_windows.h"

#include "flow_dlg_registry.h"
#include "flow_doc_dialogs.h"
#include "flow_doc_log_form.h"
#include "flow_exchange_forms.h"
#include "flow_exchange_log_forms.h"
#include "flow_exchange_windows.h"
#include "flow_process_in_forms.h"
#include "flow_process_out_forms.h"
#include "flow_task_forms.h"
#include "flow_condition_forms.h"
#include "flow_script_executive.h"
#include "flow_pattern_forms.h"
#include "flow_monitor_forms.h"
#include "flow_address_forms.h"
#include "flow_pattern_dlg.h"

#include <forms/base/module_loader.h>

void RegisterFlowWindows()
{
    // The flag is a local static, so it lasts as long as the program does and is shared by callers
    // that come through the module table and callers that call the function directly.
    static bool registered = false;
    if (registered)
        return;
    // Set before the groups are called, so a call that comes back here from one of them returns at
    // once and starts no second round.
    registered = true;
    // Each group of windows registers itself here, one call per group.
    RegisterFlowOperationHooks();
    RegisterFlowProcessOutForms();
    RegisterFlowExchangeWindows();
    RegisterFlowDocDialogs();
    RegisterFlowDocLogForm();
    RegisterFlowExchangeForms();
    RegisterFlowTaskForms();
    RegisterFlowProcessInForms();
    RegisterFlowConditionForms();
    RegisterFlowScriptExecutive();
    RegisterFlowExchangeLogForms();
    RegisterFlowPatternForms();
    RegisterFlowMonitorForms();
    RegisterFlowAddressForms();
    RegisterFlowPatternDlg();
}

void RegisterFlowWindowsModule()
{
    // Only the address of RegisterFlowWindows goes into the table, so no window is registered by
    // this call. The check keeps a repeated call from entering the same module name again.
    if (!IsModuleRegistered(QStringLiteral("flow_.bpl")))
        RegisterModule(QStringLiteral("flow_.bpl"), RegisterFlowWindows);
}
