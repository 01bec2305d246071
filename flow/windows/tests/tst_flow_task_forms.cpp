// The task, program and process-type windows on a real database, edited through their grids.
#include <flow/windows/flow_task_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/refbooks.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <type_traits>
#include <vector>

using namespace zelmar::testing;

// Each test opens one list window through its tree node, edits a row through the grid's own cell
// editors, posts it and reads the table with SQL. The typical order is open(), goTo(), one or more
// typeIntoCell() calls and a single post(). init() gives each test the same programs, tasks and
// process types, so expected names and ids in the tests refer to the rows inserted there.
class TestFlowTaskForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowTaskForms() : ListFormFixture(QStringLiteral("flow-task-forms")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void registeredWithTheirCaptions();
    void taskRowEditedInTheGridAndItsProgramChosen();
    void taskListOfAnEmployeeContact_data();
    void taskListOfAnEmployeeContact();
    void programRowEditedInTheGrid();
    void processTypeRowEditedInTheGrid();

private:
    // Opens the window of the given class as the application would, through a parameter object and
    // a tree node. The node number must be one that init() added. The caller owns the returned
    // window, while its parameters stay in openedParams.
    template <typename Form>
    std::unique_ptr<Form> open(int node, int listType = 0, const QVariant &listParam = QVariant())
    {
        // The window gets the address of this object, so it has to live at least as long as the
        // window. Each one is allocated separately, which keeps its address valid when the vector
        // grows.
        TParamsCxGrid &params = *openedParams.emplace_back(std::make_unique<TParamsCxGrid>());
        params.TreeNode = FindTreeNodeByNum(node, QString());
        params.ListType = listType;
        params.ListParam = listParam;
        TFormBaseDBGrid *made = nullptr;
        // The two base classes have separate CreateWithParams() functions, and the choice between
        // them is made at compile time from the ancestry of Form.
        if constexpr (std::is_base_of_v<TFormBaseCxGrid, Form>)
            made = TFormBaseCxGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        else
            made = TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        // The downcast holds because the object was created from Form's own meta object.
        std::unique_ptr<Form> form(static_cast<Form *>(made));
        // as the chooser entry does
        form->ListType = listType;
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // Types the text into the cell of the field on the current row through the grid's editor;
    // the list's edit command opens and posts the row.
    static void typeIntoCell(TFormBaseDBGrid *form, DataGrid *grid, const QString &field, const QString &text)
    {
        // The same action starts and ends editing. Triggering it while a row is already open would
        // post the row, so it is skipped then, and several calls in a row fill cells of one edit.
        if (!form->IsEditing())
            form->Action(QStringLiteral("aEdit"))->trigger();
        QVERIFY(form->IsEditing());
        const int column = grid->columnByField(field);
        QVERIFY2(column >= 0, qPrintable(field));
        // Keeps the current row and moves only to the wanted column, because editCurrentCell()
        // works on the current cell.
        grid->setCurrentSourceRow(grid->currentSourceRow(), column);
        QVERIFY2(grid->editCurrentCell(), qPrintable(field));
        QWidget *editor = grid->currentEditor();
        QVERIFY(editor);
        // The cell's editor may be the text widget itself or a container around it, so both cases
        // are tried. Single-line editors are looked for first, then multi-line ones; an editor
        // with neither fails the test.
        if (auto *line = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor)
                                                           : editor->findChild<QLineEdit *>()) {
            line->setText(text);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor) ? qobject_cast<QPlainTextEdit *>(editor)
                                                                       : editor->findChild<QPlainTextEdit *>()) {
            memo->setPlainText(text);
        } else {
            QFAIL("no text editor in the cell");
        }
        // Ends the editing of the cell only. The row stays open until post() is called.
        grid->closeCurrentEditor(true);
    }
    // Must be called while a row is being edited. Otherwise the action would open the row for
    // editing and the check below would fail.
    static void post(TFormBaseDBGrid *form)
    {
        form->Action(QStringLiteral("aEdit"))->trigger();
        QVERIFY(!form->IsEditing());
    }
    // Collects the Name of every record in the dataset. The list is sorted so that the expected
    // values don't depend on the order in which the window shows its rows.
    static QStringList names(TFormBaseDBGrid *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(QStringLiteral("Name"))).toString();
        out.sort();
        return out;
    }

    // Parameters of the windows opened by the current test, released by cleanup() at the very end.
    std::vector<std::unique_ptr<TParamsCxGrid>> openedParams;
    // Requests that reached the chooser handler, in order. The handler only adds to the list, so
    // init() empties it.
    QList<TNsiChoice> choices;
};

// Builds the environment, registers the classes, fills the tables and finally adds the tree nodes.
// Texts and classes have to be in place before a window is opened, and the environment before the
// first exec().
void TestFlowTaskForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    exec(QStringLiteral("insert into flow_program (flow_program_id, kod, name, ver, short_name, owner) values"
                        " (11, 'Z2', 'Зелмар 2', '2.5', 'З2', 'ADMIN')"));
    exec(QStringLiteral("insert into flow_program (flow_program_id, kod, name, ver, short_name, owner) values"
                        " (12, 'Z3', 'Зелмар 3', '3.0', 'З3', 'ADMIN')"));
    // All three tasks start with program 11, whose code is Z2. The task test later moves task 22
    // to program 12, code Z3, so the two codes tell the old link from the new one.
    const struct
    {
        int id;
        const char *kod, *name;
    } tasks[] = {{21, "AV", "Авиабилеты"}, {22, "FN", "Финансы"}, {23, "TR", "Туры"}};
    for (const auto &t : tasks)
        exec(QStringLiteral("insert into task (task_id, kod, name, modsys_program_id, owner) values (%1, '%2', '%3', 11,"
                            " 'ADMIN')")
                 .arg(t.id)
                 .arg(QString::fromUtf8(t.kod), QString::fromUtf8(t.name)));
    // the contact 501 works on two tasks, the contact 502 on none
    exec(QStringLiteral("insert into modsys_employes_zelmar (task_id, modsys_employes_fio_contact_id) values (21, 501)"));
    exec(QStringLiteral("insert into modsys_employes_zelmar (task_id, modsys_employes_fio_contact_id) values (23, 501)"));
    exec(QStringLiteral("insert into flow_type (flow_type_id, kod, name, short_name, owner) values"
                        " (31, 7, 'Продажа билетов', 'Продажа', 'ADMIN')"));
    exec(QStringLiteral("insert into flow_type (flow_type_id, kod, name, short_name, owner) values"
                        " (32, 8, 'Возврат билетов', 'Возврат', 'ADMIN')"));
    // The rows are committed before the nodes are added, so the windows start from stored data.
    session()->Commit();
    // These numbers are the ones the tests pass to open(). The tree is reloaded after the last
    // node so that FindTreeNodeByNum() can find them.
    env->addNode(env->testFolderId(), QStringLiteral("Задачи"), 19003, QStringLiteral("TFormTask"));
    env->addNode(env->testFolderId(), QStringLiteral("Программы"), 19002, QStringLiteral("TFormFlowProgram"));
    env->addNode(env->testFolderId(), QStringLiteral("Типы процессов"), 19001, QStringLiteral("TFormFlowType"));
    env->reloadTree();
    choices.clear();
}

// The chooser handler is removed first, since the one set by a test may capture this object. The
// parameters go last, after the environment, so that nothing still in use there loses them.
void TestFlowTaskForms::cleanup()
{
    SetSelectFromNsiHandler(nullptr);
    dropEnv();
    openedParams.clear();
}

// Checks what registration recorded for the three classes, without opening a window.
void TestFlowTaskForms::registeredWithTheirCaptions()
{
    const QStringList lines = FormClassDescriptions();
    // Each line has the form class=caption. The blank at the end of the first two captions belongs
    // to the expected text, and the window title checks repeat it.
    for (const char *line : {"TFormTask=Задачи ", "TFormFlowProgram=Программы (зелмар2, зелмар3) ",
                             "TFormFlowType=Тип бизнес-процесса"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    // The number of a class need not be that of the node it is opened from: TFormFlowType reports
    // 1001, while init() places it under node 19001.
    const struct
    {
        TFormClass cls;
        int treeNum;
    } forms[] = {{&TFormTask::staticMetaObject, 19003},
                 {&TFormFlowProgram::staticMetaObject, 19002},
                 {&TFormFlowType::staticMetaObject, 1001}};
    for (const auto &f : forms) {
        QCOMPARE(TFormBase::GetTreeNum(f.cls), f.treeNum);
        QCOMPARE(TFormBase::GetModuleName(f.cls), QStringLiteral("flow_.bpl"));
        // the window's own revision follows its bases'
        const QString chain = FlowFormRevisionChain(f.cls);
        // The chain starts with the revision of TFormBase and ends with the window's own 1.0.
        // Asking for at least two entries rules out a chain in which a single revision satisfies
        // both checks.
        QVERIFY2(chain.startsWith(TFormBase::GetRevision(&TFormBase::staticMetaObject)), qPrintable(chain));
        QVERIFY2(chain.endsWith(QStringLiteral("$Revision:1.0$")) && chain.count(QStringLiteral("$Revision:")) >= 2,
                 qPrintable(chain));
    }
    // a second registration adds nothing
    const int count = FormClassList().size();
    // init() has already registered the flow windows, so this call must find the classes there and
    // leave the list at the same length.
    RegisterFlowTaskForms();
    QCOMPARE(FormClassList().size(), count);
}

// Changes two text cells and the program link of one task within a single edit, posts them
// together, and then checks that a cancelled choice does not open the row.
void TestFlowTaskForms::taskRowEditedInTheGridAndItsProgramChosen()
{
    auto form = open<TFormTask>(19003);
    QCOMPARE(form->windowTitle(), QStringLiteral("Задачи "));
    DataGrid *grid = form->cxGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("FlowProgram.Name"))).caption, QStringLiteral("Программа"));
    // The code column can't be typed into. It follows the chosen program, which is why the test
    // changes it through the button of the name column.
    QVERIFY(grid->column(grid->columnByField(QStringLiteral("FlowProgram.Kod"))).readOnly);
    QCOMPARE(names(form.get()),
             (QStringList {QStringLiteral("Авиабилеты"), QStringLiteral("Туры"), QStringLiteral("Финансы")}));
    goTo(form.get(), QStringLiteral("Финансы"));
    // Task 22 points to program 11, so the linked fields show that program's code and name.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("FlowProgram.Kod")).toString(), QStringLiteral("Z2"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("FlowProgram.Name")).toString(), QStringLiteral("Зелмар 2"));
    typeIntoCell(form.get(), grid, QStringLiteral("Name"), QStringLiteral("Финансы и касса"));
    typeIntoCell(form.get(), grid, QStringLiteral("Info"), QStringLiteral("Касса офиса"));

    // the program button chooses from book 19002 and the code shows the chosen program's
    SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariant::fromValue(StrToID(QStringLiteral("12")));
        return true;
    });
    // The row is still open from the two typed cells, so the new program becomes part of the same
    // edit.
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("FlowProgram.Name")), grid->currentSourceRow(), 0);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 19002);
    QCOMPARE(choices.first().KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.first().ListType, -100);
    // The code has changed from Z2 to Z3 before the row is posted, so the linked fields follow the
    // choice at once.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("FlowProgram.Kod")).toString(), QStringLiteral("Z3"));
    saveScreenshot(form.get(), QStringLiteral("flow_task_form"));
    post(form.get());
    // The test makes no commit of its own. Posting the row must be enough for plain() to read the
    // new values.
    QCOMPARE(plain(QStringLiteral("select name from task where task_id = 22")).toString(), QStringLiteral("Финансы и касса"));
    QCOMPARE(plain(QStringLiteral("select info from task where task_id = 22")).toString(), QStringLiteral("Касса офиса"));
    // The task table stores the id of the chosen program, 12, and not its code.
    QCOMPARE(plain(QStringLiteral("select modsys_program_id from task where task_id = 22")).toInt(), 12);

    // a chooser closed without a choice changes nothing
    SetSelectFromNsiHandler([](const TNsiChoice &, QVariant &) { return false; });
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("FlowProgram.Name")), grid->currentSourceRow(), 0);
    QVERIFY(!form->IsEditing());
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("FlowProgram.Kod")).toString(), QStringLiteral("Z3"));
}

// Contact 501 is linked to tasks 21 and 23, which gives two names. Contact 502 has no link at all,
// and the list is then not narrowed, so all three tasks are expected. The names are in sorted
// order to match names().
void TestFlowTaskForms::taskListOfAnEmployeeContact_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QStringList>("tasks");
    QTest::newRow("a contact with tasks") << QStringLiteral("501")
                                          << QStringList {QStringLiteral("Авиабилеты"), QStringLiteral("Туры")};
    QTest::newRow("a contact without task rows sees every task")
        << QStringLiteral("502")
        << QStringList {QStringLiteral("Авиабилеты"), QStringLiteral("Туры"), QStringLiteral("Финансы")};
}

void TestFlowTaskForms::taskListOfAnEmployeeContact()
{
    QFETCH(QString, contact);
    QFETCH(QStringList, tasks);
    // The contact id travels as the list parameter, converted to an object id first, and the list
    // type tells the window how to use it.
    auto form = open<TFormTask>(19003, TFormTask::EmployeeContactListType, QVariant::fromValue(StrToID(contact)));
    QCOMPARE(names(form.get()), tasks);
    // Both data rows would write to the same picture name, so only the narrowed list is saved.
    if (contact == QLatin1String("501"))
        saveScreenshot(form.get(), QStringLiteral("flow_task_form_contact"));
}

// Works on the row of program 12. Version and short name are typed within one edit and stored by
// the single post().
void TestFlowTaskForms::programRowEditedInTheGrid()
{
    auto form = open<TFormFlowProgram>(19002);
    QCOMPARE(form->windowTitle(), QStringLiteral("Программы (зелмар2, зелмар3) "));
    DataGrid *grid = form->cxGrid();
    // columnByField() gives a negative number for a field without a column, so this only asks that
    // the columns exist.
    for (const char *field : {"Name", "Ver", "ShortName"})
        QVERIFY2(grid->columnByField(QString::fromLatin1(field)) >= 0, field);
    QCOMPARE(form->RowCount(), 2);
    goTo(form.get(), QStringLiteral("Зелмар 3"));
    typeIntoCell(form.get(), grid, QStringLiteral("Ver"), QStringLiteral("3.1"));
    typeIntoCell(form.get(), grid, QStringLiteral("ShortName"), QStringLiteral("ZM3"));
    post(form.get());
    saveScreenshot(form.get(), QStringLiteral("flow_program_form"));
    // Each cell is read back from the table by id, which also shows that the edit reached program
    // 12 and not the other row.
    QCOMPARE(plain(QStringLiteral("select ver from flow_program where flow_program_id = 12")).toString(),
             QStringLiteral("3.1"));
    QCOMPARE(plain(QStringLiteral("select short_name from flow_program where flow_program_id = 12")).toString(),
             QStringLiteral("ZM3"));
}

// The same editing path as in the tests above, but this window hands out its grid through DBGrid()
// instead of cxGrid(). typeIntoCell() accepts either one.
void TestFlowTaskForms::processTypeRowEditedInTheGrid()
{
    auto form = open<TFormFlowType>(19001);
    QCOMPARE(form->windowTitle(), QStringLiteral("Тип бизнес-процесса"));
    TbrxDBGrid *grid = form->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("ShortName"))).caption,
             QStringLiteral("Краткое наименование"));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Name"))).caption, QStringLiteral("Полное наименование"));
    // Counts the columns by kind and not by caption, so a second row-number column would be
    // noticed even under another title.
    int rowNumbers = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        rowNumbers += grid->column(c).kind() == GridColumnKind::RowNumber ? 1 : 0;
    QCOMPARE(rowNumbers, 1);
    QCOMPARE(form->RowCount(), 2);
    // Picks flow type 32, the row that the three queries at the end read.
    goTo(form.get(), QStringLiteral("Возврат билетов"));
    typeIntoCell(form.get(), grid, QStringLiteral("Name"), QStringLiteral("Возврат и обмен"));
    typeIntoCell(form.get(), grid, QStringLiteral("ShortName"), QStringLiteral("Обмен"));
    post(form.get());
    saveScreenshot(form.get(), QStringLiteral("flow_type_form"));
    QCOMPARE(plain(QStringLiteral("select name from flow_type where flow_type_id = 32")).toString(),
             QStringLiteral("Возврат и обмен"));
    QCOMPARE(plain(QStringLiteral("select short_name from flow_type where flow_type_id = 32")).toString(),
             QStringLiteral("Обмен"));
    // The code was not typed into, so it must still be the 8 from init(). This shows that posting
    // the two names left the other field alone.
    QCOMPARE(plain(QStringLiteral("select kod from flow_type where flow_type_id = 32")).toDouble(), 8.0);
}

QTEST_MAIN(TestFlowTaskForms)
#include "tst_flow_task_forms.moc"
