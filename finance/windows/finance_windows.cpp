// Registration of the finance desk's windows.
#include "finance_windows.h"

#include "fin_type_pay_forms.h"

#include <finance/model/finance_model.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

void RegisterFinanceWindows()
{
    RegisterFinanceModelClasses();
    if (!LookupFormClass(QLatin1String(TFormTypePay::staticMetaObject.className())))
        RegisterFormClass(&TFormTypePay::staticMetaObject, QStringLiteral("Типы оплат"));
}

void RegisterFinanceWindowsModule()
{
    // other libraries may enter functions under the same module name
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    RegisterModule(QStringLiteral("scs_.bpl"), RegisterFinanceWindows);
}
