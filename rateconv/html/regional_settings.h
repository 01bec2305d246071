// The Russian regional date rules of the machines the converter runs on.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// Short date "DD.MM.YYYY", the long form "d mmmm yyyy" with Russian month names, and the
// reading of a short date as the regional settings read it. One place for all of them, so
// that the command line, the page date and the rates text agree.
class TRegionalSettings
{
public:
    // "DD.MM.YYYY".
    static QString ShortDate(const QDate &date);
    // "d mmmm yyyy": the day without a leading zero, the month name, the four-digit year,
    // for example "18 Ноября 2004".
    static QString LongDate(const QDate &date);
    // The full month name (1 to 12) used by LongDate.
    static QString LongMonthName(int month);
    // Reads day, month and year separated by ".": one or two digits for day and month; a
    // four-digit year, a year of one or two digits placed within the hundred years that begin
    // fifty years before the current year, or no year (the current year). Blanks may stand
    // before and after the date, nothing else. Returns an invalid date when it cannot be read.
    static QDate ParseShortDate(QStringView text, int currentYear);
    static QDate ParseShortDate(QStringView text);
};
