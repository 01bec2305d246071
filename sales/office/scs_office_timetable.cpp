// The airline timetable service's namespace and the load of the flight timetable.
#include "scs_office_timetable.h"

#include "scs_office_print_confirm.h"

#include <flow/exchange/flow_web_xml.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/scs_pd_flights_timetable.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>

#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace {

// The first 10 characters of a "Date" attribute as year-month-day ("2024-03-05", the month and
// day may lack their leading zero); the user's date format plays no part. A text that is no
// such date raises the conversion error.
TDateTime flightDate(const QString &attribute)
{
    static const QRegularExpression ymd(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QString text = attribute.left(10);
    const QRegularExpressionMatch match = ymd.match(text);
    const QDate date = match.hasMatch()
        ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
        : QDate();
    if (!date.isValid())
        throw EFWError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid date"));
    return TDateTime::fromDate(date);
}

// The flight list's bytes, no more than the flight lists of the ticket office may hold.
QByteArray flightListFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
    if (file.size() > ScsFlightListMaxBytes())
        throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" слишком велик"));
    return file.read(ScsFlightListMaxBytes());
}

} // namespace

QString &OnlineTimeTableNamespace()
{
    static QString ns = QStringLiteral("urn:zelmar3:OnlineTimeTable/");
    return ns;
}

QString OnlineTimeTableSoapAction(const QString &operation)
{
    return OnlineTimeTableNamespace() + operation;
}

int LoadFlightsTimeTableFromFile(TDMSession *session)
{
    const QString path = GetUserOrGlobalConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_PATH")).trimmed();
    return LoadFlightsTimeTableFromXml(session, flightListFile(path),
                                       GetConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_PARAM")).trimmed());
}

int LoadFlightsTimeTableFromXml(TDMSession *session, const QByteArray &xml, const QString &xpath)
{
    const XmlDocumentPtr doc = XmlLoadReply(xml);
    const QList<xmlNodePtr> nodes = XmlSelectNodes(doc.get(), xpath);
    if (nodes.isEmpty())
        return 0;
    try {
        OpenSQLFile(session, &TpdFlightsTimeTable::staticMetaObject, nullptr, QVariant(), QVariant(),
                    QStringLiteral("DeleteAll"));
        for (xmlNodePtr node : nodes) {
            TpdFlightsTimeTable row(session);
            row.SetFlightNumber(XmlGetAttribute(node, QStringLiteral("Number")));
            row.SetOrigFrom(XmlGetAttribute(node, QStringLiteral("From")));
            row.SetDestTo(XmlGetAttribute(node, QStringLiteral("To")));
            row.SetFlightDate(flightDate(XmlGetAttribute(node, QStringLiteral("Date"))));
            row.Save();
        }
        session->Commit();
    } catch (...) {
        session->Rollback();
        throw;
    }
    return int(nodes.size());
}
