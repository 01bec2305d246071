// The flight timetable that the ticket office fills from the airline's timetable service.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

// Holds one timetable row as four plain values, the flight number, origin, destination and date,
// which are also reachable by name as Qt properties. The list below names this class as its row
// class, and its typed GetCurrent relies on that.
class TpdFlightsTimeTable : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Расписание рейсов")
    Q_PROPERTY(QString FlightNumber READ FlightNumber WRITE SetFlightNumber)
    Q_PROPERTY(QString OrigFrom READ OrigFrom WRITE SetOrigFrom)
    Q_PROPERTY(QString DestTo READ DestTo WRITE SetDestTo)
    Q_PROPERTY(TDateTime FlightDate READ FlightDate WRITE SetFlightDate)
public:
    Q_INVOKABLE explicit TpdFlightsTimeTable(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    SCS_TEXT(FlightNumber, m_flightNumber)
    SCS_TEXT(OrigFrom, m_origFrom)
    SCS_TEXT(DestTo, m_destTo)
    SCS_DATE(FlightDate, m_flightDate)

private:
    QString m_flightNumber;
    QString m_origFrom;
    QString m_destTo;
    TDateTime m_flightDate;
};

class TpdFlightsTimeTableList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlightsTimeTableList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        // Rows are made from this meta-object. GetCurrent casts without a check, so naming another
        // class here would make it return pointers of the wrong type.
        SetPDClass(&TpdFlightsTimeTable::staticMetaObject);
    }
    TpdFlightsTimeTable *GetCurrent() const { return static_cast<TpdFlightsTimeTable *>(TPDList::GetCurrent()); }
};
