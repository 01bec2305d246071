// The command-line runner of the client's auxiliary programs.
#include "command_runner.h"

#include <core/base/fw_exceptions.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

// The reads of the original runner: 255 bytes at a time, each read ended at its first zero.
constexpr int RunnerChunkSize = 255;

// With 300 bytes and a zero at index 10, the first chunk gives 10 bytes and the second its 45, so
// text after a zero is lost only up to the chunk's end.
QByteArray runnerCutChunks(const QByteArray &raw)
{
    QByteArray text;
    for (qsizetype at = 0; at < raw.size(); at += RunnerChunkSize) {
        const QByteArray chunk = raw.mid(at, RunnerChunkSize);
        const qsizetype zero = chunk.indexOf('\0');
        text += zero < 0 ? chunk : chunk.left(zero);
    }
    return text;
}

} // namespace

QStringList SplitCommandArguments(const QString &arguments)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : arguments) {
        // A mark opens a word even with nothing inside, so `""` counts as one. After an unclosed
        // mark, blanks no longer split and the rest is one word.
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
            word += c;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

void RunCommandCapture(const QString &program, const QString &arguments, QString &output, int timeoutSeconds)
{
    output.clear();
    QByteArray bytes;
    // Decoding follows the whole run; if the run throws, the output stays empty.
    RunCommandCaptureBytes(program, arguments, bytes, timeoutSeconds);
    output = QString::fromLocal8Bit(bytes);
}

int RunCommandCaptureBytes(const QString &program, const QString &arguments, QByteArray &output, int timeoutSeconds)
{
    output.clear();
    // the calling window repaints before the wait
    QCoreApplication::processEvents();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setProgram(program);
    process.setArguments(SplitCommandArguments(arguments));
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw EFWError(QStringLiteral("Could not execute command line!"));
    // QProcess drains the pipe while it waits, so a talkative child never blocks on it
    const int msecs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1;
    // A timeout of 0 or less waits without limit. The state is checked too, because
    // waitForFinished also answers false for a process that has already ended.
    if (!process.waitForFinished(msecs) && process.state() != QProcess::NotRunning) {
        process.kill();
        // Waits for the killed program to be gone before the exception destroys the QProcess.
        process.waitForFinished(-1);
        throw EFWError(QStringLiteral("Программа не завершилась за отведённое время"));
    }
    output = runnerCutChunks(process.readAll());
    // exitCode() means something only after a normal exit, hence -1 for a crash.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
