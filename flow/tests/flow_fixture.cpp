// A Firebird database with the flow's classes and named texts.
#include "flow_fixture.h"

#include <flow/flow.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <refbooks/refbooks.h>

#include <memory>

namespace zelmar::testing {

// Builds the common ground of the flow tests: registered classes, named texts, a second session
// and helpers that run SQL or watch it. The suite set-up passes the tables of a derived fixture on
// to the base; each test then registers, loads and connects afresh. TearDown undoes the global
// settings before the base fixture shuts down.
void FlowTest::SetUpTestSuite()
{
    extraDdl() = moreDdl();
    SysDbTest::SetUpTestSuite();
}

QStringList &FlowTest::moreDdl()
{
    // One list for all derived suites, created on first use, so each suite assigns it anew.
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
    // The global pointer is cleared before the base tear-down, so that it does not outlast the
    // test's session.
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

QVariant FlowTest::value(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    // Takes the first column of the first row; no row gives an invalid QVariant.
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

QString FlowTest::failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EFWError &e) {
        // Catches only EFWError and what derives from it; other exceptions pass through to the
        // test. An error with an empty message looks the same as no error.
        return e.message();
    }
    return QString();
}

QStringList FlowTest::statementsDuring(const std::function<void()> &call)
{
    QStringList texts;
    // Listens until the function returns. It is declared after texts and so is destroyed first,
    // which keeps the captured reference valid. The sender is ignored, so statements are not
    // filtered by session.
    TSQLMonitorListener listener(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) { texts << text; });
    call();
    return texts;
}

} // namespace zelmar::testing
