// The registration function of the form framework.
#include "forms_registration.h"

#include "localization_res.h"
#include "nsi_lists.h"

void RegisterForms()
{
    RegisterCustomResourceStrings();
    // the lookup edit's lists and buttons
    RegisterNsiLists();
}
