// The exchange database of the tests that run the export queue: the empty database (a fresh
// copy of the test schema) zipped into the program folder, the exchange folder and a session on
// the exchange database in it, made the exchange session.
#pragma once

#include <core/base/fw_folders.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace zelmar::testing {

// The empty database "empty/expimp.gdb" below root, copied from the fresh schema and zipped as
// the program folder's "empty_db.zip"; the exchange folder "DB" below root; the session (not
// connected) on its "expimp.gdb" as the user TESTER, set as the exchange session. Null when the
// copy could not be made.
inline TSDIBSession *UseTestExchangeDatabase(const QString &root, const QString &freshSchema)
{
    const QDir folder(root);
    const QString empty = folder.filePath(QStringLiteral("empty/expimp.gdb"));
    QDir().mkpath(folder.filePath(QStringLiteral("empty")));
    if (!QFile::copy(freshSchema, empty))
        return nullptr;
    ZipFileList(QDir(ProgramFolder()).filePath(QStringLiteral("empty_db.zip")), {empty}, QString());
    ExchangeFolder() = folder.filePath(QStringLiteral("DB"));
    QDir().mkpath(ExchangeFolder());
    auto *exchange = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    exchange->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                                           QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                           QStringLiteral("REMOTE DATABASE=") + ExchangeFolder() + QStringLiteral("/expimp.gdb")};
    exchange->UserName = QStringLiteral("TESTER");
    ExchangeSession() = exchange;
    return exchange;
}

} // namespace zelmar::testing
