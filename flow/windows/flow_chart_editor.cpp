// The process chart editor.
#include "flow_chart_editor.h"

#include "flow_chart_object_dlg.h"

#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// --- the undo history ----------------------------------------------------------------------------

void TUndoManager::SetLimit(int limit)
{
    // The limit stays between 1 and MaxSnapshots. At least 1 also means that Add, when the history
    // is full, has an oldest snapshot to drop.
    m_limit = qBound(1, limit, MaxSnapshots);
    // The snapshots lie end to end in m_stream, oldest first, and m_sizes holds their lengths in
    // the same order. Dropping the oldest must change both together: sizes 100, 120, 90 under a
    // limit of 2 become 120, 90, and the stream loses its first 100 bytes.
    while (m_count > m_limit) {
        m_stream.remove(0, m_sizes[0]);
        std::move(m_sizes + 1, m_sizes + m_count, m_sizes);
        --m_count;
    }
}

// Finds a snapshot by adding up the lengths of the older ones: with sizes 100, 120, 90, index 2
// starts at byte 220. The index must be below m_count, because entries past it are leftovers.
QByteArray TUndoManager::snapshot(int index) const
{
    qsizetype offset = 0;
    for (int i = 0; i < index; ++i)
        offset += m_sizes[i];
    return m_stream.mid(offset, m_sizes[index]);
}

// Appends a state as the newest snapshot. A state equal to the newest one is refused with false,
// so callers may store after a command without checking whether it changed the chart.
bool TUndoManager::Add(const QByteArray &bytes)
{
    // The lengths are compared first, so the newest snapshot is copied out of the stream only when
    // it can be equal.
    if (m_count > 0 && m_sizes[m_count - 1] == bytes.size() && snapshot(m_count - 1) == bytes)
        return false;
    // A full history gives up its oldest state, which keeps m_count within the limit before the
    // new length is written at m_sizes[m_count].
    if (m_count >= m_limit) {
        m_stream.remove(0, m_sizes[0]);
        std::move(m_sizes + 1, m_sizes + m_count, m_sizes);
        --m_count;
    }
    m_stream.append(bytes);
    m_sizes[m_count++] = int(bytes.size());
    return true;
}

// The newest snapshot is the state on screen, not the one to go back to. It is dropped and the one
// before it is returned, which then stands for the current state. The dropped state is gone, so
// there is no way forward again.
QByteArray TUndoManager::Undo()
{
    // The answer is read from the snapshot before the newest, so two must be there. An empty array
    // means there was nothing to undo.
    if (!UndoEnabled())
        return QByteArray();
    --m_count;
    m_stream.chop(m_sizes[m_count]);
    return snapshot(m_count - 1);
}

// The lengths may stay in m_sizes, since they are read only below m_count.
void TUndoManager::Clear()
{
    m_stream.clear();
    m_count = 0;
}

// --- the editing view ----------------------------------------------------------------------------

// The chart view of the editor: rubber bands for drawing and selecting, and the zoom clicks.
class TFlowChartEditView : public TFlowChartView
{
public:
    // The band is a child of the viewport, so its geometry uses the same coordinates as the
    // positions of the mouse events.
    TFlowChartEditView(TFChartEditor2 *editor, TFlowChart *chart, QWidget *parent)
        : TFlowChartView(chart, parent)
        , m_editor(editor)
        , m_band(new QRubberBand(QRubberBand::Rectangle, viewport()))
    {
        setObjectName(QStringLiteral("ChartView"));
        // With tracking on, moves arrive without a pressed button too. This keeps m_lastMouse
        // current for the menu key and for Remove Point, which ask where the mouse is.
        setMouseTracking(true);
    }

    // Ends a band without acting on it. The mode change uses this as well, and a later button
    // release then finds m_banding false and takes the ordinary path.
    void CancelBand()
    {
        m_banding = false;
        m_band->hide();
    }
    QPoint LastMouse() const { return m_lastMouse; }

protected:
    // Decides what the whole drag will be, in this order: zoom click, resize handle, bend of a
    // selected connection, move of items, rubber band. The move and release handlers only follow
    // the state set here, so each branch has to leave the other states unset.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_lastMouse = event->pos();
        if (event->button() != Qt::LeftButton) {
            TFlowChartView::mousePressEvent(event);
            return;
        }
        using Mode = TFChartEditor2::Mode;
        const Mode mode = m_editor->CurrentMode();
        // Zoom acts on the press and starts no drag. Alt turns it into zooming out, which
        // keyPressEvent shows with another cursor.
        if (mode == Mode::Zoom) {
            RunGuarded([&] {
                if (event->modifiers() & Qt::AltModifier)
                    m_editor->ZoomOut();
                else
                    m_editor->ZoomIn();
            });
            return;
        }
        const QPointF at = mapToScene(event->pos());
        if (mode == Mode::Select) {
            // a handle of a selected object resizes it; a selected connection bends at a point
            for (TFlowChartObject *o : Chart()->SelectedObjects())
                if (const int handle = o->HandleAt(at); handle >= 0) {
                    // The press is not passed to the base view, so the scene does not start moving
                    // the object while a handle is being dragged.
                    m_resized = o;
                    m_handle = handle;
                    // The rectangle at the press is kept, since each move is worked out from it
                    // and not from the rectangle already changed by the previous move.
                    m_resizeFrom = o->SceneRect();
                    return;
                }
            for (TFlowChartConnection *c : Chart()->SelectedConnections())
                if (c->shape().contains(at)) {
                    // a new point is made once the mouse has moved: a click or a double click
                    // leaves the line as it is
                    m_bent = c;
                    // This is -1 when the press hit the line but none of its inner points; bend
                    // then makes the point.
                    m_point = c->PointAt(at);
                    m_bendFrom = at;
                    return;
                }
        }
        // Only Select cares about an item under the mouse. In the drawing modes a band starts on
        // top of objects too, which is how a connection is drawn from one object to another.
        const bool onItem = itemAt(event->pos()) != nullptr;
        if (mode == Mode::Select && onItem) {
            TFlowChartView::mousePressEvent(event);
            // A plain click sets this as well. The release then stores an undo state, and
            // TUndoManager::Add refuses it when nothing has moved.
            m_moving = true;
            return;
        }
        m_banding = true;
        // Shift counts as it was at the press; letting go of it during the drag does not change
        // how the band selects.
        m_pressShift = event->modifiers() & Qt::ShiftModifier;
        m_origin = event->pos();
        m_band->setGeometry(QRect(m_origin, QSize()));
        m_band->show();
    }

    // A running band, resize or bend takes the move for itself. Only without them does the base
    // view get it and move the selected items.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_lastMouse = event->pos();
        if (m_banding) {
            // The drag may go up or to the left of the origin, which would give a negative size
            // without normalizing.
            m_band->setGeometry(QRect(m_origin, event->pos()).normalized());
            return;
        }
        const QPointF at = mapToScene(event->pos());
        if (m_resized) {
            m_resized->SetSceneRect(resizedRect(at));
            return;
        }
        if (m_bent) {
            bend(at);
            return;
        }
        TFlowChartView::mouseMoveEvent(event);
    }

    // Finishes the drag begun by the press: a resize or bend, a move of items, or a band. An undo
    // state is stored here and not during the moves, so one drag is undone in one step.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_lastMouse = event->pos();
        if (m_resized || m_bent) {
            const QPointF at = mapToScene(event->pos());
            if (m_resized)
                m_resized->SetSceneRect(resizedRect(at));
            else
                bend(at);
            // Both are cleared before the undo state is stored, so that later moves of the mouse
            // go to the base view again.
            m_resized = nullptr;
            m_bent = nullptr;
            m_editor->SaveUndoState();
            return;
        }
        if (!m_banding) {
            TFlowChartView::mouseReleaseEvent(event);
            if (m_moving) {
                m_moving = false;
                m_editor->SaveUndoState();
            }
            return;
        }
        // The band is taken down before the command runs. The origin is kept in m_origin, so the
        // area can still be worked out afterwards.
        CancelBand();
        const QPoint end = event->pos();
        const QPointF from = mapToScene(m_origin);
        const QPointF to = mapToScene(end);
        using Mode = TFChartEditor2::Mode;
        RunGuarded([&] {
            switch (m_editor->CurrentMode()) {
            case Mode::DrawObject:
                // A rectangle too small gives no object, and the mode stays on for another try.
                // After a success the editor returns to selecting.
                if (m_editor->CreateObjectAt(QRectF(from, to).normalized()))
                    m_editor->SetMode(Mode::Select);
                break;
            case Mode::DrawConnection:
            case Mode::DrawReturnConnection:
                // The length is across plus down in viewport pixels, whatever the zoom: a drag of
                // 3 and 3 makes 6 and draws, one of 3 and 2 makes 5 and is taken for a click.
                if ((end - m_origin).manhattanLength() > 5
                    && m_editor->CreateConnection(
                        from, to, m_editor->CurrentMode() == Mode::DrawReturnConnection))
                    m_editor->SetMode(Mode::Select);
                break;
            default: {
                // items inside the band toggle their selection; without Shift it starts afresh
                const QRectF area = QRectF(from, to).normalized();
                // Items must lie wholly inside the band; those it only touches are not taken.
                const QList<QGraphicsItem *> inside = Chart()->items(area, Qt::ContainsItemShape);
                // After the clearing nothing is selected, so the toggling below selects what is
                // inside. With Shift the earlier selection stays, and items in it that lie inside
                // the band drop out.
                if (!m_pressShift)
                    Chart()->clearSelection();
                for (QGraphicsItem *item : inside)
                    item->setSelected(!item->isSelected());
                break;
            }
            }
        });
    }

    // Opens the properties of the object or connection under the mouse; empty ground does nothing.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QGraphicsItem *item = itemAt(event->pos());
        RunGuarded([&] {
            if (auto *o = qgraphicsitem_cast<TFlowChartObject *>(item)) {
                // Properties works on the first selected object, so an object outside the
                // selection must become the only selected one first.
                if (!o->isSelected()) {
                    Chart()->clearSelection();
                    o->setSelected(true);
                }
                m_editor->Properties();
            } else if (auto *c = qgraphicsitem_cast<TFlowChartConnection *>(item)) {
                m_editor->EditConnection(c);
            }
        });
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Remove Point in this menu acts at the last mouse position, so it is stored before the
        // menu opens.
        m_lastMouse = event->pos();
        if (m_editor->m_popup)
            m_editor->m_popup->popup(event->globalPos());
    }

private:
    // Moves the point being dragged. When the press hit none, a point is inserted at the place of
    // the press once the mouse is more than 3 scene units away; m_point then holds its index, so
    // later moves drag the same point instead of adding more.
    void bend(const QPointF &at)
    {
        if (m_point < 0 && QLineF(m_bendFrom, at).length() > 3)
            m_point = m_bent->InsertPointAt(m_bendFrom);
        m_bent->MovePoint(m_point, at);
    }

    // The rectangle being resized with its handle dragged to the point: corners move both
    // sides, the middles of the sides one.
    QRectF resizedRect(const QPointF &at) const
    {
        // Starts from the rectangle at the press. With corners (100, 100) and (200, 160), handle 8
        // dragged to (250, 180) moves right and bottom and leaves (100, 100) in place.
        QRectF r = m_resizeFrom;
        // handles: 0 top-left, 2 top, 4 top-right, 6 right, 8 bottom-right, 10 bottom,
        // 12 bottom-left, 14 left
        const bool top = m_handle <= 4;
        // The ranges overlap at the corners, which is what makes a corner move two sides: handle 4
        // is both top and right, handle 12 both bottom and left. Handle 0 needs its own test for
        // left, because the numbers start again there.
        const bool right = m_handle >= 4 && m_handle <= 8;
        const bool bottom = m_handle >= 8 && m_handle <= 12;
        const bool left = m_handle >= 12 || m_handle == 0;
        if (top)
            r.setTop(at.y());
        if (bottom)
            r.setBottom(at.y());
        if (left)
            r.setLeft(at.x());
        if (right)
            r.setRight(at.x());
        // A side may be dragged past the opposite one. With left at 100, the right side dragged to
        // 80 gives a width of -20, which becomes the rectangle from 80 to 100.
        return r.normalized();
    }

    TFChartEditor2 *m_editor;
    QRubberBand *m_band;
    // Set only from the press on a handle to the release, as m_bent is for a press on a selected
    // connection. Neither is owned here.
    TFlowChartObject *m_resized = nullptr;
    int m_handle = -1;
    // The rectangle when the handle was pressed, in scene coordinates.
    QRectF m_resizeFrom;
    TFlowChartConnection *m_bent = nullptr;
    // The index of the dragged inner point of m_bent, or -1 until one has been inserted.
    int m_point = -1;
    QPointF m_bendFrom;
    // The origin and the last position are in viewport pixels and have to go through mapToScene
    // before they meet chart coordinates.
    QPoint m_origin;
    QPoint m_lastMouse;
    bool m_banding = false;
    bool m_pressShift = false;
    bool m_moving = false;
};

namespace {

// A colour of the palette: the left button and the right button choose for different things.
class ChartPaletteButton : public QToolButton
{
public:
    // The callback gets the colour and true for the right button, false for the left.
    ChartPaletteButton(const QColor &color, std::function<void(const QColor &, bool)> chosen)
        : m_color(color)
        , m_chosen(std::move(chosen))
    {
        setFixedSize(16, 16);
        setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name()));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The choice is made on the press, and the event is not passed on to QToolButton, so the
        // button's own click handling does not take part.
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_chosen(m_color, event->button() == Qt::RightButton);
    }

private:
    QColor m_color;
    std::function<void(const QColor &, bool)> m_chosen;
};

// The colour goes into the style sheet by its #rrggbb name, which carries no transparency.
void showColor(QLabel *panel, const QColor &color)
{
    panel->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name()));
}

// The zoom values are percentages. From 100, steps of 10 reach the upper bound after 39 steps and
// the lower one after 8.
constexpr int ChartZoomStep = 10;
constexpr int ChartZoomMin = 20;
constexpr int ChartZoomMax = 490;
// In scene units, both across and down, so that a pasted copy does not hide exactly behind its
// original.
constexpr qreal ChartPasteOffset = 5;

} // namespace

// --- the editor ----------------------------------------------------------------------------------

TFChartEditor2::TFChartEditor2(QWidget *parent)
    : QDialog(parent)
    , m_chart(new TFlowChart(this))
    , m_view(nullptr)
{
    setObjectName(QStringLiteral("TFChartEditor2"));
    setWindowTitle(QStringLiteral("ExpressFlowChart Editor"));
    resize(820, 600);
    // A fixed scene rectangle keeps the scrolling area the same, however the items are moved.
    m_chart->setSceneRect(0, 0, 2000, 1500);
    m_view = new TFlowChartEditView(this, m_chart, this);
    m_undo.SetLimit(UndoLimit);
    // New connections go from the middle of the right side to the middle of the left side. The
    // markers are numbered as in EditConnection: 2 an ellipse at the source, 1 an arrow at the
    // destination.
    m_connection.SourcePoint = 6;
    m_connection.DestPoint = 14;
    m_connection.SourceArrow = 2;
    m_connection.DestArrow = 1;
    m_connection.ArrowSize = 10;
    // The view must exist by now, because buildMenus puts it into the layout. UpdateTools in turn
    // needs the actions and buttons made here, so both it and the selection signal come
    // afterwards.
    buildMenus();
    connect(m_chart, &QGraphicsScene::selectionChanged, this, [this] { UpdateTools(); });
    UpdateTools();
}

TFChartEditor2::~TFChartEditor2()
{
    // the items go before the window they report their selection to
    disconnect(m_chart, nullptr, this, nullptr);
    // Left to the QDialog base, the view and the chart would be deleted only after the editor's
    // own members are gone. The view goes first, as it shows the chart.
    delete m_view;
    delete m_chart;
}

TFlowChart *TFChartEditor2::Chart() const
{
    return m_chart;
}

TFlowChartView *TFChartEditor2::View() const
{
    return m_view;
}

// Looks a command up by its object name and answers null for an unknown one. SetMode and the popup
// menu use the answer without a check, so the names there must match those given in buildMenus.
QAction *TFChartEditor2::Action(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Makes a named command for a menu. With a null slot nothing is connected, and the caller connects
// the action itself; this is for commands that have to pass an argument.
QAction *TFChartEditor2::addCommand(QMenu *menu, const char *name, const QString &text,
    const QKeySequence &key, void (TFChartEditor2::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    if (slot)
        connect(
            action, &QAction::triggered, this, SlotEdge([this, slot](bool) { (this->*slot)(); }));
    if (menu)
        menu->addAction(action);
    // The action also belongs to the dialog itself, so its shortcut does not depend on the menu
    // alone.
    addAction(action);
    return action;
}

// Makes a button whose menu calls the method with the index of the chosen item. The order of the
// texts is therefore the meaning of the number, and reordering a list changes what is stored in
// the charts.
QToolButton *TFChartEditor2::popupButton(const char *name, const QString &text,
    const QStringList &items, void (TFChartEditor2::*apply)(int))
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    for (int i = 0; i < items.size(); ++i)
        connect(menu->addAction(items.at(i)), &QAction::triggered, this,
            SlotEdge([this, apply, i](bool) { (this->*apply)(i); }));
    button->setMenu(menu);
    // The button has no parent yet; the tool bar takes it over in addWidget.
    m_tools << button;
    return button;
}

// Builds the commands first, then the tool bar, the palette, the popup menu and the layout. The
// popup menu finds its commands by name, so it can't come before them.
void TFChartEditor2::buildMenus()
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    QMenu *unions = bar->addMenu(QStringLiteral("&Unions"));
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));

    QAction *open = addCommand(file, "aOpen", QStringLiteral("&Open"), QKeySequence::Open, nullptr);
    connect(open, &QAction::triggered, this, SlotEdge([this](bool) { chooseFile(false); }));
    QAction *saveAs = addCommand(file, "aSaveAs", QStringLiteral("Save &As ..."), {}, nullptr);
    connect(saveAs, &QAction::triggered, this, SlotEdge([this](bool) { chooseFile(true); }));

    addCommand(edit, "aUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
        &TFChartEditor2::Undo);
    edit->addSeparator();
    // Shift+Delete belongs to Cut, which is why keyPressEvent lets Delete with Shift pass.
    addCommand(edit, "aCut", QStringLiteral("Cu&t"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
        &TFChartEditor2::Cut);
    addCommand(edit, "aCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
        &TFChartEditor2::Copy);
    addCommand(edit, "aPaste", QStringLiteral("&Paste"), QKeySequence(Qt::SHIFT | Qt::Key_Insert),
        &TFChartEditor2::Paste);
    // No shortcut is given here, because keyPressEvent handles the plain Delete key and
    // keyReleaseEvent stores the undo state for it.
    addCommand(edit, "aDelete", QStringLiteral("&Delete"), {}, &TFChartEditor2::DeleteSelection);
    edit->addSeparator();
    addCommand(edit, "aSelectAll", QStringLiteral("Se&lect All"),
        QKeySequence(Qt::CTRL | Qt::Key_A), &TFChartEditor2::SelectAll);
    addCommand(edit, "aClearSelection", QStringLiteral("Cl&ear Selection"), {},
        &TFChartEditor2::ClearSelection);
    edit->addSeparator();
    addCommand(edit, "aBringToFront", QStringLiteral("Bring To &Front"), {},
        &TFChartEditor2::BringToFront);
    addCommand(
        edit, "aSendToBack", QStringLiteral("Send To &Back"), {}, &TFChartEditor2::SendToBack);
    QAction *removePoint
        = addCommand(edit, "aRemovePoint", QStringLiteral("&Remove Point"), {}, nullptr);
    connect(removePoint, &QAction::triggered, this,
        SlotEdge([this](bool) { RemovePointAt(m_view->mapToScene(m_view->LastMouse())); }));
    edit->addSeparator();
    addCommand(edit, "aProperties", QStringLiteral("&Properties"), {}, &TFChartEditor2::Properties);

    addCommand(view, "aZoomIn", QStringLiteral("Zoom &In"), {}, &TFChartEditor2::ZoomIn);
    addCommand(view, "aZoomOut", QStringLiteral("Zoom &Out"), {}, &TFChartEditor2::ZoomOut);
    addCommand(view, "aFit", QStringLiteral("&Fit"), {}, &TFChartEditor2::Fit);
    addCommand(
        view, "aActualSize", QStringLiteral("&Actual Size"), {}, &TFChartEditor2::ActualSize);

    addCommand(unions, "aNewUnion", QStringLiteral("New Union"), {}, &TFChartEditor2::NewUnion);
    addCommand(
        unions, "aAddToUnion", QStringLiteral("Add To Union"), {}, &TFChartEditor2::AddToUnion);
    addCommand(unions, "aRemoveFromUnion", QStringLiteral("Remove From Union"), {},
        &TFChartEditor2::RemoveFromUnion);
    addCommand(
        unions, "aClearUnion", QStringLiteral("Clear Union"), {}, &TFChartEditor2::ClearUnion);
    addCommand(unions, "aClearAllUnions", QStringLiteral("Clear All Unions"), {},
        &TFChartEditor2::ClearAllUnions);
    addCommand(help, "aContents", QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1),
        &TFChartEditor2::Contents);

    // the drawing modes
    auto modeAction = [this](const char *name, const QString &text, Mode mode) {
        // The parent is the editor, so SetMode finds the action by name although it stands only in
        // the tool bar.
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, SlotEdge([this, mode](bool checked) {
            // Pressing the button of the current mode again unchecks it and leads back to
            // selecting.
            if (!checked) {
                SetMode(Mode::Select);
                return;
            }
            // With exactly two objects selected the connection is made at once and nothing has to
            // be drawn. SetMode then also takes back the check mark the click has just set.
            if ((mode == Mode::DrawConnection || mode == Mode::DrawReturnConnection)
                && JoinSelected(mode == Mode::DrawReturnConnection)) {
                SetMode(Mode::Select);
                return;
            }
            SetMode(mode);
        }));
        return a;
    };
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar"));
    // SetMode keeps a table of these four names; a new mode button has to be entered there too, or
    // its check mark will not follow the mode.
    tools->addAction(modeAction("aObject", QStringLiteral("Object"), Mode::DrawObject));
    tools->addAction(modeAction("aConnection", QStringLiteral("Connection"), Mode::DrawConnection));
    tools->addAction(
        modeAction("aConnection2", QStringLiteral("Connection"), Mode::DrawReturnConnection));
    tools->addAction(modeAction("aZoom", QStringLiteral("Zoom"), Mode::Zoom));
    tools->addSeparator();
    tools->addWidget(popupButton(
        "btShape", QStringLiteral("Shape"), FlowChartNames::Shapes(), &TFChartEditor2::SetShape));
    tools->addWidget(popupButton("btLineWidth", QStringLiteral("Line Width"),
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5")},
        &TFChartEditor2::SetLineWidthFromMenu));
    tools->addWidget(popupButton("btTextLayout", QStringLiteral("Text Layout"),
        FlowChartNames::TextLayouts(), &TFChartEditor2::SetTextLayout));
    tools->addWidget(popupButton("btImageLayout", QStringLiteral("Image Layout"),
        FlowChartNames::ImageLayouts(), &TFChartEditor2::SetImageLayout));
    tools->addWidget(popupButton("btLineStyle", QStringLiteral("Line Style"),
        FlowChartNames::LineStyles(), &TFChartEditor2::SetLineStyle));

    // the palette, and the two current colours (a double click opens the colour dialog)
    auto *palette = new QWidget;
    palette->setObjectName(QStringLiteral("Palette"));
    auto *grid = new QGridLayout(palette);
    grid->setSpacing(1);
    grid->setContentsMargins(2, 2, 2, 2);
    m_shapeColor = new QLabel;
    m_shapeColor->setObjectName(QStringLiteral("pnShapeColor"));
    m_bkColor = new QLabel;
    m_bkColor->setObjectName(QStringLiteral("pnBkColor"));
    for (QLabel *panel : {m_shapeColor, m_bkColor}) {
        panel->setFixedSize(24, 16);
        // A label has no signal for a double click, so eventFilter catches it for both panels.
        panel->installEventFilter(this);
    }
    grid->addWidget(m_shapeColor, 0, 0);
    grid->addWidget(m_bkColor, 1, 0);
    const QList<QColor> colors {Qt::black, Qt::darkGray, Qt::darkRed, Qt::darkGreen, Qt::darkBlue,
        Qt::darkYellow, Qt::darkMagenta, Qt::darkCyan, Qt::white, Qt::lightGray, Qt::red, Qt::green,
        Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
    // Two rows of eight, to the right of the current colours in column 0: black, index 0, goes to
    // row 0, column 1; white, index 8, to row 1, column 1; cyan, index 15, to row 1, column 8.
    for (int i = 0; i < colors.size(); ++i)
        grid->addWidget(new ChartPaletteButton(colors.at(i),
                            [this](const QColor &c, bool right) {
                                RunGuarded([&] { PaletteColor(c, right); });
                            }),
            i / 8, 1 + i % 8);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmChart"));
    // An empty name stands for a separator.
    for (const char *name : {"aCut", "aCopy", "aPaste", "aDelete", "", "aSelectAll",
             "aClearSelection", "aBringToFront", "aSendToBack", "aRemovePoint", "", "aProperties"})
        if (*name)
            m_popup->addAction(Action(QLatin1String(name)));
        else
            m_popup->addSeparator();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    auto *top = new QHBoxLayout;
    top->addWidget(tools, 1);
    top->addWidget(palette);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
}

// Switches the mode and brings the band, the check marks and the cursor in line with it.
void TFChartEditor2::SetMode(Mode mode)
{
    m_mode = mode;
    // A band begun in the old mode must not live on, since the release acts by the mode current at
    // that moment and would finish it as something else.
    m_view->CancelBand();
    // Select has no button of its own, so in that mode all four are unchecked.
    const struct
    {
        const char *name;
        Mode mode;
    } modes[] = {{"aObject", Mode::DrawObject}, {"aConnection", Mode::DrawConnection},
        {"aConnection2", Mode::DrawReturnConnection}, {"aZoom", Mode::Zoom}};
    // setChecked does not emit triggered, so the handlers of the mode buttons are not run again
    // from here.
    for (const auto &m : modes)
        Action(QLatin1String(m.name))->setChecked(m.mode == mode);
    switch (mode) {
    case Mode::Zoom:
        m_view->viewport()->setCursor(Qt::CrossCursor);
        break;
    case Mode::Select:
        m_view->viewport()->unsetCursor();
        break;
    default:
        m_view->viewport()->setCursor(Qt::CrossCursor);
        break;
    }
}

// A value of 0 means fitted to the window; others are percentages, so 150 gives a scale of 1.5.
// The fit is worked out at the time of the call.
void TFChartEditor2::SetZoom(int zoom)
{
    m_zoom = zoom;
    if (zoom == 0) {
        // A chart without items has an empty bounding rectangle, so the whole scene is fitted
        // instead.
        const QRectF area = m_chart->itemsBoundingRect();
        m_view->fitInView(area.isEmpty() ? m_chart->sceneRect() : area, Qt::KeepAspectRatio);
    } else {
        m_view->setTransform(QTransform::fromScale(zoom / 100.0, zoom / 100.0));
    }
    UpdateTools();
}

// Adds an object with the current look in the given scene rectangle. Null comes back when a side
// is 5 units or less, so 6 by 5 is refused; these are scene units, and at 200 percent a drag of 8
// pixels is only 4 of them.
TFlowChartObject *TFChartEditor2::CreateObjectAt(const QRectF &rect)
{
    if (rect.width() <= 5 || rect.height() <= 5)
        return nullptr;
    TFlowChartObjectData data = m_object;
    data.Rect = rect;
    data.Text.clear();
    data.CustomText = FlowChartCustomText::Template();
    // The new object must not pass for one already saved as a pattern object.
    data.PatternObjectId = 0;
    TFlowChartObject *object = m_chart->AddObject(data);
    if (object->Text().isEmpty())
        object->SetText(QStringLiteral("Object ") + QString::number(m_chart->Objects().size()));
    m_chart->clearSelection();
    // Selecting it runs UpdateTools through the selection signal.
    object->setSelected(true);
    SaveUndoState();
    return object;
}

namespace {

// Finds the topmost object at a scene point. Connections are skipped, so an object is found even
// where a line runs over it.
TFlowChartObject *objectAt(TFlowChart *chart, const QPointF &point)
{
    for (QGraphicsItem *item : chart->items(point))
        if (auto *o = qgraphicsitem_cast<TFlowChartObject *>(item))
            return o;
    return nullptr;
}

} // namespace

// Adds a connection between whatever objects lie under the two scene points. Colours, line style,
// width and font come from the current look; attachment points and markers are set anew for each
// direction.
TFlowChartConnection *TFChartEditor2::CreateConnection(
    const QPointF &from, const QPointF &to, bool back)
{
    TFlowChartConnectionData data = m_connection;
    data.Points.clear();
    data.LinkId = 0;
    data.Text.clear();
    // A forward connection runs from the middle of the right side (6) to the middle of the left
    // side (14). A return one leaves from the middle of the bottom (10) and enters at the right
    // side (6), with a diamond instead of an ellipse at its source.
    data.SourcePoint = back ? 10 : 6;
    data.DestPoint = back ? 6 : 14;
    data.SourceArrow = back ? 3 : 2;
    data.DestArrow = 1;
    data.ArrowSize = 10;
    data.Source = m_chart->IndexOf(objectAt(m_chart, from));
    data.Dest = m_chart->IndexOf(objectAt(m_chart, to));
    // The points are stored for both ends, since an end without an object is drawn to its free
    // point.
    data.SourceFree = from;
    data.DestFree = to;
    TFlowChartConnection *c = m_chart->AddConnection(data);
    SaveUndoState();
    return c;
}

// Connects the two selected objects, the one selected first being the source. Any other selection
// gives false, and the caller then turns on the drawing mode.
bool TFChartEditor2::JoinSelected(bool back)
{
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    if (objects.size() != 2 || !m_chart->SelectedConnections().isEmpty())
        return false;
    // CreateConnection looks for objects by position, so the centres are passed as the places to
    // look.
    CreateConnection(
        objects.at(0)->SceneRect().center(), objects.at(1)->SceneRect().center(), back);
    return true;
}

// Fills the editor's own buffer, not the system clipboard. With nothing selected the buffer keeps
// its earlier content. Objects go in before connections, and Paste relies on their order.
void TFChartEditor2::Copy()
{
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    const QList<TFlowChartConnection *> connections = m_chart->SelectedConnections();
    if (objects.isEmpty() && connections.isEmpty())
        return;
    m_buffer.clear();
    for (TFlowChartObject *o : objects) {
        TBuferItem item;
        item.Object = o->Data();
        // a copy is a new step: it is saved as a pattern object of its own
        item.Object.PatternObjectId = 0;
        m_buffer << item;
    }
    for (TFlowChartConnection *c : connections) {
        TBuferItem item;
        item.IsObject = false;
        item.Connection = c->Data();
        item.Connection.LinkId = 0;
        // The ends are taken from the drawn line, where they are now. If A and B are copied with a
        // connection from A to C, its source becomes 0 and its destination -1, and that end stays
        // where it touched C.
        const QList<QPointF> line = c->Polyline();
        // the ends go to the copied objects; an end on an object not copied stays a free point
        item.Connection.Source = int(objects.indexOf(c->Source()));
        item.Connection.Dest = int(objects.indexOf(c->Dest()));
        item.Connection.SourceFree = line.first();
        item.Connection.DestFree = line.last();
        m_buffer << item;
    }
    UpdateTools();
}

void TFChartEditor2::Cut()
{
    if (m_chart->selectedItems().isEmpty())
        return;
    // The copy must be made first, as it reads the items that are then deleted.
    Copy();
    m_chart->DeleteItems(m_chart->selectedItems());
    SaveUndoState();
}

// Adds the buffer's content a little lower and to the right and selects it. Two passes are needed:
// a connection can be tied to its objects only once they are all in the chart.
void TFChartEditor2::Paste()
{
    if (m_buffer.isEmpty())
        return;
    const QPointF offset(ChartPasteOffset, ChartPasteOffset);
    m_chart->clearSelection();
    QList<TFlowChartObject *> pasted;
    for (const TBuferItem &item : std::as_const(m_buffer))
        if (item.IsObject) {
            // The shift is applied to a copy, so the buffer keeps the original places and a second
            // paste lands on the same spot as the first.
            TFlowChartObjectData data = item.Object;
            data.Rect.translate(offset);
            TFlowChartObject *o = m_chart->AddObject(data);
            pasted << o;
        }
    for (const TBuferItem &item : std::as_const(m_buffer))
        if (!item.IsObject) {
            TFlowChartConnectionData data = item.Connection;
            // The stored index counts the copied objects, and pasted has them in the same order.
            // QList::value answers null for -1, the mark of an end without a copied object.
            data.Source = m_chart->IndexOf(pasted.value(data.Source));
            data.Dest = m_chart->IndexOf(pasted.value(data.Dest));
            // Free ends and inner points move with the objects, so the line keeps its form.
            data.SourceFree += offset;
            data.DestFree += offset;
            for (QPointF &p : data.Points)
                p += offset;
            m_chart->AddConnection(data)->setSelected(true);
        }
    // the new objects are the last in the chart's order, so they are in front
    for (TFlowChartObject *o : pasted)
        o->setSelected(true);
    SaveUndoState();
}

void TFChartEditor2::Undo()
{
    if (!m_undo.UndoEnabled())
        return;
    // No undo state is stored here: the snapshot just loaded is already the newest in the history.
    m_chart->SetData(TFlowChartData::Load(m_undo.Undo()));
    UpdateTools();
}

void TFChartEditor2::DeleteSelection()
{
    if (m_chart->selectedItems().isEmpty())
        return;
    m_chart->DeleteItems(m_chart->selectedItems());
    SaveUndoState();
}

void TFChartEditor2::SelectAll()
{
    // in the chart's order, so that the first object is the first selected
    for (TFlowChartObject *o : m_chart->Objects())
        o->setSelected(true);
    for (TFlowChartConnection *c : m_chart->Connections())
        c->setSelected(true);
}

void TFChartEditor2::ClearSelection()
{
    m_chart->clearSelection();
}

// Each object in turn goes to the very front, so the one selected last ends up on top.
void TFChartEditor2::BringToFront()
{
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    for (TFlowChartObject *o : objects)
        m_chart->BringToFront(o);
    SaveUndoState();
}

void TFChartEditor2::SendToBack()
{
    QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    // Each object sent goes below the ones sent before it. Going backwards, with A selected before
    // B, B is sent first and A then goes under it, so A is below B just as after BringToFront.
    std::reverse(objects.begin(), objects.end());
    for (TFlowChartObject *o : objects)
        m_chart->SendToBack(o);
    SaveUndoState();
}

// Looks through all connections, selected or not, and stops at the first that had a point there,
// so one call removes one point.
void TFChartEditor2::RemovePointAt(const QPointF &scenePoint)
{
    for (TFlowChartConnection *c : m_chart->Connections())
        if (c->RemovePointAt(scenePoint)) {
            SaveUndoState();
            return;
        }
}

// Opens the dialog for the object selected first; further selected objects and connections are not
// edited.
void TFChartEditor2::Properties()
{
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    if (objects.isEmpty())
        return;
    if (EditChartObject(m_chart, objects.first()))
        SaveUndoState();
    UpdateTools();
}

// Edits the markers and the line of one connection in a small dialog built on the spot. Cancel
// leaves the connection untouched.
void TFChartEditor2::EditConnection(TFlowChartConnection *connection)
{
    // The full data is the starting point, so the colours and the font, which the dialog does not
    // offer, go back through SetLook unchanged.
    TFlowChartConnectionData look = connection->Data();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("TFEditConnection"));
    dialog.setWindowTitle(QStringLiteral("Edit Connection"));
    auto *form = new QFormLayout(&dialog);
    const QStringList markers {QStringLiteral("None"), QStringLiteral("Arrow"),
        QStringLiteral("Ellipse"), QStringLiteral("Diamond")};
    auto *sourceArrow = new QComboBox;
    sourceArrow->setObjectName(QStringLiteral("cbSourceArrow"));
    sourceArrow->addItems(markers);
    // A stored number outside the list still selects a row: 7 would show as 3, Diamond, and OK
    // would then store 3.
    sourceArrow->setCurrentIndex(qBound(0, look.SourceArrow, 3));
    auto *destArrow = new QComboBox;
    destArrow->setObjectName(QStringLiteral("cbDestArrow"));
    destArrow->addItems(markers);
    destArrow->setCurrentIndex(qBound(0, look.DestArrow, 3));
    auto *style = new QComboBox;
    style->setObjectName(QStringLiteral("cbLineStyle"));
    style->addItems(FlowChartNames::LineStyles());
    // Line styles are stored from 1, rows count from 0: style 1 is row 0. The 1 is added back when
    // the choice is read.
    style->setCurrentIndex(qBound(0, look.PenStyle - 1, 4));
    auto *width = new QSpinBox;
    width->setObjectName(QStringLiteral("edLineWidth"));
    width->setRange(1, 10);
    width->setValue(look.LineWidth);
    form->addRow(QStringLiteral("Source Arrow"), sourceArrow);
    form->addRow(QStringLiteral("Destination Arrow"), destArrow);
    form->addRow(QStringLiteral("Line Style"), style);
    form->addRow(QStringLiteral("Line Width"), width);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    look.SourceArrow = sourceArrow->currentIndex();
    look.DestArrow = destArrow->currentIndex();
    look.PenStyle = style->currentIndex() + 1;
    look.LineWidth = width->value();
    connection->SetLook(look);
    SaveUndoState();
}

// Does nothing while the chart is fitted, as there is no percentage to step from. Near the bound
// the step is cut: 485 becomes 490, not 495.
void TFChartEditor2::ZoomIn()
{
    if (m_zoom != 0)
        SetZoom(qMin(m_zoom + ChartZoomStep, ChartZoomMax));
}

void TFChartEditor2::ZoomOut()
{
    if (m_zoom != 0)
        SetZoom(qMax(m_zoom - ChartZoomStep, ChartZoomMin));
}

// Switches between fitted and 100 percent. The earlier zoom is not remembered: from 150, two calls
// end at 100.
void TFChartEditor2::Fit()
{
    SetZoom(m_zoom == 0 ? 100 : 0);
}

void TFChartEditor2::ActualSize()
{
    SetZoom(100);
}

void TFChartEditor2::OpenFile(const QString &fileName)
{
    // the file is read whole first: a file that cannot be read leaves the chart as it is
    m_chart->SetData(TFlowChartData::LoadFromFile(fileName));
    // The history goes on across the opening, so Undo brings back the chart that was there before.
    SaveUndoState();
    UpdateTools();
}

void TFChartEditor2::SaveFile(const QString &fileName)
{
    m_chart->Data().SaveToFile(fileName);
}

void TFChartEditor2::chooseFile(bool save)
{
    QFileDialog dialog(this, save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("ChartFileDialog"));
    // Qt's own dialog is used instead of that of the platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Flow Chart (*.flc)"));
    // A name typed without an extension gets one: "chart" becomes "chart.flc".
    dialog.setDefaultSuffix(QStringLiteral("flc"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();
    if (save)
        SaveFile(fileName);
    else
        OpenFile(fileName);
}

// The object selected first becomes the main item, the others its children, so a union needs at
// least two.
void TFChartEditor2::NewUnion()
{
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    if (objects.size() < 2)
        return;
    m_chart->NewUnion(objects);
    SaveUndoState();
    UpdateTools();
}

void TFChartEditor2::AddToUnion()
{
    // the union of the first selected main item, else the last union, takes the other objects
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    if (objects.isEmpty() || m_chart->Unions().isEmpty())
        return;
    // MainUnionOf counts from 1 and answers 0 for none, while positions in Unions() start at 0.
    // With three unions the target starts at 2; a selected main item of union 1 changes it to 0.
    int target = int(m_chart->Unions().size()) - 1;
    for (TFlowChartObject *o : objects)
        if (const int main = m_chart->MainUnionOf(o)) {
            target = main - 1;
            break;
        }
    const int mainIndex = m_chart->Unions().at(target).Main;
    for (TFlowChartObject *o : objects)
        if (m_chart->IndexOf(o) != mainIndex)
            m_chart->AddToUnion(target, o);
    SaveUndoState();
    UpdateTools();
}

void TFChartEditor2::RemoveFromUnion()
{
    for (TFlowChartObject *o : m_chart->SelectedObjects())
        m_chart->RemoveFromUnions(o);
    SaveUndoState();
    UpdateTools();
}

// Only unions whose main item is selected are cleared; a selected child alone changes nothing.
void TFChartEditor2::ClearUnion()
{
    for (TFlowChartObject *o : m_chart->SelectedObjects())
        if (m_chart->MainUnionOf(o))
            m_chart->ClearUnion(o);
    SaveUndoState();
    UpdateTools();
}

void TFChartEditor2::ClearAllUnions()
{
    m_chart->ClearAllUnions();
    SaveUndoState();
    UpdateTools();
}

void TFChartEditor2::Contents()
{
    // the help file from the current folder, else from the folder of the program
    QString file = QDir::current().absoluteFilePath(QStringLiteral("FCEditor.hlp"));
    if (!QFileInfo::exists(file))
        file = QDir(QCoreApplication::applicationDirPath())
                   .absoluteFilePath(QStringLiteral("FCEditor.hlp"));
    // With the file in neither folder the command ends in an EFWError and nothing is opened.
    if (!QFileInfo::exists(file))
        throw EFWError(QStringLiteral("Файл справки FCEditor.hlp не найден."));
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Applies a change of look to the selected objects and to m_object, the look of the next object
// drawn. With nothing selected it therefore still counts. No undo state is stored here, so a
// caller can combine several changes into one.
void TFChartEditor2::applyToObjects(const std::function<void(TFlowChartObjectData &)> &change)
{
    change(m_object);
    for (TFlowChartObject *o : m_chart->SelectedObjects()) {
        TFlowChartObjectData look = o->Data();
        // The change is made to a full copy of the object's data, so the parts of the look it does
        // not touch keep their values.
        change(look);
        o->SetLook(look);
    }
}

// The same for connections, with m_connection as the look of the next one drawn.
void TFChartEditor2::applyToConnections(
    const std::function<void(TFlowChartConnectionData &)> &change)
{
    change(m_connection);
    for (TFlowChartConnection *c : m_chart->SelectedConnections()) {
        TFlowChartConnectionData look = c->Data();
        change(look);
        c->SetLook(look);
    }
}

void TFChartEditor2::SetShape(int shape)
{
    applyToObjects([shape](TFlowChartObjectData &o) { o.Shape = shape; });
    SaveUndoState();
}

void TFChartEditor2::SetLineWidth(int width)
{
    applyToObjects([width](TFlowChartObjectData &o) { o.LineWidth = width; });
    applyToConnections([width](TFlowChartConnectionData &c) { c.LineWidth = width; });
    // One state for objects and connections together, so one Undo takes back both.
    SaveUndoState();
}

void TFChartEditor2::SetLineWidthFromMenu(int index)
{
    // The menu counts from 0 and the widths from 1: the first item gives width 1.
    SetLineWidth(index + 1);
}

// Splits the number into row and column of the layout: 7 gives vertical 2 and horizontal 1.
// UpdateTools puts them together again the same way.
void TFChartEditor2::SetTextLayout(int layout)
{
    applyToObjects([layout](TFlowChartObjectData &o) {
        o.VertLayout = layout / 3;
        o.HorzLayout = layout % 3;
    });
    SaveUndoState();
}

void TFChartEditor2::SetImageLayout(int layout)
{
    applyToObjects([layout](TFlowChartObjectData &o) { o.ImageLayout = layout; });
    SaveUndoState();
}

void TFChartEditor2::SetLineStyle(int style)
{
    applyToConnections([style](TFlowChartConnectionData &c) { c.PenStyle = style + 1; });
    SaveUndoState();
}

// The left button sets the outline colour of objects and the line colour of connections, the right
// one the background of objects and the arrow colour.
void TFChartEditor2::PaletteColor(const QColor &color, bool right)
{
    // With nothing selected the right button colours the chart itself. The looks for new objects
    // and connections take the colour as well, since the calls below run in either case.
    if (right && m_chart->SelectedObjects().isEmpty() && m_chart->SelectedConnections().isEmpty())
        m_chart->SetColor(color);
    applyToObjects([&](TFlowChartObjectData &o) { (right ? o.BkColor : o.ShapeColor) = color; });
    applyToConnections(
        [&](TFlowChartConnectionData &c) { (right ? c.ArrowColor : c.Color) = color; });
    SaveUndoState();
    UpdateTools();
}

// Called after a command has changed the chart. The whole chart is stored, not the difference.
void TFChartEditor2::SaveUndoState()
{
    m_undo.Add(m_chart->SaveToBytes());
    UpdateTools();
}

// Brings the tools in line with the selection, the zoom, the buffer and the history. It runs on
// each change of selection and must also be called where one of the others changes.
void TFChartEditor2::UpdateTools()
{
    const QList<TFlowChartObject *> objects = m_chart->SelectedObjects();
    const QList<TFlowChartConnection *> connections = m_chart->SelectedConnections();
    // The first selected item lends its look to the next one drawn. With nothing selected the last
    // look stays.
    if (!objects.isEmpty())
        m_object.TakeLook(objects.first()->Data());
    if (!connections.isEmpty())
        m_connection.TakeLook(connections.first()->Data());
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btShape")))
        b->setText(FlowChartNames::Shapes().value(m_object.Shape));
    // QStringList::value gives an empty text for a number outside a list, so an unknown shape or
    // style leaves its button blank.
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btLineWidth")))
        b->setText(QStringLiteral("Line Width ") + QString::number(m_object.LineWidth));
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btTextLayout")))
        b->setText(
            FlowChartNames::TextLayouts().value(m_object.VertLayout * 3 + m_object.HorzLayout));
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btLineStyle")))
        b->setText(FlowChartNames::LineStyles().value(m_connection.PenStyle - 1));
    // The panel shows the line colour only when connections alone are selected.
    if (m_shapeColor)
        showColor(m_shapeColor,
            objects.isEmpty() && !connections.isEmpty() ? m_connection.Color : m_object.ShapeColor);
    // With nothing selected the chart's own colour is shown, which is what the right button would
    // then change.
    if (m_bkColor)
        showColor(m_bkColor,
            objects.isEmpty() && connections.isEmpty() ? m_chart->Color() : m_object.BkColor);

    const bool any = !objects.isEmpty() || !connections.isEmpty();
    auto enable = [this](const char *name, bool on) {
        if (QAction *a = Action(QLatin1String(name)))
            a->setEnabled(on);
    };
    enable("aUndo", m_undo.UndoEnabled());
    for (const char *name : {"aCut", "aCopy", "aDelete", "aClearSelection", "aProperties"})
        enable(name, any);
    // Has to come after the loop, which enables the command for connections too, whereas
    // Properties needs an object.
    enable("aProperties", !objects.isEmpty());
    enable("aPaste", !m_buffer.isEmpty());
    enable("aBringToFront", !objects.isEmpty());
    enable("aSendToBack", !objects.isEmpty());
    enable("aNewUnion", objects.size() >= 2);
    enable("aAddToUnion", !m_chart->Unions().isEmpty() && !objects.isEmpty());
    // The first flag is set for an object with any part in a union, main or child, the second only
    // for main items; they decide between removing and clearing.
    bool child = false, main = false;
    for (TFlowChartObject *o : objects) {
        child = child || m_chart->MainUnionOf(o) || !m_chart->ChildUnionsOf(o).isEmpty();
        main = main || m_chart->MainUnionOf(o);
    }
    enable("aRemoveFromUnion", child);
    enable("aClearUnion", main);
    enable("aClearAllUnions", !m_chart->Unions().isEmpty());
    enable("aZoomIn", m_zoom != 0);
    enable("aZoomOut", m_zoom != 0);
}

void TFChartEditor2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing scrolls and stores; a later one leaves the view where the user had
    // it.
    if (!m_shown) {
        m_shown = true;
        // the chart is drawn from its top-left corner
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
        // The chart as it was loaded becomes the first snapshot. Without it the first change would
        // have no earlier state to return to.
        SaveUndoState();
    }
}

void TFChartEditor2::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape ends a rubber band or a drawing mode; it does not close the editor
        SetMode(Mode::Select);
        return;
    case Qt::Key_Menu:
        m_popup->popup(m_view->viewport()->mapToGlobal(m_view->LastMouse()));
        return;
    case Qt::Key_Delete:
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            // The key repeats while it is held, so the undo state is left to keyReleaseEvent.
            RunGuarded([this] {
                if (!m_chart->selectedItems().isEmpty())
                    m_chart->DeleteItems(m_chart->selectedItems());
            });
            return;
        }
        break;
    case Qt::Key_Alt:
        // The other cursor shows that a click now zooms out; keyReleaseEvent puts the cross back.
        if (m_mode == Mode::Zoom)
            m_view->viewport()->setCursor(Qt::SizeVerCursor);
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void TFChartEditor2::keyReleaseEvent(QKeyEvent *event)
{
    // Releases that come from key repeat are skipped, so one press of Delete, however long, makes
    // one undo step. After Shift+Delete the state is the one Cut has stored, and Add refuses it.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat())
        SaveUndoState();
    if (event->key() == Qt::Key_Alt && m_mode == Mode::Zoom)
        m_view->viewport()->setCursor(Qt::CrossCursor);
    QDialog::keyReleaseEvent(event);
}

bool TFChartEditor2::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_shapeColor || watched == m_bkColor)
        && event->type() == QEvent::MouseButtonDblClick) {
        // The background panel stands for the right button, so the chosen colour goes the same way
        // as a click in the palette.
        const bool back = watched == m_bkColor;
        const QColor color
            = QColorDialog::getColor(back ? m_object.BkColor : m_object.ShapeColor, this);
        // A cancelled colour dialog answers an invalid colour, and nothing changes.
        if (color.isValid())
            RunGuarded([&] { PaletteColor(color, back); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Edits a copy of the chart in a modal editor. The caller's chart is written only after OK, and
// false means it was left as it was.
bool EditChart(TFlowChart *chart, const QString &caption)
{
    TFChartEditor2 editor(QApplication::activeWindow());
    editor.setWindowTitle(caption.isEmpty() ? QStringLiteral("ExpressFlowChart Editor") : caption);
    // The session is set before the content, so it is there when the objects arrive.
    editor.Chart()->SetSession(chart->Session());
    // This comes before exec, because the first showing takes its undo snapshot from the content
    // loaded here.
    editor.Chart()->SetData(chart->Data());
    editor.Chart()->setFont(chart->font());
    editor.SetZoom(100);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // through the stored form, as the editor's content is saved and loaded back
    chart->LoadFromBytes(editor.Chart()->SaveToBytes());
    chart->SetColor(editor.Chart()->Color());
    return true;
}
