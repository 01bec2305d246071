// The account analysis ("Анализ счета"): for one balance article over a period, per
// combination of analytic dimensions, the opening balance, the turnovers split by the
// corresponding article and the closing balance, in the currency and in the national currency.
// Built in memory from the saldo rows and the balance records of the period; never stored.
//
// Sign convention: the opening totals D0 and C0 are the raw sums of the debit and credit
// sides, the turnovers OD and OC the raw sums of the records' debit and credit sides on the
// article; the balances then come out as opening + debits - credits on the debit side.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <memory>

class TpdArticle;
class TpdBalanceArticle;
class TpdContract;
class TpdCurrency;
class TpdFinAnalitica;
class TpdMol;
class TpdOrg;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)

// The debit and the credit part of an amount by account kind (1 active, 2 passive, any other
// value active-passive).
double FinDebitPart(double kind, double x);
double FinCreditPart(double kind, double x);

// The turnover of an analysis row against one corresponding article.
class TpdRepAnalysisLine : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString CorArticleKod READ CorArticleKod WRITE SetCorArticleKod)
    Q_PROPERTY(double OD READ OD WRITE SetOD)
    Q_PROPERTY(double OC READ OC WRITE SetOC)
    Q_PROPERTY(double ODNDE READ ODNDE WRITE SetODNDE)
    Q_PROPERTY(double OCNDE READ OCNDE WRITE SetOCNDE)
public:
    Q_INVOKABLE explicit TpdRepAnalysisLine(TFWObject *owner = nullptr) : TPDObject(owner) { }
    QString CorArticleKod() const { return m_corArticleKod; }
    void SetCorArticleKod(const QString &v) { m_corArticleKod = v; }
    double OD() const { return m_od; }
    void SetOD(double v) { m_od = v; }
    double OC() const { return m_oc; }
    void SetOC(double v) { m_oc = v; }
    double ODNDE() const { return m_odNde; }
    void SetODNDE(double v) { m_odNde = v; }
    double OCNDE() const { return m_ocNde; }
    void SetOCNDE(double v) { m_ocNde = v; }
    bool IsZero() const { return m_od == 0 && m_oc == 0 && m_odNde == 0 && m_ocNde == 0; }
    void Save() override { }

private:
    QString m_corArticleKod;
    double m_od = 0, m_oc = 0, m_odNde = 0, m_ocNde = 0;
};

class TpdRepAnalysisLineList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRepAnalysisLineList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdRepAnalysisLine::staticMetaObject);
    }
    TpdRepAnalysisLine *GetItem(int index) override
    {
        return static_cast<TpdRepAnalysisLine *>(TPDList::GetItem(index));
    }
    TpdRepAnalysisLine *ItemAt(int index) const { return static_cast<TpdRepAnalysisLine *>(Item(index)); }
};

// One row of the analysis. A dimension empty in the data is carried as the id -1.
class TpdRepAnalysis : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ArticleID READ ArticleID WRITE SetArticleID)
    Q_PROPERTY(TpdBalanceArticle *Article READ Article)
    Q_PROPERTY(QString ArticleName READ ArticleName STORED false)
    Q_PROPERTY(double ArticleType READ ArticleType WRITE SetArticleType)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(QString ContractInfo READ ContractInfo STORED false)
    Q_PROPERTY(TObjectID EnclosureID READ EnclosureID WRITE SetEnclosureID)
    Q_PROPERTY(QString EnclosureInfo READ EnclosureInfo STORED false)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(QString FinArticleName READ FinArticleName STORED false)
    Q_PROPERTY(TObjectID FinAnaliticaID READ FinAnaliticaID WRITE SetFinAnaliticaID)
    Q_PROPERTY(QString FinAnaliticaName READ FinAnaliticaName STORED false)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(QString MolName READ MolName STORED false)
    Q_PROPERTY(double SND READ SND STORED false)
    Q_PROPERTY(double SNC READ SNC STORED false)
    Q_PROPERTY(double OD READ OD STORED false)
    Q_PROPERTY(double OC READ OC STORED false)
    Q_PROPERTY(double SKD READ SKD STORED false)
    Q_PROPERTY(double SKC READ SKC STORED false)
    Q_PROPERTY(double SNDNDE READ SNDNDE STORED false)
    Q_PROPERTY(double SNCNDE READ SNCNDE STORED false)
    Q_PROPERTY(double ODNDE READ ODNDE STORED false)
    Q_PROPERTY(double OCNDE READ OCNDE STORED false)
    Q_PROPERTY(double SKDNDE READ SKDNDE STORED false)
    Q_PROPERTY(double SKCNDE READ SKCNDE STORED false)
public:
    Q_INVOKABLE explicit TpdRepAnalysis(TFWObject *owner = nullptr);

    TObjectID ArticleID() const { return m_articleId; }
    void SetArticleID(TObjectID v);
    TpdBalanceArticle *Article();
    QString ArticleName();
    double ArticleType() const { return m_articleType; }
    void SetArticleType(double v) { m_articleType = v; }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { m_dat = v; }
    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { m_currencyId = v; }
    QString CurrencyKod();
    TObjectID OrgID() const { return m_orgId; }
    void SetOrgID(TObjectID v) { m_orgId = v; }
    QString OrgName();
    TObjectID ContractID() const { return m_contractId; }
    void SetContractID(TObjectID v) { m_contractId = v; }
    QString ContractInfo();
    TObjectID EnclosureID() const { return m_enclosureId; }
    void SetEnclosureID(TObjectID v) { m_enclosureId = v; }
    QString EnclosureInfo();
    TObjectID FinArticleID() const { return m_finArticleId; }
    void SetFinArticleID(TObjectID v) { m_finArticleId = v; }
    QString FinArticleName();
    TObjectID FinAnaliticaID() const { return m_finAnaliticaId; }
    void SetFinAnaliticaID(TObjectID v) { m_finAnaliticaId = v; }
    QString FinAnaliticaName();
    TObjectID MolID() const { return m_molId; }
    void SetMolID(TObjectID v) { m_molId = v; }
    QString MolName();

    // The opening totals: the raw sums of the debit (D0) and credit (C0) saldo rows.
    void SetOpening(double d0, double c0, double d0Nde, double c0Nde);
    double D0() const { return m_d0; }
    double C0() const { return m_c0; }

    double SND() const { return FinDebitPart(m_articleType, m_d0 - m_c0); }
    double SNC() const { return FinCreditPart(m_articleType, m_c0 - m_d0); }
    double OD() const { return sumOfLines(&TpdRepAnalysisLine::OD); }
    double OC() const { return sumOfLines(&TpdRepAnalysisLine::OC); }
    double SKD() const { return FinDebitPart(m_articleType, OD() + (m_d0 - m_c0) - OC()); }
    double SKC() const { return FinCreditPart(m_articleType, OC() + (m_c0 - m_d0) - OD()); }
    double SNDNDE() const { return FinDebitPart(m_articleType, m_d0Nde - m_c0Nde); }
    double SNCNDE() const { return FinCreditPart(m_articleType, m_c0Nde - m_d0Nde); }
    double ODNDE() const { return sumOfLines(&TpdRepAnalysisLine::ODNDE); }
    double OCNDE() const { return sumOfLines(&TpdRepAnalysisLine::OCNDE); }
    double SKDNDE() const { return FinDebitPart(m_articleType, ODNDE() + (m_d0Nde - m_c0Nde) - OCNDE()); }
    double SKCNDE() const { return FinCreditPart(m_articleType, OCNDE() + (m_c0Nde - m_d0Nde) - ODNDE()); }

    // The turnovers by corresponding article; the row owns the list.
    TpdRepAnalysisLineList *Lines() const { return m_lines; }
    // The line of the corresponding article's code: an existing one, else the first line
    // while its code is still empty, else a new one.
    TpdRepAnalysisLine *LineFor(const QString &corArticleKod);
    // All twelve values are 0 and some line has no turnover.
    bool IsEmptyRow() const;
    void Save() override { }

private:
    double sumOfLines(double (TpdRepAnalysisLine::*value)() const) const;
    // The text of a dimension: the missing text for the id -1, empty for 0, else the object's.
    template<class T, class F>
    QString dimensionText(T *&field, TObjectID id, const char *missing, F text)
    {
        if (id == TObjectID::fromInt(-1))
            return QString::fromUtf8(missing);
        return id.isNull() ? QString() : text(GetReference(field, id));
    }

    TObjectID m_articleId;
    TpdBalanceArticle *m_article = nullptr;
    double m_articleType = 0;
    TDateTime m_dat;
    TObjectID m_currencyId, m_orgId, m_contractId, m_enclosureId, m_finArticleId, m_finAnaliticaId, m_molId;
    TpdCurrency *m_currency = nullptr;
    TpdOrg *m_org = nullptr;
    TpdContract *m_contract = nullptr;
    TpdContract *m_enclosure = nullptr;
    TpdArticle *m_finArticle = nullptr;
    TpdFinAnalitica *m_finAnalitica = nullptr;
    TpdMol *m_mol = nullptr;
    double m_d0 = 0, m_c0 = 0, m_d0Nde = 0, m_c0Nde = 0;
    TpdRepAnalysisLineList *m_lines = nullptr;
};

class TpdRepAnalysisList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRepAnalysisList(TFWObject *owner = nullptr);
    ~TpdRepAnalysisList() override;

    // The analysis of the article over the period (both days included), of one currency or of
    // every currency (0), further limited by the where text (program code, spliced as
    // written: never a user's value). Sorted by the dimension names.
    static TpdRepAnalysisList *CreateAnalysis(TFWObject *owner, const QString &where, TDateTime begin, TDateTime end,
                                              TObjectID articleId, TObjectID currencyId);

    TpdRepAnalysis *GetItem(int index) override { return static_cast<TpdRepAnalysis *>(TPDList::GetItem(index)); }
    TpdRepAnalysis *ItemAt(int index) const { return static_cast<TpdRepAnalysis *>(Item(index)); }

    // The parameters of the analysis.
    TObjectID ArticleID() const { return m_articleId; }
    TDateTime DatBegin() const { return m_begin; }
    TDateTime DatEnd() const { return m_end; }
    TObjectID CurrencyID() const { return m_currencyId; }
    QString OrgList;
    QString FinArticleList;
    QString Where() const { return m_where; }
    bool ByOrg = true, ByFinArticle = true, ByFinAnalitica = true, ByMol = true;

    TpdBalanceArticle *Article();

private:
    void build();
    // The condition that keeps the records of the user's sub-division's organisation; empty
    // when the user has no sub-division.
    QString pdrCondition();

    TObjectID m_articleId;
    TDateTime m_begin, m_end;
    TObjectID m_currencyId;
    QString m_where;
    std::unique_ptr<TpdBalanceArticle> m_article;
};

// A card row of the analysis: the caller fills the opening balance and the turnovers; the
// closing balance, the balances as one signed value and their side letters follow.
class TpdRepAnalysisKart : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double ArticleType MEMBER ArticleType)
    Q_PROPERTY(TDateTime Dat MEMBER Dat)
    Q_PROPERTY(double Kurs MEMBER Kurs)
    Q_PROPERTY(QString CurrencyKod MEMBER CurrencyKod)
    Q_PROPERTY(QString DebetKod MEMBER DebetKod)
    Q_PROPERTY(QString CreditKod MEMBER CreditKod)
    Q_PROPERTY(QString Info MEMBER Info)
    Q_PROPERTY(double SND MEMBER SND)
    Q_PROPERTY(double SNC MEMBER SNC)
    Q_PROPERTY(double SNDNDE MEMBER SNDNDE)
    Q_PROPERTY(double SNCNDE MEMBER SNCNDE)
    Q_PROPERTY(double OD MEMBER OD)
    Q_PROPERTY(double OC MEMBER OC)
    Q_PROPERTY(double ODNDE MEMBER ODNDE)
    Q_PROPERTY(double OCNDE MEMBER OCNDE)
    Q_PROPERTY(double SKD READ SKD STORED false)
    Q_PROPERTY(double SKC READ SKC STORED false)
    Q_PROPERTY(double SKDNDE READ SKDNDE STORED false)
    Q_PROPERTY(double SKCNDE READ SKCNDE STORED false)
    Q_PROPERTY(double SN READ SN STORED false)
    Q_PROPERTY(double SNNDE READ SNNDE STORED false)
    Q_PROPERTY(QString SNTYPE READ SNTYPE STORED false)
    Q_PROPERTY(double SK READ SK STORED false)
    Q_PROPERTY(double SKNDE READ SKNDE STORED false)
    Q_PROPERTY(QString SKTYPE READ SKTYPE STORED false)
public:
    Q_INVOKABLE explicit TpdRepAnalysisKart(TFWObject *owner = nullptr) : TPDObject(owner) { }

    double ArticleType = 0;
    TDateTime Dat;
    double Kurs = 0;
    QString CurrencyKod, DebetKod, CreditKod, Info;
    double SND = 0, SNC = 0, SNDNDE = 0, SNCNDE = 0;
    double OD = 0, OC = 0, ODNDE = 0, OCNDE = 0;

    double SKD() const { return FinDebitPart(ArticleType, SND - SNC + OD - OC); }
    double SKC() const { return FinCreditPart(ArticleType, SNC - SND + OC - OD); }
    double SKDNDE() const { return FinDebitPart(ArticleType, SNDNDE - SNCNDE + ODNDE - OCNDE); }
    double SKCNDE() const { return FinCreditPart(ArticleType, SNCNDE - SNDNDE + OCNDE - ODNDE); }
    double SN() const { return signedOpening(SND, SNC); }
    double SNNDE() const { return signedOpening(SNDNDE, SNCNDE); }
    QString SNTYPE() const;
    double SK() const { return closing(SKD(), SKC()); }
    double SKNDE() const { return closing(SKDNDE(), SKCNDE()); }
    QString SKTYPE() const;
    void Save() override { }

private:
    int kind() const { return int(ArticleType); }
    double signedOpening(double d, double c) const;
    double closing(double d, double c) const;
};
