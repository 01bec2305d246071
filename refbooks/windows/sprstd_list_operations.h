// The record operations of a second-family reference-book list through its edit dialog.
#pragma once

#include <forms/form_base.h>

class TFormBaseCxGridNSI;

// Add, edit, copy and view ("Просмотр") of the list open the dialog through the record
// operations helper; edit and copy are refused first when the record's state forbids them.
void UseCxDialogOperations(TFormBaseCxGridNSI *form, TFormClass dialog);
