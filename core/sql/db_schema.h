// Creating a database from the modules' schema scripts.
#pragma once

#include <QStringList>

// The schema scripts of one database kind listed in a list file (one path a line), in order.
QStringList SchemaScripts(const QString &listFile);

// Creates a new Firebird database (a file path, or host:path on a server) and runs every
// script on it in order. Fails with EFWError naming the script and statement that failed;
// a half-made database file is removed again.
void CreateDatabaseFromSchema(const QString &database, const QStringList &scripts,
                              const QString &user = QStringLiteral("SYSDBA"), const QString &password = QString());

// Runs schema scripts on an existing database.
void ApplySchemaScripts(const QString &database, const QStringList &scripts,
                        const QString &user = QStringLiteral("SYSDBA"), const QString &password = QString());
