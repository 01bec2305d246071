// The open procedures of the ticket office's documents. Each works on the session of the document
// it is given and leaves the transaction to the caller of the reopening; a refusal is an
// exception, on which the engine stops with the document still closed.
#include "scs_office_open.h"
#include "scs_office_close.h"
#include "scs_office_load.h"

#include <blanks/bso_doc.h>
#include <blanks/bso_doc_new.h>
#include <finance/model/fin_bank.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_primary_doc.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <sales/model/scs_agent_pd_common.h>
#include <sales/model/scs_dm_sql_sale.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/reports/scs_pd_money_kassir.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/system/sys_pd_routines.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// The file's own names, apart from those of the other procedure files it may be compiled with.
namespace scs_office_open_procs {
namespace {

bool isSet(TObjectID id)
{
    return !id.isNull() && id.toInt() != 0;
}


bool isCashPay(TpdPay *pay)
{
    TpdTypePay *type = pay->ScsTypePay();
    return type && type->ShortName() == QLatin1String("CA");
}

// --- executive accounts --------------------------------------------------------------------------

// The account's debt leaves the balance. A record that payments still hold stays (without the
// account's sum) and stays linked to the account, so that the payments are found again.
void OpenAccount(TPDObject *document)
{
    std::unique_ptr<TpdScsSpAccount> held;
    TpdScsSpAccount *account = ScsDocumentAs(document, held);
    TDMSession *session = account->GetSession();
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    if (isSet(account->MoneyControlID()))
        record->Load(account->MoneyControlID());
    account->SetMoneyControlID(TObjectID());
    account->Save();
    if (!record->HasID())
        return;
    const TObjectID recordId = record->GetID();
    record->RemoveFromBalance(account->Contract());
    std::unique_ptr<TpdMoneyControl> again(new TpdMoneyControl(session));
    again->Load(recordId);
    if (again->HasID()) {
        account->SetMoneyControlID(recordId);
        account->Save();
    }
}

// --- blank write-offs ----------------------------------------------------------------------------

// The lines of the report's new-model write-off documents go, last first, each giving its pack
// back; the documents stay, empty.
void DeleteBSOLines(TPDObject *document)
{
    TDMSession *session = document->GetSession();
    std::unique_ptr<TPDList> docs(TPDList::CreateByFilter(session, {QVariant::fromValue(document->GetID())},
                                                          {QStringLiteral("DocID")},
                                                          &TpdBSODocNew::staticMetaObject));
    for (int i = 0; i < docs->Count(); ++i) {
        auto *doc = static_cast<TpdBSODocNew *>(docs->Item(i));
        TpdFlowLineDatNumList *lines = doc->GetLines();
        for (int j = lines->Count() - 1; j >= 0; --j)
            lines->Item(j)->Delete();
    }
}

// The sales of a report as the old-model write-off took them: those of the cashier report, or
// of the airline report when it has none.
std::unique_ptr<TpdSaleList> writtenOffSales(TpdScsReport *report)
{
    TDMSession *session = report->GetSession();
    std::unique_ptr<TpdSaleList> sales(TpdSaleSpList::CreateByReportKassirID(session, report->GetID()));
    if (sales->Count() == 0)
        sales.reset(TpdSaleList::CreateByReportID(session, report->GetID()));
    return sales;
}

void ReturnWriteOffSales(TPDObject *document)
{
    std::unique_ptr<TpdScsReport> held;
    TpdScsReport *report = ScsDocumentAs(document, held);
    TDMSession *session = report->GetSession();
    std::unique_ptr<TpdSaleList> sales = writtenOffSales(report);
    QList<TObjectID> docIds;
    QList<TObjectID> saleIds;
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        if (!isSet(sale->DocID()))
            continue;
        if (!docIds.contains(sale->DocID()))
            docIds << sale->DocID();
        sale->SetDocID(TObjectID());
        saleIds << sale->GetID();
    }
    ScsMapperOf<TSQLpdSale>(session, &TpdSale::staticMetaObject)->UpdateDocIDOf(saleIds, TObjectID());
    std::sort(docIds.begin(), docIds.end(), [](TObjectID a, TObjectID b) { return a.toInt() > b.toInt(); });
    for (TObjectID docId : docIds) {
        std::unique_ptr<TpdBSODoc> doc(new TpdBSODoc(session));
        doc->Load(docId);
        if (!doc->HasID())
            continue;
        // A refused statement comes back as the failure, not as the session's error window.
        const bool quiet = session->QuietErrors;
        session->QuietErrors = true;
        try {
            doc->Delete();
        } catch (const EFWError &e) {
            session->QuietErrors = quiet;
            if (dynamic_cast<const EAbort *>(&e) && e.message().isEmpty())
                throw;
            throw EFWError(QStringLiteral("Ошибка удаления документа\r\n") + e.message());
        }
        session->QuietErrors = quiet;
    }
}

// --- cash orders, cash rests and credit checks ---------------------------------------------------

// Each sale of the cashier report, in its stored order.
void forEachSaleOfKassirReport(TPDObject *document, const std::function<void(TpdSale *)> &step)
{
    std::unique_ptr<TpdScsReportKassir> held;
    TpdSaleList *sales = ScsDocumentAs(document, held)->GetLines();
    for (int i = 0; i < sales->Count(); ++i)
        step(sales->GetItem(i));
}

const char *const RefundOrderMovedText = "Статус документа отличается от импортированного";

// An order closed, queued or failed in export, exported or posted has moved on in the finance
// desk and keeps the report closed (a posted one too: deleting it would take its entries'
// document away).
void refuseMovedOrder(TpdFinMoneyDoc2 *doc)
{
    const int status = doc->Status();
    if (status == FlowStatus::Closed || status == FlowStatus::Queued || status == FlowStatus::Exported
        || status == FlowStatus::Posted)
        throw EFWError(QString::fromUtf8(RefundOrderMovedText));
}

// The refunds' outgoing cash orders: a line goes while its order is still as the close made
// it, and the order goes with its last line. An order of refunds without cash has no line to
// find it by: it is found by its link to the refund it was made from and goes as well.
void DeleteRefundRKO(TPDObject *document)
{
    TDMSession *session = document->GetSession();
    forEachSaleOfKassirReport(document, [&](TpdSale *sale) {
        if (sale->OperationCode() != 2)
            return;
        std::unique_ptr<TpdFinMoneyLine2OrgList> lines(TpdFinMoneyLine2OrgList::CreateByParentID(session, sale->GetID()));
        for (int j = lines->Count() - 1; j >= 0; --j) {
            TpdFinMoneyLine2Org *line = lines->GetItem(j);
            TObjectID docId;
            if (TpdFinMoneyDoc2 *doc = line->MoneyDoc()) {
                refuseMovedOrder(doc);
                docId = doc->GetID();
            }
            line->Delete();
            if (!isSet(docId))
                continue;
            std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2(session));
            doc->Load(docId);
            if (doc->HasID() && doc->GetLines()->Count() == 0)
                doc->Delete();
        }
        std::unique_ptr<TpdFlowDocList> orders(
            TpdFlowDocList::CreateBySourceDoc(session, sale->GetID(), &TpdFinMoneyDoc2::staticMetaObject));
        for (int j = orders->Count() - 1; j >= 0; --j) {
            auto *order = static_cast<TpdFinMoneyDoc2 *>(orders->Item(j));
            if (order->GetLines()->Count() != 0)
                continue;
            refuseMovedOrder(order);
            order->Delete();
        }
    });
}

// Only a guard: the rests the close computed are not taken back, but a report whose rows are in
// a cash book may not be reopened.
void ClearMoneyKassir(TPDObject *document)
{
    if (TpdScsMoneyKassirList::HasBookedRows(document->GetSession(), document->GetID()))
        throw EFWError(QString::fromUtf8(ScsKassirRecountBookedText));
}

// The credit checks of the report's card payments go with their debt-control records, unless
// the bank has paid against a record.
void DeleteCCChecks(TPDObject *document)
{
    TDMSession *session = document->GetSession();
    forEachSaleOfKassirReport(document, [&](TpdSale *sale) {
        TpdPayList *pays = sale->GetPayList();
        for (int j = 0; j < pays->Count(); ++j) {
            auto *pay = static_cast<TpdPay *>(pays->GetItem(j));
            TpdTypePay *type = pay->ScsTypePay();
            if (!type || type->Code() != 2)
                continue;
            std::unique_ptr<TpdScsSpCreditCheck> check(TpdScsSpCreditCheck::CreateByNumDatCurrency(
                &TpdScsSpCreditCheck::staticMetaObject, session, pay->AddNum(), sale->Dat(), pay->CurrencyID()));
            if (!check->HasID())
                continue;
            const TObjectID recordId = check->MoneyControlId();
            std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
            if (isSet(recordId)) {
                // Any line of a bank statement on the record: the line id 0 excludes none.
                std::unique_ptr<TpdBankSrcContract> paid(
                    TpdBankSrcContract::CreateByMoneyControl(session, recordId, TObjectID::fromInt(0)));
                if (paid->HasID())
                    throw EFWError(QStringLiteral("Возобновление работы невозможно\r\nПроизошла оплата по кредитному чеку № ")
                                   + check->NumCreditCheck());
                record->Load(recordId);
            }
            check->SetMoneyControlId(TObjectID());
            check->Save();
            check->Delete();
            if (record->HasID())
                record->Delete();
        }
    });
}

// --- primary documents ---------------------------------------------------------------------------

const char *const PrimaryDocsMovedText =
    "Созданные по данному документу документы не импортированы.\r\nВозобновление работы с документом невозможно";

// The primary documents posted from the report are reopened and deleted while all of them are
// still as the posting left them (status 5). A refusal or failure is shown to the user, then
// the reopening ends silently.
void OpenScsReport(TPDObject *document)
{
    try {
        std::unique_ptr<TpdPrimaryDocList> docs(
            TpdPrimaryDocList::CreateByDocID(document->GetSession(), document->GetID()));
        if (TpdPrimaryDocList::HasNotImported(docs.get()))
            throw EFWError(QString::fromUtf8(PrimaryDocsMovedText));
        for (int i = 0; i < docs->Count(); ++i)
            docs->ItemAt(i)->OpenDoc();
        for (int i = 0; i < docs->Count(); ++i)
            docs->ItemAt(i)->Delete();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const QString text = ExceptionMessage(e);
        ShowInfo(text);
        Abort(text);
    }
}

// --- agent invoices ------------------------------------------------------------------------------

TpdProcessIn *addDocumentProcess(TDMSession *session, bool positive)
{
    return positive ? GetScsFlowDopUslugi(session) : GetScsFlowKorrect(session);
}

// The additional sale the close made for the invoice's cash difference goes; when it is not
// found under the present difference (the payments changed since), a sale of the opposite
// process balances it instead.
void DeleteAddDocument(TPDObject *document)
{
    std::unique_ptr<TpdScsSpAccountAgent> held;
    TpdScsSpAccountAgent *invoice = ScsDocumentAs(document, held);
    TDMSession *session = invoice->GetSession();
    const TScsAgentCashRest rest = ScsAgentCashRest(invoice);
    if (rest.Difference == 0)
        return;
    TpdCurrency *currency = invoice->Currency();
    const double total = currency ? currency->RoundSum(std::fabs(rest.Difference)) : std::fabs(rest.Difference);
    const bool positive = rest.Difference > 0;
    TpdProcessIn *process = addDocumentProcess(session, positive);
    std::unique_ptr<TpdSaleSP> made(TpdSaleSP::CreateByProcessRemTotal(
        session, QString::number(invoice->Num(), 'f', 0), process ? process->GetID() : TObjectID(), total));
    if (made->HasID()) {
        made->Delete();
        return;
    }
    std::unique_ptr<TpdSaleSP> counter(ScsCreateAgentAddSale(invoice, rest.ReportID, total,
                                                             addDocumentProcess(session, !positive)));
}

// --- cashier report sales ------------------------------------------------------------------------

// Every sale of the report is reopened through the engine, which runs its own open procedures
// and drops its exports.
void DeleteSpReportKassirRunExpOnOperation(TPDObject *document)
{
    std::unique_ptr<TpdSaleSpList> sales(
        TpdSaleSpList::CreateByReportKassirID(document->GetSession(), document->GetID()));
    for (int i = 0; i < sales->Count(); ++i)
        sales->GetItem(i)->OpenDoc();
}

// --- registration --------------------------------------------------------------------------------

struct TOpenEntry
{
    const char *name;
    const char *caption;
    TPDClass cls;
    void (*proc)(TPDObject *);
};

void doNothing(TPDObject *)
{
}

} // namespace
} // namespace scs_office_open_procs

void RegisterScsOfficeOpenProcs()
{
    using namespace scs_office_open_procs;
    const TOpenEntry entries[] = {
        {"OpenAccount", "Снять с баланса", &TpdScsSpAccount::staticMetaObject, OpenAccount},
        {"DeleteBSOLines", "Возврат списания бланков новый", &TpdScsReportKassir::staticMetaObject, DeleteBSOLines},
        {"DeleteRefundRKO", "Удалить кассовый ордер", &TpdScsReportKassir::staticMetaObject, DeleteRefundRKO},
        {"ClearMoneyKassir", "Удалить расчет остатков", &TpdScsReportKassir::staticMetaObject, ClearMoneyKassir},
        {"DeleteAgentCCChecks", "Удаление чеков", &TpdScsSpAccountAgent::staticMetaObject, doNothing},
        {"DeleteAddDocument", "Удаление дополнительного документа", &TpdScsSpAccountAgent::staticMetaObject,
         DeleteAddDocument},
        {"OpenScsReport", "Возобновление работы с отчетом и удаление первичного документа",
         &TpdScsReport::staticMetaObject, OpenScsReport},
        {"DeleteCCChecks", "Возобновление работы с отчетом и удаление банковских чеков",
         &TpdScsReportKassir::staticMetaObject, DeleteCCChecks},
        {"ReturnWriteOffSales", "Возврат списания бланков", &TpdScsReport::staticMetaObject, ReturnWriteOffSales},
        {"DeleteSpReportKassirRunExpOnOperation", "Возврат экспортных функций по операциям отчета",
         &TpdScsReportKassir::staticMetaObject, DeleteSpReportKassirRunExpOnOperation},
    };
    TFlowOpenFactory *factory = TFlowOpenFactory::Instance();
    for (const TOpenEntry &e : entries) {
        const QString name = QString::fromLatin1(e.name);
        if (factory->FindItem(name))
            continue;
        void (*proc)(TPDObject *) = e.proc;
        // The cancel flag and the process id are not read: a procedure stops the reopening by raising.
        factory->RegisterProc(
            name, [proc](TPDObject *document, TObjectID, bool &) { proc(document); }, QString::fromUtf8(e.caption),
            e.cls, QStringLiteral("$Revision:1.0$"));
    }
}
