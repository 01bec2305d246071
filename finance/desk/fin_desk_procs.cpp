// The close and open procedures of the finance documents.
#include "fin_desk_procs.h"
#include "fin_desk_doc_as.h"

#include <finance/model/fin_bank.h>
#include <finance/model/fin_kassir_doc.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_money_doc2_kinds.h>
#include <finance/model/fin_money_fine.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_pd_money_oborot.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>

#include <cmath>
#include <memory>

namespace {

const char *const Revision10 = "$Revision:1.0$";
const char *const Revision11 = "$Revision:1.1$";

const char *const PenaltyDocClosed = "Документ по пени закрыт. Возобновление невозможно.";
const char *const ReopenImpossible = "Возобновление работы невозможно.";

[[noreturn]] void refuse(const QString &text)
{
    throw EFWError(text);
}

using findesk::DocumentAs;

} // namespace

std::unique_ptr<TpdFinMoneyDoc2> FinDeskReloadAsProcessClass(TpdFinMoneyDoc2 *doc, TObjectID processId)
{
    TDMSession *session = doc->GetSession();
    TPDClass cls = doc->metaObject();
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(session));
    process->Load(processId);
    if (process->HasID()) {
        const TPDClass named = FindPDClass(process->PDSClass());
        if (named && named->inherits(&TpdFinMoneyDoc2::staticMetaObject))
            cls = named;
    }
    return std::unique_ptr<TpdFinMoneyDoc2>(
        static_cast<TpdFinMoneyDoc2 *>(TPDObject::CreateById(cls, session, doc->GetID())));
}

namespace {

// The id of the object a setting names; 0 when it names none.
TObjectID settingId(TPDObject *object)
{
    return object ? object->GetID() : TObjectID();
}

double roundByCurrency(TpdCurrency *currency, double value)
{
    return currency && currency->HasID() ? fwRoundTo(currency->RoundTo(), value) : value;
}

// Floating sums compare as the model stores them: to 6 decimals.
bool sameSum(double a, double b)
{
    return fwRoundTo(6, a) == fwRoundTo(6, b);
}

// ---- turnover rows of the statements --------------------------------------------------------------

// Deletes every stored turnover row of the statement; the statement's own list is emptied.
void deleteTurnoverRows(TpdFinMoneyDoc *doc)
{
    doc->MoneyOborotList()->Clear();
    std::unique_ptr<TpdFinMoneyOborotList> stored(TpdFinMoneyOborotList::CreateByDoc(doc->GetSession(), doc->GetID()));
    stored->DeleteAllAndSave();
}

// Unlinks every line from its turnover row, saves the lines, then deletes the rows.
void clearTurnover(TpdFinMoneyDoc *doc)
{
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i)
        lines->GetItem(i)->SetMoneyOborotID(TObjectID());
    lines->SaveAll();
    deleteTurnoverRows(doc);
}

enum class TSide { In, Out };
enum class TPerson { Source, Target };

// A new row of the statement's turnover list with the statement's values and the person's.
TpdFinMoneyOborot *appendTurnoverRow(TpdFinMoneyDoc *doc, TPerson person, TSide side, double sum)
{
    auto *row = static_cast<TpdFinMoneyOborot *>(doc->MoneyOborotList()->AddNew());
    row->SetPrOborot(1);
    row->SetDat(doc->DatWire());
    row->SetCurrencyID(doc->CurrencyId());
    row->SetDocId(doc->GetID());
    if (person == TPerson::Source) {
        row->SetMolId(doc->MolSrcId());
        row->SetStatusMol(doc->MolSrcStatus());
        row->SetPdrId(doc->PdrSrcId());
    } else {
        row->SetMolId(doc->MolTgtId());
        row->SetStatusMol(doc->MolTgtStatus());
        row->SetPdrId(doc->PdrTgtId());
    }
    if (side == TSide::In)
        row->SetPsumIn(sum);
    else
        row->SetPsumOut(sum);
    // Owner and change time are the stamps of the save: the closing user and time, as the
    // statement gets them in the same close.
    row->Save();
    return row;
}

// One row per line, of the source person, carrying the line's sum of the side.
void writeLineTurnover(TPDObject *document, TSide side)
{
    std::unique_ptr<TpdFinMoneyDoc> held;
    TpdFinMoneyDoc *doc = DocumentAs(document, held);
    clearTurnover(doc);
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        TpdFinMoneyOborot *row = appendTurnoverRow(doc, TPerson::Source, side,
                                                   side == TSide::In ? line->PsumIn() : line->PsumOut());
        line->SetMoneyOborotID(row->GetID());
    }
    lines->SaveAll();
    doc->MoneyOborotList()->SaveAll();
}

// The statement's sum leaves (enters) the source person; a target person who takes the money
// on account gets the opposite row.
void writeHeaderTurnover(TPDObject *document, TSide sourceSide)
{
    std::unique_ptr<TpdFinMoneyDoc> held;
    TpdFinMoneyDoc *doc = DocumentAs(document, held);
    deleteTurnoverRows(doc);
    appendTurnoverRow(doc, TPerson::Source, sourceSide, doc->Psum());
    if (doc->MolTgtStatus() == 1)
        appendTurnoverRow(doc, TPerson::Target, sourceSide == TSide::In ? TSide::Out : TSide::In, doc->Psum());
    doc->MoneyOborotList()->SaveAll();
}

// ---- penalties ----------------------------------------------------------------------------------

struct TPayment
{
    TObjectID lineId;
    TObjectID orgId;
    TObjectID currencyId;
    TObjectID contractId;
    TDateTime datOpl;
    double psumOpl = 0;
};

// The penalty line of a payment of the record (of no record when none is given): the days
// from the record's penalty date to the payment, the penalty and its cap by the record's rates,
// each sum rounded to the digits of the line's currency.
std::unique_ptr<TpdFinMoneyFineLine> newPenaltyLine(TDMSession *session, const TPayment &payment,
                                                    TpdMoneyControl *record)
{
    std::unique_ptr<TpdFinMoneyFineLine> line(new TpdFinMoneyFineLine(session));
    line->SetOrgId(payment.orgId);
    line->SetCurrencyId(payment.currencyId);
    line->SetContractId(payment.contractId);
    line->SetMoneyDocContractId(payment.lineId);
    const TDateTime fineFrom = record ? record->FineDatEnd() : TDateTime();
    const double fine = record ? record->Fine() : 0;
    const double fineMax = record ? record->FineMax() : 0;
    if (record)
        line->SetMoneyControlId(record->GetID());
    line->SetDatFineBeg(fineFrom);
    line->SetFine(fine);
    line->SetDatOpl(payment.datOpl);
    TpdCurrency *currency = line->Currency();
    const double psumOpl = roundByCurrency(currency, payment.psumOpl);
    line->SetPsumOpl(psumOpl);
    double days = 0;
    if (!fineFrom.isNull())
        days = std::max(0.0, std::floor(payment.datOpl.value) - std::floor(fineFrom.value));
    line->SetFineDay(days);
    const double cap = roundByCurrency(currency, fineMax * psumOpl * days / 100);
    double penalty = roundByCurrency(currency, psumOpl * fine * days / 100);
    line->SetPsumFineMax(cap);
    if (cap != 0 && cap < penalty)
        penalty = cap;
    line->SetPsumFine(penalty);
    return line;
}

// Puts the line into the penalty document and brings the document's totals up to date.
void addToPenaltyDoc(TpdFinMoneyFineLine *line, TpdFinMoneyFineDoc *penaltyDoc)
{
    line->SetDocId(penaltyDoc->GetID());
    line->Save();
    penaltyDoc->FreeLines();
    penaltyDoc->Recalc();
    penaltyDoc->Save();
}

// The record the payment settles, none when the line pays none.
TpdMoneyControl *recordOf(TObjectID recordId, std::unique_ptr<TpdMoneyControl> &holder, TDMSession *session)
{
    if (recordId.isNull())
        return nullptr;
    holder.reset(new TpdMoneyControl(session));
    holder->Load(recordId);
    return holder->HasID() ? holder.get() : nullptr;
}

bool CloseFinMoneyDoc2Org4FineLine(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    TDMSession *session = doc->GetSession();
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        std::unique_ptr<TpdMoneyControl> recordHolder;
        TpdMoneyControl *record = recordOf(line->StoredMoneyControlId(), recordHolder, session);
        if (!record || record->IdAccount().isNull())
            continue;
        std::unique_ptr<TpdFinMoneyFineDoc> penaltyDoc(TpdFinMoneyFineDoc::CreateByDocId(session, record->IdAccount()));
        if (!penaltyDoc)
            continue;
        const TPayment payment{line->GetID(), line->OrgId(), line->CurrencyId(), line->ContractId(), doc->Dat(),
                               line->PsumCur()};
        std::unique_ptr<TpdFinMoneyFineLine> fineLine(newPenaltyLine(session, payment, record));
        addToPenaltyDoc(fineLine.get(), penaltyDoc.get());
    }
    return true;
}

// A line whose invoice has no penalty document gets no penalty line; the next lines are still
// handled. A line without record gets a penalty line of no document.
bool CloseFinMoneyDoc4FineLine(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc> held;
    TpdFinMoneyDoc *doc = DocumentAs(document, held);
    TDMSession *session = doc->GetSession();
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        std::unique_ptr<TpdMoneyControl> recordHolder;
        TpdMoneyControl *record = recordOf(line->GetMoneyControlIDValue(), recordHolder, session);
        const TPayment payment{line->GetID(), line->OrgID(), line->CurrencyID(), line->ContractId(), doc->Dat(),
                               line->PSumCur()};
        std::unique_ptr<TpdFinMoneyFineLine> fineLine(newPenaltyLine(session, payment, record));
        if (record && !record->IdAccount().isNull()) {
            std::unique_ptr<TpdFinMoneyFineDoc> penaltyDoc(
                TpdFinMoneyFineDoc::CreateByDocId(session, record->IdAccount()));
            if (!penaltyDoc)
                continue;
            addToPenaltyDoc(fineLine.get(), penaltyDoc.get());
            continue;
        }
        fineLine->Save();
    }
    return true;
}

// Removes the penalty line of the payment line; refused while its penalty document is closed
// or exported.
void removePenaltyLine(TDMSession *session, TObjectID paymentLineId)
{
    std::unique_ptr<TPDList> found(TPDList::CreateByFilter(session, {QVariant::fromValue(paymentLineId)},
                                                           {QStringLiteral("MoneyDocContractId")},
                                                           &TpdFinMoneyFineLine::staticMetaObject));
    if (found->Count() == 0)
        return;
    auto *fineLine = static_cast<TpdFinMoneyFineLine *>(found->Item(0));
    std::unique_ptr<TpdFinMoneyFineDoc> penaltyDoc;
    if (!fineLine->DocId().isNull()) {
        penaltyDoc.reset(new TpdFinMoneyFineDoc(session));
        penaltyDoc->Load(fineLine->DocId());
        if (!penaltyDoc->HasID())
            penaltyDoc.reset();
    }
    if (penaltyDoc && (penaltyDoc->Status() == FlowStatus::Closed || penaltyDoc->Status() == FlowStatus::Exported))
        refuse(QString::fromUtf8(PenaltyDocClosed));
    // A line of no penalty document was never charged by one, so no later document can hold
    // its period: it goes without the penalty documents' order check.
    if (penaltyDoc)
        fineLine->Delete();
    else
        fineLine->TpdFlowLineCur::Delete();
    if (penaltyDoc) {
        penaltyDoc->FreeLines();
        penaltyDoc->Recalc();
        penaltyDoc->Save();
    }
}

void OpenFinMoneyDoc2Org4FineLine(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        removePenaltyLine(doc->GetSession(), lines->Item(i)->GetID());
}

// The penalty lines go first; then the records the statement opened itself (no invoice behind
// them) are unlinked and deleted. A line paying an invoice's record refuses.
void OpenFinMoneyDoc4FineLine(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc> held;
    TpdFinMoneyDoc *doc = DocumentAs(document, held);
    TDMSession *session = doc->GetSession();
    TpdFinMoneyDocContractList *lines = doc->MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i)
        removePenaltyLine(session, lines->GetItem(i)->GetID());
    for (int i = 0; i < lines->Count(); ++i) {
        TpdFinMoneyDocContract *line = lines->GetItem(i);
        std::unique_ptr<TpdMoneyControl> recordHolder;
        TpdMoneyControl *record = recordOf(line->GetMoneyControlIDValue(), recordHolder, session);
        if (!record)
            continue;
        if (!record->IdAccount().isNull())
            refuse(QString::fromUtf8(ReopenImpossible));
        line->FillMoneyControlID(TObjectID());
        line->Save();
        // The refusal of the database is the message, not a box of the session's error hook.
        const bool quiet = session->QuietErrors;
        session->QuietErrors = true;
        try {
            record->Delete();
        } catch (const std::exception &e) {
            session->QuietErrors = quiet;
            refuse(ExceptionMessage(e) + QStringLiteral("\r\n") + QString::fromUtf8(ReopenImpossible));
        }
        session->QuietErrors = quiet;
    }
}

// ---- allocation documents ----------------------------------------------------------------------

// The VAT and bank-commission lines of every line present at the start.
bool CloseCreditCheckNds(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> held;
    TpdFinMoneyDoc2CrCheck *doc = DocumentAs(document, held);
    TpdFlowLineDatNumList *lines = doc->GetLines();
    const int present = lines->Count();
    // The card-number mode of the first line's completion, which sets it back.
    doc->AllocMode = 1;
    for (int i = 0; i < present; ++i) {
        lines->SetCursor(i);
        doc->AddVatLine(true);
    }
    return true;
}

void OpenCreditCheckNds(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> held;
    TpdFinMoneyDoc2CrCheck *doc = DocumentAs(document, held);
    TDMSession *session = doc->GetSession();
    QList<TObjectID> articles;
    for (TObjectID a : {settingId(GetFinArticleNds(session)), settingId(GetFinArticleNdsIn(session)),
                        settingId(GetArticleBankKom(session))}) {
        if (!a.isNull())
            articles << a;
    }
    if (articles.isEmpty())
        return;
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = lines->Count() - 1; i >= 0; --i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        if (!articles.contains(line->FinArticleID()))
            continue;
        lines->Remove(line);
        std::unique_ptr<TpdFinMoneyLine2Org> removed(line);
        if (removed->HasID())
            removed->Delete();
    }
}

// The unallocated remainder becomes a prepayment line.
bool CreatePrepayment(TPDObject *document, TObjectID processId, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> given;
    TpdFinMoneyDoc2 *original = DocumentAs(document, given);
    std::unique_ptr<TpdFinMoneyDoc2> doc(FinDeskReloadAsProcessClass(original, processId));
    if (doc->PSumOst() == 0)
        return true;
    doc->SetDistrib(QStringLiteral("T"));
    doc->SetPSumOst(doc->CalcRest());
    auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
    line->SetCurrencyId(doc->CurrencyId());
    line->SetCourse(doc->Course());
    line->SetFinArticleID(doc->FinArticleID());
    if (doc->GetDirection() == 1)
        line->SetPsumIn(doc->PSumOst());
    else
        line->SetPsumOut(doc->PSumOst());
    doc->SetPSumOst(0);
    doc->Save();
    line->Save();
    // The document the engine closes reads what was stored, so that its own save that follows
    // neither meets a row changed under it nor writes the old values back.
    if (original->HasID())
        original->Load(original->GetID());
    return true;
}

bool CheckSumInLines(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    if (!sameSum(SumInOut(doc->GetLines()), doc->Psum()))
        refuse(QStringLiteral("Сумма по линиям не совпадает с суммой документа!"));
    return true;
}

bool CheckContract(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        if (static_cast<TpdFinMoneyLine2Org *>(lines->Item(i))->ContractId().isNull())
            refuse(QStringLiteral("Не заполнен договор в линии"));
    }
    return true;
}

bool CloseFinKassirOrd(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    if (doc->Foundation().length() <= 3)
        refuse(QStringLiteral("Не заполнено основание!"));
    doc->SumInKassa = doc->CalcSumInKassa();
    if (doc->SumInKassa < 0)
        refuse(QStringLiteral("Остаток в кассе отрицательный!"));
    return true;
}

// Each line of a WebPay statement is bound to the debt-control record of its transaction.
bool CloseWebPay(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        std::unique_ptr<TpdMoneyControlList> records(TpdMoneyControlList::CreateByFlowProcIn(
            doc->GetSession(), TTypeDK::tdkDebet, doc->OrgId(), TObjectID(), doc->CurrencyId(), TObjectID(),
            QString(), line->Info(), 0));
        if (records->Count() == 0)
            refuse(QStringLiteral("Не найдены данные в таблице баланса транз №") + line->Info());
        line->SetMoneyControlId(records->GetItem(0)->GetID());
        // The sum set anew, so that what depends on it is computed for the bound record.
        const double sum = line->PsumIn();
        line->SetPsumIn(0);
        line->SetPsumIn(sum);
        // The remainder of the record as the binding left it.
        TpdMoneyControl *record = line->MoneyControl();
        line->SetPsumMoneyControlIn((record ? record : records->GetItem(0))->PsumOst());
        line->Save();
    }
    return true;
}

void OpenWebPay(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    TDMSession *session = doc->GetSession();
    TpdFlowLineDatNumList *lines = doc->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        std::unique_ptr<TpdMoneyControl> recordHolder;
        TpdMoneyControl *record = recordOf(line->StoredMoneyControlId(), recordHolder, session);
        if (!record)
            continue;
        record->SetPsumOst(record->PsumOst() - line->PsumIn());
        line->SetPsumMoneyControlIn(record->PsumOst());
        record->Save();
        line->Save();
    }
}

// The document's sum leaves the turnover of its cashier report line.
void OpenFinMoneyDoc2ToKassirDoc(TPDObject *document, TObjectID, bool &)
{
    std::unique_ptr<TpdFinMoneyDoc2> held;
    TpdFinMoneyDoc2 *doc = DocumentAs(document, held);
    if (doc->FinKassirLineId().isNull())
        return;
    std::unique_ptr<TpdFinKassirLine> line(new TpdFinKassirLine(doc->GetSession()));
    line->Load(doc->FinKassirLineId());
    if (!line->HasID())
        return;
    if (doc->PsumDoc() > 0)
        line->SetPsumCurrOborotIn(line->PsumCurrOborotIn() - doc->PsumDoc());
    else
        line->SetPsumCurrOborotOut(line->PsumCurrOborotOut() + doc->PsumDoc());
    line->RecalcOut();
    line->Save();
    if (doc->X() == 1) {
        doc->SetFinKassirLineId(TObjectID());
        doc->Save();
    }
}

// ---- registration -------------------------------------------------------------------------------

template<class TFactory, class TProc>
void registerOnce(TFactory *factory, const char *name, TProc proc, const char *caption, TPDClass cls,
                  const char *revision)
{
    const QString n = QString::fromLatin1(name);
    if (factory->FindItem(n))
        return;
    factory->RegisterProc(n, typename TFactory::Proc(proc), QString::fromUtf8(caption), cls,
                          QString::fromLatin1(revision));
}

} // namespace

void RegisterFinDeskProcs()
{
    TFlowCloseFactory *close = TFlowCloseFactory::Instance();
    const auto lineScheme = [](TSide side) {
        return [side](TPDObject *document, TObjectID, bool &) {
            writeLineTurnover(document, side);
            return true;
        };
    };
    const auto headerScheme = [](TSide side) {
        return [side](TPDObject *document, TObjectID, bool &) {
            writeHeaderTurnover(document, side);
            return true;
        };
    };
    const TPDClass moneyDoc = &TpdFinMoneyDoc::staticMetaObject;
    const TPDClass moneyDoc2 = &TpdFinMoneyDoc2::staticMetaObject;
    const TPDClass crCheck = &TpdFinMoneyDoc2CrCheck::staticMetaObject;
    const TPDClass bankDK = &TpdBankDK::staticMetaObject;
    registerOnce(close, "CloseSalaryOut", lineScheme(TSide::Out), "Закрытие работы с зарплатой", moneyDoc, Revision11);
    registerOnce(close, "CloseAvansReport", lineScheme(TSide::Out), "Закрытие работы с авансовым отчетом", moneyDoc,
                 Revision11);
    registerOnce(close, "CloseKassaOutOrg", lineScheme(TSide::Out), "Закрытие работы с касса (выб) орг.", moneyDoc,
                 Revision11);
    registerOnce(close, "CloseKassaInOrg", lineScheme(TSide::In), "Закрытие работы с касса (пост) орг.", moneyDoc,
                 Revision11);
    registerOnce(close, "CloseKassaOutMol", headerScheme(TSide::Out), "Закрытие работы с касса (выб) МОЛ", moneyDoc,
                 Revision11);
    registerOnce(close, "CloseKassaInMol", headerScheme(TSide::In), "Закрытие работы с касса (пост) МОЛ", moneyDoc,
                 Revision11);
    registerOnce(close, "CloseFinMoneyDoc2Org4FineLine", CloseFinMoneyDoc2Org4FineLine, "Закрытие работы с разноской",
                 moneyDoc2, Revision11);
    registerOnce(close, "CloseCreditCheckNds", CloseCreditCheckNds, "Добавить линии комиссия банка и НДС", crCheck,
                 Revision11);
    registerOnce(close, "CreatePrepayment", CreatePrepayment, "Создавать линии предоплаты", moneyDoc2, Revision11);
    registerOnce(close, "CheckSumInLines", CheckSumInLines, "Проверять суммы в линиях", moneyDoc2, Revision11);
    registerOnce(close, "CheckContract", CheckContract, "Проверять договор в линиях", moneyDoc2, Revision11);
    registerOnce(close, "CloseWebPay", CloseWebPay, "Закрытие работы с выпиской WebPay", moneyDoc2, Revision11);
    registerOnce(close, "CloseFinMoneyDoc4FineLine", CloseFinMoneyDoc4FineLine,
                 "Закрытие работы с банковской выпиской", bankDK, Revision10);
    registerOnce(close, "CloseFinKassirOrd", CloseFinKassirOrd, "Проверка остатка в кассе ", moneyDoc2, Revision10);

    TFlowOpenFactory *open = TFlowOpenFactory::Instance();
    const auto openKassaDocMol = [](TPDObject *document, TObjectID, bool &) {
        std::unique_ptr<TpdFinMoneyDoc> held;
        deleteTurnoverRows(DocumentAs(document, held));
    };
    const auto openFinDoc = [](TPDObject *document, TObjectID, bool &) {
        std::unique_ptr<TpdFinMoneyDoc> held;
        clearTurnover(DocumentAs(document, held));
    };
    registerOnce(open, "OpenKassaDocMol", openKassaDocMol, "Возобновление работы с отчетом кассира", moneyDoc,
                 Revision11);
    registerOnce(open, "OpenFinDoc", openFinDoc, "Возобновление работы с банковской выпиской", moneyDoc, Revision11);
    registerOnce(open, "OpenFinMoneyDoc2Org4FineLine", OpenFinMoneyDoc2Org4FineLine,
                 "Возобновление работы с пеней для орг.", moneyDoc2, Revision11);
    registerOnce(open, "OpenFinMoneyDoc2ToKassirDoc", OpenFinMoneyDoc2ToKassirDoc, "Удалить из отчета кассира ",
                 moneyDoc2, Revision11);
    registerOnce(open, "OpenCreditCheckNds", OpenCreditCheckNds, "Удалить доп линии ", crCheck, Revision11);
    registerOnce(open, "OpenWebPay", OpenWebPay, "Возобновление работы с выпиской WebPay", crCheck, Revision11);
    registerOnce(open, "OpenFinMoneyDoc4FineLine", OpenFinMoneyDoc4FineLine, "Возобновление работы с пеней", bankDK,
                 Revision10);
}
