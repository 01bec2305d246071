// Exchange tests: two small tables of an installation, their exchange scripts, and a second
// installation's database.
#pragma once

#include "flow_fixture.h"

class TSDIBSession;

namespace zelmar::testing {

class ExchangeTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A connected session on a fresh database of the same schema (another installation).
    TSDIBSession *otherInstallation(const QString &user = QStringLiteral("OTHER"));
    // Puts a named text into the bundle.
    static void putText(const QString &name, const QString &text);
    // Writes a file of the test's folder and returns its path.
    QString writeFile(const QString &name, const QByteArray &content);
    // A value by plain SQL on a database (committed data only).
    QVariant scalarOn(const QString &databaseName, const QString &sql);
    // Runs a statement on a connection of its own and commits it.
    void execOn(const QString &databaseName, const QString &sql);
    QString otherDatabase;
    TempFolder files;
};

} // namespace zelmar::testing
