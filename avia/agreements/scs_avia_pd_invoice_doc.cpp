// Invoices to agents with their close, reopen and penalty procedures.
#include "scs_avia_pd_invoice_doc.h"

#include "scs_avia_pd_contract_doc.h"

#include <finance/model/fin_bound.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_fine.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>

#include <memory>

namespace {

// Only the calendar date is kept, day first: 5 March 2024 at any hour gives "05.03.2024". An
// invalid QDate formats as an empty string.
QString invoiceShortDate(TDateTime v)
{
    return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Fifteen significant digits drop trailing zeros and binary rounding noise: 12.50 gives "12.5" and
// 0.1 + 0.2 gives "0.3". From 1e15 upwards the text turns to exponent form.
QString invoiceNumber(double v)
{
    return QString::number(v, 'g', 15);
}

// The cast is unchecked, so the mapper that GetDMObject finds for TpdScsAviaInvoiceDoc has to be a
// TdmScsAviaInvoiceDoc.
TdmScsAviaInvoiceDoc *invoiceMapper(TDMSession *session)
{
    return static_cast<TdmScsAviaInvoiceDoc *>(GetDMObject(session, &TpdScsAviaInvoiceDoc::staticMetaObject, false));
}

// The period text of the report: " с <begin> по <end>" when it has a beginning.
QString invoicePeriodText(TpdScsReport *report)
{
    // A date value of zero or less counts as not set. A null report is accepted too, so callers
    // pass their reference on without testing it.
    if (!report || report->DatBegin().value <= 0)
        return QString();
    return QStringLiteral(" с ") + invoiceShortDate(report->DatBegin()) + QStringLiteral(" по ")
        + invoiceShortDate(report->DatEnd());
}

} // namespace

void TpdScsAviaInvoiceDoc::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdScsAviaInvoiceDoc::Org()
{
    return GetReference(m_org, m_orgId);
}

void TpdScsAviaInvoiceDoc::SetContractId(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdScsAviaContractDoc *TpdScsAviaInvoiceDoc::Contract()
{
    return GetReference(m_contract, m_contractId);
}

void TpdScsAviaInvoiceDoc::SetPsumReport(double v)
{
    // PSum is recounted only when the field setter answers true and the object is idle; otherwise
    // PSum keeps the value it was given separately.
    if (SetFloatField(m_psumReport, v) && IsIdle())
        recountPSum();
}

void TpdScsAviaInvoiceDoc::SetPsumKomis(double v)
{
    if (SetFloatField(m_psumKomis, v) && IsIdle())
        recountPSum();
}

void TpdScsAviaInvoiceDoc::recountPSum()
{
    // With a report of 1000 and a commission of 50 a debit invoice gets 950. A credit invoice with
    // 50 and 1000 gets 950 too, so a negative PSum means the other kind of invoice fits the
    // balance.
    SetPSum(IsDebit() ? m_psumReport - m_psumKomis : m_psumKomis - m_psumReport);
}

void TpdScsAviaInvoiceDoc::SetMoneyControlId(TObjectID v)
{
    SetReference(m_moneyControlId, m_moneyControl, v);
}

TpdMoneyControl *TpdScsAviaInvoiceDoc::MoneyControl()
{
    return GetReference(m_moneyControl, m_moneyControlId);
}

void TpdScsAviaInvoiceDoc::SetScsReportToAirlineId(TObjectID v)
{
    // The reference is replaced first because ScsReportToAirline() below reads the new id. Outside
    // the idle state the agreement and the posting date are left alone.
    if (!SetReference(m_reportId, m_report, v) || !IsIdle())
        return;
    TpdScsReportKassir *report = ScsReportToAirline();
    // Needed only for its id: the object is deleted at the end of this method, and Contract()
    // later fetches its own through the reference. Without a report the lookup runs with an empty
    // contract id, so the agreement is set anew in that case as well.
    std::unique_ptr<TpdScsAviaContractDoc> agreement(
        TpdScsAviaContractDoc::CreateByContractId(GetSession(), report ? report->ContractID() : TObjectID()));
    SetContractId(agreement->GetID());
    // A posting date that is already filled in wins over the end of the report.
    if (report && m_datProv.value <= 0)
        SetDatProv(report->DatEnd());
}

TpdScsReportKassir *TpdScsAviaInvoiceDoc::ScsReportToAirline()
{
    return GetReference(m_report, m_reportId);
}

QString TpdScsAviaInvoiceDoc::ScsReport()
{
    TpdScsReportKassir *report = ScsReportToAirline();
    if (!report || !report->HasID())
        return QString();
    return QStringLiteral("№") + invoiceNumber(report->Num()) + invoicePeriodText(report);
}

QString TpdScsAviaInvoiceDoc::NumText() const
{
    return invoiceNumber(Num());
}

// Two steps with similar names: the invoice's ContractId points to the agency agreement, and the
// agreement's own ContractId points to the finance contract. Balance operations need the second
// one.
TObjectID TpdScsAviaInvoiceDoc::FinContractId()
{
    TpdScsAviaContractDoc *agreement = Contract();
    return agreement ? agreement->ContractId() : TObjectID();
}

bool TpdScsAviaInvoiceDoc::CloseDoc()
{
    // Checked before the base class starts closing. CloseScsAviaInvoiceDoc does not repeat the
    // check: without this id it would go on with a contract object that was never loaded.
    if (FinContractId().isNull())
        throw EFWError(QStringLiteral("Договор не заполнен."));
    return TpdFlowDocSum::CloseDoc();
}

// Null when the invoice has no report; GetMismatchList then skips the checks against sales.
TpdSaleList *InvoiceReportSales(TpdScsAviaInvoiceDoc *invoice)
{
    TpdScsReportKassir *report = invoice->ScsReportToAirline();
    return report ? report->GetLines() : nullptr;
}

// Only reads and compares, correcting nothing. Percent checks need an agreement and sales checks
// need a report, while the checks of PSum and of the invoice kind run in every case. Each entry
// begins with a line break, so a non-empty result does too.
QString TpdScsAviaInvoiceDoc::GetMismatchList()
{
    QString list;
    const auto add = [&list](const QString &text) { list += QStringLiteral("\r\n") + text; };
    // Sums are compared in the invoice currency's digits, rates and percents in the column's.
    TpdCurrency *currency = Currency();
    // Both sides of a comparison go through the same rounding, so sums that differ only by
    // floating-point noise count as equal. Without a currency two decimals are used.
    const auto money = [currency](double v) { return currency ? currency->RoundSum(v) : fwRoundTo(2, v); };
    const auto percent = [](double v) { return fwRoundTo(6, v); };
    if (TpdScsAviaContractDoc *agreement = Contract()) {
        if (percent(m_fine) != percent(agreement->Fine()))
            add(QStringLiteral("% пени в день должен быть ") + invoiceNumber(agreement->Fine()));
        if (percent(m_fineMax) != percent(agreement->FineMax()))
            add(QStringLiteral("% ограничения пени должен быть ") + invoiceNumber(agreement->FineMax()));
    }
    if (TpdSaleList *sales = InvoiceReportSales(this)) {
        double total = 0;
        double commission = 0;
        for (int i = 0; i < sales->Count(); ++i) {
            TpdSale *sale = sales->GetItem(i);
            // A report may hold sales in several currencies, and the invoice answers only for
            // those in its own.
            if (sale->CurFareID() != CurrencyId())
                continue;
            // Operation code 2 is subtracted from both sums: a sale of 1000 with commission 50 and
            // a code 2 line of 300 with 15 give 700 and 35.
            const double sign = sale->OperationCode() == 2 ? -1 : 1;
            total += sign * sale->PsumTotal();
            commission += sign * sale->PsumCom();
        }
        // Rounding is applied to the finished totals, not line by line, so rounding differences do
        // not pile up over a long report.
        if (money(total) != money(m_psumReport))
            add(QStringLiteral("Отчет должен быть на сумму ") + invoiceNumber(money(total)));
        if (money(commission) != money(m_psumKomis))
            add(QStringLiteral("Сумма коммисионных по отчету ") + QStringLiteral("в указанной валюте должна быть ")
                + invoiceNumber(money(commission)));
    }
    // The same rule as in recountPSum. PSum is checked again because it can be set on its own, and
    // because the sums do not recount it outside the idle state.
    const double balance = m_psumReport - m_psumKomis;
    const double expected = IsDebit() ? balance : -balance;
    if (money(PSum()) != money(expected))
        add(QStringLiteral("Сумма к перечеслению дожна быть ") + invoiceNumber(money(expected)));
    // The kind is judged by the balance, not by PSum. A debit invoice with a report of 100 and a
    // commission of 130 has a balance of -30: PSum of -30 passes the check above, yet a credit
    // invoice is asked for here. A zero balance suits both kinds.
    if (IsDebit() && money(balance) < 0)
        add(QStringLiteral("Счет должен быть кредитовым"));
    if (!IsDebit() && money(balance) > 0)
        add(QStringLiteral("Счет должен быть дебетовым"));
    return list;
}

void TpdScsAviaInvoiceDoc::CheckNumUnique(TpdScsAviaInvoiceDoc *invoice)
{
    // The invoice's own id is left out of the search, so a stored invoice does not clash with
    // itself. The same number in another process is allowed.
    if (invoiceMapper(invoice->GetSession())->ExistsNum(invoice->Num(), invoice->GetID(), invoice->FlowProcessInID()))
        throw EFWError(QStringLiteral("Номер документа должен быть уникален"));
}

TpdScsAviaInvoiceDocList::TpdScsAviaInvoiceDocList(TFWObject *owner)
    : TpdFlowDocSumList(owner)
{
    SetPDClass(&TpdScsAviaInvoiceDoc::staticMetaObject);
}

TpdScsAviaInvoiceDocList *TpdScsAviaInvoiceDocList::CreateByContract(TDMSession *session, TObjectID agreementId)
{
    auto *list = new TpdScsAviaInvoiceDocList(session);
    TdmScsAviaInvoiceDoc *mapper = invoiceMapper(session);
    // The query has to be opened before Fill, which builds the list from this mapper.
    mapper->OpenByContract(agreementId);
    list->Fill(&TpdScsAviaInvoiceDoc::staticMetaObject, mapper);
    return list;
}

TdmScsAviaInvoiceDoc::TdmScsAviaInvoiceDoc(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    // The first string of each pair is a property name and the second a column name. Both are
    // plain text that the compiler does not check, so renaming a property means changing it here
    // as well.
    const QMetaObject *c = &TpdScsAviaInvoiceDoc::staticMetaObject;
    AddField(c, QStringLiteral("DatProv"), QStringLiteral("dat_prov"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("SCS_CONTRACT_DOC"));
    AddField(c, QStringLiteral("DatReport"), QStringLiteral("dat_report"));
    AddField(c, QStringLiteral("FineDat"), QStringLiteral("fine_dat"));
    AddField(c, QStringLiteral("Fine"), QStringLiteral("Fine"));
    AddField(c, QStringLiteral("FineMax"), QStringLiteral("fine_max"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("PsumReport"), QStringLiteral("psum_report"));
    AddField(c, QStringLiteral("PSum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("PsumKomis"), QStringLiteral("psum_komis"));
    AddField(c, QStringLiteral("PsumOld"), QStringLiteral("psum_old"));
    AddField(c, QStringLiteral("MoneyControlId"), QStringLiteral("money_control_id"), QStringLiteral("MONEY_CONTROL"));
    AddField(c, QStringLiteral("ScsReportToAirlineId"), QStringLiteral("scs_report_to_airline_id"),
             QStringLiteral("SCS_REPORT_TO_AIRLINE"));
}

bool TdmScsAviaInvoiceDoc::ExistsNum(double num, TObjectID ownId, TObjectID processId)
{
    // One matching row is enough for the answer, so the query stops at the first and selects a
    // constant instead of columns.
    return ExistsBound(this,
                       QStringLiteral("select first 1 1 from scs_invoise_doc where num = :NUM_VALUE"
                                      " and scs_invoise_doc_id <> :OWN_ID and flow_process_in_id = :PROCESS_ID"),
                       {{QStringLiteral("NUM_VALUE"), num},
                        {QStringLiteral("OWN_ID"), QVariant::fromValue(ownId)},
                        {QStringLiteral("PROCESS_ID"), QVariant::fromValue(processId)}});
}

void TdmScsAviaInvoiceDoc::OpenByContract(TObjectID agreementId)
{
    // The contract_id column holds the id of the agency agreement, not of the finance contract.
    OpenBound(this, SelectWhere(this, QStringLiteral("contract_id = :AGREEMENT_ID")),
              {{QStringLiteral("AGREEMENT_ID"), QVariant::fromValue(agreementId)}});
}

// ---- procedures

bool CloseScsAviaInvoiceDoc(TpdScsAviaInvoiceDoc *invoice)
{
    TDMSession *session = invoice->GetSession();
    std::unique_ptr<TpdContract> contract(new TpdContract(session));
    if (!invoice->FinContractId().isNull())
        contract->Load(invoice->FinContractId());
    const bool debit = invoice->IsDebit();
    // The sign depends on the kind: a PSum of 950 goes to the balance as -950 for a debit invoice
    // and as 950 for a credit one. The returned id is kept on the invoice, as
    // OpenScsAviaInvoiceDoc finds the balance record through it.
    invoice->SetMoneyControlId(PutOnBalance(debit ? TTypeDK::tdkDebet : TTypeDK::tdkCredit, contract.get(), invoice,
                                            TObjectID(), invoice->OrgId(), invoice->CurrencyId(),
                                            debit ? -invoice->PSum() : invoice->PSum(), invoice->DatProv(),
                                            invoice->NumText(), invoice->ScsReport() + QStringLiteral(" ") + invoice->Info(),
                                            invoice->FineDat(), invoice->Fine(), invoice->FineMax(), 0, TObjectID(), 0, 0,
                                            true));
    // Stores the new balance record id. Without it a later reopening of the reloaded invoice would
    // find no id and return at once, leaving the record on the balance.
    invoice->Save();
    return true;
}

void OpenScsAviaInvoiceDoc(TpdScsAviaInvoiceDoc *invoice)
{
    // Nothing was put on the balance, so there is nothing to take off. This also makes a repeated
    // call after a successful reopening harmless, because the id is cleared below.
    if (invoice->MoneyControlId().isNull())
        return;
    TDMSession *session = invoice->GetSession();
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    record->Load(invoice->MoneyControlId());
    // Asked first, so that a refusal leaves the penalty document and the record as they are.
    if (!record->CanRemoveFromBalance())
        throw EFWError(QStringLiteral("Возобновление работы невозможно."));
    // An invoice may have no penalty document; the pointer is then null and the whole step is
    // skipped.
    if (std::unique_ptr<TpdFinMoneyFineDoc> fine{TpdFinMoneyFineDoc::CreateByDocId(session, record->IdAccount())}) {
        // Lines read apart from the document: a line in its document's list keeps its id.
        std::unique_ptr<TpdFlowLineCurList> lines(
            TpdFlowLineCurList::CreateByDocID(session, &TpdFinMoneyFineLine::staticMetaObject, fine->GetID()));
        // The penalty lines are not deleted: each one is saved with an empty document id, so that
        // none refers to the document removed below.
        for (int i = 0; i < lines->Count(); ++i) {
            TpdFlowLineCur *line = lines->GetItem(i);
            line->SetDocId(TObjectID());
            line->Save();
        }
        // The document lets go of its own line list before it is deleted, as the lines have just
        // been detached through the separate list.
        fine->FreeLines();
        fine->Delete();
    }
    // The invoice gives up its reference and is saved before the record is removed, so the stored
    // invoice does not point to a record that is gone.
    invoice->SetMoneyControlId(TObjectID());
    invoice->Save();
    std::unique_ptr<TpdContract> contract(new TpdContract(session));
    if (!invoice->FinContractId().isNull())
        contract->Load(invoice->FinContractId());
    if (!record->RemoveFromBalance(contract.get()))
        throw EFWError(QStringLiteral("Возобновление работы невозможно."));
}

TObjectID ExportInvoiceDt2FinMoneyFineDoc(TDMSession *session, TObjectID processId, TObjectID invoiceId)
{
    std::unique_ptr<TpdScsAviaInvoiceDoc> invoice(new TpdScsAviaInvoiceDoc(session));
    invoice->Load(invoiceId);
    std::unique_ptr<TpdFinMoneyFineDoc> fine(new TpdFinMoneyFineDoc(session));
    // Process and status are set explicitly; the other values are copied from the invoice as it is
    // stored now.
    fine->SetFlowProcessInID(processId);
    fine->SetStatus(FlowStatus::Imported);
    fine->SetContractId(invoice->FinContractId());
    fine->SetOrgId(invoice->OrgId());
    fine->SetCurrencyId(invoice->CurrencyId());
    // No space is added before the period because invoicePeriodText begins with one, and it
    // returns an empty string when there is no report or no beginning date.
    fine->SetInfo(invoice->FlowProcessName() + QStringLiteral(" ") + invoice->Info()
                  + invoicePeriodText(invoice->ScsReportToAirline()));
    fine->SetPsumInvoice(invoice->PSum());
    fine->SetDatInvoice(invoice->DatProv());
    fine->SetFine(invoice->Fine());
    fine->SetFineDat(invoice->FineDat());
    fine->SetFineMax(invoice->FineMax());
    fine->SetDocId(invoice->GetID());
    fine->SetNumInvoice(invoice->NumText());
    fine->PrDoc()->SetValueIndex(2);
    // Recalculation comes after the sum, dates and rates it may depend on have been filled in, and
    // before Save, so that its results are stored.
    fine->Recalc();
    fine->Save();
    return fine->GetID();
}

// Each name is looked up before it is registered, so calling this again adds no duplicates. The
// names are the keys under which the factories find the procedures, and the lambdas adapt the
// factory signatures to the functions above.
void RegisterInvoiceProcs()
{
    TFlowCloseFactory *close = TFlowCloseFactory::Instance();
    if (!close->FindItem(QStringLiteral("CloseScsAviaInvoiceDoc")))
        close->RegisterProc(
            QStringLiteral("CloseScsAviaInvoiceDoc"),
            [](TPDObject *document, TObjectID, bool &) {
                // The document has to be a TpdScsAviaInvoiceDoc or a descendant such as the credit
                // invoice: the cast gives null for other classes, and the procedure uses the
                // pointer directly.
                return CloseScsAviaInvoiceDoc(qobject_cast<TpdScsAviaInvoiceDoc *>(document));
            },
            QString(), nullptr, QString());
    TFlowOpenFactory *open = TFlowOpenFactory::Instance();
    if (!open->FindItem(QStringLiteral("OpenScsAviaInvoiceDoc")))
        open->RegisterProc(
            QStringLiteral("OpenScsAviaInvoiceDoc"),
            [](TPDObject *document, TObjectID, bool &) {
                OpenScsAviaInvoiceDoc(qobject_cast<TpdScsAviaInvoiceDoc *>(document));
            },
            QString(), nullptr, QString());
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    // The factory passes the document id before the process id, while the export function takes
    // the process first. Both are TObjectID, so the compiler would not notice a swap.
    if (!exports->FindItem(QStringLiteral("ExportInvoiceDt2FinMoneyFineDoc")))
        exports->RegisterProc(
            QStringLiteral("ExportInvoiceDt2FinMoneyFineDoc"),
            [](TDMSession *session, const QString &, TPDObject *, TObjectID documentId, TObjectID processId,
               TpdProcessOut *) { return ExportInvoiceDt2FinMoneyFineDoc(session, processId, documentId); },
            QString(), &TpdScsAviaInvoiceDoc::staticMetaObject, QString());
}

TObjectID TpdScsAviaInvoiceDoc::OrgId() const
{
    // The cast is there because the id member is const inside a const method while ReferenceID is
    // handed a non-const reference to it. The three getters below follow the same pattern.
    return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org);
}

TObjectID TpdScsAviaInvoiceDoc::ContractId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_contractId), m_contract);
}

TObjectID TpdScsAviaInvoiceDoc::MoneyControlId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_moneyControlId), m_moneyControl);
}

TObjectID TpdScsAviaInvoiceDoc::ScsReportToAirlineId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_reportId), m_report);
}
