// Creating a database from the modules' schema scripts.
#pragma once

#include <QStringList>

#include <functional>

class QSqlDatabase;

// The schema scripts of one database kind listed in a list file (one path a line), in order. A
// relative path is the list file's folder's, so that a program folder can be moved whole.
QStringList SchemaScripts(const QString &listFile);

// What makes a new database: its scripts in order, then, on the same connection, the finishing
// step (values written with bound parameters; it raises EFWError to fail the whole build), and a
// report before each step: the script's path (empty for the finishing step), its position from 1
// and the number of steps.
struct TSchemaBuild
{
    QStringList scripts;
    std::function<void(QSqlDatabase &db)> finish;
    std::function<void(const QString &script, int position, int count)> progress;
};

// Creates a new Firebird database (a file path, or host:path on a server) and runs every
// script on it in order. Fails with EFWError naming the script and statement that failed.
// A local file is made under a temporary name beside it, without forced writes while it is
// filled, and gets its name only when complete, with forced writes on: a failure or an ended
// process never leaves a database under the name, and a temporary file left by an ended
// process is made anew. An existing file is never touched.
void CreateDatabaseFromSchema(const QString &database, const TSchemaBuild &build,
                              const QString &user = QStringLiteral("SYSDBA"), const QString &password = QString());
void CreateDatabaseFromSchema(const QString &database, const QStringList &scripts,
                              const QString &user = QStringLiteral("SYSDBA"), const QString &password = QString());
// The temporary name a local database is made under.
QString SchemaBuildFile(const QString &database);

// Runs schema scripts on an existing database.
void ApplySchemaScripts(const QString &database, const QStringList &scripts,
                        const QString &user = QStringLiteral("SYSDBA"), const QString &password = QString());
