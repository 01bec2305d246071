// The ticket office's executive invoices: bills to a client organisation for tickets paid with a
// pay type that creates invoices, one line per invoiced payment.
#pragma once

#include "scs_fields.h"

#include <flow/flow_doc_cur.h>

class TpdBalanceArticle;
class TpdBankAccCorr;
class TpdContract;
class TpdEmployes;
class TpdMoneyControl;
class TpdOrg;
class TpdOrgBankAcc;
class TpdPay;
class TpdPdr;
class TpdPeople;
class TpdScsSpAccountLine;
class TpdScsSpProforma;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_bank.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_sale_lines.h>)
Q_MOC_INCLUDE(<sales/model/scs_sp_proforma.h>)

// Whether a cashier report (read through its published ProcessStatusID) is in work.
bool ScsIsReportInWork(TPDObject *report);
// Raises "Работа с отчетом кассира <name> за <day> завершена. Удаление невозможно!" while the
// stored cashier report is no longer in work.
void ScsRefuseClosedKassirReport(TPDObject *report);

class TpdScsSpAccount : public TpdFlowDocSumNde
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Исполнительный счет")
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(double NumProf READ NumProf WRITE SetNumProf)
    Q_PROPERTY(TDateTime DatProf READ DatProf WRITE SetDatProf)
    Q_PROPERTY(TDateTime DatWire READ DatWire WRITE SetDatWire)
    Q_PROPERTY(double PSumNerasp READ PSumNerasp WRITE SetPSumNerasp)
    Q_PROPERTY(double OplPsumCurr READ OplPsumCurr WRITE SetOplPsumCurr)
    Q_PROPERTY(double OplPsumNde READ OplPsumNde WRITE SetOplPsumNde)
    Q_PROPERTY(double PrPsumCurr READ PrPsumCurr WRITE SetPrPsumCurr)
    Q_PROPERTY(double PrPsumNde READ PrPsumNde WRITE SetPrPsumNde)
    Q_PROPERTY(QString PsumWithNdsPropis READ PsumWithNdsPropis STORED false)
    Q_PROPERTY(QString PsumNdsPropis READ PsumNdsPropis STORED false)
    Q_PROPERTY(QString PsumWithNdsPropisUSD READ PsumWithNdsPropisUSD STORED false)
    Q_PROPERTY(QString PsumNdsPropisUSD READ PsumNdsPropisUSD STORED false)
    Q_PROPERTY(QString OrgBank READ OrgBank STORED false)
    Q_PROPERTY(QString OrgBankAcc READ OrgBankAcc STORED false)
    Q_PROPERTY(QString OrgMailAddress READ OrgMailAddress STORED false)
    Q_PROPERTY(QString OrgUNN READ OrgUNN STORED false)
    Q_PROPERTY(QString OrgOKPO READ OrgOKPO STORED false)
    Q_PROPERTY(TpdOrg *OrgCurrent READ OrgCurrent STORED false)
    Q_PROPERTY(TObjectID BankAccInId READ BankAccInId WRITE SetBankAccInId)
    Q_PROPERTY(TpdOrgBankAcc *BankAccIn READ BankAccIn)
    Q_PROPERTY(TObjectID BankAccOutId READ BankAccOutId WRITE SetBankAccOutId)
    Q_PROPERTY(TpdOrgBankAcc *BankAccOut READ BankAccOut)
    Q_PROPERTY(TObjectID BankAccCorrID READ BankAccCorrID WRITE SetBankAccCorrID)
    Q_PROPERTY(TpdBankAccCorr *BankAccCorr READ BankAccCorr)
    Q_PROPERTY(TObjectID MoneyControlID READ MoneyControlID WRITE SetMoneyControlID)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(TObjectID ProformaID READ ProformaID WRITE SetProformaID)
    Q_PROPERTY(TpdScsSpProforma *Proforma READ Proforma)
    Q_PROPERTY(QString ProformaInfo READ ProformaInfo STORED false)
    Q_PROPERTY(TObjectID BalanceArticleID READ BalanceArticleID WRITE SetBalanceArticleID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(TObjectID BalanceArticleKtID READ BalanceArticleKtID WRITE SetBalanceArticleKtID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleKt READ BalanceArticleKt)
    Q_PROPERTY(QString NumBso READ NumBso WRITE SetNumBso)
    Q_PROPERTY(QString NumTickets READ NumTickets STORED false)
    Q_PROPERTY(TObjectID AccountParentId READ AccountParentId WRITE SetAccountParentId)
    Q_PROPERTY(TpdScsSpAccount *AccountParent READ AccountParent)
    Q_PROPERTY(TObjectID AccountChildId READ AccountChildId WRITE SetAccountChildId)
    Q_PROPERTY(TpdScsSpAccount *AccountChild READ AccountChild)
    Q_PROPERTY(TObjectID PeopleClientId READ PeopleClientId WRITE SetPeopleClientId)
    Q_PROPERTY(TpdPeople *PeopleClient READ PeopleClient)
    Q_PROPERTY(TObjectID EmployeeId READ EmployeeId WRITE SetEmployeeId)
    Q_PROPERTY(TpdEmployes *Employee READ Employee)
    Q_PROPERTY(QString NumPay READ NumPay WRITE SetNumPay)
    Q_PROPERTY(TDateTime DatPay READ DatPay WRITE SetDatPay)
    Q_PROPERTY(QString DocInfo READ DocInfo STORED false)
    Q_PROPERTY(QString DocInfoOrg READ DocInfoOrg STORED false)
public:
    Q_INVOKABLE explicit TpdScsSpAccount(TFWObject *owner = nullptr) : TpdFlowDocSumNde(owner) { }
    const QMetaObject *LineClass() const override;
    TpdScsSpAccountLine *Line(int index);

    // The first invoice of the class of the organisation, currency and day whose debt-control
    // record is the one given (none for 0); a new one when there is none.
    static TpdScsSpAccount *CreateByOrgCurrencyDat(const QMetaObject *invoiceClass, TFWObject *owner, TObjectID orgId,
                                                   TObjectID currencyId, TObjectID moneyControlId, TDateTime dat);

    SCS_TEXT(Info, m_info)
    SCS_REFN(OrgId, Org, TpdOrg, m_org)
    SCS_REFN(PdrId, Pdr, TpdPdr, m_pdr)
    SCS_REFN(ContractId, Contract, TpdContract, m_contract)
    SCS_FLOAT(NumProf, m_numProf)
    SCS_DATE(DatProf, m_datProf)
    SCS_DATE(DatWire, m_datWire)
    SCS_FLOAT(PSumNerasp, m_pSumNerasp)
    double OplPsumCurr() const { return m_oplPsumCurr; }
    // Outside loading and saving: rounded to the invoice currency, the national sum follows.
    void SetOplPsumCurr(double v);
    double OplPsumNde() const { return m_oplPsumNde; }
    void SetOplPsumNde(double v);
    double PrPsumCurr() const { return m_prPsumCurr; }
    void SetPrPsumCurr(double v);
    double PrPsumNde() const { return m_prPsumNde; }
    void SetPrPsumNde(double v);
    QString PsumWithNdsPropis();
    QString PsumNdsPropis();
    QString PsumWithNdsPropisUSD();
    QString PsumNdsPropisUSD();
    QString OrgBank() const { return QString(); }
    QString OrgBankAcc() const { return QString(); }
    QString OrgMailAddress();
    QString OrgUNN();
    QString OrgOKPO();
    TpdOrg *OrgCurrent();
    SCS_REFN(BankAccInId, BankAccIn, TpdOrgBankAcc, m_bankAccIn)
    SCS_REFN(BankAccOutId, BankAccOut, TpdOrgBankAcc, m_bankAccOut)
    SCS_REF(BankAccCorr, TpdBankAccCorr, m_bankAccCorr)
    SCS_REF(MoneyControl, TpdMoneyControl, m_moneyControl)
    SCS_REF(Proforma, TpdScsSpProforma, m_proforma)
    QString ProformaInfo();
    SCS_REF(BalanceArticle, TpdBalanceArticle, m_balanceArticle)
    SCS_REF(BalanceArticleKt, TpdBalanceArticle, m_balanceArticleKt)
    SCS_TEXT(NumBso, m_numBso)
    // The lines' ticket numbers in text order, joined with ","; the line list stays sorted.
    QString NumTickets();
    SCS_REFN(AccountParentId, AccountParent, TpdScsSpAccount, m_accountParent)
    SCS_REFN(AccountChildId, AccountChild, TpdScsSpAccount, m_accountChild)
    SCS_REFN(PeopleClientId, PeopleClient, TpdPeople, m_peopleClient)
    SCS_REFN(EmployeeId, Employee, TpdEmployes, m_employee)
    SCS_TEXT(NumPay, m_numPay)
    SCS_DATE(DatPay, m_datPay)
    QString DocInfo() const { return QString(); }
    QString GetDocInfo() override { return DocInfo(); }
    QString DocInfoOrg();
    void GetDisplayText(QString &text) const override;

    // A new currency of an idle invoice takes both sides' accounts in it.
    void SetCurrencyId(TObjectID v) override;
    // The sum-document totals, then the part of the sales paid otherwise.
    void Recalc() override;
    // Filled by the agent invoice.
    virtual void FillPaymentLines() { }
    // A picked proforma brings its contract.
    virtual void ProformaChanged(TObjectID newProformaId, TObjectID oldProformaId);
    // Whether the debt-control record still matches the invoice's sums.
    bool IsBalanceConsistent();
    // Takes the invoice off its debt-control record; a refusal becomes a warning.
    void DropMoneyControl();

protected:
    // The value rounded to the currency's digits; as it is without a currency.
    static double roundIn(TpdCurrency *currency, double v);

private:
    void copyParent();

    QString m_info;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    double m_numProf = 0;
    TDateTime m_datProf;
    TDateTime m_datWire;
    double m_pSumNerasp = 0;
    double m_oplPsumCurr = 0;
    double m_oplPsumNde = 0;
    double m_prPsumCurr = 0;
    double m_prPsumNde = 0;
    TObjectID m_bankAccInId;
    TpdOrgBankAcc *m_bankAccIn = nullptr;
    TObjectID m_bankAccOutId;
    TpdOrgBankAcc *m_bankAccOut = nullptr;
    TObjectID m_bankAccCorrId;
    TpdBankAccCorr *m_bankAccCorr = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TObjectID m_proformaId;
    TpdScsSpProforma *m_proforma = nullptr;
    TObjectID m_balanceArticleId;
    TpdBalanceArticle *m_balanceArticle = nullptr;
    TObjectID m_balanceArticleKtId;
    TpdBalanceArticle *m_balanceArticleKt = nullptr;
    QString m_numBso;
    TObjectID m_accountParentId;
    TpdScsSpAccount *m_accountParent = nullptr;
    TObjectID m_accountChildId;
    TpdScsSpAccount *m_accountChild = nullptr;
    TObjectID m_peopleClientId;
    TpdPeople *m_peopleClient = nullptr;
    TObjectID m_employeeId;
    TpdEmployes *m_employee = nullptr;
    QString m_numPay;
    TDateTime m_datPay;
};

// The sums of an invoice line: the fare part with its VAT, the part without VAT and the part
// of the sale paid otherwise, each in the invoice and in the national currency.
class TAccountSumObject : public TSumObjectWithNde
{
    Q_OBJECT
    Q_PROPERTY(double ScsPSum READ ScsPSum WRITE SetScsPSum)
    Q_PROPERTY(double ScsPSumNde READ ScsPSumNde WRITE SetScsPSumNde)
    Q_PROPERTY(double OplPSum READ OplPSum WRITE SetOplPSum)
    Q_PROPERTY(double OplPSumNde READ OplPSumNde WRITE SetOplPSumNde)
public:
    TAccountSumObject(TPDObject *line, TpdCurrency *currency, TpdCurrency *ndeCurrency, double course);

    double ScsPSum() const { return m_scsPSum; }
    void SetScsPSum(double v) { setCurSum(m_scsPSum, v); }
    double ScsPSumNde() const { return m_scsPSumNde; }
    void SetScsPSumNde(double v) { setNdeSum(m_scsPSumNde, v); }
    double OplPSum() const { return m_oplPSum; }
    void SetOplPSum(double v) { setCurSum(m_oplPSum, v); }
    double OplPSumNde() const { return m_oplPSumNde; }
    void SetOplPSumNde(double v) { setNdeSum(m_oplPSumNde, v); }

    // The fare with its VAT and the part without VAT.
    double GetPSumWithNds() const override;
    void CourseChanged() override;
    double GetPSumWithNdsNde() const override;

private:
    void setCurSum(double &field, double v);
    void setNdeSum(double &field, double v);

    TpdCurrency *m_ndeCurrency = nullptr;
    double m_scsPSum = 0;
    double m_scsPSumNde = 0;
    double m_oplPSum = 0;
    double m_oplPSumNde = 0;
};

class TpdScsSpAccountLine : public TpdFlowLineSumNDE
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линия исполнительного счета")
    Q_PROPERTY(TAccountSumObject *Sum READ AccountSum)
    Q_PROPERTY(TObjectID ScsPayID READ ScsPayID WRITE SetScsPayID)
    Q_PROPERTY(TpdPay *ScsPay READ ScsPay)
    Q_PROPERTY(TObjectID ScsSaleID READ ScsSaleID WRITE SetScsSaleID STORED false)
    Q_PROPERTY(TObjectID SaleMolID READ SaleMolID STORED false)
    Q_PROPERTY(QString LinesAccounts READ LinesAccounts WRITE SetLinesAccounts)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(QString ProcessName READ ProcessName STORED false)
    Q_PROPERTY(double DocNum READ DocNum STORED false)
    Q_PROPERTY(TDateTime DocDat READ DocDat STORED false)
    Q_PROPERTY(QString Way READ Way STORED false)
public:
    Q_INVOKABLE explicit TpdScsSpAccountLine(TFWObject *owner = nullptr) : TpdFlowLineSumNDE(owner) { }
    const QMetaObject *DocClass() const override { return &TpdScsSpAccount::staticMetaObject; }
    TpdScsSpAccount *Account() { return qobject_cast<TpdScsSpAccount *>(Doc()); }

    // The line of the payment; a new line when there is none.
    static TpdScsSpAccountLine *CreateByPayID(TFWObject *owner, TObjectID payId);

    TSumObject *GetSum() override;
    TAccountSumObject *AccountSum() { return static_cast<TAccountSumObject *>(GetSum()); }
    TObjectID ScsPayID() const;
    void SetScsPayID(TObjectID v);
    // The payment, loaded as a cashier-side payment.
    TpdPay *ScsPay();
    TObjectID ScsSaleID();
    // Re-attaches the line to the sale's first invoice-creating payment.
    virtual void SetScsSaleID(TObjectID v);
    TObjectID SaleMolID();
    QString LinesAccounts() const { return m_linesAccounts; }
    // Trailing blanks are dropped.
    void SetLinesAccounts(const QString &v);
    QString CurrencyKod();
    QString OrgName();
    QString ProcessName();
    double DocNum();
    TDateTime DocDat();
    QString Way();

    virtual bool IsInvoicePayType(TpdPay *payment);
    virtual bool IsAgentLine() { return false; }
    // Fills the line from the payment and links the payment to it.
    void FillFromPayment(TpdPay *payment);
    // Refuses while the sale's cashier report is closed; nothing is written.
    void CheckDetachAllowed();
    // Unlinks the payment and clears the sums; refused while the sale's cashier report is closed.
    void DetachPayment();
    // Detaches, deletes and brings the invoice's totals up to date.
    void Delete() override;

private:
    TObjectID m_scsPayId;
    TpdPay *m_scsPay = nullptr;
    QString m_linesAccounts;
};

class TpdScsSpAccountList : public TpdFlowDocSumNdeList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpAccountList(TFWObject *owner = nullptr) : TpdFlowDocSumNdeList(owner)
    {
        SetPDClass(&TpdScsSpAccount::staticMetaObject);
    }
    // Each invoice with a line of a payment of a sale of the cashier report, once.
    static TpdScsSpAccountList *CreateByKassirReport(TFWObject *owner, TObjectID kassirReportId);
    // The invoices out of work with that own account and organisation.
    static TpdScsSpAccountList *CreateByBankAccInOrg(TFWObject *owner, TObjectID bankAccInId, TObjectID orgId);
    // The invoices in work in the currency, of the day when one is given.
    static TpdScsSpAccountList *CreateInWorkByCurrency(TFWObject *owner, TObjectID currencyId, TDateTime dat);
    TpdScsSpAccount *GetCurrent() const { return static_cast<TpdScsSpAccount *>(TPDList::GetCurrent()); }
    TpdScsSpAccount *GetItem(int index) override { return static_cast<TpdScsSpAccount *>(TPDList::GetItem(index)); }
};

class TpdScsSpAccountLineList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpAccountLineList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner)
    {
        SetPDClass(&TpdScsSpAccountLine::staticMetaObject);
    }
    // The lines of invoices out of work dated in the days given; an organisation, currency or
    // process of 0 does not filter.
    static TpdScsSpAccountLineList *CreateByPeriod(TFWObject *owner, TDateTime datBeg, TDateTime datEnd,
                                                   TObjectID orgId, TObjectID currencyId, TObjectID processInId);
    TpdScsSpAccountLine *GetItem(int index) override
    {
        return static_cast<TpdScsSpAccountLine *>(TPDList::GetItem(index));
    }
};
