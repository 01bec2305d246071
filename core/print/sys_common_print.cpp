// Plain-text printing of the ticket office, and the printers the program knows.
#include "sys_common_print.h"
#include <core/system/sys_common.h>

#include <core/base/fw_exceptions.h>

#include <QFont>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <optional>

namespace {

// Prints plain text on a system printer or into a PDF file, and keeps the program's choice of
// printer. PDF printers are names mapped to output files; they are listed after the system's
// printers, and printing looks its name up in that joined list, then sets up the device by whether
// the name is in the map. While a text prints, the printer found is the selected one, and a guard
// object puts the earlier choice back on every way out. The map and the choice are static and
// shared by all callers.
QMap<QString, QString> &pdfPrinters()
{
    static QMap<QString, QString> printers;
    return printers;
}

// No value means that nothing was chosen yet, and CurrentPrinter then asks the system once. An
// empty name counts as a value, so it is not asked for again.
std::optional<QString> &currentPrinter()
{
    static std::optional<QString> name;
    return name;
}

// Puts the selected printer back when printing ends, however it ends.
class TPrinterRestore
{
public:
    TPrinterRestore()
        : m_saved(CurrentPrinter())
    { }
    ~TPrinterRestore() { SetCurrentPrinter(m_saved); }
    TPrinterRestore(const TPrinterRestore &) = delete;
    TPrinterRestore &operator=(const TPrinterRestore &) = delete;

private:
    QString m_saved;
};

// Lays the text out in lines of the page width and paints them page after page.
void paintText(QPainter &painter, QPrinter &printer, const QString &text)
{
    QFont font(QStringLiteral("Courier"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    painter.setFont(font);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal width = page.width();
    const qreal height = page.height();
    // Measured for the printer, because the page rectangle is in printer pixels too; screen
    // metrics would not match it.
    const QFontMetricsF metrics(font, &printer);
    const qreal lineHeight = metrics.lineSpacing();
    qreal y = 0;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString body = text + QLatin1Char('\n');
    // The pair goes first, otherwise "\r\n" would turn into two line breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : body.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, &printer);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << line;
        }
        layout.endLayout();
        if (lines.isEmpty()) {
            y += lineHeight;
            continue;
        }
        for (QTextLine &line : lines) {
            // With a height of 100 and lines of 30, lines stand at 0, 30 and 60; the next would
            // end at 120 and opens a new page. The test y > 0 keeps a line taller than the page
            // from leaving an empty page before it.
            if (y + lineHeight > height && y > 0) {
                printer.newPage();
                y = 0;
            }
            line.draw(&painter, QPointF(0, y));
            y += lineHeight;
        }
    }
}

} // namespace

QStringList PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << pdfPrinters().keys();
    return names;
}

void SetPdfPrinter(const QString &name, const QString &filePath)
{
    pdfPrinters().insert(name, filePath);
}

void RemovePdfPrinter(const QString &name)
{
    pdfPrinters().remove(name);
}

QString CurrentPrinter()
{
    if (!currentPrinter())
        currentPrinter() = QPrinterInfo::defaultPrinterName();
    return *currentPrinter();
}

void SetCurrentPrinter(const QString &name)
{
    currentPrinter() = name;
}

void PrintPlainText(const QString &printerName, const QString &text)
{
    TPrinterRestore restore;
    QString found;
    for (const QString &name : PrinterNames()) {
        // The name is taken over as listed, because the lookup in the PDF map below minds letter
        // case while this comparison does not.
        if (name.compare(printerName, Qt::CaseInsensitive) == 0) {
            found = name;
            break;
        }
    }
    if (found.isEmpty())
        throw EFWError(QStringLiteral("Ошибка печати. Не найден принтер ") + printerName);
    SetCurrentPrinter(found);

    QPrinter printer(QPrinter::HighResolution);
    if (pdfPrinters().contains(found)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPrinters().value(found));
    } else {
        printer.setPrinterName(found);
    }
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Zelmar"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EFWError(
            QStringLiteral("Ошибка печати. Принтер ") + found + QStringLiteral(" недоступен"));
    paintText(painter, printer, text);
    painter.end();
}

void RegisterPlainTextPrinting()
{
    SetPlainTextPrintHandler(&PrintPlainText);
}
