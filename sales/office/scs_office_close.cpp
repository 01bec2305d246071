// The close procedures of the ticket office's documents. Each reads and writes through the
// session of the document it is given and leaves the transaction to the engine's close.
#include "scs_office_close.h"
#include "scs_office_load.h"

#include <finance/model/fin_bank.h>
#include <finance/model/fin_bound.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_class_wire.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_agent_pd_common.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>
#include <sales/reports/scs_pd_money_kassir.h>
#include <sales/reports/scs_pd_report_kassir_currency.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/sql_object.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Table names that go into a wire line next to an analytic id. fillWireLine sets the id and its
// table name as a pair, because the id alone does not tell which table it belongs to.
const QString OrgTable = QStringLiteral("ORG");
const QString EmployesTable = QStringLiteral("EMPLOYES");

// The table of a class's mapper on the session.
QString tableOf(TDMSession *session, TPDClass cls)
{
    // The cast is unchecked, so cls must be a class whose mapper derives from TSQLObjectBase.
    return static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false))->TableName();
}


// Whether a row of the class's table has the id.
bool isStored(TDMSession *session, TPDClass cls, TObjectID id)
{
    // A null id and the id 0 both mean "no reference" and are answered without a query. The same
    // pair of tests guards the optional ids in findCreditCheck and CloseScsProforma.
    if (id.isNull() || id.toInt() == 0)
        return false;
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false));
    // Table and id field names cannot be bound, so they are joined in from the mapper; the id
    // itself goes in as the parameter :ID.
    return BoundScalar(session, cls,
                       QStringLiteral("select count(*) from ") + mapper->TableName() + QStringLiteral(" where ")
                           + mapper->IdFieldName() + QStringLiteral(" = :ID"),
                       {{QStringLiteral("ID"), QVariant::fromValue(id)}})
               .toInt()
        > 0;
}


// Only operation code 2 counts as a refund; sales with any other code are booked with the sign of
// a sale in bookCardPayment and passed over by CreateRefundRKO.
bool isRefund(TpdSale *sale)
{
    return sale->OperationCode() == 2;
}

// A payment without a type gives an empty string, so comparisons with "WP" or "CA" simply fail and
// callers need no null test.
QString shortNameOf(TpdPay *pay)
{
    TpdTypePay *type = pay->ScsTypePay();
    return type ? type->ShortName() : QString();
}

// --- CreateCCChecks -----------------------------------------------------------------------------

// A card payment on its credit check and the check's debt-control record. The record's sum is
// signed by the check's accumulated amount: a net sale is owed by the bank (negative), a net
// refund owed to it (positive), whatever the last payment was.
void bookCardPayment(TpdScsReport *report, TpdSale *sale, TpdPay *pay)
{
    TDMSession *session = report->GetSession();
    // The check is found by number, sale date and currency together, so payments that agree in all
    // three add up on one check. When there is none, the object comes back without an id and is
    // filled as a new check below.
    std::unique_ptr<TpdScsSpCreditCheck> check(TpdScsSpCreditCheck::CreateByNumDatCurrency(
        &TpdScsSpCreditCheck::staticMetaObject, session, pay->AddNum(), sale->Dat(), pay->CurrencyID()));
    if (!check->HasID()) {
        check->SetDatOper(sale->Dat());
        check->SetNumCreditCheck(pay->AddNum());
        check->SetCurrencyId(pay->CurrencyID());
    }
    // Adds to what the check already holds. A sale paid with 100 and then a refund of 30 on the
    // same check give 100 - 30 = 70, and the control record below ends at -70.
    check->SetPsumCurr(check->PsumCurr() + (isRefund(sale) ? -1 : 1) * pay->Psum());
    std::unique_ptr<TpdMoneyControl> record(TpdMoneyControl::CreateByCreditCheck(session, check->GetID()));
    // The descriptive fields are written only when the record is created. Later payments on the
    // same check change just the sum.
    if (!record->HasID()) {
        record->SetCurrencyId(check->CurrencyId());
        record->SetNumDoc(check->NumCreditCheck());
        record->SetDatInvoice(check->DatOper());
        record->SetTableName(tableOf(session, &TpdScsSpCreditCheck::staticMetaObject));
        record->SetTypeDKFull(isRefund(sale) ? TTypeDK::tdkCredit : TTypeDK::tdkDebet);
        record->SetModified(true);
        record->SetContractId(report->ContractID());
        // Payments with the short name "WP" are owed through the organisation of a setting of
        // their own; the rest go to the general account organisation.
        record->SetOrgID(ScsOfficeSettingId(session, shortNameOf(pay) == QLatin1String("WP") ? "ORG_ACCOUNT_INET3" : "ORG_ACCOUNT"));
        record->SetInfo(QStringLiteral("БСО №") + ScsBlankText(sale->Num()));
        // The check and its record point at each other, so the order matters: the check is saved
        // to have an id for the record's IdAccount, then the record is saved to have an id for the
        // check. The check's link to the record is stored by the last Save of the method.
        check->Save();
        record->SetIdAccount(check->GetID());
        record->Save();
        check->SetMoneyControlId(record->GetID());
    }
    // Set on every pass, for new and existing records alike, from the accumulated amount and not
    // from the current payment, so the record cannot drift from the check.
    record->SetPsumAccount(-check->PsumCurr());
    record->Save();
    check->Save();
}

// Goes through the payments of all the report's sales and acts by type code: code 2 is booked on a
// credit check, code 1 must refer to a stored account line, other codes and payments without a
// type are passed over. A bad reference raises and so stops the close.
bool CreateCCChecks(TPDObject *document)
{
    // The raw pointer may refer to an object owned by held, so held has to live as long as report
    // is used. The other procedures of this kind follow the same pattern.
    std::unique_ptr<TpdScsReportKassir> held;
    TpdScsReportKassir *report = ScsDocumentAs(document, held);
    TDMSession *session = report->GetSession();
    TpdSaleList *sales = report->GetLines();
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        TpdPayList *pays = sale->GetPayList();
        for (int j = 0; j < pays->Count(); ++j) {
            auto *pay = static_cast<TpdPay *>(pays->GetItem(j));
            TpdTypePay *type = pay->ScsTypePay();
            if (!type)
                continue;
            if (type->Code() == 2) {
                bookCardPayment(report, sale, pay);
            } else if (type->Code() == 1) {
                // For this type AddNum carries the id of an executive account line as text, not a
                // check number. It is only tested for existence here; nothing is written.
                if (!isStored(session, &TpdScsSpAccountLine::staticMetaObject, StrToID(pay->AddNum())))
                    throw EFWError(QStringLiteral("Не указан исполнительный счет при оплате билета № ")
                                   + ScsBlankText(sale->Num()));
            }
        }
    }
    return true;
}

// --- the cash rests -----------------------------------------------------------------------------

bool CheckSaldo(TPDObject *document)
{
    // Loads the cash rows by the report's id and stops at the first currency whose closing rest is
    // below zero. A zero rest passes, and so does a report without rows.
    std::unique_ptr<TpdScsMoneyKassirList> rows(
        TpdScsMoneyKassirList::CreateByReport(document->GetSession(), document->GetID()));
    for (int i = 0; i < rows->Count(); ++i) {
        TpdScsMoneyKassir *row = rows->GetItem(i);
        if (row->PSumCurrOut() < 0)
            throw EFWError(QStringLiteral("Невозможно завершить работу.\rОстаток в кассе  по валюте '")
                           + (row->GetCurrency() ? row->GetCurrency()->Kod() : QString())
                           + QStringLiteral("' отрицательный"));
    }
    return true;
}

// The work is done by the named query FillKassir, run for the document's id. Whether it returns
// rows is ignored, so an empty result does not stop the close.
bool FillOrgPdrKas(TPDObject *document)
{
    ScsNamedQueryHasRows(document->GetSession(), &TpdSaleSP::staticMetaObject, QStringLiteral("FillKassir"),
                         QVariantList {QVariant::fromValue(document->GetID())}, QStringList {QStringLiteral("DocId")});
    return true;
}

// Recalculates the cash rests not only for the closing report but for all the reports that the
// query RecalcMoneyRest selects by this report's end date and cashier.
bool FillMoneyKassir(TPDObject *document)
{
    std::unique_ptr<TpdScsReportKassir> held;
    TpdScsReportKassir *report = ScsDocumentAs(document, held);
    TDMSession *session = report->GetSession();
    // Checked before anything is recalculated, so a report with booked cash rows is refused while
    // its figures are still untouched.
    if (TpdScsMoneyKassirList::HasBookedRows(session, report->GetID()))
        throw EFWError(QString::fromUtf8(ScsKassirRecountBookedText));
    std::unique_ptr<TPDList> reports(TPDList::CreateBySQLFile(
        &TPDList::staticMetaObject, session, &TpdScsReportKassir::staticMetaObject,
        QVariantList {QVariant::fromValue(report->DatEnd()), QVariant::fromValue(report->MolID())},
        QStringList {QStringLiteral("DatEnd"), QStringLiteral("Mol")}, QStringLiteral("RecalcMoneyRest")));
    for (int i = 0; i < reports->Count(); ++i) {
        auto *each = static_cast<TpdScsReportKassir *>(reports->GetItem(i));
        // The opening balances are filled before the turnover of the same report, and the reports
        // are taken in the order the query returns them. Keep both orders when changing this loop.
        each->FillOpeningBalances();
        each->CalcCashTurnover();
    }
    // The recalculation ran on the objects of the loaded list, not on this one, so cash rows that
    // this report read earlier are dropped instead of being used with old figures.
    report->FreeMoneyKassirList();
    return true;
}

// --- CreateRefundRKO ----------------------------------------------------------------------------

bool CreateRefundRKO(TPDObject *document)
{
    std::unique_ptr<TpdScsReportKassir> held;
    TpdScsReportKassir *report = ScsDocumentAs(document, held);
    TDMSession *session = report->GetSession();
    TpdSaleList *sales = report->GetLines();
    QList<TpdSale *> refunds;
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        if (!isRefund(sale))
            continue;
        // Money lines found under the sale mean that it has been paid out already; skipping it
        // keeps a repeated close from paying the same refund twice.
        std::unique_ptr<TpdFinMoneyLine2OrgList> lines(TpdFinMoneyLine2OrgList::CreateByParentID(session, sale->GetID()));
        if (lines->Count() == 0)
            refunds << sale;
    }
    if (refunds.isEmpty())
        return true;
    // Sorting brings equal currencies together, which the loop below relies on to open one
    // document per currency. Refunds in currencies 2, 1, 2 become 1, 2, 2 and give two documents;
    // unsorted they would give three. The stable sort keeps the report's order within a currency.
    std::stable_sort(refunds.begin(), refunds.end(), [](TpdSale *a, TpdSale *b) {
        return a->CurFareID().toInt() < b->CurFareID().toInt();
    });
    TObjectID docId, currency;
    for (int i = 0; i < refunds.size(); ++i) {
        TpdSale *sale = refunds.at(i);
        // The test for the first refund is separate because currency is still empty then, and a
        // refund without a currency would compare equal to it and get no document.
        if (i == 0 || sale->CurFareID() != currency) {
            std::unique_ptr<TpdFinMoneyDoc2> made(new TpdFinMoneyDoc2(session));
            if (TpdProcessIn *process = GetScsFlowRko(session))
                made->SetFlowProcessInID(process->GetID());
            // The id is read right after this call, so FillMoneyDoc has to leave the document with
            // an id; the object itself is freed at the end of the block and only docId is carried
            // on.
            TpdSaleList::FillMoneyDoc(sale, true, made.get());
            docId = made->GetID();
            currency = sale->CurFareID();
        }
        // The document is loaded anew for each refund, so its lines include those stored for
        // earlier refunds of the same currency and the total below covers them too.
        std::unique_ptr<TpdFinMoneyDoc2> doc(ScsLoadById<TpdFinMoneyDoc2>(session, docId));
        // The document's lines take a copy of a line with a sum; a line without one is not stored.
        std::unique_ptr<TpdFinMoneyLine2Org> line(new TpdFinMoneyLine2Org(session));
        TpdSaleList::FillMoneyLine(sale, 2, doc.get(), line.get());
        doc->SetProcessStatusID(TObjectID::fromInt(5));
        double psum = 0;
        TPDList *lines = doc->GetLines();
        // Runs from the end so that DeleteAt does not shift lines not yet visited. Lines without a
        // sum are removed and the others are totalled.
        for (int j = lines->Count() - 1; j >= 0; --j) {
            auto *each = static_cast<TpdFinMoneyLine2Org *>(lines->GetItem(j));
            if (each->PsumOut() == 0)
                lines->DeleteAt(j);
            else
                psum += each->PsumOut();
        }
        doc->SetPsum(psum);
        // The document sum is kept with the opposite sign as a payment out. Lines of 40, 0 and 60
        // leave two lines, Psum 100 and PsumDoc -100.
        doc->SetPsumDoc(-psum);
        doc->Save();
    }
    return true;
}

// --- CreateWireFromReportKassir -----------------------------------------------------------------

// The organisation setting of each of the eleven payment groups.
const char *const GroupOrgSetting[] = {"ORG_ACCOUNT", "ORG_ACCOUNT", "ORG_CASH", "ORG_CASH", "ORG",
                                       "ORG_ACCOUNT_INET", "ORG_ACCOUNT_INET", "ORG_ACCOUNT_INET2",
                                       "ORG_ACCOUNT_INET2", "ORG_ACCOUNT_INET3", "ORG_ACCOUNT_INET3"};
// The group number indexes GroupOrgSetting and is also passed to the query as TypeConst, so a new
// group needs an entry in the table, this count and the group tests in the methods below.
constexpr int WireGroups = 11;

// Whether the flow type of the sale's process is the refund type of the setting KodOutType.
bool isOutFlow(TpdSale *sale)
{
    // A sale without a process, or with a process that has no stored flow type, is not an out
    // flow, so fillWireLine leaves its two sides unswapped.
    TpdProcessIn *process = sale->FlowProcessIn();
    TpdFlowType *type = process ? process->FlowType() : nullptr;
    return type && type->HasID() && type->Kod() == GetScsKodOutType(sale->GetSession());
}

// The debit side of groups 0, 2, 5, 7, 9 (and 4); the credit side of the others.
bool cashierOnDebit(int group)
{
    return group == 0 || group == 2 || group == 4 || group == 5 || group == 7 || group == 9;
}

// The credit check of a card payment of groups 0, 1 and 5 to 10.
void findCreditCheck(int group, TpdSale *sale, TpdPay *pay, TpdClassWireLine *line)
{
    TDMSession *session = pay->GetSession();
    std::unique_ptr<TpdScsSpCreditCheck> check;
    // A check linked to the payment itself wins over a search. Without a link, group 8 searches by
    // number alone, while the others also need the sale date and the currency to match.
    if (!pay->ScsCreditCheckID().isNull() && pay->ScsCreditCheckID().toInt() != 0)
        check = ScsLoadById<TpdScsSpCreditCheck>(session, pay->ScsCreditCheckID());
    else if (group == 8)
        check.reset(TpdScsSpCreditCheck::CreateByNum(&TpdScsSpCreditCheck::staticMetaObject, session, pay->AddNum()));
    else
        check.reset(TpdScsSpCreditCheck::CreateByNumDatCurrency(&TpdScsSpCreditCheck::staticMetaObject, session,
                                                                pay->AddNum(), sale->Dat(), pay->CurrencyID()));
    // One payment without its check raises and stops the whole close; this happens before
    // CloseToWireClass is called, so no wire is handed over with a gap in it.
    if (!check->HasID())
        throw EFWError(QStringLiteral("Не найден кредитный чек в билете № ") + ScsBlankText(sale->Num())
                       + QStringLiteral("\r\n") + QStringLiteral(" Тип операции: ") + sale->TypeOperationName());
    line->Analitic2 = check->GetID();
    line->AnaliticTable2 = QStringLiteral("SCS_SP_CREDIT_CHECK");
}

// Fills one wire line from one payment. The group decides which currency setting is used, which
// side the cashier stands on, which accounts are set and whether a credit check is needed; the
// sums, currency and document links at the end are the same for all groups.
void fillWireLine(int group, TpdScsReportKassirBase *report, TpdPay *pay, TpdClassWireLine *line)
{
    TDMSession *session = report->GetSession();
    TpdSale *sale = pay->GetScsSale();
    std::unique_ptr<TpdScsReportKassirCurrency> setting;
    // Group 4 is between two employees, and an out flow reverses its direction. The flag turns
    // both the departments used to find the setting and the employees, which must change together.
    const bool swapped = group == 4 && isOutFlow(sale);
    if (group == 4) {
        // Stays empty when the payment has no cashier; the setting is then looked up with an empty
        // department on that side.
        TObjectID payPdr;
        if (TpdMol *mol = pay->Mol())
            payPdr = mol->GetPdrID();
        TObjectID first = payPdr, second = report->PdrID();
        if (swapped)
            std::swap(first, second);
        setting.reset(TpdScsReportKassirCurrency::CreateBySetting(session, pay->CurrencyID(), sale->FlowProcessInID(),
                                                                  first, second));
    } else {
        setting.reset(TpdScsReportKassirCurrency::CreateByCurrencyPdr(session, pay->CurrencyID(), report->PdrID()));
    }

    line->Analitic1 = group == 4 ? ScsOfficeSettingId(session, "ORG") : ScsOfficeSettingId(session, GroupOrgSetting[group]);
    line->AnaliticTable1 = OrgTable;
    if (group == 4) {
        // With report cashier 7 and payment cashier 9, the line has debit 7 and credit 9; for an
        // out flow it has debit 9 and credit 7.
        TObjectID debit = report->MolID(), credit = pay->MolID();
        if (swapped)
            std::swap(debit, credit);
        line->AnaliticD1 = debit;
        line->AnaliticTableD1 = EmployesTable;
        line->AnaliticK1 = credit;
        line->AnaliticTableK1 = EmployesTable;
    } else if (cashierOnDebit(group)) {
        line->AnaliticD1 = report->MolID();
        line->AnaliticTableD1 = EmployesTable;
    } else {
        line->AnaliticK1 = report->MolID();
        line->AnaliticTableK1 = EmployesTable;
    }
    // Only the groups 2, 3 and 4 take their accounts from the currency setting, and group 3 takes
    // them the other way round. For the other groups Dt and Kt are left as AddNew made them.
    if (group == 2 || group == 4) {
        line->Dt = setting->BalanceID();
        line->Kt = setting->BalanceObID();
    } else if (group == 3) {
        line->Kt = setting->BalanceID();
        line->Dt = setting->BalanceObID();
    }
    // Not the same set as cashierOnDebit: group 4 has a debit cashier too, but its fare sum goes
    // to PSum1.
    const bool onPSum5 = group == 0 || group == 2 || group == 5 || group == 7 || group == 9;
    (onPSum5 ? line->PSum5 : line->PSum1) = pay->PSumFare();
    // The groups 2, 3 and 4 have no credit check, so a search there would raise for payments that
    // are in order.
    if (group <= 1 || group >= 5)
        findCreditCheck(group, sale, pay, line);

    line->PSum2 = pay->GetChangeAmount();
    line->PSum3 = pay->Psum();
    line->Dat = report->DatBegin();
    line->PSum4 = report->Num();
    line->DocInId = report->GetID();
    line->DocLineInId = pay->GetID();
    line->CurrencyId = pay->CurrencyID();
    line->Kurs = pay->Kurs();
    line->Info1 = pay->AddInf();
    line->Info2 = group == 4 ? QStringLiteral("Без бланка") : shortNameOf(pay);
}

// Builds a single wire for the report: the head takes its process and id, then the payments of
// each group are read by a query and turned into lines. All lines are collected in memory first
// and handed over together at the end.
bool CreateWireFromReportKassir(TPDObject *document)
{
    std::unique_ptr<TpdScsReportKassirBase> held;
    TpdScsReportKassirBase *report = ScsDocumentAs(document, held);
    TDMSession *session = report->GetSession();
    TpdClassWire wire(session);
    wire.SetFlowProcessInID(report->FlowProcessInID());
    wire.DocInId = report->GetID();
    TpdClassWireLineList lines(session);
    for (int group = 0; group < WireGroups; ++group) {
        std::unique_ptr<TPDList> pays(TPDList::CreateBySQLFile(
            &TpdPayList::staticMetaObject, session, &TpdPay::staticMetaObject,
            QVariantList {QVariant::fromValue(report->GetID()), group},
            QStringList {QStringLiteral("ReportId"), QStringLiteral("TypeConst")}, QStringLiteral("CreateForWire")));
        // The payments are freed when their group is done, so a wire line must hold copied ids and
        // sums and no pointer into this list.
        for (int i = 0; i < pays->Count(); ++i) {
            auto *line = static_cast<TpdClassWireLine *>(lines.AddNew());
            fillWireLine(group, report, static_cast<TpdPay *>(pays->GetItem(i)), line);
        }
    }
    CloseToWireClass(&wire, &lines);
    return true;
}

// --- WriteOffSales, FillRem2 --------------------------------------------------------------------

bool WriteOffSales(TPDObject *document)
{
    std::unique_ptr<TpdScsReport> held;
    TpdScsReport *report = ScsDocumentAs(document, held);
    TDMSession *session = report->GetSession();
    // The same report id is tried first as a cashier report's and, if that finds no sales, as a
    // plain report's, so one procedure serves both kinds.
    std::unique_ptr<TpdSaleList> sales(TpdSaleSpList::CreateByReportKassirID(session, report->GetID()));
    if (sales->Count() == 0)
        sales.reset(TpdSaleList::CreateByReportID(session, report->GetID()));
    // Sales with number 0 or with ETicket 1 do not take part in the write-off. Going backwards
    // keeps the remaining indexes valid after DeleteAt.
    for (int i = sales->Count() - 1; i >= 0; --i) {
        TpdSale *sale = sales->GetItem(i);
        if (sale->Num() == 0 || sale->ETicket() == 1)
            sales->DeleteAt(i);
    }
    // Leaves before the processes are looked up, so a report with nothing to write off can be
    // closed even where they are not registered.
    if (sales->Count() == 0)
        return true;
    // The write-off answers a missing process by rolling the session back; inside the engine's
    // close that would end the close's own transaction, so the processes are asked for first and
    // a missing one stops the close like any other failure.
    const struct
    {
        const char *kod;
        const char *text;
    } processes[] = {
        {"10901", "Бизнес-процесс для документа списания на внутреннее подразделение автоматически по оформленным "
                  "бланкам не зарегистрирован"},
        {"11101", "Бизнес-процесс для документа списания на организацию автоматически по оформленным бланкам не "
                  "зарегистрирован"},
    };
    for (const auto &p : processes) {
        // Both processes are required once there is anything to write off, without looking at
        // which of them the sales will need.
        std::unique_ptr<TpdProcessIn> process(TpdProcessIn::CreateByKod(session, QString::fromLatin1(p.kod)));
        if (!process->HasID())
            throw EFWError(QString::fromUtf8(p.text));
    }
    sales->CreateWriteOffDocs(report->OrgID(), report->DatEnd());
    return true;
}

bool FillRem2(TPDObject *document)
{
    std::unique_ptr<TpdScsReport> held;
    TpdScsReport *report = ScsDocumentAs(document, held);
    TpdSaleList *sales = report->GetLines();
    for (int i = 0; i < sales->Count(); ++i) {
        TpdSale *sale = sales->GetItem(i);
        std::unique_ptr<TpdPayList> pays(TpdPayList::CreateBySaleID(report->GetSession(), &TpdPay::staticMetaObject, sale->GetID()));
        for (int j = 0; j < pays->Count(); ++j) {
            const QString info = static_cast<TpdPay *>(pays->GetItem(j))->AddInf();
            // Text already present in Rem2 is not added again, so payments with equal text add it
            // once and a repeated close adds nothing. With Rem2 "A" and the text "B" the result is
            // "A B."; the next run finds "B" and skips it.
            if (info.isEmpty() || sale->Rem2().contains(info))
                continue;
            sale->SetRem2(sale->Rem2() + QLatin1Char(' ') + info + QLatin1Char('.'));
            sale->Save();
        }
    }
    return true;
}

// --- executive accounts and proformas -----------------------------------------------------------

bool putAccountOnBalance(TPDObject *document, TTypeDK kind)
{
    std::unique_ptr<TpdScsSpAccount> held;
    TpdScsSpAccount *account = ScsDocumentAs(document, held);
    // Only the unpaid part goes on balance. An account of 1000 with 400 paid leaves 600, booked as
    // -600 for tdkDebet and as 600 for tdkCredit.
    const double rest = account->PSumWithNds() - account->OplPsumCurr();
    // The account's present control record id is passed in and the returned id is stored back, so
    // the account ends up linked to the record that PutOnBalance answers.
    const TObjectID record = PutOnBalance(kind, account->Contract(), account, account->MoneyControlID(),
                                          account->OrgId(), account->CurrencyId(),
                                          kind == TTypeDK::tdkDebet ? -rest : rest, account->Dat(),
                                          QString::number(account->Num(), 'f', 0), account->Info(), TDateTime(), 0, 0,
                                          0, TObjectID(), 0, 0, true);
    account->SetMoneyControlID(record);
    account->Save();
    return true;
}

bool CloseScsProforma(TPDObject *document)
{
    std::unique_ptr<TpdScsSpProforma> held;
    TpdScsSpProforma *proforma = ScsDocumentAs(document, held);
    TDMSession *session = proforma->GetSession();
    // Num is a floating value; the default number format would write 12345678 as 1.23457e+07, so
    // the text is made with fixed notation and no decimals.
    const QString numText = QString::number(proforma->Num(), 'f', 0);
    // A proforma under a contract gets a contract of its own below it, carrying the proforma's
    // sum, date and number. Without a contract this step is skipped and only the control record is
    // made.
    if (!proforma->ContractId().isNull() && proforma->ContractId().toInt() != 0) {
        std::unique_ptr<TpdContract> contract(new TpdContract(session));
        contract->SetParentId(proforma->ContractId());
        contract->SetPSumAccountPodtv(proforma->Summa());
        contract->SetCurrencyID(proforma->CurrencyId());
        contract->SetDat(proforma->Dat());
        contract->SetNumContract(numText);
        contract->SetModified(true);
        contract->Save();
        // From here the proforma points at the new contract instead of the parent, so this must
        // come after SetParentId and before the control record, which copies the contract id from
        // the proforma.
        proforma->SetContractId(contract->GetID());
        proforma->SaveKeepModified();
    }
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    record->SetCurrencyId(proforma->CurrencyId());
    record->SetFlowProcessInId(proforma->FlowProcessInID());
    // Takes the class from the object itself, not a fixed one, so a derived proforma class records
    // the table of its own mapper.
    record->SetTableName(tableOf(session, proforma->metaObject()));
    record->SetNumDoc(numText);
    record->SetOrgID(proforma->OrgPlatId());
    record->SetDatInvoice(proforma->Dat());
    record->SetPsumAccount(0);
    record->SetContractId(proforma->ContractId());
    record->SetInfo(proforma->DocInfo());
    record->SetTypeDKFull(TTypeDK::tdkDebet);
    record->SetModified(true);
    // Saved before its id is taken, because the proforma is linked to the record by that id and
    // then saved itself.
    record->Save();
    proforma->SetMoneyControlID(record->GetID());
    proforma->Save();
    return true;
}

// --- agent invoices -----------------------------------------------------------------------------

bool isCashType(TpdTypePay *type)
{
    return type && type->Kod() == QLatin1String("CA");
}

bool isCashShortName(TpdPay *pay)
{
    return shortNameOf(pay) == QLatin1String("CA");
}

// Evens out the invoice's cash: when the cash paid and the cash of the sales differ, an additional
// sale is made for the difference.
bool CreateAddDocument(TPDObject *document)
{
    std::unique_ptr<TpdScsSpAccountAgent> held;
    TpdScsSpAccountAgent *invoice = ScsDocumentAs(document, held);
    const TScsAgentCashRest rest = ScsAgentCashRest(invoice);
    TpdCurrency *currency = invoice->Currency();
    // Rounded to the currency before the test for zero, so a remainder that vanishes in rounding
    // makes no document. An invoice without a currency is tested unrounded.
    const double total = currency ? currency->RoundSum(std::fabs(rest.Difference)) : std::fabs(rest.Difference);
    if (total == 0)
        return true;
    TDMSession *session = invoice->GetSession();
    // The sale's total has lost its sign, so the direction of the difference is kept only by the
    // choice of process: cash paid in excess goes to one, a shortfall to the other.
    TpdProcessIn *process = rest.Difference > 0 ? GetScsFlowDopUslugi(session) : GetScsFlowKorrect(session);
    // The sale is already stored when it is returned; the pointer is held only to free the object.
    std::unique_ptr<TpdSaleSP> sale(ScsCreateAgentAddSale(invoice, rest.ReportID, total, process));
    return true;
}

// Makes one bank line for each payment line of the invoice, whatever its payment type, and ties it
// to the invoice's control record, so that record has to be set on the invoice beforehand.
bool CreateMoneyDocContract(TPDObject *document)
{
    std::unique_ptr<TpdScsSpAccountAgent> held;
    TpdScsSpAccountAgent *invoice = ScsDocumentAs(document, held);
    TpdScsAgentSpAccountLineOplataList *payments = invoice->LinesOplata();
    for (int i = 0; i < payments->Count(); ++i) {
        auto *payment = static_cast<TpdScsAgentSpAccountLineOplata *>(payments->GetItem(i));
        std::unique_ptr<TpdBankSrcContract> line(new TpdBankSrcContract(invoice->GetSession()));
        line->SetPsumIn(payment->PsumCurrOpl());
        line->SetCurrencyID(payment->CurrencyId());
        line->SetCourse(payment->Kurs());
        line->SetOrgID(invoice->OrgId());
        line->SetDat(payment->AddDat());
        line->SetMoneyControlId(invoice->MoneyControlID());
        line->SetModified(true);
        line->Save();
    }
    return true;
}

// --- registration -------------------------------------------------------------------------------

struct TCloseEntry
{
    const char *name;
    const char *caption;
    TPDClass cls;
    // A plain function pointer, which lambdas without captures convert to as well; the two account
    // entries in the table use this to fix their kind.
    bool (*proc)(TPDObject *);
};

// Keeps its name registered and reports success, so a close that lists this step goes on without
// changing the document.
bool doNothing(TPDObject *)
{
    return true;
}

} // namespace

TObjectID ScsOfficeSettingId(TDMSession *session, const char *key)
{
    return ScsGet<ScsId>(session, {key, ScsScope::Global});
}

// Compares the cash paid on the invoice with the cash of its sales. Each sale is loaded through
// its invoice line; a positive Difference means that more was paid than the sales account for.
TScsAgentCashRest ScsAgentCashRest(TpdScsSpAccountAgent *invoice)
{
    TDMSession *session = invoice->GetSession();
    TScsAgentCashRest rest;
    double paid = 0; // the cash paid on the invoice
    TpdScsAgentSpAccountLineOplataList *payments = invoice->LinesOplata();
    for (int i = 0; i < payments->Count(); ++i) {
        auto *payment = static_cast<TpdScsAgentSpAccountLineOplata *>(payments->GetItem(i));
        if (isCashType(payment->ScsTypePay()))
            paid += payment->Psum();
    }
    double soldAlone = 0; // the sales paid by one cash payment only
    double linesCash = 0; // the lines' own cash payments
    TpdFlowLineDatNumList *lines = invoice->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdScsSpAccountLine *>(lines->GetItem(i));
        std::unique_ptr<TpdSaleSP> sale(ScsLoadById<TpdSaleSP>(session, line->ScsSaleID()));
        // Overwritten on every line, so the report of the last line's sale remains. An invoice
        // without lines leaves the id as it was initialised.
        rest.ReportID = sale->GetReportID();
        TpdPayList *pays = sale->GetPayList();
        // Counted only when cash is the sale's sole payment, and then with the sale's PSumSpKomis,
        // not the payment's sum. Sales with several payments add nothing here.
        if (pays->Count() == 1 && isCashShortName(static_cast<TpdPay *>(pays->GetItem(0))))
            soldAlone += sale->PSumSpKomis();
        if (TpdPay *own = line->ScsPay(); own && isCashShortName(own))
            linesCash += own->Psum();
    }
    // With 500 paid, 300 from sales paid in cash alone and 150 from the lines' own payments, the
    // difference is 500 - 300 - 150 = 50, for which CreateAddDocument makes an additional sale.
    rest.Difference = paid - soldAlone - linesCash;
    return rest;
}

// Stores a sale for the total with one cash payment over the same amount and hands the object to
// the caller, who must free it. The process may be null; the sale is then saved without one.
TpdSaleSP *ScsCreateAgentAddSale(TpdScsSpAccountAgent *invoice, TObjectID reportId, double total,
                                 TpdProcessIn *process)
{
    TDMSession *session = invoice->GetSession();
    std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(session));
    sale->SetReportID(reportId);
    sale->SetCurFareID(invoice->CurrencyId());
    sale->SetPsumTotal(total);
    if (process)
        sale->SetFlowProcessInID(process->GetID());
    sale->SetStatus(1);
    // The invoice number is kept in the remark, which is how the added sale can be traced back to
    // its invoice.
    sale->SetRem(QString::number(invoice->Num(), 'f', 0));
    sale->SetPsumTotalReadOnly(total);
    sale->SetTax4(0);
    sale->SetTypeOplTxt(QStringLiteral("CA"));
    sale->SetModified(true);
    // The sale must be stored before the payment is filled, because the payment refers to it by
    // id.
    sale->Save();
    TpdPayList *pays = sale->GetPayList();
    // Reuses a payment if the sale already has one after saving, so that the total is not covered
    // twice; otherwise adds one.
    auto *pay = static_cast<TpdPay *>(pays->Count() > 0 ? pays->GetItem(0) : pays->AddNew());
    std::unique_ptr<TpdTypePay> cash(TpdTypePay::CreateByShortName(session, QStringLiteral("CA")));
    pay->SetScsSaleID(sale->GetID());
    pay->SetScsTypePayID(cash->GetID());
    pay->SetCurrencyID(sale->CurFareID());
    pay->SetPsum(total);
    // The payment is in the sale's own currency, so the rate is 1 and Psum and PSumFare are the
    // same amount.
    pay->SetKurs(1);
    pay->SetPSumFare(total);
    pay->SetModified(true);
    pay->Save();
    return sale.release();
}

void RegisterScsOfficeCloseProcs()
{
    // The class given here need not be the one a procedure works with: CreateWireFromReportKassir
    // is registered for TpdScsReport and converts its document to TpdScsReportKassirBase itself.
    const TCloseEntry entries[] = {
        {"CreateCCChecks", "Создание кредитных чеков", &TpdScsReportKassir::staticMetaObject, CreateCCChecks},
        {"WriteOffSales", "Списание бланков", &TpdScsReport::staticMetaObject, WriteOffSales},
        {"CloseAccountCreditMoney", "Поставить на баланс возврат", &TpdScsSpAccount::staticMetaObject,
         [](TPDObject *d) { return putAccountOnBalance(d, TTypeDK::tdkCredit); }},
        {"CloseAccount", "Поставить на баланс продажу", &TpdScsSpAccount::staticMetaObject,
         [](TPDObject *d) { return putAccountOnBalance(d, TTypeDK::tdkDebet); }},
        {"FillOrgPdrKas", "Заполнение кассира, подразделения и организация", &TpdScsReportKassir::staticMetaObject,
         FillOrgPdrKas},
        {"CheckSaldo", "Проверка сальдо", &TpdScsReportKassir::staticMetaObject, CheckSaldo},
        {"FillRem2", "Фин. документы для реестра", &TpdScsReport::staticMetaObject, FillRem2},
        {"CreateWireFromReportKassir", "Создание проводки", &TpdScsReport::staticMetaObject, CreateWireFromReportKassir},
        {"CloseScsProforma", "Создание задолженности", &TpdScsSpProforma::staticMetaObject, CloseScsProforma},
        {"CreateRefundRKO", "Создание расходного касс. ордера", &TpdScsReportKassir::staticMetaObject, CreateRefundRKO},
        {"FillMoneyKassir", "Расчет остатков", &TpdScsReportKassir::staticMetaObject, FillMoneyKassir},
        {"CreateAgentCCChecks", "Создание чеков", &TpdScsSpAccountAgent::staticMetaObject, doNothing},
        {"CreateAddDocument", "Создание дополнительного документа", &TpdScsSpAccountAgent::staticMetaObject,
         CreateAddDocument},
        {"CreateMoneyDocContract", "Создание линий банковской выписки", &TpdScsSpAccountAgent::staticMetaObject,
         CreateMoneyDocContract},
    };
    TFlowCloseFactory *factory = TFlowCloseFactory::Instance();
    for (const TCloseEntry &e : entries) {
        const QString name = QString::fromLatin1(e.name);
        // A name that is already registered is left alone, so the registration can be called again
        // and an earlier procedure under the same name stays in force.
        if (factory->FindItem(name))
            continue;
        // Copied out because the table is local and gone after this method returns; the lambda may
        // keep the function pointer but no reference to the entry.
        bool (*proc)(TPDObject *) = e.proc;
        // The cancel flag and the process id are not read: a procedure stops the close by raising.
        factory->RegisterProc(
            name, [proc](TPDObject *document, TObjectID, bool &) { return proc(document); },
            QString::fromUtf8(e.caption), e.cls, QStringLiteral("$Revision:1.0$"));
    }
}
