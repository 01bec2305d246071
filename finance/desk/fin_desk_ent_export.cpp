// The posting classes of received and issued invoices.
#include "fin_desk_ent_export.h"

#include <finance/model/fin_account.h>
#include <finance/model/fin_primary_doc.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>

namespace {

TpdFinAccountLine *firstInvoiceLine(TPDList *lines)
{
    return static_cast<TpdFinAccountLine *>(lines->Item(0));
}

// The exception carries the line's id, since without its invoice neither the header nor a detail
// can be filled.
TpdFinAccount *invoiceOf(TpdFinAccountLine *line)
{
    TpdFinAccount *invoice = line->GetAcc();
    if (!invoice)
        throw EFWError(QStringLiteral("Не найден документ линии ") + QString::number(line->GetID().toInt()));
    return invoice;
}

} // namespace

double TExportAccount::NumberOf(const QString &numReg)
{
    bool ok = false;
    // Spaces round the number are trimmed and the whole text must parse: " 42 " gives 42, while
    // "15/A", an empty number or one beyond 64 bits fails and gives 0.
    const qlonglong n = numReg.trimmed().toLongLong(&ok);
    return ok ? double(n) : 0;
}

void TExportAccount::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    TpdFinAccountLine *line = firstInvoiceLine(group);
    TpdFinAccount *invoice = invoiceOf(line);
    // SetHeader takes two numbers and both get this value, so an invoice numbered "15/A" posts
    // with 0 in both.
    const double num = NumberOf(invoice->NumReg());
    SetHeader(doc, invoice->Dat(), invoice->DatWire(), num, num, invoice->OrgFromId(), invoice->OrgToId(),
              TObjectID(), line->AccId(), QString());
}

void TExportAccount::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    TpdFinAccountLine *line = firstInvoiceLine(subGroup);
    TpdFinAccount *invoice = invoiceOf(line);
    detail->SetBalanceArticleObID(invoice->FinBalanceID());
    detail->SetBalanceArticleSrID(line->FinBalanceID());
    detail->SetFinArticleID(line->FinArticleId());
    detail->SetCurrencyID(invoice->CurrencyId());
    detail->SetPSum(line->SumWithNDSInCur());
    detail->SetPSumUch(line->PSumUch());
    detail->SetPSumNDS(line->PsumNds());
    detail->SetPSumNDE(line->PsumNde());
    detail->SetPSumNDSNDE(line->PsumNdsNde());
}

void TExportAccountSale::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    // The base version must run first: it fills the currency, article and sums as well as the
    // balance articles, and the two setters below then overwrite just the latter with the articles
    // exchanged.
    TExportAccount::FillDetail(detail, subGroup);
    TpdFinAccountLine *line = firstInvoiceLine(subGroup);
    detail->SetBalanceArticleObID(line->FinBalanceID());
    detail->SetBalanceArticleSrID(invoiceOf(line)->FinBalanceID());
}
