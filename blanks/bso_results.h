// The summary result sets over the old-model packs: the movement summary of a period (opening,
// arrivals, write-offs and closing side by side, one row per slot of a blank type) and the
// write-offs of a period counted per holder and blank kind. Both are read-only report rows built
// by one query each and then folded.
#pragma once

#include <core/model/fw.h>

#include "bso_obj.h"
#include "bso_obj_sql.h"

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

#include <QHash>

class TpdBSOType;

// The settings question both summaries ask when one of BSO1 to BSO5 is not set; true when all
// are set or the user goes on.
bool BsoSummarySettingsConfirmed(TDMSession *session);

// The roots of old-model packs: parent links read in batches of ids and kept, so that climbing
// many long chains reads every pack once.
class TBsoPackRoots
{
public:
    explicit TBsoPackRoots(TDMSession *session) : m_session(session) {}
    // Reads the parent links of the packs and of everything above them.
    void Prefetch(const QList<TObjectID> &ids);
    // The first pack without a parent above the pack (the pack itself when it has none); 0 for 0.
    TObjectID Root(TObjectID id);
    // The parent link reads so far (each a query of up to a batch of ids).
    int Queries() const { return m_queries; }

private:
    void fetch(const QList<qint64> &ids);
    TDMSession *m_session;
    QHash<qint64, qint64> m_parent;
    QHash<qint64, qint64> m_root;
    int m_queries = 0;
};

// A row of the movement summary. The query fills the pack's id, range, count, type, parent and
// the kind of the row (1 opening, 2 arrival, 3 written off or otherwise disposed of, 4 closing);
// the folding fills the arrival, write-off and closing ranges.
class TpdBsoObjMoveResult : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Итоговая ведомость движения БСО")
    Q_PROPERTY(double StartNum READ StartNum WRITE SetStartNum)
    Q_PROPERTY(double EndNum READ EndNum WRITE SetEndNum)
    Q_PROPERTY(int Pcount READ Pcount WRITE SetPcount)
    Q_PROPERTY(TObjectID BSOTypeId READ BSOTypeId WRITE SetBSOTypeId)
    Q_PROPERTY(TpdBSOType *BSOType READ BSOType)
    Q_PROPERTY(QString BSOTypeCodeSim READ BSOTypeCodeSim)
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(TpdBSOObj *Parent READ Parent)
    Q_PROPERTY(int DocTypeForRep READ DocTypeForRep WRITE SetDocTypeForRep)
    Q_PROPERTY(double StartNumIn READ StartNumIn WRITE SetStartNumIn)
    Q_PROPERTY(double EndNumIn READ EndNumIn WRITE SetEndNumIn)
    Q_PROPERTY(int PcountIn READ PcountIn WRITE SetPcountIn)
    Q_PROPERTY(double StartNumOut READ StartNumOut WRITE SetStartNumOut)
    Q_PROPERTY(double EndNumOut READ EndNumOut WRITE SetEndNumOut)
    Q_PROPERTY(int PcountOut READ PcountOut WRITE SetPcountOut)
    Q_PROPERTY(double StartNumEnd READ StartNumEnd WRITE SetStartNumEnd)
    Q_PROPERTY(double EndNumEnd READ EndNumEnd WRITE SetEndNumEnd)
    Q_PROPERTY(int PcountEnd READ PcountEnd WRITE SetPcountEnd)
    Q_PROPERTY(TObjectID RootID READ RootID)
public:
    Q_INVOKABLE explicit TpdBsoObjMoveResult(TFWObject *owner = nullptr) : TPDObject(owner) {}

    double StartNum() const { return m_startNum; }
    void SetStartNum(double v) { SetFloatField(m_startNum, v); }
    double EndNum() const { return m_endNum; }
    void SetEndNum(double v) { SetFloatField(m_endNum, v); }
    int Pcount() const { return m_pcount; }
    void SetPcount(int v) { SetIntegerField(m_pcount, v); }
    TObjectID BSOTypeId();
    void SetBSOTypeId(TObjectID v);
    TpdBSOType *BSOType();
    // The type's letter code, as the grid and the template show it.
    QString BSOTypeCodeSim();
    // The direct parent pack; setting it forgets the root.
    TObjectID ParentId();
    void SetParentId(TObjectID v);
    TpdBSOObj *Parent();
    int DocTypeForRep() const { return m_kind; }
    void SetDocTypeForRep(int v) { SetIntegerField(m_kind, v); }
    double StartNumIn() const { return m_startIn; }
    void SetStartNumIn(double v) { SetFloatField(m_startIn, v); }
    double EndNumIn() const { return m_endIn; }
    void SetEndNumIn(double v) { SetFloatField(m_endIn, v); }
    int PcountIn() const { return m_countIn; }
    void SetPcountIn(int v) { SetIntegerField(m_countIn, v); }
    double StartNumOut() const { return m_startOut; }
    void SetStartNumOut(double v) { SetFloatField(m_startOut, v); }
    double EndNumOut() const { return m_endOut; }
    void SetEndNumOut(double v) { SetFloatField(m_endOut, v); }
    int PcountOut() const { return m_countOut; }
    void SetPcountOut(int v) { SetIntegerField(m_countOut, v); }
    double StartNumEnd() const { return m_startEnd; }
    void SetStartNumEnd(double v) { SetFloatField(m_startEnd, v); }
    double EndNumEnd() const { return m_endEnd; }
    void SetEndNumEnd(double v) { SetFloatField(m_endEnd, v); }
    int PcountEnd() const { return m_countEnd; }
    void SetPcountEnd(int v) { SetIntegerField(m_countEnd, v); }
    // The first pack without a parent above ParentId (0 without a parent). ParentId stays the
    // direct parent; the root is read once and kept.
    TObjectID RootID();
    // The root as a resolver that climbed many chains at once found it.
    void SetKnownRoot(TObjectID root);

private:
    double m_startNum = 0;
    double m_endNum = 0;
    int m_pcount = 0;
    TObjectID m_typeId;
    TpdBSOType *m_type = nullptr;
    TObjectID m_parentId;
    TpdBSOObj *m_parent = nullptr;
    int m_kind = 0;
    double m_startIn = 0;
    double m_endIn = 0;
    int m_countIn = 0;
    double m_startOut = 0;
    double m_endOut = 0;
    int m_countOut = 0;
    double m_startEnd = 0;
    double m_endEnd = 0;
    int m_countEnd = 0;
    TObjectID m_root;
    bool m_rootKnown = false;
};

class TpdBsoObjMoveResultList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBsoObjMoveResultList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // The movement summary of the period: runs the query (after the settings question; No gives
    // an empty list) and folds the rows. Lists may be null or empty (no condition).
    static TpdBsoObjMoveResultList *CreateMoveResult(TFWObject *owner, TPDList *orgList, TDateTime dateFrom,
                                                     TDateTime dateTo, TPDList *pdrList, TPDList *typeList,
                                                     TPDList *airlineList, const QString &extraWhere);
    // Lays the rows (ordered by type, start number and kind) side by side and drops the empty.
    void FoldMoveRows();

    TpdBsoObjMoveResult *Items(int index) const { return static_cast<TpdBsoObjMoveResult *>(Item(index)); }
};

// The mapper of the movement rows: table bso_obj, read only.
class TdmBsoObjMoveResult : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBsoObjMoveResult(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_obj"); }
    QString IdFieldName() const override { return QStringLiteral("obj_id"); }

    // The union of the opening, arrivals, write-offs and closing rows, ordered by type, start
    // number and kind. Every value is bound; extraWhere is the caller's own condition text.
    void OpenMoveResult(TPDList *orgList, TPDList *pdrList, TDateTime dateFrom, TDateTime dateTo,
                        TPDList *typeList, const QString &extraWhere, TPDList *airlineList);
    QString MoveResultSQL(TPDList *orgList, TPDList *pdrList, TPDList *typeList, const QString &extraWhere,
                          TPDList *airlineList, TSQLParams &params);
};

// A row of the write-off summary: the holder who wrote the blanks off (MolID, PdrID, OrgID of the
// parent pack) and the counts per blank kind.
class TpdBsoObjOutResult : public TpdBSOObj
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Итоговая ведомость списанных бланков за период")
    Q_PROPERTY(int EXB READ EXB WRITE SetEXB)
    Q_PROPERTY(int MCO READ MCO WRITE SetMCO)
    Q_PROPERTY(int TKT2 READ TKT2 WRITE SetTKT2)
    Q_PROPERTY(int TKT4 READ TKT4 WRITE SetTKT4)
    Q_PROPERTY(int TKT4a READ TKT4a WRITE SetTKT4a)
    Q_PROPERTY(int TKT4h READ TKT4h WRITE SetTKT4h)
    Q_PROPERTY(int AWB READ AWB WRITE SetAWB)
public:
    Q_INVOKABLE explicit TpdBsoObjOutResult(TFWObject *owner = nullptr) : TpdBSOObj(owner) {}

    // The letter codes of the counters, in counter order.
    static const QStringList &CounterCodes();
    int Counter(int index) const { return m_counters[index]; }
    // Adds the count to the counter of the letter code (case ignored); false for an unknown code.
    bool AddToCounter(const QString &codeSim, int count);
    bool AllCountersZero() const;

    int EXB() const { return m_counters[0]; }
    void SetEXB(int v) { m_counters[0] = v; }
    int MCO() const { return m_counters[1]; }
    void SetMCO(int v) { m_counters[1] = v; }
    int TKT2() const { return m_counters[2]; }
    void SetTKT2(int v) { m_counters[2] = v; }
    int TKT4() const { return m_counters[3]; }
    void SetTKT4(int v) { m_counters[3] = v; }
    int TKT4a() const { return m_counters[4]; }
    void SetTKT4a(int v) { m_counters[4] = v; }
    int TKT4h() const { return m_counters[5]; }
    void SetTKT4h(int v) { m_counters[5] = v; }
    int AWB() const { return m_counters[6]; }
    void SetAWB(int v) { m_counters[6] = v; }

private:
    int m_counters[7] = {0, 0, 0, 0, 0, 0, 0};
};

class TpdBsoObjOutResultList : public TpdBSOObjList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBsoObjOutResultList(TFWObject *owner = nullptr) : TpdBSOObjList(owner) {}

    // The write-offs of the period per holder: runs the query (after the settings question; No
    // gives an empty list) and folds the rows.
    static TpdBsoObjOutResultList *CreateOutResult(TFWObject *owner, TPDList *orgList, TDateTime dateFrom,
                                                   TDateTime dateTo, TPDList *pdrList, TPDList *molList,
                                                   TPDList *airlineList);
    // One row per holder (person and organisation) with the counts of its rows.
    void FoldOutRows();

    TpdBsoObjOutResult *Items(int index) const { return static_cast<TpdBsoObjOutResult *>(Item(index)); }
};

// The mapper of the write-off rows: the pack mapper with the summary query.
class TdmBsoObjOutResult : public TSQLpdBSOObj
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBsoObjOutResult(TDMSession *session);

    // " and a.kod_avia in (:AK0, :AK1, …) " over the airlines' parameter "KODDIGITAL", one bound
    // value per code (bound into params); empty for no airlines.
    virtual QString GetAirlineFilter(TPDList *airlineList, TSQLParams &params);
    void OpenOutResult(TPDList *orgList, TPDList *pdrList, TDateTime dateFrom, TDateTime dateTo, TPDList *molList,
                       TPDList *airlineList);
};
