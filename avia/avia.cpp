// Registration of the aviation classes.
#include "avia.h"

#include "avia_aircraft.h"
#include "avia_airport.h"
#include "avia_direction.h"
#include "avia_flight.h"
#include "avia_pd_gsm_norma_doc.h"
#include "avia_pd_speed_doc.h"

#include <core/sql/sql_factory.h>

// Ties the aviation object classes to the mapper classes that read and write their rows, and gives
// them their captions. Loading code depends on these pairs: mapperOf in avia_aircraft.cpp asks for
// the mapper of an object class and casts the result, so registration has to run before the first
// load or list. Just static meta-objects are handed over; no aviation object is created here.
// Calling it again is allowed, as all pairs but the last go through RegisterClassOnce and the last
// is guarded by a lookup.
void RegisterAviaClasses()
{
    // The mapper in the third argument must be the type that the loading code casts to. That cast
    // is unchecked, so two swapped mappers would still compile.
    RegisterClassOnce(&TpdRegions::staticMetaObject, QStringLiteral("Регионы"), &TdmRegions::staticMetaObject);
    RegisterClassOnce(&TpdAirport::staticMetaObject, QStringLiteral("Аэропорт"), &TSQLpdAirport::staticMetaObject);
    RegisterClassOnce(&TpdScsClass::staticMetaObject, QStringLiteral("Класс обслуживания"),
                      &TSQLpdScsClass::staticMetaObject);
    RegisterClassOnce(&TpdDirectionType::staticMetaObject, QStringLiteral("Тип направления"),
                      &TSQLpdDirectionType::staticMetaObject);
    RegisterClassOnce(&TpdFlightType::staticMetaObject, QStringLiteral("Типы рейсов"), &TSQLpdFlightType::staticMetaObject);
    RegisterClassOnce(&TpdFlight::staticMetaObject, QStringLiteral("Рейсы"), &TSQLpdFlight::staticMetaObject);
    RegisterClassOnce(&TpdNaprRoute::staticMetaObject, QStringLiteral("Направления"), &TSQLNaprRoute::staticMetaObject);
    RegisterClassOnce(&TpdCountryRoute::staticMetaObject, QStringLiteral("Страны в направлениях"),
                      &TSQLCountryRoute::staticMetaObject);
    RegisterClassOnce(&TpdTypeVS::staticMetaObject, QStringLiteral("Типы ВС"), &TSQLPDTypeVS::staticMetaObject);
    RegisterClassOnce(&TpdNumBort::staticMetaObject, QStringLiteral("№ бортов"), &TSQLpdNumBort::staticMetaObject);
    // Shares its caption with TpdTypeVS above, so a caption does not identify a class; the
    // meta-object does.
    RegisterClassOnce(&TpdOpzParamsVs::staticMetaObject, QStringLiteral("Типы ВС"), &TdmOpzParamsVs::staticMetaObject);
    RegisterClassOnce(&TpdRoute::staticMetaObject, QStringLiteral("№ рейсов"), &TSQLRoute::staticMetaObject);
    RegisterClassOnce(&TpdRouteSootv::staticMetaObject, QStringLiteral("Соответствие рейсов"),
                      &TSQLERouteSootv::staticMetaObject);
    RegisterClassOnce(&TpdRoutePDO::staticMetaObject, QStringLiteral("Совершенные рейсы ПДО"),
                      &TdmRoutePdo::staticMetaObject);
    // The fuel and speed norm documents; the speed rows have a mapper but no registered class.
    RegisterClassOnce(&TpdAviaGsmNormaDoc::staticMetaObject, QStringLiteral("Документ норма расхода топлива"),
                      &TdmAviaGsmNormaDoc::staticMetaObject);
    RegisterClassOnce(&TpdAviaGsmNormaDocLine::staticMetaObject, QStringLiteral("Линии документа нормы расхода топлива"),
                      &TdmAviaGsmNormaDocLine::staticMetaObject);
    RegisterClassOnce(&TpdAviaGsmNorma::staticMetaObject, QStringLiteral("Норма расхода топлива"),
                      &TdmAviaGsmNorma::staticMetaObject);
    RegisterClassOnce(&TpdAviaSpeedDoc::staticMetaObject, QStringLiteral("Технические скорости для порейсовой оплаты"),
                      &TdmAviaSpeedDoc::staticMetaObject);
    RegisterClassOnce(&TpdAviaSpeedDocLine::staticMetaObject,
                      QStringLiteral("Технические скорости для порейсовой оплаты - линии"),
                      &TdmAviaSpeedDocLine::staticMetaObject);
    // RegisterClasses is called directly here, so the lookup does the once-only check: the pair is
    // added if the factory has no mapper for TpdAviaSpeedNorma yet, and a second call changes
    // nothing.
    if (!TSQLObjectFactory::Instance()->GetDMClass(&TpdAviaSpeedNorma::staticMetaObject))
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdAviaSpeedNorma::staticMetaObject,
                                                       &TdmAviaSpeedNorma::staticMetaObject);
}
