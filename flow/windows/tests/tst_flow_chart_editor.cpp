// The process chart editor driven through its view and commands: drawing, the two connection
// kinds, undo, the private clipboard, zoom, unions and the chart files of the own format.
#include <flow/windows/flow_chart.h>
#include <flow/windows/flow_chart_editor.h>
#include <flow/windows/flow_chart_object_dlg.h>

#include <testing/widget_test.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace zelmar::testing;

// Drives the chart editor by mouse, keys and named actions, then checks the chart, the undo
// history and the zoom. init() gives each test a new editor on screen, and the mouse events go to
// the viewport of its view. draw() and connect() build the objects and connections the tests start
// from. The expected coordinates are literals, so they hold only while viewport and scene
// coordinates agree, as they do in a new editor at 100 percent.
class TestFlowChartEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void customTextFields();
    void objectsAndConnectionsAreDrawnWithTheMouse();
    void connectionButtonJoinsTwoSelectedObjects();
    void undoRestoresThePreviousChartWithinTheLimit();
    void undoManagerKeepsItsLimit();
    void handlesResizeAndConnectionsBend();
    void doubleClicksOpenTheObjectAndConnectionDialogs();
    void pasteTwicePutsBothCopiesAtTheSamePlace();
    void cutDeletesAndDeleteKeepsFreeEnds();
    void zoomStepsWithinItsRange();
    void unionsAndTheirHints();
    void toolsFollowTheSelection();
    void hintsPopupAndHelp();
    void chartFilesRoundTripThroughTheFileCommands();
    void otherOrDamagedChartsAreRefused_data();
    void otherOrDamagedChartsAreRefused();
    void editChartCommitsOnOkOnly();

private:
    TFlowChartObject *draw(const QRect &viewRect);
    TFlowChartConnection *connect(TFlowChartObject *from, TFlowChartObject *to, bool back);
    std::unique_ptr<TFChartEditor2> editor;
    // One folder serves the whole run and is removed together with the test object, so a file
    // written by one test or data row is still there for the next.
    QTemporaryDir dir;
};

// Qt Test calls this before each test function and each data row, so they all begin with an empty
// chart and nothing to undo. The wait matters because the tests send mouse events to places in the
// shown view.
void TestFlowChartEditor::init()
{
    editor = std::make_unique<TFChartEditor2>();
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
}

void TestFlowChartEditor::cleanup()
{
    editor.reset();
}

// Draws a band with the mouse and returns the object it made, which is the last in the chart's
// list. Null means that the number of objects did not change.
TFlowChartObject *TestFlowChartEditor::draw(const QRect &viewRect)
{
    // Triggered only when needed, so a draw after one that made nothing does not depend on what a
    // second trigger would do.
    if (editor->CurrentMode() != TFChartEditor2::Mode::DrawObject)
        editor->Action(QStringLiteral("aObject"))->trigger();
    QWidget *port = editor->View()->viewport();
    const int before = int(editor->Chart()->Objects().size());
    QTest::mousePress(port, Qt::LeftButton, {}, viewRect.topLeft());
    QTest::mouseMove(port, viewRect.center());
    // QRect::bottomRight() lies one pixel short of the far corner, so the corner is added up by
    // hand: QRect(20, 20, 120, 60) ends at (140, 80) and not (139, 79), and the object gets its
    // full 120 by 60.
    QTest::mouseRelease(
        port, Qt::LeftButton, {}, viewRect.topLeft() + QPoint(viewRect.width(), viewRect.height()));
    if (editor->Chart()->Objects().size() == before)
        return nullptr;
    return editor->Chart()->Objects().last();
}

// Drags from the centre of one object to the centre of the other and returns the new connection,
// or null if none was added. A null object puts that end on a fixed scene point, (700, 500) or
// (700, 560), clear of the objects drawn here.
TFlowChartConnection *TestFlowChartEditor::connect(
    TFlowChartObject *from, TFlowChartObject *to, bool back)
{
    // With two objects selected the same command joins them at once instead of waiting for a drag,
    // so the selection has to be empty first.
    editor->Chart()->clearSelection();
    editor->Action(back ? QStringLiteral("aConnection2") : QStringLiteral("aConnection"))
        ->trigger();
    QWidget *port = editor->View()->viewport();
    const int before = int(editor->Chart()->Connections().size());
    const QPoint a
        = editor->View()->mapFromScene(from ? from->SceneRect().center() : QPointF(700, 500));
    const QPoint b
        = editor->View()->mapFromScene(to ? to->SceneRect().center() : QPointF(700, 560));
    QTest::mousePress(port, Qt::LeftButton, {}, a);
    QTest::mouseRelease(port, Qt::LeftButton, {}, b);
    if (editor->Chart()->Connections().size() == before)
        return nullptr;
    return editor->Chart()->Connections().last();
}

void TestFlowChartEditor::customTextFields()
{
    QCOMPARE(FlowChartCustomText::Template(), QStringLiteral(";;;;;;;;;;;"));
    // an empty custom text becomes the template before a field is written
    QCOMPARE(FlowChartCustomText::WithField(QString(), 1, QStringLiteral("61")),
        QStringLiteral(";61;;;;;;;;;;"));
    // Fields count from 0. A text that is not empty is not padded to the template; it grows only
    // as far as the field needs, so field 2 of "a" takes two separators and gives "a;;7".
    QCOMPARE(FlowChartCustomText::WithField(QStringLiteral("a;b;c"), 2, QStringLiteral("7")),
        QStringLiteral("a;b;7"));
    QCOMPARE(FlowChartCustomText::WithField(QStringLiteral("a"), 2, QStringLiteral("7")),
        QStringLiteral("a;;7"));
    QCOMPARE(FlowChartCustomText::Field(QStringLiteral("x;61;1015;;"), 0), QStringLiteral("x"));
    QCOMPARE(FlowChartCustomText::Field(QStringLiteral("x;61;1015;;"), 2), QStringLiteral("1015"));
    // Reading past the last field gives an empty string and no error.
    QCOMPARE(FlowChartCustomText::Field(QStringLiteral("x"), 5), QString());
}

void TestFlowChartEditor::objectsAndConnectionsAreDrawnWithTheMouse()
{
    // a band of 5 pixels or less makes nothing
    QCOMPARE(draw(QRect(20, 20, 5, 40)), nullptr);
    TFlowChartObject *first = draw(QRect(20, 20, 120, 60));
    QVERIFY(first);
    QCOMPARE(first->Text(), QStringLiteral("Object 1"));
    QCOMPARE(first->CustomText(), QStringLiteral(";;;;;;;;;;;"));
    QVERIFY(first->isSelected());
    QCOMPARE(first->SceneRect(), QRectF(20, 20, 120, 60));
    TFlowChartObject *second = draw(QRect(260, 20, 120, 60));
    QCOMPARE(second->Text(), QStringLiteral("Object 2"));
    // A finished draw puts the editor back into Select mode, which is why draw() has to choose the
    // tool again for each object.
    QCOMPARE(editor->CurrentMode(), TFChartEditor2::Mode::Select);

    TFlowChartConnection *direct = connect(first, second, false);
    QVERIFY(direct);
    TFlowChartConnectionData d = direct->Data();
    // Ends are stored as indexes into the chart's list of objects, so 0 is the first object and 1
    // the second.
    QCOMPARE(d.Source, 0);
    QCOMPARE(d.Dest, 1);
    QCOMPARE((QList<int> {d.SourcePoint, d.DestPoint, d.SourceArrow, d.DestArrow, d.ArrowSize}),
        (QList<int> {6, 14, 2, 1, 10}));
    // the direct connection leaves the middle of the right side for the middle of the left one
    QCOMPARE(direct->Polyline().first(), QPointF(140, 50));
    // The ends follow from the rectangles: x is 20 + 120 = 140 on the right side of the first
    // object and 260 on the left side of the second, and y is 20 + 60 / 2 = 50 for both.
    QCOMPARE(direct->Polyline().last(), QPointF(260, 50));

    TFlowChartConnection *back = connect(second, first, true);
    d = back->Data();
    QCOMPARE(
        (QList<int> {d.Source, d.Dest, d.SourcePoint, d.DestPoint, d.SourceArrow, d.DestArrow}),
        (QList<int> {1, 0, 10, 6, 3, 1}));

    // an end off any object is a free point
    TFlowChartConnection *loose = connect(second, nullptr, false);
    // An index of -1 marks an end without an object. The point where the mouse was released is
    // then kept as the end.
    QCOMPARE(loose->Data().Dest, -1);
    QCOMPARE(loose->Polyline().last(), QPointF(700, 560));

    // moving an object drags the ends of its connections along
    first->setPos(first->pos() + QPointF(0, 100));
    // Nothing was called on the connection itself, yet its start went from y 50 to 150 with the
    // object.
    QCOMPARE(direct->Polyline().first(), QPointF(140, 150));

    // a dotted band on empty space selects what lies inside it
    editor->Chart()->clearSelection();
    QWidget *port = editor->View()->viewport();
    // The first object now covers y 120 to 180, so this band from (250, 10) to (400, 100) encloses
    // only the second one, which spans 260 to 380 by 20 to 80.
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(250, 10));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(400, 100));
    QCOMPARE(editor->Chart()->SelectedObjects(), (QList<TFlowChartObject *> {second}));
    saveScreenshot(editor.get(), QStringLiteral("flow_chart_editor"));
}

void TestFlowChartEditor::connectionButtonJoinsTwoSelectedObjects()
{
    TFlowChartObject *a = draw(QRect(20, 20, 100, 50));
    TFlowChartObject *b = draw(QRect(220, 20, 100, 50));
    // A drawn object stays selected, so the selection is emptied before its order is set. Choosing
    // b before a, against the order of drawing, shows that the order of selection decides and not
    // the place in the list.
    editor->Chart()->clearSelection();
    b->setSelected(true);
    a->setSelected(true);
    // the first selected is the source
    editor->Action(QStringLiteral("aConnection"))->trigger();
    QCOMPARE(editor->Chart()->Connections().size(), 1);
    QCOMPARE(editor->Chart()->Connections().first()->Source(), b);
    QCOMPARE(editor->Chart()->Connections().first()->Dest(), a);
    QCOMPARE(editor->CurrentMode(), TFChartEditor2::Mode::Select);
}

void TestFlowChartEditor::undoRestoresThePreviousChartWithinTheLimit()
{
    QAction *undo = editor->Action(QStringLiteral("aUndo"));
    QVERIFY(!undo->isEnabled());
    draw(QRect(20, 20, 60, 40));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(editor->Chart()->Objects().size(), 0);
    QVERIFY(!undo->isEnabled());

    // the shown state and 31 objects: only the last 30 states are kept
    for (int i = 0; i < 31; ++i)
        QVERIFY(editor->CreateObjectAt(QRectF(10 + (i % 8) * 70, 10 + (i / 8) * 60, 60, 40)));
    // There are 32 states, the empty chart and one after each of the 31 objects. The two oldest,
    // with no object and with one, have dropped out.
    QCOMPARE(editor->UndoManager().Count(), 30);
    while (undo->isEnabled())
        undo->trigger();
    // the oldest state kept is the one with two objects
    QCOMPARE(editor->Chart()->Objects().size(), 2);
    // The state on screen counts as one of those kept, so undo is already off at a count of 1.
    QCOMPARE(editor->UndoManager().Count(), 1);
}

void TestFlowChartEditor::handlesResizeAndConnectionsBend()
{
    TFlowChartObject *a = draw(QRect(20, 20, 100, 50));
    TFlowChartObject *b = draw(QRect(320, 20, 100, 50));
    TFlowChartConnection *link = connect(a, b, false);
    QWidget *port = editor->View()->viewport();
    editor->Chart()->clearSelection();
    a->setSelected(true);
    // Remembered so that the number of states added by the drag can be checked whatever the setup
    // above has added.
    const int states = editor->UndoManager().Count();
    // the bottom-right handle
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(120, 70));
    QTest::mouseMove(port, QPoint(150, 90));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(170, 100));
    // The release point decides, not the move before it: from (20, 20) to (170, 100) is 150 by 80.
    // The line then starts at the new right side, at y 20 + 80 / 2 = 60.
    QCOMPARE(a->SceneRect(), QRectF(20, 20, 150, 80));
    QCOMPARE(link->Polyline().first(), QPointF(170, 60));
    // The whole drag is one undo step, however many mouse moves it had.
    QCOMPARE(editor->UndoManager().Count(), states + 1);

    // a selected connection dragged at its middle bends there; the point can go again
    editor->Chart()->clearSelection();
    link->setSelected(true);
    // The line now runs from (170, 60) to (320, 45), so its middle is (245, 52.5) and this press
    // lands on it.
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(245, 52));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(245, 160));
    QCOMPARE(link->Data().Points, (QList<QPointF> {QPointF(245, 160)}));
    // The two ends and the one bend between them.
    QCOMPARE(link->Polyline().size(), 3);
    // The point asked for is two pixels off the bend at (245, 160) in both directions, so removal
    // has to find a point near the place and not only exactly on it.
    editor->RemovePointAt(QPointF(247, 158));
    QVERIFY(link->Data().Points.isEmpty());
}

void TestFlowChartEditor::doubleClicksOpenTheObjectAndConnectionDialogs()
{
    TFlowChartObject *a = draw(QRect(20, 20, 100, 50));
    TFlowChartObject *b = draw(QRect(320, 20, 100, 50));
    TFlowChartConnection *link = connect(a, b, false);
    QWidget *port = editor->View()->viewport();
    const int states = editor->UndoManager().Count();
    // Set from inside the dialog handler. Without this flag the test could pass although no dialog
    // opened and none of the checks in the handler ran.
    bool seen = false;
    // The handler has to be in place before the double click, because the modal dialog holds up
    // the test until something closes it.
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFEditObject2 *>(w);
        QVERIFY(dialog);
        seen = true;
        // an object bound to nothing: no caption, no flow object
        QCOMPARE(dialog->windowTitle(), QString());
        QCOMPARE(dialog->cbShapeType->currentText(), QStringLiteral("Rectangle"));
        dialog->cbShapeType->setCurrentIndex(9);
        // The key goes in after the 1 already in the field, so the width checked below is 13 and
        // not 3.
        QTest::keyClicks(dialog->edLineWidth, QStringLiteral("3"));
        dialog->btnOk->click();
    });
    QTest::mouseDClick(port, Qt::LeftButton, {}, QPoint(70, 45));
    QVERIFY(seen);
    QCOMPARE(a->Data().Shape, 9);
    QCOMPARE(a->Data().LineWidth, 13);
    QCOMPARE(a->Text(), QStringLiteral("Object 1"));
    // Shape and line width were changed in one dialog, and together they make one undo step.
    QCOMPARE(editor->UndoManager().Count(), states + 1);

    seen = false;
    answerModal([&](QWidget *w) {
        QCOMPARE(w->objectName(), QStringLiteral("TFEditConnection"));
        seen = true;
        w->findChild<QComboBox *>(QStringLiteral("cbDestArrow"))->setCurrentIndex(3);
        w->findChild<QComboBox *>(QStringLiteral("cbLineStyle"))->setCurrentIndex(1);
        static_cast<QDialog *>(w)->accept();
    });
    // The line runs from (120, 45) to (320, 45), so this is its middle, the place where a drag
    // would bend it.
    QTest::mouseDClick(port, Qt::LeftButton, {}, QPoint(220, 45));
    QVERIFY(seen);
    QCOMPARE(link->Data().DestArrow, 3);
    // a double click does not bend the line
    QVERIFY(link->Data().Points.isEmpty());
    // The index in the box is not the pen style's own value: index 1 stands for Qt::DashLine,
    // which is 2 in Qt.
    QCOMPARE(link->Data().PenStyle, int(Qt::DashLine));
}

void TestFlowChartEditor::undoManagerKeepsItsLimit()
{
    TUndoManager manager;
    QCOMPARE(manager.Limit(), 10);
    manager.SetLimit(500);
    // A limit above the maximum is lowered to MaxSnapshots and not refused.
    QCOMPARE(manager.Limit(), TUndoManager::MaxSnapshots);
    manager.SetLimit(3);
    QVERIFY(manager.Add("a"));
    // the same snapshot twice is kept once
    QVERIFY(!manager.Add("a"));
    QVERIFY(manager.Add("bb"));
    QVERIFY(manager.Add("ccc"));
    QVERIFY(manager.Add("dddd"));
    // With a limit of 3 the fourth snapshot pushes out the oldest, "a".
    QCOMPARE(manager.Count(), 3);
    // The newest snapshot is the present state, so Undo() drops "dddd" and returns the one before
    // it. Once "bb" is the only one left there is nothing to go back to, and a further call gives
    // an empty array.
    QCOMPARE(manager.Undo(), QByteArray("ccc"));
    QCOMPARE(manager.Undo(), QByteArray("bb"));
    QVERIFY(!manager.UndoEnabled());
    QCOMPARE(manager.Undo(), QByteArray());
}

void TestFlowChartEditor::pasteTwicePutsBothCopiesAtTheSamePlace()
{
    TFlowChartObject *a = draw(QRect(20, 20, 100, 50));
    TFlowChartObject *b = draw(QRect(220, 20, 100, 50));
    // Ids are set on the object, and below on the connection, so that their return to 0 in the
    // copies can be seen.
    a->SetPatternObjectId(51);
    TFlowChartConnection *link = connect(a, b, false);
    link->SetLinkId(71);
    QAction *paste = editor->Action(QStringLiteral("aPaste"));
    QVERIFY(!paste->isEnabled());
    editor->Action(QStringLiteral("aSelectAll"))->trigger();
    editor->Action(QStringLiteral("aCopy"))->trigger();
    // The two objects and the connection between them.
    QCOMPARE(editor->Buffer().size(), 3);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    paste->trigger();
    const QList<TFlowChartObject *> &objects = editor->Chart()->Objects();
    QCOMPARE(objects.size(), 6);
    // Objects 0 and 1 are the originals, 2 and 3 the first paste, 4 and 5 the second. Each copy
    // lies 5 to the right of its original and 5 below it, so (20, 20) becomes (25, 25) both times
    // and the shift does not add up.
    for (int copy : {2, 4}) {
        QCOMPARE(objects.at(copy)->SceneRect(), QRectF(25, 25, 100, 50));
        QCOMPARE(objects.at(copy + 1)->SceneRect(), QRectF(225, 25, 100, 50));
        // a copy is a new step of its own
        QCOMPARE(objects.at(copy)->PatternObjectId(), 0);
    }
    // the copied connections join the copies, their points moved likewise
    const QList<TFlowChartConnection *> &connections = editor->Chart()->Connections();
    QCOMPARE(connections.size(), 3);
    for (int i : {1, 2}) {
        // Connection 1 joins copies 2 and 3, and connection 2 joins copies 4 and 5. A copy still
        // tied to the originals would fail here.
        QCOMPARE(connections.at(i)->Source(), objects.at(2 * i));
        QCOMPARE(connections.at(i)->Dest(), objects.at(2 * i + 1));
        QCOMPARE(connections.at(i)->LinkId(), 0);
        QCOMPARE(connections.at(i)->Polyline().first(), QPointF(125, 50));
    }
    // the last paste is selected and in front
    QCOMPARE(editor->Chart()->SelectedObjects(),
        (QList<TFlowChartObject *> {objects.at(4), objects.at(5)}));
    QVERIFY(objects.at(5)->zValue() > objects.at(1)->zValue());
}

void TestFlowChartEditor::cutDeletesAndDeleteKeepsFreeEnds()
{
    TFlowChartObject *a = draw(QRect(20, 20, 100, 50));
    TFlowChartObject *b = draw(QRect(220, 20, 100, 50));
    TFlowChartConnection *link = connect(a, b, false);
    editor->Chart()->clearSelection();
    b->setSelected(true);
    editor->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(editor->Chart()->Objects().size(), 1);
    // the connection stays with a free end where the object was
    QCOMPARE(link->Dest(), nullptr);
    // This is the middle of the left side of the deleted object, at y 20 + 50 / 2 = 45, so the
    // line keeps its shape.
    QCOMPARE(link->Polyline().last(), QPointF(220, 45));
    a->setSelected(true);
    editor->Action(QStringLiteral("aCut"))->trigger();
    QCOMPARE(editor->Chart()->Objects().size(), 0);
    // Only the selected object was cut; the connection left over from before was not selected and
    // is not in the buffer.
    QCOMPARE(editor->Buffer().size(), 1);
    editor->Action(QStringLiteral("aUndo"))->trigger();
    QCOMPARE(editor->Chart()->Objects().size(), 1);
}

void TestFlowChartEditor::zoomStepsWithinItsRange()
{
    QCOMPARE(editor->Zoom(), 100);
    editor->Action(QStringLiteral("aZoomIn"))->trigger();
    QCOMPARE(editor->Zoom(), 110);
    // Sixty steps of 10 would go far past either end, so the value stops at 490 on the way up and
    // at 20 on the way down.
    for (int i = 0; i < 60; ++i)
        editor->ZoomIn();
    QCOMPARE(editor->Zoom(), 490);
    for (int i = 0; i < 60; ++i)
        editor->Action(QStringLiteral("aZoomOut"))->trigger();
    QCOMPARE(editor->Zoom(), 20);
    editor->Action(QStringLiteral("aFit"))->trigger();
    // A zoom of 0 is no scale but the mark for a chart fitted to the window. The same command
    // switches it off again and returns to 100.
    QCOMPARE(editor->Zoom(), 0);
    // fitted, the zoom commands are off
    QVERIFY(!editor->Action(QStringLiteral("aZoomIn"))->isEnabled());
    editor->Action(QStringLiteral("aFit"))->trigger();
    QCOMPARE(editor->Zoom(), 100);
    editor->SetZoom(250);
    editor->Action(QStringLiteral("aActualSize"))->trigger();
    QCOMPARE(editor->Zoom(), 100);
    QCOMPARE(editor->View()->transform().m11(), 1.0);

    // the zoom button: a click zooms in, Alt+click out
    editor->Action(QStringLiteral("aZoom"))->trigger();
    QCOMPARE(editor->CurrentMode(), TFChartEditor2::Mode::Zoom);
    QWidget *port = editor->View()->viewport();
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(editor->Zoom(), 110);
    QTest::mouseClick(port, Qt::LeftButton, Qt::AltModifier, QPoint(100, 100));
    QTest::mouseClick(port, Qt::LeftButton, Qt::AltModifier, QPoint(100, 100));
    // Two clicks out from 110 give 90, and the view scales by the zoom divided by 100, hence 0.9
    // below.
    QCOMPARE(editor->Zoom(), 90);
    QCOMPARE(editor->View()->transform().m11(), 0.9);
    // Escape ends the zoom mode and must go no further: the editor itself has to stay open.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    QCOMPARE(editor->CurrentMode(), TFChartEditor2::Mode::Select);
    QVERIFY(editor->isVisible());
}

void TestFlowChartEditor::unionsAndTheirHints()
{
    TFlowChartObject *a = draw(QRect(20, 20, 80, 40));
    TFlowChartObject *b = draw(QRect(150, 20, 80, 40));
    TFlowChartObject *c = draw(QRect(280, 20, 80, 40));
    TFlowChart *chart = editor->Chart();
    QAction *newUnion = editor->Action(QStringLiteral("aNewUnion"));
    // Only the object drawn last is selected at this point, and one object is not enough for a
    // union.
    QVERIFY(!newUnion->isEnabled());
    chart->clearSelection();
    a->setSelected(true);
    b->setSelected(true);
    QVERIFY(newUnion->isEnabled());
    newUnion->trigger();
    // Selecting b first makes it the main item of the second union while it stays a child in the
    // first.
    chart->clearSelection();
    b->setSelected(true);
    c->setSelected(true);
    newUnion->trigger();
    QCOMPARE(chart->UnionHint(a), QStringLiteral("Main Item of the Union 1"));
    QCOMPARE(chart->UnionHint(b),
        QStringLiteral("Main Item of the Union 2 and Child Item of the Union 1"));
    QCOMPARE(chart->UnionHint(c), QStringLiteral("Child Item of the Union 2"));
    // c joins the first union as well
    chart->clearSelection();
    // The object selected first again decides: c is added to the union that a leads and keeps its
    // place in the one led by b.
    a->setSelected(true);
    c->setSelected(true);
    editor->Action(QStringLiteral("aAddToUnion"))->trigger();
    QCOMPARE(chart->UnionHint(c), QStringLiteral("Child Item of the Unions 1, 2"));
    // the children move with their main item, once, also where unions name each other
    chart->clearSelection();
    a->setPos(a->pos() + QPointF(0, 30));
    QCOMPARE(b->pos(), QPointF(150, 50));
    // c can be reached in two ways, as a child of a and as a child of b, which moves as well. It
    // must move only once, from y 20 to 50 and not to 80.
    QCOMPARE(c->pos(), QPointF(280, 50));
    chart->clearSelection();
    c->setSelected(true);
    editor->Action(QStringLiteral("aRemoveFromUnion"))->trigger();
    // Removal takes c out of both unions at once, so no hint is left.
    QCOMPARE(chart->UnionHint(c), QString());
    chart->clearSelection();
    b->setSelected(true);
    editor->Action(QStringLiteral("aClearUnion"))->trigger();
    // b leads the second union and is only a child in the first, and one union is left after the
    // command.
    QCOMPARE(chart->Unions().size(), 1);
    editor->Action(QStringLiteral("aClearAllUnions"))->trigger();
    QVERIFY(chart->Unions().isEmpty());
    QVERIFY(!editor->Action(QStringLiteral("aClearAllUnions"))->isEnabled());
}

void TestFlowChartEditor::toolsFollowTheSelection()
{
    QAction *copy = editor->Action(QStringLiteral("aCopy"));
    QVERIFY(!copy->isEnabled());
    TFlowChartObject *a = draw(QRect(20, 20, 80, 40));
    editor->SetShape(4);
    // The flag says which colour is set: false for ShapeColor, true for BkColor. It goes to a,
    // which is still selected after being drawn.
    editor->PaletteColor(Qt::red, false);
    editor->PaletteColor(Qt::yellow, true);
    QCOMPARE(a->Data().Shape, 4);
    QCOMPARE(a->Data().ShapeColor, QColor(Qt::red));
    QCOMPARE(a->Data().BkColor, QColor(Qt::yellow));
    TFlowChartObject *b = draw(QRect(150, 20, 80, 40));
    // new objects take the current properties
    QCOMPARE(b->Data().Shape, 4);
    editor->SetShape(2);
    // One number sets both directions: 8 is 2 * 3 + 2 and gives 2 for each.
    editor->SetTextLayout(8);
    QCOMPARE(b->Data().VertLayout, 2);
    QCOMPARE(b->Data().HorzLayout, 2);
    editor->Chart()->clearSelection();
    QVERIFY(!copy->isEnabled());
    // with nothing selected the right button colours the chart
    editor->PaletteColor(Qt::cyan, true);
    QCOMPARE(editor->Chart()->Color(), QColor(Qt::cyan));
    a->setSelected(true);
    QVERIFY(copy->isEnabled());
    // Selecting an object makes its properties the current ones. The last shape set was 2, on b,
    // but with a selected the editor and its shape button go back to 4.
    QCOMPARE(editor->CurrentObject().Shape, 4);
    QCOMPARE(editor->findChild<QToolButton *>(QStringLiteral("btShape"))->text(),
        QStringLiteral("Diamond"));
    QVERIFY(editor->Action(QStringLiteral("aBringToFront"))->isEnabled());
    editor->Action(QStringLiteral("aBringToFront"))->trigger();
    // The list runs from back to front, so bringing an object forward moves it to the end and its
    // index does not stay the same.
    QCOMPARE(editor->Chart()->Objects().last(), a);
}

void TestFlowChartEditor::hintsPopupAndHelp()
{
    TFlowChartObject *a = draw(QRect(20, 20, 80, 40));
    TFlowChartObject *b = draw(QRect(150, 20, 80, 40));
    editor->Chart()->clearSelection();
    a->setSelected(true);
    b->setSelected(true);
    editor->NewUnion();
    // hovering an object of a union shows its hint
    QWidget *port = editor->View()->viewport();
    // The point is the centre of b, at 150 + 40 and 20 + 20. Sending the event directly saves the
    // wait for a real hover.
    QHelpEvent help(QEvent::ToolTip, QPoint(190, 40), port->mapToGlobal(QPoint(190, 40)));
    QApplication::sendEvent(port, &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Child Item of the Union 1"));

    // the context-menu key opens the chart's popup menu
    auto *popup = editor->findChild<QMenu *>(QStringLiteral("pmChart"));
    QVERIFY(popup);
    QVERIFY(popup->actions().contains(editor->Action(QStringLiteral("aProperties"))));
    QTest::keyClick(editor.get(), Qt::Key_Menu);
    QTRY_VERIFY(popup->isVisible());
    popup->close();

    // the help file is looked for beside the program
    QStringList shown;
    // The message is collected instead of shown. The handler refers to a local list, so the
    // previous one is put back right after the command.
    const TShowMessageHandler previous
        = SetShowMessageHandler([&](const QString &text) { shown << text; });
    editor->Action(QStringLiteral("aContents"))->trigger();
    SetShowMessageHandler(previous);
    QCOMPARE(shown, QStringList {QStringLiteral("Файл справки FCEditor.hlp не найден.")});
}

void TestFlowChartEditor::chartFilesRoundTripThroughTheFileCommands()
{
    TFlowChartObject *a = draw(QRect(20, 20, 100, 50));
    TFlowChartObject *b = draw(QRect(220, 20, 100, 50));
    a->SetCustomText(QStringLiteral(";61;1015;;;;;;;;;"));
    a->SetPatternObjectId(51);
    connect(a, b, true)->SetLinkId(71);
    editor->Chart()->clearSelection();
    a->setSelected(true);
    b->setSelected(true);
    editor->NewUnion();
    const TFlowChartData drawn = editor->Chart()->Data();
    const QString file = dir.filePath(QStringLiteral("pattern.flc"));
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList {QStringLiteral("Flow Chart (*.flc)")});
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
    });
    editor->Action(QStringLiteral("aSaveAs"))->trigger();
    QVERIFY(QFile::exists(file));
    // The chart is emptied so that what is compared below can only come from the file. a and b are
    // not used from here on.
    editor->Chart()->Clear();
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
    });
    editor->Action(QStringLiteral("aOpen"))->trigger();
    const TFlowChartData read = editor->Chart()->Data();
    QCOMPARE(read.Objects.size(), 2);
    QVERIFY(read.Objects == drawn.Objects);
    QVERIFY(read.Connections == drawn.Connections);
    QVERIFY(read.Unions == drawn.Unions);
    // The comparisons above would also hold if Data() left these ids out on both sides, so they
    // are checked against the numbers set at the start.
    QCOMPARE(read.Objects.at(0).PatternObjectId, 51);
    QCOMPARE(read.Connections.at(0).LinkId, 71);
}

void TestFlowChartEditor::otherOrDamagedChartsAreRefused_data()
{
    TFlowChartData chart;
    TFlowChartObjectData o;
    o.Rect = QRectF(0, 0, 50, 30);
    o.Text = QStringLiteral("Заявка");
    chart.Objects << o << o;
    TFlowChartConnectionData c;
    c.Source = 0;
    c.Dest = 1;
    chart.Connections << c;
    const QByteArray good = chart.Save();
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("another format")
        << QByteArray("<?xml version=\"1.0\"?><chart/>")
        << QStringLiteral("Схема записана не в формате программы и не может быть прочитана.");
    QTest::newRow("truncated") << good.left(good.size() - 7)
                               << QStringLiteral("Схема повреждена и не может быть прочитана.");
    QTest::newRow("trailing bytes")
        << good + QByteArray("x") << QStringLiteral("Схема повреждена и не может быть прочитана.");
    QByteArray newer = good;
    // Byte 5 of the saved chart carries the format version, and the 9 written here comes back in
    // the message.
    newer[5] = 9;
    QTest::newRow("newer version")
        << newer << QStringLiteral("Схема записана более новой версией программы (формат 9).");
    TFlowChartData wrong = chart;
    // The chart has two objects, so only 0 and 1 are valid. Save() writes the index as it stands,
    // and it is the reading that refuses it.
    wrong.Connections[0].Dest = 5;
    QTest::newRow("connection to no object")
        << wrong.Save() << QStringLiteral("Схема повреждена и не может быть прочитана.");
}

void TestFlowChartEditor::otherOrDamagedChartsAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    draw(QRect(20, 20, 100, 50));
    // The saved bytes serve as a picture of the whole chart, so any change a refused file made to
    // it would show, not just a different number of objects.
    const QByteArray before = editor->Chart()->SaveToBytes();
    const QString file = dir.filePath(QStringLiteral("other.flc"));
    QFile out(file);
    // The same file name is used for each data row, so Truncate keeps the remains of a longer
    // earlier file out of a shorter one.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    // opened through the file command, the message is shown and the chart stays as it was
    QStringList shown;
    const TShowMessageHandler previous
        = SetShowMessageHandler([&](const QString &text) { shown << text; });
    answerModal([&](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    editor->Action(QStringLiteral("aOpen"))->trigger();
    SetShowMessageHandler(previous);
    QCOMPARE(shown, QStringList {message});
    QCOMPARE(editor->Chart()->SaveToBytes(), before);
    QCOMPARE(editor->Chart()->Objects().size(), 1);
    try {
        // Reading the bytes directly throws the error whose text the file command showed above.
        // QFAIL is reached only if the call returns.
        TFlowChartData::Load(bytes);
        QFAIL("the chart was read");
    } catch (const EFWError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestFlowChartEditor::editChartCommitsOnOkOnly()
{
    TFlowChart chart;
    TFlowChartObjectData o;
    o.Rect = QRectF(10, 10, 80, 40);
    chart.AddObject(o);
    chart.SetColor(Qt::white);
    // The cancelled run comes first because it has to leave one object for the second run, where
    // the editor again expects to open with exactly one.
    for (bool ok : {false, true}) {
        answerModal([&](QWidget *w) {
            auto *ed = qobject_cast<TFChartEditor2 *>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), QStringLiteral("ExpressFlowChart Editor"));
            QCOMPARE(ed->Zoom(), 100);
            QCOMPARE(ed->Chart()->Objects().size(), 1);
            ed->CreateObjectAt(QRectF(200, 10, 80, 40));
            ed->PaletteColor(Qt::green, true);
            // With the selection gone the next colour goes to the chart itself, so light gray, not
            // green, is what an accepted edit leaves on it.
            ed->Chart()->clearSelection();
            ed->PaletteColor(Qt::lightGray, true);
            if (ok)
                ed->accept();
            else
                ed->reject();
        });
        // The call returns once the handler has closed the editor, and its result tells whether
        // that was by accept. Only then do the new object and colour reach the caller's chart.
        QCOMPARE(EditChart(&chart, QString()), ok);
        QCOMPARE(chart.Objects().size(), ok ? 2 : 1);
        QCOMPARE(chart.Color(), ok ? QColor(Qt::lightGray) : QColor(Qt::white));
    }
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(TestFlowChartEditor)
#include "tst_flow_chart_editor.moc"
