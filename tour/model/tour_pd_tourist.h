// Tourists: each person stored once, found by passport number and shared by any number of
// vouchers, orders and booking requests through link rows that carry the main-tourist flag and
// the tourist's own price record.
#pragma once

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>
#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>

#include <functional>

class TPickObject;
class TpdCity;
class TpdCountry;
class TpdFormBaseNsi;
class TpdTourPrice;
class TpdTourVoucherList;
Q_MOC_INCLUDE(<core / model / fw_pick_object.h>)
Q_MOC_INCLUDE(<core / system / form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<refbooks / sprstd_city.h>)
Q_MOC_INCLUDE(<refbooks / sprstd_country.h>)
Q_MOC_INCLUDE(<tour / model / tour_pd_price.h>)
Q_MOC_INCLUDE(<tour / model / tour_pd_voucher.h>)

// The setters only store (the head of family refuses the tourist itself); the link operations
// write in the caller's transaction and never commit.
class TpdTourTourist : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString PostIndex READ PostIndex WRITE SetPostIndex)
    Q_PROPERTY(QString PostStreet READ PostStreet WRITE SetPostStreet)
    Q_PROPERTY(QString PostBuild READ PostBuild WRITE SetPostBuild)
    Q_PROPERTY(QString PostFlat READ PostFlat WRITE SetPostFlat)
    Q_PROPERTY(QString PassportEng READ PassportEng WRITE SetPassportEng)
    Q_PROPERTY(QString DopInfoEng READ DopInfoEng WRITE SetDopInfoEng)
    Q_PROPERTY(TObjectID TourId READ TourId WRITE SetTourId)
    Q_PROPERTY(QString Fio READ Fio WRITE SetFio)
    Q_PROPERTY(TDateTime BirthDat READ BirthDat WRITE SetBirthDat)
    Q_PROPERTY(QString Passport READ Passport WRITE SetPassport)
    Q_PROPERTY(QString DopInfo READ DopInfo WRITE SetDopInfo)
    Q_PROPERTY(TDateTime DatBso READ DatBso WRITE SetDatBso)
    Q_PROPERTY(QString NameFirst READ NameFirst WRITE SetNameFirst)
    Q_PROPERTY(QString NameLast READ NameLast WRITE SetNameLast)
    Q_PROPERTY(QString NameFirstEng READ NameFirstEng WRITE SetNameFirstEng)
    Q_PROPERTY(QString NameLastEng READ NameLastEng WRITE SetNameLastEng)
    Q_PROPERTY(TPickObject *Sex READ Sex)
    Q_PROPERTY(QString PasportNum READ PasportNum WRITE SetPasportNum)
    Q_PROPERTY(QString Comment READ Comment WRITE SetComment)
    Q_PROPERTY(TDateTime PasportDayMade READ PasportDayMade WRITE SetPasportDayMade)
    Q_PROPERTY(QString PasportDeliveryBy READ PasportDeliveryBy WRITE SetPasportDeliveryBy)
    Q_PROPERTY(TDateTime PasportDayEnd READ PasportDayEnd WRITE SetPasportDayEnd)
    Q_PROPERTY(TObjectID CountryID READ CountryID WRITE SetCountryID)
    Q_PROPERTY(TpdCountry *Country READ Country)
    Q_PROPERTY(TObjectID CityID READ CityID WRITE SetCityID)
    Q_PROPERTY(TpdCity *City READ City)
    Q_PROPERTY(QString Phone READ Phone WRITE SetPhone)
    Q_PROPERTY(QString PhoneCell READ PhoneCell WRITE SetPhoneCell)
    Q_PROPERTY(TObjectID ClientTypeID READ ClientTypeID WRITE SetClientTypeID)
    Q_PROPERTY(TpdFormBaseNsi *ClientType READ ClientType)
    Q_PROPERTY(TpdTourVoucherList *VoucherList READ VoucherList)
    Q_PROPERTY(QString AddressInfo READ AddressInfo)
    Q_PROPERTY(TpdTourPrice *Price READ Price)
    Q_PROPERTY(TObjectID ParentID READ ParentID WRITE SetParentID)
    Q_PROPERTY(TpdTourTourist *Parent READ Parent)
    Q_PROPERTY(QString NameFull READ NameFull)
    Q_PROPERTY(QString NameFullParent READ NameFullParent)
public:
    Q_INVOKABLE explicit TpdTourTourist(TFWObject *owner = nullptr);

    // The titles of Sex, index 0 ("MR") first.
    static const QStringList &SexNames();

    SCS_TEXT(PostIndex, m_postIndex)
    SCS_TEXT(PostStreet, m_postStreet)
    SCS_TEXT(PostBuild, m_postBuild)
    SCS_TEXT(PostFlat, m_postFlat)
    SCS_TEXT(PassportEng, m_passportEng)
    SCS_TEXT(DopInfoEng, m_dopInfoEng)
    // A voucher and a full name held in memory only.
    SCS_ID(TourId, m_tourId)
    SCS_TEXT(Fio, m_fio)
    SCS_DATE(BirthDat, m_birthDat)
    SCS_TEXT(Passport, m_passport)
    SCS_TEXT(DopInfo, m_dopInfo)
    SCS_DATE(DatBso, m_datBso)
    SCS_TEXT(NameFirst, m_nameFirst)
    SCS_TEXT(NameLast, m_nameLast)
    SCS_TEXT(NameFirstEng, m_nameFirstEng)
    SCS_TEXT(NameLastEng, m_nameLastEng)
    TPickObject *Sex() const { return m_sex; }
    SCS_TEXT(PasportNum, m_pasportNum)
    SCS_TEXT(Comment, m_comment)
    SCS_DATE(PasportDayMade, m_pasportDayMade)
    SCS_TEXT(PasportDeliveryBy, m_pasportDeliveryBy)
    SCS_DATE(PasportDayEnd, m_pasportDayEnd)
    SCS_REF(Country, TpdCountry, m_country)
    SCS_REF(City, TpdCity, m_city)
    SCS_TEXT(Phone, m_phone)
    SCS_TEXT(PhoneCell, m_phoneCell)
    SCS_REF(ClientType, TpdFormBaseNsi, m_clientType)
    // The vouchers the tourist is linked to, read on first use.
    TpdTourVoucherList *VoucherList();
    // The city's name, the postal code, street, house and flat joined by single blanks.
    QString AddressInfo();
    // The price of the tourist's link to the current voucher of VoucherList; none without one.
    TpdTourPrice *Price();
    TObjectID ParentID() const;
    // A tourist never becomes its own head of family: its own id is not stored.
    void SetParentID(TObjectID v);
    TpdTourTourist *Parent();
    QString NameFull() const { return m_nameLast + u' ' + m_nameFirst; }
    // "Выберите туриста" without a head of family.
    QString NameFullParent();

    // The passport number is the key.
    QVariant GetKodValue() const override { return m_pasportNum; }
    bool LoadByKodValue(const QVariant &key) override { return LoadByPasportNum(key.toString()); }

    // Reads the first stored tourist with the number; false (and nothing changed) when none.
    bool LoadByPasportNum(const QString &number);
    // Links the tourist to a voucher (or order), with a new price record in the currency
    // (the base currency for 0) and the sum; a tourist already linked keeps its link.
    void AddToVoucher(int mainFlag, TObjectID voucherId, double sum, TObjectID currencyId);
    // The same for a booking request.
    void AddToDemand(int mainFlag, TObjectID demandId, double sum, TObjectID currencyId);
    void DelFromVoucher(TObjectID voucherId);
    void DelFromDemand(TObjectID demandId);
    // Whether the tourist belongs to an order.
    bool CheckIsInOrder();
    static void ChangeMainTourist(TpdTourTourist *tourist, int isMain, TObjectID voucherId);
    static bool CheckIsMainTourist(TpdTourTourist *tourist, TObjectID voucherId);

private:
    void addLink(
        const QString &linkColumn, int mainFlag, TObjectID docId, double sum, TObjectID currencyId);

    QString m_postIndex;
    QString m_postStreet;
    QString m_postBuild;
    QString m_postFlat;
    QString m_passportEng;
    QString m_dopInfoEng;
    TObjectID m_tourId;
    QString m_fio;
    TDateTime m_birthDat;
    QString m_passport;
    QString m_dopInfo;
    TDateTime m_datBso;
    QString m_nameFirst;
    QString m_nameLast;
    QString m_nameFirstEng;
    QString m_nameLastEng;
    TPickObject *m_sex = nullptr;
    QString m_pasportNum;
    QString m_comment;
    TDateTime m_pasportDayMade;
    QString m_pasportDeliveryBy;
    TDateTime m_pasportDayEnd;
    TObjectID m_countryId;
    TpdCountry *m_country = nullptr;
    TObjectID m_cityId;
    TpdCity *m_city = nullptr;
    QString m_phone;
    QString m_phoneCell;
    TObjectID m_clientTypeId;
    TpdFormBaseNsi *m_clientType = nullptr;
    TpdTourVoucherList *m_voucherList = nullptr;
    TpdTourPrice *m_price = nullptr;
    bool m_priceRead = false;
    TObjectID m_parentId;
    TpdTourTourist *m_parent = nullptr;
};

class TpdTourTouristList : public TpdFlowDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourTouristList(TFWObject *owner = nullptr)
        : TpdFlowDocList(owner)
    {
        SetPDClass(&TpdTourTourist::staticMetaObject);
    }
    TpdTourTourist *Current() const { return static_cast<TpdTourTourist *>(GetCurrent()); }
    TpdTourTourist *ItemAt(int index) const { return static_cast<TpdTourTourist *>(Item(index)); }
    // The tourists linked to a voucher ("CreateByVoucherID") or to a booking request
    // ("CreateByDemandID").
    static TpdTourTouristList *CreateByVoucherID(TFWObject *owner, TObjectID voucherId);
    static TpdTourTouristList *CreateByDemandID(TFWObject *owner, TObjectID demandId);
    // The tourists whose last or first name is like the text, without regard to case.
    static TpdTourTouristList *CreateLikeName(TFWObject *owner, const QString &name);
};

class TdmTourTourist : public TSQLpdFlowDoc3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmTourTourist(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_tourist"); }
    QString IdFieldName() const override { return QStringLiteral("tour_tourist_id"); }
};

// Called by the link operations after they found no link and before they write one (tests use
// it to let a second desk link the same pair meanwhile); none by default.
std::function<void()> &TourLinkLookupHook();
