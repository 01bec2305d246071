// The mapper of the flight timetable.
#include "scs_dm_sql_flights_timetable.h"

#include "scs_pd_flights_timetable.h"

// Binds a flight's number, its two end points and its date to the timetable columns. The end
// points are kept as plain text, with no reference to another class.
TSQLpdFlightsTimeTable::TSQLpdFlightsTimeTable(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFlightsTimeTable::staticMetaObject;
    AddField(c, QStringLiteral("FlightNumber"), QStringLiteral("flight_num"), QString(), 250);
    AddField(c, QStringLiteral("OrigFrom"), QStringLiteral("orig_from"), QString(), 100);
    AddField(c, QStringLiteral("DestTo"), QStringLiteral("dest_to"), QString(), 100);
    AddField(c, QStringLiteral("FlightDate"), QStringLiteral("flight_dat"));
}
