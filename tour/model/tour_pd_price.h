// Per-place prices ("Прайс путевки": ten prices of one room type and meal plan for one period of
// a hotel offer, or the price of one tourist in a voucher) and the price settings of the price
// calculator ("Настройка расчета": a formula per spreadsheet template, room type and
// accommodation variant).
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdCurrency;
class TpdFormBaseNsi;
class TpdTourSpo;
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<tour/model/tour_pd_spo.h>)

// While idle: a price changed to 0 is refused ("Сумма не заполнена"), and a start after the end
// with both dates set ("Начальная дата не может быть больше конечной"); the refused value stays
// in the object. Prices keep the object model's six decimals, no currency rounding.
class TpdTourPrice : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Прайс путевки")
    Q_PROPERTY(TObjectID TourSpoID READ TourSpoID WRITE SetTourSpoID)
    Q_PROPERTY(TpdTourSpo *TourSpo READ TourSpo)
    Q_PROPERTY(TObjectID CurAviaTranID READ CurAviaTranID WRITE SetCurAviaTranID)
    Q_PROPERTY(TpdCurrency *CurAviaTran READ CurAviaTran)
    Q_PROPERTY(double PSumAviaTran READ PSumAviaTran WRITE SetPSumAviaTran)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TObjectID BaseNsiPlaceTypeId READ BaseNsiPlaceTypeId WRITE SetBaseNsiPlaceTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceType READ BaseNsiPlaceType)
    Q_PROPERTY(TObjectID BaseNsiFoodTypeId READ BaseNsiFoodTypeId WRITE SetBaseNsiFoodTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiFoodType READ BaseNsiFoodType)
    Q_PROPERTY(double Psum1 READ Psum1 WRITE SetPsum1)
    Q_PROPERTY(double Psum2 READ Psum2 WRITE SetPsum2)
    Q_PROPERTY(double Psum3 READ Psum3 WRITE SetPsum3)
    Q_PROPERTY(double Psum4 READ Psum4 WRITE SetPsum4)
    Q_PROPERTY(double Psum5 READ Psum5 WRITE SetPsum5)
    Q_PROPERTY(double Psum6 READ Psum6 WRITE SetPsum6)
    Q_PROPERTY(double Psum7 READ Psum7 WRITE SetPsum7)
    Q_PROPERTY(double Psum8 READ Psum8 WRITE SetPsum8)
    Q_PROPERTY(double Psum9 READ Psum9 WRITE SetPsum9)
    Q_PROPERTY(double Psum10 READ Psum10 WRITE SetPsum10)
public:
    Q_INVOKABLE explicit TpdTourPrice(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_REF(TourSpo, TpdTourSpo, m_tourSpo)
    SCS_REF(CurAviaTran, TpdCurrency, m_curAviaTran)
    SCS_FLOAT(PSumAviaTran, m_pSumAviaTran)
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v);
    SCS_REFN(BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
    SCS_REFN(BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)
    // Price column n (1 to 10).
    double Psum(int n) const { return m_psum[n - 1]; }
    void SetPsum(int n, double v);
    double Psum1() const { return m_psum[0]; }
    void SetPsum1(double v) { SetPsum(1, v); }
    double Psum2() const { return m_psum[1]; }
    void SetPsum2(double v) { SetPsum(2, v); }
    double Psum3() const { return m_psum[2]; }
    void SetPsum3(double v) { SetPsum(3, v); }
    double Psum4() const { return m_psum[3]; }
    void SetPsum4(double v) { SetPsum(4, v); }
    double Psum5() const { return m_psum[4]; }
    void SetPsum5(double v) { SetPsum(5, v); }
    double Psum6() const { return m_psum[5]; }
    void SetPsum6(double v) { SetPsum(6, v); }
    double Psum7() const { return m_psum[6]; }
    void SetPsum7(double v) { SetPsum(7, v); }
    double Psum8() const { return m_psum[7]; }
    void SetPsum8(double v) { SetPsum(8, v); }
    double Psum9() const { return m_psum[8]; }
    void SetPsum9(double v) { SetPsum(9, v); }
    double Psum10() const { return m_psum[9]; }
    void SetPsum10(double v) { SetPsum(10, v); }

    // This row made a copy of the source (own id kept) and saved.
    void AssignAndSave(TpdTourPrice *source);

private:
    void checkDates();

    TObjectID m_tourSpoId;
    TpdTourSpo *m_tourSpo = nullptr;
    TObjectID m_curAviaTranId;
    TpdCurrency *m_curAviaTran = nullptr;
    double m_pSumAviaTran = 0;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    TObjectID m_baseNsiPlaceTypeId;
    TpdFormBaseNsi *m_baseNsiPlaceType = nullptr;
    TObjectID m_baseNsiFoodTypeId;
    TpdFormBaseNsi *m_baseNsiFoodType = nullptr;
    double m_psum[10] = {};
};

class TpdTourPriceList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourPriceList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdTourPrice::staticMetaObject);
    }
    TpdTourPrice *GetCurrent() const { return static_cast<TpdTourPrice *>(TPDList::GetCurrent()); }
    TpdTourPrice *ItemAt(int index) const { return static_cast<TpdTourPrice *>(Item(index)); }
    // The per-place prices of an offer (named list "CreateBySpoDoc").
    static TpdTourPriceList *CreateBySpoDoc(TFWObject *owner, TObjectID spoDocId);
    // The price row of a tourist's link to a voucher (named list "CreateByTouristOrder").
    static TpdTourPriceList *CreateByTouristOrder(TFWObject *owner, TObjectID touristId, TObjectID voucherId);
};

// A formula of the price calculator; its setters store without checks. The category and the
// meal plan are held in memory only (the choosers use a setting as the holder of a room).
class TpdTourPriceSetting : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка расчета")
    Q_PROPERTY(TObjectID BaseNsiPlaceTypeId READ BaseNsiPlaceTypeId WRITE SetBaseNsiPlaceTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceType READ BaseNsiPlaceType)
    Q_PROPERTY(TObjectID BaseNsiPlaceAccommodationId READ BaseNsiPlaceAccommodationId WRITE SetBaseNsiPlaceAccommodationId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceAccommodation READ BaseNsiPlaceAccommodation)
    Q_PROPERTY(TObjectID ExcelTemplateId READ ExcelTemplateId WRITE SetExcelTemplateId)
    Q_PROPERTY(TpdFormBaseNsi *ExcelTemplate READ ExcelTemplate)
    Q_PROPERTY(QString Formula READ Formula WRITE SetFormula)
    Q_PROPERTY(QString Mad READ Mad WRITE SetMad)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Info2 READ Info2 WRITE SetInfo2)
    Q_PROPERTY(TObjectID BaseNsiPlaceCategoriesId READ BaseNsiPlaceCategoriesId WRITE SetBaseNsiPlaceCategoriesId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPlaceCategories READ BaseNsiPlaceCategories)
    Q_PROPERTY(TObjectID BaseNsiFoodTypeId READ BaseNsiFoodTypeId WRITE SetBaseNsiFoodTypeId)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiFoodType READ BaseNsiFoodType)
public:
    Q_INVOKABLE explicit TpdTourPriceSetting(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_REFN(BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
    SCS_REFN(BaseNsiPlaceAccommodationId, BaseNsiPlaceAccommodation, TpdFormBaseNsi, m_baseNsiPlaceAccommodation)
    SCS_REFN(ExcelTemplateId, ExcelTemplate, TpdFormBaseNsi, m_excelTemplate)
    SCS_TEXT(Formula, m_formula)
    SCS_TEXT(Mad, m_mad)
    SCS_TEXT(Info, m_info)
    SCS_TEXT(Info2, m_info2)
    SCS_REFN(BaseNsiPlaceCategoriesId, BaseNsiPlaceCategories, TpdFormBaseNsi, m_baseNsiPlaceCategories)
    SCS_REFN(BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)

private:
    TObjectID m_baseNsiPlaceTypeId;
    TpdFormBaseNsi *m_baseNsiPlaceType = nullptr;
    TObjectID m_baseNsiPlaceAccommodationId;
    TpdFormBaseNsi *m_baseNsiPlaceAccommodation = nullptr;
    TObjectID m_excelTemplateId;
    TpdFormBaseNsi *m_excelTemplate = nullptr;
    QString m_formula;
    QString m_mad;
    QString m_info;
    QString m_info2;
    TObjectID m_baseNsiPlaceCategoriesId;
    TpdFormBaseNsi *m_baseNsiPlaceCategories = nullptr;
    TObjectID m_baseNsiFoodTypeId;
    TpdFormBaseNsi *m_baseNsiFoodType = nullptr;
};

class TpdTourPriceSettingList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourPriceSettingList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdTourPriceSetting::staticMetaObject);
    }
    TpdTourPriceSetting *GetCurrent() const { return static_cast<TpdTourPriceSetting *>(TPDList::GetCurrent()); }
    TpdTourPriceSetting *ItemAt(int index) const { return static_cast<TpdTourPriceSetting *>(Item(index)); }
    // The settings of a spreadsheet template in the order the calculator tries them (by id).
    static TpdTourPriceSettingList *CreateByExcelTemplateID(TFWObject *owner, TObjectID excelTemplateId);
};

class TdmTourPrice : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTourPrice(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_price"); }
    QString IdFieldName() const override { return QStringLiteral("tour_price_id"); }
};

class TdmTourPriceSetting : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTourPriceSetting(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_price_settings"); }
    QString IdFieldName() const override { return QStringLiteral("tour_price_settings_id"); }
};
