// The Firebird driver against a private Firebird server on 127.0.0.1.
#include <core/fbsql/fbdriver.h>

#include "testdata.h"

#include <testing/fbtestdb.h>
#include <testing/zelmar_test.h>

#include <QSqlError>
#include <QSqlQuery>

using zelmar::testing::FbTestDb;
using zelmar::testing::FbTestServer;

namespace {

// Starts a server; the test is skipped only when no Firebird server is installed.
#define START_SERVER(server)                                                                       \
    do {                                                                                           \
        const FbTestServer::Status status = (server).start();                                      \
        if (status == FbTestServer::Status::NotInstalled)                                          \
            GTEST_SKIP() << "The Firebird server (firebird3.0-server) is not installed";           \
        ASSERT_EQ(status, FbTestServer::Status::Running) << (server).errorString().toStdString();  \
    } while (false)

// Runs the Firebird driver over TCP against a server process started for the tests, covering
// connecting, a refused login, visibility between attachments, row locks and the loss of the
// server. Tests on the fixture share one server and one prepared database, and each takes a fresh
// copy in SetUp, so changes made by one do not reach the next. Tests that end the server start
// their own in checkLostConnection and leave the shared one alone. A missing installation skips
// the tests that need a server, while any other failure to start fails them.
class FbServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new FbTestServer;
        // The outcome is kept rather than asserted, so that SetUp can skip or fail each test by
        // it.
        s_status = s_server->start();
        // s_db stays null unless the server runs, so the status has to be checked before the
        // pointer is used.
        if (s_status == FbTestServer::Status::Running) {
            FbTestDb::Options o;
            o.scripts = {fbsqltest::schema()};
            o.server = s_server;
            s_db = new FbTestDb(o);
        }
    }
    static void TearDownTestSuite()
    {
        // The database goes first, because it was built with a pointer to the server. Both deletes
        // do nothing on null.
        delete s_db;
        s_db = nullptr;
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        if (s_status == FbTestServer::Status::NotInstalled)
            GTEST_SKIP() << "The Firebird server (firebird3.0-server) is not installed";
        // ASSERT leaves SetUp at once, so s_db is not dereferenced when it was never created.
        ASSERT_EQ(s_status, FbTestServer::Status::Running) << s_server->errorString().toStdString();
        ASSERT_TRUE(s_db->isValid()) << s_db->errorString().toStdString();
        m_database = s_db->freshCopy();
    }
    void TearDown() override
    {
        // TearDown runs even after SetUp has skipped or failed, when s_db may still be null.
        if (s_db)
            s_db->closeConnections();
    }

    QSqlDatabase open(const QString &options = {})
    {
        QSqlDatabase db = s_db->connect(m_database, options);
        // A failed open marks the test as failed but does not end it; the closed connection is
        // still returned.
        EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        return db;
    }

    static FbTestServer *s_server;
    static FbTestServer::Status s_status;
    static FbTestDb *s_db;
    QString m_database;
};

FbTestServer *FbServerTest::s_server = nullptr;
// Starting from Failed means that SetUp lets a test through only after a successful start was
// recorded.
FbTestServer::Status FbServerTest::s_status = FbTestServer::Status::Failed;
FbTestDb *FbServerTest::s_db = nullptr;

TEST_F(FbServerTest, ConnectsThroughHostPortAndPath)
{
    QSqlDatabase db = open(QStringLiteral("CHARSET=WIN1251"));
    QSqlQuery q(db);
    // The server is asked about this very attachment, which proves that the connection went over
    // TCP and not through an embedded engine.
    ASSERT_TRUE(q.exec(QStringLiteral("select trim(mon$remote_protocol) from mon$attachments where "
                                      "mon$attachment_id = current_connection")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(QStringLiteral("TCPv4")));
    fbsqltest::checkRoundTrip(db);

    // Host and port given apart build the same connection string.
    const QString path = m_database.mid(m_database.indexOf(u':') + 1);
    // The clone takes over the user, password and options of db, so only the address parts are
    // replaced below. For a name such as host/port:/dir/a.fdb, path holds /dir/a.fdb.
    QSqlDatabase apart = QSqlDatabase::cloneDatabase(db, QStringLiteral("fbserver-apart"));
    apart.setDatabaseName(path);
    apart.setHostName(s_server->host());
    apart.setPort(s_server->port());
    EXPECT_TRUE(apart.open()) << apart.lastError().text().toStdString();
    apart.close();
    // Qt warns that a connection is still in use if a handle exists when it is removed, so the
    // handle is emptied first.
    apart = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fbserver-apart"));
}

TEST_F(FbServerTest, WrongPasswordIsRefused)
{
    QSqlDatabase db
        = QSqlDatabase::addDatabase(FbDriver::driverName(), QStringLiteral("fbserver-bad"));
    db.setDatabaseName(m_database);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(QStringLiteral("wrong"));
    EXPECT_FALSE(db.open());
    EXPECT_EQ(db.lastError().type(), QSqlError::ConnectionError);
    EXPECT_FALSE(db.lastError().nativeErrorCode().isEmpty());
    // The error text must not repeat the password that was tried.
    EXPECT_FALSE(db.lastError().text().contains(QStringLiteral("wrong")));
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fbserver-bad"));
}

TEST_F(FbServerTest, TwoAttachmentsSeeEachOthersCommits)
{
    QSqlDatabase a = open();
    QSqlDatabase b = open();
    // b stays in this one transaction and counts 2, 2 and then 3: the row inserted by a is hidden
    // until a commits and visible right after. That needs read committed isolation by default; a
    // snapshot would still count 2 at the end.
    ASSERT_TRUE(b.transaction());
    QSqlQuery qb(b);
    ASSERT_TRUE(qb.exec(QStringLiteral("select count(*) from locks")) && qb.next());
    EXPECT_EQ(qb.value(0).toInt(), 2);
    ASSERT_TRUE(a.transaction());
    QSqlQuery qa(a);
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (3, 'третий')")));
    ASSERT_TRUE(qb.exec(QStringLiteral("select count(*) from locks")) && qb.next());
    EXPECT_EQ(qb.value(0).toInt(), 2);
    ASSERT_TRUE(a.commit());
    ASSERT_TRUE(qb.exec(QStringLiteral("select count(*) from locks")) && qb.next());
    EXPECT_EQ(qb.value(0).toInt(), 3);
    ASSERT_TRUE(b.commit());
}

TEST_F(FbServerTest, LockHeldByAnotherAttachment)
{
    QSqlDatabase a = open();
    // With this option b must give up at once on a locked row, which the limit of 1000 ms below
    // confirms.
    QSqlDatabase b = open(QStringLiteral("WAIT=0"));
    const QString lock = QStringLiteral("select * from locks where id = 1 for update with lock");
    // Both transactions are still open after this call, so a holds its lock until the rollback
    // below.
    const fbsqltest::LockAttempt attempt = fbsqltest::runAgainstLock(a, lock, b, lock);
    EXPECT_FALSE(attempt.ok);
    EXPECT_LT(attempt.elapsedMs, 1000);
    EXPECT_EQ(attempt.error.nativeErrorCode(), QStringLiteral("-913"))
        << attempt.error.text().toStdString();
    // The native code above is the SQLCODE, while gdsCode gives the engine's own code for the same
    // error.
    EXPECT_EQ(FbDriver::gdsCode(attempt.error), fbsqltest::Deadlock);
    ASSERT_TRUE(b.rollback());
    ASSERT_TRUE(a.rollback());
    // Released with the transaction.
    ASSERT_TRUE(b.transaction());
    QSqlQuery qb(b);
    EXPECT_TRUE(qb.exec(lock)) << qb.lastError().text().toStdString();
    ASSERT_TRUE(b.rollback());
}

// A server of its own: the test ends it.
void checkLostConnection(bool kill)
{
    FbTestServer server;
    // The macro may skip or assert, and both return from the enclosing function, which therefore
    // has to be void.
    START_SERVER(server);
    FbTestDb::Options o;
    o.scripts = {fbsqltest::schema()};
    o.server = &server;
    // Declared after the server, so it is destroyed first, while the server object it points to
    // still exists.
    FbTestDb db(o);
    ASSERT_TRUE(db.isValid()) << db.errorString().toStdString();
    {
        // The enclosing block ends the life of this handle and its queries before closeConnections
        // is called.
        QSqlDatabase c = db.connect(db.pristine());
        ASSERT_TRUE(c.isOpen()) << c.lastError().text().toStdString();
        // An open transaction, a half-read cursor and a prepared statement all exist when the
        // server goes away.
        ASSERT_TRUE(c.transaction());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral("select id from locks")));
        ASSERT_TRUE(q.next());
        QSqlQuery prepared(c);
        ASSERT_TRUE(prepared.prepare(QStringLiteral("update locks set name = ? where id = 1")));

        if (kill)
            server.kill();
        else
            server.stop();

        // The statement prepared earlier fails first, then a new one. Both must report a lost
        // connection, not just the call that met it first.
        prepared.addBindValue(QStringLiteral("x"));
        EXPECT_FALSE(prepared.exec());
        const QSqlError e = prepared.lastError();
        EXPECT_TRUE(FbDriver::isConnectionLost(e)) << e.text().toStdString();
        EXPECT_FALSE(e.nativeErrorCode().isEmpty());
        QSqlQuery again(c);
        EXPECT_FALSE(again.exec(QStringLiteral("select count(*) from locks")));
        EXPECT_TRUE(FbDriver::isConnectionLost(again.lastError()))
            << again.lastError().text().toStdString();
        // commit must report failure, and close must still leave the handle closed although the
        // server cannot answer.
        EXPECT_FALSE(c.commit());
        c.close();
        EXPECT_FALSE(c.isOpen());
        EXPECT_FALSE(c.open());
        EXPECT_TRUE(c.lastError().databaseText().contains(
            QStringLiteral("Unable to complete network request to host")))
            << c.lastError().text().toStdString();
        // A failed attempt to connect counts as a lost connection too.
        EXPECT_TRUE(FbDriver::isConnectionLost(c.lastError()));
    }
    db.closeConnections();
}

TEST(FbServerLost, KilledServer)
{
    checkLostConnection(true);
}

TEST(FbServerLost, StoppedServer)
{
    checkLostConnection(false);
}

TEST(FbServerScript, TellsAMissingServerApart)
{
    // The script takes the server binary from this variable when it is set.
    qputenv("FB_SERVER_BINARY", "/nonexistent/firebird");
    FbTestServer server;
    // A binary that does not exist gives NotInstalled and not Failed, the difference between a
    // skipped and a failed test.
    EXPECT_EQ(server.start(), FbTestServer::Status::NotInstalled);
    // The variable belongs to the whole process, so a server started later would get the same path
    // if it stayed set.
    qunsetenv("FB_SERVER_BINARY");
    EXPECT_FALSE(server.isRunning());
}

} // namespace
