// Registration of the ticket sale reference books' windows.
#include "sales_windows.h"

#include "scs_type_pay_code_forms.h"

#include <sales/model/sales_model.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

void RegisterSalesWindows()
{
    RegisterSalesModelClasses();
    if (!LookupFormClass(QLatin1String(TFormScsTypePayCode::staticMetaObject.className())))
        RegisterFormClass(&TFormScsTypePayCode::staticMetaObject, QStringLiteral("Коды типов оплат"));
}

void RegisterSalesWindowsModule()
{
    // other libraries may enter functions under the same module name
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    RegisterModule(QStringLiteral("scs_sp_.bpl"), RegisterSalesWindows);
}
