// Tests of the command-line options, the regional date rules and the code pages.
#include <rateconv/code_pages.h>
#include <rateconv/html/rateconv_error.h>
#include <rateconv/html/regional_settings.h>
#include <rateconv/zelmar_params.h>

#include <testing/zelmar_test.h>

namespace {

// Registers the options with their defaults before anything is parsed. A name ending in "=" takes
// a value, the others are flags that go from "0" to "1". The default date is a fixed one, so a
// case that leaves it alone does not depend on the day of the run.
TZelmarParams converterParams()
{
    TZelmarParams params;
    for (const char *help : {"h", "H", "?", "help"})
        params.Add(QString::fromLatin1(help), QStringLiteral("0"));
    params.Add(QStringLiteral("date="), QStringLiteral("01.01.2020"));
    return params;
}

TEST(RateconvZelmarParams, ParsesOptionsAsTheProgramReadsThem)
{
    struct Case
    {
        QList<QByteArray> arguments;
        const char *name;
        const char *value;
    };
    // The name is split off at the first "=", so "-date=a=b" gives "a=b", and a later option
    // replaces an earlier one. "-date" without "=" does not match "date=", nor does "-help=1"
    // match "help", and both leave the default. A dash or a backslash opens an option, a slash
    // does not.
    const Case cases[] = {
        {{"-date=18.11.2004"}, "date=", "18.11.2004"},
        {{"\\date=18.11.2004"}, "date=", "18.11.2004"},
        {{"-DATE=18.11.2004"}, "date=", "18.11.2004"},
        {{"-date"}, "date=", "01.01.2020"},
        {{"date=18.11.2004"}, "date=", "01.01.2020"},
        {{"-date=1.1.2001", "-date=2.2.2002"}, "date=", "2.2.2002"},
        {{"-date=a=b"}, "date=", "a=b"},
        {{"-date="}, "date=", ""},
        {{"-H"}, "h", "1"},
        {{"-H"}, "H", "1"}, // the first case-blind match is "h" both ways
        {{"-?"}, "?", "1"},
        {{"-help"}, "help", "1"},
        {{"-help=1"}, "help", "0"},
        {{"", "-", "-x", "/h"}, "h", "0"},
    };
    for (const Case &c : cases) {
        // Parse changes the stored values, so each case starts from fresh defaults.
        TZelmarParams params = converterParams();
        params.Parse(c.arguments);
        EXPECT_EQ(params.GetValue(QString::fromLatin1(c.name)), QString::fromLatin1(c.value))
            << c.arguments.join(' ').constData();
    }
}

// For "date=" the value "0" counts as missing and raises the error, while for the flag "h" the
// same "0" is an ordinary answer meaning it was not given.
TEST(RateconvZelmarParams, ValueOfZeroMeansNotDefined)
{
    TZelmarParams params = converterParams();
    params.Parse({"-date=0"});
    try {
        params.GetValue(QStringLiteral("date="));
        // Reached when GetValue returns instead of throwing.
        FAIL() << "no error";
    } catch (const ERateconvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parameter date= is not defined."));
    }
    EXPECT_EQ(params.GetValue(QStringLiteral("h")), QStringLiteral("0"));
}

TEST(RateconvRegionalSettings, ReadsShortDates)
{
    struct Case
    {
        const char *text;
        QDate date; // invalid: cannot be read
    };
    // With 2025 as the reference year a year of one or two digits falls between 1975 and 2074: 74
    // gives 2074, but 75 gives 1975. A date without a year takes 2025 itself. Blanks around the
    // date are ignored, yet any other leftover, a third digit in the day or a three-digit year
    // makes the text unreadable.
    const Case cases[] = {
        {"18.11.2004", QDate(2004, 11, 18)},
        {"18.11.04", QDate(2004, 11, 18)},
        {"8.1.4", QDate(2004, 1, 8)},
        {"18.11.74", QDate(2074, 11, 18)},
        {"18.11.75", QDate(1975, 11, 18)},
        {"18.11", QDate(2025, 11, 18)},
        {" 18.11.2004  ", QDate(2004, 11, 18)},
        {"31.02.2004", QDate()},
        {"29.02.2004", QDate(2004, 2, 29)},
        {"18.11.204", QDate()},
        {"18.11.20045", QDate()},
        {"018.11.2004", QDate()},
        {"18.11.", QDate()},
        {"18.11.2004x", QDate()},
        {"18/11/2004", QDate()},
        {"18.11.0000", QDate()},
        {"", QDate()},
        {"0", QDate()},
    };
    // The reference year is passed in, so the results do not change with the calendar. Two invalid
    // dates compare equal, which lets QDate() stand for a refusal.
    for (const Case &c : cases)
        EXPECT_EQ(TRegionalSettings::ParseShortDate(QString::fromLatin1(c.text), 2025), c.date) << c.text;
}

TEST(RateconvRegionalSettings, WritesDates)
{
    // The short form pads day and month to two digits, the long form leaves the day as it is: 8
    // becomes "08", but 2 May starts with "2".
    EXPECT_EQ(TRegionalSettings::ShortDate(QDate(2004, 1, 8)), QStringLiteral("08.01.2004"));
    EXPECT_EQ(TRegionalSettings::LongDate(QDate(2004, 11, 18)), QStringLiteral("18 Ноября 2004"));
    EXPECT_EQ(TRegionalSettings::LongDate(QDate(2010, 5, 2)), QStringLiteral("2 Мая 2010"));
    EXPECT_EQ(TRegionalSettings::LongMonthName(1), QStringLiteral("Января"));
    EXPECT_EQ(TRegionalSettings::LongMonthName(12), QStringLiteral("Декабря"));
    // A month past December gives an empty name, not an error.
    EXPECT_EQ(TRegionalSettings::LongMonthName(13), QString());
}

TEST(RateconvCodePages, Windows1251)
{
    // Six letters, a blank and six special bytes make the 13. The last one, 0x98, has no character
    // in windows-1251 and must travel as U+0098 so that the way back restores the same byte.
    const QByteArray bytes("\xC4\xEE\xEB\xEB\xE0\xF0 \xB9\xB8\xA8\x88\xA0\x98", 13);
    const QString text = TCodePages::AnsiToWide(bytes);
    EXPECT_EQ(text, QString::fromUtf16(u"Доллар №ёЁ€\u00A0\u0098"));
    EXPECT_EQ(TCodePages::WideToAnsi(text), bytes);
    // Each character that windows-1251 lacks becomes one "?", so the omega and the ideograph give
    // two.
    EXPECT_EQ(TCodePages::WideToAnsi(QString::fromUtf16(u"a€Ω中")), QByteArray("a\x88??"));
}

TEST(RateconvCodePages, OemCharsets)
{
    const QByteArray ansi = TCodePages::WideToAnsi(QString::fromUtf16(u"Код №1\r\n"));
    EXPECT_EQ(TCodePages::AnsiToOem(ansi, TCodePages::ocUtf8), QString::fromUtf16(u"Код №1\r\n").toUtf8());
    // The literal is broken after \xFC because a hexadecimal escape takes every hex digit that
    // follows and would swallow the "1".
    EXPECT_EQ(TCodePages::AnsiToOem(ansi, TCodePages::ocCp866), QByteArray("\x8A\xAE\xA4 \xFC" "1\r\n"));
    EXPECT_EQ(TCodePages::AnsiToOem(ansi, TCodePages::ocCp1251), ansi);
    // A character that code page 866 lacks becomes "?".
    EXPECT_EQ(TCodePages::AnsiToOem(QByteArray("\x88"), TCodePages::ocCp866), QByteArray("?"));

    // Charset names are matched in several spellings. The last one is what glibc calls plain ASCII
    // in the C locale, and it is answered with UTF-8.
    EXPECT_EQ(TCodePages::OemCharsetOf("UTF-8"), TCodePages::ocUtf8);
    EXPECT_EQ(TCodePages::OemCharsetOf("IBM866"), TCodePages::ocCp866);
    EXPECT_EQ(TCodePages::OemCharsetOf("cp866"), TCodePages::ocCp866);
    EXPECT_EQ(TCodePages::OemCharsetOf("CP1251"), TCodePages::ocCp1251);
    EXPECT_EQ(TCodePages::OemCharsetOf("ANSI_X3.4-1968"), TCodePages::ocUtf8);
}

} // namespace
