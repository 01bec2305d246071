// What the benchmarks share: a database made from the schema, a session on it, a statement, and the
// named SQL texts of the modules read from their source folders.
#pragma once

#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

// Makes `database` from the schema and connects a session of the user BENCH to it.
inline TSDSession *OpenBenchDatabase(const QString &database)
{
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    return session;
}

inline void BenchExec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// Puts every file below `root` into the bundle of named texts under its path from there, as the
// shipped bundle names them ("SQL\\currency\\GetCourse.sqlib").
inline void LoadBenchNamedTexts(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
        ZelmarBin().Put(path.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('\\')), QString::fromUtf8(f.readAll()));
    }
}

// A derived table of the numbers 0 .. 99999 in the column n, made of five digits, for fills of many
// rows in one statement.
inline QString BenchNumbersSQL()
{
    QString digits = QStringLiteral("select 0 x from rdb$database");
    for (int d = 1; d <= 9; ++d)
        digits += QStringLiteral(" union all select %1 from rdb$database").arg(d);
    return QStringLiteral("(with d as (%1) select a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x n "
                          "from d a, d b, d c, d e, d f)")
        .arg(digits);
}
