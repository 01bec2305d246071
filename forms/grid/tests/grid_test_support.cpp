// Small fixtures of the grid tests.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QTextItem>
#include <QStandardItemModel>
#include <QWidget>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace GridTest {

// The model belongs to `parent`; with a null parent the caller owns it, as Fixture does through a
// unique_ptr. Values go in as QVariants rather than texts, so numbers and dates keep their types.
QStandardItemModel *makeModel(QObject *parent, const QStringList &fields, const QList<QVariantList> &rows)
{
    auto *model = new QStandardItemModel(int(rows.size()), int(fields.size()), parent);
    model->setHorizontalHeaderLabels(fields);
    // The loop runs over the fields, not over the row's own length: a shorter row yields invalid
    // values for its missing fields, and values past the last field are left out.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c)
            model->setData(model->index(r, c), rows.at(r).value(c), Qt::EditRole);
    return model;
}

// Columns are tied to fields by position in `widths`, and `textColumns` holds such positions too,
// not the grid's column indexes. Widths {50, 80} with caption "C" and text columns {1} give F0
// "C0" as a number 50 wide and F1 "C1" as a text 80 wide.
void addFieldColumns(DataGrid &grid, const QList<int> &widths, const QString &caption, const QList<int> &textColumns)
{
    for (int c = 0; c < widths.size(); ++c) {
        GridColumn col;
        col.fieldName = QStringLiteral("F%1").arg(c);
        col.caption = caption + QString::number(c);
        col.editor.kind = textColumns.contains(c) ? GridColumnKind::Text : GridColumnKind::Number;
        col.width = widths.at(c);
        grid.addColumn(col);
    }
}

int addBandOver(DataGrid &grid, const QString &caption, const QList<int> &columns)
{
    const int band = grid.addBand(caption);
    for (int c : columns)
        grid.setColumnBand(c, band);
    return band;
}

// An archive that cannot be opened, a missing entry and an empty entry all give the same empty
// array, so a caller cannot tell them apart by the result.
QByteArray zipEntry(const QString &zipPath, const QString &name)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return QByteArray();
    // Reads the entry that setCurrentFile selected above. The archive is declared first and so
    // outlives the file that works on it.
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Reads the letters of a cell reference as a base 26 number whose digits run from A = 1 to Z = 26,
// then shifts it to count from 0. "C12" gives 2; "AA10" gives 1 * 26 + 1 = 27, less one is 26. A
// reference without letters gives -1. The letters must be upper case.
static int columnOf(const QString &ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

// Two passes: the shared strings are listed first, because cells refer to them by index, then the
// sheet is walked with the current row, column and type carried from the enclosing elements. A
// workbook without a shared strings entry just leaves the list empty, since the reader stops with
// an error on empty input.
QMap<int, QMap<int, QString>> sheetCells(const QString &xlsx)
{
    QStringList shared;
    QXmlStreamReader sst(zipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inSi = false;
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (sst.isStartElement() && sst.name() == QLatin1String("t") && inSi) {
            // One string may be split into several text runs, so the pieces are joined until the
            // closing tag.
            current += sst.readElementText();
        } else if (sst.isEndElement() && sst.name() == QLatin1String("si")) {
            // Empty strings are appended as well: a string's place in the list must stay equal to
            // the index the cells use.
            shared << current;
            inSi = false;
        }
    }
    QMap<int, QMap<int, QString>> cells;
    QXmlStreamReader xml(zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0;
    int col = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            row = xml.attributes().value(QLatin1String("r")).toInt();
        } else if (xml.name() == QLatin1String("c")) {
            col = columnOf(xml.attributes().value(QLatin1String("r")).toString());
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // For type "s" the value is an index, so "3" takes the fourth shared string; an index
            // out of range gives an empty text. Other types keep the value as written. Cells
            // without a value or an inline text get no entry in the map.
            cells[row][col] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            // the constant-memory writer puts strings inline: <c t="inlineStr"><is><t>
            cells[row][col] += xml.readElementText();
        }
    }
    return cells;
}

// Works like sheetCells, but keeps the type in front of the text and steps over rows that are not
// wanted. A wanted row that has no filled cells is missing from the result.
QMap<int, QMap<int, QString>> sheetRows(const QString &xlsx, const QList<int> &wanted)
{
    QStringList shared;
    {
        QXmlStreamReader sst(zipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
        while (!sst.atEnd()) {
            sst.readNext();
            // A new empty string is opened at each start tag and the runs are added to the last
            // one, so no separate flag or buffer is needed.
            if (sst.isStartElement() && sst.name() == QLatin1String("si"))
                shared << QString();
            else if (sst.isStartElement() && sst.name() == QLatin1String("t") && !shared.isEmpty())
                shared.last() += sst.readElementText();
        }
    }
    QMap<int, QMap<int, QString>> cells;
    QXmlStreamReader xml(zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0;
    int col = 0;
    bool take = false;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            row = xml.attributes().value(QLatin1String("r")).toInt();
            // Skipping moves the reader to the row's end tag, so the cells of an unwanted row
            // never reach the branches below.
            take = wanted.contains(row);
            if (!take)
                xml.skipCurrentElement();
        } else if (take && xml.name() == QLatin1String("c")) {
            col = columnOf(xml.attributes().value(QLatin1String("r")).toString());
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (take && xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // A number cell has no type attribute and comes out as ":100.5", a shared string as
            // "s:" and its resolved text.
            cells[row][col] = type + u':' + (type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        } else if (take && xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            cells[row][col] = type + u':' + xml.readElementText();
        }
    }
    return cells;
}

// The key code is the upper-case character, which for Latin letters and digits equals the Qt::Key
// value, while the event's text keeps the case given. sendEvent delivers at once, so the widget
// has handled each key when this returns.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

namespace {

// Claims all features so that QPainter hands drawing over instead of emulating it, and reports
// success from begin() so that a painter can start. State changes are ignored, so a text is
// recorded whatever clip or pen is set.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // only the texts are kept: every other drawing is dropped here, so that the engine's own
    // fallbacks (which call one another) are never reached
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawRects(const QRect *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(const QSize &size, int dpi)
        : m_size(size)
        , m_dpi(dpi)
    {
    }
    // QPaintDevice wants a non-const engine from a const method, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Physical size follows from pixels and resolution: 2000 pixels at 96 dpi are 529 mm
            // after truncation. The dpi must not be zero.
            return int(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM:
            return int(m_size.height() * 25.4 / m_dpi);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
    mutable RecordingEngine engine;
    QSize m_size;
    int m_dpi;
};

} // namespace

struct TextRecorder::Private
{
    RecordingDevice device;
    int pages = 1;
};

// Private is an aggregate: the braces construct the device in place, which matters because paint
// devices cannot be copied, and `pages` keeps its default of 1.
TextRecorder::TextRecorder(const QSize &size, int dpi)
    : d(new Private{RecordingDevice(size, dpi)})
{
}

TextRecorder::~TextRecorder()
{
    delete d;
}

// The device stays owned by the recorder, so a painter on it must end before the recorder is
// destroyed.
QPaintDevice *TextRecorder::device() const
{
    return &d->device;
}

QStringList TextRecorder::texts() const
{
    return d->device.engine.texts;
}

int TextRecorder::pages() const
{
    return d->pages;
}

// Only the count changes; texts of all pages go on in one list.
void TextRecorder::newPage()
{
    ++d->pages;
}

void TextRecorder::clear()
{
    d->device.engine.texts.clear();
    d->pages = 1;
}

// The zero timer fires inside the event loop of the modal dialog, which is why it is armed before
// the dialog opens. Size and name are captured by value because the call has returned by then;
// `shown` is a bare pointer and must still be alive.
void answerPrintPreview(PreviewShown *shown, const QSize &size, const QString &screenshot)
{
    QTimer::singleShot(0, [shown, size, screenshot]() {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown->title = dialog->windowTitle();
        if (auto *preview = dialog->findChild<QPrintPreviewWidget *>()) {
            // The pages are rendered first, so that the count read next is that of the finished
            // preview.
            preview->updatePreview();
            shown->pages = preview->pageCount();
            dialog->resize(size);
            preview->fitInView();
            saveScreenshot(dialog, screenshot);
        }
        // Reached even when no preview widget was found, so that the dialog's loop ends and the
        // caller goes on.
        dialog->reject();
    });
}

} // namespace GridTest
