// The login dialogs and the main window, driven through their widgets on a real demo database.
#include <shell/form_internal_login.h>
#include <shell/main_form.h>
#include <shell/zelmar_init.h>

#include <core/fbsql/fbdriver.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/window_host.h>
#include <testing/widget_test.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {

// Answers the next message box with the button and keeps its text.
void answerBox(QString *text, QMessageBox::StandardButton button)
{
    answerModal([text, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        *text = box->text();
        box->button(button)->click();
    });
}

void clickButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>()->button(which)->click();
}

} // namespace

class ShellWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PasswordHashIterations() = 1000;
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.path() + u'/';
        RegisterSysClasses();
        const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
        const QString db = TZelmarInit::DemoDatabasePath(folder);
        TZelmarInit::CreateDemoDatabase(db, QString(), keys);
        m_session = TZelmarInit::OpenSession(db, keys);
        // Without a key file the shipped log-in values reach the session.
        auto *sd = qobject_cast<TSDSession *>(m_session);
        QVERIFY(sd);
        QCOMPARE(sd->ConnectParam(QStringLiteral("USER NAME")), QStringLiteral("B41A09C2F7D0"));
        QCOMPARE(sd->ConnectParam(QStringLiteral("PASSWORD")), QStringLiteral("9A0E5B71"));
        TZelmarInit::SetAdminPassword(m_session, QStringLiteral("Admin"));
    }

    void cleanupTestCase()
    {
        FreeSQLFactories();
        PasswordHashIterations() = DefaultPasswordHashIterations;
    }

    void loginDialogRefusesAWrongPasswordAndAcceptsTheRightOne()
    {
        TFormInternalLogin dialog(m_session);
        dialog.show();
        QTest::keyClicks(dialog.UserEdit(), QStringLiteral("administrator"));
        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("wrong"));
        saveScreenshot(&dialog, QStringLiteral("shell_login_dialog"));
        QString message;
        answerBox(&message, QMessageBox::Ok);
        clickButton(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(message, QStringLiteral("Имя пользователя или пароль введены неправильно. Повторите еще раз"));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.PasswordEdit()->text().isEmpty());

        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("Admin"));
        clickButton(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.User());
        QCOMPARE(dialog.User()->Name(), QStringLiteral("ADMINISTRATOR"));
        delete dialog.User();
    }

    void cancelAsksWhetherToQuit()
    {
        TFormInternalLogin dialog(m_session);
        dialog.show();
        QString question;
        answerBox(&question, QMessageBox::No);
        clickButton(&dialog, QDialogButtonBox::Cancel);
        QCOMPARE(question, QStringLiteral("Выйти из программы?"));
        QVERIFY(dialog.isVisible());
        answerBox(&question, QMessageBox::Yes);
        clickButton(&dialog, QDialogButtonBox::Cancel);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.User());
    }

    void adminPasswordMustBeTypedTwiceTheSame()
    {
        TFormAdminPassword dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Пароль администратора"));
        QString message;
        answerBox(&message, QMessageBox::Ok);
        clickButton(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(message, QStringLiteral("Пароль не может быть пустым"));
        QTest::keyClicks(dialog.FirstEdit(), QStringLiteral("abc"));
        QTest::keyClicks(dialog.SecondEdit(), QStringLiteral("abd"));
        saveScreenshot(&dialog, QStringLiteral("shell_admin_password"));
        answerBox(&message, QMessageBox::Ok);
        clickButton(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(message, QStringLiteral("Пароли не совпадают"));
        QVERIFY(dialog.isVisible());
        dialog.SecondEdit()->clear();
        QTest::keyClicks(dialog.SecondEdit(), QStringLiteral("abc"));
        clickButton(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Password(), QStringLiteral("abc"));
    }

    void mainWindowHostsFormsAndAsksBeforeClosing()
    {
        {
            TMainForm form;
            QCOMPARE(WindowHostMainWindow(), &form);
            QCOMPARE(WindowHostArea(), form.Area());
            form.SetStatusText(QStringLiteral("Пользователь: ADMINISTRATOR"));
            form.resize(800, 500);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            saveScreenshot(&form, QStringLiteral("shell_main_window"));
            QString question;
            answerBox(&question, QMessageBox::No);
            QVERIFY(!form.close());
            QCOMPARE(question, QStringLiteral("Выйти из программы?"));
            QVERIFY(form.isVisible());
            answerBox(&question, QMessageBox::Yes);
            QVERIFY(form.close());
        }
        QVERIFY(!WindowHostMainWindow());
    }

private:
    QTemporaryDir m_dir;
    TDMSession *m_session = nullptr;
};

QTEST_MAIN(ShellWindowsTest)
#include "test_shell_windows.moc"
