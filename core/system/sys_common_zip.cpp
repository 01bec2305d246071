// Zip archives of the exchange, the ticket and tour exchange and the database backup.
#include "sys_common_zip.h"

#include <core/model/dmsession.h>
#include <core/base/fw_exceptions.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <zlib.h>

#include <filesystem>
#include <memory>

namespace {

// Builds and unpacks zip archives with QuaZip while relaying progress to the main session.
// ZipFiles and ZipFileList only collect TZipItem entries; writeArchive then adds them one by one
// through addItem into a temporary file and renames it over the target. UnzipFiles works in two
// passes: it checks names and declared sizes of the whole list first, and only then writes, one
// matching item at a time through extractItem. Both helpers return false for a bad item, which
// their callers turn into an EFWError, while a cancel leaves as TIgnorExportException from
// THelper::Report. File data moves in pieces of ChunkSize, so memory use does not grow with the
// file.
constexpr qint64 ChunkSize = 256 * 1024;

// The action shown while an item is extracted, by its compression method.
QString zipActionText(int method)
{
    // The position in the list is the zip method number, so the order and the repeated entries
    // matter: method 8 gives "Inflating", while 14 or a negative number falls back to the last
    // entry.
    static const QStringList texts {QStringLiteral("UnStoring"), QStringLiteral("UnShrinking"),
        QStringLiteral("UnReducing"), QStringLiteral("UnReducing"), QStringLiteral("UnReducing"),
        QStringLiteral("UnReducing"), QStringLiteral("Exploding"), QStringLiteral("DeTokenizing"),
        QStringLiteral("Inflating"), QStringLiteral("Enhanced Inflating"),
        QStringLiteral("DCL Exploding"), QStringLiteral("Извлечение")};
    return method >= 0 && method < texts.size() ? texts.at(method) : texts.last();
}

// Takes the main session's progress event for one archive operation, so that nothing else
// reports meanwhile, and gives it back at the end.
class THelper
{
public:
    // A second THelper made while this one lives finds the event already empty, so it reports
    // nothing and puts back an empty event.
    THelper()
        : m_session(MainSession())
    {
        if (m_session) {
            m_event = m_session->OnProgress;
            m_session->OnProgress = nullptr;
        }
    }
    ~THelper()
    {
        if (m_event) {
            bool cancel = false;
            // Destructors are noexcept by default, so an exception leaving the handler would end
            // the process, and the event would not be given back.
            try {
                m_event(nullptr, QString(), cancel, 0, 0);
            } catch (...) {
                // The end of progress has nothing left to stop.
            }
        }
        if (m_session)
            m_session->OnProgress = m_event;
    }
    // A copy would send the closing event and restore the handler a second time.
    THelper(const THelper &) = delete;
    THelper &operator=(const THelper &) = delete;

    void Report(const QString &text, int percent, int position)
    {
        if (!m_event)
            return;
        bool cancel = false;
        m_event(nullptr, text, cancel, percent, position);
        // The exception unwinds the running operation; the temporary files are dropped by the
        // destructors of QTemporaryFile and QSaveFile.
        if (cancel)
            throw TIgnorExportException();
    }

private:
    // Becomes null if the session is destroyed during the work, and the destructor then has
    // nothing to restore.
    QPointer<TDMSession> m_session;
    TProgressEvent m_event;
};

int percentOf(qint64 done, qint64 total)
{
    // An empty item counts as finished, which also avoids a division by zero. 512 KB of 2 MB gives
    // 25; the fraction is cut off.
    return total > 0 ? int(done * 100 / total) : 100;
}

QByteArray passwordBytes(const QString &password)
{
    // Adding and extracting both convert here, so the same password gives the same bytes on both
    // sides under one local encoding.
    return password.toLocal8Bit();
}

bool crcOfFile(const QString &path, quint32 &crc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // zlib returns its start value for a null buffer; each further call carries the running sum
    // on, so the file is never held whole.
    uLong value = crc32(0L, nullptr, 0);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkSize);
        // An empty read is a failure only together with an error state.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        value
            = crc32(value, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    }
    crc = quint32(value);
    return true;
}

// Pairs the source with its stored name, since the two differ: ZipFiles stores a relative path,
// ZipFileList the bare file name.
struct TZipItem
{
    QString path; // the file on disk
    QString name; // the name stored in the archive
};

// Adds one file; false when it cannot be read or written.
bool addItem(
    QuaZip &zip, const TZipItem &item, const QByteArray &password, THelper &helper, int position)
{
    static const QString adding = QStringLiteral("Добавление  ");
    helper.Report(adding, 0, position);
    QFile file(item.path);
    quint32 crc = 0;
    // Zip encryption needs the check sum before the data is written, so with a password the file
    // is read twice: once for the sum, once for the content. Without one the sum stays 0 here and
    // the first pass is saved.
    if ((!password.isEmpty() && !crcOfFile(item.path, crc)) || !file.open(QIODevice::ReadOnly))
        return false;
    QuaZipNewInfo info(item.name, item.path);
    info.setFilePermissions(item.path);
    QuaZipFile out(&zip);
    if (!out.open(
            QIODevice::WriteOnly, info, password.isEmpty() ? nullptr : password.constData(), crc))
        return false;
    const qint64 total = file.size();
    qint64 done = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkSize);
        if ((chunk.isEmpty() && file.error() != QFileDevice::NoError)
            || out.write(chunk) != chunk.size()) {
            out.close();
            return false;
        }
        done += chunk.size();
        // The last piece is not reported here, because 100 percent is announced only after the
        // item has been closed without error. An empty file skips the loop and still reports 100.
        if (!file.atEnd())
            helper.Report(adding, percentOf(done, total), position);
    }
    out.close();
    // Closing finishes the compressed stream and the item's record, so an error may show up only
    // now.
    if (out.getZipError() != ZIP_OK)
        return false;
    helper.Report(adding, 100, position);
    return true;
}

// Writes the archive under a temporary name beside it and puts it in place at the end.
void writeArchive(const QString &archive, const QList<TZipItem> &items, const QString &password)
{
    THelper helper;
    const QFileInfo target(archive);
    if (!QDir().mkpath(target.absolutePath()))
        throw EFWError(QStringLiteral("Не могу создать каталог ") + target.absolutePath());
    // The temporary file lies in the target's own folder and so on the same volume, which lets the
    // final rename be one step instead of a copy.
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw EFWError(QStringLiteral("Не могу создать архив ") + archive);
    temp.close();
    const QByteArray secret = passwordBytes(password);
    {
        QuaZip zip(temp.fileName());
        // Stores item names as UTF-8, so Cyrillic names do not depend on the code page of the
        // reading machine.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw EFWError(QStringLiteral("Не могу создать архив ") + archive);
        for (int i = 0; i < items.size(); ++i) {
            if (!addItem(zip, items.at(i), secret, helper, i))
                throw EFWError(QStringLiteral("Ошибка при обработке ") + items.at(i).name);
        }
        zip.close();
        // The archive's central directory is written by close; without this check an archive
        // lacking it could replace a good one. The block ends here so that the QuaZip object is
        // gone before the rename.
        if (zip.getZipError() != ZIP_OK)
            throw EFWError(QStringLiteral("Не могу создать архив ") + archive);
    }
    // One rename replaces an existing archive, so that there is always either the old or the
    // new one.
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdU16String()),
        std::filesystem::path(target.absoluteFilePath().toStdU16String()), failed);
    if (failed)
        throw EFWError(QStringLiteral("Не могу заменить архив ") + archive);
    // Reached only after the rename, when the file belongs to the target name. On every earlier
    // exit the automatic removal is still on and deletes the partial archive.
    temp.setAutoRemove(false);
}

// A stored name with "/" separators, or the empty text when it is absolute or leaves the folder.
QString safeItemPath(const QString &stored)
{
    QString name = stored;
    // Done before the checks, so that "..\x" is caught in the same way as "../x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return QString();
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Whole parts are compared: "a..b/x" passes, while "a/../b" is refused even though it
        // would stay inside the folder.
        if (part == QLatin1String(".."))
            return QString();
    }
    return name;
}

[[noreturn]] void tooLarge(const QString &archive, qint64 limit)
{
    throw EFWError(QStringLiteral("Архив ") + archive + QStringLiteral(" распаковывается больше чем в ")
        + QString::number(limit / (1024 * 1024)) + QStringLiteral(" МБ"));
}

[[noreturn]] void tooDense(const QString &archive, const QString &item)
{
    throw EFWError(QStringLiteral("Архив ") + archive + QStringLiteral(": файл ") + item
        + QStringLiteral(" распаковывается больше чем в ") + QString::number(ZipMaxInflateRatio)
        + QStringLiteral(" раз против своего сжатого размера"));
}

// Whether an item of `packed` bytes unpacked to `unpacked` passes the ratio of outside archives.
bool withinRatio(qint64 unpacked, qint64 packed)
{
    // With the ratio of 200, 10 packed bytes may give up to 2000. An item with no packed bytes may
    // unpack to nothing at all; a size that turned negative in the cast counts as 0.
    return unpacked <= ZipMaxInflateRatio * qMax<qint64>(packed, 0);
}

// Extracts the current item of the archive into the file; false when the data is wrong. With a
// positive limit, more than `allowed` bytes fail with the archive's limit, and more than the
// ratio of the item's packed size with the ratio's refusal.
bool extractItem(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &path,
    const QByteArray &password, THelper &helper, int position, qint64 allowed, qint64 limit)
{
    const QString action = zipActionText(info.method);
    helper.Report(action, 0, position);
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly, password.isEmpty() ? nullptr : password.constData()))
        return false;
    // QSaveFile writes beside the final path and replaces it only on commit, so an existing file
    // keeps its content through a failure, a cancel or a wrong password.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        in.close();
        throw EFWError(QStringLiteral("Не могу записать файл ") + path);
    }
    const qint64 total = qint64(info.uncompressedSize);
    qint64 done = 0;
    bool ok = true;
    for (;;) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty()) {
            // An empty read means either the end or a decoding error; both conditions together
            // tell them apart.
            ok = in.atEnd() && in.getZipError() == UNZ_OK;
            break;
        }
        if (out.write(chunk) != chunk.size()) {
            in.close();
            out.cancelWriting();
            throw EFWError(QStringLiteral("Не могу записать файл ") + path);
        }
        done += chunk.size();
        // The declared sizes were checked by UnzipFiles, but they are only what the archive says.
        // Here the bytes really produced are counted, so an item that understates its size stops
        // at most one piece past the cap.
        if (limit > 0 && done > allowed) {
            in.close();
            out.cancelWriting();
            tooLarge(zip.getZipName(), limit);
        }
        if (limit > 0 && !withinRatio(done, qint64(info.compressedSize))) {
            in.close();
            out.cancelWriting();
            tooDense(zip.getZipName(), info.name);
        }
        helper.Report(action, percentOf(done, total), position);
    }
    in.close();
    // The check sum is compared when the item is closed: a wrong password ends here.
    if (!ok || in.getZipError() != UNZ_OK || done != total) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        throw EFWError(QStringLiteral("Не могу записать файл ") + path);
    // The time is set after the commit, on the file in its final place. If it cannot be reopened
    // the content still counts as extracted and just keeps its new time.
    if (info.dateTime.isValid()) {
        QFile written(path);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(info.dateTime, QFileDevice::FileModificationTime);
    }
    helper.Report(action, 100, position);
    return true;
}

} // namespace

bool ZipMaskMatches(const QString &name, const QString &mask)
{
    // "*.*" is handled here because as a pattern it would demand a dot and miss names such as
    // "README".
    const QString m = mask.trimmed();
    if (m.isEmpty() || m == QLatin1String("*") || m == QLatin1String("*.*"))
        return true;
    QString subject = name;
    subject.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString pattern = m;
    pattern.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pattern.contains(QLatin1Char('/')))
        subject = subject.section(QLatin1Char('/'), -1);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(subject).hasMatch();
}

void ZipFiles(const QString &archive, const QString &folder, const QString &mask,
    const QString &password, bool recurse)
{
    const QDir base(folder);
    // An earlier archive may lie in the very folder being packed and must not be packed into its
    // successor. The new temporary file cannot slip in either, since the list is complete before
    // writeArchive creates it.
    const QString own = QFileInfo(archive).absoluteFilePath();
    QList<TZipItem> items;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
        recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).absoluteFilePath() == own || !ZipMaskMatches(it.fileName(), mask))
            continue;
        items.append({path, base.relativeFilePath(path)});
    }
    // The directory iterator promises no order; sorting gives the same item order for the same set
    // of files.
    std::sort(items.begin(), items.end(),
        [](const TZipItem &a, const TZipItem &b) { return a.name < b.name; });
    writeArchive(archive, items, password);
}

void ZipFileList(const QString &archive, const QStringList &files, const QString &password)
{
    QList<TZipItem> items;
    for (const QString &path : files)
        items.append({path, QFileInfo(path).fileName()});
    writeArchive(archive, items, password);
}

QString UnzipFiles(const QString &archive, const QString &folder, const QString &mask,
    const QString &password, qint64 limit)
{
    if (!QFileInfo::exists(archive))
        return QString();
    THelper helper;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        throw EFWError(QStringLiteral("Не могу открыть архив ") + archive);
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    if (zip.getZipError() != UNZ_OK)
        throw EFWError(QStringLiteral("Не могу прочитать архив ") + archive);
    QStringList names;
    quint64 declared = 0;
    for (const QuaZipFileInfo64 &info : infos) {
        // Names are checked for every item, also those outside the mask, so one bad name refuses
        // the whole archive before a file is written.
        if (safeItemPath(info.name).isEmpty())
            throw EFWError(QStringLiteral("Недопустимое имя файла в архиве ") + archive
                + QStringLiteral(": ") + info.name);
        names << info.name;
        if (ZipMaskMatches(info.name, mask)) {
            declared += info.uncompressedSize;
            // The single size is tested besides the sum because a huge declared size could wrap
            // the unsigned sum round to a small value. It also keeps the cast to qint64 below in
            // range.
            if (limit > 0 && (info.uncompressedSize > quint64(limit) || declared > quint64(limit)))
                tooLarge(archive, limit);
            if (limit > 0 && !withinRatio(qint64(info.uncompressedSize), qint64(info.compressedSize)))
                tooDense(archive, info.name);
        }
    }
    const QDir target(folder);
    // The closing "/" matters for the prefix test below: without it "/outer/x" would pass for the
    // folder "/out".
    const QString root = QDir::cleanPath(target.absolutePath()) + QLatin1Char('/');
    const QByteArray secret = passwordBytes(password);
    int position = 0;
    qint64 unpacked = 0;
    // the files this call makes, removed again when it fails
    QStringList made;
    try {
        // The position advances for skipped items as well, so it is the item's index in the
        // archive, not a count of extracted files.
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++position) {
            QuaZipFileInfo64 info;
            if (!zip.getCurrentFileInfo(&info))
                throw EFWError(QStringLiteral("Не могу прочитать архив ") + archive);
            if (!ZipMaskMatches(info.name, mask))
                continue;
            const QString relative = safeItemPath(info.name);
            const QString path = QDir::cleanPath(root + relative);
            if (!path.startsWith(root))
                throw EFWError(QStringLiteral("Недопустимое имя файла в архиве ") + archive
                    + QStringLiteral(": ") + info.name);
            // The stored name is asked, since cleanPath has dropped the trailing "/" that marks a
            // folder item.
            if (relative.endsWith(QLatin1Char('/'))) {
                if (!QDir().mkpath(path))
                    throw EFWError(QStringLiteral("Не могу создать каталог ") + path);
                continue;
            }
            // An archive need not hold items for its folders, so the parents are created for each
            // file.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw EFWError(
                    QStringLiteral("Не могу создать каталог ") + QFileInfo(path).absolutePath());
            // Recorded before extraction because a cancel at the final report comes after the
            // commit, when the file is already in place. A file that existed before is not listed,
            // so the clean-up never deletes it.
            if (!QFileInfo::exists(path))
                made << path;
            // The item gets what is left of the total: with a limit of 64 MB and 40 MB written, 24
            // MB. Without a limit this value goes negative, but extractItem then ignores it.
            if (!extractItem(zip, info, path, secret, helper, position, limit - unpacked, limit)) {
                // A wrong password and damaged data both appear as a failed item, so for an
                // encrypted one the password is named.
                if (info.isEncrypted())
                    throw EFWError(QStringLiteral("Неверный пароль архива ") + archive);
                throw EFWError(QStringLiteral("Ошибка при извлечении ") + info.name
                    + QStringLiteral(" из архива ") + archive);
            }
            unpacked += QFileInfo(path).size();
        }
        // goToNextFile returns false both at the end and on an error; only the error code tells
        // whether the list was read through.
        if (zip.getZipError() != UNZ_OK)
            throw EFWError(QStringLiteral("Не могу прочитать архив ") + archive);
    } catch (...) {
        // Runs for a cancel too. Folders that were created stay, and the original exception goes
        // on to the caller.
        for (const QString &path : made)
            QFile::remove(path);
        throw;
    }
    return names.join(QLatin1Char(','));
}
