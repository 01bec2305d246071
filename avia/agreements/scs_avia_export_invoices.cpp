// Invoices made from sales reports.
#include "scs_avia_export_invoices.h"

#include "scs_avia_commission.h"
#include "scs_avia_pd_contract_doc.h"
#include "scs_avia_pd_invoice_doc.h"

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>

#include <cmath>
#include <memory>

namespace {

// What both procedures start from: the report, its agreement, the currency groups and the
// kind the target process asks for.
struct TReportInvoiceStart
{
    std::unique_ptr<TpdScsReportKassir> report;
    std::unique_ptr<TpdScsAviaContractDoc> agreement;
    // Used as running totals, one item per currency group; these items are not saved here.
    std::unique_ptr<TpdScsSaleList> groups;
    // Null when the agreement names no commission currency; the net export then leaves each group
    // its own commission.
    TObjectID commissionCurrencyId;
    TObjectID processId;
    bool debit = true;
};

// The whole part of the process code decides the kind; a code that is no number is refused.
bool reportInvoiceDebit(TDMSession *session, TObjectID processId)
{
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(session));
    process->Load(processId);
    bool ok = false;
    const double code = process->Kod().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(code))
        throw EFWError(QStringLiteral("Код бизнес-процесса \"%1\" не является числом: \"%2\"")
                           .arg(process->Name(), process->Kod()));
    // "3,7" is cut to 3, which is odd, so debit; "4.9" is cut to 4, so credit. Comparing with 0
    // and not with 1 keeps negative odd codes odd, since -3 % 2 is -1.
    return qint64(std::trunc(code)) % 2 != 0;
}

TReportInvoiceStart reportInvoiceStart(TDMSession *session, TObjectID processId, TObjectID reportId)
{
    TReportInvoiceStart start;
    start.processId = processId;
    // Read first, so a process with an unusable code stops the work before the report is loaded.
    start.debit = reportInvoiceDebit(session, processId);
    start.report.reset(new TpdScsReportKassir(session));
    start.report->Load(reportId);
    start.agreement.reset(TpdScsAviaContractDoc::CreateByContractId(session, start.report->ContractID()));
    start.commissionCurrencyId = start.agreement->CurrencyId();
    std::unique_ptr<TpdCurrency> commissionCurrency;
    if (!start.commissionCurrencyId.isNull()) {
        commissionCurrency.reset(new TpdCurrency(session));
        commissionCurrency->Load(start.commissionCurrencyId);
    }
    start.groups.reset(new TpdScsSaleList(session));
    std::unique_ptr<TpdSaleList> sales(
        TpdSaleList::CreateSalesAndRefundsOfReport(session, &TpdSale::staticMetaObject, reportId));
    TpdScsSale *group = nullptr;
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        // A new group starts whenever the currency differs from the previous sale's, so the list
        // has to bring equal currencies together. The operation type and code come from the
        // group's first sale only, though the group may hold both sales and refunds.
        if (!group || group->CurrencyId != sale->CurFareID()) {
            group = static_cast<TpdScsSale *>(start.groups->AddNew());
            group->CurrencyId = sale->CurFareID();
            group->TypeOperationId = sale->TypeOperationID();
            group->OperationCode = sale->OperationCode();
        }
        const double converted = CommissionInCurrency(sale, commissionCurrency.get());
        // Sales and refunds are kept apart because one export nets them and the other bills only
        // one side. A row with another code enters no total, though it can still open a group.
        if (sale->OperationCode() == 1) {
            group->SaleTotal += sale->PsumTotal();
            group->SaleCom += sale->PsumCom();
            group->SaleComCur += converted;
        } else if (sale->OperationCode() == 2) {
            group->RefundTotal += sale->PsumTotal();
            group->RefundCom += sale->PsumCom();
            group->RefundComCur += converted;
        }
    }
    return start;
}

// A new invoice of the kind with the header of the report and the agreement, in the currency.
std::unique_ptr<TpdScsAviaInvoiceDoc> reportInvoiceHeader(TDMSession *session, const TReportInvoiceStart &start,
                                                          TObjectID currencyId)
{
    // The credit class is handled through the debit class from here on, so the rest of the header
    // is the same for both kinds.
    std::unique_ptr<TpdScsAviaInvoiceDoc> invoice(start.debit ? new TpdScsAviaInvoiceDoc(session)
                                                              : new TpdScsAviaInvoiceDocKt(session));
    TpdScsReport *report = start.report.get();
    TpdScsAviaContractDoc *agreement = start.agreement.get();
    invoice->SetStatus(FlowStatus::Imported);
    invoice->SetDat(report->DatReport());
    invoice->SetOrgId(report->OrgID());
    invoice->SetScsReportToAirlineId(report->GetID());
    invoice->SetFine(agreement->Fine());
    invoice->SetFineMax(agreement->FineMax());
    // The date value counts days, so adding the agreement's OplDay moves it by that many days: a
    // period ending on the 31st with 10 days gives the 10th of the next month.
    invoice->SetFineDat(TDateTime(report->DatEnd().value + agreement->OplDay()));
    invoice->SetContractId(agreement->GetID());
    invoice->SetCurrencyId(currencyId);
    return invoice;
}

// Numbers the invoice in the target process and saves it when its kind allows: a debit
// invoice when the report sum is not below the commission, a credit one when it is (its sum
// to transfer then positive). Answers the saved invoice's id, 0 when it was not saved.
TObjectID reportInvoiceFinish(TpdScsAviaInvoiceDoc *invoice, const TReportInvoiceStart &start)
{
    invoice->SetFlowProcessInID(start.processId);
    invoice->SetNum(invoice->GetNextNum());
    // Both sums must be set by the caller before this point. Report 100 against commission 30 is
    // saved by a debit process only, 20 against 30 by a credit process only, and equal sums count
    // as debit.
    const bool below = invoice->PsumReport() < invoice->PsumKomis();
    if (start.debit == below)
        return TObjectID();
    // For report 20 and commission 30 the sum to transfer becomes 10. A debit invoice does not
    // have its sum set here.
    if (!start.debit)
        invoice->SetPSum(-(invoice->PsumReport() - invoice->PsumKomis()));
    invoice->Save();
    return invoice->GetID();
}

} // namespace

TObjectID ExportScsReportToAviaInv(TDMSession *session, TObjectID processId, TObjectID reportId)
{
    // The groups are walked twice: first to total the commission, then to make the invoices, since
    // the invoice in the commission currency needs the total of every group.
    const TReportInvoiceStart start = reportInvoiceStart(session, processId, reportId);
    const int count = start.groups->Count();
    if (count == 0)
        return reportId;
    const bool gathered = !start.commissionCurrencyId.isNull();
    double gatheredCommission = 0;
    bool groupInCommissionCurrency = false;
    for (int i = 0; i < count; ++i) {
        TpdScsSale *group = start.groups->GetItem(i);
        gatheredCommission += group->SaleComCur - group->RefundComCur;
        groupInCommissionCurrency = groupInCommissionCurrency || group->CurrencyId == start.commissionCurrencyId;
    }
    TObjectID last;
    for (int i = 0; i < count; ++i) {
        TpdScsSale *group = start.groups->GetItem(i);
        std::unique_ptr<TpdScsAviaInvoiceDoc> invoice = reportInvoiceHeader(session, start, group->CurrencyId);
        invoice->SetPsumReport(group->SaleTotal - group->RefundTotal);
        // Suppose group A has report 500 and converted commission 45, and group B, in the
        // commission currency, has 200 and 20. With a commission currency A's invoice gets 500 and
        // 0, B's gets 200 and 65.
        if (!gathered)
            invoice->SetPsumKomis(group->SaleCom - group->RefundCom);
        else
            invoice->SetPsumKomis(group->CurrencyId == start.commissionCurrencyId ? gatheredCommission : 0);
        last = reportInvoiceFinish(invoice.get(), start);
    }
    // The report sum is 0 here, so a positive commission of 65 is saved only by a credit process,
    // with 65 to transfer. The result replaces the earlier id even when this invoice is not saved.
    if (gathered && !groupInCommissionCurrency) {
        std::unique_ptr<TpdScsAviaInvoiceDoc> invoice = reportInvoiceHeader(session, start, start.commissionCurrencyId);
        invoice->SetPsumReport(0);
        invoice->SetPsumKomis(gatheredCommission);
        last = reportInvoiceFinish(invoice.get(), start);
    }
    return last;
}

TObjectID ExportScsReportToAviaInvPredst(TDMSession *session, TObjectID processId, TObjectID reportId)
{
    const TReportInvoiceStart start = reportInvoiceStart(session, processId, reportId);
    const int count = start.groups->Count();
    if (count == 0)
        return reportId;
    TObjectID last;
    for (int i = 0; i < count; ++i) {
        TpdScsSale *group = start.groups->GetItem(i);
        // The invoice bears the commission currency although the group's sums below are not
        // converted into it.
        std::unique_ptr<TpdScsAviaInvoiceDoc> invoice =
            reportInvoiceHeader(session, start, start.commissionCurrencyId);
        invoice->SetPsumReport(start.debit ? group->SaleTotal : group->RefundTotal);
        invoice->SetPsumKomis(start.debit ? group->SaleCom : group->RefundCom);
        // A debit invoice is saved here without comparing its sums, so a group holding only
        // refunds gives one with zeros. The credit side still goes through the comparison and may
        // be skipped.
        if (start.debit) {
            invoice->SetFlowProcessInID(start.processId);
            invoice->SetNum(invoice->GetNextNum());
            invoice->Save();
            last = invoice->GetID();
        } else {
            last = reportInvoiceFinish(invoice.get(), start);
        }
    }
    return last;
}

void RegisterReportInvoiceProcs()
{
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    const struct
    {
        const char *name;
        const char *caption;
        TObjectID (*proc)(TDMSession *, TObjectID, TObjectID);
    } procs[] = {{"ExportScsReportToAviaInv", "Инвойс агенту", &ExportScsReportToAviaInv},
                 {"ExportScsReportToAviaInvPredst", "Инвойс агенту 2", &ExportScsReportToAviaInvPredst}};
    for (const auto &p : procs) {
        const QString name = QLatin1String(p.name);
        if (exports->FindItem(name))
            continue;
        auto *proc = p.proc;
        // The document id arrives before the process id and is passed on in the opposite order;
        // both share one type, so a swap would compile.
        exports->RegisterProc(
            name,
            [proc](TDMSession *session, const QString &, TPDObject *, TObjectID documentId, TObjectID processId,
                   TpdProcessOut *) { return proc(session, processId, documentId); },
            QString::fromUtf8(p.caption), &TpdScsReport::staticMetaObject, QString());
    }
}
