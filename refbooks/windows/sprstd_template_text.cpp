// Named templates under the reports folder, found without regard to letter case.
#include "sprstd_template_text.h"

#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_pd_routines.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// A path on disk whose folders and file may differ in letter case from the name asked for.
QString diskPathIgnoringCase(const QString &name)
{
    const QString local = NamedTextLocalPath(name);
    // The exact name is tried first, so the folders are listed only when it is not there as
    // written.
    if (QFileInfo::exists(local))
        return local;
    const QStringList parts = local.split(QLatin1Char('/'));
    // Splitting drops the leading slash, so an absolute path gets its root back here; a relative
    // one starts empty and is searched from the current folder.
    QString path = local.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        const QString base = path.isEmpty() ? QStringLiteral(".") : path;
        QString found;
        if (QFileInfo::exists(QDir(base).filePath(part))) {
            found = part;
        } else {
            const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            for (const QString &entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
        }
        // One unmatched part ends the search; the caller takes the empty path as no template.
        if (found.isEmpty())
            return QString();
        path = path.isEmpty() ? found : QDir(path).filePath(found);
    }
    return path;
}

} // namespace

QString ReportsTemplateText(const QString &name)
{
    if (BundleMode())
        return NamedText(name);
    const QString path = diskPathIgnoringCase(ReportsFolder() + QLatin1Char('\\') + name);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
