// The record operations helper over a dataset with an "ID" field.
#include "form_operations_dlg_ext.h"

#include "form_base_db_grid.h"
#include "form_operations_dlg.h"
#include <forms/base/params_edit.h>

#include <core/model/fw.h>
#include <core/sql/sd_query_model.h>

#include <QAction>

using namespace zelmar::operations;

// Edits, inserts and views records through objects of its own: a row gives only its "ID", from
// which a separate object is loaded and freed when the call ends. EditRecord and InsertRecord hand
// ExtraValue to the dialog and may get it back changed; after OK both call refresh. ListForm,
// PDClass and DialogClass have to be set before any of the three operations.
TOperationsDlgExt::TOperationsDlgExt(TSDQueryModel *dataset, QAction *refreshAction)
    : Dataset(dataset)
    , RefreshAction(refreshAction)
{ }

void TOperationsDlgExt::refresh(const QVariant &id)
{
    if (!RefreshAction)
        return;
    RefreshAction->trigger();
    // Locating follows the refresh so that the search runs over the reread rows, where a record
    // just inserted can be found.
    Dataset->Locate(QStringLiteral("ID"), id);
}

bool TOperationsDlgExt::EditRecord()
{
    TDMSession *session = ListForm->GetSession();
    std::unique_ptr<TPDObject> object =
        LoadObject(PDClass, session, IdOf(Dataset->FieldByName(QStringLiteral("ID"))));
    if (!ListForm->CanChangeRecord())
        return RefuseEdit();
    if (!TFormBaseDB::CheckObjectState(object->Lock()))
        return false;
    const bool ok = ExecuteParams(DialogClass, object.get(), TParamsEdit::mdEdit, ExtraValue, TreeNode, session);
    if (ok)
        refresh(IdValue(object->GetID()));
    return ok;
}

bool TOperationsDlgExt::InsertRecord()
{
    if (!ListForm->CheckInsertRight())
        return false;
    TDMSession *session = ListForm->GetSession();
    std::unique_ptr<TPDObject> object = NewObject(PDClass, session);
    GiveNsiState(object.get(), TreeNode);
    PreSave(object.get());
    // The object is already stored here. With use false, Cancel goes straight to deleting it, and
    // no Begin is needed.
    const bool ok = ExecuteParams(DialogClass, object.get(), TParamsEdit::mdInsert, ExtraValue, TreeNode, session);
    if (ok)
        refresh(IdValue(object->GetID()));
    else
        Transaction(session, false).Cancel(object.get()); // the row stored before the dialog goes
    return ok;
}

void TOperationsDlgExt::ViewRecord()
{
    TDMSession *session = ListForm->GetSession();
    std::unique_ptr<TPDObject> object =
        LoadObject(PDClass, session, IdOf(Dataset->FieldByName(QStringLiteral("ID"))));
    Execute(DialogClass, object.get(), TParamsEdit::mdView, session, QVariant(0), TreeNode);
}
