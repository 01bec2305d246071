// The run of one record operation through an edit dialog.
#include "proc_operations_params.h"

#include <forms/base/form_base_db.h>
#include "form_operations_dlg.h"
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_common_rights.h>

#include <QAction>

using namespace zelmar::operations;

// Runs one add, edit, view or copy of a record through an edit dialog. Execute checks the rights,
// takes the object from GetObject and shows the dialog, then either commits and calls updateList,
// or reloads the object and rolls back. Session, PDClass and DialogClass have to be set before
// Execute; the object is made once and kept for later calls.
TProcOperationsParams::TProcOperationsParams() = default;

// Defined here because the unique_ptr member needs the complete TPDObject type to delete it, and
// the header only forward-declares that type.
TProcOperationsParams::~TProcOperationsParams() = default;

void TProcOperationsParams::BeforeInsertDialog() {}

TObjectID TProcOperationsParams::GetCurrentId() const
{
    if (Mode != TParamsEdit::mdEdit && Mode != TParamsEdit::mdView)
        return TObjectID();
    // qobject_cast answers null for a null Dataset too, so a run without a list falls through to
    // the empty ID.
    if (auto *dataset = qobject_cast<TPDListDataset *>(Dataset))
        return IdOf(dataset->FieldValue(QStringLiteral("ID")));
    if (auto *sql = qobject_cast<TSDQueryModel *>(Dataset))
        return IdOf(sql->FieldByName(QStringLiteral("ID")));
    return TObjectID();
}

TPDObject *TProcOperationsParams::GetObject()
{
    // The object is kept, so a later move of the list's current row does not change which record
    // is edited.
    if (!m_obj) {
        m_obj.reset(TPDObject::Create(PDClass, Session));
        const TObjectID id = GetCurrentId();
        if (!id.isNull())
            m_obj->Load(id);
    }
    return m_obj.get();
}

bool TProcOperationsParams::Execute()
{
    Session->BeforeExecute();
    const bool adding = Mode == TParamsEdit::mdInsert || Mode == TParamsEdit::mdCopy;
    if (adding && !HasOwnRecordsRight(TreeNode))
        throw EFWError(QStringLiteral("Нет прав на добавление записи"));
    TPDObject *object = GetObject();
    if (Mode == TParamsEdit::mdEdit) {
        if (!CanAccessOwnerRecords(TreeNode, object->Owner()))
            throw EFWError(QStringLiteral("Нет прав на редактирование данной записи"));
        // The lock is asked for in edit mode only, after the rights; a refusal ends the run before
        // the dialog opens.
        if (!TFormBaseDB::IsObjectEditable(object->Lock()))
            return false;
    }
    TParamsEdit params(object, Mode, Session, ExtraValue);
    params.MasterObject = MasterObject;
    params.TreeNode = TreeNode;
    if (Mode == TParamsEdit::mdInsert)
        BeforeInsertDialog();
    const bool ok = TFormBaseDB::ExecuteParams(DialogClass, &params) == TFormBase::mrOk;
    // Taken back after a cancel as well, before the result is looked at.
    ExtraValue = params.Value;
    if (ok) {
        if (UseTransactions)
            Session->Commit();
        updateList(object);
        return true;
    }
    // the dialog's changes go; an object the dialog stored for a new row goes with them
    if (object->HasID()) {
        object->Load(object->GetID());
        if (adding && object->HasID())
            object->Delete();
    }
    if (UseTransactions)
        Session->Rollback();
    return false;
}

void TProcOperationsParams::updateList(TPDObject *object)
{
    const TObjectID id = object->GetID();
    if (auto *dataset = qobject_cast<TPDListDataset *>(Dataset)) {
        if (Mode == TParamsEdit::mdInsert || Mode == TParamsEdit::mdCopy) {
            if (TPDList *list = dataset->PDList())
                list->AddNew()->Load(id);
        } else if (TPDObject *current = dataset->GetCurrentObject()) {
            current->Load(id);
        }
        // The cursor is put back by KeyField after the reopen, since the row's position may have
        // changed.
        ReopenDataSet(dataset);
        dataset->Locate(KeyField, IdValue(id));
        return;
    }
    // Another model is reloaded first; a Locate before that would search the old rows.
    if (RefreshAction)
        RefreshAction->trigger();
    if (auto *sql = qobject_cast<TSDQueryModel *>(Dataset))
        sql->Locate(KeyField, IdValue(id));
}
