// The fiscal server program on this computer: found in the process table by its program file,
// restarted and started. Every outcome is told as a tray notice titled "Внимание!".
#pragma once

#include <QString>

// Whether the program file's name, up to its first '.', is "FiscalServer" in any case.
bool IsFiscalServerProgram(const QString &programFile);
// When not empty, only programs in this folder count as the fiscal server (tests keep to their
// own copies).
QString &FiscalServerSearchFolder();
// The pid and program file of the first running fiscal server of the current user; pid 0 when
// none runs.
qint64 FindFiscalServer(QString *programFile = nullptr);
// The text of a start failure code.
QString FiscalServerStartErrorText(int code);

// "Перезапуск": the first fiscal server is asked to end (SIGTERM), given up to
// FiscalServerStopWaitMs, then killed, and its program file is started again with the same
// arguments, detached and without a shell. Nothing happens when none runs. Answers the new pid (0 when none started).
constexpr int FiscalServerStopWaitMs = 5000;
qint64 RestartFiscalServer();
// "Запустить": the program file at path, unless a fiscal server runs already. Answers the pid
// (0 when none started).
qint64 StartFiscalServer(const QString &path);
