// The list form of the module list windows.
#include "form_base_eqgrid.h"

TFormBaseEQGrid::TFormBaseEQGrid(QWidget *owner, const QString &keySuffix)
    : TFormBaseList(owner, keySuffix)
{
    resize(760, 480);
}
