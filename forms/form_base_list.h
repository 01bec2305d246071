// The plain list form: a list form with no behaviour of its own, and the registration of the
// plain list forms and the document dialog.
#pragma once

#include "form_base_db_grid.h"

// A list window of the first grid family with the list form's behaviour unchanged; its lock
// state check is the edit dialog's IsObjectEditable.
class TFormBaseList : public TFormBaseDBGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseList(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// Registers TFormBaseList, TFormBaseEQGrid and the base reference books (TFormBaseNSI2,
// TFormBaseNsiInfo) in the form registry and TFormBaseDBGridDlg in the
// dialog registry; a second call registers nothing twice.
void RegisterListForms();
