// The SQL console on a real database, driven through its widgets.
#include <flow/windows/flow_script_executive.h>
#include <flow/windows/flow_windows.h>

#include <forms/grid/data_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>

// QScintilla's headers use the Qt keywords that the project switches off.
#define signals Q_SIGNALS
// Both macros exist only around the one include. The #undef lines below take them away again, so
// the class further down has to use the Q_ forms.
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

// Every test opens the console window, sets text in its editors, presses its buttons or triggers
// its actions, and then compares widgets, captured texts and database rows. Qt Test runs init()
// before each test function and each data row, and cleanup() after it, so tests can reuse ids such
// as 1 and still expect empty tables at the start. What the console reports is collected in heard
// and messages.
class TestFlowScriptExecutive : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowScriptExecutive() : ListFormFixture(QStringLiteral("flow-script-executive")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void scriptRunsEveryStatementInTheOpenTransaction();
    void failingStatementStopsTheScriptAndShowsInTheFooter();
    void queryShowsItsTimeAndOnlyItsOwnColumns();
    void resultRowOpensItsDocument_data();
    void resultRowOpensItsDocument();
    void structureShowsFieldsKeysDataAndProcedureSource();
    void scriptTextIsKeptAndFilesOpenAndSave();

private:
    // Returns a visible window owned by the caller. Tests hold it in a local variable, so it is
    // destroyed before cleanup() drops the environment. A window that is not exposed in time only
    // logs a warning, and the checks in the test then decide the result.
    std::unique_ptr<TFormFlowScriptExecutive> open()
    {
        std::unique_ptr<TFormFlowScriptExecutive> form(new TFormFlowScriptExecutive(nullptr, QStringLiteral("DEF")));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the console was not shown");
        return form;
    }
    // Captions come in grid column order and include the row-number column, so expected lists
    // start with "№пп" wherever the grid has one.
    static QStringList captions(DataGrid *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out << grid->column(c).caption;
        return out;
    }
    // Emits the signal directly instead of sending mouse events, so the item's position and
    // scrolling don't matter. The item is made current first, as a real double click would do. The
    // size check must come before first(), which may not be called on an empty list. A failed
    // QVERIFY2 returns only from this helper: the test is marked as failed, but its caller goes
    // on.
    static void doubleClick(QListWidget *list, const QString &name)
    {
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(name));
        list->setCurrentItem(found.first());
        Q_EMIT list->itemDoubleClicked(found.first());
    }

    // Texts passed to the SQL monitor, in order of arrival. Error texts arrive here as well as
    // statements, and two tests rely on that.
    QStringList heard;
    TSQLMonitorListener listener;
    // Texts that went to the message handler while a test ran. An empty list means the console
    // raised no message.
    QStringList messages;
    // The handler that was in place before init(), put back by cleanup().
    TShowMessageHandler oldMessages;
};

// The environment must exist before session() is used. The tables and the procedure are created
// before the listener starts, so their DDL never shows up in heard.
void TestFlowScriptExecutive::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterFlowWindows();
    session()->ExecDDL(QStringLiteral("create table script_master (id integer not null primary key, name varchar(40))"));
    // The master table has to exist before this one can refer to it. The foreign key supplies the
    // single row that the structure test expects on the second constraint tab.
    session()->ExecDDL(QStringLiteral("create table script_detail (id integer not null primary key, master_id integer,"
                                      " constraint fk_script_master foreign key (master_id)"
                                      " references script_master (id))"));
    // The structure test compares the body from "begin" to "end" literally, so a change to this
    // text must be repeated there.
    session()->ExecDDL(
        QStringLiteral("create procedure script_proc returns (n integer) as begin n = 42; suspend; end"));
    heard.clear();
    // The lambda writes into this object, so cleanup() has to stop the listener before the next
    // init() starts it again.
    listener.Listen([this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        heard << text;
    });
    messages.clear();
    oldMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
}

// The show-document hook and the file dialog hooks may hold lambdas that capture local variables
// of the finished test by reference. They are reset here so that nothing can call them once those
// variables are gone. The listener stops before the environment is dropped, which keeps that work
// out of heard.
void TestFlowScriptExecutive::cleanup()
{
    listener.Stop();
    SetShowMessageHandler(oldMessages);
    TFormFlowScriptExecutive::ShowDocHook() = nullptr;
    FileDialogs() = {};
    dropEnv();
}

void TestFlowScriptExecutive::scriptRunsEveryStatementInTheOpenTransaction()
{
    auto form = open();
    QCOMPARE(form->windowTitle(), QStringLiteral("Запуск скриптов"));
    QCOMPARE(form->Button(QStringLiteral("bExecute"))->toolTip(), QStringLiteral("Execute as Script (F9)"));
    // The semicolon inside 'a;b' must not end the statement, and the second statement has a line
    // break in its middle. A splitter that cuts at every semicolon or joins lines would fail the
    // checks below.
    const QString script = QStringLiteral("insert into script_master (id, name) values (1, 'a;b');\n"
                                          "insert into script_master (id, name)\nvalues (2, 'two');\n");
    form->ScriptEditor()->setText(script);
    // Drops whatever was heard while the window opened, so that index 0 is the first text of this
    // run.
    heard.clear();
    QTest::mouseClick(form->Button(QStringLiteral("bExecute")), Qt::LeftButton);
    QVERIFY2(form->ScriptFooter()->text().isEmpty(), qPrintable(form->ScriptFooter()->text()));
    // the whole script first, then each statement with its line breaks
    QVERIFY(heard.size() >= 3);
    // Three entries are the least possible here: the whole script and its two statements.
    QCOMPARE(heard.at(0), script);
    // The expected text starts with a line break because the second statement begins right after
    // the first one's semicolon. The closing semicolon is not part of it.
    QVERIFY(heard.contains(QStringLiteral("\ninsert into script_master (id, name)\nvalues (2, 'two')")));
    // nothing is committed until Commit
    QCOMPARE(plain(QStringLiteral("select count(*) from script_master")).toInt(), 0);
    saveScreenshot(form.get(), QStringLiteral("flow_script_executive_script"));
    // After the commit the same kind of query finds both rows, and the name 'a;b' has come through
    // the splitting whole.
    QTest::mouseClick(form->Button(QStringLiteral("bCommit")), Qt::LeftButton);
    QCOMPARE(plain(QStringLiteral("select name from script_master where id = 1")).toString(), QStringLiteral("a;b"));
    QCOMPARE(plain(QStringLiteral("select name from script_master where id = 2")).toString(), QStringLiteral("two"));

    // "Execute" hands the whole text to the statement runner
    form->ScriptEditor()->setText(QStringLiteral("update script_master\nset name = 'whole'\nwhere id = 2"));
    QTest::mouseClick(form->Button(QStringLiteral("SpeedButton4")), Qt::LeftButton);
    QTest::mouseClick(form->Button(QStringLiteral("bCommit")), Qt::LeftButton);
    QCOMPARE(plain(QStringLiteral("select name from script_master where id = 2")).toString(), QStringLiteral("whole"));
}

// Of three inserts the middle one names a table that does not exist. The test follows the first
// and the third: id 3 must be in the transaction, id 4 must not.
void TestFlowScriptExecutive::failingStatementStopsTheScriptAndShowsInTheFooter()
{
    auto form = open();
    form->ScriptEditor()->setText(QStringLiteral("insert into script_master (id, name) values (3, 'kept');\n"
                                                 "insert into script_nowhere values (1);\n"
                                                 "insert into script_master (id, name) values (4, 'never');"));
    QTest::mouseClick(form->Button(QStringLiteral("bExecute")), Qt::LeftButton);
    QVERIFY2(form->ScriptFooter()->text().contains(QStringLiteral("SCRIPT_NOWHERE"), Qt::CaseInsensitive),
             qPrintable(form->ScriptFooter()->text()));
    // The footer must show exactly the text that the monitor received, not a shortened or reworded
    // one.
    QVERIFY(heard.contains(form->ScriptFooter()->text()));
    saveScreenshot(form.get(), QStringLiteral("flow_script_executive_failure"));
    // the earlier statement waits in the open transaction, the later one never ran
    std::unique_ptr<TSDQuery> q(session()->NewQuery());
    // This query comes from the session, so it sees the uncommitted row, while plain() in the test
    // above counted 0 before the commit. With ids 3 and 4 in the filter, a count of 1 means that
    // the script stopped at the failure and kept what came before it.
    q->SetSQL(QStringLiteral("select count(*) from script_master where id in (3, 4)"));
    q->Open();
    QCOMPARE(q->FieldValue(0).toInt(), 1);
    // The query is closed before the rollback ends the transaction it has been reading in.
    q->Close();
    QTest::mouseClick(form->Button(QStringLiteral("bRollback")), Qt::LeftButton);
    QCOMPARE(plain(QStringLiteral("select count(*) from script_master")).toInt(), 0);
}

// Runs three queries in one window: a good one, a second with fewer columns, and a failing one.
// The order matters, because the second shows that columns of the first are gone, and the third
// expects messages to be still empty before it.
void TestFlowScriptExecutive::queryShowsItsTimeAndOnlyItsOwnColumns()
{
    exec(QStringLiteral("insert into script_master (id, name) values (1, 'one')"));
    exec(QStringLiteral("insert into script_master (id, name) values (2, 'two')"));
    session()->Commit();
    auto form = open();
    form->PageControl()->setCurrentIndex(1);
    form->SqlEditor()->setText(QStringLiteral("select id, name\nfrom script_master\norder by id"));
    QTest::mouseClick(form->Button(QStringLiteral("sbExecuteQuery")), Qt::LeftButton);
    // The pattern is anchored at both ends, so the panel must hold nothing but this sentence, with
    // the time as a whole number.
    QVERIFY2(QRegularExpression(QStringLiteral("^Время выполнения: \\d+ милисек\\.$"))
                 .match(form->StatusPanel()->text())
                 .hasMatch(),
             qPrintable(form->StatusPanel()->text()));
    // A successful query switches from the editor page, index 0, to the result page, index 1.
    QCOMPARE(form->SqlPages()->currentIndex(), 1);
    QCOMPARE(captions(form->ResultGrid()), (QStringList {QStringLiteral("№пп"), QStringLiteral("ID"), QStringLiteral("NAME")}));
    QCOMPARE(form->ResultModel()->RecordCount(), 2);
    // Records count from 0, so with "order by id" record 1 is the row with id 2.
    QCOMPARE(form->ResultModel()->Value(1, QStringLiteral("NAME")).toString(), QStringLiteral("two"));
    saveScreenshot(form.get(), QStringLiteral("flow_script_executive_results"));

    form->SqlPages()->setCurrentIndex(0);
    // Besides asking for one column less, this text ends in a semicolon and has another one inside
    // a literal. The query must run without a message all the same.
    form->SqlEditor()->setText(QStringLiteral("select name from script_master\nwhere name <> 'a;b';"));
    form->aExecuteQuery()->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0)));
    // ID has disappeared: the grid takes its columns from the new result and does not add to the
    // old ones.
    QCOMPARE(captions(form->ResultGrid()), (QStringList {QStringLiteral("№пп"), QStringLiteral("NAME")}));

    // a failing query shows its error in a message and keeps the last result
    form->SqlEditor()->setText(QStringLiteral("select nothing from script_master"));
    form->aExecuteQuery()->trigger();
    // Exactly one message, since the two earlier queries left the list empty. Its text must also
    // have reached the monitor unchanged.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("NOTHING"), Qt::CaseInsensitive), qPrintable(messages.first()));
    QVERIFY(heard.contains(messages.first()));
}

// Each query returns one row, because rdb$database is Firebird's single-row system table. A
// document opens only if both fields are present and neither is 0; the other rows break one of
// these conditions each.
void TestFlowScriptExecutive::resultRowOpensItsDocument_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("opens");
    QTest::newRow("both ids") << QStringLiteral("select 25 as doc_id, 7 as flow_process_in_id from rdb$database") << true;
    QTest::newRow("no document") << QStringLiteral("select 0 as doc_id, 7 as flow_process_in_id from rdb$database")
                                 << false;
    QTest::newRow("no process") << QStringLiteral("select 25 as doc_id, 0 as flow_process_in_id from rdb$database")
                                << false;
    QTest::newRow("a field missing") << QStringLiteral("select 25 as doc_id from rdb$database") << false;
}

void TestFlowScriptExecutive::resultRowOpensItsDocument()
{
    QFETCH(QString, query);
    QFETCH(bool, opens);
    QList<QPair<TObjectID, TObjectID>> calls;
    // The hook records the ids it is given and checks that it gets the session of this test. It
    // captures calls by reference, so it must not outlive this function; cleanup() clears it.
    TFormFlowScriptExecutive::ShowDocHook() = [&](TDMSession *s, TObjectID doc, TObjectID process) {
        QCOMPARE(s, static_cast<TDMSession *>(session()));
        calls << qMakePair(doc, process);
    };
    auto form = open();
    form->PageControl()->setCurrentIndex(1);
    form->SqlEditor()->setText(query);
    form->aExecuteQuery()->trigger();
    QCOMPARE(form->SqlPages()->currentIndex(), 1);
    // The grid's signal is emitted by hand, so the test needs no mouse position inside the grid.
    Q_EMIT form->ResultGrid()->rowActivated(0, 1);
    if (opens) {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, TObjectID::fromInt(25));
        QCOMPARE(calls.first().second, TObjectID::fromInt(7));
    } else {
        QVERIFY(calls.isEmpty());
    }
    // the action follows the fields of the result when the page changes
    form->SqlPages()->setCurrentIndex(0);
    // Only the presence of the fields counts here, not their values. For "no document" (0 and 7)
    // the activation above opened nothing, yet the action is enabled; for "a field missing" it is
    // disabled.
    QCOMPARE(form->aShowDoc()->isEnabled(), query.contains(QStringLiteral("flow_process_in_id")));
}

// Walks through the structure page from the table list to fields, keys and data, then to the
// procedures. The double click on SCRIPT_DETAIL selects the table that the later pages show, so it
// must come first.
void TestFlowScriptExecutive::structureShowsFieldsKeysDataAndProcedureSource()
{
    // The master row goes in first, otherwise the foreign key would reject the detail row.
    exec(QStringLiteral("insert into script_master (id, name) values (1, 'one')"));
    exec(QStringLiteral("insert into script_detail (id, master_id) values (10, 1)"));
    session()->Commit();
    auto form = open();
    form->PageControl()->setCurrentIndex(2);
    // The names were created without quotes, so Firebird stores and lists them in upper case.
    QVERIFY(!form->ListViewTable()->findItems(QStringLiteral("SCRIPT_DETAIL"), Qt::MatchExactly).isEmpty());
    QVERIFY(form->HighlightedNames().contains(QStringLiteral("SCRIPT_DETAIL")));
    QVERIFY(form->HighlightedNames().contains(QStringLiteral("SCRIPT_PROC")));

    doubleClick(form->ListViewTable(), QStringLiteral("SCRIPT_DETAIL"));
    DataGrid *fields = form->FieldsGrid();
    auto *fieldRows = qobject_cast<TSDQueryModel *>(fields->model());
    QVERIFY(fieldRows);
    QCOMPARE(fieldRows->RecordCount(), 2);
    QCOMPARE(captions(fields).first(), QStringLiteral("Field Name"));
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << fieldRows->Value(row, QStringLiteral("column_name")).toString().trimmed();
    QCOMPARE(names, (QStringList {QStringLiteral("ID"), QStringLiteral("MASTER_ID")}));

    form->TablePages()->setCurrentIndex(1);
    DataGrid *keys = form->ConstraintsGrid();
    // The column is found by its field even while hidden, so this index serves for both tabs.
    const int fkTable = keys->columnByField(QStringLiteral("table_name"));
    QCOMPARE(keys->column(fkTable).caption, QStringLiteral("FK Table"));
    QVERIFY(!keys->isColumnVisible(fkTable));
    // Asks the grid for its model on each call, so the checks still hold if changing the tab gives
    // the grid another model.
    auto rows = [keys] { return qobject_cast<TSDQueryModel *>(keys->model()); };
    QCOMPARE(rows()->RecordCount(), 1);
    // The first tab shows the primary key: one row for ID, with the "FK Table" column hidden.
    QCOMPARE(rows()->Value(0, QStringLiteral("column_name")).toString().trimmed(), QStringLiteral("ID"));
    form->ConstraintTabs()->setCurrentIndex(1);
    QVERIFY(keys->isColumnVisible(fkTable));
    QCOMPARE(rows()->RecordCount(), 1);
    // On the second tab table_name holds the table referred to, SCRIPT_MASTER, and not the table
    // that owns the key.
    QCOMPARE(rows()->Value(0, QStringLiteral("table_name")).toString().trimmed(), QStringLiteral("SCRIPT_MASTER"));
    saveScreenshot(form.get(), QStringLiteral("flow_script_executive_keys"));

    form->TablePages()->setCurrentIndex(2);
    QCOMPARE(captions(form->TableDataGrid()),
             (QStringList {QStringLiteral("№пп"), QStringLiteral("ID"), QStringLiteral("MASTER_ID")}));
    QCOMPARE(qobject_cast<TSDQueryModel *>(form->TableDataGrid()->model())->RecordCount(), 1);

    form->ObjectPages()->setCurrentIndex(1);
    QVERIFY(form->ProcedureMemo()->isVisible());
    doubleClick(form->ListViewProcedure(), QStringLiteral("SCRIPT_PROC"));
    // The memo shows only the body, without the "create procedure" header and the returns clause.
    QCOMPARE(form->ProcedureMemo()->text().trimmed(), QStringLiteral("begin n = 42; suspend; end"));
    saveScreenshot(form.get(), QStringLiteral("flow_script_executive_procedure"));
    form->ObjectPages()->setCurrentIndex(0);
    QVERIFY(!form->ProcedureMemo()->isVisible());
}

// Follows one text through three ways of keeping it: the file written by the save button, the next
// window's script editor, and the query editor that loads the file.
void TestFlowScriptExecutive::scriptTextIsKeptAndFilesOpenAndSave()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    {
        // The inner block destroys the first window before the second opens, so the text found
        // later must have been stored outside the window.
        auto form = open();
        form->ScriptEditor()->setText(QStringLiteral("select 1\nfrom rdb$database;"));
        FileDialogs().save = [&](const QString &, const QString &, const QString &filter, const QString &) {
            // QVERIFY2 contains a plain return, which does not compile in a lambda returning
            // QString, so it is wrapped in a lambda of its own that returns nothing. After a
            // failed check the path is still returned.
            [&] { QVERIFY2(filter.contains(QStringLiteral("*.txt")), qPrintable(filter)); }();
            return file;
        };
        QTest::mouseClick(form->Button(QStringLiteral("btSave")), Qt::LeftButton);
    }
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), QStringLiteral("select 1\nfrom rdb$database;"));

    auto form = open();
    // Nothing has loaded a file into this window yet, so the text can only come from what the
    // first window left behind.
    QCOMPARE(form->ScriptEditor()->text(), QStringLiteral("select 1\nfrom rdb$database;"));
    FileDialogs().open = [&](const QString &) { return file; };
    form->PageControl()->setCurrentIndex(1);
    QTest::mouseClick(form->Button(QStringLiteral("sbOpenSQL")), Qt::LeftButton);
    QCOMPARE(form->SqlEditor()->text(), QStringLiteral("select 1\nfrom rdb$database;"));
    // a dialog closed without a file changes nothing
    FileDialogs().open = [](const QString &) { return QString(); };
    QTest::mouseClick(form->Button(QStringLiteral("btOpen")), Qt::LeftButton);
    QCOMPARE(form->ScriptEditor()->text(), QStringLiteral("select 1\nfrom rdb$database;"));
}

// Supplies main(). The generated moc code is included after it because the Q_OBJECT class is
// defined in this .cpp file and not in a header.
QTEST_MAIN(TestFlowScriptExecutive)
#include "tst_flow_script_executive.moc"
