// Two workstations close one bank statement on a Firebird server on 127.0.0.1: the second
// waits for the first's transaction, and every line ends with one debt-control record.
#include <finance/model/fin_bank.h>
#include <finance/model/finance_model.h>

#include <flow/flow.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/tests/sys_fixture.h>

#include <memory>

using zelmar::testing::FbTestDb;
using zelmar::testing::FbTestServer;
using zelmar::testing::TempFolder;

namespace {

const char *const StatementRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id, psum_doc, psum_opl) values (101, 1, 1, '2026-01-02', '12', 9302, 9104, 0, 0);
insert into flow_process_in (id, kod, name) values (7001, 'BANK', 'Банк');
insert into fin_money_doc (money_doc_id, flow_process_in_id, status, num, dat, dat_wire, org_id, currency_id, psum) values (7101, 7001, 1, 1, '2026-01-15', '2026-01-15', 9302, 9104, 150);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, contract_id, currency_id, dat, course, psum_in, psum_out, psum_cur) values (7201, 7101, 9302, 101, 9104, '2026-01-15', 1, 100, 0, 100);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, contract_id, currency_id, dat, course, psum_in, psum_out, psum_cur) values (7202, 7101, 9302, 101, 9104, '2026-01-15', 1, 0, 50, 50)
)";

class TwoWorkstationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const FbTestServer::Status status = server.start();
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
        RegisterCommonClasses();
        RegisterRefbooksClasses();
        RegisterFlowClasses();
        RegisterFinanceModelClasses();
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
    static void exec(TSDIBSession *s, const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(s->NewQuery());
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
        const qint64 v = q->Eof() ? -1 : q->FieldValue(0).toLongLong();
        q->Close();
        return v;
    }

    FbTestServer server;
    std::unique_ptr<FbTestDb> db;
    TempFolder logs;
};

} // namespace

TEST_F(TwoWorkstationsTest, TheSecondCloseWaitsAndFindsTheLinesBound)
{
    TSDIBSession *a = newSession();
    TSDIBSession *b = newSession();
    exec(a, QString::fromUtf8(StatementRows));
    SetNdeCurrencyID(a, TObjectID::fromInt(9104));
    a->Commit();

    std::unique_ptr<TpdBankSrc> first(new TpdBankSrc(a));
    first->Load(TObjectID::fromInt(7101));
    std::unique_ptr<TpdBankSrc> second(new TpdBankSrc(b));
    second->Load(TObjectID::fromInt(7101));
    ASSERT_EQ(second->MoneyDocContractList()->Count(), 2);

    ASSERT_TRUE(first->CloseDoc());
    EXPECT_EQ(zelmar::testing::failureText([&] { second->CloseDoc(); }), LockTexts().Locked);
    b->Rollback();
    EXPECT_EQ(count(b, QStringLiteral("select count(*) from money_control")), 0);

    a->Commit();
    std::unique_ptr<TpdBankSrc> again(new TpdBankSrc(b));
    again->Load(TObjectID::fromInt(7101));
    ASSERT_TRUE(again->CloseDoc());
    b->Commit();
    EXPECT_EQ(count(b, QStringLiteral("select count(*) from money_control")), 2);
    EXPECT_EQ(count(b, QStringLiteral("select count(distinct money_control_id) from fin_money_doc_contract "
                                      "where money_doc_id = 7101")),
              2);
}
