// The ticket office's import loop of check files: each file of the import folder imported and
// committed, the tickets of its lines loaded, and with AUTO_LOAD_PRINT_CHECK its checks printed
// and answered at once.
#pragma once

#include <QString>

#include <functional>

class TDMSession;

// User settings read as booleans: the user's value, else the global one; "true" in any case
// or a non-zero number is true.
// "AUTO_LOAD_PRINT_CHECK": imported checks are printed and answered at once.
bool GetAutoLoadPrintCheck(TDMSession *session);
// "LOAD_FILE_XML_CHECK": the ticket office's list polls the import folder.
bool GetLoadFileXmlCheck(TDMSession *session);

struct TScsCheckFolderRun
{
    // AUTO_LOAD_PRINT_CHECK as read when the list was shown.
    bool autoPrint = false;
    // After each file.
    std::function<void()> refresh;
    // Each failure that does not stop the loop, and the one that does.
    std::function<void(const QString &)> showError;
};

// The folder FIN_CHECK_XML_PATH, "*.xml" files first by the byte order of their names: each
// imported with its tickets and committed, renamed to ".loaded"; a ticket that fails rolls back,
// renames the file ".bad_tkt" and says "Билет не загружен.", the next ticket follows; with
// autoPrint each check is printed silently ("Чек не напечатан.") and answered ("Чек не
// выгружен в 1С."). A file that fails to import is renamed ".bad", its error shown, the loop
// stops. Raises "Не настроен каталог загрузки чеков" for an empty setting, and with autoPrint
// refuses a folder other users may write, before any file is taken. Answers the files loaded.
int LoadScsCheckFolder(TDMSession *session, const TScsCheckFolderRun &run);
