// The start-up of the client through its windows: the login dialog's module-loading phase and
// information panel, a cancelled first password, the "Настройки" menu items of the start (the
// language menu, "Загружать по умолчанию") and the built-in news page.
#include <shell/form_internal_login.h>
#include <shell/login_frames.h>
#include <shell/client_hooks.h>
#include <shell/main_form.h>
#include <shell/shell_texts.h>
#include <shell/shell_hooks.h>
#include <shell/shell_registration.h>
#include <shell/zelmar_init.h>
#include <shell/zelmar_start_menus.h>
#include <shell/zelmar_startup.h>

#include <core/base/fw_folders.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/localization_res.h>
#include <forms/base/module_loader.h>
#include <forms/lists/nsi_select.h>
#include <flow/exchange/flow_print.h>
#include <flow/flow_doc.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>
#include <sales/model/scs_ticket_lookups.h>
#include <core/base/fw_messages.h>
#include <testing/widget_test.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {

// Replaces a start-up file with the given bytes and gives it a modification time that no earlier
// call has used, so settings read through QSettings are parsed again even when the size did not
// change.
void writeStartFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Flushed before the time is set, since a later write of buffered bytes would move the
    // modification time again.
    f.flush();
    // QSettings keeps a parsed file while its size and time stay the same.
    static QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-5400);
    // The stamp begins 5400 seconds in the past and gains one second per call, so two files
    // written within the same second still differ in time.
    stamp = stamp.addSecs(1);
    QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
}

// Opens the user settings anew for each read. They lie under the temporary configuration folder
// chosen in initTestCase, and an absent key gives an invalid QVariant.
QVariant storedStartValue(const QString &key)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvint"),
        QStringLiteral("Зелмар 3"));
    return s.value(key);
}

// The languages the main window was given.
class TStartHooks : public TShellHooks
{
public:
    // The list belongs to the caller and must outlive the hooks, which write to it each time the
    // window is given a language.
    explicit TStartHooks(QList<int> *locales)
        : m_locales(locales)
    { }
    void ApplyLanguage(TMainForm *, int locale) override { *m_locales << locale; }

private:
    QList<int> *m_locales;
};

} // namespace

// A frame that a run-time module adds to the login-frame list.
class TStartModuleFrame : public TFrameSDIBLogin
{
    Q_OBJECT
    Q_CLASSINFO("DatabaseKind", "MODULE")
public:
    // Invokable so that the frame can be created through its meta-object, which is all that
    // RegisterLoginFrame receives. The DatabaseKind class info is the text that appears in the
    // dialog's list of kinds.
    Q_INVOKABLE explicit TStartModuleFrame(QWidget *owner)
        : TFrameSDIBLogin(owner)
    { }
};

// A window with one stored property, to see what the default-layout flag erases.
class TFormStartLayout : public TFormBaseMDI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision: 1.2 $")
public:
    // Invokable through the meta-object as well. The number in the Revision class info matches the
    // Version that the layout test stores; keep the two equal when changing either.
    Q_INVOKABLE explicit TFormStartLayout(QWidget *owner = nullptr)
        : TFormBaseMDI(owner)
    {
        auto *layout = new QVBoxLayout(this);
        option = new QCheckBox(QStringLiteral("Показывать итоги"), this);
        // The stored property below is addressed as object name, dot, property, so this name and
        // the entry in StoredProperties() have to agree.
        option->setObjectName(QStringLiteral("cbTotals"));
        layout->addWidget(option);
        StoredProperties() << QStringLiteral("cbTotals.checked");
    }
    QCheckBox *option;
};

// Drives the start-up windows with real clicks and key presses against temporary folders. The
// cases share process-wide state, such as hooks, settings flags, registered frames and the
// logged-in user, so each one that changes it puts it back or leaves that to cleanupTestCase.
// Modal windows are answered by a handler placed before the action that opens them.
class ShellStartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Few iterations keep the password hashing of the login cases quick; cleanupTestCase
        // restores the default.
        PasswordHashIterations() = 1000;
        QVERIFY(m_dir.isValid());
        QVERIFY(m_config.isValid());
        // Qt works out its settings folders once, so the variable is set before the first
        // QSettings object of the run. It also keeps the tests away from the user's own
        // configuration.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Removed so that a password from the tester's environment cannot reach the case that
        // needs the administrator's password unset.
        qunsetenv("ZELMAR_ADMIN_PASSWORD");
        // Keeps its trailing slash: file names are appended to it directly throughout the tests.
        m_folder = m_dir.path() + u'/';
        TZelmarInit::FilePath() = m_folder;
        SetProgramFolder(m_dir.path());
        WriteZelmarBinFile(m_folder + QStringLiteral("zelmar.bin"), {{QStringLiteral("A.TXT"), "a"}});
        RegisterSysClasses();
        RegisterShellLoginFrames();
    }

    // Undoes what initTestCase and the cases left in process-wide state. The hooks are cleared
    // here too, in case the language test stopped before doing so itself.
    void cleanupTestCase()
    {
        FreeSysState();
        UnregisterShellLoginFrames();
        FreeSQLFactories();
        SetShellHooks(nullptr);
        IgnoreStoredSettings() = false;
        PasswordHashIterations() = DefaultPasswordHashIterations;
    }

    // Walks the login dialog through its phases: the plain dialog, the loading phase in which
    // buttons and server panel give way to progress, and the dialog after it with the switch
    // between the two panels. Then the same phase is run by LoadLoginModules from a list file,
    // once with a module that adds a login frame and once with one that cannot be loaded.
    void moduleLoadingPhaseShowsProgressThenTheDialogWithTheModulesFrames()
    {
        TFormInternalLogin dialog;
        dialog.show();
        QVERIFY(!dialog.MoreButton()->isVisible());
        QVERIFY(!dialog.InfoPanel()->isVisible());
        QVERIFY(!dialog.ProgressBar()->isVisible());

        dialog.BeginModuleLoading();
        QVERIFY(!dialog.OkButton()->isVisible());
        QVERIFY(!dialog.CancelButton()->isVisible());
        QVERIFY(!dialog.MoreButton()->isVisible());
        QVERIFY(dialog.InfoPanel()->isVisible());
        QVERIFY(!dialog.ServerPanel()->isVisible());
        QVERIFY(dialog.ProgressBar()->isVisible());
        QCOMPARE(dialog.ProgressLabel()->text(), QStringLiteral("Инициализация..."));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lbMainInfo"))
                    ->text()
                    .startsWith(QStringLiteral("Специальная компьютерная система \"Зелмар\"")));
        // The position and the total go to the bar unchanged: module 2 of 5 gives the value 2 and
        // the maximum 5.
        dialog.ShowModuleProgress(QStringLiteral("flow_.bpl"), 2, 5);
        QCOMPARE(dialog.ProgressLabel()->text(), QStringLiteral("Загрузка модуля flow_.bpl..."));
        QCOMPARE(dialog.ProgressBar()->maximum(), 5);
        QCOMPARE(dialog.ProgressBar()->value(), 2);
        saveScreenshot(&dialog, QStringLiteral("shell_login_modules"));
        dialog.EndModuleLoading();
        // Ending the phase brings back the buttons and the server panel. The More button, hidden
        // until now, appears only at this point.
        QVERIFY(dialog.OkButton()->isVisible());
        QVERIFY(dialog.CancelButton()->isVisible());
        QVERIFY(dialog.ServerPanel()->isVisible());
        QVERIFY(!dialog.InfoPanel()->isVisible());
        QVERIFY(!dialog.ProgressBar()->isVisible());

        // "Настройки" / "<<Назад" swap the information panel and the frame.
        QVERIFY(dialog.MoreButton()->isVisible());
        QCOMPARE(dialog.MoreButton()->text(), QStringLiteral("<<Назад"));
        QTest::mouseClick(dialog.MoreButton(), Qt::LeftButton);
        QVERIFY(dialog.InfoPanel()->isVisible());
        QVERIFY(!dialog.ServerPanel()->isVisible());
        QCOMPARE(dialog.MoreButton()->text(), QStringLiteral("Настройки"));
        saveScreenshot(&dialog, QStringLiteral("shell_login_info_panel"));
        QTest::mouseClick(dialog.MoreButton(), Qt::LeftButton);
        QVERIFY(dialog.ServerPanel()->isVisible());
        QCOMPARE(dialog.MoreButton()->text(), QStringLiteral("<<Назад"));

        // A module of the list adds a login frame: the kinds are filled again afterwards.
        RegisterModule(QStringLiteral("frames_test.bpl"),
            [] { RegisterLoginFrame(&TStartModuleFrame::staticMetaObject); });
        const QString list = m_folder + QStringLiteral("login.ini");
        // The line starting with a semicolon is a comment and is not taken as a module.
        writeStartFile(list, "; the kinds of the test\nframes_test.bpl\n");
        TFormInternalLogin start;
        // Two kinds come from the shell's own frames registered in initTestCase; the third appears
        // only after the list has been loaded.
        QCOMPARE(start.KindCombo()->count(), 2);
        LoadLoginModules(&start, list);
        QVERIFY(!start.isVisible());
        QCOMPARE(start.KindCombo()->count(), 3);
        QCOMPARE(start.KindCombo()->itemText(2), QStringLiteral("MODULE"));
        // The dialog itself is not shown, so isVisible() would be false for its children in any
        // case. isVisibleTo() asks whether the child would appear along with the dialog.
        QVERIFY(start.OkButton()->isVisibleTo(&start));
        QVERIFY(!start.ProgressBar()->isVisibleTo(&start));
        // The frame list is shared by the whole process; without this the next dialog would still
        // offer the kind MODULE.
        UnregisterLoginFrame(&TStartModuleFrame::staticMetaObject);

        // A line that cannot be loaded ends the phase with its text.
        writeStartFile(list, "nosuch_module.so\n");
        TFormInternalLogin failing;
        try {
            LoadLoginModules(&failing, list);
            QFAIL("no error");
        } catch (const EFWError &e) {
            // Only the beginning is compared. The text after the line break is left open, and the
            // name of the module from the list has to be in the first line.
            QVERIFY(e.message().startsWith(QStringLiteral("Не могу загрузить nosuch_module.so\r\n")));
        }
        QFile::remove(list);
    }

    void cancellingTheFirstPasswordGivesTheWholeLoginUp()
    {
        // A fresh database: ADMINISTRATOR has no password yet.
        const QString db = TZelmarInit::DemoDatabasePath(m_folder);
        TZelmarInit::CreateDemoDatabase(db, QString(), TZelmarInit::ReadKeys(m_folder));
        TFormInternalLogin dialog;
        // The hook runs during the login with the dialog's session, and from there opens the
        // window that asks for the first administrator password.
        dialog.BeforeLogin = [&dialog](TDMSession *s) { AskFirstAdminPassword(&dialog, s); };
        dialog.show();
        QTest::keyClicks(dialog.UserEdit(), QStringLiteral("administrator"));
        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("whatever"));
        QString asked;
        bool question = false;
        // Installed before the click on OK, because that click does not return until the modal
        // window has been answered.
        answerModal([&](QWidget *modal) {
            asked = modal->windowTitle();
            // A message box here would be the question about leaving the program. Cancelling the
            // password has to reject the login without it.
            if (qobject_cast<QMessageBox *>(modal))
                question = true;
            modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        }, 60000);
        dialog.OkButton()->click();
        QCOMPARE(asked, QStringLiteral("Пароль администратора"));
        // Closed with Cancel at once, without "Выйти из программы?".
        QVERIFY(!question);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Nothing of the attempt remains: no logged user and neither of the two sessions.
        QVERIFY(!LoggedUser());
        QVERIFY(!MainSession());
        QVERIFY(!SecondSession());

        // The password is still unset: the next OK asks again, and a typed one logs in.
        TFormInternalLogin again;
        // A second dialog shows that the cancelled attempt stored nothing, since the password
        // window must appear again.
        again.BeforeLogin = [&again](TDMSession *s) { AskFirstAdminPassword(&again, s); };
        again.show();
        again.UserEdit()->setText(QStringLiteral("administrator"));
        // The password typed into the login is the same one that is then entered twice as the new
        // password, and the login is expected to succeed with it.
        QTest::keyClicks(again.PasswordEdit(), QStringLiteral("Start1"));
        answerModal([](QWidget *modal) {
            auto *ask = qobject_cast<TFormAdminPassword *>(modal);
            QVERIFY(ask);
            QTest::keyClicks(ask->FirstEdit(), QStringLiteral("Start1"));
            QTest::keyClicks(ask->SecondEdit(), QStringLiteral("Start1"));
            ask->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        }, 60000);
        again.OkButton()->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QVERIFY(LoggedUser());
        QCOMPARE(LoggedUser()->Name(), QStringLiteral("ADMINISTRATOR"));
        // The login left a user and sessions in global state; later cases must start without them.
        FreeSysState();
        TZelmarInit::ReleaseSession(SecondSession());
    }

    // Runs StartLanguage twice with the same Settings.ini: without LangResource.ini it returns
    // false and adds no menu, with it the menu appears and the stored locale is applied. Then both
    // languages are chosen from the menu, and the hook, the texts and the stored setting must
    // follow.
    void languageMenuOnlyWithTheTranslationFile()
    {
        QList<int> locales;
        SetShellHooks(std::make_unique<TStartHooks>(&locales));
        const QString settings = m_folder + QStringLiteral("Settings.ini");
        writeStartFile(settings, "[Main]\nLocale=1049\n");
        {
            TMainForm form;
            // Drops whatever the creation of the window may have recorded, so that the list shows
            // only what StartLanguage does.
            locales.clear();
            QVERIFY(!StartLanguage(&form));
            QVERIFY(!form.findChild<QMenu *>(QStringLiteral("mnLanguage")));
            QVERIFY(!Localizer().Active);
            QVERIFY(locales.isEmpty());
        }
        // One section per locale, each with the same key, so a switch of language shows in the
        // text of sMs_Question.
        writeStartFile(m_folder + QStringLiteral("LangResource.ini"),
            "[1033]\nsMs_Question=\"Question\"\n[1049]\nsMs_Question=\"Вопрос\"\n");
        TMainForm form;
        locales.clear();
        QVERIFY(StartLanguage(&form));
        QVERIFY(Localizer().Active);
        QCOMPARE(Localizer().Locale, 1049);
        // Exactly one call, with the locale from Settings.ini: the language is applied once at
        // start, not for each menu item.
        QCOMPARE(locales, QList<int> {1049});
        QMenu *settingsMenu = form.findChild<QMenu *>(QStringLiteral("mnSettings"));
        QVERIFY(settingsMenu);
        QCOMPARE(settingsMenu->title(), QStringLiteral("Настройки"));
        // "Настройки" follows "Файл".
        QCOMPARE(form.menuBar()->actions().at(1), settingsMenu->menuAction());
        QMenu *language = settingsMenu->findChild<QMenu *>(QStringLiteral("mnLanguage"));
        QVERIFY(language);
        QCOMPARE(language->title(), QStringLiteral("Язык"));
        auto *ru = form.findChild<QAction *>(QStringLiteral("actRussian"));
        auto *en = form.findChild<QAction *>(QStringLiteral("actEnglish"));
        QCOMPARE(ru->text(), QStringLiteral("Русский"));
        QCOMPARE(en->text(), QStringLiteral("Английский"));
        QVERIFY(ru->isChecked());
        QVERIFY(!en->isChecked());
        form.show();
        settingsMenu->popup(form.mapToGlobal(QPoint(10, 10)));
        language->popup(settingsMenu->geometry().topRight());
        saveScreenshot(&form, QStringLiteral("shell_language_menu"));
        saveScreenshot(language, QStringLiteral("shell_language_menu_items"));
        saveScreenshot(settingsMenu, QStringLiteral("shell_settings_menu"));
        language->hide();
        settingsMenu->hide();

        // One trigger has to change the current locale, the localizer, both check marks, the
        // window through the hook and the loaded texts.
        en->trigger();
        QCOMPARE(CurrentLocale(), 1033);
        QCOMPARE(Localizer().Locale, 1033);
        QVERIFY(en->isChecked());
        QVERIFY(!ru->isChecked());
        QCOMPARE(locales.last(), 1033);
        QCOMPARE(FrameworkTexts().sMs_Question, QStringLiteral("Question"));
        // The choice is written back under the key that StartLanguage took its locale from, so the
        // next start uses the chosen language.
        QCOMPARE(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Main/Locale")).toInt(),
            1033);
        ru->trigger();
        QCOMPARE(CurrentLocale(), 1049);
        QCOMPARE(FrameworkTexts().sMs_Question, QStringLiteral("Вопрос"));
        // The localizer and the framework texts are global, so they are returned to their initial
        // state and both files are deleted before other cases run.
        Localizer().Active = false;
        Localizer().Clear();
        ResetFrameworkTexts();
        QFile::remove(m_folder + QStringLiteral("LangResource.ini"));
        QFile::remove(settings);
        // The hooks hold a pointer to the local list, so they are removed while that list still
        // exists.
        SetShellHooks(nullptr);
    }

    // Follows one stored check box through the flag: with the toggle pressed the stored value is
    // ignored and erased when the window opens, yet closing the window stores its layout again.
    // With the toggle released, that stored value is loaded.
    void defaultLayoutToggleDiscardsTheStoredLayouts()
    {
        // The last part of this key, TESTER, is the first part of the settings path below; the
        // form's class name and Config follow it.
        AppRegistryKey() = QStringLiteral("Software\\Marvint\\Зелмар 3\\TESTER");
        const QString root = QStringLiteral("TESTER/TFormStartLayout/Config/");
        {
            // Kept in a block of its own, so that the destructor of QSettings writes the values
            // out before a window reads them.
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvint"),
                QStringLiteral("Зелмар 3"));
            s.setValue(root + QStringLiteral("Version"), QStringLiteral("1.2"));
            s.setValue(root + QStringLiteral("cbTotals.checked"), true);
        }
        TMainForm main;
        // The start-up option presses the toggle.
        QAction *toggle = InstallDefaultLayoutToggle(&main, true);
        QCOMPARE(toggle->text(), QStringLiteral("Загружать по умолчанию"));
        QVERIFY(toggle->isChecked());
        QVERIFY(IgnoreStoredSettings());
        QCOMPARE(toggle->parent(), main.findChild<QMenu *>(QStringLiteral("mnSettings")));
        {
            TFormStartLayout form;
            form.show();
            // The stored value was true, so an unchecked box means that the layout was not
            // applied.
            QVERIFY(!form.option->isChecked());
            // The entry is not just skipped but gone from the settings, already after the window
            // is shown and before it is closed.
            QVERIFY(!storedStartValue(root + QStringLiteral("cbTotals.checked")).isValid());
            // Changed by hand, so that the value stored at closing differs from the default and
            // can be recognised in the second window.
            form.option->setChecked(true);
            form.close();
        }
        // Released: the layout stored at the last close comes back.
        toggle->trigger();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!IgnoreStoredSettings());
        TFormStartLayout form;
        form.show();
        QVERIFY(form.option->isChecked());
        form.close();
        // Installing again keeps one toggle and takes the new state.
        QCOMPARE(InstallDefaultLayoutToggle(&main, false), toggle);
        // The second installation returned the action that already existed. Searching the window
        // confirms that no duplicate with the same object name was added.
        QCOMPARE(main.findChildren<QAction *>(QStringLiteral("actDefaultLayout")).size(), 1);
    }

    // The client's question: a box over the main window with "Да" and "Нет", the icon and the
    // default button of the kind; the answer is the button pressed.
    void questionBoxOfEachKind_data()
    {
        // Kinds and icons travel through the table as integers and are cast where they are used.
        // An empty text in the pressed column stands for the Enter key instead of a button.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("shownButtons");
        const QStringList yesNo {QStringLiteral("Да"), QStringLiteral("Нет")};
        const QStringList yesNoCancel {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")};
        QTest::newRow("confirmation, yes") << int(TQuestionKind::Confirmation) << int(QMessageBox::Question)
                                           << QStringLiteral("Вопрос") << QStringLiteral("Да") << QStringLiteral("Да") << yesNo;
        QTest::newRow("confirmation, no") << int(TQuestionKind::Confirmation) << int(QMessageBox::Question)
                                          << QStringLiteral("Вопрос") << QStringLiteral("Да") << QStringLiteral("Нет") << yesNo;
        QTest::newRow("warning, yes") << int(TQuestionKind::Warning) << int(QMessageBox::Warning)
                                      << QStringLiteral("Внимание") << QStringLiteral("Нет") << QStringLiteral("Да") << yesNo;
        // Enter takes the default button, and for a warning that is "Нет", so a careless key press
        // must not confirm it.
        QTest::newRow("warning, Enter") << int(TQuestionKind::Warning) << int(QMessageBox::Warning)
                                        << QStringLiteral("Внимание") << QStringLiteral("Нет") << QString() << yesNo;
        // This kind has a third button, "Отмена", and keeps the caption "Вопрос" although its icon
        // is the information one.
        QTest::newRow("information, yes") << int(TQuestionKind::Information) << int(QMessageBox::Information)
                                          << QStringLiteral("Вопрос") << QStringLiteral("Да") << QStringLiteral("Да")
                                          << yesNoCancel;
        QTest::newRow("information, cancel") << int(TQuestionKind::Information) << int(QMessageBox::Information)
                                             << QStringLiteral("Вопрос") << QStringLiteral("Да")
                                             << QStringLiteral("Отмена") << yesNoCancel;
    }

    void questionBoxOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(QString, caption);
        QFETCH(QString, defaultButton);
        QFETCH(QString, pressed);
        QFETCH(QStringList, shownButtons);
        TMainForm main;
        main.show();
        // The window has to be on screen first, as the question is expected to take it as its
        // parent without being told.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList buttons;
        QString shownDefault;
        QWidget *parent = nullptr;
        QString title;
        int shownIcon = -1;
        // The properties are copied while the box is open, because it is finished by the time
        // AskShellQuestion returns. The comparisons come afterwards, in the test itself.
        answerModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            parent = box->parentWidget();
            title = box->windowTitle();
            shownIcon = int(box->icon());
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            shownDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            saveScreenshot(box, QStringLiteral("shell_question_box"));
            // Enter is sent to the box and the handler leaves at once, since there is no button
            // text to look for.
            if (pressed.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton *b : box->buttons())
                if (b->text() == pressed)
                    b->click();
        });
        const bool yes = AskShellQuestion(QStringLiteral("Удалить запис(и)ь?"), TQuestionKind(kind));
        // The expected answer is yes only for "Да". With "warning, Enter" pressed is empty and the
        // default is "Нет", which gives false; "information, cancel" gives false as well, so a
        // cancelled question counts as no.
        QCOMPARE(yes, pressed.isEmpty() ? defaultButton == QStringLiteral("Да") : pressed == QStringLiteral("Да"));
        QCOMPARE(parent, &main);
        QCOMPARE(title, caption);
        QCOMPARE(shownIcon, icon);
        // Both lists are sorted because the order in which a message box returns its buttons is
        // not part of the check.
        buttons.sort();
        shownButtons.sort();
        QCOMPARE(buttons, shownButtons);
        QCOMPARE(shownDefault, defaultButton);
    }

    // A console run has nobody to ask: the question goes to standard error with its answer.
    void consoleQuestionIsWrittenAndAnsweredNo()
    {
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Whatever is still buffered goes to the real standard error before the descriptor is
        // redirected, so it cannot get into the captured text.
        std::fflush(stderr);
        // A duplicate of the original descriptor, the only way back once dup2 has pointed standard
        // error at the temporary file.
        const int saved = dup(fileno(stderr));
        QVERIFY(dup2(capture.handle(), fileno(stderr)) >= 0);
        // Switched on just for the one question, since the flag is global and the other cases need
        // real windows.
        ConsoleRun() = true;
        const bool yes = AskShellQuestion(QStringLiteral("Удалить злемент?"), TQuestionKind::Confirmation);
        ConsoleRun() = false;
        // Flushed while standard error still points to the file; after the restoration the text
        // would go to the console instead.
        std::fflush(stderr);
        // Restored before the checks, because a failed QVERIFY leaves the function at once and
        // would keep the output of later cases in the file.
        dup2(saved, fileno(stderr));
        close(saved);
        QVERIFY(!yes);
        // The question was written at the file's end, so reading has to begin again from its
        // start.
        capture.seek(0);
        QCOMPARE(QString::fromUtf8(capture.readAll()), QStringLiteral("Удалить злемент? Нет\n"));
    }

    // The choosers the client gives the document flow ask their books: the exports of a closed
    // document in book 6049 (several, by the process), a print form in book 6110 (read-only, the
    // process's print forms).
    void theClientsChoosersAskTheirBooks()
    {
        // Each setter returns the handler it replaces. The three are kept because the client's
        // hooks are installed below, and they are put back at the end.
        const TShowMessageHandler message = SetShowMessageHandler({});
        const TShowInfoHandler info = SetShowInfoHandler({});
        const TAskYesNoHandler question = SetAskYesNoHandler({});
        InstallClientHooks();
        QList<TNsiChoice> asked;
        QVariant answer;
        // Set after InstallClientHooks, so this function answers in place of the installed
        // chooser. It records each request and returns the prepared answer; an invalid QVariant
        // plays the cancelled choice.
        const TSelectFromNsiHandler chooser = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
            asked << choice;
            value = answer;
            return answer.isValid();
        });
        const TObjectID process = TObjectID::fromInt(77);
        // The keys come back from the chooser as texts and have to be turned into object ids, here
        // "5" and "6" into 5 and 6, in the same order.
        answer = QVariantList {QStringLiteral("5"), QStringLiteral("6")};
        QList<TObjectID> chosen;
        QVERIFY(FlowExportChooser()(nullptr, process, chosen));
        QCOMPARE(chosen, (QList<TObjectID> {TObjectID::fromInt(5), TObjectID::fromInt(6)}));
        QCOMPARE(asked.last().NodeNum, 6049);
        QVERIFY(asked.last().MultiChoice);
        QCOMPARE(asked.last().ListType, 1);
        QCOMPARE(asked.last().ListParam.toString(), QStringLiteral("77"));

        answer = QStringLiteral("9");
        // A single key this time: the text "9" becomes the object id 9, with no list around it.
        QCOMPARE(FlowPrintHooks().chooseForm(nullptr, nullptr), TObjectID::fromInt(9));
        QCOMPARE(asked.last().NodeNum, 6110);
        QCOMPARE(asked.last().KeyFields, QStringLiteral("ID"));
        QCOMPARE(asked.last().Caption, QStringLiteral("Печатные формы"));
        QVERIFY(asked.last().ReadOnly);
        QCOMPARE(asked.last().ListParam.toList().value(1).toInt(), 8);
        // a cancelled choice is no choice
        answer = QVariant();
        // Emptied so that the ids of the earlier choice cannot be mistaken for a result of the
        // cancelled one.
        chosen.clear();
        QVERIFY(!FlowExportChooser()(nullptr, process, chosen));
        QVERIFY(FlowPrintHooks().chooseForm(nullptr, nullptr).isNull());

        SetSelectFromNsiHandler(chooser);
        SetShowMessageHandler(message);
        SetShowInfoHandler(info);
        SetAskYesNoHandler(question);
    }

    // After the client's registration and hooks the spreadsheet ticket rows have every reference
    // lookup, the books of a loaded ticket open as choosers with the importers' caption, key,
    // first record and rows restriction, and the annulment reason is asked.
    void theClientsTicketLookupsAndBookChooserAreSet()
    {
        const TShowMessageHandler message = SetShowMessageHandler({});
        const TShowInfoHandler info = SetShowInfoHandler({});
        const TAskYesNoHandler question = SetAskYesNoHandler({});
        // Registration and hooks are both needed: the checks below cover the ticket lookups as
        // well as the chooser and the annulment question.
        RegisterShellLibraries();
        InstallClientHooks();
        const TScsTicketLookups &lookups = ScsTicketLookups();
        // The lookups are callable objects, so these checks only prove that each one has been set;
        // none of them is called here.
        QVERIFY(lookups.FindCurrencyByCode);
        QVERIFY(lookups.FindTypeTaxByCode);
        QVERIFY(lookups.FindAirportByCode);
        QVERIFY(lookups.FindTypePayByCode);
        QVERIFY(ScsChooseFromNsi());
        QVERIFY(ScsAnnulReason());

        QList<TNsiChoice> asked;
        QList<QVariant> started;
        // The answer is outside the ids in the condition below. The recording chooser does not
        // apply the condition, so the test sees that both pass through unchanged.
        QVariant answer = QStringLiteral("9884");
        const TSelectFromNsiHandler chooser = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
            asked << choice;
            // On entry the value holds the record the book should start on, so it is noted before
            // the answer overwrites it.
            started << value;
            value = answer;
            return answer.isValid();
        });
        const QString text = QStringLiteral("Найдено 2 аэропорта(ов) MINSK выберите правильный");
        QVariant chosen;
        // The fields are the book, the key, the caption, the starting record and the restriction
        // on rows. Each must reach the chooser, the restriction with its leading space.
        QVERIFY(ScsChooseFromNsi()({6029, QStringLiteral("ID"), text, QVariant(), QStringLiteral(" airport_id in (9941,9942)")},
                                   chosen));
        QCOMPARE(chosen, QVariant(QStringLiteral("9884")));
        QCOMPARE(asked.last().NodeNum, 6029);
        QCOMPARE(asked.last().KeyFields, QStringLiteral("ID"));
        QCOMPARE(asked.last().Caption, text);
        QCOMPARE(asked.last().Condition, QStringLiteral(" airport_id in (9941,9942)"));
        // the pay-type codes' book by code, starting on the code; a cancelled choice is none
        answer = QVariant();
        // Here the key field is Cod instead of ID, the starting record is the unknown code QQ
        // itself, and there is no restriction.
        QVERIFY(!ScsChooseFromNsi()({11013, QStringLiteral("Cod"), QStringLiteral("Тип платежа QQ не найден. Выберите в справочнике"),
                                     QStringLiteral("QQ"), QString()},
                                    chosen));
        QCOMPARE(asked.last().NodeNum, 11013);
        QCOMPARE(asked.last().KeyFields, QStringLiteral("Cod"));
        QCOMPARE(started.last(), QVariant(QStringLiteral("QQ")));
        QVERIFY(asked.last().Condition.isEmpty());

        SetSelectFromNsiHandler(chooser);
        SetShowMessageHandler(message);
        SetShowInfoHandler(info);
        SetAskYesNoHandler(question);
    }

    void builtInNewsPageIsShownFromAFileThatGoesAgain()
    {
        QTextBrowser browser;
        QString shownFile;
        // The page exists as a file only while the callback runs, so whatever needs it must read
        // it there. QTextBrowser loads the source at once and keeps the text after the file has
        // gone.
        ShowBuiltInNewsPage(m_folder, [&](const QString &file) {
            shownFile = file;
            QVERIFY(QFileInfo::exists(file));
            browser.setSource(QUrl::fromLocalFile(file));
        });
        QCOMPARE(shownFile, m_folder + QStringLiteral("zelmar_main.html"));
        // Deleted as soon as the callback has returned; the content check below relies on what the
        // browser has already loaded.
        QVERIFY(!QFileInfo::exists(shownFile));
        QVERIFY(browser.toPlainText().contains(QStringLiteral("Зелмар 3")));
        browser.resize(500, 300);
        browser.show();
        saveScreenshot(&browser, QStringLiteral("shell_builtin_news"));
        // A failing browser still leaves no file behind.
        bool thrown = false;
        try {
            // The exception must reach the caller, and the file must be removed on that path too.
            ShowBuiltInNewsPage(m_folder, [](const QString &) { throw EFWError(QStringLiteral("x")); });
        } catch (const EFWError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        // The path is still the one from the first call, which is valid here because the page is
        // written under the same name in the same folder.
        QVERIFY(!QFileInfo::exists(shownFile));
    }

private:
    // Both temporary folders are deleted with their contents when the test object is destroyed:
    // the first holds the program files, the second the user settings.
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QString m_folder;
};

QTEST_MAIN(ShellStartupTest)
#include "test_shell_startup.moc"
