// Shared helpers of the GoogleTest programs: readable Qt values and temporary folders.
#pragma once

#include <QString>
#include <QVariant>
#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Printers so that failure messages show QString and QVariant values as text.
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);

namespace zelmar::testing {

// The source folder of the project (for tests/data files).
QString sourceDir();
// The build folder (for screenshots and other files a person may look at).
QString binaryDir();

// The bytes of a file, or "<missing>" when it cannot be read (so that a missing file never
// passes for an empty one).
QByteArray readFile(const QString &path);
// Writes a file, making its folder. Every write gets a modification time of its own: QSettings
// keeps a parsed file while its size and time stay the same, so a file rewritten at the same size
// within one clock tick would otherwise read stale.
void writeFile(const QString &path, const QByteArray &bytes);

// A temporary folder that lives as long as the object; removed afterwards.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace zelmar::testing
