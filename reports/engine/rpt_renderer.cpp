// Painting of prepared pages with QPainter, and the outputs: printer, PDF, XLSX, export list.
#include "rpt_renderer.h"

#include "rpt_prepared.h"
#include "rpt_template.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_heap.h>
#include <forms/grid/grid_export.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <cmath>

namespace {

// Turns prepared pages, laid out in millimetres, into painted output and export files. PDF files,
// PDF bytes and printing all end in paintPages, which drives one QPainter over a paged device and
// calls TRRenderer::paintPage for each page. The XLSX export paints nothing: it collects the text
// objects, derives rows and columns from their positions and hands a table to GridExport. exportTo
// chooses between these by filter name and leaves FP3 to the report's own saveFile. Failures
// detected here are thrown as EFWError.
constexpr int kPdfResolution = 300;

// The settings of the heap while pages are drawn: the PDF engine sets up and frees a
// compressor of a few hundred kilobytes and the buffers of the page for every page; with the
// usual settings each page's frees trim the heap or unmap the larger buffers, and the next
// page maps the memory again, fresh pages and all.
TFWHeapSettingsScope::Settings renderHeap()
{
    TFWHeapSettingsScope::Settings s;
    s.mmapThreshold = 32 * 1024 * 1024;
    s.trimThreshold = 256 * 1024 * 1024;
    s.topPad = 16 * 1024 * 1024;
    return s;
}

// pixelsPerMm is the only scale applied, so it must agree with the resolution already set on the
// device: 300 dpi gives 300 / 25.4, about 11.81. When printing, printer and device are the same
// object; for PDF, printer is null.
void paintPages(const TRPreparedReport &report, QPagedPaintDevice &device, double pixelsPerMm,
    QPrinter *printer)
{
    if (report.isEmpty())
        throw EFWError(QStringLiteral("Отчет не содержит страниц"));
    // Declared before the painter, so it is destroyed after it, also when an exception leaves the
    // loop.
    const TFWHeapSettingsScope keepHeap(renderHeap());
    // Zero margins put the painter's origin in the corner of the paper, where paintPage places the
    // page's top left.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    for (int i = 0; i < report.pageCount(); ++i) {
        const TRPreparedPage &page = report.pages.at(i);
        // ExactMatch keeps a custom size as given instead of snapping it to a standard size that
        // is nearly the same.
        const QPageSize size(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        if (i == 0) {
            // The first page is opened by begin, so its size has to be set before that.
            device.setPageSize(size);
            if (!painter.begin(&device))
                throw EFWError(QStringLiteral("Не удалось начать печать отчета"));
        } else {
            // A new size takes effect with the next newPage, so it is set first. newPage runs only
            // between pages: three pages need two calls, and no blank sheet follows the last.
            device.setPageSize(size);
            if (printer ? !printer->newPage() : !device.newPage())
                throw EFWError(QStringLiteral("Не удалось начать новую страницу отчета"));
        }
        // paintPage leaves its own pen, brush, font and hints in the painter; save and restore
        // give each page the same starting state.
        painter.save();
        TRRenderer::paintPage(painter, page, pixelsPerMm);
        painter.restore();
    }
    painter.end();
}

} // namespace

// Converts points to pixels through millimetres: 10 pt is 3.53 mm, which at 300 dpi rounds to 42
// pixels. A pixel size keeps the device's own resolution from scaling the font again. The minimum
// of 1 is needed because QFont refuses a pixel size of zero.
QFont TRRenderer::font(const QString &family, double pointSize, bool bold, bool italic,
    bool underline, double pixelsPerMm)
{
    QFont f(family);
    f.setPixelSize(qMax(1, int(std::lround(pointSize * 25.4 / 72.0 * pixelsPerMm))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// Draws bands and objects in list order, so later ones cover earlier ones. Lines, rectangles and
// pictures finish inside the switch; only texts go on to the code below it. The painter's state is
// not restored here.
void TRRenderer::paintPage(QPainter &painter, const TRPreparedPage &page, double k)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    auto px = [k](const QRectF &r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    for (const TRPlacedBand &band : page.bands) {
        for (const TRPlacedObject &o : band.objects) {
            const QRectF r = px(o.rect);
            QPen pen(o.color);
            // At least one pixel, so thin lines stay visible at low resolutions: 0.2 mm is 2.4
            // pixels at 300 dpi but only 0.76 at 96 dpi.
            pen.setWidthF(qMax(1.0, o.frameWidth * k));
            switch (o.kind) {
            case TRPlacedObject::Line:
                painter.setPen(pen);
                // A line is the diagonal of its box: zero height makes it horizontal, zero width
                // vertical.
                painter.drawLine(r.topLeft(), r.bottomRight());
                continue;
            case TRPlacedObject::Rect:
                painter.setPen(pen);
                painter.setBrush(o.background.isValid() ? QBrush(o.background) : QBrush());
                painter.drawRect(r);
                painter.setBrush(QBrush());
                continue;
            case TRPlacedObject::Picture: {
                // Data that cannot be decoded gives a null image, and the picture is then left out
                // without an error.
                QImage img = QImage::fromData(o.image);
                if (!img.isNull()) {
                    // The picture fills the box as far as its proportions allow and stays at the
                    // top left: 200 x 100 in a box of 300 x 300 becomes 300 x 150.
                    const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    painter.drawImage(QRectF(r.topLeft(), s), img);
                }
                continue;
            }
            case TRPlacedObject::Text:
                break;
            }
            // The background goes first, as it would cover the frame and the text.
            if (o.background.isValid())
                painter.fillRect(r, o.background);
            if (o.frame) {
                painter.setPen(pen);
                if (o.frame & TRTemplateObject::FrameLeft)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (o.frame & TRTemplateObject::FrameTop)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (o.frame & TRTemplateObject::FrameRight)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (o.frame & TRTemplateObject::FrameBottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            // Without this the text would take the pen left by whatever was drawn before it.
            painter.setPen(o.color);
            painter.setFont(font(o.fontFamily, o.fontSize, o.bold, o.italic, o.underline, k));
            const QRectF inner = r.adjusted(TextPadding * k, TextPaddingV * k, -TextPadding * k,
                -TextPaddingV * k);
            // Zero stands for left and top, as the template reader stores it; a purely horizontal
            // alignment also gets top.
            int flags = o.alignment ? o.alignment : int(Qt::AlignLeft | Qt::AlignTop);
            if (!(flags & Qt::AlignVertical_Mask))
                flags |= Qt::AlignTop;
            if (o.wordWrap)
                flags |= Qt::TextWordWrap;
            painter.drawText(inner, flags, o.text);
        }
    }
}

void TRRenderer::exportPdf(const TRPreparedReport &report, const QString &path)
{
    QPdfWriter writer(path);
    // Must be the resolution from which the scale passed to paintPages is computed.
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Зелмар 3"));
    paintPages(report, writer, kPdfResolution / 25.4, nullptr);
}

QByteArray TRRenderer::pdfBytes(const TRPreparedReport &report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Зелмар 3"));
        // The writer goes out of scope after this call, so it is gone before the buffer's bytes
        // are returned.
        paintPages(report, writer, kPdfResolution / 25.4, nullptr);
    }
    return buffer.data();
}

void TRRenderer::print(const TRPreparedReport &report, QPrinter &printer)
{
    // Puts the origin at the paper's edge rather than at the printable area, in line with the zero
    // margins. The scale is read from the printer, so its resolution must be final before this
    // call.
    printer.setFullPage(true);
    paintPages(report, printer, printer.resolution() / 25.4, &printer);
}

bool TRRenderer::printDefault(const TRPreparedReport &report, bool showDialog, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    print(report, printer);
    return true;
}

void TRRenderer::exportXlsx(const TRPreparedReport &report, const QString &path)
{
    // Rows and columns by position, in half-millimetre steps; pages follow one another.
    struct Cell
    {
        int page;
        qint64 y;
        qint64 x;
        // Points into the report, which must stay unchanged while the cells are in use.
        const TRPlacedObject *object;
    };
    QList<Cell> cells;
    // Positions from all pages together, so every page shares one set of columns.
    QSet<qint64> xs;
    for (int p = 0; p < report.pageCount(); ++p) {
        for (const TRPlacedBand &b : report.pages.at(p).bands) {
            for (const TRPlacedObject &o : b.objects) {
                if (o.kind != TRPlacedObject::Text || o.text.isEmpty())
                    continue;
                // Rounding to half millimetres brings nearly aligned texts together: 10.3 and 10.5
                // mm both become 21.
                const qint64 cx = std::llround(o.rect.x() * 2);
                cells.append(Cell{p, std::llround(o.rect.y() * 2), cx, &o});
                xs.insert(cx);
            }
        }
    }
    // Puts the texts of one row and of one cell next to each other, which the loop below relies
    // on. A stable sort keeps texts at the same position in report order, the order in which they
    // are joined.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
    QList<qint64> columns(xs.begin(), xs.end());
    std::sort(columns.begin(), columns.end());

    // The sheet goes through the grid layer's spreadsheet writer: numbers and dates are
    // numeric cells in their display format, texts stay texts.
    GridExportTable table;
    QList<int> widths;
    for (int c = 0; c + 1 < columns.size(); ++c) {
        // A column as wide as the gap to the next one (about 2 mm a character, 7 pixels each).
        widths.append(int(std::lround(double(columns[c + 1] - columns[c]) / 4.0 * 7.0)));
    }
    table.widths = {widths};
    // No page has the number -1, so the first cell always opens a row.
    std::pair<int, qint64> rowKey{-1, -1};
    // There is no step here: i moves on to j at the end of the body, past all the texts joined
    // into the cell. The page is part of the row key, so equal heights on two pages give two rows.
    for (int i = 0; i < cells.size();) {
        const Cell &cell = cells.at(i);
        if (std::pair(cell.page, cell.y) != rowKey) {
            rowKey = {cell.page, cell.y};
            table.rows.append(GridExportRow());
        }
        GridExportRow &row = table.rows.last();
        const int col = int(columns.indexOf(cell.x));
        // Fills skipped columns with empty cells: after a text in column 0, one in column 3 needs
        // two of them.
        while (row.cells.size() < col)
            row.cells.append(GridExportCell());
        GridExportCell out;
        out.text = cell.object->text;
        out.alignment = Qt::Alignment(cell.object->alignment) | Qt::AlignVCenter;
        if (!(out.alignment & Qt::AlignHorizontal_Mask))
            out.alignment |= Qt::AlignLeft;
        out.value = cell.object->value;
        out.format = cell.object->format;
        // Texts that fall into one cell are joined, and the cell becomes a text.
        int j = i + 1;
        while (j < cells.size() && cells[j].page == cell.page && cells[j].y == cell.y
            && cells[j].x == cell.x) {
            out.text += u' ' + cells[j++].object->text;
            out.value = QVariant();
            out.format.clear();
        }
        row.cells.append(out);
        i = j;
    }
    QString error;
    if (!GridExport::write(table, path, GridExportFormat::Xlsx, &error))
        throw EFWError(error);
}

QList<TRExportFilter> TRRenderer::exportFilters()
{
    // The names are the keys that exportTo compares, so a new format has to be added in both
    // places.
    return {
        {QStringLiteral("PDF"), QStringLiteral("Документ PDF"), QStringLiteral("pdf")},
        {QStringLiteral("XLSX"), QStringLiteral("Книга Excel"), QStringLiteral("xlsx")},
        {QStringLiteral("FP3"), QStringLiteral("Подготовленный отчет"), QStringLiteral("fp3")},
    };
}

void TRRenderer::exportTo(const TRPreparedReport &report, const QString &filterName,
    const QString &path)
{
    if (filterName.compare(u"PDF", Qt::CaseInsensitive) == 0)
        exportPdf(report, path);
    else if (filterName.compare(u"XLSX", Qt::CaseInsensitive) == 0)
        exportXlsx(report, path);
    else if (filterName.compare(u"FP3", Qt::CaseInsensitive) == 0)
        report.saveFile(path);
    else
        throw EFWError(QStringLiteral("Неизвестный формат экспорта ") + filterName);
}
