// Rates on Firebird: GetCourse, national, base and cross rates, rate types of rows, lists.
#include <core/base/tests/core_test_util.h>
#include "currency_fixture.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sum_object.h>

#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Rows are stored through the model objects and the helpers hand back their ids, so a test names
// the rows it expects by id. The helpers leave Commit to the test, which calls it before reading
// tables directly with scalar.
class KursTest : public CurrencyTest
{
protected:
    // A currencyId of 0 makes a rate type common to the currencies, any other id ties it to that
    // one currency. kod is the number by which rate rows find their type.
    TObjectID addType(const QString &name, qint64 currencyId, int kod)
    {
        TpdKursType type(session);
        type.SetName(name);
        type.SetCurrencyId(TObjectID::fromInt(currencyId));
        type.SetKod(kod);
        type.Save();
        return type.GetID();
    }
    // kurs is the price of koef units, so 2.5 with a koef of 100 means 0.025 per unit. kursBase
    // stays 0 unless a test reads base rates.
    TObjectID addRate(qint64 currencyId, TDateTime dat, int kod, double kurs, int koef = 1, double kursBase = 0)
    {
        TpdCurrencyKurs rate(session);
        rate.SetDat(dat);
        // The currency goes in before the number: setting the number looks up the rate type for
        // the currency on the row.
        rate.SetCurrencyID(TObjectID::fromInt(currencyId));
        rate.SetKursTypeKod(kod);
        rate.SetKurs(kurs);
        rate.SetKoef(koef);
        rate.SetKursBase(kursBase);
        rate.Save();
        return rate.GetID();
    }
    std::unique_ptr<TpdCurrencyKurs> rate(TObjectID id)
    {
        // The cast is unchecked, so the meta object passed to CreateById and the type in the cast
        // must name the same class. The unique_ptr makes the caller the owner.
        return std::unique_ptr<TpdCurrencyKurs>(
            static_cast<TpdCurrencyKurs *>(TPDObject::CreateById(&TpdCurrencyKurs::staticMetaObject, session, id)));
    }
};

} // namespace

TEST_F(KursTest, GetCourseTakesTheLatestRateOnOrBeforeTheDate)
{
    auto usd = currency(UsdId);
    // An empty table gives 0 and not an error, so a result of 0 has to be read as "no rate".
    EXPECT_DOUBLE_EQ(usd->GetCourse(2, day(10)), 0);
    // Number 2 is stored before number 1 and with another value. The 3.20 expected for day 2 thus
    // shows that neither the order of insertion nor the 2 passed to GetCourse picks the row.
    addRate(UsdId, day(2), 2, 3.30);
    addRate(UsdId, day(2), 1, 3.20);
    addRate(UsdId, day(5), 1, 3.25);
    addRate(JpyId, day(2), 1, 2.5, 100);
    struct Case
    {
        qint64 currency;
        TDateTime date;
        double expected;
    };
    const Case cases[] = {
        {UsdId, day(1), 0},    // before the first rate: no row
        {UsdId, day(2), 3.20}, // the lowest number of that day
        {UsdId, day(4), 3.20}, // the latest day before
        {UsdId, day(5), 3.25},
        {UsdId, TDateTime(day(5).value + 0.75), 3.25}, // a time of day on the date
        {JpyId, day(20), 0.025},                       // per unit: kurs / koef
        {EurId, day(20), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(currency(c.currency)->GetCourse(2, c.date), c.expected)
            << c.currency << " " << c.date.toDate().toString().toStdString();
}

TEST_F(KursTest, NationalBaseAndCrossRates)
{
    auto byn = currency(BynId);
    auto usd = currency(UsdId);
    auto eur = currency(EurId);
    // No rate rows at all.
    EXPECT_DOUBLE_EQ(byn->GetNdeCourse(2, day(3)), 1);
    // A currency without an id has no rate rows to look for and counts as the national one, with a
    // rate of 1.
    TpdCurrency unsaved(session);
    EXPECT_DOUBLE_EQ(unsaved.GetNdeCourse(2, day(3)), 1);
    // Against itself a currency gives 1 even with no rates stored, while two different currencies
    // without rates give 0, so no division by a missing rate shows through.
    EXPECT_DOUBLE_EQ(usd->GetCrossCourse(usd.get(), 2, day(3)), 1);
    EXPECT_DOUBLE_EQ(usd->GetCrossCourse(eur.get(), 2, day(3)), 0);

    // USD carries a base rate of 1 and so plays the base currency. The 1.125 of EUR is 3.6 / 3.2,
    // which makes its stored base rate agree with its cross rate to USD.
    addRate(UsdId, day(2), 1, 3.2, 1, 1);
    addRate(EurId, day(2), 1, 3.6, 1, 1.125);
    EXPECT_DOUBLE_EQ(usd->GetNdeCourse(2, day(3)), 3.2);
    EXPECT_DOUBLE_EQ(eur->GetCrossCourse(usd.get(), 2, day(3)), 3.6 / 3.2);
    // BYN has no row of its own. Its fixed rate of 1 is divided by the 3.2 of USD, which gives
    // 0.3125.
    EXPECT_DOUBLE_EQ(byn->GetCrossCourse(usd.get(), 2, day(3)), 1 / 3.2);
    // Day 1 lies before both rows, so the cross rate falls back to 0 although rates exist later.
    EXPECT_DOUBLE_EQ(usd->GetCrossCourse(eur.get(), 2, day(1)), 0);

    EXPECT_DOUBLE_EQ(eur->GetBaseCourse(2, day(3)), 1.125);
    EXPECT_DOUBLE_EQ(eur->GetBaseCourse(2, day(1)), 0);
    // The base rate of BYN comes from the dollar's row: 1 / 3.2. On day 1 that row is not in force
    // yet and the answer is 0, not infinity.
    EXPECT_DOUBLE_EQ(byn->GetBaseCourse(2, day(3)), 1 / 3.2);
    EXPECT_DOUBLE_EQ(byn->GetBaseCourse(2, day(1)), 0);
}

TEST_F(KursTest, CourseRatioFollowsTheReverseSetting)
{
    struct Case
    {
        bool reverse;
        double first, second, expected;
    };
    // With the setting off the ratio is first / second, 2 / 4 = 0.5; with it on it is second /
    // first, 4 / 2 = 2. A zero on either side gives 0, also where it would be the divisor, as in
    // the third and fourth cases.
    const Case cases[] = {
        {false, 2, 4, 0.5}, {true, 2, 4, 2}, {false, 4, 0, 0}, {true, 0, 4, 0}, {true, 4, 0, 0},
    };
    for (const Case &c : cases) {
        // The setting belongs to the session and is read when the ratio is taken, so it must be
        // set before the call.
        SetUseReverseCourse(session, c.reverse);
        EXPECT_DOUBLE_EQ(CourseRatio(session, c.first, c.second), c.expected)
            << c.reverse << " " << c.first << " " << c.second;
    }
}

TEST_F(KursTest, ConvertSumTakesAnAmountByTheRatesAsTheSettingStoresThem)
{
    // USD is worth 2.5 BYN and EUR 3.0 BYN: stored 2.5 and 3.0 with the setting off, 0.4 and
    // 1/3 units per BYN with it on; BYN itself is 1 either way.
    struct Case
    {
        const char *what;
        double amount, fromOff, toOff;
        double expected;
    };
    const Case cases[] = {
        {"100 USD in BYN", 100, 2.5, 1, 250},
        {"250 BYN in USD", 250, 1, 2.5, 100},
        {"100 USD in EUR", 100, 2.5, 3.0, 250 / 3.0},
        {"300 EUR in BYN", 300, 3.0, 1, 900},
        {"no rate of the source", 100, 0, 3.0, 0},
        {"no rate of the target", 100, 2.5, 0, 0},
    };
    for (const bool reverse : {false, true}) {
        SetUseReverseCourse(session, reverse);
        for (const Case &c : cases) {
            // Turns a direct rate into what the database would hold under the setting, 2.5 into
            // 0.4. Zero stays zero because it stands for a missing rate and has no inverse.
            const auto stored = [&](double rate) { return reverse && rate != 0 ? 1 / rate : rate; };
            // 100 USD in EUR is 100 × 2.5 / 3.0 with the setting off and 100 × (1/3) / 0.4 with it
            // on, both 83.33. The inverted rates are not exact in binary, hence the tolerance.
            EXPECT_NEAR(ConvertSum(session, c.amount, stored(c.fromOff), stored(c.toOff)), c.expected, 1e-9)
                << c.what << (reverse ? " (reverse)" : "");
        }
    }
}

TEST_F(KursTest, ASumObjectsBaseFiguresTakeTheRateInTheDirectionOfTheSetting)
{
    // 100 USD at 2.5 BYN a dollar: 250 BYN, its VAT of 20 % 50 and the price 40 × 2.5 = 100,
    // whether the rate is stored as 2.5 or, with the setting on, as 0.4 dollars a rouble.
    for (const bool reverse : {false, true}) {
        SetUseReverseCourse(session, reverse);
        // The sum object gets this currency only as a raw pointer, so it has to live until the end
        // of the loop body.
        std::unique_ptr<TpdCurrency> byn(new TpdCurrency(session));
        byn->SetRoundTo(2);
        TPDObject line(session);
        auto *sum = new TSumObjectWithNde(&line, byn.get(), byn.get(), reverse ? 0.4 : 2.5, true);
        sum->SetNds(20);
        // This 2.5 is a quantity that happens to equal the rate: 2.5 × 40 gives the 100 that PSum
        // returns.
        sum->SetKol(2.5);
        sum->SetPCost(40);
        const char *what = reverse ? "reverse" : "direct";
        EXPECT_NEAR(sum->PSum(), 100, 1e-9) << what;
        EXPECT_NEAR(sum->PSumNde(), 250, 1e-9) << what;
        // VAT is added on top of the amount: 20 % of 250 is 50. Taken out of the amount it would
        // be 41.67.
        EXPECT_NEAR(sum->PSumNdsNde(), 50, 1e-9) << what;
        EXPECT_NEAR(sum->PCostNde(), 100, 1e-9) << what;
        // a new rate of 3.0 BYN a dollar (1/3 with the setting on)
        sum->SetCourse(reverse ? 1 / 3.0 : 3.0);
        // SetCourse alone recalculates the figures in national currency: 100 × 3 = 300 and the
        // price 40 × 3 = 120. Quantity and price are not set again.
        EXPECT_NEAR(sum->PSumNde(), 300, 1e-9) << what;
        EXPECT_NEAR(sum->PCostNde(), 120, 1e-9) << what;
    }
}

TEST_F(KursTest, ARowTakesTheRateTypeOfItsCurrencyElseTheCommonOne)
{
    // Number 1 exists twice, as a common type and as one of USD, while number 2 exists for USD
    // only. The cases below need this overlap to tell the own type from the common one.
    const TObjectID common1 = addType(QStringLiteral("Официальный"), 0, 1);
    const TObjectID usd2 = addType(QStringLiteral("Коммерческий USD"), UsdId, 2);
    const TObjectID usd1 = addType(QStringLiteral("Официальный USD"), UsdId, 1);
    struct Case
    {
        qint64 currency;
        int kod;
        TObjectID expected;
    };
    const Case cases[] = {
        {EurId, 1, common1}, // no rate type of its own with that number
        {UsdId, 1, usd1},    // its own comes first
        {UsdId, 2, usd2},
        {EurId, 2, TObjectID()}, // none at all: left as it was
    };
    for (const Case &c : cases) {
        TpdCurrencyKurs row(session);
        row.SetCurrencyID(TObjectID::fromInt(c.currency));
        // Setting the number triggers the lookup of the rate type, with the currency already on
        // the row to choose between an own and a common one.
        row.SetKursTypeKod(c.kod);
        EXPECT_EQ(row.KursTypeID(), c.expected) << c.currency << " " << c.kod;
    }
    // Choosing the rate type sets the number.
    TpdCurrencyKurs row(session);
    row.SetCurrencyID(TObjectID::fromInt(UsdId));
    row.SetKursTypeID(usd2);
    EXPECT_EQ(row.KursTypeKod(), 2);
    EXPECT_EQ(row.KursType()->Name(), QStringLiteral("Коммерческий USD"));
    EXPECT_EQ(row.KursType()->Currency()->Kod(), QStringLiteral("USD"));
    // Nothing is resolved while the row loads.
    TpdCurrencyKurs loading(session);
    // The flag is set before the other fields. EUR with number 1 would otherwise resolve to the
    // common type, as in the first case above, so a null id shows that the lookup was skipped.
    loading.Loading = true;
    loading.SetCurrencyID(TObjectID::fromInt(EurId));
    loading.SetKursTypeKod(1);
    EXPECT_TRUE(loading.KursTypeID().isNull());

    TpdKursType byName(session);
    // The name is stored with capitals and searched in lower case, so the search by name must
    // ignore case.
    EXPECT_TRUE(byName.LoadByKodValue(QStringLiteral("коммерческий usd")));
    EXPECT_EQ(byName.GetID(), usd2);
}

TEST_F(KursTest, TwoRowsOfOneDayAndNumberAreNotUnique)
{
    // Rows a and b share day, currency and number and differ only in the rate, which does not
    // count for uniqueness. Row c differs by its number and d by its currency, which is enough to
    // make each unique.
    const TObjectID a = addRate(UsdId, day(2), 1, 3.2);
    const TObjectID b = addRate(UsdId, day(2), 1, 3.3);
    const TObjectID c = addRate(UsdId, day(2), 2, 3.3);
    const TObjectID d = addRate(EurId, day(2), 1, 3.6);
    EXPECT_FALSE(rate(a)->IsUnique());
    EXPECT_FALSE(rate(b)->IsUnique());
    EXPECT_TRUE(rate(c)->IsUnique());
    EXPECT_TRUE(rate(d)->IsUnique());
    // found starts as a, so its change to b shows that FindRate leaves out the row it is called on
    // and reports the other one.
    TObjectID found = a;
    EXPECT_TRUE(rate(a)->FindRate(1, found, day(2), TObjectID::fromInt(UsdId)));
    EXPECT_EQ(found, b);
    // The check works for a row not saved yet as well: this one collides with d, the EUR rate of
    // day 2 and number 1.
    TpdCurrencyKurs fresh(session);
    fresh.SetDat(day(2));
    fresh.SetCurrencyID(TObjectID::fromInt(EurId));
    fresh.SetKursTypeKod(1);
    EXPECT_FALSE(fresh.IsUnique());
}

TEST_F(KursTest, ListsByPeriodDateAndType)
{
    const TObjectID type1 = addType(QStringLiteral("Официальный"), 0, 1);
    const TObjectID r2 = addRate(UsdId, day(2), 1, 3.2);
    const TObjectID r5 = addRate(UsdId, day(5), 1, 3.25);
    const TObjectID r5b = addRate(UsdId, day(5), 2, 3.3);
    const TObjectID r9 = addRate(UsdId, day(9), 1, 3.28);
    addRate(EurId, day(5), 1, 3.6);

    // The ids keep the order of the list and QList compares by position, so the expectations below
    // check the sorting along with the content.
    const auto idsOf = [](TPDList *list) {
        QList<TObjectID> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID();
        return ids;
    };
    const TObjectID usd = TObjectID::fromInt(UsdId);
    // NoDate leaves that end of the period open. The number 2 row of day 5 and the EUR row stay
    // out, since number and currency still filter.
    std::unique_ptr<TpdCurrencyKursList> all(
        TpdCurrencyKursList::CreateByPeriod(session, 1, TDateTime(NoDate), TDateTime(NoDate), usd));
    EXPECT_EQ(idsOf(all.get()), (QList<TObjectID>{r2, r5, r9}));
    std::unique_ptr<TpdCurrencyKursList> from(
        TpdCurrencyKursList::CreateByPeriod(session, 1, day(3), TDateTime(NoDate), usd));
    EXPECT_EQ(idsOf(from.get()), (QList<TObjectID>{r5, r9}));
    std::unique_ptr<TpdCurrencyKursList> between(TpdCurrencyKursList::CreateByPeriod(session, 1, day(3), day(8), usd));
    EXPECT_EQ(idsOf(between.get()), (QList<TObjectID>{r5}));

    // For a date the list holds the latest row of each number up to that day. On day 7 these are
    // the two rows of day 5: r2 is superseded by r5, and r9 comes later.
    std::unique_ptr<TpdCurrencyKursList> onDate(TpdCurrencyKursList::CreateByCurrencyOnDate(session, usd, day(7)));
    EXPECT_EQ(idsOf(onDate.get()), (QList<TObjectID>{r5, r5b}));
    // The rate type narrows this to its own number, so r5b with number 2 drops out although it has
    // the same day.
    std::unique_ptr<TpdCurrencyKursList> byType(
        TpdCurrencyKursList::CreateByTypeOnDate(session, day(5), usd, type1));
    EXPECT_EQ(idsOf(byType.get()), (QList<TObjectID>{r5}));

    auto cur = currency(UsdId);
    // The last rate with the number of this type is of day 9, so the next one is due on day 10. A
    // type that does not exist has no last rate, and today's date is offered instead.
    EXPECT_EQ(cur->GetNextKursDate(type1), day(10));
    EXPECT_EQ(cur->GetNextKursDate(TObjectID::fromInt(777)), TDateTime::fromDate(QDate::currentDate()));
}

TEST_F(KursTest, CreateForDateAddsAPlaceholderPerRateTypeWithoutARow)
{
    // The order of these four matters: the EUR type with number 3 is fourth, at index 3, and its
    // placeholder is expected under the key 3 + 1 = 4.
    addType(QStringLiteral("Официальный"), 0, 1);
    addType(QStringLiteral("Коммерческий USD"), UsdId, 2);
    addType(QStringLiteral("Официальный USD"), UsdId, 1);
    addType(QStringLiteral("Коммерческий EUR"), EurId, 3);
    const TObjectID u1 = addRate(UsdId, day(2), 1, 3.2);
    // Older than the number 2 rate of day 3, so it must not appear in the list for day 5. The rate
    // of day 9 is left out too, being later than that day.
    addRate(UsdId, day(1), 2, 3.1);
    const TObjectID u2 = addRate(UsdId, day(3), 2, 3.3);
    addRate(UsdId, day(9), 1, 3.4);
    const TObjectID e1 = addRate(EurId, day(4), 1, 3.6);

    std::unique_ptr<TpdCurrencyKursList> list(TpdCurrencyKursList::CreateForDate(session, day(5)));
    QStringList rows;
    for (int i = 0; i < list->Count(); ++i) {
        TpdCurrencyKurs *r = list->GetItem(i);
        // Each row becomes "currency number hasId tempKey". Stored rows read 1 and 0 at the end, a
        // placeholder reads 0 and its key.
        rows << QStringLiteral("%1 %2 %3 %4").arg(r->CurrencyKod()).arg(r->KursTypeKod()).arg(int(r->HasID())).arg(r->TempKey());
    }
    // Per currency and number on Firebird; the EUR rate type 3 has no row: a placeholder
    // keyed by its position in the rate types plus one.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("EUR 1 1 0"), QStringLiteral("USD 1 1 0"), QStringLiteral("USD 2 1 0"),
                                 QStringLiteral("EUR 3 0 4")}));
    EXPECT_EQ(list->GetItem(0)->GetID(), e1);
    EXPECT_EQ(list->GetItem(1)->GetID(), u1);
    EXPECT_EQ(list->GetItem(2)->GetID(), u2);
    TpdCurrencyKurs *placeholder = list->GetItem(3);
    // A placeholder already carries its currency and rate type but does not count as modified
    // until a field is set.
    EXPECT_FALSE(placeholder->GetModified());
    EXPECT_FALSE(placeholder->KursTypeID().isNull());
    EXPECT_EQ(placeholder->KursType()->Name(), QStringLiteral("Коммерческий EUR"));
    // Filled in, it is stored as a new row.
    placeholder->SetKurs(3.7);
    // Rate and date are the only fields to fill in, as the currency and the number came with the
    // placeholder.
    placeholder->SetDat(day(5));
    list->SaveAll();
    session->Commit();
    EXPECT_TRUE(placeholder->HasID());
    // Five rates were added above, and the saved placeholder makes six.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from currency_kurs")).toInt(), 6);
}

TEST_F(KursTest, MonthlyRatesAndTaskRateTypesRoundTrip)
{
    // The values are read back through a second object made by CreateById, so they come from the
    // stored row and not from the fields just set.
    TpdCurrencyKursMonth month(session);
    month.SetCurrencyID(TObjectID::fromInt(EurId));
    month.SetDat(day(1));
    month.SetKurs(360.5);
    month.SetKursBase(1.12);
    month.SetKoef(100);
    month.Save();
    std::unique_ptr<TPDObject> back(
        TPDObject::CreateById(&TpdCurrencyKursMonth::staticMetaObject, session, month.GetID()));
    auto *m = static_cast<TpdCurrencyKursMonth *>(back.get());
    EXPECT_EQ(m->Currency()->Kod(), QStringLiteral("EUR"));
    EXPECT_EQ(m->Dat(), day(1));
    EXPECT_DOUBLE_EQ(m->Kurs(), 360.5);
    EXPECT_DOUBLE_EQ(m->KursBase(), 1.12);
    EXPECT_EQ(m->Koef(), 100);
    QString caption;
    // The caption is asked for by column name, kurs_base, and comes back through the second
    // argument; the return value tells whether there is one.
    EXPECT_TRUE(m->GetPropertyCaption(QStringLiteral("kurs_base"), caption));
    EXPECT_EQ(caption, QStringLiteral("курс к базовой"));

    const TObjectID type = addType(QStringLiteral("Коммерческий"), 0, 4);
    TpdCourseTypeTask task(session);
    task.SetKursTypeId(type);
    task.SetTask(QStringLiteral("КАССА"));
    // The operation is a choice from a fixed list, set by index. The index itself is what the
    // column stores, and the name is derived from it after loading.
    task.TypeOper()->SetValueIndex(1);
    task.Save();
    session->Commit();
    std::unique_ptr<TPDObject> taskBack(
        TPDObject::CreateById(&TpdCourseTypeTask::staticMetaObject, session, task.GetID()));
    auto *t = static_cast<TpdCourseTypeTask *>(taskBack.get());
    EXPECT_EQ(t->KursType()->Kod(), 4);
    EXPECT_EQ(t->TypeOper()->ValueIndex(), 1);
    EXPECT_EQ(t->TypeOper()->Name(), QStringLiteral("покупка (<)"));
    EXPECT_EQ(scalar(QStringLiteral("select type_oper from course_type_task")).toInt(), 1);
}
