// The column strip built from a parameter set: its lines, height, handlers and values.
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>
#include <forms/grid/param_strip.h>
#include <core/base/fw_tray.h>
#include <forms/grid/vertical_grid.h>
#include <forms/params/param_columns.h>
#include <forms/params/param_grid.h>
#include <reports/form_pd_report_params.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// Builds the two parameter views, the column strip and the vertical grid, from hand-made
// parameters and checks what the user sees and what the values turn into. The parameters are owned
// by a local vector, a TParamSet refers to them through plain pointers, and the build functions
// fill a widget from that set. An editor object then gives the shared functions for publishing,
// saving and checking one way to reach either widget. No database is opened, so book choices are
// recorded or set by hand.
class TestParamColumns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fiveParametersInAStrip();
    void constantsInTheVerticalGrid();
    void filterGridChecksRequiredRows();
};

namespace {

// Fills the first six fields by position, with the setting last; the required flag and the filter
// that would follow are left out. The result is a raw pointer that the callers hand straight to a
// unique_ptr.
TpdReportInfoBase *param(TDMSession *session, int kind, const QString &name, const QString &caption, const QString &setting = {})
{
    auto *p = new TpdReportInfoBase(session);
    p->LoadFromFields({QStringLiteral("0"), QString::number(kind), name, caption, QStringLiteral("Подсказка"), setting});
    return p;
}

// Gives TParamSet the plain pointers it takes, in the same order. They stay valid only as long as
// the owning vector does.
QList<TpdReportInfoBase *> pointers(const std::vector<std::unique_ptr<TpdReportInfoBase>> &owned)
{
    QList<TpdReportInfoBase *> list;
    for (const auto &p : owned)
        list << p.get();
    return list;
}

} // namespace

// Takes five parameters of different kinds through layout, keyboard, script variables and the
// values file. In the strip, the line number equals the position in the list.
void TestParamColumns::fiveParametersInAStrip()
{
    TDMSession session;
    // Declared after the session the parameters are made with, so they are destroyed before it.
    std::vector<std::unique_ptr<TpdReportInfoBase>> owned;
    owned.emplace_back(param(&session, 0, QStringLiteral("CODE"), QStringLiteral("Код")));
    owned.emplace_back(param(&session, 2, QStringLiteral("ORG"), QStringLiteral("Организация"), QStringLiteral("12,Name")));
    owned.emplace_back(param(&session, 3, QStringLiteral("D1"), QStringLiteral("Дата с")));
    owned.emplace_back(param(&session, 6, QStringLiteral("KIND"), QStringLiteral("Вид"), QStringLiteral("Авиа,Ж/д")));
    owned.emplace_back(param(&session, 5, QStringLiteral("PAID"), QStringLiteral("Оплачен")));
    const QList<TpdReportInfoBase *> list = pointers(owned);
    TParamSet set(list);

    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *strip = new TParamStrip(&frame);
    layout->addWidget(strip);
    int changes = 0;
    QList<int> chosen;
    // Two handlers are enough here: one counts changes, the other notes which line asked for a
    // choice. No chooser opens and no id is stored.
    TParamHandlers handlers;
    handlers.Changed = [&] { ++changes; };
    handlers.SingleChoice = [&](int i) { chosen << i; };
    BuildParamColumns(set, strip, handlers);
    // The frame takes its height from the strip, so it can be sized only after BuildParamColumns
    // has set that; five lines give 130.
    frame.resize(640, strip->height());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QCOMPARE(strip->height(), 130);
    QCOMPARE(strip->LineCount(), 5);
    QCOMPARE(strip->Caption(1), QStringLiteral("Организация"));
    QCOMPARE(strip->Kind(1), TParamStrip::CellKind::Button);
    QCOMPARE(strip->Kind(2), TParamStrip::CellKind::Date);
    // A list parameter starts on the first item of its setting, here "Авиа", not on an empty
    // value.
    QCOMPARE(strip->Value(3).toString(), QStringLiteral("Авиа"));

    // typing marks the holder modified; Alt+Down on the book line asks for a choice
    strip->SetCurrentLine(0);
    QTest::keyClicks(strip->ValueCell(0), QStringLiteral("A1"));
    // Two typed characters make two changes. The exact count also shows that filling the strip did
    // not report any change of its own.
    QCOMPARE(changes, 2);
    // Plain Down moves to the next line, while Alt+Down on the book line asks for a choice, so the
    // two must not be mixed up.
    QTest::keyClick(strip->ValueCell(0), Qt::Key_Down);
    QCOMPARE(strip->CurrentLine(), 1);
    QTest::keyClick(strip->ValueCell(1), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(chosen, QList<int>{1});

    // the values go to the script and through the values file
    strip->SetValue(1, QStringLiteral("ООО Тест"));
    set.ParamIDs[1] = QStringLiteral("42");
    strip->SetValue(2, QStringLiteral("15.12.2026"));
    strip->SetValue(3, QStringLiteral("Ж/д"));
    strip->SetValue(4, QStringLiteral("True"));
    TParamStripEditor editor(strip);
    TFWScript script;
    // Publishing turns the texts into typed variables. A book parameter gives two, its id under
    // its own name and the shown text under the name with _VAL. A list gives the index of its item
    // counted from zero, so "Ж/д" becomes 1, and "True" becomes a boolean.
    PublishParamVariables(set, editor, script);
    QCOMPARE(script.Variable(QStringLiteral("CODE")).toString(), QStringLiteral("A1"));
    QCOMPARE(script.Variable(QStringLiteral("ORG")).toString(), QStringLiteral("42"));
    QCOMPARE(script.Variable(QStringLiteral("ORG_VAL")).toString(), QStringLiteral("ООО Тест"));
    QCOMPARE(script.Variable(QStringLiteral("KIND")).toInt(), 1);
    QCOMPARE(script.Variable(QStringLiteral("PAID")).toBool(), true);
    // Starts with a text, so that the empty result proves the old content was dropped. For this
    // strip no description is produced, although its lines are filled.
    QString description = QStringLiteral("x");
    DescribeParamValues(set, editor, description);
    QCOMPARE(description, QString());
    zelmar::testing::saveScreenshot(&frame, QStringLiteral("param_columns"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Settings.list"));
    SaveParamValues(set, editor, file);
    // A second set over the same parameters has ids of its own, so the "42" found at the end must
    // have come from the file.
    TParamSet again(list);
    TParamStrip restored;
    BuildParamColumns(again, &restored, {});
    TParamStripEditor restoredEditor(&restored);
    LoadParamValues(again, restoredEditor, file);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(restored.Value(i), strip->Value(i));
    QCOMPARE(again.ParamIDs.at(1), QStringLiteral("42"));
}

// A constants line: kind, name, caption, required, IsGlobal, Task, Weight.
TpdReportInfoConst *constant(TDMSession *session, int kind, const QString &name, const QString &caption, bool notNull,
    int isGlobal, const QString &task, const QString &weight)
{
    auto *p = new TpdReportInfoConst(session);
    // Constants use a longer field list: the required flag is seventh, isGlobal ninth, task tenth
    // and weight twelfth. The empty strings and the "0" between them hold the positions and cannot
    // be left out.
    p->LoadFromFields({QStringLiteral("0"), QString::number(kind), name, caption, QString(), QString(),
        notNull ? QStringLiteral("True") : QStringLiteral("False"), QString(), QString::number(isGlobal), task,
        QStringLiteral("0"), weight});
    return p;
}

// The constants are added out of order to show the sorting. Personal ones (isGlobal 0) come before
// the shared ones, then the task decides, then the weight: P0 with 1.5 goes before P1 with 5, and
// G1 with 1 before G2 with 2. CAT has weight 0 but comes last, because its task B follows A.
void TestParamColumns::constantsInTheVerticalGrid()
{
    TDMSession session;
    std::vector<std::unique_ptr<TpdReportInfoBase>> owned;
    owned.emplace_back(constant(&session, 0, QStringLiteral("G2"), QStringLiteral("Банк"), false, 1, QStringLiteral("A"), QStringLiteral("2")));
    owned.emplace_back(constant(&session, 3, QStringLiteral("P1"), QStringLiteral("Дата"), true, 0, QStringLiteral("A"), QStringLiteral("5")));
    owned.emplace_back(constant(&session, 12, QStringLiteral("CAT"), QStringLiteral("Касса"), false, 1, QStringLiteral("B"), QStringLiteral("0")));
    owned.emplace_back(constant(&session, 5, QStringLiteral("G1"), QStringLiteral("Печать"), false, 1, QStringLiteral("A"), QStringLiteral("1")));
    owned.emplace_back(constant(&session, 6, QStringLiteral("P0"), QStringLiteral("Вид"), false, 0, QStringLiteral("A"), QStringLiteral("1.5")));
    const QList<TpdReportInfoBase *> list = pointers(owned);
    TParamSet set(list);
    VerticalGrid grid;
    // Building also reorders set.Params, and rows follows that new order. From here on an index
    // refers to the sorted set, not to list or owned.
    const QList<int> rows = BuildParamGrid(set, &grid, {});
    grid.resize(500, 260);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(grid.rowCaption(0), QStringLiteral("1. Личные"));
    QCOMPARE(grid.rowCaption(1), QStringLiteral("2. Общие"));
    QStringList names;
    for (TpdReportInfoBase *p : std::as_const(set.Params))
        names << p->NameEng();
    QCOMPARE(names, (QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("CAT")}));
    QCOMPARE(grid.rowCaption(rows.at(0)), QStringLiteral("1. Вид"));
    // The asterisk marks a required constant. The number in front comes from the sorted order, so
    // P1 is number 2 here although it was added second by chance.
    QCOMPARE(grid.rowCaption(rows.at(1)), QStringLiteral("2. Дата*"));
    // The parent is given as the row of a category: 0 is the personal group and 1 the shared one.
    QCOMPARE(grid.parentCategory(rows.at(1)), 0);
    QCOMPARE(grid.parentCategory(rows.at(2)), 1);
    // a category row is not numbered and the counter does not advance
    QCOMPARE(grid.rowCaption(rows.at(4)), QStringLiteral("Касса"));
    QVERIFY(grid.isCategory(rows.at(4)));
    QCOMPARE(grid.rowName(rows.at(3)), QStringLiteral("G2"));
    zelmar::testing::saveScreenshot(&grid, QStringLiteral("param_grid_constants"));
}

// Runs the required check twice, with the date empty and then filled, and watches focus, row style
// and balloon. The code row stays empty throughout and must not stop the second check, since it is
// not required.
void TestParamColumns::filterGridChecksRequiredRows()
{
    QStringList balloons;
    // Collects the balloons in a local list instead of showing them. The notifier refers to that
    // list, so it must not stay installed after the list is gone; the previous one is put back at
    // the end.
    auto previous = SetTrayHintNotifier([&](const QString &title, const QString &text, TBalloonIcon, int) {
        balloons << title + QLatin1Char('|') + text;
    });
    TDMSession session;
    std::vector<std::unique_ptr<TpdReportInfoBase>> owned;
    owned.emplace_back(param(&session, 3, QStringLiteral("D1"), QStringLiteral("Дата")));
    owned.emplace_back(param(&session, 0, QStringLiteral("CODE"), QStringLiteral("Код")));
    owned.emplace_back(param(&session, 5, QStringLiteral("PAID"), QStringLiteral("Оплачен")));
    // Set before the grid is built, so that the row caption already has the asterisk that the
    // balloon text repeats.
    owned.at(0)->SetNotNull(true);
    const QList<TpdReportInfoBase *> list = pointers(owned);
    TParamSet set(list);
    VerticalGrid grid;
    const QList<int> rows = BuildParamGrid(set, &grid, {});
    grid.resize(500, 160);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Ordinary parameters share one category at row 0, so the first parameter is not at grid row 0
    // and the checks go through rows.
    QCOMPARE(grid.rowCaption(0), QStringLiteral("Выберите значения фильтров"));
    TParamGridEditor editor(&grid, rows);

    // The focus starts on the last parameter, so finding it on the date afterwards proves that the
    // check moved it there.
    grid.setFocusedRow(rows.at(2));
    QVERIFY(!CheckRequiredParams(set, editor, true));
    QCOMPARE(grid.focusedRow(), rows.at(0));
    QCOMPARE(grid.rowStyle(rows.at(0)), VerticalGridRowStyle::Error);
    QCOMPARE(balloons.last(), QStringLiteral("Заполните обязательные поля|Не заполнено поле \"1. Дата*\""));
    zelmar::testing::saveScreenshot(&grid, QStringLiteral("param_grid_required"));

    editor.SetValue(0, QStringLiteral("15.12.2026"));
    editor.SetValue(2, QStringLiteral("True"));
    QCOMPARE(editor.Value(2).toString(), QStringLiteral("True"));
    QVERIFY(CheckRequiredParams(set, editor, true));
    // A check that passes also takes the error style off the row; otherwise a filled field would
    // go on looking wrong.
    QCOMPARE(grid.rowStyle(rows.at(0)), VerticalGridRowStyle::Content);
    SetTrayHintNotifier(previous);
}

QTEST_MAIN(TestParamColumns)
#include "tst_param_columns.moc"
