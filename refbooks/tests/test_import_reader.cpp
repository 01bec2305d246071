// Reading an old-format (.xls) workbook for the import definitions. The fixture
// data/import_sample.xls was written by gnumeric's ssconvert 1.12.55 from data/import_sample.txt
// (tab-separated, UTF-8): a heading row, two rows, an empty row and one more row.
#include <refbooks/sprstd_import_reader.h>

#include <core/base/fw_exceptions.h>

#include <testing/zelmar_test.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString sample()
{
    return zelmar::testing::sourceDir() + QStringLiteral("/refbooks/tests/data/import_sample.xls");
}

} // namespace

TEST(ImportReaderTest, OldWorkbookGivesItsCellsAsTexts)
{
    const TImportTable table = ReadXlsRows(sample());
    ASSERT_GE(table.rows.size(), 5);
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
    EXPECT_EQ(ReadSpreadsheetRows(sample()).rows, table.rows);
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
