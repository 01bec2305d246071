// The close and open procedures of the enterprise side of the finance desk.
#include "fin_desk_ent_procs.h"
#include "fin_desk_doc_as.h"
#include "fin_desk_ent_export.h"

#include <finance/model/fin_account.h>
#include <finance/model/fin_account_sale.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_ent_accounts_doc.h>
#include <finance/model/fin_ent_accounts_line.h>
#include <finance/model/fin_ent_contract.h>
#include <finance/model/fin_ent_order.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_proforma.h>
#include <finance/model/fin_salary.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_out.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>

#include <algorithm>

#include <cmath>
#include <memory>

namespace {

const char *const RevisionEnt = "$Revision:1.0$";

const char *const AccountPaid = "Невозможно возобновить работу с документом. По счету была оплата";
const char *const InvoicePaid = "По счёту была оплата. Возобновить работу с документом невозможно";

[[noreturn]] void refuseWith(const char *text)
{
    throw EFWError(QString::fromUtf8(text));
}

using findesk::DocumentAs;

// A document number as the user reads it: no decimals when it is whole.
QString numberText(double num)
{
    // 125.0 becomes "125" and 12.5 stays "12.5". A whole number goes through a 64-bit integer, so
    // a long one is not written in exponent form.
    return num == std::floor(num) ? QString::number(qint64(num)) : QString::number(num);
}

QString dateText(TDateTime date)
{
    return date.isNull() ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Loads the debt-control record by its id, or answers a new unsaved one when the id is null. The
// caller owns the record, never gets a null pointer and can tell an unsaved record by HasID.
std::unique_ptr<TpdMoneyControl> loadRecord(TDMSession *session, TObjectID id)
{
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    if (!id.isNull())
        record->Load(id);
    return record;
}

// ---- accounts for work ---------------------------------------------------------------------------

bool CloseAccountsDocBn(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinEntAccountsDocBn> held;
    TpdFinEntAccountsDocBn *doc = DocumentAs(document, held);
    const QString num = numberText(doc->Num());
    // The sum goes in negative because this is a debit entry, the same sign CloseAccountSale uses:
    // an account for 500 is put on as -500. The document text is the series and the number, so
    // series AB and number 125 give "AB 125".
    const TObjectID record =
        PutOnBalance(TTypeDK::tdkDebet, doc->Contract(), doc, doc->MoneyControlId(), doc->OrgId(),
                     GetNdeCurrencyID(doc->GetSession()), -doc->PsumSNds(), doc->Dat(),
                     doc->BlankSerie() + QLatin1Char(' ') + num, num + QLatin1Char(' ') + dateText(doc->Dat()),
                     TDateTime(), 0, 0, doc->X(), TObjectID(), 0, 0, true);
    // The answered id is stored in the account, as OpenAccountsDocBn finds the record again only
    // through it.
    doc->SetMoneyControlId(record);
    doc->Save();
    return true;
}

// A payment that holds the record refuses before the account loses its link, so the account
// stays closed with its debt.
void OpenAccountsDocBn(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinEntAccountsDocBn> held;
    TpdFinEntAccountsDocBn *doc = DocumentAs(document, held);
    std::unique_ptr<TpdMoneyControl> record = loadRecord(doc->GetSession(), doc->MoneyControlId());
    if (!record->CanRemoveFromBalance())
        refuseWith(AccountPaid);
    doc->SetMoneyControlId(TObjectID());
    doc->Save();
    if (!record->RemoveFromBalance(doc->Contract()))
        refuseWith(AccountPaid);
}

// ---- received and issued invoices ------------------------------------------------------------------

void putInvoiceOnBalance(TPDObject *document, TTypeDK kind, double sign)
{
    std::unique_ptr<TpdFinAccount> held;
    TpdFinAccount *doc = DocumentAs(document, held);
    // Both invoice kinds share this path; kind and sign are the whole difference. For an invoice
    // of 1200, CloseEntAccount passes 1 and puts 1200 on as a credit, while CloseAccountSale
    // passes -1 and puts -1200 on as a debit. The invoice's current record id goes in and the
    // answered one is stored back.
    const TObjectID record = PutOnBalance(kind, nullptr, doc, doc->MoneyControlID(), doc->OrgFilter(),
                                          doc->CurrencyId(), sign * doc->PsumWithNds(), doc->Dat(), doc->NumReg(),
                                          doc->Rem(), TDateTime(), 0, 0, 0, TObjectID(), 0, 0, true);
    doc->SetMoneyControlID(record);
    doc->Save();
}

bool CloseEntAccount(TPDObject *document, TObjectID, bool &)
{
    putInvoiceOnBalance(document, TTypeDK::tdkCredit, 1);
    return true;
}

bool CloseAccountSale(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinAccountSale> held;
    // held stays alive in this scope, so a document loaded here remains valid through the whole of
    // putInvoiceOnBalance.
    putInvoiceOnBalance(DocumentAs(document, held), TTypeDK::tdkDebet, -1);
    return true;
}

bool CloseChek(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinAccount> held;
    TpdFinAccount *doc = DocumentAs(document, held);
    // The wire date must be set and may not be earlier than the invoice date. Just the days are
    // compared, so a wire time of 09:00 passes against an invoice time of 17:00 on the same day.
    if (doc->DatWire().isNull() || doc->DatWire().toDate() < doc->Dat().toDate())
        refuseWith("Неправильное заполнение дат");
    return true;
}

// Takes the document's record off the balance. A payment that holds the record refuses first,
// with the document and its link unchanged.
template<class Doc>
void takeOffBalance(Doc *doc)
{
    std::unique_ptr<TpdMoneyControl> record = loadRecord(doc->GetSession(), doc->MoneyControlID());
    if (!record->CanRemoveFromBalance())
        refuseWith(InvoicePaid);
    // The id is kept because the link is cleared and saved before the record is taken off. If
    // RemoveFromBalance then refuses, the link is put back and saved again, so the refusal leaves
    // the document linked as before.
    const TObjectID kept = doc->MoneyControlID();
    doc->SetMoneyControlID(TObjectID());
    doc->Save();
    if (!record->RemoveFromBalance(nullptr)) {
        doc->SetMoneyControlID(kept);
        doc->Save();
        refuseWith(InvoicePaid);
    }
}

void OpenEntAccount(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinAccount> held;
    takeOffBalance(DocumentAs(document, held));
}

// ---- salary accruals ----------------------------------------------------------------------------

bool CloseFinSalary(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinSalary> held;
    TpdFinSalary *salary = DocumentAs(document, held);
    // Calculate has to run before the accrual goes on the balance, because PutSalaryOnBalance
    // reads PSumFin; in the other order the record would get the sum from before the calculation.
    salary->Calculate();
    salary->Save();
    PutSalaryOnBalance(salary);
    return true;
}

void OpenFinSalary(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinSalary> held;
    takeOffBalance(DocumentAs(document, held));
}

// ---- proformas --------------------------------------------------------------------------------

bool CloseProforma(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinProforma> held;
    TpdFinProforma *proforma = DocumentAs(document, held);
    // A proforma that still has a link gets its own record loaded and refilled; without a link a
    // new record is made, and its id is stored in the proforma after the save below.
    std::unique_ptr<TpdMoneyControl> record = loadRecord(proforma->GetSession(), proforma->MoneyControlID());
    record->SetCurrencyId(proforma->CurrencyId());
    record->SetFlowProcessInId(proforma->FlowProcessInID());
    record->SetNumDoc(numberText(proforma->Num()));
    record->SetOrgID(proforma->OrgPlatId());
    record->SetDatInvoice(proforma->Dat());
    // A proforma is recorded with a zero sum, whatever its own amount, whereas the invoices pass
    // theirs to PutOnBalance.
    record->SetPsumAccount(0);
    record->SetContractId(proforma->ContractId());
    record->SetInfo(proforma->Info());
    record->SetTypeDKFull(TTypeDK::tdkDebet);
    record->Save();
    proforma->SetMoneyControlID(record->GetID());
    proforma->Save();
    return true;
}

void OpenProforma(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinProforma> held;
    TpdFinProforma *proforma = DocumentAs(document, held);
    TDMSession *session = proforma->GetSession();
    std::unique_ptr<TpdMoneyControl> record = loadRecord(session, proforma->MoneyControlID());
    proforma->SetMoneyControlID(TObjectID());
    proforma->Save();
    // The proforma had no stored record, so there is nothing to delete and the open succeeds.
    if (!record->HasID())
        return;
    // The session outlives this call, so its flag is remembered and put back whether the delete
    // succeeds or throws a std::exception. The user then sees the one text below instead of the
    // exception's own.
    const bool quiet = session->QuietErrors;
    session->QuietErrors = true;
    try {
        record->Delete();
    } catch (const std::exception &) {
        session->QuietErrors = quiet;
        refuseWith("По данной проформе проведена операция");
    }
    session->QuietErrors = quiet;
}

// ---- enterprise contracts -------------------------------------------------------------------------

// The finance contract of an enterprise contract, made on its first close and brought up to
// date on every later one.
bool CreateContractParented(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinEntContract> held;
    TpdFinEntContract *entContract = DocumentAs(document, held);
    TDMSession *session = entContract->GetSession();
    std::unique_ptr<TpdContract> contract(new TpdContract(session));
    // A linked contract is loaded and then overwritten field by field, so closing again updates
    // the same contract; without the load a second one would be saved.
    if (!entContract->ContractId().isNull())
        contract->Load(entContract->ContractId());
    contract->SetCurrencyID(GetNdeCurrencyID(session));
    contract->SetDat(entContract->DatBeg());
    contract->SetDatBeg(entContract->DatBeg());
    contract->SetNum(entContract->Num());
    contract->SetNumContract(entContract->NumContract());
    contract->SetDatEnd(entContract->DatEnd());
    contract->SetOrgKontrID(entContract->OrgId());
    contract->SetRem(entContract->FlowProcessName());
    contract->SetFormulaOrg(QStringLiteral("Покупатель"));
    contract->SetModified(true);
    contract->Save();
    // Read after Save, when a new contract has its id. Storing it here is what lets the next close
    // find this contract.
    entContract->SetContractId(contract->GetID());
    entContract->Save();
    return true;
}

// ---- mutual offset ----------------------------------------------------------------------------

// The offsetting money document of one line: of the record's direction, with one line bound to
// the record for at most what the budget of that direction still allows; closed through its own
// process. The source line takes the record's article. Answers the amount.
double offsetLine(TpdFinMoneyDoc2 *source, TpdFinMoneyLine2Org *line, TpdMoneyControl *record, double &positive,
                  double &negative)
{
    TDMSession *session = source->GetSession();
    // Read once, before the new line is bound to the record. Its sign decides the process of the
    // new document, the side of the line that is filled and the budget that is used up.
    const double remainder = record->PsumOst();
    std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2(session));
    doc->SetFlowProcessInID(remainder > 0 ? GetFinMoneyDocIn(session) : GetFinMoneyDocOut(session));
    doc->SetNum(doc->GetNextNum());
    doc->SetDat(GetDateWork(session));
    // This link marks the document as made by the offset: OpenMoneyDoc2Vz finds it by this field,
    // and CanOpenFinMoneyDoc refuses to open it while the field is set.
    doc->SetParentDocId(source->GetID());
    doc->SetStatus(1);
    doc->SetOrgId(source->OrgId());
    doc->SetCurrencyId(source->CurrencyId());
    doc->TypeOpl()->SetValueIndex(source->TypeOpl()->ValueIndex());
    doc->SetFinArticleID(source->FinArticleID());
    if (TpdMol *mol = GetCurrentMol(session); mol && mol->HasID())
        doc->SetMolTgtId(mol->GetID());
    doc->SetOrgSobstvID(record->OrgSobstvID());
    doc->SetDistrib(QStringLiteral("T"));
    doc->SetModified(true);
    doc->Save();

    // The procedure gives the line its article itself.
    doc->LineMode = 3;
    auto *offset = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
    offset->SetCurrencyId(doc->CurrencyId());
    offset->SetOrgId(doc->OrgId());
    offset->TypeOpl()->SetValueIndex(doc->TypeOpl()->ValueIndex());
    offset->SetLoading(true);
    offset->SetCourse(source->Course());
    offset->SetLoading(false);
    offset->SetFinArticleID(source->FinArticleID());
    offset->SetMoneyControlId(record->GetID());
    double amount;
    // The amount is cut to the budget left, but the budget falls by the whole remainder. With 20
    // left and a remainder of 50 the amount is 20 and the budget becomes -30; zero or less is the
    // sign by which CreateMoneyDoc2Vz skips later lines of that side.
    if (remainder > 0) {
        amount = std::min(std::abs(remainder), positive);
        offset->SetPsumOut(amount);
        positive -= std::abs(remainder);
    } else {
        amount = std::min(std::abs(remainder), negative);
        offset->SetPsumIn(amount);
        negative -= std::abs(remainder);
    }
    // The document holds this one line, so its sum is the line's amount.
    doc->SetPsum(amount);
    offset->Save();
    doc->LineMode = 0;
    doc->Save();
    doc->Recalc();
    doc->UpdatePsumDoc();
    doc->CloseDoc();
    doc->Save();

    // The record still has its own article at this point; the caller replaces it afterwards with
    // the source document's. Keeping the old one in the line lets OpenMoneyDoc2Vz put it back.
    line->SetFinArticleID(record->ArticleID());
    line->Save();
    return amount;
}

// Offsets the debts of the document's lines against each other: as much of the positive
// remainders as the negative ones cover, one money document per line.
bool CreateMoneyDoc2Vz(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *source = DocumentAs(document, held);
    TpdFlowLineDatNumList *lines = source->GetLines();
    double above = 0;
    double below = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        TpdMoneyControl *record = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i))->MoneyControl();
        const double remainder = record ? record->PsumOst() : 0;
        (remainder > 0 ? above : below) += remainder > 0 ? remainder : std::abs(remainder);
    }
    // Each side may offset at most the smaller total, so both give up the same amount. Remainders
    // of 100, 50 and -120 make 150 above and 120 below, so each budget is 120: the positive lines
    // then take 100 and 20, the negative one 120.
    double positive = std::min(above, below);
    double negative = positive;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        TpdMoneyControl *record = line->MoneyControl();
        if (!record || !record->HasID())
            continue;
        // A side whose budget is used up makes no further documents. In the case above a fourth
        // line with a remainder of 10 would be passed over, the positive budget being at -30 by
        // then.
        if ((line->PSumOst() > 0 && positive <= 0) || (line->PSumOst() < 0 && negative <= 0))
            continue;
        // The id and the side are taken before offsetLine runs, since the new document's line can
        // change the remainder, and a debt offset in full would no longer be above zero.
        const TObjectID recordId = record->GetID();
        const bool positiveSide = record->PsumOst() > 0;
        offsetLine(source, line, record, positive, negative);
        // The record as the new document's line left it.
        record->Load(recordId);
        record->TypeOpl()->SetValueIndex(source->TypeOpl()->ValueIndex());
        if (positiveSide)
            record->SetX(1);
        record->SetArticleID(source->FinArticleID());
        record->Save();
    }
    return true;
}

// Every money document the offset made is reopened and deleted; the lines' records take the
// lines' articles back.
void OpenMoneyDoc2Vz(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *source = DocumentAs(document, held);
    TDMSession *session = source->GetSession();
    std::unique_ptr<TPDList> made(TPDList::CreateByFilter(
        session, {QVariant::fromValue(source->GetID())}, {QStringLiteral("ParentDocId")},
        &TpdFinMoneyDoc2::staticMetaObject, &TpdFinMoneyDoc2List::staticMetaObject));
    for (int i = 0; i < made->Count(); ++i) {
        auto *doc = static_cast<TpdFinMoneyDoc2 *>(made->Item(i));
        // Both links are cleared and saved before OpenDoc, because CanOpenFinMoneyDoc refuses a
        // document that has either of them. The save matters when that procedure loads the
        // document by its id instead of getting this object.
        doc->SetParentDocId(TObjectID());
        doc->SetDocIDPay(TObjectID());
        doc->Save();
        doc->OpenDoc();
        doc->Delete();
    }
    TpdFlowLineDatNumList *lines = source->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        if (TpdMoneyControl *record = line->MoneyControl(); record && record->HasID()) {
            // The line holds the article the record had before the offset, as offsetLine stored it
            // there.
            record->SetArticleID(line->FinArticleID());
            record->Save();
        }
    }
}

// ---- money documents and orders -------------------------------------------------------------------

void CanOpenFinMoneyDoc(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    // Either link is enough to refuse. The documents of a mutual offset have ParentDocId set, so
    // they are undone by opening the offset itself, which clears the links first.
    if (!doc->ParentDocId().isNull() || !doc->DocIDPay().isNull())
        refuseWith("Документ не может быть открыт - он создан автоматически");
}

void OpenFinOrder(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinEntOrder> held;
    TpdFinEntOrder *order = DocumentAs(document, held);
    TpdFinEntAccountsLineList *lines = order->GetOrderLines();
    // The first line already taken into an account is enough to refuse; an order without lines
    // opens.
    for (int i = 0; i < lines->Count(); ++i)
        if (!lines->GetItem(i)->DocId().isNull())
            refuseWith("Линии документа включены в счет.");
}

// ---- posting invoices into primary documents ------------------------------------------------------

// The target process of an export: the out-procedure row's, loaded by its id when the engine
// gives only that.
TObjectID targetProcess(TDMSession *session, TObjectID outId, TpdProcessOut *out)
{
    // loaded lives to the end of the function, so out may point into it while the process id is
    // read. A row passed in is used as it is and not loaded again.
    std::unique_ptr<TpdProcessOut> loaded;
    if (!out && !outId.isNull()) {
        loaded.reset(new TpdProcessOut(session));
        loaded->Load(outId);
        out = loaded.get();
    }
    return out && out->HasID() ? out->ProcessInID() : TObjectID();
}

// One primary document per invoice, one detail per finance article of its lines.
template<class TInvoice, class TExporter>
TObjectID exportInvoice(TDMSession *session, const QString &, TPDObject *, TObjectID documentId, TObjectID outId,
                        TpdProcessOut *out)
{
    // The invoice is loaded by its id as TInvoice, not taken from the document argument. It has to
    // stay alive while CreatePrimaryDocs works through its line list.
    std::unique_ptr<TInvoice> invoice(new TInvoice(session));
    invoice->Load(documentId);
    if (!invoice->HasID())
        throw EFWError(QStringLiteral("Не найден счет ") + QString::number(documentId.toInt()));
    // FinArticleID is the key that divides the lines into details: three lines, two of them with
    // the same article, give two details, each filled by TExporter from its own subgroup.
    TExportFlowProcess::CreatePrimaryDocs<TExporter>(session, invoice->AccountLineList(), QString(),
                                                     QStringLiteral("FinArticleID"),
                                                     targetProcess(session, outId, out), false);
    return invoice->GetID();
}

// ---- registration -------------------------------------------------------------------------------

template<class TFactory, class TProc>
void registerProc(TFactory *factory, const char *name, TProc proc, const char *caption, TPDClass cls)
{
    const QString n = QString::fromLatin1(name);
    // A name already in the factory is left alone, so the first registration stays and calling
    // RegisterFinDeskEntProcs again adds nothing.
    if (!factory->FindItem(n))
        factory->RegisterProc(n, typename TFactory::Proc(proc), QString::fromUtf8(caption), cls,
                              QString::fromLatin1(RevisionEnt));
}

} // namespace

void PutSalaryOnBalance(TpdFinSalary *salary)
{
    // The accrual goes on as a credit with its sum unchanged, like a received invoice. Where the
    // invoices pass their organisation it passes a null id, and its OrgId goes in further along
    // instead.
    const TObjectID record =
        PutOnBalance(TTypeDK::tdkCredit, nullptr, salary, salary->MoneyControlID(), TObjectID(),
                     salary->CurrencyId(), salary->PSumFin(), salary->DatEnd(), numberText(salary->Num()),
                     TpdFinSalary::PeriodText(salary->Dat(), true), TDateTime(), 0, 0, 0, salary->OrgId(), 0, 0,
                     true);
    salary->SetMoneyControlID(record);
    salary->Save();
}

void RegisterFinDeskEntProcs()
{
    const TPDClass salary = &TpdFinSalary::staticMetaObject;
    const TPDClass account = &TpdFinAccount::staticMetaObject;
    const TPDClass accountSale = &TpdFinAccountSale::staticMetaObject;
    const TPDClass accountsBn = &TpdFinEntAccountsDocBn::staticMetaObject;
    const TPDClass moneyDoc2 = &TpdFinMoneyDoc2::staticMetaObject;
    const TPDClass order = &TpdFinEntOrder::staticMetaObject;
    const TPDClass proforma = &TpdFinProforma::staticMetaObject;
    const TPDClass entContract = &TpdFinEntContract::staticMetaObject;

    TFlowCloseFactory *close = TFlowCloseFactory::Instance();
    registerProc(close, "CloseFinSalary", CloseFinSalary, "Начисление ЗП", salary);
    registerProc(close, "CloseEntAccount", CloseEntAccount, "Поставить на баланс кредитора", account);
    registerProc(close, "CloseAccountSale", CloseAccountSale, "Поставить на баланс дебетора", accountSale);
    registerProc(close, "CreateContractParented", CreateContractParented, "Создание договора", entContract);
    registerProc(close, "CreateMoneyDoc2Vz", CreateMoneyDoc2Vz, "Взаимозачет", moneyDoc2);
    registerProc(close, "CloseAccountsDocBn", CloseAccountsDocBn, "Задолженность по счетам клиентов", accountsBn);
    registerProc(close, "CloseChek", CloseChek, "Проверить даты", account);
    registerProc(close, "CloseProforma", CloseProforma, "Поставить на баланс", proforma);

    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    // Each instance of the template pairs the invoice class to load with the exporter that reads
    // it, and so gives the factory a function of its own.
    registerProc(exports, "ExportAccount", exportInvoice<TpdFinAccountBy, TExportAccount>, "П/Д по счету поставщика",
                 account);
    registerProc(exports, "ExportAccountSale", exportInvoice<TpdFinAccountSale, TExportAccountSale>,
                 "П/Д по счету клиенту", accountSale);

    TFlowOpenFactory *open = TFlowOpenFactory::Instance();
    registerProc(open, "OpenFinSalary", OpenFinSalary, "Задолженность по начислению з/п", salary);
    registerProc(open, "OpenEntAccount", OpenEntAccount, "Снять с баланса", account);
    // The factories are separate, so one name can stand for a different function in each: here and
    // on the next line the open procedure takes the name of the close procedure it undoes.
    registerProc(open, "CreateMoneyDoc2Vz", OpenMoneyDoc2Vz, "Взаимозачет", moneyDoc2);
    registerProc(open, "CloseAccountsDocBn", OpenAccountsDocBn, "Задолженность по счетам клиентов", accountsBn);
    registerProc(open, "CanOpenFinMoneyDoc", CanOpenFinMoneyDoc, "Открытие фин. документов", moneyDoc2);
    registerProc(open, "OpenProforma", OpenProforma, "Снять с баланса", proforma);
    registerProc(open, "OpenFinOrder", OpenFinOrder, "Проверить линии в счете", order);
}
