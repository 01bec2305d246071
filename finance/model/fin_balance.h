// Balance records: one double-entry posting of a primary-document line, a sum debited (Sr) to
// one balance article and credited (Ob) to another. The accounting-entries engine writes them;
// the client reads and deletes them.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdArticle;
class TpdBalanceArticle;
class TpdBalanceSetting;
class TpdContract;
class TpdCurrency;
class TpdFinAnalitica;
class TpdMol;
class TpdOrg;
class TpdPrimaryDoc;
class TpdPrimaryDocArticle;
class TpdPrimaryDocDetail;
class TpdProcessIn;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_analytics.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_settings.h>)
Q_MOC_INCLUDE(<finance/model/fin_primary_doc.h>)
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

class TpdBalance : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID PrimaryDocDetailID READ PrimaryDocDetailID WRITE SetPrimaryDocDetailID)
    Q_PROPERTY(TpdPrimaryDocDetail *PrimaryDocDetail READ PrimaryDocDetail)
    Q_PROPERTY(TObjectID PrimaryDocArticleID READ PrimaryDocArticleID WRITE SetPrimaryDocArticleID)
    Q_PROPERTY(TpdPrimaryDocArticle *PrimaryDocArticle READ PrimaryDocArticle)
    Q_PROPERTY(TObjectID BalanceArticleSrID READ BalanceArticleSrID WRITE SetBalanceArticleSrID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleSr READ BalanceArticleSr)
    Q_PROPERTY(TObjectID BalanceArticleObID READ BalanceArticleObID WRITE SetBalanceArticleObID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleOb READ BalanceArticleOb)
    Q_PROPERTY(TObjectID BalanceSettingID READ BalanceSettingID WRITE SetBalanceSettingID)
    Q_PROPERTY(TpdBalanceSetting *BalanceSetting READ BalanceSetting)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID EnclosureID READ EnclosureID WRITE SetEnclosureID)
    Q_PROPERTY(TpdContract *Enclosure READ Enclosure)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
    Q_PROPERTY(TObjectID FinAnaliticaId READ FinAnaliticaId WRITE SetFinAnaliticaId)
    Q_PROPERTY(TpdFinAnalitica *FinAnalitica READ FinAnalitica)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double PSumSr READ PSumSr WRITE SetPSumSr)
    Q_PROPERTY(double PSumOb READ PSumOb WRITE SetPSumOb)
    Q_PROPERTY(double PSumSrNde READ PSumSrNde WRITE SetPSumSrNde)
    Q_PROPERTY(double PSumObNde READ PSumObNde WRITE SetPSumObNde)
    Q_PROPERTY(QString DocInfo READ DocInfo WRITE SetDocInfo)
    Q_PROPERTY(QString DocProcess READ DocProcess WRITE SetDocProcess)
    Q_PROPERTY(TpdBalanceArticle *CurrentArticle READ CurrentArticle)
    Q_PROPERTY(QString CurrentDK READ CurrentDK STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(QString BalanceArticleSrName READ BalanceArticleSrName STORED false)
    Q_PROPERTY(QString BalanceArticleObName READ BalanceArticleObName STORED false)
    Q_PROPERTY(QString TypeBalNameSr READ TypeBalNameSr STORED false)
    Q_PROPERTY(QString TypeBalNameOb READ TypeBalNameOb STORED false)
    Q_PROPERTY(QString BalanceSettingName READ BalanceSettingName STORED false)
    Q_PROPERTY(QString FinArticleShortName READ FinArticleShortName STORED false)
    Q_PROPERTY(QString ContractInfo READ ContractInfo STORED false)
    Q_PROPERTY(QString EnclosureInfo READ EnclosureInfo STORED false)
    Q_PROPERTY(QString ContractInfoReport READ ContractInfoReport STORED false)
    Q_PROPERTY(QString EnclosureInfoReport READ EnclosureInfoReport STORED false)
    Q_PROPERTY(QString PrimaryDocInfo READ PrimaryDocInfo STORED false)
    Q_PROPERTY(QString FlowProcessName READ FlowProcessName STORED false)
    Q_PROPERTY(TObjectID PrimaryDocDetaiFinArticleID READ PrimaryDocDetaiFinArticleID STORED false)
    Q_PROPERTY(TObjectID BalanceArticleCorID READ BalanceArticleCorID STORED false)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleCor READ BalanceArticleCor STORED false)
    Q_PROPERTY(double Psum READ Psum STORED false)
    Q_PROPERTY(double PsumNDE READ PsumNDE STORED false)
    Q_PROPERTY(double CurrentPsumSr READ CurrentPsumSr STORED false)
    Q_PROPERTY(double CurrentPsumOb READ CurrentPsumOb STORED false)
    Q_PROPERTY(double CurrentPsumSrNde READ CurrentPsumSrNde STORED false)
    Q_PROPERTY(double CurrentPsumObNde READ CurrentPsumObNde STORED false)
    Q_PROPERTY(double CurrentPsum READ CurrentPsum STORED false)
    Q_PROPERTY(double CurrentPsumNDE READ CurrentPsumNDE STORED false)
public:
    Q_INVOKABLE explicit TpdBalance(TFWObject *owner = nullptr) : TPDObject(owner) { }

#define ZELMAR_BALANCE_REF(Type, Name)                                                                                 \
    TObjectID Name##ID() const;                                                                                        \
    void Set##Name##ID(TObjectID v);                                                                                   \
    Type *Name();
    ZELMAR_BALANCE_REF(TpdPrimaryDocDetail, PrimaryDocDetail)
    ZELMAR_BALANCE_REF(TpdPrimaryDocArticle, PrimaryDocArticle)
    ZELMAR_BALANCE_REF(TpdBalanceArticle, BalanceArticleSr)
    ZELMAR_BALANCE_REF(TpdBalanceArticle, BalanceArticleOb)
    ZELMAR_BALANCE_REF(TpdBalanceSetting, BalanceSetting)
    ZELMAR_BALANCE_REF(TpdCurrency, Currency)
    ZELMAR_BALANCE_REF(TpdOrg, Org)
    ZELMAR_BALANCE_REF(TpdContract, Enclosure)
    ZELMAR_BALANCE_REF(TpdMol, Mol)
#undef ZELMAR_BALANCE_REF
    // Virtual: the turnover row keeps contract and article apart from the posting's.
    virtual TObjectID ContractID() const;
    virtual void SetContractID(TObjectID v);
    TpdContract *Contract();
    virtual TObjectID FinArticleID() const;
    virtual void SetFinArticleID(TObjectID v);
    TpdArticle *FinArticle();
    TObjectID FinAnaliticaId() const;
    void SetFinAnaliticaId(TObjectID v);
    TpdFinAnalitica *FinAnalitica();
    // The posting's own contract and article, whatever a descendant shows.
    TObjectID PostingContractID() const;
    TObjectID PostingFinArticleID() const;

    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    double Kurs() const { return m_kurs; }
    void SetKurs(double v) { SetFloatField(m_kurs, v); }
    double PSumSr() const { return m_pSumSr; }
    void SetPSumSr(double v) { SetFloatField(m_pSumSr, v); }
    double PSumOb() const { return m_pSumOb; }
    void SetPSumOb(double v) { SetFloatField(m_pSumOb, v); }
    double PSumSrNde() const { return m_pSumSrNde; }
    void SetPSumSrNde(double v) { SetFloatField(m_pSumSrNde, v); }
    double PSumObNde() const { return m_pSumObNde; }
    void SetPSumObNde(double v) { SetFloatField(m_pSumObNde, v); }
    QString DocInfo() const { return m_docInfo; }
    void SetDocInfo(const QString &v) { SetStringField(m_docInfo, v); }
    QString DocProcess() const { return m_docProcess; }
    void SetDocProcess(const QString &v) { SetStringField(m_docProcess, v); }

    // The article the list was opened for; null when the record was loaded otherwise.
    TpdBalanceArticle *CurrentArticle();
    TObjectID CurrentArticleID() const { return m_currentArticleId; }
    // Set by the list; not stored and not a modification.
    void SetCurrentArticleID(TObjectID v);
    QString CurrentDK() const { return QString(); }

    QString CurrencyKod();
    QString OrgName();
    QString BalanceArticleSrName();
    QString BalanceArticleObName();
    QString TypeBalNameSr();
    QString TypeBalNameOb();
    QString BalanceSettingName();
    QString FinArticleShortName();
    QString ContractInfo();
    QString EnclosureInfo();
    QString ContractInfoReport();
    QString EnclosureInfoReport();
    QString PrimaryDocInfo();
    QString FlowProcessName();
    TObjectID PrimaryDocDetaiFinArticleID();
    // The credit article unless it is the current one, else the debit article.
    TObjectID BalanceArticleCorID() const;
    TpdBalanceArticle *BalanceArticleCor();

    // The debit sum (negated for a passive debit article) when there is a debit article, else
    // the credit sum (negated for an active credit article).
    double Psum();
    double PsumNDE();
    // Signed by the current article's kind: 0 unless the current article is on that side.
    double CurrentPsumSr();
    double CurrentPsumOb();
    double CurrentPsumSrNde();
    double CurrentPsumObNde();
    // The unsigned sum of the current article's side, the debit side first.
    double CurrentPsum();
    double CurrentPsumNDE();

protected:
    // The document of the record's line; null without a line.
    TpdPrimaryDoc *primaryDoc();

private:
    double signedSum(double sr, double ob);
    double currentSide(bool debit, bool national);

    TObjectID m_primaryDocDetailId;
    TpdPrimaryDocDetail *m_primaryDocDetail = nullptr;
    TObjectID m_primaryDocArticleId;
    TpdPrimaryDocArticle *m_primaryDocArticle = nullptr;
    TObjectID m_balanceArticleSrId;
    TpdBalanceArticle *m_balanceArticleSr = nullptr;
    TObjectID m_balanceArticleObId;
    TpdBalanceArticle *m_balanceArticleOb = nullptr;
    TObjectID m_balanceSettingId;
    TpdBalanceSetting *m_balanceSetting = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_enclosureId;
    TpdContract *m_enclosure = nullptr;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
    TObjectID m_finAnaliticaId;
    TpdFinAnalitica *m_finAnalitica = nullptr;
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
    TDateTime m_dat;
    double m_kurs = 0;
    double m_pSumSr = 0, m_pSumOb = 0, m_pSumSrNde = 0, m_pSumObNde = 0;
    QString m_docInfo;
    QString m_docProcess;
    TObjectID m_currentArticleId;
    TpdBalanceArticle *m_currentArticle = nullptr;
};

class TpdBalanceList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBalanceList(TFWObject *owner = nullptr) : TPDList(owner) { }

    // The records of the lines in the comma-separated id text (line 0 for a blank text). A
    // text that is not a list of numbers fails before any statement runs.
    static TpdBalanceList *CreateByDetails(TFWObject *owner, const QString &detailIds);
    // The records of the period (both days included) that have the article on either side, of
    // the currency (any for 0), of the organisations and financial articles in the lists
    // (parenthesised ids; none for an empty text) and matching the where text; each record
    // gets the article as its current article. The id lists are read as numbers only (anything
    // else fails before a statement runs) and the dates, article and currency are bound. The
    // where text is program code, spliced as written: never pass a user's value in it.
    static TpdBalanceList *CreateByArticle(TFWObject *owner, TDateTime begin, TDateTime end, TObjectID articleId,
                                           TObjectID currencyId, const QString &orgIds, const QString &finArticleIds,
                                           const QString &where);

    TpdBalance *ItemAt(int index) const { return static_cast<TpdBalance *>(Item(index)); }
};

// A balance record with the fields of a turnover row, filled from optional columns of the
// query that lists it; its contract and financial article are its own, apart from the
// posting's.
class TpdBalanceExt : public TpdBalance
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(int Priznak READ Priznak WRITE SetPriznak)
    Q_PROPERTY(TObjectID BalanceArticleID READ BalanceArticleID WRITE SetBalanceArticleID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(TObjectID FlowProcessInID READ FlowProcessInID WRITE SetFlowProcessInID)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(double SumDebetBeg READ SumDebetBeg WRITE SetSumDebetBeg)
    Q_PROPERTY(double SumKreditBeg READ SumKreditBeg WRITE SetSumKreditBeg)
    Q_PROPERTY(double SumDebetOborot READ SumDebetOborot WRITE SetSumDebetOborot STORED false)
    Q_PROPERTY(double SumKreditOborot READ SumKreditOborot WRITE SetSumKreditOborot STORED false)
    Q_PROPERTY(double SumDebetEnd READ SumDebetEnd WRITE SetSumDebetEnd STORED false)
    Q_PROPERTY(double SumKreditEnd READ SumKreditEnd WRITE SetSumKreditEnd STORED false)
    Q_PROPERTY(TDateTime DatDoc READ DatDoc STORED false)
    Q_PROPERTY(TDateTime DatRegDoc READ DatRegDoc STORED false)
    Q_PROPERTY(double NumDoc READ NumDoc STORED false)
    Q_PROPERTY(QString PrimaryDocInfoForReport2 READ PrimaryDocInfoForReport2 STORED false)
    Q_PROPERTY(QString ContractName READ ContractName STORED false)
    Q_PROPERTY(QString EnclosureName READ EnclosureName STORED false)
    Q_PROPERTY(QString BalanceArticleName READ BalanceArticleName STORED false)
    Q_PROPERTY(QString ProcessInName READ ProcessInName STORED false)
    Q_PROPERTY(QString FinArticleName READ FinArticleName STORED false)
public:
    Q_INVOKABLE explicit TpdBalanceExt(TFWObject *owner = nullptr) : TpdBalance(owner) { }

    int Priznak() const { return m_priznak; }
    void SetPriznak(int v) { SetIntegerField(m_priznak, v); }
    TObjectID ContractID() const override;
    void SetContractID(TObjectID v) override;
    TpdContract *RowContract();
    TObjectID BalanceArticleID() const;
    void SetBalanceArticleID(TObjectID v);
    TpdBalanceArticle *BalanceArticle();
    TObjectID FlowProcessInID() const;
    void SetFlowProcessInID(TObjectID v);
    TpdProcessIn *FlowProcessIn();
    TObjectID FinArticleID() const override;
    void SetFinArticleID(TObjectID v) override;
    TpdArticle *RowFinArticle();
    double SumDebetBeg() const { return m_sumDebetBeg; }
    void SetSumDebetBeg(double v) { SetFloatField(m_sumDebetBeg, v); }
    double SumKreditBeg() const { return m_sumKreditBeg; }
    void SetSumKreditBeg(double v) { SetFloatField(m_sumKreditBeg, v); }
    double SumDebetOborot() const { return m_sumDebetOborot; }
    void SetSumDebetOborot(double v) { SetFloatField(m_sumDebetOborot, v); }
    double SumKreditOborot() const { return m_sumKreditOborot; }
    void SetSumKreditOborot(double v) { SetFloatField(m_sumKreditOborot, v); }
    // Stored without marking the record modified.
    double SumDebetEnd() const { return m_sumDebetEnd; }
    void SetSumDebetEnd(double v) { m_sumDebetEnd = v; }
    double SumKreditEnd() const { return m_sumKreditEnd; }
    void SetSumKreditEnd(double v) { m_sumKreditEnd = v; }

    TDateTime DatDoc();
    TDateTime DatRegDoc();
    double NumDoc();
    QString PrimaryDocInfoForReport2();
    QString ContractName();
    QString EnclosureName();
    QString ContractInfoReport();
    QString EnclosureInfoReport();
    QString BalanceArticleName();
    QString ProcessInName();
    QString FinArticleName();

private:
    int m_priznak = 0;
    TObjectID m_rowContractId;
    TpdContract *m_rowContract = nullptr;
    TObjectID m_balanceArticleId;
    TpdBalanceArticle *m_balanceArticle = nullptr;
    TObjectID m_flowProcessInId;
    TpdProcessIn *m_flowProcessIn = nullptr;
    TObjectID m_rowFinArticleId;
    TpdArticle *m_rowFinArticle = nullptr;
    double m_sumDebetBeg = 0, m_sumKreditBeg = 0, m_sumDebetOborot = 0, m_sumKreditOborot = 0;
    double m_sumDebetEnd = 0, m_sumKreditEnd = 0;
};

// fin_balance, by column name, for both record classes. A turnover row's optional columns
// are read only when the result has them.
class TSQLBalance : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLBalance(TDMSession *session) : TSQLObject(session) { }
    QString TableName() const override { return QStringLiteral("fin_balance"); }
    QString IdFieldName() const override { return QStringLiteral("balance_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};
