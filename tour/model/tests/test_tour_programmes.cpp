// Tour programmes on Firebird: the setter rules run only while a programme is idle, the
// schedule rows are carried into the flight dates and not stored, the kind of transport.
#include "tour_fixture.h"

#include <tour/model/tour_pd_tour.h>

#include <core/model/fw_pick_object.h>
#include <core/system/form_pd_base_nsi.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>

using namespace zelmar::testing;

namespace {

// Checks which dates and numbers a tour programme derives when its setters are called, and that
// loading a stored row derives nothing. The setter cases run on new objects in memory; the other
// tests go through the database and compare a freshly loaded object. They also cover the flight
// dates taken from schedule rows, the kind of transport, and the list of programmes of one
// voucher.
class TourProgrammeTest : public TourTest
{
};

} // namespace

TEST_F(TourProgrammeTest, TheSettersDeriveTheStayAndTheLegs)
{
    // Each case changes a new programme with edit and then checks it with expect; the name appears
    // in the trace when a check fails.
    struct Case
    {
        const char *name;
        std::function<void(TpdTourTour &)> edit;
        std::function<void(TpdTourTour &)> expect;
    };
    const Case cases[] = {
        {"negative nights count and move the check-out",
         [](TpdTourTour &t) {
             // The sign of the nights is dropped: 10 June and 7 nights give a check-out on 17
             // June.
             t.SetDatDeparture(day(10, 6));
             t.SetCountNight(-7);
         },
         [](TpdTourTour &t) {
             EXPECT_EQ(t.CountNight(), 7);
             EXPECT_EQ(t.DatArrival(), day(17, 6));
         }},
        {"the check-in is departure, its time, the days and the time on the way",
         [](TpdTourTour &t) {
             // A TDateTime counts days, so hours are fractions of 24. 1 June 22:00 plus 1 day plus
             // 3:30 on the way is 3 June 01:30.
             t.SetDatDeparture1(day(1, 6));
             t.SetTimeDeparture1(TDateTime(22.0 / 24));
             t.SetDaysInWay(1);
             t.SetTimeFlight(TDateTime(3.5 / 24));
         },
         [](TpdTourTour &t) {
             // The sum of such fractions is not exact in a double, hence the tolerance.
             EXPECT_NEAR(t.DatDeparture().value, at(3, 6, 1, 30).value, 1e-9);
             EXPECT_EQ(t.DatArrival(), TDateTime()) << "the check-in moves no check-out";
         }},
        {"negative days on the way count",
         [](TpdTourTour &t) {
             // -2 is kept as 2, and 1 June plus 2 days is 3 June.
             t.SetDatDeparture1(day(1, 6));
             t.SetDaysInWay(-2);
         },
         [](TpdTourTour &t) {
             EXPECT_EQ(t.DaysInWay(), 2);
             EXPECT_EQ(t.DatDeparture(), day(3, 6));
         }},
        {"the outbound departure is its arrival too",
         [](TpdTourTour &t) { t.SetDatDeparture1(day(5, 6)); },
         [](TpdTourTour &t) {
             EXPECT_EQ(t.DatArrival1(), day(5, 6));
             EXPECT_EQ(t.DatArrival2(), TDateTime());
         }},
        {"the return departure is its arrival too",
         [](TpdTourTour &t) { t.SetDatDeparture2(day(12, 6)); },
         [](TpdTourTour &t) {
             EXPECT_EQ(t.DatArrival2(), day(12, 6));
             EXPECT_EQ(t.DatArrival1(), TDateTime());
             EXPECT_EQ(t.DatDeparture(), TDateTime());
         }},
        {"a check-in set directly moves nothing; the nights then count from it",
         [](TpdTourTour &t) {
             // The empty check-in has the value 0, so 4 nights put the check-out at the bare value
             // 4. Setting the check-in to 20 June leaves that as it is; the next call with 5
             // nights counts again from 20 June and gives 25 June.
             t.SetCountNight(4);
             t.SetDatDeparture(day(20, 6));
             EXPECT_EQ(t.DatArrival(), TDateTime(4)) << "set from the empty check-in";
             EXPECT_EQ(t.CountNight(), 4);
             t.SetCountNight(5);
         },
         [](TpdTourTour &t) { EXPECT_EQ(t.DatArrival(), day(25, 6)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new programme for each case, so that no date is left over from the one before.
        TpdTourTour tour(session);
        c.edit(tour);
        c.expect(tour);
    }
}

TEST_F(TourProgrammeTest, ALoadRunsNoRule)
{
    // The row contradicts the rules on purpose. Were they run while loading, 5 June and 3 nights
    // would move the check-out to 8 June, and 20 May 10:00 plus 2 days would move the check-in to
    // 22 May 10:00.
    exec(QStringLiteral("insert into tour_tour (tour_tour_id, name, dat_departure, dat_arrival, count_night,"
                        " days_in_way, dat_departure1, time_departure1, dat_departure2, dat_arrival2)"
                        " values (9801, 'Море', '2026-06-05', '2026-06-01', 3, 2, '2026-05-20',"
                        " '1899-12-30 10:00', '2026-06-10', '2026-06-11')"));
    auto tour = load<TpdTourTour>(9801);
    EXPECT_EQ(tour->Name(), QStringLiteral("Море"));
    EXPECT_EQ(tour->DatDeparture(), day(5, 6));
    EXPECT_EQ(tour->DatArrival(), day(1, 6));
    EXPECT_EQ(tour->CountNight(), 3);
    EXPECT_EQ(tour->DatArrival1(), TDateTime()) << "no arrival of the outbound leg derived";
    // The stored arrival is a day later than the return departure of 10 June, so a derived value
    // would show here.
    EXPECT_EQ(tour->DatArrival2(), day(11, 6));
}

TEST_F(TourProgrammeTest, AScheduleRowGivesTheFlightDatesAndIsNotStored)
{
    // Two schedule rows, the flight out and the flight back.
    exec(QStringLiteral("insert into scs_flights_timetable (ID, flight_num, orig_from, dest_to, flight_dat)"
                        " values (9811, 'B2 735', 'MSQ', 'AYT', '2026-06-01 06:45')"));
    exec(QStringLiteral("insert into scs_flights_timetable (ID, flight_num, orig_from, dest_to, flight_dat)"
                        " values (9812, 'B2 736', 'AYT', 'MSQ', '2026-06-08 19:10')"));
    TpdTourTour tour(session);
    // A new programme stands at index 0, whose name is a general caption. Setting the name to
    // "АВИА" selects index 1, and that choice survives the save.
    EXPECT_EQ(tour.AviaTransfer()->ValueIndex(), 0);
    EXPECT_EQ(tour.AviaTransfer()->Name(), QStringLiteral("Тип транспорта"));
    tour.AviaTransfer()->SetName(QStringLiteral("АВИА"));
    tour.SetAviaFlightTimeTableOrigID(id(9811));
    tour.SetAviaFlightTimeTableDestID(id(9812));
    // The date field and the time field both take the full moment of the flight, day and hour
    // together.
    EXPECT_EQ(tour.AviaDatDeparture(), at(1, 6, 6, 45));
    EXPECT_EQ(tour.AviaTimeDeparture(), at(1, 6, 6, 45));
    EXPECT_EQ(tour.AviaDatArrival(), at(8, 6, 19, 10));
    EXPECT_EQ(tour.AviaTimeArrival(), at(8, 6, 19, 10));
    tour.Save();
    auto again = load<TpdTourTour>(tour.GetID().toInt());
    // The schedule ids are gone after a reload, so the dates have to be taken over at the moment
    // an id is set.
    EXPECT_EQ(again->AviaFlightTimeTableOrigID(), TObjectID());
    EXPECT_EQ(again->AviaFlightTimeTableDestID(), TObjectID());
    EXPECT_EQ(again->AviaDatDeparture(), at(1, 6, 6, 45));
    EXPECT_EQ(again->AviaTimeArrival(), at(8, 6, 19, 10));
    EXPECT_EQ(again->AviaTransfer()->ValueIndex(), 1);
    EXPECT_EQ(again->AviaTransfer()->Name(), QStringLiteral("АВИА"));
}

TEST_F(TourProgrammeTest, EveryColumnRoundTripsAndAVoucherListsItsProgrammes)
{
    // The country goes in first because the city's row names its id.
    exec(QStringLiteral("insert into country (country_id, kod, name) values (9821, 'TR', 'Турция')"));
    exec(QStringLiteral("insert into city (city_id, kod, name, country_id) values (9822, 'AYT', 'Анталья', 9821)"));
    // the programmes' vouchers, which their column now refers to
    exec(QStringLiteral("insert into tour_voucher (tour_voucher_id, dat, num) values (5, '2026-05-01', 5)"));
    exec(QStringLiteral("insert into tour_voucher (tour_voucher_id, dat, num) values (6, '2026-05-01', 6)"));
    TpdTourTour tour(session);
    tour.SetCountryID(id(9821));
    tour.SetResortID(id(9822));
    tour.SetBuildingId(id(Hotel));
    tour.SetBaseNsiPlaceTypeId(id(PlaceDbl));
    tour.SetBaseNsiFoodTypeId(id(FoodBB));
    tour.SetBaseNsiTourTypeID(id(CategoryStd));
    // 2000 Cyrillic letters, to prove that the column holds that many characters and not that many
    // bytes.
    const QString long2000 = QString(2000, QChar(u'ж'));
    tour.SetBegEnd(long2000);
    tour.SetFlightTo(QString(50, QChar(u'F')));
    tour.SetVoucherID(id(5));
    tour.SetIsTemplate(1);
    tour.SetTimeZone(-2);
    tour.Save();
    // A second programme of voucher 5 and one of voucher 6: the list at the end must hold the
    // first two in the order they were saved and leave the third out.
    TpdTourTour other(session);
    other.SetVoucherID(id(5));
    other.Save();
    TpdTourTour foreign(session);
    foreign.SetVoucherID(id(6));
    foreign.Save();

    auto again = load<TpdTourTour>(tour.GetID().toInt());
    // Reading names through the links shows that the ids were stored and still lead to the right
    // rows.
    EXPECT_EQ(again->Country()->Name(), QStringLiteral("Турция"));
    EXPECT_EQ(again->Resort()->Name(), QStringLiteral("Анталья"));
    EXPECT_EQ(again->BaseNsiPlaceType()->Name(), QStringLiteral("DBL"));
    EXPECT_EQ(again->BaseNsiTourTypeID(), id(CategoryStd));
    EXPECT_EQ(again->BegEnd(), long2000);
    EXPECT_EQ(again->FlightTo().size(), 50);
    EXPECT_EQ(again->IsTemplate(), 1);
    EXPECT_EQ(again->TimeZone(), -2);
    std::unique_ptr<TpdTourTourList> ofVoucher(TpdTourTourList::CreateByVoucherID(session, id(5)));
    EXPECT_EQ(idsOf(ofVoucher.get()), (QList<qint64> {tour.GetID().toInt(), other.GetID().toInt()}));
}
