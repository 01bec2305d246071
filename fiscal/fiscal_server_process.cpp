// Starting and restarting the fiscal server program.
#include "fiscal_server_process.h"

#include <core/base/fw_processes.h>
#include <core/base/fw_tray.h>
#include <flow/scheduled/flow_update_procs.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace {

// Finds the current user's fiscal server in the process list, ends it with signals and launches
// program files detached. A restart takes the pid, program file and arguments from one process
// entry before stopping it, because they can't be read once the process is gone. Both entry points
// report through tray notices and answer 0 whenever nothing was started.
const QString &title()
{
    static const QString t = QStringLiteral("Внимание!");
    return t;
}

// A process that has ended (or is a zombie waiting for its parent) has no program file.
bool running(qint64 pid)
{
    // Signal 0 delivers nothing; it only tests whether the pid can be signalled.
    if (kill(pid_t(pid), 0) != 0)
        return false;
    return !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty();
}

bool stop(qint64 pid)
{
    if (kill(pid_t(pid), SIGTERM) != 0)
        return false;
    // Polling lets a server that ends quickly be replaced at once; the full wait is spent only on
    // one that ignores SIGTERM.
    QDeadlineTimer deadline(FiscalServerStopWaitMs);
    while (running(pid) && !deadline.hasExpired())
        QThread::msleep(50);
    if (running(pid))
        kill(pid_t(pid), SIGKILL);
    // SIGKILL takes effect asynchronously, so the old process gets up to a second to vanish before
    // its successor is launched.
    QDeadlineTimer killed(1000);
    while (running(pid) && !killed.hasExpired())
        QThread::msleep(20);
    return true;
}

// Starts the file detached; on failure code gets 2 (missing), 5 (denied) or -1.
qint64 launch(const QString &file, const QStringList &arguments, int *code)
{
    qint64 pid = 0;
    QProcess process;
    process.setProgram(file);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(file).absolutePath());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached(&pid))
        return pid;
    // Existence is tested first because a missing file isn't executable either. A folder may pass
    // the executable test, and isFile() turns it into 5.
    const QFileInfo info(file);
    *code = !info.exists() ? 2 : (!info.isExecutable() || !info.isFile()) ? 5 : -1;
    return 0;
}

} // namespace

bool IsFiscalServerProgram(const QString &programFile)
{
    const QString name = QFileInfo(programFile).fileName();
    // "fiscalserver.bin" and "FiscalServer.exe.old" both match, while "FiscalServer2.exe" does
    // not.
    return name.section(QLatin1Char('.'), 0, 0).compare(QLatin1String("FiscalServer"), Qt::CaseInsensitive) == 0;
}

QString &FiscalServerSearchFolder()
{
    static QString folder;
    return folder;
}

namespace {

TProcessEntry findServer()
{
    const QString folder = FiscalServerSearchFolder();
    for (const TProcessEntry &p : CurrentUserProcesses())
        if (IsFiscalServerProgram(p.programFile)
            && (folder.isEmpty() || QFileInfo(p.programFile).absolutePath() == QFileInfo(folder).absoluteFilePath()))
            return p;
    return {};
}

} // namespace

qint64 FindFiscalServer(QString *programFile)
{
    const TProcessEntry p = findServer();
    if (programFile)
        *programFile = p.programFile;
    return p.pid;
}

QString FiscalServerStartErrorText(int code)
{
    return BatchStartErrorText(code);
}

qint64 RestartFiscalServer()
{
    const TProcessEntry server = findServer();
    const qint64 pid = server.pid;
    if (!pid)
        return 0;
    if (!stop(pid)) {
        ShowTrayHint(title(), QStringLiteral("Ошибка перезапуска сервера"), TBalloonIcon::Error);
        return 0;
    }
    int code = 0;
    // The entry was copied before the stop, so the file and arguments are still those of the ended
    // process.
    const qint64 started = launch(server.programFile, server.arguments, &code);
    if (!started) {
        ShowTrayHint(title(), QStringLiteral("Ошибка перезапуска сервера"), TBalloonIcon::Error);
        return 0;
    }
    ShowTrayHint(title(), QStringLiteral("Сервер фискального регистратора перезапущен"), TBalloonIcon::Info);
    return started;
}

qint64 StartFiscalServer(const QString &path)
{
    const qint64 pid = FindFiscalServer();
    // The process may have ended since the list was read, so the pid is probed again before the
    // start is refused.
    if (pid && kill(pid_t(pid), 0) == 0) {
        ShowTrayHint(title(), QStringLiteral("Сервер фискального регистратора уже запущен"), TBalloonIcon::Info);
        return 0;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowTrayHint(title(),
                     QStringLiteral("Ошибка запуска сервера\r\nФайл ") + path + QStringLiteral(" не найден"),
                     TBalloonIcon::Error);
        return 0;
    }
    int code = 0;
    const qint64 started = launch(path, {}, &code);
    if (!started) {
        ShowTrayHint(title(), QStringLiteral("Ошибка запуска сервера\r\n") + FiscalServerStartErrorText(code),
                     TBalloonIcon::Error);
        return 0;
    }
    ShowTrayHint(title(), QStringLiteral("Сервер фискального регистратора запущен"), TBalloonIcon::Info);
    return started;
}
