// Received invoices on Firebird: the line recalculation of both modes, the header setters, the
// contract bookkeeping of close and reopen in the caller's transaction, the copy and the queries.
#include "finance_fixture.h"

#include <finance/model/fin_account.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_dm_sql_account.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN is the national currency, USD is 3.0 from 1 January 2024 (rate type 2). Own
// organisation 9301, suppliers 9302 and 9303. Contracts of 9302: 101 in BYN, 102 in USD.
// Process 7001 closes without procedures; 7002 runs the close procedure "BOOM93".
const char *const AccountRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2024-01-01', 9101, 2, 3.0, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 1, 1, '2024-01-02', '12', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (102, 1, 2, '2024-01-02', '13', 9302, 9101, 0, 0);
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, 'A1', 'Закупки', 'ЗАК');
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (702, 0, 'A2', 'Услуги', 'УСЛ');
insert into flow_process_in (id, kod, name) values (7001, 'ACC', 'Счета полученные');
insert into flow_process_in (id, kod, name) values (7002, 'ACCX', 'Счета с проверкой');
insert into flow_process_out (id, type_object, process_in_id, proc_export, disable) values (7101, 4, 7002, 'BOOM93', 0);
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) values (801, 9302, 1, 0, 0, 9104, 0)
)";

// These must stay equal to the currency ids in the rows above.
constexpr qint64 AccUsd = 9101, AccByn = 9104;

// The tests build their invoices with makeInvoice and compare the contract's sum in two views: as
// the session sees it, and as it has been committed. The second view is what shows that closing
// leaves the commit to the caller.
class FinAccountTest : public FinanceTest
{
protected:
    // The base set-up provides the session, so it runs first, and the rows are loaded before the
    // currencies and the organisation that refer to them.
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(AccountRows));
        // With BYN as both national and base currency, USD is the one currency that needs a rate
        // in these tests.
        SetNdeCurrencyID(session, id(AccByn));
        SetBaseCurrencyID(session, id(AccByn));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    // A stored invoice in work of 9302 in the currency with lines of the given sums without
    // VAT at 20 %, wired on 15 January 2024.
    template<class Doc = TpdFinAccount>
    Doc *makeInvoice(qint64 currency, qint64 contract, const QList<double> &sums, qint64 process = 7001)
    {
        // The caller owns the returned invoice, which is already stored together with its lines.
        auto *doc = new Doc(session);
        doc->SetFlowProcessInID(id(process));
        doc->SetStatus(FlowStatus::InWork);
        doc->SetNum(7);
        doc->SetDat(day(15, 1, 2024));
        // The currency is set before the posting date and the lines come later: a posting date
        // takes the rate of the currency as long as the invoice has no lines.
        doc->SetCurrencyId(id(currency));
        doc->SetDatWire(day(15, 1, 2024));
        // The supplier has to be set before the contract, because a change of supplier clears the
        // contract.
        doc->SetOrgFromId(id(9302));
        doc->SetOrgToId(id(9301));
        // Zero stands for an invoice without a contract.
        if (contract)
            doc->SetContractId(id(contract));
        doc->SetNumReg(QStringLiteral("17/A"));
        for (double sum : sums) {
            auto *line = static_cast<TpdFinAccountLine *>(doc->AccountLineList()->AddNew());
            line->SetKol(1);
            // The VAT rate is already there when the price arrives, so the price completes the
            // line: 100 gives a sum of 100, VAT of 20 and a total of 120.
            line->SetRateNds(20);
            line->SetPriceInCur(sum);
        }
        // The header's sums are brought up from the lines before both are stored. Lines of 100 and
        // 150 give 250 and VAT of 50.
        doc->Recalc();
        doc->Save();
        return doc;
    }

    // Reads within the session's own work, so a change that is not committed yet is visible.
    double contractSum(qint64 contractId)
    {
        return value(QStringLiteral("select psum_doc from fin_contract where contract_id = ") + QString::number(contractId))
            .toDouble();
    }
    // Reads the same column as another transaction would see it, so a close shows up here after
    // the commit and not before.
    double committedContractSum(qint64 contractId)
    {
        return scalar(QStringLiteral("select psum_doc from fin_contract where contract_id = ")
                      + QString::number(contractId))
            .toDouble();
    }
};

} // namespace

// --- lines ---------------------------------------------------------------------------------------

TEST_F(FinAccountTest, DirectLinesRecalculateByTheChangedAmount)
{
    // Each case lists the steps in the order a user would type them, then the four amounts they
    // leave. In the first, 3 x 10 = 30, 20 % of it is 6, and the total is 36.
    const struct
    {
        const char *what;
        // The order of the steps is part of the case: a rate followed by a sum of 50 leaves the
        // VAT at 0, while a sum of 50 followed by a rate of 10 gives VAT of 5 and a total of 55.
        std::function<void(TpdFinAccountLine *)> steps;
        double psum, psumNds, total, price;
    } cases[] = {
        {"quantity and price at 20 %",
         [](TpdFinAccountLine *l) { l->SetRateNds(20); l->SetKol(3); l->SetPriceInCur(10); }, 30, 6, 36, 10},
        {"then a total of 40: the VAT follows, the sum stays",
         [](TpdFinAccountLine *l) {
             // The typed total wins over the rate: the VAT becomes 40 - 30 = 10, although 20 % of
             // 30 would be 6.
             l->SetRateNds(20); l->SetKol(3); l->SetPriceInCur(10); l->SetSumWithNDSInCur(40);
         },
         30, 10, 40, 10},
        {"the sum alone moves nothing else",
         [](TpdFinAccountLine *l) { l->SetRateNds(20); l->SetKol(3); l->SetPriceInCur(10); l->SetPsum(50); }, 50, 6,
         36, 10},
        {"a sum on a new line", [](TpdFinAccountLine *l) { l->SetRateNds(20); l->SetPsum(50); }, 50, 0, 0, 0},
        {"the rate gives the VAT of the sum",
         [](TpdFinAccountLine *l) { l->SetPsum(50); l->SetRateNds(10); }, 50, 5, 55, 0},
        {"a typed VAT gives the total", [](TpdFinAccountLine *l) { l->SetPsum(50); l->SetPsumNds(7); }, 50, 7, 57, 0},
    };
    for (const auto &c : cases) {
        // The line belongs to no invoice, and a new one is made for each case so that amounts do
        // not carry over.
        std::unique_ptr<TpdFinAccountLine> line(new TpdFinAccountLine(session));
        c.steps(line.get());
        EXPECT_DOUBLE_EQ(line->Psum(), c.psum) << c.what;
        EXPECT_DOUBLE_EQ(line->PsumNds(), c.psumNds) << c.what;
        EXPECT_DOUBLE_EQ(line->SumWithNDSInCur(), c.total) << c.what;
        // A sum typed without a price leaves the price at 0, so the price is not worked back from
        // the sum on these lines.
        EXPECT_DOUBLE_EQ(line->PriceInCur(), c.price) << c.what;
        // Each recalculation ran once to its end: the flag is down and the line is modified.
        EXPECT_TRUE(line->GetModified()) << c.what;
    }
}

TEST_F(FinAccountTest, ReverseLinesTakeVatAndSumOutOfTheTotal)
{
    // Here the total is the given value and the rest follows from it. A total of 120 at 20 % holds
    // VAT of 120 x 20 / 120 = 20 and a sum of 100. For 100 the VAT is 16.67 and the sum 83.33,
    // which still add up to the total.
    const struct
    {
        const char *what;
        // The later steps keep the total of 120 in place: a quantity of 4 lowers the price to 100
        // / 4 = 25, a rate of 0 makes the whole 120 the sum, and a typed VAT of 30 leaves 120 - 30
        // = 90.
        std::function<void(TpdFinAccountByLine *)> steps;
        double kol, psum, psumNds, price;
    } cases[] = {
        {"a total of 120 on an empty line", [](TpdFinAccountByLine *l) { l->SetRateNds(20); l->SetSumWithNDSInCur(120); },
         1, 100, 20, 100},
        {"a total of 100 at 20 %", [](TpdFinAccountByLine *l) { l->SetRateNds(20); l->SetSumWithNDSInCur(100); }, 1,
         83.33, 16.67, 83.33},
        {"a quantity of 4 prices the sum",
         [](TpdFinAccountByLine *l) { l->SetRateNds(20); l->SetSumWithNDSInCur(120); l->SetKol(4); }, 4, 100, 20, 25},
        {"another rate takes the VAT out again",
         [](TpdFinAccountByLine *l) { l->SetRateNds(20); l->SetSumWithNDSInCur(120); l->SetRateNds(0); }, 1, 120, 0,
         120},
        {"a typed VAT leaves the sum of the rest",
         [](TpdFinAccountByLine *l) { l->SetRateNds(20); l->SetSumWithNDSInCur(120); l->SetPsumNds(30); }, 1, 90, 30,
         90},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdFinAccountByLine> line(new TpdFinAccountByLine(session));
        c.steps(line.get());
        // An empty quantity becomes 1 once a total is given, which is what lets the price be
        // worked out.
        EXPECT_DOUBLE_EQ(line->Kol(), c.kol) << c.what;
        EXPECT_DOUBLE_EQ(line->Psum(), c.psum) << c.what;
        EXPECT_DOUBLE_EQ(line->PsumNds(), c.psumNds) << c.what;
        EXPECT_DOUBLE_EQ(line->PriceInCur(), c.price) << c.what;
        EXPECT_TRUE(line->GetModified()) << c.what;
    }
}

// The price and the total of a line are worked out on loading, from the quantity, sum and VAT that
// are stored. What is stored must come back as it is, even where it does not agree with the rate.
TEST_F(FinAccountTest, LoadedLinesRebuildOnlyTheUnstoredValues)
{
    // An invoice without lines is stored first, just to have an id for the two rows written by
    // SQL.
    std::unique_ptr<TpdFinAccount> doc(makeInvoice(AccByn, 0, {}));
    const QString acc = QString::number(doc->GetID().toInt());
    // The rows hold the two awkward cases: 9901 has a quantity of 0, and 9902 has a rate of 20 but
    // no VAT.
    exec(QStringLiteral("insert into fin_account_line (acc_line_id, acc_id, kol, psum, psum_nds, rate_nds) values (9901, %1, 0, 30, 6, 20);\n"
                        "insert into fin_account_line (acc_line_id, acc_id, kol, psum, psum_nds, rate_nds) values (9902, %1, 2, 30, 0, 20)")
             .arg(acc));
    std::unique_ptr<TpdFinAccount> loaded(new TpdFinAccount(session));
    loaded->Load(doc->GetID());
    TpdFinAccountLineList *lines = loaded->AccountLineList();
    ASSERT_EQ(lines->Count(), 2);
    // The lines may come in either order, so they are told apart by id.
    TpdFinAccountLine *noKol = lines->GetItem(0)->GetID().toInt() == 9901 ? lines->GetItem(0) : lines->GetItem(1);
    TpdFinAccountLine *noVat = noKol == lines->GetItem(0) ? lines->GetItem(1) : lines->GetItem(0);
    // With a quantity of 0 there is nothing to divide by, and the price stays 0.
    EXPECT_EQ(noKol->PriceInCur(), 0);
    // 30 + 6 = 36.
    EXPECT_EQ(noKol->SumWithNDSInCur(), 36);
    // 30 / 2 = 15.
    EXPECT_EQ(noVat->PriceInCur(), 15);
    // Without a stored VAT the total stays 0 and is not set to 30. Nor is the VAT of 6 worked out
    // from the rate.
    EXPECT_EQ(noVat->SumWithNDSInCur(), 0);
    EXPECT_EQ(noVat->PsumNds(), 0);
    // Rebuilding must not mark the lines as modified, or merely opening an invoice would make them
    // look changed.
    EXPECT_FALSE(noKol->GetModified());
    EXPECT_FALSE(noVat->GetModified());
    EXPECT_EQ(noKol->AccId(), doc->GetID());
}

// A line added through the invoice's list knows its invoice: it gets the id and the article at
// once, and its sums are rounded to the places of the invoice's currency.
TEST_F(FinAccountTest, LinesAddedToTheInvoiceTakeItsIdAndArticleAndRoundToItsCurrency)
{
    std::unique_ptr<TpdFinAccount> doc(makeInvoice(AccByn, 0, {}));
    // The article is set before the line is added, because the line takes it over when it is
    // added.
    doc->SetFinArticleID(id(701));
    auto *line = static_cast<TpdFinAccountLine *>(doc->AccountLineList()->AddNew());
    EXPECT_EQ(line->AccId(), doc->GetID());
    EXPECT_EQ(line->FinArticleId(), id(701));
    line->SetRateNds(20);
    line->SetKol(3);
    // 3 x 3.333 = 9.999, which is 10.00 at the two places of BYN. The VAT of 2.00 is what the
    // rounded sum gives.
    line->SetPriceInCur(3.333);
    EXPECT_DOUBLE_EQ(line->Psum(), 10.0);
    EXPECT_DOUBLE_EQ(line->PsumNds(), 2.0);
    doc->Recalc();
    doc->Save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account_line where acc_id = ")
                    + QString::number(doc->GetID().toInt()))
                  .toInt(),
              1);
    // A changed article of the invoice goes to its lines, which are saved at once.
    doc->SetFinArticleID(id(702));
    // The invoice is not saved between the change and this query, so the new article was written
    // by the setter itself.
    EXPECT_EQ(value(QStringLiteral("select fin_article_id from fin_account_line where acc_id = ")
                    + QString::number(doc->GetID().toInt()))
                  .toInt(),
              702);
    // The sums over the list show that the change of article left the amounts alone.
    EXPECT_DOUBLE_EQ(SumLinesPsum(doc->AccountLineList()), 10.0);
    EXPECT_DOUBLE_EQ(SumLinesPsumNds(doc->AccountLineList()), 2.0);
}

// A stored invoice writes a changed article to its lines right away. An invoice without a row has
// no id for them to refer to, so the change has to wait in memory for the save.
TEST_F(FinAccountTest, TheArticleOfAnInvoiceNotStoredYetGoesToItsLinesWithTheInvoice)
{
    std::unique_ptr<TpdFinAccount> doc(new TpdFinAccount(session));
    doc->SetFlowProcessInID(id(7001));
    doc->SetStatus(FlowStatus::InWork);
    doc->SetCurrencyId(id(AccByn));
    // The line is added before the article is set, so the article has to reach a line that already
    // exists.
    auto *line = static_cast<TpdFinAccountLine *>(doc->AccountLineList()->AddNew());
    line->SetKol(1);
    line->SetPriceInCur(10);
    doc->SetFinArticleID(id(701));
    // Nothing may be written yet. The count has no condition, so it would also find a line stored
    // without an invoice.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account_line")).toInt(), 0);
    doc->Save();
    // The condition on both columns shows that the save gave the line the invoice's new id and the
    // waiting article together.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account_line where fin_article_id = 701 and acc_id = ")
                    + QString::number(doc->GetID().toInt()))
                  .toInt(),
              1);
}

// --- header --------------------------------------------------------------------------------------

TEST_F(FinAccountTest, HeaderSetters)
{
    // The change and the expectation are kept as two functions, so that one loop can run setters
    // of quite different kinds on the same starting invoice.
    const struct
    {
        const char *what;
        std::function<void(TpdFinAccount *)> change;
        std::function<void(TpdFinAccount *)> expect;
    } cases[] = {
        {"another supplier clears the contract", [](TpdFinAccount *d) { d->SetOrgFromId(TObjectID::fromInt(9303)); },
         [](TpdFinAccount *d) { EXPECT_TRUE(d->ContractId().isNull()); }},
        {"a supplier's code sets it and clears the contract", [](TpdFinAccount *d) { d->SetOrgFromKod(QStringLiteral("beta")); },
         [](TpdFinAccount *d) {
             // The code is stored as BETA and typed as beta, so the search does not depend on
             // case.
             EXPECT_EQ(d->OrgFromId(), TObjectID::fromInt(9303));
             EXPECT_TRUE(d->ContractId().isNull());
         }},
        {"an unknown code fails and keeps the supplier",
         [](TpdFinAccount *d) {
             // The message is compared in full, and the failure must come before anything is
             // changed: the supplier and the contract are checked next.
             EXPECT_EQ(zelmar::testing::failureText([&] { d->SetOrgFromKod(QStringLiteral("X")); }),
                       QStringLiteral("Организация с кодом 'X' не найдена!"));
         },
         [](TpdFinAccount *d) {
             EXPECT_EQ(d->OrgFromId(), TObjectID::fromInt(9302));
             EXPECT_EQ(d->ContractId(), TObjectID::fromInt(101));
         }},
        {"a name typed as a code loads that organisation", [](TpdFinAccount *d) { d->SetOrgFromName(QStringLiteral("BETA")); },
         [](TpdFinAccount *d) { EXPECT_EQ(d->OrgFromId(), TObjectID::fromInt(9303)); }},
        {"a name matching no code keeps the supplier", [](TpdFinAccount *d) { d->SetOrgFromName(QStringLiteral("НЕТ")); },
         [](TpdFinAccount *d) { EXPECT_EQ(d->OrgFromId(), TObjectID::fromInt(9302)); }},
        {"a posting date with lines keeps the rate",
         [](TpdFinAccount *d) {
             // A rate typed by hand has to survive a later posting date once the invoice has
             // lines, because their sums may already have been counted with it.
             d->SetCourse(2.5);
             d->SetDatWire(day(1, 2, 2024));
         },
         [](TpdFinAccount *d) { EXPECT_DOUBLE_EQ(d->Course(), 2.5); }},
        {"a currency code replaces the currency", [](TpdFinAccount *d) { d->SetCurrencyKod(QStringLiteral("usd")); },
         [](TpdFinAccount *d) { EXPECT_EQ(d->CurrencyId(), TObjectID::fromInt(AccUsd)); }},
        {"an unknown currency code keeps the currency", [](TpdFinAccount *d) { d->SetCurrencyKod(QStringLiteral("ZZZ")); },
         [](TpdFinAccount *d) { EXPECT_EQ(d->CurrencyId(), TObjectID::fromInt(AccByn)); }},
        {"an article's code loads it", [](TpdFinAccount *d) { d->SetFinArticleShortName(QStringLiteral("a2")); },
         [](TpdFinAccount *d) { EXPECT_EQ(d->FinArticleID(), TObjectID::fromInt(702)); }},
        {"the VAT total is stored rounded", [](TpdFinAccount *d) { d->SetPsumNds(6.006); },
         [](TpdFinAccount *d) { EXPECT_DOUBLE_EQ(d->PsumNds(), 6.01); }},
        {"texts of the invoice", [](TpdFinAccount *d) { d->SetDat(day(5, 3, 2024)); },
         [](TpdFinAccount *d) {
             // The two texts use different numbers: the export text has the registration number
             // 17/A, the display text the document number 7 together with the supplier's name.
             EXPECT_EQ(d->GetExportDescription(), QStringLiteral("№ 17/A от 05.03.2024"));
             EXPECT_EQ(d->GetDisplayText(), QStringLiteral("_АЛЬФА_05.03.2024_№7"));
             EXPECT_EQ(d->OrgCommonName(), QStringLiteral("АЛЬФА"));
         }},
    };
    for (const auto &c : cases) {
        // Each case starts from a new invoice with contract 101 and one line. The contract is
        // there to be cleared, and the line is what makes a new posting date keep the rate.
        std::unique_ptr<TpdFinAccount> doc(makeInvoice(AccByn, 101, {10}));
        c.change(doc.get());
        SCOPED_TRACE(c.what);
        c.expect(doc.get());
    }
}

// Setting a supplier normally clears the contract. Loading fills both, so it must not let that
// rule remove the contract just read.
TEST_F(FinAccountTest, LoadingKeepsTheContractAndAPostingDateWithoutLinesTakesTheRate)
{
    std::unique_ptr<TpdFinAccount> doc(makeInvoice(AccUsd, 102, {}));
    std::unique_ptr<TpdFinAccount> loaded(new TpdFinAccount(session));
    loaded->Load(doc->GetID());
    EXPECT_EQ(loaded->OrgFromId(), id(9302));
    EXPECT_EQ(loaded->ContractId(), id(102));
    // No rate is stored for 20 January itself, so the one valid since 1 January, 3.0, is taken.
    loaded->SetDatWire(day(20, 1, 2024));
    EXPECT_DOUBLE_EQ(loaded->Course(), 3.0);
}

// --- close and reopen ----------------------------------------------------------------------------

TEST_F(FinAccountTest, CloseAndReopenKeepTheContractsInvoicedSum)
{
    // With the reverse setting the rate of USD is stored as 1/3 USD per BYN.
    const struct
    {
        // The amount added is in the contract's currency. With a rate of 3.0, an invoice of 300
        // USD adds 900 to a contract in BYN, and one of 300 BYN adds 100 to a contract in USD. The
        // reverse setting changes how the rate is stored and must not change these results.
        const char *what;
        bool reverse;
        qint64 currency, contract;
        double added;
    } cases[] = {
        {"equal currencies add the total", false, AccByn, 101, 300},
        {"a total in USD at 3.0 on a contract in BYN adds 300 x 3", false, AccUsd, 101, 900},
        {"a total in BYN on a contract in USD at 3.0 adds 300 / 3", false, AccByn, 102, 100},
        {"reverse: equal currencies add the total", true, AccByn, 101, 300},
        {"reverse: a total in USD on a contract in BYN adds 300 x 3", true, AccUsd, 101, 900},
        {"reverse: a total in BYN on a contract in USD adds 300 / 3", true, AccByn, 102, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The setting belongs to the session and stays on, so it is written for each case, along
        // with the rate that suits it.
        SetUseReverseCourse(session, c.reverse);
        // Seventeen significant digits bring 1/3 back as the same double. The usual six would
        // store 0.333333, and 300 divided by that is 900.0009, which the comparison below would
        // refuse.
        exec(QStringLiteral("update currency_kurs set kurs = %1 where id = 9201").arg(c.reverse ? 1 / 3.0 : 3.0, 0, 'g', 17));
        // The cases share two contracts, so the result is measured against the sum found here and
        // not against zero.
        const double before = contractSum(c.contract);
        std::unique_ptr<TpdFinAccount> doc(makeInvoice(c.currency, c.contract, {100, 150}));
        // The lines give 250 and VAT of 50. The amounts in the table assume this total, so a
        // different one stops the test here.
        ASSERT_DOUBLE_EQ(doc->Psum() + doc->PsumNds(), 300);
        ASSERT_TRUE(doc->CloseDoc());
        EXPECT_EQ(doc->Status(), FlowStatus::Closed);
        EXPECT_DOUBLE_EQ(contractSum(c.contract), before + c.added);
        // Closing again is refused and counts nothing twice.
        EXPECT_EQ(zelmar::testing::failureText([&] { doc->CloseDoc(); }),
                  QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
        // The contract must be untouched by the refused close, so the refusal has to come before
        // the sum is added.
        EXPECT_DOUBLE_EQ(contractSum(c.contract), before + c.added);
        doc->OpenDoc();
        EXPECT_EQ(doc->Status(), FlowStatus::InWork);
        // Reopening takes off exactly what the close added, so converting there and back leaves no
        // remainder.
        EXPECT_DOUBLE_EQ(contractSum(c.contract), before);
        // Reopening an invoice in work takes nothing off.
        doc->OpenDoc();
        EXPECT_DOUBLE_EQ(contractSum(c.contract), before);
    }
}

// The first half lets a close procedure fail after the invoice was stored; the second closes
// normally. Together they show that neither the close nor its failure ends the transaction: that
// stays with the caller.
TEST_F(FinAccountTest, AFailedCloseLeavesTheContractAsCommittedAndASuccessfulOneShowsOnlyOnCommit)
{
    // The name ties the procedure to the row of process 7002, so an invoice of that process runs
    // it on closing. The factory is a single shared instance, so the registration is not bound to
    // this test's objects.
    TFlowCloseFactory::Instance()->RegisterProc(
        QStringLiteral("BOOM93"), [](TPDObject *, TObjectID, bool &) -> bool { throw EFWError(QStringLiteral("сбой")); },
        QString(), nullptr, QString());
    std::unique_ptr<TpdFinAccount> failing(makeInvoice(AccUsd, 101, {100, 150}, 7002));
    // The invoice is committed first, so that the rollback below undoes the attempted close and
    // not the invoice itself.
    session->Commit();
    EXPECT_EQ(zelmar::testing::failureText([&] { failing->CloseDoc(); }), QStringLiteral("сбой"));
    // The rollback is done by the test, standing in for the caller, since a failed close leaves
    // the transaction open.
    session->Rollback();
    EXPECT_DOUBLE_EQ(committedContractSum(101), 0);
    // The status is read back as committed, to show that the invoice is still in work along with
    // its untouched contract.
    EXPECT_EQ(scalar(QStringLiteral("select status from fin_account where acc_id = ")
                     + QString::number(failing->GetID().toInt()))
                  .toInt(),
              FlowStatus::InWork);
    // The contract in memory has its sum back: saving the invoice writes nothing wrong.
    EXPECT_DOUBLE_EQ(failing->Contract()->PSumAccount(), 0);

    // This invoice uses the default process 7001, which has no procedure that could fail.
    std::unique_ptr<TpdFinAccount> doc(makeInvoice(AccUsd, 101, {100, 150}));
    session->Commit();
    ASSERT_TRUE(doc->CloseDoc());
    // The close has succeeded, but other transactions still see the old sum.
    EXPECT_DOUBLE_EQ(committedContractSum(101), 0);
    session->Commit();
    // The total of 300 USD at 3.0, now visible to others.
    EXPECT_DOUBLE_EQ(committedContractSum(101), 900);
    EXPECT_EQ(scalar(QStringLiteral("select status from fin_account where acc_id = ")
                     + QString::number(doc->GetID().toInt()))
                  .toInt(),
              FlowStatus::Closed);
}

// --- copy, delete, debt control ------------------------------------------------------------------

TEST_F(FinAccountTest, ACopyIsANewInvoiceOfTheWorkDateWithCopiedLines)
{
    // The work date is set before the copy because the copy is dated with it and not with the
    // source's 15 January.
    SetDateWork(session, day(12, 3, 2024));
    std::unique_ptr<TpdFinAccount> src(makeInvoice(AccByn, 101, {100, 150}));
    // The record and the blank are filled in on purpose: on an empty source, a copy that wrongly
    // took them over would go unnoticed.
    src->SetMoneyControlID(id(801));
    src->SetBlankNum(QStringLiteral("B-1"));
    src->SetBlankSeries(QStringLiteral("AA"));
    src->Save();
    session->Commit();

    std::unique_ptr<TpdFinAccount> copy(new TpdFinAccount(session));
    copy->CopyFrom(src.get());
    // What identifies the source or ties it to its settlement is not taken over: number, record,
    // blank number and posting date. The blank's series is kept.
    EXPECT_NE(copy->Num(), src->Num());
    EXPECT_TRUE(copy->MoneyControlID().isNull());
    EXPECT_TRUE(copy->BlankNum().isEmpty());
    EXPECT_EQ(copy->BlankSeries(), QStringLiteral("AA"));
    EXPECT_TRUE(copy->DatWire().isNull());
    EXPECT_EQ(copy->Dat().toDate(), QDate(2024, 3, 12));
    // The copy starts in work, so it can be edited and closed on its own.
    EXPECT_EQ(copy->Status(), FlowStatus::InWork);
    copy->Save();
    ASSERT_TRUE(copy->HasID());
    EXPECT_NE(copy->GetID(), src->GetID());
    // The tail of the statement is shared by the count and the sum, so both look at the copy's
    // lines.
    const QString where = QStringLiteral(" from fin_account_line where acc_id = ") + QString::number(copy->GetID().toInt());
    EXPECT_EQ(value(QStringLiteral("select count(*)") + where).toInt(), 2);
    // 100 + 150, the sums without VAT.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(psum)") + where).toDouble(), 250);
    // The source keeps its own lines.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account_line where acc_id = ")
                    + QString::number(src->GetID().toInt()))
                  .toInt(),
              2);
}

// The put document is filled from the invoice, with the supplier as its organisation, since on a
// received invoice the counterparty is the sender.
TEST_F(FinAccountTest, DeleteTakesTheLinesAndThePutDocDescribesTheInvoice)
{
    std::unique_ptr<TpdFinAccount> doc(makeInvoice(AccByn, 101, {100}));
    doc->SetMoneyControlID(id(801));
    std::unique_ptr<TPutDoc> put(doc->CreatePutDoc());
    EXPECT_EQ(put->OrgId, id(9302));
    EXPECT_EQ(put->FlowProcessInId, id(7001));
    EXPECT_EQ(put->NumReg, QStringLiteral("17/A"));
    EXPECT_EQ(put->DocId, doc->GetID());
    // This is the sum without VAT; with it the amount would be 120.
    EXPECT_DOUBLE_EQ(put->PSum, 100);
    EXPECT_EQ(put->MoneyControlId(), id(801));
    // Filling the new document must not leave it marked as changed by a user.
    EXPECT_FALSE(put->GetModified());
    put.reset();

    // The id is kept aside so that the queries after the delete do not depend on what the deleted
    // object still holds.
    const TObjectID accId = doc->GetID();
    doc->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account_line where acc_id = ")
                    + QString::number(accId.toInt()))
                  .toInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account where acc_id = ") + QString::number(accId.toInt()))
                  .toInt(),
              0);
}

// --- queries -------------------------------------------------------------------------------------

TEST_F(FinAccountTest, PeriodQueryAppliesTheWorkPeriodAndTheCallersWhere)
{
    // The work period is session state, so the same query gives different results as the period is
    // moved around one invoice.
    auto *m = mapper<TdmFinAccount>(&TpdFinAccount::staticMetaObject);
    // No period has been set in this test yet, so each of the two missing bounds appears in the
    // text as a neutral "0=0" before the caller's condition.
    QList<Statement> statements = statementsDuring([&] { m->OpenByPeriodWhere(QStringLiteral("org_from_id = 9302")); });
    // Other statements may run alongside, so those that do not mention the invoice table are
    // skipped before the exact comparison.
    QStringList texts;
    for (const Statement &st : statements)
        if (st.text.contains(QLatin1String("fin_account")))
            texts << st.text;
    EXPECT_EQ(texts, QStringList{QStringLiteral("SELECT * FROM fin_account where 0=0 and 0=0 and org_from_id = 9302")});

    std::unique_ptr<TpdFinAccount> jan(makeInvoice(AccByn, 0, {10}));
    // The invoice belongs to 15 January, so a period covering February must not find it.
    SetDateWPeriod(session, day(1, 2, 2024), day(29, 2, 2024));
    std::unique_ptr<TpdFinAccountList> none(TpdFinAccountList::CreateByPeriodWhere(session, QStringLiteral("0=0")));
    EXPECT_EQ(none->Count(), 0);
    // An empty end leaves the period open to the right, and the invoice is found again.
    SetDateWPeriod(session, day(1, 1, 2024), TDateTime());
    std::unique_ptr<TpdFinAccountList> some(TpdFinAccountList::CreateByPeriodWhere(session, QStringLiteral("0=0")));
    EXPECT_EQ(some->Count(), 1);
    // The check in memory has to agree with the query: 15 January is after the start, and 31
    // December 2023 is the day before it.
    EXPECT_TRUE(IsInWorkPeriod(jan.get(), day(15, 1, 2024)));
    EXPECT_FALSE(IsInWorkPeriod(jan.get(), day(31, 12, 2023)));

    // The filter begins with " and ", so it is meant to be appended to a condition that is already
    // there and cannot stand alone.
    EXPECT_EQ(TpdFinAccount::GetTreeFilter(session, id(12)),
              QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id = 12)"));
}

// Both days of the period count, unlike the contracts' work period, where a contract that merely
// touches a bound is out.
TEST_F(FinAccountTest, ClosedByWirePeriodTakesExportedAndFailedExportsOfTheDays)
{
    // The rows put one invoice on each edge of the period and one a day after it, and give the
    // remaining dates in the middle to different statuses. A wrong comparison or a missing status
    // therefore changes the list of ids.
    exec(QStringLiteral(
        "insert into fin_account (acc_id, status, dat_wire) values (9801, 3, '2024-01-01');\n"
        "insert into fin_account (acc_id, status, dat_wire) values (9802, 4, '2024-01-31');\n"
        "insert into fin_account (acc_id, status, dat_wire) values (9803, 4, '2024-01-15');\n"
        "insert into fin_account (acc_id, status, dat_wire) values (9804, 1, '2024-01-15');\n"
        "insert into fin_account (acc_id, status, dat_wire) values (9805, 4, '2024-02-01');\n"
        "insert into fin_account (acc_id, status, dat_wire) values (9806, 2, '2024-01-15')"));
    auto *m = mapper<TdmFinAccount>(&TpdFinAccount::staticMetaObject);
    QList<Statement> statements =
        statementsDuring([&] { m->OpenClosedByWirePeriod(day(1, 1, 2024), day(31, 1, 2024)); });
    ASSERT_FALSE(statements.isEmpty());
    // The text is compared character by character, including its double spaces and the dates
    // written as day.month.year, so any change to how the statement is put together has to be
    // repeated here.
    EXPECT_EQ(statements.last().text, QStringLiteral("SELECT * FROM fin_account where dat_wire <= '31.01.2024' and  "
                                                      "dat_wire >= '01.01.2024' and (  status = 4 or status = 3)"));
    QList<qint64> ids = fetchIds(m, &TpdFinAccount::staticMetaObject);
    std::sort(ids.begin(), ids.end());
    // 9801 and 9802 lie on the first and last day and are in. 9805 is a day late, and 9804 and
    // 9806 have the right date but statuses 1 and 2.
    EXPECT_EQ(ids, (QList<qint64>{9801, 9802, 9803}));
}
