// Object ids and date/time kinds, and their QVariant conversions.
#include "fw_types.h"

#include "fw_ids.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

TObjectID TObjectID::fromDouble(double value)
{
    return fromRaw(qint64(std::llround(value * 10000.0)));
}

double fwDateToDays(const QDate &d)
{
    if (!d.isValid())
        return 0;
    return double(kEpoch.daysTo(d));
}

QDate fwDaysToDate(double days)
{
    return kEpoch.addDays(qint64(std::floor(days + 1e-9)));
}

double fwDateTimeToDays(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const double days = fwDateToDays(dt.date());
    const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Dates before the epoch keep the time as a positive fraction of a negative day number,
    // so the magnitude is whole days plus the fraction in both directions.
    return days < 0 ? days - frac : days + frac;
}

QDateTime fwDaysToDateTime(double days)
{
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * double(kMsPerDay)));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime TDateTime::now()
{
    return fromDateTime(QDateTime::currentDateTime());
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
    return TTime(t.isValid() ? double(t.msecsSinceStartOfDay()) / double(kMsPerDay) : 0);
}

QTime TTime::toTime() const
{
    return fwDaysToDateTime(value).time();
}

void fwRegisterTypes()
{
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
        QMetaType::registerConverter<QString, TObjectID>([](const QString &s) { return StrToID(s); });

        QMetaType::registerConverter<TDateTime, double>([](const TDateTime &d) { return d.value; });
        QMetaType::registerConverter<double, TDateTime>([](double v) { return TDateTime(v); });
        QMetaType::registerConverter<TDateTime, QDateTime>([](const TDateTime &d) {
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
        QMetaType::registerConverter<TTime, QTime>([](const TTime &t) { return t.toTime(); });
        QMetaType::registerConverter<QTime, TTime>([](const QTime &t) { return TTime::fromTime(t); });
        QMetaType::registerConverter<TTime, TDateTime>([](const TTime &t) { return TDateTime(t.value); });
        QMetaType::registerConverter<TDateTime, TTime>([](const TDateTime &d) { return TTime(d.value); });
        return true;
    }();
    Q_UNUSED(done);
}
