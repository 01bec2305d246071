// The registration function of the form framework.
#include "forms_registration.h"

#include <forms/exports/form_base_exp_dbf.h>
#include <forms/base/form_browser.h>
#include <forms/base/form_progress.h>
#include <forms/base/localization_res.h>
#include <forms/base/nsi_lists.h>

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
