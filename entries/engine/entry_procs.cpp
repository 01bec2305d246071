// The entry procedures.
#include "entry_procs.h"

#include "export_process.h"
#include "wire_doc_detail.h"

#include <entries/model/wire.h>
#include <entries/model/wire_kurs_razn_doc.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <flow/flow_class_wire.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>

#include <memory>

namespace EntryProcs {

namespace {

// Connects the flow's export, close and open steps to TExportProcess, which makes the accounting
// entries. Register puts the procedures into the flow's factories under fixed names. Closing a
// document stores its field values and posts from them, and opening it again deletes both the
// entries and the values. Exchange rate differences bypass the engine: their entries are built
// here line by line. Failures are reported by throwing, and only ExportNew rolls the transaction
// back itself.
const char *const NotPostedText = "Проводки не сформированы. ";

void notifyPosted()
{
    ShowTrayHint(QStringLiteral("Формирование проводок"), QStringLiteral("Проводки успешно сформированы"),
                 TBalloonIcon::Info);
}

// Rolls back before throwing, so values stored before a failed posting do not stay behind. Being
// noreturn, it lets the handlers in ExportNew end without a return. An empty cause leaves just the
// general text.
[[noreturn]] void rollBackAndRaise(TDMSession *session, const QString &cause)
{
    session->Rollback();
    throw EFWError(QString::fromUtf8(NotPostedText) + cause);
}

} // namespace

// Stores the document's values and posts from them in one go. The class name comes from the
// process, and params may hold the id of a single operation. The returned id is null, as no
// document is created.
TObjectID ExportNew(TDMSession *session, const QString &params, TPDObject *, TObjectID docId, TObjectID processId,
                    TpdProcessOut *)
{
    try {
        std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(session));
        process->Load(processId);
        const QString className = process->PDSClass();
        // Empty params give a null id, which is what CloseToWire passes.
        const TObjectID operationId = params.isEmpty() ? TObjectID() : StrToID(params);
        TExportProcess engine;
        // The stored values refuse a document whose entries are made, so nothing is doubled.
        engine.StoreFieldValues(session, className, processId, docId);
        engine.ExportByStoredValues(session, className, operationId, docId);
    } catch (const EAbort &) {
        // The warning box was shown already.
        rollBackAndRaise(session, QString());
    } catch (const EFWError &e) {
        rollBackAndRaise(session, e.message());
    } catch (const std::exception &e) {
        rollBackAndRaise(session, QString::fromUtf8(e.what()));
    }
    return TObjectID();
}

// Posts from values stored earlier and stores none itself. Here params is the class name, not an
// operation id as in ExportNew. Exceptions pass through, and the transaction is left to the
// caller.
TObjectID ExportToWire(TDMSession *session, const QString &params, TPDObject *, TObjectID docId, TObjectID,
                       TpdProcessOut *)
{
    TExportProcess engine;
    engine.ExportByStoredValues(session, params, TObjectID(), docId);
    return TObjectID();
}

bool CloseToWire(TPDObject *document, TObjectID, bool &)
{
    // Gives null for a document of another class, which is then refused before anything is saved.
    auto *doc = qobject_cast<TpdFlowDoc *>(document);
    if (!doc)
        throw EFWError(QStringLiteral("Проводки формируются только по документу процесса"));
    // The engine posts from the stored row and marks it: the document is saved before and read
    // back after, as the flow does around its exports.
    doc->Save();
    // Throws on failure, after rolling back, so the steps below run only for a posted document and
    // the success hint is not shown by mistake.
    ExportNew(doc->GetSession(), QString(), nullptr, doc->GetID(), doc->FlowProcessInID(), nullptr);
    // Without this reload the Save below would work from fields read before the engine changed the
    // row.
    doc->Load(doc->GetID());
    doc->SetStatus(FlowStatus::Posted);
    doc->Save();
    notifyPosted();
    return true;
}

bool CloseKursRaznToWire(TPDObject *document, TObjectID, bool &)
{
    auto *doc = qobject_cast<TpdWireKursRaznDoc *>(document);
    if (!doc)
        throw EFWError(QStringLiteral("Проводки по курсовой разнице формируются только по документу расчёта курсовой разницы"));
    TDMSession *session = doc->GetSession();
    {
        // Looks for entries already made for this document and process, so closing twice cannot
        // double them. The block frees the list before posting starts.
        std::unique_ptr<TPDList> made(TPDList::CreateBySQLFile(
            &TpdWireList::staticMetaObject, session, &TpdWire::staticMetaObject,
            QVariant(QVariantList {QVariant::fromValue(doc->GetID()), QVariant::fromValue(doc->FlowProcessInID())}),
            QVariant(QStringList {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")}),
            QStringLiteral("CreateByDocId")));
        if (made->Count() > 0)
            throw EFWError(QString::fromUtf8(WirePostedTwiceText));
    }
    TpdFinKursRaznLineList *lines = doc->GetLines();
    // A line without one of its accounts would post a one-sided entry no balance can close.
    for (int i = 0; i < lines->Count(); ++i) {
        TpdWireKursRaznLine *line = doc->LineAt(i);
        // The debit is tested first, so a line lacking both accounts is reported for its debit.
        // The message names the account on the other side, as the missing one has no name to show.
        const bool noDebit = line->BalanceArticleSrId().isNull();
        if (noDebit || line->BalanceArticleObId().isNull())
            throw EFWError((noDebit ? QStringLiteral("Не заполнен счет дебета") : QStringLiteral("Не заполнен счет кредита"))
                           + QStringLiteral(". Валюта ") + line->CurrencyKod() + QStringLiteral(", счет ")
                           + (noDebit ? line->BalArtObName() : line->BalArtSrName()));
    }
    // One text shared by all entries of the document. Number 7 of 15 January 2025 gives "Расчет
    // курсовой разницы №7 от 15.01.2025", since the 'g' format prints a whole number without
    // decimals.
    const QString overview = QStringLiteral("Расчет курсовой разницы №") + QString::number(doc->Num(), 'g', 15)
                             + QStringLiteral(" от ") + doc->DatAccount().toDate().toString(QStringLiteral("dd.MM.yyyy"));
    for (int i = 0; i < lines->Count(); ++i) {
        TpdWireKursRaznLine *line = doc->LineAt(i);
        // The accounts themselves are loaded because they, not the line, tell which analytics each
        // side uses.
        std::unique_ptr<TpdWireBalanceArticle> debit(new TpdWireBalanceArticle(session));
        debit->Load(line->BalanceArticleSrId());
        std::unique_ptr<TpdWireBalanceArticle> credit(new TpdWireBalanceArticle(session));
        credit->Load(line->BalanceArticleObId());
        std::unique_ptr<TpdWire> entry(new TpdWire(session));
        entry->SetDat(doc->DatAccount());
        entry->SetdtID(debit->GetID());
        entry->SetktID(credit->GetID());
        entry->SetCurrencyId(line->CurrencyId());
        entry->SetPSumNde(line->PsumNdeKursRazn());
        entry->SetOverview(overview);
        // An account has up to five analytics, numbered from 1. A value is taken from the line
        // only where the account defines that number, so debit and credit may fill different ones
        // from the same line.
        for (int k = 1; k <= 5; ++k) {
            if (!debit->AnID(k).isNull())
                entry->SetAnalytic(true, k, line->AnID(k));
            if (!credit->AnID(k).isNull())
                entry->SetAnalytic(false, k, line->AnID(k));
        }
        // These links to document, line and process let the entries be found again, by the check
        // for repeats above and by the deletion in OpenForWire.
        entry->SetDocInId(doc->GetID());
        entry->SetDocLineInId(line->GetID());
        entry->SetFlowProcessInID(doc->FlowProcessInID());
        // Stands inside the loop, so a document without lines keeps its status. It also gets no
        // hint below, though the function still returns true.
        doc->SetStatus(FlowStatus::Posted);
        doc->Save();
        entry->Save();
    }
    if (lines->Count() > 0)
        notifyPosted();
    return true;
}

// Undoes a posting: deletes the entries and then the stored field values, both chosen by document
// and process. Entries that the same document made through another process are not selected.
void OpenForWire(TPDObject *document, TObjectID processId, bool &)
{
    const QVariantList values {QVariant::fromValue(document->GetID()), QVariant::fromValue(processId)};
    const QStringList names {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")};
    TDMSession *session = document->GetSession();
    OpenSQLFile(session, &TpdWire::staticMetaObject, nullptr, values, names, QStringLiteral("DeleteByDocInId"));
    OpenSQLFile(session, &TpdWireDocDetail::staticMetaObject, nullptr, values, names,
                QStringLiteral("DeleteByDocInId"));
}

// Posts from objects in memory, with no stored values involved. The document has to be a
// TpdClassWire, since the cast gives null for anything else.
void CloseToWireClass(TPDObject *document, TPDList *lines)
{
    TExportProcess engine;
    engine.ExportByObjects(document->GetSession(), qobject_cast<TpdClassWire *>(document), lines);
}

// Looks up each name before adding it, so a repeated call changes nothing. The names are the keys
// by which the flow finds the procedures. The document class given with a close procedure matches
// the cast at its start: TpdFlowDoc for CloseToWire, TpdWireKursRaznDoc for CloseKursRaznToWire.
void Register()
{
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    TFlowCloseFactory *closes = TFlowCloseFactory::Instance();
    if (!exports->FindItem(QStringLiteral("ExportToWire")))
        exports->RegisterProc(QStringLiteral("ExportToWire"), ExportToWire, QString(), nullptr, QString());
    if (!exports->FindItem(QStringLiteral("ExportNew")))
        exports->RegisterProc(QStringLiteral("ExportNew"), ExportNew, QString(), nullptr, QString());
    if (!closes->FindItem(QStringLiteral("CloseToWire")))
        closes->RegisterProc(QStringLiteral("CloseToWire"), CloseToWire, QStringLiteral("Создавать проводки"),
                             &TpdFlowDoc::staticMetaObject, QStringLiteral("$Revision:1.0$"));
    if (!TFlowWireFactory::Instance()->FindItem(QStringLiteral("CloseToWireClass")))
        TFlowWireFactory::Instance()->RegisterProc(QStringLiteral("CloseToWireClass"), CloseToWireClass, QString(),
                                                   nullptr, QString());
    if (!closes->FindItem(QStringLiteral("CloseKursRaznToWire")))
        closes->RegisterProc(QStringLiteral("CloseKursRaznToWire"), CloseKursRaznToWire,
                             QStringLiteral("Создавать проводки по курсовой разнице"),
                             &TpdWireKursRaznDoc::staticMetaObject, QStringLiteral("$Revision:1.0$"));
    if (!TFlowOpenFactory::Instance()->FindItem(QStringLiteral("OpenForWire")))
        TFlowOpenFactory::Instance()->RegisterProc(QStringLiteral("OpenForWire"), OpenForWire, QString(),
                                                   &TpdFlowDoc::staticMetaObject, QString());
}

} // namespace EntryProcs
