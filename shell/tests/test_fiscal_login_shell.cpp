// The registrar check of the login, as the main window runs it for a cashier of the demo's fiscal
// cash desk, against the fiscal registrar simulator on 127.0.0.1: the registrar's own check class,
// the rests of the demo database and the main window's fiscal button and status.
#include "shell_test_folder.h"

#include <shell/connect_sequence.h>
#include <shell/main_form.h>
#include <shell/splash.h>
#include <shell/zelmar_init.h>
#include <shell/zelmar_startup.h>

#include <fiscal/simulator/fiscal_simulator.h>
#include <fiscal/zelmar_sales_register_check.h>

#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <testing/widget_test.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The demo's currencies of the registrar SIM0001, in the order of their sections.
const char *const RestCurrencies[] = {"BYR", "USD", "EUR", "RUB", "GBP"};

} // namespace

// Logs a cashier in through a real main window and compares the fiscal button, the block flag, the
// status and the balloon with what the state of registrar and database should give. initTestCase
// builds the database and starts the simulator once; each data row then rewrites the rests, sets
// the simulator and connects a new form. The rows share the database, the simulator and global
// state (flags, server address, message and tray handlers), so init resets the flags and
// cleanupTestCase takes the handlers off.
class FiscalLoginShellTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CreateShellTestDemoDatabase(m_dir, m_db, m_keys));
        // a cashier of the demo's fiscal cash desk (sub-division -912001)
        onDemo({QStringLiteral("insert into employes (id, pdr_id, tabnum) values (1, -912001, '1')"),
                QStringLiteral("insert into user_groups (group_id, name, ftype, fpassword, employes_id, can_change_pass) "
                               "values (10, 'KASSA', '0', '")
                    + EncodePassword(QStringLiteral("KASSA pass1")) + QStringLiteral("', 1, 1)"),
                QStringLiteral("insert into user_group_members (id, group_id, member_id) values (10, -1, 10)")});
        // The same number stands in the rests written by setRests and in the expected captions, so
        // it has to be changed in all of them together.
        m_sim.SetNumber(QStringLiteral("SIM0001"));
        QVERIFY(m_sim.Start());
        FiscalServerAddress().host = QStringLiteral("127.0.0.1");
        // The port is asked from the simulator once it has started, so the test needs no fixed
        // port number.
        FiscalServerAddress().port = m_sim.Port();
        SetShowMessageHandler([](const QString &) { });
    }

    void cleanupTestCase()
    {
        // The notifier set by the test captures this object, so it has to be off before the object
        // goes.
        SetTrayHintNotifier(nullptr);
        SetShowMessageHandler(nullptr);
        m_sim.Stop();
        ReleaseShellTestSessions();
    }

    void init()
    {
        // A blocked row leaves this flag true, and the next row runs in the same process; without
        // the reset a row that expects false could read the old value.
        ScsBlocked() = false;
        FrCountersDiffer() = false;
        m_balloons.clear();
        m_sim.SetDead(false);
    }

    void theLoginChecksTheRegistrar_data()
    {
        // fiscalRegistrar and dead go to the simulator, rests and fiscalDates into the table
        // fiscal_rest; the last three columns are what the main window must show afterwards.
        QTest::addColumn<bool>("fiscalRegistrar");
        QTest::addColumn<int>("rests");
        QTest::addColumn<bool>("fiscalDates");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("status");
        const QString dbModeHint = QStringLiteral(" Попытка перевода КСА (СКС) из фискального режима в нефискальный, \r\n"
                                                  "Работа СКС блокирована. /Подключения фискального регистратора к не "
                                                  "фискальной базе данных/");
        // the demo: SIM0001 initialised with its five rests, the database fiscal for it
        QTest::newRow("fiscal, five fiscal rests") << true << 5 << true << false << "Подключен ФР №SIM0001" << false
                                                   << "ФР подключен в фискальном режиме ";
        // Four rests leave out the last currency, GBP in section 5; one missing rest is enough to
        // block a fiscal registrar.
        QTest::newRow("fiscal, four rests") << true << 4 << true << false << "Подключен ФР №SIM0001" << true
                                            << dbModeHint;
        QTest::newRow("fiscal, rests not fiscal") << true << 5 << false << false << "Подключен ФР №SIM0001" << true
                                                  << dbModeHint;
        QTest::newRow("not fiscal on a fiscal database") << false << 5 << true << false
                                                         << "Подключен ФР №SIM0001 НЕФСК." << true << dbModeHint;
        // Registrar and database agree on not being fiscal, so nothing is blocked; it is the
        // disagreement of the two that blocks.
        QTest::newRow("not fiscal on a database not fiscal") << false << 5 << false << false
                                                             << "Подключен ФР №SIM0001 НЕФСК." << false
                                                             << "ФР подключен в нефискальном режиме";
        // The data equal those of the first row, so the different outcome comes from the silent
        // server alone, and silence does not block.
        QTest::newRow("server dead") << true << 5 << true << true << " Нет ответа от сервера печати!" << false
                                     << "Нет ответа от сервера печати!";
    }

    void theLoginChecksTheRegistrar()
    {
        QFETCH(bool, fiscalRegistrar);
        QFETCH(int, rests);
        QFETCH(bool, fiscalDates);
        QFETCH(bool, dead);
        QFETCH(QString, caption);
        QFETCH(bool, blocked);
        QFETCH(QString, status);
        // The rests have to be committed before the form connects, because the login reads them
        // through a session of its own.
        setRests(rests, fiscalDates);
        m_sim.SetFiscal(fiscalRegistrar);
        m_sim.SetDead(dead);
        TMainForm form;
        form.resize(800, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // after the main window's own tray took the notices
        SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            m_balloons << title + QStringLiteral(": ") + text;
        });
        QVERIFY(form.DoConnect(
            [this] {
                TDMSession *s = TZelmarInit::OpenSession(m_db, m_keys);
                TZelmarInit::Login(s, QStringLiteral("KASSA"), TSDIBObjectFactory::Instance(), QStringLiteral("pass1"));
                return true;
            },
            nullptr));
        QVERIFY(FiscalMode());
        // isVisible() is true for a child only while its window is shown, which is why the form is
        // shown before the login.
        QVERIFY(form.FiscalButton()->isVisible());
        QCOMPARE(form.FiscalButton()->text(), caption);
        QCOMPARE(ScsBlocked(), blocked);
        QCOMPARE(form.FiscalStatus()->toolTip(), status);
        // The text must match the status exactly, with the leading space and the line break of
        // dbModeHint. For rows that are not blocked the balloons are left unchecked.
        if (blocked)
            QVERIFY2(m_balloons.contains(QStringLiteral("Внимание!: ") + status), qPrintable(m_balloons.join(u'|')));
        // The row's tag becomes part of the file name: "fiscal, four rests" gives
        // shell_fiscal_login_fiscal__four_rests.
        zelmar::testing::saveScreenshot(&form, QStringLiteral("shell_fiscal_login_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').replace(u',', u'_'));
    }

private:
    // Statements on a session of their own, committed.
    void onDemo(const QStringList &statements)
    {
        TDMSession *s = TZelmarInit::OpenSession(m_db, m_keys);
        for (const QString &sql : statements)
            ExecShellTestSql(s, sql);
        s->Commit();
        // If this session is the main one, the global pointer is cleared before the release, so
        // that it does not point to a released session.
        if (MainSession() == s)
            SetMainSession(nullptr);
        TZelmarInit::ReleaseSession(s);
    }
    // The rests of SIM0001: the first `count` currencies, with or without their fiscal date.
    void setRests(int count, bool fiscalDates)
    {
        // The old rests go first, since the ids and sections repeat from row to row: count 4
        // writes ids -912001 to -912004 with sections 1 to 4.
        QStringList statements {QStringLiteral("delete from fiscal_rest where register_num = 'SIM0001'")};
        for (int i = 0; i < count; ++i)
            statements << QStringLiteral("insert into fiscal_rest (fiscal_rest_id, psumm, psumm_nde, currency_kod, "
                                         "register_num, section, fiscal_dat) values (%1, 0, 0, '%2', 'SIM0001', %3, %4)")
                              .arg(-912001 - i)
                              .arg(QLatin1String(RestCurrencies[i]))
                              .arg(i + 1)
                              .arg(fiscalDates ? QStringLiteral("'2024-01-01 09:00:00'") : QStringLiteral("null"));
        onDemo(statements);
    }

    QTemporaryDir m_dir;
    QString m_db;
    TZelmarKeys m_keys;
    TFiscalSimulator m_sim;
    QStringList m_balloons;
};

QTEST_MAIN(FiscalLoginShellTest)
#include "test_fiscal_login_shell.moc"
