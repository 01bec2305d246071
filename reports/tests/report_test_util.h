// Fixtures of the report tests: the windows-1251 report folder copied into a temporary one.
#pragma once

#include <testing/zelmar_test.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

namespace zelmar::testing {

// Copies tests/data/Reports into the folder (as folder/Reports) and returns that path.
inline QString copyReportsFixture(const QString &folder)
{
    const QString from = qEnvironmentVariable("ZELMAR_SOURCE_DIR") + QStringLiteral("/reports/tests/data/Reports");
    const QString to = folder + QStringLiteral("/Reports");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return to;
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Text in windows-1251 bytes (the test texts hold only characters it has).
QByteArray cp1251(const QString &text);

} // namespace zelmar::testing
