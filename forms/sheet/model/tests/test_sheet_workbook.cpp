// Tests of the workbook's edits: names of columns, undo history, clipboard, inserts and
// deletes with their formulas, sort, merges and the cell limit.
#include <forms/sheet/model/sheet_workbook.h>
#include <core/base/fw_exceptions.h>
#include <testing/zelmar_test.h>

#include <QSignalSpy>

namespace {

// Runs a workbook through its edits and checks cells, formulas, undo state and limits after them.
// Cells are addressed as zero-based (column, row), so (0, 1) is A2, and areas as QRect(column,
// row, width, height). Tests that need a workbook build their own, so no state passes between
// them; inside a test the steps build on each other and their order matters. Text() gives the text
// as shown, Value() the computed value and Cell() the stored content with its formula and format.
TEST(SheetColumns, NamesAndIndexes)
{
    const struct
    {
        int index;
        const char *name;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto &c : cases) {
        // Letters count from A = 1 in base 26: AA is 1*26 + 1 = 27, which is index 26. The cases
        // sit where the name gains a letter and at the last column, XFD.
        EXPECT_EQ(SheetColumnName(c.index), QLatin1String(c.name));
        EXPECT_EQ(SheetColumnIndex(QLatin1String(c.name)), c.index);
    }
    EXPECT_EQ(SheetColumnIndex(QStringLiteral("ab")), 27);
    // XFE would be index 16384, one past the last column. A cell name and an empty string are no
    // column names either, and give -1 too.
    EXPECT_EQ(SheetColumnIndex(QStringLiteral("XFE")), -1);
    EXPECT_EQ(SheetColumnIndex(QStringLiteral("A1")), -1);
    EXPECT_EQ(SheetColumnIndex(QString()), -1);
    // Index 100 is the 101st column, 3*26 + 23, hence C and W; the row number is counted from one.
    EXPECT_EQ(SheetCellName(100, 100), QStringLiteral("CW101"));
}

TEST(SheetUndo, UndoAndRedoAnEdit)
{
    TSheetWorkbook book;
    EXPECT_FALSE(book.HasChanges());
    book.SetCellText(0, 0, QStringLiteral("1"));
    book.SetCellText(0, 1, QStringLiteral("=A1*2"));
    book.SetCellText(0, 0, QStringLiteral("5"));
    EXPECT_TRUE(book.HasChanges());
    EXPECT_EQ(book.Value(0, 1), QVariant(10.0));
    // The step back puts 1 into A1 again, and the dependent A2 is recomputed to 1*2 = 2.
    book.Undo();
    EXPECT_EQ(book.Value(0, 0), QVariant(1.0));
    EXPECT_EQ(book.Value(0, 1), QVariant(2.0));
    book.Redo();
    EXPECT_EQ(book.Value(0, 1), QVariant(10.0));
    // Three edits take three undos, newest first: the 5 in A1, the formula in A2, then the 1 in
    // A1.
    book.Undo();
    book.Undo();
    EXPECT_TRUE(book.Cell(0, 1).isBlank());
    book.Undo();
    EXPECT_TRUE(book.Cell(0, 0).isBlank());
    EXPECT_FALSE(book.CanUndo());
    EXPECT_TRUE(book.CanRedo());
    book.SetCellText(3, 3, QStringLiteral("x")); // a new edit drops what could be redone
    EXPECT_FALSE(book.CanRedo());
    // Clearing the history also makes the present state the unchanged one, so HasChanges() turns
    // false although the cells are kept.
    book.ClearUndo();
    EXPECT_FALSE(book.HasChanges());
    EXPECT_FALSE(book.CanUndo());
}

TEST(SheetUndo, ScratchWritesUnderSuspendedUndoLeaveNoStep)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("3"));
    book.ClearUndo();
    book.SuspendUndo();
    book.SuspendUndo(); // nested
    book.SetNumberFormat(100, 100, 2);
    book.SetCellText(100, 100, QStringLiteral("= A1*2"));
    // Suspensions are counted: this ends only the inner one, so the next write is still not
    // recorded.
    book.ResumeUndo();
    book.SetCellText(100, 100, QStringLiteral("= A1*3"));
    book.ResumeUndo();
    // The second formula won, 3*3, and the two decimals set before it survived the change of text.
    EXPECT_EQ(book.Text(100, 100), QStringLiteral("9.00"));
    EXPECT_FALSE(book.CanUndo());
    EXPECT_FALSE(book.HasChanges());
    book.SetCellText(0, 0, QStringLiteral("4")); // recorded again
    EXPECT_TRUE(book.CanUndo());
    // Scratch cells stay live after recording resumes: the recorded edit of A1 recomputes this one
    // to 4*3.
    EXPECT_EQ(book.Text(100, 100), QStringLiteral("12.00"));
}

TEST(SheetUndo, FormatsAndStructureAreUndone)
{
    TSheetWorkbook book;
    book.SetCellText(0, 4, QStringLiteral("1"));
    // Covers A5 and B5. B5 holds no text, so its border alone makes it a cell that is not blank.
    book.SetBorders(QRect(0, 4, 2, 1), TSheetBorder{TSheetLineStyle::Thick, kSheetRed});
    EXPECT_EQ(book.Cell(1, 4).borders[int(TSheetEdge::Top)].colorIndex, kSheetRed);
    book.InsertRows(0);
    EXPECT_EQ(book.Value(0, 5), QVariant(1.0));
    // The first undo takes back the inserted row and moves the 1 from row index 5 to 4; the second
    // removes the borders, which leaves B5 blank again.
    book.Undo();
    EXPECT_EQ(book.Value(0, 4), QVariant(1.0));
    book.Undo();
    EXPECT_EQ(book.Cell(1, 4).borders[int(TSheetEdge::Top)].style, TSheetLineStyle::None);
    EXPECT_TRUE(book.Cell(1, 4).isBlank());
}

TEST(SheetLock, NestedUpdateLockSendsOneChangeAtTheEnd)
{
    TSheetWorkbook book;
    QSignalSpy changed(&book, &TSheetWorkbook::Changed);
    book.BeginUpdate();
    book.BeginUpdate();
    book.SetCellText(0, 0, QStringLiteral("1"));
    book.EndUpdate();
    book.SetCellText(0, 1, QStringLiteral("2"));
    // The inner EndUpdate() sent nothing, because the outer lock still holds; both edits are
    // reported by one signal when the last lock goes.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(book.IsUpdating());
    book.EndUpdate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(book.IsUpdating());
}

TEST(SheetStructure, InsertingARowMovesTheReferences)
{
    TSheetWorkbook book;
    book.SetCellText(2, 4, QStringLiteral("7"));      // C5
    book.SetCellText(0, 9, QStringLiteral("=C5"));    // A10
    book.SetCellText(1, 9, QStringLiteral("=$C$5*2+SUM(C1:C5)+C3"));
    book.SetCellText(1, 10, QStringLiteral("=\"C5\"&C5"));
    book.InsertRows(3); // a new row 4
    // The formulas themselves moved from row index 9 to 10. References to row 5 now name row 6,
    // absolute ones too, and the range grows because only its end moved; C3 lies above the new row
    // and stays.
    EXPECT_EQ(book.Cell(0, 10).formula, QStringLiteral("=C6"));
    EXPECT_EQ(book.Cell(1, 10).formula, QStringLiteral("=$C$6*2+SUM(C1:C6)+C3"));
    EXPECT_EQ(book.Cell(1, 11).formula, QStringLiteral("=\"C5\"&C6")); // texts stay
    EXPECT_EQ(book.Value(0, 10), QVariant(7.0));
    EXPECT_TRUE(book.Cell(2, 4).isBlank());
}

TEST(SheetStructure, InsertAndDeleteCellsWithAShift)
{
    TSheetWorkbook book;
    book.SetCellText(1, 1, QStringLiteral("1")); // B2
    book.SetCellText(2, 1, QStringLiteral("2")); // C2
    book.SetCellText(0, 0, QStringLiteral("=B2+C2"));
    book.InsertCells(QRect(1, 1, 1, 1), TSheetShift::Right); // B2 moves to C2, C2 to D2
    // Both references follow their cells one column to the right, so the sum is still 1 + 2.
    EXPECT_EQ(book.Cell(0, 0).formula, QStringLiteral("=C2+D2"));
    EXPECT_EQ(book.Value(0, 0), QVariant(3.0));
    book.DeleteCells(QRect(2, 1, 1, 1), TSheetShift::Left); // C2 goes, D2 comes back to C2
    // The reference to the deleted cell is lost for good, while the one to D2 follows its cell
    // back to C2. The error in one operand becomes the result of the whole formula.
    EXPECT_EQ(book.Cell(0, 0).formula, QStringLiteral("=#REF!+C2"));
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("#REF!"));
    EXPECT_EQ(book.Value(2, 1), QVariant(2.0));
    book.SetCellText(0, 5, QStringLiteral("=C2"));
    book.DeleteRows(0);
    // Deleting the first row moves the formula from A6 to A5 and its target from C2 to C1.
    EXPECT_EQ(book.Cell(0, 4).formula, QStringLiteral("=C1"));
    EXPECT_EQ(book.Value(0, 4), QVariant(2.0));
    // nothing is pushed past the sheet's edge
    book.SetCellText(0, kSheetMaxRowIndex, QStringLiteral("end"));
    // The insert would drop the filled last row, so it is refused as a whole and that text stays
    // where it was.
    EXPECT_THROW(book.InsertRows(0), EFWError);
    EXPECT_EQ(book.Text(0, kSheetMaxRowIndex), QStringLiteral("end"));
}

TEST(SheetClipboard, CopyPasteMovesRelativeReferences)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("1"));
    book.SetCellText(0, 1, QStringLiteral("2"));
    book.SetCellText(1, 0, QStringLiteral("=A1*10+$A$1"));
    book.SetNumberFormat(1, 0, 2);
    book.Copy(QRect(1, 0, 1, 1));
    book.Paste(1, 1);
    // The paste lands one row lower, so the relative A1 becomes A2 and $A$1 stays: 2*10 + 1 = 21.
    // The number format travels with the cell.
    EXPECT_EQ(book.Cell(1, 1).formula, QStringLiteral("=A2*10+$A$1"));
    EXPECT_EQ(book.Text(1, 1), QStringLiteral("21.00"));
    book.Cut(QRect(0, 0, 1, 2));
    book.Paste(3, 0);
    EXPECT_TRUE(book.Cell(0, 0).isBlank());
    EXPECT_EQ(book.Value(3, 1), QVariant(2.0));
    // Pasting a cut empties its source and uses up the clip; a second paste would have nothing to
    // insert.
    EXPECT_FALSE(book.HasClip());
    EXPECT_EQ(book.CopyText(QRect(3, 0, 1, 2)), QStringLiteral("1\n2"));
}

TEST(SheetClipboard, TabSeparatedText)
{
    TSheetWorkbook book;
    book.PasteText(1, 1, QStringLiteral("a\t1\r\nb\t=C2*2\r\n"));
    EXPECT_EQ(book.Text(1, 1), QStringLiteral("a"));
    EXPECT_EQ(book.Value(2, 1), QVariant(1.0));
    // Pasted text is entered as typed: the formula lands in C3 and still refers to C2, without the
    // shift that Paste() applies.
    EXPECT_EQ(book.Value(2, 2), QVariant(2.0));
    // Copied text holds results rather than formulas, with a plain line feed between rows.
    EXPECT_EQ(book.CopyText(QRect(1, 1, 2, 2)), QStringLiteral("a\t1\nb\t2"));
    book.Undo(); // one step
    EXPECT_TRUE(book.Cell(1, 1).isBlank());
}

TEST(SheetStructure, SortOrdersRowsByAColumn)
{
    TSheetWorkbook book;
    const char *keys[] = {"30", "b", "", "10", "A", "20"};
    for (int r = 0; r < 6; ++r) {
        book.SetCellText(0, r, QString::number(r));
        book.SetCellText(1, r, QLatin1String(keys[r]));
    }
    // Column 0 keeps each row's first position, which shows that whole rows move together. Numbers
    // come first by value, then texts without regard to case, then blanks.
    book.Sort(QRect(0, 0, 2, 6), 1);
    QStringList order;
    for (int r = 0; r < 6; ++r)
        order << book.Text(0, r) + u':' + book.Text(1, r);
    EXPECT_EQ(order.join(u' '), QStringLiteral("3:10 5:20 0:30 4:A 1:b 2:"));
    // Descending order turns the keys around, but the blank still comes last.
    book.Sort(QRect(0, 0, 2, 6), 1, false);
    EXPECT_EQ(book.Text(1, 0), QStringLiteral("b"));
    EXPECT_EQ(book.Text(1, 5), QString());
}

TEST(SheetStructure, MergeAndSplit)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("top"));
    book.SetCellText(1, 1, QStringLiteral("gone"));
    book.Merge(QRect(0, 0, 2, 2));
    // Any cell of a merged area leads to the whole area; only the top left cell keeps its content.
    EXPECT_EQ(book.MergedArea(1, 1), QRect(0, 0, 2, 2));
    EXPECT_TRUE(book.Cell(1, 1).isBlank());
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("top"));
    // Naming one cell inside the merged area is enough to split all of it.
    book.Split(QRect(1, 1, 1, 1));
    EXPECT_TRUE(book.MergedArea(0, 0).isNull());
    book.Undo();
    EXPECT_EQ(book.MergedArea(1, 1), QRect(0, 0, 2, 2));
}

TEST(SheetSheets, CountNamesAndActiveSheet)
{
    TSheetWorkbook book;
    book.SetSheetCount(3);
    EXPECT_EQ(book.SheetName(2), QStringLiteral("Лист3"));
    book.SetActiveSheetIndex(2);
    book.SetCellText(0, 0, QStringLiteral("x"));
    book.SetSelection(QRect(1, 2, 3, 4));
    EXPECT_EQ(book.Sheet(2).cells.size(), 1);
    EXPECT_EQ(book.Selection(), QRect(1, 2, 3, 4));
    book.SetActiveSheetIndex(0);
    // Each sheet keeps its own selection; the first sheet still has its initial A1.
    EXPECT_EQ(book.Selection(), QRect(0, 0, 1, 1));
    // Names must differ by more than case, and the first sheet already has this one.
    EXPECT_THROW(book.SetSheetName(1, QStringLiteral("лист1")), EFWError);
    book.SetSheetCount(1);
    EXPECT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.ActiveSheetIndex(), 0);
    // Too large a count is cut to the limit instead of being refused.
    book.SetSheetCount(1000);
    EXPECT_EQ(book.SheetCount(), kWorkbookMaxSheets);
}

TEST(SheetLimits, NoMoreThanAMillionFilledCells)
{
    TSheetWorkbook book;
    QList<TSheetData> sheets(1);
    sheets[0].name = QStringLiteral("big");
    TSheetCell cell;
    cell.kind = TSheetValueKind::Number;
    cell.value = 1.0;
    for (int i = 0; i < kWorkbookMaxCells; ++i)
        sheets[0].cells.insert(TSheetData::key(i % 1000, i / 1000), cell);
    // The sheet holds exactly the permitted number of cells, 1000 to a row, which is still
    // accepted.
    book.ReplaceSheets(std::move(sheets));
    // Column 2000 lies outside the filled block, so this would be a new cell and one too many.
    EXPECT_THROW(book.SetCellText(2000, 0, QStringLiteral("1")), EFWError);
    EXPECT_TRUE(book.Cell(2000, 0).isBlank());
    book.SetCellText(0, 0, QStringLiteral("5")); // an existing cell may change
    EXPECT_EQ(book.Value(0, 0), QVariant(5.0));
    book.SetCellText(1, 0, QStringLiteral("kept"));
    // a load one cell past the limit (the full sheet shared, not copied) changes nothing
    QList<TSheetData> more{book.Sheet(0), TSheetData()};
    more[1].name = QStringLiteral("one");
    // The limit counts the cells of all sheets together, so one cell on a second sheet is enough
    // to exceed it.
    more[1].cells.insert(0, cell);
    EXPECT_THROW(book.ReplaceSheets(std::move(more)), EFWError);
    EXPECT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.Text(1, 0), QStringLiteral("kept"));
}

} // namespace
