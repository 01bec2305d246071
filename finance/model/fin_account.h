// Received invoices in the two calculation modes (direct: quantity and price give the VAT and
// the total; reverse: the total gives the VAT and the sum) with their lines and lists.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>

#include <functional>

class TPutDoc;
class TpdArticle;
class TpdBalanceArticle;
class TpdContract;
class TpdFinAccount;
class TpdFinAccountLine;
class TpdFinAccountLineList;
class TpdFinAnalytics;
class TpdFinUslugi;
class TpdMoneyControl;
class TpdOrg;
class TpdRaboty;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_analytics.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

// A supplier's invoice. Both calculation modes live in the rows of fin_account; only the
// business process tells them apart. Closing adds the total to the contract's invoiced sum,
// reopening takes it off again.
class TpdFinAccount : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Счета полученные. Прямой расчёт")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString NumReg READ NumReg WRITE SetNumReg)
    Q_PROPERTY(TDateTime DatWire READ DatWire WRITE SetDatWire)
    Q_PROPERTY(TObjectID OrgFromId READ OrgFromId WRITE SetOrgFromId)
    Q_PROPERTY(TpdOrg *OrgFrom READ OrgFrom)
    Q_PROPERTY(TObjectID OrgToId READ OrgToId WRITE SetOrgToId)
    Q_PROPERTY(TpdOrg *OrgTo READ OrgTo)
    Q_PROPERTY(QString OrgFromName READ OrgFromName WRITE SetOrgFromName STORED false)
    Q_PROPERTY(QString OrgToName READ OrgToName WRITE SetOrgToName STORED false)
    Q_PROPERTY(QString OrgFromKod READ OrgFromKod WRITE SetOrgFromKod STORED false)
    Q_PROPERTY(QString OrgToKod READ OrgToKod WRITE SetOrgToKod STORED false)
    Q_PROPERTY(QString OrgCommonName READ OrgCommonName STORED false)
    Q_PROPERTY(TpdOrg *OrgCurrent READ OrgCurrent STORED false)
    Q_PROPERTY(TObjectID OrgFilter READ OrgFilter STORED false)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
    Q_PROPERTY(QString FinArticleShortName READ FinArticleShortName WRITE SetFinArticleShortName STORED false)
    Q_PROPERTY(TObjectID FinBalanceID READ FinBalanceID WRITE SetFinBalanceID)
    Q_PROPERTY(TpdBalanceArticle *FinBalance READ FinBalance)
    Q_PROPERTY(TObjectID FinBalanceKtID READ FinBalanceKtID WRITE SetFinBalanceKtID)
    Q_PROPERTY(TpdBalanceArticle *FinBalanceKt READ FinBalanceKt)
    Q_PROPERTY(TObjectID FinAnalyticsID READ FinAnalyticsID WRITE SetFinAnalyticsID)
    Q_PROPERTY(TpdFinAnalytics *FinAnalytics READ FinAnalytics)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double PsumWithNds READ PsumWithNds STORED false)
    Q_PROPERTY(double PsumNde READ PsumNde WRITE SetPsumNde)
    Q_PROPERTY(double PsumNdsNde READ PsumNdsNde WRITE SetPsumNdsNde)
    Q_PROPERTY(double RateNds READ RateNds WRITE SetRateNds)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString BlankSeries READ BlankSeries WRITE SetBlankSeries)
    Q_PROPERTY(QString BlankNum READ BlankNum WRITE SetBlankNum)
    Q_PROPERTY(TObjectID MoneyControlID READ MoneyControlID WRITE SetMoneyControlID)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod WRITE SetCurrencyKod STORED false)
    Q_PROPERTY(QString FinAccountTypeName READ FinAccountTypeName STORED false)
    Q_PROPERTY(TpdFinAccountLineList *AccountLineList READ AccountLineList)
public:
    Q_INVOKABLE explicit TpdFinAccount(TFWObject *owner = nullptr);

    ZELMAR_FIN_FIELD(QString, NumReg, m_numReg, SetStringField)
    TDateTime DatWire() const { return m_datWire; }
    // A changed posting date of an idle invoice without lines takes the rate of that day.
    void SetDatWire(TDateTime v);
    // A changed organisation of an idle invoice clears the contract.
    TObjectID OrgFromId();
    void SetOrgFromId(TObjectID v);
    TpdOrg *OrgFrom();
    TObjectID OrgToId();
    void SetOrgToId(TObjectID v);
    TpdOrg *OrgTo();
    QString OrgFromName();
    // Empty text clears the organisation; another text loads the organisation of that code.
    void SetOrgFromName(const QString &v);
    QString OrgToName();
    void SetOrgToName(const QString &v);
    QString OrgFromKod();
    // A code no organisation has: "Организация с кодом '<code>' не найдена!".
    void SetOrgFromKod(const QString &v);
    QString OrgToKod();
    void SetOrgToKod(const QString &v);
    // The recipient when it is not the own organisation, else the supplier.
    QString OrgCommonName();
    TpdOrg *OrgCurrent();
    // The counterparty of the debt-control records.
    virtual TObjectID OrgFilter() { return OrgFromId(); }
    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    TObjectID FinArticleID();
    // A changed article of an idle invoice goes to the loaded lines, which are saved at once.
    void SetFinArticleID(TObjectID v);
    TpdArticle *FinArticle();
    QString FinArticleShortName();
    void SetFinArticleShortName(const QString &v);
    TObjectID FinBalanceID();
    void SetFinBalanceID(TObjectID v);
    TpdBalanceArticle *FinBalance();
    TObjectID FinBalanceKtID();
    void SetFinBalanceKtID(TObjectID v);
    TpdBalanceArticle *FinBalanceKt();
    TObjectID FinAnalyticsID();
    void SetFinAnalyticsID(TObjectID v);
    TpdFinAnalytics *FinAnalytics();
    ZELMAR_FIN_FIELD(double, Psum, m_psum, SetFloatField)
    double PsumNds() const { return m_psumNds; }
    // Stored rounded to the invoice currency.
    void SetPsumNds(double v);
    double PsumWithNds();
    ZELMAR_FIN_FIELD(double, PsumNde, m_psumNde, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumNdsNde, m_psumNdsNde, SetFloatField)
    ZELMAR_FIN_FIELD(double, RateNds, m_rateNds, SetFloatField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(QString, BlankSeries, m_blankSeries, SetStringField)
    ZELMAR_FIN_FIELD(QString, BlankNum, m_blankNum, SetStringField)
    TObjectID MoneyControlID();
    virtual void SetMoneyControlID(TObjectID v);
    TpdMoneyControl *MoneyControl();
    QString CurrencyKod();
    void SetCurrencyKod(const QString &v);
    QString FinAccountTypeName();

    // The lines, read by the invoice id on first use; their item events reach LineEvent.
    virtual TpdFinAccountLineList *AccountLineList();
    TpdFlowLineDatNumList *GetLines() override;
    const QMetaObject *LineClass() const override;
    // A line added to an idle invoice names the invoice and takes its article.
    void LineEvent(QObject *list, TPDObject *line, int code);

    // Psum and PsumNds summed from the lines.
    void Recalc() override;
    // "_" + supplier's name + "_" + date + "_№" + number.
    virtual QString GetDisplayText();
    // "№ " + NumReg + " от " + date.
    QString GetExportDescription() override;
    double GetNumValue() override { return Num(); }
    // Contract bookkeeping, then the engine's close or reopen. An invoice already closed
    // (or already in work) leaves the contract as it is.
    bool CloseDoc() override;
    void OpenDoc() override;
    // The engine's copy with a new number, no debt-control record, blank number or posting
    // date, the work date, and copies of the source's lines.
    using TpdFlowDocCur::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    void Delete() override;
    // Reading another row drops the lines read for the old one.
    void Load(TObjectID id) override;
    // The invoice as a document of the debt-control register, owned by the session.
    virtual TPutDoc *CreatePutDoc();

    // The mapper's tree filter for a node of the task tree.
    static QString GetTreeFilter(TFWObject *owner, TObjectID treeId);

protected:
    // The amount the invoice adds to its contract's invoiced sum, in the contract's currency.
    double contractAmount(TpdContract *contract);
    TpdFinAccountLineList *m_lines = nullptr;

private:
    void setOrgByKod(const QString &code, TpdOrg *current, const std::function<void(TObjectID)> &setId);
    void setOrgByName(const QString &text, TpdOrg *(TpdFinAccount::*ref)());

    QString m_numReg;
    TDateTime m_datWire;
    TObjectID m_orgFromId;
    TpdOrg *m_orgFrom = nullptr;
    TObjectID m_orgToId;
    TpdOrg *m_orgTo = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
    TObjectID m_finBalanceId;
    TpdBalanceArticle *m_finBalance = nullptr;
    TObjectID m_finBalanceKtId;
    TpdBalanceArticle *m_finBalanceKt = nullptr;
    TObjectID m_finAnalyticsId;
    TpdFinAnalytics *m_finAnalytics = nullptr;
    double m_psum = 0;
    double m_psumNds = 0;
    double m_psumNde = 0;
    double m_psumNdsNde = 0;
    double m_rateNds = 0;
    QString m_rem;
    QString m_blankSeries;
    QString m_blankNum;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
};

// The reverse calculation: the user enters the total with VAT.
class TpdFinAccountBy : public TpdFinAccount
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Счета полученные. Обратный расчёт")
public:
    Q_INVOKABLE explicit TpdFinAccountBy(TFWObject *owner = nullptr) : TpdFinAccount(owner) { }
    TpdFinAccountLineList *AccountLineList() override;
};

// A line of a received invoice. Every amount setter recalculates the line with its kind;
// a flag stops a recalculation from starting another one.
class TpdFinAccountLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линия. Прямой расчёт")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID AccId READ AccId WRITE SetAccId)
    Q_PROPERTY(TpdFinAccount *Acc READ GetAcc)
    Q_PROPERTY(TObjectID FinArticleId READ FinArticleId WRITE SetFinArticleId)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
    Q_PROPERTY(QString FinArticleName READ FinArticleName WRITE SetFinArticleName STORED false)
    Q_PROPERTY(TObjectID FinBalanceID READ FinBalanceID WRITE SetFinBalanceID)
    Q_PROPERTY(TpdBalanceArticle *FinBalance READ FinBalance)
    Q_PROPERTY(TObjectID FinRabotyId READ FinRabotyId WRITE SetFinRabotyId)
    Q_PROPERTY(TpdRaboty *FinRaboty READ FinRaboty)
    Q_PROPERTY(TObjectID FinUslugiId READ FinUslugiId WRITE SetFinUslugiId)
    Q_PROPERTY(TpdFinUslugi *FinUslugi READ FinUslugi)
    Q_PROPERTY(QString JobName READ JobName WRITE SetJobName)
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(double PriceInCur READ PriceInCur WRITE SetPriceInCur STORED false)
    Q_PROPERTY(double PriceInNDE READ PriceInNDE WRITE SetPriceInNDE STORED false)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double RateNds READ RateNds WRITE SetRateNds)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double SumWithNDSInCur READ SumWithNDSInCur WRITE SetSumWithNDSInCur STORED false)
    Q_PROPERTY(double PsumNde READ PsumNde WRITE SetPsumNde)
    Q_PROPERTY(double PsumNdsNde READ PsumNdsNde WRITE SetPsumNdsNde)
    Q_PROPERTY(double PSumUch READ PSumUch WRITE SetPSumUch)
    Q_PROPERTY(TObjectID PrimaryDocArticleId READ PrimaryDocArticleId WRITE SetPrimaryDocArticleId)
public:
    // The kinds of the recalculation, one per amount.
    enum Kind { KindKol = 1, KindPriceInCur, KindPriceInNDE, KindPsum, KindPSumUch, KindRateNds, KindPsumNds,
                KindPsumNdsNde, KindSumWithNDSInCur };

    Q_INVOKABLE explicit TpdFinAccountLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinAccount::staticMetaObject; }

    // The invoice of the list holding the line when it has an id, else the stored one.
    TObjectID AccId();
    void SetAccId(TObjectID v);
    // The invoice of the list holding the line, else the one of AccId.
    TpdFinAccount *GetAcc();
    TObjectID FinArticleId();
    void SetFinArticleId(TObjectID v);
    TpdArticle *FinArticle();
    QString FinArticleName();
    void SetFinArticleName(const QString &v);
    TObjectID FinBalanceID();
    void SetFinBalanceID(TObjectID v);
    TpdBalanceArticle *FinBalance();
    TObjectID FinRabotyId();
    void SetFinRabotyId(TObjectID v);
    TpdRaboty *FinRaboty();
    TObjectID FinUslugiId();
    void SetFinUslugiId(TObjectID v);
    TpdFinUslugi *FinUslugi();
    ZELMAR_FIN_FIELD(QString, JobName, m_jobName, SetStringField)
    double Kol() const { return m_kol; }
    void SetKol(double v) { setAmount(m_kol, v, KindKol); }
    double PriceInCur() const { return m_priceInCur; }
    void SetPriceInCur(double v) { setAmount(m_priceInCur, v, KindPriceInCur); }
    double PriceInNDE() const { return m_priceInNde; }
    void SetPriceInNDE(double v) { setAmount(m_priceInNde, v, KindPriceInNDE); }
    double Psum() const { return m_psum; }
    void SetPsum(double v) { setAmount(m_psum, v, KindPsum); }
    double RateNds() const { return m_rateNds; }
    void SetRateNds(double v) { setAmount(m_rateNds, v, KindRateNds); }
    double PsumNds() const { return m_psumNds; }
    void SetPsumNds(double v) { setAmount(m_psumNds, v, KindPsumNds); }
    double SumWithNDSInCur() const { return m_sumWithNds; }
    void SetSumWithNDSInCur(double v) { setAmount(m_sumWithNds, v, KindSumWithNDSInCur); }
    double PsumNde() const { return m_psumNde; }
    void SetPsumNde(double v) { SetFloatField(m_psumNde, v); }
    double PsumNdsNde() const { return m_psumNdsNde; }
    void SetPsumNdsNde(double v) { setAmount(m_psumNdsNde, v, KindPsumNdsNde); }
    double PSumUch() const { return m_pSumUch; }
    void SetPSumUch(double v) { setAmount(m_pSumUch, v, KindPSumUch); }
    ZELMAR_FIN_FIELD(TObjectID, PrimaryDocArticleId, m_primaryDocArticleId, SetIDField)

    virtual void Recalc(int kind);
    // Every amount rounded to the digits of the invoice's currency, through its setter.
    void RoundSums();

protected:
    // The reentrancy guard and the step every recalculation ends with.
    bool enter();
    void leave();
    // Psum / Kol rounded to two places (Kol not 0).
    void priceFromSum();

private:
    void setAmount(double &field, double v, int kind);

    bool m_recalculating = false;
    TObjectID m_accId;
    TpdFinAccount *m_acc = nullptr;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
    TObjectID m_finBalanceId;
    TpdBalanceArticle *m_finBalance = nullptr;
    TObjectID m_finRabotyId;
    TpdRaboty *m_finRaboty = nullptr;
    TObjectID m_finUslugiId;
    TpdFinUslugi *m_finUslugi = nullptr;
    QString m_jobName;
    double m_kol = 0;
    double m_priceInCur = 0;
    double m_priceInNde = 0;
    double m_psum = 0;
    double m_rateNds = 0;
    double m_psumNds = 0;
    double m_sumWithNds = 0;
    double m_psumNde = 0;
    double m_psumNdsNde = 0;
    double m_pSumUch = 0;
    TObjectID m_primaryDocArticleId;
};

// The reverse calculation of a line: VAT and sum are taken out of the total.
class TpdFinAccountByLine : public TpdFinAccountLine
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линия. Обратный расчёт")
public:
    Q_INVOKABLE explicit TpdFinAccountByLine(TFWObject *owner = nullptr) : TpdFinAccountLine(owner) { }
    void Recalc(int kind) override;

private:
    void vatFromTotal();
};

class TpdFinAccountList : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinAccountList(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner)
    {
        SetPDClass(&TpdFinAccount::staticMetaObject);
    }
    // The invoices of the user's work period (on dat) that satisfy the where text.
    static TpdFinAccountList *CreateByPeriodWhere(TFWObject *owner, const QString &where);
    TpdFinAccount *GetCurrent() const { return static_cast<TpdFinAccount *>(TPDList::GetCurrent()); }
};

class TpdFinAccountLineList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinAccountLineList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner)
    {
        SetPDClass(&TpdFinAccountLine::staticMetaObject);
    }
    // The lines of the item class with the invoice id, owned by the invoice.
    static TpdFinAccountLineList *CreateByAccID(TFWObject *invoice, TPDClass itemClass, TObjectID id);
    TpdFinAccountLine *GetItem(int index) override
    {
        return static_cast<TpdFinAccountLine *>(TPDList::GetItem(index));
    }
    TpdFinAccountLine *GetCurrent() const { return static_cast<TpdFinAccountLine *>(TPDList::GetCurrent()); }
};

class TpdFinAccountByLineList : public TpdFinAccountLineList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinAccountByLineList(TFWObject *owner = nullptr) : TpdFinAccountLineList(owner)
    {
        SetPDClass(&TpdFinAccountByLine::staticMetaObject);
    }
};

// The work-period test of the invoices is IsInWorkPeriod of the money documents.
// Plain sums of the lines' Psum and PsumNds, unrounded.
double SumLinesPsum(TpdFinAccountLineList *list);
double SumLinesPsumNds(TpdFinAccountLineList *list);
