// Runs an outside console program and hands back everything it printed.
#pragma once

#include <QString>
#include <QStringList>

// The words of an argument line, split at blanks outside double quotation marks; the marks stay
// in the word (` -"a b" -c` gives `-"a b"` and `-c`). No shell is involved.
QStringList SplitCommandArguments(const QString &arguments);

// Starts the program hidden in its own folder with the arguments (appended to the file name as
// they are, so the caller supplies the leading blank), collects its standard output and standard
// error together and waits for it to end. The collected bytes are taken in chunks of 255, each
// cut at its first zero byte. Fails with "Could not execute command line!" when the program
// cannot be started, and with "Программа не завершилась за отведённое время" when it has not
// ended after timeoutSeconds (it is then killed and its text is not handed back).
void RunCommandCapture(const QString &program, const QString &arguments, QString &output, int timeoutSeconds = 120);
// The same run with the bytes as the program printed them (cut as above) and its exit code
// (-1 when it crashed), for callers that decode the output themselves and must tell a
// failed run from a good one.
int RunCommandCaptureBytes(const QString &program, const QString &arguments, QByteArray &output,
                           int timeoutSeconds = 120);
