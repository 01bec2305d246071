// References of the finance books set from a typed code or read as a text of the row, and the
// date texts of the books' composed texts.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class TPDObject;

// What a typed code sets: an empty code clears the id, a code that the loader finds in a row
// of the class sets that row's id, and one it finds nowhere ends the edit silently (nothing
// changes). The loader is the class's LoadByKodValue unless given.
using TFinCodeLoader = std::function<bool(TPDObject *probe, const QString &code)>;
void FinSetIdByCode(TPDObject *holder, TPDClass cls, const QString &code, const std::function<void(TObjectID)> &setId,
                    const TFinCodeLoader &load = {});

// The loaders of the organisation and of the currency by code, letters compared in upper case.
bool FinLoadOrgByCode(TPDObject *probe, const QString &code);
bool FinLoadCurrencyByCode(TPDObject *probe, const QString &code);

// A published text of the row of the class with that id (empty for id 0 or no row).
QString FinRowText(TPDObject *holder, TPDClass cls, TObjectID id, const char *property);

// The date in the short format (dd.MM.yyyy), and the date with the time of day when that is
// not midnight.
QString FinShortDateText(TDateTime d);
QString FinDateTimeText(TDateTime d);
