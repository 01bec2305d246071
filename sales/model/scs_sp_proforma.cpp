// The ticket office's proformas and their service lines.
#include "scs_sp_proforma.h"

#include "scs_dm_sql_sp_proforma.h"
#include "scs_invoice_common.h"
#include "scs_mapper.h"
#include "scs_sp_account_line_oplata.h"

#include <core/base/fw_exceptions.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <cmath>
#include <memory>

namespace {

// Half away from zero to 5 decimals.
double roundCross(double v)
{
    // Scaling by 100000 before rounding keeps five decimals: 0.0123456 becomes 1234.56, then 1235,
    // and comes back as 0.01235.
    return std::round(v * 100000.0) / 100000.0;
}

TdmScsSpProforma *proformasOf(TDMSession *session)
{
    return ScsMapperOf<TdmScsSpProforma>(session, &TpdScsSpProforma::staticMetaObject);
}

} // namespace

// --- proforma ------------------------------------------------------------------------------------

const QMetaObject *TpdScsSpProforma::LineClass() const
{
    return &TpdScsSpProformaLine::staticMetaObject;
}

TpdScsSpProformaLine *TpdScsSpProforma::Line(int index)
{
    return static_cast<TpdScsSpProformaLine *>(Lines()->GetItem(index));
}

TObjectID TpdScsSpProforma::OrgId() const { return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org); }
TpdOrg *TpdScsSpProforma::Org() { return GetReference(m_org, m_orgId); }

// On an idle proforma the customer is also taken as the payer, and SetOrgPlatId then picks the
// payer's bank account. Clearing the organisation leaves the payer as it was.
void TpdScsSpProforma::SetOrgId(TObjectID v)
{
    if (SetReference(m_orgId, m_org, v) && IsIdle() && !v.isNull())
        SetOrgPlatId(v);
}

TObjectID TpdScsSpProforma::OrgPlatId() const { return ReferenceID(const_cast<TObjectID &>(m_orgPlatId), m_orgPlat); }
TpdOrg *TpdScsSpProforma::OrgPlat() { return GetReference(m_orgPlat, m_orgPlatId); }

void TpdScsSpProforma::SetOrgPlatId(TObjectID v)
{
    // The account is looked up for the payer and the current payment currency, so this choice
    // depends on CurrencyOplID already being set. SetCurrencyOplID picks the account again when
    // the currency changes later.
    if (SetReference(m_orgPlatId, m_orgPlat, v) && IsIdle() && !v.isNull())
        SetBankAccOutId(ScsBankAccountOf(GetSession(), v, CurrencyOplID()));
}

TObjectID TpdScsSpProforma::PeopleClientId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_peopleClientId), m_peopleClient);
}
TpdPeople *TpdScsSpProforma::PeopleClient() { return GetReference(m_peopleClient, m_peopleClientId); }

void TpdScsSpProforma::SetPeopleClientId(TObjectID v)
{
    // Choosing a client person starts the whole chain: the person's organisation, then the payer,
    // then the payer's account. PeopleClient() is tested rather than v, so an id that yields no
    // object starts nothing.
    if (SetReference(m_peopleClientId, m_peopleClient, v) && IsIdle() && PeopleClient())
        SetOrgId(PeopleClient()->GetOrgID());
}

TObjectID TpdScsSpProforma::CurrencyOplID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyOplId), m_currencyOpl);
}
TpdCurrency *TpdScsSpProforma::CurrencyOpl() { return GetReference(m_currencyOpl, m_currencyOplId); }

void TpdScsSpProforma::SetCurrencyOplID(TObjectID v)
{
    if (!SetReference(m_currencyOplId, m_currencyOpl, v) || !IsIdle())
        return;
    // CoursePay has to be set first, because CrossCourseOnDate reads it back through CoursePay().
    // In the other order the cross rate would still rest on the previous currency.
    SetCoursePay(PayCourseOnDate());
    SetCrossCourse(CrossCourseOnDate());
    TpdOrg *own = GetCurrentOrg(GetSession());
    // Our own receiving account follows the payment currency as well; without a current
    // organisation it is cleared rather than left in the old currency.
    SetBankAccInId(own ? ScsBankAccountOf(GetSession(), own->GetID(), v) : TObjectID());
    SetBankAccOutId(ScsBankAccountOf(GetSession(), OrgId(), v));
}

SCS_REFN_IMPL(TpdScsSpProforma, PdrId, Pdr, TpdPdr, m_pdr)
SCS_REFN_IMPL(TpdScsSpProforma, ContractId, Contract, TpdContract, m_contract)
SCS_REFN_IMPL(TpdScsSpProforma, BankAccInId, BankAccIn, TpdOrgBankAcc, m_bankAccIn)
SCS_REFN_IMPL(TpdScsSpProforma, BankAccOutId, BankAccOut, TpdOrgBankAcc, m_bankAccOut)
SCS_REF_IMPL(TpdScsSpProforma, BankAccCorr, TpdBankAccCorr, m_bankAccCorr)
SCS_REF_IMPL(TpdScsSpProforma, MoneyControl, TpdMoneyControl, m_moneyControl)
SCS_REFN_IMPL(TpdScsSpProforma, EmployeeId, Employee, TpdEmployes, m_employee)

QString TpdScsSpProforma::BankAccInBankAcc()
{
    return BankAccIn() ? BankAccIn()->BankAcc() : QString();
}

void TpdScsSpProforma::SetBankAccInBankAcc(const QString &v)
{
    if (v != BankAccInBankAcc())
        setAccountNumber(m_bankAccInId, m_bankAccIn, v);
}

QString TpdScsSpProforma::BankAccOutBankAcc()
{
    return BankAccOut() ? BankAccOut()->BankAcc() : QString();
}

void TpdScsSpProforma::SetBankAccOutBankAcc(const QString &v)
{
    if (v != BankAccOutBankAcc())
        setAccountNumber(m_bankAccOutId, m_bankAccOut, v);
}

void TpdScsSpProforma::setAccountNumber(TObjectID &id, TpdOrgBankAcc *&object, const QString &number)
{
    if (number.isEmpty()) {
        SetReference(id, object, TObjectID());
        return;
    }
    // The temporary account object serves only to turn the number into an id; the proforma keeps
    // the id and the temporary is freed on leaving the method.
    std::unique_ptr<TpdOrgBankAcc> found(new TpdOrgBankAcc(GetSession()));
    if (!found->LoadByAccount(number))
        Abort();
    SetReference(id, object, found->GetID());
}

// The remainder is worked out from the lines as they stand at this moment: with Summa at 1000, a
// paid amount of 300 sets PSumRent to 700. When the proforma is not idle, PSumRent keeps its
// value.
void TpdScsSpProforma::SetPSumOpl(double v)
{
    if (SetFloatField(m_pSumOpl, v) && IsIdle())
        SetPSumRent(Summa() - m_pSumOpl);
}

// Takes a pointer to a line getter so that one loop serves the three totals. Nothing is cached:
// each call walks the lines again, and a proforma without lines gives 0.
double TpdScsSpProforma::linesTotal(double (TpdScsSpProformaLine::*sum)() const)
{
    double total = 0;
    for (int i = 0; i < Lines()->Count(); ++i)
        total += (Line(i)->*sum)();
    return total;
}

// Psum and SummaNds need not add up to Summa. For lines whose service has a price, RecalcLine also
// takes the service's tax out of PSumNde, so the difference is that tax.
double TpdScsSpProforma::Psum() { return linesTotal(&TpdScsSpProformaLine::PSumNde); }
double TpdScsSpProforma::Summa() { return linesTotal(&TpdScsSpProformaLine::PSumSNdsNde); }
double TpdScsSpProforma::SummaNds() { return linesTotal(&TpdScsSpProformaLine::PSumNdsNde); }

QString TpdScsSpProforma::PsumWithNdsPropis()
{
    return CurrencyOpl() ? CurrencyOpl()->SumToText(true, false, Summa(), QStringLiteral(" "), false) : QString();
}

QString TpdScsSpProforma::PsumWithNdsPropisUSD()
{
    return CurrencyOpl() ? CurrencyOpl()->SumToText(true, true, Summa(), QStringLiteral(" "), false) : QString();
}

TpdOrg *TpdScsSpProforma::OrgCurrent()
{
    return GetCurrentOrg(GetSession());
}

QString TpdScsSpProforma::DocInfo()
{
    return QStringLiteral("№ ") + ScsNumberText(Num()) + QStringLiteral(" от ")
           + ScsDateText(Dat());
}

// The cast is needed because Org() is not const: it may have to fetch the referenced object.
void TpdScsSpProforma::GetDisplayText(QString &text) const
{
    auto *self = const_cast<TpdScsSpProforma *>(this);
    text = QStringLiteral("№") + ScsNumberText(self->Num()) + QStringLiteral(" от ")
           + ScsDateText(self->Dat()) + QLatin1Char(' ')
           + (self->Org() ? self->Org()->Name() : QString());
}

TPDList *TpdScsSpProforma::LinesOplata()
{
    // The list is read for the id the proforma has at the first call and the same list is returned
    // afterwards, so payments stored later do not appear through this method by themselves.
    if (!m_linesOplata)
        m_linesOplata = TpdScsAgentSpAccountLineOplataList::CreateByProforma(this, GetID());
    return m_linesOplata;
}

double TpdScsSpProforma::PayCourseOnDate()
{
    TpdCurrency *pay = CurrencyOpl();
    TpdCurrency *nde = GetNdeCurrency();
    // A rate of 0 means there is none, whether a currency is missing or the lookup gave nothing,
    // and it is replaced by 1 so that the conversion in CrossCourseOnDate never gets a zero
    // payment rate from here.
    const double course = pay && nde ? pay->GetCrossCourse(nde, 2, Dat()) : 0;
    return course == 0 ? 1.0 : course;
}

double TpdScsSpProforma::CrossCourseOnDate()
{
    // Converts one unit of the document currency from Course() to CoursePay(). Both are the stored
    // rates, not looked up here, so they must be up to date before the call.
    return roundCross(ConvertSum(GetSession(), 1, Course(), CoursePay()));
}

void TpdScsSpProforma::SetDat(TDateTime v)
{
    const TDateTime before = Dat();
    // The base setter runs first because PayCourseOnDate looks the rate up by Dat(). Comparing
    // Dat() with its earlier value reacts to what was really stored, not to the argument.
    TpdFlowDocCur::SetDat(v);
    if (Dat() != before && IsIdle()) {
        SetCoursePay(PayCourseOnDate());
        SetCrossCourse(CrossCourseOnDate());
    }
}

void TpdScsSpProforma::SetCurrencyId(TObjectID v)
{
    const TObjectID before = CurrencyId();
    TpdFlowDocCur::SetCurrencyId(v);
    if (CurrencyId() == before || !IsIdle())
        return;
    // The payment currency follows the document currency. The cross rate is set here first because
    // SetCurrencyOplID returns at once when the payment currency is already the same; if it does
    // change, that setter works out both rates and the accounts again.
    SetCrossCourse(CrossCourseOnDate());
    SetCurrencyOplID(CurrencyId());
}

// A linked money control record blocks reopening here, while OpenDoc removes that link itself
// before it calls the base method.
bool TpdScsSpProforma::CanOpen()
{
    if (!MoneyControlID().isNull())
        throw EFWError(QStringLiteral("Возобновление работы невозможно."));
    return TpdFlowDocCur::CanOpen();
}

void TpdScsSpProforma::OpenDoc()
{
    if (!MoneyControlID().isNull()) {
        // The record is loaded before the link is cleared, since its id is needed to find it for
        // deletion.
        std::unique_ptr<TpdMoneyControl> record(static_cast<TpdMoneyControl *>(
            TPDObject::CreateById(&TpdMoneyControl::staticMetaObject, GetSession(), MoneyControlID())));
        const TObjectID kept = MoneyControlID();
        SetMoneyControlID(TObjectID());
        try {
            // The proforma is saved without the link before the record is deleted, so no stored
            // proforma points at a deleted record. If saving fails, the link is put back in
            // memory, the record stays, and the caller gets the general message instead of the
            // original error.
            Save();
        } catch (const std::exception &) {
            SetMoneyControlID(kept);
            throw EFWError(QStringLiteral("Ошибка при возобнавлении работы с документом"));
        }
        if (record->HasID())
            record->Delete();
    }
    TpdFlowDocCur::OpenDoc();
}

void TpdScsSpProforma::CopyFrom(TPDObject *source)
{
    TpdFlowDocCur::CopyFrom(source);
    if (auto *from = qobject_cast<TpdScsSpProforma *>(source))
        SetContractId(from->ContractId());
}

// The caller receives ownership from release(); until then the smart pointer frees the object if
// the query throws. A null class means TpdScsSpProforma, and a given class must derive from it
// because of the cast. When nothing matches, the newly created object is returned, not null.
TpdScsSpProforma *TpdScsSpProforma::CreateByNumOrgCurrency(const QMetaObject *proformaClass, TFWObject *owner,
                                                           const QString &numText, TObjectID orgId,
                                                           TObjectID currencyOplId, TDateTime datFrom, TDateTime datTo)
{
    std::unique_ptr<TpdScsSpProforma> proforma(static_cast<TpdScsSpProforma *>(
        TPDObject::Create(proformaClass ? proformaClass : &TpdScsSpProforma::staticMetaObject, owner)));
    TdmScsSpProforma *mapper = proformasOf(proforma->GetSession());
    if (mapper->OpenByNumOrgCurrency(numText, orgId, currencyOplId, datFrom, datTo))
        mapper->FetchNext(proforma.get());
    return proforma.release();
}

// --- list ----------------------------------------------------------------------------------------

namespace {

// Shared frame of the list factories: open receives the mapper of the list's session and starts
// the query, then Fill reads its rows into the list. The callback is run before the return, so the
// callers' lambdas can capture their arguments by reference.
template<class Open>
TpdScsSpProformaList *proformaList(TFWObject *owner, Open open)
{
    auto *list = new TpdScsSpProformaList(owner);
    TdmScsSpProforma *mapper = proformasOf(list->Session());
    open(mapper);
    list->Fill(&TpdScsSpProforma::staticMetaObject, mapper);
    return list;
}

} // namespace

TpdScsSpProformaList *TpdScsSpProformaList::CreateByBankAccounts(TFWObject *owner, bool withoutPaymentCheck,
                                                                 TObjectID bankAccInId, TObjectID bankAccOutId)
{
    return proformaList(owner, [&](TdmScsSpProforma *m) {
        m->OpenByBankAccounts(withoutPaymentCheck, bankAccInId, bankAccOutId);
    });
}

TpdScsSpProformaList *TpdScsSpProformaList::CreatePaidWithoutInvoice(TFWObject *owner)
{
    return proformaList(owner, [&](TdmScsSpProforma *m) { m->OpenPaidWithoutInvoice(); });
}

TpdScsSpProformaList *TpdScsSpProformaList::CreateByOrgCurrencyPeriod(TFWObject *owner, TObjectID orgId,
                                                                      TObjectID currencyOplId, TDateTime datTo,
                                                                      TDateTime periodBegin, TDateTime periodEnd)
{
    return proformaList(owner, [&](TdmScsSpProforma *m) {
        m->OpenByOrgCurrencyPeriod(orgId, currencyOplId, datTo, periodBegin, periodEnd);
    });
}

// --- line ----------------------------------------------------------------------------------------

TObjectID TpdScsSpProformaLine::ScsSpUslugiId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_scsSpUslugiId), m_scsSpUslugi);
}
TpdScsSpUslugi *TpdScsSpProformaLine::ScsSpUslugi() { return GetReference(m_scsSpUslugi, m_scsSpUslugiId); }

void TpdScsSpProformaLine::SetScsSpUslugiId(TObjectID v)
{
    if (!SetReference(m_scsSpUslugiId, m_scsSpUslugi, v) || !IsIdle())
        return;
    if (TpdScsSpUslugi *service = ScsSpUslugi()) {
        // The service's price goes straight into a payment-currency fare, without the cross rate.
        // A nonzero VAT percent puts it into the fare with VAT, zero into the fare not subject to
        // VAT.
        SetPercentNds(service->PercentNds());
        if (service->PercentNds() != 0)
            SetTarifSNdsNde(service->PSum());
        else
            SetTarifNoblNdsNde(service->PSum());
    }
    RecalcLine();
}

void TpdScsSpProformaLine::SetKol(double v)
{
    // No idle check is needed here because RecalcLine makes its own.
    if (SetFloatField(m_kol, v == 0 ? 1.0 : v))
        RecalcLine();
}

void TpdScsSpProformaLine::setFare(double &field, double &payField, double v)
{
    if (!SetFloatField(field, v) || !IsIdle())
        return;
    if (TpdCurrency *currency = GetCurrency())
        field = currency->RoundSum(field);
    TpdScsSpProforma *doc = Proforma();
    payField = step((doc ? doc->CrossCourse() : 0) * field);
    RecalcLine();
}

// Unlike setFare, this does not recalculate the line, so RecalcLine can store its results through
// the total setters without calling itself.
void TpdScsSpProformaLine::setTotal(double &field, double v)
{
    if (SetFloatField(field, v) && IsIdle())
        if (TpdCurrency *currency = GetCurrency())
            field = currency->RoundSum(field);
}

double TpdScsSpProformaLine::step(double v)
{
    TpdScsSpProforma *doc = Proforma();
    TpdCurrency *pay = doc ? doc->CurrencyOpl() : nullptr;
    return pay ? pay->RoundSumByStep(false, v) : v;
}

// With a priced service the tax is contained in the fares and is extracted from them; otherwise
// TaxNde is added on top. Priced example without rounding effects: fare 1200, quantity 2, tax 20%,
// VAT 25%. The gross is 2400, the tax per unit 20 * 2400 / 120 / 2 = 200, the VAT (1200 - 200) * 2
// * 25 / 125 = 400, and the net 2400 - 400 - 400 = 1600.
void TpdScsSpProformaLine::RecalcLine()
{
    if (!IsIdle())
        return;
    TpdScsSpUslugi *service = ScsSpUslugi();
    const double price = service ? service->PSum() : 0;
    const double percentTax = service ? service->PercentTax() : 0;
    if (price != 0) {
        SetPSumSNdsNde(step((m_tarifSNdsNde + m_tarifNoblNdsNde) * m_kol));
        // The tax is per unit, hence the division by the quantity; a new line starts with quantity
        // 0, which the check covers.
        m_taxNde = m_kol != 0 ? step(percentTax * m_pSumSNdsNde / (percentTax + 100) / m_kol) : 0;
        // Through the setter: a changed tax sets TaxNde from the cross rate and recalculates
        // again; the recursion ends once no value changes.
        TpdCurrency *currency = GetCurrency();
        const double tax = percentTax * m_tarifSNds / (percentTax + 100);
        // Rounding before the call matters: setFare stores the rounded tax, so an unrounded value
        // would look like a change on each pass. The nested pass also extracts TaxNde from the
        // gross again, replacing the figure converted by the cross rate.
        SetTax(currency ? currency->RoundSum(tax) : tax);
    } else {
        // Here the tax comes on top: fares of 100 and 0 with a tax of 10 and quantity 2 give 220.
        SetPSumSNdsNde(step((m_tarifSNdsNde + m_tarifNoblNdsNde + m_taxNde) * m_kol));
    }
    // VAT is taken out of an amount that already includes it, hence the division by percent plus
    // 100: 120 at 20% contains 20. The fare not subject to VAT takes no part.
    SetPSumNdsNde(step((m_tarifSNdsNde - m_taxNde) * m_kol * m_percentNds / (m_percentNds + 100)));
    // The net must come last, as it uses the gross and VAT just stored, already rounded by their
    // setters.
    if (price == 0)
        SetPSumNde(step(m_pSumSNdsNde - m_pSumNdsNde));
    else
        SetPSumNde(step((m_pSumSNdsNde - m_pSumNdsNde) - m_taxNde * m_kol));
}
