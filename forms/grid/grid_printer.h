// Printing of a grid's export table: pages with page header and footer, the column headers
// repeated on every page, to a printer with preview or to PDF.
#pragma once

#include <forms/grid/grid_export.h>

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <functional>

class QPagedPaintDevice;
class QWidget;

struct GridPrintSettings
{
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{20, 10, 10, 10}; // millimetres: left, top, right, bottom
    double headerMm = 3.374;           // room of the page header
    double footerMm = 6.35;            // room of the page footer
    QString title;                     // printed once above the first page's rows
    QString pageHeader;                // left part of every page header
    bool printDateTime = true;         // the time of printing at the right of the page header
    bool printPageNumbers = true;      // "Стр. N из M" in the page footer
    QString userName;                  // left part of every page footer (the user who printed)
    bool printBands = true;
    bool printHeaders = true;
    bool printFooters = true;
    bool printGroupFooters = true;
    bool printPreview = true;
    bool gridLines = true;
    // Columns wider than the page: the fonts shrink down to `minFontSize` points, and the
    // columns that still do not fit continue on further pages across. Numbers are never cut:
    // a column is at least as wide as its longest number.
    bool fitToPageWidth = true;
    double minFontSize = 5.0;
    QFont pageHeaderFont{QStringLiteral("Tahoma"), 8};
    QFont titleFont{QStringLiteral("Times New Roman"), 14, QFont::Bold};
    QFont headerFont{QStringLiteral("Arial"), 8};
    QFont bodyFont{QStringLiteral("Arial"), 8};
    QFont footerFont{QStringLiteral("Arial"), 8};
    QFont previewFont{QStringLiteral("Arial"), 8};

    // The page setting of the second grid family: 12.7 mm on every side, header and footer 6.35 mm.
    static GridPrintSettings secondFamily();
};

// The rows of the table that one page holds (the repeated headers not counted), and the main
// columns it shows [firstColumn, endColumn) when the columns go on over pages across.
struct GridPrintPage
{
    QList<int> rows;
    int firstColumn = 0;
    int endColumn = 0;
};

namespace GridPrinter {

// Splits the table into pages as print() would (the device's page layout is set first).
QList<GridPrintPage> paginate(const GridExportTable &table, const GridPrintSettings &settings,
                              QPagedPaintDevice *device);
// Sets the device's page layout from the settings, prints every page and answers the number
// of pages printed.
int print(const GridExportTable &table, const GridPrintSettings &settings, QPagedPaintDevice *device);
// Prints onto any paint device whose whole area is the printable part of one page of `pageSize`
// device pixels; `newPage` is called between pages. Answers the number of pages.
int render(const GridExportTable &table, const GridPrintSettings &settings, QPaintDevice *device,
           const QSizeF &pageSize, const std::function<void()> &newPage);
// The user name every print without its own shows in its page footer.
void setDefaultUserName(const QString &name);
QString defaultUserName();
bool printToPdf(const GridExportTable &table, const GridPrintSettings &settings, const QString &fileName,
                int *pages = nullptr, QString *error = nullptr);
// Shows the print preview window (modal); printing from it goes to the chosen printer.
void preview(const GridExportTable &table, const GridPrintSettings &settings, QWidget *parent = nullptr);

} // namespace GridPrinter
