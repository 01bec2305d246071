// The process table, read from /proc.
#include "fw_processes.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

// Lists the current user's processes from /proc with their program files and arguments. Processes
// may end while the loop runs, so one that cannot be examined is skipped without an error. An
// unreadable cmdline leaves the entry in place with no arguments.
QList<TProcessEntry> CurrentUserProcesses()
{
    QList<TProcessEntry> out;
    const uid_t me = getuid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Folders such as "sys" are no processes and fail the conversion.
        if (!ok || pid <= 0)
            continue;
        const QByteArray dir = QByteArray("/proc/") + name.toLatin1();
        struct stat st {};
        if (stat(dir.constData(), &st) != 0 || st.st_uid != me)
            continue;
        char buffer[4096];
        const QByteArray exe = QByteArray(dir).append("/exe");
        const ssize_t n = readlink(exe.constData(), buffer, sizeof buffer - 1);
        if (n <= 0)
            continue;
        // readlink writes no ending zero, so n bounds the text.
        QString file = QFile::decodeName(QByteArray(buffer, int(n)));
        // A program file replaced while it runs keeps its old path with this mark.
        if (file.endsWith(QLatin1String(" (deleted)")))
            continue;
        QFile cmdline(QString::fromLatin1(dir) + QStringLiteral("/cmdline"));
        QStringList arguments;
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> parts = cmdline.readAll().split('\0');
            // Each argument ends in a zero byte, so the split leaves an empty last piece, which is
            // dropped; an empty argument further forward is kept.
            for (qsizetype i = 1; i < parts.size(); ++i)
                if (i + 1 < parts.size() || !parts[i].isEmpty())
                    arguments << QFile::decodeName(parts[i]);
        }
        out << TProcessEntry {pid, file, arguments};
    }
    // The folder listing comes sorted by name, which puts "10" before "9".
    std::sort(out.begin(), out.end(), [](const TProcessEntry &a, const TProcessEntry &b) { return a.pid < b.pid; });
    return out;
}
