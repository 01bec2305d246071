// The Sabre test data written from the formats.
#include "sabre_table_bytes.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

#include <stdexcept>

namespace zelmar::testing {

namespace {

// Builds Sabre marker tables, layout files and ticket images in memory and writes them to disk for
// the tests. Both binary builders start from a zeroed record and patch it through putText and
// putInt, so a place they leave alone stays zero. Layout files and images share the map of
// SabreTestLayout: a value is placed where the written layout file says it stands, and moving a
// field there moves it on both sides. SabreImage keeps values by field and row until lines() lays
// them out, and bytes() turns those lines into file contents.
void putText(QByteArray &bytes, int offset, int fieldSize, const QString &text)
{
    const QByteArray latin = text.toLatin1();
    // A text is a length byte followed by its characters, so a field of 104 bytes holds up to 103
    // of them. A longer text is cut and the byte gives the cut length.
    bytes[offset] = char(std::min<int>(latin.size(), fieldSize - 1));
    for (int i = 0; i < latin.size() && i < fieldSize - 1; ++i)
        bytes[offset + 1 + i] = latin.at(i);
}

void putInt(QByteArray &bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

} // namespace

QByteArray MarkerTableBytes(const QList<SabreKind> &kinds, bool pad)
{
    QByteArray bytes(SabreMarkerRecordSize, '\0');
    for (int i = 0; i < 21; ++i) {
        SabreKind kind;
        // A zeroed entry has an empty marker, which matches every image. Padding the unused
        // entries is what lets an image go unrecognised; kinds past the twenty-first are not
        // written.
        if (i < kinds.size())
            kind = kinds.at(i);
        else if (pad)
            kind = {QStringLiteral("tickets\\sabre.binarray"), QStringLiteral("NO SUCH KIND"), 0, 9};
        else
            continue;
        // Within an entry the path starts at 0, the marker at 256, the line at 360 and the code at
        // 364.
        const int at = i * SabreMarkerEntrySize;
        putText(bytes, at, 256, kind.LayoutFile);
        putText(bytes, at + 256, 104, kind.Marker);
        putInt(bytes, at + 360, kind.Line);
        bytes[at + 364] = char(kind.Code);
    }
    return bytes;
}

QByteArray LayoutBytes(const QMap<int, TSabreLayoutEntry> &fields)
{
    QByteArray bytes(SabreLayoutRecordSize, '\0');
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Twelve bytes a field, indexed by field number: field 185 has its line at byte 2220, its
        // column at 2224 and its length at 2228.
        putInt(bytes, it.key() * 12, it.value().Line);
        putInt(bytes, it.key() * 12 + 4, it.value().Col);
        putInt(bytes, it.key() * 12 + 8, it.value().Len);
    }
    return bytes;
}

const QMap<int, TSabreLayoutEntry> &SabreTestLayout()
{
    static const QMap<int, TSabreLayoutEntry> layout {
        {185, {0, 10, 12}}, {186, {0, 24, 1}}, {9, {0, 30, 20}},
        {10, {1, 1, 7}}, {11, {1, 10, 4}}, {12, {1, 16, 8}}, {13, {1, 26, 6}}, {14, {1, 34, 2}},
        {20, {2, 1, 10}}, {22, {2, 12, 10}}, {21, {2, 24, 6}},
        {30, {3, 1, 14}}, {31, {3, 16, 10}}, {32, {3, 28, 10}}, {40, {3, 40, 15}},
        {50, {4, 1, 30}}, {51, {4, 32, 16}}, {52, {4, 50, 6}},
        {60, {5, 1, 30}}, {190, {5, 40, 5}},
        // the coupons: rows 1 to 5 below the heading line 6
        {100, {6, 1, 1}}, {101, {6, 3, 16}}, {102, {6, 20, 2}}, {103, {6, 23, 4}}, {104, {6, 28, 1}}, {105, {6, 30, 5}},
        {107, {6, 36, 4}}, {108, {6, 41, 2}}, {106, {6, 44, 8}}, {111, {6, 53, 7}}, {112, {6, 61, 7}}, {109, {6, 69, 3}},
        {113, {7, 73, 4}}, {114, {7, 78, 3}},
        {120, {12, 1, 2}}, {121, {12, 4, 3}}, {122, {12, 8, 10}}, {130, {12, 20, 2}}, {134, {12, 23, 3}},
        {132, {12, 27, 10}}, {133, {12, 38, 3}},
        {140, {13, 1, 2}}, {141, {13, 4, 2}}, {142, {13, 7, 8}},
        {143, {16, 1, 40}}, {144, {16, 42, 2}}, {145, {16, 45, 8}},
        {146, {17, 1, 3}}, {147, {17, 5, 10}}, {148, {17, 16, 4}}, {180, {17, 30, 6}}, {182, {17, 37, 12}},
        {160, {19, 1, 60}}, {161, {20, 1, 60}}, {162, {21, 1, 60}}, {163, {22, 1, 60}},
    };
    return layout;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

void WriteFeedFile(const QString &path, const QByteArray &bytes)
{
    WriteBytes(path, bytes);
    // The time is set through a second open, after WriteBytes has closed the file, so no later
    // write can renew it. ReadWrite without Truncate keeps the contents.
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
}

SabreImage::SabreImage(int kind) : m_kind(kind)
{
    set(185, QStringLiteral("2105551234")).set(186, QStringLiteral("3")).set(9, QStringLiteral("ELECTRONIC TICKET"));
    set(10, QStringLiteral("05MAR24")).set(11, QStringLiteral("SITI")).set(12, QStringLiteral("12345678"));
    set(13, QStringLiteral("MSQMSQ")).set(14, QStringLiteral("24"));
    set(20, QStringLiteral("NONREF")).set(22, QStringLiteral("/NOEND")).set(21, QStringLiteral("ABCDEF"));
    set(32, QStringLiteral("MINSK")).set(50, QStringLiteral("IVANOV/IVAN MR")).set(52, QStringLiteral("AG1"));
    set(60, QStringLiteral("ENDORSEMENTS")).set(190, QStringLiteral("PRN"));
    set(101, QStringLiteral("FROM/TO"), 0).set(101, QStringLiteral("MINSK NATIONAL"), 1);
    set(101, QStringLiteral("FRANKFURT T1"), 2).set(101, QStringLiteral("MINSK NATIONAL"), 3);
    set(101, QStringLiteral("VOID"), 4).set(101, QStringLiteral("VOID"), 5);
    const char *const flights[2][11] = {
        {"O", "B2", "891", "Y", "15MAR", "1040", "ET", "YOW", "15MAR24", "15MAR25", "20K"},
        {"X", "B2", "892", "Y", "20MAR", "1200", "ET", "YOW", "20MAR24", "15MAR25", "20K"},
    };
    // The field numbers run in the order of the flights' columns, so both arrays must change
    // together. Row 0 is the heading line, hence r + 1 below.
    const int columns[11] = {100, 102, 103, 104, 105, 107, 108, 106, 111, 112, 109};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 11; ++k)
            set(columns[k], QString::fromLatin1(flights[r][k]), r + 1);
    set(113, QStringLiteral("MSQ"), 0).set(113, QStringLiteral("FRA"), 1).set(113, QStringLiteral("VOID"), 2);
    set(114, QStringLiteral("FRA"), 0).set(114, QStringLiteral("MSQ"), 1);
    set(121, QStringLiteral("EUR")).set(122, QStringLiteral("250.00")).set(134, QStringLiteral("USD"));
    set(132, QStringLiteral("270.00"));
    set(141, QStringLiteral("YQ"), 0).set(142, QStringLiteral("30.00"), 0);
    set(141, QStringLiteral("DE"), 1).set(142, QStringLiteral("13.30"), 1);
    set(143, QStringLiteral("CA")).set(182, QStringLiteral("313.30"));
    set(160, QStringLiteral("MSQ B2 FRA125.00B2 MSQ125.00NUC250.00END ROE1.0"));
}

SabreImage &SabreImage::set(int field, const QString &value, int row)
{
    // A second call for the same field and row replaces the value, which is how tests edit the
    // sale built by the constructor; an empty value leaves blanks.
    m_values[{field, row}] = value;
    return *this;
}

SabreImage &SabreImage::kind(int code)
{
    m_kind = code;
    return *this;
}

QStringList SabreImage::lines() const
{
    QStringList lines(23);
    const auto place = [&lines](int line, int col, const QString &text) {
        QString &l = lines[line];
        // Padding first keeps the column right on a short line: text of 10 characters at column 24
        // needs a line of 33.
        if (l.size() < col - 1 + text.size())
            l = l.leftJustified(col - 1 + text.size(), u' ');
        l.replace(col - 1, text.size(), text);
    };
    place(0, 1, QStringLiteral("KIND") + QString::number(m_kind));
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        const TSabreLayoutEntry &e = SabreTestLayout().value(it.key().first);
        place(e.Line + it.key().second, e.Col, it.value().left(e.Len));
    }
    return lines;
}

QByteArray SabreImage::bytes() const
{
    return (lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

void WriteSabreTables(const QString &ticketsFolder)
{
    QList<SabreKind> kinds;
    // Six kinds leave 15 padded entries. The folder must exist already, because QFile creates no
    // directories.
    for (int k : {0, 1, 2, 3, 5, 6})
        kinds << SabreKind {QStringLiteral("tickets\\sabre.binarray"), QStringLiteral("KIND") + QString::number(k), 0, k};
    WriteBytes(ticketsFolder + QStringLiteral("/SabreMarker.binarray"), MarkerTableBytes(kinds));
    WriteBytes(ticketsFolder + QStringLiteral("/sabre.binarray"), LayoutBytes(SabreTestLayout()));
    WriteBytes(ticketsFolder + QStringLiteral("/SabreRefund2.binarray"), LayoutBytes(SabreTestLayout()));
}

} // namespace zelmar::testing
