// The penalty document and its lines.
#include "fin_money_fine.h"

#include "fin_contract.h"
#include "fin_fields.h"
#include "fin_money_control.h"
#include "fin_money_doc.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_object.h>

#include <cmath>
#include <memory>

namespace {

// Zero and negative values count as not filled in.
bool fineDateSet(TDateTime d)
{
    return d.value > 0;
}

// Compares whole days: 45000.25 and 45000.75 are the same day. Flooring also keeps values below
// zero on their own day, where cutting the fraction would merge -0.5 with 0.5.
bool fineSameDay(TDateTime a, TDateTime b)
{
    return std::floor(a.value) == std::floor(b.value);
}

// The cast gives null when the object registered for the class is not an SQL mapper.
TSQLObjectBase *fineMapper(TDMSession *session, const QMetaObject *cls)
{
    return dynamic_cast<TSQLObjectBase *>(::GetDMObject(session, cls, false));
}

// Opens the query on the mapper and then lets the list read its rows from that same mapper, so the
// two steps must stay together. An empty condition uses the plain select, without a filter.
void fineFillList(TPDList *list, const QMetaObject *itemClass, const QString &condition, const TBoundValues &values)
{
    TSQLObjectBase *mapper = fineMapper(list->Session(), itemClass);
    OpenBound(mapper, condition.isEmpty() ? mapper->SelectSQL() : SelectWhere(mapper, condition), values);
    list->Fill(itemClass, dynamic_cast<IDMObject *>(mapper));
}

// The list is held by a smart pointer until it is filled, so an exception in the query frees it.
// The caller owns the returned list.
template<class List>
List *fineFilledList(TFWObject *owner, const QMetaObject *itemClass, const QString &condition, const TBoundValues &values)
{
    std::unique_ptr<List> list(new List(owner));
    fineFillList(list.get(), itemClass, condition, values);
    return list.release();
}

} // namespace

// ---- the document

TpdFinMoneyFineDoc::TpdFinMoneyFineDoc(TFWObject *owner)
    : TpdFlowDocCur(owner)
    , m_prDoc(new TPickObject(this, {QStringLiteral("Предъявить"), QStringLiteral("Аннулировать"),
                                     QStringLiteral("Пусто")}))
{ }

ZELMAR_FIN_REFERENCE(TpdFinMoneyFineDoc, Contract, TpdContract, m_contractId, m_contract)
ZELMAR_FIN_REFERENCE(TpdFinMoneyFineDoc, Org, TpdOrg, m_orgId, m_org)
ZELMAR_FIN_REFERENCE(TpdFinMoneyFineDoc, MoneyControl, TpdMoneyControl, m_moneyControlId, m_moneyControl)

const QMetaObject *TpdFinMoneyFineDoc::LineClass() const
{
    // The static casts of the document's lines in this file rely on this class.
    return &TpdFinMoneyFineLine::staticMetaObject;
}

void TpdFinMoneyFineDoc::Recalc()
{
    TpdFlowDocCur::Recalc();
    // Both totals are rebuilt from zero; without the reset a second call would add the lines
    // again. Lines of 10 and 15 give 25 however often this runs.
    SetPsumFine(0);
    SetPsumOpl(0);
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyFineLine *>(lines->Item(i));
        SetPsumFine(PsumFine() + line->PsumFine());
        SetPsumOpl(PsumOpl() + line->PsumOpl());
    }
}

double TpdFinMoneyFineDoc::PSumFineCalc()
{
    TDateTime workDate = GetDateWork(GetSession());
    if (workDate.value == NoDate)
        workDate = TDateTime();
    // Times of day are dropped, so from 45000.9 to 45001.1 is one full day. A work date on or
    // before the start gives no penalty.
    const double days = std::floor(workDate.value) - std::floor(m_fineDat.value);
    if (days <= 0)
        return 0;
    TpdCurrency *currency = Currency();
    const double debt = m_psumInvoice - m_psumOpl;
    const double penalty = currency->RoundSum(days * debt * m_fine / 100);
    const double cap = currency->RoundSum(debt * m_fineMax / 100);
    // The test for a positive FineMax matters: without it a maximum of 0 would turn each positive
    // penalty into 0.
    return m_fineMax > 0 && penalty > cap ? cap : penalty;
}

// Only a document marked Present goes on the balance; with the other choices it is simply closed.
// The row lock is taken before the checks and the posting.
bool TpdFinMoneyFineDoc::CloseDoc()
{
    if (m_prDoc->ValueIndex() != Present)
        return TpdFlowDocCur::CloseDoc();
    LockFlowDocRow(this);
    // Number and date are required here because both are handed to PutOnBalance below.
    if (Num() == 0 || !fineDateSet(Dat()))
        throw EFWError(QStringLiteral("Не заполнены обязательные параметры документа."));
    double total = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        total += static_cast<TpdFinMoneyFineLine *>(lines->Item(i))->PsumFine();
    SetPsumFine(total);
    // The total is posted with its sign turned: a penalty of 25 goes in as -25. The id of the new
    // record is kept, since OpenDoc needs it to take the record back.
    SetMoneyControlId(PutOnBalance(TTypeDK::tdkDebet, Contract(), this, TObjectID(), OrgId(), CurrencyId(),
                                   -PsumFine(), Dat(), fwFloatToText(Num()), FlowProcessName(), TDateTime(), 0, 0,
                                   0, TObjectID(), 0, 0, true));
    // Saves the total and the record id before the base closes the document.
    Save();
    return TpdFlowDocCur::CloseDoc();
}

// A presented document can be reopened only while its record may still leave the balance. Without
// a record the base decides alone.
bool TpdFinMoneyFineDoc::CanOpen()
{
    if (m_prDoc->ValueIndex() == Present && !MoneyControlId().isNull() && !MoneyControl()->CanRemoveFromBalance())
        throw EFWError(QStringLiteral("Возобновление работы невозможно."));
    return TpdFlowDocCur::CanOpen();
}

void TpdFinMoneyFineDoc::OpenDoc()
{
    if (Status() == FlowStatus::InWork)
        return;
    // A refusal by the base cancels silently, while CanOpen itself throws when the record blocks
    // the reopening.
    if (!CanOpen())
        Abort();
    if (m_prDoc->ValueIndex() == Present && !MoneyControlId().isNull()) {
        // The record is held apart from the document, which drops its own when the id goes.
        std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(GetSession()));
        // Loaded while the document still knows the id; the lines below clear it.
        record->Load(MoneyControlId());
        SetPsumFine(0);
        SetMoneyControlId(TObjectID());
        // The document is saved without its link first, so its row no longer points to the record
        // when that is taken off the balance.
        Save();
        if (!record->RemoveFromBalance(Contract(), GetID()))
            throw EFWError(QStringLiteral("Возобновление работы невозможно."));
    }
    TpdFlowDocCur::OpenDoc();
}

void TpdFinMoneyFineDoc::Delete()
{
    // Every line must be allowed to go before the follower is pointed past this document.
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        static_cast<TpdFinMoneyFineLine *>(lines->Item(i))->CheckLatest();
    // Documents form a chain through DocId, each naming the one before it. If 12 follows 11 and 11
    // follows 10, deleting 11 makes 12 point to 10, so the chain stays whole.
    if (HasID()) {
        if (std::unique_ptr<TpdFinMoneyFineDoc> follower{CreateByDocId(GetSession(), GetID())}) {
            follower->SetDocId(DocId());
            follower->Save();
        }
    }
    TpdFlowDocCur::Delete();
}

// Finds the document whose DocId equals the given id, that is the follower, not the document with
// that id. Returns null when there is none; otherwise the caller owns the result. If several rows
// match, the first one fetched is taken.
TpdFinMoneyFineDoc *TpdFinMoneyFineDoc::CreateByDocId(TDMSession *session, TObjectID docId)
{
    auto *mapper = qobject_cast<TdmFinMoneyFineDoc *>(::GetDMObject(session, &staticMetaObject, false));
    mapper->OpenByDocID(docId);
    std::unique_ptr<TpdFinMoneyFineDoc> doc(new TpdFinMoneyFineDoc(session));
    if (!mapper->FetchNext(doc.get()))
        return nullptr;
    return doc.release();
}

// ---- the line

TpdFinMoneyFineLine::TpdFinMoneyFineLine(TFWObject *owner)
    : TpdFlowLineCur(owner)
{ }

ZELMAR_FIN_REFERENCE(TpdFinMoneyFineLine, Contract, TpdContract, m_contractId, m_contract)
ZELMAR_FIN_REFERENCE(TpdFinMoneyFineLine, Org, TpdOrg, m_orgId, m_org)
ZELMAR_FIN_REFERENCE(TpdFinMoneyFineLine, Currency, TpdCurrency, m_currencyId, m_currency)
ZELMAR_FIN_REFERENCE(TpdFinMoneyFineLine, MoneyDocContract, TpdFinMoneyDocContract, m_moneyDocContractId,
                     m_moneyDocContract)
ZELMAR_FIN_REFERENCE(TpdFinMoneyFineLine, MoneyControl, TpdMoneyControl, m_moneyControlId, m_moneyControl)

TpdFinMoneyFineDoc *TpdFinMoneyFineLine::DocFine()
{
    // Null when the line belongs to no penalty document, so callers have to test it.
    return qobject_cast<TpdFinMoneyFineDoc *>(Doc());
}

// A line may go only while its record's FineDatEnd still falls on the day of its document; another
// day there means a different penalty has moved it. Unsaved lines and lines without a record pass.
void TpdFinMoneyFineLine::CheckLatest()
{
    if (!HasID() || MoneyControlId().isNull())
        return;
    TpdFinMoneyFineDoc *doc = DocFine();
    const TDateTime docDat = doc ? doc->Dat() : TDateTime();
    if (!fineSameDay(docDat, MoneyControl()->FineDatEnd()))
        throw EFWError(QStringLiteral("Удаление невозможно. Есть более новый документ пени."));
}

// Moves the record's FineDatEnd back to the start of this line's period, so penalties have to be
// undone from the newest back. If the line ran from day 100 to day 130, the record returns to 100,
// and a document dated on day 100 passes CheckLatest again.
void TpdFinMoneyFineLine::Delete()
{
    CheckLatest();
    if (HasID() && !MoneyControlId().isNull()) {
        TpdMoneyControl *record = MoneyControl();
        record->SetFineDatEnd(DatFineBeg());
        record->Save();
    }
    TpdFlowLineCur::Delete();
}

// ---- lists

TpdFinMoneyFineDocList *TpdFinMoneyFineDocList::CreateByKind(TFWObject *owner, int kind, const QString &condition,
                                                             const TBoundValues &values)
{
    std::unique_ptr<TpdFinMoneyFineDocList> list(new TpdFinMoneyFineDocList(owner));
    TDMSession *session = list->Session();
    QStringList parts;
    TBoundValues bound = values;
    // Adds a condition together with its value, or neither when the date is not set, so a missing
    // period limit leaves that side open.
    const auto bind = [&](const QString &text, const QString &name, TDateTime d) {
        if (d.value == NoDate)
            return;
        parts << text;
        bound.append({name, QVariant::fromValue(d)});
    };
    if (kind == 1) {
        // The null test is needed because in SQL a comparison with null is not true, which would
        // drop rows without a status.
        parts << QStringLiteral("(status is null or status <> 2)");
    } else if (kind == 2 || kind == 3) {
        // Kind 2 is kind 3 narrowed to documents dated before the work date. A kind other than 1,
        // 2 and 3 adds no filter of its own.
        if (kind == 2)
            bind(QStringLiteral("dat < :FINE_WORK_DATE"), QStringLiteral("FINE_WORK_DATE"), GetDateWork(session));
        bind(QStringLiteral("dat >= :FINE_PERIOD_BEG"), QStringLiteral("FINE_PERIOD_BEG"), GetDateWPeriodBegin(session));
        bind(QStringLiteral("dat <= :FINE_PERIOD_END"), QStringLiteral("FINE_PERIOD_END"), GetDateWPeriodEnd(session));
    }
    // The brackets keep an "or" inside the caller's condition from escaping the filters joined to
    // it with "and".
    if (!condition.trimmed().isEmpty())
        parts << QStringLiteral("(") + condition + QStringLiteral(")");
    fineFillList(list.get(), &TpdFinMoneyFineDoc::staticMetaObject, parts.join(QStringLiteral(" and ")), bound);
    return list.release();
}

TpdFinMoneyFineLineList *TpdFinMoneyFineLineList::CreateFree(TFWObject *owner)
{
    // Both null and 0 mean that a line has no document, so both are tested.
    return fineFilledList<TpdFinMoneyFineLineList>(
        owner, &TpdFinMoneyFineLine::staticMetaObject,
        QStringLiteral("(fin_money_fine_doc_id is null or fin_money_fine_doc_id = 0)"), {});
}

// Selects by the invoice date and organisation of the document, not by fields of the line. Both
// limits are inclusive, so an end date without a time leaves out later hours of that day.
TpdFinMoneyFineLineList *TpdFinMoneyFineLineList::CreateByOrgPeriod(TFWObject *owner, TObjectID orgId, TDateTime from,
                                                                    TDateTime to)
{
    std::unique_ptr<TpdFinMoneyFineLineList> list(fineFilledList<TpdFinMoneyFineLineList>(
        owner, &TpdFinMoneyFineLine::staticMetaObject,
        QStringLiteral("fin_money_fine_doc_id in (select d.fin_money_fine_doc_id from fin_money_fine_doc d"
                       " where d.dat_invoice >= :DAT_FROM and d.dat_invoice <= :DAT_TO and d.org_id = :ORG_ID)"),
        {{QStringLiteral("DAT_FROM"), QVariant::fromValue(from)},
         {QStringLiteral("DAT_TO"), QVariant::fromValue(to)},
         {QStringLiteral("ORG_ID"), QVariant::fromValue(orgId)}}));
    // Sorted in memory because the last key is reached through linked objects: by currency, then
    // document, then the date of the money document.
    list->Sort(QStringLiteral("CurrencyId;DocId;MoneyDocContract.MoneyDoc.Dat"), false);
    return list.release();
}

// ---- mappers

TdmFinMoneyFineDoc::TdmFinMoneyFineDoc(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    const QMetaObject *c = &TpdFinMoneyFineDoc::staticMetaObject;
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("PsumFine"), QStringLiteral("psum_fine"));
    AddField(c, QStringLiteral("PsumInvoice"), QStringLiteral("psum_invoice"));
    AddField(c, QStringLiteral("DatInvoice"), QStringLiteral("dat_invoice"));
    AddField(c, QStringLiteral("Fine"), QStringLiteral("fine"));
    AddField(c, QStringLiteral("FineDat"), QStringLiteral("fine_dat"));
    AddField(c, QStringLiteral("FineMax"), QStringLiteral("fine_max"));
    AddField(c, QStringLiteral("PsumOpl"), QStringLiteral("psum_opl"));
    AddField(c, QStringLiteral("NumInvoice"), QStringLiteral("num_invoice"));
    // Id of the preceding penalty document, the column by which a follower is found.
    AddField(c, QStringLiteral("DocId"), QStringLiteral("doc_id"));
    // Stores the position of the choice, not its text, so reordering the captions in the
    // constructor of the document would change the meaning of saved rows.
    AddField(c, QStringLiteral("PrDoc.ValueIndex"), QStringLiteral("pr_doc"));
    AddField(c, QStringLiteral("MoneyControlId"), QStringLiteral("money_control_id"), QStringLiteral("MONEY_CONTROL"));
}

// The column given to the base ties a line to its document; CreateFree tests the same column for
// lines without one.
TdmFinMoneyFineLine::TdmFinMoneyFineLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("fin_money_fine_doc_id"), QStringLiteral("FIN_MONEY_FINE_DOC"))
{
    const QMetaObject *c = &TpdFinMoneyFineLine::staticMetaObject;
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("MoneyDocContractId"), QStringLiteral("money_doc_contract_id"),
             QStringLiteral("FIN_MONEY_DOC_CONTRACT"));
    AddField(c, QStringLiteral("MoneyControlId"), QStringLiteral("money_control_id"), QStringLiteral("MONEY_CONTROL"));
    // Has to be stored, since deleting the line puts this date back into the record.
    AddField(c, QStringLiteral("DatFineBeg"), QStringLiteral("dat_fine_beg"));
    AddField(c, QStringLiteral("FineDay"), QStringLiteral("fine_day"));
    AddField(c, QStringLiteral("Fine"), QStringLiteral("fine"));
    AddField(c, QStringLiteral("PsumFine"), QStringLiteral("psum_fine"));
    AddField(c, QStringLiteral("DatOpl"), QStringLiteral("dat_opl"));
    AddField(c, QStringLiteral("PsumOpl"), QStringLiteral("psum_opl"));
    AddField(c, QStringLiteral("PsumFineMax"), QStringLiteral("psum_fine_max"));
    AddField(c, QStringLiteral("PsumRest"), QStringLiteral("psum_rest"));
}
