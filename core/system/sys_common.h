// Common routines of the client: the local exchange database, the wait window, window and folder
// settings, file dialogs.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class TDMSession;

// The session of the local exchange database (of the InterBase kind) and the folder that holds
// its file expimp.gdb. The shell sets both when it prepares the exchange database and clears
// them when the program ends; the session slot empties itself when the session is freed.
QPointer<TDMSession> &ExchangeSession();
QString &ExchangeFolder();
// "expimp.gdb"
QString ExchangeDatabaseName();

// Program-wide flags that the shell's connect sequence sets and the document operations read:
// the user's employee works in a fiscal sub-division; the fiscal-registrar check failed and
// document work is blocked; the counters of the registrar and of the database differ.
bool &FiscalMode();
bool &ScsBlocked();
bool &FrCountersDiffer();

// Zips expimp.gdb of ExchangeFolder into an archive, after which the file lives only there.
// Without dialog: into the folder, as fileName + ".zip", or the user's name, "_" and the time
// ("yyyy_mm_dd_hh_nn_ss") + ".zip" when no name is given or the user will not overwrite an
// existing file; failures raise. With dialog: the save dialog chooses the file, and the result
// or the failure is shown with ShowInfo. Without the database file nothing is archived.
void SaveExchangeDatabase(const QString &folder, bool withoutDialog, const QString &fileName);
// Puts the empty database of empty_db.zip (in the program folder) in place of expimp.gdb and
// connects the exchange session again. Raises "Ошибка при восстановлении пустой базы" or the
// connection failure.
void ResetExchangeDatabase();
// Puts expimp.gdb of the archive in place of the one in ExchangeFolder. The archive and its item
// are checked and extracted under a temporary name first: when anything fails the old file is
// kept, "Не могу разархивировать <archive> в каталог <folder>" is shown and the answer is false.
bool RestoreExchangeDatabase(const QString &archive);

// The file dialogs, installed by the shell: (filter) -> chosen file, and (folder, default
// extension, filter, default name) -> chosen file; the empty text when cancelled or when no
// dialog is installed. Filters are in the form "Архивы (*.zip)".
struct TFileDialogs
{
    std::function<QString(const QString &filter)> open;
    std::function<QString(const QString &folder, const QString &defaultExt, const QString &filter,
        const QString &defaultName)>
        save;
};
TFileDialogs &FileDialogs();
// An archive chosen in the open dialog; empty when cancelled.
QString SelectZipFile();

// The wait window around long operations. The first ShowWaitForm has the shell show the progress
// window with the caption "Подождите идет выполнение операции" and disable the main window;
// nested calls only count. HideWaitForm undoes one call; the last one has the shell enable the
// main window and free the wait window.
struct TWaitWindowHooks
{
    std::function<void(const QString &caption)> show;
    std::function<void()> hide;
};
TWaitWindowHooks &WaitWindowHooks();
void ShowWaitForm();
void HideWaitForm();
bool WaitFormShown();

// The constants store as the common routines reach it; the reference books install it.
// perUser reads and writes the current user's value, otherwise the global one.
struct TSettingsStoreAccess
{
    std::function<QString(TDMSession *session, const QString &key, bool perUser)> read;
    std::function<void(TDMSession *session, const QString &key, const QString &value, bool perUser)>
        write;
};
TSettingsStoreAccess &SettingsStoreAccess();

// Plain-text printing for the GUI-free layers (receipts, slips): programs with windows install
// the printer of the print library (RegisterPlainTextPrinting); without one, printing fails with
// "Ошибка печати. Принтер <name> недоступен" instead of printing nothing.
using TPlainTextPrintHandler = std::function<void(const QString &printerName, const QString &text)>;
TPlainTextPrintHandler SetPlainTextPrintHandler(TPlainTextPrintHandler handler);
void PrintTextOnPrinter(const QString &printerName, const QString &text);

// The most child windows open at once: MAX_MDIWINDOWS from the main session's settings cache,
// read from the constants store into it when absent; 10 when it is no number.
int GetMaxMDIWindows();
// Writes MAX_MDIWINDOWS into the constants store and the cache.
void SetMaxMDIWindows(int value);
// Fills the reports folder, the user's form settings folder and the saved reports folder, each
// only when still empty, from REPORTS_FOLDER, FORM_FOLDER (per user) and REPORTS_FOLDER_SAVE.
void LoadFolderSettings();

// Registers the domain classes of the id maps, the user messages and the base reference books
// with their captions, and binds their mappers in the SQL mapper factory; TdmObjectParent is
// bound to the class registered as "TpdObjectParent" when that is registered already. A second
// call registers nothing twice.
void RegisterCommonClasses();
