// The child lists of the sales of a list, read for many sales at once, on Firebird: each sale
// gets the rows it reads alone, in the same order, owned by its own lists and unmodified, with
// the change handlers of its lists in place.
#include "sales_fixture.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>

#include <core/base/fw_ids.h>

#include <functional>
#include <memory>

using namespace zelmar::testing;

namespace {

// More sales than one read takes, so that the list is read in several parts.
constexpr int SaleCount = TpdSaleList::ChildBatch * 2 + 50;
constexpr qint64 ChildReport = 9991, FirstSale = 500000, FirstMainChild = 600000, FirstRow = 700000;

using Kind = TpdSale::TChildKind;

TPDList *listOf(TpdSale *sale, Kind kind)
{
    switch (kind) {
    case Kind::Coupons:
        return sale->GetDetailList();
    case Kind::Taxes:
        return sale->GetTaxList();
    case Kind::TaxDetails:
        return sale->GetTaxDetailList();
    case Kind::Pays:
        return sale->GetPayList();
    case Kind::SourceFiles:
        return sale->GetSaleAdvancedList();
    case Kind::MainChildren:
        return sale->MainChildren();
    }
    return nullptr;
}

const Kind AllKinds[] = {Kind::Coupons, Kind::Taxes, Kind::TaxDetails, Kind::Pays, Kind::SourceFiles, Kind::MainChildren};

class ScsSaleChildren : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9991, 0)"));
        for (int i = 0; i < SaleCount; ++i)
            exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, scs_report_to_airline_id) "
                                "VALUES (%1, '628', %2, 9991)")
                     .arg(FirstSale + i)
                     .arg(4412300000LL + i));
        // Sale i has i % 4 rows of each table (none for every fourth sale). The rows go in
        // round by round over the sales, with falling ids, so that the rows of one sale lie
        // apart in the table and their ids say nothing of their order.
        qint64 row = FirstRow + 10 * SaleCount;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < SaleCount; ++i) {
                if (i % 4 <= round)
                    continue;
                const qint64 sale = FirstSale + i;
                exec(QStringLiteral("INSERT INTO scs_sale_detail (id, scs_sale_id, num_coup) VALUES (%1, %2, %3)")
                         .arg(row--).arg(sale).arg(round + 1));
                exec(QStringLiteral("INSERT INTO scs_tax (tax_id, scs_sale_id, psum) VALUES (%1, %2, %3)")
                         .arg(row--).arg(sale).arg(round + 1));
                exec(QStringLiteral("INSERT INTO scs_tax_detail (scs_tax_detail_id, scs_sale_id, psum) VALUES (%1, %2, %3)")
                         .arg(row--).arg(sale).arg(round + 1));
                exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, psum) VALUES (%1, %2, %3)")
                         .arg(row--).arg(sale).arg(round + 1));
                exec(QStringLiteral("INSERT INTO scs_sale_advanced (scs_sale_advanced_id, scs_sale_id, file_in) "
                                    "VALUES (%1, %2, 'AIR%3.AIR')")
                         .arg(row--).arg(sale).arg(round + 1));
                // Conjunction sales outside the report whose main sale is sale i.
                exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, main_id) VALUES (%1, '628', %2, %3)")
                         .arg(FirstMainChild + round * SaleCount + i)
                         .arg(4412400000LL + round * SaleCount + i)
                         .arg(sale));
            }
        }
        session->Commit();
        session->ClearCaches();
    }

    // The ids of every child list of the sale read alone (one query per list).
    QList<QList<qint64>> readAlone(qint64 saleId)
    {
        auto sale = load<TpdSale>(saleId);
        QList<QList<qint64>> lists;
        for (Kind kind : AllKinds)
            lists << idsOf(listOf(sale.get(), kind));
        return lists;
    }
};

TEST_F(ScsSaleChildren, EachSaleOfTheListGetsTheRowsItReadsAloneInTheSameOrder)
{
    QList<QList<QList<qint64>>> alone;
    for (int i = 0; i < SaleCount; ++i)
        alone << readAlone(FirstSale + i);
    session->ClearCaches();

    std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByReportID(session, id(ChildReport)));
    ASSERT_EQ(sales->Count(), SaleCount);
    // The first read starts near the end of the list: its part takes the sales before it too.
    const int order[] = {SaleCount - 30, 0, SaleCount / 2};
    for (Kind kind : AllKinds) {
        for (int start : order)
            listOf(sales->GetItem(start), kind);
    }
    for (int i = 0; i < SaleCount; ++i) {
        TpdSale *sale = sales->GetItem(i);
        const qint64 saleId = sale->GetID().toInt();
        const int k = (saleId - FirstSale) % 4;
        SCOPED_TRACE(saleId);
        for (int n = 0; n < 6; ++n) {
            TPDList *list = listOf(sale, AllKinds[n]);
            EXPECT_EQ(idsOf(list), alone[saleId - FirstSale][n]) << "list " << n;
            EXPECT_EQ(list->Count(), k) << "list " << n;
            EXPECT_EQ(list->Parent(), sale);
            EXPECT_FALSE(list->GetModified());
            for (int r = 0; r < list->Count(); ++r) {
                EXPECT_EQ(list->Item(r)->Parent(), list);
                EXPECT_FALSE(list->Item(r)->GetModified());
            }
        }
        // Rows of the first round were written first, so they come first.
        if (k > 0) {
            EXPECT_EQ(static_cast<TpdSaleDetail *>(sale->GetDetailList()->Item(0))->NumCoup(), 1);
            EXPECT_EQ(static_cast<TpdSaleAdvanced *>(sale->GetSaleAdvancedList()->Item(k - 1))->FileIn(),
                      QStringLiteral("AIR%1.AIR").arg(k));
        }
        EXPECT_FALSE(sale->GetModified());
    }
    EXPECT_FALSE(sales->GetModified());
}

TEST_F(ScsSaleChildren, TheListsReadTogetherKeepTheirChangeHandlersAndANewSaleReadsNothing)
{
    std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByReportID(session, id(ChildReport)));
    auto *fresh = static_cast<TpdSale *>(sales->AddNew());
    fresh->SetCurFareID(id(Usd));
    TpdSale *other = sales->GetItem(7); // three rows of each table
    sales->GetItem(0)->GetTaxList();
    sales->GetItem(0)->GetDetailList();
    sales->GetItem(0)->GetTaxDetailList();
    EXPECT_EQ(fresh->GetDetailList()->Count(), 0);
    EXPECT_EQ(fresh->GetPayList()->Count(), 0);
    ASSERT_EQ(other->GetTaxList()->Count(), 3);
    other->SetCurFareID(id(Eur));
    EXPECT_FALSE(other->TaxListChanged());

    // A tax added to a sale whose taxes were read with the others takes the sale's id and
    // currency and marks the sale and its tax list changed.
    auto *tax = static_cast<TpdTax *>(other->GetTaxList()->AddNew());
    EXPECT_EQ(tax->ScsSaleID(), other->GetID());
    EXPECT_EQ(tax->CurrencyID(), id(Eur));
    EXPECT_TRUE(other->TaxListChanged());
    EXPECT_TRUE(other->GetModified());
    auto *detail = static_cast<TpdTaxDetail *>(other->GetTaxDetailList()->AddNew());
    EXPECT_EQ(detail->ScsSaleID(), other->GetID());
    EXPECT_EQ(detail->CurrencyId(), id(Eur));

    // A changed coupon marks its sale changed.
    other->SetModified(false);
    static_cast<TpdSaleDetail *>(other->GetDetailList()->Item(0))->SetNumCoup(9);
    EXPECT_TRUE(other->GetModified());

    // The new sale's tax list is hooked as a sale's own is.
    auto *freshTax = static_cast<TpdTax *>(fresh->GetTaxList()->AddNew());
    EXPECT_EQ(freshTax->CurrencyID(), id(Usd));

    // Saving the changed lists writes the new tax under its sale.
    other->Save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_tax where scs_sale_id = ") + IDToStr(other->GetID())).toInt(), 4);
}

TEST_F(ScsSaleChildren, TwoItemsOfOneSaleEachGetItsRows)
{
    TpdSaleList sales(session);
    for (qint64 saleId : {FirstSale + 3, FirstSale + 2, FirstSale + 3})
        TPDObject::CreateById(&TpdSale::staticMetaObject, &sales, id(saleId));
    ASSERT_EQ(sales.Count(), 3);
    const QList<qint64> coupons = idsOf(sales.GetItem(0)->GetDetailList());
    EXPECT_EQ(coupons.size(), 3);
    EXPECT_EQ(idsOf(sales.GetItem(2)->GetDetailList()), coupons);
    EXPECT_EQ(sales.GetItem(1)->GetDetailList()->Count(), 2);
    EXPECT_NE(sales.GetItem(0)->GetDetailList(), sales.GetItem(2)->GetDetailList());
}

TEST_F(ScsSaleChildren, ADroppedListOfASaleInTheListIsReadAgainForThatSaleAlone)
{
    std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByReportID(session, id(ChildReport)));
    TpdSale *sale = sales->GetItem(3);
    TpdSale *neighbour = sales->GetItem(2);
    ASSERT_EQ(sale->GetDetailList()->Count(), 3);
    TPDList *neighbours = neighbour->GetDetailList();
    exec(QStringLiteral("DELETE FROM scs_sale_detail WHERE scs_sale_id = ") + IDToStr(sale->GetID()));
    EXPECT_EQ(sale->GetDetailList()->Count(), 3);
    sale->FreeDetailList();
    EXPECT_EQ(sale->GetDetailList()->Count(), 0);
    EXPECT_EQ(neighbour->GetDetailList(), neighbours);
    EXPECT_EQ(neighbours->Count(), 2);
}

} // namespace
