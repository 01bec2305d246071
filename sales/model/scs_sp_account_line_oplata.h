// The payments of the agent invoices: one line per pay type and payment, in a payment currency
// with its rate to the fare currency, posted into the cashier's daily report as a cashier sale
// and later gathered on transfer lists of checks of one currency and pay type.
#pragma once

#include "scs_fields.h"

#include <flow/flow_doc_datnum.h>

class TpdCurrency;
class TpdOrg;
class TpdScsSpAccountAgent;
class TpdScsSpCreditCheck;
class TpdScsSpProforma;
class TpdTypePay;
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_sp_credit_check.h>)
Q_MOC_INCLUDE(<sales/model/scs_sp_account_agent.h>)
Q_MOC_INCLUDE(<sales/model/scs_sp_proforma.h>)

class TpdScsAgentSpAccountLineOplata : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линии оплаты по инвойсу")
    Q_PROPERTY(TObjectID ScsSpAccountId READ ScsSpAccountId WRITE SetScsSpAccountId)
    Q_PROPERTY(TpdScsSpAccountAgent *ScsSpAccount READ ScsSpAccount)
    Q_PROPERTY(TObjectID CurFareId READ CurFareId WRITE SetCurFareId)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumCurrOpl READ PsumCurrOpl WRITE SetPsumCurrOpl)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(TObjectID ScsTypePayId READ ScsTypePayId WRITE SetScsTypePayId)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
    Q_PROPERTY(QString NumDoc READ NumDoc WRITE SetNumDoc)
    Q_PROPERTY(TDateTime DatDoc READ DatDoc WRITE SetDatDoc)
    Q_PROPERTY(QString BankDoc READ BankDoc WRITE SetBankDoc)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString AddInf READ AddInf WRITE SetAddInf)
    Q_PROPERTY(TObjectID ScsSpCreditCheckId READ ScsSpCreditCheckId WRITE SetScsSpCreditCheckId)
    Q_PROPERTY(TpdScsSpCreditCheck *ScsSpCreditCheck READ ScsSpCreditCheck)
    Q_PROPERTY(QString AddNum READ AddNum WRITE SetAddNum)
    Q_PROPERTY(QString Reason READ Reason WRITE SetReason)
    Q_PROPERTY(TDateTime AddDat READ AddDat WRITE SetAddDat)
    Q_PROPERTY(TObjectID ScsSpProformaId READ ScsSpProformaId WRITE SetScsSpProformaId)
    Q_PROPERTY(TpdScsSpProforma *ScsSpProforma READ ScsSpProforma)
    Q_PROPERTY(bool IsDocAssigned READ IsDocAssigned STORED false)
public:
    Q_INVOKABLE explicit TpdScsAgentSpAccountLineOplata(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override;

    SCS_REFN(ScsSpAccountId, ScsSpAccount, TpdScsSpAccountAgent, m_scsSpAccount)
    // A new currency of an idle line recomputes Kurs.
    SCS_REFN(CurFareId, CurFare, TpdCurrency, m_curFare)
    SCS_REFN(CurrencyId, Currency, TpdCurrency, m_currency)
    double Psum() const { return m_psum; }
    // Rounded to the fare currency.
    void SetPsum(double v);
    double PsumCurrOpl() const { return m_psumCurrOpl; }
    // Psum follows at Kurs, then the amount is rounded to the payment currency.
    void SetPsumCurrOpl(double v);
    double Kurs() const { return m_kurs; }
    // Psum follows at the new rate.
    void SetKurs(double v);
    SCS_REFN(ScsTypePayId, ScsTypePay, TpdTypePay, m_scsTypePay)
    SCS_TEXT(NumDoc, m_numDoc)
    SCS_DATE(DatDoc, m_datDoc)
    SCS_TEXT(BankDoc, m_bankDoc)
    SCS_REFN(OrgId, Org, TpdOrg, m_org)
    SCS_TEXT(AddInf, m_addInf)
    SCS_REFN(ScsSpCreditCheckId, ScsSpCreditCheck, TpdScsSpCreditCheck, m_scsSpCreditCheck)
    SCS_TEXT(AddNum, m_addNum)
    SCS_TEXT(Reason, m_reason)
    SCS_DATE(AddDat, m_addDat)
    SCS_REFN(ScsSpProformaId, ScsSpProforma, TpdScsSpProforma, m_scsSpProforma)
    bool IsDocAssigned() const { return !DocId().isNull(); }

    // The payment currency's cross rate to the fare currency on DatDoc (1 for the same
    // currency, 0 when either is missing or the fare currency has no rate).
    double CrossRateOnDate();
    // The amount becomes a cashier sale of the day AddDat in the current cashier's report,
    // which is made when there is none. Nothing is committed here.
    void PostToCashierReport();
    // Deletes the cashier sale of the line (refused while its report is closed) and brings the
    // invoice's and the proforma's paid sums up to date without the line, which keeps its
    // amounts. Nothing is committed here.
    void ReleaseCashierSale();
    // Saves the line and sets the paid sums of its invoice and proforma from their stored
    // payment lines.
    void UpdateTotals();

private:
    void recomputeKurs();

    TObjectID m_scsSpAccountId;
    TpdScsSpAccountAgent *m_scsSpAccount = nullptr;
    TObjectID m_curFareId;
    TpdCurrency *m_curFare = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_psum = 0;
    double m_psumCurrOpl = 0;
    double m_kurs = 0;
    TObjectID m_scsTypePayId;
    TpdTypePay *m_scsTypePay = nullptr;
    QString m_numDoc;
    TDateTime m_datDoc;
    QString m_bankDoc;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_addInf;
    TObjectID m_scsSpCreditCheckId;
    TpdScsSpCreditCheck *m_scsSpCreditCheck = nullptr;
    QString m_addNum;
    QString m_reason;
    TDateTime m_addDat;
    TObjectID m_scsSpProformaId;
    TpdScsSpProforma *m_scsSpProforma = nullptr;
};

class TpdScsAgentSpAccountLineOplataList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAgentSpAccountLineOplataList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner)
    {
        SetPDClass(&TpdScsAgentSpAccountLineOplata::staticMetaObject);
    }
    // The payment lines of the invoice / of the proforma.
    static TpdScsAgentSpAccountLineOplataList *CreateByAccount(TFWObject *owner, TObjectID accountId);
    static TpdScsAgentSpAccountLineOplataList *CreateByProforma(TFWObject *owner, TObjectID proformaId);
    TpdScsAgentSpAccountLineOplata *GetCurrent() const
    {
        return static_cast<TpdScsAgentSpAccountLineOplata *>(TPDList::GetCurrent());
    }
    TpdScsAgentSpAccountLineOplata *GetItem(int index) override
    {
        return static_cast<TpdScsAgentSpAccountLineOplata *>(TPDList::GetItem(index));
    }
};

// A transfer list of checks: payment lines of one currency and pay type, which it names as its
// lines without owning them.
class TpdScsAgentSpListCheck : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Передаточная опись чеков")
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID ScsTypePayID READ ScsTypePayID WRITE SetScsTypePayID)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
public:
    Q_INVOKABLE explicit TpdScsAgentSpListCheck(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;
    bool OwnsLines() override { return false; }
    TpdScsAgentSpAccountLineOplata *Line(int index);

    // The list of the class with the highest id other than exceptId; a new one when none.
    static TpdScsAgentSpListCheck *CreateLastExcept(const QMetaObject *listClass, TFWObject *owner, TObjectID exceptId);

    SCS_REFN(CurrencyId, Currency, TpdCurrency, m_currency)
    SCS_REFN(OrgId, Org, TpdOrg, m_org)
    SCS_FLOAT(Psum, m_psum)
    SCS_FLOAT(Kol, m_kol)
    SCS_TEXT(Info, m_info)
    SCS_REF(ScsTypePay, TpdTypePay, m_scsTypePay)

    // Frees every line (no list, no paying document) and deletes the list itself.
    void Delete() override;

private:
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    double m_psum = 0;
    double m_kol = 0;
    QString m_info;
    TObjectID m_scsTypePayId;
    TpdTypePay *m_scsTypePay = nullptr;
};

class TpdScsAgentSpListCheckList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAgentSpListCheckList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner)
    {
        SetPDClass(&TpdScsAgentSpListCheck::staticMetaObject);
    }
    TpdScsAgentSpListCheck *GetCurrent() const { return static_cast<TpdScsAgentSpListCheck *>(TPDList::GetCurrent()); }
    TpdScsAgentSpListCheck *GetItem(int index) override
    {
        return static_cast<TpdScsAgentSpListCheck *>(TPDList::GetItem(index));
    }
};
