// A Firebird database with the flow's classes and named texts.
#include "flow_fixture.h"

#include <flow/flow.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <refbooks/refbooks.h>

#include <memory>

namespace zelmar::testing {

namespace {

// The sale settings' tables that the process queries read (owned by the ticket sale model).
const char *const SaleDdl = R"(
CREATE TABLE scs_service (id NUMERIC(18,0) NOT NULL PRIMARY KEY, flow_process_in_id NUMERIC(18,0),
  bso_form_id NUMERIC(18,0), scs_type_operation_id NUMERIC(18,0), is_not_found INTEGER,
  is_for_sabre INTEGER, is_for_amadeus INTEGER, is_for_sirena INTEGER, is_for_galileo INTEGER,
  is_for_gabriel INTEGER);
CREATE TABLE scs_type_operation (id NUMERIC(18,0) NOT NULL PRIMARY KEY, code INTEGER);
CREATE TABLE scs_type_operation_rule (id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  scs_type_operation_in_id NUMERIC(18,0), scs_type_operation_out_id NUMERIC(18,0));
)";

} // namespace

void FlowTest::SetUpTestSuite()
{
    extraDdl() = QStringList {QString::fromUtf8(SaleDdl)} + moreDdl();
    SysDbTest::SetUpTestSuite();
}

QStringList &FlowTest::moreDdl()
{
    static QStringList ddl;
    return ddl;
}

void FlowTest::SetUp()
{
    SysDbTest::SetUp();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    SetupNamedSQL();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    second = newSession(QStringLiteral("SECOND"));
    SetSecondSession(second);
}

void FlowTest::TearDown()
{
    SetSecondSession(nullptr);
    ProcessFormLookup() = {};
    TFlowUpdateFactory::AccessInstance(2);
    SetBundleMode(false);
    ZelmarBin().Clear();
    SysDbTest::TearDown();
}

void FlowTest::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

QStringList FlowTest::statementsDuring(const std::function<void()> &call)
{
    QStringList texts;
    TSQLMonitorListener listener(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) { texts << text; });
    call();
    return texts;
}

} // namespace zelmar::testing
