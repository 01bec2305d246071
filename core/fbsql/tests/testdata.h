// Tables and values shared by the driver tests on embedded databases and on the server.
#pragma once

#include <testing/fbtestdb.h>

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace fbsqltest {

// One pristine database with the driver tests' schema per test program; each test works on
// a fresh copy of it and opens connections with options of its own.
class EmbeddedDbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    // A connection to the test's copy; the test fails when it does not open.
    QSqlDatabase open(const QString &options = {});

    static zelmar::testing::FbTestDb *s_db;
    QString m_path;
};

// Table vals with a column of every type the driver handles, and table locks with two rows.
QString schema();

// Inserts rows of every type (one of them all NULL) with named parameters and reads them
// back through a parameter, comparing every value; fails the running test on a difference.
void checkRoundTrip(const QSqlDatabase &db);

// The first column of the first row of a query, as a number; -1 when it fails.
int scalar(const QSqlDatabase &db, const QString &sql);

// A statement run in a transaction of one attachment while a transaction of another keeps
// the lock its statement took. Both transactions stay open for the caller to end.
struct LockAttempt
{
    bool ok = false;
    QSqlError error;
    qint64 elapsedMs = 0;
};
LockAttempt runAgainstLock(const QSqlDatabase &holder, const QString &holderSql,
    const QSqlDatabase &waiter, const QString &waiterSql);

// A row locked by another transaction: "deadlock" with the kind of conflict after it.
constexpr qint64 Deadlock = 335544336; // isc_deadlock
constexpr qint64 UpdateConflict = 335544451; // isc_update_conflict
constexpr qint64 ReadConflict = 335545096; // isc_read_conflict

} // namespace fbsqltest
