// The cash-order and account-transfer export procedures. Every document is written on the session
// the engine gives; nothing commits or rolls back here.
#include "scs_office_cash_orders.h"
#include "scs_office_load.h"
#include "scs_office_hooks.h"
#include "scs_office_payment.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>

#include <algorithm>
#include <memory>

namespace {


// Turns ticket sales into cash documents and moves an account's debt to a new account, writing on
// the caller's session throughout. The report and sale exports pick out the cash payments, build
// one document per currency or per payment, save it, and only then add its line, because the line
// needs the document's id. The fare orders work from sales that have no money line yet and rebuild
// a document's totals after each line. The transfer saves a new account, lets the dialog fill it,
// takes the old debt record off the balance and puts the unpaid rest on it again for the new
// account.
QString orderDateText(TDateTime dat)
{
    return dat.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The financial article of a business process (0 when it has none).
TObjectID orderProcessArticle(TDMSession *session, TObjectID processId)
{
    // A document without a process gets a null article id instead of a failed load. The same null
    // comes back when the id is set but no such process is found.
    if (processId.isNull())
        return TObjectID();
    std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(session));
    process->Load(processId);
    return process->HasID() ? process->ArticleID() : TObjectID();
}

// A missing bookkeeper, or one without an id, gives a null receiver, so the order is still made
// without one. The keeper is not freed here.
TObjectID orderBookKeeperId(TDMSession *session)
{
    TpdMol *keeper = GetBookKeeper(session);
    return keeper && keeper->HasID() ? keeper->GetID() : TObjectID();
}

// The fields every cash order of a procedure shares: a cash settlement, the next process in status
// 5, the source document, and lines written by the procedure.
void fillOrderTail(TpdFinMoneyDoc2 *doc, TObjectID orgId, TObjectID nextProcessId, TObjectID sourceId)
{
    // Both callers go through this just before saving, so a field that should be the same on every
    // order belongs here. The process set is the one that handles the order next; the article was
    // already taken from the process of the source document.
    doc->TypeOpl()->SetValueIndex(0);
    doc->SetOrgSobstvID(orgId);
    doc->SetFlowProcessInID(nextProcessId);
    doc->SetStatus(5);
    doc->SetParentDocId(sourceId);
    doc->LineMode = 3;
}

// The match is exact and case-sensitive, so "ca" would not count as cash.
bool isCashPay(TpdPay *pay)
{
    return pay->KreditType() == QLatin1String("CA");
}

} // namespace

// The document must already be saved, with its sum, date, article and currency set, because all of
// them are copied from it and its id becomes the line's link. The line is saved by itself; the
// document is not saved again. For an outgoing 500 the line gets PsumOut 500 and its PsumIn is not
// touched.
void AddMoneyDocLine(TpdFinMoneyDoc2 *doc, bool outgoing)
{
    auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
    line->SetDocId(doc->GetID());
    line->SetDat(doc->Dat());
    line->SetFinArticleID(doc->FinArticleID());
    line->SetCurrencyId(doc->CurrencyId());
    if (outgoing)
        line->SetPsumOut(doc->Psum());
    else
        line->SetPsumIn(doc->Psum());
    line->Save();
}

// --- cash orders of a cashier report -------------------------------------------------------------

TObjectID CreateReportCashOrder(TDMSession *session, TpdScsReportKassir *report, TObjectID nextProcessId,
                                TObjectID currencyId, double sum)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2(session));
    doc->TypeOpl()->SetValueIndex(0);
    // The article comes from the report's own process, not from nextProcessId, which is written
    // later by fillOrderTail.
    doc->SetFinArticleID(orderProcessArticle(session, report->FlowProcessInID()));
    doc->SetCurrencyId(currencyId);
    doc->SetDat(report->DatBegin());
    doc->SetPsum(sum);
    doc->SetMolSrcId(report->MolID());
    doc->SetMolTgtId(orderBookKeeperId(session));
    const QString cashier = report->MolName();
    const QString day = orderDateText(report->DatBegin());
    doc->SetRem(QStringLiteral("Отчет по продаже ") + cashier + QStringLiteral(" за ") + day);
    doc->SetFoundation(QStringLiteral("Выручка от продажи ") + cashier + QStringLiteral(" за ") + day);
    // Psum, PsumDoc and PSumOst all start equal: nothing of a new order is used up yet, and an
    // incoming order needs no sign change.
    doc->SetPsumDoc(sum);
    doc->SetPSumOst(sum);
    fillOrderTail(doc.get(), report->OrgID(), nextProcessId, report->GetID());
    // Saved before the line is added, since AddMoneyDocLine links the line by the document's id.
    doc->Save();
    AddMoneyDocLine(doc.get(), false);
    return doc->GetID();
}

// Groups by sorting the payments on currency and then summing each run of equal ones. With
// payments of 100 in currency 1, 50 in currency 2 and 200 in currency 1, the sort gives 1, 1, 2,
// so two orders are made, for 300 and for 50, and the id of the second is returned.
TObjectID ExportReportCashOrders(TDMSession *session, TObjectID reportId, TObjectID nextProcessId)
{
    std::unique_ptr<TpdScsReportKassir> report(ScsLoadById<TpdScsReportKassir>(session, reportId));
    if (report->GetLines()->Count() == 0)
        return reportId;
    std::unique_ptr<TpdTypePay> cash(TpdTypePay::CreateByShortName(session, QStringLiteral("CA")));
    std::unique_ptr<TpdPayList> pays(TpdPayList::CreateByKassirReportKind(session, &TpdPay::staticMetaObject, 1,
                                                                          TTypeCreate::pdCAM, cash->GetID(), reportId));
    // These pointers still belong to pays, which has to live until the last order is made.
    QList<TpdPay *> sorted;
    for (int i = 0; i < pays->Count(); ++i)
        sorted << pays->GetItem(i);
    if (sorted.isEmpty())
        return reportId;
    // The grouping below compares only neighbours, so without this sort a currency that appears in
    // two places would get two orders.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TpdPay *a, TpdPay *b) { return a->CurrencyID().toInt() < b->CurrencyID().toInt(); });
    TObjectID last = reportId;
    // The header has no increment because the inner loop moves i. It takes at least the payment
    // that set the currency, so each pass makes progress and ends on the first payment of the next
    // currency.
    for (int i = 0; i < sorted.size();) {
        const TObjectID currency = sorted.at(i)->CurrencyID();
        double sum = 0;
        for (; i < sorted.size() && sorted.at(i)->CurrencyID() == currency; ++i)
            sum += sorted.at(i)->Psum();
        last = CreateReportCashOrder(session, report.get(), nextProcessId, currency, sum);
    }
    return last;
}

// --- money documents of one sale's cash payments -------------------------------------------------

TObjectID CreatePayCashOrder(TDMSession *session, TpdSale *sale, TpdPay *pay, bool withLine, int kind,
                             TObjectID nextProcessId)
{
    // The document is created as the Out class even when the money comes in; the direction is
    // carried by the line's column and by the sign of PsumDoc.
    std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2Out(session));
    doc->TypeOpl()->SetValueIndex(0);
    doc->SetFinArticleID(orderProcessArticle(session, sale->FlowProcessInID()));
    // A process of the outgoing flow type (setting KodOutType) pays money out.
    bool outgoing = ScsReceiptKind(session, sale) == 3;
    doc->SetCurrencyId(pay->CurrencyID());
    // A sale without a cashier report, or whose report is not found, leaves this date at its
    // default, and the same value goes into the document and both texts.
    TDateTime dat;
    if (!sale->ReportKassirID().isNull()) {
        std::unique_ptr<TpdScsReportKassir> report(ScsLoadById<TpdScsReportKassir>(session, sale->ReportKassirID()));
        if (report->HasID())
            dat = report->DatBegin();
    }
    doc->SetDat(dat);
    doc->SetMolTgtId(orderBookKeeperId(session));
    doc->SetPsum(pay->Psum());
    const QString cashier = sale->MolName();
    QString rem = sale->FlowProcessName() + QStringLiteral(" по отчету ") + cashier + QStringLiteral(" за дату ")
        + orderDateText(dat);
    if (!sale->SabreNum().isEmpty())
        rem += QStringLiteral(" по билету №") + sale->SabreNum();
    doc->SetRem(rem);
    doc->SetFoundation(QStringLiteral("Отчет по продаже ") + cashier + QStringLiteral(" за дату ") + orderDateText(dat));
    doc->SetPSumOst(pay->Psum());
    fillOrderTail(doc.get(), sale->OrgID(), nextProcessId, sale->GetID());
    // A refund pays the money back: operation code 2 (or a type whose short code reads "Refund").
    TpdScsTypeOperation *operation = sale->TypeOperation();
    // This can only turn the document outgoing, never back to incoming. It must run before PsumDoc
    // is set and the line is added, as both depend on the flag.
    if (operation && (operation->Code() == 2 || operation->CodeSim() == QLatin1String("Refund")))
        outgoing = true;
    // Only PsumDoc carries the sign. For a refund of 500, Psum and PSumOst stay 500, PsumDoc
    // becomes -500 and the line gets PsumOut 500.
    doc->SetPsumDoc(outgoing ? -doc->Psum() : doc->Psum());
    // For other kinds the giver is left unset. It has to be set before the save below.
    if (kind == 2)
        doc->SetMolSrcId(pay->MolID());
    doc->Save();
    if (withLine)
        AddMoneyDocLine(doc.get(), outgoing);
    return doc->GetID();
}

// Payments are not merged here: two cash payments in one currency give two documents. Nothing
// checks for documents made earlier, so a second call for the same sale makes them again.
TObjectID ExportSaleCashOrders(TDMSession *session, int kind, bool withLine, TObjectID nextProcessId,
                               TObjectID saleId)
{
    std::unique_ptr<TpdSale> sale = ScsLoadById<TpdSale>(session, saleId);
    std::unique_ptr<TpdPayList> pays(TpdPayList::CreateBySaleID(session, &TpdPay::staticMetaObject, saleId));
    TObjectID last = saleId;
    for (int i = 0; i < pays->Count(); ++i) {
        if (isCashPay(pays->GetItem(i)))
            last = CreatePayCashOrder(session, sale.get(), pays->GetItem(i), withLine, kind, nextProcessId);
    }
    return last;
}

// --- the report's own sales ----------------------------------------------------------------------

TObjectID RunSaleExportsOfReport(TDMSession *session, TObjectID reportId)
{
    std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateByKassirReport(session, reportId));
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        std::unique_ptr<TpdFinMoneyDoc2List> docs(TpdFinMoneyDoc2List::CreateByPayDoc(
            session, &TpdFinMoneyDoc2::staticMetaObject, false, sale->GetID(), TObjectID()));
        // A sale that already has a money document is passed over, so running the export again
        // does not repeat its documents. A sale whose close makes none is closed again on the next
        // run.
        if (docs->Count() > 0)
            continue;
        sale->CloseDoc();
        // Set after the close so that 1 is the status that gets saved, whatever the close left in
        // the object.
        sale->SetStatus(1);
        sale->Save();
    }
    return reportId;
}

// --- cash orders per fare currency or per sale ---------------------------------------------------

TObjectID CreateFareCashOrders(TDMSession *session, TObjectID reportId, TObjectID nextProcessId,
                               TScsFareCashOrders kind)
{
    // The four kinds split into two independent choices: refunds or sales, and one document per
    // sale or per currency.
    const bool refunds = kind == TScsFareCashOrders::Rko || kind == TScsFareCashOrders::RkoPerSale;
    const bool perSale = kind == TScsFareCashOrders::RkoPerSale || kind == TScsFareCashOrders::PkoPerSale;
    // The report read again as the document class of its process, when that class is known.
    std::unique_ptr<TpdScsReportKassir> report(ScsLoadById<TpdScsReportKassir>(session, reportId));
    std::unique_ptr<TPDObject> asProcessClass;
    // Falls back to the plain report when the process is missing, its class is unknown or the
    // loaded object is not a TpdScsReport. When the other class is used, asProcessClass owns the
    // object, so it must outlive source and the sales taken from it.
    TpdScsReport *source = report.get();
    if (TpdProcessIn *process = report->FlowProcessIn()) {
        TPDClass cls = process->PDSClass().isEmpty() ? nullptr : FindPDClass(process->PDSClass());
        if (cls && cls != &TpdScsReportKassir::staticMetaObject) {
            asProcessClass.reset(TPDObject::CreateById(cls, session, reportId));
            if (auto *typed = qobject_cast<TpdScsReport *>(asProcessClass.get()))
                source = typed;
        }
    }
    TpdSaleList *all = source->GetLines();
    QList<TpdSale *> kept;
    for (int i = 0; i < all->Count(); ++i) {
        TpdSale *sale = all->GetItem(i);
        // Code 2 selects refunds and code 1 selects sales; a sale with any other code gets no
        // order from any of the kinds.
        if (sale->OperationCode() != (refunds ? 2 : 1))
            continue;
        std::unique_ptr<TpdFinMoneyLine2OrgList> lines(TpdFinMoneyLine2OrgList::CreateByParentID(session, sale->GetID()));
        // A sale that already has a money line was handled before, and taking it again would count
        // its money twice.
        if (lines->Count() == 0)
            kept << sale;
    }
    if (kept.isEmpty())
        return reportId;
    // A document per currency needs equal currencies side by side, since the loop below starts a
    // new one at each change. PkoPerSale keeps the order of the report.
    if (kind != TScsFareCashOrders::PkoPerSale)
        std::stable_sort(kept.begin(), kept.end(),
                         [](TpdSale *a, TpdSale *b) { return a->CurFareID().toInt() < b->CurFareID().toInt(); });
    // Both live across the loop: they tell whether the next sale may join the document made for
    // the one before. For currencies 1, 1, 2 the first and third sales start documents and the
    // second joins the first.
    TObjectID docId, currency;
    for (int i = 0; i < kept.size(); ++i) {
        TpdSale *sale = kept.at(i);
        // A document of a currency that lost its only line is gone; the next sale of the currency
        // starts another.
        if (perSale || docId.isNull() || sale->CurFareID() != currency) {
            std::unique_ptr<TpdFinMoneyDoc2> made(new TpdFinMoneyDoc2(session));
            made->SetFlowProcessInID(nextProcessId);
            TpdSaleList::FillMoneyDoc(sale, !perSale, made.get());
            docId = made->GetID();
            currency = sale->CurFareID();
        }
        // Loaded again for each sale, also right after being made, so the totals below come from
        // the document's stored lines and not from a running sum.
        std::unique_ptr<TpdFinMoneyDoc2> doc(ScsLoadById<TpdFinMoneyDoc2>(session, docId));
        std::unique_ptr<TpdFinMoneyLine2Org> line(new TpdFinMoneyLine2Org(session));
        TpdSaleList::FillMoneyLine(sale, refunds ? 2 : 1, doc.get(), line.get());
        doc->SetStatus(5);
        double psum = 0;
        TPDList *lines = doc->GetLines();
        // Goes backwards because DeleteAt shifts the later items down; the indexes still to be
        // visited stay valid. With lines of 100, 0 and 250 it adds 250, deletes the empty one,
        // adds 100 and ends with 350.
        for (int j = lines->Count() - 1; j >= 0; --j) {
            auto *each = static_cast<TpdFinMoneyLine2Org *>(lines->GetItem(j));
            const double sum = refunds ? each->PsumOut() : each->PsumIn();
            if (sum == 0)
                lines->DeleteAt(j);
            else
                psum += sum;
        }
        // A document left with no lines is removed instead of being saved with a zero sum.
        // Clearing docId makes the next sale start a new document even in the same currency.
        if (lines->Count() == 0) {
            doc->Delete();
            docId = TObjectID();
            continue;
        }
        doc->SetPsum(psum);
        // Only RkoPerSale stores a negative PsumDoc; Rko, though also for refunds, keeps it
        // positive. A refund of 300 gives -300 in the first case and 300 in the second.
        doc->SetPsumDoc(kind == TScsFareCashOrders::RkoPerSale ? -psum : psum);
        doc->Save();
    }
    return reportId;
}

// --- the account transfer ------------------------------------------------------------------------

TObjectID TransferMoneyControl(TDMSession *session, TObjectID accountId, TObjectID nextProcessId)
{
    // Checked before anything is created, so a missing dialog leaves no half-made account on the
    // session.
    const auto &dialog = ScsOfficeHooks().TransferAccount;
    if (!dialog)
        throw EFWError(QStringLiteral("Диалог переброски исполнительного счета не подключен"));
    std::unique_ptr<TpdScsSpAccount> source(ScsLoadById<TpdScsSpAccount>(session, accountId));
    std::unique_ptr<TpdScsSpAccount> account(new TpdScsSpAccount(session));
    account->SetFlowProcessInID(nextProcessId);
    // The new account is saved first because it needs an id before it is tied to its parent and
    // handed to the dialog.
    account->Save();
    account->SetAccountParentId(source->GetID());
    // The dialog's cancel ends the close; the caller of the close rolls back what it saved.
    if (!dialog(session, account.get(), nextProcessId))
        throw TIgnorExportException();
    // The parent named the child while the new account took its fields: read it as it is now.
    source = ScsLoadById<TpdScsSpAccount>(session, accountId);
    if (!source->MoneyControlID().isNull()) {
        const TObjectID recordId = source->MoneyControlID();
        std::unique_ptr<TpdMoneyControl> record(ScsLoadById<TpdMoneyControl>(session, recordId));
        // The link is cleared and saved before the record leaves the balance, so the account does
        // not point at a record that may disappear.
        source->SetMoneyControlID(TObjectID());
        source->Save();
        record->RemoveFromBalance(source->Contract());
        std::unique_ptr<TPDList> still(TPDList::CreateBySQLFile(
            &TPDList::staticMetaObject, session, &TpdMoneyControl::staticMetaObject,
            QVariantList {QVariant::fromValue(recordId)}, QStringList {QStringLiteral("ID")},
            QStringLiteral("CreateByID")));
        // The record is looked up afresh: if it still exists after the removal the account gets
        // its link back, otherwise the link stays empty.
        if (still->Count() > 0)
            source->SetMoneyControlID(recordId);
        source->Save();
    }
    // The rest is the sum with tax less what is already paid, and it is passed with the opposite
    // sign. For 1000 with 400 paid the rest is 600 and -600 goes to the balance.
    const double rest = account->PSumWithNds() - account->OplPsumCurr();
    const TObjectID record = PutOnBalance(TTypeDK::tdkDebet, account->Contract(), account.get(), TObjectID(),
                                          account->OrgId(), account->CurrencyId(), -rest, account->Dat(),
                                          QString::number(account->Num(), 'f', 0), account->Info(), TDateTime(), 0,
                                          0, 0, TObjectID(), 0, 0, false);
    // The id of the new record is kept on the account: a later transfer of this account finds the
    // debt to take off through it.
    account->SetMoneyControlID(record);
    account->SetStatus(2);
    account->Save();
    return account->GetID();
}
