// The report to an airline and the inspector report on Firebird: the period from the airline
// code, the chain checks of closing and reopening, the blank count, the divergence check, the
// airline code look-up, the report of a date, the deletion with its release of the sales, and
// the inspector's filling and lists.
#include <flow/tests/flow_fixture.h>

#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_pd_report_prov.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace zelmar::testing;

namespace {

// The same numbers stand as digits in ReportRows and in SQL strings further down (9301, 9401,
// 9501, 9601), so a value changed here has to be changed there too.
constexpr qint64 Org = 9301, OtherOrg = 9302, Pdr1 = 9401, Pdr2 = 9402, Process = 9501, Usd = 9601, Eur = 9602;
// Id of the report under test. Several queries and the import mark spell it out as 9701 instead of
// using the constant.
constexpr qint64 Report = 9701;

// Reference rows the reports and sales point at, with parents ahead of the rows that use them.
// Sub-division 0 exists as a real row because some tests store 0 where others store null and
// expect the same outcome. The digital code 628 is given to organisation 9302 alone, and the code
// look-up test finds it there.
const char *const ReportRows = R"(
INSERT INTO org (org_id, name) VALUES (9301, 'Аэро-Тест');
INSERT INTO org (org_id, name) VALUES (9302, 'Белавиа');
INSERT INTO pdr (pdr_id, name) VALUES (0, 'Без подразделения');
INSERT INTO pdr (pdr_id, name) VALUES (9401, 'Касса 1');
INSERT INTO pdr (pdr_id, name) VALUES (9402, 'Касса 2');
INSERT INTO employes (id) VALUES (55);
INSERT INTO flow_process_in (id, kod, name) VALUES (9501, 'REP', 'Отчёты авиакомпаниям');
INSERT INTO currency (currency_id, kod, name) VALUES (9601, 'USD', 'Доллар США');
INSERT INTO currency (currency_id, kod, name) VALUES (9602, 'EUR', 'Евро');
INSERT INTO org_params (org_params_id, kod) VALUES (9801, 'KODDIGITAL');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9802, 9801, 9302, '628');
)";

QString idText(qint64 v)
{
    return QString::number(v);
}

// Gives an SQL date literal with its quotes, so callers paste it as it is: dayText(12, 3, 2024)
// becomes '2024-03-12'. The arguments run day, month, year, the reverse of QDate.
QString dayText(int d, int m, int y)
{
    return QStringLiteral("'") + QDate(y, m, d).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("'");
}

// An absent value becomes the bare word NULL, while 0 is a value and becomes 0. The chain and date
// tests rest on that difference.
QString nullable(std::optional<qint64> v)
{
    return v ? idText(*v) : QStringLiteral("NULL");
}

// Common ground of the tests: it adds the reference rows, diverts messages and questions into
// lists, and writes reports and sales by plain SQL so that each case controls exact column values.
class ScsReport : public FlowTest
{
protected:
    static void SetUpTestSuite()
    {
        // Set ahead of the base set-up, which is what builds the test database. fromUtf8 keeps the
        // Cyrillic names in the raw literal intact.
        moreDdl() = QStringList {QString::fromUtf8(ReportRows)};
        FlowTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        FlowTest::SetUp();
        RegisterSalesModelClasses();
        RegisterSalesReportsClasses();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/model/sql/"));
        // A process-wide value, so TearDown empties it again.
        ConstantsCurrentUserID() = id(77);
        // Messages are collected instead of shown, so a test can compare their exact text. The
        // former handler is kept for TearDown, because this lambda holds the fixture's address.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { shown << text; });
        // Records the question and replies with the current value of answer. A test that wants a
        // refusal sets answer to false before the call that asks.
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
    }

    // The handlers go back before the fixture dies; left in place, they would write into the lists
    // of a destroyed object.
    void TearDown() override
    {
        SetShowInfoHandler(m_oldInfo);
        SetAskYesNoHandler(m_oldAsk);
        ConstantsCurrentUserID() = TObjectID();
        FlowTest::TearDown();
    }

    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    static TDateTime day(int d, int m, int y) { return TDateTime::fromDate(QDate(y, m, d)); }
    // Takes what follows "from", that is a table name with an optional where clause, not a whole
    // statement.
    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // A report row: the airline code 628 of the organisation unless told otherwise.
    void addReport(qint64 reportId, std::optional<qint64> pdr, QString begin, QString end, int status,
                   std::optional<qint64> mol = std::nullopt, qint64 org = Org, const QString &kod = QStringLiteral("628"))
    {
        // begin and end must arrive as finished SQL literals from dayText, whereas kod is quoted
        // here. The blank count is fixed at 7, a marker that shows later whether closing has
        // recounted it, and in_report is fixed at 1, which tests that need 0 have to overwrite.
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, kod_avia, "
                            "dat_begin, dat_end, status, mol_id, flow_process_in_id, kol_bso, in_report) VALUES (")
             + idText(reportId) + QStringLiteral(", ") + idText(org) + QStringLiteral(", ") + nullable(pdr)
             + QStringLiteral(", '") + kod + QStringLiteral("', ") + begin + QStringLiteral(", ") + end
             + QStringLiteral(", ") + QString::number(status) + QStringLiteral(", ") + nullable(mol)
             + QStringLiteral(", 9501, 7, 1)"));
    }

    // A sale row with its blank number, airline report, cashier report and currency.
    void addSale(qint64 saleId, double num, std::optional<qint64> report, std::optional<qint64> kassir = std::nullopt,
                 qint64 currency = Usd, double tax4 = 0)
    {
        // The number is printed in fixed notation without decimals, so 5550001234 does not turn
        // into an exponent. Airline code, organisation and the date 12.03.2024 are the same for
        // each sale; the sub-division is left unset.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, scs_report_to_airline_id, scs_report_to_kassir_id, "
                            "cur_fare_id, tax_4, kod_avia, org_id, dat) VALUES (")
             + idText(saleId) + QStringLiteral(", ") + QString::number(num, 'f', 0) + QStringLiteral(", ")
             + nullable(report) + QStringLiteral(", ") + nullable(kassir) + QStringLiteral(", ") + idText(currency)
             + QStringLiteral(", ") + QString::number(tax4, 'f', 2) + QStringLiteral(", '628', 9301, ")
             + dayText(12, 3, 2024) + QStringLiteral(")"));
    }

    template<typename T = TpdScsReport>
    std::unique_ptr<T> load(qint64 whole)
    {
        // The rows are written by SQL: nothing read before stands for them.
        session->ClearCaches();
        // The caller owns the object. The static_cast is sound because the object is created from
        // the meta-object of the same T.
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(whole))));
    }

    // Grows through the whole test, so loops that compare it clear it before each case.
    QStringList shown;
    QStringList asked;
    // Reply given to yes/no questions; true lets a deletion go ahead.
    bool answer = true;

private:
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
};

// Setting the airline code is what moves the period: it begins the day after the last report's end
// and runs to the work date, but does not end before it begins.
TEST_F(ScsReport, TheAirlineCodeMovesThePeriodBehindTheLastReport)
{
    struct Case {
        const char *what;
        // Empty means that no earlier report is written for the case.
        std::optional<QDate> lastEnd;
        QDate work;
        bool loading;
        QDate begin;
        QDate end;
    };
    // Dates set beforehand and unlike any computed result, so an untouched period can be told from
    // a moved one.
    const QDate start(2024, 1, 1), stop(2024, 1, 2);
    // In the third case the last report ends on 10.03 and the work date is 05.03: the period
    // begins on 11.03, the work date lies before that, and so the end becomes 11.03 as well. The
    // fourth case crosses a leap day, from 29.02 to 01.03.
    const Case cases[] = {
        {"no earlier report", std::nullopt, QDate(2024, 3, 15), false, start, stop},
        {"work date after the last end", QDate(2024, 3, 10), QDate(2024, 3, 15), false, QDate(2024, 3, 11), QDate(2024, 3, 15)},
        {"work date before the last end", QDate(2024, 3, 10), QDate(2024, 3, 5), false, QDate(2024, 3, 11), QDate(2024, 3, 11)},
        {"across the end of February", QDate(2024, 2, 29), QDate(2024, 3, 10), false, QDate(2024, 3, 1), QDate(2024, 3, 10)},
        {"while loading", QDate(2024, 3, 10), QDate(2024, 3, 15), true, start, stop},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM scs_report_to_airline"));
        if (c.lastEnd)
            addReport(Report, std::nullopt, dayText(1, 2, 2024), dayText(c.lastEnd->day(), c.lastEnd->month(), c.lastEnd->year()), 2);
        // The work date, the organisation and the starting dates are in place before SetKodAvia,
        // because that call works out the period from what is known at that moment.
        SetDateWork(session, TDateTime::fromDate(c.work));
        TpdScsReport r(session);
        r.SetOrgID(id(Org));
        r.SetDatBegin(TDateTime::fromDate(start));
        r.SetDatEnd(TDateTime::fromDate(stop));
        // While Loading is set the code is stored without moving the period, so a report read from
        // the database would keep its own dates.
        r.Loading = c.loading;
        r.SetKodAvia(QStringLiteral("628"));
        r.Loading = false;
        EXPECT_EQ(r.KodAvia(), QStringLiteral("628")) << c.what;
        EXPECT_EQ(r.DatBegin().toDate(), c.begin) << c.what;
        EXPECT_EQ(r.DatEnd().toDate(), c.end) << c.what;
    }
    // A copy keeps the period it copies.
    exec(QStringLiteral("DELETE FROM scs_report_to_airline"));
    // With this row ending on 10.03, a copy that ran the period rule would begin on 11.03. Finding
    // 01.01 and 02.01 in the copy shows that the rule stayed out of it.
    addReport(Report, std::nullopt, dayText(1, 2, 2024), dayText(10, 3, 2024), 2);
    TpdScsReport source(session);
    source.SetOrgID(id(Org));
    source.SetDatBegin(day(1, 1, 2024));
    source.SetDatEnd(day(2, 1, 2024));
    // Keeps the source's own dates in place while its code is set, so that there is an unmoved
    // period to copy.
    source.Loading = true;
    source.SetKodAvia(QStringLiteral("628"));
    source.Loading = false;
    TpdScsReport copy(session);
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.DatBegin().toDate(), start);
    EXPECT_EQ(copy.DatEnd().toDate(), stop);
    // The inspector report has no period rule.
    SetDateWork(session, day(15, 3, 2024));
    // Under the same conditions, a last end of 10.03 and a work date of 15.03, the airline report
    // would move to 11.03 and 15.03. The inspector report keeps 01.01 and 02.01.
    TpdScsReportProv prov(session);
    prov.SetOrgID(id(Org));
    prov.SetDatBegin(day(1, 1, 2024));
    prov.SetDatEnd(day(2, 1, 2024));
    prov.SetKodAvia(QStringLiteral("628"));
    EXPECT_EQ(prov.KodAvia(), QStringLiteral("628"));
    EXPECT_EQ(prov.DatBegin().toDate(), start);
    EXPECT_EQ(prov.DatEnd().toDate(), stop);
}

// A report may not be closed while an earlier one of its chain is in work, nor reopened while a
// later one is closed. A chain is made of reports with the same sub-division, where 0 and null
// both mean none, and cashier reports stand outside it.
TEST_F(ScsReport, TheChainOfReportsGuardsClosingAndReopening)
{
    struct Case {
        const char *what;
        std::optional<qint64> otherPdr;
        // A filled mol_id makes the other row a cashier report.
        std::optional<qint64> otherMol;
        bool otherLater; // a later closed report (reopening) or an earlier one in work (closing)
        std::optional<qint64> ownPdr;
        bool passes;
    };
    // The second and third cases differ just in how "no sub-division" is stored, null or 0, and
    // both must block. A report with a sub-division is not held up by one without.
    const Case closing[] = {
        {"another sub-division in work", Pdr2, std::nullopt, false, Pdr1, true},
        {"none in work, own none", std::nullopt, std::nullopt, false, std::nullopt, false},
        {"none stored as 0 in work, own none", 0, std::nullopt, false, std::nullopt, false},
        {"none in work, own a sub-division", std::nullopt, std::nullopt, false, Pdr1, true},
        {"the same sub-division in work", Pdr1, std::nullopt, false, Pdr1, false},
        {"a cashier report in work", std::nullopt, 55, false, std::nullopt, true},
    };
    for (const Case &c : closing) {
        // Sales are removed ahead of the reports so that none is left pointing at a deleted
        // report.
        exec(QStringLiteral("DELETE FROM scs_sale"));
        exec(QStringLiteral("DELETE FROM scs_report_to_airline"));
        // The other report ends on 10.03, the day before the tested one begins, and has status 1,
        // in work.
        addReport(9702, c.otherPdr, dayText(1, 3, 2024), dayText(10, 3, 2024), 1, c.otherMol);
        addReport(Report, c.ownPdr, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
        // A single sale with a blank number: a recount gives 1, which cannot be mistaken for the 7
        // written by addReport.
        addSale(9901, 5550001234, Report);
        shown.clear();
        std::unique_ptr<TpdScsReport> r(load(Report));
        EXPECT_EQ(r->CloseDoc(), c.passes) << c.what;
        const QString where = QStringLiteral("scs_report_to_airline where scs_report_to_airline_id = 9701");
        if (c.passes) {
            // Status and blank count are read from the table, so this proves that closing stored
            // both.
            EXPECT_EQ(rows(where + QStringLiteral(" and status = 2 and kol_bso = 1")), 1) << c.what;
            EXPECT_TRUE(shown.isEmpty()) << c.what;
        } else {
            // A refused closing must leave the count alone too. The row and the object in memory
            // both still hold 7, so the check comes before any recount is kept.
            EXPECT_EQ(rows(where + QStringLiteral(" and status = 1 and kol_bso = 7")), 1) << c.what;
            EXPECT_EQ(r->KolBso(), 7) << c.what;
            EXPECT_EQ(shown, QStringList {QStringLiteral("Существует незакрытый отчет с датой меньше, чем у данного.")})
                << c.what;
        }
    }
    // The mirror image of closing: the other report lies after the tested one, has status 2, and
    // again blocks whether its missing sub-division is stored as 0 or as null.
    const Case reopening[] = {
        {"a later closed one stored with 0", 0, std::nullopt, true, std::nullopt, false},
        {"a later closed one stored with null", std::nullopt, std::nullopt, true, std::nullopt, false},
        {"a later closed one of another sub-division", Pdr2, std::nullopt, true, Pdr1, true},
        {"a later closed cashier report", std::nullopt, 55, true, std::nullopt, true},
    };
    for (const Case &c : reopening) {
        exec(QStringLiteral("DELETE FROM scs_report_to_airline"));
        addReport(9702, c.otherPdr, dayText(16, 3, 2024), dayText(20, 3, 2024), 2, c.otherMol);
        addReport(Report, c.ownPdr, dayText(11, 3, 2024), dayText(15, 3, 2024), 2);
        shown.clear();
        std::unique_ptr<TpdScsReport> r(load(Report));
        // The outcome is judged by the stored status: 1 when the report was reopened, 2 when it
        // stayed closed.
        r->OpenDoc();
        EXPECT_EQ(value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(),
                  c.passes ? 1 : 2)
            << c.what;
        EXPECT_EQ(shown.isEmpty(), c.passes) << c.what;
        if (!c.passes)
            EXPECT_EQ(shown, QStringList {QStringLiteral("Найден закрытый отчёт с датой больше данного!")}) << c.what;
    }
}

// Only reports of the same organisation and chain compete for a period; the tested one covers
// 11.03 to 15.03.
TEST_F(ScsReport, TheOverlapIsFoundOnlyInsideTheChain)
{
    struct Case {
        const char *what;
        qint64 org;
        QString begin, end;
        std::optional<qint64> mol;
        bool free;
    };
    // A report of 14.03 to 20.03 shares the 14th and 15th and so takes the period. One ending on
    // 10.03 touches no day of it, which makes directly adjoining periods allowed.
    const Case cases[] = {
        {"an overlapping report", Org, dayText(14, 3, 2024), dayText(20, 3, 2024), std::nullopt, false},
        {"one ending the day before", Org, dayText(1, 3, 2024), dayText(10, 3, 2024), std::nullopt, true},
        {"an overlapping one of another organisation", OtherOrg, dayText(14, 3, 2024), dayText(20, 3, 2024), std::nullopt, true},
        {"an overlapping cashier report", Org, dayText(14, 3, 2024), dayText(20, 3, 2024), 55, true},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM scs_report_to_airline"));
        addReport(9702, std::nullopt, c.begin, c.end, 2, c.mol, c.org);
        addReport(Report, std::nullopt, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
        EXPECT_EQ(load(Report)->CheckPeriodFree(), c.free) << c.what;
    }
}

// For the inspector report the organisation plays no part in the chain: rows of another
// organisation count when code and sub-division agree. The chain checks still report what they
// find, but closing and reopening go ahead regardless.
TEST_F(ScsReport, TheInspectorChainIsKeyedByCodeAndSubDivisionAndNeverBlocks)
{
    // Another organisation's inspector report of the same code and sub-division, in work and earlier.
    addReport(9702, Pdr1, dayText(1, 3, 2024), dayText(12, 3, 2024), 1, std::nullopt, OtherOrg);
    addReport(9703, Pdr1, dayText(16, 3, 2024), dayText(20, 3, 2024), 2, std::nullopt, OtherOrg);
    addReport(Report, Pdr1, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
    std::unique_ptr<TpdScsReportProv> r(load<TpdScsReportProv>(Report));
    // The mapper is asked directly, because CloseDoc and OpenDoc would not reveal the chain checks
    // here. qobject_cast gives null if another mapper class is registered, hence the assertion
    // after it.
    auto *mapper = qobject_cast<TSQLScsReportProv *>(static_cast<QObject *>(GetDMObject(session, &TpdScsReportProv::staticMetaObject, false)));
    ASSERT_TRUE(mapper);
    // The own period of 11.03 to 15.03 meets report 9702, which runs to 12.03.
    EXPECT_FALSE(r->CheckPeriodFree());
    // Beginning on 13.03 clears the overlap and turns 9702 into an earlier report still in work,
    // while 9703, from 16.03, is a later closed one. Both chain checks now find something although
    // the period is free.
    r->SetDatBegin(day(13, 3, 2024));
    EXPECT_FALSE(mapper->NoEarlierOpen(r.get()));
    EXPECT_FALSE(mapper->NoLaterClosed(r.get()));
    EXPECT_TRUE(r->CheckPeriodFree());
    // A changed sub-division alone takes the report out of that chain.
    r->SetPdrID(id(Pdr2));
    EXPECT_TRUE(mapper->NoEarlierOpen(r.get()));
    EXPECT_TRUE(mapper->NoLaterClosed(r.get()));
    // Back in the chain with both obstacles, so the closing and reopening below succeed in spite
    // of them.
    r->SetPdrID(id(Pdr1));
    r->SetKolBso(7);
    EXPECT_TRUE(r->CloseDoc());
    EXPECT_EQ(value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 2);
    // The count entered by hand survives closing. No sale is written in this test, so a recount
    // would have given 0.
    EXPECT_EQ(r->KolBso(), 7);
    r->OpenDoc();
    EXPECT_EQ(value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 1);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ScsReport, BlanksAreCountedAndDivergencesChecked)
{
    addReport(Report, std::nullopt, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
    // Number 0 means a sale without a blank, so three sales give a count of 2.
    addSale(9901, 0, Report);
    addSale(9902, 5550001234, Report);
    addSale(9903, 2105551234, Report);
    EXPECT_EQ(TpdScsReport::CountBlanks(session, id(Report)), 2);
    {
        std::unique_ptr<TpdScsReport> r(load(Report));
        // Closing has to store the same count that CountBlanks returned, replacing the 7 of the
        // row.
        ASSERT_TRUE(r->CloseDoc());
        EXPECT_EQ(value(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 2);
    }
    struct Case {
        const char *what;
        bool divergenceRow;
        qint64 currency;
        double tax4;
        bool exceeds;
    };
    // The limit is 5.00 for dollars. A tax_4 of -5.01 exceeds it because the sign is ignored, and
    // exactly 5.00 is still allowed. A currency without a limit row is not checked, so 100 euros
    // pass, and an empty table switches the check off altogether.
    const Case cases[] = {
        {"divergences not in use", false, Usd, -5.01, false},
        {"5.01 over 5.00", true, Usd, -5.01, true},
        {"exactly 5.00", true, Usd, 5.00, false},
        {"a currency without a row", true, Eur, 100, false},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM scs_divergence"));
        if (c.divergenceRow)
            exec(QStringLiteral("INSERT INTO scs_divergence (scs_divergence_id, currency_id, divergence) VALUES (9951, 9601, 5.00)"));
        // Only sale 9902 takes the values of the case; 9903 keeps a tax_4 of 0 and so adds no
        // message.
        exec(QStringLiteral("UPDATE scs_sale SET tax_4 = ") + QString::number(c.tax4, 'f', 2) + QStringLiteral(", cur_fare_id = ")
             + idText(c.currency) + QStringLiteral(" WHERE scs_sale_id = 9902"));
        // The sale without a blank number is never checked.
        exec(QStringLiteral("UPDATE scs_sale SET tax_4 = 99 WHERE scs_sale_id = 9901"));
        // The sales were changed by SQL, so objects cached by their mapper would still carry the
        // values of the previous case.
        GetDMObject(session, &TpdSale::staticMetaObject, false)->ClearCache();
        std::unique_ptr<TpdScsReport> r(load(Report));
        QStringList messages;
        // Given a list, the check collects its messages there and does not raise. Given null, as
        // in the second call, it raises the same text with an added ending that the work cannot be
        // finished.
        r->CheckDivergence(&messages);
        const QString text = QStringLiteral("Отклонение по билету № 5550001234 превышает допустимое значение.");
        EXPECT_EQ(messages, c.exceeds ? QStringList {text} : QStringList()) << c.what;
        EXPECT_EQ(failure([&] { r->CheckDivergence(nullptr); }),
                  c.exceeds ? text + QStringLiteral(" Завершение работы невозможно") : QString())
            << c.what;
    }
}

TEST_F(ScsReport, TheAirlineCodeIsLookedUpAsAWholeDigitalCode)
{
    // 628 is found through the parameter row of organisation 9302. The code 62 is merely the start
    // of it and must count as unknown, while a code of blanks is not reported as missing.
    const struct {
        const char *code;
        bool notFound;
    } cases[] = {{"   ", false}, {"628", false}, {"999", true}, {"62", true}};
    for (const auto &c : cases) {
        TpdScsReport r(session);
        // Stores the code without starting the period rule, which has no bearing on the look-up.
        r.Loading = true;
        r.SetKodAvia(QString::fromLatin1(c.code));
        r.Loading = false;
        EXPECT_EQ(TpdScsReport::KodAviaNotFound(&r), c.notFound) << c.code;
    }
}

TEST_F(ScsReport, TheReportOfADateIsThatOfTheSubDivisionOrOfNone)
{
    // When nothing matches, the result is an object without an id, not a null pointer, so callers
    // test HasID.
    std::unique_ptr<TpdScsReport> none(TpdScsReport::CreateByDate(session, TObjectID(), day(12, 3, 2024), TObjectID()));
    EXPECT_FALSE(none->HasID());
    const struct {
        const char *what;
        std::optional<qint64> pdr;
        // Asked without a sub-division, a row with 0 and a row with null both answer, but one of
        // sub-division 9402 does not.
        bool found;
    } cases[] = {{"another sub-division", Pdr2, false}, {"stored with 0", 0, true}, {"stored with null", std::nullopt, true}};
    for (const auto &c : cases) {
        exec(QStringLiteral("DELETE FROM scs_report_to_airline"));
        addReport(Report, c.pdr, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
        std::unique_ptr<TpdScsReport> r(TpdScsReport::CreateByDate(session, TObjectID(), day(12, 3, 2024), TObjectID()));
        EXPECT_EQ(r->GetID(), c.found ? id(Report) : TObjectID()) << c.what;
        // The second argument names a report to leave out. With the sole candidate excluded
        // nothing is found, which lets a report look for others without meeting itself.
        std::unique_ptr<TpdScsReport> except(TpdScsReport::CreateByDate(session, id(Report), day(12, 3, 2024), TObjectID()));
        EXPECT_FALSE(except->HasID()) << c.what;
    }
    // The row left by the last case has no sub-division. A search for sub-division 9401 still
    // finds it, so a report without one serves where the sub-division has none of its own.
    std::unique_ptr<TpdScsReport> own(TpdScsReport::CreateByDate(session, TObjectID(), day(12, 3, 2024), id(Pdr1)));
    EXPECT_EQ(own->GetID(), id(Report));
    // The report ends on 15.03, so the next day is outside it.
    std::unique_ptr<TpdScsReport> outside(TpdScsReport::CreateByDate(session, TObjectID(), day(16, 3, 2024), TObjectID()));
    EXPECT_FALSE(outside->HasID());
}

// Adds a fixed set of two reports and two sales, and a text snapshot of them, so that a deletion
// can be judged by comparing whole states.
class ScsReportDelete : public ScsReport
{
protected:
    // The report with a sale of its own (9901) and one of the cashier report 9702 (9902).
    void SetUp() override
    {
        ScsReport::SetUp();
        addReport(9702, std::nullopt, dayText(12, 3, 2024), dayText(12, 3, 2024), 2, 55);
        addReport(Report, std::nullopt, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
        addSale(9901, 5550001234, Report);
        addSale(9902, 5550001235, Report, 9702);
        // Committed so that a rollback during a test returns to these rows instead of removing
        // them.
        session->Commit();
    }

    // Puts the links into one line: each sale with its airline report, then each report with its
    // in_report, null shown as 0. The starting state reads "9901:9701,9902:9701 | 9701:1,9702:1".
    // The inner selects sort by id to keep the text comparable.
    QString state()
    {
        return value(QStringLiteral("select list(scs_sale_id || ':' || coalesce(scs_report_to_airline_id, 0), ',') from "
                                    "(select * from scs_sale order by scs_sale_id)"))
                   .toString()
            + QStringLiteral(" | ")
            + value(QStringLiteral("select list(scs_report_to_airline_id || ':' || coalesce(in_report, 0), ',') from "
                                   "(select * from scs_report_to_airline order by scs_report_to_airline_id)"))
                  .toString();
    }
};

TEST_F(ScsReportDelete, APlainReportDeletesItsOwnSalesAndReleasesTheCashierOnes)
{
    std::unique_ptr<TpdScsReport> r(load(Report));
    EXPECT_TRUE(r->DeleteReport());
    session->Commit();
    // Sale 9901 went with its report. Sale 9902 belongs to a cashier report, so it stays with its
    // link emptied, and in_report of 9702 falls from 1 to 0, which frees that report to be taken
    // into another.
    EXPECT_EQ(state(), QStringLiteral("9902:0 | 9702:0"));
}

TEST_F(ScsReportDelete, DecliningAnImportedReportChangesNothing)
{
    // A row whose id_to names the report marks it as loaded from elsewhere, and that is what
    // brings up the question before deletion.
    exec(QStringLiteral("INSERT INTO sys_export_from (sys_export_from_id, id_to, table_name, rec_type) "
                        "VALUES (9961, 9701, 'scs_report_to_airline', 0)"));
    session->Commit();
    const QString before = state();
    answer = false;
    std::unique_ptr<TpdScsReport> r(load(Report));
    EXPECT_FALSE(r->DeleteReport());
    session->Commit();
    // Comparing the whole list also proves that the question is put once.
    EXPECT_EQ(asked, QStringList {QStringLiteral("Документ был загружен. Удалить?")});
    EXPECT_EQ(state(), before);
    // Pins the starting text, so the equality above cannot hold merely because both states were
    // empty.
    EXPECT_EQ(before, QStringLiteral("9901:9701,9902:9701 | 9701:1,9702:1"));
}

TEST_F(ScsReportDelete, ASaleThatRefusesLeavesTheReportAsItWas)
{
    // A refund certificate holds the report's own sale.
    exec(QStringLiteral("INSERT INTO scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sale_bso_id) VALUES (9962, 9901)"));
    session->Commit();
    const QString before = state();
    std::unique_ptr<TpdScsReport> r(load(Report));
    bool raised = false;
    // The kind of exception is left open; what matters is that the refusal reaches the caller.
    try {
        r->DeleteReport();
    } catch (const std::exception &) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    // The commit comes after the failure on purpose: any part of the deletion left pending in the
    // transaction would become permanent and show up in the comparison.
    session->Commit();
    EXPECT_EQ(state(), before);
}

TEST_F(ScsReportDelete, AnInspectorReportReleasesItsSalesAndKeepsThem)
{
    addReport(9703, Pdr1, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
    // The inspector report is linked through a column of its own, so one sale can belong to an
    // airline report and an inspector report at once.
    exec(QStringLiteral("UPDATE scs_sale SET report_prov_id = 9703, prov_status = 1"));
    std::unique_ptr<TpdScsReportProv> r(load<TpdScsReportProv>(9703));
    EXPECT_EQ(r->GetLines()->Count(), 2);
    EXPECT_TRUE(r->DeleteReport());
    session->Commit();
    // Released means both columns are reset: the link is null and prov_status is back to 0. A sale
    // still marked as checked would fail this count.
    EXPECT_EQ(rows(QStringLiteral("scs_sale where prov_status = 0 and report_prov_id is null")), 2);
    EXPECT_EQ(rows(QStringLiteral("scs_report_to_airline where scs_report_to_airline_id = 9703")), 0);
    // The airline report links and in_report are untouched, and 9703 has gone from the list.
    EXPECT_EQ(state(), QStringLiteral("9901:9701,9902:9701 | 9701:1,9702:1"));
}

// FillSales first checks the period, then the organisation, and then attaches the matching sales
// of the period. The lists afterwards split them by register and check mark.
TEST_F(ScsReport, TheInspectorReportFillsAndSortsItsSales)
{
    addReport(Report, Pdr1, dayText(12, 3, 2024), dayText(12, 3, 2024), 1);
    std::unique_ptr<TpdScsReportProv> r(load<TpdScsReportProv>(Report));
    // The period is refused before the organisation is looked at.
    r->SetOrgID(TObjectID());
    // Two forms of a wrong period are tried, a missing end date and an end of 11.03 before the
    // beginning of 12.03. The organisation is already empty, so the message shows which check
    // comes first.
    r->SetDatEnd(TDateTime());
    EXPECT_EQ(failure([&] { r->FillSales(); }), QStringLiteral("Неверный период."));
    r->SetDatEnd(day(11, 3, 2024));
    EXPECT_EQ(failure([&] { r->FillSales(); }), QStringLiteral("Неверный период."));
    r->SetDatEnd(day(12, 3, 2024));
    QString refusal;
    // The inner call keeps the error text while the outer one records statements. An empty record
    // shows that the missing organisation is noticed before the database is asked.
    EXPECT_EQ(statementsDuring([&] { refusal = failure([&] { r->FillSales(); }); }), QStringList());
    EXPECT_EQ(refusal, QStringLiteral("Не заполнена организация."));
    r->SetOrgID(id(Org));
    // A (register, checked), B (register, not checked), C (no register, checked), D (neither),
    // and a sale of another day.
    const QStringList states {QStringLiteral("9911, 1"), QStringLiteral("9911, 0"), QStringLiteral("NULL, 1"),
                              QStringLiteral("NULL, NULL")};
    // The register's id 9911 happens to equal the id of the first sale; in the states above it
    // means the register.
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, name) VALUES (9911, 1, 'П1')"));
    // Sales 9911 to 9914 take the four states in order, and 9915 is dated 13.03, outside the
    // one-day period.
    for (int i = 0; i < 5; ++i) {
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, kod_avia, org_id, pdr_id, dat, scs_reestr_proverka_id, "
                            "prov_status) VALUES (")
             + idText(9911 + i) + QStringLiteral(", ") + QString::number(5550001000 + i) + QStringLiteral(", '628', 9301, 9401, ")
             + (i < 4 ? dayText(12, 3, 2024) : dayText(13, 3, 2024)) + QStringLiteral(", ")
             + (i < 4 ? states.at(i) : QStringLiteral("NULL, NULL")) + QStringLiteral(")"));
    }
    EXPECT_FALSE(statementsDuring([&] { r->FillSales(); }).isEmpty());
    // Four of the five sales are attached; the one of the next day stays out.
    EXPECT_EQ(rows(QStringLiteral("scs_sale where report_prov_id = 9701")), 4);
    const auto ids = [](TPDList *list) {
        QList<qint64> out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->GetID().toInt();
        return out;
    };
    // Checked needs both a register and prov_status 1, unchecked a register without the mark.
    // Unconfirmed is whatever lacks either of the two, so sale 9912 appears in two lists.
    EXPECT_EQ(ids(r->GetCheckedSales()), (QList<qint64> {9911}));
    EXPECT_EQ(ids(r->GetUncheckedSales()), (QList<qint64> {9912}));
    EXPECT_EQ(ids(r->GetUnconfirmedSales()), (QList<qint64> {9912, 9913, 9914}));
    // only the processed sale A gets a position, the first of its register
    r->UpdateNumPz();
    // A missing position is shown as 0, and the cast drops any decimals so that the text can be
    // compared exactly.
    EXPECT_EQ(value(QStringLiteral("select list(cast(coalesce(num_pz_in_reestr, 0) as integer), ',') from (select * from scs_sale "
                                   "where report_prov_id = 9701 order by scs_sale_id)"))
                  .toString(),
              QStringLiteral("1,0,0,0"));
}

TEST_F(ScsReport, TheListsOfReportsComeFromTheirQueries)
{
    // Reports reach the tree through their process: addReport writes process 9501, which the next
    // statement hangs under this node with number 12007.
    exec(QStringLiteral("INSERT INTO tree (tree_id, name, num) VALUES (9551, 'Отчёты кассиров', 12007)"));
    exec(QStringLiteral("UPDATE flow_process_in SET tree_id = 9551 WHERE id = 9501"));
    // A cashier report has no sub-division here; it is found through that of its cashier, 9401 for
    // 9571 and 9402 for 9572.
    exec(QStringLiteral("INSERT INTO employes (id, pdr_id) VALUES (9571, 9401)"));
    exec(QStringLiteral("INSERT INTO employes (id, pdr_id) VALUES (9572, 9402)"));
    addReport(9701, std::nullopt, dayText(11, 3, 2024), dayText(15, 3, 2024), 1);
    // Cashier reports: closed of the sub-division's cashier; of another sub-division; in work;
    // exported but already in a report; closed outside the period.
    addReport(9702, std::nullopt, dayText(12, 3, 2024), dayText(12, 3, 2024), 2, 9571);
    addReport(9703, std::nullopt, dayText(12, 3, 2024), dayText(12, 3, 2024), 2, 9572);
    addReport(9704, std::nullopt, dayText(13, 3, 2024), dayText(13, 3, 2024), 1, 9571);
    addReport(9705, std::nullopt, dayText(14, 3, 2024), dayText(14, 3, 2024), 4, 9571);
    addReport(9706, std::nullopt, dayText(20, 3, 2024), dayText(20, 3, 2024), 2, 9571);
    // addReport writes in_report as 1, so it is taken back everywhere except for 9705, which is to
    // be dropped for that very reason.
    exec(QStringLiteral("UPDATE scs_report_to_airline SET in_report = 0 WHERE scs_report_to_airline_id <> 9705"));
    // Written by hand because addReport would fill in the process. Without one, report 9707 stays
    // out of the tree lists but still turns up by organisation and by date.
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, dat_begin, dat_end, status) "
                        "VALUES (9707, 9302, '2024-03-12', '2024-03-12', 1)"));
    const auto ids = [](TPDList *list) {
        QList<qint64> out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->GetID().toInt();
        return out;
    };
    // The later date is passed first, then the earlier one. Each of 9703 to 9706 fails one
    // condition: sub-division, status, in_report or period, so only 9702 is left.
    std::unique_ptr<TpdScsReportList> kassir(TpdScsReportList::CreateKassirForPeriod(
        session, &TpdScsReportKassir::staticMetaObject, 12007, QString(), id(Pdr1), day(15, 3, 2024), day(11, 3, 2024)));
    EXPECT_EQ(ids(kassir.get()), (QList<qint64> {9702}));
    ASSERT_EQ(kassir->Count(), 1);
    EXPECT_EQ(static_cast<TpdScsReportKassir *>(kassir->CurrentItem())->MolID(), id(9571));
    // No class is named here, and the list then takes in airline and cashier reports alike.
    std::unique_ptr<TpdScsReportList> byNum(TpdScsReportList::CreateByTreeNum(session, nullptr, 12007));
    EXPECT_EQ(ids(byNum.get()), (QList<qint64> {9701, 9702, 9703, 9704, 9705, 9706}));
    // The extra condition removes the five cashier reports and leaves 9701.
    std::unique_ptr<TpdScsReportList> byTree(
        TpdScsReportList::CreateByTree(session, QStringLiteral("mol_id is null"), nullptr, id(9551)));
    EXPECT_EQ(ids(byTree.get()), (QList<qint64> {9701}));
    std::unique_ptr<TpdScsReportList> byOrg(TpdScsReportList::CreateByOrg(session, nullptr, id(OtherOrg)));
    EXPECT_EQ(ids(byOrg.get()), (QList<qint64> {9707}));
    auto *mapper = qobject_cast<TSQLScsReport *>(static_cast<QObject *>(GetDMObject(session, &TpdScsReport::staticMetaObject, false)));
    ASSERT_TRUE(mapper);
    // Opens the query on the mapper, and the list is then built from the mapper's open rows, so
    // the two steps have to follow each other in this order. Neither organisation nor cashier
    // narrows the result.
    mapper->OpenCoveringDate(day(12, 3, 2024));
    std::unique_ptr<TPDList> covering(TPDList::CreateFromDM(session, mapper, &TpdScsReport::staticMetaObject));
    EXPECT_EQ(ids(covering.get()), (QList<qint64> {9701, 9702, 9703, 9707}));
    // The detached list belongs to the session, not to the report.
    addSale(9901, 5550001234, 9701);
    std::unique_ptr<TpdScsReport> r(load(9701));
    // The list is handed out under the session as its parent and is a different object from
    // GetLines, so the report's own lines are not affected by what is done with it.
    TpdSaleList *detached = r->GetSalesDetached();
    EXPECT_EQ(detached->Count(), 1);
    EXPECT_EQ(detached->Parent(), static_cast<TFWObject *>(session));
    EXPECT_EQ(r->GetLines()->Count(), 1);
    EXPECT_NE(r->GetLines(), detached);
}

TEST_F(ScsReport, TheDescriptionAndTheCopy)
{
    addReport(Report, std::nullopt, dayText(1, 3, 2024), dayText(15, 3, 2024), 2);
    // The update has no where clause, since the report is the only row in this test.
    exec(QStringLiteral("UPDATE scs_report_to_airline SET fr_dat = '2024-03-15 18:00:00', fr_open_dat = '2024-03-15 09:00:00', "
                        "fr_num = 'FR123', info = 'Сверено'"));
    std::unique_ptr<TpdScsReport> r(load(Report));
    // The organisation keeps its name in upper case.
    EXPECT_EQ(r->GetExportDescription(), QStringLiteral("Документ по АЭРО-ТЕСТ, 628на 01.03.2024"));
    EXPECT_EQ(r->GetPrintVariant(), QStringLiteral("628"));
    EXPECT_EQ(r->FrNum(), QStringLiteral("FR123"));
    EXPECT_EQ(r->Info(), QStringLiteral("Сверено"));
    TpdScsReport copy(session);
    copy.CopyFrom(r.get());
    // A copy starts as a new document in work: status 2 becomes 1 and the three fr fields are
    // emptied, while the note and the airline code are carried over.
    EXPECT_EQ(copy.Status(), 1);
    EXPECT_TRUE(copy.FrDat().isNull());
    EXPECT_TRUE(copy.FrOpenDat().isNull());
    EXPECT_TRUE(copy.FrNum().isEmpty());
    EXPECT_EQ(copy.Info(), QStringLiteral("Сверено"));
    EXPECT_EQ(copy.KodAvia(), QStringLiteral("628"));
    EXPECT_FALSE(r->GetIsKassirReport());
    EXPECT_TRUE(TpdScsReportKassir(session).GetIsKassirReport());
}

} // namespace
