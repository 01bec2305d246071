// The program folder and its log files.
#include "fw_folders.h"

#include "fw_exceptions.h"
#include "fw_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>

namespace {
// Locates the program folder and does the folder and file work of the program, raising EFWError
// with the path on failure. The folder given to SetProgramFolder lives in one static and wins over
// the executable's own until it is set to an empty text. AppendProgramLog passes its lines to
// AppendLogFile, which asks ProgramFolder for the place in turn.
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString &folder)
{
    folderOverride() = folder;
}

void AppendProgramLog(const QString &fileName, const QStringList &lines)
{
    AppendLogFile(fileName, lines);
}

bool IsPlainFolderName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

QString EnsureSubFolder(const QString &parent, const QString &name)
{
    const QString folder = parent + QLatin1Char('\\') + name;
    const QString local = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The name is tested first, so a refused one never reaches the disk. mkdir makes one level
    // only: a missing parent ends in the same error.
    if (!IsPlainFolderName(name) || (!QDir(local).exists() && !QDir().mkdir(local)))
        throw EFWError(QStringLiteral("Невозможно создать директорию ") + folder);
    return folder;
}

void WriteFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // the reason is the system's, taken at the step that failed: the device keeps none of its
    // own for a failed write ("Unknown error")
    errno = 0;
    // The chain stops at the first failure, which leaves errno from that step. The old file is
    // replaced in commit; a throw before that destroys the QSaveFile, which discards the temporary
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        const QString reason = errno != 0 ? qt_error_string(errno) : file.errorString();
        throw EFWError(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") + reason);
    }
}
