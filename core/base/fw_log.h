// The program's log files (errors.log, alter.log): in the program folder, or in the user's data
// folder when the program folder cannot take them.
#pragma once

#include <QStringList>

// Appends the lines (UTF-8, each ending with a line break) to the log file of that name in the
// program folder, created when missing. When the file there cannot be opened or written (a
// read-only program folder), the lines go to the file of the same name in LogFallbackFolder()
// instead, and standard error says where, once for each log and place. Once moved, a log stays
// in the fallback folder for the rest of the run. When neither place takes the lines, standard
// error says so (once for each log) and the lines are lost: a failing log must not hide the
// error it was writing about. The result is the file written, or the empty text.
QString AppendLogFile(const QString &fileName, const QStringList &lines);

// The user's writable data folder (QStandardPaths::AppDataLocation), unless another one was
// set (tests).
QString LogFallbackFolder();
void SetLogFallbackFolder(const QString &folder);
