// The blank-number dialog "Ввод номера бланка" on a real database, driven through its widgets: the
// check digits, the refusals of OK, the focus at the last digit, the locked controls, the joined
// blank's coupons and process, the refund preparation of a found and of an unknown ticket (and its
// refusal, which saves nothing), and the results of ExecuteFillNum. Screenshots go to the build
// folder.
#include <sales/reports/windows/scs_fill_num.h>

#include <sales/office/tests/scs_office_test_fixture.h>

#include <flow/flow_operations.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

#include <testing/widget_test.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace zelmar::testing;

namespace {

// The SQL texts in init repeat these identifiers as literals, so a change has to be made in both
// places.
constexpr int ProcSale = 7005, ProcJoined = 7006;
constexpr int OpSale = 9701, OpRefund = 9702, OpJoined = 9704;
constexpr int Tkt = 9201, Mco = 9202, FormTkt = 9251;
constexpr int PayIn = 9602;
constexpr int KassirReport = 9661;

} // namespace

// A test prepares rows with addSale and addCoupon, makes the dialog's sale with newSale, fills the
// parameters with paramsOf and passes both the parameters and a drive function to run. QObject
// stands first among the bases because moc requires it.
class TestScsFillNum : public QObject, public ListFormFixture, public ScsOfficeDialogAnswers
{
    Q_OBJECT
public:
    TestScsFillNum() : ListFormFixture(QStringLiteral("scs_fill_num")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theCheckDigitIsCheckedForAirline628Only_data();
    void theCheckDigitIsCheckedForAirline628Only();
    void aTicketCheckDigitOf7IsRefused();
    void aRefundIsNotCopied();
    void okRefuses_data();
    void okRefuses();
    void theTenthDigitMovesTheFocusOn();
    void theDateAndTheNeutralFlagAreLocked_data();
    void theDateAndTheNeutralFlagAreLocked();
    void aJoinedBlankGetsItsCouponsAndProcess();
    void aNewSaleTakesTheChosenProcess();
    void aRefundCopiesTheRefundedTicket_data();
    void aRefundCopiesTheRefundedTicket();
    void aRefundOfAVoidCouponSavesNothing();
    void aRefundOfAnUnknownTicketIsEmpty();
    void theResultsOfExecuteFillNum_data();
    void theResultsOfExecuteFillNum();

private:
    // The defaults describe a paper ticket of the four-coupon type in no cashier report; status
    // goes into ticket_status, not into the column named status.
    void addSale(int id, int operation, double num, int bsoType = Tkt, int alien = 1, int eticket = 0, int status = 4,
                 int kassirReport = 0);
    void addCoupon(int sale, int number, int type);
    // A new sale saved (as the callers save it before the dialog), with coupon digit 1.
    TpdSale *newSale();
    // Points to the current sale, so newSale or a load into sale has to come first.
    TFillNumParams paramsOf(int kind, const QString &kodAvia = QStringLiteral("555"), int isKassir = 0);
    // Opens the dialog, runs the drive on it once shown and answers ExecuteFillNum's result.
    int run(TFillNumParams &params, const std::function<void(TFormFillNum *)> &drive);
    static void typeNumber(TFormFillNum *d, const QString &digits);
    static void chooseOperation(TFormFillNum *d, int index);
    int count(const QString &sql) { return plain(sql).toInt(); }

    // The sale under test. The parameters hold a plain pointer to it, so it must stay alive until
    // ExecuteFillNum has returned.
    std::unique_ptr<TpdSale> sale;
    // The last identifier given to a coupon row; init sets it back, since the tables are new for
    // each test.
    int nextId = 9800;
    // The runner and the chooser are global, so the values found by init are kept here and put
    // back by cleanup.
    TFlowDialogRunner previousRunner;
    TFlowProcessChooser previousChooser;
};

void TestScsFillNum::init()
{
    // These rows fit together: the service row ties operation 9704 and blank form 9251 to process
    // 7006, blank type 9201 has that form and four coupons, and the two processes name the forms
    // that their dialogs use. The tests of joined blanks and refunds get their expected values
    // from here.
    const QList<const char *> own {
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSale', 0, 'TFormReportDetailsBase11')",
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7006, 'JOIN', 'Присоединённый бланк', 9801, 'TpdSale', 0, 'TFormReportDetailsBase14')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9704, 'A', 4, 'Присоединение')",
        ScsOfficeRows::PayCash,
        "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) "
        "VALUES (9602, 'IN', 'IN', 2, 'Интернет', 0)",
        "INSERT INTO bso_form (id, name) VALUES (9251, 'Билет')",
        "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon, form_bso_id) "
        "VALUES (9201, 'TKT', 'TKT', 'Билет', '555', 4, 9251)",
        "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) "
        "VALUES (9202, 'MCO', 'MCO', 'MCO', '555', 1)",
        // the joined blank of the ticket form is made by its own process
        "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_not_found, "
        "is_for_sabre, is_for_amadeus, is_for_sirena, is_for_galileo, is_for_gabriel, is_eticket) "
        "VALUES (9261, 7006, 9704, 9251, 0, 0, 0, 0, 0, 0, 0)",
        ScsOfficeRows::CashierReportOfToday,
    };
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders,
                              QList<const char *> {"INSERT INTO currency (currency_id, kod, name, round_to, koef) "
                                                   "VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
                                                   ScsOfficeRows::Usd}
                                  + ScsOfficeRows::Agency + own),
             qPrintable(env->errorString()));
    TDMSession *s = env->session();
    // The dialog runs as today's cashier of the agency. Both settings are made on the session and
    // committed before the first test step.
    SetScsCashierOfToday(s);
    SetScsAgencyAsCurrentOrg(s);
    s->Commit();
    nextId = 9800;
    // Read before the assignment below; afterwards the former chooser could not be restored.
    previousRunner = FlowDialogRunner();
    previousChooser = FlowProcessChooser();
    // the business process of a new sale is the sale's
    FlowProcessChooser() = [](TObjectID &id, const QVariant &, int, TDMSession *, TpdTree *, const QString &) {
        // Stands in for the choice of a process: it answers with the process of a sale and reports
        // that a choice was made.
        id = TObjectID::fromInt(ProcSale);
        return true;
    };
    // From here on the messages of the dialog are collected in messages instead of waiting for an
    // answer; cleanup has to end this with releaseAnswers.
    captureAnswers();
}

void TestScsFillNum::cleanup()
{
    // The sale was made on the environment's session, so it goes first and dropEnv comes last.
    sale.reset();
    // The tests' runners capture local variables by reference and must not stay in place after the
    // test function has returned.
    FlowDialogRunner() = previousRunner;
    FlowProcessChooser() = previousChooser;
    releaseAnswers();
    dropEnv();
}

// Inserts a finished sale by SQL, past the dialog and its checks, so that a test can find it as
// sold. It has the passenger name and amounts of 100, which a refund can copy. A kassirReport of 0
// is stored as null, that is, the sale is in no cashier report.
void TestScsFillNum::addSale(int id, int operation, double num, int bsoType, int alien, int eticket, int status, int kassirReport)
{
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, "
                        "kurs_fare, e_ticket, alien, bso_type_id, org_id, status, is_conj, fio_pass, scs_report_to_kassir_id, "
                        "rem) values (%1, %2, %3, 0, 1, '555', '', 0, CURRENT_DATE, %4, 9902, 9902, %5, 100, 100, 100, 1, %6, %7, "
                        "%8, 9401, 1, 0, 'IVANOV/IVAN', %9, 'ЗАМЕТКА')")
             .arg(id)
             .arg(ProcSale)
             .arg(QString::number(num, 'f', 0))
             .arg(status)
             .arg(operation)
             .arg(eticket)
             .arg(alien)
             .arg(bsoType)
             .arg(kassirReport ? QString::number(kassirReport) : QStringLiteral("null")));
    env->session()->Commit();
}

// Adds one coupon to a sale made by addSale. The identifier is counted up before it is used, so
// the first coupon of a test gets 9801.
void TestScsFillNum::addCoupon(int saleId, int number, int type)
{
    exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, num_coup, type_coup, carrier, class, farebasis_code) "
                        "values (%1, %2, %3, %4, null, null, 'YOW')")
             .arg(++nextId)
             .arg(saleId)
             .arg(number)
             .arg(type));
    env->session()->Commit();
}

// Saves the sale but does not commit it: a rollback after a cancelled dialog removes the row, as
// the test of the results checks. The sale is of the four-coupon type and has the process of a
// sale, so a test that expects a different process sees a real change. The pointer returned stays
// owned by the member.
TpdSale *TestScsFillNum::newSale()
{
    sale = std::make_unique<TpdSale>(env->session());
    sale->SetCpn(1);
    sale->SetAlien(1);
    sale->SetBsoTypeID(TObjectID::fromInt(Tkt));
    sale->SetFlowProcessInID(TObjectID::fromInt(ProcSale));
    sale->SetCurFareID(TObjectID::fromInt(9902));
    sale->Save();
    return sale.get();
}

// Fills in what a caller passes to the dialog. In these tests kind 0 is a new sale with a choice
// of the operation, 1 a joined blank, 2 the next blank and 3 a copy. The organisation 9401 is the
// one that addSale writes.
TFillNumParams TestScsFillNum::paramsOf(int kind, const QString &kodAvia, int isKassir)
{
    TFillNumParams p;
    p.Session = env->session();
    p.PDObject = sale.get();
    p.Mode = TParamsEdit::mdInsert;
    p.KodAvia = kodAvia;
    p.OrgID = TObjectID::fromInt(9401);
    p.Kind = kind;
    p.IsKassir = isKassir;
    p.SaleDate = TDateTime::fromDate(QDate::currentDate());
    return p;
}

// ExecuteFillNum does not return while its dialog is open, so the work on the dialog is registered
// first and runs inside the modal loop. The result comes back after the dialog has closed.
int TestScsFillNum::run(TFillNumParams &params, const std::function<void(TFormFillNum *)> &drive)
{
    answerModal([&](QWidget *modal) {
        auto *d = qobject_cast<TFormFillNum *>(modal);
        if (!d) {
            QFAIL("the blank-number dialog is not the modal window");
            return;
        }
        // The inner function catches the return hidden in QVERIFY: a failed wait leaves just this
        // block, and the code after it still closes the dialog. Without it a failed check would
        // leave the modal loop running and the test would hang.
        [&] {
            d->activateWindow();
            // The tests compare QApplication::focusWidget(), which is set only while a window of
            // the application is active.
            QVERIFY(QTest::qWaitForWindowActive(d));
            drive(d);
        }();
        // a dialog the drive left open (a refused OK, a failed check) is cancelled, so that the
        // test goes on
        if (d->isVisible())
            d->reject();
    });
    return TFormFillNum::ExecuteFillNum(params);
}

// The digits go in as key presses, since the jump of the focus after the tenth digit depends on
// typing. The old number is selected first, so the first digit replaces it.
void TestScsFillNum::typeNumber(TFormFillNum *d, const QString &digits)
{
    d->NumEdit()->setFocus();
    d->NumEdit()->selectAll();
    // An empty string would send no key at all and leave the old number, so Backspace deletes the
    // selection.
    if (digits.isEmpty())
        QTest::keyClick(d->NumEdit(), Qt::Key_Backspace);
    else
        QTest::keyClicks(d->NumEdit(), digits);
}

// The index is a number of steps down from the item selected at the moment, not a place in the
// list. For a sale that has no operation yet, 1 leads to the sale and 2 to the refund.
void TestScsFillNum::chooseOperation(TFormFillNum *d, int index)
{
    d->cbTypeOperation->setFocus();
    for (int i = 0; i < index; ++i)
        QTest::keyClick(d->cbTypeOperation, Qt::Key_Down);
}

// --- the check digits ------------------------------------------------------------------------------------

void TestScsFillNum::theCheckDigitIsCheckedForAirline628Only_data()
{
    QTest::addColumn<QString>("kodAvia");
    QTest::addColumn<QStringList>("expected");
    // (1 × 10^10 + 5550001234) mod 7: 10^10 ≡ 4, 555 × 10^7 ≡ 2 × 3 = 6 and 1234 ≡ 2, so 4 + 6 + 2 = 12 ≡ 5
    QTest::newRow("628, 4 typed") << "628" << QStringList {QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: 5")};
    // The same number and the same wrong digit for a different airline: the empty list means that
    // no message is expected.
    QTest::newRow("555, 4 typed") << "555" << QStringList();
}

void TestScsFillNum::theCheckDigitIsCheckedForAirline628Only()
{
    QFETCH(QString, kodAvia);
    QFETCH(QStringList, expected);
    // newSale sets this flag to 1; the test needs 0 and saves it before the parameters are made.
    newSale()->SetAlien(0);
    sale->Save();
    TFillNumParams p = paramsOf(2, kodAvia);
    QWidget *focusAfter = nullptr, *numEdit = nullptr;
    const int result = run(p, [&](TFormFillNum *d) {
        typeNumber(d, QStringLiteral("5550001234"));
        // the tenth digit moved on, out of the group: the number's exit computed the digit, the
        // group's check found it right
        QVERIFY(!d->grNum->isAncestorOf(QApplication::focusWidget()));
        // The computed digit: 15550001234 = 7 * 2221428747 + 5.
        QCOMPARE(d->ChEdit()->text(), QStringLiteral("5"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
        // the check digit takes no tab stop: the cashier clicks it and types a wrong one, which
        // moves on out of the group again
        QTest::mouseClick(d->ChEdit(), Qt::LeftButton);
        // The 5 that was computed is selected, so the typed 4 replaces it instead of being added
        // to it.
        d->ChEdit()->selectAll();
        QTest::keyClicks(d->ChEdit(), QStringLiteral("4"));
        // Read while the dialog is still open. After run the two pointers are compared as
        // addresses and not used to reach a widget.
        focusAfter = QApplication::focusWidget();
        numEdit = d->NumEdit();
        saveScreenshot(d, QStringLiteral("scs_fill_num_check_") + kodAvia);
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    // For 628 this is one message with the expected digit 5, for 555 none; the correct digit
    // before it caused no message in either case.
    QCOMPARE(messages, expected);
    QCOMPARE(result, 2);
    // a wrong digit takes the focus back to the number
    QCOMPARE(focusAfter == numEdit, !expected.isEmpty());
}

// A check digit is a remainder of a division by 7, so 7 itself cannot occur. The refusal comes
// when the focus leaves the field.
void TestScsFillNum::aTicketCheckDigitOf7IsRefused()
{
    newSale();
    TFillNumParams p = paramsOf(2);
    bool stayed = false;
    run(p, [&](TFormFillNum *d) {
        d->edSabreNum->setFocus();
        d->edSabreNum->selectAll();
        QTest::keyClicks(d->edSabreNum, QStringLiteral("5550001234"));
        d->edSabreCh->setFocus();
        d->edSabreCh->selectAll();
        QTest::keyClicks(d->edSabreCh, QStringLiteral("7"));
        // Moving the focus away starts the check of the field. The next line sees whether the
        // refusal has brought the focus back.
        d->edKodAvia->lineEdit()->setFocus();
        stayed = QApplication::focusWidget() == d->edSabreCh;
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    // value(0) gives an empty text for an empty list, so a missing message fails the comparison
    // instead of stopping the program.
    QCOMPARE(messages.value(0), QStringLiteral("Контрольный разряд должен быть равен от 0 до 6."));
    QVERIFY(stayed);
}

void TestScsFillNum::aRefundIsNotCopied()
{
    addSale(9010, OpRefund, 5550001000);
    sale = std::make_unique<TpdSale>(env->session());
    // The stored refund is loaded, so the dialog is given a sale that already has the refund
    // operation.
    sale->Load(TObjectID::fromInt(9010));
    for (int kind : {2, 3}) {
        TFillNumParams p = paramsOf(kind);
        QString failure;
        try {
            // Called directly and not through run, because the refusal is an exception that comes
            // before a dialog is shown. If nothing is thrown, failure stays empty and the
            // comparison fails.
            TFormFillNum::ExecuteFillNum(p);
        } catch (const std::exception &e) {
            failure = ExceptionMessage(e);
        }
        QCOMPARE(failure, QStringLiteral("Возврат нельзя копировать"));
    }
}

// --- OK's refusals ---------------------------------------------------------------------------------------

void TestScsFillNum::okRefuses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("bsoType"); // the blank type the working copy is given (as the chooser does), 0 none, -1 kept
    QTest::addColumn<int>("operation"); // the operation chosen (items down from the sale's), -1 the empty item
    QTest::addColumn<int>("eticket");
    QTest::addColumn<QString>("expected");
    // The empty number makes typeNumber clear the field, so OK meets the number 0.
    QTest::newRow("number 0") << 2 << QString() << -1 << 0 << 0 << "Номер не введён!";
    QTest::newRow("no blank type") << 2 << "5550001300" << 0 << 0 << 0 << "Тип БСО не введён!";
    // Kind 0, because the operation is chosen in the dialog for a new sale.
    QTest::newRow("no operation") << 0 << "5550001301" << -1 << -1 << 0 << "Операция не выбрана";
    QTest::newRow("next blank of another type") << 2 << "5550001302" << Mco << 0 << 0
                                                << "Копирование на другой тип бланка невозможно";
    QTest::newRow("a copy of another type") << 3 << "5550001302" << Mco << 0 << 0
                                            << "Копирование на другой тип бланка невозможно";
    // 5550001200 is sold already (below)
    QTest::newRow("a duplicate") << 2 << "5550001200" << -1 << 0 << 0 << "Над бланком уже проведена данная операция";
    // The number is the same as in the row above and the e-ticket flag is the one difference, so
    // the two rows show what the flag changes.
    QTest::newRow("a duplicate e-ticket passes") << 2 << "5550001200" << -1 << 0 << 1 << QString();
    // 5550001201 is the ticket number of that sale
    QTest::newRow("a sold ticket number") << 2 << "5550001201" << -1 << 0 << 1
                                          << "Билет с номером 5550001201 и операцией Продажа уже существует";
}

void TestScsFillNum::okRefuses()
{
    QFETCH(int, kind);
    QFETCH(QString, number);
    QFETCH(int, bsoType);
    QFETCH(int, operation);
    QFETCH(int, eticket);
    QFETCH(QString, expected);
    // One sold blank serves all rows: 5550001200 is its blank number, and the update below gives
    // it a ticket number one higher. The rows that are about a different refusal use numbers from
    // 5550001300 on or change the blank type.
    addSale(9020, OpSale, 5550001200);
    exec(QStringLiteral("update scs_sale set sabre_num = '5550001201' where scs_sale_id = 9020"));
    env->session()->Commit();
    // The sale gets the operation of the sold blank, since a duplicate is the same number with the
    // same operation.
    newSale()->SetTypeOperationID(TObjectID::fromInt(OpSale));
    sale->Save();
    TFillNumParams p = paramsOf(kind);
    p.ETicket = eticket;
    bool open = false;
    const int result = run(p, [&](TFormFillNum *d) {
        if (eticket) {
            // the e-ticket's number comes from the ticket number
            d->edSabreNum->setFocus();
            d->edSabreNum->selectAll();
            QTest::keyClicks(d->edSabreNum, number);
            // leaving the ticket group: a neutral blank takes the ticket's number
            d->cbEticket->setFocus(Qt::TabFocusReason);
            // Checks that the number has really been carried over before OK is pressed; otherwise
            // the duplicate rows would test an empty number.
            QCOMPARE(QString::number(d->Sale()->Num(), 'f', 0), number);
        } else {
            typeNumber(d, number);
        }
        // The blank type is changed on the dialog's working copy, d->Sale(), after the number was
        // entered. -1 keeps the type of newSale, 0 gives an empty identifier.
        if (bsoType >= 0)
            d->Sale()->SetBsoTypeID(bsoType ? TObjectID::fromInt(bsoType) : TObjectID());
        if (operation > 0)
            chooseOperation(d, operation);
        // One step up from the sale is the empty item at index 0, which the check confirms.
        if (operation < 0) {
            d->cbTypeOperation->setFocus();
            QTest::keyClick(d->cbTypeOperation, Qt::Key_Up);
            QCOMPARE(d->cbTypeOperation->currentIndex(), 0);
        }
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        // Noted before Cancel closes the dialog: after a refusal it has to be still open.
        open = d->isVisible();
        if (open)
            QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    // The row without an expected refusal must store the sale; it leaves the function here, before
    // the checks that belong to a refusal.
    if (expected.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
        QCOMPARE(result, 1);
        env->session()->Commit();
        // the e-ticket is stored with its ticket's number beside the sold blank of that number
        // (compared as whole numbers: a number bound as a double lands a millionth off in the
        // server's NUMERIC(18,6))
        const QString ofNumber = QStringLiteral(" from scs_sale where cast(num as bigint) = %1").arg(number);
        // Two rows: the sold blank 9020 and the new e-ticket.
        QCOMPARE(count(QStringLiteral("select count(*)") + ofNumber), 2);
        // addSale writes e_ticket 0, so this condition picks the new sale of the two.
        QCOMPARE(plain(QStringLiteral("select sabre_num") + ofNumber + QStringLiteral(" and e_ticket = 1")).toString(), number);
        return;
    }
    // Comparing the whole list also excludes a second message after the expected one.
    QCOMPARE(messages, QStringList {expected});
    QVERIFY(open);
    QCOMPARE(result, 2);
}

// --- the controls ----------------------------------------------------------------------------------------

void TestScsFillNum::theTenthDigitMovesTheFocusOn()
{
    newSale();
    TFillNumParams p = paramsOf(2);
    run(p, [&](TFormFillNum *d) {
        // Nine digits must leave the focus where it is; the tenth alone moves it.
        typeNumber(d, QStringLiteral("555000123"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->NumEdit()));
        QTest::keyClick(d->NumEdit(), Qt::Key_4);
        QVERIFY(QApplication::focusWidget() != d->NumEdit());
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
}

void TestScsFillNum::theDateAndTheNeutralFlagAreLocked_data()
{
    QTest::addColumn<int>("isKassir");
    QTest::addColumn<bool>("administrator");
    // Two things are locked independently: the date depends on where the dialog was called from,
    // the neutral flag on the user.
    QTest::newRow("from a cashier report, a cashier") << 1 << false;
    QTest::newRow("from a ticket dialog, a cashier") << 0 << false;
    QTest::newRow("from a ticket dialog, an administrator") << 0 << true;
}

void TestScsFillNum::theDateAndTheNeutralFlagAreLocked()
{
    QFETCH(int, isKassir);
    QFETCH(bool, administrator);
    // the test's user is a member of "ADMINISTRATORS"; a cashier is a user of no group
    QVERIFY(IsAdministrator());
    // The active user is global, so it is remembered here and put back at the end of the test.
    const QPointer<TpdUserGroup> admin = ActiveUser();
    TpdUserGroup cashier(env->session());
    // Put in place before the dialog is created, because the dialog locks its controls according
    // to the active user.
    if (!administrator)
        ActiveUser() = &cashier;
    newSale();
    TFillNumParams p = paramsOf(0, QStringLiteral("555"), isKassir);
    run(p, [&](TFormFillNum *d) {
        QCOMPARE(d->edDate->ReadOnly(), isKassir == 1);
        // The flag follows the user alone: for a cashier it is locked in both cases, whether the
        // date is locked or not.
        QCOMPARE(d->cbAlien->isEnabled(), administrator);
        QVERIFY(d->gbTypeOperation->isVisible());
        saveScreenshot(d, QStringLiteral("scs_fill_num_new"));
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    // The cashier is a local object, so the global pointer has to leave it before this function
    // ends.
    ActiveUser() = admin;
}

// --- joined blanks ---------------------------------------------------------------------------------------

void TestScsFillNum::aJoinedBlankGetsItsCouponsAndProcess()
{
    newSale();
    TFillNumParams p = paramsOf(1);
    const int result = run(p, [&](TFormFillNum *d) {
        // For a joined blank the operation is fixed, so its group is hidden and nothing is chosen
        // here.
        QVERIFY(!d->gbTypeOperation->isVisible());
        typeNumber(d, QStringLiteral("5550001400"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(result, 1);
    // the caller commits on OK
    env->session()->Commit();
    const int id = sale->GetID().toInt();
    // The blank type 9201 has a coupon count of 4, which gives coupons 1 to 4. The inner query
    // puts them in order before list() joins them, and the cast keeps decimals out of the text.
    QCOMPARE(plain(QStringLiteral("select list(n, ',') from (select cast(num_coup as integer) n from scs_sale_detail where scs_sale_id = ? "
                                  "order by num_coup)"),
                   {id})
                 .toString(),
             QStringLiteral("1,2,3,4"));
    // newSale had set process 7005. The change to 7006 comes from the service row that init
    // inserted for this operation and blank form.
    QCOMPARE(plain(QStringLiteral("select flow_process_in_id from scs_sale where scs_sale_id = ?"), {id}).toInt(), ProcJoined);
    QCOMPARE(plain(QStringLiteral("select type_operation_id from scs_sale where scs_sale_id = ?"), {id}).toInt(), OpJoined);
    QCOMPARE(plain(QStringLiteral("select status from scs_sale where scs_sale_id = ?"), {id}).toInt(), 1);
    // The object that the caller passed in has the number too, not just the stored row.
    QCOMPARE(sale->Num(), 5550001400.0);
}

void TestScsFillNum::aNewSaleTakesTheChosenProcess()
{
    // a sale without a business process (as the report dialog makes it): the chosen one is set
    // before the sale's own dialog runs
    newSale()->SetFlowProcessInID(TObjectID());
    // Saved again, so the stored row has no process either when the dialog opens.
    sale->Save();
    QString formName;
    // Replaces the sale's own dialog: it notes which form was asked for and answers 1, as OK does.
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        formName = request.FormName;
        return 1;
    };
    TFillNumParams p = paramsOf(0);
    const int result = run(p, [&](TFormFillNum *d) {
        chooseOperation(d, 1);
        typeNumber(d, QStringLiteral("5550001450"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(result, 1);
    // This form belongs to process 7005, so the name shows that the chosen process was already set
    // when the sale's dialog was requested.
    QCOMPARE(formName, QStringLiteral("TFormReportDetailsBase11"));
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select flow_process_in_id from scs_sale where scs_sale_id = ?"), {sale->GetID().toInt()}).toInt(),
             ProcSale);
}

// --- refunds ---------------------------------------------------------------------------------------------

void TestScsFillNum::aRefundCopiesTheRefundedTicket_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("kassirReport");
    QTest::addColumn<int>("expectedStatus");
    // Status 5 becomes 4 when the refunded ticket is in a cashier report and 3 when it is not; the
    // last row shows that 4 is left as it is.
    QTest::newRow("status 5 in a cashier report") << 5 << KassirReport << 4;
    QTest::newRow("status 5 in no cashier report") << 5 << 0 << 3;
    QTest::newRow("status 4 stays") << 4 << KassirReport << 4;
}

void TestScsFillNum::aRefundCopiesTheRefundedTicket()
{
    QFETCH(int, status);
    QFETCH(int, kassirReport);
    QFETCH(int, expectedStatus);
    addSale(9030, OpSale, 5550001500, Tkt, 1, 0, status, kassirReport);
    // The three coupons have the types 0, 1 and 3, so one refund covers both conversions that are
    // checked below. Type 2 is refused and has its own test.
    addCoupon(9030, 1, 0);
    addCoupon(9030, 2, 1);
    addCoupon(9030, 3, 3);
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check, add_num, add_dat, add_inf) values (9031, 9030, %1, 9902, 9902, 100, 100, 1, 1, 7, "
                        "'A123', CURRENT_DATE, 'INFO')")
             .arg(PayIn));
    env->session()->Commit();
    // the sale's own dialog of its process answers OK
    int dialogs = 0;
    FlowDialogRunner() = [&](TFlowDialogRequest &) {
        // Counted, because the dialog of the process has to run exactly once for one OK.
        ++dialogs;
        return 1;
    };
    // The dialog gets a new sale without a passenger or coupons; what is found in it later was
    // copied from 9030.
    newSale();
    TFillNumParams p = paramsOf(0);
    const int result = run(p, [&](TFormFillNum *d) {
        chooseOperation(d, 2);
        QCOMPARE(d->cbTypeOperation->currentText(), QStringLiteral("Refund-возврат"));
        // The number of the sold ticket. With the refund operation it is used to find that ticket
        // and is not a duplicate.
        typeNumber(d, QStringLiteral("5550001500"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(result, 1);
    QCOMPARE(dialogs, 1);
    // the caller commits on OK
    env->session()->Commit();
    const int id = sale->GetID().toInt();
    // The refund is a row of its own, not a change of the refunded ticket.
    QVERIFY(id != 9030);
    // the prepared coupons are in the sale (flown 0 → 5, 1 and 3 → 4) ...
    QStringList types;
    // The list in memory is checked apart from the rows, since the caller goes on working with
    // this object.
    for (int i = 0; i < sale->GetDetailList()->Count(); ++i)
        types << QString::number(static_cast<TpdSaleDetail *>(sale->GetDetailList()->Item(i))->TypeCoup());
    QCOMPARE(types.join(QLatin1Char(',')), QStringLiteral("5,4,4"));
    // ... and stored with it
    QCOMPARE(plain(QStringLiteral("select list(type_coup, ',') from (select type_coup from scs_sale_detail where scs_sale_id = ? "
                                  "order by num_coup)"),
                   {id})
                 .toString(),
             QStringLiteral("5,4,4"));
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = ?"), {id}).toInt(), expectedStatus);
    QCOMPARE(plain(QStringLiteral("select type_operation_id from scs_sale where scs_sale_id = ?"), {id}).toInt(), OpRefund);
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = ?"), {id}).toDouble(), 5550001500.0);
    QCOMPARE(plain(QStringLiteral("select fio_pass from scs_sale where scs_sale_id = ?"), {id}).toString(), QStringLiteral("IVANOV/IVAN"));
    // the payment of type "IN" loses its number, date and check
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = %1").arg(id)), 1);
    // A null in a concatenation would make the whole text null, hence the coalesce around the
    // parts. The expected ||0 means no number, no date and check 0, while the refunded payment had
    // A123, today and 7.
    QCOMPARE(plain(QStringLiteral("select coalesce(add_num, '') || '|' || coalesce(cast(add_dat as varchar(30)), '') || '|' || "
                                  "coalesce(num_check, 0) from scs_pay where scs_sale_id = ?"),
                   {id})
                 .toString(),
             QStringLiteral("||0"));
    // the refunded ticket keeps its own
    QCOMPARE(plain(QStringLiteral("select add_num from scs_pay where scs_pay_id = 9031")).toString(), QStringLiteral("A123"));
    // The refunded ticket still has its three coupons, so they were copied and not moved.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale_detail where scs_sale_id = 9030")), 3);
}

void TestScsFillNum::aRefundOfAVoidCouponSavesNothing()
{
    addSale(9040, OpSale, 5550001600);
    addCoupon(9040, 1, 0);
    // The first coupon could be refunded, this one of type 2 cannot. The refusal therefore has to
    // hold for the ticket as a whole and leave no coupon 1 behind.
    addCoupon(9040, 2, 2);
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check) values (9041, 9040, %1, 9902, 9902, 100, 100, 1, 1, 0)")
             .arg(PayIn));
    env->session()->Commit();
    FlowDialogRunner() = [](TFlowDialogRequest &) { return 1; };
    newSale();
    const int id = sale->GetID().toInt();
    TFillNumParams p = paramsOf(0);
    // Started at -1, so the expected 0 can come only from the queries inside the dialog.
    int coupons = -1, pays = -1;
    QString name;
    bool open = false;
    const int result = run(p, [&](TFormFillNum *d) {
        chooseOperation(d, 2);
        typeNumber(d, QStringLiteral("5550001600"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        open = d->isVisible();
        // even committed, the preparation left nothing behind
        env->session()->Commit();
        // Counted while the dialog is still open and after a commit, so the zeros come from the
        // refusal itself and not from a later rollback by Cancel.
        coupons = count(QStringLiteral("select count(*) from scs_sale_detail where scs_sale_id = %1").arg(id));
        pays = count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = %1").arg(id));
        // The refunded ticket has a passenger name, so an empty name shows that the head of the
        // sale was not copied either.
        name = plain(QStringLiteral("select coalesce(fio_pass, '') from scs_sale where scs_sale_id = ?"), {id}).toString();
        saveScreenshot(d, QStringLiteral("scs_fill_num_refused_refund"));
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    QCOMPARE(messages, QStringList {QStringLiteral("Нет соответствующего типа купонов в возвратных билетах.")});
    QVERIFY(open);
    QCOMPARE(coupons, 0);
    QCOMPARE(pays, 0);
    QCOMPARE(name, QString());
    QCOMPARE(result, 2);
}

void TestScsFillNum::aRefundOfAnUnknownTicketIsEmpty()
{
    FlowDialogRunner() = [](TFlowDialogRequest &) { return 1; };
    // The sale is filled in beforehand, because an empty result proves something only if there was
    // something to clear. No sale with the number typed below exists.
    newSale()->SetFioPass(QStringLiteral("PETROV/P"));
    sale->SetPsumFare(50);
    sale->SetPsumTotal(50);
    sale->SetTax4(3);
    sale->Save();
    TFillNumParams p = paramsOf(0);
    const int result = run(p, [&](TFormFillNum *d) {
        chooseOperation(d, 2);
        typeNumber(d, QStringLiteral("5550001700"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(result, 1);
    // the caller commits on OK
    env->session()->Commit();
    const int id = sale->GetID().toInt();
    QCOMPARE(plain(QStringLiteral("select coalesce(fio_pass, '') from scs_sale where scs_sale_id = ?"), {id}).toString(), QString());
    // Null and 0 both count as empty here.
    for (const char *column : {"psum_fare", "psum_total", "tax_4"})
        QCOMPARE(plain(QStringLiteral("select coalesce(%1, 0) from scs_sale where scs_sale_id = ?").arg(QLatin1String(column)), {id})
                     .toDouble(),
                 0.0);
    // There is no ticket to copy coupons from, so their number comes from the blank type, which
    // has four, and they get type 5, the same as a refunded coupon of type 0.
    QCOMPARE(plain(QStringLiteral("select list(type_coup, ',') from (select type_coup from scs_sale_detail where scs_sale_id = ? "
                                  "order by num_coup)"),
                   {id})
                 .toString(),
             QStringLiteral("5,5,5,5"));
}

// --- results ---------------------------------------------------------------------------------------------

void TestScsFillNum::theResultsOfExecuteFillNum_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK") << "ok" << 1;
    QTest::newRow("Cancel") << "cancel" << 2;
    // The sale's own dialog answers 2, the blank dialog stays open and is then cancelled. The
    // result 9 lets the caller tell this from a plain Cancel, which gives 2.
    QTest::newRow("the sale's dialog cancelled, then Cancel") << "marked" << 9;
    QTest::newRow("no sale") << "none" << 2;
}

void TestScsFillNum::theResultsOfExecuteFillNum()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    // The name of the case is captured by value; the answer is 2 for the marked case and 1 for the
    // others.
    FlowDialogRunner() = [how](TFlowDialogRequest &) { return how == QLatin1String("marked") ? 2 : 1; };
    newSale();
    // OK is tested with the next blank, where no operation has to be chosen; the other cases use a
    // new sale.
    TFillNumParams p = paramsOf(how == QLatin1String("ok") ? 2 : 0);
    if (how == QLatin1String("none")) {
        p.PDObject = nullptr;
        // Without a sale no dialog opens, so the call is made directly: run would register work
        // for a window that does not come.
        QCOMPARE(TFormFillNum::ExecuteFillNum(p), expected);
        return;
    }
    const int result = run(p, [&](TFormFillNum *d) {
        if (how == QLatin1String("cancel")) {
            QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
            return;
        }
        typeNumber(d, QStringLiteral("5550001800"));
        if (how == QLatin1String("marked"))
            chooseOperation(d, 1);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        // In the marked case the dialog is still open after OK and Cancel has to end it; after a
        // successful OK it is already closed.
        if (d->isVisible())
            QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    QCOMPARE(result, expected);
    // the caller commits on OK and rolls back otherwise: a cancelled new sale leaves no row
    const int id = sale->GetID().toInt();
    // Plays the part of the caller, which decides on the transaction by the result. newSale did
    // not commit, so the rollback takes the row away for 2 as well as for 9.
    if (result == 1)
        env->session()->Commit();
    else
        env->session()->Rollback();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where scs_sale_id = %1").arg(id)), result == 1 ? 1 : 0);
    if (how == QLatin1String("ok"))
        QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = ?"), {sale->GetID().toInt()}).toDouble(),
                 5550001800.0);
}

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestScsFillNum)
#include "tst_scs_fill_num.moc"
