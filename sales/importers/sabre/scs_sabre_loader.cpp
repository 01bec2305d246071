// The marker table and the layout files of Sabre ticket images.
#include "scs_sabre_loader.h"

#include <sales/importers/ticket_blank.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/fw_txt.h>

#include <QFile>
#include <QtEndian>

namespace {

// Recognizes which kind of Sabre ticket image a reader holds and loads the layout that tells where
// its fields stand. Recognize tries the marker table entry by entry against the image lines, or
// takes a layout file named by the caller, then reads the layout record into the caller's array.
// Both stream classes open their file in the constructor, read one fixed-size binary record and
// close the file when destroyed. Every number and text is checked before it reaches the caller,
// and a bad file is reported with the same message as one that cannot be opened.
QString openFailure(const QString &name)
{
    return QStringLiteral("Невозможно открыть файл ") + name;
}

// The caller owns the returned file. On failure it is deleted here, because no stream object
// exists yet whose destructor could do it.
QFile *openReadOnly(const QString &name)
{
    auto *file = new QFile(name);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        throw EFWError(openFailure(name));
    }
    return file;
}

// The one record of the file; a file that holds less is refused.
QByteArray readRecord(QFile *file, const QString &name, int size)
{
    // A longer file passes, as the bytes after the record are not looked at.
    const QByteArray bytes = file->read(size);
    if (bytes.size() != size)
        throw EFWError(openFailure(name));
    return bytes;
}

qint32 int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// A length-prefixed text of a field of the size (its length byte included); a length beyond
// the field would read the next field, so the table is refused.
QString textAt(const QByteArray &bytes, int offset, int fieldSize, const QString &name)
{
    // Read as unsigned, so lengths from 128 to 255 do not turn negative. A field of 104 bytes
    // allows at most 103 characters.
    const int length = quint8(bytes.at(offset));
    if (length > fieldSize - 1)
        throw EFWError(openFailure(name));
    return DecodeWindows1251(bytes.mid(offset + 1, length));
}

} // namespace

void ClearMarkerTable(TSabreMarkerTable &table)
{
    for (TSabreMarkerEntry &entry : table) {
        entry.LayoutFile.clear();
        entry.Marker.clear();
        entry.Line = 0;
    }
}

quint8 ByteToNsiOptions(quint8 value)
{
    return value & 0x7F;
}

// --- the marker table ----------------------------------------------------------------------------

TLoaderStreamMarker::TLoaderStreamMarker(const QString &fileName) : m_name(fileName), m_file(openReadOnly(fileName)) { }

TLoaderStreamMarker::~TLoaderStreamMarker()
{
    delete m_file;
}

void TLoaderStreamMarker::ReadTable(TSabreMarkerTable &table)
{
    const QByteArray bytes = readRecord(m_file, m_name, SabreMarkerRecordSize);
    // The entries are read into a copy, so a refusal halfway leaves the caller's table as it was.
    TSabreMarkerTable read = table;
    for (int i = 0; i < int(read.size()); ++i) {
        // Within an entry the path starts at 0, the marker at 256, the line at 360 and the code at
        // 364. Entry 2 begins at byte 736, so its line stands at 1096.
        const int at = i * SabreMarkerEntrySize;
        TSabreMarkerEntry &entry = read[i];
        entry.LayoutFile = textAt(bytes, at, 256, m_name);
        entry.LayoutFile.replace(u'\\', u'/');
        entry.Marker = textAt(bytes, at + 256, 104, m_name);
        entry.Line = int32At(bytes, at + 360);
        if (entry.Line < 0)
            throw EFWError(openFailure(m_name));
        entry.BlankCode = quint8(bytes.at(at + 364));
    }
    table = read;
}

// --- the layout ----------------------------------------------------------------------------------

TLoaderStream::TLoaderStream(const QString &fileName) : m_name(fileName), m_file(openReadOnly(fileName)) { }

TLoaderStream::~TLoaderStream()
{
    delete m_file;
}

void TLoaderStream::ReadLayout(TSabreLayout &layout)
{
    const QByteArray bytes = readRecord(m_file, m_name, SabreLayoutRecordSize);
    TSabreLayout read;
    for (int i = 0; i < int(read.size()); ++i) {
        TSabreLayoutEntry &entry = read[i];
        // Three numbers of four bytes each: field 10 has its line at byte 120, its column at 124
        // and its length at 128.
        entry.Line = int32At(bytes, i * 12);
        entry.Col = int32At(bytes, i * 12 + 4);
        entry.Len = int32At(bytes, i * 12 + 8);
        if (entry.Line < 0 || entry.Col < 0 || entry.Len < 0)
            throw EFWError(openFailure(m_name));
    }
    layout = read;
}

// --- the recognition -----------------------------------------------------------------------------

QString TSabreLoader::TablesBase()
{
    // An empty program folder stays empty, which makes the table paths relative to the current
    // directory instead of the root.
    const QString folder = ProgramFolder();
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

int TSabreLoader::Recognize(TSabreLayout &layout, const TTicketBlank &reader, const QString &layoutFile, bool oldTable)
{
    const QString base = TablesBase();
    QString layoutPath;
    int code = SabreCodeUnknown;
    if (!layoutFile.isEmpty()) {
        code = SabreCodeGivenLayout;
        layoutPath = base + QString(layoutFile).replace(u'\\', u'/');
    } else {
        TSabreMarkerTable table;
        ClearMarkerTable(table);
        {
            // The inner block closes the marker file before the matching starts.
            TLoaderStreamMarker stream(base + (oldTable ? QStringLiteral("tickets/SabreMarkerOld.binarray")
                                                        : QStringLiteral("tickets/SabreMarker.binarray")));
            stream.ReadTable(table);
        }
        bool matched = false;
        for (const TSabreMarkerEntry &entry : table) {
            layoutPath = base + entry.LayoutFile;
            if (layoutPath.isEmpty()) {
                code = SabreCodeUnknown;
                continue;
            }
            // The message counts lines from 1, while entry.Line counts from 0.
            if (entry.Line < 0 || entry.Line >= reader.Lines.size())
                throw EFWError(QStringLiteral("Строка ") + QString::number(entry.Line + 1)
                               + QStringLiteral(" отсутствует в образе билета"));
            const QString line = reader.Lines.at(entry.Line).toUpper();
            code = entry.BlankCode;
            // Both sides are upper-cased, so case does not matter. The first match ends the
            // search, so an entry with an empty marker hides those after it and belongs last.
            if (entry.Marker.isEmpty() || line.contains(entry.Marker.toUpper())) {
                matched = true;
                break;
            }
            code = SabreCodeUnknown;
        }
        // nothing matched: the caller refuses the kind, so no layout is read
        if (!matched) {
            layout = TSabreLayout();
            if (layoutPath.isEmpty())
                throw EFWError(QStringLiteral("Формат файла не опознан."));
            return SabreCodeUnknown;
        }
    }
    if (layoutPath.isEmpty())
        throw EFWError(QStringLiteral("Формат файла не опознан."));
    // Cleared before the file is opened, so a layout that cannot be read leaves zeros and not the
    // fields of an earlier image.
    layout = TSabreLayout();
    TLoaderStream stream(layoutPath);
    stream.ReadLayout(layout);
    return code;
}
