// Amounts in words, month names, period conditions and the script functions.
#include <core/model/dmsession.h>
#include <core/script/fw_functions.h>
#include <core/script/fw_script.h>
#include <core/base/fw_types.h>
#include <core/base/tests/core_test_util.h>
#include <testing/zelmar_test.h>

#include <limits>

#include <QDate>

namespace {

// Each currency word comes in three forms, chosen by the printed number: the first after 1 and 21,
// the second after 2, 4 and 22, the third after 0, 5 and 11.
const QString R1 = QStringLiteral("рубль");
const QString R3 = QStringLiteral("рубля");
const QString R5 = QStringLiteral("рублей");
const QString K1 = QStringLiteral("копейка");
const QString K3 = QStringLiteral("копейки");
const QString K5 = QStringLiteral("копеек");

// Fixes the six currency words, the Russian wording and a blank as separator, so a case names only
// the sum and what differs from the defaults.
QString roubles(double sum, int digits = 2, bool bracket = false, bool showZero = false)
{
    return PSumToText(sum, digits, R1, R3, R5, K1, K3, K5, bracket, false, QStringLiteral(" "), showZero);
}

// Works on a new script each time and skips Compile, so a failure leaves Execute as an exception.
// The functions have to be registered before the call, or the text cannot use them.
QString script(const QString &text)
{
    TFWScript s;
    s.SetText(text);
    s.Execute();
    return s.ResultText();
}

} // namespace

using zelmar::testing::failureText;

TEST(Words, SumToWords)
{
    struct Case
    {
        qint64 amount;
        bool english;
        const char *expected;
    };
    // The words are lower case and end in a blank, and 0 gives an empty text. Thousands are
    // feminine in Russian, hence "одна" in 21000 and "две" in 2002, and 11000 takes the plural of
    // the teens, not that of 1.
    const Case cases[] = {
        {21000, false, "двадцать одна тысяча "},
        {1000000, false, "один миллион "},
        {0, false, ""},
        {10, false, "десять "},
        {112, false, "сто двенадцать "},
        {2002, false, "две тысячи два "},
        {5000, false, "пять тысяч "},
        {11000, false, "одиннадцать тысяч "},
        {342000000, false, "триста сорок два миллиона "},
        {121, true, "one hundred twenty one "},
        {2000000, true, "two million "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SumToWords(c.english, c.amount), QString::fromUtf8(c.expected)) << c.amount;
    // The group words of billions and trillions are printed with their Latin letters.
    EXPECT_EQ(SumToWords(false, 2000000000), QStringLiteral("два ") + QStringLiteral("миллиа") + QLatin1Char('p')
                                                 + QStringLiteral("д") + QLatin1Char('a') + QLatin1Char(' '));
    // The odd letter is joined on separately because an all-Cyrillic expected text would look the
    // same on screen and still not be equal.
    EXPECT_EQ(SumToWords(false, 5000000000000LL),
              QStringLiteral("пять триллион") + QLatin1Char('o') + QStringLiteral("в "));
}

TEST(Words, PSumToText)
{
    // A text in words starts with a blank and a capital letter, and its cents have no leading
    // zero: 121.05 ends in "5 копеек". Only the zero sum asked for with showZero is printed in
    // digits, with "00".
    EXPECT_EQ(roubles(121.05), QStringLiteral(" Сто двадцать один рубль 5 копеек"));
    EXPECT_EQ(roubles(0, 2, false, true), QStringLiteral("0  рублей 00 копеек"));
    // A negative sum gives an empty text, as 0 does without showZero.
    EXPECT_EQ(roubles(-5), QString());
    EXPECT_EQ(roubles(0), QString());
    EXPECT_EQ(roubles(2.22), QStringLiteral(" Два рубля 22 копейки"));
    EXPECT_EQ(roubles(11.21), QStringLiteral(" Одиннадцать рублей 21 копейка"));
    // With no decimals 3.5 is rounded to 4, the cents part is left out and the currency word
    // follows the 4.
    EXPECT_EQ(roubles(3.5, 0), QStringLiteral(" Четыре рубля"));
    // The brackets enclose the number words only; the currency word stays outside them.
    EXPECT_EQ(roubles(21, 2, true), QStringLiteral("(Двадцать один ) рубль 0 копеек"));
    // The whole sum is rounded before it is split: 0.995 is one rouble and no cents, and
    // the currency word follows the printed whole part.
    EXPECT_EQ(roubles(0.995), QStringLiteral(" Один рубль 0 копеек"));
    EXPECT_EQ(roubles(1.999), QStringLiteral(" Два рубля 0 копеек"));
    // A zero whole part has no number word, so the currency word comes first and takes the capital
    // letter.
    EXPECT_EQ(roubles(0.05), QStringLiteral(" Рублей 5 копеек"));
    // 0.001 is 0.00 after rounding, so it is treated as the zero sum and showZero applies.
    EXPECT_EQ(roubles(0.001, 2, false, true), QStringLiteral("0  рублей 00 копеек"));
    // The English wording uses none of the currency words passed in: 12.3 gives the whole part in
    // words, the separator and the cents as "30".
    EXPECT_EQ(PSumToText(12.3, 2, R1, R3, R5, K1, K3, K5, false, true, QStringLiteral(" and "), false),
              QStringLiteral(" Twelve  and 30"));
    EXPECT_EQ(PSumToText(12, 2, R1, R3, R5, K1, K3, K5, false, true, QStringLiteral(" and "), false),
              QStringLiteral(" Twelve  and "));
}

TEST(Words, SumsFromAQuadrillionUpAreRefusedNotCut)
{
    const QString limit = QStringLiteral(" слишком велика для записи прописью: наибольшая сумма 999 999 999 999 999");
    // The limit is inclusive: the largest sum is still written out, and one more is refused.
    EXPECT_EQ(SumToWords(false, MaxSumInWords),
              QStringLiteral("девятьсот девяносто девять триллион") + QLatin1Char('o') + QStringLiteral("в ")
                  + QStringLiteral("девятьсот девяносто девять миллиap") + QStringLiteral("д") + QLatin1Char('o')
                  + QStringLiteral("в девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
                                   "девятьсот девяносто девять "));
    // The refusal shows a whole amount digit by digit; the second one has 19 digits, more than a
    // double could carry exactly.
    const struct
    {
        qint64 amount;
        const char *shown;
    } amounts[] = {{1000000000000000LL, "1000000000000000"}, {1234567890123456789LL, "1234567890123456789"}};
    for (const auto &a : amounts)
        EXPECT_EQ(failureText([&] { SumToWords(false, a.amount); }),
                  QStringLiteral("Сумма ") + QString::fromLatin1(a.shown) + limit);

    // Thirteen characters are enough to show that the sum is accepted and starts with the right
    // words.
    EXPECT_EQ(roubles(999999999999.99).left(13), QStringLiteral(" Девятьсот де"));
    // Four decimals of a sum near the limit do not overflow the cents.
    EXPECT_TRUE(roubles(999999999999999.0, 4).endsWith(QStringLiteral("девять рублей 0 копеек")))
        << roubles(999999999999999.0, 4).toStdString();
    // The limit applies to the rounded sum, so 999999999999999.9 passes as a number but is refused
    // with 0 decimals. The refusal prints the sum with the decimals asked for. Where shown is null
    // only the end of the message is compared.
    const struct
    {
        double sum;
        int digits;
        const char *shown;
    } sums[] = {
        {1e15, 2, "1000000000000000.00"},
        {999999999999999.9, 0, "1000000000000000"}, // rounds up past the limit
        {1e300, 0, nullptr},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
    };
    for (const auto &c : sums) {
        const QString failure = failureText([&] { roubles(c.sum, c.digits); });
        if (c.shown)
            EXPECT_EQ(failure, QStringLiteral("Сумма ") + QString::fromLatin1(c.shown) + limit) << c.sum;
        else
            EXPECT_TRUE(failure.endsWith(limit)) << failure.toStdString();
    }

    // The same refusal has to come through a script call with its text unchanged; the first two
    // words hold the sum.
    RegisterFunctions();
    EXPECT_EQ(failureText([] {
                  script(QStringLiteral("Result = PSumToText(1e15, 2, 'р', 'р', 'р', 'к', 'к', 'к', false, false, ' ');"));
              }).section(QLatin1Char(' '), 0, 1),
              QStringLiteral("Сумма 1000000000000000.00"));
    // The registry is shared by the whole program, so each test that fills it empties it again.
    UnregisterFunctions();
}

// The flag of GetMonth selects the genitive used in dates, and a month outside 1 to 12 gives an
// empty text. GroupToWords takes a number and its group: 1 units, 2 thousands, 3 millions. The
// same text variable is passed each time, which shows that the old content is replaced, not
// extended.
TEST(Words, MonthsAndGroups)
{
    EXPECT_EQ(GetMonth(8, false), QStringLiteral("Августь"));
    EXPECT_EQ(GetMonth(8, true), QStringLiteral("Августа"));
    EXPECT_EQ(GetMonth(1, true), QStringLiteral("Января"));
    EXPECT_EQ(GetMonth(13, true), QString());
    EXPECT_EQ(GetMonth(0, false), QString());
    QString text;
    GroupToWords(1, 2, text, false);
    EXPECT_EQ(text, QStringLiteral("одна тысяча "));
    GroupToWords(14, 3, text, false);
    EXPECT_EQ(text, QStringLiteral("четырнадцать миллионов "));
    GroupToWords(0, 1, text, false);
    EXPECT_EQ(text, QString());
}

// A bound of 0 days means open on that side, and both bounds are inclusive. With both open the
// condition is "0=0", which is true for every row, so a query can join it with "and" without a
// special case.
TEST(Functions, FilterByPeriod)
{
    const double jan1 = fwDateToDays(QDate(2024, 1, 1));
    const double jan31 = fwDateToDays(QDate(2024, 1, 31));
    EXPECT_EQ(FilterByPeriod(QStringLiteral("d.dat"), 0, 0), QStringLiteral("0=0"));
    EXPECT_EQ(FilterByPeriod(QStringLiteral("d.dat"), 0, jan31), QStringLiteral("d.dat <= '31.01.2024'"));
    EXPECT_EQ(FilterByPeriod(QStringLiteral("d.dat"), jan1, 0), QStringLiteral("d.dat >= '01.01.2024'"));
    EXPECT_EQ(FilterByPeriod(QStringLiteral("dat"), jan1, jan31),
              QStringLiteral("dat >= '01.01.2024' and  dat <= '31.01.2024'"));
    // A text that is no date, like an empty one, counts as an open bound instead of failing.
    EXPECT_EQ(FilterByPeriodStr(QStringLiteral("dat"), QStringLiteral("01.01.2024"), QStringLiteral("нет")),
              QStringLiteral("dat >= '01.01.2024'"));
    EXPECT_EQ(FilterByPeriodStr(QStringLiteral("dat"), QString(), QString()), QStringLiteral("0=0"));
}

TEST(Functions, AreCallableFromEveryScript)
{
    RegisterFunctions();
    EXPECT_EQ(script(QStringLiteral("Result = FilterByPeriod('dat', 0, 0);")), QStringLiteral("0=0"));
    // 2.675 is stored as a double slightly below that value, so rounding the bare binary value
    // would give 2.67; fwRoundTo has to give 2.68.
    EXPECT_EQ(script(QStringLiteral("Result = fwRoundTo(2.675, 2);")), QStringLiteral("2.68"));
    EXPECT_EQ(script(QStringLiteral("Result = GetMonth(8, false);")), QStringLiteral("Августь"));
    EXPECT_EQ(script(QStringLiteral("Result = PSumToText(121.05, 2, 'рубль', 'рубля', 'рублей', 'копейка', "
                                    "'копейки', 'копеек', false, false, ' ');")),
              QStringLiteral(" Сто двадцать один рубль 5 копеек"));
    // The call before passes eleven arguments and this one twelve: showZero may be left out in a
    // script and is then false.
    EXPECT_EQ(script(QStringLiteral("Result = PSumToText(0, 2, 'р', 'р', 'р', 'к', 'к', 'к', false, false, ' ', true);")),
              QStringLiteral("0  р 00 к"));
    // Scripts pass dates as day numbers: 45292 is 1 January 2024 and the fraction .5 is noon.
    EXPECT_EQ(script(QStringLiteral("Result = DateToStrSession(45292);")), QStringLiteral("01.01.2024"));
    EXPECT_EQ(script(QStringLiteral("Result = DateTimeToStrSession(45292.5);")), QStringLiteral("01.01.2024 12:00:00"));

    // The part of a declaration before the parenthesis is compared as a list, so a function added,
    // removed or registered in another order fails here.
    QStringList declared;
    for (const TScriptFunctionInfo &f : ScriptFunctions()) {
        EXPECT_EQ(f.category, QStringLiteral("Zelmar"));
        declared << f.declaration.section(QLatin1Char('('), 0, 0);
    }
    EXPECT_EQ(declared, (QStringList{QStringLiteral("function DateToStrSession"),
                                     QStringLiteral("function DateTimeToStrSession"), QStringLiteral("function fwRoundTo"),
                                     QStringLiteral("function PSumToText"), QStringLiteral("function GetMonth"),
                                     QStringLiteral("function FilterByPeriod"),
                                     QStringLiteral("function FilterByPeriodStr")}));
    UnregisterFunctions();
    EXPECT_TRUE(ScriptFunctions().isEmpty());
}
