// The record operations of a second-family reference-book list through its edit dialog.
#pragma once

#include <forms/base/form_base.h>

#include <QString>

#include <functional>

class TCxOperationsDlg;
class TFormBaseCxGridNSI;
class TFormBaseDB;

// Runs one record operation: given the helper, the action ("aInsert", "aEdit", "aCopy", "aForm")
// and the operation, it runs the operation (and may prepare the helper before and use what the
// dialog handed back after).
using TCxOperationWrapper =
    std::function<void(TCxOperationsDlg &helper, const QString &action, const std::function<void()> &run)>;

// Add, edit, copy and view ("Просмотр") of the list open the dialog through the record
// operations helper; edit and copy are refused first when the record's state forbids them.
// A wrapper, when given, runs around each of them.
void UseCxDialogOperations(TFormBaseCxGridNSI *form, TFormClass dialog, const TCxOperationWrapper &wrap = {});

// After the dialog's OK copied the working copy back: the caller's object is stored, as the
// record operations expect of the book's dialogs (they commit or roll back around it).
void StoreDialogObject(TFormBaseDB *dialog);
