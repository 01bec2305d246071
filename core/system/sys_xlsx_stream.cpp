// The one-pass spreadsheet writer: a zip of the workbook's parts, the sheet deflated at zlib's
// fastest level while its rows are written.
//
// The head of the sheet (its used range, the depth of its outline, the column widths) is known
// only at the end, yet it comes first in the sheet's XML. Its room is kept at the start of the
// sheet's data as "stored" (uncompressed) deflate blocks and filled in by `finish`, the text
// padded with spaces between two elements; the rows after it are an ordinary deflate stream.
// The rows' XML is deflated and written on a thread of its own while the next rows are made.
#include <core/system/sys_xlsx_stream.h>

#include <QDateTime>
#include <QIODevice>
#include <QList>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The longest text a spreadsheet cell holds, counted in UTF-16 units; writeString cuts what is
// longer.
constexpr int xlsxMaxCellText = 32767;
constexpr size_t xlsxFlushAt = 256 * 1024;
// The largest length the 16-bit field of a stored deflate block can give.
constexpr size_t xlsxStoredBlock = 65535;

const char xlsxSheetHeadStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// Low byte first, the order that zip headers and stored deflate blocks both use.
void xlsxPut16(std::string &out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void xlsxPut32(std::string &out, quint32 v)
{
    xlsxPut16(out, v & 0xFFFF);
    xlsxPut16(out, v >> 16);
}

// A literal appended without measuring it.
template<size_t N>
void xlsxLit(std::string &out, const char (&text)[N])
{
    // N counts the literal's closing zero byte, which must not get into the XML.
    out.append(text, N - 1);
}

void xlsxAppendInt(std::string &out, long long v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// the decimal mark is a point everywhere. The longest such text has 24 characters and fits the
// buffer.
void xlsxAppendDouble(std::string &out, double v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// "A", "B", … "Z", "AA", … for a column numbered from 0.
std::string xlsxColumnName(int column)
{
    std::string name;
    // Letters have no zero digit, hence the minus one at each step. Column 27 starts with c = 28:
    // 27 % 26 = 1 gives "B", then c = 27 / 26 = 1 gives "A" in front, so the name is "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name;
}

// Working byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or above
// and match none of the cases.
std::string xlsxAttrEscaped(const QString &text)
{
    std::string out;
    for (const char ch : text.toUtf8()) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

bool xlsxIsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Writes a text as UTF-8 XML character data at `o` (room: 7 bytes a character) and answers the
// end. Characters XML cannot hold are written as "_xHHHH_", the spreadsheet's own escape, and
// a text that reads as such an escape has its "_" escaped so that it reads back as written.
char *xlsxPutText(char *o, const char16_t *s, qsizetype n)
{
    static const char hex[] = "0123456789ABCDEF";
    // Its seven bytes are the longest output for one input unit, which sets the room the caller
    // must provide.
    auto escapeUnit = [&](char16_t u) {
        *o++ = '_';
        *o++ = 'x';
        *o++ = hex[(u >> 12) & 15];
        *o++ = hex[(u >> 8) & 15];
        *o++ = hex[(u >> 4) & 15];
        *o++ = hex[u & 15];
        *o++ = '_';
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'_') {
                *o++ = char(c);
            } else if (c == u'&') {
                std::memcpy(o, "&amp;", 5);
                o += 5;
            } else if (c == u'<') {
                std::memcpy(o, "&lt;", 4);
                o += 4;
            } else if (c == u'>') {
                std::memcpy(o, "&gt;", 4);
                o += 4;
            } else if (c == u'_') {
                // The test on i + 6 keeps the look-ahead inside the text. For "_x0041_" only the
                // first "_" is escaped, giving "_x005F_x0041_"; without that a spreadsheet would
                // show the letter "A".
                if (i + 6 < n && s[i + 1] == u'x' && xlsxIsHex(s[i + 2]) && xlsxIsHex(s[i + 3]) && xlsxIsHex(s[i + 4])
                    && xlsxIsHex(s[i + 5]) && s[i + 6] == u'_')
                    escapeUnit(c);
                else
                    *o++ = '_';
            } else if (c == u'\t' || c == u'\n') {
                *o++ = char(c);
            } else {
                // An XML reader turns a bare carriage return into a line feed, so it is kept as
                // "_x000D_".
                escapeUnit(c); // other control characters, the carriage return among them
            }
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins the two halves of a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600. The step of i after it skips the low half, which would otherwise
            // be taken for a lone one.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            ++i;
            *o++ = char(0xF0 | (cp >> 18));
            *o++ = char(0x80 | ((cp >> 12) & 0x3F));
            *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            *o++ = char(0x80 | (cp & 0x3F));
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            escapeUnit(c); // a lone surrogate or a non-character
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return o;
}

// A column width in characters as the sheet stores it: the spreadsheet's own rounding to whole
// pixels of a 7-pixel digit with 5 pixels of padding.
double xlsxStoredWidth(double width)
{
    // Both roundings cut after adding a half or scaling to 1/256 of a character. Width 10 is 70
    // pixels, 75 with padding; 75 / 7 * 256 cuts to 2742, stored as 10.7109375.
    const double digit = 7.0;
    const double padding = 5.0;
    if (width <= 0)
        return 0;
    // Below one character the padding shrinks with the width: 0.5 * 12 rounds to 6 pixels, stored
    // as 219 / 256 = 0.85546875. At width 1 both formulas give 12 pixels, so there is no jump.
    if (width < 1)
        return double(quint16(double(quint16(width * (digit + padding) + 0.5)) / digit * 256.0)) / 256.0;
    return double(quint16((double(quint16(width * digit + 0.5)) + padding) / digit * 256.0)) / 256.0;
}

std::string xlsxColor(int rgb)
{
    // The leading FF is full opacity, and the mask keeps the number to six digits: 0x00FF00
    // becomes "FF00FF00".
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%06X", unsigned(rgb) & 0xFFFFFFu);
    return buf;
}

// What the central directory must know about a part once it is written. Sizes and offset are 64
// bits wide here so that fitsZip can see an overflow before they are cut to the 32-bit fields of
// the zip.
struct XlsxZipEntry
{
    std::string name;
    quint32 crc = 0;
    quint64 compressed = 0;
    quint64 size = 0;
    quint64 offset = 0;
};

// A merged range within a single row; row and columns count from 0.
struct XlsxMerge
{
    int row, first, last;
};

} // namespace

// The writer's state, shared by two threads. While the packer runs, it alone uses the device, the
// deflate stream, its output buffer and the body counters; the caller's thread fills the row
// buffer and keeps the row state. After the packer is joined everything belongs to the caller's
// thread again.
struct XlsxStreamWriter::Private
{
    QIODevice *device = nullptr;
    // Atomic because the caller's thread tests it on each write while the packer may clear it.
    // Once false it stays false, and the writing methods turn into no-ops.
    std::atomic<bool> ok{true};
    std::mutex errorLock;
    QString error;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    std::vector<XlsxZipEntry> entries;

    // Index 0 is the default format from the start, so a cell without a style index and a cell
    // with format 0 mean the same.
    QList<XlsxCellFormat> formats{XlsxCellFormat()};
    // Ordered by column, so the widths come out from left to right as the sheet's XML needs them.
    std::map<int, double> widths;
    std::vector<XlsxMerge> merges;

    // the sheet being written
    bool sheetStarted = false;
    bool finished = false;
    z_stream zs{};
    // True from a successful deflateInit2 to deflateEnd; it tells finishSheet and the destructor
    // whether there is a stream to release.
    bool zsReady = false;
    quint64 headerAt = 0;  // the local header of the sheet's entry
    quint64 dataAt = 0;    // the first byte of its data
    size_t headRoom = 0;   // bytes of XML kept for the head
    // CRC and length of the XML after the head only; finishSheet joins them with the head's own.
    quint32 bodyCrc = 0;
    quint64 bodySize = 0;
    quint64 compressedBody = 0;
    std::string buf;       // XML not yet deflated
    std::vector<unsigned char> zout;
    // the packer thread deflates, counts and writes `work` while `buf` fills with the next rows
    std::thread packer;
    // Guards the two flags and the flush mode. The text in `work` needs no lock: it belongs to the
    // packer while workReady is true and to the caller's thread while it is false.
    std::mutex workLock;
    // Serves both directions, "a chunk is here" and "the chunk is done", so each side waits with a
    // condition of its own.
    std::condition_variable workMoved;
    std::string work;
    bool workReady = false;
    int workFlush = Z_NO_FLUSH;
    bool quit = false;
    std::vector<std::string> columnNames;
    // The row's number counted from 1, as text: made once in beginRow and copied into the
    // reference of every cell of the row.
    char rowText[16] = {};
    int rowTextLength = 0;
    // The row begun last, counted from 0; while it is -1 the cell methods write nothing.
    int row = -1;
    bool rowOpen = false;
    int firstRow = -1;
    int lastRow = -1;
    int lastColumn = -1;
    int firstColumn = -1;
    int outlineLevels = 0;

    // Keeps the first reason only, since later failures tend to follow from it. The lock is needed
    // because either thread can get here.
    void fail(const QString &why)
    {
        const std::lock_guard<std::mutex> lock(errorLock);
        if (ok)
            error = why;
        ok = false;
    }

    bool put(const char *data, qint64 size)
    {
        if (!ok)
            return false;
        // A short write counts as a failure too: the entries' sizes would no longer match the
        // bytes in the file.
        if (device->write(data, size) != size)
            fail(device->errorString());
        return ok;
    }
    bool put(const std::string &s) { return put(s.data(), qint64(s.size())); }

    const std::string &columnName(int column)
    {
        // Names are made once and cached up to the widest column asked for. The returned reference
        // holds until a wider column makes the vector grow.
        while (int(columnNames.size()) <= column)
            columnNames.push_back(xlsxColumnName(int(columnNames.size())));
        return columnNames[size_t(column)];
    }

    // The sheet's header is written twice, first with zeros and at the end with the real values.
    // Both have the same length because every field is of fixed width and the name does not
    // change.
    std::string localHeader(const XlsxZipEntry &e) const
    {
        std::string h;
        xlsxPut32(h, 0x04034b50);
        putEntryFields(h, e);
        xlsxPut16(h, 0); // no extra field
        h += e.name;
        return h;
    }

    // The fields a local header and a central directory entry share: version needed
    // (deflate), flags, method (deflated), time, date, CRC, sizes and the name's length.
    void putEntryFields(std::string &out, const XlsxZipEntry &e) const
    {
        xlsxPut16(out, 20);
        // With no flags set, nothing announces sizes that follow the data, so the header itself
        // must carry the CRC and sizes; this is why the sheet's header is rewritten at the end.
        xlsxPut16(out, 0);
        xlsxPut16(out, 8);
        xlsxPut16(out, dosTime);
        xlsxPut16(out, dosDate);
        xlsxPut32(out, e.crc);
        xlsxPut32(out, quint32(e.compressed));
        xlsxPut32(out, quint32(e.size));
        xlsxPut16(out, unsigned(e.name.size()));
    }

    // Answers the writer's state and not just this test, so it is false after any earlier failure
    // as well.
    bool fitsZip(quint64 v)
    {
        if (v > 0xFFFFFFFFull)
            fail(QStringLiteral("файл больше 4 ГБ"));
        return ok;
    }

    // A small part deflated in one go.
    void addPart(const char *name, const std::string &text)
    {
        if (!ok)
            return;
        XlsxZipEntry e;
        e.name = name;
        e.size = text.size();
        e.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
        // The part goes where the device stands, so finishSheet has to leave the position at the
        // end of the sheet's data.
        e.offset = quint64(device->pos());
        z_stream s{};
        // Negative window bits ask for a bare deflate stream without zlib's header and checksum,
        // which is what a zip entry holds.
        if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            fail(QStringLiteral("ошибка zlib"));
            return;
        }
        // With deflateBound's room a single Z_FINISH call completes the stream, so any result
        // other than Z_STREAM_END is an error.
        std::vector<unsigned char> packed(deflateBound(&s, uLong(text.size())));
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
        s.avail_in = uInt(text.size());
        s.next_out = packed.data();
        s.avail_out = uInt(packed.size());
        const int rc = deflate(&s, Z_FINISH);
        e.compressed = s.total_out;
        deflateEnd(&s);
        if (rc != Z_STREAM_END) {
            fail(QStringLiteral("ошибка zlib"));
            return;
        }
        if (!fitsZip(e.offset))
            return;
        put(localHeader(e));
        put(reinterpret_cast<const char *>(packed.data()), qint64(e.compressed));
        entries.push_back(e);
    }

    // Called twice, to measure the room in startSheet and to fill it in finishSheet. The widths
    // must not change in between, or the second text could outgrow the room.
    std::string sheetHead(const std::string &dimension, int levels) const
    {
        std::string h = xlsxSheetHeadStart;
        h += "<dimension ref=\"" + dimension + "\"/>";
        h += "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>";
        h += "<sheetFormatPr defaultRowHeight=\"15\"";
        if (levels > 0) {
            h += " outlineLevelRow=\"";
            xlsxAppendInt(h, levels);
            h += '"';
        }
        h += "/>";
        if (!widths.empty()) {
            h += "<cols>";
            for (const auto &[column, width] : widths) {
                h += "<col min=\"";
                // The sheet counts columns from 1, the map from 0.
                xlsxAppendInt(h, column + 1);
                h += "\" max=\"";
                xlsxAppendInt(h, column + 1);
                h += "\" width=\"";
                xlsxAppendDouble(h, xlsxStoredWidth(width));
                h += "\" customWidth=\"1\"/>";
            }
            h += "</cols>";
        }
        return h;
    }

    // The head's room as stored deflate blocks: a byte of block type, the length and its
    // complement, then the bytes themselves.
    std::string storedBlocks(const std::string &text) const
    {
        std::string out;
        // A text of 70000 bytes becomes blocks of 65535 and 4465 bytes with 5 bytes in front of
        // each, 70010 in all. The result's length depends on the text's length alone, so the
        // filled head covers exactly the bytes reserved for it.
        for (size_t at = 0; at < text.size(); at += xlsxStoredBlock) {
            const size_t n = std::min(xlsxStoredBlock, text.size() - at);
            // Type 0 with the "last block" bit clear: the deflate stream of the rows follows as
            // part of the same data.
            out += char(0);
            xlsxPut16(out, unsigned(n));
            xlsxPut16(out, unsigned(~n & 0xFFFF));
            out.append(text, at, n);
        }
        return out;
    }

    // Runs once, from the first beginRow or, for a sheet without rows, from finishSheet. From here
    // on the column widths are frozen.
    void startSheet()
    {
        if (sheetStarted || !ok)
            return;
        sheetStarted = true;
        XlsxZipEntry e;
        e.name = "xl/worksheets/sheet1.xml";
        headerAt = quint64(device->pos());
        // Only holds the place: CRC and sizes are still zero and are filled in by finishSheet.
        if (!put(localHeader(e)))
            return;
        dataAt = quint64(device->pos());
        // the widest head there can be, with a space or two to spare
        headRoom = sheetHead("A1:XFD1048576", 7).size() + std::strlen("<sheetData>") + 2;
        put(storedBlocks(std::string(headRoom, ' ')));
        // Stored blocks end on a byte boundary, so this separate stream can be appended straight
        // after them and an unpacker reads both as one.
        if (deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            fail(QStringLiteral("ошибка zlib"));
            return;
        }
        zsReady = true;
        zout.resize(256 * 1024);
        buf.reserve(xlsxFlushAt + 4096);
        work.reserve(xlsxFlushAt + 4096);
        // Started last, when the stream, its output buffer and the counters are ready and this
        // thread no longer writes to the device.
        packer = std::thread([this]() { pack(); });
    }

    // The packer's loop. It ends on `quit` or after the chunk that carries Z_FINISH.
    void pack()
    {
        for (;;) {
            int flush = Z_NO_FLUSH;
            {
                std::unique_lock<std::mutex> lock(workLock);
                workMoved.wait(lock, [this]() { return workReady || quit; });
                // Tested before the work itself: a writer being destroyed drops the chunk still
                // waiting.
                if (quit)
                    return;
                flush = workFlush;
            }
            // Done without the lock, so the caller's thread can go on making rows and waits only
            // when its next chunk is ready too early.
            deflateChunk(work, flush);
            // Clearing keeps the capacity, so the two buffers are swapped back and forth without
            // new allocations.
            work.clear();
            {
                const std::lock_guard<std::mutex> lock(workLock);
                workReady = false;
            }
            workMoved.notify_all();
            if (flush == Z_FINISH)
                return;
        }
    }

    // Hands the XML made so far to the packer, once it is done with the chunk before.
    void deflateBuffer(int flush)
    {
        if (!zsReady || !packer.joinable())
            return;
        {
            std::unique_lock<std::mutex> lock(workLock);
            // At most one chunk is in the packer's hands and one is being filled, which bounds the
            // memory when the device is slower than the rows.
            workMoved.wait(lock, [this]() { return !workReady; });
            std::swap(buf, work);
            workFlush = flush;
            workReady = true;
        }
        workMoved.notify_all();
        buf.clear();
        // After the last chunk the thread ends by itself. Joining it here lets finishSheet read
        // the counters and use the device without a lock.
        if (flush == Z_FINISH)
            packer.join();
    }

    // For a writer destroyed before it was finished; after a Z_FINISH the packer is already joined
    // and there is nothing to stop.
    void stopPacker()
    {
        if (!packer.joinable())
            return;
        {
            // Set under the lock so that the packer cannot miss it between testing its condition
            // and going to sleep.
            const std::lock_guard<std::mutex> lock(workLock);
            quit = true;
        }
        workMoved.notify_all();
        packer.join();
    }

    void deflateChunk(std::string &chunk, int flush)
    {
        // After a failure chunks are dropped, but pack() still marks them done, so the caller's
        // thread is not left waiting.
        if (!ok)
            return;
        bodyCrc = quint32(crc32(bodyCrc, reinterpret_cast<const Bytef *>(chunk.data()), uInt(chunk.size())));
        bodySize += chunk.size();
        zs.next_in = reinterpret_cast<Bytef *>(chunk.data());
        zs.avail_in = uInt(chunk.size());
        int rc = Z_OK;
        // A full output buffer means zlib may hold more, so the loop goes on until some room is
        // left; with Z_FINISH it also goes on until the stream's end is written.
        do {
            zs.next_out = zout.data();
            zs.avail_out = uInt(zout.size());
            rc = deflate(&zs, flush);
            // Z_BUF_ERROR is let through: it only says there was nothing left to do, as when the
            // call before filled the output exactly.
            if (rc == Z_STREAM_ERROR) {
                fail(QStringLiteral("ошибка zlib"));
                return;
            }
            const size_t have = zout.size() - zs.avail_out;
            compressedBody += have;
            // Nothing may come out for a chunk, since zlib can keep its input for a later block.
            if (have && !put(reinterpret_cast<const char *>(zout.data()), qint64(have)))
                return;
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    // Does nothing when no element is open, as after a row that had neither cells nor an outline
    // level.
    void closeRow()
    {
        if (rowOpen) {
            xlsxLit(buf, "</row>");
            rowOpen = false;
        }
    }

    // Opens the cell's element up to the end of its attributes (without the closing '>').
    void openCell(int column, int format)
    {
        if (row < 0)
            return;
        // The row's element is opened by its first cell, so a plain row without cells leaves no
        // trace in the sheet.
        if (!rowOpen) {
            xlsxLit(buf, "<row r=\"");
            buf.append(rowText, size_t(rowTextLength));
            xlsxLit(buf, "\">");
            rowOpen = true;
        }
        // Rows only ascend, so the first row with a cell is the smallest. Columns are compared on
        // both sides because their order is not checked.
        if (firstRow < 0)
            firstRow = row;
        lastRow = std::max(lastRow, row);
        lastColumn = std::max(lastColumn, column);
        firstColumn = firstColumn < 0 ? column : std::min(firstColumn, column);
        xlsxLit(buf, "<c r=\"");
        buf += columnName(column);
        buf.append(rowText, size_t(rowTextLength));
        buf += '"';
        // Index 0 or one that addFormat never gave out writes no style, and the cell takes the
        // default format.
        if (format > 0 && format < formats.size()) {
            xlsxLit(buf, " s=\"");
            xlsxAppendInt(buf, format);
            buf += '"';
        }
    }

    void maybeFlush()
    {
        // Called between rows only, so a chunk ends with a complete row and may run past the limit
        // by that row's length.
        if (buf.size() >= xlsxFlushAt)
            deflateBuffer(Z_NO_FLUSH);
    }

    std::string stylesXml() const;
    void finishSheet();
    void writeCentralDirectory();
};

// Turns the formats into the styles part. Equal fonts, fills and number formats are stored once,
// while the cell formats keep their order and number, because a cell's style index is its format's
// position in the list.
std::string XlsxStreamWriter::Private::stylesXml() const
{
    std::vector<std::string> numFmts; // custom formats, ids from 164
    std::vector<std::string> fonts{"<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"};
    // The spreadsheet format reserves the first two fills, so the writer's own begin at index 2.
    std::vector<std::string> fills{"<fill><patternFill patternType=\"none\"/></fill>",
                                   "<fill><patternFill patternType=\"gray125\"/></fill>"};
    const std::string thin = "<color auto=\"1\"/>";
    // Position matters: 0 is no border, 1 all four edges, 2 the top edge only, as chosen for each
    // format below.
    const std::vector<std::string> borders{
        "<border><left/><right/><top/><bottom/><diagonal/></border>",
        "<border><left style=\"thin\">" + thin + "</left><right style=\"thin\">" + thin + "</right><top style=\"thin\">" + thin
            + "</top><bottom style=\"thin\">" + thin + "</bottom><diagonal/></border>",
        "<border><left/><right/><top style=\"thin\">" + thin + "</top><bottom/><diagonal/></border>"};
    // Answers the position of an equal item, adding it at the end if there is none.
    auto indexOf = [](std::vector<std::string> &list, const std::string &item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end())
            return int(it - list.begin());
        list.push_back(item);
        return int(list.size() - 1);
    };
    std::string xfs;
    for (const XlsxCellFormat &f : formats) {
        int numFmt = 0;
        // An empty format and "General" in any letter case both stay at the built-in id 0.
        if (!f.numberFormat.isEmpty() && f.numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0)
            numFmt = 164 + indexOf(numFmts, xlsxAttrEscaped(f.numberFormat));
        int font = 0;
        // Colour 0 is black and counts as set; a negative value means no colour. Without bold and
        // colour the default font 0 stays.
        if (f.bold || f.fontColor >= 0) {
            std::string t = "<font>";
            if (f.bold)
                t += "<b/>";
            t += "<sz val=\"11\"/>";
            if (f.fontColor >= 0)
                t += "<color rgb=\"" + xlsxColor(f.fontColor) + "\"/>";
            t += "<name val=\"Calibri\"/><family val=\"2\"/></font>";
            font = indexOf(fonts, t);
        }
        int fill = 0;
        if (f.background >= 0)
            fill = indexOf(fills, "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + xlsxColor(f.background)
                                      + "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
        const int border = f.border == XlsxCellFormat::ThinBorder ? 1 : f.border == XlsxCellFormat::TopThinBorder ? 2 : 0;
        xfs += "<xf numFmtId=\"" + std::to_string(numFmt) + "\" fontId=\"" + std::to_string(font) + "\" fillId=\""
               + std::to_string(fill) + "\" borderId=\"" + std::to_string(border) + "\" xfId=\"0\"";
        if (numFmt)
            xfs += " applyNumberFormat=\"1\"";
        if (font)
            xfs += " applyFont=\"1\"";
        if (fill)
            xfs += " applyFill=\"1\"";
        if (border)
            xfs += " applyBorder=\"1\"";
        // Looked up by the enum's value, so the order here must follow that of the alignments in
        // XlsxCellFormat.
        static const char *const aligns[] = {nullptr, "left", "center", "right"};
        if (f.align != XlsxCellFormat::GeneralAlign)
            xfs += std::string(" applyAlignment=\"1\"><alignment horizontal=\"") + aligns[f.align] + "\"/></xf>";
        else
            xfs += "/>";
    }
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!numFmts.empty()) {
        s += "<numFmts count=\"" + std::to_string(numFmts.size()) + "\">";
        // Gives out the same ids as the lookup above: the first distinct format is 164, the second
        // 165.
        for (size_t i = 0; i < numFmts.size(); ++i)
            s += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" + numFmts[i] + "\"/>";
        s += "</numFmts>";
    }
    auto list = [&](const char *tag, const std::vector<std::string> &items) {
        s += std::string("<") + tag + " count=\"" + std::to_string(items.size()) + "\">";
        for (const std::string &item : items)
            s += item;
        s += std::string("</") + tag + ">";
    };
    list("fonts", fonts);
    list("fills", fills);
    list("borders", borders);
    s += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    s += "<cellXfs count=\"" + std::to_string(formats.size()) + "\">" + xfs + "</cellXfs>";
    s += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    return s;
}

void XlsxStreamWriter::Private::finishSheet()
{
    // Starts the sheet if no row was ever begun, so that an empty workbook still has its sheet.
    startSheet();
    closeRow();
    xlsxLit(buf, "</sheetData>");
    // The format wants merged ranges after the rows, which lets mergeCells be called at any time
    // before finish.
    if (!merges.empty()) {
        xlsxLit(buf, "<mergeCells count=\"");
        xlsxAppendInt(buf, qint64(merges.size()));
        xlsxLit(buf, "\">");
        for (const XlsxMerge &m : merges) {
            xlsxLit(buf, "<mergeCell ref=\"");
            buf += columnName(m.first);
            xlsxAppendInt(buf, m.row + 1);
            buf += ':';
            buf += columnName(m.last);
            xlsxAppendInt(buf, m.row + 1);
            xlsxLit(buf, "\"/>");
        }
        xlsxLit(buf, "</mergeCells>");
    }
    buf += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
           "</worksheet>";
    // Comes back only when the packer has written everything and ended; the body's CRC and sizes
    // are final from here.
    deflateBuffer(Z_FINISH);
    if (zsReady) {
        // Released before the test for failure, so the stream is freed on both paths.
        deflateEnd(&zs);
        zsReady = false;
    }
    if (!ok)
        return;
    // the head, now that the used range and the outline are known
    std::string dimension = "A1";
    if (lastRow >= 0) {
        // Cells in rows 0 to 9 and columns 0 to 2 give "A1:C10". A sheet without cells keeps "A1".
        dimension = columnName(firstColumn) + std::to_string(firstRow + 1) + ':' + columnName(lastColumn) + std::to_string(lastRow + 1);
    }
    std::string head = sheetHead(dimension, outlineLevels);
    // Fills the head up to exactly the reserved length. The difference cannot be negative, as the
    // room was measured with the longest range and an outline attribute. For "A1:C10" without
    // outline it is 7 + 20 + 2 = 29 spaces.
    head.append(headRoom - head.size() - std::strlen("<sheetData>"), ' ');
    head += "<sheetData>";
    XlsxZipEntry e;
    e.name = "xl/worksheets/sheet1.xml";
    e.offset = headerAt;
    e.size = head.size() + bodySize;
    // Joins the CRCs of head and body into that of the whole text, so the rows need not be read
    // back; the body's length is part of the calculation.
    e.crc = quint32(crc32_combine(crc32(0, reinterpret_cast<const Bytef *>(head.data()), uInt(head.size())), bodyCrc,
                                  z_off_t(bodySize)));
    const std::string stored = storedBlocks(head);
    e.compressed = stored.size() + compressedBody;
    // Tested before going back, so that sizes cut to 32 bits never reach the header.
    if (!fitsZip(e.size) || !fitsZip(e.compressed))
        return;
    // Kept because the parts that follow are written at the device's position; without returning
    // here they would overwrite the rows.
    const qint64 end = device->pos();
    if (!device->seek(qint64(headerAt)) || !put(localHeader(e)) || !device->seek(qint64(dataAt)) || !put(stored)
        || !device->seek(end)) {
        fail(device->errorString());
        return;
    }
    // Added only after the header is complete; this makes the sheet the first entry of the
    // directory.
    entries.push_back(e);
}

void XlsxStreamWriter::Private::writeCentralDirectory()
{
    if (!ok)
        return;
    // The directory's own offset, which its closing record has to give.
    const quint64 at = quint64(device->pos());
    std::string cd;
    for (const XlsxZipEntry &e : entries) {
        xlsxPut32(cd, 0x02014b50);
        xlsxPut16(cd, 20); // made by: MS-DOS attributes, version 2.0
        putEntryFields(cd, e);
        xlsxPut16(cd, 0); // no extra field, no comment, disk 0, no attributes
        xlsxPut16(cd, 0);
        xlsxPut16(cd, 0);
        xlsxPut16(cd, 0);
        xlsxPut32(cd, 0);
        xlsxPut32(cd, quint32(e.offset));
        cd += e.name;
    }
    // Taken before the closing record is appended to the same string, as the size covers the
    // entries alone.
    const quint64 size = cd.size();
    xlsxPut32(cd, 0x06054b50);
    xlsxPut16(cd, 0);
    xlsxPut16(cd, 0);
    // Entries on this disk and in all: the same number, since the archive is in one piece.
    xlsxPut16(cd, unsigned(entries.size()));
    xlsxPut16(cd, unsigned(entries.size()));
    xlsxPut32(cd, quint32(size));
    xlsxPut32(cd, quint32(at));
    xlsxPut16(cd, 0);
    if (fitsZip(at))
        put(cd);
}

XlsxStreamWriter::XlsxStreamWriter(QIODevice *device)
    : d(std::make_unique<Private>())
{
    d->device = device;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // Seven bits of years since 1980, four of month, five of day; a clock set earlier counts as
    // 1980.
    d->dosDate = quint16(((std::max(1980, date.year()) - 1980) << 9) | (date.month() << 5) | date.day());
    // The seconds have only five bits and are halved: 14:30:20 becomes 28672 + 960 + 10 = 29642.
    d->dosTime = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    // A sequential device cannot go back to fill in the head. The failure is only recorded here:
    // later calls do nothing and finish() answers false.
    if (!device || !device->isWritable() || device->isSequential())
        d->fail(QStringLiteral("файл не открыт для записи"));
}

XlsxStreamWriter::~XlsxStreamWriter()
{
    // The packer goes first, because it may still be using the stream released below. Nothing is
    // completed here: without finish() the file has no central directory.
    d->stopPacker();
    if (d->zsReady)
        deflateEnd(&d->zs);
}

int XlsxStreamWriter::addFormat(const XlsxCellFormat &format)
{
    // Equal formats share an index and indexes never change, so a format can be added even while
    // rows are being written.
    const qsizetype at = d->formats.indexOf(format);
    if (at >= 0)
        return int(at);
    d->formats << format;
    return int(d->formats.size() - 1);
}

void XlsxStreamWriter::setColumnWidth(int column, double width)
{
    // Ignored once the sheet has begun, since the room for the head was measured with the widths
    // known then. For a repeated column the last width counts.
    if (!d->sheetStarted && column >= 0)
        d->widths[column] = width;
}

void XlsxStreamWriter::beginRow(int row, int outlineLevel)
{
    d->startSheet();
    // Rows must ascend. A call with the current or an earlier row changes nothing, and the cells
    // after it still go to the row begun last.
    if (!d->ok || row <= d->row)
        return;
    d->closeRow();
    d->maybeFlush();
    d->row = row;
    const auto res = std::to_chars(d->rowText, d->rowText + sizeof d->rowText, row + 1);
    d->rowTextLength = int(res.ptr - d->rowText);
    // Seven is the deepest outline the format allows, and the room for the head counts on a single
    // digit.
    const int level = std::clamp(outlineLevel, 0, 7);
    // An outlined row is opened at once, so it keeps its level even without cells; a plain row is
    // left to openCell.
    if (level > 0) {
        xlsxLit(d->buf, "<row r=\"");
        d->buf.append(d->rowText, size_t(d->rowTextLength));
        xlsxLit(d->buf, "\" outlineLevel=\"");
        xlsxAppendInt(d->buf, level);
        xlsxLit(d->buf, "\">");
        d->rowOpen = true;
        d->outlineLevels = std::max(d->outlineLevels, level);
    }
}

void XlsxStreamWriter::writeNumber(int column, double value, int format)
{
    if (!d->ok || d->row < 0)
        return;
    if (!std::isfinite(value)) {
        // a spreadsheet number cannot be infinite or undefined
        writeBlank(column, format);
        return;
    }
    d->openCell(column, format);
    xlsxLit(d->buf, "><v>");
    xlsxAppendDouble(d->buf, value);
    xlsxLit(d->buf, "</v></c>");
}

void XlsxStreamWriter::writeString(int column, QStringView text, int format)
{
    if (!d->ok || d->row < 0)
        return;
    // Counted in UTF-16 units; the rest of a longer text is dropped without an error.
    text = text.left(xlsxMaxCellText);
    d->openCell(column, format);
    // Without the attribute a spreadsheet may drop spaces at either end of the text. The text is
    // stored in the cell itself, so no table of shared strings has to be collected.
    const bool preserve = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    if (preserve)
        xlsxLit(d->buf, " t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        xlsxLit(d->buf, " t=\"inlineStr\"><is><t>");
    const size_t used = d->buf.size();
    // Makes room for the worst case, writes through a bare pointer and cuts back to what was used:
    // "a&b" takes 21 bytes at first and keeps 7. The pointer is taken after the resize, which may
    // move the buffer.
    d->buf.resize(used + size_t(text.size()) * 7);
    char *end = xlsxPutText(d->buf.data() + used, reinterpret_cast<const char16_t *>(text.data()), text.size());
    d->buf.resize(size_t(end - d->buf.data()));
    xlsxLit(d->buf, "</t></is></c>");
}

void XlsxStreamWriter::writeBlank(int column, int format)
{
    // A blank cell is there only to carry a format, so with format 0 nothing is written.
    if (!d->ok || d->row < 0 || format <= 0)
        return;
    d->openCell(column, format);
    xlsxLit(d->buf, "/>");
}

void XlsxStreamWriter::mergeCells(int row, int firstColumn, int lastColumn)
{
    // Only the range is noted; the cells are written as usual. A range of one column is no merge
    // and is skipped.
    if (lastColumn > firstColumn && firstColumn >= 0)
        d->merges.push_back(XlsxMerge{row, firstColumn, lastColumn});
}

bool XlsxStreamWriter::finish()
{
    // A second call writes nothing and answers the outcome of the first.
    if (d->finished)
        return d->ok;
    d->finished = true;
    d->finishSheet();
    // Written after the sheet, when no more formats can be used by its cells.
    d->addPart("xl/styles.xml", d->stylesXml());
    d->addPart("xl/workbook.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<workbookPr/><bookViews><workbookView/></bookViews>"
               "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // rId1 here is the id the workbook part gives for its sheet; the two have to agree.
    d->addPart("xl/_rels/workbook.xml.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
               "Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
               "Target=\"styles.xml\"/></Relationships>");
    d->addPart("_rels/.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
               "Target=\"xl/workbook.xml\"/></Relationships>");
    d->addPart("[Content_Types].xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");
    // Comes last, as it lists the offset, CRC and sizes of every part written before it.
    d->writeCentralDirectory();
    return d->ok;
}

QString XlsxStreamWriter::errorString() const
{
    // Empty as long as nothing has failed, afterwards the first reason noted by fail().
    return d->error;
}
