// Common routines of the client: the local exchange database, the wait window, window and folder
// settings, file dialogs.
#include "sys_common.h"

#include <core/model/dmsession.h>
#include "form_dm_base_nsi.h"
#include "form_dm_parent.h"
#include "form_pd_base_nsi.h"
#include "form_pd_nsi.h"
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>
#include "sys_common_zip.h"
#include "sys_dm_sql_export.h"
#include "sys_dm_sql_message.h"
#include "sys_pd_common.h"
#include "sys_pd_export.h"
#include "sys_pd_routines.h"
#include "sys_pd_user_group.h"
#include "sys_pd_user_message.h"
#include "sys_pd_zelmar_message.h"
#include "sys_pd_zelmar_message_recipient.h"
#include <core/model/zelmar_bin.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const char *const MaxMdiKey = "MAX_MDIWINDOWS";

// The count is one less than the number of open ShowWaitForm calls: three calls in a row take it
// from -1 to 0, 1 and 2, and three HideWaitForm calls bring it back to -1.
int &waitCount()
{
    static int count = -1; // -1: no wait window
    return count;
}


QString databasePath()
{
    return QDir(ExchangeFolder()).filePath(ExchangeDatabaseName());
}

// Called before the database file is zipped, removed or replaced, so that this session does not
// hold it open. A freed session reads as null through the QPointer and is skipped.
void disconnectExchange()
{
    if (ExchangeSession() && ExchangeSession()->Connected())
        ExchangeSession()->Disconnect();
}

// Zips the exchange database into the archive and removes it from its folder.
void archiveDatabase(const QString &archive)
{
    const QString path = databasePath();
    if (!QFileInfo::exists(path))
        throw EFWError(QStringLiteral("Не найдена база обмена ") + path);
    // The order matters: an exception from ZipFiles leaves before the removal, and the database
    // stays in its folder. When the removal itself fails, the archive has already been written.
    ZipFiles(archive, ExchangeFolder(), ExchangeDatabaseName(), QString(), false);
    if (!QFile::remove(path))
        throw EFWError(QStringLiteral("Не могу удалить ") + path);
}

// Puts expimp.gdb of the archive in place of the exchange database. The item is extracted into
// a temporary folder beside the file first; the old file is moved aside and comes back when the
// new one cannot take its place.
void replaceDatabase(const QString &archive)
{
    if (!QFileInfo::exists(archive))
        throw EFWError(QStringLiteral("Не найден архив ") + archive);
    if (ExchangeFolder().isEmpty() || !QDir().mkpath(ExchangeFolder()))
        throw EFWError(QStringLiteral("Не могу создать каталог ") + ExchangeFolder());
    // The temporary folder lies inside the exchange folder, so the renames below stay within one
    // folder tree and need no copy between drives. Its destructor deletes it with its contents,
    // which on success also disposes of the old database moved into it.
    QTemporaryDir temp(QDir(ExchangeFolder()).filePath(QStringLiteral("restore-XXXXXX")));
    if (!temp.isValid())
        throw EFWError(QStringLiteral("Не могу создать каталог в ") + ExchangeFolder());
    UnzipFiles(archive, temp.path(), ExchangeDatabaseName(), QString());
    const QString fresh = QDir(temp.path()).filePath(ExchangeDatabaseName());
    // Checked before the old file is touched, so an archive without the item changes nothing. A
    // folder of that name is refused too.
    if (!QFileInfo(fresh).isFile())
        throw EFWError(QStringLiteral("В архиве ") + archive + QStringLiteral(" нет ")
            + ExchangeDatabaseName());
    const QString target = databasePath();
    const QString aside = QDir(temp.path()).filePath(QStringLiteral("old.gdb"));
    const bool hadOld = QFileInfo::exists(target);
    // QFile::rename does not overwrite an existing file, so the old database has to leave its
    // place before the new one can take it.
    if (hadOld && !QFile::rename(target, aside))
        throw EFWError(QStringLiteral("Не могу заменить ") + target);
    if (!QFile::rename(fresh, target)) {
        if (hadOld)
            QFile::rename(aside, target);
        throw EFWError(QStringLiteral("Не могу заменить ") + target);
    }
}

} // namespace

void RegisterCommonClasses()
{
    RegisterClassOnce(
        &TpdSysExportFrom::staticMetaObject, QStringLiteral("Принятые записи обмена"), &TdmSysExportFrom::staticMetaObject);
    RegisterClassOnce(&TpdSysExportTo::staticMetaObject, QStringLiteral("Отправленные записи обмена"), &TdmSysExportTo::staticMetaObject);
    RegisterClassOnce(&TpdZelmarMessage::staticMetaObject, QStringLiteral("Сообщения"),
        &TdmZelmarMessage::staticMetaObject);
    RegisterClassOnce(&TpdZelmarMessageRecipient::staticMetaObject,
        QStringLiteral("Сообщения для пользователя"), &TdmZelmarMessageRecipient::staticMetaObject);
    RegisterClassOnce(&TpdUserMessage::staticMetaObject, QStringLiteral("Сообщения пользователю"),
        &TdmUserMessage::staticMetaObject);
    // The first letter of this caption is the Latin capital C.
    RegisterClassOnce(&TpdBaseNsi::staticMetaObject, QStringLiteral("Cправочник"), nullptr);
    RegisterClassOnce(&TpdFormBaseNsi::staticMetaObject, QStringLiteral("Базовый справочник"),
        &TdmBaseBaseNsi::staticMetaObject);
    // The class is looked up by name because it may not be registered yet; in that case no mapper
    // is bound here. Its present caption is handed back unchanged, since the call is made for the
    // mapper.
    if (const TPDClass parent = FindPDClass(QStringLiteral("TpdObjectParent")))
        RegisterClassOnce(parent, PDClassCaption(QString::fromLatin1(parent->className())),
            &TdmObjectParent::staticMetaObject);
}

// Returns a reference to the slot itself, so callers assign through it. The static is created on
// first use and therefore does not depend on the initialization order of other source files; the
// other accessors here work the same way.
QPointer<TDMSession> &ExchangeSession()
{
    static QPointer<TDMSession> session;
    return session;
}

QString &ExchangeFolder()
{
    static QString folder;
    return folder;
}

bool &FiscalMode()
{
    static bool value = false;
    return value;
}

bool &ScsBlocked()
{
    static bool value = false;
    return value;
}

bool &FrCountersDiffer()
{
    static bool value = false;
    return value;
}

QString ExchangeDatabaseName()
{
    return QStringLiteral("expimp.gdb");
}

void SaveExchangeDatabase(const QString &folder, bool withoutDialog, const QString &fileName)
{
    // The session is not connected again here, not even when the user cancels the dialog; that is
    // left to the caller.
    disconnectExchange();
    // Letter case matters in the format: MM is the month and mm the minutes. The parts have fixed
    // widths and run from year to second, so one user's archives sort by time.
    const QString defaultName = ActiveUserName() + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    if (withoutDialog) {
        QString dir = folder;
        // Either separator is accepted at the end: "out" and "out/" with the name "a" both give
        // "out/a.zip".
        if (!dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        QString target = dir + defaultName + QStringLiteral(".zip");
        // Target already holds the default name, so answering no to the question does not cancel
        // the save; it goes to the name with the time.
        if (!fileName.isEmpty()) {
            const QString named = dir + fileName + QStringLiteral(".zip");
            if (!QFileInfo::exists(named)) {
                target = named;
            } else if (AskYesNo(QStringLiteral("Файл ") + named
                               + QStringLiteral(" существует. Перетереть?"),
                           TQuestionKind::Confirmation)) {
                // The archive writer puts the new archive in the old one's place only once it
                // is complete, so a failed save keeps the old archive.
                target = named;
            }
        }
        archiveDatabase(target);
        return;
    }
    if (!FileDialogs().save)
        return;
    const QString chosen = FileDialogs().save(
        folder, QStringLiteral("zip"), QStringLiteral("Zip файлы (*.zip)"), defaultName);
    // Cancelling leaves the database file where it is.
    if (chosen.isEmpty())
        return;
    // Failures become a message here, while the branch without dialog lets them reach the caller.
    // Exceptions of other types still pass through.
    try {
        archiveDatabase(chosen);
    } catch (const EFWError &) {
        ShowInfo(QStringLiteral("Ошибка при сохранении базы в ") + chosen);
        return;
    }
    ShowInfo(QStringLiteral("База сохранена в файл ") + chosen);
}

void ResetExchangeDatabase()
{
    disconnectExchange();
    try {
        replaceDatabase(QDir(ProgramFolder()).filePath(QStringLiteral("empty_db.zip")));
    } catch (const EFWError &) {
        // The general text replaces the detailed reason, which is not passed on.
        throw EFWError(QStringLiteral("Ошибка при восстановлении пустой базы"));
    }
    TDMSession *session = ExchangeSession();
    try {
        // Tested after the replacement, so the empty database is already in place when this fails.
        // The exception is caught just below and leaves with the folder added to its text.
        if (!session)
            throw EFWError(QStringLiteral("ResetExchangeDatabase: no exchange session assigned"));
        session->Connect();
        session->UserName = ActiveUserName();
    } catch (const EFWError &e) {
        throw EFWError(QStringLiteral("Ошибка при подключении к базе данных в каталоге ")
            + ExchangeFolder() + QLatin1Char('\n') + e.message());
    }
}

// Neither disconnects nor connects the exchange session, unlike ResetExchangeDatabase; both steps
// are up to the caller.
bool RestoreExchangeDatabase(const QString &archive)
{
    try {
        replaceDatabase(archive);
    } catch (const EFWError &) {
        ShowInfo(QStringLiteral("Не могу разархивировать ") + archive
            + QStringLiteral(" в каталог ") + ExchangeFolder());
        return false;
    }
    return true;
}

TFileDialogs &FileDialogs()
{
    static TFileDialogs dialogs;
    return dialogs;
}

QString SelectZipFile()
{
    return FileDialogs().open ? FileDialogs().open(QStringLiteral("Архивы (*.zip)")) : QString();
}

TWaitWindowHooks &WaitWindowHooks()
{
    static TWaitWindowHooks hooks;
    return hooks;
}

void ShowWaitForm()
{
    if (waitCount() >= 0) {
        ++waitCount();
        return;
    }
    // Set before the hook runs, so a ShowWaitForm call made from inside the hook counts as nested
    // and does not open a second window.
    waitCount() = 0;
    if (WaitWindowHooks().show)
        WaitWindowHooks().show(QStringLiteral("Подождите идет выполнение операции"));
}

void HideWaitForm()
{
    // A surplus call is ignored, so the count does not fall below -1.
    if (waitCount() < 0)
        return;
    if (waitCount() > 0) {
        --waitCount();
        return;
    }
    // Reset before the hook runs, so WaitFormShown already answers false while the window is being
    // closed.
    waitCount() = -1;
    if (WaitWindowHooks().hide)
        WaitWindowHooks().hide();
}

bool WaitFormShown()
{
    return waitCount() >= 0;
}

TSettingsStoreAccess &SettingsStoreAccess()
{
    static TSettingsStoreAccess access;
    return access;
}

int GetMaxMDIWindows()
{
    const QString key = QString::fromLatin1(MaxMdiKey);
    QString text;
    if (TDMSession *session = MainSession()) {
        TConstantsCache &cache = session->ConstantsCache();
        // An empty cached value counts as absent and sends the search on to the store.
        if (cache.Contains(key) && !cache.Value(key).isEmpty()) {
            text = cache.Value(key);
        } else if (SettingsStoreAccess().read) {
            text = SettingsStoreAccess().read(session, key, false);
            // The object cached under the key is passed back in, so that storing the text does not
            // drop it. An empty answer is not cached, and the next call asks the store again.
            if (!text.isEmpty())
                cache.Put(key, text, cache.Object(key));
        }
    }
    bool ok = false;
    // Empty text fails the conversion, so a missing session, store or setting also ends in 10. "
    // 25 " gives 25, and a number such as 0 is returned as it is.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 10;
}

void SetMaxMDIWindows(int value)
{
    TDMSession *session = MainSession();
    if (!session)
        throw EFWError(QStringLiteral("SetMaxMDIWindows: no main session"));
    if (!SettingsStoreAccess().write)
        throw EFWError(QStringLiteral("SetMaxMDIWindows: no settings store installed"));
    const QString key = QString::fromLatin1(MaxMdiKey);
    const QString text = QString::number(value);
    // The store is written first: if that throws, the cache keeps its old value and does not show
    // a setting that was never saved.
    SettingsStoreAccess().write(session, key, text, false);
    session->ConstantsCache().Put(key, text, session->ConstantsCache().Object(key));
}

void LoadFolderSettings()
{
    TDMSession *session = MainSession();
    if (!session || !SettingsStoreAccess().read)
        return;
    // The folder is a reference to the program-wide value, so the assignment takes effect there. A
    // folder set earlier wins over the store, and one that stays empty is tried again on the next
    // call.
    const auto fill = [session](QString &folder, const char *key, bool perUser) {
        if (folder.isEmpty())
            folder = SettingsStoreAccess().read(session, QString::fromLatin1(key), perUser);
    };
    fill(ReportsFolder(), "REPORTS_FOLDER", false);
    fill(FormFolder(), "FORM_FOLDER", true);
    fill(ReportsSaveFolder(), "REPORTS_FOLDER_SAVE", false);
}

namespace {
TPlainTextPrintHandler &plainTextPrinter()
{
    static TPlainTextPrintHandler h;
    return h;
}
} // namespace

TPlainTextPrintHandler SetPlainTextPrintHandler(TPlainTextPrintHandler handler)
{
    // A moved-from std::function has an unspecified state, so the slot is assigned again at once.
    // The former handler is returned so that the caller can put it back; installing an empty one
    // makes PrintTextOnPrinter fail again.
    TPlainTextPrintHandler old = std::move(plainTextPrinter());
    plainTextPrinter() = std::move(handler);
    return old;
}

void PrintTextOnPrinter(const QString &printerName, const QString &text)
{
    // Calling an empty std::function would throw std::bad_function_call, which is no EFWError; the
    // test gives a message that names the printer.
    if (!plainTextPrinter())
        throw EFWError(QStringLiteral("Ошибка печати. Принтер ") + printerName + QStringLiteral(" недоступен"));
    plainTextPrinter()(printerName, text);
}
