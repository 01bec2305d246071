// "Периоды" on a real database, driven as an accountant does: a start typed into a new row
// gives its end at once, the saved row carries the balances and commits, a second save keeps one
// set of opening entries, and a start on an existing period's first day is refused.
#include <entries/forms/entries_forms.h>
#include <entries/forms/form_wire_period.h>
#include <entries/model/wire_period.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/list_form_fixture.h>
#include <refbooks/sprstd_constants.h>
#include <testing/widget_test.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

using namespace zelmar::testing;

// Drives the period form through its grid, its actions and key strokes, then checks what reached
// the database. init creates two February entries, the national currency and the tree node the
// form is opened from, and installs a yes/no handler that records each question and gives the
// answer set in the test. A test opens the list, types a start into a row and leaves the row to
// post it. Values read with plain come over a separate connection, so they show committed data
// only.
class TestWirePeriodForm : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestWirePeriodForm() : ListFormFixture(QStringLiteral("wire_period_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aTypedStartIsSavedWithItsBalances();
    void aStartOnAnExistingPeriodsFirstDayIsRefused();
    void aDeletedRowHandsItsRangeBack();
    void aFailedCarryLeavesEverythingAsItWas();

private:
    // Gives null if the window is not exposed in time; the tests check for it before they go on.
    std::unique_ptr<TFormBaseDBGrid> openList();
    // Inserts a row and types its start but does not post it: the caller leaves the row for that.
    void newRow(TFormBaseDBGrid *list, const QString &start);
    // Types a start over the current row's one.
    void retype(TFormBaseDBGrid *list, const QString &start);
    void typeDate(TFormBaseDBGrid *list, const QString &start);
    TpdTree *node = nullptr;
    // The form gets a raw pointer to these parameters; as a member they outlive the list, which is
    // local to each test.
    std::unique_ptr<TParamsDBGrid> params;
    QStringList questions;
    // The answer the handler gives to a question; a test sets it to false to play a user who says
    // No.
    bool yes = true;
    // The handler that was in place before init, put back by cleanup.
    TAskYesNoHandler previousAsk;
};

void TestWirePeriodForm::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterEntriesWindows();
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/entries/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // February: 50/60 100 and 60/50 30, in national currency
    for (const char *row : {
             "insert into currency (currency_id, kod, name, nde, round_to, koef) values (1, 'BYN', 'Рубль', 'Н', 2, 1)",
             "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (201, 'Касса', '50', 1, 0)",
             "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (203, 'Поставщики', '60', 0, 0)",
             "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde) values (1, '2024-02-05', 201, 203, 1, 100, 100)",
             "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde) values (2, '2024-02-20', 203, 201, 1, 30, 30)",
         })
        exec(QString::fromUtf8(row));
    // Both entries above are in currency 1, which becomes the national one here, before any
    // balance is carried.
    SetNdeCurrencyID(env->session(), TObjectID::fromInt(1));
    // Without this commit the rows would stay invisible to the separate connection that plain
    // reads on.
    env->session()->Commit();
    // The number, class name and module are the same ones the form declares in its class info.
    node = env->addNode(env->testFolderId(), QStringLiteral("Периоды"), 1246, QStringLiteral("TFormWirePeriod"),
                        QStringLiteral("wire_.bpl"));
    env->reloadTree();
    questions.clear();
    yes = true;
    previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return yes;
    });
}

void TestWirePeriodForm::cleanup()
{
    // The test's handler captures this object, so it must not stay installed after the test.
    SetAskYesNoHandler(previousAsk);
    node = nullptr;
    dropEnv();
}

std::unique_ptr<TFormBaseDBGrid> TestWirePeriodForm::openList()
{
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormBaseDBGrid> list(
        TFormBaseDBGrid::CreateWithParams(&TFormWirePeriod::staticMetaObject, params.get(), QStringLiteral("DEF")));
    list->resize(700, 300);
    list->show();
    // The helpers need real focus and key strokes, so the window has to be on screen first.
    // QVERIFY does not fit a function that returns a value, hence the null.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestWirePeriodForm::newRow(TFormBaseDBGrid *list, const QString &start)
{
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeDate(list, start);
}

void TestWirePeriodForm::retype(TFormBaseDBGrid *list, const QString &start)
{
    typeDate(list, start);
}

// Types the start into the date editor of "С" of the current row, then Return.
void TestWirePeriodForm::typeDate(TFormBaseDBGrid *list, const QString &start)
{
    DataGrid *grid = list->DBGrid();
    const int column = grid->columnByField(QStringLiteral("DatBeg"));
    // A check that fails in this helper marks the test as failed but leaves only the helper; the
    // calling test goes on.
    QVERIFY(column >= 0);
    // The row stays as it is and only the column moves to "С", so the editor opens on the start of
    // the current row.
    grid->setCurrentSourceRow(grid->currentSourceRow(), column);
    grid->view()->setFocus();
    QVERIFY(grid->editCurrentCell());
    QWidget *focus = QApplication::focusWidget();
    auto *editor = qobject_cast<QDateEdit *>(focus);
    // The focus may be on the line edit inside the date editor; its parent is then the editor
    // itself.
    if (!editor && focus)
        editor = qobject_cast<QDateEdit *>(focus->parentWidget());
    QVERIFY(editor);
    // an empty date shows blank: the arrow key gives it the editor's first day, then the year,
    // the month and the day are typed over (in that order, so that no step falls before it)
    QTest::keyClick(editor, Qt::Key_Up);
    // For example 01.03.2024 becomes 01032024, from which the year 2024 is taken at 4, the month
    // 03 at 2 and the day 01 from the left.
    const QString digits = QString(start).remove(QLatin1Char('.'));
    editor->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(editor, digits.mid(4));
    editor->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(editor, digits.mid(2, 2));
    editor->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(editor, digits.left(2));
    // Makes sure the editor took each section as typed before Return hands the date to the grid.
    QCOMPARE(editor->date(), QDate::fromString(start, QStringLiteral("dd.MM.yyyy")));
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestWirePeriodForm::aTypedStartIsSavedWithItsBalances()
{
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle().startsWith(QStringLiteral("Периоды")), true);
    DataGrid *grid = list->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("DatBeg"))).caption, QStringLiteral("С"));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("DatEnd"))).caption, QStringLiteral("По"));
    // The form disables the action and hides its menu item in FormShow, so this holds only once
    // the list has been shown.
    QVERIFY(!list->Action(QStringLiteral("aEdit"))->isEnabled());
    QVERIFY(!list->MenuItem(QStringLiteral("miEdit"))->isVisible());
    // one band shown over the dates, the other columns in the hidden band "Прочее"
    QStringList bands;
    for (int b = 0; b < grid->bandCount(); ++b)
        bands << grid->band(b).caption + (grid->band(b).visible ? QString() : QStringLiteral(" (скрыт)"));
    QCOMPARE(bands, (QStringList {QStringLiteral("Период нач. остатка (включительно)"), QStringLiteral("Прочее (скрыт)")}));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("ChangeTime"))).caption, QStringLiteral("Изменен"));
    newRow(list.get(), QStringLiteral("01.03.2024"));
    // the end shows before the row is saved
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("DatEnd")).value<TDateTime>().toDate(), QDate(3000, 1, 1));
    // Leaving the row posts it, and DoAfterPost then carries the balances and has the base commit.
    leaveRow(list.get());
    // committed: read on a connection of its own
    QCOMPARE(plain(QStringLiteral("select count(*) from wire_period")).toInt(), 1);
    // The February entries 50/60 for 100 and 60/50 for 30 net to 100 − 30 = 70, carried as a
    // single entry that bears the period's id.
    QCOMPARE(plain(QStringLiteral("select sum(psum_nde) from wire where wire_period_id is not null")).toDouble(), 70.0);
    QCOMPARE(plain(QStringLiteral("select count(*) from wire where wire_period_id is not null")).toInt(), 1);
    saveScreenshot(list.get(), QStringLiteral("wire_period_list"));
    // a changed start saved again: one set, dated the new start
    retype(list.get(), QStringLiteral("02.03.2024"));
    leaveRow(list.get());
    // The second save must replace the first opening entry: if it only added one, the count would
    // be 2.
    QCOMPARE(plain(QStringLiteral("select count(*) from wire where wire_period_id is not null")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select dat from wire where wire_period_id is not null")).toDate(), QDate(2024, 3, 2));
    QCOMPARE(plain(QStringLiteral("select dat_beg from wire_period")).toDate(), QDate(2024, 3, 2));
}

void TestWirePeriodForm::aDeletedRowHandsItsRangeBack()
{
    auto list = openList();
    QVERIFY(list);
    newRow(list.get(), QStringLiteral("01.01.2024"));
    leaveRow(list.get());
    newRow(list.get(), QStringLiteral("01.07.2024"));
    leaveRow(list.get());
    // The second start shortens the first period to the day before it: 1 July gives 30 June in
    // place of the open end 3000-01-01.
    QCOMPARE(plain(QStringLiteral("select dat_end from wire_period where dat_beg = '2024-01-01'")).toDate(),
             QDate(2024, 6, 30));
    // July carries February's 100 − 30
    QCOMPARE(plain(QStringLiteral("select sum(psum_nde) from wire where wire_period_id is not null")).toDouble(), 70.0);
    QCOMPARE(list->RowCount(), 2);
    const QVariant july = plain(QStringLiteral("select wire_period_id from wire_period where dat_beg = '2024-07-01'"));
    // The July row is made current by its ID, so the delete hits it whatever the order of the
    // rows.
    QVERIFY(list->Dataset()->Locate(QStringLiteral("ID"), july.toString()));
    // No keeps everything
    yes = false;
    list->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(questions, QStringList {QStringLiteral("Удалить запис(и)ь?")});
    // The question was asked once and answered No, so both periods are still stored.
    QCOMPARE(plain(QStringLiteral("select count(*) from wire_period")).toInt(), 2);
    yes = true;
    list->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(list->RowCount(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from wire_period")).toInt(), 1);
    // With July gone the first period gets the open end back.
    QCOMPARE(plain(QStringLiteral("select dat_end from wire_period")).toDate(), QDate(3000, 1, 1));
    // The opening entry of July went with its period, and January has none, as no entry lies
    // before its start.
    QCOMPARE(plain(QStringLiteral("select count(*) from wire where wire_period_id is not null")).toInt(), 0);
    // Counted without the period filter: the two February entries from init must survive the
    // delete.
    QCOMPARE(plain(QStringLiteral("select count(*) from wire")).toInt(), 2);
}

void TestWirePeriodForm::aStartOnAnExistingPeriodsFirstDayIsRefused()
{
    auto list = openList();
    QVERIFY(list);
    newRow(list.get(), QStringLiteral("01.03.2024"));
    leaveRow(list.get());
    QCOMPARE(plain(QStringLiteral("select count(*) from wire_period")).toInt(), 1);
    // Emptied here so that the text found below can only come from the second row.
    env->clearMessages();
    newRow(list.get(), QStringLiteral("01.03.2024"));
    // The row has not been left yet: the refusal comes as soon as the typed start is entered,
    // before any post.
    QVERIFY2(env->messages().join(QLatin1Char('|')).contains(QStringLiteral("Период с этой даты уже существует")),
             qPrintable(env->messages().join(QLatin1Char('|'))));
    // Drops the refused row, which was never posted; the counts below then show the first period
    // with its end and its opening entry unchanged.
    list->Dataset()->Cancel();
    QCOMPARE(plain(QStringLiteral("select count(*) from wire_period")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select dat_end from wire_period")).toDate(), QDate(3000, 1, 1));
    QCOMPARE(plain(QStringLiteral("select count(*) from wire where wire_period_id is not null")).toInt(), 1);
}

void TestWirePeriodForm::aFailedCarryLeavesEverythingAsItWas()
{
    auto list = openList();
    QVERIFY(list);
    newRow(list.get(), QStringLiteral("01.01.2024"));
    leaveRow(list.get());
    // The trigger refuses inserts into wire alone, so the period row itself can be stored and it
    // is the carry that fails. The first period is saved before the trigger exists.
    env->session()->ExecDDL(QStringLiteral("CREATE EXCEPTION e_wire_refused 'entry refused by the test'"));
    env->session()->ExecDDL(QStringLiteral("CREATE TRIGGER wire_refused FOR wire BEFORE INSERT AS "
                                           "BEGIN EXCEPTION e_wire_refused; END"));
    // Committed on its own, so that the rollback after the failed carry does not take the trigger
    // with it.
    env->session()->Commit();
    // the database's refusal goes to the session's error window (none in the test: silent)
    newRow(list.get(), QStringLiteral("01.07.2024"));
    leaveRow(list.get());
    // neither the new row nor the shortened first period stayed, not even in the session's own
    // transaction
    {
        // A row left uncommitted would show here as a count of 2, while plain could not see it.
        // With one row, the maximum is simply that row's end.
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        q->SetSQL(QStringLiteral("select count(*), max(dat_end) from wire_period"));
        q->Open();
        QCOMPARE(q->FieldValue(0).toInt(), 1);
        QCOMPARE(q->FieldValue(1).toDate(), QDate(3000, 1, 1));
    }
    QCOMPARE(plain(QStringLiteral("select count(*) from wire_period")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select dat_end from wire_period")).toDate(), QDate(3000, 1, 1));
    // The first period had nothing to carry, so zero is also the count from before the failure.
    QCOMPARE(plain(QStringLiteral("select count(*) from wire where wire_period_id is not null")).toInt(), 0);
    // the list is read again: the refused row is gone from it
    QTRY_COMPARE(list->RowCount(), 1);
    // The reread is queued on a zero timer, and the waiting comparison above runs the event loop
    // until it has happened. The row that is left shows the open end again, not 30 June.
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("DatEnd")).value<TDateTime>().toDate(), QDate(3000, 1, 1));
}

QTEST_MAIN(TestWirePeriodForm)
#include "tst_wire_period_form.moc"
