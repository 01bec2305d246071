// The program folder and its log files.
#include "fw_folders.h"

#include "fw_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {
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
