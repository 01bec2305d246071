// Flights, flight and direction types, directions and their country rows on Firebird.
#include <core/base/tests/core_test_util.h>
#include "avia_fixture.h"

#include <avia/avia_airport.h>
#include <avia/avia_direction.h>
#include <avia/avia_flight.h>

#include <refbooks/sprstd_org.h>

#include <core/model/dmsession.h>

using namespace zelmar::testing;

namespace {

// The rows cover the cases the tests need: flight 3001 has its references filled, 3004 has no
// departure airport, direction 2003 links to 2002, 2004 and 2005 link to each other, and only the
// flight number 901 is tied to a direction.
const char *const FlightDdl = R"(
INSERT INTO flight_type (id, kod, short_name, name) VALUES (4001, 'REG', 'Рег', 'Регулярный');
INSERT INTO flight_type (id, kod, short_name, name) VALUES (4002, 'CHR', 'Чарт', 'Чартерный');
INSERT INTO direction_type (id, kod, short_name, name) VALUES (4101, 'INT', 'МВЛ', 'Международные линии');
INSERT INTO direction_type (id, kod, short_name, name) VALUES (4102, 'DOM', 'ВВЛ', 'Внутренние линии');
INSERT INTO org (org_id, name) VALUES (9501, 'АЭРОФЛОТ');
INSERT INTO flight (id, kod, num, carrier, city_orig_id, city_dest_id, airport_orig_id, airport_dest_id, type_id, direction_type_id, org_id)
  VALUES (3001, '30/SU', 30, 'SU', 7001, 7002, 6001, 6003, 4001, 4102, 9501);
INSERT INTO flight (id, kod, num, carrier, city_orig_id, city_dest_id, airport_orig_id, airport_dest_id)
  VALUES (3002, '2545/SU', 2545, 'SU', 7001, 7003, 6001, 6004);
INSERT INTO flight (id, kod, num, carrier, city_orig_id, city_dest_id, airport_orig_id, airport_dest_id)
  VALUES (3003, '1446/LH', 1446, 'LH', 7003, 7001, 6004, 6002);
INSERT INTO flight (id, kod, num, carrier, city_orig_id, city_dest_id, airport_orig_id, airport_dest_id)
  VALUES (3004, '951/B2', 951, 'B2', 7004, 7001, NULL, 6002);
INSERT INTO napr_route (napr_route_id, num, airport_out_id, airport_in1_id) VALUES (2001, 'N1', 6001, 6003);
INSERT INTO napr_route (napr_route_id, num, airport_out_id, airport_in1_id, airport_in2_id) VALUES (2002, 'N2', 6001, 6003, 6004);
INSERT INTO napr_route (napr_route_id, num, airport_out_id, link_id) VALUES (2003, 'N3', 6002, 2002);
INSERT INTO napr_route (napr_route_id, num, airport_out_id, link_id) VALUES (2004, 'C1', 6002, 2005);
INSERT INTO napr_route (napr_route_id, num, airport_out_id, link_id) VALUES (2005, 'C2', 6004, 2004);
INSERT INTO country_of_route (county_of_route_id, napr_route_id, country_id, km) VALUES (2101, 2002, 8001, 600);
INSERT INTO country_of_route (county_of_route_id, napr_route_id, country_id, km) VALUES (2102, 2002, 8002, 1400);
INSERT INTO opz_route_and_napr_route (id, route_id, napr_route_id) VALUES (2201, 901, 2001);
)";

class FlightTest : public AviaTest
{
protected:
    // Replaces the inherited version, so that FlightDdl is loaded together with the airports and
    // cities its rows refer to.
    static void SetUpTestSuite()
    {
        SetUpWith({QString::fromUtf8(FlightDdl)});
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
};

} // namespace

TEST_F(FlightTest, FlightNumbersAboveTheLimitAreRefused)
{
    TpdFlight flight(session);
    // The number is checked before anything is stored: after the refusal Num is still 0 and the
    // flight is not modified.
    EXPECT_EQ(failureText([&] { flight.SetNum(100000); }), QStringLiteral("Номер рейса не может быть больше 99999"));
    EXPECT_EQ(flight.Num(), 0);
    EXPECT_FALSE(flight.GetModified());
    // 99999 is the highest number accepted. There is no lower limit, so 0 and negative numbers
    // pass.
    for (int num : {99999, 0, -5}) {
        flight.SetNum(num);
        EXPECT_EQ(flight.Num(), num);
    }
}

TEST_F(FlightTest, KodJoinsTheCarrierSetBeforeTheNumber)
{
    TpdFlight withCarrier(session);
    // The order of the calls matters. SetNum builds Kod from the number and the carrier known at
    // that moment, here "701/B2", and a later SetCarrier does not build it again.
    withCarrier.SetCarrier(QStringLiteral("B2"));
    withCarrier.SetNum(701);
    EXPECT_EQ(withCarrier.Kod(), QStringLiteral("701/B2"));
    withCarrier.SetCarrier(QStringLiteral("SU"));
    EXPECT_EQ(withCarrier.Kod(), QStringLiteral("701/B2"));

    TpdFlight bare(session);
    // Without a carrier Kod is the bare number with no slash, and it stays so after the carrier is
    // set.
    bare.SetNum(701);
    EXPECT_EQ(bare.Kod(), QStringLiteral("701"));
    bare.SetCarrier(QStringLiteral("B2"));
    EXPECT_EQ(bare.Kod(), QStringLiteral("701"));
    EXPECT_TRUE(bare.GetModified());

    bare.Save();
    session->Commit();
    // Save writes Kod as it stands. It does not add the carrier that is present by then.
    EXPECT_EQ(scalar(QStringLiteral("select kod from flight where num = 701")).toString(), QStringLiteral("701"));

    // A reference to a flight reloads by the number.
    TpdFlight reference(session);
    reference.IsReference = true;
    reference.SetNum(2545);
    EXPECT_EQ(reference.GetID(), id(3002));
    // 12345 is within the limit, so what fails is the search for a flight with that number, and
    // the exception is EAbort rather than the message about the limit.
    EXPECT_THROW(reference.SetNum(12345), EAbort);
}

TEST_F(FlightTest, ReferencesAndDerivedTexts)
{
    auto flight = load<TpdFlight>(3001);
    // The text joins the codes of both airports and then, in parentheses, their names.
    EXPECT_EQ(flight->FlightDesc(), QStringLiteral("SVO-LED (Шереметьево-Пулково)"));
    EXPECT_EQ(flight->CityOrigName(), QStringLiteral("Москва"));
    EXPECT_EQ(flight->CityDestCodeSim(), QStringLiteral("LED"));
    EXPECT_EQ(flight->AirportDestName(), QStringLiteral("Пулково"));
    EXPECT_EQ(flight->FlightTypeName(), QStringLiteral("Регулярный"));
    EXPECT_EQ(flight->DirectionTypeShortName(), QStringLiteral("ВВЛ"));
    EXPECT_EQ(flight->GetAirportOrig()->GetID(), id(Svo));
    EXPECT_EQ(flight->GetAirportDestID(), id(Led));
    // This is an ASSERT because the pointer is dereferenced on the next line.
    ASSERT_TRUE(flight->Org());
    EXPECT_EQ(flight->Org()->Name(), QStringLiteral("АЭРОФЛОТ"));
    EXPECT_EQ(flight->OrgID(), id(9501));

    // Flight 3004 has a destination airport but no departure one, and the object below has only
    // the departure. Either gap makes the whole text empty, so no half description such as "SVO-"
    // appears.
    EXPECT_EQ(load<TpdFlight>(3004)->FlightDesc(), QString());
    TpdFlight onlyOrig(session);
    onlyOrig.SetAirportOrigID(id(Svo));
    EXPECT_EQ(onlyOrig.FlightDesc(), QString());
}

TEST_F(FlightTest, FlightLists)
{
    EXPECT_EQ(idsOf(std::unique_ptr<TpdFlightList>(TpdFlightList::CreateByNum(session, 30)).get()), QList<qint64>{3001});
    EXPECT_EQ(std::unique_ptr<TpdFlightList>(TpdFlightList::CreateByNum(session, 31))->Count(), 0);
    // Flights 3001 and 3002 leave city 7001. Flights 3003 and 3004 only arrive there and are not
    // in the list.
    EXPECT_EQ(idsOf(std::unique_ptr<TpdFlightList>(TpdFlightList::CreateByCityOrig(session, CityMow)).get()),
              (QList<qint64>{3001, 3002}));
    // City 0 lifts the filter and gives the four flights of FlightDdl. The count relies on the
    // flight 701 committed by another test being absent.
    EXPECT_EQ(std::unique_ptr<TpdFlightList>(TpdFlightList::CreateByCityOrig(session, 0))->Count(), 4);
    EXPECT_EQ(idsOf(std::unique_ptr<TpdFlightList>(TpdFlightList::CreateByAirportOrig(session, Fra)).get()),
              QList<qint64>{3003});

    struct Case
    {
        const char *cities;
        const char *carriers;
        QList<qint64> ids;
    };
    // A flight matches if either of its cities is in the list: for 7003 these are 3002, which
    // arrives there, and 3003, which leaves it. The carrier must match too, which keeps the LH
    // flight 3003 out of the last case. An empty text on either side gives no flights, and spaces
    // inside a list are allowed.
    const Case cases[] = {
        {"(7003)", "('SU','LH')", {3002, 3003}},
        {"(7001)", "('B2')", {3004}},
        {"", "('SU')", {}},
        {"(7001)", "", {}},
        {"(7001, 7004)", "( 'SU' , 'B2' )", {3001, 3002, 3004}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TpdFlightList> list(
            TpdFlightList::CreateByCitiesAndCarriers(session, QString::fromUtf8(c.cities), QString::fromUtf8(c.carriers)));
        EXPECT_EQ(idsOf(list.get()), c.ids) << c.cities << " " << c.carriers;
    }
    // The carriers must be quoted codes in parentheses. The samples have text after the list, no
    // closing parenthesis, no quotes, and a quote inside a code.
    for (const char *bad : {"('SU') or 1=1", "('SU'", "(SU)", "('S'U')"}) {
        QStringList statements;
        const QString text = failureText([&] {
            statements = statementsDuring([&] {
                std::unique_ptr<TpdFlightList>(TpdFlightList::CreateByCitiesAndCarriers(session, QStringLiteral("(7001)"),
                                                                                       QString::fromUtf8(bad)));
            });
        });
        // The list of cities is valid here, and the message names the carrier codes, so it is the
        // second argument that was refused.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Неверный список кодов перевозчиков"))) << bad;
        EXPECT_TRUE(statements.isEmpty()) << bad;
    }
}

TEST_F(FlightTest, TypesAndTheirKeys)
{
    EXPECT_EQ(idsOf(std::unique_ptr<TpdFlightTypeList>(TpdFlightTypeList::CreateByIdList(session, QStringLiteral("(4001)"), false)).get()),
              QList<qint64>{4001});
    // The last argument inverts the list: with true the result is the types not listed, so 4001
    // yields 4002.
    EXPECT_EQ(idsOf(std::unique_ptr<TpdFlightTypeList>(TpdFlightTypeList::CreateByIdList(session, QStringLiteral("(4001)"), true)).get()),
              QList<qint64>{4002});
    // A malformed list is a real error, EFWError, not the silent EAbort of a key that is not
    // found.
    EXPECT_THROW(TpdFlightTypeList::CreateByIdList(session, QStringLiteral("(4001) or 1=1"), false), EFWError);

    TpdDirectionType direction(session);
    // The key of a direction type is its short name: "мвл" matches the short_name of 4101, whose
    // kod is INT. Flight types below are found by kod, as "chr" shows. Both ignore case.
    EXPECT_TRUE(direction.LoadByKodValue(QStringLiteral("мвл")));
    EXPECT_EQ(direction.GetID(), id(4101));
    TpdFlightType type(session);
    EXPECT_TRUE(type.LoadByKodValue(QStringLiteral("chr")));
    EXPECT_EQ(type.GetID(), id(4002));
}

TEST_F(FlightTest, InfoJoinsTheNamesOfThePositions)
{
    TpdNaprRoute direction(session);
    // Position 0 is the departure airport, stored in airport_out_id. Position 1 goes to
    // airport_in1_id, 2 to airport_in2_id and so on.
    direction.SetAirport(0, id(Svo));
    direction.SetAirport(1, id(Led));
    direction.SetAirport(2, id(Fra));
    // A position beyond those a direction has is ignored without an error, so this airport does
    // not appear in Info.
    direction.SetAirport(25, id(Vko));
    direction.BuildInfo();
    EXPECT_EQ(direction.Info(), QStringLiteral("Шереметьево-Пулково-Франкфурт"));
    // Despite its name, this getter returns the codes of the airport, while Info is made of the
    // full names.
    EXPECT_EQ(direction.AirportIn1Name(), QStringLiteral("LED/ПЛК"));
    EXPECT_EQ(direction.GetAirportID(2), id(Fra));
    // Positions 15 and 20 were not set, and reading them gives a null id instead of failing.
    EXPECT_EQ(direction.GetAirportID(15), TObjectID());
    EXPECT_EQ(direction.GetAirportID(20), TObjectID());

    // Emptying a position does not move the later ones up: Fra stays at 2. BuildInfo skips the
    // gap, so no double hyphen is left in the text.
    direction.SetAirport(1, TObjectID());
    direction.BuildInfo();
    EXPECT_EQ(direction.Info(), QStringLiteral("Шереметьево-Франкфурт"));

    // Saving writes the positions from the airports, an empty one as no value.
    direction.SetNum(QStringLiteral("N9"));
    direction.Save();
    session->Commit();
    const QString row = QStringLiteral(" from napr_route where num = 'N9'");
    EXPECT_EQ(scalar(QStringLiteral("select airport_out_id") + row).toLongLong(), Svo);
    EXPECT_TRUE(scalar(QStringLiteral("select airport_in1_id") + row).isNull());
    // The third airport is still in its own column, which confirms that the gap was stored and not
    // closed.
    EXPECT_EQ(scalar(QStringLiteral("select airport_in2_id") + row).toLongLong(), Fra);

    // A copy carries the positions.
    TpdNaprRoute copy(session);
    copy.CopyFrom(&direction, false, true);
    EXPECT_EQ(copy.GetAirportID(0), id(Svo));
    EXPECT_EQ(copy.GetAirportID(2), id(Fra));
    EXPECT_EQ(copy.AirportOutName(), QStringLiteral("SVO/ШРМ"));
}

TEST_F(FlightTest, SameAirportsArePositionByPosition)
{
    auto ab = load<TpdNaprRoute>(2001);
    EXPECT_EQ(ab->AirportOutName(), QStringLiteral("SVO/ШРМ"));
    // Direction 2001 is Svo, Led. Its own row does not count, and 2002 has the same two airports
    // but also a third, so it is not the same.
    EXPECT_FALSE(ab->ExistsSameAirports());

    TpdNaprRoute other(session);
    other.SetAirport(0, id(Svo));
    other.SetAirport(1, id(Led));
    // An object without an id has no row to leave out, so 2001 is found.
    EXPECT_TRUE(other.ExistsSameAirports());
    other.SetAirport(2, id(Vko));
    // With Vko in third place neither row fits: 2001 has that position empty and 2002 has Fra
    // there. An empty position is compared as a value, it does not match any airport.
    EXPECT_FALSE(other.ExistsSameAirports());
    other.SetAirport(2, id(Fra));
    EXPECT_TRUE(other.ExistsSameAirports());
}

TEST_F(FlightTest, DirectionsOfAFlightNumberOrAll)
{
    EXPECT_EQ(idsOf(std::unique_ptr<TpdNaprRouteList>(TpdNaprRouteList::CreateByRoute(session, id(901))).get()),
              QList<qint64>{2001});
    // No direction is tied to the flight number 902, and then the result is all five directions
    // rather than an empty list. A caller cannot tell from the list alone that there was no tie.
    EXPECT_EQ(std::unique_ptr<TpdNaprRouteList>(TpdNaprRouteList::CreateByRoute(session, id(902)))->Count(), 5);
}

TEST_F(FlightTest, LinkedDirectionsLoadTheTargetAndAreNotWritten)
{
    // Row 2003 links to 2002, so the object carries the id and number of the target, and
    // LinkFollowed records that.
    auto linked = load<TpdNaprRoute>(2003);
    EXPECT_EQ(linked->GetID(), id(2002));
    EXPECT_EQ(linked->Num(), QStringLiteral("N2"));
    EXPECT_TRUE(linked->LinkFollowed);
    linked->SetInfo(QStringLiteral("изменено"));
    // Save on such an object sends no statement at all, although Info was just changed. This keeps
    // a change made through the link from reaching the target row.
    const QStringList writes = statementsDuring([&] { linked->Save(); });
    EXPECT_TRUE(writes.isEmpty()) << writes.join(QLatin1Char('\n')).toStdString();

    // The two directions linked to each other end the load at the second, 2005.
    auto cycle = load<TpdNaprRoute>(2004);
    EXPECT_EQ(cycle->GetID(), id(2005));
    EXPECT_EQ(cycle->Num(), QStringLiteral("C2"));

    auto plain = load<TpdNaprRoute>(2001);
    plain->SetLinkName(id(2002));
    EXPECT_EQ(plain->LinkID(), id(2002));
    // The setter checks that the direction exists. There is no row 2999, so it raises EAbort and
    // the former link stays, while the null id below removes the link.
    EXPECT_THROW(plain->SetLinkName(id(2999)), EAbort);
    EXPECT_EQ(plain->LinkID(), id(2002));
    plain->SetLinkName(TObjectID());
    EXPECT_TRUE(plain->LinkID().isNull());

    TpdNaprRoute byKey(session);
    // The key of a direction is its num, matched in any case.
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("n1")));
    EXPECT_EQ(byKey.GetID(), id(2001));
}

TEST_F(FlightTest, CountryRowsAndDeletingADirection)
{
    auto direction = load<TpdNaprRoute>(2002);
    // The list comes from the direction as a plain pointer and is not deleted here. It has to be
    // used while the direction is alive.
    TpdCountryRouteList *countries = direction->CountryList();
    ASSERT_EQ(countries->Count(), 2);
    double km = 0;
    QStringList names;
    for (int i = 0; i < countries->Count(); ++i) {
        km += countries->GetItem(i)->KM();
        names << countries->GetItem(i)->CountryName();
    }
    // Sorting the names and summing the distances, 600 + 1400 = 2000, keeps the test independent
    // of the order in which the rows are read.
    names.sort();
    EXPECT_DOUBLE_EQ(km, 2000);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Германия"), QStringLiteral("Россия")}));
    EXPECT_EQ(countries->GetItem(0)->Route()->Num(), QStringLiteral("N2"));
    EXPECT_EQ(countries->GetItem(0)->CountryKodDigital().size(), 3);

    // The statements are recorded to check their order as well as the result: the rows of
    // country_of_route refer to the direction, so they have to go before it.
    const QStringList statements = statementsDuring([&] { direction->Delete(); });
    session->Commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from country_of_route where napr_route_id = 2002")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from napr_route where napr_route_id = 2002")), 0);
    int countryDelete = -1, directionDelete = -1;
    for (int i = 0; i < statements.size(); ++i) {
        const QString s = statements.at(i).toLower();
        // Only the first deletion of country rows is kept, while for the direction the last match
        // wins.
        if (s.contains(QLatin1String("delete from country_of_route")) && countryDelete < 0)
            countryDelete = i;
        if (s.contains(QLatin1String("delete from napr_route")))
            directionDelete = i;
    }
    // Without this check a missing deletion of the country rows would leave -1, and the comparison
    // below would still pass.
    EXPECT_GE(countryDelete, 0);
    EXPECT_GT(directionDelete, countryDelete);
}
