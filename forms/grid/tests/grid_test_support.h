// Small fixtures of the grid tests: item models of known values and screenshots.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataGrid;
class QStandardItemModel;
class QObject;
class QWidget;
class QPaintDevice;
#include <QSize>

#include <testing/widget_test.h>

namespace GridTest {

// A flat model whose header names the fields and whose rows hold the given values.
QStandardItemModel *makeModel(QObject *parent, const QStringList &fields, const QList<QVariantList> &rows);
// A column on each field "F0", "F1", … with the widths given, captioned `caption` followed by
// its number; the columns `textColumns` names are text columns, the others numbers.
void addFieldColumns(DataGrid &grid, const QList<int> &widths, const QString &caption, const QList<int> &textColumns);
// A new band with the caption over the columns; answers the band.
int addBandOver(DataGrid &grid, const QString &caption, const QList<int> &columns);
// Screenshots come from the shared test support.
using zelmar::testing::saveScreenshot;
// One entry of a zip file ("xl/worksheets/sheet1.xml" of a spreadsheet); empty when missing.
QByteArray zipEntry(const QString &zipPath, const QString &name);
// The cells of the first worksheet of an XLSX file as texts (shared strings resolved), by
// row (from 1) and column (from 0).
QMap<int, QMap<int, QString>> sheetCells(const QString &xlsxPath);
// Some rows of the first worksheet: per row and column the cell's text and its type attribute
// ("" a number, "s" a shared string, "inlineStr" an inline string), as "type:text".
QMap<int, QMap<int, QString>> sheetRows(const QString &xlsxPath, const QList<int> &rows);
// Types any text (Cyrillic included) into a widget as key presses.
void typeText(QWidget *widget, const QString &text);

// What the print preview dialog showed when it opened: its title and its page count (-1 when no
// preview dialog came up).
struct PreviewShown
{
    QString title;
    int pages = -1;
};
// Arms a one-shot answer to the next print preview dialog: it renders the pages, saves a
// screenshot of the dialog at `size` under `screenshot` and closes the dialog. Call it right
// before the call that opens the preview; `shown` is filled when the dialog comes up.
void answerPrintPreview(PreviewShown *shown, const QSize &size, const QString &screenshot);

// A paint device that keeps the texts drawn on it (as drawn: elided or not), for checking
// what a widget or a print shows without looking at pixels.
class TextRecorder
{
public:
    explicit TextRecorder(const QSize &size = QSize(2000, 2000), int dpi = 96);
    ~TextRecorder();
    QPaintDevice *device() const;
    // Every text drawn since the last clear, in order.
    QStringList texts() const;
    int pages() const; // newPage() calls + 1
    void newPage();
    void clear();

private:
    struct Private;
    Private *d;
};

} // namespace GridTest
