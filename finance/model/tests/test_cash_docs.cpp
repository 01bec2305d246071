// Cash documents, their printed order, the cash turnover they write, advance reports and the
// abstract paid document, on Firebird with rates and documents written by hand.
#include "finance_fixture.h"

#include <finance/model/fin_avans_report.h>
#include <finance/model/fin_kassa.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc_pay.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN is the national currency with its word forms, USD 2.0. Person 9501 holds cash of the
// sub-division 9601. Contracts 101 "A" and 102 "B" of 9302; 103 on prepayment. Balance
// articles 51 and 52; 60 is the account of the financial article 701.
const char *const CashRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef, inword1, inword3, inword5, inword1_100, inword3_100, inword5_100) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1, 'рубль', 'рубля', 'рублей', 'копейка', 'копейки', 'копеек');
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2020-01-01', 9101, 2, 2.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9203, '2020-01-01', 9104, 2, 1.0, 1);
insert into pdr (pdr_id, name) values (9601, 'Касса');
insert into people (id, name) values (9401, 'Иванов');
insert into employes (id, people_id, pdr_id, tabnum, kod) values (9501, 9401, 9601, '1', '1');
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into fin_balance_article (balance_article_id, kod, name, type_zap) values (51, '50', 'Касса', 0);
insert into fin_balance_article (balance_article_id, kod, name, type_zap) values (52, '71', 'Подотчёт', 0);
insert into fin_balance_article (balance_article_id, kod, name, type_zap) values (60, '60', 'Поставщики', 0);
insert into fin_article (fin_article_id, type_zap, kod, name, short_name, balance_article_id) values (701, 0, '1', 'Закупки', 'ЗАК', 60);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, name, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 0, null, 1, '2026-01-02', 'A', '12', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, name, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (102, 0, null, 2, '2026-01-02', 'B', '13', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, name, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl, type_opl) values (103, 0, null, 3, '2026-01-02', 'C', '14', 9302, 9104, 0, 0, 1);
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc) values (801, 9104, -100, -100, 1, 9302, 103, '2026-01-10', 'С-1');
)";

// These ids repeat the currency rows of CashRows, and the same numbers stand as literals in some
// of the queries below, so all of them must change together.
constexpr qint64 CashByn = 9104, CashUsd = 9101;

// Gives each test the same stored rows and one saved process, plus helpers that build documents
// and read single values back by SQL.
class CashDocTest : public FinanceTest
{
protected:
    // The order matters: the national currency and the own organisation are set by id, so their
    // rows go in first, and the process is saved here because makeDoc puts its id into each
    // document.
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(CashRows));
        SetNdeCurrencyID(session, id(CashByn));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
        process = new TpdProcessIn(session);
        process->SetKod(QStringLiteral("KASSA"));
        process->SetName(QStringLiteral("Касса"));
        process->SetModified(true);
        process->Save();
    }

    // A stored cash document of the class of the person, dated, with a line per sum
    // (positive: in, negative: out).
    template<class Doc>
    Doc *makeDoc(TDateTime dat, const QList<double> &sums, qint64 currency = CashByn)
    {
        // The pointer is returned raw, and each caller puts it into a unique_ptr at once.
        auto *doc = new Doc(session);
        doc->SetFlowProcessInID(process->GetID());
        doc->SetStatus(FlowStatus::InWork);
        doc->SetNum(++lastNum);
        doc->SetDat(dat);
        doc->SetCurrencyId(id(currency));
        // Person, sub-division and status 1 together say whose cash it is. The turnover test looks
        // for the same three values (9501, 9601, 1) in the written row, so a change here must be
        // repeated there.
        doc->SetMolSrcId(id(9501));
        doc->SetPdrSrcId(id(9601));
        doc->SetMolSrcStatus(1);
        // With {100} the document gets one line of 100 in, with {-30} one line of 30 out, stored
        // without the sign. A zero would go to the outgoing side, and an empty list leaves the
        // document without lines.
        for (double sum : sums) {
            auto *line = static_cast<TpdFinMoneyDocContract *>(doc->MoneyDocContractList()->AddNew());
            if (sum > 0)
                line->SetPsumIn(sum);
            else
                line->SetPsumOut(-sum);
        }
        doc->SetModified(true);
        doc->Save();
        return doc;
    }
    // Makes the given accounts the whole content of bank_service, numbered from 1. An empty list
    // leaves the table empty, which is a case of its own in the tests.
    void serviceFolders(const QList<qint64> &accounts)
    {
        // Clearing first lets a test call this in a loop: after {51} a call with {51, 52} leaves
        // two rows, not three.
        exec(QStringLiteral("delete from bank_service"));
        qint64 next = 1;
        for (qint64 a : accounts)
            exec(QStringLiteral("insert into bank_service (bank_service_id, balance_article_id, type_zap) values (%1, %2, 1)")
                     .arg(next++)
                     .arg(a));
    }
    // Reads one cell as an integer, so it serves for stored ids and statuses as well as for
    // counts; the query has to give a single value.
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }

    // Besides being the process of the documents, it stands for the outgoing direction in the paid
    // document test.
    TpdProcessIn *process = nullptr;
    double lastNum = 0;
};

// A paid document that answers only the direction of its money.
class TestPay : public TpdFinMoneyDocPay
{
public:
    explicit TestPay(TFWObject *owner, bool in) : TpdFinMoneyDocPay(owner), m_in(in) { }
    // This one override is enough for MoneyProcessID to work: on the plain class the same call
    // ends in the error of IsMoneyIn.
    bool IsMoneyIn() override { return m_in; }

private:
    bool m_in;
};

} // namespace

// ---- cash documents

TEST_F(CashDocTest, TheDateOfACashDocumentMovesItsPostingDate)
{
    std::unique_ptr<TpdKassa> kassa(new TpdKassa(session));
    std::unique_ptr<TpdKassaInOutOrg> org(new TpdKassaInOutOrg(session));
    std::unique_ptr<TpdAvansReport> avans(new TpdAvansReport(session));
    // The setter is called through the common base pointer, so the rule must hold for a caller who
    // knows just TpdFinMoneyDoc. The posting date is not set anywhere here, so it can match only
    // if SetDat moved it.
    for (TpdFinMoneyDoc *doc : std::initializer_list<TpdFinMoneyDoc *>{kassa.get(), org.get(), avans.get()}) {
        doc->SetDat(day(5, 3, 2024));
        EXPECT_EQ(doc->DatWire(), day(5, 3, 2024)) << doc->metaObject()->className();
    }
    org->SetOrgId(id(9302));
    EXPECT_EQ(org->GetSrcTgt(), org->OrgName());
    // Without this check the comparison above would also pass with two empty strings, for example
    // if the organisation had not been found.
    EXPECT_FALSE(org->GetSrcTgt().isEmpty());
}

TEST_F(CashDocTest, TheTextsOfThePrintedOrder)
{
    std::unique_ptr<TpdKassaDKOrder> order(new TpdKassaDKOrder(session));
    EXPECT_EQ(order->MonthPropis(), QStringLiteral("декабря")) << "day 0 is 30 December 1899";
    order->SetDat(day(5, 3, 2024));
    EXPECT_EQ(order->MonthPropis(), QStringLiteral("марта"));
    // An order without lines has no contract names to join and no line to take an account from, so
    // it answers with an empty string and a null pointer instead of raising.
    EXPECT_EQ(order->Osnovanie(), QString());
    EXPECT_EQ(order->BalanceArticleCorrespondent(), nullptr);

    order->SetCurrencyId(id(CashByn));
    order->SetPsum(1234.56);
    order->SetPsumNds(10);
    EXPECT_EQ(order->CurrencyWholeName(), QStringLiteral("Белорусский рубль"));
    // The wording is compared with what the currency itself composes, so the test does not repeat
    // the full phrase; the next check then pins the word form.
    EXPECT_EQ(order->PSumPropis(), order->Currency()->SumToPropis(false, 1234.56));
    // 1234 ends in 4, which in Russian takes the form kept in inword3; a sum ending in 1 or 5
    // would take inword1 or inword5.
    EXPECT_TRUE(order->PSumPropis().contains(QStringLiteral("рубля")));
    // The VAT sum is added on top of the order's sum: 1234.56 + 10 = 1244.56.
    EXPECT_EQ(order->PSumWithNDSPropis(), order->Currency()->SumToPropis(false, 1244.56));

    // Two lines show both the separator and the order of the names in the basis text. They share
    // account 52, so the expected correspondent account does not depend on which line it is read
    // from.
    for (qint64 contract : {101, 102}) {
        auto *line = static_cast<TpdKassaDKContract *>(order->MoneyDocContractList()->AddNew());
        line->SetContractId(id(contract));
        line->SetBalanceArticleId(id(52));
    }
    EXPECT_EQ(order->Osnovanie(), QStringLiteral("A; B"));
    ASSERT_NE(order->BalanceArticleCorrespondent(), nullptr);
    EXPECT_EQ(order->BalanceArticleCorrespondent()->GetID(), id(52));
}

TEST_F(CashDocTest, TheCurrencyTakesTheOnlyServiceFolderAccountAndLeavesItWithTwoOrNone)
{
    // The report or document starts with account 60 in each case. One folder replaces it with 51;
    // with two folders the choice is ambiguous and with none there is nothing to take, so 60
    // stays.
    const struct
    {
        QList<qint64> folders;
        qint64 expected;
    } cases[] = {{{51}, 51}, {{51, 52}, 60}, {{}, 60}};
    for (const auto &c : cases) {
        serviceFolders(c.folders);
        std::unique_ptr<TpdKassaDK> doc(new TpdKassaDK(session));
        doc->SetDat(day(15, 1, 2026));
        // Account 60 has to be set before the currency, because it is the currency setter that may
        // replace it; in the reverse order 60 would simply overwrite the folder's account.
        doc->SetBalanceArticleId(id(60));
        doc->SetCurrencyId(id(CashUsd));
        EXPECT_EQ(doc->BalanceArticleId().toInt(), c.expected) << c.folders.size();
        // The one USD rate row is dated 2020-01-01, so a document of January 2026 takes the rate
        // of an earlier day.
        EXPECT_EQ(doc->Course(), 2.0);
        // The advance report follows the same rule through its own accessor, spelled
        // BalanceArticleID, and does so here without a date.
        std::unique_ptr<TpdAvansReportNew> avans(new TpdAvansReportNew(session));
        avans->SetBalanceArticleID(id(60));
        avans->SetCurrencyId(id(CashUsd));
        EXPECT_EQ(avans->BalanceArticleID().toInt(), c.expected) << c.folders.size();
    }
}

TEST_F(CashDocTest, ALoadedDebitCreditDocumentKeepsItsStoredAccounts)
{
    // With one folder on 51, setting the currency in makeDoc gives the document 51, and code 71
    // then changes it to 52. If loading applied the currency rule again, 52 would turn back into
    // 51.
    serviceFolders({51});
    std::unique_ptr<TpdKassaDK> doc(makeDoc<TpdKassaDK>(day(15, 1, 2026), {}));
    doc->SetBalanceArticleKod(QStringLiteral("71"));
    doc->SetBalanceArticleMolKod(QStringLiteral("60"));
    auto *line = static_cast<TpdKassaDKContract *>(doc->MoneyDocContractList()->AddNew());
    line->SetPsumIn(10);
    line->SetBalanceArticleKod(QStringLiteral("50"));
    line->SetMoneyControlId(id(801));
    doc->SetModified(true);
    doc->Save();
    // The column is read by SQL, so a fault in storing cannot be hidden by a matching fault in
    // loading. Code 60 belongs to the account whose id is also 60.
    EXPECT_EQ(count(QStringLiteral("select balance_article_mol_id from fin_money_doc where money_doc_id = %1")
                        .arg(doc->GetID().toInt())),
              60);

    // A second object is loaded so that the values below come from the database and not from the
    // memory of the one that was saved.
    std::unique_ptr<TpdKassaDK> loaded(new TpdKassaDK(session));
    loaded->Load(doc->GetID());
    EXPECT_EQ(loaded->BalanceArticleId(), id(52)) << "not the service folder's 51";
    EXPECT_EQ(loaded->BalanceArticleKod(), QStringLiteral("71"));
    EXPECT_EQ(loaded->BalanceArticleMolId(), id(60));
    // qobject_cast gives null for a line of another class, so this also proves that the loaded
    // list builds lines of the debit-credit kind and not of their base.
    auto *back = qobject_cast<TpdKassaDKContract *>(loaded->MoneyDocContractList()->GetItem(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BalanceArticleId(), id(51));
    EXPECT_EQ(back->MoneyControlId(), id(801));
    EXPECT_TRUE(back->HasMoneyControl());
    EXPECT_EQ(back->GetMoneyControlValue()->GetID(), id(801));
    EXPECT_NE(qobject_cast<TpdKassaDK *>(back->GetMoneyDoc()), nullptr);
}

TEST_F(CashDocTest, BalanceArticleCodesClearOrAbortSilently)
{
    std::unique_ptr<TpdKassaDK> doc(new TpdKassaDK(session));
    doc->SetBalanceArticleKod(QStringLiteral("50"));
    EXPECT_EQ(doc->BalanceArticleId(), id(51));
    // An unknown code is refused before anything is assigned: the account found by code 50, id 51,
    // is still there afterwards. An empty code is a valid entry and sets the id to null.
    EXPECT_THROW(doc->SetBalanceArticleKod(QStringLiteral("99")), EAbort);
    EXPECT_EQ(doc->BalanceArticleId(), id(51));
    doc->SetBalanceArticleKod(QString());
    EXPECT_TRUE(doc->BalanceArticleId().isNull());

    auto *line = static_cast<TpdKassaDKContract *>(doc->MoneyDocContractList()->AddNew());
    // The line refuses an unknown code in the same way and stays usable: the valid code 71 is
    // accepted right after.
    EXPECT_THROW(line->SetBalanceArticleKod(QStringLiteral("99")), EAbort);
    line->SetBalanceArticleKod(QStringLiteral("71"));
    EXPECT_EQ(line->BalanceArticleId(), id(52));

    // An advance report line looks among its article's accounts only.
    std::unique_ptr<TpdAvansReportNew> avans(new TpdAvansReportNew(session));
    auto *avansLine = static_cast<TpdAvansReportNewContract *>(avans->MoneyDocContractList()->AddNew());
    // The article must be set first, because it limits the search. Article 701 has account 60, so
    // code 50 is refused although such an account exists, and code 60 is found.
    avansLine->SetFinArticleId(id(701));
    EXPECT_THROW(avansLine->SetBalanceArticleKod(QStringLiteral("50")), EAbort);
    EXPECT_TRUE(avansLine->BalanceArticleId().isNull());
    avansLine->SetBalanceArticleKod(QStringLiteral("60"));
    EXPECT_EQ(avansLine->BalanceArticleId(), id(60));
    EXPECT_EQ(avansLine->BalanceArticleKod(), QStringLiteral("60"));
}

TEST_F(CashDocTest, ADocumentWithALineThatMayNotBeDeletedIsKept)
{
    std::unique_ptr<TpdKassaDK> doc(makeDoc<TpdKassaDK>(day(15, 1, 2026), {}));
    auto *line = static_cast<TpdKassaDKContract *>(doc->MoneyDocContractList()->AddNew());
    line->SetPsumIn(10);
    // The line is tied to a money control record, and a document holding such a line must refuse
    // to be deleted.
    line->SetMoneyControlId(id(801));
    doc->SetModified(true);
    doc->Save();
    try {
        doc->Delete();
        // FAIL leaves the test at once if nothing was thrown, so the row count below is reached
        // only after the expected refusal.
        FAIL() << "deleted";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Документ содержит нередактируемые линии\nУдаление невозможно"));
    }
    // The refusal must also leave the database alone, not just raise a message.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where money_doc_id = %1").arg(doc->GetID().toInt())), 1);
}

TEST_F(CashDocTest, RecalcPsumFromLinesTakesTheIncomingSumElseTheOutgoing)
{
    // The incoming sums are 10 + 20 = 30. In the second document makeDoc stored -5 and -7 as 5 and
    // 7 going out, so with nothing incoming the result is 12, a positive number.
    std::unique_ptr<TpdKassa> in(makeDoc<TpdKassa>(day(15, 1, 2026), {10, 20}));
    RecalcPsumFromLines(in.get());
    EXPECT_EQ(in->Psum(), 30);
    std::unique_ptr<TpdKassa> out(makeDoc<TpdKassa>(day(15, 1, 2026), {-5, -7}));
    RecalcPsumFromLines(out.get());
    EXPECT_EQ(out->Psum(), 12);
}

// ---- cash rests

TEST_F(CashDocTest, WrittenCashTurnoverGivesTheNextDocumentsRestAndIsReusedOnASecondRun)
{
    std::unique_ptr<TpdKassa> receipt(makeDoc<TpdKassa>(day(10, 1, 2026), {100}));
    std::unique_ptr<TpdKassa> payment(makeDoc<TpdKassa>(day(12, 1, 2026), {-30}));
    std::unique_ptr<TpdKassa> next(makeDoc<TpdKassa>(day(15, 1, 2026), {}));
    // Saving a document does not touch the cash rest; the turnover rows come from WriteTurnover,
    // which has to be called separately.
    EXPECT_EQ(next->GetLeaveDB(), 0) << "nothing written yet";
    receipt->WriteTurnover();
    payment->WriteTurnover();
    // The document of 15 January sees 100 in on the 10th and 30 out on the 12th, so its rest is
    // 100 - 30 = 70.
    EXPECT_EQ(next->GetLeaveDB(), 70);
    // The receipt's own 100 and the later payment do not count in its rest, since there was no
    // movement before 10 January.
    EXPECT_EQ(receipt->GetLeaveDB(), 0);

    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot where doc_id = %1 and pr_oborot = 1 and"
                                   " mol_id = 9501 and pdr_id = 9601 and status_mol = 1 and currency_id = 9104"
                                   " and dat = '2026-01-12' and psum_in = 0 and psum_out = 30")
                        .arg(payment->GetID().toInt())),
              1);
    const qint64 rows = count(QStringLiteral("select count(*) from fin_money_oborot"));
    // The receipt has a single line, so the query gives one value: the id of the turnover row the
    // line is linked to.
    const qint64 rowId = count(QStringLiteral("select money_oborot_id from fin_money_doc_contract where money_doc_id = %1")
                                   .arg(receipt->GetID().toInt()));
    // A second run has to find the rows through the links on the lines and rewrite them. If it
    // added new ones, the rest below would be 200 - 60 = 140 instead of 70.
    receipt->WriteTurnover();
    payment->WriteTurnover();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_oborot")), rows);
    EXPECT_EQ(count(QStringLiteral("select money_oborot_id from fin_money_doc_contract where money_doc_id = %1")
                        .arg(receipt->GetID().toInt())),
              rowId);
    EXPECT_EQ(next->GetLeaveDB(), 70);

    // Another currency's cash is apart.
    std::unique_ptr<TpdKassa> usd(makeDoc<TpdKassa>(day(15, 1, 2026), {}, CashUsd));
    // Person, sub-division and date are the same as for the document with 70, so the currency
    // alone makes this rest zero.
    EXPECT_EQ(usd->GetLeaveDB(), 0);
}

// ---- advance reports

TEST_F(CashDocTest, ReadingTheRestOfAnAdvanceReportSetsItsSum)
{
    std::unique_ptr<TpdKassa> receipt(makeDoc<TpdKassa>(day(10, 1, 2026), {100}));
    receipt->WriteTurnover();
    std::unique_ptr<TpdAvansReport> avans(makeDoc<TpdAvansReport>(day(15, 1, 2026), {}));
    // The flag is cleared so that the check below shows the change made by reading the rest.
    avans->SetModified(false);
    // This getter has a side effect: it writes the rest into the document's sum and marks the
    // document modified, so merely showing the rest can make a save necessary.
    EXPECT_EQ(avans->GetLeaveDB(), 100);
    EXPECT_EQ(avans->Psum(), 100);
    EXPECT_TRUE(avans->GetModified());
    avans->Save();
    avans->SetModified(false);
    EXPECT_EQ(avans->GetLeaveDB(), 100);
    EXPECT_FALSE(avans->GetModified()) << "an equal rest changes nothing";
}

TEST_F(CashDocTest, TheNewAdvanceReportStoresItsAccounts)
{
    serviceFolders({51});
    std::unique_ptr<TpdAvansReportNew> avans(makeDoc<TpdAvansReportNew>(day(15, 1, 2026), {}));
    // The account came from the currency setter in makeDoc, which took the one service folder. The
    // 52 set next must outlive saving and loading while that folder still points to 51.
    EXPECT_EQ(avans->BalanceArticleID(), id(51));
    avans->SetBalanceArticleID(id(52));
    auto *line = static_cast<TpdAvansReportNewContract *>(avans->MoneyDocContractList()->AddNew());
    line->SetFinArticleId(id(701));
    line->SetPsumOut(5);
    line->SetBalanceArticleKod(QStringLiteral("60"));
    avans->SetModified(true);
    avans->Save();

    std::unique_ptr<TpdAvansReportNew> loaded(new TpdAvansReportNew(session));
    loaded->Load(avans->GetID());
    EXPECT_EQ(loaded->BalanceArticleID(), id(52));
    EXPECT_EQ(loaded->BalanceArticleKod(), QStringLiteral("71"));
    auto *back = qobject_cast<TpdAvansReportNewContract *>(loaded->MoneyDocContractList()->GetItem(0));
    ASSERT_NE(back, nullptr);
    // The line keeps its own account, 60, apart from the report's 52.
    EXPECT_EQ(back->BalanceArticleId(), id(60));
    EXPECT_NE(qobject_cast<TpdAvansReportNew *>(back->GetMoneyDoc()), nullptr);
}

// ---- the paid document

TEST_F(CashDocTest, ThePaidDocumentAnswersItsDefaultsAndRaisesWhatItsKindMustSupply)
{
    TpdFinMoneyDocPay pay(session);
    // These members have an answer of their own in the base class, and GetPaymentText accepts a
    // null pointer; the members in the table below raise until a derived class supplies them.
    EXPECT_EQ(pay.ExtraMesage(), QString());
    EXPECT_FALSE(pay.OnlyMol());
    EXPECT_EQ(pay.TypeOpl(), 0);
    EXPECT_EQ(pay.GetPaymentText(nullptr), QString());
    const struct
    {
        // The name expected in the error text. The last entry calls MoneyProcessID but expects
        // IsMoneyIn, because the process is chosen by the direction and that question is what
        // fails.
        const char *name;
        std::function<void()> call;
    } abstract[] = {
        {"FinArticleID", [&] { pay.FinArticleID(); }},
        {"MolSrc", [&] { pay.MolSrc(); }},
        {"MolTgt", [&] { pay.MolTgt(); }},
        {"ProcessID", [&] { pay.ProcessID(); }},
        {"OrgSobstv", [&] { pay.OrgSobstv(); }},
        {"PSumMoneyRest", [&] { pay.PSumMoneyRest(); }},
        {"SetPSumMoneyRest", [&] { pay.SetPSumMoneyRest(1); }},
        {"Dat", [&] { pay.Dat(); }},
        {"Course", [&] { pay.Course(); }},
        {"Currency", [&] { pay.Currency(); }},
        {"MoneyControl", [&] { pay.MoneyControl(); }},
        {"Org", [&] { pay.Org(); }},
        {"PSumMoneyAll", [&] { pay.PSumMoneyAll(); }},
        {"PSumMoneyOpl", [&] { pay.PSumMoneyOpl(); }},
        {"SetPSumMoneyAll", [&] { pay.SetPSumMoneyAll(1); }},
        {"SetPSumMoneyOpl", [&] { pay.SetPSumMoneyOpl(1); }},
        {"PsumSNdsCurr", [&] { pay.PsumSNdsCurr(); }},
        {"SetPsumSNdsCurr", [&] { pay.SetPsumSNdsCurr(1); }},
        {"IsMoneyIn", [&] { pay.IsMoneyIn(); }},
        {"GetPayKind", [&] { pay.GetPayKind(); }},
        {"IsMoneyIn", [&] { pay.MoneyProcessID(); }},
    };
    for (const auto &a : abstract) {
        try {
            a.call();
            // ADD_FAILURE lets the loop go on, so one run lists all the members that did not
            // raise.
            ADD_FAILURE() << a.name;
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The function %1 must be defined").arg(QLatin1String(a.name)));
        }
    }

    auto *in = new TpdProcessIn(session);
    in->SetKod(QStringLiteral("IN"));
    in->SetModified(true);
    in->Save();
    // The two directions get different processes, so an answer for the wrong direction would show
    // in the checks below.
    SetFinMoneyDocIn(session, in->GetID());
    SetFinMoneyDocOut(session, process->GetID());
    EXPECT_EQ(TestPay(session, true).MoneyProcessID(), in->GetID());
    EXPECT_EQ(TestPay(session, false).MoneyProcessID(), process->GetID());
}

// Two cash desks hold one cash document: the copy read before the other desk's committed
// change is refused and the row keeps that change; read again, the change is stored.
TEST_F(CashDocTest, AStaleCopyOfACashDocumentIsRefusedAndKeepsTheOtherDesksText)
{
    std::unique_ptr<TpdKassa> mine(makeDoc<TpdKassa>(day(15, 1, 2026), {100}));
    // The other session can read the document only once it is committed.
    session->Commit();
    const QString remSql = QStringLiteral("select rem from fin_money_doc where money_doc_id = ") + IDToStr(mine->GetID());
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    // Loads a separate copy through the given session, so each copy remembers the change time it
    // was read with; the caller owns the result.
    const auto loadIn = [&](TDMSession *s) {
        return std::unique_ptr<TpdKassa>(
            static_cast<TpdKassa *>(TPDObject::CreateById(&TpdKassa::staticMetaObject, s, mine->GetID())));
    };
    std::unique_ptr<TpdKassa> stale = loadIn(other);

    // The change time tells the versions of a row apart. If the save fell on the same clock value,
    // the stale copy could pass for the current one.
    zelmar::testing::WaitForTheClockToPass(mine->ChangeTime());
    mine->SetRem(QStringLiteral("основание кассы A"));
    mine->Save();
    session->Commit();

    stale->SetRem(QStringLiteral("основание кассы B"));
    EXPECT_EQ(zelmar::testing::failureText([&] { stale->Save(); }), QStringLiteral("Запись изменена другим пользователем"));
    // The refused attempt is ended here, so that the next load at the other desk starts in a new
    // transaction and finds text A.
    other->Rollback();
    EXPECT_EQ(scalar(remSql).toString(), QStringLiteral("основание кассы A"));

    std::unique_ptr<TpdKassa> fresh = loadIn(other);
    EXPECT_EQ(fresh->Rem(), QStringLiteral("основание кассы A"));
    fresh->SetRem(QStringLiteral("основание кассы B"));
    // An empty text means that nothing was thrown: the same change is accepted once the copy is
    // current.
    EXPECT_EQ(zelmar::testing::failureText([&] { fresh->Save(); }), QString());
    other->Commit();
    EXPECT_EQ(scalar(remSql).toString(), QStringLiteral("основание кассы B"));

    // the row deleted at one desk is reported deleted at the other
    std::unique_ptr<TpdKassa> gone = loadIn(other);
    TDMObject *dm = GetDMObject(session, &TpdKassa::staticMetaObject, false);
    // The lines are removed by SQL before the document they belong to. The copy at the other desk
    // was read earlier, so its save finds no row and must say deleted, not changed.
    exec(QStringLiteral("delete from fin_money_doc_contract where money_doc_id = ") + IDToStr(mine->GetID()));
    dm->Delete(mine.get());
    session->Commit();
    gone->SetRem(QStringLiteral("основание кассы C"));
    EXPECT_EQ(zelmar::testing::failureText([&] { gone->Save(); }), QStringLiteral("Запись удалена другим пользователем"));
    other->Rollback();
}
