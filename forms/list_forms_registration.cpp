// The registration of the framework's own list forms.
#include "list_forms_registration.h"

#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_base_db_grid_dlg.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/lists/form_base_list.h>
#include <forms/lists/nsi_select.h>
#include <forms/nsi/form_base_nsi2.h>
#include <forms/nsi/form_base_nsi_info.h>
#include <forms/params/form_base_constants.h>

// Fills the framework's form registries with its own list forms, reference books, document dialog
// and constants forms. Each class shown here is looked up by its class name first, so one that is
// already registered keeps its entry and caption. The predicate for reference-book forms is simply
// assigned anew on each call; it accepts TFormBaseNSI2 itself and whatever derives from it.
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
    // The document dialog is looked up among the dialogs, not the forms, so the check matches the
    // registry the next call writes to.
    if (!FindDialogFormClass(QLatin1String(TFormBaseDBGridDlg::staticMetaObject.className()), true))
        RegisterDialogFormClass(&TFormBaseDBGridDlg::staticMetaObject, QStringLiteral("Документ"));
    RegisterConstantsForms();
}
