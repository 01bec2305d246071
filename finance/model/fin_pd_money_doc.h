// Money documents (the allocation documents of cash and bank) and the currency conversions.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>

class TPickObject;
class TpdCurrency;

// An allocation money document: one receipt or payment of money in one currency, whose lines
// spread the sum over counterparties, contracts, articles and debt-control records.
class TpdFinMoneyDoc2 : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumDoc READ PsumDoc WRITE SetPsumDoc)
    Q_PROPERTY(TDateTime DatWire READ DatWire WRITE SetDatWire)
    Q_PROPERTY(TObjectID OrgSobstvID READ OrgSobstvID WRITE SetOrgSobstvID)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TObjectID FinAnalyticsID READ FinAnalyticsID WRITE SetFinAnalyticsID)
    Q_PROPERTY(double PSumCurr READ PSumCurr WRITE SetPSumCurr)
    Q_PROPERTY(TPickObject *TypeOpl READ TypeOpl)
    Q_PROPERTY(TObjectID FinBalanceID READ FinBalanceID WRITE SetFinBalanceID)
    Q_PROPERTY(TObjectID FinBalanceMolID READ FinBalanceMolID WRITE SetFinBalanceMolID)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(double PSumOst READ PSumOst WRITE SetPSumOst)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString Foundation READ Foundation WRITE SetFoundation)
    Q_PROPERTY(TObjectID MolSrcId READ MolSrcId WRITE SetMolSrcId)
    Q_PROPERTY(TObjectID PdrSrcId READ PdrSrcId WRITE SetPdrSrcId)
    Q_PROPERTY(TObjectID MolTgtId READ MolTgtId WRITE SetMolTgtId)
    Q_PROPERTY(TObjectID PdrTgtId READ PdrTgtId WRITE SetPdrTgtId)
    Q_PROPERTY(TObjectID FinKassirLineId READ FinKassirLineId WRITE SetFinKassirLineId)
    Q_PROPERTY(TObjectID ParentDocId READ ParentDocId WRITE SetParentDocId)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double RateNds READ RateNds WRITE SetRateNds)
    Q_PROPERTY(QString Distrib READ Distrib WRITE SetDistrib)
    Q_PROPERTY(QString Employes READ Employes WRITE SetEmployes)
    Q_PROPERTY(TObjectID DocIDPay READ DocIDPay WRITE SetDocIDPay)
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(QString LinesInfo READ LinesInfo STORED false)
    Q_PROPERTY(QString ContrAgentName READ ContrAgentName STORED false)
    Q_PROPERTY(QString OrgNumDat READ OrgNumDat STORED false)
    Q_PROPERTY(double WireKurs READ WireKurs STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2(TFWObject *owner = nullptr);

    double Psum() const { return m_psum; }
    // Outside loading the national-currency sum and the VAT follow.
    virtual void SetPsum(double v);
    double PsumDoc() const { return m_psumDoc; }
    void SetPsumDoc(double v) { SetSum(m_psumDoc, v); }
    ZELMAR_FIN_FIELD(TDateTime, DatWire, m_datWire, SetDateTimeField)
    TObjectID OrgSobstvID() const { return m_orgSobstvId; }
    // Outside loading OwnOrgChanged runs.
    void SetOrgSobstvID(TObjectID v);
    ZELMAR_FIN_FIELD(TObjectID, FinArticleID, m_finArticleId, SetIDField)
    TObjectID FinAnalyticsID() const { return m_finAnalyticsId; }
    // Outside loading the article becomes the analytics item's.
    void SetFinAnalyticsID(TObjectID v);
    double PSumCurr() const { return m_psumCurr; }
    void SetPSumCurr(double v) { SetNdeSum(m_psumCurr, v); }
    // Settlement kind: "касса", "банк", "зачет"; a change takes the rate again.
    TPickObject *TypeOpl() const { return m_typeOpl; }
    int TypeOplIndex() const;
    ZELMAR_FIN_FIELD(TObjectID, FinBalanceID, m_finBalanceId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinBalanceMolID, m_finBalanceMolId, SetIDField)
    TObjectID OrgId() const { return m_orgId; }
    virtual void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    ZELMAR_FIN_FIELD(double, PSumOst, m_psumOst, SetFloatField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(QString, Foundation, m_foundation, SetStringField)
    TObjectID MolSrcId() const { return m_molSrcId; }
    // Outside loading the source sub-division becomes the person's.
    void SetMolSrcId(TObjectID v);
    TObjectID PdrSrcId() const { return m_pdrSrcId; }
    // Outside loading, when sub-divisions set organisations, the counterparty follows.
    void SetPdrSrcId(TObjectID v);
    TObjectID MolTgtId() const { return m_molTgtId; }
    // Outside loading a cash document takes the person's sub-division and cash-service
    // balance article.
    void SetMolTgtId(TObjectID v);
    TObjectID PdrTgtId() const { return m_pdrTgtId; }
    // Outside loading, when sub-divisions set organisations, the own organisation follows.
    void SetPdrTgtId(TObjectID v);
    ZELMAR_FIN_FIELD(TObjectID, FinKassirLineId, m_finKassirLineId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, ParentDocId, m_parentDocId, SetIDField)
    double PsumNds() const { return m_psumNds; }
    virtual void SetPsumNds(double v) { SetSum(m_psumNds, v); }
    double RateNds() const { return m_rateNds; }
    // Outside loading rounded to two decimals; the VAT follows.
    void SetRateNds(double v);
    ZELMAR_FIN_FIELD(QString, Distrib, m_distrib, SetStringField)
    ZELMAR_FIN_FIELD(QString, Employes, m_employes, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, DocIDPay, m_docIdPay, SetIDField)
    ZELMAR_FIN_FIELD(double, X, m_x, SetFloatField)

    // The lines in allocation mode ("T") are bound to debt-control records.
    bool IsAllocation() const { return m_distrib == QLatin1String("T"); }
    QString LinesInfo();
    QString ContrAgentName();
    QString OrgNumDat();
    double WireKurs() const { return m_psum == 0 ? 0 : m_psumCurr / m_psum; }

    // 0 normal; 1 while a credit check's VAT lines are rebuilt; 3 while lines are copied or
    // moved in bulk (then not bound to debt-control records).
    quint8 AllocMode = 0;
    // 3 while the lines are written by a procedure, which gives them their articles: the lines
    // skip the special-article test of their debt-control eligibility. Not stored.
    quint8 LineMode = 0;
    // The currency against which the rate is taken instead of the national one (not owned).
    TpdCurrency *RateCurrency = nullptr;
    bool NotCreateNum = false;
    // A document made with NotCreateNum takes no number from its process's numerator in its dialog.
    bool NoAutoNumber() const override { return NotCreateNum; }
    double SumInKassa = 0;

    // The sum setter of the document currency: a cash document rounds first and stores a
    // changed value; the other kinds store and then round.
    virtual bool SetSum(double &field, double v);
    // The VAT contained in Psum at RateNds, rounded by the document currency.
    double DocVat();
    // 1: money comes in (lines use PsumIn); 2: money goes out (PsumOut).
    virtual int GetDirection() const { return 1; }
    virtual TObjectID GetHolderId() { return m_molTgtId; }
    virtual bool ResetMolOnOwnOrg() const { return true; }
    virtual bool PdrSetsOrg() const { return true; }
    virtual bool LineNdeOnDocDate() const { return true; }
    virtual void UpdatePsumDoc() { SetPsumDoc(m_psum); }
    // The part of Psum not allocated: in allocation mode only bound and prepayment lines count.
    virtual double CalcRest();
    // The balance of the holder after this document.
    virtual double CalcSumInKassa();
    // The VAT line of a document without lines; SumInKassa is refreshed in every case.
    virtual void AddVatLine(bool incoming);
    // Offers to set the line sum from the document sum ("Пересчитать сумму?").
    void OfferSumRecalc();
    // Every line with a record takes the record's contract.
    void SyncLineContracts();
    // With takeRate the document takes its currency's rate; every line recomputes its
    // national-currency sum and is saved, then the document.
    void RefreshRates(bool takeRate);
    // The new document: national currency and the user's accountable person.
    void InitNew();
    void InitNewObject(QObject *) override { InitNew(); }
    // An imported document: the process of FIN_MONEY_DOC_IN and status 5.
    void AfterImport();

    TpdCurrency *GetNdeCurrency() override;
    double GetCourseOnDate() override;
    const QMetaObject *LineClass() const override;
    void SetCourse(double v) override;
    void SetCurrencyId(TObjectID v) override;
    void SetDat(TDateTime v) override;
    void SetFlowProcessInID(TObjectID v) override;
    void SetMonitorLineID(TObjectID v) override;
    void Recalc() override;
    void OpenDoc() override;
    using TpdFlowDocCur::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    void CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists, bool byKey) override;

protected:
    // A bank document (settlement kind 1) clears its cash holder (not in the goods variants).
    virtual void OwnOrgChanged();
    // The cash-service balance rule.
    virtual void CurrencyChanged() { applyCashServiceBalance(); }
    // The rate of the currency on Dat, 1.0 when there is none.
    void takeRate();
    // The balance article of the holder's first cash service in the document currency.
    void applyCashServiceBalance();
    // The inherited reopening, after the cashier-report guard.
    void openChecked();

private:
    void psumChanged();

    double m_psum = 0;
    double m_psumDoc = 0;
    TDateTime m_datWire;
    TObjectID m_orgSobstvId;
    TObjectID m_finArticleId;
    TObjectID m_finAnalyticsId;
    double m_psumCurr = 0;
    TPickObject *m_typeOpl = nullptr;
    TObjectID m_finBalanceId;
    TObjectID m_finBalanceMolId;
    TObjectID m_orgId;
    double m_psumOst = 0;
    QString m_rem;
    QString m_foundation;
    TObjectID m_molSrcId;
    TObjectID m_pdrSrcId;
    TObjectID m_molTgtId;
    TObjectID m_pdrTgtId;
    TObjectID m_finKassirLineId;
    TObjectID m_parentDocId;
    double m_psumNds = 0;
    double m_rateNds = 0;
    QString m_distrib;
    QString m_employes;
    TObjectID m_docIdPay;
    double m_x = 0;
};

// The goods variant: the own organisation keeps the person, sub-divisions set no organisation.
class TpdFinMoneyDoc2Tov : public TpdFinMoneyDoc2
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2Tov(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }
    bool ResetMolOnOwnOrg() const override { return false; }
    bool PdrSetsOrg() const override { return false; }
};

// A payment of money (outgoing): the lines use PsumOut and PsumDoc is -Psum.
class TpdFinMoneyDoc2Out : public TpdFinMoneyDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2Out(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }
    int GetDirection() const override { return 2; }
    void UpdatePsumDoc() override { SetPsumDoc(-Psum()); }
};

class TpdFinMoneyDoc2OutTov : public TpdFinMoneyDoc2Out
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2OutTov(TFWObject *owner = nullptr) : TpdFinMoneyDoc2Out(owner) { }
    bool ResetMolOnOwnOrg() const override { return false; }
    bool PdrSetsOrg() const override { return false; }
};

class TpdFinMoneyDoc2List : public TpdFlowDocCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2List(TFWObject *owner = nullptr) : TpdFlowDocCurList(owner) { }
    static TpdFinMoneyDoc2List *CreateByDatWireTo(TFWObject *owner, TDateTime dat);
    // The article list is a comma-separated list of ids (empty: every article).
    static TpdFinMoneyDoc2List *CreateByOwnOrgPeriod(TFWObject *owner, const QString &articles, TDateTime datFrom,
                                                     TDateTime datTo, TObjectID ownOrgId, TObjectID employeeId);
    static TpdFinMoneyDoc2List *CreateByKassirDoc(TFWObject *owner, TObjectID kassirDocId);
    static TpdFinMoneyDoc2List *CreateForKassirReport(TFWObject *owner, int typeOpl, TObjectID holderId,
                                                      TObjectID currencyId, TDateTime dat);
    static TpdFinMoneyDoc2List *CreateByPayDoc(TFWObject *owner, TPDClass itemClass, bool byPayment,
                                               TObjectID docId, TObjectID processId);
    // The documents of the holder, currency, settlement kind and marker dated between the two
    // dates (the named text "CreateByPeriodForClose").
    static TpdFinMoneyDoc2List *CreateByPeriodForClose(TFWObject *owner, TDateTime datBeg, TDateTime datEnd,
                                                       TObjectID holderId, TObjectID currencyId, int typeOpl,
                                                       double x);
    TpdFinMoneyDoc2 *GetItem(int index) override { return static_cast<TpdFinMoneyDoc2 *>(TPDList::GetItem(index)); }
};

// A conversion of money into another currency at its rate: PsumNds holds the target sum.
class TpdFinMoneyConv : public TpdFinMoneyDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrToID READ CurrToID WRITE SetCurrToID)
    Q_PROPERTY(double CourseTo READ CourseTo WRITE SetCourseTo)
    Q_PROPERTY(double CrossCourse READ CrossCourse STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyConv(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }

    TObjectID CurrToID() const { return m_currToId; }
    // Outside loading the target rate becomes the target currency's on Dat.
    void SetCurrToID(TObjectID v);
    TpdCurrency *CurrTo();
    double CourseTo() const { return m_courseTo; }
    // Outside loading the target sum follows.
    void SetCourseTo(double v);
    double CrossCourse();

    int GetDirection() const override { return 2; }
    void UpdatePsumDoc() override;
    bool SetSum(double &field, double v) override;
    void SetPsum(double v) override;
    void SetCourse(double v) override;
    // Stored rounded by the target currency.
    void SetPsumNds(double v) override;
    // An imported conversion may not be reopened.
    bool CanOpen() override;

private:
    void recalcTarget();

    TObjectID m_currToId;
    TpdCurrency *m_currTo = nullptr;
    double m_courseTo = 0;
};

// The second kind of conversion, stored as the first; its balance comes from "GetSumInKassa".
class TpdFinMoneyConv2 : public TpdFinMoneyConv
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyConv2(TFWObject *owner = nullptr) : TpdFinMoneyConv(owner) { }
    double CalcSumInKassa() override;
};

// The named text "GetSumInKassa" of fin_money_doc: the balance of the person in the currency
// of the own organisation up to the date; 0 without a row.
double FinSumInKassa(TpdFinMoneyDoc2 *doc);
