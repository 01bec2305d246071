// The child rows of a sale: coupons, taxes, the tax breakdown, payments and the source-file
// record, with their lists.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <sales/model/scs_fields.h>

#include <QStringList>

#include <functional>

class TpdAirport;
class TpdCurrency;
class TpdDiscount;
class TpdFareBasis;
class TpdMol;
class TpdOrg;
class TpdPdr;
class TpdSale;
class TpdScsSpAccountLine;
class TpdScsSpCreditCheck;
class TpdSaleDetailList;
class TpdTypePay;
class TpdTypeTax;
Q_MOC_INCLUDE(<avia/avia_airport.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_discount.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_farebasis.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_sp_credit_check.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_type_tax.h>)
Q_MOC_INCLUDE(<sales/model/scs_sale.h>)

// One coupon (flight line) of a sale. Its setters check and look up what is typed in and, with
// the type-change handler, cascade to the neighbouring coupons; every such effect runs only
// while the coupon is idle.
class TpdSaleDetail : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линии полетов в билете")
    Q_PROPERTY(TObjectID ScsSaleID READ GetScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TpdSale *Sale READ GetSale)
    Q_PROPERTY(double SaleNum READ SaleNum)
    Q_PROPERTY(TObjectID DiscountID READ DiscountID WRITE SetDiscountID)
    Q_PROPERTY(TpdDiscount *Discount READ Discount)
    Q_PROPERTY(TObjectID FareBasistID READ FareBasistID WRITE SetFareBasistID)
    Q_PROPERTY(TpdFareBasis *FareBasist READ FareBasist)
    Q_PROPERTY(QString Carrier READ Carrier WRITE SetCarrier)
    Q_PROPERTY(double NumFlight READ NumFlight WRITE SetNumFlight)
    Q_PROPERTY(double NumFlight2 READ NumFlight WRITE SetNumFlight2 STORED false)
    Q_PROPERTY(QString Class1 READ Class1 WRITE SetClass1)
    Q_PROPERTY(TDateTime DateOrig READ DateOrig WRITE SetDateOrig)
    Q_PROPERTY(TDateTime TimeOrig READ TimeOrig WRITE SetTimeOrig)
    Q_PROPERTY(TDateTime NotValidBefore READ NotValidBefore WRITE SetNotValidBefore)
    Q_PROPERTY(TDateTime NotValidAfter READ NotValidAfter WRITE SetNotValidAfter)
    Q_PROPERTY(QString Allow READ Allow WRITE SetAllow)
    Q_PROPERTY(double NumCoup READ NumCoup WRITE SetNumCoup)
    Q_PROPERTY(TPickObject *TypeCoupon READ TypeCoupon)
    Q_PROPERTY(int TypeCoup READ TypeCoup WRITE SetTypeCoup STORED false)
    Q_PROPERTY(QString FareBasisCode READ FareBasisCode WRITE SetFareBasisCode)
    Q_PROPERTY(QString StopoverCode READ StopoverCode WRITE SetStopoverCode)
    Q_PROPERTY(QString Status READ Status WRITE SetStatus)
    Q_PROPERTY(TDateTime PTime READ PTime WRITE SetPTime)
    Q_PROPERTY(TObjectID AirportID READ AirportID WRITE SetAirportID)
    Q_PROPERTY(TpdAirport *Airport READ Airport)
    Q_PROPERTY(TObjectID AirportToID READ AirportToID WRITE SetAirportToID)
    Q_PROPERTY(TpdAirport *AirportTo READ AirportTo)
    Q_PROPERTY(TObjectID FilterAirportToID READ FilterAirportToID)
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

    // The owning sale's id while that sale is loaded or saved (stored then), else the stored id.
    TObjectID GetScsSaleID();
    TObjectID ScsSaleID() { return GetScsSaleID(); }
    void SetScsSaleID(TObjectID v) { SetIDField(m_scsSaleId, v); }
    // The sale whose coupon list holds the coupon, else the sale loaded by ScsSaleID (kept by
    // the coupon); none without either.
    TpdSale *GetSale();
    double SaleNum();
    // The list that owns the coupon when it is a coupon list, else none.
    TpdSaleDetailList *GetOwnerList() const;

    TObjectID DiscountID() const;
    void SetDiscountID(TObjectID v);
    TpdDiscount *Discount();
    TObjectID FareBasistID() const;
    void SetFareBasistID(TObjectID v);
    TpdFareBasis *FareBasist();
    QString Carrier() const { return m_carrier; }
    // Fails with "Перевозчик <code> не найден" when no organisation is the carrier; the code
    // stays stored.
    void SetCarrier(const QString &v);
    double NumFlight() const { return m_numFlight; }
    // A number other than 0 takes the airports and the carrier of the first flight of it.
    void SetNumFlight(double v);
    // The same stored number, without the look-up.
    void SetNumFlight2(double v) { SetFloatField(m_numFlight, v); }
    QString Class1() const { return m_class1; }
    // Fails with "Класс обслуживания не найден" when no class of service has the code; the
    // class stays stored.
    void SetClass1(const QString &v);
    SCS_DATE(DateOrig, m_dateOrig)
    SCS_DATE(TimeOrig, m_timeOrig)
    SCS_DATE(NotValidBefore, m_notValidBefore)
    SCS_DATE(NotValidAfter, m_notValidAfter)
    SCS_TEXT(Allow, m_allow)
    SCS_FLOAT(NumCoup, m_numCoup)
    TPickObject *TypeCoupon() const { return m_typeCoupon; }
    // The use type by index, without the type-change handler.
    int TypeCoup() const { return m_typeCoupon->ValueIndex(); }
    // The coupon type of a refund of a coupon of this type: flown (0) → refunded (5), unused or
    // void (1, 3) → void refund (4); -1 for a type that has none.
    static int RefundTypeOf(int soldType) { return soldType == 0 ? 5 : (soldType == 1 || soldType == 3) ? 4 : -1; }
    void SetTypeCoup(int v) { m_typeCoupon->SetValueIndex(v); }
    QString FareBasisCode() const { return m_fareBasisCode; }
    // The fare basis and the discount that the code names are looked up and set.
    void SetFareBasisCode(const QString &v);
    SCS_TEXT(StopoverCode, m_stopoverCode)
    SCS_TEXT(Status, m_status)
    SCS_DATE(PTime, m_pTime)
    SCS_REF(Airport, TpdAirport, m_airport)
    SCS_REF(AirportTo, TpdAirport, m_airportTo)
    // The arrival of the coupon before this one in the list (0 for the first or none).
    TObjectID FilterAirportToID();
    SCS_FLOAT(PSumFare, m_pSumFare)
    SCS_FLOAT(PSum, m_pSum)
    SCS_TEXT(Recipient, m_recipient)
    SCS_TEXT(Endorsement, m_endorsement)
    SCS_FLOAT(CouponValue, m_couponValue)
    SCS_TEXT(CouponInfo, m_couponInfo)
    SCS_TEXT(NumPlatfFrom, m_numPlatfFrom)
    SCS_TEXT(NumPlatfTo, m_numPlatfTo)

    // FareBasistID and DiscountID from FareBasisCode and Class1.
    void ResolveFareBasis();
    // Among the fare bases of the class, the first whose code begins the code (letters in any
    // case), and the first discount whose code is the rest of it exactly; 0 for what is not found.
    void FindFareBasis(const QString &code, const QString &scsClass, TObjectID &fareBasisId, TObjectID &discountId);
    // FareBasisCode, then FareBasistID, then DiscountID.
    void SetFareBasisAll(const QString &code, TObjectID discountId, TObjectID fareBasisId);
    // The flight coupons numbered after this one take its fare basis code, discount and fare basis.
    void PropagateFareBasis();
    // The flight coupons numbered after this one take its booking class.
    void PropagateClass();
    // Empties the flight data through the setters; the type becomes "N-No" in a refund, else
    // "V-Void".
    void Clear() override;

private:
    void onTypeChanged(int oldIndex, int newIndex);
    // The coupons of the owning list, of the same sale, for which the test holds.
    QList<TpdSaleDetail *> siblings(const std::function<bool(TpdSaleDetail *)> &test);
    void rebuildFareBasisCode();

    TObjectID m_scsSaleId;
    TpdSale *m_sale = nullptr;
    TObjectID m_discountId, m_fareBasisId;
    TpdDiscount *m_discount = nullptr;
    TpdFareBasis *m_fareBasis = nullptr;
    QString m_carrier, m_class1, m_allow, m_fareBasisCode, m_stopoverCode, m_status, m_recipient, m_endorsement,
        m_couponInfo, m_numPlatfFrom, m_numPlatfTo;
    double m_numFlight = 0, m_numCoup = 0, m_pSumFare = 0, m_pSum = 0, m_couponValue = 0;
    TDateTime m_dateOrig, m_timeOrig, m_notValidBefore, m_notValidAfter, m_pTime;
    TPickObject *m_typeCoupon = nullptr;
    TObjectID m_airportId, m_airportToId;
    TpdAirport *m_airport = nullptr;
    TpdAirport *m_airportTo = nullptr;
    // Set while FareBasisCode resolves its ids, so that their setters leave the code alone.
    bool m_resolving = false;
};

class TpdSaleDetailList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleDetailList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdSaleDetail::staticMetaObject);
    }
    // The coupons of one sale as items of the class (TpdSaleDetail when none).
    static TpdSaleDetailList *CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId);
    // The coupons of a sale and of the sales whose main sale it is, each once.
    static TpdSaleDetailList *CreateWithChildren(TFWObject *owner, TPDClass itemClass, TObjectID saleId);
    TpdSaleDetail *GetCurrent() const { return static_cast<TpdSaleDetail *>(TPDList::GetCurrent()); }
    TpdSaleDetail *GetItem(int index) override { return static_cast<TpdSaleDetail *>(TPDList::GetItem(index)); }
};

// Analytic kinds of a tax.
enum class TTypeAnalitic { taNone, taOne, taTwo, taThree, taFour, taOther, taCks, taFive, taSix };

// One tax of a sale: an amount in its own currency converted into the sale's payment currency.
// Lines paid earlier (PD 1, on the exchanged ticket) stay out of the totals.
class TpdTax : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Сбор")
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(TObjectID TypeTaxID READ TypeTaxID WRITE SetTypeTaxID)
    Q_PROPERTY(TpdTypeTax *TypeTax READ TypeTax)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(int PD READ PD WRITE SetPD)
    Q_PROPERTY(double NumCoup READ NumCoup WRITE SetNumCoup)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag STORED false)
public:
    Q_INVOKABLE explicit TpdTax(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_ID(ScsSaleID, m_scsSaleId)
    // The sale whose tax list holds the line, else the sale loaded by ScsSaleID.
    virtual TpdSale *GetScsSale();
    TObjectID CurrencyID() const;
    // Also takes the sale's payment currency and recalculates with a fresh rate.
    virtual void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    SCS_REF(CurFare, TpdCurrency, m_curFare)
    SCS_REF(TypeTax, TpdTypeTax, m_typeTax)
    double Kurs() const { return m_kurs; }
    // A rate of 0 becomes 1.
    void SetKurs(double v);
    double PSum() const { return m_pSum; }
    void SetPSum(double v);
    double PSumFare() const { return m_pSumFare; }
    // Recalculated again from PSum and Kurs when the line belongs to a sale.
    void SetPSumFare(double v);
    SCS_INT(PD, m_pd)
    SCS_FLOAT(NumCoup, m_numCoup)
    int Tag() const { return m_tag; }
    void SetTag(int v) { m_tag = v; }
    // By the tax type's analytic code: "1" to "4" taOne to taFour, "5" taFive, "6" taSix,
    // anything else taOther.
    TTypeAnalitic TypeAnalitic();

    // Outside loading and saving: the fresh cross rate on the sale's date (with the flag),
    // PSum rounded in its currency and, in a sale's list, PSumFare = PSum x Kurs in the sale's
    // payment currency.
    void Recalc(bool freshRate);

private:
    TpdSale *ownerSale() const;

    TObjectID m_scsSaleId;
    TpdSale *m_sale = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_curFareId;
    TpdCurrency *m_curFare = nullptr;
    TObjectID m_typeTaxId;
    TpdTypeTax *m_typeTax = nullptr;
    double m_kurs = 0, m_pSum = 0, m_pSumFare = 0, m_numCoup = 0;
    int m_pd = 0, m_tag = 0;
};

class TpdTaxList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTaxList(TFWObject *owner = nullptr) : TPDList(owner) { SetPDClass(&TpdTax::staticMetaObject); }
    // The taxes of one sale as items of the class (TpdTax when none).
    static TpdTaxList *CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId);
    TpdTax *GetCurrent() const { return static_cast<TpdTax *>(TPDList::GetCurrent()); }
    TpdTax *GetItem(int index) override { return static_cast<TpdTax *>(TPDList::GetItem(index)); }

    // PSumFare of every line.
    double GetSumPSumFare();
    // PSumFare of the lines not paid earlier (PD 0).
    double GetSumPSumFareUnpaid();
    // factor x PSumFare of the lines of the kind not paid earlier.
    double SumOfKind(TTypeAnalitic kind, double factor);
    // Recalc with a fresh rate for every line.
    void RecalcAll();
};

// One line of the breakdown of a combined tax.
class TpdTaxDetail : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID TypeTaxId READ TypeTaxId WRITE SetTypeTaxId)
    Q_PROPERTY(TpdTypeTax *TypeTax READ TypeTax)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(int PD READ PD WRITE SetPD)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TpdSale *ScsSale READ ScsSale)
    Q_PROPERTY(double NumCoup READ NumCoup WRITE SetNumCoup)
public:
    Q_INVOKABLE explicit TpdTaxDetail(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_REFN(TypeTaxId, TypeTax, TpdTypeTax, m_typeTax)
    double Psum() const { return m_psum; }
    void SetPsum(double v);
    double PSumFare() const { return m_pSumFare; }
    void SetPSumFare(double v);
    double Kurs() const { return m_kurs; }
    // A rate of 0 becomes 1.
    void SetKurs(double v);
    SCS_INT(PD, m_pd)
    TObjectID CurrencyId() const;
    // Also takes the sale's payment currency and recalculates with a fresh rate.
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    SCS_REF(CurFare, TpdCurrency, m_curFare)
    SCS_ID(ScsSaleID, m_scsSaleId)
    // The sale whose breakdown list holds the line, else the sale loaded by ScsSaleID.
    TpdSale *ScsSale();
    SCS_FLOAT(NumCoup, m_numCoup)

    // As the tax line's; PSumFare is recalculated in any breakdown list, in the owning sale's
    // payment currency or else the line's own CurFare.
    void Recalc(bool freshRate);

private:
    TpdSale *ownerSale() const;

    TObjectID m_typeTaxId, m_currencyId, m_curFareId, m_scsSaleId;
    TpdTypeTax *m_typeTax = nullptr;
    TpdCurrency *m_currency = nullptr;
    TpdCurrency *m_curFare = nullptr;
    TpdSale *m_sale = nullptr;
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
    // The breakdown lines of one sale as items of the class (TpdTaxDetail when none).
    static TpdTaxDetailList *CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId);
    TpdTaxDetail *GetCurrent() const { return static_cast<TpdTaxDetail *>(TPDList::GetCurrent()); }
    TpdTaxDetail *GetItem(int index) override { return static_cast<TpdTaxDetail *>(TPDList::GetItem(index)); }
    // PSumFare of every line.
    double GetSumPSumFare();
};

// The kind under which a report list selected a payment.
enum class TTypeCreate { pdCCP, pdCCM, pdCAP, pdCAM, pdWithout };

// One payment of a sale: a pay type, an amount in its currency converted into the sale's
// payment currency, additional data (card, exchanged document, invoice line) and the number of
// the fiscal check printed for it. A card number is never held whole: a "CC" payment keeps only
// its last four characters (setting SCS_CUT_CREDIT_CARD_NUM on) or its leading letters, the
// first six and the last four digits with "X" for every digit between.
class TpdPay : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Оплата в билетах")
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID)
    Q_PROPERTY(TpdSale *ScsSale READ GetScsSale)
    Q_PROPERTY(TObjectID ScsTypePayID READ ScsTypePayID WRITE SetScsTypePayID)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
    Q_PROPERTY(QString KreditType READ KreditType)
    Q_PROPERTY(QString KreditNum READ KreditNum)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(TObjectID ReportID READ ReportID WRITE SetReportID)
    Q_PROPERTY(TPDObject *Report READ Report)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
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
    Q_PROPERTY(TpdScsSpCreditCheck *ScsCreditCheck READ ScsCreditCheck)
    Q_PROPERTY(TObjectID AccountID READ AccountID WRITE SetAccountID STORED false)
    Q_PROPERTY(int TypeCreate READ TypeCreateIndex STORED false)
    Q_PROPERTY(QString ProcessName READ ProcessName)
    Q_PROPERTY(QString MolSaleName READ MolSaleName)
    Q_PROPERTY(TObjectID MolSaleID READ MolSaleID)
    Q_PROPERTY(QString ErrorMessage READ ErrorMessage WRITE SetErrorMessage STORED false)
public:
    Q_INVOKABLE explicit TpdPay(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The id of the sale whose payment list holds the payment, once that sale has one (stored
    // then: a payment added to a stored sale is saved with it), else the stored id.
    TObjectID ScsSaleID();
    void SetScsSaleID(TObjectID v) { SetIDField(m_scsSaleId, v); }
    // The sale whose payment list holds the payment, else the sale loaded by ScsSaleID.
    virtual TpdSale *GetScsSale();
    TObjectID ScsTypePayID() const;
    // Outside loading and saving: a fiscal-check pay type is refused (nothing changes, no
    // message) in fiscal mode while the sale's cashier report has fiscal rests, and while
    // another payment of the sale has a fiscal-check pay type; an accepted change clears AddInf,
    // AddDat, AddNum and Reason.
    void SetScsTypePayID(TObjectID v);
    TpdTypePay *ScsTypePay();
    // The pay type's short code.
    QString KreditType();
    // For card-like additional data (TypeAddInf 3) AddNum from its third character on.
    QString KreditNum();
    TObjectID CurrencyID() const;
    // Recalculates with fresh rates.
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    SCS_REF(CurFare, TpdCurrency, m_curFare)
    SCS_ID(ReportID, m_reportId)
    TPDObject *Report();
    SCS_REF(Org, TpdOrg, m_org)
    SCS_REF(Pdr, TpdPdr, m_pdr)
    SCS_REF(Mol, TpdMol, m_mol)
    double Psum() const { return m_psum; }
    void SetPsum(double v);
    double PSumFare() const { return m_pSumFare; }
    // Recalculated again from Psum and Kurs when the payment belongs to a sale.
    void SetPSumFare(double v);
    double Kurs() const { return m_kurs; }
    void SetKurs(double v);
    SCS_TEXT(DocNum, m_docNum)
    SCS_DATE(DatPay, m_datPay)
    SCS_TEXT(Reason, m_reason)
    SCS_TEXT(AddInf, m_addInf)
    QString AddNum() const { return m_addNum; }
    // A card number of a "CC" payment is cut or masked (while loading too); any other text is
    // stored as given.
    void SetAddNum(const QString &v);
    SCS_DATE(AddDat, m_addDat)
    double Course() const { return m_course; }
    void SetCourse(double v);
    SCS_INT(NumCheck, m_numCheck)
    SCS_INT(TypeOpl, m_typeOpl)
    // The credit-card slip of the payment.
    SCS_REF(ScsCreditCheck, TpdScsSpCreditCheck, m_scsCreditCheck)
    // The executive invoice to link the payment to.
    TObjectID AccountID() const { return m_accountId; }
    // Outside loading and saving: refuses an invoice of the other direction, drops the
    // payment's old invoice line and fills a new line of the invoice from the payment.
    void SetAccountID(TObjectID v);
    // Marks the payment with the invoice line ("Исполнительный счёт № ..." and the line id)
    // and saves it.
    void LinkToInvoiceLine(TpdScsSpAccountLine *line);
    TTypeCreate TypeCreate() const { return m_typeCreate; }
    int TypeCreateIndex() const { return int(m_typeCreate); }
    void SetTypeCreate(TTypeCreate v) { m_typeCreate = v; }
    // The sale's business-process name, the sale's cashier's name, and the cashier of the
    // sale's report when that is a cashier's report (else 0).
    QString ProcessName();
    QString MolSaleName();
    TObjectID MolSaleID();
    QString ErrorMessage() const { return m_errorMessage; }
    void SetErrorMessage(const QString &v) { m_errorMessage = v; }

    // Outside loading and saving: fresh rates (with the flag, in a sale's list), Psum rounded
    // in its currency, PSumFare = Psum x Kurs in the sale's payment currency, and the sale's
    // Tax4 = its payments - PsumTotal - PSumOtherCharges.
    void Recalc(bool freshRates);
    // Validates everything and fills ErrorMessage (empty when valid); never raises.
    bool IsValid();
    // An exchanged document "AAANNNNNNNNNNC<coupons>": AddNum becomes airline, number, check
    // digit and coupons; the information text is returned and stored in AddInf.
    void SetExchangeDocument(const QString &text, QString &info);
    // The change to hand back: the sale's Tax4 for cash, for a card when no other payment of
    // the sale has an amount; 0 otherwise and in another currency than the sale's.
    double GetChangeAmount();
    // "ПРИХОД" or "РАСХОД" of the cash order.
    QString GetCashDirection();
    QString GetPayGroup();
    QString GetBlankMark();
    // Refuses a printed fiscal check ("Невозможно удалить, напечатан чек.").
    void Delete() override;

    // The rules of a card number's storage: the last four characters with the cut on; else the
    // leading letters kept, the first six and the last four digits kept and each digit between
    // them written "X" (spaces and dashes between digits dropped).
    static QString CardNumberForStorage(const QString &text, bool cut);

private:
    TpdSale *ownerSale() const;
    bool fiscalTypeRefused(TObjectID typeId);
    TPDClass reportClass() const;
    // The invoice line of an invoice payment takes the new amount.
    void invoiceLineFollows();
    // An invoice payment's line goes with it; refused while its invoice is closed.
    void deleteInvoiceLine();

    TObjectID m_scsSaleId, m_curFareId, m_reportId, m_orgId, m_pdrId, m_molId, m_scsCreditCheckId, m_accountId;
    TObjectID m_scsTypePayId;
    TpdTypePay *m_scsTypePay = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TpdCurrency *m_curFare = nullptr;
    TPDObject *m_report = nullptr;
    TpdOrg *m_org = nullptr;
    TpdPdr *m_pdr = nullptr;
    TpdMol *m_mol = nullptr;
    TpdScsSpCreditCheck *m_scsCreditCheck = nullptr;
    double m_psum = 0, m_pSumFare = 0, m_kurs = 0, m_course = 0;
    QString m_docNum, m_reason, m_addInf, m_addNum, m_errorMessage;
    TDateTime m_datPay, m_addDat;
    int m_numCheck = 0, m_typeOpl = 0;
    TTypeCreate m_typeCreate = TTypeCreate::pdWithout;
    bool m_recalculating = false;

protected:
    // The sale loaded by id, kept by the payment.
    TpdSale *m_sale = nullptr;
};

// The payment of a cashier-side sale.
class TpdPaySp : public TpdPay
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Оплата по билетам для SP")
public:
    Q_INVOKABLE explicit TpdPaySp(TFWObject *owner = nullptr) : TpdPay(owner) { }
    // The cashier-side sale whose payment list holds the payment, else the one loaded by id.
    TpdSale *GetScsSale() override;
};

class TpdPayList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPayList(TFWObject *owner = nullptr) : TPDList(owner) { SetPDClass(&TpdPay::staticMetaObject); }
    // The payments of one sale as items of the class (TpdPay when none).
    static TpdPayList *CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId);
    // The payments of the sales of one cashier's report.
    static TpdPayList *CreateByKassirReport(TFWObject *owner, TObjectID reportId);
    // The payments of one pay type on the sales of a cashier's report; with an operation code
    // other than 0 narrowed by the kind, which every loaded payment takes as TypeCreate.
    static TpdPayList *CreateByKassirReportKind(TFWObject *owner, TPDClass itemClass, int operationCode,
                                                TTypeCreate kind, TObjectID typePayId, TObjectID reportId);
    TpdPay *GetCurrent() const { return static_cast<TpdPay *>(TPDList::GetCurrent()); }
    TpdPay *GetItem(int index) override { return static_cast<TpdPay *>(TPDList::GetItem(index)); }

    // Whether every payment is valid; every one is validated.
    bool IsValid();
    // The error texts of the invalid payments, joined.
    QString GetErrorText();
    double GetSumPSumFare();
    // Recalc with fresh rates for every payment.
    void RecalcAll();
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
