// The about window, the change-password dialog and the user's own change of password, driven
// through their widgets on a real demo database.
#include "admin_test_db.h"

#include <shell/form_about.h>
#include <shell/form_change_password.h>
#include <shell/main_form.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {

// Types into the dialog's fields (current first when it has one) and presses the button.
void answerPasswordDialog(const QStringList &texts, const QString &button, QString *shot = nullptr)
{
    // Has to be called before the dialog opens, because opening it blocks the caller until it is
    // answered. The texts are captured by value, as the lambda runs after this function has
    // returned; the string behind shot must live until then.
    answerModal([texts, button, shot](QWidget *modal) {
        auto *dialog = qobject_cast<TFormChangePassword *>(modal);
        if (!dialog) {
            // Some other modal window is closed, so that the caller gets control back; shot then
            // stays empty.
            modal->close();
            return;
        }
        // The texts are matched by position, so a dialog without the current field takes two texts
        // and one with it takes three. Fields beyond the texts stay empty.
        QList<QLineEdit *> fields;
        if (dialog->edCurrent)
            fields << dialog->edCurrent;
        fields << dialog->edPassword << dialog->edPassword1;
        for (int i = 0; i < fields.size() && i < texts.size(); ++i)
            QTest::keyClicks(fields.at(i), texts.at(i));
        // The picture is taken before the click, which may close the dialog. ownChange also reads
        // a non-empty result as proof that the dialog appeared.
        if (shot)
            *shot = saveScreenshot(dialog, QStringLiteral("form_change_password"));
        dialog->findChild<QPushButton *>(button)->click();
    });
}

} // namespace

// Drives the about window and the password dialog by keys and clicks, then runs the user's own
// password change through the main window's menu command. Modal dialogs are answered by a handler
// set up just before the call that opens them. The database is shared by all tests, so ownChange
// first puts the passwords back to a known value and commits them, and afterwards proves the
// result by looking the user up with a password. Messages are collected in m_messages instead of
// being shown.
class FormAboutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        // The two users differ in can_change_pass: 20 may change the password, 21 may not. The
        // rows of ownChange choose between them by these ids.
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype, description, can_change_pass) "
                                 "values (20, 'PETROV', '0', 'Петров', 1)"));
        m_db.Exec(QStringLiteral("insert into user_groups (group_id, name, ftype, description, can_change_pass) "
                                 "values (21, 'SIDOROV', '0', 'Сидоров', 0)"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (20, -1, 20)"));
        m_db.Exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (21, -1, 21)"));
        // The administrator may change his password by his group alone.
        m_db.Exec(QStringLiteral("update user_groups set can_change_pass = 0 where group_id = -3"));
        m_db.session->Commit();
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
    }

    void cleanupTestCase()
    {
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    void init() { m_messages.clear(); }

    void aboutShowsVersionAndClosesOnAnyKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_A);
        // A modifier pressed alone gives no text, yet it has to close the window like a letter
        // does.
        QTest::newRow("shift alone") << int(Qt::Key_Shift);
        QTest::newRow("control alone") << int(Qt::Key_Control);
        // QDialog by itself rejects on Escape, while the test expects Accepted for this key as
        // well, so the window has to take the key before the base class does.
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }

    void aboutShowsVersionAndClosesOnAnyKey()
    {
        QFETCH(int, key);
        TFormAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.lblVersion->text(),
            QStringLiteral("Версия ") + TZelmarInit::GetVersion() + u'.' + TZelmarInit::GetBuild());
        QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
        saveScreenshot(&about, QStringLiteral("form_about"));
        QTest::keyClick(&about, Qt::Key(key));
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aboutMailLabelOpensMailtoAndMouseCloses()
    {
        QList<QUrl> opened;
        // The replaced opener records the address and reports success, so no mail program is
        // started by the test.
        TUrlOpener old = SetUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        TFormAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.lblMail, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:") + AboutEmail())});
        // A click on the mail label must not count as the click that closes the window; the next
        // click, on the window itself, does.
        QVERIFY(about.isVisible());
        QTest::mouseClick(&about, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        // The test's opener holds a reference to the local list, so it must not stay installed
        // after this function.
        SetUrlOpener(old);
    }

    void dialogMismatchStaysOpen()
    {
        TFormChangePassword dialog;
        dialog.show();
        QTest::keyClicks(dialog.edPassword, QStringLiteral("abc"));
        QTest::keyClicks(dialog.edPassword1, QStringLiteral("abd"));
        QString title;
        QString text;
        // The answer is prepared first because click() on btOK returns only after the box is
        // closed. That also keeps the captured references valid. A QVERIFY that fails in here
        // leaves just the lambda, so title and text are compared outside.
        answerModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        dialog.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        QCOMPARE(text, QStringLiteral("Пароль и его подтверждение не совпадают!"));
        QCOMPARE(title, QStringLiteral("Ошибка!"));
        QVERIFY(dialog.isVisible());
        // The plain dialog has no field for the current password; answerPasswordDialog relies on
        // this null pointer to choose the fields.
        QCOMPARE(dialog.edCurrent, nullptr);
    }

    void dialogAcceptsEmptyPasswordTwice()
    {
        // Starting from "x" shows that an accepted empty password is really written back, as an
        // untouched variable would not be empty.
        QString password = QStringLiteral("x");
        answerPasswordDialog({QString(), QString()}, QStringLiteral("btOK"));
        QCOMPARE(ExecuteChangePassword(password), 1);
        QVERIFY(password.isEmpty());
        // Two equal passwords would pass the check, so the 2 comes from the Cancel button and not
        // from a mismatch.
        answerPasswordDialog({QStringLiteral("a"), QStringLiteral("a")}, QStringLiteral("btCancel"));
        QCOMPARE(ExecuteChangePassword(password), 2);
    }

    // The own change of password: (user, current, new twice, message, login afterwards with).
    void ownChange_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("loginWith");
        QTest::addColumn<bool>("loginWorks");
        QTest::newRow("changed") << qint64(20) << "old" << "new1" << true << "" << "new1" << true;
        // Makes the same change as the first row but logs in with the old password, which must be
        // refused.
        QTest::newRow("old password stops working") << qint64(20) << "old" << "new1" << true << "" << "old" << false;
        QTest::newRow("wrong current") << qint64(20) << "bad" << "new1" << true << "Неверный пароль." << "old" << true;
        // The empty password is accepted without a message, but a login with an empty password
        // must fail afterwards.
        QTest::newRow("empty new leaves no password") << qint64(20) << "old" << "" << true << "" << "" << false;
        // The refusal comes before any dialog, and the old password keeps working.
        QTest::newRow("not allowed") << qint64(21) << "old" << "new1" << false
                                     << "Вы не имеете права изменять пароль. Обратитесь к администратору." << "old"
                                     << true;
        // initTestCase has cleared can_change_pass for this user, so the permission cannot come
        // from that flag.
        QTest::newRow("administrator always may") << qint64(-3) << "old" << "adm2" << true << "" << "adm2" << true;
    }

    void ownChange()
    {
        QFETCH(qint64, user);
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(bool, dialogShown);
        QFETCH(QString, message);
        QFETCH(QString, loginWith);
        QFETCH(bool, loginWorks);
        // Earlier rows change these passwords in the shared database, so all three users start
        // again from "old". The commit below keeps this from being undone by the rollback further
        // down.
        for (qint64 id : {qint64(20), qint64(21), qint64(-3)}) {
            auto *u = static_cast<TpdUserGroup *>(
                TPDObject::CreateById(&TpdUserGroup::staticMetaObject, m_db.session, TObjectID::fromInt(id)));
            StoreUserPassword(u, QStringLiteral("old"));
            delete u;
        }
        m_db.session->Commit();
        m_db.LoginAs(user);

        // Through the main window's command.
        TMainForm main;
        InstallAboutCommands(&main);
        QAction *change = main.findChild<QAction *>(QStringLiteral("actChangePassword"));
        QVERIFY(change);
        QMenu *file = main.menuBar()->actions().first()->menu();
        // after "Подключить базу данных", before "Настройка модуля" and "Выход"
        QCOMPARE(file->actions().indexOf(change) - 1,
            file->actions().indexOf(main.findChild<QAction *>(QStringLiteral("actChangeBD"))));
        // The exit entry just has to come later; other entries may stand between the two.
        QVERIFY(file->actions().indexOf(change)
            < file->actions().indexOf(main.findChild<QAction *>(QStringLiteral("actExit"))));
        QVERIFY(main.findChild<QAction *>(QStringLiteral("actAbout")));
        bool shown = false;
        QString shot;
        // No answer is prepared for the row in which the dialog must not open.
        if (dialogShown)
            answerPasswordDialog({current, newPassword, newPassword}, QStringLiteral("btOK"), &shot);
        change->trigger();
        shown = !shot.isEmpty();
        QCOMPARE(shown, dialogShown);
        QCOMPARE(m_messages.join(u'|'), message);
        // Drops whatever the command left uncommitted in this session, so the login below proves
        // that the new password was committed.
        m_db.session->Rollback();
        const QString name = ActiveUser()->Name();
        bool works = true;
        try {
            // The user found belongs to the caller and is deleted at once; a refused password
            // arrives as an EFWError.
            delete TZelmarInit::FindLoginUser(m_db.session, name, loginWith);
        } catch (const EFWError &) {
            works = false;
        }
        QCOMPARE(works, loginWorks);
    }

private:
    TAdminTestDb m_db;
    QStringList m_messages;
    TShowMessageHandler m_oldMessage;
};

QTEST_MAIN(FormAboutTest)
#include "test_form_about.moc"
