// Small reference books: buildings and hotels, vehicles, delivery types, vehicle owners and
// purposes of acquisition, with their lists and mappers.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

// Forward declarations are enough for the pointers below and keep three headers out of the files
// that include this one.
class TpdCity;
class TpdFormBaseNsi;
class TpdOrg;
// The code that moc generates needs the complete types behind the pointer properties, such as City
// and Org. These lines add the headers to that generated code and not to this header.
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)

// A building or hotel of a city, with its category (a row of the small list "HOTEL_TYPE").
class TpdBuilding : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Adress READ Adress WRITE SetAdress)
    Q_PROPERTY(QString Floor READ Floor WRITE SetFloor)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString InfoUrl READ InfoUrl WRITE SetInfoUrl)
    Q_PROPERTY(QString Info1 READ Info1 WRITE SetInfo1)
    Q_PROPERTY(QString Info2 READ Info2 WRITE SetInfo2)
    Q_PROPERTY(QString Info3 READ Info3 WRITE SetInfo3)
    Q_PROPERTY(QString Info4 READ Info4 WRITE SetInfo4)
    Q_PROPERTY(QString Info5 READ Info5 WRITE SetInfo5)
    Q_PROPERTY(TObjectID CityID READ CityID WRITE SetCityID)
    Q_PROPERTY(TpdCity *City READ City)
    Q_PROPERTY(TObjectID BaseNsiHotelTypeId READ BaseNsiHotelTypeId WRITE SetBaseNsiHotelTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiHotelType READ BaseNsiHotelType)
public:
    // Q_INVOKABLE lets code that holds just the meta-object construct a building, so the
    // constructor must stay callable with an owner as its sole argument.
    Q_INVOKABLE explicit TpdBuilding(TFWObject *owner = nullptr);

    QString Adress() const { return m_adress; }
    void SetAdress(const QString &v) { SetStringField(m_adress, v); }
    QString Floor() const { return m_floor; }
    void SetFloor(const QString &v) { SetStringField(m_floor, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString InfoUrl() const { return m_infoUrl; }
    void SetInfoUrl(const QString &v) { SetStringField(m_infoUrl, v); }
    // The property number is one above the array index: Info1 uses m_infos[0], Info5 uses
    // m_infos[4].
    QString Info1() const { return m_infos[0]; }
    void SetInfo1(const QString &v) { SetStringField(m_infos[0], v); }
    QString Info2() const { return m_infos[1]; }
    void SetInfo2(const QString &v) { SetStringField(m_infos[1], v); }
    QString Info3() const { return m_infos[2]; }
    void SetInfo3(const QString &v) { SetStringField(m_infos[2], v); }
    QString Info4() const { return m_infos[3]; }
    void SetInfo4(const QString &v) { SetStringField(m_infos[3], v); }
    QString Info5() const { return m_infos[4]; }
    void SetInfo5(const QString &v) { SetStringField(m_infos[4], v); }
    // Not const, because the accessors of a reference hand the id and object members themselves to
    // the base-class helpers. Code that has a const building cannot call them.
    TObjectID CityID();
    void SetCityID(TObjectID v);
    // The property has no WRITE part: another city is chosen by setting CityID.
    TpdCity *City();
    // A null id means that no category is set; the id is the part that the mapper stores, in
    // base_nsi_hotel_type_id.
    TObjectID BaseNsiHotelTypeId();
    void SetBaseNsiHotelTypeId(TObjectID v);
    TpdFormBaseNsi *BaseNsiHotelType();

    // Answers which small list stands behind a property of this class, asked by property name. The
    // name is compared as text, so renaming BaseNsiHotelType breaks the link without a compile
    // error.
    void GetBaseNsiTable(const QString &kindName, QString &tableName) override;

private:
    QString m_adress;
    QString m_floor;
    QString m_info;
    QString m_name;
    QString m_infoUrl;
    // One slot for each of Info1 to Info5. A sixth text needs a larger array, a property with
    // accessors, and a higher loop bound in the constructor of TSQLBuilding.
    QString m_infos[5];
    // Null by default, so a new building belongs to no city until the id is set or a record is
    // read.
    TObjectID m_cityId;
    // Kept as a TPDObject, the type the reference helpers work with; City() casts it back. It must
    // therefore hold a TpdCity or null.
    TPDObject *m_city = nullptr;
    TObjectID m_hotelTypeId;
    // Belongs to m_hotelTypeId in the same way as m_city to m_cityId, and must hold a
    // TpdFormBaseNsi or null.
    TPDObject *m_hotelType = nullptr;
};

// Adds no state to TPDList; the class exists for its type and for the query that CreateByContract
// runs through TSQLBuilding.
class TpdBuildingList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBuildingList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The buildings that the contract of the organisation lists (table contract_doc).
    static TpdBuildingList *CreateByContract(TFWObject *owner, TObjectID orgId, TObjectID contractId);
};

// A vehicle of a carrier organisation, with its route kind (a row of the small list "TRANSFER_EXT").
class TpdCurrier : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Num READ Num WRITE SetNum)
    Q_PROPERTY(QString OwnerAuto READ OwnerAuto WRITE SetOwnerAuto)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID BaseNsiCurrierTypeId READ BaseNsiCurrierTypeId WRITE SetBaseNsiCurrierTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiCurrierType READ BaseNsiCurrierType)
    Q_PROPERTY(QString Auto READ Auto WRITE SetAuto)
public:
    Q_INVOKABLE explicit TpdCurrier(TFWObject *owner = nullptr);

    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString Num() const { return m_num; }
    void SetNum(const QString &v) { SetStringField(m_num, v); }
    QString OwnerAuto() const { return m_ownerAuto; }
    void SetOwnerAuto(const QString &v) { SetStringField(m_ownerAuto, v); }
    // Reference getters are not const here either, for the same reason as TpdBuilding::CityID().
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID BaseNsiCurrierTypeId();
    void SetBaseNsiCurrierTypeId(TObjectID v);
    // Read-only like Org(): the kind is changed through BaseNsiCurrierTypeId.
    TpdFormBaseNsi *BaseNsiCurrierType();
    QString Auto() const { return m_auto; }
    void SetAuto(const QString &v) { SetStringField(m_auto, v); }

private:
    QString m_info;
    QString m_num;
    QString m_ownerAuto;
    // The id of the carrier, stored in org_id; m_org is the object that goes with it and is null
    // in a new vehicle.
    TObjectID m_orgId;
    TPDObject *m_org = nullptr;
    // Pairs with m_type. These short names stand behind the properties BaseNsiCurrierTypeId and
    // BaseNsiCurrierType.
    TObjectID m_typeId;
    TPDObject *m_type = nullptr;
    QString m_auto;
};

// Has no factory of its own, so it is filled by the general means of TPDList.
class TpdCurrierList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCurrierList(TFWObject *owner = nullptr) : TPDList(owner) {}
};

// A delivery type; its code is its key.
class TpdTypeDostavka : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    Q_INVOKABLE explicit TpdTypeDostavka(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // A reference object the user types into loads the type of that code instead.
    QString Kod() const { return m_kod; }
    // The third argument sets this setter apart from the others in this header, which leave it
    // out; dropping it would turn the code into an ordinary text field.
    void SetKod(const QString &v) { SetStringField(m_kod, v, true); }

    // The key in the form the base class deals with, a variant holding the text of the code. This
    // getter, AssignKod and LoadByKodValue must agree on the same field.
    QVariant GetKodValue() const override { return m_kod; }
    // Goes through SetKod and does not write m_kod, so a key assigned by the framework is treated
    // like one set through the property. A number 5 becomes the text "5".
    void AssignKod(const QVariant &key) override { SetKod(key.toString()); }
    // Reads the first type of that code (letters compared in upper case).
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    // Compared in upper case when a type is looked up, but kept in the spelling it was given.
    QString m_kod;
};

class TpdTypeDostavkaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTypeDostavkaList(TFWObject *owner = nullptr) : TPDList(owner) {}
};

// The owner of a vehicle and the organisation receiving its loads.
class TpdOwnerAuto : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Automobile READ Automobile WRITE SetAutomobile)
    Q_PROPERTY(QString OrgOwnerAuto READ OrgOwnerAuto WRITE SetOrgOwnerAuto)
    Q_PROPERTY(TObjectID OrgPoluhId READ OrgPoluhId WRITE SetOrgPoluhId)
    Q_PROPERTY(TpdOrg *OrgPoluh READ OrgPoluh)
public:
    Q_INVOKABLE explicit TpdOwnerAuto(TFWObject *owner = nullptr);

    QString Automobile() const { return m_automobile; }
    void SetAutomobile(const QString &v) { SetStringField(m_automobile, v); }
    QString OrgOwnerAuto() const { return m_orgOwnerAuto; }
    void SetOrgOwnerAuto(const QString &v) { SetStringField(m_orgOwnerAuto, v); }
    // Null for an owner tied to no consignee; CreateByConsignee hands out such owners when an
    // organisation has none of its own.
    TObjectID OrgPoluhId();
    void SetOrgPoluhId(TObjectID v);
    TpdOrg *OrgPoluh();

private:
    QString m_automobile;
    QString m_orgOwnerAuto;
    // Must be passed to the helpers together with m_orgPoluh, which caches no meaning of its own:
    // without the id it does not tell what is stored.
    TObjectID m_orgPoluhId;
    TPDObject *m_orgPoluh = nullptr;
};

class TpdOwnerAutoList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOwnerAutoList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The owners whose consignee is the organisation; when it has none, the owners without one.
    static TpdOwnerAutoList *CreateByConsignee(TFWObject *owner, TObjectID orgId);
};

// A purpose of acquisition, of one organisation or of all.
class TpdObjectPriobretenia : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
public:
    Q_INVOKABLE explicit TpdObjectPriobretenia(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    // Null marks a purpose shared by organisations, which CreateByOrg uses as its substitute set.
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();

private:
    QString m_name;
    QString m_info;
    TObjectID m_orgId;
    // The object side of OrgId; Org() casts it to TpdOrg, so no other class may be put here.
    TPDObject *m_org = nullptr;
};

class TpdObjectPriobreteniaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdObjectPriobreteniaList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The purposes of the organisation; when it has none, the purposes without an organisation.
    static TpdObjectPriobreteniaList *CreateByOrg(TFWObject *owner, TObjectID orgId);
};

// --- mappers -------------------------------------------------------------------------------------

class TSQLBuilding : public TdmBaseNsi
{
    Q_OBJECT
public:
    // Takes a session, not an owner, unlike the domain classes. The base TdmBaseNsi goes with
    // TpdBuilding being a TpdBaseNsi.
    Q_INVOKABLE explicit TSQLBuilding(TDMSession *session);
    QString TableName() const override { return QStringLiteral("building"); }
    // OpenByContract writes this column name out in its SQL, so a change here has to be made there
    // too.
    QString IdFieldName() const override { return QStringLiteral("building_id"); }
    // Leaves the mapper opened on the matching rows, sorted by name; the caller reads them, as
    // CreateByContract does with Fill.
    void OpenByContract(TObjectID orgId, TObjectID contractId);
};

// Based on TSQLObject3, since TpdCurrier derives from plain TPDObject and not from TpdBaseNsi. It
// adds no query of its own.
class TSQLCurrier : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLCurrier(TDMSession *session);
    QString TableName() const override { return QStringLiteral("currier"); }
    QString IdFieldName() const override { return QStringLiteral("currier_id"); }
};

class TSQLTypeDostavka : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLTypeDostavka(TDMSession *session);
    QString TableName() const override { return QStringLiteral("st_type_dostavka"); }
    // Also spelled out in the sort order of OpenByKod.
    QString IdFieldName() const override { return QStringLiteral("st_type_dostavka_id"); }
    // Rows come sorted by key, so fetching just the first gives the same type each time even if a
    // code occurs twice.
    void OpenByKod(const QString &kod);
};

class TSQLOwnerAuto : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLOwnerAuto(TDMSession *session);
    QString TableName() const override { return QStringLiteral("owner_auto"); }
    // Also the sort column of the consignee query, which asks the mapper for it.
    QString IdFieldName() const override { return QStringLiteral("owner_auto_id"); }
    // The owners whose consignee is the organisation; a null id opens those without one.
    void OpenByConsignee(TObjectID orgId);
};

class TSQLObjectPriobretenia : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLObjectPriobretenia(TDMSession *session);
    QString TableName() const override { return QStringLiteral("object_priobretenia"); }
    // Supplies the sort column for OpenByOrg through openByReference.
    QString IdFieldName() const override { return QStringLiteral("object_priobretenia_id"); }
    // The purposes of the organisation; a null id opens those without one.
    void OpenByOrg(TObjectID orgId);
};

// Has to run before the lists and lookups of these classes are used, because they ask the session
// for a mapper by domain class.
void RegisterSmallListsClasses();
