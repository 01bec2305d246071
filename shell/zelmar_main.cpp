// The start-up of the client zelmar3x, from its command line to the end of its message loop.
#include "zelmar_main.h"

#include "client_hooks.h"
#include "form_about.h"
#include "form_internal_login.h"
#include "login_frames.h"
#include "main_form.h"
#include "shell_language.h"
#include "shell_registration.h"
#include "shell_texts.h"
#include "splash.h"
#include "zelmar_init.h"
#include "zelmar_start_menus.h"
#include "zelmar_startup.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/localization_res.h>
#include <forms/base/module_loader.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Where messages go: standard error in a console run, a message box otherwise.
struct TZelmarReporter
{
    // Set from the raw arguments before the parser runs, so an error in any later step already
    // knows whether a box may be shown.
    bool console = false;
    void error(const QString &text) const
    {
        // Written in both kinds of run, in the terminal's own encoding; the box below comes in
        // addition.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (!console)
            QMessageBox::critical(nullptr, QStringLiteral("Зелмар 3"), text);
    }
};

int zelmarRun(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Зелмар 3"));
    parser.addHelpOption();
    const QCommandLineOption home(
        QStringLiteral("home"), QStringLiteral("The program folder."), QStringLiteral("dir"));
    const QCommandLineOption user(QStringLiteral("user"),
        QStringLiteral("Log in as the user (password from ZELMAR_PASSWORD)."),
        QStringLiteral("name"));
    const QCommandLineOption database(QStringLiteral("database"),
        QStringLiteral("The database (a file or host:path)."), QStringLiteral("db"));
    const QCommandLineOption exitShown(QStringLiteral("exit-when-shown"),
        QStringLiteral("Print the status line once the main window shows, and quit."));
    parser.addOption(home);
    parser.addOption(user);
    parser.addOption(database);
    const QCommandLineOption defaultSettings(QStringLiteral("default-settings"),
        QStringLiteral("Open every window with its default layout (\"Загружать по умолчанию\")."));
    parser.addOption(exitShown);
    parser.addOption(defaultSettings);
    // Ends the process itself on --help or an unknown option, so nothing after this line runs
    // then.
    parser.process(arguments);
    // --database alone keeps the dialogs: "--database a.fdb" still asks for the log-in, while
    // "--user anna" or --exit-when-shown does not. The same choice is made in consoleArguments,
    // and the two must agree.
    const bool interactive = !parser.isSet(user) && !parser.isSet(exitShown);
    ConsoleRun() = !interactive;

    const QString folder = TZelmarInit::ResolveFilePath(parser.value(home));
    TZelmarInit::FilePath() = folder;
    // Relies on the trailing "/" that ResolveFilePath gives: "/opt/zelmar/" becomes "/opt/zelmar".
    // Without it the folder's last letter would be cut.
    SetProgramFolder(folder.chopped(1));
    // the standard boxes speak the captions' language from the first one on
    InstallQtTranslation(ReadSettingsLocale(ProgramFolder()));
    TZelmarInit::LoadZelmarBin(folder);
    RegisterShellLibraries();
    RegisterShellLoginFrames();
    InstallClientHooks();
    const bool english = ShellEnglish();
    if (english)
        QApplication::setApplicationDisplayName(QStringLiteral("Zelmar"));
    // Declared before the main form and so destroyed after it; DoConnect is handed its address
    // below.
    TfrmLoading splash;
    splash.Caption()->setText(
        QApplication::applicationDisplayName() + QStringLiteral(" Загружается..."));
    if (interactive)
        splash.show();
    TMainForm mainForm;
    StartLanguage(&mainForm);
    InstallDefaultLayoutToggle(&mainForm, parser.isSet(defaultSettings));
    InstallAboutCommands(&mainForm);
    ReadUpgradeIni(folder + QStringLiteral("upgrade.ini"));
    ReadSettingsBin(folder + QStringLiteral("settings.bin"), false);
    // The modules of login.ini, shown in the login dialog's progress phase (in a console run
    // without it); a failing line ends the program with its message.
    std::unique_ptr<TFormInternalLogin> startDialog;
    const QString moduleList = folder + QStringLiteral("login.ini");
    // A missing login.ini is no error: startDialog stays empty and loginStep makes a dialog of its
    // own.
    if (QFileInfo::exists(moduleList)) {
        if (interactive) {
            // Kept after the modules are loaded, since loginStep goes on to use the same dialog
            // for the log-in.
            startDialog = std::make_unique<TFormInternalLogin>();
            LoadLoginModules(startDialog.get(), moduleList);
        } else {
            LoadModuleListFile(moduleList);
        }
    }

    const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
    const QString demo = TZelmarInit::DemoDatabasePath(folder);
    // Only the demo database is made when missing; any other is the user's and must exist.
    // The login dialog, when one is shown, reports the steps of making the demo database.
    const auto prepare = [&](QString db, TFormInternalLogin *shown) {
        // A plain file name is taken from the working directory: in "/home/anna", "a.fdb" becomes
        // "/home/anna/a.fdb". A server name such as "srv:/db/a.fdb" is not an absolute file path
        // and stays as typed.
        if (!db.contains(u':') || QFileInfo(db).isAbsolute())
            db = QFileInfo(db).absoluteFilePath();
        // A name holding ":" skips both the check and the creation; whether it exists shows only
        // on connecting.
        if (!QFileInfo::exists(db) && !db.contains(u':')) {
            // Compared as text, so another spelling of the demo file's path counts as a different
            // database and is refused when missing.
            if (db != demo)
                throw EFWError(QStringLiteral("База данных ") + db + QStringLiteral(" не найдена"));
            // Its destructor ends the progress display however the block is left, also when
            // CreateDemoDatabase throws; without a dialog it does nothing.
            struct TStepsEnd
            {
                TFormInternalLogin *dialog;
                ~TStepsEnd()
                {
                    if (dialog)
                        dialog->EndStepProgress();
                }
            } end {shown};
            TZelmarInit::CreateDemoDatabase(db, folder, keys, [shown](const QString &step, int position, int count) {
                if (shown)
                    shown->ShowStepProgress(QStringLiteral("Создание базы данных: %1 (%2 из %3)")
                                                .arg(step)
                                                .arg(position)
                                                .arg(count),
                        position, count);
            });
        }
        return db;
    };
    // The first start of a console run sets the administrator's password (the login dialog
    // asks it, AskFirstAdminPassword).
    const auto firstPassword = [&](TDMSession *session) {
        if (TZelmarInit::AdminHasPassword(session))
            return;
        // An empty variable counts as unset, so the administrator never gets an empty password
        // from here.
        QString password = qEnvironmentVariable("ZELMAR_ADMIN_PASSWORD");
        if (password.isEmpty()) {
            password = TZelmarInit::GeneratePassword();
            // Printed before it is stored: only a hash is kept, so this line is the one place
            // where the generated password can be read.
            std::printf("Пароль администратора: %s\n", password.toUtf8().constData());
            std::fflush(stdout);
        }
        TZelmarInit::SetAdminPassword(session, password);
    };

    QString db;
    // Answers true once logged in and false when the user gives up; failures leave as exceptions.
    const auto loginStep = [&]() -> bool {
        splash.hide();
        if (!interactive) {
            db = prepare(parser.isSet(database) ? parser.value(database) : demo, nullptr);
            TDMSession *session = TZelmarInit::OpenSession(db, keys);
            TDMSession *second = nullptr;
            // Until Login takes the session over, it belongs to this step, and a failure here must
            // release it.
            try {
                firstPassword(session);
                // Opened before Login, so that a failing second connection stops the step while no
                // user is logged in yet.
                second = TZelmarInit::OpenSession(db, keys);
            } catch (...) {
                TZelmarInit::ReleaseSession(session);
                throw;
            }
            try {
                TZelmarInit::Login(session, parser.value(user), TSDIBObjectFactory::Instance(),
                    qEnvironmentVariable("ZELMAR_PASSWORD"));
            } catch (...) {
                // Only the second session is released: Login has already released the first one on
                // a refusal, and doing it again would free it twice.
                TZelmarInit::ReleaseSession(second);
                throw;
            }
            // Comes after Login because the second session is installed under the current user's
            // name.
            TZelmarInit::SetSession2(second);
        } else {
            std::unique_ptr<TFormInternalLogin> own;
            if (!startDialog)
                own = std::make_unique<TFormInternalLogin>();
            TFormInternalLogin &dialog = startDialog ? *startDialog : *own;
            // A frame of another kind gives null here, and --database is then ignored.
            if (auto *ib = qobject_cast<TFrameSDIBLogin *>(dialog.Frame())) {
                if (parser.isSet(database))
                    ib->SetServerText(parser.value(database));
            }
            dialog.BeforeConnect = [&](TFrameLogin *frame) {
                if (auto *ib = qobject_cast<TFrameSDIBLogin *>(frame)) {
                    // The resolved path is written back into the frame, so the connection and the
                    // status line use the same name.
                    ib->SetServerText(prepare(ib->ServerText(), &dialog));
                    db = ib->ServerText();
                }
            };
            // Cancelling the first password gives the whole login up: the program ends.
            dialog.BeforeLogin
                = [&dialog](TDMSession *session) { AskFirstAdminPassword(&dialog, session); };
            if (!ShowLoginDialog(&dialog))
                return false;
        }
        return true;
    };
    // Giving up the log-in is a normal end with exit code 0; an error passes by this branch as an
    // exception and ends with 1.
    if (!mainForm.DoConnect(loginStep, &splash)) {
        mainForm.ForceClose();
        return 0;
    }
    TpdUserGroup *logged = LoggedUser();
    TZelmarInit::InitLocalDB();

    const QString shownLine = QStringLiteral("Пользователь: ") + logged->Name() + QStringLiteral("   База: ") + db
        + QStringLiteral("   Версия: ") + TZelmarInit::GetVersion();
    mainForm.show();
    if (parser.isSet(exitShown)) {
        // The zero timer fires only once exec below runs its loop; a quit called before that would
        // have no effect.
        QTimer::singleShot(0, &mainForm, [&mainForm, shownLine] {
            std::printf("%s\n", shownLine.toUtf8().constData());
            std::fflush(stdout);
            mainForm.ForceClose();
            QCoreApplication::quit();
        });
    }
    return QApplication::exec();
}

} // namespace

// Whether the arguments (the first one the program's name) ask for a run without dialogs.
static bool consoleArguments(const QStringList &arguments)
{
    for (const QString &arg : arguments.mid(1)) {
        // Both spellings, "--user anna" and "--user=anna", are matched; the "=" keeps a longer
        // option such as "--username" out.
        if (arg == u"--user" || arg.startsWith(u"--user=") || arg == u"--exit-when-shown")
            return true;
    }
    return false;
}

// Must be called before the QApplication is made, since Qt chooses its platform from the
// environment at that moment.
void PrepareConsolePlatform(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A platform set by the user wins, and a display of either kind keeps the normal one.
    if (consoleArguments(arguments) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int Zelmar3xMain(const QStringList &arguments)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Клиент " ZELMAR_FIRM_URL));
    TZelmarReporter report;
    report.console = consoleArguments(arguments);
    try {
        return zelmarRun(arguments);
    } catch (const EAbort &) {
        // Cancelled by the user, or shown already.
    } catch (const EFWError &e) {
        report.error(e.message());
    }
    // Reached only after one of the two exceptions; a cancelled step ends with 1 too, but without
    // a message.
    return 1;
}
