// The fields and records of the settlement file: amounts with their sign characters, numbers,
// percentages, currency types, dates, refusal of values that do not fit, reading short lines.
#include <sales/importers/bsp/bsp_format.h>
#include <sales/importers/bsp/bsp_log.h>

#include <core/base/fw_exceptions.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the field classes, the records built from them and the import log, without a database.
// Field tests render a value and compare it with literal text, or read text back. Record tests set
// fields and look at fixed columns of the 136-character line, where a value that does not fit is
// left blank and named in Refused(). Reading a bad date writes a line naming the problem to a
// TLogStream and then throws, so those tests check both the exception and the log.
struct AmountCase
{
    double value;
    int width, digits;
    const char *text;
};

TEST(BspFields, signedAmountsAreWrittenWithTheirSignCharacter)
{
    const AmountCase cases[] = {
        {123.45, 11, 2, "0000001234E"}, {-123.45, 11, 2, "0000001234N"}, {0, 11, 2, "0000000000{"},
        {0.005, 11, 2, "0000000000A"},  {-0.10, 11, 2, "0000000001}"},   {-0.09, 11, 2, "0000000000R"},
        {1000, 15, 0, "00000000000100{"}, {12.345, 11, 2, "0000000123E"}, {-12.345, 11, 2, "0000000123N"},
    };
    for (const AmountCase &c : cases) {
        const TCurrencyBsp field(c.value, c.width, c.digits);
        EXPECT_TRUE(field.Fits()) << c.value;
        EXPECT_EQ(field.Render().toStdString(), c.text) << c.value;
    }
}

TEST(BspFields, signedAmountsReadInMinorUnits)
{
    // Reading is lenient and does not throw here: outer blanks are trimmed, an empty text or a
    // letter among the leading digits gives 0, and an unknown last character counts as +0, so 12
    // and X read as 120.
    const QPair<const char *, qint64> cases[] = {
        {"0000001234N", -12345}, {"0000001234E", 12345}, {"0000000000}", 0}, {"0000000000{", 0},
        {"0000000001}", -10},    {"  00000012A ", 121},  {"", 0},            {"00A0000012A", 0},
        {"0000000012X", 120},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TCurrencyBsp::Read(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST(BspFields, numbersPercentagesAndCurrencyTypes)
{
    EXPECT_EQ(TFloatBsp(42, 6).Render(), QStringLiteral("000042"));
    EXPECT_EQ(TFloatBsp::Read(QStringLiteral("000042")), 42);
    EXPECT_EQ(TFloatBsp::Read(QStringLiteral("00A042")), 0);
    EXPECT_EQ(TProcBsp(9.5).Render(), QStringLiteral("00950"));
    // The read side returns hundredths of a percent, not the percentage that was rendered: 9.5 is
    // written as 00950 and comes back as 950.
    EXPECT_EQ(TProcBsp::Read(QStringLiteral("00950")), 950);
    EXPECT_EQ(TCurBsp(QStringLiteral("USD"), 2).Render(), QStringLiteral("USD2"));
    EXPECT_EQ(TCurBsp(QStringLiteral("BYN"), 2).Render(), QStringLiteral("BYN2"));
    EXPECT_EQ(TCurBsp::Read(QStringLiteral(" EUR2 ")), QStringLiteral("EUR2"));
    EXPECT_EQ(TStringBsp(QStringLiteral("ABCDEFGHIJ"), 4).Render(), QStringLiteral("ABCD"));
    EXPECT_EQ(TStringBsp(QStringLiteral("AB"), 4).Render(), QStringLiteral("AB  "));
    // Width 0 means no padding and no cutting, so the text keeps its own length.
    EXPECT_EQ(TStringBsp(QStringLiteral("240331"), 0).Render(), QStringLiteral("240331"));
}

TEST(BspFields, aValueTooLongForItsFieldIsRefused)
{
    // The limit is on digits in minor units: 1234567890.12 needs 12 places in a field of 11,
    // 12345678.91 needs 10. A rate of 1000 becomes 100000 hundredths, six digits for five columns.
    EXPECT_FALSE(TCurrencyBsp(1234567890.12, 11, 2).Fits());
    EXPECT_TRUE(TCurrencyBsp(12345678.91, 11, 2).Fits());
    EXPECT_FALSE(TFloatBsp(1234567, 6).Fits());
    EXPECT_FALSE(TProcBsp(1000).Fits());

    TBKS30 record;
    record.SetAmount(TBKS30::COBL, 1234567890.12, 2);
    record.SetAmount(TBKS30::TDAM, 5, 2);
    EXPECT_EQ(record.Refused(), QStringList {QStringLiteral("BKS30.COBL")});
    // The refused field stays blank and the line keeps its width and its other fields.
    EXPECT_EQ(record.Render().size(), 136);
    EXPECT_EQ(record.Text(TBKS30::COBL), QString(11, u' '));
    EXPECT_EQ(record.Text(TBKS30::TDAM), QStringLiteral("0000000050{"));
}

TEST(BspRecords, newRecordsAre136CharactersWithTheirId)
{
    TBKS46 record;
    record.SetTransaction(TDateTime::fromDate(QDate(2024, 3, 30)), 7, QStringLiteral("555"),
                          QStringLiteral("4212345678"), 3);
    record.SetText(TBKS46::ORIN, QString(40, u'O'));
    record.SetText(TBKS46::ENRS, QString(80, u'E'));
    const QString line = record.Render();
    EXPECT_EQ(line.size(), 136);
    EXPECT_EQ(record.RecordId(), QStringLiteral("BKS46"));
    // Zero-based offset 13 is column 14: six characters of date, six of transaction number, the
    // three-digit code, the ten-digit number, two blanks, then the check digit 3 in column 41.
    EXPECT_EQ(line.mid(13, 28), QStringLiteral("2403300000075554212345678  3"));
    EXPECT_EQ(record.Text(TBKS46::ORIN), QString(32, u'O'));
    EXPECT_EQ(record.Text(TBKS46::ENRS), QString(58, u'E'));
    EXPECT_EQ(line.mid(131), QString(5, u' '));
}

TEST(BspRecords, aCouponWithoutFlightDateLeavesItsDateColumnsBlank)
{
    TBKI63 coupon;
    coupon.SetDayMonth(TBKI63::NBDA, TDateTime());
    coupon.SetDayMonth(TBKI63::NADA, TDateTime());
    coupon.SetDayMonth(TBKI63::FTDA, TDateTime());
    coupon.SetDayMonth(TBKI63::FTDA2, TDateTime());
    coupon.SetText(TBKI63::ORAC, QStringLiteral("MSQ"));
    const QString line = coupon.Render();
    // A null date must give blanks, not a made-up day: the first ten columns are the NBDA and NADA
    // pair of five characters each.
    EXPECT_EQ(line.mid(43, 10), QString(10, u' '));
    EXPECT_EQ(line.mid(82, 5), QString(5, u' '));
    EXPECT_EQ(line.mid(88, 5), QString(5, u' '));
    coupon.SetDayMonth(TBKI63::FTDA, TDateTime::fromDate(QDate(2024, 4, 5)));
    EXPECT_EQ(coupon.Text(TBKI63::FTDA), QStringLiteral("05APR"));
}

TEST(BspRecords, readingDatesAndShortLines)
{
    QStringList log;
    TLogStream stream(QString(), true, &log);
    // A line cut after column 20 reads blanks for every later column.
    const TBCH02 shortLine(QStringLiteral("BCH0000000202   12403"));
    // Text() takes the field's columns, whatever record class the line has, so a BKS30 field can
    // be read from a BCH02 line and falls beyond its end.
    EXPECT_EQ(shortLine.Text(TBKS30::CUTP), QStringLiteral("    "));
    try {
        shortLine.Date(TBCH02::BAED, &stream);
        FAIL() << "a cut date read";
    } catch (const EFWError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Неверный формат."));
    }
    // The exception text is general; only the log line tells which record and field failed.
    EXPECT_EQ(log, QStringList {QStringLiteral("Неверный формат даты в BCH02.BAED")});

    const TBCH02 good(QStringLiteral("BCH0000000202   1240331"));
    EXPECT_EQ(good.Date(TBCH02::BAED, &stream).toDate(), QDate(2024, 3, 31));
    const TBCH02 bad(QStringLiteral("BCH0000000202   1241331"));
    EXPECT_THROW(bad.Date(TBCH02::BAED, &stream), EFWError);

    TBKI63 coupon;
    coupon.SetText(TBKI63::FTDA, QStringLiteral("05APR"));
    coupon.SetText(TBKI63::NBDA, QStringLiteral("31FEB"));
    const TDateTime ref = TDateTime::fromDate(QDate(2024, 3, 31));
    // The field holds no year, so the reference date supplies it: 05APR read against 31.03.2024 is
    // 05.04.2024. A blank field gives a null date, but 31FEB is an error because no such day
    // exists.
    EXPECT_EQ(coupon.DayMonth(TBKI63::FTDA, ref, &stream).toDate(), QDate(2024, 4, 5));
    EXPECT_TRUE(coupon.DayMonth(TBKI63::NADA, ref, &stream).isNull());
    EXPECT_THROW(coupon.DayMonth(TBKI63::NBDA, ref, &stream), EFWError);
    EXPECT_EQ(log.last(), QStringLiteral("Неверный формат для поля дата ddmmm."));
}

TEST(BspLog, logLinesNameBlankTicketAndTransaction)
{
    QStringList lines;
    TLogStream log(QString(), false, &lines);
    BspLog(&log, QStringLiteral("Текст"), QStringLiteral("4212345678"), 12, 44123);
    BspLog(&log, QStringLiteral("Текст"), QString(), 0, 0);
    BspLog(&log, QStringLiteral("Текст"), QStringLiteral("2123456789"), 0, 0);
    // Blank, ticket and transaction are appended in that order, and a zero number or an empty
    // ticket drops its part.
    EXPECT_EQ(lines, (QStringList {QStringLiteral("Текст В бланке № 44123. В билете № 4212345678. В транзакции № 12."),
                                   QStringLiteral("Текст"), QStringLiteral("Текст В билете № 2123456789.")}));
    EXPECT_THROW(BspLogFatal(&log, QStringLiteral("Плохо")), EFWError);
    // Three plain lines and the fatal one, which is logged as well as thrown.
    EXPECT_EQ(log.Count(), 4);
}

TEST(BspLog, theLogFileIsCreatedAnewWithCrLfLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bs240331_log.555"));
    {
        // The old content is longer than the new log, so a writer that did not truncate would
        // leave a tail that the comparison below shows. The inner scopes close each file before
        // the next step opens it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older log that is longer than the new one\r\n");
    }
    {
        TLogStream log(path, false, nullptr);
        BspLog(&log, QStringLiteral("Бланку не присвоен номер билета"), QString(), 0, 44123);
        BspLog(&log, QStringLiteral("Второй"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("Бланку не присвоен номер билета В бланке № 44123.\r\nВторой\r\n"));
    EXPECT_THROW(TLogStream(dir.filePath(QStringLiteral("no/such/folder/log.txt")), false, nullptr), EFWError);
}

} // namespace
