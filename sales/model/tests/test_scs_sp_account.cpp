// The ticket office's executive invoices on Firebird: lines filled from the sales' payments,
// the payments linked to and refused by invoices, the balance rules, re-issue and the queries.
#include "sales_fixture.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/reports/sales_reports.h>

#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>
#include <core/model/dmobject.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_constants.h>

using namespace zelmar::testing;

namespace {

// BYN national; the pay types "IN" (creates invoices) and the fixture's cash "CA"; a closed
// cashier report of 05.03.2024; sales with VAT 20, without VAT and a refund, each paid by "IN"
// and the first half in cash; invoice 15 in work and invoice 16, of a sale-invoice process.
constexpr qint64 AccByn = 9761, PayIn = 9762, AccClient = 9763, ClosedReport = 9764, Cashier = 9765;
// SaleOpen is a fourth sale: 50 without VAT, commission or charges, paid in full by "IN" and in no
// cashier report until a test puts it into one.
constexpr qint64 SaleVat = 9771, SaleNoVat = 9772, SaleRefund = 9773, SaleOpen = 9774;
// Only SaleVat has two payments, 60 by "IN" and 90 in cash, so only its line can show a part paid
// otherwise.
constexpr qint64 PayVatIn = 9781, PayVatCash = 9782, PayNoVatIn = 9783, PayRefundIn = 9784, PayOpenIn = 9785;
constexpr qint64 Invoice15 = 9791, Invoice16 = 9792, SaleInvoices = 9795, RefundInvoices = 9796;
// The balance record is of 10 and its type_dk is 1, the debit side. It has a child record that
// belongs to invoice 16, which matters when invoice 15 tries to drop it.
constexpr qint64 InvoiceRecord = 9797;

// The order follows the references: a row stands after the rows of this list that it points to.
// Report 9764 has status 2, closed, and 9767 status 1, still open; SaleVat is in the first and
// SaleNoVat in the second.
const char *const AccountRows[] = {
    "INSERT INTO currency (currency_id, kod, name, nde, round_to) VALUES (9761, 'BYN', 'Белорусский рубль', 'Н', 2)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_create_invoice) VALUES (9762, 'IN', 'IN', 3, 'Счёт', 1)",
    "INSERT INTO org (org_id, name) VALUES (9763, 'КЛИЕНТ')",
    "INSERT INTO people (id, name) VALUES (9766, 'Петрова А.')",
    "INSERT INTO employes (id, people_id) VALUES (9765, 9766)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, status) VALUES (9764, 9765, '2024-03-05', 2)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, status) VALUES (9767, 9765, '2024-03-06', 1)",
    "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9793, 'Инвойсы продажи', 51)",
    "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9794, 'Инвойсы возврата', 52)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (9795, 'SCS_ACC', 'Исполнительные счета', 9793)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (9796, 'SCS_ACC_R', 'Счета возврата', 9794)",
    "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges, scs_report_to_kassir_id) "
    "VALUES (9771, 9861, 9761, '2024-03-05', 3, 20, 120, 150, 10, 5, 9764)",
    "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges, scs_report_to_kassir_id) "
    "VALUES (9772, 9861, 9761, '2024-03-05', 1, 0, 100, 130, 7, 4, 9767)",
    "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges) "
    "VALUES (9773, 9862, 9761, '2024-03-05', 2, 20, 120, 150, 10, 0)",
    "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges) "
    "VALUES (9774, 9861, 9761, '2024-03-05', 10, 0, 50, 50, 0, 0)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9781, 9771, 9762, 9761, 60, 1, 60)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9782, 9771, 9883, 9761, 90, 1, 90)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9783, 9772, 9762, 9761, 130, 1, 130)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9784, 9773, 9762, 9761, 150, 1, 150)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9785, 9774, 9762, 9761, 50, 1, 50)",
    "INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id) "
    "VALUES (9791, 9795, 1, 15, '2024-03-05 14:30:00', 9761, 1, 9763)",
    "INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id) "
    "VALUES (9792, 9796, 1, 16, '2024-03-06', 9761, 1, 9763)",
    "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) VALUES (9797, 9763, 1, 10, 10, 9761, 0)",
    "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x, parent_id, id_account) VALUES (9798, 9763, 1, 5, 5, 9761, 0, 9797, 9792)",
};

// Lines are made here the way the program makes them, by linking a payment to an invoice. Results
// are then read either through fresh objects or straight from the tables by SQL.
class ScsSpAccountTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        for (const char *sql : AccountRows)
            exec(QString::fromUtf8(sql));
        SetNdeCurrencyID(session, id(AccByn));
        // These codes decide an invoice's direction. Invoice 15 has process 9795, whose flow type
        // has code 51, so it takes sales; invoice 16 comes through process 9796 to code 52 and
        // takes refunds.
        SetScsKodInType(session, 51);
        SetScsKodOutType(session, 52);
        // Notices are gathered in a list, so a test can compare a warning's text. The lambda holds
        // this fixture, hence the former handler is put back in TearDown.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
    }
    void TearDown() override
    {
        SetShowInfoHandler(m_oldInfo);
        SalesTest::TearDown();
    }

    // The payment of the loaded sale, found in the sale's own list.
    static TpdPay *payOf(TpdSale *sale, qint64 payId)
    {
        // The list and its payments belong to the sale, so the returned pointer is good only as
        // long as the sale lives. It is null if the sale has no such payment.
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i)
            if (pays->Item(i)->GetID() == id(payId))
                return static_cast<TpdPay *>(pays->Item(i));
        return nullptr;
    }
    // Links the payment of the sale to the invoice and gives its line.
    std::unique_ptr<TpdScsSpAccountLine> link(qint64 saleId, qint64 payId, qint64 invoiceId)
    {
        // The sale is local and gone on return. SetAccountID has made the line by then, and the
        // line is looked up anew by the payment's id, so the caller gets an object of its own.
        auto sale = load<TpdSale>(saleId);
        payOf(sale.get(), payId)->SetAccountID(id(invoiceId));
        return std::unique_ptr<TpdScsSpAccountLine>(TpdScsSpAccountLine::CreateByPayID(session, id(payId)));
    }
    // An empty result also converts to zero, so a zero from here does not by itself prove that the
    // row exists.
    double number(const QString &sql) { return value(sql).toDouble(); }
    // Rows changed by SQL are read again.
    void dropCaches()
    {
        // Balance records are not in this list; a test that changes money_control by SQL has to
        // clear that cache itself.
        for (const QMetaObject *cls : {&TpdScsSpAccount::staticMetaObject, &TpdScsSpAccountLine::staticMetaObject,
                                       &TpdPay::staticMetaObject, &TpdPaySp::staticMetaObject,
                                       &TpdTypePay::staticMetaObject, &TpdSale::staticMetaObject})
            GetDMObject(session, cls, false)->ClearCache();
    }

    QStringList notices;

private:
    TShowInfoHandler m_oldInfo;
};

// Walks the sums from a sale to its line, from the lines to the invoice's totals, and back to the
// texts written on the payment.
TEST_F(ScsSpAccountTest, TheLinesTakeTheirSumsFromTheSales)
{
    // The taxed part is taken out of the fare: 120 with VAT 20 is 100 plus 20. What is left over
    // goes untaxed: commission 10 and the 30 of the total above the fare make 40. Without VAT
    // everything is untaxed, and there the other charges count too: 7 + 130 + 4 = 141. oplPSum is
    // what the sale's other payments cover, here the 90 in cash.
    const struct
    {
        const char *what;
        qint64 sale, pay, invoice;
        double pSum, pSumNds, nds, scsPSum, withNds, oplPSum;
    } cases[] = {
        // VAT 20 on the fare 120: 100 + 20; the rest of the total and the commission carry none.
        {"VAT 20", SaleVat, PayVatIn, Invoice15, 100, 20, 20, 10 + 150 - 120, 150 + 10, 90},
        {"no VAT", SaleNoVat, PayNoVatIn, Invoice15, 0, 0, 0, 7 + 130 + 4, 7 + 130 + 4, 0},
        {"a refund keeps its signs", SaleRefund, PayRefundIn, Invoice16, 100, 20, 20, 40, 160, 0},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdScsSpAccountLine> line = link(c.sale, c.pay, c.invoice);
        ASSERT_TRUE(line->HasID()) << c.what;
        TAccountSumObject *sum = line->AccountSum();
        EXPECT_DOUBLE_EQ(sum->PSum(), c.pSum) << c.what;
        EXPECT_DOUBLE_EQ(sum->PSumNds(), c.pSumNds) << c.what;
        EXPECT_DOUBLE_EQ(sum->Nds(), c.nds) << c.what;
        EXPECT_DOUBLE_EQ(sum->ScsPSum(), c.scsPSum) << c.what;
        EXPECT_DOUBLE_EQ(sum->GetPSumWithNds(), c.withNds) << c.what;
        EXPECT_DOUBLE_EQ(sum->OplPSum(), c.oplPSum) << c.what;
        EXPECT_EQ(line->GetDocId(), id(c.invoice)) << c.what;
    }
    // The invoice's part paid otherwise is the sum over its lines.
    auto invoice = load<TpdScsSpAccount>(Invoice15);
    // Only the line of SaleVat brings a part paid otherwise; the other line on this invoice adds
    // zero.
    EXPECT_DOUBLE_EQ(invoice->OplPsumCurr(), 90);
    EXPECT_DOUBLE_EQ(invoice->PSumWithNds(), 160 + 141);
    // Two and not three, because the refund's line went to invoice 16.
    EXPECT_EQ(invoice->Lines()->Count(), 2);

    // The payment names the invoice and the line.
    auto sale = load<TpdSale>(SaleVat);
    TpdPay *pay = payOf(sale.get(), PayVatIn);
    std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(session, id(PayVatIn)));
    // The payment keeps the invoice's number and date as text and the id of the line as its
    // additional number. The line in turn carries the ticket number of the sale, 3.
    EXPECT_EQ(pay->AddInf(), QStringLiteral("Исполнительный счёт № 15 от 05.03.2024"));
    EXPECT_EQ(pay->AddNum(), QString::number(line->GetID().toInt()));
    EXPECT_EQ(line->LinesAccounts(), QStringLiteral("3"));
}

// The direction is checked when the payment is linked. Both crossings are tried, since each has
// its own message.
TEST_F(ScsSpAccountTest, InvoicesOfTheOtherDirectionAreRefused)
{
    auto refund = load<TpdSale>(SaleRefund);
    EXPECT_EQ(failure([&] { payOf(refund.get(), PayRefundIn)->SetAccountID(id(Invoice15)); }),
              QStringLiteral("На возврат билета нельзя сделать инвойс продажи"));
    auto sale = load<TpdSale>(SaleNoVat);
    EXPECT_EQ(failure([&] { payOf(sale.get(), PayNoVatIn)->SetAccountID(id(Invoice16)); }),
              QStringLiteral("На продажу билета нельзя сделать инвойс возврата"));
    // The refusal comes before anything is stored, so neither attempt leaves a line behind.
    EXPECT_EQ(number(QStringLiteral("select count(*) from scs_sp_account_line")), 0);
}

TEST_F(ScsSpAccountTest, RelinkingDropsTheOldLine)
{
    std::unique_ptr<TpdScsSpAccountLine> first = link(SaleRefund, PayRefundIn, Invoice16);
    ASSERT_TRUE(first->HasID());
    auto refund = load<TpdSale>(SaleRefund);
    // Invoice 15 is moved to the refund process, as otherwise the direction check would refuse
    // this payment before any relinking took place.
    exec(QStringLiteral("update scs_sp_account set flow_process_in_id = 9796 where scs_sp_account_id = 9791"));
    dropCaches();
    payOf(refund.get(), PayRefundIn)->SetAccountID(id(Invoice15));
    // Looked for by the id of the first line, because the payment has a line again by now, on the
    // other invoice.
    EXPECT_EQ(number(QStringLiteral("select count(*) from scs_sp_account_line where scs_sp_account_line_id = ")
                     + QString::number(first->GetID().toInt())),
              0);
    std::unique_ptr<TpdScsSpAccountLine> now(TpdScsSpAccountLine::CreateByPayID(session, id(PayRefundIn)));
    EXPECT_EQ(now->GetDocId(), id(Invoice15));
}

TEST_F(ScsSpAccountTest, APaymentOfAClosedInvoiceIsNotDeleted)
{
    link(SaleNoVat, PayNoVatIn, Invoice15);
    // Status 2 closes the invoice only after the link is made, so the test is about deleting a
    // linked payment and not about linking to a closed invoice.
    exec(QStringLiteral("update scs_sp_account set status = 2 where scs_sp_account_id = 9791"));
    exec(QStringLiteral("update scs_type_pay set type_kassa_check = 1 where scs_type_pay_id = 9762"));
    exec(QStringLiteral("update scs_pay set num_check = 7 where scs_pay_id = 9783"));
    // link has already loaded these objects, so the changes made by SQL could stay unseen without
    // this.
    dropCaches();
    auto sale = load<TpdSale>(SaleNoVat);
    EXPECT_EQ(failure([&] { payOf(sale.get(), PayNoVatIn)->Delete(); }),
              QStringLiteral("Исполнительный счёт закрыт. Изменение или удаление невозможно."));
}

TEST_F(ScsSpAccountTest, ANewTicketNumberReachesTheInvoiceLine)
{
    link(SaleNoVat, PayNoVatIn, Invoice15);
    auto sale = load<TpdSale>(SaleNoVat);
    // No Save follows: setting the number is enough to change the line, which is then read afresh.
    // The number is above 2147483647 and so does not fit a signed 32-bit integer.
    sale->SetNum(4212345678);
    std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(session, id(PayNoVatIn)));
    EXPECT_EQ(line->LinesAccounts(), QStringLiteral("4212345678"));
}

TEST_F(ScsSpAccountTest, TicketNumbersAreJoinedInTextOrder)
{
    // Without a process the invoice has no direction, so sales and a refund can stand on it
    // together.
    exec(QStringLiteral("update scs_sp_account set flow_process_in_id = null where scs_sp_account_id = 9791"));
    link(SaleVat, PayVatIn, Invoice15);
    link(SaleRefund, PayRefundIn, Invoice15);
    link(SaleNoVat, PayNoVatIn, Invoice15);
    dropCaches();
    auto invoice = load<TpdScsSpAccount>(Invoice15);
    // The payments were linked in the order of tickets 3, 2, 1, so the ascending text comes from
    // sorting and not from the order of linking.
    EXPECT_EQ(invoice->NumTickets(), QStringLiteral("1,2,3"));
    // Text order: "10" before "9"; blanks at the end of a number are dropped.
    invoice->Line(0)->SetLinesAccounts(QStringLiteral("9   "));
    invoice->Line(1)->SetLinesAccounts(QStringLiteral("10"));
    EXPECT_EQ(invoice->Line(0)->LinesAccounts(), QStringLiteral("9"));
    // The untouched third line still has ticket 3. Compared as texts, "10" comes before "3" and
    // "3" before "9".
    EXPECT_EQ(invoice->NumTickets(), QStringLiteral("10,3,9"));
}

// Goes from an invoice without a balance record to one with a debit and then a credit record,
// changing one condition at a time.
TEST_F(ScsSpAccountTest, TheBalanceRule)
{
    std::unique_ptr<TpdScsSpAccount> invoice(new TpdScsSpAccount(session));
    EXPECT_TRUE(invoice->IsBalanceConsistent()) << "in work without a record";
    // Closing brings in the demand: an invoice in work may lack a record, a closed one only if its
    // whole sum was paid otherwise.
    invoice->SetStatus(2);
    invoice->SetPSumWithNds(100);
    EXPECT_FALSE(invoice->IsBalanceConsistent()) << "closed without a record, not paid otherwise";
    invoice->SetOplPsumCurr(100);
    EXPECT_TRUE(invoice->IsBalanceConsistent()) << "closed without a record, paid otherwise";

    // A debit record holds what was paid otherwise less the invoiced sum, a credit record the
    // opposite; sums summed up from lines are compared in the currency's digits.
    exec(QStringLiteral("update money_control set psum_account = 0.3 where money_control_id = 9797"));
    auto stored = load<TpdScsSpAccount>(Invoice15);
    stored->SetMoneyControlID(id(InvoiceRecord));
    // Nothing invoiced and 0.3 paid otherwise: 0.3 - 0 equals the record's 0.3, which is the debit
    // side.
    stored->SetPSumWithNds(0);
    stored->SetOplPsumCurr(0.3);
    EXPECT_TRUE(stored->IsBalanceConsistent()) << "debit";
    // One hundredth more is a real difference, because the currency is rounded to 2 digits.
    stored->SetOplPsumCurr(0.31);
    EXPECT_FALSE(stored->IsBalanceConsistent());
    exec(QStringLiteral("update money_control set type_dk = 2 where money_control_id = 9797"));
    // dropCaches does not reach the balance records, and the old debit side could still be read
    // from memory.
    GetDMObject(session, &TpdMoneyControl::staticMetaObject, false)->ClearCache();
    auto credit = load<TpdScsSpAccount>(Invoice15);
    credit->SetMoneyControlID(id(InvoiceRecord));
    credit->SetPSumWithNds(0.1);
    // In double arithmetic 0.1 + 0.2 gives 0.30000000000000004, so a plain comparison with 0.3
    // would fail. Rounded to the currency's 2 digits the two are equal.
    credit->SetPSumWithNds(credit->PSumWithNds() + 0.2);
    EXPECT_TRUE(credit->IsBalanceConsistent()) << "0.1 + 0.2 against 0.3";
}

// The cashier report of the sale decides whether a line may go. SaleVat is in closed report 9764,
// so its line stays; SaleNoVat is in open report 9767, so its line can be deleted.
TEST_F(ScsSpAccountTest, AClosedCashierReportKeepsTheLine)
{
    std::unique_ptr<TpdScsSpAccountLine> line = link(SaleVat, PayVatIn, Invoice15);
    const QString before = value(QStringLiteral("select add_inf from scs_pay where scs_pay_id = 9781")).toString();
    EXPECT_EQ(failure([&] { line->DetachPayment(); }),
              QStringLiteral("Работа с отчетом кассира Петрова А. за 05.03.2024 завершена. Удаление невозможно!"));
    // The refusal must come before the payment is touched, or the payment would lose its text
    // while the line stayed.
    EXPECT_EQ(value(QStringLiteral("select add_inf from scs_pay where scs_pay_id = 9781")).toString(), before);
    EXPECT_DOUBLE_EQ(line->AccountSum()->PSum(), 100);

    // The report of an open day lets the line go.
    std::unique_ptr<TpdScsSpAccountLine> open = link(SaleNoVat, PayNoVatIn, Invoice15);
    open->Delete();
    EXPECT_TRUE(value(QStringLiteral("select add_inf from scs_pay where scs_pay_id = 9783")).toString().isEmpty());
    EXPECT_EQ(number(QStringLiteral("select count(*) from scs_sp_account_line where scs_pay_id = 9783")), 0);
    // The deletion recounts the invoice's stored total: 160 + 141 falls back to the 160 of the
    // remaining line.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_s_nds_curr from scs_sp_account where scs_sp_account_id = 9791")), 160);
}

// Invoice 15 is given record 9797, whose child record belongs to invoice 16. The record is thus in
// use twice, which the invoice reports as a notice and not as an error.
TEST_F(ScsSpAccountTest, ARefusedRemovalFromTheBalanceIsAWarning)
{
    auto invoice = load<TpdScsSpAccount>(Invoice15);
    invoice->SetMoneyControlID(id(InvoiceRecord));
    // Saved first, so that the column really holds the record and the null found at the end is the
    // work of DropMoneyControl.
    invoice->Save();
    invoice->DropMoneyControl();
    EXPECT_EQ(notices, (QStringList {QStringLiteral("Обнаружено двойное использование баланса. Сч. №15 от 05.03.2024 КЛИЕНТ")}));
    // The invoice lets go of the record in the table in spite of the warning.
    EXPECT_TRUE(value(QStringLiteral("select MONEY_CONTROL_ID from scs_sp_account where scs_sp_account_id = 9791")).isNull());
}

// Setting the parent copies its fields, moves its lines to the child and writes the child's id
// into the parent, all before the test calls Save on the child.
TEST_F(ScsSpAccountTest, AReissuedInvoiceTakesTheParentsFieldsAndLines)
{
    link(SaleVat, PayVatIn, Invoice15);
    link(SaleOpen, PayOpenIn, Invoice15);
    exec(QStringLiteral("update scs_sp_account set info = 'осн.', num_prof = 7, dat_prof = '2024-03-01', num_bso = 'A1', "
                        "psum_nerasp = 3, pr_psum_curr = 4 where scs_sp_account_id = 9791"));
    dropCaches();
    std::unique_ptr<TpdScsSpAccount> child(new TpdScsSpAccount(session));
    // The child's own date is set before the parent, because one of the copied dates depends on
    // it.
    child->SetDat(day(10, 3, 2024));
    child->SetAccountParentId(id(Invoice15));
    EXPECT_EQ(child->Info(), QStringLiteral("осн."));
    EXPECT_EQ(child->NumProf(), 7);
    // The proforma date does not come from the parent: it takes the child's date, 10 March, while
    // the parent's proforma date, 1 March, becomes the wire date.
    EXPECT_EQ(child->DatProf(), day(10, 3, 2024));
    EXPECT_EQ(child->DatWire(), day(1, 3, 2024));
    EXPECT_EQ(child->NumBso(), QStringLiteral("A1"));
    EXPECT_EQ(child->PSumNerasp(), 3);
    EXPECT_EQ(child->PrPsumCurr(), 4);
    // Comes with the moved lines: 90 in cash from SaleVat and nothing from SaleOpen.
    EXPECT_DOUBLE_EQ(child->OplPsumCurr(), 90);
    EXPECT_EQ(child->CurrencyId(), id(AccByn));
    // The lines are moved, not copied: none stay on the parent and both are on the child.
    EXPECT_EQ(number(QStringLiteral("select count(*) from scs_sp_account_line where scs_sp_account_id = 9791")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from scs_sp_account_line where scs_sp_account_id = ")
                     + QString::number(child->GetID().toInt())),
              2);
    EXPECT_EQ(number(QStringLiteral("select account_child_id from scs_sp_account where scs_sp_account_id = 9791")),
              child->GetID().toInt());

    // The same parent again changes nothing.
    child->SetInfo(QStringLiteral("своё"));
    // The info was changed just above, so a second copy from the same parent would overwrite it
    // and show up here.
    child->SetAccountParentId(id(Invoice15));
    EXPECT_EQ(child->Info(), QStringLiteral("своё"));

    // Loading copies nothing.
    child->Save();
    // The parent's text is made different from the child's after the child is saved, so any
    // copying during the load would be seen.
    exec(QStringLiteral("update scs_sp_account set info = 'другое' where scs_sp_account_id = 9791"));
    dropCaches();
    auto loaded = load<TpdScsSpAccount>(child->GetID().toInt());
    EXPECT_EQ(loaded->Info(), QStringLiteral("своё"));
}

TEST_F(ScsSpAccountTest, TheQueries)
{
    link(SaleVat, PayVatIn, Invoice15);
    link(SaleOpen, PayOpenIn, Invoice15);
    // Puts SaleOpen into the report of SaleVat. Both lines of invoice 15 now lead to this report,
    // and a query that gave a row for each line would list the invoice twice.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9764 where scs_sale_id = 9774"));
    dropCaches();
    std::unique_ptr<TpdScsSpAccountList> byReport(TpdScsSpAccountList::CreateByKassirReport(session, id(ClosedReport)));
    EXPECT_EQ(idsOf(byReport.get()), (QList<qint64> {Invoice15})) << "each invoice once";

    // An empty date sets no limit by day, so the invoices of 5 and 6 March both come.
    std::unique_ptr<TpdScsSpAccountList> open(TpdScsSpAccountList::CreateInWorkByCurrency(session, id(AccByn), {}));
    EXPECT_EQ(idsOf(open.get()), (QList<qint64> {Invoice15, Invoice16}));
    // Invoice 15 is stored with the time 14:30, so comparing it with midnight of the day would
    // miss it.
    std::unique_ptr<TpdScsSpAccountList> ofDay(
        TpdScsSpAccountList::CreateInWorkByCurrency(session, id(AccByn), day(5, 3, 2024)));
    EXPECT_EQ(idsOf(ofDay.get()), (QList<qint64> {Invoice15})) << "stored at 14:30";

    std::unique_ptr<TpdScsSpAccount> found(TpdScsSpAccount::CreateByOrgCurrencyDat(
        nullptr, session, id(AccClient), id(AccByn), TObjectID(), day(5, 3, 2024)));
    EXPECT_EQ(found->GetID(), id(Invoice15));
    // No invoice carries this id, so nothing matches. The result is an object without an id, not a
    // null pointer.
    std::unique_ptr<TpdScsSpAccount> none(TpdScsSpAccount::CreateByOrgCurrencyDat(
        nullptr, session, id(AccClient), id(AccByn), id(InvoiceRecord), day(5, 3, 2024)));
    EXPECT_FALSE(none->HasID());

    exec(QStringLiteral("update scs_sp_account set status = 2 where scs_sp_account_id = 9791"));
    dropCaches();
    // The first and last day are the same, and the invoice of 14:30 must still fall within them.
    // The empty ids set no limit, so both lines come.
    std::unique_ptr<TpdScsSpAccountLineList> lines(TpdScsSpAccountLineList::CreateByPeriod(
        session, day(5, 3, 2024), day(5, 3, 2024), id(AccClient), TObjectID(), TObjectID()));
    EXPECT_EQ(lines->Count(), 2);

    // Runs a query by its name in the SQL file and gives the ids; values and names are parallel
    // lists of its parameters.
    const auto run = [&](const QString &name, const QVariantList &values, const QStringList &names) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdScsSpAccountList::staticMetaObject, session,
                                                               &TpdScsSpAccount::staticMetaObject, values, names, name));
        return idsOf(list.get());
    };
    EXPECT_EQ(run(QStringLiteral("CreateByScsSale"), {double(SaleVat)}, {QStringLiteral("SaleId")}),
              (QList<qint64> {Invoice15}));
    // Neither invoice has been given a balance record, and the query does not look at the status:
    // 15 is closed by now and 16 is in work.
    EXPECT_EQ(run(QStringLiteral("CreateWithoutMoneyControl"), {}, {}), (QList<qint64> {Invoice15, Invoice16}));
    // Closed without a record and not paid otherwise in full.
    EXPECT_EQ(run(QStringLiteral("CreateWrongByMoneyControl"), {}, {}), (QList<qint64> {Invoice15}));
}

TEST_F(ScsSpAccountTest, ALineFollowsItsSaleAndItsPayment)
{
    std::unique_ptr<TpdScsSpAccountLine> line = link(SaleOpen, PayOpenIn, Invoice15);
    EXPECT_EQ(line->ScsSaleID(), id(SaleOpen));
    // Re-attached to another sale: the old payment is unlinked, the sale's invoice payment filled.
    line->SetScsSaleID(id(SaleNoVat));
    // Only the sale was set; the payment was found among those of the new sale by its "IN" type,
    // which creates invoices.
    EXPECT_EQ(line->ScsPayID(), id(PayNoVatIn));
    EXPECT_DOUBLE_EQ(line->AccountSum()->ScsPSum(), 141);
    EXPECT_TRUE(value(QStringLiteral("select add_inf from scs_pay where scs_pay_id = 9785")).toString().isEmpty());
    // The new payment carries the id of the same line, so the line was refilled and not replaced.
    EXPECT_EQ(value(QStringLiteral("select add_num from scs_pay where scs_pay_id = 9783")).toString(),
              QString::number(line->GetID().toInt()));

    // A new amount of the invoice payment reaches the line and the invoice's totals.
    dropCaches();
    auto sale = load<TpdSale>(SaleNoVat);
    payOf(sale.get(), PayNoVatIn)->SetPsum(120);
    // The new amount takes the place of the line's whole sum: 120, and not the former 141 less the
    // difference of 10.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_nobl_nds_curr from scs_sp_account_line where scs_pay_id = 9783")), 120);
    // This is the only line of the invoice, so the total equals it.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_s_nds_curr from scs_sp_account where scs_sp_account_id = 9791")), 120);
}

// Checks what is filled in by itself: the bank accounts when the currency changes, and the
// contract when a proforma is chosen.
TEST_F(ScsSpAccountTest, TheCurrencyAndTheProformaBringAccountsAndContract)
{
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9768, 'USD', 'Доллар США', 2)"));
    exec(QStringLiteral("INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9769, 'BY55', 'Клиент USD', 9763, 9768)"));
    exec(QStringLiteral("INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) "
                        "VALUES (9770, 1, 1, '2024-01-02', '12', 9763, 9761, 0, 0)"));
    exec(QStringLiteral("INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, num, dat, currency_id, org_id, contract_id) "
                        "VALUES (9799, 2, 5, '2024-03-01', 9761, 9763, 9770)"));
    auto invoice = load<TpdScsSpAccount>(Invoice15);
    // Any id will do here; it only has to be there, so that its disappearance after the change of
    // currency can be seen.
    invoice->SetBankAccInId(id(9769));
    invoice->SetCurrencyId(id(9768));
    // The client has an account in the new currency, and it is picked without being asked for.
    EXPECT_EQ(invoice->BankAccOutId(), id(9769));
    EXPECT_TRUE(invoice->BankAccInId().isNull()) << "no own account in USD";
    // Called directly, before the proforma is set on the invoice, to show that the contract comes
    // from this step alone.
    invoice->ProformaChanged(id(9799), TObjectID());
    EXPECT_EQ(invoice->ContractId(), id(9770));
    invoice->SetProformaID(id(9799));
    EXPECT_EQ(invoice->ProformaInfo(), QStringLiteral("№ 5 от 01.03.2024"));
}

} // namespace
