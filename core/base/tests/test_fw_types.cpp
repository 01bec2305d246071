// Object ids as checked decimals, and day numbers as plain calendar values.
#include "core_test_util.h"

#include <core/base/fw_ids.h>
#include <core/base/fw_types.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using zelmar::testing::failureText;

namespace {
// Checks two value types by tables of cases: object ids, stored as a qint64 that counts
// ten-thousandths, and day numbers, stored as a double. For ids, conversions and sums must give
// the exact raw value or raise this message, without wrapping round. For days, a date and time
// must come back unchanged from the double, whatever the time zone does with that hour.
const QString OutOfRange = QStringLiteral("Идентификатор вне допустимого диапазона");
constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
constexpr qint64 MinRaw = std::numeric_limits<qint64>::min();
} // namespace

TEST(CheckedIds, EveryConversionAndSumOutsideTheRangeRaises)
{
    struct Case
    {
        const char *what;
        // Kept as a function so that the conversion runs inside the check; a value built in the
        // table would raise before the loop began.
        std::function<TObjectID()> make;
        bool fits;
        // The id times 10000, so 12.5 is 125000. It is compared only when fits is true.
        qint64 raw;
    };
    // The limit for whole ids follows from the factor: 922337203685477 * 10000 =
    // 9223372036854770000 still fits a qint64, and one more whole id would need
    // 9223372036854780000, above 9223372036854775807. Text that is no number gives raw 0 without
    // raising, even when its digits alone would be too long. The bottom value has no positive
    // counterpart, so negating it must raise.
    const Case cases[] = {
        {"largest whole id", [] { return TObjectID::fromInt(922337203685477); }, true, 9223372036854770000},
        {"one past it", [] { return TObjectID::fromInt(922337203685478); }, false, 0},
        {"negative past it", [] { return TObjectID::fromInt(-922337203685478); }, false, 0},
        {"a double id", [] { return TObjectID::fromDouble(12.5); }, true, 125000},
        {"a double too large", [] { return TObjectID::fromDouble(1e15); }, false, 0},
        {"not a number", [] { return TObjectID::fromDouble(std::nan("")); }, false, 0},
        {"largest text", [] { return StrToID(QStringLiteral("922337203685477.5807")); }, true, MaxRaw},
        {"smallest text", [] { return StrToID(QStringLiteral("-922337203685477.5807")); }, true, -MaxRaw},
        {"text one past", [] { return StrToID(QStringLiteral("922337203685477.5808")); }, false, 0},
        {"over-long text", [] { return StrToID(QStringLiteral("99999999999999999999")); }, false, 0},
        {"letters stay no id", [] { return StrToID(QStringLiteral("99999999999999999999x")); }, true, 0},
        {"sum past the top", [] { return TObjectID::fromRaw(MaxRaw) + TObjectID::fromRaw(1); }, false, 0},
        {"difference past the bottom", [] { return TObjectID::fromRaw(MinRaw) - TObjectID::fromRaw(1); }, false, 0},
        {"negated bottom", [] { return -TObjectID::fromRaw(MinRaw); }, false, 0},
        {"sum in range", [] { return TObjectID::fromInt(5) + TObjectID::fromInt(-7); }, true, -20000},
    };
    for (const Case &c : cases) {
        if (c.fits) {
            EXPECT_EQ(c.make().raw, c.raw) << c.what;
        } else {
            EXPECT_EQ(failureText([&] { c.make(); }), OutOfRange) << c.what;
        }
    }
}

TEST(ZoneFreeDays, DayNumbersAreCalendarValuesWhateverTheZone)
{
    // The test environment runs in Europe/Minsk, where 28.03.2010 02:00-03:00 did not exist.
    struct Case
    {
        QDate date;
        QTime time;
    };
    const Case cases[] = {
        {QDate(2010, 3, 28), QTime(2, 30)},
        {QDate(1899, 12, 30), QTime(12, 0)},
        {QDate(1899, 12, 29), QTime(6, 0)},
        {QDate(2024, 3, 5), QTime(14, 7, 9, 123)},
    };
    for (const Case &c : cases) {
        const QString what = c.date.toString(Qt::ISODate) + QLatin1Char(' ') + c.time.toString(Qt::ISODateWithMs);
        // Built in UTC, where every date and time exists, so this is the reference that the local
        // reading below has to match.
        const double days = fwDateTimeToDays(QDateTime(c.date, c.time, Qt::UTC));
        const QDateTime shown = fwDaysToDateTime(days);
        EXPECT_TRUE(shown.isValid()) << what.toStdString();
        EXPECT_EQ(shown.date(), c.date) << what.toStdString();
        EXPECT_EQ(shown.time(), c.time) << what.toStdString();
        // An exact comparison of doubles: turning the shown value back must not drift by even one
        // bit.
        EXPECT_EQ(fwDateTimeToDays(shown), days) << what.toStdString();
        // A local QDateTime is read by its date and time too, also the one the clock skipped.
        EXPECT_EQ(fwDateTimeToDays(QDateTime(c.date, c.time)), days) << what.toStdString();
        EXPECT_EQ(TDateTime(days).toDateTime(), shown) << what.toStdString();
    }
    // An invalid date and time counts as day 0 and raises nothing.
    EXPECT_EQ(fwDateTimeToDays(QDateTime()), 0);
}

TEST(ZoneFreeDays, NowIsTheLocalWallClock)
{
    const QDateTime before = QDateTime::currentDateTime();
    const TDateTime now = TDateTime::now();
    const QDateTime after = QDateTime::currentDateTime();
    // The margin of 1e-8 days is about 0.86 ms (86400 s * 1e-8). It absorbs rounding in the
    // doubles while the value still has to lie between the two clock readings.
    const double from = fwDateTimeToDays(before) - 1e-8;
    const double to = fwDateTimeToDays(after) + 1e-8;
    EXPECT_GE(now.value, from);
    EXPECT_LE(now.value, to);
}
