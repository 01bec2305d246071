// What payments and sales do with the executive invoices: the link of a payment to an invoice
// line, the line following the payment's amount and number, and the line going with the payment.
#include "scs_invoice_common.h"
#include "scs_pd_common.h"
#include "scs_pd_sale_lines.h"
#include "scs_sale.h"
#include "scs_sp_account.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>

#include <memory>

namespace {

// Keeps a payment and its line on an executive invoice in step. Setting a payment's invoice checks
// that the invoice suits the sale's operation, then replaces the old line with a new one.
// LinkToInvoiceLine stores the line's id as text in the payment, where SetAccountID later looks
// for the line to replace. The other changes (amount, deletion, sale number) find the line by the
// payment's id through lineOfPayment.
bool createsInvoice(TpdTypePay *type)
{
    return type && type->IsCreateInvoice() == 1;
}

// The stored line of the payment, none when there is none.
std::unique_ptr<TpdScsSpAccountLine> lineOfPayment(TPDObject *payment)
{
    // A payment not yet stored has no id that a line could refer to.
    if (!payment->HasID())
        return nullptr;
    std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(payment->GetSession(), payment->GetID()));
    // An object without an id stands for "no line found"; it becomes a null pointer so that
    // callers need one test.
    if (!line->HasID())
        return nullptr;
    return line;
}

} // namespace

void TpdPay::SetAccountID(TObjectID v)
{
    // Kept so that a refused invoice can be undone before the exception leaves.
    const TObjectID old = m_accountId;
    m_accountId = v;
    // The field is stored in any case; the invoice work is done just for a real change on an idle
    // object.
    if (!IsIdle() || v == old)
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdScsSpAccount> invoice;
    if (!v.isNull()) {
        invoice.reset(static_cast<TpdScsSpAccount *>(
            TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, session, v)));
        TpdSale *sale = GetScsSale();
        const int operation = sale ? sale->OperationCode() : 0;
        TpdProcessIn *process = invoice->FlowProcessIn();
        TpdFlowType *type = process && !process->FlowTypeId().isNull() ? process->FlowType() : nullptr;
        if (type && type->HasID()) {
            // A code of 0 switches its check off. Operation 2 is the refund: it is refused on an
            // invoice of type kodIn, and other operations on one of type kodOut. A payment without
            // a sale gives 0 and counts as no refund. The checks come before any line is touched,
            // so a refusal leaves the old line in place.
            const double kodIn = GetScsKodInType(session), kodOut = GetScsKodOutType(session);
            if (kodIn != 0 && type->Kod() == kodIn && operation == 2) {
                m_accountId = old;
                throw EFWError(QStringLiteral("На возврат билета нельзя сделать инвойс продажи"));
            }
            if (kodOut != 0 && type->Kod() == kodOut && operation != 2) {
                m_accountId = old;
                throw EFWError(QStringLiteral("На продажу билета нельзя сделать инвойс возврата"));
            }
        }
    }
    const TObjectID oldLineId = StrToID(m_addNum.trimmed());
    if (!oldLineId.isNull()) {
        std::unique_ptr<TpdScsSpAccountLine> oldLine(static_cast<TpdScsSpAccountLine *>(
            TPDObject::CreateById(&TpdScsSpAccountLine::staticMetaObject, session, oldLineId)));
        if (oldLine->HasID()) {
            if (TpdScsSpAccount *oldInvoice = oldLine->Account()) {
                for (int i = 0; i < oldInvoice->Lines()->Count(); ++i)
                    if (!v.isNull() && oldInvoice->Line(i)->ScsPayID() == v)
                        return;
            }
            oldLine->Delete();
            SetModified(true);
        }
    }
    // With a null id the work ends here: the payment is detached and gets no new line.
    if (!invoice)
        return;
    // The line is saved by itself, because the invoice object is local and is freed unsaved on
    // return.
    auto *line = static_cast<TpdScsSpAccountLine *>(invoice->Lines()->AddNew());
    line->SetDocId(invoice->GetID());
    line->FillFromPayment(this);
    line->Save();
}

void TpdPay::LinkToInvoiceLine(TpdScsSpAccountLine *line)
{
    TpdScsSpAccount *invoice = line->Account();
    // Without an invoice the text shows number 0 and an empty date.
    SetAddInf(QStringLiteral("Исполнительный счёт № ") + ScsNumberText(invoice ? invoice->Num() : 0)
              + QStringLiteral(" от ") + (invoice ? ScsDateText(invoice->Dat()) : QString()));
    // The line must already be stored, as its id is what the payment keeps.
    SetAddNum(IDToStr(line->GetID()));
    Save();
}

void TpdPay::invoiceLineFollows()
{
    if (!createsInvoice(ScsTypePay()))
        return;
    std::unique_ptr<TpdScsSpAccountLine> line = lineOfPayment(this);
    if (!line)
        return;
    // The line is saved before the invoice is loaded, so that the recalculation can work from the
    // new amount.
    line->AccountSum()->SetScsPSum(m_pSumFare);
    line->Save();
    std::unique_ptr<TpdScsSpAccount> invoice(static_cast<TpdScsSpAccount *>(
        TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, GetSession(), line->GetDocId())));
    if (!invoice->HasID())
        return;
    invoice->FreeLines();
    invoice->Recalc();
    invoice->Save();
}

void TpdPay::deleteInvoiceLine()
{
    if (!createsInvoice(ScsTypePay()))
        return;
    std::unique_ptr<TpdScsSpAccountLine> line = lineOfPayment(this);
    if (!line)
        return;
    TpdScsSpAccount *invoice = line->Account();
    // The status is tested before the deletion, so a closed invoice keeps its line. A line without
    // an invoice is deleted with no such test.
    if (invoice && invoice->HasID() && invoice->Status() != 1)
        throw EFWError(QStringLiteral("Исполнительный счёт закрыт. Изменение или удаление невозможно."));
    line->Delete();
}

void TpdSale::SetNum(double v)
{
    // SetFloatField stands first so that the number is stored in any state; the lines follow just
    // when it changed on an idle sale that has an id.
    if (!SetFloatField(m_num, v) || !IsIdle() || !HasID())
        return;
    TpdPayList *pays = GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(pays->Item(i));
        if (pay->KreditType() != QLatin1String("IN"))
            continue;
        std::unique_ptr<TpdScsSpAccountLine> line = lineOfPayment(pay);
        if (!line)
            continue;
        // The line holds the sale's number as text. Fifteen digits keep 1234567 as it is, where
        // the default six would print 1.23457e+06.
        line->SetLinesAccounts(ScsNumberText(v));
        line->Save();
    }
}
