// The program folder, where errors.log, alter.log and the exchange database live, and the
// per-user folders of settings files.
#pragma once

#include <QString>

// The folder of the program's executable, unless another one was set (tests, tools).
QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// Appends lines to a log file in the program folder (UTF-8), creating it when missing; see
// AppendLogFile for where they go when the folder cannot take them.
void AppendProgramLog(const QString &fileName, const QStringList &lines);

// The folder parent + "\" + name, created when it does not exist. The name is one plain
// folder level (a login name, a form name): a name that is empty, ".", "..", or holds "/",
// "\" or ":" is refused, as is a folder that cannot be made, with
// "Невозможно создать директорию " followed by the folder. Paths are written with "\" as
// the system's texts have them; the file system gets them with "/".
QString EnsureSubFolder(const QString &parent, const QString &name);
// Whether a name is one plain folder level in the sense of EnsureSubFolder.
bool IsPlainFolderName(const QString &name);

// Writes the file whole: under a temporary name beside it, which replaces the file only when
// every byte is on disk, so that a full disk or a failed write leaves the old file as it was.
// A failure raises EFWError "Не удалось записать файл <path>: <reason>".
void WriteFileWhole(const QString &path, const QByteArray &bytes);
