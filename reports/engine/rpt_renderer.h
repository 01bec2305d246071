// Painting of prepared pages with QPainter, and the outputs: printer, PDF, XLSX, export list.
#pragma once

#include <QList>
#include <QString>

class QFont;
class QPainter;
class QPrinter;
class QWidget;
class TRPreparedReport;
struct TRPreparedPage;

// An export of the prepared report, for the forms' menus.
struct TRExportFilter
{
    QString name;        // "PDF", "XLSX", "FP3"
    QString description; // shown in the menu and the file dialog
    QString suffix;
};

// Draws prepared pages. Sizes are millimetres; a device gets them through pixels per
// millimetre, fonts included, so that the screen, the printer and PDF show the same layout.
class TRRenderer
{
public:
    static constexpr double TextPadding = 0.5;  // left and right inside a text box
    static constexpr double TextPaddingV = 0.3; // top and bottom

    static QFont font(const QString &family, double pointSize, bool bold, bool italic,
        bool underline, double pixelsPerMm);
    // Paints the page with its top left corner at the painter's origin.
    static void paintPage(QPainter &painter, const TRPreparedPage &page, double pixelsPerMm);

    // Writes every page into a PDF file (or into bytes); fails with a clear message.
    static void exportPdf(const TRPreparedReport &report, const QString &path);
    static QByteArray pdfBytes(const TRPreparedReport &report);
    // Prints every page on a printer set up by the caller.
    static void print(const TRPreparedReport &report, QPrinter &printer);
    // Prints on the default printer, after the print dialog when asked; false when the user
    // cancels the dialog.
    static bool printDefault(const TRPreparedReport &report, bool showDialog, QWidget *parent);

    // Each placed text in a cell: columns and rows by the texts' positions, pages one under
    // the other; a text that is one number or date is a numeric cell in its display format.
    // Written under a temporary name; fails with a clear message when it cannot be written.
    static void exportXlsx(const TRPreparedReport &report, const QString &path);

    static QList<TRExportFilter> exportFilters();
    // Exports through the filter of that name (letter case ignored).
    static void exportTo(const TRPreparedReport &report, const QString &filterName,
        const QString &path);
};
