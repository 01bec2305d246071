// A Firebird database with the project's schema for the session tests, and sessions on it.
#pragma once

#include <core/base/fw_types.h>
#include <core/sql/sd_kinds.h>
#include <testing/fbtestdb.h>
#include <testing/zelmar_test.h>

#include <QStringList>

#include <memory>

namespace zelmar::testing {

// The schema scripts of every module (from the build's list), plus extra test DDL.
QStringList projectSchema(const QStringList &extraScripts = {});

// Puts every file below `root` (a path ending in "/") into the named-text bundle under its
// relative path with back-slashes, as the build's bundle names them.
void LoadNamedTextFolder(const QString &root);

// A change time has millisecond resolution, so two saves of one row within one millisecond
// carry the same stamp. Test desks are quicker than people: a test that lets a second desk
// change a row another desk has read waits with this until the clock has passed the row's stamp.
void WaitForTheClockToPass(TDateTime stamp);

// One pristine database per test program; each test takes a fresh copy and opens sessions
// of the InterBase kind on it. Logs go to a temporary program folder.
class DbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The extra DDL of a test program (tables of test mappers); empty by default.
    static QStringList &extraDdl();

    // A connected session of the InterBase kind on the test's database, owned by the factory.
    TSDIBSession *newSession(const QString &user = QStringLiteral("TESTER"));
    QString database() const { return m_database; }
    QString programFolder() const { return m_folder.path(); }
    QString readLog(const QString &name) const;
    // A value by plain SQL on a separate connection (committed data only).
    QVariant scalar(const QString &sql);
    // Every row of the tables, by their first column, as text, on the test's session (its own
    // uncommitted rows included): compares what a rollback leaves.
    QString rowsText(const QStringList &tables);

    static FbTestDb *s_db;
    static QString &setupError();
    TSDIBSession *session = nullptr;

private:
    QString m_database;
    TempFolder m_folder;
};

// A database with the project's schema and the test's extra DDL on the Firebird server on
// 127.0.0.1, made for each test (skipped where no server is installed). Logs go to a
// temporary program folder.
class ServerDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The extra DDL of the test's tables; none by default.
    virtual QStringList extraScripts() const { return {}; }

    // A connected session of the InterBase kind on the server's database, owned by the factory.
    TSDIBSession *newSession(const QString &user = QStringLiteral("TESTER"));

    FbTestServer server;
    std::unique_ptr<FbTestDb> db;
    TempFolder logs;
};

} // namespace zelmar::testing
