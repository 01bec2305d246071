// Registration of the fiscal registrar client's windows.
#include "fiscal_windows.h"

#include "fin_check.h"
#include "fin_check_dlg.h"
#include "fin_check_dlg_short.h"
#include "fin_sales_register.h"
#include "form_base_sales_register_params.h"
#include "scs_check.h"
#include "scs_check_dlg.h"
#include "scs_check_report_dlg.h"

#include <fiscal/fiscal.h>

#include <forms/base/form_base_mdi.h>

// Installs the client's classes first, then enters its windows in two separate registries, one for
// ordinary forms and one for dialogs. Every step after RegisterFiscalClasses looks for an existing
// entry before adding its own, so a check register factory or window that is already there is
// kept.
void RegisterFiscalWindows()
{
    RegisterFiscalClasses();
    if (!FinCheckRegisterFactory())
        TFormFinCheckRegister::Install();
    const struct
    {
        const QMetaObject *cls;
        const char *caption;
    } forms[] = {{&TFormBaseSalesRegisterParams::staticMetaObject, "Параметры фискального регистратора"},
                 {&TFormFinCheck::staticMetaObject, "Список чеков"},
                 {&TFormScsCheck::staticMetaObject, "Квитанции на оплату"},
                 {&TFormScsCheckNotFiscal::staticMetaObject, "Квитанции на оплату"}};
    // The class name is the lookup key and the caption is only passed along, which is why two
    // forms can share the caption "Квитанции на оплату" and still be registered separately. The
    // captions hold Cyrillic, hence fromUtf8 for them.
    for (const auto &f : forms)
        if (!LookupFormClass(QLatin1String(f.cls->className())))
            RegisterFormClass(f.cls, QString::fromUtf8(f.caption));
    const struct
    {
        const QMetaObject *cls;
        const char *caption;
    } dialogs[] = {{&TFormFinCheckDlg::staticMetaObject, "Чеки"},
                   {&TFormFinCheckShortDlg::staticMetaObject, "Квитанции"},
                   {&TFormFinCheckShortNotCheckDlg::staticMetaObject, "Квитанции без чека"},
                   {&TFormScsCheckDlg::staticMetaObject, "Кассовый чек"},
                   {&TFormScsCheckReportDlg::staticMetaObject, "Кассовый отчет"}};
    for (const auto &f : dialogs)
        if (!FindDialogFormClass(QLatin1String(f.cls->className()), true))
            RegisterDialogFormClass(f.cls, QString::fromUtf8(f.caption));
}
