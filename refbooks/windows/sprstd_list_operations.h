// The record operations of a second-family reference-book list through its edit dialog.
#pragma once

#include <forms/form_base.h>

class TFormBaseCxGridNSI;
class TFormBaseDB;

// Add, edit, copy and view ("Просмотр") of the list open the dialog through the record
// operations helper; edit and copy are refused first when the record's state forbids them.
void UseCxDialogOperations(TFormBaseCxGridNSI *form, TFormClass dialog);

// After the dialog's OK copied the working copy back: the caller's object is stored, as the
// record operations expect of the book's dialogs (they commit or roll back around it).
void StoreDialogObject(TFormBaseDB *dialog);
