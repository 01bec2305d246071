// Exchange-rate difference documents ("Документ расчёта курсовой разницы"): on one date the
// balances that ledger accounts hold in foreign currencies are converted at the day's rate
// and compared with their national-money balance; each difference becomes a line with the
// pair of accounts of its entry. A per-account service row names the counter-accounts.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdBalanceArticle;
class TpdContract;
class TpdCurrency;
class TpdFinAnalitica;
class TpdFinKursRaznDoc;
class TpdMol;
class TpdOrg;
class TpdPrimaryDocArticle;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_analytics.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_primary_doc.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// Kind of analytics of a service row.
enum class TTypeCalc { tcBrief, tcFull };

// The base of the three lists of a document. An item made in a list of an idle document
// takes the document's id and marks the document modified (FinKursRaznJoin).
class TpdFinBaseLineList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinBaseLineList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // Loads the items of the document (rows whose fin_kurs_razn_doc_id is the id).
    void LoadByDocId(TPDClass itemClass, TObjectID docId);
};

// Called by an item's constructor: the id of the document whose list the item is made in
// while the document is idle (the document is then marked modified), else 0.
TObjectID FinKursRaznJoin(TPDObject *item);

class TpdFinKursRaznLine : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID FinKursRaznDocId READ FinKursRaznDocId WRITE SetFinKursRaznDocId)
    Q_PROPERTY(TpdFinKursRaznDoc *FinKursRaznDoc READ FinKursRaznDoc)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID EnclosureId READ EnclosureId WRITE SetEnclosureId)
    Q_PROPERTY(TpdContract *Enclosure READ Enclosure)
    Q_PROPERTY(TObjectID FinAnaliticaId READ FinAnaliticaId WRITE SetFinAnaliticaId)
    Q_PROPERTY(TpdFinAnalitica *FinAnalitica READ FinAnalitica)
    Q_PROPERTY(TObjectID MolId READ MolId WRITE SetMolId)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(TObjectID PrimaryDocArticleId READ PrimaryDocArticleId WRITE SetPrimaryDocArticleId)
    Q_PROPERTY(TpdPrimaryDocArticle *PrimaryDocArticle READ PrimaryDocArticle)
    Q_PROPERTY(double PrBalance READ PrBalance WRITE SetPrBalance)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double PsumCurrPrev READ PsumCurrPrev WRITE SetPsumCurrPrev)
    Q_PROPERTY(double PsumNdePrev READ PsumNdePrev WRITE SetPsumNdePrev)
    Q_PROPERTY(double PsumNdeNew READ PsumNdeNew WRITE SetPsumNdeNew)
    Q_PROPERTY(double PsumNdeKursRazn READ PsumNdeKursRazn WRITE SetPsumNdeKursRazn)
    Q_PROPERTY(TObjectID BalanceArticleSrId READ BalanceArticleSrId WRITE SetBalanceArticleSrId)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleSr READ BalanceArticleSr)
    Q_PROPERTY(TObjectID BalanceArticleObId READ BalanceArticleObId WRITE SetBalanceArticleObId)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleOb READ BalanceArticleOb)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(QString ContractName READ ContractName STORED false)
    Q_PROPERTY(QString EnclosureName READ EnclosureName STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(QString TypeLinePrDoc READ TypeLinePrDoc STORED false)
    Q_PROPERTY(QString BalArtSrName READ BalArtSrName STORED false)
    Q_PROPERTY(QString BalArtObName READ BalArtObName STORED false)
public:
    Q_INVOKABLE explicit TpdFinKursRaznLine(TFWObject *owner = nullptr) : TPDObject(owner), m_docId(FinKursRaznJoin(this)) { }

    // Display texts, read through the references; empty for an id that is not set (0 or -1).
    QString OrgName();
    QString ContractName();
    QString EnclosureName();
    QString CurrencyKod();
    QString TypeLinePrDoc();
    // The codes of the two accounts.
    QString BalArtSrName();
    QString BalArtObName();

    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    // The owning list's document when the line sits in one, else the stored id.
    TObjectID FinKursRaznDocId() const;
    void SetFinKursRaznDocId(TObjectID v);
    TpdFinKursRaznDoc *FinKursRaznDoc();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    TObjectID EnclosureId();
    void SetEnclosureId(TObjectID v);
    TpdContract *Enclosure();
    TObjectID FinAnaliticaId();
    void SetFinAnaliticaId(TObjectID v);
    TpdFinAnalitica *FinAnalitica();
    TObjectID MolId();
    void SetMolId(TObjectID v);
    TpdMol *Mol();
    TObjectID PrimaryDocArticleId();
    void SetPrimaryDocArticleId(TObjectID v);
    TpdPrimaryDocArticle *PrimaryDocArticle();
    ZELMAR_FIN_FIELD(double, PrBalance, m_prBalance, SetFloatField)
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    ZELMAR_FIN_FIELD(double, Kurs, m_kurs, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumCurrPrev, m_psumCurrPrev, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumNdePrev, m_psumNdePrev, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumNdeNew, m_psumNdeNew, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumNdeKursRazn, m_psumNdeKursRazn, SetFloatField)
    TObjectID BalanceArticleSrId();
    void SetBalanceArticleSrId(TObjectID v);
    TpdBalanceArticle *BalanceArticleSr();
    TObjectID BalanceArticleObId();
    void SetBalanceArticleObId(TObjectID v);
    TpdBalanceArticle *BalanceArticleOb();

private:
    TDateTime m_dat;
    TObjectID m_docId, m_currencyId, m_orgId, m_contractId, m_enclosureId, m_finAnaliticaId, m_molId;
    TObjectID m_primaryDocArticleId, m_balanceArticleSrId, m_balanceArticleObId;
    double m_prBalance = 0, m_kurs = 0, m_psumCurrPrev = 0, m_psumNdePrev = 0, m_psumNdeNew = 0,
           m_psumNdeKursRazn = 0;
    QString m_info;
    TpdFinKursRaznDoc *m_doc = nullptr;
    TpdCurrency *m_currency = nullptr;
    TpdOrg *m_org = nullptr;
    TpdContract *m_contract = nullptr, *m_enclosure = nullptr;
    TpdFinAnalitica *m_finAnalitica = nullptr;
    TpdMol *m_mol = nullptr;
    TpdPrimaryDocArticle *m_primaryDocArticle = nullptr;
    TpdBalanceArticle *m_balanceArticleSr = nullptr, *m_balanceArticleOb = nullptr;
};

class TpdFinKursRaznLineList : public TpdFinBaseLineList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKursRaznLineList(TFWObject *owner = nullptr) : TpdFinBaseLineList(owner)
    {
        SetPDClass(&TpdFinKursRaznLine::staticMetaObject);
    }
    TpdFinKursRaznLine *ItemAt(int index) const { return static_cast<TpdFinKursRaznLine *>(Item(index)); }
};

// A currency of a document; its rate on the document's revaluation date is read once.
class TpdFinKursRaznDocCurr : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID FinKursRaznDocId READ FinKursRaznDocId WRITE SetFinKursRaznDocId)
    Q_PROPERTY(TpdFinKursRaznDoc *FinKursRaznDoc READ FinKursRaznDoc)
    Q_PROPERTY(double Course READ Course STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(QString CurrencyName READ CurrencyName STORED false)
    Q_PROPERTY(TDateTime DatAccount READ DatAccount STORED false)
public:
    Q_INVOKABLE explicit TpdFinKursRaznDocCurr(TFWObject *owner = nullptr) : TPDObject(owner), m_docId(FinKursRaznJoin(this)) { }
    QString CurrencyKod();
    QString CurrencyName();
    // The document's revaluation date.
    TDateTime DatAccount();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID FinKursRaznDocId();
    void SetFinKursRaznDocId(TObjectID v);
    // The owning list's document when the item sits in one, else the stored one.
    TpdFinKursRaznDoc *FinKursRaznDoc();
    double Course();

private:
    TObjectID m_currencyId, m_docId;
    TpdCurrency *m_currency = nullptr;
    TpdFinKursRaznDoc *m_doc = nullptr;
    bool m_courseRead = false;
    double m_course = 0;
};

class TpdFinKursRaznDocCurrList : public TpdFinBaseLineList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKursRaznDocCurrList(TFWObject *owner = nullptr) : TpdFinBaseLineList(owner)
    {
        SetPDClass(&TpdFinKursRaznDocCurr::staticMetaObject);
    }
    TpdFinKursRaznDocCurr *ItemAt(int index) const { return static_cast<TpdFinKursRaznDocCurr *>(Item(index)); }
};

// An account of a document.
class TpdFinKursRaznDocAccount : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(TObjectID FinKursRaznDocId READ FinKursRaznDocId WRITE SetFinKursRaznDocId)
    Q_PROPERTY(TpdFinKursRaznDoc *FinKursRaznDoc READ FinKursRaznDoc)
    Q_PROPERTY(QString BalanceArticleKod READ BalanceArticleKod STORED false)
    Q_PROPERTY(QString BalanceArticleName READ BalanceArticleName STORED false)
public:
    Q_INVOKABLE explicit TpdFinKursRaznDocAccount(TFWObject *owner = nullptr) : TPDObject(owner), m_docId(FinKursRaznJoin(this)) { }
    QString BalanceArticleKod();
    QString BalanceArticleName();
    TObjectID BalanceArticleId();
    void SetBalanceArticleId(TObjectID v);
    TpdBalanceArticle *BalanceArticle();
    TObjectID FinKursRaznDocId();
    void SetFinKursRaznDocId(TObjectID v);
    // The owning list's document when the item sits in one, else the stored one.
    TpdFinKursRaznDoc *FinKursRaznDoc();

private:
    TObjectID m_balanceArticleId, m_docId;
    TpdBalanceArticle *m_balanceArticle = nullptr;
    TpdFinKursRaznDoc *m_doc = nullptr;
};

class TpdFinKursRaznDocAccountList : public TpdFinBaseLineList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKursRaznDocAccountList(TFWObject *owner = nullptr) : TpdFinBaseLineList(owner)
    {
        SetPDClass(&TpdFinKursRaznDocAccount::staticMetaObject);
    }
    TpdFinKursRaznDocAccount *ItemAt(int index) const { return static_cast<TpdFinKursRaznDocAccount *>(Item(index)); }
};

// The counter-accounts of the entries for the differences of one revalued account.
class TpdFinKursRaznService : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID BalanceArticleId READ BalanceArticleId WRITE SetBalanceArticleId)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticle READ BalanceArticle)
    Q_PROPERTY(TObjectID BalanceArticleSrId READ BalanceArticleSrId WRITE SetBalanceArticleSrId)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleSr READ BalanceArticleSr)
    Q_PROPERTY(TObjectID BalanceArticleObId READ BalanceArticleObId WRITE SetBalanceArticleObId)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleOb READ BalanceArticleOb)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int PrAnalit READ PrAnalit WRITE SetPrAnalit)
    Q_PROPERTY(QString BalArtName READ BalArtName STORED false)
    Q_PROPERTY(QString BalArtKod READ BalArtKod STORED false)
    Q_PROPERTY(QString TypeBalName READ TypeBalName STORED false)
    Q_PROPERTY(QString BalArtObName READ BalArtObName STORED false)
    Q_PROPERTY(QString BalArtSrName READ BalArtSrName STORED false)
public:
    Q_INVOKABLE explicit TpdFinKursRaznService(TFWObject *owner = nullptr) : TPDObject(owner) { }
    // The short name, code and balance-type name of the account; the short names of the
    // counter-accounts.
    QString BalArtName();
    QString BalArtKod();
    QString TypeBalName();
    QString BalArtObName();
    QString BalArtSrName();
    // The first row of the account; an empty object (ID 0) when there is none.
    static TpdFinKursRaznService *CreateByBalanceArticle(TFWObject *owner, TObjectID balanceArticleId);

    TObjectID BalanceArticleId();
    void SetBalanceArticleId(TObjectID v);
    TpdBalanceArticle *BalanceArticle();
    // Credited when the revalued account has a debit balance.
    TObjectID BalanceArticleSrId();
    void SetBalanceArticleSrId(TObjectID v);
    TpdBalanceArticle *BalanceArticleSr();
    // Debited when the revalued account has a credit balance.
    TObjectID BalanceArticleObId();
    void SetBalanceArticleObId(TObjectID v);
    TpdBalanceArticle *BalanceArticleOb();
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    // 1 for tcFull, 0 for tcBrief; any other stored value reads as tcBrief.
    int PrAnalit() const { return m_prAnalit; }
    void SetPrAnalit(int v) { SetIntegerField(m_prAnalit, v); }
    TTypeCalc PrAnalitic() const { return m_prAnalit == 1 ? TTypeCalc::tcFull : TTypeCalc::tcBrief; }
    void SetPrAnalitic(TTypeCalc v) { SetPrAnalit(v == TTypeCalc::tcFull ? 1 : 0); }

private:
    TObjectID m_balanceArticleId, m_balanceArticleSrId, m_balanceArticleObId;
    QString m_info;
    int m_prAnalit = 0;
    TpdBalanceArticle *m_balanceArticle = nullptr, *m_balanceArticleSr = nullptr, *m_balanceArticleOb = nullptr;
};

class TpdFinKursRaznDoc : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime DatAccount READ DatAccount WRITE SetDatAccount)
    // The status and the process once more, under this table's own column names.
    Q_PROPERTY(TObjectID ProcessStatusId READ ProcessStatusID WRITE SetProcessStatusID)
    Q_PROPERTY(TObjectID FlowProcessInId READ FlowProcessInID WRITE SetFlowProcessInID)
public:
    Q_INVOKABLE explicit TpdFinKursRaznDoc(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }

    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    // Balances and rates are taken on this day.
    ZELMAR_FIN_FIELD(TDateTime, DatAccount, m_datAccount, SetDateTimeField)
    double GetNumValue() override { return m_num; }

    // Each created on first use, loaded by the document's id and owned by the document.
    TpdFinKursRaznLineList *GetLines();
    // The class of the lines the line list is made of.
    virtual const QMetaObject *KursRaznLineClass() const { return &TpdFinKursRaznLine::staticMetaObject; }
    // Drops the loaded lines (without touching the database): the next use reads them again.
    void DropLines();
    TpdFinKursRaznDocCurrList *GetCurrencies();
    TpdFinKursRaznDocAccountList *GetAccounts();

    // Appends the lines of the differences of every currency and account; empties nothing.
    virtual void Calculate();
    // A new currency list of every currency of the book; the old list object is dropped
    // without touching the database.
    void ResetCurrencies();
    // Likewise for the accounts: every element of the chart, by code, that names both
    // exchange-difference accounts.
    void ResetAccounts();
    // The counter-account of the service row of the account: kind 1 its debit-side account,
    // kind 2 its credit-side one; 0 otherwise or without a row.
    TObjectID GetServiceAccount(int kind, TObjectID accountId);
    static double SumKursRazn(TpdFinKursRaznLineList *lines);

    // The document, then the items of the loaded lists, each with the document's id.
    void Save() override;
    // The accounts, the currencies and the lines, then the document.
    void Delete() override;

private:
    template<class TList>
    TList *list(TList *&field, TPDClass itemClass = nullptr);

    TDateTime m_dat;
    double m_num = 0;
    TDateTime m_datAccount;
    TpdFinKursRaznLineList *m_lines = nullptr;
    TpdFinKursRaznDocCurrList *m_currencies = nullptr;
    TpdFinKursRaznDocAccountList *m_accounts = nullptr;
};

class TpdFinKursRaznDocList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinKursRaznDocList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFinKursRaznDoc::staticMetaObject);
    }
    // The documents dated in the user's work period (an unset or non-positive bound reads as
    // the 1st of January 1000 or 3000) that match the where text (program code, spliced as
    // written: never a user's value).
    static TpdFinKursRaznDocList *CreateByPeriodWhere(TFWObject *owner, const QString &where);
};

// The document: the flow columns, and status and process once more as status_id and
// flow_proces_in_id, which the engine's generic queries use as this table's process column.
class TdmFinKursRaznDoc : public TSQLpdFlowDoc3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmFinKursRaznDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kurs_razn_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kurs_razn_doc_id"); }
    QString DateFieldName() const override { return QStringLiteral("dat"); }
    QString NumberFieldName() const override { return QStringLiteral("num"); }
    // The dates are bound.
    void OpenByPeriodWhere(TDateTime begin, TDateTime end, const QString &where);
};

// The items of a document, read by the document's id.
class TdmFinKursRaznItem : public TSQLObject3
{
    Q_OBJECT
public:
    explicit TdmFinKursRaznItem(TDMSession *session) : TSQLObject3(session) { }
    void OpenByDocId(TObjectID docId);
};

class TdmFinKursRaznLine : public TdmFinKursRaznItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinKursRaznLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kurs_razn_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kurs_razn_line_id"); }
};

class TdmFinKursRaznDocCurr : public TdmFinKursRaznItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinKursRaznDocCurr(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kurs_razn_doc_curr"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kurs_razn_doc_curr_id"); }
};

class TdmFinKursRaznDocAccount : public TdmFinKursRaznItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinKursRaznDocAccount(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kurs_razn_doc_account"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kurs_razn_doc_account_id"); }
};

class TdmFinKursRaznService : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinKursRaznService(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_kurs_razn_service"); }
    QString IdFieldName() const override { return QStringLiteral("fin_kurs_razn_service_id"); }
    void OpenByBalanceArticle(TObjectID balanceArticleId);
};
