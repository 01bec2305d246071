// The column strip: its height, values by cell kind, and its keys between and inside cells.
#include <forms/grid/param_strip.h>
#include <testing/widget_test.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// Drives the column strip through its public calls and real key events, and compares what it then
// reports. The first test measures the strip as lines are added and cleared, the second writes and
// types into the kinds of cell and reads the values back as text, and the third steers focus and
// pop-ups from the keyboard. Each test builds its own strip, so no state passes between them, and
// the indexes that AddLine returns serve as the line numbers for the later calls.
class TestParamStrip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void heightFollowsTheLines();
    void valuesByCellKind();
    void keysMoveAndOpen();
};

using Cell = TParamStrip::CellKind;

void TestParamStrip::heightFollowsTheLines()
{
    TParamStrip strip;
    // An empty strip is as high as its button panel, 30.
    QCOMPARE(strip.height(), 30);
    for (int i = 0; i < 5; ++i)
        strip.AddLine(QStringLiteral("Параметр %1").arg(i + 1), Cell::Plain);
    strip.resize(640, strip.height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    // Five lines of 20 plus the panel: 5 * 20 + 30 = 130.
    QCOMPARE(strip.height(), 130);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge, 100,
    // where the panel's 30 begin.
    QCOMPARE(strip.ValueCell(4)->geometry().bottom() + 1, 100);
    QCOMPARE(strip.ButtonPanel()->height(), 30);
    strip.Clear();
    QCOMPARE(strip.LineCount(), 0);
    QCOMPARE(strip.height(), 30);
}

void TestParamStrip::valuesByCellKind()
{
    TParamStrip strip;
    const int text = strip.AddLine(QStringLiteral("Код"), Cell::Plain);
    const int number = strip.AddLine(QStringLiteral("Сумма"), Cell::Number);
    const int tick = strip.AddLine(QStringLiteral("Оплачен"), Cell::Check);
    const int pick = strip.AddLine(QStringLiteral("Вид"), Cell::Pick, {QStringLiteral("Авиа"), QStringLiteral("Ж/д")});
    const int multi = strip.AddLine(QStringLiteral("Поставщики"), Cell::TwoButtons);
    // The spy starts after the lines are added, so the single signal counted below comes from
    // SetValue.
    QSignalSpy changed(&strip, &TParamStrip::ValueChanged);

    strip.SetValue(text, QStringLiteral("A1"));
    QCOMPARE(strip.Value(text).toString(), QStringLiteral("A1"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), text);

    // a number cell drops letters
    strip.show();
    strip.SetCurrentLine(number);
    // Typed as keys, because the filtering of letters happens on input: the x is dropped and
    // "-12.5" remains.
    QTest::keyClicks(strip.ValueCell(number), QStringLiteral("-1x2.5"));
    QCOMPARE(strip.Value(number).toString(), QStringLiteral("-12.5"));

    // A check cell speaks in the words "False" and "True", and an untouched one gives "False", not
    // an empty value.
    QCOMPARE(strip.Value(tick).toString(), QStringLiteral("False"));
    strip.SetValue(tick, QStringLiteral("True"));
    QVERIFY(qobject_cast<QCheckBox *>(strip.ValueCell(tick))->isChecked());
    QCOMPARE(strip.Value(tick).toString(), QStringLiteral("True"));

    // a pick cell starts with the first item and finds an item whatever its case
    QCOMPARE(strip.Value(pick).toString(), QStringLiteral("Авиа"));
    strip.SetValue(pick, QStringLiteral("ж/д"));
    // The value read back is the item's own spelling, not the text passed in.
    QCOMPARE(strip.Value(pick).toString(), QStringLiteral("Ж/д"));

    QVERIFY(qobject_cast<QLineEdit *>(strip.ValueCell(multi))->isReadOnly());
    QCOMPARE(strip.Caption(multi), QStringLiteral("Поставщики"));
}

void TestParamStrip::keysMoveAndOpen()
{
    TParamStrip strip;
    strip.AddLine(QStringLiteral("1. Код"), Cell::Plain);
    const int book = strip.AddLine(QStringLiteral("2. Организация"), Cell::Button);
    const int date = strip.AddLine(QStringLiteral("3. Дата"), Cell::Date);
    const int pick = strip.AddLine(QStringLiteral("4. Вид"), Cell::Pick, {QStringLiteral("Авиа"), QStringLiteral("Ж/д")});
    strip.AddLine(QStringLiteral("5. Оплачен"), Cell::Check);
    strip.resize(640, strip.height());
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QSignalSpy buttons(&strip, &TParamStrip::ButtonClicked);

    // Down and Up between value cells, also out of a pick cell, and not past the ends
    strip.SetCurrentLine(0);
    QTest::keyClick(strip.ValueCell(0), Qt::Key_Up);
    QCOMPARE(strip.CurrentLine(), 0);
    // The key goes to whichever cell is current. The second 4 is Down pressed on the last line,
    // which has to stay put.
    for (int expected : {1, 2, 3, 4, 4}) {
        QTest::keyClick(strip.ValueCell(strip.CurrentLine()), Qt::Key_Down);
        QCOMPARE(strip.CurrentLine(), expected);
    }
    QTest::keyClick(strip.ValueCell(4), Qt::Key_Up);
    QCOMPARE(strip.CurrentLine(), pick);
    // Down and Up both reached the combo box and moved the line, so its choice has to be the first
    // item still.
    QCOMPARE(strip.Value(pick).toString(), QStringLiteral("Авиа"));

    // Alt+Down presses a button cell's first button
    strip.SetCurrentLine(book);
    QTest::keyClick(strip.ValueCell(book), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.first().at(0).toInt(), book);
    QCOMPARE(buttons.first().at(1).toInt(), 0);
    // With Alt held, Down presses the button and must not also move to the next line.
    QCOMPARE(strip.CurrentLine(), book);

    // F4 opens the calendar of a date cell; a click on a day fills the cell
    strip.SetCurrentLine(date);
    QTest::keyClick(strip.ValueCell(date), Qt::Key_F4);
    auto *calendar = strip.findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    QVERIFY(calendar->isVisible());
    // The signal is emitted directly, which spares finding the day's place on the screen.
    Q_EMIT calendar->clicked(QDate(2026, 12, 15));
    QCOMPARE(strip.Value(date).toString(), QStringLiteral("15.12.2026"));
    QVERIFY(!calendar->isVisible());

    // F4 opens the list of a pick cell
    strip.SetCurrentLine(pick);
    QTest::keyClick(strip.ValueCell(pick), Qt::Key_F4);
    auto *combo = qobject_cast<QComboBox *>(strip.ValueCell(pick));
    // The list may take a few turns of the event loop to appear, hence the waiting check.
    QTRY_VERIFY(combo->view()->isVisible());
    combo->hidePopup();
    zelmar::testing::saveScreenshot(&strip, QStringLiteral("param_strip"));
}

QTEST_MAIN(TestParamStrip)
#include "tst_param_strip.moc"
