// The first-family record operations helper and the shared steps.
#include "form_operations_dlg.h"

#include <forms/base/form_base_db.h>
#include "form_base_db_grid.h"
#include <forms/base/params_edit.h>

#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/form_pd_nsi.h>
#include <core/system/sys_pd_tree.h>

#include <QApplication>
#include <QMessageBox>

namespace zelmar::operations {

// Carries a record through its edit dialog and then keeps or undoes what was stored. Insert and
// Copy store a new object first, open the dialog on it, and on OK commit, append it to the dataset
// and refresh the list; otherwise Transaction takes the stored object back. Edit reloads the
// current object and passes the right and lock checks before it begins a transaction. New objects
// are made from PDClass, which SetGrid fills from the list form, so it has to be set before Insert
// or Copy.
bool RefuseEdit()
{
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Предупреждение"),
                             QStringLiteral("Нет прав на редактирование данной записи"));
    return false;
}

void GiveNsiState(TPDObject *object, TpdTree *node)
{
    if (!node || !object)
        return;
    // only a direct descendant of the reference-book base takes the node's state
    const QMetaObject *parent = object->metaObject()->superClass();
    // The match on the immediate base's name is also what makes the static_cast below valid; a
    // class two levels under TpdBaseNsi returns here.
    if (!parent || qstrcmp(parent->className(), "TpdBaseNsi") != 0)
        return;
    auto *nsi = static_cast<TpdBaseNsi *>(object);
    TFWObject owner(object->GetSession()); // frees the state and its list
    if (TpdCondition *state = TpdCondition::CreateForNsiInsert(&owner, node->Num()))
        nsi->SetConditionID(state->GetID());
}

void PreSave(TPDObject *object)
{
    object->SetModified(true);
    object->Save();
}

std::unique_ptr<TPDObject> NewObject(TPDClass cls, TDMSession *session)
{
    return std::unique_ptr<TPDObject>(TPDObject::Create(cls, session));
}

std::unique_ptr<TPDObject> LoadObject(TPDClass cls, TDMSession *session, TObjectID id)
{
    std::unique_ptr<TPDObject> object = NewObject(cls, session);
    object->Load(id);
    return object;
}

TObjectID IdOf(const QVariant &fieldValue)
{
    return StrToID(fieldValue.toString());
}

// The value is a double, which holds every whole number exactly up to 2^53.
QVariant IdValue(TObjectID id)
{
    return QVariant(id.toDouble());
}

Transaction::Transaction(TDMSession *session, bool use)
    : m_session(session)
    , m_use(use)
{ }

void Transaction::Begin()
{
    // With m_use false, Begin and Commit do nothing, so callers write one sequence for both modes.
    if (m_use)
        m_session->BeforeExecute();
}

void Transaction::Commit()
{
    if (m_use)
        m_session->Commit();
}

// A rollback already removes a row stored after Begin, so Delete is needed only without a
// transaction, and only for an object that has an id.
void Transaction::Cancel(TPDObject *stored)
{
    if (m_use)
        m_session->Rollback();
    else if (stored && stored->HasID())
        stored->Delete();
}

bool ExecuteParams(TFormClass dialog, TPDObject *object, int mode, QVariant &extraValue, TpdTree *node,
                   TDMSession *session)
{
    TParamsEdit params(object, mode, session, extraValue);
    params.TreeNode = node;
    params.Tag = 0;
    const int result = TFormBaseDB::ExecuteParams(dialog, &params);
    // a cancelled dialog changes nothing, the extra value included; other endings (such as a
    // dialog naming another record to open) hand their value on
    if (result != TFormBase::mrCancel && result != TFormBase::mrCancelAsked)
        extraValue = params.Value;
    // False does not mean that extraValue is unchanged: an ending that is neither OK nor a cancel
    // has replaced it above.
    return result == 1;
}

bool Execute(TFormClass dialog, TPDObject *object, int mode, TDMSession *session, const QVariant &value,
             TpdTree *node)
{
    return TFormBaseDB::Execute(dialog, object, mode, session, value, 0, node) == 1;
}

} // namespace zelmar::operations

using namespace zelmar::operations;

void TOperationsDlg::SetGrid(TFormBaseDBGrid *form)
{
    ListForm = form;
    if (form)
        PDClass = TFormBase::GetFormPDClass(form->metaObject());
}

TDMSession *TOperationsDlg::session() const
{
    return ListForm ? ListForm->GetSession() : MainSession();
}

void TOperationsDlg::Insert()
{
    if (ListForm && !ListForm->CheckInsertRight())
        return;
    TDMSession *s = session();
    Transaction transaction(s, UseTransactions);
    transaction.Begin();
    std::unique_ptr<TPDObject> object = NewObject(PDClass, s);
    // The hook runs before GiveNsiState, so a state found for the tree node replaces one the hook
    // has set.
    if (OnNewObject)
        OnNewObject(object.get());
    // the state goes in with the pre-save, inside the transaction that OK commits
    GiveNsiState(object.get(), TreeNode);
    PreSave(object.get());
    if (Execute(DialogClass, object.get(), TParamsEdit::mdInsert, s, ExtraValue, TreeNode)) {
        transaction.Commit();
        // Read back after the commit, so that the appended row shows the record as stored.
        object->Load(object->GetID());
        Dataset->AppendObject(object.get());
        if (ListForm)
            ListForm->RefreshList();
        Result = true;
    } else {
        Result = false;
        transaction.Cancel(object.get());
    }
}

void TOperationsDlg::Edit()
{
    TPDObject *current = Dataset->GetCurrentObject();
    if (!current)
        return;
    current->Load(current->GetID());
    if (ListForm && !ListForm->CanChangeRecord()) {
        // RefuseEdit answers false, so this one statement both shows the message and records the
        // failure.
        Result = RefuseEdit();
        return;
    }
    // The lock is requested before the transaction begins, so a refusal leaves nothing to roll
    // back.
    if (!TFormBaseDB::CheckObjectState(current->Lock()))
        return;
    TDMSession *s = session();
    Transaction transaction(s, UseTransactions);
    transaction.Begin();
    if (Execute(DialogClass, current, TParamsEdit::mdEdit, s, ExtraValue, TreeNode)) {
        transaction.Commit();
        current->Load(current->GetID());
        if (ListForm)
            ListForm->RefreshList();
        Result = true;
    } else {
        // Null is passed because current is an existing record: with UseTransactions false, Cancel
        // would delete whatever object it was given.
        transaction.Cancel(nullptr);
        Result = false;
    }
}

void TOperationsDlg::Copy()
{
    TPDObject *current = Dataset->GetCurrentObject();
    if (!current)
        return;
    TDMSession *s = session();
    Transaction transaction(s, UseTransactions);
    transaction.Begin();
    std::unique_ptr<TPDObject> copy = NewObject(PDClass, s);
    // The source is reloaded first, so the copy takes its stored values and not those the dataset
    // row was holding.
    current->Load(current->GetID());
    copy->Assign(current);
    PreSave(copy.get());
    if (Execute(DialogClass, copy.get(), TParamsEdit::mdInsert, s, ExtraValue, TreeNode)) {
        Result = true;
        transaction.Commit();
        Dataset->AppendObject(copy.get());
        if (ListForm)
            ListForm->RefreshList();
    } else {
        // without a transaction the stored copy is deleted like a cancelled insert's object
        transaction.Cancel(copy.get());
        Result = false;
    }
}

void TOperationsDlg::View()
{
    // Viewing takes no lock, transaction or refresh, and the dialog gets 0 in place of ExtraValue.
    if (TPDObject *current = Dataset->GetCurrentObject())
        Execute(DialogClass, current, TParamsEdit::mdView, session(), QVariant(0), TreeNode);
}
