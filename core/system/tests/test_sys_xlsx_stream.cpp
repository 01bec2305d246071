// The one-pass spreadsheet writer: workbooks read back with QuaZip (which checks every part's
// CRC) and an XML reader: cell values and types, texts XML cannot hold, styles, merges,
// outline, column widths, a sheet of many deflate chunks, and failed writes.
#include <core/system/sys_xlsx_stream.h>

#include <refbooks/sprstd_import_reader.h>
#include <testing/zelmar_test.h>

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Runs workbooks through XlsxStreamWriter and reads them back with code that shares nothing with
// the writer. xlsxParts unpacks the archive into named parts, and xlsxSheetCells turns the sheet's
// XML into cells keyed by reference, decoding text with xlsxUnescape. The tests set formats and
// column widths first, then write rows from the top down, then call finish. Each file is closed at
// the end of its block before it is opened for reading. XlsxFullDevice stands in for the file
// where writes have to fail.
struct XlsxReadCell
{
    QString type;  // "" for a number, "inlineStr", …
    QString value; // the number's text or the string as a reader decodes it
    int style = 0;
};

// The parts of an archive, each read to its end so that QuaZip compares its CRC.
QMap<QString, QByteArray> xlsxParts(const QString &path, QString *problem)
{
    // On any failure the map holds what could be read and *problem holds the last message. On
    // success *problem is not touched, so the caller has to pass an empty string.
    QMap<QString, QByteArray> parts;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        *problem = QStringLiteral("not a zip");
        return parts;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        // An entry that cannot be opened is noted and skipped, so the rest of the archive is still
        // read.
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("cannot open ") + zip.getCurrentFileName();
            continue;
        }
        const QByteArray data = file.readAll();
        file.close();
        // Read after close(), because the CRC of an entry read to its end is compared when the
        // entry is closed. Asked before that, a damaged part would look good.
        if (file.getZipError() != UNZ_OK)
            *problem = QStringLiteral("bad CRC or data in ") + zip.getCurrentFileName();
        parts.insert(zip.getCurrentFileName(), data);
    }
    return parts;
}

// A spreadsheet reader's "_xHHHH_" unescape.
QString xlsxUnescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        // An escape takes seven characters, so the last one, at i + 6, has to lie inside the text.
        // In "_x0041_" the underscores are at 0 and 6 and the four digits start at 2, which gives
        // "A".
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Six here and one from the loop's ++i step over all seven characters. Text that
                // is not a valid escape falls through and is copied one character at a time.
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// Remembers the reference of the last "c" element in ref, since the "v" or "t" that carries the
// value comes later as a nested element without a reference of its own.
QHash<QString, XlsxReadCell> xlsxSheetCells(const QByteArray &sheet)
{
    QHash<QString, XlsxReadCell> cells;
    QXmlStreamReader xml(sheet);
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            // The entry is created even if the cell turns out to have no value. This is how a
            // blank formatted cell differs from one that was not written, which the tests check
            // with contains().
            XlsxReadCell &c = cells[ref];
            c.type = xml.attributes().value(QLatin1String("t")).toString();
            // A missing "s" attribute converts to 0, the default style.
            c.style = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) {
            cells[ref].value = xlsxUnescape(xml.readElementText());
        }
    }
    // Malformed XML also ends the loop, so without this check a broken sheet would pass for a
    // short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return cells;
}

// Fails every write after `limit` bytes, as a full disk would.
class XlsxFullDevice : public QBuffer
{
public:
    // The limit is a position in the buffer, counted in bytes from its start.
    explicit XlsxFullDevice(qint64 limit)
        : m_limit(limit)
    {
    }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        // A block that would cross the limit is refused whole, and one that ends exactly on it is
        // accepted. With a limit of 10, eight bytes at position 0 pass and three more are refused,
        // as 8 + 3 > 10.
        if (pos() + len > m_limit) {
            // The writer has to hand on this very text: FailedWritesAreReported compares
            // errorString() with it.
            setErrorString(QStringLiteral("нет места"));
            return -1;
        }
        return QBuffer::writeData(data, len);
    }

private:
    qint64 m_limit;
};

} // namespace

TEST(XlsxStreamWriter, CellsStylesAndSheetPartsReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    // The values include zero, fractions with no exact binary form, an integer beyond 2^53 and
    // both ends of the double range, so a fixed number of decimals would not bring them all back.
    const double numbers[] = {0.0, 1.5, 0.1, -2.675, 1e-300, 123456789012345678.0, 5003109629.95,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 75000.0};
    // Each text strains a different rule: markup characters, outer spaces, tab and line feed, a
    // carriage return that XML parsers normalize, a control character XML forbids, text that
    // already looks like an escape, a surrogate pair and a lone surrogate. Were the sixth written
    // as it stands, it would read back starting with "A".
    const QString texts[] = {QStringLiteral("Ёж & <Жук>"), QStringLiteral("  отступ "), QStringLiteral("a\tb\nc"),
                             QStringLiteral("перевод\r\nстроки"), QString(QChar(1)) + QStringLiteral("x"),
                             QStringLiteral("_x0041_ как есть"), QStringLiteral("\U0001F600 смайл"),
                             QString(QChar(0xD800)) + QStringLiteral("одинокий")};
    XlsxCellFormat header;
    header.bold = true;
    header.background = 0xD4D0C8;
    header.border = XlsxCellFormat::ThinBorder;
    header.align = XlsxCellFormat::CenterAlign;
    XlsxCellFormat money;
    money.numberFormat = QStringLiteral("#,##0.00\" руб.\"");
    money.fontColor = 0x0000FF;
    money.align = XlsxCellFormat::RightAlign;
    {
        // The block ends the life of the writer and then of the file, so all data is on disk
        // before QuaZip opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        XlsxStreamWriter w(&file);
        // Index 0 is the default style, so the header gets 1 and the money format 2. The style
        // checks below rely on this order of calls.
        const int h = w.addFormat(header);
        const int m = w.addFormat(money);
        EXPECT_EQ(w.addFormat(header), h); // equal formats share one index
        // Columns and rows count from 0 here and from 1 in the sheet: column 0 becomes min="1",
        // column 2 becomes min="3".
        w.setColumnWidth(0, 10);
        w.setColumnWidth(2, 30.5);
        w.beginRow(0);
        w.writeString(1, QStringLiteral("Заголовок"), h);
        w.writeBlank(2, h);
        // Row 0, columns 1 to 2, which the sheet names B1:C1. The blank cell written just before
        // gives the covered C1 the header's format too.
        w.mergeCells(0, 1, 2);
        for (int i = 0; i < int(std::size(numbers)); ++i) {
            // Number i goes to sheet row i + 2, below the header. The outline level cycles through
            // 0, 1 and 2, so i = 2 gives the row r="4" with level 2 that is looked for below.
            w.beginRow(i + 1, i % 3);
            // Only i = 6 has the money format, and it lands in B8, whose style is checked later.
            w.writeNumber(1, numbers[i], i == 6 ? m : 0);
            // There are ten numbers and eight texts, so the last two rows use the first two texts
            // again.
            w.writeString(2, texts[i % std::size(texts)]);
        }
        // Skips from row index 10 to 20, so the writer also has to accept a gap between rows.
        w.beginRow(20);
        w.writeNumber(1, std::nan(""), m); // kept as a blank cell of its format
        w.writeNumber(2, INFINITY);
        ASSERT_TRUE(w.finish()) << w.errorString().toStdString();
    }
    QString problem;
    const QMap<QString, QByteArray> parts = xlsxParts(path, &problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    for (const char *part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml", "xl/worksheets/sheet1.xml"}) {
        ASSERT_TRUE(parts.contains(QString::fromLatin1(part))) << part;
        QXmlStreamReader xml(parts.value(QString::fromLatin1(part)));
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << part << ": " << xml.errorString().toStdString();
    }
    const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QHash<QString, XlsxReadCell> cells = xlsxSheetCells(sheet);
    EXPECT_EQ(cells.value(QStringLiteral("B1")).value, QStringLiteral("Заголовок"));
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const XlsxReadCell number = cells.value(QStringLiteral("B%1").arg(i + 2));
        EXPECT_TRUE(number.type.isEmpty()) << i;
        // the shortest text that reads back to the very same double
        const double back = number.value.toDouble();
        // Compares the bits, which is stricter than ==: that would accept -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(&back, &numbers[i], sizeof back), 0) << number.value.toStdString();
        const XlsxReadCell text = cells.value(QStringLiteral("C%1").arg(i + 2));
        EXPECT_EQ(text.type, QStringLiteral("inlineStr"));
        EXPECT_EQ(text.value, texts[i % std::size(texts)]) << i; // a carriage return is escaped, so kept
    }
    EXPECT_EQ(cells.value(QStringLiteral("B8")).style, 2);
    EXPECT_EQ(cells.value(QStringLiteral("B21")).value, QString());
    EXPECT_EQ(cells.value(QStringLiteral("B21")).style, 2);
    EXPECT_FALSE(cells.contains(QStringLiteral("C21"))); // infinite, no format: no cell at all
    // The range spans the cells written. Column A has a width but no cell, so the range starts at
    // B. Row 21 comes from B21 and column C from the rows above, although C21 itself is absent.
    EXPECT_TRUE(sheet.contains("<dimension ref=\"B1:C21\"/>"));
    EXPECT_TRUE(sheet.contains("outlineLevelRow=\"2\""));
    EXPECT_TRUE(sheet.contains("<row r=\"4\" outlineLevel=\"2\">"));
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"B1:C1\"/>"));
    // Both expected widths fit seven pixels a character plus five of padding, cut to 1/256. Ten
    // characters make 75 / 7 = 10.714…, cut to 2742 / 256 = 10.7109375. For 30.5 the 213.5 pixels
    // round to 214, and 219 / 7 is cut to 8009 / 256 = 31.28515625.
    EXPECT_TRUE(sheet.contains("<col min=\"1\" max=\"1\" width=\"10.7109375\" customWidth=\"1\"/>"));
    EXPECT_TRUE(sheet.contains("<col min=\"3\" max=\"3\" width=\"31.28515625\" customWidth=\"1\"/>"));
    EXPECT_TRUE(sheet.contains("<t xml:space=\"preserve\">  отступ </t>"));

    const QByteArray styles = parts.value(QStringLiteral("xl/styles.xml"));
    // Custom number formats start at id 164, the ids below being kept for built-in ones. The
    // quotes in the format have to be escaped inside the attribute.
    EXPECT_TRUE(styles.contains("<numFmt numFmtId=\"164\" formatCode=\"#,##0.00&quot; руб.&quot;\"/>")) << styles.constData();
    // The default, the header and the money format. Adding the header twice must not make a
    // fourth.
    EXPECT_TRUE(styles.contains("<cellXfs count=\"3\">"));
    // The first fill of one's own has index 2, because spreadsheet programs keep fills 0 and 1 for
    // themselves. Fonts and borders have just one default each, so theirs start at 1.
    EXPECT_TRUE(styles.contains("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
                                "applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"));
    EXPECT_TRUE(styles.contains("<xf numFmtId=\"164\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" "
                                "applyFont=\"1\" applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf>"));
    EXPECT_TRUE(styles.contains("<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"));
    EXPECT_TRUE(styles.contains("<font><sz val=\"11\"/><color rgb=\"FF0000FF\"/>"));
    EXPECT_TRUE(styles.contains("<fgColor rgb=\"FFD4D0C8\"/>"));
}

// Enough rows for many deflate chunks: the head, the first, a middle and the last row survive
// the joins (read by this test and by the import's spreadsheet reader), and the empty workbook
// is a workbook too.
TEST(XlsxStreamWriter, ManyRowsAndNoRows)
{
    QTemporaryDir dir;
    for (const int rows : {0, 60000}) {
        const QString path = dir.filePath(QStringLiteral("rows%1.xlsx").arg(rows));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            XlsxStreamWriter w(&file);
            // Sets widths for 30 columns while the rows fill three, so widths must neither depend
            // on the cells nor widen the dimension checked below.
            for (int c = 0; c < 30; ++c)
                w.setColumnWidth(c, 8 + c);
            for (int r = 0; r < rows; ++r) {
                w.beginRow(r, r % 2);
                w.writeNumber(0, r * 0.25);
                w.writeString(1, QStringLiteral("Строка %1").arg(r));
                w.writeNumber(2, double(r % 97));
            }
            ASSERT_TRUE(w.finish()) << w.errorString().toStdString();
        }
        QString problem;
        const QMap<QString, QByteArray> parts = xlsxParts(path, &problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        const QHash<QString, XlsxReadCell> cells = xlsxSheetCells(sheet);
        if (rows == 0) {
            EXPECT_TRUE(cells.isEmpty());
            EXPECT_TRUE(sheet.contains("<dimension ref=\"A1\"/>"));
            EXPECT_TRUE(sheet.contains("<sheetData></sheetData>"));
            // The samples below need at least one row: with rows = 0 the last index would be -1.
            continue;
        }
        EXPECT_TRUE(sheet.contains("<dimension ref=\"A1:C60000\"/>"));
        EXPECT_TRUE(sheet.contains("<col min=\"30\" max=\"30\""));
        // Samples rows 0, 30000 and 59999. For r = 30000 the sheet row is 30001, with 7500 in A
        // and 30000 % 97 = 27 in C.
        for (const int r : {0, rows / 2, rows - 1}) {
            const QString n = QString::number(r + 1);
            EXPECT_EQ(cells.value(u'A' + n).value.toDouble(), r * 0.25);
            EXPECT_EQ(cells.value(u'B' + n).value, QStringLiteral("Строка %1").arg(r));
            EXPECT_EQ(cells.value(u'C' + n).value, QString::number(r % 97));
        }
        // The import's reader returns cells as text and counts rows and columns from 1. Numbers
        // are therefore compared in their form with up to 15 significant digits.
        const TImportTable table = ReadXlsxRows(path);
        for (const int r : {0, rows / 2, rows - 1})
            EXPECT_EQ((QStringList{table.cell(r + 1, 1), table.cell(r + 1, 2), table.cell(r + 1, 3)}),
                      (QStringList{QString::number(r * 0.25, 'g', 15), QStringLiteral("Строка %1").arg(r),
                                   QString::number(r % 97)}));
    }
}

// A device that fails on the head, amid the rows or at the end: `finish` says so, with the
// device's reason; an unseekable or closed device is refused at once.
TEST(XlsxStreamWriter, FailedWritesAreReported)
{
    // Ten bytes run out almost at once, while 200000 let part of the output through first.
    for (const qint64 limit : {qint64(10), qint64(200000)}) {
        XlsxFullDevice device(limit);
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        XlsxStreamWriter w(&device);
        // The loop does not look at the writer, so an error in an early row has to be kept through
        // all later calls until finish reports it.
        for (int r = 0; r < 100000; ++r) {
            w.beginRow(r);
            w.writeString(0, QStringLiteral("Строка %1").arg(r));
            w.writeNumber(1, r * 1.5);
        }
        EXPECT_FALSE(w.finish()) << limit;
        EXPECT_EQ(w.errorString(), QStringLiteral("нет места")) << limit;
    }
    // Never opened, so the writer has no device to write to. The row calls still have to be
    // harmless, and only finish tells of the refusal.
    QBuffer closed;
    XlsxStreamWriter w(&closed);
    w.beginRow(0);
    w.writeNumber(0, 1);
    EXPECT_FALSE(w.finish());
    // Only the presence of a reason is required here, as the device itself has set no text.
    EXPECT_FALSE(w.errorString().isEmpty());
}
