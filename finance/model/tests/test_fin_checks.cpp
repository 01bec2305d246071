// Payment checks on Firebird: rates and the amounts to pay of their lines, the commission
// percent and the bank-commission line, deleting with the release of the paid items, copies of
// checks and cashier reports.
#include "finance_fixture.h"

#include <finance/model/fin_check.h>
#include <finance/model/fin_settings.h>

#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// These ids are repeated as literals in the SQL of SetUp, so a change here must be made there too.
constexpr qint64 CheckUsd = 9101;
constexpr qint64 CheckEur = 9102;
constexpr qint64 CheckGbp = 9103;
constexpr qint64 CheckByn = 9104;

// Each test starts from the same currencies, rates and settings, then builds checks with newCheck
// and addLine. Results are read either from the objects or from the database with value(), which
// shows what the setters stored on their own. Questions to the user are caught by a handler, so no
// test waits for an answer.
class FinCheckTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        // The named SQL texts of both folders are loaded before any check is built, as the model's
        // statements come from them.
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        // BYN is national; cash in BYN is rounded by 0.05 and in USD by 0.5 up to 1000.
        exec(QStringLiteral(
            "insert into currency (currency_id, kod, name, nde, round_to, koef, round_d1, round_d2, round_bound) "
            "values (9101, 'USD', 'Доллар США', null, 2, 1, 0.5, 1, 1000);\n"
            "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9102, 'EUR', 'Евро', null, 2, 1);\n"
            "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9103, 'GBP', 'Фунт', null, 2, 1);\n"
            "insert into currency (currency_id, kod, name, nde, round_to, koef, round_d1, round_d2, round_bound) "
            "values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1, 0.05, 1, 1000);\n"
            "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-03-01', 9101, 2, 3.0, 1);\n"
            "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2026-03-01', 9102, 2, 3.5, 1);\n"
            "insert into flow_condition (flow_condition_id, name, type_condition) values (9701, 'Удален', 1);\n"
            "insert into flow_condition (flow_condition_id, name, type_condition) values (9702, 'Оплачен', 0);\n"
            "insert into scs_sale (scs_sale_id, ticket_status) values (9801, 6)"));
        // The percent defaults the tests rely on are 1.5 for cash, 4 for a card paying in a
        // foreign currency and 2 for a card paying in the national one. They differ so that an
        // expected amount shows which one was taken.
        SetNdeCurrencyID(session, id(CheckByn));
        SetUseReverseCourse(session, false);
        SetFinCheckPayNde(session, false);
        SetFinCheckComissionCourse(session, 1.5);
        SetFinCheckProc(session, 4);
        SetFinCheckProcNde(session, 2);
        // The handler records the question and returns the current value of answer, so a test can
        // change its reply between two calls. It captures this, which is why TearDown must put the
        // old handler back.
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return answer;
        });
    }

    void TearDown() override
    {
        // Restored before the fixture goes away; otherwise a later question would call a lambda
        // holding a dead object.
        SetAskYesNoHandler(m_oldAsk);
        FinanceTest::TearDown();
    }

    // A check of 5 March 2026 in the currency, paid in the other by cash (0) or card (1).
    std::unique_ptr<TpdFinCheck> newCheck(qint64 currency, qint64 payCurrency, int typeOpl)
    {
        // The rates are stored for 1 March and the check is dated the 5th, so a rate stays in
        // force after its own day. SetCurrencyId also fills in the payment currency by itself,
        // therefore the explicit payment currency is set last.
        auto check = std::make_unique<TpdFinCheck>(session);
        check->SetTypeOplIndex(typeOpl);
        check->SetDat(day(5, 3, 2026));
        check->SetCurrencyId(id(currency));
        check->SetCurrencyPayId(id(payCurrency));
        return check;
    }

    // Adds the line to the check's list but does not store it; a test that needs the row in the
    // database calls Save on the result. The cast relies on the list of a check creating
    // TpdFinCheckLine objects.
    static TpdFinCheckLine *addLine(TpdFinCheck *check, double psum, const QString &name = QStringLiteral("Билет"))
    {
        auto *line = static_cast<TpdFinCheckLine *>(check->Lines()->AddNew());
        line->SetName(name);
        line->SetPsum(psum);
        return line;
    }

    // Reads the stored row, not the line object, and finds it by the name the model gives to the
    // commission line.
    double commissionRow(TpdFinCheck *check)
    {
        return value(QStringLiteral("select PsumPay from fin_check_line where name = 'Комиссия банка' and fin_check_id = %1")
                         .arg(check->GetID().toInt()))
            .toDouble();
    }

    // Texts of the questions asked so far, in order; a test checks that it is empty or holds the
    // expected text.
    QStringList questions;
    // The reply given to each question; No unless a test sets it.
    bool answer = false;

private:
    TAskYesNoHandler m_oldAsk;
};

} // namespace

// The expected amount is the sum x cross rate x (1 + percent / 100), rounded last. For the cash
// case 10.01 x 3 = 30.03, x 1.015 = 30.48045, and the 0.05 step makes it 30.50; the card case
// gives 30.03 x 1.02 = 30.6306, so 30.63.
TEST_F(FinCheckTest, LinesPayInThePaymentCurrencyByRateCommissionAndRounding)
{
    struct Case
    {
        // Printed when an expectation fails, to tell which row of the table it was.
        const char *what;
        qint64 currency, payCurrency;
        int typeOpl;
        // The cross rate is the check currency's rate over the payment currency's, kept to five
        // places: 3.0 / 3.5 = 0.85714. Then 10 x 0.85714 x 1.04 = 8.914, so 8.91.
        double psum, coursePay, crossCourse, commission, psumPay;
    } const cases[] = {
        // Paid in its own currency: the cross rate alone, no commission although a percent is set.
        {"card in its own currency", CheckUsd, CheckUsd, 1, 100.123, 3.0, 1.0, 4, 100.12},
        // Card in another currency: x (1 + 2 / 100), to the payment currency's digits.
        {"card into the national currency", CheckUsd, CheckByn, 1, 10.01, 1.0, 3.0, 2, 30.63},
        // Cash into the national currency: x (1 + 1.5 / 100), then by the step 0.05.
        {"cash into the national currency", CheckUsd, CheckByn, 0, 10.01, 1.0, 3.0, 1.5, 30.50},
        // Card into a foreign currency: the foreign percent; EUR at 3.5 over USD at 3.0.
        {"card into another foreign currency", CheckUsd, CheckEur, 1, 10, 3.5, 0.85714, 4, 8.91},
        // A payment currency without a rate on the date counts at 1.
        {"no rate of the payment currency", CheckUsd, CheckGbp, 1, 10, 1.0, 3.0, 4, 31.20},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TpdFinCheck> check = newCheck(c.currency, c.payCurrency, c.typeOpl);
        TpdFinCheckLine *line = addLine(check.get(), c.psum);
        EXPECT_DOUBLE_EQ(check->Course(), 3.0) << c.what;
        EXPECT_DOUBLE_EQ(check->CoursePay(), c.coursePay) << c.what;
        EXPECT_DOUBLE_EQ(check->CrossCourse(), c.crossCourse) << c.what;
        EXPECT_DOUBLE_EQ(check->CommissionCourse(), c.commission) << c.what;
        EXPECT_DOUBLE_EQ(line->PsumPay(), c.psumPay) << c.what;
    }
}

// The same pair as USD into EUR above, but divided the other way: 3.5 / 3.0 = 1.16667. The setting
// is switched before the check is built.
TEST_F(FinCheckTest, TheReverseRateSettingTurnsTheCrossRateOverWithFivePlaces)
{
    SetUseReverseCourse(session, true);
    std::unique_ptr<TpdFinCheck> check = newCheck(CheckUsd, CheckEur, 1);
    EXPECT_DOUBLE_EQ(check->CrossCourse(), 1.16667);
}

// The percent set by hand survives the change of form: back on card the line is 30.48, while the
// card default of 2 would give 30.63. Only the rounding differs, to two digits for card and by the
// 0.05 step for cash.
TEST_F(FinCheckTest, ChangingTheFormOfPaymentRecalculatesTheLines)
{
    std::unique_ptr<TpdFinCheck> check = newCheck(CheckUsd, CheckByn, 1);
    check->SetCommissionCourse(1.5);
    TpdFinCheckLine *line = addLine(check.get(), 10.01);
    EXPECT_DOUBLE_EQ(line->PsumPay(), 30.48);
    // Changes the form through the nested object instead of the check's own setter; the lines must
    // be recalculated on this path as well.
    check->TypeOpl()->SetName(QStringLiteral("CA"));
    EXPECT_DOUBLE_EQ(line->PsumPay(), 30.50);
    check->SetTypeOplIndex(1);
    EXPECT_DOUBLE_EQ(line->PsumPay(), 30.48);
}

// The 7 is set by hand, so falling back to the cash default of 1.5 would show. Once both
// currencies are the same the cross rate becomes 1.
TEST_F(FinCheckTest, ACashCheckKeepsItsPercentWhenItsCurrencyBecomesTheNationalOne)
{
    std::unique_ptr<TpdFinCheck> check = newCheck(CheckUsd, CheckByn, 0);
    EXPECT_DOUBLE_EQ(check->CommissionCourse(), 1.5);
    check->SetCommissionCourse(7);
    check->SetCurrencyId(id(CheckByn));
    EXPECT_EQ(check->CurrencyPayId(), id(CheckByn));
    EXPECT_DOUBLE_EQ(check->CommissionCourse(), 7);
    EXPECT_DOUBLE_EQ(check->CrossCourse(), 1.0);
}

// The payment currency is not set here, so what SetCurrencyId chose is seen. With the setting off
// it follows the check's currency and the cross rate is 1; with it on it is BYN and the rate is
// 3.0 / 1.
TEST_F(FinCheckTest, ThePayInNationalSettingMakesTheNationalCurrencyThePaymentCurrency)
{
    for (bool payNde : {false, true}) {
        SetFinCheckPayNde(session, payNde);
        auto check = std::make_unique<TpdFinCheck>(session);
        check->SetDat(day(5, 3, 2026));
        check->SetCurrencyId(id(CheckUsd));
        EXPECT_EQ(check->CurrencyPayId(), id(payNde ? CheckByn : CheckUsd)) << payNde;
        EXPECT_DOUBLE_EQ(check->CrossCourse(), payNde ? 3.0 : 1.0) << payNde;
    }
}

// The commission line needs a stored check, and changing the percent is what creates or updates
// it.
TEST_F(FinCheckTest, TheBankCommissionLineIsTakenOfTheOtherLinesOnly)
{
    // Not stored yet: no commission line.
    std::unique_ptr<TpdFinCheck> check = newCheck(CheckByn, CheckByn, 1);
    addLine(check.get(), 1000);
    check->SetCommissionCourse(2);
    EXPECT_EQ(check->Lines()->Count(), 1);

    check->Save();
    // The line is stored as well, before the percent changes from 2 to 3 and the commission row of
    // 1000 x 3 / 100 = 30 appears.
    check->Line(0)->Save();
    check->SetCommissionCourse(3);
    EXPECT_EQ(check->Lines()->Count(), 2);
    EXPECT_DOUBLE_EQ(commissionRow(check.get()), 30);
    // Each change takes the percent of the 1000 again, never of a base holding the commission.
    check->SetCommissionCourse(2);
    // If the earlier 30 were part of the base, this would be 1030 x 2 / 100 = 20.60 instead of 20.
    EXPECT_DOUBLE_EQ(commissionRow(check.get()), 20);
    check->SetCommissionCourse(3);
    EXPECT_DOUBLE_EQ(commissionRow(check.get()), 30);
    check->SetCommissionCourse(2);
    EXPECT_DOUBLE_EQ(commissionRow(check.get()), 20);
    // Two rows after four changes: the commission row is updated in place and not added again.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_check_line where fin_check_id = %1")
                        .arg(check->GetID().toInt()))
                  .toInt(),
              2);
    // The commission counts only in the amount to pay: the sum stays 1000 while the payment total
    // is 1000 + 20.
    EXPECT_DOUBLE_EQ(check->GetLinesPsum(), 1000);
    EXPECT_DOUBLE_EQ(check->GetLinesPsumPay(), 1020);
}

TEST_F(FinCheckTest, DeletingAsksForLinesAndReleasesThePaidItems)
{
    // Without lines: no question.
    std::unique_ptr<TpdFinCheck> empty = newCheck(CheckByn, CheckByn, 0);
    empty->Save();
    // The id is taken before Delete, since it is needed afterwards to look for the row.
    const TObjectID emptyId = empty->GetID();
    empty->Delete();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_check where fin_check_id = %1").arg(emptyId.toInt())).toInt(),
              0);

    std::unique_ptr<TpdFinCheck> check = newCheck(CheckByn, CheckByn, 0);
    check->Save();
    TpdFinCheckLine *sale = addLine(check.get(), 100);
    sale->SetSaleTable(QStringLiteral("SCS_SALE"));
    sale->SetSaleID(id(9801));
    sale->Save();
    TpdFinCheckLine *tour = addLine(check.get(), 50);
    tour->SetSaleTable(QStringLiteral("FIN_PAY"));
    tour->SetSaleID(id(9802));
    tour->Save();
    // The line ids and the query text are fixed while the lines still exist; they are compared
    // after the check has been deleted.
    const qint64 saleLine = sale->GetID().toInt();
    const qint64 tourLine = tour->GetID().toInt();
    const QString rows = QStringLiteral("select count(*) from fin_check_line where fin_check_id = %1")
                             .arg(check->GetID().toInt());

    // No: nothing changes.
    check->Delete();
    EXPECT_EQ(questions, QStringList {QStringLiteral("В документе существуют линии. Удалить?")});
    EXPECT_EQ(value(rows).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9801")).toInt(), 6);

    // Yes: each paid item through its own text, with the line's id.
    answer = true;
    // Collects the statements run by Delete, so the test can see which table each release updates
    // and for which line.
    const auto statements = statementsDuring([&] { check->Delete(); });
    QStringList released;
    for (const auto &s : statements) {
        // Only the release texts carry this parameter name; the other statements of the deletion
        // are passed over.
        if (!s.text.contains(QLatin1String("FinCheckLineID"), Qt::CaseInsensitive))
            continue;
        // Takes what follows the first equals sign and drops the decimals, so a value written as
        // x=12.0 would give 12. The table name is the second word of the statement, as in "update
        // scs_sale".
        const QString lineId = s.values.join(QLatin1Char(',')).section(QLatin1Char('='), 1).section(QLatin1Char('.'), 0, 0);
        released << s.text.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') + lineId;
    }
    // The order counts too: items are released in the order of the lines. A FIN_PAY item is
    // released on the line itself, in fin_check_line, while SCS_SALE updates the sale's own row.
    EXPECT_EQ(released, (QStringList {QStringLiteral("scs_sale %1").arg(saleLine),
                                      QStringLiteral("fin_check_line %1").arg(tourLine)}));
    EXPECT_EQ(value(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9801")).toInt(), 2);
    EXPECT_EQ(value(rows).toInt(), 0);
}

// The two conditions differ in type_condition: 9702 has 0 and leaves the link alone, 9701 has 1
// and clears sale_id. No Save follows either call, so the setter itself writes the release.
TEST_F(FinCheckTest, TheDeletedStateReleasesTheTourPayments)
{
    std::unique_ptr<TpdFinCheck> check = newCheck(CheckByn, CheckByn, 0);
    check->Save();
    TpdFinCheckLine *tour = addLine(check.get(), 50);
    tour->SetSaleTable(QStringLiteral("FIN_PAY"));
    tour->SetSaleID(id(9802));
    tour->Save();
    const QString saleOfLine =
        QStringLiteral("select sale_id from fin_check_line where fin_check_line_id = %1").arg(tour->GetID().toInt());

    check->SetConditionID(id(9702));
    EXPECT_EQ(value(saleOfLine).toInt(), 9802);
    check->SetConditionID(id(9701));
    EXPECT_TRUE(value(saleOfLine).isNull());
}

// The work date differs from the source's 5 March, so the copy's date shows where it came from.
// The copy and its lines are already in the database after CopyFrom, without a Save. The source
// must keep its own two lines and its accepted 500.
TEST_F(FinCheckTest, ACopyIsANewCheckOfTheWorkDateWithNewLines)
{
    SetDateWork(session, day(12, 3, 2026));
    std::unique_ptr<TpdFinCheck> source = newCheck(CheckUsd, CheckByn, 1);
    source->SetAccepted(500);
    source->Save();
    addLine(source.get(), 100)->Save();
    addLine(source.get(), 40)->Save();

    TpdFinCheck copy(session);
    copy.CopyFrom(source.get());
    EXPECT_NE(copy.GetID(), source->GetID());
    EXPECT_DOUBLE_EQ(copy.Accepted(), 0);
    EXPECT_EQ(copy.Dat(), day(12, 3, 2026));
    EXPECT_EQ(copy.Status(), 1);
    EXPECT_EQ(copy.CurrencyPayId(), id(CheckByn));
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_check_line where fin_check_id = %1")
                        .arg(copy.GetID().toInt()))
                  .toInt(),
              2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_check_line where fin_check_id = %1")
                        .arg(source->GetID().toInt()))
                  .toInt(),
              2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Accepted from fin_check where fin_check_id = %1")
                               .arg(source->GetID().toInt()))
                         .toDouble(),
                     500);
}

// Unlike the copy of a check, the copy of a report has no id yet after CopyFrom. It keeps the date
// but drops the registrar's number and dates.
TEST_F(FinCheckTest, ACashierReportCollectsItsChecksAndItsCopyForgetsTheRegistrar)
{
    TpdFinCheckReport report(session);
    report.SetDat(day(5, 3, 2026));
    report.SetFrNum(QStringLiteral("FR-7"));
    report.SetFrDat(day(5, 3, 2026));
    report.SetFrOpenDat(day(5, 3, 2026));
    report.Save();
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<TpdFinCheck> check = newCheck(CheckByn, CheckByn, 0);
        check->SetFinCheckReportId(report.GetID());
        check->Save();
    }
    // A check without a report, which must not be counted among the two.
    newCheck(CheckByn, CheckByn, 0)->Save();
    // The checks were stored through objects of their own, not added to the report's list, so the
    // list is dropped and has to be filled from the database.
    report.FreeLines();
    ASSERT_EQ(report.Lines()->Count(), 2);
    EXPECT_EQ(report.Check(1)->FinCheckReportId(), report.GetID());

    TpdFinCheckReport copy(session);
    copy.CopyFrom(&report);
    EXPECT_FALSE(copy.HasID());
    EXPECT_TRUE(copy.FrNum().isEmpty());
    // An empty date may be either null or zero, and both are accepted.
    EXPECT_TRUE(copy.FrDat().isNull() || copy.FrDat().value == 0);
    EXPECT_TRUE(copy.FrOpenDat().isNull() || copy.FrOpenDat().value == 0);
    EXPECT_EQ(copy.Dat(), day(5, 3, 2026));
}

// The stored report is at 09:30 and is found by its day alone, so the time of day plays no part.
// FR-8 has the same day and process, which leaves the registrar to tell the two apart.
TEST_F(FinCheckTest, TheShiftReportIsFoundByDayRegistrarAndProcess)
{
    exec(QStringLiteral("insert into flow_process_in (id) values (9901);\n"
                        "insert into fin_check_report (fin_check_report_id, dat, fr_num, flow_process_in_id) "
                        "values (9911, '2026-03-05 09:30', 'FR-7', 9901);\n"
                        "insert into fin_check_report (fin_check_report_id, dat, fr_num, flow_process_in_id) "
                        "values (9912, '2026-03-05 10:00', 'FR-8', 9901)"));
    // The caller owns the returned report, hence the unique_ptr; when nothing matches the result
    // is a null pointer, as the two calls below expect.
    std::unique_ptr<TpdFinCheckReport> found(
        TpdFinCheckReport::CreateByDatFrNumProc(session, day(5, 3, 2026), QStringLiteral("FR-7"), id(9901)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetID(), id(9911));
    EXPECT_FALSE(TpdFinCheckReport::CreateByDatFrNumProc(session, day(6, 3, 2026), QStringLiteral("FR-7"), id(9901)));
    // The number must be compared as a plain value. Pasted into the SQL text, its quotes would end
    // the string and the added condition would be true for each row.
    EXPECT_FALSE(TpdFinCheckReport::CreateByDatFrNumProc(session, day(5, 3, 2026), QStringLiteral("FR-7' or '1'='1"),
                                                         id(9901)));
}

// The rates go before the currency, since they refer to it by currency_id.
TEST_F(FinCheckTest, EveryColumnRoundTrips)
{
    // The round trip's references bring their own dollar.
    exec(QStringLiteral("delete from currency_kurs where currency_id = 9101;\n"
                        "delete from currency where currency_id = 9101"));
    addRoundTripReferences();
    for (const QMetaObject *cls : {&TpdFinCheckReport::staticMetaObject, &TpdFinCheckLine::staticMetaObject})
        expectSavesLoadsAndDeletes(cls);
}

// GBP has no rate and counts at 1, so 10 x 3 x 1.04 = 31.20; with EUR it is 10 x 0.85714 x 1.04 =
// 8.91. The line is not touched between the two, so the check must pass the new rate on to it.
TEST_F(FinCheckTest, TheLinesFollowANewPaymentCurrencyUnderTheSamePercent)
{
    std::unique_ptr<TpdFinCheck> check = newCheck(CheckUsd, CheckGbp, 1);
    TpdFinCheckLine *line = addLine(check.get(), 10);
    EXPECT_DOUBLE_EQ(line->PsumPay(), 31.20);
    // Both foreign: the percent stays 4, the rate changes.
    check->SetCurrencyPayId(id(CheckEur));
    EXPECT_DOUBLE_EQ(check->CommissionCourse(), 4);
    EXPECT_DOUBLE_EQ(line->PsumPay(), 8.91);
}
