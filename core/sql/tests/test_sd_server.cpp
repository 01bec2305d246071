// Sessions against a Firebird server on 127.0.0.1: two sessions, a lock, a lost connection.
#include "db_fixture.h"

#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>

namespace {

class ServerSessionTest : public zelmar::testing::ServerDbTest
{
protected:
    QStringList extraScripts() const override
    {
        return {QStringLiteral("CREATE TABLE srv_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50));")};
    }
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
    // The refused lock leaves the session working: its next statement runs. (It also takes in
    // what the server still had to say about the refused cursor; with the server killed first,
    // that stale conflict could be read as the next statement's error.)
    {
        QString error;
        TSDIBSession::Hook() = [&](const EFWError &e, TSDSession *) { error = e.message(); };
        a->BeforeExecute();
        a->ExecSQL(qa.get(), QStringLiteral("select * from srv_rows"), nullptr, nullptr);
        TSDIBSession::Hook() = nullptr;
        EXPECT_EQ(error, QString());
    }

    // The server goes away: the next statement reports "Нет доступа к базе!" to the hook.
    server.kill();
    QString seen;
    TSDIBSession::Hook() = [&](const EFWError &e, TSDSession *) { seen = e.message(); };
    a->BeforeExecute();
    a->ExecSQL(qa.get(), QStringLiteral("select * from srv_rows"), nullptr, nullptr);
    TSDIBSession::Hook() = nullptr;
    EXPECT_EQ(seen, QStringLiteral("Нет доступа к базе!"));
}
