// Registration of the finance desk's windows.
#include "finance_desk_windows.h"

#include "fin_book_forms.h"
// the currency conversion dialogs
#include "fin_conv_dlgs.h"
#include "fin_desk_forms.h"
// the budget and calculation-type forms
#include "fin_budget_forms.h"

#include <finance/model/finance_model.h>

#include <flow/windows/flow_dlg_registry.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

namespace {

struct TFormEntry
{
    // The form's static meta-object, whose className() is the name the registration loop looks up.
    // A form class without Q_OBJECT would hand over its base's meta-object and so be looked up
    // under the base's name.
    TFormClass cls;
    // UTF-8 text; nullptr means no caption and is registered as an empty string.
    const char *caption;
};

// Captions need not be unique: "Основания" stands for both TFormFinContractParented and
// TFormFinFoundation, which only the class name tells apart.
const TFormEntry DeskForms[] = {
    {&TFormFinRaboty::staticMetaObject, "Полученные услуги"},
    {&TFormFinUslugi::staticMetaObject, "Оказанные услуги"},
    {&TFormScsSpUslugi::staticMetaObject, "Услуги"},
    {&TFormFinAnalytics::staticMetaObject, "Дополнительные аналитики"},
    {&TFormFinArticle::staticMetaObject, "Финансовые статьи"},
    {&TFormBalanceArticle::staticMetaObject, "План счетов"},
    {&TFormWireBalanceArticle::staticMetaObject, "План счетов для проводок"},
    {&TFormBankService::staticMetaObject, "Настройка банка"},
    {&TFormFinContractParented::staticMetaObject, "Основания"},
    {&TFormMainOrg::staticMetaObject, "Собственные организации"},
    {&TFormMoneyControl::staticMetaObject, "Баланс с организацией"},
    {&TFormTmc::staticMetaObject, "ТМЦ"},
    {&TFormWireNSIDict::staticMetaObject, "Аналитики "},
    {&TFormConstBankKassa::staticMetaObject, "Настройка Банк/Касса"},
    {&TFormFinConstants::staticMetaObject, "Константы финансового учёта"},
    {&TFormFinDebt::staticMetaObject, "Таблица баланса"},
    {&TFormFinDiscountType::staticMetaObject, nullptr},
    {&TFormFinDocReestr::staticMetaObject, "Экспорт финансовых документов"},
    {&TFormFinEntContract::staticMetaObject, nullptr},
    {&TFormFinFoundation::staticMetaObject, "Основания"},
    {&TFormFinAnalitica::staticMetaObject, "Дополнительные аналитики"},
};

// Runs once directly and again whenever a module loader calls it, so everything below the flag
// must happen a single time while the model classes are renewed on each call.
void registerDesk()
{
    // the model's classes each time: a new session's mappers come from them
    RegisterFinanceModelClasses();
    static bool registered = false;
    if (registered)
        return;
    // Set before the work, so a nested call made during registration returns at the check above.
    registered = true;
    // A class name already registered keeps its existing entry, and the row here is skipped.
    for (const TFormEntry &f : DeskForms)
        if (!LookupFormClass(QLatin1String(f.cls->className())))
            RegisterFormClass(f.cls, f.caption ? QString::fromUtf8(f.caption) : QString());
    // The dialogs go to the flow dialog registry without a lookup first; only the flag above keeps
    // them from being registered twice.
    RegisterFlowDlgForm(&TFormFinContractParentedDlg::staticMetaObject, QStringLiteral("Договор"));
    RegisterFlowDlgForm(&TFormFinDocReestrDlg::staticMetaObject, QStringLiteral("Экспорт финансовых документов"));
    // the currency conversion dialogs
    RegisterFinConvDialogs();
    // the budget and calculation-type forms
    RegisterFinBudgetForms();
}

} // namespace

void RegisterFinanceDeskWindows()
{
    // Stands before the guard so that a repeated call still renews the model classes.
    registerDesk();
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    // All six module names share one callback, so whichever is loaded brings in the whole desk,
    // not just its own forms.
    for (const char *module : {"sprstd_fin_.bpl", "fin_.bpl", "fin_optional_.bpl", "fin_ent_.bpl", "scs_.bpl",
                               "scs_sp_.bpl"})
        RegisterModule(QLatin1String(module), registerDesk);
}
