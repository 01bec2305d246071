// The ticket dialog base on a real database, driven through its widgets: the number rules and
// check digits, the validator, saving, the payment buttons, "Новый" with the blank-number
// dialog, the fiscal check against the registrar simulator on 127.0.0.1, and the dialog
// registry. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_report_details_base1.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/reports/windows/scs_fill_num.h>

#include "scs_office_test_fixture.h"

#include <fiscal/windows/fiscal_windows.h>
#include <fiscal/windows/scs_sales_register.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check.h>
#include <flow/flow.h>
#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>

#include <forms/base/localization_res.h>
#include <forms/controls/labeled_edits.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <sales/model/scs_pd_common.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <sales/office/tests/scs_office_widget_testing.h>

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids are repeated as literals in the insert statements of init and in some queries below,
// for example 9601 and 7009, so a change here has to be made there as well.
constexpr int Usd = 9902;
constexpr int PayCash = 9601, PayExchange = 9603;
// The process picks the dialog class through the form column of flow_process_in, while the
// operation says what was done with the blank. The "Новый" tests vary only the operation and leave
// the process at ProcSale.
constexpr int ProcSale = 7005, ProcAnnul = 7007, ProcAdd = 7008;
constexpr int OpSale = 9701, OpRefund = 9702, OpAnnul = 9703, OpAdd = 9704;
// addTicket writes Kassir into every sale. Buch is the id of the scs_report_to_airline row from
// init, and payButtons attaches it for the accountant cases.
constexpr int Kassir = 9661, Buch = 9671;

// Year-first text, because addTicket puts it between quotes in its insert statement as the sale
// date.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Most tests take the same path: init builds the environment, addTicket writes a sale directly
// with SQL, open loads it into the dialog, the widgets are driven, and the result is read from the
// captured messages, the sale object and the tables. Writing the rows with SQL goes around the
// dialog's own checks, so a test can also store states that the dialog would refuse.
class TestReportDetailsBase1 : public QObject, public ListFormFixture, public ScsOfficeDialogAnswers
{
    Q_OBJECT
public:
    TestReportDetailsBase1() : ListFormFixture(QStringLiteral("report_details_base1_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    // Base dialog
    void theTicketCheckDigitFollowsTheNumber();
    void theBlankCheckDigitIsRangedAndChecked();
    void theValidatorIsFoundByItsCode();
    void anEmptyValidatorIsRefused();
    void anETicketSavesItsTicketNumberAsBlank();
    void duplicatesAreRefused();
    void statusSuffixes();
    void englishCaptionsAreResourceTexts();
    // Buttons
    void payButtons_data();
    void payButtons();
    void theCheckIsPrintedOrCancelled();
    // "Новый"
    void newBlankOfAnAdditionIsRefused();
    void newBlankCancelledLeavesNoSale();
    void newBlankOfARefundIsRefused();
    void newBlankMakesTheNextSale();
    // Registry
    void theRegistryFindsTheProcessDialog();
    // The opener's list of added documents
    void aSavedSaleJoinsTheOpenersAddedDocuments();

private:
    // A ticket of the cashier report with its payment lines (pay type, sum in USD), committed.
    void addTicket(int id, int status, const QList<std::pair<int, double>> &pays, int operation = OpSale,
                   int process = ProcSale, const QString &sabre = QStringLiteral("1234567890"), double num = 1234567890,
                   int eTicket = 0, int alien = 0);
    // The dialog over the loaded sale, shown.
    TFormReportDetailsBase1 *open(int id, int mode = TParamsEdit::mdEdit);
    // A count that cannot be read as a number comes back as 0.
    int count(const QString &sql) { return plain(sql).toInt(); }

    // Started only by theCheckIsPrintedOrCancelled. cleanup hands it over after every test,
    // started or not.
    TFiscalSimulator sim;
    // Replies for the AskSum hook, one taken from the front per call. "cancel" cancels the sum
    // dialog, another text replaces the offered sum, and an empty text or an empty list accepts
    // the offered sum as it is.
    QStringList answersSum;
    // Last payment id handed out. addTicket increments it before use, so the first payment of a
    // test gets 9801.
    int nextPay = 9800;
    // The dialog is built on the raw pointer of params, and params on that of sale. Members are
    // destroyed in reverse order of declaration, so keep this order: the dialog goes first and the
    // sale last.
    std::unique_ptr<TpdSale> sale;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormReportDetailsBase1> dialog;
};

// Qt Test runs this before every test function and also before each row of payButtons_data, so
// tests can use fixed ids and need not tidy up their rows.
void TestReportDetailsBase1::init()
{
    // The four processes differ in the form column, which theRegistryFindsTheProcessDialog relies
    // on: 7005 names the dialog under test, 7007 names none, and 7008 and 7009 name classes for
    // which that test expects a "not found" message. Validator 9301 carries the code 1234 that
    // theValidatorIsFoundByItsCode types.
    const QList<const char *> own {
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSale', 1, 'TFormReportDetailsBase1')",
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7007, 'ANN', 'Аннулирование', 9801, 'TpdSale', 1, '')",
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7008, 'ADD', 'Присоединение', 9801, 'TpdSale', 1, 'TFormReportDetailsBase2')",
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7009, 'UNK', 'Прочее', 9801, 'TpdSale', 1, 'TFormNoSuchDialog')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9703, 'V', 3, 'Аннулирование')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9704, 'A', 4, 'Присоединение')",
        ScsOfficeRows::PayCash,
        "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9603, 'EX', 'EX', 4, 'Обмен', 0)",
        "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9201, 'TKT', 'TKT', 'Билет', '555', 4)",
        "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
        "VALUES (9211, 9201, '12', 10, 0, 1, 1, 0)",
        "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
        "VALUES (9212, 9201, '12', 10, 0, 1, 0, 1)",
        "INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, name) VALUES (9301, 9401, 'MSQ123', 1234, 'Минск')",
        ScsOfficeRows::CashierReportOfToday,
        "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report, kol_bso, dat_begin, dat_end, status, num) "
        "VALUES (9671, 0, 0, CURRENT_DATE, CURRENT_DATE, 1, 2)",
    };
    // The test's own rows come last, after the currencies, the agency and the sale check rows. If
    // the environment cannot be built, the macro leaves init and Qt Test does not run the test
    // function, so the tests need no check of env.
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders,
                              QList<const char *> {"INSERT INTO currency (currency_id, kod, name, round_to, koef) "
                                                   "VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
                                                   ScsOfficeRows::Usd}
                                  + ScsOfficeRows::Agency + ScsOfficeRows::SaleCheck + own),
             qPrintable(env->errorString()));
    registerDialogWindows();
    // Stands in for the sum dialog, which would otherwise wait for a user. The result 1 means
    // confirmed and 0 cancelled.
    ScsOfficeHooks().AskSum = [this](const QString &, const QString &, QString &sum, double, const QString &) {
        const QString answer = answersSum.isEmpty() ? QString() : answersSum.takeFirst();
        if (answer == QLatin1String("cancel"))
            return 0;
        // sum is passed by reference and arrives with the offered value, so leaving it untouched
        // accepts that value.
        if (!answer.isEmpty())
            sum = answer;
        return 1;
    };
    TDMSession *s = env->session();
    SetScsCashierOfToday(s);
    SetConstValue(s, QStringLiteral("FIN_CHECK_REPORT"), QStringLiteral("7003"));
    SetConstValue(s, QStringLiteral("FLOW_KASSIR"), QStringLiteral("7010"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_PROC"), QStringLiteral("7020"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_TYPE"), QStringLiteral("7101"));
    SetScsAgencyAsCurrentOrg(s);
    // Ends the set-up transaction, so a rollback during a test cannot take the constants and the
    // current organisation away.
    s->Commit();
    // FiscalMode returns a reference to a global setting. It is put back here because payButtons
    // and the check test switch it on, and the next test would otherwise start with different
    // buttons.
    FiscalMode() = false;
    answersSum.clear();
    nextPay = 9800;
    captureAnswers();
}

// The order matters: the dialog points to params, params to the sale, and the sale was created on
// the session of the environment. Each goes before the thing it depends on, and the environment
// goes last.
void TestReportDetailsBase1::cleanup()
{
    dialog.reset();
    params.reset();
    sale.reset();
    releaseAnswers();
    DropScsOfficeDialogEnv(*this, sim);
}

// The sale total is the sum of its payment lines, so sale and payments agree: lines of 40 and 5
// give 45 in the three amount columns, and no lines give 0. Both check digits are stored as 4,
// which is right for 1234567890 with coupon 555. A test that passes another number stores it with
// this same digit.
void TestReportDetailsBase1::addTicket(int id, int status, const QList<std::pair<int, double>> &pays, int operation,
                                       int process, const QString &sabre, double num, int eTicket, int alien)
{
    double total = 0;
    for (const auto &p : pays)
        total += p.second;
    // QString::arg fills the lowest numbered place that is left, so the calls below must stay in
    // the order of the numbers. %8 and %10 stand in several columns and are filled everywhere by
    // one call. The call with three arguments fills %3, %4 and %5 together.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, scs_report_to_kassir_id, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, "
                        "psum_fare_decl, psum_total, kurs_fare, e_ticket, alien, bso_type_id, validator, org_id, status) values "
                        "(%1, %2, %3, 4, 555, '555', '%4', 4, '%5', %6, %7, %8, %8, %9, %10, %10, %10, 1, %11, %12, 9201, "
                        "'MSQ123', 9401, 1)")
             .arg(id)
             .arg(process)
             .arg(QString::number(num, 'f', 0), sabre, today())
             .arg(status)
             .arg(Kassir)
             .arg(Usd)
             .arg(operation)
             .arg(total)
             .arg(eTicket)
             .arg(alien));
    // Payment and fare currency are the same with a rate of 1, so one amount serves for both sums.
    // num_check 0 marks a payment without a printed check.
    for (const auto &p : pays)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                            "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
                 .arg(++nextPay)
                 .arg(id)
                 .arg(p.first)
                 .arg(Usd)
                 .arg(p.second));
    // Committed here, so a test that changes the rows afterwards with exec commits once more
    // before it opens the dialog.
    env->session()->Commit();
}

// Replaces the dialog of an earlier call, so a pointer returned before is dead after this one. The
// result stays owned by the member dialog and must not be deleted by the caller.
TFormReportDetailsBase1 *TestReportDetailsBase1::open(int id, int mode)
{
    // The old dialog has to go before the sale and the parameters under it are replaced, as it
    // still points to both.
    dialog.reset();
    sale = std::make_unique<TpdSale>(env->session());
    sale->Load(TObjectID::fromInt(id));
    params = std::make_unique<TParamsEditFlow>(sale.get(), mode, env->session());
    // The cast is unchecked. It holds because the meta object passed in names this very class.
    dialog.reset(static_cast<TFormReportDetailsBase1 *>(
        TFormBaseDBGridDlg::CreateWithParams(&TFormReportDetailsBase1::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    dialog->LoadDetails();
    ShowScsDialog(dialog.get());
    return dialog.get();
}

// --- base dialog --------------------------------------------------------------------------------

void TestReportDetailsBase1::theTicketCheckDigitFollowsTheNumber()
{
    addTicket(9001, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1200000000"), 1200000000);
    TFormReportDetailsBase1 *d = open(9001);
    // (555 × 10^10 + 1234567890) mod 7: 10^10 ≡ 4 and 555 ≡ 2, so 555 × 10^10 ≡ 1; 1234567890 ≡ 3; 1 + 3 = 4
    TypeAndLeave(d->edSabreNum, QStringLiteral("1234567890"), d->edpKassir->lineEdit());
    // The number is read from the sale and not from the edit, which shows that leaving the field
    // has carried the text into the object.
    QCOMPARE(d->Sale()->SabreNum(), QStringLiteral("1234567890"));
    QCOMPARE(d->Sale()->SabreCh(), 4);
    QCOMPARE(d->edSabreCH->text().trimmed(), QStringLiteral("4"));
    saveScreenshot(d, QStringLiteral("report_details_base1"));
}

// Two checks at two moments: the range is checked as soon as the focus leaves the digit, even for
// edNum next to it, while the comparison with the computed digit waits until the focus goes to the
// cashier field. A remainder of division by 7 lies between 0 and 6, so 7 can be refused without
// knowing the number.
void TestReportDetailsBase1::theBlankCheckDigitIsRangedAndChecked()
{
    addTicket(9002, 2, {{PayCash, 40}});
    TFormReportDetailsBase1 *d = open(9002);
    TypeAndLeave(d->edCh, QStringLiteral("7"), d->edNum);
    // value(0) gives an empty text when no message came, so a missing message shows up as a failed
    // comparison and not as an access beyond the list.
    QCOMPARE(messages.value(0), QStringLiteral("Контрольный разряд должен быть равен от 0 до 6."));
    messages.clear();
    // 1234567890 with coupon 555 wants 4 (worked above); 5 is refused on leaving the group
    TypeAndLeave(d->edCh, QStringLiteral("5"), d->edpKassir->lineEdit());
    QCOMPARE(messages.value(0), QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: 4"));
}

void TestReportDetailsBase1::theValidatorIsFoundByItsCode()
{
    addTicket(9003, 2, {{PayCash, 40}});
    // The stored name and id are made useless first, so the id 9301 and the name MSQ123 checked
    // below can only come from the lookup of the typed code.
    exec(QStringLiteral("update scs_sale set validator = 'OTHER', validator_id = null where scs_sale_id = 9003"));
    env->session()->Commit();
    TFormReportDetailsBase1 *d = open(9003);
    QLineEdit *validator = d->edpValidator->lineEdit();
    // The blank inside the code is dropped before the lookup: "12 34" finds the row with kod 1234.
    TypeAndLeave(validator, QStringLiteral("12 34"), d->edpKassir->lineEdit());
    QCOMPARE(d->Sale()->ValidatorID(), TObjectID::fromInt(9301));
    QCOMPARE(d->Sale()->ValidatorName(), QStringLiteral("MSQ123"));
    // letters: not looked up, the focus comes back
    TypeAndLeave(validator, QStringLiteral("12A"), d->edpKassir->lineEdit());
    QVERIFY(validator->hasFocus());
    // nine characters are cut back to eight
    messages.clear();
    validator->clear();
    // Typed key by key without leaving the field, because the length rule acts while typing: the
    // ninth character brings the message and is removed again.
    QTest::keyClicks(validator, QStringLiteral("123456789"));
    QCOMPARE(messages.value(0), QStringLiteral("Не более 8 символов"));
    QCOMPARE(validator->text(), QStringLiteral("12345678"));
}

void TestReportDetailsBase1::anEmptyValidatorIsRefused()
{
    addTicket(9004, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    // Eight blanks and not an empty text, which shows that a validator of blanks alone counts as
    // not filled in.
    exec(QStringLiteral("update scs_sale set validator = '        ' where scs_sale_id = 9004"));
    env->session()->Commit();
    TFormReportDetailsBase1 *d = open(9004);
    // failureText runs the call and returns the text of its failure, or an empty text if it went
    // through. Other tests compare with an empty QString to demand success.
    QCOMPARE(failureText([&] { d->Validate(); }), QStringLiteral("Не заполнен валидатор"));
}

void TestReportDetailsBase1::anETicketSavesItsTicketNumberAsBlank()
{
    // The blank number is stored as 0 and only the ticket number is given, so the 1234567890 found
    // in num after saving must have been taken over from sabre_num.
    addTicket(9005, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1234567890"), 0, 1);
    TFormReportDetailsBase1 *d = open(9005);
    QVERIFY(d->cbEticket->isChecked());
    QVERIFY(!d->gbSabre->isVisible());
    // the payment currency survives the dialog's working copy
    QCOMPARE(d->Sale()->CurFareID(), TObjectID::fromInt(Usd));
    QCOMPARE(d->edpCurrency->text(), QStringLiteral("USD"));
    QVERIFY(d->Validate());
    QCOMPARE(failureText([&] { d->ApplyChanges(); }), QString());
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = 9005")).toDouble(), 1234567890.0);
    QCOMPARE(plain(QStringLiteral("select ch from scs_sale where scs_sale_id = 9005")).toInt(), 4);
    QCOMPARE(plain(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = 9005")).toInt(), Usd);
}

// Each half repeats one number and keeps the other apart, so only the rule meant can refuse. 9006
// and 9007 share the blank 1234567890 under two ticket numbers. 9008 and 9009 share the ticket
// 5550000003 on the blanks 1234567893 and 1234567894.
void TestReportDetailsBase1::duplicatesAreRefused()
{
    // neutral blanks: no number checks before the duplicate ones
    addTicket(9006, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("5550000001"), 1234567890, 0, 1);
    addTicket(9007, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("5550000002"), 1234567890, 0, 1);
    TFormReportDetailsBase1 *d = open(9007);
    QCOMPARE(failureText([&] { d->ApplyChanges(); }), QStringLiteral("Над бланком уже проведена данная операция"));
    // an annulment of a ticket number that exists already
    addTicket(9008, 2, {}, OpAnnul, ProcSale, QStringLiteral("5550000003"), 1234567893, 0, 1);
    addTicket(9009, 2, {}, OpAnnul, ProcSale, QStringLiteral("5550000003"), 1234567894, 0, 1);
    // The first dialog is deleted by this call, so d has to be assigned anew.
    d = open(9009);
    QCOMPARE(failureText([&] { d->ApplyChanges(); }), QStringLiteral("Билет №5550000003 уже существует."));
}

void TestReportDetailsBase1::statusSuffixes()
{
    // The index is the ticket status. The statuses 0 and 1 share a text, as do 2 and 3, so seven
    // entries hold five different texts.
    const char *ru[] = {" (Загружен)", " (Загружен)", " (Распечатан)", " (Распечатан)", " (Ручной)", " (Отправленный на оплату)",
                        " (Оплаченный)"};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(TFormReportDetailsBase1::StatusSuffix(i), QString::fromUtf8(ru[i]));
    addTicket(9010, 6, {{PayCash, 40}});
    const QString title = open(9010)->windowTitle();
    QVERIFY2(title.startsWith(QStringLiteral("Продажа (Оплаченный)")), qPrintable(title));
}

void TestReportDetailsBase1::englishCaptionsAreResourceTexts()
{
    const int locale = CurrentLocale();
    // Set before the dialog is opened, because the captions are chosen while it is being built. A
    // dialog that is already open changes its texts only through Localize, as the second half
    // shows.
    CurrentLocale() = 1033;
    addTicket(9011, 6, {{PayCash, 40}});
    TFormReportDetailsBase1 *d = open(9011);
    // Only the suffix is translated. The name in front comes from the process row in the database
    // and stays as stored.
    QVERIFY2(d->windowTitle().startsWith(QStringLiteral("Продажа (Payed)")), qPrintable(d->windowTitle()));
    QCOMPARE(d->btnNew->text(), QStringLiteral("New"));
    QCOMPARE(d->grValidator->title(), QStringLiteral("Place of issue"));
    QCOMPARE(d->edRem->EditLabel()->text(), QStringLiteral("Endorsments/Restrictions"));
    // the language file replaces a text
    Localizer().LoadFromText(QStringLiteral("[1033]\nsScsTicketNew=\"Next\"\nsScsTicketStatus6=\" (Paid)\"\n"));
    // The loaded text has an effect only with the matching section selected and Active set.
    // StatusSuffix then returns the new text at once, while the button keeps "New" until Localize
    // runs.
    Localizer().Locale = 1033;
    Localizer().Active = true;
    QCOMPARE(TFormReportDetailsBase1::StatusSuffix(6), QStringLiteral(" (Paid)"));
    d->Localize();
    QCOMPARE(d->btnNew->text(), QStringLiteral("Next"));
    // The localizer and the locale are global, so both are put back for the tests that follow and
    // expect Russian texts.
    Localizer().Clear();
    Localizer().Active = false;
    CurrentLocale() = locale;
}

// --- buttons -----------------------------------------------------------------------------------

void TestReportDetailsBase1::payButtons_data()
{
    QTest::addColumn<bool>("kassa");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("buch");
    QTest::addColumn<bool>("kassir");
    QTest::addColumn<int>("numCheck");
    QTest::addColumn<bool>("pays");
    // the pay type of the payment: cash prints a fiscal check, the exchange none
    QTest::addColumn<int>("payType");
    // visible: "Опл.", "Чек", "Копия"
    QTest::addColumn<QString>("shown");
    QTest::newRow("kassa on: only pay") << true << true << 2 << false << true << 0 << true << int(PayCash) << "opl";
    QTest::newRow("kassa on, paid status") << true << true << 6 << false << true << 0 << true << int(PayCash) << "opl-disabled";
    // The reference case. The rows "not fiscal", "no payments", "loaded status", "accountant
    // report", "no cashier report" and "check-free payments: none" each change one input of it,
    // and each loses the button, so every one of these conditions is needed for "Чек".
    QTest::newRow("fiscal: check") << false << true << 2 << false << true << 0 << true << int(PayCash) << "chk";
    QTest::newRow("not fiscal: none") << false << false << 2 << false << true << 0 << true << int(PayCash) << "";
    QTest::newRow("no payments: none") << false << true << 2 << false << true << 0 << false << int(PayCash) << "";
    QTest::newRow("loaded status: none") << false << true << 0 << false << true << 0 << true << int(PayCash) << "";
    // Two inputs differ from the reference case: the paid status and a check number other than 0
    // on the payment.
    QTest::newRow("printed check: copy") << false << true << 6 << false << true << 77 << true << int(PayCash) << "copy";
    QTest::newRow("accountant report: none") << false << true << 2 << true << true << 0 << true << int(PayCash) << "";
    QTest::newRow("accountant report, kassa: none") << true << true << 2 << true << true << 0 << true << int(PayCash) << "";
    QTest::newRow("no cashier report: none") << false << true << 2 << false << false << 0 << true << int(PayCash) << "";
    // payments of a pay type without fiscal check count as printed: no "Чек", and no "Копия"
    // either, as no check exists; with the cash desk "Опл." stays off
    QTest::newRow("check-free payments: none") << false << true << 2 << false << true << 0 << true << int(PayExchange) << "";
    QTest::newRow("check-free payments, kassa") << true << true << 2 << false << true << 0 << true << int(PayExchange) << "opl-disabled";
}

void TestReportDetailsBase1::payButtons()
{
    QFETCH(bool, kassa);
    QFETCH(bool, fiscal);
    QFETCH(int, status);
    QFETCH(bool, buch);
    QFETCH(bool, kassir);
    QFETCH(int, numCheck);
    QFETCH(bool, pays);
    QFETCH(int, payType);
    QFETCH(QString, shown);
    // The cash desk setting, the fiscal mode and all row changes come before open, because the
    // buttons are judged as the dialog shows them right after loading.
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), kassa ? QStringLiteral("-1") : QStringLiteral("0"));
    env->session()->Commit();
    FiscalMode() = fiscal;
    addTicket(9020, status, pays ? QList<std::pair<int, double>> {{payType, 40}} : QList<std::pair<int, double>> {});
    // addTicket stores 0 as check number, so the wanted one is set afterwards. Without payments
    // the statement changes no row.
    exec(QStringLiteral("update scs_pay set num_check = %1 where scs_sale_id = 9020").arg(numCheck));
    if (buch)
        exec(QStringLiteral("update scs_sale set scs_report_to_airline_id = %1 where scs_sale_id = 9020").arg(Buch));
    if (!kassir)
        exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = null where scs_sale_id = 9020"));
    env->session()->Commit();
    TFormReportDetailsBase1 *d = open(9020);
    QCOMPARE(ShownPayButtons(d), shown);
    // the row keeps the order and the right side: each visible button left of the next
    QList<QPushButton *> row {d->btnNew, d->btnChkCopy, d->btnPrintChk, d->btOpl, d->btnOk(), d->btnCancel()};
    // Starts below 0, so a first button at position 0 passes. Hidden buttons are skipped and leave
    // x at the last visible one.
    int x = -1;
    for (QPushButton *b : row)
        if (b->isVisible()) {
            QVERIFY(b->x() > x);
            x = b->x();
        }
    // Only one data row takes the picture, as every row would write to the same file name.
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("kassa on: only")))
        saveScreenshot(d, QStringLiteral("report_details_base1_buttons"));
}

void TestReportDetailsBase1::theCheckIsPrintedOrCancelled()
{
    sim.SetNumber(QStringLiteral("SIM0001"));
    QVERIFY(sim.Start());
    // The port is read after Start, when the simulator is listening.
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), sim.Port()};
    {
        // The register number and the opening balances are set up and committed before any check
        // is printed. The inner block ends this client before the dialog is opened.
        TFormBaseSalesRegister client(env->session());
        client.GetRegisterNum();
        client.InitFiscalRests();
        env->session()->Commit();
    }
    FiscalMode() = true;
    // The sale totals 45, but the exchange line gets no fiscal check, so the sum confirmed further
    // down is 40, the cash part alone.
    addTicket(9030, 2, {{PayCash, 40}, {PayExchange, 5}}, OpSale, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    // the sum dialog cancelled: nothing printed, "Чек" back on
    answersSum = {QStringLiteral("cancel")};
    TFormReportDetailsBase1 *d = open(9030);
    QVERIFY(d->btnPrintChk->isVisible());
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages.value(0), QStringLiteral("Операция печати чека прекращена"));
    QVERIFY(d->btnPrintChk->isEnabled());
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9030")).toInt(), 2);
    // confirmed: the check is printed, the ticket paid, the dialog closed with OK
    messages.clear();
    answersSum = {QStringLiteral("40")};
    // Prepared before the click, because the click does not return while the modal window is open.
    // Nothing could press its OK button afterwards.
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    QVERIFY(!d->isVisible());
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9030")).toInt(), 6);
    // The check number is looked up on the cash line only, the one with pay type 9601.
    QVERIFY(plain(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9030 and scs_type_pay_id = 9601")).toInt() > 0);
    // the printed check: "Копия" prints its copy, "Чек" stays off
    sim.ClearCommands();
    // The sale is loaded again from the database, so the buttons now follow the stored status and
    // check number and not the state of the closed dialog.
    d = open(9030);
    QVERIFY(d->btnChkCopy->isVisible());
    QVERIFY(!d->btnPrintChk->isVisible());
    QTest::mouseClick(d->btnChkCopy, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    // The command list was emptied above, so this counts only what the click on "Копия" has sent.
    QCOMPARE(ScsCommandCount(sim, 24), 1);
    QVERIFY(!d->btnPrintChk->isEnabled());
}

// --- "Новый" -----------------------------------------------------------------------------------

void TestReportDetailsBase1::newBlankOfAnAdditionIsRefused()
{
    // The process stays ProcSale, so the refusal must come from the operation of the sale.
    addTicket(9040, 2, {{PayCash, 40}}, OpAdd, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    TFormReportDetailsBase1 *d = open(9040);
    QTest::mouseClick(d->btnNew, Qt::LeftButton);
    QCOMPARE(messages.value(0), QStringLiteral("Нельзя скопировать бланк с присоединённого"));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), 1);
}

void TestReportDetailsBase1::newBlankCancelledLeavesNoSale()
{
    addTicket(9041, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    TFormReportDetailsBase1 *d = open(9041);
    // A QVERIFY inside the handler leaves only the handler, and a dialog that never opened would
    // not call it at all. The flag, checked after the click, catches both.
    bool asked = false;
    answerModal([&](QWidget *modal) {
        auto *fill = qobject_cast<TFormFillNum *>(modal);
        QVERIFY(fill);
        asked = true;
        QCOMPARE(fill->Params().Kind, 2);
        QCOMPARE(fill->Params().RelatedSaleID, TObjectID::fromInt(9041));
        QCOMPARE(fill->Params().TreeNum, 10101);
        QCOMPARE(fill->KodAviaEdit()->text(), QStringLiteral("555"));
        saveScreenshot(fill, QStringLiteral("scs_fill_num"));
        QTest::mouseClick(fill->CancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(d->btnNew, Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(messages, QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), 1);
    // Neither a half-made sale nor copied payment lines may remain. The dialog also has to be back
    // on the sale it was opened with.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay")), 1);
    QCOMPARE(d->Sale()->GetID(), TObjectID::fromInt(9041));
    QCOMPARE(d->edNum->text().trimmed(), QStringLiteral("1234567890"));
}

// Differs from the refused addition only in the operation and the message. The dialog keeps
// showing the refund.
void TestReportDetailsBase1::newBlankOfARefundIsRefused()
{
    addTicket(9042, 2, {{PayCash, 40}}, OpRefund, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    TFormReportDetailsBase1 *d = open(9042);
    QTest::mouseClick(d->btnNew, Qt::LeftButton);
    QCOMPARE(messages.value(0), QStringLiteral("Возврат нельзя копировать"));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), 1);
    QCOMPARE(d->Sale()->GetID(), TObjectID::fromInt(9042));
}

void TestReportDetailsBase1::newBlankMakesTheNextSale()
{
    addTicket(9043, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    TFormReportDetailsBase1 *d = open(9043);
    QStringList added;
    // Set after the dialog was opened. That is enough, as the dialog holds a pointer to params and
    // looks at the list only when it saves.
    params->AddedDocs = &added;
    answerModal([&](QWidget *modal) {
        auto *fill = qobject_cast<TFormFillNum *>(modal);
        QVERIFY(fill);
        QTest::keyClicks(fill->NumEdit(), QStringLiteral("1234567891"));
        QTest::mouseClick(fill->OkButton(), Qt::LeftButton);
    });
    // Ctrl+Insert on the dialog takes the same way as a click on btnNew.
    QTest::keyClick(d, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(messages, QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), 2);
    // The id is assigned while saving and not known beforehand, so the new sale is found by its
    // blank number.
    const int fresh = plain(QStringLiteral("select scs_sale_id from scs_sale where num = 1234567891")).toInt();
    QVERIFY(fresh != 0 && fresh != 9043);
    QCOMPARE(d->Sale()->GetID(), TObjectID::fromInt(fresh));
    // 1234567891 ≡ 4 (mod 7) and 555 × 10^10 ≡ 1: check digit 5
    QCOMPARE(plain(QStringLiteral("select ch from scs_sale where scs_sale_id = ?"), {fresh}).toInt(), 5);
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = 9043")).toDouble(), 1234567890.0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = %1").arg(fresh)), 1);
    // the sale it was made from keeps its own payment
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9043")), 1);
    QCOMPARE(plain(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = 9043")).toInt(), Usd);
    QCOMPARE(plain(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = ?"), {fresh}).toInt(), Usd);
    QVERIFY(d->windowTitle().endsWith(QStringLiteral(" [добавление]")));
    // The same dialog goes on with the new sale in copy mode. Nothing is opened a second time,
    // which is why d stays valid.
    QCOMPARE(d->GetEditMode(), int(TParamsEdit::mdCopy));
    QVERIFY(params->FullRefresh);
    // The opener's list: the sale it was made from was saved first, and the list changed.
    QCOMPARE(added, QStringList {QStringLiteral("9043")});
    QVERIFY(params->ListChanged);
    // The new sale gets its own ticket number; OK adds it to the list too.
    TypeAndLeave(d->edSabreNum, QStringLiteral("1234567899"), d->edpKassir->lineEdit());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(added, (QStringList {QStringLiteral("9043"), QString::number(fresh)}));
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select sabre_num from scs_sale where scs_sale_id = ?"), {fresh}).toString(),
             QStringLiteral("1234567899"));
    // The ticket number typed for the new sale must not reach the old one, though both passed
    // through the same dialog.
    QCOMPARE(plain(QStringLiteral("select sabre_num from scs_sale where scs_sale_id = 9043")).toString(), QStringLiteral("1234567890"));
}

// --- registry ---------------------------------------------------------------------------------

void TestReportDetailsBase1::theRegistryFindsTheProcessDialog()
{
    QVERIFY(FlowDlgFormDescriptions().contains(QStringLiteral("TFormReportDetailsBase1=Аннулирование всех типов БСО")));
    // A class can be registered only once. The second attempt fails even with the same
    // description.
    QCOMPARE(failureText([] {
                 RegisterFlowDlgForm(&TFormReportDetailsBase1::staticMetaObject, QStringLiteral("Аннулирование всех типов БСО"));
             }),
             QStringLiteral("Класс TFormReportDetailsBase1 уже зарегистрирован"));
    addTicket(9050, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    const struct
    {
        int process;
        const char *text;
    } cases[] = {{ProcAnnul, "Не подвязана диалоговая форма."},
                 {7009, "Форма TFormNoSuchDialog не найдена \r\nили не загружена соответствующая библиотека."},
                 {ProcAdd, "Форма TFormReportDetailsBase2 не найдена \r\nили не загружена соответствующая библиотека."}};
    for (const auto &c : cases) {
        TpdSale doc(env->session());
        doc.Load(TObjectID::fromInt(9050));
        // Changes the process of this object only. The stored sale keeps 7005, and the last part
        // of the test loads it again with that process.
        doc.SetFlowProcessInID(TObjectID::fromInt(c.process));
        bool shown = false;
        // Closes a window that opens against expectation, so the test fails on the flag and does
        // not hang in a modal loop.
        answerModal([&](QWidget *modal) {
            shown = true;
            modal->close();
        }, 300);
        QCOMPARE(failureText([&] { ShowProcessDialog(&doc, TParamsEdit::mdView, env->session()); }), QString::fromUtf8(c.text));
        // The handler refers to the local flag shown, so the wait is longer than the 300 given to
        // answerModal. The handler is then over before the flag goes out of scope.
        QTest::qWait(400);
        QVERIFY(!shown);
    }
    // A sale that was never loaded has no process at all. That gives a different message from a
    // process whose form column is empty.
    TpdSale none(env->session());
    QCOMPARE(failureText([&] { ShowProcessDialog(&none, TParamsEdit::mdView, env->session()); }),
             QStringLiteral("К бизнес процессу не подвязана форма!"));
    // the named dialog opens for the sale in view mode
    TpdSale doc(env->session());
    doc.Load(TObjectID::fromInt(9050));
    QString title;
    answerModal([&](QWidget *modal) {
        title = modal->windowTitle();
        saveScreenshot(modal, QStringLiteral("report_details_base1_view"));
        qobject_cast<TFormReportDetailsBase1 *>(modal)->btnCancel()->click();
    });
    // The handler presses btnCancel, and the call returns 2 for it.
    QCOMPARE(ShowProcessDialog(&doc, TParamsEdit::mdView, env->session()), 2);
    QVERIFY(title.startsWith(QStringLiteral("Продажа")));
}

QTEST_MAIN(TestReportDetailsBase1)
// --- the opener's list of added documents ------------------------------------------------------

void TestReportDetailsBase1::aSavedSaleJoinsTheOpenersAddedDocuments()
{
    addTicket(9060, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("1234567890"), 1234567890, 0, 1);
    // An opener with plain edit parameters that keeps a list of the documents it added.
    QStringList added {QStringLiteral("77")};
    sale = std::make_unique<TpdSale>(env->session());
    sale->Load(TObjectID::fromInt(9060));
    // Built by hand and not through open, because this opener uses the plain TParamsEdit and not
    // TParamsEditFlow.
    TParamsEdit edit(sale.get(), TParamsEdit::mdEdit, env->session());
    edit.AddedDocs = &added;
    dialog.reset(static_cast<TFormReportDetailsBase1 *>(
        TFormBaseDBGridDlg::CreateWithParams(&TFormReportDetailsBase1::staticMetaObject, &edit, QStringLiteral("DEF"))));
    TFormReportDetailsBase1 *d = dialog.get();
    d->LoadDetails();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    // A changed remark and OK: the sale is saved and its id joins the list once.
    TypeAndLeave(d->edRem->lineEdit(), QStringLiteral("NONREF"), d->edpKassir->lineEdit());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(added, (QStringList {QStringLiteral("77"), QStringLiteral("9060")}));
    // Saving an existing sale adds its id but leaves this flag alone, unlike "Новый" in
    // newBlankMakesTheNextSale, which sets it.
    QVERIFY(!edit.ListChanged);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select rem from scs_sale where scs_sale_id = 9060")).toString(), QStringLiteral("NONREF"));
    // Saving again adds no second line; a refused save adds none.
    QVERIFY(d->ApplyChanges());
    QCOMPARE(added.size(), 2);
    // Emptied on purpose: with 9060 still listed, the rule against double entries would hide an id
    // added by the refused save.
    added.clear();
    // A second sale with the same blank number 1234567890 is written beside the open dialog, so
    // the save that has just succeeded is now refused as a duplicate.
    addTicket(9061, 2, {{PayCash, 40}}, OpSale, ProcSale, QStringLiteral("5550000001"), 1234567890, 0, 1);
    QCOMPARE(failureText([&] { d->ApplyChanges(); }), QStringLiteral("Над бланком уже проведена данная операция"));
    QCOMPARE(added, QStringList());
    // edit and added are local, while dialog is a member that lives until cleanup. It has to go
    // here, before the parameters it points to disappear.
    dialog.reset();
}

#include "tst_report_details_base1.moc"
