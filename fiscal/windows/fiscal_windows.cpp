// Registration of the fiscal registrar client's windows.
#include "fiscal_windows.h"

#include "fin_check.h"
#include "fin_check_dlg.h"
#include "fin_check_dlg_short.h"
#include "fin_check_report.h"
#include "fin_check_report_dlg.h"
#include "fin_sales_register.h"
#include "form_base_sales_register_params.h"
#include "scs_check.h"
#include "scs_check_dlg.h"
#include "scs_check_report_dlg.h"

#include <fiscal/fiscal.h>

#include <flow/windows/flow_dlg_registry.h>
#include <forms/base/form_base_mdi.h>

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
                 {&TFormScsCheckNotFiscal::staticMetaObject, "Квитанции на оплату"},
                 {&TFormFinCheckReport::staticMetaObject, "Кассовые отчеты"}};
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
                   {&TFormScsCheckReportDlg::staticMetaObject, "Кассовый отчет"},
                   {&TFormFinCheckReportDlg::staticMetaObject, "Кассовый отчет"}};
    for (const auto &f : dialogs)
        if (!FindDialogFormClass(QLatin1String(f.cls->className()), true))
            RegisterDialogFormClass(f.cls, QString::fromUtf8(f.caption));
    // The finance check report and the check dialogs it opens through the document operations,
    // which find a process's dialog in the document flow's registry.
    const struct
    {
        const QMetaObject *cls;
        const char *caption;
    } flowDialogs[] = {{&TFormFinCheckReportDlg::staticMetaObject, "Кассовый отчет"},
                       {&TFormFinCheckDlg::staticMetaObject, "Чеки"},
                       {&TFormFinCheckShortDlg::staticMetaObject, "Квитанции"},
                       {&TFormFinCheckShortNotCheckDlg::staticMetaObject, "Квитанции без чека"},
                       {&TFormScsCheckReportDlg::staticMetaObject, "Кассовый отчет"},
                       {&TFormScsCheckDlg::staticMetaObject, "Кассовый чек"}};
    for (const auto &f : flowDialogs)
        if (!FindFlowDlgForm(QLatin1String(f.cls->className()), true))
            RegisterFlowDlgForm(f.cls, QString::fromUtf8(f.caption));
}
