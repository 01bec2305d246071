// Packs of the new blank model, their lists and their mapper.
#include "bso_obj_new.h"

#include "bso_doc_new.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_constants.h>

#include <QVariantList>

#include <cmath>
#include <memory>

namespace {

// The cast is unchecked, so it relies on the session's mapper for TpdBSOObjNew being a
// TdmBsoObjNew. The helpers here use the mapper without deleting it.
TdmBsoObjNew *newPackMapper(TDMSession *session)
{
    return static_cast<TdmBsoObjNew *>(GetDMObject(session, &TpdBSOObjNew::staticMetaObject, false));
}

// Runs one of the mapper's queries and loads only its first row. The open callable has to run
// before FetchNext, because it is what puts a result on the mapper. The callable is used before
// this function returns, so the callers' lambdas may capture their arguments by reference.
template<typename Open>
TpdBSOObjNew *firstNewPack(TFWObject *owner, Open open)
{
    // The unique_ptr frees the pack if opening or fetching throws; release then hands it to the
    // caller.
    auto pack = std::make_unique<TpdBSOObjNew>(owner);
    TdmBsoObjNew *mapper = newPackMapper(pack->GetSession());
    open(mapper);
    // The result of the fetch is not looked at: with no row the pack comes back without an id, not
    // as a null pointer. Callers therefore test HasID(), as JoinFreeNeighbours does.
    mapper->FetchNext(pack.get());
    return pack.release();
}

// The list counterpart of firstNewPack: the same open step, but Fill reads the whole result into
// TpdBSOObjNew items. With no rows the caller still gets a list object.
template<typename Open>
TpdBSOObjNewList *newPackList(TFWObject *owner, Open open)
{
    auto list = std::make_unique<TpdBSOObjNewList>(owner);
    TdmBsoObjNew *mapper = newPackMapper(list->Session());
    open(mapper);
    list->Fill(&TpdBSOObjNew::staticMetaObject, mapper);
    return list.release();
}

// Blank numbers are bound as whole numbers.
void bindWholeNumber(TSQLParams &params, const QString &name, double value)
{
    // std::round goes to the nearest whole number, halves away from zero, as the range setters do.
    // A computed 10.9999999 is thus bound as 11 and equals a stored 11.
    BindFloat(params, name, std::round(value));
}

// The free rule: no binding document.
const QString Free = QStringLiteral(" and coalesce(a.doc_out_id, 0) = 0");

// The pack with its creating line b and that line's document c.
const QString WithLineAndDoc = QStringLiteral(
    "select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id"
    " join bso_doc_new c on c.bso_doc_id = b.doc_id where 0 = 0");

// " and <column> = :<name>" with the id bound, when the id is given.
QString idCondition(TSQLParams &params, const QString &column, const QString &name, TObjectID id)
{
    // A null id adds neither text nor parameter, so the statement never carries a parameter
    // without its placeholder. With an id, column b.type_id and name TYPE_ID give " and b.type_id
    // = :TYPE_ID". The name must be unique within the statement.
    if (id.isNull())
        return QString();
    BindID(params, name, id);
    return QStringLiteral(" and ") + column + QStringLiteral(" = :") + name;
}

// The condition names alias c, so it fits only statements built on WithLineAndDoc. A null date and
// a date of value 0 both mean no limit. With a date, documents registered exactly at it are
// included, and those without a registration date drop out.
QString dateCondition(TSQLParams &params, TDateTime date)
{
    if (date.isNull() || date.value == 0)
        return QString();
    BindDateTime(params, QStringLiteral("DAT"), date);
    return QStringLiteral(" and c.dat_reg <= :DAT");
}

} // namespace

// --- the pack -----------------------------------------------------------------------------------

TpdBSOObjNew *TpdBSOObjNew::CreateFreeByRange(TFWObject *owner, const QString &series, double start, double end,
                                              TObjectID orgId, TObjectID pdrId, TObjectID molId, TObjectID typeId,
                                              TDateTime date, bool bound, TObjectID docOutId)
{
    // The mapper takes the arguments in another order than this method: bound comes second and
    // docOutId last. Several neighbours share a type, so the compiler would not notice two swapped
    // ids or numbers.
    return firstNewPack(owner, [&](TdmBsoObjNew *m) {
        m->OpenFreeByRange(series, bound, start, end, orgId, pdrId, molId, typeId, date, docOutId);
    });
}

TpdBSOObjNew *TpdBSOObjNew::CreateByChild(TFWObject *owner, TObjectID packId)
{
    return firstNewPack(owner, [&](TdmBsoObjNew *m) { m->OpenByChild(packId); });
}

TpdBSOObjNew *TpdBSOObjNew::CreateFreeBefore(TFWObject *owner, double number, TObjectID lineId)
{
    return firstNewPack(owner, [&](TdmBsoObjNew *m) { m->OpenFreeBefore(number, lineId); });
}

TpdBSOObjNew *TpdBSOObjNew::CreateFreeAfter(TFWObject *owner, double number, TObjectID lineId)
{
    return firstNewPack(owner, [&](TdmBsoObjNew *m) { m->OpenFreeAfter(number, lineId); });
}

// JoinFreeNeighbours calls this on each row before taking over its range or deleting it, so a
// refused lock has to surface here, ahead of those changes.
void TpdBSOObjNew::LockOrFail()
{
    CheckLockState(Lock());
}

void TpdBSOObjNew::CopyStored(TpdBSOObjNew *source)
{
    // The numbers and texts are written straight to the members, not through the setters. The
    // setters would recompute the count and have the creating line reformat the texts, and this
    // pack's line is set only further down.
    m_startNum = source->StartNum();
    m_endNum = source->EndNum();
    m_pcount = source->PCount();
    m_startNumStr = source->StartNumStr();
    m_endNumStr = source->EndNumStr();
    SetBSOLineID(source->BSOLineID());
    SetDocOutID(source->DocOutID());
    SetChildID(source->ChildID());
    // The direct writes above bypass SetFloatField and SetStringField, so the change is marked
    // here by hand.
    SetModified(true);
}

// Takes one step to each side. For a pack 11..20 with free neighbours 1..10 and 21..30 of the same
// line, the start becomes 1, then the end becomes 30, and the count 30. The neighbours' rows are
// deleted at once while the widened range exists only in memory, so the caller's save belongs in
// the same transaction; otherwise the numbers 1..10 and 21..30 would be in no pack.
void TpdBSOObjNew::JoinFreeNeighbours()
{
    // Whether a document line still names the range.
    const auto lineUses = [this](TpdBSOObjNew *pack) {
        // The lookup takes both ends of the neighbour's range, rounded, and no line or document
        // id. One line found is enough to leave that neighbour separate.
        std::unique_ptr<TPDList> lines(TPDList::CreateBySQLFile(
            nullptr, GetSession(), &TpdBSODocLine::staticMetaObject,
            QVariantList {std::round(pack->StartNum()), std::round(pack->EndNum())},
            QStringList {QStringLiteral("StartNum"), QStringLiteral("EndNum")}, QStringLiteral("CreateByStartEndNum")));
        return lines->Count() > 0;
    };
    std::unique_ptr<TpdBSOObjNew> before(CreateFreeBefore(GetSession(), m_startNum, BSOLineID()));
    if (before->HasID() && !lineUses(before.get())) {
        // The order matters: lock the row, take over its start, then delete it. SetStartNum also
        // refreshes the count and the start text when the pack is idle.
        before->LockOrFail();
        SetStartNum(before->StartNum());
        before->Delete();
    }
    // Joining on the left moved only the start, so m_endNum is still the pack's own end and the
    // search to the right is not affected.
    std::unique_ptr<TpdBSOObjNew> after(CreateFreeAfter(GetSession(), m_endNum, BSOLineID()));
    if (after->HasID() && !lineUses(after.get())) {
        after->LockOrFail();
        SetEndNum(after->EndNum());
        after->Delete();
    }
    // A pack that was never saved has no id another row's child_id could hold, so there is no copy
    // to look for.
    if (HasID()) {
        std::unique_ptr<TpdBSOObjNew> copy(CreateByChild(GetSession(), GetID()));
        if (copy->HasID()) {
            copy->LockOrFail();
            copy->Delete();
        }
    }
}

QString TpdBSOObjNew::formatted(double number)
{
    // The width of the text comes from the creating line, so BSOLineID has to be set before a
    // number is changed on an idle pack.
    return BSOLine()->FormatNum(number);
}

void TpdBSOObjNew::SetStartNum(double v)
{
    // While the object is not idle only the number is stored; the count and the text then come
    // from their own setters. That keeps loading a row from replacing stored values with computed
    // ones.
    if (!SetFloatField(m_startNum, std::round(v)) || !IsIdle())
        return;
    // Both ends belong to the range, hence the + 1: 101..150 is 50 blanks, and a single blank 7..7
    // is 1.
    SetPCount(m_endNum - m_startNum + 1);
    SetStringField(m_startNumStr, formatted(m_startNum));
}

void TpdBSOObjNew::SetEndNum(double v)
{
    if (!SetFloatField(m_endNum, std::round(v)) || !IsIdle())
        return;
    SetPCount(m_endNum - m_startNum + 1);
    SetStringField(m_endNumStr, formatted(m_endNum));
}

// Text and number drive each other without a loop, because SetStartNum writes the text field
// directly and does not call this setter. With an end of 20, the normalized text "0012" gives
// start 12 and count 9, and the line then formats 12 back into the text.
void TpdBSOObjNew::SetStartNumStr(const QString &v)
{
    if (SetStringField(m_startNumStr, TpdBSODocLine::NormalizeNumText(v)) && IsIdle())
        SetStartNum(m_startNumStr.toDouble());
}

void TpdBSOObjNew::SetEndNumStr(const QString &v)
{
    if (SetStringField(m_endNumStr, TpdBSODocLine::NormalizeNumText(v)) && IsIdle())
        SetEndNum(m_endNumStr.toDouble());
}

// Each reference is a pair of members, an id and an object pointer, and the helpers get both. Go
// through these accessors rather than the members, as CopyStored does, so that the two stay in
// step.
TObjectID TpdBSOObjNew::BSOLineID() { return ReferenceID(m_lineId, m_line); }
void TpdBSOObjNew::SetBSOLineID(TObjectID v) { SetReference(m_lineId, m_line, v); }
TpdBSODocLine *TpdBSOObjNew::BSOLine() { return GetReference(m_line, m_lineId); }
TObjectID TpdBSOObjNew::DocOutID() { return ReferenceID(m_docOutId, m_docOut); }
void TpdBSOObjNew::SetDocOutID(TObjectID v) { SetReference(m_docOutId, m_docOut, v); }
TpdBSODocNew *TpdBSOObjNew::DocOut() { return GetReference(m_docOut, m_docOutId); }
TObjectID TpdBSOObjNew::ChildID() { return ReferenceID(m_childId, m_child); }
void TpdBSOObjNew::SetChildID(TObjectID v) { SetReference(m_childId, m_child, v); }
TpdBSOObjNew *TpdBSOObjNew::Child() { return GetReference(m_child, m_childId); }

QString TpdBSOObjNew::DocOutDescription()
{
    // The id is tested first because the lines below use the document without a null check.
    if (DocOutID().isNull())
        return QString();
    TpdBSODocNew *doc = DocOut();
    return doc->FlowProcessName() + QStringLiteral(" №") + QString::number(doc->NumReg()) + QStringLiteral(" от ")
        + ConstDateText(doc->DatReg());
}

// --- the lists ----------------------------------------------------------------------------------

TpdBSOObjNewList *TpdBSOObjNewList::CreateFreeByNumber(TFWObject *owner, const QString &series, double number,
                                                       TObjectID typeId)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenFreeByNumber(series, number, typeId); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateAllFree(TFWObject *owner)
{
    return newPackList(owner, [](TdmBsoObjNew *m) { m->OpenAllFree(); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateFreeByPdrMol(TFWObject *owner, TObjectID molId, TObjectID pdrId,
                                                       TDateTime date)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenFreeByPdrMol(molId, pdrId, date); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateFreeByOrg(TFWObject *owner, TObjectID orgId, TDateTime date)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenFreeByOrg(orgId, date); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateByDocLines(TFWObject *owner, TObjectID docId)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenByDocLines(docId); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateByLine(TFWObject *owner, TObjectID lineId)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenByLine(lineId); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateByDocOut(TFWObject *owner, TObjectID docId)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenByDocOut(docId); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateUnmatchedByDocOut(TFWObject *owner, TObjectID docId)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenUnmatchedByDocOut(docId); });
}

TpdBSOObjNewList *TpdBSOObjNewList::CreateOverlappingOthers(TFWObject *owner, const QString &series, double start,
                                                            double end, TObjectID lineId, TObjectID typeId)
{
    return newPackList(owner, [&](TdmBsoObjNew *m) { m->OpenOverlappingOthers(series, start, end, lineId, typeId); });
}

TpdBSOObjNew *TpdBSOObjNewList::FirstByStartEndNum(TFWObject *owner, double start, double end, TObjectID orgId,
                                                   TObjectID pdrId, TObjectID molId, TObjectID typeId,
                                                   const QString &series, TDateTime date, bool bound,
                                                   TObjectID docOutId)
{
    // The pack is created first because the session is taken from it.
    auto pack = std::make_unique<TpdBSOObjNew>(owner);
    TDMSession *session = pack->GetSession();
    // A missing date is passed as an invalid QVariant, whereas null ids go in as numbers. Nothing
    // is dropped from the statement here, unlike in OpenFreeByRange, so the named query itself has
    // to deal with absent values.
    const QVariant day = date.isNull() || date.value == 0 ? QVariant() : QVariant(date.toDateTime());
    // Values and names are paired by position, ten of each; a new parameter has to go to the same
    // place in both lists.
    OpenSQLFile(session, &TpdBSOObjNew::staticMetaObject, nullptr,
                QVariantList {std::round(start), std::round(end), orgId.toDouble(), pdrId.toDouble(),
                              molId.toDouble(), typeId.toDouble(), series, day, bound, docOutId.toDouble()},
                QStringList {QStringLiteral("aStartNum"), QStringLiteral("aEndNum"), QStringLiteral("aOrgId"),
                             QStringLiteral("aPdrId"), QStringLiteral("aMolId"), QStringLiteral("aTypeID"),
                             QStringLiteral("aSeries"), QStringLiteral("aDat"), QStringLiteral("aDocOut"),
                             QStringLiteral("aDocOutID")},
                QStringLiteral("CreateByStartEndNum"));
    // The query was opened through the session, not through a mapper variable. The fetch works
    // because the mapper obtained here is the one that holds the opened result.
    newPackMapper(session)->FetchNext(pack.get());
    return pack.release();
}

// --- the mapper ---------------------------------------------------------------------------------

TdmBsoObjNew::TdmBsoObjNew(TDMSession *session) : TSQLObject3(session)
{
    const QMetaObject *c = &TpdBSOObjNew::staticMetaObject;
    // The line comes first, so that the texts a number setter writes follow its length; the
    // stored texts are read after the numbers.
    AddField(c, QStringLiteral("BSOLineID"), QStringLiteral("bso_line_id"), QStringLiteral("BSO_DOC_LINE"));
    AddField(c, QStringLiteral("StartNum"), QStringLiteral("start_num"));
    AddField(c, QStringLiteral("EndNum"), QStringLiteral("end_num"));
    AddField(c, QStringLiteral("PCount"), QStringLiteral("pcount"));
    AddField(c, QStringLiteral("StartNumStr"), QStringLiteral("start_num_str"), QString(), 20);
    AddField(c, QStringLiteral("EndNumStr"), QStringLiteral("end_num_str"), QString(), 20);
    AddField(c, QStringLiteral("DocOutID"), QStringLiteral("doc_out_id"), QStringLiteral("BSO_DOC_NEW"));
    AddField(c, QStringLiteral("ChildID"), QStringLiteral("child_id"), QStringLiteral("BSO_OBJ_NEW"));
    // Owner and ChangeTime are not declared in TpdBSOObjNew but come from its base class.
    // CopyStored leaves both alone.
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

void TdmBsoObjNew::open(const QString &where, const TSQLParams &params)
{
    // The condition 0 = 0 lets each added condition begin with " and", and lets a bare order by
    // follow as well. Only alias a exists here, so conditions on the line or its document need a
    // statement with the joins.
    OpenSQLWithParams(QStringLiteral("select a.* from bso_obj_new a where 0 = 0") + where, QString(), params);
}

void TdmBsoObjNew::OpenFreeByNumber(const QString &series, double number, TObjectID typeId)
{
    TSQLParams params;
    bindWholeNumber(params, QStringLiteral("NUM"), number);
    BindText(params, QStringLiteral("SERIES"), series);
    // Both ends count as inside: number 20 is found in 11..20. The series is a fixed condition
    // here, while in OpenFreeByRange an empty one is left out.
    const QString sql = QStringLiteral(
        "select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id"
        " where a.start_num <= :NUM and a.end_num >= :NUM and b.series = :SERIES")
        + Free + idCondition(params, QStringLiteral("b.type_id"), QStringLiteral("TYPE_ID"), typeId)
        + QStringLiteral(" order by a.start_num");
    OpenSQLWithParams(sql, QString(), params);
}

void TdmBsoObjNew::OpenFreeByRange(const QString &series, bool bound, double start, double end, TObjectID orgId,
                                   TObjectID pdrId, TObjectID molId, TObjectID typeId, TDateTime date,
                                   TObjectID docOutId)
{
    TSQLParams params;
    bindWholeNumber(params, QStringLiteral("START_NUM"), start);
    bindWholeNumber(params, QStringLiteral("END_NUM"), end);
    // The pack must contain the whole requested range, not merely touch it: 12..15 is found in
    // 11..20 but not in 11..14.
    QString sql = WithLineAndDoc + QStringLiteral(" and a.start_num <= :START_NUM and a.end_num >= :END_NUM");
    // With bound false the document id is ignored. With bound true and a null document id no
    // condition is added, so free and bound packs both match.
    if (!bound)
        sql += Free;
    else
        sql += idCondition(params, QStringLiteral("a.doc_out_id"), QStringLiteral("DOC_OUT_ID"), docOutId);
    sql += idCondition(params, QStringLiteral("b.org_id"), QStringLiteral("ORG_ID"), orgId)
        + idCondition(params, QStringLiteral("b.pdr_id"), QStringLiteral("PDR_ID"), pdrId)
        + idCondition(params, QStringLiteral("b.mol_id"), QStringLiteral("MOL_ID"), molId)
        + idCondition(params, QStringLiteral("b.type_id"), QStringLiteral("TYPE_ID"), typeId);
    if (!series.isEmpty()) {
        BindText(params, QStringLiteral("SERIES"), series);
        sql += QStringLiteral(" and b.series = :SERIES");
    }
    sql += dateCondition(params, date);
    OpenSQLWithParams(sql, QString(), params);
}

void TdmBsoObjNew::OpenByChild(TObjectID packId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("PACK_ID"), packId);
    open(QStringLiteral(" and a.child_id = :PACK_ID"), params);
}

void TdmBsoObjNew::OpenFreeBefore(double number, TObjectID lineId)
{
    TSQLParams params;
    // The neighbour must end exactly one below the number: for a pack starting at 11 this looks
    // for an end of 10. A gap of even one blank means no match.
    bindWholeNumber(params, QStringLiteral("NUM"), number - 1);
    BindID(params, QStringLiteral("LINE_ID"), lineId);
    open(QStringLiteral(" and a.end_num = :NUM and a.bso_line_id = :LINE_ID") + Free, params);
}

void TdmBsoObjNew::OpenFreeAfter(double number, TObjectID lineId)
{
    TSQLParams params;
    bindWholeNumber(params, QStringLiteral("NUM"), number + 1);
    BindID(params, QStringLiteral("LINE_ID"), lineId);
    open(QStringLiteral(" and a.start_num = :NUM and a.bso_line_id = :LINE_ID") + Free, params);
}

void TdmBsoObjNew::OpenAllFree()
{
    open(Free + QStringLiteral(" order by a.start_num"), TSQLParams());
}

// The holder text may use aliases b and c, and its parameters must already be in params; the date
// is added to the same set, which is why params is not const. The order by has to stay last, after
// the optional date condition.
void TdmBsoObjNew::openFreeByHolder(const QString &holder, TSQLParams &params, TDateTime date)
{
    const QString sql = WithLineAndDoc + QStringLiteral(" and a.doc_out_id is null and c.status in (2, 4, 6)") + holder
        + dateCondition(params, date) + QStringLiteral(" order by a.start_num");
    OpenSQLWithParams(sql, QString(), params);
}

void TdmBsoObjNew::OpenFreeByPdrMol(TObjectID molId, TObjectID pdrId, TDateTime date)
{
    TSQLParams params;
    // The two ids narrow the result together. A null one is left out, and with both null the packs
    // of every holder come back.
    const QString holder = idCondition(params, QStringLiteral("b.mol_id"), QStringLiteral("MOL_ID"), molId)
        + idCondition(params, QStringLiteral("b.pdr_id"), QStringLiteral("PDR_ID"), pdrId);
    openFreeByHolder(holder, params, date);
}

void TdmBsoObjNew::OpenFreeByOrg(TObjectID orgId, TDateTime date)
{
    TSQLParams params;
    const QString holder = idCondition(params, QStringLiteral("b.org_id"), QStringLiteral("ORG_ID"), orgId);
    openFreeByHolder(holder, params, date);
}

void TdmBsoObjNew::OpenByDocLines(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("DOC_ID"), docId);
    // The subquery keeps the statement on alias a alone, so it can go through open(). Free and
    // bound packs are both returned.
    open(QStringLiteral(" and a.bso_line_id in (select l.bso_line_id from bso_doc_line l where l.doc_id = :DOC_ID)"
                        " order by a.start_num"),
         params);
}

void TdmBsoObjNew::OpenByLine(TObjectID lineId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("LINE_ID"), lineId);
    open(QStringLiteral(" and a.bso_line_id = :LINE_ID order by a.start_num"), params);
}

void TdmBsoObjNew::OpenByDocOut(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("DOC_ID"), docId);
    open(QStringLiteral(" and a.doc_out_id = :DOC_ID order by a.start_num"), params);
}

void TdmBsoObjNew::OpenUnmatchedByDocOut(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("DOC_ID"), docId);
    open(QStringLiteral(" and a.doc_out_id = :DOC_ID and not exists (select 1 from bso_doc_line l"
                        " where l.doc_id = :DOC_ID and l.start_num = a.start_num and l.end_num = a.end_num)"
                        " order by a.start_num"),
         params);
}

void TdmBsoObjNew::OpenOverlappingOthers(const QString &series, double start, double end, TObjectID lineId,
                                         TObjectID typeId)
{
    TSQLParams params;
    bindWholeNumber(params, QStringLiteral("START_NUM"), start);
    bindWholeNumber(params, QStringLiteral("END_NUM"), end);
    BindText(params, QStringLiteral("SERIES"), series);
    BindID(params, QStringLiteral("TYPE_ID"), typeId);
    // The id is bound as a plain number instead of through BindID. Had it been an SQL null, the <>
    // test would hold for no row and the list would be empty.
    BindFloat(params, QStringLiteral("LINE_ID"), lineId.toDouble());
    // Two ranges overlap when each starts before the other ends.
    OpenSQLWithParams(QStringLiteral("select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id"
                                     " where a.start_num <= :END_NUM and a.end_num >= :START_NUM"
                                     " and b.type_id = :TYPE_ID and b.series = :SERIES and a.bso_line_id <> :LINE_ID"
                                     " order by a.start_num"),
                      QString(), params);
}
