// The child rows of a sale: coupons, taxes, the tax breakdown, payments and the source-file
// record, with their lists.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>

#include <QStringList>

class TpdAirport;
class TpdCurrency;
class TpdSale;
class TpdTypePay;
class TpdTypeTax;
Q_MOC_INCLUDE(<avia/avia_airport.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_type_tax.h>)
Q_MOC_INCLUDE(<sales/model/scs_sale.h>)

// Plain stored properties: the getter and the setter that stores a changed value.
#define SCS_TEXT(Name, member)                                                                                          \
    QString Name() const { return member; }                                                                            \
    void Set##Name(const QString &v) { SetStringField(member, v); }
#define SCS_FLOAT(Name, member)                                                                                         \
    double Name() const { return member; }                                                                             \
    void Set##Name(double v) { SetFloatField(member, v); }
#define SCS_INT(Name, member)                                                                                           \
    int Name() const { return member; }                                                                                \
    void Set##Name(int v) { SetIntegerField(member, v); }
#define SCS_DATE(Name, member)                                                                                          \
    TDateTime Name() const { return member; }                                                                          \
    void Set##Name(TDateTime v) { SetDateTimeField(member, v); }
#define SCS_ID(Name, member)                                                                                            \
    TObjectID Name() const { return member; }                                                                          \
    void Set##Name(TObjectID v) { SetIDField(member, v); }
// A reference: the id (the loaded object's id when there is one) and the object, loaded on
// first use and owned by the holder; setting the id drops the loaded object.
#define SCS_REF(Name, Type, member)                                                                                     \
    TObjectID Name##ID() const;                                                                                        \
    void Set##Name##ID(TObjectID v);                                                                                   \
    Type *Name();
// The definitions of a reference, in the class's source where the referenced type is complete.
#define SCS_REF_IMPL(Class, Name, Type, member)                                                                         \
    TObjectID Class::Name##ID() const { return ReferenceID(const_cast<TObjectID &>(member##Id), member); }             \
    void Class::Set##Name##ID(TObjectID v) { SetReference(member##Id, member, v); }                                    \
    Type *Class::Name() { return GetReference(member, member##Id); }

// One coupon of a sale.
class TpdSaleDetail : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TObjectID DiscountID READ DiscountID WRITE SetDiscountID)
    Q_PROPERTY(TObjectID FareBasistID READ FareBasistID WRITE SetFareBasistID)
    Q_PROPERTY(QString Carrier READ Carrier WRITE SetCarrier)
    Q_PROPERTY(double NumFlight READ NumFlight WRITE SetNumFlight)
    Q_PROPERTY(QString Class1 READ Class1 WRITE SetClass1)
    Q_PROPERTY(TDateTime DateOrig READ DateOrig WRITE SetDateOrig)
    Q_PROPERTY(TDateTime TimeOrig READ TimeOrig WRITE SetTimeOrig)
    Q_PROPERTY(TDateTime NotValidBefore READ NotValidBefore WRITE SetNotValidBefore)
    Q_PROPERTY(TDateTime NotValidAfter READ NotValidAfter WRITE SetNotValidAfter)
    Q_PROPERTY(QString Allow READ Allow WRITE SetAllow)
    Q_PROPERTY(double NumCoup READ NumCoup WRITE SetNumCoup)
    Q_PROPERTY(TPickObject *TypeCoupon READ TypeCoupon)
    Q_PROPERTY(QString FareBasisCode READ FareBasisCode WRITE SetFareBasisCode)
    Q_PROPERTY(QString StopoverCode READ StopoverCode WRITE SetStopoverCode)
    Q_PROPERTY(QString Status READ Status WRITE SetStatus)
    Q_PROPERTY(TDateTime PTime READ PTime WRITE SetPTime)
    Q_PROPERTY(TObjectID AirportID READ AirportID WRITE SetAirportID)
    Q_PROPERTY(TpdAirport *Airport READ Airport)
    Q_PROPERTY(TObjectID AirportToID READ AirportToID WRITE SetAirportToID)
    Q_PROPERTY(TpdAirport *AirportTo READ AirportTo)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(QString Recipient READ Recipient WRITE SetRecipient)
    Q_PROPERTY(QString Endorsement READ Endorsement WRITE SetEndorsement)
    Q_PROPERTY(double CouponValue READ CouponValue WRITE SetCouponValue)
    Q_PROPERTY(QString CouponInfo READ CouponInfo WRITE SetCouponInfo)
    Q_PROPERTY(QString NumPlatfFrom READ NumPlatfFrom WRITE SetNumPlatfFrom)
    Q_PROPERTY(QString NumPlatfTo READ NumPlatfTo WRITE SetNumPlatfTo)
public:
    Q_INVOKABLE explicit TpdSaleDetail(TFWObject *owner = nullptr);

    SCS_ID(ScsSaleID, m_scsSaleId)
    SCS_ID(DiscountID, m_discountId)
    SCS_ID(FareBasistID, m_fareBasisId)
    SCS_TEXT(Carrier, m_carrier)
    SCS_FLOAT(NumFlight, m_numFlight)
    SCS_TEXT(Class1, m_class1)
    SCS_DATE(DateOrig, m_dateOrig)
    SCS_DATE(TimeOrig, m_timeOrig)
    SCS_DATE(NotValidBefore, m_notValidBefore)
    SCS_DATE(NotValidAfter, m_notValidAfter)
    SCS_TEXT(Allow, m_allow)
    SCS_FLOAT(NumCoup, m_numCoup)
    TPickObject *TypeCoupon() const { return m_typeCoupon; }
    SCS_TEXT(FareBasisCode, m_fareBasisCode)
    SCS_TEXT(StopoverCode, m_stopoverCode)
    SCS_TEXT(Status, m_status)
    SCS_DATE(PTime, m_pTime)
    SCS_REF(Airport, TpdAirport, m_airport)
    SCS_REF(AirportTo, TpdAirport, m_airportTo)
    SCS_FLOAT(PSumFare, m_pSumFare)
    SCS_FLOAT(PSum, m_pSum)
    SCS_TEXT(Recipient, m_recipient)
    SCS_TEXT(Endorsement, m_endorsement)
    SCS_FLOAT(CouponValue, m_couponValue)
    SCS_TEXT(CouponInfo, m_couponInfo)
    SCS_TEXT(NumPlatfFrom, m_numPlatfFrom)
    SCS_TEXT(NumPlatfTo, m_numPlatfTo)

private:
    TObjectID m_scsSaleId, m_discountId, m_fareBasisId;
    QString m_carrier, m_class1, m_allow, m_fareBasisCode, m_stopoverCode, m_status, m_recipient, m_endorsement,
        m_couponInfo, m_numPlatfFrom, m_numPlatfTo;
    double m_numFlight = 0, m_numCoup = 0, m_pSumFare = 0, m_pSum = 0, m_couponValue = 0;
    TDateTime m_dateOrig, m_timeOrig, m_notValidBefore, m_notValidAfter, m_pTime;
    TPickObject *m_typeCoupon = nullptr;
    TObjectID m_airportId, m_airportToId;
    TpdAirport *m_airport = nullptr;
    TpdAirport *m_airportTo = nullptr;
};

class TpdSaleDetailList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleDetailList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdSaleDetail::staticMetaObject);
    }
    // The coupons of one sale.
    static TpdSaleDetailList *CreateBySale(TFWObject *owner, TObjectID saleId);
    // The coupons of a sale and of the sales whose main sale it is, each once.
    static TpdSaleDetailList *CreateBySaleWithChildren(TFWObject *owner, TObjectID saleId);
    TpdSaleDetail *GetItem(int index) override { return static_cast<TpdSaleDetail *>(TPDList::GetItem(index)); }
};

// Analytic kinds of a tax.
enum class TTypeAnalitic { taNone, taOne, taTwo, taThree, taFour, taOther, taCks, taFive, taSix };

// One tax of a sale.
class TpdTax : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TObjectID TypeTaxID READ TypeTaxID WRITE SetTypeTaxID)
    Q_PROPERTY(TpdTypeTax *TypeTax READ TypeTax)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(int PD READ PD WRITE SetPD)
    Q_PROPERTY(double NumCoup READ NumCoup WRITE SetNumCoup)
public:
    Q_INVOKABLE explicit TpdTax(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_ID(ScsSaleID, m_scsSaleId)
    SCS_REF(Currency, TpdCurrency, m_currency)
    SCS_ID(CurFareID, m_curFareId)
    SCS_REF(TypeTax, TpdTypeTax, m_typeTax)
    SCS_FLOAT(Kurs, m_kurs)
    SCS_FLOAT(PSum, m_pSum)
    SCS_FLOAT(PSumFare, m_pSumFare)
    SCS_INT(PD, m_pd)
    SCS_FLOAT(NumCoup, m_numCoup)
    // By the tax type's analytic code: "1" to "4" taOne to taFour, "5" taFive, "6" taSix,
    // anything else taOther.
    TTypeAnalitic TypeAnalitic();

private:
    TObjectID m_scsSaleId, m_curFareId;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_typeTaxId;
    TpdTypeTax *m_typeTax = nullptr;
    double m_kurs = 0, m_pSum = 0, m_pSumFare = 0, m_numCoup = 0;
    int m_pd = 0;
};

class TpdTaxList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTaxList(TFWObject *owner = nullptr) : TPDList(owner) { SetPDClass(&TpdTax::staticMetaObject); }
    static TpdTaxList *CreateBySale(TFWObject *owner, TObjectID saleId);
    TpdTax *GetItem(int index) override { return static_cast<TpdTax *>(TPDList::GetItem(index)); }
};

// factor x PSumFare summed over the taxes of the kind that were not paid earlier (PD 0).
double SumTaxesOfKind(TpdTaxList *taxes, TTypeAnalitic kind, double factor);

// One line of the breakdown of a combined tax.
class TpdTaxDetail : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID TypeTaxId READ TypeTaxId WRITE SetTypeTaxId)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(int PD READ PD WRITE SetPD)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(double NumCoup READ NumCoup WRITE SetNumCoup)
public:
    Q_INVOKABLE explicit TpdTaxDetail(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_ID(TypeTaxId, m_typeTaxId)
    SCS_FLOAT(Psum, m_psum)
    SCS_FLOAT(PSumFare, m_pSumFare)
    SCS_FLOAT(Kurs, m_kurs)
    SCS_INT(PD, m_pd)
    SCS_ID(CurrencyId, m_currencyId)
    SCS_ID(CurFareID, m_curFareId)
    SCS_ID(ScsSaleID, m_scsSaleId)
    SCS_FLOAT(NumCoup, m_numCoup)

private:
    TObjectID m_typeTaxId, m_currencyId, m_curFareId, m_scsSaleId;
    double m_psum = 0, m_pSumFare = 0, m_kurs = 0, m_numCoup = 0;
    int m_pd = 0;
};

class TpdTaxDetailList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTaxDetailList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdTaxDetail::staticMetaObject);
    }
    static TpdTaxDetailList *CreateBySale(TFWObject *owner, TObjectID saleId);
    TpdTaxDetail *GetItem(int index) override { return static_cast<TpdTaxDetail *>(TPDList::GetItem(index)); }
};

// One payment of a sale.
class TpdPay : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TObjectID ScsTypePayID READ ScsTypePayID WRITE SetScsTypePayID)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TObjectID ReportID READ ReportID WRITE SetReportID)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(QString DocNum READ DocNum WRITE SetDocNum)
    Q_PROPERTY(TDateTime DatPay READ DatPay WRITE SetDatPay)
    Q_PROPERTY(QString Reason READ Reason WRITE SetReason)
    Q_PROPERTY(QString AddInf READ AddInf WRITE SetAddInf)
    Q_PROPERTY(QString AddNum READ AddNum WRITE SetAddNum)
    Q_PROPERTY(TDateTime AddDat READ AddDat WRITE SetAddDat)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(int NumCheck READ NumCheck WRITE SetNumCheck)
    Q_PROPERTY(int TypeOpl READ TypeOpl WRITE SetTypeOpl)
    Q_PROPERTY(TObjectID ScsCreditCheckID READ ScsCreditCheckID WRITE SetScsCreditCheckID)
public:
    Q_INVOKABLE explicit TpdPay(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_ID(ScsSaleID, m_scsSaleId)
    SCS_REF(ScsTypePay, TpdTypePay, m_scsTypePay)
    SCS_ID(CurrencyID, m_currencyId)
    SCS_ID(CurFareID, m_curFareId)
    SCS_ID(ReportID, m_reportId)
    SCS_ID(OrgID, m_orgId)
    SCS_ID(PdrID, m_pdrId)
    SCS_ID(MolID, m_molId)
    SCS_FLOAT(Psum, m_psum)
    SCS_FLOAT(PSumFare, m_pSumFare)
    SCS_FLOAT(Kurs, m_kurs)
    SCS_TEXT(DocNum, m_docNum)
    SCS_DATE(DatPay, m_datPay)
    SCS_TEXT(Reason, m_reason)
    SCS_TEXT(AddInf, m_addInf)
    SCS_TEXT(AddNum, m_addNum)
    SCS_DATE(AddDat, m_addDat)
    SCS_FLOAT(Course, m_course)
    SCS_INT(NumCheck, m_numCheck)
    SCS_INT(TypeOpl, m_typeOpl)
    SCS_ID(ScsCreditCheckID, m_scsCreditCheckId)

private:
    TObjectID m_scsSaleId, m_currencyId, m_curFareId, m_reportId, m_orgId, m_pdrId, m_molId, m_scsCreditCheckId;
    TObjectID m_scsTypePayId;
    TpdTypePay *m_scsTypePay = nullptr;
    double m_psum = 0, m_pSumFare = 0, m_kurs = 0, m_course = 0;
    QString m_docNum, m_reason, m_addInf, m_addNum;
    TDateTime m_datPay, m_addDat;
    int m_numCheck = 0, m_typeOpl = 0;
};

class TpdPayList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPayList(TFWObject *owner = nullptr) : TPDList(owner) { SetPDClass(&TpdPay::staticMetaObject); }
    // The payments of one sale as items of the class (TpdPay when none).
    static TpdPayList *CreateBySale(TFWObject *owner, TObjectID saleId, TPDClass itemClass = nullptr);
    TpdPay *GetItem(int index) override { return static_cast<TpdPay *>(TPDList::GetItem(index)); }
};

// The source-file record of a sale: the lines of the reservation-system file it came from.
class TpdSaleAdvanced : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TpdSale *ScsScsSale READ ScsScsSale)
    Q_PROPERTY(QStringList FileXML READ FileXML WRITE SetFileXML)
    Q_PROPERTY(QString FileIn READ FileIn WRITE SetFileIn)
    Q_PROPERTY(int GDSType READ GDSType WRITE SetGDSType)
public:
    Q_INVOKABLE explicit TpdSaleAdvanced(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_ID(ScsSaleID, m_scsSaleId)
    // The sale, always loaded by the id.
    TpdSale *ScsScsSale();
    QStringList FileXML() const { return m_fileXml; }
    // Copies the lines and marks the record modified, without comparing.
    void SetFileXML(const QStringList &lines);
    SCS_TEXT(FileIn, m_fileIn)
    SCS_INT(GDSType, m_gdsType)

private:
    TObjectID m_scsSaleId;
    TpdSale *m_sale = nullptr;
    QStringList m_fileXml;
    QString m_fileIn;
    int m_gdsType = 0;
};

class TpdSaleAdvancedList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleAdvancedList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdSaleAdvanced::staticMetaObject);
    }
    static TpdSaleAdvancedList *CreateBySale(TFWObject *owner, TObjectID saleId);
    TpdSaleAdvanced *GetItem(int index) override { return static_cast<TpdSaleAdvanced *>(TPDList::GetItem(index)); }
};
