// Printing of grid export tables to printers, the print preview and PDF.
#include <forms/grid/grid_printer.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

bool isHeaderRow(const GridExportRow &row)
{
    return row.kind == GridExportRow::Band || row.kind == GridExportRow::Header;
}

// Device measures of one print run.
struct Sheet
{
    const GridExportTable &table;
    const GridPrintSettings &settings;
    QPagedPaintDevice *device;
    double dpi = 96;
    double width = 0;
    double height = 0;
    double headerRoom = 0;
    double footerRoom = 0;
    QList<QList<double>> columnWidths; // device pixels per section
    QList<int> headerRows;             // repeated on every page
    QList<int> bodyRows;

    Sheet(const GridExportTable &t, const GridPrintSettings &s, QPagedPaintDevice *d)
        : table(t)
        , settings(s)
        , device(d)
    {
        dpi = d->logicalDpiY();
        width = d->width();
        height = d->height();
        headerRoom = mm(s.headerMm) + QFontMetricsF(s.pageHeaderFont, d).height();
        footerRoom = mm(s.footerMm) + QFontMetricsF(s.pageHeaderFont, d).height();
        for (int sec = 0; sec < t.widths.size(); ++sec) {
            const double room = width - (sec > 0 ? mm(5) : 0);
            QList<double> w;
            double total = 0;
            for (int px : t.widths.at(sec)) {
                w << px * d->logicalDpiX() / 96.0;
                total += w.last();
            }
            if (s.fitToPageWidth && total > room && total > 0)
                for (double &x : w)
                    x *= room / total;
            columnWidths << w;
        }
        bool leading = true;
        for (int r = 0; r < t.rows.size(); ++r) {
            const GridExportRow &row = t.rows.at(r);
            if (leading && isHeaderRow(row) && row.section == 0) {
                if ((row.kind == GridExportRow::Band && s.printBands) || (row.kind == GridExportRow::Header && s.printHeaders))
                    headerRows << r;
                continue;
            }
            leading = false;
            if (!included(row))
                continue;
            bodyRows << r;
        }
    }

    double mm(double v) const { return v * dpi / 25.4; }

    bool included(const GridExportRow &row) const
    {
        switch (row.kind) {
        case GridExportRow::Band:
            return settings.printBands;
        case GridExportRow::Header:
        case GridExportRow::DetailHeader:
            return settings.printHeaders;
        case GridExportRow::Footer:
            return settings.printFooters;
        case GridExportRow::GroupFooter:
            return settings.printGroupFooters;
        default:
            return true;
        }
    }

    const QFont &fontOf(const GridExportRow &row) const
    {
        switch (row.kind) {
        case GridExportRow::Band:
        case GridExportRow::Header:
        case GridExportRow::DetailHeader:
            return settings.headerFont;
        case GridExportRow::Footer:
        case GridExportRow::GroupFooter:
            return settings.footerFont;
        default:
            return settings.bodyFont;
        }
    }

    double sectionLeft(int section) const { return section > 0 ? mm(5) : 0; }

    double previewHeight(const GridExportRow &row) const
    {
        if (row.preview.isEmpty() || !settings.printPreview)
            return 0;
        const QFontMetricsF fm(settings.previewFont, device);
        const double w = width - sectionLeft(row.section) - 8;
        const QRectF r = fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, row.preview);
        return std::min(r.height(), fm.lineSpacing() * 3) + 2;
    }

    double rowHeight(const GridExportRow &row) const
    {
        const QFontMetricsF fm(fontOf(row), device);
        int lines = 1;
        for (const GridExportCell &c : row.cells)
            lines = std::max(lines, int(c.text.count(u'\n')) + 1);
        return lines * fm.height() + fm.height() * 0.35 + previewHeight(row);
    }

    double titleHeight() const
    {
        return settings.title.isEmpty() ? 0 : QFontMetricsF(settings.titleFont, device).height() * 1.6;
    }

    double headerBlockHeight() const
    {
        double h = 0;
        for (int r : headerRows)
            h += rowHeight(table.rows.at(r));
        return h;
    }

    QList<GridPrintPage> paginate() const
    {
        QList<GridPrintPage> pages;
        const double bottom = height - footerRoom;
        GridPrintPage page;
        double y = headerRoom + titleHeight() + headerBlockHeight();
        for (int r : bodyRows) {
            const double h = rowHeight(table.rows.at(r));
            if (y + h > bottom && !page.rows.isEmpty()) {
                pages << page;
                page = GridPrintPage();
                y = headerRoom + headerBlockHeight();
            }
            page.rows << r;
            y += h;
        }
        pages << page;
        return pages;
    }

    void drawRow(QPainter &p, const GridExportRow &row, double y) const
    {
        const double h = rowHeight(row);
        const double ph = previewHeight(row);
        const QList<double> widths = columnWidths.value(row.section);
        double x = sectionLeft(row.section);
        double total = 0;
        for (double w : widths)
            total += w;
        const QRectF rowRect(x, y, total, h);
        QColor fill;
        switch (row.kind) {
        case GridExportRow::Band:
        case GridExportRow::Header:
        case GridExportRow::DetailHeader:
            fill = QColor(0xD4, 0xD0, 0xC8);
            break;
        case GridExportRow::Group:
        case GridExportRow::Category:
        case GridExportRow::DetailCaption:
            fill = QColor(0xE8, 0xE8, 0xE8);
            break;
        case GridExportRow::Footer:
        case GridExportRow::GroupFooter:
            fill = QColor(0xE0, 0xE0, 0xE0);
            break;
        default:
            break;
        }
        if (fill.isValid())
            p.fillRect(rowRect, fill);
        p.setFont(fontOf(row));
        int column = 0;
        const double pad = mm(0.8);
        for (const GridExportCell &cell : row.cells) {
            const int span = std::max(1, cell.span);
            double w = 0;
            for (int i = column; i < column + span && i < widths.size(); ++i)
                w += widths.at(i);
            const QRectF cellRect(x, y, w, h - ph);
            if (cell.style.background.isValid())
                p.fillRect(cellRect, cell.style.background);
            QFont f = fontOf(row);
            if (cell.style.bold || row.kind == GridExportRow::Group || row.kind == GridExportRow::Category)
                f.setBold(true);
            f.setItalic(cell.style.italic);
            p.setFont(f);
            p.setPen(cell.style.foreground.isValid() ? cell.style.foreground : QColor(Qt::black));
            const QRectF textRect = cellRect.adjusted(pad, 0, -pad, 0);
            Qt::Alignment align = cell.alignment;
            if (row.kind == GridExportRow::Band || row.kind == GridExportRow::Header || row.kind == GridExportRow::DetailHeader)
                align = Qt::AlignCenter;
            const QString text = cell.text.contains(u'\n')
                                     ? cell.text
                                     : QFontMetricsF(f, device).elidedText(cell.text, Qt::ElideRight, textRect.width());
            p.drawText(textRect, int(align | Qt::AlignVCenter), text);
            if (settings.gridLines) {
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
                p.drawRect(cellRect);
            }
            x += w;
            column += span;
        }
        if (ph > 0) {
            const QRectF prev(sectionLeft(row.section) + pad, y + h - ph, total - 2 * pad, ph);
            p.setFont(settings.previewFont);
            p.setPen(QColor(0, 0, 160));
            p.drawText(prev, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.preview);
            if (settings.gridLines) {
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
                p.drawRect(QRectF(sectionLeft(row.section), y + h - ph, total, ph));
            }
        }
    }

    void drawPage(QPainter &p, const GridPrintPage &page, int number, int count, const QDateTime &printed) const
    {
        p.setFont(settings.pageHeaderFont);
        p.setPen(Qt::black);
        const QRectF headerRect(0, 0, width, headerRoom - mm(settings.headerMm) / 2);
        if (!settings.pageHeader.isEmpty())
            p.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, settings.pageHeader);
        if (settings.printDateTime)
            p.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter, printed.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        double y = headerRoom;
        if (number == 1 && !settings.title.isEmpty()) {
            p.setFont(settings.titleFont);
            p.drawText(QRectF(0, y, width, titleHeight()), Qt::AlignCenter, settings.title);
            y += titleHeight();
        }
        for (int r : headerRows) {
            drawRow(p, table.rows.at(r), y);
            y += rowHeight(table.rows.at(r));
        }
        for (int r : page.rows) {
            drawRow(p, table.rows.at(r), y);
            y += rowHeight(table.rows.at(r));
        }
        if (settings.printPageNumbers) {
            p.setFont(settings.pageHeaderFont);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, height - footerRoom + mm(settings.footerMm) / 2, width, footerRoom - mm(settings.footerMm) / 2),
                       Qt::AlignHCenter | Qt::AlignVCenter,
                       QStringLiteral("Страница ") + QString::number(number) + QStringLiteral(" из ") + QString::number(count));
        }
    }
};

void applyLayout(const GridPrintSettings &settings, QPagedPaintDevice *device)
{
    device->setPageLayout(QPageLayout(QPageSize(settings.pageSize), settings.orientation, settings.margins,
                                      QPageLayout::Millimeter));
}

} // namespace

GridPrintSettings GridPrintSettings::secondFamily()
{
    GridPrintSettings s;
    s.margins = QMarginsF(12.7, 12.7, 12.7, 12.7);
    s.headerMm = 6.35;
    s.footerMm = 6.35;
    return s;
}

namespace GridPrinter {

QList<GridPrintPage> paginate(const GridExportTable &table, const GridPrintSettings &settings, QPagedPaintDevice *device)
{
    applyLayout(settings, device);
    return Sheet(table, settings, device).paginate();
}

int print(const GridExportTable &table, const GridPrintSettings &settings, QPagedPaintDevice *device)
{
    applyLayout(settings, device);
    const Sheet sheet(table, settings, device);
    const QList<GridPrintPage> pages = sheet.paginate();
    QPainter p;
    if (!p.begin(device))
        return 0;
    const QDateTime printed = QDateTime::currentDateTime();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        sheet.drawPage(p, pages.at(i), i + 1, int(pages.size()), printed);
    }
    p.end();
    return int(pages.size());
}

bool printToPdf(const GridExportTable &table, const GridPrintSettings &settings, const QString &fileName, int *pages,
                QString *error)
{
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    writer.setTitle(settings.title.isEmpty() ? table.title : settings.title);
    writer.setCreator(QStringLiteral("Зелмар 3"));
    const int printed = print(table, settings, &writer);
    if (pages)
        *pages = printed;
    if (printed == 0) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + fileName;
        return false;
    }
    return true;
}

void preview(const GridExportTable &table, const GridPrintSettings &settings, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    applyLayout(settings, &printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&table, &settings](QPrinter *p) { print(table, settings, p); });
    dialog.exec();
}

} // namespace GridPrinter
