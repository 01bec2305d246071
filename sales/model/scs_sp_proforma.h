// The ticket office's proformas: prepayment invoices priced in the document currency and billed
// in a payment currency through a cross rate, with lines of the ticket office's services.
#pragma once

#include "scs_fields.h"

#include <flow/flow_doc_cur.h>

class TpdBankAccCorr;
class TpdContract;
class TpdEmployes;
class TpdMoneyControl;
class TpdOrg;
class TpdOrgBankAcc;
class TpdPdr;
class TpdPeople;
class TpdScsSpProformaLine;
class TpdScsSpUslugi;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_bank.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

class TpdScsSpProforma : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Проформа")
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID OrgPlatId READ OrgPlatId WRITE SetOrgPlatId)
    Q_PROPERTY(TpdOrg *OrgPlat READ OrgPlat)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TObjectID BankAccInId READ BankAccInId WRITE SetBankAccInId)
    Q_PROPERTY(TpdOrgBankAcc *BankAccIn READ BankAccIn)
    Q_PROPERTY(TObjectID BankAccOutId READ BankAccOutId WRITE SetBankAccOutId)
    Q_PROPERTY(TpdOrgBankAcc *BankAccOut READ BankAccOut)
    Q_PROPERTY(QString BankAccInBankAcc READ BankAccInBankAcc WRITE SetBankAccInBankAcc STORED false)
    Q_PROPERTY(QString BankAccOutBankAcc READ BankAccOutBankAcc WRITE SetBankAccOutBankAcc STORED false)
    Q_PROPERTY(TObjectID BankAccCorrID READ BankAccCorrID WRITE SetBankAccCorrID)
    Q_PROPERTY(TpdBankAccCorr *BankAccCorr READ BankAccCorr)
    Q_PROPERTY(TObjectID MoneyControlID READ MoneyControlID WRITE SetMoneyControlID)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(TObjectID CurrencyOplID READ CurrencyOplID WRITE SetCurrencyOplID)
    Q_PROPERTY(TpdCurrency *CurrencyOpl READ CurrencyOpl)
    Q_PROPERTY(double CoursePay READ CoursePay WRITE SetCoursePay)
    Q_PROPERTY(double CrossCourse READ CrossCourse WRITE SetCrossCourse)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double PSumOpl READ PSumOpl WRITE SetPSumOpl)
    Q_PROPERTY(double PSumRent READ PSumRent WRITE SetPSumRent)
    Q_PROPERTY(TObjectID PeopleClientId READ PeopleClientId WRITE SetPeopleClientId)
    Q_PROPERTY(TpdPeople *PeopleClient READ PeopleClient)
    Q_PROPERTY(TObjectID EmployeeId READ EmployeeId WRITE SetEmployeeId)
    Q_PROPERTY(TpdEmployes *Employee READ Employee)
    Q_PROPERTY(double Psum READ Psum STORED false)
    Q_PROPERTY(double Summa READ Summa STORED false)
    Q_PROPERTY(double SummaNds READ SummaNds STORED false)
    Q_PROPERTY(QString PsumWithNdsPropis READ PsumWithNdsPropis STORED false)
    Q_PROPERTY(QString PsumWithNdsPropisUSD READ PsumWithNdsPropisUSD STORED false)
    Q_PROPERTY(TpdOrg *OrgCurrent READ OrgCurrent STORED false)
    Q_PROPERTY(QString DocInfo READ DocInfo STORED false)
    Q_PROPERTY(TPDList *LinesOplata READ LinesOplata)
public:
    Q_INVOKABLE explicit TpdScsSpProforma(TFWObject *owner = nullptr) : TpdFlowDocCur(owner) { }
    const QMetaObject *LineClass() const override;
    TpdScsSpProformaLine *Line(int index);

    // The first proforma of the organisation and payment currency with the number (every one
    // when the text is empty) dated within the days given (0: no bound); a new one when none.
    static TpdScsSpProforma *CreateByNumOrgCurrency(const QMetaObject *proformaClass, TFWObject *owner,
                                                    const QString &numText, TObjectID orgId, TObjectID currencyOplId,
                                                    TDateTime datFrom, TDateTime datTo);

    SCS_TEXT(Rem, m_rem)
    SCS_REFN(OrgId, Org, TpdOrg, m_org)
    SCS_REFN(OrgPlatId, OrgPlat, TpdOrg, m_orgPlat)
    SCS_REFN(PdrId, Pdr, TpdPdr, m_pdr)
    SCS_REFN(ContractId, Contract, TpdContract, m_contract)
    SCS_DATE(DatEnd, m_datEnd)
    SCS_REFN(BankAccInId, BankAccIn, TpdOrgBankAcc, m_bankAccIn)
    SCS_REFN(BankAccOutId, BankAccOut, TpdOrgBankAcc, m_bankAccOut)
    QString BankAccInBankAcc();
    // A typed account number takes that account; an unknown one ends the edit silently, an
    // empty text clears the account.
    void SetBankAccInBankAcc(const QString &v);
    QString BankAccOutBankAcc();
    void SetBankAccOutBankAcc(const QString &v);
    SCS_REF(BankAccCorr, TpdBankAccCorr, m_bankAccCorr)
    SCS_REF(MoneyControl, TpdMoneyControl, m_moneyControl)
    SCS_REF(CurrencyOpl, TpdCurrency, m_currencyOpl)
    SCS_FLOAT(CoursePay, m_coursePay)
    SCS_FLOAT(CrossCourse, m_crossCourse)
    SCS_FLOAT(PercentNds, m_percentNds)
    double PSumOpl() const { return m_pSumOpl; }
    // A paid amount of an idle proforma leaves the rest of Summa due.
    void SetPSumOpl(double v);
    SCS_FLOAT(PSumRent, m_pSumRent)
    SCS_REFN(PeopleClientId, PeopleClient, TpdPeople, m_peopleClient)
    SCS_REFN(EmployeeId, Employee, TpdEmployes, m_employee)

    double Psum();
    double Summa();
    double SummaNds();
    QString PsumWithNdsPropis();
    QString PsumWithNdsPropisUSD();
    TpdOrg *OrgCurrent();
    // "№ " + number + " от " + date.
    QString DocInfo();
    QString GetDocInfo() override { return DocInfo(); }
    void GetDisplayText(QString &text) const override;
    // The agent-invoice payment lines that pay the proforma, read on first use.
    TPDList *LinesOplata();

    // The rate of the payment currency on Dat, 1 when there is none.
    double PayCourseOnDate();
    // The factor from document-currency to payment-currency amounts, to 5 decimals.
    double CrossCourseOnDate();

    void SetDat(TDateTime v) override;
    void SetCurrencyId(TObjectID v) override;
    // Fails with "Возобновление работы невозможно." while the proforma is on the balance.
    bool CanOpen() override;
    // Takes the proforma off the balance first, then reopens it.
    void OpenDoc() override;
    using TpdFlowDocCur::CopyFrom;
    void CopyFrom(TPDObject *source) override;

private:
    void setAccountNumber(TObjectID &id, TpdOrgBankAcc *&object, const QString &number);
    double linesTotal(double (TpdScsSpProformaLine::*sum)() const);

    QString m_rem;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgPlatId;
    TpdOrg *m_orgPlat = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TDateTime m_datEnd;
    TObjectID m_bankAccInId;
    TpdOrgBankAcc *m_bankAccIn = nullptr;
    TObjectID m_bankAccOutId;
    TpdOrgBankAcc *m_bankAccOut = nullptr;
    TObjectID m_bankAccCorrId;
    TpdBankAccCorr *m_bankAccCorr = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TObjectID m_currencyOplId;
    TpdCurrency *m_currencyOpl = nullptr;
    double m_coursePay = 0;
    double m_crossCourse = 0;
    double m_percentNds = 0;
    double m_pSumOpl = 0;
    double m_pSumRent = 0;
    TObjectID m_peopleClientId;
    TpdPeople *m_peopleClient = nullptr;
    TObjectID m_employeeId;
    TpdEmployes *m_employee = nullptr;
    TPDList *m_linesOplata = nullptr;
};

// A service line of a proforma; the "Nde" figures are in the proforma's payment currency.
class TpdScsSpProformaLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линия проформы")
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(TObjectID ScsSpUslugiId READ ScsSpUslugiId WRITE SetScsSpUslugiId)
    Q_PROPERTY(TpdScsSpUslugi *ScsSpUslugi READ ScsSpUslugi)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double TarifSNds READ TarifSNds WRITE SetTarifSNds)
    Q_PROPERTY(double TarifNoblNds READ TarifNoblNds WRITE SetTarifNoblNds)
    Q_PROPERTY(double Tax READ Tax WRITE SetTax)
    Q_PROPERTY(double TarifSNdsNde READ TarifSNdsNde WRITE SetTarifSNdsNde)
    Q_PROPERTY(double TarifNoblNdsNde READ TarifNoblNdsNde WRITE SetTarifNoblNdsNde)
    Q_PROPERTY(double TaxNde READ TaxNde WRITE SetTaxNde)
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(double PSumNdsNde READ PSumNdsNde WRITE SetPSumNdsNde)
    Q_PROPERTY(double PSumSNdsNde READ PSumSNdsNde WRITE SetPSumSNdsNde)
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(QString FioPass READ FioPass WRITE SetFioPass)
    Q_PROPERTY(QString OrigDist READ OrigDist WRITE SetOrigDist)
public:
    Q_INVOKABLE explicit TpdScsSpProformaLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdScsSpProforma::staticMetaObject; }
    TpdScsSpProforma *Proforma() { return qobject_cast<TpdScsSpProforma *>(Doc()); }

    double Kol() const { return m_kol; }
    // A quantity of 0 is 1.
    void SetKol(double v);
    SCS_REFN(ScsSpUslugiId, ScsSpUslugi, TpdScsSpUslugi, m_scsSpUslugi)
    SCS_TEXT(Description, m_description)
    SCS_FLOAT(PercentNds, m_percentNds)
    double TarifSNds() const { return m_tarifSNds; }
    void SetTarifSNds(double v) { setFare(m_tarifSNds, m_tarifSNdsNde, v); }
    double TarifNoblNds() const { return m_tarifNoblNds; }
    void SetTarifNoblNds(double v) { setFare(m_tarifNoblNds, m_tarifNoblNdsNde, v); }
    double Tax() const { return m_tax; }
    void SetTax(double v) { setFare(m_tax, m_taxNde, v); }
    SCS_FLOAT(TarifSNdsNde, m_tarifSNdsNde)
    SCS_FLOAT(TarifNoblNdsNde, m_tarifNoblNdsNde)
    SCS_FLOAT(TaxNde, m_taxNde)
    double PSumNde() const { return m_pSumNde; }
    void SetPSumNde(double v) { setTotal(m_pSumNde, v); }
    double PSumNdsNde() const { return m_pSumNdsNde; }
    void SetPSumNdsNde(double v) { setTotal(m_pSumNdsNde, v); }
    double PSumSNdsNde() const { return m_pSumSNdsNde; }
    void SetPSumSNdsNde(double v) { setTotal(m_pSumSNdsNde, v); }
    SCS_TEXT(KodAvia, m_kodAvia)
    SCS_TEXT(FioPass, m_fioPass)
    SCS_TEXT(OrigDist, m_origDist)

    // The payment-currency figures from the fares, the quantity and the service's tax.
    void RecalcLine();

private:
    void setFare(double &field, double &payField, double v);
    void setTotal(double &field, double v);
    // The payment currency's step rounding; the value as it is without a payment currency.
    double step(double v);

    double m_kol = 0;
    TObjectID m_scsSpUslugiId;
    TpdScsSpUslugi *m_scsSpUslugi = nullptr;
    QString m_description;
    double m_percentNds = 0;
    double m_tarifSNds = 0;
    double m_tarifNoblNds = 0;
    double m_tax = 0;
    double m_tarifSNdsNde = 0;
    double m_tarifNoblNdsNde = 0;
    double m_taxNde = 0;
    double m_pSumNde = 0;
    double m_pSumNdsNde = 0;
    double m_pSumSNdsNde = 0;
    QString m_kodAvia;
    QString m_fioPass;
    QString m_origDist;

};

class TpdScsSpProformaList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpProformaList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner)
    {
        SetPDClass(&TpdScsSpProforma::staticMetaObject);
    }
    // Proformas with these own and payer accounts, not in work and not settled; unless
    // withoutPaymentCheck, only those paid by a closed money document and not yet invoiced.
    static TpdScsSpProformaList *CreateByBankAccounts(TFWObject *owner, bool withoutPaymentCheck,
                                                      TObjectID bankAccInId, TObjectID bankAccOutId);
    // Proformas paid by a closed money document and not yet invoiced.
    static TpdScsSpProformaList *CreatePaidWithoutInvoice(TFWObject *owner);
    // Proformas not in work of the organisation up to datTo, in the payment currency (0: any),
    // within the work period (a bound of 0 is none).
    static TpdScsSpProformaList *CreateByOrgCurrencyPeriod(TFWObject *owner, TObjectID orgId, TObjectID currencyOplId,
                                                           TDateTime datTo, TDateTime periodBegin,
                                                           TDateTime periodEnd);
    TpdScsSpProforma *GetCurrent() const { return static_cast<TpdScsSpProforma *>(TPDList::GetCurrent()); }
    TpdScsSpProforma *GetItem(int index) override { return static_cast<TpdScsSpProforma *>(TPDList::GetItem(index)); }
};
