// Primary documents: the uniform posting record of the finance system, made by the posting
// procedures from a closed source document, with their lines and the book of operation types.
#pragma once

#include "fin_money_control.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>
#include <core/system/form_dm_parent.h>
#include <refbooks/form_pd.h>

class TpdArticle;
class TpdBalanceArticle;
class TpdContract;
class TpdCurrency;
class TpdFinAnalitica;
class TpdMol;
class TpdOrg;
class TpdPrimaryDocArticle;
class TpdPrimaryDocDetailList;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_analytics.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_article.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// A primary document of a business process. Status 5 ("Импортирован") marks a completed
// posting; DatReg is the date that periods, the closing date and the reports work on.
class TpdPrimaryDoc : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
    Q_PROPERTY(int TypeDoc READ TypeDoc WRITE SetTypeDoc)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double NumReg READ NumReg WRITE SetNumReg)
    Q_PROPERTY(TDateTime DatReg READ DatReg WRITE SetDatReg)
    Q_PROPERTY(TObjectID OrgSupID READ OrgSupID WRITE SetOrgSupID)
    Q_PROPERTY(TpdOrg *OrgSup READ OrgSup)
    Q_PROPERTY(TObjectID OrgRecID READ OrgRecID WRITE SetOrgRecID)
    Q_PROPERTY(TpdOrg *OrgRec READ OrgRec)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID MolTgtID READ MolTgtID WRITE SetMolTgtID)
    Q_PROPERTY(TpdMol *MolTgt READ MolTgt)
    Q_PROPERTY(TObjectID MolSrcID READ MolSrcID WRITE SetMolSrcID)
    Q_PROPERTY(TpdMol *MolSrc READ MolSrc)
    Q_PROPERTY(TpdPrimaryDocDetailList *PrimaryDocDetail READ PrimaryDocDetail)
    Q_PROPERTY(QString OrgSupName READ OrgSupName STORED false)
    Q_PROPERTY(QString OrgRecName READ OrgRecName STORED false)
    Q_PROPERTY(QString OrgKontrName READ OrgKontrName STORED false)
    Q_PROPERTY(QString ContractInfo READ ContractInfo STORED false)
    Q_PROPERTY(QString ContractEnclosureInfo READ ContractEnclosureInfo STORED false)
    Q_PROPERTY(QString OnlyContractInfo READ OnlyContractInfo STORED false)
    Q_PROPERTY(QString OnlyEnclosureInfo READ OnlyEnclosureInfo STORED false)
public:
    Q_INVOKABLE explicit TpdPrimaryDoc(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }

    // The source document the primary document was made from.
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }
    // Carried only: no operation sets it.
    int TypeDoc() const { return m_typeDoc; }
    void SetTypeDoc(int v) { SetIntegerField(m_typeDoc, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }
    double Num() const { return m_num; }
    void SetNum(double v) { SetFloatField(m_num, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    double NumReg() const { return m_numReg; }
    void SetNumReg(double v) { SetFloatField(m_numReg, v); }
    TDateTime DatReg() const { return m_datReg; }
    void SetDatReg(TDateTime v) { SetDateTimeField(m_datReg, v); }
    TObjectID OrgSupID() const;
    void SetOrgSupID(TObjectID v);
    TpdOrg *OrgSup();
    TObjectID OrgRecID() const;
    void SetOrgRecID(TObjectID v);
    TpdOrg *OrgRec();
    TObjectID ContractID() const;
    void SetContractID(TObjectID v);
    TpdContract *Contract();
    TObjectID MolTgtID() const;
    void SetMolTgtID(TObjectID v);
    TpdMol *MolTgt();
    TObjectID MolSrcID() const;
    void SetMolSrcID(TObjectID v);
    TpdMol *MolSrc();

    // The lines, read by primary_doc_id on first use and owned by the document.
    TpdPrimaryDocDetailList *PrimaryDocDetail();

    QString OrgSupName();
    QString OrgRecName();
    // The counterparty: the recipient when it is not the own organisation, then the supplier
    // instead when that is not; empty between two own organisations.
    QString OrgKontrName();
    QString ContractInfo();
    QString ContractEnclosureInfo();
    // " № <number> от <date>" of the contract: the parent's for an enclosure, the record's own
    // for a contract without parent; empty otherwise.
    QString OnlyContractInfo();
    // " № <number> от <date>" of an enclosure; empty for a contract.
    QString OnlyEnclosureInfo();

    // "№ <Num> от <Dat>".
    QString GetExportDescription() override;
    // Removes the balance rows of the lines, then reopens as a flow document. Runs in the
    // caller's transaction and never commits: a failure leaves the rollback to the caller.
    void OpenDoc() override;
    // Deletes the lines (each with its analytics item), then the document; no commit.
    void Delete() override;

private:
    TObjectID m_docId;
    int m_typeDoc = 0;
    QString m_rem;
    double m_num = 0;
    TDateTime m_dat;
    double m_numReg = 0;
    TDateTime m_datReg;
    TObjectID m_orgSupId;
    TpdOrg *m_orgSup = nullptr;
    TObjectID m_orgRecId;
    TpdOrg *m_orgRec = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_molTgtId;
    TpdMol *m_molTgt = nullptr;
    TObjectID m_molSrcId;
    TpdMol *m_molSrc = nullptr;
    TpdPrimaryDocDetailList *m_details = nullptr;
};

// Whether the list form may edit or delete the document: in work (status 1) and registered on
// or after the closing date, or no closing date (0).
bool CanChangePrimaryDoc(TpdPrimaryDoc *doc, TDateTime closingDate);

class TpdPrimaryDocList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPrimaryDocList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The primary documents made from one source document.
    static TpdPrimaryDocList *CreateByDocID(TFWObject *owner, TObjectID docId);
    // The documents registered in the user's work period (an unset bound does not limit).
    static TpdPrimaryDocList *CreateByPeriod(TFWObject *owner);
    // True when a document of the list has a status other than 5.
    static bool HasNotImported(TpdPrimaryDocList *list);

    TpdPrimaryDoc *Current() const { return static_cast<TpdPrimaryDoc *>(GetCurrent()); }
    TpdPrimaryDoc *ItemAt(int index) const { return static_cast<TpdPrimaryDoc *>(Item(index)); }
};

// A line of a primary document: the operation type, the debit (Sr) and credit (Ob) balance
// articles, the currency and the sums. The line owns its analytics item.
class TpdPrimaryDocDetail : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID PrimaryDocID READ PrimaryDocID WRITE SetPrimaryDocID)
    Q_PROPERTY(TpdPrimaryDoc *PrimaryDoc READ PrimaryDoc)
    Q_PROPERTY(TObjectID PrimaryDocArticleID READ PrimaryDocArticleID WRITE SetPrimaryDocArticleID)
    Q_PROPERTY(TpdPrimaryDocArticle *PrimaryDocArticle READ PrimaryDocArticle)
    Q_PROPERTY(TObjectID BalanceArticleSrID READ BalanceArticleSrID WRITE SetBalanceArticleSrID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleSr READ BalanceArticleSr)
    Q_PROPERTY(TObjectID BalanceArticleObID READ BalanceArticleObID WRITE SetBalanceArticleObID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleOb READ BalanceArticleOb)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(TpdArticle *FinArticle READ FinArticle)
    Q_PROPERTY(TObjectID FinAnaliticaId READ FinAnaliticaId WRITE SetFinAnaliticaId)
    Q_PROPERTY(TpdFinAnalitica *FinAnalitica READ FinAnalitica)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumUch READ PSumUch WRITE SetPSumUch)
    Q_PROPERTY(double PSumNDS READ PSumNDS WRITE SetPSumNDS)
    Q_PROPERTY(double Tax1 READ Tax1 WRITE SetTax1)
    Q_PROPERTY(double Tax2 READ Tax2 WRITE SetTax2)
    Q_PROPERTY(double Tax3 READ Tax3 WRITE SetTax3)
    Q_PROPERTY(double Tax4 READ Tax4 WRITE SetTax4)
    Q_PROPERTY(double PSumNDE READ PSumNDE WRITE SetPSumNDE)
    Q_PROPERTY(double PSumUchNDE READ PSumUchNDE WRITE SetPSumUchNDE)
    Q_PROPERTY(double PSumNDSNDE READ PSumNDSNDE WRITE SetPSumNDSNDE)
    Q_PROPERTY(double Tax1NDE READ Tax1NDE WRITE SetTax1NDE)
    Q_PROPERTY(double Tax2NDE READ Tax2NDE WRITE SetTax2NDE)
    Q_PROPERTY(double Tax3NDE READ Tax3NDE WRITE SetTax3NDE)
    Q_PROPERTY(double Tax4NDE READ Tax4NDE WRITE SetTax4NDE)
    Q_PROPERTY(double Psum2 READ Psum2 WRITE SetPsum2)
    Q_PROPERTY(double Psum2Nde READ Psum2Nde WRITE SetPsum2Nde)
    Q_PROPERTY(double Psum3 READ Psum3 WRITE SetPsum3)
    Q_PROPERTY(double Psum3Nde READ Psum3Nde WRITE SetPsum3Nde)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int TypeDK READ TypeDKValue WRITE SetTypeDKValue)
    Q_PROPERTY(bool IsMade READ IsMade WRITE SetIsMade STORED false)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod STORED false)
    Q_PROPERTY(QString FinArticleShortName READ FinArticleShortName STORED false)
    Q_PROPERTY(QString PrimaryDocArticleShortName READ PrimaryDocArticleShortName STORED false)
    Q_PROPERTY(QString BalanceArticleSrKod READ BalanceArticleSrKod STORED false)
    Q_PROPERTY(QString BalanceArticleObKod READ BalanceArticleObKod STORED false)
    Q_PROPERTY(TDateTime DocDat READ DocDat STORED false)
    Q_PROPERTY(QString DocNum READ DocNum STORED false)
    Q_PROPERTY(QString DocOrg READ DocOrg STORED false)
    Q_PROPERTY(QString DocProcess READ DocProcess STORED false)
public:
    // A new line is not made yet (IsMade false).
    Q_INVOKABLE explicit TpdPrimaryDocDetail(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The document owning the list the line is in (stored into the line), else the stored id.
    TObjectID PrimaryDocID();
    void SetPrimaryDocID(TObjectID v);
    TpdPrimaryDoc *PrimaryDoc();
    TObjectID PrimaryDocArticleID() const;
    void SetPrimaryDocArticleID(TObjectID v);
    TpdPrimaryDocArticle *PrimaryDocArticle();
    TObjectID BalanceArticleSrID() const;
    void SetBalanceArticleSrID(TObjectID v);
    TpdBalanceArticle *BalanceArticleSr();
    TObjectID BalanceArticleObID() const;
    void SetBalanceArticleObID(TObjectID v);
    TpdBalanceArticle *BalanceArticleOb();
    TObjectID CurrencyID() const;
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    TObjectID FinArticleID() const;
    void SetFinArticleID(TObjectID v);
    TpdArticle *FinArticle();
    TObjectID FinAnaliticaId() const;
    void SetFinAnaliticaId(TObjectID v);
    TpdFinAnalitica *FinAnalitica();

#define ZELMAR_PRIMARY_SUM(Name, member)                                                                              \
    double Name() const { return member; }                                                                            \
    void Set##Name(double v) { SetFloatField(member, v); }
    ZELMAR_PRIMARY_SUM(PSum, m_pSum)
    ZELMAR_PRIMARY_SUM(PSumUch, m_pSumUch)
    ZELMAR_PRIMARY_SUM(PSumNDS, m_pSumNds)
    ZELMAR_PRIMARY_SUM(Tax1, m_tax1)
    ZELMAR_PRIMARY_SUM(Tax2, m_tax2)
    ZELMAR_PRIMARY_SUM(Tax3, m_tax3)
    ZELMAR_PRIMARY_SUM(Tax4, m_tax4)
    ZELMAR_PRIMARY_SUM(PSumNDE, m_pSumNde)
    ZELMAR_PRIMARY_SUM(PSumUchNDE, m_pSumUchNde)
    ZELMAR_PRIMARY_SUM(PSumNDSNDE, m_pSumNdsNde)
    ZELMAR_PRIMARY_SUM(Tax1NDE, m_tax1Nde)
    ZELMAR_PRIMARY_SUM(Tax2NDE, m_tax2Nde)
    ZELMAR_PRIMARY_SUM(Tax3NDE, m_tax3Nde)
    ZELMAR_PRIMARY_SUM(Tax4NDE, m_tax4Nde)
    ZELMAR_PRIMARY_SUM(Psum2, m_psum2)
    ZELMAR_PRIMARY_SUM(Psum2Nde, m_psum2Nde)
    ZELMAR_PRIMARY_SUM(Psum3, m_psum3)
    ZELMAR_PRIMARY_SUM(Psum3Nde, m_psum3Nde)
#undef ZELMAR_PRIMARY_SUM
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TTypeDK TypeDK() const { return TypeDKFromInt(m_typeDk); }
    void SetTypeDK(TTypeDK v) { SetIntegerField(m_typeDk, TypeDKToInt(v)); }
    int TypeDKValue() const { return m_typeDk; }
    void SetTypeDKValue(int v) { SetIntegerField(m_typeDk, v); }
    // A working mark of the callers; never stored.
    bool IsMade() const { return m_isMade; }
    void SetIsMade(bool v) { m_isMade = v; }

    QString CurrencyKod();
    QString FinArticleShortName();
    QString PrimaryDocArticleShortName();
    QString BalanceArticleSrKod();
    QString BalanceArticleObKod();
    TDateTime DocDat();
    QString DocNum();
    QString DocOrg();
    QString DocProcess();

    // Deletes the line, then its analytics item; a refused delete of the item (another row
    // still refers to it) is ignored and shows no error.
    void Delete() override;

private:
    TObjectID m_primaryDocId;
    TpdPrimaryDoc *m_primaryDoc = nullptr;
    TObjectID m_primaryDocArticleId;
    TpdPrimaryDocArticle *m_primaryDocArticle = nullptr;
    TObjectID m_balanceArticleSrId;
    TpdBalanceArticle *m_balanceArticleSr = nullptr;
    TObjectID m_balanceArticleObId;
    TpdBalanceArticle *m_balanceArticleOb = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_finArticleId;
    TpdArticle *m_finArticle = nullptr;
    TObjectID m_finAnaliticaId;
    TpdFinAnalitica *m_finAnalitica = nullptr;
    double m_pSum = 0, m_pSumUch = 0, m_pSumNds = 0;
    double m_tax1 = 0, m_tax2 = 0, m_tax3 = 0, m_tax4 = 0;
    double m_pSumNde = 0, m_pSumUchNde = 0, m_pSumNdsNde = 0;
    double m_tax1Nde = 0, m_tax2Nde = 0, m_tax3Nde = 0, m_tax4Nde = 0;
    double m_psum2 = 0, m_psum2Nde = 0, m_psum3 = 0, m_psum3Nde = 0;
    QString m_info;
    int m_typeDk = 0;
    bool m_isMade = false;
};

class TpdPrimaryDocDetailList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPrimaryDocDetailList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The lines of one primary document.
    static TpdPrimaryDocDetailList *CreateByPrimaryDoc(TFWObject *owner, TObjectID primaryDocId);
    TpdPrimaryDocDetail *Current() const { return static_cast<TpdPrimaryDocDetail *>(GetCurrent()); }
    TpdPrimaryDocDetail *ItemAt(int index) const { return static_cast<TpdPrimaryDocDetail *>(Item(index)); }
};

// A row of the supply-debt report: a line read with the enclosure (the document's contract)
// and its contract (the enclosure's parent).
class TpdPrimaryDocDetailRep : public TpdPrimaryDocDetail
{
    Q_OBJECT
    Q_PROPERTY(double PretenzSum READ PretenzSum WRITE SetPretenzSum STORED false)
    Q_PROPERTY(TObjectID EnclosureID READ EnclosureID STORED false)
    Q_PROPERTY(TObjectID ContractID READ ContractID STORED false)
    Q_PROPERTY(TDateTime DatOperation READ DatOperation STORED false)
    Q_PROPERTY(TDateTime DatOperationByContract READ DatOperationByContract STORED false)
    Q_PROPERTY(double DeliveDayRate READ DeliveDayRate STORED false)
    Q_PROPERTY(double RecipeDayRate READ RecipeDayRate STORED false)
    Q_PROPERTY(double Peni READ Peni STORED false)
    Q_PROPERTY(double SumDelive READ SumDelive STORED false)
    Q_PROPERTY(double SumPay READ SumPay STORED false)
    Q_PROPERTY(QString FlowProcessName READ FlowProcessName STORED false)
    Q_PROPERTY(QString TypeDoc READ TypeDoc STORED false)
    Q_PROPERTY(QString OrgName READ OrgName STORED false)
    Q_PROPERTY(QString WholeInfoContract READ WholeInfoContract STORED false)
    Q_PROPERTY(QString WholeInfoEnclosure READ WholeInfoEnclosure STORED false)
public:
    Q_INVOKABLE explicit TpdPrimaryDocDetailRep(TFWObject *owner = nullptr) : TpdPrimaryDocDetail(owner) { }

    // The claimed sum, set by the report.
    double PretenzSum() const { return m_pretenzSum; }
    void SetPretenzSum(double v) { m_pretenzSum = v; }
    TObjectID EnclosureID();
    TObjectID ContractID();
    TDateTime DatOperation();
    TDateTime DatOperationByContract();
    double DeliveDayRate();
    double RecipeDayRate();
    // The delivery rate when it is not 0, else the payment rate, times PretenzSum / 100.
    double Peni();
    double SumDelive();
    double SumPay();
    QString FlowProcessName();
    QString TypeDoc();
    QString OrgName();
    QString WholeInfoContract();
    QString WholeInfoEnclosure();

    // The document's contract (the enclosure) and its parent (the contract); null when none.
    TpdContract *Enclosure();
    TpdContract *EnclosureParent();

private:
    double m_pretenzSum = 0;
};

class TpdPrimaryDocDetailRepList : public TpdPrimaryDocDetailList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPrimaryDocDetailRepList(TFWObject *owner = nullptr) : TpdPrimaryDocDetailList(owner) { }
    // The lines of the documents with a contract registered on or before the date; a side
    // ("Покупатель" or "Поставщик") keeps those whose contract has that formula, letter case
    // aside. Every value is bound.
    static TpdPrimaryDocDetailRepList *CreateByContractDate(TFWObject *owner, const QString &side, TDateTime date);
    TpdPrimaryDocDetailRep *ItemAt(int index) const { return static_cast<TpdPrimaryDocDetailRep *>(Item(index)); }
};

// An operation type of the primary-document lines, in a tree of folders; keyed by its numeric
// code.
class TpdPrimaryDocArticle : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
public:
    Q_INVOKABLE explicit TpdPrimaryDocArticle(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    // The code in general number format.
    QVariant GetKodValue() const override;
    // The first row of the code the text reads as (0 when it is no number); true when read.
    bool LoadByKodValue(const QVariant &key) override;

private:
    double m_kod = 0;
    QString m_shortName;
};

class TpdPrimaryDocArticleList : public TpdObjectParentedList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPrimaryDocArticleList(TFWObject *owner = nullptr) : TpdObjectParentedList(owner) { }
};

// fin_primary_doc, by column name. The state and workflow fields are not stored.
class TSQLpdPrimaryDoc : public TSQLpdFlowDoc2
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdPrimaryDoc(TDMSession *session) : TSQLpdFlowDoc2(session) { }
    QString TableName() const override { return QStringLiteral("fin_primary_doc"); }
    QString IdFieldName() const override { return QStringLiteral("primary_doc_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

// fin_primary_doc_detail, by column name; both line classes.
class TSQLPrimaryDocDetail : public TSQLObject2, public IDMFlowLine
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TSQLPrimaryDocDetail(TDMSession *session) : TSQLObject2(session) { }
    QString TableName() const override { return QStringLiteral("fin_primary_doc_detail"); }
    QString IdFieldName() const override { return QStringLiteral("primary_doc_detail_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    // The lines of one document.
    void OpenByDocID(TObjectID docId) override;
};

// fin_primary_doc_article, by column name, with the tree queries.
class TSQLPrimaryDocArticle : public TSQLObject2, public IDMObjectParented
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented)
public:
    Q_INVOKABLE explicit TSQLPrimaryDocArticle(TDMSession *session) : TSQLObject2(session) { }
    QString TableName() const override { return QStringLiteral("fin_primary_doc_article"); }
    QString IdFieldName() const override { return QStringLiteral("primary_doc_article_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void OpenChildren(const QString &where, TObjectID parentId) override;
    void OpenFolders(const QString &where) override;
    // The rows of the code (bound).
    void OpenByKod(double kod);
};
