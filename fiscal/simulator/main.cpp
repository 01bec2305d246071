// FiscalServer: the fiscal registrar simulator as a program. It listens on 127.0.0.1, keeps the
// registrar in a JSON file and prints every journal entry as it is made.
#include "fiscal_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

// Runs one simulated registrar as a console process: the command line configures a
// TFiscalSimulator, which is started on the loopback address and then served by the Qt event loop.
// Number, fiscal mode, state file and journal callback are all set before Start. Journal entries
// reach stdout by two routes, the callback and a loop over the journal after the start, both
// through the same printer. The exit code is 2 for a bad port and 1 for a failed start.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("FiscalServer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Симулятор фискального регистратора"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0: a free one)"),
                                  QStringLiteral("port"), QStringLiteral("7001"));
    const QCommandLineOption number(QStringLiteral("number"), QStringLiteral("registrar number"),
                                    QStringLiteral("number"), QStringLiteral("FR-000001"));
    const QCommandLineOption nonfiscal(QStringLiteral("nonfiscal"), QStringLiteral("a registrar not fiscalised"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("JSON file the registrar is kept in"),
                                   QStringLiteral("file"));
    parser.addOptions({port, number, nonfiscal, state});
    parser.process(app);

    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    // toUInt accepts values beyond 16 bits, so the range is checked before the cast below: 65537
    // would otherwise become port 1.
    if (!portOk || portValue > 65535) {
        std::fprintf(stderr, "FiscalServer: bad port %s\n", qPrintable(parser.value(port)));
        return 2;
    }
    TFiscalSimulator simulator;
    simulator.SetNumber(parser.value(number));
    simulator.SetFiscal(!parser.isSet(nonfiscal));
    if (parser.isSet(state))
        simulator.SetStateFile(parser.value(state));
    auto print = [](const QJsonObject &entry) {
        std::printf("%s\n", QJsonDocument(entry).toJson(QJsonDocument::Compact).constData());
        // Output to a pipe or a file is buffered in blocks, so without the flush a reading process
        // would get the entry late.
        std::fflush(stdout);
    };
    simulator.OnJournal = print;
    QString error;
    if (!simulator.Start(QHostAddress(QHostAddress::LocalHost), quint16(portValue), &error)) {
        std::fprintf(stderr, "FiscalServer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The port is asked of the simulator, because with --port 0 the option does not tell which one
    // was taken.
    std::printf("FiscalServer: registrar %s on 127.0.0.1:%u\n", qPrintable(simulator.Number()), simulator.Port());
    std::fflush(stdout);
    for (const QJsonValue &entry : simulator.Journal())
        print(entry.toObject());
    return app.exec();
}
