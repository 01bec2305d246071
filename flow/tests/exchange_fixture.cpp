// Exchange tests: two small tables of an installation, their exchange scripts, and a second
// installation's database.
#include "exchange_fixture.h"

#include <core/model/zelmar_bin.h>
#include <core/system/sys_common.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <refbooks/sprstd_constants.h>

#include <QFile>
#include <QSqlQuery>

namespace zelmar::testing {

namespace {

// Provides exchange tests with two linked tables, the scripts that look up and insert their
// records, and access to further databases by name. The suite set-up hands the DDL to the base
// fixture, and each test's set-up puts the scripts into the bundle again, because the base
// tear-down clears it. A test usually opens otherInstallation() first and then passes
// otherDatabase to scalarOn() or execOn(), which work on connections of their own.
const char *const ExchangeDdl = R"(
CREATE TABLE ex_org (id NUMERIC(18,0) NOT NULL PRIMARY KEY, kod VARCHAR(20), series VARCHAR(20),
  name VARCHAR(250) CHARACTER SET WIN1251, owner VARCHAR(32), changetime TIMESTAMP);
CREATE TABLE ex_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, org_id NUMERIC(18,0) REFERENCES ex_org (id),
  note VARCHAR(250) CHARACTER SET WIN1251, owner VARCHAR(32), changetime TIMESTAMP);
CREATE INDEX ex_org_kod ON ex_org (kod);
CREATE INDEX ex_org_series ON ex_org (series);
)";

// The receiving scripts of the two tables: values reach SQL only as bound parameters. The keys
// they look records up by are indexed, as the keys of real reference books are.
const char *const OrgByKod = "Result = 'select id from ex_org where kod = :value';";
// Looks up by series and binds :SERIES, the column's own name, while the lookup by kod binds the
// general :value.
const char *const OrgBySeries = "Result = 'select id from ex_org where series = :SERIES';";
// Like the other scripts, it assigns the statement's text to Result instead of running it. The new
// key arrives as :NewID.
const char *const OrgInsert =
    "Result = 'insert into ex_org (id, kod, series, name, owner, changetime) "
    "values (:NewID, :KOD, :SERIES, :NAME, :Owner, :ChangeTime)';";
// The reference to ex_org is bound as :EX_ORG_ID, so the parent's key must be known when a
// document is inserted.
const char *const DocInsert =
    "Result = 'insert into ex_doc (id, org_id, note, owner, changetime) "
    "values (:NewID, :EX_ORG_ID, :NOTE, :Owner, :ChangeTime)';";

} // namespace

void ExchangeTest::SetUpTestSuite()
{
    // Set before the base call, which reads the list while it prepares the suite.
    moreDdl() = QStringList {QString::fromUtf8(ExchangeDdl)};
    FlowTest::SetUpTestSuite();
}

void ExchangeTest::SetUp()
{
    FlowTest::SetUp();
    RegisterCommonClasses();
    // The key holds single backslashes and is made of a folder, the table name and the step, so a
    // script for another table needs its own entry under that table's name.
    putText(QStringLiteral("SQL\\sys_export_to\\EX_ORG.CreateByKodValue0.sql"), QString::fromUtf8(OrgByKod));
    putText(QStringLiteral("SQL\\sys_export_to\\EX_ORG.CreateByKodValueArray.sql"), QString::fromUtf8(OrgBySeries));
    putText(QStringLiteral("SQL\\sys_export_to\\EX_ORG.InsertByKodValue.sql"), QString::fromUtf8(OrgInsert));
    putText(QStringLiteral("SQL\\sys_export_to\\EX_DOC.InsertByKodValue.sql"), QString::fromUtf8(DocInsert));
    SetConstValue(session, QStringLiteral("SN"), QStringLiteral("S1"));
    // Committed so that connections other than the main session can read the constant too.
    session->Commit();
}

void ExchangeTest::TearDown()
{
    FlowTest::TearDown();
}

void ExchangeTest::putText(const QString &name, const QString &text)
{
    ZelmarBin().Put(name, text);
}

QString ExchangeTest::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = files.filePath(name);
    QFile f(path);
    // A fatal assertion cannot be used in a function that returns a value, so a failed open is
    // recorded and the path is still returned. The file is closed when f goes out of scope, so its
    // content is written out before the caller uses the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

TSDIBSession *ExchangeTest::otherInstallation(const QString &user)
{
    // Keeps the name of the new copy for scalarOn() and execOn(). A second call overwrites it with
    // the name of the next copy.
    otherDatabase = s_db->freshCopy();
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    s->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
        QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
        QStringLiteral("REMOTE DATABASE=") + otherDatabase};
    s->UserName = user;
    s->Connect();
    return s;
}

QVariant ExchangeTest::scalarOn(const QString &databaseName, const QString &sql)
{
    QSqlDatabase db = s_db->connect(databaseName);
    QSqlQuery q(db);
    // A statement that fails and one that returns no row both give an invalid QVariant.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void ExchangeTest::execOn(const QString &databaseName, const QString &sql)
{
    QSqlDatabase db = s_db->connect(databaseName);
    db.transaction();
    QSqlQuery q(db);
    // Streams the statement into the failure text, so the log shows which one was refused.
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    db.commit();
}

} // namespace zelmar::testing
