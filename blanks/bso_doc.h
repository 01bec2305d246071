// Documents of the old blank model: one registration number and date, a source and a target, sums,
// and the packs the document created; numbered by the numerator of their kind.
#pragma once

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

class TpdBSOObj;
class TpdBSOObjList;
class TpdBsoDocType;
class TpdCurrency;
class TpdMol;
class TpdOrg;
class TpdPdr;
class TpdReasonWOff;
Q_MOC_INCLUDE(<blanks/bso_nsi.h>)
Q_MOC_INCLUDE(<blanks/bso_obj.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The kinds are subclasses that fix their kind number (GetDocKind), the id of the document's row
// of bso_doc_type: positive kinds bring blanks in as root packs, negative ones issue blanks from
// packs by splitting them. A kind class calls InitDocKind at the end of its constructor.
//
// Objects holds every pack the document created; VisibleObjects the packs its lines show. Both
// are built once, on first use. While VisibleObjects has not been built the totals read their
// stored values, afterwards the totals of that list, so saving writes the totals of the lines.
class TpdBSODoc : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "БСО")
    Q_PROPERTY(QString NumIn READ NumIn WRITE SetNumIn)
    Q_PROPERTY(TDateTime DatIn READ DatIn WRITE SetDatIn)
    Q_PROPERTY(int NumReg READ NumReg WRITE SetNumReg)
    Q_PROPERTY(TDateTime DatReg READ DatReg WRITE SetDatReg)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName)
    Q_PROPERTY(TObjectID OrgDopID READ OrgDopID WRITE SetOrgDopID)
    Q_PROPERTY(TpdOrg *OrgDop READ OrgDop)
    Q_PROPERTY(TObjectID PdrSrcID READ PdrSrcID WRITE SetPdrSrcID)
    Q_PROPERTY(TpdPdr *PdrSrc READ PdrSrc)
    Q_PROPERTY(QString PdrSrcName READ PdrSrcName)
    Q_PROPERTY(TObjectID PdrTgtID READ PdrTgtID WRITE SetPdrTgtID)
    Q_PROPERTY(TpdPdr *PdrTgt READ PdrTgt)
    Q_PROPERTY(QString PdrTgtName READ PdrTgtName)
    Q_PROPERTY(TObjectID MolSrcID READ MolSrcID WRITE SetMolSrcID)
    Q_PROPERTY(TpdMol *MolSrc READ MolSrc)
    Q_PROPERTY(QString MolSrcName READ MolSrcName)
    Q_PROPERTY(TObjectID MolTgtID READ MolTgtID WRITE SetMolTgtID)
    Q_PROPERTY(TpdMol *MolTgt READ MolTgt)
    Q_PROPERTY(QString MolTgtName READ MolTgtName)
    Q_PROPERTY(int PCount READ PCount WRITE SetPCount)
    Q_PROPERTY(double PSumCur READ PSumCur WRITE SetPSumCur)
    Q_PROPERTY(double PSumNde READ PSumNde WRITE SetPSumNde)
    Q_PROPERTY(double PSumNdsCur READ PSumNdsCur WRITE SetPSumNdsCur)
    Q_PROPERTY(double PSumNdsNde READ PSumNdsNde WRITE SetPSumNdsNde)
    Q_PROPERTY(double PSumWithNdsCur READ PSumWithNdsCur)
    Q_PROPERTY(double PSumWithNdsNde READ PSumWithNdsNde)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(TObjectID DocTypeID READ DocTypeID WRITE SetDocTypeID)
    Q_PROPERTY(TpdBsoDocType *DocType READ DocType)
    Q_PROPERTY(QString DocTypeName READ DocTypeName)
    Q_PROPERTY(TObjectID ReasonWOffID READ ReasonWOffID WRITE SetReasonWOffID)
    Q_PROPERTY(TpdReasonWOff *ReasonWOff READ ReasonWOff)
    Q_PROPERTY(QString NameIn READ NameIn)
    Q_PROPERTY(QString NameOut READ NameOut)
    Q_PROPERTY(TpdBSOObjList *Objects READ GetObjects)
    Q_PROPERTY(TpdBSOObjList *VisibleObjects READ GetVisibleObjects)
public:
    Q_INVOKABLE explicit TpdBSODoc(TFWObject *owner = nullptr) : TpdFlowDoc(owner) {}

    QString NumIn() const { return m_numIn; }
    void SetNumIn(const QString &v) { SetStringField(m_numIn, v); }
    TDateTime DatIn() const { return m_datIn; }
    void SetDatIn(TDateTime v) { SetDateTimeField(m_datIn, v); }
    int NumReg() const { return m_numReg; }
    void SetNumReg(int v) { SetIntegerField(m_numReg, v); }
    TDateTime DatReg() const { return m_datReg; }
    void SetDatReg(TDateTime v) { SetDateTimeField(m_datReg, v); }
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    QString OrgName();
    TObjectID OrgDopID();
    void SetOrgDopID(TObjectID v);
    TpdOrg *OrgDop();
    TObjectID PdrSrcID();
    void SetPdrSrcID(TObjectID v);
    TpdPdr *PdrSrc();
    QString PdrSrcName();
    TObjectID PdrTgtID();
    void SetPdrTgtID(TObjectID v);
    TpdPdr *PdrTgt();
    QString PdrTgtName();
    TObjectID MolSrcID();
    void SetMolSrcID(TObjectID v);
    TpdMol *MolSrc();
    QString MolSrcName();
    TObjectID MolTgtID();
    void SetMolTgtID(TObjectID v);
    TpdMol *MolTgt();
    QString MolTgtName();
    // The totals: the stored values until VisibleObjects is built, then that list's.
    int PCount();
    void SetPCount(int v) { SetIntegerField(m_pcount, v); }
    double PSumCur();
    void SetPSumCur(double v) { SetFloatField(m_psumCur, v); }
    double PSumNde();
    void SetPSumNde(double v) { SetFloatField(m_psumNde, v); }
    double PSumNdsCur();
    void SetPSumNdsCur(double v) { SetFloatField(m_psumNdsCur, v); }
    double PSumNdsNde();
    void SetPSumNdsNde(double v) { SetFloatField(m_psumNdsNde, v); }
    double PSumWithNdsCur() { return PSumCur() + PSumNdsCur(); }
    double PSumWithNdsNde() { return PSumNde() + PSumNdsNde(); }
    TObjectID CurrencyID();
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();
    QString CurrencyKod();
    double Kurs() const { return m_kurs; }
    void SetKurs(double v) { SetFloatField(m_kurs, v); }
    TObjectID DocTypeID();
    void SetDocTypeID(TObjectID v);
    TpdBsoDocType *DocType();
    // The kind's name.
    QString DocTypeName();
    TObjectID ReasonWOffID();
    void SetReasonWOffID(TObjectID v);
    TpdReasonWOff *ReasonWOff();
    // The organisation's name and " ", the source sub-division's name, "(" the source person ")".
    QString NameIn();
    // The same with the target sub-division and person.
    QString NameOut();

    // The kind of the class; 0 for the base.
    virtual int GetDocKind() const { return 0; }
    virtual TpdBSOObjList *GetObjects();
    virtual TpdBSOObjList *GetVisibleObjects();
    // The next registration number from the numerator of the document's kind, step 1.
    virtual int NextNumReg();
    // Frees both pack lists; the next use reloads them (after packs were created or issued
    // outside the lists).
    virtual void DropObjectLists();
    // Issuing hands the children it stored to Objects (an entry with the pack's id is updated
    // from it and the pack freed, else the pack moves into the list), and takes out the entry of
    // a child it deleted (freed, the row left alone; nothing when Objects was not built).
    void AdoptObject(TpdBSOObj *pack);
    void DropObject(TObjectID id);
    // Whether Objects is built; a pack stored after it was built cannot be in it, and moves into
    // it without a search (AdoptObject searches the list, whose length grows with every split).
    bool ObjectsBuilt() const { return m_objects != nullptr; }
    void AdoptNewObject(TpdBSOObj *pack);

    // The kind's name, " номер ", the number, " от " and the registration date.
    QString GetExportDescription() override;
    // Gives the number back to the kind's numerator (not the process's), step 1.
    void UpdateNumerator() override;
    double GetNumValue() override { return m_numReg; }
    // The automatic write-offs (kinds -5 and -6) are not reopened: they say so and refuse.
    bool CanOpen() override;
    // Puts the packs the document split back into stock, deletes its packs (a pack issued onward
    // refuses, rolling everything back), then deletes the document and returns its number.
    void Delete() override;

protected:
    // Sets DocTypeID to the kind of the class on a new document (a kind class's constructor).
    void InitDocKind();
    // A pack of Objects was added (1), changed (2) or is about to be taken out (3); the kinds
    // that mirror Objects follow. Nothing in the base.
    virtual void ObjectsChanged(TpdBSOObj *, int) {}
    // Source and target texts: the sub-division's name followed by "(" the person's name ")".
    QString PdrMolSrcText();
    QString PdrMolTgtText();
    // Makes target a copy of the stored properties and id of source, left unmodified.
    static void CopyPack(TpdBSOObj *target, TpdBSOObj *source);
    // The cached lists, for the kinds that fill and mirror them.
    TpdBSOObjList *m_objects = nullptr;
    TpdBSOObjList *m_visibleObjects = nullptr;

private:
    QString nameOf(TpdPdr *pdr, TObjectID pdrId, TpdMol *mol, TObjectID molId);

    QString m_numIn;
    TDateTime m_datIn;
    int m_numReg = 0;
    TDateTime m_datReg;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgDopId;
    TpdOrg *m_orgDop = nullptr;
    TObjectID m_pdrSrcId;
    TpdPdr *m_pdrSrc = nullptr;
    TObjectID m_pdrTgtId;
    TpdPdr *m_pdrTgt = nullptr;
    TObjectID m_molSrcId;
    TpdMol *m_molSrc = nullptr;
    TObjectID m_molTgtId;
    TpdMol *m_molTgt = nullptr;
    int m_pcount = 0;
    double m_psumCur = 0;
    double m_psumNde = 0;
    double m_psumNdsCur = 0;
    double m_psumNdsNde = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_kurs = 0;
    TObjectID m_docTypeId;
    TpdBsoDocType *m_docType = nullptr;
    TObjectID m_reasonId;
    TpdReasonWOff *m_reason = nullptr;
};

class TpdBSODocList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBSODocList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdBSODoc *Current() const { return static_cast<TpdBSODoc *>(GetCurrent()); }
    // Fills the list with the documents of the period (see TSQLpdBSODoc::OpenByPeriod) of the
    // mapper of the class, each an object of the class.
    void LoadByPeriod(TPDClass itemClass, const QString &where, TDateTime dateFrom, TDateTime dateTo);
    TpdBSODoc *Items(int index) const { return static_cast<TpdBSODoc *>(Item(index)); }
};

// The mapper of the blank documents (table bso_doc). The incoming and outgoing mappers add their
// kind condition to the select text (KindCondition); the number check then appends its own
// condition with " and ".
class TSQLpdBSODoc : public TSQLpdFlowDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TSQLpdBSODoc(TDMSession *session) : TSQLpdFlowDoc(session) {}
    QString TableName() const override { return QStringLiteral("bso_doc"); }
    QString IdFieldName() const override { return QStringLiteral("doc_id"); }
    QString SelectSQL() override { return selectText(); }
    // By id whatever the kind: the table's select-all text and the id.
    QString SelectByIdSQL() override { return QStringLiteral("SELECT * FROM bso_doc where doc_id=:ID"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void PrepareReferences() override;
    QString NumberUniqueSQL(bool asText, bool withPeriod) const override;
    // Opens the documents of the mapper's kinds registered from dateFrom to dateTo (whole days,
    // bound; a date of 0 or less is no bound) that meet the where text.
    void OpenByPeriod(const QString &where, TDateTime dateFrom, TDateTime dateTo);

protected:
    // The where clause that limits the select to the mapper's kinds (" where doc_type_id > 0 "),
    // empty for every kind.
    virtual QString KindCondition() const { return QString(); }

private:
    QString selectText() const;
    bool m_preparing = false;
};
