// Shared helpers of the GoogleTest programs.
#include "zelmar_test.h"

#include <QDir>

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
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.typeName() << ", \"" << value.toString().toStdString() << "\")";
}

namespace zelmar::testing {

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
