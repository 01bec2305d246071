// Registration of the tour desk's lists and dialogs.
#include "tour_forms.h"

#include "tour_price_setting_forms.h"
#include "tour_responc_person_forms.h"
#include "tour_tourist_dlg.h"
#include "tour_tourist_forms.h"

#include <tour/model/tour_model.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

// Enters the tour desk's model classes first, then its three list forms and the tourist card, and
// last the module, looking each window up by class name beforehand so that the function can run
// again, as it does when the module is loaded.
void RegisterTourWindows()
{
    RegisterTourClasses();
    if (!LookupFormClass(QLatin1String(TFormTourPriceSetting::staticMetaObject.className())))
        RegisterFormClass(&TFormTourPriceSetting::staticMetaObject, QStringLiteral("Расчет прайса"));
    if (!LookupFormClass(QLatin1String(TFormTourResponcPerson::staticMetaObject.className())))
        RegisterFormClass(&TFormTourResponcPerson::staticMetaObject, QStringLiteral("Справочник ответственных "));
    if (!LookupFormClass(QLatin1String(TFormTourTourist::staticMetaObject.className())))
        RegisterFormClass(&TFormTourTourist::staticMetaObject, QStringLiteral("Список туристов"));
    if (!FindDialogFormClass(QLatin1String(TFormTourTouristDlg::staticMetaObject.className()), true))
        RegisterDialogFormClass(&TFormTourTouristDlg::staticMetaObject, QStringLiteral("Турист"));
    // other libraries may enter functions under the same module name
    static bool entered = false;
    // The windows are guarded by their lookups, but the module name may be shared, so finding it
    // would not prove that this function was entered. The flag remembers that instead, for the
    // life of the process.
    if (entered)
        return;
    entered = true;
    RegisterModule(QStringLiteral("tour_.bpl"), RegisterTourWindows);
}
