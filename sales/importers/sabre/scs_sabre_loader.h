// The marker table and the layout files of Sabre ticket images: which kind of blank an image
// is (a marker text sought on a line of it) and where each numbered field of that kind stands
// (line, column, length). Both are binary files of one fixed-size record under the program
// folder's tickets/, installation data read here and never written.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class QFile;
class TTicketBlank;

// One kind of blank in the marker table.
struct TSabreMarkerEntry
{
    // The layout file's path relative to the program folder ("\" read as "/").
    QString LayoutFile;
    // The text that identifies the kind; empty matches every image.
    QString Marker;
    // The image line (0 = first) in which the marker is sought.
    qint32 Line = 0;
    quint8 BlankCode = 0;
};
using TSabreMarkerTable = std::array<TSabreMarkerEntry, 21>;

// One numbered field of a layout; all zeros when the layout does not use it.
struct TSabreLayoutEntry
{
    qint32 Line = 0;
    // 1 = first character of the line.
    qint32 Col = 0;
    qint32 Len = 0;
};
using TSabreLayout = std::array<TSabreLayoutEntry, 201>;

// Blank codes that the recognition itself gives.
constexpr int SabreCodeUnknown = 7;
constexpr int SabreCodeGivenLayout = 8;

// The sizes of the two records: 21 entries of 368 bytes, 201 entries of 12 bytes.
constexpr int SabreMarkerEntrySize = 368;
constexpr int SabreMarkerRecordSize = 21 * SabreMarkerEntrySize;
constexpr int SabreLayoutRecordSize = 201 * 12;

// Empties every entry: both texts empty, line 0; the blank code keeps its value.
void ClearMarkerTable(TSabreMarkerTable &table);
// The value with its top bit cleared: seven option flags, bit 0 to bit 6.
quint8 ByteToNsiOptions(quint8 value);

// A marker table opened for reading (read-only, nothing written beside it); a file that cannot
// be opened fails with "Невозможно открыть файл " + its name.
class TLoaderStreamMarker
{
public:
    explicit TLoaderStreamMarker(const QString &fileName);
    ~TLoaderStreamMarker();
    TLoaderStreamMarker(const TLoaderStreamMarker &) = delete;
    TLoaderStreamMarker &operator=(const TLoaderStreamMarker &) = delete;
    // Reads the one record. A file shorter than it, a marker longer than its 103 characters or
    // a negative line is refused with "Невозможно открыть файл " + the name.
    void ReadTable(TSabreMarkerTable &table);

private:
    QString m_name;
    QFile *m_file = nullptr;
};

// A layout file opened for reading, refused as the marker table is.
class TLoaderStream
{
public:
    explicit TLoaderStream(const QString &fileName);
    ~TLoaderStream();
    TLoaderStream(const TLoaderStream &) = delete;
    TLoaderStream &operator=(const TLoaderStream &) = delete;
    // Reads the one record; a file shorter than it or a negative line, column or length is
    // refused with "Невозможно открыть файл " + the name.
    void ReadLayout(TSabreLayout &layout);

private:
    QString m_name;
    QFile *m_file = nullptr;
};

class TSabreLoader
{
public:
    // The blank code of the image the reader holds, with its layout read: by the marker table
    // (tickets/SabreMarker.binarray, with oldTable tickets/SabreMarkerOld.binarray) when
    // layoutFile is empty, else code 8 with that layout. No entry matching gives code 7 (the
    // layout left zero); "Формат файла не опознан." when no layout path is left.
    static int Recognize(TSabreLayout &layout, const TTicketBlank &reader, const QString &layoutFile, bool oldTable);
    // The folder the tables' paths are relative to: the program folder with its separator.
    static QString TablesBase();
};
