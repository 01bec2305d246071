// The bundle of named texts: reading, writing, name normalisation and the bundle mode.
#include "zelmar_bin.h"

#include <core/base/fw_exceptions.h>

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

// Packs named texts into a masked record file, unpacks them again, and decides where a named text
// comes from. Loading decodes the records into a list and then puts them into the map under
// normalised names, the same form the lookups use, so different spellings meet in one key. The
// free functions choose at each call between the shared bundle and plain files, following a mode
// switch that starts on. The mode, the bundle and the folders are function-local statics, so a
// change made by one caller is seen by the others.
bool &bundleMode()
{
    static bool on = true;
    return on;
}

// Moves pos only on success. The bytes 02 01 00 00 give 258 on any machine, whatever its own byte
// order.
bool readLength(const QByteArray &data, qsizetype &pos, quint32 &length)
{
    if (data.size() - pos < 4)
        return false;
    length = qFromLittleEndian<quint32>(data.constData() + pos);
    pos += 4;
    return true;
}

QByteArray lengthBytes(qsizetype size)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(quint32(size), bytes.data());
    return bytes;
}

} // namespace

TZelmarBin::TZelmarBin() = default;
TZelmarBin::~TZelmarBin() = default;

QString TZelmarBin::NormalizeName(const QString &name)
{
    // Example: "/sql//\list" loses its first slash, becomes "sql\\list", then "sql\list", then
    // "SQL\LIST". The "//" step comes first so that the backslash it makes can still merge with a
    // neighbour. A single "/" inside the name stays.
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('\\') || name.at(start) == QLatin1Char('/')))
        ++start;
    QString n = name.mid(start);
    n.replace(QStringLiteral("//"), QStringLiteral("\\"));
    n.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return n.toUpper();
}

// XOR undoes itself, so the same call masks and unmasks: 0x41 with mask 0x5A gives 0x1B, and 0x1B
// gives 0x41 again. The length stays the same, so a length prefix fits both forms.
QByteArray TZelmarBin::Scramble(const QByteArray &bytes, unsigned char mask)
{
    QByteArray out(bytes);
    for (char &c : out)
        c = char(static_cast<unsigned char>(c) ^ mask);
    return out;
}

void TZelmarBin::Put(const QString &name, const QString &text)
{
    TStringHash::Put(NormalizeName(name), text);
}

void TZelmarBin::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("TZelmarBin.LoadFromFile: cannot read ") + path);
    const QByteArray data = file.readAll();
    QList<QPair<QString, QString>> entries;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // Kept for the error text, because pos may have moved past the length fields by the time a
        // record proves too short.
        const qsizetype recordStart = pos;
        quint32 nameLength = 0;
        quint32 contentLength = 0;
        bool ok = readLength(data, pos, nameLength) && data.size() - pos >= qsizetype(nameLength);
        QByteArray name;
        if (ok) {
            name = data.mid(pos, nameLength);
            pos += nameLength;
            ok = readLength(data, pos, contentLength) && data.size() - pos >= qsizetype(contentLength);
        }
        if (!ok)
            throw EFWError(QStringLiteral("TZelmarBin.LoadFromFile: the record at offset %1 of %2 runs past the end")
                               .arg(recordStart)
                               .arg(path));
        const QByteArray content = data.mid(pos, contentLength);
        pos += contentLength;
        entries.append({QString::fromUtf8(Scramble(name, NameMask)), QString::fromUtf8(Scramble(content, ContentMask))});
    }
    // Reached only when every record was whole. Nothing is cleared first, so names that the file
    // lacks keep their earlier text.
    for (const auto &e : std::as_const(entries))
        Put(e.first, e.second);
}

bool TZelmarBin::Exists(const QString &name)
{
    return !Find(NormalizeName(name)).isEmpty();
}

QString TZelmarBin::GetText(const QString &name)
{
    return Find(NormalizeName(name));
}

QIODevice *TZelmarBin::GetStream(const QString &name)
{
    // The buffer holds its own UTF-8 copy of the text. The reset below destroys the previous
    // buffer, so a pointer from an earlier call must no longer be used.
    auto *buffer = new QBuffer;
    buffer->setData(GetText(name).toUtf8());
    buffer->open(QIODevice::ReadOnly);
    m_stream.reset(buffer);
    return buffer;
}

void WriteZelmarBinFile(const QString &path, const QList<TZelmarBinEntry> &entries)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, which also
    // reports earlier write errors. A failure therefore leaves an existing bundle file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFWError(QStringLiteral("WriteZelmarBinFile: cannot write ") + path + QStringLiteral(": ") + file.errorString());
    for (const TZelmarBinEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        file.write(lengthBytes(name.size()));
        file.write(TZelmarBin::Scramble(name, TZelmarBin::NameMask));
        file.write(lengthBytes(e.content.size()));
        file.write(TZelmarBin::Scramble(e.content, TZelmarBin::ContentMask));
    }
    if (!file.commit())
        throw EFWError(QStringLiteral("WriteZelmarBinFile: cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

TZelmarBin &ZelmarBin()
{
    static TZelmarBin bin;
    return bin;
}

bool BundleMode()
{
    return bundleMode();
}

void SetBundleMode(bool on)
{
    bundleMode() = on;
}

QString &ReportsFolder()
{
    static QString folder;
    return folder;
}

QString &FormFolder()
{
    static QString folder;
    return folder;
}

QString &ReportsSaveFolder()
{
    static QString folder;
    return folder;
}

QString NamedTextLocalPath(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool FileExistsEx(const QString &name, bool allowBundle)
{
    if (allowBundle && BundleMode())
        return ZelmarBin().Exists(name);
    return QFile::exists(NamedTextLocalPath(name));
}

QString NamedText(const QString &name)
{
    if (BundleMode())
        return ZelmarBin().GetText(name);
    QFile file(NamedTextLocalPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
