// The paged read of a report's sales on Firebird: the first rows at once, the rest from the same
// result as asked, the same sales in the same order as the whole read; a read still open when
// the transaction ends is read to its end; a report's count and sums summed by the database.
#include "sales_fixture.h"

#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>

#include <core/base/fw_ids.h>

#include <algorithm>
#include <memory>

using namespace zelmar::testing;

namespace {

constexpr qint64 PagedReport = 9995, PagedOtherReport = 9996, PagedCashierReport = 9997;
constexpr int PagedSales = 1234;

class ScsSalePaged : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // a sale's report is a class of the sales reports
        RegisterSalesReportsClasses();
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9995, 0)"));
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9996, 0)"));
        // The sales of the report go in with scattered ids (i * 7919 modulo the count), half of
        // them also on the cashier's report, and a few of another report between them.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, psum_fare, scs_report_to_airline_id,"
                            " scs_report_to_kassir_id)"
                            " WITH RECURSIVE a (j) AS (SELECT 0 FROM rdb$database UNION ALL SELECT j + 1 FROM a"
                            " WHERE j < 99), n (i) AS (SELECT x.j + 100 * y.j FROM a x CROSS JOIN a y)"
                            " SELECT 800000 + MOD(i * 7919, %1), '628', 4412300000 + i, i,"
                            " IIF(MOD(i, 97) = 5, 9996, 9995), IIF(MOD(i, 2) = 0, 9997, NULL) FROM n WHERE i < %1")
                 .arg(PagedSales));
        session->Commit();
        session->ClearCaches();
    }

    QList<qint64> wholeRead(bool cashier)
    {
        std::unique_ptr<TpdSaleList> whole(cashier ? TpdSaleList::CreateByKassirReport(session, id(PagedCashierReport))
                                                   : TpdSaleList::CreateByReportID(session, id(PagedReport)));
        return idsOf(whole.get());
    }
};

// A list smaller than its first part, one exactly as long, one part short of the whole, and
// parts of every size read on: the same sales in the same order as the whole read, the fields
// read, nothing marked changed; a fetch past the end reads nothing.
TEST_F(ScsSalePaged, ThePagedReadGivesTheSalesOfTheWholeReadInItsOrder)
{
    const QList<qint64> whole = wholeRead(false);
    ASSERT_EQ(whole.size(), PagedSales - 13); // 13 of the i with i mod 97 = 5 are on the other report
    const int n = int(whole.size());
    const struct
    {
        int first;
        int then;
    } cases[] = {{1, 1}, {200, 200}, {200, 7}, {n - 1, 5}, {n, 1}, {n + 1, 1},
                 {5000, 10}, {0, 500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("first %1, then %2").arg(c.first).arg(c.then).toStdString());
        session->ClearCaches();
        std::unique_ptr<TpdSaleList> paged(TpdSaleList::CreatePagedByReportID(session, id(PagedReport), c.first));
        const int firstPart = std::min(c.first, n);
        ASSERT_EQ(paged->Count(), firstPart);
        EXPECT_EQ(paged->CanFetchMore(), c.first < n);
        EXPECT_EQ(paged->IsComplete(), c.first >= n);
        EXPECT_EQ(idsOf(paged.get()), whole.mid(0, firstPart));
        while (paged->CanFetchMore()) {
            const int before = paged->Count();
            const int read = paged->FetchMore(c.then);
            ASSERT_EQ(read, std::min(c.then, n - before));
            ASSERT_EQ(paged->Count(), before + read);
        }
        EXPECT_EQ(idsOf(paged.get()), whole);
        EXPECT_TRUE(paged->IsComplete());
        EXPECT_EQ(paged->FetchMore(10), 0);
        EXPECT_EQ(paged->Count(), n);
        EXPECT_FALSE(paged->GetModified());
        for (int i = 0; i < paged->Count(); ++i) {
            TpdSale *sale = paged->GetItem(i);
            ASSERT_EQ(sale->Parent(), paged.get());
            EXPECT_FALSE(sale->GetModified());
            EXPECT_EQ(sale->Num() - 4412300000.0, sale->PsumFare()) << sale->GetID().toInt();
            EXPECT_EQ(sale->GetReportID().toInt(), PagedReport);
        }
    }
    // a report without sales: nothing to read, whatever the first part
    for (const int first : {200, 0}) {
        std::unique_ptr<TpdSaleList> none(TpdSaleList::CreatePagedByReportID(session, id(424242), first));
        EXPECT_EQ(none->Count(), 0);
        EXPECT_FALSE(none->CanFetchMore()) << first;
        EXPECT_TRUE(none->IsComplete()) << first;
        EXPECT_EQ(none->FetchMore(200), 0);
    }
}

// The cashier's report's sales likewise, with FetchAll.
TEST_F(ScsSalePaged, ACashiersReportReadInPartsGivesTheWholeReadsSales)
{
    const QList<qint64> whole = wholeRead(true);
    ASSERT_EQ(whole.size(), PagedSales / 2);
    std::unique_ptr<TpdSaleList> paged(TpdSaleList::CreatePagedByKassirReport(session, id(PagedCashierReport), 100));
    EXPECT_EQ(paged->Count(), 100);
    paged->FetchAll();
    EXPECT_EQ(idsOf(paged.get()), whole);
    EXPECT_TRUE(paged->IsComplete());
}

// Other reads of sales between the parts leave the read where it was; a commit or a rollback
// while it is open reads it to its end first, so that no sale is lost with the result.
TEST_F(ScsSalePaged, AReadOpenWhenTheTransactionEndsIsReadToItsEndFirst)
{
    const QList<qint64> whole = wholeRead(false);
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        session->ClearCaches();
        std::unique_ptr<TpdSaleList> paged(TpdSaleList::CreatePagedByReportID(session, id(PagedReport), 100));
        ASSERT_EQ(paged->Count(), 100);
        {
            // the session's sale mapper opens and reads other results meanwhile
            std::unique_ptr<TpdSaleList> other(TpdSaleList::CreateByReportID(session, id(PagedOtherReport)));
            EXPECT_EQ(other->Count(), 13);
            auto one = load<TpdSale>(whole.last());
            EXPECT_EQ(one->GetID().toInt(), whole.last());
        }
        EXPECT_EQ(paged->FetchMore(100), 100);
        EXPECT_EQ(idsOf(paged.get()), whole.mid(0, 200));
        if (commit)
            session->Commit();
        else
            session->Rollback();
        EXPECT_FALSE(paged->CanFetchMore());
        EXPECT_TRUE(paged->IsComplete());
        EXPECT_EQ(idsOf(paged.get()), whole);
        // the next transaction reads as usual
        EXPECT_EQ(wholeRead(false), whole);
    }
}

// Sums over every sale of a report without reading the sales: three sales of fares 100.10,
// 200.20 and 0.05 and totals 120.00, 240.00 and 1.10 give 300.35 and 361.10; a sale of another
// report and one of no report are left out.
TEST_F(ScsSalePaged, AReportsCountAndSumsComeFromTheDatabase)
{
    const struct
    {
        qint64 sale;
        const char *fare;
        const char *total;
        const char *airline;
        const char *cashier;
    } rows[] = {{900001, "100.10", "120.00", "9001", "9101"}, {900002, "200.20", "240.00", "9001", "9101"},
                {900003, "0.05", "1.10", "9001", "NULL"}, {900004, "55.55", "66.66", "9002", "9101"},
                {900005, "7.00", "8.00", "NULL", "NULL"}};
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, psum_fare, psum_total,"
                            " scs_report_to_airline_id, scs_report_to_kassir_id) VALUES (%1, '628', %1, %2, %3, %4, %5)")
                 .arg(r.sale)
                 .arg(QLatin1String(r.fare), QLatin1String(r.total), QLatin1String(r.airline),
                      QLatin1String(r.cashier)));
    const TpdSaleList::TReportTotals airline = TpdSaleList::TotalsOfReport(session, id(9001));
    EXPECT_EQ(airline.Count, 3);
    EXPECT_DOUBLE_EQ(airline.PsumFare, 300.35);
    EXPECT_DOUBLE_EQ(airline.PsumTotal, 361.10);
    // 100.10 + 200.20 + 55.55 = 355.85; 120.00 + 240.00 + 66.66 = 426.66
    const TpdSaleList::TReportTotals cashier = TpdSaleList::TotalsOfKassirReport(session, id(9101));
    EXPECT_EQ(cashier.Count, 3);
    EXPECT_DOUBLE_EQ(cashier.PsumFare, 355.85);
    EXPECT_DOUBLE_EQ(cashier.PsumTotal, 426.66);
    const TpdSaleList::TReportTotals empty = TpdSaleList::TotalsOfReport(session, id(9003));
    EXPECT_EQ(empty.Count, 0);
    EXPECT_EQ(empty.PsumFare, 0.0);
    EXPECT_EQ(empty.PsumTotal, 0.0);
}

} // namespace
