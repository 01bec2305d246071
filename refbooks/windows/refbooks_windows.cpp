// The windows of the reference books (module "sprstd_.bpl").
#include "refbooks_windows.h"

#include "sprstd_city_dlg.h"
#include "sprstd_currency_dlg.h"

#include <forms/form_base_mdi.h>
#include <forms/module_loader.h>

namespace {

void registerDialogOnce(TFormClass cls, const QString &description)
{
    if (!FindDialogFormClass(QLatin1String(cls->className()), true))
        RegisterDialogFormClass(cls, description);
}

} // namespace

void RegisterRefbooksWindows()
{
    registerDialogOnce(&TFormCurrencyDlg::staticMetaObject, QStringLiteral("Валюта"));
    registerDialogOnce(&TFormCityDlg::staticMetaObject, QStringLiteral("Город"));
}

void RegisterRefbooksWindowsModule()
{
    if (!IsModuleRegistered(QStringLiteral("sprstd_.bpl")))
        RegisterModule(QStringLiteral("sprstd_.bpl"), RegisterRefbooksWindows);
}
