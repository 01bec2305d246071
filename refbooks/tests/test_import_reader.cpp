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

#include <shapefil.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include <unistd.h>

namespace {

QString sample()
{
    return zelmar::testing::sourceDir() + QStringLiteral("/refbooks/tests/data/import_sample.xls");
}

} // namespace

TEST(ImportReaderTest, OldWorkbookGivesItsCellsAsTexts)
{
    const TImportTable table = ReadXlsRows(sample());
    ASSERT_GE(table.lastRow, 5);
    struct Expected
    {
        int row, column;
        const char *text;
    };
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
    f.write("Kod;Name\r\nA1;Первый\r\n");
    f.close();
    QString message;
    try {
        ReadXlsRows(path);
    } catch (const EFWError &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось прочитать файл ") + path)) << message.toStdString();
}

// Files from outside, written by the test: cell references a sheet cannot hold, DBF headers
// that promise more records than the file has, and files that are not there.
namespace {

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
    const QString parts = dir.filePath(name + QStringLiteral(".parts"));
    writeText(parts + QStringLiteral("/xl/workbook.xml"),
              "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    writeText(parts + QStringLiteral("/xl/worksheets/sheet1.xml"),
              "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>");
    const QString path = dir.filePath(name);
    ZipFiles(path, parts, QStringLiteral("*"), QString(), true);
    return path;
}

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
        const QString path = craftedXlsx(dir, QStringLiteral("c%1.xlsx").arg(&c - cases), c.data);
        const QString reason = QString::fromUtf8(c.reason);
        const QString failure = failureOf([&] { ReadXlsxRows(path); });
        if (reason.isEmpty()) {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            const TImportTable table = ReadXlsxRows(path);
            EXPECT_EQ(table.cell(kSheetMaxRows, kSheetMaxColumns), QStringLiteral("7"));
            EXPECT_EQ(table.cells.size(), 1);
        } else {
            EXPECT_EQ(failure, QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + reason);
        }
    }
}

TEST(ImportReaderTest, SheetCellsWithoutReferencesFollowAndFarColumnsAreLeftOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = craftedXlsx(dir, QStringLiteral("cells.xlsx"),
                                     "<row><c t=\"inlineStr\"><is><t>Код</t></is></c><c><v>2</v></c></row>"
                                     "<row r=\"3\"><c r=\"B3\"><v>5</v></c><c><v>6</v></c><c r=\"XFD3\"><v>9</v></c></row>");
    const TImportTable table = ReadXlsxRows(path, 3);
    EXPECT_EQ(table.cell(1, 1), QStringLiteral("Код"));
    EXPECT_EQ(table.cell(1, 2), QStringLiteral("2"));
    EXPECT_EQ(table.cell(3, 2), QStringLiteral("5"));
    EXPECT_EQ(table.cell(3, 3), QStringLiteral("6"));
    EXPECT_EQ(table.cell(3, kSheetMaxColumns), QString());
    EXPECT_EQ(table.lastRow, 3);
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
        DBFWriteStringAttribute(dbf, 0, 0, "A1");
        DBFWriteStringAttribute(dbf, 1, 0, "B2");
        DBFClose(dbf);
    }
    ASSERT_EQ(ReadDbfRows(path).rows.size(), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    const qsizetype headerLength = uchar(whole[8]) | uchar(whole[9]) << 8;
    const qsizetype recordLength = uchar(whole[10]) | uchar(whole[11]) << 8;
    f.close();
    struct Case
    {
        quint32 count;
        qsizetype size; // bytes kept
        const char *reason;
    };
    const Case cases[] = {
        {0x7FFFFFFF, whole.size(), "в заголовке 2147483647 записей, а файл вмещает 2"},
        {0xFFFFFFFF, whole.size(), "в заголовке 4294967295 записей, а файл вмещает 2"},
        // the second record cut short
        {2, headerLength + recordLength + 3, "в заголовке 2 записей, а файл вмещает 1"},
    };
    for (const Case &c : cases) {
        QByteArray crafted = whole.left(c.size);
        for (int i = 0; i < 4; ++i)
            crafted[4 + i] = char(c.count >> (8 * i));
        const QString bad = dir.filePath(QStringLiteral("bad%1.dbf").arg(&c - cases));
        writeText(bad, crafted);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(failureOf([&] { ReadDbfRows(bad); }),
                  QStringLiteral("Не удалось прочитать файл ") + bad + QStringLiteral(": ") + QString::fromUtf8(c.reason));
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST(ImportReaderTest, AnOldWorkbookThatBreaksTheReaderFailsWithAMessage)
{
    struct Case
    {
        TXlsReadingProbe probe;
        const char *reason;
    };
    const Case cases[] = {
        {[] { std::raise(SIGSEGV); }, "файл повреждён, его чтение прервано"},
        {[] { std::abort(); }, "файл повреждён, его чтение прервано"},
        {[] { ::_exit(0); }, "файл повреждён"},
    };
    for (const Case &c : cases) {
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
    EXPECT_EQ(ReadXlsRows(sample()).cell(2, 2), QStringLiteral("Первый"));
}

TEST(ImportReaderTest, AMissingFileSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &name : {QStringLiteral("none.dbf"), QStringLiteral("none.xls"), QStringLiteral("none.xlsx")}) {
        const QString path = dir.filePath(name);
        const QString failure = failureOf([&] {
            if (name.endsWith(QLatin1String(".dbf")))
                ReadDbfRows(path);
            else
                ReadSpreadsheetRows(path);
        });
        EXPECT_EQ(failure, QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": файл не существует"));
    }
}
