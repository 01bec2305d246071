// Value types shared by the whole object model: object ids and the date/time kinds.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QDateTime>
#include <QtGlobal>
#include <compare>

// Raises "Идентификатор вне допустимого диапазона": an id whose value times 10000 does not
// fit the 64-bit integer.
[[noreturn]] void fwIdOutOfRange();

// An object id: an exact decimal with four places held as a 64-bit integer equal to the
// id times 10000. 0 means "not yet stored"; ids of stored objects are whole numbers. Every
// conversion and every sum is checked: a result outside the range raises instead of wrapping.
struct TObjectID
{
    qint64 raw = 0;

    constexpr TObjectID() = default;
    static constexpr TObjectID fromRaw(qint64 scaled) { TObjectID id; id.raw = scaled; return id; }
    static TObjectID fromInt(qint64 whole)
    {
        qint64 scaled;
        if (__builtin_mul_overflow(whole, qint64(10000), &scaled))
            fwIdOutOfRange();
        return fromRaw(scaled);
    }
    static TObjectID fromDouble(double value);

    constexpr bool isNull() const { return raw == 0; }
    constexpr explicit operator bool() const { return raw != 0; }
    // The whole part of the id (stored ids are whole numbers).
    constexpr qint64 toInt() const { return raw / 10000; }
    double toDouble() const { return double(raw) / 10000.0; }

    constexpr auto operator<=>(const TObjectID &) const = default;
    TObjectID operator+(const TObjectID &o) const
    {
        qint64 sum;
        if (__builtin_add_overflow(raw, o.raw, &sum))
            fwIdOutOfRange();
        return fromRaw(sum);
    }
    TObjectID operator-(const TObjectID &o) const
    {
        qint64 difference;
        if (__builtin_sub_overflow(raw, o.raw, &difference))
            fwIdOutOfRange();
        return fromRaw(difference);
    }
    TObjectID operator-() const { return TObjectID() - *this; }
};

// Distinct float kinds of the published properties: a date and time is the number of days
// since 30.12.1899 with the time of day as the fraction, as the stored data and the scripts
// expect. They are distinct types so that mappers, grids and copying can tell them apart.
struct TDateTime
{
    double value = 0;
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value(days) {}
    constexpr bool isNull() const { return value == 0; }
    constexpr auto operator<=>(const TDateTime &) const = default;

    // The local wall-clock time now.
    static TDateTime now();
    static TDateTime fromDateTime(const QDateTime &dt);
    static TDateTime fromDate(const QDate &d);
    QDateTime toDateTime() const;
    QDate toDate() const;
    QTime toTime() const;
};

struct TDate
{
    double value = 0;
    constexpr TDate() = default;
    constexpr explicit TDate(double days) : value(days) {}
    constexpr bool isNull() const { return value == 0; }
    constexpr auto operator<=>(const TDate &) const = default;
    static TDate fromDate(const QDate &d);
    QDate toDate() const;
};

struct TTime
{
    double value = 0;
    constexpr TTime() = default;
    constexpr explicit TTime(double dayFraction) : value(dayFraction) {}
    constexpr bool isNull() const { return value == 0; }
    constexpr auto operator<=>(const TTime &) const = default;
    static TTime fromTime(const QTime &t);
    QTime toTime() const;
};

Q_DECLARE_METATYPE(TObjectID)
Q_DECLARE_METATYPE(TDateTime)
Q_DECLARE_METATYPE(TDate)
Q_DECLARE_METATYPE(TTime)

// Day number of a calendar date (30.12.1899 is day 0) and back.
double fwDateToDays(const QDate &d);
QDate fwDaysToDate(double days);
// Day number with the time of day as fraction, and back (milliseconds rounded). Both are
// plain calendar values: the date and time of the QDateTime are taken as they read, whatever
// its time spec, and a day number becomes a QDateTime in UTC, so that no conversion looks up
// the local time zone and every stored time (also one that the local clock skipped when
// daylight saving began) has its QDateTime.
double fwDateTimeToDays(const QDateTime &dt);
QDateTime fwDaysToDateTime(double days);

// A class reference: the meta-object of a domain, mapper or session class.
using TPDClass = const QMetaObject *;

// Registers the meta types and their QVariant conversions (to and from double, text,
// QDateTime). Idempotent; every object of the model calls it on construction.
void fwRegisterTypes();

// Whether a value is a list of values (a variant list or a string list), as the variant-array
// arguments of the mappers and parameter routines take them.
inline bool IsVarArray(const QVariant &value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}
