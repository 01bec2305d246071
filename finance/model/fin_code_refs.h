// References of the finance books set from a typed code, and the classes of the finance
// model that the books reach by their registered names.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class TPDObject;

// The registered domain class of that name; fails with "Класс <name> не зарегистрирован"
// when none is.
TPDClass FinRegisteredClass(const char *name);

// What a typed code sets: an empty code clears the id, a code that the loader finds in a row
// of the class sets that row's id, and one it finds nowhere ends the edit silently (nothing
// changes). The loader is the class's LoadByKodValue unless given.
using TFinCodeLoader = std::function<bool(TPDObject *probe, const QString &code)>;
void FinSetIdByCode(TPDObject *holder, TPDClass cls, const QString &code, const std::function<void(TObjectID)> &setId,
                    const TFinCodeLoader &load = {});

// The loaders of the organisation and of the currency by code, letters compared in upper case.
bool FinLoadOrgByCode(TPDObject *probe, const QString &code);
bool FinLoadCurrencyByCode(TPDObject *probe, const QString &code);

// A published text of the row with that id of the class registered under the name (empty for
// id 0, no row, or a class not registered: generic readers of every property read it too).
QString FinRowText(TPDObject *holder, const char *className, TObjectID id, const char *property);
