// The flow document: closing, reopening, checks, numbering and the change log.
#include "flow_doc.h"

#include "flow_doc_log.h"
#include "flow_doc_sql.h"
#include "flow_factory.h"
#include "flow_pd_process_in.h"
#include "flow_pd_process_out.h"
#include "flow_pd_process_status.h"
#include "scheduled/flow_pd_process_update.h"
#include "scheduled/flow_pd_update.h"
#include "workflow/flow_monitor.h"
#include "workflow/flow_pattern.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <memory>

namespace {

// Walks the enabled rows of a procedure list.
template<typename F>
void forEnabled(TpdProcessOutList *list, F &&call)
{
    for (int i = 0; i < list->Count(); ++i) {
        TpdProcessOut *row = list->ItemAt(i);
        if (row->Disable() != 1)
            call(row);
    }
}

// Copies the row pointers, not the rows. Callers can then loop over a fixed set, but the rows
// still belong to the list, which has to outlive the result.
QList<TpdProcessOut *> rowsOf(TpdProcessOutList *list)
{
    QList<TpdProcessOut *> rows;
    for (int i = 0; i < list->Count(); ++i)
        rows << list->ItemAt(i);
    return rows;
}

IDMFlowDoc *flowMapper(TpdFlowDoc *doc)
{
    // The cast gives null both when there is no mapper and when the mapper does not implement
    // IDMFlowDoc; either way this raises, so callers use the result without a test.
    auto *dm = qobject_cast<IDMFlowDoc *>(GetDMObjectOf(doc->GetSession(), doc));
    if (!dm)
        throw EFWError(QString::fromLatin1(doc->metaObject()->className())
                       + QStringLiteral(": the mapper gives no flow-document queries"));
    return dm;
}

QString numeratorName(TpdProcessIn *process)
{
    // An empty name means that the process has no sequence; UpdateNumerator relies on this to know
    // that there is nothing to give a number back to.
    return process->SequenceID().isNull() ? QString() : process->Sequence()->Name();
}

} // namespace

TpdFlowDoc::TpdFlowDoc(TFWObject *owner)
    : TPDObject(owner)
{ }

TObjectID TpdFlowDoc::FlowProcessInID()
{
    return ReferenceID(m_flowProcessInId, m_flowProcessIn);
}

void TpdFlowDoc::SetFlowProcessInID(TObjectID v)
{
    SetReference(m_flowProcessInId, m_flowProcessIn, v);
}

TpdProcessIn *TpdFlowDoc::FlowProcessIn()
{
    // A workflow document has no stored process, so one is made from its monitor line. Code that
    // needs the process goes through this method rather than the field, and so works for both
    // kinds of document.
    if (IsMonitorDoc())
        return workflowProcess();
    return GetReference(m_flowProcessIn, m_flowProcessInId);
}

TpdProcessIn *TpdFlowDoc::workflowProcess()
{
    // Built once and then reused until SetMonitorLineID drops it.
    if (m_flowProcessIn)
        return m_flowProcessIn;
    TpdFlowObject *step = MonitorLine()->FlowPatternObject()->FlowObject();
    auto *process = new TpdProcessIn(this);
    // Filled as if loaded: making it neither marks it nor the document as changed.
    process->Loading = true;
    // A step named "Согласование" gives the process name "Ходилка - Согласование".
    process->SetName(QStringLiteral("Ходилка - ") + step->Name());
    process->SetKod(MonitorLine()->Name());
    // The document's own class and the step's dialog, so that the document lists can open it.
    process->SetPDSClass(QString::fromLatin1(metaObject()->className()));
    if (!step->ProcessInID().isNull())
        process->SetForm(step->ProcessIn()->Form());
    process->Loading = false;
    process->SetModified(false);
    // Cached only when completely filled: if a reference above raises, the field stays empty and
    // the next call builds the process anew.
    m_flowProcessIn = process;
    return m_flowProcessIn;
}

QString TpdFlowDoc::FlowProcessName()
{
    return FlowProcessIn()->Name();
}

QString TpdFlowDoc::DocTypeName()
{
    return FlowProcessIn()->FlowTypeName();
}

TObjectID TpdFlowDoc::ProcessStatusID()
{
    // For a workflow document the status is worked out on every call from the monitor line: line
    // status 2 gives FlowStatus::Closed, for example. A value given to SetProcessStatusID
    // therefore lasts only until the next read.
    if (IsMonitorDoc()) {
        // Stays 0 when there is no monitor line or its status is none of the three below.
        int status = 0;
        if (!MonitorLineID().isNull()) {
            switch (MonitorLine()->MonitorStatusInt()) {
            case 1: status = FlowStatus::InWork; break;
            case 2: status = FlowStatus::Closed; break;
            case 3: status = FlowStatus::Imported; break;
            default: break;
            }
        }
        const TObjectID id = TObjectID::fromInt(status);
        // A loaded status object with another id is out of date. Deleting it makes ProcessStatus
        // fetch the right one, but also ends the life of any pointer a caller kept from an earlier
        // call.
        if (m_processStatus && m_processStatus->GetID() != id) {
            delete m_processStatus;
            m_processStatus = nullptr;
        }
        m_processStatusId = id;
        return id;
    }
    return ReferenceID(m_processStatusId, m_processStatus);
}

void TpdFlowDoc::SetProcessStatusID(TObjectID v)
{
    SetReference(m_processStatusId, m_processStatus, v);
}

TpdProcessStatus *TpdFlowDoc::ProcessStatus()
{
    // Asks the method, not the field, for the id, so that a workflow document's status is
    // recalculated before the object is looked up.
    return GetReference(m_processStatus, ProcessStatusID());
}

QString TpdFlowDoc::ProcessStatusName()
{
    return ProcessStatus()->Name();
}

TObjectID TpdFlowDoc::ConditionID()
{
    return ReferenceID(m_conditionId, m_condition);
}

void TpdFlowDoc::SetConditionID(TObjectID v)
{
    // The change is logged only when SetReference reports one and the document is idle. The name
    // is read after the new id is set, so the log gets the new condition, as text and as condition
    // text alike.
    if (SetReference(m_conditionId, m_condition, v) && IsIdle()) {
        const QString name = ConditionName();
        WriteLog(1, name, name, Status());
    }
}

TpdCondition *TpdFlowDoc::Condition()
{
    return GetReference(m_condition, m_conditionId);
}

QString TpdFlowDoc::ConditionName()
{
    return Condition()->Name();
}

TObjectID TpdFlowDoc::MonitorLineID()
{
    return ReferenceID(m_monitorLineId, m_monitorLine);
}

void TpdFlowDoc::SetMonitorLineID(TObjectID v)
{
    if (SetReference(m_monitorLineId, m_monitorLine, v) && IsMonitorDoc()) {
        // the transient process belongs to the line it was made from
        delete m_flowProcessIn;
        // Must be cleared along with the delete: workflowProcess takes a non-null pointer as a
        // ready process and would return the freed one.
        m_flowProcessIn = nullptr;
    }
}

TpdFlowMonitorLine *TpdFlowDoc::MonitorLine()
{
    return GetReference(m_monitorLine, m_monitorLineId);
}

QString TpdFlowDoc::docTableName()
{
    return DMTableName(GetDMObjectOf(GetSession(), this));
}

// --- closing ------------------------------------------------------------------------------------

bool TpdFlowDoc::runCloseProcs()
{
    // Close procedures run in list order and share this flag. The first one to set it ends the
    // run, and nothing here takes back what the earlier ones did.
    bool cancel = false;
    for (TpdProcessOut *row : rowsOf(FlowProcessIn()->ProcessCloseList())) {
        if (row->Disable() == 1)
            continue;
        TFlowCloseFactory::Instance()->Execute(row->ProcExport(), this, FlowProcessInID(), cancel);
        if (cancel)
            return false;
    }
    return true;
}

void LockFlowDocRow(TpdFlowDoc *doc)
{
    // A document without an id has no stored row to lock or to compare with.
    if (!doc->HasID())
        return;
    CheckLockState(doc->Lock());
    // The status as stored, read under the lock: a copy loaded before another close, or one
    // closed already and loaded again, must not run the close a second time. A workflow
    // document keeps its status on its monitor line, which the workflow guards itself.
    if (doc->IsMonitorDoc())
        return;
    // A second object is loaded because the status in the caller's copy may be older than the
    // stored one. It is freed on return and the caller's document is left as it was.
    std::unique_ptr<TPDObject> stored(TPDObject::CreateById(doc->metaObject(), doc->GetSession(), doc->GetID()));
    auto *storedDoc = qobject_cast<TpdFlowDoc *>(stored.get());
    const int status = storedDoc ? storedDoc->Status() : doc->Status();
    if (!FlowStatus::MayClose(status))
        throw EFWError(QString::fromUtf8(FlowDocClosedText));
}

bool TpdFlowDoc::CloseDoc()
{
    // The lock comes first so that no procedure runs for a document that may not be closed. Then
    // follow the close procedures, the internal exports, the queueing of the external ones and
    // last the status. False means that a close procedure cancelled, before this method saved
    // anything.
    LockFlowDocRow(this);
    if (!runCloseProcs())
        return false;
    // This list owns the rows that "rest" points to, so it has to live until queueRows has
    // finished.
    std::unique_ptr<TpdProcessOutList> outs(
        TpdProcessOutList::CreateByProcessIn(GetSession(), TpdProcessOut::KindExport, false, FlowProcessInID()));
    std::unique_ptr<TpdProcessOutList> left(new TpdProcessOutList(GetSession()));
    QList<TpdProcessOut *> rest;
    for (TpdProcessOut *row : rowsOf(outs.get())) {
        // CheckProcID serves only as a switch: RunCheckProcs(3) runs all enabled checks of kind 3
        // of the process, not one belonging to this row. With no such check it answers false and
        // the row is dropped. A row that goes on to queueRows is checked there again.
        if (!row->CheckProcID().isNull() && !RunCheckProcs(3))
            continue;
        // Internal exports run at once. An internal row that is disabled or has no procedure falls
        // through to "rest", where queueRows passes over it.
        if (row->InExt() == 1 && row->Disable() == 0 && !row->ProcExport().isEmpty()) {
            // Stays null when the row names no next process, and is passed to the procedure like
            // that.
            TObjectID nextId;
            if (!row->KodNextProcess().isEmpty()) {
                std::unique_ptr<TpdProcessIn> next(TpdProcessIn::CreateByKod(GetSession(), row->KodNextProcess()));
                nextId = next->GetID();
            }
            // Saved first, so that a procedure which reads the document by its id finds what the
            // close procedures changed.
            Save();
            TFlowExportFactory::Instance()->Execute(row->ProcExport(), GetSession(), GetID(), nextId, row->Info(),
                                                    this, row);
            // Takes in what the procedure wrote to the stored document; without the reload, the
            // next Save could put older values back.
            Load(GetID());
            continue;
        }
        rest << row;
    }
    bool queued = false;
    queueRows(rest, queued);
    // Posted can come from an export procedure through the reload above and is kept. Otherwise one
    // queued row is enough for Queued, and with none the document is Closed.
    if (Status() != FlowStatus::Posted)
        SetStatus(queued ? FlowStatus::Queued : FlowStatus::Closed);
    // queueRows may have saved already, but that was before the status was set.
    Save();
    return true;
}

bool TpdFlowDoc::QueueExternalExports(TpdProcessOutList *outProcs, bool &queued)
{
    // Only queues; the status stays as it is, and the caller decides on it from "queued", as
    // CloseDoc does.
    return queueRows(rowsOf(outProcs), queued);
}

// Takes the rows by value because the user's choice may replace them. The outcome is in "queued";
// the return value is true on every path.
bool TpdFlowDoc::queueRows(QList<TpdProcessOut *> rows, bool &queued)
{
    queued = false;
    int asking = 0;
    for (TpdProcessOut *row : rows) {
        // Counts enabled external rows with an empty Info; these are the ones that make a choice
        // necessary.
        if (row->InExt() != 1 && row->Info().isEmpty() && row->Disable() != 1)
            ++asking;
    }
    std::unique_ptr<TpdProcessOutList> chosenList;
    // With two external rows without Info and a third that has one, the count is 2 and the chooser
    // opens. Its answer then replaces the whole set, so the third row is queued only if the
    // chooser returns it. With a count of 1 nothing is asked and the rows stay as given.
    if (asking >= 2) {
        QList<TObjectID> chosen;
        const TFlowExportChooser &chooser = FlowExportChooser();
        // With no chooser installed, or one that answers false, nothing is queued and "queued"
        // stays false, so CloseDoc sets Closed.
        if (!chooser || !chooser(this, FlowProcessInID(), chosen))
            return true;
        chosenList.reset(new TpdProcessOutList(GetSession()));
        rows.clear();
        for (TObjectID id : chosen) {
            // The chosen rows are loaded afresh by id and owned by chosenList, which is declared
            // outside this block so that they survive until the loop below.
            auto *row = new TpdProcessOut(chosenList.get());
            row->Load(id);
            rows << row;
        }
    }
    for (TpdProcessOut *row : rows) {
        if (!row->CheckProcID().isNull() && !RunCheckProcs(3))
            continue;
        // Internal rows are never queued: CloseDoc has already run those that could run.
        if (row->Disable() == 1 || row->InExt() == 1)
            continue;
        queued = true;
        // One entry per export, tied to the row and to this document; OpenDoc finds the entries
        // again by the document's id.
        std::unique_ptr<TpdExport> entry(new TpdExport(GetSession()));
        entry->SetProcessOutID(row->GetID());
        entry->SetDocID(GetID());
        entry->SetDescription(GetExportDescription());
        entry->Save();
    }
    Save();
    return true;
}

// --- reopening ----------------------------------------------------------------------------------

void TpdFlowDoc::OpenDoc()
{
    // A document already in work is left alone, so a repeated call runs no open procedure.
    if (Status() == FlowStatus::InWork)
        return;
    if (!CanOpen())
        Abort();
    bool cancel = false;
    for (TpdProcessOut *row : rowsOf(FlowProcessIn()->ProcessOpenList())) {
        if (row->Disable() == 1)
            continue;
        TFlowOpenFactory::Instance()->Execute(row->ProcExport(), this, FlowProcessInID(), cancel);
        // A cancel leaves the status and the queue entries untouched.
        if (cancel)
            return;
    }
    std::unique_ptr<TpdExportList> queue(TpdExportList::CreateByDoc(GetSession(), GetID()));
    // Runs before the status changes and the queue is emptied: if a dependent document cannot be
    // undone it raises, and neither has been touched yet.
    undoInternalExports();
    SetStatus(FlowStatus::InWork);
    for (int i = 0; i < queue->Count(); ++i)
        queue->ItemAt(i)->Delete();
    Save();
}

void TpdFlowDoc::undoInternalExports()
{
    // Takes back internal exports by removing the documents they created. Skipped are disabled
    // rows, external rows, rows without a next process and rows that opt out through
    // NotStartAntiExport.
    for (TpdProcessOut *row : rowsOf(FlowProcessIn()->ProcessOutList())) {
        if (row->NotStartAntiExport() == 1 || row->Disable() == 1 || row->InExt() != 1 || row->KodNextProcess().isEmpty())
            continue;
        std::unique_ptr<TpdProcessIn> next(TpdProcessIn::CreateByKod(GetSession(), row->KodNextProcess()));
        // CreateByKod gives an object even when the code matches no process; the missing id is
        // what shows it.
        if (!next->HasID())
            throw EFWError(QStringLiteral("Не найден бизнес процесс по коду следующего б/п"));
        const TPDClass cls = FindPDClass(next->PDSClass());
        if (!cls)
            return;
        // Makes the static casts below valid, as the list is filled with objects of this class.
        if (!cls->inherits(&TpdFlowDoc::staticMetaObject))
            throw EFWError(QStringLiteral("Класс ") + next->PDSClass() + QStringLiteral(" должен наследоваться от TpdFlowDoc."));
        std::unique_ptr<TpdFlowDocList> docs(TpdFlowDocList::CreateBySourceDoc(GetSession(), GetID(), cls));
        // All documents of the row are checked before any is changed. If the third of three had
        // moved on, handling them one at a time would already have removed the first two.
        for (int i = 0; i < docs->Count(); ++i) {
            auto *doc = static_cast<TpdFlowDoc *>(docs->Item(i));
            if (doc->Status() != FlowStatus::Imported)
                throw EFWError(QStringLiteral("Документ ") + doc->FlowProcessName()
                               + QStringLiteral(" имеет статус отличный от импортирован."));
        }
        for (int i = 0; i < docs->Count(); ++i) {
            auto *doc = static_cast<TpdFlowDoc *>(docs->Item(i));
            // Reopening a dependent document undoes its own internal exports in turn, so the undo
            // follows the chain as far as it goes.
            doc->OpenDoc();
            doc->Save();
        }
        // Deleting starts only when every document of the row has been reopened; Delete also gives
        // each number back to its sequence.
        for (int i = 0; i < docs->Count(); ++i)
            static_cast<TpdFlowDoc *>(docs->Item(i))->Delete();
    }
}

// --- procedures ---------------------------------------------------------------------------------

bool TpdFlowDoc::RunCheckProcs(int kind)
{
    // Every matching check runs; the verdict holds only when all of them agree.
    bool ran = false;
    // Starts true so that one refusal settles it: true and false give false. "ran" separately
    // catches the case where nothing matched, which also counts as a refusal.
    bool verdict = true;
    for (TpdProcessOut *row : rowsOf(FlowProcessIn()->ProcessCheckList())) {
        if (row->Disable() == 1 || row->TypeCheck()->ValueIndex() != kind)
            continue;
        // Called before the verdict is combined, so an earlier false does not stop later checks
        // from running.
        const bool ok = TFlowCheckFactory::Instance()->Execute(row->ProcExport(), GetSession(), GetID(), row->Info(),
                                                                this, row, row->NotStartAntiExport() == 1);
        ran = true;
        verdict = verdict && ok;
    }
    return ran && verdict;
}

bool TpdFlowDoc::RunUpdateDocProcs(int kind, const QVariant &value)
{
    bool result = false;
    for (TpdProcessOut *row : rowsOf(FlowProcessIn()->ProcessUpdateList())) {
        if (row->Disable() == 1 || row->TypeCheck()->ValueIndex() != kind)
            continue;
        // Each result overwrites the one before: true followed by false gives false, unlike in
        // RunCheckProcs. With no matching row the answer is false.
        result = TFlowUpdateDocFactory::Instance()->Execute(row->ProcExport(), GetSession(), value, row->Info(), this,
                                                             row);
    }
    return result;
}

bool TpdFlowDoc::HasExternalExport()
{
    // Looks at the row settings only; a true answer does not mean that the row would pass its
    // check when the document is closed.
    for (TpdProcessOut *row : rowsOf(FlowProcessIn()->ProcessOutList())) {
        if (row->InExt() != 1 && row->Disable() != 1)
            return true;
    }
    return false;
}

void TpdFlowDoc::RunProcessUpdates()
{
    // Runs the update of every binding in list order, and an exception from one keeps the later
    // ones from running.
    TpdFlowProcessUpdateList *bindings = FlowProcessIn()->FlowProcessUpdateList();
    for (int i = 0; i < bindings->Count(); ++i)
        static_cast<TpdFlowProcessUpdate *>(bindings->Item(i))->ZelmarUpdate()->Execute();
}

// --- numbering ----------------------------------------------------------------------------------

double TpdFlowDoc::GetNextNum()
{
    // Takes the number under the same name and key 1 that UpdateNumerator uses to return it; the
    // two calls have to stay alike.
    return GetSession()->GetGeneratorValue(numeratorName(FlowProcessIn()), 1).toDouble();
}

void TpdFlowDoc::UpdateNumerator()
{
    const double number = GetNumValue();
    const QString name = numeratorName(FlowProcessIn());
    // A number of 0 counts as no number. That case and a process without a sequence leave nothing
    // to return.
    if (number != 0 && !name.isEmpty())
        GetSession()->ReturnGeneratorValue(name, 1, TObjectID::fromDouble(number));
}

bool TpdFlowDoc::IsNumberUsed(const QVariant &number, TDateTime)
{
    TpdProcessIn *process = FlowProcessIn();
    // Without a sequence there is no period in which to look, so a number never counts as taken.
    if (process->SequenceID().isNull())
        return false;
    TpdSequences *numerator = process->Sequence();
    // The period comes from the sequence's own start and end dates; the date argument has no
    // influence.
    return flowMapper(this)->IsNumberUsed(number, process->SequenceID(), GetID(), numerator->DatBeg(),
                                          numerator->DatEnd());
}

void CheckNumberUnique(TpdFlowDoc *doc, const QVariant &number, TDateTime date)
{
    // Turns the answer into an exception, so a caller that gets past this line may use the number.
    if (doc->IsNumberUsed(number, date))
        throw EFWError(QStringLiteral("Номер документа должен быть уникален"));
}

// --- copying, saving, deleting -----------------------------------------------------------------

void TpdFlowDoc::CopyFrom(TPDObject *source)
{
    Assign(source);
    // Set after Assign, so the copy starts in work whatever status the source has.
    SetStatus(FlowStatus::InWork);
}

void TpdFlowDoc::AssignImported(TPDObject *source)
{
    auto *src = qobject_cast<TpdFlowDoc *>(source);
    // The process is null on both sides while Assign runs, so the source's process cannot come
    // across. The caller has to set the process of the new document afterwards.
    SetFlowProcessInID(TObjectID());
    const TObjectID sourceProcess = src ? src->FlowProcessInID() : TObjectID();
    if (src)
        src->SetFlowProcessInID(TObjectID());
    Assign(source);
    std::unique_ptr<TpdProcessStatus> imported(new TpdProcessStatus(GetSession()));
    imported->Load(TObjectID::fromInt(FlowStatus::Imported));
    // Creates the status record under its fixed id when it is missing, since the document is about
    // to refer to it.
    if (!imported->HasID()) {
        imported->SetID(TObjectID::fromInt(FlowStatus::Imported));
        imported->SetName(QStringLiteral("Импортирован"));
        GetDMObjectOf(GetSession(), imported.get())->Save(imported.get(), true);
    }
    SetStatus(FlowStatus::Imported);
    // Gives the source back the process that was taken from it for the copy.
    if (src)
        src->SetFlowProcessInID(sourceProcess);
}

void TpdFlowDoc::Save()
{
    // A transient process of a workflow document is never written.
    if (IsMonitorDoc() && m_flowProcessIn)
        m_flowProcessIn->SetModified(false);
    TPDObject::Save();
}

void TpdFlowDoc::Delete()
{
    // Comes first because it reads the number and the process from the document while its row
    // still exists.
    UpdateNumerator();
    TPDObject::Delete();
}

// --- check query and change log -----------------------------------------------------------------

void TpdFlowDoc::CheckAll()
{
    // For a table named DOC1 this gives "SQL\DOC1\CheckAll.sql": used as it stands in bundle mode,
    // otherwise placed under the reports folder. A table without such a file has no check.
    const QString tail = QStringLiteral("SQL\\") + docTableName() + QStringLiteral("\\CheckAll.sql");
    const QString path = BundleMode() ? tail : ReportsFolder() + QLatin1Char('\\') + tail;
    if (!FileExistsEx(path, true))
        return;
    TSDQuery *rows = OpenSQLFile(GetSession(), metaObject(), nullptr, QString::number(GetID().toInt()),
                                 QStringLiteral("DocID"), QStringLiteral("CheckAll"));
    QString text;
    while (rows && !rows->Eof()) {
        // The first column of each row becomes one line. The leading line break, after the one
        // that ends the heading, leaves an empty line above the first message.
        text += QStringLiteral("\r\n") + rows->FieldValue(0).toString();
        rows->Next();
    }
    if (rows)
        rows->Close();
    // Only informs the user; the result is not returned, so it holds nothing up.
    if (!text.isEmpty())
        ShowInfo(QStringLiteral("Внимание!!! Проверьте документ!!!\r\n") + text);
}

void TpdFlowDoc::WriteLog(int kind, const QString &text, const QString &conditionText, int status)
{
    TpdProcessIn *process = FlowProcessIn();
    // Logging is switched on per process, so callers can write without asking first.
    if (process->IsLoged() == 0)
        return;
    // The entry text is the process name, a space and the document info on the first line, then
    // the caller's text on the next.
    TpdFlowDocLog::Write(this, kind, process->Name() + QStringLiteral(" ") + GetDocInfo() + QStringLiteral("\r\n") + text,
                         conditionText, status);
}

// --- lists and hooks ----------------------------------------------------------------------------

TpdFlowDocList::TpdFlowDocList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowDoc::staticMetaObject);
}

TpdFlowDocList *TpdFlowDocList::CreateBySourceDoc(TFWObject *owner, TObjectID sourceDocId, TPDClass docClass)
{
    // Held by a smart pointer so that the list is freed if a query raises; at the end the caller
    // becomes its owner.
    auto list = std::make_unique<TpdFlowDocList>(owner);
    list->SetPDClass(docClass);
    TDMObject *dm = GetDMObject(list->Session(), docClass, false);
    auto *queries = qobject_cast<IDMFlowDoc *>(dm);
    if (!queries)
        throw EFWError(QString::fromLatin1(docClass->className())
                       + QStringLiteral(": the mapper gives no flow-document queries"));
    // "queries" and "dm" are the same mapper: the query opened here is the one Fill reads from, so
    // the order matters.
    queries->OpenByDocID(sourceDocId);
    list->Fill(docClass, dm);
    return list.release();
}

TFlowExportChooser &FlowExportChooser()
{
    // One chooser for the whole program, empty until somebody assigns to the returned reference;
    // queueRows tests for that before calling it.
    static TFlowExportChooser chooser;
    return chooser;
}
