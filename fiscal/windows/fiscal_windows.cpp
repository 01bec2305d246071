// Registration of the fiscal registrar client's windows.
#include "fiscal_windows.h"

#include "fin_sales_register.h"
#include "form_base_sales_register_params.h"

#include <fiscal/fiscal.h>

#include <forms/form_base_mdi.h>

void RegisterFiscalWindows()
{
    RegisterFiscalClasses();
    if (!FinCheckRegisterFactory())
        TFormFinCheckRegister::Install();
    const QMetaObject *cls = &TFormBaseSalesRegisterParams::staticMetaObject;
    if (!LookupFormClass(QLatin1String(cls->className())))
        RegisterFormClass(cls, QStringLiteral("Параметры фискального регистратора"));
}
