// The work date and work period rules of the status bar and the filter bar's period.
#pragma once

#include <QDate>
#include <QString>

class TDMSession;

// The period the filter bar's year, quarter and month boxes give. The year is the typed number,
// else the year of `from`, else of `to`; a quarter wins over a month (1 to 12, 0: none). Not
// valid when no year comes out.
struct TFilterPeriod
{
    bool valid = false;
    QDate from;
    QDate to;
};
TFilterPeriod FilterBarPeriod(const QString &year, const QString &quarter, int month, const QDate &from,
    const QDate &to);

// When the period's end lies before the work date the end is cleared; then a start after the
// work date becomes the work date.
void KeepPeriodAroundWorkDate(TDMSession *session);
// When the period's end lies before the work date the work date becomes the end; then a start
// after the work date becomes the work date.
void KeepWorkDateInPeriod(TDMSession *session);
// At login: a work date other than today becomes today and the period is kept around it.
void CheckWorkDate(TDMSession *session, const QDate &today);

// Date texts of the date boxes ("dd.MM.yyyy"); an empty or unreadable text is no date.
QDate WorkDateFromText(const QString &text);
QString WorkDateText(const QDate &date);
