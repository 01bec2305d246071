// The receipt window of a finance check, printing on the simulator through the finance printing
// procedure: the tags and items sent, the caption, the change, card payments and annulment.
#include <fiscal/fin_check_cash.h>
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
#include <refbooks/windows/sprstd_org_dlg.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_view.h>
#include <core/model/pd_list_dataset.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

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
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

class TestFiscalCheckRegister : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestFiscalCheckRegister() : FiscalWindowsFixture(QStringLiteral("fiscal_register_plain")) { }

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
    void theCheckDialogAddsLinesOnlyWithTypeAndCurrency();
    void theCheckDialogKeepsTheLinesOfASale();
    void theCheckDialogLooksUpTheOrganisationAndTheClient();
    void theCheckDialogKeepsThePersonsEditableWhenReadOnly();
    void theCheckDialogPrintsTheReceiptAndItsCopy();

private:
    TObjectID newCheck(int typeOpl);

};

void TestFiscalCheckRegister::init()
{
    QVERIFY2(makeFiscalEnv(FiscalSqlFolders,
                           {
                               "INSERT INTO employes (id, kod) VALUES (9501, 'KASSIR')",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7001, 'CHK', 'Чеки', 9801)",
                               "INSERT INTO flow_process_in (id, kod, name) VALUES (7003, 'REP', 'Кассовые отчеты')",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9802, 'Расход', 7)",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7002, 'OUT', 'Изъятие из кассы', 9802)",
                           }),
             qPrintable(env->errorString()));
    setCashierOfToday();
    QVERIFY(startRegistrar());
    initialiseRegistrar();
}

void TestFiscalCheckRegister::cleanup()
{
    stopRegistrar();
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
    const QStringList types = journalTypes();
    QVERIFY2(types.contains(QStringLiteral("annulled")), qPrintable(types.join(QLatin1Char(','))));
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 1);
}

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
    auto form = showList<TFormFinCheck>(params);
    QVERIFY(form);
    const int rowsBefore = form->RowCount();
    QTest::mouseClick(form->LoadButton(), Qt::LeftButton);
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_list_loaded"));
    // the loaded check shows in the list at once, with its currency's code
    QCOMPARE(form->RowCount(), rowsBefore + 1);
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Currency.Kod")).toString(), QStringLiteral("USD"));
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
    auto form = showList<TFormFinCheck>(params);
    QVERIFY(form);
    QCOMPARE(form->RowCount(), 1);
    form->AddToReportItem()->trigger();
    SetSelectFromNsiHandler({});
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().NodeNum, 12017);
    QCOMPARE(calls.first().Condition, QStringLiteral("fr_dat is null"));
    QCOMPARE(plain(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = ?"), {check.toInt()}).toInt(), 7201);
}

void TestFiscalCheckRegister::aShortCheckPrintsADeposit()
{
    // 50 USD in the drawer first, so that the withdrawal below does not lean on earlier tests
    {
        TpdFinCheck deposit(env->session());
        deposit.SetFlowProcessInID(TObjectID::fromInt(7001));
        deposit.SetDat(TDateTime::fromDate(QDate::currentDate()));
        deposit.SetCurrencyId(TObjectID::fromInt(9902));
        deposit.SetCurrencyPayId(TObjectID::fromInt(9902));
        deposit.SetCoursePay(1);
        deposit.SetStatus(1);
        auto *line = static_cast<TpdFinCheckLine *>(deposit.Lines()->AddNew());
        line->SetPsum(50);
        line->SetName(QStringLiteral("Размен"));
        deposit.Save();
        env->session()->Commit();
        PrintCashInOutCheck(env->session(), nullptr, &deposit, QString());
    }
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7002));
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormFinCheckShortDlg>(params, &check, TParamsEdit::mdInsert);
    QVERIFY(form);
    QCOMPARE(form->RemarkEdit()->text(), QStringLiteral("Изъятие из кассы"));
    QVERIFY(form->RunButton()->isEnabled());
    form->CurrencyEdit()->setText(QStringLiteral("USD"));
    // A zero sum: refused before any connection.
    sim->ClearCommands();
    QTest::mouseClick(form->RunButton(), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("Не заполнена сумма")), qPrintable(messages.first()));
    QVERIFY(sim->Commands().isEmpty());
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
    // the deposit's line is "Размен"; the withdrawal's takes the process name
    const QString withdrawal = QStringLiteral(" where name <> 'Размен'");
    QCOMPARE(plain(QStringLiteral("select type_oper from fiscal_operations where psumm < 0")).toInt(), 10);
    QCOMPARE(plain(QStringLiteral("select psumm from fiscal_operations where psumm < 0")).toDouble(), -30.0);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_line") + withdrawal).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select psum from fin_check_line") + withdrawal).toDouble(), 30.0);
    QCOMPARE(plain(QStringLiteral("select name from fin_check_line") + withdrawal).toString(), QStringLiteral("Изъятие из кассы"));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check where fin_check_report_id is not null")).toInt(), 2);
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
    auto form = showDialog<TFormFinCheckShortDlg>(params, &check, TParamsEdit::mdInsert, &TFormFinCheckShortNotCheckDlg::staticMetaObject);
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
    auto form = showDialog<TFormFinCheckDlg>(params, &check, TParamsEdit::mdInsert);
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
    auto form = showDialog<TFormFinCheckDlg>(params, &check, TParamsEdit::mdEdit);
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

namespace {

// Types the text key by key (letters of any alphabet).
void typeText(QWidget *edit, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Types the text into the cell of the field on the current line; the editor stays open when
// asked (as when the user presses OK in the middle of typing).
bool typeIntoCell(TFormFinCheckDlg *form, const QString &field, const QString &text, bool close = true)
{
    DataGrid *grid = form->DBGrid();
    grid->setCurrentSourceRow(grid->currentSourceRow(), grid->columnByField(field));
    if (!grid->editCurrentCell())
        return false;
    auto *line = qobject_cast<QLineEdit *>(grid->currentEditor());
    if (!line)
        line = grid->currentEditor()->findChild<QLineEdit *>();
    if (!line)
        return false;
    line->selectAll();
    typeText(line, text);
    if (close)
        grid->closeCurrentEditor(true);
    return true;
}

// Types the text into a head edit and leaves it with Tab.
void typeIntoHead(QLineEdit *edit, const QString &text)
{
    // as the user clicks into it, also after a modal window closed
    edit->window()->activateWindow();
    QTest::qWaitForWindowActive(edit->window());
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    typeText(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

} // namespace

void TestFiscalCheckRegister::theCheckDialogAddsLinesOnlyWithTypeAndCurrency()
{
    // the process's code names no operation type: the new check starts without one
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, kod, name) values (7101, 'SRV', 'Оплата услуг')"));
    env->session()->Commit();
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7001));
    check.SetDat(TDateTime::fromDate(QDate(2024, 3, 5)));
    check.SetNum(21);
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormFinCheckDlg>(params, &check, TParamsEdit::mdInsert);
    QVERIFY(form);
    auto *copy = qobject_cast<TpdFinCheck *>(form->WorkingCopy());
    QVERIFY(form->OperationTypeEdit()->text().isEmpty());
    // a new check takes the work date; the cashier dates it
    QCOMPARE(copy->Dat().toDate(), QDate::currentDate());
    copy->SetDat(TDateTime::fromDate(QDate(2024, 3, 5)));
    TbrxDBGrid *grid = form->DBGrid();
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QCOMPARE(messages, QStringList {QStringLiteral("Не указан тип операции!")});
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    QCOMPARE(form->RowCount(), 0);
    // a type, but no currency
    messages.clear();
    form->SetOperationType(TObjectID::fromInt(7101));
    copy->SetCurrencyId(TObjectID());
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QCOMPARE(messages, QStringList {QStringLiteral("Не указана валюта!")});
    QCOMPARE(form->RowCount(), 0);
    // both: the new line takes the check's date
    messages.clear();
    copy->SetCurrencyId(TObjectID::fromInt(9902));
    copy->SetCurrencyPayId(TObjectID::fromInt(9902));
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsInsert);
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("Dat")).value<TDateTime>().toDate(), QDate(2024, 3, 5));
    QVERIFY(typeIntoCell(form.get(), QStringLiteral("Num"), QStringLiteral("A-1")));
    QVERIFY(typeIntoCell(form.get(), QStringLiteral("Psum"), QStringLiteral("25"), false));
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_dialog_new_line"));
    // OK with the sum's editor still open
    QTest::mouseClick(form->btnOk(), Qt::LeftButton);
    SetShowMessageHandler(previous);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    check.Save();
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_line")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select psum from fin_check_line")).toDouble(), 25.0);
    QCOMPARE(plain(QStringLiteral("select num from fin_check_line")).toString(), QStringLiteral("A-1"));
    QCOMPARE(plain(QStringLiteral("select cast(dat as date) from fin_check_line")).toDate(), QDate(2024, 3, 5));
    QCOMPARE(plain(QStringLiteral("select fin_check_type_id from fin_check")).toInt(), 7101);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
}

void TestFiscalCheckRegister::theCheckDialogKeepsTheLinesOfASale()
{
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, kod, name) values (7101, 'CHK', 'Оплата услуг')"));
    env->session()->Commit();
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(7001));
    check.SetDat(TDateTime::fromDate(QDate(2024, 3, 5)));
    check.SetStatus(1);
    check.SetFinCheckTypeId(TObjectID::fromInt(7101));
    check.SetCurrencyId(TObjectID::fromInt(9902));
    check.SetCurrencyPayId(TObjectID::fromInt(9902));
    const struct
    {
        const char *name;
        int saleId;
        double sum;
    } rows[] = {{"Билет", 4242, 100}, {"Сбор", 0, 10}};
    for (const auto &r : rows) {
        auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
        line->SetName(QString::fromUtf8(r.name));
        line->SetPsum(r.sum);
        if (r.saleId) {
            line->SetSaleID(TObjectID::fromInt(r.saleId));
            line->SetSaleTable(QStringLiteral("scs_sale"));
        }
    }
    check.Save();
    env->session()->Commit();
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormFinCheckDlg>(params, &check, TParamsEdit::mdEdit);
    QVERIFY(form);
    TbrxDBGrid *grid = form->DBGrid();
    TPDListDataset *lines = form->Dataset();
    const int nameField = lines->FieldIndex(QStringLiteral("Name"));
    const auto rowOf = [&](const QString &name) {
        for (int row = 0; row < lines->RecordCount(); ++row)
            if (lines->Value(row, nameField).toString() == name)
                return row;
        return -1;
    };
    const int tied = rowOf(QStringLiteral("Билет"));
    const int free = rowOf(QStringLiteral("Сбор"));
    QVERIFY(tied >= 0 && free >= 0);
    // the keyboard skips every cell of the line of a sale; the other line is edited
    grid->setCurrentSourceRow(tied, grid->columnByField(QStringLiteral("Name")));
    QCOMPARE(grid->nextEditableColumn(-1, true), -1);
    QVERIFY(!grid->editCurrentCell());
    grid->setCurrentSourceRow(free, grid->columnByField(QStringLiteral("Name")));
    QVERIFY(grid->nextEditableColumn(-1, true) >= 0);
    // neither deleted nor copied: the commands do nothing, no question is asked
    int questions = 0;
    const TAskYesNoHandler previousAsk = SetAskYesNoHandler([&](const QString &, TQuestionKind) {
        ++questions;
        return true;
    });
    grid->setCurrentSourceRow(tied, grid->columnByField(QStringLiteral("Name")));
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(questions, 0);
    form->Action(QStringLiteral("aCopy"))->trigger();
    QCOMPARE(lines->State(), TPDListDataset::dsBrowse);
    QCOMPARE(form->RowCount(), 2);
    // the free line is copied and deleted as usual
    grid->setCurrentSourceRow(free, grid->columnByField(QStringLiteral("Name")));
    form->Action(QStringLiteral("aCopy"))->trigger();
    QCOMPARE(lines->State(), TPDListDataset::dsInsert);
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(form->RowCount(), 2);
    grid->setCurrentSourceRow(rowOf(QStringLiteral("Сбор")), grid->columnByField(QStringLiteral("Name")));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(questions, 1);
    QCOMPARE(form->RowCount(), 1);
    SetAskYesNoHandler(previousAsk);
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_dialog_sale_line"));
    QTest::mouseClick(form->btnOk(), Qt::LeftButton);
    check.Save();
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_line")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select sale_id from fin_check_line")).toInt(), 4242);
}

void TestFiscalCheckRegister::theCheckDialogLooksUpTheOrganisationAndTheClient()
{
    for (const char *row : {
             "INSERT INTO org (org_id, name) VALUES (9601, 'ТУР АГЕНТ')",
             "INSERT INTO org (org_id, name) VALUES (9602, 'ТУР ОПЕРАТОР')",
             "INSERT INTO org (org_id, name) VALUES (9603, 'АВИА ЛИНИИ')",
             "INSERT INTO people (id, name, org_id) VALUES (9701, 'Иванов Иван', 9603)",
             "INSERT INTO people (id, name, org_id) VALUES (9702, 'Иванова Анна', 9601)",
             "INSERT INTO people (id, name, org_id) VALUES (9703, 'Иванов Пётр', 9601)",
         })
        exec(QString::fromUtf8(row));
    env->session()->Commit();
    QList<TNsiChoice> choices;
    QList<int> answers;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        if (answers.isEmpty())
            return false;
        value = QString::number(answers.takeFirst());
        return true;
    });
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    const TObjectID id = newCheck(0);
    TpdFinCheck check(env->session());
    check.Load(id);
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormFinCheckDlg>(params, &check, TParamsEdit::mdEdit);
    QVERIFY(form);
    auto *copy = qobject_cast<TpdFinCheck *>(form->WorkingCopy());
    QLineEdit *org = form->OrgEdit()->lineEdit();
    // none found: the warning, nothing taken
    typeIntoHead(org, QStringLiteral("нет такой"));
    QCOMPARE(messages, QStringList {QStringLiteral("Организация нет такой не найдена")});
    QVERIFY(copy->OrgId().isNull());
    QVERIFY(choices.isEmpty());
    // one found: taken without a chooser, in any case of letters
    messages.clear();
    typeIntoHead(org, QStringLiteral("авиа"));
    QCOMPARE(copy->OrgId().toInt(), 9603);
    QCOMPARE(org->text(), QStringLiteral("АВИА ЛИНИИ"));
    QVERIFY(choices.isEmpty());
    // several: the chooser of book 6001 filtered by the text
    answers << 9602;
    typeIntoHead(org, QStringLiteral("тур"));
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.last().NodeNum, 6001);
    QCOMPARE(choices.last().ListParam.toString(), QStringLiteral("тур"));
    QCOMPARE(copy->OrgId().toInt(), 9602);
    QCOMPARE(org->text(), QStringLiteral("ТУР ОПЕРАТОР"));
    // the second button: the organisation's own dialog
    QString shownDialog;
    answerModal([&](QWidget *modal) {
        shownDialog = QLatin1String(modal->metaObject()->className());
        saveScreenshot(modal, QStringLiteral("fiscal_check_dialog_org"));
        if (auto *dialog = qobject_cast<TFormBaseDB *>(modal))
            dialog->btnCancel()->click();
        else
            modal->close();
    });
    form->OrgEdit()->click(1);
    QCOMPARE(shownDialog, QStringLiteral("TFormOrgDlg"));
    // the first button: the chooser
    answers << 9601;
    form->OrgEdit()->click(0);
    QCOMPARE(choices.size(), 2);
    QCOMPARE(choices.last().NodeNum, 6001);
    QCOMPARE(copy->OrgId().toInt(), 9601);
    // the client among the persons of the organisation: two named so, the chooser of 6038
    QLineEdit *client = form->ClientEdit()->lineEdit();
    answers << 9703;
    typeIntoHead(client, QStringLiteral("иванов"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(choices.size(), 3);
    QCOMPARE(choices.last().NodeNum, 6038);
    QCOMPARE(choices.last().ListParam.toList().value(0).toString(), QStringLiteral("иванов"));
    QCOMPARE(VariantToObjectID(choices.last().ListParam.toList().value(1)).toInt(), 9601);
    QCOMPARE(copy->PeopleClientId().toInt(), 9703);
    // one of them: taken; Иванов Иван of another organisation is not offered
    typeIntoHead(client, QStringLiteral("анна"));
    QCOMPARE(choices.size(), 3);
    QCOMPARE(copy->PeopleClientId().toInt(), 9702);
    QCOMPARE(client->text(), QStringLiteral("Иванова Анна"));
    typeIntoHead(client, QStringLiteral("иван иван"));
    QCOMPARE(copy->PeopleClientId().toInt(), 9702);
    // the client's button: the persons of the organisation
    answers << 9703;
    form->ClientEdit()->click(0);
    QCOMPARE(choices.size(), 4);
    QCOMPARE(choices.last().NodeNum, 6038);
    QCOMPARE(VariantToObjectID(choices.last().ListParam).toInt(), 9601);
    QCOMPARE(copy->PeopleClientId().toInt(), 9703);
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_dialog_persons"));
    QTest::mouseClick(form->btnOk(), Qt::LeftButton);
    SetSelectFromNsiHandler({});
    SetShowMessageHandler(previous);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    check.Save();
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select org_id from fin_check")).toInt(), 9601);
    QCOMPARE(plain(QStringLiteral("select people_client_id from fin_check")).toInt(), 9703);
}

void TestFiscalCheckRegister::theCheckDialogKeepsThePersonsEditableWhenReadOnly()
{
    // a processed check, opened read-only
    const TObjectID id = newCheck(0);
    exec(QStringLiteral("update fin_check set status = 2"));
    env->session()->Commit();
    TpdFinCheck check(env->session());
    check.Load(id);
    auto params = std::make_unique<TParamsEdit>(&check, TParamsEdit::mdEdit, env->session());
    params->ReadOnly = true;
    auto form = showDialog<TFormFinCheckDlg>(params.get());
    QVERIFY(form);
    QVERIFY(form->IsReadOnly());
    QVERIFY(!form->OrgEdit()->lineEdit()->isReadOnly());
    QVERIFY(!form->ClientEdit()->lineEdit()->isReadOnly());
    QVERIFY(!form->EmployeeEdit()->lineEdit()->isReadOnly());
    QVERIFY(!form->ClientNameEdit()->isReadOnly());
    QVERIFY(form->PayCurrencyEdit()->isReadOnly());
    QVERIFY(form->PanelHead()->findChild<QWidget *>(QStringLiteral("edpCurrency"))->property("ReadOnly").toBool());
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum != 6039)
            return false;
        value = QStringLiteral("9501");
        return true;
    });
    form->EmployeeEdit()->click(0);
    SetSelectFromNsiHandler({});
    typeIntoHead(form->ClientNameEdit(), QStringLiteral("Петров Пётр"));
    saveScreenshot(form.get(), QStringLiteral("fiscal_check_dialog_read_only"));
    QTest::mouseClick(form->btnOk(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    check.Save();
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select people_client_name from fin_check")).toString(), QStringLiteral("Петров Пётр"));
    QCOMPARE(plain(QStringLiteral("select employee_id from fin_check")).toInt(), 9501);
    // it stays processed, and the only check
    QCOMPARE(plain(QStringLiteral("select status from fin_check")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
}

void TestFiscalCheckRegister::theCheckDialogPrintsTheReceiptAndItsCopy()
{
    const TObjectID id = newCheck(0);
    const qsizetype journalBefore = sim->Journal().size();
    TpdFinCheck check(env->session());
    check.Load(id);
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormFinCheckDlg>(params, &check, TParamsEdit::mdEdit);
    QVERIFY(form);
    // the dialog edits the check itself: its date stays and no second check is stored
    QCOMPARE(qobject_cast<TpdFinCheck *>(form->WorkingCopy())->Dat().toDate(), QDate(2024, 3, 5));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
    QVERIFY(form->CheckButton()->isVisible());
    QVERIFY(form->CheckButton()->isEnabled());
    QVERIFY(form->CheckCopyButton()->isHidden());
    QString caption;
    answerModal([&](QWidget *modal) {
        auto *window = qobject_cast<TFormFinCheckRegister *>(modal);
        QVERIFY(window);
        caption = window->windowTitle();
        QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    });
    QStringList messages;
    const TShowMessageHandler previous = SetShowMessageHandler([&](const QString &text) { messages << text; });
    QTest::mouseClick(form->CheckButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(caption, QStringLiteral("Фискальный чек - 15 от 05.03.2024"));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations where fin_check_id = ?"), {id.toInt()}).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select psumm from fiscal_operations where fin_check_id = ?"), {id.toInt()}).toDouble(),
             153.3);
    form.reset();
    // the printed check viewed: only the copy, which records nothing
    TpdFinCheck printed(env->session());
    printed.Load(id);
    std::unique_ptr<TParamsEdit> viewParams;
    auto view = showDialog<TFormFinCheckDlg>(viewParams, &printed, TParamsEdit::mdView);
    QVERIFY(view);
    QVERIFY(view->CheckButton()->isHidden());
    QVERIFY(view->CheckCopyButton()->isVisible());
    QVERIFY(view->CheckCopyButton()->isEnabled());
    saveScreenshot(view.get(), QStringLiteral("fiscal_check_dialog_view"));
    QTest::mouseClick(view->CheckCopyButton(), Qt::LeftButton);
    SetShowMessageHandler(previous);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // the journal of this test: the receipt, then its copy
    QStringList types;
    const QJsonArray journal = sim->Journal();
    for (qsizetype i = journalBefore; i < journal.size(); ++i)
        types << journal.at(i)[QStringLiteral("type")].toString();
    QCOMPARE(types, (QStringList {QStringLiteral("receipt"), QStringLiteral("copy")}));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 1);
    // outside the fiscal mode neither is offered
    FiscalMode() = false;
    std::unique_ptr<TParamsEdit> plainParams;
    auto nonFiscal = showDialog<TFormFinCheckDlg>(plainParams, &printed, TParamsEdit::mdView);
    QVERIFY(!nonFiscal->CheckCopyButton()->isEnabled());
}

QTEST_MAIN(TestFiscalCheckRegister)
#include "tst_fiscal_check_register.moc"
