// Airports, regions, service classes and the setting ANOKM on Firebird.
#include <core/base/tests/core_test_util.h>
#include "avia_fixture.h"

#include <avia/avia_airport.h>

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_constants.h>

#include <core/model/dmsession.h>

using namespace zelmar::testing;

namespace {

// With no DDL of its own, the suite inherits SetUpTestSuite and its empty list, so the tests work
// on the seed rows of AviaTest and on what they insert themselves.
class AirportTest : public AviaTest
{
};

} // namespace

TEST_F(AirportTest, TheAirportCodeRuleFindsEitherCodeInAnyCase)
{
    struct Case
    {
        const char *code;
        qint64 id;
    };
    // The Latin and the Russian code both lead to the same airport. "SVOX" shows that a longer
    // text is not cut down to a known code, and the empty text must not pick the seeded airport
    // that has no codes.
    const Case cases[] = {{"svo", Svo}, {"шрм", Svo}, {"SVO", Svo}, {"пЛк", Led}, {"MSQ", 0}, {"SVOX", 0}, {"", 0}};
    for (const Case &c : cases) {
        std::unique_ptr<TpdAirport> airport(TpdAirport::CreateByCode(session, QString::fromUtf8(c.code)));
        // For a code that is not found the object exists but its id equals the id made from 0, and
        // HasID is false.
        EXPECT_EQ(airport->GetID(), id(c.id)) << c.code;
        EXPECT_EQ(airport->HasID(), c.id != 0) << c.code;
    }
    // The key of a reference to an airport follows the same rule.
    TpdAirport byKey(session);
    // This loads into an existing object and reports success as its result, unlike CreateByCode,
    // which returns a new object.
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("внк")));
    EXPECT_EQ(byKey.GetID(), id(Vko));

    // The name is matched by its Latin form too, ignoring case. City and country are then read
    // through the airport found.
    std::unique_ptr<TpdAirport> byName(TpdAirport::CreateByName(session, QStringLiteral("pulkovo")));
    EXPECT_EQ(byName->GetID(), id(Led));
    EXPECT_EQ(byName->CityName(), QStringLiteral("Санкт-Петербург"));
    EXPECT_EQ(byName->CountryName(), QStringLiteral("Россия"));
}

TEST_F(AirportTest, AnAirportNotFoundIsSavedAsNewWithItsCodeAsKod)
{
    // An unsuccessful search leaves an empty object that can be filled in and saved as a new row,
    // as the following steps do.
    std::unique_ptr<TpdAirport> msq(TpdAirport::CreateByCode(session, QStringLiteral("MSQ")));
    ASSERT_FALSE(msq->HasID());
    msq->SetNameLat(QStringLiteral("Minsk National"));
    msq->SetName(QStringLiteral("Национальный аэропорт Минск"));
    // No setter of Kod is called in this test. Outside loading, SetCodeSim fills it as well, which
    // the query of the column kod confirms after the commit.
    msq->SetCodeSim(QStringLiteral("MSQ"));
    msq->SetCityID(id(CityMsq));
    msq->Save();
    ASSERT_TRUE(msq->HasID());
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select kod from airport where code_sim = 'MSQ'")).toString(), QStringLiteral("MSQ"));
    std::unique_ptr<TpdAirport> again(TpdAirport::CreateByCode(session, QStringLiteral("msq")));
    EXPECT_EQ(again->GetID(), msq->GetID());
    EXPECT_EQ(again->Kod(), QStringLiteral("MSQ"));

    // While loading, CodeSim leaves Kod alone; CodeRus never touches it.
    TpdAirport loading(session);
    // The exception for loading matters because a row read from the table brings its own Kod,
    // which setting CodeSim could otherwise overwrite.
    loading.Loading = true;
    loading.SetCodeSim(QStringLiteral("AAA"));
    loading.Loading = false;
    loading.SetCodeRus(QStringLiteral("БББ"));
    EXPECT_EQ(loading.Kod(), QString());
}

TEST_F(AirportTest, CodeTexts)
{
    // KodAvia keeps the slash when one code is missing, so its place tells which one is there:
    // "FRA/" has only the Latin code, "/ПЛК" only the Russian one. Kodes drops the slash for a
    // Latin code alone, and with no codes both texts are empty rather than "/".
    EXPECT_EQ(load<TpdAirport>(Fra)->KodAvia(), QStringLiteral("FRA/"));
    EXPECT_EQ(load<TpdAirport>(Fra)->Kodes(), QStringLiteral("FRA"));
    EXPECT_EQ(load<TpdAirport>(NoCodes)->KodAvia(), QString());
    EXPECT_EQ(load<TpdAirport>(NoCodes)->Kodes(), QString());
    EXPECT_EQ(load<TpdAirport>(Svo)->KodAvia(), QStringLiteral("SVO/ШРМ"));
    EXPECT_EQ(load<TpdAirport>(Svo)->Kodes(), QStringLiteral("SVO/ШРМ"));
    TpdAirport rusOnly(session);
    rusOnly.SetCodeRus(QStringLiteral("ПЛК"));
    EXPECT_EQ(rusOnly.KodAvia(), QStringLiteral("/ПЛК"));
}

TEST_F(AirportTest, KodAviaLoadsClearsOrAbortsSilently)
{
    TpdAirport holder(session);
    // The airport gets the holder as its parent, and a change of the airport's code has to mark
    // that parent as modified.
    auto *airport = new TpdAirport(&holder);
    airport->SetKodAvia(QStringLiteral("led"));
    EXPECT_EQ(airport->GetID(), id(Led));
    EXPECT_TRUE(holder.GetModified());

    EXPECT_THROW(airport->SetKodAvia(QStringLiteral("XXX")), EAbort);
    // The failed lookup has not touched the airport loaded before it.
    EXPECT_EQ(airport->GetID(), id(Led));

    // An empty code clears the object instead of raising EAbort, and the cleared airport itself
    // does not count as modified.
    airport->SetKodAvia(QString());
    EXPECT_FALSE(airport->HasID());
    EXPECT_EQ(airport->Name(), QString());
    EXPECT_FALSE(airport->GetModified());
}

TEST_F(AirportTest, KodesReloadsOnlyAReference)
{
    TpdAirport plain(session);
    // Without IsReference the text is ignored: no airport is loaded and nothing is thrown.
    plain.SetKodes(QStringLiteral("SVO"));
    EXPECT_FALSE(plain.HasID());

    TpdAirport reference(session);
    reference.IsReference = true;
    reference.SetKodes(QStringLiteral("шрм"));
    EXPECT_EQ(reference.GetID(), id(Svo));
    EXPECT_THROW(reference.SetKodes(QStringLiteral("ZZZ")), EAbort);
    // For a reference the empty text means no airport, so the data of the one loaded before must
    // go as well.
    reference.SetKodes(QString());
    EXPECT_EQ(reference.Name(), QString());
}

TEST_F(AirportTest, LocalIdLoadsIntoTheObjectAndListIndexIsItsPosition)
{
    TpdAirportList list(session);
    // Constructing an airport with the list as its parent puts it into the list, so the first gets
    // index 0 and the second 1. One made on the session alone belongs to no list and returns -1.
    auto *first = new TpdAirport(&list);
    auto *second = new TpdAirport(&list);
    EXPECT_EQ(first->ListIndex(), 0);
    EXPECT_EQ(second->ListIndex(), 1);
    EXPECT_EQ(TpdAirport(session).ListIndex(), -1);

    // The row is loaded into the same object, which keeps its identity for whoever holds the
    // pointer. A null id empties it again.
    second->SetLocalID(id(Fra));
    EXPECT_EQ(second->GetID(), id(Fra));
    EXPECT_EQ(second->Name(), QStringLiteral("Франкфурт"));
    second->SetLocalID(TObjectID());
    EXPECT_FALSE(second->HasID());
    EXPECT_EQ(second->Name(), QString());

    second->RouteID = id(3);
    EXPECT_EQ(second->RouteID, id(3));
}

TEST_F(AirportTest, ExistsDuplicate)
{
    // With no code and no name there is nothing to compare, so the answer is false without a
    // single statement reaching the database.
    const QStringList none = statementsDuring([&] {
        EXPECT_FALSE(TpdAirport::ExistsDuplicate(session, QString(), QString(), QString(), TObjectID()));
    });
    EXPECT_TRUE(none.isEmpty()) << none.join(QLatin1Char('\n')).toStdString();
    // The Russian code belongs to Svo. It is a duplicate when Vko is left out of the search, and
    // none when Svo itself is.
    EXPECT_TRUE(TpdAirport::ExistsDuplicate(session, QString(), QStringLiteral("шрм"), QString(), id(Vko)));
    EXPECT_FALSE(TpdAirport::ExistsDuplicate(session, QString(), QStringLiteral("ШРМ"), QString(), id(Svo)));
    // One match is enough: the code XXX is unknown, but the name exists. The null id leaves no row
    // out.
    EXPECT_TRUE(TpdAirport::ExistsDuplicate(session, QStringLiteral("XXX"), QString(), QStringLiteral("пулково"), TObjectID()));
    EXPECT_FALSE(TpdAirport::ExistsDuplicate(session, QStringLiteral("XXX"), QStringLiteral("ЙЙЙ"), QStringLiteral("Нигде"), TObjectID()));
}

TEST_F(AirportTest, ListsAndTheirCheckedListTexts)
{
    struct Case
    {
        const char *text;
        int count;
    };
    // City 7001 has two airports and 7002 adds a third. An empty or blank list selects no
    // airports, it does not lift the filter.
    const Case cities[] = {{"(7001)", 2}, {"(7001, 7002)", 3}, {"", 0}, {"  ", 0}};
    for (const Case &c : cities) {
        std::unique_ptr<TpdAirportList> list(TpdAirportList::CreateByCityList(session, QString::fromUtf8(c.text)));
        EXPECT_EQ(list->Count(), c.count) << c.text;
    }
    std::unique_ptr<TpdAirportList> byIds(TpdAirportList::CreateByIdList(session, QStringLiteral("(6001,6004)")));
    EXPECT_EQ(byIds->Count(), 2);
    // The text must be a list of whole numbers in parentheses. The four samples break that by a
    // condition after the list, by missing parentheses, by a second statement inside and by a
    // quoted number.
    for (const char *bad : {"(7001) or 1=1", "7001", "(7001;drop table airport)", "('7001')"}) {
        int statements = -1;
        const QString text = failureText([&] {
            statements = int(statementsDuring([&] {
                std::unique_ptr<TpdAirportList> l(TpdAirportList::CreateByCityList(session, QString::fromUtf8(bad)));
            }).size());
        });
        EXPECT_TRUE(text.startsWith(QStringLiteral("Неверный список идентификаторов"))) << bad << " " << text.toStdString();
    }
    // Here 0 lifts the filter and gives the five seeded airports. The count holds only if the
    // airport MSQ that another test commits is not in the table.
    EXPECT_EQ(std::unique_ptr<TpdAirportList>(TpdAirportList::CreateByIdValue(session, 0))->Count(), 5);
    EXPECT_EQ(std::unique_ptr<TpdAirportList>(TpdAirportList::CreateByIdValue(session, 6003))->Count(), 1);

    // Organisations' airports.
    EXPECT_EQ(std::unique_ptr<TpdAirportList>(TpdAirportList::CreateByOrg(session, TObjectID()))->Count(), 5);
    // An organisation with no airports gives an empty list, while the null id above stands for no
    // filter.
    EXPECT_EQ(std::unique_ptr<TpdAirportList>(TpdAirportList::CreateByOrg(session, id(1)))->Count(), 0);
}

TEST_F(AirportTest, ServiceClassCodesExactForLookupCaseFreeForUniqueness)
{
    // The stored code is "Y", and the lookup tells it from "y", both for a single class and for
    // the list.
    std::unique_ptr<TpdScsClass> lower(TpdScsClass::CreateByCode(session, QStringLiteral("y")));
    EXPECT_FALSE(lower->HasID());
    std::unique_ptr<TpdScsClass> upper(TpdScsClass::CreateByCode(session, QStringLiteral("Y")));
    EXPECT_EQ(upper->GetID(), id(5003));
    EXPECT_EQ(std::unique_ptr<TpdScsClassList>(TpdScsClassList::CreateByCode(session, QStringLiteral("C")))->Count(), 1);
    EXPECT_EQ(std::unique_ptr<TpdScsClassList>(TpdScsClassList::CreateByCode(session, QStringLiteral("c")))->Count(), 0);

    TpdScsClass fresh(session);
    // Uniqueness is stricter than the lookup: "y" cannot be found, yet it may not be added beside
    // "Y".
    fresh.SetCodeSim(QStringLiteral("y"));
    EXPECT_EQ(failureText([&] { fresh.CheckUniqueCode(); }), QStringLiteral("Код не уникален."));
    fresh.SetCodeSim(QStringLiteral("W"));
    EXPECT_NO_THROW(fresh.CheckUniqueCode());
    // A stored class passes, since its own row is left out of the comparison.
    EXPECT_NO_THROW(upper->CheckUniqueCode());
}

TEST_F(AirportTest, RegionCodesAreUniqueIgnoringCase)
{
    TpdRegions europe(session);
    europe.SetKod(QStringLiteral("EU"));
    europe.SetName(QStringLiteral("Европа"));
    europe.Check();
    europe.Save();
    // After Save the row EU is in the table, and the repeated check must not take the region for
    // its own duplicate.
    EXPECT_NO_THROW(europe.Check());

    TpdRegions other(session);
    // This object has no id, so the saved EU is a foreign row to it, and the difference in case
    // does not help.
    other.SetKod(QStringLiteral("eu"));
    EXPECT_EQ(failureText([&] { other.Check(); }), QStringLiteral("Код должен быть уникальным!"));
    EXPECT_EQ(std::unique_ptr<TpdRegionsList>(TpdRegionsList::CreateByKod(session, QStringLiteral("Eu")))->Count(), 1);

    auto svo = load<TpdAirport>(Svo);
    // Setting the id is enough: OpzRegions then gives the region with its data, without saving the
    // airport.
    svo->SetOpzRegionsId(europe.GetID());
    EXPECT_EQ(svo->OpzRegions()->Name(), QStringLiteral("Европа"));
}

TEST_F(AirportTest, AnokmIsTrueOnlyForTheExactText1)
{
    EXPECT_FALSE(GetAnokm(session));
    struct Case
    {
        const char *value;
        bool expected;
    };
    // The value is compared as text, so "01" does not pass although it equals 1 as a number, and
    // neither does "true".
    for (const Case &c : {Case{"1", true}, Case{"01", false}, Case{"true", false}, Case{"0", false}}) {
        SetConstValue(session, QStringLiteral("ANOKM"), QString::fromUtf8(c.value));
        // The session caches constants. Without clearing them, the second round could still see
        // the "1" of the first and return true for "01".
        session->ConstantsCache().Clear();
        EXPECT_EQ(GetAnokm(session), c.expected) << c.value;
    }
}
