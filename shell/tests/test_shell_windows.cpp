// The login dialogs and the main window, driven through their widgets on a real demo database.
#include <shell/form_internal_login.h>
#include <shell/form_sql_err.h>
#include <shell/login_frames.h>
#include <shell/main_form.h>
#include <shell/shell_registration.h>
#include <shell/shell_hooks.h>
#include <shell/splash.h>
#include <shell/zelmar_init.h>

#include <QLabel>

#include <core/base/fw_exceptions.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/dmsession.h>
#include "shell_test_folder.h"

#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/form_base.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/param_dialogs.h>
#include <core/sql/sd_query.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/window_host.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {

// Answers the next message box with the button and keeps its text.
void answerBox(QString *text, QMessageBox::StandardButton button)
{
    // The handler must be in place before the step that opens the box, because a modal box holds
    // the caller until it is closed. The text pointer is copied into the handler, so the caller's
    // string has to outlive the box.
    answerModal([text, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Some other modal window is closed without touching the text, so the caller's comparison
        // fails instead of the run hanging on an open window.
        if (!box) {
            modal->close();
            return;
        }
        *text = box->text();
        // The text is taken first, since this click ends the box. The box must really offer the
        // button asked for.
        box->button(button)->click();
    });
}

// Presses a standard button of a dialog. The dialog needs a button box that holds this button, as
// neither lookup is checked for null.
void clickButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>()->button(which)->click();
}

} // namespace

// An InterBase frame whose second connection fails.
class TFailSecondFrame : public TFrameSDIBLogin
{
    Q_OBJECT
    Q_CLASSINFO("DatabaseKind", "TEST")
public:
    // Invokable, so that the frame can be created from its meta-object, which is all the login
    // test hands to RegisterLoginFrame.
    Q_INVOKABLE explicit TFailSecondFrame(QWidget *owner)
        : TFrameSDIBLogin(owner)
    { }
    // Lets the first session connect for real and throws for the second before the base class sees
    // it, which leaves the dialog with one connected and one unconnected session to clean up.
    void ConnectSession(TDMSession *session) override
    {
        made << session;
        // The session is appended before the count is read, so size 2 means the second call on
        // this frame.
        if (made.size() == 2)
            throw EFWError(QStringLiteral("Сервер не отвечает"));
        TFrameSDIBLogin::ConnectSession(session);
    }
    // Guarded pointers turn null when their session is deleted; the login test reads from them
    // that both were freed.
    QList<QPointer<TDMSession>> made;
};

// Qt Test runs the slots in the order of declaration, between initTestCase and cleanupTestCase.
// They share one folder and one demo database, so a test that writes an ini file there removes it
// again, and one that changes global handlers puts them back.
class ShellWindowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Builds what the other tests share: settings kept apart, registered classes and login frames,
    // and a demo database whose administrator has the password "Admin".
    void initTestCase()
    {
        // Set before the first password is stored below; cleanupTestCase puts the default back, as
        // this is a global value.
        PasswordHashIterations() = 1000;
        QVERIFY(m_dir.isValid());
        QVERIFY(m_config.isValid());
        // Where QSettings follows this variable, the user's settings land in the temporary
        // directory. It has to be set before the first settings are opened, and it keeps the last
        // user and the frames' values of the real account out of the comparisons.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // The slash at the end matters: file names are appended by plain concatenation, as in
        // m_folder + "zelmar3x.ini".
        const QString folder = m_dir.path() + u'/';
        m_folder = folder;
        TZelmarInit::FilePath() = folder;
        QVERIFY(UseProgramBundle(folder));
        RegisterSysClasses();
        // The connect sequence reads the settings of every library, as in the program.
        RegisterShellLibraries();
        // Supplies the two kinds the login dialog lists, INTERBASE at index 0 and ORACLE at index
        // 1.
        RegisterShellLoginFrames();
        const TZelmarKeys keys = TZelmarInit::ReadKeys(folder);
        const QString db = TZelmarInit::DemoDatabasePath(folder);
        m_db = db;
        TZelmarInit::CreateDemoDatabase(db, QString(), keys);
        m_session = TZelmarInit::OpenSession(db, keys);
        // Without a key file the shipped log-in values reach the session.
        auto *sd = qobject_cast<TSDSession *>(m_session);
        QVERIFY(sd);
        QCOMPARE(sd->ConnectParam(QStringLiteral("USER NAME")), QStringLiteral("B41A09C2F7D0"));
        QCOMPARE(sd->ConnectParam(QStringLiteral("PASSWORD")), QStringLiteral("9A0E5B71"));
        // The login tests type this password, so changing it here means changing it there too.
        TZelmarInit::SetAdminPassword(m_session, QStringLiteral("Admin"));
        // The set-up's own session goes before the tests begin; each login opens new ones on the
        // same file. The member is cleared so that it does not point to a released session.
        TZelmarInit::ReleaseSession(m_session);
        m_session = nullptr;
    }

    void cleanupTestCase()
    {
        FreeSysState();
        UnregisterShellLoginFrames();
        FreeSQLFactories();
        PasswordHashIterations() = DefaultPasswordHashIterations;
    }

    // "Введите пароль …" of a change of user: the typed password lands in its edit, typed where
    // the focus is as soon as the dialog shows.
    void thePasswordIsTypedIntoTheParameterDialogAtOnce()
    {
        QString focused;
        answerModal([&focused](QWidget *modal) {
            auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("edParam"));
            // Lets the event loop run for 50 ms, so that the dialog is shown and has settled its
            // focus before the focus is read.
            QTest::qWait(50);
            QWidget *focus = QApplication::focusWidget();
            focused = focus ? focus->objectName() : QStringLiteral("<none>");
            // The keys go to whatever widget has the focus, not straight to edParam. A dialog that
            // opens with the focus elsewhere therefore leaves the edit empty and is rejected
            // below.
            if (focus)
                QTest::keyClicks(focus, QStringLiteral("Kassir-2"));
            saveScreenshot(modal, QStringLiteral("shell_password_parameter_dialog"));
            // Both branches end the dialog, so a failure shows up in the comparisons after the
            // call and not as a hang. The queued call runs after this handler has returned.
            if (edit && edit->text() == QStringLiteral("Kassir-2"))
                QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        });
        QString typed;
        // Blocks until the handler above has ended the dialog; the typed text comes back through
        // the second argument.
        const int result = InputParameterValue(QStringLiteral("Введите пароль KASSIR"), typed, false, true);
        QCOMPARE(focused, QStringLiteral("edParam"));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(typed, QStringLiteral("Kassir-2"));
    }

    // Goes through one dialog with a wrong and then a right password, then through a second dialog
    // while the first login is alive, where a missing file and a failing second connection must
    // both leave that login as it was.
    void loginDialogConnectsThroughTheFrameAndLogsIn()
    {
        TFormInternalLogin dialog;
        dialog.show();
        // The password has the focus, and the kinds' combo box has no caption.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.PasswordEdit()));
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        for (const QLabel *label : labels)
            QVERIFY2(!label->isVisibleTo(&dialog) || label->text() != QStringLiteral("Тип базы"),
                "the caption of the database kinds is shown");
        QCOMPARE(dialog.KindCombo()->count(), 2);
        QCOMPARE(dialog.KindCombo()->itemText(0), QStringLiteral("INTERBASE"));
        QCOMPARE(dialog.KindCombo()->itemText(1), QStringLiteral("ORACLE"));
        auto *frame = qobject_cast<TFrameSDIBLogin *>(dialog.Frame());
        QVERIFY(frame);
        // No saved or preset server: the demo database is proposed.
        QCOMPARE(frame->ServerText(), m_db);
        QVERIFY(dialog.OkButton()->isEnabled());
        QTest::keyClicks(dialog.UserEdit(), QStringLiteral("administrator"));
        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("wrong"));
        saveScreenshot(&dialog, QStringLiteral("shell_login_dialog"));
        QString message;
        // Queued before the click, because the click does not return until the message box is
        // answered.
        answerBox(&message, QMessageBox::Ok);
        dialog.OkButton()->click();
        QCOMPARE(message,
            QStringLiteral("Имя пользователя или пароль введены неправильно. Повторите еще раз"));
        QVERIFY(dialog.isVisible());
        // The refused password is cleared, so the next keys give "Admin" and not "wrongAdmin".
        QVERIFY(dialog.PasswordEdit()->text().isEmpty());
        QVERIFY(!MainSession());

        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("Admin"));
        dialog.OkButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.User());
        // The name was typed in small letters; the user object carries it in capitals.
        QCOMPARE(dialog.User()->Name(), QStringLiteral("ADMINISTRATOR"));
        // One successful login produces two connected sessions, the main one and a second one that
        // carries the user's name.
        QVERIFY(MainSession() && MainSession()->Connected());
        QVERIFY(SecondSession() && SecondSession()->Connected());
        QCOMPARE(SecondSession()->UserName, QStringLiteral("ADMINISTRATOR"));

        // The next dialog proposes the last user; a failing second connection frees both new
        // sessions and keeps the login.
        TDMSession *kept = MainSession();
        // Created while the sessions of the first login are still open, so a failure here has
        // something to damage.
        TFormInternalLogin again;
        QCOMPARE(again.UserEdit()->text(), QStringLiteral("administrator"));
        auto *ib = qobject_cast<TFrameSDIBLogin *>(again.Frame());
        // Swaps the proposed server for a file that does not exist. The callback refers to this
        // particular frame, so it must be cleared before another frame takes over.
        again.BeforeConnect
            = [&](TFrameLogin *) { ib->SetServerText(m_folder + QStringLiteral("DB/none.fdb")); };
        QString label;
        // The label stays empty unless the window is the database error window, and any other
        // modal is closed as well, so the comparison below tells the two apart.
        answerModal([&label](QWidget *modal) {
            if (auto *err = qobject_cast<TFormSqlSDIBErr *>(modal))
                label = err->ErrorMessage()->text();
            modal->close();
        });
        QTest::keyClicks(again.PasswordEdit(), QStringLiteral("Admin"));
        again.show();
        again.OkButton()->click();
        // A missing file is no wrong password.
        QCOMPARE(label, QStringLiteral("Неизвестная ошибка"));
        QVERIFY(again.isVisible());
        // The same pointer as before: the failed attempt did not replace the main session.
        QCOMPARE(MainSession(), kept);

        // The dialog learns of the added kind through CreateLogins. It comes after the two
        // registered in initTestCase, hence index 2.
        RegisterLoginFrame(&TFailSecondFrame::staticMetaObject);
        again.CreateLogins();
        again.KindCombo()->setCurrentIndex(2);
        auto *failing = qobject_cast<TFailSecondFrame *>(again.Frame());
        QVERIFY(failing);
        failing->SetServerText(m_db);
        // The earlier callback would still write to the InterBase frame chosen before.
        again.BeforeConnect = nullptr;
        QTest::keyClicks(again.PasswordEdit(), QStringLiteral("Admin"));
        // Emptied so that the text compared below can come only from the new box and not from the
        // wrong password earlier.
        message.clear();
        answerBox(&message, QMessageBox::Ok);
        again.OkButton()->click();
        QCOMPARE(message, QStringLiteral("Сервер не отвечает"));
        // Two entries show that the first connection went through and the attempt failed at the
        // second, which is the case wanted here.
        QCOMPARE(failing->made.size(), 2);
        QVERIFY(failing->made.at(0).isNull());
        QVERIFY(failing->made.at(1).isNull());
        QCOMPARE(MainSession(), kept);
        QCOMPARE(LoggedUser()->Name(), QStringLiteral("ADMINISTRATOR"));
        // The dialog is moved off the test frame before its class is taken out of the registry.
        again.KindCombo()->setCurrentIndex(0);
        UnregisterLoginFrame(&TFailSecondFrame::staticMetaObject);
    }

    // Cancel leads to a question, not straight to closing: No keeps the dialog open, Yes rejects
    // it with no user set.
    void cancelAsksWhetherToQuit()
    {
        TFormInternalLogin dialog;
        dialog.show();
        QString question;
        answerBox(&question, QMessageBox::No);
        dialog.CancelButton()->click();
        QCOMPARE(question, QStringLiteral("Выйти из программы?"));
        QVERIFY(dialog.isVisible());
        answerBox(&question, QMessageBox::Yes);
        dialog.CancelButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.User());
    }

    void oracleFrameTakesThePresetsAndNeverKeepsThePassword()
    {
        {
            // The inner block closes the file, and so writes it out, before the dialog is created
            // and looks for its presets.
            QFile ini(m_folder + QStringLiteral("zelmar3x.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[IB]\nServerName=srv:zelmar\n[ORA]\nUserName=ZELMAR\nServerName=orcl\n");
        }
        TFormInternalLogin dialog;
        dialog.show();
        auto *ib = qobject_cast<TFrameSDIBLogin *>(dialog.Frame());
        QVERIFY(ib);
        // The preset takes the place of the demo database path that was proposed when no such file
        // existed.
        QCOMPARE(ib->ServerText(), QStringLiteral("srv:zelmar"));
        saveScreenshot(ib, QStringLiteral("shell_frame_interbase"));
        dialog.KindCombo()->setCurrentIndex(1);
        auto *ora = qobject_cast<TFrameSDORALogin *>(dialog.Frame());
        QVERIFY(ora);
        QCOMPARE(ora->UserEdit()->text(), QStringLiteral("ZELMAR"));
        QCOMPARE(ora->ServerEdit()->currentText(), QStringLiteral("orcl"));
        // No Password key: empty, even when one was typed before.
        QVERIFY(ora->PasswordEdit()->text().isEmpty());
        QTest::keyClicks(ora->PasswordEdit(), QStringLiteral("typed"));
        saveScreenshot(&dialog, QStringLiteral("shell_frame_oracle"));
        // Choosing the kind shown keeps the frame and what was typed.
        dialog.cbFactoryTypeChange();
        // The slot is called directly because a combo box sends no change signal when its current
        // index is set again. The same frame pointer and the kept text show that nothing was
        // rebuilt.
        QCOMPARE(dialog.Frame(), ora);
        QCOMPARE(ora->PasswordEdit()->text(), QStringLiteral("typed"));
        ora->SaveSettings();
        // The caller owns the returned store. It is opened after SaveSettings, to read what was
        // written.
        std::unique_ptr<QSettings> store(NewShellStore());
        QCOMPARE(store->value(ora->StorageGroup() + QStringLiteral("/edUserName.Text")).toString(),
            QStringLiteral("ZELMAR"));
        // The group is opened and not closed again, so keys read after this are relative to the
        // frame's group; the full path used above would no longer match.
        const QStringList keys = [&] {
            store->beginGroup(ora->StorageGroup());
            return store->allKeys();
        }();
        // Joining the keys makes this a substring search, so a key such as "edPassword.Text" would
        // be caught as well.
        QVERIFY(!keys.join(u' ').contains(QStringLiteral("Password")));
        dialog.KindCombo()->setCurrentIndex(0);
        // Later tests in the same folder would otherwise take these presets.
        QFile::remove(m_folder + QStringLiteral("zelmar3x.ini"));
    }

    void errorWindowShowsDetailsAndSpeaksEnglishWhenAsked()
    {
        // Russian first, then English, with a new window each time, as the language is read from
        // the file rewritten in each pass.
        for (const bool english : {false, true}) {
            QFile ini(m_folder + QStringLiteral("Settings.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(english ? "[Main]\nLocale=1033\n" : "[Main]\nLocale=1049\n");
            // Pushes the buffered text out first; a write after setFileTime would replace the time
            // set there. The passes use times two minutes and one minute back, so they differ by
            // about 60 seconds.
            ini.flush();
            // same size both times: a time of its own keeps QSettings from serving the cached copy
            QVERIFY(ini.setFileTime(QDateTime::currentDateTimeUtc().addSecs(english ? -60 : -120),
                QFileDevice::FileModificationTime));
            ini.close();
            TFormSqlSDIBErr dialog;
            dialog.ErrText()->setPlainText(QStringLiteral("violation of FOREIGN KEY constraint"));
            dialog.ErrorMessage()->setText(IBErrorLabel(EDatabaseError(QStringLiteral("x"), -530)));
            dialog.show();
            QCOMPARE(dialog.windowTitle(),
                english ? QStringLiteral("Database error") : QStringLiteral("Ошибка базы данных"));
            // The window has two heights: 116 with the details hidden and 308 with them shown. The
            // button switches between them and changes its own caption, and a second click has to
            // come back to exactly 116.
            QCOMPARE(dialog.height(), 116);
            QVERIFY(!dialog.ErrText()->isVisible());
            QCOMPARE(dialog.Details()->text(),
                english ? QStringLiteral("Details >>") : QStringLiteral("Подробно >>"));
            dialog.Details()->click();
            QCOMPARE(dialog.height(), 308);
            QVERIFY(dialog.ErrText()->isVisible());
            QCOMPARE(dialog.Details()->text(),
                english ? QStringLiteral("Hide <<") : QStringLiteral("Скрыть <<"));
            saveScreenshot(&dialog,
                english ? QStringLiteral("shell_db_error_english")
                        : QStringLiteral("shell_db_error"));
            dialog.Details()->click();
            QCOMPARE(dialog.height(), 116);
            dialog.Ok()->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // The settings file still asks for English at this point, so a frame created now has
            // English button captions.
            if (english) {
                TFrameSDIBLogin frame(nullptr);
                QCOMPARE(frame.SaveButton()->text(), QStringLiteral("Backup"));
                QCOMPARE(frame.RestoreButton()->text(), QStringLiteral("Restore"));
            }
        }
        QFile::remove(m_folder + QStringLiteral("Settings.ini"));
    }

    // Follows the messages of saving and restoring: a database that is not local is refused, a
    // restore needs an administrator's credentials, and both buttons are disabled once the main
    // window has been shown.
    void frameBacksUpAndRestoresOnlyAtStart()
    {
        TFrameSDIBLogin frame(nullptr);
        QVERIFY(frame.SaveButton()->isEnabled());
        QString info;
        // The messages go to a local string instead of a window. The handler refers to that local,
        // so the previous one is put back before the string goes out of scope.
        const TShowInfoHandler previous
            = SetShowInfoHandler([&info](const QString &t) { info = t; });
        frame.SetServerText(m_folder + QStringLiteral("nowhere/x.fdb"));
        frame.SaveTo(m_folder + QStringLiteral("b.zip"));
        QCOMPARE(info,
            QStringLiteral("Ошибка при сохранении. Операция сохранения/восстановления доступна "
                           "только в локальном режиме."));
        frame.SetServerText(m_db);
        // The same target file as in the refused attempt; only the server differs, now the local
        // demo database. The restores below read this archive.
        frame.SaveTo(m_folder + QStringLiteral("b.zip"));
        QCOMPARE(
            info, QStringLiteral("База сохранена в файл ") + m_folder + QStringLiteral("b.zip"));
        // No credentials have been supplied yet, so the restore is refused although the archive
        // exists.
        frame.RestoreFrom(m_folder + QStringLiteral("b.zip"));
        QCOMPARE(info,
            QStringLiteral(
                "Ошибка при восстановлении Восстановление базы доступно только администратору."));
        // The frame gets the name and password through this callback; with the administrator's
        // pair the same restore goes through.
        frame.Credentials
            = [] { return qMakePair(QStringLiteral("administrator"), QStringLiteral("Admin")); };
        frame.RestoreFrom(m_folder + QStringLiteral("b.zip"));
        QCOMPARE(info, QStringLiteral("База восстановлена ") + m_db);
        // After a restore a copy lies beside the database under its name with ".bak" added.
        QVERIFY(QFileInfo::exists(m_db + QStringLiteral(".bak")));
        // A network path becomes the host and the alias.
        frame.TakeChosenFile(QStringLiteral("\\\\fileserver\\share\\zelmar.gdb"));
        QCOMPARE(frame.ServerText(), QStringLiteral("fileserver:zelmar"));
        SetShowInfoHandler(previous);
        {
            // Made but not yet shown (the start-up's login): still allowed.
            TMainForm main;
            // The buttons' state is fixed as each frame is created here, so one frame is made
            // before show() and another after it.
            TFrameSDIBLogin before(nullptr);
            QVERIFY(before.SaveButton()->isEnabled());
            main.show();
            TFrameSDIBLogin later(nullptr);
            QVERIFY(!later.SaveButton()->isEnabled());
            QVERIFY(!later.RestoreButton()->isEnabled());
            // No answer to the closing question is queued here, so the window is closed by force.
            // The block then destroys it before the next test makes its own.
            main.ForceClose();
        }
    }

    // Three attempts on one dialog: both edits empty, "abc" against "abd", then equal. Each
    // refusal leaves the dialog open, and the password is read after the accepted one.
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
        // The first edit is left alone; the accepted "abc" relies on it still holding its text
        // after the refusal.
        dialog.SecondEdit()->clear();
        QTest::keyClicks(dialog.SecondEdit(), QStringLiteral("abc"));
        clickButton(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Password(), QStringLiteral("abc"));
    }

    // Without a count the status goes to the progress label and there is no wait. With a count it
    // goes to the caption, the progress text is emptied, and the call returns when the countdown
    // is over.
    void splashCountsDownAndItsButtonCutsTheWaitShort()
    {
        TfrmLoading splash;
        // Shortens a tick to 20 ms, so that the countdown of 3 takes about 60 ms.
        splash.TickMs = 20;
        splash.show();
        QCOMPARE(splash.size(), QSize(329, 104));
        QVERIFY(!splash.CloseButton()->isVisible());
        ShowSplashStatus(&splash, QStringLiteral("Загрузка личных настроек"));
        QCOMPARE(splash.Progress()->text(), QStringLiteral("Загрузка личных настроек"));
        saveScreenshot(&splash, QStringLiteral("shell_splash"));
        QStringList captions;
        // Called at each tick with the caption of that moment, so a count of 3 gives 3, 2 and 1,
        // and no entry for zero.
        splash.OnTick = [&captions](TfrmLoading *s) { captions << s->CloseButton()->text(); };
        ShowSplashStatus(&splash, QStringLiteral("Проверка подключения ФР"), 3);
        QCOMPARE(captions,
            (QStringList {QStringLiteral("Закрыть(3)"), QStringLiteral("Закрыть(2)"),
                QStringLiteral("Закрыть(1)")}));
        QCOMPARE(splash.Caption()->text(), QStringLiteral("Проверка подключения ФР"));
        QVERIFY(splash.Progress()->text().isEmpty());
        // A second countdown counts its full length; the button ends it.
        captions.clear();
        ShowSplashStatus(&splash, QStringLiteral("Запуск процедур таймера"), 2);
        QCOMPARE(captions.size(), 2);
        captions.clear();
        // Clicks the button from within the first tick. One recorded caption, "Закрыть(30)",
        // proves that the other 29 ticks were skipped.
        splash.OnTick = [&captions](TfrmLoading *s) {
            captions << s->CloseButton()->text();
            s->CloseButton()->click();
        };
        ShowSplashStatus(&splash, QStringLiteral("Запуск процедур таймера"), 30);
        QCOMPARE(captions, QStringList {QStringLiteral("Закрыть(30)")});
    }

    // Checks the order of the hooks on three paths: a cancelled login, a successful one, and
    // leaving through the tray. The list is cleared between stages, so each comparison covers what
    // was called since.
    void connectSequenceRunsTheHooksAndSetsTheUserKey()
    {
        struct TRecording : TShellHooks
        {
            // Not owned: the list belongs to the test and must live longer than the installed
            // hooks.
            QStringList *calls;
            explicit TRecording(QStringList *c)
                : calls(c)
            { }
            void BeforeConnect(TMainForm *) override { *calls << QStringLiteral("before"); }
            void AfterLogin(TMainForm *, TfrmLoading *) override
            {
                *calls << QStringLiteral("after");
            }
            void StartProcedures(TMainForm *) override { *calls << QStringLiteral("start"); }
            void SaveOpenForms(TMainForm *) override { *calls << QStringLiteral("save"); }
            void ExitProcedures(TMainForm *) override { *calls << QStringLiteral("exit"); }
        };
        QStringList calls;
        SetShellHooks(std::make_unique<TRecording>(&calls));
        // A guard that removes the hooks at the end of the test, including an early return from a
        // failed check. The address of the list serves merely as a non-null pointer, since
        // unique_ptr skips its deleter for null. Declared after the list, the guard runs before
        // the list is destroyed.
        const std::unique_ptr<void, void (*)(void *)> resetHooks(
            &calls, [](void *) { SetShellHooks(nullptr); });
        {
            // A cancelled login (the dialog has asked whether to quit) ends the program.
            TMainForm cancelled;
            // The callback stands for the login dialog, and false means cancelled. "before" has
            // run by then, "after" is left out, and the closing hooks "save" and "exit" follow at
            // once.
            QVERIFY(!cancelled.DoConnect([] { return false; }, nullptr));
            QVERIFY(cancelled.ClosingAccepted());
            QCOMPARE(calls, (QStringList {QStringLiteral("before"), QStringLiteral("save"), QStringLiteral("exit")}));
            calls.clear();
        }
        {
            TMainForm form;
            const QString db = m_db;
            QVERIFY(form.DoConnect(
                [db] {
                    TDMSession *s = TZelmarInit::OpenSession(db, TZelmarInit::ReadKeys(QString()));
                    TZelmarInit::Login(s, QStringLiteral("administrator"),
                        TSDIBObjectFactory::Instance(), QStringLiteral("Admin"));
                    return true;
                },
                nullptr));
            // "start" is still missing here, because the start procedures wait until the window is
            // shown.
            QCOMPARE(calls, (QStringList {QStringLiteral("before"), QStringLiteral("after")}));
            QCOMPARE(
                AppRegistryKey(), QStringLiteral("Software\\Marvint\\Зелмар 3\\ADMINISTRATOR"));
            calls.clear();
            form.show();
            QCOMPARE(calls, QStringList {QStringLiteral("start")});
            // "Выход" of the tray asks as well.
            QString question;
            answerBox(&question, QMessageBox::Yes);
            // The answer is queued first, as trigger() returns after the question has been closed.
            // Saving the open forms comes before the exit procedures.
            form.findChild<QAction *>(QStringLiteral("actTrayExit"))->trigger();
            QCOMPARE(question, QStringLiteral("Выйти из программы?"));
            QVERIFY(!form.isVisible());
            QVERIFY(form.ClosingAccepted());
            QCOMPARE(calls,
                (QStringList {
                    QStringLiteral("start"), QStringLiteral("save"), QStringLiteral("exit")}));
        }
        // Tested outside the block, when the window is destroyed: a main session may remain, but
        // not a connected one.
        QVERIFY(!MainSession() || !MainSession()->Connected());
    }

    // "Сменить пользователя" (Ctrl+L) lists the users in the users' book; Cancel asks whether to
    // quit and, answered No, offers the choice again; a chosen user logs in with his password.
    // Entering the chooser's grid appends no blank row.
    void changeOfUserChoosesFromTheUsersBook()
    {
        TMainForm form;
        const QString db = m_db;
        QVERIFY(form.DoConnect(
            [db] {
                TDMSession *s = TZelmarInit::OpenSession(db, TZelmarInit::ReadKeys(QString()));
                TZelmarInit::Login(s, QStringLiteral("administrator"), TSDIBObjectFactory::Instance(), QStringLiteral("Admin"));
                return true;
            },
            nullptr));
        form.resize(900, 600);
        form.show();
        // The key sequence sent below needs a window that is really on the screen, or the shortcut
        // may not fire.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.findChild<QAction *>(QStringLiteral("actConnect"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QStringList seen;
        QString question;
        QString asked;
        // The handlers nest in the order the windows appear: chooser, question, chooser again,
        // password. Each one queues the next before the step that opens it; queued later, the next
        // window would wait with nobody to answer it.
        answerModal([&](QWidget *modal) {
            auto *chooser = qobject_cast<TFormBaseDBGrid *>(modal);
            if (!chooser) {
                modal->close();
                return;
            }
            const int rows = chooser->RowCount();
            // Names that are not found are left out of the list, so the comparison at the end
            // shows which one is missing.
            for (const char *name : {"ADMINISTRATOR", "KASSIR", "AGENT"})
                if (chooser->LocateValue(QStringLiteral("Name"), QString::fromLatin1(name)))
                    seen << QString::fromLatin1(name);
            // Entering the grid is the step that could append a row. The events are processed
            // before counting again, and the difference in rows must be 0.
            chooser->DBGrid()->setFocus();
            QApplication::processEvents();
            seen << QString::number(chooser->RowCount() - rows);
            saveScreenshot(chooser, QStringLiteral("shell_users_chooser"));
            answerModal([&](QWidget *box) {
                answerModal([&](QWidget *again) {
                    auto *second = qobject_cast<TFormBaseDBGrid *>(again);
                    if (!second) {
                        again->close();
                        return;
                    }
                    QVERIFY(second->LocateValue(QStringLiteral("Name"), QStringLiteral("ADMINISTRATOR")));
                    answerModal([&](QWidget *password) {
                        // The title is kept because it names the user whose password is asked for,
                        // which shows that the chosen row reached the login.
                        asked = password->windowTitle();
                        if (auto *edit = password->findChild<QLineEdit *>())
                            edit->setText(QStringLiteral("Admin"));
                        if (auto *dialog = qobject_cast<QDialog *>(password))
                            dialog->accept();
                    });
                    second->btnOk()->click();
                });
                auto *closing = qobject_cast<QMessageBox *>(box);
                question = closing ? closing->text() : box->windowTitle();
                if (closing)
                    closing->button(QMessageBox::No)->click();
                else
                    box->close();
            });
            // Cancels the first chooser, which brings up the question handled above; the answer No
            // then opens the chooser again.
            chooser->reject();
        });
        QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(seen, (QStringList {QStringLiteral("ADMINISTRATOR"), QStringLiteral("KASSIR"), QStringLiteral("AGENT"),
                            QStringLiteral("0")}));
        QCOMPARE(question, QStringLiteral("Выйти из программы?"));
        QVERIFY(!form.ClosingAccepted());
        QVERIFY(asked.contains(QStringLiteral("ADMINISTRATOR")));
        QCOMPARE(LoggedUser()->Name(), QStringLiteral("ADMINISTRATOR"));

        // nothing was written by the chooser: no nameless row
        TDMSession *check = TZelmarInit::OpenSession(m_db, TZelmarInit::ReadKeys(QString()));
        auto *sd = qobject_cast<TSDSession *>(check);
        std::unique_ptr<TSDQuery> q(sd->NewQuery());
        sd->BeforeExecute();
        // Counts names that are null as well as names made of spaces.
        q->SetSQL(QStringLiteral("select count(*) from user_groups where name is null or trim(name) = ''"));
        q->Open();
        QCOMPARE(q->FieldValue(0).toInt(), 0);
        // The query goes before the session that created it is released.
        q.reset();
        TZelmarInit::ReleaseSession(check);
        form.ForceClose();
    }

    // The window registers itself as the host for other forms when it is created and withdraws
    // when destroyed, which is why the last check stands outside the block.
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
            // close() returns false when the question is answered No, and the window stays
            // visible; the same call returns true after Yes.
            QVERIFY(!form.close());
            QCOMPARE(question, QStringLiteral("Выйти из программы?"));
            QVERIFY(form.isVisible());
            answerBox(&question, QMessageBox::Yes);
            QVERIFY(form.close());
        }
        QVERIFY(!WindowHostMainWindow());
    }

private:
    // Both directories are deleted together with the test object, along with the database,
    // archives and settings in them.
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    // The path of m_dir with a slash at the end, ready for appending file names.
    QString m_folder;
    QString m_db;
    // Used during initTestCase alone; the sessions of the logins are reached through MainSession()
    // and SecondSession().
    TDMSession *m_session = nullptr;
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(ShellWindowsTest)
#include "test_shell_windows.moc"
