// Packs of the new blank model: one contiguous range of blank numbers that entered the stock
// through one document line, free or bound to the outgoing or move document that took it.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdBSODocLine;
class TpdBSODocNew;
class TpdBSOObjNewList;
Q_MOC_INCLUDE(<blanks/bso_doc_new.h>)

// The holder, type, series and date of a pack are those of its creating line (and that line's
// document). The numbers are whole numbers; the texts keep the creating line's leading zeros.
class TpdBSOObjNew : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double StartNum READ StartNum WRITE SetStartNum)
    Q_PROPERTY(double EndNum READ EndNum WRITE SetEndNum)
    Q_PROPERTY(double PCount READ PCount WRITE SetPCount)
    Q_PROPERTY(QString StartNumStr READ StartNumStr WRITE SetStartNumStr)
    Q_PROPERTY(QString EndNumStr READ EndNumStr WRITE SetEndNumStr)
    Q_PROPERTY(TObjectID BSOLineID READ BSOLineID WRITE SetBSOLineID)
    Q_PROPERTY(TpdBSODocLine *BSOLine READ BSOLine)
    Q_PROPERTY(TObjectID DocOutID READ DocOutID WRITE SetDocOutID)
    Q_PROPERTY(TpdBSODocNew *DocOut READ DocOut)
    Q_PROPERTY(TObjectID ChildID READ ChildID WRITE SetChildID)
    Q_PROPERTY(TpdBSOObjNew *Child READ Child)
    Q_PROPERTY(QString DocOutDescription READ DocOutDescription)
public:
    Q_INVOKABLE explicit TpdBSOObjNew(TFWObject *owner = nullptr) : TPDObject(owner) {}

    // One pack by its query; id 0 when nothing matches. A series, type, holder or date of 0 or
    // empty is no condition; bound false keeps free packs only, bound true with a document id the
    // packs bound to it.
    static TpdBSOObjNew *CreateFreeByRange(TFWObject *owner, const QString &series, double start, double end,
                                           TObjectID orgId, TObjectID pdrId, TObjectID molId, TObjectID typeId,
                                           TDateTime date, bool bound, TObjectID docOutId);
    // The receiving-side copy a move made of the pack.
    static TpdBSOObjNew *CreateByChild(TFWObject *owner, TObjectID packId);
    // The free pack of the line ending right before the number, and the one starting right after.
    static TpdBSOObjNew *CreateFreeBefore(TFWObject *owner, double number, TObjectID lineId);
    static TpdBSOObjNew *CreateFreeAfter(TFWObject *owner, double number, TObjectID lineId);

    // Rejoins the pack with the free remainders of its line next to it (unless a document line
    // still names a remainder's range) and deletes the receiving-side copy of a move. The pack
    // itself is not saved: the caller saves it.
    void JoinFreeNeighbours();
    // Locks the pack's row for the transaction; the lock's texts when refused.
    void LockOrFail();
    // Makes this a new pack with the stored properties of the source (its own id stays 0).
    void CopyStored(TpdBSOObjNew *source);

    double StartNum() const { return m_startNum; }
    void SetStartNum(double v);
    double EndNum() const { return m_endNum; }
    void SetEndNum(double v);
    double PCount() const { return m_pcount; }
    void SetPCount(double v) { SetFloatField(m_pcount, v); }
    QString StartNumStr() const { return m_startNumStr; }
    void SetStartNumStr(const QString &v);
    QString EndNumStr() const { return m_endNumStr; }
    void SetEndNumStr(const QString &v);
    TObjectID BSOLineID();
    void SetBSOLineID(TObjectID v);
    TpdBSODocLine *BSOLine();
    TObjectID DocOutID();
    void SetDocOutID(TObjectID v);
    TpdBSODocNew *DocOut();
    TObjectID ChildID();
    void SetChildID(TObjectID v);
    TpdBSOObjNew *Child();
    // "<process> №<NumReg> от <DatReg>" of the binding document; empty for a free pack.
    QString DocOutDescription();

private:
    // The number as the creating line writes it (its leading zeros).
    QString formatted(double number);

    double m_startNum = 0;
    double m_endNum = 0;
    double m_pcount = 0;
    QString m_startNumStr;
    QString m_endNumStr;
    TObjectID m_lineId;
    TpdBSODocLine *m_line = nullptr;
    TObjectID m_docOutId;
    TpdBSODocNew *m_docOut = nullptr;
    TObjectID m_childId;
    TpdBSOObjNew *m_child = nullptr;
};

class TpdBSOObjNewList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBSOObjNewList(TFWObject *owner = nullptr) : TPDList(owner) {}

    // Free packs holding the number, of the series and, when typeId is not 0, of the type.
    static TpdBSOObjNewList *CreateFreeByNumber(TFWObject *owner, const QString &series, double number,
                                                TObjectID typeId);
    static TpdBSOObjNewList *CreateAllFree(TFWObject *owner);
    // Free packs of closed documents (statuses 2, 4, 6) of the holder, registered by the date.
    static TpdBSOObjNewList *CreateFreeByPdrMol(TFWObject *owner, TObjectID molId, TObjectID pdrId, TDateTime date);
    static TpdBSOObjNewList *CreateFreeByOrg(TFWObject *owner, TObjectID orgId, TDateTime date);
    // The packs created by the lines of the document, by one line, bound to the document, and
    // bound to it without a line of the same range.
    static TpdBSOObjNewList *CreateByDocLines(TFWObject *owner, TObjectID docId);
    static TpdBSOObjNewList *CreateByLine(TFWObject *owner, TObjectID lineId);
    static TpdBSOObjNewList *CreateByDocOut(TFWObject *owner, TObjectID docId);
    static TpdBSOObjNewList *CreateUnmatchedByDocOut(TFWObject *owner, TObjectID docId);
    // Packs of other lines of the type and series overlapping start..end.
    static TpdBSOObjNewList *CreateOverlappingOthers(TFWObject *owner, const QString &series, double start,
                                                     double end, TObjectID lineId, TObjectID typeId);
    // The first pack of the pack table's named query "CreateByStartEndNum" (id 0 when none).
    static TpdBSOObjNew *FirstByStartEndNum(TFWObject *owner, double start, double end, TObjectID orgId,
                                            TObjectID pdrId, TObjectID molId, TObjectID typeId,
                                            const QString &series, TDateTime date, bool bound, TObjectID docOutId);

    TpdBSOObjNew *Items(int index) const { return static_cast<TpdBSOObjNew *>(Item(index)); }
    TpdBSOObjNew *Current() const { return static_cast<TpdBSOObjNew *>(GetCurrent()); }
};

// The mapper of the packs (table bso_obj_new). Every value is bound; the range columns hold whole
// numbers (every setter rounds), so they are compared as stored, through their indexes, with the
// bound numbers rounded.
class TdmBsoObjNew : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBsoObjNew(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_obj_new"); }
    QString IdFieldName() const override { return QStringLiteral("obj_id"); }

    void OpenFreeByNumber(const QString &series, double number, TObjectID typeId);
    void OpenFreeByRange(const QString &series, bool bound, double start, double end, TObjectID orgId,
                         TObjectID pdrId, TObjectID molId, TObjectID typeId, TDateTime date, TObjectID docOutId);
    void OpenByChild(TObjectID packId);
    void OpenFreeBefore(double number, TObjectID lineId);
    void OpenFreeAfter(double number, TObjectID lineId);
    void OpenAllFree();
    void OpenFreeByPdrMol(TObjectID molId, TObjectID pdrId, TDateTime date);
    void OpenFreeByOrg(TObjectID orgId, TDateTime date);
    void OpenByDocLines(TObjectID docId);
    void OpenByLine(TObjectID lineId);
    void OpenByDocOut(TObjectID docId);
    void OpenUnmatchedByDocOut(TObjectID docId);
    void OpenOverlappingOthers(const QString &series, double start, double end, TObjectID lineId, TObjectID typeId);

private:
    void open(const QString &where, const TSQLParams &params);
    void openFreeByHolder(const QString &holder, TSQLParams &params, TDateTime date);
};
