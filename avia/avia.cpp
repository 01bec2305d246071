// Registration of the aviation classes.
#include "avia.h"

#include "avia_airport.h"

#include <core/sql/sql_factory.h>

void RegisterAviaClasses()
{
    RegisterClassOnce(&TpdRegions::staticMetaObject, QStringLiteral("Регионы"), &TdmRegions::staticMetaObject);
    RegisterClassOnce(&TpdAirport::staticMetaObject, QStringLiteral("Аэропорт"), &TSQLpdAirport::staticMetaObject);
    RegisterClassOnce(&TpdScsClass::staticMetaObject, QStringLiteral("Класс обслуживания"),
                      &TSQLpdScsClass::staticMetaObject);
}
