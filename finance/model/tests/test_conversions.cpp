// Conversions between currencies in the finance documents on Firebird, each under both settings
// of USE_REVERSE_COURSE with the rates stored as the rate windows store them: BYN is the
// national currency, USD is worth 2.5 BYN and EUR 3.0 BYN (stored 2.5 and 3.0 with the setting
// off, 0.4 and 0.333… units per BYN with it on). Every expected sum is worked out by hand.
#include "finance_fixture.h"

#include <finance/model/fin_account.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_money_doc2_kinds.h>
#include <finance/model/fin_money_line2.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/model/fw_pick_object.h>

#include <functional>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Own organisation 9301, counterparty 9302 with contract 101 in BYN and 102 in EUR. Process
// 7001 closes received invoices without procedures. Article 701 is an ordinary revenue article.
const char *const ConversionRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9102, 'EUR', 'Евро', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 1, 1, '2026-01-02', '12', 9302, 9104, 0, 0);
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (102, 1, 2, '2026-01-02', '13', 9302, 9102, 0, 0);
insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, '1', 'Выручка', 'ВЫР');
insert into flow_process_in (id, kod, name) values (7001, 'ACC', 'Счета полученные')
)";

// These ids must match the currency rows in ConversionRows; the rate inserts in forBothSettings
// repeat 9101 and 9102 as literals.
constexpr qint64 ConvUsd = 9101, ConvEur = 9102, ConvByn = 9104;

// Every test runs its body through forBothSettings and expects the same sums in both passes; the
// reverse flag serves to state the expected rate where the code exposes it in its stored form.
class ConversionTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the rows, and last the constants that name their ids:
        // BYN as the national currency, USD as the base currency and 9301 as the own organisation.
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(ConversionRows));
        SetNdeCurrencyID(session, id(ConvByn));
        SetBaseCurrencyID(session, id(ConvUsd));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    // Runs the case once with the setting off and once with it on, the rates of 1 January 2026
    // stored for the setting; each run gets record ids of its own (base + 0 or base + 1).
    void forBothSettings(const std::function<void(bool reverse)> &run)
    {
        for (const bool reverse : {false, true}) {
            // The body runs twice from the same source position, so a failure message needs the
            // setting's name to tell the passes apart.
            SCOPED_TRACE(reverse ? "USE_REVERSE_COURSE on" : "USE_REVERSE_COURSE off");
            SetUseReverseCourse(session, reverse);
            // The same worth is stored in either direction: 2.5 BYN per USD, or 1 / 2.5 = 0.4 USD
            // per BYN.
            const double usd = reverse ? 1 / 2.5 : 2.5;
            const double eur = reverse ? 1 / 3.0 : 3.0;
            // Both passes insert the rates under ids 9201 and 9202, so the rates of the first must
            // go before the second stores its own.
            exec(QStringLiteral("delete from currency_kurs"));
            // Seventeen significant digits carry a double through text unchanged. The default of
            // six would store 1 / 3.0 as 0.333333, and the EUR sums would drift.
            exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values "
                                "(9201, '2026-01-01', 9101, 2, %1, 1)")
                     .arg(usd, 0, 'g', 17));
            exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values "
                                "(9202, '2026-01-01', 9102, 2, %1, 1)")
                     .arg(eur, 0, 'g', 17));
            run(reverse);
        }
    }

    // A record of 9302 on contract 101 owing the sum in the currency, invoiced on 10 January.
    void addRecord(qint64 recordId, qint64 currency, double sum)
    {
        // The sum goes into both psum_account and psum_ost, so the record starts wholly unpaid.
        // Records of the first pass stay stored, which is why the callers count their ids up.
        exec(QStringLiteral("insert into money_control (money_control_id, currency_id, psum_account, psum_ost, "
                            "type_dk, org_id, contract_id, dat_invoice, num_doc, info) values "
                            "(%1, %2, %3, %3, 1, 9302, 101, '2026-01-10', 'С-2', 'Счёт 2')")
                 .arg(recordId)
                 .arg(currency)
                 .arg(sum));
    }

    // A stored bank document of 9302 in the currency, dated 15 January 2026.
    template<class Doc = TpdFinMoneyDoc2>
    Doc *makeDoc(qint64 currency, double psum, const QString &distrib)
    {
        // The caller owns the returned document; the tests put it into a unique_ptr at once.
        auto *doc = new Doc(session);
        doc->TypeOpl()->SetValueIndex(1);
        doc->SetStatus(FlowStatus::InWork);
        // The number runs on over both passes, so no two documents of a test share one.
        doc->SetNum(++lastNum);
        // The rates are stored for 1 January alone, so a document of 15 January has to find the
        // latest rate before its date.
        doc->SetDat(day(15, 1, 2026));
        doc->SetCurrencyId(id(currency));
        doc->SetOrgId(id(9302));
        doc->SetDistrib(distrib);
        doc->SetPsum(psum);
        doc->SetModified(true);
        doc->Save();
        return doc;
    }
    TpdFinMoneyLine2Org *addLine(TpdFinMoneyDoc2 *doc)
    {
        // The line belongs to the document's list, and the tests use the pointer while the
        // document lives. The cast is unchecked and relies on the list creating
        // TpdFinMoneyLine2Org. Currency, course and date start as the document's; binding a debt
        // record later replaces the currency with that of the record.
        auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
        line->SetCurrencyId(doc->CurrencyId());
        line->SetCourse(doc->Course());
        line->SetDat(doc->Dat());
        return line;
    }
    // A NULL column reads as 0, as QVariant converts it.
    double stored(const QString &sql) { return value(sql).toDouble(); }

    // Googletest builds a new fixture object for each test, so the count starts again at 0 there.
    double lastNum = 0;
};

} // namespace

TEST_F(ConversionTest, AUsdDocumentOf100Is250NationalInTheDocumentAndInItsLine)
{
    forBothSettings([&](bool reverse) {
        std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(ConvUsd, 100, QStringLiteral("F")));
        // The course keeps the stored direction, while PSumCurr and WireKurs come out alike under
        // both settings: 100 × 2.5 or 100 / 0.4 is 250, and WireKurs is national units per USD
        // either way.
        EXPECT_DOUBLE_EQ(doc->Course(), reverse ? 0.4 : 2.5);
        EXPECT_DOUBLE_EQ(doc->PSumCurr(), 250);
        EXPECT_DOUBLE_EQ(doc->WireKurs(), 2.5);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("select psum_curr from fin_money_doc where money_doc_id = %1")
                                    .arg(doc->GetID().toInt())),
                         250);

        TpdFinMoneyLine2Org *line = addLine(doc.get());
        line->SetFinArticleID(id(701));
        // Entering the sum derives the other two: PsumCur stays 100 because the line has the
        // document's currency, and PsumNde is 100 × 2.5.
        line->SetPsumIn(100);
        EXPECT_DOUBLE_EQ(line->PsumCur(), 100);
        EXPECT_DOUBLE_EQ(line->PsumNde(), 250);
    });
}

TEST_F(ConversionTest, AEurLineBindingAUsdDebtOf100Takes8333EurAndLeavesTheRecordAtZero)
{
    int record = 810;
    forBothSettings([&](bool) {
        ++record;
        addRecord(record, ConvUsd, -100);
        std::unique_ptr<TpdFinMoneyDoc2> doc(makeDoc(ConvEur, 1000, QStringLiteral("T")));
        TpdFinMoneyLine2Org *line = addLine(doc.get());
        // Binding the record switches the line to the record's USD and fills in its sum. The
        // document's 1000 EUR exceed the debt, so the debt sets the amount.
        line->SetMoneyControlId(id(record));
        EXPECT_EQ(line->CurrencyId(), id(ConvUsd));
        // 100 USD × 2.5 / 3.0 = 83.333… EUR, rounded to the cent.
        EXPECT_DOUBLE_EQ(line->PsumIn(), 83.33);
        // 83.33 EUR × 3.0 / 2.5 = 99.996 USD, to the cent 100.
        EXPECT_DOUBLE_EQ(line->PsumCur(), 100);
        line->Save();

        // A new object reads the record afresh, so the sums below come from what saving the line
        // left in the database. The psum_ost column is then read directly as well, since the
        // loaded object might compute its remainder.
        std::unique_ptr<TpdMoneyControl> loaded(new TpdMoneyControl(session));
        loaded->Load(id(record));
        EXPECT_DOUBLE_EQ(loaded->PsumOpl(), 100) << "the EUR line counts in the record's USD";
        EXPECT_DOUBLE_EQ(loaded->PsumOst(), 0);
        EXPECT_DOUBLE_EQ(
            stored(QStringLiteral("select psum_ost from money_control where money_control_id = %1").arg(record)), 0);
    });
}

TEST_F(ConversionTest, ARecordPaidInItsOwnAndInTheNationalCurrencyCountsEachLineInItsCurrency)
{
    int record = 820;
    forBothSettings([&](bool) {
        ++record;
        addRecord(record, ConvUsd, -100);
        // 40 USD from a USD document, then 150 BYN from a national one: 150 / 2.5 = 60 USD.
        std::unique_ptr<TpdFinMoneyDoc2> usdDoc(makeDoc(ConvUsd, 40, QStringLiteral("T")));
        TpdFinMoneyLine2Org *usdLine = addLine(usdDoc.get());
        usdLine->SetMoneyControlId(id(record));
        // The document has 40 USD and the debt is 100, so the smaller sum is proposed.
        EXPECT_DOUBLE_EQ(usdLine->PsumIn(), 40);
        // This line must be stored before the second one is bound, because the proposal for that
        // one starts from the remainder of 60 USD.
        usdLine->Save();
        std::unique_ptr<TpdFinMoneyDoc2> bynDoc(makeDoc(ConvByn, 150, QStringLiteral("T")));
        TpdFinMoneyLine2Org *bynLine = addLine(bynDoc.get());
        bynLine->SetMoneyControlId(id(record));
        // The remaining 60 USD are 150 BYN.
        EXPECT_DOUBLE_EQ(bynLine->PsumIn(), 150);
        bynLine->Save();

        std::unique_ptr<TpdMoneyControl> loaded(new TpdMoneyControl(session));
        loaded->Load(id(record));
        // 40 + 60 = 100 in the record's currency; adding the entered sums 40 and 150 would give
        // 190.
        EXPECT_DOUBLE_EQ(loaded->PsumOpl(), 100);
        EXPECT_DOUBLE_EQ(loaded->PsumOst(), 0);
    });
}

TEST_F(ConversionTest, AConversionOf100UsdGives8333Eur)
{
    forBothSettings([&](bool reverse) {
        // The document is stored with sum 0 and gets its amount after the target currency is set,
        // when both rates are known.
        std::unique_ptr<TpdFinMoneyConv> conv(makeDoc<TpdFinMoneyConv>(ConvUsd, 0, QStringLiteral("F")));
        conv->SetCurrToID(id(ConvEur));
        EXPECT_NEAR(conv->CourseTo(), reverse ? 1 / 3.0 : 3.0, 1e-6);
        conv->SetPsum(100);
        // PsumNds holds the converted sum in this class: 100 × 2.5 / 3.0, rounded to the cent.
        EXPECT_DOUBLE_EQ(conv->PsumNds(), 83.33);
        // One USD is 2.5 / 3.0 EUR.
        EXPECT_NEAR(conv->CrossCourse(), 2.5 / 3.0, 1e-5);
    });
}

TEST_F(ConversionTest, ADebtRecordOf100UsdIs250National)
{
    // Two records are added per pass, so the passes use 831 and 832, then 833 and 834.
    int record = 830;
    forBothSettings([&](bool reverse) {
        ++record;
        addRecord(record, ConvUsd, -100);
        std::unique_ptr<TpdMoneyControl> loaded(new TpdMoneyControl(session));
        loaded->Load(id(record));
        EXPECT_DOUBLE_EQ(loaded->KursAccount(), 2.5);
        // The sign of the debt survives the conversion: -100 × 2.5 = -250.
        EXPECT_DOUBLE_EQ(loaded->PsumAccountNde(), -250);

        // A rate fixed on the record counts instead of the day's: 2.0 BYN per USD.
        ++record;
        addRecord(record, ConvUsd, -100);
        // The fixed rate is stored in the direction of the setting, 1 / 2.0 = 0.5 with it on, and
        // must be in the row before the record is loaded.
        exec(QStringLiteral("update money_control set course = %1 where money_control_id = %2")
                 .arg(reverse ? 0.5 : 2.0)
                 .arg(record));
        std::unique_ptr<TpdMoneyControl> fixed(new TpdMoneyControl(session));
        fixed->Load(id(record));
        EXPECT_DOUBLE_EQ(fixed->KursAccount(), 2.0);
        EXPECT_DOUBLE_EQ(fixed->PsumAccountNde(), -200);
    });
}

TEST_F(ConversionTest, AnInvoiceOf300EurAddsItsNationalValueToANationalContract)
{
    // The value added is in the currency of the contract, BYN for 101 and EUR for 102, and not in
    // that of the invoice.
    const struct
    {
        const char *what;
        qint64 currency, contract;
        double added;
    } cases[] = {
        {"300 EUR at 3.0 on a BYN contract: 900", ConvEur, 101, 900},
        {"300 BYN on a EUR contract: 100", ConvByn, 102, 100},
        {"300 USD on a EUR contract: 300 × 2.5 / 3.0 = 250", ConvUsd, 102, 250},
    };
    forBothSettings([&](bool) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // Sums pile up on the contracts, so each case compares with the value before it.
            // Contract 102 goes from 0 to 100 and 350 in the first pass, then to 450 and 700 in
            // the second.
            const double before =
                stored(QStringLiteral("select psum_doc from fin_contract where contract_id = %1").arg(c.contract));
            std::unique_ptr<TpdFinAccount> doc(new TpdFinAccount(session));
            doc->SetFlowProcessInID(id(7001));
            doc->SetStatus(FlowStatus::InWork);
            doc->SetNum(++lastNum);
            doc->SetDat(day(15, 1, 2026));
            doc->SetCurrencyId(id(c.currency));
            doc->SetDatWire(day(15, 1, 2026));
            // The counterparty is the sender and the own organisation the receiver, which makes
            // this a received invoice.
            doc->SetOrgFromId(id(9302));
            doc->SetOrgToId(id(9301));
            doc->SetContractId(id(c.contract));
            auto *line = static_cast<TpdFinAccountLine *>(doc->AccountLineList()->AddNew());
            line->SetKol(1);
            line->SetPriceInCur(300);
            doc->Recalc();
            doc->Save();
            // Net sum and tax together must be the 300 of the single line; otherwise the
            // comparison after closing would say nothing about the conversion.
            ASSERT_DOUBLE_EQ(doc->Psum() + doc->PsumNds(), 300);
            // Closing the document is the step that adds its value to psum_doc of the contract.
            ASSERT_TRUE(doc->CloseDoc());
            EXPECT_NEAR(stored(QStringLiteral("select psum_doc from fin_contract where contract_id = %1").arg(c.contract)),
                        before + c.added, 1e-6);
        }
    });
}

TEST_F(ConversionTest, AFirstGenerationLineInUsdOfA250BynDocumentIs100Usd)
{
    forBothSettings([&](bool reverse) {
        std::unique_ptr<TpdFinMoneyDoc> doc(new TpdFinMoneyDoc(session));
        doc->SetDat(day(15, 1, 2026));
        doc->SetDatWire(day(15, 1, 2026));
        // Date and currency of the document are in place before the line gets its USD, since the
        // line's rate is a cross rate between the two currencies.
        doc->SetCurrencyId(id(ConvByn));
        auto *line = static_cast<TpdFinMoneyDocContract *>(doc->MoneyDocContractList()->AddNew());
        line->SetCurrencyID(id(ConvUsd));
        // The line's rate is the cross rate of USD in BYN as the setting stores it.
        EXPECT_DOUBLE_EQ(line->Course(), reverse ? 0.4 : 2.5);
        // The sum is entered in the document's BYN and divided by 2.5 for the line's USD, while
        // PSumInCurRep stays at the 250 entered.
        line->SetPsumIn(250);
        EXPECT_DOUBLE_EQ(line->PSumCur(), 100);
        EXPECT_DOUBLE_EQ(line->PSumInCurRep(), 250);
    });
}

TEST_F(ConversionTest, AFirstGenerationDocumentOf100EurIs300NationalAnd120InTheBaseUsd)
{
    forBothSettings([&](bool) {
        std::unique_ptr<TpdFinMoneyDoc> doc(new TpdFinMoneyDoc(session));
        doc->SetDat(day(15, 1, 2026));
        doc->SetDatWire(day(15, 1, 2026));
        doc->SetCurrencyId(id(ConvEur));
        doc->SetPsum(100);
        // With the setting on, the sum passes through the inexact 1 / 3.0, hence the tolerance
        // instead of an exact comparison.
        EXPECT_NEAR(doc->PSumNDE(), 300, 1e-9);
        // 100 × 3.0 / 2.5 USD.
        EXPECT_NEAR(doc->PSumBase(), 120, 1e-9);
    });
}
