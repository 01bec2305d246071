// The connect sequence on a real demo database: fiscal mode, the change of user, the version
// balloons and the fiscal-registrar check against a fake registrar on 127.0.0.1.
#include <shell/connect_sequence.h>
#include <shell/form_internal_login.h>
#include "shell_test_folder.h"

#include <shell/main_bars.h>
#include <shell/main_form.h>
#include <shell/shell_hooks.h>
#include <shell/shell_registration.h>
#include <shell/splash.h>
#include <shell/task_tree.h>
#include <shell/zelmar_init.h>
#include <shell/zelmar_startup.h>
#include <shell/zelmar_upgrade.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <fiscal/zelmar_sales_register_check.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_db.h>
#include <forms/lists/nsi_select.h>
#include <refbooks/sprstd_constants.h>
#include <testing/fake_http.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using zelmar::testing::answerModal;
using zelmar::testing::FakeHttpReply;
using zelmar::testing::FakeHttpRequest;
using zelmar::testing::FakeHttpServer;
using zelmar::testing::saveScreenshot;

namespace {

// What the fake registrar answers, and what it was asked.
struct TFakeRegistrar
{
    bool pingFails = false;
    bool infoFails = false;
    // The third value is the fiscal mode text: empty stands for a registrar in non-fiscal mode,
    // "ФИСК" for one in fiscal mode. The first value is the number that appears on the button as
    // "№77".
    TFrInfo info {QStringLiteral("77"), QStringLiteral("5"), QString()};
    bool settingsMatch = true;
    bool dbMode = false;
    bool counters = true;
    // Counts the checkers the factory has made since init. Zero means that the registrar was not
    // asked at all, which is how the login tests see that an office without fiscal mode leaves it
    // alone.
    int made = 0;
    QString host;
    int port = 0;
};

// The checker is created by the connect code through the factory, out of the tests' reach. Both
// sides therefore share this one state: a test writes the answers into it, and the checker reads
// them at each call and leaves the address it was given.
TFakeRegistrar &fakeRegistrar()
{
    static TFakeRegistrar fake;
    return fake;
}

class TFakeRegisterCheck : public TZelmarSalesRegisterCheck
{
public:
    void SetServer(const QString &host, int port) override
    {
        fakeRegistrar().host = host;
        fakeRegistrar().port = port;
    }
    // The first of two ways to fail. A failing ping means that no print server answers; a failure
    // in GetRegistrarMode comes after a successful ping, as a connection that breaks, and its
    // error text reaches the user.
    void Ping() override
    {
        if (fakeRegistrar().pingFails)
            throw EFWError(QStringLiteral("Сервер не ответил"));
    }
    TFrInfo GetRegistrarMode() override
    {
        if (fakeRegistrar().infoFails)
            throw EFWError(QStringLiteral("Обрыв связи"));
        return fakeRegistrar().info;
    }
    bool HasFrSettings(const QString &) override { return fakeRegistrar().settingsMatch; }
    bool IsDbFiscalMode(const QString &) override { return fakeRegistrar().dbMode; }
    bool CountersMatch() override { return fakeRegistrar().counters; }
};

// The first column of the first row of a select, as text.
QString connectScalar(TDMSession *session, const QString &sql)
{
    // Works on a TSDSession alone, as the cast gives null for another kind. No row and a null
    // value both come back as an empty text, and trimming drops the blanks that pad fixed-length
    // columns.
    auto *sd = qobject_cast<TSDSession *>(session);
    std::unique_ptr<TSDQuery> q(sd->NewQuery());
    sd->BeforeExecute();
    q->SetSQL(sql);
    q->Open();
    return q->Eof() ? QString() : q->FieldValue(0).toString().trimmed();
}

// Hooks that record what the main window hands to the modules.
class TRecordingShellHooks : public TShellHooks
{
public:
    // Adds one item at each call and does not look for an earlier one. If the main window did not
    // empty the menu before a rebuild, a second connect would leave "Счет" twice. BuildOtherMenu
    // adds nothing, which keeps its menu empty and hidden.
    void BuildDocumentsMenu(TMainForm *, QMenu *menu) override
    {
        ++documentsBuilt;
        menu->addAction(QStringLiteral("Счет"));
    }
    void BuildOtherMenu(TMainForm *, QMenu *) override { ++otherBuilt; }
    void TreeCommand(TMainForm *, const QString &caption, TpdTree *node) override
    {
        // Written as "caption:id", so a test can check both the command and the node it was sent
        // for. The node is used without a check, so the caller must have a selected one.
        commands << caption + u':' + IDToStr(node->GetID());
    }

    int documentsBuilt = 0;
    int otherBuilt = 0;
    QStringList commands;
};

// The popup items that only members of "ADMINISTRATORS" may use.
const char *const ConnectTestAdminItems[] = {"Узел", "Удалить", "Свойства", "Экспортировать", "Импортировать",
    "Бизнесс процессы", "Из справочника", "Справочник", "Экспортировать в файл", "Импортировать из файла",
    "Обновить", "Копировать узел", "Создать фильтр"};

struct TBalloon
{
    QString title;
    QString text;
};

} // namespace

// The tests share one demo database, so users, layouts and constants that one of them commits are
// still there for the next. Each makes its own main window and logs in with loginAs, or through
// the window's actions and a scripted chooser.
class ConnectSequenceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CreateShellTestDemoDatabase(m_dir, m_db, m_keys));
        TDMSession *s = TZelmarInit::OpenSession(m_db, m_keys);
        // Rows refer to the rows above them, from department to employee to user. PETROV is
        // employee 1 in the fiscal department 1, IVANOV is employee 2 in the non-fiscal department
        // 2, and SIDOROV has no employee. The tests of fiscal mode rest on these three cases.
        const QStringList rows = {
            QStringLiteral("insert into pdr (pdr_id, name, is_fiscal) values (1, 'Касса', 1)"),
            QStringLiteral("insert into pdr (pdr_id, name, is_fiscal) values (2, 'Офис', 0)"),
            QStringLiteral("insert into employes (id, pdr_id, tabnum) values (1, 1, '1')"),
            QStringLiteral("insert into employes (id, pdr_id, tabnum) values (2, 2, '2')"),
            userRow(10, "IVANOV", "0", "pass1", "2"),
            userRow(11, "PETROV", "0", "pass2", "1"),
            userRow(12, "SIDOROV", "0", "pass3", "null"),
            userRow(13, "CASHIERS", "1", "", "null"),
            userRow(14, "BLOCKED", "8", "pass4", "2"),
            userRow(15, "EMPTY", "0", "", "2"),
        };
        for (const QString &row : rows)
            ExecShellTestSql(s, row);
        // The form named here does not exist. The node serves to be selected and found again after
        // a login, and is not opened by these tests.
        ExecShellTestSql(s, QStringLiteral("insert into tree (tree_id, parent_id, name, form, num, forder) "
                                  "values (900, -1, 'Узел пользователя', 'TNoSuchForm', 0, 1)"));
        // One arg call fills both places marked %1, since arg replaces each occurrence of the
        // lowest marker: for id 12 the values become (12, -1, 12).
        for (int id = 10; id <= 15; ++id)
            ExecShellTestSql(s, QStringLiteral("insert into user_group_members (id, group_id, member_id) values (%1, -1, %1)")
                    .arg(id));
        s->Commit();
        TZelmarInit::SetAdminPassword(s, QStringLiteral("Admin"));
        s->Commit();
        // The global pointer is cleared before the session is released, so that nothing reaches a
        // released session through MainSession(). The logins of the tests open sessions of their
        // own.
        SetMainSession(nullptr);
        TZelmarInit::ReleaseSession(s);
        // registrarStates expects exactly this host and port to arrive at the checker. Nothing
        // needs to listen there, because the factory below supplies the fake in place of a real
        // connection.
        FiscalServerAddress().host = QStringLiteral("127.0.0.1");
        FiscalServerAddress().port = 7001;
        SalesRegisterCheckFactory() = [] {
            ++fakeRegistrar().made;
            return std::unique_ptr<TZelmarSalesRegisterCheck>(new TFakeRegisterCheck);
        };
        SetShowMessageHandler([this](const QString &text) { m_messages << text; });
    }

    // The message handler captures this object and is removed before it goes. The sessions of the
    // last login are released at the end, when no further test needs them.
    void cleanupTestCase()
    {
        SetShowMessageHandler(nullptr);
        SalesRegisterCheckFactory() = nullptr;
        ReleaseShellTestSessions();
    }

    // The flags are global and a connect sets them, so a blocked system or a fiscal mode left by
    // one test or data row would show in the next. Assigning a new TFakeRegistrar also sets the
    // count of made checkers back to 0.
    void init()
    {
        m_messages.clear();
        m_balloons.clear();
        fakeRegistrar() = TFakeRegistrar();
        ScsBlocked() = false;
        FrCountersDiffer() = false;
        FiscalMode() = false;
    }

    void versionsCompareNumberByNumber_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("update");
        // Compared as text "3.10" would come before "3.9" and the program would seem the older
        // one. By numbers 10 > 9, so the database is the one to update. The column holds the words
        // of the expected balloon, empty for none.
        QTest::newRow("newer by a two-digit number") << "3.10.0.0" << "3.9.0.0" << "базу данных";
        QTest::newRow("older") << "3.2.5.700" << "3.2.6.0" << "программу";
        QTest::newRow("missing numbers are 0") << "3.2" << "3.2.0.0" << "";
        QTest::newRow("equal") << "3.9.0.0" << "3.9.0.0" << "";
    }

    void versionsCompareNumberByNumber()
    {
        QFETCH(QString, program);
        QFETCH(QString, database);
        QFETCH(QString, update);
        TMainForm form;
        recordBalloons();
        CheckProgramVersion(program, database);
        if (update.isEmpty()) {
            QVERIFY(m_balloons.isEmpty());
            return;
        }
        QCOMPARE(m_balloons.size(), 1);
        QCOMPARE(m_balloons.first().title, QStringLiteral("Внимание!"));
        QCOMPARE(m_balloons.first().text,
            QStringLiteral("Версия программы и базы данных не совпадают. \r\nНеобходимо обновить ") + update
                + QStringLiteral(". \r\nОбратитесь к вашему администратору"));
    }

    void registrarStates_data()
    {
        QTest::addColumn<bool>("pingFails");
        QTest::addColumn<bool>("infoFails");
        QTest::addColumn<QString>("fiscalText");
        QTest::addColumn<bool>("settingsMatch");
        QTest::addColumn<bool>("dbMode");
        QTest::addColumn<bool>("counters");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("differ");
        // Shared by the two rows in which the registrar and the database disagree: a non-fiscal
        // registrar on a fiscal database and a fiscal one on a non-fiscal database. Both block the
        // system with the same hint.
        const QString dbModeHint = QStringLiteral(" Попытка перевода КСА (СКС) из фискального режима в нефискальный, \r\n"
                                                  "Работа СКС блокирована. /Подключения фискального регистратора к не "
                                                  "фискальной базе данных/");
        // A server that does not answer is shown on the button and in the hint but does not block
        // the system. The remaining answers play no part in the expected values.
        QTest::newRow("no_answer") << true << false << "" << true << false << true
                                   << " Нет ответа от сервера печати!" << "Нет ответа от сервера печати!" << 34 << false
                                   << false;
        QTest::newRow("nonfiscal") << false << false << "" << true << false << true << "Подключен ФР №77 НЕФСК."
                                   << "ФР подключен в нефискальном режиме" << 35 << false << false;
        QTest::newRow("nonfiscal_on_fiscal_base") << false << false << "" << true << true << true
                                                  << "Подключен ФР №77 НЕФСК." << dbModeHint << 34 << true << false;
        QTest::newRow("fiscal") << false << false << "ФИСК" << true << true << true << "Подключен ФР №77"
                                << "ФР подключен в фискальном режиме " << 35 << false << false;
        // Differing counters replace the caption with the registrar's number and set
        // FrCountersDiffer, yet leave the system unblocked. The glyph 0 is also what an unset
        // property gives through toInt, and the hint stays empty.
        QTest::newRow("counters_differ") << false << false << "ФИСК" << true << true << false
                                         << "Значения счетчиков ФР и СКС не совпадают!" << "" << 0 << false << true;
        // The registrar is fiscal, the database is fiscal and the counters match, so the refused
        // settings are the one cause left for the block.
        QTest::newRow("settings_refused")
            << false << false << "ФИСК" << false << true << true << "Подключен ФР №77"
            << "ФР не инициализирован с СКС \r\nРабота СКС блокирована. /ФР не инициализирован с СКС/" << 34 << true
            << false;
        QTest::newRow("fiscal_on_nonfiscal_base") << false << false << "ФИСК" << true << false << true
                                                  << "Подключен ФР №77" << dbModeHint << 34 << true << false;
        // The ping succeeds and the question after it fails. The button then carries no text,
        // while the text of the exception appears on the second line of the hint and in a balloon.
        QTest::newRow("connection_error") << false << true << "" << true << false << true << ""
                                          << "Нет ответа от сервера печати!\r\nОбрыв связи" << 34 << false << false;
    }

    void registrarStates()
    {
        QFETCH(bool, pingFails);
        QFETCH(bool, infoFails);
        QFETCH(QString, fiscalText);
        QFETCH(bool, settingsMatch);
        QFETCH(bool, dbMode);
        QFETCH(bool, counters);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, glyph);
        QFETCH(bool, blocked);
        QFETCH(bool, differ);
        // A reference, not a copy: the checker reads the same object, so the answers set here are
        // the ones it gives.
        TFakeRegistrar &fake = fakeRegistrar();
        fake.pingFails = pingFails;
        fake.infoFails = infoFails;
        fake.info.FiscalModeText = fiscalText;
        fake.settingsMatch = settingsMatch;
        fake.dbMode = dbMode;
        fake.counters = counters;
        TMainForm form;
        form.resize(700, 300);
        // The form must be on the screen, because FiscalButton()->isVisible() further down is
        // false while its window is hidden.
        form.show();
        recordBalloons();
        // No login takes place here and CheckFiscalRegistrar is called directly, so the mode that
        // a login of a fiscal user would set is set by hand.
        FiscalMode() = true;
        TfrmLoading splash;
        // A blocked system counts down on the splash window before the call returns. A tick of 1
        // ms keeps the three blocked rows from slowing the test.
        splash.TickMs = 1;
        CheckFiscalRegistrar(&form, &splash);
        QCOMPARE(fake.made, 1);
        QCOMPARE(fake.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(fake.port, 7001);
        QVERIFY(form.FiscalButton()->isVisible());
        QCOMPARE(form.FiscalButton()->text(), caption);
        QCOMPARE(form.FiscalStatus()->toolTip(), hint);
        QCOMPARE(form.FiscalStatus()->property("glyph").toInt(), glyph);
        QCOMPARE(ScsBlocked(), blocked);
        QCOMPARE(FrCountersDiffer(), differ);
        // Asks for at least one warning balloon, as a blocked system may show others besides it.
        // The failed connection below is stricter: one balloon and no more, with the text of the
        // exception after the line break.
        if (blocked)
            QVERIFY(std::any_of(m_balloons.cbegin(), m_balloons.cend(),
                [](const TBalloon &b) { return b.title == QStringLiteral("Внимание!"); }));
        // A blocked system counts down on the splash window.
        QCOMPARE(splash.Caption()->text() == QStringLiteral("Внимание! Работа СКС блокирована."), blocked);
        if (infoFails) {
            QCOMPARE(m_balloons.size(), 1);
            QCOMPARE(m_balloons.first().text, QStringLiteral("Ошибка соединения. \r\nОбрыв связи"));
        }
        // The row's tag becomes part of the picture's name, for example shell_registrar_fiscal, so
        // a new row needs a tag that can stand in a file name.
        saveScreenshot(&form, QStringLiteral("shell_registrar_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // One window goes through four logins in a row: a refused one, one without fiscal mode, a
    // fiscal one and the administrator's. Each part thus also checks that the connect undoes what
    // the login before it had set, such as the fiscal mode or the disabled items.
    void loginSetsFiscalModeAndTheUsersItems()
    {
        TMainForm form;
        // A user without an employee may not log in: nothing of him is prepared, and the
        // splash window goes.
        TfrmLoading splash;
        // The refusal arrives as an exception and not as the answer false. If DoConnect returned,
        // QFAIL would end the test at once, so the lines after the block run only after a refusal.
        try {
            form.DoConnect(loginAs(QStringLiteral("SIDOROV"), QStringLiteral("pass3")), &splash);
            QFAIL("the login was not refused");
        } catch (const EFWError &e) {
            QCOMPARE(e.message(), QStringLiteral("Вход неавторизованных пользователей в фискальном режиме запрещен!"));
        }
        QVERIFY(splash.isHidden());
        QCOMPARE(form.TaskTree()->topLevelItemCount(), 0);
        QCOMPARE(fakeRegistrar().made, 0);

        // An employee of an office that is not fiscal: no registrar, no editing of the tree.
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr));
        QVERIFY(!FiscalMode());
        QCOMPARE(fakeRegistrar().made, 0);
        // The window has not been shown, so isVisible would be false whatever the connect did.
        // isHidden tells that the button itself was hidden.
        QVERIFY(form.FiscalButton()->isHidden());
        QCOMPARE(form.TaskTree()->topLevelItemCount(), 1);
        // the status bar's first item: the user, a blank and the database, in full
        QCOMPARE(form.Bars()->UserItem()->text(), QStringLiteral("IVANOV ") + m_db);
        for (const char *caption : ConnectTestAdminItems)
            QVERIFY2(!form.TreePopupItem(QString::fromUtf8(caption))->isEnabled(), caption);
        QVERIFY(!form.AdminMenu()->menuAction()->isVisible());
        // The key ends with the name of the logged-in user, which gives each user settings of his
        // own. changeUserRefusesAndAsksAgain checks that it follows a change of user.
        QCOMPARE(AppRegistryKey(), QStringLiteral("Software\\Marvint\\Зелмар 3\\IVANOV"));

        // A cashier of the fiscal till: the registrar is asked.
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("PETROV"), QStringLiteral("pass2")), nullptr));
        // PETROV belongs to employee 1, whose department has is_fiscal 1. The count was 0 after
        // the two logins above, so the 1 below comes from this login alone.
        QVERIFY(FiscalMode());
        QCOMPARE(fakeRegistrar().made, 1);
        QCOMPARE(form.FiscalButton()->text(), QStringLiteral("Подключен ФР №77 НЕФСК."));

        // The administrator edits the tree and sees his menu.
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        QVERIFY(!FiscalMode());
        for (const char *caption : ConnectTestAdminItems)
            QVERIFY2(form.TreePopupItem(QString::fromUtf8(caption))->isEnabled(), caption);
        QVERIFY(form.AdminMenu()->menuAction()->isVisible());
        QVERIFY(form.MailAction()->isVisible());
    }

    // With the object counter on, the login shows the live objects, one "class=count" line each.
    void liveObjectsAreListedWhileCounting()
    {
        TMainForm form;
        TPDObject::SetInstanceCounting(true);
        const bool connected = form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr);
        // Switched off before the first check, because a failing check leaves the test at once and
        // would leave the counter on for the tests that follow.
        TPDObject::SetInstanceCounting(false);
        QVERIFY(connected);
        QCOMPARE(m_messages.size(), 1);
        const QStringList lines = m_messages.first().split(u'\n');
        // The list is searched for a whole line, so "TpdUserGroup=10" would not pass for
        // "TpdUserGroup=1".
        QVERIFY2(lines.contains(QStringLiteral("TpdUserGroup=1")), qPrintable(m_messages.first()));
        for (const QString &line : lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\w+=\\d+$")).match(line).hasMatch(), qPrintable(line));
        // Counting off: nothing is shown.
        m_messages.clear();
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr));
        QVERIFY(m_messages.isEmpty());
    }

    // Each login reads the folders of its own user again, and renews the numerators whose
    // period ended before the user's work date.
    void loginReloadsTheFoldersAndRenewsTheNumerators()
    {
        TMainForm form;
        const QString ivanovForms = m_dir.path() + QStringLiteral("/forms-ivanov");
        const QString petrovForms = m_dir.path() + QStringLiteral("/forms-petrov");
        QDir().mkpath(ivanovForms);
        QDir().mkpath(petrovForms);
        // Each login opens a session of its own. The folder is stored on the logged-in user's
        // session and committed, so that the later logins in the loop can read it.
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("PETROV"), QStringLiteral("pass2")), nullptr));
        SetFormFolder(MainSession(), petrovForms);
        MainSession()->Commit();
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr));
        SetFormFolder(MainSession(), ivanovForms);
        // The work date of 2009-05-15 lies after the end of the numerator's period, 2009-05-10.
        // Its counter stands at 7, so the 0 expected at the end can come only from a renewal.
        SetDateWork(MainSession(), TDateTime::fromDate(QDate(2009, 5, 15)));
        ExecShellTestSql(MainSession(), QStringLiteral("insert into sequences (id, name, fvalue, ftype, dat_beg, dat_end) "
                                              "values (50, 'DAILY', 7, 1, '2009-05-10', '2009-05-10')"));
        MainSession()->Commit();

        for (const auto &[name, password, folder] :
             {std::tuple {"PETROV", "pass2", petrovForms}, std::tuple {"IVANOV", "pass1", ivanovForms}}) {
            // The false value is put in before each login. Were the folder not read again, "stale"
            // or the folder of the other user would be found instead.
            FormFolder() = QStringLiteral("stale");
            QVERIFY(form.DoConnect(loginAs(QString::fromLatin1(name), QString::fromLatin1(password)), nullptr));
            QCOMPARE(FormFolder(), folder);
            QCOMPARE(ReportsFolder(), GetReportsFolder(MainSession()));
        }
        // The login made today IVANOV's work date, which renewed the daily numerator: its counter
        // starts again from today.
        QCOMPARE(connectScalar(MainSession(), QStringLiteral("select fvalue from sequences where id = 50")),
                 QStringLiteral("0"));
        // The cast drops the time of day, and a date as text then has the ISO form that is
        // compared here.
        QCOMPARE(connectScalar(MainSession(), QStringLiteral("select cast(dat_beg as date) from sequences where id = 50")),
                 QDate::currentDate().toString(Qt::ISODate));
        ExecShellTestSql(MainSession(), QStringLiteral("delete from sequences where id = 50"));
        MainSession()->Commit();
    }

    // The modules fill "Для документов" and "Прочее" when the window shows and at every
    // reconnect; the tree popup's commands go to the modules on the selected node.
    void modulesFillTheMenusAndTakeTheTreeCommands()
    {
        // The raw pointer is kept to read the records, while SetShellHooks takes over the
        // ownership. It may be used until SetShellHooks(nullptr) at the end.
        auto *hooks = new TRecordingShellHooks;
        SetShellHooks(std::unique_ptr<TShellHooks>(hooks));
        {
            // The window lives in a block of its own and is gone before the hooks are removed, so
            // it does not outlast the modules it calls.
            TMainForm form;
            form.resize(900, 600);
            QVERIFY(form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr));
            // A connect of a window not yet shown builds no menu; showing it does so once. The
            // connect of the shown window further down builds again at once, which makes it 2.
            QCOMPARE(hooks->documentsBuilt, 0);
            form.show();
            QCOMPARE(hooks->documentsBuilt, 1);
            QCOMPARE(hooks->otherBuilt, 1);
            QVERIFY(form.DocumentsMenu()->menuAction()->isVisible());
            QVERIFY(!form.OtherMenu()->menuAction()->isVisible());
            // Outside "ADMINISTRATORS": only the items the connect sequence leaves alone work.
            for (const char *caption : {"Отчет", "Найти"})
                QVERIFY2(form.TreePopupItem(QString::fromUtf8(caption))->isEnabled(), caption);
            // Pasting stays disabled until a node has been copied, which is checked again after
            // "Копировать узел" below.
            QVERIFY(!form.TreePopupItem(QStringLiteral("Вставить узел"))->isEnabled());

            QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
            QCOMPARE(hooks->documentsBuilt, 2);
            // the module's item, built once more, after the settings descriptions' own category
            QStringList documentItems;
            for (QAction *action : form.DocumentsMenu()->actions())
                documentItems << action->text();
            QCOMPARE(documentItems.count(QStringLiteral("Счет")), 1);
            TTaskTree *tree = form.TaskTree();
            // Without a selected node the commands do nothing.
            tree->clearSelection();
            form.TreePopupItem(QStringLiteral("Удалить"))->trigger();
            QVERIFY(hooks->commands.isEmpty());
            const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("Справочники"), Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            // The current item and the selection are separate in Qt. Both are set after
            // clearSelection above, so that the tree surely has a selected node for the commands.
            tree->setCurrentItem(found.first());
            found.first()->setSelected(true);
            const QString id = IDToStr(tree->SelectedNode()->GetID());
            // The short-cuts act in the focused tree.
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            tree->setFocus();
            // Insert stands for the popup's "Узел" command, as the record compared below shows.
            // Keys are used here, and triggered actions further down, so both ways to the hooks
            // are covered.
            QTest::keyClick(tree, Qt::Key_Insert);
            // "Свойства" is the main window's own: the node dialog on the selected node
            QString propertiesOf;
            // Set up before the key press, because F3 opens a modal dialog and the call does not
            // return until it is closed. If no such dialog came, propertiesOf would stay empty and
            // differ from the id.
            zelmar::testing::answerModal([&propertiesOf](QWidget *w) {
                if (auto *dlg = qobject_cast<TFormBaseDB *>(w); dlg && dlg->WorkingCopy())
                    propertiesOf = IDToStr(dlg->WorkingCopy()->GetID());
                // The qualified call runs QDialog's own done and passes over an override in the
                // form, so the dialog closes without the form's own handling of the result.
                static_cast<QDialog *>(w)->QDialog::done(TFormBase::mrCancel);
            });
            QTest::keyClick(tree, Qt::Key_F3);
            QCOMPARE(propertiesOf, id);
            // One command after two keys: "Свойства" was handled by the main window and was not
            // passed on to the modules.
            QCOMPARE(hooks->commands.join(u','), QStringLiteral("Узел:") + id);
            form.TreePopupItem(QStringLiteral("Копировать узел"))->trigger();
            QCOMPARE(IDToStr(form.CopiedTreeId()), id);
            QVERIFY(form.TreePopupItem(QStringLiteral("Вставить узел"))->isEnabled());
            form.TreePopupItem(QStringLiteral("Вставить узел"))->trigger();
            QCOMPARE(hooks->commands, (QStringList {QStringLiteral("Узел:") + id,
                                          QStringLiteral("Копировать узел:") + id, QStringLiteral("Вставить узел:") + id}));
            // popup returns at once, unlike exec, so the menu can be photographed while open and
            // has to be hidden by the test.
            form.TreePopup()->popup(form.mapToGlobal(QPoint(40, 80)));
            saveScreenshot(form.TreePopup(), QStringLiteral("shell_tree_popup"));
            form.TreePopup()->hide();
        }
        SetShellHooks(nullptr);
    }

    void theSelectedNodeIsSelectedAgainAtTheNextLogin()
    {
        TMainForm form;
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr));
        TTaskTree *tree = form.TaskTree();
        // Node -1 is what a user without a remembered selection starts with. PETROV gets it too
        // after IVANOV has chosen another node, which shows that the selection is kept for each
        // user apart.
        QCOMPARE(tree->SelectedNode()->GetID(), TObjectID::fromInt(-1));
        const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("Узел пользователя"), Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        tree->setCurrentItem(found.first());
        // Another user has a layout of his own; IVANOV gets his node back.
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("PETROV"), QStringLiteral("pass2")), nullptr));
        QCOMPARE(tree->SelectedNode()->GetID(), TObjectID::fromInt(-1));
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("IVANOV"), QStringLiteral("pass1")), nullptr));
        QVERIFY(tree->SelectedNode());
        QCOMPARE(tree->SelectedNode()->Name(), QStringLiteral("Узел пользователя"));
    }

    void versionBalloonOnlyAfterALoginWithoutPassword()
    {
        TMainForm form;
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        SetConstStr(QStringLiteral("OLD_VER_NUM"), QStringLiteral("0.9.0.0"));
        MainSession()->Commit();
        recordBalloons();
        // the versions are compared after the login, with the window on the screen
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        // The comparison may run after DoConnect has returned, so the balloon is waited for and
        // not expected at once.
        QTRY_COMPARE(m_balloons.size(), 1);
        QVERIFY(m_balloons.first().text.contains(QStringLiteral("Необходимо обновить базу данных")));
        m_balloons.clear();
        m_choices = {10};
        m_passwords = {QStringLiteral("pass1")};
        installChooser();
        form.findChild<QAction *>(QStringLiteral("actConnect"))->trigger();
        QCOMPARE(LoggedUser()->Name(), QStringLiteral("IVANOV"));
        // Since the check may come late, time is given for a balloon to appear before its absence
        // is accepted. This login went through the chooser and a password dialog, which is the
        // difference under test.
        QTest::qWait(200);
        QVERIFY(m_balloons.isEmpty());
        SetSelectFromNsiHandler(nullptr);
    }

    // The database update check of a login waits until the main window shows: a login whose
    // window is not yet on the screen asks the update server nothing; showing it does.
    void databaseUpdateCheckWaitsForTheMainWindow()
    {
        // Declared before the server, whose answer function refers to it and to visibleWhenAsked;
        // the server is therefore destroyed first.
        TMainForm form;
        bool visibleWhenAsked = false;
        FakeHttpServer server([&](const FakeHttpRequest &) {
            visibleWhenAsked = form.isVisible();
            FakeHttpReply reply;
            reply.body = "#version=0.0.1\r\n";
            return reply;
        });
        // The settings are global, so a copy is kept and put back at the end. Direct access sends
        // the request straight to the local server, whatever proxy is configured.
        const TUpgradeSettings kept = UpgradeSettings();
        UpgradeSettings().dbUrl = server.url(QStringLiteral("/upd/"));
        UpgradeSettings().proxy.access = TProxyAccess::Direct;
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        QTest::qWait(200);
        QVERIFY(server.requests.isEmpty());
        form.show();
        QTRY_COMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().target, QByteArray("/upd/upgrade_ib.inf"));
        QVERIFY(visibleWhenAsked);
        // a reconnect of the shown window checks again, once
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        QTRY_COMPARE(server.requests.size(), 2);
        QTest::qWait(200);
        QCOMPARE(server.requests.size(), 2);
        UpgradeSettings() = kept;
    }

    void changeUserRefusesAndAsksAgain_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The column first holds the id chosen first; the second choice is PETROV in each row. The
        // group and the blocked user are refused before a password is asked, the other two after
        // it.
        QTest::newRow("group") << 13 << "" << "Неверный пароль.";
        QTest::newRow("blocked user") << 14 << "" << "Пользователь заблокирован. Вход невозможен!";
        QTest::newRow("wrong password") << 10 << "pass2" << "Неверный пароль.";
        QTest::newRow("no stored password") << 15 << "" << "Неверный пароль.";
    }

    void changeUserRefusesAndAsksAgain()
    {
        QFETCH(int, first);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TMainForm form;
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin"), true), nullptr));
        QVERIFY(SecondSession());
        m_choices = {first, 11};
        m_passwords.clear();
        // The queue must match the dialogs that really appear. For id 13 it holds just PETROV's
        // password. For id 10 it holds "pass2" twice: wrong for IVANOV the first time, right for
        // PETROV the second.
        if (first == 10 || first == 15)
            m_passwords << typed;
        m_passwords << QStringLiteral("pass2");
        installChooser();
        form.findChild<QAction *>(QStringLiteral("actConnect"))->trigger();
        SetSelectFromNsiHandler(nullptr);
        QCOMPARE(m_messages, QStringList {message});
        // Empty queues show that the refusal led to exactly one further choice and that each
        // password dialog took the text meant for it. The loop of asking again ran to its end
        // within the trigger above.
        QVERIFY(m_choices.isEmpty());
        QVERIFY(m_passwords.isEmpty());
        QCOMPARE(m_asked.last(), QStringLiteral("Введите пароль PETROV"));
        // the chooser offers the users only (no group), to be chosen, not edited
        QCOMPARE(m_chooser.ListType, 1);
        QVERIFY(m_chooser.ReadOnly);
        QCOMPARE(m_chooser.Caption, QStringLiteral("Выбор пользователя"));
        // The second choice logged in, on both sessions.
        QCOMPARE(LoggedUser()->Name(), QStringLiteral("PETROV"));
        QCOMPARE(MainSession()->UserName, QStringLiteral("PETROV"));
        QCOMPARE(SecondSession()->UserName, QStringLiteral("PETROV"));
        QCOMPARE(AppRegistryKey(), QStringLiteral("Software\\Marvint\\Зелмар 3\\PETROV"));
        QVERIFY(FiscalMode());
        QCOMPARE(form.TaskTree()->topLevelItemCount(), 1);
    }

    void connectingADatabaseCancelledEndsTheProgramOnYes()
    {
        TMainForm form;
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        QString question;
        // The login dialog is cancelled: No to its question keeps it open, Yes ends the program.
        int asked = 0;
        answerModal([&](QWidget *login) {
            auto *dialog = qobject_cast<TFormInternalLogin *>(login);
            QVERIFY(dialog);
            for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
                // The answer is set up before the click, because the click opens the question as a
                // modal box and returns only after it is closed. The loop runs inside the answer
                // to the login dialog, which is itself modal.
                answerModal([&question, &asked, answer](QWidget *modal) {
                    auto *box = qobject_cast<QMessageBox *>(modal);
                    question = box ? box->text() : QString();
                    ++asked;
                    if (box)
                        box->button(answer)->click();
                });
                dialog->CancelButton()->click();
                // No leaves the login dialog open, so Cancel can be pressed a second time; Yes
                // closes it. That makes the two questions counted below.
                QCOMPARE(dialog->isVisible(), answer == QMessageBox::No);
            }
        });
        form.findChild<QAction *>(QStringLiteral("actChangeBD"))->trigger();
        QCOMPARE(question, QStringLiteral("Выйти из программы?"));
        QCOMPARE(asked, 2);
        QVERIFY(form.ClosingAccepted());
        // The first connection was ended with the program.
        QVERIFY(!MainSession() || !MainSession()->Connected());
    }

    void cancelledChoiceOffersToCloseThenTheChoiceAgain()
    {
        TMainForm form;
        QVERIFY(form.DoConnect(loginAs(QStringLiteral("ADMINISTRATOR"), QStringLiteral("Admin")), nullptr));
        // The id 0 makes the chooser cancel, upon which the program offers to close. The answer No
        // brings the choice back, and it then takes IVANOV from the queue.
        m_choices = {0, 10};
        m_passwords = {QStringLiteral("pass1")};
        installChooser();
        form.findChild<QAction *>(QStringLiteral("actConnect"))->trigger();
        SetSelectFromNsiHandler(nullptr);
        QCOMPARE(m_question, QStringLiteral("Выйти из программы?"));
        QVERIFY(!form.ClosingAccepted());
        QCOMPARE(LoggedUser()->Name(), QStringLiteral("IVANOV"));
    }

private:
    static QString userRow(int id, const char *name, const char *type, const char *password, const char *mol)
    {
        // The name goes into the encoded text together with the password, so the same password
        // gives different values for different users. An empty password is stored as null, which
        // is how EMPTY comes to have none.
        const QString pass = *password ? QStringLiteral("'") + EncodePassword(QString::fromLatin1(name) + u' '
                                             + QString::fromLatin1(password))
                + QStringLiteral("'")
                                       : QStringLiteral("null");
        // The id is filled in first and the remaining four in one call, so a percent sign inside
        // an encoded password is not taken for a marker. The employee stands without quotes, so
        // that "null" is read as SQL and not as text.
        return QStringLiteral("insert into user_groups (group_id, name, ftype, fpassword, employes_id, "
                              "can_change_pass) values (%1, '%2', '%3', %4, %5, 1)")
            .arg(id)
            .arg(QString::fromLatin1(name), QString::fromLatin1(type), pass, QString::fromLatin1(mol));
    }

    // The login step of the login dialog: a session of its own, the user logged in on it.
    std::function<bool()> loginAs(const QString &name, const QString &password, bool second = false)
    {
        // The returned step runs later, inside DoConnect, so the name and password are captured by
        // value. A refused login leaves it as an exception, and DoConnect gets no answer from it.
        return [this, name, password, second] {
            TDMSession *s = TZelmarInit::OpenSession(m_db, m_keys);
            TDMSession *s2 = second ? TZelmarInit::OpenSession(m_db, m_keys) : nullptr;
            TZelmarInit::Login(s, name, TSDIBObjectFactory::Instance(), password);
            // The second session is attached once the first has logged in, and only for the test
            // that asks for it, which then checks that a change of user reaches both.
            if (s2) {
                SetMainSession(s);
                TZelmarInit::SetSession2(s2);
            }
            return true;
        };
    }

    void recordBalloons()
    {
        // Replaces the notifier, so balloons land in m_balloons as title and text; the icon and
        // the number are dropped.
        SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            m_balloons.append({title, text});
        });
    }

    // The users' book answers the queued ids (0: cancelled, then the close question is answered
    // No); each password dialog gets the next queued text.
    void installChooser()
    {
        m_asked.clear();
        m_question.clear();
        SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            // Answers for the users' book alone, node 6060. False means that nothing was chosen,
            // also when the queue has run out, so a choice that the test did not foresee counts as
            // cancelled.
            if (choice.NodeNum != 6060 || m_choices.isEmpty())
                return false;
            m_chooser = choice;
            const int id = m_choices.takeFirst();
            if (id == 0) {
                // The question whether to leave comes after this handler has returned false, so
                // its answer has to be prepared here.
                answerModal([this](QWidget *modal) {
                    auto *box = qobject_cast<QMessageBox *>(modal);
                    m_question = box ? box->text() : QString();
                    if (box)
                        box->button(QMessageBox::No)->click();
                });
                return false;
            }
            value = id;
            // The group 13 and the blocked user 14 are refused before any password dialog. An
            // answer prepared for them would wait for the next dialog and use up a password meant
            // for the second choice.
            if (id != 13 && id != 14 && !m_passwords.isEmpty()) {
                const QString typed = m_passwords.takeFirst();
                answerModal([this, typed](QWidget *modal) {
                    m_asked << modal->windowTitle();
                    auto *edit = modal->findChild<QLineEdit *>();
                    if (edit) {
                        // Also checks that the typed password is not readable in the field, for
                        // each password dialog the chooser leads to.
                        QCOMPARE(edit->echoMode(), QLineEdit::Password);
                        edit->setText(typed);
                    }
                    if (auto *dialog = qobject_cast<QDialog *>(modal))
                        dialog->accept();
                });
            }
            return true;
        });
    }

    // Declared first and so destroyed last among the members; the folder with the database is
    // removed from the disk when it goes.
    QTemporaryDir m_dir;
    QString m_db;
    TZelmarKeys m_keys;
    QStringList m_messages;
    QList<TBalloon> m_balloons;
    QList<int> m_choices;
    QStringList m_passwords;
    QStringList m_asked;
    // The latest request the chooser received. A test reads from it which kind of users was
    // offered and whether the list could be edited.
    TNsiChoice m_chooser;
    QString m_question;
};

QTEST_MAIN(ConnectSequenceTest)
#include "test_connect_sequence.moc"
