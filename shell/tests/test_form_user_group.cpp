// The users-and-groups window, its properties dialog and the chooser, driven through their
// widgets on a real demo database.
#include "admin_test_db.h"

#include <shell/form_change_password.h>
#include <shell/form_user_group.h>
#include <shell/form_tree_rights.h>
#include <shell/form_user_group_select.h>
#include <shell/main_form.h>
#include <shell/task_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>
#include <forms/base/form_base.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {

// Reads the first column of the top-level items in the order shown, so a comparison with a fixed
// list also checks the order unless the caller sorts it.
QStringList userGroupNames(QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

// Looks among the top-level items for the exact text in the first column and returns nullptr when
// there is none. Several tests use the result directly, so there the name has to be in the list.
QTreeWidgetItem *userGroupItem(QTreeWidget *list, const QString &name)
{
    const QList<QTreeWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Presses OK of the properties dialog as the user does: OK has the focus (Enter elsewhere only
// moves on).
void pressDetailOK(TFormUserGroupDetail *dialog)
{
    dialog->activateWindow();
    // A window that does not become active within two seconds leads to a warning, not a failure.
    // The click is tried anyway, and the caller's checks decide.
    if (!QTest::qWaitForWindowActive(dialog, 2000))
        qWarning("the properties dialog did not become active");
    dialog->btnOK->setFocus();
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
}

// Answers the next properties dialog with the step.
void answerDetail(std::function<void(TFormUserGroupDetail *)> step)
{
    // Call this before the action that opens the dialog, since that action does not return until
    // the dialog is closed. The step is copied into the answer, but the variables it captures by
    // reference belong to the test and must still exist when the dialog appears.
    answerModal([step](QWidget *modal) {
        auto *dialog = qobject_cast<TFormUserGroupDetail *>(modal);
        // Some other modal window is closed at once, so the test goes on to fail on its own checks
        // instead of waiting inside that window.
        if (!dialog) {
            modal->close();
            return;
        }
        step(dialog);
        // Whatever the step leaves open is cancelled. This also covers a failed check inside the
        // step, which returns from the step alone and would otherwise leave the dialog waiting.
        if (dialog->isVisible())
            dialog->btnCancel->click();
    });
}

// Answers the next message box, keeping its title and text.
void answerUserGroupBox(QString *title, QString *text)
{
    // The two strings are written while the box is open, so they must outlive it. If no box comes,
    // they keep their old values.
    answerModal([title, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        *title = box->windowTitle();
        *text = box->text();
        // Takes for granted that the box has an Ok button; button() returns null for one that is
        // missing.
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

// Tests share one database and mostly work in the same pattern: queue an answer for the next modal
// dialog, trigger the action that opens it, then check messages and stored rows. Many of them read
// the tables after a Cancel or a rollback, because that is what tells committed changes from
// pending ones. Tests that change the shared groups put them back before the next one.
class FormUserGroupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        // GA contains GB, GB contains the user U1.
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype, description) values (30, 'GA', '1', 'A')"));
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype, description) values (31, 'GB', '1', 'B')"));
        // U1 is stored without a password. He gets one in
        // administratorSetsPasswordWithoutCurrent().
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype, description, can_change_pass) "
                                 "values (32, 'U1', '0', 'Первый', 1)"));
        // In a membership row group_id is the container and member_id what it contains, so this
        // one puts GB into GA.
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (30, 30, 31)"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (31, 31, 32)"));
        // Group -1 is EVERYONE. U1 has to be in it for membershipRules(), which tries to take him
        // out.
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (32, -1, 32)"));
        m_db.session->Commit();
        // User -3 is the administrator, under whom the tests run unless they log in as someone
        // else.
        m_db.LoginAs(-3);
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // Each question is answered with yes, so a confirmation before deleting does not stop a
        // test.
        m_oldAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    }

    void cleanupTestCase()
    {
        SetAskYesNoHandler(m_oldAsk);
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    // The login is repeated before every test and data row, because nonAdministratorSeesReadOnly()
    // leaves U1 logged in.
    void init()
    {
        m_messages.clear();
        m_db.LoginAs(-3);
    }

    // A new user: (password, confirmation, setting, login password, logs in).
    void newUser_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("loginWith");
        QTest::addColumn<bool>("works");
        // setting: 0 absent (shipped default), 1 emptied, 2 another value
        QTest::newRow("own password") << "secret" << 0 << "secret" << true;
        // An absent setting and an emptied one are different cases: absent falls back to the
        // shipped default, as here, while emptied gives no default at all.
        QTest::newRow("empty takes the shipped default") << "" << 0 << "pobrek" << true;
        QTest::newRow("empty takes the installation's value") << "" << 2 << "welcome" << true;
        // This row and the next belong together. With the setting emptied and no password typed,
        // the new user can log in neither with the shipped default nor with an empty password.
        QTest::newRow("setting emptied: no password") << "" << 1 << "pobrek" << false;
        QTest::newRow("setting emptied: not with empty either") << "" << 1 << "" << false;
    }

    void newUser()
    {
        QFETCH(QString, password);
        QFETCH(int, setting);
        QFETCH(QString, loginWith);
        QFETCH(bool, works);
        {
            // Brings the setting back to absent, whatever the previous row stored; remove() drops
            // the whole Users group. The braces matter: the destructor of QSettings writes the
            // change out before the setting is stored anew below.
            QSettings ini(m_db.Folder() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
            ini.remove(QStringLiteral("Users"));
        }
        if (setting == 1)
            SetNewUserDefaultPassword(QString());
        if (setting == 2)
            SetNewUserDefaultPassword(QStringLiteral("welcome"));
        if (setting == 2) {
            // Stored through the secrets store, never in the clear.
            QSettings ini(m_db.Folder() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
            QVERIFY(ini.value(QStringLiteral("Users/NewUserPassword")).toString().startsWith(QStringLiteral("enc1:")));
        }
        // Takes eight characters of the row's tag and adds a serial number: "own password" gives
        // NEW_OWN_PASS1. Both rows starting with "empty takes" are cut to EMPTY_TA, so the number
        // is what keeps their names apart.
        const QString name = QStringLiteral("NEW_") + QString::fromLatin1(QTest::currentDataTag()).left(8).toUpper().replace(u' ', u'_') + QString::number(++m_serial);

        TFormUserGroupDetails window;
        window.show();
        // Queued ahead of trigger(), which comes back after the dialog has closed. The checks
        // further down therefore see the finished state.
        answerDetail([&](TFormUserGroupDetail *dialog) {
            QCOMPARE(dialog->edName->text(), QStringLiteral("New user"));
            // Tab 2 holds the members. It is hidden for a user and visible for a group, as
            // membershipRules() shows for GA.
            QVERIFY(!dialog->pgcMain->isTabVisible(2));
            // Already in EVERYONE.
            QCOMPARE(userGroupNames(dialog->lvGroups), QStringList{QStringLiteral("EVERYONE")});
            // The field comes filled with "New user", which would otherwise stay in front of the
            // typed name.
            dialog->edName->clear();
            // Typed in lower case but looked up in upper case afterwards, so the test also
            // requires the name to be stored in capitals.
            QTest::keyClicks(dialog->edName, name.toLower());
            QTest::keyClicks(dialog->edPassword, password);
            QTest::keyClicks(dialog->edPassword1, password);
            saveScreenshot(dialog, QStringLiteral("form_user_group_detail_new"));
            pressDetailOK(dialog);
            QVERIFY(!dialog->isVisible());
        });
        window.AddUser->trigger();
        QVERIFY(m_messages.isEmpty());
        QVERIFY(userGroupItem(window.AllUserGroupListView, name));
        // Exactly one membership is expected, so EVERYONE must be neither missing nor stored
        // twice.
        QCOMPARE(m_db.Rows(QStringLiteral("select g.name from user_group_members m join user_groups g on g.group_id = m.group_id "
                                          "join user_groups u on u.group_id = m.member_id where u.name = '")
                     + name + u'\''),
            QStringLiteral("EVERYONE"));
        // A refused login arrives as EFWError. The user object returned on success belongs to the
        // caller, hence the delete.
        bool logged = true;
        try {
            delete TZelmarInit::FindLoginUser(m_db.session, name, loginWith);
        } catch (const EFWError &) {
            logged = false;
        }
        QCOMPARE(logged, works);
    }

    // Refusals of the dialog: (what is typed, title, message by box, message shown, stays).
    void detailRefusals_data()
    {
        // A refusal can come in two ways: as a message box, checked by title and text, or through
        // the message handler, checked by message. The columns of the way not taken are empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password1");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<QString>("server1");
        QTest::addColumn<QString>("server2");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("message");
        // Each row has one thing wrong and the rest in order, so it is clear which check answered.
        // The next row, for instance, has equal passwords and differs just in the server ones.
        QTest::newRow("passwords differ") << "X1" << "a" << "b" << "" << ""
                                          << "Ошибка!" << "Пароль и его подтверждение не совпадают!" << "";
        QTest::newRow("server passwords differ") << "X2" << "a" << "a" << "s1" << "s2" << "" << ""
                                                 << "Пароль и подтверждение пароля логина на сервер не совпадают!";
        QTest::newRow("no name") << "" << "a" << "a" << "" << ""
                                 << "Ошибка сохранения" << "Не введено имя пользователя или группы" << "";
    }

    void detailRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password1);
        QFETCH(QString, password2);
        QFETCH(QString, server1);
        QFETCH(QString, server2);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxText);
        QFETCH(QString, message);
        const QString before = m_db.Rows(QStringLiteral("select count(*) from user_groups"));
        TFormUserGroupDetails window;
        window.show();
        QString title;
        QString text;
        // Starts as false, so a step that breaks off early, or a dialog that does not open, fails
        // the check below.
        bool stayed = false;
        answerDetail([&](TFormUserGroupDetail *dialog) {
            dialog->edName->clear();
            QTest::keyClicks(dialog->edName, name);
            QTest::keyClicks(dialog->edPassword, password1);
            QTest::keyClicks(dialog->edPassword1, password2);
            QTest::keyClicks(dialog->edServerPass, server1);
            QTest::keyClicks(dialog->edServerPassConfirm, server2);
            // The box opens during the click on OK, so its answer has to be queued first. It is
            // queued for the rows that expect a box, as otherwise it would be left over for some
            // later dialog.
            if (!boxText.isEmpty())
                answerUserGroupBox(&title, &text);
            pressDetailOK(dialog);
            // Has to be read inside the step, because answerDetail() cancels a dialog that is
            // still open right after it.
            stayed = dialog->isVisible();
        });
        window.AddUser->trigger();
        QVERIFY(stayed);
        // For the refusal that comes as a plain message no box was answered, and both strings are
        // still empty as expected.
        QCOMPARE(title, boxTitle);
        QCOMPARE(text, boxText);
        QCOMPARE(m_messages.join(u'|'), message);
        // Cancel after the refusal rolls the new row back.
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from user_groups")), before);
    }

    void addingUserWithoutEveryone()
    {
        // Type '8' marks a deleted group, the value that deleting() finds after a removal.
        // EVERYONE thus counts as missing for the length of this test.
        m_db.Exec(QStringLiteral("update user_groups set ftype = '8' where group_id = -1"));
        TFormUserGroupDetails window;
        window.show();
        // No answer is queued, since the refusal must come before the properties dialog opens.
        window.AddUser->trigger();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Ошибка. Нет группы EVERYONE")});
        // The change was not committed, so the rollback gives EVERYONE back to the tests that
        // follow.
        m_db.session->Rollback();
    }

    void membershipRules()
    {
        TFormUserGroupDetails window;
        window.show();
        saveScreenshot(&window, QStringLiteral("form_user_group_details"));
        // GA: its candidates for "Входит в" leave out GA, GB (its member), U1 and every user.
        window.AllUserGroupListView->setCurrentItem(userGroupItem(window.AllUserGroupListView, QStringLiteral("GA")));
        QStringList candidates;
        // GA already contains GB, so putting GA into GB would close a circle. That is why GB may
        // not be offered here.
        answerDetail([&](TFormUserGroupDetail *dialog) {
            QVERIFY(dialog->pgcMain->isTabVisible(2));
            QCOMPARE(userGroupNames(dialog->lvMembers), QStringList{QStringLiteral("GB")});
            // The chooser opens inside the click on btGroupsAdd, on top of the properties dialog,
            // so its answer is queued before that click.
            answerModal([&](QWidget *modal) {
                auto *chooser = qobject_cast<TFormUserGroupSelect *>(modal);
                QVERIFY(chooser);
                candidates = userGroupNames(chooser->lvCandidates);
                saveScreenshot(chooser, QStringLiteral("form_user_group_select"));
                chooser->btCancel->click();
            });
            dialog->btGroupsAdd->click();
        });
        window.Properties->trigger();
        // Sorted on both sides, because the test is about which groups are offered and not about
        // their order.
        candidates.sort();
        // The other groups are candidates, the demo database's operators and registrar groups among them.
        QCOMPARE(candidates,
                 (QStringList{QStringLiteral("ADMINISTRATORS"), QStringLiteral("EVERYONE"), QStringLiteral("FRADMINISTRATORS"),
                              QStringLiteral("FRPOWERUSERS"), QStringLiteral("OPERATORS")}));

        // U1 cannot leave EVERYONE; leaving GB through the list works and is written at once.
        window.AllUserGroupListView->setCurrentItem(userGroupItem(window.AllUserGroupListView, QStringLiteral("U1")));
        // Filled while the dialog is still open. Comparing it with the same query after Cancel
        // shows that the removal was written at once but not committed.
        QString stored;
        answerDetail([&](TFormUserGroupDetail *dialog) {
            dialog->pgcMain->setCurrentIndex(1);
            // Starts from an empty selection, so the delete button works on exactly the two groups
            // picked below.
            dialog->lvGroups->clearSelection();
            // One group that may not be left and one that may are removed in a single click.
            // EVERYONE brings the message and stays, and that must not keep GB from being removed.
            userGroupItem(dialog->lvGroups, QStringLiteral("EVERYONE"))->setSelected(true);
            userGroupItem(dialog->lvGroups, QStringLiteral("GB"))->setSelected(true);
            dialog->btGroupsDel->click();
            QCOMPARE(userGroupNames(dialog->lvGroups), QStringList{QStringLiteral("EVERYONE")});
            stored = m_db.Rows(QStringLiteral("select cast(group_id as integer) from user_group_members where member_id = 32 order by group_id"));
            dialog->btnCancel->click();
        });
        window.Properties->trigger();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Нельзя исключать из группы EVERYONE")});
        QCOMPARE(stored, QStringLiteral("-1"));
        // Cancel rolled the removal back.
        QCOMPARE(m_db.Rows(QStringLiteral("select cast(group_id as integer) from user_group_members where member_id = 32 order by group_id")),
            QStringLiteral("-1 31"));

        // GB put into a new group through the chooser, then Cancel of the new group: nothing stays.
        const QString groupsBefore = m_db.Rows(QStringLiteral("select count(*) from user_groups"));
        const QString membersBefore = m_db.Rows(QStringLiteral("select count(*) from user_group_members"));
        answerDetail([&](TFormUserGroupDetail *dialog) {
            QCOMPARE(dialog->edName->text(), QStringLiteral("New group"));
            dialog->pgcMain->setCurrentIndex(2);
            answerModal([&](QWidget *modal) {
                auto *chooser = qobject_cast<TFormUserGroupSelect *>(modal);
                QVERIFY(chooser);
                userGroupItem(chooser->lvCandidates, QStringLiteral("U1"))->setSelected(true);
                // Choosing takes two steps: Add takes over the selected candidate, OK accepts the
                // result.
                chooser->btAdd->click();
                chooser->btOK->click();
            });
            dialog->btMembersAdd->click();
            // Shows that the member did arrive in the dialog, so the unchanged counts below are
            // the work of Cancel and not of a chooser that did nothing.
            QCOMPARE(userGroupNames(dialog->lvMembers), QStringList{QStringLiteral("U1")});
            dialog->btnCancel->click();
        });
        window.AddGroup->trigger();
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from user_groups")), groupsBefore);
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from user_group_members")), membersBefore);
    }

    // Apply saves and commits at once and leaves the dialog open; OK reads "Закрыть" until
    // something changes; OK without a change closes like Cancel, Cancel after an Apply keeps it.
    void applyAndOk()
    {
        TFormUserGroupDetails window;
        window.show();
        window.AllUserGroupListView->setCurrentItem(userGroupItem(window.AllUserGroupListView, QStringLiteral("GB")));
        bool stayed = false;
        QString applied;
        answerDetail([&](TFormUserGroupDetail *dialog) {
            // With nothing changed there is nothing to apply, and the main button reads as a plain
            // close. Both must switch as soon as text is typed, and switch back after Apply.
            QVERIFY(!dialog->btnApply->isEnabled());
            QCOMPARE(dialog->btnOK->text(), QStringLiteral("Закрыть"));
            QCOMPARE(dialog->pgcMain->tabText(0), QStringLiteral("Главное"));
            QCOMPARE(dialog->lblMain->text(), QStringLiteral("GB"));
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog, 2000));
            dialog->edDescription->setFocus();
            // Selecting the old text makes the typed text replace it and not add to it.
            dialog->edDescription->selectAll();
            QTest::keyClicks(dialog->edDescription, QStringLiteral("Second"));
            QVERIFY(dialog->btnApply->isEnabled());
            QCOMPARE(dialog->btnOK->text(), QStringLiteral("&OK"));
            // Enter in the field moves on and does not close
            QTest::keyClick(dialog->edDescription, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            saveScreenshot(dialog, QStringLiteral("form_user_group_detail_modified"));
            QTest::mouseClick(dialog->btnApply, Qt::LeftButton);
            stayed = dialog->isVisible();
            QVERIFY(!dialog->btnApply->isEnabled());
            QCOMPARE(dialog->btnOK->text(), QStringLiteral("Закрыть"));
            applied = m_db.Rows(QStringLiteral("select description from user_groups where group_id = 31"));
            // Cancel rolls back what is pending, so if Apply had saved without a commit, "Second"
            // would be gone in the query after the dialog.
            dialog->btnCancel->click();
        });
        window.Properties->trigger();
        QVERIFY(stayed);
        QCOMPARE(applied, QStringLiteral("Second"));
        // Cancel after the Apply keeps what was applied
        QCOMPARE(m_db.Rows(QStringLiteral("select description from user_groups where group_id = 31")),
                 QStringLiteral("Second"));

        // result is what ExecuteUserGroupDetail() returns: 1 after OK saved a change, 2 when
        // nothing was saved, which includes OK without a change. description is the text the
        // database must hold afterwards.
        struct Case
        {
            const char *name;
            bool change;
            bool viaOk;
            int result;
            const char *description;
        };
        // The order counts, as each case starts from what the last one left: "Second" comes from
        // the Apply above, the second case turns it into "Third", and the third must leave that
        // alone.
        const Case cases[] = {
            {"OK without a change", false, true, 2, "Second"},
            {"OK after a change", true, true, 1, "Third"},
            {"Cancel after a change", true, false, 2, "Third"},
        };
        for (const Case &c : cases) {
            TpdUserGroup *object = nullptr;
            // The lists are loaded again for each case, so the object starts from what the
            // database holds by then.
            std::unique_ptr<TpdUserGroupList> all(TpdUserGroupList::CreateActive(m_db.session));
            // CreateAll() hands back the general list type. The cast is valid because the last
            // argument names the very list class it is cast to.
            std::unique_ptr<TpdUserGroupMemberList> members(static_cast<TpdUserGroupMemberList *>(TPDList::CreateAll(
                m_db.session, &TpdUserGroupMember::staticMetaObject, &TpdUserGroupMemberList::staticMetaObject)));
            for (int i = 0; i < all->Count(); ++i)
                if (all->ItemAt(i)->GetID() == TObjectID::fromInt(31))
                    object = all->ItemAt(i);
            QVERIFY2(object, c.name);
            // The cancelled case types a text of its own. Had it typed the expected "Third", a
            // change saved by mistake would look just like one that was dropped.
            const QString typed = c.name == QLatin1String("Cancel after a change") ? QStringLiteral("Dropped")
                                                                                   : QString::fromUtf8(c.description);
            answerDetail([&](TFormUserGroupDetail *dialog) {
                if (c.change) {
                    dialog->edDescription->selectAll();
                    QTest::keyClicks(dialog->edDescription, typed);
                }
                if (c.viaOk)
                    pressDetailOK(dialog);
                else
                    dialog->btnCancel->click();
            });
            // Called directly and not through the window's action, because the test needs the
            // return value.
            const int result = ExecuteUserGroupDetail(true, object, true, true, members.get(), all.get(), &window);
            QVERIFY2(result == c.result, c.name);
            // Commits after Cancel too: a change left pending by mistake would be stored here, and
            // the check below would find "Dropped".
            m_db.session->Commit();
            QVERIFY2(m_db.Rows(QStringLiteral("select description from user_groups where group_id = 31"))
                         == QString::fromUtf8(c.description),
                     c.name);
        }
        // Apply and OK have changed GB for good, so the original description is written back and
        // committed.
        m_db.Exec(QStringLiteral("update user_groups set description = 'B' where group_id = 31"));
        m_db.session->Commit();
    }

    void deleting()
    {
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (40, 'GONE', '0')"));
        // GONE is a member of EVERYONE and of GA, so its removal has to clear two membership rows.
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (40, -1, 40)"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (41, 30, 40)"));
        m_db.Exec(QStringLiteral("insert into constants (id, kod, user_id, fvalue) values (40, 'K', 40, 'v')"));
        // Same code, but another user's. It must survive, while row 40 goes with its user.
        m_db.Exec(QStringLiteral("insert into constants (id, kod, user_id, fvalue) values (41, 'K', -3, 'w')"));
        m_db.Exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                                 "values (40, 40, -1, '1', '0', '0')"));
        // The two additional rights hang on GONE in different ways. Row 40 belongs to GONE's own
        // rights row but names EVERYONE; row 41 below names GONE but belongs to another rights
        // row. Both have to go.
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) "
                                 "values (40, 40, -1, '1', '1')"));
        m_db.Exec(QStringLiteral("insert into tree_rights_add (id, parent_id, group_id, r, w) "
                                 "values (41, -1, 40, '1', '0')"));
        m_db.session->Commit();
        TFormUserGroupDetails window;
        window.show();
        window.AllUserGroupListView->clearSelection();
        // Two system entries are selected together with one that may be deleted. One message
        // covers both refusals, and GONE is deleted all the same.
        for (const QString &name : {QStringLiteral("EVERYONE"), QStringLiteral("ADMINISTRATOR"), QStringLiteral("GONE")})
            userGroupItem(window.AllUserGroupListView, name)->setSelected(true);
        QTest::keyClick(window.AllUserGroupListView, Qt::Key_Delete);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Группы EVERYONE, ADMINISTRATORS и пользователь ADMINISTRATOR "
                                                        "являются системными и не могут быть удалены")});
        QVERIFY(!userGroupItem(window.AllUserGroupListView, QStringLiteral("GONE")));
        QVERIFY(userGroupItem(window.AllUserGroupListView, QStringLiteral("EVERYONE")));
        // Throws away anything still pending, so the queries below see just what the deletion
        // committed by itself.
        m_db.session->Rollback();
        // The user's row is kept and marked with type '8', unlike the rows that depend on it,
        // which are really removed.
        QCOMPARE(m_db.Rows(QStringLiteral("select ftype from user_groups where group_id = 40")), QStringLiteral("8"));
        QCOMPARE(m_db.Rows(QStringLiteral("select cast(id as integer) from constants where id in (40, 41)")), QStringLiteral("41"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree_rights where group_id = 40")), QStringLiteral("0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from tree_rights_add where id in (40, 41)")), QStringLiteral("0"));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from user_group_members where member_id = 40 or group_id = 40")),
            QStringLiteral("0"));
    }

    void administratorSetsPasswordWithoutCurrent()
    {
        TFormUserGroupDetails window;
        window.show();
        // A group has no password to change, so the action must be off for GA and come on when U1
        // is selected.
        window.AllUserGroupListView->setCurrentItem(userGroupItem(window.AllUserGroupListView, QStringLiteral("GA")));
        QVERIFY(!window.ChangePassword->isEnabled());
        window.AllUserGroupListView->setCurrentItem(userGroupItem(window.AllUserGroupListView, QStringLiteral("U1")));
        QVERIFY(window.ChangePassword->isEnabled());
        // Starts as true, so the check after the dialog also fails if the dialog does not appear.
        bool hadCurrent = true;
        answerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFormChangePassword *>(modal);
            QVERIFY(dialog);
            // The pointer is null when the dialog was built without a field for the current
            // password.
            hadCurrent = dialog->edCurrent != nullptr;
            QTest::keyClicks(dialog->edPassword, QStringLiteral("u1pass"));
            QTest::keyClicks(dialog->edPassword1, QStringLiteral("u1pass"));
            // The button is found by its object name, so renaming it there breaks this line at run
            // time and not at compile time.
            dialog->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        });
        window.ChangePassword->trigger();
        QVERIFY(!hadCurrent);
        // The login itself is the check: with a wrong password it would throw out of the test.
        delete TZelmarInit::FindLoginUser(m_db.session, QStringLiteral("U1"), QStringLiteral("u1pass"));
    }

    void nonAdministratorSeesReadOnly()
    {
        // U1 is an ordinary user. The login comes before the window is made; init() returns to the
        // administrator for the next test.
        m_db.LoginAs(32);
        TFormUserGroupDetails window;
        window.show();
        for (QAction *a : {window.AddUser, window.AddGroup, window.DeleteUserGroup, window.ChangePassword})
            QVERIFY(!a->isVisible());
        QVERIFY(window.Properties->isVisible());
        const QString before = m_db.Rows(QStringLiteral("select count(*) from user_groups"));
        // A hidden action is not enough, the key for adding must do nothing as well. No dialog is
        // expected, so no answer is queued.
        QTest::keyClick(window.AllUserGroupListView, Qt::Key_Insert);
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from user_groups")), before);
        window.AllUserGroupListView->setCurrentItem(userGroupItem(window.AllUserGroupListView, QStringLiteral("GB")));
        answerDetail([&](TFormUserGroupDetail *dialog) {
            QVERIFY(dialog->edDescription->isReadOnly());
            QVERIFY(!dialog->edCanChangePass->isEnabled());
            // The casts give the lists and buttons one common type, which the braced list needs
            // for the loop.
            for (QWidget *w : {static_cast<QWidget *>(dialog->lvGroups), static_cast<QWidget *>(dialog->lvMembers),
                     static_cast<QWidget *>(dialog->btGroupsAdd), static_cast<QWidget *>(dialog->btGroupsDel),
                     static_cast<QWidget *>(dialog->btMembersAdd), static_cast<QWidget *>(dialog->btMembersDel)})
                QVERIFY(!w->isEnabled());
            // The dialog is on screen at this point, so a false isVisible() means the name field
            // itself is hidden.
            QVERIFY(!dialog->edName->isVisible());
            QVERIFY(dialog->edServerPass->text().isEmpty());
            saveScreenshot(dialog, QStringLiteral("form_user_group_detail_readonly"));
        });
        window.Properties->trigger();
    }

    // The demo nodes open both windows from the task tree, and the rights window's "Пользователи"
    // opens the users window.
    void demoNodesOpenTheWindows()
    {
        TMainForm main;
        main.resize(1000, 700);
        main.show();
        // The tree has to be built before nodes can be looked up in it by number.
        main.TaskTree()->BuildTaskTree();
        QMdiArea *area = main.Area();
        // The users window is opened first and the rights window second. The code below relies on
        // that order when it takes the last subwindow as the rights window and closes the first.
        for (const auto &[num, cls] : {std::pair {6105, "TFormUserGroupDetails"}, std::pair {6119, "TFormZelmarTreeRights"}}) {
            TpdTree *node = FindTreeNodeByNum(num, QString());
            QVERIFY(node);
            QCOMPARE(node->ParentNode()->Name(), QStringLiteral("Администрирование"));
            TFormBase *form = OpenTreeForm(&main, node);
            QVERIFY(form);
            // Both sides are C strings; QCOMPARE compares their text and not their addresses.
            QCOMPARE(form->metaObject()->className(), cls);
        }
        QCOMPARE(area->subWindowList().size(), 2);
        auto *rights = qobject_cast<TFormZelmarTreeRights *>(area->subWindowList().last()->widget());
        QVERIFY(rights);
        area->subWindowList().first()->close();
        // A window removed with deleteLater() goes away when control returns to the event loop,
        // which does not happen inside a test function. Delivering these events by hand makes the
        // count below right.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area->subWindowList().size(), 1);
        // The users window has just been closed, so a count of two proves that the button opens a
        // new one and does not merely bring an old one to the front.
        rights->btUsers->click();
        QCOMPARE(area->subWindowList().size(), 2);
        saveScreenshot(&main, QStringLiteral("form_user_group_demo_nodes"));
    }

private:
    TAdminTestDb m_db;
    QStringList m_messages;
    TShowMessageHandler m_oldMessage;
    TAskYesNoHandler m_oldAsk;
    // Runs on over all rows of newUser() and is not reset by init(), because the users created
    // earlier may still be in the database.
    int m_serial = 0;
};

// The class with Q_OBJECT is declared in this source file, so the moc file has to be included
// after it for the test to link.
QTEST_MAIN(FormUserGroupTest)
#include "test_form_user_group.moc"
