// Registration of the accounting entries' windows.
#include "entries_forms.h"

#include "form_wire_period.h"

#include <entries/engine/entries_engine.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

// Both functions look their key up before adding it, so repeated calls leave one window and one
// module entry; the module entry gets the window registration as its callback.
void RegisterEntriesWindows()
{
    RegisterEntriesEngineClasses();
    if (!LookupFormClass(QLatin1String(TFormWirePeriod::staticMetaObject.className())))
        RegisterFormClass(&TFormWirePeriod::staticMetaObject, QStringLiteral("Периоды"));
}

void RegisterEntriesWindowsModule()
{
    if (!IsModuleRegistered(QStringLiteral("wire_.bpl")))
        RegisterModule(QStringLiteral("wire_.bpl"), RegisterEntriesWindows);
}
