// libFuzzer target: the readers of the import definitions on any file. The first byte picks the
// kind (.xlsx, .dbf, .xls); the rest is the file. A reader may refuse the file with its message;
// anything else (a crash, a sanitizer report, an old workbook that ends its reading child) is a
// finding.
#include <refbooks/sprstd_import_reader.h>

#include <core/base/fw_exceptions.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const suffixes[] = {".xlsx", ".dbf", ".xls"};
    const int kind = data[0] % 3;
    const QString path = QDir::temp().filePath(QStringLiteral("zelmar_import_fuzz_%1%2")
                                                   .arg(::getpid())
                                                   .arg(QLatin1String(suffixes[kind])));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    try {
        if (kind == 1)
            ReadDbfRows(path);
        else
            ReadSpreadsheetRows(path, 64);
    } catch (const EFWError &e) {
        // the reading child of an old workbook was ended by a signal: the library broke on it
        if (e.message().contains(QStringLiteral("чтение прервано")))
            std::abort();
    }
    QFile::remove(path);
    return 0;
}
