// The registration function of the form framework.
#include "forms_registration.h"

#include "localization_res.h"

void RegisterForms()
{
    RegisterCustomResourceStrings();
}
