// The windows of the reference books (module "sprstd_.bpl").
#include "refbooks_windows.h"

#include "sprstd_city_dlg.h"
#include "sprstd_currency_dlg.h"
#include "sprstd_currency_form.h"
#include "sprstd_excel_import_forms.h"
#include "sprstd_ediz_forms.h"
#include "sprstd_geo_forms.h"
#include "sprstd_bank_account_forms.h"
#include "sprstd_org_dlg.h"
#include "sprstd_org_forms.h"
#include "sprstd_people_forms.h"
#include "sprstd_staff_dlg.h"
#include "sprstd_staff_forms.h"
#include "sprstd_user_forms.h"
#include "sprstd_kurs_forms.h"
#include "sprstd_kurs_import_forms.h"
#include "sprstd_constants_forms.h"
#include "sprstd_sequences_form.h"
#include "sprstd_small_list_forms.h"

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

#include <QCoreApplication>

namespace {

// The class name is the key, not the description. The lookup before the registration is what lets
// RegisterRefbooksWindows run again without adding a second entry.
void registerDialogOnce(TFormClass cls, const QString &description)
{
    if (!FindDialogFormClass(QLatin1String(cls->className()), true))
        RegisterDialogFormClass(cls, description);
}

// The same check against the registry of list windows, which is separate from that of the dialogs.
// Captions need not be unique: TFormCurrencyKurs and TFormCurrencyDetails share "Курсы валют", and
// both get in because their class names differ.
void registerFormOnce(TFormClass cls, const QString &caption)
{
    if (!LookupFormClass(QLatin1String(cls->className())))
        RegisterFormClass(cls, caption);
}

} // namespace

void RegisterRefbooksWindows()
{
    // A new window belongs in this function through the helper for its kind: registerDialogOnce
    // for a dialog, registerFormOnce for a list window. The organisations show the difference,
    // with TFormOrgDlg in one registry and TFormOrg in the other under the same caption.
    registerDialogOnce(&TFormCurrencyDlg::staticMetaObject, QStringLiteral("Валюта"));
    registerDialogOnce(&TFormCityDlg::staticMetaObject, QStringLiteral("Город"));
    registerFormOnce(&TFormCurrency::staticMetaObject, QStringLiteral("Валюты"));
    registerFormOnce(&TFormCountry::staticMetaObject, QStringLiteral("Страны"));
    registerFormOnce(&TFormCity::staticMetaObject, QStringLiteral("Города"));
    registerFormOnce(&TFormEDIZ::staticMetaObject, QStringLiteral("Единицы измерения"));
    registerFormOnce(&TFormEdizRecalc::staticMetaObject, QStringLiteral("Соотношение единиц измерения"));
    // the organisation dialog, people, banks and accounts
    registerDialogOnce(&TFormOrgDlg::staticMetaObject, QStringLiteral("Контрагенты"));
    registerFormOnce(&TFormPeople::staticMetaObject, QStringLiteral("Физические лица"));
    registerFormOnce(&TFormBanks::staticMetaObject, QStringLiteral("Банки"));
    registerFormOnce(&TFormOrgBankAcc::staticMetaObject, QStringLiteral("Банки организаций"));
    // An empty caption is passed on purpose of the entry only; the window sets its own title
    // "Корр. счета" when it is constructed.
    registerFormOnce(&TFormBankAccCorr::staticMetaObject, QString());
    registerFormOnce(&TFormBrowserKurs::staticMetaObject, QStringLiteral("Браузер - курсы валют"));
    registerFormOnce(&TFormKursType::staticMetaObject, QStringLiteral("Типы курсов"));
    registerFormOnce(&TFormCourseTypeTask::staticMetaObject, QStringLiteral("Настройка курсов"));
    registerFormOnce(&TFormCurrencyKurs::staticMetaObject, QStringLiteral("Курсы валют"));
    registerFormOnce(&TFormCurrencyDetails::staticMetaObject, QStringLiteral("Курсы валют"));
    registerDialogOnce(&TFormCurrencyKursDayAdd::staticMetaObject, QStringLiteral("Ежедневные курсы валют"));
    // the organisations list and the organisation groups
    registerFormOnce(&TFormOrg::staticMetaObject, QStringLiteral("Контрагенты"));
    registerFormOnce(&TFormOrgTree::staticMetaObject, QStringLiteral("Типы организаций"));
    registerFormOnce(&TFormOrgParams::staticMetaObject, QStringLiteral("Параметры организаций"));
    registerFormOnce(&TFormOrgParamsAndTree::staticMetaObject, QStringLiteral("Настройка параметров организации"));
    // the staff books; the employee dialog leaves the dialog registry when the program ends
    registerFormOnce(&TFormPost::staticMetaObject, QStringLiteral("Должности"));
    registerFormOnce(&TFormMol::staticMetaObject, QStringLiteral("МОЛы"));
    registerFormOnce(&TFormEmployesq::staticMetaObject, QStringLiteral("Сотрудники"));
    registerFormOnce(&TFormPdr::staticMetaObject, QStringLiteral("Подразделения"));
    registerFormOnce(&TFormEmployesSalaryFrez::staticMetaObject, QStringLiteral("Нерабочие дни"));
    // The check is written out here instead of using registerDialogOnce, because the post routine
    // has to be tied to a registration that really took place. The helper does not report that,
    // and adding the routine on each call would queue it several times. Qt runs it when the
    // application object is destroyed. The lambda captures nothing, as qAddPostRoutine takes a
    // plain function pointer.
    if (!FindDialogFormClass(QLatin1String(TFormEmployesDlg::staticMetaObject.className()), true)) {
        RegisterDialogFormClass(&TFormEmployesDlg::staticMetaObject, QStringLiteral("Сотрудники"));
        qAddPostRoutine([] { UnregisterDialogFormClass(&TFormEmployesDlg::staticMetaObject); });
    }
    // the users and groups
    registerFormOnce(&TFormUserGroups::staticMetaObject, QStringLiteral("Пользователи"));
    // the numerators
    registerFormOnce(&TFormSequences::staticMetaObject, QStringLiteral("Нумераторы"));
    // the small reference books
    registerFormOnce(&TFormBaseBuilding::staticMetaObject, QString());
    registerFormOnce(&TFormCurrier::staticMetaObject, QStringLiteral("Перевозчик"));
    registerFormOnce(&TFormTypeDostavka::staticMetaObject, QStringLiteral("Типы доставки"));
    registerFormOnce(&TFormOwnerAuto::staticMetaObject, QStringLiteral("Владелец транспорта"));
    registerFormOnce(&TFormObjectPriobretenia::staticMetaObject, QStringLiteral("Цель приобретения"));
    // the settings windows
    registerFormOnce(&TFormConstantsGlobal::staticMetaObject, QStringLiteral("Общие настройки"));
    registerFormOnce(&TFormConstantsBso::staticMetaObject, QStringLiteral("Настройки пользователя"));
    // the import definitions
    registerFormOnce(&TFormImportExcel::staticMetaObject, QStringLiteral("Загрузка из Excel"));
    // Unlike the registrations above, this call has no check in front of it, so it is made again
    // whenever the function is.
    InstallImportDialogs();
}

void RegisterRefbooksWindowsModule()
{
    // Only the function's address is stored under the module name, and no window class is
    // registered at this point. The check keeps the first entry when the function is called twice.
    // The name must be the same in both lines, or the check would not find the entry.
    if (!IsModuleRegistered(QStringLiteral("sprstd_.bpl")))
        RegisterModule(QStringLiteral("sprstd_.bpl"), RegisterRefbooksWindows);
}
