// The users and groups list on a real database: the list types and the condition for users
// outside the administrators, a user added in the grid, the delete guard, the password change
// and the export without the web-service password.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_user_forms.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/list_settings.h>
#include <forms/base/param_dialogs.h>

#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_user_group.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <vector>

using namespace zelmar::testing;

namespace {

// Answers the masked one-value questions in turn with the texts; each caption is noted, with
// "*" when its input was masked.
void answerSecrets(QStringList texts, QStringList *captions)
{
    // An empty list arms nothing. That ends the recursion below, and a caller that passes no
    // answers thereby expects no question at all.
    if (texts.isEmpty())
        return;
    // The lambda keeps its own copy of the texts and is mutable because takeFirst() shortens that
    // copy. The captions are held by pointer, so the caller's list has to live until the last
    // dialog has been answered.
    answerModal([texts, captions](QWidget *w) mutable {
        auto *dialog = qobject_cast<TFormBaseParameter *>(w);
        // The macro returns from this lambda only: the test is marked as failed and no further
        // answer is armed, but the code that opened the window goes on.
        QVERIFY2(dialog, w ? w->metaObject()->className() : "no modal window");
        *captions << dialog->windowTitle()
                         + (dialog->edParam()->echoMode() == QLineEdit::Password ? QStringLiteral("*") : QString());
        dialog->edParam()->setText(texts.takeFirst());
        dialog->btnOk()->click();
        // Arms the answer for the next dialog with one text fewer. With "one" and "two", the first
        // dialog takes "one", and this call leaves "two" for the confirmation.
        answerSecrets(texts, captions);
    });
}

} // namespace

// Runs the users and groups form against a real database. init() builds a fresh environment for
// every test and every data row. The tests then open the form through open(), drive its actions as
// a user would, and compare the rows in user_groups and the messages collected by the environment.
// Rows written with plain SQL are committed before the form or a login has to see them, and a form
// that is already open is refreshed.
class TestUserForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestUserForms() : ListFormFixture(QStringLiteral("user-forms")) {}

private Q_SLOTS:
    // Leaves a known state: the administrator logged in, no messages, and every yes/no question
    // answered with yes. A test that needs another login switches it itself before opening the
    // list.
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        // The group with id -1 is the one that a user added in the grid is expected to join. OLD
        // below has ftype '8', the value a deleted row carries, so listTypes() expects it under
        // type 0 but not under type 4.
        exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (-1, 'EVERYONE', '1')"));
        exec(QStringLiteral("insert into user_groups (group_id, name, ftype, owner) values (-50, 'OLD', '8', 'ADMIN')"));
        // Without this right IVANOV's change of his own password is refused, as
        // otherRowsOnlyForAdministrators() shows by setting the column to 0.
        exec(QStringLiteral("update user_groups set can_change_pass = 1 where name = 'IVANOV'"));
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Пользователи"), 6060, QStringLiteral("TFormUserGroups"));
        AllowNode(session(), node, env->group(), false);
        session()->Commit();
        env->loginAs(env->admin());
        // Tests compare the whole message list, so anything collected during the setup would make
        // them fail.
        env->clearMessages();
        // Answers at once, so that an action which asks for confirmation does not wait on a
        // window. The previous handler is kept for cleanup().
        keptAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    }
    // Undoes init() in order: the handler goes back first, then the list parameters are freed, and
    // the environment with its database goes last.
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        opened.clear();
        dropEnv();
    }

    void registeredAsTheUsersBook();
    void listTypes_data();
    void listTypes();
    void loginListIsReadOnlyWithoutAdministration();
    void userAddedInTheGridCannotLogInUntilAPasswordIsSet();
    void creatorCannotDeleteAUserOfASecondGroup();
    void ownPasswordNeedsTheCurrentOne_data();
    void ownPasswordNeedsTheCurrentOne();
    void otherRowsOnlyForAdministrators();
    void differentConfirmationIsRefused();
    void exportLeavesTheWebPasswordOut();

private:
    std::unique_ptr<TFormUserGroups> open(int listType = 0)
    {
        // opened without a node, the list sees the rows of every owner
        return OpenListForm<TFormUserGroups>(opened, listType, QVariant());
    }
    // Leaves deleted rows out, so that a deleted user of the same name cannot supply the value.
    QString stored(const QString &name)
    {
        return plain(QStringLiteral("select fpassword from user_groups where name = ? and ftype <> '8'"), {name}).toString();
    }
    // Runs "Изменить пароль" on the row of the name with the answers; the captions asked.
    QStringList changePassword(TFormUserGroups *form, const QString &name, const QStringList &answers)
    {
        goTo(form, name);
        QStringList captions;
        // The answers have to be armed before the action is triggered, because trigger() returns
        // only after the action's modal dialogs are closed.
        answerSecrets(answers, &captions);
        form->ChangePasswordAction()->trigger();
        return captions;
    }

    // IVANOV logged in, owning every row: a list opened without a node shows a user the rows he owns
    void loginAsOwnerOfTheRows()
    {
        // Changes the owner of every row, groups and the deleted OLD included. The rows that a
        // user's list still lacks are therefore left out by the condition on administrators and
        // not by ownership.
        exec(QStringLiteral("update user_groups set owner = 'IVANOV'"));
        session()->Commit();
        env->loginAs(env->user());
    }

    // Passed to OpenListForm by open() and cleared in cleanup(). The forms are local to the test
    // functions, so they are destroyed before these parameters.
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    TAskYesNoHandler keptAsk;
};

// The class name, caption and number 6060 are the same ones init() gives to the menu node, so the
// two places have to change together.
void TestUserForms::registeredAsTheUsersBook()
{
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormUserGroups=Пользователи")));
    QCOMPARE(TFormBase::GetTreeNum(&TFormUserGroups::staticMetaObject), 6060);
    QCOMPARE(TFormBase::GetModuleName(&TFormUserGroups::staticMetaObject), QStringLiteral("sprstd_.bpl"));
}

// The expected names stand in alphabetical order, Latin before Cyrillic, joined by commas. The
// rows check each other: three users of type 1 and three groups of type 2 make the six names of
// type 4, and type 0 adds the deleted OLD as the seventh.
void TestUserForms::listTypes_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1: users") << true << 1 << QStringLiteral("ADMIN,IVANOV,PETROV");
    QTest::newRow("2: groups") << true << 2 << QStringLiteral("ADMINISTRATORS,EVERYONE,КАССИРЫ");
    QTest::newRow("4: not deleted") << true << 4
                                    << QStringLiteral("ADMIN,ADMINISTRATORS,EVERYONE,IVANOV,PETROV,КАССИРЫ");
    QTest::newRow("0: everything") << true << 0
                                   << QStringLiteral("ADMIN,ADMINISTRATORS,EVERYONE,IVANOV,OLD,PETROV,КАССИРЫ");
    // For a user outside the administrators, type 3 gives his own row and the group КАССИРЫ, but
    // not EVERYONE.
    QTest::newRow("3: the login and its groups") << false << 3 << QStringLiteral("IVANOV,КАССИРЫ");
    // IVANOV owns all seven rows here, yet five are expected: ADMIN and ADMINISTRATORS are held
    // back from him. In the next row the same condition cuts the three users to two.
    QTest::newRow("0 outside the administrators") << false << 0 << QStringLiteral("EVERYONE,IVANOV,OLD,PETROV,КАССИРЫ");
    QTest::newRow("1 outside the administrators") << false << 1 << QStringLiteral("IVANOV,PETROV");
}

void TestUserForms::listTypes()
{
    QFETCH(bool, administrator);
    QFETCH(int, listType);
    QFETCH(QString, expected);
    // The login is switched before the list opens, because the expected rows depend on who is
    // logged in at that moment.
    if (!administrator)
        loginAsOwnerOfTheRows();
    auto form = open(listType);
    QCOMPARE(ListNames(form.get()), expected);
}

// Opens the same type 0 list as a user and as an administrator, and then the type 3 list. Only the
// read-only state and what is visible are checked, so the user does not need to own any rows.
void TestUserForms::loginListIsReadOnlyWithoutAdministration()
{
    env->loginAs(env->user());
    auto plainList = open();
    QVERIFY(plainList->ListReadOnly());
    QVERIFY(plainList->MenuItem(QStringLiteral("miForm"))->isVisible());
    env->loginAs(env->admin());
    auto adminList = open();
    QVERIFY(!adminList->ListReadOnly());

    // The administrator is still logged in, so the read-only state comes from list type 3 itself
    // and not from missing rights.
    auto login = open(3);
    QVERIFY(login->ListReadOnly());
    TbrxDBGrid *grid = login->DBGrid();
    // Columns about server access and the kind of row are hidden in this list, while the name
    // stays. The field name is the failure text, which tells which column was left visible.
    for (const char *field : {"ServerLogin", "ServerPass", "IsAdmin", "IsGroup", "GTypeName"})
        QVERIFY2(!grid->column(grid->columnByField(QLatin1String(field))).visible, field);
    QVERIFY(grid->column(grid->columnByField(QStringLiteral("Name"))).visible);
    QVERIFY(!login->ToolButtonsPanel()->isVisible());
    // The same item is visible in the ordinary list even for a plain user, as checked above, so it
    // is the list type that hides it.
    QVERIFY(!login->MenuItem(QStringLiteral("miForm"))->isVisible());
    QVERIFY(!login->MenuItem(QStringLiteral("miRefresh"))->isVisible());
    QVERIFY(!login->MenuItem(QStringLiteral("Like1"))->isVisible());
    QVERIFY(!login->MenuItem(QStringLiteral("miSelectAll"))->isVisible());
    saveScreenshot(login.get(), QStringLiteral("user_groups_login_list"));
}

// Adds a user the way a person does, by typing in the grid, and then checks the defaults that
// saving filled in. The new row has no password, so no login may succeed until an administrator
// sets one.
void TestUserForms::userAddedInTheGridCannotLogInUntilAPasswordIsSet()
{
    auto form = open();
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(form->IsEditing());
    DataGrid *grid = form->DBGrid();
    // Stays on the row that aInsert made current but moves to the Name column, because
    // editCurrentCell() opens the editor of whichever cell is current.
    grid->setCurrentSourceRow(grid->currentSourceRow(), grid->columnByField(QStringLiteral("Name")));
    QVERIFY(grid->editCurrentCell());
    // The editor may be the line edit itself or a widget that contains one, so both forms are
    // tried.
    auto *line = qobject_cast<QLineEdit *>(grid->currentEditor());
    if (!line)
        line = grid->currentEditor()->findChild<QLineEdit *>();
    QVERIFY(line);
    line->setText(QStringLiteral("NEWBIE"));
    // The editor has to hand over its text before SaveExecute(), or the name would still be in the
    // editor when the row is saved.
    grid->closeCurrentEditor(true);
    form->SaveExecute();
    QVERIFY(!form->IsEditing());

    const QVariant id = plain(QStringLiteral("select group_id from user_groups where name = 'NEWBIE'"));
    QVERIFY(id.isValid());
    QCOMPARE(plain(QStringLiteral("select ftype from user_groups where name = 'NEWBIE'")).toString(), QStringLiteral("0"));
    QCOMPARE(plain(QStringLiteral("select can_change_pass from user_groups where name = 'NEWBIE'")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select owner from user_groups where name = 'NEWBIE'")).toString(), QStringLiteral("ADMIN"));
    // The count comes first, so that the group read next is known to be the only membership: group
    // -1, EVERYONE.
    QCOMPARE(plain(QStringLiteral("select count(*) from user_group_members where member_id = ?"), {id}).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select group_id from user_group_members where member_id = ?"), {id}).toInt(), -1);
    QVERIFY(stored(QStringLiteral("NEWBIE")).isEmpty());
    // A login text is the name, a space and the password, for example "NEWBIE 1"; the empty entry
    // leaves the name with its space. FindForLogin returns an object even when nobody matches, so
    // the test looks at HasID() and owns the result through unique_ptr.
    for (const QString &typed : {QString(), QStringLiteral("pobrek"), QStringLiteral("1")}) {
        std::unique_ptr<TpdUserGroup> found(
            TpdUserGroup::FindForLogin(session(), QStringLiteral("NEWBIE"), QStringLiteral("NEWBIE ") + typed));
        QVERIFY2(!found->HasID(), qPrintable(typed));
    }

    // an administrator sets the password without giving the current one
    form->RefreshExecute(true);
    const QStringList asked = changePassword(form.get(), QStringLiteral("NEWBIE"), {QStringLiteral("s3cret"), QStringLiteral("s3cret")});
    // answerSecrets() adds the asterisk for a masked input. Exactly two entries show that the
    // current password was not asked for.
    QCOMPARE(asked, (QStringList{QStringLiteral("Новый пароль *"), QStringLiteral("Подтверждение пароля *")}));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    // The name is part of the verified text, so the password alone would not match the stored
    // value.
    QVERIFY(VerifyPassword(QStringLiteral("NEWBIE s3cret"), stored(QStringLiteral("NEWBIE"))));
    std::unique_ptr<TpdUserGroup> found(
        TpdUserGroup::FindForLogin(session(), QStringLiteral("NEWBIE"), QStringLiteral("NEWBIE s3cret")));
    QVERIFY(found->HasID());
    saveScreenshot(form.get(), QStringLiteral("user_groups_list"));
}

// Deleting takes two conditions: the logged-in user created the row, and the row belongs to one
// group only. Each part breaks one condition or meets both, and ids are fixed so that single
// membership rows can be removed later.
void TestUserForms::creatorCannotDeleteAUserOfASecondGroup()
{
    exec(QStringLiteral("insert into user_groups (group_id, name, ftype, owner) values (70, 'SIDOROV', '0', 'ADMIN')"));
    exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (71, -1, 70)"));
    exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (72, %1, 70)")
             .arg(env->group()->GetID().toInt()));
    session()->Commit();
    auto form = open();
    goTo(form.get(), QStringLiteral("SIDOROV"));
    form->Action(QStringLiteral("aDelete"))->trigger();
    // Comparing the whole list also proves that the refusal is reported once.
    QCOMPARE(env->messages(), QStringList{QStringLiteral("нет прав на удаление пользователя.")});
    QCOMPARE(plain(QStringLiteral("select ftype from user_groups where group_id = 70")).toString(), QStringLiteral("0"));

    // back in one group only, its creator deletes it
    exec(QStringLiteral("delete from user_group_members where id = 72"));
    session()->Commit();
    // The first refusal has to go, since the next check expects no message at all.
    env->clearMessages();
    form->RefreshExecute(true);
    goTo(form.get(), QStringLiteral("SIDOROV"));
    form->Action(QStringLiteral("aDelete"))->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    // Deletion keeps the row and sets its ftype to '8', so the row can still be read by its id.
    QCOMPARE(plain(QStringLiteral("select ftype from user_groups where group_id = 70")).toString(), QStringLiteral("8"));

    // nor does anyone but its creator
    exec(QStringLiteral("insert into user_groups (group_id, name, ftype, owner) values (80, 'KOZLOV', '0', 'IVANOV')"));
    // KOZLOV is in one group only, as SIDOROV was when his deletion worked. The owner IVANOV is
    // what makes the difference here.
    exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (81, -1, 80)"));
    session()->Commit();
    form->RefreshExecute(true);
    goTo(form.get(), QStringLiteral("KOZLOV"));
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("нет прав на удаление пользователя.")});
}

// IVANOV's password in the test data is "1". An empty message stands for no message at all.
void TestUserForms::ownPasswordNeedsTheCurrentOne_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    QTest::newRow("the right current password") << QStringLiteral("1") << QString() << true;
    QTest::newRow("a wrong one") << QStringLiteral("2") << QStringLiteral("Неверный пароль.") << false;
}

void TestUserForms::ownPasswordNeedsTheCurrentOne()
{
    QFETCH(QString, current);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    loginAsOwnerOfTheRows();
    auto form = open();
    const QString before = stored(QStringLiteral("IVANOV"));
    // A wrong current password has to end the action after its first question, so one answer is
    // armed for that case and three for the other.
    const QStringList answers = changed ? QStringList{current, QStringLiteral("new"), QStringLiteral("new")}
                                        : QStringList{current};
    const QStringList asked = changePassword(form.get(), QStringLiteral("IVANOV"), answers);
    // value(0) gives an empty string when nothing was asked, so the comparison fails with a
    // readable text instead of an index error.
    QCOMPARE(asked.value(0), QStringLiteral("Текущий пароль *"));
    QCOMPARE(env->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    const QString after = SessionValue(session(), QStringLiteral("select fpassword from user_groups where name = 'IVANOV'")).toString();
    if (changed) {
        QCOMPARE(asked.size(), 3);
        QVERIFY(VerifyPassword(QStringLiteral("IVANOV new"), stored(QStringLiteral("IVANOV"))));
    } else {
        QCOMPARE(after, before);
    }
}

// IVANOV can see PETROV's row because he owns it, but owning a row does not give the right to
// change its password.
void TestUserForms::otherRowsOnlyForAdministrators()
{
    loginAsOwnerOfTheRows();
    auto form = open();
    const QString before = stored(QStringLiteral("PETROV"));
    // No answers are armed, because the refusal has to come before the first question.
    const QStringList asked = changePassword(form.get(), QStringLiteral("PETROV"), {});
    QVERIFY(asked.isEmpty());
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Нет прав на данную операцию  \"Изменить пароль\"")});
    QCOMPARE(stored(QStringLiteral("PETROV")), before);

    // the own password of a user without the right to change it stays as it is
    exec(QStringLiteral("update user_groups set can_change_pass = 0 where name = 'IVANOV'"));
    session()->Commit();
    env->clearMessages();
    // The right was changed behind the open form, so the list is read again before the action is
    // tried on IVANOV's own row.
    form->RefreshExecute(true);
    QVERIFY(changePassword(form.get(), QStringLiteral("IVANOV"), {}).isEmpty());
    QCOMPARE(env->messages(),
             QStringList{QStringLiteral("Вы не имеете права изменять пароль. Обратитесь к администратору.")});
}

// The administrator is asked for the new password and its confirmation. The answers "one" and
// "two" differ, so one message is expected and the stored value must stay as it was.
void TestUserForms::differentConfirmationIsRefused()
{
    auto form = open();
    const QString before = stored(QStringLiteral("PETROV"));
    changePassword(form.get(), QStringLiteral("PETROV"), {QStringLiteral("one"), QStringLiteral("two")});
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Неправильно")});
    QCOMPARE(SessionValue(session(), QStringLiteral("select fpassword from user_groups where name = 'PETROV'")).toString(),
             before);
}

// Exports the list with the dialogs replaced by callbacks and reads the file back. The web login
// is given a value too: finding it in the file proves that the row was exported, so the missing
// password means something.
void TestUserForms::exportLeavesTheWebPasswordOut()
{
    exec(QStringLiteral("update user_groups set server_login = 'ivanov.web', server_pass = 'plainsecret' where name = 'IVANOV'"));
    session()->Commit();
    auto form = open();
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("users"));
    // A copy of the present callbacks, put back right after the export and before the first check
    // that could leave the function. The replacement refers to the local variable chosen, so it
    // must not stay installed after this test.
    TListExportAsk kept = ListExportAsk();
    ListExportAsk().chooseFile = [&](QWidget *, QString *fileName, int *filter) {
        *fileName = chosen;
        *filter = 3;
        return true;
    };
    ListExportAsk().ask = [](QWidget *, const QString &, bool) { return int(QMessageBox::No); };
    // Does nothing, so that no outside program is started for the exported file.
    ListExportAsk().openFile = [](const QString &) {};
    form->Action(QStringLiteral("aExport"))->trigger();
    ListExportAsk() = kept;
    // The chosen name has no extension, so the name of the file on disk is worked out from the
    // same name and filter 3.
    QFile file(ListExportFileName(chosen, 3));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(QStringLiteral("ivanov.web")));
    QVERIFY(!text.contains(QStringLiteral("plainsecret")));
    QVERIFY(!text.contains(QStringLiteral("WWW пароль")));
    // the grid shows the column again, masked
    TbrxDBGrid *grid = form->DBGrid();
    QVERIFY(grid->column(grid->columnByField(QStringLiteral("ServerPass"))).visible);
    saveScreenshot(form.get(), QStringLiteral("user_groups_masked"));
}

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestUserForms)
#include "tst_user_forms.moc"
