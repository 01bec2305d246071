// Registration of the blank windows.
#include "bso_windows.h"

#include "bso_card_forms.h"
#include "bso_doc_new_dialogs.h"
#include "bso_doc_new_forms.h"
#include "bso_move_report_forms.h"
#include "bso_doc_in_forms.h"
#include "bso_range_forms.h"
#include "bso_doc_out_forms.h"
#include "bso_woff_num_forms.h"
#include "bso_nsi_forms.h"
#include "bso_pattern_forms.h"
#include "bso_report_forms.h"

#include <blanks/blanks.h>

#include <finance/model/finance_model.h>

#include <blanks/bso_nsi.h>

#include <reports/report_registry.h>
#include <reports/windows/reports_windows.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

#include <core/model/fw_registry.h>

#include <QCoreApplication>

namespace {

// Enters the blank windows and their data classes into the program's registries and takes the
// windows out again when the application ends. Two modules are announced by name, each with its
// own loader function, which registers data classes first and then the forms of its table and the
// related report windows and dialogs. A form whose class name is already registered is skipped, so
// a loader can be called again. Both loaders share one exit routine, which is added once and walks
// both tables.
struct TFormEntry
{
    TFormClass cls;
    const char *caption;
};

// registerForms and unregisterBsoForms both read this table, so a form added here is also taken
// out at exit. The invoice is absent because it belongs to the report registry and is handled
// separately in both places.
const TFormEntry OldModelForms[] = {
    {&TFormBsoForm::staticMetaObject, "Формы БСО"},
    {&TFormBsoType::staticMetaObject, "Типы БСО"},
    {&TFormBsoReasonWOff::staticMetaObject, "Причины списания БСО"},
    {&TFormBsoConst::staticMetaObject, "Настройка БСО"},
    {&TFormBsoCard::staticMetaObject, "Картотека БСО"},
    {&TFormBsoCardOrg::staticMetaObject, "Картотека БСО по организациям"},
    {&TFormBsoCardPdr::staticMetaObject, "Картотека БСО по внутренним подразделениям"},
    {&TFormRepActPresence::staticMetaObject, "Акт проверки наличия БСО"},
    {&TFormRepVedPresence::staticMetaObject, "Ведомость наличия БСО"},
    {&TFormInventarizationOpis::staticMetaObject, "Инвентаризационная опись"},
    {&TFormBsoDocIn::staticMetaObject, "Поступление БСО"},
    {&TFormBsoDocType::staticMetaObject, "Типы документов БСО"},
    {&TFormBsoDocOut::staticMetaObject, "Выбытие БСО"},
};

// Some captions repeat those of the old-model table, such as "Инвентаризационная опись". The two
// do not clash in registerForms, which tells forms apart by class name.
const TFormEntry NewModelForms[] = {
    {&TFormBsoCardNew::staticMetaObject, "Картотека БСО"},
    {&TFormBsoDocNew::staticMetaObject, "Движение БСО"},
    {&TFormBsoRepCardInt::staticMetaObject, "Карточка-справка"},
    {&TFormBsoRepBuckInt::staticMetaObject, "Приходно расходная книга по учету БСО"},
    {&TFormBSORepMoveInt::staticMetaObject, "Движение БСО"},
    {&TFormBSORepDiscardingInt::staticMetaObject, "Списание БСО"},
    {&TFormBSORepDiscardingTotalInt::staticMetaObject, "Итоговая ведомость списания БСО"},
    {&TFormBSORepMoveTotalInt::staticMetaObject, "Итоговая ведомость движения БСО"},
    {&TFormBsoRepPresenceInt::staticMetaObject, "Ведомость наличия БСО"},
    {&TFormBsoRepInventoryInt::staticMetaObject, "Инвентаризационная опись"},
    {&TFormBSORepMoveNumInt::staticMetaObject, "Движение бланка"},
};

void registerForms(const TFormEntry *begin, const TFormEntry *end)
{
    // An entry that is already registered keeps its first caption, since the lookup skips it
    // instead of replacing it.
    for (const TFormEntry *f = begin; f != end; ++f)
        if (!LookupFormClass(QLatin1String(f->cls->className())))
            RegisterFormClass(f->cls, QString::fromUtf8(f->caption));
}

// The windows leave the form registry when the program ends.
void unregisterBsoForms()
{
    // Both tables are walked whichever loader ran, so classes of a module that was not loaded are
    // passed here too.
    for (const TFormEntry &f : OldModelForms)
        UnregisterFormClass(f.cls);
    for (const TFormEntry &f : NewModelForms)
        UnregisterFormClass(f.cls);
    UnregisterReportForm(&TFormRepInvoice::staticMetaObject);
    UnregisterBsoMoveReportForms();
}

void addPostRoutineOnce()
{
    static bool added = false;
    // Without an application object nothing is added and the flag stays false, so a later call can
    // still do it. Once set, the flag keeps the second loader from queuing the routine again.
    if (!added && QCoreApplication::instance()) {
        // Qt runs post routines while the application object is being destroyed, before static
        // objects of the program go.
        qAddPostRoutine(unregisterBsoForms);
        added = true;
    }
}

} // namespace

void RegisterBsoWindows()
{
    RegisterBsoClasses();
    // the forms list finds the blank form's class by name
    RegisterPDClassOnce(&TpdBSOForm::staticMetaObject, QStringLiteral("Формы БСО"));
    // and the kinds list its classes
    RegisterPDClassOnce(&TpdBsoDocType::staticMetaObject, QStringLiteral("Типы документов БСО"));
    RegisterPDClassOnce(&TpdBsoDocTypeList::staticMetaObject, QStringLiteral("Типы документов БСО"));
    registerForms(std::begin(OldModelForms), std::end(OldModelForms));
    RegisterBsoMoveReportForms();
    RegisterBsoDocInForms();
    RegisterBsoDocOutForms();
    RegisterBsoWoffNumForms();
    // the invoice is opened by the document dialogs through the report registry
    RegisterReportsWindows();
    // The same lookup before registering as in registerForms, but against the report registry.
    if (!LookupReportClass(QLatin1String(TFormRepInvoice::staticMetaObject.className())))
        RegisterTemplateReport(&TFormRepInvoice::staticMetaObject, QStringLiteral("Приходно-расходная накладная"));
    addPostRoutineOnce();
}

// Stands on its own: it calls RegisterReportsWindows and adds the exit routine itself, so the
// old-model loader need not have run before it.
void RegisterBsoNewWindows()
{
    RegisterBsoNewClasses();
    // the documents' accounting fields refer to balance accounts and analytics
    RegisterFinanceModelClasses();
    registerForms(std::begin(NewModelForms), std::end(NewModelForms));
    RegisterReportsWindows();
    RegisterBsoDocNewDialogs();
    addPostRoutineOnce();
}

void RegisterBsoWindowsModule()
{
    // The loader is handed over as a function pointer; none of its registrations happen in this
    // call.
    if (!IsModuleRegistered(QStringLiteral("bso_.bpl")))
        RegisterModule(QStringLiteral("bso_.bpl"), RegisterBsoWindows);
    if (!IsModuleRegistered(QStringLiteral("bso_new_.bpl")))
        RegisterModule(QStringLiteral("bso_new_.bpl"), RegisterBsoNewWindows);
}
