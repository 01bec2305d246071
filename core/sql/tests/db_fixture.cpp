// A Firebird database with the project's schema for the session tests.
#include "db_fixture.h"

#include <core/sql/db_schema.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/fbsql/fbdriver.h>
#include <core/base/fw_exceptions.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sd_query.h>

#include <core/model/zelmar_bin.h>

#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>

#include <memory>

namespace zelmar::testing {

void LoadNamedTextFolder(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A fatal assertion in a helper returns from the helper only: files after the unreadable
        // one stay out of the bundle, while the calling test runs on.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // The cut relies on the slash that ends root: with "/r/", the file "/r/SQL/a/List.sql"
        // becomes "SQL\a\List.sql". Without that slash the name would begin with a back-slash.
        QString name = path.mid(root.size());
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        ZelmarBin().Put(name, QString::fromUtf8(f.readAll()));
    }
}

FbTestDb *DbTest::s_db = nullptr;

// The extra scripts come last, so they can use the project's tables, as test DDL does when it
// inserts into sequences.
QStringList projectSchema(const QStringList &extraScripts)
{
    QStringList scripts;
    for (const QString &path : SchemaScripts(qEnvironmentVariable("ZELMAR_SCHEMA_LIST")))
        scripts << FbTestDb::readScript(path);
    return scripts + extraScripts;
}

// A derived fixture must fill the list before it calls DbTest::SetUpTestSuite, which reads it once
// to build the database.
QStringList &DbTest::extraDdl()
{
    static QStringList ddl;
    return ddl;
}

void DbTest::SetUpTestSuite()
{
    FbDriver::registerDriver();
    // A failure here must fail every test, not skip them: it is reported from SetUp.
    try {
        s_db = new FbTestDb(projectSchema(extraDdl()));
    } catch (const EFWError &e) {
        // When the constructor throws, s_db stays null; SetUp takes that as the sign and prints
        // this text.
        setupError() = e.message();
    }
}

QString &DbTest::setupError()
{
    static QString error;
    return error;
}

void DbTest::TearDownTestSuite()
{
    delete s_db;
    // The pointer is shared by all suites derived from DbTest, so a stale value would pass the
    // check in SetUp if the next suite's database failed.
    s_db = nullptr;
}

void DbTest::SetUp()
{
    ASSERT_TRUE(s_db) << setupError().toStdString();
    ASSERT_TRUE(s_db->isValid()) << s_db->errorString().toStdString();
    m_database = s_db->freshCopy();
    SetProgramFolder(m_folder.path());
    // The id allocation lives in the process, not in the database, so it has to start anew with
    // each copy.
    fwids::resetAllocation();
    session = newSession();
}

void DbTest::TearDown()
{
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so there may be no database
    // here.
    if (!s_db)
        return;
    // The factories own the sessions, which go before the connections to the copy are closed.
    FreeSQLFactories();
    s_db->closeConnections();
    SetProgramFolder(QString());
}

void WaitForTheClockToPass(TDateTime stamp)
{
    const QDateTime last = stamp.toDateTime();
    // Equal times keep waiting: a stamp of .120 is passed at .121.
    while (TDateTime::now().toDateTime() <= last) {
    }
}

TSDIBSession *DbTest::newSession(const QString &user)
{
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    s->ConnectParams = QStringList{QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                                   QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                   QStringLiteral("REMOTE DATABASE=") + m_database};
    // This is the application's user; the database login is the one in ConnectParams.
    s->UserName = user;
    s->Connect();
    return s;
}

QString DbTest::readLog(const QString &name) const
{
    QFile f(m_folder.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QVariant DbTest::scalar(const QString &sql)
{
    QSqlDatabase db = s_db->connect(m_database);
    QSqlQuery q(db);
    // A failed statement and an empty result both give an invalid QVariant, which toInt() turns
    // into 0.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

QString DbTest::rowsText(const QStringList &tables)
{
    QString text;
    for (const QString &table : tables) {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select * from ") + table + QStringLiteral(" order by 1"));
        q->Open();
        text += table + QLatin1Char('\n');
        for (; !q->Eof(); q->Next()) {
            // Each value is followed by a bar, so the row (1, 'a') reads "1|a|".
            for (int i = 0; i < q->FieldCount(); ++i)
                text += q->FieldValue(i).toString() + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
        q->Close();
    }
    return text;
}

void ServerDbTest::SetUp()
{
    const FbTestServer::Status status = server.start();
    // The skip leaves SetUp before db is made, hence the null check in TearDown.
    if (status == FbTestServer::Status::NotInstalled)
        GTEST_SKIP() << "no Firebird server installed";
    ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
    FbTestDb::Options o;
    o.scripts = projectSchema(extraScripts());
    // The options keep a pointer to the server; server is declared before db, so it is destroyed
    // after it.
    o.server = &server;
    db.reset(new FbTestDb(o));
    ASSERT_TRUE(db->isValid()) << db->errorString().toStdString();
    SetProgramFolder(logs.path());
}

void ServerDbTest::TearDown()
{
    FreeSQLFactories();
    if (db)
        db->closeConnections();
    SetProgramFolder(QString());
}

TSDIBSession *ServerDbTest::newSession(const QString &user)
{
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    // The database is made for this one test, so sessions work on the pristine file itself,
    // without a copy.
    s->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + server.password(),
                                   QStringLiteral("REMOTE DATABASE=") + db->pristine()};
    s->UserName = user;
    s->Connect();
    return s;
}

} // namespace zelmar::testing
