// The operations on a document list.
#include "flow_operations.h"

#include "exchange/flow_std_procs.h"
#include "flow_cancel.h"
#include "flow_doc.h"
#include "flow_doc_log.h"
#include "flow_pd_process_in.h"
#include "flow_sql.h"
#include "flow_tools.h"

#include <core/base/fw_tray.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>

#include <algorithm>

namespace {

// Puts the dataset view's cursor on the row of the object with the id.
bool locateFlowOperationRow(TPDListDataset *dataset, TObjectID id)
{
    // A null id or a closed view finds nothing and leaves the cursor where it was.
    if (!dataset || !dataset->Active() || id.isNull())
        return false;
    // The search moves the cursor itself, so after a miss the former row is not restored; callers
    // that need the row must test the answer.
    for (int row = 0; row < dataset->RecordCount(); ++row) {
        if (!dataset->SetCurrentRow(row))
            continue;
        if (TPDObject *object = dataset->GetCurrentObject(); object && object->GetID() == id)
            return true;
    }
    return false;
}

// The id has to be read before the call, because closing the view ends its current row. An id that
// is gone after reopening is no error.
void reopenFlowOperationView(TPDListDataset *dataset, TObjectID id)
{
    dataset->Close();
    dataset->Open();
    locateFlowOperationRow(dataset, id);
}

// A copy's number after the copy rules: the number the new document already had when it has
// one, else the one the rules gave; a number that is still the source's goes back to the copy's.
void keepOwnNumber(TPDObject *copy, TPDObject *source, const char *name, const QVariant &own)
{
    // An invalid value means the copy has no property of this name, so there is nothing to keep.
    if (!own.isValid())
        return;
    // A number counts as set when the text is not empty or the numeric value is not 0, so both ""
    // and 0 mean that the new document had none.
    const bool ownIsSet = own.metaType().id() == QMetaType::QString ? !own.toString().isEmpty() : own.toDouble() != 0;
    const QVariant now = copy->property(name);
    // With source number 12: an own 15 is put back whatever the rules gave; an own 0 stays
    // replaced when the rules gave 13, but comes back as 0 when they gave 12, so that two
    // documents never share the number through copying.
    if (ownIsSet || (source && now == source->property(name)))
        copy->setProperty(name, own);
}

} // namespace

// Returns a reference to the one shared hook, so assigning to the result installs the dialog
// runner for all operations. While it is empty, runDialog answers 2 and editing ends as cancelled.
TFlowDialogRunner &FlowDialogRunner()
{
    static TFlowDialogRunner runner;
    return runner;
}

// The hook receives the result of Lock and decides whether editing may go on; while it is empty,
// CanEdit accepts only the state 0.
TFlowLockCheck &FlowLockCheck()
{
    static TFlowLockCheck check;
    return check;
}

// While this hook is empty, GetProcessIn calls SelectProcessIn without a chooser, which then
// succeeds only when exactly one process fits.
TFlowProcessChooser &FlowProcessChooser()
{
    static TFlowProcessChooser chooser;
    return chooser;
}

// Builds the candidate list by listType and settles the simple cases itself: none gives a message
// and false, one is taken without asking. Only with several candidates is the chooser called, and
// without a chooser that case answers false too.
bool SelectProcessIn(TObjectID &processId, const QVariant &listParam, int listType, TDMSession *session,
                     TpdTree *node, const QString &condition, const TFlowProcessListChooser &chooser)
{
    // The node of the process reference book, when found, replaces the caller's node, so the owner
    // filter and the chooser both work with the book's node.
    if (TpdTree *book = FindTreeNodeByNum(TpdProcessIn::RefBookNumber, QString()))
        node = book;
    QString where = OwnerFilter(node);
    // The brackets keep an "or" inside the condition from widening the owner filter before it.
    if (!condition.isEmpty())
        where += QStringLiteral(" and (") + condition + QLatin1Char(')');
    std::unique_ptr<TPDList> candidates;
    if (listType == 1) {
        const QVariantList values = listParam.toList();
        // A parameter list shorter than four values is allowed: the absent ones read as an invalid
        // variant and become a null id or 0.
        const auto at = [&values](int i) { return i < values.size() ? values.at(i) : QVariant(); };
        candidates.reset(TpdProcessInList::CreateForSale(session, at(0).value<TObjectID>(), at(1).toInt(),
                                                         at(2).value<TObjectID>(), at(3).value<TObjectID>()));
    } else if (listType == 2) {
        candidates = std::make_unique<TpdProcessInList>(session);
        auto *one = static_cast<TpdProcessIn *>(candidates->AddNew());
        // The parameter may hold an id or its text; the text is parsed only when the variant gives
        // no id.
        one->Load(listParam.value<TObjectID>().isNull() ? StrToID(listParam.toString()) : listParam.value<TObjectID>());
        // A process that could not be loaded must not pass for the single candidate below, so this
        // relies on a destroyed item leaving its list.
        if (!one->HasID())
            delete one;
    } else {
        // Only this branch uses the where text; types 1 and 2 take their candidates from listParam
        // alone.
        candidates.reset(TPDList::CreateWhere(session, where, &TpdProcessIn::staticMetaObject,
                                              &TpdProcessInList::staticMetaObject));
    }
    if (candidates->Count() == 0) {
        ShowInfo(QStringLiteral("Для пользователя ") + ActiveUserName()
                 + QStringLiteral(" процессы на данный узел дерева не зарегистрированы."));
        return false;
    }
    if (candidates->Count() == 1) {
        processId = candidates->Item(0)->GetID();
        return true;
    }
    // The candidates are released before the dialog opens: the chooser gets the criteria, not this
    // list.
    candidates.reset();
    return chooser && chooser(processId, session, node, condition, listParam, listType);
}

// --- TRefreshList -------------------------------------------------------------------------------

int TRefreshList::IndexOf(TObjectID id) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).ID == id)
            return i;
    return -1;
}

// Keeps one entry per id, and a flag once set stays set: adding 7 with false, then true, then
// false leaves a single entry 7 with true.
void TRefreshList::Add(TObjectID id, bool flag)
{
    const int at = IndexOf(id);
    if (at < 0)
        m_items.append({id, flag});
    else if (flag)
        m_items[at].Flag = true;
}

// --- TProcOperationsBase ------------------------------------------------------------------------

TProcOperationsBase::TProcOperationsBase() = default;

// The document belongs to this object, whether GetDoc made it or SetDoc handed it over.
TProcOperationsBase::~TProcOperationsBase()
{
    delete m_doc;
}

TDMSession *TProcOperationsBase::session() const
{
    return Session ? Session : MainSession();
}

TObjectID TProcOperationsBase::currentRowId() const
{
    TPDObject *current = Dataset && Dataset->Active() ? Dataset->GetCurrentObject() : nullptr;
    return current ? current->GetID() : TObjectID();
}

// Takes ownership of the document and destroys the former one. The test for the same pointer is
// needed, as otherwise the document just passed in would be deleted and then kept.
void TProcOperationsBase::SetDoc(TPDObject *doc)
{
    if (doc == m_doc)
        return;
    delete m_doc;
    m_doc = doc;
}

// Runs the operation for the selected rows or, without a multiple selection, once for the current
// row. The answer is that of the last Execute, so it stays false when every selected row had to be
// skipped.
bool TProcOperationsBase::ExecuteSelected()
{
    session()->ClearCaches();
    // Both this range test and the one for Close below depend on the numeric order of the FlowOp
    // values; a new operation must be placed with that in mind.
    const bool needsRow = Operation >= FlowOp::Edit && Operation <= FlowOp::Reopen;
    if (needsRow && Dataset && !Dataset->GetCurrentObject())
        return false;
    BeforeExecute();
    bool result = false;
    bool stopped = false;
    try {
        QList<TObjectID> ids;
        if (MultiSelect && Grid && Operation >= FlowOp::Close)
            ids = Grid->SelectedIds();
        if (!ids.isEmpty()) {
            // Works from the largest id down: a selection of 3, 9, 5 runs as 9, 5, 3.
            std::sort(ids.begin(), ids.end(), [](TObjectID a, TObjectID b) { return b < a; });
            for (TObjectID id : ids) {
                // GetDoc keeps its document between calls, so without this the next round would
                // work on the previous row's document.
                FreeDoc();
                // A selected id that the view no longer holds is skipped and does not stop the
                // run.
                if (Dataset && !locateFlowOperationRow(Dataset, id))
                    continue;
                if (SourceDataset) {
                    if (!SourceDataset->LocateId(id))
                        continue;
                    // When a source dataset is given, it has to stand on the same id, since the
                    // process and document ids of this round are read from its current row.
                    ProcessInID = SourceDataset->CurrentProcessInId();
                    DocID = SourceDataset->CurrentDocId();
                }
                result = Execute();
                // The first failure ends the run. With OwnTransaction each Execute commits by
                // itself, so the documents handled before it stay done.
                if (!result) {
                    stopped = true;
                    break;
                }
                // The user is asked for the first document only; with five selected, the other
                // four run without the Confirm questions.
                Confirm = false;
            }
        } else {
            result = Execute();
        }
        // The row id is evaluated before the view closes, so the cursor returns to the same
        // object. After a stopped run the view is left as it is.
        if (!stopped && Dataset && Dataset->Active() && Dataset->GetCurrentObject())
            reopenFlowOperationView(Dataset, currentRowId());
    } catch (...) {
        if (Grid)
            Grid->ClearSelection();
        throw;
    }
    if (Grid)
        Grid->ClearSelection();
    return result;
}

// Runs one operation on one document: lock, work, checks, end of the transaction, then refresh.
// False means refused or quietly cancelled; a dialog the user cancelled still answers true, with
// Cancelled set and the changes rolled back.
bool TProcOperationsBase::Execute()
{
    session()->BeforeExecute();
    Cancelled = false;
    bool ok = false;
    try {
        // Viewing takes no lock and needs no edit right, so it works on rows that somebody else
        // holds.
        if (Operation != FlowOp::View && !CanEdit()) {
            // A refusal changes nothing; an own transaction also lets the row lock go.
            if (OwnTransaction)
                session()->Rollback();
            return false;
        }
        switch (Operation) {
        case FlowOp::Close:
            ok = CloseOp();
            break;
        case FlowOp::Reopen:
            ok = ReopenOp();
            break;
        case FlowOp::Delete:
            ok = DeleteOp();
            break;
        case FlowOp::Custom:
            // a descendant's own command counts as done whatever it answers
            CustomOp();
            ok = true;
            break;
        case FlowOp::Add:
        case FlowOp::Edit:
        case FlowOp::View:
        case FlowOp::Copy:
            // The answer of EditOp is not used, because it reports a refusal through Cancelled,
            // which FinishTransaction turns into a rollback.
            EditOp();
            ok = true;
            break;
        default:
            ok = true;
            break;
        }
        // Operation is read afresh, since EditOp may have changed it to Close or View. The checks
        // run before the transaction ends, so an exception from them still leads to a rollback.
        if (Operation != FlowOp::Delete && Operation != FlowOp::Custom)
            if (auto *doc = qobject_cast<TpdFlowDoc *>(m_doc))
                doc->CheckAll();
    } catch (const TFlowCancelException &) {
        // This exception is the silent way out, thrown for instance when no process was chosen:
        // the caller gets false and no error.
        Cancelled = true;
        FinishTransaction();
        AfterOperation();
        return false;
    } catch (...) {
        Cancelled = true;
        FinishTransaction();
        // A second error during the refresh is swallowed, so that the caller receives the one that
        // stopped the operation.
        try {
            AfterOperation();
        } catch (...) {
        }
        throw;
    }
    if (!ok) {
        if (OwnTransaction)
            session()->Rollback();
        return false;
    }
    // The transaction ends before the refresh, so the list is reloaded from the final stored
    // state.
    FinishTransaction();
    AfterOperation();
    const bool refreshes = Operation == FlowOp::Add || Operation == FlowOp::Edit || Operation == FlowOp::Copy
                           || Operation == FlowOp::Close || Operation == FlowOp::Reopen;
    if (refreshes && !Cancelled && ListForm)
        AfterRefresh();
    return true;
}

// Without OwnTransaction the caller owns the transaction and must end it itself, also after a
// cancellation.
void TProcOperationsBase::FinishTransaction()
{
    if (!OwnTransaction)
        return;
    if (Cancelled)
        session()->Rollback();
    else
        session()->Commit();
}

TpdProcessIn *TProcOperationsBase::GetProcessIn()
{
    return nullptr;
}

// Throws instead of answering false, so EditOp stops before GetDoc creates a new document.
void TProcOperationsBase::CheckInsertRight()
{
    if (!IsAdministrator() && !HasOwnRecordsRight(TreeNode))
        throw EFWError(QStringLiteral("Нет прав на добавление записи"));
}

// Value and FullRefresh travel both ways: EditOp reads them back from the request after the
// dialog.
void TProcOperationsBase::CreateParams(TFlowDialogRequest &request)
{
    request.FormName = GetFormName();
    request.Document = GetDoc();
    request.Mode = Operation;
    request.Session = session();
    request.Value = Value;
    request.Master = Master;
    request.FullRefresh = FullRefresh;
    request.TreeNode = TreeNode;
    request.CancelAs9 = CancelAs9;
}

void TProcOperationsBase::RefreshGrid()
{
    if (Dataset)
        reopenFlowOperationView(Dataset, m_doc ? m_doc->GetID() : currentRowId());
}

// A null id stands for a document yet to be created. With AssignProcess, Add and Copy address the
// existing document instead, since it only receives a process.
TObjectID TProcOperationsBase::GetDocID()
{
    if ((Operation == FlowOp::Add || Operation == FlowOp::Copy) && !AssignProcess)
        return TObjectID();
    return ExplicitIds ? DocID : currentRowId();
}

TPDObject *TProcOperationsBase::GetDoc()
{
    // The document is a separate instance loaded by id, not the list's own object, so unsaved
    // edits do not show in the list. It is kept until FreeDoc or SetDoc.
    if (!m_doc && Dataset)
        if (TPDObject *current = Dataset->GetCurrentObject())
            m_doc = TPDObject::CreateById(current->metaObject(), session(), current->GetID());
    return m_doc;
}

QString TProcOperationsBase::GetFormName()
{
    return QString();
}

// Answers false when there is no document or the lock is refused, and throws when the user lacks
// rights on the owner's records.
bool TProcOperationsBase::CanEdit()
{
    TPDObject *doc = GetDoc();
    if (!doc)
        return false;
    if (TreeNode && !CanAccessOwnerRecords(TreeNode, doc->Owner()))
        throw EFWError(QStringLiteral("Нет прав на редактирование данной записи"));
    // The row is locked as the user saw it in the list, so that a change made elsewhere since
    // the list was loaded is noticed.
    TPDObject *seen = Dataset && Dataset->Active() ? Dataset->GetCurrentObject() : nullptr;
    // The list's object is used only when it is the same document; a newly created one differs
    // from the current row and is locked itself.
    TPDObject *locked = seen && seen->GetID() == doc->GetID() ? seen : doc;
    const int state = locked->Lock();
    if (FlowLockCheck())
        return FlowLockCheck()(state);
    return state == 0;
}

void TProcOperationsBase::AfterRefresh()
{
    if (ListForm)
        ListForm->AfterOperationRefresh();
}

bool TProcOperationsBase::CloseOp()
{
    return true;
}

bool TProcOperationsBase::ReopenOp()
{
    return true;
}

bool TProcOperationsBase::DeleteOp()
{
    if (!CanDelete())
        return false;
    TPDObject *doc = GetDoc();
    // The id is kept beforehand, as the list row is searched after the document has been deleted.
    const TObjectID id = doc->GetID();
    doc->Delete();
    AfterDelete();
    if (Dataset && locateFlowOperationRow(Dataset, id)) {
        TPDObject *item = Dataset->GetCurrentObject();
        // The view is closed while its row object is destroyed, so it never shows a dead object;
        // reopening builds the rows without it.
        Dataset->Close();
        delete item;
        Dataset->Open();
    }
    return true;
}

bool TProcOperationsBase::CanEditDoc()
{
    return true;
}

bool TProcOperationsBase::CanDelete()
{
    return !Confirm || AskYesNo(QStringLiteral("Удалить запись?"), TQuestionKind::Confirmation);
}

int TProcOperationsBase::runDialog(TFlowDialogRequest &request)
{
    // Any answer other than 1 counts as cancelled in EditOp, so the 2 given without a runner
    // changes nothing in the document.
    return FlowDialogRunner() ? FlowDialogRunner()(request) : 2;
}

// Creates or loads the document, shows the dialog and, after an accepted edit, goes straight on to
// closing in a second transaction.
bool TProcOperationsBase::EditOp()
{
    const bool adding = Operation == FlowOp::Add || Operation == FlowOp::Copy;
    if (adding)
        CheckInsertRight();
    // CanEditDoc may switch Operation to View and still answer true, so it must run before the
    // request takes over the mode.
    if (Operation == FlowOp::Edit && !CanEditDoc()) {
        Cancelled = true;
        return false;
    }
    TPDObject *doc = GetDoc();
    if (adding) {
        if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc); flowDoc && TreeNode) {
            // A new document starts in the first state registered for the tree node: type 2 for
            // Add, type 3 for Copy. Without such a state it keeps the one it has.
            std::unique_ptr<TpdConditionList> states(static_cast<TpdConditionList *>(TPDList::CreateBySQLFile(
                &TpdConditionList::staticMetaObject, session(), &TpdCondition::staticMetaObject,
                QVariantList {TreeNode->Num(), Operation == FlowOp::Add ? 2 : 3},
                QVariantList {QStringLiteral("TreeNum"), QStringLiteral("type")}, QStringLiteral("CreateByType"))));
            if (states->Count() > 0) {
                flowDoc->SetConditionID(states->Item(0)->GetID());
                flowDoc->Save();
            }
        }
    }
    TFlowDialogRequest request;
    CreateParams(request);
    ParamsClass(request);
    if (ListForm)
        PrepareParams(request);
    const int result = runDialog(request);
    FullRefresh = request.FullRefresh;
    Value = request.Value;
    // The dialog's outcome is taken from the store, so changes left unsaved in memory are dropped
    // whatever the answer was.
    doc->Load(doc->GetID());
    if (result != 1) {
        if (adding)
            if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc))
                flowDoc->UpdateNumerator();
        Cancelled = true;
        return false;
    }
    WriteOperationLog();
    // A false answer from AfterDialogOK keeps the edit but skips the closing step.
    if (ListForm && !AfterDialogOK())
        return true;
    if (!NoCloseAfterEdit && Operation != FlowOp::View) {
        // Must run while Operation is still Add or Copy, because only then does the document's
        // AfterOperation put the new row into the list.
        if (adding)
            AfterOperation();
        // Ends the edit's transaction before closing begins, so a refused or failed close does not
        // undo what the user entered.
        FinishTransaction();
        session()->BeforeExecute();
        // From here Execute treats the run as a close. The answer of CloseOp is ignored: the edit
        // succeeded even if the document stays open.
        Operation = FlowOp::Close;
        CloseOp();
    }
    return true;
}

void TProcOperationsBase::AfterOperation()
{
    if (RefreshAction)
        RefreshAction();
}

void TProcOperationsBase::FreeDoc()
{
    delete m_doc;
    m_doc = nullptr;
}

// --- TProcOperationsDoc -------------------------------------------------------------------------

TProcOperationsDoc::TProcOperationsDoc() = default;

TProcOperationsDoc::~TProcOperationsDoc()
{
    dropProcess();
}

TpdFlowDoc *TProcOperationsDoc::Doc()
{
    return qobject_cast<TpdFlowDoc *>(GetDoc());
}

void TProcOperationsDoc::dropProcess()
{
    delete m_process;
    m_process = nullptr;
}

// Allows processes of the node and all its ancestors, except automatic ones: node 30 under 12
// gives " tree_id in ( 30, 12 ) and is_auto<>1". Without a node only the last part remains.
QString TProcOperationsDoc::processCondition() const
{
    const QString notAuto = QStringLiteral("is_auto<>1");
    if (!TreeNode)
        return notAuto;
    QStringList ids;
    for (TpdTree *node = TreeNode; node; node = node->ParentNode())
        ids << IDToStr(node->GetID());
    return QStringLiteral(" tree_id in ( ") + ids.join(QStringLiteral(", ")) + QStringLiteral(" )") + QStringLiteral(" and ")
           + notAuto;
}

// Takes the first state of the type for the node's number; a null id means there is no node or no
// such state.
TObjectID TProcOperationsDoc::stateOfType(int type)
{
    if (!TreeNode)
        return TObjectID();
    std::unique_ptr<TpdConditionList> states(static_cast<TpdConditionList *>(TPDList::CreateBySQLFile(
        &TpdConditionList::staticMetaObject, session(), &TpdCondition::staticMetaObject,
        QVariantList {TreeNode->Num(), type}, QVariantList {QStringLiteral("TreeNum"), QStringLiteral("type")},
        QStringLiteral("CreateByType"))));
    return states->Count() > 0 ? states->Item(0)->GetID() : TObjectID();
}

// Finds the process once and keeps it until FreeDoc. It never returns null, but the process may be
// without an id, which callers test with HasID.
TpdProcessIn *TProcOperationsDoc::GetProcessIn()
{
    if (m_process)
        return m_process;
    // Only a real addition, or a copy that does not take over the row's process, has to settle on
    // a process; the other operations read it from the document.
    const bool adding = Operation == FlowOp::Add || (Operation == FlowOp::Copy && !CopyTakesRowProcess());
    TObjectID id;
    if (!adding) {
        auto *row = Dataset && Dataset->Active() ? qobject_cast<TpdFlowDoc *>(Dataset->GetCurrentObject()) : nullptr;
        if (row && row->IsMonitorDoc()) {
            // a workflow document has no stored process: a copy of its transient one
            m_process = new TpdProcessIn(session());
            m_process->Assign(row->FlowProcessIn());
            m_process->SetModified(false);
            return m_process;
        }
        // The current row comes first, then the explicit id, then the document already loaded.
        if (row)
            id = row->FlowProcessInID();
        else if (ExplicitIds)
            id = ProcessInID;
        else if (auto *doc = qobject_cast<TpdFlowDoc *>(m_doc))
            id = doc->FlowProcessInID();
    } else if (Operation == FlowOp::Copy && !CopyProcessInID.isNull()) {
        // A process preset for the copy spares the user the choice.
        id = CopyProcessInID;
    } else {
        const QString condition = processCondition();
        bool chosen = false;
        if (FlowProcessChooser())
            chosen = FlowProcessChooser()(id, ProcessListParam, ProcessListType, session(), TreeNode, condition);
        else
            chosen = SelectProcessIn(id, ProcessListParam, ProcessListType, session(), TreeNode, condition, {});
        // Throwing unwinds GetDoc and its callers, which use the process without a null test, and
        // Execute turns it into a quiet cancellation.
        if (!chosen)
            throw TFlowCancelException();
    }
    m_process = new TpdProcessIn(session());
    if (!id.isNull())
        m_process->Load(id);
    return m_process;
}

TObjectID TProcOperationsDoc::GetDocID()
{
    return TProcOperationsBase::GetDocID();
}

// Creates or loads the document by its process and keeps it. For Copy it also fills and saves the
// new document, so the first call changes the store.
TPDObject *TProcOperationsDoc::GetDoc()
{
    if (m_doc)
        return m_doc;
    // The process comes first, since it determines the document's class; for Add this may ask the
    // user.
    TpdProcessIn *process = GetProcessIn();
    const TObjectID id = GetDocID();
    const bool editing = Operation == FlowOp::Edit || Operation == FlowOp::View;
    TPDObject *doc = nullptr;
    auto byClass = [&](const QString &className) {
        TPDClass cls = FindPDClass(className);
        if (!cls)
            throw EFWError(QStringLiteral("Некорректный ПД класс - ") + className);
        return TPDObject::CreateById(cls, session(), id);
    };
    if (ExplicitIds && !Dataset) {
        if (editing)
            doc = byClass(process->PDSClass());
        else
            CreateDocByProcess(doc, process, false, id);
    } else {
        auto *row = Dataset && Dataset->Active() ? qobject_cast<TpdFlowDoc *>(Dataset->GetCurrentObject()) : nullptr;
        if (editing && row && row->IsMonitorDoc())
            doc = byClass(process->PDSClass());
        else if (Operation == FlowOp::Delete && !process->HasID() && row)
            doc = TPDObject::CreateById(row->metaObject(), session(), id);
        else
            CreateDocByProcess(doc, process, false, id);
        if (AssignProcess)
            if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc)) {
                flowDoc->SetFlowProcessInID(process->GetID());
                flowDoc->Save();
            }
    }
    // Stored before the copying starts, so that an exception there leaves the new document owned
    // and freed later.
    m_doc = doc;
    if (Operation == FlowOp::Copy) {
        // GetDocID cannot serve here, because for Copy it normally answers a null id.
        const TObjectID sourceId = ExplicitIds ? DocID : currentRowId();
        TPDObject *source = nullptr;
        std::unique_ptr<TpdProcessIn> sourceProcess(new TpdProcessIn(session()));
        auto *row = Dataset && Dataset->Active() ? qobject_cast<TpdFlowDoc *>(Dataset->GetCurrentObject()) : nullptr;
        sourceProcess->Load(row ? row->FlowProcessInID() : (ExplicitIds ? ProcessInID : process->GetID()));
        // When the source's own process does not load, the source is opened through the process of
        // the copy.
        CreateDocByProcess(source, sourceProcess->HasID() ? sourceProcess.get() : process, false, sourceId);
        std::unique_ptr<TPDObject> sourceGuard(source);
        // The copy keeps its own row, process and number; everything else comes from the source
        // through the document's copy rules. A number the rules gave stays; the source's never does.
        auto *copy = qobject_cast<TpdFlowDoc *>(m_doc);
        // Identity and numbers must be read before the copy rules overwrite them.
        const TObjectID ownId = m_doc->GetID();
        const QVariant ownNum = m_doc->property("Num");
        const QVariant ownNumStr = m_doc->property("NumStr");
        if (copy)
            copy->CopyFrom(source);
        else
            m_doc->Assign(source);
        if (m_doc->GetID() != ownId)
            m_doc->SetID(ownId);
        keepOwnNumber(m_doc, source, "Num", ownNum);
        keepOwnNumber(m_doc, source, "NumStr", ownNumStr);
        if (copy) {
            copy->SetFlowProcessInID(process->GetID());
            // A copy starts in work even when its source is closed or posted.
            copy->SetStatus(FlowStatus::InWork);
        }
        m_doc->SetModified(true);
        m_doc->Save();
    }
    return m_doc;
}

QString TProcOperationsDoc::GetFormName()
{
    return GetProcessIn()->Form();
}

void TProcOperationsDoc::CheckInsertRight()
{
    if (FiscalMode()) {
        if (FrCountersDiffer())
            throw EFWError(QStringLiteral("Значения счетчиков ФР и СКС не совпадают!\r\nДобавление невозможно"));
        if (ScsBlocked())
            throw EFWError(QStringLiteral("Работа СКС блокирована!\r\nДобавление невозможно"));
    }
    TProcOperationsBase::CheckInsertRight();
}

void TProcOperationsDoc::CreateParams(TFlowDialogRequest &request)
{
    TProcOperationsBase::CreateParams(request);
    TpdFlowDoc *doc = Doc();
    // An accountant may open documents past the working state, but the dialog is then told to
    // restrict the edit.
    request.RestrictedEdit = doc && doc->Status() != FlowStatus::InWork && IsAccountant();
    request.CaptionSuffix = GetProcessIn()->Name();
}

bool TProcOperationsDoc::CanEditDoc()
{
    TpdFlowDoc *doc = Doc();
    if (FiscalMode()) {
        if (FrCountersDiffer()) {
            ShowInfo(QStringLiteral("Значения счетчиков ФР и СКС не совпадают!\r\nРедактирование невозможно"));
            return false;
        }
        if (ScsBlocked())
            throw EFWError(QStringLiteral("Работа СКС блокирована!\r\nРедактирование невозможно"));
    }
    // Editing takes an imported document into work; the new status is only set here, not yet
    // saved.
    if (doc->Status() == FlowStatus::Imported)
        doc->SetStatus(FlowStatus::InWork);
    const int status = doc->Status();
    // In work, everybody may edit; in any other state except posted, only an accountant. For the
    // rest viewing is offered.
    if (status == FlowStatus::InWork || (status != FlowStatus::Posted && IsAccountant()))
        return true;
    if (AskYesNo(QStringLiteral("Документ закрыт. Редактирование или удаление невозможно.\r\n"
                                "Показать документ в режиме просмотра?"),
                 TQuestionKind::Confirmation)) {
        // With the mode changed to View, EditOp shows the dialog but does not close the document
        // afterwards.
        Operation = FlowOp::View;
        return true;
    }
    return false;
}

void TProcOperationsDoc::RefreshGrid()
{
    TProcOperationsBase::RefreshGrid();
    if (Grid && Operation == FlowOp::Delete && Dataset && Dataset->Filtered()) {
        const QList<TObjectID> selected = Grid->SelectedIds();
        if (!selected.isEmpty())
            Grid->SelectIds(selected);
    }
}

void TProcOperationsDoc::AfterRefresh()
{
    TProcOperationsBase::AfterRefresh();
}

// Closes an open document or, if it is already closed, offers to repeat its external export. A
// false answer makes Execute roll back.
bool TProcOperationsDoc::CloseOp()
{
    TpdFlowDoc *doc = Doc();
    doc->RunCheckProcs(0);
    doc->RunUpdateDocProcs(0, QVariant::fromValue(doc->GetID()));
    if (doc->IsMonitorDoc())
        return false;
    TpdProcessIn *process = GetProcessIn();
    // Read after the check and update procedures, since these work on the document and may have
    // changed it.
    const int status = doc->Status();
    if (status == FlowStatus::Closed || status == FlowStatus::Queued || status == FlowStatus::Exported
        || status == FlowStatus::Posted) {
        // This question ignores Confirm, so in a multiple run it comes up for each closed document
        // with an external export.
        if (!doc->HasExternalExport()
            || !AskYesNo(QStringLiteral("Вы действительно хотите повторить процедуру экспорта?\""),
                         TQuestionKind::Confirmation))
            return false;
        bool queued = false;
        doc->QueueExternalExports(process->ProcessOutList(), queued);
        doc->RunProcessUpdates();
        // The status changes only when something was really queued; otherwise the document keeps
        // the one it had.
        if (queued) {
            doc->SetStatus(FlowStatus::Queued);
            doc->Save();
        }
    } else if (process->NotClose() == 0) {
        if (Confirm && !AskYesNo(QStringLiteral("Завершить работу с документом?"), TQuestionKind::Confirmation))
            return false;
        if (!doc->CloseDoc())
            return false;
        doc->RunProcessUpdates();
    }
    WriteOperationLog();
    return true;
}

bool TProcOperationsDoc::ReopenOp()
{
    TpdFlowDoc *doc = Doc();
    if (doc->IsMonitorDoc())
        return false;
    if (Confirm && !AskYesNo(QStringLiteral("Возобновить работу с документом?"), TQuestionKind::Confirmation))
        return false;
    // A document already in work goes on only if ReopenInWork agrees.
    if (doc->Status() == FlowStatus::InWork && !doc->ReopenInWork())
        return false;
    // Posted entries have to be removed before the document opens, and only an accountant may do
    // so.
    if (doc->Status() == FlowStatus::Posted) {
        if (!IsAccountant())
            throw EFWError(QStringLiteral("Документ проведен. Невозможно возобновить работу"));
        TpdFlowTools::DeleteWires(doc);
    }
    // Despite the name, the value 1 forbids reopening; any other value, or no state at all, allows
    // it.
    if (!doc->ConditionID().isNull() && doc->Condition()->IsCanOpen() == 1) {
        ShowTrayHint(QStringLiteral("Возобновление работы"), QStringLiteral("Возобновление работы запрещено"),
                     TBalloonIcon::Warning);
        return false;
    }
    doc->OpenDoc();
    WriteOperationLog();
    return true;
}

QString TProcOperationsDoc::DeleteForbiddenText(const QString &stateName)
{
    return QStringLiteral("Удаление док-тов со статусом ") + stateName + QStringLiteral(" запрещено");
}

bool TProcOperationsDoc::CanDelete()
{
    TpdFlowDoc *doc = Doc();
    if (doc->IsMonitorDoc())
        return false;
    // Depends on the status order: everything above InWork is refused with an error, before the
    // user is asked.
    if (doc->Status() > FlowStatus::InWork)
        throw EFWError(QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
    if (!TProcOperationsBase::CanDelete())
        return false;
    // As with reopening, 1 means that the state forbids deletion.
    if (!doc->ConditionID().isNull() && doc->Condition()->IsCanDel() == 1) {
        ShowTrayHint(QStringLiteral("Удаление"), DeleteForbiddenText(doc->ConditionName()), TBalloonIcon::Warning);
        return false;
    }
    return true;
}

bool TProcOperationsDoc::DeleteOp()
{
    if (!CanDelete())
        return false;
    TpdFlowDoc *doc = Doc();
    const TObjectID id = doc->GetID();
    // Such a process keeps the document in the store and only moves it to the state of type 1;
    // without that state the deletion fails.
    if (GetProcessIn()->IsMarkDelete()) {
        const TObjectID state = stateOfType(1);
        if (state.isNull())
            throw EFWError(QStringLiteral("Не найдено состояние с типом \"Удаление\""));
        doc->SetConditionID(state);
        doc->Save();
    } else {
        doc->Delete();
    }
    const bool found = Dataset && locateFlowOperationRow(Dataset, id);
    AfterDelete();
    if (found) {
        // The row leaves the list in both cases, whether the document was deleted or only marked.
        TPDObject *item = Dataset->GetCurrentObject();
        Dataset->Close();
        delete item;
        Dataset->Open();
    }
    return true;
}

void TProcOperationsDoc::AfterDelete()
{
    if (BookmarkRefresh)
        BookmarkRefresh();
    TpdFlowDoc *doc = Doc();
    // Only the value 1 removes the log with the document. WriteOperationLog writes for every value
    // but 0, so with a value such as 2 the entries outlive the document.
    if (GetProcessIn()->IsLoged() != 1 || !doc)
        return;
    auto *sql = qobject_cast<TSQLSession *>(doc->GetSession());
    if (!sql)
        return;
    TSQLParams params;
    BindID(params, QStringLiteral("DOC_ID"), doc->GetID());
    // The log is keyed by table and document id together; the table name is compared in upper
    // case.
    BindText(params, QStringLiteral("TABLE_NAME"), DMTableName(GetDMObjectOf(doc->GetSession(), doc)).toUpper());
    std::unique_ptr<TSDQuery> q(sql->NewQuery());
    sql->ExecSQL(q.get(), QStringLiteral("delete from flow_doc_log where doc_id = :DOC_ID and table_name = :TABLE_NAME"),
                 &params, nullptr);
}

void TProcOperationsDoc::WriteOperationLog()
{
    TpdFlowDoc *doc = Doc();
    TpdProcessIn *process = GetProcessIn();
    // Called with the current Operation, so an edit followed by a successful close leaves two
    // entries, one for each step.
    if (Cancelled || !doc || process->IsLoged() == 0)
        return;
    TpdFlowDocLog::Write(doc, Operation, process->Name() + QStringLiteral(" ") + doc->GetDocInfo(), QString(),
                         doc->Status());
}

// Brings the list up to date with the least work: a full refresh on request, one added row for a
// new document, or a reload of the current row.
void TProcOperationsDoc::AfterOperation()
{
    if (!Dataset) {
        TProcOperationsBase::AfterOperation();
        return;
    }
    if (FullRefresh) {
        if (RefreshAction)
            RefreshAction();
    } else if (Operation == FlowOp::Add || Operation == FlowOp::Copy) {
        if (!m_doc)
            return;
        m_doc->Load(m_doc->GetID());
        // A rolled back new document no longer loads and has no id, so nothing is added to the
        // list.
        if (Cancelled && !m_doc->HasID())
            return;
        if (TPDList *list = Dataset->PDList()) {
            const TObjectID id = m_doc->GetID();
            Dataset->Close();
            // The row is added only when the list lacks it, so a repeated call makes no duplicate;
            // the view stays closed meanwhile.
            if (!list->LocateByID(false, id)) {
                TPDObject *item = list->AddNew();
                item->Load(id);
            }
            Dataset->Open();
            locateFlowOperationRow(Dataset, id);
        }
    } else if (!Cancelled && Operation != FlowOp::Delete && Operation != FlowOp::View) {
        if (TPDObject *current = Dataset->GetCurrentObject()) {
            const TObjectID id = current->GetID();
            current->Clear();
            current->Load(id);
        }
    }
    // The form is told first, because RefreshGrid closes and reopens the view.
    if (ListForm)
        ListForm->BeforeListRebuilt();
    RefreshGrid();
}

void TProcOperationsDoc::FreeDoc()
{
    TProcOperationsBase::FreeDoc();
    // The next document may belong to another process, so the kept one must go together with the
    // document.
    dropProcess();
}
