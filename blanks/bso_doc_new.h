// Documents of the new blank model and their lines: an incoming document brings ranges to a
// holder, an outgoing one issues or writes them off, a move hands them to another holder. Each
// line names one range; fitting a line (FitPacks) makes the packs follow it.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TpdBSODocLine;
class TpdBSOObjNew;
class TpdBSOType;
class TpdBalanceArticle;
class TpdFinAnalytics;
class TpdMol;
class TpdOrg;
class TpdPdr;
class TpdReasonWOff;
Q_MOC_INCLUDE(<blanks/bso_nsi.h>)
Q_MOC_INCLUDE(<blanks/bso_type.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_analytics.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_article.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The incoming document ("БСО новое"); the outgoing and move documents derive from it.
class TpdBSODocNew : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "БСО новое")
    Q_PROPERTY(int NumReg READ NumReg WRITE SetNumReg)
    Q_PROPERTY(TDateTime DatReg READ DatReg WRITE SetDatReg)
    Q_PROPERTY(TDateTime DatWire READ DatWire WRITE SetDatWire)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
    Q_PROPERTY(TObjectID OrgSrcID READ OrgSrcID WRITE SetOrgSrcID)
    Q_PROPERTY(TpdOrg *OrgSrc READ OrgSrc)
    Q_PROPERTY(TObjectID PdrSrcID READ PdrSrcID WRITE SetPdrSrcID)
    Q_PROPERTY(TpdPdr *PdrSrc READ PdrSrc)
    Q_PROPERTY(TObjectID MolSrcID READ MolSrcID WRITE SetMolSrcID)
    Q_PROPERTY(TpdMol *MolSrc READ MolSrc)
    Q_PROPERTY(TObjectID OrgTgtID READ OrgTgtID WRITE SetOrgTgtID)
    Q_PROPERTY(TpdOrg *OrgTgt READ OrgTgt)
    Q_PROPERTY(TObjectID PdrTgtID READ PdrTgtID WRITE SetPdrTgtID)
    Q_PROPERTY(TpdPdr *PdrTgt READ PdrTgt)
    Q_PROPERTY(TObjectID MolTgtID READ MolTgtID WRITE SetMolTgtID)
    Q_PROPERTY(TpdMol *MolTgt READ MolTgt)
    Q_PROPERTY(double PCount READ PCount WRITE SetPCount)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumOld READ PSumOld WRITE SetPSumOld)
    Q_PROPERTY(TObjectID ReasonWoffID READ ReasonWoffID WRITE SetReasonWoffID)
    Q_PROPERTY(TpdReasonWOff *ReasonWoff READ ReasonWoff)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID BalanceArticleDtID READ BalanceArticleDtID WRITE SetBalanceArticleDtID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleDt READ BalanceArticleDt)
    Q_PROPERTY(TObjectID BalanceArticleKtID READ BalanceArticleKtID WRITE SetBalanceArticleKtID)
    Q_PROPERTY(TpdBalanceArticle *BalanceArticleKt READ BalanceArticleKt)
    Q_PROPERTY(TObjectID FinAnalyticsID READ FinAnalyticsID WRITE SetFinAnalyticsID)
    Q_PROPERTY(TpdFinAnalytics *FinAnalytics READ FinAnalytics)
    Q_PROPERTY(int IsChecked READ IsChecked WRITE SetIsChecked)
    Q_PROPERTY(QString Src READ Src)
    Q_PROPERTY(QString Tgt READ Tgt)
public:
    Q_INVOKABLE explicit TpdBSODocNew(TFWObject *owner = nullptr) : TpdFlowDocCur(owner) {}

    const QMetaObject *LineClass() const override;
    // Refuses a document with lines ("В документе существуют линии. Нельзя удалить.").
    void Delete() override;
    // Totals of the lines (each line's own hook first); a line left with count 0 is deleted.
    void BeforeSave(QObject *sender) override;

    virtual void SetDatWire(TDateTime v) { SetDateTimeField(m_datWire, v); }
    // A changed date of an idle document also dates its entries.
    virtual void SetDatReg(TDateTime v);
    // Makes the packs of the line follow it: the incoming variant creates, widens and narrows the
    // packs the line created.
    virtual void FitPacks(TpdBSODocLine *line);
    // Frees the packs bound to the document whose range no line names.
    virtual void ReleaseUnmatchedPacks(TObjectID packId);

    int NumReg() const { return m_numReg; }
    void SetNumReg(int v) { SetIntegerField(m_numReg, v); }
    TDateTime DatReg() const { return m_datReg; }
    TDateTime DatWire() const { return m_datWire; }
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }
    TObjectID OrgSrcID();
    void SetOrgSrcID(TObjectID v);
    TpdOrg *OrgSrc();
    TObjectID PdrSrcID();
    // A changed sub-division brings its organisation (also while loading).
    void SetPdrSrcID(TObjectID v);
    TpdPdr *PdrSrc();
    TObjectID MolSrcID();
    // A changed person brings the sub-division (also while loading).
    void SetMolSrcID(TObjectID v);
    TpdMol *MolSrc();
    TObjectID OrgTgtID();
    void SetOrgTgtID(TObjectID v);
    TpdOrg *OrgTgt();
    TObjectID PdrTgtID();
    void SetPdrTgtID(TObjectID v);
    TpdPdr *PdrTgt();
    TObjectID MolTgtID();
    void SetMolTgtID(TObjectID v);
    TpdMol *MolTgt();
    double PCount() const { return m_pcount; }
    void SetPCount(double v) { SetFloatField(m_pcount, v); }
    double PSum() const { return m_psum; }
    void SetPSum(double v) { SetFloatField(m_psum, v); }
    double PSumOld() const { return m_psumOld; }
    void SetPSumOld(double v) { SetFloatField(m_psumOld, v); }
    TObjectID ReasonWoffID();
    void SetReasonWoffID(TObjectID v);
    TpdReasonWOff *ReasonWoff();
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TObjectID BalanceArticleDtID();
    void SetBalanceArticleDtID(TObjectID v);
    TpdBalanceArticle *BalanceArticleDt();
    TObjectID BalanceArticleKtID();
    void SetBalanceArticleKtID(TObjectID v);
    TpdBalanceArticle *BalanceArticleKt();
    TObjectID FinAnalyticsID();
    void SetFinAnalyticsID(TObjectID v);
    TpdFinAnalytics *FinAnalytics();
    int IsChecked() const { return m_isChecked; }
    void SetIsChecked(int v) { SetIntegerField(m_isChecked, v); }
    // The sub-division's name, or the organisation's when that is empty.
    QString Src();
    QString Tgt();

protected:
    // The first pack of "CreateByStartEndNum" bound to the document for the line, from the
    // source holder; "Пачка <series> <start>-<end> не найдена" when there is none.
    TpdBSOObjNew *boundSourcePack(TFWObject *owner, TpdBSODocLine *line);
    // Frees the packs of "CreateUnmatchedByDocOut" except the one with the id (none for 0).
    void releaseUnmatched(TObjectID keep);

private:
    int m_numReg = 0;
    TDateTime m_datReg;
    TDateTime m_datWire;
    TObjectID m_docId;
    TObjectID m_orgSrcId;
    TpdOrg *m_orgSrc = nullptr;
    TObjectID m_pdrSrcId;
    TpdPdr *m_pdrSrc = nullptr;
    TObjectID m_molSrcId;
    TpdMol *m_molSrc = nullptr;
    TObjectID m_orgTgtId;
    TpdOrg *m_orgTgt = nullptr;
    TObjectID m_pdrTgtId;
    TpdPdr *m_pdrTgt = nullptr;
    TObjectID m_molTgtId;
    TpdMol *m_molTgt = nullptr;
    double m_pcount = 0;
    double m_psum = 0;
    double m_psumOld = 0;
    TObjectID m_reasonId;
    TpdReasonWOff *m_reason = nullptr;
    QString m_info;
    TObjectID m_articleDtId;
    TpdBalanceArticle *m_articleDt = nullptr;
    TObjectID m_articleKtId;
    TpdBalanceArticle *m_articleKt = nullptr;
    TObjectID m_analyticsId;
    TpdFinAnalytics *m_analytics = nullptr;
    int m_isChecked = 0;
};

// The outgoing document: it binds the parts of packs its lines name.
class TpdBSODocOutNew : public TpdBSODocNew
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Выбытие БСО новое")
public:
    Q_INVOKABLE explicit TpdBSODocOutNew(TFWObject *owner = nullptr) : TpdBSODocNew(owner) {}
    // Refuses a document with lines; frees every pack bound to it, rejoined with its neighbours.
    void Delete() override;
    void FitPacks(TpdBSODocLine *line) override;
    void ReleaseUnmatchedPacks(TObjectID packId) override;
};

// The move document: the outgoing fitting, then a pack of the same numbers for the target.
class TpdBSODocMoveNew : public TpdBSODocOutNew
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Перемещение БСО новое")
public:
    Q_INVOKABLE explicit TpdBSODocMoveNew(TFWObject *owner = nullptr) : TpdBSODocOutNew(owner) {}
    void FitPacks(TpdBSODocLine *line) override;
};

class TpdBSODocNewList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBSODocNewList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdBSODocNew *Items(int index) const { return static_cast<TpdBSODocNew *>(Item(index)); }
    TpdBSODocNew *Current() const { return static_cast<TpdBSODocNew *>(GetCurrent()); }
};

// A line: one range of blank numbers of one type and series, its price and its holder.
class TpdBSODocLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Series READ Series WRITE SetSeries)
    Q_PROPERTY(TObjectID DocTypeID READ DocTypeID WRITE SetDocTypeID)
    Q_PROPERTY(TpdBSOType *DocType READ DocType)
    Q_PROPERTY(double StartNum READ StartNum WRITE SetStartNum)
    Q_PROPERTY(double EndNum READ EndNum WRITE SetEndNum)
    Q_PROPERTY(QString StartNumStr READ StartNumStr WRITE SetStartNumStr)
    Q_PROPERTY(QString EndNumStr READ EndNumStr WRITE SetEndNumStr)
    Q_PROPERTY(int LengthNum READ LengthNum WRITE SetLengthNum)
    Q_PROPERTY(double PCount READ PCount WRITE SetPCount)
    Q_PROPERTY(double Cost READ Cost WRITE SetCost)
    Q_PROPERTY(double CostOld READ CostOld WRITE SetCostOld)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(TObjectID BSOObjOutID READ BSOObjOutID WRITE SetBSOObjOutID)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID BSOObjID READ BSOObjID WRITE SetBSOObjID STORED false)
    Q_PROPERTY(double PSum READ PSum)
    Q_PROPERTY(double PSumOld READ PSumOld)
public:
    Q_INVOKABLE explicit TpdBSODocLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) {}
    const QMetaObject *DocClass() const override;
    // The owning document (of the list, else loaded by DocId).
    TpdBSODocNew *BsoDoc();

    // Every character but the digits 1 to 9 becomes "0"; the length stays.
    static QString NormalizeNumText(const QString &text);
    // The number as a plain integer padded with "0" on the left to LengthNum.
    QString FormatNum(double number) const;
    // Start, "-", end and a CR for every pack of another line of the type and series that
    // overlaps the line's range; empty when there is none.
    QString GetOverlapText();
    // True when no pack free or bound to the line's document holds the range for the line's
    // holder, type and series by the document's date.
    bool IsRangeUnavailable();
    // Rejoins the pack the line took with its free remainders, before the range changes.
    void RejoinPack();
    // Refuses a range no pack can hold: a number of more than 18 digits ("В номере бланка больше 18
    // цифр: <number>") and a last number below the first ("Конечный номер <end> меньше начального
    // <start>"). Saving and fitting a line run it before anything is stored.
    void CheckNumbers() const;
    // "неправильный диапазон, существует движение по №№<start>-<end>" for a bound pack.
    static void CheckPackFree(TpdBSOObjNew *pack);

    // A stored line with a range is fitted first.
    void BeforeSave(QObject *sender) override;
    // Refuses a changed line of some blanks whose numbers no pack can hold (CheckNumbers) before
    // its row is written; a line of no blanks is left to its document, which drops it.
    void Save() override;
    // Refuses while a pack the line created is bound ("Удаление невозможно"); deletes the line's
    // packs, frees and rejoins the packs bound for its range, then the line.
    void Delete() override;

    QString Series() const { return m_series; }
    void SetSeries(const QString &v) { SetStringField(m_series, v); }
    TObjectID DocTypeID();
    // A changed type of an idle line brings its airline code as the series.
    void SetDocTypeID(TObjectID v);
    TpdBSOType *DocType();
    double StartNum() const { return m_startNum; }
    void SetStartNum(double v);
    double EndNum() const { return m_endNum; }
    void SetEndNum(double v);
    QString StartNumStr() const { return m_startNumStr; }
    void SetStartNumStr(const QString &v);
    QString EndNumStr() const { return m_endNumStr; }
    void SetEndNumStr(const QString &v);
    int LengthNum() const { return m_lengthNum; }
    void SetLengthNum(int v) { SetIntegerField(m_lengthNum, v); }
    double PCount() const { return m_pcount; }
    void SetPCount(double v);
    double Cost() const { return m_cost; }
    void SetCost(double v) { SetFloatField(m_cost, v); }
    double CostOld() const { return m_costOld; }
    void SetCostOld(double v) { SetFloatField(m_costOld, v); }
    TObjectID OrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    TObjectID PdrID();
    // A changed sub-division brings its organisation.
    void SetPdrID(TObjectID v);
    TpdPdr *Pdr();
    TObjectID MolID();
    void SetMolID(TObjectID v);
    TpdMol *Mol();
    TObjectID BSOObjOutID() const { return m_bsoObjOutId; }
    void SetBSOObjOutID(TObjectID v) { SetIDField(m_bsoObjOutId, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    TObjectID BSOObjID() const { return m_bsoObjId; }
    // Takes the pack for the line: the line follows the pack, the pack is locked and bound to the
    // document, then the packs no line names are released.
    void SetBSOObjID(TObjectID v);
    double PSum() const { return m_pcount * m_cost; }
    double PSumOld() const { return m_pcount * m_costOld; }

    // Sets the holder of the line.
    void SetHolder(TObjectID orgId, TObjectID pdrId, TObjectID molId);

private:
    void takePack(TObjectID packId);

    QString m_series;
    TObjectID m_typeId;
    TpdBSOType *m_type = nullptr;
    double m_startNum = 0;
    double m_endNum = 0;
    QString m_startNumStr;
    QString m_endNumStr;
    int m_lengthNum = 0;
    double m_pcount = 0;
    double m_cost = 0;
    double m_costOld = 0;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_molId;
    TpdMol *m_mol = nullptr;
    TObjectID m_bsoObjOutId;
    QString m_info;
    TObjectID m_bsoObjId;
};

// The mapper of the three document classes (table bso_doc_new).
class TdmBsoDocNew : public TSQLpdFlowDoc3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmBsoDocNew(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_doc_new"); }
    QString IdFieldName() const override { return QStringLiteral("bso_doc_id"); }
    // The documents whose process belongs to the navigation-tree node.
    QString GetTreeFilter(TObjectID treeNodeId) const;
};

// The where fragment of the documents of a tree node, through the session's mapper.
QString GetBsoDocTreeFilter(TDMSession *session, TObjectID treeNodeId);

// The mapper of the lines (table bso_doc_line).
class TdmBSODocLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmBSODocLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_doc_line"); }
    QString IdFieldName() const override { return QStringLiteral("bso_line_id"); }
    // True when no pack holds start..end, free or bound to the document docId, of the
    // holder, type and series (each when given), registered by the date.
    bool IsRangeUnavailable(const QString &series, double start, double end, TDateTime date, TObjectID pdrId,
                            TObjectID molId, TObjectID orgId, TObjectID docId, TObjectID typeId);
};

// Registers the close procedures "CreateBsoObj", "CreateBsoObjOut" and "CreateBsoObjMove" (once).
void RegisterBsoNewCloseProcs();
