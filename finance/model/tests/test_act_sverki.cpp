// Reconciliation acts on Firebird: the period and number from the previous act, filling the
// lines from debt-control records and allocation lines, the turnovers, the checks before saving
// and the duplicate number.
#include "finance_fixture.h"

#include <finance/model/fin_act_sverki.h>
#include <finance/model/fin_money_fine.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

namespace {

// BYN 9104 (national) and USD 9101; counterparties 9302 and 9303, 9303 in group 40. Contract
// 101 of 9302 starts on 1 February 2026, contract 102 on 10 March. Process 7101 "Акт сверки"
// and the bank process 7102 "Банк" have task 1. The earlier acts of 9302 without contract end
// on 31 January (number 3, closing 50 BYN and 0 USD) and on 28 February (number 4).
const char *const ActRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into org_tree (id, name) values (40, 'Группа');
insert into org_tree_ref (id, org_id, tree_id) values (1, 9303, 40);
insert into fin_contract (contract_id, type_zap, num, dat, dat_beg, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 0, 1, '2026-01-02', '2026-02-01', '12', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, num, dat, dat_beg, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (102, 0, 2, '2026-01-02', '2026-03-10', '13', 9302, 9104, 0, 0);
insert into task (task_id, kod, name) values (1, 'A', 'Акты');
insert into flow_process_in (id, kod, name, task_id) values (7101, 'ACT', 'Акт сверки', 1);
insert into flow_process_in (id, kod, name, task_id) values (7102, 'BANK', 'Банк', 1);
insert into act_sverki_doc (act_sverki_doc_id, flow_process_in_id, status, num, dat, org_id, dat_beg, dat_end) values (501, 7101, 1, 3, '2026-01-31', 9302, '2026-01-01', '2026-01-31');
insert into act_sverki_doc (act_sverki_doc_id, flow_process_in_id, status, num, dat, org_id, dat_beg, dat_end) values (502, 7101, 1, 4, '2026-02-28', 9302, '2026-02-01', '2026-02-28');
insert into act_sverki_doc_oborot (act_sverki_doc_oborot_id, act_sverki_doc_id, currency_id, balance_out) values (511, 501, 9104, 50);
insert into act_sverki_doc_oborot (act_sverki_doc_oborot_id, act_sverki_doc_id, currency_id, balance_out) values (512, 501, 9101, 0)
)";

// Within February on contract 101: an invoice owed to us (-100), one we owe (+30), and a bank
// document with an incoming payment of 40, an outgoing one of 15 and an empty line; the act of
// January is one of contract 101.
const char *const FebruaryRows = R"(
insert into money_control (money_control_id, flow_process_in_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc) values (801, 7102, 9104, -100, -100, 1, 9302, 101, '2026-02-05', 'С-1');
insert into money_control (money_control_id, flow_process_in_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc) values (802, 7102, 9104, 30, 30, 2, 9302, 101, '2026-02-06', 'С-2');
update act_sverki_doc set contract_id = 101 where act_sverki_doc_id = 501;
insert into fin_money_doc (money_doc_id, flow_process_in_id, status, num, dat, dat_wire, org_id, currency_id, psum) values (7201, 7102, 2, 17, '2026-02-10', '2026-02-10', 9302, 9104, 55);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, contract_id, currency_id, course, psum_in, psum_out, psum_cur) values (7301, 7201, 101, 9104, 1, 40, 0, 40);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, contract_id, currency_id, course, psum_in, psum_out, psum_cur) values (7302, 7201, 101, 9104, 1, 0, 15, 15);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, contract_id, currency_id, course, psum_in, psum_out, psum_cur) values (7303, 7201, 101, 9104, 1, 0, 0, 0)
)";

// Works on the rows of ActRows and answers the program's yes/no questions itself. newAct gives an
// unsaved act whose start and number come from its setters, while februaryAct gives a saved and
// filled one. Tests read the results from the objects or, through count and value, from the
// tables.
class ActSverkiTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
            zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QLatin1String(folder));
        exec(QString::fromUtf8(ActRows));
        // Currency 9104 is one of the rows just inserted, so the rows come first.
        SetNdeCurrencyID(session, id(9104));
        // The cashier date is the start an act gets when it has neither an earlier act nor a
        // contract to follow.
        SetKassirData(session, day(1, 1, 2026));
        // Takes the place of the question to the user: it notes the text and the kind and returns
        // the member answer, which is "no" until a test changes it. The earlier handler is kept
        // for TearDown.
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind kind) {
            asked << text;
            askedKind = kind;
            return answer;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        SetAskYesNoHandler(m_oldAsk);
        FinanceTest::TearDown();
    }
    // A contract of 0 means none, and the setter is then not called at all. The end of the period
    // is left unset and nothing is saved; a test that fills the act has to do both, as februaryAct
    // does.
    std::unique_ptr<TpdActSverkiDoc> newAct(TDateTime dat, qint64 org, qint64 contract = 0)
    {
        std::unique_ptr<TpdActSverkiDoc> act(new TpdActSverkiDoc(session));
        act->SetFlowProcessInID(id(7101));
        act->SetStatus(FlowStatus::InWork);
        act->SetDat(dat);
        act->SetOrgId(id(org));
        if (contract)
            act->SetContractId(id(contract));
        return act;
    }
    // The saved act of February on contract 101, filled with opening balances.
    std::unique_ptr<TpdActSverkiDoc> februaryAct()
    {
        // The rows come first because they also put act 501 on contract 101, which makes it the
        // previous act with its closing balance of 50 BYN. They have fixed ids, so this is called
        // once in a test.
        exec(QString::fromUtf8(FebruaryRows));
        std::unique_ptr<TpdActSverkiDoc> act = newAct(day(28, 2, 2026), 9302, 101);
        act->SetDatBeg(day(1, 2, 2026));
        act->SetDatEnd(day(28, 2, 2026));
        // The lines and turnovers are stored under the act's id, so the act is saved before it is
        // filled.
        act->Save();
        act->FillLines(true);
        return act;
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }

    QStringList asked;
    TQuestionKind askedKind = TQuestionKind::Warning;
    bool answer = false;
    TAskYesNoHandler m_oldAsk;
};

} // namespace

// ---- period and number

TEST_F(ActSverkiTest, WithoutPreviousActTheActStartsOnTheCashierDateOrTheContractsStart)
{
    // Counterparty 9303 has no acts, so the start is the cashier date and the numbering begins at
    // 1.
    std::unique_ptr<TpdActSverkiDoc> plain = newAct(day(31, 3, 2026), 9303);
    EXPECT_EQ(plain->DatBeg().toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(plain->Num(), 1);
    // Contract 101 has no act yet either, and its start of 1 February replaces the cashier date of
    // 1 January.
    std::unique_ptr<TpdActSverkiDoc> onContract = newAct(day(31, 3, 2026), 9303, 101);
    EXPECT_EQ(onContract->DatBeg().toDate(), QDate(2026, 2, 1));
    EXPECT_EQ(onContract->Num(), 1);
}

TEST_F(ActSverkiTest, ThePreviousActIsTheLatestEndingStrictlyBeforeTheDate)
{
    // Act 502 ends on this very day and so does not count as previous. Act 501, ending on 31
    // January with number 3, does: the start is the day after, 1 February, and the number 3 + 1 =
    // 4.
    std::unique_ptr<TpdActSverkiDoc> onLastDay = newAct(day(28, 2, 2026), 9302);
    EXPECT_EQ(onLastDay->DatBeg().toDate(), QDate(2026, 2, 1));
    EXPECT_EQ(onLastDay->Num(), 4);
    // Now act 502 is the latest one before the date: its end on 28 February gives 1 March, and its
    // number 4 gives 5.
    std::unique_ptr<TpdActSverkiDoc> after = newAct(day(31, 3, 2026), 9302);
    EXPECT_EQ(after->DatBeg().toDate(), QDate(2026, 3, 1));
    EXPECT_EQ(after->Num(), 5);
    // A group finds the acts of its members.
    exec(QStringLiteral("update act_sverki_doc set org_id = 9303 where act_sverki_doc_id = 501"));
    // Only the group is set, no counterparty. Its member 9303 now owns act 501, whose number 3
    // leads to 4.
    std::unique_ptr<TpdActSverkiDoc> group(new TpdActSverkiDoc(session));
    group->SetDat(day(15, 2, 2026));
    group->SetOrgTreeId(id(40));
    EXPECT_EQ(group->Num(), 4);
}

TEST_F(ActSverkiTest, AHandEditedStartStaysAndALaterContractMovesIt)
{
    std::unique_ptr<TpdActSverkiDoc> act = newAct(day(31, 3, 2026), 9303);
    // Set by hand while the counterparty has no earlier act. The later switch to 9302, which has
    // acts, and the new date would otherwise bring another start and number.
    act->SetDatBeg(day(5, 1, 2026));
    act->SetNum(9);
    act->SetOrgId(id(9302));
    act->SetDat(day(30, 3, 2026));
    EXPECT_EQ(act->DatBeg().toDate(), QDate(2026, 1, 5));
    EXPECT_EQ(act->Num(), 9);
    // Contract 102 begins on 10 March, after the start entered by hand, so the period cannot keep
    // 5 January.
    act->SetContractId(id(102));
    EXPECT_EQ(act->DatBeg().toDate(), QDate(2026, 3, 10));
}

// ---- filling and turnovers

TEST_F(ActSverkiTest, FillingTakesInvoicesAndPaymentsAndCountsTheirSides)
{
    std::unique_ptr<TpdActSverkiDoc> act = februaryAct();

    ASSERT_EQ(act->GetLines()->Count(), 2);
    auto *invoice = static_cast<TpdActSverkiLine *>(act->GetLines()->Item(0));
    // The sign chooses the side: the record's -100 shows as 100 in debit, the positive 30 of the
    // other invoice goes to credit.
    EXPECT_EQ(invoice->PsumAccount(), -100);
    EXPECT_EQ(invoice->AccountDt(), 100);
    EXPECT_EQ(invoice->Info(), QStringLiteral("Банк"));
    EXPECT_EQ(invoice->NumDoc(), QStringLiteral("С-1"));
    EXPECT_EQ(invoice->CurrencyDogId(), id(9104));
    ASSERT_EQ(act->LinesVyp()->Count(), 2) << "the line without sums gives no payment line";
    TpdActSverkiLine *incoming = act->LinesVyp()->GetItem(0);
    // The sum in the contract's currency carries the side, so the incoming 40 is -40 here and 40
    // in credit. The sum in the payment's currency stays positive.
    EXPECT_EQ(incoming->PsumOplCurrDog(), -40);
    EXPECT_EQ(incoming->OplKt(), 40);
    EXPECT_EQ(incoming->PsumOplCurr(), 40);
    EXPECT_EQ(incoming->NumDoc(), QStringLiteral("17"));
    EXPECT_EQ(incoming->Info(), QStringLiteral("Банк"));
    EXPECT_EQ(incoming->MoneyDocId(), id(7201));
    EXPECT_EQ(incoming->DatLine().toDate(), QDate(2026, 2, 10));
    EXPECT_EQ(act->LinesVyp()->GetItem(1)->PsumOplCurrDog(), 15);

    // The previous act's USD closed at 0: no row for it.
    ASSERT_EQ(act->LinesOborot()->Count(), 1);
    TpdFinActSverkiDocOborot *row = act->LinesOborot()->GetItem(0);
    EXPECT_EQ(row->CurrencyId(), id(9104));
    EXPECT_EQ(row->BalanceIn(), 50);
    // Debit is the invoice of 100 plus the outgoing payment of 15, credit the invoice of 30 plus
    // the incoming payment of 40. With the opening 50 that closes at 50 + 115 - 70 = 95.
    EXPECT_EQ(row->OborotDt(), 115);
    EXPECT_EQ(row->OborotKt(), 70);
    EXPECT_EQ(row->BalanceOut(), 95);
    // Invoice and payment lines share one table, hence two and two.
    EXPECT_EQ(count(QStringLiteral("select count(*) from act_sverki_line where act_sverki_doc_id = %1")
                        .arg(act->GetID().toInt())),
              4);
    EXPECT_EQ(value(QStringLiteral("select balance_out from act_sverki_doc_oborot where act_sverki_doc_id = %1")
                        .arg(act->GetID().toInt()))
                  .toDouble(),
              95);
}

TEST_F(ActSverkiTest, FillingTheTabKeepsTheOpeningBalancesFillingTheActRetakesThem)
{
    std::unique_ptr<TpdActSverkiDoc> act = februaryAct();
    // Changing the closing balance of the previous act from 50 to 60 tells the two ways of filling
    // apart: with false the opening stays 50, with true it is taken again.
    exec(QStringLiteral("update act_sverki_doc_oborot set balance_out = 60 where act_sverki_doc_oborot_id = 511"));
    act->FillLines(false);
    EXPECT_EQ(act->LinesOborot()->GetItem(0)->BalanceIn(), 50);
    EXPECT_EQ(act->LinesVyp()->Count(), 2) << "the payment lines are taken again, not doubled";
    EXPECT_EQ(act->GetLines()->Count(), 2) << "the invoice lines stay, and their records are not taken twice";
    act->FillLines(true);
    EXPECT_EQ(act->LinesOborot()->GetItem(0)->BalanceIn(), 60);
    // The turnovers are unchanged, so 60 + 115 - 70 = 105.
    EXPECT_EQ(act->LinesOborot()->GetItem(0)->BalanceOut(), 105);
}

TEST_F(ActSverkiTest, AUsdBalanceClosedAtZeroGetsARowOnceALineHasIt)
{
    // FebruaryRows are not inserted here, so act 501 still has no contract and is the previous
    // act, with 50 BYN and 0 USD at its close.
    std::unique_ptr<TpdActSverkiDoc> act = newAct(day(28, 2, 2026), 9302);
    act->SetDatEnd(day(28, 2, 2026));
    act->Save();
    auto *manual = static_cast<TpdActSverkiLine *>(act->LinesManual()->AddNew());
    manual->SetDocId(act->GetID());
    manual->SetCurrencyDogId(id(9101));
    // A negative sum goes to credit as 7. With nothing carried over in USD the balance closes at 0
    // - 7 = -7.
    manual->SetPsumOplCurrDog(-7);
    manual->Save();
    act->RecalcTurnovers(false);
    ASSERT_EQ(act->LinesOborot()->Count(), 2);
    EXPECT_EQ(act->LinesOborot()->GetItem(1)->CurrencyId(), id(9101));
    EXPECT_EQ(act->LinesOborot()->GetItem(1)->OborotKt(), 7);
    EXPECT_EQ(act->LinesOborot()->GetItem(1)->BalanceOut(), -7);
}

TEST_F(ActSverkiTest, ChangingTheContractDeletesEveryKindOfRowAndTheCounterpartyKeepsTheTurnovers)
{
    std::unique_ptr<TpdActSverkiDoc> act = februaryAct();
    auto *manual = static_cast<TpdActSverkiLine *>(act->LinesManual()->AddNew());
    manual->SetDocId(act->GetID());
    manual->SetCurrencyDogId(id(9104));
    manual->Save();
    const QString lines = QStringLiteral("select count(*) from act_sverki_line where act_sverki_doc_id = %1").arg(act->GetID().toInt());
    const QString rows = QStringLiteral("select count(*) from act_sverki_doc_oborot where act_sverki_doc_id = %1").arg(act->GetID().toInt());
    // Two invoice lines, two payment lines and the manual one just saved.
    ASSERT_EQ(count(lines), 5);
    // The rows disappear from the tables at once, without a save of the act. The new counterparty
    // removes the lines of all three kinds but leaves the single turnover row.
    act->SetOrgId(id(9303));
    EXPECT_EQ(count(lines), 0);
    EXPECT_EQ(count(rows), 1);
    act->SetOrgId(id(9302));
    // Filled again so that the change of contract has both lines and turnovers to delete.
    act->FillLines(true);
    act->SetContractId(TObjectID());
    EXPECT_EQ(count(lines), 0);
    EXPECT_EQ(count(rows), 0);
    act->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from act_sverki_doc where act_sverki_doc_id = %1").arg(act->GetID().toInt())), 0);
}

TEST_F(ActSverkiTest, TheLineTakesTheRecordsFiguresNegatedForABuyersContract)
{
    // FebruaryRows ends without a semicolon, so the separator is added before the extra statement;
    // exec splits there.
    exec(QString::fromUtf8(FebruaryRows) + QStringLiteral(";\nupdate fin_contract set formula_org = 'Покупатель' where contract_id = 102"));
    // The same record 801 of -100 is put on both contracts: 101 keeps the sign, 102, marked as a
    // buyer's, turns it to 100.
    for (const auto &[contract, sum] : {std::pair<qint64, double>{101, -100}, {102, 100}}) {
        std::unique_ptr<TpdActSverkiDoc> act = newAct(day(31, 3, 2026), 9302, contract);
        auto *line = static_cast<TpdActSverkiLine *>(act->GetLines()->AddNew());
        line->SetMoneyControlId(id(801));
        EXPECT_EQ(line->PsumAccount(), sum) << contract;
        EXPECT_EQ(line->NumDoc(), QStringLiteral("С-1"));
        EXPECT_EQ(line->Info(), QStringLiteral("Банк"));
        EXPECT_EQ(line->DatLine().toDate(), QDate(2026, 2, 5));
        line->SetPercentAccountNds(25);
        // The percentage is taken out of the sum, not added to it: at 25 percent -100 gives -80,
        // and 100 gives 80.
        EXPECT_DOUBLE_EQ(line->PsumAccountNds(), sum * 100 / 125);
    }
    TpdActSverkiLine line(session);
    line.SetMoneyDocContractId(id(7302));
    EXPECT_EQ(line.MoneyDocId(), id(7201));
    EXPECT_EQ(line.CurrencyOplId(), id(9104));
    EXPECT_EQ(line.OrgId(), id(9302));
    EXPECT_EQ(line.PsumOplCurr(), 15);
    EXPECT_EQ(line.PsumOplCurrDog(), 15);
    EXPECT_EQ(line.OplDt(), 15);
    line.SetPsumOplCurr(12.3456);
    // The setter rounds to two decimals, so 12.3456 is kept as 12.35.
    EXPECT_DOUBLE_EQ(line.PsumOplCurr(), 12.35);
}

// ---- checks

TEST_F(ActSverkiTest, TheChecksBeforeSaving)
{
    std::unique_ptr<TpdActSverkiDoc> act(new TpdActSverkiDoc(session));
    act->SetDat(day(31, 3, 2026));
    act->SetNum(5);
    act->SetDatBeg(day(1, 3, 2026));
    // The end of the period and the counterparty are both absent; the end is reported first, so
    // the order of the checks matters to this test.
    EXPECT_EQ(failureText([&] { act->CheckFilled(); }), QStringLiteral("Документ не заполнен."));
    act->SetDatEnd(day(31, 3, 2026));
    EXPECT_EQ(failureText([&] { act->CheckFilled(); }), QStringLiteral("Контрагент не задан."));
    act->SetOrgId(id(9302));
    EXPECT_EQ(failureText([&] { act->CheckFilled(); }), QString());
    EXPECT_TRUE(asked.isEmpty()) << "the period follows the act of 28 February";

    // One day later than the day after 28 February leaves a gap, which raises the question. The
    // answer is still "no", so the check ends in EAbort.
    act->SetDatBeg(day(2, 3, 2026));
    EXPECT_THROW(act->CheckFilled(), EAbort);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral(" Дата начала периода не совпадает с датой предыдущего акта конца периода."
                                            " (28.02.2026)\r\nСохранить документ?"));
    EXPECT_EQ(askedKind, TQuestionKind::QuestionNoDefault);
    answer = true;
    // The same gap passes once the user agrees: the question is a warning that can be overridden,
    // unlike the two failures above.
    EXPECT_EQ(failureText([&] { act->CheckFilled(); }), QString());

    std::unique_ptr<TpdActSverkiDoc> first = newAct(day(31, 3, 2026), 9303);
    first->SetDatBeg(day(1, 4, 2026));
    first->SetDatEnd(day(31, 3, 2026));
    answer = false;
    EXPECT_THROW(first->CheckFilled(), EAbort);
    // Counterparty 9303 has no earlier act, so the question shows the zero date of TDateTime,
    // 30.12.1899.
    EXPECT_EQ(asked.last(), QStringLiteral(" Дата начала периода не совпадает с датой предыдущего акта конца периода."
                                           " (30.12.1899)\r\nСохранить документ?"));
}

TEST_F(ActSverkiTest, ANumberIsTakenOnlyInTheYearOfTheSameProcessCounterpartyAndContract)
{
    std::unique_ptr<TpdActSverkiDoc> act = newAct(day(31, 3, 2026), 9302);
    act->SetNum(4);
    EXPECT_TRUE(act->NumExistsInYear()) << "act 502 has no contract either";
    act->SetNum(6);
    EXPECT_FALSE(act->NumExistsInYear());
    act->SetNum(4);
    act->SetContractId(id(101));
    // Set again after the contract, so that the number compared is 4 whatever the contract's
    // setter did to it. Act 502 has no contract, so its number 4 does not clash.
    act->SetNum(4);
    EXPECT_FALSE(act->NumExistsInYear());
    std::unique_ptr<TpdActSverkiDoc> nextYear = newAct(day(31, 1, 2027), 9302);
    nextYear->SetNum(4);
    EXPECT_FALSE(nextYear->NumExistsInYear());
    // Act 502 passes to 9303, a member of group 40, so an act made out to the group meets its
    // number 4.
    exec(QStringLiteral("update act_sverki_doc set org_id = 9303 where act_sverki_doc_id = 502"));
    std::unique_ptr<TpdActSverkiDoc> group(new TpdActSverkiDoc(session));
    group->SetFlowProcessInID(id(7101));
    group->SetDat(day(31, 3, 2026));
    group->SetOrgTreeId(id(40));
    group->SetNum(4);
    EXPECT_TRUE(group->NumExistsInYear());
}

// ---- every column

namespace {

// Prepares the rows that the round trip's values refer to, so that references read while saving or
// loading find something. ActRows is not used here.
class ActFineColumnsTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
            zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QLatin1String(folder));
        addRoundTripReferences();
        // The ids the round trip writes into the references it does not know.
        QStringList rows;
        // sampleValue gives 100 plus the column's position to an id it has no row for, so these 60
        // ids serve positions 0 to 59. A class with more columns needs a higher bound, and a
        // reference to another table its own insert.
        for (int i = 100; i < 160; ++i) {
            rows << QStringLiteral("insert into money_control (money_control_id) values (%1)").arg(i)
                 << QStringLiteral("insert into employes (id) values (%1)").arg(i)
                 << QStringLiteral("insert into act_sverki_doc (act_sverki_doc_id) values (%1)").arg(i)
                 << QStringLiteral("insert into fin_money_doc (money_doc_id) values (%1)").arg(i)
                 << QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id) values (%1)").arg(i);
        }
        exec(rows.join(QStringLiteral(";\n")));
    }
};

} // namespace

TEST_F(ActFineColumnsTest, EveryColumnOfTheActsAndPenaltyDocumentsRoundTrips)
{
    for (const QMetaObject *cls : {&TpdActSverkiDoc::staticMetaObject, &TpdActSverkiLine::staticMetaObject,
                                   &TpdFinActSverkiDocOborot::staticMetaObject, &TpdFinMoneyFineDoc::staticMetaObject,
                                   &TpdFinMoneyFineLine::staticMetaObject}) {
        // The checks sit in a shared helper, so the trace tells which class a failure belongs to.
        // A fatal failure there leaves the helper but not this loop, and the remaining classes are
        // still tried.
        SCOPED_TRACE(cls->className());
        expectSavesLoadsAndDeletes(cls);
    }
}
