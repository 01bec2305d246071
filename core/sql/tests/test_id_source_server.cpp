// Two client processes insert at the same time into one database on the server on 127.0.0.1:
// in every id-source mode no id is handed out twice.
#include "db_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

using zelmar::testing::FbTestDb;
using zelmar::testing::FbTestServer;
using zelmar::testing::TempFolder;

namespace {

// conc_rows has no key, so that a duplicate id would be stored and counted. Mode 2 draws from
// the sequences row of the table, which the numerators' query finds.
const char *const IdServerDdl = R"(
CREATE TABLE conc_rows (id NUMERIC(18,0), name VARCHAR(50), owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO sequences (name, fvalue) VALUES ('S_CONC_ROWS', 0);
)";

// Objects per client: every mode draws through the same id source.
constexpr int PerClient = 10000;

class ConcurrentClientsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const FbTestServer::Status status = server.start();
        if (status == FbTestServer::Status::NotInstalled)
            GTEST_SKIP() << "no Firebird server installed";
        ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
        FbTestDb::Options o;
        o.scripts = zelmar::testing::projectSchema({QString::fromUtf8(IdServerDdl)});
        o.server = &server;
        db.reset(new FbTestDb(o));
        ASSERT_TRUE(db->isValid()) << db->errorString().toStdString();
    }
    void TearDown() override
    {
        if (db)
            db->closeConnections();
    }
    FbTestServer server;
    std::unique_ptr<FbTestDb> db;
    TempFolder folder;
};

} // namespace

TEST_F(ConcurrentClientsTest, TwoProcessesNeverGetTheSameId)
{
    for (int mode : {0, 1, 2}) {
        const QString database = db->freshCopy();
        const QString go = folder.filePath(QStringLiteral("go%1").arg(mode));
        QProcess clients[2];
        for (QProcess &c : clients) {
            c.setProcessChannelMode(QProcess::SeparateChannels);
            c.start(QStringLiteral(ZELMAR_ID_SOURCE_CLIENT),
                    {database, server.password(), QString::number(mode), QString::number(PerClient), go});
        }
        // Both connect first; then both start inserting at once.
        for (QProcess &c : clients) {
            ASSERT_TRUE(c.waitForStarted(10000)) << "mode " << mode;
            while (!c.canReadLine() && c.state() == QProcess::Running)
                c.waitForReadyRead(100);
            ASSERT_EQ(c.readLine().trimmed(), QByteArray("ready")) << "mode " << mode << ": " << c.readAllStandardError().toStdString();
        }
        QFile(go).open(QIODevice::WriteOnly);
        for (QProcess &c : clients) {
            ASSERT_TRUE(c.waitForFinished(120000)) << "mode " << mode;
            EXPECT_EQ(c.exitCode(), 0) << "mode " << mode << ": " << c.readAllStandardError().toStdString();
            std::printf("mode %d: %s", mode, c.readAllStandardOutput().constData());
        }
        QSqlDatabase conn = db->connect(database);
        QSqlQuery q(conn);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*), count(distinct id), count(id) from conc_rows")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 2 * PerClient) << "mode " << mode;
        EXPECT_EQ(q.value(1).toInt(), 2 * PerClient) << "mode " << mode;
        EXPECT_EQ(q.value(2).toInt(), 2 * PerClient) << "mode " << mode;
    }
}
