// Export and import of a list form's records through the exchange database, on real
// databases: selected rows leave in an archive and arrive in a second database; a conflict is
// asked once per import; a failed import leaves the target as it was; the imported value
// edited in the conflict question is what is stored.
#include "list_form_fixture.h"

#include <forms/base/ask_type.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/tree_list.h>

#include <core/base/fw_folders.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/fbtestdb.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <vector>

using namespace zelmar::testing;

// A list of the rows of "edit_rows".
class TFormExchangeList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // open() creates the form from its meta-object, which in Qt requires an invokable constructor.
    Q_INVOKABLE explicit TFormExchangeList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Справочник записей"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        ClientArea()->setMinimumSize(420, 220);
    }
};

namespace {

// Shared by the node that open() adds and the lookup that follows it.
constexpr int ExchangeNode = 1011;

// Answers every conflict question shown while it lives, one step per question; a question
// beyond the steps is answered "Нет" and counted like the others.
class ConflictAnswers
{
public:
    using Step = std::function<void(TFormAskType *)>;
    // The import command does not return while its question is open, so the answers cannot come
    // from the test's own line of code. The timer keeps firing inside the dialog's event loop and
    // answers from there. The object has to be created before the command; when it goes out of
    // scope its timer stops with it.
    explicit ConflictAnswers(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }
    // Compared with the expected number after the import. Questions beyond the prepared steps are
    // counted too, so a surplus one shows up instead of blocking the test.
    int asked = 0;

private:
    void poll()
    {
        auto *form = qobject_cast<TFormAskType *>(QApplication::activeModalWidget());
        // Three cases are passed over: another window or none is in front, a step is still
        // running, or the dialog in front has been answered and is not closed yet. Without the
        // last check a slow close would count one question twice.
        if (!form || m_busy || form == m_last)
            return;
        // A step may run the event loop itself, as the qWait() in editedImportedValueIsStored()
        // does. The timer then fires in the middle of the step, and this flag keeps it from
        // starting another.
        m_busy = true;
        m_last = form;
        // The number is taken before the counter grows. With two steps, the questions numbered 0
        // and 1 use them, and the one numbered 2 falls through to "Нет".
        const int step = asked++;
        if (step < m_steps.size())
            m_steps.at(step)(form);
        else
            form->btNo()->click();
        m_busy = false;
    }
    QList<Step> m_steps;
    QTimer m_timer;
    bool m_busy = false;
    // A QPointer becomes null when the dialog is destroyed, so a later dialog that happens to get
    // the same address is still seen as a new question.
    QPointer<TFormAskType> m_last;
};

// The source row of the comparison list for a property.
int conflictRowOf(TFormAskType *form, const QString &property)
{
    // Searches the model and not the view, so the result is a source row whatever order the view
    // shows. It is -1 when the property is not listed, and callers check it before use.
    QStandardItemModel *rows = form->Rows();
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->item(r, TFormAskType::colName)->text() == property)
            return r;
    return -1;
}

} // namespace

class TestListExchange : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestListExchange()
        : ListFormFixture(QStringLiteral("exchange-plain"))
    {
    }

private Q_SLOTS:
    void init()
    {
        // The tests name rows by identifier: 1 is "Альфа", 2 is "Бета", 3 is "Гамма".
        QVERIFY2(makeEnv({{QStringLiteral("Альфа"), QStringLiteral("a")},
                          {QStringLiteral("Бета"), QStringLiteral("b")},
                          {QStringLiteral("Гамма"), QStringLiteral("c")}}),
                 qPrintable(env->errorString()));
        // the lists of a node show the rows of the logged-in owner
        exec(QStringLiteral("update edit_rows set owner = 'ADMIN'"));
        session()->Commit();
        // The temporary folder belongs to the test object and lasts through all its tests, which
        // is why the leftovers of the previous test are removed below.
        QVERIFY(folders.isValid());
        // The folder has to be set before makeExchangeSession(), which builds the database path
        // from it.
        ExchangeFolder() = folders.path() + QStringLiteral("/DB");
        QDir(ExchangeFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(ExchangeFolder()));
        archive = folders.path() + QStringLiteral("/rows.zip");
        // exportRows() takes the existence of this file as proof of the export, so an archive from
        // the test before must not remain.
        QFile::remove(archive);
        putEmptyExchangeDatabase();
        makeExchangeSession();

        infos.clear();
        keptInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
        questions.clear();
        // Every yes/no question is recorded and refused. The conflict question is a form of its
        // own and does not come through here.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return false;
        });
        waitCalls.clear();
        // The first hook runs when the wait window is shown and records its caption, the second
        // when it is hidden. The list therefore shows both the order and the number of the calls.
        WaitWindowHooks() = {[this](const QString &caption) { waitCalls << caption; },
                             [this] { waitCalls << QStringLiteral("hide"); }};
        savedUnderWait = false;
        // Takes the place of the file dialog and returns the archive path at once. It also notes
        // whether the wait window was up at the moment the file name was requested.
        FileDialogs().save = [this](const QString &, const QString &, const QString &, const QString &) {
            savedUnderWait = WaitFormShown();
            return archive;
        };
        FileDialogs().open = [this](const QString &) { return archive; };
    }
    void cleanup()
    {
        // The exchange session is disconnected before it is deleted, and both happen while the
        // environment still exists. A test that left no session passes this by.
        if (ExchangeSession()) {
            ExchangeSession()->Disconnect();
            delete ExchangeSession().data();
        }
        ExchangeSession() = nullptr;
        ExchangeFolder().clear();
        // These hooks and handlers capture the test object, so they are reset before anything else
        // can call them.
        FileDialogs() = {};
        WaitWindowHooks() = {};
        SetShowInfoHandler(keptInfo);
        SetAskYesNoHandler(keptAsk);
        // The forms are local to the tests and are gone by now, so nothing points at their
        // parameters any more.
        kept.clear();
        dropEnv();
    }

    void selectedRowsReturnIntoASecondDatabase();
    void conflictIsAskedOncePerImport();
    void failedImportLeavesTheTargetAsItWas();
    void editedImportedValueIsStored();

private:
    // Used for the exchange session and for preparing the empty database, so both work with the
    // same dialect and character set.
    static QStringList connectParams(const QString &database)
    {
        return {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                QStringLiteral("REMOTE DATABASE=") + database};
    }
    // The exchange session, as the shell makes it; it goes with the environment.
    static void makeExchangeSession()
    {
        auto *exchange = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        // The session is given its parameters and left unconnected here; the database file need
        // not exist yet.
        exchange->ConnectParams = connectParams(QDir(ExchangeFolder()).filePath(ExchangeDatabaseName()));
        ExchangeSession() = exchange;
    }
    // The program's empty exchange database, empty_db.zip in the program folder: a database
    // with the table of the rows.
    void putEmptyExchangeDatabase()
    {
        // The two statics make the costly part happen once in a run: the first call creates the
        // database and its table, later calls pack the same file again.
        static FbTestDb blank;
        static QString prepared;
        QVERIFY2(blank.isValid(), qPrintable(blank.errorString()));
        if (prepared.isEmpty()) {
            prepared = blank.freshCopy();
            std::unique_ptr<TSDIBSession> s(
                static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession()));
            s->ConnectParams = connectParams(prepared);
            s->Connect();
            // An empty list of rows creates the table without any records.
            MakeEditRows(s.get(), {});
            // The connection is closed before the file is copied below, so that the copy is not
            // taken from a database in use.
            s->Disconnect();
        }
        const QString stage = folders.path() + QStringLiteral("/stage");
        // QFile::copy() refuses to overwrite, so a stage folder left from the previous test would
        // make the copy fail.
        QDir(stage).removeRecursively();
        QVERIFY(QDir().mkpath(stage));
        // The file is renamed on the way, because the exchange session looks for the database
        // under this name once it is unpacked.
        QVERIFY(QFile::copy(prepared, stage + u'/' + ExchangeDatabaseName()));
        ZipFiles(QDir(ProgramFolder()).filePath(QStringLiteral("empty_db.zip")), stage, ExchangeDatabaseName(),
                 QString(), false);
    }
    std::unique_ptr<TFormExchangeList> open()
    {
        // Since the node is added here and not in init(), open() also works in the second
        // environment that selectedRowsReturnIntoASecondDatabase() makes midway.
        env->addNode(env->testFolderId(), QStringLiteral("Справочник записей"), ExchangeNode,
                     QStringLiteral("TFormExchangeList"));
        env->reloadTree();
        // the form keeps its parameters for its lifetime
        TParamsDBGrid *params = kept.emplace_back(std::make_unique<TParamsDBGrid>()).get();
        params->TreeNode = FindTreeNodeByNum(ExchangeNode, QString());
        std::unique_ptr<TFormExchangeList> form(static_cast<TFormExchangeList *>(
            TFormBaseDBGrid::CreateWithParams(&TFormExchangeList::staticMetaObject, params, QStringLiteral("EXC"))));
        form->show();
        return form;
    }
    void select(TFormBaseDBGrid *form, const QStringList &names)
    {
        // Multiple selection is switched on first, then the old selection is cleared, so that
        // exactly the named rows are selected at the end.
        form->SetMultiSelect(true);
        form->DBGrid()->clearSelection();
        for (const QString &name : names)
            form->DBGrid()->selectSourceRows({rowOf(form, name)});
    }
    // Exports the named rows of a fresh list form into the archive, through the administrator's
    // "Выгрузить".
    void exportRows(const QStringList &names)
    {
        // The form lives only as long as this helper, so the later import runs in a form of its
        // own.
        auto form = open();
        select(form.get(), names);
        form->MenuItem(QStringLiteral("miUnload"))->trigger();
        QVERIFY(QFile::exists(archive));
    }
    QString nameOf(int id)
    {
        return plain(QStringLiteral("select name from edit_rows where edit_row_id = ?"), {id}).toString();
    }
    int rowCount() { return plain(QStringLiteral("select count(*) from edit_rows")).toInt(); }
    void rename(const QString &suffix)
    {
        // Appends to the stored names of rows 1 and 3, so "Альфа" becomes "Альфа-2". After an
        // export the database then differs from the archive, which is what raises a conflict. Row
        // 2 stays untouched.
        exec(QStringLiteral("update edit_rows set name = name || '%1' where edit_row_id in (1, 3)").arg(suffix));
        // Committed so that the import starts from stored data and its rollback cannot take the
        // renaming with it.
        session()->Commit();
    }

    // Holds pointers rather than the parameters themselves: the vector may move its elements as it
    // grows, while the addresses given to the forms stay valid.
    std::vector<std::unique_ptr<TParamsDBGrid>> kept;
    QTemporaryDir folders;
    QString archive;
    QStringList infos, questions, waitCalls;
    TShowInfoHandler keptInfo;
    TAskYesNoHandler keptAsk;
    bool savedUnderWait = false;
};

void TestListExchange::selectedRowsReturnIntoASecondDatabase()
{
    {
        auto form = open();
        select(form.get(), {QStringLiteral("Гамма"), QStringLiteral("Альфа")});
        form->MenuItem(QStringLiteral("miExportObjects"))->trigger();
        QCOMPARE(infos, QStringList{QStringLiteral("База сохранена в файл ") + archive});
        // The file name was requested while the wait window was already shown.
        QVERIFY(savedUnderWait);
        QCOMPARE(waitCalls, (QStringList{QStringLiteral("Подождите идет выполнение операции"), QStringLiteral("hide")}));
        // the exchange database lives only in the archive now
        QVERIFY(!QFile::exists(QDir(ExchangeFolder()).filePath(ExchangeDatabaseName())));
        QVERIFY(QFile::exists(archive));
        // the source keeps its rows
        QCOMPARE(rowCount(), 3);
    }

    // a second database with an empty table
    dropEnv();
    // The second database has the table but no rows, so the import only inserts and has nothing to
    // ask about.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    // The earlier exchange session went with the first environment, so the import needs a new one.
    makeExchangeSession();
    auto form = open();
    QCOMPARE(form->RowCount(), 0);
    // The records of the export are cleared, so that the checks below see the import alone.
    infos.clear();
    waitCalls.clear();
    form->MenuItem(QStringLiteral("miImportObjects"))->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(infos, QStringList());
    QCOMPARE(questions, QStringList());
    QCOMPARE(waitCalls, (QStringList{QStringLiteral("Подождите идет выполнение операции"), QStringLiteral("hide")}));
    QCOMPARE(rowCount(), 2);
    // The rows keep their identifiers: 1 and 3 arrive, and the gap at 2 is not closed.
    QCOMPARE(nameOf(1), QStringLiteral("Альфа"));
    QCOMPARE(nameOf(3), QStringLiteral("Гамма"));
    // the list shows what arrived
    QCOMPARE(form->RowCount(), 2);
    QVERIFY(rowOf(form.get(), QStringLiteral("Гамма")) >= 0);
    saveScreenshot(form.get(), QStringLiteral("list_exchange_imported"));

    // no archive chosen: nothing happens
    FileDialogs().open = [](const QString &) { return QString(); };
    waitCalls.clear();
    form->MenuItem(QStringLiteral("miImportObjects"))->trigger();
    // An empty file name ends the command before the wait window is shown.
    QCOMPARE(waitCalls, QStringList());
}

void TestListExchange::conflictIsAskedOncePerImport()
{
    // The export has to come before the renaming: the archive then holds "Альфа" while the
    // database holds "Альфа-2".
    exportRows({QStringLiteral("Альфа"), QStringLiteral("Гамма")});
    rename(QStringLiteral("-2"));
    auto form = open();
    {
        // "Да" for all: both rows take the imported values, the second without a question
        bool forAll = false;
        // One step is prepared for two conflicts. A second question would be answered "Нет" and
        // raise the count to 2, so the check below would fail.
        ConflictAnswers answers({[&](TFormAskType *ask) {
            // Read before the click, to record that the box for all is ticked by default; this
            // default is what spares the second question.
            forAll = ask->chAll()->isChecked();
            ask->btYes()->click();
        }});
        form->MenuItem(QStringLiteral("miImportObjects"))->trigger();
        QCOMPARE(answers.asked, 1);
        QVERIFY(forAll);
    }
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(nameOf(1), QStringLiteral("Альфа"));
    QCOMPARE(nameOf(3), QStringLiteral("Гамма"));
    // The imported rows replaced the existing ones, and none was added beside them.
    QCOMPARE(rowCount(), 3);

    // the next import asks again
    rename(QStringLiteral("-3"));
    {
        // The box for all stays ticked, so this single "Нет" covers both rows and they keep the
        // names ending in "-3". The "Да" of the earlier import is not remembered.
        ConflictAnswers answers({[](TFormAskType *ask) { ask->btNo()->click(); }});
        form->MenuItem(QStringLiteral("miImportObjects"))->trigger();
        QCOMPARE(answers.asked, 1);
    }
    QCOMPARE(nameOf(1), QStringLiteral("Альфа-3"));
    QCOMPARE(nameOf(3), QStringLiteral("Гамма-3"));
}

void TestListExchange::failedImportLeavesTheTargetAsItWas()
{
    exportRows({QStringLiteral("Альфа"), QStringLiteral("Гамма")});
    struct Case
    {
        // Shown when the number of questions differs, to tell which of the cases failed.
        const char *name;
        // Runs on what the cases before it left behind, since they share one database and one
        // archive. The order is therefore fixed: the case that damages the archive has to be the
        // last.
        std::function<void()> prepare;
        QList<ConflictAnswers::Step> answers;
        QString message; // shown by the list
        QString info; // shown by the restore
    };
    // The box is unticked so that the second conflict is asked as well. The "Да" accepts row 1
    // first, which gives the cancel that follows something to undo.
    const auto keepAllUnticked = [](TFormAskType *ask) {
        ask->chAll()->setChecked(false);
        ask->btYes()->click();
    };
    const QList<Case> cases = {
        {"cancel on the second conflict", [this] { rename(QStringLiteral("-2")); },
         {keepAllUnticked, [](TFormAskType *ask) { ask->Button1()->click(); }},
         QStringLiteral("Операция прервана пользователем"), QString()},
        {"a row the target refuses",
         [this] {
             // With rows 1 and 3 gone the import has to insert them and no conflict arises.
             // "Альфа" is acceptable to the table and "Гамма" breaks the constraint, so a row that
             // may already have gone in must not stay.
             exec(QStringLiteral("delete from edit_rows where edit_row_id in (1, 3)"));
             // The deletion is committed before the table is altered, so the new constraint is
             // checked against "Бета" alone.
             session()->Commit();
             session()->ExecDDL(QStringLiteral(
                 "alter table edit_rows add constraint edit_rows_no_gamma check (name is distinct from 'Гамма')"));
         },
         {}, QStringLiteral("Ошибка импорта."), QString()},
        {"a damaged archive",
         [this] {
             // The file keeps its name but loses its contents, so the import gets as far as
             // unpacking and fails there.
             QFile file(archive);
             QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("PK not an archive");
         },
         {}, QString(),
         QStringLiteral("Не могу разархивировать ") + archive + QStringLiteral(" в каталог ") + ExchangeFolder()},
    };
    for (const Case &c : cases) {
        c.prepare();
        // Puts the whole table into one string to compare before and after. In the first case it
        // holds 1:Альфа-2, 2:Бета and 3:Гамма-2, in the second just 2:Бета.
        const QString before = plain(QStringLiteral("select list(edit_row_id || ':' || name, ',') from "
                                                    "(select edit_row_id, name from edit_rows order by edit_row_id)"))
                                   .toString();
        env->clearMessages();
        infos.clear();
        auto form = open();
        {
            ConflictAnswers answers(c.answers);
            form->MenuItem(QStringLiteral("miImportObjects"))->trigger();
            // The expected number of questions is the number of steps: two for the cancelled
            // import, none for the other two cases.
            QVERIFY2(answers.asked == c.answers.size(), c.name);
        }
        // A failure is reported in one place only: as a message of the list or as an information
        // text, and the other list must stay empty.
        QCOMPARE(env->messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        QCOMPARE(infos, c.info.isEmpty() ? QStringList() : QStringList{c.info});
        // nothing of the import waits in the session for a later commit
        session()->Commit();
        QCOMPARE(plain(QStringLiteral("select list(edit_row_id || ':' || name, ',') from "
                                      "(select edit_row_id, name from edit_rows order by edit_row_id)"))
                     .toString(),
                 before);
    }
}

void TestListExchange::editedImportedValueIsStored()
{
    exportRows({QStringLiteral("Альфа")});
    // Renames rows 1 and 3, but the archive holds row 1 alone, so there is one conflict, and row 3
    // must still be "Гамма-2" at the end.
    rename(QStringLiteral("-2"));
    auto form = open();
    QString refilled, existing;
    ConflictAnswers answers({[&](TFormAskType *ask) {
        const int row = conflictRowOf(ask, QStringLiteral("Name"));
        QVERIFY(row >= 0);
        // typed into the "Откуда" cell of the name
        QTreeView *view = ask->lwObjects()->view();
        // Takes a source row and makes it current in the view. The cell is then reached from the
        // view's own current index, which spares a conversion between the two row numbers.
        ask->lwObjects()->setCurrentSourceRow(row);
        const QModelIndex cell = view->currentIndex().siblingAtColumn(TFormAskType::colFrom);
        view->setCurrentIndex(cell);
        view->edit(cell);
        // The editor opened by edit() is a child of the viewport, and it exists only while the
        // cell is being edited.
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // The old text is selected first, so the insertion replaces it instead of adding to it.
        editor->selectAll();
        editor->insert(QStringLiteral("Альфа-правка"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the event loop run so that work queued by the finished edit is done before the list
        // is read again.
        QTest::qWait(50);
        // The row is looked up afresh, because the edit may have refilled the list and the earlier
        // number need not hold.
        const int again = conflictRowOf(ask, QStringLiteral("Name"));
        refilled = ask->Rows()->item(again, TFormAskType::colFrom)->text();
        // The target column still shows the stored "Альфа-2": editing the incoming value does not
        // touch the existing one.
        existing = ask->Rows()->item(again, TFormAskType::colTo)->text();
        saveScreenshot(ask, QStringLiteral("list_exchange_conflict_edited"));
        ask->btYes()->click();
    }});
    form->MenuItem(QStringLiteral("miImportObjects"))->trigger();
    QCOMPARE(answers.asked, 1);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(refilled, QStringLiteral("Альфа-правка"));
    QCOMPARE(existing, QStringLiteral("Альфа-2"));
    // The typed text is stored, neither the archive's "Альфа" nor the previous "Альфа-2".
    QCOMPARE(nameOf(1), QStringLiteral("Альфа-правка"));
    QCOMPARE(nameOf(3), QStringLiteral("Гамма-2"));
}

QTEST_MAIN(TestListExchange)
#include "tst_list_exchange.moc"
