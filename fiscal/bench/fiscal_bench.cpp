// fiscal_bench: receipts of one item printed through the fiscal client against the registrar
// simulator on 127.0.0.1, each recorded in an embedded Firebird database (operation, rest,
// commit); prints the receipts per second and, for scale, the time of one connection.
#include <fiscal/fiscal.h>
#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/finance_model.h>
#include <core/system/sys_common.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <testing/bench_database.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Measures how fast receipts go through the fiscal client to a simulated registrar, with a
// temporary database behind the client. Classes, database, simulator and the client's starting
// rests are prepared before the clock starts; then 200 pings are timed, and after them the
// receipts. The result is 1 when the simulator does not start or its receipt count differs from
// the request, and exceptions are left to main.
int run(int receipts)
{
    QTemporaryDir folder;
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
    RegisterFiscalClasses();
    TSDSession *session = OpenBenchDatabase(folder.filePath(QStringLiteral("fiscal_bench.fdb")));
    for (const char *module : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/fiscal/sql/"})
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(module));

    TFiscalSimulator simulator;
    QString error;
    // Port 0 leaves the choice of a free port to the system, so the client below asks the
    // simulator for its port.
    if (!simulator.Start(QHostAddress(QHostAddress::LocalHost), 0, &error)) {
        std::fprintf(stderr, "fiscal_bench: %s\n", qPrintable(error));
        return 1;
    }
    TFormBaseSalesRegister client(session);
    client.SetServer(QStringLiteral("127.0.0.1"), simulator.Port());
    client.FrNumber = simulator.Number();
    client.InitFiscalRests();
    session->Commit();

    // The cost of one connection with one command, for scale.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 200; ++i)
        client.Ping();
    // Nanoseconds to milliseconds, then the mean of the 200 calls: 100 ms in all prints 0.50.
    std::printf("one connection with one command: %.2f ms\n", clock.nsecsElapsed() / 1e6 / 200);

    clock.restart();
    for (int i = 0; i < receipts; ++i) {
        client.GetRegisterNum();
        client.CurrencyCode = QStringLiteral("USD");
        client.OpenReceipt(QStringLiteral("Кассир"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
        // The amount runs from 10 to 109 and starts again at i = 100. The same expression is
        // passed to PayAndCloseReceipt, so the two must be changed together.
        client.AddItem(client.GetSection(), 10 + i % 100, QStringLiteral("Билет"), 2.5);
        client.PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), 10 + i % 100);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("%d receipts in %.2f s: %.1f receipts per second (%.2f ms each)\n", receipts, seconds,
                receipts / seconds, seconds * 1000 / receipts);
    // NextCheck is one ahead of the receipts printed: 500 receipts must leave it at 501.
    if (simulator.NextCheck() != receipts + 1) {
        std::fprintf(stderr, "fiscal_bench: the registrar printed %d receipts\n", simulator.NextCheck() - 1);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number; run then gets 500, as it does for a negative
    // count, so its division by receipts never meets zero.
    const int receipts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    try {
        return run(receipts > 0 ? receipts : 500);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fiscal_bench: %s\n", e.what());
        return 1;
    }
}
