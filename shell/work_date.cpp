// The work date and work period rules of the status bar and the filter bar's period.
#include "work_date.h"

#include <core/base/fw_types.h>
#include <refbooks/sprstd_constants.h>

namespace {

// A stored bound is set when it is a real date (the cleared end is 0, the unset bound -700000).
bool workPeriodBoundSet(TDateTime bound)
{
    return bound.value > 0;
}

} // namespace

TFilterPeriod FilterBarPeriod(const QString &year, const QString &quarter, int month, const QDate &from,
    const QDate &to)
{
    TFilterPeriod period;
    bool ok = false;
    // The typed year wins; an empty, unreadable or zero one falls back to the year of from, then
    // of to.
    int y = year.trimmed().toInt(&ok);
    if (!ok)
        y = 0;
    if (y == 0 && from.isValid())
        y = from.year();
    if (y == 0 && to.isValid())
        y = to.year();
    if (y == 0)
        return period;
    // Zero stands for "no month", which later widens to the whole year.
    int first = month > 0 && month <= 12 ? month : 0;
    int last = first;
    // A quarter overrides the month: 2 gives months 4 to 6. Unreadable text counts as the first
    // quarter.
    if (!quarter.trimmed().isEmpty()) {
        int q = quarter.trimmed().toInt(&ok);
        if (!ok)
            q = 1;
        first = 3 * q - 2;
        last = 3 * q;
    }
    if (first == 0) {
        first = 1;
        last = 12;
    }
    period.from = QDate(y, first, 1);
    const QDate lastMonth(y, last, 1);
    // February 2024 has 29 days, so 1 February plus 28 gives the 29th.
    period.to = lastMonth.addDays(lastMonth.daysInMonth() - 1);
    // Quarter 5 would start in month 13, which makes both dates invalid and the period with them.
    period.valid = period.from.isValid() && period.to.isValid();
    return period;
}

void KeepPeriodAroundWorkDate(TDMSession *session)
{
    const TDateTime work = GetDateWork(session);
    TDateTime begin = GetDateWPeriodBegin(session);
    TDateTime end = GetDateWPeriodEnd(session);
    // An end already passed is cleared, leaving the period open.
    if (workPeriodBoundSet(end) && end < work)
        SetDateWPeriod(session, begin, TDateTime(0));
    // Read again, since the call above may have changed the bounds.
    begin = GetDateWPeriodBegin(session);
    end = GetDateWPeriodEnd(session);
    if (workPeriodBoundSet(begin) && begin > work)
        SetDateWPeriod(session, work, end);
}

void KeepWorkDateInPeriod(TDMSession *session)
{
    const TDateTime end = GetDateWPeriodEnd(session);
    if (workPeriodBoundSet(end) && end < GetDateWork(session))
        SetDateWork(session, end);
    // Checked last, so the beginning wins if the bounds are crossed: begin 10, end 5 and work day
    // 7 give 5, then 10.
    const TDateTime begin = GetDateWPeriodBegin(session);
    if (workPeriodBoundSet(begin) && begin > GetDateWork(session))
        SetDateWork(session, begin);
}

void CheckWorkDate(TDMSession *session, const QDate &today)
{
    if (GetDateWork(session).toDate() != today) {
        SetDateWork(session, TDateTime::fromDate(today));
        KeepPeriodAroundWorkDate(session);
    }
    // The handler runs even when the date was already today's.
    if (OnWorkDateChange())
        OnWorkDateChange()();
}

QDate WorkDateFromText(const QString &text)
{
    // Text that does not fit gives an invalid date, which WorkDateText shows as empty.
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

QString WorkDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
