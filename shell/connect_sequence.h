// Steps of the connect sequence that stand on their own: the fiscal mode of the user, the
// comparison of the program's version with the database's, the fiscal-registrar check.
#pragma once

#include <QString>

class TDMSession;
class TMainForm;
class TfrmLoading;
class TpdUserGroup;

// Sets FiscalMode from the sub-division of the user's employee; a user without an employee
// other than the built-in -3 is refused ("Вход неавторизованных пользователей в фискальном
// режиме запрещен!").
void ApplyFiscalMode(TpdUserGroup *user, TDMSession *session);

// Compares dotted versions number by number ("3.10.0.0" is newer than "3.9.0.0"); a missing
// number counts as 0. Negative, 0 or positive as a is older, equal or newer.
int CompareVersionNumbers(const QString &a, const QString &b);
// The balloons of a program version newer or older than the one that last updated the database.
void CheckProgramVersion(const QString &program, const QString &database);

// The registrar check of a fiscal user: the fiscal button's caption, the status item's hint
// and glyph, ScsBlocked and FrCountersDiffer, the balloons and the splash countdown.
void CheckFiscalRegistrar(TMainForm *form, TfrmLoading *splash);

// With the object counter on and more than one object alive: the live objects as a message,
// one "class=count" line each. Answers whether it was shown.
bool ShowLiveObjects();

// The cached folders of report templates, form settings and saved reports forgotten and read
// again from the settings of the user now logged in.
void ReloadFolderCache();

// The glyph numbers of the fiscal status item.
constexpr int FiscalGlyphError = 34;
constexpr int FiscalGlyphReady = 35;
