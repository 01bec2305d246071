// The posting procedures of the ticket office's documents. Each hands its source lines to the
// posting base, which groups them into primary documents and details; nothing commits here.
#include "scs_office_post.h"
#include "scs_office_cash_orders.h"
#include "scs_office_close.h"
#include "scs_office_writeoff.h"

#include <finance/model/fin_export_flow_process.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_services.h>
#include <finance/model/fin_primary_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/reports/scs_pd_money_doc_check.h>
#include <sales/reports/scs_pd_report_kassir_currency.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>

#include <memory>

namespace {

// The cast is unchecked, so the list must hold payments. Callers that ask for index 0 also rely on
// the group not being empty.
TpdPay *payAt(TPDList *lines, int index)
{
    return static_cast<TpdPay *>(lines->Item(index));
}

// The sale of a group's first payment and the cashier report it is in.
TpdSale *firstSale(TPDList *lines)
{
    return payAt(lines, 0)->GetScsSale();
}

// The cast gives null both for a sale without a report and for a report of another type; either
// stops the posting with the ticket's number in the message. Callers therefore use the result
// without testing it.
TpdScsReport *reportOf(TpdSale *sale)
{
    auto *report = qobject_cast<TpdScsReport *>(sale->GetReport());
    if (!report)
        throw EFWError(QStringLiteral("Не найден отчет кассира билета № ") + ScsBlankText(sale->Num()));
    return report;
}

QString currencyCode(TDMSession *session, TObjectID currencyId)
{
    std::unique_ptr<TPDObject> currency(TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, currencyId));
    return static_cast<TpdCurrency *>(currency.get())->Kod();
}

// A missing subdivision gives an empty name, so an error message can still be built when the
// subdivision itself is what is lacking.
QString pdrName(TpdPdr *pdr)
{
    return pdr ? pdr->Name() : QString();
}

// The getter to add up is passed as a member pointer. An empty list gives 0.
double sumOf(TPDList *lines, double (TpdPay::*field)() const)
{
    double sum = 0;
    for (int i = 0; i < lines->Count(); ++i)
        sum += (payAt(lines, i)->*field)();
    return sum;
}

// The total goes to Tax4 of the cash and card details, apart from the payment sum, which is not
// reduced by it.
double changeOf(TPDList *lines)
{
    double sum = 0;
    for (int i = 0; i < lines->Count(); ++i)
        sum += payAt(lines, i)->GetChangeAmount();
    return sum;
}

// The header of the payments of a cashier report: the report's day and number, the sale's
// report, the organisation on both sides.
void reportHeader(TpdPrimaryDoc *doc, TPDList *group, TObjectID orgId)
{
    // The first payment can speak for the whole group because the document keys of the payment
    // procedures all begin with ReportID, so a group does not mix reports.
    TpdSale *sale = firstSale(group);
    TpdScsReport *report = reportOf(sale);
    TExportFlowProcess::SetHeader(doc, report->DatBegin(), report->DatBegin(), report->Num(), report->Num(), orgId,
                                  orgId, TObjectID(), sale->GetReportID(), QString());
}

// The cashier who sold, as the receiver for sales and as the giver for refunds.
void sellingCashier(TpdPrimaryDoc *doc, TPDList *group, bool refunds)
{
    // MolSaleID is part of the document key of the cash and card postings, so the first payment's
    // seller is the seller of the whole group.
    const TObjectID mol = payAt(group, 0)->MolSaleID();
    if (refunds)
        doc->SetMolSrcID(mol);
    else
        doc->SetMolTgtID(mol);
}

// The selection the payments were read with: the copies the posting base groups do not carry
// the payments' TypeCreate, so the exporter keeps it.
class TExportSpReport : public TExportWithBalance
{
public:
    // The default is only a starting value: postPayments sets the selection before Run, and the
    // subclasses read it to tell refunds from sales.
    TTypeCreate Mode = TTypeCreate::pdCCP;
};

// Posts cash payments: one document per report and selling cashier, with a detail per currency.
// The account comes from the setting for the currency and the report's subdivision.
class TExportSpReportCA : public TExportSpReport
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        reportHeader(doc, group, ScsOfficeSettingId(Session, "ORG_CASH"));
        sellingCashier(doc, group, Mode == TTypeCreate::pdCAM);
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        TpdPay *first = payAt(subGroup, 0);
        TpdScsReport *report = reportOf(first->GetScsSale());
        std::unique_ptr<TpdScsReportKassirCurrency> setting(
            TpdScsReportKassirCurrency::CreateByCurrencyPdr(Session, first->CurrencyID(), report->PdrID()));
        // Without this setting there is no account to post to, so the posting stops and names the
        // currency and subdivision to be set up.
        if (!setting->HasID())
            throw EFWError(QStringLiteral("Не найдена бух. корреспонденция для билета с валютой  %1 и подразделением %2")
                               .arg(currencyCode(Session, first->CurrencyID()), pdrName(report->Pdr())));
        const bool refunds = Mode == TTypeCreate::pdCAM;
        // The same account is used for both directions and only its side changes: for refunds it
        // takes the first of the two account places, for sales the second, and the other stays
        // empty.
        SetDetail(detail, first->CurrencyID(), TObjectID(), sumOf(subGroup, &TpdPay::Psum), 0, TObjectID(), 0,
                  refunds ? setting->BalanceID() : TObjectID(), refunds ? TObjectID() : setting->BalanceID());
        detail->SetTax4(changeOf(subGroup));
    }
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }
};

// The analytics item of a card payment's credit check: found by the card number, else made
// under the check's id.
TObjectID cardAnalytics(TDMSession *session, TpdPay *pay)
{
    // The credit check is looked up first and must exist, even when the analytics item is already
    // there. It is matched by the payment's number, the ticket's date and the currency.
    TpdSale *sale = pay->GetScsSale();
    std::unique_ptr<TpdScsSpCreditCheck> check(TpdScsSpCreditCheck::CreateByNumDatCurrency(
        &TpdScsSpCreditCheck::staticMetaObject, session, pay->AddNum(), sale->Dat(), pay->CurrencyID()));
    if (!check->HasID())
        throw EFWError(QStringLiteral("Не найден кредитный чек в билете № ") + ScsBlankText(sale->Num())
                       + QStringLiteral("\r\n") + QStringLiteral(" Тип операции: ") + sale->TypeOperationName());
    std::unique_ptr<TpdFinAnalitica> item(TpdFinAnalitica::CreateByKod(session, pay->AddNum()));
    if (!item->HasID()) {
        // The id has to be set before Save, so that the new item is stored under the credit
        // check's id. With the number as its code, the next payment with the same number finds
        // this item instead of making a second one.
        IDMObject *mapper = GetDMObjectOf(session, item.get());
        mapper->SetObjectID(item.get(), check->GetID());
        item->SetName(pay->AddNum());
        item->SetKod(pay->AddNum());
        item->SetModified(true);
        mapper->Save(item.get(), true);
    }
    return item->GetID();
}

// Posts card payments. It differs from the cash class in that no accounts are set on the detail:
// the card's analytics item and the additional text identify the money instead.
class TExportSpReportCC : public TExportSpReport
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        reportHeader(doc, group, ScsOfficeSettingId(Session, "ORG_ACCOUNT"));
        sellingCashier(doc, group, Mode == TTypeCreate::pdCCM);
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        TpdPay *first = payAt(subGroup, 0);
        SetDetail(detail, first->CurrencyID(), TObjectID(), sumOf(subGroup, &TpdPay::Psum), 0, TObjectID(), 0,
                  TObjectID(), TObjectID());
        detail->SetTax4(changeOf(subGroup));
        // AddInf is part of the detail key, so the payments of a subgroup share this text. The
        // analytics item is taken from the number of the first payment.
        detail->SetInfo(first->AddInf());
        detail->SetFinAnaliticaId(cardAnalytics(Session, first));
    }
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }
};

// Posts the payments of the selection without a type. Documents are split by report and process
// name, details by currency and cashier, and the accounts depend on the process and on two
// subdivisions.
class TExportSpReportWithOut : public TExportSpReport
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        TpdSale *sale = firstSale(group);
        reportHeader(doc, group, ScsOfficeSettingId(Session, "ORG"));
        // Only a cashier report carries a cashier. For another kind of report the cast gives null
        // and both sides of the document get an empty id.
        auto *report = qobject_cast<TpdScsReportKassirBase *>(reportOf(sale));
        const TObjectID mol = report ? report->MolID() : TObjectID();
        doc->SetMolTgtID(mol);
        doc->SetMolSrcID(mol);
        TpdProcessIn *process = sale->FlowProcessIn();
        // The document does not keep the sale's process but moves to the one whose code has ",1"
        // added: a sale under process "7" needs a process "7,1". A sale without a process ends in
        // the same error as a missing target.
        std::unique_ptr<TpdProcessIn> target(
            process ? TpdProcessIn::CreateByKod(Session, process->Kod() + QStringLiteral(",1")) : nullptr);
        if (!target || !target->HasID())
            throw EFWError(QStringLiteral("Неправильно настроены бизнес процессы для операция без бланка."));
        doc->SetFlowProcessInID(target->GetID());
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        TpdPay *first = payAt(subGroup, 0);
        TpdSale *sale = first->GetScsSale();
        TpdScsReport *report = reportOf(sale);
        TpdPdr *payPdr = nullptr;
        TObjectID payPdrId;
        // This is the subdivision of the cashier who took the payment, which may differ from the
        // report's. MolID is in the detail key, so it holds for the whole subgroup. Without a
        // cashier the id stays empty and is passed to the search like that.
        if (TpdMol *mol = first->Mol()) {
            payPdrId = mol->GetPdrID();
            payPdr = mol->GetPdr();
        }
        std::unique_ptr<TpdScsReportKassirCurrency> setting(TpdScsReportKassirCurrency::CreateBySetting(
            Session, first->CurrencyID(), sale->FlowProcessInID(), payPdrId, report->PdrID()));
        if (!setting->HasID())
            throw EFWError(
                QStringLiteral("Не найдена бух. корреспонденция для бизнес процесса %1 валюты %2 подразделений %3, %4")
                    .arg(sale->FlowProcessName(), currencyCode(Session, first->CurrencyID()), pdrName(report->Pdr()),
                         pdrName(payPdr)));
        // Here the setting supplies both accounts, whereas the cash posting fills just one side.
        SetDetail(detail, first->CurrencyID(), TObjectID(), sumOf(subGroup, &TpdPay::Psum), 0, TObjectID(), 0,
                  setting->BalanceObID(), setting->BalanceID());
    }
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }
};

// Posts an account as one document with one detail, since both keys are DocID. The totals come
// from the account itself, and its lines add only the accounting sums.
class TExportSpAccount : public TExportWithBalance
{
public:
    TpdScsSpAccount *accountOf(TPDList *group)
    {
        auto *line = static_cast<TpdScsSpAccountLine *>(group->Item(0));
        // The header and the detail of a group need the same account, so the last one loaded is
        // kept. The returned pointer is owned here and becomes invalid once a line of another
        // account is asked for.
        if (!m_account || m_account->GetID() != line->DocId())
            m_account.reset(static_cast<TpdScsSpAccount *>(
                TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, Session, line->DocId())));
        return m_account.get();
    }
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        TpdScsSpAccount *account = accountOf(group);
        SetHeader(doc, account->Dat(), account->Dat(), account->Num(), account->Num(), account->OrgId(),
                  account->OrgId(), account->ContractId(), account->GetID(), account->Info());
        // The cashier is taken from the first line's payment; a line without a payment leaves the
        // receiver empty.
        TpdPay *pay = static_cast<TpdScsSpAccountLine *>(group->Item(0))->ScsPay();
        doc->SetMolTgtID(pay ? pay->MolSaleID() : TObjectID());
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        TpdScsSpAccount *account = accountOf(subGroup);
        double uch = 0, uchNde = 0;
        // Two lines with accounting sums of 100 and 250 give a single detail with 350. The sums
        // with tax are not added up here, as the account already holds them for all its lines.
        for (int i = 0; i < subGroup->Count(); ++i) {
            TAccountSumObject *sum = static_cast<TpdScsSpAccountLine *>(subGroup->Item(i))->AccountSum();
            uch += sum->ScsPSum();
            uchNde += sum->ScsPSumNde();
        }
        SetDetail(detail, account->CurrencyId(), TObjectID(), account->PSumWithNds(), account->PSumNds(), TObjectID(),
                  uch, TObjectID(), account->BalanceArticleID());
        // SetDetail has no place for the Nde sums, so they are set one by one after it.
        detail->SetPSumNDE(account->PSumWithNdsNde());
        detail->SetPSumNDSNDE(account->PSumNdsNde());
        detail->SetPSumUchNDE(uchNde);
    }
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }

private:
    std::unique_ptr<TpdScsSpAccount> m_account;
};

// Posts the contract lines of a bank check. The document key is the line's own ID, so each line
// gets a document of its own, and the header can be read from the first item.
class TExportSpBankCheck : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        auto *line = static_cast<TpdScsMoneyDocCheckContract *>(group->Item(0));
        TpdScsMoneyDocCheck *check = line->ScsMoneyDoc();
        TpdOrg *own = GetCurrentOrg(Session);
        doc->SetOrgRecID(own ? own->GetID() : TObjectID());
        doc->SetOrgSupID(check ? check->OrgId() : TObjectID());
        // A line without its check still gets a document, with the supplier empty and the
        // registration date, number and remark not filled here.
        if (check) {
            doc->SetDatReg(check->DatWire());
            doc->SetNumReg(check->Num());
            // The remark is written only when both parts are known, so it cannot read as a number
            // without a date or the reverse.
            if (check->Num() != 0 && !check->Dat().isNull())
                doc->SetRem(QStringLiteral("№ ") + ScsBlankText(check->Num()) + QStringLiteral(" от ")
                            + check->Dat().toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        }
        doc->SetDocID(line->MoneyDocId());
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        auto *line = static_cast<TpdScsMoneyDocCheckContract *>(subGroup->Item(0));
        TpdScsMoneyDocCheck *check = line->ScsMoneyDoc();
        // The bank's percentage is taken off the accounting sum but not off the detail's main sum.
        // With 0 out, 1000 in and 15 for the bank, the main sum is 1000, the accounting sum 985
        // and Tax1 is 15.
        const double psum = line->PsumOut() + line->PsumIn();
        SetDetail(detail, line->CurrencyID(), line->FinArticleId(), psum, line->PSumNDS(), TObjectID(),
                  psum - line->PSumBankPercent(), line->BalanceArticleId(),
                  check ? check->BalanceArticleId() : TObjectID());
        detail->SetTax1(line->PSumBankPercent());
        // The line's credit check is the one of its debt-control record (the line takes it from
        // there when its document reads its lines).
        std::unique_ptr<TpdScsSpCreditCheck> credit(TpdScsSpCreditCheck::CreateByMoneyControlID(
            &TpdScsSpCreditCheck::staticMetaObject, Session, line->MoneyControlId()));
        // The number serves twice: as the detail's text and as the code by which the analytics
        // item is found.
        const QString number = credit->NumCreditCheck();
        detail->SetInfo(number);
        std::unique_ptr<TpdFinAnalitica> item(TpdFinAnalitica::CreateByKod(Session, number));
        // Nothing is made here, unlike in cardAnalytics, which creates missing items while card
        // payments are posted. An item with this code must therefore exist before the bank check
        // is posted.
        if (!item->HasID())
            throw EFWError(QStringLiteral("Не найдена дополнительная аналитика с номером %1").arg(number));
        detail->SetFinAnaliticaId(item->GetID());
    }
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }
};

// The payments of one pay type and selection of a cashier report, posted with the class.
template<class TExporter>
TObjectID postPayments(TDMSession *session, TObjectID reportId, TObjectID nextProcessId, const char *shortName,
                       TTypeCreate mode, const char *docKey, const char *detailKey)
{
    std::unique_ptr<TpdTypePay> type(TpdTypePay::CreateByShortName(session, QString::fromLatin1(shortName)));
    std::unique_ptr<TpdPayList> pays(TpdPayList::CreateByKassirReportKind(
        session, &TpdPaySp::staticMetaObject, 2, mode, type->GetID(), reportId));
    TExporter exporter;
    // The mode has to be set before Run, which calls the fill methods that read it. It is the same
    // value the payments were selected with, so the selection and the posting sides agree.
    exporter.Mode = mode;
    exporter.Run(session, pays.get(), QString::fromLatin1(docKey), QString::fromLatin1(detailKey), nextProcessId, false);
    // The result is the id of the source report, not of a primary document made from it.
    return reportId;
}

// The lines of the document of the id, posted with the class.
template<class TDoc, class TExporter>
TObjectID postDocumentLines(TDMSession *session, TObjectID documentId, TObjectID nextProcessId,
                            TPDList *(*linesOf)(TDoc *), const char *docKey, const char *detailKey)
{
    // The loaded document has to stay alive until the posting is over, because the list of lines
    // passed on is reached through it.
    std::unique_ptr<TPDObject> loaded(TPDObject::CreateById(&TDoc::staticMetaObject, session, documentId));
    TExportFlowProcess::CreatePrimaryDocs<TExporter>(session, linesOf(static_cast<TDoc *>(loaded.get())),
                                                     QString::fromLatin1(docKey), QString::fromLatin1(detailKey),
                                                     nextProcessId, false);
    return documentId;
}

// A plain function with the signature postDocumentLines expects, so that one template serves
// documents whose lines are reached in different ways.
TPDList *accountLines(TpdScsSpAccount *account)
{
    return account->GetLines();
}

// The list is taken through LinesReady and not straight from the document, so the lines are
// prepared before the posting base walks them.
TPDList *bankCheckLines(TpdScsMoneyDocCheck *doc)
{
    return doc->LinesReady()->MoneyDocContractList();
}

using TPostProc = TObjectID (*)(TDMSession *session, TObjectID documentId, TObjectID nextProcessId);

// One row of the registration table. The procedure is a plain function pointer, so a lambda in the
// table must not capture anything; what varies between rows is written into its body.
struct TPostEntry
{
    const char *name;
    const char *caption;
    TPDClass cls;
    TPostProc proc;
};

} // namespace

void RegisterScsOfficePostProcs()
{
    // The name is the key the factory looks a procedure up by, so changing one breaks whatever
    // refers to it. Names are read as Latin-1 and must stay ASCII, while captions are read as
    // UTF-8.
    const TPostEntry entries[] = {
        {"ExportSpAccount", "Создание первичного документа по исп. счету", &TpdScsSpAccount::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             return postDocumentLines<TpdScsSpAccount, TExportSpAccount>(s, doc, next, accountLines, "DocID", "DocID");
         }},
        {"ExportSpReportCAP", "Создание первичного документа по типу оплаты CA", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             // The P and M rows of a pay type share one exporter class and the same keys and
             // differ only in the mode, which selects the payments and decides the side of the
             // cashier and, for cash, of the account.
             return postPayments<TExportSpReportCA>(s, doc, next, "CA", TTypeCreate::pdCAP, "ReportID;MolSaleID",
                                                    "CurrencyID");
         }},
        {"ExportSpReportCCP", "Создание первичного документа по типу оплаты CC", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             // AddInf splits the details further than for cash, because the card posting copies
             // that text from the first payment of each subgroup.
             return postPayments<TExportSpReportCC>(s, doc, next, "CC", TTypeCreate::pdCCP, "ReportID;MolSaleID",
                                                    "CurrencyID;AddInf");
         }},
        {"ExportSpReportCAM", "Создание первичного документа по типу оплаты CA", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             return postPayments<TExportSpReportCA>(s, doc, next, "CA", TTypeCreate::pdCAM, "ReportID;MolSaleID",
                                                    "CurrencyID");
         }},
        {"ExportSpReportCCM", "Создание первичного документа по типу оплаты CC", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             return postPayments<TExportSpReportCC>(s, doc, next, "CC", TTypeCreate::pdCCM, "ReportID;MolSaleID",
                                                    "CurrencyID;AddInf");
         }},
        {"ExportSpReportWithOut", "Создание первичного документа без типа", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             // The pay type is still "CA"; what sets this posting apart is the selection.
             // ProcessName is in the document key because FillHeader derives the target process
             // from the first sale of the group.
             return postPayments<TExportSpReportWithOut>(s, doc, next, "CA", TTypeCreate::pdWithout,
                                                         "ReportID;ProcessName", "CurrencyID;MolID");
         }},
        {"ExportSpBankCheck", "Создание первичного документа по банковскому чеку",
         &TpdScsMoneyDocCheck::staticMetaObject, [](TDMSession *s, TObjectID doc, TObjectID next) {
             // With MoneyControlID as the detail key, a detail belongs to one debt-control record,
             // whose credit check gives it its analytics.
             return postDocumentLines<TpdScsMoneyDocCheck, TExportSpBankCheck>(s, doc, next, bankCheckLines, "ID",
                                                                               "MoneyControlID");
         }},
        // The cash orders, the blank write-off and the account transfer.
        {"ExportSpReportKassirPKO", "Создание кассового ордера", &TpdScsReportKassir::staticMetaObject,
         ExportReportCashOrders},
        {"ExportSpReportOneKassirWithLines", "Экспорт КО с одним кассиром и линиями", &TpdSale::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) { return ExportSaleCashOrders(s, 1, true, next, doc); }},
        {"ExportSpReportOneKassirWithOutLines", "Экспорт КО с одним кассиром без линий", &TpdSale::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) { return ExportSaleCashOrders(s, 1, false, next, doc); }},
        {"ExportSpReportTwoKassirWithLines", "Экспорт КО с двумя кассирами и линиями", &TpdSale::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) { return ExportSaleCashOrders(s, 2, true, next, doc); }},
        {"ExportSpReportTwoKassirWithOutLines", "Экспорт КО с двумя кассирами без линий", &TpdSale::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) { return ExportSaleCashOrders(s, 2, false, next, doc); }},
        {"ExportSpReportKassirRunExpOnOperation", "Запуск экспортных функций по операциям отчета",
         &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID) { return RunSaleExportsOfReport(s, doc); }},
        {"WriteOffSales", "Списание бланков по отчету", &TpdScsReportKassir::staticMetaObject, ScsWriteOffSales},
        {"WriteOffSalesMol", "Списание бланков по кассирам", &TpdScsReportKassir::staticMetaObject,
         ScsWriteOffSalesMol},
        {"CreateRKO", "Создание расходного касс. ордера", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             // The four fare cash order procedures call the same function; only the last argument
             // tells the outgoing order from the incoming one and the common order from one per
             // ticket.
             return CreateFareCashOrders(s, doc, next, TScsFareCashOrders::Rko);
         }},
        {"CreatePKO", "Создание приходного касс. ордера", &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             return CreateFareCashOrders(s, doc, next, TScsFareCashOrders::Pko);
         }},
        {"CreateRKOOneSaleToMoneyDoc", "Создание расходного касс. ордера (по каждому билету)",
         &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             return CreateFareCashOrders(s, doc, next, TScsFareCashOrders::RkoPerSale);
         }},
        {"CreatePKOOneSaleToMoneyDoc", "Создание приходного касс. ордера (по каждому билету)",
         &TpdScsReportKassir::staticMetaObject,
         [](TDMSession *s, TObjectID doc, TObjectID next) {
             return CreateFareCashOrders(s, doc, next, TScsFareCashOrders::PkoPerSale);
         }},
        {"TransferMoneyControl", "Переброска денег", &TpdScsSpAccount::staticMetaObject, TransferMoneyControl},
    };
    TFlowExportFactory *factory = TFlowExportFactory::Instance();
    for (const TPostEntry &e : entries) {
        const QString name = QString::fromLatin1(e.name);
        // A name that is already registered is left as it is, so the registration can be called
        // again without replacing or doubling procedures.
        if (factory->FindItem(name))
            continue;
        // Copied out of the table so that the lambda holds the pointer itself: the table and the
        // reference e are gone once this function returns, while the factory may call the
        // procedure much later.
        const TPostProc proc = e.proc;
        // The wrapper fits the factory's longer signature to TPostProc by passing on the session
        // and the two ids and dropping the other arguments, which the procedures do not need.
        factory->RegisterProc(
            name,
            [proc](TDMSession *session, const QString &, TPDObject *, TObjectID documentId, TObjectID nextProcessId,
                   TpdProcessOut *) { return proc(session, documentId, nextProcessId); },
            QString::fromUtf8(e.caption), e.cls, QStringLiteral("$Revision:1.0$"));
    }
}
