// Shared helpers of the GoogleTest programs.
#include "zelmar_test.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Prints Qt values as text in GoogleTest messages, and gives the tests their file access and
// folders.
void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    // Keeps an invalid value apart from an empty string, which prints as QVariant(QString, "").
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.typeName() << ", \"" << value.toString().toStdString() << "\")";
}

namespace zelmar::testing {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QFile buffers, so flush() brings out a late write error here, and leaves no data whose later
    // writing would replace the time set below.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    // Shared by all calls: it starts an hour back and moves on one second per write, so two quick
    // writes still differ by a whole second.
    static QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-3600);
    stamp = stamp.addSecs(1);
    if (!f.setFileTime(stamp, QFileDevice::FileModificationTime))
        ADD_FAILURE() << "cannot set the time of " << path.toStdString();
}

QString sourceDir()
{
    return qEnvironmentVariable("ZELMAR_SOURCE_DIR", QStringLiteral(ZELMAR_SOURCE_DIR_DEFAULT));
}

QString binaryDir()
{
    return qEnvironmentVariable("ZELMAR_BINARY_DIR", QDir::currentPath());
}

TempFolder::TempFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/zelmar-test-XXXXXX"))
{
}

} // namespace zelmar::testing
