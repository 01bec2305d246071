// Sum objects: recalculation, rounding by the currency and the idle rule of the line.
#include <refbooks/sprstd_currency.h>
#include <refbooks/sum_object.h>

#include <core/model/dmsession.h>
#include <core/model/fw.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lines and currencies live in memory under a session without a database.
TDMSession *memorySession()
{
    // One static session serves all tests and outlives the lines and currencies made under it.
    static TDMSession session;
    return &session;
}

// Giving the currency an identifier is what makes it count as saved. Without one it does not
// round, as the last test shows.
std::unique_ptr<TpdCurrency> currencyOf(int roundTo, bool saved = true)
{
    auto c = std::make_unique<TpdCurrency>(memorySession());
    c->SetRoundTo(roundTo);
    if (saved)
        c->SetID(TObjectID::fromInt(1));
    return c;
}

} // namespace

TEST(SumObject, PriceFlowsToSumAndVat)
{
    auto cur = currencyOf(2);
    TPDObject line(memorySession());
    // The line is the owner, so the test does not delete the sum object. The currency is declared
    // before the line and so outlives both.
    auto *sum = new TSumObject(&line, cur.get(), 1, false);
    sum->SetNds(20);
    sum->SetKol(3);
    // The price is rounded first and the rest follows from it: 10.126 becomes 10.13, times 3 is
    // 30.39, 20% of that is 6.078 and becomes 6.08, together 36.47.
    sum->SetPCost(10.126);
    EXPECT_DOUBLE_EQ(sum->PCost(), 10.13);
    EXPECT_DOUBLE_EQ(sum->PSum(), 30.39);
    EXPECT_DOUBLE_EQ(sum->PSumNds(), 6.08);
    EXPECT_DOUBLE_EQ(sum->GetPSumWithNds(), 36.47);
    EXPECT_TRUE(line.GetModified());

    // Writing the sum with VAT changes nothing, also through the published property.
    sum->setProperty("PSumWithNds", 1000.0);
    EXPECT_DOUBLE_EQ(sum->property("PSumWithNds").toDouble(), 36.47);
    EXPECT_DOUBLE_EQ(sum->PSum(), 30.39);

    // The rate itself is rounded to 18, and the VAT is computed anew: 30.39 * 0.18 = 5.4702, so
    // 5.47.
    sum->SetNds(18.0000004);
    EXPECT_EQ(sum->Nds(), 18.0);
    EXPECT_DOUBLE_EQ(sum->PSumNds(), 5.47);
}

TEST(SumObject, NothingIsRecomputedWhileTheLineLoads)
{
    auto cur = currencyOf(2);
    TPDObject line(memorySession());
    auto *sum = new TSumObjectWithNde(&line, cur.get(), cur.get(), 2.5, true);
    // While this flag is set the setters only store what they get. Otherwise rounding and
    // recalculation would overwrite figures read from the database, whatever the order of the
    // columns.
    line.Loading = true;
    sum->SetPSum(100.123);
    sum->SetPSumNds(20.0249);
    sum->SetPSumNde(250.3);
    sum->SetNds(20);
    sum->SetKol(3);
    sum->SetPCost(10.126);
    line.Loading = false;
    EXPECT_DOUBLE_EQ(sum->PCost(), 10.126);
    EXPECT_DOUBLE_EQ(sum->PSum(), 100.123);
    EXPECT_DOUBLE_EQ(sum->PSumNds(), 20.0249);
    EXPECT_DOUBLE_EQ(sum->PSumNde(), 250.3);
    EXPECT_DOUBLE_EQ(sum->PCostNde(), 0);
    EXPECT_DOUBLE_EQ(sum->PSumNdsNde(), 0);
}

TEST(SumObject, BaseCurrencyFiguresFollowTheRate)
{
    auto cur = currencyOf(2);
    TPDObject line(memorySession());
    auto *sum = new TSumObjectWithNde(&line, cur.get(), cur.get(), 2.5, false);
    sum->SetNds(20);
    // 100 * 2.5 = 250, and the VAT of 20 becomes 50. The sum may be set directly, without a price
    // or quantity.
    sum->SetPSum(100);
    EXPECT_DOUBLE_EQ(sum->PSumNde(), 250);
    EXPECT_DOUBLE_EQ(sum->PSumNdsNde(), 50);
    EXPECT_DOUBLE_EQ(sum->GetPSumWithNdsNde(), 300);
    // Without the price flag the base price does not follow the price.
    sum->SetKol(2);
    sum->SetPCost(50);
    EXPECT_DOUBLE_EQ(sum->PCostNde(), 0);

    // A new rate alone does not mark the line; the figures it recomputes do.
    TPDObject idleLine(memorySession());
    auto *empty = new TSumObjectWithNde(&idleLine, cur.get(), cur.get(), 1, false);
    empty->SetCourse(3);
    EXPECT_FALSE(idleLine.GetModified());
    EXPECT_DOUBLE_EQ(empty->Course(), 3);

    // Both marks are cleared so that the one found below can only come from the new rate.
    line.SetModified(false);
    sum->SetModified(false);
    sum->SetCourse(3);
    EXPECT_TRUE(line.GetModified());
    // A new rate does compute the base price, even without the price flag: 50 * 3 = 150.
    EXPECT_DOUBLE_EQ(sum->PCostNde(), 150);
    EXPECT_DOUBLE_EQ(sum->PSumNde(), 300);
    EXPECT_DOUBLE_EQ(sum->PSumNdsNde(), 60);

    TPDObject flagged(memorySession());
    auto *withPrice = new TSumObjectWithNde(&flagged, cur.get(), cur.get(), 2, true);
    withPrice->SetKol(1);
    // The rounded price is converted: 12.35 * 2 = 24.7, while 12.345 * 2 would give 24.69.
    withPrice->SetPCost(12.345);
    EXPECT_DOUBLE_EQ(withPrice->PCostNde(), 24.7);
}

TEST(SumObject, VatAndTaxAreContainedInTheGrossSum)
{
    auto cur = currencyOf(2);
    struct Case
    {
        double tax, nds, sum, expectedTax, expectedNds;
    };
    // Tax comes out first, then VAT from the remainder: 126 * 5 / 105 = 6 leaves 120, and 120 * 20
    // / 120 = 20. For 100 without tax it is 16.67.
    const Case cases[] = {{0, 20, 120, 0, 20}, {5, 20, 126, 6, 20}, {0, 20, 100, 0, 16.67}};
    for (const Case &c : cases) {
        TPDObject line(memorySession());
        auto *vat = new TSumObjectVat(&line, cur.get());
        vat->SetTaxPercent(c.tax);
        vat->SetNdsPercent(c.nds);
        vat->SetPSum(c.sum);
        EXPECT_DOUBLE_EQ(vat->PSumTax(), c.expectedTax) << c.tax << " " << c.sum;
        EXPECT_DOUBLE_EQ(vat->PSumNds(), c.expectedNds) << c.tax << " " << c.sum;
    }
    // Price and sum by the currency's steps.
    auto stepped = currencyOf(2);
    stepped->SetRoundD1(10);
    stepped->SetRoundD2(50);
    stepped->SetRoundBound(1000);
    TPDObject line(memorySession());
    auto *vat = new TSumObjectVat(&line, stepped.get());
    vat->SetNdsPercent(20);
    vat->SetKol(2);
    // Below the bound of 1000 the step is 10, so 624 becomes 620. The sum 2 * 620 = 1240 is above
    // it and goes by 50 to 1250, whose VAT is 1250 * 20 / 120 = 208.33.
    vat->SetPCost(624);
    EXPECT_DOUBLE_EQ(vat->PCost(), 620);
    EXPECT_DOUBLE_EQ(vat->PSum(), 1250);
    EXPECT_DOUBLE_EQ(vat->PSumNds(), 208.33);
}

TEST(SumObject, AnUnsavedCurrencyLeavesTheFiguresUnrounded)
{
    auto cur = currencyOf(2, false);
    TPDObject line(memorySession());
    auto *sum = new TSumObject(&line, cur.get(), 1, false);
    sum->SetNds(20);
    sum->SetKol(3);
    sum->SetPCost(10.126);
    EXPECT_DOUBLE_EQ(sum->PCost(), 10.126);
    // 3 * 10.126 with nothing rounded on the way.
    EXPECT_DOUBLE_EQ(sum->PSum(), 30.378);
    EXPECT_DOUBLE_EQ(sum->PSumNds(), 30.378 * 20 / 100);

    TPDObject vatLine(memorySession());
    // No currency at all is allowed too and also leaves the figures unrounded.
    auto *vat = new TSumObjectVat(&vatLine, nullptr);
    vat->SetNdsPercent(20);
    vat->SetPSum(100);
    EXPECT_DOUBLE_EQ(vat->PSumNds(), 100.0 * 20 / 120);
}
