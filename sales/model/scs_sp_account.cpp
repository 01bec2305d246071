// The ticket office's executive invoices, their lines and the lines' sums.
#include "scs_sp_account.h"

#include "scs_dm_sql_sp_account.h"
#include "scs_invoice_common.h"
#include "scs_mapper.h"
#include "scs_pd_common.h"
#include "scs_pd_sale_lines.h"
#include "scs_sale.h"
#include "scs_sp_proforma.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/fw_sql_file.h>
#include <core/model/fw_registry.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <QScopedValueRollback>

#include <memory>

namespace {

TdmScsSpAccount *invoicesOf(TDMSession *session)
{
    return ScsMapperOf<TdmScsSpAccount>(session, &TpdScsSpAccount::staticMetaObject);
}

TdmScsSpAccountLine *linesOf(TDMSession *session)
{
    return ScsMapperOf<TdmScsSpAccountLine>(session, &TpdScsSpAccountLine::staticMetaObject);
}

} // namespace

// --- invoice -------------------------------------------------------------------------------------

const QMetaObject *TpdScsSpAccount::LineClass() const
{
    return &TpdScsSpAccountLine::staticMetaObject;
}

// The cast is unchecked, so whatever class LineClass() names in a derived invoice must itself
// derive from TpdScsSpAccountLine.
TpdScsSpAccountLine *TpdScsSpAccount::Line(int index)
{
    return static_cast<TpdScsSpAccountLine *>(Lines()->GetItem(index));
}

// The const_cast lets a const getter hand its own id field to ReferenceID() as a modifiable
// reference; the other id getters written out below do the same.
TObjectID TpdScsSpAccount::OrgId() const { return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org); }
TpdOrg *TpdScsSpAccount::Org() { return GetReference(m_org, m_orgId); }

// A changed organisation on an idle invoice also picks that organisation's bank account in the
// invoice currency. While the invoice is not idle only the reference is set, so an account read
// from storage is not replaced.
void TpdScsSpAccount::SetOrgId(TObjectID v)
{
    if (SetReference(m_orgId, m_org, v) && IsIdle())
        SetBankAccOutId(ScsBankAccountOf(GetSession(), v, CurrencyId()));
}

TObjectID TpdScsSpAccount::PeopleClientId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_peopleClientId), m_peopleClient);
}
TpdPeople *TpdScsSpAccount::PeopleClient() { return GetReference(m_peopleClient, m_peopleClientId); }

// Goes through SetOrgId(), so picking a person can change the organisation and, with it, the
// client's bank account. The person is loaded only when the reference has changed on an idle
// invoice.
void TpdScsSpAccount::SetPeopleClientId(TObjectID v)
{
    if (SetReference(m_peopleClientId, m_peopleClient, v) && IsIdle() && PeopleClient())
        SetOrgId(PeopleClient()->GetOrgID());
}

TObjectID TpdScsSpAccount::ProformaID() const { return ReferenceID(const_cast<TObjectID &>(m_proformaId), m_proforma); }
TpdScsSpProforma *TpdScsSpAccount::Proforma() { return GetReference(m_proforma, m_proformaId); }

// The proforma's organisation only fills an empty one; an organisation already chosen stays.
// OrgId() is tested before Proforma(), which spares the load when nothing would be copied.
void TpdScsSpAccount::SetProformaID(TObjectID v)
{
    if (SetReference(m_proformaId, m_proforma, v) && IsIdle() && OrgId().isNull() && Proforma())
        SetOrgId(Proforma()->OrgId());
}

TObjectID TpdScsSpAccount::AccountParentId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_accountParentId), m_accountParent);
}
namespace {
// Set while an invoice loads its parent or child: the copy of a freshly read invoice reads its
// references, and a parent and a child name each other, so the linked invoice's own links are
// not loaded again then.
thread_local bool s_loadingLink = false;
} // namespace

// Null does not prove that there is no parent. During a nested load only the pointer already held
// is returned, so AccountParentId() may be set while this gives null.
TpdScsSpAccount *TpdScsSpAccount::AccountParent()
{
    if (s_loadingLink)
        return m_accountParent;
    // The guard puts the old value back on every exit, an exception from the load included. A flag
    // left at true would stop the loading of parents and children for the rest of the thread.
    const QScopedValueRollback guard(s_loadingLink, true);
    return GetReference(m_accountParent, m_accountParentId);
}

TObjectID TpdScsSpAccount::AccountChildId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_accountChildId), m_accountChild);
}

void TpdScsSpAccount::SetAccountChildId(TObjectID v)
{
    SetReference(m_accountChildId, m_accountChild, v);
}

// Shares the flag with AccountParent(), so loading a child also holds back the load of that
// child's parent, and the two cannot call each other without end.
TpdScsSpAccount *TpdScsSpAccount::AccountChild()
{
    if (s_loadingLink)
        return m_accountChild;
    const QScopedValueRollback guard(s_loadingLink, true);
    return GetReference(m_accountChild, m_accountChildId);
}

// More than a setter: on an idle invoice a new non-null parent runs copyParent(), which saves both
// invoices and runs a statement on the lines. A null id just sets the reference and leaves earlier
// copied values as they are.
void TpdScsSpAccount::SetAccountParentId(TObjectID v)
{
    if (SetReference(m_accountParentId, m_accountParent, v) && IsIdle() && !v.isNull())
        copyParent();
}

// Takes over the parent's header fields, makes the two invoices name each other, then runs
// ChangeDocID for the lines and drops the line objects held in memory. The saves happen along the
// way, so a failure in a later step is not undone here.
void TpdScsSpAccount::copyParent()
{
    TpdScsSpAccount *parent = AccountParent();
    // A parent that did not load or has no id yet leaves this invoice unchanged apart from the
    // reference.
    if (!parent || !parent->HasID())
        return;
    SetBalanceArticleID(parent->BalanceArticleID());
    SetInfo(parent->Info());
    SetNumProf(parent->NumProf());
    SetDatProf(Dat());
    SetDatWire(parent->DatProf());
    SetPSumNerasp(parent->PSumNerasp());
    SetOplPsumCurr(parent->OplPsumCurr());
    SetPrPsumCurr(parent->PrPsumCurr());
    // Must follow SetOplPsumCurr(), which derives a national sum from this invoice's course; this
    // call then puts the parent's own national sum in its place. The PrPsum pair depends on the
    // same order.
    SetOplPsumNde(parent->OplPsumNde());
    SetPrPsumNde(parent->PrPsumNde());
    SetProformaID(parent->ProformaID());
    SetNumBso(parent->NumBso());
    SetCurrencyId(parent->CurrencyId());
    // The child needs its id before the parent names it.
    if (!HasID())
        SaveKeepModified();
    // SetAccountChildId() sets the reference and copies nothing, so naming the child does not
    // start a second copy in the other direction.
    parent->SetAccountChildId(GetID());
    parent->Save();
    auto *mapper = static_cast<TSQLObjectBase *>(linesOf(GetSession()));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    // The values and names pair up by position: DocID is the parent's id and NewDocId this
    // invoice's. Both ids must exist by now, which the save above ensures for the child.
    OpenSQLFile(GetSession(), &TpdScsSpAccountLine::staticMetaObject, query.get(),
                QVariantList {parent->GetID().toDouble(), GetID().toDouble()},
                QStringList {QStringLiteral("DocID"), QStringLiteral("NewDocId")}, QStringLiteral("ChangeDocID"));
    query->Close();
    // The statement ran past the objects in memory. Without clearing the mapper's cache and both
    // line lists, either invoice could go on showing its lines as they were before it.
    linesOf(GetSession())->ClearCache();
    FreeLines();
    parent->FreeLines();
}

SCS_REFN_IMPL(TpdScsSpAccount, PdrId, Pdr, TpdPdr, m_pdr)
SCS_REFN_IMPL(TpdScsSpAccount, ContractId, Contract, TpdContract, m_contract)
SCS_REFN_IMPL(TpdScsSpAccount, BankAccInId, BankAccIn, TpdOrgBankAcc, m_bankAccIn)
SCS_REFN_IMPL(TpdScsSpAccount, BankAccOutId, BankAccOut, TpdOrgBankAcc, m_bankAccOut)
SCS_REF_IMPL(TpdScsSpAccount, BankAccCorr, TpdBankAccCorr, m_bankAccCorr)
SCS_REF_IMPL(TpdScsSpAccount, MoneyControl, TpdMoneyControl, m_moneyControl)
SCS_REF_IMPL(TpdScsSpAccount, BalanceArticle, TpdBalanceArticle, m_balanceArticle)
SCS_REF_IMPL(TpdScsSpAccount, BalanceArticleKt, TpdBalanceArticle, m_balanceArticleKt)
SCS_REFN_IMPL(TpdScsSpAccount, EmployeeId, Employee, TpdEmployes, m_employee)

double TpdScsSpAccount::roundIn(TpdCurrency *currency, double v)
{
    return currency ? currency->RoundSum(v) : v;
}

// While the invoice is loading or saving, the value is stored as given. When idle it is rounded
// first, so the national sum is converted from the rounded value. If the field setter reports no
// change, the national sum is not recomputed either; Recalc() has to work around this.
void TpdScsSpAccount::SetOplPsumCurr(double v)
{
    if (!SetFloatField(m_oplPsumCurr, v) || !IsIdle())
        return;
    m_oplPsumCurr = roundIn(Currency(), m_oplPsumCurr);
    SetOplPsumNde(ConvertSum(GetSession(), m_oplPsumCurr, Course(), 1));
}

// The dependency runs one way: a national sum set here is rounded in the national currency and
// leaves the invoice-currency sum alone. A later change of SetOplPsumCurr() overwrites it.
void TpdScsSpAccount::SetOplPsumNde(double v)
{
    if (SetFloatField(m_oplPsumNde, v) && IsIdle())
        m_oplPsumNde = roundIn(GetNdeCurrency(), m_oplPsumNde);
}

void TpdScsSpAccount::SetPrPsumCurr(double v)
{
    if (!SetFloatField(m_prPsumCurr, v) || !IsIdle())
        return;
    m_prPsumCurr = roundIn(Currency(), m_prPsumCurr);
    SetPrPsumNde(ConvertSum(GetSession(), m_prPsumCurr, Course(), 1));
}

void TpdScsSpAccount::SetPrPsumNde(double v)
{
    if (SetFloatField(m_prPsumNde, v) && IsIdle())
        m_prPsumNde = roundIn(GetNdeCurrency(), m_prPsumNde);
}

QString TpdScsSpAccount::PsumWithNdsPropis()
{
    return Currency() ? Currency()->SumToText(true, false, PSumWithNds(), QStringLiteral(" "), false) : QString();
}

QString TpdScsSpAccount::PsumNdsPropis()
{
    return Currency() ? Currency()->SumToText(true, false, PSumNds(), QStringLiteral(" "), false) : QString();
}

// Differs from PsumWithNdsPropis() in the second SumToText() flag alone. The currency and the sum
// are still the invoice's own; nothing is converted here.
QString TpdScsSpAccount::PsumWithNdsPropisUSD()
{
    return Currency() ? Currency()->SumToText(true, true, PSumWithNds(), QStringLiteral(" "), false) : QString();
}

QString TpdScsSpAccount::PsumNdsPropisUSD()
{
    return Currency() ? Currency()->SumToText(true, true, PSumNds(), QStringLiteral(" "), false) : QString();
}

// The line break is written even when the mail address is empty, so the text then ends with it.
QString TpdScsSpAccount::OrgMailAddress()
{
    return Org() ? Org()->WholeName() + QStringLiteral("\r\n") + Org()->MailAddress() : QString();
}

QString TpdScsSpAccount::OrgUNN()
{
    return Org() ? Org()->UNN() : QString();
}

QString TpdScsSpAccount::OrgOKPO()
{
    return Org() ? Org()->OKPO() : QString();
}

TpdOrg *TpdScsSpAccount::OrgCurrent()
{
    return GetCurrentOrg(GetSession());
}

// Empty while the invoice is not idle, so loading or saving it does not pull in the proforma. The
// id is tested first for the same economy.
QString TpdScsSpAccount::ProformaInfo()
{
    if (ProformaID().isNull() || !IsIdle() || !Proforma())
        return QString();
    return Proforma()->DocInfo();
}

QString TpdScsSpAccount::NumTickets()
{
    TpdFlowLineDatNumList *lines = Lines();
    // This reorders the document's own list: an index used with Line() before the call may stand
    // for another line after it.
    lines->Sort(QStringLiteral("LinesAccounts"), false);
    QStringList numbers;
    for (int i = 0; i < lines->Count(); ++i)
        numbers << Line(i)->LinesAccounts();
    return numbers.join(QLatin1Char(','));
}

// An invoice without an id gives an empty text, unlike GetDisplayText(), which describes it
// anyway.
QString TpdScsSpAccount::DocInfoOrg()
{
    if (!HasID())
        return QString();
    QString text = ScsNumberText(Num()) + QStringLiteral(" от ") + ScsDateText(Dat());
    if (!OrgId().isNull() && Org())
        text += QLatin1Char(' ') + Org()->Name();
    return text;
}

void TpdScsSpAccount::GetDisplayText(QString &text) const
{
    // Org() may load the organisation into the invoice, so it is not const; the cast is what lets
    // this const override call it.
    auto *self = const_cast<TpdScsSpAccount *>(this);
    text = QStringLiteral("№") + ScsNumberText(self->Num()) + QStringLiteral(" от ") + ScsDateText(self->Dat())
           + QLatin1Char(' ') + (self->Org() ? self->Org()->Name() : QString());
}

// CurrencyId() still returns the old currency until the base call at the end, which is why the
// account lookups are given v. Moving the base call up would make the comparison find no change.
// Without a current own organisation the own account is cleared.
void TpdScsSpAccount::SetCurrencyId(TObjectID v)
{
    if (IsIdle() && v != CurrencyId()) {
        TpdOrg *own = GetCurrentOrg(GetSession());
        SetBankAccInId(own ? ScsBankAccountOf(GetSession(), own->GetID(), v) : TObjectID());
        SetBankAccOutId(ScsBankAccountOf(GetSession(), OrgId(), v));
    }
    TpdFlowDocSumNde::SetCurrencyId(v);
}

void TpdScsSpAccount::Recalc()
{
    TpdFlowDocSumNde::Recalc();
    double paid = 0;
    for (int i = 0; i < Lines()->Count(); ++i)
        paid += Line(i)->AccountSum()->OplPSum();
    // SetOplPsumCurr() stops at an unchanged value, so an equal total would keep a national sum
    // from an old course. Zeroing first makes a non-zero total convert again. The national sum
    // needs its own zero: with 0 stored, a national 5 and 0 paid, both currency calls stop early
    // and only SetOplPsumNde(0) removes the 5.
    SetOplPsumCurr(0);
    SetOplPsumNde(0);
    SetOplPsumCurr(paid);
}

void TpdScsSpAccount::ProformaChanged(TObjectID newProformaId, TObjectID)
{
    if (newProformaId.isNull())
        return;
    // A separate copy is loaded from the id given and freed on return, so the result does not
    // depend on what Proforma() holds. A proforma without a contract leaves the invoice's contract
    // in place.
    std::unique_ptr<TpdScsSpProforma> proforma(static_cast<TpdScsSpProforma *>(
        TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, GetSession(), newProformaId)));
    if (!proforma->ContractId().isNull())
        SetContractId(proforma->ContractId());
}

// With no record, an invoice is consistent at once unless its status is 2 or 6; then the record's
// sum counts as 0, so the paid part must equal the total. With a record, a total of 100 and 40
// paid, a credit record must hold 60 and any other kind -60.
bool TpdScsSpAccount::IsBalanceConsistent()
{
    if (MoneyControlID().isNull()) {
        const int status = Status();
        if (status != 2 && status != 6)
            return true;
    }
    TpdMoneyControl *record = MoneyControlID().isNull() ? nullptr : MoneyControl();
    const double account = record ? record->PsumAccount() : 0;
    // The stored sums are compared in the invoice currency's digits, not as raw doubles.
    const double expected = record && record->TypeDKFull() == TTypeDK::tdkCredit ? PSumWithNds() - OplPsumCurr()
                                                                                 : OplPsumCurr() - PSumWithNds();
    TpdCurrency *currency = Currency();
    // Falls back to two digits when there is no stored currency to ask.
    const int digits = currency && currency->HasID() ? currency->RoundTo() : 2;
    return CurrencyRoundTo(digits, account) == CurrencyRoundTo(digits, expected);
}

// The record is loaded first because its id is lost once the link is cleared. The invoice is saved
// without the link before RemoveFromBalance() runs. A false result or a standard exception leads
// to the message, and the link stays cleared; a record without an id counts as removed.
void TpdScsSpAccount::DropMoneyControl()
{
    std::unique_ptr<TpdMoneyControl> record(static_cast<TpdMoneyControl *>(
        TPDObject::CreateById(&TpdMoneyControl::staticMetaObject, GetSession(), MoneyControlID())));
    SetMoneyControlID(TObjectID());
    Save();
    bool removed = false;
    try {
        removed = !record->HasID() || record->RemoveFromBalance(Contract());
    } catch (const std::exception &) {
        removed = false;
    }
    if (!removed)
        ShowInfo(QStringLiteral("Обнаружено двойное использование баланса. Сч. №") + ScsNumberText(Num())
                 + QStringLiteral(" от ") + ScsDateText(Dat()) + QLatin1Char(' ') + (Org() ? Org()->Name() : QString()));
}

// The caller owns the result. A null class means TpdScsSpAccount, and a class given must derive
// from it. The unique_ptr frees the new invoice if the query throws. The mapper is shared by the
// session, so the fetch follows directly on the open.
TpdScsSpAccount *TpdScsSpAccount::CreateByOrgCurrencyDat(const QMetaObject *invoiceClass, TFWObject *owner,
                                                         TObjectID orgId, TObjectID currencyId,
                                                         TObjectID moneyControlId, TDateTime dat)
{
    std::unique_ptr<TpdScsSpAccount> invoice(static_cast<TpdScsSpAccount *>(
        TPDObject::Create(invoiceClass ? invoiceClass : &TpdScsSpAccount::staticMetaObject, owner)));
    TdmScsSpAccount *mapper = invoicesOf(invoice->GetSession());
    mapper->OpenByOrgCurrencyDat(orgId, currencyId, moneyControlId, dat);
    mapper->FetchNext(invoice.get());
    return invoice.release();
}

// --- sums of a line ------------------------------------------------------------------------------

TAccountSumObject::TAccountSumObject(TPDObject *line, TpdCurrency *currency, TpdCurrency *ndeCurrency, double course)
    : TSumObjectWithNde(line, currency, ndeCurrency, course, false)
    , m_ndeCurrency(ndeCurrency)
{
}

// Rounds twice, and the steps matter. In a currency kept in whole units, a fare of 10.4 without
// VAT gives 10, and adding 0.4 gives 10 again; rounding once would turn 10.8 into 11. The part
// paid otherwise is not taken off.
double TAccountSumObject::GetPSumWithNds() const
{
    return moneyRound(m_currency, moneyRound(m_currency, PSum() + PSumNds()) + m_scsPSum);
}

double TAccountSumObject::GetPSumWithNdsNde() const
{
    return moneyRound(m_ndeCurrency, moneyRound(m_ndeCurrency, PSumNde() + PSumNdsNde()) + m_scsPSumNde);
}

// The base class deals with its own sums; the two added here follow. Outside the idle state the
// national sums stay as stored instead of being derived from the course.
void TAccountSumObject::CourseChanged()
{
    TSumObjectWithNde::CourseChanged();
    if (!idle())
        return;
    SetScsPSumNde(toNational(m_scsPSum));
    SetOplPSumNde(toNational(m_oplPSum));
}

// Each change ends in CourseChanged(), which on an idle line derives both added national sums
// afresh. A national sum set by hand therefore has to be set after the currency sums, or it is
// overwritten.
void TAccountSumObject::setCurSum(double &field, double v)
{
    if (!store(field, v))
        return;
    if (idle())
        field = moneyRound(m_currency, field);
    CourseChanged();
}

void TAccountSumObject::setNdeSum(double &field, double v)
{
    if (store(field, v) && idle())
        field = moneyRound(m_ndeCurrency, field);
}

// --- line ----------------------------------------------------------------------------------------

TSumObject *TpdScsSpAccountLine::GetSum()
{
    // The currencies and the course are read at the first call; later calls return the same
    // object. AccountSum() casts this result unchecked, so an override must return a
    // TAccountSumObject too.
    if (!m_sum)
        m_sum = new TAccountSumObject(this, GetCurrency(), GetNdeCurrency(), GetCourse());
    return m_sum;
}

TObjectID TpdScsSpAccountLine::ScsPayID() const { return ReferenceID(const_cast<TObjectID &>(m_scsPayId), m_scsPay); }

void TpdScsSpAccountLine::SetScsPayID(TObjectID v)
{
    SetReference(m_scsPayId, m_scsPay, v);
}

TpdPay *TpdScsSpAccountLine::ScsPay()
{
    // GetReferenceObject() works on a TPDObject pointer, which the TpdPay member cannot be bound
    // to, hence the local copy that is written back afterwards.
    TPDObject *object = m_scsPay;
    GetReferenceObject(&TpdPaySp::staticMetaObject, object, m_scsPayId);
    m_scsPay = static_cast<TpdPay *>(object);
    return m_scsPay;
}

// The line stores no sale of its own: the sale is whatever the payment belongs to, and a null id
// means there is no payment.
TObjectID TpdScsSpAccountLine::ScsSaleID()
{
    TpdPay *pay = ScsPay();
    return pay ? pay->ScsSaleID() : TObjectID();
}

TObjectID TpdScsSpAccountLine::SaleMolID()
{
    TpdPay *pay = ScsPay();
    return pay ? pay->MolSaleID() : TObjectID();
}

// Only blanks at the end go: " 12  " becomes " 12", while leading blanks and tabs stay.
void TpdScsSpAccountLine::SetLinesAccounts(const QString &v)
{
    QString text = v;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    SetStringField(m_linesAccounts, text);
}

QString TpdScsSpAccountLine::CurrencyKod()
{
    TpdCurrency *currency = GetCurrency();
    return currency ? currency->Kod() : QString();
}

QString TpdScsSpAccountLine::OrgName()
{
    TpdScsSpAccount *doc = Account();
    return doc && doc->Org() ? doc->Org()->Name() : QString();
}

QString TpdScsSpAccountLine::ProcessName()
{
    TpdScsSpAccount *doc = Account();
    return doc && doc->FlowProcessIn() ? doc->FlowProcessIn()->Name() : QString();
}

double TpdScsSpAccountLine::DocNum()
{
    TpdScsSpAccount *doc = Account();
    return doc ? doc->Num() : 0;
}

TDateTime TpdScsSpAccountLine::DocDat()
{
    TpdScsSpAccount *doc = Account();
    return doc ? doc->Dat() : TDateTime();
}

QString TpdScsSpAccountLine::Way()
{
    TpdPay *pay = ScsPay();
    TpdSale *sale = pay ? pay->GetScsSale() : nullptr;
    return sale ? sale->Way() : QString();
}

// Decides two things: which payment of a sale a line is attached to, and which payments
// FillFromPayment() counts as paid otherwise. A missing payment or pay type gives false. An
// override changes both uses together.
bool TpdScsSpAccountLine::IsInvoicePayType(TpdPay *payment)
{
    return payment && payment->ScsTypePay() && payment->ScsTypePay()->IsCreateInvoice() == 1;
}

// Needs a payment that belongs to a sale. It splits the sale into the fare, its VAT and the part
// without VAT, adds up what was paid by other pay types, then refreshes the invoice and saves
// payment and line.
void TpdScsSpAccountLine::FillFromPayment(TpdPay *payment)
{
    TpdSale *sale = payment->GetScsSale();
    // Saved first so that the payment has an id for the line to store.
    payment->Save();
    SetScsPayID(payment->GetID());
    TAccountSumObject *sum = AccountSum();
    if (sale->PercentNds() != 0) {
        const double fare = sale->PsumFare();
        // Takes the VAT out of a fare that includes it: a fare of 120 at 20 gives 120 - 20 * 120 /
        // 120 = 100.
        sum->SetPSum(fare - sale->PercentNds() * fare / (sale->PercentNds() + 100));
        sum->SetNds(sale->PercentNds());
        sum->SetScsPSum(sale->PSumSpKomis() + (sale->PsumTotal() - fare));
        // The part without VAT cancels out, leaving the fare less the rounded sum, so rounding
        // differences land in the VAT. At two digits a fare of 100 at 20 gives 83.33 and 16.67,
        // together 100 again. It comes after SetPSum(), which recomputes the VAT.
        sum->SetPSumNds((sum->ScsPSum() + fare) - (sum->ScsPSum() + sum->PSum()));
    } else {
        sum->SetPSum(0);
        sum->SetScsPSum((sale->PSumSpKomis() + sale->PsumTotal()) + sale->PSumOtherCharges());
    }
    double paid = 0;
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *other = static_cast<TpdPay *>(pays->Item(i));
        if (!IsInvoicePayType(other))
            paid += other->PSumFare();
    }
    // Zeroed first, as in Recalc(), so that an equal non-zero amount still counts as a change and
    // its national sum is derived again.
    sum->SetOplPSum(0);
    sum->SetOplPSum(paid);
    if (sale->OperationCode() == 2 && IsAgentLine()) {
        // Taken before the first change: a new sum recomputes its VAT.
        const double pSum = sum->PSum(), scsPSum = sum->ScsPSum(), pSumNds = sum->PSumNds();
        sum->SetPSum(-pSum);
        sum->SetScsPSum(-scsPSum);
        sum->SetPSumNds(-pSumNds);
    }
    if (TpdScsSpAccount *doc = Account()) {
        doc->Recalc();
        doc->SaveKeepModified();
    }
    // The line keeps the sale's number as text; NumTickets() on the invoice gathers these texts.
    SetLinesAccounts(ScsNumberText(sale->Num()));
    // An agent line leaves the payment unlinked, but the payment is still saved below.
    if (!IsAgentLine())
        payment->LinkToInvoiceLine(this);
    payment->Save();
    Save();
}

// Reads the status by property name, so the report's class need not be known here. An object
// without that property yields a null id and counts as not in work.
bool ScsIsReportInWork(TPDObject *report)
{
    return report->property("ProcessStatusID").value<TObjectID>() == TObjectID::fromInt(1);
}

void ScsRefuseClosedKassirReport(TPDObject *report)
{
    // No report, or one without an id, has nothing to protect and passes.
    if (!report || !report->HasID() || ScsIsReportInWork(report))
        return;
    std::unique_ptr<TPDObject> mol(TPDObject::CreateById(&TpdMol::staticMetaObject, report->GetSession(),
                                                         report->property("MolID").value<TObjectID>()));
    throw EFWError(QStringLiteral("Работа с отчетом кассира ") + mol->property("Name").toString()
                   + QStringLiteral(" за ") + ScsDateText(report->property("DatBegin").value<TDateTime>())
                   + QStringLiteral(" завершена. Удаление невозможно!"));
}

void TpdScsSpAccountLine::CheckDetachAllowed()
{
    if (ScsPayID().isNull())
        return;
    TpdPay *pay = ScsPay();
    TpdSale *sale = pay ? pay->GetScsSale() : nullptr;
    // The report class is found by name at run time; when it is not registered the report is not
    // examined.
    const TPDClass kassirClass = FindPDClass(QStringLiteral("TpdScsReportKassir"));
    if (sale && kassirClass && !sale->ReportKassirID().isNull()) {
        std::unique_ptr<TPDObject> report(TPDObject::CreateById(kassirClass, GetSession(), sale->ReportKassirID()));
        ScsRefuseClosedKassirReport(report.get());
    }
}

void TpdScsSpAccountLine::DetachPayment()
{
    if (ScsPayID().isNull())
        return;
    // Comes before the first write, so a refusal leaves the payment and the line's sums as they
    // were.
    CheckDetachAllowed();
    TpdPay *pay = ScsPay();
    if (pay) {
        pay->SetAddInf(QString());
        pay->SetAddNum(QString());
        pay->Save();
    }
    // The sums are cleared in memory only; storing or deleting the line is left to the caller.
    TAccountSumObject *sum = AccountSum();
    sum->SetPSum(0);
    sum->SetScsPSum(0);
    sum->SetOplPSum(0);
}

// Does nothing while the line is loading or saving, or when the sale is the same. Otherwise the
// old payment is detached first, and a refusal there ends the change. A sale without an
// invoice-creating payment leaves the line stored with zero sums.
void TpdScsSpAccountLine::SetScsSaleID(TObjectID v)
{
    if (!IsIdle() || v == ScsSaleID())
        return;
    DetachPayment();
    if (v.isNull())
        return;
    // Marks the line as changed so that it is stored, and has its id, before FillFromPayment()
    // links the payment to it.
    SetModified(true);
    Save();
    std::unique_ptr<TpdSale> sale(
        static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, GetSession(), v)));
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(pays->Item(i));
        if (IsInvoicePayType(pay)) {
            FillFromPayment(pay);
            return;
        }
    }
}

void TpdScsSpAccountLine::Delete()
{
    // Read before the base Delete(), after which the line may no longer know its invoice.
    const TObjectID docId = GetDocId();
    DetachPayment();
    TpdFlowLineSumNDE::Delete();
    if (docId.isNull())
        return;
    std::unique_ptr<TpdScsSpAccount> doc(static_cast<TpdScsSpAccount *>(
        TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, GetSession(), docId)));
    if (!doc->HasID())
        return;
    // The totals are added up from lines read again after the deletion, so the deleted line no
    // longer counts. A fresh copy of the invoice is used, which means an invoice object the caller
    // already holds does not receive the new totals.
    doc->FreeLines();
    doc->Recalc();
    doc->Save();
}

// The caller owns the line. It is held by a unique_ptr until the fetch is done, so an exception
// from the query does not leak it.
TpdScsSpAccountLine *TpdScsSpAccountLine::CreateByPayID(TFWObject *owner, TObjectID payId)
{
    std::unique_ptr<TpdScsSpAccountLine> line(new TpdScsSpAccountLine(owner));
    TdmScsSpAccountLine *mapper = linesOf(line->GetSession());
    mapper->OpenByPayID(payId);
    mapper->FetchNext(line.get());
    return line.release();
}

// --- lists ---------------------------------------------------------------------------------------

namespace {

// The opener starts one query on the session's invoice mapper and Fill() reads its rows at once.
// The opener runs before this returns, so the callers' lambdas may capture their arguments by
// reference. The list goes to the caller.
template<class Open>
TpdScsSpAccountList *invoiceList(TFWObject *owner, Open open)
{
    auto *list = new TpdScsSpAccountList(owner);
    TdmScsSpAccount *mapper = invoicesOf(list->Session());
    open(mapper);
    list->Fill(&TpdScsSpAccount::staticMetaObject, mapper);
    return list;
}

} // namespace

TpdScsSpAccountList *TpdScsSpAccountList::CreateByKassirReport(TFWObject *owner, TObjectID kassirReportId)
{
    return invoiceList(owner, [&](TdmScsSpAccount *m) { m->OpenByKassirReport(kassirReportId); });
}

TpdScsSpAccountList *TpdScsSpAccountList::CreateByBankAccInOrg(TFWObject *owner, TObjectID bankAccInId,
                                                               TObjectID orgId)
{
    return invoiceList(owner, [&](TdmScsSpAccount *m) { m->OpenByBankAccInOrg(bankAccInId, orgId); });
}

TpdScsSpAccountList *TpdScsSpAccountList::CreateInWorkByCurrency(TFWObject *owner, TObjectID currencyId,
                                                                 TDateTime dat)
{
    return invoiceList(owner, [&](TdmScsSpAccount *m) { m->OpenInWorkByCurrency(currencyId, dat); });
}

// Same open-then-fill order as invoiceList(), on the line mapper; another query opened on that
// mapper in between would replace the rows to be read.
TpdScsSpAccountLineList *TpdScsSpAccountLineList::CreateByPeriod(TFWObject *owner, TDateTime datBeg,
                                                                 TDateTime datEnd, TObjectID orgId,
                                                                 TObjectID currencyId, TObjectID processInId)
{
    auto *list = new TpdScsSpAccountLineList(owner);
    TdmScsSpAccountLine *mapper = linesOf(list->Session());
    mapper->OpenByPeriod(datBeg, datEnd, orgId, currencyId, processInId);
    list->Fill(&TpdScsSpAccountLine::staticMetaObject, mapper);
    return list;
}
