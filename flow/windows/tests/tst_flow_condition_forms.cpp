// The states window and the flow setting window on a real database, driven through their widgets.
#include <flow/windows/flow_condition_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>
#include <flow/flow_factory.h>

#include <forms/lists/form_base_cx_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/refbooks.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

using namespace zelmar::testing;

// Runs every test on its own database environment, made in init() and dropped in cleanup(). States
// are put in with plain SQL, the list is opened through open() and edited through its own commands
// and grid editor, and the result is read back both from the form and from the table. The settings
// window is tested the same way, with the active user deciding whether it can be changed.
class TestFlowConditionForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowConditionForms() : ListFormFixture(QStringLiteral("flow-condition-forms")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void registeredWithTheirCaptions();
    void postedStateWithoutCodeTakesItsId();
    void newStateTakesTheNodeOfTheCurrentOne_data();
    void newStateTakesTheNodeOfTheCurrentOne();
    void listTypesMakeAReadOnlyChooser_data();
    void listTypesMakeAReadOnlyChooser();
    void settingIsLockedOutsideTheAdministrators();
    void closingAfterAChangeAsks_data();
    void closingAfterAChangeAsks();

private:
    // The defaults give the ordinary editable list; a list type above 0 with its parameter gives a
    // chooser. The caller owns the form, while the parameters stay in the fixture until cleanup().
    std::unique_ptr<TFormFlowCondition> open(int listType = 0, const QVariant &listParam = QVariant())
    {
        // The form is handed the address of these parameters, so they live on the heap in opened
        // and not on this function's stack. Growth of the vector moves the pointers but not the
        // objects, so the reference stays valid.
        TParamsCxGrid &params = *opened.emplace_back(std::make_unique<TParamsCxGrid>());
        params.TreeNode = FindTreeNodeByNum(1030, QString());
        params.ListType = listType;
        params.ListParam = listParam;
        std::unique_ptr<TFormFlowCondition> form(static_cast<TFormFlowCondition *>(
            TFormBaseCxGrid::CreateWithParams(&TFormFlowCondition::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->ListType = listType;
        form->show();
        // QVERIFY contains a bare return and can't be used in a function that returns a value, so
        // a window that does not appear is reported as a warning.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // The code is derived from the id: id 11 gets the code C11. The row is not committed here; the
    // tests do that after their last insert and before they open the list.
    void addState(int id, int treeNum, const QString &name, int typeObject, int isAuto, int isTreeAdmin)
    {
        // Successive arg() calls fill the lowest marker left, so their order has to follow the
        // column order. The call with two strings fills %3 and %4 together.
        exec(QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code, type_condition,"
                            " type_object, is_auto, is_blocked, is_can_del, is_can_open, is_tree_admin, icon_index,"
                            " owner) values (%1, %2, '%3', '%4', 0, %5, %6, 0, 0, 0, %7, 1, 'ADMIN')")
                 .arg(id)
                 .arg(treeNum)
                 .arg(name, QStringLiteral("C%1").arg(id))
                 .arg(typeObject)
                 .arg(isAuto)
                 .arg(isTreeAdmin));
    }
    static QStringList names(TFormBaseDBGrid *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(QStringLiteral("Name"))).toString();
        // Sorting makes the result independent of the row order in the list, so the expected names
        // in the test data have to be written in sorted order too.
        out.sort();
        return out;
    }
    // Inserts a row through the list's command and types its name into the grid's editor.
    static void insertNamed(TFormFlowCondition *form, const QString &name)
    {
        form->Action(QStringLiteral("aInsert"))->trigger();
        QVERIFY(form->IsEditing());
        DataGrid *grid = form->cxGrid();
        // The row stays the same and only the column moves to Name, because editCurrentCell()
        // opens the editor of the current cell.
        grid->setCurrentSourceRow(grid->currentSourceRow(), grid->columnByField(QStringLiteral("Name")));
        QVERIFY(grid->editCurrentCell());
        // The grid's editor may be the line edit itself or a widget that contains one, so both are
        // tried.
        auto *line = qobject_cast<QLineEdit *>(grid->currentEditor());
        if (!line)
            line = grid->currentEditor()->findChild<QLineEdit *>();
        QVERIFY(line);
        line->setText(name);
        // Closing with true hands the typed text to the row; the tests later look up the stored
        // state by this name.
        grid->closeCurrentEditor(true);
    }
    std::unique_ptr<TFormFlowConstants> openConstants()
    {
        std::unique_ptr<TFormFlowConstants> form(new TFormFlowConstants(nullptr, QStringLiteral("DEF")));
        // The unique_ptr owns the window, and the closing test still reads its visibility after
        // the close. With delete-on-close left on, the window would be destroyed by Qt and then a
        // second time by the pointer.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the window was not shown");
        return form;
    }
    // Makes the user a member of the group with id -2 (the administrators of a real database).
    void joinAdministrators(TpdUserGroup *user)
    {
        exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (-2, 'ADMINS', '1')"));
        exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (9001, -2, %1)")
                 .arg(user->GetID().toInt()));
        // The membership has to be committed and the caches emptied before the user is loaded
        // again; otherwise the new object could still be built from what was read before the user
        // joined the group.
        session()->Commit();
        session()->ClearCaches();
        fresh.reset(new TpdUserGroup(session()));
        fresh->Load(user->GetID());
    }

    // Owns the list parameters of the windows opened by the current test.
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    // The reloaded administrator. ActiveUser() holds a bare pointer to it during the closing test,
    // so it must not be destroyed while it is still active.
    std::unique_ptr<TpdUserGroup> fresh;
};

// The texts and classes are registered before the tree node is added, and the tree is reloaded
// last, so that open() can find the node by its number 1030.
void TestFlowConditionForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    env->addNode(env->testFolderId(), QStringLiteral("Состояния"), 1030, QStringLiteral("TFormFlowCondition"));
    env->reloadTree();
}

void TestFlowConditionForms::cleanup()
{
    // The active user is cleared only if it is the object about to be destroyed; otherwise
    // ActiveUser() would be left pointing at freed memory. A user set by other means is left to
    // the environment.
    if (fresh && ActiveUser() == fresh.get())
        ActiveUser() = nullptr;
    // The user was created on the session, so it goes before the environment that holds the
    // session.
    fresh.reset();
    dropEnv();
    opened.clear();
}

void TestFlowConditionForms::registeredWithTheirCaptions()
{
    // Descriptions come as lines of the form class=caption, so a single comparison covers both the
    // registration and the caption.
    const QStringList lines = FormClassDescriptions();
    QVERIFY(lines.contains(QStringLiteral("TFormFlowCondition=Состояния")));
    QVERIFY(lines.contains(QStringLiteral("TFormFlowConstants=Настройка бизнес-процессов")));
    QCOMPARE(TFormBase::GetTreeNum(&TFormFlowCondition::staticMetaObject), 1030);
    QCOMPARE(TFormBase::GetTreeNum(&TFormFlowConstants::staticMetaObject), 1009);
    QCOMPARE(TFormBase::GetModuleName(&TFormFlowConstants::staticMetaObject), QStringLiteral("flow_.bpl"));
    QCOMPARE(TFormBase::RevisionNumber(&TFormFlowConstants::staticMetaObject), QStringLiteral("1.0"));
}

// A state saved with an empty code gets its own id as the code, in the table as well as in the
// open row. The test also checks the pick lists of the grid and that an existing code survives an
// edit.
void TestFlowConditionForms::postedStateWithoutCodeTakesItsId()
{
    addState(11, 7, QStringLiteral("Открыт"), 0, 0, 0);
    session()->Commit();
    auto form = open();
    DataGrid *grid = form->cxGrid();
    // The position in this list is the stored number: type_object 0 of the inserted state is shown
    // as the first entry, and choosing the third entry below stores 2.
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("TypeObject.Name"))).editor.items,
             (QStringList {QStringLiteral("Документ"), QStringLiteral("Линия документа"), QStringLiteral("Справочник")}));
    const QStringList types = grid->column(grid->columnByField(QStringLiteral("TypeCondition.Name"))).editor.items;
    QCOMPARE(types.size(), 5);
    // The first entry is empty, so a state can be shown without a condition type.
    QVERIFY(types.first().isEmpty());
    QVERIFY(!grid->column(grid->columnByField(QStringLiteral("IconIndex"))).editor.images.isEmpty());
    QVERIFY(grid->bandsVisible());
    goTo(form.get(), QStringLiteral("Открыт"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("TypeObject.Name")).toString(), QStringLiteral("Документ"));

    insertNamed(form.get(), QStringLiteral("Закрыт"));
    form->Dataset()->SetFieldValue(QStringLiteral("TypeObject.Name"), QStringLiteral("Справочник"));
    form->SaveExecute();
    QVERIFY(!form->IsEditing());
    // The id is issued during the save and is not known beforehand, so it is looked up by name and
    // then compared with the code as text.
    const QVariant id = plain(QStringLiteral("select flow_condition_id from flow_condition where name = ?"),
                              {QStringLiteral("Закрыт")});
    QVERIFY(id.isValid());
    const QString idText = QString::number(id.toLongLong());
    QCOMPARE(plain(QStringLiteral("select code from flow_condition where name = ?"), {QStringLiteral("Закрыт")})
                 .toString(),
             idText);
    // The row in the window has to show the new code without a reload.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Code")).toString(), idText);
    QCOMPARE(plain(QStringLiteral("select type_object from flow_condition where name = ?"), {QStringLiteral("Закрыт")})
                 .toInt(),
             2);
    // a state that has a code keeps it
    goTo(form.get(), QStringLiteral("Открыт"));
    form->Action(QStringLiteral("aEdit"))->trigger();
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(plain(QStringLiteral("select code from flow_condition where flow_condition_id = 11")).toString(),
             QStringLiteral("C11"));
    saveScreenshot(form.get(), QStringLiteral("flow_condition_form"));
}

void TestFlowConditionForms::newStateTakesTheNodeOfTheCurrentOne_data()
{
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<int>("treeNum");
    QTest::newRow("a current state of node 7") << true << 7;
    QTest::newRow("no current state") << false << 0;
}

// A new state copies the tree number of the row that was current when the insert began. With a
// current state of node 7 it gets 7; in an empty list it gets 0.
void TestFlowConditionForms::newStateTakesTheNodeOfTheCurrentOne()
{
    QFETCH(bool, withRow);
    QFETCH(int, treeNum);
    if (withRow) {
        addState(11, 7, QStringLiteral("Открыт"), 0, 0, 0);
        session()->Commit();
    }
    auto form = open();
    // The state has to be made current before insertNamed(), since that is the row the number is
    // taken from.
    if (withRow)
        goTo(form.get(), QStringLiteral("Открыт"));
    insertNamed(form.get(), QStringLiteral("Новый"));
    // Checked before the save, so the number is known to come from the insert and not from the
    // posting.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("TreeNum")).toInt(), treeNum);
    form->SaveExecute();
    QVERIFY(!form->IsEditing());
    QCOMPARE(plain(QStringLiteral("select tree_num from flow_condition where name = ?"), {QStringLiteral("Новый")})
                 .toInt(),
             treeNum);
}

void TestFlowConditionForms::listTypesMakeAReadOnlyChooser_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QStringList>("listed");
    // The parameter holds node, automatic flag and object type in this order. Of the three states
    // of node 7, state 11 is not automatic and state 13 has object type 1, which leaves state 12.
    QTest::newRow("1: node, automatic, object type")
        << 1 << QVariant(QVariantList {7, 1, 0}) << QStringList {QStringLiteral("Авто документ")};
    QTest::newRow("2: node") << 2 << QVariant(7)
                             << QStringList {QStringLiteral("Авто документ"), QStringLiteral("Линия"),
                                             QStringLiteral("Ручной документ")};
    // Here the order is object type, automatic flag, tree administrator. States 14 and 15 both
    // have type 2 and are not automatic, but only 14 has the administrator flag.
    QTest::newRow("3: object type, automatic, tree administrator")
        << 3 << QVariant(QVariantList {2, 0, 1}) << QStringList {QStringLiteral("Книга админа")};
    // Node 8 has state 14 alone; state 15 is added because its tree number is 0, which marks it as
    // common.
    QTest::newRow("4: node with the common states")
        << 4 << QVariant(8) << QStringList {QStringLiteral("Книга админа"), QStringLiteral("Общий")};
}

void TestFlowConditionForms::listTypesMakeAReadOnlyChooser()
{
    QFETCH(int, listType);
    QFETCH(QVariant, param);
    QFETCH(QStringList, listed);
    // One set of five states serves all four list types, so each filter has rows that it must
    // leave out.
    addState(11, 7, QStringLiteral("Ручной документ"), 0, 0, 0);
    addState(12, 7, QStringLiteral("Авто документ"), 0, 1, 0);
    addState(13, 7, QStringLiteral("Линия"), 1, 1, 0);
    addState(14, 8, QStringLiteral("Книга админа"), 2, 0, 1);
    addState(15, 0, QStringLiteral("Общий"), 2, 0, 0);
    session()->Commit();
    auto form = open(listType, param);
    QCOMPARE(names(form.get()), listed);
    DataGrid *grid = form->cxGrid();
    // The ordinary list shows its bands, as an earlier test checks; a chooser hides them and keeps
    // just the columns needed to recognise a state.
    QVERIFY(!grid->bandsVisible());
    for (const char *field : {"Name", "IconIndex"})
        QVERIFY2(grid->isColumnInVisibleBand(grid->columnByField(QString::fromLatin1(field))), field);
    for (const char *field : {"Code", "TreeNum", "IsAuto", "Owner", "ChangeTime"})
        QVERIFY2(!grid->isColumnInVisibleBand(grid->columnByField(QString::fromLatin1(field))), field);
    QVERIFY(form->ListReadOnly());
    // The insert command is triggered in spite of the read-only list, to show that it has no
    // effect there.
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(!form->IsEditing());
    if (listType == 2)
        saveScreenshot(form.get(), QStringLiteral("flow_condition_chooser"));
}

void TestFlowConditionForms::settingIsLockedOutsideTheAdministrators()
{
    // The setting is stored as true so that the checked box proves the value was read, even though
    // the user cannot change it.
    SetIsFinProcessIn(session(), true);
    session()->Commit();
    env->loginAs(env->user());
    auto form = openConstants();
    QVERIFY(form->cbIsFinProcessIn()->isChecked());
    QVERIFY(!form->cbIsFinProcessIn()->isEnabled());
    QVERIFY(!form->btSave()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("flow_constants_locked"));
}

// The stored value starts as false and the box is then checked, so only Yes may turn it into 1.
// Cancel is the one answer that leaves the window open.
void TestFlowConditionForms::closingAfterAChangeAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("closed");
    QTest::newRow("No keeps the stored value") << int(QMessageBox::No) << false << true;
    QTest::newRow("Yes stores it") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("Cancel keeps the window") << int(QMessageBox::Cancel) << false << false;
}

void TestFlowConditionForms::closingAfterAChangeAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, closed);
    SetIsFinProcessIn(session(), false);
    session()->Commit();
    joinAdministrators(env->admin());
    ActiveUser() = fresh.get();
    auto form = openConstants();
    QVERIFY(form->cbIsFinProcessIn()->isEnabled());
    // The save button starts disabled and becomes enabled once the box has been clicked.
    QVERIFY(!form->btSave()->isEnabled());
    QTest::mouseClick(form->cbIsFinProcessIn(), Qt::LeftButton);
    QVERIFY(form->cbIsFinProcessIn()->isChecked());
    QVERIFY(form->btSave()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("flow_constants"));
    QString question;
    // The answer has to be arranged before the exit button is clicked, because that click does not
    // return until the modal question is closed.
    answerModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        question = box->text();
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    form->btExit()->click();
    QCOMPARE(question, QStringLiteral("Документ был изменён.\r\nСохранить изменения?"));
    QCOMPARE(form->isVisible(), !closed);
    // The constant is stored as text, so the expected value is "1" or "0".
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'IS_FIN_PROCESS_IN'")).toString(),
             QLatin1String(stored ? "1" : "0"));
}

// The test class with Q_OBJECT is declared in this source and not in a header, so the generated
// moc code has to be included after it.
QTEST_MAIN(TestFlowConditionForms)
#include "tst_flow_condition_forms.moc"
