// Work lines, enterprise orders and accounts to customers on Firebird: pricing and discounts of
// a line, the order's sums, billing and the order sheet, the customer, debt, copy and delete
// rules of the accounts, the previous-account query and the payment lines.
#include "finance_fixture.h"

#include <finance/model/fin_ent_accounts_doc.h>
#include <finance/model/fin_ent_accounts_line.h>
#include <finance/model/fin_ent_order.h>
#include <finance/model/fin_ent_price.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_pd_type.h>

#include <core/base/fw_folders.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw_txt.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// National and base currency 9101 (two decimals), 9102 another one; sub-division 9601 with
// employee 9501; customers 9301 (organisation discounts 4 and 3, the first of the customers'
// type 9801 of 10 %) and 9302 (one of 0 of that type, ended in January), the contact person
// 9401 of 9301. Work 9701 (type 9611:
// customers' discount type, quantity discounts 5 % from 2 and 20 % from 5) and 9702 (type 9612,
// no discounts) are priced 100 and 40 at 20 % from 01.01.2024; work 9703 has no price. Discount
// type 9803 is the markup of 7 %. Accounts and orders are numbered by sequence 9952 (at 20).
const char *const AccountRows = R"(insert into currency (currency_id, kod, name, round_to) values (9101, 'BYN', 'Рубль', 2);
insert into currency (currency_id, kod, name, round_to) values (9102, 'USD', 'Доллар', 2);
insert into ediz (ediz_id, kod) values (9201, 'ШТ');
insert into pdr (pdr_id, name) values (9601, 'Отдел');
insert into employes (id, pdr_id) values (9501, 9601);
insert into org (org_id, kod) values (9301, 'ALFA');
insert into org (org_id, kod) values (9302, 'BETA');
insert into people (id, name, telephone, org_id) values (9401, 'Петров', '+375 17 1111111', 9301);
insert into fin_discount_type (fin_discount_type_id, kod, discount_type, percent, psum) values (9801, 'K', 1, 10, 1000000);
insert into fin_discount_type (fin_discount_type_id, kod, discount_type, percent, psum) values (9802, 'Q20', 3, 20, 1000000);
insert into fin_discount_type (fin_discount_type_id, kod, discount_type, percent, psum) values (9803, 'M', 4, 7, 1000000);
insert into fin_discount_type (fin_discount_type_id, kod, discount_type, percent, psum) values (9804, 'Q5', 3, 5, 1000000);
insert into fin_ent_type_raboty (fin_ent_type_raboty_id, kod, fin_discount_type_id, discount_1, discount_2, extra) values (9611, 'T1', 9801, 0, 1, 0);
insert into fin_ent_type_raboty (fin_ent_type_raboty_id, kod, discount_1, discount_2, extra) values (9612, 'T2', 0, 0, 0);
insert into fin_ent_raboty (fin_ent_raboty_id, kod, ediz_id, short_name, fin_ent_type_raboty_id) values (9701, 'W1', 9201, 'ДЕКЛ', 9611);
insert into fin_ent_raboty (fin_ent_raboty_id, kod, ediz_id, short_name, fin_ent_type_raboty_id) values (9702, 'W2', 9201, 'КОП', 9612);
insert into fin_ent_raboty (fin_ent_raboty_id, kod, ediz_id, short_name, fin_ent_type_raboty_id) values (9703, 'W3', 9201, 'ЭКС', 9612);
insert into fin_ent_discount_ref (fin_ent_discount_ref_id, fin_discount_type_id, fin_ent_raboty_id, kol) values (9821, 9802, 9701, 5);
insert into fin_ent_discount_ref (fin_ent_discount_ref_id, fin_discount_type_id, fin_ent_raboty_id, kol) values (9822, 9804, 9701, 2);
insert into fin_ent_org_discount (fin_ent_org_discount_id, org_id, percent, fin_discount_type_id) values (9831, 9301, 4, 9801);
insert into fin_ent_org_discount (fin_ent_org_discount_id, org_id, percent) values (9832, 9301, 3);
insert into fin_ent_org_discount (fin_ent_org_discount_id, org_id, percent, fin_discount_type_id, dat_end) values (9833, 9302, 0, 9801, '2024-01-31');
insert into fin_ent_price_doc (fin_ent_price_doc_id, status, dat, num, dat_beg, pdr_id) values (9901, 2, '2024-01-01', 1, '2024-01-01', 9601);
insert into fin_ent_price_line (fin_ent_price_line_id, fin_ent_price_doc_id, fin_ent_raboty_id, cost_nde, percent_nds, psum_nds) values (9911, 9901, 9701, 100, 20, 20);
insert into fin_ent_price_line (fin_ent_price_line_id, fin_ent_price_doc_id, fin_ent_raboty_id, cost_nde, percent_nds, psum_nds) values (9912, 9901, 9702, 40, 20, 8);
insert into fin_contract (contract_id) values (9609);
insert into sequences (id, name, fvalue) values (9952, 'ENT_ACCOUNTS', 20);
insert into flow_process_in (id, kod, name, sequences_id) values (9950, 'ACC', 'Счет за работу', 9952)
)";

// Shared ground for the tests of lines, orders and accounts: each test starts from the rows above
// and builds its documents with the helpers below. Many checks read the database as well as the
// object, since some setters are expected to write at once, without a Save of the document.
class FinEntAccountsTest : public FinanceTest
{
protected:
    // The base fixture runs first because the session used by all the following steps comes from
    // it. The rows go in before the settings, which refer to currency 9101.
    void SetUp() override
    {
        FinanceTest::SetUp();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        exec(QString::fromUtf8(AccountRows));
        // National and base currency are the same one, so the sums of lines, orders and accounts
        // need no rate. Only the payment line test brings in rates.
        SetNdeCurrencyID(session, id(9101));
        SetBaseCurrencyID(session, id(9101));
        SetFinEntRoundOrder(session, 2);
        // The numerator is read on the session's second connection: committed rows only.
        session->Commit();
    }

    // The date lies after 01.01.2024, so price list 9901 is in force, and after 31.01.2024, so the
    // discount of customer 9302 has already ended.
    static TDateTime march5() { return TDateTime::fromDate(QDate(2024, 3, 5)); }

    // A saved order of the sub-division on 05.03.2024, of the customer when given.
    std::unique_ptr<TpdFinEntOrder> makeOrder(int org = 0, double discount = 0)
    {
        // The order keeps the price date and the sub-division from which its lines find their
        // price; without either, the expectations of 100 and 40 would have nothing to rest on.
        auto order = std::make_unique<TpdFinEntOrder>(session);
        order->SetFlowProcessInID(id(9950));
        order->SetStatus(FlowStatus::InWork);
        order->SetDat(march5());
        order->SetPdrId(id(9601));
        if (org)
            order->SetOrgID(id(org));
        order->SetModified(true);
        // The save gives the order its ID, which addLine needs for the reference from line to
        // order.
        order->Save();
        // Set after the customer and the save, so that the order ends up with exactly the value
        // passed in, whatever those steps put there. No save of the order follows here.
        order->SetDiscount(discount);
        return order;
    }

    // A line of the order with the quantity, then the work.
    TpdFinEntAccountsLine *addLine(TpdFinEntOrder *order, int work, double kol)
    {
        // The order, then the quantity, then the work: the work comes last because setting it
        // prices the line, and by then the order's date and customer and the quantity for the
        // quantity discount must be known. The line stays in the order's list, so the returned
        // pointer is for use only while the order lives and must not be deleted by the caller.
        auto *line = static_cast<TpdFinEntAccountsLine *>(order->GetOrderLines()->AddNew());
        line->SetFinOrderId(order->GetID());
        line->SetKol(kol);
        line->SetFinEntRabotyId(id(work));
        line->Save();
        return line;
    }

    std::unique_ptr<TpdFinEntAccountsDocBn> makeAccount()
    {
        // A cashless account with no customer, so no customer discount affects its lines. It
        // shares process 9950, the date and the sub-division with the orders, which gives its
        // lines the same price list.
        auto account = std::make_unique<TpdFinEntAccountsDocBn>(session);
        account->SetFlowProcessInID(id(9950));
        account->SetStatus(FlowStatus::InWork);
        account->SetDat(march5());
        account->SetPdrId(id(9601));
        account->SetModified(true);
        account->Save();
        return account;
    }

    double column(const QString &table, const QString &column, const QString &idColumn, TObjectID rowId)
    {
        return value(QStringLiteral("select %1 from %2 where %3 = %4").arg(column, table, idColumn).arg(rowId.toInt()))
            .toDouble();
    }
};

} // namespace

// ---- lines

TEST_F(FinEntAccountsTest, AWorkWithoutAPriceLeavesPriceVatAndCostAlone)
{
    // The account is the line's owner here, with no order involved: date and sub-division for the
    // price come from the account.
    auto account = makeAccount();
    auto *line = static_cast<TpdFinEntAccountsLine *>(account->GetLines()->AddNew());
    // The three values differ from each other and from what the price list holds, so any
    // overwriting by the work would show. The flag for a cost entered by hand is set before the
    // cost, which keeps 50 beside a list price of 55.
    line->SetCostPrice(55);
    line->SetPercentNds(10);
    line->SetCostModified(1);
    line->SetCost(50);
    line->SetFinEntRabotyId(id(9703));
    EXPECT_DOUBLE_EQ(line->CostPrice(), 55);
    EXPECT_DOUBLE_EQ(line->PercentNds(), 10);
    EXPECT_DOUBLE_EQ(line->Cost(), 50);

    // The account's date and sub-division price another work.
    line->SetCostModified(0);
    // With the flag for the manual cost cleared, the cost follows the list price again. Work 9702
    // costs 40 and its type takes no discounts: 2 × 40 = 80, VAT at 20 % is 16, together 96.
    line->SetKol(2);
    line->SetFinEntRabotyId(id(9702));
    EXPECT_DOUBLE_EQ(line->CostPrice(), 40);
    EXPECT_DOUBLE_EQ(line->Cost(), 40);
    EXPECT_DOUBLE_EQ(line->Psum(), 80);
    EXPECT_DOUBLE_EQ(line->PsumNds(), 16);
    EXPECT_DOUBLE_EQ(line->PsumSNds(), 96);
}

TEST_F(FinEntAccountsTest, TheCostIsTheListPriceLessTheDiscountUnlessEnteredByHand)
{
    // The line stands alone, without order or account, so only its own arithmetic is at work: 100
    // less 15 % is 85, and 3 × 85 = 255.
    TpdFinEntAccountsLine line(session);
    line.SetCostPrice(100);
    line.SetKol(3);
    line.SetDiscount(15);
    EXPECT_DOUBLE_EQ(line.Cost(), 85);
    EXPECT_DOUBLE_EQ(line.Psum(), 255);

    // The flag has to be set before the discount changes. With it, the later discount of 50 %
    // leaves the entered 90 in place instead of making 50 of the list price: 4 × 90 = 360, and 20
    // % of that is 72.
    line.SetCostModified(1);
    line.SetCost(90);
    line.SetKol(4);
    line.SetPercentNds(20);
    line.SetDiscount(50);
    EXPECT_DOUBLE_EQ(line.Cost(), 90);
    EXPECT_DOUBLE_EQ(line.Psum(), 360);
    EXPECT_DOUBLE_EQ(line.PsumNds(), 72);
}

TEST_F(FinEntAccountsTest, TheDiscountOfAnOrderLineIsTheLargerOfCustomerAndQuantityDiscounts)
{
    const struct
    {
        // 0 stands for an order without a customer; makeOrder then sets none.
        int org;
        double orderDiscount;
        double kol;
        // The discount expected on the line itself. It stays 0 when the order's own discount is
        // the one that applies, and the cost is then reduced by the order's percentage.
        double discount;
        double cost;
    } cases[] = {
        {0, 20, 5, 0, 80},  // the quantity discount is not above the order's: the order's applies
        {0, 15, 5, 20, 80}, // above the order's
        {0, 15, 3, 0, 85},  // 5 % from 2 on is below the order's
        {0, 0, 3, 5, 95},
        {9301, 0, 5, 20, 80}, // customer 10 %, quantity 20 %
        {9301, 25, 1, 10, 90}, // the customer's discount whatever the order's
        {9302, 0, 1, 0, 100},  // the customer's discount ended before the order
    };
    // Each case gets a fresh order, so the order's sum is that of one line. For the third case, a
    // quantity of 3 reaches the 5 % step but not the 20 % one; 5 is below the order's 15, so the
    // line keeps 0, the cost is 85 and the sum 3 × 85 = 255.
    for (const auto &c : cases) {
        auto order = makeOrder(c.org, c.orderDiscount);
        TpdFinEntAccountsLine *line = addLine(order.get(), 9701, c.kol);
        // For customer 9301 the line takes the 10 % of discount type 9801, not the 4 and 3 in the
        // organisation's own rows. Those two percentages count for the discount of an account.
        EXPECT_DOUBLE_EQ(line->Discount(), c.discount) << c.org << " " << c.orderDiscount << " " << c.kol;
        EXPECT_DOUBLE_EQ(line->CostPrice(), 100);
        EXPECT_DOUBLE_EQ(line->Cost(), c.cost) << c.org << " " << c.orderDiscount << " " << c.kol;
        EXPECT_DOUBLE_EQ(line->Psum(), c.cost * c.kol);
        // The changed sums brought the order's price up to date, in the database too.
        EXPECT_DOUBLE_EQ(order->PSumPrice(), c.cost * c.kol);
        // The order is not saved after the line was added, so the stored sum must have been
        // written by the change of the line.
        EXPECT_DOUBLE_EQ(column(QStringLiteral("fin_order"), QStringLiteral("psum_price"), QStringLiteral("fin_order_id"),
                                order->GetID()),
                         c.cost * c.kol);
    }
}

TEST_F(FinEntAccountsTest, AnOrderWithAnExtraChargeKeepsTheLineDiscountsAndClearingItAppliesTheMarkup)
{
    auto order = makeOrder(9301);
    // makeOrder left the discount at 0, so the 7 can only come from setting the extra charge.
    order->SetExtra(1);
    EXPECT_DOUBLE_EQ(order->Discount(), 7);
    // Built by hand instead of with addLine, because the line's own discount has to be in place
    // before the work is set. A quantity of 5 of work 9701 would otherwise bring 20 %; with the
    // extra charge the 3 stays and the cost is 97.
    auto *line = static_cast<TpdFinEntAccountsLine *>(order->GetOrderLines()->AddNew());
    line->SetFinOrderId(order->GetID());
    line->SetDiscount(3);
    line->SetKol(5);
    line->SetFinEntRabotyId(id(9701));
    EXPECT_DOUBLE_EQ(line->Discount(), 3);
    EXPECT_DOUBLE_EQ(line->Cost(), 97);

    // Reset to 0 first, so that the 7 read afterwards is the result of clearing the extra charge
    // and not a leftover. No save follows, so SetExtra itself must have stored the value.
    order->SetDiscount(0);
    order->SetExtra(0);
    EXPECT_DOUBLE_EQ(order->Discount(), 7);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("fin_order"), QStringLiteral("Discount"), QStringLiteral("fin_order_id"),
                            order->GetID()),
                     7);
}

TEST_F(FinEntAccountsTest, TheDiscountBasesComeFromTheLines)
{
    auto order = makeOrder();
    addLine(order.get(), 9701, 2);
    addLine(order.get(), 9702, 3);
    // Only work 9701 counts, as its type has discount_2 set, while the type of 9702 has both flags
    // at 0 and its 120 stays out. The base is taken at the list price: the line's own cost is 95
    // after the 5 % for a quantity of 2, yet the base is 2 × 100 = 200, not 190.
    order->RecalcDiscountSums();
    EXPECT_DOUBLE_EQ(order->PSumForDiscountCalc(), 200);
    // No work of the order takes the order's discount: that base stays.
    EXPECT_DOUBLE_EQ(order->PSumForDiscount(), 0);

    // The work lines are the order's lines, and go with it.
    EXPECT_EQ(order->GetLines(), order->GetOrderLines());
    // The ID is kept beforehand, since the check after Delete still needs it to look for leftover
    // lines.
    const TObjectID orderId = order->GetID();
    order->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line where fin_order_id = %1").arg(orderId.toInt()))
                  .toInt(),
              0);
}

TEST_F(FinEntAccountsTest, TheCompletionDateRegistersOnlyTheLinesNotYetRegistered)
{
    auto order = makeOrder();
    // The order's member is the one entered as employee on the lines that the completion date
    // registers.
    order->SetMemberID(id(9501));
    TpdFinEntAccountsLine *registered = addLine(order.get(), 9702, 1);
    // An earlier date and no employee: both must survive the completion date, which shows that a
    // registered line is passed over as a whole.
    registered->SetRegDat(TDateTime::fromDate(QDate(2024, 2, 1)));
    registered->Save();
    TpdFinEntAccountsLine *open = addLine(order.get(), 9702, 1);
    // Neither line is saved afterwards, so the date and the employee 9501 read from the database
    // for the open line were written by this call.
    order->SetDatFakt(TDateTime::fromDate(QDate(2024, 3, 10)));
    EXPECT_EQ(registered->RegDat().toDate(), QDate(2024, 2, 1));
    EXPECT_TRUE(registered->EmployesId().isNull());
    EXPECT_EQ(value(QStringLiteral("select cast(reg_dat as date) from fin_ent_accounts_line where fin_ent_accounts_line_id = %1")
                        .arg(open->GetID().toInt()))
                  .toDate(),
              QDate(2024, 3, 10));
    EXPECT_EQ(column(QStringLiteral("fin_ent_accounts_line"), QStringLiteral("employes_id"),
                     QStringLiteral("fin_ent_accounts_line_id"), open->GetID()),
              9501);
}

TEST_F(FinEntAccountsTest, BillingMovesTheLinesOnceAndRemovingOneLeavesItWithItsOrder)
{
    auto order = makeOrder();
    TpdFinEntAccountsLine *line = addLine(order.get(), 9702, 2);
    const TObjectID lineId = line->GetID();
    auto account = makeAccount();
    // Billing takes the order from in work to posted and puts the account's ID on its lines. The
    // account object was created before and is not told of the lines.
    order->SetAccountsID(account->GetID());
    order->Save();
    EXPECT_EQ(order->Status(), FlowStatus::Posted);
    EXPECT_EQ(column(QStringLiteral("fin_ent_accounts_line"), QStringLiteral("fin_ent_accounts_doc_id"),
                     QStringLiteral("fin_ent_accounts_line_id"), lineId),
              account->GetID().toInt());
    // Setting the account the order already has must not run a single statement; otherwise each
    // repeated assignment would move the lines again.
    const auto again = statementsDuring([&] { order->SetAccountsID(account->GetID()); });
    EXPECT_TRUE(again.isEmpty());

    // Drops the lines the account may have read already, so that GetLines fetches the one the
    // order moved in.
    account->FreeLines();
    ASSERT_EQ(account->GetLines()->Count(), 1);
    // Deleting a billed line from the account's list only undoes the billing. The row remains with
    // its order and loses the account's ID, the order goes from posted to closed, and the account
    // is marked as modified because its contents changed.
    account->GetLines()->Item(0)->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line where fin_ent_accounts_line_id = %1 "
                                   "and fin_ent_accounts_doc_id is null and fin_order_id = %2")
                        .arg(lineId.toInt())
                        .arg(order->GetID().toInt()))
                  .toInt(),
              1);
    EXPECT_EQ(column(QStringLiteral("fin_order"), QStringLiteral("status"), QStringLiteral("fin_order_id"), order->GetID()),
              FlowStatus::Closed);
    EXPECT_TRUE(account->GetModified());
}

TEST_F(FinEntAccountsTest, ANewQuantityOnTheAccountCountsInItsOrdersPriceSum)
{
    // Work 9702 is priced 40 without discounts: lines of 1 and 2 make 40 + 80 = 120.
    auto order = makeOrder();
    addLine(order.get(), 9702, 1);
    addLine(order.get(), 9702, 2);
    ASSERT_DOUBLE_EQ(order->PSumPrice(), 120);
    auto account = makeAccount();
    order->SetAccountsID(account->GetID());
    order->Save();

    account->FreeLines();
    TpdFlowLineDatNumList *lines = account->GetLines();
    ASSERT_EQ(lines->Count(), 2);
    // The list's order is not relied on: the line with quantity 1 is picked by its value, and the
    // assertion below stops the test if neither has it.
    auto *line = static_cast<TpdFinEntAccountsLine *>(lines->Item(0));
    if (line->Kol() != 1)
        line = static_cast<TpdFinEntAccountsLine *>(lines->Item(1));
    ASSERT_DOUBLE_EQ(line->Kol(), 1);
    // The line of 1 goes to 3: 3 × 40 = 120, with the other line of 80 the order holds 200.
    line->SetKol(3);
    EXPECT_DOUBLE_EQ(line->Psum(), 120);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("fin_order"), QStringLiteral("psum_price"), QStringLiteral("fin_order_id"),
                            order->GetID()),
                     200);
    // Saved and changed once more (the order has read its lines by then): 5 × 40 + 80 = 280.
    line->Save();
    // The second change has to replace the line's former 120 by 200 rather than add to it, which
    // gives 280 with the other line's 80.
    line->SetKol(5);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("fin_order"), QStringLiteral("psum_price"), QStringLiteral("fin_order_id"),
                            order->GetID()),
                     280);
}

TEST_F(FinEntAccountsTest, ACopiedOrderIsNewUnbilledAndPricesItsLinesAnew)
{
    auto source = makeOrder(9301);
    addLine(source.get(), 9702, 2);
    auto account = makeAccount();
    // Billing the source first gives it a posted status and an account, so the checks below show
    // that the copy takes over neither.
    source->SetAccountsID(account->GetID());
    source->Save();
    // The copy is dated by the user's work date, which prices its lines.
    SetDateWork(session, march5());
    TpdFinEntOrder copy(session);
    // Copying an order also saves it, hence the ID expected next. Copying an account, tested
    // further down, leaves the copy unsaved.
    copy.CopyFrom(source.get());
    ASSERT_TRUE(copy.HasID());
    EXPECT_NE(copy.GetID(), source->GetID());
    EXPECT_EQ(copy.OrgID(), id(9301));
    EXPECT_TRUE(copy.AccountsID().isNull());
    EXPECT_EQ(copy.Status(), FlowStatus::InWork);
    // The copy's lines name the source's works, priced for the copy; the quantities are the
    // new order's to enter.
    ASSERT_EQ(copy.GetOrderLines()->Count(), 1);
    auto *line = static_cast<TpdFinEntAccountsLine *>(copy.GetOrderLines()->Item(0));
    EXPECT_EQ(line->FinEntRabotyId(), id(9702));
    EXPECT_DOUBLE_EQ(line->CostPrice(), 40);
    EXPECT_DOUBLE_EQ(line->Kol(), 0);
    EXPECT_DOUBLE_EQ(copy.PSumPrice(), 0);
    // The source still has its own line: the copy's line is a new row, not the old one moved over.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line where fin_order_id = %1")
                        .arg(source->GetID().toInt()))
                  .toInt(),
              1);
}

// ---- order sheet

TEST_F(FinEntAccountsTest, TheOrderSheetIsWindows1251WithCrLf)
{
    QTemporaryDir dir;
    auto order = makeOrder();
    order->SetNum(12);
    order->SetDatPlan(march5());
    order->SetPlanTime(QStringLiteral("10:30"));
    order->SetClientName(QStringLiteral("Иванов"));
    order->SetClientPhone(QStringLiteral("+375 29 1234567"));
    order->SetRem(QStringLiteral("срочно"));
    TpdFinEntAccountsLine *line = addLine(order.get(), 9701, 1);
    line->SetInfo(QStringLiteral("2 листа"));
    // The debt on the sheet comes from the amounts set here, 15.5 to pay and 0 paid, and not from
    // the line's price of 100.
    order->SetPSumOpl(15.5);
    order->SetPSumPaid(0);
    const QString path = dir.filePath(QStringLiteral("заказ.txt"));
    order->SetFolder(path);
    order->Save();
    order->WriteOrderSheet();

    QByteArray expected;
    // The sheet's lines in order: number, planned date and time, client's name, telephone, remark,
    // one row for the work and the debt. The work row is the short name, padded, followed by the
    // line's info. Each row ends with CR LF, the last one included.
    for (const char *text : {"12", "05.03.2024 : 10:30", "Иванов", "+375 29 1234567", "срочно", "ДЕКЛ          2 листа",
                             "Долг 15.5"}) {
        QByteArray bytes;
        ASSERT_TRUE(EncodeWindows1251(QString::fromUtf8(text), bytes));
        expected += bytes + "\r\n";
    }
    QFile file(path);
    // Opened without text mode, which could turn CR LF into LF on reading, so the comparison
    // covers the exact bytes of encoding and line ends.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);
    // Closed before the sheet is written again to the same path and read through the same object.
    file.close();

    // A character outside the code page is written as "?"; the organisation's contact person
    // stands for the client.
    order->SetRem(QStringLiteral("срочно ✓"));
    // The client's name and telephone entered earlier are still on the order. Once customer and
    // contact person are set, the sheet takes both from person 9401 instead. The order is not
    // saved in between, so the sheet is built from the object's current values.
    order->SetOrgID(id(9301));
    order->SetEmployesID(id(9401));
    order->WriteOrderSheet();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = DecodeWindows1251(file.readAll()).split(QStringLiteral("\r\n"));
    // Guards the indexes up to 4 used below; at() requires an index within the list.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(2), QStringLiteral("Петров"));
    EXPECT_EQ(lines.at(3), QStringLiteral("+375 17 1111111"));
    EXPECT_EQ(lines.at(4), QStringLiteral("срочно ?"));
}

TEST_F(FinEntAccountsTest, AnUnwritableSheetGivesTheMessageAndTheOrderStaysSaved)
{
    QTemporaryDir dir;
    auto order = makeOrder();
    // The subfolder does not exist and is not created by the write, so opening the file fails.
    const QString path = dir.filePath(QStringLiteral("нет/заказ.txt"));
    order->SetFolder(path);
    order->Save();
    const QString failure = zelmar::testing::failureText([&] { order->WriteOrderSheet(); });
    // Only the beginning of the message with the path is compared, as the reason after the colon
    // depends on the system.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ")))
        << failure.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(value(QStringLiteral("select Folder from fin_order where fin_order_id = %1").arg(order->GetID().toInt()))
                  .toString(),
              path);
    // An empty path means no sheet: the call gives no message and leaves nothing in the folder.
    order->SetFolder(QString());
    EXPECT_TRUE(zelmar::testing::failureText([&] { order->WriteOrderSheet(); }).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// ---- accounts

TEST_F(FinEntAccountsTest, ANewCustomerClearsTheContractAndTakesItsDiscounts)
{
    TpdFinEntAccountsDoc account(session);
    account.SetContractId(id(9609));
    // The contract belongs to the former customer and is dropped with it. The discount is the sum
    // of the organisation's two rows, 4 + 3 = 7.
    account.SetOrgId(id(9301));
    EXPECT_TRUE(account.ContractId().isNull());
    EXPECT_DOUBLE_EQ(account.Discount(), 7);
    // Set once more so that the second change of customer has a contract to clear. Customer 9302
    // has one row of 0 %, and the 7 of the previous customer must not remain.
    account.SetContractId(id(9609));
    account.SetOrgId(id(9302));
    EXPECT_TRUE(account.ContractId().isNull());
    EXPECT_DOUBLE_EQ(account.Discount(), 0);
}

TEST_F(FinEntAccountsTest, TheDebtOfACashlessAccountIsReadAgainOnlyAfterThePartyChanged)
{
    // Only the first two rows count: the third is in another currency, the fourth has x at 1 and
    // the fifth belongs to another customer. 100 + 50.505 = 150.505, rounded to 150.51.
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9941, 9301, 9101, 0, 100);\n"
                        "insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9942, 9301, 9101, 0, 50.505);\n"
                        "insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9943, 9301, 9102, 0, 70);\n"
                        "insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9944, 9301, 9101, 1, 80);\n"
                        "insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9945, 9302, 9101, 0, 90)"));
    TpdFinEntAccountsDocBn account(session);
    account.SetOrgId(id(9301));
    EXPECT_DOUBLE_EQ(account.Dolg(), 150.51);
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9946, 9301, 9101, 0, 30)"));
    // The added 30 is not seen yet, because the debt is kept once read. Setting the contract
    // discards the kept value, and the next call reads 180.505, rounded to 180.51.
    EXPECT_DOUBLE_EQ(account.Dolg(), 150.51);
    account.SetContractId(id(9609));
    EXPECT_DOUBLE_EQ(account.Dolg(), 180.51);

    // The same customer with the same rows, but an account that is not cashless reports no debt.
    TpdFinEntAccountsDoc cash(session);
    cash.SetOrgId(id(9301));
    EXPECT_DOUBLE_EQ(cash.Dolg(), 0);
}

TEST_F(FinEntAccountsTest, ACashlessAccountSumsItsLines)
{
    auto account = makeAccount();
    // One of each work: the quantity of 1 is below the first discount step at 2, so the list
    // prices apply in full. The sums are 100 + 40 = 140, VAT 20 + 8 = 28, together 168.
    for (int work : {9701, 9702}) {
        auto *line = static_cast<TpdFinEntAccountsLine *>(account->GetLines()->AddNew());
        line->SetKol(1);
        line->SetFinEntRabotyId(id(work));
    }
    account->RecalcSums();
    EXPECT_DOUBLE_EQ(account->Psum(), 140);
    EXPECT_DOUBLE_EQ(account->PsumNds(), 28);
    EXPECT_DOUBLE_EQ(account->PsumSNds(), 168);
    ASSERT_NE(account->FinEntPriceDoc(), nullptr);
    EXPECT_EQ(account->FinEntPriceDoc()->GetID(), id(9901));
    EXPECT_TRUE(account->KeepOwner());
}

TEST_F(FinEntAccountsTest, ACopiedAccountIsInWorkWithANewNumberAndNoDebtRecord)
{
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, x, psum_ost) values (9941, 9301, 9101, 0, 100)"));
    auto source = makeAccount();
    source->SetNum(3);
    source->SetMoneyControlId(id(9941));
    source->SetStatus(FlowStatus::Closed);
    source->Save();
    TpdFinEntAccountsDocBn copy(session);
    // The number 3 is not carried over; the copy takes the next one of sequence 9952, which stands
    // at 20, so 21. The debt record stays with the source alone, and the closed status goes back
    // to in work.
    copy.CopyFrom(source.get());
    EXPECT_FALSE(copy.HasID());
    EXPECT_EQ(copy.Status(), FlowStatus::InWork);
    EXPECT_EQ(copy.Num(), 21);
    EXPECT_TRUE(copy.MoneyControlId().isNull());
    EXPECT_EQ(copy.PdrId(), id(9601));
}

TEST_F(FinEntAccountsTest, ACashlessAccountWithLinesIsNotDeletedAndWithoutLinesFreesItsRecord)
{
    exec(QStringLiteral("insert into money_control (money_control_id, org_id, currency_id, x, psum_ost, psum_account, "
                        "id_account, dat_invoice) values (9941, 9301, 9101, 0, 100, 100, 555, '2024-03-05')"));
    auto account = makeAccount();
    account->SetMoneyControlId(id(9941));
    auto *line = static_cast<TpdFinEntAccountsLine *>(account->GetLines()->AddNew());
    line->SetKol(1);
    line->SetFinEntRabotyId(id(9702));
    account->Save();
    const TObjectID accountId = account->GetID();
    EXPECT_DOUBLE_EQ(account->MoneyControlSum(account->MoneyControl()), 100);
    EXPECT_TRUE(account->NoAutoNumber());
    // The refusal must come before anything is changed: the checks that follow find the line still
    // on the account and the debt record still holding its 100.
    EXPECT_EQ(zelmar::testing::failureText([&] { account->Delete(); }),
              QStringLiteral("Документ содержит линии, удаление невозможно"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line where fin_ent_accounts_doc_id = %1")
                        .arg(accountId.toInt()))
                  .toInt(),
              1);
    EXPECT_EQ(column(QStringLiteral("money_control"), QStringLiteral("psum_account"), QStringLiteral("money_control_id"),
                     id(9941)),
              100);

    // The lines must be gone from the database before the account can be deleted. The deletion
    // then releases debt record 9941 by clearing its account sum, account ID and invoice date,
    // while the record itself stays.
    account->GetLines()->DeleteAllAndSave();
    account->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_doc where fin_ent_accounts_doc_id = %1")
                        .arg(accountId.toInt()))
                  .toInt(),
              0);
    // The three fields are read as one text. The coalesce calls make null and zero look alike, as
    // either means a released record.
    EXPECT_EQ(value(QStringLiteral("select coalesce(psum_account, 0) || '/' || coalesce(id_account, 0) || '/' || "
                                   "coalesce(extract(year from dat_invoice), 0) from money_control where money_control_id = 9941"))
                  .toString(),
              QStringLiteral("0.000000/0/0"));
}

TEST_F(FinEntAccountsTest, ThePreviousAccountOfASeriesIsFoundWithTheTextsBound)
{
    // The doubled quote is SQL escaping, so the series is A'B. The rows cover a match, the account
    // asking, another series, a missing number and an empty series.
    exec(QStringLiteral("insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, blank_serie, blank_num) values (9961, 'A''B', '5');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, blank_serie, blank_num) values (9962, 'A''B', '6');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, blank_serie, blank_num) values (9963, 'XY', '7');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, blank_serie, blank_num) values (9964, 'A''B', null);\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, blank_serie, blank_num) values (9965, '', '8')"));
    std::unique_ptr<TpdFinEntAccountsDoc> found;
    const auto statements = statementsDuring([&] {
        // Account 9962 is the one asking and is left out of its own search. 9964 has the same
        // series and a higher ID but no number, so 9961 is found. The object returned is owned by
        // the caller.
        found.reset(TpdFinEntAccountsDoc::CreateByParam(session, TFinEntAccountsDocParam {id(9962), QStringLiteral("A'B"), {}}));
    });
    EXPECT_EQ(found->GetID(), id(9961));
    EXPECT_EQ(found->BlankNum(), QStringLiteral("5"));
    // The series must reach the database as a bound value, so its text may not appear in a
    // statement.
    for (const auto &s : statements)
        EXPECT_FALSE(s.text.contains(QStringLiteral("A'B"))) << s.text.toStdString();

    // Without any parameter the accounts lacking a number (9964) or a series (9965) are passed
    // over, which leaves 9963 as the result.
    std::unique_ptr<TpdFinEntAccountsDoc> any(TpdFinEntAccountsDoc::CreateByParam(session, TFinEntAccountsDocParam {}));
    EXPECT_EQ(any->GetID(), id(9963));
    // A search without a match gives an empty object, not a null pointer, so callers test HasID.
    std::unique_ptr<TpdFinEntAccountsDoc> none(
        TpdFinEntAccountsDoc::CreateByParam(session, TFinEntAccountsDocParam {{}, QStringLiteral("ZZ"), {}}));
    EXPECT_FALSE(none->HasID());
}

TEST_F(FinEntAccountsTest, APaymentLineTakesTheRateOfItsCurrencyToTheBaseOne)
{
    // The rate lookup uses a named statement from the reference books, which the fixture's SetUp
    // does not load.
    zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
    exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9851, '2024-03-01', 9101, 2, 1, 1);\n"
                        "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9852, '2024-03-01', 9102, 2, 3.2, 1)"));
    TpdFinEntAccountsDoc account(session);
    // The account's date selects the rate: those of 01.03.2024 are in force on 05.03.2024.
    account.SetDat(march5());
    auto *line = static_cast<TpdFinEntAccountsDocOpl *>(account.LinesOplata()->AddNew());
    line->SetPsumOplCurr(10);
    // Setting the currency fetches the rate and converts the amount entered before it: 10 × 3.2 =
    // 32.
    line->SetCurrencyId(id(9102));
    EXPECT_DOUBLE_EQ(line->Course(), 3.2);
    EXPECT_DOUBLE_EQ(line->PsumOplNde(), 32);
}

TEST_F(FinEntAccountsTest, APaymentLineConvertsByItsRate)
{
    TpdFinEntAccountsDocOpl line(session);
    line.SetPsumOplCurr(100);
    line.SetCourse(2.5);
    EXPECT_DOUBLE_EQ(line.PsumOplNde(), 250);
    // A new rate converts the amount again, rounded to two decimals: 100 × 0.333333 = 33.3333
    // becomes 33.33.
    line.SetCourse(0.333333);
    EXPECT_DOUBLE_EQ(line.PsumOplNde(), 33.33);
}

TEST_F(FinEntAccountsTest, TheSettingsNameProcessTypesAndTheLicence)
{
    exec(QStringLiteral("insert into flow_type (flow_type_id, name, kod) values (9971, 'Наличные', 1);\n"
                        "insert into flow_type (flow_type_id, name, kod) values (9972, 'Безналичные', 2)"));
    TpdFlowType nal(session);
    // The settings take a loaded process type and hand one back, so the check goes by ID and name
    // and not by pointer.
    nal.Load(id(9971));
    TpdFlowType bn(session);
    bn.Load(id(9972));
    SetFinEntAccountsNal(session, &nal);
    SetFinEntAccountsBn(session, &bn);
    SetFinEntLicense(session, QStringLiteral("Лицензия № 1"));
    EXPECT_EQ(GetFinEntAccountsNal(session)->GetID(), id(9971));
    EXPECT_EQ(GetFinEntAccountsBn(session)->Name(), QStringLiteral("Безналичные"));
    EXPECT_EQ(GetFinEntLicense(session), QStringLiteral("Лицензия № 1"));
}

// ---- mappers

class FinEntMapperTest : public FinanceTest
{
protected:
    // Only the named statements are loaded here, not the rows of the other fixture. The test adds
    // the referenced rows it needs itself.
    void SetUp() override
    {
        FinanceTest::SetUp();
        // A payment line's currency reads its rate.
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
    }
};

TEST_F(FinEntMapperTest, EveryMapperOfPriceListsLinesOrdersAndAccountsSavesLoadsAndDeletesItsRow)
{
    const QMetaObject *classes[] = {
        &TpdFinEntPriceDoc::staticMetaObject,      &TpdFinEntPriceLine::staticMetaObject,
        &TpdFinEntPrice::staticMetaObject,         &TpdFinEntAccountsLine::staticMetaObject,
        &TpdFinEntAccountsDocBn::staticMetaObject, &TpdFinEntAccountsDocOpl::staticMetaObject,
        &TpdFinEntOrder::staticMetaObject};
    // The referenced rows must exist before the first class is saved.
    addRoundTripReferences();
    for (const QMetaObject *cls : classes) {
        // Names the class in the failure message, since all classes share the one loop.
        SCOPED_TRACE(cls->className());
        expectSavesLoadsAndDeletes(cls);
    }
}

TEST_F(FinEntAccountsTest, TheTreeListTakesTheProcessesOfTheNodeInTheWorkPeriod)
{
    // Of the four accounts, 9993 belongs to a process outside the node and 9994 is dated in April,
    // after the period set below. That leaves 9991 and 9992.
    exec(QStringLiteral("insert into tree (tree_id, name) values (9981, 'Счета');\n"
                        "update flow_process_in set tree_id = 9981 where id = 9950;\n"
                        "insert into flow_process_in (id, kod, name) values (9951, 'OTHER', 'Другой');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, flow_process_in_id, dat, info) values (9991, 9950, '2024-03-05', 'A');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, flow_process_in_id, dat, info) values (9992, 9950, '2024-03-06', 'B');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, flow_process_in_id, dat, info) values (9993, 9951, '2024-03-05', 'A');\n"
                        "insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, flow_process_in_id, dat, info) values (9994, 9950, '2024-04-05', 'A')"));
    SetDateWPeriod(session, TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)));
    std::unique_ptr<TpdFinEntAccountsDocList> all(TpdFinEntAccountsDocList::CreateByTree(session, QStringLiteral("9981"), {}));
    QList<qint64> ids;
    for (int i = 0; i < all->Count(); ++i)
        ids << all->Item(i)->GetID().toInt();
    // Sorted for the comparison, so the test does not depend on the order of the list.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{9991, 9992}));
    // The extra condition narrows the node and the period further: only 9992 has info B, and no
    // row has C. The last argument sets the class of the objects, which the cast at the end
    // confirms.
    std::unique_ptr<TpdFinEntAccountsDocList> some(TpdFinEntAccountsDocList::CreateByTree(
        session, QStringLiteral("9981"), QStringLiteral("info = 'B' or info = 'C'"), &TpdFinEntAccountsDocBn::staticMetaObject));
    ASSERT_EQ(some->Count(), 1);
    EXPECT_EQ(some->Item(0)->GetID(), id(9992));
    EXPECT_NE(qobject_cast<TpdFinEntAccountsDocBn *>(some->Item(0)), nullptr);
}

TEST_F(FinEntAccountsTest, ClosingACashAccountSavesItsLinesAndDeletingItDetachesTheOrderLines)
{
    auto order = makeOrder();
    TpdFinEntAccountsLine *fromOrder = addLine(order.get(), 9702, 1);
    const TObjectID orderLineId = fromOrder->GetID();
    auto cash = std::make_unique<TpdFinEntAccountsDoc>(session);
    cash->SetFlowProcessInID(id(9950));
    cash->SetStatus(FlowStatus::InWork);
    cash->SetDat(march5());
    cash->SetPdrId(id(9601));
    cash->SetModified(true);
    cash->Save();
    order->SetAccountsID(cash->GetID());
    order->Save();
    // As with the cashless account, the list is dropped so that the line just billed by the order
    // is read along with the new one.
    cash->FreeLines();
    auto *own = static_cast<TpdFinEntAccountsLine *>(cash->GetLines()->AddNew());
    own->SetKol(2);
    own->SetFinEntRabotyId(id(9701));
    auto *payment = static_cast<TpdFinEntAccountsDocOpl *>(cash->LinesOplata()->AddNew());
    payment->SetPsumOplCurr(10);
    // Closing saves the new line and the payment, neither of which was saved by hand. The account
    // then has two lines, its own and the one from the order.
    ASSERT_TRUE(cash->CloseDoc());
    EXPECT_EQ(cash->Status(), FlowStatus::Closed);
    EXPECT_TRUE(own->HasID());
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line where fin_ent_accounts_doc_id = %1")
                        .arg(cash->GetID().toInt()))
                  .toInt(),
              2);

    const TObjectID cashId = cash->GetID();
    // Put back in work so that the account is no longer closed when it is deleted.
    cash->SetStatus(FlowStatus::InWork);
    // Unlike a cashless account, this one is deleted although it has lines. Its own line and the
    // payment go with it, while the order's line only loses the account's ID and its order becomes
    // closed, as when a billed line is removed.
    cash->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_doc where fin_ent_accounts_doc_id = %1")
                        .arg(cashId.toInt()))
                  .toInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_doc_opl")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_accounts_line where fin_ent_accounts_line_id = %1 "
                                   "and fin_ent_accounts_doc_id is null")
                        .arg(orderLineId.toInt()))
                  .toInt(),
              1);
    EXPECT_EQ(column(QStringLiteral("fin_order"), QStringLiteral("status"), QStringLiteral("fin_order_id"), order->GetID()),
              FlowStatus::Closed);
}
