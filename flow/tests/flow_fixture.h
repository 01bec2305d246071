// A Firebird database with the flow's classes, named texts and a second session, for the flow's
// tests.
#pragma once

#include <core/system/tests/sys_fixture.h>

class TSDIBSession;

namespace zelmar::testing {

class FlowTest : public SysDbTest
{
protected:
    static void SetUpTestSuite();
    // Test tables of a derived fixture, created after the sale tables.
    static QStringList &moreDdl();
    void SetUp() override;
    void TearDown() override;

    // Runs a statement on the test's main session.
    void exec(const QString &sql);
    // A value by SQL on the test's main session (its own uncommitted changes included).
    QVariant value(const QString &sql);
    // The message of the error the call raises; empty when it raises none.
    static QString failure(const std::function<void()> &call);
    // The text of every statement the SQL monitor reports while a call runs.
    QStringList statementsDuring(const std::function<void()> &call);

    // The second session, on the same database.
    TSDIBSession *second = nullptr;
};

} // namespace zelmar::testing
