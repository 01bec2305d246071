// The change log of documents, the incoming document files and the export-queue row.
#include "flow_doc_log.h"

#include "flow_doc.h"
#include "flow_pd_process_in.h"
#include "flow_pd_process_out.h"
#include "flow_sql.h"

#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>

#include <memory>

// --- change log --------------------------------------------------------------------------------

TpdFlowDocLog::TpdFlowDocLog(TFWObject *owner)
    : TPDObject(owner)
{ }

// The position in this list is the value that gets stored in change_type, so reordering or
// removing an entry would change the meaning of rows already saved; new kinds go at the end. For
// example, a row saved with 4 reads as "Закрытие" and one with 13 as "Аннулирование". The empty
// strings hold places 2 and 7 so that the later names keep their indexes.
const QStringList &TpdFlowDocLog::ChangeTypeNames()
{
    static const QStringList names {QStringLiteral("Добавление"), QStringLiteral("Изменение"), QString(),
        QStringLiteral("Копирование"), QStringLiteral("Закрытие"), QStringLiteral("Открытие"),
        QStringLiteral("Удаление"), QString(), QStringLiteral("Импорт"), QStringLiteral("Печать"),
        QStringLiteral("Экспорт"), QStringLiteral("Оплата"), QStringLiteral("Печать чека"),
        QStringLiteral("Аннулирование")};
    return names;
}

TPickObject *TpdFlowDocLog::ChangeType()
{
    // Made on first request, so a row that is never asked for its kind creates no pick object;
    // later calls return the same one.
    if (!m_changeType)
        m_changeType = new TPickObject(this, ChangeTypeNames());
    return m_changeType;
}

// Builds a temporary row, fills it and saves it at once. The status is a parameter, so a caller
// can log one that differs from the document's current status, and the log switch of the process
// is not looked at here.
void TpdFlowDocLog::Write(TpdFlowDoc *doc, int kind, const QString &info, const QString &condition, int status)
{
    // The unique_ptr frees the row on return and also when a setter or Save throws.
    std::unique_ptr<TpdFlowDocLog> row(new TpdFlowDocLog(doc->GetSession()));
    row->SetUserName(doc->GetSession()->UserName);
    row->SetDocId(doc->GetID());
    row->SetDat(TDateTime::now());
    row->SetInfo(info);
    // The kind has no setter of its own; it is set through the pick object, and its index is what
    // the mapper stores.
    row->ChangeType()->SetValueIndex(kind);
    row->SetCondition(condition);
    row->SetStatus(status);
    // The document's own mapper names its table, so DocId can be traced to the right table; the
    // name is stored in upper case, and a search by it has to use the same case.
    row->SetTableName(DMTableName(GetDMObjectOf(doc->GetSession(), doc)).toUpper());
    row->Save();
}

// The document must have a process, since the switch is read from it. With IsLoged() equal to 0
// nothing is written; otherwise the row gets the current status and an empty condition.
void TpdFlowDocLog::AddDocLog(TpdFlowDoc *doc, int kind, const QString &info)
{
    if (doc->FlowProcessIn()->IsLoged() == 0)
        return;
    Write(doc, kind, info, QString(), doc->Status());
}

TpdFlowDocLogList::TpdFlowDocLogList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowDocLog::staticMetaObject);
}

TdmFlowDocLog::TdmFlowDocLog(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowDocLog::staticMetaObject;
    AddField(c, QStringLiteral("UserName"), QStringLiteral("user_name"), QString(), 250);
    // The dotted path goes through the pick object to its index, so the column holds the number
    // and not the caption.
    AddField(c, QStringLiteral("ChangeType.ValueIndex"), QStringLiteral("change_type"), QString(), 2);
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("DocId"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 5000);
    AddField(c, QStringLiteral("Condition"), QStringLiteral("condition"), QString(), 250);
    AddField(c, QStringLiteral("Status"), QStringLiteral("status"));
    AddField(c, QStringLiteral("TableName"), QStringLiteral("table_name"), QString(), 100);
}

// --- incoming document files --------------------------------------------------------------------

TpdFlowDocIn::TpdFlowDocIn(TFWObject *owner)
    : TPDObject(owner)
{ }

TdmFlowDocIn::TdmFlowDocIn(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowDocIn::staticMetaObject;
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("FileIn"), QStringLiteral("file_in"), QString(), 5000);
    AddField(c, QStringLiteral("FileName"), QStringLiteral("file_name"), QString(), 250);
    // The last argument names what the id refers to, here TASK; the property is FlowTaskId
    // although the object keeps it in m_taskId.
    AddField(c, QStringLiteral("FlowTaskId"), QStringLiteral("flow_task_id"), QStringLiteral("TASK"));
}

// --- export queue --------------------------------------------------------------------------------

TpdExport::TpdExport(TFWObject *owner)
    : TPDObject(owner)
{ }

TObjectID TpdExport::ProcessOutID()
{
    return ReferenceID(m_processOutId, m_processOut);
}

// Hands over both halves of the reference, so that the id and the object pointer are not changed
// apart from each other.
void TpdExport::SetProcessOutID(TObjectID v)
{
    SetReference(m_processOutId, m_processOut, v);
}

TpdProcessOut *TpdExport::ProcessOut()
{
    return GetReference(m_processOut, m_processOutId);
}

// Read from the out-procedure and not from the queue row, so the row must refer to an existing
// one.
QString TpdExport::Name()
{
    return ProcessOut()->Name();
}

QString TpdExport::Address()
{
    return ProcessOut()->Address();
}

QString TpdExport::ProcessOutName()
{
    // An out-procedure without a process gives an empty name instead of an error.
    TpdProcessIn *process = ProcessOut()->GetProcessIn();
    return process ? process->Name() : QString();
}

TpdExportList::TpdExportList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdExport::staticMetaObject);
}

TpdExportList *TpdExportList::CreateByDoc(TFWObject *owner, TObjectID docId)
{
    // The cast in the lambda holds only because the mapper class passed beside it is TSQLpdExport;
    // change the two together.
    return static_cast<TpdExportList *>(FillSysList(new TpdExportList(owner), &TSQLpdExport::staticMetaObject,
        [&](TDMObject *dm) { static_cast<TSQLpdExport *>(dm)->OpenByDoc(docId); }));
}

TSQLpdExport::TSQLpdExport(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdExport::staticMetaObject;
    AddField(c, QStringLiteral("ProcessOutID"), QStringLiteral("process_out_id"), QStringLiteral("FLOW_PROCESS_OUT"));
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("Description"), QStringLiteral("Description"), QString(), 2000);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TSQLpdExport::OpenByDoc(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("DOC_ID"), docId);
    // Sorting by id gives the rows of a document a fixed order, lowest id first.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where doc_id = :DOC_ID order by id"), QString(), params);
}
