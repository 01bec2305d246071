// The agent invoices, their lines and their extra service lines.
#include "scs_sp_account_agent.h"

#include "scs_dm_sql_sp_account_agent.h"
#include "scs_mapper.h"
#include "scs_pd_sale_lines.h"
#include "scs_sale.h"
#include "scs_sp_account_line_oplata.h"
#include "scs_sp_proforma.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <finance/model/fin_bank.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

namespace {

// The cashier sale a payment line was posted as; none when there is none.
std::unique_ptr<TpdSale> cashierSaleOf(TpdScsAgentSpAccountLineOplata *line)
{
    // The link is the payment line's own ID as text. PostToCashierReport writes it to the sale's
    // Rem2 and this lookup reads it back, so both ends must format it with IDToStr.
    std::unique_ptr<TpdSale> sale(TpdSale::CreateSpByRem2(line->GetSession(), IDToStr(line->GetID())));
    // Whether a sale was found is read from its ID, not from the pointer. Callers of this helper
    // then need only a null test.
    if (!sale->HasID())
        return nullptr;
    return sale;
}

} // namespace

// --- invoice -------------------------------------------------------------------------------------

const QMetaObject *TpdScsSpAccountAgent::LineClass() const
{
    return &TpdScsAgentSpAccountLine::staticMetaObject;
}

TpdScsSpAccountLineDopUslugiList *TpdScsSpAccountAgent::LinesDop()
{
    // The lines are read for the ID the invoice has at the first call and kept until Load resets
    // the pointer. Later calls return the same list, so unsaved edits to it are seen by Recalc.
    if (!m_linesDop)
        m_linesDop = TpdScsSpAccountLineDopUslugiList::CreateByAccount(this, GetID());
    return m_linesDop;
}

TpdScsAgentSpAccountLineOplataList *TpdScsSpAccountAgent::LinesOplata()
{
    // FillPaymentLines adds to this same cached list, so PSumOpl and Recalc count its new lines
    // even before they are saved.
    if (!m_linesOplata)
        m_linesOplata = TpdScsAgentSpAccountLineOplataList::CreateByAccount(this, GetID());
    return m_linesOplata;
}

void TpdScsSpAccountAgent::FreeLinesOplata()
{
    // A list pointer obtained from LinesOplata earlier is dangling after this call, so fetch it
    // again.
    delete m_linesOplata;
    m_linesOplata = nullptr;
}

void TpdScsSpAccountAgent::Load(TObjectID id)
{
    // Both caches go before the base load, so that nothing reached from there can meet the
    // previous invoice's lines. They are not read here but by the next LinesDop or LinesOplata
    // call, which then uses the new ID.
    FreeLinesOplata();
    // the service lines too: kept, they would be another invoice's in Recalc and Delete
    delete m_linesDop;
    m_linesDop = nullptr;
    TpdScsSpAccount::Load(id);
}

double TpdScsSpAccountAgent::PSumOpl()
{
    // Adds the amounts as they are and rounds once at the end, so rounding differences do not pile
    // up per line. The figure comes from the payment lines themselves, unlike PSumRent, which
    // relies on the stored OplPsumCurr.
    double total = 0;
    TpdScsAgentSpAccountLineOplataList *payments = LinesOplata();
    for (int i = 0; i < payments->Count(); ++i)
        total += payments->GetItem(i)->Psum();
    return roundIn(Currency(), total);
}

double TpdScsSpAccountAgent::PSumRent()
{
    // With PSumWithNds 1000 and OplPsumCurr 400 this gives 600; an overpaid invoice gives a
    // negative amount. OplPsumCurr is only as fresh as the last Recalc or UpdateTotals.
    return roundIn(Currency(), PSumWithNds() - OplPsumCurr());
}

TDateTime TpdScsSpAccountAgent::FirstDat()
{
    TDateTime first;
    // A plain minimum would stick at the empty starting date, so this flag lets the first real
    // sale date in whatever its value.
    bool found = false;
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdPay *pay = Line(i)->ScsPay();
        TpdSale *sale = pay ? pay->GetScsSale() : nullptr;
        // Lines without a payment, or whose payment has no stored sale, do not take part. If no
        // line qualifies, the empty date is returned.
        if (!sale || !sale->HasID())
            continue;
        if (!found || sale->Dat().value < first.value) {
            first = sale->Dat();
            found = true;
        }
    }
    return first;
}

void TpdScsSpAccountAgent::Delete()
{
    // Every refusal before the first write.
    TpdScsAgentSpAccountLineOplataList *payments = LinesOplata();
    // A payment line that was never posted, or whose sale has no stored report, does not block the
    // deletion.
    for (int i = 0; i < payments->Count(); ++i) {
        std::unique_ptr<TpdSale> sale = cashierSaleOf(payments->GetItem(i));
        TPDObject *report = sale ? sale->GetReport() : nullptr;
        if (report && report->HasID() && !ScsIsReportInWork(report))
            throw EFWError(QStringLiteral("Daily report is closed."));
    }
    // No result is tested here, so a line can refuse only by throwing. All lines are asked before
    // the first deletion below.
    for (int i = 0; i < Lines()->Count(); ++i)
        Line(i)->CheckDetachAllowed();
    // The dependent lines go while the invoice still exists; the base call removes the invoice
    // itself last.
    LinesDop()->DeleteAllAndSave();
    payments->DeleteAllAndSave();
    TpdScsSpAccount::Delete();
}

bool TpdScsSpAccountAgent::CanOpen()
{
    // Refuses in two ways: an exception with a reason for an assigned payment line, or a plain
    // false from the base check. A caller has to be ready for both, as OpenDoc is.
    TpdScsAgentSpAccountLineOplataList *payments = LinesOplata();
    for (int i = 0; i < payments->Count(); ++i)
        if (payments->GetItem(i)->IsDocAssigned())
            throw EFWError(QStringLiteral("Возобновление невозможно. Оплаты по инвойсу разнесены."));
    return TpdScsSpAccount::CanOpen();
}

void TpdScsSpAccountAgent::OpenDoc()
{
    // An invoice already in work skips both the check and the balance step and goes straight to
    // the base call.
    if (Status() != FlowStatus::InWork) {
        if (!CanOpen())
            Abort();
        // This call is virtual: a credit card invoice runs its own order of steps here.
        leaveBalance();
    }
    TpdScsSpAccount::OpenDoc();
    // an open procedure that cancels leaves the document closed: the balance must not stay left
    if (Status() != FlowStatus::InWork)
        Abort();
}

void TpdScsSpAccountAgent::leaveBalance()
{
    // The outflow lines are found through MoneyControlID, so they must be deleted while it is
    // still set. dropRecord clears it, which is why it comes last.
    if (!MoneyControlID().isNull()) {
        std::unique_ptr<TpdBankSrcContractList> outflow(
            TpdBankSrcContractList::CreateByMoneyControl(GetSession(), MoneyControlID(), TObjectID()));
        outflow->DeleteAllAndSave();
    }
    dropRecord();
}

void TpdScsSpAccountAgent::dropRecord()
{
    // Makes a second call harmless: once the ID is cleared there is nothing left to do. The credit
    // card invoice depends on this.
    if (MoneyControlID().isNull())
        return;
    // The record is loaded before the ID is cleared, because afterwards the invoice no longer
    // knows which record it was.
    std::unique_ptr<TpdMoneyControl> record(static_cast<TpdMoneyControl *>(
        TPDObject::CreateById(&TpdMoneyControl::staticMetaObject, GetSession(), MoneyControlID())));
    // The reference is cleared and saved first, so the stored invoice no longer points at the
    // record when RemoveFromBalance works on it.
    SetMoneyControlID(TObjectID());
    Save();
    record->RemoveFromBalance(Contract());
}

void TpdScsSpAccountAgentCredit::leaveBalance()
{
    // This clears MoneyControlID, so both steps of the base method find it null and do nothing. In
    // the reverse order the base would delete the bank-outflow lines.
    dropRecord();
    TpdScsSpAccountAgent::leaveBalance();
}

void TpdScsSpAccountAgent::Recalc()
{
    // Has to run first: the service sums below are added on top of the totals it leaves.
    TpdScsSpAccount::Recalc();
    TpdScsSpAccountLineDopUslugiList *services = LinesDop();
    for (int i = 0; i < services->Count(); ++i) {
        TSumObjectVat *sum = services->GetItem(i)->SumObject();
        SetPSum(PSum() + sum->PSum());
        SetPSumNds(PSumNds() + sum->PSumNds());
        // Adds PSum and not PSum plus VAT, as a service's sum already contains its VAT. A service
        // of 120 with 20 VAT inside raises PSum by 120, PSumNds by 20 and PSumWithNds by 120.
        SetPSumWithNds(PSumWithNds() + sum->PSum());
    }
    double withNds = 0, withNdsNde = 0;
    for (int i = 0; i < Lines()->Count(); ++i) {
        // The cast below holds only while the sum object of an invoice line is a
        // TSumObjectWithNde; a line class with another sum type would break it.
        TSumObject *sum = Line(i)->GetSum();
        withNds += sum->GetPSumWithNds();
        withNdsNde += static_cast<TSumObjectWithNde *>(sum)->GetPSumWithNdsNde();
    }
    // The national total is the lines' own, not the document total at the rate.
    SetPrPsumCurr(withNds);
    SetPrPsumNde(withNdsNde);
    // Starts from zero so that a repeated Recalc does not count the payments twice.
    SetOplPsumCurr(0);
    TpdScsAgentSpAccountLineOplataList *payments = LinesOplata();
    for (int i = 0; i < payments->Count(); ++i)
        SetOplPsumCurr(OplPsumCurr() + payments->GetItem(i)->Psum());
}

void TpdScsSpAccountAgent::FillPaymentLines()
{
    TpdScsAgentSpAccountLineOplataList *payments = LinesOplata();
    for (int i = 0; i < Lines()->Count(); ++i) {
        TpdPay *linePay = Line(i)->ScsPay();
        TpdSale *sale = linePay ? linePay->GetScsSale() : nullptr;
        // Lines without a sale bring no payments.
        if (!sale)
            continue;
        TpdPayList *pays = sale->GetPayList();
        for (int p = 0; p < pays->Count(); ++p) {
            auto *pay = static_cast<TpdPay *>(pays->Item(p));
            TpdScsAgentSpAccountLineOplata *found = nullptr;
            // The match is by pay type alone, so payments of different sales share one line. For a
            // type with IsConfirmPay set, payments of 100 and 50 make a line of 100 that then
            // grows to 150.
            for (int k = 0; k < payments->Count() && !found; ++k)
                if (payments->GetItem(k)->ScsTypePayId() == pay->ScsTypePayID())
                    found = payments->GetItem(k);
            if (found) {
                found->SetPsumCurrOpl(found->PsumCurrOpl() + pay->PSumFare());
                continue;
            }
            auto *line = static_cast<TpdScsAgentSpAccountLineOplata *>(payments->AddNew());
            line->SetScsTypePayId(pay->ScsTypePayID());
            line->SetOrgId(OrgId());
            line->SetCurrencyId(CurrencyId());
            // SetCurrencyId can recompute the rate, so the rate of 1 must be set after the
            // currency. It also comes before the amount, from which SetPsumCurrOpl derives Psum at
            // the current rate.
            line->SetKurs(1);
            TpdTypePay *type = pay->ScsTypePay();
            if (type && (type->TypeAddInf() == 3 || type->TypeAddInf() == 4))
                line->SetAddNum(pay->AddInf());
            if (type && type->IsConfirmPay() != 0) {
                line->SetPsumCurrOpl(pay->PSumFare());
                line->SetScsSpAccountId(GetID());
            }
        }
    }
    // Recalc reads the list in memory, so the part paid includes the new lines although they are
    // saved only afterwards.
    Recalc();
    payments->SaveAll();
}

void TpdScsSpAccountAgent::ProformaChanged(TObjectID newProformaId, TObjectID oldProformaId)
{
    TpdScsSpAccount::ProformaChanged(newProformaId, oldProformaId);
    TpdScsSpAccountLineDopUslugiList *services = LinesDop();
    if (!oldProformaId.isNull()) {
        std::unique_ptr<TpdScsSpProforma> old(static_cast<TpdScsSpProforma *>(
            TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, GetSession(), oldProformaId)));
        QList<TObjectID> oldServices;
        // Only the service IDs are collected: an invoice line keeps no link to the proforma line
        // it came from, so the service is what identifies it.
        for (int i = 0; i < old->Lines()->Count(); ++i)
            oldServices << old->Line(i)->ScsSpUslugiId();
        // Hand-entered lines of those services go as well.
        for (int i = services->Count() - 1; i >= 0; --i) {
            TpdScsSpAccountLineDopUslugi *line = services->GetItem(i);
            if (!oldServices.contains(line->ScsSpUslugiId()))
                continue;
            // Delete removes the stored line and delete frees the object. Walking from the end
            // keeps the indexes of the lines still to be visited unchanged when one drops out.
            line->Delete();
            delete line;
        }
    }
    // The new proforma is read from the invoice, not from newProformaId, so this relies on the
    // base call having set it. With none, the method ends after the removal.
    TpdScsSpProforma *proforma = ProformaID().isNull() ? nullptr : Proforma();
    if (!proforma || !proforma->HasID())
        return;
    for (int i = 0; i < proforma->Lines()->Count(); ++i) {
        TpdScsSpProformaLine *from = proforma->Line(i);
        TpdScsSpUslugi *service = from->ScsSpUslugi();
        // A line without a service gets an empty code and is therefore copied. The codes "*" and
        // TICKET, the latter in any letter case, are left out.
        const QString code = service ? service->Kod() : QString();
        if (code == QLatin1String("*") || code.toUpper() == QLatin1String("TICKET"))
            continue;
        auto *line = static_cast<TpdScsSpAccountLineDopUslugi *>(services->AddNew());
        line->SetScsSpAccountId(GetID());
        // Setting the service can preset percents, price and quantity, so the proforma's own
        // values must follow it.
        line->SetScsSpUslugiId(from->ScsSpUslugiId());
        line->SetInfo(from->Description());
        // A stored quantity of 0 counts as 1, for the price as well.
        const double kol = from->Kol() == 0 ? 1 : from->Kol();
        TSumObjectVat *sum = line->SumObject();
        sum->SetKol(kol);
        // A sum of 300 with quantity 3 gives a price of 100; with a stored quantity of 0 the whole
        // 300 becomes the price of one.
        const double cost = from->PSumSNdsNde() / kol;
        // The price is rounded, not the total, so quantity times price can differ slightly from
        // the proforma's sum. Without a currency it stays unrounded.
        sum->SetPCost(Currency() ? Currency()->RoundSumByStep(false, cost) : cost);
        sum->SetNdsPercent(from->PercentNds());
        line->Save();
    }
}

// --- service line --------------------------------------------------------------------------------

SCS_REFN_IMPL(TpdScsSpAccountLineDopUslugi, ScsSpAccountId, ScsSpAccount, TpdScsSpAccountAgent, m_scsSpAccount)

TObjectID TpdScsSpAccountLineDopUslugi::ScsSpUslugiId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_scsSpUslugiId), m_scsSpUslugi);
}
TpdScsSpUslugi *TpdScsSpAccountLineDopUslugi::ScsSpUslugi() { return GetReference(m_scsSpUslugi, m_scsSpUslugiId); }

void TpdScsSpAccountLineDopUslugi::SetScsSpUslugiId(TObjectID v)
{
    // Presets apply only if the service really changed and the line is idle; otherwise the line's
    // amounts stay as they are.
    if (!SetReference(m_scsSpUslugiId, m_scsSpUslugi, v) || !IsIdle())
        return;
    TpdScsSpUslugi *service = ScsSpUslugi();
    if (!service)
        return;
    TSumObjectVat *sum = SumObject();
    // These presets overwrite a price or quantity entered earlier, so callers set their own values
    // after the service.
    sum->SetNdsPercent(service->PercentNds());
    sum->SetTaxPercent(service->PercentTax());
    sum->SetPCost(service->PSum());
    sum->SetKol(1);
}

TpdScsSpAccountAgent *TpdScsSpAccountLineDopUslugi::invoice()
{
    // The document in memory comes first, so that the line works with the same invoice object as
    // its list and not with a second copy loaded by ID.
    if (auto *list = qobject_cast<TPDList *>(Parent()))
        if (auto *doc = qobject_cast<TpdScsSpAccountAgent *>(list->Parent()))
            return doc;
    return ScsSpAccountId().isNull() ? nullptr : ScsSpAccount();
}

TSumObjectVat *TpdScsSpAccountLineDopUslugi::SumObject()
{
    if (!m_sumObject) {
        TpdScsSpAccountAgent *doc = invoice();
        // The currency is handed over once, at creation. The line must already be in its invoice's
        // list or have ScsSpAccountId, otherwise it is null; setting the service can be that first
        // use.
        m_sumObject = new TSumObjectVat(this, doc ? doc->Currency() : nullptr);
    }
    return m_sumObject;
}

TpdScsSpAccountLineDopUslugiList *TpdScsSpAccountLineDopUslugiList::CreateByAccount(TFWObject *owner,
                                                                                    TObjectID accountId)
{
    // The owner matters: invoice() finds the document as the parent of this list, and LinesDop
    // passes the invoice for that.
    auto *list = new TpdScsSpAccountLineDopUslugiList(owner);
    auto *mapper = ScsMapperOf<TdmScsSpAccountLineDopUslugi>(list->Session(),
                                                             &TpdScsSpAccountLineDopUslugi::staticMetaObject);
    mapper->OpenByAccount(accountId);
    list->Fill(&TpdScsSpAccountLineDopUslugi::staticMetaObject, mapper);
    return list;
}
