// The sales report to an airline.
#include "scs_pd_report_to_airline.h"

#include <finance/model/fin_contract.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_divergence.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_routines.h>

#include <cmath>
#include <memory>

// Handles the sales reports made to airlines, which form chains of periods by airline code and
// organisation. A report object asks the mapper of its own runtime class about its neighbours in
// the chain before it closes, reopens or proposes a period, and reads its sales lazily into cached
// lists. The list factories share one path: the mapper opens a cursor, then the list fills itself
// from it. Cached sales must be dropped whenever the rows behind them change, and deletion runs
// inside a savepoint so that a refusal or an exception undoes it completely.
QVariant ScsReportDay(TDateTime d)
{
    return QVariant::fromValue(QDateTime(d.toDate(), QTime(0, 0)));
}

// Fifteen significant digits keep a long blank number out of exponent form: 4210012345678 prints
// in full, whereas six digits would give 4.21001e+12. The 'g' format also drops a trailing decimal
// part of zeros.
QString ScsBlankText(double num)
{
    return QString::number(num, 'g', 15);
}

// A comparison with SQL NULL is never true, so a null id bound to "<>" or "=" would silently match
// no row. Zero keeps such conditions meaningful, for instance the exclusion of the report itself
// in NoOverlap when it has no id yet.
TObjectID ScsIdOrZero(TObjectID id)
{
    return id.isNull() ? TObjectID::fromInt(0) : id;
}

QVariant ScsIdValue(TObjectID id)
{
    return QVariant::fromValue(ScsIdOrZero(id));
}

namespace {

// Finds the mapper registered for the class and insists that it is a TSQLScsReport or a
// descendant, because the callers use the report queries at once. A missing mapper or one of
// another type raises an error that names the class, so the result is never null.
TSQLScsReport *reportMapperOf(TDMSession *session, TPDClass cls)
{
    auto *mapper = qobject_cast<TSQLScsReport *>(static_cast<QObject *>(GetDMObject(session, cls, false)));
    if (!mapper)
        throw EFWError(QStringLiteral("Для класса ") + QString::fromLatin1(cls->className())
                       + QStringLiteral(" не зарегистрирован отображатель отчётов"));
    return mapper;
}


} // namespace

// --- the report ------------------------------------------------------------------------------

TpdScsReport::~TpdScsReport()
{
    // The detached list is created with the session as owner, yet the report deletes it here. Code
    // that holds the pointer from GetSalesDetached must therefore not use it after the report is
    // gone.
    delete m_detached;
}

// The id and the object pointer form one reference and are handed together to ReferenceID,
// SetReference and GetReference. Keep changes going through the setter, since writing one member
// directly could leave the other pointing at a different organisation. The sub-division and the
// contract follow the same pattern.
TObjectID TpdScsReport::OrgID()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdScsReport::SetOrgID(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdScsReport::Org()
{
    return GetReference(m_org, m_orgId);
}

// Gives an empty string when there is no organisation, so the export description can be built
// without a check.
QString TpdScsReport::OrgName()
{
    TpdOrg *org = Org();
    return org ? org->Name() : QString();
}

TObjectID TpdScsReport::PdrID()
{
    return ReferenceID(m_pdrId, m_pdr);
}

void TpdScsReport::SetPdrID(TObjectID v)
{
    SetReference(m_pdrId, m_pdr, v);
}

TpdPdr *TpdScsReport::Pdr()
{
    return GetReference(m_pdr, m_pdrId);
}

TObjectID TpdScsReport::ContractID()
{
    return ReferenceID(m_contractId, m_contract);
}

void TpdScsReport::SetContractID(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdContract *TpdScsReport::Contract()
{
    return GetReference(m_contract, m_contractId);
}

// Goes through SetContractID and passes on just the id; a null pointer becomes a null id.
void TpdScsReport::SetContract(TpdContract *v)
{
    SetContractID(v ? v->GetID() : TObjectID());
}

TPDClass TpdScsReport::GetLineClass()
{
    return &TpdSale::staticMetaObject;
}

// Uses the runtime class, so a descendant report gets the mapper registered for its own class and
// with it any overridden queries. The static methods below name TpdScsReport instead and do not
// follow a descendant.
TSQLScsReport *TpdScsReport::reportMapper()
{
    return reportMapperOf(GetSession(), metaObject());
}

void TpdScsReport::Load(TObjectID id)
{
    TpdFlowDoc::Load(id);
    // The cached lines belong to the id loaded before, so they are dropped and the next GetLines
    // reads those of the new id.
    FreeLines();
}

TpdSaleList *TpdScsReport::loadLines(TFWObject *owner)
{
    return TpdSaleList::CreateByReportID(owner, GetID());
}

// The null pointer is the sign of "not read yet"; a report without sales still caches an empty
// list and is not queried again until FreeLines. The pointer returned becomes invalid with
// FreeLines, so fetch it anew after a load or a delete.
TpdSaleList *TpdScsReport::GetLines()
{
    if (!m_lines)
        m_lines = loadLines(this);
    return m_lines;
}

TpdSaleList *TpdScsReport::GetSalesDetached()
{
    if (!m_detached)
        m_detached = loadLines(GetSession());
    return m_detached;
}

// Resetting the pointer makes the call repeatable and lets GetLines read again. The detached list
// is not touched.
void TpdScsReport::FreeLines()
{
    delete m_lines;
    m_lines = nullptr;
}

// Set the organisation before the code: the proposed period depends on OrgID, and SetOrgID does
// not compute it again.
void TpdScsReport::SetKodAvia(const QString &v)
{
    // The store stands first in the condition so that the code is kept even when the report is not
    // idle. An unchanged code leaves the period alone.
    if (!storeKodAvia(v) || !IsIdle())
        return;
    const TDateTime last = GetLastDatEnd(GetSession(), KodAvia(), OrgID());
    // Zero means that the chain has no report yet, so there is nothing to continue from and the
    // period stays as it is.
    if (last.value <= 0)
        return;
    // The floor removes a time of day before the day is added: an end of 45000.75 gives a start of
    // 45001. With a work date of 45010 the period becomes 45001 to 45010; with 44990 it becomes
    // the single day 45001, so the end does not fall before the start.
    const TDateTime next(std::floor(last.value) + 1);
    SetDatBegin(next);
    const TDateTime work = GetDateWork(GetSession());
    SetDatEnd(work > last ? work : next);
}

// Besides checking, a successful call changes the report, because KolBso is set from the lines. A
// refusal returns before the count and leaves KolBso as it was.
bool TpdScsReport::CheckBeforeClose()
{
    if (!reportMapper()->NoEarlierOpen(this)) {
        ShowInfo(QString::fromUtf8(ScsEarlierOpenText));
        return false;
    }
    int blanks = 0;
    // The count runs over the cached lines, including changes made to them in memory, unlike
    // CountBlanks, which asks the database. A sale with number 0 has no blank and is left out.
    TpdSaleList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        if (lines->GetItem(i)->Num() != 0)
            ++blanks;
    SetKolBso(blanks);
    return true;
}

bool TpdScsReport::CheckBeforeOpen()
{
    if (!reportMapper()->NoLaterClosed(this)) {
        ShowInfo(QString::fromUtf8(ScsLaterClosedText));
        return false;
    }
    return true;
}

bool TpdScsReport::CloseDoc()
{
    // The row is locked before the chain is checked, so the check and the close that follows both
    // run after the lock has been requested.
    LockFlowDocRow(this);
    if (!CheckBeforeClose())
        return false;
    return TpdFlowDoc::CloseDoc();
}

// A refusal shows up just as the message from CheckBeforeOpen, as this method returns nothing; a
// caller that needs the outcome has to look at the document's state afterwards.
void TpdScsReport::OpenDoc()
{
    if (!CheckBeforeOpen())
        return;
    TpdFlowDoc::OpenDoc();
}

QString TpdScsReport::GetExportDescription()
{
    return QStringLiteral("Документ по ") + OrgName() + QStringLiteral(", ") + KodAvia() + QStringLiteral("на ")
        + DatBegin().toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

void TpdScsReport::CopyFrom(TPDObject *source, bool byKey, bool asNew)
{
    TpdFlowDoc::CopyFrom(source, byKey, asNew);
    // The fiscal fields are cleared after the base copy, so that nothing it may have put into them
    // survives in the new report.
    SetFrDat(TDateTime());
    SetFrOpenDat(TDateTime());
    SetFrNum(QString());
}

bool TpdScsReport::CheckPeriodFree()
{
    return reportMapper()->NoOverlap(this);
}

bool TpdScsReport::IsIncludedInReport()
{
    return ScsNamedQueryHasRows(GetSession(), &TpdSale::staticMetaObject, QStringLiteral("CheckInReport"),
                                QVariantList {IDToStr(GetID())}, QStringList {QStringLiteral("ReportId")});
}

bool TpdScsReport::ReleaseSales()
{
    // The question comes before any change, so a refusal leaves the sales linked. The table name
    // comes from the mapper, which lets a descendant report ask about its own table.
    if (!ConfirmDeleteImported(reportMapper()->TableName(), 0, false, GetID()))
        return false;
    releaseLinkedSales();
    return true;
}

void TpdScsReport::releaseLinkedSales()
{
    // The list is a temporary used to reach the bulk operation by report id; no sales are loaded
    // into it here. The cached lines do not learn of the change, which is why the delete drops
    // them afterwards.
    std::unique_ptr<TpdSaleList> sales(new TpdSaleList(GetSession()));
    sales->DetachAirlineReport(GetID());
}

// With a list the check goes through the sales to the end and collects a message for each one over
// its limit; without one it stops at the first. Nothing is compared when the
// "CheckIsDivergenceUsed" query finds no rows.
void TpdScsReport::CheckDivergence(QStringList *messages)
{
    if (!ScsNamedQueryHasRows(GetSession(), &TpdScsDivergence::staticMetaObject,
                              QStringLiteral("CheckIsDivergenceUsed"), QVariantList(), QStringList()))
        return;
    // The limits are read once and searched in memory for each sale, which avoids a query per
    // line. The unique_ptr frees them also when the exception below is thrown.
    std::unique_ptr<TPDList> rows(TPDList::CreateAll(GetSession(), &TpdScsDivergence::staticMetaObject,
                                                     &TpdScsDivergenceList::staticMetaObject));
    TpdSaleList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdSale *sale = lines->GetItem(i);
        if (sale->Num() == 0 || sale->Tax4() == 0)
            continue;
        TpdScsDivergence *row = nullptr;
        // The search ends at the first limit for the currency, so a second row for the same
        // currency has no effect.
        for (int r = 0; r < rows->Count() && !row; ++r) {
            auto *candidate = static_cast<TpdScsDivergence *>(rows->Item(r));
            if (candidate->CurrencyId() == sale->CurFareID())
                row = candidate;
        }
        // A currency without a limit is not checked. The sign does not matter and the limit itself
        // is still allowed: with a limit of 5, a divergence of -7.5 is reported and one of 5 is
        // not.
        if (!row || !(std::fabs(sale->Tax4()) > row->Divergence()))
            continue;
        const QString text = QStringLiteral("Отклонение по билету № ") + ScsBlankText(sale->Num())
            + QStringLiteral(" превышает допустимое значение.");
        if (!messages)
            throw EFWError(text + QStringLiteral(" Завершение работы невозможно"));
        messages->append(text);
    }
}

// The order matters: the sales are released first, then the ones still linked are deleted one by
// one, and the report's row goes last so that its sales do not outlive it. False means the release
// was declined, and the caller rolls back.
bool TpdScsReport::deleteInTransaction()
{
    FreeLines();
    if (!ReleaseSales())
        return false;
    // ReleaseSales is virtual and may have filled the cache again; dropping it makes GetLines read
    // what is still linked after the release.
    FreeLines();
    TpdSaleList *lines = GetLines();
    // The loop takes item 0 each time and ends when Count reaches 0, so it relies on a destroyed
    // item leaving the list. Delete removes the stored sale, while the C++ delete frees the
    // object.
    while (lines->Count() > 0) {
        lines->GetItem(0)->Delete();
        delete lines->Item(0);
    }
    FreeLines();
    TpdFlowDoc::Delete();
    return true;
}

void TpdScsReport::Delete()
{
    // The answer is dropped here, so a declined deletion looks the same as a finished one to a
    // caller of Delete. Call DeleteReport when the difference matters.
    DeleteReport();
}

bool TpdScsReport::DeleteReport()
{
    try {
        return ScsInSavepoint(GetSession(), QStringLiteral("SCS_REPORT_DELETE"), [this] { return deleteInTransaction(); });
    } catch (...) {
        // After the rollback the lines read during the attempt may no longer match the rows, so
        // they are dropped before the exception goes on.
        FreeLines();
        throw;
    }
}

bool ScsInSavepoint(TDMSession *session, const QString &name, const std::function<bool()> &body)
{
    // The name becomes part of the statement text, because a savepoint name is an identifier and
    // cannot be bound. Pass a fixed identifier, as DeleteReport does.
    ExecInTransaction(session, QStringLiteral("SAVEPOINT ") + name);
    bool done = false;
    try {
        done = body();
    } catch (...) {
        // The rollback comes before the rethrow, so that handlers further up already see the
        // earlier state of the database.
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        session->ClearCaches();
        throw;
    }
    if (!done) {
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        session->ClearCaches();
        return false;
    }
    ExecInTransaction(session, QStringLiteral("RELEASE SAVEPOINT ") + name);
    return true;
}

int TpdScsReport::CountBlanks(TDMSession *session, TObjectID reportId)
{
    return reportMapperOf(session, &TpdScsReport::staticMetaObject)->CountBlanks(reportId);
}

TDateTime TpdScsReport::GetLastDatEnd(TDMSession *session, const QString &kodAvia, TObjectID orgId)
{
    return reportMapperOf(session, &TpdScsReport::staticMetaObject)->SelectMaxDatEnd(kodAvia, orgId);
}

TpdScsReport *TpdScsReport::CreateByDate(TFWObject *owner, TObjectID excludeId, TDateTime date, TObjectID pdrId)
{
    auto *report = new TpdScsReport(owner);
    TSQLScsReport *mapper = report->reportMapper();
    // Several reports may cover the date. The query sorts by dat_begin and then by id, so the
    // earliest one is taken and the cursor is closed on the rest.
    mapper->OpenCoveringDateExcept(excludeId, date, pdrId);
    if (mapper->FetchNext(report))
        mapper->Dataset()->Close();
    return report;
}

// An empty code gives false, which means "nothing to complain about" and not "found".
bool TpdScsReport::KodAviaNotFound(TpdScsReport *report)
{
    if (report->KodAvia().trimmed().isEmpty())
        return false;
    return !ScsNamedQueryHasRows(report->GetSession(), &TpdOrg::staticMetaObject, QStringLiteral("CheckKodAvia"),
                                 QVariantList {report->KodAvia()}, QStringList {QStringLiteral("KodAvia")});
}

// --- the list --------------------------------------------------------------------------------

TpdScsReportList::TpdScsReportList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdScsReport::staticMetaObject);
}

namespace {

// The shared path of the factories: the mapper belongs to the item class, the callback opens its
// cursor, and Fill then reads that cursor. The callback must therefore open exactly the mapper it
// is given. A null itemClass stands for TpdScsReport.
TpdScsReportList *reportList(TFWObject *owner, TPDClass itemClass, const std::function<void(TSQLScsReport *)> &open)
{
    auto *list = new TpdScsReportList(owner);
    const TPDClass cls = itemClass ? itemClass : &TpdScsReport::staticMetaObject;
    list->SetPDClass(cls);
    TSQLScsReport *mapper = reportMapperOf(list->Session(), cls);
    open(mapper);
    list->Fill(cls, mapper);
    return list;
}

} // namespace

TpdScsReportList *TpdScsReportList::CreateByTree(TFWObject *owner, const QString &where, TPDClass itemClass,
                                                 TObjectID treeId)
{
    return reportList(owner, itemClass, [&](TSQLScsReport *m) { m->OpenByTree(where, treeId); });
}

TpdScsReportList *TpdScsReportList::CreateByTreeNum(TFWObject *owner, TPDClass itemClass, int treeNum)
{
    return reportList(owner, itemClass, [&](TSQLScsReport *m) { m->OpenByTreeNum(treeNum); });
}

// Note the order of the dates: this factory takes end before begin, while the mapper method takes
// begin before end. Both are TDateTime, so the compiler does not notice a swap.
TpdScsReportList *TpdScsReportList::CreateKassirForPeriod(TFWObject *owner, TPDClass itemClass, int treeNum,
                                                          const QString &where, TObjectID pdrId, TDateTime end,
                                                          TDateTime begin)
{
    return reportList(owner, itemClass,
                      [&](TSQLScsReport *m) { m->OpenKassirForPeriod(treeNum, where, begin, end, pdrId); });
}

TpdScsReportList *TpdScsReportList::CreateByOrg(TFWObject *owner, TPDClass itemClass, TObjectID orgId)
{
    return reportList(owner, itemClass, [&](TSQLScsReport *m) { m->OpenByOrg(orgId); });
}

// --- the mapper ------------------------------------------------------------------------------

TSQLScsReport::TSQLScsReport(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    // The first string of each field is the name of a Q_PROPERTY of TpdScsReport and the second is
    // the column, so renaming a property means changing it here too. Org, Pdr, Contract and
    // OrgName have no field, as they are derived from the ids.
    const QMetaObject *c = &TpdScsReport::staticMetaObject;
    AddField(c, QStringLiteral("ContractID"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("KodAvia"), QStringLiteral("kod_avia"), QString(), 5);
    AddField(c, QStringLiteral("DatBegin"), QStringLiteral("dat_begin"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("KolBso"), QStringLiteral("kol_bso"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("PdrID"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("DatReport"), QStringLiteral("dat_report"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    AddField(c, QStringLiteral("FrDat"), QStringLiteral("fr_dat"));
    AddField(c, QStringLiteral("FrOpenDat"), QStringLiteral("fr_open_dat"));
    AddField(c, QStringLiteral("FrNum"), QStringLiteral("fr_num"), QString(), 20);
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
}

// One fetched position is enough: the query is at its end straight after opening exactly when no
// row matches. It uses a query of its own, so the mapper's open cursor is not disturbed.
bool TSQLScsReport::noRows(const QString &sql, const TSQLParams &params)
{
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(sql, QString(), params, query.get());
    const bool none = query->Eof();
    query->Close();
    return none;
}

// Adds the parameter just in the branch whose text mentions it, which keeps the statement and its
// parameters in step. A null id and id 0 are treated alike.
QString TSQLScsReport::idOrNone(TSQLParams &params, const QString &column, const QString &name, TObjectID id)
{
    if (id.isNull() || id == TObjectID::fromInt(0))
        return QStringLiteral(" and (") + column + QStringLiteral(" = 0 or ") + column + QStringLiteral(" is null)");
    AddIdParam(params, name, id);
    return QStringLiteral(" and ") + column + QStringLiteral(" = :") + name;
}

// Adds nothing for an unset bound, so with neither set the result is empty. The text starts with "
// and", hence the statement must already have a where clause. PERIOD_BEG and PERIOD_END are taken
// in the caller's parameters.
QString TSQLScsReport::workPeriod(TSQLParams &params, const QString &column)
{
    // The work period's bounds stand at -700000 when they are not set.
    QString where;
    const TDateTime begin = GetDateWPeriodBegin(Session());
    const TDateTime end = GetDateWPeriodEnd(Session());
    if (begin.value > 0) {
        AddParam(params, QStringLiteral("PERIOD_BEG"), TFieldType::DateTime, ScsReportDay(begin));
        where += QStringLiteral(" and ") + column + QStringLiteral(" >= :PERIOD_BEG");
    }
    if (end.value > 0) {
        AddParam(params, QStringLiteral("PERIOD_END"), TFieldType::DateTime, ScsReportDay(end));
        where += QStringLiteral(" and ") + column + QStringLiteral(" <= :PERIOD_END");
    }
    return where;
}

namespace {

// The airline code and the organisation of a chain, both bound.
QString codeAndOrg(TSQLParams &params, const QString &kodAvia, TObjectID orgId)
{
    // The result starts with " where", so it has to come before the other conditions, and the
    // names KOD_AVIA and ORG are used up. A null organisation needs "is null", since "= :ORG"
    // would not match such rows.
    AddParam(params, QStringLiteral("KOD_AVIA"), TFieldType::String, kodAvia);
    QString where = QStringLiteral(" where kod_avia = :KOD_AVIA");
    if (orgId.isNull())
        return where + QStringLiteral(" and org_id is null");
    AddIdParam(params, QStringLiteral("ORG"), orgId);
    return where + QStringLiteral(" and org_id = :ORG");
}


} // namespace

TDateTime TSQLScsReport::SelectMaxDatEnd(const QString &kodAvia, TObjectID orgId)
{
    TSQLParams params;
    const QString sql = QStringLiteral("select max(dat_end) dat from scs_report_to_airline")
        + codeAndOrg(params, kodAvia, orgId) + QStringLiteral(" and mol_id is null");
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(sql, QString(), params, query.get());
    TDateTime last;
    // An aggregate without grouping returns one row even when nothing matches, with NULL in it.
    // The null check is therefore what recognises an empty chain, and the default TDateTime then
    // tells SetKodAvia so.
    if (!query->Eof() && !query->FieldValue(0).isNull())
        last = TDateTime::fromDateTime(query->FieldValue(0).toDateTime());
    query->Close();
    return last;
}

// Two periods are apart when one ends before the other begins; negating that gives the overlap.
// For a stored report from the 1st to the 15th, a new one from the 16th is free, while one from
// the 15th collides, as both end days count.
bool TSQLScsReport::NoOverlap(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline")
        + codeAndOrg(params, report->KodAvia(), report->OrgID()) + QStringLiteral(" and mol_id is null");
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(report->DatBegin()));
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(report->DatEnd()));
    AddIdParam(params, QStringLiteral("SELF"), ScsIdOrZero(report->GetID()));
    sql += QStringLiteral(" and not (dat_end < :BEG or dat_begin > :FIN) and scs_report_to_airline_id <> :SELF");
    return noRows(sql, params);
}

// The status 1 marks a report still in work. The sub-division is part of the chain here, although
// NoOverlap and SelectMaxDatEnd look at the code and organisation alone.
bool TSQLScsReport::NoEarlierOpen(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline")
        + codeAndOrg(params, report->KodAvia(), report->OrgID())
        + idOrNone(params, QStringLiteral("pdr_id"), QStringLiteral("PDR"), report->PdrID());
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(report->DatBegin()));
    sql += QStringLiteral(" and dat_end < :BEG and status = 1 and mol_id is null");
    return noRows(sql, params);
}

bool TSQLScsReport::NoLaterClosed(TpdScsReport *report)
{
    // A report without a sub-division is blocked by a later one stored with 0 or null alike.
    TSQLParams params;
    QString sql = QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline")
        + codeAndOrg(params, report->KodAvia(), report->OrgID())
        + idOrNone(params, QStringLiteral("pdr_id"), QStringLiteral("PDR"), report->PdrID());
    // The search starts after the end of this report's period, the mirror image of NoEarlierOpen,
    // which looks before its beginning.
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(report->DatEnd()));
    sql += QStringLiteral(" and dat_begin > :FIN and status <> 1 and mol_id is null");
    return noRows(sql, params);
}

// The column name comes from a virtual method, so a descendant mapper can count sales linked
// through another column without repeating the query. A null id is counted as 0.
int TSQLScsReport::CountBlanks(TObjectID reportId)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("REPORT"), ScsIdOrZero(reportId));
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select COUNT(scs_sale_id) from scs_sale where ") + SaleReportColumn()
                          + QStringLiteral(" = :REPORT and num <> 0"),
                      QString(), params, query.get());
    const int count = query->Eof() ? 0 : query->FieldValue(0).toInt();
    query->Close();
    return count;
}

void TSQLScsReport::OpenByTree(const QString &where, TObjectID treeId)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("TREE"), ScsIdOrZero(treeId));
    QString sql = SelectSQL() + QStringLiteral(" where flow_process_in_id in (select id from flow_process_in where tree_id = :TREE)")
        + workPeriod(params, QStringLiteral("dat_begin"));
    // The brackets keep an "or" inside the filter from overriding the tree and period conditions
    // before it. A blank filter is skipped because "and ()" is not valid SQL.
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + where + QStringLiteral(")");
    OpenSQLWithParams(sql + QStringLiteral(" order by dat_begin, scs_report_to_airline_id"), QString(), params);
}

// Selects by the number of the tree node, which needs the join to the tree table, where OpenByTree
// already has the node's id.
void TSQLScsReport::OpenByTreeNum(int treeNum)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("TREE_NUM"), TFieldType::Integer, treeNum);
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where flow_process_in_id in (select p.id from flow_process_in p join tree t"
                                           " on t.tree_id = p.tree_id where t.num = :TREE_NUM)")
                          + workPeriod(params, QStringLiteral("dat_begin"))
                          + QStringLiteral(" order by dat_begin, scs_report_to_airline_id"),
                      QString(), params);
}

// The whole report has to lie within the given dates: for the 1st to the 31st, one running from
// the 28th to the 3rd of the next month is left out. The coalesce makes a null in_report count as
// not yet included. The session's work period plays no part here.
void TSQLScsReport::OpenKassirForPeriod(int treeNum, const QString &where, TDateTime begin, TDateTime end,
                                        TObjectID pdrId)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("TREE_NUM"), TFieldType::Integer, treeNum);
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(begin));
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(end));
    AddIdParam(params, QStringLiteral("PDR"), ScsIdOrZero(pdrId));
    QString sql = SelectSQL()
        + QStringLiteral(" where flow_process_in_id in (select p.id from flow_process_in p join tree t"
                         " on t.tree_id = p.tree_id where t.num = :TREE_NUM)"
                         " and status in (2, 4) and coalesce(in_report, 0) = 0"
                         " and dat_begin >= :BEG and dat_end <= :FIN"
                         " and mol_id in (select e.id from employes e where e.pdr_id = :PDR)");
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + where + QStringLiteral(")");
    OpenSQLWithParams(sql + QStringLiteral(" order by dat_begin, scs_report_to_airline_id"), QString(), params);
}

void TSQLScsReport::OpenByOrg(TObjectID orgId)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("ORG"), ScsIdOrZero(orgId));
    QString sql = SelectSQL() + QStringLiteral(" where org_id = :ORG");
    const TDateTime begin = GetDateWPeriodBegin(Session());
    const TDateTime end = GetDateWPeriodEnd(Session());
    // Both dates of a report must lie inside the work period, while workPeriod tests a single
    // column. A report that begins before the end of the period and finishes after it is thus
    // listed by the tree queries but not here.
    if (begin.value > 0) {
        AddParam(params, QStringLiteral("PERIOD_BEG"), TFieldType::DateTime, ScsReportDay(begin));
        sql += QStringLiteral(" and dat_begin >= :PERIOD_BEG and dat_end >= :PERIOD_BEG");
    }
    if (end.value > 0) {
        AddParam(params, QStringLiteral("PERIOD_END"), TFieldType::DateTime, ScsReportDay(end));
        sql += QStringLiteral(" and dat_begin <= :PERIOD_END and dat_end <= :PERIOD_END");
    }
    OpenSQLWithParams(sql + QStringLiteral(" order by dat_begin, scs_report_to_airline_id"), QString(), params);
}

// Both ends are inclusive, so a one-day report covers its own day.
void TSQLScsReport::OpenCoveringDate(TDateTime date)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("DAY"), TFieldType::DateTime, ScsReportDay(date));
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where dat_begin <= :DAY and dat_end >= :DAY"
                                                   " order by dat_begin, scs_report_to_airline_id"),
                      QString(), params);
}

void TSQLScsReport::OpenCoveringDateExcept(TObjectID excludeId, TDateTime date, TObjectID pdrId)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("DAY"), TFieldType::DateTime, ScsReportDay(date));
    QString sql = SelectSQL() + QStringLiteral(" where dat_begin <= :DAY and dat_end >= :DAY");
    // Without an id to exclude the condition is left out and every report covering the day is
    // considered.
    if (!excludeId.isNull() && excludeId != TObjectID::fromInt(0)) {
        AddIdParam(params, QStringLiteral("EXCLUDE"), excludeId);
        sql += QStringLiteral(" and scs_report_to_airline_id <> :EXCLUDE");
    }
    if (!pdrId.isNull() && pdrId != TObjectID::fromInt(0)) {
        AddIdParam(params, QStringLiteral("PDR"), pdrId);
        // Reports without a sub-division match as well as those of the given one. When no
        // sub-division is given, just the reports without one qualify, so another sub-division's
        // report is not returned.
        sql += QStringLiteral(" and (pdr_id = :PDR or pdr_id = 0 or pdr_id is null)");
    } else {
        sql += QStringLiteral(" and (pdr_id = 0 or pdr_id is null)");
    }
    OpenSQLWithParams(sql + QStringLiteral(" order by dat_begin, scs_report_to_airline_id"), QString(), params);
}
