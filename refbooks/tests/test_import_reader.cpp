// Reading the files of the import definitions: an old-format (.xls) workbook, crafted .xlsx
// sheets and DBF tables. The fixture
// data/import_sample.xls was written by gnumeric's ssconvert 1.12.55 from data/import_sample.txt
// (tab-separated, UTF-8): a heading row, two rows, an empty row and one more row.
#include <refbooks/sprstd_import_reader.h>

#include <core/base/fw_exceptions.h>
#include <core/system/sys_common_zip.h>

#include <testing/zelmar_test.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>
#include <shapefil.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// The fixture is read from the source tree, so the test doesn't depend on the directory it is
// started in.
QString sample()
{
    return zelmar::testing::sourceDir() + QStringLiteral("/refbooks/tests/data/import_sample.xls");
}

} // namespace

TEST(ImportReaderTest, OldWorkbookGivesItsCellsAsTexts)
{
    // Rows and columns of the table count from 1, as in a spreadsheet, and the heading row is an
    // ordinary row 1.
    const TImportTable table = ReadXlsRows(sample());
    // The empty fourth row must be counted, not dropped: otherwise "C3" would move up to row 4 and
    // the row numbers would no longer match the file.
    ASSERT_GE(table.lastRow, 5);
    struct Expected
    {
        int row, column;
        const char *text;
    };
    // Numbers arrive as short texts, 12.5 as "12.5" and 7 as "7" with no decimals. Asking for a
    // cell that isn't there, such as row 6 or column 9, gives an empty text and not an error.
    const Expected cells[] = {
        {1, 1, "Kod"}, {1, 2, "Name"}, {1, 3, "Sum"},
        {2, 1, "A1"},  {2, 2, "Первый"}, {2, 3, "12.5"},
        {3, 1, "B2"},  {3, 2, "Второй, с запятой"}, {3, 3, "-3"},
        {4, 1, ""},    {4, 2, ""},      {4, 3, ""},
        {5, 1, "C3"},  {5, 2, "Третий"}, {5, 3, "7"},
        {6, 1, ""},    {1, 9, ""}, // outside the read area
    };
    for (const Expected &e : cells)
        EXPECT_EQ(table.cell(e.row, e.column), QString::fromUtf8(e.text)) << e.row << ":" << e.column;
    // the spreadsheet reader picks the old format by the file's extension
    EXPECT_EQ(ReadSpreadsheetRows(sample()).cells, table.cells);
}

TEST(ImportReaderTest, AFileThatIsNoOldWorkbookIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under an .xls name: the extension leads to the old-format reader, and the content
    // must make it fail.
    f.write("Kod;Name\r\nA1;Первый\r\n");
    // Closed before reading, so that the bytes are in the file and not still in the buffer.
    f.close();
    QString message;
    try {
        ReadXlsRows(path);
    } catch (const EFWError &e) {
        message = e.message();
    }
    // Only the beginning is compared; what follows the path is left open.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось прочитать файл ") + path)) << message.toStdString();
}

// Files from outside, written by the test: cell references a sheet cannot hold, DBF headers
// that promise more records than the file has, and files that are not there.
namespace {

// The function returns void because ASSERT_TRUE needs that. A failed ASSERT here leaves this
// function but not the test that called it. The QFile closes, and so flushes, when it goes out of
// scope.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A workbook whose only sheet holds the given <sheetData> body.
QString craftedXlsx(const QTemporaryDir &dir, const QString &name, const QByteArray &sheetData)
{
    // The parts are laid out in a directory named after the workbook, so two workbooks in one
    // temporary directory need different names, or the second would pick up the first one's parts.
    const QString parts = dir.filePath(name + QStringLiteral(".parts"));
    // The workbook refers to its sheet as rId1, but no relationships part is written, so the
    // reader has to arrive at sheet1.xml without one.
    writeText(parts + QStringLiteral("/xl/workbook.xml"),
              "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    writeText(parts + QStringLiteral("/xl/worksheets/sheet1.xml"),
              "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>");
    const QString path = dir.filePath(name);
    ZipFiles(path, parts, QStringLiteral("*"), QString(), true);
    return path;
}

// An empty result means that nothing was thrown. Other exception types pass through and fail the
// test, because the reader is expected to report bad files as EFWError.
QString failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(ImportReaderTest, SheetReferencesPastTheSheetAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *data;
        const char *reason; // empty: read
    };
    // A sheet ends at column XFD (16384) and row 1048576, so XFE1 and row 1048577 are the first
    // ones outside. "ZZZZZZZZ" and 99999999999 exceed 32 bits as numbers and must not wrap round
    // into the valid range. The others have the wrong form: Cyrillic letters, a minus sign, the
    // digit before the letter.
    const Case cases[] = {
        {"<row r=\"1\"><c r=\"A200000000\"><v>1</v></c></row>", "неверная ссылка на ячейку \"A200000000\""},
        {"<row r=\"1\"><c r=\"ЖЖЖЖ1\"><v>1</v></c></row>", "неверная ссылка на ячейку \"ЖЖЖЖ1\""},
        {"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "неверная ссылка на ячейку \"XFE1\""},
        {"<row r=\"1\"><c r=\"ZZZZZZZZ1\"><v>1</v></c></row>", "неверная ссылка на ячейку \"ZZZZZZZZ1\""},
        {"<row r=\"1\"><c r=\"A-1\"><v>1</v></c></row>", "неверная ссылка на ячейку \"A-1\""},
        {"<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>", "неверная ссылка на ячейку \"1A\""},
        {"<row r=\"99999999999\"><c><v>1</v></c></row>", "неверный номер строки \"99999999999\""},
        {"<row r=\"1048577\"><c><v>1</v></c></row>", "неверный номер строки \"1048577\""},
        // the sheet's last cell is read, and held alone
        {"<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>", ""},
    };
    for (const Case &c : cases) {
        // &c - cases is the index of the row, which gives each workbook its own name. It works
        // only while the loop takes the case by reference.
        const QString path = craftedXlsx(dir, QStringLiteral("c%1.xlsx").arg(&c - cases), c.data);
        const QString reason = QString::fromUtf8(c.reason);
        const QString failure = failureOf([&] { ReadXlsxRows(path); });
        if (reason.isEmpty()) {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            // Read a second time to get the table, as the first call above is there for its
            // message alone.
            const TImportTable table = ReadXlsxRows(path);
            EXPECT_EQ(table.cell(kSheetMaxRows, kSheetMaxColumns), QStringLiteral("7"));
            // A single stored cell for the far corner: the table must not reserve room for the
            // 1048576 by 16384 cells before it.
            EXPECT_EQ(table.cells.size(), 1);
        } else {
            // The message is compared whole, so the path and the offending reference both have to
            // be in it.
            EXPECT_EQ(failure, QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + reason);
        }
    }
}

namespace {

// A workbook whose sheet (and shared strings, when given) are written in pieces as they are
// deflated, so that a part of any size costs the test no memory: `sheet` and `shared` are
// called with a writer until they return false.
using PartWriter = std::function<bool(const std::function<void(const QByteArray &)> &write)>;

QString streamedXlsx(const QTemporaryDir &dir, const QString &name, const PartWriter &sheet, const PartWriter &shared = {})
{
    const QString path = dir.filePath(name);
    QuaZip zip(path);
    // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    auto part = [&](const QString &partName, const PartWriter &body) {
        QuaZipFile file(&zip);
        // Strongest compression: deflate shrinks a run of one byte about a thousandfold, so 200 MB
        // of content makes a file of roughly 200 KB.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(partName), nullptr, 0, Z_DEFLATED, 9));
        // The loop body is empty on purpose; each call of body writes one piece and tells whether
        // another follows.
        while (body([&](const QByteArray &bytes) { file.write(bytes); })) {
        }
        file.close();
    };
    // Wraps a fixed text as a writer that is finished after one call. The text is captured by
    // value, so the writer doesn't depend on the argument staying alive.
    auto once = [](const QByteArray &text) {
        return [text](const std::function<void(const QByteArray &)> &write) {
            write(text);
            return false;
        };
    };
    part(QStringLiteral("xl/workbook.xml"),
         once("<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
              "<sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    // An empty writer means that the workbook gets no shared strings part at all, not an empty
    // one.
    if (shared)
        part(QStringLiteral("xl/sharedStrings.xml"), shared);
    // The directory of the archive is written on closing. Until then the file can't be opened as a
    // zip.
    zip.close();
    return path;
}

// Writes head, then `count` bytes of `fill` in pieces of a megabyte, then tail.
PartWriter repeated(const QByteArray &head, char fill, qint64 count, const QByteArray &tail)
{
    // The progress is held by shared pointers because the lambda is copied into std::function and
    // its own captures are constant. It is used up by one run: a second run over the same writer
    // would write just the tail.
    auto step = std::make_shared<int>(0);
    auto left = std::make_shared<qint64>(count);
    return [=](const std::function<void(const QByteArray &)> &write) {
        // The first call writes the head, each following call one piece, and the last the tail.
        // For 200 MB that makes 1 + 200 + 1 calls, with no more than a megabyte of filler held at
        // a time.
        if (*step == 0) {
            write(head);
            *step = 1;
            return true;
        }
        if (*left > 0) {
            // The last piece may be shorter, so that exactly count bytes are written.
            const qint64 n = std::min<qint64>(*left, 1 << 20);
            write(QByteArray(int(n), fill));
            *left -= n;
            return true;
        }
        write(tail);
        return false;
    };
}

// For parts small enough to be held whole. It keeps its own copy of the text, because the case
// table passes temporaries.
PartWriter text(const QByteArray &xml)
{
    return [xml](const std::function<void(const QByteArray &)> &write) {
        write(xml);
        return false;
    };
}

} // namespace

TEST(ImportReaderTest, ACellLongerThanASheetHoldsIsRefusedWhileItIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Cell A1 comes before the long one in each case, so a successful read can also show that an
    // earlier cell was kept intact.
    const QByteArray head = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Код</t></is></c></row>";
    const QByteArray tail = "</sheetData></worksheet>";
    // Puts the given body into cell B2, or whichever cell is named, of a second row that is
    // otherwise empty.
    auto inlineCell = [&](const QByteArray &ref, const QByteArray &body) {
        return text(head + "<row r=\"2\"><c r=\"" + ref + "\" t=\"inlineStr\"><is>" + body + "</is></c></row>" + tail);
    };
    const QByteArray longest(32767, 'x');
    // Five bytes for one character: 163835 bytes of markup that still make 32767 characters. The
    // limit has to be applied after references are resolved.
    const QByteArray amps = QByteArray("&amp;").repeated(32767);
    // Shared strings are numbered from 0, so the long string placed between these halves has index
    // 1 and "Третья" has index 2.
    const QByteArray sharedHead = "<sst><si><t>Первая</t></si><si><t>";
    const QByteArray sharedTail = "</t></si><si><t>Третья</t></si></sst>";
    struct Case
    {
        const char *what;
        PartWriter sheet;
        PartWriter shared;
        const char *reason; // empty: read, and the cell B2 holds `length` characters
        int length;
    };
    // The limit applies to the cell as a whole: two runs of 20000 fit separately but make 40000.
    // In the section that ends in "]]]>" the first bracket is content, which makes 32768
    // characters. The bare <c/> takes A2, so the cell after it is B2. An overlong shared string is
    // reported under the cell that uses it, while A2, which uses index 2, is not blamed. A tag's
    // length is limited separately.
    const Case cases[] = {
        {"as long as a cell holds", inlineCell("B2", "<t>" + longest + "</t>"), {}, "", 32767},
        {"one character more", inlineCell("B2", "<t>" + longest + "y</t>"), {}, "ячейка B2 длиннее 32767 символов", 0},
        {"two hundred megabytes inline",
         repeated(head + "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>", 'x', 200LL << 20, "</t></is></c></row>" + tail), {},
         "ячейка B2 длиннее 32767 символов", 0},
        {"runs that pass a cell together",
         inlineCell("B2", "<r><t>" + QByteArray(20000, 'x') + "</t></r><r><t>" + QByteArray(20000, 'y') + "</t></r>"), {},
         "ячейка B2 длиннее 32767 символов", 0},
        {"references count as one character", inlineCell("B2", "<t>" + amps + "</t>"), {}, "", 32767},
        {"references past a cell", inlineCell("B2", "<t>" + amps + "&amp;</t>"), {}, "ячейка B2 длиннее 32767 символов", 0},
        {"a section of character data", inlineCell("B2", "<t><![CDATA[" + longest + "]]></t>"), {}, "", 32767},
        {"a section past a cell", inlineCell("B2", "<t><![CDATA[" + longest + "]]]></t>"), {},
         "ячейка B2 длиннее 32767 символов", 0},
        {"a cell without a reference is named by its place",
         text(head + "<row r=\"2\"><c/><c t=\"inlineStr\"><is><t>" + longest + "z</t></is></c></row>" + tail), {},
         "ячейка B2 длиннее 32767 символов", 0},
        {"a shared string of a cell's length",
         text(head + "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c></row>" + tail),
         text(sharedHead + longest + sharedTail), "", 32767},
        {"two hundred megabytes shared",
         text(head + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>1</v></c></row>" + tail),
         repeated(sharedHead, 'x', 200LL << 20, sharedTail), "ячейка B2 длиннее 32767 символов", 0},
        {"a tag of two megabytes", repeated(head + "<row r=\"2\"><c r=\"B2\" s=\"", '1', 2LL << 20, "\"/></row>" + tail), {},
         "в части xl/worksheets/sheet1.xml тег длиннее 1 МБ", 0},
    };
    for (const Case &c : cases) {
        // Adds the name of the case to each failure message within this pass of the loop.
        SCOPED_TRACE(c.what);
        const QString path = streamedXlsx(dir, QStringLiteral("long%1.xlsx").arg(&c - cases), c.sheet, c.shared);
        QElapsedTimer timer;
        timer.start();
        TImportTable table;
        // The table is assigned inside the lambda, so one read supplies both the message and the
        // cells. This matters for the large parts, and keeps the measured time to a single read.
        const QString failure = failureOf([&] { table = ReadXlsxRows(path); });
        // Size and time are printed for information; no check depends on them.
        std::printf("[ figures ] %s: %lld KB file, read in %lld ms\n", c.what, QFileInfo(path).size() / 1024,
                    timer.elapsed());
        if (*c.reason) {
            EXPECT_EQ(failure, QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + QString::fromUtf8(c.reason));
            // A refused file leaves the table empty, so there are no cells to compare.
            continue;
        }
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(table.cell(1, 1), QStringLiteral("Код"));
        // The length is enough: it shows that a value right at the limit arrives without being
        // cut.
        EXPECT_EQ(table.cell(2, 2).size(), c.length);
    }
}

TEST(ImportReaderTest, SheetCellsWithoutReferencesFollowAndFarColumnsAreLeftOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A row without a number becomes row 1, and a cell without a reference follows the one before
    // it. In row 3 the cell after B3 is therefore C3, although no cell A3 exists.
    const QString path = craftedXlsx(dir, QStringLiteral("cells.xlsx"),
                                     "<row><c t=\"inlineStr\"><is><t>Код</t></is></c><c><v>2</v></c></row>"
                                     "<row r=\"3\"><c r=\"B3\"><v>5</v></c><c><v>6</v></c><c r=\"XFD3\"><v>9</v></c></row>");
    // The second argument is the last column wanted. XFD3 lies in column 16384, so it is left out
    // without an error, while B3 and C3 remain.
    const TImportTable table = ReadXlsxRows(path, 3);
    EXPECT_EQ(table.cell(1, 1), QStringLiteral("Код"));
    EXPECT_EQ(table.cell(1, 2), QStringLiteral("2"));
    EXPECT_EQ(table.cell(3, 2), QStringLiteral("5"));
    EXPECT_EQ(table.cell(3, 3), QStringLiteral("6"));
    EXPECT_EQ(table.cell(3, kSheetMaxColumns), QString());
    // Row 2 is missing from the sheet but still counts, because lastRow is a row number and not
    // the number of rows found.
    EXPECT_EQ(table.lastRow, 3);
    // Without the column limit the same file does give the far cell, so its absence above was due
    // to the limit.
    EXPECT_EQ(ReadXlsxRows(path).cell(3, kSheetMaxColumns), QStringLiteral("9"));
}

TEST(ImportReaderTest, DbfHeaderThatPromisesMoreRecordsIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    {
        DBFHandle dbf = DBFCreate(QFile::encodeName(path).constData());
        ASSERT_TRUE(dbf);
        ASSERT_GE(DBFAddField(dbf, "KOD", FTString, 10, 0), 0);
        // Writing to the record just past the end appends it, so these two calls create records 0
        // and 1.
        DBFWriteStringAttribute(dbf, 0, 0, "A1");
        DBFWriteStringAttribute(dbf, 1, 0, "B2");
        DBFClose(dbf);
    }
    // The untouched file must read well first. Only then can the refusals below be put down to the
    // changed header or the cut.
    ASSERT_EQ(ReadDbfRows(path).rows.size(), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    // A DBF header stores the header length in bytes 8 and 9 and the record length in bytes 10 and
    // 11, low byte first. The casts to uchar keep a byte above 127 from turning negative and
    // spoiling the sum.
    const qsizetype headerLength = uchar(whole[8]) | uchar(whole[9]) << 8;
    const qsizetype recordLength = uchar(whole[10]) | uchar(whole[11]) << 8;
    f.close();
    struct Case
    {
        quint32 count;
        qsizetype size; // bytes kept
        const char *reason;
    };
    // The first count is the largest signed 32-bit number; the second would be -1 if read as
    // signed, and the message must show 4294967295. In the last case the count of 2 is true to the
    // original, but after the header there are one whole record and 3 bytes, so room for 1.
    const Case cases[] = {
        {0x7FFFFFFF, whole.size(), "в заголовке 2147483647 записей, а файл вмещает 2"},
        {0xFFFFFFFF, whole.size(), "в заголовке 4294967295 записей, а файл вмещает 2"},
        // the second record cut short
        {2, headerLength + recordLength + 3, "в заголовке 2 записей, а файл вмещает 1"},
    };
    for (const Case &c : cases) {
        // Works on a copy cut to the wanted size, so each case starts again from the intact bytes.
        QByteArray crafted = whole.left(c.size);
        // The record count occupies bytes 4 to 7, low byte first: a count of 2 is written as 02 00
        // 00 00.
        for (int i = 0; i < 4; ++i)
            crafted[4 + i] = char(c.count >> (8 * i));
        const QString bad = dir.filePath(QStringLiteral("bad%1.dbf").arg(&c - cases));
        writeText(bad, crafted);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureOf([&] { ReadDbfRows(bad); }),
                  QStringLiteral("Не удалось прочитать файл ") + bad + QStringLiteral(": ") + QString::fromUtf8(c.reason));
        // The refusal has to come from comparing the count with the file's size. Going through
        // four billion promised records first would take far longer than two seconds.
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

// The probes run during the reading of a workbook and end the process they run in. That the test
// goes on afterwards shows the reading is done in a process of its own.
TEST(ImportReaderTest, AnOldWorkbookThatBreaksTheReaderFailsWithAMessage)
{
    struct Case
    {
        TXlsReadingProbe probe;
        const char *reason;
    };
    // Death by a signal, from raise or abort, is reported as an interrupted reading. With _exit(0)
    // the child ends normally but without delivering a result, so success can't be judged by the
    // exit code alone, and the message is the shorter one.
    const Case cases[] = {
        {[] { std::raise(SIGSEGV); }, "файл повреждён, его чтение прервано"},
        {[] { std::abort(); }, "файл повреждён, его чтение прервано"},
        {[] { ::_exit(0); }, "файл повреждён"},
    };
    for (const Case &c : cases) {
        // The previous probe is returned and put back before anything is compared, so that later
        // readings in this process are not broken by it. failureOf() catches the expected
        // exception, so the restoring call is reached.
        const TXlsReadingProbe kept = SetXlsReadingProbe(c.probe);
        const QString failure = failureOf([] { ReadXlsRows(sample()); });
        SetXlsReadingProbe(kept);
        EXPECT_EQ(failure, QStringLiteral("Не удалось прочитать файл ") + sample() + QStringLiteral(": ") + QString::fromUtf8(c.reason));
    }
    // data/import_broken.xls is the sample with a few bytes changed: the library reads past a
    // buffer on it (caught by AddressSanitizer, which ends that child); either way it gives
    // rows or the message, and the client goes on reading
    const QString broken = zelmar::testing::sourceDir() + QStringLiteral("/refbooks/tests/data/import_broken.xls");
    const QString failure = failureOf([&] { ReadXlsRows(broken); });
    EXPECT_TRUE(failure.isEmpty() || failure.startsWith(QStringLiteral("Не удалось прочитать файл ") + broken)) << failure.toStdString();
    // A good workbook read right after the broken one shows that the failure left nothing behind
    // in the reader.
    EXPECT_EQ(ReadXlsRows(sample()).cell(2, 2), QStringLiteral("Первый"));
}

TEST(ImportReaderTest, AMissingFileSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The three formats must give the same message for a missing file, rather than whatever each
    // library says about a file it can't open.
    for (const QString &name : {QStringLiteral("none.dbf"), QStringLiteral("none.xls"), QStringLiteral("none.xlsx")}) {
        const QString path = dir.filePath(name);
        const QString failure = failureOf([&] {
            // DBF has a reader of its own, while .xls and .xlsx go through the common function
            // that chooses by extension.
            if (name.endsWith(QLatin1String(".dbf")))
                ReadDbfRows(path);
            else
                ReadSpreadsheetRows(path);
        });
        EXPECT_EQ(failure, QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": файл не существует"));
    }
}
