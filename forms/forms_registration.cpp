// The registration function of the form framework.
#include "forms_registration.h"

#include "form_base_exp_dbf.h"
#include "form_browser.h"
#include "form_progress.h"
#include "localization_res.h"
#include "nsi_lists.h"

#include <core/system/sys_common.h>

void RegisterForms()
{
    RegisterCustomResourceStrings();
    // the lookup edit's lists and buttons
    RegisterNsiLists();
    // the browsers and the DBF export
    RegisterBrowserForms();
    RegisterExpDbfForm();
    // the progress window of long operations, unless the program has its own
    if (!WaitWindowHooks().show && !WaitWindowHooks().hide)
        InstallProgressWindow();
}
