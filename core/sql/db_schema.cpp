// Creating a database from the modules' schema scripts.
#include "db_schema.h"

#include <core/base/fw_exceptions.h>

#include <core/fbsql/fbdriver.h>
#include <core/fbsql/fbscript.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <exception>

namespace {

// Runs the work on a connection of its own to the database; the work's EFWError, or a
// connection that does not open, fails with its text.
void onSchemaConnection(const QString &database, const QString &user, const QString &password,
                        const std::function<void(QSqlDatabase &)> &work)
{
    FbDriver::registerDriver();
    // addDatabase replaces a connection that already has the same name, so each call uses a fresh
    // one.
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The error is kept here until the connection has been closed and removed, and only then
    // thrown again.
    std::exception_ptr failure;
    {
        // The inner block ends the life of db before removeDatabase, which must not run while a
        // QSqlDatabase object still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), name);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("CHARSET=UTF8"));
        if (!db.open()) {
            failure = std::make_exception_ptr(
                EFWError(QStringLiteral("Нет доступа к базе ") + database + QStringLiteral(": ") + db.lastError().text()));
        } else {
            try {
                work(db);
            } catch (...) {
                failure = std::current_exception();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure)
        std::rethrow_exception(failure);
}

void runSchemaScript(QSqlDatabase &db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не найден скрипт схемы ") + path);
    // Receives the text of the statement that failed, which goes into the message below the script
    // name and the error.
    QString statement;
    const QSqlError e = FbScript::run(db, QString::fromUtf8(file.readAll()), &statement);
    if (e.isValid())
        throw EFWError(QFileInfo(path).fileName() + QStringLiteral(": ") + e.text() + QStringLiteral("\n") + statement);
}

// Makes the database under the name given (the final one for a server, the temporary one for
// a file) and fills it; "database" names it in the messages.
void fillNewDatabase(const QString &target, const QString &database, const TSchemaBuild &build, const QString &user,
                     const QString &password)
{
    FbDriver::NewDatabase spec;
    spec.database = target;
    spec.user = user;
    spec.password = password;
    // Nothing uses the database while it is filled: its pages are flushed once at the end.
    spec.forcedWrites = false;
    const QSqlError created = FbDriver::createDatabase(spec);
    if (created.isValid())
        throw EFWError(QStringLiteral("Не удалось создать базу ") + database + QStringLiteral(": ") + created.text());
    // Three scripts and a finishing step make 4. The progress reports then run from 1 to 4,
    // because position is raised just before each one and is shared by the scripts and the
    // finishing step.
    const int count = int(build.scripts.size()) + (build.finish ? 1 : 0);
    // Any exception from a script, a report or the finishing step leaves through
    // onSchemaConnection, so the lines below run only for a completely filled database whose
    // connection is closed.
    onSchemaConnection(target, user, password, [&](QSqlDatabase &db) {
        int position = 0;
        for (const QString &path : build.scripts) {
            if (build.progress)
                build.progress(path, ++position, count);
            runSchemaScript(db, path);
        }
        if (build.finish) {
            if (build.progress)
                build.progress(QString(), ++position, count);
            build.finish(db);
        }
    });
    const QSqlError switched = FbDriver::setForcedWrites(target, user, password, true);
    if (switched.isValid())
        throw EFWError(QStringLiteral("Не удалось создать базу ") + database + QStringLiteral(": ") + switched.text());
}

} // namespace

QStringList SchemaScripts(const QString &listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EFWError(QStringLiteral("Не найден список скриптов схемы ") + listFile);
    const QDir folder = QFileInfo(listFile).absoluteDir();
    QStringList scripts;
    // trimmed() also drops a leftover carriage return, and blank lines are skipped. Paths are
    // resolved against the list's folder, not the current directory: "../common/a.sql" listed in
    // /app/schema becomes /app/common/a.sql.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.isEmpty())
            scripts << QDir::cleanPath(folder.absoluteFilePath(path));
    }
    return scripts;
}

void ApplySchemaScripts(const QString &database, const QStringList &scripts, const QString &user, const QString &password)
{
    // All scripts share one connection. The first failure ends the loop, so the scripts after it
    // are not run.
    onSchemaConnection(database, user, password, [&](QSqlDatabase &db) {
        for (const QString &path : scripts)
            runSchemaScript(db, path);
    });
}

QString SchemaBuildFile(const QString &database)
{
    // The suffix keeps the file in the folder of the final one, so finishing the build is a rename
    // within one folder.
    return database + QStringLiteral(".tmp");
}

void CreateDatabaseFromSchema(const QString &name, const TSchemaBuild &build, const QString &user,
                              const QString &password)
{
    // A server's file ("host:path") is the server's: it is made in place.
    if (name.contains(u':') && !QFileInfo(name).isAbsolute()) {
        fillNewDatabase(name, name, build, user, password);
        return;
    }
    const QString database = QFileInfo(name).absoluteFilePath();
    const auto refuseExisting = [&database] {
        if (QFileInfo::exists(database))
            throw EFWError(QStringLiteral("Не удалось создать базу ") + database + QStringLiteral(": файл уже существует"));
    };
    refuseExisting();
    // One maker at a time; the lock of a process that has ended is taken over.
    QLockFile lock(database + QStringLiteral(".lock"));
    // Zero turns off staleness by age. With Qt's default of 30 seconds, a longer build could lose
    // its lock to a second process while still running.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        throw EFWError(QStringLiteral("База ") + database + QStringLiteral(" уже создаётся другим процессом"));
    // Checked again under the lock, because another process may have finished the same database
    // between the first check and taking the lock.
    refuseExisting();
    const QString temporary = SchemaBuildFile(database);
    // Holding the lock means that this leftover does not belong to a build still in progress
    // elsewhere.
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
        throw EFWError(QStringLiteral("Не удалось удалить файл ") + temporary);
    try {
        fillNewDatabase(temporary, database, build, user, password);
        // QFile::rename does not overwrite, so a file that has appeared under the final name
        // meanwhile makes this fail and stays as it is.
        if (!QFile::rename(temporary, database))
            throw EFWError(QStringLiteral("Не удалось переименовать ") + temporary + QStringLiteral(" в ") + database);
    } catch (...) {
        // Covers both a failed build and a failed rename. The lock is still held here; its
        // destructor releases it when the function is left.
        QFile::remove(temporary);
        throw;
    }
}

void CreateDatabaseFromSchema(const QString &database, const QStringList &scripts, const QString &user,
                              const QString &password)
{
    // finish and progress stay empty; fillNewDatabase tests both before calling them, so the step
    // count is just the number of scripts.
    TSchemaBuild build;
    build.scripts = scripts;
    CreateDatabaseFromSchema(database, build, user, password);
}
