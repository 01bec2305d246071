// The fiscal client's fixture.
#include "fiscal_client_fixture.h"

#include <fiscal/fiscal.h>

#include <core/model/dmsession.h>
#include <core/system/sys_secrets.h>

#include <QJsonArray>
#include <QJsonObject>

namespace zelmar::testing {

// Connects a sales register client to an in-process simulator and gives the tests short ways to
// make a sale and to read what came of it. SetUp builds from the database up: base fixture,
// classes and SQL texts, key folder, simulator, then the client with its rests, committed.
// TearDown destroys the client before the simulator stops and before the base fixture is taken
// down. Reading commands() empties the simulator's command log, while receipts() leaves the
// journal as it is.
void FiscalClientTest::SetUp()
{
    FinanceTest::SetUp();
    RegisterFiscalClasses();
    loadNamedTexts();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/fiscal/sql/"));
    SetSecretsKeyFolder(keys.path());
    ASSERT_TRUE(sim.Start());
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), sim.Port()};
    client = newClient();
    client->FrNumber = sim.Number();
    client->InitFiscalRests();
    session->Commit();
    sim.ClearCommands();
}

void FiscalClientTest::TearDown()
{
    client.reset();
    sim.Stop();
    FinFiscalServer() = {};
    SetSecretsKeyFolder(QString());
    FinanceTest::TearDown();
}

std::unique_ptr<TFormBaseSalesRegister> FiscalClientTest::newClient()
{
    std::unique_ptr<TFormBaseSalesRegister> c(new TFormBaseSalesRegister(session));
    // Error texts are collected in shown, where a test can compare them.
    c->ShowError = [this](const QString &text) { shown << text; };
    return c;
}

// The price serves both as the item's price and as the sum paid, so the receipt is paid exactly.
void FiscalClientTest::sale(double price, const QString &currency, double course, int kind, const QString &table,
                            qint64 paidDoc)
{
    client->GetRegisterNum();
    client->CurrencyCode = currency;
    client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), kind, QStringLiteral("Shablon1.txt"));
    client->SendTag(QStringLiteral("SALE"), currency);
    client->AddItem(client->GetSection(), price, QStringLiteral("Билет"), course);
    client->PayAndCloseReceipt(table, false, id(paidDoc), TObjectID(), TObjectID(), price);
}

QStringList FiscalClientTest::commands()
{
    // Command 18 with arguments a and b becomes "18 a|b"; a command without arguments is its bare
    // number.
    QStringList out;
    for (const TFiscalCommandRecord &r : sim.Commands())
        out << (QString::number(r.command) + (r.args.isEmpty() ? QString() : QStringLiteral(" ") + r.args.join(QLatin1Char('|'))));
    sim.ClearCommands();
    return out;
}

QStringList FiscalClientTest::receipts()
{
    QStringList out;
    for (const QJsonValue &e : sim.Journal())
        if (e[QStringLiteral("type")] == QLatin1String("receipt"))
            out << QStringLiteral("%1:%2").arg(e[QStringLiteral("number")].toInt()).arg(e[QStringLiteral("closed")].toBool() ? 1 : 0);
    return out;
}

} // namespace zelmar::testing
