// The list form nearly every module list window derives from.
#pragma once

#include "form_base_list.h"

// A plain list with its own window size; no behaviour of its own.
class TFormBaseEQGrid : public TFormBaseList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseEQGrid(QWidget *owner = nullptr, const QString &keySuffix = QString());
};
