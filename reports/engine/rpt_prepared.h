// The prepared report: pages of placed objects, the outline of groups, save, load and dump.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

// An object placed on a page. Rectangles are millimetres from the page's top left corner.
struct TRPlacedObject
{
    enum Kind { Text, Line, Rect, Picture };
    Kind kind = Text;
    QRectF rect;
    QString text;
    QString fontFamily;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int alignment = 0; // Qt::Alignment
    bool wordWrap = false;
    int frame = 0;     // TRTemplateObject::Frame bits
    double frameWidth = 0.2;
    QColor color = Qt::black;
    QColor background;
    QByteArray image;  // pictures: the encoded image
    // A text that is one number or date: that value (a double or a QDateTime) and the text's
    // display format, for outputs that keep typed cells (XLSX); invalid otherwise.
    QVariant value;
    QString format;
};

// A band as it was placed: its name and kind (TRTemplateBand::Type), its strip on the page,
// and the drill-down group it belongs to (-1: none).
struct TRPlacedBand
{
    QString name;
    int type = 0;
    double top = 0;
    double height = 0;
    int drillGroup = -1;
    QList<TRPlacedObject> objects;
};

struct TRPreparedPage
{
    QSizeF size; // millimetres
    QList<TRPlacedBand> bands;
};

// An entry of the outline: a group header with the page and height where it starts.
struct TROutlineItem
{
    QString text;
    int level = 0;
    int page = 0; // from 0
    double top = 0;
};

// What the engine made of a template and its data. The preview, the printer, PDF and XLSX
// read it; it is saved to and loaded from the project's own file format.
class TRPreparedReport
{
public:
    QList<TRPreparedPage> pages;
    QList<TROutlineItem> outline;
    // The drill-down groups by number: their titles, and whether they are collapsed.
    QStringList drillGroups;
    QList<bool> drillCollapsed;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
    // The first page (from `fromPage`) that holds a text containing `text` (letter case
    // ignored), -1 when none.
    int findText(const QString &text, int fromPage = 0) const;

    // One line per page, band and object with positions and values (for tests).
    QString dump() const;

    // The file holds a signature, a format version, the data and a checksum; loading fails
    // with a clear message for a foreign or damaged file and changes nothing then.
    QByteArray toBytes() const;
    static TRPreparedReport fromBytes(const QByteArray &bytes, const QString &name);
    void saveFile(const QString &path) const;
    static TRPreparedReport loadFile(const QString &path);
};
