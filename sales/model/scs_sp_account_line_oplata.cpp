// The payment lines of the agent invoices and the transfer lists of checks.
#include "scs_sp_account_line_oplata.h"

#include "scs_agent_pd_common.h"
#include "scs_dm_sql_sp_account_agent.h"
#include "scs_invoice_common.h"
#include "scs_mapper.h"
#include "scs_pd_common.h"
#include "scs_pd_sale_lines.h"
#include "scs_pd_sp_credit_check.h"
#include "scs_report_hooks.h"
#include "scs_sale.h"
#include "scs_sp_account_agent.h"
#include "scs_sp_proforma.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

namespace {

TdmScsSpAccountLineOplata *paymentLinesOf(TDMSession *session)
{
    // The lists and UpdateTotals all get their mapper here, so the pairing of mapper and line
    // class is kept in one place.
    return ScsMapperOf<TdmScsSpAccountLineOplata>(session, &TpdScsAgentSpAccountLineOplata::staticMetaObject);
}

template<class Open>
TpdScsAgentSpAccountLineOplataList *paymentLineList(TFWObject *owner, Open open)
{
    // The caller supplies only the step that opens the query; it must run before Fill, which reads
    // the lines from the opened mapper. The caller receives the new list.
    auto *list = new TpdScsAgentSpAccountLineOplataList(owner);
    TdmScsSpAccountLineOplata *mapper = paymentLinesOf(list->Session());
    open(mapper);
    list->Fill(&TpdScsAgentSpAccountLineOplata::staticMetaObject, mapper);
    return list;
}

TObjectID idOf(TPDObject *object)
{
    // A missing object becomes the null ID, so lookup results can be passed on without a test of
    // their own.
    return object ? object->GetID() : TObjectID();
}

// The next number of the process's numerator; 0 without one.
double nextNumberOf(TDMSession *session, TpdProcessIn *process)
{
    // A missing process, one without an ID and one without a sequence all end here; the new report
    // is then saved with number 0.
    if (!process || !process->HasID() || process->SequenceID().isNull())
        return 0;
    return session->GetGeneratorValue(process->Sequence()->Name(), 1).toDouble();
}

// The current cashier's one-day report of the day, made (in work, numbered) when there is none.
TPDObject *cashierReportOf(TFWObject *owner, TDMSession *session, TDateTime day)
{
    TpdMol *mol = GetCurrentMol(session);
    const TObjectID molId = idOf(mol);
    const auto &create = ScsReportHooks().CreateByMolDat;
    // Without this hook there is no report to post to, so posting stops. The hooks used by
    // refreshCashierReport are optional and merely skipped.
    if (!create)
        throw EFWError(QStringLiteral("TpdScsAgentSpAccountLineOplata.PostToCashierReport: no cashier reports"));
    TPDObject *report = create(owner, molId, day, TObjectID());
    // The hook returns an object either way; an ID means the day already has a report, which is
    // returned untouched. Only one without an ID is filled in and numbered below.
    if (report->HasID())
        return report;
    TpdProcessIn *process = GetScsFlowKassir(session);
    // The report is known here only as a TPDObject, so its fields are set by name. In Qt a name
    // the class does not declare just creates a dynamic property, so a misspelt one would go
    // unnoticed by the compiler.
    report->setProperty("FlowProcessInID", QVariant::fromValue(idOf(process)));
    report->setProperty("ProcessStatusID", QVariant::fromValue(TObjectID::fromInt(1)));
    // Both ends of the period get the same day, which makes it a one-day report.
    report->setProperty("DatBegin", QVariant::fromValue(day));
    report->setProperty("DatEnd", QVariant::fromValue(day));
    report->setProperty("MolID", QVariant::fromValue(molId));
    report->setProperty("PdrID", QVariant::fromValue(mol && mol->HasID() ? mol->GetPdrID() : TObjectID()));
    report->setProperty("Num", nextNumberOf(session, process));
    report->setProperty("OrgID", QVariant::fromValue(idOf(GetCurrentOrg(session))));
    report->Save();
    return report;
}

// The report drops its ticket lines and recomputes its cash turnover; saved.
void refreshCashierReport(TPDObject *report)
{
    // Ticket lines are dropped before the turnover is computed. Either hook may be unset, and the
    // report is saved in any case.
    const TScsReportHooks &hooks = ScsReportHooks();
    if (hooks.DropTicketLines)
        hooks.DropTicketLines(report);
    if (hooks.CalcCashTurnover)
        hooks.CalcCashTurnover(report);
    report->Save();
}

} // namespace

// --- payment line --------------------------------------------------------------------------------

const QMetaObject *TpdScsAgentSpAccountLineOplata::DocClass() const
{
    // The owning document of a payment line is the transfer list, not the invoice. The invoice is
    // a separate reference, ScsSpAccountId, so a line can exist without being on a list.
    return &TpdScsAgentSpListCheck::staticMetaObject;
}

SCS_REFN_IMPL(TpdScsAgentSpAccountLineOplata, ScsSpAccountId, ScsSpAccount, TpdScsSpAccountAgent, m_scsSpAccount)
SCS_REFN_IMPL(TpdScsAgentSpAccountLineOplata, ScsTypePayId, ScsTypePay, TpdTypePay, m_scsTypePay)
SCS_REFN_IMPL(TpdScsAgentSpAccountLineOplata, OrgId, Org, TpdOrg, m_org)
SCS_REFN_IMPL(TpdScsAgentSpAccountLineOplata, ScsSpCreditCheckId, ScsSpCreditCheck, TpdScsSpCreditCheck,
              m_scsSpCreditCheck)
SCS_REFN_IMPL(TpdScsAgentSpAccountLineOplata, ScsSpProformaId, ScsSpProforma, TpdScsSpProforma, m_scsSpProforma)

TObjectID TpdScsAgentSpAccountLineOplata::CurFareId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_curFareId), m_curFare);
}
TpdCurrency *TpdScsAgentSpAccountLineOplata::CurFare() { return GetReference(m_curFare, m_curFareId); }

void TpdScsAgentSpAccountLineOplata::SetCurFareId(TObjectID v)
{
    // In an idle line a new fare currency sets off a chain: recomputeKurs takes the cross rate,
    // SetKurs stores it, and Psum is converted again from the amount paid.
    if (SetReference(m_curFareId, m_curFare, v) && IsIdle())
        recomputeKurs();
}

TObjectID TpdScsAgentSpAccountLineOplata::CurrencyId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}
TpdCurrency *TpdScsAgentSpAccountLineOplata::Currency() { return GetReference(m_currency, m_currencyId); }

void TpdScsAgentSpAccountLineOplata::SetCurrencyId(TObjectID v)
{
    // The same chain as for the fare currency, so a rate set by hand must be set after both
    // currencies.
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        recomputeKurs();
}

void TpdScsAgentSpAccountLineOplata::SetPsum(double v)
{
    // Psum is kept in the fare currency and rounded to it; without one it stays as given. Nothing
    // flows back to PsumCurrOpl, so setting Psum alone leaves the amount paid as it was.
    if (SetFloatField(m_psum, v) && IsIdle())
        if (TpdCurrency *fare = CurFare())
            m_psum = fare->RoundSum(m_psum);
}

void TpdScsAgentSpAccountLineOplata::SetPsumCurrOpl(double v)
{
    if (!SetFloatField(m_psumCurrOpl, v) || !IsIdle())
        return;
    // Psum is converted from the amount as entered, before that amount is itself rounded below.
    // The rounding writes to the field directly, so the setter does not run again.
    SetPsum(ConvertSum(GetSession(), m_psumCurrOpl, m_kurs, 1));
    if (TpdCurrency *pay = Currency())
        m_psumCurrOpl = pay->RoundSum(m_psumCurrOpl);
}

void TpdScsAgentSpAccountLineOplata::SetKurs(double v)
{
    // The amount paid stays fixed when the rate changes; only Psum follows.
    if (SetFloatField(m_kurs, v) && IsIdle())
        SetPsum(ConvertSum(GetSession(), m_psumCurrOpl, m_kurs, 1));
}

double TpdScsAgentSpAccountLineOplata::CrossRateOnDate()
{
    TpdCurrency *pay = Currency();
    TpdCurrency *fare = CurFare();
    // A missing currency yields 0, and recomputeKurs passes that 0 on as the rate.
    // FillPaymentLines therefore sets its rate of 1 after the currency.
    if (!pay || !fare)
        return 0;
    return pay->GetCrossCourse(fare, 2, m_datDoc);
}

void TpdScsAgentSpAccountLineOplata::recomputeKurs()
{
    SetKurs(CrossRateOnDate());
}

void TpdScsAgentSpAccountLineOplata::PostToCashierReport()
{
    TDMSession *session = GetSession();
    // The report is chosen by the line's AddDat and the current cashier, not by the invoice's
    // date.
    std::unique_ptr<TPDObject> report(cashierReportOf(session, session, m_addDat));
    // Tested before the line or the sale is written. The report may be an existing one of that day
    // that has since been closed.
    if (!ScsIsReportInWork(report.get()))
        throw EFWError(QStringLiteral("Daily report is closed."));
    // The sale refers to this line by ID through Rem2, so an unsaved line needs its ID first.
    if (!HasID())
        Save();

    std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(session));
    sale->SetCurFareID(CurrencyId());
    sale->SetReportID(report->GetID());
    // The sign picks the process: -50 goes through the refund process, while 50 and also 0 go
    // through the sale process.
    TpdProcessIn *process = m_psum >= 0 ? GetScsSaleInvoice(session) : GetScsRefundInvoice(session);
    sale->SetFlowProcessInID(idOf(process));
    sale->SetStatus(1);
    sale->SetPsumFare(m_psum);
    // ReleaseCashierSale and the invoice's Delete find the sale again by this text, so Rem2 must
    // hold the line's ID and nothing else.
    sale->SetRem2(IDToStr(GetID()));
    TpdScsSpAccountAgent *invoice = ScsSpAccountId().isNull() ? nullptr : ScsSpAccount();
    // A line without an invoice is still posted; its remark then carries the number 0 and no date.
    sale->SetRem(QStringLiteral("Invoice № ") + ScsNumberText(invoice ? invoice->Num() : 0) + QLatin1Char(' ')
                 + (invoice ? ScsDateText(invoice->Dat()) : QString()));
    // Saved before the payment is added, because the payment stores the sale's ID.
    sale->Save();

    auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
    pay->SetScsSaleID(sale->GetID());
    sale->SetPsumTotalReadOnly(sale->PsumTotal());
    sale->SetTax4(0);
    pay->SetScsTypePayID(ScsTypePayId());
    pay->SetCurrencyID(sale->CurFareID());
    pay->SetPsum(sale->PsumTotal());
    // The payment takes the sale's own fare currency, so the rate is 1 and Psum and PSumFare are
    // both the sale's PsumTotal.
    pay->SetKurs(1);
    pay->SetPSumFare(sale->PsumTotal());
    pay->Save();
    // Comes after the payment is filled and saved, as it refreshes the sale's payment text; the
    // second save then stores that text.
    sale->RefreshTypeOplTxt();
    sale->Save();

    // Comes last, so that the turnover is computed with the new sale and its payment already
    // stored.
    refreshCashierReport(report.get());
}

void TpdScsAgentSpAccountLineOplata::ReleaseCashierSale()
{
    TDMSession *session = GetSession();
    // A line without an ID cannot have been posted, since posting saves it first. The amount steps
    // below run in either case.
    if (HasID()) {
        std::unique_ptr<TpdSale> sale(TpdSale::CreateSpByRem2(session, IDToStr(GetID())));
        if (sale->HasID()) {
            TPDObject *report = sale->GetReport();
            // Must stand before the sale is deleted, so that a closed report keeps its sale.
            ScsRefuseClosedKassirReport(report);
            sale->Delete();
            // The turnover without the sale.
            if (report && report->HasID())
                refreshCashierReport(report);
        }
    }
    // The line is saved with zero amounts while the totals are taken, then gets its amounts back.
    // With payments of 300 and 200, releasing the second leaves the invoice's OplPsumCurr at 300,
    // while the line itself shows 200 again.
    const double psum = m_psum, psumCurrOpl = m_psumCurrOpl;
    SetPsumCurrOpl(0);
    SetPsum(0);
    Save();
    UpdateTotals();
    // UpdateTotals is not called again after this, or the released amount would return to the
    // totals. Psum is restored last, because SetPsumCurrOpl converts it anew and could lose a
    // value that differed from the rate.
    SetPsumCurrOpl(psumCurrOpl);
    SetPsum(psum);
    Save();
}

void TpdScsAgentSpAccountLineOplata::UpdateTotals()
{
    // The sums below come from the mapper and not from this object, so the line's current amounts
    // must be stored first.
    SaveKeepModified();
    TDMSession *session = GetSession();
    TdmScsSpAccountLineOplata *mapper = paymentLinesOf(session);
    if (!ScsSpAccountId().isNull()) {
        // This loads a separate copy of the invoice and saves it. An invoice object already in
        // memory keeps its old OplPsumCurr until it is loaded again or recalculated.
        std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
            TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, session, ScsSpAccountId())));
        if (invoice->HasID()) {
            // The total is replaced by a fresh sum and not adjusted by a difference, so repeated
            // calls give the same result.
            invoice->SetOplPsumCurr(mapper->PsumOfAccount(ScsSpAccountId()));
            invoice->Save();
        }
    }
    // Independent of the invoice step: a line may refer to an invoice, a proforma, both or
    // neither, and each one present is updated.
    if (!ScsSpProformaId().isNull()) {
        std::unique_ptr<TpdScsSpProforma> proforma(static_cast<TpdScsSpProforma *>(
            TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, session, ScsSpProformaId())));
        if (proforma->HasID()) {
            proforma->SetPSumOpl(mapper->PsumOfProforma(ScsSpProformaId()));
            proforma->Save();
        }
    }
}

// --- lists ---------------------------------------------------------------------------------------

TpdScsAgentSpAccountLineOplataList *TpdScsAgentSpAccountLineOplataList::CreateByAccount(TFWObject *owner,
                                                                                          TObjectID accountId)
{
    // The lambda captures accountId by reference, which holds because paymentLineList calls it
    // before returning.
    return paymentLineList(owner, [&](TdmScsSpAccountLineOplata *m) { m->OpenByAccount(accountId); });
}

TpdScsAgentSpAccountLineOplataList *TpdScsAgentSpAccountLineOplataList::CreateByProforma(TFWObject *owner,
                                                                                           TObjectID proformaId)
{
    return paymentLineList(owner, [&](TdmScsSpAccountLineOplata *m) { m->OpenByProforma(proformaId); });
}

// --- transfer list -------------------------------------------------------------------------------

const QMetaObject *TpdScsAgentSpListCheck::LineClass() const
{
    return &TpdScsAgentSpAccountLineOplata::staticMetaObject;
}

TpdScsAgentSpAccountLineOplata *TpdScsAgentSpListCheck::Line(int index)
{
    // The cast relies on LineClass above, which names the class of this document's lines.
    return static_cast<TpdScsAgentSpAccountLineOplata *>(Lines()->GetItem(index));
}

SCS_REFN_IMPL(TpdScsAgentSpListCheck, CurrencyId, Currency, TpdCurrency, m_currency)
SCS_REFN_IMPL(TpdScsAgentSpListCheck, OrgId, Org, TpdOrg, m_org)
SCS_REF_IMPL(TpdScsAgentSpListCheck, ScsTypePay, TpdTypePay, m_scsTypePay)

TpdScsAgentSpListCheck *TpdScsAgentSpListCheck::CreateLastExcept(const QMetaObject *listClass, TFWObject *owner,
                                                                 TObjectID exceptId)
{
    // Without a listClass the plain transfer list is created. The smart pointer frees the object
    // should the query throw before it is released to the caller.
    std::unique_ptr<TpdScsAgentSpListCheck> list(static_cast<TpdScsAgentSpListCheck *>(
        TPDObject::Create(listClass ? listClass : &TpdScsAgentSpListCheck::staticMetaObject, owner)));
    auto *mapper = ScsMapperOf<TdmScsSpListCheck>(list->GetSession(), &TpdScsAgentSpListCheck::staticMetaObject);
    mapper->OpenLastExcept(exceptId);
    // Only the first row is wanted, so the dataset is closed as soon as it is read. With no row
    // the new list is returned unfilled, so the caller should test its ID and not the pointer.
    if (mapper->FetchNext(list.get()))
        mapper->Dataset()->Close();
    return list.release();
}

void TpdScsAgentSpListCheck::Delete()
{
    // The payment lines outlive their transfer list: each is detached and saved, not deleted,
    // since it still records a payment of an invoice or proforma.
    TpdFlowLineDatNumList *lines = Lines();
    // Runs from the end because each line leaves the list on the way, which would shift the
    // indexes of those after it.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        // Out of the list first: a line in its document's list names that document.
        std::unique_ptr<TpdScsAgentSpAccountLineOplata> line(Line(i));
        // The session becomes the parent, so the line no longer belongs to the document while its
        // references are cleared. The smart pointer frees the object after the save.
        line->SetParent(GetSession());
        line->SetDocId(TObjectID());
        line->SetNumDoc(QString());
        line->SetDatDoc(TDateTime());
        line->Save();
    }
    // Called only after every line has been taken out, so that the base deletion does not meet the
    // payment lines.
    TpdFlowDocDatNum::Delete();
}
