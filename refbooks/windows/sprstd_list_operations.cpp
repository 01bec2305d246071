// The record operations of a second-family reference-book list through its edit dialog.
#include "sprstd_list_operations.h"

#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/lists/form_base_cx_operations_dlg.h>
#include <forms/base/form_base_db.h>
#include <forms/nsi/nsi_form_logic.h>
#include <forms/base/params_edit.h>

#include <core/model/fw.h>

#include <memory>

void UseCxDialogOperations(TFormBaseCxGridNSI *form, TFormClass dialog, const TCxOperationWrapper &wrap)
{
    // the helper lives as long as the handlers that hold it
    auto helper = std::make_shared<TCxOperationsDlg>(form->Dataset(), form->SqlDataset(),
                                                     form->Action(QStringLiteral("aRefresh")));
    helper->DialogClass = dialog;
    // node, transactions and the SQL dataset are known only once the form is opened
    auto prepare = [form, helper]() -> TCxOperationsDlg & {
        helper->SetCxGrid(form);
        helper->SqlDataset = form->SqlDataset();
        helper->TreeNode = form->TreeNode();
        helper->UseTransactions = form->UseTransactions();
        return *helper;
    };
    // ready(op) runs the operation on the prepared helper, through the wrapper when there is one
    auto ready = [prepare, wrap](const QString &action, const std::function<void(TCxOperationsDlg &)> &op) {
        TCxOperationsDlg &h = prepare();
        if (wrap)
            wrap(h, action, [&h, &op] { op(h); });
        else
            op(h);
    };
    auto refused = [form](TNsiFormLogic::StateAction action) {
        std::unique_ptr<TPDObject> owned;
        return TNsiFormLogic::Refused(form->Nsi()->CurrentObject(owned), action);
    };
    form->SetActionHandler(QStringLiteral("aInsert"), [ready] { ready(QStringLiteral("aInsert"), [](TCxOperationsDlg &h) { h.InsertRecord(); }); });
    form->SetActionHandler(QStringLiteral("aEdit"), [form, ready, refused] {
        if (form->RowCount() > 0 && !refused(TNsiFormLogic::StateAction::Edit))
            ready(QStringLiteral("aEdit"), [](TCxOperationsDlg &h) { h.EditRecord(); });
    });
    form->SetActionHandler(QStringLiteral("aCopy"), [form, ready, refused] {
        if (form->RowCount() > 0 && !refused(TNsiFormLogic::StateAction::Copy))
            ready(QStringLiteral("aCopy"), [](TCxOperationsDlg &h) { h.CopyRecord(); });
    });
    form->SetActionHandler(QStringLiteral("aForm"), [form, ready] {
        if (form->RowCount() > 0)
            ready(QStringLiteral("aForm"), [](TCxOperationsDlg &h) { h.ViewRecord(); });
    });
}

void StoreDialogObject(TFormBaseDB *dialog)
{
    TParamsEdit *params = dialog->EditParams();
    if (params && params->PDObject && dialog->GetEditMode() != TParamsEdit::mdView)
        params->PDObject->Save();
}
