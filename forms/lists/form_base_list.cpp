// The plain list form.
#include "form_base_list.h"

TFormBaseList::TFormBaseList(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    resize(640, 420);
}
