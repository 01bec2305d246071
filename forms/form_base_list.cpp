// The plain list form and the registration of the plain list forms.
#include "form_base_list.h"

#include "form_base_db_grid_dlg.h"
#include "form_base_eqgrid.h"
#include "form_base_mdi.h"

TFormBaseList::TFormBaseList(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    resize(640, 420);
}

void RegisterListForms()
{
    for (TFormClass cls : {&TFormBaseList::staticMetaObject, &TFormBaseEQGrid::staticMetaObject})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QStringLiteral("Список"));
    if (!FindDialogFormClass(QLatin1String(TFormBaseDBGridDlg::staticMetaObject.className()), true))
        RegisterDialogFormClass(&TFormBaseDBGridDlg::staticMetaObject, QStringLiteral("Документ"));
}
