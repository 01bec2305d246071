// The cashier's money-operation dialogs on a real database, driven through their widgets: the
// pay type by process, the settings they need, the description and person choosers, the date of
// a new operation, the hand-over's person, "Чек" against the registrar simulator on 127.0.0.1
// with its question, and closing after the check. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_report_details_kassir.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>

#include <fiscal/windows/scs_sales_register.h>
#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include "scs_office_test_fixture.h"

#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>

#include <forms/base/localization_res.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// The currency of the operations here. addOperation writes it to both cur_fare_id of the sale and
// currency_id of its payment, so the two rows agree and the rate of 1 stored with the payment
// fits.
constexpr int Usd = 9902;
// The codes behind these ids are CA, CC and IN. The invoice row is inserted with type_kassa_check
// 0, which anOperationNeedingNoCheckCountsAsPrinted depends on; the card row has 2.
constexpr int PayCash = 9601, PayCard = 9602, PayInvoice = 9604;
// Id of the scs_report_to_airline row that init inserts for person 9501. Operations point to it
// through scs_report_to_kassir_id.
constexpr int Kassir = 9661;
// Deposit, withdrawal, hand-over; the six money processes and one that no setting names.
constexpr int ProcIn = 7101, ProcOut = 7102, ProcPass = 7103;
// The six money processes must stay consecutive and in the order of MoneyKeys, because init
// computes each setting's value as SaleCa + i. For example i = 4 gives 7115, the card refund, for
// FLOW_FR_MONEY_REFUND_CC.
constexpr int SaleCa = 7111, SaleCc = 7112, SaleIn = 7113, RefundCa = 7114, RefundCc = 7115, RefundIn = 7116, ProcOther = 7117;

// The order matters twice: init pairs the keys with the process ids by index, and
// theProcessSettingsAreCheckedInOrder expects the dialog to check them in just this sequence.
const char *const MoneyKeys[] = {"FLOW_FR_MONEY_SALE_CA",   "FLOW_FR_MONEY_SALE_CC",   "FLOW_FR_MONEY_SALE_IN",
                                 "FLOW_FR_MONEY_REFUND_CA", "FLOW_FR_MONEY_REFUND_CC", "FLOW_FR_MONEY_REFUND_IN"};

} // namespace

// One object runs all the tests, so the members below outlive a single test. init sets the
// handlers and their answers anew, and cleanup destroys the dialog with its data and undoes the
// registrations. A test normally stores a row with addOperation, shows it with open, drives the
// widgets, and then compares messages, the registrar's commands and the database rows.
class TestReportDetailsKassir : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestReportDetailsKassir() : FiscalWindowsFixture(QStringLiteral("report_details_kassir_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theRegistryHoldsTheFiveDialogs();
    void thePayTypeFollowsTheProcess_data();
    void thePayTypeFollowsTheProcess();
    void aRefusedSaveStoresNoPayment_data();
    void aRefusedSaveStoresNoPayment();
    void theProcessSettingsAreCheckedInOrder();
    void theChosenDescriptionGoesInFront();
    void aNewOperationTakesTheReportsStartDate();
    void theHandOverNeedsItsPerson();
    void theCheckNeedsAPerson();
    void noToTheCheckQuestionKeepsTheSavedValues();
    void aDepositCheckSendsAPositiveSumAndClosingCountsAsOk();
    void aPrintedOperationOffersTheCopyOnly();
    void anOperationNeedingNoCheckCountsAsPrinted();
    void theDemoProcessesNameTheirDialogs();
    void aWithdrawalSendsItsSumAsAWithdrawal();
    void aMoneyOperationPrintsTheSaleCheck();
    void aFailedPrintLeavesOnlyCancel();
    void englishCaptionsAreResourceTexts();

private:
    // A cashier operation of the process in the cashier report, in USD, with one payment line of
    // the pay type when payType is not 0; committed.
    void addOperation(int id, int process, double sum, int payType = 0, int numCheck = 0, int molId = 0);
    // The dialog of the class over the stored operation (or the given new one), shown.
    template <class Form>
    Form *open(int id, int mode = TParamsEdit::mdEdit, TpdSaleSP *fresh = nullptr);
    // Types the text over the edit's text, the focus staying in the edit.
    static void typeInto(QLineEdit *edit, const QString &text);
    // Types the text at the caret.
    static void typeKeys(QLineEdit *edit, const QString &text);
    // Tests that save with OK commit session() before reading through this. Tests that press the
    // check button read without a commit, so they also show that the dialog has stored its values
    // by itself.
    QVariant value(const QString &sql, const QVariantList &values = {}) { return plain(sql, values); }

    // The answer the installed yes/no handler gives; init sets it to true and a test clears it
    // before the click that raises the question.
    bool yes = true;
    // Each request made to the chooser, in order, so that a test can check which book was opened
    // and which key fields were asked for.
    QList<TNsiChoice> choices;
    // What the chooser returns. An invalid value means the user cancelled; otherwise its shape has
    // to follow KeyFields of the request: a plain string for "name", a list of id and name for
    // "id;name".
    QVariant chosen;
    TAskYesNoHandler previousAsk;
    TSelectFromNsiHandler previousChooser;
    // The order of these three members counts: C++ destroys them in reverse, so the dialog goes
    // before the parameters and the document it was built on. cleanup and open keep the same order
    // by hand.
    std::unique_ptr<TpdSaleSP> doc;
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TFormReportDetailsBaseKassir> dialog;
};

void TestReportDetailsKassir::init()
{
    // The rows go in from the referred to the referring: flow type 9802 before the outgoing
    // processes, sequence 8003 before process 7003. Type 9802 has kod 7, which makes 7102 and the
    // refunds outgoing. Only 7101, 7102 and 7103 name a form; the money processes have none, so
    // their tests pick the dialog class themselves.
    QVERIFY2(MakeScsOfficeFiscalEnv(
                 *this,
                 ScsOfficeRows::Agency + ScsOfficeRows::SecondCashier
                     + QList<const char *> {
                         "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9802, 'Расход', 7)",
                         "INSERT INTO sequences (id, name, fvalue) VALUES (8003, 'FINREP', 3)",
                         "INSERT INTO flow_process_in (id, kod, name) VALUES (7010, 'KAS', 'Отчет кассира')",
                         "INSERT INTO flow_process_in (id, kod, name, sequences_id) VALUES (7003, 'REP', 'Кассовые отчеты', 8003)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
                         "VALUES (7101, 'KIN', 'Внесение наличных', 9801, 'TpdSaleSP', 1, 'TFormReportDetailsBaseKassir')",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
                         "VALUES (7102, 'KOUT', 'Изъятие наличных', 9802, 'TpdSaleSP', 1, 'TFormReportDetailsBaseKassirMol')",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
                         "VALUES (7103, 'KPASS', 'Прием/передача', 9801, 'TpdSaleSP', 1, 'TFormReportDetailsBaseKassirMolPay')",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7111, 'SCA', 'Продажа CA', 9801, 'TpdSaleSP', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7112, 'SCC', 'Продажа CC', 9801, 'TpdSaleSP', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7113, 'SIN', 'Продажа IN', 9801, 'TpdSaleSP', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7114, 'RCA', 'Возврат CA', 9802, 'TpdSaleSP', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7115, 'RCC', 'Возврат CC', 9802, 'TpdSaleSP', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7116, 'RIN', 'Возврат IN', 9802, 'TpdSaleSP', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7117, 'OTH', 'Прочие', 9801, 'TpdSaleSP', 1)",
                         ScsOfficeRows::PayCash,
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9602, 'CC', 'CC', 2, 'Карта', 2)",
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
                         "VALUES (9604, 'IN', 'IN', 5, 'Счет', 0, 1)",
                         // the cashier report began two days before the work date
                         "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, in_report, kol_bso, dat_begin, dat_end, status, num) "
                         "VALUES (9661, 9501, 0, 0, CURRENT_DATE - 2, CURRENT_DATE, 1, 1)",
                     }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    // The same person owns the cashier report and is written as mol_id of each operation, so the
    // operations belong to the cashier who is working today.
    setCashierOfToday(9501);
    TDMSession *s = session();
    // 7010 is the process with kod KAS inserted above.
    SetConstValue(s, QStringLiteral("FLOW_KASSIR"), QStringLiteral("7010"));
    // Gives each key its process: i = 0 stores 7111 for FLOW_FR_MONEY_SALE_CA, and i = 5 stores
    // 7116 for FLOW_FR_MONEY_REFUND_IN. 7117 is left out on purpose, as the process that no
    // setting names.
    for (int i = 0; i < 6; ++i)
        SetConstValue(s, QLatin1String(MoneyKeys[i]), QString::number(SaleCa + i));
    SetScsAgencyAsCurrentOrg(s);
    s->Commit();
    QVERIFY(startRegistrar());
    // Done before the tests so that the simulator is ready to print; the tests then expect an
    // empty command list until a dialog really sends something.
    initialiseRegistrar();
    // the fiscal mode only where a test asks for it
    FiscalMode() = false;
    // From here messages collects what the dialogs tell the user. The question handler below
    // writes to the same list, so one comparison checks the texts, their number and their order.
    captureMessages();
    // The answers of the previous test are still in the members, since the object is shared; they
    // are reset before the handlers that read them are installed.
    yes = true;
    choices.clear();
    chosen = QVariant();
    // A question is recorded with a leading "?" to tell it from a plain message, and with " [No]"
    // when No is the default button. A test can thus check that an irreversible step does not
    // default to Yes.
    previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind kind) {
        messages << QStringLiteral("?") + text + (kind == TQuestionKind::QuestionNoDefault ? QStringLiteral(" [No]") : QString());
        return yes;
    });
    // Stands in for the selection window: the request is recorded even when the choice is then
    // cancelled. The previous handler is kept so that cleanup can put it back.
    previousChooser = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        // No value prepared by the test means a cancelled choice, and the output value is left
        // untouched.
        if (!chosen.isValid())
            return false;
        value = chosen;
        return true;
    });
}

// Undoes init roughly backwards. The dialog, its parameters and the document go first, while the
// handlers, the registrar and the session still exist; the database is dropped last because the
// document was created on its session.
void TestReportDetailsKassir::cleanup()
{
    dialog.reset();
    params.reset();
    doc.reset();
    // Both handlers are lambdas that capture this object, so they must not stay installed after
    // the test.
    SetAskYesNoHandler(previousAsk);
    SetSelectFromNsiHandler(previousChooser);
    releaseMessages();
    stopRegistrar();
    // Replaces the whole set of hooks with its default state, so that none set during the test
    // reaches the next one.
    ScsOfficeHooks() = {};
    UnregisterSalesOfficeWindows();
    dropEnv();
}

// The operation is written by SQL and not through the document class, so a test can start from
// states the dialog would not produce itself, such as a sum of 0 without a payment or a check
// number without a printed check.
void TestReportDetailsKassir::addOperation(int id, int process, double sum, int payType, int numCheck, int molId)
{
    // The sum goes into both psum_total and psum_total_readonly, as %5 appears twice. The ticket
    // status starts at 4; printing a sale check later moves it to 6.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, dat, ticket_status, scs_report_to_kassir_id, "
                        "cur_fare_id, psum_total, psum_total_readonly, mol_id, status) values (%1, %2, CURRENT_DATE, 4, %3, %4, %5, %5, 9501, 1)")
             .arg(id)
             .arg(process)
             .arg(Kassir)
             .arg(Usd)
             .arg(sum));
    // The payment takes the id of its sale, %1 being used for both columns, which allows one
    // payment line per operation. With molId 0 the person is null, the case in which the check is
    // refused; a nonzero numCheck marks the operation as already printed.
    if (payType != 0)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, psum_fare, kurs, "
                            "num_check, mol_id, reason) values (%1, %1, %2, %3, %4, %4, 1, %5, %6, 'Размен')")
                 .arg(id)
                 .arg(payType)
                 .arg(Usd)
                 .arg(sum)
                 .arg(numCheck)
                 .arg(molId == 0 ? QStringLiteral("null") : QString::number(molId)));
    // Committed before a dialog opens, so a later refusal or cancel in the dialog cannot take the
    // prepared row away.
    session()->Commit();
}

// Returns a plain pointer to a dialog that the member owns. It is valid until the next open, a
// reset of the member or cleanup, so a test that opens a second dialog must not use the first
// pointer again.
template <class Form>
Form *TestReportDetailsKassir::open(int id, int mode, TpdSaleSP *fresh)
{
    // The old dialog has to go before its document is replaced in the lines below; otherwise it
    // would be left with a pointer to a destroyed document.
    dialog.reset();
    // A given document becomes the property of the test object and id is ignored. Without one, the
    // stored operation is loaded by id.
    if (fresh) {
        doc.reset(fresh);
    } else {
        doc = std::make_unique<TpdSaleSP>(session());
        doc->Load(TObjectID::fromInt(id));
    }
    // params is filled by the call and kept as a member because it has to live as long as the
    // dialog.
    std::unique_ptr<Form> made = showDialog<Form>(params, doc.get(), mode);
    Form *form = made.get();
    dialog = std::move(made);
    return form;
}

// Replaces the text with key events instead of setText, so the edit reacts as it does to a user.
// No focus change follows, which leaves the dialog to pick up a value still being edited when a
// button is pressed.
void TestReportDetailsKassir::typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeKeys(edit, text);
}

void TestReportDetailsKassir::typeKeys(QLineEdit *edit, const QString &text)
{
    // one key event per character: Cyrillic letters have no key code of their own
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// --- registry and pay types ---------------------------------------------------------------------------

void TestReportDetailsKassir::theRegistryHoldsTheFiveDialogs()
{
    // Each line has the form "class=caption", so the check covers the registration and the caption
    // together.
    const QStringList lines = FlowDlgFormDescriptions();
    for (const char *line : {"TFormReportDetailsBaseKassir=Операции кассира", "TFormReportDetailsBaseKassirMol=Операции кассира",
                             "TFormReportDetailsBaseKassirMolPay=Прием/передача между кассирами",
                             "TFormReportDetailsBaseKassirMoney=Денежные операции кассира",
                             "TFormReportDetailsBaseKassirMoneyMol=Денежные операции кассира"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    // the process names the dialog: the deposit opens in the base dialog, captioned by the process
    addOperation(9001, ProcIn, 10, PayCash);
    // A separate document loaded from the database, as this test goes through ShowProcessDialog
    // and not through open: the dialog class has to come from the form column of process 7101.
    TpdSaleSP stored(session());
    stored.Load(TObjectID::fromInt(9001));
    QString title;
    // The answer is prepared first because ShowProcessDialog returns only after the modal window
    // is closed.
    answerModal([&](QWidget *modal) {
        title = modal->windowTitle();
        QVERIFY(qobject_cast<TFormReportDetailsBaseKassir *>(modal));
        // The other cashier dialogs derive from the base class, so the cast above would accept
        // them too; this one rules out the variant with a person.
        QVERIFY(!qobject_cast<TFormReportDetailsBaseKassirMol *>(modal));
        qobject_cast<TFormReportDetailsBaseKassir *>(modal)->btnCancel()->click();
    });
    // 2 is the result of Cancel, 1 that of OK. In view mode of an operation without a check
    // number, Cancel keeps its own result.
    QCOMPARE(ShowProcessDialog(&stored, TParamsEdit::mdView, session()), 2);
    QVERIFY2(title.startsWith(QStringLiteral("Внесение наличных")), qPrintable(title));
}

void TestReportDetailsKassir::thePayTypeFollowsTheProcess_data()
{
    QTest::addColumn<int>("process");
    QTest::addColumn<int>("payType");
    QTest::addColumn<QString>("code");
    QTest::newRow("refund by card") << RefundCc << PayCard << "CC";
    QTest::newRow("sale by card") << SaleCc << PayCard << "CC";
    QTest::newRow("sale by invoice") << SaleIn << PayInvoice << "IN";
    QTest::newRow("refund by invoice") << RefundIn << PayInvoice << "IN";
    QTest::newRow("sale in cash") << SaleCa << PayCash << "CA";
    QTest::newRow("refund in cash") << RefundCa << PayCash << "CA";
    // Process 7117 matches none of the six settings, and cash is then the fallback.
    QTest::newRow("named by no setting") << ProcOther << PayCash << "CA";
}

void TestReportDetailsKassir::thePayTypeFollowsTheProcess()
{
    QFETCH(int, process);
    QFETCH(int, payType);
    QFETCH(QString, code);
    // No payment line is stored, so the line counted below can only come from the dialog's save.
    addOperation(9010, process, 0);
    auto *d = open<TFormReportDetailsBaseKassirMoney>(9010);
    QVERIFY(d);
    // The code is known as soon as the dialog is open, before anything is typed or saved.
    QCOMPARE(d->GetPayTypeCode(), code);
    // OK while the sum edit still holds the typed text
    typeInto(d->edPsumTotal, QStringLiteral("35.5"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    session()->Commit();
    // The save makes exactly one payment, and its sum is the 35.5 typed into the operation's
    // total.
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9010")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select scs_type_pay_id from scs_pay where scs_sale_id = 9010")).toInt(), payType);
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9010")).toDouble(), 35.5);
    QCOMPARE(value(QStringLiteral("select kurs from scs_pay where scs_sale_id = 9010")).toDouble(), 1.0);
    QCOMPARE(value(QStringLiteral("select currency_id from scs_pay where scs_sale_id = 9010")).toInt(), Usd);
    // The operation itself also carries the code of the pay type, next to the id kept in its
    // payment.
    QCOMPARE(value(QStringLiteral("select type_opl_txt from scs_sale where scs_sale_id = 9010")).toString(), code);
    QCOMPARE(value(QStringLiteral("select psum_total_readonly from scs_sale where scs_sale_id = 9010")).toDouble(), 35.5);
    // Only one data row takes the picture, otherwise each row would write the same file name
    // again.
    if (process == RefundCc)
        saveScreenshot(d, QStringLiteral("report_details_kassir_money"));
}

void TestReportDetailsKassir::aRefusedSaveStoresNoPayment_data()
{
    QTest::addColumn<QString>("emptySetting");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("process");
    QTest::addColumn<QString>("message");
    // The cash process has its own setting filled in, and still the save is refused: an empty
    // setting stops the save even if it belongs to another process.
    QTest::newRow("invoice setting empty, cash operation")
        << "FLOW_FR_MONEY_SALE_IN" << QString() << SaleCa << "Не настроена константа FLOW_FR_MONEY_SALE_IN";
    // Renaming the card row to XC leaves the process settings complete, so the process resolves to
    // CC and the failure comes one step later, when that code is looked up among the pay types.
    QTest::newRow("pay type missing from the book")
        << QString() << "update scs_type_pay set short_name = 'XC' where scs_type_pay_id = 9602" << SaleCc
        << "Тип оплаты CC не найден.";
}

void TestReportDetailsKassir::aRefusedSaveStoresNoPayment()
{
    QFETCH(QString, emptySetting);
    QFETCH(QString, sql);
    QFETCH(int, process);
    QFETCH(QString, message);
    // Each data row spoils one thing only; an empty string in a column means that this step is not
    // used.
    if (!emptySetting.isEmpty())
        SetConstValue(session(), emptySetting, QString());
    if (!sql.isEmpty())
        exec(sql);
    session()->Commit();
    addOperation(9011, process, 0);
    auto *d = open<TFormReportDetailsBaseKassirMoney>(9011);
    QVERIFY(d);
    typeInto(d->edPsumTotal, QStringLiteral("20"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // One message and an open window: the user can correct the cause and press OK again.
    QCOMPARE(messages, QStringList {message});
    QVERIFY(d->isVisible());
    // Commits whatever the refused save may have left in the session, so a payment written too
    // early would show up in the count below instead of disappearing with a rollback.
    session()->Commit();
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9011")).toInt(), 0);
}

void TestReportDetailsKassir::theProcessSettingsAreCheckedInOrder()
{
    addOperation(9011, SaleCa, 0);
    auto *d = open<TFormReportDetailsBaseKassirMoney>(9011);
    QVERIFY(d);
    // the first empty one is named
    for (int i = 5; i >= 0; --i) {
        // Emptied from the last to the first, so at each step the named key is the first of
        // several empty ones. At i = 3 the keys 3, 4 and 5 are empty and REFUND_CA has to be
        // reported. The dialog is already open, so the settings are looked up at the call and not
        // only when it opens.
        SetConstValue(session(), QLatin1String(MoneyKeys[i]), QString());
        QCOMPARE(failureText([&] { d->GetPayTypeCode(); }), QStringLiteral("Не настроена константа ") + QLatin1String(MoneyKeys[i]));
    }
}

void TestReportDetailsKassir::theChosenDescriptionGoesInFront()
{
    addOperation(9012, ProcIn, 10, PayCash);
    auto *d = open<TFormReportDetailsBaseKassir>(9012);
    QVERIFY(d);
    // The text comes from the payment's reason, which addOperation sets to "Размен".
    QCOMPARE(d->edRemPay1->text(), QStringLiteral("Размен"));
    typeInto(d->edRemPay1->lineEdit(), QStringLiteral("ABC"));
    chosen = QStringLiteral("KASSA");
    d->edRemPay1->click(0);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].NodeNum, 12014);
    // A single key field, so the prepared answer is a plain string and not a list.
    QCOMPARE(choices[0].KeyFields, QStringLiteral("name"));
    // The chosen text is put before the typed one with a blank between them; nothing the user
    // typed is lost.
    QCOMPARE(d->edRemPay1->text(), QStringLiteral("KASSA ABC"));
    // The caret goes to the end, 5 letters plus a blank plus 3 letters, so typing continues after
    // the existing text.
    QCOMPARE(d->edRemPay1->lineEdit()->cursorPosition(), 9);
    // Text set by the chooser counts as a change just like typed text.
    QVERIFY(d->Document()->GetModified());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    session()->Commit();
    QCOMPARE(value(QStringLiteral("select reason from scs_pay where scs_sale_id = 9012")).toString(), QStringLiteral("KASSA ABC"));
    // the remark is the payment's person (none) and its reason
    QCOMPARE(value(QStringLiteral("select rem from scs_sale where scs_sale_id = 9012")).toString(), QStringLiteral(" KASSA ABC"));
    saveScreenshot(d, QStringLiteral("report_details_kassir"));
}

void TestReportDetailsKassir::aNewOperationTakesTheReportsStartDate()
{
    // Made with new because open takes it over and the member doc then deletes it.
    auto *fresh = new TpdSaleSP(session());
    // A new operation needs its process, report and currency before the dialog opens: the caption
    // comes from the process and the date from the report.
    fresh->SetFlowProcessInID(TObjectID::fromInt(ProcIn));
    fresh->SetReportID(TObjectID::fromInt(Kassir));
    fresh->SetCurFareID(TObjectID::fromInt(Usd));
    // The id 0 is not used, as a document is passed in.
    auto *d = open<TFormReportDetailsBaseKassir>(0, TParamsEdit::mdInsert, fresh);
    QVERIFY(d);
    QVERIFY2(d->windowTitle().startsWith(QStringLiteral("Внесение наличных")), qPrintable(d->windowTitle()));
    typeInto(d->edRemPay1->lineEdit(), QStringLiteral("Размен"));
    typeInto(d->edPsumTotal, QStringLiteral("50"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    session()->Commit();
    // init stores no operations, so the one row found here is the new one and the queries without
    // a where clause are exact.
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    const int id = value(QStringLiteral("select scs_sale_id from scs_sale")).toInt();
    // The save gives the document the id of the stored row, so the caller can go on with the same
    // object.
    QCOMPARE(doc->GetID(), TObjectID::fromInt(id));
    // the report began two days before the work date (today)
    QCOMPARE(value(QStringLiteral("select cast(dat as date) from scs_sale")).toDate(), QDate::currentDate().addDays(-2));
    QCOMPARE(value(QStringLiteral("select scs_report_to_kassir_id from scs_sale")).toInt(), Kassir);
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = ?"), {id}).toDouble(), 50.0);
    // The plain cashier dialog pays in cash; the person who operates it is not asked for a pay
    // type.
    QCOMPARE(value(QStringLiteral("select scs_type_pay_id from scs_pay where scs_sale_id = ?"), {id}).toInt(), PayCash);
    QCOMPARE(value(QStringLiteral("select reason from scs_pay where scs_sale_id = ?"), {id}).toString(), QStringLiteral("Размен"));
    QCOMPARE(value(QStringLiteral("select tax_4 from scs_sale")).toDouble(), 0.0);
}

// --- persons ------------------------------------------------------------------------------------------

void TestReportDetailsKassir::theHandOverNeedsItsPerson()
{
    addOperation(9013, ProcPass, 0);
    auto *d = open<TFormReportDetailsBaseKassirMolPay>(9013);
    QVERIFY(d);
    QVERIFY(d->edMolPay);
    // The hand-over shows the person in place of the description, so the description stays empty
    // in what is saved.
    QVERIFY(!d->edRemPay1->isVisible());
    QCOMPARE(d->lbMolPay->text(), QStringLiteral("МОЛ"));
    typeInto(d->edPsumTotal, QStringLiteral("200"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // The person is checked before anything is written: the window stays open, the focus moves to
    // the empty field and no payment is found after the commit.
    QCOMPARE(messages, QStringList {QStringLiteral("МОЛ не заполнен!")});
    QVERIFY(d->isVisible());
    QCOMPARE(QApplication::focusWidget(), d->edMolPay->lineEdit());
    session()->Commit();
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9013")).toInt(), 0);
    saveScreenshot(d, QStringLiteral("report_details_kassir_mol_pay"));
    // the person chosen from the employees' book, starting from none and the typed template
    messages.clear();
    // Typed at the caret, as the refusal has just put the focus into this edit; the text is the
    // beginning of a name to search by.
    typeKeys(d->edMolPay->lineEdit(), QStringLiteral("Пет"));
    // Id first and name second, matching the key fields "id;name" that the dialog asks for.
    chosen = QVariantList {9502, QStringLiteral("Петрова")};
    d->edMolPay->click(0);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].NodeNum, 6003);
    QCOMPARE(choices[0].KeyFields, QStringLiteral("id;name"));
    // The chosen name replaces the typed beginning, unlike the description chooser, which keeps
    // the typed text behind the chosen one.
    QCOMPARE(d->edMolPay->text(), QStringLiteral("Петрова"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    session()->Commit();
    QCOMPARE(value(QStringLiteral("select mol_id from scs_pay where scs_sale_id = 9013")).toInt(), 9502);
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9013")).toDouble(), 200.0);
    // the person's name, a blank and the (hidden, empty) description; the text field keeps no
    // trailing blanks
    QCOMPARE(value(QStringLiteral("select rem from scs_sale where scs_sale_id = 9013")).toString(), QStringLiteral("Петрова"));
}

void TestReportDetailsKassir::theCheckNeedsAPerson()
{
    FiscalMode() = true;
    // The payment is stored without a person, its mol_id being null, and everything else needed
    // for the check is there.
    addOperation(9014, ProcOut, 30, PayCash);
    auto *d = open<TFormReportDetailsBaseKassirMol>(9014);
    QVERIFY(d);
    QCOMPARE(d->lbMolPay->text(), QStringLiteral("Кассир"));
    QVERIFY(d->btnPrintChk->isVisible());
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    // The missing person is reported before the question about printing is asked, hence a single
    // message, and before any command goes to the registrar.
    QCOMPARE(messages, QStringList {QStringLiteral("Не заполнен кассир")});
    QVERIFY(sim->Commands().isEmpty());
    saveScreenshot(d, QStringLiteral("report_details_kassir_mol"));
    // the money variant with a person asks the same; the chosen name becomes the remark
    addOperation(9015, SaleCa, 30, PayCash);
    // Opening this dialog destroys the previous one, so d must not be used from here on.
    auto *m = open<TFormReportDetailsBaseKassirMoneyMol>(9015);
    QVERIFY(m);
    messages.clear();
    QTest::mouseClick(m->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Не заполнен кассир")});
    chosen = QVariantList {9502, QStringLiteral("Петрова")};
    m->edMolPay->click(0);
    // The remark changes at the moment of the choice, without a save.
    QCOMPARE(m->Document()->Rem(), QStringLiteral("Петрова"));
    QCOMPARE(m->MolPayID(), TObjectID::fromInt(9502));
    saveScreenshot(m, QStringLiteral("report_details_kassir_money_mol"));
    QVERIFY(sim->Commands().isEmpty());
}

// --- the check ----------------------------------------------------------------------------------------

void TestReportDetailsKassir::noToTheCheckQuestionKeepsTheSavedValues()
{
    FiscalMode() = true;
    addOperation(9016, ProcIn, 10, PayCash);
    auto *d = open<TFormReportDetailsBaseKassir>(9016);
    QVERIFY(d);
    typeInto(d->edRemPay1->lineEdit(), QStringLiteral("Разменная монета"));
    typeInto(d->edPsumTotal, QStringLiteral("75"));
    // Has to be set before the click, because the question is asked and answered while the click
    // is being handled.
    yes = false;
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("?После печать чека изменения будут невозможны. Продолжить? [No]")});
    // The new values are in the database although the answer was No: the dialog saves first and
    // asks afterwards. Only the printing is called off, so the check number stays 0.
    QCOMPARE(value(QStringLiteral("select psum_total from scs_sale where scs_sale_id = 9016")).toDouble(), 75.0);
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9016")).toDouble(), 75.0);
    QCOMPARE(value(QStringLiteral("select reason from scs_pay where scs_sale_id = 9016")).toString(), QStringLiteral("Разменная монета"));
    QCOMPARE(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9016")).toInt(), 0);
    QVERIFY(sim->Commands().isEmpty());
    // still editable, the check still to be printed
    QVERIFY(d->btnPrintChk->isEnabled());
    QVERIFY(d->btnOk()->isEnabled());
    QVERIFY(!d->edPsumTotal->ReadOnly());
}

void TestReportDetailsKassir::aDepositCheckSendsAPositiveSumAndClosingCountsAsOk()
{
    FiscalMode() = true;
    // Starts with a sum of 0 and no payment, so the check button has to save the typed values
    // before there is anything to print.
    addOperation(9017, ProcIn, 0);
    auto *d = open<TFormReportDetailsBaseKassir>(9017);
    QVERIFY(d);
    QVERIFY(d->btnPrintChk->isVisible() && d->btnPrintChk->isEnabled());
    QVERIFY(d->edNumCheck->isVisible());
    QVERIFY(!d->btnChkCopy->isVisible());
    typeInto(d->edRemPay1->lineEdit(), QStringLiteral("Размен"));
    typeInto(d->edPsumTotal, QStringLiteral("120"));
    // Read before the click, because printing moves the simulator on to the next number.
    const int expected = sim->NextCheck();
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("?После печать чека изменения будут невозможны. Продолжить? [No]")});
    // a deposit of 120: command 14 with the positive sum, the remark with the cashier's name
    const QStringList deposits = commandsOf(14);
    QCOMPARE(deposits.size(), 1);
    QCOMPARE(deposits[0].toDouble(), 120.0);
    QVERIFY(commandsOf(15).isEmpty());
    QVERIFY2(commandsOf(12).filter(QStringLiteral("Размен Иванова")).size() == 1, qPrintable(commandsOf(12).join(QLatin1Char(';'))));
    QCOMPARE(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9017")).toInt(), expected);
    // The register of fiscal operations keeps the sign: a deposit of 120 is stored as 120, while a
    // withdrawal of 30 is stored as -30.
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations where psumm = 120")).toInt(), 1);
    QCOMPARE(d->edNumCheck->text(), QString::number(expected));
    QVERIFY(!d->btnPrintChk->isEnabled());
    // A printed check cannot be taken back, so Cancel is switched off, the sum is locked and OK is
    // the button left for closing.
    QVERIFY(!d->btnCancel()->isEnabled());
    QVERIFY(d->btnOk()->isEnabled());
    QVERIFY(d->edPsumTotal->ReadOnly());
    saveScreenshot(d, QStringLiteral("report_details_kassir_printed"));
    // closed by the window's close button: the operation stands
    d->close();
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), 1);
    // opened again: "Копия" prints the copy of that receipt, "Чек" stays off
    messages.clear();
    // The dialog is built again from the stored row, so the copy button now depends on the saved
    // check number and not on what the first window remembered.
    d = open<TFormReportDetailsBaseKassir>(9017);
    QVERIFY(d);
    QVERIFY(d->btnChkCopy->isVisible());
    QVERIFY(!d->btnPrintChk->isEnabled());
    QTest::mouseClick(d->btnChkCopy, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(commandsOf(24).size(), 1);
    QVERIFY(!d->btnPrintChk->isEnabled());
}

void TestReportDetailsKassir::aPrintedOperationOffersTheCopyOnly()
{
    FiscalMode() = true;
    // The number 77 alone marks the operation as printed; no command was sent for it.
    addOperation(9018, ProcIn, 40, PayCash, 77);
    auto *d = open<TFormReportDetailsBaseKassir>(9018);
    QVERIFY(d);
    QVERIFY(d->btnChkCopy->isVisible() && d->btnChkCopy->isEnabled());
    QVERIFY(!d->btnPrintChk->isEnabled());
    QVERIFY(d->edPsumTotal->ReadOnly());
    QCOMPARE(d->edNumCheck->text(), QStringLiteral("77"));
    // Escape counts as OK too
    QTest::keyClick(d, Qt::Key_Escape);
    QCOMPARE(d->result(), 1);
    // an accountant's report or the cash desk: no check button
    SetConstValue(session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    session()->Commit();
    // This operation has no check number, so the button could only be missing because of the
    // setting and not because the check is already printed.
    addOperation(9019, ProcIn, 40, PayCash);
    d = open<TFormReportDetailsBaseKassir>(9019);
    QVERIFY(d);
    QVERIFY(!d->btnPrintChk->isVisible());
    // outside the fiscal mode no check number either
    SetConstValue(session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("0"));
    session()->Commit();
    FiscalMode() = false;
    // The same operation is opened again with the setting back at 0, so the fiscal mode is the
    // only reason left for the missing button.
    d = open<TFormReportDetailsBaseKassir>(9019);
    QVERIFY(d);
    QVERIFY(!d->btnPrintChk->isVisible());
    QVERIFY(!d->edNumCheck->isVisible());
}

void TestReportDetailsKassir::anOperationNeedingNoCheckCountsAsPrinted()
{
    // paid against an invoice, whose pay type prints no fiscal check: nothing is left to print,
    // though no receipt exists to copy
    FiscalMode() = true;
    addOperation(9020, SaleIn, 60, PayInvoice);
    auto *d = open<TFormReportDetailsBaseKassirMoney>(9020);
    QVERIFY(d);
    // The button is shown, since the fiscal mode is on, but disabled: the invoice pay type has
    // type_kassa_check 0, and the operation is treated as finished although its num_check is 0.
    QVERIFY(d->btnPrintChk->isVisible());
    QVERIFY(!d->btnPrintChk->isEnabled());
    QVERIFY(d->edPsumTotal->ReadOnly());
    QVERIFY(d->edpCurrency->ReadOnly());
    QVERIFY(!d->btnChkCopy->isVisible());
    QTest::mouseClick(d->btnCancel(), Qt::LeftButton);
    // With nothing left to print, even the Cancel button gives the result of OK, as it does not
    // undo a finished operation.
    QCOMPARE(d->result(), 1);
    QCOMPARE(messages, QStringList());
}

void TestReportDetailsKassir::theDemoProcessesNameTheirDialogs()
{
    // the demo rows replace the test's own settings
    exec(QStringLiteral("delete from constants where kod starting with 'FLOW_FR_MONEY_'"));
    // The delete above removes the rows by SQL; the lines of each key are then dropped as well, so
    // the values set by init cannot answer for those of the demo script.
    for (const char *key : MoneyKeys)
        DropConstLines(session(), QLatin1String(key), TObjectID());
    QFile file(sourceDir() + QStringLiteral("/sales/office/schema/demo_kassir.ib.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(file.readAll());
    // Comments go first, across line breaks and each up to its nearest end mark, so a semicolon
    // inside one does not cut a statement in two. The split itself knows nothing of quotes: the
    // script must not contain a semicolon inside a string literal.
    script.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    for (const QString &statement : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            exec(statement.trimmed());
    session()->Commit();
    const int processes = value(QStringLiteral("select count(*) from flow_process_in where id between -914599 and -914500")).toInt();
    // The count guards the loop below, which skips ids without a row and would otherwise pass on
    // an empty table.
    QCOMPARE(processes, 9);
    for (int id = -914599; id <= -914500; ++id) {
        // Empty both for an unused id in the range and for a process without a dialog; either way
        // there is nothing to check.
        const QString form = value(QStringLiteral("select form from flow_process_in where id = ?"), {id}).toString();
        if (form.isEmpty())
            continue;
        // The name stored in the demo row has to resolve to a registered dialog class, and the
        // document class that dialog works with has to be the one named in pd_class of the same
        // row.
        const QMetaObject *cls = FindFlowDlgForm(form, true);
        QVERIFY2(cls, qPrintable(form));
        QCOMPARE(QString::fromLatin1(TFormBase::GetPDClass(cls)->className()),
                 value(QStringLiteral("select pd_class from flow_process_in where id = ?"), {id}).toString());
    }
    // the card refund of the demo pays by card, the cash sale in cash
    const struct
    {
        int process;
        const char *code;
    } cases[] = {{-914515, "CC"}, {-914513, "IN"}, {-914511, "CA"}, {-914516, "IN"}};
    for (const auto &c : cases) {
        // The same id serves each case in turn, which is why the row is deleted at the end of the
        // pass. No payment is stored, so the sale can be deleted on its own.
        addOperation(9030, c.process, 0);
        auto *d = open<TFormReportDetailsBaseKassirMoney>(9030);
        QVERIFY(d);
        QCOMPARE(d->GetPayTypeCode(), QString::fromLatin1(c.code));
        // The dialog is closed before its row disappears from the database.
        dialog.reset();
        exec(QStringLiteral("delete from scs_sale where scs_sale_id = 9030"));
        session()->Commit();
    }
}

void TestReportDetailsKassir::aWithdrawalSendsItsSumAsAWithdrawal()
{
    FiscalMode() = true;
    addOperation(9032, ProcOut, 0);
    auto *d = open<TFormReportDetailsBaseKassirMol>(9032);
    QVERIFY(d);
    // Without a person the check button would stop at "Не заполнен кассир", as
    // theCheckNeedsAPerson shows.
    chosen = QVariantList {9502, QStringLiteral("Петрова")};
    d->edMolPay->click(0);
    typeInto(d->edRemPay1->lineEdit(), QStringLiteral("Инкассация"));
    typeInto(d->edPsumTotal, QStringLiteral("30"));
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("?После печать чека изменения будут невозможны. Продолжить? [No]")});
    // the process is of the outgoing kind (KodOutType 7): command 15 with the sum of 30
    QCOMPARE(commandsOf(15).size(), 1);
    // The registrar receives the sum without a sign, the direction being given by the command; the
    // minus appears only in fiscal_operations.
    QCOMPARE(commandsOf(15)[0].toDouble(), 30.0);
    QVERIFY(commandsOf(14).isEmpty());
    // the remark: the person, the description, then the document's cashier
    QVERIFY2(commandsOf(12).filter(QStringLiteral("Петрова Инкассация Иванова")).size() == 1,
             qPrintable(commandsOf(12).join(QLatin1Char(';'))));
    QCOMPARE(value(QStringLiteral("select mol_id from scs_pay where scs_sale_id = 9032")).toInt(), 9502);
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations where psumm = -30")).toInt(), 1);
}

void TestReportDetailsKassir::aMoneyOperationPrintsTheSaleCheck()
{
    FiscalMode() = true;
    addOperation(9035, SaleCa, 0);
    auto *d = open<TFormReportDetailsBaseKassirMoney>(9035);
    QVERIFY(d);
    typeInto(d->edRemPay1->lineEdit(), QStringLiteral("Виза"));
    typeInto(d->edPsumTotal, QStringLiteral("80"));
    const int expected = sim->NextCheck();
    // Set only inside the receipt window's handler, so the test fails if the check is printed
    // without that window appearing.
    bool shown = false;
    // Prepared before the click, because the receipt window is modal and the click does not return
    // until it is closed.
    answerModal([&](QWidget *modal) {
        auto *receipt = qobject_cast<TFormScsSalesRegister *>(modal);
        QVERIFY(receipt);
        shown = true;
        QTest::mouseClick(receipt->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(messages, QStringList {QStringLiteral("?После печать чека изменения будут невозможны. Продолжить? [No]")});
    // the sale receipt of the payment line in the cashier report, paid with 80
    QCOMPARE(commandsOf(21).size(), 1);
    QVERIFY(commandsOf(14).isEmpty());
    QCOMPARE(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9035")).toInt(), expected);
    // The payment was created by the dialog, so printing also has to tie it to the cashier report.
    QCOMPARE(value(QStringLiteral("select report_id from scs_pay where scs_sale_id = 9035")).toInt(), Kassir);
    // addOperation stored status 4; the printed sale check raises it to 6.
    QCOMPARE(value(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9035")).toInt(), 6);
    QCOMPARE(d->edNumCheck->text(), QString::number(expected));
    QVERIFY(!d->btnPrintChk->isEnabled());
    QVERIFY(!d->btnCancel()->isEnabled());
}

void TestReportDetailsKassir::aFailedPrintLeavesOnlyCancel()
{
    FiscalMode() = true;
    addOperation(9033, ProcIn, 0);
    auto *d = open<TFormReportDetailsBaseKassir>(9033);
    QVERIFY(d);
    typeInto(d->edPsumTotal, QStringLiteral("45"));
    // The simulator will refuse the deposit command, so the failure happens after the save and
    // after the user has agreed to print.
    sim->Refuse(14, 3);
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    // The first message is the question, the second the failure, whose first line is fixed and
    // whose remainder depends on the registrar.
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[1].startsWith(QStringLiteral("Операция печати чека прекращена.\r\n")), qPrintable(messages[1]));
    // the operation was stored before the registrar was asked; no receipt number
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9033")).toDouble(), 45.0);
    QCOMPARE(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9033")).toInt(), 0);
    // The reverse of a successful print: there Cancel is off and OK is on, here the dialog is
    // locked with OK off and Cancel on. The check button is off as well, so it cannot be pressed a
    // second time in this window.
    QVERIFY(d->IsReadOnly());
    QVERIFY(!d->btnPrintChk->isEnabled());
    QVERIFY(!d->btnOk()->isEnabled());
    QVERIFY(d->btnCancel()->isEnabled());
    messages.clear();
    QTest::mouseClick(d->btnCancel(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QVERIFY(!d->isVisible());
    // The result is that of Cancel, as no check was printed, although the saved sum of 45 stays in
    // the database.
    QCOMPARE(d->result(), 2);
}

void TestReportDetailsKassir::englishCaptionsAreResourceTexts()
{
    // The locale is global to the program, so the old value is kept and put back at the end of the
    // test.
    const int locale = CurrentLocale();
    // Set before the dialog is opened, since the captions checked first are those it opens with;
    // 1033 is the Windows id of US English.
    CurrentLocale() = 1033;
    addOperation(9034, ProcOut, 10, PayCash);
    auto *d = open<TFormReportDetailsBaseKassirMol>(9034);
    QVERIFY(d);
    QCOMPARE(d->btnPrintChk->text(), QStringLiteral("Receipt"));
    QCOMPARE(d->edPsumTotal->EditLabel()->text(), QStringLiteral("Sum"));
    QCOMPARE(d->lbMolPay->text(), QStringLiteral("Cashier"));
    // the language file replaces a text
    Localizer().LoadFromText(QStringLiteral("[1033]\nsScsTicketPrintChk=\"Check\"\n"));
    // The loaded section is used only when its number matches Locale and the localizer is active.
    // Receipt then becomes Check on the open dialog once Localize is called again.
    Localizer().Locale = 1033;
    Localizer().Active = true;
    d->Localize();
    QCOMPARE(d->btnPrintChk->text(), QStringLiteral("Check"));
    // The localizer is shared by the whole program too, so its texts are cleared and it is
    // switched off again.
    Localizer().Clear();
    Localizer().Active = false;
    CurrentLocale() = locale;
}

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in this source file, so its moc code has to be included after it.
QTEST_MAIN(TestReportDetailsKassir)
#include "tst_report_details_kassir.moc"
