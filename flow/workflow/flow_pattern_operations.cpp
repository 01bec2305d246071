// The document operations applied to monitor lines.
#include "flow_pattern_operations.h"

#include "flow_monitor.h"
#include "flow_pattern.h"

#include <flow/flow_cancel.h>
#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <memory>

namespace {

// Makes the row holding the given id current. It walks the rows with SetCurrentRow(), so the
// cursor moves during the search and a failed search does not put it back. A closed dataset or a
// null id answers false before the cursor is touched.
bool locateRow(TPDListDataset *dataset, TObjectID id)
{
    if (!dataset || !dataset->Active() || id.isNull())
        return false;
    for (int row = 0; row < dataset->RecordCount(); ++row)
        if (dataset->SetCurrentRow(row))
            if (TPDObject *object = dataset->GetCurrentObject(); object && object->GetID() == id)
                return true;
    return false;
}

// Searches the list itself rather than a dataset, so it also works while the dataset over that
// list is closed. AfterOperation() relies on this, and on a null list answering null for a view
// that is absent.
TPDObject *itemOf(TPDList *list, TObjectID id)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Item(i)->GetID() == id)
            return list->Item(i);
    return nullptr;
}

// Refills the same object instead of replacing it, so its place in the list and pointers to it
// stay good.
void reloadItem(TPDObject *item, TObjectID id)
{
    item->Clear();
    item->Load(id);
}

} // namespace

TProcOperationsPattern::TProcOperationsPattern()
{
    NoCloseAfterEdit = true;
}

TProcOperationsPattern::~TProcOperationsPattern()
{
    dropLine();
}

// The operations object owns m_line. Every pointer got earlier from CurrentLine() dangles after
// this call; the null makes the next CurrentLine() load a line again.
void TProcOperationsPattern::dropLine()
{
    delete m_line;
    m_line = nullptr;
}

// Changes not saved on the previous line are lost, and pointers to it become invalid. The loaded
// document is not touched here, so code that goes on to another step's document calls FreeDoc()
// first.
void TProcOperationsPattern::setCurrentLine(TObjectID id)
{
    dropLine();
    m_line = new TpdFlowMonitorLine(session());
    m_line->Load(id);
}

// The dataset's row is read only when no line is held. After that the line stays fixed, even if
// the cursor moves, until dropLine() or setCurrentLine().
TpdFlowMonitorLine *TProcOperationsPattern::CurrentLine()
{
    if (!m_line)
        setCurrentLine(currentRowId());
    return m_line;
}

// Follows line, pattern object, flow object and process. A gap at any point of this chain throws,
// so callers need not test the answer for null.
TpdProcessIn *TProcOperationsPattern::GetProcessIn()
{
    TpdFlowPatternObject *step = CurrentLine()->FlowPatternObject();
    TpdFlowObject *object = step ? step->FlowObject() : nullptr;
    TpdProcessIn *process = object ? object->ProcessIn() : nullptr;
    if (!process)
        throw EFWError(QStringLiteral("Неверная настройка бизнес процесса."));
    return process;
}

void TProcOperationsPattern::RefreshGrid()
{
    if (!Dataset)
        return;
    // The id is taken before Close(), while the dataset still has a current row. The held line
    // goes first because an operation may have moved on from the row the user stood on.
    const TObjectID id = m_line ? m_line->GetID() : currentRowId();
    Dataset->Close();
    Dataset->Open();
    locateRow(Dataset, id);
}

// A null id stands for a document that does not exist yet: Add and Copy answer it unless
// AssignProcess is set. Otherwise the id comes from the line, which keeps it as a double.
TObjectID TProcOperationsPattern::GetDocID()
{
    if ((Operation != FlowOp::Add && Operation != FlowOp::Copy) || AssignProcess)
        return TObjectID::fromDouble(CurrentLine()->IdDoc());
    return TObjectID();
}

QString TProcOperationsPattern::GetFormName()
{
    return GetProcessIn()->Form();
}

bool TProcOperationsPattern::CanEdit()
{
    // Starting a pattern needs no existing line, so this must come before CurrentLine().
    if (Operation == FlowOp::Custom)
        return true;
    TpdFlowMonitorLine *line = CurrentLine();
    TpdFlowPatternObject *step = line->FlowPatternObject();
    if (!step || step->TreeNum() == 0)
        return true;
    if (TpdTree *node = FindTreeNodeByNum(int(step->TreeNum()), QString()))
        if (!CanAccessOwnerRecords(node, line->Owner()))
            throw EFWError(QStringLiteral("Нет прав на редактирование данной записи"));
    // The lock is requested only after the rights check, so a user refused there never takes it.
    // An installed FlowLockCheck() decides what the lock state means; without one only 0 allows
    // editing.
    const int state = line->Lock();
    if (FlowLockCheck())
        return FlowLockCheck()(state);
    return state == 0;
}

// Creates the line that follows the current one and links it to its parent. The opposite link is
// left to the caller, which must store the returned id with SetChildID() and save the current
// line. A status of -1 means that the target's kind decides; a null documentId leaves the new line
// without a document.
TObjectID TProcOperationsPattern::AddNextLine(
    TpdFlowPatternObject *target, int status, TObjectID documentId)
{
    TpdFlowMonitorLine *current = CurrentLine();
    TPDList *list = Dataset ? Dataset->PDList() : nullptr;
    std::unique_ptr<TpdFlowMonitorLine> own;
    TpdFlowMonitorLine *line = nullptr;
    // With a dataset the new line belongs to its list and shows up in the grid. Without one it is
    // destroyed on return, which is why the method answers an id and not a pointer.
    if (list) {
        line = static_cast<TpdFlowMonitorLine *>(list->AddNew());
    } else {
        own = std::make_unique<TpdFlowMonitorLine>(session());
        line = own.get();
    }
    line->SetFlowPatternId(current->FlowPatternId());
    line->SetFlowPatternObjectId(target->GetID());
    // For example, -1 with an Operation target gives New, while -1 with a Close target gives
    // InWork. CloseOp() passes Imported explicitly after an export.
    if (status == -1) {
        const int kind = target->FlowObject()->ObjectTypeInt();
        status = kind == FlowStep::Operation || kind == FlowStep::Export ? LineStatus::New
                                                                         : LineStatus::InWork;
    }
    line->SetMonitorStatusInt(status);
    line->SetName(current->Name());
    line->SetInfo(current->Info());
    line->SetParentId(current->GetID());
    if (!documentId.isNull())
        line->SetIdDoc(documentId.toDouble());
    line->Save();
    // The flag tells AfterOperation() what to do with the id: false reloads the line, true removes
    // it from the lists.
    m_refresh.Add(line->GetID(), false);
    return line->GetID();
}

// Closes the current line and advances the process. Steps that are not operations need no user
// work, so the method calls itself on them and stops at the next Operation. With Operation, Close,
// Operation, closing the first line also closes the second and leaves the third as New.
bool TProcOperationsPattern::CloseOp()
{
    TpdFlowMonitorLine *line = CurrentLine();
    // An already closed line has its followers, so a repeated call must not create them again.
    if (line->MonitorStatusInt() == LineStatus::Closed)
        return true;
    line->SetMonitorStatusInt(LineStatus::Closed);
    line->Save();
    m_refresh.Add(line->GetID(), false);
    // The ids are copied because setCurrentLine() deletes the object behind line further down.
    const TObjectID lineId = line->GetID();
    const TObjectID stepId = line->FlowPatternObjectId();
    // The links are reached through this pattern, so it has to live until the last link has been
    // followed.
    std::unique_ptr<TpdFlowPattern> pattern(new TpdFlowPattern(session()));
    pattern->Load(line->FlowPatternId());
    TpdFlowLinkList *links = pattern->Lines();
    const int kind = line->StepKind();
    bool deleted = false;
    // Only the first link leaving an export step is followed. Its target is checked before
    // ProcessLine() because the exported document is made for the target's business process.
    if (kind == FlowStep::Export) {
        TpdFlowPatternObject *target = nullptr;
        for (int i = 0; i < links->Count() && !target; ++i)
            if (links->ItemAt(i)->FlowObjectInId() == stepId)
                target = links->ItemAt(i)->FlowObjectOut();
        if (!target || !target->FlowObject()
            || target->FlowObject()->ObjectTypeInt() != FlowStep::Operation)
            throw EFWError(
                QStringLiteral("Неверный бизнес процесс. После процедуры экспорта нет операции."));
        const TObjectID made
            = line->ProcessLine(true, deleted, target->FlowObject()->ProcessInID());
        // The new operation receives the exported document at once and waits for the user as
        // Imported, so there is no recursive call here.
        const TObjectID next = AddNextLine(target, LineStatus::Imported, made);
        line->SetChildID(next);
        line->Save();
        return true;
    }
    if (kind == FlowStep::Close || kind == FlowStep::Operation)
        line->ProcessLine(true, deleted, TObjectID());
    if (kind == FlowStep::Choice) {
        QVariant chosen;
        // The chooser needs both ids: the pattern and the step whose followers are offered.
        const QVariantList param {
            QVariant::fromValue(pattern->GetID()), QVariant::fromValue(stepId)};
        // A chooser that is not installed counts as a cancel. The line is already saved as closed
        // at this point, so a cancel throws instead of answering false.
        if (!FlowWorkflowChooser()
            || !FlowWorkflowChooser()(
                FlowBook::PatternObjects, QStringLiteral("ID"), 1, param, chosen))
            throw EFWError(QStringLiteral("Операция отменена пользователем."));
        std::unique_ptr<TpdFlowPatternObject> target(new TpdFlowPatternObject(session()));
        // The key may arrive as a TObjectID or as text such as "12"; both forms are accepted.
        target->Load(chosen.userType() == qMetaTypeId<TObjectID>() ? chosen.value<TObjectID>()
                                                                   : StrToID(chosen.toString()));
        const TObjectID next = AddNextLine(target.get(), -1, TObjectID());
        line->SetChildID(next);
        line->Save();
        // Just one branch is taken, so the current line stays on the new step, or further on if
        // the recursive call advances it.
        setCurrentLine(next);
        if (CurrentLine()->StepKind() != FlowStep::Operation)
            CloseOp();
        return true;
    }
    // Each link leaving the step starts its own branch. Links from 12 to 15 and from 12 to 16 give
    // two lines with the same parent, and ChildID ends as the line made for the last link. A step
    // without outgoing links ends the process here.
    for (int i = 0; i < links->Count(); ++i) {
        TpdFlowLink *link = links->ItemAt(i);
        if (link->FlowObjectInId() != stepId)
            continue;
        const TObjectID next = AddNextLine(link->FlowObjectOut(), -1, TObjectID());
        line->SetChildID(next);
        line->Save();
        // The document of the line being left must go before the current line changes, or it would
        // be taken for the next step's document.
        FreeDoc();
        setCurrentLine(next);
        if (CurrentLine()->StepKind() != FlowStep::Operation)
            CloseOp();
        FreeDoc();
        // The recursive call may have moved the current line any distance, and line now points to
        // a deleted object. Loading by the saved id brings back the closed line for the next link.
        setCurrentLine(lineId);
        line = CurrentLine();
    }
    return true;
}

// Undoes a closing, from the last line backwards. An Operation goes back to work if its document
// remains; Close, Export and Choice lines cannot wait for a user, so they are removed and the step
// before them is reopened.
bool TProcOperationsPattern::ReopenOp()
{
    TpdFlowMonitorLine *line = CurrentLine();
    if (!line->ChildID().isNull())
        throw EFWError(QStringLiteral("Открытие не возможно. Операция не последняя."));
    bool deleted = false;
    switch (line->StepKind()) {
    case FlowStep::Operation:
        // A line without its document has nothing to reopen: it is undone like a deleted one
        // (else an empty document would be made and the line set in work without it).
        if (line->IdDoc() == 0) {
            StepBack();
            break;
        }
        line->ProcessLine(false, deleted, TObjectID());
        // ProcessLine() reports through deleted that undoing the step removed the document. The
        // line then has nothing to hold and is removed as well.
        if (deleted) {
            StepBack();
        } else {
            line->SetMonitorStatusInt(LineStatus::InWork);
            line->Save();
            m_refresh.Add(line->GetID(), false);
        }
        break;
    case FlowStep::Close:
    case FlowStep::Export:
        line->ProcessLine(false, deleted, TObjectID());
        StepBack();
        break;
    case FlowStep::Choice:
        StepBack();
        break;
    default:
        break;
    }
    return true;
}

// Removes the current line and reopens its parent; ReopenOp() may call back here, so the pair runs
// until it meets an Operation that can be worked on. With Operation, Close, Operation, deleting
// the third line also removes the second and sets the first to InWork.
void TProcOperationsPattern::StepBack()
{
    TpdFlowMonitorLine *line = CurrentLine();
    // Copied now, because it is still needed after the line is deleted.
    const TObjectID parentId = line->ParentId();
    if (!parentId.isNull()) {
        std::unique_ptr<TpdFlowMonitorLine> parent(new TpdFlowMonitorLine(session()));
        parent->Load(parentId);
        // ReopenOp() refuses a line that has a child, so the parent's link must be cleared and
        // saved before the call at the end.
        parent->SetChildID(TObjectID());
        parent->Save();
        m_refresh.Add(parentId, false);
    }
    m_refresh.Add(line->GetID(), true);
    line->Delete();
    // The first line of a process has no step before it to reopen.
    if (parentId.isNull())
        return;
    FreeDoc();
    setCurrentLine(parentId);
    ReopenOp();
}

bool TProcOperationsPattern::DeleteOp()
{
    TpdFlowMonitorLine *line = CurrentLine();
    // Told before the question, so that a procedure line is not refused in silence.
    if (line->StepKind() != FlowStep::Operation)
        throw EFWError(QStringLiteral("Удаление не возможно. Удалить можно только операцию."));
    if (!CanDelete())
        return false;
    if (!line->ChildID().isNull())
        throw EFWError(QStringLiteral("Удаление не возможно. Операция не последняя."));
    if (line->MonitorStatusInt() == LineStatus::Closed)
        throw EFWError(QStringLiteral("Удаление не возможно. Документ закрыт."));
    // The document is deleted while its line is still current, since GetDocID() finds it through
    // that line. HasID() passes over a document object that has no id.
    if (line->IdDoc() != 0)
        if (TPDObject *doc = GetDoc(); doc && doc->HasID())
            doc->Delete();
    FreeDoc();
    StepBack();
    return true;
}

// A New line is refused with an exception. For a Closed line the user may agree to look at the
// document, and Operation then becomes View, which keeps EditOp() from storing anything in the
// line's document fields.
bool TProcOperationsPattern::CanEditDoc()
{
    const int status = CurrentLine()->MonitorStatusInt();
    if (status == LineStatus::New)
        throw EFWError(QStringLiteral("Редактирование невозможно. Документ не готов."));
    if (status == LineStatus::Closed) {
        if (!AskYesNo(QStringLiteral("Документ закрыт. Редактирование или удаление невозможно.\r\n"
                                     "Показать документ в режиме просмотра?"),
                TQuestionKind::Confirmation))
            return false;
        Operation = FlowOp::View;
    }
    return true;
}

bool TProcOperationsPattern::CanDelete()
{
    if (CurrentLine()->StepKind() != FlowStep::Operation)
        return false;
    // With Confirm off the question is skipped and the deletion counts as agreed.
    return !Confirm || AskYesNo(QStringLiteral("Удалить запись?"), TQuestionKind::Confirmation);
}

bool TProcOperationsPattern::EditOp()
{
    const bool storing = Operation == FlowOp::Add || Operation == FlowOp::Edit;
    TpdFlowMonitorLine *line = CurrentLine();
    const TObjectID lineId = line->GetID();
    // Line and document are tied to each other in both directions before the editing starts: the
    // line gets the document's id and a TpdFlowDoc gets the line's id.
    if (storing) {
        TPDObject *doc = GetDoc();
        line->SetIdDoc(doc->GetID().toDouble());
        line->Save();
        if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc)) {
            flowDoc->SetMonitorLineID(lineId);
            flowDoc->Save();
        }
    }
    TProcOperationsDoc::EditOp();
    dropLine();
    if (Cancelled)
        return false;
    // Loaded by the saved id and not by the grid's row, so the result goes to the line the editing
    // began with.
    setCurrentLine(lineId);
    line = CurrentLine();
    // Operation is read again instead of using storing, since CanEditDoc() can change it to View.
    if (Operation == FlowOp::Add || Operation == FlowOp::Edit) {
        TPDObject *doc = GetDoc();
        line->SetIdDoc(doc->GetID().toDouble());
        line->SetMonitorStatusInt(LineStatus::InWork);
        // An empty description leaves the line's Info as it was, for instance the text inherited
        // from the previous step.
        if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc))
            if (const QString text = flowDoc->GetExportDescription(); !text.isEmpty())
                line->SetInfo(text);
    }
    line->Save();
    m_refresh.Add(lineId, false);
    return true;
}

// Starts a new process and needs no current line. A preset PatternID skips the chooser; a
// cancelled or absent chooser answers false before anything is created.
bool TProcOperationsPattern::CustomOp()
{
    TObjectID patternId = PatternID;
    if (patternId.isNull()) {
        QVariant chosen;
        if (!FlowWorkflowChooser()
            || !FlowWorkflowChooser()(
                FlowBook::Patterns, QStringLiteral("ID"), 0, QVariant(), chosen))
            return false;
        patternId = chosen.userType() == qMetaTypeId<TObjectID>() ? chosen.value<TObjectID>()
                                                                  : StrToID(chosen.toString());
    }
    std::unique_ptr<TpdFlowPattern> pattern(new TpdFlowPattern(session()));
    pattern->Load(patternId);
    // A pattern with several start steps yields several lines, and the id is that of the last one,
    // where the cursor is placed below.
    const TObjectID id = pattern->StartInstance(Dataset ? Dataset->PDList() : nullptr, OrgID);
    pattern.reset();
    if (Dataset) {
        Dataset->Close();
        Dataset->Open();
        locateRow(Dataset, id);
    }
    // When the transaction belongs to someone else, committing is left to its owner.
    if (OwnTransaction)
        session()->Commit();
    return true;
}

void TProcOperationsPattern::AfterOperation()
{
    // CustomOp() has already reopened the dataset and placed the cursor.
    if (Operation == FlowOp::Custom)
        return;
    if (m_refresh.Count() > 0 && Dataset && Dataset->PDList()) {
        TPDList *list = Dataset->PDList();
        // Closed first, because the loop deletes and reloads the objects that the dataset's rows
        // show.
        Dataset->Close();
        for (int i = 0; i < m_refresh.Count(); ++i) {
            const TRefreshItem &item = m_refresh.Item(i);
            if (TPDObject *object = itemOf(list, item.ID)) {
                if (item.Flag)
                    delete object;
                else
                    reloadItem(object, item.ID);
            }
        }
        Dataset->Open();
        RefreshGrid();
    }
    if (!Datasets.isEmpty()) {
        // The first dataset shows lines in work and the second closed ones; either may be absent.
        // A line whose status changed has to move between their lists.
        TPDListDataset *inWork = Datasets.value(0);
        TPDListDataset *closed = Datasets.value(1);
        TPDList *inWorkList = inWork ? inWork->PDList() : nullptr;
        TPDList *closedList = closed ? closed->PDList() : nullptr;
        for (TPDListDataset *view : Datasets)
            if (view)
                view->Close();
        for (int i = 0; i < m_refresh.Count(); ++i) {
            const TRefreshItem &item = m_refresh.Item(i);
            if (auto *line = static_cast<TpdFlowMonitorLine *>(itemOf(inWorkList, item.ID))) {
                if (item.Flag) {
                    delete line;
                    continue;
                }
                reloadItem(line, item.ID);
                if (line->MonitorStatusInt() == LineStatus::Closed) {
                    // Handing the line to the other list moves the same object. Without that list
                    // there is no view left for it, so it is destroyed.
                    if (closedList)
                        line->SetParent(closedList);
                    else
                        delete line;
                }
                // Without this, a line just moved to the closed list would be found there and
                // handled a second time.
                continue;
            }
            if (auto *line = static_cast<TpdFlowMonitorLine *>(itemOf(closedList, item.ID))) {
                if (item.Flag) {
                    delete line;
                    continue;
                }
                reloadItem(line, item.ID);
                // The reverse case: a reopened line leaves the closed list for the one in work.
                if (line->MonitorStatusInt() != LineStatus::Closed) {
                    if (inWorkList)
                        line->SetParent(inWorkList);
                    else
                        delete line;
                }
            }
        }
        for (TPDListDataset *view : Datasets)
            if (view && view->PDList())
                view->Open();
        RefreshGrid();
    }
    TProcOperationsBase::AfterOperation();
}

// A New line has no finished document to close, so closing it turns into filling it in: as Add,
// EditOp() attaches a document and sets the line to InWork. Operation is tested first, so other
// operations do not load a line here.
void TProcOperationsPattern::BeforeExecute()
{
    if (Operation == FlowOp::Close && CurrentLine()->MonitorStatusInt() == LineStatus::New)
        Operation = FlowOp::Add;
}
