// The fiscal client against the simulator in-process, on a Firebird database with the five rests
// of the simulator's registrar.
#pragma once

#include <finance/model/tests/finance_fixture.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace zelmar::testing {

class FiscalClientTest : public FinanceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new client pointed at the simulator (as the shell fills the server's address).
    std::unique_ptr<TFormBaseSalesRegister> newClient();
    // A receipt of one item in the currency: register number, open, tag, item, pay and close.
    void sale(double price, const QString &currency = QStringLiteral("USD"), double course = 2, int kind = 1,
              const QString &table = QString(), qint64 paidDoc = 0);
    // The commands the simulator received since the last call, as "number arg|arg|...".
    QStringList commands();
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    double number(const QString &sql) { return value(sql).toDouble(); }
    // The journal's receipts as "number:closed".
    QStringList receipts();

    QTemporaryDir keys;
    TFiscalSimulator sim;
    std::unique_ptr<TFormBaseSalesRegister> client;
    QStringList shown;
};

} // namespace zelmar::testing
