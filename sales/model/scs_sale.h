// Sales (issued tickets) with their operation kind and taxes, their lists, and the light
// in-memory report rows that procedures fill per currency.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <sales/model/scs_pd_type_operation.h>

class TpdCurrency;
class TpdTaxList;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

// Analytic kinds of a tax.
enum class TTypeAnalitic { taNone, taOne, taTwo, taThree, taFour, taOther, taCks, taFive, taSix };

class TpdTax : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID SaleId READ SaleId WRITE SetSaleId)
    Q_PROPERTY(double PSumFare READ PSumFare WRITE SetPSumFare)
    Q_PROPERTY(int PD READ PD WRITE SetPD)
    Q_PROPERTY(QString AnaliticCode READ AnaliticCode WRITE SetAnaliticCode)
public:
    Q_INVOKABLE explicit TpdTax(TFWObject *owner = nullptr) : TPDObject(owner) { }
    TObjectID SaleId() const { return m_saleId; }
    void SetSaleId(TObjectID v) { SetIDField(m_saleId, v); }
    double PSumFare() const { return m_pSumFare; }
    void SetPSumFare(double v) { SetFloatField(m_pSumFare, v); }
    int PD() const { return m_pd; }
    void SetPD(int v) { SetIntegerField(m_pd, v); }
    QString AnaliticCode() const { return m_analiticCode; }
    void SetAnaliticCode(const QString &v) { SetStringField(m_analiticCode, v); }
    // "1" to "4" taOne to taFour, "5" taFive, "6" taSix, anything else taOther.
    TTypeAnalitic TypeAnalitic() const;

private:
    TObjectID m_saleId;
    double m_pSumFare = 0;
    int m_pd = 0;
    QString m_analiticCode;
};

class TdmTax : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTax(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sale_tax"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sale_tax_id"); }
};

class TpdTaxList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTaxList(TFWObject *owner = nullptr) : TPDList(owner) { }
    static TpdTaxList *CreateBySale(TFWObject *owner, TObjectID saleId);
    TpdTax *GetItem(int index) override { return static_cast<TpdTax *>(TPDList::GetItem(index)); }
};

// factor x PSumFare summed over the taxes of the kind that were not paid earlier (PD 0).
double SumTaxesOfKind(TpdTaxList *taxes, TTypeAnalitic kind, double factor);

// One issued ticket.
class TpdSale : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(TObjectID TypeOperationID READ TypeOperationID WRITE SetTypeOperationID)
    Q_PROPERTY(TpdScsTypeOperation *TypeOperation READ TypeOperation)
    Q_PROPERTY(double PsumTotal READ PsumTotal WRITE SetPsumTotal)
    Q_PROPERTY(double PsumCom READ PsumCom WRITE SetPsumCom)
    Q_PROPERTY(double PsumFare READ PsumFare WRITE SetPsumFare)
    Q_PROPERTY(double Tax1 READ Tax1 WRITE SetTax1)
    Q_PROPERTY(double Tax2 READ Tax2 WRITE SetTax2)
    Q_PROPERTY(double TaxOther READ TaxOther WRITE SetTaxOther)
    Q_PROPERTY(double Tax4 READ Tax4 WRITE SetTax4)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString AirlineCode READ AirlineCode WRITE SetAirlineCode)
    Q_PROPERTY(QString BlankNum READ BlankNum WRITE SetBlankNum)
    Q_PROPERTY(TObjectID ScsReportToAirlineId READ ScsReportToAirlineId WRITE SetScsReportToAirlineId)
    Q_PROPERTY(TObjectID ScsReportKassirId READ ScsReportKassirId WRITE SetScsReportKassirId)
public:
    Q_INVOKABLE explicit TpdSale(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID CurFareID() const;
    void SetCurFareID(TObjectID v);
    TpdCurrency *CurFare();
    TObjectID TypeOperationID() const;
    void SetTypeOperationID(TObjectID v);
    TpdScsTypeOperation *TypeOperation();
    // The code of the operation (0 without one).
    int OperationCode();
    double PsumTotal() const { return m_psumTotal; }
    void SetPsumTotal(double v) { SetFloatField(m_psumTotal, v); }
    double PsumCom() const { return m_psumCom; }
    void SetPsumCom(double v) { SetFloatField(m_psumCom, v); }
    double PsumFare() const { return m_psumFare; }
    void SetPsumFare(double v) { SetFloatField(m_psumFare, v); }
    double Tax1() const { return m_tax1; }
    void SetTax1(double v) { SetFloatField(m_tax1, v); }
    double Tax2() const { return m_tax2; }
    void SetTax2(double v) { SetFloatField(m_tax2, v); }
    double TaxOther() const { return m_taxOther; }
    void SetTaxOther(double v) { SetFloatField(m_taxOther, v); }
    double Tax4() const { return m_tax4; }
    void SetTax4(double v) { SetFloatField(m_tax4, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    QString AirlineCode() const { return m_airlineCode; }
    void SetAirlineCode(const QString &v) { SetStringField(m_airlineCode, v); }
    QString BlankNum() const { return m_blankNum; }
    void SetBlankNum(const QString &v) { SetStringField(m_blankNum, v); }
    TObjectID ScsReportToAirlineId() const { return m_reportId; }
    void SetScsReportToAirlineId(TObjectID v) { SetIDField(m_reportId, v); }
    TObjectID ScsReportKassirId() const { return m_reportKassirId; }
    void SetScsReportKassirId(TObjectID v) { SetIDField(m_reportKassirId, v); }

    // The taxes of the sale, read on first use; owned by the sale.
    TpdTaxList *TaxList();
    // The other sale with the same airline code and blank number (for a refund, the sale it
    // refunds), or none; the caller owns it.
    TpdSale *GetOtherSaleByNum();
    // The national currency (setting CURRENCY), loaded once per sale.
    TpdCurrency *GetNdeCurrency();

private:
    TObjectID m_curFareId;
    TpdCurrency *m_curFare = nullptr;
    TObjectID m_typeOperationId;
    TpdScsTypeOperation *m_typeOperation = nullptr;
    double m_psumTotal = 0;
    double m_psumCom = 0;
    double m_psumFare = 0;
    double m_tax1 = 0;
    double m_tax2 = 0;
    double m_taxOther = 0;
    double m_tax4 = 0;
    TDateTime m_dat;
    QString m_airlineCode;
    QString m_blankNum;
    TObjectID m_reportId;
    TObjectID m_reportKassirId;
    TpdTaxList *m_taxList = nullptr;
    TpdCurrency *m_ndeCurrency = nullptr;
};

class TdmSale : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmSale(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sale"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sale_id"); }
};

class TpdSaleList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The sales (code 1) and refunds (code 2) of the report to an airline, ordered by
    // settlement currency and operation id.
    static TpdSaleList *CreateSalesAndRefundsOfReport(TFWObject *owner, TPDClass itemClass, TObjectID reportId);
    // The sales whose cashier report is the report.
    static TpdSaleList *CreateByReportKassirID(TFWObject *owner, TObjectID reportId);
    TpdSale *GetItem(int index) override { return static_cast<TpdSale *>(TPDList::GetItem(index)); }
};

// A light report row: never stored; procedures fill and read its sums per currency.
class TpdScsSale : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID CurrencyId MEMBER CurrencyId)
    Q_PROPERTY(TObjectID TypeOperationId MEMBER TypeOperationId)
    Q_PROPERTY(int OperationCode MEMBER OperationCode)
    Q_PROPERTY(double SaleTotal MEMBER SaleTotal)
    Q_PROPERTY(double SaleCom MEMBER SaleCom)
    Q_PROPERTY(double SaleComCur MEMBER SaleComCur)
    Q_PROPERTY(double RefundTotal MEMBER RefundTotal)
    Q_PROPERTY(double RefundCom MEMBER RefundCom)
    Q_PROPERTY(double RefundComCur MEMBER RefundComCur)
public:
    Q_INVOKABLE explicit TpdScsSale(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID CurrencyId;
    TObjectID TypeOperationId;
    int OperationCode = 0;
    // Sales: total, commission and the commission in the agreement's commission currency.
    double SaleTotal = 0;
    double SaleCom = 0;
    double SaleComCur = 0;
    // Refunds: the same.
    double RefundTotal = 0;
    double RefundCom = 0;
    double RefundComCur = 0;
};

// A report row with the fare and tax figures as well.
class TpdScsSaleEx : public TpdScsSale
{
    Q_OBJECT
    Q_PROPERTY(double PsumFare MEMBER PsumFare)
    Q_PROPERTY(double Tax1 MEMBER Tax1)
    Q_PROPERTY(double Tax2 MEMBER Tax2)
    Q_PROPERTY(double TaxOther MEMBER TaxOther)
public:
    Q_INVOKABLE explicit TpdScsSaleEx(TFWObject *owner = nullptr) : TpdScsSale(owner) { }

    double PsumFare = 0;
    double Tax1 = 0;
    double Tax2 = 0;
    double TaxOther = 0;
};

class TpdScsSaleList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSaleList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsSale::staticMetaObject);
    }
    TpdScsSale *GetItem(int index) override { return static_cast<TpdScsSale *>(TPDList::Item(index)); }
};

class TpdScsSaleExList : public TpdScsSaleList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSaleExList(TFWObject *owner = nullptr) : TpdScsSaleList(owner)
    {
        SetPDClass(&TpdScsSaleEx::staticMetaObject);
    }
    TpdScsSaleEx *GetItem(int index) override { return static_cast<TpdScsSaleEx *>(TPDList::Item(index)); }
};
