// The cashier reports and their lines.
#include "fin_kassir_doc.h"

#include "fin_bound.h"
#include "fin_pd_money_doc.h"
#include "fin_settings.h"

#include <refbooks/sprstd_bound.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_object.h>

#include <QDate>

#include <cmath>
#include <memory>

namespace {

// A free function, because the mapper's constructor passes the result to its base before the
// mapper itself exists.
TFlowDocColumns kassirColumns()
{
    TFlowDocColumns columns;
    columns.numStr = true;
    return columns;
}

QVariant kassirId(TObjectID id)
{
    return QVariant::fromValue(id);
}

QVariant kassirDate(TDateTime dat)
{
    return QVariant::fromValue(dat);
}

// The holder column a report query compares: the person of cash reports when the settings keep
// them per person, the bank account of bank reports when they keep them per account; empty
// otherwise (set-off reports never compare the holder).
QString kassirHolderColumn(TDMSession *session, int typeOpl, TObjectID holderId)
{
    // A missing holder widens the query to every holder; it does not look for reports without one.
    if (holderId.isNull())
        return QString();
    if (typeOpl == 0 && GetKassirUseMol(session))
        return QStringLiteral("mol_id");
    if (typeOpl == 1 && GetKassirUseAcc(session))
        return QStringLiteral("bank_acc_org_id");
    return QString();
}

QString kassirHolderCondition(TDMSession *session, int typeOpl, TObjectID holderId, TBoundValues &values,
                              const QString &alias = QString())
{
    // The text and its HOLDER value are added together or not at all, so the query never has one
    // without the other. The alias must bring its own dot, and the text must follow an existing
    // condition because it starts with "and".
    const QString column = kassirHolderColumn(session, typeOpl, holderId);
    if (column.isEmpty())
        return QString();
    values << TBoundValue{QStringLiteral("HOLDER"), kassirId(holderId)};
    return QStringLiteral(" and ") + alias + column + QStringLiteral(" = :HOLDER");
}

// The kind, currency and holder condition of the report queries, with its bound values.
QString kassirReportCondition(TDMSession *session, int typeOpl, TObjectID currencyId, TObjectID holderId,
                              TBoundValues &values)
{
    // Adds TYPE_OPL and CUR itself, so callers bind only their own extra values. For a cash report
    // kept per person the text ends up as "where type_opl = :TYPE_OPL and currency_id = :CUR and
    // mol_id = :HOLDER", ready for further "and" parts.
    values << TBoundValue{QStringLiteral("TYPE_OPL"), typeOpl} << TBoundValue{QStringLiteral("CUR"), kassirId(currencyId)};
    return QStringLiteral(" where type_opl = :TYPE_OPL and currency_id = :CUR")
        + kassirHolderCondition(session, typeOpl, holderId, values);
}

// An id bound for "<>": a report without id compares with 0, never with null.
QVariant kassirOtherId(TObjectID id)
{
    // In SQL a "<>" with null is never true, so an unsaved report would see no other reports at
    // all and would be numbered 1 each time.
    return id.isNull() ? QVariant(qint64(0)) : QVariant(id.toInt());
}

TDateTime kassirDay(const QDate &d)
{
    return TDateTime::fromDate(d);
}

TdmFinKassirDoc *kassirMapper(TDMSession *session)
{
    return qobject_cast<TdmFinKassirDoc *>(::GetDMObject(session, &TpdFinKassirDoc::staticMetaObject, false));
}

// A report of the owner filled with the first row the mapper opened, without id when none.
TpdFinKassirDoc *kassirFirst(TFWObject *owner, const std::function<void(TdmFinKassirDoc *)> &open)
{
    // Held by a smart pointer until the end so that a failing query does not leak the report;
    // after that the caller owns it.
    std::unique_ptr<TpdFinKassirDoc> report(new TpdFinKassirDoc(owner));
    TdmFinKassirDoc *mapper = kassirMapper(report->GetSession());
    // The callback must leave a query open on the mapper. Only its first row is read, so the
    // query's sort order decides which report is the answer.
    open(mapper);
    // Callers never get a null pointer for "not found"; they have to test HasID.
    if (!mapper->FetchNext(report.get()))
        report->SetID(TObjectID());
    return report.release();
}

} // namespace

// ---- TpdFinKassirDoc

TpdFinKassirDoc::TpdFinKassirDoc(TFWObject *owner)
    : TpdFlowDocDatNum(owner)
    , m_typeOpl(NewSettlementKind(this))
{ }

// The static_casts of lines in sumOfLines and Fill depend on this class.
const QMetaObject *TpdFinKassirDoc::LineClass() const
{
    return &TpdFinKassirLine::staticMetaObject;
}

TPickObject *TpdFinKassirDoc::TypeOpl()
{
    // Reading the kind also tidies the holder: a cash report drops its bank account, and any other
    // kind drops its person. Nothing is cleared while the report is loading, so the stored values
    // survive.
    if (IsIdle()) {
        if (Kind() == 0)
            SetBankAccOrgId(TObjectID());
        else
            SetMolId(TObjectID());
    }
    return m_typeOpl;
}

int TpdFinKassirDoc::Kind() const
{
    // Reads the member and not TypeOpl(), so asking for the kind never clears a holder.
    return m_typeOpl->ValueIndex();
}

TObjectID TpdFinKassirDoc::HolderId() const
{
    // Every kind but 0 answers the bank account, set-off reports included; for those the query
    // helpers ignore the holder anyway.
    return Kind() != 0 ? m_bankAccOrgId : m_molId;
}

double TpdFinKassirDoc::sumOfLines(double (TpdFinKassirLine::*field)() const)
{
    // The getter to add up comes in as a member pointer, so the four totals share one loop. A
    // report without lines totals 0, and line currencies are not compared.
    double total = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        total += (static_cast<TpdFinKassirLine *>(lines->Item(i))->*field)();
    return total;
}

double TpdFinKassirDoc::PsumCurrIn()
{
    return sumOfLines(&TpdFinKassirLine::PsumCurrIn);
}

double TpdFinKassirDoc::PsumCurrOborotIn()
{
    return sumOfLines(&TpdFinKassirLine::PsumCurrOborotIn);
}

double TpdFinKassirDoc::PsumCurrOborotOut()
{
    return sumOfLines(&TpdFinKassirLine::PsumCurrOborotOut);
}

double TpdFinKassirDoc::PsumCurrOut()
{
    return sumOfLines(&TpdFinKassirLine::PsumCurrOut);
}

double TpdFinKassirDoc::GetNextNum()
{
    // This report is left out of the maximum, so recalculating a saved one does not push its
    // number up: with reports 1, 2 and 3, report 3 gets 3 again and a new one gets 4. Gaps are not
    // filled.
    return kassirMapper(GetSession())->MaxNum(Kind(), m_currencyId, HolderId(), GetID()) + 1;
}

bool TpdFinKassirDoc::NumberExists()
{
    return kassirMapper(GetSession())->NumExists(Num(), Kind(), m_currencyId, HolderId(), GetID());
}

bool TpdFinKassirDoc::IsNumberUsed(const QVariant &, TDateTime)
{
    // The arguments are ignored and the report's own Num() is tested, so the number must already
    // be set in the report.
    return NumberExists();
}

bool TpdFinKassirDoc::HasLater(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId)
{
    return kassirMapper(GetSession())->HasLater(typeOpl, dat, currencyId, holderId);
}

bool TpdFinKassirDoc::CloseDoc()
{
    // HasLater compares end dates while CreateNext needs a start after this report's end, so a
    // later report may exist and next still have no id; then nothing is rebuilt.
    if (HasLater(Kind(), Dat(), m_currencyId, HolderId())) {
        std::unique_ptr<TpdFinKassirDoc> next(
            CreateNext(GetSession(), Kind(), false, Dat(), m_currencyId, HolderId()));
        if (next->HasID()) {
            // A closed next report already fixed its opening balances, so the refusal comes before
            // anything is saved or changed.
            if (next->Status() == FlowStatus::Closed)
                throw EFWError(QStringLiteral("Отчет кассира № ") + next->NumStr() + QStringLiteral(" от ")
                               + next->Dat().toDate().toString(QStringLiteral("dd.MM.yyyy"))
                               + QStringLiteral(" закрыт. Закрытие предыдущего отчета невозможно."));
            // Our lines are the next report's opening balances.
            GetLines()->SaveAll();
            // Fill adds opening lines to whatever is there, so the old lines and document links
            // must go first; otherwise each balance would be carried over twice.
            next->Unload();
            next->Fill();
        }
    }
    // The inherited close comes last, so a refusal or a failed rebuild leaves this report open.
    return TpdFlowDocDatNum::CloseDoc();
}

TDateTime TpdFinKassirDoc::NextStartDate()
{
    std::unique_ptr<TpdFinKassirDoc> previous(
        CreatePrevious(GetSession(), Kind(), false, Dat(), m_currencyId, HolderId()));
    // Date values count days, so adding 1 gives the day after: a previous report ending on 10
    // March makes this one start on 11 March. The first report of a holder starts at the date from
    // the settings.
    if (previous->HasID())
        return TDateTime(previous->Dat().value + 1);
    return GetKassirData(GetSession());
}

void TpdFinKassirDoc::SetPeriodFor(TDateTime dat)
{
    const int kind = Kind();
    const TObjectID holder = HolderId();
    TDateTime p = dat;
    // The search for a previous report takes the nearest one ending before p, so a date in the
    // year 3000 makes it find the last report of all instead of the one before dat.
    if (HasLater(kind, dat, m_currencyId, holder))
        p = kassirDay(QDate(3000, 1, 1));
    {
        std::unique_ptr<TpdFinKassirDoc> previous(CreatePrevious(GetSession(), kind, false, p, m_currencyId, holder));
        p = previous->HasID() ? TDateTime(previous->Dat().value + 1) : GetKassirData(GetSession());
    }
    {
        std::unique_ptr<TpdFinKassirDocList> covering(
            TpdFinKassirDocList::CreateCovering(GetSession(), kind, p, m_currencyId, holder));
        // The day found is kept only when an existing report covers it; otherwise the requested
        // date is used.
        if (covering->Count() == 0)
            p = dat;
    }
    // From here on p is the requested date or a later day, never an earlier one; the period is
    // built around it.
    if (dat > p)
        p = dat;
    const QDate d = p.toDate();
    // Period setting: 0 is a day, 1 a week, 2 a third of a month, 3 a month. Another value leaves
    // the start and end dates as they were.
    switch (GetKassirPeriod(GetSession())) {
    case 0:
        SetDatBeg(kassirDay(d));
        SetDat(kassirDay(d));
        break;
    case 1: {
        // Qt counts Monday as 1, so a Thursday (4) goes back 3 days to Monday, and the week ends
        // on the Sunday 6 days after that.
        const QDate monday = d.addDays(1 - d.dayOfWeek());
        SetDatBeg(kassirDay(monday));
        SetDat(kassirDay(monday.addDays(6)));
        break;
    }
    case 2: {
        // Day 10 gives 1 to 10, day 11 gives 11 to 20, and day 25 gives 21 to the month's last
        // day, so the last third is 8 to 11 days long.
        const int first = d.day() <= 10 ? 1 : d.day() <= 20 ? 11 : 21;
        const int last = first == 21 ? d.daysInMonth() : first + 9;
        SetDatBeg(kassirDay(QDate(d.year(), d.month(), first)));
        SetDat(kassirDay(QDate(d.year(), d.month(), last)));
        break;
    }
    case 3:
        SetDatBeg(kassirDay(QDate(d.year(), d.month(), 1)));
        SetDat(kassirDay(QDate(d.year(), d.month(), d.daysInMonth())));
        break;
    default:
        break;
    }
    // Drops a time of day, which matters most for an unknown period setting, where Dat is still
    // the value held before. The report queries compare these dates directly.
    SetDat(TDateTime(std::floor(Dat().value)));
}

void TpdFinKassirDoc::Fill()
{
    TpdFlowLineDatNumList *lines = GetLines();
    // Lines are cleared here only for a report without a start date. Otherwise the caller must
    // have emptied the report, as CloseDoc does through Unload.
    if (m_datBeg.isNull())
        lines->DeleteAllAndSave();
    const int kind = Kind();
    const TObjectID holder = HolderId();
    {
        std::unique_ptr<TpdFinKassirDoc> previous(CreatePrevious(GetSession(), kind, false, Dat(), m_currencyId, holder));
        TpdFlowLineDatNumList *old = previous->GetLines();
        for (int i = 0; i < old->Count(); ++i) {
            auto *from = static_cast<TpdFinKassirLine *>(old->Item(i));
            // Balances that closed at exactly 0 are not carried over; such a currency gets a line
            // again only if a document needs it.
            if (from->PsumCurrOut() == 0)
                continue;
            auto *line = static_cast<TpdFinKassirLine *>(lines->AddNew());
            line->SetCurrencyId(from->CurrencyId());
            line->SetMolId(from->MolId());
            // The closing sum starts equal to the opening one, so a line that no document touches
            // is already right: 500 left over gives 500 in and 500 out.
            line->SetPsumCurrIn(from->PsumCurrOut());
            line->SetPsumCurrOut(from->PsumCurrOut());
            line->SetNum(from->Num() + 1);
            line->SetDat(Dat());
            line->Save();
        }
    }
    // Only the holder that the report queries compare selects the documents: a report kept
    // for every holder takes the documents of every holder.
    const TObjectID docHolder = kassirHolderColumn(GetSession(), kind, holder).isEmpty() ? TObjectID() : holder;
    std::unique_ptr<TpdFinMoneyDoc2List> docs(
        TpdFinMoneyDoc2List::CreateForKassirReport(GetSession(), kind, docHolder, m_currencyId, Dat()));
    for (int i = 0; i < docs->Count(); ++i) {
        TpdFinMoneyDoc2 *doc = docs->GetItem(i);
        TpdFinKassirLine *line = nullptr;
        // Takes the first line in the document's currency, normally one just carried over, so
        // later documents in that currency add to the same line.
        for (int j = 0; j < lines->Count() && !line; ++j) {
            auto *candidate = static_cast<TpdFinKassirLine *>(lines->Item(j));
            if (candidate->CurrencyId() == doc->CurrencyId())
                line = candidate;
        }
        // No balance was carried over for this currency, so its line opens at 0 and takes the
        // report's number and date.
        if (!line) {
            line = static_cast<TpdFinKassirLine *>(lines->AddNew());
            line->SetCurrencyId(doc->CurrencyId());
            line->SetMolId(m_molId);
            line->SetPsumCurrIn(0);
            line->SetNum(Num());
            line->SetDat(Dat());
            line->Save();
        }
        // The sign picks the side and both turnovers are kept positive: documents of 200 and -50
        // give 200 in and 50 out. A sum of 0 goes to the outgoing side and changes nothing.
        if (doc->PsumDoc() > 0)
            line->SetPsumCurrOborotIn(line->PsumCurrOborotIn() + doc->PsumDoc());
        else
            line->SetPsumCurrOborotOut(line->PsumCurrOborotOut() + std::fabs(doc->PsumDoc()));
        line->RecalcOut();
        line->Save();
        // The line is saved before this so that it has an id to refer to. Through this link Unload
        // and the line's Delete find the documents to release.
        doc->SetFinKassirLineId(line->GetID());
        doc->Save();
    }
    lines->SaveAll();
    // The documents were relinked through a separate list, so a cached one may be out of date; the
    // next GetMoneyDocs reads them again.
    FreeMoneyDocs();
}

void TpdFinKassirDoc::Unload()
{
    TpdFinMoneyDoc2List *docs = GetMoneyDocs();
    // Runs backwards so that deleting a document cannot shift those still to be visited. Each is
    // unlinked and saved before it is deleted from memory; the stored document stays.
    for (int i = docs->Count() - 1; i >= 0; --i) {
        TpdFinMoneyDoc2 *doc = docs->GetItem(i);
        doc->SetFinKassirLineId(TObjectID());
        doc->Save();
        delete doc;
    }
    FreeMoneyDocs();
    // Lines go only after their documents are released, so no document is left pointing at a
    // deleted line.
    GetLines()->DeleteAllAndSave();
}

TpdFinMoneyDoc2List *TpdFinKassirDoc::GetMoneyDocs()
{
    // Read on first use and then kept, so FreeMoneyDocs must follow any change of the links. The
    // list belongs to the report and callers must not delete it.
    if (!m_moneyDocs)
        m_moneyDocs = TpdFinMoneyDoc2List::CreateByKassirDoc(this, GetID());
    return m_moneyDocs;
}

void TpdFinKassirDoc::FreeMoneyDocs()
{
    delete m_moneyDocs;
    m_moneyDocs = nullptr;
}

TpdFinKassirDoc *TpdFinKassirDoc::CreatePrevious(TFWObject *owner, int typeOpl, bool closedOnly, TDateTime dat,
                                                 TObjectID currencyId, TObjectID holderId)
{
    return kassirFirst(owner, [&](TdmFinKassirDoc *m) { m->OpenPrevious(typeOpl, closedOnly, dat, currencyId, holderId); });
}

TpdFinKassirDoc *TpdFinKassirDoc::CreateNext(TFWObject *owner, int typeOpl, bool closedOnly, TDateTime dat,
                                             TObjectID currencyId, TObjectID holderId)
{
    return kassirFirst(owner, [&](TdmFinKassirDoc *m) { m->OpenNext(typeOpl, closedOnly, dat, currencyId, holderId); });
}

// ---- TpdFinKassirDocList

TpdFinKassirDocList *TpdFinKassirDocList::CreateCovering(TFWObject *owner, int typeOpl, TDateTime dat,
                                                         TObjectID currencyId, TObjectID holderId)
{
    std::unique_ptr<TpdFinKassirDocList> list(new TpdFinKassirDocList(owner));
    TdmFinKassirDoc *mapper = kassirMapper(list->Session());
    mapper->OpenCovering(typeOpl, dat, currencyId, holderId);
    // Fill reads the rows of the query just opened, so no other query may be opened on this mapper
    // in between.
    list->Fill(&TpdFinKassirDoc::staticMetaObject, mapper);
    return list.release();
}

QString TpdFinKassirDocList::GetTreeFilter(TFWObject *, TObjectID treeNodeId)
{
    // The id is written as a number, never as outside text.
    return QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id = ")
        + QString::number(treeNodeId.toInt()) + QLatin1Char(')');
}

// ---- TpdFinKassirLine

void TpdFinKassirLine::Delete()
{
    // A line that was never saved has no id that a document could refer to. For a saved one the
    // documents are released first and the line is deleted last.
    if (HasID()) {
        auto *mapper = dynamic_cast<TSQLObjectBase *>(
            ::GetDMObject(GetSession(), &TpdFinMoneyDoc2::staticMetaObject, false));
        std::unique_ptr<TpdFinMoneyDoc2List> docs(new TpdFinMoneyDoc2List(GetSession()));
        OpenBound(mapper, SelectWhere(mapper, QStringLiteral("fin_kassir_line_id = :LINE")),
                  {{QStringLiteral("LINE"), kassirId(GetID())}});
        docs->Fill(&TpdFinMoneyDoc2::staticMetaObject, mapper);
        for (int i = 0; i < docs->Count(); ++i) {
            TpdFinMoneyDoc2 *doc = docs->GetItem(i);
            doc->SetFinKassirLineId(TObjectID());
            doc->Save();
        }
    }
    TpdFlowLineDatNum::Delete();
}

TpdFinKassirLine *TpdFinKassirLine::CreateLatestBefore(TFWObject *owner, int typeOpl, TDateTime dat,
                                                       TObjectID currencyId, TObjectID holderId)
{
    std::unique_ptr<TpdFinKassirLine> line(new TpdFinKassirLine(owner));
    auto *mapper = qobject_cast<TdmFinKassirLine *>(::GetDMObject(line->GetSession(), &staticMetaObject, false));
    mapper->OpenLatestBefore(typeOpl, dat, currencyId, holderId);
    // As with the report searches, an object without id means that nothing was found, and the
    // caller owns the result.
    if (!mapper->FetchNext(line.get()))
        line->SetID(TObjectID());
    return line.release();
}

// ---- mappers

TdmFinKassirDoc::TdmFinKassirDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session, kassirColumns())
{
    const QMetaObject *c = &TpdFinKassirDoc::staticMetaObject;
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    // The stored kind is the index inside the TypeOpl object, the same number that Kind() answers
    // and the queries compare.
    AddField(c, QStringLiteral("TypeOpl.ValueIndex"), QStringLiteral("type_opl"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("BankAccOrgId"), QStringLiteral("bank_acc_org_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("Currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("OrgSobstvID"), QStringLiteral("org_sobstv_id"), QStringLiteral("ORG"));
}

void TdmFinKassirDoc::OpenPrevious(int typeOpl, bool closedOnly, TDateTime dat, TObjectID currencyId,
                                   TObjectID holderId)
{
    TBoundValues values{{QStringLiteral("DAT"), kassirDate(dat)}};
    QString sql = SelectSQL() + kassirReportCondition(Session(), typeOpl, currencyId, holderId, values)
        + QStringLiteral(" and dat < :DAT");
    if (closedOnly)
        sql += QStringLiteral(" and status = 2");
    // Descending order puts the nearest earlier report first: with ends on the 5th, 10th and 15th,
    // a date of the 15th finds the 10th. The id settles equal dates in favour of the newer report.
    OpenBound(this, sql + QStringLiteral(" order by dat desc, fin_kassir_doc_id desc"), values);
}

void TdmFinKassirDoc::OpenNext(int typeOpl, bool closedOnly, TDateTime dat, TObjectID currencyId, TObjectID holderId)
{
    // Compares the start date, not the end, so a report that begins on or before the given day is
    // not taken as the next one.
    TBoundValues values{{QStringLiteral("DAT"), kassirDate(dat)}};
    QString sql = SelectSQL() + kassirReportCondition(Session(), typeOpl, currencyId, holderId, values)
        + QStringLiteral(" and dat_beg > :DAT");
    if (closedOnly)
        sql += QStringLiteral(" and status = 2");
    OpenBound(this, sql + QStringLiteral(" order by dat, fin_kassir_doc_id"), values);
}

void TdmFinKassirDoc::OpenCovering(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId)
{
    TBoundValues values{{QStringLiteral("DAT"), kassirDate(dat)}};
    // Both ends count: a report from the 1st to the 10th covers the 1st as well as the 10th.
    OpenBound(this,
              SelectSQL() + kassirReportCondition(Session(), typeOpl, currencyId, holderId, values)
                  + QStringLiteral(" and dat >= :DAT and dat_beg <= :DAT order by dat desc, fin_kassir_doc_id desc"),
              values);
}

bool TdmFinKassirDoc::HasLater(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId)
{
    TBoundValues values{{QStringLiteral("DAT"), kassirDate(dat)}, {QStringLiteral("CUR"), kassirId(currencyId)}};
    const QString sql = QStringLiteral("select first 1 1 from fin_kassir_doc where currency_id = :CUR and dat > :DAT")
        + kassirHolderCondition(Session(), typeOpl, holderId, values);
    // The query selects a constant from at most one row, so a null answer can only mean that no
    // row matched.
    return !BoundScalar(Session(), &TpdFinKassirDoc::staticMetaObject, sql, values).isNull();
}

double TdmFinKassirDoc::MaxNum(int typeOpl, TObjectID currencyId, TObjectID holderId, TObjectID docId)
{
    TBoundValues values{{QStringLiteral("DOC_ID"), kassirOtherId(docId)}};
    const QString sql = QStringLiteral("select max(num) from fin_kassir_doc")
        + kassirReportCondition(Session(), typeOpl, currencyId, holderId, values)
        + QStringLiteral(" and fin_kassir_doc_id <> :DOC_ID");
    // The maximum over no rows is null and turns into 0, which is how GetNextNum arrives at 1 for
    // a first report.
    return BoundScalar(Session(), &TpdFinKassirDoc::staticMetaObject, sql, values).toDouble();
}

bool TdmFinKassirDoc::NumExists(double num, int typeOpl, TObjectID currencyId, TObjectID holderId, TObjectID docId)
{
    TBoundValues values{{QStringLiteral("DOC_ID"), kassirOtherId(docId)}, {QStringLiteral("NUM"), num}};
    const QString sql = QStringLiteral("select first 1 1 from fin_kassir_doc")
        + kassirReportCondition(Session(), typeOpl, currencyId, holderId, values)
        + QStringLiteral(" and num = :NUM and fin_kassir_doc_id <> :DOC_ID");
    return !BoundScalar(Session(), &TpdFinKassirDoc::staticMetaObject, sql, values).isNull();
}

TdmFinKassirLine::TdmFinKassirLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("fin_kassir_doc_id"), QStringLiteral("FIN_KASSIR_DOC"))
{
    // The closing sum is a stored column, so code that changes a turnover must call RecalcOut
    // before saving, as Fill does.
    const QMetaObject *c = &TpdFinKassirLine::staticMetaObject;
    AddField(c, QStringLiteral("PsumCurrIn"), QStringLiteral("psum_curr_in"));
    AddField(c, QStringLiteral("PsumCurrOborotIn"), QStringLiteral("psum_curr_oborot_in"));
    AddField(c, QStringLiteral("PsumCurrOborotOut"), QStringLiteral("psum_curr_oborot_out"));
    AddField(c, QStringLiteral("PsumCurrOut"), QStringLiteral("psum_curr_out"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("Num"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
}

void TdmFinKassirLine::OpenLatestBefore(int typeOpl, TDateTime dat, TObjectID currencyId, TObjectID holderId)
{
    // The holder is compared on the report, by the column of its kind: a bank report's line
    // carries no bank account of its own.
    TBoundValues values{{QStringLiteral("DAT"), kassirDate(dat)},
                        {QStringLiteral("CUR"), kassirId(currencyId)},
                        {QStringLiteral("TYPE_OPL"), typeOpl}};
    // The condition goes inside the subquery on reports; the prefix keeps it on the report's
    // column, since lines have a mol_id too.
    const QString holder = kassirHolderCondition(Session(), typeOpl, holderId, values, QStringLiteral("d."));
    // Currency and date are compared on the line itself, and Fill gives each line its report's
    // date. A line dated exactly on the given day does not count, and of equal dates the line with
    // the highest id comes first.
    OpenBound(this,
              SelectSQL()
                  + QStringLiteral(" where currency_id = :CUR and dat < :DAT and fin_kassir_doc_id in (select"
                                   " d.fin_kassir_doc_id from fin_kassir_doc d where d.type_opl = :TYPE_OPL")
                  + holder + QStringLiteral(") order by dat desc, fin_kassir_line_id desc"),
              values);
}
