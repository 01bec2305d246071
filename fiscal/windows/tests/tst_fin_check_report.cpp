// The finance check report's dialog on a real database and the simulator, driven through its
// buttons and side bar with the question boxes answered: opening a report, the side bar's
// operations, the X and Z reports, the emergency close and deleting a check.
#include <fiscal/windows/fin_check_dlg_short.h>
#include <fiscal/windows/fin_check_report.h>
#include <fiscal/windows/fin_check_report_dlg.h>
#include <fiscal/windows/fiscal_windows.h>

#include <fiscal/fin_check_xml.h>
#include <fiscal/form_base_sales_register.h>
#include <fiscal/proc_oper_check.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_settings.h>
#include <finance/model/finance_model.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/exchange/flow_print.h>
#include <flow/flow.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_message.h>
#include <forms/base/param_dialogs.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/list_settings.h>
#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_object.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

namespace {

// Process row 7003 that init() inserts into flow_process_in. The SQL in init() and in
// thePrintFormsOfTheReportsProcess() spells the number out, so a change here has to be made there
// too.
constexpr int ReportProc = 7003;
// makeReport() stores its report under this id, addCheck() hangs checks on it and open() loads it,
// so the helpers work with one stored report at a time.
constexpr int ReportId = 7201;

} // namespace

// Each test starts from rows written by makeReport() and addCheck(), shows the dialog through
// open(), arms an answer for a modal window before the click that brings it up, then compares the
// screen, the simulator's journal and the stored rows. The members below carry what the question
// handler and the rests window saw, and what the next question is answered.
class TestFinCheckReport : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    // A fresh registrar for every test: its shift and journal start empty.
    TestFinCheckReport() : FiscalWindowsFixture(QStringLiteral("fin_check_report_plain"), Registrar::FreshForEachTest) { }

private Q_SLOTS:
    // Qt Test runs init() before and cleanup() after each test slot, so no test may count on rows,
    // questions or captured messages of the one before.
    void init();
    void cleanup();
    void openingChecksTheRegistrarAndTheRights();
    void theLinesComeFromTheListFile();
    void theSideBarsProcesses();
    void aZReportWithItsChecksAndQuestion();
    void aZReportTheRegistrarLeavesOpen();
    void aZReportWhoseRestFailsKeepsEveryRest();
    void anXReportAndTheRests();
    void theEmergencyClose();
    void deletingACheck();
    void aCheckOpensForViewingOncePrinted();
    void thePrintFormsOfTheReportsProcess();
    void theListShowsTheReportsOfItsNode();
    void theExportWritesTheAnswerFileOfTheCurrentCheck();

private:
    // A report of the registrar SIM0001 dated today; closed: its shift closed.
    void makeReport(bool closed = false);
    // A check of the report (its one line named lineName); printed: with a fiscal operation of
    // the sum on the USD rest.
    void addCheck(int id, int num, int processId, const QString &lineName, bool printed, double sum = 0);
    // Takes ownership of fresh. The dialog handed back works on m_params and m_report, which the
    // next call replaces, so the tests reset the dialog they hold before opening another.
    std::unique_ptr<TFormFinCheckReportDlg> open(int mode, TpdFinCheckReport *fresh = nullptr);
    // A cash receipt of the sum in USD on the registrar, recorded on its rest.
    void sale(double sum);
    // The stored rest of the currency; the rests stamped with a close time; whether the report's
    // shift is open (no FrDat stored).
    double restOf(const char *currency);
    // Zero means that no close reached the rests; after a finished Z or an emergency close the
    // tests expect 5, one for each currency.
    int stampedRests();
    bool shiftOpen();
    // Closes the next rests window with OK, keeping its title and text.
    void answerRests();

    // Texts of the yes/no questions in the order asked. Nothing empties the list within a test, so
    // a test that compares it a second time clears it first.
    QStringList questions;
    // Read at the moment a question is asked, so it has to be set before the click that leads to
    // the question.
    bool answer = true;
    // The handler that was in force before init(). The test's own handler captures this object, so
    // cleanup() must put the old one back.
    TAskYesNoHandler previousAsk;
    // Declared before m_params because the params point to the report: members are destroyed in
    // reverse order, so the params go first.
    std::unique_ptr<TpdFinCheckReport> m_report;
    std::unique_ptr<TParamsEdit> m_params;
    // Filled by answerRests() while the window is up, since window and text are out of reach once
    // OK is clicked. A test compares them after the click has returned.
    QString restsTitle;
    QString restsText;
};

void TestFinCheckReport::init()
{
    // Employee 9501 (person 9601) and department 9701 are those makeReport() writes into a report.
    // Check processes 5 and 7 name the short dialog as their form, process 8 the dialog without a
    // receipt; the side bar test picks them by these ids.
    QVERIFY2(makeFiscalEnv(FiscalSqlFolders,
                           {
                               "INSERT INTO pdr (pdr_id, name) VALUES (9701, 'Касса')",
                               "INSERT INTO people (id, name) VALUES (9601, 'Кассирова Анна')",
                               "INSERT INTO employes (id, kod, people_id, pdr_id) VALUES (9501, 'KASSIR', 9601, 9701)",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9802, 'Расход', 7)",
                               "INSERT INTO flow_process_in (id, kod, name, pd_class, form, is_loged) "
                               "VALUES (7003, 'REP', 'Кассовые отчеты', 'TpdFinCheckReport', 'TFormFinCheckReportDlg', 1)",
                               "INSERT INTO flow_process_in (id, kod, name, pd_class, form, flow_type_id) "
                               "VALUES (5, 'IN5', 'Внесение', 'TpdFinCheck', 'TFormFinCheckShortDlg', 9801)",
                               "INSERT INTO flow_process_in (id, kod, name, pd_class, form, flow_type_id) "
                               "VALUES (7, 'OUT7', 'Изъятие', 'TpdFinCheck', 'TFormFinCheckShortDlg', 9802)",
                               "INSERT INTO flow_process_in (id, kod, name, pd_class, form, flow_type_id) "
                               "VALUES (8, 'NC8', 'Возврат без чека', 'TpdFinCheck', 'TFormFinCheckShortNotCheckDlg', 9801)",
                           },
                           [] {
                               RegisterFlowStdProcs();
                               RegisterFlowOperationHooks();
                           }),
             qPrintable(env->errorString()));
    setCashierOfToday();
    SetScsUseKassa(env->session(), true);
    env->session()->Commit();
    QVERIFY(startRegistrar());
    initialiseRegistrar();
    // From here on the program's messages gather in messages, which the tests compare with the
    // exact text or require to be empty.
    captureMessages();
    questions.clear();
    answer = true;
    // The setter hands back the handler it replaces. The lambda records the text and returns the
    // current value of answer, so a test can say No to one question and Yes to the next without
    // setting a new handler; the kind of question is ignored.
    previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
}

void TestFinCheckReport::cleanup()
{
    // The params point to the report and the report was made on the environment's session, so they
    // go in this order and both before dropEnv().
    m_params.reset();
    m_report.reset();
    releaseMessages();
    SetAskYesNoHandler(previousAsk);
    // The print form test sets hooks that refer to its local list. A failed check there returns
    // before its own reset, and this one then keeps the hooks from outliving the list.
    FlowPrintHooks() = {};
    stopRegistrar();
    dropEnv();
}

void TestFinCheckReport::makeReport(bool closed)
{
    // The last placeholder takes either the bare word null or a quoted time, hence the quotes are
    // added in the argument and not in the SQL. For a closed report made on 2024-03-05 it becomes
    // '2024-03-05 20:00:00'; a null fr_dat is what shiftOpen() takes as an open shift.
    exec(QStringLiteral("insert into fin_check_report (fin_check_report_id, status, flow_process_in_id, dat, num, mol_id, "
                        "pdr_id, fr_num, fr_dat) values (%1, 1, %2, '%3', 1, 9501, 9701, 'SIM0001', %4)")
             .arg(ReportId)
             .arg(ReportProc)
             .arg(QDate::currentDate().toString(Qt::ISODate),
                  closed ? QStringLiteral("'") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 20:00:00'")
                         : QStringLiteral("null")));
    // Committed at once, so the Rollback() calls in openingChecksTheRegistrarAndTheRights() undo
    // only what the dialog did and leave this report in place.
    env->session()->Commit();
}

void TestFinCheckReport::addCheck(int id, int num, int processId, const QString &lineName, bool printed, double sum)
{
    // Document and payment currency are the same (9902) and both courses are 1, so the sum of the
    // line is also the sum paid and no conversion enters the expected numbers.
    exec(QStringLiteral("insert into fin_check (fin_check_id, status, flow_process_in_id, dat, num, currency_id, course, "
                        "type_opl, cur_pay_id, CoursePay, CrossCourse, fin_check_report_id) "
                        "values (%1, 1, %2, current_date, %3, 9902, 1, 0, 9902, 1, 1, %4)")
             .arg(id)
             .arg(processId)
             .arg(num)
             .arg(ReportId));
    // The line's id is derived from the check's: 8101 gives 108101, so checks with different ids
    // never clash. The name goes into the SQL text as it is and must not contain a single quote.
    exec(QStringLiteral("insert into fin_check_line (fin_check_line_id, fin_check_id, Psum, PsumPay, PsumCom, PsumComPay, "
                        "Dat, name) values (%1, %2, %3, %3, 0, 0, current_date, '%4')")
             .arg(id + 100000)
             .arg(id)
             .arg(sum)
             .arg(lineName));
    // The operation row is what makes a check count as printed. It is selected from the USD rest
    // to pick up that rest's id, so without such a rest nothing would be inserted and the check
    // would stay unprinted. The rest's own sum is not touched: tests that need it to match set it
    // themselves.
    if (printed)
        exec(QStringLiteral("insert into fiscal_operations (fiscal_operations_id, type_oper, fr_dat, PSumm, PSumm_NDE, "
                            "Course, currency_kod, register_num, num_check, fiscal_rest_id, fin_check_id, type_opl) "
                            "select %1, 1, current_timestamp, %2, %2, 1, 'USD', 'SIM0001', %3, fiscal_rest_id, %4, 1 "
                            "from fiscal_rest where currency_kod = 'USD'")
                 .arg(id + 200000)
                 .arg(sum)
                 .arg(num)
                 .arg(id));
    env->session()->Commit();
}

std::unique_ptr<TFormFinCheckReportDlg> TestFinCheckReport::open(int mode, TpdFinCheckReport *fresh)
{
    // The old params go before the report they point to is replaced on the next line.
    m_params.reset();
    // Ownership passes before the dialog is shown, so a fresh report is not leaked when
    // showDialog() throws, as it does for the refused insert.
    m_report.reset(fresh ? fresh : new TpdFinCheckReport(env->session()));
    // Only the stored report is loaded. A fresh one has no row yet and keeps what the caller has
    // set on it, such as its process.
    if (!fresh)
        m_report->Load(TObjectID::fromInt(ReportId));
    m_params = std::make_unique<TParamsEdit>(m_report.get(), mode, env->session());
    return showDialog<TFormFinCheckReportDlg>(m_params.get());
}

void TestFinCheckReport::sale(double sum)
{
    // A real receipt through the register client, unlike addCheck(), which only writes rows. Item
    // and payment get the same sum, so the receipt is paid exactly: sale(12) leaves a USD rest of
    // 12, which the test of the unclosed shift relies on.
    TFormBaseSalesRegister client(env->session());
    client.GetRegisterNum();
    client.CurrencyCode = QStringLiteral("USD");
    client.OpenReceipt(QStringLiteral("Кассирова"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    client.AddItem(client.GetSection(), sum, QStringLiteral("Сбор"), 1);
    client.PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), sum);
}

double TestFinCheckReport::restOf(const char *currency)
{
    // A null sum also reads as 0.0, because QVariant converts it so; a comparison with a non-zero
    // sum is therefore the stronger check.
    return plain(QStringLiteral("select psumm from fiscal_rest where currency_kod = ?"), {QLatin1String(currency)}).toDouble();
}

int TestFinCheckReport::stampedRests()
{
    return plain(QStringLiteral("select count(*) from fiscal_rest where fr_dat is not null")).toInt();
}

bool TestFinCheckReport::shiftOpen()
{
    // There is no condition on the report's id, so the answer is meaningful only while the table
    // holds the single report of makeReport().
    return plain(QStringLiteral("select fr_dat from fin_check_report")).isNull();
}

void TestFinCheckReport::answerRests()
{
    // Call this before the click: the click does not return until the modal window is closed. One
    // call serves one window, so it is repeated before every X, Z or rests click.
    answerModal([this](QWidget *modal) {
        auto *window = qobject_cast<TFormBaseMessage *>(modal);
        // Inside the lambda QVERIFY leaves only the lambda. The failure is still recorded, but the
        // test itself goes on after the click.
        QVERIFY(window);
        restsTitle = window->windowTitle();
        restsText = window->mText()->toPlainText();
        saveScreenshot(window, QStringLiteral("fin_check_report_rests"));
        QTest::mouseClick(window->btnOk(), Qt::LeftButton);
    });
}

// Goes through the insert, edit and view modes one after another. What changes between two
// openings is one stored value, the user's group or the fiscal mode, so each difference on the
// screen can be put down to its cause.
void TestFinCheckReport::openingChecksTheRegistrarAndTheRights()
{
    makeReport();
    // Another report of SIM0001 and the process has its shift open: a new one is refused.
    auto *fresh = new TpdFinCheckReport(env->session());
    fresh->SetFlowProcessInID(TObjectID::fromInt(ReportProc));
    QString refusal;
    // The refusal comes out of open() as an exception and not as a message box. If nothing is
    // thrown, refusal stays empty and the comparison below fails.
    try {
        open(TParamsEdit::mdInsert, fresh);
    } catch (const EFWError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, QStringLiteral("Добавление отчета невозможно.\r\n Закройте смену в предыдущем отчете."));
    // Ends the transaction of the refused opening; the count after it shows that no second report
    // was left behind.
    env->session()->Rollback();
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_report")).toInt(), 1);

    // Once that shift is closed: the registrar's number and the cashier come in.
    exec(QStringLiteral("update fin_check_report set fr_dat = current_timestamp"));
    env->session()->Commit();
    // The pointer can be reused without a delete: the refused report still belongs to m_report,
    // and the next open() frees it.
    fresh = new TpdFinCheckReport(env->session());
    fresh->SetFlowProcessInID(TObjectID::fromInt(ReportProc));
    auto form = open(TParamsEdit::mdInsert, fresh);
    QVERIFY(form);
    QCOMPARE(form->FrNumEdit()->text(), QStringLiteral("SIM0001"));
    // Nothing set these names on the fresh report, only its process was given. They belong to the
    // cashier and the department that init() has prepared.
    QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("edMol"))->text(), QStringLiteral("Кассирова Анна"));
    QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("edPdr"))->text(), QStringLiteral("Касса"));
    QVERIFY(!form->FiscalBox()->isHidden());
    // Not in FRADMINISTRATORS: no emergency close; no export in insert mode.
    QVERIFY(form->CloseFrButton()->isHidden());
    QVERIFY(!form->ExportItem()->isVisible());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_new"));
    // The dialog goes first, then the rollback drops the unsaved insert, so the edit mode below
    // finds only the report of makeReport().
    form.reset();
    env->session()->Rollback();

    // Edit mode: the export only with AUTO_LOAD_PRINT_CHECK, the emergency close for the group.
    exec(QStringLiteral("update fin_check_report set fr_dat = null"));
    env->session()->Commit();
    form = open(TParamsEdit::mdEdit);
    QVERIFY(!form->ExportItem()->isVisible());
    form.reset();
    // The same dialog has just been seen without the export, so its appearance after this line is
    // due to the constant. The dialog is opened anew for it, after the commit.
    SetConstValue(env->session(), QStringLiteral("AUTO_LOAD_PRINT_CHECK"), QStringLiteral("True"));
    env->session()->Commit();
    addToGroup(env->admin(), QStringLiteral("FRADMINISTRATORS"));
    form = open(TParamsEdit::mdEdit);
    QVERIFY(form->ExportItem()->isVisible());
    QVERIFY(!form->CloseFrButton()->isHidden());
    QVERIFY(form->ZButton()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_edit"));
    form.reset();
    // Viewing: the reports and the close disabled.
    form = open(TParamsEdit::mdView);
    QVERIFY(!form->XButton()->isEnabled() && !form->ZButton()->isEnabled() && !form->CloseFrButton()->isEnabled());
    form.reset();
    // Outside fiscal mode: no fiscal box, no emergency close.
    FiscalMode() = false;
    form = open(TParamsEdit::mdEdit);
    QVERIFY(form->FiscalBox()->isHidden());
    // The user is still in FRADMINISTRATORS from above, so it is the mode alone that hides the
    // button here.
    QVERIFY(form->CloseFrButton()->isHidden());
    QVERIFY(messages.isEmpty());
}

void TestFinCheckReport::theLinesComeFromTheListFile()
{
    makeReport();
    addCheck(8101, 1, 5, QStringLiteral("Внесение"), false);
    addCheck(8102, 2, 5, QStringLiteral("Внесение"), false);
    // Without a list file: the report's own checks.
    auto form = open(TParamsEdit::mdEdit);
    QCOMPARE(form->RowCount(), 2);
    // The list file of the form's settings (in the program's bundle) takes the report's id as DocID.
    const QString file = form->Settings()->GetSettingsFolder() + QStringLiteral("\\0.sql");
    form.reset();
    // The extra condition num = 2 makes the two sources tell apart: the report's own checks give
    // two rows, this query gives only 8102. With the plain DocID condition the count would be 2
    // either way.
    ZelmarBin().Put(file, QStringLiteral("Result = 'select * from fin_check where fin_check_report_id = :DocID and num = 2';"));
    form = open(TParamsEdit::mdEdit);
    QCOMPARE(form->RowCount(), 1);
    QCOMPARE(form->Dataset()->GetCurrentObject()->GetID().toInt(), 8102);
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_list_file"));
    // The query is overwritten with an empty text, so that a dialog opened later does not pick up
    // the narrowed list.
    ZelmarBin().Put(file, QString());
}

// Three stages: the buttons built from the constants, a deposit made through one of them, and the
// refusals after the shift is closed, first for an ordinary user and then for an administrator.
void TestFinCheckReport::theSideBarsProcesses()
{
    makeReport();
    TDMSession *s = env->session();
    // The test sets numbers 1 and 3 and no number 2. It expects a single money button, so process
    // 7 under the third constant does not get one here, although the process exists.
    SetConstValue(s, QStringLiteral("FIN_CHECK_OPER1"), QStringLiteral("5"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_OPER3"), QStringLiteral("7"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_OPER_NOT_CHECK1"), QStringLiteral("999"));
    s->Commit();
    auto form = open(TParamsEdit::mdEdit);
    QList<QToolButton *> money = form->SideItems(0);
    QCOMPARE(money.size(), 1);
    QCOMPARE(money.first()->text(), QStringLiteral("Внесение"));
    // A constant that names an unknown process costs only a message: the dialog still opens, and
    // the second group stays empty.
    QCOMPARE(messages, QStringList {QStringLiteral("Процесс 999 не найден!")});
    QVERIFY(form->SideItems(1).isEmpty());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_side_bar"));

    // A deposit of 30 USD through the item: the check goes into this report.
    messages.clear();
    // If no dialog came up, the lambda would never run and its checks would pass unnoticed. The
    // flag, set only after the cast has succeeded, proves that the right dialog was there.
    bool shown = false;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormFinCheckShortDlg *>(modal);
        QVERIFY(dialog);
        shown = true;
        dialog->CurrencyEdit()->setText(QStringLiteral("USD"));
        QTest::keyClicks(dialog->SumEdit(), QStringLiteral("30"));
        saveScreenshot(dialog, QStringLiteral("fin_check_report_deposit"));
        QTest::mouseClick(dialog->RunButton(), Qt::LeftButton);
    });
    QTest::mouseClick(money.first(), Qt::LeftButton);
    QVERIFY2(shown, qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // The report's id is not given in the dialog by the test, so a count of 1 proves that the side
    // bar passed its own report on to the new check.
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check where fin_check_report_id = ?"), {ReportId}).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select psumm from fiscal_operations")).toDouble(), 30.0);
    // The list is read again after the operation without the report's dialog being reopened.
    QCOMPARE(form->RowCount(), 1);
    form.reset();

    // After the Z: a money operation is refused; one without a receipt only for administrators.
    exec(QStringLiteral("update fin_check_report set fr_dat = current_timestamp"));
    // The unknown 999 is replaced by the existing process 8, so the second group now has a button
    // to click.
    SetConstValue(s, QStringLiteral("FIN_CHECK_OPER_NOT_CHECK1"), QStringLiteral("8"));
    s->Commit();
    // The ordinary user is refused by both buttons, hence the same message twice. The
    // administrator below is refused only by the money button.
    env->loginAs(env->user());
    messages.clear();
    form = open(TParamsEdit::mdEdit);
    QCOMPARE(form->SideItems(1).size(), 1);
    QTest::mouseClick(form->SideItems(0).first(), Qt::LeftButton);
    QTest::mouseClick(form->SideItems(1).first(), Qt::LeftButton);
    QCOMPARE(messages, (QStringList {QStringLiteral("Смена закрыта. Добавление невозможно."),
                                     QStringLiteral("Смена закрыта. Добавление невозможно.")}));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
    form.reset();
    env->loginAs(env->admin());
    messages.clear();
    form = open(TParamsEdit::mdEdit);
    QTest::mouseClick(form->SideItems(0).first(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Смена закрыта. Добавление невозможно.")});
    QString title;
    // One modal window inside another: Cancel on the changed check raises a question before the
    // dialog closes. The answer to it has to be armed inside the outer handler, ahead of the click
    // that would otherwise wait for it.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormFinCheckShortNotCheckDlg *>(modal);
        QVERIFY(dialog);
        title = dialog->RunButton()->text();
        // the dialog's question on leaving a changed check: not saved
        answerModal([](QWidget *box) {
            auto *question = qobject_cast<QMessageBox *>(box);
            QVERIFY(question);
            QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
        });
        QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
    });
    QTest::mouseClick(form->SideItems(1).first(), Qt::LeftButton);
    // title is filled only inside the handler, so this also proves that the administrator did get
    // the dialog although the shift is closed.
    QCOMPARE(title, QStringLiteral("Провести"));
    // Cancelled: the new check is not kept.
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
}

// Runs the conditions of a Z in the order the button checks them: every check has its receipt, the
// rests window, the zero rests if the setting asks for it, the question, and only then the
// registrar.
void TestFinCheckReport::aZReportWithItsChecksAndQuestion()
{
    makeReport();
    addCheck(8101, 3, 5, QStringLiteral("Сбор"), false, 10);
    auto form = open(TParamsEdit::mdEdit);
    // A check without a receipt: the list of them, nothing sent.
    QTest::mouseClick(form->ZButton(), Qt::LeftButton);
    // The document is named by its line, number and process: line "Сбор", number 3 and process 5
    // give "Сбор № 3 Внесение".
    QCOMPARE(messages, QStringList {QStringLiteral("Нет чека по документам \rСбор № 3 Внесение\r")});
    QVERIFY(sim->Commands().isEmpty());
    QVERIFY(sim->Journal().isEmpty());

    // Printed, and the rests must be zero: a BYR rest of 70 refuses the Z.
    exec(QStringLiteral("delete from fin_check_line where fin_check_id = 8101"));
    exec(QStringLiteral("delete from fin_check where fin_check_id = 8101"));
    env->session()->Commit();
    // The dialog stays open while its check is exchanged in the database. The next click must
    // therefore judge the stored rows and not those loaded when the dialog opened.
    addCheck(8102, 4, 5, QStringLiteral("Сбор"), true, 25);
    exec(QStringLiteral("update fiscal_rest set psumm = 70, psumm_nde = 70 where currency_kod = 'BYR'"));
    // addCheck() records the operation but leaves the rest as it was, so the 25 of the printed
    // check is entered here by hand.
    exec(QStringLiteral("update fiscal_rest set psumm = 25, psumm_nde = 25 where currency_kod = 'USD'"));
    env->session()->Commit();
    // With the setting on, any rest other than zero stops the Z. The message lists just those,
    // here BYR 70 and USD 25; the currencies at zero are not named.
    SetConstValue(env->session(), QLatin1String(ScsCheckMoneyRestKey), QStringLiteral("True"));
    env->session()->Commit();
    messages.clear();
    answerRests();
    QTest::mouseClick(form->ZButton(), Qt::LeftButton);
    QCOMPARE(restsTitle, QStringLiteral("Остатки наличных денежных средств"));
    QCOMPARE(messages, QStringList {QStringLiteral("Ошибка печати!\r\nОстатки наличных денежных средств не равны 0!\r\n"
                                                   "Валюта BYR сумма 70\r\nВалюта USD сумма 25")});
    // The refusal comes before the question, so the user is not asked to confirm a close that
    // cannot happen.
    QVERIFY(questions.isEmpty());
    QVERIFY(!journalTypes().contains(QStringLiteral("Z")));
    QVERIFY(shiftOpen());

    // Without that setting the question comes; No does nothing.
    SetConstValue(env->session(), QLatin1String(ScsCheckMoneyRestKey), QStringLiteral("False"));
    env->session()->Commit();
    messages.clear();
    // The rests window comes up before the question even when the answer is No, so it has to be
    // armed for this click as well.
    answer = false;
    answerRests();
    QTest::mouseClick(form->ZButton(), Qt::LeftButton);
    QCOMPARE(questions, QStringList {QStringLiteral("Будет закрыта смена. Вы уверены?")});
    QVERIFY(messages.isEmpty());
    QVERIFY(!journalTypes().contains(QStringLiteral("Z")));
    QVERIFY(shiftOpen());

    // Yes: the rests printed, then the Z; the shift's close and the registrar stored, the rests
    // zero, the reports and the close disabled.
    answer = true;
    sim->ClearCommands();
    // The journal keeps its earlier entries, so its length is noted and only what follows belongs
    // to this click.
    const int before = int(sim->Journal().size());
    answerRests();
    QTest::mouseClick(form->ZButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    const QStringList types = journalTypes().mid(before);
    // At least three entries are needed, or the reads at before + 1 and before + 2 below would
    // miss. The Z has to be the last, since the rests are printed ahead of it.
    QVERIFY2(types.size() > 2 && types.last() == QLatin1String("Z"), qPrintable(types.join(QLatin1Char(','))));
    for (int i = 0; i < types.size() - 1; ++i)
        QCOMPARE(types.at(i), QStringLiteral("text"));
    const QJsonArray journal = sim->Journal();
    QCOMPARE(journal.at(before)[QStringLiteral("text")].toString(), QStringLiteral("Остатки наличных денежных средств "));
    QCOMPARE(journal.at(before + 1)[QStringLiteral("text")].toString(), QStringLiteral("КСА SIM0001"));
    QCOMPARE(journal.at(before + 2)[QStringLiteral("text")].toString(), QStringLiteral("Отчет кассира Кассирова Анна"));
    QVERIFY(!shiftOpen());
    QCOMPARE(plain(QStringLiteral("select fr_num from fin_check_report")).toString(), QStringLiteral("SIM0001"));
    // All five currencies are zeroed and stamped, also those that had no money, and not only the
    // BYR and USD rests set above.
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_rest where psumm = 0 and psumm_nde = 0 and fr_dat is not null")).toInt(), 5);
    QVERIFY(!form->XButton()->isEnabled() && !form->ZButton()->isEnabled() && !form->CloseFrButton()->isEnabled());
    QVERIFY(!form->FrDatEdit()->text().isEmpty());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_z"));
}

void TestFinCheckReport::aZReportTheRegistrarLeavesOpen()
{
    makeReport();
    exec(QStringLiteral("update fiscal_rest set psumm = 70, psumm_nde = 70 where currency_kod = 'BYR'"));
    env->session()->Commit();
    // A receipt opens the registrar's shift, which the Z then leaves open.
    sale(12);
    // The simulator now takes the Z but its shift stays open. The dialog must go by the state
    // after the command: the report gets no close time, the rests keep 70 and 12 without a stamp,
    // and the Z button stays enabled for another try.
    sim->SetZLeavesShiftOpen(true);
    auto form = open(TParamsEdit::mdEdit);
    answerRests();
    QTest::mouseClick(form->ZButton(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Ошибка закрытия смены!")});
    QVERIFY(shiftOpen());
    QCOMPARE(restOf("BYR"), 70.0);
    QCOMPARE(restOf("USD"), 12.0);
    QCOMPARE(stampedRests(), 0);
    QVERIFY(form->ZButton()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_z_left_open"));
}

// The registrar's close cannot be undone, while the zeroing of the rests can. The test pins both
// halves: the report's shift is stored as closed, and the rests are changed all together or not at
// all.
void TestFinCheckReport::aZReportWhoseRestFailsKeepsEveryRest()
{
    makeReport();
    // Five rests with sums; the fourth in section order (RUB) refuses its zeroing.
    const struct
    {
        // Five different sums, so that a rest which got another one's value would show up in the
        // comparison at the end.
        const char *currency;
        double sum;
    } rests[] = {{"BYR", 70}, {"USD", 10}, {"EUR", 5}, {"RUB", 3}, {"GBP", 1}};
    for (const auto &r : rests)
        exec(QStringLiteral("update fiscal_rest set psumm = %1, psumm_nde = %1 where currency_kod = '%2'")
                 .arg(r.sum)
                 .arg(QLatin1String(r.currency)));
    env->session()->Commit();
    // The exception has to exist before the trigger that names it. Its text is looked for in the
    // message later, to prove that the database's own reason reaches the user.
    env->session()->ExecDDL(QStringLiteral("CREATE EXCEPTION fiscal_rest_refused 'rest refused by the test'"));
    // Fires only when the RUB rest is set to 0. By then BYR, USD and EUR have had their turn, so a
    // failure at this point shows whether their zeroing is taken back; with the first rest refused
    // there would be nothing to undo.
    env->session()->ExecDDL(QStringLiteral("CREATE TRIGGER fiscal_rest_refuse FOR fiscal_rest BEFORE UPDATE AS BEGIN "
                                           "IF (NEW.currency_kod = 'RUB' AND NEW.psumm = 0) THEN "
                                           "EXCEPTION fiscal_rest_refused; END"));
    env->session()->Commit();
    auto form = open(TParamsEdit::mdEdit);
    answerRests();
    QTest::mouseClick(form->ZButton(), Qt::LeftButton);
    // One message for the whole failure: a fixed opening that says the shift is closed, followed
    // by the database error.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral(
                 "Смена на регистраторе закрыта, но остатки наличных денежных средств не обнулены:\r\n")),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(QStringLiteral("rest refused by the test")), qPrintable(messages.first()));
    QCOMPARE(journalTypes().last(), QStringLiteral("Z"));
    // The registrar did close the shift: the report says so, and every rest keeps its sum.
    QVERIFY(!shiftOpen());
    for (const auto &r : rests)
        QCOMPARE(restOf(r.currency), r.sum);
    // Checked beside the sums, because a stamp left on BYR, USD or EUR would also be a trace of
    // the unfinished change.
    QCOMPARE(stampedRests(), 0);
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_z_rest_refused"));
}

void TestFinCheckReport::anXReportAndTheRests()
{
    makeReport();
    addCheck(8102, 4, 5, QStringLiteral("Сбор"), true, 25);
    exec(QStringLiteral("update fiscal_rest set psumm = 25, psumm_nde = 25 where currency_kod = 'USD'"));
    env->session()->Commit();
    auto form = open(TParamsEdit::mdEdit);
    // "Остатки": the text in its window, nothing printed.
    answerRests();
    QTest::mouseClick(form->RestButton(), Qt::LeftButton);
    QCOMPARE(restsTitle, QStringLiteral("Остатки наличных денежных средств"));
    QVERIFY2(restsText.startsWith(QStringLiteral("Остатки наличных денежных средств \nКСА SIM0001\n"
                                                 "Отчет кассира Кассирова Анна\n")),
             qPrintable(restsText));
    // The USD rest: the one sale of 25 of this report's checks.
    QVERIFY2(restsText.contains(QStringLiteral("\nUSD\nОстаток на начало 0\nПродажа\nКол-во   1\nСумма    25\n"
                                               "Остаток на конец 25\n")),
             qPrintable(restsText));
    // The window alone must not print; the X below shows the same text and does print it.
    QVERIFY(sim->Journal().isEmpty());

    // X: the rests window, then the rests lines and the X on the registrar; nothing stored.
    restsText.clear();
    answerRests();
    QTest::mouseClick(form->XButton(), Qt::LeftButton);
    // restsText was cleared before the click, so text here proves that the X showed a window of
    // its own and not that an old value was left over.
    QVERIFY(!restsText.isEmpty());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    const QStringList types = journalTypes();
    QCOMPARE(types.last(), QStringLiteral("X"));
    // Each line of the window is one text entry in the journal. split() keeps empty parts, so an
    // empty line, or the empty part after a final line break, counts as an entry as well.
    QCOMPARE(types.count(QStringLiteral("text")), int(restsText.split(QLatin1Char('\n')).size()));
    // An X only reports: the shift stays open, the USD rest keeps its 25 without a stamp, and a Z
    // is still possible afterwards.
    QVERIFY(shiftOpen());
    QCOMPARE(restOf("USD"), 25.0);
    QCOMPARE(stampedRests(), 0);
    QVERIFY(form->ZButton()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_x"));
}

// The button is guarded three times: by the group, by a right click with a question, and by a
// reason that must not be empty. Each guard is tried in its failing form first, then passed.
void TestFinCheckReport::theEmergencyClose()
{
    makeReport();
    exec(QStringLiteral("update fiscal_rest set psumm = 70, psumm_nde = 70 where currency_kod = 'BYR'"));
    env->session()->Commit();
    addToGroup(env->admin(), QStringLiteral("FRADMINISTRATORS"));
    auto form = open(TParamsEdit::mdEdit);
    QPushButton *close = form->CloseFrButton();
    QVERIFY(!close->isHidden());
    QCOMPARE(close->toolTip(), QStringLiteral("Аварийное закрытие смены (правый клик для активации)"));
    // A left click before the activation does nothing.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(questions.isEmpty());
    QCOMPARE(close->text(), QStringLiteral("Аварийное закрытие"));
    // The right click asks; No leaves it as it was, Yes activates it.
    answer = false;
    // A context menu event is sent directly, because a right click made by QTest::mouseClick on a
    // widget does not produce one. The local and the global position name the same point.
    QContextMenuEvent noClick(QContextMenuEvent::Mouse, QPoint(5, 5), close->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(close, &noClick);
    QCOMPARE(questions, QStringList {QStringLiteral("Активировать кнопку аварийного закрытия смены?\rВы уверены?")});
    QCOMPARE(close->text(), QStringLiteral("Аварийное закрытие"));
    answer = true;
    QContextMenuEvent yesClick(QContextMenuEvent::Mouse, QPoint(5, 5), close->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(close, &yesClick);
    QCOMPARE(close->text(), QStringLiteral("Закрыть смену аварийно"));
    // An empty reason does nothing.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormBaseParameter *>(modal);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    QTest::mouseClick(close, Qt::LeftButton);
    // With an empty reason neither the log nor the rests change, so both counts must still be 0
    // before the real close.
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 0);
    QCOMPARE(stampedRests(), 0);
    // "нет связи": the rests stamped with their sums, the change log, nothing sent.
    sim->ClearCommands();
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormBaseParameter *>(modal);
        QVERIFY(dialog);
        dialog->edParam()->insert(QStringLiteral("нет связи"));
        saveScreenshot(dialog, QStringLiteral("fin_check_report_reason"));
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // This close is made in the database alone: the registrar gets no command, so it also works
    // when the registrar cannot be reached.
    QVERIFY(sim->Commands().isEmpty());
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 1);
    const QString info = plain(QStringLiteral("select info from flow_doc_log")).toString();
    // Only the end of the text is compared: the code, the fixed words and the reason typed above.
    // What stands before them is not part of this check.
    QVERIFY2(info.endsWith(QStringLiteral("-801 Аварийное закрытие смены. нет связи")), qPrintable(info));
    QCOMPARE(plain(QStringLiteral("select condition from flow_doc_log")).toString(), QStringLiteral("-801"));
    QCOMPARE(plain(QStringLiteral("select change_type from flow_doc_log")).toInt(), 1);
    QCOMPARE(stampedRests(), 5);
    // Unlike a Z, the emergency close stamps the rests but keeps their sums: BYR is still 70 where
    // the Z would have left 0.
    QCOMPARE(restOf("BYR"), 70.0);
    QVERIFY(!shiftOpen());
    QVERIFY(!form->XButton()->isEnabled() && !form->ZButton()->isEnabled() && !close->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_emergency"));
}

void TestFinCheckReport::deletingACheck()
{
    makeReport();
    addCheck(8101, 1, 5, QStringLiteral("Сбор"), true, 25);
    addCheck(8102, 2, 5, QStringLiteral("Сбор"), false, 10);
    auto form = open(TParamsEdit::mdEdit);
    QCOMPARE(form->RowCount(), 2);
    QAction *remove = form->Action(QStringLiteral("aDelete"));
    // The printed check stays.
    QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(8101))));
    // The action works on the dataset's current row, so each trigger has to follow a Locate() on
    // the check meant.
    remove->trigger();
    QCOMPARE(messages, QStringList {QStringLiteral("Удаление невозможно.\r\nПо документу напечатан чек.")});
    // A printed check is refused before the question, so the user is never asked about a deletion
    // that cannot happen.
    QVERIFY(questions.isEmpty());
    // The other: No keeps it.
    messages.clear();
    QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(8102))));
    answer = false;
    remove->trigger();
    QCOMPARE(questions, QStringList {QStringLiteral("Удалить документ?")});
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 2);
    // Yes deletes it (and its line, answering the check's own question).
    answer = true;
    questions.clear();
    remove->trigger();
    // Only the first question is compared: deleting the check brings a question of its own after
    // this one, and the handler answers Yes to that too.
    QCOMPARE(questions.first(), QStringLiteral("Удалить документ?"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
    // The line that is left belongs to the printed check 8101, so the line of 8102 went together
    // with its check.
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_line")).toInt(), 1);
    QCOMPARE(form->RowCount(), 1);
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_delete"));
}

void TestFinCheckReport::aCheckOpensForViewingOncePrinted()
{
    makeReport();
    addCheck(8101, 1, 5, QStringLiteral("Сбор"), true, 25);
    addCheck(8102, 2, 5, QStringLiteral("Сбор"), false, 10);
    auto form = open(TParamsEdit::mdEdit);
    const struct
    {
        int check;
        int mode;
    } cases[] = {{8101, TParamsEdit::mdView}, {8102, TParamsEdit::mdEdit}};
    for (const auto &c : cases) {
        QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(c.check))));
        // Set back to -1 for every case, so that a dialog which does not open fails the comparison
        // instead of passing with the mode of the case before.
        int mode = -1;
        answerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFormFinCheckShortDlg *>(modal);
            QVERIFY(dialog);
            mode = dialog->GetEditMode();
            QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
        });
        form->Action(QStringLiteral("aEdit"))->trigger();
        QCOMPARE(mode, c.mode);
    }
    form.reset();
    // After the shift every check is only viewed.
    exec(QStringLiteral("update fin_check_report set fr_dat = current_timestamp"));
    env->session()->Commit();
    form = open(TParamsEdit::mdEdit);
    // The unprinted check is taken on purpose: it opened for editing a moment ago, so viewing it
    // now can only come from the closed shift.
    QVERIFY(form->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(8102))));
    int mode = -1;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormFinCheckShortDlg *>(modal);
        QVERIFY(dialog);
        mode = dialog->GetEditMode();
        QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
    });
    // Opens the check by the grid's double click this time, so that both ways in are held to the
    // same rule.
    form->DBGridDblClick();
    QCOMPARE(mode, int(TParamsEdit::mdView));
    QVERIFY(!form->Action(QStringLiteral("aDelete"))->isEnabled());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
}

void TestFinCheckReport::thePrintFormsOfTheReportsProcess()
{
    makeReport();
    exec(QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, name, disable) "
                        "values (7501, 8, 7003, 'Кассовый отчет за смену', 0)"));
    // The second form differs in being disabled. Only the first may appear in the side bar, hence
    // the count of 1 below.
    exec(QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, name, disable) "
                        "values (7502, 8, 7003, 'Старая форма', 1)"));
    env->session()->Commit();
    QList<TFlowPrintCall> prints;
    // There is no report class behind the forms here. This hook says that it exists and the next
    // one records the call instead of showing anything, so the test sees what would have been
    // printed.
    FlowPrintHooks().reportClassExists = [](const QString &) { return true; };
    FlowPrintHooks().show = [&](const TFlowPrintCall &call) { prints << call; };
    auto form = open(TParamsEdit::mdEdit);
    const QList<QToolButton *> items = form->SideItems(2);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->text(), QStringLiteral("Кассовый отчет за смену"));
    // The page of the print forms is turned to the front, so that the picture shows it and the
    // click goes to a visible button.
    form->SideBar()->setCurrentIndex(2);
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_print_forms"));
    QTest::mouseClick(items.first(), Qt::LeftButton);
    FlowPrintHooks() = {};
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(prints.size(), 1);
    // The call must carry the id of the open report, 7201, as its parameter.
    QCOMPARE(VariantToObjectID(prints.first().params).toInt(), ReportId);
}

void TestFinCheckReport::theListShowsTheReportsOfItsNode()
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Кассовые отчеты"), 12017,
                                 QStringLiteral("TFormFinCheckReport"), QStringLiteral("fin_.bpl"));
    // Ties the report's process to the new node by the node's id and by the number 12017 given to
    // addNode(). The list finds its reports through the process, so both have to match.
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 12017 where id = %2")
             .arg(node->GetID().toInt())
             .arg(ReportProc));
    env->session()->Commit();
    makeReport();
    // the report is the user's own, as a report made in the dialog is
    exec(QStringLiteral("update fin_check_report set owner = 'ADMIN'"));
    env->session()->Commit();
    // The node and the process were changed in the database after the tree had been loaded, so it
    // is read again before the list is made.
    env->reloadTree();
    TParamsDBGrid params;
    params.Session = env->session();
    params.TreeNode = node;
    // The factory returns the base type. If it built another form, the cast gives null and the
    // check below fails. params is declared first and so outlives the form that was made with it.
    std::unique_ptr<TFormFinCheckReport> form(qobject_cast<TFormFinCheckReport *>(
        TFormBaseDBGrid::CreateWithParams(&TFormFinCheckReport::staticMetaObject, &params, QStringLiteral("DEF"))));
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->RowCount(), 1);
    saveScreenshot(form.get(), QStringLiteral("fin_check_report_list"));
}

void TestFinCheckReport::theExportWritesTheAnswerFileOfTheCurrentCheck()
{
    makeReport();
    addCheck(8101, 4, 5, QStringLiteral("Сбор"), true, 25);
    // The answer file takes its name from here with another extension: 2024_01_01.xml leads to
    // 2024_01_01.txt.
    exec(QStringLiteral("update fin_check set check_xml_name = '2024_01_01.xml' where fin_check_id = 8101"));
    env->session()->Commit();
    // The export writes into a temporary folder, which is removed with everything in it when the
    // test ends.
    QTemporaryDir out;
    SetConstValue(env->session(), QStringLiteral("AUTO_LOAD_PRINT_CHECK"), QStringLiteral("True"));
    SetConstValue(env->session(), QLatin1String(FinCheckXmlPathOutKey), out.path());
    env->session()->Commit();
    auto form = open(TParamsEdit::mdEdit);
    QVERIFY(form->ExportItem()->isVisible());
    form->ExportItem()->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // check 4 of the registrar SIM0001: four digits, "-" and the number's last three characters
    QFile answer(out.filePath(QStringLiteral("2024_01_01.txt")));
    // Here answer is the local file and hides the member that holds the reply to the questions. A
    // file that was not written fails at this line.
    QVERIFY(answer.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(answer.readAll()).trimmed(), QStringLiteral("0004-001"));
}

// Supplies main() with the application object that widgets need and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestFinCheckReport)
#include "tst_fin_check_report.moc"
