// Sessions against a Firebird server on 127.0.0.1: two sessions, a lock, a lost connection.
#include "db_fixture.h"

#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>

using zelmar::testing::FbTestDb;
using zelmar::testing::FbTestServer;
using zelmar::testing::TempFolder;

namespace {

class ServerSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const FbTestServer::Status status = server.start();
        if (status == FbTestServer::Status::NotInstalled)
            GTEST_SKIP() << "no Firebird server installed";
        ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
        FbTestDb::Options o;
        o.scripts = zelmar::testing::projectSchema(
            {QStringLiteral("CREATE TABLE srv_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50));")});
        o.server = &server;
        db.reset(new FbTestDb(o));
        ASSERT_TRUE(db->isValid()) << db->errorString().toStdString();
        SetProgramFolder(logs.path());
    }
    void TearDown() override
    {
        FreeSQLFactories();
        if (db)
            db->closeConnections();
        SetProgramFolder(QString());
    }
    TSDIBSession *newSession()
    {
        auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        s->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + server.password(),
                                       QStringLiteral("REMOTE DATABASE=") + db->pristine()};
        s->UserName = QStringLiteral("TESTER");
        s->Connect();
        return s;
    }
    FbTestServer server;
    std::unique_ptr<FbTestDb> db;
    TempFolder logs;
};

} // namespace

TEST_F(ServerSessionTest, TwoSessionsLockAndLoseTheServer)
{
    TSDIBSession *a = newSession();
    TSDIBSession *b = newSession();
    std::unique_ptr<TSDQuery> qa(a->NewQuery());
    std::unique_ptr<TSDQuery> qb(b->NewQuery());
    a->BeforeExecute();
    a->ExecSQL(qa.get(), QStringLiteral("insert into srv_rows (id, name) values (5, 'x')"), nullptr, nullptr);
    a->Commit();

    TPDObject row(b);
    row.SetID(TObjectID::fromInt(5));
    EXPECT_EQ(b->LockRow(QStringLiteral("srv_rows"), QStringLiteral("id"), &row), 0);
    TPDObject same(a);
    same.SetID(TObjectID::fromInt(5));
    EXPECT_EQ(a->LockRow(QStringLiteral("srv_rows"), QStringLiteral("id"), &same), 1);
    b->Rollback();

    // The server goes away: the next statement reports "Нет доступа к базе!" to the hook.
    server.kill();
    QString seen;
    TSDIBSession::Hook() = [&](const EFWError &e, TSDSession *) { seen = e.message(); };
    a->BeforeExecute();
    a->ExecSQL(qa.get(), QStringLiteral("select * from srv_rows"), nullptr, nullptr);
    TSDIBSession::Hook() = nullptr;
    EXPECT_EQ(seen, QStringLiteral("Нет доступа к базе!"));
}
