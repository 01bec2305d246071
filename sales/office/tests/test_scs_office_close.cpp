// The close procedures of the ticket office's documents on Firebird, each run by name through the
// close factory as the engine runs it, with a recording entry procedure in the wire factory: the
// credit checks and their debt records, the cash rests and their check, the refund cash orders,
// the entries of a cashier report over the eleven payment groups, the account, proforma and agent
// invoice procedures, and a failing close that leaves nothing behind.
#include "scs_office_close_fixture.h"

using namespace zelmar::testing;

namespace scs_office_close_tests {

// The block is found by its first name and then compared position by position, so a procedure
// added, dropped or moved inside it fails here, while entries that stand before or after it in the
// shared factory do not matter.
TEST_F(ScsOfficeClose, TheFourteenProceduresAreRegisteredInTheirOrderWithCaptionClassAndRevision)
{
    const struct
    {
        // The key of the procedure in the factory. The rows of flow_process_out at the end of
        // these tests hold the same text in proc_export, so renaming a procedure also breaks
        // processes already set up in a database.
        const char *name;
        const char *caption;
        // Compared with the class name kept in the Qt meta-object, so it has to be spelled exactly
        // as the class is declared.
        const char *cls;
    } expected[] = {
        {"CreateCCChecks", "Создание кредитных чеков", "TpdScsReportKassir"},
        {"WriteOffSales", "Списание бланков", "TpdScsReport"},
        {"CloseAccountCreditMoney", "Поставить на баланс возврат", "TpdScsSpAccount"},
        {"CloseAccount", "Поставить на баланс продажу", "TpdScsSpAccount"},
        {"FillOrgPdrKas", "Заполнение кассира, подразделения и организация", "TpdScsReportKassir"},
        {"CheckSaldo", "Проверка сальдо", "TpdScsReportKassir"},
        {"FillRem2", "Фин. документы для реестра", "TpdScsReport"},
        {"CreateWireFromReportKassir", "Создание проводки", "TpdScsReport"},
        {"CloseScsProforma", "Создание задолженности", "TpdScsSpProforma"},
        {"CreateRefundRKO", "Создание расходного касс. ордера", "TpdScsReportKassir"},
        {"FillMoneyKassir", "Расчет остатков", "TpdScsReportKassir"},
        {"CreateAgentCCChecks", "Создание чеков", "TpdScsSpAccountAgent"},
        {"CreateAddDocument", "Создание дополнительного документа", "TpdScsSpAccountAgent"},
        {"CreateMoneyDocContract", "Создание линий банковской выписки", "TpdScsSpAccountAgent"},
    };
    RegisterSalesOfficeClasses(); // a second call registers nothing twice
    TFlowCloseFactory *factory = TFlowCloseFactory::Instance();
    // Minus one means not found. The assertion after the loop stops the test then, so that a
    // negative position never reaches the factory.
    int first = -1;
    for (int i = 0; i < factory->Count(); ++i)
        if (factory->Name(i) == QLatin1String("CreateCCChecks")) {
            first = i;
            break;
        }
    ASSERT_GE(first, 0);
    for (int i = 0; i < int(std::size(expected)); ++i) {
        // Checked with an assertion that ends the test, because the lines below read the factory
        // at this position and a short list would put them past its end.
        ASSERT_LT(first + i, factory->Count());
        EXPECT_EQ(factory->Name(first + i), QLatin1String(expected[i].name)) << i;
        const TFlowItem *item = factory->Item(first + i);
        // The captions are Cyrillic literals in UTF-8 and must be decoded as such; the names are
        // plain ASCII, for which a Latin-1 comparison is enough.
        EXPECT_EQ(item->Caption, QString::fromUtf8(expected[i].caption)) << expected[i].name;
        // Compares the characters. A plain equality check on two char pointers would compare their
        // addresses.
        EXPECT_STREQ(item->PDClass->className(), expected[i].cls) << expected[i].name;
        EXPECT_EQ(item->Revision, QStringLiteral("$Revision:1.0$")) << expected[i].name;
    }
    // CreateAgentCCChecks is registered for agent invoices, yet here it is run on a cashier
    // report. The only demand is that it raises nothing; no result is checked.
    addReport(Report, Mol, 11);
    auto r = report();
    EXPECT_NO_THROW(close("CreateAgentCCChecks", r.get()));
}

// --- CreateCCChecks ------------------------------------------------------------------------------

TEST_F(ScsOfficeClose, CardPaymentsOfOneNumberDateAndCurrencyShareOneCreditCheckAndOneDebtRecord)
{
    // Both sales lie in this one report and both payments carry the number 7001, so they fall
    // under one check: 60 + 40 = 100 on the check and -100 on its debt record.
    addReport(Report, Mol, 11);
    addSale(9901, 5550000001);
    addPay(9951, 9901, PayCc, 60, "7001");
    addSale(9902, 5550000002);
    addPay(9952, 9902, PayCc, 40, "7001");
    auto r = report();
    close("CreateCCChecks", r.get());
    // One check and one record also let the queries below do without a condition: each reads a
    // table that holds a single row.
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 1);
    EXPECT_EQ(rows(QStringLiteral("money_control")), 1);
    const TObjectID checkId = VariantToObjectID(value(QStringLiteral("select scs_sp_credit_check_id from scs_sp_credit_check")));
    // 60 + 40 sold on one check: 100 owed by the bank, a net sale, so the record holds -100.
    EXPECT_EQ(number(QStringLiteral("select psum_curr from scs_sp_credit_check")), 100);
    EXPECT_EQ(value(QStringLiteral("select num_credit_check from scs_sp_credit_check")).toString(), QStringLiteral("7001"));
    EXPECT_EQ(number(QStringLiteral("select psum_account from money_control")), -100);
    // The link runs both ways: the record holds the check's id in id_account, and the check holds
    // the record's id in money_control_id, which the last assertion of this test compares.
    EXPECT_EQ(VariantToObjectID(value(QStringLiteral("select id_account from money_control"))), checkId);
    // The text names the blank of the first sale only, although the check covers the payments of
    // two sales.
    EXPECT_EQ(value(QStringLiteral("select info from money_control")).toString(), QStringLiteral("БСО №5550000001"));
    // Lowered before the comparison, so the letter case in which the table name is stored does not
    // matter.
    EXPECT_EQ(value(QStringLiteral("select table_name from money_control")).toString().toLower(),
              QStringLiteral("scs_sp_credit_check"));
    EXPECT_EQ(value(QStringLiteral("select org_id from money_control")).toLongLong(), OrgAccount);
    EXPECT_EQ(value(QStringLiteral("select type_dk from money_control")).toInt(), 1);
    EXPECT_EQ(VariantToObjectID(value(QStringLiteral("select money_control_id from scs_sp_credit_check"))),
              VariantToObjectID(value(QStringLiteral("select money_control_id from money_control"))));
}

// The order of the payments matters here: the refund comes second, so code that takes the sign
// from the payment it handled last gives a wrong sign, while code that takes it from the total
// passes.
TEST_F(ScsOfficeClose, TheDebtRecordIsSignedByTheNetAmountOfItsCheckNotByTheLastPayment)
{
    // Sale 100, then refund 30 on the same check: 70 net sale, owed by the bank: -70 (the last
    // payment, a refund, would have signed it +70, a credit).
    addReport(Report, Mol, 11);
    addSale(9901, 5550000001);
    addPay(9951, 9901, PayCc, 100, "7002");
    addSale(9902, 5550000002, OpRefund);
    addPay(9952, 9902, PayCc, 30, "7002");
    auto r = report();
    close("CreateCCChecks", r.get());
    EXPECT_EQ(number(QStringLiteral("select psum_curr from scs_sp_credit_check")), 70);
    EXPECT_EQ(number(QStringLiteral("select psum_account from money_control")), -70);

    // A net refund: sale 20, refund 50: 30 back to the bank, +30.
    exec(QStringLiteral("update scs_pay set psum = 20, psum_fare = 20, add_num = '7003' where scs_pay_id = 9951"));
    // Both payments move from number 7002 to 7003, so the second run makes a new check beside the
    // first one. That is why the queries below select by number instead of reading the whole
    // table.
    exec(QStringLiteral("update scs_pay set psum = 50, psum_fare = 50, add_num = '7003' where scs_pay_id = 9952"));
    // The rows were changed by plain SQL, past the session's objects. The caches are emptied so
    // that the next report is loaded from the tables and not from what the first run left in
    // memory.
    session->ClearCaches();
    auto again = report();
    close("CreateCCChecks", again.get());
    // 20 sold less 50 refunded is -30 on the check, and its debt record carries the opposite sign,
    // +30.
    EXPECT_EQ(number(QStringLiteral("select psum_curr from scs_sp_credit_check where num_credit_check = '7003'")), -30);
    // The record is reached through the check's own link, so a record that was made but not tied
    // to check 7003 would not be found.
    EXPECT_EQ(number(QStringLiteral("select m.psum_account from money_control m join scs_sp_credit_check c on "
                                    "c.money_control_id = m.money_control_id where c.num_credit_check = '7003'")),
              30);
}

TEST_F(ScsOfficeClose, AnInternetCardPaymentGoesToItsOrganisationAndAnAccountPaymentNeedsItsLine)
{
    addReport(Report, Mol, 11);
    addSale(9901, 5550000001);
    // The organisation of the debt record follows the payment type: a payment of type PayWp leads
    // to OrgInet3, where the PayCc payments of the earlier test led to OrgAccount.
    addPay(9951, 9901, PayWp, 25, "7004");
    auto r = report();
    close("CreateCCChecks", r.get());
    EXPECT_EQ(value(QStringLiteral("select org_id from money_control")).toLongLong(), OrgInet3);

    addSale(9902, 5550000002);
    // No row of scs_sp_account_line is inserted for payment 9952, and that is what the close must
    // refuse. The message names the ticket's blank number, not the id of the payment.
    addPay(9952, 9902, PayIn, 25, "987654");
    session->ClearCaches();
    auto again = report();
    EXPECT_EQ(closeFailure("CreateCCChecks", again.get()),
              QStringLiteral("Не указан исполнительный счет при оплате билета № 5550000002"));
}

// --- the cash rests ------------------------------------------------------------------------------

TEST_F(ScsOfficeClose, CheckSaldoRefusesANegativeClosingRestAndPassesZero)
{
    addReport(Report, Mol, 11);
    // The USD row rests at exactly zero and must not be the one reported. The EUR row opens with
    // 10 and closes at -0.01, so a single hundredth below zero is enough, and the positive opening
    // rest does not help.
    addRow(9981, Report, Usd, 0, 0);
    addRow(9982, Report, Eur, 10, -0.01);
    auto r = report();
    // The message is compared character by character, including the carriage return and the two
    // spaces before the currency part, so a change in its wording or spacing fails the test.
    EXPECT_EQ(closeFailure("CheckSaldo", r.get()),
              QStringLiteral("Невозможно завершить работу.\rОстаток в кассе  по валюте 'EUR' отрицательный"));
    exec(QStringLiteral("update scs_money_kassir set psum_curr_out = 0 where scs_money_kassir_id = 9982"));
    session->ClearCaches();
    auto again = report();
    // An empty text from closeFailure means that the close raised nothing.
    EXPECT_EQ(closeFailure("CheckSaldo", again.get()), QString());
}

TEST_F(ScsOfficeClose, FillMoneyKassirCarriesTheRestsThroughTheCashiersLaterReportsInOrder)
{
    // Reports of the 10th (closing rest 100), 11th and 12th. The 11th takes in 50 cash and pays
    // out 20 on a refund: 100 + 50 - 20 = 130; the 12th takes in 5: 130 + 5 = 135.
    addReport(9700, Mol, 10, 2, 10);
    // The only cash row present before the run, with an opening rest of 0 and a closing rest of
    // 100. The rows of reports 9701 and 9702 that are read below have to be made by the procedure.
    addRow(9980, 9700, Usd, 0, 100);
    addReport(Report, Mol, 11);
    addReport(9702, Mol, 12, 1, 12);
    addSale(9901, 5550000001);
    addPay(9951, 9901, PayCa, 50);
    addSale(9902, 5550000002, OpRefund);
    addPay(9952, 9902, PayCa, 20);
    // The last two arguments put this sale into the report of the 12th and give it that day. The
    // two sales above go by default into Report, the one of the 11th.
    addSale(9903, 5550000003, OpSale, Usd, 0, 9702, "2024-03-12");
    addPay(9953, 9903, PayCa, 5);
    auto r = report();
    // Only the report of the 11th is closed, but the row of the 12th is expected to change too,
    // because its opening rest depends on the closing rest computed here.
    close("FillMoneyKassir", r.get());
    EXPECT_EQ(number(QStringLiteral("select psum_curr_in from scs_money_kassir where scs_report_to_airline_id = 9701")), 100);
    EXPECT_EQ(number(QStringLiteral("select psum_curr_out from scs_money_kassir where scs_report_to_airline_id = 9701")), 130);
    // The opening rest of the 12th must equal the closing rest of the 11th, 130. Working the
    // reports out of date order would carry a stale figure forward.
    EXPECT_EQ(number(QStringLiteral("select psum_curr_in from scs_money_kassir where scs_report_to_airline_id = 9702")), 130);
    EXPECT_EQ(number(QStringLiteral("select psum_curr_out from scs_money_kassir where scs_report_to_airline_id = 9702")), 135);
    // The earlier report is left as it was.
    EXPECT_EQ(number(QStringLiteral("select psum_curr_out from scs_money_kassir where scs_report_to_airline_id = 9700")), 100);
}

TEST_F(ScsOfficeClose, FillMoneyKassirRefusesAReportWhoseRowIsInACashBook)
{
    addReport(Report, Mol, 11);
    exec(QStringLiteral("INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num) "
                        "VALUES (9991, 9601, '2024-03-11', 1, 1)"));
    // The last argument ties the cash row to book 9991. That link alone blocks the recount, since
    // the sums in the row are zero and the report has no sales.
    addRow(9981, Report, Usd, 0, 0, 9991);
    auto r = report();
    EXPECT_EQ(closeFailure("FillMoneyKassir", r.get()), QStringLiteral("Пересчет невозможен. Сформирована кассовая книга"));
}

TEST_F(ScsOfficeClose, FillOrgPdrKasFillsTheMissingCashierSubdivisionAndOrganisation)
{
    addReport(Report, Mol, 11);
    addSale(9901, 5550000001);
    addSale(9902, 5550000002);
    // Sale 9901 is the one to be filled in. It must end with the cashier, sub-division and
    // organisation 9571/9401/9301.
    exec(QStringLiteral("update scs_sale set org_id = null where scs_sale_id = 9901"));
    // Sale 9902 has its three values set, and they differ from those expected for 9901, so
    // overwriting a present value would show in the result.
    exec(QStringLiteral("update scs_sale set mol_id = 9572, pdr_id = 9402, org_id = 9302 where scs_sale_id = 9902"));
    auto r = report();
    close("FillOrgPdrKas", r.get());
    // In SQL a null operand makes the whole concatenation null, so this single comparison also
    // proves that none of the three columns was left empty.
    EXPECT_EQ(value(QStringLiteral("select mol_id || '/' || pdr_id || '/' || org_id from scs_sale where scs_sale_id = 9901"))
                  .toString(),
              QStringLiteral("9571/9401/9301"));
    EXPECT_EQ(value(QStringLiteral("select mol_id || '/' || pdr_id || '/' || org_id from scs_sale where scs_sale_id = 9902"))
                  .toString(),
              QStringLiteral("9572/9402/9302"));
}

// --- CreateRefundRKO -----------------------------------------------------------------------------

TEST_F(ScsOfficeClose, RefundsGetOneOutgoingCashOrderPerFareCurrency)
{
    addReport(Report, Mol, 11);
    // Three refunds in two currencies: EUR 30 alone, and USD 12.50 and 7.50 together. Orders are
    // counted by currency and lines by refund, which gives two orders with three lines.
    addSale(9901, 5550000001, OpRefund, Eur);
    addPay(9951, 9901, PayCa, 30, nullptr, Eur);
    addSale(9902, 5550000002, OpRefund, Usd);
    addPay(9952, 9902, PayCa, 12.5, nullptr, Usd);
    addSale(9903, 5550000003, OpRefund, Usd);
    addPay(9953, 9903, PayCa, 7.5, nullptr, Usd);
    addSale(9904, 5550000004, OpSale, Usd); // a sale: no order
    addPay(9954, 9904, PayCa, 99, nullptr, Usd);
    auto r = report();
    close("CreateRefundRKO", r.get());
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 2);
    // The argument of rows is the text that follows FROM in the query, so a condition may be added
    // to the table name. Both orders counted above must meet this one.
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc where status = 5 and flow_process_in_id = 9506")), 2);
    // EUR 30; USD 12.50 + 7.50 = 20; each order's document sum is the negative of its sum.
    EXPECT_EQ(number(QStringLiteral("select psum from fin_money_doc where currency_id = 9602")), 30);
    EXPECT_EQ(number(QStringLiteral("select psum_doc from fin_money_doc where currency_id = 9602")), -30);
    EXPECT_EQ(number(QStringLiteral("select psum from fin_money_doc where currency_id = 9601")), 20);
    // The sum is positive in psum and negative in psum_doc for the same outgoing order; code that
    // adds up documents has to know which of the two columns it reads.
    EXPECT_EQ(number(QStringLiteral("select psum_doc from fin_money_doc where currency_id = 9601")), -20);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract where psum_out <> 0")), 3);
    // The parent of an order line is its sale. Sale 9904 is not a refund, so its 99 in cash must
    // appear neither as a line nor in the USD total of 20.
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract where parent_id = 9904")), 0);

    // Run again: every refund has its line now, nothing more is made.
    session->ClearCaches();
    // The lines made by the first run are what keep the second from paying the same refunds twice.
    // The plain count of three below also rules out extra lines with a zero sum.
    auto again = report();
    close("CreateRefundRKO", again.get());
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 2);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 3);
}

TEST_F(ScsOfficeClose, ARefundWithoutCashGetsNoLineAndItsOrderKeepsZero)
{
    addReport(Report, Mol, 11);
    addSale(9901, 5550000001, OpRefund, Usd);
    // The refund was paid by card, so no cash leaves the desk. The order for its currency is still
    // made, with a sum of zero and no line.
    addPay(9951, 9901, PayCc, 30, "7005", Usd);
    auto r = report();
    close("CreateRefundRKO", r.get());
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 1);
    EXPECT_EQ(number(QStringLiteral("select psum from fin_money_doc")), 0);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 0);
}

// --- CreateWireFromReportKassir ------------------------------------------------------------------

TEST_F(ScsOfficeClose, EachOfTheElevenPaymentGroupsIsBookedByItsRow)
{
    addReport(Report, Mol, 11, 1, 11);
    const struct
    {
        // One row describes both the data to insert and the entry expected from it. The fields
        // down to the card number shape the sale and the payment; the rest, from the organisation
        // on, are expected values.
        qint64 op;
        // The blank number of the sale. Zero stands for a sale without a blank, and that alone
        // turns group 4 from an ordinary cash sale into an entry with a cashier on both sides.
        double num;
        qint64 type;
        // Null for the cash groups. It decides twice below: whether a credit check is inserted for
        // the payment, and whether the entry must refer to one.
        const char *addNum;
        qint64 org;
        // Tells on which side the report's cashier is expected: the debit for sales, the credit
        // for refunds.
        bool onDebit;
        // The expected debit and credit accounts. Zero means that the entry leaves them unset, as
        // it does for the groups paid by card or over the internet.
        qint64 dt, kt;
        // Picks the field that carries the amount: PSum5 for sales with a blank, PSum1 for refunds
        // and for the sale without a blank. The other field must stay zero.
        bool onPSum5;
        double change; // the sale's Tax4 share: cash always, a lone card of type CC
        const char *info2;
    } groups[] = {
        {OpSale, 111, PayCc, "4000", OrgAccount, true, 0, 0, true, 0.5, "CC"},
        {OpRefund, 112, PayCc, "4001", OrgAccount, false, 0, 0, false, 0.5, "CC"},
        {OpSale, 113, PayCa, nullptr, OrgCash, true, Balance, BalanceOb, true, 0.5, "CA"},
        {OpRefund, 114, PayCa, nullptr, OrgCash, false, BalanceOb, Balance, false, 0.5, "CA"},
        {OpSale, 0, PayCa, nullptr, Org, true, Balance4, BalanceOb4, false, 0.5, "Без бланка"},
        {OpSale, 116, PayInet, "4005", OrgInet, true, 0, 0, true, 0, "I1"},
        {OpRefund, 117, PayInet, "4006", OrgInet, false, 0, 0, false, 0, "I1"},
        {OpSale, 118, PayInet2, "4007", OrgInet2, true, 0, 0, true, 0, "I2"},
        {OpRefund, 119, PayInet2, "4008", OrgInet2, false, 0, 0, false, 0, "I2"},
        {OpSale, 120, PayWp, "4009", OrgInet3, true, 0, 0, true, 0, "WP"},
        {OpRefund, 121, PayWp, "4010", OrgInet3, false, 0, 0, false, 0, "WP"},
    };
    // The ids are built from the group's index so that each entry can be traced to its source.
    // Group 3, for example, is sale 9903 with payment 9953 and the amounts 13 and 23.
    for (int g = 0; g < 11; ++g) {
        const auto &c = groups[g];
        // Each sale gets the same Tax4 of 0.5, so where the table expects a change of 0 the
        // procedure must have left the tax out by itself.
        addSale(9900 + g, c.num, c.op, Usd, 0.5);
        // The payment of group 4 is another cashier's (of sub-division 2).
        addPay(9950 + g, 9900 + g, c.type, 10 + g, c.addNum, Usd, 20 + g, g == 4 ? Mol2 : Mol,
               QStringLiteral("инфо %1").arg(g).toUtf8().constData());
        // Group 8's check is dated 1 March and kept in EUR while its payment is in USD, so the
        // search has to succeed by the number when date and currency do not match.
        if (c.addNum)
            g == 8 ? addCheck(9960 + g, c.addNum, "2024-03-01", Eur) : addCheck(9960 + g, c.addNum);
    }
    auto r = report();
    close("CreateWireFromReportKassir", r.get());
    ASSERT_EQ(wireCalls().size(), 1);
    const TWireCall &call = wireCalls().first();
    EXPECT_EQ(call.processId, id(ProcKassir));
    EXPECT_EQ(call.docInId, id(Report));
    // The count is asserted before the loop because the lines are read by index. The comparison
    // also fixes their order: line g must come from group g.
    ASSERT_EQ(call.lines.size(), 11);
    for (int g = 0; g < 11; ++g) {
        const auto &c = groups[g];
        const TpdClassWireLine *line = call.lines.at(g);
        // Adds the group's index to each failure message inside the loop; without it a failed
        // comparison would not tell which of the eleven groups it belongs to.
        SCOPED_TRACE(g);
        EXPECT_EQ(line->DocLineInId, id(9950 + g));
        EXPECT_EQ(line->Analitic1, id(c.org));
        EXPECT_EQ(line->AnaliticTable1, QStringLiteral("ORG"));
        // The sale without a blank moves cash between two people: the report's cashier stands on
        // the debit and the cashier who took the payment on the credit.
        if (g == 4) {
            EXPECT_EQ(line->AnaliticD1, id(Mol));
            EXPECT_EQ(line->AnaliticK1, id(Mol2));
        } else if (c.onDebit) {
            EXPECT_EQ(line->AnaliticD1, id(Mol));
            EXPECT_EQ(line->AnaliticTableD1, QStringLiteral("EMPLOYES"));
            // A side that is not used may be left as a null value or as zero, and both are
            // accepted.
            EXPECT_TRUE(line->AnaliticK1.isNull() || line->AnaliticK1.toInt() == 0);
        } else {
            EXPECT_EQ(line->AnaliticK1, id(Mol));
            EXPECT_EQ(line->AnaliticTableK1, QStringLiteral("EMPLOYES"));
            EXPECT_TRUE(line->AnaliticD1.isNull() || line->AnaliticD1.toInt() == 0);
        }
        // Converted to a number because an unset account is a null value, which converts to 0 and
        // so matches the zero in the table.
        EXPECT_EQ(line->Dt.toInt(), c.dt);
        EXPECT_EQ(line->Kt.toInt(), c.kt);
        // For group 5 this expects 25 in PSum5 and 0 in PSum1; for group 6 it is the other way
        // round, with 26 in PSum1.
        EXPECT_EQ(c.onPSum5 ? line->PSum5 : line->PSum1, 20 + g);
        EXPECT_EQ(c.onPSum5 ? line->PSum1 : line->PSum5, 0);
        EXPECT_EQ(line->PSum2, c.change);
        // This is the payment's first amount, 10 + g, while PSum1 or PSum5 takes the second, 20 +
        // g. The two are kept apart in the data so that a mix-up of the fields shows.
        EXPECT_EQ(line->PSum3, 10 + g);
        EXPECT_EQ(line->PSum4, 11);
        EXPECT_EQ(line->Dat, TDateTime::fromDate(QDate(2024, 3, 11)));
        EXPECT_EQ(line->DocInId, id(Report));
        EXPECT_EQ(line->CurrencyId, id(Usd));
        EXPECT_EQ(line->Kurs, 1);
        EXPECT_EQ(line->Info1, QStringLiteral("инфо %1").arg(g));
        EXPECT_EQ(line->Info2, QString::fromUtf8(c.info2));
        if (c.addNum) {
            EXPECT_EQ(line->Analitic2, id(9960 + g)); // group 8: found under another date and currency
            EXPECT_EQ(line->AnaliticTable2, QStringLiteral("SCS_SP_CREDIT_CHECK"));
        } else {
            EXPECT_TRUE(line->Analitic2.isNull() || line->Analitic2.toInt() == 0);
        }
    }
}

TEST_F(ScsOfficeClose, ACardPaymentWithoutCreditCheckStopsTheEntriesAndNoPaymentsHandOnAnEmptyCarrier)
{
    addReport(Report, Mol, 11);
    auto r = report();
    // A report without payments still reaches the entry procedure once, with its own id and an
    // empty list, so an entry procedure has to cope with a carrier that has no lines.
    close("CreateWireFromReportKassir", r.get());
    ASSERT_EQ(wireCalls().size(), 1);
    EXPECT_EQ(wireCalls().first().lines.size(), 0);
    EXPECT_EQ(wireCalls().first().docInId, id(Report));

    addSale(9901, 5550000001);
    // No check with the number 4999 is inserted, so the payment has nothing to refer to.
    addPay(9951, 9901, PayCc, 10, "4999");
    session->ClearCaches();
    auto again = report();
    EXPECT_EQ(closeFailure("CreateWireFromReportKassir", again.get()),
              QStringLiteral("Не найден кредитный чек в билете № 5550000001\r\n Тип операции: Продажа"));
    // The count is still the one from the empty run: the failure came before the entry procedure
    // was called, so no partial list of lines was handed on.
    EXPECT_EQ(wireCalls().size(), 1);
}

TEST_F(ScsOfficeClose, ANumberlessCashSaleOfTheRefundFlowSwapsItsSubdivisionsAndCashiers)
{
    // The sale's process is of the flow type of KodOutType (2): the setting is looked up with
    // the report's sub-division first, and the payment's cashier goes to the debit side.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (9505, 'OUT', 'Выдача', 9512)"));
    // The setting names sub-division 9401 first and 9402 second. With the two swapped in the
    // search the row would not be found, so its order is part of what is tested.
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, "
                        "balance_article_id, balance_article_ob_id, type_report, flow_process_in_id, pdr_sr_id, pdr_ob_id) "
                        "VALUES (9903, 9601, 9801, 9804, 0, 9505, 9401, 9402)"));
    addReport(Report, Mol, 11);
    addSale(9901, 0);
    exec(QStringLiteral("update scs_sale set flow_process_in_id = 9505"));
    // The cashier of the payment, Mol2, is not the cashier of the report. This difference makes
    // the swap visible in the next assertions.
    addPay(9951, 9901, PayCa, 15, nullptr, Usd, 15, Mol2);
    auto r = report();
    close("CreateWireFromReportKassir", r.get());
    ASSERT_EQ(wireCalls().size(), 1);
    ASSERT_EQ(wireCalls().first().lines.size(), 1);
    const TpdClassWireLine *line = wireCalls().first().lines.first();
    // The reverse of group 4 above, where the report's cashier is on the debit and the payment's
    // cashier on the credit.
    EXPECT_EQ(line->AnaliticD1, id(Mol2));
    EXPECT_EQ(line->AnaliticK1, id(Mol));
    EXPECT_EQ(line->Dt, id(Balance));
    EXPECT_EQ(line->Kt, id(BalanceOb4));
    EXPECT_EQ(line->PSum1, 15);
    EXPECT_EQ(line->Info2, QStringLiteral("Без бланка"));
}

TEST_F(ScsOfficeClose, FillRem2AddsEachNewPaymentInfoOnce)
{
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, dat_begin, dat_end, status, "
                        "kol_bso, in_report, num) VALUES (9705, 9301, '2024-03-01', '2024-03-15', 1, 0, 0, 3)"));
    addSale(9901, 5550000001);
    exec(QStringLiteral("update scs_sale set scs_report_to_airline_id = 9705, rem2 = null"));
    // Payments 9951 and 9952 carry the same text 4111, which must be added once; 9953 is cash and
    // has no text; 9954 brings 5222. Starting from null, the field grows to " 4111." and then to "
    // 4111. 5222.".
    addPay(9951, 9901, PayCc, 10, "7001", Usd, 10, Mol, "4111");
    addPay(9952, 9901, PayCc, 10, "7001", Usd, 10, Mol, "4111");
    addPay(9953, 9901, PayCa, 10);
    addPay(9954, 9901, PayCc, 10, "7002", Usd, 10, Mol, "5222");
    // CreateById returns the base class, and the meta-object passed to it decides which class is
    // built; the cast is right only while the two name the same class. The pointer then owns the
    // object.
    std::unique_ptr<TpdScsReport> airline(
        static_cast<TpdScsReport *>(TPDObject::CreateById(&TpdScsReport::staticMetaObject, session, id(9705))));
    close("FillRem2", airline.get());
    EXPECT_EQ(value(QStringLiteral("select rem2 from scs_sale where scs_sale_id = 9901")).toString(),
              QStringLiteral(" 4111. 5222."));
}

// --- executive accounts, proformas and agent invoices --------------------------------------------

TEST_F(ScsOfficeClose, AnAccountPutsItsUnpaidRestOnTheBalanceAsADebitOrACredit)
{
    // 1000 billed, 400 paid: 600 unpaid; the sale account owes it (debit -600), the refund
    // account is owed it (credit +600).
    exec(QStringLiteral("INSERT INTO task (task_id, name) VALUES (9521, 'Расчёты')"));
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, task_id) VALUES (9507, 'ACC', 'Исполнительные счета', 9521)"));
    exec(QStringLiteral("INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id) "
                        "VALUES (9770, 1, 1, '2024-01-02', '12', 9302, 9601)"));
    // The two accounts differ only in id and number, 9792 - 9776 = 16 and 9793 - 9776 = 17, so any
    // difference between their records comes from the procedure that closed them.
    for (const qint64 acc : {9792, 9793})
        exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, "
                            "course, org_id, contract_id, psum_s_nds_curr, opl_psum_curr, info) VALUES (")
             + idText(acc) + QStringLiteral(", 9507, 1, ") + idText(acc - 9776)
             + QStringLiteral(", '2024-03-05', 9601, 1, 9302, 9770, 1000, 400, 'Счёт клиенту')"));
    const struct
    {
        qint64 account;
        const char *proc;
        // The expected type_dk of the record: 1 for a debit, 2 for a credit.
        int kind;
        double sum;
    } cases[] = {{9792, "CloseAccount", 1, -600}, {9793, "CloseAccountCreditMoney", 2, 600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.proc);
        std::unique_ptr<TpdScsSpAccount> account(static_cast<TpdScsSpAccount *>(
            TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, session, id(c.account))));
        close(c.proc, account.get());
        // The text is reused after FROM in each query below. It finds the record through the
        // account's own link, so a record that was created but not written back to the account
        // counts as missing.
        const QString record = QStringLiteral("money_control where money_control_id = (select money_control_id from "
                                              "scs_sp_account where scs_sp_account_id = ")
            + idText(c.account) + QStringLiteral(")");
        ASSERT_EQ(rows(record), 1);
        EXPECT_EQ(value(QStringLiteral("select type_dk from ") + record).toInt(), c.kind);
        EXPECT_EQ(number(QStringLiteral("select psum_account from ") + record), c.sum);
        EXPECT_EQ(value(QStringLiteral("select num_doc from ") + record).toString(), idText(c.account - 9776));
        EXPECT_EQ(value(QStringLiteral("select org_id from ") + record).toLongLong(), OrgAccount);
    }

    // A process without a task is refused: the flag that requires one is set.
    exec(QStringLiteral("update flow_process_in set task_id = null where id = 9507"));
    // Both accounts lose their link to the records made above, so account 9792 comes to the next
    // close as one that has no record yet, and the refusal can be due only to the missing task.
    exec(QStringLiteral("update scs_sp_account set money_control_id = null"));
    session->ClearCaches();
    std::unique_ptr<TpdScsSpAccount> account(static_cast<TpdScsSpAccount *>(
        TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, session, id(9792))));
    // The message ends with the name of the process, not with the number of the account, because
    // the missing task is a setting of the process.
    EXPECT_EQ(closeFailure("CloseAccount", account.get()), QStringLiteral("Не определена задача в Исполнительные счета"));
}

TEST_F(ScsOfficeClose, AProformaWithAContractGetsAChildContractOfItsSumAndADebitRecord)
{
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name) VALUES (9508, 'PROF', 'Проформы')"));
    exec(QStringLiteral("INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id) "
                        "VALUES (9770, 1, 1, '2024-01-02', '12', 9302, 9601)"));
    exec(QStringLiteral("INSERT INTO scs_sp_proforma (scs_sp_proforma_id, flow_process_in_id, status, num, dat, currency_id, "
                        "course, org_id, org_plat_id, contract_id) VALUES (9799, 9508, 1, 5, '2024-03-01', 9601, 1, 9302, "
                        "9302, 9770)"));
    // Two lines of 250 and 125.50 with VAT: Summa 375.50.
    exec(QStringLiteral("INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, psum_s_nds_nde) "
                        "VALUES (9811, 9799, 1, 250)"));
    exec(QStringLiteral("INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, psum_s_nds_nde) "
                        "VALUES (9812, 9799, 1, 125.5)"));
    std::unique_ptr<TpdScsSpProforma> proforma(static_cast<TpdScsSpProforma *>(
        TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, session, id(9799))));
    close("CloseScsProforma", proforma.get());
    // The proforma starts with contract 9770; the close must make a second one below it, which is
    // recognised by its parent.
    const QString child = QStringLiteral("fin_contract where parent_id = 9770");
    ASSERT_EQ(rows(child), 1);
    EXPECT_EQ(number(QStringLiteral("select psum_doc_podtv from ") + child), 375.5);
    // The child contract takes the proforma's number, 5, and not the number 12 of its parent.
    EXPECT_EQ(value(QStringLiteral("select num_contract from ") + child).toString(), QStringLiteral("5"));
    // The proforma is moved to the child contract, so after the close its contract_id no longer
    // leads straight to 9770.
    EXPECT_EQ(value(QStringLiteral("select contract_id from scs_sp_proforma")).toLongLong(),
              value(QStringLiteral("select contract_id from ") + child).toLongLong());
    const QString record = QStringLiteral("money_control where money_control_id = (select money_control_id from "
                                          "scs_sp_proforma)");
    ASSERT_EQ(rows(record), 1);
    EXPECT_EQ(value(QStringLiteral("select type_dk from ") + record).toInt(), 1);
    // The record opens at zero although the proforma comes to 375.50. That sum is kept on the
    // child contract, to which the record is tied.
    EXPECT_EQ(number(QStringLiteral("select psum_account from ") + record), 0);
    EXPECT_EQ(value(QStringLiteral("select org_id from ") + record).toLongLong(), OrgAccount);
    EXPECT_EQ(value(QStringLiteral("select contract_id from ") + record).toLongLong(),
              value(QStringLiteral("select contract_id from ") + child).toLongLong());
    EXPECT_EQ(value(QStringLiteral("select num_doc from ") + record).toString(), QStringLiteral("5"));
    EXPECT_EQ(value(QStringLiteral("select info from ") + record).toString(), QStringLiteral("№ 5 от 01.03.2024"));
}

// An agent invoice with two ticket lines and two payment lines (cash, card): the sale of 9901 is
// paid by one cash payment of 60 (commission sum 60), that of 9902 by cash 30 and card 10.
class ScsOfficeCloseAgent : public ScsOfficeClose
{
protected:
    // The base set-up has to run first, since the rows below need its session and the processes,
    // organisations and payment types it provides. What is made here are the invoice, its debt
    // record and its sales.
    void SetUp() override
    {
        ScsOfficeClose::SetUp();
        exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name) VALUES (9509, 'AGENT', 'Инвойсы агента')"));
        exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name) VALUES (9510, 'KORR', 'Корректировка')"));
        exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name) VALUES (9511, 'DOP', 'Дополнительные услуги')"));
        // The constants hold process ids as text. The first one decides the process of the
        // correcting sale, which the tests below look for under 9510.
        SetConstValue(session, QStringLiteral("FLOW_KORRECT"), QStringLiteral("9510"));
        SetConstValue(session, QStringLiteral("FLOW_DOP_USLUGI"), QStringLiteral("9511"));
        exec(QStringLiteral("INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, "
                            "currency_id, x) VALUES (9795, 9302, 1, 0, 0, 9601, 0)"));
        exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, "
                            "currency_id, course, org_id, money_control_id) VALUES (9791, 9509, 1, 15, '2024-03-05', "
                            "9601, 1, 9302, 9795)"));
        addReport(Report, Mol, 11);
        addSale(9901, 5550000001);
        addPay(9951, 9901, PayCa, 60);
        addSale(9902, 5550000002);
        addPay(9952, 9902, PayCa, 30);
        // This card payment has no invoice line, but it counts all the same: it makes sale 9902
        // partly paid by card, so that sale does not belong to those paid in cash alone.
        addPay(9953, 9902, PayCc, 10, "7001");
        // The commission sum equals what was paid on each sale: 60 for 9901, and 30 + 10 = 40 for
        // 9902.
        exec(QStringLiteral("update scs_sale set psum_spkomis = 60 where scs_sale_id = 9901"));
        exec(QStringLiteral("update scs_sale set psum_spkomis = 40 where scs_sale_id = 9902"));
        // An invoice line points to a payment, not to a sale, so the ticket has to be reached
        // through the payment.
        exec(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id) "
                            "VALUES (9771, 9791, 9951)"));
        exec(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id) "
                            "VALUES (9772, 9791, 9952)"));
        addPaymentLine(9781, PayCa, 100, "2024-03-06");
        addPaymentLine(9782, PayCc, 50, "2024-03-07");
    }

    // Writes the sum both as psum and as psum_curr_opl with a rate of 1. QString::number writes a
    // decimal point whatever the locale, which the SQL text needs, and two decimals, so a finer
    // sum would be rounded.
    void addPaymentLine(qint64 lineId, qint64 type, double sum, const char *dat)
    {
        exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, "
                            "currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat) VALUES (")
             + idText(lineId) + QStringLiteral(", 9791, 9601, ") + QString::number(sum, 'f', 2) + QStringLiteral(", ")
             + QString::number(sum, 'f', 2) + QStringLiteral(", 1, ") + idText(type) + QStringLiteral(", '")
             + QLatin1String(dat) + QStringLiteral("')"));
    }

    // Each call loads the invoice anew and hands it to the caller, who owns it. Changes made by
    // SQL in a test therefore have to come before this call.
    std::unique_ptr<TpdScsSpAccountAgent> invoice()
    {
        return std::unique_ptr<TpdScsSpAccountAgent>(static_cast<TpdScsSpAccountAgent *>(
            TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, session, id(9791))));
    }
};

TEST_F(ScsOfficeCloseAgent, CashPaidBelowCashSoldGivesACorrectingSaleOfTheDifference)
{
    // A = 100 cash paid; B = 60 (sale 9901 alone paid in cash); C = 60 + 30 the lines' own cash
    // payments: 100 - 60 - 90 = -50, a correcting sale of 50.
    auto inv = invoice();
    close("CreateAddDocument", inv.get());
    const QString sale = QStringLiteral("scs_sale where flow_process_in_id = 9510");
    // An assertion and not an expectation, because the subselect for the payments below must
    // return a single sale; several rows there would be an SQL error.
    ASSERT_EQ(rows(sale), 1);
    EXPECT_EQ(number(QStringLiteral("select psum_total from ") + sale), 50);
    EXPECT_EQ(number(QStringLiteral("select psum_total_readonly from ") + sale), 50);
    // The remark holds the number of the invoice, 15, which leads from the correcting sale back to
    // its cause.
    EXPECT_EQ(value(QStringLiteral("select rem from ") + sale).toString(), QStringLiteral("15"));
    EXPECT_EQ(value(QStringLiteral("select scs_report_to_kassir_id from ") + sale).toLongLong(), Report);
    const QString pays = QStringLiteral("scs_pay where scs_sale_id = (select scs_sale_id from ") + sale + QStringLiteral(")");
    ASSERT_EQ(rows(pays), 1);
    EXPECT_EQ(value(QStringLiteral("select scs_type_pay_id from ") + pays).toLongLong(), PayCa);
    // The difference is -50, but the sale and its payment store 50 without the sign.
    EXPECT_EQ(number(QStringLiteral("select psum from ") + pays), 50);
    EXPECT_EQ(number(QStringLiteral("select psum_fare from ") + pays), 50);
}

TEST_F(ScsOfficeCloseAgent, CashPaidEqualToCashSoldCreatesNothing)
{
    // A = 150: 150 - 60 - 90 = 0.
    exec(QStringLiteral("update scs_sp_account_line_oplata set psum = 150 where scs_sp_account_line_oplata_id = 9781"));
    // Counted before the close because the set-up has already made two sales; the test looks for a
    // new one, not for an empty table.
    const int before = rows(QStringLiteral("scs_sale"));
    auto inv = invoice();
    close("CreateAddDocument", inv.get());
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), before);
}

TEST_F(ScsOfficeCloseAgent, EveryPaymentLineGetsOneBankStatementLine)
{
    auto inv = invoice();
    close("CreateMoneyDocContract", inv.get());
    // The statement lines are found by the debt record of the invoice, 9795, and not by the
    // invoice's own id.
    const QString lines = QStringLiteral("fin_money_doc_contract where money_control_id = 9795");
    EXPECT_EQ(rows(lines), 2);
    EXPECT_EQ(number(QStringLiteral("select sum(psum_in) from ") + lines), 150);
    // The card line is singled out by its sum and its own payment date. The organisation must be
    // the invoice's, 9302, as the payment line itself has none.
    EXPECT_EQ(rows(lines + QStringLiteral(" and psum_in = 50 and org_id = 9302 and currency_id = 9601 and "
                                          "dat = '2024-03-07'")),
              1);
}

// --- WriteOffSales -------------------------------------------------------------------------------

template<class Doc>
void makeWriteOffDoc(TPDObject *&document, TObjectID, TObjectID processId, bool &cancel)
{
    // Built on the main session, as the function is given no session of its own. The process id
    // has to be set here, for the tests count the write-off documents by their process.
    auto *doc = new Doc(MainSession());
    doc->SetFlowProcessInID(processId);
    document = doc;
    cancel = false;
}

// Paper blanks of 555 in two packs: 1000-1010 held by the first cashier, 2000-2010 by the second.
class ScsOfficeCloseWriteOff : public ScsOfficeClose
{
protected:
    void SetUp() override
    {
        ScsOfficeClose::SetUp();
        for (const char *sql :
             {"INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
              "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9853, 'TKT/555', 3, "
              "'TKT', 'Аэрофлот', 1, '555')",
              "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id) VALUES (9971, 2, 1, '2024-03-01', "
              "9301, 1)",
              "INSERT INTO flow_process_in (id, kod, name, proc_create, pd_class) VALUES (9975, '10901', 'Списание с "
              "подразделения', 'CloseTestWriteOffPdr', 'TpdBSODocOutWOffPdrAuto')",
              "INSERT INTO flow_process_in (id, kod, name, proc_create, pd_class) VALUES (9976, '11101', 'Списание с "
              "организации', 'CloseTestWriteOffOrg', 'TpdBSODocOutWOffOrgAuto')"})
            exec(QString::fromUtf8(sql));
        // The factory is one object for the whole program, while this set-up runs before each
        // test. The check keeps the second test from registering the names again; the two are
        // registered together, so asking for one is enough.
        TFlowCreateFactory *create = TFlowCreateFactory::Instance();
        if (!create->FindItem(QStringLiteral("CloseTestWriteOffPdr"))) {
            create->RegisterProc(QStringLiteral("CloseTestWriteOffPdr"), makeWriteOffDoc<TpdBSODocOutWOffPdrAuto>,
                                 QString(), nullptr, QString());
            create->RegisterProc(QStringLiteral("CloseTestWriteOffOrg"), makeWriteOffDoc<TpdBSODocOutWOffOrgAuto>,
                                 QString(), nullptr, QString());
        }
        pack(1000, 1010, Mol, Pdr);
        pack(2000, 2010, Mol2, Pdr2);
    }

    // Makes a pack of blanks from start to end inclusive, held by the given cashier and
    // sub-division. The sum is the number of blanks at one unit each: 1000 to 1010 gives 1010 -
    // 1000 + 1 = 11.
    void pack(double start, double end, qint64 mol, qint64 pdr)
    {
        TpdBSOObj p(session);
        p.SetBSOTypeID(id(9853));
        p.SetStartNum(start);
        p.SetEndNum(end);
        p.SetCurrencyID(id(Usd));
        p.SetKurs(1);
        p.SetPSumCur(end - start + 1);
        p.SetOrgID(id(Org));
        p.SetPdrID(id(pdr));
        p.SetMolID(id(mol));
        // The registration document 9971 from the set-up is entered both as the one that created
        // the pack and as the one it came in with, so that document has to exist before a pack is
        // made.
        p.SetDocCreateID(id(9971));
        p.SetDocInId(id(9971));
        p.SetDatCreate(TDateTime::fromDate(QDate(2024, 3, 1)));
        p.SetDatIn(TDateTime::fromDate(QDate(2024, 3, 1)));
        p.Save();
    }
    // Returns the write-off document of a sale, or a null value while the sale has not been
    // written off. The tests check for null, so the value must not be turned into a number first.
    QVariant docOf(qint64 sale)
    {
        return value(QStringLiteral("select doc_id from scs_sale where scs_sale_id = ") + idText(sale));
    }
};

TEST_F(ScsOfficeCloseWriteOff, TheCashiersBlanksGoIntoOneDocumentEachAndETicketsAndNumberlessSalesStay)
{
    addReport(Report, Mol, 11);
    addSale(9901, 1001);
    addSale(9902, 2001);
    // Number 1003 lies inside the first cashier's pack, so the electronic ticket mark alone, set
    // on the next line, must keep it from being written off.
    addSale(9903, 1003);
    exec(QStringLiteral("update scs_sale set e_ticket = 1 where scs_sale_id = 9903"));
    addSale(9904, 0);
    // The blank type is given to all four sales, the electronic and the numberless one included,
    // so neither of those is left out merely for want of a type.
    exec(QStringLiteral("update scs_sale set bso_type_id = 9853"));
    auto r = report();
    close("WriteOffSales", r.get());
    EXPECT_FALSE(docOf(9901).isNull());
    EXPECT_FALSE(docOf(9902).isNull());
    // The blanks are in packs of different cashiers, and each of them gets a document of his own.
    EXPECT_NE(docOf(9901).toLongLong(), docOf(9902).toLongLong());
    EXPECT_TRUE(docOf(9903).isNull());
    EXPECT_TRUE(docOf(9904).isNull());
    EXPECT_EQ(rows(QStringLiteral("bso_doc where flow_process_in_id = 9975")), 2);
    // The second document must name cashier 9572 as its source, the holder of the pack that
    // contains 2001.
    EXPECT_EQ(rows(QStringLiteral("bso_doc where flow_process_in_id = 9975 and mol_src_id = 9572 and doc_id = ")
                   + docOf(9902).toString()),
              1);
    // The blanks are held by sub-divisions, so the process for writing off from the organisation
    // is not used, though it is set up.
    EXPECT_EQ(rows(QStringLiteral("bso_doc where flow_process_in_id = 9976")), 0);
}

TEST_F(ScsOfficeCloseWriteOff, AReportWithoutCashierSalesWritesOffItsAirlineSales)
{
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, dat_begin, dat_end, status, "
                        "kol_bso, in_report, num) VALUES (9705, 9301, '2024-03-01', '2024-03-15', 1, 0, 0, 3)"));
    addSale(9901, 1005, OpSale, Usd, 0, Report);
    // The sale is taken out of the cashier report and put into the airline report, which then has
    // no cashier report's sales to go by and must find this one directly.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = null, scs_report_to_airline_id = 9705, "
                        "bso_type_id = 9853"));
    std::unique_ptr<TpdScsReport> airline(
        static_cast<TpdScsReport *>(TPDObject::CreateById(&TpdScsReport::staticMetaObject, session, id(9705))));
    close("WriteOffSales", airline.get());
    EXPECT_FALSE(docOf(9901).isNull());
    // The cashier on the document is still 9571, the holder of the pack with number 1005, even
    // though the sale no longer belongs to a cashier report.
    EXPECT_EQ(rows(QStringLiteral("bso_doc where flow_process_in_id = 9975 and mol_src_id = 9571")), 1);
}

TEST_F(ScsOfficeCloseWriteOff, AMissingWriteOffProcessFailsTheCloseWithoutEndingItsTransaction)
{
    // The credit check stands for what earlier procedures of the close wrote: the failure must
    // leave it to the caller's rollback, not roll it back itself.
    addReport(Report, Mol, 11);
    addSale(9901, 1001);
    exec(QStringLiteral("update scs_sale set bso_type_id = 9853"));
    addCheck(9961, "7001");
    exec(QStringLiteral("DELETE FROM flow_process_in WHERE kod = '10901'"));
    auto r = report();
    EXPECT_EQ(closeFailure("WriteOffSales", r.get()),
              QStringLiteral("Бизнес-процесс для документа списания на внутреннее подразделение автоматически по "
                             "оформленным бланкам не зарегистрирован"));
    // Nothing has been committed since the check was inserted, so a rollback inside the procedure
    // would have removed it. Finding it here shows that the transaction is still the caller's.
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(docOf(9901).isNull());

    // Nothing to write off: the processes are not asked for.
    exec(QStringLiteral("update scs_sale set e_ticket = 1"));
    session->ClearCaches();
    auto again = report();
    EXPECT_EQ(closeFailure("WriteOffSales", again.get()), QString());
}

// --- the postings --------------------------------------------------------------------------------

// A primary-document process and a cashier report of the day with cash and card payments.
class ScsOfficePost : public ScsOfficeClose
{
protected:
    // Adds to the base set-up the standard flow procedures, the default target process 9520 and a
    // report without sales. The tests put in the sales and checks they need.
    void SetUp() override
    {
        ScsOfficeClose::SetUp();
        RegisterFlowStdProcs();
        exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9520, 'PD', 'Первичка', "
                            "'TpdPrimaryDoc')"));
        addReport(Report, Mol, 11, 2, 11);
    }

    // Runs an export procedure by name on a document. The id returned is that of the source
    // document, as the tests compare it with the report or the account, so the new primary
    // document has to be looked up in its table.
    TObjectID post(const char *name, qint64 documentId = Report, qint64 nextProcess = 9520)
    {
        return TFlowExportFactory::Instance()->Execute(QString::fromLatin1(name), session, id(documentId), id(nextProcess),
                                                       QString(), nullptr, nullptr);
    }
    // Works only for the default report and target process. Tests that need another document or
    // process call failure with their own lambda.
    QString postFailure(const char *name)
    {
        return failure([&] { post(name); });
    }
    // Reads a value as text, so a null becomes an empty string and a decimal keeps the scale of
    // its column, as in 12.000000. Expected values have to be written in that form.
    QString cell(const QString &sql) { return value(sql).toString(); }
};

TEST_F(ScsOfficePost, CashSalesGiveOneDocumentPerCashierWithOneDetailPerCurrency)
{
    // USD 10 + 15 = 25 with Tax4 0.5 of the first sale; EUR 7; a refund and a card payment are
    // not cash sales.
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, "
                        "balance_article_id, balance_article_ob_id, type_report, pdr_sr_id) VALUES (9904, 9602, 9803, "
                        "9804, 0, 9401)"));
    // The tax of 0.5 is on the first USD sale only, and the detail for USD must carry it beside
    // the sum of both sales, 10 + 15 = 25.
    addSale(9901, 5550000001, OpSale, Usd, 0.5);
    addPay(9951, 9901, PayCa, 10);
    addSale(9902, 5550000002);
    addPay(9952, 9902, PayCa, 15);
    addSale(9903, 5550000003, OpSale, Eur);
    addPay(9953, 9903, PayCa, 7, nullptr, Eur);
    addSale(9904, 5550000004, OpRefund);
    addPay(9954, 9904, PayCa, 3);
    // The card payment of 4 belongs to a sale that also has a cash payment. The choice is
    // therefore made by payment and not by sale; otherwise the USD sum would be 29.
    addPay(9955, 9902, PayCc, 4, "7001");
    EXPECT_EQ(post("ExportSpReportCAP"), id(Report));
    ASSERT_EQ(rows(QStringLiteral("fin_primary_doc")), 1);
    EXPECT_EQ(cell(QStringLiteral("select mol_tgt_id from fin_primary_doc")), idText(Mol));
    EXPECT_TRUE(value(QStringLiteral("select mol_src_id from fin_primary_doc")).isNull());
    EXPECT_EQ(cell(QStringLiteral("select org_rec_id || '/' || org_sup_id || '/' || doc_id from fin_primary_doc")),
              QStringLiteral("9303/9303/9701"));
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc_detail")), 2);
    EXPECT_EQ(number(QStringLiteral("select psum from fin_primary_doc_detail where currency_id = 9601")), 25);
    EXPECT_EQ(number(QStringLiteral("select nalog4 from fin_primary_doc_detail where currency_id = 9601")), 0.5);
    EXPECT_EQ(cell(QStringLiteral("select balance_article_sr_id from fin_primary_doc_detail where currency_id = 9601")),
              idText(Balance));
    EXPECT_EQ(number(QStringLiteral("select psum from fin_primary_doc_detail where currency_id = 9602")), 7);

    // The refunds, into a process of their own: the cashier gives, the balance goes to the other side.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9522, 'PDM', 'Первичка возвратов', "
                        "'TpdPrimaryDoc')"));
    // The refund posting goes into process 9522, apart from the document already made in 9520 from
    // the same report.
    EXPECT_EQ(post("ExportSpReportCAM", Report, 9522), id(Report));
    // The cashier tells the two documents apart: he is the receiver on the one for sales and the
    // giver on the one for refunds.
    const QString refundDoc = QStringLiteral("fin_primary_doc where mol_src_id = 9571");
    ASSERT_EQ(rows(refundDoc), 1);
    EXPECT_EQ(number(QStringLiteral("select d.psum from fin_primary_doc_detail d join fin_primary_doc p on "
                                    "p.primary_doc_id = d.primary_doc_id where p.mol_src_id = 9571")),
              3);
    EXPECT_EQ(cell(QStringLiteral("select d.balance_article_ob_id from fin_primary_doc_detail d join fin_primary_doc p "
                                  "on p.primary_doc_id = d.primary_doc_id where p.mol_src_id = 9571")),
              idText(Balance));
}

TEST_F(ScsOfficePost, WithoutPaymentsNothingIsMadeAndAMissingSettingNamesCurrencyAndSubdivision)
{
    // A report with nothing to post is not an error: its id comes back as usual and no empty
    // document is made.
    EXPECT_EQ(post("ExportSpReportCAP"), id(Report));
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc")), 0);
    // This test adds no setting for EUR, unlike the one before it, so the payment has no accounts
    // to be posted to.
    addSale(9901, 5550000001, OpSale, Eur);
    addPay(9951, 9901, PayCa, 7, nullptr, Eur);
    EXPECT_EQ(postFailure("ExportSpReportCAP"),
              QStringLiteral("Ошибка создания первичного документа.  Не найдена бух. корреспонденция для билета с валютой"
                             "  EUR и подразделением Касса 1"));
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc")), 0);
}

TEST_F(ScsOfficePost, CardPaymentsGiveADetailPerCardTextAndAnAnalyticsItemUnderTheCreditCheck)
{
    addSale(9901, 5550000001);
    // The last argument is the card text. The payments are split into details by it and it becomes
    // the detail's info, by which the queries below tell the two apart.
    addPay(9951, 9901, PayCc, 10, "7001", Usd, 10, Mol, "VISA");
    addSale(9902, 5550000002);
    addPay(9952, 9902, PayCc, 20, "7002", Usd, 20, Mol, "MC");
    addCheck(9961, "7001");
    addCheck(9962, "7002");
    post("ExportSpReportCCP");
    ASSERT_EQ(rows(QStringLiteral("fin_primary_doc")), 1);
    EXPECT_EQ(cell(QStringLiteral("select org_rec_id from fin_primary_doc")), idText(OrgAccount));
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc_detail")), 2);
    // The analytics item is created under the id of the credit check itself, 9961, with the
    // check's number 7001 as both its code and its name.
    EXPECT_EQ(cell(QStringLiteral("select fin_analitica_id from fin_primary_doc_detail where info = 'VISA'")),
              QStringLiteral("9961"));
    EXPECT_EQ(cell(QStringLiteral("select fin_analitica_id from fin_primary_doc_detail where info = 'MC'")),
              QStringLiteral("9962"));
    EXPECT_EQ(cell(QStringLiteral("select kod || '/' || name from fin_analitica where fin_analitica_id = 9961")),
              QStringLiteral("7001/7001"));

    // A second posting finds the items by their codes and makes none.
    exec(QStringLiteral("delete from fin_primary_doc_detail"));
    // Details are deleted before their documents because they refer to them. The analytics items
    // are left in place, so the next posting has something to find.
    exec(QStringLiteral("delete from fin_primary_doc"));
    post("ExportSpReportCCP");
    EXPECT_EQ(rows(QStringLiteral("fin_analitica")), 2);
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc_detail where fin_analitica_id = 9961")), 1);

    // A card payment whose check was never made stops the posting.
    addSale(9903, 5550000003);
    // No check with the number 7099 is inserted, and the posting must stop rather than make an
    // item without one.
    addPay(9953, 9903, PayCc, 5, "7099", Usd, 5, Mol, "AMEX");
    exec(QStringLiteral("delete from fin_primary_doc_detail"));
    exec(QStringLiteral("delete from fin_primary_doc"));
    EXPECT_EQ(postFailure("ExportSpReportCCP"),
              QStringLiteral("Ошибка создания первичного документа.  Не найден кредитный чек в билете № 5550000003\r\n"
                             " Тип операции: Продажа"));
}

TEST_F(ScsOfficePost, SalesWithoutBlankNeedTheProcessOfTheirProcessCodeAndOne)
{
    addSale(9901, 0);
    addPay(9951, 9901, PayCa, 12);
    EXPECT_EQ(postFailure("ExportSpReportWithOut"),
              QStringLiteral("Ошибка создания первичного документа.  Неправильно настроены бизнес процессы для операция "
                             "без бланка."));
    // The process is found by its code, here SALE followed by a comma and 1. Changing the code of
    // the sales process therefore also breaks the posting of sales without a blank.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9521, 'SALE,1', 'Без бланка', "
                        "'TpdPrimaryDoc')"));
    // The setting is kept by the sale's process and by both sub-divisions. They are equal here
    // because the report and the payment belong to the same one.
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, "
                        "balance_article_id, balance_article_ob_id, type_report, flow_process_in_id, pdr_sr_id, pdr_ob_id) "
                        "VALUES (9905, 9601, 9803, 9804, 0, 9501, 9401, 9401)"));
    session->ClearCaches();
    post("ExportSpReportWithOut");
    ASSERT_EQ(rows(QStringLiteral("fin_primary_doc")), 1);
    // The target process given to the call is 9520, but the document must land in 9521, the one
    // found by code. The same cashier stands on both sides.
    EXPECT_EQ(cell(QStringLiteral("select mol_tgt_id || '/' || mol_src_id || '/' || org_rec_id || '/' || "
                                  "flow_process_in_id from fin_primary_doc")),
              QStringLiteral("9571/9571/9301/9521"));
    EXPECT_EQ(cell(QStringLiteral("select psum || '/' || balance_article_sr_id || '/' || balance_article_ob_id from "
                                  "fin_primary_doc_detail")),
              QStringLiteral("12.000000/9803/9804"));
}

TEST_F(ScsOfficePost, ABankCheckLineIsPostedLessTheBanksPercentWithTheAnalyticsOfItsCheck)
{
    exec(QStringLiteral("INSERT INTO money_control (money_control_id, currency_id) VALUES (9883, 9601)"));
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, money_control_id, num_credit_check, "
                        "psum_curr, psum_ost_curr, currency_id) VALUES (9884, 9883, '7001', 100, 100, 9601)"));
    // Declared outside the block because the document object ends with it. By the time the caches
    // are cleared and the posting loads the document, only its id is left.
    TObjectID docId;
    {
        TpdScsMoneyDocCheck doc(session);
        doc.SetFlowProcessInID(id(ProcKassir));
        doc.SetStatus(1);
        doc.SetNum(4);
        doc.SetDat(TDateTime::fromDate(QDate(2024, 3, 11)));
        doc.SetCurrencyId(id(Usd));
        doc.SetBalanceArticleId(id(BalanceOb));
        // The list returns a new line of a general type. The cast gives null if the line is not of
        // the check's class, and the assertion then stops the test before the pointer is used.
        auto *line = qobject_cast<TpdScsMoneyDocCheckContract *>(doc.MoneyDocContractList()->AddNew());
        ASSERT_NE(line, nullptr);
        line->SetCurrencyID(id(Usd));
        line->SetCheckID(id(9884));
        line->SetPsumIn(40);
        line->SetPSumBankPercent(1.20);
        line->SetBalanceArticleId(id(Balance));
        doc.SetModified(true);
        doc.Save();
        // Read after Save, which writes the document, and kept for the postings below.
        docId = doc.GetID();
    }
    session->ClearCaches();
    // Here the analytics item must already exist. The card posting creates a missing one from its
    // check, but this one only searches by the check's number and fails.
    const QString missing = failure([&] { post("ExportSpBankCheck", docId.toInt()); });
    EXPECT_EQ(missing, QStringLiteral("Ошибка создания первичного документа.  Не найдена дополнительная аналитика с "
                                      "номером 7001"));
    exec(QStringLiteral("INSERT INTO fin_analitica (fin_analitica_id, kod, name) VALUES (9885, '7001', '7001')"));
    session->ClearCaches();
    EXPECT_EQ(post("ExportSpBankCheck", docId.toInt()), docId);
    ASSERT_EQ(rows(QStringLiteral("fin_primary_doc")), 1);
    EXPECT_EQ(cell(QStringLiteral("select doc_id from fin_primary_doc")), IDToStr(docId));
    // 40 in, fee 1.20: 38.80 counted.
    EXPECT_EQ(cell(QStringLiteral("select coalesce(psum, 0) || '/' || coalesce(psum_uch, 0) || '/' || coalesce(nalog1, 0) "
                                  "|| '/' || coalesce(info, '') || '/' || coalesce(fin_analitica_id, 0) || '/' || "
                                  "coalesce(balance_article_ob_id, 0) || '/' || coalesce(balance_article_sr_id, 0) "
                                  "from fin_primary_doc_detail")),
              QStringLiteral("40.000000/38.800000/1.200000/7001/9885/9801/9802"));
}

TEST_F(ScsOfficePost, AnAccountGivesOneDocumentWithItsSums)
{
    exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, "
                        "course, org_id, psum_s_nds_curr, psum_nds_curr, info) VALUES (9791, 9503, 2, 15, '2024-03-05', "
                        "9601, 1, 9302, 120, 20, 'Счёт клиенту')"));
    addSale(9901, 5550000001);
    addPay(9951, 9901, PayIn, 120);
    // The line holds 100, while the payment and the account's total hold 120. The expected detail
    // of 120 shows that the sum is not taken from the line.
    exec(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id, "
                        "psum_curr) VALUES (9771, 9791, 9951, 100)"));
    EXPECT_EQ(post("ExportSpAccount", 9791), id(9791));
    ASSERT_EQ(rows(QStringLiteral("fin_primary_doc")), 1);
    EXPECT_EQ(cell(QStringLiteral("select org_rec_id || '/' || org_sup_id || '/' || doc_id || '/' || rem || '/' || "
                                  "mol_tgt_id from fin_primary_doc")),
              QStringLiteral("9302/9302/9791/Счёт клиенту/9571"));
    ASSERT_EQ(rows(QStringLiteral("fin_primary_doc_detail")), 1);
    EXPECT_EQ(cell(QStringLiteral("select psum || '/' || currency_id from fin_primary_doc_detail")),
              QStringLiteral("120.000000/9601"));
}

TEST_F(ScsOfficePost, CardRefundsAreGivenByTheirCashierAndANumberlessSaleNeedsItsSetting)
{
    addSale(9901, 5550000001, OpRefund);
    addPay(9951, 9901, PayCc, 10, "7001", Usd, 10, Mol, "VISA");
    addCheck(9961, "7001");
    post("ExportSpReportCCM");
    // The cashier is the giver and the receiver is empty. Without coalesce that empty side would
    // make the joined text null.
    EXPECT_EQ(cell(QStringLiteral("select coalesce(mol_src_id, 0) || '/' || coalesce(mol_tgt_id, 0) from fin_primary_doc")),
              QStringLiteral("9571/0"));
    EXPECT_EQ(number(QStringLiteral("select psum from fin_primary_doc_detail")), 10);

    addSale(9902, 0);
    addPay(9952, 9902, PayCa, 12, nullptr, Usd, 12, Mol); // no setting of (Касса 1, Касса 1) for the sale's process
    // With this process in place the posting gets past the search by code, so the failure expected
    // below comes from the missing setting and not from the process.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9521, 'SALE,1', 'Без бланка', "
                        "'TpdPrimaryDoc')"));
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9523, 'PDW', 'Первичка без бланка', "
                        "'TpdPrimaryDoc')"));
    session->ClearCaches();
    // The message names both sub-divisions, because the setting is sought by the pair even when
    // the two are the same.
    EXPECT_EQ(failure([&] { post("ExportSpReportWithOut", Report, 9523); }),
              QStringLiteral("Ошибка создания первичного документа.  Не найдена бух. корреспонденция для бизнес процесса "
                             "Продажа билетов валюты USD подразделений Касса 1, Касса 1"));
}

// WriteOffSales is registered here too, with another caption and class than in the close factory.
// The two factories are separate, so a change to one entry does not reach the other.
TEST_F(ScsOfficePost, TheTwentyExportProceduresAreRegisteredInTheirOrderWithCaptionClassAndRevision)
{
    const struct
    {
        const char *name;
        const char *caption;
        const char *cls;
    } expected[] = {
        {"ExportSpAccount", "Создание первичного документа по исп. счету", "TpdScsSpAccount"},
        {"ExportSpReportCAP", "Создание первичного документа по типу оплаты CA", "TpdScsReportKassir"},
        {"ExportSpReportCCP", "Создание первичного документа по типу оплаты CC", "TpdScsReportKassir"},
        {"ExportSpReportCAM", "Создание первичного документа по типу оплаты CA", "TpdScsReportKassir"},
        {"ExportSpReportCCM", "Создание первичного документа по типу оплаты CC", "TpdScsReportKassir"},
        {"ExportSpReportWithOut", "Создание первичного документа без типа", "TpdScsReportKassir"},
        {"ExportSpBankCheck", "Создание первичного документа по банковскому чеку", "TpdScsMoneyDocCheck"},
        {"ExportSpReportKassirPKO", "Создание кассового ордера", "TpdScsReportKassir"},
        {"ExportSpReportOneKassirWithLines", "Экспорт КО с одним кассиром и линиями", "TpdSale"},
        {"ExportSpReportOneKassirWithOutLines", "Экспорт КО с одним кассиром без линий", "TpdSale"},
        {"ExportSpReportTwoKassirWithLines", "Экспорт КО с двумя кассирами и линиями", "TpdSale"},
        {"ExportSpReportTwoKassirWithOutLines", "Экспорт КО с двумя кассирами без линий", "TpdSale"},
        {"ExportSpReportKassirRunExpOnOperation", "Запуск экспортных функций по операциям отчета", "TpdScsReportKassir"},
        {"WriteOffSales", "Списание бланков по отчету", "TpdScsReportKassir"},
        {"WriteOffSalesMol", "Списание бланков по кассирам", "TpdScsReportKassir"},
        {"CreateRKO", "Создание расходного касс. ордера", "TpdScsReportKassir"},
        {"CreatePKO", "Создание приходного касс. ордера", "TpdScsReportKassir"},
        {"CreateRKOOneSaleToMoneyDoc", "Создание расходного касс. ордера (по каждому билету)", "TpdScsReportKassir"},
        {"CreatePKOOneSaleToMoneyDoc", "Создание приходного касс. ордера (по каждому билету)", "TpdScsReportKassir"},
        {"TransferMoneyControl", "Переброска денег", "TpdScsSpAccount"},
    };
    RegisterSalesOfficeClasses(); // a second call registers nothing twice
    TFlowExportFactory *factory = TFlowExportFactory::Instance();
    int first = -1;
    // The search ends through its condition as soon as a position is found, so a later entry with
    // the same name cannot replace the first one.
    for (int i = 0; i < factory->Count() && first < 0; ++i)
        if (factory->Name(i) == QLatin1String("ExportSpAccount"))
            first = i;
    ASSERT_GE(first, 0);
    for (int i = 0; i < int(std::size(expected)); ++i) {
        ASSERT_LT(first + i, factory->Count());
        EXPECT_EQ(factory->Name(first + i), QLatin1String(expected[i].name)) << i;
        const TFlowItem *item = factory->Item(first + i);
        EXPECT_EQ(item->Caption, QString::fromUtf8(expected[i].caption)) << expected[i].name;
        EXPECT_STREQ(item->PDClass->className(), expected[i].cls) << expected[i].name;
        EXPECT_EQ(item->Revision, QStringLiteral("$Revision:1.0$")) << expected[i].name;
    }
}

// --- the whole close -----------------------------------------------------------------------------

TEST_F(ScsOfficeClose, AFailingCloseLeavesNothingOfTheProceduresThatRanBeforeIt)
{
    // The process closes with the credit checks, the refund orders and the rest check; the
    // rest check fails on a negative EUR rest after the other two made their documents.
    addReport(Report, Mol, 11);
    addSale(9901, 5550000001);
    addPay(9951, 9901, PayCc, 60, "7001");
    addSale(9902, 5550000002, OpRefund);
    addPay(9952, 9902, PayCa, 20);
    // The EUR row has nothing to do with the sale and the refund above, which are in the default
    // currency. Its -5 makes the last procedure fail after the first two have succeeded.
    addRow(9981, Report, Eur, 0, -5);
    int order = 0;
    // The ids run from 9991 to 9993 in the order of the list. CheckSaldo has to come last: if it
    // failed first, nothing would have been written and the empty tables below would prove
    // nothing.
    for (const char *name : {"CreateCCChecks", "CreateRefundRKO", "CheckSaldo"})
        exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, proc_export, disable) VALUES (")
             + idText(9990 + ++order) + QStringLiteral(", 4, 9503, '") + QLatin1String(name) + QStringLiteral("', 0)"));
    // The test data must be committed before the close, or the rollback below would remove the
    // report and its sales together with what the procedures wrote.
    session->Commit();

    auto r = report();
    // Goes through CloseDoc, which finds the procedures in the process set-up, instead of running
    // each one by name as the tests above do.
    const QString error = failure([&] { r->CloseDoc(); });
    session->Rollback(); // what the caller of a failed close does
    EXPECT_EQ(error, QStringLiteral("Невозможно завершить работу.\rОстаток в кассе  по валюте 'EUR' отрицательный"));
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 0);
    EXPECT_EQ(rows(QStringLiteral("money_control")), 0);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 0);
    // The status is still 1, so the report counts as open and may be closed again.
    EXPECT_EQ(value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(), 1);

    // With the rest mended the same close goes through and keeps what the procedures made.
    exec(QStringLiteral("update scs_money_kassir set psum_curr_out = 0"));
    // Commits the mended rest, so that the second close starts from stored data as the first one
    // did.
    session->Commit();
    session->ClearCaches();
    // A newly loaded report is used, so nothing that the failed close left in the first object can
    // affect the second attempt.
    auto again = report();
    EXPECT_EQ(failure([&] { again->CloseDoc(); }), QString());
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 1);
    // One order for the single refund of 20, and one check for the card payment of 60: exactly
    // what the failed attempt had made and lost.
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 1);
}

} // namespace scs_office_close_tests
