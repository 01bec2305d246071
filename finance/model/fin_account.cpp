// Received invoices in the two calculation modes with their lines and lists.
#include "fin_account.h"

#include "fin_code_refs.h"
#include "fin_contract.h"
#include "fin_dm_sql_account.h"
#include "fin_money_control.h"
#include "fin_money_doc.h"
#include "fin_pd_analytics.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_services.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <cmath>
#include <memory>

namespace {

// Rates of the invoices are those of rate type 2.
constexpr int AccountRateType = 2;

// A price or a VAT sum to two places: the value x 100 plus 0.5, whole, divided by 100.
double roundTwo(double v)
{
    // For 1.236 the steps are 123.6, 124.1, then 124 after the cut, which gives 1.24.
    return std::trunc(v * 100 + 0.5) / 100;
}

} // namespace

// --- invoice -------------------------------------------------------------------------------------

TpdFinAccount::TpdFinAccount(TFWObject *owner)
    : TpdFlowDocCur(owner)
{ }

// A new wire date brings the course of that day, but only while the invoice has no lines; once
// there are lines, their sums stand against the present course and it is kept. Outside the idle
// state, as during a load, the course is left alone too.
void TpdFinAccount::SetDatWire(TDateTime v)
{
    if (!SetDateTimeField(m_datWire, v) || !IsIdle())
        return;
    if (AccountLineList()->Count() == 0)
        SetCourse(Currency()->GetNdeCourse(AccountRateType, m_datWire));
}

TObjectID TpdFinAccount::OrgFromId()
{
    return ReferenceID(m_orgFromId, m_orgFrom);
}

// A contract belongs to the chosen parties, so a changed sender drops it. While the object is not
// idle the contract stays, or loading the fields would wipe the stored one.
void TpdFinAccount::SetOrgFromId(TObjectID v)
{
    if (SetReference(m_orgFromId, m_orgFrom, v) && IsIdle())
        SetContractId(TObjectID());
}

TpdOrg *TpdFinAccount::OrgFrom()
{
    return GetReference(m_orgFrom, m_orgFromId);
}

TObjectID TpdFinAccount::OrgToId()
{
    return ReferenceID(m_orgToId, m_orgTo);
}

// A changed receiver drops the contract in the same way as a changed sender.
void TpdFinAccount::SetOrgToId(TObjectID v)
{
    if (SetReference(m_orgToId, m_orgTo, v) && IsIdle())
        SetContractId(TObjectID());
}

TpdOrg *TpdFinAccount::OrgTo()
{
    return GetReference(m_orgTo, m_orgToId);
}

QString TpdFinAccount::OrgFromName()
{
    return OrgFrom()->Name();
}

QString TpdFinAccount::OrgToName()
{
    return OrgTo()->Name();
}

// Shared by the two name setters; ref picks the sender or the receiver. Text equal to the present
// name changes nothing. Other text is looked up as a code, not as a name, and the invoice is
// marked modified only when the lookup succeeds.
void TpdFinAccount::setOrgByName(const QString &text, TpdOrg *(TpdFinAccount::*ref)())
{
    TpdOrg *org = (this->*ref)();
    if (text == org->Name())
        return;
    // The reference takes the row of that code; the stored id follows it on its next read.
    if (org->LoadByKod(text))
        SetModified(true);
}

void TpdFinAccount::SetOrgFromName(const QString &v)
{
    if (v.isEmpty())
        SetOrgFromId(TObjectID());
    else
        setOrgByName(v, &TpdFinAccount::OrgFrom);
}

void TpdFinAccount::SetOrgToName(const QString &v)
{
    if (v.isEmpty())
        SetOrgToId(TObjectID());
    else
        setOrgByName(v, &TpdFinAccount::OrgTo);
}

QString TpdFinAccount::OrgFromKod()
{
    return OrgFrom()->Kod();
}

QString TpdFinAccount::OrgToKod()
{
    return OrgTo()->Kod();
}

// Looks the code up in a temporary object, so a wrong code throws before the present organisation
// is touched. The found id goes through setId, that is SetOrgFromId or SetOrgToId, and so drops
// the contract as well. An empty code is ignored and does not clear the organisation, unlike an
// empty name.
void TpdFinAccount::setOrgByKod(const QString &code, TpdOrg *current, const std::function<void(TObjectID)> &setId)
{
    if (code.isEmpty() || code == current->Kod())
        return;
    std::unique_ptr<TpdOrg> found(TpdOrg::CreateByKod(GetSession(), code));
    if (!found->HasID())
        throw EFWError(QStringLiteral("Организация с кодом '") + code + QStringLiteral("' не найдена!"));
    setId(found->GetID());
}

void TpdFinAccount::SetOrgFromKod(const QString &v)
{
    setOrgByKod(v, OrgFrom(), [this](TObjectID id) { SetOrgFromId(id); });
}

void TpdFinAccount::SetOrgToKod(const QString &v)
{
    setOrgByKod(v, OrgTo(), [this](TObjectID id) { SetOrgToId(id); });
}

TpdOrg *TpdFinAccount::OrgCurrent()
{
    return GetCurrentOrg(GetSession());
}

// Names the other party of the invoice: the receiver, unless the receiver is the own organisation,
// in which case the sender. With own id 5, an invoice from 7 to 5 gives the name of 7 and one from
// 5 to 7 also gives the name of 7. Without an own organisation a filled receiver is taken.
QString TpdFinAccount::OrgCommonName()
{
    TpdOrg *own = OrgCurrent();
    const TObjectID ownId = own ? own->GetID() : TObjectID();
    return OrgToId() != ownId ? OrgTo()->Name() : OrgFrom()->Name();
}

TObjectID TpdFinAccount::ContractId()
{
    return ReferenceID(m_contractId, m_contract);
}

void TpdFinAccount::SetContractId(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdContract *TpdFinAccount::Contract()
{
    return GetReference(m_contract, m_contractId);
}

TObjectID TpdFinAccount::FinArticleID()
{
    return ReferenceID(m_finArticleId, m_finArticle);
}

// Hands a new article down to the lines. m_lines is read directly, so setting the article does not
// load a list that nobody has asked for yet. Clearing the article leaves the articles of the lines
// as they are.
void TpdFinAccount::SetFinArticleID(TObjectID v)
{
    if (!SetReference(m_finArticleId, m_finArticle, v) || !IsIdle() || !m_lines || v.isNull())
        return;
    for (int i = 0; i < m_lines->Count(); ++i)
        m_lines->GetItem(i)->SetFinArticleId(v);
    // The lines of an invoice not stored yet go with the invoice: saved now they would name
    // no invoice.
    if (HasID())
        m_lines->SaveAll();
}

TpdArticle *TpdFinAccount::FinArticle()
{
    return GetReference(m_finArticle, m_finArticleId);
}

QString TpdFinAccount::FinArticleShortName()
{
    return FinArticle()->ShortName();
}

void TpdFinAccount::SetFinArticleShortName(const QString &v)
{
    if (v == FinArticleShortName())
        return;
    if (v.isEmpty()) {
        SetFinArticleID(TObjectID());
        return;
    }
    if (FinArticle()->LoadByKodValue(v))
        SetModified(true);
}

TObjectID TpdFinAccount::FinBalanceID()
{
    return ReferenceID(m_finBalanceId, m_finBalance);
}

void TpdFinAccount::SetFinBalanceID(TObjectID v)
{
    SetReference(m_finBalanceId, m_finBalance, v);
}

TpdBalanceArticle *TpdFinAccount::FinBalance()
{
    return GetReference(m_finBalance, m_finBalanceId);
}

TObjectID TpdFinAccount::FinBalanceKtID()
{
    return ReferenceID(m_finBalanceKtId, m_finBalanceKt);
}

void TpdFinAccount::SetFinBalanceKtID(TObjectID v)
{
    SetReference(m_finBalanceKtId, m_finBalanceKt, v);
}

TpdBalanceArticle *TpdFinAccount::FinBalanceKt()
{
    return GetReference(m_finBalanceKt, m_finBalanceKtId);
}

TObjectID TpdFinAccount::FinAnalyticsID()
{
    return ReferenceID(m_finAnalyticsId, m_finAnalytics);
}

void TpdFinAccount::SetFinAnalyticsID(TObjectID v)
{
    SetReference(m_finAnalyticsId, m_finAnalytics, v);
}

TpdFinAnalytics *TpdFinAccount::FinAnalytics()
{
    return GetReference(m_finAnalytics, m_finAnalyticsId);
}

// Stores VAT rounded in the invoice currency. The comparison comes before the rounding, so a value
// that rounds to the stored one still goes on to SetFloatField.
void TpdFinAccount::SetPsumNds(double v)
{
    if (v == m_psumNds)
        return;
    SetFloatField(m_psumNds, Currency()->RoundSum(v));
}

double TpdFinAccount::PsumWithNds()
{
    return Currency()->RoundSum(m_psum + m_psumNds);
}

TObjectID TpdFinAccount::MoneyControlID()
{
    return ReferenceID(m_moneyControlId, m_moneyControl);
}

void TpdFinAccount::SetMoneyControlID(TObjectID v)
{
    SetReference(m_moneyControlId, m_moneyControl, v);
}

TpdMoneyControl *TpdFinAccount::MoneyControl()
{
    return GetReference(m_moneyControl, m_moneyControlId);
}

QString TpdFinAccount::CurrencyKod()
{
    return Currency()->Kod();
}

// An unknown code leaves the currency as it was and raises no error, while empty text clears it.
void TpdFinAccount::SetCurrencyKod(const QString &v)
{
    if (v.isEmpty()) {
        SetCurrencyId(TObjectID());
        return;
    }
    if (v == CurrencyKod())
        return;
    std::unique_ptr<TpdCurrency> found(TpdCurrency::CreateByKod(GetSession(), v));
    if (found->HasID())
        SetCurrencyId(found->GetID());
}

QString TpdFinAccount::FinAccountTypeName()
{
    TpdProcessIn *process = FlowProcessIn();
    return process ? process->FlowTypeName() : QString();
}

// --- lines of the invoice ------------------------------------------------------------------------

TpdFinAccountLineList *TpdFinAccount::AccountLineList()
{
    // The list is made on first use; for an invoice without an id it starts empty. The handler is
    // attached after CreateByAccID has filled the list, so the lines read from the database do not
    // pass through LineEvent and do not mark the invoice modified.
    if (!m_lines)
        m_lines = TpdFinAccountLineList::CreateByAccID(this, &TpdFinAccountLine::staticMetaObject, GetID());
    m_lines->OnItemChange = [this](QObject *list, TPDObject *line, int code) { LineEvent(list, line, code); };
    return m_lines;
}

// Differs in the line class, which makes CreateByAccID build a TpdFinAccountByLineList and so
// brings in the calculation that starts from the total with VAT.
TpdFinAccountLineList *TpdFinAccountBy::AccountLineList()
{
    if (!m_lines)
        m_lines = TpdFinAccountLineList::CreateByAccID(this, &TpdFinAccountByLine::staticMetaObject, GetID());
    m_lines->OnItemChange = [this](QObject *list, TPDObject *line, int code) { LineEvent(list, line, code); };
    return m_lines;
}

TpdFlowLineDatNumList *TpdFinAccount::GetLines()
{
    return AccountLineList();
}

const QMetaObject *TpdFinAccount::LineClass() const
{
    return &TpdFinAccountLine::staticMetaObject;
}

// Reacts to code 1 alone, and only while the invoice is idle: the line takes the invoice's id and
// article, and the invoice becomes modified. If the invoice has no id yet, the line picks it up
// later through AccId.
void TpdFinAccount::LineEvent(QObject *, TPDObject *line, int code)
{
    if (!IsIdle() || code != 1)
        return;
    auto *accountLine = qobject_cast<TpdFinAccountLine *>(line);
    if (!accountLine)
        return;
    accountLine->SetAccId(GetID());
    accountLine->SetFinArticleId(FinArticleID());
    SetModified(true);
}

void TpdFinAccount::Recalc()
{
    TpdFinAccountLineList *lines = AccountLineList();
    double psum = 0;
    double psumNds = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        psum += lines->GetItem(i)->Psum();
        psumNds += lines->GetItem(i)->PsumNds();
    }
    SetPsum(psum);
    SetPsumNds(psumNds);
}

// --- texts ---------------------------------------------------------------------------------------

QString TpdFinAccount::GetDisplayText()
{
    return QStringLiteral("_") + OrgFrom()->Name() + QStringLiteral("_") + FinShortDateText(Dat())
        + QStringLiteral("_№") + QString::number(Num(), 'g', 15);
}

QString TpdFinAccount::GetExportDescription()
{
    return QStringLiteral("№ ") + m_numReg + QStringLiteral(" от ") + FinShortDateText(Dat());
}

// --- close, reopen, copy, delete -----------------------------------------------------------------

double TpdFinAccount::contractAmount(TpdContract *contract)
{
    // The invoice total with VAT in the currency of the contract. With equal currencies it is
    // returned as it is; otherwise it is converted with the wire date.
    const double total = m_psum + m_psumNds;
    if (contract->CurrencyID() == CurrencyId())
        return total;
    return ContractCurrencySum(contract, Currency(), m_datWire, total);
}

namespace {

// Adds the amount to the contract's invoiced sum for the run of the engine's step; when the
// step fails or is cancelled the contract in memory gets its sum back (nothing was saved).
template<class Step>
void withContractSum(TpdContract *contract, double amount, Step step)
{
    if (!contract) {
        step();
        return;
    }
    // With an invoiced sum of 100 and an amount of 20 the contract holds 120 while the step runs.
    // If the step returns false or throws, the remembered 100 is put back as it was, not worked
    // out by subtraction, so no rounding difference stays behind.
    const double before = contract->PSumAccount();
    contract->SetPSumAccount(fwRoundTo(6, before + amount));
    bool done = false;
    try {
        done = step();
    } catch (...) {
        contract->SetPSumAccount(before);
        throw;
    }
    if (!done)
        contract->SetPSumAccount(before);
}

} // namespace

bool TpdFinAccount::CloseDoc()
{
    // Comes before the status is read, since the status decides whether the amount is counted.
    LockFlowDocRow(this);
    // An invoice already closed is counted once.
    TpdContract *contract = Status() == FlowStatus::InWork && !ContractId().isNull() ? Contract() : nullptr;
    bool closed = false;
    withContractSum(contract, contract ? contractAmount(contract) : 0, [&] {
        closed = TpdFlowDocCur::CloseDoc();
        return closed;
    });
    return closed;
}

void TpdFinAccount::OpenDoc()
{
    // An invoice already in work has nothing to take back; going on would subtract its amount from
    // the contract a second time.
    if (Status() == FlowStatus::InWork)
        return;
    if (!CanOpen())
        Abort();
    TpdContract *contract = ContractId().isNull() ? nullptr : Contract();
    // The negated amount undoes what CloseDoc added: 120 goes back to 100. It is worked out anew
    // from the present sums and wire date, so these have to be the same as at closing for the
    // contract to come out even.
    withContractSum(contract, contract ? -contractAmount(contract) : 0, [&] {
        TpdFlowDocCur::OpenDoc();
        // A cancelled open procedure leaves the invoice closed.
        return Status() == FlowStatus::InWork;
    });
}

void TpdFinAccount::Load(TObjectID id)
{
    TpdFlowDocCur::Load(id);
    // The old lines belong to the invoice held before; with the pointer reset, the next
    // AccountLineList reads those of the new id.
    delete m_lines;
    m_lines = nullptr;
}

void TpdFinAccount::CopyFrom(TPDObject *source)
{
    TpdFlowDocCur::CopyFrom(source);
    delete m_lines;
    m_lines = nullptr;
    // From here on the copy gets its own identity: a new number, the working date, and no debt
    // record, blank number or wire date from the source.
    SetNum(GetNextNum());
    SetMoneyControlID(TObjectID());
    SetBlankNum(QString());
    SetDatWire(TDateTime());
    SetDat(GetDateWork(GetSession()));
    TpdFinAccountLineList *own = AccountLineList();
    own->DeleteAll();
    auto *src = qobject_cast<TpdFinAccount *>(source);
    if (!src)
        return;
    TpdFinAccountLineList *lines = src->AccountLineList();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinAccountLine *>(own->AddNew());
        line->Assign(lines->GetItem(i));
        // Follows Assign so that the copied line names this invoice whatever the source line held.
        line->SetAccId(GetID());
    }
}

// The lines are loaded if need be, marked deleted and written by SaveAll before the invoice itself
// goes, so no line is left naming a deleted invoice.
void TpdFinAccount::Delete()
{
    TpdFinAccountLineList *lines = AccountLineList();
    lines->DeleteAll();
    lines->SaveAll();
    TpdFlowDocCur::Delete();
}

TPutDoc *TpdFinAccount::CreatePutDoc()
{
    auto *doc = new TPutDoc(GetSession());
    doc->FlowProcessInId = FlowProcessInID();
    doc->OrgId = OrgFilter();
    // The new document gets the parent of the invoice's contract, not the contract itself.
    doc->ContractId = ContractId().isNull() ? TObjectID() : Contract()->ParentId();
    doc->Dat = Dat();
    doc->NumReg = m_numReg;
    doc->CurrencyId = CurrencyId();
    doc->DocId = GetID();
    doc->PSum = m_psum;
    doc->SetMoneyControlId(MoneyControlID());
    doc->SetModified(false);
    return doc;
}

// The owner may be the session or any object that has one. When no query object is found for the
// invoice class, the filter is empty text.
QString TpdFinAccount::GetTreeFilter(TFWObject *owner, TObjectID treeId)
{
    auto *session = qobject_cast<TDMSession *>(owner);
    if (!session)
        if (auto *object = qobject_cast<TPDObject *>(owner))
            session = object->GetSession();
    auto *queries = qobject_cast<IdmFinAccount *>(::GetDMObject(session, &TpdFinAccount::staticMetaObject, false));
    return queries ? queries->GetTreeFilter(treeId) : QString();
}

// --- line ----------------------------------------------------------------------------------------

TObjectID TpdFinAccountLine::AccId()
{
    // A line added before its invoice had an id learns it from the list.
    TFWObject *list = Parent();
    if (auto *acc = list ? qobject_cast<TpdFinAccount *>(list->Parent()) : nullptr; acc && acc->HasID())
        m_accId = acc->GetID();
    return m_accId;
}

void TpdFinAccountLine::SetAccId(TObjectID v)
{
    SetReference(m_accId, m_acc, v);
}

// Prefers the invoice that holds the line's list, so the line sees values not stored yet, such as
// a currency just changed. The reference loaded by id serves a line that stands outside an
// invoice.
TpdFinAccount *TpdFinAccountLine::GetAcc()
{
    TFWObject *list = Parent();
    if (auto *acc = list ? qobject_cast<TpdFinAccount *>(list->Parent()) : nullptr)
        return acc;
    return GetReference(m_acc, m_accId);
}

ZELMAR_FIN_REFERENCE(TpdFinAccountLine, FinArticle, TpdArticle, m_finArticleId, m_finArticle)

QString TpdFinAccountLine::FinArticleName()
{
    return FinArticle()->ShortName();
}

void TpdFinAccountLine::SetFinArticleName(const QString &v)
{
    if (v == FinArticleName())
        return;
    if (v.isEmpty()) {
        SetFinArticleId(TObjectID());
        return;
    }
    if (FinArticle()->LoadByKodValue(v))
        SetModified(true);
}

TObjectID TpdFinAccountLine::FinBalanceID()
{
    return ReferenceID(m_finBalanceId, m_finBalance);
}

void TpdFinAccountLine::SetFinBalanceID(TObjectID v)
{
    SetReference(m_finBalanceId, m_finBalance, v);
}

TpdBalanceArticle *TpdFinAccountLine::FinBalance()
{
    return GetReference(m_finBalance, m_finBalanceId);
}

ZELMAR_FIN_REFERENCE(TpdFinAccountLine, FinRaboty, TpdRaboty, m_finRabotyId, m_finRaboty)
ZELMAR_FIN_REFERENCE(TpdFinAccountLine, FinUslugi, TpdFinUslugi, m_finUslugiId, m_finUslugi)

void TpdFinAccountLine::setAmount(double &field, double v, int kind)
{
    // An unchanged value starts no calculation; kind tells Recalc which value was entered.
    if (SetFloatField(field, v))
        Recalc(kind);
}

bool TpdFinAccountLine::enter()
{
    // Recalc sets fields through their setters, which may call Recalc again. While the flag is up
    // such a nested call ends here, so the value entered first decides the result.
    if (m_recalculating)
        return false;
    m_recalculating = true;
    return true;
}

void TpdFinAccountLine::leave()
{
    // Rounding also goes through setters, so the flag may fall only after it; lowered earlier, a
    // rounded sum could start a new calculation.
    RoundSums();
    m_recalculating = false;
    SetModified(true);
}

void TpdFinAccountLine::priceFromSum()
{
    // A quantity of 0 keeps the present price and avoids the division. A sum of 100 for 3 pieces
    // gives 33.33.
    if (m_kol != 0)
        SetPriceInCur(roundTwo(m_psum / m_kol));
}

// Works out the other amounts from the one entered. Quantity 3 at 10.50 with a rate of 20 gives
// the sum 31.50, VAT 6.30 and total 37.80; the sum is set first because VAT is taken from it. A
// new rate keeps the sum, an entered VAT moves the total, and an entered total moves VAT. Other
// kinds are just rounded by leave().
void TpdFinAccountLine::Recalc(int kind)
{
    if (!IsIdle()) {
        // The unstored values are rebuilt from the stored ones on every load.
        if (m_priceInCur == 0 && m_kol != 0)
            SetPriceInCur(roundTwo(m_psum / m_kol));
        if (m_psum != 0 && m_psumNds != 0)
            SetSumWithNDSInCur(m_psum + m_psumNds);
        return;
    }
    if (!enter())
        return;
    switch (kind) {
    case KindKol:
    case KindPriceInCur:
        SetPsum(m_kol * m_priceInCur);
        SetPsumNds(m_rateNds * m_psum / 100);
        SetSumWithNDSInCur(m_psum + m_psumNds);
        break;
    case KindRateNds:
        SetPsumNds(m_psum * m_rateNds / 100);
        SetSumWithNDSInCur(m_psum + m_psumNds);
        break;
    case KindPsumNds:
        SetSumWithNDSInCur(m_psum + m_psumNds);
        break;
    case KindSumWithNDSInCur:
        SetPsumNds(m_sumWithNds - m_psum);
        break;
    default:
        break;
    }
    leave();
}

void TpdFinAccountLine::RoundSums()
{
    TpdFinAccount *acc = GetAcc();
    // Rounding needs the currency of a stored invoice. Without one the sums stay as they were
    // worked out.
    if (!acc || !acc->HasID() || acc->CurrencyId().isNull())
        return;
    TpdCurrency *currency = acc->Currency();
    if (!currency->HasID())
        return;
    SetPsum(currency->RoundSum(m_psum));
    SetPsumNds(currency->RoundSum(m_psumNds));
    SetPSumUch(currency->RoundSum(m_pSumUch));
    SetPsumNde(currency->RoundSum(m_psumNde));
    SetPsumNdsNde(currency->RoundSum(m_psumNdsNde));
    SetPriceInNDE(currency->RoundSum(m_priceInNde));
    SetPriceInCur(currency->RoundSum(m_priceInCur));
    SetSumWithNDSInCur(currency->RoundSum(m_sumWithNds));
}

void TpdFinAccountByLine::vatFromTotal()
{
    // Takes the VAT contained in the total: 120 at a rate of 20 gives 120 - 120 * 100 / 120 = 20.
    SetPsumNds(roundTwo(SumWithNDSInCur() - SumWithNDSInCur() * 100 / (100 + RateNds())));
}

// In this mode the total with VAT leads. A new rate keeps it and splits it anew: 120 at 10 gives
// VAT 10.91 and the sum 109.09. An entered VAT also keeps the total and moves the sum, and a new
// quantity changes the price alone.
void TpdFinAccountByLine::Recalc(int kind)
{
    if (!IsIdle()) {
        // The unstored values are rebuilt from the stored ones on every load.
        SetSumWithNDSInCur(Psum() + PsumNds());
        priceFromSum();
        return;
    }
    if (!enter())
        return;
    const auto sumFromTotal = [this] { SetPsum(SumWithNDSInCur() - PsumNds()); };
    switch (kind) {
    case KindPsum:
        priceFromSum();
        if (Psum() != 0)
            vatFromTotal();
        break;
    case KindSumWithNDSInCur:
        // A total entered on an empty line counts as one piece; with the quantity left at 0
        // priceFromSum would set no price.
        if (Psum() == 0 && Kol() == 0)
            SetKol(1);
        // The order matters, as every step reads the one before: with total 120, rate 20 and
        // quantity 4, VAT becomes 20, the sum 100 and the price 25.
        vatFromTotal();
        sumFromTotal();
        priceFromSum();
        break;
    case KindRateNds:
        vatFromTotal();
        sumFromTotal();
        priceFromSum();
        break;
    case KindPsumNds:
        sumFromTotal();
        priceFromSum();
        break;
    case KindKol:
        priceFromSum();
        break;
    default:
        break;
    }
    leave();
}

// --- lists and sums ------------------------------------------------------------------------------

TpdFinAccountList *TpdFinAccountList::CreateByPeriodWhere(TFWObject *owner, const QString &where)
{
    // The unique_ptr frees the list if the query or the filling throws; on success release() hands
    // it to the caller.
    std::unique_ptr<TpdFinAccountList> list(new TpdFinAccountList(owner));
    TDMObject *dm = ::GetDMObject(list->Session(), &TpdFinAccount::staticMetaObject, false);
    qobject_cast<IdmFinAccount *>(dm)->OpenByPeriodWhere(where);
    list->Fill(&TpdFinAccount::staticMetaObject, dm);
    return list.release();
}

TpdFinAccountLineList *TpdFinAccountLineList::CreateByAccID(TFWObject *invoice, TPDClass itemClass, TObjectID id)
{
    // The line class decides the list class, and a class derived from TpdFinAccountByLine counts
    // as well. A null id runs no query and gives an empty list that still knows its line class.
    std::unique_ptr<TpdFinAccountLineList> list(
        itemClass->inherits(&TpdFinAccountByLine::staticMetaObject) ? new TpdFinAccountByLineList(invoice)
                                                                     : new TpdFinAccountLineList(invoice));
    list->SetPDClass(itemClass);
    if (!id.isNull()) {
        TDMObject *dm = ::GetDMObject(list->Session(), itemClass, false);
        qobject_cast<IdmFinAccountLine *>(dm)->OpenByAccID(id);
        list->Fill(itemClass, dm);
    }
    return list.release();
}

double SumLinesPsum(TpdFinAccountLineList *list)
{
    // Adds up the lines in memory without rounding and, unlike TpdFinAccount::Recalc, writes
    // nothing back to the invoice.
    double sum = 0;
    for (int i = 0; i < list->Count(); ++i)
        sum += list->GetItem(i)->Psum();
    return sum;
}

double SumLinesPsumNds(TpdFinAccountLineList *list)
{
    double sum = 0;
    for (int i = 0; i < list->Count(); ++i)
        sum += list->GetItem(i)->PsumNds();
    return sum;
}
