// The movement and write-off summaries of the old-model packs.
#include "bso_results.h"

#include "bso_settings.h"
#include "bso_type.h"

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_org.h>

#include <cmath>
#include <memory>

namespace {

// The most ids one parent-link read binds (Firebird takes up to 1,500 values in a list).
constexpr int ResultRootBatch = 500;

// Ids become plain whole numbers here so that they can be sorted and used as keys; 0 then stands
// for "no parent" in the maps of TBsoPackRoots.
qint64 resultWhole(TObjectID id) { return id.toInt(); }

// The time of day is cut off before the days are added: 45000.75 with daysAfter 1 binds 45001, the
// midnight that ends the day. Callers use that as an exclusive upper bound.
void bindResultDay(TSQLParams &params, const QString &name, TDateTime date, int daysAfter = 0)
{
    BindDateTime(params, name, TDateTime(std::floor(date.value) + daysAfter));
}

// " and " before each condition given, none for an empty one.
QString resultConditions(const QStringList &list)
{
    QString sql;
    for (const QString &c : list) {
        QString text = c.trimmed();
        // A condition may arrive with its own leading "and ", as the one from GetAirlineFilter
        // does; it is removed so that the joined text never reads "and (and ...". The brackets
        // keep a condition containing "or" from mixing with its neighbours.
        if (text.startsWith(QLatin1String("and "), Qt::CaseInsensitive))
            text = text.mid(4).trimmed();
        if (!text.isEmpty())
            sql += QStringLiteral(" and (") + text + QLatin1Char(')');
    }
    return sql;
}

// Trimmed, so that a filter of blanks alone counts as empty where callers test for it.
QString resultIdsIn(TPDList *list, const QString &column)
{
    return TSQLObjectBase::IDListFilter(list, column).trimmed();
}

// A child pack with no holder at all. The queries that use this take the holder from the parent
// pack, alias d.
const QString ResultNoOwner = QStringLiteral("a.mol_id is null and a.pdr_id is null and a.org_id is null");
// The creating document (alias b) is not in work, a null status counting as not in work, and is
// registered in the half-open period. For 1 to 31 March the upper bound is 1 April, so a document
// registered on 31 March at 18:00 is still taken.
const QString ResultInPeriod
    = QStringLiteral("coalesce(b.status, 0) <> 1 and b.dat_reg >= :DAT_BEG and b.dat_reg < :DAT_END_NEXT");

// All parts of the movement union share this list, and its final "order by 5, 2, 7" counts
// positions in it: type, start number, kind. The kind is 1 for opening stock, 2 for an arrival, 3
// for a write-off, 4 for closing stock; FoldMoveRows switches on it.
QString resultMoveColumns(int kind)
{
    return QStringLiteral("a.obj_id, a.start_num, a.end_num, a.pcount, a.type_id, a.parent_id, %1 as doc_type_for_rep")
        .arg(kind);
}

// The process types among the write-off settings that are set, bound as :BSO4 and :BSO5; empty
// when neither is.
QString resultWriteOffProcessIn(TDMSession *session, TSQLParams &params)
{
    // Only a setting that has a value is bound and named, so the SQL text and the parameters stay
    // in step. An empty result is left for the caller to interpret, and the two callers do so
    // differently.
    QStringList names;
    const TObjectID wOff = GetBsoWOffFlowTypeID(session);
    const TObjectID other = GetBsoOtherOutFlowTypeID(session);
    if (!wOff.isNull()) {
        BindID(params, QStringLiteral("BSO4"), wOff);
        names << QStringLiteral(":BSO4");
    }
    if (!other.isNull()) {
        BindID(params, QStringLiteral("BSO5"), other);
        names << QStringLiteral(":BSO5");
    }
    if (names.isEmpty())
        return QString();
    return QStringLiteral("p.flow_type_id in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Needs the document joined earlier as b. Being an inner join, it also drops documents without a
// process, so it is added only where the process is compared.
const QString ResultProcessJoin = QStringLiteral(" join flow_process_in p on p.id = b.flow_process_in_id");

TdmBsoObjOutResult *resultOutMapper(TDMSession *session)
{
    return static_cast<TdmBsoObjOutResult *>(GetDMObject(session, &TpdBsoObjOutResult::staticMetaObject, false));
}

TdmBsoObjMoveResult *resultMoveMapper(TDMSession *session)
{
    return static_cast<TdmBsoObjMoveResult *>(GetDMObject(session, &TpdBsoObjMoveResult::staticMetaObject, false));
}

} // namespace

// Asks at most once, at the first setting without a value, and returns the user's answer; with
// every setting present it returns true without a question. The list builders call it before
// running any query.
bool BsoSummarySettingsConfirmed(TDMSession *session)
{
    const TObjectID settings[] = {GetBsoExtInFlowTypeID(session), GetBsoMoveInFlowTypeID(session),
                                  GetBsoMoveOutFlowTypeID(session), GetBsoWOffFlowTypeID(session),
                                  GetBsoOtherOutFlowTypeID(session)};
    for (const TObjectID &s : settings)
        if (s.isNull())
            return AskYesNo(QStringLiteral("\nНе выполнена настройка для БСО (константы).\n"
                                           "   Отчет будет неверным. Продолжить?"),
                            TQuestionKind::Warning);
    return true;
}

// --- roots ----------------------------------------------------------------------------------------

void TBsoPackRoots::fetch(const QList<qint64> &ids)
{
    TdmBsoObjMoveResult *mapper = resultMoveMapper(m_session);
    // Reads the ids in slices: 1,200 ids take three queries of 500, 500 and 200. Parameter names
    // restart at ID0 in each slice because each has its own parameter set.
    for (int from = 0; from < ids.size(); from += ResultRootBatch) {
        TSQLParams params;
        QStringList names;
        for (int i = from; i < ids.size() && i < from + ResultRootBatch; ++i) {
            const QString name = QStringLiteral("ID") + QString::number(i - from);
            BindID(params, name, TObjectID::fromInt(ids.at(i)));
            names << QLatin1Char(':') + name;
        }
        std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
        mapper->OpenSQLWithParams(QStringLiteral("select obj_id, parent_id from bso_obj where obj_id in (")
                                      + names.join(QLatin1Char(',')) + QLatin1Char(')'),
                                  QString(), params, query.get());
        ++m_queries;
        // Every id asked for is first recorded with parent 0 and then overwritten by the rows
        // found. An id without a row therefore still becomes known, which keeps Prefetch and Root
        // from asking for it again.
        for (int i = from; i < ids.size() && i < from + ResultRootBatch; ++i)
            m_parent.insert(ids.at(i), 0);
        while (!query->Eof()) {
            const QVariant parent = query->FieldValue(1);
            m_parent.insert(resultWhole(VariantToObjectID(query->FieldValue(0))),
                            parent.isNull() ? 0 : resultWhole(VariantToObjectID(parent)));
            query->Next();
        }
        query->Close();
    }
}

// Loads the parent links of many packs together with all their ancestors, one round of reading per
// level, so that later calls of Root climb in memory instead of querying for each step.
void TBsoPackRoots::Prefetch(const QList<TObjectID> &ids)
{
    QList<qint64> wanted;
    for (const TObjectID &id : ids)
        if (!id.isNull() && !m_parent.contains(resultWhole(id)))
            wanted << resultWhole(id);
    // Level by level: the parents found that are not known yet are read next.
    while (!wanted.isEmpty()) {
        // Packs split from one parent all bring the same parent id; duplicates are removed so that
        // each id is bound once per level.
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        fetch(wanted);
        QList<qint64> next;
        for (qint64 id : wanted) {
            const qint64 parent = m_parent.value(id);
            // Skipping parents already known saves reading and also ends the rounds when the links
            // form a loop, since nothing new is then left to ask for.
            if (parent != 0 && !m_parent.contains(parent))
                next << parent;
        }
        wanted = next;
    }
}

// Climbs the parent links to the topmost pack and remembers the answer for every pack passed. With
// 30 under 20 under 10, Root(30) gives 10 and stores it for 30, 20 and 10, so a later Root(20) is
// answered at once. A null id gives a null root.
TObjectID TBsoPackRoots::Root(TObjectID id)
{
    if (id.isNull())
        return TObjectID();
    QList<qint64> path;
    qint64 at = resultWhole(id);
    qint64 root = 0;
    for (;;) {
        if (const auto known = m_root.constFind(at); known != m_root.constEnd()) {
            root = known.value();
            break;
        }
        path << at;
        // Reads a single link only when Prefetch has not supplied it; without a prefetch each
        // unknown level costs one query.
        if (!m_parent.contains(at))
            fetch({at});
        const qint64 parent = m_parent.value(at);
        // a pack missing from the table, or a loop, ends the climb where it stands
        if (parent == 0 || path.contains(parent)) {
            root = at;
            break;
        }
        at = parent;
    }
    // In a loop such as 5 to 6 and back to 5, the climb from 5 stops at 6 and both packs get root
    // 6, so packs of one loop still compare as having the same root.
    for (qint64 p : path)
        m_root.insert(p, root);
    return TObjectID::fromInt(root);
}

// --- movement rows -----------------------------------------------------------------------------------

TObjectID TpdBsoObjMoveResult::BSOTypeId() { return ReferenceID(m_typeId, m_type); }
void TpdBsoObjMoveResult::SetBSOTypeId(TObjectID v) { SetReference(m_typeId, m_type, v); }
TpdBSOType *TpdBsoObjMoveResult::BSOType() { return GetReference(m_type, m_typeId); }
QString TpdBsoObjMoveResult::BSOTypeCodeSim() { return BSOType()->CodeSim(); }
TObjectID TpdBsoObjMoveResult::ParentId() { return ReferenceID(m_parentId, m_parent); }

void TpdBsoObjMoveResult::SetParentId(TObjectID v)
{
    // The remembered root belongs to the old parent, so it is dropped when the parent really
    // changes and kept otherwise.
    if (SetReference(m_parentId, m_parent, v))
        m_rootKnown = false;
}

TpdBSOObj *TpdBsoObjMoveResult::Parent() { return GetReference(m_parent, m_parentId); }

TObjectID TpdBsoObjMoveResult::RootID()
{
    // Fallback for a row whose root was not supplied: it climbs with a fresh TBsoPackRoots, so
    // nothing read for other rows is reused. FoldMoveRows avoids this by setting the roots
    // beforehand.
    if (!m_rootKnown) {
        TBsoPackRoots roots(GetSession());
        m_root = roots.Root(ParentId());
        m_rootKnown = true;
    }
    return m_root;
}

// The caller vouches for the root, which is not checked against the parent. Call it after
// SetParentId, because a change of parent discards it.
void TpdBsoObjMoveResult::SetKnownRoot(TObjectID root)
{
    m_root = root;
    m_rootKnown = true;
}

TdmBsoObjMoveResult::TdmBsoObjMoveResult(TDMSession *session) : TSQLObject3(session)
{
    // Rows of one pack come more than once (an arrival is also a closing row): never cached.
    CacheOnFetch = false;
    // The column names must match those given by resultMoveColumns. The In, Out and End values
    // have no column: FoldMoveRows fills them from other rows.
    const QMetaObject *c = &TpdBsoObjMoveResult::staticMetaObject;
    CreateParam(c, QStringLiteral("StartNum"), QStringLiteral("start_num"));
    CreateParam(c, QStringLiteral("EndNum"), QStringLiteral("end_num"));
    CreateParam(c, QStringLiteral("Pcount"), QStringLiteral("pcount"));
    CreateParam(c, QStringLiteral("BSOTypeId"), QStringLiteral("type_id"), QStringLiteral("BSO_TYPE"));
    CreateParam(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("BSO_OBJ"));
    CreateParam(c, QStringLiteral("DocTypeForRep"), QStringLiteral("doc_type_for_rep"));
}

// Builds a union of opening stock, arrivals, write-offs and closing stock, each row tagged with
// its kind. The ids and airline codes it needs are added to params here; DAT_BEG and DAT_END_NEXT
// must be bound by the caller.
QString TdmBsoObjMoveResult::MoveResultSQL(TPDList *orgList, TPDList *pdrList, TPDList *typeList,
                                           const QString &extraWhere, TPDList *airlineList, TSQLParams &params)
{
    // Built once and repeated in all four parts, so the airline codes are bound a single time
    // under names the parts share.
    const QString common = resultConditions({resultIdsIn(typeList, QStringLiteral("a.type_id")),
                                   resultOutMapper(Session())->GetAirlineFilter(airlineList, params), extraWhere});
    // The alias is a parameter because stock and arrivals are filtered by the pack's own holder,
    // while a written-off pack has none and is filtered by the holder of its parent d.
    // Organisation and sub-division must both match when both lists are given.
    const auto owners = [&](const QString &alias) {
        return resultConditions({resultIdsIn(orgList, alias + QStringLiteral(".org_id")), resultIdsIn(pdrList, alias + QStringLiteral(".pdr_id"))});
    };
    // The conditions that follow begin with " and ", while PresenceSQL puts its own " and " before
    // the whole text; the constant gives them something to attach to, even when no filter is set.
    const QString presenceCondition = QStringLiteral("1 = 1") + owners(QStringLiteral("a")) + common;

    QString arrivalProcess;
    QString arrivalJoin;
    const TObjectID extIn = GetBsoExtInFlowTypeID(Session());
    // Without this setting both the join and the process condition are left out, so arrivals by
    // documents of any process are counted.
    if (!extIn.isNull()) {
        BindID(params, QStringLiteral("BSO1"), extIn);
        arrivalJoin = ResultProcessJoin;
        arrivalProcess = QStringLiteral(" and p.flow_type_id = :BSO1");
    }
    const QString arrivals = QStringLiteral("select ") + resultMoveColumns(2)
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id") + arrivalJoin
        + QStringLiteral(" where ") + ResultInPeriod + arrivalProcess + owners(QStringLiteral("a")) + common;

    const QString processIn = resultWriteOffProcessIn(Session(), params);
    // A write-off is a child without a holder and without an issuing document, created in the
    // period by a document of a write-off process. Its numbers come from the child, its holder
    // from the parent.
    const QString writeOffs = QStringLiteral("select ") + resultMoveColumns(3)
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                         " join bso_obj d on d.obj_id = a.parent_id")
        + ResultProcessJoin + QStringLiteral(" where ") + ResultNoOwner + QStringLiteral(" and a.doc_out_id is null and ")
        + ResultInPeriod
        // no write-off process set: no row is a write-off
        + (processIn.isEmpty() ? QStringLiteral(" and 1 = 0") : QStringLiteral(" and ") + processIn)
        + owners(QStringLiteral("d")) + common;

    // Both stock parts use the same presence rule, at the start of the first day and at the start
    // of the day after the last. The order by type and then start number is required by
    // FoldMoveRows, which starts a new group whenever the type changes and joins write-offs only
    // with the one before.
    return TSQLpdBSOObj::PresenceSQL(resultMoveColumns(1), QStringLiteral("DAT_BEG"), presenceCondition)
        + QStringLiteral(" union all ") + arrivals + QStringLiteral(" union all ") + writeOffs
        + QStringLiteral(" union all ")
        + TSQLpdBSOObj::PresenceSQL(resultMoveColumns(4), QStringLiteral("DAT_END_NEXT"), presenceCondition)
        + QStringLiteral(" order by 5, 2, 7");
}

void TdmBsoObjMoveResult::OpenMoveResult(TPDList *orgList, TPDList *pdrList, TDateTime dateFrom, TDateTime dateTo,
                                         TPDList *typeList, const QString &extraWhere, TPDList *airlineList)
{
    TSQLParams params;
    bindResultDay(params, QStringLiteral("DAT_BEG"), dateFrom);
    bindResultDay(params, QStringLiteral("DAT_END_NEXT"), dateTo, 1);
    const QString sql = MoveResultSQL(orgList, pdrList, typeList, extraWhere, airlineList, params);
    OpenSQLWithParams(sql, QString(), params);
}

TpdBsoObjMoveResultList *TpdBsoObjMoveResultList::CreateMoveResult(TFWObject *owner, TPDList *orgList,
                                                                   TDateTime dateFrom, TDateTime dateTo,
                                                                   TPDList *pdrList, TPDList *typeList,
                                                                   TPDList *airlineList, const QString &extraWhere)
{
    auto list = std::make_unique<TpdBsoObjMoveResultList>(owner);
    list->SetPDClass(&TpdBsoObjMoveResult::staticMetaObject);
    // When the user declines, the caller gets an empty list, not a null pointer, and no query is
    // run.
    if (!BsoSummarySettingsConfirmed(list->Session()))
        return list.release();
    TdmBsoObjMoveResult *mapper = resultMoveMapper(list->Session());
    mapper->OpenMoveResult(orgList, pdrList, dateFrom, dateTo, typeList, extraWhere, airlineList);
    list->Fill(&TpdBsoObjMoveResult::staticMetaObject, mapper);
    list->FoldMoveRows();
    return list.release();
}

// Moves the four kinds of rows of a blank type side by side. Opening 100-199, closing 100-199,
// arrival 200-299 and closing 200-299 become two rows: the first with opening 100-199, arrival
// 200-299 and closing 100-199, the second with closing 200-299 only. The emptied rows are deleted.
void TpdBsoObjMoveResultList::FoldMoveRows()
{
    const int n = Count();
    // The roots of every write-off's parent, read in batches before the walk.
    TBsoPackRoots roots(Session());
    QList<TObjectID> parents;
    for (int i = 0; i < n; ++i)
        if (Items(i)->DocTypeForRep() == 3)
            parents << Items(i)->ParentId();
    roots.Prefetch(parents);
    // Hands each write-off its root now, so that RootID in the walk below runs no query.
    for (int i = 0; i < n; ++i)
        if (Items(i)->DocTypeForRep() == 3)
            Items(i)->SetKnownRoot(roots.Root(Items(i)->ParentId()));

    int opening = 0, arrival = 0, writeOff = 0, closing = 0;
    int lastWriteOff = -1;
    TObjectID groupType;
    for (int i = 0; i < n; ++i) {
        TpdBsoObjMoveResult *row = Items(i);
        // The first row is tested by index because its type could be null and equal the initial
        // groupType. Each kind's next free slot restarts at the group's first row; a slot advances
        // at most once per row, so it never passes the current row and never overwrites one not
        // yet read.
        if (i == 0 || row->BSOTypeId() != groupType) {
            groupType = row->BSOTypeId();
            opening = arrival = writeOff = closing = i;
            lastWriteOff = -1;
        }
        // Copied before anything is written, because the slot may be this very row and clearOwn
        // wipes the originals.
        const double start = row->StartNum();
        const double end = row->EndNum();
        const int count = row->Pcount();
        const auto clearOwn = [row] {
            row->SetStartNum(0);
            row->SetEndNum(0);
            row->SetPcount(0);
        };
        switch (row->DocTypeForRep()) {
        case 1: {
            TpdBsoObjMoveResult *slot = Items(opening++);
            // An opening row already in its place keeps its numbers; clearing it would lose them,
            // as opening stock uses the row's own fields.
            if (slot != row) {
                slot->SetStartNum(start);
                slot->SetEndNum(end);
                slot->SetPcount(count);
                clearOwn();
            }
            break;
        }
        case 2: {
            TpdBsoObjMoveResult *slot = Items(arrival++);
            slot->SetStartNumIn(start);
            slot->SetEndNumIn(end);
            slot->SetPcountIn(count);
            clearOwn();
            break;
        }
        case 3: {
            TpdBsoObjMoveResult *last = lastWriteOff >= 0 ? Items(lastWriteOff) : nullptr;
            const TObjectID root = row->RootID();
            // Continues the previous write-off when the numbers follow on and both come from the
            // same root pack: 100-109 and then 110-119 become 100-119 with count 20. Numbers are
            // stored as doubles, hence the rounding before comparing. Adjacent ranges from
            // different roots stay apart.
            if (last && std::llround(last->EndNumOut()) + 1 == std::llround(start) && last->RootID() == root) {
                last->SetEndNumOut(end);
                last->SetPcountOut(last->PcountOut() + count);
            } else {
                lastWriteOff = writeOff;
                TpdBsoObjMoveResult *slot = Items(writeOff++);
                slot->SetStartNumOut(start);
                slot->SetEndNumOut(end);
                slot->SetPcountOut(count);
                // The slot may have belonged to another pack, so it takes over this write-off's
                // parent. The root is set afterwards, since changing the parent forgets it; the
                // next write-off is compared with it.
                slot->SetParentId(row->ParentId());
                slot->SetKnownRoot(root);
            }
            clearOwn();
            break;
        }
        case 4: {
            TpdBsoObjMoveResult *slot = Items(closing++);
            slot->SetStartNumEnd(start);
            slot->SetEndNumEnd(end);
            slot->SetPcountEnd(count);
            clearOwn();
            break;
        }
        default:
            break;
        }
    }
    // Walks from the end because a deleted row leaves the list and shifts the ones after it. A row
    // survives if any of its four counts is not zero.
    for (int i = Count() - 1; i >= 0; --i) {
        TpdBsoObjMoveResult *row = Items(i);
        if (row->Pcount() == 0 && row->PcountIn() == 0 && row->PcountOut() == 0 && row->PcountEnd() == 0)
            delete row;
    }
    SetModified(false);
}

// --- write-off rows -----------------------------------------------------------------------------------

const QStringList &TpdBsoObjOutResult::CounterCodes()
{
    // The letters ТКТ of the sixth code are Cyrillic.
    static const QStringList codes {QStringLiteral("EXB 2к"),    QStringLiteral("MCO 2к"),
                                    QStringLiteral("TKT 2к"),    QStringLiteral("TKT 4к"),
                                    QStringLiteral("TKT 4к(а)"), QStringLiteral("ТКТ 4к(н)"),
                                    QStringLiteral("AWB")};
    return codes;
}

// The position of the code in CounterCodes is the index of its counter: "awb" with 50 adds 50 to
// counter 6, as case is ignored. An unknown code changes nothing and returns false. Reordering the
// codes therefore also reorders the counters.
bool TpdBsoObjOutResult::AddToCounter(const QString &codeSim, int count)
{
    const QStringList &codes = CounterCodes();
    for (int i = 0; i < codes.size(); ++i)
        if (codes.at(i).compare(codeSim, Qt::CaseInsensitive) == 0) {
            m_counters[i] += count;
            return true;
        }
    return false;
}

bool TpdBsoObjOutResult::AllCountersZero() const
{
    for (int c : m_counters)
        if (c != 0)
            return false;
    return true;
}

TdmBsoObjOutResult::TdmBsoObjOutResult(TDMSession *session) : TSQLpdBSOObj(session)
{
    // Several rows of one holder are merged into the first: never cached.
    CacheOnFetch = false;
}

// A null or empty list means no restriction. Otherwise the codes are bound as AK0, AK1 and so on;
// an entry that is not a TpdOrg still gets its parameter, with an empty text. The result starts
// with " and ", which resultConditions strips.
QString TdmBsoObjOutResult::GetAirlineFilter(TPDList *airlineList, TSQLParams &params)
{
    if (!airlineList || airlineList->Count() == 0)
        return QString();
    QStringList names;
    for (int i = 0; i < airlineList->Count(); ++i) {
        auto *airline = qobject_cast<TpdOrg *>(airlineList->Item(i));
        const QString code = airline ? airline->GetParamValue(QStringLiteral("KODDIGITAL")) : QString();
        const QString name = QStringLiteral("AK") + QString::number(i);
        BindText(params, name, code);
        names << QLatin1Char(':') + name;
    }
    return QStringLiteral(" and a.kod_avia in (") + names.join(QStringLiteral(", ")) + QStringLiteral(") ");
}

void TdmBsoObjOutResult::OpenOutResult(TPDList *orgList, TPDList *pdrList, TDateTime dateFrom, TDateTime dateTo,
                                       TPDList *molList, TPDList *airlineList)
{
    TSQLParams params;
    bindResultDay(params, QStringLiteral("DAT_BEG"), dateFrom);
    bindResultDay(params, QStringLiteral("DAT_END_NEXT"), dateTo, 1);
    // With neither write-off process set, the join and the condition are both dropped, and
    // ownerless children are taken whatever process their document belongs to. MoveResultSQL takes
    // none in that case.
    const QString processIn = resultWriteOffProcessIn(Session(), params);
    QStringList holders;
    // The holder lists are alternatives here: a pack is taken when its parent matches the
    // organisation, the sub-division or the person. The movement query requires organisation and
    // sub-division together.
    for (const QString &c : {resultIdsIn(orgList, QStringLiteral("d.org_id")), resultIdsIn(pdrList, QStringLiteral("d.pdr_id")),
                             resultIdsIn(molList, QStringLiteral("d.mol_id"))})
        if (!c.isEmpty())
            holders << c;
    // The count and type come from the written-off child, but the holder columns come from its
    // parent, so each row loads as if the former holder still had it. The order brings rows of one
    // holder together for FoldOutRows.
    const QString sql = QStringLiteral("select a.obj_id, a.pcount, a.type_id, d.mol_id, d.pdr_id, d.org_id"
                                       " from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                                       " join bso_obj d on d.obj_id = a.parent_id")
        + (processIn.isEmpty() ? QString() : ResultProcessJoin) + QStringLiteral(" where ") + ResultInPeriod
        + QStringLiteral(" and a.doc_out_id is null and ") + ResultNoOwner
        + resultConditions({GetAirlineFilter(airlineList, params), processIn, holders.join(QStringLiteral(" or "))})
        + QStringLiteral(" order by d.org_id, d.pdr_id, d.mol_id, a.type_id");
    OpenSQLWithParams(sql, QString(), params);
}

TpdBsoObjOutResultList *TpdBsoObjOutResultList::CreateOutResult(TFWObject *owner, TPDList *orgList,
                                                                TDateTime dateFrom, TDateTime dateTo,
                                                                TPDList *pdrList, TPDList *molList,
                                                                TPDList *airlineList)
{
    auto list = std::make_unique<TpdBsoObjOutResultList>(owner);
    list->SetPDClass(&TpdBsoObjOutResult::staticMetaObject);
    if (!BsoSummarySettingsConfirmed(list->Session()))
        return list.release();
    TdmBsoObjOutResult *mapper = resultOutMapper(list->Session());
    mapper->OpenOutResult(orgList, pdrList, dateFrom, dateTo, molList, airlineList);
    list->Fill(&TpdBsoObjOutResult::staticMetaObject, mapper);
    list->FoldOutRows();
    return list.release();
}

// Turns one row per pack into one row per holder with a counter per blank type: packs of 100 and
// 20 "TKT 4к" and one of 50 "AWB" give a single row with counters 120 and 50.
void TpdBsoObjOutResultList::FoldOutRows()
{
    TpdBsoObjOutResult *current = nullptr;
    // Walk a copy of the order: merged rows leave the list as they go.
    QList<TpdBsoObjOutResult *> rows;
    for (int i = 0; i < Count(); ++i)
        rows << Items(i);
    for (TpdBsoObjOutResult *row : rows) {
        const QString code = row->BSOTypeCodeSim();
        // Only neighbouring rows are compared, by person and organisation. The sub-division is not
        // compared, so neighbours differing only in it merge into the first one's row.
        if (!current || row->MolID() != current->MolID() || row->OrgID() != current->OrgID()) {
            current = row;
            current->AddToCounter(code, row->PCount());
            continue;
        }
        current->AddToCounter(code, row->PCount());
        // The row that carries the counters is never deleted in this walk, so current stays valid.
        delete row;
    }
    // Removes holders whose packs all have codes outside CounterCodes, since AddToCounter added
    // nothing for them.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->AllCountersZero())
            delete Items(i);
    SetModified(false);
}
