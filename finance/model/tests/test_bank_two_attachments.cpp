// Two workstations close one bank statement on a Firebird server on 127.0.0.1: the second
// waits for the first's transaction, every line ends with one debt-control record, and the
// contract is paid once; the second's stale copy of the statement is refused.
#include "two_workstations_fixture.h"

#include <finance/model/fin_bank.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>

#include <algorithm>

using zelmar::testing::TwoWorkstationsTest;

namespace {

const char *const StatementRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 1, 1, '2026-01-02', '12', 9302, 9104, 0, 0);
insert into flow_process_in (id, kod, name) values (7001, 'BANK', 'Банк');
insert into fin_money_doc (money_doc_id, flow_process_in_id, status, num, dat, dat_wire, org_id, currency_id, psum) values (7101, 7001, 1, 1, '2026-01-15', '2026-01-15', 9302, 9104, 150);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, contract_id, currency_id, dat, course, psum_in, psum_out, psum_cur) values (7201, 7101, 9302, 101, 9104, '2026-01-15', 1, 100, 0, 100);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, contract_id, currency_id, dat, course, psum_in, psum_out, psum_cur) values (7202, 7101, 9302, 101, 9104, '2026-01-15', 1, 0, 50, 50)
)";

// The statement stored at the first workstation; each workstation reads it with `read`.
class BankStatementTest : public TwoWorkstationsTest
{
protected:
    void SetUp() override
    {
        TwoWorkstationsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        a = newSession();
        b = newSession();
        exec(a, QString::fromUtf8(StatementRows));
        SetNdeCurrencyID(a, TObjectID::fromInt(9104));
        a->Commit();
    }
    static std::unique_ptr<TpdBankSrc> read(TSDIBSession *s)
    {
        std::unique_ptr<TpdBankSrc> doc(new TpdBankSrc(s));
        doc->Load(TObjectID::fromInt(7101));
        return doc;
    }
    TSDIBSession *a = nullptr;
    TSDIBSession *b = nullptr;
};

} // namespace

TEST_F(BankStatementTest, TheSecondCloseWaitsAndFindsTheLinesBound)
{
    std::unique_ptr<TpdBankSrc> first = read(a);
    std::unique_ptr<TpdBankSrc> second = read(b);
    ASSERT_EQ(second->MoneyDocContractList()->Count(), 2);

    ASSERT_TRUE(first->CloseDoc());
    EXPECT_EQ(zelmar::testing::failureText([&] { second->CloseDoc(); }), LockTexts().Locked);
    b->Rollback();
    EXPECT_EQ(count(b, QStringLiteral("select count(*) from money_control")), 0);

    a->Commit();
    // The first close paid the contract 100 + 50 (the lines' sums in and out), in cents.
    const QString paid = QStringLiteral("select cast(psum_opl * 100 as bigint) from fin_contract where contract_id = 101");
    EXPECT_EQ(count(b, paid), 15000);
    b->Commit();
    // Loaded again after the first close committed, the statement is closed: the second close
    // is refused and binds, pays and writes nothing.
    std::unique_ptr<TpdBankSrc> again = read(b);
    EXPECT_EQ(zelmar::testing::failureText([&] { again->CloseDoc(); }),
              QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
    b->Rollback();
    EXPECT_EQ(count(b, QStringLiteral("select count(*) from money_control")), 2);
    EXPECT_EQ(count(b, QStringLiteral("select count(distinct money_control_id) from fin_money_doc_contract "
                                      "where money_doc_id = 7101")),
              2);
    EXPECT_EQ(count(b, paid), 15000);
    EXPECT_EQ(count(b, QStringLiteral("select status from fin_money_doc where money_doc_id = 7101")), FlowStatus::Closed);
}

// The stale copy of a money document at the second workstation is refused on the server too,
// and the row keeps the first workstation's text.
TEST_F(BankStatementTest, AStaleCopyOfAMoneyDocumentIsRefused)
{
    std::unique_ptr<TpdBankSrc> first = read(a);
    std::unique_ptr<TpdBankSrc> stale = read(b);
    zelmar::testing::WaitForTheClockToPass(std::max(first->ChangeTime(), stale->ChangeTime()));
    first->SetRem(QStringLiteral("payment A"));
    first->Save();
    a->Commit();

    stale->SetRem(QStringLiteral("payment B"));
    EXPECT_EQ(zelmar::testing::failureText([&] { stale->Save(); }), LockTexts().Modified);
    b->Rollback();
    EXPECT_EQ(count(b, QStringLiteral("select count(*) from fin_money_doc where rem = 'payment A'")), 1);
}
