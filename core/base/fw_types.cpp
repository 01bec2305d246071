// Object ids and date/time kinds, and their QVariant conversions.
#include "fw_types.h"

#include "fw_exceptions.h"
#include "fw_ids.h"

#include <cmath>
#include <ctime>

namespace {
// Converts ids and day-number dates to and from Qt types and makes them convertible inside
// QVariant. A date is the count of days from kEpoch and the time of day a fraction, so 1.25 is 31
// December 1899, 06:00. The date and time methods rest on the free functions between day numbers
// and Qt dates, and the converters installed by fwRegisterTypes call those methods in turn. No
// time zone is kept: the number holds the clock reading as it stands. fwRegisterTypes has to run
// before a QVariant can use these conversions.
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

void fwIdOutOfRange()
{
    throw EFWError(QStringLiteral("Идентификатор вне допустимого диапазона"));
}

TObjectID TObjectID::fromDouble(double value)
{
    // The id counts ten-thousandths, so 1.23456 scales to 12345.6 and rounds to 12346.
    const double scaled = std::round(value * 10000.0);
    // 2^63: the first value the 64-bit integer cannot hold (NaN fails the test as well).
    if (!(std::fabs(scaled) < 9223372036854775808.0))
        fwIdOutOfRange();
    return fromRaw(qint64(scaled));
}

double fwDateToDays(const QDate &d)
{
    // An invalid date gives 0, the same number as the epoch itself.
    if (!d.isValid())
        return 0;
    return double(kEpoch.daysTo(d));
}

QDate fwDaysToDate(double days)
{
    // The nudge of 1e-9 day, about 0.09 ms, lifts a number that arithmetic left just under a whole
    // day: 44999.9999999999 gives day 45000, not 44999.
    return kEpoch.addDays(qint64(std::floor(days + 1e-9)));
}

double fwDateTimeToDays(const QDateTime &dt)
{
    // A local time in a daylight-saving gap is an invalid QDateTime that still holds the date
    // and time it was made of: those are the value.
    if (!dt.date().isValid())
        return 0;
    // 29 December 1899, 06:00 is day -1 with the fraction 0.25 and is stored as -1.25.
    const double days = fwDateToDays(dt.date());
    const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Dates before the epoch keep the time as a positive fraction of a negative day number,
    // so the magnitude is whole days plus the fraction in both directions.
    return days < 0 ? days - frac : days + frac;
}

QDateTime fwDaysToDateTime(double days)
{
    // NaN and infinity have no calendar date, and casting them to an integer would be undefined.
    if (!std::isfinite(days))
        return QDateTime();
    // trunc and fabs undo the sign rule of fwDateTimeToDays: -1.25 gives day -1 and 0.25, again
    // 06:00 on 29 December.
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * double(kMsPerDay)));
    // Rounding can reach a full day, which QTime cannot hold: 1.9999999999 gives 86400000 ms,
    // which becomes 0 ms of day 2.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    // UTC has no daylight-saving gap, so the clock time stays valid and reads back unchanged.
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

TDateTime TDateTime::now()
{
#ifdef Q_OS_WIN
    return fromDateTime(QDateTime::currentDateTime());
#else
    // The C library's local time: a QDateTime in local time costs a time-zone lookup of its
    // own on every construction, and the change time is stamped on every save.
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    const double days = fwDateToDays(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    // A leap second can report 60; the cap at 59 keeps the sum at 86399999 ms or less, within the
    // day.
    const qint64 ms = ((qint64(local.tm_hour) * 60 + local.tm_min) * 60 + qMin(local.tm_sec, 59)) * 1000
        + ts.tv_nsec / 1000000;
    const double frac = double(ms) / double(kMsPerDay);
    return TDateTime(days < 0 ? days - frac : days + frac);
#endif
}

TDateTime TDateTime::fromDateTime(const QDateTime &dt)
{
    return TDateTime(fwDateTimeToDays(dt));
}

TDateTime TDateTime::fromDate(const QDate &d)
{
    return TDateTime(fwDateToDays(d));
}

QDateTime TDateTime::toDateTime() const
{
    return fwDaysToDateTime(value);
}

QDate TDateTime::toDate() const
{
    return fwDaysToDateTime(value).date();
}

QTime TDateTime::toTime() const
{
    return fwDaysToDateTime(value).time();
}

TDate TDate::fromDate(const QDate &d)
{
    return TDate(fwDateToDays(d));
}

QDate TDate::toDate() const
{
    return fwDaysToDate(value);
}

TTime TTime::fromTime(const QTime &t)
{
    // 18:00 gives 0.75; an invalid time gives 0, the same as midnight.
    return TTime(t.isValid() ? double(t.msecsSinceStartOfDay()) / double(kMsPerDay) : 0);
}

QTime TTime::toTime() const
{
    // Whole days are dropped, so 45000.75 gives 18:00 as well.
    return fwDaysToDateTime(value).time();
}

void fwRegisterTypes()
{
    // The static's initialiser runs once, even when several threads call; Qt refuses a second
    // converter for the same pair of types.
    static const bool done = [] {
        qRegisterMetaType<TObjectID>("TObjectID");
        qRegisterMetaType<TDateTime>("TDateTime");
        qRegisterMetaType<TDate>("TDate");
        qRegisterMetaType<TTime>("TTime");

        QMetaType::registerConverter<TObjectID, double>([](const TObjectID &id) { return id.toDouble(); });
        QMetaType::registerConverter<TObjectID, qlonglong>([](const TObjectID &id) { return qlonglong(id.toInt()); });
        QMetaType::registerConverter<TObjectID, QString>([](const TObjectID &id) { return IDToStr(id); });
        QMetaType::registerConverter<double, TObjectID>([](double v) { return TObjectID::fromDouble(v); });
        QMetaType::registerConverter<int, TObjectID>([](int v) { return TObjectID::fromInt(v); });
        QMetaType::registerConverter<qlonglong, TObjectID>([](qlonglong v) { return TObjectID::fromInt(v); });
        // Text that is no number converts to the id 0, while a number too large throws out of the
        // conversion.
        QMetaType::registerConverter<QString, TObjectID>([](const QString &s) { return StrToID(s); });

        QMetaType::registerConverter<TDateTime, double>([](const TDateTime &d) { return d.value; });
        QMetaType::registerConverter<double, TDateTime>([](double v) { return TDateTime(v); });
        QMetaType::registerConverter<TDateTime, QDateTime>([](const TDateTime &d) {
            // A null value becomes an invalid QDateTime, so the receiver can tell it from a real
            // date.
            return d.isNull() ? QDateTime() : d.toDateTime();
        });
        QMetaType::registerConverter<QDateTime, TDateTime>([](const QDateTime &d) { return TDateTime::fromDateTime(d); });
        QMetaType::registerConverter<TDateTime, QDate>([](const TDateTime &d) { return d.isNull() ? QDate() : d.toDate(); });
        QMetaType::registerConverter<QDate, TDateTime>([](const QDate &d) { return TDateTime::fromDate(d); });

        QMetaType::registerConverter<TDate, double>([](const TDate &d) { return d.value; });
        QMetaType::registerConverter<double, TDate>([](double v) { return TDate(v); });
        QMetaType::registerConverter<TDate, QDate>([](const TDate &d) { return d.isNull() ? QDate() : d.toDate(); });
        QMetaType::registerConverter<QDate, TDate>([](const QDate &d) { return TDate::fromDate(d); });
        QMetaType::registerConverter<TDate, TDateTime>([](const TDate &d) { return TDateTime(d.value); });
        QMetaType::registerConverter<TDateTime, TDate>([](const TDateTime &d) { return TDate(d.value); });

        QMetaType::registerConverter<TTime, double>([](const TTime &t) { return t.value; });
        QMetaType::registerConverter<double, TTime>([](double v) { return TTime(v); });
        // There is no null test here: the value 0 comes out as midnight.
        QMetaType::registerConverter<TTime, QTime>([](const TTime &t) { return t.toTime(); });
        QMetaType::registerConverter<QTime, TTime>([](const QTime &t) { return TTime::fromTime(t); });
        QMetaType::registerConverter<TTime, TDateTime>([](const TTime &t) { return TDateTime(t.value); });
        QMetaType::registerConverter<TDateTime, TTime>([](const TDateTime &d) { return TTime(d.value); });
        return true;
    }();
    Q_UNUSED(done);
}
