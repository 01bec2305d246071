// The cashier report dialog on a real database and against the registrar simulator on 127.0.0.1,
// driven through its widgets: buttons clicked, the emergency button armed by a right click, the
// question boxes, the rests window and the reason dialog answered; what was stored is read back
// on a connection of its own (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_report_dlg_kassir.h>
#include <sales/reports/windows/scs_report_list.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <fiscal/fiscal.h>
#include <fiscal/simulator/fiscal_simulator.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_settings.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_message.h>
#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/form_base_db_grid.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_secrets.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zelmar::testing;

namespace {

// These ids repeat literals written out in KassirRows, and reportValue and several tests also
// spell 500 into their SQL. Changing a value here without changing those strings makes the dialog
// and the read-back look at different rows.
constexpr int Report = 500;
constexpr int Previous = 499;
constexpr int Mol = 9502;
constexpr int Ticket = 9601;

// The fiscal cash desk 9501 and its cashier Петрова А. (9502); the cashier report process 9550
// (logged; its own numerator at 40), the cashier report numerator NKASSIR (at 7); the cash withdrawal process 9560 of ticket-office sales;
// her report 499 of 04.03.2024 (number 4, code B2) that left 0 USD and 15 EUR, and the report
// 500 of 05.03.2024 on the registrar SIM0001 with the e-ticket 2105551234 paid 100 USD in cash
// under receipt 1. The registrar's rests BYN and USD; in report 500 a sale of 100 and a service
// withdrawal of 30 on BYN.
const QList<const char *> KassirRows = {
    "INSERT INTO pdr (pdr_id, name, num, is_fiscal) VALUES (9501, 'Касса отчетов', 5, 1)",
    "INSERT INTO people (id, name) VALUES (9502, 'Петрова А.')",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9502, 9502, '302', 9501, 2)",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9550, 'NKASSIR', 7, 0)",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9551, 'NKASSIRPROCESS', 40, 0)",
    "INSERT INTO flow_process_in (id, kod, name, sequences_id, form, pd_class, is_loged) VALUES (9550, 'KASSIR', "
    "'Отчет кассира', 9551, 'TFormScsReportDlgKassir', 'TpdScsReportKassir', 1)",
    "INSERT INTO flow_process_in (id, kod, name, form, pd_class) VALUES (9560, 'OUT', 'Изъятие наличных', "
    "'TFormTestCashDoc', 'TpdSaleSP')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, num, kod_avia, dat_begin, "
    "dat_end, kol_bso, in_report, status, flow_process_in_id, owner) VALUES (499, 9884, 9501, 9502, 4, 'B2', "
    "'2024-03-04', '2024-03-04', 0, 0, 1, 9550, 'ADMIN')",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) VALUES (9491, 499, 9881, 9502, 0, 0, 0, 0)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) VALUES (9492, 499, 9882, 9502, 0, 15, 0, 15)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, num, dat_begin, dat_end, "
    "kol_bso, in_report, status, flow_process_in_id, fr_num, owner) VALUES (500, 9884, 9501, 9502, 5, '2024-03-05', "
    "'2024-03-05', 1, 0, 1, 9550, 'SIM0001', 'ADMIN')",
    "INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, dat, "
    "pdr_id, org_id, e_ticket, ticket_status, scs_report_to_kassir_id, mol_id, owner) VALUES (9601, 1, '555', "
    "2105551234, '2105551234', 9861, 9881, '2024-03-05 10:00:00', 9501, 9884, 1, 6, 500, 9502, 'ADMIN')",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, report_id, mol_id, "
    "psum, psum_fare, kurs, course, num_check) VALUES (9601, 9601, 9883, 9881, 9881, 500, 9502, 100, 100, 1, 1, 1)",
    "INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section) "
    "VALUES (9301, 70, 70, 'BYN', 'SIM0001', 1)",
    "INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section) "
    "VALUES (9302, 0, 0, 'USD', 'SIM0001', 2)",
    "INSERT INTO fiscal_operations (fiscal_operations_id, type_oper, PSumm, PSumm_NDE, currency_kod, register_num, "
    "num_check, fiscal_rest_id, report_id) VALUES (9311, 1, 100, 100, 'BYN', 'SIM0001', 1, 9301, 500)",
    "INSERT INTO fiscal_operations (fiscal_operations_id, type_oper, PSumm, PSumm_NDE, currency_kod, register_num, "
    "num_check, fiscal_rest_id, report_id) VALUES (9312, 10, -30, -30, 'BYN', 'SIM0001', 2, 9301, 500)",
};

// Gives null when the modal window is not a message box, so callers use the result both as the
// test and as the pointer.
QMessageBox *box(QWidget *modal)
{
    return qobject_cast<QMessageBox *>(modal);
}

// The golden rests text of report 500 on SIM0001, its lines.
const QStringList RestsLines = {
    QStringLiteral("Остатки наличных денежных средств "),
    QStringLiteral("КСА SIM0001"),
    QStringLiteral("Отчет кассира Петрова А."),
    QStringLiteral("на дату 05.03.2024"),
    QString(),
    QString(),
    QString(),
    QStringLiteral("BYN"),
    QStringLiteral("Остаток на начало 0"),
    QStringLiteral("Продажа"),
    QStringLiteral("Кол-во   1"),
    QStringLiteral("Сумма    100"),
    QStringLiteral("Служебное изъятие наличных"),
    QStringLiteral("Кол-во   1"),
    QStringLiteral("Сумма    30"),
    QStringLiteral("Остаток на конец 70"),
    QString(),
    QStringLiteral("USD"),
    QStringLiteral("Остаток на начало 0"),
    QStringLiteral("Остаток на конец 0"),
    QString(),
    QString(),
};

} // namespace

// A test prepares its rows and settings, commits them, opens the dialog with open(), queues the
// replies to modal windows and only then clicks, because a click that opens a modal window does
// not return until that window is closed. Checks then compare the collected messages, the asked
// list and values read through plain().
class TestScsReportDlgKassir : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportDlgKassir()
        : ListFormFixture(QStringLiteral("scs_report_dlg_kassir_plain"))
    { }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // opening and saving
    void aNewReportTakesItsNumberFromTheNumerator_data();
    void aNewReportTakesItsNumberFromTheNumerator();
    void aCancelledNewReportGivesItsNumberBack_data();
    void aCancelledNewReportGivesItsNumberBack();
    void theHeadIsValidated_data();
    void theHeadIsValidated();
    // the controls
    void theControlsFollowTheModeAndTheSettings_data();
    void theControlsFollowTheModeAndTheSettings();
    void aClosedReportOutsideFiscalModeKeepsItsLinesEditable();
    void theEnglishCaptions();
    // cash and rests
    void aCashWithdrawalIsADocumentOfThisReport();
    void theFiscalRestsWindowShowsTheRegistrarsDay();
    // X, Z and the emergency close
    void anXReportPrintsTheRestsAndLeavesTheReport();
    void aZReportChecksThenClosesTheShift_data();
    void aZReportChecksThenClosesTheShift();
    void aZReportRefusedByTheRegistrarCanBeRepeated();
    void theEmergencyCloseWorksOnlyArmed();
    // lines
    void annulmentAsksItsQuestion_data();
    void annulmentAsksItsQuestion();
    void aFailingAnnulmentRollsEverythingBack();
    void aNumberedLineIsOnlyDeletedByAnAdministrator();
    void clearingACheckIsTheAdministratorsOnly();
    // the side commands
    void theSideCommandsAreReachedFromTheDialog();
    // the way in
    void aCashierReportOpensFromTheListOfItsNode();
    void theBaseFormIsRegisteredAndHasNoRegistrar();

private:
    // The report (500, or the one given) in the dialog of the class, in the mode, shown.
    template<class TForm>
    std::unique_ptr<TForm> openAs(int mode, TpdScsReportKassir *given = nullptr);
    // A report passed as given is owned by the fixture from then on, so callers hand over a plain
    // new object and never delete it. Without one, report 500 is loaded from the database.
    std::unique_ptr<TFormScsReportDlgKassir> open(int mode, TpdScsReportKassir *given = nullptr)
    {
        return openAs<TFormScsReportDlgKassir>(mode, given);
    }
    // Answers the modal windows in turn: a message box by its button (Yes or No), the rests window
    // closed (its text kept), a reason dialog with the text and OK.
    void answerInTurn(const QStringList &answers);
    // Changes the logged-in user, so it has to run before the dialog is opened.
    void makeFrAdministrator();
    void startRegistrar();
    // The column name is pasted into the SQL text, so it must be a literal from the test. The row
    // is always report 500, and a null column comes back as a null QVariant, which the fr_dat
    // checks rely on.
    QVariant reportValue(const QString &column) { return plain(QStringLiteral("select ") + column + QStringLiteral(" from scs_report_to_airline where scs_report_to_airline_id = 500")); }

    // The form gets raw pointers to params and, through it, to report. Both therefore have to
    // outlive the dialog, which is why they are members while the dialog is a local of the test.
    std::unique_ptr<TpdScsReportKassir> report;
    std::unique_ptr<TParamsEdit> params;
    // Null in tests that never call startRegistrar, so cleanup has to check it before stopping it.
    std::unique_ptr<TFiscalSimulator> sim;
    QTemporaryDir keys;
    // What the modal windows showed, in order of appearance: "title|text" for a message box, the
    // title alone for the rests window and the reason dialog. The list grows over the whole test,
    // so a second answerInTurn continues the numbering.
    QStringList asked;
    // The text of the last rests window that was closed, kept because the window itself is gone by
    // the time the test can compare it.
    QString restsText;
};

// Fixes the default QLocale once for the whole run, so that text formatted with it does not depend
// on the settings of the machine.
void TestScsReportDlgKassir::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
}

// Runs before each test and each data row, so every case starts from the same database, numerator
// at 7, working day and settings, whatever the case before it changed.
void TestScsReportDlgKassir::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    RegisterFiscalClasses();
    RegisterFlowStdProcs();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/fiscal/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/windows/texts/"));
    // The rows go in list order, and a row must stand after those whose ids it uses: the person
    // before the employee, the numerator 9551 before the process 9550, report 500 before its sale,
    // the sale before its payment.
    for (const char *row : KassirRows)
        exec(QString::fromUtf8(row));
    TDMSession *s = session();
    // The working day equals the day of report 500. A new report takes its dates from it, and the
    // annulment test depends on a ticket of 04.03.2024 not matching it.
    SetDateWork(s, TDateTime::fromDate(QDate(2024, 3, 5)));
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(TObjectID::fromInt(Mol));
    SetCurrentMol(s, mol.get());
    std::unique_ptr<TpdSequences> numerator(new TpdSequences(s));
    // Here 9550 is the row of sequences named NKASSIR, standing at 7, so the first number drawn is
    // 8. The process in flow_process_in has the same id in another table, and its own numerator is
    // 9551, standing at 40.
    numerator->Load(TObjectID::fromInt(9550));
    SetScsKassirNumSequence(s, numerator.get());
    std::unique_ptr<TpdProcessIn> out(new TpdProcessIn(s));
    out->Load(TObjectID::fromInt(9560));
    SetScsFlowOut(s, out.get());
    // With "0" there is no process for the incoming order and btPKO stays hidden. Tests that need
    // the button write "77" over it before they open the dialog.
    ScsWriteText(s, {"FLOW_PKO", ScsScope::Global}, QStringLiteral("0"));
    ScsWriteText(s, {"FLOW_RKO", ScsScope::Global}, QStringLiteral("0"));
    // Committed so that the settings are also visible to the other connections the tests read and
    // draw numbers with.
    s->Commit();
    SetSecretsKeyFolder(keys.path());
    // FiscalMode() hands out a reference to a setting shared by the whole program, so it is put
    // back here and again in cleanup. Otherwise a fiscal test would change what the next one sees.
    FiscalMode() = false;
    // One test object serves all the tests, so what the previous one collected has to be dropped
    // by hand.
    asked.clear();
    restsText.clear();
    env->clearMessages();
}

// Undoes the global hooks first, then the registrar, then the objects, and drops the environment
// last, because the report and its parameters were built on the session that belongs to it.
void TestScsReportDlgKassir::cleanup()
{
    // The runner and the file hook may hold lambdas that captured locals of the test that has just
    // ended. Left in place, a later call would reach variables that no longer exist.
    FlowDialogRunner() = {};
    FileDialogs().open = nullptr;
    FiscalMode() = false;
    if (sim)
        sim->Stop();
    sim.reset();
    FinFiscalServer() = {};
    SetSecretsKeyFolder(QString());
    // Parameters go before the report, since they were built with a pointer to it.
    params.reset();
    report.reset();
    dropEnv();
}

// Starts the simulator under the number SIM0001, the one KassirRows gives to the rests, the
// operations and report 500, and then switches fiscal mode on. A failing QVERIFY here marks the
// test as failed but leaves only this helper, so the caller still goes on to its next line.
void TestScsReportDlgKassir::startRegistrar()
{
    sim = std::make_unique<TFiscalSimulator>();
    sim->SetNumber(QStringLiteral("SIM0001"));
    QVERIFY(sim->Start());
    // The port is asked from the simulator after Start and not fixed in the test.
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), sim->Port()};
    FiscalMode() = true;
}

// Puts the administrator into the group FRADMINISTRATORS, which is what makes btCloseFr appear in
// fiscal mode. The rows are committed before the user is loaded again and logged in.
void TestScsReportDlgKassir::makeFrAdministrator()
{
    exec(QStringLiteral("INSERT INTO user_groups (group_id, name, ftype, description, can_change_pass) "
                        "VALUES (9990, 'FRADMINISTRATORS', '1', 'Администраторы ФР', 0)"));
    exec(QStringLiteral("INSERT INTO user_group_members (id, group_id, member_id) VALUES (9990, 9990, %1)")
             .arg(IDToStr(env->admin()->GetID())));
    session()->Commit();
    // a fresh object of the user, so that its groups are read again
    auto *user = new TpdUserGroup(session());
    user->Load(env->admin()->GetID());
    env->loginAs(user);
}

// Follows the steps of opening a report: the document, the parameters with the mode, the form
// created through its meta object, the details, the window. It returns null when the form is not a
// TForm or the window is not exposed in time, so each caller checks the result first. A second
// call replaces report and params, so an earlier dialog must be gone by then.
template<class TForm>
std::unique_ptr<TForm> TestScsReportDlgKassir::openAs(int mode, TpdScsReportKassir *given)
{
    if (given) {
        report.reset(given);
    } else {
        report = std::make_unique<TpdScsReportKassir>(session());
        report->Load(TObjectID::fromInt(Report));
    }
    params = std::make_unique<TParamsEdit>(report.get(), mode, session());
    std::unique_ptr<TForm> form(
        qobject_cast<TForm *>(TFormBaseDB::CreateWithParams(&TForm::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    if (!form)
        return nullptr;
    // The details are loaded before the window is shown, so the controls and lines are already
    // settled when a test looks at them.
    form->LoadDetails();
    form->AfterLoadDetails();
    // Whatever the loading steps marked as changed is forgotten here, so an edited or viewed
    // report counts as modified only through what the test does next. A new report keeps the state
    // the form gave it.
    if (mode == TParamsEdit::mdEdit || mode == TParamsEdit::mdView)
        form->WorkingCopy()->SetModified(false);
    form->resize(1400, 640);
    form->show();
    form->activateWindow();
    // Real mouse and key events and the isVisible checks need a window that is on screen, so the
    // dialog is not handed over before that.
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// Has to be called before the click that opens the first window. With {"close", "yes"} the first
// window takes "close", the handler is armed again because "yes" is left, and the second window
// takes "yes" with nothing armed after it.
void TestScsReportDlgKassir::answerInTurn(const QStringList &answers)
{
    // The handler runs after this function has returned, from inside the event loop of the modal
    // window. The list of answers and the handler itself are therefore shared objects and not
    // locals.
    auto left = std::make_shared<QStringList>(answers);
    auto answer = std::make_shared<std::function<void(QWidget *)>>();
    *answer = [this, left, answer](QWidget *modal) {
        // Without an answer left, the window is treated as "close", which presses No in a message
        // box.
        const QString next = left->isEmpty() ? QStringLiteral("close") : left->takeFirst();
        // The next handler is armed before this window is answered, so it is already waiting when
        // the dialog's code goes on and opens another one.
        if (!left->isEmpty())
            answerModal(*answer);
        if (QMessageBox *b = box(modal)) {
            asked << b->windowTitle() + u'|' + b->text();
            // Only "yes" presses Yes; any other answer presses No. The message box must offer both
            // buttons, because button() gives null for one that is not there.
            b->button(next == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (auto *message = qobject_cast<TFormBaseMessage *>(modal)) {
            restsText = message->mText()->toPlainText();
            asked << message->windowTitle();
            message->close();
        } else if (auto *lineEdit = modal->findChild<QLineEdit *>()) {
            asked << modal->windowTitle();
            // The prefix is 7 characters long: "reason:Сбой" leaves "Сбой" and a bare "reason:"
            // leaves an empty text. The prefix is not checked, so a short answer such as "yes"
            // reaching this window also ends up as an empty reason.
            lineEdit->setText(next.mid(7)); // "reason:" and the reason
            if (auto *form = qobject_cast<TFormBaseDB *>(modal))
                form->btnOk()->click();
        } else {
            // A window of an unknown kind is closed without a trace in asked, so comparing the
            // whole list does not reveal it.
            modal->close();
        }
    };
    // An empty list arms nothing. The Z report rows that are refused before any window opens use
    // this.
    if (!answers.isEmpty())
        answerModal(*answer);
}

// --- opening and saving --------------------------------------------------------------------------------

void TestScsReportDlgKassir::aNewReportTakesItsNumberFromTheNumerator_data()
{
    // The draw adds 1 to the stored value: 7 gives 8, and -1 gives 0, which is not accepted as a
    // number and ends in the refusal of the third row.
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("named");
    QTest::addColumn<double>("num");
    QTest::addColumn<QString>("failure");
    QTest::newRow("next value") << 7 << true << 8.0 << QString();
    QTest::newRow("no numerator") << 7 << false << 0.0 << QStringLiteral("Не задан нумератор для отчета кассира.");
    QTest::newRow("zero drawn") << -1 << true << 0.0 << QStringLiteral("Номер из нумератора не присвоился");
}

void TestScsReportDlgKassir::aNewReportTakesItsNumberFromTheNumerator()
{
    QFETCH(int, stored);
    QFETCH(bool, named);
    QFETCH(double, num);
    QFETCH(QString, failure);
    exec(QStringLiteral("update sequences set fvalue = %1 where id = 9550").arg(stored));
    if (!named) {
        // A numerator object that was never loaded takes the place of the one set in init, which
        // the program reports as no numerator given.
        std::unique_ptr<TpdSequences> none(new TpdSequences(session()));
        SetScsKassirNumSequence(session(), none.get());
    }
    session()->Commit();
    // The new report only knows its process 9550. Its number, code, dates and cashier are filled
    // in while the dialog opens, and that is what the test looks at. The fixture owns the object
    // as soon as open() gets it.
    auto *fresh = new TpdScsReportKassir(session());
    fresh->SetFlowProcessInID(TObjectID::fromInt(9550));
    std::unique_ptr<TFormScsReportDlgKassir> dlg;
    // Opening is wrapped because two rows expect it to fail. The text is empty when it succeeds;
    // after a failure dlg stays null, so those rows end before the dialog is used.
    const QString failed = failureText([&] { dlg = open(TParamsEdit::mdInsert, fresh); });
    QCOMPARE(failed, failure);
    if (!failure.isEmpty())
        return;
    QVERIFY(dlg);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_new"));
    QCOMPARE(dlg->KassirReport()->Num(), num);
    // The dialog also remembers the number it drew, separately from the one in the report;
    // cancelling has to know what to give back.
    QCOMPARE(dlg->DrawnNumber(), num);
    // the header of the cashier's report of 04.03.2024: its code, the day, the cashier
    QCOMPARE(dlg->KassirReport()->KodAvia(), QStringLiteral("B2"));
    QCOMPARE(dlg->KassirReport()->DatBegin().toDate(), QDate(2024, 3, 5));
    QCOMPARE(dlg->KassirReport()->DatEnd().toDate(), QDate(2024, 3, 5));
    QCOMPARE(dlg->KassirReport()->MolID().toInt(), Mol);
    // stored (in the dialog's transaction) with that number
    TpdScsReportKassir saved(session());
    saved.Load(dlg->KassirReport()->GetID());
    QCOMPARE(saved.Num(), num);
}

void TestScsReportDlgKassir::aCancelledNewReportGivesItsNumberBack_data()
{
    // Opening moves the counter from 7 to 8. Cancelled alone, it goes back to 7. If another report
    // has drawn 9 in the meantime, the counter stays at 9 and number 8 is lost, because stepping
    // back would hand out 9 twice.
    QTest::addColumn<bool>("otherDraws");
    QTest::addColumn<int>("after");
    QTest::newRow("alone") << false << 7;
    QTest::newRow("another report drew meanwhile") << true << 9;
}

void TestScsReportDlgKassir::aCancelledNewReportGivesItsNumberBack()
{
    QFETCH(bool, otherDraws);
    QFETCH(int, after);
    auto *fresh = new TpdScsReportKassir(session());
    fresh->SetFlowProcessInID(TObjectID::fromInt(9550));
    auto dlg = open(TParamsEdit::mdInsert, fresh);
    QVERIFY(dlg);
    // Shows that the number is taken at opening and is visible outside the dialog before anything
    // is saved.
    QCOMPARE(plain(QStringLiteral("select fvalue from sequences where id = 9550")).toInt(), 8);
    // The check does the drawing itself: a second connection takes the next value, 9, while the
    // dialog still holds 8.
    if (otherDraws)
        QCOMPARE(second()->GetGeneratorValue(QStringLiteral("NKASSIR"), 1).toInt(), 9);
    // Armed before Escape is pressed. Whatever window comes up is answered so that the new report
    // is not kept: No in a message box, anything else closed.
    answerModal([](QWidget *modal) {
        if (QMessageBox *b = box(modal))
            b->button(QMessageBox::No)->click();
        else
            modal->close();
    }, 500);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(plain(QStringLiteral("select fvalue from sequences where id = 9550")).toInt(), after);
}

void TestScsReportDlgKassir::theHeadIsValidated_data()
{
    // The change is SQL run before opening, and an empty one leaves KassirRows as they are. An
    // empty message means that OK must store the report and close the dialog.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("one report that day") << QString() << QString();
    QTest::newRow("no cashier") << QStringLiteral("update scs_report_to_airline set mol_id = null where scs_report_to_airline_id = 500")
                                << QStringLiteral("Шапка отчета заполнена некорректно");
    // The other report is dated 18:00 while report 500 is dated midnight, so the clash has to be
    // found by the day and not by equal timestamps.
    QTest::newRow("a second report that day")
        << QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, mol_id, num, dat_begin, "
                          "dat_end, in_report, flow_process_in_id) VALUES (501, 9884, 9502, 6, '2024-03-05 18:00:00', "
                          "'2024-03-05 18:00:00', 0, 9550)")
        << QStringLiteral("Отчет на 05.03.2024 уже существует.");
    // A report of the same day whose mol_id is NULL does not count against this cashier, so the
    // day alone is not enough for a clash.
    QTest::newRow("another cashier's report that day")
        << QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, mol_id, num, dat_begin, "
                          "dat_end, in_report, flow_process_in_id) VALUES (501, 9884, NULL, 6, '2024-03-05', "
                          "'2024-03-05', 0, 9550)")
        << QString();
    // 23:59 is one minute before the day of report 500 begins, so this row catches a day check
    // with a wrong lower bound.
    QTest::newRow("her report of the day before") << QStringLiteral("update scs_report_to_airline set dat_begin = '2024-03-04 23:59:00' where scs_report_to_airline_id = 499")
                                                  << QString();
}

void TestScsReportDlgKassir::theHeadIsValidated()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    if (!change.isEmpty())
        exec(change);
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // Messages from opening are dropped, so that only those raised by the OK button are compared.
    env->clearMessages();
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_validate_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    if (message.isEmpty()) {
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        // The dialog is judged by its result on success, and by still being open with exactly one
        // message on refusal.
        QCOMPARE(dlg->result(), int(TFormBase::mrOk));
    } else {
        QCOMPARE(env->messages(), QStringList {message});
        QVERIFY(dlg->isVisible());
    }
}

// --- the controls --------------------------------------------------------------------------------------

void TestScsReportDlgKassir::theControlsFollowTheModeAndTheSettings_data()
{
    // The expected string has two parts divided by a bar: the object names of the visible controls
    // in the order the test walks them, then the letters of the usable registrar buttons, X, Z and
    // E.
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<bool>("useKassa");
    QTest::addColumn<bool>("frAdmin");
    QTest::addColumn<bool>("view");
    QTest::addColumn<QString>("pko");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("shown");
    const QString lines = QStringLiteral("btSale,btRefund,btAnn,btRest");
    // Ends with a comma because it is always followed by the line buttons; the rows glue the parts
    // together.
    const QString cash = QStringLiteral("btOut,btIn,btInc,btOther,");
    // The user is a registrar administrator here, yet btCloseFr is missing: outside fiscal mode
    // the rights alone do not show it.
    QTest::newRow("fiscal mode off") << false << false << true << false << "77" << false << cash + lines + ",btPKO|X,Z";
    QTest::newRow("fiscal mode") << true << false << false << false << "77" << false
                                 << "gbFiscalRegister," + cash + lines + ",btPKO|X,Z";
    QTest::newRow("registrar administrator") << true << false << true << false << "77" << false
                                             << "gbFiscalRegister,btCloseFr," + cash + lines + ",btPKO|X,Z,E";
    // With the cash desk in use both the registrar group and the four cash buttons disappear, even
    // for a registrar administrator in fiscal mode.
    QTest::newRow("cash desk in use") << true << true << true << false << "77" << false << lines + ",btPKO|X,Z";
    QTest::newRow("view mode") << true << false << true << true << "77" << false << "gbFiscalRegister,btCloseFr,btPKO|";
    QTest::newRow("no incoming order process") << true << false << false << false << "0" << false
                                               << "gbFiscalRegister," + cash + lines + "|X,Z";
    // A set fr_dat hides the cash and line buttons and disables X, Z and the emergency close just
    // as view mode does, but btCloseFr itself remains visible.
    QTest::newRow("shift closed") << true << false << true << false << "77" << true << "gbFiscalRegister,btCloseFr,btPKO|";
    QTest::newRow("shift closed, fiscal mode off") << false << false << false << false << "77" << true << "btPKO|";
}

void TestScsReportDlgKassir::theControlsFollowTheModeAndTheSettings()
{
    QFETCH(bool, fiscal);
    QFETCH(bool, useKassa);
    QFETCH(bool, frAdmin);
    QFETCH(bool, view);
    QFETCH(QString, pko);
    QFETCH(bool, closed);
    QFETCH(QString, shown);
    // The user, the settings, the closed shift and fiscal mode are all in place before the dialog
    // opens, since the test compares the state right after opening and changes nothing later.
    if (frAdmin)
        makeFrAdministrator();
    SetScsUseKassa(session(), useKassa);
    ScsWriteText(session(), {"FLOW_PKO", ScsScope::Global}, pko);
    if (closed)
        exec(QStringLiteral("update scs_report_to_airline set fr_dat = '2024-03-05 20:00:00' where scs_report_to_airline_id = 500"));
    session()->Commit();
    FiscalMode() = fiscal;
    auto dlg = open(view ? TParamsEdit::mdView : TParamsEdit::mdEdit);
    QVERIFY(dlg);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_controls_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').replace(u',', u'_'));
    QStringList seen;
    // The order of this list has to match the order of names in the data rows. btRKO, btnIncRub,
    // btShot and btCopy are in it although no row names them, which checks that they stay hidden
    // in all these cases.
    for (QWidget *w : QList<QWidget *> {dlg->gbFiscalRegister, dlg->btCloseFr, dlg->btOut, dlg->btIn, dlg->btInc,
                                        dlg->btOther, dlg->btSale, dlg->btRefund, dlg->btAnn, dlg->btRest, dlg->btPKO,
                                        dlg->btRKO, dlg->btnIncRub, dlg->btShot, dlg->btCopy})
        if (w->isVisible())
            seen << w->objectName();
    // X and Z are judged by isEnabled alone. In the row with fiscal mode off they count as enabled
    // although their group is hidden, because hiding a parent does not disable its children.
    QStringList enabled;
    if (dlg->btCheckPrintX->isEnabled())
        enabled << QStringLiteral("X");
    if (dlg->btCheckPrint->isEnabled())
        enabled << QStringLiteral("Z");
    // For E the button must also be visible, because it may be hidden from a user without being
    // disabled.
    if (dlg->btCloseFr->isEnabled() && dlg->btCloseFr->isVisible())
        enabled << QStringLiteral("E");
    QCOMPARE(seen.join(u',') + u'|' + enabled.join(u','), shown);
}

// The controls test shows that such a report hides its line buttons. The delete command is a
// separate way in, and this test shows that it still works when the shift is closed but fiscal
// mode is off.
void TestScsReportDlgKassir::aClosedReportOutsideFiscalModeKeepsItsLinesEditable()
{
    exec(QStringLiteral("update scs_report_to_airline set fr_dat = '2024-03-05 20:00:00' where scs_report_to_airline_id = 500"));
    // Number 0 makes the line an unnumbered one, which keeps the rule about numbered lines, tested
    // further down, out of this case.
    exec(QStringLiteral("update scs_sale set num = 0, sabre_num = '0' where scs_sale_id = 9601"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QCOMPARE(dlg->LineCount(), 1);
    answerInTurn({QStringLiteral("yes")});
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 9601")).toInt(), 0);
}

void TestScsReportDlgKassir::theEnglishCaptions()
{
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    const int locale = CurrentLocale();
    CurrentLocale() = 1033;
    dlg->Localize();
    // The locale is put back before the first comparison, because a failing QCOMPARE leaves the
    // function at once and would pass the English locale on to the following tests. The captions
    // already set on the dialog stay English.
    CurrentLocale() = locale;
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_english"));
    QCOMPARE(dlg->btAnn->text(), QStringLiteral("Cancel"));
    QCOMPARE(dlg->pmAnn->text(), QStringLiteral("Cancel"));
    QCOMPARE(dlg->btOut->text(), QStringLiteral("Cash withdrawal"));
    QCOMPARE(dlg->btIn->text(), QStringLiteral("Cash addition"));
    QCOMPARE(dlg->btInc->text(), QStringLiteral("Encashment"));
    QCOMPARE(dlg->btOther->text(), QStringLiteral("Other"));
    QCOMPARE(dlg->btnIncRub->text(), QStringLiteral("Encashment (rub)"));
    QCOMPARE(dlg->btCopy->text(), QStringLiteral("Copy"));
    QCOMPARE(dlg->btSale->text(), QStringLiteral("Sale"));
    QCOMPARE(dlg->btRefund->text(), QStringLiteral("Refund"));
    QCOMPARE(dlg->btCreateSpravkaDoc->text(), QStringLiteral("Refund doc"));
    QCOMPARE(dlg->btRest->text(), QStringLiteral("Rest"));
    QCOMPARE(dlg->btShot->text(), QStringLiteral("Simple adding"));
    QCOMPARE(dlg->btLog->text(), QStringLiteral("Log"));
}

// --- cash and rests ------------------------------------------------------------------------------------

void TestScsReportDlgKassir::aCashWithdrawalIsADocumentOfThisReport()
{
    // the document's own dialog, as its user fills it: 30 USD paid out in cash
    FlowDialogRunner() = [this](TFlowDialogRequest &request) {
        // A document of another class is left untouched and answered with 2; the filled and saved
        // one is answered with 1.
        auto *sale = qobject_cast<TpdSale *>(request.Document);
        if (!sale)
            return 2;
        sale->SetCurFareID(TObjectID::fromInt(9881));
        sale->SetPsumTotal(30);
        // The sale is saved before the payment is inserted, because the payment row refers to it
        // by its id.
        sale->Save();
        exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, "
                            "psum_fare, kurs, course) VALUES (9701, %1, 9883, 9881, 30, 30, 1, 1)")
                 .arg(IDToStr(sale->GetID())));
        return 1;
    };
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QTest::mouseClick(dlg->btOut, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_withdrawal"));
    // Counts the document only if it has the withdrawal process, the report and the cashier all at
    // once, so a withdrawal stored outside this report would not pass.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where flow_process_in_id = 9560 and "
                                  "scs_report_to_kassir_id = 500 and mol_id = 9502")).toInt(), 1);
    // The ticket from KassirRows and the new withdrawal. The open dialog has to show the second
    // line without being opened again.
    QCOMPARE(dlg->LineCount(), 2);
    // the turnover: 100 in by the ticket, 30 out by the withdrawal
    QCOMPARE(plain(QStringLiteral("select psum_curr_oborot_out from scs_money_kassir where "
                                  "scs_report_to_airline_id = 500 and currency_id = 9881")).toDouble(), 30.0);
    QCOMPARE(plain(QStringLiteral("select psum_curr_oborot_in from scs_money_kassir where "
                                  "scs_report_to_airline_id = 500 and currency_id = 9881")).toDouble(), 100.0);
    env->clearMessages();
    QTest::mouseClick(dlg->btRest, Qt::LeftButton);
    // USD starts from the 0 left by report 499, plus 100 by the ticket, minus 30 withdrawn, which
    // gives 70. EUR had no movement and keeps the 15 carried over.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("USD 70\r\nEUR 15\r\n")});
}

void TestScsReportDlgKassir::theFiscalRestsWindowShowsTheRegistrarsDay()
{
    // Fiscal mode is on but no registrar is started: the window takes its figures from the stored
    // rests and operations.
    FiscalMode() = true;
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    answerInTurn({QStringLiteral("close")});
    QTest::mouseClick(dlg->btFiscalRest, Qt::LeftButton);
    QCOMPARE(asked, QStringList {QStringLiteral("Остатки наличных денежных средств")});
    // Compared line by line with the empty lines included, so a lost or added blank line fails as
    // well. For BYN the figures are 0 at the start, 100 sold, 30 withdrawn and 70 at the end.
    QCOMPARE(restsText.split(u'\n'), RestsLines);
}

// --- X, Z and the emergency close --------------------------------------------------------------------

void TestScsReportDlgKassir::anXReportPrintsTheRestsAndLeavesTheReport()
{
    startRegistrar();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // Drops what opening the dialog may have sent, so the commands compared below come from the X
    // button.
    sim->ClearCommands();
    answerInTurn({QStringLiteral("close")});
    QTest::mouseClick(dlg->btCheckPrintX, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(asked, QStringList {QStringLiteral("Остатки наличных денежных средств")});
    QStringList printed;
    QStringList shift;
    for (const TFiscalCommandRecord &r : sim->Commands()) {
        // Command 2 carries a line of text as its first argument, and command 17 is the shift
        // report, sent once here with the single argument 0. The printed lines must be the same
        // ones the rests window shows.
        if (r.command == 2)
            printed << r.args.value(0);
        if (r.command == 17)
            shift << r.args.join(u'|');
    }
    QCOMPARE(printed, RestsLines);
    QCOMPARE(shift, QStringList {QStringLiteral("0")});
    // An X report closes nothing: the report keeps an empty fr_dat and the BYN rest is still 70.
    QVERIFY(reportValue(QStringLiteral("fr_dat")).isNull());
    QCOMPARE(plain(QStringLiteral("select PSumm from fiscal_Rest where fiscal_Rest_id = 9301")).toDouble(), 70.0);
}

void TestScsReportDlgKassir::aZReportChecksThenClosesTheShift_data()
{
    // The rows follow the order of the checks. The first two are refused before any window opens,
    // so they have no answers. The third shows the rests window and is refused after it. The last
    // two get as far as the question.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("checkRests");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("closed");
    const QString rests = QStringLiteral("close");
    QTest::newRow("a loaded sale") << QStringLiteral("update scs_sale set ticket_status = 0 where scs_sale_id = 9601") << false
                                   << QStringList() << QStringList {QStringLiteral("Не все билеты включены в отчёт!")} << false;
    QTest::newRow("a cash ticket without check")
        << QStringLiteral("update scs_pay set num_check = null where scs_pay_id = 9601") << false << QStringList()
        << QStringList {QStringLiteral("Нет чека по билетам\r2105551234\r")} << false;
    // The BYN rest is 70 in this row and in the two after it. It stops the closing only here,
    // where the setting for checking the rests is on.
    QTest::newRow("rests not zero")
        << QString() << true << QStringList {rests} << QStringList {QStringLiteral("Остатки наличных денежных средств не равны 0!")} << false;
    QTest::newRow("no") << QString() << false << QStringList {rests, QStringLiteral("no")} << QStringList() << false;
    QTest::newRow("yes") << QString() << false << QStringList {rests, QStringLiteral("yes")} << QStringList() << true;
}

void TestScsReportDlgKassir::aZReportChecksThenClosesTheShift()
{
    QFETCH(QString, change);
    QFETCH(bool, checkRests);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, closed);
    // the ticket's payment is one of a fiscal check
    exec(QStringLiteral("update scs_type_pay set type_kassa_check = 1 where scs_type_pay_id = 9883"));
    if (!change.isEmpty())
        exec(change);
    // Written in both cases, "True" or an empty text, so the row decides and not a value left from
    // elsewhere.
    ScsWriteText(session(), {"SCS_CHECK_MONEY_REST", ScsScope::Global}, checkRests ? QStringLiteral("True") : QString());
    session()->Commit();
    startRegistrar();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    sim->ClearCommands();
    // With an empty list nothing waits for a window, which fits the rows refused straight away.
    answerInTurn(answers);
    QTest::mouseClick(dlg->btCheckPrint, Qt::LeftButton);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_z_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QCOMPARE(env->messages(), messages);
    // Entry 0 is the rests window and entry 1 the question. value() gives an empty string when the
    // question never came, so the comparison fails instead of reading past the end.
    if (answers.contains(QStringLiteral("yes")) || answers.contains(QStringLiteral("no")))
        QCOMPARE(asked.value(1), QStringLiteral("Вопрос|Будет закрыта смена. Вы уверены?"));
    // Command 17 must reach the registrar exactly in the row that closes the shift; a refusal or a
    // No must stop before it.
    bool z = false;
    for (const TFiscalCommandRecord &r : sim->Commands())
        z = z || r.command == 17;
    QCOMPARE(z, closed);
    QCOMPARE(!reportValue(QStringLiteral("fr_dat")).isNull(), closed);
    if (closed) {
        QCOMPARE(reportValue(QStringLiteral("fr_num")).toString(), QStringLiteral("SIM0001"));
        // The absolute values are summed so that a positive and a negative rest cannot cancel out
        // and look like zero.
        QCOMPARE(plain(QStringLiteral("select sum(abs(PSumm)) from fiscal_Rest where register_num = 'SIM0001'")).toDouble(), 0.0);
        // Both rests of the registrar, BYN and USD, are tied to the report, including the USD one
        // that was zero already.
        QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_Rest where register_num = 'SIM0001' and scs_report_id = 500")).toInt(), 2);
        // The same open dialog has to switch to its closed state right after the Z report.
        QVERIFY(!dlg->btSale->isVisible());
        QVERIFY(!dlg->btCheckPrint->isEnabled());
    } else {
        QCOMPARE(plain(QStringLiteral("select PSumm from fiscal_Rest where fiscal_Rest_id = 9301")).toDouble(), 70.0);
    }
}

void TestScsReportDlgKassir::aZReportRefusedByTheRegistrarCanBeRepeated()
{
    // The stored registrar number is removed so that finding SIM0001 later proves that this
    // attempt wrote it.
    exec(QStringLiteral("update scs_report_to_airline set fr_num = null where scs_report_to_airline_id = 500"));
    session()->Commit();
    startRegistrar();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // Makes the simulator answer command 17 with the error -308. The second attempt below succeeds
    // without lifting this, so the refusal holds for one command.
    sim->Refuse(17, -308);
    answerInTurn({QStringLiteral("close"), QStringLiteral("yes")});
    QTest::mouseClick(dlg->btCheckPrint, Qt::LeftButton);
    QCOMPARE(env->messages().size(), 1);
    // Only the end of the message is compared; the wording before the error code is left open.
    QVERIFY2(env->messages().first().endsWith(QStringLiteral(". Код ошибки -308")), qPrintable(env->messages().first()));
    // After the refusal the report keeps the number of the registrar but no closing date, and the
    // rest stays 70. That leaves the shift open, so the same button can be pressed again.
    QCOMPARE(reportValue(QStringLiteral("fr_num")).toString(), QStringLiteral("SIM0001"));
    QVERIFY(reportValue(QStringLiteral("fr_dat")).isNull());
    QCOMPARE(plain(QStringLiteral("select PSumm from fiscal_Rest where fiscal_Rest_id = 9301")).toDouble(), 70.0);
    QVERIFY(dlg->btCheckPrint->isEnabled());
    QVERIFY(dlg->btSale->isVisible());
    // the second time the registrar takes it
    env->clearMessages();
    // The first pair of answers has been used up, so the second attempt, which shows the rests and
    // asks again, needs its own.
    answerInTurn({QStringLiteral("close"), QStringLiteral("yes")});
    QTest::mouseClick(dlg->btCheckPrint, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(!reportValue(QStringLiteral("fr_dat")).isNull());
    QCOMPARE(plain(QStringLiteral("select PSumm from fiscal_Rest where fiscal_Rest_id = 9301")).toDouble(), 0.0);
}

void TestScsReportDlgKassir::theEmergencyCloseWorksOnlyArmed()
{
    // The rights come first: the dialog must be opened by a registrar administrator for btCloseFr
    // to be visible.
    makeFrAdministrator();
    startRegistrar();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // From here on the list must stay empty until the end of the test, which is how the test shows
    // that the registrar is never contacted.
    sim->ClearCommands();
    QVERIFY(dlg->btCloseFr->isVisible());
    QCOMPARE(dlg->btCloseFr->text(), QStringLiteral("Аварийное закрытие"));
    // unarmed: a click does nothing, no dialog opens
    QTest::mouseClick(dlg->btCloseFr, Qt::LeftButton);
    QVERIFY(reportValue(QStringLiteral("fr_dat")).isNull());
    // a right click arms it after the warning
    answerInTurn({QStringLiteral("yes")});
    QTest::mouseClick(dlg->btCloseFr, Qt::RightButton);
    QCOMPARE(asked.value(0), QStringLiteral("Предупреждение|Активировать кнопку аварийного закрытия смены? Вы уверены?"));
    // Besides the flag, the caption changes, so the user can see that the next left click is the
    // real one.
    QVERIFY(dlg->EmergencyArmed());
    QCOMPARE(dlg->btCloseFr->text(), QStringLiteral("Закрыть смену аварийно"));
    // an empty reason: nothing
    answerInTurn({QStringLiteral("reason:")});
    // The empty reason closes nothing and does not disarm the button: the next left click asks for
    // a reason again without another right click.
    QTest::mouseClick(dlg->btCloseFr, Qt::LeftButton);
    QCOMPARE(asked.value(1), QStringLiteral("Укажите причину"));
    QVERIFY(reportValue(QStringLiteral("fr_dat")).isNull());
    // a reason: the shift closed in the database only
    answerInTurn({QStringLiteral("reason:Сбой")});
    QTest::mouseClick(dlg->btCloseFr, Qt::LeftButton);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_emergency"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(!reportValue(QStringLiteral("fr_dat")).isNull());
    // The pattern is open at the front only, so the log entry has to end with the typed reason.
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log where doc_id = 500 and info like ?"),
                   {QStringLiteral("%-801 Аварийное закрытие смены. Сбой")}).toInt(), 1);
    // Unlike a Z report, the emergency close leaves the money at 70; the rests are only marked
    // with the report and a closing date, in both currencies.
    QCOMPARE(plain(QStringLiteral("select PSumm from fiscal_Rest where fiscal_Rest_id = 9301")).toDouble(), 70.0);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_Rest where scs_report_id = 500 and fr_dat is not null")).toInt(), 2);
    QVERIFY(sim->Commands().isEmpty());
    QVERIFY(!dlg->btCloseFr->isEnabled());
    QVERIFY(!dlg->btSale->isVisible());
}

// --- lines ---------------------------------------------------------------------------------------------

void TestScsReportDlgKassir::annulmentAsksItsQuestion_data()
{
    // The sale has the same number in num and sabre_num, so the question for a blank shows
    // 2105551234 twice, once as the blank and once as the ticket.
    QTest::addColumn<int>("eTicket");
    QTest::addColumn<QString>("question");
    QTest::newRow("e-ticket") << 1 << QStringLiteral("Предупреждение|Вы действительно хотите аннулировать билет 2105551234?");
    QTest::newRow("blank") << 0
                           << QStringLiteral("Предупреждение|Вы действительно хотите аннулировать билет\r\nс номером БСО "
                                             "2105551234 и номером билета 2105551234?");
}

void TestScsReportDlgKassir::annulmentAsksItsQuestion()
{
    QFETCH(int, eTicket);
    QFETCH(QString, question);
    exec(QStringLiteral("update scs_sale set e_ticket = %1 where scs_sale_id = 9601").arg(eTicket));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    answerInTurn({QStringLiteral("no")});
    // The menu action is triggered directly, without opening the context menu.
    dlg->pmAnn->trigger();
    QCOMPARE(asked, QStringList {question});
    // An annulment would add a sale with operation 9863, so none may exist after No.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9863")).toInt(), 0);
}

void TestScsReportDlgKassir::aFailingAnnulmentRollsEverythingBack()
{
    // two lines selected: the first one annuls, the second one is of another day and refuses
    exec(QStringLiteral("update scs_pay set num_check = null where scs_pay_id = 9601"));
    // The second ticket has the next number and the date 04.03.2024, one day before the working
    // date, which is the reason it is refused.
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, "
                        "cur_fare_id, dat, pdr_id, org_id, e_ticket, ticket_status, scs_report_to_kassir_id, mol_id, "
                        "owner) VALUES (9602, 1, '555', 2105551235, '2105551235', 9861, 9881, '2024-03-04 10:00:00', "
                        "9501, 9884, 1, 6, 500, 9502, 'ADMIN')"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QCOMPARE(dlg->LineCount(), 2);
    QAction *multi = dlg->MenuItem(QStringLiteral("pmMultiSelect"));
    QVERIFY(multi);
    // The item is a toggle: triggering it when it is already checked would switch multiple
    // selection off.
    if (!multi->isChecked())
        multi->trigger();
    dlg->cxGrid()->selectAll();
    answerInTurn({QStringLiteral("yes")});
    dlg->pmAnn->trigger();
    // One question covers the whole selection, so a single answer is enough for two tickets.
    QCOMPARE(asked, QStringList {QStringLiteral("Предупреждение|Вы действительно хотите аннулировать выделенные билеты?")});
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Дата билета 2105551235 не совпадает с рабочей датой.")});
    // The first ticket could be annulled by itself. That no annulment line is left shows that the
    // refusal of the second one undid the first as well.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9863")).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_sale_id in (9601, 9602)")).toInt(), 2);
}

void TestScsReportDlgKassir::aNumberedLineIsOnlyDeletedByAnAdministrator()
{
    // The permission to delete sales is on, so the refusal below can come only from the line
    // having a number and the user not being an administrator.
    ScsSet<ScsFlag>(session(), {"CAN_DELETE_SALE", ScsScope::Global}, true);
    session()->Commit();
    env->loginAs(env->user());
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // no question: the command refuses silently
    answerInTurn({QStringLiteral("yes")});
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    // The "yes" was queued on purpose: had the question appeared, it would have been recorded and
    // the line deleted, and both checks would notice.
    QVERIFY(asked.isEmpty());
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 9601")).toInt(), 1);
    dlg->close();
    // Destroyed before the second open(), which replaces the report and the parameters this form
    // points to.
    dlg.reset();
    // the administrator deletes it after the question
    env->loginAs(env->admin());
    auto admin = open(TParamsEdit::mdEdit);
    QVERIFY(admin);
    answerInTurn({QStringLiteral("yes")});
    admin->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 9601")).toInt(), 0);
}

void TestScsReportDlgKassir::clearingACheckIsTheAdministratorsOnly()
{
    // a user outside ADMINISTRATORS reaching the command (a shortcut, a menu shown by mistake)
    env->loginAs(env->user());
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // The item is hidden from this user, but triggering the action still reaches its handler, so
    // the handler has to check the rights itself.
    QVERIFY(!dlg->pmDelCheck->isVisible());
    dlg->pmDelCheck->trigger();
    QCOMPARE(plain(QStringLiteral("select num_check from scs_pay where scs_pay_id = 9601")).toInt(), 1);
    dlg->close();
    dlg.reset();
    env->loginAs(env->admin());
    auto admin = open(TParamsEdit::mdEdit);
    QVERIFY(admin);
    admin->pmDelCheck->trigger();
    // The same command run by an administrator empties the receipt number of the payment, which
    // was 1.
    QVERIFY(plain(QStringLiteral("select num_check from scs_pay where scs_pay_id = 9601")).isNull());
    // "Пересчет такс" asks and changes nothing
    answerInTurn({QStringLiteral("yes")});
    admin->pmRecalcTax->trigger();
    QCOMPARE(asked, QStringList {QStringLiteral("Предупреждение|Вы действительно хотите пересчитать таксы в выделенных билетах?")});
}

// --- the side commands ---------------------------------------------------------------------------------

void TestScsReportDlgKassir::theSideCommandsAreReachedFromTheDialog()
{
    // the line is a refund; the incoming order names a process that is not there; the card
    // numbers' menu item is the user's
    exec(QStringLiteral("update scs_sale set type_operation_id = 9862 where scs_sale_id = 9601"));
    // A process number other than "0" is enough to show btPKO; that no process 77 exists comes out
    // only when the button is clicked.
    ScsWriteText(session(), {"FLOW_PKO", ScsScope::Global}, QStringLiteral("77"));
    ScsWriteText(session(), {"SCS_PAY_TO_REPORT_INET", ScsScope::User}, QStringLiteral("-1"));
    session()->Commit();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("assist.txt"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("no header of a gateway\r\n1;2;3\r\n");
    // Closed so that the text is on disk before the dialog reads the file.
    out.close();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QVERIFY(dlg->btPKO->isVisible());
    QVERIFY(dlg->pmLoadAssist->isVisible());
    QVERIFY(dlg->ListSetLines()->isVisible());
    QTest::mouseClick(dlg->btCreateSpravkaDoc, Qt::LeftButton);
    QTest::mouseClick(dlg->btPKO, Qt::LeftButton);
    // the program's open dialog, answered with the file
    QString filter;
    // The parameter is the filter text the dialog passes and hides the member of the same name.
    // The lambda refers to locals of this test, which is why cleanup clears the hook.
    FileDialogs().open = [&](const QString &asked) {
        filter = asked;
        return file;
    };
    dlg->pmLoadAssist->trigger();
    QCOMPARE(filter, QStringLiteral("Файлы assistant (*.txt)"));
    // The messages stand in the order of the commands: the refund document, the incoming order,
    // the file whose first line is not a known header.
    QCOMPARE(env->messages(), (QStringList {QStringLiteral("Не указан Б/П для справки на возврат"),
                                            // the order's process 77 is not there: the flow's refusal
                                            QStringLiteral("Некорректный ПД класс - "),
                                            QStringLiteral("Неподдерживаемый формат файла!")}));
}

// --- the way in ----------------------------------------------------------------------------------------

void TestScsReportDlgKassir::aCashierReportOpensFromTheListOfItsNode()
{
    // the node of the cashier reports with the report process under it, as in the demo tree
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Отчеты кассира"), 10104,
                                 QStringLiteral("TFormScsReport"), QStringLiteral("scs_.bpl"));
    // The tree is read again so that the new node is part of it before the process is tied to the
    // node and the list is opened.
    env->reloadTree();
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 10104 where id = 9550").arg(IDToStr(node->GetID())));
    session()->Commit();
    RegisterFlowOperationHooks();
    TParamsDBGrid listParams;
    listParams.TreeNode = node;
    std::unique_ptr<TFormScsReport> list(static_cast<TFormScsReport *>(
        TFormBaseDBGrid::CreateWithParams(&TFormScsReport::staticMetaObject, &listParams, QStringLiteral("DEF"))));
    QVERIFY(list);
    list->resize(1000, 420);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // Reports 499 and 500, which both belong to process 9550.
    QCOMPARE(list->RowCount(), 2);
    saveScreenshot(list.get(), QStringLiteral("scs_report_dlg_kassir_list"));
    // the report of 05.03.2024
    int row = -1;
    // The report is looked up by its id, so the order of the rows in the list does not matter. The
    // loop leaves the last row current, so the found one has to be selected again afterwards.
    for (int r = 0; r < list->RowCount(); ++r) {
        list->Dataset()->SetCurrentRow(r);
        if (TPDObject *doc = list->Dataset()->GetCurrentObject(); doc && doc->GetID() == TObjectID::fromInt(Report))
            row = r;
    }
    QVERIFY(row >= 0);
    list->Dataset()->SetCurrentRow(row);
    QString opened;
    // The starting values are all wrong ones: if the dialog never opens, the empty class name, the
    // number 0 and the visible group fail the checks.
    double num = 0;
    bool fiscalGroup = true;
    answerModal([&](QWidget *modal) {
        if (auto *dlg = qobject_cast<TFormScsReportDlgKassir *>(modal)) {
            opened = QLatin1String(dlg->metaObject()->className());
            num = dlg->KassirReport() ? dlg->KassirReport()->Num() : 0;
            fiscalGroup = dlg->gbFiscalRegister->isVisible();
            saveScreenshot(dlg, QStringLiteral("scs_report_dlg_kassir_from_list"));
            // Cancelled so that the edit command returns and report 500 stays unchanged.
            dlg->btnCancel()->click();
        } else {
            modal->close();
        }
    });
    // the list's edit command (a double click in the program's window)
    list->RunOperation(FlowOp::Edit, true);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(opened, QStringLiteral("TFormScsReportDlgKassir"));
    QCOMPARE(num, 5.0);
    // outside fiscal mode the registrar's group stays hidden
    QVERIFY(!fiscalGroup);
    list->close();
}

void TestScsReportDlgKassir::theBaseFormIsRegisteredAndHasNoRegistrar()
{
    const QStringList forms = FlowDlgFormDescriptions();
    QVERIFY(forms.contains(QStringLiteral("TFormScsReportDlgKassirBase=Базовая форма отчета кассира")));
    QVERIFY(forms.contains(QStringLiteral("TFormScsReportDlgKassir=Отчет кассира")));
    // Looking the form up by name must give the meta object of this very class, since forms are
    // created through it.
    QCOMPARE(FindFlowDlgForm(QStringLiteral("TFormScsReportDlgKassirBase"), true), &TFormScsReportDlgKassirBase::staticMetaObject);
    // Fiscal mode is on so that the missing registrar group is a property of the base form and not
    // of the mode.
    FiscalMode() = true;
    auto base = openAs<TFormScsReportDlgKassirBase>(TParamsEdit::mdEdit);
    QVERIFY(base);
    saveScreenshot(base.get(), QStringLiteral("scs_report_dlg_kassir_base"));
    // the cash documents and the lines, and no registrar group even in fiscal mode
    for (QPushButton *b : {base->btOut, base->btIn, base->btInc, base->btOther, base->btSale, base->btRefund, base->btAnn,
                           base->btRest, base->btCreateSpravkaDoc})
        QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
    // Searched by name in the widget tree, which proves that the controls were never created; a
    // check of isVisible would pass for hidden ones too.
    QVERIFY(!base->findChild<QGroupBox *>(QStringLiteral("gbFiscalRegister")));
    QVERIFY(!base->findChild<QPushButton *>(QStringLiteral("btCheckPrint")));
    QCOMPARE(base->LineCount(), 1);
    env->clearMessages();
    QTest::mouseClick(base->btRest, Qt::LeftButton);
    // the opening rests of the day before (0 USD, 15 EUR) and the ticket's 100 USD
    QCOMPARE(env->messages(), QStringList {QStringLiteral("USD 100\r\nEUR 15\r\n")});
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TestScsReportDlgKassir)
#include "tst_scs_report_dlg_kassir.moc"
