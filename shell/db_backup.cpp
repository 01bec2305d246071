// Backup of the local database file into a zip archive, and its safe restore.
#include "db_backup.h"

#include "shell_texts.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_user_group.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Zips the database file behind a server text into an archive, and puts a database from such an
// archive back in place. RestoreDatabase unpacks into a temporary folder, tests the result by
// name, size and a trial connection, and only then swaps it in by renaming. Both directions use
// isLocalPath to tell a file from a host's database. CheckRestoreAllowed is a separate step that
// RestoreDatabase does not call, so a caller has to run it first.
constexpr qint64 MinimumDatabaseSize = 50 * 1024;
constexpr qint64 AdministratorsGroup = -2;

// A local file path: no "host:" in front.
bool isLocalPath(const QString &path)
{
    // A colon alone does not make a path remote: on Windows "C:/base/a.fdb" is absolute and counts
    // as local, while "server:a.fdb" is not absolute and counts as remote.
    return !path.isEmpty() && (!path.contains(u':') || QFileInfo(path).isAbsolute());
}

bool opensAsDatabase(const QString &path, const TZelmarKeys &keys)
{
    FbDriver::registerDriver();
    const QString name
        = QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The inner block ends the life of db before removeDatabase runs, because Qt wants no
        // QSqlDatabase object left for a connection that is being removed. The random name keeps
        // the trial apart from the program's other connections.
        QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), name);
        db.setDatabaseName(path);
        db.setUserName(keys.IBUserName);
        db.setPassword(keys.IBPassword);
        ok = db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The cap of a restored archive. A database outgrows the cap of other outside archives, so it
// is capped by the free space of the target's disk, of which that cap stays free; like every
// outside archive, a file packed denser than the ratio is refused.
qint64 restoreLimit(const QString &folder)
{
    const QStorageInfo disk(folder);
    const qint64 free = disk.isValid() ? disk.bytesAvailable() : -1;
    // When the free space is unknown, a fixed cap of 1024 times the default applies.
    if (free < 0)
        return ZipDefaultUnpackLimit * 1024;
    // The floor of 1 MiB keeps the cap positive on a nearly full disk, where the subtraction would
    // give zero or less.
    return qMax<qint64>(free - ZipDefaultUnpackLimit, 1024 * 1024);
}

} // namespace

void CheckLocalDatabase(const QString &serverText)
{
    // Only the folder has to exist here; the file itself is not looked for.
    if (!isLocalPath(serverText) || !QFileInfo(serverText).dir().exists())
        throw EFWError(
            ShellText("Операция сохранения/восстановления доступна только в локальном режиме.",
                "Backup/restore is available in local connection mode. "));
}

void BackupDatabase(const QString &serverText, const QString &archive)
{
    CheckLocalDatabase(serverText);
    const QFileInfo file(serverText);
    if (QFileInfo::exists(archive)) {
        // completeBaseName cuts off the last suffix only, so base.2.zip is kept as base.2.bak. The
        // earlier .bak goes first because QFile::rename does not overwrite an existing file.
        const QString bak = QFileInfo(archive).path() + u'/' + QFileInfo(archive).completeBaseName()
            + QStringLiteral(".bak");
        QFile::remove(bak);
        QFile::rename(archive, bak);
    }
    ZipFileList(archive, {file.absoluteFilePath()}, QString());
}

QString RestoreDatabase(const QString &serverText, const QString &archive,
    const QString &programFolder, const TZelmarKeys &keys)
{
    QString folder = programFolder;
    if (isLocalPath(serverText) && QFileInfo(serverText).dir().exists())
        folder = QFileInfo(serverText).absolutePath();
    folder = QDir(folder).absolutePath();

    // Extracted beside the target, so that the swap is a rename on one file system.
    QTemporaryDir staging(folder + QStringLiteral("/.restore-XXXXXX"));
    if (!staging.isValid())
        throw EFWError(QStringLiteral("Не могу создать временный каталог в ") + folder);
    // The destructor of staging deletes the folder, so the refusals below need no clean-up of
    // their own.
    const QStringList names = UnzipFiles(archive, staging.path(), QStringLiteral("*"), QString(),
        restoreLimit(staging.path()))
                                  .split(u',', Qt::SkipEmptyParts);
    // The names come joined by commas, and anything but exactly one leaves name empty, which is
    // refused below. A file name that contains a comma counts as two names.
    const QString name = names.size() == 1 ? names.first() : QString();
    const QString suffix = QFileInfo(name).suffix().toLower();
    // A slash or backslash means the file lay in a subfolder of the archive; only a bare name may
    // be joined to the target folder further down.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')
        || (suffix != u"gdb" && suffix != u"fdb"))
        throw EFWError(
            QStringLiteral("В архиве должен быть ровно один файл базы данных (.gdb или .fdb)"));
    const QString extracted = staging.path() + u'/' + name;
    if (QFileInfo(extracted).size() < MinimumDatabaseSize)
        throw EFWError(ShellText(
            "Размер восстановленного файла меньше 50 kb.", "File size is less then 50 kb."));
    // The trial comes before the old file is touched, and its connection is closed again by then,
    // so it does not hold the file during the rename.
    if (!opensAsDatabase(extracted, keys))
        throw EFWError(
            QStringLiteral("Файл ") + name + QStringLiteral(" не является базой данных"));

    const QString target = folder + u'/' + name;
    const QString bak = target + QStringLiteral(".bak");
    // Remembered now, because after the first rename the target is gone and the undo below must
    // know whether there is a .bak to put back.
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld) {
        QFile::remove(bak);
        if (!QFile::rename(target, bak))
            throw EFWError(ShellText("Файл базы данных ", "Database file ") + target
                + ShellText(
                    " используется и не может быть заменен", " is in use and cannot be replaced"));
    }
    if (!QFile::rename(extracted, target)) {
        if (hadOld)
            QFile::rename(bak, target);
        throw EFWError(QStringLiteral("Не могу записать ") + target);
    }
    return target;
}

void CheckRestoreAllowed(const QString &serverText, const QString &user, const QString &password,
    const TZelmarKeys &keys)
{
    if (!isLocalPath(serverText) || !QFileInfo(serverText).isFile())
        return;
    TDMSession *session = nullptr;
    try {
        session = TZelmarInit::OpenSession(serverText, keys);
    } catch (const EFWError &) {
        return;
    }
    // Stays false unless the query finds a membership row: an EFWError from the user lookup and a
    // query that fails both end in the refusal.
    bool allowed = false;
    try {
        TpdUserGroup *found = TZelmarInit::FindLoginUser(session, user, password);
        const auto *sd = qobject_cast<TSDSession *>(session);
        QSqlQuery q(QSqlDatabase::database(sd->MainConnectionName(), false));
        q.prepare(QStringLiteral(
            "select count(*) from user_group_members where group_id = ? and member_id = ?"));
        q.addBindValue(AdministratorsGroup);
        q.addBindValue(found->GetID().toInt());
        allowed = q.exec() && q.next() && q.value(0).toInt() > 0;
        q.finish();
        delete found;
    } catch (const EFWError &) {
        allowed = false;
    }
    // Released before the throw, so that a refusal leaves no session open on the database file.
    TZelmarInit::ReleaseSession(session);
    if (!allowed)
        throw EFWError(QStringLiteral("Восстановление базы доступно только администратору."));
}
