// The report script functions as scripts call them, on Firebird for those that read the
// database.
#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/refbooks.h>
#include <reports/report_functions.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace {

using zelmar::testing::DbTest;
using zelmar::testing::LoadNamedTextFolder;
using zelmar::testing::sourceDir;

// Runs the report functions through real scripts and compares the result text, so argument
// conversion is tested along with the functions. These rows give the database tests one currency
// and two organisations with parameter values. The suite adds them to the test database, and each
// test then registers the functions, sets the main session and loads the named SQL texts before
// evalReport executes an expression. Separator, locale, main session and text store are global, so
// TearDown resets them all.
const char *const FunctionsDdl = R"(
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, round_to, koef) VALUES (9101, 'USD', 840, 'Доллар США', 'доллар', 'доллара', 'долларов', 'цент',
  'цента', 'центов', 2, 1);
INSERT INTO org_params (org_params_id, param, kod, name_rus, fl_close) VALUES (501, 'BankCode', 'BANK', 'Код банка', 0);
INSERT INTO org_params (org_params_id, param, kod, name_rus, fl_close) VALUES (502, 'Inn', 'INN', 'УНП', 0);
INSERT INTO org (org_id, kod, name) VALUES (42, 'ALFA', 'Альфа');
INSERT INTO org (org_id, kod, name) VALUES (43, 'BETA', 'Бета');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (601, 501, 42, '153001749');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (602, 502, 42, '100 O''Neil');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (603, 501, 43, '999');
)";

// Runs "Result = <expression>;" under the registered functions.
QString evalReport(const QString &expression)
{
    // The expression is pasted in as script source, so text arguments bring their own quotes. The
    // result comes back as text, also for numbers and dates.
    TFWScript script;
    script.SetText(QStringLiteral("Result = ") + expression + QStringLiteral(";"));
    script.Execute();
    return script.ResultText();
}

class ReportFunctionsTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Set before the base class prepares the suite, which is when the rows are needed.
        extraDdl() = QStringList{QString::fromUtf8(FunctionsDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        // Comes first because it provides the session that is made the main session below.
        DbTest::SetUp();
        RegisterRefbooksClasses();
        SetupNamedSQL();
        RegisterFunctionsReport();
        SetMainSession(session);
        SetBundleMode(true);
        // Texts left by another test would hide a missing one, so the store is emptied before the
        // two folders are loaded.
        ZelmarBin().Clear();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/reports/sql/"));
    }
    void TearDown() override
    {
        fwSetDecimalSeparator(QChar());
        QLocale::setDefault(QLocale::c());
        ZelmarBin().Clear();
        // Taken back before the base class tears down, so that the global pointer does not outlive
        // the fixture's session.
        SetMainSession(nullptr);
        UnregisterFunctionsReport();
        TeardownNamedSQL();
        DbTest::TearDown();
    }
};

TEST_F(ReportFunctionsTest, FormatSumUnderACommaSeparator)
{
    // Two separate settings: the locale supplies the group separator of the output, while
    // fwSetDecimalSeparator rules how the input text is read. The output has a decimal point in
    // either case.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
    fwSetDecimalSeparator(QLatin1Char(','));
    // Read from the locale instead of written out, because the character depends on Qt's locale
    // data.
    const QString group = QLocale().groupSeparator();
    ASSERT_FALSE(group.isEmpty());
    // Zero gives an empty text unless the third argument is true, and a text that is no number
    // comes back unchanged. Rounding is to the digits asked: 1234,567 with 0 digits becomes 1235,
    // and 567,891 with 1 digit ends in 567.9.
    const struct
    {
        const char *expression;
        QString expected;
    } cases[] = {
        {"FormatSum('1234,5', 2)", QStringLiteral("1") + group + QStringLiteral("234.50")},
        {"FormatSum('0', 2)", QString()},
        {"FormatSum('0', 2, true)", QStringLiteral("0.00")},
        {"FormatSum('abc', 2)", QStringLiteral("abc")},
        {"FormatSum('1234,567', 0)", QStringLiteral("1") + group + QStringLiteral("235")},
        {"FormatSum('-1234567,891', 1)",
         QStringLiteral("-1") + group + QStringLiteral("234") + group + QStringLiteral("567.9")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evalReport(QString::fromUtf8(c.expression)), c.expected) << c.expression;
}

TEST_F(ReportFunctionsTest, FormatSumUnderAPointSeparator)
{
    fwSetDecimalSeparator(QLatin1Char('.'));
    // The C locale groups with a comma, hence "1,235" for 1234.567 rounded to no decimals.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(evalReport(QStringLiteral("FormatSum('1234.567', 0)")), QStringLiteral("1,235"));
    // A comma is no decimal separator here: the text is returned as it stands.
    EXPECT_EQ(evalReport(QStringLiteral("FormatSum('1234,5', 2)")), QStringLiteral("1234,5"));
}

TEST_F(ReportFunctionsTest, TextAndDateFunctions)
{
    // CR LF ends every piece, the last one included, and the empty piece between the two
    // semicolons keeps its own line. With an empty delimiter the whole text is one piece.
    EXPECT_EQ(evalReport(QStringLiteral("ParseText('a;b;;c', ';')")), QStringLiteral("a\r\nb\r\n\r\nc\r\n"));
    EXPECT_EQ(evalReport(QStringLiteral("ParseText('a;b', '')")), QStringLiteral("a;b\r\n"));

    TFWScript script;
    // The dates are read from the variables First and Last as day numbers; Result is only set to
    // an empty text. Both variables have to be added before Execute.
    script.SetText(QStringLiteral("Result = ''; First = StartOfAMonth(2024, 2); Last = EndOfAMonth(2024, 2);"));
    script.AddVariable(QStringLiteral("First"), QStringLiteral("TDateTime"), QVariant());
    script.AddVariable(QStringLiteral("Last"), QStringLiteral("TDateTime"), QVariant());
    script.Execute();
    EXPECT_EQ(fwDaysToDateTime(script.Variable(QStringLiteral("First")).toDouble()),
              QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC));
    // 2024 is a leap year, so February ends on the 29th, at the last millisecond of the day.
    EXPECT_EQ(fwDaysToDateTime(script.Variable(QStringLiteral("Last")).toDouble()),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC));
    // December is the case where the following month lies in another year.
    EXPECT_EQ(fwDaysToDateTime(evalReport(QStringLiteral("EndOfAMonth(2023, 12)")).toDouble()),
              QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
}

TEST_F(ReportFunctionsTest, AmountsInWordsByCurrency)
{
    // The fraction is dropped, not rounded: 12.75 gives the word for twelve, not thirteen.
    EXPECT_EQ(evalReport(QStringLiteral("IntToText(12.75, 9101)")).trimmed(), QStringLiteral("двенадцать"));
    // No currency row has this id, and the result is an empty text, not a failure.
    EXPECT_EQ(evalReport(QStringLiteral("IntToText(12.75, 9999)")), QString());
    // The long call spells out the rounding and word forms of currency 9101 from the rows above,
    // so both functions must agree without the wording being fixed here.
    EXPECT_EQ(evalReport(QStringLiteral("PSumToTextCurrency(21.5, 9101, false, false, ' ')")),
              evalReport(QStringLiteral("PSumToText(21.5, 2, 'доллар', 'доллара', 'долларов', 'цент', 'цента', 'центов', "
                                  "false, false, ' ')")));
}

TEST_F(ReportFunctionsTest, GetOrgParamBindsItsArguments)
{
    // The lookup goes by the param column ('BankCode'), not by kod ('BANK'). Two organisations
    // hold the same parameter, which shows that the organisation id takes part too.
    EXPECT_EQ(evalReport(QStringLiteral("GetOrgParam(42, 'BankCode')")), QStringLiteral("153001749"));
    EXPECT_EQ(evalReport(QStringLiteral("GetOrgParam(43, 'BankCode')")), QStringLiteral("999"));
    EXPECT_EQ(evalReport(QStringLiteral("GetOrgParam(42, 'Inn')")), QStringLiteral("100 O'Neil"));
    // A name with a quote is a value, not SQL.
    EXPECT_EQ(evalReport(QStringLiteral("GetOrgParam(42, \"x' or '1'='1\")")), QString());
    EXPECT_EQ(evalReport(QStringLiteral("GetOrgParam(44, 'BankCode')")), QString());
}

TEST_F(ReportFunctionsTest, GetOrgParamWithoutItsTextFails)
{
    // Loads the store again without the reports folder: the function is still registered, but its
    // SQL text is gone.
    ZelmarBin().Clear();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    TFWScript script;
    script.SetText(QStringLiteral("Result = GetOrgParam(42, 'BankCode');"));
    try {
        script.Execute();
        // Reached only when the script did not throw; FAIL ends the test here.
        FAIL() << "no failure";
    } catch (const EFWError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("GetOrgParam"))) << e.message().toStdString();
    }
}

} // namespace
