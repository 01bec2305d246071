// The settlement-file writer on Firebird: office blocks, runs and transactions of a report's
// sales, their records, checks and totals, the save with its rights, code pages and the read-back.
#include "bsp_fixture_lines.h"

#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_log.h>
#include <sales/importers/bsp/bsp_parser.h>
#include <sales/importers/bsp/bsp_writer.h>
#include <sales/importers/sales_importers.h>

#include <sales/model/tests/sales_fixture.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace zelmar::testing;

namespace {

// Rounding to cents, the other pay types of the base construction, a card pay type, a baggage
// and an MCO blank type, airports, the agency's city and the national currency.
const char *const WriterRows[] = {
    "UPDATE currency SET round_to = 2",
    "INSERT INTO currency (currency_id, kod, name, round_to, nde) VALUES (9886, 'BYN', 'Белорусский рубль', 2, 'Н')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9931, 'RO', 'RO', 11, 'Округление')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9932, 'EX', 'EX', 12, 'Обмен')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9933, 'VD', 'VD', 13, 'Аннулирование')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9934, 'CC', 'CC', 14, 'Карта', 3)",
    "INSERT INTO bso_form (ID, name) VALUES (2, 'Багажная квитанция')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9856, 'MCO/628', 6, 'MCO', 'MCO', 3, '628')",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9941, 'MSQ', 'МНК', 'Минск')",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9942, 'FRA', 'ФРФ', 'Франкфурт')",
    "INSERT INTO city (city_id, code_sim, name) VALUES (9951, 'MSQ', 'Минск')",
    "UPDATE org SET city_id = 9951 WHERE org_id = 9884",
};
// The ids repeat the literals inserted by WriterRows, so a number changed in one place has to be
// changed in the other.
constexpr qint64 Byn = 9886, PayRO = 9931, PayCard = 9934, TypeMco = 9856;
constexpr qint64 YQ = 9801, YR = 9802, US = 9803, XF = 9804, AY = 9805;

// The defaults balance: fare 100 plus tax 20 gives the total 120, which one cash payment of 120
// covers. A test that changes one amount has to adjust the others, or the check of ticket sum
// against payment adds a line to the log.
struct SaleCase
{
    QString sabreNum = QStringLiteral("4212345601");
    double num = 44100001;
    qint64 type = Type555;
    qint64 op = OpSale;
    bool eTicket = false;
    // A positive tax4 is the difference between what was paid and the ticket total. With total 120
    // and tax4 10 the payments should come to 130, and the writer adds an RO payment record of
    // -10.
    double fare = 100, total = 120, com = 0, commission = 0, tax4 = 0;
    QList<QPair<qint64, double>> taxes {{YQ, 20}};
    QList<QPair<qint64, double>> pays {{PayCash, 120}};
    int coupons = 2;
    int couponType = 1;
    QString validator = QStringLiteral("12345678");
    QString passenger = QStringLiteral("ivanov/ivan mr");
    QString rem, fareCalc, fareLevel;
    qint64 currency = Eur;
    // Day of March 2024, as addSale fixes month and year. The default 30 differs from the report's
    // end date of the 31st, so a test can tell which of the two a record took.
    int day = 30;
};

class BspWriter : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesImportersClasses();
        RegisterSalesReportsClasses();
        for (const char *row : WriterRows)
            exec(QString::fromUtf8(row));
        // Has to follow the rows above, because the currency with this id is inserted by them.
        SetNdeCurrencyID(session, id(Byn));
        // The previous handler comes back from the call and is kept, so that TearDown can put it
        // back. Messages are collected in shown meanwhile.
        m_info = SetShowInfoHandler([this](const QString &text) { shown << text; });
        // Stands in for the file dialog: it records what was asked, joined with bars, and answers
        // with savePath. The lambda reads the member at call time, so a test may change savePath
        // after SetUp.
        BspSaveFileHook() = [this](const QString &name, const QString &filter, const QString &ext) {
            asked << name + u'|' + filter + u'|' + ext;
            return savePath;
        };
        // This collection is reached through the class and outlives the fixture. Entries left by
        // one test would blank the sums of a matching sale in the next one, so it is cleared here
        // and again in TearDown.
        TBSP::HiddenFareBasis().clear();
        report = std::make_unique<TpdScsReport>(session);
        report->SetKodAvia(QStringLiteral("555"));
        report->SetDatEnd(day(31, 3, 2024));
        report->SetOrgID(id(Agency));
        sales = std::make_unique<TpdSaleList>(session);
        // The name equals the one the writer proposes for this report: "bs", the end date as
        // yymmdd, then the airline code as the extension.
        savePath = dir.filePath(QStringLiteral("bs240331.555"));
    }
    void TearDown() override
    {
        TBSP::HiddenFareBasis().clear();
        // The hook and the message handler captured this fixture. Leaving them installed would let
        // later code call into a destroyed object.
        BspSaveFileHook() = nullptr;
        SetShowInfoHandler(m_info);
        ActiveUser() = nullptr;
        // The tree was built from raw pointers to the report and the sales, so it goes first, and
        // the model objects go before the base fixture is torn down.
        bsp.reset();
        sales.reset();
        report.reset();
        SalesTest::TearDown();
    }

    // Appends one sale with its coupons, taxes and payments to the list that write() renders. The
    // sale is returned so that a test can still alter it, or hang children on it, before the tree
    // is built.
    TpdSale *addSale(const SaleCase &s)
    {
        auto *sale = static_cast<TpdSale *>(sales->AddNew());
        sale->SetLoading(true);
        sale->SetKodAvia(QStringLiteral("555"));
        sale->SetSabreNum(s.sabreNum);
        sale->SetSabreCh(3);
        // An e-ticket gets number 0 whatever s.num holds. Together with a sabreNum of "0" this
        // makes the two numbers equal, the case in which BRU25 is left out.
        sale->SetNum(s.eTicket ? 0 : s.num);
        sale->SetCh(4);
        sale->SetBsoTypeID(id(s.type));
        sale->SetTypeOperationID(id(s.op));
        sale->SetETicket(s.eTicket ? 1 : 0);
        sale->SetCurFareID(id(s.currency));
        sale->SetDat(day(s.day, 3, 2024));
        sale->SetPsumFare(s.fare);
        sale->SetPsumTotal(s.total);
        sale->SetCom(s.com);
        sale->SetPsumCom(s.commission);
        sale->SetTax4(s.tax4);
        sale->SetValidatorName(s.validator);
        sale->SetFioPass(s.passenger);
        sale->SetRem(s.rem);
        sale->SetProreitInfo(s.fareCalc);
        sale->SetTarifLevelGr(s.fareLevel);
        sale->SetOrDest(QStringLiteral("MSQFRA"));
        sale->SetNumBrone(QStringLiteral("ABC123"));
        sale->SetLoading(false);
        for (int i = 0; i < s.coupons; ++i) {
            auto *c = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
            c->SetLoading(true);
            c->SetNumCoup(i + 1);
            c->SetTypeCoup(s.couponType);
            // Coupons alternate between the two airports: the first flies MSQ to FRA, the second
            // FRA to MSQ, a third would fly MSQ to FRA again.
            c->SetAirportID(id(i % 2 ? 9942 : 9941));
            c->SetAirportToID(id(i % 2 ? 9941 : 9942));
            c->SetCarrier(QStringLiteral("SU"));
            c->SetNumFlight(100 + i);
            c->SetClass1(QStringLiteral("Y"));
            c->SetDateOrig(day(5 + i, 4, 2024));
            // The slash is there on purpose for the tests: the record is expected to hold the code
            // without it, as YOWCH.
            c->SetFareBasisCode(QStringLiteral("YOW/CH"));
            c->SetLoading(false);
        }
        for (const auto &t : s.taxes) {
            auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
            tax->SetLoading(true);
            tax->SetTypeTaxID(id(t.first));
            tax->SetPSumFare(t.second);
            tax->SetLoading(false);
        }
        for (const auto &p : s.pays) {
            auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
            pay->SetLoading(true);
            pay->SetScsTypePayID(id(p.first));
            pay->SetPSumFare(p.second);
            // Only the card payment carries additional information. The check for a missing card
            // number therefore needs a test to blank it after addSale has returned.
            pay->SetAddNum(p.first == PayCard ? QStringLiteral("4111 1111 1111 1111") : QString());
            pay->SetLoading(false);
        }
        return sale;
    }

    // Builds the tree; the rendered lines.
    QStringList write(bool asia = false)
    {
        // The stream appends to logLines, which tests compare after the call. The tree receives a
        // raw pointer to the stream, so the stream has to live as long as bsp is in use.
        log = std::make_unique<TLogStream>(QString(), false, &logLines);
        bsp = TBSP::CreateForReport(report.get(), log.get(), false, asia, sales.get());
        return bsp->GetLines();
    }
    // Keeps the order of the file, so an index into the result is the n-th record of that kind as
    // written.
    static QStringList withId(const QStringList &lines, const char *id)
    {
        QStringList found;
        for (const QString &l : lines)
            if (TBSPLine::RecordIdOf(l) == QLatin1String(id))
                found << l;
        return found;
    }
    // Turns the 1-based column of a record layout into a string offset: cols(line, 42, 11) returns
    // the characters at offsets 41 to 51.
    static QString cols(const QString &line, int col, int width) { return line.mid(col - 1, width); }

    std::unique_ptr<TpdScsReport> report;
    std::unique_ptr<TpdSaleList> sales;
    std::unique_ptr<TLogStream> log;
    // Declared after log, so it is destroyed before the stream it points to.
    std::unique_ptr<TBSP> bsp;
    QStringList logLines, shown, asked;
    QTemporaryDir dir;
    QString savePath;

private:
    TShowInfoHandler m_info;
};

TEST_F(BspWriter, aRefundIsWrittenWithNegativeAmountsAndNoPassengerOrPaymentInformation)
{
    SaleCase refund;
    refund.op = OpRefund;
    refund.commission = 5;
    refund.couponType = 4;
    addSale(refund);
    const QStringList lines = write();
    const QStringList bks30 = withId(lines, "BKS30");
    ASSERT_EQ(bks30.size(), 1);
    // The last character holds both the final digit and the sign: "}" is a negative 0 and "{" a
    // positive 0. So "0000001000}" reads as -10000 cents, the refunded fare of 100.00.
    EXPECT_EQ(cols(bks30[0], 42, 11), QStringLiteral("0000001000}"));
    EXPECT_EQ(cols(bks30[0], 65, 8), QStringLiteral("YQ      "));
    EXPECT_EQ(cols(bks30[0], 73, 11), QStringLiteral("0000000200}"));
    EXPECT_EQ(cols(bks30[0], 103, 11), QStringLiteral("0000001200}"));
    // The currency code is followed by a 2, matching the two decimals that WriterRows sets in
    // round_to.
    EXPECT_EQ(cols(bks30[0], 130, 4), QStringLiteral("EUR2"));
    const QStringList bks39 = withId(lines, "BKS39");
    ASSERT_EQ(bks39.size(), 1);
    // The commission runs against the sign of the sale: 5.00 is positive on this refund, while the
    // read-back test finds -3.00 on an ordinary sale.
    EXPECT_EQ(cols(bks39[0], 56, 11), QStringLiteral("0000000050{"));
    ASSERT_EQ(withId(lines, "BKS45").size(), 1);
    // The refunded coupons are marked by position, so two coupons of type 4 give "1100". The
    // coupon columns of BKS24 stay blank for the same sale, as the last check of this test shows.
    EXPECT_EQ(cols(withId(lines, "BKS45")[0], 108, 4), QStringLiteral("1100"));
    EXPECT_TRUE(withId(lines, "BAR65").isEmpty());
    EXPECT_TRUE(withId(lines, "BAR66").isEmpty());
    ASSERT_EQ(withId(lines, "BOT93").size(), 1);
    const QString bot93 = withId(lines, "BOT93")[0];
    EXPECT_EQ(cols(bot93, 110, 4), QStringLiteral("RFND"));
    EXPECT_EQ(cols(bot93, 14, 8), QStringLiteral("BY77777 "));
    // Gross -120, remittance -(120 - 5), commission -5, tax -(120 - 100).
    EXPECT_EQ(cols(bot93, 35, 15), QStringLiteral("00000000001200}"));
    EXPECT_EQ(cols(bot93, 50, 15), QStringLiteral("00000000001150}"));
    EXPECT_EQ(cols(bot93, 65, 15), QStringLiteral("00000000000050}"));
    EXPECT_EQ(cols(bot93, 80, 15), QStringLiteral("00000000000200}"));
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 58, 4), QStringLiteral("    "));
}

TEST_F(BspWriter, formsOfPaymentCases)
{
    struct Case
    {
        const char *name;
        QList<QPair<qint64, double>> pays;
        double tax4;
        // The records without a payment behind them, the zero CA and the RO, carry the report's
        // end date 240331. Real payments carry the date of the sale, 240330.
        QStringList expected; // form type, amount, date per record
    };
    const QList<Case> cases {
        {"no payment", {}, 0, {QStringLiteral("CA         0000000000{ 240331")}},
        {"two payments and a difference",
         {{PayCash, 100}, {PayCard, 30}},
         10,
         {QStringLiteral("CA         0000001000{ 240330"), QStringLiteral("CC411111   0000000300{ 240330"),
          QStringLiteral("RO         0000000100} 240331")}},
        {"one payment and a difference", {{PayCash, 110}}, 10,
         {QStringLiteral("CA         0000001100{ 240330"), QStringLiteral("RO         0000000100} 240331")}},
    };
    for (const Case &c : cases) {
        // write() renders whatever the list holds, so a new list keeps the sales of earlier cases
        // out of this one.
        sales = std::make_unique<TpdSaleList>(session);
        SaleCase s;
        s.pays = c.pays;
        s.tax4 = c.tax4;
        addSale(s);
        QStringList got;
        for (const QString &l : withId(write(), "BKP84"))
            got << cols(l, 26, 10) + u' ' + cols(l, 36, 11) + u' ' + cols(l, 14, 6);
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // The card's digits after the first six are its account.
    EXPECT_EQ(cols(withId(bsp->GetLines(), "BKP84")[0], 47, 19).trimmed(), QString());
}

TEST_F(BspWriter, officeBlocksOfTwoThenThreeWithTransactionNumbersRunningOn)
{
    // The first block takes 2 sales and later ones up to 3, so seven sales split into 2, 3 and a
    // remainder of 2.
    SetScsKolFirstBsp(session, 2);
    SetScsKolSecondBsp(session, 3);
    for (int i = 0; i < 7; ++i) {
        SaleCase s;
        s.sabreNum = QStringLiteral("421234560") + QString::number(i);
        s.num = 44100001 + i;
        addSale(s);
    }
    const QStringList lines = write();
    QList<int> blocks;
    QStringList numbers;
    for (const QString &l : lines) {
        const QString id = TBSPLine::RecordIdOf(l);
        if (id == QLatin1String("BOH03"))
            blocks << 0;
        if (id == QLatin1String("BKT06")) {
            // Counts into the block opened by the latest BOH03. A BKT06 ahead of the first BOH03
            // would find the list empty, so this loop depends on the header being written first.
            ++blocks.last();
            numbers << cols(l, 20, 6);
        }
    }
    EXPECT_EQ(blocks, (QList<int> {2, 3, 2}));
    // Numbers run on across the office blocks instead of starting again at 000001 in the second
    // and third.
    EXPECT_EQ(numbers, (QStringList {"000001", "000002", "000003", "000004", "000005", "000006", "000007"}));
    EXPECT_EQ(withId(lines, "BOT94").size(), 3);
    // One currency: one BCT95 and one BFT99 over the three blocks, 7 x 120 gross.
    ASSERT_EQ(withId(lines, "BCT95").size(), 1);
    ASSERT_EQ(withId(lines, "BFT99").size(), 1);
    // 7 x 120.00 is 84000 cents, written in 15 positions with the last digit carrying the plus
    // sign.
    EXPECT_EQ(cols(withId(lines, "BCT95")[0], 30, 15), QStringLiteral("00000000008400{"));
    EXPECT_EQ(cols(withId(lines, "BCT95")[0], 14, 4), QStringLiteral("0341"));
    EXPECT_EQ(cols(withId(lines, "BFT99")[0], 29, 15), QStringLiteral("00000000008400{"));
    // The city comes from the agency's org row, which WriterRows points at the MSQ city.
    EXPECT_EQ(cols(withId(lines, "BFT99")[0], 14, 3), QStringLiteral("MSQ"));
    EXPECT_EQ(cols(withId(lines, "BFT99")[0], 24, 5), QStringLiteral("00001"));
    // A first size of 0 means no splitting, so seven sales stay in one block even though the
    // second size is 3. The null entries suffice because the split goes by count.
    EXPECT_EQ((SplitOfficeBlocks(TSaleList(7, nullptr), 0, 3).size()), 1);
    // Two sales exactly fill a first block of 2, and no empty second block may follow.
    EXPECT_EQ((SplitOfficeBlocks(TSaleList(2, nullptr), 2, 3).size()), 1);
}

TEST_F(BspWriter, transactionRecordCases)
{
    // Five taxes: three BKS30, the last with a blank second code and a zero second amount.
    SaleCase five;
    // Two taxes fit into one BKS30, so five of them need three records. Their sum of 20 keeps the
    // total of 120 intact.
    five.taxes = {{YQ, 4}, {YR, 4}, {US, 4}, {XF, 4}, {AY, 4}};
    addSale(five);
    QStringList lines = write();
    const QStringList bks30 = withId(lines, "BKS30");
    ASSERT_EQ(bks30.size(), 3);
    EXPECT_EQ(cols(bks30[2], 65, 8), QStringLiteral("AY      "));
    EXPECT_EQ(cols(bks30[2], 84, 8), QString(8, u' '));
    EXPECT_EQ(cols(bks30[2], 92, 11), QStringLiteral("0000000000{"));
    // The fourth tax takes the second slot of the second record, which shows that the slots fill
    // in the order of the list.
    EXPECT_EQ(cols(bks30[1], 84, 8), QStringLiteral("XF      "));

    // An e-ticket whose ticket number is its number: no BRU25.
    sales = std::make_unique<TpdSaleList>(session);
    SaleCase e;
    e.type = Type628E;
    e.eTicket = true;
    e.sabreNum = QStringLiteral("0");
    addSale(e);
    lines = write();
    EXPECT_TRUE(withId(lines, "BRU25").isEmpty());
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 93, 4), QStringLiteral("TKTT"));

    // An MCO: no coupons written, a blank BKT06 flag.
    sales = std::make_unique<TpdSaleList>(session);
    SaleCase mco;
    // addSale still attaches two coupons to this sale, so the missing BKI63 below results from the
    // blank type and not from an empty coupon list.
    mco.type = TypeMco;
    addSale(mco);
    lines = write();
    EXPECT_TRUE(withId(lines, "BKI63").isEmpty());
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 93, 4), QStringLiteral("MCOA"));
    EXPECT_EQ(cols(withId(lines, "BKT06")[0], 49, 1), QStringLiteral(" "));

    // BRU25, three taxes, an endorsement, two flight coupons, one payment and a difference, two
    // fare-calculation lines: 4 + 2 BKS30 + BRU25 + BKS46 + BAR65 + 2 BKI63 + BAR66 + 2 BKF81 +
    // 2 BKP84 = 16 records.
    sales = std::make_unique<TpdSaleList>(session);
    SaleCase full;
    full.taxes = {{YQ, 5}, {YR, 5}, {US, 5}};
    full.rem = QStringLiteral("NONREF");
    full.tax4 = 1;
    // The payment is the total 120 plus the difference of 1, which keeps the sum check quiet while
    // still producing the RO record.
    full.pays = {{PayCash, 121}};
    // The line break decides the split: the text after it starts the second BKF81.
    full.fareCalc = QStringLiteral("MSQ SU FRA100.00NUC100.00\nEND ROE1.0");
    addSale(full);
    lines = write();
    const QString bkt06 = withId(lines, "BKT06")[0];
    EXPECT_EQ(cols(bkt06, 46, 3), QStringLiteral("016"));
    EXPECT_EQ(cols(bkt06, 49, 1), QStringLiteral("X"));
    EXPECT_EQ(cols(bkt06, 101, 4), QStringLiteral("MANU"));
    EXPECT_EQ(withId(lines, "BRU25").size(), 1);
    // The number 44100001 with its Ch value 4 appended, padded on the left with zeros to 11
    // positions.
    EXPECT_EQ(cols(withId(lines, "BRU25")[0], 42, 11), QStringLiteral("00441000014"));
    const QStringList coupons = withId(lines, "BKI63");
    ASSERT_EQ(coupons.size(), 2);
    // Each airport code is padded to five positions, origin first.
    EXPECT_EQ(cols(coupons[0], 61, 10), QStringLiteral("MSQ  FRA  "));
    EXPECT_EQ(cols(coupons[0], 83, 5), QStringLiteral("05APR"));
    EXPECT_EQ(cols(coupons[1], 103, 15), QStringLiteral("YOWCH          "));
    EXPECT_EQ(cols(withId(lines, "BKF81")[1], 45, 10), QStringLiteral("END ROE1.0"));
    // The count takes one record more than the 15 lines of the transaction.
    EXPECT_EQ(lines.size(), 2 + 1 + 15 + 1 + 1 + 1 + 1);
}

TEST_F(BspWriter, theHiddenFareBasisIsWrittenAsZerosAndLeftOutOfTheTotals)
{
    // Both settings have to be stored before write(), and the second names the fare level that the
    // first sale carries. The other sale has no level and keeps its sums.
    ScsWriteText(session, {"SCS_SALE_HIDE_TOLVANE_SUMS", ScsScope::Global}, QStringLiteral("-1"));
    ScsWriteText(session, {"SCS_SALE_HIDE_TOLVANE_FAREBASISCODE", ScsScope::Global}, QStringLiteral("TOLV"));
    SaleCase hiddenSale;
    hiddenSale.fareLevel = QStringLiteral("TOLV");
    hiddenSale.tax4 = 5;
    // 125 covers the total 120 plus the difference 5, so the hidden sale yields a CA and an RO
    // record. With the cash record of the plain sale that makes the three BKP84 expected below.
    hiddenSale.pays = {{PayCash, 125}};
    addSale(hiddenSale);
    SaleCase plain;
    plain.sabreNum = QStringLiteral("4212345602");
    plain.num = 44100002;
    addSale(plain);
    const QStringList lines = write();
    const QStringList bks30 = withId(lines, "BKS30");
    ASSERT_EQ(bks30.size(), 2);
    EXPECT_EQ(cols(bks30[0], 42, 11), QStringLiteral("0000000000{"));
    EXPECT_EQ(cols(bks30[0], 73, 11), QStringLiteral("0000000000{"));
    EXPECT_EQ(cols(bks30[0], 103, 11), QStringLiteral("0000000000{"));
    EXPECT_EQ(cols(bks30[1], 103, 11), QStringLiteral("0000001200{"));
    const QStringList bkp84 = withId(lines, "BKP84");
    ASSERT_EQ(bkp84.size(), 3);
    // Hidden sums are zeroed, but the records themselves stay in the file, so the number of lines
    // does not reveal the setting and the positions of later records hold.
    EXPECT_EQ(cols(bkp84[0], 36, 11), QStringLiteral("0000000000{"));
    EXPECT_EQ(cols(bkp84[1], 26, 2) + cols(bkp84[1], 36, 11), QStringLiteral("RO0000000000{"));
    // Only the plain sale counts: gross 120.
    EXPECT_EQ(cols(withId(lines, "BOT94")[0], 35, 15), QStringLiteral("00000000001200{"));
}

TEST_F(BspWriter, checksOfTheSales)
{
    SaleCase noValidator;
    noValidator.validator = QString();
    // The date equal to the report's end date is the boundary: this sale draws no date message,
    // whereas the one of 1 April does.
    noValidator.day = 31;
    addSale(noValidator);
    SaleCase lateAndUnpaid;
    lateAndUnpaid.sabreNum = QStringLiteral("4212345602");
    lateAndUnpaid.num = 44100002;
    lateAndUnpaid.validator = QString();
    lateAndUnpaid.pays = {{PayCash, 100}};
    lateAndUnpaid.day = 1;
    lateAndUnpaid.couponType = 0;
    // addSale can only produce dates in March, so the late date is set on the returned sale. It
    // overrides the day given above.
    addSale(lateAndUnpaid)->SetDat(day(1, 4, 2024));
    SaleCase sameNumber;
    sameNumber.sabreNum = QStringLiteral("44100003");
    sameNumber.num = 44100003;
    sameNumber.validator = QString();
    sameNumber.pays = {{PayCard, 120}};
    // Blanks the card number that addSale filled in, so that the check for missing payment
    // information fires.
    addSale(sameNumber)->GetPayList()->Item(0)->setProperty("AddNum", QString());
    write();
    // Three sales lack a validator, yet the message appears once and names no ticket. The other
    // messages name the ticket, and their order is not the order in which the sales were added.
    EXPECT_EQ(logLines,
              (QStringList {QStringLiteral("Не заполнено поле \"Валидатор\""),
                            QStringLiteral("Не заполнена доп. информация по оплате. В бланке № 44100003. В билете № 44100003."),
                            QStringLiteral("Дата продажи больше последней даты отчета В бланке № 44100002. В билете № 4212345602."),
                            QStringLiteral("Сумма по билету не совпадает с суммой оплаты. По билету итого 120.00 EUR + откл. "
                                           "0.00 - оплата 100.00 EUR В бланке № 44100002. В билете № 4212345602."),
                            QStringLiteral("В билете нет использованных купонов В бланке № 44100002. В билете № 4212345602.")}));
}

TEST_F(BspWriter, savingLinesCodePagesAndRights)
{
    SaleCase s;
    s.passenger = QStringLiteral("Иванов/Иван mr");
    addSale(s);
    write();
    EXPECT_EQ(bsp->ProposedFileName(), QStringLiteral("bs240331.555"));
    ASSERT_TRUE(bsp->SaveToFile());
    // The proposed name, then the filter with the airline code as its mask, then the default
    // extension, joined by the hook.
    EXPECT_EQ(asked, QStringList {QStringLiteral("bs240331.555|(*.555)|*.555|(*.*)|*.*|555")});
    EXPECT_EQ(shown, QStringList {QStringLiteral("BSP сохранён в файле ") + savePath});
    QFile file(savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting after the final line feed leaves one empty piece, hence the extra element, and the
    // loop below stops short of it.
    ASSERT_EQ(lines.size(), bsp->GetLines().size() + 1);
    for (int i = 0; i + 1 < lines.size(); ++i) {
        // 136 columns of the record plus the carriage return that the split leaves at its end.
        ASSERT_EQ(lines[i].size(), 137) << i;
        EXPECT_TRUE(lines[i].endsWith('\r'));
        // Columns 4 to 11 hold the running number of the record, starting at 1 and padded with
        // zeros to eight digits.
        EXPECT_EQ(lines[i].mid(3, 8), QString::number(i + 1).rightJustified(8, u'0').toLatin1());
    }
    // "Иванов/Иван" in Windows-1251, the Latin letters upper-cased.
    EXPECT_TRUE(bytes.contains(QByteArray("\xC8\xE2\xE0\xED\xEE\xE2/\xC8\xE2\xE0\xED MR")));

    // With BSP_FORMAT 2 the OEM code page: "Иванов/Иван" in CP866.
    SetScsBspFormat(session, 2);
    EXPECT_TRUE(bsp->FileBytes().contains(QByteArray("\x88\xA2\xA0\xAD\xAE\xA2/\x88\xA2\xA0\xAD MR")));

    // ONLY_ADMIN_SAVE_BSP: a user outside the administrators saves a report with an empty log,
    // and is stopped with the warning when the log has lines.
    SetScsOnlyAdminSaveBsp(session, true);
    ActiveUser() = addUser(QStringLiteral("KASSIR"));
    // The file of the earlier save is removed, as otherwise the existence check after the export
    // would pass without a new one being written.
    QFile::remove(savePath);
    shown.clear();
    EXPECT_TRUE(ExportReportToBsp(report.get(), sales.get(), QString(), &logLines, false, false));
    EXPECT_TRUE(QFile::exists(savePath));
    QFile::remove(savePath);
    shown.clear();
    // Taking the validator away is enough to put a line into the log, which turns the same export
    // into one that needs an administrator.
    static_cast<TpdSale *>(sales->Item(0))->SetValidatorName(QString());
    EXPECT_FALSE(ExportReportToBsp(report.get(), sales.get(), QString(), &logLines, false, false));
    EXPECT_EQ(shown, QStringList {QStringLiteral("Сохранить отчет с ошибками может только администратор")});
    EXPECT_FALSE(QFile::exists(savePath));
    // An administrator saves it.
    TpdUserGroup *admin = addUser(QStringLiteral("ADMIN"));
    // The right comes with membership in the group, so it is set up before this user becomes the
    // active one.
    addMembership(addGroup(QStringLiteral("ADMINISTRATORS")), admin);
    ActiveUser() = admin;
    EXPECT_TRUE(ExportReportToBsp(report.get(), sales.get(), QString(), &logLines, false, false));
    EXPECT_TRUE(QFile::exists(savePath));
}

TEST_F(BspWriter, aValueTooLongForItsFieldIsLoggedAndNothingIsSaved)
{
    SaleCase s;
    // 1234567890.12 is 123456789012 cents, twelve digits for a field of eleven positions. Total
    // and payment are raised along with the fare, so the sums still agree and the width is what
    // gets reported.
    s.fare = 1234567890.12;
    s.total = 1234567890.12;
    s.taxes = {};
    s.pays = {{PayCash, 1234567890.12}};
    addSale(s);
    write();
    EXPECT_TRUE(logLines.contains(
        QStringLiteral("Значение не помещается в поле BKS30.COBL В билете № 4212345601. В транзакции № 1.")));
    EXPECT_TRUE(bsp->Refused.contains(QStringLiteral("BKS30.TDAM")));
    // A refused value must not shift the columns after it, so the width of the records holds even
    // in a tree that cannot be saved.
    for (const QString &l : bsp->GetLines())
        EXPECT_EQ(l.size(), 136);
    EXPECT_THROW(bsp->SaveToFile(), EFWError);
    EXPECT_FALSE(QFile::exists(savePath));
    // The refusal comes before the question for a file name, so the user is not asked for a name
    // that would go unused.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(BspWriter, aFailedWriteLeavesTheOldFileAndNoPartOfTheNewOne)
{
    addSale(SaleCase());
    write();
    {
        QFile old(savePath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("OLD\r\n");
    }
    // Files may grow to 1000 bytes only: the file of 10 lines (1380 bytes) cannot be written.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write return an error that the code under test can report.
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards. At 138 bytes a line, 1000 bytes run out within the eighth line.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The exception is turned into text here, so control reaches the two lines that restore the
    // limit and the signal. Were it to escape, later file writes in this process would fail as
    // well.
    const QString failed = failure([&] { bsp->SaveToFile(); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Не удалось записать файл ") + savePath)) << failed.toStdString();
    QFile old(savePath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("OLD\r\n"));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("bs240331.555")});
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(BspWriter, aWrittenReportReadsBack)
{
    SaleCase sale;
    sale.taxes = {{YQ, 15}, {YR, 5}};
    // The commission sum is 3 percent of the fare 100, and com holds the rate, so both fields of
    // BKS39 can be checked.
    sale.commission = 3;
    sale.com = 3;
    sale.pays = {{PayCash, 100}, {PayCard, 20}};
    addSale(sale);
    SaleCase refund;
    refund.op = OpRefund;
    refund.couponType = 4;
    refund.sabreNum = QStringLiteral("4212345602");
    refund.num = 44100002;
    addSale(refund);
    write();
    ASSERT_TRUE(bsp->SaveToFile());

    QStringList readLog;
    TLogStream readStream(QString(), true, &readLog);
    TBSP back;
    // Parses the file just saved into a separate tree, so the checks below see what went to disk
    // and not the objects in bsp.
    TBspParser parser(savePath, &readStream, nullptr, true);
    parser.Parse(&back);
    EXPECT_EQ(back.KodAvia, QStringLiteral("555"));
    EXPECT_EQ(back.bch02->Date(TBCH02::BAED, &readStream).toDate(), QDate(2024, 3, 31));
    ASSERT_EQ(back.cycles.Count(), 1);
    const auto &block = *back.cycles.blocks[0];
    EXPECT_EQ(block.boh03->Text(TBOH03::AGTN), QStringLiteral("12345678"));
    EXPECT_EQ(block.boh03->Trimmed(TBOH03::CUTP), QStringLiteral("EUR2"));
    ASSERT_EQ(block.runs[0]->transactions.size(), 2u);
    const TBspTransaction &t1 = *block.runs[0]->transactions[0];
    const TBspTransaction &t2 = *block.runs[0]->transactions[1];
    // Sorted by transaction code: RFND before TKTA.
    EXPECT_EQ(t1.bks24->Trimmed(TBKS24::TRNC), QStringLiteral("RFND"));
    EXPECT_EQ(t2.bks24->Trimmed(TBKS24::TRNC), QStringLiteral("TKTA"));
    EXPECT_EQ(t2.bks24->DocumentNumber(), QStringLiteral("5554212345601"));
    EXPECT_EQ(t2.bks24->Trimmed(TBKS24::CPUI), QStringLiteral("FF"));
    // Amounts are read back as whole cents with their sign: -100.00 gives -10000.
    EXPECT_EQ(t1.bks30[0]->Amount(TBKS30::COBL), -10000);
    EXPECT_EQ(t2.bks30[0]->Amount(TBKS30::COBL), 10000);
    EXPECT_EQ(t2.bks30[0]->Trimmed(TBKS30::TMFT1) + t2.bks30[0]->Trimmed(TBKS30::TMFT2), QStringLiteral("YQYR"));
    EXPECT_EQ(t2.bks30[0]->Amount(TBKS30::TMFA1), 1500);
    EXPECT_EQ(t2.bks30[0]->Amount(TBKS30::TDAM), 12000);
    EXPECT_EQ(t2.bks39->Amount(TBKS39::COAM), -300);
    // The rate is read in hundredths of a percent, so 3 percent gives 300.
    EXPECT_EQ(t2.bks39->Percent(TBKS39::CORT), 300);
    EXPECT_EQ(t2.bki63[1]->Trimmed(TBKI63::ORAC), QStringLiteral("FRA"));
    // The payment slots are pointers that may be empty, so both are tested before they are
    // followed.
    ASSERT_TRUE(t2.bkp84[0] && t2.bkp84[1]);
    EXPECT_EQ(t2.bkp84[0]->Amount(TBKP84::FPAM), 10000);
    EXPECT_EQ(t2.bkp84[1]->Trimmed(TBKP84::FPTP), QStringLiteral("CC411111"));
    // The payment keeps the card masked ("411111XXXXXX1111"): its digits after the first six.
    EXPECT_EQ(t2.bkp84[1]->Trimmed(TBKP84::FPAC), QStringLiteral("1111"));
    EXPECT_EQ(t2.bar65->Trimmed(TBAR65::PXNM), QStringLiteral("IVANOV/IVAN MR"));
    EXPECT_EQ(t1.bks45->Text(TBKS45::RCPI), QStringLiteral("1100"));
    EXPECT_TRUE(readLog.isEmpty());
}

} // namespace

namespace {

TEST_F(BspWriter, aSaleWithoutCurrencyIsWrittenInTheNationalOne)
{
    SaleCase s;
    // With id 0 the sale has no currency, and the one registered through SetNdeCurrencyID in SetUp
    // steps in, for the block header as well as the sums.
    s.currency = 0;
    addSale(s);
    const QStringList lines = write();
    EXPECT_EQ(cols(withId(lines, "BOH03")[0], 51, 4), QStringLiteral("BYN2"));
    EXPECT_EQ(cols(withId(lines, "BKS30")[0], 130, 4), QStringLiteral("BYN2"));
}

TEST_F(BspWriter, theBaseConstructionFailsWithEveryMissingBook)
{
    exec(QStringLiteral("DELETE FROM scs_type_pay WHERE short_name IN ('EX', 'VD')"));
    exec(QStringLiteral("UPDATE scs_validator_org SET is_auto_load = 0"));
    addSale(SaleCase());
    // The missing entries are gathered before the exception is thrown, so one attempt names both
    // pay types and the validator, each line closed by a line break.
    EXPECT_EQ(failure([&] { write(); }),
              QStringLiteral("Тип оплаты EX не найден.\r\nТип оплаты VD не найден.\r\n"
                             "Не указан валидатор для автозагрузки в справочнике валидаторов.\r\n"));
}

TEST_F(BspWriter, theReportKeepsItsAirlineCodeAndTheInspectorsReportItsSales)
{
    // Saving gives the report the id that the sale row below refers to, and it puts the airline
    // code into the database, from where the second object reads it.
    report->Save();
    const TObjectID reportId = report->GetID();
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, report_prov_id) VALUES (9961, '555', 1, ")
         + IDToStr(reportId) + u')');
    // This sale has no report_prov_id and must not turn up in the list of the report.
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num) VALUES (9962, '555', 2)"));
    // The rows were inserted by plain SQL, past the session, so its caches are dropped before the
    // objects are loaded.
    session->ClearCaches();
    std::unique_ptr<TpdScsReportProv> prov(static_cast<TpdScsReportProv *>(
        TPDObject::CreateById(&TpdScsReportProv::staticMetaObject, session, reportId)));
    EXPECT_EQ(prov->KodAvia(), QStringLiteral("555"));
    TpdSaleList *provSales = prov->GetSales();
    ASSERT_EQ(provSales->Count(), 1);
    EXPECT_EQ(provSales->Item(0)->GetID().toInt(), 9961);
    EXPECT_TRUE(qobject_cast<TpdSaleProv *>(provSales->Item(0)));
}

} // namespace

namespace {

TEST_F(BspWriter, aConjunctionTicketIsWrittenThroughItsMainSale)
{
    TpdSale *main = addSale(SaleCase());
    // The conjunction ticket hangs under the main sale and not in the report's list, which is the
    // path by which the writer reaches it.
    auto *child = static_cast<TpdSale *>(main->MainChildren()->AddNew());
    child->SetLoading(true);
    child->SetKodAvia(QStringLiteral("628"));
    child->SetSabreNum(QStringLiteral("4212345699"));
    child->SetSabreCh(5);
    child->SetNum(44100099);
    child->SetCh(6);
    child->SetBsoTypeID(id(Type555));
    child->SetTypeOperationID(id(OpSubSale));
    child->SetDat(day(30, 3, 2024));
    child->SetLoading(false);
    for (int i = 0; i < 2; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(child->GetDetailList()->AddNew());
        c->SetNumCoup(i + 1);
        c->SetTypeCoup(1);
    }
    // The addition's own row in the report's list is dropped: it is written through its main sale.
    SaleCase addition;
    addition.op = OpSubSale;
    addition.sabreNum = QStringLiteral("4212345698");
    addSale(addition);
    const QStringList lines = write();
    // The writer removes the addition from the list it was given, so after write() the caller's
    // own list is one shorter.
    EXPECT_EQ(sales->Count(), 1);
    EXPECT_EQ(withId(lines, "BKT06").size(), 1);
    // 4 + BKS30 + BRU25 + BAR65 + 2 BKI63 + BAR66 + BKP84, then the conjunction's BKS24, BRU25
    // and the ticket itself.
    EXPECT_EQ(cols(withId(lines, "BKT06")[0], 46, 3), QStringLiteral("014"));
    const QStringList tickets = withId(lines, "BKS24");
    ASSERT_EQ(tickets.size(), 2);
    // Airline code 628, ticket number 4212345699, two blanks and the SabreCh value 5: the child's
    // own data, not that of the main sale.
    EXPECT_EQ(cols(tickets[1], 26, 16), QStringLiteral("6284212345699  5"));
    EXPECT_EQ(cols(tickets[1], 58, 7), QStringLiteral("FF  CNJ"));
    EXPECT_EQ(cols(tickets[1], 93, 4), QStringLiteral("TKTA"));
    // No booking number was set on the child, so this one comes from the main sale.
    EXPECT_EQ(cols(tickets[1], 115, 6), QStringLiteral("ABC123"));
    const int at = int(lines.indexOf(tickets[1]));
    EXPECT_EQ(TBSPLine::RecordIdOf(lines[at + 1]), QStringLiteral("BRU25"));
    EXPECT_EQ(cols(lines[at + 1], 42, 11), QStringLiteral("00441000996"));
    EXPECT_EQ(TBSPLine::RecordIdOf(lines[at + 2]), QStringLiteral("BKI63"));
    EXPECT_EQ(cols(lines[at + 2], 26, 13), QStringLiteral("6284212345699"));
    EXPECT_EQ(TBSPLine::RecordIdOf(lines[at + 3]), QStringLiteral("BKI63"));
    // The conjunction's records are placed ahead of the payment, which closes the transaction for
    // both tickets.
    EXPECT_EQ(TBSPLine::RecordIdOf(lines[at + 4]), QStringLiteral("BKP84"));
}

} // namespace

namespace {

TEST_F(BspWriter, aVoidAndTheAsiaForms)
{
    // A void: "VVVV", no passenger, the void form of payment in the second slot.
    SaleCase annul;
    annul.op = OpAnnul;
    annul.couponType = 0;
    addSale(annul);
    QStringList lines = write();
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 58, 4), QStringLiteral("VVVV"));
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 93, 4), QStringLiteral("CANX"));
    EXPECT_TRUE(withId(lines, "BAR65").isEmpty());
    QStringList forms;
    for (const QString &l : withId(lines, "BKP84"))
        forms << cols(l, 26, 10).trimmed();
    // The cash payment of the default sale stays in the first place, and VD is added after it.
    EXPECT_EQ(forms, (QStringList {QStringLiteral("CA"), QStringLiteral("VD")}));

    // With the Asia flag an "O" coupon counts as flown and the pay type takes its BSP code.
    exec(QStringLiteral("INSERT INTO scs_type_pay_for_bsp (scs_type_pay_for_bsp_id, type_pay_bsp, scs_type_pay_id) "
                        "VALUES (9971, 'CASH', 9883)"));
    sales = std::make_unique<TpdSaleList>(session);
    SaleCase open;
    open.couponType = 3;
    addSale(open);
    // The same sales are written with the flag and then without it. The different results show
    // that the flag affects the records and leaves no trace in the model.
    lines = write(true);
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 58, 4), QStringLiteral("FF  "));
    EXPECT_EQ(cols(withId(lines, "BKP84")[0], 26, 10), QStringLiteral("CASH      "));
    lines = write(false);
    EXPECT_EQ(cols(withId(lines, "BKS24")[0], 58, 4), QStringLiteral("OO  "));
    EXPECT_EQ(cols(withId(lines, "BKP84")[0], 26, 10), QStringLiteral("CA        "));
}

} // namespace
