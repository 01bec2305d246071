// First-generation money documents (bank statements, cash, advance reports) and their
// contract lines, with the helpers their kinds and the posting procedures share.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc.h>

#include <functional>

class TpdArticle;
class TpdContract;
class TpdCurrency;
class TpdFinMoneyDocContract;
class TpdFinMoneyDocContractList;
class TpdFinMoneyOborot;
class TpdMoneyControl;
class TpdOrg;
class TpdOrgBankAcc;

// A money document: one movement of money on an own account (or through a person), spread by
// its lines over counterparties and contracts. Which kind a row is follows from its process.
class TpdFinMoneyDoc : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TDateTime DatWire READ DatWire WRITE SetDatWire)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TObjectID OrgAfterId READ OrgAfterId WRITE SetOrgAfterId)
    Q_PROPERTY(QString BankAccOrg READ BankAccOrg WRITE SetBankAccOrg)
    Q_PROPERTY(double BankKodOrg READ BankKodOrg WRITE SetBankKodOrg)
    Q_PROPERTY(TObjectID BankAccOrgId READ BankAccOrgId WRITE SetBankAccOrgId)
    Q_PROPERTY(TObjectID BankAccId READ BankAccId WRITE SetBankAccId)
    Q_PROPERTY(TObjectID PdrSrcId READ PdrSrcId WRITE SetPdrSrcId)
    Q_PROPERTY(TObjectID MolSrcId READ MolSrcId WRITE SetMolSrcId)
    Q_PROPERTY(double MolSrcStatus READ MolSrcStatus WRITE SetMolSrcStatus)
    Q_PROPERTY(TObjectID PdrTgtId READ PdrTgtId WRITE SetPdrTgtId)
    Q_PROPERTY(TObjectID MolTgtId READ MolTgtId WRITE SetMolTgtId)
    Q_PROPERTY(double MolTgtStatus READ MolTgtStatus WRITE SetMolTgtStatus)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(double Course READ Course)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double RateNds READ RateNds WRITE SetRateNds)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString FioPass READ FioPass WRITE SetFioPass)
    Q_PROPERTY(QString Passport READ Passport WRITE SetPassport)
    Q_PROPERTY(TObjectID DocRemID READ DocRemID WRITE SetDocRemID)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID STORED false)
    Q_PROPERTY(double PSumNDE READ PSumNDE STORED false)
    Q_PROPERTY(double PSumNDSNDE READ PSumNDSNDE STORED false)
    Q_PROPERTY(double KursBase READ KursBase STORED false)
    Q_PROPERTY(double PSumBase READ PSumBase STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod WRITE SetCurrencyKod STORED false)
    Q_PROPERTY(QString OrgName READ OrgName WRITE SetOrgName STORED false)
    Q_PROPERTY(QString OrgAfterName READ OrgAfterName STORED false)
    Q_PROPERTY(QString CountryName READ CountryName STORED false)
    Q_PROPERTY(QString PdrSrcName READ PdrSrcName WRITE SetPdrSrcName STORED false)
    Q_PROPERTY(QString PdrTgtName READ PdrTgtName WRITE SetPdrTgtName STORED false)
    Q_PROPERTY(QString MolSrcName READ MolSrcName WRITE SetMolSrcName STORED false)
    Q_PROPERTY(QString MolTgtName READ MolTgtName WRITE SetMolTgtName STORED false)
    Q_PROPERTY(QString AccName READ AccName STORED false)
    Q_PROPERTY(QString AccCurrency READ AccCurrency STORED false)
    Q_PROPERTY(QString BankKod READ BankKod STORED false)
    Q_PROPERTY(QString BankName READ BankName STORED false)
    Q_PROPERTY(QString AccNameOrg READ AccNameOrg STORED false)
    Q_PROPERTY(QString BankNameOrg READ BankNameOrg STORED false)
    Q_PROPERTY(QString MoneyDocTypeShortName READ MoneyDocTypeShortName STORED false)
    Q_PROPERTY(QString FinArticleShortName READ FinArticleShortName WRITE SetFinArticleShortName STORED false)
    Q_PROPERTY(QString BankAccDB READ BankAccDB WRITE SetBankAccDB STORED false)
    Q_PROPERTY(TObjectID CurrentOrgID READ CurrentOrgID STORED false)
    Q_PROPERTY(QString StatusMolTgtText READ StatusMolTgtText WRITE SetStatusMolTgtText STORED false)
    Q_PROPERTY(double PSumDocMinusPSumLinesIn READ PSumDocMinusPSumLinesIn STORED false)
    Q_PROPERTY(double PSumDocMinusPSumLinesOut READ PSumDocMinusPSumLinesOut STORED false)
    Q_PROPERTY(QString SrcTgt READ GetSrcTgt STORED false)
    Q_PROPERTY(double LeaveDB READ GetLeaveDB STORED false)
    Q_PROPERTY(int TreeNum READ TreeNum STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc(TFWObject *owner = nullptr);

    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    TDateTime Dat() const { return m_dat; }
    // A negative date is stored as 0; DatChanged runs after a change.
    void SetDat(TDateTime v);
    TDateTime DatWire() const { return m_datWire; }
    // A negative date is stored as 0; outside loading the rate follows the new date.
    void SetDatWire(TDateTime v);
    TObjectID OrgId() const { return m_orgId; }
    // Outside loading every line loses its contract and the counterparty's bank data goes.
    void SetOrgId(TObjectID v);
    ZELMAR_FIN_FIELD(TObjectID, OrgAfterId, m_orgAfterId, SetIDField)
    QString BankAccOrg() const { return m_bankAccOrg; }
    // Outside loading the counterparty's account is looked up by its number.
    void SetBankAccOrg(const QString &v);
    ZELMAR_FIN_FIELD(double, BankKodOrg, m_bankKodOrg, SetFloatField)
    TObjectID BankAccOrgId() const { return m_bankAccOrgId; }
    // Outside loading the number and bank code of the account follow.
    void SetBankAccOrgId(TObjectID v);
    TObjectID BankAccId() const { return m_bankAccId; }
    // Outside loading the document takes the account's currency.
    void SetBankAccId(TObjectID v);
    ZELMAR_FIN_FIELD(TObjectID, PdrSrcId, m_pdrSrcId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolSrcId, m_molSrcId, SetIDField)
    ZELMAR_FIN_FIELD(double, MolSrcStatus, m_molSrcStatus, SetFloatField)
    ZELMAR_FIN_FIELD(TObjectID, PdrTgtId, m_pdrTgtId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolTgtId, m_molTgtId, SetIDField)
    ZELMAR_FIN_FIELD(double, MolTgtStatus, m_molTgtStatus, SetFloatField)
    TObjectID CurrencyId() const { return m_currencyId; }
    // Outside loading the rate follows the new currency.
    virtual void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    // The rate of the document currency at DatWire, computed on first read.
    double Course();
    double Psum() const { return m_psum; }
    // The VAT contained in the sum follows.
    void SetPsum(double v);
    double RateNds() const { return m_rateNds; }
    void SetRateNds(double v);
    double PsumNds() const { return m_psumNds; }
    void SetPsumNds(double v) { SetFloatField(m_psumNds, v); }
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(QString, FioPass, m_fioPass, SetStringField)
    ZELMAR_FIN_FIELD(QString, Passport, m_passport, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, DocRemID, m_docRemId, SetIDField)

    TpdOrg *Org();
    TpdOrgBankAcc *BankAcc();

    // The lines, read on first use with the document's line class.
    TpdFinMoneyDocContractList *MoneyDocContractList();
    // The turnover rows the document wrote, read on first use.
    TPDList *MoneyOborotList();

    // The article of the first line (0 without lines); setting it sets every line's.
    TObjectID FinArticleID();
    void SetFinArticleID(TObjectID v);
    TpdArticle *FinArticle();
    double PSumNDE();
    double PSumNDSNDE();
    double KursBase();
    double PSumBase();
    // The texts of the references; setting one looks the reference up by it (an empty text
    // clears it).
    QString CurrencyKod();
    void SetCurrencyKod(const QString &v);
    QString OrgName();
    void SetOrgName(const QString &v);
    QString OrgAfterName();
    QString CountryName();
    QString PdrSrcName();
    void SetPdrSrcName(const QString &v);
    QString PdrTgtName();
    void SetPdrTgtName(const QString &v);
    // A person is taken only when stored and in the document's source (target) sub-division.
    QString MolSrcName();
    void SetMolSrcName(const QString &v);
    QString MolTgtName();
    void SetMolTgtName(const QString &v);
    QString AccName();
    QString AccCurrency();
    QString BankKod();
    QString BankName();
    QString AccNameOrg();
    QString BankNameOrg();
    QString MoneyDocTypeShortName();
    QString FinArticleShortName();
    void SetFinArticleShortName(const QString &v);
    QString BankAccDB();
    void SetBankAccDB(const QString &v);
    TObjectID CurrentOrgID();
    QString StatusMolTgtText() const;
    void SetStatusMolTgtText(const QString &v);
    double PSumDocMinusPSumLinesIn();
    double PSumDocMinusPSumLinesOut();
    int TreeNum();

    // The VAT contained in a sum at a rate, rounded by the document currency.
    double ContainedVat(double sum, double rate);

    // The operations of the kinds.
    virtual void LineChanged(TPDObject *line, int code);
    virtual QString GetSrcTgt() { return QString(); }
    virtual void DatChanged() { }
    virtual double GetLeaveDB() { return 0; }
    virtual TpdFinMoneyDoc *LinesReady() { return this; }
    virtual void RemoveEmptyLines();
    virtual const QMetaObject *GetLineClass() const;
    virtual bool IsNumUnique();
    virtual void WriteTurnover() { }

    // The rest of a bank account (of a person's cash in a currency) just before this
    // document: the rest before the date plus that day's rows of documents with smaller ids.
    double GetBankAccRest(TDateTime dat, TObjectID bankAccId);
    double GetMolRest(TDateTime dat, TObjectID molId, TObjectID currencyId);

    void Delete() override;
    void Clear() override;
    // Adds every line to its contract's paid total (converted into the contract's currency),
    // then closes as a flow document; OpenDoc takes the same amounts off.
    bool CloseDoc() override;
    void OpenDoc() override;
    QString GetExportDescription() override;
    using TpdFlowDoc::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    double GetNumValue() override { return m_num; }

protected:
    // Adds (sign 1) or takes off (sign -1) the lines' sums on their contracts.
    void applyLinesToContracts(int sign);
    void dropLines();
    // One movement row per line (the line's own row when it has one) on the account the
    // callback sets, in and out never below 0; then the lines are saved.
    void writeTurnoverRows(const std::function<void(TpdFinMoneyOborot *)> &account);
    // Raises "Документ содержит нередактируемые линии" / "Удаление невозможно" while a line
    // may not be deleted.
    void refuseUndeletableLines();

private:
    double m_num = 0;
    TDateTime m_dat;
    TDateTime m_datWire;
    TObjectID m_orgId;
    TPDObject *m_org = nullptr;
    TObjectID m_orgAfterId;
    QString m_bankAccOrg;
    double m_bankKodOrg = 0;
    TObjectID m_bankAccOrgId;
    TObjectID m_bankAccId;
    TPDObject *m_bankAcc = nullptr;
    TObjectID m_pdrSrcId;
    TObjectID m_molSrcId;
    double m_molSrcStatus = 0;
    TObjectID m_pdrTgtId;
    TObjectID m_molTgtId;
    double m_molTgtStatus = 0;
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    double m_course = 0;
    bool m_courseKnown = false;
    double m_psum = 0;
    double m_rateNds = 0;
    double m_psumNds = 0;
    QString m_rem;
    QString m_fioPass;
    QString m_passport;
    TObjectID m_docRemId;
    TpdArticle *m_finArticle = nullptr;
    TpdFinMoneyDocContractList *m_lines = nullptr;
    TPDList *m_oborots = nullptr;
};

class TpdFinMoneyDocList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDocList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The documents of the processes with the tree number, posted in the user's work period,
    // that satisfy the where text.
    static TpdFinMoneyDocList *CreateByTreeNum(TFWObject *owner, const QString &where, int treeNum);
    TpdFinMoneyDoc *GetItem(int index) override { return static_cast<TpdFinMoneyDoc *>(TPDList::GetItem(index)); }
};

// A line of a money document: which counterparty, contract and article the money belongs to.
class TpdFinMoneyDocContract : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID MoneyDocId READ MoneyDocId WRITE SetMoneyDocId)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TObjectID FinArticleId READ FinArticleId WRITE SetFinArticleId)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(double PsumIn READ PsumIn WRITE SetPsumIn)
    Q_PROPERTY(double PsumOut READ PsumOut WRITE SetPsumOut)
    Q_PROPERTY(double PSumCur READ PSumCur WRITE SetPSumCur)
    Q_PROPERTY(double RateNDS READ RateNDS WRITE SetRateNDS)
    Q_PROPERTY(double PSumNDS READ PSumNDS WRITE SetPSumNDS)
    Q_PROPERTY(TObjectID MoneyOborotID READ MoneyOborotID WRITE SetMoneyOborotID)
    Q_PROPERTY(double PsumMoneyControlIn READ PsumMoneyControlIn WRITE SetPsumMoneyControlIn)
    Q_PROPERTY(QString ContractName READ ContractName WRITE SetContractName STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(QString FinArticleShortName READ FinArticleShortName STORED false)
    Q_PROPERTY(TObjectID DocOrgID READ DocOrgID STORED false)
    Q_PROPERTY(double PSumInOut READ PSumInOut STORED false)
    Q_PROPERTY(QString MoneyDocInfo READ MoneyDocInfo STORED false)
    Q_PROPERTY(double PSumInCurRep READ PSumInCurRep STORED false)
    Q_PROPERTY(double PSumCurReport READ PSumCurReport STORED false)
    Q_PROPERTY(TpdFinMoneyDoc *MoneyDoc READ GetMoneyDoc STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyDocContract(TFWObject *owner = nullptr);

    // The document's id while the line sits in a document's list.
    TObjectID MoneyDocId() const;
    void SetMoneyDocId(TObjectID v) { SetIDField(m_moneyDocId, v); }
    TObjectID OrgID() const { return m_orgId; }
    // Outside loading the contract is cleared.
    void SetOrgID(TObjectID v);
    TObjectID ContractId() const { return m_contractId; }
    // Outside loading the line takes the contract's article and the currency of its record
    // (of the contract when it has none).
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    ZELMAR_FIN_FIELD(TObjectID, FinArticleId, m_finArticleId, SetIDField)
    TObjectID CurrencyID() const { return m_currencyId; }
    // Outside loading the rate follows (the cross rate against the document currency).
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v);
    // Read as 0 it takes the line currency's rate at Dat.
    double Course();
    void SetCourse(double v);
    double PsumIn() const { return m_psumIn; }
    void SetPsumIn(double v);
    double PsumOut() const { return m_psumOut; }
    void SetPsumOut(double v);
    double PSumCur() const { return m_psumCur; }
    void SetPSumCur(double v);
    double RateNDS() const { return m_rateNds; }
    void SetRateNDS(double v);
    double PSumNDS() const { return m_psumNds; }
    void SetPSumNDS(double v);
    ZELMAR_FIN_FIELD(TObjectID, MoneyOborotID, m_moneyOborotId, SetIDField)
    ZELMAR_FIN_FIELD(double, PsumMoneyControlIn, m_psumMoneyControlIn, SetFloatField)

    QString ContractName();
    void SetContractName(const QString &v);
    QString CurrencyKod();
    QString OrgName();
    QString FinArticleShortName();
    TObjectID DocOrgID();
    double PSumInOut() const { return m_psumIn + m_psumOut; }
    QString MoneyDocInfo();
    double PSumInCurRep();
    double PSumCurReport();

    // The document: the one whose list holds the line, else loaded by MoneyDocId.
    virtual TpdFinMoneyDoc *GetMoneyDoc();
    // The link to a debt-control record, which only the kinds with one supply.
    virtual TObjectID GetMoneyControlIDValue();
    virtual TpdMoneyControl *GetMoneyControlValue();
    virtual void FillMoneyControlID(TObjectID id);
    virtual bool HasMoneyControl() { return false; }

    // Sets OrgID and Dat from the document, then saves.
    void Save() override;
    bool CanEdit() override { return canChange(); }
    bool CanDelete() override { return canChange(); }

    // The line of a turnover row (an empty line when none).
    static TpdFinMoneyDocContract *CreateByMoneyOborot(TFWObject *owner, TObjectID oborotId);

protected:
    // The document's class when the line loads it by id.
    virtual const QMetaObject *moneyDocClass() const;
    bool canChange();
    // The cross rate of the line currency against the document currency at a date.
    double crossCourse(TDateTime dat);
    void recalcCur(double sum);

private:
    TObjectID m_moneyDocId;
    TpdFinMoneyDoc *m_moneyDoc = nullptr;
    TObjectID m_orgId;
    TObjectID m_contractId;
    TPDObject *m_contract = nullptr;
    TObjectID m_finArticleId;
    TObjectID m_currencyId;
    TPDObject *m_currency = nullptr;
    TDateTime m_dat;
    double m_course = 0;
    double m_psumIn = 0;
    double m_psumOut = 0;
    double m_psumCur = 0;
    double m_rateNds = 0;
    double m_psumNds = 0;
    TObjectID m_moneyOborotId;
    double m_psumMoneyControlIn = 0;
};

class TpdFinMoneyDocContractList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDocContractList(TFWObject *owner = nullptr) : TPDList(owner) { }

    static TpdFinMoneyDocContractList *CreateByMoneyDoc(TFWObject *owner, TPDClass lineClass, TObjectID docId);
    // The lines of the documents dated in the user's work period.
    static TpdFinMoneyDocContractList *CreateByPeriod(TFWObject *owner, const QString &text, TPDClass lineClass);
    // Lines of a counterparty not yet in a reconciliation act (of the contract or its
    // enclosures when given, posted between the dates when the start is positive).
    static TpdFinMoneyDocContractList *CreateForAct(TFWObject *owner, TPDClass lineClass, TObjectID orgId,
                                                    TObjectID contractId, TDateTime datBeg, TDateTime datEnd);

    TpdFinMoneyDocContract *GetItem(int index) override
    {
        return static_cast<TpdFinMoneyDocContract *>(TPDList::GetItem(index));
    }
    TpdFinMoneyDocContract *Current() const { return static_cast<TpdFinMoneyDocContract *>(GetCurrent()); }

    double SumLinesPSumCur() const;
    double SumLinesPsumIn() const;
    double SumLinesPsumOut() const;
    double SumLinesPSumNDS() const;
};

// "№ " + number + " от " + date and time; empty for number 0 or a date not above 0.
QString GetMoneyDocNumDatText(TpdFinMoneyDoc *doc);
// False when the user's work period starts after the date or ends before it.
bool IsInWorkPeriod(TPDObject *object, TDateTime dat);
// A sum in the currency turned into the contract's currency by the rates of the date
// (ConvertSum): the sum itself for the contract's own currency, 0 when a rate is missing.
// The money documents and the invoices close with it.
double ContractCurrencySum(TpdContract *contract, TpdCurrency *currency, TDateTime dat, double sum);

// Registers the money documents, their kinds and mappers.
void RegisterFinanceMoneyDocClasses();
