// zelmar3x: the client. Finds its folder and database, logs the user in, shows the main window.
#include "form_internal_login.h"
#include "main_form.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/filter_frames.h>
#include <forms/module_loader.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// Where messages go: standard error in a console run, a message box otherwise.
struct TReporter
{
    bool console = false;
    void error(const QString &text) const
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!console)
            QMessageBox::critical(nullptr, QStringLiteral("Зелмар 3"), text);
    }
};

int run(QApplication &app, const TReporter &report)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Зелмар 3"));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("The program folder."), QStringLiteral("dir"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Log in as the user (password from ZELMAR_PASSWORD)."),
                                  QStringLiteral("name"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("The database (a file or host:path)."),
                                      QStringLiteral("db"));
    const QCommandLineOption exitShown(QStringLiteral("exit-when-shown"),
                                       QStringLiteral("Print the status line once the main window shows, and quit."));
    parser.addOption(home);
    parser.addOption(user);
    parser.addOption(database);
    parser.addOption(exitShown);
    parser.process(app);
    const bool interactive = !parser.isSet(user) && !parser.isSet(exitShown);

    const QString folder = TZelmarInit::ResolveFilePath(parser.value(home));
    TZelmarInit::FilePath() = folder;
    SetProgramFolder(folder.chopped(1));
    TZelmarInit::LoadZelmarBin(folder);
    RegisterSysClasses();
    RegisterFilterFrames();
    // The modules of login.ini: a failing line ends the program with its message.
    if (QFileInfo::exists(folder + QStringLiteral("login.ini")))
        LoadModuleListFile(folder + QStringLiteral("login.ini"));

    const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
    const QString demo = TZelmarInit::DemoDatabasePath(folder);
    QString db = parser.isSet(database) ? parser.value(database) : demo;
    if (!db.contains(u':') || QFileInfo(db).isAbsolute())
        db = QFileInfo(db).absoluteFilePath();
    // Only the demo database is made when missing; any other is the user's and must exist.
    if (!QFileInfo::exists(db) && !db.contains(u':') ) {
        if (db != demo)
            throw EFWError(QStringLiteral("База данных ") + db + QStringLiteral(" не найдена"));
        TZelmarInit::CreateDemoDatabase(db, folder, keys);
    }
    TDMSession *session = TZelmarInit::OpenSession(db, keys);
    SetMainSession(session);

    if (!TZelmarInit::AdminHasPassword(session)) {
        QString password = qEnvironmentVariable("ZELMAR_ADMIN_PASSWORD");
        if (password.isEmpty() && interactive) {
            TFormAdminPassword dialog;
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            password = dialog.Password();
        }
        if (password.isEmpty()) {
            password = TZelmarInit::GeneratePassword();
            std::printf("Пароль администратора: %s\n", password.toUtf8().constData());
            std::fflush(stdout);
        }
        TZelmarInit::SetAdminPassword(session, password);
    }

    TpdUserGroup *logged = nullptr;
    if (parser.isSet(user)) {
        logged = TZelmarInit::Login(session, parser.value(user), qEnvironmentVariable("ZELMAR_PASSWORD"));
    } else {
        logged = ShowLoginDialog(session);
        if (!logged)
            return 0;
    }
    SetLoggedUser(logged);

    TMainForm mainForm;
    mainForm.SetStatusText(QStringLiteral("Пользователь: ") + logged->Name() + QStringLiteral("   База: ") + db
                           + QStringLiteral("   Версия: ") + TZelmarInit::GetVersion());
    mainForm.show();
    if (parser.isSet(exitShown)) {
        QTimer::singleShot(0, &mainForm, [&mainForm] {
            std::printf("%s\n", mainForm.StatusText().toUtf8().constData());
            std::fflush(stdout);
            mainForm.ForceClose();
            QCoreApplication::quit();
        });
    }
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TReporter report;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--user" || arg.startsWith("--user=") || arg == "--exit-when-shown")
            report.console = true;
    }
    try {
        return run(app, report);
    } catch (const EFWError &e) {
        report.error(e.message());
    }
    return 1;
}
