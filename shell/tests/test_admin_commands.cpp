// The administration and maintenance commands of the main window on the demo database: the
// administrator mode and its password, the monitor line and its sinks, the object counter, the
// form-settings sets, and the windows the commands open by tree number.
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/admin_commands.h>
#include <shell/form_zelmar_db_update.h>
#include <shell/zelmar_db_update.h>
#include <shell/main_form.h>
#include <shell/shell_timers.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw.h>
#include <core/model/fwobject.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/param_dialogs.h>
#include <testing/widget_test.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

#include <memory>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

// The window of node 6112 in these tests.
class TFormAdminTestScheduler : public TFormBase
{
    Q_OBJECT
public:
    // The registration in initTestCase hands over the meta-object alone. Qt can build an object
    // from a meta-object through a constructor marked Q_INVOKABLE, so without the mark the class
    // would be registered but could not be created that way.
    Q_INVOKABLE explicit TFormAdminTestScheduler(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    {
        setWindowTitle(QStringLiteral("Планировщик (проба)"));
    }
};

namespace {

// Makes the missing parent folders first, because QFile::open creates the file but no folders, and
// Truncate drops any former content. QVERIFY leaves just this helper: after a failed open the test
// is marked as failed, yet the caller still goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that is missing or cannot be opened reads as an empty array, the same as an empty file.
// Callers that must tell these apart check for existence separately.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the password question with the text, or cancels it; records that it was asked.
void answerPassword(bool *asked, const QString &text, bool ok = true)
{
    // Called before the command is triggered, because the trigger does not return while the
    // password dialog is open. The closure copies the text but keeps the pointer, so the caller's
    // flag must live until the dialog has been answered.
    answerModal([=](QWidget *modal) {
        *asked = true;
        auto *dialog = qobject_cast<TFormBaseParameter *>(modal);
        // Another dialog than the expected one is dismissed, so the test goes on to its
        // comparisons instead of hanging in a modal loop. The flag is set by then in either case:
        // it says that some dialog came up.
        if (!dialog) {
            static_cast<QDialog *>(modal)->reject();
            return;
        }
        dialog->edParam()->setText(text);
        // The text is filled in before a cancel too. The row "cancelled" thus types the right
        // password and shows that the mode stays off because of the cancel, not because of the
        // text.
        dialog->done(ok ? TFormBase::mrOk : TFormBase::mrCancel);
    }, 2000);
}

} // namespace

// Qt Test runs the slots in the order they are declared, here on one window, one database and one
// program folder. State that a test changes, such as the administrator mode, the monitor or the
// object counter, must be put back before it ends or the next test starts from it.
class AdminCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        QVERIFY(UseProgramBundle(m_db.Folder()));
        // Copying the bundle changes only the file on disk. The texts held in memory are cleared
        // and read again from the new file before the window is made and connected.
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        // Set before the window exists, so messages shown while it is built and connected are
        // collected as well. The former handler is kept and put back in cleanupTestCase, because
        // this one captures the test object.
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // The class name in this meta-object must equal the form column of the tree row that
        // theCommandsOpenTheirNodes inserts; a renamed class needs the same change there.
        RegisterFormClass(&TFormAdminTestScheduler::staticMetaObject, QStringLiteral("Планировщик (проба)"));
        m_main = std::make_unique<TMainForm>();
        // The first argument is the login step, which DoConnect calls itself: it logs the user in
        // and answers true to let the connect go on. The second is the splash window, which these
        // tests do without.
        QVERIFY(m_main->DoConnect([this] {
            m_db.LoginAs(-3);
            return true;
        }, nullptr));
        // Set after the connect, since a login reads the user's own folders again and would
        // overwrite an earlier value. The form-settings test relies on this folder being the
        // test's program folder.
        FormFolder() = m_db.Folder();
        // A borrowed pointer: the commands are a child of the main window and are deleted with it,
        // so m_commands must not be used once cleanupTestCase has reset m_main.
        m_commands = m_main->findChild<TAdminCommands *>();
        QVERIFY(m_commands);
        // one set of commands however often they are installed
        QCOMPARE(InstallAdminCommands(m_main.get()), m_commands);
    }

    void cleanupTestCase()
    {
        // The window goes first, while the message handler and the database it works with are
        // still there; the database is closed last. The mode and the counter are reset here too,
        // because a test that failed halfway leaves them on.
        m_main.reset();
        BrxAdminMode() = false;
        TPDObject::SetInstanceCounting(false);
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    // Runs before every test function and every data row. The file dialogs are replaced because
    // the functions set by theFormSettingsSets capture that test's local paths by reference and
    // must not be called after it has returned.
    void init()
    {
        m_messages.clear();
        FileDialogs() = TFileDialogs();
    }

    // The commands stand in their menus: "Администратор" with "Отладка", "Обновления" and
    // "Настройка", "Почта" of its own in the menu bar, "Настройка модуля" also before "Выход".
    void theCommandsAreInTheMenus()
    {
        // Each entry is written as "caption(items)", so one comparison covers the captions, their
        // order and the contents of the submenus. An action without a submenu would show up as
        // "caption()", since captions takes a null menu.
        QStringList admin;
        for (QAction *action : m_main->AdminMenu()->actions())
            admin << action->text() + u'(' + captions(action->menu()).join(u',') + u')';
        QCOMPARE(admin, (QStringList {QStringLiteral("Отладка(Монитор,Счетчик объектов,Список объектов)"),
                            QStringLiteral("Обновления(Базы руч.,BRX Admin)"),
                            QStringLiteral("Настройка(Загрузить настройки,Сохранить настройки,Стили,Таймер,Настройка модуля)")}));
        QVERIFY(m_main->menuBar()->actions().contains(m_main->MailAction()));
        QStringList file = captions(menu(QStringLiteral("Файл")));
        // Separators are actions with an empty text. With them removed, "directly before" can be
        // checked as neighbouring indexes even when a separator stands between the two items.
        file.removeAll(QString());
        // Needed before the next comparison: for a missing item indexOf gives -1, and -1 + 1 = 0
        // would match an "Выход" that stands first in the menu.
        QVERIFY(file.indexOf(QStringLiteral("Настройка модуля")) >= 0);
        QCOMPARE(file.indexOf(QStringLiteral("Настройка модуля")) + 1, file.indexOf(QStringLiteral("Выход")));
        for (const char *caption : {"Сохранить настройки", "Загрузить настройки", "Стили"})
            QVERIFY2(!file.contains(QString::fromUtf8(caption)), caption);
        // The main window has not been shown yet, so isVisible would be false for any of its
        // children. isVisibleTo asks whether the item would show once the window does.
        QVERIFY(m_commands->SchedulerItem->isVisibleTo(m_main.get()));
    }

    // The password of the key file, "vub418" without one; letter case counts; a cancel or a
    // wrong password leaves the mode off; switching off asks nothing.
    void theAdministratorModeAsksItsPassword_data()
    {
        QTest::addColumn<QString>("keyFile");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("message");
        const QString none;
        const QString own = QStringLiteral("[Admin]\nPassword=Qw3rty\n");
        const QString wrong = QStringLiteral("Неверный пароль.");
        QTest::newRow("delivered password") << none << "vub418" << true << true << none;
        QTest::newRow("another case") << none << "VUB418" << true << false << wrong;
        QTest::newRow("cancelled") << none << "vub418" << false << false << none;
        QTest::newRow("the key file's password") << own << "Qw3rty" << true << true << none;
        // The same text that is accepted in the first row is refused here: a password in the key
        // file replaces the delivered one and is not accepted beside it.
        QTest::newRow("the delivered one no more") << own << "vub418" << true << false << wrong;
    }

    void theAdministratorModeAsksItsPassword()
    {
        QFETCH(QString, keyFile);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(bool, on);
        QFETCH(QString, message);
        const QString key = m_db.Folder() + QStringLiteral("zelmar3x.key");
        // A row that failed halfway may have left its key file behind, and a row without a file
        // must find none. An empty keyFile therefore means that no file exists, not that an empty
        // one does.
        QFile::remove(key);
        if (!keyFile.isEmpty())
            writeBytes(key, keyFile.toUtf8());
        QCOMPARE(AdminModePassword(m_db.Folder()), keyFile.isEmpty() ? QStringLiteral("vub418") : QStringLiteral("Qw3rty"));
        // The mode must be off at the start. Otherwise the trigger would switch it off without a
        // question, and the prepared answer would wait for a dialog that does not come.
        QVERIFY(!BrxAdminMode());
        bool asked = false;
        answerPassword(&asked, typed, ok);
        m_commands->BrxAdmin->trigger();
        QVERIFY(asked);
        QCOMPARE(BrxAdminMode(), on);
        // A checkable action flips its own mark when triggered, before its handler has asked
        // anything. After a wrong password or a cancel the mark must have been taken back, so it
        // is compared with the expected mode in each row.
        QCOMPARE(m_commands->BrxAdmin->isChecked(), on);
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
        // the password is in no message
        QVERIFY(!m_messages.join(u' ').contains(typed));
        if (on) {
            // switching off asks nothing
            asked = false;
            // An unexpected question would keep the trigger below from returning. This timer
            // dismisses it and records it; the wait of 200 ms lets the 100 ms timer fire while the
            // captured flag still exists.
            QTimer::singleShot(100, [&asked] {
                if (auto *modal = static_cast<QDialog *>(QApplication::activeModalWidget())) {
                    asked = true;
                    modal->reject();
                }
            });
            m_commands->BrxAdmin->trigger();
            QTest::qWait(200);
            QVERIFY(!asked);
            QVERIFY(!BrxAdminMode());
            QVERIFY(!m_commands->BrxAdmin->isChecked());
        }
        QFile::remove(key);
    }

    // "Список объектов" only while the counter is on.
    void theObjectListFollowsTheCounter()
    {
        QVERIFY(!m_commands->ObjectList->isEnabled());
        m_commands->ObjectCounter->trigger();
        QVERIFY(TPDObject::InstanceCounting());
        QVERIFY(m_commands->ObjectList->isEnabled());
        {
            // The probe lives to the end of the block, past the showing of the list, so there is
            // one counted object of its class at that moment.
            TpdUserGroup probe(m_db.session);
            m_commands->ObjectList->trigger();
        }
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(QStringLiteral("TpdUserGroup=1")), qPrintable(m_messages.first()));
        m_commands->ObjectCounter->trigger();
        QVERIFY(!TPDObject::InstanceCounting());
        QVERIFY(!m_commands->ObjectList->isEnabled());
    }

    // The line: statement, sender with its place, object and plain parameters, extra text; no
    // secret and no large value.
    void theMonitorLine()
    {
        // The sender is the second child of its owner, so its place counted from 0 is 1, and the
        // line says "TFWObject 1". The owner has no parent and appears with 0 in the last
        // comparison.
        TFWObject owner;
        new TFWObject(&owner);
        auto *sender = new TFWObject(&owner);
        TpdUserGroup object;
        object.SetID(TObjectID::fromInt(1234));
        object.SetOwnerRaw(QStringLiteral("KASSIR"));
        object.SetChangeTimeRaw(TDateTime::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))));
        TSQLParams params;
        AddParam(params, QStringLiteral("NAME"), TFieldType::String, QStringLiteral("Иванов"));
        AddParam(params, QStringLiteral("CNT"), TFieldType::Integer, 5);
        AddParam(params, QStringLiteral("NOTE"), TFieldType::Memo, QStringLiteral("длинный текст"));
        AddParam(params, QStringLiteral("PASSWORD"), TFieldType::String, QStringLiteral("s3cret"))->Secret = true;
        // Of the four parameters the line holds NAME and CNT: NOTE is a memo and PASSWORD is
        // marked Secret. The fields of the object come before the parameters within the same
        // tab-separated column.
        QCOMPARE(SqlMonitorLine(sender, QStringLiteral("update x"), QStringLiteral("file.sql"), &params, &object),
                 QStringLiteral("update x\tTFWObject 1\tID =1234; Changetime =05.03.2026 14:07:09; Owner =KASSIR; "
                                "NAME = Иванов; CNT = 5\tfile.sql"));
        // Empty columns keep their tabs. This line has three tabs like the full one above, so
        // either splits into four columns.
        QCOMPARE(SqlMonitorLine(&owner, QStringLiteral("COMMIT"), QString(), nullptr, nullptr),
                 QStringLiteral("COMMIT\tTFWObject 0\t\t"));
    }

    // "Монитор" adds and removes only its own listener; its lines go to debug.log, or as
    // datagrams to ZELMAR_DEBUG_SINK.
    void theMonitorIsOneListenerAmongOthers()
    {
        const QString log = m_db.Folder() + QStringLiteral("debug.log");
        QFile::remove(log);
        QStringList heard;
        // Registered before the monitor is switched on and still there after it is switched off.
        // If switching off removed more than the monitor's own listener, the last COMMIT would not
        // be heard here.
        TSQLMonitorListener other(
            [&heard](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) { heard << text; });
        m_commands->Monitor->trigger();
        QVERIFY(m_commands->Monitoring());
        m_db.Rows(QStringLiteral("select 1 from rdb$database"));
        m_db.session->Commit();
        QVERIFY(readBytes(log).contains("COMMIT\t"));
        QVERIFY(heard.contains(QStringLiteral("COMMIT")));

        QUdpSocket sink;
        // Port 0 lets the system choose a free port, which localPort gives after the bind, so the
        // test does not depend on a fixed port being unused.
        QVERIFY(sink.bind(QHostAddress::LocalHost, 0));
        // The variable is set while the monitor is already on, and the next line still goes to the
        // socket: the sink is looked up as lines are written, not just when the monitor starts. It
        // is cleared again so that later lines return to the log.
        qputenv("ZELMAR_DEBUG_SINK", QByteArray("127.0.0.1:") + QByteArray::number(sink.localPort()));
        m_db.session->Rollback();
        qunsetenv("ZELMAR_DEBUG_SINK");
        QTRY_VERIFY_WITH_TIMEOUT(sink.hasPendingDatagrams(), 2000);
        QVERIFY(sink.receiveDatagram().data().startsWith("ROLLBACK\t"));

        m_commands->Monitor->trigger();
        QVERIFY(!m_commands->Monitoring());
        // The log is compared as a whole, since it already holds an earlier COMMIT and a search
        // would prove nothing. The list of the other listener is emptied for the same reason.
        const QByteArray before = readBytes(log);
        heard.clear();
        m_db.session->Commit();
        QCOMPARE(readBytes(log), before);
        QVERIFY(heard.contains(QStringLiteral("COMMIT")));
    }

    // Saving packs the form-settings folder; loading backs it up as Form.tmp.zip, drops the
    // grid settings of forms the set lacks and unpacks the set; a set with an item outside the
    // folder is refused and changes nothing.
    void theFormSettingsSets()
    {
        const QString form = GetFormSettingsFolder();
        QCOMPARE(QDir::cleanPath(form), QDir::cleanPath(m_db.Folder() + QStringLiteral("Form")));
        // an empty folder packs into an empty set
        const QString empty = m_db.Folder() + QStringLiteral("empty.zip");
        FileDialogs().save = [&](const QString &, const QString &, const QString &, const QString &) { return empty; };
        m_commands->SaveSettings->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QVERIFY(QFileInfo::exists(empty));
        // Two forms with stored settings: the set loaded below holds TFormA but not TFormB. The
        // first must change from "old a" to "new a", and the folder of the second must go.
        writeBytes(form + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid"), "old a");
        writeBytes(form + QStringLiteral("/ADMINISTRATOR/TFormB/Лист 1.grid"), "old b");

        const QString saved = m_db.Folder() + QStringLiteral("saved.zip");
        FileDialogs().save = [&](const QString &, const QString &ext, const QString &, const QString &) {
            return ext == QStringLiteral("zip") ? saved : QString();
        };
        m_commands->SaveSettings->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        const QString names = UnzipFiles(saved, m_db.Folder() + QStringLiteral("check"), QStringLiteral("*"), QString());
        QVERIFY2(names.contains(QStringLiteral("TFormB")), qPrintable(names));

        // a set holding TFormA only
        const QString source = m_db.Folder() + QStringLiteral("set");
        writeBytes(source + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid"), "new a");
        const QString set = m_db.Folder() + QStringLiteral("set.zip");
        ZipFiles(set, source, QStringLiteral("*"), QString(), true);
        FileDialogs().open = [&](const QString &) { return set; };
        m_commands->LoadSettings->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(readBytes(form + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid")), QByteArray("new a"));
        QVERIFY(!QFileInfo::exists(form + QStringLiteral("/ADMINISTRATOR/TFormB")));
        const QString backup = m_db.Folder() + QStringLiteral("Form.tmp.zip");
        QVERIFY(QFileInfo::exists(backup));
        // The backup still holds TFormB, whose folder has just disappeared, so it was packed
        // before the loading changed anything.
        QVERIFY(UnzipFiles(backup, m_db.Folder() + QStringLiteral("check2"), QStringLiteral("*"), QString())
                    .contains(QStringLiteral("TFormB")));

        // an item climbing out of the folder
        const QString evil = m_db.Folder() + QStringLiteral("evil.zip");
        {
            QuaZip zip(evil);
            QVERIFY(zip.open(QuaZip::mdCreate));
            // The acceptable item stands first. If items were checked one at a time while
            // unpacking, TFormC would already be on the disk when "../x" is reached; its absence
            // shows that the set is judged before anything is written. Since Form lies directly in
            // the program folder, "../x" would end up there as "x".
            for (const char *name : {"ADMINISTRATOR/TFormC/Лист 1.grid", "../x"}) {
                QuaZipFile out(&zip);
                QVERIFY(out.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromUtf8(name))));
                out.write("evil");
                out.close();
            }
            zip.close();
        }
        FileDialogs().open = [&](const QString &) { return evil; };
        m_commands->LoadSettings->trigger();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(readBytes(form + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid")), QByteArray("new a"));
        QVERIFY(!QFileInfo::exists(form + QStringLiteral("/ADMINISTRATOR/TFormC")));
        QVERIFY(!QFileInfo::exists(m_db.Folder() + QStringLiteral("x")));

        // a bomb: a set whose file unpacks to far more than its packed size (20 MB of zeros in
        // some 20 KB) is refused like a received archive, and the settings stay
        const QString bomb = m_db.Folder() + QStringLiteral("bomb.zip");
        {
            QuaZip zip(bomb);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile out(&zip);
            QVERIFY(out.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("ADMINISTRATOR/TFormD/Лист 1.grid"))));
            // 20 * 1024 * 1024 = 20971520 bytes. The limit of 200 times is exceeded once they pack
            // into less than 104858 bytes, and a run of zeros packs far smaller than that.
            out.write(QByteArray(20 * 1024 * 1024, '\0'));
            out.close();
            zip.close();
        }
        QVERIFY(QFileInfo(bomb).size() < 400 * 1024);
        m_messages.clear();
        FileDialogs().open = [&](const QString &) { return bomb; };
        m_commands->LoadSettings->trigger();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(QStringLiteral("распаковывается больше чем в 200 раз")), qPrintable(m_messages.first()));
        QCOMPARE(readBytes(form + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid")), QByteArray("new a"));
        QVERIFY(!QFileInfo::exists(form + QStringLiteral("/ADMINISTRATOR/TFormD")));

        // a file gone by now loads nothing
        m_messages.clear();
        // A chosen file that does not exist is reported with one message, unlike the empty path in
        // the next case, which stands for a cancelled dialog and is passed over in silence.
        FileDialogs().open = [&](const QString &) { return QString(m_db.Folder() + QStringLiteral("gone.zip")); };
        m_commands->LoadSettings->trigger();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(readBytes(form + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid")), QByteArray("new a"));

        // a cancelled choice loads nothing
        m_messages.clear();
        FileDialogs().open = [](const QString &) { return QString(); };
        m_commands->LoadSettings->trigger();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(readBytes(form + QStringLiteral("/ADMINISTRATOR/TFormA/Лист 1.grid")), QByteArray("new a"));
    }

    // "Таймер", "Почта" and the scheduler item open node 6112 and stop the scheduler timer; a
    // tree without the node gives "Необходимой формы нет в дереве."; "Базы руч." opens 6116.
    void theCommandsOpenTheirNodes()
    {
        const QList<std::function<void()>> openers = {
            [this] { m_commands->Timer->trigger(); },
            [this] { m_main->MailAction()->trigger(); },
            [this] { QTest::mouseClick(m_commands->SchedulerItem, Qt::LeftButton); },
        };
        // The missing node is tried first. The change is committed and the tree refreshed before
        // the command runs, so that the window's tree no longer holds the node.
        m_db.Exec(QStringLiteral("delete from tree where num = 6112"));
        m_db.session->Commit();
        m_main->RefreshTree();
        m_commands->Timer->trigger();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Необходимой формы нет в дереве.")});

        m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, form, dll, num, forder) values "
                                 "(-96112, -6100, 'Планировщик', 'TFormAdminTestScheduler', '', 6112, 990)"));
        m_db.session->Commit();
        m_main->RefreshTree();
        for (const auto &open : openers) {
            m_messages.clear();
            closeWindows();
            // The timer is started anew for each opener with an interval of a minute, far longer
            // than the step takes. If it is inactive afterwards, the command has stopped it.
            m_main->Timers()->TimerProc()->start(60000);
            open();
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
            QVERIFY(!m_main->Timers()->TimerProc()->isActive());
            QVERIFY(windowOf("TFormAdminTestScheduler"));
        }

        m_messages.clear();
        // Set directly to do without the password question, which has its own test. The window
        // must be on the screen too, because isVisible of a button inside it is false while a
        // parent is hidden.
        BrxAdminMode() = true;
        m_main->resize(1200, 700);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_commands->DatabasesManual->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        // The static cast relies on windowOf having matched the class name; when no such window is
        // open the result stays null and the next check fails.
        auto *update = static_cast<TFormZelmarDBUpdate *>(windowOf("TFormZelmarDBUpdate"));
        QVERIFY(update);
        QCOMPARE(update->lbVer->text(), TZelmarInit::GetVersion());
        QVERIFY(update->btUpdateAll->isVisible());
        // the window holds the list of differences (a demo database just made has none: the
        // database-update window's test checks that)
        QVERIFY(update->Updates());
        BrxAdminMode() = false;
        saveScreenshot(m_main.get(), QStringLiteral("shell_admin_commands"));
        // windowOf also matches derived classes, and the forms opened above derive from TFormBase.
        // They must be closed first, or the check for node 6122 could be met by one of them.
        closeWindows();
        // "Настройка модуля": node 6122
        m_main->ModuleSettingsAction()->trigger();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QVERIFY(windowOf("TFormBase"));
        closeWindows();
        m_db.Exec(QStringLiteral("delete from tree where tree_id = -96112"));
        m_db.session->Commit();
    }

    // "Стили": the style dialog, modal.
    void theStylesDialog()
    {
        QString shown;
        answerModal([&shown](QWidget *modal) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            static_cast<QDialog *>(modal)->reject();
        });
        m_commands->Styles->trigger();
        QCOMPARE(shown, QStringLiteral("TFormStyleConroller"));
        QVERIFY(m_messages.isEmpty());
    }

private:
    QMenu *menu(const QString &caption) const
    {
        for (QAction *action : m_main->menuBar()->actions()) {
            if (action->menu() && action->text() == caption)
                return action->menu();
        }
        return nullptr;
    }

    static QStringList captions(QMenu *menu)
    {
        QStringList texts;
        if (menu) {
            for (QAction *action : menu->actions())
                texts << action->text();
        }
        return texts;
    }

    // Answers the first open window whose form is of the named class or derived from it, by the
    // class names Qt keeps; null when there is none. The caller does not own it.
    QWidget *windowOf(const char *className) const
    {
        for (QMdiSubWindow *sub : m_main->Area()->subWindowList()) {
            if (sub->widget() && sub->widget()->inherits(className))
                return sub->widget();
        }
        return nullptr;
    }

    void closeWindows()
    {
        // subWindowList returns a list of its own, so closing windows inside the loop does not
        // disturb the iteration.
        for (QMdiSubWindow *sub : m_main->Area()->subWindowList())
            sub->close();
        QCoreApplication::processEvents();
    }

    // Declared before m_main and so destroyed after it: a window still alive at the end goes
    // before the database it uses.
    TAdminTestDb m_db;
    std::unique_ptr<TMainForm> m_main;
    TAdminCommands *m_commands = nullptr;
    QStringList m_messages;
    TShowMessageHandler m_oldMessage;
};

QTEST_MAIN(AdminCommandsTest)
#include "test_admin_commands.moc"
