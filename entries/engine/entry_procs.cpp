// The entry procedures.
#include "entry_procs.h"

#include "export_process.h"
#include "wire_doc_detail.h"

#include <entries/model/wire.h>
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

const char *const NotPostedText = "Проводки не сформированы. ";

void notifyPosted()
{
    ShowTrayHint(QStringLiteral("Формирование проводок"), QStringLiteral("Проводки успешно сформированы"),
                 TBalloonIcon::Info);
}

[[noreturn]] void rollBackAndRaise(TDMSession *session, const QString &cause)
{
    session->Rollback();
    throw EFWError(QString::fromUtf8(NotPostedText) + cause);
}

} // namespace

TObjectID ExportNew(TDMSession *session, const QString &params, TPDObject *, TObjectID docId, TObjectID processId,
                    TpdProcessOut *)
{
    try {
        std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(session));
        process->Load(processId);
        const QString className = process->PDSClass();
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

TObjectID ExportToWire(TDMSession *session, const QString &params, TPDObject *, TObjectID docId, TObjectID,
                       TpdProcessOut *)
{
    TExportProcess engine;
    engine.ExportByStoredValues(session, params, TObjectID(), docId);
    return TObjectID();
}

bool CloseToWire(TPDObject *document, TObjectID, bool &)
{
    auto *doc = qobject_cast<TpdFlowDoc *>(document);
    if (!doc)
        throw EFWError(QStringLiteral("Проводки формируются только по документу процесса"));
    // The engine posts from the stored row and marks it: the document is saved before and read
    // back after, as the flow does around its exports.
    doc->Save();
    ExportNew(doc->GetSession(), QString(), nullptr, doc->GetID(), doc->FlowProcessInID(), nullptr);
    doc->Load(doc->GetID());
    doc->SetStatus(FlowStatus::Posted);
    doc->Save();
    notifyPosted();
    return true;
}

void OpenForWire(TPDObject *document, TObjectID processId, bool &)
{
    const QVariantList values {QVariant::fromValue(document->GetID()), QVariant::fromValue(processId)};
    const QStringList names {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")};
    TDMSession *session = document->GetSession();
    OpenSQLFile(session, &TpdWire::staticMetaObject, nullptr, values, names, QStringLiteral("DeleteByDocInId"));
    OpenSQLFile(session, &TpdWireDocDetail::staticMetaObject, nullptr, values, names,
                QStringLiteral("DeleteByDocInId"));
}

void CloseToWireClass(TPDObject *document, TPDList *lines)
{
    TExportProcess engine;
    engine.ExportByObjects(document->GetSession(), qobject_cast<TpdClassWire *>(document), lines);
}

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
    if (!TFlowOpenFactory::Instance()->FindItem(QStringLiteral("OpenForWire")))
        TFlowOpenFactory::Instance()->RegisterProc(QStringLiteral("OpenForWire"), OpenForWire, QString(),
                                                   &TpdFlowDoc::staticMetaObject, QString());
}

} // namespace EntryProcs
