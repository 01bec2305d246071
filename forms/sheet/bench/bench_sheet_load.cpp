// Loads a workbook of 50,000 cells (numbers, texts and formulas, written by the workbook's own
// save) and paints the sheet view over it once, offscreen; prints both times beside the time of
// the import definitions' rows reader on the same file.
#include <forms/sheet/model/sheet_workbook.h>
#include <forms/sheet/sheet_view.h>
#include <refbooks/sprstd_import_reader.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    {
        TSheetWorkbook book;
        book.BeginUpdate();
        book.SetAutoCalc(false);
        book.SuspendUndo();
        // 5,000 rows of ten cells: eight numbers, a text and a formula summing the row
        for (int r = 0; r < 5000; ++r) {
            for (int c = 0; c < 8; ++c)
                book.SetCellValue(0, c, r, double(r * 10 + c) / 4);
            book.SetCellValue(0, 8, r, QStringLiteral("Строка %1").arg(r + 1));
            book.SetCellText(9, r, QStringLiteral("=SUM(A%1:H%1)").arg(r + 1));
        }
        book.SetAutoCalc(true);
        book.EndUpdate();
        book.SaveToFile(path);
    }
    // the baseline: the same file read as texts by the import definitions' rows reader
    QElapsedTimer clock;
    clock.start();
    const qsizetype rowsCells = ReadXlsxRows(path).cells.size();
    const qint64 rowsMs = clock.elapsed();
    TSheetWorkbook book;
    clock.restart();
    book.LoadFromFile(path);
    const qint64 loadMs = clock.elapsed();
    TSheetView view(&book);
    view.resize(1280, 800);
    clock.restart();
    view.show();
    const QPixmap shot = view.grab();
    const qint64 paintMs = clock.elapsed();
    int cells = 0;
    for (int i = 0; i < book.SheetCount(); ++i)
        cells += int(book.Sheet(i).cells.size());
    std::printf("cells %d: load %lld ms, first paint %lld ms, total %lld ms (baseline: rows reader %lld ms for %lld cells)\n",
        cells, loadMs, paintMs, loadMs + paintMs, rowsMs, qint64(rowsCells));
    return shot.isNull() || cells != 50000 ? 1 : 0;
}
