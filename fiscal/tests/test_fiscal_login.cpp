// The registrar check at login against the simulator, and the fiscal server's process: found by
// its program file, restarted and started.
#include "fiscal_client_fixture.h"

#include <fiscal/fiscal.h>
#include <fiscal/fiscal_server_process.h>
#include <fiscal/zelmar_sales_register_check.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_processes.h>
#include <core/base/fw_tray.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using zelmar::testing::FiscalClientTest;

namespace {

// Takes the simulator and the test database from the fixture and puts the check object between
// them. The tests change one side at a time, either the database rows or the registrar, and look
// at what the check then reports.
class FiscalLoginTest : public FiscalClientTest
{
protected:
    // The check comes from the registered factory and is not constructed directly, so
    // RegisterFiscalClasses has to run first. The address is merely set here, which lets a test
    // call SetServer again for another simulator.
    std::unique_ptr<TZelmarSalesRegisterCheck> check()
    {
        RegisterFiscalClasses();
        auto c = SalesRegisterCheckFactory()();
        c->SetServer(QStringLiteral("127.0.0.1"), sim.Port());
        return c;
    }
};

// A file that cannot be opened fails the expectation and reads as empty bytes. Two missing files
// would therefore compare equal, but the test still fails here, with the path in the message.
QByteArray readText(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

TEST(FiscalLoginTexts, TheUserGroupsFolderHoldsTheSameChecks)
{
    const QString root = zelmar::testing::sourceDir() + QStringLiteral("/fiscal/sql/SQL/");
    // The files are compared byte for byte, line ends included. An edit to one of these texts has
    // to be repeated in the other folder.
    for (const char *name : {"CheckFrSettings.sqlib", "CheckFrSettings.sqlora", "CheckDBMode.sqlib", "CheckDBMode.sqlora"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readText(root + QStringLiteral("user_groups/") + QLatin1String(name)),
                  readText(root + QStringLiteral("fiscal_rest/") + QLatin1String(name)));
    }
}

// The fixture leaves five rests of the simulator's registrar without a fiscal date.
TEST_F(FiscalLoginTest, FiveFiscalRestsFreeTheFiscalRegistrar)
{
    auto c = check();
    c->Ping();
    const TFrInfo info = c->GetRegistrarMode();
    EXPECT_EQ(info.Number, sim.Number());
    EXPECT_FALSE(info.FiscalModeText.isEmpty());
    EXPECT_TRUE(c->HasFrSettings(info.Number));
    // The same registrar number is asked before and after MakeDbFiscal, so the change of answer
    // comes from the database and not from the simulator.
    EXPECT_FALSE(c->IsDbFiscalMode(info.Number)) << "no fiscal date yet";
    client->MakeDbFiscal();
    EXPECT_TRUE(c->IsDbFiscalMode(info.Number));
    EXPECT_TRUE(c->CountersMatch());
    // Four rests: the registrar's settings are incomplete, and the database is no longer fiscal.
    exec(QStringLiteral("delete from fiscal_rest where currency_kod = 'GBP'"));
    EXPECT_FALSE(c->HasFrSettings(info.Number));
    EXPECT_FALSE(c->IsDbFiscalMode(info.Number));
    // A number without rests in the database has no settings either; the check does not fall back
    // to another registrar's rows.
    EXPECT_FALSE(c->HasFrSettings(QStringLiteral("OTHER")));
}

TEST_F(FiscalLoginTest, ANonFiscalRegistrarOnAFiscalDatabaseIsSeen)
{
    client->MakeDbFiscal();
    // The second simulator takes over the number of the first, so the database rows still belong
    // to it and nothing but the registrar's own mode differs.
    sim.Stop();
    TFiscalSimulator plain;
    plain.SetNumber(sim.Number());
    plain.SetFiscal(false);
    ASSERT_TRUE(plain.Start());
    auto c = check();
    // Replaces the address given by check(), which still points at the stopped simulator.
    c->SetServer(QStringLiteral("127.0.0.1"), plain.Port());
    const TFrInfo info = c->GetRegistrarMode();
    EXPECT_TRUE(info.FiscalModeText.isEmpty());
    // The shell blocks the fiscal work when the mode text is empty and the database is fiscal.
    EXPECT_TRUE(c->IsDbFiscalMode(info.Number));
}

TEST_F(FiscalLoginTest, ADeadServerFailsThePing)
{
    auto c = check();
    // The check is already built and addressed here, so the exception can come from Ping alone.
    sim.SetDead(true);
    EXPECT_THROW(c->Ping(), EFWError);
}

namespace {

// Copies of the simulator under other names in a folder of their own; every process the test
// starts is ended by its pid.
class FiscalServerProcessTest : public ::testing::Test
{
protected:
    // The search folder is a setting shared by the whole test program, so TearDown has to clear it
    // for the tests that follow.
    void SetUp() override
    {
        FiscalServerSearchFolder() = dir.path();
        // The former notifier is kept to be put back in TearDown. The lambda holds this and must
        // not stay installed after the fixture is gone.
        previous = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            EXPECT_EQ(title, QStringLiteral("Внимание!"));
            hints << text;
        });
    }
    void TearDown() override
    {
        for (qint64 pid : started)
            kill(pid_t(pid), SIGKILL);
        FiscalServerSearchFolder().clear();
        SetTrayHintNotifier(previous);
    }
    // QFile::copy carries the permissions over, so the copy can be run like the original. It
    // refuses to overwrite, which means that a name can be copied once per test.
    QString copy(const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(FISCAL_SERVER_BIN), path));
        return path;
    }
    // Starts the copy detached, because a QProcess that owned the child would end it when p goes
    // out of scope. The pid is noted for TearDown.
    qint64 run(const QString &path)
    {
        qint64 pid = 0;
        QProcess p;
        p.setProgram(path);
        p.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
        p.setStandardOutputFile(QProcess::nullDevice());
        EXPECT_TRUE(p.startDetached(&pid));
        started << pid;
        // Until its program file shows in the process table.
        QDeadlineTimer deadline(5000);
        // Looks every 20 ms for at most 5 seconds. Running out of time is no failure here; the
        // expectations of the caller show it.
        while (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty() && !deadline.hasExpired())
            QThread::msleep(20);
        return pid;
    }
    // The exe link of a process that has ended cannot be read, so its target is empty.
    static bool alive(qint64 pid) { return !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty(); }

    QTemporaryDir dir;
    QStringList hints;
    QList<qint64> started;
    TTrayHintNotifier previous;
};

} // namespace

TEST(FiscalServerName, MatchesUpToTheFirstDot)
{
    // The file name alone counts, without regard to case, and is cut at its first dot:
    // "FISCALSERVER.exe.old" becomes "FISCALSERVER" and matches, while "FiscalServerX.bin" leaves
    // "FiscalServerX" and does not. A folder called FiscalServer does not help the program
    // "zelmar" inside it.
    const struct
    {
        const char *file;
        bool match;
    } cases[] = {{"/opt/x/FiscalServer", true}, {"/opt/x/fiscalserver.bin", true}, {"/opt/x/FISCALSERVER.exe.old", true},
                 {"/opt/x/FiscalServerX", false}, {"/opt/x/FiscalServerX.bin", false}, {"/opt/FiscalServer/zelmar", false},
                 {"/opt/x/Fiscal", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsFiscalServerProgram(QLatin1String(c.file)), c.match) << c.file;
}

TEST_F(FiscalServerProcessTest, TheProcessTableShowsOurProgramAndArguments)
{
    const QString path = copy(QStringLiteral("fiscalserver.bin"));
    const qint64 pid = run(path);
    bool seen = false;
    // The table may hold other processes of the same user, so ours is picked by its pid.
    for (const TProcessEntry &p : CurrentUserProcesses())
        if (p.pid == pid) {
            seen = true;
            EXPECT_EQ(p.programFile, path);
            // The arguments come without the program name in front.
            EXPECT_EQ(p.arguments, (QStringList {QStringLiteral("--port"), QStringLiteral("0")}));
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(FindFiscalServer(), pid);
}

TEST_F(FiscalServerProcessTest, ALongerNameIsNoFiscalServer)
{
    run(copy(QStringLiteral("FiscalServerX")));
    EXPECT_EQ(FindFiscalServer(), 0);
    EXPECT_EQ(RestartFiscalServer(), 0);
    EXPECT_TRUE(hints.isEmpty()) << "restart with none running does nothing";
}

TEST_F(FiscalServerProcessTest, RestartStartsTheSameFileAgain)
{
    const QString path = copy(QStringLiteral("fiscalserver.bin"));
    const qint64 pid = run(path);
    const qint64 again = RestartFiscalServer();
    started << again;
    ASSERT_NE(again, 0);
    // A new pid together with a dead old process shows that the server was really replaced and not
    // just left running.
    EXPECT_NE(again, pid);
    EXPECT_FALSE(alive(pid));
    // The new process may not show its program file at once, so the test waits as run() does
    // before it reads the link.
    QDeadlineTimer deadline(5000);
    while (!alive(again) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(again)), path);
    EXPECT_EQ(hints, QStringList {QStringLiteral("Сервер фискального регистратора перезапущен")});
}

TEST_F(FiscalServerProcessTest, StartRefusesASecondServerAndAMissingFile)
{
    const QString path = copy(QStringLiteral("FiscalServer"));
    // A missing file gives pid 0 and a hint with the full path; no process is started.
    EXPECT_EQ(StartFiscalServer(dir.filePath(QStringLiteral("nothing/FiscalServer"))), 0);
    EXPECT_EQ(hints.value(0), QStringLiteral("Ошибка запуска сервера\r\nФайл ") + dir.filePath(QStringLiteral("nothing/FiscalServer"))
                                  + QStringLiteral(" не найден"));
    // Emptied so that the next comparison sees the hints of the second attempt alone.
    hints.clear();
    const qint64 pid = run(path);
    // With a server running the answer is 0, not the pid of the running one, and that process
    // stays untouched.
    EXPECT_EQ(StartFiscalServer(path), 0);
    EXPECT_EQ(hints, QStringList {QStringLiteral("Сервер фискального регистратора уже запущен")});
    EXPECT_TRUE(alive(pid));
}

TEST_F(FiscalServerProcessTest, StartRunsTheFileAndMapsFailures)
{
    const QString path = copy(QStringLiteral("FiscalServer"));
    // Without the execute permission the file exists but cannot be started, which leads to the
    // access error and not to the "not found" hint.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(StartFiscalServer(path), 0);
    EXPECT_EQ(hints.value(0), QStringLiteral("Ошибка запуска сервера\r\nThe operating system denied access to the specified file."));
    hints.clear();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const qint64 pid = StartFiscalServer(path);
    started << pid;
    EXPECT_NE(pid, 0);
    EXPECT_EQ(hints, QStringList {QStringLiteral("Сервер фискального регистратора запущен")});
    // Code 2 has a text of its own; 99 has none and falls back to the general one.
    EXPECT_EQ(FiscalServerStartErrorText(2), QStringLiteral("The specified file was not found."));
    EXPECT_EQ(FiscalServerStartErrorText(99), QStringLiteral("Unknown error."));
}
