// The program's log files with their fallback folder.
#include "fw_log.h"

#include "fw_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace {

// Appends lines to a log in the program folder and falls back to another folder when that fails.
// AppendLogFile joins both paths into a route; moved holds the routes now served by the fallback,
// and said the notices already printed. One mutex guards this state and stays locked during the
// writing, which keeps the lines of concurrent calls apart. fallbackFolder takes the state as a
// parameter because its callers already hold the lock, and locking the QMutex again would
// deadlock.
struct LogState
{
    QMutex mutex;
    QString fallbackOverride;
    // The logs moved to the fallback folder: primary and fallback path, joined.
    QSet<QString> moved;
    QSet<QString> said;
};

LogState &state()
{
    static LogState s;
    return s;
}

QString fallbackFolder(const LogState &s)
{
    if (!s.fallbackOverride.isEmpty())
        return s.fallbackOverride;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a data location the system's temporary folder serves.
    return data.isEmpty() ? QDir::tempPath() : data;
}

bool appendTo(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    // Closing can fail by itself, so the error is read once more before the write counts as done.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void sayOnce(LogState &s, const QString &key, const QString &text)
{
    if (s.said.contains(key))
        return;
    s.said.insert(key);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

QString AppendLogFile(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    const QString primary = QDir(ProgramFolder()).filePath(fileName);
    const QString folder = fallbackFolder(s);
    const QString fallback = QDir(folder).filePath(fileName);
    const QString route = primary + QLatin1Char('\n') + fallback;

    QString primaryError;
    QString fallbackError;
    const auto toPrimary = [&] { return appendTo(primary, bytes, &primaryError); };
    const auto toFallback = [&] {
        // When both paths are the same file there is no second place to try; the first error is
        // passed on for the final notice.
        if (QFileInfo(primary).absoluteFilePath() == QFileInfo(fallback).absoluteFilePath()) {
            fallbackError = primaryError;
            return false;
        }
        if (!QDir().mkpath(folder)) {
            fallbackError = QStringLiteral("не могу создать каталог");
            return false;
        }
        return appendTo(fallback, bytes, &fallbackError);
    };

    // A moved log tries the fallback first, so its lines stay together in one file. If that fails
    // and the program folder takes them, the route leaves moved and the next call starts with the
    // program folder again.
    if (s.moved.contains(route)) {
        if (toFallback())
            return fallback;
        if (toPrimary()) {
            s.moved.remove(route);
            return primary;
        }
    } else {
        if (toPrimary())
            return primary;
        if (toFallback()) {
            s.moved.insert(route);
            // The route stays in said even when the log moves back, so a later move is not
            // announced again.
            sayOnce(s, route,
                QStringLiteral("Журнал %1 не пишется в каталог программы %2 (%3); он ведётся в %4")
                    .arg(fileName, QDir::toNativeSeparators(ProgramFolder()), primaryError,
                        QDir::toNativeSeparators(fallback)));
            return fallback;
        }
    }
    // The suffix makes this key differ from that of the move notice, so a loss is still reported
    // after a move was.
    sayOnce(s, route + QLatin1String("\nlost"),
        QStringLiteral("Журнал %1 не записан: %2 (%3), %4 (%5)")
            .arg(fileName, QDir::toNativeSeparators(primary), primaryError,
                QDir::toNativeSeparators(fallback), fallbackError));
    return QString();
}

QString LogFallbackFolder()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return fallbackFolder(s);
}

void SetLogFallbackFolder(const QString &folder)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.fallbackOverride = folder;
}
