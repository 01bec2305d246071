// The settlement turnover sheet on Firebird: the three passes over debt-control records and
// money-document lines, the debtor filter, the organisation lists, the marker and the texts of
// both database kinds.
#include "finance_fixture.h"

#include <finance/model/fin_rep_mcosv.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN 9104. In February 2026: Альфа 9302 owes 100 on a debit record; Бета 9303 owed 50 from
// January and was credited 50; Вега 9304 owes 30 on a record marked x = 1; Гамма 9305 owes
// 10.004 and paid out 0.004 through a money-document line settling that record.
const char *const SheetRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into org (org_id, kod, name) values (9304, 'VEGA', 'Вега');
insert into org (org_id, kod, name) values (9305, 'GAMMA', 'Гамма');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, dat_invoice, x, owner) values (801, 9104, -100, -100, 1, 9302, '2026-02-10', 0, 'ANNA');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, dat_invoice, x, owner) values (802, 9104, -50, -50, 1, 9303, '2026-01-10', 0, 'ANNA');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, dat_invoice, owner) values (803, 9104, 50, 50, 2, 9303, '2026-02-05', 'ANNA');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, dat_invoice, x, owner) values (804, 9104, -30, -30, 1, 9304, '2026-02-12', 1, 'ANNA');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, dat_invoice, x, owner) values (805, 9104, -10.004, -10.004, 1, 9305, '2026-02-12', 0, 'ANNA');
insert into fin_money_doc (money_doc_id, dat, org_id, x, owner) values (7101, '2026-02-15', 9305, 0, 'ANNA');
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id, currency_id, psum_in, psum_out, psum_cur) values (7201, 7101, 805, 9104, 0, 0.004, 0.004)
)";

// Shares one small set of debts among the tests. Each test then changes the settings of a work
// object and looks at which rows remain.
class TurnoverSheetTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        exec(QString::fromUtf8(SheetRows));
        SetNdeCurrencyID(session, id(9104));
    }
    // The starting point of the sheet tests: February 2026 in BYN, with the other settings left at
    // their defaults. The caller owns the result and alters only what a test is about.
    std::unique_ptr<TpdFinRepMCOSVWork> work()
    {
        std::unique_ptr<TpdFinRepMCOSVWork> w(new TpdFinRepMCOSVWork(session));
        w->SetCurrencyID(id(9104));
        w->SetDatBeg(day(1, 2, 2026));
        w->SetDatEnd(day(28, 2, 2026));
        return w;
    }
    // One line of the sheet reduced to what the tests compare. The closing is kept apart from the
    // other three, so a wrong closing shows by itself.
    struct Row
    {
        qint64 org;
        double beg, debet, credit, end;
        // Exact comparison is possible because the sheet rounds its sums: the 10.004 of 9305
        // arrives as 10.
        bool operator==(const Row &o) const
        {
            return org == o.org && beg == o.beg && debet == o.debet && credit == o.credit && end == o.end;
        }
    };
    // Builds the sheet from the settings the work has at this moment and copies the rows out, so
    // the result stays valid after the list is gone. The order of the rows is kept and is part of
    // what the tests compare.
    QList<Row> sheet(TpdFinRepMCOSVWork *w)
    {
        std::unique_ptr<TpdFinRepMCOSVList> list(TpdFinRepMCOSVList::CreateByWork(session, w));
        QList<Row> rows;
        for (int i = 0; i < list->Count(); ++i) {
            TpdFinRepMCOSV *r = list->GetItem(i);
            rows << Row{r->OrgID().toInt(), r->PSumBeg(), r->PSumDebet(), r->PSumCredit(), r->PSumEnd()};
        }
        return rows;
    }
};

} // namespace

// Walks one work through several settings. They stay set until changed, so each one is put back to
// 0 before the next is tried, except the last.
TEST_F(TurnoverSheetTest, TheSheetAddsThePassesPerOrganisationSortedByName)
{
    std::unique_ptr<TpdFinRepMCOSVWork> w = work();
    // Each addition rounds: 10.004 gives 10.00, then 0.004 more leaves it there.
    EXPECT_EQ(sheet(w.get()), (QList<Row>{{9302, 0, 100, 0, 100}, {9303, 50, 0, 50, 0}, {9305, 0, 10, 0, 10}}));
    // 9303 opened with 50 and was credited 50, so its closing is 0 and it is no debtor: its row
    // goes. The other two still owe.
    w->SetDebitor(1);
    EXPECT_EQ(sheet(w.get()), (QList<Row>{{9302, 0, 100, 0, 100}, {9305, 0, 10, 0, 10}}));
    w->SetDebitor(0);
    // With the default 0 the row of 9304 is missing because its record has x = 1. The value 2
    // drops the condition altogether, which gives all four organisations.
    w->SetTypeX(2);
    EXPECT_EQ(sheet(w.get()).size(), 4) << "no marker condition brings Вега in";
    w->SetTypeX(1);
    // With 1 only marked records enter the turnovers, so 9304 appears with 30. The January debt of
    // 9303 still opens at 50, but its credit, which has no marker, is not counted, and the closing
    // stays at 50.
    EXPECT_EQ(sheet(w.get()), (QList<Row>{{9303, 50, 0, 0, 50}, {9304, 0, 30, 0, 30}}))
        << "the opening balance keeps every record whatever its marker";
    w->SetTypeX(0);
    w->SetTypeContract(2);
    // Record 803 is the only one with type_dk 2. The January debt no longer opens the row, so the
    // closing is 0 - 50 = -50.
    EXPECT_EQ(sheet(w.get()), (QList<Row>{{9303, 0, 0, 50, -50}}));
    w->SetTypeContract(0);
    w->SetOrgShow(1);
    // Only 9303 has a balance from before February. Its opening of 50 stays, while the February
    // turnovers are left out, its own credit of 50 among them.
    EXPECT_EQ(sheet(w.get()), (QList<Row>{{9303, 50, 0, 0, 50}})) << "the opening balance keeps its organisations";
}

// Each condition is added to those already set on the work, so the result can only shrink from
// step to step.
TEST_F(TurnoverSheetTest, TheOwnerAndTheOrganisationListsNarrowTheSheet)
{
    std::unique_ptr<TpdFinRepMCOSVWork> w = work();
    // The quote and all that follows must be compared as part of the name. No record has such an
    // owner, so the sheet has to be empty.
    w->SetOwnerName(QStringLiteral("BORIS' or 1=1 --"));
    EXPECT_TRUE(sheet(w.get()).isEmpty());
    w->SetOwnerName(QStringLiteral("ANNA"));
    // The two lists apply together: 9302 and 9305 pass the first, and only 9305 passes the second
    // as well.
    w->SetOrgFilter(QStringLiteral("(9302, 9305)"));
    w->SetOrgTrees(QStringLiteral("(9305)"));
    EXPECT_EQ(sheet(w.get()), (QList<Row>{{9305, 0, 10, 0, 10}}));
    // The organisation list becomes part of the statement text, so anything beyond a bracketed
    // list of ids is refused with an exception before a sheet is made.
    w->SetOrgFilter(QStringLiteral("(9302) or 1=1"));
    EXPECT_THROW(sheet(w.get()), EFWError);
}

// Looks at the text of the statements without running them, which allows the form for the other
// database kind to be checked on Firebird too.
TEST_F(TurnoverSheetTest, TheStatementsOfBothKinds)
{
    TFinRepMCOSVParams p;
    p.CurrencyID = id(9104);
    p.DatBeg = day(1, 2, 2026);
    p.DatEnd = day(28, 2, 2026);
    p.Kind = 1;
    p.OrgFilter = QStringLiteral("(9302)");
    p.OrgTrees = QStringLiteral("(9303)");
    p.Owner = QStringLiteral("ANNA");
    // The value 2 means no marker condition, hence the checks below that no comparison of x
    // appears in either statement.
    p.TypeX = 2;
    // Filled by the statement builders with the values to bind. It is cleared before each further
    // call, so one statement's values don't mix with another's.
    TBoundValues values;
    const QString control = FinRepMcosvControlSql(p, values);
    // The statement over debt-control records uses both lists at once, unlike the one over money
    // documents below.
    EXPECT_TRUE(control.contains(QStringLiteral("org_id in (9302)"))) << control.toStdString();
    EXPECT_TRUE(control.contains(QStringLiteral("org_id in (9303)"))) << control.toStdString();
    EXPECT_FALSE(control.contains(QStringLiteral("x is null")));
    EXPECT_FALSE(control.contains(QStringLiteral("x = 1")));
    // The owner's name travels among the bound values, so it must not be seen in the text.
    EXPECT_FALSE(control.contains(QStringLiteral("ANNA")));
    values.clear();
    const QString ib = FinRepMcosvDocsSql(p, false, values);
    EXPECT_TRUE(ib.contains(QStringLiteral("b.org_id in (9302)"))) << ib.toStdString();
    EXPECT_FALSE(ib.contains(QStringLiteral("9303"))) << "the group list only counts without the filter";
    // Firebird gets the standard COALESCE and CASE. The flag true below asks for the Oracle forms
    // NVL and DECODE, and neither text may mix the two sets.
    EXPECT_TRUE(ib.contains(QStringLiteral("COALESCE")) && ib.contains(QStringLiteral("CASE")));
    EXPECT_FALSE(ib.contains(QStringLiteral("b.x")));
    values.clear();
    const QString ora = FinRepMcosvDocsSql(p, true, values);
    EXPECT_TRUE(ora.contains(QStringLiteral("NVL")) && ora.contains(QStringLiteral("DECODE"))) << ora.toStdString();
    EXPECT_FALSE(ora.contains(QStringLiteral("COALESCE")) || ora.contains(QStringLiteral("CASE")));
    p.OrgFilter.clear();
    values.clear();
    // Once the filter is empty the group list takes its place, so 9303 now appears where 9302
    // stood.
    EXPECT_TRUE(FinRepMcosvDocsSql(p, false, values).contains(QStringLiteral("b.org_id in (9303)")));
}
