// Aircraft types, boards, their parameters, flight numbers and performed flights on Firebird.
#include <core/base/tests/core_test_util.h>
#include "avia_fixture.h"

#include <avia/avia_aircraft.h>
#include <avia/avia_airport.h>
#include <avia/avia_direction.h>
#include <avia/avia_flight.h>

#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>

#include <QDateTime>

using namespace zelmar::testing;

namespace {

// IATA aircraft type codes; the board EW-254PA is a Boeing 737-800 of Belavia.
const char *const AircraftDdl = R"(
INSERT INTO type_vs (type_vs_id, code_sim, name, speed, pc_type_vs) VALUES (1001, '738', 'Boeing 737-800', 842, 2);
INSERT INTO type_vs (type_vs_id, code_sim, name, speed, link_id) VALUES (1002, '320', 'Airbus A320', 830, NULL);
INSERT INTO type_vs (type_vs_id, code_sim, name, speed, link_id) VALUES (1003, '73H', 'B737-800 winglets', 0, 1001);
INSERT INTO type_vs (type_vs_id, code_sim, name, link_id) VALUES (1004, 'X1', 'Цикл 1', 1005);
INSERT INTO type_vs (type_vs_id, code_sim, name, link_id) VALUES (1005, 'X2', 'Цикл 2', 1004);
INSERT INTO num_bort (num_bort_id, num_bort, type_vs_id) VALUES (1101, 'EW-254PA', 1001);
INSERT INTO num_bort (num_bort_id, num_bort, type_vs_id) VALUES (1102, 'VP-BKC', 1002);
INSERT INTO opz_params_vs (params_vs_id, num_bort_id, kolichestvo_kresel, vzlet_massa_max) VALUES (1201, 1101, 189, 79010);
INSERT INTO route (route_id, num_route, info) VALUES (1301, 'SU100', 'Москва - Нью-Йорк');
INSERT INTO route (route_id, num_route, info) VALUES (1302, 'SU101', 'Нью-Йорк - Москва');
INSERT INTO route (route_id, num_route, info, link_id) VALUES (1303, 'SU0100', 'старый номер', 1301);
INSERT INTO route_sootv (route_sootv_id, route_to_id, route_from_id) VALUES (1401, 1301, 1302);
INSERT INTO route_pdo (route_pdo_id, route_id, airport_out_id, airport_in_id, type_vs_id, num_bort_id, dat_out)
  VALUES (1501, 1301, 6001, 6003, 1001, 1101, '2024-03-01 00:00:00');
INSERT INTO route_pdo (route_pdo_id, route_id, airport_out_id, dat_out) VALUES (1502, 1302, 6003, '2024-03-03 23:30:00');
INSERT INTO route_pdo (route_pdo_id, route_id, airport_out_id, dat_out) VALUES (1503, 1302, 6003, '2024-03-04 00:00:00');
INSERT INTO route_pdo (route_pdo_id, route_id, airport_out_id, dat_out) VALUES (1504, 1302, 6003, '2024-02-29 23:59:00');
)";

// GoogleTest runs SetUpTestSuite once, before the first test of the suite. The version here hides
// the one in AviaTest, so the common seed rows and AircraftDdl go into the same database, and the
// ids 1001 to 1504 in the tests are rows of AircraftDdl.
class AircraftTest : public AviaTest
{
protected:
    static void SetUpTestSuite() { SetUpWith({QString::fromUtf8(AircraftDdl)}); }
    static TDateTime day(int y, int m, int d) { return TDateTime::fromDate(QDate(y, m, d)); }
};

} // namespace

TEST_F(AircraftTest, LinkedTypesLoadTheOtherTypeAndAreNotWritten)
{
    // Row 1003 carries link_id 1001, so the load ends in the row it points to: the object takes
    // the id 1001, the name and the speed 842 of that row, not its own name and speed 0.
    auto linked = load<TpdTypeVS>(1003);
    EXPECT_EQ(linked->GetID(), id(1001));
    EXPECT_EQ(linked->Name(), QStringLiteral("Boeing 737-800"));
    EXPECT_DOUBLE_EQ(linked->Speed(), 842);
    // The kind comes from pc_type_vs, which is 2 in row 1001 and reads as "K-2".
    EXPECT_EQ(linked->TypeObject()->Name(), QStringLiteral("K-2"));
    EXPECT_TRUE(linked->LinkFollowed);
    // An object reached through a link can be changed in memory, but Save leaves the table alone.
    // The speed is read back after the commit and is still 842, not 900.
    linked->SetSpeed(900);
    linked->Save();
    session->Commit();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select speed from type_vs where type_vs_id = 1001")).toDouble(), 842);

    // Rows 1004 and 1005 link to each other. Loading 1004 must end at 1005 instead of going round
    // the pair without end.
    auto cycle = load<TpdTypeVS>(1004);
    EXPECT_EQ(cycle->GetID(), id(1005));

    // The kind is stored as its value index.
    auto a320 = load<TpdTypeVS>(1002);
    a320->TypeObject()->SetName(QStringLiteral("K-3"));
    a320->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select pc_type_vs from type_vs where type_vs_id = 1002")).toInt(), 3);
}

TEST_F(AircraftTest, KeySettersReloadReferencesOrAbortSilently)
{
    TpdTypeVS type(session);
    // IsReference has to be set before the key setter, because it turns SetName from storing a
    // text into looking up a row. The search ignores case, so "airbus a320" finds row 1002.
    type.IsReference = true;
    type.SetName(QStringLiteral("airbus a320"));
    EXPECT_EQ(type.GetID(), id(1002));
    // A name without a row raises EAbort, the exception that stops an action without an error
    // message for the user.
    EXPECT_THROW(type.SetName(QStringLiteral("Ил-96")), EAbort);

    TpdNumBort board(session);
    board.IsReference = true;
    // Boards follow the same rule with num_bort as the key.
    board.SetNumBort(QStringLiteral("vp-bkc"));
    EXPECT_EQ(board.GetID(), id(1102));
    EXPECT_THROW(board.SetNumBort(QStringLiteral("RA-00000")), EAbort);

    TpdRoute route(session);
    route.IsReference = true;
    // For flight numbers the key is num_route, so "su101" gives row 1302.
    route.SetNumRoute(QStringLiteral("su101"));
    EXPECT_EQ(route.GetID(), id(1302));
    EXPECT_THROW(route.SetNumRoute(QStringLiteral("XX1")), EAbort);

    // A plain object just stores the text.
    TpdRoute plain(session);
    plain.SetNumRoute(QStringLiteral("B2 951"));
    EXPECT_EQ(plain.NumRoute(), QStringLiteral("B2 951"));
    EXPECT_TRUE(plain.GetModified());
}

TEST_F(AircraftTest, BoardsAndTheirParameters)
{
    auto board = load<TpdNumBort>(1101);
    EXPECT_EQ(board->TypeVSName(), QStringLiteral("Boeing 737-800"));
    // The seats and the maximum take-off mass are not columns filled in num_bort: they come from
    // row 1201 of opz_params_vs, which refers to the board 1101.
    EXPECT_DOUBLE_EQ(board->KolichestvoKresel(), 189);
    EXPECT_DOUBLE_EQ(board->VzletMassaMax(), 79010);

    // Board 1102 has no row in opz_params_vs. OpzParamsVS still returns an object, only without an
    // id, so callers can read through it and get 0.
    auto bare = load<TpdNumBort>(1102);
    EXPECT_FALSE(bare->OpzParamsVS()->HasID());
    EXPECT_DOUBLE_EQ(bare->KolichestvoKresel(), 0);
    // The search by board also returns an empty object rather than null. The board asked for is
    // not filled in, so code that wants to save new parameters has to set it.
    std::unique_ptr<TpdOpzParamsVs> none(TpdOpzParamsVs::CreateByBoard(session, id(1102)));
    EXPECT_FALSE(none->HasID());
    EXPECT_TRUE(none->NumBortId().isNull());

    // The last argument is the row to leave out. EW-254PA belongs to 1101, so it is a duplicate
    // when seen from 1102, but not when 1101 itself is being checked.
    EXPECT_TRUE(TpdNumBort::ExistsDuplicate(session, QStringLiteral("ew-254pa"), id(1102)));
    EXPECT_FALSE(TpdNumBort::ExistsDuplicate(session, QStringLiteral("ew-254pa"), id(1101)));
    std::unique_ptr<TpdNumBortList> of738(TpdNumBortList::CreateByType(session, id(1001)));
    ASSERT_EQ(of738->Count(), 1);
    EXPECT_EQ(of738->GetItem(0)->NumBort(), QStringLiteral("EW-254PA"));

    TpdOpzParamsVs params(session);
    // No IsReference is needed here: the setter looks the board up by number in any case of
    // letters, and the getter then returns the number as stored, in capitals.
    params.SetNumBortName(QStringLiteral("ew-254pa"));
    EXPECT_EQ(params.NumBortId(), id(1101));
    EXPECT_EQ(params.NumBortName(), QStringLiteral("EW-254PA"));
    EXPECT_EQ(params.TypeVsName(), QStringLiteral("Boeing 737-800"));
    EXPECT_THROW(params.SetNumBortName(QStringLiteral("RA-00000")), EAbort);
    // A failed lookup must leave the former board in place, so the object stays usable after the
    // exception.
    EXPECT_EQ(params.NumBortId(), id(1101));
    // An empty number is not a failed lookup. It clears the reference and does not throw.
    params.SetNumBortName(QString());
    EXPECT_TRUE(params.NumBortId().isNull());
    params.SetNumBort(bare.get());
    EXPECT_EQ(params.NumBortId(), id(1102));
}

TEST_F(AircraftTest, FlightNumbers)
{
    // Row 1303 holds the number SU0100 and links to 1301, so flight numbers follow links as
    // aircraft types do.
    auto linked = load<TpdRoute>(1303);
    EXPECT_EQ(linked->GetID(), id(1301));
    EXPECT_TRUE(linked->LinkFollowed);

    TpdRoute copy(session);
    // The object has no id yet, so the stored SU100 counts as another row, and the comparison
    // ignores case.
    copy.SetNumRoute(QStringLiteral("su100"));
    EXPECT_EQ(failureText([&] { copy.CheckUnique(); }), QStringLiteral("Запись не уникальна."));
    copy.SetNumRoute(QStringLiteral("SU102"));
    EXPECT_NO_THROW(copy.CheckUnique());
    // The row 1301 bears the number itself, and its own row does not count against it.
    EXPECT_NO_THROW(load<TpdRoute>(1301)->CheckUnique());

    std::unique_ptr<TpdRoute> found(TpdRoute::CreateByNum(session, QStringLiteral("Su100")));
    EXPECT_EQ(found->GetID(), id(1301));
    // An unknown number gives an object without an id, not null, so HasID is the test for success.
    EXPECT_FALSE(std::unique_ptr<TpdRoute>(TpdRoute::CreateByNum(session, QStringLiteral("SU999")))->HasID());

    // The text is the tail of the query. Row 1303 drops out because its link_id is 1301, which
    // leaves SU100 and SU101 in that order.
    std::unique_ptr<TpdRouteList> open(TpdRouteList::CreateWithText(session, QStringLiteral("where link_id is null order by num_route")));
    ASSERT_EQ(open->Count(), 2);
    EXPECT_EQ(open->GetItem(0)->NumRoute(), QStringLiteral("SU100"));

    auto pair = load<TpdRouteSootv>(1401);
    EXPECT_EQ(pair->RouteToName(), QStringLiteral("SU100"));
    EXPECT_EQ(pair->RouteFromInfo(), QStringLiteral("Нью-Йорк - Москва"));
    // The name is derived from route_to_id, so setting it has no effect: the text stays that of
    // flight number 1301.
    pair->SetRouteToName(QStringLiteral("что угодно"));
    EXPECT_EQ(pair->RouteToName(), QStringLiteral("SU100"));
}

TEST_F(AircraftTest, PerformedFlightsOfAPeriodIncludeBothWholeDays)
{
    // Both bounds are given as days, yet the last one counts to its end. Flight 1501 at 00:00 on 1
    // March and 1502 at 23:30 on 3 March are in, while 1503 at 00:00 on 4 March and 1504 at 23:59
    // on 29 February are out.
    std::unique_ptr<TpdRoutePDOList> march(TpdRoutePDOList::CreateByPeriod(session, day(2024, 3, 1), day(2024, 3, 3)));
    EXPECT_EQ(idsOf(march.get()), (QList<qint64>{1501, 1502}));

    auto flight = load<TpdRoutePDO>(1501);
    EXPECT_EQ(flight->RouteNum(), QStringLiteral("SU100"));
    EXPECT_EQ(flight->AirportOutName(), QStringLiteral("Шереметьево"));
    EXPECT_EQ(flight->AirportInName(), QStringLiteral("Пулково"));
    EXPECT_EQ(flight->TypeVsName(), QStringLiteral("Boeing 737-800"));
    EXPECT_EQ(flight->BortNum(), QStringLiteral("EW-254PA"));

    // RouteNum was already read above, so a flight number object kept from that read must give way
    // to the new one when the id changes.
    flight->SetRouteId(id(1302));
    EXPECT_EQ(flight->RouteNum(), QStringLiteral("SU101"));
    flight->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select route_id from route_pdo where route_pdo_id = 1501")).toLongLong(), 1302);
}

TEST_F(AircraftTest, CaptionsAndRevisions)
{
    struct Case
    {
        const QMetaObject *cls;
        const char *caption;
        // Tells whether the class adds its own revision to the one it inherits.
        bool ownRevision;
    };
    const Case cases[] = {
        {&TpdRegions::staticMetaObject, "Регионы", false},
        {&TpdAirport::staticMetaObject, "Аэропорт", true},
        {&TpdScsClass::staticMetaObject, "Класс обслуживания", true},
        {&TpdDirectionType::staticMetaObject, "Тип направления", true},
        {&TpdFlightType::staticMetaObject, "Типы рейсов", true},
        {&TpdFlight::staticMetaObject, "Рейсы", true},
        {&TpdNaprRoute::staticMetaObject, "Направления", true},
        {&TpdCountryRoute::staticMetaObject, "Страны в направлениях", true},
        {&TpdTypeVS::staticMetaObject, "Типы ВС", true},
        {&TpdNumBort::staticMetaObject, "№ бортов", true},
        {&TpdOpzParamsVs::staticMetaObject, "Типы ВС", false},
        {&TpdRoute::staticMetaObject, "№ рейсов", true},
        {&TpdRouteSootv::staticMetaObject, "Соответствие рейсов", true},
        {&TpdRoutePDO::staticMetaObject, "Совершенные рейсы ПДО", true},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.cls->className());
        // The caption is found by class name. Captions alone cannot identify a class, since
        // TpdTypeVS and TpdOpzParamsVs share one.
        EXPECT_EQ(PDClassCaption(name), QString::fromUtf8(c.caption)) << c.cls->className();
        EXPECT_EQ(FindPDClass(name), c.cls) << c.cls->className();
        // The expected text is built from the superclass, so the check holds whatever the classes
        // above contribute. A class without a revision of its own must return exactly the
        // inherited text.
        const QString base = TPDObject::GetRevision(c.cls->superClass());
        EXPECT_EQ(TPDObject::GetRevision(c.cls), c.ownRevision ? base + QStringLiteral(".$Revision:1.0$") : base)
            << c.cls->className();
    }
}
