// Modules named by the navigation tree: registration functions entered under a module's file
// name, and plain libraries loaded from the program folder.
#pragma once

#include <QString>

#include <functional>

using TModuleRegistration = std::function<void()>;
// A handle of a loaded module (0: not loaded).
using TModuleHandle = quintptr;

// Enters a registration function under a module's file name ("tour_.bpl"); several functions may
// share one name. Each windows library's registration function enters its modules.
void RegisterModule(const QString &fileName, TModuleRegistration registration);
// Whether a module of the file name (without regard to case) is entered.
bool IsModuleRegistered(const QString &fileName);

// Loads one module or a comma-separated list and answers the handle of the last one tried.
// A registered name runs its functions; another name is loaded from the program folder as a
// library whose "Initialize" runs. A library that does not load or lacks "Initialize" gives 0
// and adds nothing (its error in LastModuleError); a ".bpl" that does not load raises
// "Can't load package %s.\r\n%s". Each module loaded is recorded under the whole request in
// upper case; a request recorded already (in any case) raises EFilerError
// "Библиотека %s уже зарегистрирована".
TModuleHandle LoadModuleList(const QString &text);
// The handle recorded under exactly the text (the last one when several); 0 when none.
TModuleHandle FindLoadedModule(const QString &text);
QString LastModuleError();
// Runs LoadModuleList for every line of a module list file (such as login.ini), skipping empty
// lines and lines that begin with ";". EFWError "Не могу загрузить <line>\r\n<error>" on the
// first line that fails.
void LoadModuleListFile(const QString &path);
// The same with a report before each line that is not a comment: the line, its position in
// the file (from 1) and the number of lines of the file. A line whose module is loaded already
// is skipped.
using TModuleListProgress = std::function<void(const QString &line, int position, int count)>;
void LoadModuleListFile(const QString &path, const TModuleListProgress &progress);
// Runs "Initialize" of every library loaded so far (not the program itself) once more; a
// failing one is passed over.
void InitializeLoadedModules();
