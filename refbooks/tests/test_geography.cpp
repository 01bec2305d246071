// Countries, cities and units of measure on Firebird: keys, the city code rule, lists and
// the named texts, ratios of units.
#include <core/base/tests/core_test_util.h>
#include "currency_fixture.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>

#include <core/model/dmsession.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// ISO 3166-1 alpha-2, alpha-3 and numeric codes and IATA city codes.
const char *const GeoDdl = R"(
CREATE TABLE tae_calc_ano (id NUMERIC(18,0) NOT NULL PRIMARY KEY, tae_calc_doc_id NUMERIC(18,0),
  country_id NUMERIC(18,0));
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, namefull, name_lat, currency_id)
  VALUES (8001, 'BY', 'BLR', '112', 'Беларусь', 'Республика Беларусь', 'Belarus', 9004);
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, namefull, name_lat, currency_id)
  VALUES (8002, 'RU', 'RUS', '643', 'Россия', 'Российская Федерация', 'Russia', 9003);
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, namefull, name_lat, currency_id)
  VALUES (8003, 'DE', 'DEU', '276', 'Германия', 'Федеративная Республика Германия', 'Germany', 9002);
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, namefull, name_lat, currency_id)
  VALUES (8004, 'LT', 'LTU', '440', 'Литва', 'Литовская Республика', 'Lithuania', 9002);
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, namefull, name_lat, currency_id)
  VALUES (8005, 'PL', 'POL', '616', 'Польша', 'Республика Польша', 'Poland', NULL);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7001, 'MSQ', 'MSQ', 'Минск', 'Minsk', 8001);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7002, 'MOW', 'MOW', 'Москва', 'Moscow', 8002);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7003, 'BER', 'BER', 'Берлин', 'Berlin', 8003);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7004, 'VNO', 'VNO', 'Вильнюс', 'Vilnius', 8004);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7005, 'WAW', 'WAW', 'Варшава', 'Warsaw', 8005);
INSERT INTO napr_route (napr_route_id) VALUES (501);
INSERT INTO country_of_route (county_of_route_id, napr_route_id, country_id) VALUES (1, 501, 8001);
INSERT INTO country_of_route (county_of_route_id, napr_route_id, country_id) VALUES (2, 501, 8004);
INSERT INTO tae_calc_ano (id, tae_calc_doc_id, country_id) VALUES (1, 601, 8003);
)";

// These numbers repeat the keys inserted by GeoDdl above; change both together.
constexpr qint64 By = 8001, Ru = 8002, De = 8003, Lt = 8004, Pl = 8005;
// Berlin and Vilnius have rows as well but no constant, since no test names them by ID.
constexpr qint64 Msq = 7001, Mow = 7002, Waw = 7005;

// Adds countries, cities, a route and a calculation document to the currency data. It builds on
// the currency fixture because the country rows refer to currencies by ID.
class GeographyTest : public CurrencyTest
{
protected:
    static void SetUpTestSuite()
    {
        // The scripts have to be in place before the base set-up runs, and in this order: the
        // country rows name currencies 9002 to 9004, which the currency seed must have inserted
        // first.
        extraDdl() = QStringList{CurrencySeedDdl(), QString::fromUtf8(GeoDdl)};
        RefbooksTest::SetUpTestSuite();
    }
    template<typename T>
    std::unique_ptr<T> load(qint64 id)
    {
        // CreateById returns a pointer to the base class. The cast holds because the class to
        // create is given by T's own meta-object. The caller owns the result.
        return std::unique_ptr<T>(
            static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, TObjectID::fromInt(id))));
    }
    // Hides the function of the same name used in the currency tests and returns plain numbers, so
    // that expected lists can be written with the constants above. Sorted, hence blind to the
    // list's order.
    static QList<qint64> idsOf(TPDList *list)
    {
        QList<qint64> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID().toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(GeographyTest, TheCityCodeFollowsWhatWasTypedLast)
{
    TpdCity city(session);
    // Setting the short code upper-cases it and copies it into Kod, which is why both getters give
    // "MOW".
    city.SetCodeSim(QStringLiteral("mow"));
    EXPECT_EQ(city.CodeSim(), QStringLiteral("MOW"));
    EXPECT_EQ(city.Kod(), QStringLiteral("MOW"));
    EXPECT_EQ(city.GetKodValue().toString(), QStringLiteral("MOW"));
    city.SetName(QStringLiteral("Москва"));
    // From here on name and country decide: Kod is rebuilt as the name followed directly by the
    // country's name, "Москва" + "Россия". The country's name is looked up through its ID, so the
    // row must exist.
    city.SetCountryID(TObjectID::fromInt(Ru));
    EXPECT_EQ(city.Kod(), QStringLiteral("МоскваРоссия"));
    EXPECT_EQ(city.CountryName(), QStringLiteral("Россия"));

    TpdCity noCode(session);
    // Without a country the key is the bare name; nothing is appended for the missing part.
    noCode.SetName(QStringLiteral("Гродно"));
    EXPECT_EQ(noCode.GetKodValue().toString(), QStringLiteral("Гродно"));

    // While loading nothing is derived.
    TpdCity loading(session);
    // With the flag up the setters store their value and leave Kod alone. Otherwise filling the
    // fields one after another would overwrite the Kod that belongs to the row.
    loading.Loading = true;
    loading.SetCodeSim(QStringLiteral("grd"));
    loading.SetName(QStringLiteral("Гродно"));
    EXPECT_EQ(loading.Kod(), QString());

    TpdCity second(session);
    // The name set in between moves Kod away from the code. Entering the same code again, only in
    // another case, must bring it back to "MSQ", which the seeded Minsk already has; without that
    // step the check would have no clash to report.
    second.SetCodeSim(QStringLiteral("MSQ"));
    second.SetName(QStringLiteral("Минск-2"));
    second.SetCodeSim(QStringLiteral("msq"));
    EXPECT_EQ(failureText([&] { second.CheckKod(); }), QStringLiteral("Код не уникален."));
}

TEST_F(GeographyTest, CountryKeysNamesAndCurrency)
{
    struct Case
    {
        const char *key;
        qint64 id;
    };
    // The numeric code and the two-letter code both work as keys, the latter in either case. The
    // three-letter code is not a key, so "blr" finds nothing although BLR is stored, and an
    // apostrophe in the key is harmless to the lookup, giving a plain miss.
    const Case cases[] = {{"112", By}, {"by", By}, {"BY", By}, {"616", Pl}, {"blr", 0}, {"x'y", 0}};
    for (const Case &c : cases) {
        TpdCountry country(session);
        const bool found = country.LoadByKodValue(QString::fromUtf8(c.key));
        EXPECT_EQ(found, c.id != 0) << c.key;
        // After a miss the object is still usable, with an ID equal to fromInt(0).
        EXPECT_EQ(country.GetID(), TObjectID::fromInt(c.id)) << c.key;
    }
    TpdCountry byName(session);
    // The name is matched without regard to case, in Cyrillic too: "литва" finds "Литва".
    EXPECT_TRUE(byName.LoadByName(QStringLiteral("литва")));
    EXPECT_EQ(byName.GetID(), TObjectID::fromInt(Lt));
    // Reached through currency_id 9002 of the country row; the text is the currency's own code and
    // name joined by a dash.
    EXPECT_EQ(byName.CurrencyFullName(), QStringLiteral("EUR - Евро"));
    EXPECT_FALSE(TpdCountry(session).LoadByName(QStringLiteral("Атлантида")));

    // Poland is the seeded country with no currency, so the change made below can't be confused
    // with a value that was there before.
    auto pl = load<TpdCountry>(Pl);
    EXPECT_FALSE(pl->GetModified());
    // The setter takes text and resolves it to a currency: the code "EUR" alone is enough to find
    // the ID. It also marks the country as modified.
    pl->SetCurrencyFullName(QStringLiteral("EUR"));
    EXPECT_TRUE(pl->GetModified());
    EXPECT_EQ(pl->CurrencyId(), TObjectID::fromInt(EurId));
    EXPECT_EQ(pl->CurrencyName(), QStringLiteral("Евро"));
    pl->Save();
    // Read back through a second object, so the value comes from the stored row and not from the
    // fields of pl.
    EXPECT_EQ(load<TpdCountry>(Pl)->CurrencyId(), TObjectID::fromInt(EurId));
    // An empty text clears the link instead of being looked up. This change stays in memory, as pl
    // is not saved again.
    pl->SetCurrencyFullName(QString());
    EXPECT_TRUE(pl->CurrencyId().isNull());

    // KM lives in memory and goes with a copy.
    auto by = load<TpdCountry>(By);
    by->SetKM(540.5);
    // The source is loaded and given a distance, but the copy is taken before it is saved: the
    // value can have come only from the object in memory.
    TpdCountry copy(session);
    copy.CopyFrom(by.get(), false, true);
    EXPECT_DOUBLE_EQ(copy.KM(), 540.5);
    by->Save();
    // The save did not store the distance; a newly loaded Belarus starts again from 0.
    EXPECT_DOUBLE_EQ(load<TpdCountry>(By)->KM(), 0);

    // One variable serves the three calls on purpose. The last name has no table, so the call must
    // empty the variable; if it left it alone, "SPRSTD_LOCATION" would still be in it.
    QString table;
    by->GetBaseNsiTable(QStringLiteral("BaseNsiPartOfWorld"), table);
    EXPECT_EQ(table, QStringLiteral("SPRSTD_PART_OF_WORLD"));
    by->GetBaseNsiTable(QStringLiteral("BaseNsiLocation"), table);
    EXPECT_EQ(table, QStringLiteral("SPRSTD_LOCATION"));
    by->GetBaseNsiTable(QStringLiteral("Currency"), table);
    // A name that has no table here gives an empty text and no exception.
    EXPECT_EQ(table, QString());
}

TEST_F(GeographyTest, ListsOfCountriesAndCities)
{
    // A document with no country rows means no restriction: 999 has none, so the five countries
    // come back. Document 601 has a single row, for Germany, and gives just that country.
    std::unique_ptr<TpdCountryList> withoutRows(TpdCountryList::CreateByTaeCalcDoc(session, TObjectID::fromInt(999)));
    EXPECT_EQ(idsOf(withoutRows.get()), (QList<qint64>{By, Ru, De, Lt, Pl}));
    std::unique_ptr<TpdCountryList> ofDoc(TpdCountryList::CreateByTaeCalcDoc(session, TObjectID::fromInt(601)));
    EXPECT_EQ(idsOf(ofDoc.get()), (QList<qint64>{De}));
    std::unique_ptr<TpdCountryList> route(TpdCountryList::CreateByRoute(session, TObjectID::fromInt(501)));
    EXPECT_EQ(idsOf(route.get()), (QList<qint64>{By, Lt}));
    // The complement of the route's list: five countries less Belarus and Lithuania leaves three.
    std::unique_ptr<TpdCountryList> notRoute(TpdCountryList::CreateNotInRoute(session, TObjectID::fromInt(501)));
    EXPECT_EQ(idsOf(notRoute.get()), (QList<qint64>{Ru, De, Pl}));

    // 0 asks for the whole list, while an ID wrapped in a QVariant asks for a single city.
    std::unique_ptr<TpdCityList> all(TpdCityList::CreateByID(session, 0));
    EXPECT_EQ(all->Count(), 5);
    std::unique_ptr<TpdCityList> one(TpdCityList::CreateByID(session, QVariant::fromValue(TObjectID::fromInt(Waw))));
    EXPECT_EQ(idsOf(one.get()), (QList<qint64>{Waw}));
    // The country's name is reached from the city through its country_id, 8005 for Warsaw.
    EXPECT_EQ(one->GetItem(0)->CountryName(), QStringLiteral("Польша"));

    // Found without regard to case. The lookup below that finds nothing still returns an object,
    // and HasID() tells the two apart.
    std::unique_ptr<TpdCity> minsk(TpdCity::CreateByName(session, QStringLiteral("минск")));
    EXPECT_EQ(minsk->GetID(), TObjectID::fromInt(Msq));
    std::unique_ptr<TpdCity> none(TpdCity::CreateByName(session, QStringLiteral("Гродно")));
    EXPECT_FALSE(none->HasID());

    // The named texts: aName is bound, the rows whose name is like it.
    std::unique_ptr<TPDList> cities(TPDList::CreateBySQLFile(&TpdCityList::staticMetaObject, session,
                                                             &TpdCity::staticMetaObject, QStringLiteral("%ВА%"),
                                                             QStringLiteral("aName"), QStringLiteral("CreateLikeName")));
    // The upper-case pattern matches inside lower-case names: "Москва" ends in "ва" and "Варшава"
    // begins with it, while the other three cities lack it.
    EXPECT_EQ(idsOf(cities.get()), (QList<qint64>{Mow, Waw}));
    std::unique_ptr<TPDList> countries(TPDList::CreateBySQLFile(&TpdCountryList::staticMetaObject, session,
                                                                &TpdCountry::staticMetaObject, QStringLiteral("%ИЯ"),
                                                                QStringLiteral("aName"),
                                                                QStringLiteral("CreateLikeName")));
    // Without a closing percent sign the name has to end in the pattern, which "Россия" and
    // "Германия" do.
    EXPECT_EQ(idsOf(countries.get()), (QList<qint64>{Ru, De}));
    std::unique_ptr<TPDList> quoted(TPDList::CreateBySQLFile(&TpdCityList::staticMetaObject, session,
                                                             &TpdCity::staticMetaObject, QStringLiteral("%' OR '1'='1"),
                                                             QStringLiteral("aName"), QStringLiteral("CreateLikeName")));
    // Bound as a value, the text is just a pattern that no name fits. Pasted into the statement it
    // would be true for each city, and the count would be 5.
    EXPECT_EQ(quoted->Count(), 0);
}

TEST_F(GeographyTest, UnitsAndTheirRatios)
{
    // Save gives the unit its ID, which ratio() below needs, so the lambda returns the unit only
    // after saving it.
    const auto unit = [&](const QString &shortName, const QString &fullName) {
        auto *u = new TpdEDIZ(session);
        u->SetNameShort(shortName);
        u->SetNameFull(fullName);
        u->SetFlagDel(QStringLiteral("1"));
        u->Save();
        return std::unique_ptr<TpdEDIZ>(u);
    };
    // States that n of the first unit equal d of the second: ratio(kg, 1, g, 1000) reads 1 kg =
    // 1000 g. Just the ID is returned; the object itself is gone and the row is read again when
    // needed.
    const auto ratio = [&](TpdEDIZ *nom, double n, TpdEDIZ *denom, double d) {
        TpdEDIZRecalc r(session);
        r.SetNominatorID(nom->GetID());
        r.SetNom(n);
        r.SetDeNominatorID(denom->GetID());
        r.SetDeNom(d);
        r.Save();
        return r.GetID();
    };
    auto kg = unit(QStringLiteral("кг"), QStringLiteral("килограмм"));
    auto g = unit(QStringLiteral("г"), QStringLiteral("грамм"));
    auto t = unit(QStringLiteral("т"), QStringLiteral("тонна"));
    // Two of the three ratios involve the kilogram, one as the first unit and one as the second.
    // That lets the deletion at the end show that both sides are searched, leaving tonne to gram
    // alone.
    const TObjectID kgToG = ratio(kg.get(), 1, g.get(), 1000);
    const TObjectID tToKg = ratio(t.get(), 1, kg.get(), 1000);
    const TObjectID tToG = ratio(t.get(), 1, g.get(), 1000000);
    // This reference from gram to kilogram is what makes the database refuse the first deletion
    // below.
    g->SetEDIZBaseID(kg->GetID());
    g->Save();
    // The commit fixes the starting state. The later Rollback then undoes the failed deletion and
    // not the units and ratios themselves.
    session->Commit();

    std::unique_ptr<TpdEDIZRecalcList> pair(TpdEDIZRecalcList::CreateByPair(session, kg->GetID(), g->GetID()));
    ASSERT_EQ(pair->Count(), 1);
    EXPECT_EQ(pair->GetItem(0)->GetID(), kgToG);
    // The price is given for the first unit and converted to the second: 500 for 1 kg is 500 * 1 /
    // 1000 = 0.5 for a gram.
    EXPECT_DOUBLE_EQ(pair->GetItem(0)->PriceInDeNominator(500), 0.5);
    EXPECT_EQ(pair->GetItem(0)->NomName(), QStringLiteral("килограмм"));
    EXPECT_EQ(pair->GetItem(0)->DeNomName(), QStringLiteral("грамм"));
    // The pair is ordered. The ratio is stored as kilogram to gram, and asking for gram to
    // kilogram doesn't turn it round but finds nothing.
    std::unique_ptr<TpdEDIZRecalcList> swapped(TpdEDIZRecalcList::CreateByPair(session, g->GetID(), kg->GetID()));
    EXPECT_EQ(swapped->Count(), 0);

    TpdEDIZ byKey(session);
    // The short name serves as the key and is matched without regard to case: "Г" finds "г".
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("Г")));
    EXPECT_EQ(byKey.GetID(), g->GetID());
    EXPECT_EQ(byKey.EDIZBaseNameShort(), QStringLiteral("кг"));
    EXPECT_EQ(byKey.EDIZBaseNameFull(), QStringLiteral("килограмм"));
    // Kilogram to gram and tonne to gram both name the gram, here as the second unit.
    EXPECT_EQ(byKey.GetRecalcList()->Count(), 2);

    // A unit that is still another unit's base is refused by the database, its ratios kept.
    const TObjectID kgId = kg->GetID();
    try {
        kg->Delete();
        // Reached only if the deletion went through. ADD_FAILURE records that and lets the test go
        // on to the clean-up.
        ADD_FAILURE() << "the base unit was deleted";
    } catch (const std::exception &e) {
        // The words come from the database's own message, so they show that the constraint refused
        // the row and not some other error.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("FOREIGN KEY"))) << e.what();
    }
    // Whatever the deletion had changed before it was refused is undone here. The counts of three
    // ratios and three units would otherwise describe a half-finished transaction.
    session->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ediz_recalc")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ediz")).toInt(), 3);

    // Deleting a unit deletes every ratio naming it, on either side.
    g->SetEDIZBaseID(TObjectID());
    // The reference has to be gone and saved before the kilogram is deleted again, otherwise the
    // constraint would refuse it as before.
    g->Save();
    session->Commit();
    // The object that went through the failed deletion is replaced by one read afresh, by the ID
    // noted earlier.
    kg.reset(static_cast<TpdEDIZ *>(TPDObject::CreateById(&TpdEDIZ::staticMetaObject, session, kgId)));
    kg->Delete();
    session->Commit();
    // One ratio is left. The two queries below identify it: tonne to gram survived, and tonne to
    // kilogram is gone although the kilogram was its second unit.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ediz_recalc")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ediz_recalc where ed_iz_recalc_id = %1").arg(tToG.toInt()))
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ediz_recalc where ed_iz_recalc_id = %1").arg(tToKg.toInt()))
                  .toInt(),
              0);
    // The gram and the tonne remain, so deleting a unit takes its ratios along but not the units
    // at their other end.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ediz")).toInt(), 2);
}
