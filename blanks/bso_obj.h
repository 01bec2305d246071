// Packs of the old blank model: runs of consecutive blank numbers of one airline code held by one
// holder, with their costs, and the lists through which documents, forms and other subsystems
// find them.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdBSODoc;
class TpdBSOObjList;
class TpdBSOType;
class TpdCurrency;
class TpdMol;
class TpdOrg;
class TpdPdr;
Q_MOC_INCLUDE(<blanks/bso_doc.h>)
Q_MOC_INCLUDE(<blanks/bso_type.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// A pack. Packs are never edited once issued: issuing splits a pack into children (one per
// issued range and one per gap) and marks it with the issuing document, so the stock is a forest
// whose leaves without an issuing document are in stock.
//
// The setters keep the numbers and sums consistent (count and last number, sum, unit cost, VAT and
// national sums) and run whenever the value changes, also while a row is read; the mapper reads
// the stored sums last, so they are the last word. Monetary values are kept to 2 decimals, each
// with its rounding remainder (the Err properties) against unit cost times count.
class TpdBSOObj : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", " ")
    Q_PROPERTY(int Control READ Control WRITE SetControl)
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(double StartNum READ StartNum WRITE SetStartNum)
    Q_PROPERTY(double EndNum READ EndNum WRITE SetEndNum)
    Q_PROPERTY(int PCount READ PCount WRITE SetPCount)
    Q_PROPERTY(TObjectID BSOTypeID READ BSOTypeID WRITE SetBSOTypeID)
    Q_PROPERTY(TpdBSOType *BSOType READ BSOType)
    Q_PROPERTY(QString BSOTypeName READ BSOTypeName)
    Q_PROPERTY(QString BSOTypeCodeSim READ BSOTypeCodeSim)
    Q_PROPERTY(QString BSOCodeSim READ BSOCodeSim)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(QString PdrName READ PdrName)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(QString MolName READ MolName)
    Q_PROPERTY(QString PostName READ PostName)
    Q_PROPERTY(TObjectID ParentID READ ParentID WRITE SetParentID)
    Q_PROPERTY(TpdBSOObj *Parent READ Parent)
    Q_PROPERTY(TObjectID DocInId READ DocInId WRITE SetDocInId)
    Q_PROPERTY(TpdBSODoc *DocIn READ DocIn)
    Q_PROPERTY(TDateTime DatIn READ DatIn WRITE SetDatIn)
    Q_PROPERTY(TObjectID DocCreateID READ DocCreateID WRITE SetDocCreateID)
    Q_PROPERTY(TpdBSODoc *DocCreate READ DocCreate)
    Q_PROPERTY(TDateTime DatCreate READ DatCreate WRITE SetDatCreate)
    Q_PROPERTY(TObjectID DocOutID READ DocOutID WRITE SetDocOutID)
    Q_PROPERTY(TpdBSODoc *DocOut READ DocOut)
    Q_PROPERTY(TDateTime DatOut READ DatOut WRITE SetDatOut)
    Q_PROPERTY(QString Range READ Range WRITE SetRange)
    Q_PROPERTY(QString FlowHistory READ FlowHistory WRITE SetFlowHistory)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TpdCurrency *CurrencyNDE READ CurrencyNDE)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(double Nds READ Nds WRITE SetNds)
    Q_PROPERTY(double PSumCur READ PSumCur WRITE SetPSumCur)
    Q_PROPERTY(double PSumCurErr READ PSumCurErr WRITE SetPSumCurErr)
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(double PSumNdeErr READ PSumNdeErr WRITE SetPSumNdeErr)
    Q_PROPERTY(double PSumNdsCur READ PSumNdsCur WRITE SetPSumNdsCur)
    Q_PROPERTY(double PSumNdsCurErr READ PSumNdsCurErr WRITE SetPSumNdsCurErr)
    Q_PROPERTY(double PSumNdsNde READ PSumNdsNde WRITE SetPSumNdsNde)
    Q_PROPERTY(double PSumNdsNdeErr READ PSumNdsNdeErr WRITE SetPSumNdsNdeErr)
    Q_PROPERTY(QString DocTypeForRep READ DocTypeForRep WRITE SetDocTypeForRep)
    Q_PROPERTY(double PCostCur READ PCostCur WRITE SetPCostCur STORED false)
    Q_PROPERTY(double PCostNde READ PCostNde WRITE SetPCostNde STORED false)
    Q_PROPERTY(double PSumWithNdsCur READ PSumWithNdsCur)
    Q_PROPERTY(double PSumWithNdsNde READ PSumWithNdsNde)
    Q_PROPERTY(int ChouseCount READ ChouseCount WRITE SetChouseCount STORED false)
    Q_PROPERTY(QString GroupValue READ GroupValue WRITE SetGroupValue STORED false)
    Q_PROPERTY(TpdBSOObjList *Childrens READ Childrens)
    Q_PROPERTY(QString Serial READ Serial)
    Q_PROPERTY(QString StartNumOnly READ StartNumOnly)
    Q_PROPERTY(QString EndNumOnly READ EndNumOnly)
    Q_PROPERTY(TObjectID DocTypeID READ DocTypeID)
    Q_PROPERTY(QString DocNameIn READ DocNameIn)
    Q_PROPERTY(QString DocNameOut READ DocNameOut)
    Q_PROPERTY(QString DocDatNum READ DocDatNum)
    Q_PROPERTY(QString FlowName READ FlowName)
    Q_PROPERTY(QString ReasonKod READ ReasonKod)
    Q_PROPERTY(QString SrcName READ SrcName)
    Q_PROPERTY(QString TgtName READ TgtName)
    Q_PROPERTY(QString TgtSrcName READ TgtSrcName)
    Q_PROPERTY(QString DocNum READ DocNum)
    Q_PROPERTY(QString DocNameForRep READ DocNameForRep)
    Q_PROPERTY(QString OwnerName READ OwnerName)
public:
    // The most characters of Range that are stored; a longer text is cut when the pack is saved,
    // never before, so that a typed list reaches the issuing whole.
    static constexpr int RangeSize = 249;

    Q_INVOKABLE explicit TpdBSOObj(TFWObject *owner = nullptr) : TPDObject(owner) {}

    // The constructors that find a pack; a pack not found stays new (id 0).
    // The pack in stock of the airline code whose range holds start..end, created by a document
    // that is not in work or by the given one.
    static TpdBSOObj *CreateContaining(TFWObject *owner, const QString &kodAvia, double startNum, double endNum,
                                       TObjectID docId);
    // The first pack that held the number at the end of the date.
    static TpdBSOObj *CreateByNumberAt(TFWObject *owner, const QString &kodAvia, double number, TDateTime date);
    // The first pack created earlier than its parent was issued (a repair of the outgoing list).
    static TpdBSOObj *CreateFirstEarlierThanParent(TFWObject *owner);

    // True when no other pack in stock of the same airline code overlaps this pack's range. The
    // airline code stays locked to the end of the transaction, so that two desks never both
    // receive overlapping numbers: the second sees the first one's packs or is refused at the lock.
    bool IsRangeFree();
    // Issues the ranges of the list ("1010-1019, 1050", "*", "17-23"; see ParseBsoRanges) for the
    // document: the pack becomes history (DocOutID, DatOut, Range) and is split into children, one
    // per issued range, given to the document's target, and one per gap, kept by the old holder.
    // Issuing again for the same document replaces the children; an empty list cancels the issue.
    // The issued children of kinds -1 and -8 take the organisation given. The pack is locked
    // first; every refusal (the list's checks, the lock's texts, a pack issued by another
    // document, a child issued onward, an issue dated before the parent's) comes before anything
    // is written. Runs in the caller's transaction; the caller commits or rolls back.
    void IssueRanges(TpdBSODoc *doc, const QString &list, TObjectID orgId);
    // Issues the first count blanks; "Запрошенное количесто бланков отсутствует" when the pack
    // holds fewer.
    void IssueCount(TpdBSODoc *doc, int count, TObjectID orgId);
    // True when no child of the pack has an issuing document.
    bool HasNoIssuedChildren();
    // Refuses a pack from which blanks were issued (a Range): the transaction is rolled back.
    // Any failure of the deletion is raised as "По бланкам <start>-<end> существует движение!".
    void Delete() override;
    // "По бланкам <start>-<end> существует движение!", numbers in the general format.
    QString MovementMessage() const;

    int Control() const { return m_control; }
    void SetControl(int v) { SetIntegerField(m_control, v); }
    QString KodAvia() const { return m_kodAvia; }
    void SetKodAvia(const QString &v) { SetStringField(m_kodAvia, v); }
    double StartNum() const { return m_startNum; }
    void SetStartNum(double v);
    double EndNum() const { return m_endNum; }
    void SetEndNum(double v);
    int PCount() const { return m_pcount; }
    void SetPCount(int v);
    TObjectID BSOTypeID();
    // A new type brings its airline code.
    void SetBSOTypeID(TObjectID v);
    TpdBSOType *BSOType();
    QString BSOTypeName();
    QString BSOTypeCodeSim();
    // The type's reference-book code (letter code/airline code).
    QString BSOCodeSim();
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    QString OrgName();
    TObjectID PdrID();
    void SetPdrID(TObjectID v);
    TpdPdr *Pdr();
    QString PdrName();
    TObjectID MolID();
    void SetMolID(TObjectID v);
    TpdMol *Mol();
    QString MolName();
    QString PostName();
    TObjectID ParentID();
    void SetParentID(TObjectID v);
    TpdBSOObj *Parent();
    TObjectID DocInId();
    void SetDocInId(TObjectID v);
    TpdBSODoc *DocIn();
    TDateTime DatIn() const { return m_datIn; }
    void SetDatIn(TDateTime v) { SetDateTimeField(m_datIn, v); }
    TObjectID DocCreateID();
    void SetDocCreateID(TObjectID v);
    TpdBSODoc *DocCreate();
    TDateTime DatCreate() const { return m_datCreate; }
    void SetDatCreate(TDateTime v) { SetDateTimeField(m_datCreate, v); }
    TObjectID DocOutID();
    void SetDocOutID(TObjectID v);
    TpdBSODoc *DocOut();
    TDateTime DatOut() const { return m_datOut; }
    void SetDatOut(TDateTime v) { SetDateTimeField(m_datOut, v); }
    QString Range() const { return m_range; }
    void SetRange(const QString &v) { SetStringField(m_range, v); }
    QString FlowHistory() const { return m_flowHistory; }
    void SetFlowHistory(const QString &v) { SetStringField(m_flowHistory, v); }
    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    // The national currency of the installation, loaded once.
    TpdCurrency *CurrencyNDE();
    double Kurs() const { return m_kurs; }
    void SetKurs(double v);
    double Nds() const { return m_nds; }
    void SetNds(double v);
    double PSumCur() const { return m_psumCur; }
    void SetPSumCur(double v);
    double PSumCurErr() const { return m_psumCurErr; }
    void SetPSumCurErr(double v) { SetFloatField(m_psumCurErr, v); }
    double PSumNde() const { return m_psumNde; }
    void SetPSumNde(double v);
    double PSumNdeErr() const { return m_psumNdeErr; }
    void SetPSumNdeErr(double v) { SetFloatField(m_psumNdeErr, v); }
    double PSumNdsCur() const { return m_psumNdsCur; }
    void SetPSumNdsCur(double v);
    double PSumNdsCurErr() const { return m_psumNdsCurErr; }
    void SetPSumNdsCurErr(double v) { SetFloatField(m_psumNdsCurErr, v); }
    double PSumNdsNde() const { return m_psumNdsNde; }
    void SetPSumNdsNde(double v);
    double PSumNdsNdeErr() const { return m_psumNdsNdeErr; }
    void SetPSumNdsNdeErr(double v) { SetFloatField(m_psumNdsNdeErr, v); }
    // The section label a report query puts into its rows; never written.
    QString DocTypeForRep() const { return m_docTypeForRep; }
    void SetDocTypeForRep(const QString &v) { SetStringField(m_docTypeForRep, v); }
    // Stores the national sum and its remainder as they are, without the setters' effects.
    void StoreNdeSum(double sum, double remainder);

    // The unit costs, held in a cache: reading with a count recomputes it from the sum and its
    // remainder; setting it sets the sum to count times the cost.
    double PCostCur();
    void SetPCostCur(double v);
    double PCostNde();
    void SetPCostNde(double v);
    double PSumWithNdsCur() const { return m_psumCur + m_psumNdsCur; }
    double PSumWithNdsNde() const { return m_psumNde + m_psumNdsNde; }
    int ChouseCount() const { return m_chouseCount; }
    void SetChouseCount(int v) { m_chouseCount = v; }
    QString GroupValue() const { return m_groupValue; }
    void SetGroupValue(const QString &v) { m_groupValue = v; }
    // The packs split from this one, loaded on first use and owned by the pack.
    TpdBSOObjList *Childrens();

    // Text views. Numbers are written in the general format and padded with "0" to 10
    // characters: Serial is characters 1-4 of the start, StartNumOnly and EndNumOnly characters
    // 5-10 of the start and the end.
    QString Serial() const;
    QString StartNumOnly() const;
    QString EndNumOnly() const;
    // Views of the arrival document DocIn.
    TObjectID DocTypeID();
    QString DocNameIn();
    QString DocNameOut();
    QString DocDatNum();
    QString FlowName();
    QString ReasonKod();
    QString SrcName();
    QString TgtName();
    QString TgtSrcName();
    // Views of the creating document DocCreate.
    QString DocNum();
    QString DocNameForRep();
    // The parent's holder: its sub-division, "/" and its person, or its organisation.
    QString OwnerName();

private:
    void setRoundedSum(double &field, double value);
    // A child of the split: a copy of the pack over start..end at the pack's unit costs, created
    // by the document.
    TpdBSOObj *newChild(TFWObject *owner, TpdBSODoc *doc, qint64 start, qint64 end, double costCur, double costNde);

    int m_control = 0;
    QString m_kodAvia;
    double m_startNum = 0;
    double m_endNum = 0;
    int m_pcount = 0;
    TObjectID m_typeId;
    TpdBSOType *m_type = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
    TObjectID m_parentId;
    TpdBSOObj *m_parent = nullptr;
    TObjectID m_docInId;
    TpdBSODoc *m_docIn = nullptr;
    TDateTime m_datIn;
    TObjectID m_docCreateId;
    TpdBSODoc *m_docCreate = nullptr;
    TDateTime m_datCreate;
    TObjectID m_docOutId;
    TpdBSODoc *m_docOut = nullptr;
    TDateTime m_datOut;
    QString m_range;
    QString m_flowHistory;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TpdCurrency *m_currencyNde = nullptr;
    double m_kurs = 0;
    double m_nds = 0;
    double m_psumCur = 0;
    double m_psumCurErr = 0;
    double m_psumNde = 0;
    double m_psumNdeErr = 0;
    double m_psumNdsCur = 0;
    double m_psumNdsCurErr = 0;
    double m_psumNdsNde = 0;
    double m_psumNdsNdeErr = 0;
    QString m_docTypeForRep;
    double m_costCur = 0;
    double m_costNde = 0;
    int m_chouseCount = 0;
    QString m_groupValue;
    TpdBSOObjList *m_children = nullptr;
};

// A pack's sum shared out over the children of a split by their counts of blanks: each child the
// sum times its share, rounded to the cents a pack keeps and never more than is left, the last
// child the rest. So 1.50 over 99 and 1 blanks is 1.49 and 0.01, 100.00 over three single blanks
// 33.33, 33.33 and 33.34. The parts add up to the sum exactly, and no part's sign is opposite to
// the sum's.
QList<double> BsoSharedSum(double sum, const QList<int> &counts);

// A list of packs with its totals and the list constructors of the stock queries.
class TpdBSOObjList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBSOObjList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // The packs the document created.
    static TpdBSOObjList *CreateByDoc(TFWObject *owner, TObjectID docId);
    // The packs split from the pack.
    static TpdBSOObjList *CreateChildren(TFWObject *owner, TObjectID packId);
    // The children of the parent issued by a document other than the given one.
    static TpdBSOObjList *CreateByParentIssuedElsewhere(TFWObject *owner, TObjectID parentId, TObjectID docId);
    // The packs in stock of the airline code overlapping start..end, created by a document that is
    // not in work or by the given one.
    static TpdBSOObjList *CreateOverlapping(TFWObject *owner, const QString &kodAvia, double startNum,
                                            double endNum, TObjectID docId);
    // The packs a document may issue from (see TSQLpdBSOObj::OpenForIssue).
    static TpdBSOObjList *CreateForIssue(TFWObject *owner, bool byOrg, TObjectID orgId, TObjectID pdrId,
                                         TObjectID molId, TObjectID docId, TDateTime date);
    // The root packs whose range holds the number, of the airline code when one is given.
    static TpdBSOObjList *CreateRootsByNumber(TFWObject *owner, double number, const QString &kodAvia = QString());
    // The packs that held the number at the end of the date.
    static TpdBSOObjList *CreateByNumberAt(TFWObject *owner, const QString &kodAvia, double number, TDateTime date);
    // Every pack that ever held the number, one per arrival document, in arrival order; of the
    // airline code when one is given.
    static TpdBSOObjList *CreateNumberHistory(TFWObject *owner, double number, const QString &kodAvia = QString());

    // Report rows (id 0). Where texts are conditions on the pack (alias a) that the report forms
    // build; dates are whole days; id lists are left out when empty.
    // The presence at the start of the date, of every pack, of those without and of those with a
    // sub-division.
    static TpdBSOObjList *CreatePresence(TFWObject *owner, const QString &where, TDateTime date);
    static TpdBSOObjList *CreatePresenceOrg(TFWObject *owner, const QString &where, TDateTime date);
    static TpdBSOObjList *CreatePresencePdr(TFWObject *owner, const QString &where, TDateTime date);
    // The movement statement: the rest at the start, arrivals, issues and the rest at the end,
    // labelled, by start number and label. Mode 1 keeps moves between two persons in arrivals and
    // issues, mode 0 leaves them out of both, other modes out of the arrivals.
    static TpdBSOObjList *CreateMovement(TFWObject *owner, const QString &where, int mode, TDateTime endDate,
                                         TDateTime startDate);
    // The receipt and issue orders: arrivals and issues at the organisation level of the persons
    // listed, and at the sub-division level of the organisations listed.
    static TpdBSOObjList *CreateOrgInOrders(TFWObject *owner, const QList<TObjectID> &mols, TDateTime endDate,
                                            TDateTime startDate);
    static TpdBSOObjList *CreatePdrInOrders(TFWObject *owner, const QList<TObjectID> &orgs, TDateTime endDate,
                                            TDateTime startDate);
    static TpdBSOObjList *CreateOrgOutOrders(TFWObject *owner, const QList<TObjectID> &mols, TDateTime endDate,
                                             TDateTime startDate);
    static TpdBSOObjList *CreatePdrOutOrders(TFWObject *owner, const QList<TObjectID> &orgs, TDateTime endDate,
                                             TDateTime startDate);
    // The card of a person (all persons for a 0 id): sub-division arrivals, issues and the presence
    // at the end date, by change time and arrival date.
    static TpdBSOObjList *CreateCardMovement(TFWObject *owner, const QList<TObjectID> &types, TObjectID molId,
                                             TDateTime endDate, TDateTime startDate);
    // The written-off children of the period, with the giver's holder columns.
    static TpdBSOObjList *CreateWriteOffs(TFWObject *owner, const QList<TObjectID> &mols,
                                          const QList<TObjectID> &orgs, int mode, const QList<TObjectID> &types,
                                          TDateTime endDate, TDateTime startDate);

    virtual int GetTotalPCount();
    virtual double GetTotalPSumCur();
    virtual double GetTotalPSumNde();
    virtual double GetTotalPSumNdsCur();
    virtual double GetTotalPSumNdsNde();
    // Puts every pack into the currency at the rate: the national sum follows the sum at the new
    // rate. Raises "Не задана валюта", changing nothing, when the currency is none or not stored.
    void SetCurrencyAndKurs(TpdCurrency *currency, double rate);

    TpdBSOObj *Current() const { return static_cast<TpdBSOObj *>(GetCurrent()); }
    TpdBSOObj *Items(int index) const { return static_cast<TpdBSOObj *>(Item(index)); }
};
