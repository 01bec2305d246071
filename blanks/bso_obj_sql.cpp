// The mapper of the old-model packs.
#include "bso_obj_sql.h"

#include "bso_doc.h"
#include "bso_obj.h"
#include "bso_type.h"

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// Blank numbers are whole numbers held as floats: they are compared as whole numbers.
void bindNumber(TSQLParams &params, const QString &name, double value)
{
    // Rounds to the nearest whole number, so a float that drifted to 1000.9999999 binds as 1001
    // and still meets both ends of a range.
    BindFloat(params, name, std::round(value));
}

// A date as the whole day, or the day after it.
void bindDay(TSQLParams &params, const QString &name, TDateTime date, int daysAfter = 0)
{
    // Floor drops the time of day before the days are added: 45000.75 with daysAfter 1 becomes
    // 45001.0, the midnight that ends that day.
    BindDateTime(params, name, TDateTime(std::floor(date.value) + daysAfter));
}

// An id compared with "<>": a missing id binds 0, so that every row differs from it.
void bindOtherId(TSQLParams &params, const QString &name, TObjectID id)
{
    // In SQL a comparison with null is neither true nor false, so a null bound to "<>" would
    // reject each row instead of accepting it.
    BindFloat(params, name, id.toDouble());
}

// Both ends belong to the range: a pack 100 to 199 holds 100 and 199 but not 200. The text needs
// the pack aliased as a and NUM bound with bindNumber.
const QString RangeHolds = QStringLiteral("a.start_num <= :NUM and a.end_num >= :NUM");

// " and (condition)" for each condition given.
QString conditions(const QStringList &list)
{
    // The result starts with " and ", so it has to follow a condition already in the where clause.
    // Blank entries drop out, which lets callers pass optional filters without testing them. The
    // brackets keep an "or" inside one condition from breaking up the chain: {"x", "", "y or z"}
    // gives " and (x) and (y or z)".
    QString sql;
    for (const QString &c : list)
        if (!c.trimmed().isEmpty())
            sql += QStringLiteral(" and (") + c + QLatin1Char(')');
    return sql;
}

// "column in (ids)", the ids written as numbers only; empty for an empty list.
QString inList(const QString &column, const QList<TObjectID> &ids)
{
    // "in ()" is not valid SQL. The empty string is later dropped by conditions(), so an empty
    // list means no filter rather than no rows.
    if (ids.isEmpty())
        return QString();
    QStringList numbers;
    for (const TObjectID &id : ids)
        numbers << IDToStr(id);
    // The ids go into the text because their count varies, so this condition needs no binds of its
    // own.
    return column + QStringLiteral(" in (") + SQLNumberList(numbers) + QLatin1Char(')');
}

// The period binds: its first day, its last day and the day after it.
void bindPeriod(TSQLParams &params, TDateTime endDate, TDateTime startDate)
{
    // The end date comes before the start date in the arguments, as in the period methods below.
    // For 1 to 31 March the binds are 1 March, 31 March and 1 April, each at midnight.
    bindDay(params, QStringLiteral("DAT_BEG"), startDate);
    bindDay(params, QStringLiteral("DAT_END"), endDate);
    // An upper bound compared with "<", so that a row stamped 31 March 17:30 still falls in a
    // period that ends on 31 March.
    bindDay(params, QStringLiteral("DAT_END_NEXT"), endDate, 1);
}

// Begins with the operator because within() puts the column in front; %1 takes the same column for
// the upper bound.
const QString WithinPeriod = QStringLiteral(" >= :DAT_BEG and %1 < :DAT_END_NEXT");
QString within(const QString &column)
{
    // For "a.dat_create" this gives "a.dat_create >= :DAT_BEG and a.dat_create < :DAT_END_NEXT", a
    // range closed at the start and open at the end.
    return column + WithinPeriod.arg(column);
}

// True when at least one of the three holder columns is set. PresenceSQL and OpenByNumberAt spell
// out the same test in their own text, so a change here has to be made there too.
const QString HasHolder = QStringLiteral("not (a.mol_id is null and a.pdr_id is null and a.org_id is null)");
// The pack was created by the document it arrived with.
const QString OwnArrival = QStringLiteral("a.doc_in_id = a.doc_create_id");
// Reads the two persons of document b, so the query must join a document under that alias. It
// holds as soon as one of the two persons is missing.
const QString NotBetweenPersons = QStringLiteral("not (b.mol_src_id is not null and b.mol_tgt_id is not null)");
const QString NoPdr = QStringLiteral("a.pdr_id is null");
const QString WithPdr = QStringLiteral("a.pdr_id is not null");

// Arrivals of the period: the packs a created in it by their own arrival document b (not in work,
// or a issued at the end date or later), at the organisation level (a holder, no sub-division)
// or at the sub-division level.
QString arrivalsSQL(const QString &columns, bool pdrLevel, const QStringList &more)
{
    // Both levels end up requiring a person or an organisation. At the sub-division level a pack
    // with nothing but pdr_id set is left out; at the organisation level NoPdr turns HasHolder
    // into the same demand.
    const QStringList level = pdrLevel
        ? QStringList {QStringLiteral("not (a.mol_id is null and a.pdr_id is not null and a.org_id is null)"), WithPdr}
        : QStringList {HasHolder, NoPdr};
    // The "or" on dat_out is bracketed, so the level, the period and the extra conditions apply to
    // both of its branches. The text uses DAT_BEG, DAT_END and DAT_END_NEXT, which bindPeriod
    // supplies together.
    return QStringLiteral("select ") + columns
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                         " where (coalesce(b.status, 0) <> 1 or a.dat_out >= :DAT_END)")
        + conditions(level + QStringList {within(QStringLiteral("a.dat_create")), OwnArrival} + more);
}

// Issues of the period: the issued children a (created by their own arrival document b, not in
// work) of parents c issued in the period; the holder columns are the parent's.
QString issuesSQL(const QString &columns, const QStringList &more)
{
    // Both the parent's issue date and the child's creation date must lie in the period. A parent
    // split into three pieces can give three rows, each with the child's own numbers and sums. The
    // inner join on c drops packs that have no parent.
    return QStringLiteral("select ") + columns
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                         " join bso_obj c on c.obj_id = a.parent_id where coalesce(b.status, 0) <> 1")
        + conditions(QStringList {within(QStringLiteral("c.dat_out")), within(QStringLiteral("a.dat_create")), OwnArrival}
                     + more);
}

} // namespace

// The cast is unchecked, so the object passed in must be a TpdBSOObj. Queries that feed this
// method have to return the columns under the names read here, which is why the report queries
// alias their id and label.
void TSQLpdBSOObj::LoadFields(TPDObject *object)
{
    // The order matters: the setters' effects run as each value arrives, and the stored sums
    // come last. The blank type comes after the airline code and brings its own.
    auto *pack = static_cast<TpdBSOObj *>(object);
    pack->SetControl(GetInteger(QStringLiteral("control")));
    pack->SetKodAvia(GetString(QStringLiteral("kod_avia")));
    pack->SetStartNum(GetFloat(QStringLiteral("start_num")));
    pack->SetEndNum(GetFloat(QStringLiteral("end_num")));
    pack->SetDatCreate(GetDateTime(QStringLiteral("dat_create")));
    pack->SetDatIn(GetDateTime(QStringLiteral("dat_in")));
    pack->SetDatOut(GetDateTime(QStringLiteral("dat_out")));
    pack->SetDocInId(GetObjectID(QStringLiteral("doc_in_id")));
    pack->SetDocCreateID(GetObjectID(QStringLiteral("doc_create_id")));
    pack->SetDocOutID(GetObjectID(QStringLiteral("doc_out_id")));
    pack->SetParentID(GetObjectID(QStringLiteral("parent_id")));
    pack->SetBSOTypeID(GetObjectID(QStringLiteral("type_id")));
    pack->SetPdrID(GetObjectID(QStringLiteral("pdr_id")));
    pack->SetMolID(GetObjectID(QStringLiteral("mol_id")));
    pack->SetOrgID(GetObjectID(QStringLiteral("org_id")));
    pack->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    pack->SetRange(GetString(QStringLiteral("range")));
    pack->SetFlowHistory(GetString(QStringLiteral("flow_history")));
    // The count is stored as a float. Rounding instead of cutting keeps a stored 99.9999 at 100.
    pack->SetPCount(int(std::lround(GetFloat(QStringLiteral("pcount")))));
    pack->SetKurs(GetFloat(QStringLiteral("kurs")));
    pack->SetNds(GetFloat(QStringLiteral("nds")));
    pack->SetPSumCur(GetFloat(QStringLiteral("psum_cur")));
    pack->SetPSumNde(GetFloat(QStringLiteral("psum_nde")));
    pack->SetPSumNdsCur(GetFloat(QStringLiteral("psum_nds_cur")));
    pack->SetPSumNdsNde(GetFloat(QStringLiteral("psum_nds_nde")));
    pack->SetPSumCurErr(GetFloat(QStringLiteral("psum_cur_err")));
    pack->SetPSumNdeErr(GetFloat(QStringLiteral("psum_nde_err")));
    pack->SetPSumNdsCurErr(GetFloat(QStringLiteral("psum_nds_cur_err")));
    pack->SetPSumNdsNdeErr(GetFloat(QStringLiteral("psum_nds_nde_err")));
    // ReportColumns adds this column when it is given a label; it carries the section title of a
    // report row, not stored data of the pack.
    pack->SetDocTypeForRep(GetString(QStringLiteral("doc_type_for_rep")));
}

// Also takes owner and changetime from the object, which LoadFields does not set. A new stored
// field has to be added to both methods, or it is lost on one of the two ways.
void TSQLpdBSOObj::SaveFields(TPDObject *object)
{
    // The column order of INSERT and UPDATE; doc_type_for_rep is never written.
    auto *pack = static_cast<TpdBSOObj *>(object);
    SetInteger(QStringLiteral("control"), pack->Control());
    SetString(QStringLiteral("kod_avia"), pack->KodAvia());
    SetFloat(QStringLiteral("start_num"), pack->StartNum());
    SetFloat(QStringLiteral("end_num"), pack->EndNum());
    SetDateTime(QStringLiteral("dat_create"), pack->DatCreate());
    SetObjectID(QStringLiteral("doc_create_id"), pack->DocCreateID());
    SetDateTime(QStringLiteral("dat_out"), pack->DatOut());
    SetObjectID(QStringLiteral("doc_out_id"), pack->DocOutID());
    SetFloat(QStringLiteral("pcount"), pack->PCount());
    SetObjectID(QStringLiteral("type_id"), pack->BSOTypeID());
    SetFloat(QStringLiteral("psum_nde"), pack->PSumNde());
    SetObjectID(QStringLiteral("currency_id"), pack->CurrencyID());
    SetFloat(QStringLiteral("psum_cur"), pack->PSumCur());
    SetFloat(QStringLiteral("kurs"), pack->Kurs());
    SetObjectID(QStringLiteral("parent_id"), pack->ParentID());
    SetObjectID(QStringLiteral("pdr_id"), pack->PdrID());
    SetObjectID(QStringLiteral("mol_id"), pack->MolID());
    SetFloat(QStringLiteral("psum_nds_cur"), pack->PSumNdsCur());
    SetFloat(QStringLiteral("psum_nds_nde"), pack->PSumNdsNde());
    // Text longer than RangeSize is cut without notice, so the stored value can be shorter than
    // the one the object still holds.
    SetString(QStringLiteral("range"), pack->Range().left(TpdBSOObj::RangeSize));
    SetFloat(QStringLiteral("psum_cur_err"), pack->PSumCurErr());
    SetFloat(QStringLiteral("psum_nde_err"), pack->PSumNdeErr());
    SetFloat(QStringLiteral("psum_nds_cur_err"), pack->PSumNdsCurErr());
    SetFloat(QStringLiteral("psum_nds_nde_err"), pack->PSumNdsNdeErr());
    SetString(QStringLiteral("flow_history"), pack->FlowHistory());
    SetString(QStringLiteral("owner"), pack->Owner());
    SetDateTime(QStringLiteral("changetime"), pack->ChangeTime());
    SetFloat(QStringLiteral("nds"), pack->Nds());
    SetDateTime(QStringLiteral("dat_in"), pack->DatIn());
    SetObjectID(QStringLiteral("doc_in_id"), pack->DocInId());
    SetObjectID(QStringLiteral("org_id"), pack->OrgID());
}

// Asks the session for the mappers of the five classes a pack refers to by id: its blank type,
// person, sub-division, currency and documents.
void TSQLpdBSOObj::PrepareReferences()
{
    // Asking for one of these mappers may lead back here. The flag makes such a nested call return
    // at once, which ends the recursion.
    if (m_preparing)
        return;
    m_preparing = true;
    for (const QMetaObject *cls : {&TpdBSOType::staticMetaObject, &TpdMol::staticMetaObject, &TpdPdr::staticMetaObject,
                                   &TpdCurrency::staticMetaObject, &TpdBSODoc::staticMetaObject})
        GetDMObject(Session(), cls, true);
    m_preparing = false;
}

// Passes no query, in contrast to noRows(), so the result goes to the mapper's own dataset, from
// which the packs are then fetched.
void TSQLpdBSOObj::open(const QString &sql, const TSQLParams &params)
{
    OpenSQLWithParams(sql, QString(), params);
}

// Runs on a query of its own instead of the mapper's dataset. Being at the end right after opening
// means that not one row matched, so nothing needs to be fetched or counted.
bool TSQLpdBSOObj::noRows(const QString &sql, const TSQLParams &params)
{
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(sql, QString(), params, query.get());
    const bool none = query->Eof();
    query->Close();
    return none;
}

// --- the building blocks of the report queries --------------------------------------------------

QString TSQLpdBSOObj::ReportColumns(const QString &idExpression, const QString &holderAlias, const QString &label)
{
    // Callers sort by position, so the order here is part of the contract: 3 is start_num, 5
    // dat_in, 21 changetime and 26 the label. The repeated dat_create counts as a position too;
    // removing it would shift each later one. The holder columns come from holderAlias, so an
    // issue can show the parent's holder beside the child's numbers.
    const QString h = holderAlias + QLatin1Char('.');
    QString columns = idExpression
        + QStringLiteral(" as obj_id, a.kod_avia, a.start_num, a.end_num, a.dat_in, a.dat_create, a.dat_create,"
                         " a.dat_out, a.pcount, a.type_id, a.psum_nde, a.currency_id, a.psum_cur, a.kurs, a.doc_in_id,"
                         " a.doc_create_id, a.doc_out_id, a.nds, a.range, a.owner, a.changetime, ")
        + h + QStringLiteral("org_id, ") + h + QStringLiteral("pdr_id, ") + h + QStringLiteral("mol_id, a.parent_id");
    // Without a label there is no column 26, so "order by 3, 26" works only for labelled queries.
    // The parts of a union must agree on having one.
    if (!label.isEmpty())
        columns += QStringLiteral(", ") + label + QStringLiteral(" as doc_type_for_rep");
    return columns;
}

// Selects the packs held at the first moment of the bound day. A pack counts if it was created
// earlier and either is still unissued, or its issuing document is in work, or it was issued on
// that day or later. A pack created on 5 March and issued on 20 March by a finished document is
// present for 10 March and absent for 1 April.
QString TSQLpdBSOObj::PresenceSQL(const QString &columns, const QString &dateParam, const QString &condition)
{
    // The parameter name is used twice in the text but bound once. To get the stock at the end of
    // a day, bind the day after it, as the closing balances do with DAT_END_NEXT.
    const QString day = QLatin1Char(':') + dateParam;
    QString sql = QStringLiteral("select ") + columns
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                         " where not (a.mol_id is null and a.pdr_id is null and a.org_id is null)"
                         " and a.dat_create < ")
        + day
        + QStringLiteral(" and ((coalesce(b.status, 0) <> 1 and (a.doc_out_id is null"
                         " or exists (select 1 from bso_doc bo where bo.doc_id = a.doc_out_id and bo.status = 1)))"
                         " or a.dat_out >= ")
        + day + QLatin1Char(')');
    // The brackets keep an "or" in the caller's condition from letting in packs that fail the
    // presence test. The condition may use the aliases a and b.
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + condition + QLatin1Char(')');
    return sql;
}

// --- the pack queries ---------------------------------------------------------------------------

bool TSQLpdBSOObj::IsRangeFreeQuery(TpdBSOObj *pack)
{
    // Looks for an unissued pack of the same code that shares a number with this one. For a new
    // range 100 to 199 the first test finds 150 to 250, the second 50 to 120 and the third 1 to
    // 500, which has neither end inside the new range. 199 to 300 clashes, 200 to 299 does not.
    TSQLParams params;
    BindText(params, QStringLiteral("KOD_AVIA"), pack->KodAvia());
    // Keeps a stored pack from clashing with itself when it is checked again after an edit.
    bindOtherId(params, QStringLiteral("OBJ_ID"), pack->GetID());
    bindNumber(params, QStringLiteral("START_NUM"), pack->StartNum());
    bindNumber(params, QStringLiteral("END_NUM"), pack->EndNum());
    return noRows(QStringLiteral("select obj_id from bso_obj where doc_out_id is null and kod_avia = :KOD_AVIA"
                                 " and obj_id <> :OBJ_ID and ((start_num >= :START_NUM and start_num <= :END_NUM)"
                                 " or (end_num >= :START_NUM and end_num <= :END_NUM)"
                                 " or (start_num <= :START_NUM and end_num >= :END_NUM))"),
                  params);
}

// A child counts as issued once it has an issuing document. A pack without children gives true as
// well.
bool TSQLpdBSOObj::HasNoIssuedChildrenQuery(TObjectID packId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("ID"), packId);
    return noRows(QStringLiteral("select obj_id from bso_obj where parent_id = :ID and doc_out_id is not null"),
                  params);
}

// The document's status is not tested, so packs of a document still in work are found too, as are
// those issued since.
void TSQLpdBSOObj::OpenByDocCreate(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("ID"), docId);
    open(SelectSQL() + QStringLiteral(" where doc_create_id = :ID order by obj_id"), params);
}

// Direct children only; pieces split from those children have to be opened through them in turn.
void TSQLpdBSOObj::OpenChildren(TObjectID packId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("ID"), packId);
    open(SelectSQL() + QStringLiteral(" where parent_id = :ID order by start_num"), params);
}

// Finds the pieces of a pack that documents other than docId have already issued. With an empty
// docId the bound 0 excludes none of the issued pieces.
void TSQLpdBSOObj::OpenByParentIssuedElsewhere(TObjectID parentId, TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("PARENT_ID"), parentId);
    bindOtherId(params, QStringLiteral("DOC_ID"), docId);
    open(SelectSQL()
             + QStringLiteral(" where parent_id = :PARENT_ID and doc_out_id is not null and doc_out_id <> :DOC_ID"
                              " order by start_num"),
         params);
}

// rangeCondition closes the statement and therefore brings its own "order by". It is joined
// without brackets, so it must be a plain chain of "and", and it should use both START_NUM and
// END_NUM, which are bound here.
void TSQLpdBSOObj::openInStock(const QString &kodAvia, double startNum, double endNum, TObjectID docId,
                               const QString &rangeCondition)
{
    // The packs a in stock of the code, joined to their creating document b, which is not in work
    // or is the given one.
    TSQLParams params;
    // The given document is let through while in work, so that it can find the packs it created
    // itself.
    bindOtherId(params, QStringLiteral("DOC_ID"), docId);
    BindText(params, QStringLiteral("KOD_AVIA"), kodAvia);
    bindNumber(params, QStringLiteral("START_NUM"), startNum);
    bindNumber(params, QStringLiteral("END_NUM"), endNum);
    open(QStringLiteral("select a.* from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                        " where (coalesce(b.status, 0) <> 1 or b.doc_id = :DOC_ID) and a.doc_out_id is null"
                        " and a.kod_avia = :KOD_AVIA and ")
             + rangeCondition,
         params);
}

// One pack must hold the whole range: 100 to 199 is found for 120 to 130, but not for 190 to 210.
void TSQLpdBSOObj::OpenContaining(const QString &kodAvia, double startNum, double endNum, TObjectID docId)
{
    openInStock(kodAvia, startNum, endNum, docId,
                QStringLiteral("a.start_num <= :START_NUM and a.end_num >= :END_NUM order by a.obj_id"));
}

// One shared number is enough: 100 to 199 is found for 190 to 210, since 100 <= 210 and 199 >=
// 190. The ends are compared crosswise, which also covers a pack lying wholly inside the range.
void TSQLpdBSOObj::OpenOverlapping(const QString &kodAvia, double startNum, double endNum, TObjectID docId)
{
    openInStock(kodAvia, startNum, endNum, docId,
                QStringLiteral("a.start_num <= :END_NUM and a.end_num >= :START_NUM order by a.start_num"));
}

// " and a.kod_avia = :KOD_AVIA" bound, or nothing for an empty code.
static QString ofKodAvia(TSQLParams &params, const QString &kodAvia)
{
    // The text and its bind are added together or not at all, so the query never names a parameter
    // that has no value.
    if (kodAvia.trimmed().isEmpty())
        return QString();
    BindText(params, QStringLiteral("KOD_AVIA"), kodAvia.trimmed());
    return QStringLiteral(" and a.kod_avia = :KOD_AVIA");
}

// Offers the packs a holder can issue: those not created by this document and with an empty range,
// plus the parents of pieces this document has already created. The second group keeps a saved
// document's own packs in the list when it is opened again.
void TSQLpdBSOObj::OpenForIssue(bool byOrg, TObjectID orgId, TObjectID pdrId, TObjectID molId, TObjectID docId,
                                TDateTime date)
{
    TSQLParams params;
    bindOtherId(params, QStringLiteral("DOC_ID"), docId);
    // Packs that arrived at any hour of the document's date are included: for 10 March 15:00 the
    // bound is 11 March at midnight, compared with "<".
    bindDay(params, QStringLiteral("DAT_NEXT"), date, 1);
    QString holder;
    if (byOrg) {
        BindID(params, QStringLiteral("ORG_ID"), orgId);
        holder = QStringLiteral("a.org_id = :ORG_ID");
    } else {
        // Both must match. SQL equality is not true for null, so a pack lacking either the
        // sub-division or the person is not offered on this branch.
        BindID(params, QStringLiteral("PDR_ID"), pdrId);
        BindID(params, QStringLiteral("MOL_ID"), molId);
        holder = QStringLiteral("a.pdr_id = :PDR_ID and a.mol_id = :MOL_ID");
    }
    open(QStringLiteral("select a.* from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id where ") + holder
             + QStringLiteral(" and ((a.doc_create_id <> :DOC_ID and coalesce(a.range, '') = '')"
                              " or a.obj_id in (select c.parent_id from bso_obj c where c.doc_create_id = :DOC_ID))"
                              " and coalesce(b.status, 0) <> 1 and a.dat_in < :DAT_NEXT"
                              " order by a.kod_avia, a.start_num"),
         params);
}

// A root has no parent, so this finds the packs from which splitting starts. With an empty code,
// packs of different codes that hold the same number can all come back.
void TSQLpdBSOObj::OpenRootsByNumber(double number, const QString &kodAvia)
{
    TSQLParams params;
    bindNumber(params, QStringLiteral("NUM"), number);
    // ofKodAvia adds its bind while the text is being built. open() takes the parameters by
    // reference and reads them after its arguments are ready, so it sees that bind.
    open(QStringLiteral("select a.* from bso_obj a where a.parent_id is null and ") + RangeHolds
             + ofKodAvia(params, kodAvia) + QStringLiteral(" order by a.obj_id"),
         params);
}

// Lists the packs that held the number in the order they arrived, issued ones included. The join
// goes through the arrival document, not the creating one, so a pack whose arrival is still in
// work is left out.
void TSQLpdBSOObj::OpenNumberHistory(double number, const QString &kodAvia)
{
    TSQLParams params;
    bindNumber(params, QStringLiteral("NUM"), number);
    open(QStringLiteral("select a.*, a.obj_id as id from bso_obj a join bso_doc b on b.doc_id = a.doc_in_id"
                        " where coalesce(b.status, 0) <> 1 and ")
             + RangeHolds + ofKodAvia(params, kodAvia) + QStringLiteral(" order by a.dat_in, a.obj_id"),
         params);
}

void TSQLpdBSOObj::OpenByNumberAt(const QString &kodAvia, double number, TDateTime date)
{
    TSQLParams params;
    // Binding the next day makes this the state at the end of the given day: a pack created that
    // day counts, one issued that day by a finished document does not.
    bindDay(params, QStringLiteral("PRESENCE_DAT"), date, 1);
    BindText(params, QStringLiteral("KOD_AVIA"), kodAvia);
    bindNumber(params, QStringLiteral("NUM"), number);
    // The packs present on the day that hold the number, in three parts that the indexes find
    // without reading the packs earlier splits left behind (a split pack keeps its whole range,
    // every earlier piece starts below the number and the pieces share their document): the
    // packs not issued, by the end of their range; the packs issued after the day, by their
    // issue date; the packs on an issuing document still open, through that document. The
    // "+ 0" and "|| ''" keep the optimizer off the indexes that would read every piece.
    const QString range = QStringLiteral(" = :KOD_AVIA and a.start_num + 0 <= :NUM and a.end_num >= :NUM"
                                         " and not (a.mol_id is null and a.pdr_id is null and a.org_id is null)"
                                         " and a.dat_create < :PRESENCE_DAT");
    // The shared text starts with the "=", so it can follow either the plain column or the "|| ''"
    // form used in the third part.
    const QString held = QStringLiteral(" a.kod_avia") + range;
    // Ends with "where", so the conditions of each part must follow it directly.
    const QString created = QStringLiteral(" join bso_doc b on b.doc_id = a.doc_create_id + 0 where");
    // The parts cannot overlap: the first takes packs without an issuing document, the second
    // those issued after the day, the third those with an earlier or empty issue date. That is why
    // "union all" brings no duplicates. Together they select by the same rule as PresenceSQL, so
    // the two have to be changed together.
    open(QStringLiteral("select * from (select a.* from bso_obj a") + created + held
             + QStringLiteral(" and a.doc_out_id is null and (coalesce(b.status, 0) <> 1 or a.dat_out >= :PRESENCE_DAT)"
                              " union all select a.* from bso_obj a")
             + created + held
             + QStringLiteral(" and a.doc_out_id is not null and a.dat_out >= :PRESENCE_DAT"
                              " union all select a.* from bso_doc bo join bso_obj a on a.doc_out_id = bo.doc_id")
             + created + QStringLiteral(" bo.status = 1 and a.kod_avia || ''") + range
             + QStringLiteral(" and coalesce(b.status, 0) <> 1"
                              " and (a.dat_out is null or a.dat_out < :PRESENCE_DAT)) p order by p.obj_id"),
         params);
}

// Finds pieces dated earlier than the issue of the pack they came from. A parent without an issue
// date gives no row, because the comparison with null is not true.
void TSQLpdBSOObj::OpenChildBeforeParentOut()
{
    open(QStringLiteral("select a.* from bso_obj a join bso_obj b on a.parent_id = b.obj_id"
                        " where a.dat_create < b.dat_out order by a.obj_id"),
         TSQLParams());
}

void TSQLpdBSOObj::OpenPresenceByKodAvia(const QString &kodAvia, TDateTime date)
{
    TSQLParams params;
    // Binds the day itself, so this is the stock at the start of the day, whereas OpenByNumberAt
    // gives the stock at its end.
    bindDay(params, QStringLiteral("PRESENCE_DAT"), date);
    BindText(params, QStringLiteral("KOD_AVIA"), kodAvia);
    // The reports built here select the constant 0 as obj_id, so their rows do not carry the id of
    // a stored pack.
    open(PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a")), QStringLiteral("PRESENCE_DAT"),
                     QStringLiteral("a.kod_avia = :KOD_AVIA"))
             + QStringLiteral(" order by 3"),
         params);
}

// Finds the person's packs that are neither issued nor given a range. It goes by the issue date,
// not by the issuing document as openInStock does. An empty typeId leaves the type open.
void TSQLpdBSOObj::OpenFreeByMol(TObjectID molId, TObjectID typeId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("MOL_ID"), molId);
    // The zero date (30.12.1899) stands for "not issued" in older rows: compared as a date.
    AddParam(params, QStringLiteral("ZERO_DAT"), TFieldType::DateTime, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QString sql = SelectSQL()
        + QStringLiteral(" where mol_id = :MOL_ID and (dat_out is null or dat_out = :ZERO_DAT)"
                         " and (range is null or range = '')");
    // The bind and its condition stay under one test, so the parameter exists exactly when the
    // text names it.
    if (!typeId.isNull()) {
        BindID(params, QStringLiteral("TYPE_ID"), typeId);
        sql += QStringLiteral(" and type_id = :TYPE_ID");
    }
    open(sql + QStringLiteral(" order by kod_avia, start_num"), params);
}

// Applies no test of stock or status, so a split pack and the pieces made from it can both be
// returned for one number.
void TSQLpdBSOObj::OpenByKodAviaAndNumber(const QString &kodAvia, double number)
{
    TSQLParams params;
    BindText(params, QStringLiteral("KOD_AVIA"), kodAvia);
    bindNumber(params, QStringLiteral("NUM"), number);
    open(QStringLiteral("select a.* from bso_obj a where a.kod_avia = :KOD_AVIA and ") + RangeHolds
             + QStringLiteral(" order by a.obj_id"),
         params);
}

// The code is not tested, so packs of different codes with the same number come back together.
void TSQLpdBSOObj::OpenByNumber(double number)
{
    TSQLParams params;
    bindNumber(params, QStringLiteral("NUM"), number);
    open(QStringLiteral("select a.* from bso_obj a where ") + RangeHolds + QStringLiteral(" order by a.obj_id"),
         params);
}

// Works in two steps: find the latest arrival date among the packs of the code that hold the
// number, then open the packs present at the end of that day.
void TSQLpdBSOObj::OpenByNumberAtLastArrival(const QString &kodAvia, double number)
{
    TSQLParams params;
    BindText(params, QStringLiteral("KOD_AVIA"), kodAvia);
    bindNumber(params, QStringLiteral("NUM"), number);
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select max(a.dat_in) from bso_obj a where a.kod_avia = :KOD_AVIA and ")
                          + RangeHolds,
                      QString(), params, query.get());
    // "max" over no rows still returns one row, holding null. The test for null below is therefore
    // what detects that there is no pack, not the end of the query.
    const QVariant latest = query->Eof() ? QVariant() : query->FieldValue(0);
    query->Close();
    if (latest.isNull()) {
        // No pack ever held the number: the fetch that follows finds no row.
        Dataset()->Close();
        return;
    }
    // The time of the arrival does not matter: OpenByNumberAt cuts it off and counts the whole
    // day.
    OpenByNumberAt(kodAvia, number, TDateTime::fromDateTime(latest.toDateTime()));
}

// --- locks ----------------------------------------------------------------------------------------

TObjectID TSQLpdBSOObj::StoredDocOutID(TObjectID packId)
{
    // Reads the column from the database instead of trusting a loaded object, which may be older
    // than the row. A pack that has no row gives an empty id.
    TSQLParams params;
    BindID(params, QStringLiteral("ID"), packId);
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select doc_out_id from bso_obj where obj_id = :ID"), QString(), params, query.get());
    const TObjectID stored = query->Eof() ? TObjectID() : VariantToObjectID(query->FieldValue(0));
    query->Close();
    return stored;
}

// The blank type rows serve as the lock for the whole code: two callers working on packs of one
// code meet on the same rows. It takes hold only where bso_type has rows for the code.
void TSQLpdBSOObj::LockKodAvia(const QString &kodAvia)
{
    auto *sd = qobject_cast<TSDSession *>(Session());
    // A session of another kind has no lock clause to offer, so the method returns without
    // locking.
    if (!sd)
        return;
    NotifySQLMonitor(sd, QStringLiteral("Lock bso_type ") + kodAvia);
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    // Rows are locked as they are fetched: every row of the code is read.
    query->SetSQL(QStringLiteral("select type_id from bso_type where kod_avia = :KOD_AVIA") + sd->LockClause());
    query->SetParamValue(QStringLiteral("KOD_AVIA"), kodAvia);
    // Each framework error, on opening or on a later fetch, is reported with the one "locked"
    // text. The query is closed first, before the new error leaves the method.
    try {
        query->Open();
        while (!query->Eof())
            query->Next();
    } catch (const EFWError &) {
        query->Close();
        throw EFWError(LockTexts().Locked);
    }
    query->Close();
}

// --- the report queries --------------------------------------------------------------------------

QString TSQLpdBSOObj::Label(const QString &text) const
{
    // The text is set between the quotes as it stands, so it must not contain an apostrophe; the
    // labels passed in here are constants that have none.
    const QString literal = QLatin1Char('\'') + text + QLatin1Char('\'');
    // Labels differ in length from one part of a union to the next. The cast gives them one common
    // type, so a label may have at most 50 characters.
    if (qobject_cast<TSDIBSession *>(Session()))
        return QStringLiteral("cast(") + literal + QStringLiteral(" as varchar(50))");
    return literal;
}

// Turns a filter written for the pack a into one for its parent c, because in an issue the giver
// is the parent. "a.mol_id = 5 and A.org_id = 7" becomes "c.mol_id = 5 and c.org_id = 7". The
// look-behind leaves an "a." alone when a letter, digit, underscore or dot stands before it, as in
// "data.x".
QString TSQLpdBSOObj::OnParent(const QString &where)
{
    // Every column prefix "a." (a whole word, any case), not only the first.
    static const QRegularExpression pack(QStringLiteral("(?<![\\w.])a\\."),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    // replace() edits the string in place, so it works on a copy and the caller's filter stays as
    // it was.
    QString text = where;
    return text.replace(pack, QStringLiteral("c."));
}

namespace {
// The leading digits are part of the sort: ordering by the label puts the rows of one start number
// in the order opening balance, arrival, issue, closing balance.
const QString RestAtStart = QStringLiteral("1. Остаток на начало периода");
const QString Arrival = QStringLiteral("2. Поступление");
const QString Issue = QStringLiteral("3. Выбытие");
const QString RestAtEnd = QStringLiteral("4. Остаток на конец периода");
} // namespace

// Joins five parts into one list: opening balance, two kinds of arrival, issues and closing
// balance. Mode 0 leaves out moves between two persons among both arrivals and issues, mode 1
// leaves out none, and other modes leave them out among arrivals only. The filter must address the
// pack as a.
QString TSQLpdBSOObj::MovementSQL(const QString &where, int mode) const
{
    const QStringList arrivalExtra = mode != 1 ? QStringList {NotBetweenPersons} : QStringList();
    const QStringList issueExtra = mode == 0 ? QStringList {NotBetweenPersons} : QStringList();
    const QString arrivalColumns = ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(Arrival));
    // Arrivals, and the packs whose issuing document is still in work, under the same conditions.
    const QString arrivals = QStringLiteral("select ") + arrivalColumns
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                         " where (coalesce(b.status, 0) <> 1 or a.dat_out >= :DAT_END)")
        + conditions(QStringList {HasHolder, within(QStringLiteral("a.dat_create")), OwnArrival, where} + arrivalExtra);
    // Here b is the issuing document, not the creating one, so the test on two persons looks at
    // the issue. A pack can also qualify as a normal arrival; both parts use the same columns and
    // label, so "union" merges the two equal rows.
    const QString arrivalsInWork = QStringLiteral("select ") + arrivalColumns
        + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_out_id where b.status = 1")
        + conditions(QStringList {HasHolder, within(QStringLiteral("a.dat_create")), OwnArrival, where} + arrivalExtra);
    const QString issues = issuesSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("c"), Label(Issue)),
                                     QStringList {OnParent(where)} + issueExtra);
    // The opening balance is taken before the first day and the closing one before the day after
    // the last, so the moves of both end days lie between them. Positions 3 and 26 are the start
    // number and the label.
    return PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(RestAtStart)),
                       QStringLiteral("DAT_BEG"), where)
        + QStringLiteral(" union ") + arrivals + QStringLiteral(" union ") + arrivalsInWork + QStringLiteral(" union ")
        + issues + QStringLiteral(" union ")
        + PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(RestAtEnd)),
                      QStringLiteral("DAT_END_NEXT"), where)
        + QStringLiteral(" order by 3, 26");
}

// Builds the card of sub-division stock: arrivals, issues and the closing balance, without an
// opening one. MOL_ID appears in the text only when a person is given, so the caller must bind it
// under the same test.
QString TSQLpdBSOObj::CardMovementSQL(const QList<TObjectID> &types, TObjectID molId) const
{
    const QString ofTypes = inList(QStringLiteral("a.type_id"), types);
    const bool onePerson = !molId.isNull();
    const QString ofPerson = onePerson ? QStringLiteral("a.mol_id = :MOL_ID") : QString();
    // For issues the person is sought on the parent, who gave the pack away, while the type is
    // still tested on the child.
    const QString giverIsPerson = onePerson ? QStringLiteral("c.mol_id = :MOL_ID") : QString();
    // The balance is taken at DAT_END, the start of the last day, not at the day after it. Sorting
    // by 21 and 5 means by change time, then by arrival date.
    return arrivalsSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(Arrival)), true,
                       {ofTypes, ofPerson})
        + QStringLiteral(" union ")
        + issuesSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("c"), Label(Issue)),
                    {QStringLiteral("c.pdr_id is not null"), ofTypes, giverIsPerson})
        + QStringLiteral(" union ")
        + PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(QStringLiteral("4"))),
                      QStringLiteral("DAT_END"), WithPdr + conditions({ofTypes, ofPerson}))
        + QStringLiteral(" order by 21, 5");
}

// Keeps the four sections on one level. For issues both the parent and the child must be on it, so
// a pack passed from one level to the other does not appear as an issue here.
QString TSQLpdBSOObj::MovementLevelSQL(bool pdrLevel) const
{
    const QString level = pdrLevel ? WithPdr : NoPdr;
    const QString parentLevel = pdrLevel ? QStringLiteral("c.pdr_id is not null") : QStringLiteral("c.pdr_id is null");
    return PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(RestAtStart)),
                       QStringLiteral("DAT_BEG"), level)
        + QStringLiteral(" union ")
        + arrivalsSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(Arrival)), pdrLevel, {})
        + QStringLiteral(" union ")
        + issuesSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("c"), Label(Issue)), {parentLevel, level})
        + QStringLiteral(" union ")
        + PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(RestAtEnd)),
                      QStringLiteral("DAT_END_NEXT"), level)
        + QStringLiteral(" order by 3, 26");
}

// The stock is that of the start of the date: packs created on the day itself are not yet in it,
// packs issued on it still are.
void TSQLpdBSOObj::OpenPresence(const QString &where, TDateTime date)
{
    TSQLParams params;
    bindDay(params, QStringLiteral("PRESENCE_DAT"), date);
    open(PresenceSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a")), QStringLiteral("PRESENCE_DAT"), where)
             + QStringLiteral(" order by 3"),
         params);
}

void TSQLpdBSOObj::OpenPresenceOrg(const QString &where, TDateTime date)
{
    // NoPdr opens the condition because conditions() begins with " and "; an empty filter leaves
    // just the level.
    OpenPresence(NoPdr + conditions({where}), date);
}

void TSQLpdBSOObj::OpenPresencePdr(const QString &where, TDateTime date)
{
    OpenPresence(WithPdr + conditions({where}), date);
}

// Common end of the period reports: their texts rely on the names bound here. Text that needs a
// further bind cannot go through it, which is why OpenCardMovement does its own binding.
void TSQLpdBSOObj::openPeriod(const QString &sql, TDateTime endDate, TDateTime startDate)
{
    TSQLParams params;
    bindPeriod(params, endDate, startDate);
    open(sql, params);
}

// For issues the level is tested on the giver c, while the condition stays on a, the piece handed
// over. A filter by person or organisation thus picks the receiver, though the holder columns in
// the row show the giver.
QString TSQLpdBSOObj::ordersSQL(bool issues, bool pdrLevel, const QString &condition) const
{
    if (!issues)
        return arrivalsSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("a"), Label(Arrival)), pdrLevel, {condition})
            + QStringLiteral(" order by 3");
    const QString giver = pdrLevel ? QStringLiteral("c.pdr_id is not null") : QStringLiteral("c.pdr_id is null");
    return issuesSQL(ReportColumns(QStringLiteral("0"), QStringLiteral("c"), Label(Issue)), {giver, condition})
        + QStringLiteral(" order by 3");
}

void TSQLpdBSOObj::OpenMovement(const QString &where, int mode, TDateTime endDate, TDateTime startDate)
{
    openPeriod(MovementSQL(where, mode), endDate, startDate);
}

// An empty list of persons puts no limit on the result; the same goes for the lists of the next
// three methods.
void TSQLpdBSOObj::OpenOrgInOrders(const QList<TObjectID> &mols, TDateTime endDate, TDateTime startDate)
{
    openPeriod(ordersSQL(false, false, inList(QStringLiteral("a.mol_id"), mols)), endDate, startDate);
}

void TSQLpdBSOObj::OpenPdrInOrders(const QList<TObjectID> &orgs, TDateTime endDate, TDateTime startDate)
{
    openPeriod(ordersSQL(false, true, inList(QStringLiteral("a.org_id"), orgs)), endDate, startDate);
}

// The persons are those who received the packs from an organisation-level holder.
void TSQLpdBSOObj::OpenOrgOutOrders(const QList<TObjectID> &mols, TDateTime endDate, TDateTime startDate)
{
    openPeriod(ordersSQL(true, false, inList(QStringLiteral("a.mol_id"), mols)), endDate, startDate);
}

// The organisations are those that received the packs from a sub-division.
void TSQLpdBSOObj::OpenPdrOutOrders(const QList<TObjectID> &orgs, TDateTime endDate, TDateTime startDate)
{
    openPeriod(ordersSQL(true, true, inList(QStringLiteral("a.org_id"), orgs)), endDate, startDate);
}

void TSQLpdBSOObj::OpenCardMovement(const QList<TObjectID> &types, TObjectID molId, TDateTime endDate,
                                    TDateTime startDate)
{
    TSQLParams params;
    bindPeriod(params, endDate, startDate);
    // Mirrors the test in CardMovementSQL, so the bind is present exactly when the text uses it.
    if (!molId.isNull())
        BindID(params, QStringLiteral("MOL_ID"), molId);
    open(CardMovementSQL(types, molId), params);
}

// Lists pieces created in the period by documents of the listed types and not issued before the
// end date, shown with the parent's holder. Mode 1 keeps parents held by a person, mode 2 those
// without one, mode 0 both.
void TSQLpdBSOObj::OpenWriteOffs(const QList<TObjectID> &mols, const QList<TObjectID> &orgs, int mode,
                                 const QList<TObjectID> &types, TDateTime endDate, TDateTime startDate)
{
    QStringList filter;
    // A mol_id of 0 counts as no person, the same as null. The "or" in mode 2 relies on the
    // brackets that conditions() adds.
    if (mode == 1)
        filter << QStringLiteral("c.mol_id is not null and c.mol_id <> 0");
    else if (mode == 2)
        filter << QStringLiteral("c.mol_id is null or c.mol_id = 0");
    // Applies in each mode. In mode 2 a list of persons contradicts the condition above, so it
    // should be empty there.
    filter << inList(QStringLiteral("c.mol_id"), mols);
    // In mode 0 the lists of organisations and types are not applied.
    if (mode != 0)
        filter << inList(QStringLiteral("c.org_id"), orgs) << inList(QStringLiteral("c.type_id"), types);
    openPeriod(QStringLiteral("select ") + ReportColumns(QStringLiteral("0"), QStringLiteral("c"))
             + QStringLiteral(" from bso_obj a join bso_doc b on b.doc_id = a.doc_create_id"
                              " join bso_obj c on c.obj_id = a.parent_id where coalesce(b.status, 0) <> 1")
             + conditions(QStringList {OwnArrival, QStringLiteral("a.doc_out_id is null or a.dat_out >= :DAT_END"),
                                       QStringLiteral("b.doc_type_id in (-3, -4, -5, -6, -7)"),
                                       within(QStringLiteral("a.dat_create"))}
                          + filter)
             + QStringLiteral(" order by 3"),
               endDate, startDate);
}

void TSQLpdBSOObj::OpenMovementOrg(TDateTime endDate, TDateTime startDate)
{
    openPeriod(MovementLevelSQL(false), endDate, startDate);
}

void TSQLpdBSOObj::OpenMovementPdr(TDateTime endDate, TDateTime startDate)
{
    openPeriod(MovementLevelSQL(true), endDate, startDate);
}
