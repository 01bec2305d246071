// The allocation money documents, their lines with the debt-control records they bind or
// open, the cashier-report guard and the kinds, on Firebird with rates written by hand; and the
// conversions of the finance documents under both settings of the reverse rates.
#include "finance_fixture.h"

#include <finance/model/fin_kassir_doc.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_money_doc2_kinds.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/tests/db_fixture.h>

#include <functional>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN is the national currency (rate 1), USD 2.0 and EUR 4.0 from 1 January 2026 (rate type 2).
// Own organisation 9301, counterparty 9302. Records: 801 an invoice of 9302 owing 100 BYN on
// contract 101, 802 the same owing 100 USD. Articles 701 revenue, 702 VAT, 703 incoming VAT,
// 704 bank commission. Employee 9501 is a cash holder.
const char *const AllocationRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9102, 'EUR', 'Евро', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-01-01', 9101, 2, 2.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2026-01-01', 9102, 2, 4.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9203, '2026-01-01', 9104, 2, 1.0, 1);
insert into employes (id, tabnum, kod) values (9501, '1', '1');
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 0, null, 1, '2026-01-02', '12', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (102, 0, null, 2, '2026-01-02', '13', 9302, 9104, 0, 0);
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, '1', 'Выручка', 'ВЫР');
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (702, 0, '2', 'НДС', 'НДС');
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (703, 0, '3', 'НДС входящий', 'НДСВ');
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (704, 0, '4', 'Комиссия банка', 'КБ');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc, info) values (801, 9104, -100, -100, 1, 9302, 101, '2026-01-10', 'С-1', 'Счёт 1');
insert into money_control (money_control_id, currency_id, psum_account, psum_ost, type_dk, org_id, contract_id, dat_invoice, num_doc, info) values (802, 9101, -100, -100, 1, 9302, 101, '2026-01-10', 'С-2', 'Счёт 2');
)";

// The same ids as in AllocationRows, written out a second time; a changed id there must change
// here too. Some checks still use the plain number 9102 for EUR.
constexpr qint64 AllocUsd = 9101, AllocEur = 9102, AllocByn = 9104;

// Debt-control records listed here cannot be written any more.
const char *const RecordBlock = "CREATE TABLE test_record_block (money_control_id NUMERIC(18,0) NOT NULL PRIMARY KEY)";
// Firebird checks this on insert and update of money_control, so listing an id leaves the existing
// row as it is and makes the next write to it fail. The constraint name matters: the rollback test
// looks for it in the error text.
const char *const RecordBlocked = "ALTER TABLE money_control ADD CONSTRAINT test_record_blocked CHECK (NOT EXISTS "
                                  "(SELECT 1 FROM test_record_block b WHERE b.money_control_id = money_control.money_control_id))";

// Base of both suites in this file. Each test starts from AllocationRows, the reverse setting on,
// and helpers that make saved documents and unsaved lines. Document objects belong to the test,
// lines to their document.
class AllocationTest : public FinanceTest
{
protected:
    // The extra statements must be in place before the base set-up runs and are cleared straight
    // after it, so they do not stay set for another suite run later in the same process.
    // AllocationRatesTest inherits this and goes through the same steps.
    static void SetUpTestSuite()
    {
        zelmar::testing::DbTest::extraDdl() = {QString::fromLatin1(RecordBlock), QString::fromLatin1(RecordBlocked)};
        FinanceTest::SetUpTestSuite();
        zelmar::testing::DbTest::extraDdl().clear();
    }

    // The base set-up comes first, since everything below works through its session. The rows go
    // in before the settings that name them: 9104 as national currency, 9101 as base currency,
    // 9301 as own organisation. With the reverse setting on, a stored rate of 2 means 2 units per
    // BYN, so national sums are divided by the rate.
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(AllocationRows));
        SetNdeCurrencyID(session, id(AllocByn));
        SetBaseCurrencyID(session, id(AllocUsd));
        SetUseReverseCourse(session, true);
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    // Returns a saved document in work that the caller owns; the callers put it in a unique_ptr.
    // Distrib "T" puts it in allocation mode, "F" leaves it outside; typeOpl 0 is a cash document,
    // 1 a bank one. Date and currency are set before the sum, because they decide the day's rate
    // by which the sum becomes national: 100 USD on 15 January use the rate of 1 January.
    template<class Doc = TpdFinMoneyDoc2>
    Doc *makeDoc(double psum, const QString &distrib = QStringLiteral("T"), int typeOpl = 1, qint64 currency = AllocByn)
    {
        auto *doc = new Doc(session);
        doc->TypeOpl()->SetValueIndex(typeOpl);
        doc->SetStatus(FlowStatus::InWork);
        doc->SetNum(++lastNum);
        doc->SetDat(day(15, 1, 2026));
        doc->SetCurrencyId(id(currency));
        doc->SetOrgId(id(9302));
        doc->SetDistrib(distrib);
        doc->SetPsum(psum);
        doc->SetModified(true);
        doc->Save();
        return doc;
    }
    // The line belongs to the document's list and must not be deleted by the test. It starts with
    // the document's currency, rate and date, is not saved, and is bound to no record until a
    // setter does it. The cast is unchecked, so the document's list has to create lines of this
    // class.
    TpdFinMoneyLine2Org *addLine(TpdFinMoneyDoc2 *doc)
    {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
        line->SetCurrencyId(doc->CurrencyId());
        line->SetCourse(doc->Course());
        line->SetDat(doc->Dat());
        return line;
    }
    // Reads the column from the database and not from an object in memory. An expectation on it
    // therefore shows that the setter or Delete before it has already written its result.
    double stored(const QString &sql) { return value(sql).toDouble(); }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    // Points a setting, such as the VAT article, at a row of AllocationRows. The article object
    // lives just for this call, so the setter must not keep the pointer. Call it before adding the
    // lines whose article it is meant to mark as special.
    void article(void (*setter)(TDMSession *, TpdArticle *), qint64 articleId)
    {
        std::unique_ptr<TpdArticle> a(new TpdArticle(session));
        a->Load(id(articleId));
        setter(session, a.get());
    }

    // GoogleTest builds a new fixture object for each test, so the numbers start at 1 again every
    // time and differ between the documents of one test.
    double lastNum = 0;
};

} // namespace

// ---- document sums

TEST_F(AllocationTest, ACashDocumentIgnoresASumBeyondTheCurrencyDigitsABankDocumentStoresAndRounds)
{
    std::unique_ptr<TpdFinMoneyDoc2> cash(makeDoc(100, QStringLiteral("F"), 0));
    // Cleared after makeDoc so that the flag can be set again by SetPsum alone. BYN has 2 digits:
    // 100.001 differs from 100 by less than a cent and the cash document drops the edit
    // altogether.
    cash->SetModified(false);
    cash->SetPsum(100.001);
    EXPECT_EQ(cash->Psum(), 100);
    EXPECT_FALSE(cash->GetModified()) << "nothing changed, nothing recalculated";

    std::unique_ptr<TpdFinMoneyDoc2> bank(makeDoc(100, QStringLiteral("F"), 1));
    bank->SetModified(false);
    // The bank document takes the edit: 100.006 becomes 100.01, and the national sum is computed
    // from the rounded figure, not from 100.006.
    bank->SetPsum(100.006);
    EXPECT_TRUE(bank->GetModified());
    EXPECT_EQ(bank->Psum(), 100.01);
    EXPECT_DOUBLE_EQ(bank->PSumCurr(), 100.01) << "the national sum follows at rate 1";
}

TEST_F(AllocationTest, TheVatRateIsRoundedHalfAwayFromZeroAndTheVatFollows)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(118));
    // 18.005 has no exact binary form, so a plain rounding may fall to 18.00; the expected result
    // is 18.01. The VAT is contained in the sum, not added to it: 118 × 18.01 / 118.01 = 18.0085,
    // which is 18.01 in BYN.
    doc->SetRateNds(18.005);
    EXPECT_EQ(doc->RateNds(), 18.01);
    EXPECT_EQ(doc->PsumNds(), doc->Currency()->RoundSum(18.01 * 118 / 118.01));
}

TEST_F(AllocationTest, WireKursIsZeroWithoutSumAndTheNationalRatioOtherwise)
{
    // With a sum of 0 there is nothing to divide by, and the wire rate is 0. Otherwise it is the
    // national sum divided by the document's sum: 5 BYN / 10 USD = 0.5.
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(0, QStringLiteral("F"), 1, AllocUsd));
    EXPECT_EQ(doc->WireKurs(), 0);
    doc->SetPsum(10);
    EXPECT_EQ(doc->Course(), 2.0);
    // USE_REVERSE_COURSE on: the rate 2 is 2 USD per BYN, so 10 USD are 5 BYN.
    EXPECT_DOUBLE_EQ(doc->PSumCurr(), 5);
    EXPECT_DOUBLE_EQ(doc->WireKurs(), 0.5);
    SetUseReverseCourse(session, false);
    // A new sum is set after the switch, because the national sum is worked out when the sum
    // changes. The stored rate stays 2 and is now multiplied: 20 × 2 = 40.
    doc->SetPsum(20);
    EXPECT_DOUBLE_EQ(doc->PSumCurr(), 40) << "off: 2 BYN per USD, 20 USD are 40 BYN";
}

TEST_F(AllocationTest, ANewOwnOrganisationClearsTheHolderOfABankDocumentButNotOfTheGoodsVariant)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(10));
    std::unique_ptr<TpdFinMoneyDoc2Tov> tov(makeDoc<TpdFinMoneyDoc2Tov>(10));
    // The holder has to be set before the organisation, since it is the change of organisation
    // that clears it. Both kinds go through the same two calls by base pointer, so the different
    // outcome comes from the class alone.
    for (TpdFinMoneyDoc2 *d : {static_cast<TpdFinMoneyDoc2 *>(doc.get()), static_cast<TpdFinMoneyDoc2 *>(tov.get())}) {
        d->SetMolTgtId(id(9501));
        d->SetOrgSobstvID(id(9301));
    }
    EXPECT_TRUE(doc->MolTgtId().isNull());
    EXPECT_EQ(tov->MolTgtId(), id(9501));
}

TEST_F(AllocationTest, TheRemainderCountsOnlyBoundOrPrepaymentLinesInAllocationModeAndEveryLineOtherwise)
{
    // Without this setting article 702 would be an ordinary article, and its line would count in
    // the remainder like the prepayment does.
    article(SetFinArticleNds, 702);
    std::unique_ptr<TpdFinMoneyDoc2> alloc(makeDoc(100));
    TpdFinMoneyLine2Org *vat = addLine(alloc.get());
    vat->SetFinArticleID(id(702));
    vat->SetPsumIn(30);
    TpdFinMoneyLine2Org *bound = addLine(alloc.get());
    // Binding takes the smaller of the debt, 100, and what the other lines leave free, 100 - 30 =
    // 70. Here the VAT line does count, unlike in CalcRest below.
    bound->SetMoneyControlId(id(801));
    EXPECT_EQ(bound->PsumIn(), 70) << "the free part of the document";
    TpdFinMoneyLine2Org *prepay = addLine(alloc.get());
    prepay->SetFinArticleID(id(701));
    prepay->SetPsumCur(5);
    EXPECT_TRUE(prepay->IsPrePay);
    // CalcRest counts the lines only while the document is marked as modified. It gives 100 - 70 -
    // 5 = 25; the VAT line's 30 is left out, which is why the three lines may come to 105 in a
    // document of 100.
    alloc->SetModified(true);
    EXPECT_EQ(alloc->CalcRest(), 25) << "the VAT line does not count";

    std::unique_ptr<TpdFinMoneyDoc2> plain(makeDoc(100, QStringLiteral("F")));
    // The 30 goes on the VAT article and the 50 on the revenue article. Outside allocation mode
    // the article makes no difference: 100 - 30 - 50 = 20.
    for (double sum : {30.0, 50.0}) {
        TpdFinMoneyLine2Org *line = addLine(plain.get());
        line->SetFinArticleID(id(sum == 30 ? 702 : 701));
        line->SetPsumIn(sum);
    }
    plain->SetModified(true);
    EXPECT_EQ(plain->CalcRest(), 20) << "every line counts";
    plain->SetModified(false);
    plain->SetPSumOst(7);
    // The flag is cleared again after the setter, so that CalcRest returns the stored 7 and does
    // not count the lines, which would give 20.
    plain->SetModified(false);
    EXPECT_EQ(plain->CalcRest(), 7) << "an unmodified document reports the stored remainder";
}

// ---- lines

TEST_F(AllocationTest, TheLineRemainderTakesOffTheBankCommissionAndTheVat)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(100, QStringLiteral("F")));
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetPsumIn(100);
    // Despite its name the field holds an amount, not a percentage: 100 - 2 - 16.67 = 81.33. With
    // a sum of 100 the two cannot be told apart; the credit check test below has 10 here for 2
    // percent of 500.
    line->SetPsumBankPercent(2);
    line->SetPsumNds(16.67);
    EXPECT_DOUBLE_EQ(line->PSumOst(), 81.33);
    EXPECT_EQ(line->LineType(), QStringLiteral("Задолженность"));
    // A line made outside any document's list has an owner of its own here and reports an empty
    // type, where the line inside a document reports one.
    std::unique_ptr<TpdFinMoneyLine2Org> alone(new TpdFinMoneyLine2Org(session));
    EXPECT_TRUE(alone->LineType().isEmpty());
}

TEST_F(AllocationTest, BindingTakesTheDebtCappedByTheFreePartNeverNegative)
{
    // The expected sum is the debt of 100 capped by psum - others, with 0 as the floor: 150 - 90 =
    // 60 gives 60, and 150 - 200 = -50 gives 0, not a negative sum.
    const struct
    {
        const char *name;
        double psum;
        double others; // sum of another line already in the document
        double expected;
    } cases[] = {
        {"the whole debt fits", 150, 0, 100},
        {"the free part only", 150, 90, 60},
        {"nothing free", 150, 150, 0},
        {"others above Psum", 150, 200, 0},
    };
    // Raised before each use, so the cases take 811 to 814, clear of 801 and 802. Rows of an
    // earlier case stay in the database; a shared record would already be partly paid when the
    // next case binds it.
    int record = 810;
    for (const auto &c : cases) {
        // A record of its own per case, owing 100 BYN.
        ++record;
        exec(QStringLiteral("insert into money_control (money_control_id, currency_id, psum_account, psum_ost, "
                            "type_dk, org_id, contract_id, dat_invoice, num_doc, info) values "
                            "(%1, 9104, -100, -100, 1, 9302, 101, '2026-01-10', 'С', 'Счёт 1')")
                 .arg(record));
        std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(c.psum));
        // Saved before the line under test is added, so the binding finds this sum already used up
        // in the document.
        if (c.others != 0) {
            TpdFinMoneyLine2Org *other = addLine(doc.get());
            other->SetFinArticleID(id(701));
            other->SetPsumIn(c.others);
            other->Save();
        }
        TpdFinMoneyLine2Org *line = addLine(doc.get());
        line->SetMoneyControlId(id(record));
        EXPECT_EQ(line->PsumIn(), c.expected) << c.name;
        EXPECT_GE(line->PsumIn(), 0) << c.name;
        EXPECT_EQ(line->MoneyControlId(), id(record)) << c.name;
        EXPECT_EQ(line->ContractId(), id(101)) << c.name;
        EXPECT_EQ(line->Info(), QStringLiteral("Счёт 1")) << c.name;
        // The line is not saved by the test: binding alone has to write the record. A debt owed to
        // the own organisation is stored as a negative sum, so a payment raises it towards 0: 60
        // paid leaves 60 - 100 = -40.
        EXPECT_DOUBLE_EQ(
            stored(QStringLiteral("select psum_ost from money_control where money_control_id = %1").arg(record)),
            c.expected - 100)
            << c.name;
    }
}

TEST_F(AllocationTest, AnOutgoingDocumentWithoutSumTakesTheWholeRemainder)
{
    // Turns invoice 801 round into a debt of the own organisation: type_dk 2 goes with positive
    // sums, where the receivable rows have type_dk 1 and negative ones.
    exec(QStringLiteral("update money_control set type_dk = 2, psum_account = 100, psum_ost = 100 where money_control_id = 801"));
    // A sum of 0 here means that no limit is given yet, so the whole remainder of 100 is taken,
    // and it goes into the outgoing column. An incoming document whose sum is used up takes 0
    // instead.
    std::unique_ptr<TpdFinMoneyDoc2Out> doc(makeDoc<TpdFinMoneyDoc2Out>(0));
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetMoneyControlId(id(801));
    EXPECT_EQ(line->PsumOut(), 100);
    EXPECT_EQ(line->PsumIn(), 0);
}

TEST_F(AllocationTest, ARecordInAnotherCurrencyConvertsByTheRatioOfTheRates)
{
    // The sum of 1000 is far above the debt, so the cap by the free part plays no role and the
    // result shows the conversion alone.
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(1000));
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetMoneyControlId(id(802));
    EXPECT_EQ(line->CurrencyId(), id(AllocUsd));
    EXPECT_EQ(line->Course(), 2.0);
    // 100 USD owed; under the reverse setting the rate 2 is 2 USD per BYN, so the document
    // takes 50 BYN, and the line counts them as 100 USD.
    EXPECT_DOUBLE_EQ(line->PsumIn(), 50);
    EXPECT_DOUBLE_EQ(line->PsumCur(), 100);
}

TEST_F(AllocationTest, LinesOfADocumentOutsideAllocationOrInBulkModeOrWithSpecialArticlesAreNeverBound)
{
    article(SetFinArticleNds, 702);
    article(SetArticleBankKom, 704);
    // Setting the line's sum in its currency is the step that opens a prepayment record in an
    // allocating document. Each part below makes the same call with one reason why nothing may be
    // opened.
    std::unique_ptr<TpdFinMoneyDoc2> plain(makeDoc(100, QStringLiteral("F")));
    TpdFinMoneyLine2Org *a = addLine(plain.get());
    a->SetPsumCur(50);
    EXPECT_TRUE(a->MoneyControlId().isNull());
    std::unique_ptr<TpdFinMoneyDoc2> bulk(makeDoc(100));
    bulk->AllocMode = 3;
    TpdFinMoneyLine2Org *b = addLine(bulk.get());
    b->SetPsumCur(50);
    EXPECT_TRUE(b->MoneyControlId().isNull());
    // Back to ordinary allocation, so that from here on the article is the one thing that keeps
    // the lines unbound.
    bulk->AllocMode = 0;
    for (qint64 special : {702, 704}) {
        TpdFinMoneyLine2Org *c = addLine(bulk.get());
        c->SetFinArticleID(id(special));
        c->SetPsumCur(50);
        EXPECT_TRUE(c->MoneyControlId().isNull()) << special;
    }
    // The two records are 801 and 802 from AllocationRows. This also catches a record that was
    // opened but not linked to its line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 2) << "no record was opened";
}

// ---- prepayments

TEST_F(AllocationTest, APrepaymentOpensARecordOfTheDirectionAndIsTakenOffWhenItsSumGoes)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(100));
    // No row with the id 4711 is inserted here; the number is simply followed into ParentId of the
    // record that the prepayment opens.
    doc->SetDocIDPay(id(4711));
    doc->Save();
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetFinArticleID(id(701));
    // The article is set first and the sum second: the sum is what opens the record and links it,
    // before the test saves anything on the line.
    line->SetPsumCur(40);
    ASSERT_FALSE(line->MoneyControlId().isNull());
    EXPECT_TRUE(line->IsPrePay);
    EXPECT_EQ(line->PsumIn(), 40);
    // The id is copied because the line is later unbound and its record deleted, while the last
    // query still has to look for it.
    const TObjectID recordId = line->MoneyControlId();
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    record->Load(recordId);
    EXPECT_EQ(record->TypeDKValue(), 1);
    // A prepayment has no invoice behind it, so the record's own sum is 0 and its remainder is
    // what was paid, +40. An invoice record starts negative and comes up to 0.
    EXPECT_EQ(record->PsumAccount(), 0);
    EXPECT_EQ(record->ParentId(), id(4711));
    EXPECT_EQ(record->PsumOst(), 40);

    // Loaded again, the line's sum taken to 0 deletes the record nothing else pays.
    const TObjectID lineId = line->GetID();
    std::unique_ptr<TpdFinMoneyDoc2> again(new TpdFinMoneyDoc2(session));
    again->Load(doc->GetID());
    TpdFinMoneyLine2Org *loaded = nullptr;
    // The line is looked up by id, so the check does not depend on the order in which the list
    // loads.
    for (int i = 0; i < again->GetLines()->Count(); ++i) {
        auto *l = static_cast<TpdFinMoneyLine2Org *>(again->GetLines()->Item(i));
        if (l->GetID() == lineId)
            loaded = l;
    }
    ASSERT_NE(loaded, nullptr);
    loaded->SetPsumIn(0);
    EXPECT_TRUE(loaded->MoneyControlId().isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1")
                        .arg(recordId.toInt())),
              0);
}

TEST_F(AllocationTest, DeletingALineBoundToAnInvoiceKeepsTheRecordWithItsRemainderRecomputed)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(60));
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetMoneyControlId(id(801));
    ASSERT_DOUBLE_EQ(stored(QStringLiteral("select psum_ost from money_control where money_control_id = 801")), -40);
    // The document of 60 had paid part of the 100, leaving -40. Deleting the line takes that
    // payment back, to -100. The record stays because it carries an invoice sum of its own, unlike
    // a record opened by a prepayment. The line pointer is not used after this.
    line->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = 801")), 1);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_ost from money_control where money_control_id = 801")), -100);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract")), 0);
}

TEST_F(AllocationTest, SyncLineContractsFollowsTheRecordAndLeavesALineWithoutRecordAlone)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(200));
    TpdFinMoneyLine2Org *bound = addLine(doc.get());
    bound->SetMoneyControlId(id(801));
    TpdFinMoneyLine2Org *free = addLine(doc.get());
    free->SetFinArticleID(id(701));
    // This line has no record and gets contract 102 by hand, the same contract the record is moved
    // to below. Both rows must then have 102, and a sync that emptied this line would give a count
    // of 1.
    free->SetContractId(id(102));
    free->Save();
    // The contract is changed on the record alone. The bound line took 101 from it when it was
    // bound and does not follow until SyncLineContracts is called.
    bound->MoneyControl()->SetContractId(id(102));
    bound->MoneyControl()->Save();
    // A second object reads the stored rows, so the sync works from what is in the database and
    // not from the objects edited above. The count after it is taken without a Save, so the sync
    // has to write by itself.
    std::unique_ptr<TpdFinMoneyDoc2> again(new TpdFinMoneyDoc2(session));
    again->Load(doc->GetID());
    again->SyncLineContracts();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc_contract where contract_id = 102")), 2)
        << "the bound line took its record's contract, the other kept its own";
}

TEST_F(AllocationTest, ASharedRecordKeepsItsCurrencyWhenOneLineChangesIt)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(200));
    TpdFinMoneyLine2Org *first = addLine(doc.get());
    first->SetMoneyControlId(id(801));
    // Binding had given this line the whole 100. Cutting it to 10 leaves 90 owing, so the second
    // line has something to take and two lines share the record.
    first->SetPsumIn(10);
    first->Save();
    TpdFinMoneyLine2Org *second = addLine(doc.get());
    second->SetMoneyControlId(id(801));
    second->Save();
    // The change is refused without an error: the line keeps BYN, since a new currency would also
    // apply to the first line's payment on the same record. Callers have to read the currency back
    // to learn whether it was taken.
    second->SetCurrencyId(id(AllocUsd));
    EXPECT_EQ(second->CurrencyId(), id(AllocByn));
    EXPECT_EQ(stored(QStringLiteral("select currency_id from money_control where money_control_id = 801")), AllocByn);
}

// ---- VAT line, balance, copy, reopening

TEST_F(AllocationTest, AddVatLineAddsNothingWithLinesOrWithoutVatButRefreshesTheBalance)
{
    // The line that AddVatLine adds takes its article from this setting, so it must be in place
    // first.
    article(SetFinArticleNdsIn, 703);
    std::unique_ptr<TpdFinMoneyDoc2> none(makeDoc(100, QStringLiteral("F")));
    // A value that no calculation here gives, so the 100 below proves that the call refreshed the
    // balance although it added no line.
    none->SumInKassa = -1;
    none->AddVatLine(true);
    EXPECT_EQ(none->GetLines()->Count(), 0);
    EXPECT_EQ(none->SumInKassa, 100);

    std::unique_ptr<TpdFinMoneyDoc2> vat(makeDoc(120, QStringLiteral("F")));
    // The VAT is contained in the sum: 120 × 20 / 120 = 20, which becomes the sum of the new line.
    vat->SetRateNds(20);
    vat->AddVatLine(true);
    ASSERT_EQ(vat->GetLines()->Count(), 1);
    auto *line = static_cast<TpdFinMoneyLine2Org *>(vat->GetLines()->Item(0));
    EXPECT_EQ(line->PsumIn(), 20);
    EXPECT_EQ(line->FinArticleID(), id(703));
    vat->AddVatLine(true);
    EXPECT_EQ(vat->GetLines()->Count(), 1) << "a document with lines gets none";
}

TEST_F(AllocationTest, TheBalanceWithOstByStatusIgnoresDocumentsInWork)
{
    for (int status : {FlowStatus::InWork, FlowStatus::Closed}) {
        std::unique_ptr<TpdFinMoneyDoc2> other(makeDoc(50, QStringLiteral("F"), 0));
        other->SetMolTgtId(id(9501));
        other->SetStatus(status);
        // Recalc brings the signed document sum up to date before it is stored. The balance is
        // gathered over the holder's documents, so both are saved with holder 9501.
        other->Recalc();
        other->Save();
    }
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(10, QStringLiteral("F"), 0));
    doc->SetMolTgtId(id(9501));
    doc->Recalc();
    doc->Save();
    // 50 in work + 50 closed + the document's own 10. With the setting on, the 50 in work drops
    // out and 60 remains; the own 10 still counts although this document is in work too.
    EXPECT_EQ(doc->CalcSumInKassa(), 110);
    SetOstByStatus(session, true);
    EXPECT_EQ(doc->CalcSumInKassa(), 60);
}

TEST_F(AllocationTest, ACopyInAllocationModeHasNoLinesOtherwiseTheLinesAreCopied)
{
    // The same source is copied in both modes. In allocation mode a copied line would pay a second
    // time what the original already covers, so the copy starts empty.
    for (const QString &distrib : {QStringLiteral("T"), QStringLiteral("F")}) {
        std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(100, distrib));
        TpdFinMoneyLine2Org *line = addLine(doc.get());
        line->SetFinArticleID(id(701));
        line->SetPsumIn(100);
        line->Save();
        std::unique_ptr<TpdFinMoneyDoc2> copy(new TpdFinMoneyDoc2(session));
        copy->CopyFrom(doc.get());
        EXPECT_EQ(copy->GetLines()->Count(), distrib == QStringLiteral("T") ? 0 : 1) << distrib.toStdString();
        EXPECT_EQ(copy->Status(), FlowStatus::InWork);
    }
}

TEST_F(AllocationTest, ReopeningADocumentOfAClosedCashierReportIsRefusedAndChangesNothing)
{
    auto *proc = new TpdProcessIn(session);
    proc->SetKod(QStringLiteral("KASSA"));
    proc->SetName(QStringLiteral("Отчет кассира"));
    proc->SetModified(true);
    proc->Save();
    exec(QStringLiteral("insert into fin_kassir_doc (fin_kassir_doc_id, status, flow_process_in_id, dat, num, numstr, "
                        "type_opl, mol_id, currency_id) values (9901, 2, %1, '2026-01-20', 7, '7', 0, 9501, 9104);\n"
                        "insert into fin_kassir_line (fin_kassir_line_id, fin_kassir_doc_id, psum_curr_out, currency_id) "
                        "values (9902, 9901, 500, 9104)")
             .arg(proc->GetID().toInt()));
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(10, QStringLiteral("F"), 0));
    // The link to a line of the report is what blocks reopening, not the closed status by itself.
    // Number and date in the message come from the report, not from the document.
    doc->SetFinKassirLineId(id(9902));
    doc->SetStatus(FlowStatus::Closed);
    doc->Save();
    // Caught by hand to compare the whole message. The status is read from the database
    // afterwards, to show that the refusal came before anything was written.
    try {
        doc->OpenDoc();
        FAIL() << "reopened";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Документ включен в Отчет кассира № 7 от 20.01.2026. Возобновление невозможно."));
    }
    EXPECT_EQ(count(QStringLiteral("select status from fin_money_doc where money_doc_id = %1").arg(doc->GetID().toInt())), 2);

    // The closed report before a later document gives its closing balance.
    std::unique_ptr<TpdFinMoneyDoc2> later(makeDoc(5, QStringLiteral("F"), 0));
    later->SetMolTgtId(id(9501));
    // makeDoc dates documents 15 January, before the report. Moved to the 25th, the document
    // builds on the report's closing balance: 500 + 5 = 505.
    later->SetDat(day(25, 1, 2026));
    EXPECT_EQ(later->CalcSumInKassa(), 505);
}

TEST_F(AllocationTest, ATransferTakesOverItsParentWhichKeepsItsSumsAndLinesButNoRecords)
{
    std::unique_ptr<TpdFinMoneyDoc2> parent(makeDoc(150));
    parent->SetRem(QStringLiteral("Оплата по счёту С-1"));
    parent->SetFoundation(QStringLiteral("Счёт С-1"));
    parent->SetFinArticleID(id(701));
    parent->SetMolSrcId(id(9501));
    parent->SetX(1);
    parent->Save();
    TpdFinMoneyLine2Org *bound = addLine(parent.get());
    bound->SetMoneyControlId(id(801));
    ASSERT_EQ(bound->PsumIn(), 100);
    TpdFinMoneyLine2Org *prepay = addLine(parent.get());
    prepay->SetFinArticleID(id(701));
    // Together with the bound line's 100 this makes 140 of the 150. The two lines cover both ways
    // to a record, binding an invoice and opening a prepayment, and the transfer has to undo both.
    prepay->SetPsumCur(40);
    ASSERT_FALSE(prepay->MoneyControlId().isNull());
    ASSERT_DOUBLE_EQ(stored(QStringLiteral("select psum_ost from money_control where money_control_id = 801")), 0);
    const TObjectID parentId = parent->GetID();
    // Destroys the parent with its lines, so bound and prepay must not be used any more. The
    // transfer has to work from the stored rows, and no older object is left that could write over
    // them.
    parent.reset();

    std::unique_ptr<TpdFinMoneyDoc2Transfer> transfer(makeDoc<TpdFinMoneyDoc2Transfer>(0, QStringLiteral("F")));
    // This one call does the whole takeover. The transfer was made with "F" and a sum of 0, so the
    // "T" and the 150 can only come from the parent, whose own rows are changed and stored in the
    // same step.
    transfer->SetMoneyDocParentId(parentId);
    EXPECT_EQ(transfer->Distrib(), QStringLiteral("T"));
    EXPECT_EQ(transfer->Psum(), 150);
    EXPECT_EQ(transfer->Rem(), QStringLiteral("Оплата по счёту С-1"));
    EXPECT_EQ(transfer->Foundation(), QStringLiteral("Счёт С-1"));
    EXPECT_EQ(transfer->FinArticleID(), id(701));
    EXPECT_EQ(transfer->MolSrcId(), id(9501));
    EXPECT_EQ(transfer->X(), 1);

    // The parent, as stored: out of allocation, its lines with their sums, none on a record.
    EXPECT_EQ(value(QStringLiteral("select distrib from fin_money_doc where money_doc_id = %1").arg(parentId.toInt())).toString(),
              QStringLiteral("F"));
    EXPECT_EQ(stored(QStringLiteral("select psum from fin_money_doc where money_doc_id = %1").arg(parentId.toInt())), 150);
    // The shared tail of the three queries below. It ends inside the WHERE clause, so that a
    // further condition can be added to it.
    const QString lines = QStringLiteral(" from fin_money_doc_contract where money_doc_id = %1").arg(parentId.toInt());
    EXPECT_EQ(count(QStringLiteral("select count(*)") + lines), 2);
    EXPECT_EQ(stored(QStringLiteral("select sum(psum_in)") + lines), 140);
    EXPECT_EQ(count(QStringLiteral("select count(*)") + lines + QStringLiteral(" and money_control_id is not null")), 0);
    // The invoice owes its whole sum again.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_ost from money_control where money_control_id = 801")), -100);
}

TEST_F(AllocationTest, ASetterWhoseRecordCannotBeSavedLeavesLineRecordAndDocumentAsTheyWereAfterTheRollback)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(60));
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetMoneyControlId(id(801));
    ASSERT_DOUBLE_EQ(stored(QStringLiteral("select psum_ost from money_control where money_control_id = 801")), -40);
    // Blocked after the binding, which itself had to write 801. Record 802 is blocked as well, for
    // the case that moves the line to it.
    exec(QStringLiteral("insert into test_record_block (money_control_id) values (801);\n"
                        "insert into test_record_block (money_control_id) values (802)"));
    // Without this commit the rollback in the loop would also take away the document, its line and
    // the blocks, and the comparison with the saved text would fail.
    session->Commit();
    const QStringList tables {QStringLiteral("fin_money_doc"), QStringLiteral("fin_money_doc_contract"),
                              QStringLiteral("money_control")};
    const QString before = rowsText(tables);
    // The lambdas capture by reference. That is needed, because line is set anew after each case
    // and the second lambda has to act on the reloaded line.
    const struct
    {
        const char *what;
        std::function<void()> edit;
    } cases[] = {
        {"a new sum of the bound line", [&] { line->SetPsumIn(30); }},
        {"another record for the line", [&] { line->SetMoneyControlId(id(802)); }},
    };
    const TObjectID docId = doc->GetID();
    for (const auto &c : cases) {
        // Firebird keeps unquoted names in upper case, hence the comparison without regard to
        // case. Looking for the constraint name makes sure that the edit failed on the record and
        // not for some other reason.
        EXPECT_TRUE(zelmar::testing::failureText(c.edit).contains(QLatin1String("TEST_RECORD_BLOCKED"), Qt::CaseInsensitive))
            << c.what;
        session->Rollback();
        EXPECT_EQ(rowsText(tables), before) << c.what;
        // The objects are read again, as after any rolled-back edit.
        doc.reset(new TpdFinMoneyDoc2(session));
        doc->Load(docId);
        ASSERT_EQ(doc->GetLines()->Count(), 1);
        line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->Item(0));
        EXPECT_EQ(line->MoneyControlId(), id(801)) << c.what;
        EXPECT_EQ(line->PsumIn(), 60) << c.what;
    }
}

// ---- kinds

TEST_F(AllocationTest, SignedSumsOfTheKinds)
{
    std::unique_ptr<TpdFinMoneyDoc2Bank> receipt(makeDoc<TpdFinMoneyDoc2Bank>(10));
    std::unique_ptr<TpdFinMoneyDoc2BankCredit> payment(makeDoc<TpdFinMoneyDoc2BankCredit>(10));
    std::unique_ptr<TpdFinMoneyConvMol> movement(makeDoc<TpdFinMoneyConvMol>(10));
    // The three pointers have different types, so the list needs its element type spelled out.
    // Recalc sets the signed sum from the plain one: a receipt keeps +10, while a payment and a
    // movement between holders become -10.
    for (TpdFinMoneyDoc2 *d : std::initializer_list<TpdFinMoneyDoc2 *>{receipt.get(), payment.get(), movement.get()})
        d->Recalc();
    EXPECT_EQ(receipt->PsumDoc(), 10);
    EXPECT_EQ(payment->PsumDoc(), -10);
    EXPECT_EQ(movement->PsumDoc(), -10);
}

TEST_F(AllocationTest, ACreditCheckTakesItsCommissionFromTheDocumentAndItsLines)
{
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> doc(makeDoc<TpdFinMoneyDoc2CrCheck>(1000, QStringLiteral("F")));
    TpdFinMoneyLine2Org *line = addLine(doc.get());
    line->SetPsumIn(500);
    // Set after the line exists, so the rate has to reach lines already in the document: 2 percent
    // of 1000 is 20, of the line's 500 it is 10, which leaves 490 on the line.
    doc->SetBankCom(2);
    EXPECT_EQ(doc->PSumBankCom(), 20);
    EXPECT_EQ(line->PsumBankPercent(), 10);
    EXPECT_EQ(line->PSumOst(), 490);
    // The line takes 500 of the 1000, yet the remainder is 0. This kind does not count its lines
    // the way a plain document outside allocation does.
    EXPECT_EQ(doc->CalcRest(), 0);
}

TEST_F(AllocationTest, AConversionTargetSumIsTheCrossRateRoundedByTheTargetCurrency)
{
    std::unique_ptr<TpdFinMoneyConv> conv(makeDoc<TpdFinMoneyConv>(0, QStringLiteral("F"), 1, AllocUsd));
    conv->SetCurrToID(id(9102));
    EXPECT_EQ(conv->CourseTo(), 4.0);
    conv->SetCourse(2);
    // The sum is cut to 100.00 before it is converted. Converted as it stands, 100.004 / 2 × 4 =
    // 200.008 would round to 200.01. In a conversion PsumNds holds the sum in the target currency,
    // not a VAT amount.
    conv->SetPsum(100.004);
    // Reverse setting: 2 USD and 4 EUR per BYN, so 100 USD are 50 BYN, that is 200 EUR.
    EXPECT_DOUBLE_EQ(conv->PsumNds(), 200);

    // An imported document refuses to be reopened whatever its other fields hold. The text is
    // compared in full, so the catch is written out.
    conv->SetStatus(FlowStatus::Imported);
    conv->Save();
    try {
        conv->OpenDoc();
        FAIL() << "reopened";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Данный документ импортирован. Возобновление работы не возможно."));
    }
}

TEST_F(AllocationTest, BankDocumentsPickTheAccountsOfTheCurrency)
{
    // The own organisation has accounts in BYN and USD but none in EUR, and the counterparty has
    // one in USD alone. The missing ones are what the null checks below rely on.
    exec(QStringLiteral(
        "insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (601, '1', 'Свой BYN', 9301, 9104);\n"
        "insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (603, '3', 'Свой USD', 9301, 9101);\n"
        "insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (602, '2', 'Альфа USD', 9302, 9101)"));
    // Built without makeDoc and never saved, so the accounts seen below are picked by the setters
    // alone.
    std::unique_ptr<TpdFinMoneyDoc2Bank> doc(new TpdFinMoneyDoc2Bank(session));
    doc->TypeOpl()->SetValueIndex(1);
    doc->SetDat(day(15, 1, 2026));
    doc->SetCurrencyId(id(AllocByn));
    doc->SetOrgId(id(9302));
    EXPECT_TRUE(doc->BankAccOrgId().isNull()) << "the counterparty has no account in BYN";
    EXPECT_TRUE(doc->BankAccOrgBankKod().isEmpty());
    doc->SetMolTgtId(id(9501));
    doc->SetOrgSobstvID(id(9301));
    EXPECT_EQ(doc->BankAccId(), id(601));
    EXPECT_EQ(doc->MolTgtId(), id(9501)) << "a bank document keeps its holder";
    // Each change of currency picks the account again: 601 for BYN gives way to 603 for USD. For
    // EUR there is none, and the field is emptied instead of keeping the old account.
    doc->SetCurrencyId(id(AllocUsd));
    EXPECT_EQ(doc->BankAccId(), id(603));
    doc->SetCurrencyId(id(9102));
    EXPECT_TRUE(doc->BankAccId().isNull());
    EXPECT_EQ(doc->GetHolderId(), doc->BankAccId());
}

// ---- conversions under both settings of the reverse rates

namespace {

// The rates stored as the rate windows store them: USD is worth 2.5 BYN and EUR 3.0 BYN
// (stored 2.5 and 3.0 with USE_REVERSE_COURSE off, 0.4 and 0.333… units per BYN with it on).
class AllocationRatesTest : public AllocationTest
{
protected:
    // Runs the case once with the setting off and once with it on, with the USD and EUR rates
    // of 1 January 2026 stored for the setting.
    void forBothSettings(const std::function<void(bool reverse)> &run)
    {
        // Both runs share one test and one database, and rows of the first are still there in the
        // second. Bodies that insert records must therefore raise their id each time. The BYN rate
        // needs no update, being 1 either way round.
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(reverse ? "USE_REVERSE_COURSE on" : "USE_REVERSE_COURSE off");
            SetUseReverseCourse(session, reverse);
            const auto rate = [&](qint64 rowId, double v) {
                // 17 significant digits carry a double through text unchanged. With fewer, 1/3
                // would lose digits before it reached the column.
                exec(QStringLiteral("update currency_kurs set kurs = %1 where id = %2").arg(v, 0, 'g', 17).arg(rowId));
            };
            rate(9201, reverse ? 1 / 2.5 : 2.5);
            rate(9202, reverse ? 1 / 3.0 : 3.0);
            run(reverse);
        }
    }

    // A record of 9302 on contract 101 owing the sum in the currency, invoiced on 10 January.
    void addRecord(qint64 recordId, qint64 currency, double sum)
    {
        // The sum is passed with its sign, so a debt of 100 is -100. It goes into both the account
        // sum and the remainder, meaning that nothing has been paid yet.
        exec(QStringLiteral("insert into money_control (money_control_id, currency_id, psum_account, psum_ost, "
                            "type_dk, org_id, contract_id, dat_invoice, num_doc, info) values "
                            "(%1, %2, %3, %3, 1, 9302, 101, '2026-01-10', 'С-2', 'Счёт 2')")
                 .arg(recordId)
                 .arg(currency)
                 .arg(sum));
    }
};

} // namespace

TEST_F(AllocationRatesTest, AUsdDocumentOf100Is250NationalInTheDocumentAndInItsLine)
{
    forBothSettings([&](bool reverse) {
        std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(100, QStringLiteral("F"), 1, AllocUsd));
        // The stored rate differs between the runs while the money does not: 100 / 0.4 and 100 ×
        // 2.5 are both 250. WireKurs gives BYN per USD, 2.5, under either setting.
        EXPECT_DOUBLE_EQ(doc->Course(), reverse ? 0.4 : 2.5);
        EXPECT_DOUBLE_EQ(doc->PSumCurr(), 250);
        EXPECT_DOUBLE_EQ(doc->WireKurs(), 2.5);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_curr from fin_money_doc where money_doc_id = %1")
                                    .arg(doc->GetID().toInt())),
                         250);

        TpdFinMoneyLine2Org *line = addLine(doc.get());
        line->SetFinArticleID(id(701));
        line->SetPsumIn(100);
        EXPECT_DOUBLE_EQ(line->PsumCur(), 100);
        EXPECT_DOUBLE_EQ(line->PsumNde(), 250);
    });
}

TEST_F(AllocationRatesTest, AEurLineBindingAUsdDebtOf100Takes8333EurAndLeavesTheRecordAtZero)
{
    int record = 810;
    forBothSettings([&](bool) {
        ++record;
        addRecord(record, AllocUsd, -100);
        // 1000 EUR are well above the 83.33 needed, so the free part does not limit the line.
        std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(1000, QStringLiteral("T"), 1, AllocEur));
        TpdFinMoneyLine2Org *line = addLine(doc.get());
        line->SetMoneyControlId(id(record));
        EXPECT_EQ(line->CurrencyId(), id(AllocUsd));
        // 100 USD × 2.5 / 3.0 = 83.333… EUR, rounded to the cent.
        EXPECT_DOUBLE_EQ(line->PsumIn(), 83.33);
        // 83.33 EUR × 3.0 / 2.5 = 99.996 USD, to the cent 100.
        EXPECT_DOUBLE_EQ(line->PsumCur(), 100);
        // Saved so that the record loaded next adds up this line. It counts the line's rounded
        // 100.00 USD, not the exact 99.996, which would leave a remainder that no further payment
        // in cents could clear.
        line->Save();

        std::unique_ptr<TpdMoneyControl> loaded(new TpdMoneyControl(session));
        loaded->Load(id(record));
        EXPECT_DOUBLE_EQ(loaded->PsumOpl(), 100) << "the EUR line counts in the record's USD";
        EXPECT_DOUBLE_EQ(loaded->PsumOst(), 0);
        EXPECT_DOUBLE_EQ(
            stored(QStringLiteral("select psum_ost from money_control where money_control_id = %1").arg(record)), 0);
    });
}

TEST_F(AllocationRatesTest, ARecordPaidInItsOwnAndInTheNationalCurrencyCountsEachLineInItsCurrency)
{
    int record = 820;
    forBothSettings([&](bool) {
        ++record;
        addRecord(record, AllocUsd, -100);
        // 40 USD from a USD document, then 150 BYN from a national one: 150 / 2.5 = 60 USD.
        std::unique_ptr<TpdFinMoneyDoc2> usdDoc(makeDoc(40, QStringLiteral("T"), 1, AllocUsd));
        TpdFinMoneyLine2Org *usdLine = addLine(usdDoc.get());
        usdLine->SetMoneyControlId(id(record));
        EXPECT_DOUBLE_EQ(usdLine->PsumIn(), 40);
        usdLine->Save();
        std::unique_ptr<TpdFinMoneyDoc2> bynDoc(makeDoc(150, QStringLiteral("T"), 1, AllocByn));
        TpdFinMoneyLine2Org *bynLine = addLine(bynDoc.get());
        bynLine->SetMoneyControlId(id(record));
        // The remaining 60 USD are 150 BYN.
        EXPECT_DOUBLE_EQ(bynLine->PsumIn(), 150);
        bynLine->Save();

        std::unique_ptr<TpdMoneyControl> loaded(new TpdMoneyControl(session));
        loaded->Load(id(record));
        // 40 USD + 150 BYN / 2.5 = 100 USD. Adding the document sums as they stand would give 190,
        // so each line has to be counted in the record's currency.
        EXPECT_DOUBLE_EQ(loaded->PsumOpl(), 100);
        EXPECT_DOUBLE_EQ(loaded->PsumOst(), 0);
    });
}

TEST_F(AllocationRatesTest, AConversionOf100UsdGives8333Eur)
{
    forBothSettings([&](bool reverse) {
        std::unique_ptr<TpdFinMoneyConv> conv(makeDoc<TpdFinMoneyConv>(0, QStringLiteral("F"), 1, AllocUsd));
        // The target currency comes before the sum, so that its rate is known when the sum is
        // converted: 100 × 2.5 / 3.0 = 83.33 EUR. The rate is compared with a tolerance, as 1/3
        // cannot be stored exactly.
        conv->SetCurrToID(id(AllocEur));
        EXPECT_NEAR(conv->CourseTo(), reverse ? 1 / 3.0 : 3.0, 1e-6);
        conv->SetPsum(100);
        EXPECT_DOUBLE_EQ(conv->PsumNds(), 83.33);
        // One USD is 2.5 / 3.0 EUR.
        EXPECT_NEAR(conv->CrossCourse(), 2.5 / 3.0, 1e-5);
    });
}

TEST_F(AllocationRatesTest, ADebtRecordOf100UsdIs250National)
{
    int record = 830;
    forBothSettings([&](bool reverse) {
        ++record;
        addRecord(record, AllocUsd, -100);
        std::unique_ptr<TpdMoneyControl> loaded(new TpdMoneyControl(session));
        loaded->Load(id(record));
        // KursAccount is in BYN per unit under both settings, even where the table holds 0.4. The
        // national sum keeps the sign of the debt: -100 × 2.5 = -250.
        EXPECT_DOUBLE_EQ(loaded->KursAccount(), 2.5);
        EXPECT_DOUBLE_EQ(loaded->PsumAccountNde(), -250);

        // A rate fixed on the record counts instead of the day's: 2.0 BYN per USD.
        ++record;
        addRecord(record, AllocUsd, -100);
        // The rate on the record is stored in the form of the current setting, like the daily
        // rates: 0.5 USD per BYN or 2.0 BYN per USD. Both read back as 2.0, and the sum becomes
        // -200 instead of -250.
        exec(QStringLiteral("update money_control set course = %1 where money_control_id = %2")
                 .arg(reverse ? 0.5 : 2.0)
                 .arg(record));
        std::unique_ptr<TpdMoneyControl> fixed(new TpdMoneyControl(session));
        fixed->Load(id(record));
        EXPECT_DOUBLE_EQ(fixed->KursAccount(), 2.0);
        EXPECT_DOUBLE_EQ(fixed->PsumAccountNde(), -200);
    });
}

TEST_F(AllocationRatesTest, AFirstGenerationLineInUsdOfA250BynDocumentIs100Usd)
{
    forBothSettings([&](bool reverse) {
        // Never saved; the sums follow from the setters alone. Date, wire date and currency are
        // set before the line is added, so the line's rate can be found once its own currency is
        // known.
        std::unique_ptr<TpdFinMoneyDoc> doc(new TpdFinMoneyDoc(session));
        doc->SetDat(day(15, 1, 2026));
        doc->SetDatWire(day(15, 1, 2026));
        doc->SetCurrencyId(id(AllocByn));
        auto *line = static_cast<TpdFinMoneyDocContract *>(doc->MoneyDocContractList()->AddNew());
        line->SetCurrencyID(id(AllocUsd));
        // The line's rate is the cross rate of USD in BYN as the setting stores it.
        EXPECT_DOUBLE_EQ(line->Course(), reverse ? 0.4 : 2.5);
        // The sum comes in the document's BYN and is turned into the line's currency: 250 / 2.5 =
        // 100 USD.
        line->SetPsumIn(250);
        EXPECT_DOUBLE_EQ(line->PSumCur(), 100);
        EXPECT_DOUBLE_EQ(line->PSumInCurRep(), 250);
    });
}

TEST_F(AllocationRatesTest, AFirstGenerationDocumentOf100EurIs300NationalAnd120InTheBaseUsd)
{
    forBothSettings([&](bool) {
        std::unique_ptr<TpdFinMoneyDoc> doc(new TpdFinMoneyDoc(session));
        doc->SetDat(day(15, 1, 2026));
        doc->SetDatWire(day(15, 1, 2026));
        doc->SetCurrencyId(id(AllocEur));
        doc->SetPsum(100);
        // 100 EUR × 3.0 = 300 BYN. The base currency is the USD chosen in SetUp, so the second
        // check goes through both rates. The small tolerance allows for rates such as 1/3 that a
        // double holds inexactly.
        EXPECT_NEAR(doc->PSumNDE(), 300, 1e-9);
        // 100 × 3.0 / 2.5 USD.
        EXPECT_NEAR(doc->PSumBase(), 120, 1e-9);
    });
}
