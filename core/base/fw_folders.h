// The program folder, where errors.log, alter.log and the exchange database live.
#pragma once

#include <QString>

// The folder of the program's executable, unless another one was set (tests, tools).
QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// Appends lines to a log file in the program folder (UTF-8), creating it when missing; see
// AppendLogFile for where they go when the folder cannot take them.
void AppendProgramLog(const QString &fileName, const QStringList &lines);
