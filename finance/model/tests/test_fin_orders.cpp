// Client orders on Firebird: the order digits of the discount, settling, the goods' marker, a
// new organisation and the copy.
#include "finance_fixture.h"

#include <finance/model/fin_order.h>
#include <finance/model/fin_settings.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// A test here gets a session with the named SQL texts of two folders loaded, a few reference rows
// and an order rounding of two digits. It drives a TpdFinOrder through its setters and then
// compares the object with the rows in the database, which shows the setters that write by
// themselves without a call to Save. Rows that the order has to react to, such as discount types
// and account lines, are inserted inside the tests, at the moment they should begin to matter.
class FinOrderTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        // Parent rows come before the rows that name them. Person 9401 belongs to organisation
        // 9301 and employee 9601 to subdivision 9501; the tests on the contact person and on the
        // member rely on these two links.
        exec(QStringLiteral("insert into org (org_id, kod) values (9301, 'ALFA');\n"
                            "insert into org (org_id, kod) values (9302, 'BETA');\n"
                            "insert into people (id, name, org_id) values (9401, 'Иванов', 9301);\n"
                            "insert into pdr (pdr_id, name, num) values (9501, 'Отдел', 1);\n"
                            "insert into employes (id, pdr_id) values (9601, 9501)"));
        SetFinEntRoundOrder(session, 2);
    }
};

} // namespace

TEST_F(FinOrderTest, TheDiscountIsRoundedToTheOrderDigitsAndSavedAtOnce)
{
    TpdFinOrder order(session);
    order.SetPSumPrice(100);
    EXPECT_DOUBLE_EQ(order.PSumOpl(), 100);
    // The discount is a percentage: 3.333 % of 100 is 3.333, cut to 3.33 by the two order digits,
    // and 100 - 3.33 leaves 96.67 to pay.
    order.SetDiscount(3.333);
    EXPECT_DOUBLE_EQ(order.PSumDiscount(), 3.33);
    EXPECT_DOUBLE_EQ(order.PSumOpl(), 96.67);
    // Save was not called, so an id can only come from SetDiscount. The ASSERT stops the test here
    // because the query below needs that id.
    ASSERT_TRUE(order.HasID());
    EXPECT_TRUE(order.GetModified());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_opl from fin_order where fin_order_id = %1")
                               .arg(order.GetID().toInt()))
                         .toDouble(),
                     96.67);
    EXPECT_DOUBLE_EQ(order.PSumDolg(), 96.67);
    // The settling date alone moves the whole 96.67 from debt to paid; no payment row is added.
    order.SetDatSettling(day(5, 3, 2026));
    EXPECT_DOUBLE_EQ(order.PSumPaid(), 96.67);
    EXPECT_DOUBLE_EQ(order.PSumDolg(), 0);
}

TEST_F(FinOrderTest, ANewOrganisationClearsTheContactPersonAndTakesItsDiscount)
{
    TpdFinOrder order(session);
    order.SetOrgID(id(9301));
    order.SetEmployesID(id(9401));
    order.SetPSumPrice(200);
    order.SetPSumForDiscount(500);
    order.Save();
    // The discount types appear only after the first organisation was set and the order saved, so
    // the 5 % below can only come from the second SetOrgID. The sum of 500 reaches the threshold
    // of 300 but not that of 900, which selects 5 and not 9; 5 % of 200 is 10.
    exec(QStringLiteral("insert into fin_discount_type (fin_discount_type_id, kod, percent, psum) values (9701, 'D5', 5, 300);\n"
                        "insert into fin_discount_type (fin_discount_type_id, kod, percent, psum) values (9702, 'D9', 9, 900)"));
    order.SetOrgID(id(9302));
    EXPECT_TRUE(order.EmployesID().isNull());
    EXPECT_DOUBLE_EQ(order.Discount(), 5);
    EXPECT_DOUBLE_EQ(order.PSumDiscount(), 10);
    // There is no second Save, so the stored 5 shows that changing the organisation writes the
    // discount itself.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Discount from fin_order where fin_order_id = %1")
                               .arg(order.GetID().toInt()))
                         .toDouble(),
                     5);
}

TEST_F(FinOrderTest, TheMemberBringsHisSubDivision)
{
    TpdFinOrder order(session);
    order.SetMemberID(id(9601));
    EXPECT_EQ(order.PdrId(), id(9501));
}

TEST_F(FinOrderTest, GoodsOnAnAccountOutOfWorkKeepTheMarker)
{
    TpdFinOrder order(session);
    order.SetModified(true);
    order.Save();
    const int orderId = int(order.GetID().toInt());
    exec(QStringLiteral("insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, status) values (9801, null);\n"
                        "insert into fin_ent_accounts_line (fin_ent_accounts_line_id, fin_ent_accounts_doc_id, fin_order_id, x) "
                        "values (9811, 9801, %1, 0)")
             .arg(orderId));
    // The marker is passed on to the account line of this order, which started at 0. The
    // document's status is still null at this point, and the change is accepted.
    order.SetX(1);
    EXPECT_EQ(order.X(), 1);
    EXPECT_EQ(value(QStringLiteral("select x from fin_ent_accounts_line where fin_ent_accounts_line_id = 9811")).toInt(), 1);

    // The status changes by SQL, without the order object being told, so the refusal below has to
    // come from the state in the database.
    exec(QStringLiteral("update fin_ent_accounts_doc set status = 1 where fin_ent_accounts_doc_id = 9801"));
    exec(QStringLiteral("update fin_ent_accounts_doc set status = 2 where fin_ent_accounts_doc_id = 9801"));
    try {
        order.SetX(0);
        // FAIL returns from the test, so the checks after the catch run only when SetX threw.
        FAIL() << "the marker changed";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Преобразование невозможно"));
    }
    // A refused change must leave no half-done work: the object and the line both keep 1.
    EXPECT_EQ(order.X(), 1);
    EXPECT_EQ(value(QStringLiteral("select x from fin_ent_accounts_line where fin_ent_accounts_line_id = 9811")).toInt(), 1);
}

TEST_F(FinOrderTest, ACopyHasANewNumberTheWorkDateAndNoFolder)
{
    // The work date differs from the source's 1 March, so the check on the copy's date can tell a
    // fresh date from a copied one.
    SetDateWork(session, day(12, 3, 2026));
    TpdFinOrder source(session);
    source.SetNum(4);
    source.SetDat(day(1, 3, 2026));
    source.SetFolder(QStringLiteral("/заказы/4"));
    source.SetClientName(QStringLiteral("Петров"));
    source.Save();
    TpdFinOrder copy(session);
    copy.CopyFrom(&source);
    EXPECT_FALSE(copy.HasID());
    EXPECT_EQ(copy.Dat(), day(12, 3, 2026));
    EXPECT_TRUE(copy.Folder().isEmpty());
    EXPECT_EQ(copy.ClientName(), QStringLiteral("Петров"));
    EXPECT_EQ(copy.Status(), 1);
    // Emptying the folder of the copy must not reach the stored row of the source.
    EXPECT_EQ(value(QStringLiteral("select Folder from fin_order where fin_order_id = %1").arg(source.GetID().toInt()))
                  .toString(),
              QStringLiteral("/заказы/4"));
}
