// The second-family record operations helper.
#include "form_base_cx_operations_dlg.h"

#include <forms/base/form_base_db.h>
#include "form_operations_dlg.h"
#include <forms/base/params_edit.h>

#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query_model.h>

using namespace zelmar::operations;

// Runs insert, edit, copy and view of a list's records through a dialog class and brings the list
// up to date afterwards. The list form, once set, supplies the object class, the session, the
// rights checks and the choice between the object dataset and the SQL one. Insert, edit and copy
// share one course: begin a transaction, run the dialog, then either commit and update the list or
// cancel. Viewing takes neither a transaction nor a lock.
TCxOperationsDlg::TCxOperationsDlg(TPDListDataset *dataset, TSDQueryModel *sqlDataset, QAction *refreshAction)
    : Dataset(dataset)
    , SqlDataset(sqlDataset)
    , RefreshAction(refreshAction)
{ }

// A null form leaves PDClass as it was. The session then falls back to the main one and the object
// dataset is used.
void TCxOperationsDlg::SetCxGrid(ICxOperationsListForm *form)
{
    ListForm = form;
    if (form)
        PDClass = form->ListPDClass();
}

bool TCxOperationsDlg::UsesSqlDataset() const
{
    return ListForm && ListForm->UsesColumnFile();
}

TDMSession *TCxOperationsDlg::GetSession() const
{
    return ListForm ? ListForm->ListSession() : MainSession();
}

// Gives an empty ID when there is no object dataset or it has no current object.
TObjectID TCxOperationsDlg::GetCurrentID() const
{
    if (UsesSqlDataset())
        return IdOf(SqlDataset->FieldByName(QStringLiteral("ID")));
    TPDObject *current = Dataset ? Dataset->GetCurrentObject() : nullptr;
    return current ? current->GetID() : TObjectID();
}

// Called after the commit, so the refresh can read the stored record. With the SQL dataset the row
// is then found again by ID, for added and edited records alike. Otherwise an added object is
// loaded anew before it is appended, and an edit reloads the current row.
void TCxOperationsDlg::updateList(TPDObject *object, bool added)
{
    if (ListForm)
        ListForm->RefreshList();
    if (UsesSqlDataset()) {
        SqlDataset->Locate(QStringLiteral("ID"), IdValue(object->GetID()));
        return;
    }
    if (!Dataset)
        return;
    if (added) {
        object->Load(object->GetID());
        Dataset->AppendObject(object);
    } else {
        Dataset->ReloadCurrent();
    }
}

// The insert right is checked before the transaction begins, so a refusal leaves nothing to undo.
// The object is created and prepared inside the transaction, and on cancel it is handed over for
// removal.
bool TCxOperationsDlg::InsertRecord()
{
    if (ListForm && !ListForm->CheckInsertRight())
        return false;
    TDMSession *session = GetSession();
    Transaction transaction(session, UseTransactions);
    transaction.Begin();
    std::unique_ptr<TPDObject> object = NewObject(PDClass, session);
    if (OnNewObject)
        OnNewObject(object.get());
    GiveNsiState(object.get(), TreeNode);
    PreSave(object.get());
    if (ExecuteParams(DialogClass, object.get(), TParamsEdit::mdInsert, ExtraValue, TreeNode, session)) {
        transaction.Commit();
        updateList(object.get(), true);
        Result = true;
    } else {
        Result = false;
        transaction.Cancel(object.get());
    }
    return Result;
}

bool TCxOperationsDlg::EditRecord()
{
    TDMSession *session = GetSession();
    std::unique_ptr<TPDObject> object = LoadObject(PDClass, session, GetCurrentID());
    if (ListForm && !ListForm->CanChangeRecord())
        return RefuseEdit();
    // The lock is taken before the dialog opens, and its state decides whether it opens at all.
    // The list form judges the state when there is one, otherwise the common check does.
    const int state = object->Lock();
    if (!(ListForm ? ListForm->CheckObjectStateCx(state) : TFormBaseDB::CheckObjectState(state)))
        return false;
    Transaction transaction(session, UseTransactions);
    transaction.Begin();
    if (ExecuteParams(DialogClass, object.get(), TParamsEdit::mdEdit, ExtraValue, TreeNode, session)) {
        transaction.Commit();
        updateList(object.get(), false);
        Result = true;
    } else {
        // No object is passed, unlike in insert and copy: the record existed before the edit and
        // must outlive a cancelled dialog.
        transaction.Cancel(nullptr);
        Result = false;
    }
    return Result;
}

bool TCxOperationsDlg::EditRecordResult()
{
    EditRecord();
    return Result;
}

// The source is only read: its values are assigned to a new object, and the preparation, dialog
// and possible removal concern that copy alone.
bool TCxOperationsDlg::CopyRecord()
{
    TDMSession *session = GetSession();
    const TObjectID id = GetCurrentID();
    std::unique_ptr<TPDObject> copy = NewObject(PDClass, session);
    Transaction transaction(session, UseTransactions);
    transaction.Begin();
    std::unique_ptr<TPDObject> source = LoadObject(PDClass, session, id);
    copy->Assign(source.get());
    PreSave(copy.get());
    if (Execute(DialogClass, copy.get(), TParamsEdit::mdCopy, session, ExtraValue, TreeNode)) {
        Result = true;
        transaction.Commit();
        updateList(copy.get(), true);
    } else {
        // without a transaction the stored copy is deleted like a cancelled insert's object
        transaction.Cancel(copy.get());
        Result = false;
    }
    return Result;
}

// With the SQL dataset the object is loaded by its ID and freed after the dialog. Otherwise the
// dataset's current object is shown directly, without reloading, and without one nothing opens.
void TCxOperationsDlg::ViewRecord()
{
    if (UsesSqlDataset()) {
        std::unique_ptr<TPDObject> object = LoadObject(PDClass, GetSession(), GetCurrentID());
        Execute(DialogClass, object.get(), TParamsEdit::mdView, GetSession(), QVariant(0), TreeNode);
    } else if (TPDObject *current = Dataset ? Dataset->GetCurrentObject() : nullptr) {
        Execute(DialogClass, current, TParamsEdit::mdView, GetSession(), QVariant(0), TreeNode);
    }
}
