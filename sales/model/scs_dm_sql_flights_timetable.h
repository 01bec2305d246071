// The mapper of the flight timetable (table scs_flights_timetable).
#pragma once

#include <core/system/form_dm_nsi.h>

// Maps timetable rows, supplying the table and key names to the base mapper, while the constructor
// adds the remaining columns.
class TSQLpdFlightsTimeTable : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    // Q_INVOKABLE lets Qt create the mapper through its meta-object; a changed signature would
    // break that only at run time.
    Q_INVOKABLE explicit TSQLpdFlightsTimeTable(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_flights_timetable"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
};
