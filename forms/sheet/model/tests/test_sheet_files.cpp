// Tests of the workbook's files: a round trip through .xlsx, and loads that fail.
#include <forms/sheet/model/sheet_workbook.h>
#include <core/base/fw_exceptions.h>
#include <core/system/sys_xlsx.h>
#include <refbooks/sprstd_import_reader.h>
#include <testing/zelmar_test.h>

#include <QDir>
#include <QFile>

namespace {

using zelmar::testing::TempFolder;

// A sheet with values, formulas, a date format, a bold font and a thick red border, and a
// second sheet with a merge.
void fillBook(TSheetWorkbook &book)
{
    // This comes first because the later calls on sheet 1 need that sheet to exist. It keeps its
    // generated name, while sheet 0 gets a Cyrillic one to carry through the file.
    book.SetSheetCount(2);
    book.SetSheetName(0, QStringLiteral("Цены"));
    // Column comes before row and both count from 0, so (2, 4) is C5 and (3, 4) is D5. The sum in
    // E5 is 120 + 30.5 = 150.5.
    book.SetCellText(2, 4, QStringLiteral("120"));
    book.SetCellText(3, 4, QStringLiteral("30.5"));
    book.SetCellText(4, 4, QStringLiteral("=C5+D5"));
    book.SetCellText(0, 0, QStringLiteral("Номер"));
    // This formula and the next give a boolean and a text, so the round trip covers formula
    // results of each kind, not numbers alone.
    book.SetCellText(0, 1, QStringLiteral("=C5>100"));
    book.SetCellText(0, 2, QStringLiteral("=\"a\"&\"b\""));
    book.SetCellText(1, 1, QStringLiteral("TRUE"));
    // Entered as a plain number. The date format on the next line is what makes it a date: day
    // 45458 counted from 30.12.1899 is 15.06.2024.
    book.SetCellText(5, 5, QStringLiteral("45458"));
    book.SetNumberFormat(5, 5, TSheetNumberFormat{0, QStringLiteral("dd.mm.yyyy")});
    book.SetNumberFormat(4, 4, 2);
    TSheetFont bold;
    bold.bold = true;
    bold.size = 14;
    bold.name = QStringLiteral("Arial");
    book.SetFont(0, 0, bold);
    book.SetAlignment(0, 0, TSheetAlignment::Center);
    book.SetBorders(QRect(2, 4, 1, 1), TSheetBorder{TSheetLineStyle::Thick, kSheetRed});
    // Only one edge of D5 is set, so the test can tell an edge that was written from one that must
    // stay None.
    book.SetBorder(3, 4, TSheetEdge::Bottom, TSheetBorder{TSheetLineStyle::Thin, kSheetGreen});
    // Merge has no sheet parameter and works on the active sheet, so the second sheet is made
    // active for these lines and the first one again afterwards.
    book.SetActiveSheetIndex(1);
    book.SetCellText(0, 0, QStringLiteral("merged"));
    // The rectangle is x, y, width, height: columns A to C, rows 1 and 2. The text in A1 survives
    // because a merge keeps the value of its top left cell.
    book.Merge(QRect(0, 0, 3, 2));
    book.SetActiveSheetIndex(0);
}

TEST(SheetFiles, XlsxRoundTripKeepsValuesFormulasAndFormats)
{
    TempFolder dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    TSheetWorkbook book;
    fillBook(book);
    book.SaveToFile(path);

    TSheetWorkbook loaded;
    // Gives the target a cell that the file does not have, and an undo step. The checks for a
    // blank J10 and for no undo would prove nothing on a fresh workbook.
    loaded.SetCellText(9, 9, QStringLiteral("old"));
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.SheetCount(), 2);
    EXPECT_EQ(loaded.SheetName(0), QStringLiteral("Цены"));
    EXPECT_TRUE(loaded.Cell(9, 9).isBlank());
    EXPECT_FALSE(loaded.CanUndo());
    EXPECT_EQ(loaded.Value(2, 4), QVariant(120.0));
    EXPECT_EQ(loaded.Cell(4, 4).formula, QStringLiteral("=C5+D5"));
    // The stored value is 150.5. The second decimal comes from built-in format 2 ("0.00"), so this
    // checks the value and its format together.
    EXPECT_EQ(loaded.Text(4, 4), QStringLiteral("150.50"));
    EXPECT_EQ(loaded.Value(0, 1), QVariant(true));
    EXPECT_EQ(loaded.Value(0, 2), QVariant(QStringLiteral("ab")));
    EXPECT_EQ(loaded.Value(1, 1), QVariant(true));
    EXPECT_EQ(loaded.Text(0, 0), QStringLiteral("Номер"));
    const TSheetCell date = loaded.Cell(5, 5);
    // The kind has to come back as Date, though the cell began as a typed number.
    EXPECT_EQ(date.kind, TSheetValueKind::Date);
    EXPECT_EQ(date.format.code, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(loaded.Text(5, 5), QStringLiteral("15.06.2024"));
    const TSheetCell title = loaded.Cell(0, 0);
    EXPECT_TRUE(title.font.bold);
    EXPECT_FALSE(title.font.italic);
    EXPECT_EQ(title.font.size, 14);
    EXPECT_EQ(title.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(title.alignment, TSheetAlignment::Center);
    const TSheetCell framed = loaded.Cell(2, 4);
    for (const TSheetBorder &b : framed.borders) {
        EXPECT_EQ(b.style, TSheetLineStyle::Thick);
        EXPECT_EQ(b.colorIndex, kSheetRed);
    }
    const TSheetCell underlined = loaded.Cell(3, 4);
    EXPECT_EQ(underlined.borders[int(TSheetEdge::Bottom)].style, TSheetLineStyle::Thin);
    EXPECT_EQ(underlined.borders[int(TSheetEdge::Bottom)].colorIndex, kSheetGreen);
    EXPECT_EQ(underlined.borders[int(TSheetEdge::Top)].style, TSheetLineStyle::None);
    loaded.SetActiveSheetIndex(1);
    // Asks from C2, the bottom right cell of the merge, and expects the whole rectangle.
    // MergedArea looks at the active sheet, hence the switch just before.
    EXPECT_EQ(loaded.MergedArea(2, 1), QRect(0, 0, 3, 2));
    EXPECT_EQ(loaded.Text(0, 0), QStringLiteral("merged"));
    // the rows reader of the import definitions still reads the first sheet as texts
    const TImportTable rows = ReadXlsxRows(path);
    // This reader counts from 1 and takes the row first, so (5, 3) is the same C5 that the
    // workbook calls (2, 4). The number arrives as text.
    EXPECT_EQ(rows.cell(5, 3), QStringLiteral("120"));
    EXPECT_EQ(rows.cell(1, 1), QStringLiteral("Номер"));
}

TEST(SheetFiles, AFailedLoadLeavesTheWorkbookAsItWas)
{
    TempFolder dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    // The first four bytes are the signature of a zip entry, the container of .xlsx, so the file
    // looks right at its start and fails further in.
    zelmar::testing::writeFile(broken, "PK\x03\x04 not really a workbook");
    const QString brokenXls = dir.filePath(QStringLiteral("broken.xls"));
    zelmar::testing::writeFile(brokenXls, "not a workbook either");
    // The extension chooses the reader, so the list covers a file that does not exist and a
    // damaged one for each format.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.xlsx")), broken, brokenXls}) {
        TSheetWorkbook book;
        // A formula leaves both a calculated value and an undo step, and both must outlive the
        // failed load.
        book.SetCellText(1, 1, QStringLiteral("=2*3"));
        try {
            book.LoadFromFile(path);
            // Reached only when the load did not throw. ADD_FAILURE records the path and lets the
            // loop go on to the remaining files.
            ADD_FAILURE() << path.toStdString();
        } catch (const EFWError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось прочитать файл "))) << e.message().toStdString();
        }
        EXPECT_EQ(book.Value(1, 1), QVariant(6.0));
        // A successful load leaves nothing to undo, so a step still here shows that the history
        // was not cleared before the failure.
        EXPECT_TRUE(book.CanUndo());
    }
}

TEST(SheetFiles, SavingIntoAMissingFolderFailsAndLeavesNoFile)
{
    TempFolder dir;
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("1"));
    // The parent folders do not exist, and saving is expected to throw.
    EXPECT_THROW(book.SaveToFile(dir.filePath(QStringLiteral("no/such/book.xlsx"))), EFWError);
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    book.SaveToFile(path);
    // The list must hold the finished book alone, which also shows that no temporary file stayed
    // behind after the rename. QDir::Files lists files only, so folders would not appear here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.xlsx")});
}

} // namespace

namespace {

// The committed old-format workbook of the import definitions, read whole with its types.
TEST(SheetFilesOld, XlsLoadsWithTypes)
{
    TSheetWorkbook book;
    book.LoadFromFile(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/tests/data/import_sample.xls"));
    ASSERT_GE(book.SheetCount(), 1);
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("Kod"));
    EXPECT_EQ(book.Text(1, 2), QStringLiteral("Второй, с запятой"));
    EXPECT_EQ(book.Cell(2, 1).kind, TSheetValueKind::Number);
    // 12.5 in C2 and -3 in C3 cover a fraction and a negative number, both expected as doubles.
    EXPECT_EQ(book.Value(2, 1), QVariant(12.5));
    EXPECT_EQ(book.Value(2, 2), QVariant(-3.0));
    EXPECT_TRUE(book.Cell(0, 3).isBlank());
}

} // namespace

namespace {

// Writes a workbook of `sheets` sheets and `cells` numbers on the first, by the writing library
// alone (the workbook itself refuses to hold so many).
QString writeLargeBook(const TempFolder &dir, int sheets, int cells)
{
    const XlsxApi &api = xlsxApi();
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    // The library takes a byte path, so the name is encoded as the file system expects. The
    // temporary array lives until the call returns.
    lxw_workbook *wb = api.workbookNew(QFile::encodeName(path).constData());
    for (int s = 0; s < sheets; ++s) {
        lxw_worksheet *ws = api.addWorksheet(wb, nullptr);
        // The test of s keeps every sheet but the first empty. With 100 numbers to a row, 1000001
        // cells end in row index 10000, far inside the row limit, so only the cell count is
        // exceeded.
        for (int i = 0; s == 0 && i < cells; ++i)
            api.writeNumber(ws, lxw_row_t(i / 100), lxw_col_t(i % 100), 1, nullptr);
    }
    // Closing is what writes the file, so the path is usable only after it. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(api.close(wb), LXW_NO_ERROR);
    return path;
}

TEST(SheetFilesLimits, BooksPastTheLimitsFailToLoad)
{
    // Stops the test when the writing library did not load, since writeLargeBook calls straight
    // into it.
    ASSERT_TRUE(xlsxApi().loaded()) << xlsxApi().error.toStdString();
    // Each case goes one past a single limit and stays well within the other, so the reason in the
    // message shows which check refused the book.
    const struct
    {
        int sheets, cells;
        const char *reason;
    } cases[] = {
        {256, 1, "в книге больше 255 листов"},
        {1, 1000001, "в книге больше 1000000 заполненных ячеек"},
    };
    for (const auto &c : cases) {
        // A folder for each case, because writeLargeBook uses the same file name every time.
        TempFolder dir;
        const QString path = writeLargeBook(dir, c.sheets, c.cells);
        TSheetWorkbook book;
        book.SetCellText(0, 0, QStringLiteral("kept"));
        try {
            book.LoadFromFile(path);
            ADD_FAILURE() << c.reason;
        } catch (const EFWError &e) {
            // The whole message is compared, so the prefix, the path and the reason must all match
            // exactly.
            EXPECT_EQ(e.message(), QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ")
                                       + QString::fromUtf8(c.reason));
        }
        EXPECT_EQ(book.SheetCount(), 1);
        EXPECT_EQ(book.Text(0, 0), QStringLiteral("kept"));
    }
    // at the limits the book loads
    TempFolder dir;
    TSheetWorkbook book;
    // 255 sheets is exactly the most allowed. The 1000 numbers fill ten rows of the first sheet.
    book.LoadFromFile(writeLargeBook(dir, 255, 1000));
    EXPECT_EQ(book.SheetCount(), 255);
    EXPECT_EQ(book.Sheet(0).cells.size(), 1000);
}

} // namespace
