// The receipt window of a finance check, printing on the simulator through the finance printing
// procedure: the tags and items sent, the caption, the change, card payments and annulment.
#include <fiscal/fin_check_xml.h>
#include <fiscal/windows/fin_check.h>
#include <fiscal/windows/fin_check_dlg_short.h>
#include <fiscal/windows/fin_check_dlg.h>
#include <fiscal/windows/fin_sales_register.h>
#include <fiscal/windows/fiscal_windows.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <core/base/fw_tray.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <testing/widget_test.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

class TestFiscalCheckRegister : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFiscalCheckRegister() : ListFormFixture(QStringLiteral("fiscal_register_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aCashCheckWithChange();
    void aCardCheckHasNoChange();
    void theListLoadsCheckFiles();
    void theListPutsACheckIntoAnOpenReport();
    void aShortCheckPrintsADeposit();
    void aShortCheckWithoutAReceipt();
    void theCheckDialogRefusesAFixedType();
    void theCheckDialogRewritesTheLinesOnANewCrossRate();

private:
    TObjectID newCheck(int typeOpl);
    QStringList commandsOf(int number);

    TFiscalSimulator sim;
};

void TestFiscalCheckRegister::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
    FinCheckRegisterFactory() = nullptr;
    RegisterFiscalWindows();
    SetupNamedSQL();
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/fiscal/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    for (const char *row : {
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
             "INSERT INTO employes (id, kod) VALUES (9501, 'KASSIR')",
             "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7001, 'CHK', 'Чеки', 9801)",
             "INSERT INTO flow_process_in (id, kod, name) VALUES (7003, 'REP', 'Кассовые отчеты')",
             "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9802, 'Расход', 7)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7002, 'OUT', 'Изъятие из кассы', 9802)",
         })
        exec(QString::fromUtf8(row));
    TDMSession *s = env->session();
    s->Commit();
    SetNdeCurrencyID(s, TObjectID::fromInt(9901));
    SetDateWork(s, TDateTime::fromDate(QDate::currentDate()));
    SetConstValue(s, QStringLiteral("FIN_CHECK_REPORT"), QStringLiteral("7003"));
    SetConstValue(s, QStringLiteral("KodOutType"), QStringLiteral("7"));
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(TObjectID::fromInt(9501));
    SetCurrentMol(s, mol.get());
    s->Commit();
    sim.SetNumber(QStringLiteral("SIM0001"));
    QVERIFY(sim.Start());
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), sim.Port()};
    TFormBaseSalesRegister client(s);
    client.GetRegisterNum();
    client.InitFiscalRests();
    s->Commit();
    sim.ClearCommands();
    FiscalMode() = true;
}

void TestFiscalCheckRegister::cleanup()
{
    FiscalMode() = false;
    sim.Stop();
    FinFiscalServer() = {};
    FinCheckRegisterFactory() = nullptr;
    dropEnv();
}

TObjectID TestFiscalCheckRegister::newCheck(int typeOpl)
{
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7001));
    check.SetDat(TDateTime::fromDate(QDate(2024, 3, 5)));
    check.SetNum(15);
    check.SetCurrencyId(TObjectID::fromInt(9902));
    check.SetCurrencyPayId(TObjectID::fromInt(9902));
    check.SetCoursePay(1);
    check.SetTypeOplIndex(typeOpl);
    const struct
    {
        const char *name, *num, *info1, *info2;
        double sum;
    } lines[] = {{"Билет", "5551234567", "IVANOV/IVAN", "MSQ-FRA", 100}, {"Сбор", "M1", "PETROV/PETR", "FRA-MSQ", 53.30}};
    for (const auto &l : lines) {
        auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
        line->SetName(QString::fromUtf8(l.name));
        line->SetNum(QLatin1String(l.num));
        line->SetInfo1(QLatin1String(l.info1));
        line->SetInfo2(QLatin1String(l.info2));
        line->SetPsum(l.sum);
        line->SetPsumPay(l.sum);
    }
    check.Save();
    env->session()->Commit();
    return check.GetID();
}

QStringList TestFiscalCheckRegister::commandsOf(int number)
{
    QStringList out;
    for (const TFiscalCommandRecord &r : sim.Commands())
        if (r.command == number)
            out << r.args.join(QLatin1Char('|'));
    return out;
}

void TestFiscalCheckRegister::aCashCheckWithChange()
{
    const TObjectID id = newCheck(0);
    QString caption, shownDue, change;
    bool readOnly = true;
    answerModal([&](QWidget *modal) {
        auto *window = qobject_cast<TFormFinCheckRegister *>(modal);
        QVERIFY(window);
        caption = window->windowTitle();
        shownDue = window->CashEdit()->text();
        readOnly = window->CashEdit()->isReadOnly();
        window->CashEdit()->clear();
        QTest::keyClicks(window->CashEdit(), QStringLiteral("200"));
        QTest::keyClick(window->CashEdit(), Qt::Key_Tab);
        change = window->ChangeLabel()->text();
        saveScreenshot(window, QStringLiteral("fiscal_check_register_cash"));
        QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    });
    PrintFinCheckFiscal(env->session(), nullptr, false, id);
    QCOMPARE(caption, QStringLiteral("Фискальный чек - 15 от 05.03.2024"));
    QCOMPARE(shownDue, QStringLiteral("153.30"));
    QVERIFY(!readOnly);
    QCOMPARE(change, QStringLiteral("46.70"));
    const QStringList tags = commandsOf(12);
    QCOMPARE(tags, (QStringList {QStringLiteral("SALE|Валюта USD"), QStringLiteral("PASS|IVANOV/IVAN"),
                                 QStringLiteral("ORIGDIST|MSQ-FRA"), QStringLiteral("PASS|PETROV/PETR"),
                                 QStringLiteral("ORIGDIST|FRA-MSQ")}));
    const QStringList items = commandsOf(9);
    QCOMPARE(items.size(), 2);
    QVERIFY2(items[0].contains(QStringLiteral("|Билет 5551234567|")), qPrintable(items[0]));
    QVERIFY2(items[1].contains(QStringLiteral("|Сбор M1|")), qPrintable(items[1]));
    // Paid in cash: 200 received.
    const QStringList pays = commandsOf(21);
    QCOMPARE(pays.size(), 1);
    QVERIFY2(pays[0].startsWith(QStringLiteral("200|0|")), qPrintable(pays[0]));
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations where fin_check_id = ?"), {id.toInt()}).toInt(), 1);
}

void TestFiscalCheckRegister::aCardCheckHasNoChange()
{
    const TObjectID id = newCheck(1);
    bool readOnly = false, changeShown = true;
    answerModal([&](QWidget *modal) {
        auto *window = qobject_cast<TFormFinCheckRegister *>(modal);
        QVERIFY(window);
        readOnly = window->CashEdit()->isReadOnly();
        changeShown = window->ChangeLabel()->isVisible();
        saveScreenshot(window, QStringLiteral("fiscal_check_register_card"));
        QTest::mouseClick(window->AnnulButton(), Qt::LeftButton);
    });
    bool refused = false;
    try {
        PrintFinCheckFiscal(env->session(), nullptr, false, id);
    } catch (const EFWError &e) {
        refused = e.message().contains(QStringLiteral("Отмена"));
    }
    QVERIFY(refused);
    QVERIFY(readOnly);
    QVERIFY(!changeShown);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 0);
    // The next receipt annuls the document left open.
    answerModal([&](QWidget *modal) {
        QTest::mouseClick(qobject_cast<TFormFinCheckRegister *>(modal)->OkButton(), Qt::LeftButton);
    });
    PrintFinCheckFiscal(env->session(), nullptr, false, newCheck(1));
    QStringList types;
    for (const QJsonValue &e : sim.Journal())
        types << e[QStringLiteral("type")].toString();
    QVERIFY2(types.contains(QStringLiteral("annulled")), qPrintable(types.join(QLatin1Char(','))));
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 1);
}

namespace {

std::unique_ptr<TFormFinCheck> openList(TDMSession *session, std::unique_ptr<TParamsDBGrid> &params)
{
    params = std::make_unique<TParamsDBGrid>();
    params->Session = session;
    std::unique_ptr<TFormFinCheck> form(qobject_cast<TFormFinCheck *>(
        TFormBaseDBGrid::CreateWithParams(&TFormFinCheck::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    if (form) {
        form->show();
        QTest::qWaitForWindowExposed(form.get());
    }
    return form;
}

} // namespace

void TestFiscalCheckRegister::theListLoadsCheckFiles()
{
    QTemporaryDir in;
    SetConstValue(env->session(), QLatin1String(FinCheckXmlPathKey), in.path() + QLatin1Char('/'));
    env->session()->Commit();
    const QByteArray good = "<?xml version=\"1.0\"?><export><root><document type=\"check\"><type_oper>CHK</type_oper>"
                            "<currency>usd</currency><num_check>7</num_check><pays><pay doc_name=\"Билет\">12.50</pay>"
                            "</pays></document></root></export>";
    writeFile(in.filePath(QStringLiteral("2024_01_01.xml")), good);
    writeFile(in.filePath(QStringLiteral("2024_01_02.xml")), "<export><root>");
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    std::unique_ptr<TParamsDBGrid> params;
    auto form = openList(env->session(), params);
    QVERIFY(form);
    QTest::mouseClick(form->LoadButton(), Qt::LeftButton);
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_list_loaded"));
    SetShowMessageHandler(previous);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check where check_xml_name = '2024_01_01.xml'")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select psum from fin_check_line")).toDouble(), 12.5);
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("2024_01_01.loaded"))));
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("2024_01_02.bad"))));
}

void TestFiscalCheckRegister::theListPutsACheckIntoAnOpenReport()
{
    const TObjectID check = newCheck(0);
    exec(QStringLiteral("insert into fin_check_report (fin_check_report_id, fr_num, flow_process_in_id) values (7201, 'SIM0001', 7003)"));
    env->session()->Commit();
    QList<TNsiChoice> calls;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        calls << choice;
        value = QStringLiteral("7201");
        return true;
    });
    std::unique_ptr<TParamsDBGrid> params;
    auto form = openList(env->session(), params);
    QVERIFY(form);
    QCOMPARE(form->RowCount(), 1);
    form->AddToReportItem()->trigger();
    SetSelectFromNsiHandler({});
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().NodeNum, 12017);
    QCOMPARE(calls.first().Condition, QStringLiteral("fr_dat is null"));
    QCOMPARE(plain(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = ?"), {check.toInt()}).toInt(), 7201);
}

namespace {

// The short dialog of the class on a new check of the process, shown.
std::unique_ptr<TFormFinCheckShortDlg> openShort(const QMetaObject *cls, TpdFinCheck *check,
                                                 std::unique_ptr<TParamsEdit> &params, TDMSession *session)
{
    params = std::make_unique<TParamsEdit>(check, TParamsEdit::mdInsert, session);
    std::unique_ptr<TFormFinCheckShortDlg> form(
        qobject_cast<TFormFinCheckShortDlg *>(TFormBaseDB::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    if (!form)
        return form;
    form->LoadDetails();
    form->AfterLoadDetails();
    form->show();
    QTest::qWaitForWindowExposed(form.get());
    return form;
}

} // namespace

void TestFiscalCheckRegister::aShortCheckPrintsADeposit()
{
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7002));
    std::unique_ptr<TParamsEdit> params;
    auto form = openShort(&TFormFinCheckShortDlg::staticMetaObject, &check, params, env->session());
    QVERIFY(form);
    QCOMPARE(form->RemarkEdit()->text(), QStringLiteral("Изъятие из кассы"));
    QVERIFY(form->RunButton()->isEnabled());
    form->CurrencyEdit()->setText(QStringLiteral("USD"));
    // A zero sum: refused before any connection.
    sim.ClearCommands();
    QTest::mouseClick(form->RunButton(), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("Не заполнена сумма")), qPrintable(messages.first()));
    QVERIFY(sim.Commands().isEmpty());
    QVERIFY(form->isVisible());
    // Without the reasons' node the description's button says so.
    messages.clear();
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("btReason")), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Не могу найти справочник оснований - 12014")});
    messages.clear();
    QTest::keyClicks(form->SumEdit(), QStringLiteral("30"));
    saveScreenshot(form.get(), QStringLiteral("fiscal_short_check"));
    QTest::mouseClick(form->RunButton(), Qt::LeftButton);
    SetShowMessageHandler(previous);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // The outgoing process: a withdrawal (kind 10) of the negated sum, with its report.
    QCOMPARE(plain(QStringLiteral("select type_oper from fiscal_operations")).toInt(), 10);
    QCOMPARE(plain(QStringLiteral("select psumm from fiscal_operations")).toDouble(), -30.0);
    QCOMPARE(plain(QStringLiteral("select psum from fin_check_line")).toDouble(), 30.0);
    QCOMPARE(plain(QStringLiteral("select name from fin_check_line")).toString(), QStringLiteral("Изъятие из кассы"));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check where fin_check_report_id is not null")).toInt(), 1);
}

void TestFiscalCheckRegister::aShortCheckWithoutAReceipt()
{
    QStringList messages, hints;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    const TTrayHintNotifier previousHints
        = SetTrayHintNotifier([&](const QString &, const QString &text, TBalloonIcon, int) { hints << text; });
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7001));
    std::unique_ptr<TParamsEdit> params;
    auto form = openShort(&TFormFinCheckShortNotCheckDlg::staticMetaObject, &check, params, env->session());
    QVERIFY(form);
    QCOMPARE(form->RunButton()->text(), QStringLiteral("Провести"));
    form->CurrencyEdit()->setText(QStringLiteral("USD"));
    QTest::keyClicks(form->SumEdit(), QStringLiteral("15"));
    QTest::mouseClick(form->RunButton(), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().endsWith(QStringLiteral("Данная операция доступна только в кассовом отчете ФР№SIM0001")),
             qPrintable(messages.first()));
    QVERIFY(hints.isEmpty());
    // With the day's report of the registrar.
    exec(QStringLiteral("insert into fin_check_report (fin_check_report_id, fr_num, flow_process_in_id, dat) "
                        "values (7202, 'SIM0001', 7003, '") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("')"));
    env->session()->Commit();
    messages.clear();
    saveScreenshot(form.get(), QStringLiteral("fiscal_short_check_without_receipt"));
    QTest::mouseClick(form->RunButton(), Qt::LeftButton);
    SetShowMessageHandler(previous);
    SetTrayHintNotifier(previousHints);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(hints, QStringList {QStringLiteral("Сделана запись в фискальную таблицу")});
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations where psumm = 15")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select fin_check_report_id from fin_check")).toInt(), 7202);
}

namespace {

std::unique_ptr<TFormFinCheckDlg> openCheckDialog(TpdFinCheck *check, int mode, std::unique_ptr<TParamsEdit> &params,
                                                  TDMSession *session)
{
    params = std::make_unique<TParamsEdit>(check, mode, session);
    std::unique_ptr<TFormFinCheckDlg> form(qobject_cast<TFormFinCheckDlg *>(
        TFormBaseDB::CreateWithParams(&TFormFinCheckDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    if (!form)
        return form;
    form->LoadDetails();
    form->AfterLoadDetails();
    form->show();
    QTest::qWaitForWindowExposed(form.get());
    return form;
}

} // namespace

void TestFiscalCheckRegister::theCheckDialogRefusesAFixedType()
{
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, kod, name) values (7101, 'CHK', 'Оплата услуг')"));
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, kod, name) values (7102, 'TOUR', 'Продажа тура')"));
    env->session()->Commit();
    SetConstValue(env->session(), QStringLiteral("FIN_CHECK_SALE_TOUR_PROC"), QStringLiteral("7102"));
    env->session()->Commit();
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7001));
    std::unique_ptr<TParamsEdit> params;
    auto form = openCheckDialog(&check, TParamsEdit::mdInsert, params, env->session());
    QVERIFY(form);
    // A new check takes the type of its process's code.
    QCOMPARE(form->OperationTypeEdit()->text(), QStringLiteral("Оплата услуг"));
    QVERIFY(form->CheckButton()->isEnabled());
    QVERIFY(form->CheckCopyButton()->isHidden());
    form->SetOperationType(TObjectID::fromInt(7102));
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_dialog"));
    QCOMPARE(messages, QStringList {QStringLiteral("Тип операции \"Продажа тура\" в ручном режиме недоступен")});
    QVERIFY(form->OperationTypeEdit()->text().isEmpty());
    messages.clear();
    form->SetOperationType(TObjectID::fromInt(7101));
    QVERIFY(messages.isEmpty());
    QCOMPARE(form->OperationTypeEdit()->text(), QStringLiteral("Оплата услуг"));
    form->ChooseLineName();
    QCOMPARE(messages, QStringList {QStringLiteral("Не могу найти справочник оснований - 12014")});
    SetShowMessageHandler(previous);
}

void TestFiscalCheckRegister::theCheckDialogRewritesTheLinesOnANewCrossRate()
{
    exec(QStringLiteral("insert into currency (currency_id, kod, name, round_to, koef) values (9903, 'EUR', 'Евро', 2, 1)"));
    exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2024-01-01', 9902, 2, 2.5, 1)"));
    exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2024-01-01', 9903, 2, 3.0, 1)"));
    env->session()->Commit();
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7001));
    check.SetDat(TDateTime::fromDate(QDate(2024, 3, 5)));
    check.SetStatus(1);
    check.SetCurrencyId(TObjectID::fromInt(9902));
    check.SetCurrencyPayId(TObjectID::fromInt(9902));
    auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
    line->SetName(QStringLiteral("Тур"));
    line->SetPsum(100);
    check.Save();
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select psumpay from fin_check_line")).toDouble(), 100.0);
    std::unique_ptr<TParamsEdit> params;
    auto form = openCheckDialog(&check, TParamsEdit::mdEdit, params, env->session());
    QVERIFY(form);
    QCOMPARE(form->SumPayLabel()->text(), QStringLiteral("100.00"));
    // The type and payment kind are fixed once the check has lines.
    QVERIFY(!form->PayKindCombo()->isEnabled());
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    form->PayCurrencyEdit()->setText(QStringLiteral("EUR"));
    Q_EMIT form->PayCurrencyEdit()->editingFinished();
    SetShowMessageHandler(previous);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // USD 2.5 over EUR 3.0 without commission: 0.83333, and 100 to pay 83.33.
    auto *copy = qobject_cast<TpdFinCheck *>(form->WorkingCopy());
    QCOMPARE(copy->CrossCourse(), 0.83333);
    QCOMPARE(copy->Line(0)->PsumPay(), 83.33);
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_dialog_cross_rate"));
    QCOMPARE(form->SumLabel()->text(), QStringLiteral("100.00"));
    QCOMPARE(form->SumPayLabel()->text(), QStringLiteral("83.33"));
}

QTEST_MAIN(TestFiscalCheckRegister)
#include "tst_fiscal_check_register.moc"
