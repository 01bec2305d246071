// The confirmation and deletion of agent payment lines.
#include "scs_sp_account_agent_pay.h"

#include <sales/model/scs_invoice_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_object.h>

#include <memory>

namespace {

// Cuts a date-time down to its day so that the payment-date rule compares days only; a null value
// becomes an invalid QDate, which the rule reads as "not set".
QDate agentDayOf(TDateTime value)
{
    return value.isNull() ? QDate() : value.toDate();
}

// Adds up the invoice amounts of the lines already in the list; an empty list gives 0, which is
// how a document without payments gets a paid sum of 0.
double agentPsumOf(TpdScsAgentSpAccountLineOplataList *lines)
{
    double sum = 0;
    for (int i = 0; i < lines->Count(); ++i)
        sum += lines->GetItem(i)->Psum();
    return sum;
}

// The caller owns the loaded document. The static cast relies on the object being made from Doc's
// own meta-object, and the callers test HasID() before writing to the result.
template<class Doc>
std::unique_ptr<Doc> agentLoadDoc(TDMSession *session, TObjectID id)
{
    return std::unique_ptr<Doc>(static_cast<Doc *>(TPDObject::CreateById(&Doc::staticMetaObject, session, id)));
}

// Blank names are dropped and repeats are compared after trimming, with case counting; the order
// of first appearance is kept.
void agentAddPassenger(QStringList &names, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && !names.contains(trimmed))
        names << trimmed;
}

} // namespace

QString ScsAgentPayDateText()
{
    return QStringLiteral("Дата оплаты должна быть больше даты инвойса и \r\nменьше рабочей даты.");
}

// Both bounds include their own day: with an invoice of 10 March and a work date of 15 March, 10
// to 15 March pass, while 9 and 16 March do not. A missing invoice date or work date only drops
// its own bound.
bool ScsAgentPayDateValid(TDMSession *session, TDateTime addDat, TDateTime docDat)
{
    const QDate paid = agentDayOf(addDat);
    // A raw value of zero or less counts as an empty date even if it converts to a valid day.
    if (!paid.isValid() || addDat.value <= 0)
        return false;
    const QDate billed = agentDayOf(docDat);
    if (billed.isValid() && paid < billed)
        return false;
    const QDate work = agentDayOf(GetDateWork(session));
    return !work.isValid() || paid <= work;
}

void ScsCheckAgentPayDate(TpdScsAgentSpAccountLineOplata *line)
{
    if (!ScsAgentPayDateValid(line->GetSession(), line->AddDat(), line->DatDoc()))
        throw EFWError(ScsAgentPayDateText());
}

void ScsPaymentSumAtRate(TpdScsAgentSpAccountLineOplata *line)
{
    // A rate of 0 means no rate yet, so both sums keep their values.
    if (line->Kurs() == 0)
        return;
    // The invoice amount is read first and written back last, so it survives even if setting the
    // payment sum recalculates it.
    const double psum = line->Psum();
    // the conversion of the finance model: the invoice amount at the cross rate of the payment
    line->SetPsumCurrOpl(ConvertSum(line->GetSession(), psum, 1, line->Kurs()));
    line->SetPsum(psum);
}

// Only fills the line; nothing is saved until the payment is confirmed. The document date set here
// is the lower bound that ScsCheckAgentPayDate tests later, and the rate conversion comes last
// because it reads the amount set before it.
void ScsProposeInvoicePayment(TpdScsAgentSpAccountLineOplata *line, TpdScsSpAccountAgent *invoice)
{
    line->SetScsSpAccountId(invoice->GetID());
    line->SetDatDoc(invoice->Dat());
    line->SetCurFareId(invoice->CurrencyId());
    line->SetCurrencyId(invoice->CurrencyId());
    line->SetOrgId(invoice->OrgId());
    line->SetPsum(invoice->PSumRent());
    line->SetAddDat(GetDateWork(line->GetSession()));
    line->SetNumDoc(ScsNumberText(invoice->Num()));
    ScsPaymentSumAtRate(line);
}

void ScsProposeProformaPayment(TpdScsAgentSpAccountLineOplata *line, TpdScsSpProforma *proforma)
{
    TDMSession *session = line->GetSession();
    // The proforma's payments are read afresh from the session rather than taken from a paid sum
    // held in the proforma.
    std::unique_ptr<TpdScsAgentSpAccountLineOplataList> made(
        TpdScsAgentSpAccountLineOplataList::CreateByProforma(session, proforma->GetID()));
    line->SetScsSpProformaId(proforma->GetID());
    line->SetDatDoc(proforma->Dat());
    line->SetCurFareId(proforma->CurrencyOplID());
    line->SetCurrencyId(proforma->CurrencyOplID());
    line->SetOrgId(proforma->OrgId());
    // A proforma of 1000 with stored payments of 300 and 200 proposes 500.
    line->SetPsum(proforma->Summa() - agentPsumOf(made.get()));
    line->SetAddDat(GetDateWork(session));
    line->SetNumDoc(ScsNumberText(proforma->Num()));
    ScsPaymentSumAtRate(line);
}

bool ScsAgentPaymentPosted(TpdScsAgentSpAccountLineOplata *line)
{
    // A line without an id cannot be named in a sale's remark, so the search is skipped.
    if (!line->HasID())
        return false;
    std::unique_ptr<TpdSale> sale(TpdSale::CreateSpByRem2(line->GetSession(), IDToStr(line->GetID())));
    return sale->HasID();
}

// The date is checked before the savepoint opens, so a wrong date raises its text before any step
// has run.
void ScsConfirmAgentPayment(TpdScsAgentSpAccountLineOplata *line, const QString &payerText)
{
    ScsCheckAgentPayDate(line);
    TDMSession *session = line->GetSession();
    ScsInSavepoint(session, QStringLiteral("SCS_AGENT_PAY_CONFIRM"), [&] {
        // A line that belongs to a proforma only skips both cashier steps and is just completed
        // and saved.
        const bool onInvoice = !line->ScsSpAccountId().isNull();
        // the old record goes only now that the dialog is confirmed
        if (onInvoice && ScsAgentPaymentPosted(line))
            line->ReleaseCashierSale();
        // Posting follows the release of the old sale; the other way round, a line confirmed twice
        // would have two sales under the same id for a while.
        if (onInvoice)
            line->PostToCashierReport();
        line->SetAddInf(payerText);
        line->UpdateTotals();
        line->Save();
        return true;
    });
}

void ScsDeleteAgentPayment(TpdScsAgentSpAccountLineOplata *line)
{
    TDMSession *session = line->GetSession();
    ScsInSavepoint(session, QStringLiteral("SCS_AGENT_PAY_DELETE"), [&] {
        // Both ids are read before the deletion, because the recount below needs them when the
        // line is gone.
        const TObjectID invoiceId = line->ScsSpAccountId();
        const TObjectID proformaId = line->ScsSpProformaId();
        if (line->HasID())
            line->ReleaseCashierSale();
        line->Delete();
        if (!invoiceId.isNull()) {
            // The list is made after the deletion, so the deleted line is no longer counted: of
            // payments 300 and 200, deleting the second leaves a paid sum of 300.
            std::unique_ptr<TpdScsAgentSpAccountLineOplataList> rest(
                TpdScsAgentSpAccountLineOplataList::CreateByAccount(session, invoiceId));
            auto invoice = agentLoadDoc<TpdScsSpAccountAgent>(session, invoiceId);
            if (invoice->HasID()) {
                invoice->SetOplPsumCurr(agentPsumOf(rest.get()));
                invoice->Save();
            }
        }
        // Tested separately from the invoice, so a line that names both documents has both
        // recounted.
        if (!proformaId.isNull()) {
            std::unique_ptr<TpdScsAgentSpAccountLineOplataList> rest(
                TpdScsAgentSpAccountLineOplataList::CreateByProforma(session, proformaId));
            auto proforma = agentLoadDoc<TpdScsSpProforma>(session, proformaId);
            if (proforma->HasID()) {
                proforma->SetPSumOpl(rest->Count() ? agentPsumOf(rest.get()) : 0);
                proforma->Save();
            }
        }
        return true;
    });
}

// Without an invoice the answer is an empty list. Each ticket is loaded just for its name and
// freed again.
QStringList ScsInvoicePassengers(TpdScsSpAccountAgent *invoice)
{
    QStringList names;
    if (!invoice)
        return names;
    TpdFlowLineDatNumList *lines = invoice->Lines();
    for (int i = 0; i < lines->Count(); ++i) {
        // Lines of another class and lines that have no ticket yet are passed over.
        auto *line = qobject_cast<TpdScsSpAccountLine *>(lines->GetItem(i));
        if (!line || line->ScsSaleID().isNull())
            continue;
        std::unique_ptr<TpdSale> sale(
            static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, invoice->GetSession(), line->ScsSaleID())));
        if (sale->HasID())
            agentAddPassenger(names, sale->FioPass());
    }
    return names;
}

QStringList ScsPassengersOfTickets(TDMSession *session, const QVariant &tickets)
{
    QStringList names;
    for (const QVariant &element : tickets.toList()) {
        const QVariantList ticket = element.toList();
        // An element may be an array or a bare id: [[17, "x"], [18, "y"]] and [17, 18] name the
        // same tickets. An empty array falls back to the element itself.
        const TObjectID id = VariantToObjectID(ticket.isEmpty() ? element : ticket.first());
        if (id.isNull())
            continue;
        std::unique_ptr<TpdSale> sale(static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, session, id)));
        if (sale->HasID())
            agentAddPassenger(names, sale->FioPass());
    }
    return names;
}
