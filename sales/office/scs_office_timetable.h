// The airline's online timetable service as the ticket office knows it (its data types and the
// interface of its SOAP port), and the load of the flight timetable from an XML flight list.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TDMSession;

// Which board of an airport the service lists.
enum class TimeTableType { Arrival, Departure };

// One flight of a board; the times are date-times of the XML schema.
class Flight
{
public:
    QString FlightNumber;
    QString Airport;
    QDateTime ScheduleTime;
    QDateTime ExpectedTime;
    QDateTime ActualTime;
    QString Status;
    QString Aircraft;
};

using ArrayOfFlight = std::vector<std::unique_ptr<Flight>>;

// A board as the service answers it; it owns its flights and frees them with itself.
class TimeTableResponce
{
public:
    ArrayOfFlight Flights;
};

class Airport
{
public:
    QString IATA;
    QString Name;
};

using AirportsResponse = std::vector<std::unique_ptr<Airport>>;

// The interface of the service's SOAP port (document style, UTF-8), in the port's order. No
// routine of the system calls it; it stands for the airline's published contract.
class OnlineTimeTableSoap
{
public:
    virtual ~OnlineTimeTableSoap() = default;
    virtual std::unique_ptr<TimeTableResponce> GetTimeTable(const QString &Airport, TimeTableType Type_,
                                                            const QDateTime &ViewDate) = 0;
    virtual AirportsResponse GetAirportsList(const QString &Language) = 0;
};

// The service's XML namespace, the airline's to publish; the SOAP action of an operation is the
// namespace followed by the operation's name.
QString &OnlineTimeTableNamespace();
QString OnlineTimeTableSoapAction(const QString &operation);

// The flight timetable replaced from the flight list at the user's (else the global) setting
// SCS_PAY_TO_REPORT_PATH, its flights the nodes of the XPath in SCS_PAY_TO_REPORT_PARAM: when a
// node is selected every row goes (named text "DeleteAll") and each node becomes a row
// (attributes "Number", "From", "To", and "Date" by its first 10 characters as year-month-day).
// One transaction of the session, committed at the end; on any failure (a file that cannot be
// read, a date that does not convert) the session is rolled back and the failure raised.
// Answers the number of rows written; 0 when the XPath selects nothing (nothing changed).
int LoadFlightsTimeTableFromFile(TDMSession *session);
// The same from a flight list's text and an XPath.
int LoadFlightsTimeTableFromXml(TDMSession *session, const QByteArray &xml, const QString &xpath);
