// Registration of the aviation classes.
#include "avia.h"

#include "avia_airport.h"
#include "avia_direction.h"
#include "avia_flight.h"

#include <core/sql/sql_factory.h>

void RegisterAviaClasses()
{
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
}
