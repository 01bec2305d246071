// The windows of the aviation reference (module "avia_.bpl").
#include "avia_windows.h"

#include "avia_direction_forms.h"
#include "avia_norm_forms.h"
#include "avia_reference_forms.h"

#include <forms/form_base_mdi.h>
#include <forms/module_loader.h>

namespace {

void registerFormOnce(TFormClass cls, const QString &caption)
{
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
    registerFormOnce(&TFormOpzParamsVS::staticMetaObject, QStringLiteral("Типы ВС"));
    registerFormOnce(&TFormAviaMadedRoutePDO::staticMetaObject, QStringLiteral("Совершенные рейсы ПДО"));
    registerFormOnce(&TFormRouteSootv::staticMetaObject, QStringLiteral("Соответствие рейсов"));
    registerFormOnce(&TFormNaprRoute::staticMetaObject, QStringLiteral("Направления"));
    registerFormOnce(&TFormAviaGsmNormaDoc::staticMetaObject, QStringLiteral("Нормы расхода топлива"));
    registerFormOnce(&TFormAviaSpeedDoc::staticMetaObject, QStringLiteral("Технические скорости для порейсовой оплаты "));
    RegisterAviaNormDialogs();
}

void RegisterAviaWindowsModule()
{
    if (!IsModuleRegistered(QStringLiteral("avia_.bpl")))
        RegisterModule(QStringLiteral("avia_.bpl"), RegisterAviaWindows);
}
