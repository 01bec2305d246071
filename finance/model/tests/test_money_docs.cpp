// Debt control on the balance, the turnover register's rests, and the money and bank
// documents with their lines, on Firebird with rates written by hand.
#include "finance_fixture.h"

#include <finance/model/fin_bank.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_money_oborot.h>

#include <flow/flow_pd_task.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>

#include <cmath>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN is the national currency; USD 2.0 and EUR 4.0 from 1 January 2026 (rate type 2).
// Own organisation 9301, counterparties 9302 and 9303. Contracts: 101 of 9302 in BYN with
// the enclosure 111 of 9303; 102 of 9302 in BYN; 103 of 9302 in EUR; 104 of 9302 in USD on
// prepayment. Bank account 601 of the own organisation in BYN, 602 of 9302 in BYN.
const char *const MoneyDocRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9102, 'EUR', 'Евро', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-01-01', 9101, 2, 2.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2026-01-01', 9102, 2, 4.0, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl, rem) values (101, 1, null, 1, '2026-01-02', '12', 9302, 9104, 0, 0, 'Основной');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (111, 0, 101, 1, '2026-01-03', '12/1', 9303, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (102, 0, null, 2, '2026-01-02', '13', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (103, 0, null, 3, '2026-01-02', '14', 9302, 9102, 0, 0);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl, type_opl) values (104, 0, null, 4, '2026-01-02', '15', 9302, 9101, 0, 0, 1);
insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (601, '3012000000001', 'Расчётный', 9301, 9104);
insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (602, '3012000000002', 'Счёт Альфы', 9302, 9104);
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, '1', 'Выручка', 'ВЫР');
)";

// A table whose rows refer to debt-control records, so that deleting a referred record fails.
const char *const ReferringTable =
    "CREATE TABLE test_mc_ref (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
    "money_control_id NUMERIC(18,0) REFERENCES money_control (money_control_id));";

// These ids must match the currency rows in MoneyDocRows. The rates to remember when following the
// sums are 2 BYN for one USD and 4 BYN for one EUR.
constexpr qint64 Usd = 9101, Eur = 9102, Byn = 9104;

// The tests share one process, BANK, and the rows above. makeDoc stores a document with lines, put
// places a sum on the balance for it, and stored, count and contractColumn read the tables
// directly, so a result is checked as the database holds it and not as an object remembers it.
class MoneyDocTest : public FinanceTest
{
protected:
    static void SetUpTestSuite()
    {
        // The referring table has to be listed before the base suite step runs, as nothing later
        // in this class creates it. One test below needs its foreign key.
        extraDdl() = QStringList{QString::fromLatin1(ReferringTable)};
        FinanceTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(MoneyDocRows));
        // The constants are set after the rows because they name ids from them. With BYN as
        // national and USD as base currency, and reverse rates off, sums convert by multiplying
        // with the rates 2 and 4.
        SetNdeCurrencyID(session, id(Byn));
        SetBaseCurrencyID(session, id(Usd));
        SetUseReverseCourse(session, false);
        // The own organisation comes from this constant, kept as text. A new debt-control record
        // takes its OrgSobstvID from here.
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
        // The process is stored before any document, since makeDoc writes its id into each
        // document that gets no process of its own.
        process = addProcess(QStringLiteral("BANK"), QStringLiteral("Банк приход"), true);
    }

    TpdFinProcessIn *addProcess(const QString &kod, const QString &name, bool withTask)
    {
        // The caller gets a plain pointer and nothing in this class deletes it. Article 701 is set
        // on the process so that records put on the balance can take it over.
        auto *p = new TpdFinProcessIn(session);
        p->SetKod(kod);
        p->SetName(name);
        p->SetArticleID(id(701));
        if (withTask) {
            // The task must be saved first, because the process stores the id of the task. Without
            // a task the process is still valid to save, and one test uses that to provoke the
            // refusal in PutOnBalance.
            auto *task = new TpdTask(p);
            task->SetKod(kod);
            task->SetName(name);
            task->Save();
            p->SetTaskID(task->GetID());
        }
        p->SetModified(true);
        p->Save();
        return p;
    }

    // A stored document of the class in work, posted on 15 January, with a line per sum
    // (positive: in, negative: out) on the contract.
    template<class Doc>
    Doc *makeDoc(qint64 currency, qint64 contract, const QList<double> &sums, TpdProcessIn *proc = nullptr)
    {
        // The new document is returned as a plain pointer; many tests hand it to a unique_ptr at
        // once.
        auto *doc = new Doc(session);
        doc->SetFlowProcessInID((proc ? proc : process)->GetID());
        doc->SetStatus(FlowStatus::InWork);
        // Numbers run 1, 2, 3 in the order of the calls within one test, and several tests expect
        // exactly these numbers.
        doc->SetNum(++lastNum);
        doc->SetDat(day(15, 1, 2026));
        doc->SetDatWire(day(15, 1, 2026));
        doc->SetCurrencyId(id(currency));
        doc->SetOrgId(id(9302));
        doc->SetBankAccId(id(601));
        // The currency is set a second time, after the organisation and the bank account, so that
        // the requested one is what the document is saved with. Account 601 itself is in BYN,
        // while some tests ask for a USD document.
        doc->SetCurrencyId(id(currency));
        for (double sum : sums) {
            auto *line = doc->MoneyDocContractList()->AddNew();
            auto *l = static_cast<TpdFinMoneyDocContract *>(line);
            // A contract of 0 means that the line gets none; an empty list of sums gives a
            // document without lines.
            if (contract)
                l->SetContractId(id(contract));
            // The sign picks the side and the stored sum is not negative: 100 becomes PsumIn 100,
            // and -40 becomes PsumOut 40. The two sides are never both filled here.
            if (sum > 0)
                l->SetPsumIn(sum);
            else
                l->SetPsumOut(-sum);
        }
        doc->SetModified(true);
        doc->Save();
        return doc;
    }

    TpdContract *contract(qint64 contractId)
    {
        // Loaded anew on each call, so the object shows the contract as stored at that moment; the
        // caller owns it.
        auto *c = new TpdContract(session);
        c->Load(id(contractId));
        return c;
    }
    // A null value also comes out as 0. Where null and zero must be told apart, the tests ask
    // value(...).isNull() themselves.
    double stored(const QString &sql) { return value(sql).toDouble(); }
    double contractColumn(qint64 contractId, const char *column)
    {
        // The column name is set into the statement as text because a name cannot be passed as a
        // parameter. Only literals from the tests arrive here.
        return stored(QStringLiteral("select %1 from fin_contract where contract_id = %2")
                          .arg(QLatin1String(column))
                          .arg(contractId));
    }
    // It also serves to read whole-number columns such as type_dk or an id, not just counts.
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }

    TObjectID put(TpdFlowDoc *doc, TpdContract *c, double sum, TObjectID existing = TObjectID(),
                  TObjectID org = TObjectID::fromInt(9302), bool checkTask = true)
    {
        // Everything is fixed but the contract, sum, record and organisation: debit side, USD, 15
        // January, so the rate is 2.0. A null existing id asks for a new record, while the id of a
        // stored one makes the call update that record.
        return PutOnBalance(TTypeDK::tdkDebet, c, doc, existing, org, id(Usd), sum, day(15, 1, 2026),
                            QStringLiteral("7"), QStringLiteral("счёт"), TDateTime(), 0, 0, 0, TObjectID(), 1, 0,
                            checkTask);
    }

    TpdFinProcessIn *process = nullptr;
    // It starts at 0 for each test, because the framework builds a new fixture object for each
    // one.
    double lastNum = 0;
};

} // namespace

// ---- putting on the balance

TEST_F(MoneyDocTest, PutOnBalanceFillsANewRecordFromTheProcessTheRateAndTheOwnOrganisation)
{
    // No sums are given, so the document has no lines and all that reaches the contract comes from
    // put.
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    std::unique_ptr<TpdContract> c(contract(101));
    const TObjectID recordId = put(doc, c.get(), 100);

    std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
    r->Load(recordId);
    // None of the values checked here was passed to put directly: the article 701 and the process
    // come from the document's process, the rate 2.0 from the rate table for USD on 15 January,
    // and the own organisation from the ORG constant.
    EXPECT_EQ(r->ArticleID(), id(701));
    EXPECT_EQ(r->FlowProcessInId(), process->GetID());
    EXPECT_EQ(r->Course(), 2.0);
    EXPECT_EQ(r->OrgSobstvID(), id(9301));
    // The record points back to its document by two values together, the id and the table name, so
    // the id alone does not say which table it belongs to.
    EXPECT_EQ(r->IdAccount(), doc->GetID());
    EXPECT_EQ(r->TableName(), QStringLiteral("FIN_MONEY_DOC"));
    EXPECT_EQ(r->PsumAccount(), 100);
    EXPECT_EQ(r->PsumOst(), 100);
    EXPECT_EQ(r->TypeOpl()->ValueIndex(), 1);
    // The contract total takes the 100 as it was passed, without applying the record's rate of
    // 2.0.
    EXPECT_EQ(contractColumn(101, "psum_doc"), 100);
}

TEST_F(MoneyDocTest, PuttingAgainOnTheStoredRecordAddsOnlyTheDifferenceToTheContract)
{
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    const struct
    {
        // The same sum again, a larger one and a smaller one. The second call has to move the
        // contract by second less first, that is by 0, +50 and -60, which leaves 100, 150 and 40
        // in total.
        double first;
        double second;
        double total;
    } cases[] = {{100, 100, 100}, {100, 150, 150}, {100, 40, 40}};
    for (const auto &c : cases) {
        // The total is reset before the contract is loaded, so each case starts from 0 in the
        // table as well as in the object.
        exec(QStringLiteral("update fin_contract set psum_doc = 0 where contract_id = 101"));
        std::unique_ptr<TpdContract> k(contract(101));
        const TObjectID first = put(doc, k.get(), c.first);
        // Passing the first id makes this an update, and the same id must come back. If a new
        // record were made, the contract would hold both sums, 250 instead of 150 in the second
        // case.
        const TObjectID second = put(doc, k.get(), c.second, first);
        EXPECT_EQ(second, first);
        EXPECT_EQ(contractColumn(101, "psum_doc"), c.total) << c.second;
        // Taken off again, the contract is back where it started.
        std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
        r->Load(first);
        // The sum taken off is the current one of the record, 150 in the second case and not the
        // first 100; otherwise the total would not return to 0.
        EXPECT_TRUE(r->RemoveFromBalance(k.get(), doc->GetID(), TObjectID()));
        EXPECT_EQ(contractColumn(101, "psum_doc"), 0);
    }
}

TEST_F(MoneyDocTest, PutOnBalanceChecksTheCounterpartyAndTheTaskBeforeWritingAnything)
{
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    // The enclosure's own counterparty is 9303; its parent contract's is 9302.
    std::unique_ptr<TpdContract> enclosure(contract(111));
    // For an enclosure three organisations pass: the parent contract's 9302, its own 9303, and
    // none at all. Each call has no existing id and so makes a record of 10, which is why the
    // total is 30.
    EXPECT_FALSE(put(doc, enclosure.get(), 10).isNull());
    EXPECT_FALSE(put(doc, enclosure.get(), 10, TObjectID(), TObjectID::fromInt(9303)).isNull());
    EXPECT_FALSE(put(doc, enclosure.get(), 10, TObjectID(), TObjectID()).isNull());
    EXPECT_EQ(contractColumn(111, "psum_doc"), 30);

    // The three records made above are already stored, so the check compares with this number and
    // not with 0.
    const qint64 before = count(QStringLiteral("select count(*) from money_control"));
    std::unique_ptr<TpdContract> other(contract(102));
    // Contract 102 has no parent and belongs to 9302, so 9303 matches nothing. The total and the
    // number of records are read afterwards to show that the check comes before the first write.
    EXPECT_EQ(zelmar::testing::failureText([&] { put(doc, other.get(), 10, TObjectID(), TObjectID::fromInt(9303)); }),
                                   QStringLiteral("Организация счёта не совпадает с организацией договора."));
    EXPECT_EQ(contractColumn(102, "psum_doc"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), before);

    TpdFinProcessIn *noTask = addProcess(QStringLiteral("NOTASK"), QStringLiteral("Без задачи"), false);
    TpdFinMoneyDoc *untasked = makeDoc<TpdFinMoneyDoc>(Byn, 0, {}, noTask);
    // Here the organisation fits, and the missing task stops the call. The message ends with the
    // name of the process, not its code.
    EXPECT_EQ(zelmar::testing::failureText([&] { put(untasked, other.get(), 10); }),
                                   QStringLiteral("Не определена задача в Без задачи"));
    EXPECT_EQ(contractColumn(102, "psum_doc"), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), before);
}

// ---- taking off the balance

TEST_F(MoneyDocTest, RemoveFromBalanceKeepsPaidRecordsDeletesEmptyOnesAndRefusesBoundChildren)
{
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    std::unique_ptr<TpdContract> c(contract(101));

    // Paid in part: the remainder becomes the paid sum and the record stays.
    const TObjectID paid = put(doc, c.get(), 100);
    // The payment is written straight into the line table with the record's id. That link alone is
    // enough for the record to count as paid in part.
    exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_control_id, dat, psum_in, "
                        "psum_out) values (8001, %1, '2026-01-20', 0, 40)")
             .arg(paid.toInt()));
    std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
    r->Load(paid);
    EXPECT_TRUE(r->RemoveFromBalance(c.get()));
    // The account sum becomes 0 and the 40 already paid stay, so the remainder is 0 - 40 = -40.
    // The link to the document is cleared, but the record is kept because the payment line still
    // refers to it.
    EXPECT_EQ(stored(QStringLiteral("select psum_ost from money_control where money_control_id = %1").arg(paid.toInt())),
              -40);
    EXPECT_EQ(stored(QStringLiteral("select psum_account from money_control where money_control_id = %1")
                         .arg(paid.toInt())),
              0);
    EXPECT_TRUE(value(QStringLiteral("select id_account from money_control where money_control_id = %1")
                          .arg(paid.toInt()))
                    .isNull());

    // Nothing paid: the record goes.
    const TObjectID unpaid = put(doc, c.get(), 50);
    // The same object is loaded again for each case, so each removal starts from what put has just
    // stored.
    r->Load(unpaid);
    EXPECT_TRUE(r->RemoveFromBalance(c.get()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1").arg(unpaid.toInt())),
              0);

    // A child that holds a document: refused, nothing changes.
    const TObjectID parent = put(doc, c.get(), 70);
    // A filled id_account is what makes the child count as bound to a document. In a later test a
    // child without it does not prevent the removal.
    exec(QStringLiteral("insert into money_control (money_control_id, parent_id, id_account, psum_account, psum_ost) "
                        "values (8101, %1, 555, 0, 0)")
             .arg(parent.toInt()));
    const double total = contractColumn(101, "psum_doc");
    r->Load(parent);
    // The refusal is a plain false, not an exception, so a caller that ignores the result would go
    // on as if the sum had been taken off. Contract and record keep their values.
    EXPECT_FALSE(r->RemoveFromBalance(c.get()));
    EXPECT_EQ(contractColumn(101, "psum_doc"), total);
    EXPECT_EQ(stored(QStringLiteral("select psum_account from money_control where money_control_id = %1")
                         .arg(parent.toInt())),
              70);
}

TEST_F(MoneyDocTest, ARefusedDeleteOfAnEmptiedRecordSaysTheRecordsAreInUse)
{
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    std::unique_ptr<TpdContract> c(contract(101));
    const TObjectID recordId = put(doc, c.get(), 100);
    // This row holds a foreign key to the record. Nothing has been paid on the record, so
    // RemoveFromBalance tries to delete it, and the database refuses.
    exec(QStringLiteral("insert into test_mc_ref (id, money_control_id) values (1, %1)").arg(recordId.toInt()));
    std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
    r->Load(recordId);
    // In contrast to the bound child, this refusal arrives as an exception, with a readable
    // message in place of the database's own error.
    EXPECT_EQ(zelmar::testing::failureText([&] { r->RemoveFromBalance(c.get()); }),
                                   QStringLiteral("Записи таблицы баланса используются.\nВозобновление работы "
                                                  "невозможно."));
    // The flag belongs to the session and not to the record, so a failure that left it set would
    // carry over to all later work on the same session.
    EXPECT_FALSE(session->QuietErrors);
}

TEST_F(MoneyDocTest, ANegativeRemainderRoundsHalfAwayFromZero)
{
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    // The null contract shows that both put and RemoveFromBalance work without one; there is then
    // no contract total to change.
    const TObjectID recordId = put(doc, nullptr, 100);
    exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_control_id, dat, psum_in, "
                        "psum_out) values (8002, %1, '2026-01-20', 0, 10.0050004)")
             .arg(recordId.toInt()));
    std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
    r->Load(recordId);
    EXPECT_TRUE(r->RemoveFromBalance(nullptr));
    // The remainder is 0 - 10.0050004, which at two decimals gives -10.01 and not -10.00. It is
    // read from the object, so the call must also bring the object itself up to date.
    EXPECT_EQ(r->PsumOst(), -10.01);
}

// ---- the record's values

TEST_F(MoneyDocTest, TheRecordsComputedValues)
{
    std::unique_ptr<TpdMoneyControl> r(new TpdMoneyControl(session));
    r->SetDatInvoice(day(15, 1, 2026));
    r->SetCurrencyId(id(Byn));
    // The rate of 3.5 is set to show that it has no effect for the national currency:
    // KursAccount() below still gives 1.
    r->SetCourse(3.5);
    r->SetTypeDKFull(TTypeDK::tdkDebet);
    r->SetPsumAccount(100);
    r->Save();
    // A stored record that no payment line refers to answers with 0 and a null date, not with an
    // error.
    EXPECT_EQ(r->PsumOpl(), 0);
    EXPECT_TRUE(r->DatOpl().isNull());
    EXPECT_EQ(r->KursAccount(), 1);
    EXPECT_EQ(r->SaldoD(), 100);
    EXPECT_EQ(r->SaldoK(), 0);
    EXPECT_EQ(r->SaldoKCur(), 100);
    EXPECT_EQ(r->CostPrice(), 100);
    r->SetX(1);
    EXPECT_EQ(r->CostPrice(), 0);
    EXPECT_EQ(r->Paid(), 0);
    // Only the side changes here. The same 100 moves from SaldoD to SaldoK, and the other of the
    // two is 0 in both cases.
    r->SetTypeDKFull(TTypeDK::tdkCredit);
    EXPECT_EQ(r->SaldoD(), 0);
    EXPECT_EQ(r->SaldoK(), 100);

    std::unique_ptr<TpdMoneyControl> usd(new TpdMoneyControl(session));
    usd->SetDatInvoice(day(15, 1, 2026));
    usd->SetCurrencyId(id(Usd));
    // No rate was set, so it is looked up by currency and invoice date, both of which must be set
    // before. The 10 USD then count as 10 * 2.0 = 20 national.
    EXPECT_EQ(usd->Course(), 2.0);
    usd->SetPsumAccount(10);
    EXPECT_EQ(usd->PsumAccountNde(), 20);
    usd->SetCourse(2.5);
    // Outside the national currency a rate set by hand takes the place of the one looked up.
    EXPECT_EQ(usd->KursAccount(), 2.5);
}

// ---- the turnover register

TEST_F(MoneyDocTest, RestsCheckpointsAndTheBankAccountRestBeforeADocument)
{
    TpdFinMoneyDoc *doc = makeDoc<TpdFinMoneyDoc>(Byn, 0, {});
    // The rows get document ids just around this one, since on the same day the order of documents
    // is decided by their ids.
    const qint64 docId = doc->GetID().toInt();
    exec(QStringLiteral(
             "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, "
             "bank_racc_id, doc_id, status_mol) values (1, 1, '2026-01-05', 100, 0, 9104, 601, %1, 0);\n"
             "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, "
             "bank_racc_id, doc_id, status_mol) values (2, 1, '2026-01-15', 0, 30, 9104, 601, %2, 0);\n"
             "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, "
             "bank_racc_id, doc_id, status_mol) values (3, 1, '2026-01-15', 5, 0, 9104, 601, %3, 0);\n"
             "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, pdr_id, "
             "mol_id, status_mol) values (4, 1, '2026-01-06', 50, 0, 9104, 5, 7, 1);\n"
             "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, "
             "bank_racc_id, status_mol) values (5, 0, '2026-02-01', 999, 0, 9104, 601, 0);\n")
             .arg(docId + 5)
             .arg(docId - 1)
             .arg(docId + 1));
    // No rest row before the day: every row before it counts, and of the day itself only the
    // documents with a smaller id.
    EXPECT_EQ(doc->GetBankAccRest(day(15, 1, 2026), id(601)), 70);

    // The recalculation removes the rest rows after the date, here the 999 of 1 February, and
    // writes new ones for the date itself: 100 for account 601 and 50 for the person of row 4,
    // hence 2 rows.
    RecalcRestsAt(session, day(10, 1, 2026));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot where pr_oborot = 0 and dat > '2026-01-10'")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot where pr_oborot = 0")), 2);
    EXPECT_EQ(stored(QStringLiteral("select psum_in from fin_money_oborot where pr_oborot = 0 and bank_racc_id = 601")),
              100);
    EXPECT_EQ(GetLastRestDate(session), day(10, 1, 2026));
    // The answer must be the same with and without a checkpoint: now it is the stored 100 of 10
    // January less the 30 of row 2. A difference would mean that a row is counted twice or lost
    // around the checkpoint.
    EXPECT_EQ(doc->GetBankAccRest(day(15, 1, 2026), id(601)), 70);

    // Once the rest rows are gone there is no last date, and the answer is null. Callers have to
    // be ready for that.
    DeleteRestRowsFrom(session, day(1, 1, 2026));
    EXPECT_TRUE(GetLastRestDate(session).isNull());

    TpdFinMoneyOborot row(session);
    const struct
    {
        // The last case is a value without a name; it gives an empty text, not an error.
        double status;
        QString name;
    } statuses[] = {{0, QStringLiteral("(касса)")}, {1, QStringLiteral("(под отчёт)")}, {2, QString()}};
    for (const auto &s : statuses) {
        row.SetStatusMol(s.status);
        EXPECT_EQ(row.StatusMolName(), s.name);
    }
    row.SetCurrencyID(id(Usd));
    row.SetDat(day(15, 1, 2026));
    EXPECT_EQ(row.KursNDE(), 2.0);
    // A year earlier there is no rate for USD in the table. The result is then 0, so code that
    // divides by this rate has to check it.
    row.SetDat(day(15, 1, 2025));
    EXPECT_EQ(row.KursNDE(), 0);
}

// ---- money documents

TEST_F(MoneyDocTest, TheDocumentsSettersAndLines)
{
    std::unique_ptr<TpdFinMoneyDoc> doc(makeDoc<TpdFinMoneyDoc>(Byn, 101, {100, 50}));
    // A date below zero counts as no date and is stored as null.
    doc->SetDat(TDateTime(-3));
    doc->SetDatWire(TDateTime(-1));
    EXPECT_TRUE(doc->Dat().isNull());
    EXPECT_TRUE(doc->DatWire().isNull());
    doc->SetDat(day(15, 1, 2026));
    doc->SetDatWire(day(15, 1, 2026));

    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->GetItem(0)->ContractId(), id(101));
    EXPECT_EQ(lines->GetItem(0)->PSumCur(), 100);
    EXPECT_EQ(doc->BankAccDB(), QStringLiteral("3012000000001"));

    // Setting the account by its number finds the row and fills the id, 602, so the checks after
    // the change of organisation have something to lose.
    doc->SetBankAccOrg(QStringLiteral("3012000000002"));
    EXPECT_EQ(doc->BankAccOrgId(), id(602));
    // A new organisation makes everything tied to the old one invalid: the contract of each line
    // and the organisation's account with its number, id and bank code. The document's own account
    // is not among the values cleared here.
    doc->SetOrgId(id(9303));
    EXPECT_TRUE(lines->GetItem(0)->ContractId().isNull());
    EXPECT_TRUE(lines->GetItem(1)->ContractId().isNull());
    EXPECT_TRUE(doc->BankAccOrg().isEmpty());
    EXPECT_TRUE(doc->BankAccOrgId().isNull());
    EXPECT_EQ(doc->BankKodOrg(), 0);

    // A line whose rate is 0 converts nothing.
    TpdFinMoneyDocContract *line = lines->GetItem(1);
    // The line has a sum of 30 but no usable rate, and the result must be 0 instead of a division
    // by zero.
    line->SetCourse(0);
    line->SetPsumIn(30);
    EXPECT_EQ(line->PSumCur(), 0);

    std::unique_ptr<TpdFinMoneyDoc> empty(new TpdFinMoneyDoc(session));
    EXPECT_TRUE(empty->FinArticleID().isNull());
    // The article is kept through the lines. Without a line there is nowhere to put it, so the
    // setter does nothing and does not create a line either.
    empty->SetFinArticleID(id(701));
    EXPECT_TRUE(empty->FinArticleID().isNull());
    EXPECT_EQ(empty->MoneyDocContractList()->Count(), 0);

    // The tax is contained in the sum and not added on top: 120 * 20 / (100 + 20) = 20.
    doc->SetPsum(120);
    doc->SetRateNds(20);
    EXPECT_EQ(doc->PsumNds(), 20);
    EXPECT_EQ(GetMoneyDocNumDatText(doc.get()), QStringLiteral("№ 1 от 15.01.2026 00:00:00"));
}

TEST_F(MoneyDocTest, IsNumUniqueComparesAcrossProcesses)
{
    TpdFinProcessIn *other = addProcess(QStringLiteral("KASSA"), QStringLiteral("Касса"), true);
    std::unique_ptr<TpdFinMoneyDoc> first(makeDoc<TpdFinMoneyDoc>(Byn, 0, {}));
    std::unique_ptr<TpdFinMoneyDoc> second(makeDoc<TpdFinMoneyDoc>(Byn, 0, {}, other));
    // The second document has number 2 and the first has 1, each in its own process. Giving the
    // second number 1 must fail, even though no other document of its process has it. The change
    // is only in memory; the comparison is made with the stored documents.
    EXPECT_TRUE(second->IsNumUnique());
    second->SetNum(first->Num());
    EXPECT_FALSE(second->IsNumUnique());
}

TEST_F(MoneyDocTest, ClosingPaysTheContractsInTheirCurrencyAndReopeningTakesItBack)
{
    std::unique_ptr<TpdFinMoneyDoc> doc(makeDoc<TpdFinMoneyDoc>(Byn, 101, {100}));
    // Closing adds the line's 100 to the paid sum of the contract and leaves psum_doc alone.
    // OpenDoc has to undo exactly this, so the pair can be repeated without the contract drifting.
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(contractColumn(101, "psum_opl"), 100);
    EXPECT_EQ(contractColumn(101, "psum_doc"), 0);
    doc->OpenDoc();
    EXPECT_EQ(doc->Status(), FlowStatus::InWork);
    EXPECT_EQ(contractColumn(101, "psum_opl"), 0);

    // A USD line on a EUR contract: 20 USD are 10 EUR, and they are a payment.
    std::unique_ptr<TpdFinMoneyDoc> usd(makeDoc<TpdFinMoneyDoc>(Usd, 103, {20}));
    TpdFinMoneyDocContract *line = usd->MoneyDocContractList()->GetItem(0);
    // The contract is in EUR, so the line's currency is stated explicitly to make the close
    // convert: 20 USD at 2 are 40 BYN, and 40 / 4 are 10 EUR.
    line->SetCurrencyID(id(Usd));
    usd->Save();
    ASSERT_TRUE(usd->CloseDoc());
    // The converted sum has gone through two rates and is rounded to two decimals before the
    // comparison, as it need not be exact.
    EXPECT_EQ(fwRoundTo(2, contractColumn(103, "psum_opl")), 10);
    EXPECT_EQ(contractColumn(103, "psum_doc"), 0);
    usd->OpenDoc();
    EXPECT_EQ(fwRoundTo(2, contractColumn(103, "psum_opl")), 0);
    EXPECT_EQ(fwRoundTo(2, contractColumn(103, "psum_doc")), 0);
}

// Closed, loaded again and closed once more (as a second window or a stale list row would):
// the second close is refused and the contract is paid once.
TEST_F(MoneyDocTest, AClosedDocumentLoadedAgainIsNotClosedASecondTime)
{
    const QString refused = QStringLiteral("Документ закрыт. Редактирование или удаление невозможно.");
    std::unique_ptr<TpdFinMoneyDoc> doc(makeDoc<TpdFinMoneyDoc>(Byn, 101, {100}));
    ASSERT_TRUE(doc->CloseDoc());
    // A second object on the same row stands for the other window. It has to learn from the stored
    // status that the document is closed, since it took no part in the first close.
    std::unique_ptr<TpdFinMoneyDoc> again(new TpdFinMoneyDoc(session));
    again->Load(doc->GetID());
    EXPECT_EQ(zelmar::testing::failureText([&] { again->CloseDoc(); }), refused);
    EXPECT_EQ(contractColumn(101, "psum_opl"), 100);

    // A bank statement on the enclosure 111: one record and a paid sum of 100 after both tries.
    std::unique_ptr<TpdBankSrc> bank(makeDoc<TpdBankSrc>(Byn, 111, {100}));
    ASSERT_TRUE(bank->CloseDoc());
    std::unique_ptr<TpdBankSrc> bankAgain(new TpdBankSrc(session));
    bankAgain->Load(bank->GetID());
    EXPECT_EQ(zelmar::testing::failureText([&] { bankAgain->CloseDoc(); }), refused);
    EXPECT_EQ(contractColumn(111, "psum_opl"), 100);
    // The 100 are still those of the first document. A payment on the enclosure 111 is not added
    // to its parent contract 101.
    EXPECT_EQ(contractColumn(101, "psum_opl"), 100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where contract_id = 111")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(distinct money_control_id) from fin_money_doc_contract "
                                   "where money_doc_id = %1")
                        .arg(bank->GetID().toInt())),
              1);
}

TEST_F(MoneyDocTest, ALineWithoutRecordLinkRaisesTheHooksThatMustBeDefined)
{
    // The base line class has no link to a debt-control record of its own. Classes that have one,
    // such as TpdBankSrcContract, must supply these three functions; code that handles any line
    // should ask HasMoneyControl() first.
    TpdFinMoneyDocContract line(session);
    EXPECT_FALSE(line.HasMoneyControl());
    EXPECT_EQ(zelmar::testing::failureText([&] { line.GetMoneyControlIDValue(); }),
                                   QStringLiteral("The function GetMoneyControlIDValue must be defined"));
    EXPECT_EQ(zelmar::testing::failureText([&] { line.GetMoneyControlValue(); }),
                                   QStringLiteral("The function GetMoneyControlValue must be defined"));
    EXPECT_EQ(zelmar::testing::failureText([&] { line.FillMoneyControlID(TObjectID()); }),
                                   QStringLiteral("The function FillMoneyControlID must be defined"));
    // Without a record nothing locks the line.
    EXPECT_TRUE(line.CanEdit());
}

// ---- bank documents

TEST_F(MoneyDocTest, ClosingABankSourceDocumentBindsEveryLineOnce)
{
    // The three sums make an incoming line, an outgoing line and a second incoming line.
    std::unique_ptr<TpdBankSrc> doc(makeDoc<TpdBankSrc>(Byn, 101, {100, -40, 25}));
    // The third line already pays a record of its own.
    auto *bound = static_cast<TpdBankSrcContract *>(doc->MoneyDocContractList()->GetItem(2));
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, "
                        "contract_id, currency_id) values (8201, 9302, 1, 25, 25, 101, 9104)"));
    // The link is set and saved before the close, so that closing finds the line already bound and
    // leaves it out.
    bound->SetMoneyControlId(id(8201));
    doc->Save();

    ASSERT_TRUE(doc->CloseDoc());
    // One record was there before, and closing adds one for each of the two unbound lines: 1 + 2 =
    // 3.
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 3);
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    // The side of the new record follows the side of the line: the incoming 100 gives type_dk 1,
    // the outgoing 40 gives 2.
    const struct
    {
        int line;
        int kind;
    } cases[] = {{0, 1}, {1, 2}};
    for (const auto &c : cases) {
        const TObjectID recordId = static_cast<TpdBankSrcContract *>(lines->GetItem(c.line))->MoneyControlId();
        ASSERT_FALSE(recordId.isNull());
        const QString where = QStringLiteral(" from money_control where money_control_id = %1").arg(recordId.toInt());
        EXPECT_EQ(count(QStringLiteral("select type_dk") + where), c.kind);
        // A record made from a payment has no account behind it, so its account sum is 0.
        EXPECT_EQ(stored(QStringLiteral("select psum_account") + where), 0);
        EXPECT_EQ(count(QStringLiteral("select org_id") + where), 9302);
    }
    EXPECT_EQ(bound->MoneyControlId(), id(8201));

    // Reopened and closed again: the records stay and no new ones come.
    doc->OpenDoc();
    // Reopening leaves the links on the lines. The second close therefore finds all of them bound
    // and has nothing to create.
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 3);
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 3);
}

TEST_F(MoneyDocTest, ALineWithoutSumsCannotBeBound)
{
    std::unique_ptr<TpdBankSrc> doc(makeDoc<TpdBankSrc>(Byn, 101, {100}));
    // The added line has neither an incoming nor an outgoing sum, so no side can be chosen for its
    // record. Saving accepts such a line; the close is what refuses it.
    doc->MoneyDocContractList()->AddNew();
    doc->Save();
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->CloseDoc(); }), QStringLiteral("Не введено суммы"));
}

TEST_F(MoneyDocTest, WritingTurnoverReusesTheLinesRowAndWritesBothSides)
{
    std::unique_ptr<TpdBank> doc(makeDoc<TpdBank>(Byn, 101, {100}));
    // Writing the turnover creates a row for the line and puts the row's id into the line. That id
    // is what the second write below finds the row by.
    doc->WriteTurnover();
    TpdFinMoneyDocContract *line = doc->MoneyDocContractList()->GetItem(0);
    const TObjectID rowId = line->MoneyOborotID();
    ASSERT_FALSE(rowId.isNull());
    const QString where = QStringLiteral(" from fin_money_oborot where money_oborot_id = %1").arg(rowId.toInt());
    EXPECT_EQ(stored(QStringLiteral("select psum_in") + where), 100);
    // The bank account of the row is the one of the document, as the line has none set.
    EXPECT_EQ(count(QStringLiteral("select bank_racc_id") + where), 601);

    // The payment changes direction. Both columns must be written the second time: if only the
    // filled side were, the old 100 would stay in psum_in beside the new 40.
    line->SetPsumIn(0);
    line->SetPsumOut(40);
    doc->WriteTurnover();
    EXPECT_EQ(line->MoneyOborotID(), rowId);
    // The table still has one row, so the second write is an update; a new row each time would
    // count the payment twice in the rests.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot")), 1);
    EXPECT_EQ(stored(QStringLiteral("select psum_in") + where), 0);
    EXPECT_EQ(stored(QStringLiteral("select psum_out") + where), 40);
    EXPECT_EQ(doc->GetLeaveDB(), 0);
}

TEST_F(MoneyDocTest, APrepaymentLineBoundToARecordCanNeitherBeEditedNorDeleted)
{
    std::unique_ptr<TpdBankSrc> doc(makeDoc<TpdBankSrc>(Usd, 104, {10}));
    // Contract 104 has type_opl 1, prepayment, and the record belongs to it. It takes both to lock
    // the line: before the link is set, the line can still be deleted.
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, "
                        "contract_id, currency_id) values (8301, 9302, 1, 10, 10, 104, 9101)"));
    auto *line = static_cast<TpdBankSrcContract *>(doc->MoneyDocContractList()->GetItem(0));
    EXPECT_TRUE(line->CanDelete());
    line->SetMoneyControlId(id(8301));
    doc->Save();
    EXPECT_FALSE(line->CanEdit());
    EXPECT_FALSE(line->CanDelete());
    // One locked line is enough to keep the whole document. The count afterwards shows that the
    // row is still there after the refusal.
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->Delete(); }),
                                   QStringLiteral("Документ содержит нередактируемые линии\nУдаление невозможно"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where money_doc_id = %1")
                        .arg(doc->GetID().toInt())),
              1);
}

TEST_F(MoneyDocTest, BalanceArticleCodesAndTheDebitCreditKindsKey)
{
    exec(QStringLiteral("insert into fin_balance_article (balance_article_id, type_zap, kod, short_name, type_bal) "
                        "values (801, 0, '51', 'Расчётный счёт', 1)"));
    std::unique_ptr<TpdBankDK> doc(makeDoc<TpdBankDK>(Byn, 101, {10}));
    auto *line = static_cast<TpdBankDKContract *>(doc->MoneyDocContractList()->GetItem(0));
    // The code is only a way to enter the account; the line keeps the id that belongs to it.
    line->SetBalanceArticleKod(QStringLiteral("51"));
    EXPECT_EQ(line->BalanceArticleId(), id(801));
    // An unknown code aborts the setter and the id found before stays. An empty code, tried next,
    // is allowed and clears the id.
    EXPECT_TRUE(zelmar::testing::failureText([&] { line->SetBalanceArticleKod(QStringLiteral("99")); })
                    .startsWith(QStringLiteral("<abort>")));
    EXPECT_EQ(line->BalanceArticleId(), id(801));
    line->SetBalanceArticleKod(QString());
    EXPECT_TRUE(line->BalanceArticleId().isNull());
    // Document and line each have their own account column. Both are filled and read back
    // separately, so that one cannot pass for the other.
    doc->SetBalanceArticleId(id(801));
    line->SetBalanceArticleKod(QStringLiteral("51"));
    doc->Save();
    EXPECT_EQ(count(QStringLiteral("select balance_article_id from fin_money_doc where money_doc_id = %1")
                        .arg(doc->GetID().toInt())),
              801);
    EXPECT_EQ(count(QStringLiteral("select balance_article_id from fin_money_doc_contract where money_doc_id = %1")
                        .arg(doc->GetID().toInt())),
              801);

    // The key of the kind is the document's id.
    std::unique_ptr<TpdBankDK> found(new TpdBankDK(session));
    EXPECT_TRUE(found->LoadByKodValue(QString::number(doc->GetID().toInt())));
    EXPECT_EQ(found->GetID(), doc->GetID());
    EXPECT_EQ(found->BalanceArticleId(), id(801));
    // The code was never set on this object; it must come from the loaded id.
    EXPECT_EQ(found->BalanceArticleKod(), QStringLiteral("51"));
}

TEST_F(MoneyDocTest, RecordsAndLinesFoundByTheirLinks)
{
    // Record 8401 has a remainder of 10, a contract, a process and a number. Its child 8402 has a
    // remainder of 0 and no document.
    exec(QStringLiteral(
        "insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x, "
        "flow_process_in_id, contract_id, dat_invoice, num_doc) values (8401, 9302, 1, 10, 10, 9104, 0, %1, 101, "
        "'2026-01-15', 'A-1');\n"
        "insert into money_control (money_control_id, parent_id, org_id, type_dk, psum_account, psum_ost) values "
        "(8402, 8401, 9302, 1, 0, 0);\n")
             .arg(process->GetID().toInt()));
    std::unique_ptr<TpdMoneyControl> child(TpdMoneyControl::CreateByParent(session, id(8401)));
    EXPECT_EQ(child->GetID(), id(8402));
    // The child has no child itself. The result is an object without an id, not a null pointer,
    // and the caller owns it either way.
    std::unique_ptr<TpdMoneyControl> none(TpdMoneyControl::CreateByParent(session, id(8402)));
    EXPECT_FALSE(none->HasID());
    std::unique_ptr<TpdMoneyControl> parent(new TpdMoneyControl(session));
    parent->Load(id(8401));
    EXPECT_EQ(parent->GetChildRecord()->GetID(), id(8402));
    // The child exists but holds no document, so it does not stand in the way.
    EXPECT_TRUE(parent->CanRemoveFromBalance());

    // All the keys have to match the one record. The date goes in as text, in day.month.year form,
    // while the row was written as 2026-01-15.
    std::unique_ptr<TpdMoneyControlList> byKeys(TpdMoneyControlList::CreateByFlowProcIn(
        session, TTypeDK::tdkDebet, id(9302), id(101), id(Byn), process->GetID(), QStringLiteral("15.01.2026"),
        QStringLiteral("A-1"), 0));
    ASSERT_EQ(byKeys->Count(), 1);
    EXPECT_EQ(byKeys->GetItem(0)->GetID(), id(8401));
    // No side and null ids set no limit. The child has the same organisation but a remainder of 0,
    // so it is not open, and only 8401 is left.
    std::unique_ptr<TpdMoneyControlList> open(TpdMoneyControlList::CreateOpenFiltered(
        session, TTypeDK::tdkNone, id(9302), TObjectID(), TObjectID(), TObjectID(), 0, -1));
    ASSERT_EQ(open->Count(), 1);

    // Two statement lines pay the record: each finds the other, the newest first.
    std::unique_ptr<TpdBankSrc> doc(makeDoc<TpdBankSrc>(Byn, 101, {3, 4}));
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i)
        static_cast<TpdBankSrcContract *>(lines->GetItem(i))->SetMoneyControlId(id(8401));
    EXPECT_EQ(lines->GetItem(0)->PsumMoneyControlIn(), 10);
    // The lookups below read the line table, so the links have to be saved first.
    doc->Save();
    // The last argument is the line to leave out. Asking for the first line therefore gives the
    // second; without it a line could find itself.
    std::unique_ptr<TpdBankSrcContract> other(
        TpdBankSrcContract::CreateByMoneyControl(session, id(8401), lines->GetItem(0)->GetID()));
    EXPECT_EQ(other->GetID(), lines->GetItem(1)->GetID());
    std::unique_ptr<TpdMoneyControl> paid(new TpdMoneyControl(session));
    paid->Load(id(8401));
    // The paid sum adds up the lines that refer to the record, 3 + 4 = 7, and the date is that of
    // the paying document.
    EXPECT_EQ(paid->PsumOpl(), 7);
    EXPECT_EQ(paid->DatOpl(), day(15, 1, 2026));
}

TEST_F(MoneyDocTest, TheDocumentQueriesOfTheMapper)
{
    std::unique_ptr<TpdFinMoneyDoc> first(makeDoc<TpdFinMoneyDoc>(Byn, 101, {100}));
    // The status is set directly, without CloseDoc, so the queries have a closed document to find
    // while the contract's sums stay as they are.
    first->SetStatus(FlowStatus::Closed);
    first->Save();
    std::unique_ptr<TpdFinMoneyDoc> second(makeDoc<TpdFinMoneyDoc>(Byn, 0, {}));
    second->SetDocRemID(first->GetID());
    // The employee row has to exist before the second document, which refers to it, is saved.
    exec(QStringLiteral("insert into employes (id) values (7)"));
    second->SetMolTgtId(id(7));
    second->SetStatus(FlowStatus::Exported);
    second->Save();
    auto *m = mapper<TdmFinMoneyDoc>(&TpdFinMoneyDoc::staticMetaObject);
    // The highest number of the process is 2, so the next is 3. For a process without documents
    // the numbering begins at 1.
    EXPECT_EQ(m->GetNextNumByProcessKod(QStringLiteral("BANK")), 3);
    EXPECT_EQ(m->GetNextNumByProcessKod(QStringLiteral("NONE")), 1);
    EXPECT_EQ(m->GetLastBankAcc(QStringLiteral("BANK")), id(601));
    // The second argument is the document that is asking, and it is left out of the search. Number
    // 1 is taken from the point of view of the second document, but free for the first, which
    // holds it.
    EXPECT_FALSE(m->IsNumUnique(1, second->GetID()));
    EXPECT_TRUE(m->IsNumUnique(1, first->GetID()));

    m->OpenByNum(2);
    EXPECT_EQ(fetchIds(m, &TpdFinMoneyDoc::staticMetaObject), QList<qint64>{second->GetID().toInt()});
    // This looks for the documents that refer to the given one through DocRemID, not for the
    // document itself, hence the second.
    m->OpenByDocId(first->GetID());
    EXPECT_EQ(fetchIds(m, &TpdFinMoneyDoc::staticMetaObject), QList<qint64>{second->GetID().toInt()});
    m->OpenExportedInPeriod(day(1, 1, 2026), day(31, 1, 2026));
    EXPECT_EQ(fetchIds(m, &TpdFinMoneyDoc::staticMetaObject), QList<qint64>{second->GetID().toInt()});
    // The second document has no line on contract 101, so only the first one qualifies.
    m->OpenForAct(id(9302), id(101));
    EXPECT_EQ(fetchIds(m, &TpdFinMoneyDoc::staticMetaObject), QList<qint64>{first->GetID().toInt()});

    exec(QStringLiteral(
        "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, mol_id, "
        "status_mol, doc_id) values (11, 1, '2026-01-05', 40, 0, 9104, 7, 1, 1);\n"
        "insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, mol_id, "
        "status_mol, doc_id) values (12, 1, '2026-01-15', 0, 15, 9104, 7, 1, 1);\n"));
    // Both rows of person 7 count: 40 - 15 = 25. The rest is kept per currency, so the same
    // question in USD gives 0.
    EXPECT_EQ(second->GetMolRest(day(15, 1, 2026), id(7), id(Byn)), 25);
    EXPECT_EQ(second->GetMolRest(day(15, 1, 2026), id(7), id(Usd)), 0);
    // The two rows inserted above are movements, with pr_oborot 1, and do not count as rest rows.
    // The recalculation writes the rests on 10 January, and the date asked for is included: from
    // the 10th there are some, from the 11th none.
    EXPECT_FALSE(m->HasRestRowsFrom(day(1, 1, 2026)));
    RecalcRestsAt(session, day(10, 1, 2026));
    EXPECT_TRUE(m->HasRestRowsFrom(day(10, 1, 2026)));
    EXPECT_FALSE(m->HasRestRowsFrom(day(11, 1, 2026)));

    // The work period bounds the documents and the lines of a tree number.
    exec(QStringLiteral("update flow_process_in set tree_num = 77 where id = %1").arg(process->GetID().toInt()));
    std::unique_ptr<TpdFinMoneyDocList> docs(TpdFinMoneyDocList::CreateByTreeNum(session, QStringLiteral("0=0"), 77));
    EXPECT_EQ(docs->Count(), 2);
    // Null dates leave the period open on both sides. One line of 100 is on the contract.
    std::unique_ptr<TpdFinMoneyDocContractList> act(TpdFinMoneyDocContractList::CreateForAct(
        session, &TpdFinMoneyDocContract::staticMetaObject, id(9302), id(101), TDateTime(), TDateTime()));
    EXPECT_EQ(act->Count(), 1);
    EXPECT_EQ(act->SumLinesPsumIn(), 100);
    // Turnover row 12 was inserted by hand and no line points to it, so the object comes back
    // without an id.
    std::unique_ptr<TpdFinMoneyDocContract> none(TpdFinMoneyDocContract::CreateByMoneyOborot(session, id(12)));
    EXPECT_FALSE(none->HasID());
}

TEST_F(MoneyDocTest, TheWorkPeriodBoundsTheDatesItSets)
{
    std::unique_ptr<TpdFinMoneyDoc> doc(makeDoc<TpdFinMoneyDoc>(Byn, 0, {}));
    // Before a period has been set, any date is inside it.
    EXPECT_TRUE(IsInWorkPeriod(doc.get(), day(1, 1, 1990)));
    // NoDate as the end leaves the period open upwards, while the start still holds.
    SetDateWPeriod(session, day(1, 1, 2026), TDateTime(NoDate));
    EXPECT_FALSE(IsInWorkPeriod(doc.get(), day(31, 12, 2025)));
    EXPECT_TRUE(IsInWorkPeriod(doc.get(), day(1, 1, 2030)));
    SetDateWPeriod(session, day(1, 1, 2026), day(10, 1, 2026));
    EXPECT_FALSE(IsInWorkPeriod(doc.get(), day(11, 1, 2026)));
    exec(QStringLiteral("update flow_process_in set tree_num = 77 where id = %1").arg(process->GetID().toInt()));
    // The document is of 15 January and the period ends on the 10th, so the list is empty although
    // the tree number fits. After the period is widened to the 31st, the same call finds it.
    std::unique_ptr<TpdFinMoneyDocList> none(TpdFinMoneyDocList::CreateByTreeNum(session, QString(), 77));
    EXPECT_EQ(none->Count(), 0);
    SetDateWPeriod(session, day(1, 1, 2026), day(31, 1, 2026));
    std::unique_ptr<TpdFinMoneyDocList> all(TpdFinMoneyDocList::CreateByTreeNum(session, QString(), 77));
    EXPECT_EQ(all->Count(), 1);
}

TEST_F(MoneyDocTest, ACopyTakesTheNextNumberAndNewLinesAndADeleteTakesLinesAndRowsAlong)
{
    // The process gets a numerator of its own. Its first value is 1, and this is the number
    // expected on the copy.
    auto *seq = new TpdSequences(process);
    seq->SetName(QStringLiteral("MONEY_COPY_NUM"));
    seq->Save();
    process->SetSequenceID(seq->GetID());
    process->Save();
    // The numerator is read on the session's second connection, which sees committed rows only.
    session->Commit();

    std::unique_ptr<TpdBank> source(makeDoc<TpdBank>(Byn, 101, {100, -20}));
    // Number 50 makes the origin of the copy's number visible: a copy of the number would give 50
    // and the highest number plus one would give 51, but the numerator gives 1.
    source->SetNum(50);
    source->SetStatus(FlowStatus::Closed);
    // The turnover is written before the save, so that the ids of the new rows, which the lines
    // take over, are stored with them.
    source->WriteTurnover();
    source->Save();
    const QString ofDoc = QStringLiteral(" where money_doc_id = %1").arg(source->GetID().toInt());
    // The ids are noted before the copy is made. They show later that these rows still exist and
    // were not taken over by the copy.
    const QList<qint64> oldLines{source->MoneyDocContractList()->GetItem(0)->GetID().toInt(),
                                 source->MoneyDocContractList()->GetItem(1)->GetID().toInt()};

    const QString turnoverOf = QStringLiteral("select count(*) from fin_money_oborot where doc_id = %1");
    const qint64 sourceTurnover = count(turnoverOf.arg(source->GetID().toInt()));
    ASSERT_EQ(sourceTurnover, 2);

    // The copy is a document of its own with lines of its own; the source keeps its row, lines
    // and turnover.
    std::unique_ptr<TpdBank> copy(new TpdBank(session));
    copy->CopyFrom(source.get());
    // The source is closed, but a copy starts in work, or it could not be edited.
    EXPECT_EQ(copy->Status(), FlowStatus::InWork);
    EXPECT_EQ(copy->Num(), 1);
    TpdFinMoneyDocContractList *lines = copy->MoneyDocContractList();
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->GetItem(0)->PsumIn(), 100);
    EXPECT_EQ(lines->GetItem(1)->PsumOut(), 20);
    // The copy must not inherit the turnover row. If it did, writing its turnover would overwrite
    // the source's row, and deleting it would remove that row.
    EXPECT_TRUE(lines->GetItem(0)->MoneyOborotID().isNull());
    EXPECT_FALSE(oldLines.contains(lines->GetItem(0)->GetID().toInt()));
    copy->SetModified(true);
    copy->Save();
    // A copy that kept the source's id would write over the source when saved. These two checks
    // stop the test before the queries by id would mix up the two documents.
    ASSERT_TRUE(copy->HasID());
    ASSERT_NE(copy->GetID(), source->GetID());
    const QString ofCopy = QStringLiteral(" where money_doc_id = %1").arg(copy->GetID().toInt());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract") + ofCopy), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where money_doc_contract_id in "
                                   "(%1, %2)")
                        .arg(oldLines[0])
                        .arg(oldLines[1])),
              2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select num from fin_money_doc") + ofDoc).toDouble(), 50);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select status from fin_money_doc") + ofDoc).toDouble(), FlowStatus::Closed);
    EXPECT_EQ(count(turnoverOf.arg(source->GetID().toInt())), sourceTurnover);

    // A bank line takes its turnover row along when it goes.
    copy->WriteTurnover();
    EXPECT_EQ(count(turnoverOf.arg(copy->GetID().toInt())), 2);
    // The delete has to take the copy's lines and its two turnover rows along with the document.
    // The last two checks make sure that it goes no further than the copy.
    copy->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract") + ofCopy), 0);
    EXPECT_EQ(count(turnoverOf.arg(copy->GetID().toInt())), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc") + ofCopy), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract") + ofDoc), 2);
    EXPECT_EQ(count(turnoverOf.arg(source->GetID().toInt())), sourceTurnover);
}

TEST_F(MoneyDocTest, TheRemainderOfTheBoundRecordInTheLinesCurrency)
{
    // The first record belongs to contract 103 and is in EUR; the second has neither a contract
    // nor a currency.
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, "
                        "contract_id, currency_id) values (8501, 9302, 1, 30, 30, 103, 9102);\n"
                        "insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost) "
                        "values (8502, 9302, 1, 30, 30);\n"));
    std::unique_ptr<TpdBankSrc> doc(makeDoc<TpdBankSrc>(Byn, 0, {10}));
    auto *line = static_cast<TpdBankSrcContract *>(doc->MoneyDocContractList()->GetItem(0));
    line->SetMoneyControlId(id(8501));
    // The record's contract, and with it the record's currency (EUR at 4 national units).
    EXPECT_EQ(line->ContractId(), id(103));
    EXPECT_EQ(line->CurrencyID(), id(Eur));
    EXPECT_EQ(line->Course(), 4);
    // The remainder of 30 EUR at the rate of 4 gives 30 * 4 = 120.
    EXPECT_EQ(line->SumSrc(), 120);
    line->SetMoneyControlId(id(8502));
    // Without a currency the record's remainder cannot be converted, and the result is 0 instead
    // of the bare 30.
    EXPECT_EQ(line->SumSrc(), 0);
    line->SetMoneyControlId(TObjectID());
    // Clearing the link must also drop the record read for it; otherwise the old sum of 30 would
    // still be shown.
    EXPECT_EQ(line->PsumMoneyControlIn(), 0);
}
