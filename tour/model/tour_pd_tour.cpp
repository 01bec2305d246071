// Tour programmes and their mapper.
#include "tour_pd_tour.h"

#include <avia/avia_flight.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_small_lists.h>
#include <sales/model/scs_pd_flights_timetable.h>

#include <core/model/fw_pick_object.h>
#include <core/system/form_pd_base_nsi.h>

#include <cstdlib>

namespace {

// Shifts a date by a number of days. The value is a day count held as a double, so whole days
// leave the time of day in the fraction alone: 45010.75 plus 7 gives 45017.75.
TDateTime plus(TDateTime a, double days)
{
    return TDateTime(a.value + days);
}

} // namespace

// The position of a name in this list is what gets stored: TdmTourTour maps
// AviaTransfer.ValueIndex to a column, so a row holds 2 for the bus and not its name. Reordering
// the names or inserting one in the middle would change the meaning of rows already saved; a new
// kind belongs at the end.
const QStringList &TpdTourTour::TransferNames()
{
    // A function-level static is built once, on the first call, and the same list then serves
    // every programme, which is why it is handed out by const reference.
    static const QStringList names {QStringLiteral("Тип транспорта"), QStringLiteral("АВИА"),
                                    QStringLiteral("АВТОБУС"), QStringLiteral("Ж/Д")};
    return names;
}

TPickObject *TpdTourTour::AviaTransfer()
{
    // The pick object is created by whoever asks first, whether that is calling code or a read of
    // the AviaTransfer property. Later calls return the same object, so a choice made in it is
    // kept. The programme is passed as its owner.
    if (!m_aviaTransfer)
        m_aviaTransfer = new TPickObject(this, TransferNames());
    return m_aviaTransfer;
}

// These macros supply the bodies for the SCS_REFN declarations in the header. They stand here
// because this file includes the headers of the referenced classes, while the class header only
// forward-declares them. A reference declared there needs its line here too, with the same names.
// The two timetable references are written out by hand below, since their setters do more than
// store.
SCS_REFN_IMPL(TpdTourTour, CountryID, Country, TpdCountry, m_country)
SCS_REFN_IMPL(TpdTourTour, ResortID, Resort, TpdCity, m_resort)
SCS_REFN_IMPL(TpdTourTour, CurrierID, Currier, TpdCurrier, m_currier)
SCS_REFN_IMPL(TpdTourTour, ProviderId, Provider, TpdOrg, m_provider)
SCS_REFN_IMPL(TpdTourTour, BaseNsiPlaceCategoriesId, BaseNsiPlaceCategories, TpdFormBaseNsi, m_baseNsiPlaceCategories)
SCS_REFN_IMPL(TpdTourTour, BaseNsiPlaceAccommodationId, BaseNsiPlaceAccommodation, TpdFormBaseNsi, m_baseNsiPlaceAccommodation)
SCS_REFN_IMPL(TpdTourTour, BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
SCS_REFN_IMPL(TpdTourTour, BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)
SCS_REFN_IMPL(TpdTourTour, BaseNsiCurrierTypeId, BaseNsiCurrierType, TpdFormBaseNsi, m_baseNsiCurrierType)
SCS_REFN_IMPL(TpdTourTour, BaseNsiTourTypeID, BaseNsiTourType, TpdFormBaseNsi, m_baseNsiTourType)
SCS_REFN_IMPL(TpdTourTour, BaseNsiTourRouteID, BaseNsiTourRoute, TpdFormBaseNsi, m_baseNsiTourRoute)
SCS_REFN_IMPL(TpdTourTour, BuildingId, Building, TpdBuilding, m_building)
SCS_REFN_IMPL(TpdTourTour, BaseNsiTransferToID, BaseNsiTransferTo, TpdFormBaseNsi, m_baseNsiTransferTo)
SCS_REFN_IMPL(TpdTourTour, AviaFlightOrigID, AviaFlightOrig, TpdFlight, m_aviaFlightOrig)
SCS_REFN_IMPL(TpdTourTour, AviaFlightDestID, AviaFlightDest, TpdFlight, m_aviaFlightDest)
TObjectID TpdTourTour::AviaFlightTimeTableOrigID() const
{
    // The method is const but ReferenceID is handed the id as a modifiable reference, hence the
    // cast. The pointer goes along with the id, so both halves of the reference are looked at
    // together.
    return ReferenceID(const_cast<TObjectID &>(m_aviaFlightTimeTableOrigId), m_aviaFlightTimeTableOrig);
}

TpdFlightsTimeTable *TpdTourTour::AviaFlightTimeTableOrig()
{
    return GetReference(m_aviaFlightTimeTableOrig, m_aviaFlightTimeTableOrigId);
}

// Choosing a schedule row for the outbound flight also fills in that flight's departure date and
// time.
void TpdTourTour::SetAviaFlightTimeTableOrigID(TObjectID v)
{
    // SetReference is evaluated first on purpose: the id is stored even when the programme is not
    // idle, and only the copying below is skipped. Swapping the two conditions would lose the id
    // in that state.
    if (!SetReference(m_aviaFlightTimeTableOrigId, m_aviaFlightTimeTableOrig, v) || !IsIdle())
        return;
    const TDateTime flight = AviaFlightTimeTableOrig()->FlightDate();
    // The same full value goes into both fields, with neither the day nor the time cut off. A
    // flight at 45000.25 leaves 45000.25 in the date and in the time, so the two must not be added
    // together to get a moment.
    SetAviaDatDeparture(flight);
    SetAviaTimeDeparture(flight);
}

TObjectID TpdTourTour::AviaFlightTimeTableDestID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_aviaFlightTimeTableDestId), m_aviaFlightTimeTableDest);
}

TpdFlightsTimeTable *TpdTourTour::AviaFlightTimeTableDest()
{
    return GetReference(m_aviaFlightTimeTableDest, m_aviaFlightTimeTableDestId);
}

// The counterpart for the return flight. It fills the arrival pair where the outbound setter fills
// the departure pair, so choosing one row leaves the values copied from the other untouched.
void TpdTourTour::SetAviaFlightTimeTableDestID(TObjectID v)
{
    if (!SetReference(m_aviaFlightTimeTableDestId, m_aviaFlightTimeTableDest, v) || !IsIdle())
        return;
    const TDateTime flight = AviaFlightTimeTableDest()->FlightDate();
    SetAviaDatArrival(flight);
    SetAviaTimeArrival(flight);
}

// The sign is dropped before storing, so -7 becomes 7. Check-out is then counted from DatDeparture
// as it stands at this moment: 45010 and 7 nights give 45017. Set the check-in before the nights
// when filling a programme in code.
void TpdTourTour::SetCountNight(int v)
{
    if (SetIntegerField(m_countNight, std::abs(v)) && IsIdle())
        SetDatArrival(plus(m_datDeparture, m_countNight));
}

void TpdTourTour::SetDaysInWay(int v)
{
    // The sign is dropped here as well, so -2 counts as two days on the way and cannot pull the
    // check-in before the departure.
    if (SetIntegerField(m_daysInWay, std::abs(v)) && IsIdle())
        recalcCheckIn();
}

void TpdTourTour::SetTimeFlight(TDateTime v)
{
    // The flight time enters the check-in sum as a part of a day: three hours are 0.125.
    if (SetDateTimeField(m_timeFlight, v) && IsIdle())
        recalcCheckIn();
}

void TpdTourTour::SetDatDeparture1(TDateTime v)
{
    if (SetDateTimeField(m_datDeparture1, v) && IsIdle()) {
        // The outbound arrival date starts out equal to the departure date, replacing whatever was
        // there. For a leg that ends on a later day, set DatArrival1 after DatDeparture1.
        SetDatArrival1(m_datDeparture1);
        recalcCheckIn();
    }
}

void TpdTourTour::SetTimeDeparture1(TDateTime v)
{
    // Only the time of the outbound leg has such a setter, because it is a term of the check-in
    // sum; TimeDeparture2 is not.
    if (SetDateTimeField(m_timeDeparture1, v) && IsIdle())
        recalcCheckIn();
}

void TpdTourTour::SetDatDeparture2(TDateTime v)
{
    // The return leg gets the same-day arrival as a starting value, but no recalculation: the
    // check-in depends on the outbound leg alone.
    if (SetDateTimeField(m_datDeparture2, v) && IsIdle())
        SetDatArrival2(m_datDeparture2);
}

void TpdTourTour::recalcCheckIn()
{
    // All terms are in days, so they add up directly. Leaving on 45000 at 18:00 (0.75), with one
    // day on the way and a three-hour flight (0.125), gives 45001.875, which is 21:00 on the next
    // day. The time of day stays in the fraction of DatDeparture; TimeDeparture is not touched.
    // The idle check is left to the calling setters, so a new caller has to make it too.
    SetDatDeparture(TDateTime(m_datDeparture1.value + m_timeDeparture1.value + m_daysInWay + m_timeFlight.value));
}

TpdTourTourList *TpdTourTourList::CreateByVoucherID(TFWObject *owner, TObjectID voucherId)
{
    // The first metaobject, unqualified, is that of this list class and the second is that of its
    // items. The static_cast relies on the first one being right, since nothing checks it at run
    // time. The voucher id travels as a double, which holds whole numbers exactly up to 2^53.
    return static_cast<TpdTourTourList *>(TPDList::CreateBySQLFile(&staticMetaObject, owner, &TpdTourTour::staticMetaObject,
                                                                   voucherId.toDouble(),
                                                                   QStringLiteral("VoucherID"),
                                                                   QStringLiteral("CreateByVoucherID")));
}

TdmTourTour::TdmTourTour(TDMSession *session)
    : TSQLObject3(session)
{
    // Each call below ties a property of the programme to a column of tour_tour. Properties are
    // given as strings, so the compiler does not notice a misspelt or renamed one; change the
    // Q_PROPERTY and its line here together.
    const QMetaObject *c = &TpdTourTour::staticMetaObject;
    // The dotted path goes through the pick object to its index, so the column keeps a number that
    // has meaning only together with TransferNames().
    AddField(c, QStringLiteral("AviaTransfer.ValueIndex"), QStringLiteral("AviaTransfer"));
    AddField(c, QStringLiteral("CountryID"), QStringLiteral("country_id"), QStringLiteral("COUNTRY"));
    AddField(c, QStringLiteral("ResortID"), QStringLiteral("resort_id"), QStringLiteral("CITY"));
    AddField(c, QStringLiteral("BegEndEng"), QStringLiteral("beg_end_eng"), QString(), 2000);
    AddField(c, QStringLiteral("EscortEng"), QStringLiteral("escort_eng"), QString(), 2000);
    AddField(c, QStringLiteral("TransportInfoEng"), QStringLiteral("transport_info_eng"), QString(), 2000);
    AddField(c, QStringLiteral("RazmeshInfoEng"), QStringLiteral("razmesh_info_eng"), QString(), 2000);
    AddField(c, QStringLiteral("FoodInfoEng"), QStringLiteral("food_info_eng"), QString(), 2000);
    AddField(c, QStringLiteral("AddUslugiEng"), QStringLiteral("add_uslugi_eng"), QString(), 2000);
    AddField(c, QStringLiteral("MarshrutEng"), QStringLiteral("marshrut_eng"), QString(), 250);
    AddField(c, QStringLiteral("BegEnd"), QStringLiteral("beg_end"), QString(), 2000);
    AddField(c, QStringLiteral("Escort"), QStringLiteral("escort"), QString(), 2000);
    AddField(c, QStringLiteral("TransportInfo"), QStringLiteral("transport_info"), QString(), 2000);
    AddField(c, QStringLiteral("RazmeshInfo"), QStringLiteral("razmesh_info"), QString(), 2000);
    AddField(c, QStringLiteral("FoodInfo"), QStringLiteral("food_info"), QString(), 2000);
    AddField(c, QStringLiteral("AddUslugi"), QStringLiteral("add_uslugi"), QString(), 2000);
    AddField(c, QStringLiteral("DatBso"), QStringLiteral("dat_bso"));
    AddField(c, QStringLiteral("Marshrut"), QStringLiteral("Marshrut"), QString(), 250);
    AddField(c, QStringLiteral("FlightTo"), QStringLiteral("Flight_To"), QString(), 50);
    AddField(c, QStringLiteral("FlightFrom"), QStringLiteral("Flight_From"), QString(), 50);
    AddField(c, QStringLiteral("RoutTo"), QStringLiteral("Rout_To"), QString(), 250);
    AddField(c, QStringLiteral("RoutFrom"), QStringLiteral("Rout_From"), QString(), 250);
    AddField(c, QStringLiteral("TimeFlight"), QStringLiteral("Time_Flight"));
    // a plain id until the vouchers' table exists: the reference comes with its foreign key
    AddField(c, QStringLiteral("VoucherID"), QStringLiteral("tour_voucher_id"));
    AddField(c, QStringLiteral("CurrierID"), QStringLiteral("currier_id"), QStringLiteral("currier"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("Attachment"), QStringLiteral("Attachment"), QString(), 250);
    AddField(c, QStringLiteral("ProviderId"), QStringLiteral("provider_id"), QStringLiteral("ORG"));
    // The BaseNsi ids share one table, BASE_NSI, so the table name does not tell them apart; the
    // column does. Some columns shorten the property name, as base_nsi_place_accomm_id does, so do
    // not derive one from the other.
    AddField(c, QStringLiteral("BaseNsiPlaceCategoriesId"), QStringLiteral("base_nsi_place_categories_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiPlaceAccommodationId"), QStringLiteral("base_nsi_place_accomm_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiPlaceTypeId"), QStringLiteral("base_nsi_place_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiFoodTypeId"), QStringLiteral("base_nsi_food_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiCurrierTypeId"), QStringLiteral("base_nsi_currier_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiTourTypeID"), QStringLiteral("base_nsi_tour_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiTourRouteID"), QStringLiteral("base_nsi_tour_route_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BuildingId"), QStringLiteral("building_id"), QStringLiteral("BUILDING"));
    AddField(c, QStringLiteral("BaseNsiTransferToID"), QStringLiteral("base_nsi_transfer_to_id"), QStringLiteral("BASE_NSI"));
    // Check-in and check-out are saved as well as the values they are derived from, which lets a
    // date corrected by hand survive. The setters of the nights, the days on the way and the
    // outbound leg would overwrite such a date if they ran on an idle programme while a row is
    // being read.
    AddField(c, QStringLiteral("DatDeparture"), QStringLiteral("dat_departure"));
    AddField(c, QStringLiteral("TimeDeparture"), QStringLiteral("time_departure"));
    AddField(c, QStringLiteral("DatArrival"), QStringLiteral("dat_arrival"));
    AddField(c, QStringLiteral("TimeArrival"), QStringLiteral("time_arrival"));
    AddField(c, QStringLiteral("TimeZone"), QStringLiteral("time_zone"));
    AddField(c, QStringLiteral("CountNight"), QStringLiteral("count_night"));
    AddField(c, QStringLiteral("DaysInWay"), QStringLiteral("days_in_way"));
    AddField(c, QStringLiteral("PointDeparture"), QStringLiteral("point_departure"), QString(), 250);
    AddField(c, QStringLiteral("AviaFlightOrigID"), QStringLiteral("avia_flight_orig_id"), QStringLiteral("flight"));
    AddField(c, QStringLiteral("AviaFlightDestID"), QStringLiteral("avia_flight_dest_id"), QStringLiteral("flight"));
    // The schedule rows themselves have no column here. What remains of such a choice after saving
    // is the dates and times copied into these four fields.
    AddField(c, QStringLiteral("AviaDatDeparture"), QStringLiteral("avia_dat_departure"));
    AddField(c, QStringLiteral("AviaTimeDeparture"), QStringLiteral("avia_time_departure"));
    AddField(c, QStringLiteral("AviaDatArrival"), QStringLiteral("avia_dat_arrival"));
    AddField(c, QStringLiteral("AviaTimeArrival"), QStringLiteral("avia_time_arrival"));
    AddField(c, QStringLiteral("RazmeshInfoDetail"), QStringLiteral("razmesh_info_detail"), QString(), 2000);
    AddField(c, QStringLiteral("InfoTour1"), QStringLiteral("info_tour_1"), QString(), 2000);
    AddField(c, QStringLiteral("InfoTour2"), QStringLiteral("info_tour_2"), QString(), 2000);
    AddField(c, QStringLiteral("InfoTour3"), QStringLiteral("info_tour_3"), QString(), 2000);
    AddField(c, QStringLiteral("DatDeparture1"), QStringLiteral("dat_departure1"));
    AddField(c, QStringLiteral("DatDeparture2"), QStringLiteral("dat_departure2"));
    AddField(c, QStringLiteral("DatArrival1"), QStringLiteral("dat_arrival1"));
    AddField(c, QStringLiteral("DatArrival2"), QStringLiteral("dat_arrival2"));
    AddField(c, QStringLiteral("TimeArrival1"), QStringLiteral("time_arrival1"));
    AddField(c, QStringLiteral("TimeArrival2"), QStringLiteral("time_arrival2"));
    AddField(c, QStringLiteral("TimeDeparture1"), QStringLiteral("time_departure1"));
    AddField(c, QStringLiteral("TimeDeparture2"), QStringLiteral("time_departure2"));
    AddField(c, QStringLiteral("IsTemplate"), QStringLiteral("is_template"));
    // ChangeTime and Owner are not among the properties TpdTourTour declares, so they have to come
    // from its base class.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
}
