// Tour programmes ("Программа тура"): what a sold tour consists of (country, resort, hotel,
// room and meals, the outbound and return legs, check-in and check-out, the contract's texts).
// A programme belongs to one voucher or to none; one marked as a template is copied into the
// programmes of vouchers.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// Pointers are all this header needs, so forward declarations are enough and code that includes it
// does not pull in the reference books and flights.
class TPickObject;
class TpdBuilding;
class TpdCity;
class TpdCountry;
class TpdCurrier;
class TpdFlight;
class TpdFlightsTimeTable;
class TpdFormBaseNsi;
class TpdOrg;
// Qt's generated metaobject code needs the complete types behind pointer properties. These lines
// put the includes into that generated code only. A new property that points to a forward-declared
// class needs its header listed here as well.
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<avia/avia_flight.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_country.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_small_lists.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_flights_timetable.h>)

// The setters of the nights, the days on the way, the outbound leg and the chosen schedule
// rows derive the check-in and check-out and the flight dates, only while the programme is
// idle; every other setter only stores its value.
class TpdTourTour : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TPickObject *AviaTransfer READ AviaTransfer)
    Q_PROPERTY(TObjectID CountryID READ CountryID WRITE SetCountryID)
    Q_PROPERTY(TpdCountry *Country READ Country)
    Q_PROPERTY(TObjectID ResortID READ ResortID WRITE SetResortID)
    Q_PROPERTY(TpdCity *Resort READ Resort)
    Q_PROPERTY(QString BegEndEng READ BegEndEng WRITE SetBegEndEng)
    Q_PROPERTY(QString EscortEng READ EscortEng WRITE SetEscortEng)
    Q_PROPERTY(QString TransportInfoEng READ TransportInfoEng WRITE SetTransportInfoEng)
    Q_PROPERTY(QString RazmeshInfoEng READ RazmeshInfoEng WRITE SetRazmeshInfoEng)
    Q_PROPERTY(QString FoodInfoEng READ FoodInfoEng WRITE SetFoodInfoEng)
    Q_PROPERTY(QString AddUslugiEng READ AddUslugiEng WRITE SetAddUslugiEng)
    Q_PROPERTY(QString MarshrutEng READ MarshrutEng WRITE SetMarshrutEng)
    Q_PROPERTY(QString BegEnd READ BegEnd WRITE SetBegEnd)
    Q_PROPERTY(QString Escort READ Escort WRITE SetEscort)
    Q_PROPERTY(QString TransportInfo READ TransportInfo WRITE SetTransportInfo)
    Q_PROPERTY(QString RazmeshInfo READ RazmeshInfo WRITE SetRazmeshInfo)
    Q_PROPERTY(QString FoodInfo READ FoodInfo WRITE SetFoodInfo)
    Q_PROPERTY(QString AddUslugi READ AddUslugi WRITE SetAddUslugi)
    Q_PROPERTY(TDateTime DatBso READ DatBso WRITE SetDatBso)
    Q_PROPERTY(QString Marshrut READ Marshrut WRITE SetMarshrut)
    Q_PROPERTY(QString FlightTo READ FlightTo WRITE SetFlightTo)
    Q_PROPERTY(QString FlightFrom READ FlightFrom WRITE SetFlightFrom)
    Q_PROPERTY(QString RoutTo READ RoutTo WRITE SetRoutTo)
    Q_PROPERTY(QString RoutFrom READ RoutFrom WRITE SetRoutFrom)
    Q_PROPERTY(TDateTime TimeFlight READ TimeFlight WRITE SetTimeFlight)
    Q_PROPERTY(TObjectID VoucherID READ VoucherID WRITE SetVoucherID)
    Q_PROPERTY(TObjectID CurrierID READ CurrierID WRITE SetCurrierID)
    Q_PROPERTY(TpdCurrier *Currier READ Currier)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Attachment READ Attachment WRITE SetAttachment)
    Q_PROPERTY(TObjectID ProviderId READ ProviderId WRITE SetProviderId)
    Q_PROPERTY(TpdOrg *Provider READ Provider)
    Q_PROPERTY(TObjectID BaseNsiPlaceCategoriesId READ BaseNsiPlaceCategoriesId WRITE SetBaseNsiPlaceCategoriesId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceCategories READ BaseNsiPlaceCategories)
    Q_PROPERTY(TObjectID BaseNsiPlaceAccommodationId READ BaseNsiPlaceAccommodationId WRITE SetBaseNsiPlaceAccommodationId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceAccommodation READ BaseNsiPlaceAccommodation)
    Q_PROPERTY(TObjectID BaseNsiPlaceTypeId READ BaseNsiPlaceTypeId WRITE SetBaseNsiPlaceTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceType READ BaseNsiPlaceType)
    Q_PROPERTY(TObjectID BaseNsiFoodTypeId READ BaseNsiFoodTypeId WRITE SetBaseNsiFoodTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiFoodType READ BaseNsiFoodType)
    Q_PROPERTY(TObjectID BaseNsiCurrierTypeId READ BaseNsiCurrierTypeId WRITE SetBaseNsiCurrierTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiCurrierType READ BaseNsiCurrierType)
    Q_PROPERTY(TObjectID BaseNsiTourTypeID READ BaseNsiTourTypeID WRITE SetBaseNsiTourTypeID)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiTourType READ BaseNsiTourType)
    Q_PROPERTY(TObjectID BaseNsiTourRouteID READ BaseNsiTourRouteID WRITE SetBaseNsiTourRouteID)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiTourRoute READ BaseNsiTourRoute)
    Q_PROPERTY(TObjectID BuildingId READ BuildingId WRITE SetBuildingId)
    Q_PROPERTY(TpdBuilding *Building READ Building)
    Q_PROPERTY(TObjectID BaseNsiTransferToID READ BaseNsiTransferToID WRITE SetBaseNsiTransferToID)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiTransferTo READ BaseNsiTransferTo)
    Q_PROPERTY(TDateTime DatDeparture READ DatDeparture WRITE SetDatDeparture)
    Q_PROPERTY(TDateTime TimeDeparture READ TimeDeparture WRITE SetTimeDeparture)
    Q_PROPERTY(TDateTime DatArrival READ DatArrival WRITE SetDatArrival)
    Q_PROPERTY(TDateTime TimeArrival READ TimeArrival WRITE SetTimeArrival)
    Q_PROPERTY(int TimeZone READ TimeZone WRITE SetTimeZone)
    Q_PROPERTY(int CountNight READ CountNight WRITE SetCountNight)
    Q_PROPERTY(int DaysInWay READ DaysInWay WRITE SetDaysInWay)
    Q_PROPERTY(QString PointDeparture READ PointDeparture WRITE SetPointDeparture)
    Q_PROPERTY(TObjectID AviaFlightOrigID READ AviaFlightOrigID WRITE SetAviaFlightOrigID)
    Q_PROPERTY(TpdFlight *AviaFlightOrig READ AviaFlightOrig)
    Q_PROPERTY(TObjectID AviaFlightDestID READ AviaFlightDestID WRITE SetAviaFlightDestID)
    Q_PROPERTY(TpdFlight *AviaFlightDest READ AviaFlightDest)
    Q_PROPERTY(TDateTime AviaDatDeparture READ AviaDatDeparture WRITE SetAviaDatDeparture)
    Q_PROPERTY(TDateTime AviaTimeDeparture READ AviaTimeDeparture WRITE SetAviaTimeDeparture)
    Q_PROPERTY(TDateTime AviaDatArrival READ AviaDatArrival WRITE SetAviaDatArrival)
    Q_PROPERTY(TDateTime AviaTimeArrival READ AviaTimeArrival WRITE SetAviaTimeArrival)
    Q_PROPERTY(QString RazmeshInfoDetail READ RazmeshInfoDetail WRITE SetRazmeshInfoDetail)
    Q_PROPERTY(QString InfoTour1 READ InfoTour1 WRITE SetInfoTour1)
    Q_PROPERTY(QString InfoTour2 READ InfoTour2 WRITE SetInfoTour2)
    Q_PROPERTY(QString InfoTour3 READ InfoTour3 WRITE SetInfoTour3)
    Q_PROPERTY(TDateTime DatDeparture1 READ DatDeparture1 WRITE SetDatDeparture1)
    Q_PROPERTY(TDateTime DatDeparture2 READ DatDeparture2 WRITE SetDatDeparture2)
    Q_PROPERTY(TDateTime DatArrival1 READ DatArrival1 WRITE SetDatArrival1)
    Q_PROPERTY(TDateTime DatArrival2 READ DatArrival2 WRITE SetDatArrival2)
    Q_PROPERTY(TDateTime TimeArrival1 READ TimeArrival1 WRITE SetTimeArrival1)
    Q_PROPERTY(TDateTime TimeArrival2 READ TimeArrival2 WRITE SetTimeArrival2)
    Q_PROPERTY(TDateTime TimeDeparture1 READ TimeDeparture1 WRITE SetTimeDeparture1)
    Q_PROPERTY(TDateTime TimeDeparture2 READ TimeDeparture2 WRITE SetTimeDeparture2)
    Q_PROPERTY(int IsTemplate READ IsTemplate WRITE SetIsTemplate)
    Q_PROPERTY(TObjectID AviaFlightTimeTableOrigID READ AviaFlightTimeTableOrigID WRITE SetAviaFlightTimeTableOrigID)
    Q_PROPERTY(TpdFlightsTimeTable *AviaFlightTimeTableOrig READ AviaFlightTimeTableOrig)
    Q_PROPERTY(TObjectID AviaFlightTimeTableDestID READ AviaFlightTimeTableDestID WRITE SetAviaFlightTimeTableDestID)
    Q_PROPERTY(TpdFlightsTimeTable *AviaFlightTimeTableDest READ AviaFlightTimeTableDest)
public:
    // Q_INVOKABLE lets the object be created through its metaobject, which is how the list and the
    // mapper refer to this class. Members without a default constructor value of their own are set
    // by the initialisers at their declarations, so a member added below needs one too if it is a
    // pointer or a number.
    Q_INVOKABLE explicit TpdTourTour(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The transport kinds of AviaTransfer, index 0 first.
    static const QStringList &TransferNames();

    // Made on first use with the four kinds of transport; index 0 none chosen.
    TPickObject *AviaTransfer();
    // SCS_REFN declares a reference as an id and an object, and the bodies are in the .cpp. The
    // macro gets only the pointer member; the id member beside it carries the same name with Id
    // added, as in m_country and m_countryId, so keep to that pattern. The accessor names have to
    // match the Q_PROPERTY lines above.
    SCS_REFN(CountryID, Country, TpdCountry, m_country)
    SCS_REFN(ResortID, Resort, TpdCity, m_resort)
    SCS_TEXT(BegEndEng, m_begEndEng)
    SCS_TEXT(EscortEng, m_escortEng)
    SCS_TEXT(TransportInfoEng, m_transportInfoEng)
    SCS_TEXT(RazmeshInfoEng, m_razmeshInfoEng)
    SCS_TEXT(FoodInfoEng, m_foodInfoEng)
    SCS_TEXT(AddUslugiEng, m_addUslugiEng)
    SCS_TEXT(MarshrutEng, m_marshrutEng)
    SCS_TEXT(BegEnd, m_begEnd)
    SCS_TEXT(Escort, m_escort)
    SCS_TEXT(TransportInfo, m_transportInfo)
    SCS_TEXT(RazmeshInfo, m_razmeshInfo)
    SCS_TEXT(FoodInfo, m_foodInfo)
    SCS_TEXT(AddUslugi, m_addUslugi)
    SCS_DATE(DatBso, m_datBso)
    SCS_TEXT(Marshrut, m_marshrut)
    SCS_TEXT(FlightTo, m_flightTo)
    SCS_TEXT(FlightFrom, m_flightFrom)
    SCS_TEXT(RoutTo, m_routTo)
    SCS_TEXT(RoutFrom, m_routFrom)
    TDateTime TimeFlight() const { return m_timeFlight; }
    // Written out instead of using SCS_DATE because the value is a term of the check-in: on an
    // idle programme, a change from 0.125 to 0.25 moves DatDeparture three hours later.
    void SetTimeFlight(TDateTime v);
    // The voucher the programme belongs to; 0 for a programme of no voucher.
    SCS_ID(VoucherID, m_voucherID)
    SCS_REFN(CurrierID, Currier, TpdCurrier, m_currier)
    SCS_TEXT(Name, m_name)
    SCS_TEXT(Attachment, m_attachment)
    SCS_REFN(ProviderId, Provider, TpdOrg, m_provider)
    SCS_REFN(BaseNsiPlaceCategoriesId, BaseNsiPlaceCategories, TpdFormBaseNsi, m_baseNsiPlaceCategories)
    SCS_REFN(BaseNsiPlaceAccommodationId, BaseNsiPlaceAccommodation, TpdFormBaseNsi, m_baseNsiPlaceAccommodation)
    SCS_REFN(BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
    SCS_REFN(BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)
    SCS_REFN(BaseNsiCurrierTypeId, BaseNsiCurrierType, TpdFormBaseNsi, m_baseNsiCurrierType)
    SCS_REFN(BaseNsiTourTypeID, BaseNsiTourType, TpdFormBaseNsi, m_baseNsiTourType)
    SCS_REFN(BaseNsiTourRouteID, BaseNsiTourRoute, TpdFormBaseNsi, m_baseNsiTourRoute)
    SCS_REFN(BuildingId, Building, TpdBuilding, m_building)
    SCS_REFN(BaseNsiTransferToID, BaseNsiTransferTo, TpdFormBaseNsi, m_baseNsiTransferTo)
    SCS_DATE(DatDeparture, m_datDeparture)
    SCS_DATE(TimeDeparture, m_timeDeparture)
    SCS_DATE(DatArrival, m_datArrival)
    SCS_DATE(TimeArrival, m_timeArrival)
    SCS_INT(TimeZone, m_timeZone)
    int CountNight() const { return m_countNight; }
    // Also moves the check-out on an idle programme, counting from the current DatDeparture.
    // Negative input is taken by its size.
    void SetCountNight(int v);
    int DaysInWay() const { return m_daysInWay; }
    // Also moves the check-in on an idle programme, one whole day for each day on the way. The
    // check-out is not recounted by this call.
    void SetDaysInWay(int v);
    SCS_TEXT(PointDeparture, m_pointDeparture)
    SCS_REFN(AviaFlightOrigID, AviaFlightOrig, TpdFlight, m_aviaFlightOrig)
    SCS_REFN(AviaFlightDestID, AviaFlightDest, TpdFlight, m_aviaFlightDest)
    SCS_DATE(AviaDatDeparture, m_aviaDatDeparture)
    SCS_DATE(AviaTimeDeparture, m_aviaTimeDeparture)
    SCS_DATE(AviaDatArrival, m_aviaDatArrival)
    SCS_DATE(AviaTimeArrival, m_aviaTimeArrival)
    SCS_TEXT(RazmeshInfoDetail, m_razmeshInfoDetail)
    SCS_TEXT(InfoTour1, m_infoTour1)
    SCS_TEXT(InfoTour2, m_infoTour2)
    SCS_TEXT(InfoTour3, m_infoTour3)
    TDateTime DatDeparture1() const { return m_datDeparture1; }
    // On an idle programme this resets DatArrival1 to the same day and recalculates the check-in,
    // so call it before setting either of those by hand.
    void SetDatDeparture1(TDateTime v);
    TDateTime DatDeparture2() const { return m_datDeparture2; }
    // On an idle programme this resets DatArrival2 to the same day. Check-in and check-out stay as
    // they are.
    void SetDatDeparture2(TDateTime v);
    // The arrival dates can be set freely, but the next change of the matching departure date on
    // an idle programme replaces them.
    SCS_DATE(DatArrival1, m_datArrival1)
    SCS_DATE(DatArrival2, m_datArrival2)
    SCS_DATE(TimeArrival1, m_timeArrival1)
    SCS_DATE(TimeArrival2, m_timeArrival2)
    TDateTime TimeDeparture1() const { return m_timeDeparture1; }
    // Moves the check-in on an idle programme. Pass only the part of a day, such as 0.75 for
    // 18:00: the value is added to DatDeparture1, so a full date here would count the days twice.
    void SetTimeDeparture1(TDateTime v);
    // Unlike TimeDeparture1 this one is only stored, since the return leg has no part in the
    // check-in.
    SCS_DATE(TimeDeparture2, m_timeDeparture2)
    SCS_INT(IsTemplate, m_isTemplate)

    // Schedule rows chosen for the two legs, kept in memory only: choosing one copies its
    // flight date into both the date and the time of the leg.
    SCS_REFN(AviaFlightTimeTableOrigID, AviaFlightTimeTableOrig, TpdFlightsTimeTable, m_aviaFlightTimeTableOrig)
    SCS_REFN(AviaFlightTimeTableDestID, AviaFlightTimeTableDest, TpdFlightsTimeTable, m_aviaFlightTimeTableDest)

private:
    // DatDeparture := DatDeparture1 + TimeDeparture1 + DaysInWay + TimeFlight.
    void recalcCheckIn();

    // Null until AviaTransfer() is first called, so go through that method and not through the
    // member, inside the class too.
    TPickObject *m_aviaTransfer = nullptr;
    // From here on a reference takes two members, the id and the object it stands for. TdmTourTour
    // maps the id to a column and never the pointer, so the id is what is saved.
    TObjectID m_countryId;
    TpdCountry *m_country = nullptr;
    TObjectID m_resortId;
    TpdCity *m_resort = nullptr;
    // The seven texts ending in Eng each have a counterpart without the suffix further down. The
    // two are separate values with separate columns: setting one does not fill or clear the other.
    QString m_begEndEng;
    QString m_escortEng;
    QString m_transportInfoEng;
    QString m_razmeshInfoEng;
    QString m_foodInfoEng;
    QString m_addUslugiEng;
    QString m_marshrutEng;
    QString m_begEnd;
    QString m_escort;
    QString m_transportInfo;
    QString m_razmeshInfo;
    QString m_foodInfo;
    QString m_addUslugi;
    TDateTime m_datBso;
    QString m_marshrut;
    QString m_flightTo;
    QString m_flightFrom;
    QString m_routTo;
    QString m_routFrom;
    // A duration in days, not a moment: half a day is 0.5.
    TDateTime m_timeFlight;
    // There is no object pointer next to this id, unlike the other references: the voucher is
    // known to a programme by number only, and CreateByVoucherID finds programmes by it.
    TObjectID m_voucherID;
    TObjectID m_currierId;
    TpdCurrier *m_currier = nullptr;
    QString m_name;
    QString m_attachment;
    TObjectID m_providerId;
    TpdOrg *m_provider = nullptr;
    TObjectID m_baseNsiPlaceCategoriesId;
    TpdFormBaseNsi *m_baseNsiPlaceCategories = nullptr;
    TObjectID m_baseNsiPlaceAccommodationId;
    TpdFormBaseNsi *m_baseNsiPlaceAccommodation = nullptr;
    TObjectID m_baseNsiPlaceTypeId;
    TpdFormBaseNsi *m_baseNsiPlaceType = nullptr;
    TObjectID m_baseNsiFoodTypeId;
    TpdFormBaseNsi *m_baseNsiFoodType = nullptr;
    TObjectID m_baseNsiCurrierTypeId;
    TpdFormBaseNsi *m_baseNsiCurrierType = nullptr;
    TObjectID m_baseNsiTourTypeId;
    TpdFormBaseNsi *m_baseNsiTourType = nullptr;
    TObjectID m_baseNsiTourRouteId;
    TpdFormBaseNsi *m_baseNsiTourRoute = nullptr;
    TObjectID m_buildingId;
    TpdBuilding *m_building = nullptr;
    TObjectID m_baseNsiTransferToId;
    TpdFormBaseNsi *m_baseNsiTransferTo = nullptr;
    // The check-in, in spite of its name; the departure of the outbound leg is m_datDeparture1.
    // recalcCheckIn() writes it with the time of day in the fraction. A date set by hand holds
    // until the next change of one of the four terms on an idle programme.
    TDateTime m_datDeparture;
    // Kept apart from the fraction of m_datDeparture: recalcCheckIn() does not update it.
    TDateTime m_timeDeparture;
    // The check-out, which SetCountNight() derives from m_datDeparture.
    TDateTime m_datArrival;
    TDateTime m_timeArrival;
    // Stored with the row but not a term of the check-in sum.
    int m_timeZone = 0;
    // Whole nights between check-in and check-out, as last given to SetCountNight(). Setting the
    // check-out directly does not change this number.
    int m_countNight = 0;
    // Whole days added between the outbound departure and the check-in; 0 leaves only the
    // departure time and the flight time to add.
    int m_daysInWay = 0;
    QString m_pointDeparture;
    TObjectID m_aviaFlightOrigId;
    TpdFlight *m_aviaFlightOrig = nullptr;
    TObjectID m_aviaFlightDestId;
    TpdFlight *m_aviaFlightDest = nullptr;
    // The four flight values can be entered directly or copied from a chosen schedule row. After
    // such a copy the date and the time of a flight hold the same full value, so take the day from
    // one and the fraction from the other.
    TDateTime m_aviaDatDeparture;
    TDateTime m_aviaTimeDeparture;
    TDateTime m_aviaDatArrival;
    TDateTime m_aviaTimeArrival;
    QString m_razmeshInfoDetail;
    QString m_infoTour1;
    QString m_infoTour2;
    QString m_infoTour3;
    // The suffix 1 marks the outbound leg and 2 the return leg. Of these eight values only
    // m_datDeparture1 and m_timeDeparture1 go into the check-in.
    TDateTime m_datDeparture1;
    TDateTime m_datDeparture2;
    TDateTime m_datArrival1;
    TDateTime m_datArrival2;
    TDateTime m_timeArrival1;
    TDateTime m_timeArrival2;
    TDateTime m_timeDeparture1;
    TDateTime m_timeDeparture2;
    // An int and not a bool, as its property and column are read and written as a number. A new
    // programme starts as 0, not a template.
    int m_isTemplate = 0;
    // Not mapped to a column, so after a programme is read back these references are not restored
    // although the dates copied from them are. Do not take an empty id as a sign that no flight
    // dates were set.
    TObjectID m_aviaFlightTimeTableOrigId;
    TpdFlightsTimeTable *m_aviaFlightTimeTableOrig = nullptr;
    TObjectID m_aviaFlightTimeTableDestId;
    TpdFlightsTimeTable *m_aviaFlightTimeTableDest = nullptr;
};

// A list of programmes that adds types to the general TPDList: its accessors return TpdTourTour,
// so callers need no casts. That rests on the item class set in the constructor.
class TpdTourTourList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourTourList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        // Tells the base list which class its items have. GetCurrent() and ItemAt() cast without a
        // check, so a different class here would make their results invalid.
        SetPDClass(&TpdTourTour::staticMetaObject);
    }
    // Hides the base method to narrow the result type. A null pointer from the base stays null
    // after the cast, so callers can test for it.
    TpdTourTour *GetCurrent() const { return static_cast<TpdTourTour *>(TPDList::GetCurrent()); }
    // The index is passed on as it is; how one outside the list is treated is decided by Item().
    TpdTourTour *ItemAt(int index) const { return static_cast<TpdTourTour *>(Item(index)); }
    // The programmes of a voucher (named list "CreateByVoucherID").
    static TpdTourTourList *CreateByVoucherID(TFWObject *owner, TObjectID voucherId);
};

// The mapper between TpdTourTour and its table. The constructor builds the list of property and
// column pairs, and the two overrides name the table and its key, so together they describe a
// whole row to the base class.
class TdmTourTour : public TSQLObject3
{
    Q_OBJECT
public:
    // The session goes straight to the base class; the constructor itself only registers fields.
    // Q_INVOKABLE makes it callable through the metaobject, for which the parameter type has to
    // stay as it is.
    Q_INVOKABLE explicit TdmTourTour(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_tour"); }
    // The key column is given only here and has no AddField line in the constructor, so a renamed
    // key has to be changed in this place.
    QString IdFieldName() const override { return QStringLiteral("tour_tour_id"); }
};
