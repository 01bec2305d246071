// Exact decimal texts of scaled integers.
#include <core/fbsql/fbdecimal.h>

#include <testing/zelmar_test.h>

#include <QRandomGenerator>

#include <cstring>
#include <limits>

namespace {

// One row serves both directions: scaled is the value times ten to the power of scale, and text is
// its form with exactly scale digits after the point, so 123456 at scale 4 is "12.3456".
struct TextCase
{
    qint64 scaled;
    int scale;
    const char *text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.text;
}

class FbDecimalText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(FbDecimalText, WritesAndReadsBack)
{
    const TextCase c = GetParam();
    EXPECT_EQ(FbDecimal::toText(c.scaled, c.scale), QString::fromLatin1(c.text));
    qint64 back = 0;
    // ASSERT ends the test when the text is refused, so that back is not compared while it still
    // holds its start value.
    ASSERT_TRUE(FbDecimal::toScaled(QString::fromLatin1(c.text), c.scale, &back));
    EXPECT_EQ(back, c.scaled);
}

// Rows at the edges: -1 at scale 4 must keep its sign although the whole part is 0, 7 at scale 2
// needs a padding zero, and the smallest qint64 has no positive counterpart, so code that simply
// negates it would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, FbDecimalText,
    ::testing::Values(TextCase {0, 4, "0.0000"}, TextCase {1, 4, "0.0001"},
        TextCase {-1, 4, "-0.0001"}, TextCase {123456, 4, "12.3456"},
        TextCase {-50000, 4, "-5.0000"}, TextCase {42, 0, "42"},
        TextCase {std::numeric_limits<qint64>::max(), 4, "922337203685477.5807"},
        TextCase {std::numeric_limits<qint64>::min(), 4, "-922337203685477.5808"},
        TextCase {7, 2, "0.07"}));

// When ok is false the field scaled has no meaning and is not compared.
struct ParseCase
{
    const char *text;
    int scale;
    bool ok;
    qint64 scaled;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" scale " << c.scale;
}

class FbDecimalParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(FbDecimalParse, ReadsOnlyExactNumbers)
{
    const ParseCase c = GetParam();
    // The start value equals no expected result, so a call that returns true without writing its
    // output is noticed.
    qint64 scaled = -12345;
    EXPECT_EQ(FbDecimal::toScaled(QString::fromLatin1(c.text), c.scale, &scaled), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(scaled, c.scaled) << c.text;
    }
}

// Digits past the scale are accepted only as zeros: at scale 4 "1.23450" gives 12345 while
// "1.23456" would lose its 6. The text 922337203685477.5808 is one unit past the largest qint64.
INSTANTIATE_TEST_SUITE_P(Cases, FbDecimalParse,
    ::testing::Values(ParseCase {"5", 4, true, 50000}, ParseCase {" +1.5 ", 4, true, 15000},
        ParseCase {"1.23450", 4, true, 12345}, ParseCase {".5", 4, true, 5000},
        ParseCase {"1.23456", 4, false, 0}, ParseCase {"1,5", 4, false, 0},
        ParseCase {"", 4, false, 0}, ParseCase {"-", 4, false, 0}, ParseCase {"1e3", 4, false, 0},
        ParseCase {"922337203685477.5808", 4, false, 0},
        ParseCase {"99999999999999999999", 0, false, 0}, ParseCase {"1.2.3", 4, false, 0}));

// The fast conversion gives the very double the general one gives, bit for bit, for every
// text the driver makes of a NUMERIC that fits, and declines the rest.
TEST(FbDecimalDouble, MatchesTheGeneralConversionBitForBit)
{
    const auto same = [](const QString &text) {
        double fast = 0;
        if (!FbDecimal::toDouble(text, &fast))
            return testing::AssertionFailure() << "declined " << text.toStdString();
        const double general = text.toDouble();
        // Bytes are compared because == takes 0.0 and -0.0 for equal, and "-0.00" has to give the
        // negative zero.
        if (std::memcmp(&fast, &general, sizeof fast) != 0)
            return testing::AssertionFailure() << text.toStdString() << ": " << fast << " != " << general;
        return testing::AssertionSuccess();
    };
    // The limits: 9007199254740991 is 2^53 - 1, and 22 decimals need a division by 10^22, the
    // largest power of ten a double holds exactly. The test below goes one past both.
    for (const char *text : {"0.00", "-0.00", "12.50", "-12.34", "0.1", "2.675", "0.0001", "9007199254740991",
             "900719925474.0991", "-0.0000000000000000000001", "+7", ".5", "5."}) {
        EXPECT_TRUE(same(QString::fromLatin1(text)));
    }
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    QRandomGenerator random(20100301);
    for (int i = 0; i < 20000; ++i) {
        // bounded() excludes its upper end: magnitudes reach 2^53 - 1 and scales run from 0 to 18,
        // with the sign alternating.
        const qint64 scaled = qint64(random.bounded(quint64(1) << 53)) * (i % 2 ? -1 : 1);
        EXPECT_TRUE(same(FbDecimal::toText(scaled, int(random.bounded(19)))));
    }
}

TEST(FbDecimalDouble, DeclinesWhatItCannotConvertExactly)
{
    for (const char *text : {"", "-", ".", "1,5", "1e3", " 1.5", "1.5 ", "1.2.3", "nan", "inf", "9007199254740992",
             "12345678901234567890", "0.00000000000000000000001"}) {
        // The -1 must survive the call: a declined text leaves the output as it was.
        double value = -1;
        EXPECT_FALSE(FbDecimal::toDouble(QString::fromLatin1(text), &value)) << text;
        EXPECT_EQ(value, -1) << text;
    }
}

} // namespace

namespace {

TEST(FbDecimalFromDouble, RoundsTheShortestDecimalFormHalfAwayFromZero)
{
    struct Case
    {
        double value;
        int scale;
        bool ok;
        qint64 scaled;
    };
    // The double nearest to 2.675 lies a little below it, so rounding the binary value would give
    // 267; the shortest decimal form gives 268. At scale 6, 5e-7 is exactly half a unit and
    // becomes 1. 1e12 is refused there because it needs 1e18, a number of 19 digits, although a
    // qint64 could hold it.
    const Case cases[] = {
        {5550001200.0, 6, true, 5550001200000000LL},
        {2.675, 2, true, 268},
        {-2.675, 2, true, -268},
        {0.1, 6, true, 100000},
        {0.0, 6, true, 0},
        {-0.0, 2, true, 0},
        {1e-9, 6, true, 0},
        {5e-7, 6, true, 1},
        {4.9e-7, 6, true, 0},
        {123.0, 0, true, 123},
        {99.5, 0, true, 100},
        {123456789012.5, 6, true, 123456789012500000LL},
        {1e12, 6, false, 0},
        {1e13, 6, false, 0},
        {1e300, 2, false, 0},
        {std::numeric_limits<double>::infinity(), 2, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), 2, false, 0},
    };
    for (const Case &c : cases) {
        // std::to_string writes six decimals, so 1e-9 and 4.9e-7 both appear as 0.000000 in the
        // trace.
        SCOPED_TRACE(std::to_string(c.value) + " scale " + std::to_string(c.scale));
        qint64 scaled = -1;
        EXPECT_EQ(FbDecimal::fromDouble(c.value, c.scale, &scaled), c.ok);
        if (c.ok)
            EXPECT_EQ(scaled, c.scaled);
    }
}

} // namespace

