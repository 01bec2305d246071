// Price lists of works on Firebird: closing publishes the current prices, reopening is kept to
// the latest list, the copy, the rounding of the sums and the close in one transaction.
#include "finance_fixture.h"

#include <finance/model/fin_ent_price.h>

#include <flow/flow_operations.h>

#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>

#include <QDate>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// National currency 9101 with two decimals; works 9701 (unit 9201), 9702 (unit 9202) and 9703
// (unit 9201); a price-list process numbered by the sequence that stands at 10.
const char *const PriceRows = R"(insert into currency (currency_id, kod, name, round_to) values (9101, 'BYN', 'Рубль', 2);
insert into ediz (ediz_id, kod) values (9201, 'ШТ');
insert into ediz (ediz_id, kod) values (9202, 'ЛСТ');
insert into pdr (pdr_id, name) values (9601, 'Отдел');
insert into fin_ent_raboty (fin_ent_raboty_id, kod, ediz_id, short_name) values (9701, 'W1', 9201, 'ДЕКЛ');
insert into fin_ent_raboty (fin_ent_raboty_id, kod, ediz_id, short_name) values (9702, 'W2', 9202, 'КОП');
insert into fin_ent_raboty (fin_ent_raboty_id, kod, ediz_id, short_name) values (9703, 'W3', 9201, 'ЭКС');
insert into sequences (id, name, fvalue) values (9951, 'ENT_PRICE', 10);
insert into flow_process_in (id, kod, name, sequences_id) values (9950, 'PRICE', 'Прейскурант', 9951)
)";

// One line of a price list to be made. Work 0 makes a line without a work, which the copy test
// uses.
struct Line
{
    int work;
    double cost;
};

// Fixture that builds price lists through the model and reads the current prices back as short
// texts, either as the session sees them or as they are committed.
class FinEntPriceTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        exec(QString::fromUtf8(PriceRows));
        // The currency's two decimals govern the rounding of costs and VAT sums in these tests.
        SetNdeCurrencyID(session, id(9101));
        // The numerator is read on the session's second connection: committed rows only.
        session->Commit();
    }

    // Returns a list in work, saved but neither closed nor committed; the caller owns it. With VAT
    // at 20 percent a cost of 10 gives a VAT sum of 2.00.
    std::unique_ptr<TpdFinEntPriceDoc> makeList(const QDate &datBeg, const QList<Line> &lines)
    {
        auto doc = std::make_unique<TpdFinEntPriceDoc>(session);
        doc->SetFlowProcessInID(id(9950));
        doc->SetStatus(FlowStatus::InWork);
        doc->SetDat(TDateTime::fromDate(datBeg));
        doc->SetDatBeg(TDateTime::fromDate(datBeg));
        doc->SetPdrId(id(9601));
        for (const Line &l : lines) {
            // The new line belongs to the document's collection. It is not saved separately: the
            // Save after the loop stores it along with the document.
            auto *line = static_cast<TpdFinEntPriceLine *>(doc->GetLines()->AddNew());
            line->SetFinEntRabotyId(id(l.work));
            line->SetPercentNds(20);
            line->SetCostNde(l.cost);
        }
        doc->Save();
        return doc;
    }

    // "work/unit/cost/nds/end" of every current price, in work and cost order.
    QStringList prices(bool committedOnly = false)
    {
        // The coalesce calls matter because a null in the concatenation would make the whole entry
        // null, and LIST leaves nulls out: a price without a work would vanish from the result
        // instead of showing as 0.
        const QString sql = QStringLiteral(
            "select list(coalesce(fin_ent_raboty_id, 0) || '/' || coalesce(ediz_id, 0) || '/' || cast(cost_nde as numeric(18,2))"
            " || '/' || cast(psum_nds as numeric(18,2)) || '/' || extract(year from dat_end), ';') from "
            "(select * from fin_ent_price order by fin_ent_raboty_id, cost_nde)");
        // The two readers differ in what they see: one includes the session's uncommitted changes,
        // the other shows committed rows alone.
        const QString text = (committedOnly ? scalar(sql) : value(sql)).toString();
        // Splitting an empty text would give a list with one empty entry, so no prices is answered
        // with an empty list.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
    }
};

} // namespace

TEST_F(FinEntPriceTest, ClosingWritesOnePricePerLineValidUntil3000)
{
    // Work 9701 stands in the list twice with different costs, and both prices are kept. Their VAT
    // sums are 12 * 20% = 2.40 and 10 * 20% = 2.00, and the units come from the works.
    auto doc = makeList(QDate(2024, 1, 1), {{9701, 10}, {9701, 12}, {9702, 5}});
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(doc->Status(), FlowStatus::Closed);
    EXPECT_EQ(prices(), (QStringList{QStringLiteral("9701/9201/10.00/2.00/3000"), QStringLiteral("9701/9201/12.00/2.40/3000"),
                                     QStringLiteral("9702/9202/5.00/1.00/3000")}));
    // The last day of 2999 is still before the open end in the year 3000, so both prices of work
    // 9701 are valid on it.
    std::unique_ptr<TpdFinEntPriceList> valid(
        TpdFinEntPriceList::CreateValidOn(session, id(9701), TDateTime::fromDate(QDate(2999, 12, 31))));
    EXPECT_EQ(valid->Count(), 2);
    EXPECT_EQ(static_cast<TpdFinEntPrice *>(valid->Item(0))->DatEnd(), FinEntPriceOpenEnd());
}

TEST_F(FinEntPriceTest, ASecondListReplacesEveryPriceAndOnlyTheLatestReopens)
{
    auto first = makeList(QDate(2024, 1, 1), {{9701, 10}, {9702, 5}});
    ASSERT_TRUE(first->CloseDoc());
    // The second list has none of the first one's works. Their prices go all the same, because
    // closing replaces the published prices as a whole and not work by work.
    auto second = makeList(QDate(2024, 2, 1), {{9703, 7}});
    ASSERT_TRUE(second->CloseDoc());
    const QStringList published{QStringLiteral("9703/9201/7.00/1.40/3000")};
    EXPECT_EQ(prices(), published);

    EXPECT_EQ(zelmar::testing::failureText([&] { first->OpenDoc(); }),
              QStringLiteral("Открытие невозможно, существует более поздний прайс"));
    EXPECT_EQ(first->Status(), FlowStatus::Closed);
    EXPECT_EQ(prices(), published);

    // Reopening takes back the prices of this list and does not bring back those of the January
    // one, so nothing is published until it is closed again.
    second->OpenDoc();
    EXPECT_EQ(second->Status(), FlowStatus::InWork);
    EXPECT_TRUE(prices().isEmpty());
    ASSERT_TRUE(second->CloseDoc());
    EXPECT_EQ(prices(), published);

    // 15 January lies between the beginnings of the two lists, so the first one applies on that
    // day although its prices have been replaced.
    std::unique_ptr<TpdFinEntPriceDocList> applying(
        TpdFinEntPriceDocList::CreateApplyingOn(session, TDateTime::fromDate(QDate(2024, 1, 15))));
    ASSERT_EQ(applying->Count(), 1);
    EXPECT_EQ(applying->Item(0)->GetID(), first->GetID());
}

TEST_F(FinEntPriceTest, AnOlderListClosedAgainChangesNoCurrentPrice)
{
    auto first = makeList(QDate(2024, 1, 1), {{9701, 10}, {9702, 5}});
    ASSERT_TRUE(first->CloseDoc());
    auto second = makeList(QDate(2024, 2, 1), {{9703, 7}});
    ASSERT_TRUE(second->CloseDoc());
    const QStringList published{QStringLiteral("9703/9201/7.00/1.40/3000")};
    ASSERT_EQ(prices(), published);
    const QString refused = QStringLiteral("Документ закрыт. Редактирование или удаление невозможно.");

    // The object that closed it, and a copy loaded again: neither publishes the January list.
    EXPECT_EQ(zelmar::testing::failureText([&] { first->CloseDoc(); }), refused);
    EXPECT_EQ(prices(), published);
    std::unique_ptr<TpdFinEntPriceDoc> again(new TpdFinEntPriceDoc(session));
    // A fresh object knows the status from the database alone, so the refusal does not depend on
    // what the closing object remembers.
    again->Load(first->GetID());
    EXPECT_EQ(zelmar::testing::failureText([&] { again->CloseDoc(); }), refused);
    EXPECT_EQ(prices(), published);
    EXPECT_EQ(value(QStringLiteral("select status from fin_ent_price_doc where fin_ent_price_doc_id = %1")
                        .arg(first->GetID().toInt()))
                  .toInt(),
              FlowStatus::Closed);
}

TEST_F(FinEntPriceTest, ACopySkipsLinesWithoutAWorkAndTakesTheNextNumber)
{
    auto source = makeList(QDate(2024, 1, 1), {{9701, 10}, {0, 3}, {9702, 5}});
    // The number 4 tells the two possible sources apart: a copy numbered after its source would
    // get 4 or 5, while the sequence standing at 10 gives 11.
    source->SetNum(4);
    source->Save();
    TpdFinEntPriceDoc copy(session);
    copy.CopyFrom(source.get());
    EXPECT_EQ(copy.Num(), 11);
    EXPECT_EQ(copy.Status(), FlowStatus::InWork);
    ASSERT_TRUE(copy.HasID());
    EXPECT_NE(copy.GetID(), source->GetID());
    // The line with cost 3 has no work and is missing from the copy. The source still has its
    // three lines.
    EXPECT_EQ(value(QStringLiteral("select list(fin_ent_raboty_id || '/' || cast(cost_nde as numeric(18,2)), ';') from "
                                   "(select * from fin_ent_price_line where fin_ent_price_doc_id = %1 order by fin_ent_raboty_id)")
                        .arg(copy.GetID().toInt()))
                  .toString(),
              QStringLiteral("9701/10.00;9702/5.00"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_price_line where fin_ent_price_doc_id = %1")
                        .arg(source->GetID().toInt()))
                  .toInt(),
              3);
}

TEST_F(FinEntPriceTest, APriceTakesTheUnitOfItsWork)
{
    TpdFinEntPrice price(session);
    // The unit cannot be chosen freely. Without a work it stays empty, and with one the setter is
    // ignored, so it changes just when the work does.
    price.SetEdizId(id(9202));
    EXPECT_TRUE(price.EdizId().isNull());
    price.SetFinEntRabotyId(id(9702));
    EXPECT_EQ(price.EdizId(), id(9202));
    price.SetEdizId(id(9201));
    EXPECT_EQ(price.EdizId(), id(9202));
    price.SetFinEntRabotyId(id(9701));
    EXPECT_EQ(price.EdizId(), id(9201));
}

TEST_F(FinEntPriceTest, SumsAreRoundedToTheNationalCurrency)
{
    TpdFinEntPrice price(session);
    TpdFinEntPriceLine line(session);
    price.SetPercentNds(20);
    line.SetPercentNds(20);
    // The cost is rounded first and the VAT is taken from the rounded cost: 10.005 becomes 10.01,
    // 20 percent of it is 2.002, rounded to 2.00, and the total is 12.01.
    price.SetCostNde(10.005);
    line.SetCostNde(10.005);
    for (double cost : {price.CostNde(), line.CostNde()})
        EXPECT_DOUBLE_EQ(cost, 10.01);
    for (double nds : {price.PsumNds(), line.PsumNds()})
        EXPECT_DOUBLE_EQ(nds, 2.0);
    EXPECT_DOUBLE_EQ(line.PsumSNds(), 12.01);
    // A VAT sum set by hand is rounded too, 1.234 to 1.23, and does not work back on the cost.
    line.SetPsumNds(1.234);
    EXPECT_DOUBLE_EQ(line.PsumNds(), 1.23);
    EXPECT_DOUBLE_EQ(line.CostNde(), 10.01);
}

TEST_F(FinEntPriceTest, AFailedCloseLeavesTheOldPricesAndTheNewOnesShowAfterTheCommit)
{
    auto first = makeList(QDate(2024, 1, 1), {{9701, 10}});
    ASSERT_TRUE(first->CloseDoc());
    session->Commit();
    const QStringList old{QStringLiteral("9701/9201/10.00/2.00/3000")};
    ASSERT_EQ(prices(true), old);

    // The second line's VAT percent gives a price whose VAT sum the column cannot hold.
    auto bad = makeList(QDate(2024, 2, 1), {{9702, 5}, {9703, 1}});
    // The VAT sum comes to 1000000 * 100000000000 / 100, that is 10 to the power of 15. The values
    // are written past the object, which still holds cost 1 and 20 percent.
    exec(QStringLiteral("update fin_ent_price_line set cost_nde = 1000000, percent_nds = 100000000000 "
                        "where fin_ent_raboty_id = 9703"));
    session->Commit();
    {
        TProcOperationsDoc ops;
        ops.Operation = FlowOp::Close;
        ops.Session = session;
        ops.Confirm = false;
        // The operation handles the transaction itself, so after the failure the test calls no
        // rollback and still finds the old prices and the status in work.
        ops.OwnTransaction = true;
        // The document is loaded anew because the object made above does not know the values
        // changed by the statement.
        ops.SetDoc(TPDObject::CreateById(&TpdFinEntPriceDoc::staticMetaObject, session, bad->GetID()));
        EXPECT_FALSE(zelmar::testing::failureText([&] { ops.Execute(); }).isNull());
    }
    EXPECT_EQ(prices(true), old);
    EXPECT_EQ(prices(), old);
    EXPECT_EQ(value(QStringLiteral("select status from fin_ent_price_doc where fin_ent_price_doc_id = %1")
                        .arg(bad->GetID().toInt()))
                  .toInt(),
              FlowStatus::InWork);

    auto good = makeList(QDate(2024, 3, 1), {{9703, 7}});
    ASSERT_TRUE(good->CloseDoc());
    const QStringList fresh{QStringLiteral("9703/9201/7.00/1.40/3000")};
    EXPECT_EQ(prices(), fresh);
    // CloseDoc called directly leaves the commit to its caller. Until then the session sees the
    // March price while a committed read still shows the January one, so other readers go from the
    // old list to the new in one step.
    EXPECT_EQ(prices(true), old);
    session->Commit();
    EXPECT_EQ(prices(true), fresh);
}
