// The plain list form: a list form with no behaviour of its own.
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
