// zelmar-dbtool: creates a new database from the schema scripts of every module.
#include <core/sql/db_schema.h>
#include <core/base/fw_exceptions.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a new Firebird database (a file path, or host:path on a server) from the schema scripts."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("The database to create."));
    const QCommandLineOption list(QStringLiteral("schema"), QStringLiteral("The list of schema scripts."),
                                  QStringLiteral("file"), QStringLiteral(ZELMAR_DEFAULT_SCHEMA_LIST));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name."), QStringLiteral("name"),
                                  QStringLiteral("SYSDBA"));
    const QCommandLineOption systemData(QStringLiteral("system-data"),
                                        QStringLiteral("Also run the system data (groups, administrator, rights)."));
    const QCommandLineOption systemScript(QStringLiteral("system-script"), QStringLiteral("The system data script."),
                                          QStringLiteral("file"), QStringLiteral(ZELMAR_DEFAULT_SYSTEM_DATA));
    // The password is read from the environment so that it does not show in the process list.
    parser.addOption(list);
    parser.addOption(user);
    parser.addOption(systemData);
    parser.addOption(systemScript);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // A local file is named by its absolute path, so that a database left half made by a failed
    // script is found and removed whichever way it was named; "host:path" names are the server's.
    QString database = parser.positionalArguments().first();
    if (!database.contains(u':'))
        database = QFileInfo(database).absoluteFilePath();
    try {
        QStringList scripts = SchemaScripts(parser.value(list));
        if (parser.isSet(systemData))
            scripts << parser.value(systemScript);
        CreateDatabaseFromSchema(database, scripts, parser.value(user), qEnvironmentVariable("ZELMAR_DB_PASSWORD"));
    } catch (const EFWError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
