// Hotel price documents and special offers ("СПО"): one hotel of one resort from one receiving
// party in one currency, with room-variant lines, their price periods (costs), discounts and
// surcharges, hotel services and per-place prices. An offer is a copy of a price document in
// the offers' business process that names its origin in RootId.
#pragma once

#include <sales/model/scs_fields.h>

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdBuilding;
class TpdCity;
class TpdCountry;
class TpdEDIZ;
class TpdFormBaseNsi;
class TpdOrg;
class TpdTourPriceSetting;
class TpdTourSpoDiscountsList;
class TpdTourSpoLine;
class TpdTourSpoLineCosts;
class TpdTourSpoLineCostsList;
class TpdTourSpoLineList;
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_city.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_country.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_small_lists.h>)
Q_MOC_INCLUDE(<tour/model/tour_pd_price.h>)

// The document. Its discounts, hotel services and report rows are read on first use and kept
// for the object's life.
class TpdTourSpo : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "СПО")
    Q_PROPERTY(TObjectID ProviderId READ ProviderId WRITE SetProviderId)
    Q_PROPERTY(TpdOrg *Provider READ Provider)
    Q_PROPERTY(TObjectID CountryId READ CountryId WRITE SetCountryId)
    Q_PROPERTY(TpdCountry *Country READ Country)
    Q_PROPERTY(TObjectID ResortId READ ResortId WRITE SetResortId)
    Q_PROPERTY(TpdCity *Resort READ Resort)
    Q_PROPERTY(TObjectID BuildingId READ BuildingId WRITE SetBuildingId)
    Q_PROPERTY(TpdBuilding *Building READ Building)
    Q_PROPERTY(QString Attachment READ Attachment WRITE SetAttachment)
    Q_PROPERTY(QString ExcelFile READ ExcelFile WRITE SetExcelFile)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString ErrorInfo READ ErrorInfo WRITE SetErrorInfo)
    Q_PROPERTY(QString PriceColumns READ PriceColumns WRITE SetPriceColumns)
    Q_PROPERTY(TObjectID ExcelTemplateId READ ExcelTemplateId WRITE SetExcelTemplateId)
    Q_PROPERTY(TpdFormBaseNsi *ExcelTemplate READ ExcelTemplate)
    Q_PROPERTY(QString ExcelTemplates READ ExcelTemplates WRITE SetExcelTemplates)
    Q_PROPERTY(TDateTime SeasonYear READ SeasonYear WRITE SetSeasonYear)
    Q_PROPERTY(QString SeasonDescr READ SeasonDescr WRITE SetSeasonDescr)
    Q_PROPERTY(TObjectID RootId READ RootId WRITE SetRootId)
    Q_PROPERTY(TpdTourSpo *Root READ Root)
    Q_PROPERTY(TpdTourSpoDiscountsList *DiscountsList READ DiscountsList)
    Q_PROPERTY(TpdTourSpoDiscountsList *HotelServicesList READ HotelServicesList)
    Q_PROPERTY(TpdTourSpoLineList *AllList READ AllList)
public:
    Q_INVOKABLE explicit TpdTourSpo(TFWObject *owner = nullptr) : TpdFlowDocCur(owner) { }

    const QMetaObject *LineClass() const override;
    TpdTourSpoLine *Line(int index);

    SCS_REFN(ProviderId, Provider, TpdOrg, m_provider)
    SCS_REFN(CountryId, Country, TpdCountry, m_country)
    SCS_REFN(ResortId, Resort, TpdCity, m_resort)
    SCS_REFN(BuildingId, Building, TpdBuilding, m_building)
    SCS_TEXT(Attachment, m_attachment)
    SCS_TEXT(ExcelFile, m_excelFile)
    SCS_TEXT(Info, m_info)
    SCS_TEXT(ErrorInfo, m_errorInfo)
    // Ten headings of the per-place price columns, each followed by ";".
    SCS_TEXT(PriceColumns, m_priceColumns)
    SCS_REFN(ExcelTemplateId, ExcelTemplate, TpdFormBaseNsi, m_excelTemplate)
    SCS_TEXT(ExcelTemplates, m_excelTemplates)
    SCS_DATE(SeasonYear, m_seasonYear)
    SCS_TEXT(SeasonDescr, m_seasonDescr)
    SCS_REFN(RootId, Root, TpdTourSpo, m_root)

    // The discounts and surcharges (rows without a hotel service).
    TpdTourSpoDiscountsList *DiscountsList();
    // The hotel services (rows that name one).
    TpdTourSpoDiscountsList *HotelServicesList();
    // One line row per cost of the document, as the report and the view sheet list them.
    TpdTourSpoLineList *AllList();

    // The engine's copy of the fields (status 1), then the source's lines with their costs, its
    // discounts, hotel services and per-place prices as new rows of this stored document.
    void CopyFrom(TPDObject *source) override;
    // Discounts, hotel services, the lines' costs and the per-place prices, then the lines and
    // the document, in the caller's transaction.
    void Delete() override;

private:
    TpdTourSpoDiscountsList *cachedList(TpdTourSpoDiscountsList *&list, const QString &queryName);
    void dropCaches();

    TObjectID m_providerId;
    TpdOrg *m_provider = nullptr;
    TObjectID m_countryId;
    TpdCountry *m_country = nullptr;
    TObjectID m_resortId;
    TpdCity *m_resort = nullptr;
    TObjectID m_buildingId;
    TpdBuilding *m_building = nullptr;
    QString m_attachment;
    QString m_excelFile;
    QString m_info;
    QString m_errorInfo;
    QString m_priceColumns;
    TObjectID m_excelTemplateId;
    TpdFormBaseNsi *m_excelTemplate = nullptr;
    QString m_excelTemplates;
    TDateTime m_seasonYear;
    QString m_seasonDescr;
    TObjectID m_rootId;
    TpdTourSpo *m_root = nullptr;
    TpdTourSpoDiscountsList *m_discounts = nullptr;
    TpdTourSpoDiscountsList *m_hotelServices = nullptr;
    TpdTourSpoLineList *m_all = nullptr;
};

// A room variant of a document with its price periods.
class TpdTourSpoLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID BaseNsiPlaceTypeId READ BaseNsiPlaceTypeId WRITE SetBaseNsiPlaceTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceType READ BaseNsiPlaceType)
    Q_PROPERTY(TObjectID BaseNsiPlaceCategoriesId READ BaseNsiPlaceCategoriesId WRITE SetBaseNsiPlaceCategoriesId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceCategories READ BaseNsiPlaceCategories)
    Q_PROPERTY(TObjectID BaseNsiPlaceAccommodationId READ BaseNsiPlaceAccommodationId WRITE SetBaseNsiPlaceAccommodationId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceAccommodation READ BaseNsiPlaceAccommodation)
    Q_PROPERTY(TObjectID BaseNsiFoodTypeId READ BaseNsiFoodTypeId WRITE SetBaseNsiFoodTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiFoodType READ BaseNsiFoodType)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Info2 READ Info2 WRITE SetInfo2)
    Q_PROPERTY(TpdTourSpoLineCostsList *CostsList READ CostsList)
public:
    Q_INVOKABLE explicit TpdTourSpoLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }

    const QMetaObject *DocClass() const override;
    TpdTourSpo *Spo() { return qobject_cast<TpdTourSpo *>(Doc()); }

    SCS_REFN(BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
    SCS_REFN(BaseNsiPlaceCategoriesId, BaseNsiPlaceCategories, TpdFormBaseNsi, m_baseNsiPlaceCategories)
    SCS_REFN(BaseNsiPlaceAccommodationId, BaseNsiPlaceAccommodation, TpdFormBaseNsi, m_baseNsiPlaceAccommodation)
    SCS_REFN(BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)
    SCS_TEXT(Info, m_info)
    SCS_TEXT(Info2, m_info2)

    // The price periods, read on first use and kept.
    TpdTourSpoLineCostsList *CostsList();

    // A line with costs asks "Удалить вместе с вложениями?" while idle: Yes deletes the costs
    // and the line, No nothing. A line without costs is deleted at once.
    void Delete() override;
    // This new line made a saved copy of the source, with a saved copy of each of its costs
    // (dates and price; no price setting).
    void CopyFromWithCosts(TpdTourSpoLine *source);

private:
    TObjectID m_baseNsiPlaceTypeId;
    TpdFormBaseNsi *m_baseNsiPlaceType = nullptr;
    TObjectID m_baseNsiPlaceCategoriesId;
    TpdFormBaseNsi *m_baseNsiPlaceCategories = nullptr;
    TObjectID m_baseNsiPlaceAccommodationId;
    TpdFormBaseNsi *m_baseNsiPlaceAccommodation = nullptr;
    TObjectID m_baseNsiFoodTypeId;
    TpdFormBaseNsi *m_baseNsiFoodType = nullptr;
    QString m_info;
    QString m_info2;
    TpdTourSpoLineCostsList *m_costs = nullptr;
};

// A price period of a line. While idle: an empty start or end date is refused, so is a start
// after the end; the price is rounded to the digits of the document's currency and a price of
// 0 is refused. A refused value stays in the object.
class TpdTourSpoLineCosts : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID SpoLineId READ SpoLineId WRITE SetSpoLineId)
    Q_PROPERTY(TpdTourSpoLine *SpoLine READ SpoLine)
    Q_PROPERTY(TObjectID TourPriceSettingId READ TourPriceSettingId WRITE SetTourPriceSettingId)
    Q_PROPERTY(TpdTourPriceSetting *TourPriceSetting READ TourPriceSetting)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
public:
    Q_INVOKABLE explicit TpdTourSpoLineCosts(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_REFN(SpoLineId, SpoLine, TpdTourSpoLine, m_spoLine)
    SCS_REFN(TourPriceSettingId, TourPriceSetting, TpdTourPriceSetting, m_tourPriceSetting)
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v);
    double Psum() const { return m_psum; }
    void SetPsum(double v);

private:
    // The line whose costs list holds the cost, else the line of SpoLineId.
    TpdTourSpoLine *owningLine();

    TObjectID m_spoLineId;
    TpdTourSpoLine *m_spoLine = nullptr;
    TObjectID m_tourPriceSettingId;
    TpdTourPriceSetting *m_tourPriceSetting = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    double m_psum = 0;
};

// A discount or surcharge (names a discount kind) or a hotel service (names a hotel service) of
// a document. While idle a start after the end is refused, and a start given while the end is
// empty becomes the end as well.
class TpdTourSpoDiscounts : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID TourSpoId READ TourSpoId WRITE SetTourSpoId)
    Q_PROPERTY(TpdTourSpo *TourSpo READ TourSpo)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TObjectID BaseNsiDiscountTypeId READ BaseNsiDiscountTypeId WRITE SetBaseNsiDiscountTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiDiscountType READ BaseNsiDiscountType)
    Q_PROPERTY(TObjectID BaseNsiHotelServiceId READ BaseNsiHotelServiceId WRITE SetBaseNsiHotelServiceId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiHotelService READ BaseNsiHotelService)
    Q_PROPERTY(double Discount READ Discount WRITE SetDiscount)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
    Q_PROPERTY(int Combination READ Combination WRITE SetCombination)
    Q_PROPERTY(QString Condition READ Condition WRITE SetCondition)
public:
    Q_INVOKABLE explicit TpdTourSpoDiscounts(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_REFN(TourSpoId, TourSpo, TpdTourSpo, m_tourSpo)
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v);
    SCS_REFN(BaseNsiDiscountTypeId, BaseNsiDiscountType, TpdFormBaseNsi, m_baseNsiDiscountType)
    SCS_REFN(BaseNsiHotelServiceId, BaseNsiHotelService, TpdFormBaseNsi, m_baseNsiHotelService)
    SCS_FLOAT(Discount, m_discount)
    SCS_REFN(EdizId, Ediz, TpdEDIZ, m_ediz)
    SCS_INT(Combination, m_combination)
    SCS_TEXT(Condition, m_condition)

    // This row made a copy of the source (own id kept) and saved.
    void AssignAndSave(TpdTourSpoDiscounts *source);

private:
    void checkDates();

    TObjectID m_tourSpoId;
    TpdTourSpo *m_tourSpo = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    TObjectID m_baseNsiDiscountTypeId;
    TpdFormBaseNsi *m_baseNsiDiscountType = nullptr;
    TObjectID m_baseNsiHotelServiceId;
    TpdFormBaseNsi *m_baseNsiHotelService = nullptr;
    double m_discount = 0;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
    int m_combination = 0;
    QString m_condition;
};

class TpdTourSpoList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourSpoList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner)
    {
        SetPDClass(&TpdTourSpo::staticMetaObject);
    }
    TpdTourSpo *CurrentItem() const { return static_cast<TpdTourSpo *>(GetCurrent()); }
    TpdTourSpo *ItemAt(int index) const { return static_cast<TpdTourSpo *>(Item(index)); }
};

class TpdTourSpoLineList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourSpoLineList(TFWObject *owner = nullptr) : TpdFlowLineCurList(owner)
    {
        SetPDClass(&TpdTourSpoLine::staticMetaObject);
    }
    TpdTourSpoLine *CurrentItem() const { return static_cast<TpdTourSpoLine *>(GetCurrent()); }
    TpdTourSpoLine *ItemAt(int index) const { return static_cast<TpdTourSpoLine *>(Item(index)); }
};

class TpdTourSpoLineCostsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourSpoLineCostsList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdTourSpoLineCosts::staticMetaObject);
    }
    TpdTourSpoLineCosts *CurrentItem() const { return static_cast<TpdTourSpoLineCosts *>(GetCurrent()); }
    TpdTourSpoLineCosts *ItemAt(int index) const { return static_cast<TpdTourSpoLineCosts *>(Item(index)); }
};

class TpdTourSpoDiscountsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourSpoDiscountsList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdTourSpoDiscounts::staticMetaObject);
    }
    TpdTourSpoDiscounts *CurrentItem() const { return static_cast<TpdTourSpoDiscounts *>(GetCurrent()); }
    TpdTourSpoDiscounts *ItemAt(int index) const { return static_cast<TpdTourSpoDiscounts *>(Item(index)); }
};

class TdmTourSpo : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmTourSpo(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_spo"); }
    QString IdFieldName() const override { return QStringLiteral("tour_spo_id"); }
};

class TdmTourSpoLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmTourSpoLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_spo_line"); }
    QString IdFieldName() const override { return QStringLiteral("tour_spo_line_id"); }
};

class TdmTourSpoLineCosts : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTourSpoLineCosts(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_spo_line_costs"); }
    QString IdFieldName() const override { return QStringLiteral("tour_spo_cost_id"); }
};

class TdmTourSpoDiscounts : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTourSpoDiscounts(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_spo_discounts"); }
    QString IdFieldName() const override { return QStringLiteral("tour_spo_discounts_id"); }
};
