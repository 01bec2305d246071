// The main window's bars, work date and period, filter bar, commands on the active window,
// the per-user layout and the timers with the scheduled runs, on the demo database.
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <algorithm>
#include <shell/main_bars.h>
#include <shell/main_doc_menu.h>
#include <shell/main_form.h>
#include <shell/shell_timers.h>
#include <shell/work_date.h>
#include <shell/zelmar_start_menus.h>
#include <forms/base/form_base.h>
#include <QMenuBar>

#include <core/base/fw_messages.h>
#include <core/model/dmobject.h>
#include <core/system/sys_common.h>
#include <forms/base/form_progress.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <flow/scheduled/flow_pd_update.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/base/form_browser.h>
#include <reports/form_pd_report_params.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <refbooks/sprstd_constants.h>
#include <shell/task_tree.h>
#include <testing/fake_http.h>
#include <testing/widget_test.h>
#include <core/base/fw_exceptions.h>
#include <flow/exchange/flow_service_xml.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QUrl>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QToolButton>
#include <QTest>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolBar>

using zelmar::testing::saveScreenshot;

namespace {

// Parses in the one fixed format dd.MM.yyyy. A text that does not match, such as "1.4.2026", gives
// an invalid QDate rather than an error, so keep both digits of day and month in the test data.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// Stands in for a user who types a date and leaves the field. QLineEdit::setText does not emit
// editingFinished, so the helper emits it itself; with setText alone the rules that run at the end
// of an edit would not be reached.
void typeDate(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    Q_EMIT edit->editingFinished();
}

} // namespace

// The tests share one demo database, opened once for the whole run, while all but timedRows and
// documentsMenu build a main window of their own. What a test stores can therefore reach the tests
// after it: committed rows are deleted and committed again at the end, uncommitted settings are
// rolled back. Much of the timing logic is driven by calling the tick methods directly and by
// replacing hooks such as Runner, ModalOpen, BoardReady and ShowBoard, so no test has to wait for
// a timer.
class MainBarsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The order matters: the database is opened first, and the program bundle and zelmar.bin are
    // then taken from its folder. A failed check here makes Qt Test skip the test functions, so
    // they can rely on an open database.
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        // Messages of the program are collected in m_messages instead of going to the handler that
        // was set before. The lambda holds this, so it must not stay installed longer than the
        // test object lives.
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
    }

    // Puts the earlier handler back before the object dies, since the installed one writes into
    // its m_messages.
    void cleanupTestCase()
    {
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    // Year, quarter and month give the filter period; a typed date empties them; both dates
    // are kept in the user's settings.
    void filterBarGivesThePeriod()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TMainBars *bars = main.Bars();
        bars->SetBarShown(QStringLiteral("Фильтр"), true);

        // Reads both fields anew at each call, so one comparison covers the two ends of the period
        // after each step.
        const auto shown = [bars]() -> QString { return bars->FilterFrom()->text() + u'-' + bars->FilterTo()->text(); };
        // Setting the text is enough here: the period follows the year as it changes, with no
        // editingFinished as the date fields get from typeDate.
        bars->FilterYear()->setText(QStringLiteral("2012"));
        QCOMPARE(shown(), QStringLiteral("01.01.2012-31.12.2012"));
        // Quarter 2 covers months 4 to 6, so with the year 2012 the period becomes 01.04 to 30.06.
        bars->FilterQuarter()->setCurrentText(QStringLiteral("2"));
        QCOMPARE(shown(), QStringLiteral("01.04.2012-30.06.2012"));
        // The month takes over from the quarter. February of 2012 is used because it is a leap
        // year, so the last day must be computed as 29.02 and not taken as 28.02.
        bars->FilterMonth()->setCurrentText(QStringLiteral("февраль"));
        QCOMPARE(shown(), QStringLiteral("01.02.2012-29.02.2012"));
        // the month emptied the quarter
        QCOMPARE(bars->FilterQuarter()->currentText(), QString());
        QCOMPARE(GetUserConstStr(QStringLiteral("BAR_FILTER_FROM")), QStringLiteral("01.02.2012"));
        QCOMPARE(GetUserConstStr(QStringLiteral("BAR_FILTER_TO")), QStringLiteral("29.02.2012"));

        // a typed date empties year, quarter and month
        typeDate(bars->FilterFrom(), QStringLiteral("15.03.2011"));
        QCOMPARE(bars->FilterYear()->text(), QString());
        QCOMPARE(bars->FilterMonth()->currentText(), QString());
        QCOMPARE(GetUserConstStr(QStringLiteral("BAR_FILTER_FROM")), QStringLiteral("15.03.2011"));
        // an empty year takes the year of "Период с"
        bars->FilterQuarter()->setCurrentText(QStringLiteral("1"));
        QCOMPARE(shown(), QStringLiteral("01.01.2011-31.03.2011"));

        // the pure rule: nothing without any year
        QVERIFY(!FilterBarPeriod(QString(), QStringLiteral("1"), 0, QDate(), QDate()).valid);
        main.resize(1100, 500);
        saveScreenshot(&main, QStringLiteral("shell_main_bars"));
    }

    // The work date keeps the period around it, and the period keeps the work date inside.
    void workDateAndPeriod()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TMainBars *bars = main.Bars();
        // The window and the test work on the same session, so a period set through the session is
        // the one the bar's rules start from.
        TDMSession *s = m_db.session;
        // the login made today the work date
        QCOMPARE(bars->WorkDateEdit()->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

        // The new work date 10.05 lies after the end 30.04. The start 01.04 still precedes it and
        // stays, while the end is emptied rather than moved, which leaves the period open.
        SetDateWPeriod(s, TDateTime::fromDate(d("01.04.2026")), TDateTime::fromDate(d("30.04.2026")));
        typeDate(bars->WorkDateEdit(), QStringLiteral("10.05.2026"));
        QCOMPARE(bars->PeriodFromEdit()->text(), QStringLiteral("01.04.2026"));
        QCOMPARE(bars->PeriodToEdit()->text(), QString());

        // The opposite case: 10.05 lies before the start 01.06, so the start is pulled back to the
        // work date and the end 30.06, still later, is kept.
        SetDateWPeriod(s, TDateTime::fromDate(d("01.06.2026")), TDateTime::fromDate(d("30.06.2026")));
        typeDate(bars->WorkDateEdit(), QStringLiteral("10.05.2026"));
        QCOMPARE(bars->PeriodFromEdit()->text(), QStringLiteral("10.05.2026"));
        QCOMPARE(bars->PeriodToEdit()->text(), QStringLiteral("30.06.2026"));

        // Zero dates clear both ends, so the work date 10.05 is accepted without a period to fit.
        // The end typed next, 30.04, is earlier than it, and now it is the work date that gives
        // way and moves to 30.04, in the field and in the session.
        SetDateWPeriod(s, TDateTime(0), TDateTime(0));
        typeDate(bars->WorkDateEdit(), QStringLiteral("10.05.2026"));
        typeDate(bars->PeriodToEdit(), QStringLiteral("30.04.2026"));
        QCOMPARE(bars->WorkDateEdit()->text(), QStringLiteral("30.04.2026"));
        QCOMPARE(GetDateWork(s).toDate(), d("30.04.2026"));
    }

    // A user's bars and their places come back after another user; a user without stored
    // values gets the designed layout.
    void layoutPerUser()
    {
        TMainForm main;
        main.resize(900, 500);
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TMainBars *bars = main.Bars();
        // The pointer is used across three logins below, which works because a change of user
        // rearranges the existing bars and does not build new ones.
        QToolBar *filter = bars->Bar(QStringLiteral("Фильтр"));
        // Hides the bar first so that the toggle has a known starting state and its trigger must
        // show it. The window itself is not shown in this test, so isHidden is asked: it tells the
        // bar's own state, while isVisible would be false for a child of an unshown window.
        bars->SetBarShown(QStringLiteral("Фильтр"), false);
        QVERIFY(filter->isHidden());
        bars->BarToggle(QStringLiteral("Фильтр"))->trigger();
        QVERIFY(!filter->isHidden());
        QCOMPARE(GetUserConstStr(QStringLiteral("BAR_Фильтр")), QStringLiteral("1"));
        // Moves the existing bar to the bottom. No storing call follows in the test, so finding it
        // at the bottom after the later login proves that the window records the place by itself.
        main.addToolBar(Qt::BottomToolBarArea, filter);
        filter->show();

        // User -12 has stored nothing, so the bar must return to the designed state, hidden and at
        // the top. Otherwise the layout of user -11 would leak into this login. The toggle must
        // follow too, or its next trigger would act the wrong way round.
        QVERIFY(main.DoConnect(loginAs(-12), nullptr));
        QVERIFY(bars->Bar(QStringLiteral("Фильтр"))->isHidden());
        QCOMPARE(main.toolBarArea(filter), Qt::TopToolBarArea);
        QVERIFY(!bars->BarToggle(QStringLiteral("Фильтр"))->isChecked());

        // Back to the first user: shown and at the bottom again, although the login in between put
        // the same bar object elsewhere.
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        QVERIFY(!filter->isHidden());
        QCOMPARE(main.toolBarArea(filter), Qt::BottomToolBarArea);
        QVERIFY(bars->BarToggle(QStringLiteral("Фильтр"))->isChecked());
        // the grid bar is shown from the login on, whatever window comes to the front
        QVERIFY(!bars->Bar(QStringLiteral("Таблица"))->isHidden());
    }

    // The grid bar keeps its row with a list window, a settings window, a report window and no
    // window in front, so the task tree below it stays where it is; its commands work for the
    // list only. Hidden through its toggle, it stays hidden at the next login.
    void theTaskTreeStaysInPlaceWhateverWindowIsActive()
    {
        TMainForm main;
        main.resize(1280, 900);
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TMainBars *bars = main.Bars();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QToolBar *table = bars->Bar(QStringLiteral("Таблица"));
        QVERIFY(!table->isHidden());
        QAction *totals = bars->Command(QStringLiteral("Панель итогов"));
        QVERIFY(totals);
        // Gives the panel's rectangle in the coordinates of the main window, so the comparison
        // depends neither on where the window stands on the screen nor on the widgets the panel is
        // nested in.
        const auto treeRect = [&main] {
            QWidget *panel = main.TreePanel();
            return QRect(panel->mapTo(&main, QPoint(0, 0)), panel->size());
        };
        // Lets pending layout work finish first, as the position read next is the reference for
        // the checks after it.
        QApplication::processEvents();
        // the window bar at the bottom comes with the first window; the top stays
        const QPoint top = treeRect().topLeft();

        TpdTree *listNode = FindTreeNodeByNum(6009, QString());
        QVERIFY(listNode);
        // The cast is part of the check: node 6009 must open a form based on TFormBaseDBGrid, the
        // kind the grid commands serve.
        auto *list = qobject_cast<TFormBaseDBGrid *>(OpenTreeForm(&main, listNode));
        QVERIFY(list);
        // The grid commands follow the focus, so an open list whose grid has no focus would not be
        // enough to enable them.
        list->DBGrid()->view()->setFocus();
        QApplication::processEvents();
        // Called directly so that the state of the commands is current at the checks, whatever the
        // window's own moment for refreshing them is.
        bars->UpdateCommands();
        QVERIFY(!table->isHidden());
        QVERIFY(totals->isEnabled());
        QCOMPARE(treeRect().topLeft(), top);
        // From here the whole rectangle can be compared and not just its corner: the first window
        // is open, so the bar at the bottom has already taken its height.
        const QRect withList = treeRect();
        saveScreenshot(&main, QStringLiteral("shell_main_bars_tree_with_a_list"));

        // the settings window and the report window are no list windows
        for (int num : {6051, -2}) {
            // Both nodes must open a form that is not a TFormBaseDBGrid. The totals command is
            // then disabled while its bar stays shown, since hiding the bar would move the tree up
            // by one row.
            TpdTree *node = FindTreeNodeByNum(num, QString());
            QVERIFY2(node, qPrintable(QString::number(num)));
            TFormBase *form = OpenTreeForm(&main, node);
            QVERIFY2(form, qPrintable(QString::number(num)));
            QVERIFY(!qobject_cast<TFormBaseDBGrid *>(form));
            QApplication::processEvents();
            bars->UpdateCommands();
            QVERIFY(!table->isHidden());
            QVERIFY(!totals->isEnabled());
            QCOMPARE(treeRect(), withList);
            // The sign is dropped for the file name, so node -2 is saved with the ending 2.
            saveScreenshot(&main, QStringLiteral("shell_main_bars_tree_with_window_%1").arg(num < 0 ? -num : num));
        }
        // subWindowList returns its list by value, so closing windows inside the loop does not
        // change what is being iterated.
        for (QMdiSubWindow *sub : main.Area()->subWindowList())
            sub->close();

        // the user's own choice stays
        bars->BarToggle(QStringLiteral("Таблица"))->trigger();
        QVERIFY(table->isHidden());
        QCOMPARE(GetUserConstStr(QStringLiteral("BAR_Таблица")), QStringLiteral("0"));
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        QVERIFY(table->isHidden());
        QVERIFY(!bars->BarToggle(QStringLiteral("Таблица"))->isChecked());
        // The choice is stored for the user, and later tests log in as the same one, so the bar is
        // switched on again.
        bars->SetBarShown(QStringLiteral("Таблица"), true);
    }

    // The grid commands work on the focused grid of the active list form; the list commands
    // follow its actions.
    void gridAndListCommands()
    {
        TMainForm main;
        main.resize(900, 600);
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TMainBars *bars = main.Bars();
        main.show();
        // Focus and activation need a window that is really on the screen, so the test waits for
        // it before it relies on them.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        bars->UpdateCommands();
        QAction *ascending = bars->Command(QStringLiteral("Сортировка по возрастанию"));
        QAction *remove = bars->Command(QStringLiteral("Удалить"));
        // With no window open there is neither a grid nor a list to act on. The pointer is tested
        // first, so a command missing under this name fails the check instead of crashing the
        // test.
        QVERIFY(ascending && !ascending->isEnabled());
        QVERIFY(remove && !remove->isEnabled());

        // a list form of the tree: the list commands follow its actions
        TpdTree *node = FindTreeNodeByNum(6009, QString());
        QVERIFY(node);
        auto *list = qobject_cast<TFormBaseDBGrid *>(OpenTreeForm(&main, node));
        QVERIFY(list);
        bars->UpdateCommands();
        QAction *deleteAction = list->Action(QStringLiteral("aDelete"));
        QVERIFY(deleteAction);
        // Compared with the form's own action and not with a fixed value: whether deleting is
        // possible depends on the list, and the bar only has to agree with it.
        QCOMPARE(remove->isEnabled(), deleteAction->isEnabled());
        QCOMPARE(bars->ActiveListForm(), list);

        // a grid with rows focused in the active window: the grid commands work on it
        auto *window = new QWidget;
        auto *grid = new DataGrid(window);
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(grid);
        QStandardItemModel model(3, 2);
        // The values are in neither ascending nor descending order.
        const int values[] = {2, 3, 1};
        for (int row = 0; row < 3; ++row) {
            model.setItem(row, 0, new QStandardItem(QString::number(values[row])));
            model.setItem(row, 1, new QStandardItem(QStringLiteral("строка %1").arg(row)));
        }
        grid->addColumn(QStringLiteral("a"), QStringLiteral("Число"));
        grid->addColumn(QStringLiteral("b"), QStringLiteral("Текст"));
        grid->setModel(&model);
        QMdiSubWindow *sub = main.Area()->addSubWindow(window);
        sub->show();
        main.Area()->setActiveSubWindow(sub);
        grid->setCurrentSourceRow(0, 0);
        grid->view()->setFocus();
        // Activation and focus may arrive through the event loop, so the check is repeated until
        // it holds or times out. It asks the window for its focus widget, which does not require
        // the application to be the active one on the desktop.
        QTRY_VERIFY(window->focusWidget() == grid->view());
        bars->UpdateCommands();
        QCOMPARE(bars->ActiveGrid(), grid);
        QVERIFY(ascending->isEnabled());
        QVERIFY(!remove->isEnabled());
        // The first trigger sorts by column 0 ascending; the second one of the same command takes
        // the sorting away again instead of repeating it.
        ascending->trigger();
        QCOMPARE(grid->sortKeys().value(0).column, 0);
        QCOMPARE(grid->sortKeys().value(0).order, Qt::AscendingOrder);
        ascending->trigger();
        QVERIFY(grid->sortKeys().isEmpty());
        QAction *footer = bars->Command(QStringLiteral("Панель итогов"));
        // The starting state is read and not assumed, so the test holds whether the footer is
        // shown at first or not. The command's check mark is compared after UpdateCommands, which
        // brings it in line with the grid.
        const bool before = grid->isFooterVisible();
        footer->trigger();
        QCOMPARE(grid->isFooterVisible(), !before);
        bars->UpdateCommands();
        QCOMPARE(footer->isChecked(), !before);

        main.TableBar()->show();
        saveScreenshot(&main, QStringLiteral("shell_main_bars_grid"));
    }

    // The scheduler's ticks, driven without waiting.
    void schedulerTicks()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        m_db.Exec(QStringLiteral("delete from zelmar_update"));
        // Row 1 is to run each minute and is not in the menu; row 2 is to run every 3 minutes and
        // is marked for it. The different minutes also serve to tell the two apart in the log of
        // runs.
        insertRow(1, 1, 1, 0, QString(), QString(), QString());
        insertRow(2, 1, 3, 1, QString(), QString(), QString());
        m_db.session->Commit();
        // A scheduler of the test's own, separate from the one in the window's timers, so that it
        // advances by the calls to Tick below and nothing else.
        TShellScheduler scheduler;
        QStringList runs;
        int tick = 0;
        bool modal = false;
        scheduler.ModalOpen = [&modal] { return modal; };
        // Writes down minutes and tick instead of running a procedure, so "3@6" means that the
        // 3-minute row ran at tick 6. The tick is captured by reference, which is why the loops
        // use the outer variable and do not declare one.
        scheduler.Runner = [&runs, &tick](TpdZelmarUpdate *row) {
            runs << QStringLiteral("%1@%2").arg(row->Minutes()).arg(tick);
        };
        scheduler.LoadTimerProcs(m_db.session);
        QCOMPARE(scheduler.List()->Count(), 2);
        for (tick = 1; tick <= 9; ++tick)
            scheduler.Tick();
        // One tick counts as one minute: the 1-minute row runs at each of the 9 ticks, the
        // 3-minute row at 3, 6 and 9, and within a tick the rows run in list order.
        QCOMPARE(runs.join(u' '), QStringLiteral("1@1 1@2 1@3 3@3 1@4 1@5 1@6 3@6 1@7 1@8 1@9 3@9"));

        // a run due while a modal window is open comes Minutes ticks later
        scheduler.LoadTimerProcs(m_db.session);
        runs.clear();
        for (tick = 1; tick <= 7; ++tick) {
            // The modal window is open at tick 3 only, exactly when the 3-minute row is due. That
            // run is dropped and its count starts over, giving 3 + 3 = 6, not a late run at tick
            // 4. The 1-minute row is left out of the comparison.
            modal = tick == 3;
            scheduler.Tick();
        }
        QVERIFY2(runs.filter(QStringLiteral("3@")).join(u' ') == QStringLiteral("3@6"), qPrintable(runs.join(u' ')));

        // "Прочее": one command per marked row
        QMenu menu;
        // Of the two loaded rows only row 2 carries the mark, so the menu gets a single command.
        // The return value tells whether there was anything to show.
        QVERIFY(BuildProcMenu(&menu, &scheduler));
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions().first()->text(), QStringLiteral("Процедура 2"));
        runs.clear();
        // A choice from the menu goes through the same Runner as a timed run, at once and without
        // a tick.
        menu.actions().first()->trigger();
        QCOMPARE(runs.size(), 1);
        m_db.Exec(QStringLiteral("update zelmar_update set in_main_form = 0"));
        m_db.session->Commit();
        // The menu is built from the rows in memory, so the changed marks take effect only after
        // they are loaded again.
        scheduler.LoadTimerProcs(m_db.session);
        QVERIFY(!BuildProcMenu(&menu, &scheduler));
    }

    // Rows of kind "по времени": once, at the first tick at or after their moment.
    void timedRows_data()
    {
        QTest::addColumn<QString>("dateRun");
        QTest::addColumn<QString>("lastRun");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("expected");
        const QStringList day = {"16.12.2026 09:59", "16.12.2026 10:00", "16.12.2026 10:01", "16.12.2026 13:00"};
        QTest::newRow("last run yesterday after the time") << QString() << "15.12.2026 10:05" << day << "0100";
        // The last run has the same day of the month as the ticks, the 16th. Comparing day numbers
        // alone would take it for a run of today and skip it.
        QTest::newRow("last run a month ago, same day") << QString() << "16.11.2026 10:05" << day << "0100";
        QTest::newRow("already run today") << QString() << "16.12.2026 10:02" << day << "0000";
        QTest::newRow("never run") << QString() << QString() << day << "0100";
        // With a date set, the time alone is not enough: 16.12 at 10:30 is past 10:00 but on the
        // wrong day. On 17.12 the row waits at 09:00, runs at 10:00 and is done by 11:00; on 18.12
        // it stays quiet.
        QTest::newRow("date figure: that day only")
            << "17.12.2026" << "15.12.2026 09:00"
            << QStringList{"16.12.2026 10:30", "17.12.2026 09:00", "17.12.2026 10:00", "17.12.2026 11:00",
                   "18.12.2026 10:00"}
            << "00100";
    }

    void timedRows()
    {
        QFETCH(QString, dateRun);
        QFETCH(QString, lastRun);
        QFETCH(QStringList, ticks);
        QFETCH(QString, expected);
        TpdZelmarUpdateList list(m_db.session);
        auto *row = new TpdZelmarUpdate(&list);
        const auto at = [](const QString &text) {
            return QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm"));
        };
        // 30.12.1899 is day zero of TDateTime, so the value carries the time 10:00 and no date.
        row->SetTimeRun(TDateTime::fromDateTime(QDateTime(QDate(1899, 12, 30), QTime(10, 0))));
        // An empty text leaves the field unset, which is how the cases "no fixed date" and "never
        // run" are made.
        if (!dateRun.isEmpty())
            row->SetDateRun(TDateTime::fromDate(QDate::fromString(dateRun, QStringLiteral("dd.MM.yyyy"))));
        if (!lastRun.isEmpty())
            row->SetDateDone(TDateTime::fromDateTime(at(lastRun)));
        QString got;
        for (const QString &tick : ticks) {
            const QDateTime now = at(tick);
            // The moment is passed in, so the rule is tested without the clock of the machine.
            const bool due = TShellScheduler::TimeRowDue(row, now);
            got += due ? u'1' : u'0';
            // Notes the run on the row. Without this the row would be due again at 10:01, and the
            // test could not show that it runs once.
            if (due)
                row->SetDateDone(TDateTime::fromDateTime(now));
        }
        QCOMPARE(got, expected);
    }

    // The board is fetched once; an unreachable address shows nothing and is not tried again.
    void boardUnreachable()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        // Both conditions for asking are met, a server login here and BoardReady below, so the
        // tick really tries the address and does not just wait.
        LoggedUser()->SetServerLogin(QStringLiteral("kassir"));
        // A port of the local machine on which no service is expected, so the attempt fails
        // without leaving the machine.
        SetConstStr(QStringLiteral("ZELMAR_URL"), QStringLiteral("http://127.0.0.1:1/Service.asmx"));
        TShellTimers *timers = main.Timers();
        bool shown = false;
        timers->ShowBoard = [&shown](const QString &) { shown = true; };
        timers->BoardReady = [] { return true; };
        timers->MessageTick();
        // The attempt counts as fetched even though it failed, and the timer is stopped. That is
        // what keeps a dead address from being asked again at each interval.
        QVERIFY(timers->BoardFetched());
        QVERIFY(!timers->TimerMessage()->isActive());
        QVERIFY(!shown);
        SetConstStr(QStringLiteral("ZELMAR_URL"), QString());
        m_db.session->Rollback();
    }

    // "Для документов": one sub-menu per task, an empty task under "Прочие"; an item opens the
    // file its setting names.
    void documentsMenu()
    {
        TpdReportInfoConstList settings(m_db.session);
        // The row without a task stands second on purpose: its group must still come last. "Склад"
        // has just a row that is not marked, so no sub-menu may appear for it.
        const struct
        {
            const char *task;
            const char *name;
            bool inMain;
        } rows[] = {{"Касса", "Чек", true}, {"", "Акт", true}, {"Касса", "Отчет кассира", true}, {"Склад", "Скрыт", false}};
        int n = 0;
        for (const auto &row : rows) {
            auto *item = new TpdReportInfoConst(&settings);
            item->SetTask(QString::fromUtf8(row.task));
            item->SetName(QString::fromUtf8(row.name));
            // Numbers the settings in row order, so "Чек" gets DOC_REPORT_1 and "Акт"
            // DOC_REPORT_2, the names used for the file further down.
            item->SetNameEng(QStringLiteral("DOC_REPORT_%1").arg(++n));
            item->SetInMainForm(row.inMain);
        }
        QMenu menu;
        BuildDocReportsMenu(&menu, &settings);
        QStringList shown;
        // Writes the menu as one line with the items of a sub-menu in brackets, so order, grouping
        // and the command without a sub-menu are checked together.
        for (QAction *action : menu.actions()) {
            QStringList items;
            if (action->menu()) {
                for (QAction *sub : action->menu()->actions())
                    items << sub->text();
            }
            shown << action->text() + (items.isEmpty() ? QString() : u'(' + items.join(u',') + u')');
        }
        QCOMPARE(shown.join(u' '), QStringLiteral("Печать Касса(Чек,Отчет кассира) Прочие(Акт)"));

        const QString file = m_db.Folder() + QStringLiteral("act.txt");
        // An empty file will do: the test looks at the address handed to the opener and not at the
        // content.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        SetConstStr(QStringLiteral("DOC_REPORT_2"), file);
        QList<QUrl> opened;
        // Addresses are collected instead of being opened on the desktop. Returning true reports
        // success to the caller.
        const TUrlOpener old = SetSystemBrowserOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        // Position 0 is "Печать", 1 is "Касса" and 2 is "Прочие", so this triggers "Акт", whose
        // setting DOC_REPORT_2 names the file.
        menu.actions().at(2)->menu()->actions().first()->trigger();
        // a setting naming no file opens nothing
        menu.actions().at(1)->menu()->actions().first()->trigger();
        // Restored before the comparison, because a failed QCOMPARE leaves the function at once
        // and the opener would keep a reference to the local list.
        SetSystemBrowserOpener(old);
        m_db.session->Rollback();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    }

    // A user with a server login gets the board text once from the service, found through the
    // installation's host when the database names no address.
    void boardShownOnce()
    {
        // A local service in place of the real one. It answers GetData with the board text and
        // gives other operations an empty answer; its record of calls is read at the end.
        zelmar::testing::FakeSoapService soap(ServiceXmlNamespace(), [](const zelmar::testing::FakeSoapCall &call) {
            zelmar::testing::FakeSoapAnswer answer;
            if (call.operation == QStringLiteral("GetData"))
                answer.results << qMakePair(QStringLiteral("GetDataResult"), QStringLiteral("Собрание в 15:00"));
            return answer;
        });
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TShellTimers *timers = main.Timers();
        QStringList shown;
        timers->ShowBoard = [&shown](const QString &text) { shown << text; };
        bool visible = false;
        timers->BoardReady = [&visible] { return visible; };
        // With no address in the database the timer has to fall back on DefaultServiceUrl, which
        // is checked before and after the host is written to Settings.ini.
        SetConstStr(QStringLiteral("ZELMAR_URL"), QString());
        QCOMPARE(TShellTimers::DefaultServiceUrl(), QStringLiteral("http://zelmar.local/Service.asmx"));
        const QString ini = m_db.Folder() + QStringLiteral("Settings.ini");
        {
            // The inner block matters: QSettings writes its changes out when it is destroyed, so
            // the file holds the host before the address is asked for again.
            QSettings settings(ini, QSettings::IniFormat);
            // The host is stored with a closing slash, yet the address built from it must have a
            // single one before Service.asmx.
            settings.setValue(QStringLiteral("Main/ServiceHost"), soap.http().url(QStringLiteral("/")));
        }
        QCOMPARE(TShellTimers::DefaultServiceUrl(), soap.http().url(QStringLiteral("/Service.asmx")));
        // no server login: the timer waits
        LoggedUser()->SetServerLogin(QString());
        // A tick that lacks a condition must not count as the one fetch, or the board would never
        // be shown to a user whose conditions are met later.
        timers->MessageTick();
        QVERIFY(!timers->BoardFetched());
        LoggedUser()->SetServerLogin(QStringLiteral("kassir"));
        LoggedUser()->SetServerPass(QStringLiteral("secret"));
        // the window not shown yet: it waits too
        timers->MessageTick();
        QVERIFY(!timers->BoardFetched());
        visible = true;
        // Two ticks with all conditions met: the second must neither show the text again nor, as
        // the list of calls below proves, send another request.
        timers->MessageTick();
        timers->MessageTick();
        QCOMPARE(shown, QStringList{QStringLiteral("Собрание в 15:00")});
        QStringList types;
        for (const auto &call : soap.calls) {
            if (call.operation == QStringLiteral("GetData"))
                types << call.parameters.value(QStringLiteral("dataType")) + u'/' + call.parameters.value(QStringLiteral("login"));
        }
        QCOMPARE(types, QStringList{QStringLiteral("GetBoard/kassir")});
        // Other tests use the same Settings.ini, so the host of the fake service must not outlive
        // it.
        QFile::remove(ini);
        m_db.session->Rollback();
    }

    // The scheduler timer is off during its tick and on again after, also when a run fails.
    void schedulerTimerRestarts()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        m_db.Exec(QStringLiteral("delete from zelmar_update"));
        insertRow(1, 1, 1, 1, QString(), QString(), QString());
        m_db.session->Commit();
        TShellTimers *timers = main.Timers();
        // Starts the timer at 60000 ms, one minute, which is why the rows' minutes can be counted
        // in ticks.
        timers->StartTimerProcs(m_db.session);
        QVERIFY(timers->TimerProc()->isActive());
        QCOMPARE(timers->TimerProc()->interval(), 60000);
        // Starts as true so that the later check also fails when the Runner was not called at all.
        bool activeDuringRun = true;
        // The row has an interval of 1, so the first tick runs it. The run notes the timer's state
        // and then throws, which covers the harder case: the error must reach the caller and the
        // timer must still be switched on again.
        timers->Scheduler()->Runner = [&](TpdZelmarUpdate *) {
            activeDuringRun = timers->TimerProc()->isActive();
            throw EFWError(QStringLiteral("сбой процедуры"));
        };
        QVERIFY_THROWS_EXCEPTION(EFWError, timers->SchedulerTick());
        QVERIFY(!activeDuringRun);
        QVERIFY(timers->TimerProc()->isActive());
        timers->StopTimerProcs();
        QVERIFY(!timers->TimerProc()->isActive());
        // The rows were committed, so a rollback would not remove them.
        m_db.Exec(QStringLiteral("delete from zelmar_update"));
        m_db.session->Commit();
    }

    // "Подразделение" lists the sub-divisions by name; a choice becomes the workstation's and is
    // written to Settings.ini. "Курсы валют" shows the date of the last loaded rates.
    void pdrAndRates()
    {
        // Committed before the login, which fills the list. The name begins with the first letter
        // of the alphabet, so the new row must come to position 0 however many others there are.
        m_db.Exec(QStringLiteral("insert into pdr (pdr_id, name, num, is_fiscal) values (-2, 'Аэропорт', 2, 0)"));
        SetConstStr(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT"), QStringLiteral("15.12.2026"));
        m_db.session->Commit();
        TMainForm main;
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        TMainBars *bars = main.Bars();
        QComboBox *pdr = bars->PdrCombo();
        // every sub-division of the demo (other modules add theirs), sorted by name
        QStringList names;
        for (int i = 0; i < pdr->count(); ++i)
            names << pdr->itemText(i);
        // Counted in the table and not written as a number, so rows added by others do not break
        // the test.
        QCOMPARE(names.size(), m_db.Rows(QStringLiteral("select count(*) from pdr")).toInt());
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);
        QCOMPARE(names.value(0), QStringLiteral("Аэропорт"));
        QVERIFY(names.contains(QStringLiteral("Главный офис")));
        QVERIFY(names.contains(QStringLiteral("Касса с фискальным регистратором")));
        pdr->setCurrentIndex(0);
        // Changing the index in code does not emit the combo box's activated signal as a user's
        // choice does, so the handler is called by hand.
        bars->PdrChanged();
        // The same id is checked in its two forms: as a number in the window and as the text "-2"
        // in the file.
        QCOMPARE(main.WorkstationPdr(), -2.0);
        QSettings ini(m_db.Folder() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Main/Pdr")).toString(), QStringLiteral("-2"));
        // Filling the list again must select the workstation's stored sub-division, not fall back
        // on the first or an empty entry.
        bars->FillPdrCombo();
        QCOMPARE(pdr->currentText(), QStringLiteral("Аэропорт"));

        bars->ShowRatesDate();
        QCOMPARE(bars->RatesButton()->text(), QStringLiteral("Курсы валют:: 15.12.2026"));
        QCOMPARE(bars->RatesButton()->toolTip(), QStringLiteral("Дата загруженных курсов валют"));
        // The setting and the row were committed, so they are undone by a second commit. The key
        // in the file lies outside the database and is removed separately.
        SetConstStr(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT"), QString());
        m_db.Exec(QStringLiteral("delete from pdr where pdr_id = -2"));
        m_db.session->Commit();
        ini.remove(QStringLiteral("Main/Pdr"));
    }

    // After a login the rows marked for the main menu are the commands of "Прочее"; a login
    // without any removes the menu for the rest of the run.
    void otherMenuFollowsTheRows()
    {
        m_db.Exec(QStringLiteral("delete from zelmar_update"));
        // No interval is given, only the mark for the menu.
        insertRow(5, 0, 0, 1, QString(), QString(), QString());
        m_db.session->Commit();
        TMainForm main;
        main.show();
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        QVERIFY(main.OtherMenu()->menuAction()->isVisible());
        QCOMPARE(main.OtherMenu()->actions().value(0)->text(), QStringLiteral("Процедура 5"));
        QVERIFY(main.OtherMenu()->actions().value(0)->toolTip().startsWith(QStringLiteral("Время последнего выполнения: ")));
        // The test starts no timer itself, so the login must have done it.
        QVERIFY(main.Timers()->TimerProc()->isActive());

        m_db.Exec(QStringLiteral("update zelmar_update set in_main_form = 0"));
        m_db.session->Commit();
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        QVERIFY(!main.OtherMenu()->menuAction()->isVisible());
        // The mark is set again to prove that the removal lasts: the rows alone would justify the
        // menu, but this window has already dropped it.
        m_db.Exec(QStringLiteral("update zelmar_update set in_main_form = 1"));
        m_db.session->Commit();
        QVERIFY(main.DoConnect(loginAs(-11), nullptr));
        QVERIFY(!main.OtherMenu()->menuAction()->isVisible());
        m_db.Exec(QStringLiteral("delete from zelmar_update"));
        m_db.session->Commit();
        main.hide();
    }

    // Without the progress window the status bar shows the progress; a count of 0 shows none.
    void progressInTheStatusBar()
    {
        TMainForm main;
        // No login is made: the status bar works without a session. The position is given in the
        // bar's own units and shown unchanged.
        main.ShowProgress(QStringLiteral("Загрузка"), 32768, 12);
        QCOMPARE(main.Bars()->Progress()->value(), 32768);
        QCOMPARE(main.StatusText(), QStringLiteral("Загрузка"));
        QCOMPARE(main.Bars()->ProcessedCount()->text(), QStringLiteral("12"));
        main.ShowProgress(QStringLiteral("Готово"), 0, 0);
        QCOMPARE(main.Bars()->ProcessedCount()->text(), QString());
    }

    // After a login the main session reports its progress in the status bar; a cancel of the
    // progress window stops the operation with "Операция прервана пользователем".
    void sessionProgressAfterLogin()
    {
        {
            // The window lives in an inner block so that it is destroyed before the last check,
            // while the session goes on living in the database object.
            TMainForm main;
            QVERIFY(main.DoConnect(loginAs(-11), nullptr));
            bool cancel = false;
            // The session's figure is scaled on its way to the bar: 50 arrives as 32767. No
            // progress window exists yet, so the cancel flag must come back unchanged.
            NotifyProgress(m_db.session, QStringLiteral("Загрузка документов"), 7, cancel, 50);
            QCOMPARE(main.Bars()->Progress()->value(), 32767);
            QCOMPARE(main.StatusText(), QStringLiteral("Загрузка документов"));
            QCOMPARE(main.Bars()->ProcessedCount()->text(), QStringLiteral("7"));
            QVERIFY(!cancel);
            // the end of an operation empties the bar and clears its message
            NotifyProgress(m_db.session, QString(), 9, cancel, 0);
            QCOMPARE(main.Bars()->Progress()->value(), 0);
            QCOMPARE(main.StatusText(), QString());

            // The progress window has to be installed and shown before it can be cancelled. The
            // cancel is only noted there; the operation learns of it at its next report of
            // progress.
            InstallProgressWindow();
            ShowWaitForm();
            QVERIFY(ProgressWindow());
            ProgressWindow()->SetCancelled(true);
            // Stays empty when nothing is thrown, so the comparison below fails in that case too.
            QString stopped;
            try {
                NotifyProgress(m_db.session, QStringLiteral("Загрузка"), 1, cancel, 100);
            } catch (const TIgnorExportException &e) {
                stopped = ExceptionMessage(e);
            }
            // Closed before the checks, as a failed one would leave the function with the window
            // still open.
            HideWaitForm();
            QCOMPARE(stopped, QStringLiteral("Операция прервана пользователем"));
            QVERIFY(cancel);
        }
        // the window is gone: the session reports to nobody
        QVERIFY(!m_db.session->OnProgress);
    }

    // "Загружать по умолчанию" is the one default-layout toggle of "Настройки", after "Файл".
    void loadByDefaultIsTheDefaultLayoutFlag()
    {
        TMainForm main;
        QAction *toggle = main.Bars()->LoadDefaultAction();
        QCOMPARE(main.findChildren<QAction *>(QStringLiteral("actDefaultLayout")).size(), 1);
        QCOMPARE(main.menuBar()->actions().at(1)->text(), QStringLiteral("Настройки"));
        // The function gives access to one flag for the whole program, so it may hold a value from
        // an earlier test. It is set to false to make the trigger switch it on.
        IgnoreStoredSettings() = false;
        toggle->trigger();
        QVERIFY(toggle->isChecked());
        QVERIFY(IgnoreStoredSettings());
        // A second installation must return the action that exists and not add another, and it
        // applies the given value to the flag as well.
        QCOMPARE(InstallDefaultLayoutToggle(&main, false), toggle);
        QVERIFY(!IgnoreStoredSettings());
    }

    // The two tilings of the window commands; "Для документов" opens "Настройки".
    void windowCommandsTile()
    {
        TMainForm main;
        main.resize(1000, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QMdiArea *area = main.Area();
        QList<QMdiSubWindow *> subs;
        for (int i = 0; i < 2; ++i) {
            subs << area->addSubWindow(new QWidget);
            subs.last()->show();
        }
        // One window starts maximized, so tiling has to bring it back to a normal state before it
        // can give it a place.
        subs.first()->showMaximized();
        const QRect space = area->viewport()->rect();
        // Vertical means side by side: full height and half the width each. The half is an integer
        // division, so a space 801 wide gives 400 for the first window and 400 as the left edge of
        // the second.
        main.Bars()->Command(QStringLiteral("Упорядочить вертикально"))->trigger();
        QCOMPARE(subs.at(0)->geometry(), QRect(0, 0, space.width() / 2, space.height()));
        QCOMPARE(subs.at(1)->geometry().left(), space.width() / 2);
        // Horizontal means one above the other, with full width and half the height. It starts
        // from the tiled windows, so the result must not depend on their earlier places.
        main.Bars()->Command(QStringLiteral("Упорядочить горизонтально"))->trigger();
        QCOMPARE(subs.at(0)->geometry(), QRect(0, 0, space.width(), space.height() / 2));
        QCOMPARE(subs.at(1)->geometry().top(), space.height() / 2);

        auto *settings = main.findChild<QMenu *>(QStringLiteral("mnSettings"));
        QVERIFY(settings);
        QCOMPARE(settings->actions().first(), main.DocumentsMenu()->menuAction());
    }

private:
    // Gives DoConnect a login step without a dialog: when called, it logs the user in on the test
    // database and reports success. It holds this and the id by value, so it can be called after
    // loginAs has returned.
    std::function<bool()> loginAs(qint64 id)
    {
        return [this, id] {
            m_db.LoginAs(id);
            return true;
        };
    }

    // Adds one row to the schedule without committing; the callers commit once their rows are in.
    // The id serves three columns, since arg replaces each occurrence of %1: row 5 is named
    // "Процедура 5" and gets sort index 5, so the rows sort in the order of their ids.
    void insertRow(int id, int kind, int minutes, int inMainForm, const QString &, const QString &, const QString &)
    {
        m_db.Exec(QStringLiteral("insert into zelmar_update (zelmar_update_id, name, name_rus, ftype, type_proc, "
                                 "minutes, sort_index, in_main_form) values (%1, 'NONE', 'Процедура %1', %2, 0, %3, "
                                 "%1, %4)")
                      .arg(id)
                      .arg(kind)
                      .arg(minutes)
                      .arg(inMainForm));
    }

    TAdminTestDb m_db;
    QStringList m_messages;
    // Set in initTestCase and handed back in cleanupTestCase; it has no meaning outside that span.
    TShowMessageHandler m_oldMessage;
};

QTEST_MAIN(MainBarsTest)
#include "test_main_bars.moc"
