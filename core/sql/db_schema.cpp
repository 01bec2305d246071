// Creating a database from the modules' schema scripts.
#include "db_schema.h"

#include <core/base/fw_exceptions.h>

#include <core/fbsql/fbdriver.h>
#include <core/fbsql/fbscript.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

QStringList SchemaScripts(const QString &listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EFWError(QStringLiteral("Не найден список скриптов схемы ") + listFile);
    QStringList scripts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.isEmpty())
            scripts << path;
    }
    return scripts;
}

void ApplySchemaScripts(const QString &database, const QStringList &scripts, const QString &user, const QString &password)
{
    FbDriver::registerDriver();
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), name);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("CHARSET=UTF8"));
        if (!db.open()) {
            failure = QStringLiteral("Нет доступа к базе ") + database + QStringLiteral(": ") + db.lastError().text();
        } else {
            for (const QString &path : scripts) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    failure = QStringLiteral("Не найден скрипт схемы ") + path;
                    break;
                }
                QString statement;
                const QSqlError e = FbScript::run(db, QString::fromUtf8(file.readAll()), &statement);
                if (e.isValid()) {
                    failure = QFileInfo(path).fileName() + QStringLiteral(": ") + e.text() + QStringLiteral("\n")
                        + statement;
                    break;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw EFWError(failure);
}

void CreateDatabaseFromSchema(const QString &database, const QStringList &scripts, const QString &user,
                              const QString &password)
{
    FbDriver::registerDriver();
    FbDriver::NewDatabase spec;
    spec.database = database;
    spec.user = user;
    spec.password = password;
    const QSqlError e = FbDriver::createDatabase(spec);
    if (e.isValid())
        throw EFWError(QStringLiteral("Не удалось создать базу ") + database + QStringLiteral(": ") + e.text());
    try {
        ApplySchemaScripts(database, scripts, user, password);
    } catch (...) {
        // A local file that did not get its schema is not left behind half made.
        if (QFileInfo(database).isAbsolute() && QFile::exists(database))
            QFile::remove(database);
        throw;
    }
}
