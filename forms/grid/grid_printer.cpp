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

// Lays out a grid export table on pages and paints it to a paged device, a PDF file or the print
// preview. applyLayout first sets page size, margins and orientation on the device, since the
// pixel size of the page depends on them. A Sheet built for that size then sorts rows into
// repeated headers and body, fits the columns, and splits the main columns into parts across. Its
// paginate fills pages with body rows and crosses them with the parts, and render draws the result
// page by page. Pagination and drawing share the same height methods, so a change to a height must
// reach both.
bool isHeaderRow(const GridExportRow &row)
{
    return row.kind == GridExportRow::Band || row.kind == GridExportRow::Header;
}

// A cell whose text is a number, a date or a summary: never cut, its column is made wide
// enough instead.
bool isNumeric(const GridExportRow &row, const GridExportCell &cell)
{
    // Captions are left out first because they may be right-aligned too, and would then count as
    // numbers and widen their columns.
    if (row.kind == GridExportRow::Band || row.kind == GridExportRow::Header || row.kind == GridExportRow::DetailHeader)
        return false;
    // Besides a valid value, right alignment alone is enough, and cells of footer rows count
    // whatever they hold.
    return cell.value.isValid() || (cell.alignment & Qt::AlignRight) || row.kind == GridExportRow::Footer
           || row.kind == GridExportRow::GroupFooter;
}

QFont scaled(const QFont &font, double scale)
{
    QFont f = font;
    // pointSizeF is -1 for a font set in pixels; such a font keeps its size. A scale of 1 or more
    // never enlarges a font.
    if (scale < 1.0 && f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

// Device measures of one print run.
struct Sheet
{
    // Table and settings are held by reference, so a Sheet must not outlive the arguments it was
    // built from.
    const GridExportTable &table;
    const GridPrintSettings &settings;
    QPaintDevice *device;
    double dpi = 96;
    double width = 0;
    double height = 0;
    double headerRoom = 0;
    double footerRoom = 0;
    double scale = 1.0; // of the table's fonts when the columns are fitted to the page
    QFont headerFont, bodyFont, footerFont, previewFont;
    QList<QList<double>> columnWidths; // device pixels per section
    QList<std::pair<int, int>> parts;  // main columns of each page across [first, end)
    QList<int> headerRows;             // repeated on every page
    QList<int> bodyRows;

    Sheet(const GridExportTable &t, const GridPrintSettings &s, QPaintDevice *d, const QSizeF &page)
        : table(t)
        , settings(s)
        , device(d)
    {
        // The device resolution and the page size have to be set before anything below, because
        // mm() converts with dpi and fitColumns() reads width.
        dpi = d->logicalDpiY();
        width = page.width();
        height = page.height();
        headerRoom = mm(s.headerMm) + QFontMetricsF(s.pageHeaderFont, d).height();
        footerRoom = mm(s.footerMm) + QFontMetricsF(s.pageHeaderFont, d).height();
        // Only header rows of section 0 standing before the first other row become repeated
        // headers. A header row further down is treated as a body row and printed once, at its
        // place.
        bool leading = true;
        for (int r = 0; r < t.rows.size(); ++r) {
            const GridExportRow &row = t.rows.at(r);
            if (leading && isHeaderRow(row) && row.section == 0) {
                if ((row.kind == GridExportRow::Band && s.printBands) || (row.kind == GridExportRow::Header && s.printHeaders))
                    headerRows << r;
                // Reached also for a leading header row that the settings switch off: it is
                // dropped without ending the leading block.
                continue;
            }
            leading = false;
            if (!included(row))
                continue;
            bodyRows << r;
        }
        fitColumns();
    }

    double mm(double v) const { return v * dpi / 25.4; }
    double pad() const { return mm(0.8); }

    void setScale(double sc)
    {
        // The scaled fonts always start from the fonts of the settings, so calling this twice does
        // not shrink them twice. Everything that measures text uses these fonts and must run after
        // it.
        scale = sc;
        headerFont = scaled(settings.headerFont, sc);
        bodyFont = scaled(settings.bodyFont, sc);
        footerFont = scaled(settings.footerFont, sc);
        previewFont = scaled(settings.previewFont, sc);
    }

    // The width each column needs for its longest number at the current fonts.
    QList<QList<double>> numberWidths() const
    {
        // the longest text of a column per font is measured, not every cell
        struct Longest
        {
            QString text;
            QFont font;
        };
        QList<QList<QList<Longest>>> longest; // section, column, font kind
        for (const GridExportRow &row : table.rows) {
            // Sections and columns get their entries when first met, so the result may have fewer
            // sections or columns than the table has widths.
            while (longest.size() <= row.section)
                longest << QList<QList<Longest>>();
            QList<QList<Longest>> &cols = longest[row.section];
            int c = 0;
            for (const GridExportCell &cell : row.cells) {
                const int span = std::max(1, cell.span);
                // A cell that spans several columns says nothing about the need of a single one,
                // so it is left out but still advances the column index.
                if (span == 1 && isNumeric(row, cell)) {
                    while (cols.size() <= c)
                        cols << QList<Longest>(3);
                    // Summaries are tracked apart from ordinary cells because footer and body
                    // fonts can differ, so a shorter text in the footer font may still be the
                    // wider one.
                    const int kind = row.kind == GridExportRow::Footer || row.kind == GridExportRow::GroupFooter ? 1 : 0;
                    for (const QString &line : cell.text.split(u'\n')) {
                        Longest &l = cols[c][kind];
                        // Length is compared in characters, and only the winner is measured later.
                        // On equal length the earlier text stays.
                        if (line.size() > l.text.size()) {
                            l.text = line;
                            l.font = cellFont(row, cell);
                        }
                    }
                }
                c += span;
            }
        }
        QList<QList<double>> needs;
        for (const QList<QList<Longest>> &cols : std::as_const(longest)) {
            QList<double> need;
            for (const QList<Longest> &kinds : cols) {
                double w = 0;
                // The wider of the kinds decides, with the cell padding on both sides and two
                // device pixels to spare. A column without numbers needs 0 and keeps its natural
                // width.
                for (const Longest &l : kinds)
                    if (!l.text.isEmpty())
                        w = std::max(w, QFontMetricsF(l.font, device).horizontalAdvance(l.text) + 2 * pad() + 2);
                need << w;
            }
            needs << need;
        }
        return needs;
    }

    void fitColumns()
    {
        setScale(1.0);
        QList<QList<double>> natural;
        for (int sec = 0; sec < table.widths.size(); ++sec) {
            QList<double> w;
            // Table widths are pixels at 96 dpi. On a 300 dpi device a width of 96 becomes 300
            // device pixels.
            for (int px : table.widths.at(sec))
                w << px * device->logicalDpiX() / 96.0;
            natural << w;
        }
        // Works on a copy of the widths and measures with the fonts valid at the moment of the
        // call, so it has to be called again after setScale().
        auto widen = [this](QList<QList<double>> widths) {
            const QList<QList<double>> needs = numberWidths();
            for (int sec = 0; sec < widths.size() && sec < needs.size(); ++sec)
                for (int c = 0; c < widths[sec].size() && c < needs.at(sec).size(); ++c)
                    widths[sec][c] = std::max(widths[sec][c], needs.at(sec).at(c));
            return widths;
        };
        // The widening comes before the fit is tested, so the total already includes the room that
        // numbers need.
        columnWidths = widen(natural);
        const double room = width;
        double total = 0;
        for (double w : columnWidths.value(0))
            total += w;
        // Only the main section decides whether to shrink; detail sections then follow the same
        // scale.
        if (settings.fitToPageWidth && total > room && total > 0) {
            const double nominal = settings.bodyFont.pointSizeF() > 0 ? settings.bodyFont.pointSizeF() : 8.0;
            // The scale stops where the body font would fall below the minimum size. With a
            // nominal 8 pt and a minimum of 6 the floor is 0.75: a table of 1000 on a page of 700
            // asks for 0.7, gets 0.75, and the remaining overflow goes on over pages across.
            const double floor = std::min(1.0, settings.minFontSize / nominal);
            setScale(std::max(room / total, floor));
            for (QList<double> &sec : natural)
                for (double &x : sec)
                    x *= scale;
            // Numbers are measured again in the smaller fonts. Widening may push the total above
            // the page once more, which the split below takes care of.
            columnWidths = widen(natural);
        }
        // the main columns that still do not fit go on over pages across
        parts.clear();
        const QList<double> main = columnWidths.value(0);
        int first = 0;
        double used = 0;
        for (int c = 0; c < main.size(); ++c) {
            // A column wider than the page still gets a part of its own, as the test needs at
            // least one column before it. Widths 300, 300, 300 on a page of 700 give the parts 0
            // to 2 and 2 to 3, ends excluded.
            if (c > first && used + main.at(c) > room) {
                parts << std::pair{first, c};
                first = c;
                used = 0;
            }
            used += main.at(c);
        }
        // Closes the last part. A table without main columns still gets one empty part, so there
        // is always at least one page across.
        parts << std::pair{first, int(main.size())};
    }

    bool included(const GridExportRow &row) const
    {
        // Kinds without a switch of their own, such as groups and data rows, are always printed.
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

    // Answers a reference to a font of this Sheet; callers that change it, like cellFont(), take a
    // copy first.
    const QFont &fontOf(const GridExportRow &row) const
    {
        switch (row.kind) {
        case GridExportRow::Band:
        case GridExportRow::Header:
        case GridExportRow::DetailHeader:
            return headerFont;
        case GridExportRow::Footer:
        case GridExportRow::GroupFooter:
            return footerFont;
        default:
            return bodyFont;
        }
    }

    QFont cellFont(const GridExportRow &row, const GridExportCell &cell) const
    {
        QFont f = fontOf(row);
        if (cell.style.bold || row.kind == GridExportRow::Group || row.kind == GridExportRow::Category)
            f.setBold(true);
        // The cell style alone decides on italics, even against an italic font in the settings,
        // whereas bold is only ever added.
        f.setItalic(cell.style.italic);
        return f;
    }

    double sectionLeft(int section) const { return section > 0 ? mm(5) : 0; }

    double previewHeight(const GridExportRow &row) const
    {
        if (row.preview.isEmpty() || !settings.printPreview)
            return 0;
        const QFontMetricsF fm(previewFont, device);
        const double w = width - sectionLeft(row.section) - 8;
        // The rectangle is given a practically unlimited height so that the wrapped text reports
        // its full need, which is then cut to three lines.
        const QRectF r = fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, row.preview);
        return std::min(r.height(), fm.lineSpacing() * 3) + 2;
    }

    double rowHeight(const GridExportRow &row) const
    {
        const QFontMetricsF fm(fontOf(row), device);
        // The cell with the most line breaks sets the height; two breaks make three lines. The
        // preview text comes on top and is part of the height, so drawRow() subtracts it again for
        // the cells.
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
        QList<QList<int>> rowPages;
        const double bottom = height - footerRoom;
        QList<int> page;
        // The first page starts lower by the title, while later pages leave room only for the page
        // header and the repeated rows.
        double y = headerRoom + titleHeight() + headerBlockHeight();
        for (int r : bodyRows) {
            const double h = rowHeight(table.rows.at(r));
            // A row taller than the page is placed on an empty page instead of being put off
            // forever.
            if (y + h > bottom && !page.isEmpty()) {
                rowPages << page;
                page.clear();
                y = headerRoom + headerBlockHeight();
            }
            page << r;
            y += h;
        }
        // Added even when there are no body rows, so an empty table still prints one page with its
        // headers.
        rowPages << page;
        QList<GridPrintPage> pages;
        // Pages run across before they run down: three pages of rows and two parts give six pages,
        // with both parts of the first rows coming first.
        for (const QList<int> &rows : std::as_const(rowPages))
            for (const auto &part : parts)
                pages << GridPrintPage{rows, part.first, part.second};
        return pages;
    }

    void drawRow(QPainter &p, const GridExportRow &row, double y, const GridPrintPage &page) const
    {
        const double h = rowHeight(row);
        const double ph = previewHeight(row);
        const QList<double> widths = columnWidths.value(row.section);
        // a detail section prints on the first page across only
        const bool main = row.section == 0;
        // Returning early leaves a gap on the further pages across, because drawPage() still
        // advances by the row height. That keeps the main rows of neighbouring pages at the same
        // height.
        if (!main && page.firstColumn > 0)
            return;
        const int from = main ? page.firstColumn : 0;
        const int to = main ? page.endColumn : int(widths.size());
        const double left = sectionLeft(row.section);
        double total = 0;
        for (int i = from; i < to && i < widths.size(); ++i)
            total += widths.at(i);
        const QRectF rowRect(left, y, total, h);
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
        int column = 0;
        const double padding = pad();
        for (const GridExportCell &cell : row.cells) {
            const int span = std::max(1, cell.span);
            // the part of the cell on this page
            const int a = std::max(column, from);
            // Both ends are clipped to the columns of the page. A band over columns 1 to 3 on a
            // page starting at column 2 and ending before 5 gives a = 2 and b = 4, so its caption
            // is drawn over the part visible here.
            const int b = std::min(column + span, to);
            // Advanced before the skip below, so cells outside the page still count and the
            // following ones keep their columns.
            column += span;
            if (a >= b)
                continue;
            // Measured from the first column of this page, not of the table, so each part across
            // starts at the left edge.
            double x = left;
            for (int i = from; i < a && i < widths.size(); ++i)
                x += widths.at(i);
            double w = 0;
            for (int i = a; i < b && i < widths.size(); ++i)
                w += widths.at(i);
            // The cells end above the preview text, which takes the lowest part of the row.
            const QRectF cellRect(x, y, w, h - ph);
            if (cell.style.background.isValid())
                p.fillRect(cellRect, cell.style.background);
            const QFont f = cellFont(row, cell);
            p.setFont(f);
            p.setPen(cell.style.foreground.isValid() ? cell.style.foreground : QColor(Qt::black));
            const QRectF textRect = cellRect.adjusted(padding, 0, -padding, 0);
            Qt::Alignment align = cell.alignment;
            if (row.kind == GridExportRow::Band || row.kind == GridExportRow::Header || row.kind == GridExportRow::DetailHeader)
                align = Qt::AlignCenter;
            // Numbers are never shortened because a cut number would read as a different one. Text
            // with line breaks also stays whole.
            const QString text = cell.text.contains(u'\n') || isNumeric(row, cell)
                                     ? cell.text
                                     : QFontMetricsF(f, device).elidedText(cell.text, Qt::ElideRight, textRect.width());
            p.drawText(textRect, int(align | Qt::AlignVCenter), text);
            if (settings.gridLines) {
                // A pen of width 0 is cosmetic in Qt and stays one device pixel wide at any
                // resolution.
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
                p.drawRect(cellRect);
            }
        }
        if (ph > 0) {
            const QRectF prev(left + padding, y + h - ph, total - 2 * padding, ph);
            p.setFont(previewFont);
            p.setPen(QColor(0, 0, 160));
            p.drawText(prev, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.preview);
            if (settings.gridLines) {
                p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
                p.drawRect(QRectF(left, y + h - ph, total, ph));
            }
        }
    }

    void drawPage(QPainter &p, const GridPrintPage &page, int number, int count, const QDateTime &printed) const
    {
        p.setFont(settings.pageHeaderFont);
        p.setPen(Qt::black);
        // Half of the header distance stays free between the page header text and the table.
        const QRectF headerRect(0, 0, width, headerRoom - mm(settings.headerMm) / 2);
        if (!settings.pageHeader.isEmpty())
            p.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, settings.pageHeader);
        if (settings.printDateTime)
            p.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter, printed.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        double y = headerRoom;
        // Recognises the first rows by comparing the first row index, so the title appears on all
        // pages across that show them. With no body rows both sides are -1 and the title is still
        // printed.
        if (page.rows.value(0, -1) == bodyRows.value(0, -1) && !settings.title.isEmpty()) {
            p.setFont(settings.titleFont);
            p.drawText(QRectF(0, y, width, titleHeight()), Qt::AlignCenter, settings.title);
            y += titleHeight();
        }
        for (int r : headerRows) {
            drawRow(p, table.rows.at(r), y, page);
            y += rowHeight(table.rows.at(r));
        }
        // The order and heights are the ones paginate() counted with, so these rows end above the
        // footer unless a single row is too tall for the page.
        for (int r : page.rows) {
            drawRow(p, table.rows.at(r), y, page);
            y += rowHeight(table.rows.at(r));
        }
        p.setFont(settings.pageHeaderFont);
        p.setPen(Qt::black);
        const QRectF footerRect(0, height - footerRoom + mm(settings.footerMm) / 2, width,
                                footerRoom - mm(settings.footerMm) / 2);
        const QString user = settings.userName.isEmpty() ? GridPrinter::defaultUserName() : settings.userName;
        if (!user.isEmpty())
            p.drawText(footerRect, Qt::AlignLeft | Qt::AlignVCenter, user);
        if (settings.printPageNumbers)
            p.drawText(footerRect, Qt::AlignHCenter | Qt::AlignVCenter,
                       QStringLiteral("Стр. ") + QString::number(number) + QStringLiteral(" из ") + QString::number(count));
    }
};

// A function-local static creates the name on first use; setter and getter in GridPrinter share
// this one string.
QString &userNameStore()
{
    static QString name;
    return name;
}

// The page of the settings; a portrait page whose columns would go on over pages across turns
// when that holds them on fewer pages (a list of a few rows is not printed one column to a page).
void applyLayout(const GridExportTable &table, const GridPrintSettings &settings, QPagedPaintDevice *device)
{
    // Sets the layout on the device before measuring, as its width and height follow the
    // orientation, and answers the number of pages across. The device keeps the orientation tried
    // last.
    const auto layout = [&](QPageLayout::Orientation orientation) {
        device->setPageLayout(QPageLayout(QPageSize(settings.pageSize), orientation, settings.margins,
                                          QPageLayout::Millimeter));
        return Sheet(table, settings, device, QSizeF(device->width(), device->height())).parts.size();
    };
    const qsizetype across = layout(settings.orientation);
    // A landscape setting is never turned, and a portrait page that holds all columns needs no
    // trial.
    if (settings.orientation != QPageLayout::Portrait || across <= 1)
        return;
    // On a tie the device is put back to portrait. From 3 pages across to 2 the page stays
    // landscape; 2 against 2 returns to portrait.
    if (layout(QPageLayout::Landscape) >= across)
        layout(QPageLayout::Portrait);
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
    // The device keeps the layout set here, including a turned orientation, so the pages listed
    // match what print() would produce on it.
    applyLayout(table, settings, device);
    return Sheet(table, settings, device, QSizeF(device->width(), device->height())).paginate();
}

int render(const GridExportTable &table, const GridPrintSettings &settings, QPaintDevice *device, const QSizeF &pageSize,
           const std::function<void()> &newPage)
{
    // The page size has to be in device pixels, since the Sheet compares it with widths measured
    // on the device.
    const Sheet sheet(table, settings, device, pageSize);
    const QList<GridPrintPage> pages = sheet.paginate();
    QPainter p;
    // paginate() yields at least one page, so an answer of 0 can only mean that painting could not
    // start.
    if (!p.begin(device))
        return 0;
    // Taken once, so all pages of a run carry the same time.
    const QDateTime printed = QDateTime::currentDateTime();
    for (int i = 0; i < pages.size(); ++i) {
        // A device opens with its first page ready, so a new one is asked for only between pages.
        // The callback may be empty.
        if (i > 0 && newPage)
            newPage();
        sheet.drawPage(p, pages.at(i), i + 1, int(pages.size()), printed);
    }
    p.end();
    return int(pages.size());
}

int print(const GridExportTable &table, const GridPrintSettings &settings, QPagedPaintDevice *device)
{
    // Has to come before the width and height are read for render(), because turning the page
    // swaps them.
    applyLayout(table, settings, device);
    return render(table, settings, device, QSizeF(device->width(), device->height()), [device]() { device->newPage(); });
}

void setDefaultUserName(const QString &name)
{
    userNameStore() = name;
}

QString defaultUserName()
{
    return userNameStore();
}

bool printToPdf(const GridExportTable &table, const GridPrintSettings &settings, const QString &fileName, int *pages,
                QString *error)
{
    QPdfWriter writer(fileName);
    // Set before print(), which turns the device size in pixels into column widths and page
    // breaks.
    writer.setResolution(300);
    writer.setTitle(settings.title.isEmpty() ? table.title : settings.title);
    writer.setCreator(QStringLiteral("Зелмар 3"));
    const int printed = print(table, settings, &writer);
    if (pages)
        *pages = printed;
    // Zero pages is the sign that the painter could not open the file. The page count is handed
    // out in this case too, and both output pointers may be null.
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
    // Done before the dialog is built, so that it opens with the page size and orientation the
    // print will use.
    applyLayout(table, settings, &printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Whenever the dialog asks for a repaint the table is laid out and printed anew. Capturing
    // table and settings by reference works because exec() returns only after the dialog is
    // closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&table, &settings](QPrinter *p) { print(table, settings, p); });
    dialog.exec();
}

} // namespace GridPrinter
