// Printing of a grid's export table: pages with page header and footer, the column headers
// repeated on every page, to a printer with preview or to PDF.
#pragma once

#include <forms/grid/grid_export.h>

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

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
    bool printPageNumbers = true;      // "Страница N из M" in the page footer
    bool printBands = true;
    bool printHeaders = true;
    bool printFooters = true;
    bool printGroupFooters = true;
    bool printPreview = true;
    bool gridLines = true;
    bool fitToPageWidth = true;
    QFont pageHeaderFont{QStringLiteral("Tahoma"), 8};
    QFont titleFont{QStringLiteral("Times New Roman"), 14, QFont::Bold};
    QFont headerFont{QStringLiteral("Arial"), 8};
    QFont bodyFont{QStringLiteral("Arial"), 8};
    QFont footerFont{QStringLiteral("Arial"), 8};
    QFont previewFont{QStringLiteral("Arial"), 8};

    // The page setting of the second grid family: 12.7 mm on every side, header and footer 6.35 mm.
    static GridPrintSettings secondFamily();
};

// The rows of the table that one page holds (the repeated headers not counted).
struct GridPrintPage
{
    QList<int> rows;
};

namespace GridPrinter {

// Splits the table into pages as print() would (the device's page layout is set first).
QList<GridPrintPage> paginate(const GridExportTable &table, const GridPrintSettings &settings,
                              QPagedPaintDevice *device);
// Sets the device's page layout from the settings, prints every page and answers the number
// of pages printed.
int print(const GridExportTable &table, const GridPrintSettings &settings, QPagedPaintDevice *device);
bool printToPdf(const GridExportTable &table, const GridPrintSettings &settings, const QString &fileName,
                int *pages = nullptr, QString *error = nullptr);
// Shows the print preview window (modal); printing from it goes to the chosen printer.
void preview(const GridExportTable &table, const GridPrintSettings &settings, QWidget *parent = nullptr);

} // namespace GridPrinter
