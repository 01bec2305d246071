// Two workstations on one Firebird server on 127.0.0.1: the test database made from the schema,
// with the finance classes and named texts, and sessions of their own for each workstation.
#pragma once

#include <finance/model/finance_model.h>

#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <core/base/fw_folders.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/tests/sys_fixture.h>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::testing {

// Starts a Firebird server, makes a database from the project schema, loads the named SQL texts
// and registers the model classes before each test. Tests then take one session per workstation
// from newSession, all of them on the same database, and run SQL through exec and count on the
// session they pass in. Neither helper commits, so the calling test decides when a transaction
// ends. Teardown frees the SQL factories first and closes the database's connections after that.
class TwoWorkstationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const FbTestServer::Status status = server.start();
        // A machine without a server skips the test; a status other than Running after this point
        // fails it.
        if (status == FbTestServer::Status::NotInstalled)
            GTEST_SKIP() << "no Firebird server installed";
        ASSERT_EQ(status, FbTestServer::Status::Running) << server.errorString().toStdString();
        FbTestDb::Options o;
        o.scripts = zelmar::testing::projectSchema();
        o.server = &server;
        db.reset(new FbTestDb(o));
        ASSERT_TRUE(db->isValid()) << db->errorString().toStdString();
        SetProgramFolder(logs.path());
        zelmar::testing::LoadCoreNamedTexts();
        for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/"})
            zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QLatin1String(folder));
        RegisterSysClasses();
        RegisterCommonClasses();
        RegisterRefbooksClasses();
        RegisterFlowClasses();
        RegisterFinanceModelClasses();
    }
    void TearDown() override
    {
        FreeSQLFactories();
        // db is still null when SetUp skipped or failed early, because TearDown runs even then.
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
    static void exec(TSDIBSession *s, const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(s->NewQuery());
        // Only a semicolon followed by a line break separates statements: "a;\nb" runs as two,
        // while "a; b" goes to the server as one.
        for (const QString &statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            if (!statement.trimmed().isEmpty())
                s->ExecSQL(q.get(), statement, nullptr, nullptr);
        }
    }
    static qint64 count(TSDIBSession *s, const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(s->NewQuery());
        q->SetSQL(sql);
        q->Open();
        // -1 means the query gave no row, which keeps it apart from a count of 0.
        const qint64 v = q->Eof() ? -1 : q->FieldValue(0).toLongLong();
        q->Close();
        return v;
    }

    // Declared before db, which was given its address, so the server is destroyed after the
    // database.
    FbTestServer server;
    std::unique_ptr<FbTestDb> db;
    TempFolder logs;
};

} // namespace zelmar::testing
