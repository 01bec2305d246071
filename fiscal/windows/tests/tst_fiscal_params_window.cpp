// The registrar parameters window on a real database against the simulator: the status tree, the
// initialisation and the database's fiscal mode, the clock, the side bar by the user's groups
// and the correction records.
#include <fiscal/windows/fin_sales_register_fiscal_operations_dlg.h>
#include <fiscal/windows/fiscal_windows.h>
#include <fiscal/windows/form_base_sales_register_date_time_dlg.h>
#include <fiscal/windows/form_base_sales_register_params.h>

#include <fiscal/fiscal_server_process.h>
#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/finance_model.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>
#include <flow/flow.h>

#include <testing/widget_test.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolBox>
#include <QTreeWidget>

#include <memory>

using namespace zelmar::testing;

namespace {

QStringList treeRows(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0) + QStringLiteral("=") + tree->topLevelItem(i)->text(1);
    return out;
}

QString valueOf(QTreeWidget *tree, const QString &name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i)->text(1);
    return QStringLiteral("<none>");
}

} // namespace

class TestFiscalParamsWindow : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestFiscalParamsWindow() : FiscalWindowsFixture(QStringLiteral("fiscal_params_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void checkFillsTheStatusAndTotals();
    void aDeadServerLeavesTheTree();
    void initialisingAndTheDatabaseMode();
    void theClockFromTheRegistrar();
    void theSideBarFollowsTheGroups();
    void aCorrectionRecord();
    void thePortIsKept();

private:
    std::unique_ptr<TFormBaseSalesRegisterParams> open();
    void sale(double price);
    void initialise();

    QTemporaryDir noServers;
    QStringList hints;
    TTrayHintNotifier previousHints;
    std::unique_ptr<TParamsDBGrid> params;
};

void TestFiscalParamsWindow::init()
{
    QVERIFY2(makeFiscalEnv(FiscalSqlFolders, {}), qPrintable(env->errorString()));
    QVERIFY(startRegistrar());
    hints.clear();
    previousHints = SetTrayHintNotifier([this](const QString &, const QString &text, TBalloonIcon, int) { hints << text; });
    BrxAdminMode() = false;
    // "Перезапуск" and "Применить" look for fiscal servers in a folder of this test only.
    FiscalServerSearchFolder() = noServers.path();
}

void TestFiscalParamsWindow::cleanup()
{
    FiscalServerSearchFolder().clear();
    SetTrayHintNotifier(previousHints);
    BrxAdminMode() = false;
    stopRegistrar();
    params.reset();
    dropEnv();
}

std::unique_ptr<TFormBaseSalesRegisterParams> TestFiscalParamsWindow::open()
{
    auto form = showList<TFormBaseSalesRegisterParams>(params);
    [&] { QVERIFY(form); }();
    return form;
}

void TestFiscalParamsWindow::initialise()
{
    TFormBaseSalesRegister client(env->session());
    client.GetRegisterNum();
    client.InitFiscalRests();
    env->session()->Commit();
}

void TestFiscalParamsWindow::sale(double price)
{
    TFormBaseSalesRegister client(env->session());
    client.ShowError = [](const QString &) { };
    client.GetRegisterNum();
    client.CurrencyCode = QStringLiteral("USD");
    client.OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    client.AddItem(client.GetSection(), price, QStringLiteral("Билет"), 2);
    client.PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), price);
}

void TestFiscalParamsWindow::checkFillsTheStatusAndTotals()
{
    initialise();
    sale(10);
    sale(15.5);
    auto form = open();
    hints.clear();
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("bCheckFRParams")), Qt::LeftButton);
    saveScreenshot(form.get(), QStringLiteral("fiscal_params_status"));
    const QStringList rows = treeRows(form->ParamsTree());
    QCOMPARE(rows.size(), 21);
    QCOMPARE(valueOf(form->ParamsTree(), QStringLiteral("Регистратор №")), QStringLiteral("SIM0001"));
    QCOMPARE(valueOf(form->ParamsTree(), QStringLiteral("Номер следующего чека")), QString::number(sim->NextCheck()));
    QCOMPARE(valueOf(form->ParamsTree(), QStringLiteral("Смена")), QStringLiteral("ОТКРЫТА"));
    QCOMPARE(valueOf(form->ParamsTree(), QStringLiteral("Тип зарегистрированного пользователя")), QStringLiteral("Кассир"));
    QVERIFY(valueOf(form->ParamsTree(), QStringLiteral("Версия ПО ФР")) != QStringLiteral("<none>"));
    QVERIFY(!valueOf(form->ParamsTree(), QStringLiteral("Дата/время ФР")).isEmpty());
    // Two receipts: the registrar's and the database's running totals agree.
    const TFiscalTotals t = form->Totals();
    QCOMPARE(t.fr1, double(sim->Counter1()));
    QCOMPARE(t.fr2, double(sim->Counter2()));
    QCOMPARE(t.db1, t.fr1);
    QCOMPARE(t.db2, t.fr2);
    QVERIFY(t.fr1 != 0 || t.fr2 != 0);
    QCOMPARE(form->ConnectedFr()->text(), QStringLiteral("SIM0001"));
    QCOMPARE(form->ScsLabel()->text(), QStringLiteral("Инициализирован"));
    QCOMPARE(form->DbLabel()->text(), QStringLiteral("Нефискальный режим"));
    QVERIFY(hints.contains(QStringLiteral("Подключен фискальный регистратор № SIM0001")));
}

void TestFiscalParamsWindow::aDeadServerLeavesTheTree()
{
    auto form = open();
    const QStringList before = treeRows(form->ParamsTree());
    QVERIFY(!before.isEmpty());
    sim->SetDead(true);
    hints.clear();
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("bCheckFRParams")), Qt::LeftButton);
    saveScreenshot(form.get(), QStringLiteral("fiscal_params_dead"));
    QCOMPARE(hints, QStringList {QStringLiteral("Нет ответа от сервера печати!")});
    QCOMPARE(treeRows(form->ParamsTree()), before);
}

void TestFiscalParamsWindow::initialisingAndTheDatabaseMode()
{
    BrxAdminMode() = true;
    auto form = open();
    QCOMPARE(form->ScsLabel()->text(), QStringLiteral("Неинициализирован"));
    QVERIFY(form->ScsButton()->isEnabled());
    hints.clear();
    QTest::mouseClick(form->ScsButton(), Qt::LeftButton);
    saveScreenshot(form.get(), QStringLiteral("fiscal_params_initialised"));
    QVERIFY(hints.contains(QStringLiteral("Фискальный регистратор № SIM0001 инициализирован")));
    QCOMPARE(plain(QStringLiteral("select list(currency_kod || ' ' || section, ',') from (select currency_kod, section "
                                  "from fiscal_rest where register_num = 'SIM0001' order by section)")).toString(),
             QStringLiteral("BYR 1,USD 2,EUR 3,RUB 4,GBP 5"));
    QVERIFY(!form->ScsButton()->isEnabled());
    // "База" is open once the registrar is initialised, in the administrator mode only.
    QVERIFY(form->DbButton()->isEnabled());
    QTest::mouseClick(form->DbButton(), Qt::LeftButton);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_rest where register_num = 'SIM0001' and fiscal_dat is not null")).toInt(), 5);
    QCOMPARE(form->DbLabel()->text(), QStringLiteral("Фискальный режим"));
    QVERIFY(!form->DbButton()->isEnabled());
    form.reset();

    // Outside the administrator mode the buttons stay shut.
    exec(QStringLiteral("update fiscal_rest set fiscal_dat = null"));
    env->session()->Commit();
    BrxAdminMode() = false;
    auto plainForm = open();
    QVERIFY(!plainForm->DbButton()->isEnabled());
    QVERIFY(!plainForm->ScsButton()->isEnabled());
    QCOMPARE(plainForm->DbLabel()->text(), QStringLiteral("Нефискальный режим"));
}

void TestFiscalParamsWindow::theClockFromTheRegistrar()
{
    // The registrar runs an hour and a half behind the computer.
    TFormBaseSalesRegister setter(env->session());
    const QDateTime now = QDateTime::currentDateTime().addSecs(-5400);
    const QDateTime wanted(now.date(), now.time());
    setter.SetFrDateTime(TDateTime::fromDateTime(wanted));
    auto form = open();
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    QDateTime shown;
    form->BeforeModal = [&](QDialog *dialog) {
        answerModal([&](QWidget *modal) {
            auto *dlg = qobject_cast<TFormbaseSalesRegisterDateTimeDlg *>(modal);
            QVERIFY(dlg);
            dlg->FrTime()->click();
            shown = QDateTime(dlg->DateEdit()->date(), dlg->TimeEdit()->time());
            saveScreenshot(dlg, QStringLiteral("fiscal_params_clock"));
            // A minute later than the registrar's own clock.
            dlg->TimeEdit()->setTime(dlg->TimeEdit()->time().addSecs(60));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        Q_UNUSED(dialog);
    };
    form->SetDateTime();
    SetShowMessageHandler(previous);
    QVERIFY2(qAbs(shown.secsTo(wanted)) <= 2, qPrintable(shown.toString()));
    TFormBaseSalesRegister reader(env->session());
    reader.GetFrDateTime();
    // Wall-clock times, as the registrar keeps them.
    const QDateTime read = reader.FrDateTime.toDateTime();
    const QDateTime frNow(read.date(), read.time());
    // The dialog's time moved by a minute on the date it shows: just before midnight it wraps
    // to the start of that same day.
    const QDateTime set(wanted.date(), wanted.time().addSecs(60));
    QVERIFY2(qAbs(frNow.secsTo(set)) <= 2, qPrintable(frNow.toString()));
    QCOMPARE(messages, QStringList {QStringLiteral("Время ФР успешно установлено!")});
}

void TestFiscalParamsWindow::theSideBarFollowsTheGroups()
{
    env->loginAs(env->user());
    auto form = open();
    saveScreenshot(form.get(), QStringLiteral("fiscal_params_no_sidebar"));
    QVERIFY(form->SideBar()->isHidden());
    QVERIFY(form->ConnectionBox()->isHidden());
    form.reset();
    addToGroup(env->user(), QStringLiteral("FRPOWERUSERS"));
    auto power = open();
    QVERIFY(!power->SideBar()->isHidden());
    QVERIFY(power->ConnectionBox()->isHidden());
    power.reset();
    addToGroup(env->user(), QStringLiteral("FRADMINISTRATORS"));
    auto admin = open();
    QVERIFY(!admin->ConnectionBox()->isHidden());
}

void TestFiscalParamsWindow::aCorrectionRecord()
{
    initialise();
    auto form = open();
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    form->BeforeModal = [&](QDialog *) {
        answerModal([&](QWidget *modal) {
            auto *dlg = qobject_cast<TFormFiscalOperationsDlg *>(modal);
            QVERIFY(dlg);
            QCOMPARE(dlg->FrNum()->currentText(), QStringLiteral("SIM0001"));
            QCOMPARE(dlg->Course()->text(), QStringLiteral("1"));
            // OK without an operation kind is refused and the dialog stays.
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            QCOMPARE(messages, QStringList {QStringLiteral("Не указан тип операции")});
            QVERIFY(dlg->isVisible());
            dlg->TypeOper()->setCurrentIndex(2);
            dlg->TypeOpl()->setCurrentIndex(1);
            dlg->Sum()->setText(QStringLiteral("25"));
            saveScreenshot(dlg, QStringLiteral("fiscal_params_correction"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
    };
    form->AddCorrection();
    SetShowMessageHandler(previous);
    QCOMPARE(form->Pages()->currentIndex(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select ftype from fiscal_operations")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select type_opl from fiscal_operations")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select register_num from fiscal_operations")).toString(), QStringLiteral("SIM0001"));
    QCOMPARE(plain(QStringLiteral("select psumm from fiscal_operations")).toDouble(), 25.0);
}

void TestFiscalParamsWindow::thePortIsKept()
{
    {
        auto form = open();
        QCOMPARE(form->PortCombo()->currentText(), QStringLiteral("1"));
        form->PortCombo()->setCurrentIndex(2);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("bSave")), Qt::LeftButton);
    }
    QCOMPARE(QSettings().value(QStringLiteral("FormBaseSalesRegisterParams/Port")).toInt(), 3);
    QVERIFY(!hints.contains(QStringLiteral("Сервер фискального регистратора перезапущен")));
    auto again = open();
    QCOMPARE(again->PortCombo()->currentText(), QStringLiteral("3"));
    QSettings().remove(QStringLiteral("FormBaseSalesRegisterParams/Port"));
}

QTEST_MAIN(TestFiscalParamsWindow)
#include "tst_fiscal_params_window.moc"
