// Salary accruals on Firebird: pay terms, the lines made from the month's money documents,
// the days worked, the checks and the delete, and the payment adapter.
#include "finance_fixture.h"

#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_salary.h>
#include <finance/model/fin_settings.h>

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Organisation 9301 (own) with employee 9501 earning 10 % of article 601 and at least 100 BYN
// a month; April 2024 has payments under 601 on the 5th (1000 at rate 1), the 12th (a day
// off), the 20th (rate 0) and the 25th (500 at rate 2.5), and one under article 602.
const char *const SalaryRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, round_to, koef) values (9105, 'USD', 'Доллар США', 2, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into employes (id, kod, dat_in) values (9501, 'E1', '2024-01-01');
insert into employes (id, kod, dat_in) values (9502, 'E2', '2024-01-01');
insert into fin_article (fin_article_id, type_zap, kod, name) values (601, 0, 'SAL', 'Продажи');
insert into fin_article (fin_article_id, type_zap, kod, name) values (602, 0, 'OTH', 'Прочее');
insert into flow_process_in (id, kod, name, pd_class) values (7001, 'MD', 'Приход', 'TpdFinMoneyDoc2');
insert into flow_process_in (id, kod, name, pd_class) values (7002, 'SAL', 'Зарплата', 'TpdFinSalary');
insert into employes_salary (employes_salary_id, employes_id, org_id, percent, min_salary, currency_id, fin_article_id) values (801, 9501, 9301, 10, 100, 9104, 601);
insert into employes_salary_frez (employes_salary_frez_id, employes_id, dat_beg, dat_end) values (851, 9501, '2024-04-10', '2024-04-14');
insert into fin_money_doc (money_doc_id, flow_process_in_id, num, dat, dat_wire, org_id, currency_id, course, psum_doc, fin_article_id) values (7101, 7001, 1, '2024-04-05', '2024-04-05', 9301, 9104, 1, 1000, 601);
insert into fin_money_doc (money_doc_id, flow_process_in_id, num, dat, dat_wire, org_id, currency_id, course, psum_doc, fin_article_id) values (7102, 7001, 2, '2024-04-12', '2024-04-12', 9301, 9104, 1, 700, 601);
insert into fin_money_doc (money_doc_id, flow_process_in_id, num, dat, dat_wire, org_id, currency_id, course, psum_doc, fin_article_id) values (7103, 7001, 3, '2024-04-20', '2024-04-20', 9301, 9104, 0, 300, 601);
insert into fin_money_doc (money_doc_id, flow_process_in_id, num, dat, dat_wire, org_id, currency_id, course, psum_doc, fin_article_id) values (7104, 7001, 4, '2024-04-25', '2024-04-25', 9301, 9104, 2.5, 500, 601);
insert into fin_money_doc (money_doc_id, flow_process_in_id, num, dat, dat_wire, org_id, currency_id, course, psum_doc, fin_article_id) values (7105, 7001, 5, '2024-04-26', '2024-04-26', 9301, 9104, 1, 900, 602)
)";

// Gives each test the same April with known payments. The expected numbers below all follow from
// the rows above: 10 %, a minimum of 100 and five days off.
class SalaryTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        // Loads the statements that are looked up by name, such as the GetMaxLastDat used in the
        // last test of this fixture.
        loadNamedTexts();
        exec(QString::fromUtf8(SalaryRows));
        SetNdeCurrencyID(session, id(9104));
        // The own organisation that a new document takes in InitNew.
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
        // A work date after the end of April, so the whole month counts as elapsed. Calculate also
        // stamps it on the document as the day of calculation.
        SetDateWork(session, day(5, 5, 2024));
    }

    // A stored April document of the employee, in work.
    TpdFinSalary *april(qint64 employee = 9501)
    {
        auto *doc = new TpdFinSalary(session);
        doc->SetFlowProcessInID(id(7002));
        doc->SetStatus(1);
        doc->SetDat(day(1, 4, 2024));
        doc->SetDatEnd(day(30, 4, 2024));
        doc->SetOrgId(id(9301));
        doc->SetOrgSobstvId(id(9301));
        // Reads the pay terms of the employee and copies the currency, the minimum and the
        // percentage into the document.
        doc->SetEmployesId(id(employee));
        doc->SetNum(1);
        doc->Save();
        return doc;
    }

    // "money document: PsumCurr/Psum" of the generated lines, by money document.
    QStringList generatedLines(TObjectID docId)
    {
        QStringList rows;
        // Generated lines carry the process of their money document and those entered by hand
        // don't, which is what the condition uses to keep the latter out. The order makes the list
        // comparable.
        std::unique_ptr<TPDList> lines(TPDList::CreateWhere(
            session,
            QStringLiteral("fin_salary_id = %1 and flow_process_in_id is not null order by money_doc_id").arg(docId.toInt()),
            &TpdFinSalaryLine::staticMetaObject));
        for (int i = 0; i < lines->Count(); ++i) {
            // The cast holds because the list was asked for objects of exactly this class.
            auto *line = static_cast<TpdFinSalaryLine *>(lines->Item(i));
            rows << QStringLiteral("%1: %2/%3").arg(line->MoneyDocID().toInt()).arg(line->PsumCurr()).arg(line->Psum());
        }
        return rows;
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
};

// The basic month, worked through from days to sums. Each payment in the rows stands for one
// reason to be counted or left out.
TEST_F(SalaryTest, AMonthCountsTheWorkedDaysAndThePaymentsOfThem)
{
    // Days off of another employee, covering the whole month. They must not touch the count for
    // 9501.
    exec(QStringLiteral("insert into employes_salary_frez (employes_salary_frez_id, employes_id, dat_beg, dat_end) "
                        "values (852, 9502, '2024-04-01', '2024-04-30')"));
    std::unique_ptr<TpdFinSalary> doc(april());
    EXPECT_EQ(doc->CurrencyId(), id(9104)) << "the employee's terms";
    EXPECT_DOUBLE_EQ(doc->PSumOklad(), 100);
    EXPECT_DOUBLE_EQ(doc->PSumPercent(), 10);
    doc->Calculate();
    EXPECT_EQ(doc->DayAll(), 30);
    // April has 30 days, and the 10th to the 14th are off with both ends counted: 30 - 5 = 25.
    EXPECT_EQ(doc->DayWork(), 25);
    EXPECT_DOUBLE_EQ(doc->PsumMin(), 83.33) << "100 × 25 ÷ 30 rounded to the currency";
    // 7101 gives 1000 ÷ 1 = 1000 and 10 % of it, 100. 7104 gives 500 ÷ 2.5 = 200 and 20. A rate of
    // 0 yields a line of zeros in place of a division. 7102 falls on a day off, and 7105 is under
    // article 602.
    EXPECT_EQ(generatedLines(doc->GetID()),
              (QStringList {"7101: 1000/100", "7103: 0/0", "7104: 200/20"}))
        << "no line for the day off nor for another article";
    // The sum of the lines: 100 + 0 + 20.
    EXPECT_DOUBLE_EQ(doc->PsumCalc(), 120);
    // The larger of the calculated 120 and the minimum of 83.33.
    EXPECT_DOUBLE_EQ(doc->Psum(), 120);
    EXPECT_DOUBLE_EQ(doc->PSumFin(), 120);
    EXPECT_EQ(doc->DatCalc(), day(5, 5, 2024));

    // A second object loaded by id, so the rate is checked as stored in the line and not as left
    // in memory.
    TpdFinSalaryLine reloaded(session);
    reloaded.Load(TObjectID::fromInt(
        value(QStringLiteral("select fin_salary_line_id from fin_salary_line where money_doc_id = 7104")).toLongLong()));
    EXPECT_DOUBLE_EQ(reloaded.CourseLine(), 2.5);
}

// Shows that the two limits act on different things: the work date on the days and the minimum,
// the dates of employment on the payments taken.
TEST_F(SalaryTest, TheWorkDateAndTheEmploymentBoundTheMonth)
{
    const struct
    {
        const char *name;
        // With the 15th as work date, 15 days have passed and 5 of them were off: 10 days and 100
        // × 10 ÷ 30 = 33.33. Without a work date there are 0 days and no minimum. The payments are
        // the same in both cases, even the one of the 25th.
        const char *workDate; // empty: none
        // Hired on the 6th, the employee loses the payment of the 5th. Leaving on the 22nd, he
        // loses the one of the 25th. The days worked stay at 25 in both cases.
        const char *datIn, *datOut;
        double dayWork, psumMin;
        QStringList lines;
    } cases[] = {
        {"work date inside", "2024-04-15", "2024-01-01", nullptr, 10, 33.33, {"7101: 1000/100", "7103: 0/0", "7104: 200/20"}},
        {"no work date", nullptr, "2024-01-01", nullptr, 0, 0, {"7101: 1000/100", "7103: 0/0", "7104: 200/20"}},
        {"hired on the 6th", "2024-05-05", "2024-04-06", nullptr, 25, 83.33, {"7103: 0/0", "7104: 200/20"}},
        {"left on the 22nd", "2024-05-05", "2024-01-01", "2024-04-22", 25, 83.33, {"7101: 1000/100", "7103: 0/0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A null text turns into an empty date, which stands for "no work date" or "has not left".
        const auto date = [](const char *text) {
            return text ? TDateTime::fromDate(QDate::fromString(QLatin1String(text), Qt::ISODate)) : TDateTime();
        };
        {
            // Goes through the model in a block of its own, so the employee is stored before the
            // document is made and calculated.
            TpdEmployes employee(session);
            employee.Load(id(9501));
            employee.SetDatIn(date(c.datIn));
            employee.SetDatOut(date(c.datOut));
            employee.Save();
        }
        SetDateWork(session, date(c.workDate));
        std::unique_ptr<TpdFinSalary> doc(april());
        doc->Calculate();
        EXPECT_EQ(doc->DayWork(), c.dayWork);
        EXPECT_DOUBLE_EQ(doc->PsumMin(), c.psumMin);
        EXPECT_EQ(generatedLines(doc->GetID()), c.lines);
        // For the one hired on the 6th the payments give only 20, so the minimum of 83.33 is what
        // he gets. In the first case 120 beats 33.33.
        EXPECT_DOUBLE_EQ(doc->Psum(), std::max(doc->PsumCalc(), doc->PsumMin()));
        // Lines go before their document. Both must go, since a payment already counted in one
        // document isn't offered to another, and the next case would find nothing to take.
        exec(QStringLiteral("delete from fin_salary_line;\ndelete from fin_salary"));
    }
}

// Calculate may be repeated at will: it replaces the lines it made itself and leaves the others
// alone.
TEST_F(SalaryTest, ASecondCalculationRebuildsTheLinesAndKeepsThoseByHand)
{
    std::unique_ptr<TpdFinSalary> doc(april());
    doc->Calculate();
    // No money document and no process are set on this line, and that is what marks it as entered
    // by hand.
    auto *byHand = static_cast<TpdFinSalaryLine *>(doc->GetLines()->AddNew());
    byHand->SetDocId(doc->GetID());
    byHand->SetPsum(7);
    byHand->SetInfo(QStringLiteral("премия"));
    // The line has to be in the database before the second calculation, so that it is exposed to
    // the rebuilding.
    doc->Save();
    doc->Calculate();
    // Three lines and not six: the earlier ones were replaced, not added to.
    EXPECT_EQ(generatedLines(doc->GetID()), (QStringList {"7101: 1000/100", "7103: 0/0", "7104: 200/20"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_salary_line where flow_process_in_id is null")), 1);
    EXPECT_DOUBLE_EQ(doc->PsumCalc(), 120);
    EXPECT_DOUBLE_EQ(doc->Psum(), 120);
    // The line by hand counts only here: 120 + 7 = 127. The calculated sum and the accrual above
    // leave it out.
    EXPECT_DOUBLE_EQ(doc->PSumFin(), 127);

    // Another document of the employee is not offered the documents already counted.
    std::unique_ptr<TpdFinSalary> other(april());
    // The period still covers the payment of the 5th, so an empty result below can only come from
    // its being counted already.
    other->SetDat(day(2, 4, 2024));
    other->Save();
    other->Calculate();
    EXPECT_TRUE(generatedLines(other->GetID()).isEmpty());
}

// The terms have to be looked up before the old lines are deleted. Otherwise a failed calculation
// would leave the document empty.
TEST_F(SalaryTest, WithoutPayTermsNothingIsCalculatedAndNothingDeleted)
{
    std::unique_ptr<TpdFinSalary> doc(april());
    doc->Calculate();
    // The document keeps the terms it copied earlier, but Calculate reads them again and fails.
    exec(QStringLiteral("delete from employes_salary"));
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->Calculate(); }),
              QStringLiteral("Не найдена запись в справочнике \"Сотрудники для зарплаты\""));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_salary_line")), 3);
    // The lines in memory must survive as well as those in the database, or a later save could
    // lose them.
    EXPECT_EQ(doc->GetLines()->Count(), 3);
    // Choosing an employee without terms fails at once.
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->SetEmployesId(id(9502)); }),
              QStringLiteral("Не найдена запись в справочнике \"Сотрудники для зарплаты\""));
}

// The start date, the organisation and the employee together identify an accrual.
TEST_F(SalaryTest, OneDocumentAPeriodAndEmployee)
{
    std::unique_ptr<TpdFinSalary> doc(april());
    // The stored document finds its own record and must not take it for a duplicate.
    EXPECT_NO_THROW(doc->CheckUnique());
    // Never saved, so it has no record of its own to leave out and meets the first document.
    std::unique_ptr<TpdFinSalary> again(new TpdFinSalary(session));
    again->SetDat(day(1, 4, 2024));
    again->SetOrgId(id(9301));
    again->SetEmployesId(id(9501));
    EXPECT_EQ(zelmar::testing::failureText([&] { again->CheckUnique(); }),
              QStringLiteral("Документ на данный период и сотрудника уже заведен."));
    // Moving the start to May is enough to make the same document acceptable.
    again->SetDat(day(1, 5, 2024));
    EXPECT_NO_THROW(again->CheckUnique());
}

// A refused delete must leave the document, its lines and its debt record untouched, while a
// permitted one removes all three.
TEST_F(SalaryTest, ADeleteTakesTheDebtRecordAlongUnlessMoneyWasPaid)
{
    // The two amounts differ so that the check of Rest below shows which one is read: the
    // outstanding 20, not the 120 of the account.
    exec(QStringLiteral("insert into money_control (money_control_id, psum_account, psum_ost) values (9613, 120, 20)"));
    std::unique_ptr<TpdFinSalary> doc(april());
    doc->Calculate();
    doc->SetMoneyControlID(id(9613));
    doc->Save();
    EXPECT_DOUBLE_EQ(doc->Rest(), 20);
    // This payment names the accrual directly in doc_id_pay. The other way, through the debt
    // record, is tried in the last test of this fixture.
    exec(QStringLiteral("insert into fin_money_doc (money_doc_id, flow_process_in_id, dat, doc_id_pay) values "
                        "(7201, 7001, '2024-05-10', %1)")
             .arg(doc->GetID().toInt()));
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->Delete(); }),
              QStringLiteral("Документ не может быть удален. По нему проведены оплаты."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_salary")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_salary_line")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = 9613")), 1);

    exec(QStringLiteral("delete from fin_money_doc where money_doc_id = 7201"));
    // Taken before the delete, as the object's id shouldn't be relied on afterwards.
    const TObjectID docId = doc->GetID();
    doc->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_salary where fin_salary_id = %1").arg(docId.toInt())), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_salary_line")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = 9613")), 0);
}

// Each case is a new record for the same employee in the same organisation, compared with the
// stored 801.
TEST_F(SalaryTest, PayTermsOfOneEmployeeAgree)
{
    // A fraction is needed to tell 300.5 from 300.49. A comparison in whole numbers would take
    // them for equal.
    exec(QStringLiteral("update employes_salary set min_salary = 300.5"));
    const struct
    {
        const char *name;
        qint64 org, article, currency;
        double minSalary;
        bool refused;
    } cases[] = {
        {"another article", 9301, 602, 9104, 300.5, false},
        {"the same article", 9301, 601, 9104, 300.5, true},
        {"another minimum", 9301, 602, 9104, 300.49, true},
        {"another currency", 9301, 602, 9105, 300.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TpdEmployesSalary terms(session);
        terms.SetEmployesId(id(9501));
        terms.SetOrgId(id(c.org));
        terms.SetFinArticleId(id(c.article));
        terms.SetCurrencyId(id(c.currency));
        terms.SetMinSalary(c.minSalary);
        // Differs from the stored 10, and the first case still passes: the percentage may vary
        // between articles.
        terms.SetPercent(5);
        // An empty string means that nothing was thrown, which is what the accepted case expects.
        const QString failure = zelmar::testing::failureText([&] { terms.CheckConsistency(); });
        EXPECT_EQ(failure, c.refused ? QStringLiteral("Оклад и валюта для одного и того же сотрудника не может "
                                                      "различаться, а статья не может совпадать для одинаковых "
                                                      "организаций.")
                                     : QString());
    }
    // The minimum salary travels as a bound value, not inside the statement.
    TpdEmployesSalary odd(session);
    odd.SetEmployesId(id(9501));
    odd.SetMinSalary(300.49);
    bool bound = false;
    // The inner failureText catches the refusal, so the exception doesn't break off the recording
    // of the statements.
    for (const auto &statement : statementsDuring([&] { zelmar::testing::failureText([&] { odd.CheckConsistency(); }); })) {
        EXPECT_FALSE(statement.text.contains(QLatin1String("300.49"))) << statement.text.toStdString();
        // More than one statement may run, so it is enough that one of them carries the value.
        bound = bound || statement.values.join(QLatin1Char(' ')).contains(QLatin1String("300.49"));
    }
    EXPECT_TRUE(bound);
    // The stored record itself is no conflict.
    std::unique_ptr<TPDObject> stored(TPDObject::CreateById(&TpdEmployesSalary::staticMetaObject, session, id(801)));
    // The check has to leave the record's own id out, or no stored terms could ever be saved
    // again.
    EXPECT_NO_THROW(static_cast<TpdEmployesSalary *>(stored.get())->CheckConsistency());
}

TEST_F(SalaryTest, PeriodAndDocumentTexts)
{
    EXPECT_EQ(TpdFinSalary::PeriodText(day(15, 3, 2024), false), QStringLiteral("03.2024"));
    // With the flag set the year comes first, so the texts sort in order of time.
    EXPECT_EQ(TpdFinSalary::PeriodText(day(15, 3, 2024), true), QStringLiteral("2024.03"));
    EXPECT_EQ(TpdFinSalary::PeriodText(day(1, 11, 2024), false), QStringLiteral("11.2024"));
    TpdFinSalary fresh(session);
    // A document without a number and a date gives an empty text, not a half-filled one.
    EXPECT_EQ(fresh.DocInfo(), QString());
    std::unique_ptr<TpdFinSalary> doc(april());
    EXPECT_EQ(doc->DocInfo(), QStringLiteral("№ 1 от 01.04.2024"));

    TpdFinSalary made(session);
    // No employee is chosen here, so the currency can't come from pay terms: it is the national
    // one set in SetUp, as the organisation is the one from the constant.
    made.InitNew();
    EXPECT_EQ(made.OrgId(), id(9301));
    EXPECT_EQ(made.CurrencyId(), id(9104));
}

// The adapter holds no accrual data of its own. It passes questions on to the document it is
// given, and a few setters only keep what the dialog tells them.
TEST_F(SalaryTest, TheAdapterPresentsTheAccrualToThePaymentDialog)
{
    exec(QStringLiteral("insert into flow_process_in (id, kod, name) values (7003, 'PAY', 'Выплата з/п')"));
    {
        TpdFinProcessIn process(session);
        process.Load(id(7002));
        // The article comes from the settings of the accrual's process, not from the pay terms,
        // and is what the adapter returns below.
        process.SetArticleID(id(601));
        process.SetModified(true);
        process.Save();
    }
    SetFinMoneyDocSalary(session, id(7003));
    std::unique_ptr<TpdMol> mol(new TpdMol(session));
    mol->Load(id(9502));
    // The current holder becomes the adapter's target side, while the employee of the accrual is
    // its source side. Different people are used so that a swap would show.
    SetCurrentMol(session, mol.get());
    std::unique_ptr<TpdFinSalary> doc(april());
    doc->Calculate();
    // Stores the sum of 120, which the check after pay.Save compares with.
    doc->Save();

    TpdFinMoneyDocPaySalary pay(session);
    // A plain pointer: the document is declared earlier and so outlives the adapter.
    pay.SalaryDoc = doc.get();
    EXPECT_EQ(pay.GetID(), doc->GetID());
    EXPECT_TRUE(pay.GetModified());
    EXPECT_TRUE(pay.OnlyMol());
    EXPECT_EQ(pay.TypeOpl(), 0);
    EXPECT_EQ(pay.ExtraMesage(), QString());
    EXPECT_EQ(pay.FinArticleID(), id(601));
    EXPECT_EQ(pay.MolSrc()->GetID(), id(9501));
    EXPECT_EQ(pay.MolTgt()->GetID(), id(9502));
    EXPECT_EQ(pay.MoneyProcessID(), id(7003));
    EXPECT_EQ(pay.ProcessID(), id(7002));
    EXPECT_EQ(pay.Org()->GetID(), id(9301));
    EXPECT_EQ(pay.OrgSobstv()->GetID(), id(9301));
    EXPECT_EQ(pay.Dat(), day(1, 4, 2024));
    EXPECT_EQ(pay.Currency()->GetID(), id(9104));
    EXPECT_DOUBLE_EQ(pay.PSumMoneyAll(), 120);
    // The setter is there for the dialog but has no effect, as the full amount is the document's
    // own sum.
    pay.SetPSumMoneyAll(5);
    EXPECT_DOUBLE_EQ(pay.PSumMoneyAll(), 120) << "not kept";
    pay.SetPSumMoneyOpl(30);
    pay.SetPSumMoneyRest(90);
    EXPECT_DOUBLE_EQ(pay.PSumMoneyOpl(), 30);
    EXPECT_DOUBLE_EQ(pay.PSumMoneyRest(), 90);
    // This one does reach the document, though only in memory.
    pay.SetPsumSNdsCurr(110);
    EXPECT_DOUBLE_EQ(doc->Psum(), 110);
    EXPECT_TRUE(pay.IsPayOut());
    EXPECT_EQ(pay.GetControlKind(), 2);
    pay.Save();
    // The document now holds 110 in memory, yet the table still has the 120 saved earlier. Storing
    // the accrual stays with whoever owns it.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum from fin_salary")).toDouble(), 120) << "Save does nothing";

    TpdFinMoneyDoc2 money(session);
    money.SetCurrencyId(id(9105));
    money.SetCourse(3);
    money.SetPsum(300);
    // 100 at a rate of 3 makes the 300 above. The remark gives the sum paid, then in brackets the
    // amount, the kind of payment and the rate.
    money.SetPSumCurr(100);
    money.TypeOpl()->SetValueIndex(0);
    EXPECT_EQ(pay.GetPayRemark(&money), QStringLiteral("Выдано деньгами: 300 USD (100\"касса\"/3)"));
    EXPECT_EQ(pay.GetPaymentText(&money), pay.GetPayRemark(&money));
}

TEST_F(SalaryTest, TheLatestStoredPeriodAndThePaymentsOfADocument)
{
    // The names and values of the parameters are matched by position, so the two lists must keep
    // the same order.
    const auto latest = [this](TDateTime monthStart) {
        return NamedScalar(session, &TpdFinSalary::staticMetaObject, QStringLiteral("GetMaxLastDat"),
                           QVariantList {QVariant::fromValue(monthStart), IDToStr(id(9501)), IDToStr(id(9301))},
                           QStringList {QStringLiteral("Dat"), QStringLiteral("EmpID"), QStringLiteral("OrgID")});
    };
    // No accrual is stored yet, and the result is null, not some earliest date.
    EXPECT_TRUE(latest(day(1, 6, 2024)).isNull());
    std::unique_ptr<TpdFinSalary> doc(april());
    // Starts as a second April document and is then moved to March, so two periods are stored.
    std::unique_ptr<TpdFinSalary> march(april());
    march->SetDat(day(1, 3, 2024));
    march->Save();
    EXPECT_EQ(latest(day(1, 6, 2024)).toDate(), QDate(2024, 4, 1));
    // The bound is included: asked for 1 March, it finds the accrual that starts on that day and
    // passes over April.
    EXPECT_EQ(latest(day(1, 3, 2024)).toDate(), QDate(2024, 3, 1));

    // A payment line that settles the document's debt-control record counts as paid money.
    exec(QStringLiteral("insert into money_control (money_control_id, psum_account) values (9613, 120);\n"
                        "insert into fin_money_doc (money_doc_id, flow_process_in_id, dat) values (7201, 7001, "
                        "'2024-05-10');\n"
                        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) "
                        "values (7211, 7201, 9613)"));
    // The payment above has no doc_id_pay. Only the shared debt record 9613 ties it to this
    // accrual, and that must be enough to refuse the delete.
    doc->SetMoneyControlID(id(9613));
    doc->Save();
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->Delete(); }),
              QStringLiteral("Документ не может быть удален. По нему проведены оплаты."));
    // The March accrual has no debt record and no payments, so it can still be deleted.
    EXPECT_NO_THROW(march->Delete());
}

} // namespace

namespace {

// Starts from the bare fixture without SalaryRows, so the one record of pay terms it needs is
// inserted by the test.
class SalaryTablesTest : public FinanceTest
{ };

} // namespace

TEST_F(SalaryTablesTest, EveryColumnSavesAndLoads)
{
    loadNamedTexts();
    addRoundTripReferences();
    // Rows for the references the round trip fills with made-up ids.
    QStringList rows;
    // Forty ids for each of the three tables, as the foreign keys would refuse a made-up id
    // without a row.
    for (int i = 100; i < 140; ++i) {
        rows << QStringLiteral("insert into org (org_id, kod) values (%1, 'R%1')").arg(i)
             << QStringLiteral("insert into fin_article (fin_article_id, kod) values (%1, 'R%1')").arg(i)
             << QStringLiteral("insert into flow_process_in (id, kod) values (%1, 'R%1')").arg(i);
    }
    // Choosing the employee of a document reads the pay terms.
    rows << QStringLiteral("insert into employes_salary (employes_salary_id, employes_id, org_id, currency_id, "
                           "min_salary) values (1, 9501, 9301, 9101, 10)");
    // Sent as one script, with the statements parted by semicolons.
    exec(rows.join(QStringLiteral(";\n")));
    for (const QMetaObject *cls : {&TpdEmployesSalary::staticMetaObject, &TpdFinSalary::staticMetaObject,
                                   &TpdFinSalaryLine::staticMetaObject}) {
        // Names the class in a failure, since the helper below runs the same checks for all three.
        SCOPED_TRACE(cls->className());
        expectSavesLoadsAndDeletes(cls);
    }
}
