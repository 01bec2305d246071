// Debt control.
#include "fin_money_control.h"

#include "fin_bound.h"
#include "fin_dm_sql_money_control.h"
#include "fin_contract.h"
#include "fin_pd_balance_settings.h"

#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_object.h>

#include <cmath>
#include <functional>
#include <memory>

// Keeps debt records: what an account document charges, what has been paid against it and what
// remains. PutOnBalance writes or updates a record from a flow document and carries the change
// into the contract's total; RemoveFromBalance undoes this and keeps the record only while
// payments still weigh on it. Payments are queried on demand and converted to the record's
// currency, and the remainder is the signed sum of payments and account, from which the balance
// sides and national sums are derived. Setters calculate only on an idle object, so date, currency
// and sum must be set in that order. The list factories run selections through the query interface
// of the session's mapper.
QString TypeDKName(TTypeDK kind)
{
    switch (kind) {
    case TTypeDK::tdkDebet:
        return QStringLiteral("Доход");
    case TTypeDK::tdkCredit:
        return QStringLiteral("Расход");
    default:
        return QString();
    }
}

// The order of the captions matters: PutOnBalance picks one by number through SetValueIndex, so
// reordering them changes what a caller's number means. GroupItem shows the chosen caption.
TPickObject *NewSettlementKind(TFWObject *owner)
{
    return new TPickObject(owner, {QStringLiteral("касса"), QStringLiteral("банк"), QStringLiteral("зачет")});
}

TpdMoneyControl::TpdMoneyControl(TFWObject *owner)
    : TPDObject(owner)
    , m_typeOpl(NewSettlementKind(this))
{
}

namespace {

// The mapper registered for TpdMoneyControl has to implement IdmMoneyControl for the cast to
// succeed; firstRecord and openedList also cast the result across to IDMObject to fetch the rows.
IdmMoneyControl *moneyControlQueries(TDMSession *session)
{
    return qobject_cast<IdmMoneyControl *>(GetDMObject(session, &TpdMoneyControl::staticMetaObject, false));
}

IdmMoneyControl *moneyControlQueries(TpdMoneyControl *record)
{
    return moneyControlQueries(record->GetSession());
}

// The rate type of finance documents.
constexpr int FinRateType = 2;

// Totals of debt control are kept to six places, rounded half away from zero.
double roundTotal(double value)
{
    return fwRoundTo(6, value);
}

// The first record of a selection, or an empty record.
TpdMoneyControl *firstRecord(TFWObject *owner, const std::function<void(IdmMoneyControl *)> &open)
{
    // The caller gets an object even when nothing is found, so it tests HasID() rather than the
    // pointer. The record is created under the given owner.
    auto *record = new TpdMoneyControl(owner);
    IdmMoneyControl *queries = moneyControlQueries(record->GetSession());
    open(queries);
    // The selection opened by the callback is read from the same query object, so opening must
    // come before the fetch. Only one row is taken; further matches are ignored.
    if (!dynamic_cast<IDMObject *>(queries)->FetchNext(record))
        record->Clear();
    return record;
}

} // namespace

void TpdMoneyControl::Load(TObjectID id)
{
    // The cached child belongs to the id held so far; kept across a load, it would let
    // CanRemoveFromBalance judge the new record by another record's child.
    delete m_child;
    m_child = nullptr;
    TPDObject::Load(id);
}

void TpdMoneyControl::Clear()
{
    TPDObject::Clear();
    delete m_child;
    m_child = nullptr;
}

TpdMoneyControl *TpdMoneyControl::CreateByCreditCheck(TFWObject *owner, TObjectID creditCheckId)
{
    return firstRecord(owner, [&](IdmMoneyControl *q) { q->OpenByCreditCheck(creditCheckId); });
}

TpdMoneyControl *TpdMoneyControl::CreateByParent(TFWObject *owner, TObjectID parentId)
{
    return firstRecord(owner, [&](IdmMoneyControl *q) { q->OpenByParent(parentId); });
}

// Finds the record whose parent is this one and caches it until Load or Clear. The result is not
// null: an unsaved record gets an empty child without a query, and a saved one without children
// gets the empty record of firstRecord.
TpdMoneyControl *TpdMoneyControl::GetChildRecord()
{
    if (!m_child) {
        if (HasID()) {
            m_child = CreateByParent(this, GetID());
        } else {
            m_child = new TpdMoneyControl(this);
        }
    }
    return m_child;
}

void TpdMoneyControl::SetCurrencyId(TObjectID v)
{
    // An unchanged currency ends here and leaves the rate alone, so a rate set by hand survives a
    // repeated assignment.
    if (!SetReference(m_currencyId, m_currency, v))
        return;
    // Only an idle object takes the rate by itself; otherwise the value being set would overwrite
    // the record's own rate. The rate is that of m_datInvoice, so the invoice date has to be set
    // before the currency.
    if (IsIdle() && Currency()->HasID())
        SetCourse(Currency()->GetCourse(FinRateType, m_datInvoice));
}

TpdCurrency *TpdMoneyControl::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

// Outside the idle state the sum is stored as given, with no rounding and no query for payments.
// On an idle object it is rounded by the currency, which must therefore be set already, and the
// remainder follows.
void TpdMoneyControl::SetPsumAccount(double v)
{
    if (!IsIdle()) {
        SetFloatField(m_psumAccount, v);
        return;
    }
    SetFloatField(m_psumAccount, Currency()->RoundSum(v));
    // Payments and account are added, so a payment reduces the debt only when its sign is
    // opposite: an account of -100 with payments of 60 leaves -40.
    SetPsumOst(PsumOpl() + m_psumAccount);
}

void TpdMoneyControl::SetPsumOst(double v)
{
    SetFloatField(m_psumOst, IsIdle() ? Currency()->RoundSum(v) : v);
}

// Runs the payments query on each call and caches nothing, so a caller that needs the value
// repeatedly pays for it each time. An unsaved record has no payments and gives 0.
double TpdMoneyControl::PsumOpl()
{
    if (!HasID())
        return 0;
    // A line pays in its document's currency: its sum counts here in the record's currency,
    // by the document's rate and the record currency's rate on the document's posting date.
    double paid = 0;
    for (const TMoneyControlPayment &p : moneyControlQueries(this)->GetPayments(GetID())) {
        // With a currency missing on either side there is nothing to convert between, so the sum
        // is added as it stands, just as for equal currencies.
        if (p.currencyId.isNull() || p.currencyId == m_currencyId || m_currencyId.isNull()) {
            paid += p.sum;
            continue;
        }
        std::unique_ptr<TpdCurrency> from(new TpdCurrency(GetSession()));
        from->Load(p.currencyId);
        // A document rate of 0 means none was given, and the payment currency's rate on the
        // payment's date is used instead.
        const double fromRate = p.course != 0 ? p.course : from->GetNdeCourse(FinRateType, p.dat);
        // Each converted payment is rounded by the record's currency before it is added, so the
        // total is a sum of rounded amounts and can differ slightly from converting the total at
        // once.
        paid += Currency()->RoundSum(
            ConvertSum(GetSession(), p.sum, fromRate, Currency()->GetNdeCourse(FinRateType, p.dat)));
    }
    return fwRoundTo(6, paid);
}

// Gives a null date for an unsaved record, and KursOpl passes that date on to the rate lookup.
TDateTime TpdMoneyControl::DatOpl()
{
    return HasID() ? moneyControlQueries(this)->GetLastPaymentDate(GetID()) : TDateTime();
}

// Chooses the balance side from kind and sign together: 1 for debit, -1 for credit, 0 when nothing
// remains or the kind is neither of the two. A remainder of -40 falls on the debit side for
// tdkCredit and on the credit side for tdkDebet.
int TpdMoneyControl::saldoSide() const
{
    const TTypeDK kind = TypeDKFull();
    if ((kind == TTypeDK::tdkDebet && m_psumOst > 0) || (kind == TTypeDK::tdkCredit && m_psumOst < 0))
        return 1;
    if ((kind == TTypeDK::tdkDebet && m_psumOst < 0) || (kind == TTypeDK::tdkCredit && m_psumOst > 0))
        return -1;
    return 0;
}

double TpdMoneyControl::SaldoD()
{
    return saldoSide() > 0 ? Currency()->RoundSum(std::abs(m_psumOst)) : 0;
}

double TpdMoneyControl::SaldoK()
{
    return saldoSide() < 0 ? std::abs(m_psumOst) : 0;
}

// Looks at the sign of the remainder alone, not at the kind, so it can disagree with SaldoD: for
// tdkDebet and a remainder of -40 this gives 40 while SaldoD gives 0.
double TpdMoneyControl::SaldoDCur()
{
    return m_psumOst < 0 ? Currency()->RoundSum(std::abs(m_psumOst)) : 0;
}

double TpdMoneyControl::SaldoKCur()
{
    return m_psumOst > 0 ? Currency()->RoundSum(std::abs(m_psumOst)) : 0;
}

TpdCurrency *TpdMoneyControl::nationalCurrency()
{
    // Loaded once and owned by the record. Without a configured national currency the object stays
    // empty, and kursAt then skips its shortcut.
    if (!m_nde) {
        m_nde = new TpdCurrency(this);
        const TObjectID nde = GetNdeCurrencyID(GetSession());
        if (!nde.isNull())
            m_nde->Load(nde);
    }
    return m_nde;
}

double TpdMoneyControl::kursAt(TDateTime dat)
{
    TpdCurrency *nde = nationalCurrency();
    if (!m_currencyId.isNull() && nde->HasID() && m_currencyId == nde->GetID())
        return 1;
    // A rate stored in the record wins over the rate of the date. It then serves both KursAccount
    // and KursOpl, which can differ only through the national currency's rate on their dates.
    const double own = m_course != 0 ? m_course : Currency()->GetCourse(FinRateType, dat);
    // The national value of one unit of the record's currency.
    return ConvertSum(GetSession(), 1, own, nde->GetNdeCourse(FinRateType, dat));
}

double TpdMoneyControl::KursAccount()
{
    return kursAt(m_datInvoice);
}

double TpdMoneyControl::KursOpl()
{
    return kursAt(DatOpl());
}

double TpdMoneyControl::PsumAccountNde()
{
    return nationalCurrency()->RoundSum(KursAccount() * m_psumAccount);
}

double TpdMoneyControl::PsumOplNde()
{
    return nationalCurrency()->RoundSum(KursOpl() * PsumOpl());
}

double TpdMoneyControl::SaldoDNde()
{
    if (saldoSide() <= 0)
        return 0;
    return nationalCurrency()->RoundSum(std::abs(KursAccount() * m_psumAccount - KursOpl() * PsumOpl()));
}

double TpdMoneyControl::SaldoKNde()
{
    if (saldoSide() >= 0)
        return 0;
    return nationalCurrency()->RoundSum(std::abs(KursAccount() * m_psumAccount - KursOpl() * PsumOpl()));
}

// The absolute account sum, but 0 for tdkCredit records and for those with m_x equal to 1; Paid
// applies the same exclusion.
double TpdMoneyControl::CostPrice()
{
    if (TypeDKFull() == TTypeDK::tdkCredit || m_x == 1)
        return 0;
    return std::abs(m_psumAccount);
}

double TpdMoneyControl::Paid()
{
    if (TypeDKFull() == TTypeDK::tdkCredit || m_x == 1)
        return 0;
    // This is the payments' excess over the account sum, not the sum paid: payments of 60 against
    // an account of 100 give -40, and full settlement gives 0.
    return std::abs(PsumOpl()) - std::abs(CostPrice());
}

QString TpdMoneyControl::ContractInfo()
{
    // Without a contract the text is a single space, not an empty string, so a caller cannot test
    // it with isEmpty().
    if (m_contractId.isNull())
        return QStringLiteral(" ");
    std::unique_ptr<TpdContract> contract(new TpdContract(GetSession()));
    contract->Load(m_contractId);
    return contract->Rem() + QLatin1Char(' ') + contract->ContractInfo();
}

QString TpdMoneyControl::GroupItem()
{
    QString org;
    if (!m_orgSobstvId.isNull()) {
        std::unique_ptr<TpdOrg> own(new TpdOrg(GetSession()));
        own->Load(m_orgSobstvId);
        org = own->Name();
    }
    // The separators are added even when a part is empty, so a record without an organisation
    // gives a text that starts with a space.
    return org + QLatin1Char(' ') + Currency()->Kod() + QLatin1Char(' ') + m_typeOpl->Name();
}

bool TpdMoneyControl::CanRemoveFromBalance()
{
    if (!HasID())
        return true;
    // Only a child that is itself tied to an account document blocks the removal. The empty child
    // returned when none exists has a null IdAccount and so allows it.
    return GetChildRecord()->IdAccount().isNull();
}

// Returns true when the record is off the balance, including one that was never saved, and false
// when a child blocks the removal. The last two arguments are not used.
bool TpdMoneyControl::RemoveFromBalance(TpdContract *contract, TObjectID, TObjectID)
{
    if (!HasID())
        return true;
    if (!CanRemoveFromBalance())
        return false;
    // Must run before the sum is cleared below, since m_psumAccount is what the contract gives
    // back: a total of 500 with an account of -100 becomes 600.
    if (contract && contract->HasID()) {
        contract->SetPSumAccount(roundTotal(contract->PSumAccount() - m_psumAccount));
        contract->Save();
    }
    SetPsumAccount(0);
    SetPsumOst(PsumOpl());
    SetIdAccount(TObjectID());
    SetTableName(QString());
    SetDatInvoice(TDateTime());
    SetNumDoc(QString());
    SetInfo(QString());
    // With the account sum gone, the remainder equals the payments. If they do not add up to zero,
    // the record stays, stripped of its document, to carry them; otherwise it is deleted.
    if (m_psumOst != 0) {
        Save();
        return true;
    }
    TDMSession *session = GetSession();
    const bool quiet = session->QuietErrors;
    // The session's own error reporting is silenced because a failed deletion is reported below
    // with a clearer message. The previous value is put back, not simply false, as a caller may
    // have silenced errors already.
    session->QuietErrors = true;
    try {
        Delete();
    } catch (const EFWError &) {
        session->QuietErrors = quiet;
        throw EFWError(QStringLiteral("Записи таблицы баланса используются.\nВозобновление работы невозможно."));
    }
    session->QuietErrors = quiet;
    return true;
}

// ---- lists

namespace {

TpdMoneyControlList *openedList(TFWObject *owner, TPDClass itemClass, const std::function<void(IdmMoneyControl *)> &open)
{
    auto *list = new TpdMoneyControlList(owner);
    IdmMoneyControl *queries = moneyControlQueries(list->Session());
    open(queries);
    // A null item class means plain TpdMoneyControl; CreateOpenByOrg lets its caller supply
    // another class for the items.
    list->Fill(itemClass ? itemClass : &TpdMoneyControl::staticMetaObject, dynamic_cast<IDMObject *>(queries));
    return list;
}

} // namespace

TpdMoneyControlList *TpdMoneyControlList::CreateForMoneyDoc(TFWObject *owner, TObjectID moneyDocId, TObjectID orgId,
                                                            int kind, bool withoutAccount)
{
    // The query takes its arguments in a different order from the factory. The ids share one type,
    // so swapping them would still compile; the same care applies to the factories below.
    return openedList(owner, nullptr, [&](IdmMoneyControl *q) {
        q->OpenForAllocation(kind, withoutAccount, orgId, moneyDocId);
    });
}

TpdMoneyControlList *TpdMoneyControlList::CreateOpenByOrg(TFWObject *owner, TPDClass itemClass, TObjectID orgId,
                                                          TObjectID contractId, int kind)
{
    return openedList(owner, itemClass, [&](IdmMoneyControl *q) { q->OpenUnsettled(kind, contractId, orgId); });
}

TpdMoneyControlList *TpdMoneyControlList::CreateByPeriod(TFWObject *owner, bool onlyOpen, TDateTime datBeg,
                                                         TDateTime datEnd, TObjectID orgId)
{
    return openedList(owner, nullptr, [&](IdmMoneyControl *q) { q->OpenForPeriod(onlyOpen, datBeg, datEnd, orgId); });
}

TpdMoneyControlList *TpdMoneyControlList::CreateByContracts(TFWObject *owner, const QString &contracts,
                                                            TDateTime datBeg, TDateTime datEnd, TObjectID orgId,
                                                            bool onlySettled)
{
    return openedList(owner, nullptr, [&](IdmMoneyControl *q) {
        q->OpenForContracts(contracts, onlySettled, orgId, datBeg, datEnd);
    });
}

TpdMoneyControlList *TpdMoneyControlList::CreateOpenFiltered(TFWObject *owner, TTypeDK kind, TObjectID orgId,
                                                             TObjectID contractId, TObjectID currencyId,
                                                             TObjectID moneyDocId, int x, int sign)
{
    return openedList(owner, nullptr, [&](IdmMoneyControl *q) {
        q->OpenForPayment(TypeDKToInt(kind), x, sign, moneyDocId, currencyId, contractId, orgId);
    });
}

TpdMoneyControlList *TpdMoneyControlList::CreateByFlowProcIn(TFWObject *owner, TTypeDK kind, TObjectID orgId,
                                                             TObjectID contractId, TObjectID currencyId,
                                                             TObjectID flowProcInId, const QString &datInvoice,
                                                             const QString &numDoc, int x)
{
    // Values and names are matched by position, eight of each, so an addition or a move must be
    // made in both lists. The invoice date is passed as text.
    const QVariantList values{QVariant::fromValue(orgId),        QVariant::fromValue(contractId),
                              QVariant::fromValue(currencyId),   QVariant::fromValue(flowProcInId),
                              QVariant::fromValue(quint8(TypeDKToInt(kind))), datInvoice,
                              numDoc,                            x};
    const QStringList names{QStringLiteral("aOrgID"),       QStringLiteral("aContractID"), QStringLiteral("aCurrencyID"),
                            QStringLiteral("aFlowProcInID"), QStringLiteral("TypeDK"),      QStringLiteral("DatInvoice"),
                            QStringLiteral("NumDoc"),        QStringLiteral("aX")};
    return static_cast<TpdMoneyControlList *>(TPDList::CreateBySQLFile(&staticMetaObject, owner,
                                                                       &TpdMoneyControl::staticMetaObject, values,
                                                                       names, QStringLiteral("CreateByFlowProcIn")));
}

// ---- the carrier

void TPutDoc::SetMoneyControlId(TObjectID v)
{
    if (v == m_moneyControlId)
        return;
    // The cached record belongs to the old id and is dropped here; MoneyControl() then obtains one
    // for the new id. Assigning the same id returns earlier and keeps the object with its unsaved
    // changes.
    delete m_moneyControl;
    m_moneyControl = nullptr;
    SetIDField(m_moneyControlId, v);
}

TpdMoneyControl *TPutDoc::MoneyControl()
{
    return GetReference(m_moneyControl, m_moneyControlId);
}

// ---- putting on the balance

namespace {

// Whether the organisation is the counterparty of the contract or of its parent.
bool finOrgFitsContract(TpdContract *contract, TObjectID orgId)
{
    if (contract->OrgKontrID() == orgId)
        return true;
    // The search goes up one level only: a counterparty found just on the parent's parent does not
    // fit.
    if (contract->ParentId().isNull())
        return false;
    std::unique_ptr<TpdContract> parent(new TpdContract(contract->GetSession()));
    parent->Load(contract->ParentId());
    return parent->OrgKontrID() == orgId;
}

} // namespace

// Creates the record when moneyControlId is null and otherwise updates the given one, saves it,
// adjusts the contract and returns the record's id. A null or empty contract is allowed and skips
// both the organisation check and the contract's total; a null orgId skips the check alone.
TObjectID PutOnBalance(TTypeDK kind, TpdContract *contract, TpdFlowDoc *doc, TObjectID moneyControlId,
                       TObjectID orgId, TObjectID currencyId, double psum, TDateTime datInvoice,
                       const QString &numDoc, const QString &info, TDateTime fineDatEnd, double fine,
                       double fineMax, int x, TObjectID orgSobstvId, int typeOpl, double course, bool checkTask)
{
    TDMSession *session = doc->GetSession();
    const bool withContract = contract && contract->HasID();
    // Both refusals come before anything is written.
    if (withContract && !orgId.isNull() && !finOrgFitsContract(contract, orgId))
        throw EFWError(QStringLiteral("Организация счёта не совпадает с организацией договора."));
    if (checkTask && (!doc->FlowProcessIn() || doc->FlowProcessIn()->TaskID().isNull()))
        throw EFWError(QStringLiteral("Не определена задача в ") + doc->FlowProcessName());

    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    if (!moneyControlId.isNull())
        record->Load(moneyControlId);
    // Remembered before the setters overwrite it, because the contract is later changed by the
    // difference only. A new record starts from 0.
    const double stored = record->HasID() ? record->PsumAccount() : 0;

    std::unique_ptr<TpdFinProcessIn> finProcess(new TpdFinProcessIn(session));
    // The process is loaded as TpdFinProcessIn to reach its article; a document without a process
    // leaves the object empty.
    if (!doc->FlowProcessInID().isNull())
        finProcess->Load(doc->FlowProcessInID());
    record->SetArticleID(finProcess->ArticleID());
    record->SetFlowProcessInId(doc->FlowProcessInID());
    // The date first, so that a new record takes the rate of the document's date.
    record->SetDatInvoice(datInvoice);
    record->SetCurrencyId(currencyId);
    // Follows the currency, whose setter may put in the rate of the date; an explicit rate then
    // replaces it. 0 means that the caller gives none.
    if (course != 0)
        record->SetCourse(course);
    // Comes after the currency, since this setter rounds by it and converts the payments into it.
    record->SetPsumAccount(psum);
    record->SetX(x);
    record->SetPsumOst(roundTotal(record->PsumOpl() + record->PsumAccount()));
    record->SetOrgID(orgId);
    record->SetTypeDKFull(kind);
    record->SetFineDatEnd(fineDatEnd);
    record->SetFine(fine);
    record->SetFineMax(fineMax);
    // A null pointer leaves the contract already stored in the record, whereas an empty contract
    // object overwrites it with its own id.
    if (contract)
        record->SetContractId(contract->GetID());
    record->SetIdAccount(doc->GetID());
    // The document is recorded as its id together with the upper-case name of its table, as an id
    // alone would not tell which kind of document it is.
    TDMObject *mapper = GetDMObject(session, doc->metaObject(), true);
    record->SetTableName(mapper ? mapper->TableName().toUpper() : QString());
    record->SetInfo(info);
    record->SetNumDoc(numDoc);
    record->SetFlowProcessInId(doc->FlowProcessInID());
    record->SetOrgSobstvID(orgSobstvId);
    record->TypeOpl()->SetValueIndex(typeOpl);
    // An organisation passed by the caller has priority; the session's current one fills the gap,
    // and the field stays null if there is none.
    if (record->OrgSobstvID().isNull()) {
        if (TpdOrg *current = GetCurrentOrg(session))
            record->SetOrgSobstvID(current->GetID());
    }
    record->Save();

    if (withContract) {
        // Only the change reaches the contract: raising an account from 100 to 130 adds 30, and
        // repeating the call with the same sum adds nothing and does not save the contract.
        const double change = record->PsumAccount() - stored;
        if (change != 0) {
            contract->SetPSumAccount(roundTotal(contract->PSumAccount() + change));
            contract->Save();
        }
    }
    return record->GetID();
}
