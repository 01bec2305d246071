// The group panel above the data grid.
#include <forms/grid/group_panel.h>

#include <forms/grid/grid_proxy_model.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

// Draws the grid's group keys as a staircase of chips and turns mouse actions on them into
// signals. It does not change the grouping itself: toggling, ungrouping and dropping only emit a
// column, and the keys are read again from the model at each use. Painting, hit testing and drop
// placement share the geometry of chipRect, so they agree. The press handler stores a chip index
// that the move handler turns into a drag or the release handler into an order toggle. The height
// is not tied to painting, so refresh has to run when the number of keys changes.
GroupPanel::GroupPanel(QWidget *parent)
    : QWidget(parent)
    , m_prompt(QStringLiteral("Переместите заголовок колонки сюда для группировки по этой колонке"))
{
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without the fill the background role below would not be painted.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void GroupPanel::setGridModel(GridProxyModel *model)
{
    m_model = model;
    refresh();
}

void GroupPanel::setPrompt(const QString &prompt)
{
    m_prompt = prompt;
    update();
}

QString GroupPanel::prompt() const
{
    return m_prompt;
}

QSize GroupPanel::sizeHint() const
{
    const int n = m_model ? int(m_model->groupKeys().size()) : 0;
    // Each further chip sits 6 pixels lower, and 14 covers the chip's own 6 plus margins of 4
    // above and below. Three keys give the font height + 26.
    return QSize(200, fontMetrics().height() + 14 + std::max(0, n - 1) * 6);
}

void GroupPanel::refresh()
{
    setFixedHeight(sizeHint().height());
    update();
}

// Adds up the widths of the preceding chips, since each x depends on them. With captions 50 and 40
// wide, chip 0 starts at x 6 and is 78 wide, chip 1 starts at 94. No model or an index out of
// range gives a null rectangle, which contains no point.
QRect GroupPanel::chipRect(int n) const
{
    if (!m_model)
        return QRect();
    const QList<GridSortKey> keys = m_model->groupKeys();
    int x = 6;
    for (int i = 0; i < keys.size(); ++i) {
        const int w = fontMetrics().horizontalAdvance(m_model->column(keys.at(i).column).caption) + 28;
        const QRect r(x, 4 + i * 6, w, fontMetrics().height() + 6);
        if (i == n)
            return r;
        x += w + 10;
    }
    return QRect();
}

int GroupPanel::chipAt(const QPoint &pos) const
{
    if (!m_model)
        return -1;
    for (int i = 0; i < m_model->groupKeys().size(); ++i)
        if (chipRect(i).contains(pos))
            return i;
    return -1;
}

void GroupPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QList<GridSortKey> keys = m_model ? m_model->groupKeys() : QList<GridSortKey>();
    if (keys.isEmpty()) {
        p.setPen(palette().color(QPalette::BrightText));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, m_prompt);
        return;
    }
    for (int i = 0; i < keys.size(); ++i) {
        const QRect r = chipRect(i);
        if (i > 0) {
            const QRect prev = chipRect(i - 1);
            p.setPen(palette().color(QPalette::Shadow));
            p.drawLine(prev.right() - 8, prev.bottom(), prev.right() - 8, r.center().y());
            p.drawLine(prev.right() - 8, r.center().y(), r.left(), r.center().y());
        }
        p.setPen(palette().color(QPalette::Shadow));
        p.setBrush(palette().color(QPalette::Button));
        // The pen draws one pixel beyond the rectangle's size, so the outline is pulled in to stay
        // inside the chip.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter, m_model->column(keys.at(i).column).caption);
        const QPoint c(r.right() - 10, r.center().y());
        QPolygon tri;
        // The tip points up for ascending order and down for descending.
        if (keys.at(i).order == Qt::AscendingOrder)
            tri << QPoint(c.x() - 3, c.y() + 2) << QPoint(c.x() + 3, c.y() + 2) << QPoint(c.x(), c.y() - 2);
        else
            tri << QPoint(c.x() - 3, c.y() - 2) << QPoint(c.x() + 3, c.y() - 2) << QPoint(c.x(), c.y() + 2);
        p.setBrush(palette().color(QPalette::ButtonText));
        p.drawPolygon(tri);
    }
}

void GroupPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? chipAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
}

void GroupPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton) || !m_model)
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const int column = m_model->groupKeys().value(m_pressed).column;
    // Cleared before the drag runs, so that neither a later move starts a second drag nor a
    // release toggles the order.
    m_pressed = -1;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(GridMime::Group), QByteArray::number(column));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void GroupPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when released on the chip it was pressed on.
    if (m_pressed >= 0 && m_model && chipAt(event->position().toPoint()) == m_pressed)
        Q_EMIT orderToggled(m_model->groupKeys().value(m_pressed).column);
    m_pressed = -1;
}

void GroupPanel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model)
        return;
    const int chip = chipAt(event->pos());
    QMenu menu(this);
    if (chip >= 0) {
        // The column is captured rather than the chip index, which is only a position in the
        // current keys.
        const int column = m_model->groupKeys().value(chip).column;
        connect(menu.addAction(QStringLiteral("Разгруппировать")), &QAction::triggered, this,
                [this, column]() { Q_EMIT ungroupRequested(column); });
    }
    if (!m_model->groupKeys().isEmpty())
        connect(menu.addAction(QStringLiteral("Разгруппировать все")), &QAction::triggered, this,
                [this]() { Q_EMIT ungroupAllRequested(); });
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void GroupPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(GridMime::Column)) || event->mimeData()->hasFormat(QLatin1String(GridMime::Group)))
        event->acceptProposedAction();
}

void GroupPanel::dropEvent(QDropEvent *event)
{
    const QByteArray fmt = event->mimeData()->hasFormat(QLatin1String(GridMime::Column)) ? QByteArray(GridMime::Column)
                                                                                   : QByteArray(GridMime::Group);
    const int column = event->mimeData()->data(QLatin1String(fmt)).toInt();
    // Past the middle of the last chip, or with no chips, the column goes to the end.
    int index = m_model ? int(m_model->groupKeys().size()) : 0;
    for (int i = 0; m_model && i < m_model->groupKeys().size(); ++i) {
        // The first chip whose middle lies right of the mouse gets the column before it. With
        // chips at 6 to 83 and 94 to 161, x 60 gives 1 and x 200 gives 2. A dragged group chip is
        // still counted at its old place, so the receiver must allow for that.
        if (event->position().toPoint().x() < chipRect(i).center().x()) {
            index = i;
            break;
        }
    }
    Q_EMIT columnDropped(column, index);
    event->acceptProposedAction();
}
