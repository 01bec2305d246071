// The plain list form and the registration of the plain list forms.
#include "form_base_list.h"

#include "form_base_constants.h"
#include "form_base_db_grid_dlg.h"
#include "form_base_eqgrid.h"
#include "form_base_mdi.h"
#include "form_base_nsi2.h"
#include "form_base_nsi_info.h"
#include "nsi_select.h"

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
    if (!LookupFormClass(QLatin1String(TFormBaseNSI2::staticMetaObject.className())))
        RegisterFormClass(&TFormBaseNSI2::staticMetaObject, QStringLiteral("Базовый справочник"));
    // its nodes share one number and differ by filter name: the field choosers look for the filter's
    BaseNsiFormPredicate() = [](const QMetaObject *cls) { return cls->inherits(&TFormBaseNSI2::staticMetaObject); };
    if (!LookupFormClass(QLatin1String(TFormBaseNsiInfo::staticMetaObject.className())))
        RegisterFormClass(&TFormBaseNsiInfo::staticMetaObject, QStringLiteral("Настройка отчетов"));
    if (!FindDialogFormClass(QLatin1String(TFormBaseDBGridDlg::staticMetaObject.className()), true))
        RegisterDialogFormClass(&TFormBaseDBGridDlg::staticMetaObject, QStringLiteral("Документ"));
    RegisterConstantsForms();
}
