// The sheet widget offscreen: headers, formats and borders on screen, selection by mouse and
// keys mirrored into the workbook, in-place editing, merges and sheet tabs.
#include <forms/sheet/model/sheet_workbook.h>
#include <forms/sheet/sheet_view.h>
#include <testing/zelmar_test.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabBar>
#include <QtTest>

// Drives a TSheetView over a TSheetWorkbook in an exposed window and checks both directions: input
// on the widget must reach the workbook, and changes in the workbook must show in the model, table
// and tab bar. Each test makes its own workbook and view, so no state passes between tests. The
// workbook is built before the view that takes its address and therefore outlives it. Workbook
// calls take column then row, while model indexes and table spans take row then column, so the
// same cell appears with its numbers swapped.
class TstSheetView : public QObject
{
    Q_OBJECT

private:
    // C5 = 120 with two decimals, bold A1, a thick red frame round C5, B7:C8 merged, two sheets.
    static void fill(TSheetWorkbook &book)
    {
        // The second sheet has to exist before index 1 can be named.
        book.SetSheetCount(2);
        book.SetSheetName(1, QStringLiteral("Цены"));
        book.SetCellText(0, 0, QStringLiteral("Тип номера"));
        TSheetFont bold;
        bold.bold = true;
        book.SetFont(0, 0, bold);
        // Column 2, row 4, both counted from zero, is C5.
        book.SetCellText(2, 4, QStringLiteral("120"));
        book.SetNumberFormat(2, 4, 2);
        // D5 gets no number format, so it shows 240 where C5 shows 120.00.
        book.SetCellText(3, 4, QStringLiteral("=C5*2"));
        book.SetBorders(QRect(2, 4, 1, 1), TSheetBorder{TSheetLineStyle::Thick, kSheetRed});
        book.SetCellText(1, 6, QStringLiteral("merged"));
        // A cell rectangle is left column, top row, width and height: (1, 6, 2, 2) covers columns
        // B to C and rows 7 to 8.
        book.Merge(QRect(1, 6, 2, 2));
        // With the setup steps dropped, CanUndo() in the typing test can come true only through
        // the edit made there.
        book.ClearUndo();
    }

    // Mouse positions and pixel checks need a laid-out, painted window, so tests stop when this
    // answers false. The fixed size keeps the clicked cells inside the viewport.
    static bool shown(TSheetView &view)
    {
        view.resize(700, 400);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    // Counts the page objects in the raw file. The final [^s] leaves out the page tree node:
    // "/Type /Page" followed by a line break counts, "/Type /Pages" does not. Latin-1 maps each
    // byte to one character, so binary streams do not upset the search.
    static int pdfPages(const QString &path)
    {
        const QByteArray pdf = zelmar::testing::readFile(path);
        return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }

    // The point is in viewport coordinates, so clicks must be sent to the viewport and not to the
    // table around it.
    static QPoint cellCentre(TSheetView &view, int column, int row)
    {
        return view.Table()->visualRect(view.Model()->index(row, column)).center();
    }

private Q_SLOTS:
    void showsHeadersFormatsBordersAndMerges()
    {
        TSheetWorkbook book;
        fill(book);
        TSheetView view(&book);
        QVERIFY(shown(view));
        QTableView *table = view.Table();
        QCOMPARE(view.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A"));
        // Sections 0 to 25 take the letters A to Z, so 26 is the first with two letters.
        QCOMPARE(view.Model()->headerData(26, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("AA"));
        QCOMPARE(view.Model()->headerData(4, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("5"));
        QCOMPARE(view.Model()->index(4, 2).data().toString(), QStringLiteral("120.00"));
        QCOMPARE(view.Model()->index(4, 3).data().toString(), QStringLiteral("240"));
        QVERIFY(view.Model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        // The spans are read at the top left cell of the merge, B7, which is row 6 and column 1.
        QCOMPARE(table->rowSpan(6, 1), 2);
        QCOMPARE(table->columnSpan(6, 1), 2);
        QCOMPARE(view.Tabs()->count(), 2);
        QCOMPARE(view.Tabs()->tabText(1), QStringLiteral("Цены"));
        // the red frame is on screen, the cell beside it has none
        const QImage shot = table->viewport()->grab().toImage();
        const QRect framed = table->visualRect(view.Model()->index(4, 2));
        // visualRect() answers logical pixels and the image holds device pixels: at a ratio of 2
        // the point (10, 20) is found at (20, 40).
        const qreal ratio = shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(QPoint(framed.left() + 1, framed.center().y()) * ratio), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(QPoint(framed.center().x(), framed.bottom() - 1) * ratio), QColor(Qt::red));
        // C3 lies two rows above C5 and shares no edge with the red frame.
        const QRect plain = table->visualRect(view.Model()->index(2, 2));
        QVERIFY(shot.pixelColor(QPoint(plain.left() + 1, plain.center().y()) * ratio) != QColor(Qt::red));
        view.grab().save(zelmar::testing::binaryDir() + QStringLiteral("/tst_sheet_view.png"));
    }

    void mouseAndKeysSelectIntoTheWorkbook()
    {
        TSheetWorkbook book;
        fill(book);
        TSheetView view(&book);
        QVERIFY(shown(view));
        QWidget *viewport = view.Table()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(view, 2, 4));
        QCOMPARE(book.Selection(), QRect(2, 4, 1, 1));
        QTest::keyClick(view.Table(), Qt::Key_Right);
        QCOMPARE(book.Selection(), QRect(3, 4, 1, 1));
        QTest::keyClick(view.Table(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view.Table(), Qt::Key_Down, Qt::ShiftModifier);
        // Two steps down with Shift stretch the selection from D5 to D7, three rows high.
        QCOMPARE(book.Selection(), QRect(3, 4, 1, 3));
        // Shift+click extends from the anchor D5, not from D7 where the keys ended, so the range
        // becomes A2:D5. The two-point QRect includes both corners.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, cellCentre(view, 0, 1));
        QCOMPARE(book.Selection(), QRect(QPoint(0, 1), QPoint(3, 4)));
        // a selection set in the workbook shows in the view
        book.SetSelection(QRect(5, 10, 2, 1));
        // The range is F11:G11; its first cell becomes the current one and the second must be
        // selected as well.
        QCOMPARE(view.Table()->currentIndex(), view.Model()->index(10, 5));
        QVERIFY(view.Table()->selectionModel()->isSelected(view.Model()->index(10, 6)));
    }

    void typingWritesTheTextAndFormulasRecalculate()
    {
        TSheetWorkbook book;
        fill(book);
        TSheetView view(&book);
        QVERIFY(shown(view));
        QTest::mouseClick(view.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(view, 4, 4));
        // the first key opens the editor, the others go where the focus went
        QTest::keyClick(view.Table(), '=');
        auto *editor = view.Table()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // The rest of the formula is typed into the focus widget, so the editor must hold the
        // focus by now.
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("C5+D5"));
        QCOMPARE(editor->text(), QStringLiteral("=C5+D5"));
        QTest::keyClick(editor, Qt::Key_Return);
        // the delegate commits on its next turn of the event loop
        QTRY_COMPARE(book.Cell(4, 4).formula, QStringLiteral("=C5+D5"));
        // 120 from C5 plus 240 from D5.
        QCOMPARE(view.Model()->index(4, 4).data().toString(), QStringLiteral("360"));
        QVERIFY(book.CanUndo());
        // editing a number that others read updates them on screen
        QTest::mouseClick(view.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(view, 2, 4));
        QTest::keyClick(view.Table(), Qt::Key_F2);
        // The editor is taken from the focus again; the pointer of the first edit must not be
        // reused here.
        QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
        // The editor offers the entered text, not the formatted 120.00 that the cell displays.
        QCOMPARE(editor->text(), QStringLiteral("120"));
        // Selecting everything makes the typed 10 replace the old 120 instead of joining it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("10"));
        QTest::keyClick(editor, Qt::Key_Return);
        // With C5 at 10, D5 becomes 20 and E5, which reads both, becomes 30.
        QTRY_COMPARE(view.Model()->index(4, 3).data().toString(), QStringLiteral("20"));
        QCOMPARE(view.Model()->index(4, 4).data().toString(), QStringLiteral("30"));
        // a text far down the sheet grows the table
        const int rows = view.Model()->rowCount();
        // The row index counts from zero, so row rows + 50 needs at least rows + 51 rows, hence
        // the strict comparison.
        book.SetCellText(0, rows + 50, QStringLiteral("far"));
        QVERIFY(view.Model()->rowCount() > rows + 50);
    }

    void printsTheAreaOnPages();

    void sheetTabsSwitchTheActiveSheet()
    {
        TSheetWorkbook book;
        fill(book);
        // The leading argument is the sheet index: this writes A1 of the second sheet while the
        // first is active.
        book.SetCellText(1, 0, 0, QStringLiteral("second"));
        TSheetView view(&book);
        QVERIFY(shown(view));
        QTest::mouseClick(view.Tabs(), Qt::LeftButton, Qt::NoModifier, view.Tabs()->tabRect(1).center());
        QCOMPARE(book.ActiveSheetIndex(), 1);
        QCOMPARE(view.Model()->index(0, 0).data().toString(), QStringLiteral("second"));
        // The merge belongs to the first sheet, so its span must be gone from the table after the
        // switch.
        QCOMPARE(view.Table()->rowSpan(6, 1), 1);
        // Now the other way round: the workbook changes and the tab bar has to follow.
        book.SetActiveSheetIndex(0);
        QCOMPARE(view.Tabs()->currentIndex(), 0);
        QCOMPARE(view.Model()->index(0, 0).data().toString(), QStringLiteral("Тип номера"));
        book.SetSheetCount(3);
        QCOMPARE(view.Tabs()->count(), 3);
    }
};

// The print area, or else the used area, goes to as many pages as it needs.
void TstSheetView::printsTheAreaOnPages()
{
    TSheetWorkbook book;
    // No print area is set yet, so the first print takes the used area, A1:A300.
    for (int r = 0; r < 300; ++r)
        book.SetCellText(0, r, QStringLiteral("Строка %1").arg(r + 1));
    TSheetView view(&book);
    QVERIFY(shown(view));
    zelmar::testing::TempFolder dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    printer.setOutputFileName(all);
    view.PrintTo(&printer);
    // 300 rows of 20 pixels at the view's resolution do not fit on one A4 page
    QVERIFY(zelmar::testing::readFile(all).startsWith("%PDF"));
    QVERIFY2(pdfPages(all) >= 2, qPrintable(QString::number(pdfPages(all))));
    // Five rows fit on one page although all 300 stay filled, so a single page shows that the
    // print area wins.
    book.SetPrintArea(QRect(0, 0, 1, 5));
    const QString part = dir.filePath(QStringLiteral("part.pdf"));
    // The printer is reused; its output name may change only between print jobs.
    printer.setOutputFileName(part);
    view.PrintTo(&printer);
    QCOMPARE(pdfPages(part), 1);
}

QTEST_MAIN(TstSheetView)
#include "tst_sheet_view.moc"
