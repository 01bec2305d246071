// The process chart: objects and connections on a graphics scene, and the project's own chart
// format in which a pattern and the "*.flc" files keep it.
#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class TDMSession;
class TFlowChart;
class TFlowChartConnection;

// The names of the shapes (by shape number) and of the text layouts (vertical × 3 + horizontal).
namespace FlowChartNames {
QStringList Shapes();
QStringList TextLayouts();
QStringList ImageLayouts();
QStringList LineStyles();
} // namespace FlowChartNames

// The custom text of a chart object: fields separated by ";"; an empty text stands for the
// template of twelve empty fields.
namespace FlowChartCustomText {
// ";;;;;;;;;;;"
QString Template();
// Field k (0 the text before the first ";"); empty when the text has fewer fields.
QString Field(const QString &customText, int index);
// The text with field k replaced; an empty text is first replaced by the template.
QString WithField(const QString &customText, int index, const QString &value);
constexpr int FlowObjectField = 1;
constexpr int TreeNumField = 2;
} // namespace FlowChartCustomText

// The stored state of one chart object.
struct TFlowChartObjectData
{
    QRectF Rect;
    int Shape = 1;
    QString Text;
    QString CustomText;
    int HorzLayout = 1;
    int VertLayout = 1;
    int ImageLayout = 4;
    QColor ShapeColor = Qt::black;
    QColor BkColor = Qt::white;
    int LineWidth = 1;
    QFont Font;
    bool Transparent = false;
    // The pattern object this chart object was saved as (0 not saved yet).
    qint64 PatternObjectId = 0;
    // Shape, layouts, colours, line width, font and transparency of the other object.
    void TakeLook(const TFlowChartObjectData &from);
    bool operator==(const TFlowChartObjectData &) const = default;
};

// The stored state of one connection; an end without an object is a free point.
struct TFlowChartConnectionData
{
    int Source = -1;
    int Dest = -1;
    int SourcePoint = 6;
    int DestPoint = 14;
    QPointF SourceFree;
    QPointF DestFree;
    QList<QPointF> Points;
    int SourceArrow = 2;
    int DestArrow = 1;
    int ArrowSize = 10;
    QColor Color = Qt::black;
    QColor ArrowColor = Qt::black;
    int PenStyle = 1;
    int LineWidth = 1;
    QFont Font;
    QString Text;
    // The pattern link this connection was saved as (0 not saved yet).
    qint64 LinkId = 0;
    // Markers, colours, line style and width and font of the other connection.
    void TakeLook(const TFlowChartConnectionData &from);
    bool operator==(const TFlowChartConnectionData &) const = default;
};

// A union: a main object and its child objects, by object index.
struct TFlowChartUnion
{
    int Main = -1;
    QList<int> Children;
    bool operator==(const TFlowChartUnion &) const = default;
};

// A whole chart as plain data: what the format stores, the undo history keeps and the clipboard
// copies.
struct TFlowChartData
{
    QColor Color = Qt::white;
    QList<TFlowChartObjectData> Objects;
    QList<TFlowChartConnectionData> Connections;
    QList<TFlowChartUnion> Unions;

    // The chart in the project's own format: the signature, the format version, the content.
    QByteArray Save() const;
    // Reads a chart saved by Save; fails with EFWError on another format, a newer version or a
    // damaged or truncated chart.
    static TFlowChartData Load(const QByteArray &bytes);
    static TFlowChartData LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
};

// The attachment points of an object: 16 around its rectangle, clockwise from the top-left
// corner, four to a side (6 the middle of the right side, 10 of the bottom, 14 of the left).
QPointF FlowChartAttachPoint(const QRectF &rect, int point);

// One object of the chart.
class TFlowChartObject : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };
    explicit TFlowChartObject(TFlowChart *chart, const TFlowChartObjectData &data);
    int type() const override { return Type; }

    TFlowChartObjectData Data() const;
    void SetData(const TFlowChartObjectData &data);
    // The rectangle in scene coordinates.
    QRectF SceneRect() const;

    QString Text() const { return m_data.Text; }
    void SetText(const QString &text);
    QString CustomText() const { return m_data.CustomText; }
    void SetCustomText(const QString &text) { m_data.CustomText = text; }
    qint64 PatternObjectId() const { return m_data.PatternObjectId; }
    void SetPatternObjectId(qint64 id) { m_data.PatternObjectId = id; }
    // Shape, colours, layouts and font changed together (the rectangle and texts stay).
    void SetLook(const TFlowChartObjectData &look);
    // A new rectangle in scene coordinates (at least 10 by 10); the connections follow.
    void SetSceneRect(const QRectF &rect);
    // The attachment point (0 to 15) of a selection handle within a few pixels of the scene
    // point; -1 when there is none.
    int HandleAt(const QPointF &scenePoint) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QPainterPath outline() const;
    TFlowChart *m_chart;
    TFlowChartObjectData m_data;
};

// One connection of the chart: its ends are objects or free points.
class TFlowChartConnection : public QGraphicsItem
{
public:
    enum { Type = UserType + 2 };
    TFlowChartConnection(TFlowChart *chart, const TFlowChartConnectionData &data,
        TFlowChartObject *source, TFlowChartObject *dest);
    int type() const override { return Type; }

    TFlowChartObject *Source() const { return m_source; }
    TFlowChartObject *Dest() const { return m_dest; }
    // The ends on the object become free points where they are.
    void DetachFrom(const TFlowChartObject *object);
    // The data with the ends as the indexes of the chart's objects.
    TFlowChartConnectionData Data() const;
    void SetLook(const TFlowChartConnectionData &look);
    qint64 LinkId() const { return m_data.LinkId; }
    void SetLinkId(qint64 id) { m_data.LinkId = id; }
    // The line from the source end through the inner points to the destination end.
    QList<QPointF> Polyline() const;
    // Removes the inner point within a few pixels of the scene point; false when none is there.
    bool RemovePointAt(const QPointF &scenePoint);
    // The index of the inner point within a few pixels of the scene point; -1 when none.
    int PointAt(const QPointF &scenePoint) const;
    // A new inner point put into the segment nearest to the scene point; answers its index.
    int InsertPointAt(const QPointF &scenePoint);
    void MovePoint(int index, const QPointF &scenePoint);
    // Moves the free ends and the inner points by the offset.
    void Translate(const QPointF &offset);
    // The ends moved: the geometry is read again.
    void Refresh();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    TFlowChart *m_chart;
    TFlowChartConnectionData m_data;
    TFlowChartObject *m_source;
    TFlowChartObject *m_dest;
};

// The chart: its objects and connections in their order, the unions, the background colour and
// the session in which bound flow objects are read.
class TFlowChart : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit TFlowChart(QObject *parent = nullptr);
    ~TFlowChart() override;

    TFlowChartData Data() const;
    // Replaces the whole content.
    void SetData(const TFlowChartData &data);
    QByteArray SaveToBytes() const { return Data().Save(); }
    // Reads the chart first and replaces the content only when it could be read.
    void LoadFromBytes(const QByteArray &bytes);
    void Clear();

    const QList<TFlowChartObject *> &Objects() const { return m_objects; }
    const QList<TFlowChartConnection *> &Connections() const { return m_connections; }
    int IndexOf(const TFlowChartObject *object) const;
    TFlowChartObject *AddObject(const TFlowChartObjectData &data);
    TFlowChartConnection *AddConnection(const TFlowChartConnectionData &data);
    // Deletes the items; connections of a deleted object keep a free end where it was.
    void DeleteItems(const QList<QGraphicsItem *> &items);
    void BringToFront(TFlowChartObject *object);
    void SendToBack(TFlowChartObject *object);
    // The connections attached to the object, in the chart's order.
    QList<TFlowChartConnection *> ConnectionsOf(const TFlowChartObject *object) const;
    void ObjectMoved(TFlowChartObject *object, const QPointF &offset);

    // The selection in the order the items were selected.
    QList<TFlowChartObject *> SelectedObjects() const;
    QList<TFlowChartConnection *> SelectedConnections() const;

    // --- unions --------------------------------------------------------------------------------
    const QList<TFlowChartUnion> &Unions() const { return m_unions; }
    // The first object is the main item, the others its children.
    void NewUnion(const QList<TFlowChartObject *> &objects);
    void AddToUnion(int unionIndex, TFlowChartObject *object);
    void RemoveFromUnions(TFlowChartObject *object);
    void ClearUnion(TFlowChartObject *main);
    void ClearAllUnions();
    // The numbers (from 1) of the unions whose main item or child the object is.
    int MainUnionOf(const TFlowChartObject *object) const;
    QList<int> ChildUnionsOf(const TFlowChartObject *object) const;
    // "Main Item of the Union 1 and Child Item of the Unions 2, 3"; empty outside unions.
    QString UnionHint(const TFlowChartObject *object) const;

    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    TDMSession *Session() const;
    void SetSession(TDMSession *session) { m_session = session; }

Q_SIGNALS:
    // The content changed (an item added, deleted, moved, or a property changed).
    void Changed();

private:
    void trackSelection();
    void renumber();
    // The object goes to the place in the chart's order (its z-order with it).
    void moveObject(TFlowChartObject *object, int to);
    QList<TFlowChartObject *> m_objects;
    QList<TFlowChartConnection *> m_connections;
    QList<TFlowChartUnion> m_unions;
    QList<QGraphicsItem *> m_selectionOrder;
    QColor m_color = Qt::white;
    TDMSession *m_session = nullptr;
    bool m_loading = false;
    bool m_movingUnion = false;
};

// The view of a chart; read-only it only shows the chart, and a double click reaches its owner.
class TFlowChartView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TFlowChartView(TFlowChart *chart, QWidget *parent = nullptr);
    TFlowChart *Chart() const { return m_chart; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    TFlowChart *m_chart;
    bool m_readOnly = false;
};
