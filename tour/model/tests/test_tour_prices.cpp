// Per-place prices and price settings on Firebird: the checks of prices and dates, the columns
// that are not stored, long texts, the named lists; and the generic small lists by name.
#include "tour_fixture.h"

#include <tour/model/tour_pd_price.h>
#include <tour/model/tour_pd_spo.h>

#include <core/model/fw_list.h>
#include <core/system/form_pd_base_nsi.h>

using namespace zelmar::testing;

namespace {

// Checks how prices and price settings behave in their setters, after a save and a fresh load, and
// in the lists opened by name. The setter tests catch the error text through failure() and then
// look at what the object holds, because a refused value is stored before the error is raised. The
// storage tests load a second object by id, so what they compare has come from the database. The
// class adds nothing to its fixture.
class TourPriceTest : public TourTest
{
};

} // namespace

TEST_F(TourPriceTest, APriceOfNothingIsRefusedOnlyWhenItIsChanged)
{
    addDocuments();
    auto price = load<TpdTourPrice>(PriceA);
    ASSERT_EQ(price->Psum3(), 30);
    EXPECT_EQ(failure([&] { price->SetPsum3(0); }), QStringLiteral("Сумма не заполнена"));
    EXPECT_EQ(price->Psum3(), 0) << "the refused value stays";
    // six decimals, no currency rounding: 10.1234567 is 10.123457
    price->SetPsum4(10.1234567);
    EXPECT_EQ(price->Psum4(), 10.123457);

    // No sum is set here and Save still succeeds: the refusal of zero belongs to the setter, not
    // to the save. All ten sums come back as 0.
    TpdTourPrice fresh(session);
    fresh.SetTourSpoID(id(DocB));
    fresh.Save();
    auto again = load<TpdTourPrice>(fresh.GetID().toInt());
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(again->Psum(n), 0) << n;
    EXPECT_EQ(again->TourSpoID(), id(DocB));
}

TEST_F(TourPriceTest, CrossedDatesAreRefusedOnlyWhenBothAreSet)
{
    TpdTourPrice price(session);
    // With the start still empty there is nothing to compare, so failure() gives an empty text.
    EXPECT_EQ(failure([&] { price.SetDatEnd(day(1, 5)); }), QString());
    EXPECT_EQ(price.DatBeg(), TDateTime()) << "no date is filled from the other";
    EXPECT_EQ(failure([&] { price.SetDatBeg(day(2, 5)); }),
              QStringLiteral("Начальная дата не может быть больше конечной"));
    // The start of 2 May is refused against the end of 1 May but stays in the object. That is why
    // the end of 31 May then passes and the end of 1 May fails again.
    EXPECT_EQ(price.DatBeg(), day(2, 5));
    EXPECT_EQ(failure([&] { price.SetDatEnd(day(31, 5)); }), QString());
    EXPECT_EQ(failure([&] { price.SetDatEnd(day(1, 5)); }),
              QStringLiteral("Начальная дата не может быть больше конечной"));
}

TEST_F(TourPriceTest, ASettingKeepsItsTextsAndNotItsRoomHolder)
{
    TpdTourPriceSetting setting(session);
    // The formula proper has 23 characters, and 377 plus signs bring it to 400.
    const QString formula = QStringLiteral("IF([C]>0;[C]*MAD;FALSE)") + QString(400 - 23, QLatin1Char('+'));
    ASSERT_EQ(formula.size(), 400);
    setting.SetFormula(formula);
    // 250 Cyrillic letters take 500 bytes in UTF-8, so the length must be counted in characters
    // for the text to come back whole.
    setting.SetMad(QString(250, QChar(u'м')));
    setting.SetInfo(QStringLiteral("Двухместный"));
    setting.SetExcelTemplateId(id(TemplateB));
    setting.SetBaseNsiPlaceCategoriesId(id(CategoryStd));
    setting.SetBaseNsiFoodTypeId(id(FoodBB));
    // The linked object is found from the id at once, before any save. The reload below shows that
    // neither this id nor the food type is stored.
    EXPECT_EQ(setting.BaseNsiPlaceCategories()->Name(), QStringLiteral("Стандарт"));
    setting.Save();
    auto again = load<TpdTourPriceSetting>(setting.GetID().toInt());
    EXPECT_EQ(again->Formula(), formula);
    EXPECT_EQ(again->Mad().size(), 250);
    EXPECT_EQ(again->ExcelTemplate()->Name(), QStringLiteral("Шаблон Б"));
    EXPECT_EQ(again->BaseNsiPlaceCategoriesId(), TObjectID());
    EXPECT_EQ(again->BaseNsiFoodTypeId(), TObjectID());
}

TEST_F(TourPriceTest, TheNamedListsOfPricesAndSettings)
{
    addDocuments();
    std::unique_ptr<TpdTourPriceSettingList> settings(TpdTourPriceSettingList::CreateByExcelTemplateID(session, id(TemplateA)));
    EXPECT_EQ(idsOf(settings.get()), (QList<qint64> {Setting1, Setting2})) << "by id";
    std::unique_ptr<TpdTourPriceList> prices(TpdTourPriceList::CreateBySpoDoc(session, id(DocA)));
    EXPECT_EQ(idsOf(prices.get()), QList<qint64> {PriceA});
    // No price matches these ids, and the answer is an empty list, not a null one.
    std::unique_ptr<TpdTourPriceList> tourist(TpdTourPriceList::CreateByTouristOrder(session, id(1), id(2)));
    EXPECT_EQ(tourist->Count(), 0);

    TpdTourPrice copy(session);
    // The copy is written as a row of its own, with the document and the sums taken over: the
    // original and the copy make the 2 counted below.
    copy.AssignAndSave(prices->ItemAt(0));
    EXPECT_NE(copy.GetID(), id(PriceA));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_price where tour_spo_id = 9701 and Psum1 = 50 and Psum3 = 30")), 2);
}

TEST_F(TourPriceTest, TenEmptyHeadingsAreTenSeparators)
{
    exec(QStringLiteral("insert into tour_spo (tour_spo_id, dat, currency_id, status) values (9704, '2026-04-04', 9601, 1)"));
    auto doc = load<TpdTourSpo>(9704);
    // The separators must come back exactly as given, neither trimmed nor turned into an empty
    // text.
    doc->SetPriceColumns(QStringLiteral(";;;;;;;;;;"));
    doc->Save();
    EXPECT_EQ(value(QStringLiteral("select PriceColumns from tour_spo where tour_spo_id = 9704")).toString(),
              QStringLiteral(";;;;;;;;;;"));
}

TEST_F(TourPriceTest, TheSmallListsByNameAreOrderedByName)
{
    // A Cyrillic name beside the fixture's two Latin ones makes the order between the alphabets
    // visible.
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, table_name, kod, name) values (9620, 'PLACE_TYPE', 'APT', 'Апартаменты')"));
    std::unique_ptr<TPDList> all(TPDList::CreateBySQLFile(nullptr, session, &TpdFormBaseNsi::staticMetaObject,
                                                          QStringLiteral("PLACE_TYPE"), QStringLiteral("TableName"),
                                                          QStringLiteral("CreateByTableName")));
    // "DBL" < "SGL" < "Апартаменты" in the Cyrillic collation, Latin letters first
    EXPECT_EQ(idsOf(all.get()), (QList<qint64> {PlaceDbl, PlaceSgl, 9620}));
    // Values and parameter names are paired by position: "PLACE_TYPE" is TableName and the id of
    // SGL is ID. Leaving SGL out keeps the other two in the same order.
    std::unique_ptr<TPDList> others(TPDList::CreateBySQLFile(
        nullptr, session, &TpdFormBaseNsi::staticMetaObject, QVariantList {QStringLiteral("PLACE_TYPE"), double(PlaceSgl)},
        QStringList {QStringLiteral("TableName"), QStringLiteral("ID")}, QStringLiteral("CreateByTableNameNotID")));
    EXPECT_EQ(idsOf(others.get()), (QList<qint64> {PlaceDbl, 9620}));
}
