// Reconciliation acts ("Акт сверки") with a counterparty or an organisation group: the invoice
// lines from debt-control records, the payment lines from allocation lines, correction lines
// and one turnover row per currency. Each act follows the previous one of its counterparty and
// contract.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TpdContract;
class TpdCurrency;
class TpdEmployes;
class TpdFinMoneyDoc;
class TpdFinMoneyDocContract;
class TpdKassaDKContract;
class TpdMoneyControl;
class TpdOrg;
class TpdOrgTree;
class TpdActSverkiLineList;
class TpdFinActSverkiDocOborotList;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_kassa.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_doc.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org_tree.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

class TpdActSverkiDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID OrgTreeId READ OrgTreeId WRITE SetOrgTreeId)
    Q_PROPERTY(TpdOrgTree *OrgTree READ OrgTree)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TDateTime DatDolgEnd READ DatDolgEnd WRITE SetDatDolgEnd)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID EmployesID READ EmployesID WRITE SetEmployesID)
    Q_PROPERTY(TpdEmployes *Employes READ Employes)
    Q_PROPERTY(TpdActSverkiLineList *LinesVyp READ LinesVyp)
    Q_PROPERTY(TpdActSverkiLineList *LinesManual READ LinesManual)
    Q_PROPERTY(TpdFinActSverkiDocOborotList *LinesOborot READ LinesOborot)
public:
    Q_INVOKABLE explicit TpdActSverkiDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    // Variants of the act override only the class of their lines.
    const QMetaObject *LineClass() const override;

    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    TObjectID OrgId();
    // A changed counterparty or group of an idle act takes the period from the previous act
    // and deletes the act's saved lines (the turnover rows stay).
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID OrgTreeId();
    void SetOrgTreeId(TObjectID v);
    TpdOrgTree *OrgTree();
    TObjectID ContractId();
    // A changed contract of an idle act takes the period from the previous act, starts no
    // earlier than the contract, and deletes every saved line and turnover row.
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    TDateTime DatDolgEnd() const { return m_datDolgEnd; }
    void SetDatDolgEnd(TDateTime v) { SetDateTimeField(m_datDolgEnd, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TObjectID EmployesID();
    void SetEmployesID(TObjectID v);
    TpdEmployes *Employes();

    // The payment lines, the correction lines and the turnover rows, read on first use.
    TpdActSverkiLineList *LinesVyp();
    TpdActSverkiLineList *LinesManual();
    TpdFinActSverkiDocOborotList *LinesOborot();

    // A changed date of an idle act takes the period from the previous act.
    void SetDat(TDateTime v) override;
    // The payment lines, the turnover rows and the correction lines, then the invoice lines
    // and the act.
    void Delete() override;

    // The latest act of the counterparty (and of the contract when given) ending before the
    // date, in a new object owned by the session (unsaved, id 0, when there is none). The
    // caller frees it.
    static TpdActSverkiDoc *CreatePrevious(TDMSession *session, TDateTime date, TObjectID contractId, TObjectID orgId,
                                           TObjectID orgTreeId);
    // While DatBeg is empty or the KASSIR_DATA date: the day after the previous act and its
    // number + 1; without one the contract's start (else KASSIR_DATA) and number 1.
    void SetPeriodFromPrevious();
    // "Документ не заполнен.", "Контрагент не задан.", and the question when the period does
    // not follow the previous act (any answer but Yes aborts silently).
    void CheckFilled();
    // Deletes the payment lines, appends the invoice and payment lines of the period (each
    // saved at once) and recomputes the turnovers. Writes in the caller's transaction.
    void FillLines(bool setBalances);
    // One turnover row per currency of the previous act's open balances and of the lines: the
    // opening balance (for new rows, or all rows when asked), the saved lines' debit and credit
    // turnovers and the closing balance. Writes in the caller's transaction.
    void RecalcTurnovers(bool setBalances);
    // Whether another act of the process, counterparty and contract has the number in the
    // act's year (acts without contract collide with acts without contract).
    bool NumExistsInYear();

private:
    void deleteLines(bool withTurnovers);
    TpdActSverkiLineList *lineList(TpdActSverkiLineList *&field, int kind);

    TDateTime m_datBeg;
    TDateTime m_datEnd;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgTreeId;
    TpdOrgTree *m_orgTree = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TDateTime m_datDolgEnd;
    QString m_info;
    TObjectID m_employesId;
    TpdEmployes *m_employes = nullptr;
    TpdActSverkiLineList *m_linesVyp = nullptr;
    TpdActSverkiLineList *m_linesManual = nullptr;
    TpdFinActSverkiDocOborotList *m_linesOborot = nullptr;
};

class TpdActSverkiDocList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdActSverkiDocList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner) { }
};

class TpdActSverkiLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID MoneyDocId READ MoneyDocId WRITE SetMoneyDocId)
    Q_PROPERTY(TpdFinMoneyDoc *MoneyDoc READ MoneyDoc)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(TObjectID MoneyDocContractId READ MoneyDocContractId WRITE SetMoneyDocContractId)
    Q_PROPERTY(TpdKassaDKContract *MoneyDocContract READ MoneyDocContract)
    Q_PROPERTY(double PsumAccount READ PsumAccount WRITE SetPsumAccount)
    Q_PROPERTY(double PsumAccountNds READ PsumAccountNds WRITE SetPsumAccountNds)
    Q_PROPERTY(double PercentAccountNds READ PercentAccountNds WRITE SetPercentAccountNds)
    Q_PROPERTY(double PsumOplCurrDog READ PsumOplCurrDog WRITE SetPsumOplCurrDog)
    Q_PROPERTY(double PsumOplCurr READ PsumOplCurr WRITE SetPsumOplCurr)
    Q_PROPERTY(TObjectID CurrencyOplId READ CurrencyOplId WRITE SetCurrencyOplId)
    Q_PROPERTY(TpdCurrency *CurrencyOpl READ CurrencyOpl)
    Q_PROPERTY(TObjectID CurrencyDogId READ CurrencyDogId WRITE SetCurrencyDogId)
    Q_PROPERTY(TpdCurrency *CurrencyDog READ CurrencyDog)
    Q_PROPERTY(double CourseOplDog READ CourseOplDog WRITE SetCourseOplDog)
    Q_PROPERTY(TDateTime DatLine READ DatLine WRITE SetDatLine)
    Q_PROPERTY(QString NumDoc READ NumDoc WRITE SetNumDoc)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(double AccountDt READ AccountDt STORED false)
    Q_PROPERTY(double AccountKt READ AccountKt STORED false)
    Q_PROPERTY(double OplDt READ OplDt STORED false)
    Q_PROPERTY(double OplKt READ OplKt STORED false)
public:
    Q_INVOKABLE explicit TpdActSverkiLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdActSverkiDoc::staticMetaObject; }
    TpdActSverkiDoc *ActDoc();

    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TObjectID MoneyDocId();
    void SetMoneyDocId(TObjectID v);
    TpdFinMoneyDoc *MoneyDoc();
    TObjectID MoneyControlId();
    // On an idle line: the record's number, process name, date and account sum (negated
    // when the act's contract is a buyer's).
    void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();
    TObjectID MoneyDocContractId();
    // On an idle line: the money document, its posting date, currency and organisation, and
    // the line's paid sums.
    void SetMoneyDocContractId(TObjectID v);
    TpdKassaDKContract *MoneyDocContract();
    double PsumAccount() const { return m_psumAccount; }
    void SetPsumAccount(double v);
    double PsumAccountNds() const { return m_psumAccountNds; }
    void SetPsumAccountNds(double v) { SetFloatField(m_psumAccountNds, v); }
    double PercentAccountNds() const { return m_percentAccountNds; }
    void SetPercentAccountNds(double v);
    double PsumOplCurrDog() const { return m_psumOplCurrDog; }
    void SetPsumOplCurrDog(double v) { SetFloatField(m_psumOplCurrDog, v); }
    double PsumOplCurr() const { return m_psumOplCurr; }
    // On an idle line rounded by the payment currency.
    void SetPsumOplCurr(double v);
    TObjectID CurrencyOplId();
    void SetCurrencyOplId(TObjectID v);
    TpdCurrency *CurrencyOpl();
    TObjectID CurrencyDogId();
    void SetCurrencyDogId(TObjectID v);
    TpdCurrency *CurrencyDog();
    double CourseOplDog() const { return m_courseOplDog; }
    void SetCourseOplDog(double v) { SetFloatField(m_courseOplDog, v); }
    TDateTime DatLine() const { return m_datLine; }
    void SetDatLine(TDateTime v) { SetDateTimeField(m_datLine, v); }
    QString NumDoc() const { return m_numDoc; }
    void SetNumDoc(const QString &v) { SetStringField(m_numDoc, v); }
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();

    // The signed sums split by side: a negative invoice sum is debit, a positive one credit;
    // a positive paid sum is debit, a negative one credit.
    double AccountDt() const { return m_psumAccount < 0 ? -m_psumAccount : 0; }
    double AccountKt() const { return m_psumAccount > 0 ? m_psumAccount : 0; }
    double OplDt() const { return m_psumOplCurrDog > 0 ? m_psumOplCurrDog : 0; }
    double OplKt() const { return m_psumOplCurrDog < 0 ? -m_psumOplCurrDog : 0; }

private:
    void recalcNds();

    QString m_info;
    TObjectID m_moneyDocId;
    TpdFinMoneyDoc *m_moneyDoc = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TObjectID m_moneyDocContractId;
    TpdKassaDKContract *m_moneyDocContract = nullptr;
    double m_psumAccount = 0;
    double m_psumAccountNds = 0;
    double m_percentAccountNds = 0;
    double m_psumOplCurrDog = 0;
    double m_psumOplCurr = 0;
    TObjectID m_currencyOplId;
    TpdCurrency *m_currencyOpl = nullptr;
    TObjectID m_currencyDogId;
    TpdCurrency *m_currencyDog = nullptr;
    double m_courseOplDog = 0;
    TDateTime m_datLine;
    QString m_numDoc;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
};

class TpdActSverkiLineList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdActSverkiLineList(TFWObject *owner = nullptr) : TpdFlowLineCurList(owner) { }
    TpdActSverkiLine *GetItem(int index) override { return static_cast<TpdActSverkiLine *>(TPDList::GetItem(index)); }
    TpdActSverkiLine *CurrentItem() const { return static_cast<TpdActSverkiLine *>(GetCurrent()); }
};

class TpdFinActSverkiDocOborot : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ActSverkiDocId READ ActSverkiDocId WRITE SetActSverkiDocId)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(double BalanceIn READ BalanceIn WRITE SetBalanceIn)
    Q_PROPERTY(double OborotDt READ OborotDt WRITE SetOborotDt)
    Q_PROPERTY(double OborotKt READ OborotKt WRITE SetOborotKt)
    Q_PROPERTY(double BalanceOut READ BalanceOut WRITE SetBalanceOut)
public:
    Q_INVOKABLE explicit TpdFinActSverkiDocOborot(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID ActSverkiDocId() const { return m_actSverkiDocId; }
    void SetActSverkiDocId(TObjectID v) { SetIDField(m_actSverkiDocId, v); }
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID OrgId() const { return m_orgId; }
    void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    double BalanceIn() const { return m_balanceIn; }
    void SetBalanceIn(double v) { SetFloatField(m_balanceIn, v); }
    double OborotDt() const { return m_oborotDt; }
    void SetOborotDt(double v) { SetFloatField(m_oborotDt, v); }
    double OborotKt() const { return m_oborotKt; }
    void SetOborotKt(double v) { SetFloatField(m_oborotKt, v); }
    double BalanceOut() const { return m_balanceOut; }
    void SetBalanceOut(double v) { SetFloatField(m_balanceOut, v); }

private:
    TObjectID m_actSverkiDocId;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_orgId;
    double m_balanceIn = 0;
    double m_oborotDt = 0;
    double m_oborotKt = 0;
    double m_balanceOut = 0;
};

class TpdFinActSverkiDocOborotList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinActSverkiDocOborotList(TFWObject *owner = nullptr) : TPDList(owner) { }
    static TpdFinActSverkiDocOborotList *CreateByActId(TFWObject *owner, TObjectID actId);
    void LoadByActId(TObjectID actId);
    // BalanceOut of the first row of the currency; 0 when none.
    double GetBalanceOut(TObjectID currencyId);
    TpdFinActSverkiDocOborot *GetItem(int index) override
    {
        return static_cast<TpdFinActSverkiDocOborot *>(TPDList::GetItem(index));
    }
};

class TdmActSverkiDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmActSverkiDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("act_sverki_doc"); }
    QString IdFieldName() const override { return QStringLiteral("act_sverki_doc_id"); }

    // The acts of the counterparty (and contract, when given) with the greatest end date
    // before the date.
    void OpenPrevious(TDateTime date, TObjectID contractId, TObjectID orgId, TObjectID orgTreeId);
    // Whether another act (not actId) of the process and counterparty, of the contract (or
    // without contract when none is given), dated in the date's year, has the number.
    bool HasSameNumber(const QString &number, TDateTime date, TObjectID contractId, TObjectID orgTreeId,
                       TObjectID orgId, TObjectID processId, TObjectID actId);
    // Kind 1 debit, 2 credit: the act's saved lines of the currency, |Σ invoiced| + |Σ paid|.
    double GetTurnoverSum(int kind, TObjectID currencyId, TObjectID actId);
};

class TdmActSverkiLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmActSverkiLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("act_sverki_line"); }
    QString IdFieldName() const override { return QStringLiteral("act_sverki_line_id"); }

    // The invoice lines: with a debt-control record and without a money-document line.
    void OpenByDocID(TObjectID docId) override;
    // The payment lines: with a money-document line.
    void OpenPayments(TObjectID actId);
    // The correction lines: with neither.
    void OpenManual(TObjectID actId);
};

class TdmFinActSverkiDocOborot : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinActSverkiDocOborot(TDMSession *session);
    QString TableName() const override { return QStringLiteral("act_sverki_doc_oborot"); }
    QString IdFieldName() const override { return QStringLiteral("act_sverki_doc_oborot_id"); }
    void OpenByActId(TObjectID actId);
};
