// The agent invoices on Firebird: refund signs, payment lines filled from the sales' payments,
// service lines from proformas, deleting and reopening; the payment lines' rate and amounts,
// their cashier sales and totals; the transfer lists of checks.
#include "sales_fixture.h"

#include <sales/model/scs_agent_pd_common.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>
#include <sales/reports/sales_reports.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_list.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

using namespace zelmar::testing;

// A namespace of its own: the unity batches of the test program join several test sources.
namespace scs_sp_account_agent_test {

// BYN national, USD and EUR with rates on 05.03.2024; the pay types "IN" (creates invoices),
// "CC" (confirms the payment, additional information of kind 3) and the fixture's cash "CA";
// the cashier Петрова А. with her closed report of 05.03.2024; agent invoice 15 of 05.03.2024
// in work; a sale of 04.03.2024 without VAT and a refund of 02.03.2024 with VAT 20, each paid by
// "IN", "CC" and "CA".
constexpr qint64 Byn = 9601, PayIn = 9603, PayCard = 9604, Client = 9605, Cashier = 9606;
// ClosedReport has the status 2 row for 05.03.2024. The next four are flow processes, and SetUp
// hands the first three to the session's settings; AgentInvoices is the process that invoice 15
// itself runs in.
constexpr qint64 ClosedReport = 9610, SaleInvoices = 9611, RefundInvoices = 9612, Kassir = 9613, AgentInvoices = 9614;
// The identifiers are written out again as literals in AgentRows and in the SQL of the tests, so a
// number changed here has to be changed there too.
constexpr qint64 Invoice15 = 9620;
// Sale A is paid with 50 + 30 + 20 = 100 and the refund with 100 + 20 + 30 = 150, which are the
// psum_total values of their rows.
constexpr qint64 SaleA = 9630, SaleR = 9631;
constexpr qint64 PayAIn = 9640, PayRIn = 9641, PayACard = 9642, PayRCard = 9643, PayACash = 9644, PayRCash = 9645;
// The first three services exist to be skipped when a proforma fills an invoice; ServFee and
// ServBag are the ones that give lines.
constexpr qint64 ServTicket = 9650, ServTicketLower = 9651, ServStar = 9652, ServFee = 9653, ServBag = 9654;
// Proforma1 has five lines, three of them for the skipped services; Proforma2 has a single baggage
// line of 30, against 45 in Proforma1, so the price tells which proforma a line came from.
constexpr qint64 Proforma1 = 9660, Proforma2 = 9661;
// The debt-control record is inserted only by the SetUp of ScsSpAccountAgentReopen.
constexpr qint64 Record = 9680;

// The rows run in this order, so a row that names another one by its identifier comes after it: a
// currency before its rates, an invoice before nothing that needs it. Identifiers not inserted
// here, such as 9881, 9882, 9883, 9861 and 9862, have to be there already from the base fixture.
const char *const AgentRows[] = {
    "UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to) VALUES (9601, 'BYN', 'Белорусский рубль', 'Н', 2)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9690, '2024-03-05', 9881, 2, 3.0, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9691, '2024-03-05', 9882, 2, 3.3, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9692, '2024-03-06', 9882, 2, 3.6, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_create_invoice) VALUES (9603, 'IN', 'IN', 3, 'Счёт', 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_confirm_pay, type_add_inf) VALUES (9604, 'CC', 'CC', 4, 'Карта', 1, 3)",
    "INSERT INTO org (org_id, name) VALUES (9605, 'КЛИЕНТ')",
    "INSERT INTO pdr (pdr_id, name) VALUES (9608, 'Касса')",
    "INSERT INTO people (id, name) VALUES (9607, 'Петрова А.')",
    "INSERT INTO employes (id, people_id, pdr_id) VALUES (9606, 9607, 9608)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, status) VALUES (9610, 9606, '2024-03-05', '2024-03-05', 2)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9611, 'SALE_INV', 'Продажа по инвойсу')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9612, 'REFUND_INV', 'Возврат по инвойсу')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9613, 'KASSIR', 'Отчёт кассира')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9614, 'AGENT_INV', 'Инвойсы агента')",
    "INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id) "
    "VALUES (9620, 9614, 1, 15, '2024-03-05 14:30:00', 9601, 1, 9605)",
    "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges) "
    "VALUES (9630, 9861, 9601, '2024-03-04', 1, 0, 100, 100, 0, 0)",
    "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges) "
    "VALUES (9631, 9862, 9601, '2024-03-02', 2, 20, 120, 150, 10, 0)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9640, 9630, 9603, 9601, 50, 1, 50)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9641, 9631, 9603, 9601, 100, 1, 100)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare, add_inf) VALUES (9642, 9630, 9604, 9601, 30, 1, 30, '4111')",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare, add_inf) VALUES (9643, 9631, 9604, 9601, 20, 1, 20, '5222')",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9644, 9630, 9883, 9601, 20, 1, 20)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9645, 9631, 9883, 9601, 30, 1, 30)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9650, 'TICKET', 'Билет', 0, 0, 0, 9601)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9651, 'ticket', 'Билет (э)', 0, 0, 0, 9601)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9652, '*', 'Прочее', 0, 0, 0, 9601)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9653, 'SERV', 'Сервисный сбор', 20, 0, 120, 9601)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9654, 'BAG', 'Багаж', 0, 0, 50, 9601)",
    "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, num, dat, currency_id, course, org_id, currency_prod_id) "
    "VALUES (9660, 2, 5, '2024-03-01', 9601, 1, 9605, 9601)",
    "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, num, dat, currency_id, course, org_id, currency_prod_id) "
    "VALUES (9661, 2, 6, '2024-03-02', 9601, 1, 9605, 9601)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9670, 9660, 1, 9650, 'Билет', 0, 300)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9671, 9660, 1, 9651, 'Билет', 0, 300)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9672, 9660, 1, 9652, 'Прочее', 0, 10)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9673, 9660, 2, 9653, 'Сбор за два билета', 20, 250)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9674, 9660, 0, 9654, 'Багаж', 0, 45)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9675, 9661, 1, 9654, 'Багаж', 0, 30)",
};

// SetUp runs AgentRows on top of the data of SalesTest, and the helpers store further rows either
// through the model or by plain SQL. Model objects do not notice plain SQL, so a test that mixes
// the two drops the caches before it loads again.
class ScsSpAccountAgentTest : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the session used by all that follows belongs to it.
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        // The rows hold Cyrillic text in UTF-8, hence fromUtf8 and not a Latin-1 conversion.
        for (const char *sql : AgentRows)
            exec(QString::fromUtf8(sql));
        // The settings come after the rows because the objects passed to them are loaded from
        // those rows. Posting relies on them later: the two invoice processes go to the cashier
        // sales, and the cashier, the organisation and the Kassir process go to a new report.
        SetNdeCurrencyID(session, id(Byn));
        SetScsSaleInvoice(session, load<TpdProcessIn>(SaleInvoices).get());
        SetScsRefundInvoice(session, load<TpdProcessIn>(RefundInvoices).get());
        SetScsFlowKassir(session, load<TpdProcessIn>(Kassir).get());
        SetCurrentMol(session, load<TpdMol>(Cashier).get());
        SetCurrentOrg(session, load<TpdOrg>(Agency).get());
    }

    // A null comes back as 0, since QVariant converts it so. Where null and 0 must be told apart,
    // the tests ask value(...).isNull() instead.
    double number(const QString &sql) { return value(sql).toDouble(); }
    // The argument is appended after "from", so it can be a bare table name or a table with its
    // where clause.
    int count(const QString &tableAndWhere) { return value(QStringLiteral("select count(*) from ") + tableAndWhere).toInt(); }
    // Rows changed by SQL are read again.
    void dropCaches()
    {
        // Caches are fetched by class, so a base and its derived classes are listed one by one. A
        // class whose rows a test changes by SQL and then loads has to be in this list, or the
        // test may see the old values.
        for (const QMetaObject *cls :
             {&TpdScsSpAccount::staticMetaObject, &TpdScsSpAccountAgent::staticMetaObject,
              &TpdScsSpAccountAgentCredit::staticMetaObject, &TpdScsSpAccountLine::staticMetaObject,
              &TpdScsAgentSpAccountLine::staticMetaObject, &TpdScsAgentSpAccountLineOplata::staticMetaObject,
              &TpdScsAgentSpListCheck::staticMetaObject, &TpdPay::staticMetaObject, &TpdPaySp::staticMetaObject,
              &TpdSale::staticMetaObject, &TpdSaleSP::staticMetaObject, &TpdMoneyControl::staticMetaObject,
              &TpdScsSpProforma::staticMetaObject})
            GetDMObject(session, cls, false)->ClearCache();
    }
    // An agent line of the invoice for the payment of the sale, filled from it.
    void addLine(TpdScsSpAccountAgent *invoice, qint64 saleId, qint64 payId)
    {
        // The sale owns its payment list, so the payment pointer below is good only until this
        // object goes at the end of the helper.
        std::unique_ptr<TpdSale> sale(load<TpdSale>(saleId));
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            auto *pay = static_cast<TpdPay *>(pays->Item(i));
            // A payment identifier that is not in the sale adds no line and reports nothing; a
            // wrong pair of constants shows up only in the sums the test expects.
            if (pay->GetID() != id(payId))
                continue;
            // The list hands out the new line and keeps it, so the pointer must not be deleted
            // here. The line gets its invoice before it is filled. There is no Save in the helper:
            // callers read the stored invoice total straight after it, so filling is expected to
            // store the result.
            auto *line = static_cast<TpdScsSpAccountLine *>(invoice->Lines()->AddNew());
            line->SetDocId(invoice->GetID());
            line->FillFromPayment(pay);
        }
    }
    // A stored payment line of the invoice.
    std::unique_ptr<TpdScsAgentSpAccountLineOplata> paymentLine(double psum, qint64 invoiceId = Invoice15)
    {
        // The line is made outside the invoice's own list and belongs to the caller. An invoice
        // that has already read its payment lines does not get this one until the list is freed or
        // the invoice is loaded again.
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> line(new TpdScsAgentSpAccountLineOplata(session));
        line->SetScsSpAccountId(id(invoiceId));
        line->SetScsTypePayId(id(PayCard));
        // Invoice and payment currency are both BYN, so the rate is 1 and the paid amount equals
        // the amount in the invoice's currency: 60 paid counts as 60.
        line->SetCurFareId(id(Byn));
        line->SetCurrencyId(id(Byn));
        line->SetPsumCurrOpl(psum);
        // This is the day of the closed cashier report. A test that wants to post the line has to
        // move it to another day first.
        line->SetAddDat(day(5, 3, 2024));
        // Saving gives the line its identifier, which callers need at once, for example to tie a
        // cashier sale to it.
        line->Save();
        return line;
    }
    // A cashier sale as posting makes it, in the report.
    void cashierSale(qint64 saleId, TObjectID paymentLineId, qint64 reportId)
    {
        // The link to the payment line is its identifier kept as text in rem2, the same key by
        // which the posting test finds a sale. The sum is a fixed 40 whatever the payment line
        // holds.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, cur_fare_id, psum_fare, psum_total, rem2, scs_report_to_kassir_id) "
                            "VALUES (%1, 9601, 40, 40, '%2', %3)")
                 .arg(saleId)
                 .arg(IDToStr(paymentLineId))
                 .arg(reportId));
    }
};

TEST_F(ScsSpAccountAgentTest, ARefundOnAnAgentLineKeepsItsSignAndLeavesThePaymentUnmarked)
{
    auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
    addLine(invoice.get(), SaleA, PayAIn);
    // The payment is 50, yet the line brings the whole sale of 100 onto the invoice.
    EXPECT_DOUBLE_EQ(invoice->PSumWithNds(), 100);
    addLine(invoice.get(), SaleR, PayRIn);
    // The lines keep the order in which they were added, so the refund is at index 1.
    auto *refund = static_cast<TpdScsSpAccountLine *>(invoice->Lines()->GetItem(1));
    EXPECT_TRUE(refund->IsAgentLine());
    // VAT 20 on the fare 120: 100 + 20, and 10 + 150 - 120 without VAT; all negative.
    EXPECT_DOUBLE_EQ(refund->AccountSum()->PSum(), -100);
    EXPECT_DOUBLE_EQ(refund->AccountSum()->PSumNds(), -20);
    EXPECT_DOUBLE_EQ(refund->AccountSum()->ScsPSum(), -40);
    // The invoice's PSum takes the part under VAT only: sale A has VAT 0 and adds nothing, so -100
    // remains. The total with VAT also takes the parts without VAT: -100 - 20 - 40 for the refund
    // plus 100 for the sale gives -60.
    EXPECT_DOUBLE_EQ(invoice->PSum(), -100);
    EXPECT_DOUBLE_EQ(invoice->PSumNds(), -20);
    EXPECT_DOUBLE_EQ(invoice->PSumWithNds(), 100 - 160);
    EXPECT_DOUBLE_EQ(invoice->PrPsumCurr(), 100 - 160);
    // The same total is read from the table, although the test never saves the invoice itself.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_s_nds_curr from scs_sp_account where scs_sp_account_id = 9620")), -60);
    // Filling the line leaves no invoice number or text on the refund's payment. A null and an
    // empty string both pass here.
    EXPECT_TRUE(value(QStringLiteral("select add_num from scs_pay where scs_pay_id = 9641")).toString().isEmpty());
    EXPECT_TRUE(value(QStringLiteral("select add_inf from scs_pay where scs_pay_id = 9641")).toString().isEmpty());
    // The earliest sale date of the lines; none without lines.
    EXPECT_EQ(invoice->FirstDat(), day(2, 3, 2024));
    // This invoice is never stored; the default TDateTime stands for no date.
    std::unique_ptr<TpdScsSpAccountAgent> empty(new TpdScsSpAccountAgent(session));
    EXPECT_EQ(empty->FirstDat(), TDateTime());
}

TEST_F(ScsSpAccountAgentTest, PaymentLinesComeOnePerPayType)
{
    auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
    addLine(invoice.get(), SaleA, PayAIn);
    addLine(invoice.get(), SaleR, PayRIn);
    // Both sales have payments of IN, CC and CA, six in all, and they are gathered by pay type
    // into three lines. The lines added above name only the IN payments; the other types are
    // reached through the sales.
    invoice->FillPaymentLines();
    TpdScsAgentSpAccountLineOplataList *payments = invoice->LinesOplata();
    ASSERT_EQ(payments->Count(), 3);
    const struct
    {
        const char *what;
        qint64 type;
        double psumCurrOpl;
        // True when the payment line names invoice 15; otherwise its invoice identifier stays
        // null.
        bool onInvoice;
        // For the card this is the add_inf of the first payment, 4111; the 5222 of the second one
        // does not replace it.
        const char *addNum;
    } cases[] = {
        // A confirming pay type starts at the first payment and adds the second.
        {"CC confirms", PayCard, 30 + 20, true, "4111"},
        // Other pay types start at 0 and add only the second payment.
        {"IN", PayIn, 100, false, ""},
        {"CA", PayCash, 30, false, ""},
    };
    for (const auto &c : cases) {
        // The line is looked up by its pay type, so the test does not depend on the order of the
        // list.
        TpdScsAgentSpAccountLineOplata *line = nullptr;
        for (int i = 0; i < payments->Count(); ++i)
            if (payments->GetItem(i)->ScsTypePayId() == id(c.type))
                line = payments->GetItem(i);
        // ASSERT leaves the test here, before a null pointer would be used below.
        ASSERT_NE(line, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(line->PsumCurrOpl(), c.psumCurrOpl) << c.what;
        // Both amounts are equal because every payment is in BYN at the rate 1.
        EXPECT_DOUBLE_EQ(line->Psum(), c.psumCurrOpl) << c.what;
        EXPECT_EQ(line->ScsSpAccountId(), c.onInvoice ? id(Invoice15) : TObjectID()) << c.what;
        EXPECT_EQ(line->AddNum(), QString::fromUtf8(c.addNum)) << c.what;
        EXPECT_EQ(line->OrgId(), id(Client)) << c.what;
        EXPECT_EQ(line->CurrencyId(), id(Byn)) << c.what;
        EXPECT_DOUBLE_EQ(line->Kurs(), 1) << c.what;
        // An identifier shows that the line was stored, also for the types that do not name the
        // invoice.
        EXPECT_TRUE(line->HasID()) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_oplata")), 3);
    // The total in memory takes all three lines, 50 for the card, 100 for IN and 30 for cash,
    // which makes 180, no matter which of them name the invoice.
    EXPECT_DOUBLE_EQ(invoice->OplPsumCurr(), 50 + 100 + 30);

    // Loaded again, the invoice reads only the lines that name it.
    invoice->Load(id(Invoice15));
    // Of the three stored rows only the card line carries the identifier of invoice 15, so it
    // alone is read back.
    EXPECT_EQ(invoice->LinesOplata()->Count(), 1);
}

TEST_F(ScsSpAccountAgentTest, APaidInvoiceHasNothingDue)
{
    auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
    addLine(invoice.get(), SaleA, PayAIn);
    // The returned object is dropped at once; only the stored row matters here.
    paymentLine(60);
    paymentLine(40);
    // The two payments were stored without the invoice's list knowing. Freeing the list makes
    // Recalc read them from the database.
    invoice->FreeLinesOplata();
    invoice->Recalc();
    EXPECT_DOUBLE_EQ(invoice->PSumOpl(), 100);
    EXPECT_DOUBLE_EQ(invoice->OplPsumCurr(), 100);
    // The invoice total of 100 less the payments 60 + 40 leaves 0.
    EXPECT_DOUBLE_EQ(invoice->PSumRent(), 0);
}

TEST_F(ScsSpAccountAgentTest, ServiceLinesFollowTheProforma)
{
    auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
    // The new proforma is set on the invoice first, then ProformaChanged gets the new and the old
    // identifier in that order. A null old one means that there are no former service lines to
    // remove.
    invoice->SetProformaID(id(Proforma1));
    invoice->ProformaChanged(id(Proforma1), TObjectID());
    // "TICKET", "ticket" and "*" give none; a stored quantity of 0 is 1, for the price too.
    TpdScsSpAccountLineDopUslugiList *services = invoice->LinesDop();
    // ASSERT, because the loop below reads two items by index.
    ASSERT_EQ(services->Count(), 2);
    const struct
    {
        qint64 service;
        // The price comes from the proforma line's sum divided by the quantity: 250 / 2 = 125 for
        // the fee. Baggage has a stored quantity of 0, is counted as 1 and keeps its whole 45 as
        // the price.
        double kol, cost, pSum, nds;
        const char *info;
    } expected[] = {
        {ServFee, 2, 125, 250, 20, "Сбор за два билета"},
        {ServBag, 1, 45, 45, 0, "Багаж"},
    };
    for (int i = 0; i < 2; ++i) {
        TpdScsSpAccountLineDopUslugi *line = services->GetItem(i);
        EXPECT_EQ(line->ScsSpUslugiId(), id(expected[i].service)) << i;
        EXPECT_DOUBLE_EQ(line->SumObject()->Kol(), expected[i].kol) << i;
        EXPECT_DOUBLE_EQ(line->SumObject()->PCost(), expected[i].cost) << i;
        EXPECT_DOUBLE_EQ(line->SumObject()->PSum(), expected[i].pSum) << i;
        EXPECT_DOUBLE_EQ(line->SumObject()->NdsPercent(), expected[i].nds) << i;
        EXPECT_EQ(line->Info(), QString::fromUtf8(expected[i].info)) << i;
        EXPECT_TRUE(line->HasID()) << i;
    }
    // The VAT of the service is contained in its sum.
    EXPECT_DOUBLE_EQ(services->GetItem(0)->SumObject()->PSumNds(), 41.67);
    // The totals take the services.
    invoice->Recalc();
    // No sale was added, so the services are the whole invoice: 295 in all, with VAT from the fee
    // alone.
    EXPECT_DOUBLE_EQ(invoice->PSumWithNds(), 250 + 45);
    EXPECT_DOUBLE_EQ(invoice->PSumNds(), 41.67);

    // A service entered by hand takes the service's price; another proforma removes every line
    // of the old proforma's services, that one included.
    auto *byHand = static_cast<TpdScsSpAccountLineDopUslugi *>(services->AddNew());
    byHand->SetScsSpAccountId(invoice->GetID());
    byHand->SetScsSpUslugiId(id(ServFee));
    // 120 is the psum of the service's own row, while the line taken from the proforma had 125 for
    // the same service. The quantity starts at 1.
    EXPECT_DOUBLE_EQ(byHand->SumObject()->PCost(), 120);
    EXPECT_DOUBLE_EQ(byHand->SumObject()->Kol(), 1);
    // Until now this line lived only in the list; it needs its row so that the removal can be
    // checked in the table as well.
    byHand->Save();
    EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_dop_uslugi")), 3);
    invoice->SetProformaID(id(Proforma2));
    invoice->ProformaChanged(id(Proforma2), id(Proforma1));
    // The same list pointer is used after the change, so ProformaChanged must refill the list and
    // not replace it. All three lines go, since ServFee and ServBag both occur in Proforma1.
    ASSERT_EQ(services->Count(), 1);
    EXPECT_EQ(services->GetItem(0)->ScsSpUslugiId(), id(ServBag));
    // The baggage service is in both proformas; the price 30 instead of 45 shows that the line is
    // new and not the old one left in place.
    EXPECT_DOUBLE_EQ(services->GetItem(0)->SumObject()->PCost(), 30);
    EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_dop_uslugi")), 1);
}

TEST_F(ScsSpAccountAgentTest, DeletingAnInvoice)
{
    constexpr qint64 OpenReport = 9615, CashierSale = 9616;
    // A second report of the same cashier, for the next day, with status 1, in work; the closed
    // one in AgentRows has status 2.
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, status) VALUES (9615, 9606, '2024-03-06', 1)"));
    const struct
    {
        const char *what;
        qint64 report;
        // An empty text means that the delete must succeed.
        QString error;
    } cases[] = {
        {"the cashier sale's report is closed", ClosedReport, QStringLiteral("Daily report is closed.")},
        {"the cashier sale's report is in work", OpenReport, QString()},
    };
    const QStringList tables {QStringLiteral("scs_sp_account"), QStringLiteral("scs_sp_account_line"),
                              QStringLiteral("scs_sp_account_line_oplata"),
                              QStringLiteral("scs_sp_account_line_dop_uslugi")};
    // The order of the cases matters: the second one really removes invoice 15, so the refused
    // delete has to come first.
    for (const auto &c : cases) {
        auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
        addLine(invoice.get(), SaleA, PayAIn);
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> payment = paymentLine(40);
        // The cashier sale of the payment line decides the outcome: the report it belongs to must
        // still be in work for the invoice to be deleted.
        cashierSale(CashierSale, payment->GetID(), c.report);
        auto *service = static_cast<TpdScsSpAccountLineDopUslugi *>(invoice->LinesDop()->AddNew());
        service->SetScsSpAccountId(invoice->GetID());
        service->SetScsSpUslugiId(id(ServBag));
        service->Save();
        // With the preparation committed, a rollback could undo only what the delete itself has
        // done.
        session->Commit();
        dropCaches();
        const QString before = rowsText(tables);
        // A new object is loaded after the caches are dropped, so it reads the payment line too,
        // which was stored outside the first object's lists.
        auto stored = load<TpdScsSpAccountAgent>(Invoice15);
        EXPECT_EQ(failure([&] { stored->Delete(); }), c.error) << c.what;
        if (!c.error.isEmpty()) {
            // A refused delete must leave the invoice and its three kinds of lines as they were,
            // not only the invoice row.
            EXPECT_EQ(rowsText(tables),
                      before)
                << c.what;
            // The lines and the cashier sale go, but the invoice row stays, because the next case
            // loads it again. The sale has the fixed identifier 9616 and would collide with the
            // next insert.
            exec(QStringLiteral("delete from scs_sale where scs_sale_id = 9616"));
            exec(QStringLiteral("delete from scs_sp_account_line_dop_uslugi"));
            exec(QStringLiteral("delete from scs_sp_account_line_oplata"));
            exec(QStringLiteral("delete from scs_sp_account_line"));
            session->Commit();
            dropCaches();
            continue;
        }
        // The counts run over whole tables, so no line may stay behind without its invoice.
        EXPECT_EQ(count(QStringLiteral("scs_sp_account")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("scs_sp_account_line")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_oplata")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_dop_uslugi")), 0) << c.what;
    }
}

// An invoice object loaded again with another invoice reads that one's service lines: its
// totals and its delete never reach the first one's.
TEST_F(ScsSpAccountAgentTest, AnInvoiceLoadedAgainReadsItsOwnServiceLines)
{
    exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id) "
                        "VALUES (9621, 9614, 1, 16, '2024-03-05', 9601, 1, 9605)"));
    auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
    auto *service = static_cast<TpdScsSpAccountLineDopUslugi *>(invoice->LinesDop()->AddNew());
    service->SetScsSpAccountId(invoice->GetID());
    service->SetScsSpUslugiId(id(ServBag));
    service->Save();
    // Counting also makes sure that the service list is filled before the object is loaded again;
    // with an unread list the check below would prove little.
    ASSERT_EQ(invoice->LinesDop()->Count(), 1);
    invoice->Load(id(9621));
    EXPECT_EQ(invoice->LinesDop()->Count(), 0);
    // The object now stands for invoice 9621. Had it kept the old list, this delete would take the
    // service line of invoice 15 with it.
    invoice->Delete();
    EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_dop_uslugi where scs_sp_account_id = 9620")), 1);
}

// Reopening a closed invoice on the balance: its debt-control record with a bank line that
// settled it.
class ScsSpAccountAgentReopen : public ScsSpAccountAgentTest
{
protected:
    void SetUp() override
    {
        // Invoice 15 has to exist before it can be closed and tied to the record.
        ScsSpAccountAgentTest::SetUp();
        // The record has 100 on the account and a remainder of 0, so it counts as settled. The
        // link goes both ways: id_account names the invoice here, and the update below makes the
        // invoice name the record.
        exec(QStringLiteral("INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x, id_account) "
                            "VALUES (9680, 9605, 1, 100, 0, 9601, 0, 9620)"));
        exec(QStringLiteral("update scs_sp_account set status = 2, money_control_id = 9680 where scs_sp_account_id = 9620"));
        // The bank document is only the parent; its line for the record is inserted by the cases
        // that need one.
        exec(QStringLiteral("INSERT INTO fin_money_doc (money_doc_id, status, dat, currency_id) VALUES (9681, 2, '2024-03-07', 9601)"));
    }
    QString balanceRows()
    {
        // These are the tables that a reopening can touch. Their text, taken before and after,
        // shows whether anything at all has changed.
        return rowsText({QStringLiteral("scs_sp_account"), QStringLiteral("money_control"),
                         QStringLiteral("fin_money_doc_contract"), QStringLiteral("scs_sp_account_line_oplata")});
    }
};

TEST_F(ScsSpAccountAgentReopen, ARefusalOrAFailureChangesNothingAndALeaveTakesTheInvoiceOffTheBalance)
{
    // Refused means stopped before any write, Failed means stopped after writes that need a
    // rollback. The other two tell whether the debt-control record is gone or still there after a
    // successful reopening.
    enum Outcome { Refused, Failed, RecordRemoved, RecordKept };
    const struct
    {
        const char *what;
        const QMetaObject *cls;
        // Each flag adds one obstacle or row to the common state: the payment put on a transfer
        // list, the bank line of 100, and a proforma that names the same record.
        bool onTransferList, bankLine, recordInUse;
        Outcome outcome;
    } cases[] = {
        {"agent, a payment on a transfer list", &TpdScsSpAccountAgent::staticMetaObject, true, true, false, Refused},
        {"card, a payment on a transfer list", &TpdScsSpAccountAgentCredit::staticMetaObject, true, true, false, Refused},
        // The bank lines go, and with nothing paid the record.
        {"agent", &TpdScsSpAccountAgent::staticMetaObject, false, true, false, RecordRemoved},
        // The record is left first: the bank lines stay and the record keeps what they paid.
        {"card", &TpdScsSpAccountAgentCredit::staticMetaObject, false, true, false, RecordKept},
        // The record cannot be deleted while a proforma names it.
        {"agent, the record in use", &TpdScsSpAccountAgent::staticMetaObject, false, true, true, Failed},
        {"card, the record in use", &TpdScsSpAccountAgentCredit::staticMetaObject, false, false, true, Failed},
    };
    for (const auto &c : cases) {
        // Every case starts from the same state. The payment lines go before the transfer lists
        // because a line can name a list.
        exec(QStringLiteral("delete from scs_sp_account_line_oplata"));
        exec(QStringLiteral("delete from scs_sp_list_check"));
        exec(QStringLiteral("delete from fin_money_doc_contract"));
        exec(QStringLiteral("update scs_sp_proforma set money_control_id = null"));
        // The last case goes without a bank line: a card invoice keeps a record that has been
        // paid, so only an unpaid one gets as far as being deleted, where the proforma then stands
        // in the way.
        if (c.bankLine)
            exec(QStringLiteral("INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id, dat, psum_in, psum_out) "
                                "VALUES (9682, 9681, 9680, '2024-03-07', 100, 0)"));
        if (c.recordInUse)
            exec(QStringLiteral("update scs_sp_proforma set money_control_id = 9680 where scs_sp_proforma_id = 9660"));
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> payment = paymentLine(100);
        if (c.onTransferList) {
            exec(QStringLiteral("INSERT INTO scs_sp_list_check (scs_sp_list_check_id, status, dat, num) VALUES (9683, 1, '2024-03-07', 1)"));
            // The update needs no where clause: the table was emptied above and holds only this
            // payment.
            exec(QStringLiteral("update scs_sp_account_line_oplata set scs_sp_list_check_id = 9683"));
        }
        // This commit is the point to which the rollbacks below return.
        session->Commit();
        dropCaches();
        const QString before = balanceRows();
        // The object is built from the case's meta-object, so the same calls go through the agent
        // and the card class in turn.
        std::unique_ptr<TpdScsSpAccountAgent> invoice(
            static_cast<TpdScsSpAccountAgent *>(TPDObject::CreateById(c.cls, session, id(Invoice15))));
        // Asking changes nothing.
        if (!c.onTransferList) {
            // The answer is yes also in the cases where the record is in use: CanOpen does not
            // foresee that, and the failure comes only from OpenDoc.
            EXPECT_TRUE(invoice->CanOpen()) << c.what;
            EXPECT_EQ(balanceRows(), before) << c.what;
        }
        const QString error = failure([&] { invoice->OpenDoc(); });
        switch (c.outcome) {
        case Refused:
            EXPECT_EQ(error, QStringLiteral("Возобновление невозможно. Оплаты по инвойсу разнесены.")) << c.what;
            // There is no rollback before this comparison, so a refusal must not have written
            // anything, not even within the open transaction.
            EXPECT_EQ(balanceRows(), before) << c.what;
            EXPECT_EQ(invoice->MoneyControlID(), id(Record)) << c.what;
            break;
        case Failed:
            EXPECT_EQ(error, QStringLiteral("Записи таблицы баланса используются.\nВозобновление работы невозможно."))
                << c.what;
            // By the time the record turns out to be in use, rows may already have been changed.
            // The balance is whole again only after the caller's rollback, so the rows are
            // compared after it.
            session->Rollback();
            EXPECT_EQ(balanceRows(), before) << c.what;
            break;
        case RecordRemoved:
        case RecordKept:
            EXPECT_EQ(error, QString()) << c.what;
            EXPECT_EQ(invoice->Status(), 1) << c.what;
            EXPECT_TRUE(value(QStringLiteral("select money_control_id from scs_sp_account where scs_sp_account_id = 9620")).isNull())
                << c.what;
            // For the agent the bank line and the record both go. For the card both stay, and the
            // record is only separated from the invoice.
            EXPECT_EQ(count(QStringLiteral("fin_money_doc_contract")), c.outcome == RecordKept ? 1 : 0) << c.what;
            EXPECT_EQ(count(QStringLiteral("money_control")), c.outcome == RecordKept ? 1 : 0) << c.what;
            if (c.outcome == RecordKept) {
                EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_account from money_control")), 0) << c.what;
                // With 0 on the account and 100 paid by the bank line, the remainder moves from 0
                // to 100: the money is now free of the invoice.
                EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_ost from money_control")), 100) << c.what;
                EXPECT_TRUE(value(QStringLiteral("select id_account from money_control")).isNull()) << c.what;
            }
            // The invoice is closed and tied to the record only once, in SetUp. Without this
            // rollback the next case would find it already open.
            session->Rollback();
            break;
        }
        // The payment and its transfer list were committed before the call, so no rollback removes
        // them.
        exec(QStringLiteral("delete from scs_sp_account_line_oplata"));
        exec(QStringLiteral("delete from scs_sp_list_check"));
        session->Commit();
    }
}

// An open procedure of the process that cancels keeps the invoice closed; the call then aborts,
// so that the caller's rollback puts the invoice back on its balance.
TEST_F(ScsSpAccountAgentReopen, AnOpenProcedureThatCancelsLeavesTheInvoiceOnItsBalance)
{
    // The procedure takes the cancel flag by reference and sets it for whatever document it is
    // called with. It takes effect through the row inserted next, which names it in proc_export
    // for process 9614, the process of invoice 15.
    TFlowOpenFactory::Instance()->RegisterProc(
        QStringLiteral("ScsAgentTestCancelOpen"), [](TPDObject *, TObjectID, bool &cancel) { cancel = true; }, QString(),
        nullptr, QString());
    exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export) "
                        "VALUES (9684, 3, 9614, 'cancel', 'ScsAgentTestCancelOpen')"));
    // Committed so that the rollback after the abort does not take the procedure's row as well;
    // for the same reason that row is deleted by hand at the end.
    session->Commit();
    dropCaches();
    const QString before = balanceRows();
    auto invoice = load<TpdScsSpAccountAgent>(Invoice15);
    // The abort is what tells the caller that the opening did not go through. Rows may have been
    // changed before it, so the rollback comes before the comparison.
    EXPECT_THROW(invoice->OpenDoc(), EAbort);
    session->Rollback();
    EXPECT_EQ(balanceRows(), before);
    exec(QStringLiteral("delete from flow_process_out where id = 9684"));
    session->Commit();
}

// The payment lines: the rate, the amounts, the cashier sales and the totals.
TEST_F(ScsSpAccountAgentTest, TheRateAndTheAmountsOfAPaymentLine)
{
    // The line is never saved and has no invoice; the rate follows from its day and its two
    // currencies alone.
    std::unique_ptr<TpdScsAgentSpAccountLineOplata> line(new TpdScsAgentSpAccountLineOplata(session));
    // The day is set first because setting a currency is what looks up the rate, and the day has
    // to be known by then.
    line->SetDatDoc(day(5, 3, 2024));
    line->SetCurFareId(id(Byn));
    line->SetCurrencyId(id(Byn));
    EXPECT_DOUBLE_EQ(line->Kurs(), 1) << "the same currency";
    line->SetCurrencyId(id(Eur));
    EXPECT_DOUBLE_EQ(line->Kurs(), 3.3) << "EUR in BYN";
    line->SetCurFareId(id(Usd));
    // The rate goes through BYN: 3.3 for EUR divided by 3.0 for USD is 1.1.
    EXPECT_DOUBLE_EQ(line->Kurs(), 1.1) << "EUR in USD";
    // A new day alone keeps the rate.
    line->SetDatDoc(day(6, 3, 2024));
    EXPECT_DOUBLE_EQ(line->Kurs(), 1.1);

    line->SetCurFareId(id(Byn));
    line->SetCurrencyId(id(Usd));
    // The rate is entered by hand after the currencies, since changing a currency sets the rate
    // anew.
    line->SetKurs(2);
    line->SetPsumCurrOpl(100.004);
    // The product is made from the amount as entered: 100.004 * 2 = 200.008, rounded to 200.01.
    // Rounding the amount first would have given 200.00.
    EXPECT_DOUBLE_EQ(line->Psum(), 200.01);
    EXPECT_DOUBLE_EQ(line->PsumCurrOpl(), 100.00);
    line->SetKurs(3);
    // The new rate works on the amount already rounded: 100.00 * 3 = 300, whereas 100.004 would
    // have given 300.01.
    EXPECT_DOUBLE_EQ(line->Psum(), 300);
}

TEST_F(ScsSpAccountAgentTest, PostingAPaymentLineIntoTheCashierReport)
{
    const struct
    {
        const char *what;
        double psum;
        // This day decides which report of the cashier the sale goes into.
        TDateTime addDat;
        QString error;
        // The sign of the amount picks the process: a negative one is a refund, a positive one a
        // sale. The value 0 is a filler for the case that makes no sale.
        qint64 process;
    } cases[] = {
        {"a refund into a new report", -40, day(6, 3, 2024), QString(), RefundInvoices},
        {"a payment into the same report", 40, day(6, 3, 2024), QString(), SaleInvoices},
        {"a closed report", 40, day(5, 3, 2024), QStringLiteral("Daily report is closed."), 0},
    };
    // The cases build on each other: the first finds no report for 06.03.2024 and has one made,
    // the second has to use that one, which is why a single report is expected both times.
    for (const auto &c : cases) {
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> line = paymentLine(c.psum);
        line->SetAddDat(c.addDat);
        line->Save();
        // Sales from the fixture and from earlier cases stay in the table, so the number is
        // compared with the one before and not with 0.
        const int salesBefore = count(QStringLiteral("scs_sale"));
        EXPECT_EQ(failure([&] { line->PostToCashierReport(); }), c.error) << c.what;
        if (!c.error.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("scs_sale")), salesBefore) << c.what;
            continue;
        }
        // The sale is found by the payment line's identifier in rem2. ASSERT follows because
        // everything below reads from it.
        std::unique_ptr<TpdSale> sale(TpdSale::CreateSpByRem2(session, IDToStr(line->GetID())));
        ASSERT_TRUE(sale->HasID()) << c.what;
        EXPECT_EQ(sale->FlowProcessInID(), id(c.process)) << c.what;
        // The sign is kept: a refund of 40 is a sale of -40.
        EXPECT_DOUBLE_EQ(sale->PsumFare(), c.psum) << c.what;
        // The text is made from the number and date of the invoice; the time 14:30 stored with the
        // date is left out.
        EXPECT_EQ(sale->Rem(), QStringLiteral("Invoice № 15 05.03.2024")) << c.what;
        EXPECT_EQ(sale->Status(), 1) << c.what;
        // The string serves both as the argument of count and as the tail of the selects below.
        const QString report = QStringLiteral("scs_report_to_airline where mol_id = 9606 and dat_begin = '2024-03-06'");
        EXPECT_EQ(count(report), 1) << c.what;
        EXPECT_EQ(value(QStringLiteral("select scs_report_to_kassir_id from scs_sale where scs_sale_id = ") + IDToStr(sale->GetID())),
                  value(QStringLiteral("select scs_report_to_airline_id from ") + report))
            << c.what;
        EXPECT_EQ(number(QStringLiteral("select status from ") + report), 1) << c.what;
        // A new report takes its department from the cashier's employee row, and its organisation
        // and process from the session settings made in SetUp.
        EXPECT_EQ(number(QStringLiteral("select pdr_id from ") + report), 9608) << c.what;
        EXPECT_EQ(number(QStringLiteral("select org_id from ") + report), Agency) << c.what;
        EXPECT_EQ(number(QStringLiteral("select flow_process_in_id from ") + report), Kassir) << c.what;
        // One payment of the line's pay type for the whole amount.
        EXPECT_EQ(count(QStringLiteral("scs_pay where scs_sale_id = ") + IDToStr(sale->GetID())), 1) << c.what;
        EXPECT_EQ(number(QStringLiteral("select scs_type_pay_id from scs_pay where scs_sale_id = ") + IDToStr(sale->GetID())),
                  PayCard)
            << c.what;
        // The payment has the sign of the sale too, so for the refund both sides are -40.
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_fare from scs_pay where scs_sale_id = ") + IDToStr(sale->GetID())),
                         sale->PsumTotal())
            << c.what;
    }
}

TEST_F(ScsSpAccountAgentTest, ReleasingAPaymentLine)
{
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, status) VALUES (9615, 9606, '2024-03-06', 1)"));
    // The proforma rows give no psum_opl, so a definite 0 is set as the starting value.
    exec(QStringLiteral("update scs_sp_proforma set psum_opl = 0 where scs_sp_proforma_id = 9660"));
    const struct
    {
        const char *what;
        qint64 report;
        QString error;
    } cases[] = {
        {"the sale's report is closed", ClosedReport,
         QStringLiteral("Работа с отчетом кассира Петрова А. за 05.03.2024 завершена. Удаление невозможно!")},
        {"the sale's report is in work", 9615, QString()},
    };
    // The cashier reports are compared as well, so a refusal must not touch the report that caused
    // it.
    const QStringList tables {QStringLiteral("scs_sale"), QStringLiteral("scs_sp_account"),
                              QStringLiteral("scs_sp_proforma"), QStringLiteral("scs_sp_account_line_oplata"),
                              QStringLiteral("scs_report_to_airline")};
    for (const auto &c : cases) {
        // This line is not released. It shows that the totals lose only the released 30 and keep
        // the other 70.
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> kept = paymentLine(70);
        kept->SetScsSpProformaId(id(Proforma1));
        kept->UpdateTotals();
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> line = paymentLine(30);
        // The proforma is set before UpdateTotals, so the amount is counted both on the invoice
        // and on the proforma.
        line->SetScsSpProformaId(id(Proforma1));
        line->UpdateTotals();
        cashierSale(9616, line->GetID(), c.report);
        session->Commit();
        dropCaches();
        // 70 + 30 = 100. The second case starts with the 100 left by the first and still expects
        // 100, so the totals are summed from the lines again and not added to the old value.
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")), 100);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_opl from scs_sp_proforma where scs_sp_proforma_id = 9660")), 100);
        const QString before = rowsText(tables);
        // Release removes the cashier sale and takes the line out of the totals; unlike a delete
        // it leaves the line itself stored.
        EXPECT_EQ(failure([&] { line->ReleaseCashierSale(); }), c.error) << c.what;
        if (!c.error.isEmpty()) {
            EXPECT_EQ(rowsText(tables),
                      before)
                << c.what;
        } else {
            EXPECT_EQ(count(QStringLiteral("scs_sale where scs_sale_id = 9616")), 0) << c.what;
            // The totals leave the line out; the line keeps its amounts.
            EXPECT_DOUBLE_EQ(number(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")), 70)
                << c.what;
            EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_opl from scs_sp_proforma where scs_sp_proforma_id = 9660")), 70)
                << c.what;
            EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum from scs_sp_account_line_oplata where scs_sp_account_line_oplata_id = ")
                                    + IDToStr(line->GetID())),
                             30)
                << c.what;
            EXPECT_DOUBLE_EQ(line->PsumCurrOpl(), 30) << c.what;
            auto proforma = load<TpdScsSpProforma>(Proforma1);
            // The released line still names the proforma, so two lines are read although the total
            // counts only one of them.
            EXPECT_EQ(proforma->LinesOplata()->Count(), 2) << c.what;
        }
        // After a refusal the sale is still there and would collide with the fixed identifier 9616
        // in the next case; after a release this deletes nothing.
        exec(QStringLiteral("delete from scs_sale where scs_sale_id = 9616"));
        exec(QStringLiteral("delete from scs_sp_account_line_oplata"));
        session->Commit();
        dropCaches();
    }
}

// The transfer lists of checks.
TEST_F(ScsSpAccountAgentTest, DeletingATransferListFreesItsLines)
{
    exec(QStringLiteral("INSERT INTO scs_sp_list_check (scs_sp_list_check_id, status, dat, num, currency_id, scs_type_pay_id) "
                        "VALUES (9684, 1, '2024-03-07', 1, 9601, 9604)"));
    // The lines differ in amount, 10 and 11, so that each can be recognised after the list is
    // gone.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> line = paymentLine(10 + i);
        // SetDocId puts the payment line on the transfer list; the number and date that follow
        // belong to the check.
        line->SetDocId(id(9684));
        line->SetNumDoc(QStringLiteral("Ч-%1").arg(i));
        line->SetDatDoc(day(7, 3, 2024));
        line->Save();
    }
    auto list = load<TpdScsAgentSpListCheck>(9684);
    ASSERT_EQ(list->Lines()->Count(), 2);
    list->Delete();
    EXPECT_EQ(count(QStringLiteral("scs_sp_list_check")), 0);
    // The lines outlive their list, because they are payments of invoice 15 and count there.
    EXPECT_EQ(count(QStringLiteral("scs_sp_account_line_oplata")), 2);
    // Without this the lines could come from the cache with the list, number and date they had
    // before the delete.
    dropCaches();
    std::unique_ptr<TpdScsAgentSpAccountLineOplataList> lines(
        TpdScsAgentSpAccountLineOplataList::CreateByAccount(session, id(Invoice15)));
    ASSERT_EQ(lines->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TpdScsAgentSpAccountLineOplata *line = lines->GetItem(i);
        // Everything that belonged to the list is cleared, the link as well as the number and date
        // of the check, while the amount stays.
        EXPECT_TRUE(line->DocId().isNull()) << i;
        EXPECT_FALSE(line->IsDocAssigned()) << i;
        EXPECT_TRUE(line->NumDoc().isEmpty()) << i;
        EXPECT_EQ(line->DatDoc(), TDateTime()) << i;
        EXPECT_DOUBLE_EQ(line->Psum(), 10 + i) << i;
    }
}

TEST_F(ScsSpAccountAgentTest, TheListBeforeAndTheFreeLines)
{
    // The three lists share one date, so the last of them can be told only by number or
    // identifier, and both grow together here.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO scs_sp_list_check (scs_sp_list_check_id, status, dat, num) VALUES (%1, 1, '2024-03-07', %2)")
                 .arg(9685 + i)
                 .arg(i + 1));
    // Leaving out the newest, 9687, gives the one before it. A null identifier leaves out nothing,
    // so the second call gives 9687 itself.
    std::unique_ptr<TpdScsAgentSpListCheck> before(TpdScsAgentSpListCheck::CreateLastExcept(nullptr, session, id(9687)));
    EXPECT_EQ(before->GetID(), id(9686));
    std::unique_ptr<TpdScsAgentSpListCheck> newest(TpdScsAgentSpListCheck::CreateLastExcept(nullptr, session, TObjectID()));
    EXPECT_EQ(newest->GetID(), id(9687));

    // Free lines (on no list) of the currency and pay type posted up to the day.
    const auto add = [&](qint64 currency, qint64 type, TDateTime addDat, qint64 listId) {
        // The line starts with the helper's values and is then overwritten and saved again. A
        // listId of 0 stands for a line that is on no list.
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> line = paymentLine(10);
        line->SetCurrencyId(id(currency));
        line->SetScsTypePayId(id(type));
        line->SetAddDat(addDat);
        line->SetDocId(id(listId));
        line->Save();
        return line->GetID().toInt();
    };
    // The time 18:00 lies after the midnight passed as aDat, yet the line must be found: the limit
    // covers the whole day.
    const qint64 freeLine = add(Byn, PayCard, TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 7), QTime(18, 0))), 0);
    const qint64 earlier = add(Byn, PayCard, day(1, 3, 2024), 0);
    // Each of these four differs from a matching line in one point only: a day later, on a list,
    // another currency, another pay type. Each one therefore checks a single condition of the
    // query.
    add(Byn, PayCard, day(8, 3, 2024), 0);
    add(Byn, PayCard, day(7, 3, 2024), 9685);
    add(Usd, PayCard, day(7, 3, 2024), 0);
    add(Byn, PayIn, day(7, 3, 2024), 0);
    dropCaches();
    // The values and the parameter names are matched by position, so the two lists must keep the
    // same order. The identifiers are passed as doubles.
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(
        &TpdScsAgentSpAccountLineOplataList::staticMetaObject, session, &TpdScsAgentSpAccountLineOplata::staticMetaObject,
        QVariantList {double(Byn), double(PayCard), QVariant::fromValue(day(7, 3, 2024))},
        QStringList {QStringLiteral("aCurrencyID"), QStringLiteral("aTypePayID"), QStringLiteral("aDat")},
        QStringLiteral("CreateForListCheck")));
    // The line of 01.03.2024 was added second but comes first, so the result is ordered by the
    // posting day and not by the order of adding.
    EXPECT_EQ(idsOf(found.get()), (QList<qint64> {earlier, freeLine}));
}

} // namespace scs_sp_account_agent_test
