// The windows of the aviation reference (module "avia_.bpl").
#include "avia_windows.h"

#include "avia_direction_forms.h"
#include "avia_norm_forms.h"
#include "avia_reference_forms.h"
#include "scs_avia_buch_spr_forms.h"
#include "scs_avia_contract_forms.h"
#include "scs_avia_diagram_forms.h"
#include "scs_avia_invoice_forms.h"

#include <flow/windows/flow_dlg_registry.h>
#include <reports/report_registry.h>
#include <reports/windows/reports_windows.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

namespace {

// Enters the window classes of two modules into the form, flow dialog and report registries, keyed
// by their class names. RegisterAviaWindowsModule pairs each module name with its registering
// function. RegisterAviaWindows fills the form registry and ends by calling
// RegisterScsAviaWindows, so the airline-side classes can be reached through either module name.
// The registrations written out here look their class up first, so that overlap adds no second
// entry.
void registerFormOnce(TFormClass cls, const QString &caption)
{
    // A class already found keeps the entry it has, and the caption passed now is dropped.
    if (!LookupFormClass(QLatin1String(cls->className())))
        RegisterFormClass(cls, caption);
}

} // namespace

void RegisterAviaWindows()
{
    registerFormOnce(&TFormAirport::staticMetaObject, QStringLiteral("Аэропорта"));
    // the class list is registered without a caption; its window has its own
    registerFormOnce(&TFormScsClass::staticMetaObject, QString());
    registerFormOnce(&TFormRegions::staticMetaObject, QStringLiteral("Регионы"));
    registerFormOnce(&TFormDirectionType::staticMetaObject, QStringLiteral("Тип направления"));
    registerFormOnce(&TFormFlightType::staticMetaObject, QStringLiteral("Типы рейсов"));
    registerFormOnce(&TFormFlight::staticMetaObject, QStringLiteral("Рейсы"));
    registerFormOnce(&TFormRoute::staticMetaObject, QStringLiteral("№ рейсов"));
    registerFormOnce(&TFormTypeVS::staticMetaObject, QStringLiteral("Типы ВС"));
    registerFormOnce(&TFormNumBort::staticMetaObject, QStringLiteral("№ бортов"));
    // The caption repeats that of TFormTypeVS; both are entered because the lookup goes by class
    // name, not by caption.
    registerFormOnce(&TFormOpzParamsVS::staticMetaObject, QStringLiteral("Типы ВС"));
    registerFormOnce(&TFormAviaMadedRoutePDO::staticMetaObject, QStringLiteral("Совершенные рейсы ПДО"));
    registerFormOnce(&TFormRouteSootv::staticMetaObject, QStringLiteral("Соответствие рейсов"));
    registerFormOnce(&TFormNaprRoute::staticMetaObject, QStringLiteral("Направления"));
    registerFormOnce(&TFormAviaGsmNormaDoc::staticMetaObject, QStringLiteral("Нормы расхода топлива"));
    registerFormOnce(&TFormAviaSpeedDoc::staticMetaObject, QStringLiteral("Технические скорости для порейсовой оплаты "));
    RegisterAviaNormDialogs();
    RegisterScsAviaWindows();
}

void RegisterAviaWindowsModule()
{
    // The two names are tested separately, so one being known already does not keep the other from
    // being entered.
    if (!IsModuleRegistered(QStringLiteral("avia_.bpl")))
        RegisterModule(QStringLiteral("avia_.bpl"), RegisterAviaWindows);
    if (!IsModuleRegistered(QStringLiteral("scs_avia_.bpl")))
        RegisterModule(QStringLiteral("scs_avia_.bpl"), RegisterScsAviaWindows);
}

void RegisterScsAviaWindows()
{
    // the windows show their own captions
    for (TFormClass cls : {&TFormScsAviaContract::staticMetaObject, &TFormScsAviaDiagramReport::staticMetaObject,
                           &TFormScsAviaInvoiceReport::staticMetaObject, &TFormScsAviaBuchSpr::staticMetaObject,
                           &TFormScsAviaBuchSprReport::staticMetaObject})
        registerFormOnce(cls, QString());
    // Dialogs have a registry and a lookup of their own, so registerFormOnce cannot serve for
    // them.
    for (TFormClass cls : {&TFormScsAviaContractDlg::staticMetaObject, &TFormScsAviaInvoiceDlg::staticMetaObject,
                           &TFormScsAviaInvoiceDlgPretenzie::staticMetaObject,
                           &TFormScsAviaBuchSprDlg::staticMetaObject})
        if (!FindFlowDlgForm(QLatin1String(cls->className()), true))
            RegisterFlowDlgForm(cls, QString());
    // This class was also entered as a form above; the report registry is separate and needs its
    // own test.
    if (!LookupReportClass(QLatin1String(TFormScsAviaBuchSprReport::staticMetaObject.className())))
        RegisterTemplateReport(&TFormScsAviaBuchSprReport::staticMetaObject, QString());
}
