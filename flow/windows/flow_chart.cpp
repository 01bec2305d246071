// The process chart on a graphics scene and its stored format.
#include "flow_chart.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>

#include <QDataStream>
#include <QFile>
#include <QHelpEvent>
#include <QIODevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QSaveFile>
#include <QStyleOptionGraphicsItem>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// The signature and the version of the format; a newer program raises the version when the
// content changes and still reads the older ones.
const char FlowChartSignature[] = "ZFLC";
// Load() refuses a larger number than this one, so raise it together with a change in what the
// write functions put out, and let the read functions branch on the old number.
constexpr quint16 FlowChartVersion = 1;
// More than any chart has: a larger count is a damaged chart, not a reason to allocate.
constexpr quint32 FlowChartMaxItems = 100000;

QString flowChartDamaged()
{
    return QStringLiteral("Схема повреждена и не может быть прочитана.");
}

// The order of the fields here is the format: readObject() takes them back in the same sequence,
// with no names or lengths to resynchronise on. The casts to qint32 fix the stored width whatever
// the type of the member.
void writeObject(QDataStream &out, const TFlowChartObjectData &o)
{
    out << o.Rect << qint32(o.Shape) << o.Text << o.CustomText << qint32(o.HorzLayout)
        << qint32(o.VertLayout) << qint32(o.ImageLayout) << o.ShapeColor << o.BkColor
        << qint32(o.LineWidth) << o.Font << o.Transparent << o.PatternObjectId;
}

void readObject(QDataStream &in, TFlowChartObjectData &o)
{
    // The integers pass through qint32 locals because the stream picks the number of bytes to read
    // from the type of the variable, and four were written.
    qint32 shape = 0, horz = 0, vert = 0, image = 0, width = 0;
    in >> o.Rect >> shape >> o.Text >> o.CustomText >> horz >> vert >> image >> o.ShapeColor
        >> o.BkColor >> width >> o.Font >> o.Transparent >> o.PatternObjectId;
    o.Shape = shape;
    o.HorzLayout = horz;
    o.VertLayout = vert;
    o.ImageLayout = image;
    o.LineWidth = width;
}

// Must stay in step with readConnection() field by field. Source and Dest are stored as object
// indexes, so they mean something only next to the object list saved in the same chart.
void writeConnection(QDataStream &out, const TFlowChartConnectionData &c)
{
    out << qint32(c.Source) << qint32(c.Dest) << qint32(c.SourcePoint) << qint32(c.DestPoint)
        << c.SourceFree << c.DestFree << c.Points << qint32(c.SourceArrow) << qint32(c.DestArrow)
        << qint32(c.ArrowSize) << c.Color << c.ArrowColor << qint32(c.PenStyle)
        << qint32(c.LineWidth) << c.Font << c.Text << c.LinkId;
}

void readConnection(QDataStream &in, TFlowChartConnectionData &c)
{
    // Nothing is checked while reading: after a failed read the values may be meaningless, and
    // Load() tests the stream status and the ranges before the data is handed out.
    qint32 source = 0, dest = 0, sp = 0, dp = 0, sa = 0, da = 0, size = 0, style = 0, width = 0;
    in >> source >> dest >> sp >> dp >> c.SourceFree >> c.DestFree >> c.Points >> sa >> da >> size
        >> c.Color >> c.ArrowColor >> style >> width >> c.Font >> c.Text >> c.LinkId;
    c.Source = source;
    c.Dest = dest;
    c.SourcePoint = sp;
    c.DestPoint = dp;
    c.SourceArrow = sa;
    c.DestArrow = da;
    c.ArrowSize = size;
    c.PenStyle = style;
    c.LineWidth = width;
}

// A count and that many items; a count no chart has is a damaged chart.
template <class Item, class Read>
void readFlowChartList(QDataStream &in, QList<Item> &list, Read read)
{
    quint32 count = 0;
    in >> count;
    // Both tests come before the loop. Input that ends inside the count fails on the status, and a
    // count of 100001 fails on the limit.
    if (in.status() != QDataStream::Ok || count > FlowChartMaxItems)
        throw EFWError(flowChartDamaged());
    // The loop stops at the first item that fails to read. That item is still appended, so the
    // caller has to check the stream status after the last list, as Load() does.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Item item;
        read(in, item);
        list << item;
    }
}

// Both bounds are included. An empty range such as 0 to -1 accepts nothing, which Load() relies on
// for a chart without objects.
bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// --- names and custom text -----------------------------------------------------------------------

QStringList FlowChartNames::Shapes()
{
    // The position in this list is the Shape code that outline() switches on: 4 is the diamond, 9
    // the hexagon. A new shape needs a name here, a case there and a wider range in Load().
    return {QStringLiteral("None"), QStringLiteral("Rectangle"), QStringLiteral("Ellipse"),
        QStringLiteral("Round Rect"), QStringLiteral("Diamond"), QStringLiteral("North Triangle"),
        QStringLiteral("South Triangle"), QStringLiteral("East Triangle"),
        QStringLiteral("West Triangle"), QStringLiteral("Hexagon")};
}

QStringList FlowChartNames::TextLayouts()
{
    // The names run row by row, so with the layout codes used in paint() an index equals
    // VertLayout * 3 + HorzLayout: "Center-Right" is 1 * 3 + 2 = 5.
    return {QStringLiteral("Top-Left"), QStringLiteral("Top-Center"), QStringLiteral("Top-Right"),
        QStringLiteral("Center-Left"), QStringLiteral("Center-Center"),
        QStringLiteral("Center-Right"), QStringLiteral("Bottom-Left"),
        QStringLiteral("Bottom-Center"), QStringLiteral("Bottom-Right")};
}

QStringList FlowChartNames::ImageLayouts()
{
    return TextLayouts();
}

QStringList FlowChartNames::LineStyles()
{
    // Same order as the Qt pen styles, which start with SolidLine at 1: index 3, "Dash Dot",
    // corresponds to pen style 4.
    return {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
        QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot")};
}

QString FlowChartCustomText::Template()
{
    // Eleven separators make twelve empty fields.
    return QString(11, QLatin1Char(';'));
}

QString FlowChartCustomText::Field(const QString &customText, int index)
{
    // value() returns an empty string for an index past the last field, so a short or empty text
    // needs no check by the caller.
    return customText.split(QLatin1Char(';')).value(index);
}

QString FlowChartCustomText::WithField(const QString &customText, int index, const QString &value)
{
    // An empty text starts from the template, so the result has its twelve fields at least. A
    // shorter text is padded only up to the index: field 3 of "a;b" set to "x" gives "a;b;;x". The
    // value must not contain a semicolon, because it would be read back as two fields and shift
    // the later ones.
    QStringList fields = (customText.isEmpty() ? Template() : customText).split(QLatin1Char(';'));
    while (fields.size() <= index)
        fields << QString();
    fields[index] = value;
    return fields.join(QLatin1Char(';'));
}

// --- the format ----------------------------------------------------------------------------------

QByteArray TFlowChartData::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version fixes how Qt encodes colours, fonts and rectangles, independent of the Qt
    // the program is built with. Load() sets the same one; changing it on one side makes stored
    // charts unreadable.
    out.setVersion(QDataStream::Qt_6_0);
    // Raw bytes, without the length prefix that operator<< would add, so that Load() can compare
    // the first four bytes directly.
    out.writeRawData(FlowChartSignature, 4);
    out << FlowChartVersion << Color << quint32(Objects.size());
    for (const TFlowChartObjectData &o : Objects)
        writeObject(out, o);
    out << quint32(Connections.size());
    for (const TFlowChartConnectionData &c : Connections)
        writeConnection(out, c);
    out << quint32(Unions.size());
    for (const TFlowChartUnion &u : Unions)
        out << qint32(u.Main) << u.Children;
    return bytes;
}

// Checks go from the outside in: signature, version, the three lists, then the ranges of the codes
// and indexes. The chart is returned only when they all pass; otherwise EFWError is thrown and the
// caller gets no partial data.
TFlowChartData TFlowChartData::Load(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    char signature[4] = {};
    if (in.readRawData(signature, 4) != 4 || memcmp(signature, FlowChartSignature, 4) != 0)
        throw EFWError(
            QStringLiteral("Схема записана не в формате программы и не может быть прочитана."));
    quint16 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok)
        throw EFWError(flowChartDamaged());
    // Tested before the content is read, because a newer layout would otherwise be reported as
    // damage.
    if (version > FlowChartVersion)
        throw EFWError(QStringLiteral("Схема записана более новой версией программы (формат %1).")
                           .arg(version));
    TFlowChartData data;
    in >> data.Color;
    // The lists must be read in the order in which Save() writes them. Objects come first, but the
    // indexes in the other two can be checked only after the whole stream is in.
    readFlowChartList(in, data.Objects, readObject);
    readFlowChartList(in, data.Connections, readConnection);
    readFlowChartList(in, data.Unions, [](QDataStream &s, TFlowChartUnion &u) {
        qint32 main = 0;
        s >> main >> u.Children;
        u.Main = main;
    });
    // Bytes left over after the last list count as damage too: they show that the fields were not
    // read the way they were written.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw EFWError(flowChartDamaged());
    // every index must name an object of the chart
    const int objects = int(data.Objects.size());
    for (const TFlowChartObjectData &o : data.Objects)
        if (!inRange(o.Shape, 0, 9) || !inRange(o.HorzLayout, 0, 2) || !inRange(o.VertLayout, 0, 2))
            throw EFWError(flowChartDamaged());
    // An index of -1 is a free end, tied to no object. With no objects the upper bound is also -1,
    // so only connections with two free ends pass. The attachment points are the 16 that
    // FlowChartAttachPoint() knows.
    for (const TFlowChartConnectionData &c : data.Connections)
        if (!inRange(c.Source, -1, objects - 1) || !inRange(c.Dest, -1, objects - 1)
            || !inRange(c.SourcePoint, 0, 15) || !inRange(c.DestPoint, 0, 15))
            throw EFWError(flowChartDamaged());
    // Unlike a connection end, a member of a union cannot be absent, so the lower bound is 0 and a
    // chart without objects can hold no union.
    for (const TFlowChartUnion &u : data.Unions) {
        if (!inRange(u.Main, 0, objects - 1))
            throw EFWError(flowChartDamaged());
        for (int child : u.Children)
            if (!inRange(child, 0, objects - 1))
                throw EFWError(flowChartDamaged());
    }
    return data;
}

TFlowChartData TFlowChartData::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": ")
            + file.errorString());
    return Load(file.readAll());
}

void TFlowChartData::SaveToFile(const QString &fileName) const
{
    // written beside and put in place at the end: a failed write leaves the old file whole
    QSaveFile file(fileName);
    // The bytes are built before the file is opened. commit() is reached only after a complete
    // write; if the chain stops earlier, the temporary file is dropped when the QSaveFile is
    // destroyed.
    const QByteArray bytes = Save();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFWError(QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ")
            + file.errorString());
}

// Copies the appearance only. Rect, Text, CustomText and PatternObjectId stay, so an object that
// takes the look of another keeps its place, its content and its link.
void TFlowChartObjectData::TakeLook(const TFlowChartObjectData &from)
{
    Shape = from.Shape;
    HorzLayout = from.HorzLayout;
    VertLayout = from.VertLayout;
    ImageLayout = from.ImageLayout;
    ShapeColor = from.ShapeColor;
    BkColor = from.BkColor;
    LineWidth = from.LineWidth;
    Font = from.Font;
    Transparent = from.Transparent;
}

// Copies arrows, colours, pen and font. The ends, the bend points, Text and LinkId stay, so the
// route and the meaning of the connection do not change.
void TFlowChartConnectionData::TakeLook(const TFlowChartConnectionData &from)
{
    SourceArrow = from.SourceArrow;
    DestArrow = from.DestArrow;
    ArrowSize = from.ArrowSize;
    Color = from.Color;
    ArrowColor = from.ArrowColor;
    PenStyle = from.PenStyle;
    LineWidth = from.LineWidth;
    Font = from.Font;
}

// The 16 points run clockwise from the top left corner, four to a side, each side beginning at its
// corner. Point / 4 is the side and point % 4 the quarter along it: in a rectangle of 100 by 40 at
// the origin, point 5 is on the right side at a quarter of the height, (100, 10). Multiples of 4
// are corners, and the other even numbers are the middles of sides.
QPointF FlowChartAttachPoint(const QRectF &rect, int point)
{
    const int side = (point / 4) % 4;
    const qreal t = (point % 4) / 4.0;
    switch (side) {
    case 0:
        return {rect.left() + rect.width() * t, rect.top()};
    case 1:
        return {rect.right(), rect.top() + rect.height() * t};
    case 2:
        return {rect.right() - rect.width() * t, rect.bottom()};
    default:
        return {rect.left(), rect.bottom() - rect.height() * t};
    }
}

// --- objects -------------------------------------------------------------------------------------

TFlowChartObject::TFlowChartObject(TFlowChart *chart, const TFlowChartObjectData &data)
    : m_chart(chart)
{
    // The flags come before SetData(), so its setPos() already reports to the chart. The object is
    // not in the chart's list yet, IndexOf() gives -1 for it, and no union moves.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    SetData(data);
}

// The stored rectangle has its corner at the origin, so the scene rectangle is put in before the
// data leaves the object.
TFlowChartObjectData TFlowChartObject::Data() const
{
    TFlowChartObjectData out = m_data;
    out.Rect = SceneRect();
    return out;
}

void TFlowChartObject::SetData(const TFlowChartObjectData &data)
{
    prepareGeometryChange();
    m_data = data;
    // The rectangle is split in two: the item position takes the corner, m_data.Rect keeps only
    // the size. A rectangle at (30, 40) of 100 by 50 becomes position (30, 40) and (0, 0, 100,
    // 50). Painting works in these local coordinates; SceneRect() joins the parts again.
    m_data.Rect = QRectF(QPointF(0, 0), data.Rect.size());
    setPos(data.Rect.topLeft());
    update();
}

QRectF TFlowChartObject::SceneRect() const
{
    return QRectF(pos(), m_data.Rect.size());
}

void TFlowChartObject::SetText(const QString &text)
{
    m_data.Text = text;
    update();
}

void TFlowChartObject::SetLook(const TFlowChartObjectData &look)
{
    m_data.TakeLook(look);
    update();
}

void TFlowChartObject::SetSceneRect(const QRectF &rect)
{
    // A handle dragged past the opposite side gives a negative width or height. normalized() turns
    // it round: left 100 with width -40 becomes left 60 with width 40. The size is then held at 10
    // or more, so the object can still be grabbed.
    const QRectF r = rect.normalized();
    prepareGeometryChange();
    m_data.Rect
        = QRectF(QPointF(0, 0), QSizeF(qMax<qreal>(10, r.width()), qMax<qreal>(10, r.height())));
    setPos(r.topLeft());
    // The connections are refreshed here as well as in itemChange(), because setPos() reports
    // nothing when the top left corner stays, as when the bottom right handle is dragged.
    for (TFlowChartConnection *c : m_chart->ConnectionsOf(this))
        c->Refresh();
    update();
}

int TFlowChartObject::HandleAt(const QPointF &scenePoint) const
{
    // Only even points have handles, the four corners and the four middles of sides, the same ones
    // that paint() draws. The result is an attachment point number, so 8 is the bottom right
    // corner; -1 means that no handle lies within 4 units.
    for (int p = 0; p < 16; p += 2)
        if (QLineF(FlowChartAttachPoint(SceneRect(), p), scenePoint).length() <= 4)
            return p;
    return -1;
}

QRectF TFlowChartObject::boundingRect() const
{
    // Half of the pen falls outside the rectangle and the selection handles reach 2 units beyond
    // it. A line width of 3 gives a margin of 5.5. Drawing further out needs a larger margin, or
    // traces stay on the scene after a move.
    const qreal m = m_data.LineWidth / 2.0 + 4;
    return m_data.Rect.adjusted(-m, -m, m, m);
}

QPainterPath TFlowChartObject::outline() const
{
    const QRectF r = m_data.Rect;
    QPainterPath path;
    const QPointF c = r.center();
    switch (m_data.Shape) {
    case 0:
    case 1:
        path.addRect(r);
        break;
    case 2:
        path.addEllipse(r);
        break;
    case 3:
        path.addRoundedRect(r, r.width() / 8, r.height() / 8);
        break;
    case 4:
        path.addPolygon(QPolygonF({QPointF(c.x(), r.top()), QPointF(r.right(), c.y()),
            QPointF(c.x(), r.bottom()), QPointF(r.left(), c.y())}));
        break;
    case 5:
        path.addPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        break;
    case 6:
        path.addPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(c.x(), r.bottom())}));
        break;
    case 7:
        path.addPolygon(QPolygonF({r.topLeft(), QPointF(r.right(), c.y()), r.bottomLeft()}));
        break;
    case 8:
        path.addPolygon(QPolygonF({r.topRight(), r.bottomRight(), QPointF(r.left(), c.y())}));
        break;
    default: {
        // The slanted sides take a quarter of the width at each end: at a width of 100 the upper
        // edge runs from 25 to 75.
        const qreal q = r.width() / 4;
        path.addPolygon(QPolygonF({QPointF(r.left() + q, r.top()), QPointF(r.right() - q, r.top()),
            QPointF(r.right(), c.y()), QPointF(r.right() - q, r.bottom()),
            QPointF(r.left() + q, r.bottom()), QPointF(r.left(), c.y())}));
        break;
    }
    }
    // addPolygon() leaves the figure open, and without this the pen would skip the edge back to
    // the first corner.
    path.closeSubpath();
    return path;
}

QPainterPath TFlowChartObject::shape() const
{
    // The whole rectangle reacts to the mouse, not the drawn outline, so an object with shape 0 or
    // a transparent one can be picked, and so can the empty corner of an ellipse.
    QPainterPath path;
    path.addRect(m_data.Rect);
    return path;
}

void TFlowChartObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_data.Shape != 0) {
        painter->setPen(QPen(m_data.ShapeColor, m_data.LineWidth));
        painter->setBrush(m_data.Transparent ? QBrush(Qt::NoBrush) : QBrush(m_data.BkColor));
        painter->drawPath(outline());
    }
    static const Qt::Alignment horz[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vert[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    painter->setFont(m_data.Font);
    painter->setPen(m_data.ShapeColor);
    // Line ends are changed in a copy for drawing; the stored text keeps its own.
    QString text = m_data.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The layout codes index the two arrays above, and qBound() keeps an index inside them for
    // data that did not come through Load().
    painter->drawText(m_data.Rect.adjusted(4, 4, -4, -4),
        int(horz[qBound(0, m_data.HorzLayout, 2)] | vert[qBound(0, m_data.VertLayout, 2)])
            | Qt::TextWordWrap,
        text);
    if (isSelected()) {
        painter->setPen(QPen(Qt::darkBlue, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_data.Rect);
        painter->setBrush(Qt::darkBlue);
        for (int p = 0; p < 16; p += 2)
            painter->drawRect(
                QRectF(FlowChartAttachPoint(m_data.Rect, p) - QPointF(2, 2), QSizeF(4, 4)));
    }
}

QVariant TFlowChartObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange) {
        // This notice comes before the move, so pos() is still the old position and the difference
        // is the step that the union's children must follow.
        const QPointF offset = value.toPointF() - pos();
        m_chart->ObjectMoved(this, offset);
    } else if (change == ItemPositionHasChanged) {
        // Second refresh of the same move. ObjectMoved() did the first while the old position
        // still held; now the lines are drawn to the new one.
        for (TFlowChartConnection *c : m_chart->ConnectionsOf(this))
            c->Refresh();
    }
    return QGraphicsItem::itemChange(change, value);
}

// --- connections ---------------------------------------------------------------------------------

TFlowChartConnection::TFlowChartConnection(TFlowChart *chart, const TFlowChartConnectionData &data,
    TFlowChartObject *source, TFlowChartObject *dest)
    : m_chart(chart)
    , m_data(data)
    , m_source(source)
    , m_dest(dest)
{
    setFlags(ItemIsSelectable);
    // Objects have Z values from 1 up, so connections stay beneath them whatever the order of
    // adding.
    setZValue(-1);
}

TFlowChartConnectionData TFlowChartConnection::Data() const
{
    TFlowChartConnectionData out = m_data;
    // The live links are the pointers; the indexes in m_data date from the moment of creation and
    // go stale when objects are reordered or deleted. IndexOf() turns a null pointer into -1, the
    // mark of a free end.
    out.Source = m_chart->IndexOf(m_source);
    out.Dest = m_chart->IndexOf(m_dest);
    if (m_source)
        out.SourceFree = QPointF();
    if (m_dest)
        out.DestFree = QPointF();
    return out;
}

void TFlowChartConnection::SetLook(const TFlowChartConnectionData &look)
{
    // ArrowSize and LineWidth enter boundingRect(), so the scene must be told before they change.
    prepareGeometryChange();
    m_data.TakeLook(look);
    update();
}

// The route from source to destination: an attached end is computed from the object's current
// rectangle, a free end is the stored point, and the bends lie between. It has two points at
// least, which lets paint() and boundingRect() use the first and second without a check.
QList<QPointF> TFlowChartConnection::Polyline() const
{
    QList<QPointF> line;
    line << (m_source ? FlowChartAttachPoint(m_source->SceneRect(), m_data.SourcePoint)
                      : m_data.SourceFree);
    line << m_data.Points;
    line << (m_dest ? FlowChartAttachPoint(m_dest->SceneRect(), m_data.DestPoint)
                    : m_data.DestFree);
    return line;
}

bool TFlowChartConnection::RemovePointAt(const QPointF &scenePoint)
{
    const int i = PointAt(scenePoint);
    if (i < 0)
        return false;
    prepareGeometryChange();
    m_data.Points.removeAt(i);
    update();
    return true;
}

// The index counts the bends only, without the two ends, and is the one MovePoint() expects.
int TFlowChartConnection::PointAt(const QPointF &scenePoint) const
{
    for (int i = 0; i < m_data.Points.size(); ++i)
        if (QLineF(m_data.Points.at(i), scenePoint).length() <= 5)
            return i;
    return -1;
}

int TFlowChartConnection::InsertPointAt(const QPointF &scenePoint)
{
    const QList<QPointF> line = Polyline();
    int best = 0;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QLineF segment(line.at(i), line.at(i + 1));
        const QPointF d = segment.p2() - segment.p1();
        const qreal len2 = d.x() * d.x() + d.y() * d.y();
        // Projects the point on the segment; t is the fraction of its length, held between 0 and 1
        // so that the nearest spot is never beyond an end. For (0, 0) to (10, 0) and the point (4,
        // 3), t is 40 / 100 = 0.4 and the distance 3. A segment of zero length would divide by
        // zero, so it takes t = 0.
        qreal t = len2 > 0 ? QPointF::dotProduct(scenePoint - segment.p1(), d) / len2 : 0;
        t = qBound<qreal>(0, t, 1);
        const qreal distance = QLineF(segment.pointAt(t), scenePoint).length();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    prepareGeometryChange();
    // Segment i ends at bend i, because the route has the source end in front of the bends.
    // Inserting at i therefore puts the new bend inside that segment: with one bend, a click
    // nearest to segment 1 adds the new point after it.
    m_data.Points.insert(best, scenePoint);
    update();
    return best;
}

void TFlowChartConnection::MovePoint(int index, const QPointF &scenePoint)
{
    // Takes the -1 that PointAt() returns when nothing was hit, and does nothing.
    if (index < 0 || index >= m_data.Points.size())
        return;
    prepareGeometryChange();
    m_data.Points[index] = scenePoint;
    update();
}

void TFlowChartConnection::Translate(const QPointF &offset)
{
    prepareGeometryChange();
    // Both free points are shifted even when an end is attached. That has no effect there:
    // Polyline() ignores them, and DetachFrom() overwrites them.
    m_data.SourceFree += offset;
    m_data.DestFree += offset;
    for (QPointF &p : m_data.Points)
        p += offset;
    update();
}

void TFlowChartConnection::DetachFrom(const TFlowChartObject *object)
{
    // The route is taken while the pointers are still set, so the freed end stays exactly where it
    // was drawn. Both ends are tested separately, since a connection may start and finish at the
    // same object.
    const QList<QPointF> line = Polyline();
    prepareGeometryChange();
    if (m_source == object) {
        m_source = nullptr;
        m_data.SourceFree = line.first();
    }
    if (m_dest == object) {
        m_dest = nullptr;
        m_data.DestFree = line.last();
    }
    update();
}

void TFlowChartConnection::Refresh()
{
    // The connection's own data has not changed, but its extent follows the objects at its ends,
    // so the scene has to be told.
    prepareGeometryChange();
    update();
}

QRectF TFlowChartConnection::boundingRect() const
{
    // united() skips empty rectangles, so the extent is taken point by point
    const QList<QPointF> line = Polyline();
    qreal left = line.first().x(), right = left, top = line.first().y(), bottom = top;
    for (const QPointF &p : line) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    const QRectF r(QPointF(left, top), QPointF(right, bottom));
    // Leaves room for the end markers and the pen: ArrowSize 8 and LineWidth 1 give 11 on each
    // side.
    const qreal m = m_data.ArrowSize + m_data.LineWidth + 2;
    return r.adjusted(-m, -m, m, m);
}

QPainterPath TFlowChartConnection::shape() const
{
    const QList<QPointF> line = Polyline();
    QPainterPath path(line.first());
    for (int i = 1; i < line.size(); ++i)
        path.lineTo(line.at(i));
    QPainterPathStroker stroker;
    // A band 8 units wide can be clicked, 4 to each side of the line. The bare path would be
    // treated as closed and would react across the area between its bends.
    stroker.setWidth(8);
    return stroker.createStroke(path);
}

namespace {

// A marker at the end `tip` of a segment coming from `from`: 1 an arrow, 2 a circle, 3 a
// diamond; 0 none.
void drawMarker(QPainter *p, int kind, const QPointF &from, const QPointF &tip, int size)
{
    if (kind <= 0)
        return;
    QLineF axis(tip, from);
    // A segment this short gives no usable direction for the marker.
    if (axis.length() < 0.5)
        return;
    // The axis runs from the tip back along the line and is cut to the marker's size; half of its
    // normal is the half width. With the tip at (0, 0), the line coming from (100, 0) and size 10,
    // back is (10, 0) and the arrow's corners are (10, -5) and (10, 5).
    axis.setLength(size);
    const QPointF back = axis.p2();
    const QLineF normal = axis.normalVector();
    const QPointF side(normal.dx() / 2, normal.dy() / 2);
    switch (kind) {
    case 1:
        p->drawPolygon(QPolygonF({tip, back + side, back - side}));
        break;
    case 2:
        p->drawEllipse((tip + back) / 2, size / 2.0, size / 2.0);
        break;
    default:
        p->drawPolygon(QPolygonF({tip, (tip + back) / 2 + side, back, (tip + back) / 2 - side}));
        break;
    }
}

} // namespace

void TFlowChartConnection::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QList<QPointF> line = Polyline();
    // The style is held to 1 to 5 because 0 is NoPen in Qt and the line would vanish.
    QPen pen(isSelected() ? QColor(Qt::blue) : m_data.Color, m_data.LineWidth,
        Qt::PenStyle(qBound(1, m_data.PenStyle, 5)));
    painter->setPen(pen);
    painter->drawPolyline(line.data(), int(line.size()));
    // Markers get a solid pen of width 1, so a dashed or thick line does not spoil their outline.
    painter->setPen(QPen(m_data.Color, 1));
    painter->setBrush(m_data.ArrowColor);
    // Each marker takes its direction from the neighbouring point of the route, so it follows the
    // last bend and not the straight line between the objects.
    drawMarker(painter, m_data.SourceArrow, line.at(1), line.first(), m_data.ArrowSize);
    drawMarker(painter, m_data.DestArrow, line.at(line.size() - 2), line.last(), m_data.ArrowSize);
    if (!m_data.Text.isEmpty()) {
        painter->setFont(m_data.Font);
        painter->drawText((line.at(0) + line.at(1)) / 2, m_data.Text);
    }
    if (isSelected()) {
        painter->setBrush(Qt::darkBlue);
        for (const QPointF &p : line)
            painter->drawRect(QRectF(p - QPointF(2, 2), QSizeF(4, 4)));
    }
}

// --- the chart -----------------------------------------------------------------------------------

TFlowChart::TFlowChart(QObject *parent)
    : QGraphicsScene(parent)
{
    setBackgroundBrush(m_color);
    connect(this, &QGraphicsScene::selectionChanged, this, &TFlowChart::trackSelection);
}

TFlowChart::~TFlowChart()
{
    // The items are deleted here, while the chart's own lists still exist. Signals are blocked so
    // that clearing the selection notifies nobody during destruction.
    blockSignals(true);
    Clear();
}

TFlowChartData TFlowChart::Data() const
{
    TFlowChartData data;
    data.Color = m_color;
    for (const TFlowChartObject *o : m_objects)
        data.Objects << o->Data();
    for (const TFlowChartConnection *c : m_connections)
        data.Connections << c->Data();
    data.Unions = m_unions;
    return data;
}

void TFlowChart::SetData(const TFlowChartData &data)
{
    // While this flag is set, ObjectMoved() returns at once.
    m_loading = true;
    Clear();
    SetColor(data.Color);
    // Objects go in before connections, because AddConnection() looks its ends up by index in
    // m_objects. Unions are kept as indexes and can be copied as they are. Changed is not emitted
    // by a load.
    for (const TFlowChartObjectData &o : data.Objects)
        AddObject(o);
    for (const TFlowChartConnectionData &c : data.Connections)
        AddConnection(c);
    m_unions = data.Unions;
    m_loading = false;
}

void TFlowChart::LoadFromBytes(const QByteArray &bytes)
{
    // Load() checks the bytes completely before SetData() clears anything, so a damaged chart
    // throws and the one on the scene stays.
    SetData(TFlowChartData::Load(bytes));
}

void TFlowChart::Clear()
{
    // The selection is cleared first. Deleting a selected item makes the scene emit
    // selectionChanged, and trackSelection() would then walk lists that still hold deleted
    // pointers.
    clearSelection();
    m_selectionOrder.clear();
    for (TFlowChartConnection *c : std::as_const(m_connections))
        delete c;
    for (TFlowChartObject *o : std::as_const(m_objects))
        delete o;
    m_connections.clear();
    m_objects.clear();
    m_unions.clear();
}

int TFlowChart::IndexOf(const TFlowChartObject *object) const
{
    // The index is also the drawing order and the number under which unions and saved connections
    // name the object. Null and objects of another chart give -1.
    return object ? int(m_objects.indexOf(const_cast<TFlowChartObject *>(object))) : -1;
}

TFlowChartObject *TFlowChart::AddObject(const TFlowChartObjectData &data)
{
    auto *object = new TFlowChartObject(this, data);
    m_objects << object;
    // The count after appending equals index + 1, the same rule as in renumber(), so a new object
    // lies on top.
    object->setZValue(m_objects.size());
    addItem(object);
    return object;
}

TFlowChartConnection *TFlowChart::AddConnection(const TFlowChartConnectionData &data)
{
    // value() returns null for -1 or another index outside the list, and the end is then free at
    // the point stored in the data.
    auto *c = new TFlowChartConnection(
        this, data, m_objects.value(data.Source), m_objects.value(data.Dest));
    m_connections << c;
    addItem(c);
    return c;
}

void TFlowChart::DeleteItems(const QList<QGraphicsItem *> &items)
{
    // sorted out before anything is deleted: the list holds both kinds
    QList<TFlowChartObject *> objects;
    QList<TFlowChartConnection *> connections;
    for (QGraphicsItem *item : items) {
        if (auto *o = qgraphicsitem_cast<TFlowChartObject *>(item); o && m_objects.contains(o))
            objects << o;
        else if (auto *c = qgraphicsitem_cast<TFlowChartConnection *>(item);
                 c && m_connections.contains(c))
            connections << c;
    }
    // Indexes are collected before m_objects changes and sorted from high to low, so that removing
    // one does not alter those still to come.
    QList<int> removed;
    for (TFlowChartObject *o : std::as_const(objects))
        removed << IndexOf(o);
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    // unions lose the deleted objects, and their indexes shift
    for (int index : removed) {
        // Walks backwards because unions are removed on the way; a union goes when its main object
        // does. With main 1, children 2, 3, 5 and objects 3 and 2 deleted, the first pass leaves
        // 2, 4 and the second leaves 3, which is where old object 5 ends up.
        for (int u = int(m_unions.size()) - 1; u >= 0; --u) {
            TFlowChartUnion &un = m_unions[u];
            if (un.Main == index) {
                m_unions.removeAt(u);
                continue;
            }
            un.Children.removeAll(index);
            if (un.Main > index)
                --un.Main;
            for (int &child : un.Children)
                if (child > index)
                    --child;
        }
    }
    // Chosen connections go before the objects, so only the surviving ones are detached below.
    // Each pointer leaves the lists before its delete, because deleting a selected item calls
    // trackSelection(), which reads those lists.
    for (TFlowChartConnection *c : std::as_const(connections)) {
        m_selectionOrder.removeAll(c);
        m_connections.removeAll(c);
        delete c;
    }
    for (TFlowChartObject *o : std::as_const(objects)) {
        for (TFlowChartConnection *c : ConnectionsOf(o))
            c->DetachFrom(o);
        m_selectionOrder.removeAll(o);
        m_objects.removeAll(o);
        delete o;
    }
    renumber();
    Q_EMIT Changed();
}

void TFlowChart::BringToFront(TFlowChartObject *object)
{
    moveObject(object, int(m_objects.size()) - 1);
}

void TFlowChart::SendToBack(TFlowChartObject *object)
{
    moveObject(object, 0);
}

void TFlowChart::moveObject(TFlowChartObject *object, int to)
{
    const int from = IndexOf(object);
    // An object of another chart, or one already in its place, changes nothing and emits nothing.
    if (from < 0 || from == to)
        return;
    // connections keep naming the same objects through their pointers; unions by index
    m_objects.move(from, to);
    // Follows what move() does to the positions: those between the two places shift by one towards
    // the gap. From 1 to 3, index 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 stays.
    auto remap = [from, to](int i) {
        if (i == from)
            return to;
        if (from < to && i > from && i <= to)
            return i - 1;
        if (from > to && i >= to && i < from)
            return i + 1;
        return i;
    };
    for (TFlowChartUnion &u : m_unions) {
        u.Main = remap(u.Main);
        for (int &c : u.Children)
            c = remap(c);
    }
    renumber();
    Q_EMIT Changed();
}

void TFlowChart::renumber()
{
    // Restores Z = index + 1 after the list has changed, so that the scene stacks objects in list
    // order.
    for (int i = 0; i < m_objects.size(); ++i)
        m_objects.at(i)->setZValue(i + 1);
}

QList<TFlowChartConnection *> TFlowChart::ConnectionsOf(const TFlowChartObject *object) const
{
    // The result is a separate list, so callers may detach connections while walking it. A
    // connection with both ends at the object appears once.
    QList<TFlowChartConnection *> out;
    for (TFlowChartConnection *c : m_connections)
        if (c->Source() == object || c->Dest() == object)
            out << c;
    return out;
}

void TFlowChart::ObjectMoved(TFlowChartObject *object, const QPointF &offset)
{
    if (m_loading)
        return;
    for (TFlowChartConnection *c : ConnectionsOf(object))
        c->Refresh();
    // the children of a union move with its main item, unless they are moved themselves
    const int index = IndexOf(object);
    // unions may name each other's main items: only the moved object's children follow
    if (index < 0 || m_movingUnion)
        return;
    // setPos() on a child comes back into this method through itemChange(). The flag ends that
    // inner call after it has refreshed the child's connections, so two unions that name each
    // other's main objects cannot recurse forever.
    m_movingUnion = true;
    for (const TFlowChartUnion &u : std::as_const(m_unions))
        if (u.Main == index)
            for (int child : u.Children)
                if (TFlowChartObject *o = m_objects.value(child);
                    o && o != object && !o->isSelected())
                    o->setPos(o->pos() + offset);
    m_movingUnion = false;
}

// Keeps the items in the order in which they were selected, which Qt's selectedItems() does not
// promise. Deselected items drop out, the others keep their place, and new ones go to the end,
// objects before connections.
void TFlowChart::trackSelection()
{
    const QList<QGraphicsItem *> now = selectedItems();
    for (int i = int(m_selectionOrder.size()) - 1; i >= 0; --i)
        if (!now.contains(m_selectionOrder.at(i)))
            m_selectionOrder.removeAt(i);
    // items selected at once (rubber band, select all) come in the chart's order
    for (TFlowChartObject *o : std::as_const(m_objects))
        if (o->isSelected() && !m_selectionOrder.contains(o))
            m_selectionOrder << o;
    for (TFlowChartConnection *c : std::as_const(m_connections))
        if (c->isSelected() && !m_selectionOrder.contains(c))
            m_selectionOrder << c;
}

QList<TFlowChartObject *> TFlowChart::SelectedObjects() const
{
    QList<TFlowChartObject *> out;
    for (QGraphicsItem *item : m_selectionOrder)
        if (auto *o = qgraphicsitem_cast<TFlowChartObject *>(item))
            out << o;
    return out;
}

QList<TFlowChartConnection *> TFlowChart::SelectedConnections() const
{
    QList<TFlowChartConnection *> out;
    for (QGraphicsItem *item : m_selectionOrder)
        if (auto *c = qgraphicsitem_cast<TFlowChartConnection *>(item))
            out << c;
    return out;
}

void TFlowChart::NewUnion(const QList<TFlowChartObject *> &objects)
{
    if (objects.size() < 2)
        return;
    TFlowChartUnion u;
    // The first object of the list becomes the main one, so the order of the argument matters. The
    // objects must belong to this chart: IndexOf() gives -1 for others, and Load() would refuse
    // the saved chart.
    u.Main = IndexOf(objects.first());
    for (int i = 1; i < objects.size(); ++i)
        u.Children << IndexOf(objects.at(i));
    m_unions << u;
    Q_EMIT Changed();
}

void TFlowChart::AddToUnion(int unionIndex, TFlowChartObject *object)
{
    const int index = IndexOf(object);
    // unionIndex counts from 0, while MainUnionOf() and ChildUnionsOf() give numbers from 1, so
    // subtract one when passing theirs on.
    if (unionIndex < 0 || unionIndex >= m_unions.size() || index < 0)
        return;
    TFlowChartUnion &u = m_unions[unionIndex];
    if (u.Main == index || u.Children.contains(index))
        return;
    u.Children << index;
    Q_EMIT Changed();
}

void TFlowChart::RemoveFromUnions(TFlowChartObject *object)
{
    const int index = IndexOf(object);
    // Removes the object as a child only; a union in which it is the main one stays and is
    // dissolved by ClearUnion(). Unions left without children are dropped, which renumbers the
    // later ones.
    for (TFlowChartUnion &u : m_unions)
        u.Children.removeAll(index);
    m_unions.removeIf([](const TFlowChartUnion &u) { return u.Children.isEmpty(); });
    Q_EMIT Changed();
}

void TFlowChart::ClearUnion(TFlowChartObject *main)
{
    const int index = IndexOf(main);
    m_unions.removeIf([index](const TFlowChartUnion &u) { return u.Main == index; });
    Q_EMIT Changed();
}

void TFlowChart::ClearAllUnions()
{
    m_unions.clear();
    Q_EMIT Changed();
}

// Numbers start at 1 so that 0 can mean "none", as UnionHint() uses it. If the object leads
// several unions, the first is given.
int TFlowChart::MainUnionOf(const TFlowChartObject *object) const
{
    const int index = IndexOf(object);
    for (int u = 0; u < m_unions.size(); ++u)
        if (m_unions.at(u).Main == index)
            return u + 1;
    return 0;
}

QList<int> TFlowChart::ChildUnionsOf(const TFlowChartObject *object) const
{
    const int index = IndexOf(object);
    QList<int> out;
    for (int u = 0; u < m_unions.size(); ++u)
        if (m_unions.at(u).Children.contains(index))
            out << u + 1;
    return out;
}

QString TFlowChart::UnionHint(const TFlowChartObject *object) const
{
    QString hint;
    if (const int main = MainUnionOf(object))
        hint = QStringLiteral("Main Item of the Union ") + QString::number(main);
    const QList<int> children = ChildUnionsOf(object);
    if (!children.isEmpty()) {
        // The main object of union 1 that is also a child of 2 and 3 gives "Main Item of the Union
        // 1 and Child Item of the Unions 2, 3". An object in no union gives an empty string, and
        // the view then shows no hint.
        hint += hint.isEmpty() ? QStringLiteral("Child Item of the ")
                               : QStringLiteral(" and Child Item of the ");
        hint += children.size() == 1 ? QStringLiteral("Union ") : QStringLiteral("Unions ");
        QStringList numbers;
        for (int n : children)
            numbers << QString::number(n);
        hint += numbers.join(QStringLiteral(", "));
    }
    return hint;
}

void TFlowChart::SetColor(const QColor &color)
{
    // The colour is kept apart from the brush because Data() saves it from here.
    m_color = color;
    setBackgroundBrush(color);
}

TDMSession *TFlowChart::Session() const
{
    return m_session ? m_session : MainSession();
}

// --- the view ------------------------------------------------------------------------------------

TFlowChartView::TFlowChartView(TFlowChart *chart, QWidget *parent)
    : QGraphicsView(chart, parent)
    , m_chart(chart)
{
    // Without this Qt would centre a chart smaller than the window, and it would shift as the
    // window is resized.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
}

void TFlowChartView::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // A view that is not interactive passes no mouse or key events to the scene, so items can be
    // neither selected nor dragged. Hints still work, since viewportEvent() handles them itself.
    setInteractive(!readOnly);
}

void TFlowChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // In a read-only view the double click becomes a signal for the owner; otherwise it goes on to
    // the scene and its items.
    if (m_readOnly) {
        Q_EMIT DoubleClicked();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

bool TFlowChartView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF scenePos = mapToScene(help->pos());
        // items() lists the topmost first and connections are passed over, so the first object
        // found is the visible one. The search ends there even when it has no hint; objects hidden
        // beneath are not asked.
        for (QGraphicsItem *item : m_chart->items(scenePos))
            if (auto *o = qgraphicsitem_cast<TFlowChartObject *>(item)) {
                const QString hint = m_chart->UnionHint(o);
                if (!hint.isEmpty()) {
                    // the union hint stays five seconds
                    QToolTip::showText(help->globalPos(), hint, viewport(), QRect(), 5000);
                    return true;
                }
                break;
            }
        // Removes a hint left from the previous object. Returning true ends the handling here, so
        // the base class does not look for tooltips of its own.
        QToolTip::hideText();
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}
