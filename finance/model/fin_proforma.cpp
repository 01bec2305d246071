// Proformas with their service lines, and the service rates.
#include "fin_proforma.h"

#include "fin_code_refs.h"
#include "fin_contract.h"
#include "fin_dm_sql_proforma.h"
#include "fin_money_control.h"
#include "fin_pd_services.h"
#include "fin_pd_small_books.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

// --- proforma ------------------------------------------------------------------------------------

const QMetaObject *TpdFinProforma::LineClass() const
{
    return &TpdFinProformaLine::staticMetaObject;
}

// The cast is unchecked; it relies on LineClass(), which names the class of the items in Lines().
TpdFinProformaLine *TpdFinProforma::Line(int index)
{
    return static_cast<TpdFinProformaLine *>(Lines()->GetItem(index));
}

void TpdFinProforma::SetDatEnd(TDateTime v)
{
    if (v == m_datEnd)
        return;
    // The lower limit is Dat as it stands at this moment: with Dat on 10 March, 5 March is stored
    // as 10 March and 12 March as given.
    SetDateTimeField(m_datEnd, v.value < Dat().value ? Dat() : v);
    SetModified(true);
}

TObjectID TpdFinProforma::ContractId()
{
    return ReferenceID(m_contractId, m_contract);
}

void TpdFinProforma::SetContractId(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdContract *TpdFinProforma::Contract()
{
    return GetReference(m_contract, m_contractId);
}

QString TpdFinProforma::ContractContractEnclosureName()
{
    return Contract()->ContractEnclosureName();
}

void TpdFinProforma::SetContractContractEnclosureName(const QString &v)
{
    // The text is derived from the contract, so it can only be cleared here, not edited. If there
    // is no name already, an empty text counts as unchanged and the proforma is not marked
    // modified.
    if (v == ContractContractEnclosureName() || !IsIdle() || !v.isEmpty())
        return;
    SetContractId(TObjectID());
    SetModified(true);
}

TObjectID TpdFinProforma::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

// Part of a chain of defaults. A new contact person sets the customer, the customer sets a missing
// payer, and the payer sets the payer's account. A payer that is already there stays, so a bill
// paid by another organisation survives a change of customer.
void TpdFinProforma::SetOrgId(TObjectID v)
{
    if (SetReference(m_orgId, m_org, v) && IsIdle() && OrgPlatId().isNull())
        SetOrgPlatId(OrgId());
}

TpdOrg *TpdFinProforma::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdFinProforma::OrgPlatId()
{
    return ReferenceID(m_orgPlatId, m_orgPlat);
}

void TpdFinProforma::SetOrgPlatId(TObjectID v)
{
    // The account depends on payer and currency together. Without a currency the old account
    // stays. Since SetCurrencyId() clears this account, a payer chosen before the currency needs
    // its account entered afterwards.
    if (SetReference(m_orgPlatId, m_orgPlat, v) && IsIdle() && !CurrencyId().isNull())
        SetBankAccOutId(TpdOrgBankAcc::GetIdByOrgAndCurrency(GetSession(), OrgPlatId(), CurrencyId()));
}

TpdOrg *TpdFinProforma::OrgPlat()
{
    return GetReference(m_orgPlat, m_orgPlatId);
}

TObjectID TpdFinProforma::PeopleClientId()
{
    return ReferenceID(m_peopleClientId, m_peopleClient);
}

void TpdFinProforma::SetPeopleClientId(TObjectID v)
{
    // Going through SetOrgId() rather than the field lets the payer and account defaults follow.
    // The IsIdle() tests in this chain keep values being set in any other state from overwriting
    // each other.
    if (SetReference(m_peopleClientId, m_peopleClient, v) && IsIdle())
        SetOrgId(PeopleClient()->GetOrgID());
}

TpdPeople *TpdFinProforma::PeopleClient()
{
    return GetReference(m_peopleClient, m_peopleClientId);
}

// The macro supplies the plain id getter, id setter and object getter. Use it only for references
// whose change has no effect on other fields; the setters with such effects are written out.
ZELMAR_FIN_REFERENCE(TpdFinProforma, Employee, TpdEmployes, m_employeeId, m_employee)

TObjectID TpdFinProforma::MoneyControlID()
{
    return ReferenceID(m_moneyControlId, m_moneyControl);
}

void TpdFinProforma::SetMoneyControlID(TObjectID v)
{
    SetReference(m_moneyControlId, m_moneyControl, v);
}

TpdMoneyControl *TpdFinProforma::MoneyControl()
{
    return GetReference(m_moneyControl, m_moneyControlId);
}

ZELMAR_FIN_REFERENCE(TpdFinProforma, BankAccIn, TpdOrgBankAcc, m_bankAccInId, m_bankAccIn)
ZELMAR_FIN_REFERENCE(TpdFinProforma, BankAccOut, TpdOrgBankAcc, m_bankAccOutId, m_bankAccOut)

QString TpdFinProforma::BankAccOutBankAcc()
{
    return BankAccOut()->BankAcc();
}

void TpdFinProforma::SetBankAccOutBankAcc(const QString &v)
{
    // Empty text is handled before the lookup, because it means no account, not an unknown one.
    if (v.isEmpty()) {
        SetBankAccOutId(TObjectID());
        return;
    }
    if (v == BankAccOutBankAcc())
        return;
    // The temporary object serves only to find the account by its number. Its id is all that is
    // kept, so it can be freed on return.
    std::unique_ptr<TpdOrgBankAcc> found(new TpdOrgBankAcc(GetSession()));
    // Abort() leaves the method, so the previous account stays in place when the number is
    // unknown.
    if (!found->LoadByAccount(v))
        Abort();
    SetBankAccOutId(found->GetID());
}

ZELMAR_FIN_REFERENCE(TpdFinProforma, TypeCost, TpdFinTypeCost, m_typeCostId, m_typeCost)

QString TpdFinProforma::PSumNdsPropis()
{
    return Currency()->SumToText(true, false, PSumNds(), QStringLiteral(" "), false);
}

QString TpdFinProforma::PSumWithNdsPropis()
{
    return Currency()->SumToText(true, false, PSumWithNds(), QStringLiteral(" "), false);
}

QString TpdFinProforma::DatNum()
{
    // Fifteen significant digits keep a long number whole: 1234567 prints as 1234567, where the
    // default precision of six would give 1.23457e+06.
    return QStringLiteral("№") + QString::number(Num(), 'g', 15) + QStringLiteral(" от ") + FinShortDateText(Dat());
}

void TpdFinProforma::SetCurrencyId(TObjectID v)
{
    // This runs before the base setter, so CurrencyId() still returns the old currency and the
    // lookup has to be given v. Without a current organisation our own account is cleared.
    if (v != CurrencyId() && IsIdle()) {
        TpdOrg *own = GetCurrentOrg(GetSession());
        SetBankAccInId(own ? TpdOrgBankAcc::GetIdByOrgAndCurrency(GetSession(), own->GetID(), v) : TObjectID());
        // The payer's account is not picked again.
        SetBankAccOutId(TObjectID());
    }
    TpdFlowDocSumNde::SetCurrencyId(v);
}

// The base class copies the header first, then the number and the lines are replaced. A source
// that is not a proforma leaves this one with a new number and no lines.
void TpdFinProforma::CopyFrom(TPDObject *source)
{
    TpdFlowDocSumNde::CopyFrom(source);
    FreeLines();
    SetNum(GetNextNum());
    TpdFlowLineDatNumList *own = Lines();
    own->DeleteAll();
    auto *src = qobject_cast<TpdFinProforma *>(source);
    if (!src)
        return;
    for (int i = 0; i < src->Lines()->Count(); ++i) {
        TpdFinProformaLine *from = src->Line(i);
        auto *line = static_cast<TpdFinProformaLine *>(own->AddNew());
        line->Assign(from);
        // The sums sit in a separate object on each line, so they are copied field by field after
        // Assign().
        TSumObjectWithNde *to = line->SumNde();
        TSumObjectWithNde *sum = from->SumNde();
        to->SetKol(sum->Kol());
        to->SetPCost(sum->PCost());
        to->SetPCostNde(sum->PCostNde());
        to->SetPSum(sum->PSum());
        to->SetPSumNde(sum->PSumNde());
        to->SetNds(sum->Nds());
        // Set last, so that the new line points to this proforma whatever Assign() brought over
        // from the source line.
        line->SetDocId(GetID());
    }
}

TpdFinProformaList *TpdFinProformaList::CreateByOrgNotInvoiced(TFWObject *owner, TObjectID orgId)
{
    // The smart pointer frees the list if opening or filling throws; release() hands it over only
    // once it is full.
    std::unique_ptr<TpdFinProformaList> list(new TpdFinProformaList(owner));
    TDMObject *dm = ::GetDMObject(list->Session(), &TpdFinProforma::staticMetaObject, false);
    qobject_cast<IdmFinProforma *>(dm)->OpenNotInvoicedByOrg(orgId);
    list->Fill(&TpdFinProforma::staticMetaObject, dm);
    return list.release();
}

// --- line ----------------------------------------------------------------------------------------

TObjectID TpdFinProformaLine::UslugiId()
{
    return ReferenceID(m_uslugiId, m_uslugi);
}

void TpdFinProformaLine::SetUslugiId(TObjectID v)
{
    if (!SetReference(m_uslugiId, m_uslugi, v) || !IsIdle())
        return;
    // Setting the unit also prices the line, because the service is already stored when
    // SetEdIzId() looks for it. A line that has a unit keeps both its unit and its price here.
    if (EdIzId().isNull() && !v.isNull())
        SetEdIzId(Uslugi()->EdIzId());
}

TpdFinUslugi *TpdFinProformaLine::Uslugi()
{
    return GetReference(m_uslugi, m_uslugiId);
}

TObjectID TpdFinProformaLine::EdIzId()
{
    return ReferenceID(m_edIzId, m_edIz);
}

void TpdFinProformaLine::SetEdIzId(TObjectID v)
{
    if (SetReference(m_edIzId, m_edIz, v) && IsIdle() && !UslugiId().isNull())
        priceFromRate();
}

TpdEDIZ *TpdFinProformaLine::EdIz()
{
    return GetReference(m_edIz, m_edIzId);
}

// Finds the rate for the proforma's currency and price type, converts it to the line's unit and
// writes the unit price. Both keys are null ids for a line without a proforma.
void TpdFinProformaLine::priceFromRate()
{
    TpdFinProforma *proforma = Proforma();
    const TObjectID currencyId = proforma ? proforma->CurrencyId() : TObjectID();
    const TObjectID typeCostId = proforma ? proforma->TypeCostId() : TObjectID();
    std::unique_ptr<TpdFinUslugiCostList> rates(
        TpdFinUslugiCostList::CreateByKeys(GetSession(), currencyId, typeCostId, UslugiId()));
    // Without a rate the price already on the line is kept. With several, the first one counts.
    if (rates->Count() == 0)
        return;
    TpdFinUslugiCost *rate = rates->GetItem(0);
    std::unique_ptr<TpdEDIZRecalcList> ratios(
        TpdEDIZRecalcList::CreateByPair(GetSession(), rate->Uslugi()->EdIzId(), EdIzId()));
    double cost = rate->CostCur();
    // The rate is per unit of the service, so it is scaled by the ratio between that unit and the
    // line's. A rate of 120 with Nom 1 and DeNom 60 gives 2. With no ratio, or a zero DeNom, the
    // rate is used unconverted.
    if (ratios->Count() > 0 && ratios->GetItem(0)->DeNom() != 0)
        cost = cost * ratios->GetItem(0)->Nom() / ratios->GetItem(0)->DeNom();
    Sum()->SetPCost(cost);
}

// --- service rate --------------------------------------------------------------------------------

ZELMAR_FIN_REFERENCE(TpdFinUslugiCost, Currency, TpdCurrency, m_currencyId, m_currency)
ZELMAR_FIN_REFERENCE(TpdFinUslugiCost, TypeCost, TpdFinTypeCost, m_typeCostId, m_typeCost)
ZELMAR_FIN_REFERENCE(TpdFinUslugiCost, Uslugi, TpdFinUslugi, m_uslugiId, m_uslugi)

void TpdFinUslugiCost::SetCurrency(TpdCurrency *v)
{
    SetCurrencyId(v ? v->GetID() : TObjectID());
}

void TpdFinUslugiCost::SetUslugi(TpdFinUslugi *v)
{
    // A null pointer clears the reference.
    SetUslugiId(v ? v->GetID() : TObjectID());
}

TpdFinUslugiCostList *TpdFinUslugiCostList::CreateByKeys(TFWObject *owner, TObjectID currencyId, TObjectID typeCostId,
                                                         TObjectID uslugiId)
{
    // Held by a smart pointer until filled, so an exception from the query does not leak the list.
    std::unique_ptr<TpdFinUslugiCostList> list(new TpdFinUslugiCostList(owner));
    TDMObject *dm = ::GetDMObject(list->Session(), &TpdFinUslugiCost::staticMetaObject, false);
    qobject_cast<IdmFinUslugiCost *>(dm)->OpenByKeys(currencyId, typeCostId, uslugiId);
    list->Fill(&TpdFinUslugiCost::staticMetaObject, dm);
    return list.release();
}
