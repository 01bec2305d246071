// The program folder and its log files.
#include "fw_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    QFile file(QDir(ProgramFolder()).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\n");
    }
}
