// Penalty documents and their lines on Firebird: the computed penalty, closing a presented
// document onto the debt-control balance, reopening, the chain-aware deletion and the lists.
#include "finance_fixture.h"
#include "two_workstations_fixture.h"

#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_fine.h>

#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/tests/db_fixture.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;
using zelmar::testing::TwoWorkstationsTest;

namespace {

// BYN 9104 is the national currency. Counterparty 9302 with contract 101. Process 7001
// "Пени" has a task, 7002 "Пени вручную" has none. Record 801 is a debt of 1000 BYN whose
// penalties were charged up to 10 February 2026, record 802 one of 500 BYN charged as far.
const char *const FineRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 0, 1, '2026-01-02', '12', 9302, 9104, 0, 0);
insert into task (task_id, kod, name) values (1, 'F', 'Пени');
insert into flow_process_in (id, kod, name, task_id) values (7001, 'FINE', 'Пени', 1);
insert into flow_process_in (id, kod, name) values (7002, 'FINE2', 'Пени вручную');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc, fine_dat_end) values (801, 9104, -1000, -1000, 1, 9302, 101, '2026-01-10', 'С-1', '2026-02-10');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc, fine_dat_end) values (802, 9104, -500, -500, 1, 9302, 101, '2026-01-12', 'С-2', '2026-02-10')
)";

// The helpers save what they build, because closing, deletion and the lists work on stored rows.
// Results are then checked both on the object and in the tables: a refused operation has to leave
// the two in step, and a check of one side would miss a change that reached the other.
class FineDocTest : public FinanceTest
{
protected:
    // The base set-up comes first because the steps below work through its session. The named SQL
    // texts are loaded next, ahead of the rows and settings, so that the model finds its
    // statements when a test saves its first document.
    void SetUp() override
    {
        FinanceTest::SetUp();
        for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
            zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QLatin1String(folder));
        // The rows are written with parents ahead of what refers to them: currencies and
        // organisations before contract 101, the contract before records 801 and 802, task 1
        // before process 7001. New rows should keep to that order.
        exec(QString::fromUtf8(FineRows));
        // Seeding currency 9104 and organisation 9301 does not give them their roles. The session
        // has to be told which currency is the national one, and the constant ORG which
        // organisation is the own one.
        SetNdeCurrencyID(session, id(9104));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    // Builds a stored document in work for counterparty 9302 under contract 101. The kind is given
    // as a value index: 0 is a presented document, while 1 and 2 are the kinds that close without
    // a number, a date or a balance record. A num of 0 or a default TDateTime stands for a field
    // left empty, and process 7002 replaces the default where a process without a task is wanted.
    std::unique_ptr<TpdFinMoneyFineDoc> makeDoc(int prDoc, double num, TDateTime dat, qint64 process = 7001)
    {
        std::unique_ptr<TpdFinMoneyFineDoc> doc(new TpdFinMoneyFineDoc(session));
        doc->SetFlowProcessInID(id(process));
        doc->SetStatus(FlowStatus::InWork);
        doc->SetCurrencyId(id(9104));
        doc->SetContractId(id(101));
        doc->SetOrgId(id(9302));
        doc->SetNum(num);
        doc->SetDat(dat);
        doc->PrDoc()->SetValueIndex(prDoc);
        doc->SetModified(true);
        doc->Save();
        return doc;
    }
    // The line is made by the document's own list and handed back as a plain pointer, so callers
    // use it while the document lives and do not delete it. The start date matters for deletion:
    // it is the date that goes back to the debt record when the line is removed.
    TpdFinMoneyFineLine *addLine(TpdFinMoneyFineDoc *doc, double psumFine, TDateTime datFineBeg,
                                 qint64 record = 801)
    {
        auto *line = static_cast<TpdFinMoneyFineLine *>(doc->GetLines()->AddNew());
        line->SetCurrencyId(id(9104));
        line->SetOrgId(id(9302));
        line->SetContractId(id(101));
        // Passing 0 for the record leaves the line without a debt record.
        if (record)
            line->SetMoneyControlId(id(record));
        line->SetDatFineBeg(datFineBeg);
        line->SetPsumFine(psumFine);
        // The paid sum is derived from the penalty so that both totals can be checked from one
        // argument: a penalty of 2.5 gives 25 paid.
        line->SetPsumOpl(psumFine * 10);
        line->Save();
        return line;
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    // A NULL reads as 0 through this conversion, as it does in count. Where a test has to tell an
    // empty column from a zero, it takes value() and asks isNull() instead.
    double stored(const QString &sql) { return value(sql).toDouble(); }
};

} // namespace

// ---- the computed penalty

TEST_F(FineDocTest, TheComputedPenaltyRunsFromFineDatOnTheUnpaidDebtUpToItsCap)
{
    // The document is not saved here, since the calculation needs nothing but the fields set below
    // and the session's work date. The unpaid debt is 1000 − 400 = 600, and the rate of 0.1 is a
    // percentage per day, so one day costs 0.6.
    TpdFinMoneyFineDoc doc(session);
    doc.SetCurrencyId(id(9104));
    doc.SetFineDat(day(1, 3, 2026));
    doc.SetPsumInvoice(1000);
    doc.SetPsumOpl(400);
    doc.SetFine(0.1);
    // The 101 days of the third case are 30 left in March, 30 in April, 31 in May and 10 in June,
    // giving 101 × 0.6 = 60.6. The first two cases share their dates and differ in the cap alone:
    // 10 days come to 6, and a cap of 0.5 % of 600 brings that down to 3.
    const struct
    {
        double fineMax;
        TDateTime workDate;
        double expected;
    } cases[] = {
        {0, day(11, 3, 2026), 6},      // 600 × 0.1 % × 10 days
        {0.5, day(11, 3, 2026), 3},    // the cap: 600 × 0.5 %
        {0, day(10, 6, 2026), 60.6},   // 101 days, no cap
        {0, day(1, 3, 2026), 0},       // the work date is FineDat
        {0, day(20, 2, 2026), 0},      // before it
        {0.5, TDateTime(), 0},         // no work date
    };
    // One document serves all the cases, so both the cap and the work date have to be set on each
    // pass. A cap of 0 means no limit; read as a limit of zero it would turn the 6 and the 60.6
    // into 0.
    for (const auto &c : cases) {
        doc.SetFineMax(c.fineMax);
        SetDateWork(session, c.workDate);
        EXPECT_DOUBLE_EQ(doc.PSumFineCalc(), c.expected) << c.fineMax << " " << c.workDate.value;
    }
}

// Currency 9104 has round_to 2, so a penalty of 1.004 counts as 1.00 and the total is 1.00 + 2.5 =
// 3.5. The paid sums come from the unrounded argument, 10.04 and 25, which makes 35.04.
TEST_F(FineDocTest, RecalcTotalsTheLinesAndTheSumsAreRoundedByTheirCurrencies)
{
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(0, 1, day(20, 2, 2026));
    addLine(doc.get(), 1.004, day(10, 2, 2026));
    addLine(doc.get(), 2.5, day(10, 2, 2026));
    doc->Recalc();
    EXPECT_DOUBLE_EQ(doc->PsumFine(), 3.5);
    EXPECT_DOUBLE_EQ(doc->PsumOpl(), 35.04);
    // The daily rate is a small percentage and has to keep its six decimals, whereas the cap below
    // is cut to two: 1.23456 becomes 1.23. Rounding the rate in the same way would turn 0.123456
    // into 0.12 and change the computed penalties.
    doc->SetFine(0.123456);
    EXPECT_DOUBLE_EQ(doc->Fine(), 0.123456);
    doc->SetFineMax(1.23456);
    EXPECT_DOUBLE_EQ(doc->FineMax(), 1.23);
}

// ---- closing

TEST_F(FineDocTest, APresentedDocumentNeedsItsNumberAndDate)
{
    // Each pair leaves out one of the two fields: the first has a date but the number 0, the
    // second the number 5 but no date. Either gap alone must stop the close. The first pair spells
    // out its type, from which the type of the second follows.
    for (const auto &[num, dat] : {std::pair<double, TDateTime>{0, day(20, 2, 2026)}, {5, TDateTime()}}) {
        std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(0, num, dat);
        addLine(doc.get(), 12, day(10, 2, 2026));
        EXPECT_EQ(failureText([&] { doc->CloseDoc(); }), QStringLiteral("Не заполнены обязательные параметры документа."));
        EXPECT_EQ(doc->Status(), FlowStatus::InWork);
        // The line of 12 is already stored, yet the document's total must still read 0. The total
        // belongs to the close, so a refused close may not leave it behind.
        EXPECT_EQ(stored(QStringLiteral("select psum_fine from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                             .arg(doc->GetID().toInt())),
                  0);
    }
    // Record 802 is the highest one seeded, so a higher ID can come only from a close. The later
    // tests that expect no new record count in the same way.
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id > 802")), 0);
}

// Closing has three results that must agree: the status, a new record on the debt-control balance,
// and the links between that record and the document. The test reads the record field by field,
// because it is built from the document, its process and its lines together.
TEST_F(FineDocTest, ClosingAPresentedDocumentPutsThePenaltyOnTheBalance)
{
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(0, 5, day(20, 2, 2026));
    addLine(doc.get(), 12, day(10, 2, 2026));
    addLine(doc.get(), 3.5, day(10, 2, 2026));
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(doc->Status(), FlowStatus::Closed);
    // The checks below look the record up by this ID, so the test stops here if the close made no
    // link.
    ASSERT_FALSE(doc->MoneyControlId().isNull());
    const QString record = QStringLiteral(" from money_control where money_control_id = %1").arg(doc->MoneyControlId().toInt());
    EXPECT_EQ(count(QStringLiteral("select count(*)") + record), 1);
    // The sum is the lines' 12 + 3.5 = 15.5 with its sign turned: a debt stands on the balance as
    // a negative amount, like the seeded −1000 and −500, and carries type_dk 1 as they do.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_account") + record), -15.5);
    EXPECT_EQ(value(QStringLiteral("select type_dk") + record).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select info") + record).toString(), QStringLiteral("Пени"));
    // The document's number is a double while the record's is text, so 5 has to arrive as "5"
    // without decimals.
    EXPECT_EQ(value(QStringLiteral("select num_doc") + record).toString(), QStringLiteral("5"));
    EXPECT_EQ(value(QStringLiteral("select org_id") + record).toLongLong(), 9302);
    EXPECT_EQ(value(QStringLiteral("select contract_id") + record).toLongLong(), 101);
    // The record points back to the document through id_account, and the document points to the
    // record through money_control_id, checked next. Reopening depends on the second link to find
    // what it must remove.
    EXPECT_EQ(value(QStringLiteral("select id_account") + record).toLongLong(), doc->GetID().toInt());
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_money_fine_doc")).toLongLong(),
              doc->MoneyControlId().toInt());
    // Recalc was not called in this test, so the stored 15.5 shows that closing totals the lines
    // itself. The query needs no condition because the table holds a single document.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_fine from fin_money_fine_doc")), 15.5);
}

TEST_F(FineDocTest, AnnulledAndEmptyDocumentsCloseWithoutRecordOrNumber)
{
    // Both kinds get a number of 0 and no date, which a presented document would be refused for,
    // and a line of 12 that would otherwise produce a record of −12. Closing must succeed and
    // leave the link to the balance empty.
    for (int prDoc : {1, 2}) {
        std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(prDoc, 0, TDateTime());
        addLine(doc.get(), 12, day(10, 2, 2026));
        ASSERT_TRUE(doc->CloseDoc()) << prDoc;
        EXPECT_EQ(doc->Status(), FlowStatus::Closed);
        EXPECT_TRUE(doc->MoneyControlId().isNull());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id > 802")), 0);
}

TEST_F(FineDocTest, AProcessWithoutTaskRefusesTheCloseWithoutARecord)
{
    // The number and the date are filled in, so the required-field check passes and the missing
    // task of process 7002 is what stops the close. The message carries the process name, which is
    // why the two seeded processes are named differently.
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(0, 5, day(20, 2, 2026), 7002);
    addLine(doc.get(), 12, day(10, 2, 2026));
    EXPECT_EQ(failureText([&] { doc->CloseDoc(); }), QStringLiteral("Не определена задача в Пени вручную"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id > 802")), 0);
    // The document has to stay in work in the table as well, so that it can be closed once the
    // process has a task.
    EXPECT_EQ(value(QStringLiteral("select status from fin_money_fine_doc")).toInt(), FlowStatus::InWork);
}

// ---- reopening

TEST_F(FineDocTest, ReopeningTakesThePenaltyOffTheBalance)
{
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(0, 5, day(20, 2, 2026));
    addLine(doc.get(), 12, day(10, 2, 2026));
    ASSERT_TRUE(doc->CloseDoc());
    // The ID is copied before reopening, since reopening clears the document's link and the
    // deleted record could not be looked up afterwards.
    const TObjectID recordId = doc->MoneyControlId();
    doc->OpenDoc();
    EXPECT_EQ(doc->Status(), FlowStatus::InWork);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1").arg(recordId.toInt())), 0);
    // The total goes back to 0 together with the record, although the line of 12 stays. The next
    // close works it out again from the lines.
    EXPECT_EQ(stored(QStringLiteral("select psum_fine from fin_money_fine_doc")), 0);
    EXPECT_TRUE(value(QStringLiteral("select money_control_id from fin_money_fine_doc")).isNull());
    EXPECT_EQ(value(QStringLiteral("select status from fin_money_fine_doc")).toInt(), FlowStatus::InWork);
}

// A refused reopening has to leave the closed state whole: the record, the link, the total and the
// status. If the document were cleared before the record's refusal was known, the balance would
// keep a penalty that no document owns.
TEST_F(FineDocTest, AReopeningTheRecordRefusesChangesNothing)
{
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(0, 5, day(20, 2, 2026));
    addLine(doc.get(), 12, day(10, 2, 2026));
    ASSERT_TRUE(doc->CloseDoc());
    const TObjectID recordId = doc->MoneyControlId();
    // A record under the penalty's record still holds a document.
    exec(QStringLiteral("insert into money_control (money_control_id, parent_id, id_account) values (99, %1, 4711)")
             .arg(recordId.toInt()));
    EXPECT_EQ(failureText([&] { doc->OpenDoc(); }), QStringLiteral("Возобновление работы невозможно."));
    // The object in memory is checked before the tables, because a caller goes on using it after
    // the failure. A lost link here would make its next save write an empty money_control_id.
    EXPECT_EQ(doc->MoneyControlId(), recordId);
    EXPECT_DOUBLE_EQ(doc->PsumFine(), 12);
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_money_fine_doc")).toLongLong(), recordId.toInt());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_fine from fin_money_fine_doc")), 12);
    EXPECT_EQ(value(QStringLiteral("select status from fin_money_fine_doc")).toInt(), FlowStatus::Closed);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_account from money_control where money_control_id = %1")
                                .arg(recordId.toInt())),
                     -12);
}

// ---- deleting

TEST_F(FineDocTest, OnlyTheLatestPenaltyLinesMayGoAndTheyHandTheirPeriodBack)
{
    // The record's penalties run to 10 February: the document of 1 February is not the latest.
    std::unique_ptr<TpdFinMoneyFineDoc> older = makeDoc(2, 1, day(1, 2, 2026));
    // The document's date is compared with the record's fine_dat_end: 1 February lies before 10
    // February, so a later penalty has already been charged on record 801 and this line may not
    // go.
    TpdFinMoneyFineLine *old = addLine(older.get(), 5, day(20, 1, 2026));
    EXPECT_EQ(failureText([&] { old->Delete(); }), QStringLiteral("Удаление невозможно. Есть более новый документ пени."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_line")), 1);

    // This document is dated 10 February, equal to the records' fine_dat_end, which makes it the
    // latest one and allows its lines to be deleted.
    std::unique_ptr<TpdFinMoneyFineDoc> latest = makeDoc(2, 2, day(10, 2, 2026));
    // The two lines stand on different records and start on different days, so that a date handed
    // to the wrong record would show. Record 801 must end up at 1 February and record 802 at 3
    // February.
    addLine(latest.get(), 7, day(1, 2, 2026));
    addLine(latest.get(), 8, day(3, 2, 2026), 802);
    latest->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                        .arg(latest->GetID().toInt())),
              0);
    // Deleting the document took its two lines along; the one left is the older document's line
    // that was refused above.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_line")), 1);
    EXPECT_EQ(value(QStringLiteral("select fine_dat_end from money_control where money_control_id = 801")).toDate(),
              QDate(2026, 2, 1));
    EXPECT_EQ(value(QStringLiteral("select fine_dat_end from money_control where money_control_id = 802")).toDate(),
              QDate(2026, 2, 3));
    // Now the older document is the latest and its line may go, handing back its own start.
    std::unique_ptr<TpdFinMoneyFineDoc> again(new TpdFinMoneyFineDoc(session));
    // The document is loaded into a new object so that the deletion starts from what is stored.
    // Record 801 now ends on 1 February, the date of this document, and the same line that was
    // refused before can be removed.
    again->Load(older->GetID());
    again->Delete();
    EXPECT_EQ(value(QStringLiteral("select fine_dat_end from money_control where money_control_id = 801")).toDate(),
              QDate(2026, 1, 20));
}

// Documents are chained by doc_id, each naming the one before it. Deleting the middle one has to
// pass its own doc_id on to the follower, or the last document would point at a row that no longer
// exists. The documents have no lines, so the rule about the latest penalty plays no part.
TEST_F(FineDocTest, DeletingADocumentInTheMiddleOfAChainRepointsItsFollower)
{
    std::unique_ptr<TpdFinMoneyFineDoc> first = makeDoc(2, 1, day(1, 2, 2026));
    // The first document gets a doc_id of its own, so the expected result is unambiguous: the last
    // document must point at the first one and not at 4711, the end of the chain.
    first->SetDocId(id(4711));
    first->Save();
    std::unique_ptr<TpdFinMoneyFineDoc> middle = makeDoc(2, 2, day(5, 2, 2026));
    middle->SetDocId(first->GetID());
    middle->Save();
    std::unique_ptr<TpdFinMoneyFineDoc> last = makeDoc(2, 3, day(10, 2, 2026));
    last->SetDocId(middle->GetID());
    last->Save();
    middle->Delete();
    EXPECT_EQ(value(QStringLiteral("select doc_id from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                        .arg(last->GetID().toInt()))
                  .toLongLong(),
              first->GetID().toInt());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_doc")), 2);
}

// Two steps make up the deletion, repointing the follower and removing the lines, and the second
// can refuse. The follower must then still name the first document; had the repointing survived
// the refusal, its doc_id would read 4711.
TEST_F(FineDocTest, ARefusedDeleteOfADocumentLeavesItsFollowerPointingAtIt)
{
    // Record 801 is charged up to 10 February: the document of 1 February is not the latest.
    std::unique_ptr<TpdFinMoneyFineDoc> first = makeDoc(2, 1, day(1, 2, 2026));
    first->SetDocId(id(4711));
    first->Save();
    addLine(first.get(), 5, day(20, 1, 2026));
    std::unique_ptr<TpdFinMoneyFineDoc> follower = makeDoc(2, 2, day(10, 2, 2026));
    follower->SetDocId(first->GetID());
    follower->Save();
    addLine(follower.get(), 7, day(1, 2, 2026));

    EXPECT_EQ(failureText([&] { first->Delete(); }), QStringLiteral("Удаление невозможно. Есть более новый документ пени."));
    EXPECT_EQ(value(QStringLiteral("select doc_id from fin_money_fine_doc where fin_money_fine_doc_id = %1")
                        .arg(follower->GetID().toInt()))
                  .toLongLong(),
              first->GetID().toInt());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_doc")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_fine_line")), 2);
    // The charged period must not move either: handing back the start of the refused line would
    // have set it to 20 January.
    EXPECT_EQ(value(QStringLiteral("select fine_dat_end from money_control where money_control_id = 801")).toDate(),
              QDate(2026, 2, 10));
}

// ---- lists

TEST_F(FineDocTest, TheDocumentListsByKindBindTheFormsCondition)
{
    // The work date falls between the two February documents, on the 15th, while the period spans
    // the whole month. This lets the kinds differ: kind 2 returns the document of the 10th but not
    // that of the 20th, and kinds 1 and 3 return both.
    SetDateWork(session, day(15, 2, 2026));
    SetDateWPeriod(session, day(1, 2, 2026), day(28, 2, 2026));
    std::unique_ptr<TpdFinMoneyFineDoc> january = makeDoc(2, 1, day(20, 1, 2026));
    std::unique_ptr<TpdFinMoneyFineDoc> early = makeDoc(2, 2, day(10, 2, 2026));
    std::unique_ptr<TpdFinMoneyFineDoc> late = makeDoc(2, 3, day(20, 2, 2026));
    late->SetOrgId(id(9303));
    late->Save();
    // The January document is closed as well as dated before the period, and none of the three
    // kinds may return it.
    ASSERT_TRUE(january->CloseDoc());
    // The IDs are sorted before they are compared, so these checks cover which documents a list
    // holds and not their order.
    const auto ids = [&](int kind, const QString &condition, const TBoundValues &values) {
        std::unique_ptr<TpdFinMoneyFineDocList> list(TpdFinMoneyFineDocList::CreateByKind(session, kind, condition, values));
        QList<qint64> result;
        for (int i = 0; i < list->Count(); ++i)
            result << list->GetItem(i)->GetID().toInt();
        std::sort(result.begin(), result.end());
        return result;
    };
    const qint64 e = early->GetID().toInt(), l = late->GetID().toInt();
    EXPECT_EQ(ids(1, QString(), {}), (QList<qint64>{e, l}));
    EXPECT_EQ(ids(2, QString(), {}), QList<qint64>{e});
    EXPECT_EQ(ids(3, QString(), {}), (QList<qint64>{e, l}));
    // The quote and the SQL after it must remain part of the name. Bound to :ORG_NAME, the text
    // equals no organisation's name and the list is empty; pasted into the statement, it would end
    // the literal and alter the condition.
    const QString hostile = QStringLiteral("Альфа' or 1=1 --");
    EXPECT_EQ(ids(3, QStringLiteral("org_id = (select org_id from org where name = :ORG_NAME)"),
                  {{QStringLiteral("ORG_NAME"), QStringLiteral("Бета")}}),
              QList<qint64>{l});
    EXPECT_EQ(ids(3, QStringLiteral("org_id = (select org_id from org where name = :ORG_NAME)"),
                  {{QStringLiteral("ORG_NAME"), hostile}}),
              QList<qint64>{});
}

TEST_F(FineDocTest, TheLineListsTakeFreeLinesAndAnOrganisationsPeriodInOrder)
{
    // The two money documents give the lines something to be ordered by: 7201 leads to 5 February
    // and 7202 to 1 February.
    exec(QStringLiteral(
        "insert into fin_money_doc (money_doc_id, dat, org_id) values (7101, '2026-02-05', 9302);\n"
        "insert into fin_money_doc (money_doc_id, dat, org_id) values (7102, '2026-02-01', 9302);\n"
        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id) values (7201, 7101);\n"
        "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id) values (7202, 7102)"));
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(2, 1, day(10, 2, 2026));
    // The period is matched against the invoice date. 15 January lies within the January asked for
    // below, while the other document's 15 March keeps its line out, although both documents are
    // dated 10 February.
    doc->SetDatInvoice(day(15, 1, 2026));
    doc->Save();
    std::unique_ptr<TpdFinMoneyFineDoc> other = makeDoc(2, 2, day(10, 2, 2026));
    other->SetDatInvoice(day(15, 3, 2026));
    other->Save();
    // The line with the later money document is added first, so a list in order of creation would
    // fail the check below.
    TpdFinMoneyFineLine *late = addLine(doc.get(), 1, day(1, 2, 2026));
    late->SetMoneyDocContractId(id(7201));
    late->Save();
    TpdFinMoneyFineLine *early = addLine(doc.get(), 2, day(1, 2, 2026));
    early->SetMoneyDocContractId(id(7202));
    early->Save();
    TpdFinMoneyFineLine *usd = addLine(doc.get(), 3, day(1, 2, 2026));
    usd->SetCurrencyId(id(9101));
    usd->Save();
    addLine(other.get(), 4, day(1, 2, 2026));
    exec(QStringLiteral("insert into fin_money_fine_line (fin_money_fine_line_id, psum_fine) values (31, 1);\n"
                        "insert into fin_money_fine_line (fin_money_fine_line_id, psum_fine) values (32, 1)"));

    std::unique_ptr<TpdFinMoneyFineLineList> free(TpdFinMoneyFineLineList::CreateFree(session));
    QList<qint64> freeIds;
    for (int i = 0; i < free->Count(); ++i)
        freeIds << free->GetItem(i)->GetID().toInt();
    std::sort(freeIds.begin(), freeIds.end());
    EXPECT_EQ(freeIds, (QList<qint64>{31, 32}));

    std::unique_ptr<TpdFinMoneyFineLineList> period(
        TpdFinMoneyFineLineList::CreateByOrgPeriod(session, id(9302), day(1, 1, 2026), day(31, 1, 2026)));
    // The IDs are left unsorted here because the order is the point: the USD line first, then the
    // two BYN lines by the date of their money document, 1 February before 5 February.
    QList<qint64> ordered;
    for (int i = 0; i < period->Count(); ++i)
        ordered << period->GetItem(i)->GetID().toInt();
    EXPECT_EQ(ordered, (QList<qint64>{usd->GetID().toInt(), early->GetID().toInt(), late->GetID().toInt()}));
    std::unique_ptr<TpdFinMoneyFineLineList> none(
        TpdFinMoneyFineLineList::CreateByOrgPeriod(session, id(9303), day(1, 1, 2026), day(31, 1, 2026)));
    EXPECT_EQ(none->Count(), 0);
}

TEST_F(FineDocTest, TheByNumberQueryFindsTheDocument)
{
    std::unique_ptr<TpdFinMoneyFineDoc> doc = makeDoc(2, 17, day(10, 2, 2026));
    // The this-> is needed: the local variable bears the same name as the fixture's template
    // method and hides it within its own initializer.
    auto *mapper = this->mapper<TdmFinMoneyFineDoc>(&TpdFinMoneyFineDoc::staticMetaObject);
    mapper->OpenByNum(QStringLiteral("17"));
    EXPECT_EQ(fetchIds(mapper, &TpdFinMoneyFineDoc::staticMetaObject), QList<qint64>{doc->GetID().toInt()});
}

// ---- two workstations

TEST_F(TwoWorkstationsTest, TwoWorkstationsClosingOnePresentedFineDocumentLeaveOneRecord)
{
    TSDIBSession *a = newSession();
    TSDIBSession *b = newSession();
    // FineRows ends without a semicolon, so one is added before the further statements. The
    // document is inserted as a row in work with its line of 12, since both workstations have to
    // load the same stored document.
    exec(a, QString::fromUtf8(FineRows) + QStringLiteral(";\n"
             "insert into fin_money_fine_doc (fin_money_fine_doc_id, flow_process_in_id, status, num, dat, currency_id,"
             " contract_id, org_id, pr_doc, psum_fine) values (7301, 7001, 1, 5, '2026-02-20', 9104, 101, 9302, 0, 0);\n"
             "insert into fin_money_fine_line (fin_money_fine_line_id, fin_money_fine_doc_id, currency_id,"
             " money_control_id, psum_fine) values (7302, 7301, 9104, 801, 12)"));
    SetNdeCurrencyID(a, TObjectID::fromInt(9104));
    // The commit makes the rows visible to the second session, which could not load document 7301
    // without it.
    a->Commit();
    const QString records = QStringLiteral("select count(*) from money_control where money_control_id > 802");

    std::unique_ptr<TpdFinMoneyFineDoc> first(new TpdFinMoneyFineDoc(a));
    first->Load(TObjectID::fromInt(7301));
    std::unique_ptr<TpdFinMoneyFineDoc> second(new TpdFinMoneyFineDoc(b));
    // Both copies are loaded before either is closed, so the second one still shows the document
    // in work when its turn comes.
    second->Load(TObjectID::fromInt(7301));
    ASSERT_TRUE(first->CloseDoc());
    // While the first transaction runs the row is held; once it committed, the second's copy
    // is out of date. Neither refusal writes anything.
    EXPECT_EQ(failureText([&] { second->CloseDoc(); }), LockTexts().Locked);
    // The rollback ends the second session's transaction after the refusal, so the next attempt
    // starts a new one and can see what the first has committed. The first commits only after the
    // locked case has been checked.
    b->Rollback();
    a->Commit();
    EXPECT_EQ(failureText([&] { second->CloseDoc(); }), LockTexts().Modified);
    b->Rollback();
    EXPECT_EQ(count(b, records), 1);
    EXPECT_EQ(count(b, QStringLiteral("select status from fin_money_fine_doc")), FlowStatus::Closed);
}
