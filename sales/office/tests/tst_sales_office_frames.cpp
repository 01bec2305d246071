// The payment and tax frames of the ticket dialogs and their small dialogs, driven through
// their widgets on a real database: the blank-number dialog, the payment lines with printed
// checks, "Пересчитать", the additional information by pay type, the credit check, the
// card-number rule, the administrator guard and the forced-choice dialog.
#include <sales/office/windows/scs_dlg_bso.h>
#include <sales/office/windows/scs_frame_fare_calc.h>
#include <sales/office/windows/scs_frame_oplata.h>
#include <sales/office/windows/scs_frame_tax.h>
#include <sales/office/windows/scs_sp_credit_card_dlg.h>

#include <sales/office/sales_office.h>

#include "scs_office_test_fixture.h"

#include <reports/windows/form_base_report_pattern_int.h>
#include <reports/windows/tests/report_pattern_test_util.h>

#include <finance/model/fin_pd_services.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/grid/grid_view.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

using namespace zelmar::testing;

namespace {

// The blank-number dialog as the user has it: the active window. Its OK only accepts while it has
// the focus (Enter in a field moves on), and the focus needs the active window, also under load.
TFormScsDlgBSO *blankDialog(QWidget *modal)
{
    auto *dialog = qobject_cast<TFormScsDlgBSO *>(modal);
    if (dialog) {
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
    }
    return dialog;
}

constexpr int FrUsd = 9902, FrEur = 9903;
constexpr int FrPayCash = 9601, FrPayCard = 9602, FrPayCheque = 9606, FrPayDoc = 9607, FrPayInet = 9608, FrPayBlank = 9609;
constexpr int FrTaxYq = 9651;

// Answers the next message box: its text into `text`, then OK.
void answerFramesBox(QString *text, int tries = 400)
{
    QTimer::singleShot(5, qApp, [text, tries] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (tries > 0)
                answerFramesBox(text, tries - 1);
            return;
        }
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

// Types a text into an input box and presses OK.
void typeIntoFramesInputBox(QWidget *modal, const QString &text)
{
    auto *box = qobject_cast<QInputDialog *>(modal);
    QVERIFY(box);
    auto *edit = box->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace



class TestSalesOfficeFrames : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestSalesOfficeFrames() : ListFormFixture(QStringLiteral("sales_office_frames_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    // The blank-number dialog
    void aShortTextOpensEmptyAndAFullOneSplits();
    void typedFieldsArePaddedAndEnterMovesOn();
    // The payment frame
    void aPrintedRowStaysAndLeavesTheTabOrder();
    void recalcOnTwoRowsDoesNothing();
    void recalcOnOneRowTakesTheTicketSum();
    void theDocumentBoxReopensUntilANumber();
    void aBankChequeIsWrittenWithItsPrompt();
    void anotherBlankIsAskedInTheBlankDialog();
    void theCreditCheckItemMakesACheckAndHides();
    void theCardNumberIsNeverStoredWhole_data();
    void theCardNumberIsNeverStoredWhole();
    void theReasonConditionBindsTheAirline();
    // The administrator guard and the tax frames
    void theGuardRefusesAChangedTaxRowOutsideAdministrators();
    void theGuardRefusesDeleteAndInsertOfPayments();
    void aTaxRowNeedsItsType();
    void theForcedChoiceRefusesCancel();
    // The fare-calculation frame
    void moreRecordsThanRowsFillEveryRow();
    void anEmptyFirstRowWritesNothing();
    void theFilledRowsReplaceTheFareCalculations();
    // The credit-card dialog's "Печать"
    void theCardSlipPrintsOnlyTheStoredNumber_data();
    void theCardSlipPrintsOnlyTheStoredNumber();

private:
    // A ticket in USD with the total and the other charges, and payment lines (pay type,
    // currency, sum, check number each); committed.
    void addTicket(int id, double total, double other, const QList<std::tuple<int, int, double, int>> &pays);
    TpdSale *loadSale(int id);
    std::unique_ptr<TFrameOplata> paymentFrame(int saleId, bool kassir = false);
    QVariant value(const QString &sql, const QVariantList &values = {}) { return plain(sql, values); }

    std::unique_ptr<TpdSale> m_sale;
    QStringList messages;
    TShowMessageHandler previousMessages;
    TAskYesNoHandler previousAsk;
    int nextPay = 9800;
};

void TestSalesOfficeFrames::init()
{
    QVERIFY2(MakeScsOfficeEnv(*this,
                              {QStringLiteral("/refbooks/sql/"), QStringLiteral("/flow/sql/"), QStringLiteral("/finance/model/sql/"),
                               QStringLiteral("/sales/model/sql/"), QStringLiteral("/sales/office/sql/")},
                              {
                                  ScsOfficeRows::Usd,
                                  "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9903, 'EUR', 'Евро', 2, 1)",
                                  ScsOfficeRows::OpSale,
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1, 0)",
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9602, 'CC', 'CC', 2, 'Карта', 2, 3)",
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9606, 'BC', 'BC', 3, 'Банковский чек', 0, 4)",
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9607, 'DD', 'DD', 4, 'Доп. документ', 0, 5)",
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9608, 'WB', 'WB', 5, 'Интернет', 0, 0)",
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9609, 'EX', 'EX', 6, 'Обмен', 0, 1)",
                                  ScsOfficeRows::FuelTax,
                              }),
             qPrintable(env->errorString()));
    messages.clear();
    nextPay = 9800;
    previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    previousAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
}

void TestSalesOfficeFrames::cleanup()
{
    m_sale.reset();
    SetShowMessageHandler(previousMessages);
    SetAskYesNoHandler(previousAsk);
    dropEnv();
}

void TestSalesOfficeFrames::addTicket(int id, double total, double other, const QList<std::tuple<int, int, double, int>> &pays)
{
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, num, kod_avia, dat, cur_fare_id, cur_fare_decl_id, type_operation_id, "
                        "psum_fare, psum_fare_decl, psum_total, psum_other_charges, kurs_fare, e_ticket, status, ticket_status) "
                        "values (%1, %2, '555', CURRENT_DATE, %3, %3, 9701, %4, %4, %4, %5, 1, 1, 1, 0)")
             .arg(id)
             .arg(2105550000 + id)
             .arg(FrUsd)
             .arg(total, 0, 'f', 2)
             .arg(other, 0, 'f', 2));
    for (const auto &[type, currency, sum, check] : pays)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                            "course, kurs, num_check) values (%1, %2, %3, %4, %5, %6, %6, 1, 2, %7)")
                 .arg(++nextPay)
                 .arg(id)
                 .arg(type)
                 .arg(currency)
                 .arg(FrUsd)
                 .arg(sum, 0, 'f', 2)
                 .arg(check));
    env->session()->Commit();
}

TpdSale *TestSalesOfficeFrames::loadSale(int id)
{
    m_sale = std::make_unique<TpdSale>(env->session());
    m_sale->Load(TObjectID::fromInt(id));
    return m_sale.get();
}

std::unique_ptr<TFrameOplata> TestSalesOfficeFrames::paymentFrame(int saleId, bool kassir)
{
    std::unique_ptr<TFrameOplata> frame(kassir ? new TFrameOplataKassir : new TFrameOplata);
    frame->SetSale(loadSale(saleId));
    frame->resize(700, 200);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get()))
        qWarning("the frame was not shown");
    frame->activateWindow();
    frame->DBGrid()->view()->setFocus();
    return frame;
}

// --- the blank-number dialog ---------------------------------------------------------------------

void TestSalesOfficeFrames::aShortTextOpensEmptyAndAFullOneSplits()
{
    TFormScsDlgBSO dialog;
    dialog.SetBlankText(QStringLiteral("5551234567890 1 "));
    dialog.SetBlankText(QStringLiteral("55512345678901234").left(17));
    for (QLineEdit *edit : {dialog.edKodAvia(), dialog.edNum(), dialog.edCh(), dialog.edCoupons()})
        QVERIFY(edit->text().isEmpty());
    dialog.SetBlankText(QStringLiteral("5551234567890 1 2 "));
    QCOMPARE(dialog.edKodAvia()->text(), QStringLiteral("555"));
    QCOMPARE(dialog.edNum()->text(), QStringLiteral("1234567890"));
    QCOMPARE(dialog.edCh()->text(), QString());
    QCOMPARE(dialog.edCoupons()->text(), QStringLiteral("1_2_"));
    // The blanks of the coupons come back as blanks, the empty check digit as "0".
    QCOMPARE(dialog.BlankText(), QStringLiteral("55512345678900") + QStringLiteral("1 2 "));
}

void TestSalesOfficeFrames::typedFieldsArePaddedAndEnterMovesOn()
{
    bool stayedOpen = false;
    // read while the dialog lives: a failed comparison of its widgets afterwards would print
    // deleted objects
    bool enterMovedToCheck = false;
    bool codeMovedOn = false;
    answerModal([&](QWidget *modal) {
        auto *dialog = blankDialog(modal);
        QVERIFY(dialog);
        QLineEdit *check = dialog->edCh();
        dialog->edKodAvia()->setFocus();
        QTest::keyClicks(dialog->edKodAvia(), QStringLiteral("55"));
        dialog->edNum()->setFocus();
        QTest::keyClicks(dialog->edNum(), QStringLiteral("123"));
        // Enter reaches OK while the number has the focus: the focus moves on, the dialog stays.
        QTest::keyClick(dialog->edNum(), Qt::Key_Return);
        enterMovedToCheck = QApplication::focusWidget() == check;
        stayedOpen = dialog->isVisible();
        QTest::keyClicks(dialog->edCh(), QStringLiteral("4"));
        // The one character of the check digit moves the focus to the coupons.
        codeMovedOn = QApplication::focusWidget() != check;
        QTest::keyClicks(dialog->edCoupons(), QStringLiteral("1_3"));
        saveScreenshot(dialog, QStringLiteral("scs_dlg_bso"));
        dialog->OkButton()->setFocus();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    QString text = QStringLiteral("short");
    QCOMPARE(AskBsoNumber(text), 1);
    QVERIFY(stayedOpen);
    QVERIFY(enterMovedToCheck);
    QVERIFY(codeMovedOn);
    QCOMPARE(text, QStringLiteral("055") + QStringLiteral("0000000123") + QStringLiteral("4") + QStringLiteral("1 3 "));
}

// --- the payment frame ---------------------------------------------------------------------------

void TestSalesOfficeFrames::aPrintedRowStaysAndLeavesTheTabOrder()
{
    addTicket(9001, 100, 0, {{FrPayCash, FrUsd, 50, 77}});
    auto frame = paymentFrame(9001);
    TbrxDBGrid *grid = frame->DBGrid();
    for (const char *field : {"ScsTypePay.ShortName", "Psum", "Reason", "NumCheck"})
        QVERIFY2(!grid->column(frame->ColumnOf(QLatin1String(field))).tabStop, field);
    QVERIFY(grid->column(frame->ColumnOf(QStringLiteral("AddInf"))).tabStop);
    saveScreenshot(frame.get(), QStringLiteral("scs_frame_oplata_printed"));
    frame->Action(QStringLiteral("aDelete"))->trigger();
    // The frame keeps the row itself: the payment's own refusal is never reached.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QTest::keyClick(grid->view(), Qt::Key_F9);
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9001")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9001")).toDouble(), 50.0);
    QCOMPARE(value(QStringLiteral("select currency_id from scs_pay where scs_sale_id = 9001")).toInt(), FrUsd);
}

void TestSalesOfficeFrames::recalcOnTwoRowsDoesNothing()
{
    addTicket(9002, 100, 15.5, {{FrPayCash, FrEur, 30, 0}, {FrPayCheque, FrEur, 40, 0}});
    auto frame = paymentFrame(9002);
    QTest::keyClick(frame->DBGrid()->view(), Qt::Key_F9);
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select sum(psum) from scs_pay where scs_sale_id = 9002")).toDouble(), 70.0);
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9002 and currency_id = 9903")).toInt(), 2);
}

void TestSalesOfficeFrames::recalcOnOneRowTakesTheTicketSum()
{
    // 100.00 fare total and 15.50 other charges: the one unprinted row pays 115.50 USD at 1.
    addTicket(9003, 100, 15.5, {{FrPayCheque, FrEur, 10, 0}});
    auto frame = paymentFrame(9003);
    QTest::keyClick(frame->DBGrid()->view(), Qt::Key_F9);
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select currency_id from scs_pay where scs_sale_id = 9003")).toInt(), FrUsd);
    QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9003")).toDouble(), 115.5);
    QCOMPARE(value(QStringLiteral("select psum_fare from scs_pay where scs_sale_id = 9003")).toDouble(), 115.5);
    QCOMPARE(value(QStringLiteral("select kurs from scs_pay where scs_sale_id = 9003")).toDouble(), 1.0);
    saveScreenshot(frame.get(), QStringLiteral("scs_frame_oplata_recalc"));
}

void TestSalesOfficeFrames::theDocumentBoxReopensUntilANumber()
{
    addTicket(9004, 100, 0, {{FrPayDoc, FrUsd, 100, 0}});
    auto frame = paymentFrame(9004);
    int boxes = 0;
    QString prompt;
    answerModal([&](QWidget *modal) {
        ++boxes;
        prompt = qobject_cast<QInputDialog *>(modal)->labelText();
        answerModal([&](QWidget *again) {
            ++boxes;
            saveScreenshot(again, QStringLiteral("scs_frame_oplata_doc_box"));
            typeIntoFramesInputBox(again, QStringLiteral("12"));
        });
        typeIntoFramesInputBox(modal, QStringLiteral("A-12"));
    });
    // Moving into the empty "Инф." of a typed row opens its editor.
    frame->DBGrid()->setCurrentSourceRow(0, frame->ColumnOf(QStringLiteral("AddInf")));
    QCOMPARE(boxes, 2);
    QCOMPARE(prompt, QStringLiteral("  Доп. документ № "));
    QVERIFY(frame->DBGrid()->currentColumn() != frame->ColumnOf(QStringLiteral("AddInf")));
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select add_num from scs_pay where scs_sale_id = 9004")).toString(), QStringLiteral("12"));
    QCOMPARE(value(QStringLiteral("select add_inf from scs_pay where scs_sale_id = 9004")).toString(), QStringLiteral("12"));
}

void TestSalesOfficeFrames::aBankChequeIsWrittenWithItsPrompt()
{
    addTicket(9005, 100, 0, {{FrPayCheque, FrUsd, 100, 0}});
    auto frame = paymentFrame(9005);
    answerModal([&](QWidget *modal) { typeIntoFramesInputBox(modal, QStringLiteral("77")); });
    frame->DBGrid()->setCurrentSourceRow(0, frame->ColumnOf(QStringLiteral("AddInf")));
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select add_inf from scs_pay where scs_sale_id = 9005")).toString(),
             QStringLiteral("  Банковский чек № 77"));
    QCOMPARE(value(QStringLiteral("select add_num from scs_pay where scs_sale_id = 9005")).toString(), QStringLiteral("77"));
}

void TestSalesOfficeFrames::anotherBlankIsAskedInTheBlankDialog()
{
    addTicket(9006, 100, 0, {{FrPayBlank, FrUsd, 100, 0}});
    auto frame = paymentFrame(9006);
    answerModal([&](QWidget *modal) {
        auto *dialog = blankDialog(modal);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->edKodAvia(), QStringLiteral("555"));
        QTest::keyClicks(dialog->edNum(), QStringLiteral("1234567890"));
        QTest::keyClicks(dialog->edCh(), QStringLiteral("3"));
        QTest::keyClicks(dialog->edCoupons(), QStringLiteral("12"));
        dialog->OkButton()->setFocus();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    frame->DBGrid()->setCurrentSourceRow(0, frame->ColumnOf(QStringLiteral("AddInf")));
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select add_num from scs_pay where scs_sale_id = 9006")).toString().left(14),
             QStringLiteral("55512345678903"));
    QVERIFY(!value(QStringLiteral("select add_inf from scs_pay where scs_sale_id = 9006")).toString().isEmpty());
}

void TestSalesOfficeFrames::theCreditCheckItemMakesACheckAndHides()
{
    addTicket(9007, 100, 0, {{FrPayInet, FrUsd, 25, 0}});
    exec(QStringLiteral("update scs_pay set add_num = 'ORD-7', reason = 'BILL-9' where scs_sale_id = 9007"));
    env->session()->Commit();
    SetConstValue(env->session(), QStringLiteral("SCS_PAY_TO_REPORT_TYPE_INET2"), QString::number(FrPayInet));
    env->session()->Commit();
    auto frame = paymentFrame(9007);
    QVERIFY(frame->CreditCheckItem()->isVisible());
    frame->CreditCheckItem()->trigger();
    env->session()->Commit();
    const QVariant check = value(QStringLiteral("select scs_credit_check_id from scs_pay where scs_sale_id = 9007"));
    QVERIFY(check.toDouble() > 0);
    QCOMPARE(value(QStringLiteral("select psum_curr from scs_sp_credit_check where scs_sp_credit_check_id = ?"), {check}).toDouble(), -25.0);
    QCOMPARE(value(QStringLiteral("select psum_ost_curr from scs_sp_credit_check where scs_sp_credit_check_id = ?"), {check}).toDouble(), -25.0);
    QCOMPARE(value(QStringLiteral("select transaction_type from scs_sp_credit_check where scs_sp_credit_check_id = ?"), {check}).toInt(), 4);
    QCOMPARE(value(QStringLiteral("select num_credit_check from scs_sp_credit_check where scs_sp_credit_check_id = ?"), {check}).toString(),
             QStringLiteral("ORD-7"));
    QCOMPARE(value(QStringLiteral("select bill_number from scs_sp_credit_check where scs_sp_credit_check_id = ?"), {check}).toString(),
             QStringLiteral("BILL-9"));
    QCOMPARE(value(QStringLiteral("select currency_id from scs_sp_credit_check where scs_sp_credit_check_id = ?"), {check}).toInt(), FrUsd);
    QVERIFY(!frame->CreditCheckItem()->isVisible());
}

void TestSalesOfficeFrames::theCardNumberIsNeverStoredWhole_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cut on") << true << QStringLiteral("1234");
    QTest::newRow("cut off") << false << QStringLiteral("411111XXXXXX1234");
}

void TestSalesOfficeFrames::theCardNumberIsNeverStoredWhole()
{
    QFETCH(bool, cut);
    QFETCH(QString, stored);
    ScsWriteText(env->session(), {ScsKeyCutCreditCardNum, ScsScope::Global}, ScsFlag::Write(cut));
    env->session()->Commit();
    addTicket(9008, 100, 0, {{FrPayCard, FrUsd, 100, 0}});
    auto frame = paymentFrame(9008);
    QString refused;
    bool slipShown = true;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormScsSpCreditCardDlg *>(modal);
        QVERIFY(dialog);
        slipShown = dialog->cbSlip()->isVisible() || dialog->PrintButton()->isVisible();
        // An empty number is refused and the dialog stays.
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        refused = messages.value(0);
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(dialog->edNum(), QStringLiteral(" 4111 1111 1111 1234 "));
        QTest::keyClicks(dialog->edCode(), QStringLiteral("A77"));
        saveScreenshot(dialog, QStringLiteral("scs_sp_credit_card_dlg"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    frame->DBGrid()->setCurrentSourceRow(0, frame->ColumnOf(QStringLiteral("AddInf")));
    QCOMPARE(refused, QStringLiteral("Не заполнен номер кредитной карточки!"));
    QVERIFY(!slipShown);
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select add_num from scs_pay where scs_sale_id = 9008")).toString(), stored);
    QCOMPARE(value(QStringLiteral("select add_inf from scs_pay where scs_sale_id = 9008")).toString(), QStringLiteral(" № ") + stored);
    QCOMPARE(value(QStringLiteral("select doc_num from scs_pay where scs_sale_id = 9008")).toString(), QStringLiteral("A77"));
}

void TestSalesOfficeFrames::theReasonConditionBindsTheAirline()
{
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, table_name, name, nsi_filter_1) values (9901, 'SCS_TYPE_PAY_REASON', 'A', '555')"));
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, table_name, name, nsi_filter_1) values (9902, 'SCS_TYPE_PAY_REASON', 'B', '')"));
    exec(QStringLiteral("insert into base_nsi (base_nsi_id, table_name, name, nsi_filter_1) values (9903, 'SCS_TYPE_PAY_REASON', 'C', '777')"));
    env->session()->Commit();
    QCOMPARE(TFrameOplata::ReasonCondition(QStringLiteral("555")), QStringLiteral(" nsi_filter_1='' or base_nsi_id in (9901)"));
    // A code that would break out of a quoted where text only finds nothing.
    QCOMPARE(TFrameOplata::ReasonCondition(QStringLiteral("1' or '1'='1")), QStringLiteral(" nsi_filter_1=''"));
    addTicket(9009, 100, 0, {{FrPayCash, FrUsd, 100, 0}});
    auto frame = paymentFrame(9009);
    TNsiChoice asked;
    const auto previous = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        value = QStringLiteral("A");
        return true;
    });
    QTest::mouseClick(frame->DBGrid()->view(), Qt::LeftButton);
    frame->ReasonExecute();
    frame->Action(QStringLiteral("aEdit"))->trigger();
    SetSelectFromNsiHandler(previous);
    QCOMPARE(asked.NodeNum, 1000);
    QCOMPARE(asked.KeyFields, QStringLiteral("Name"));
    QCOMPARE(asked.Caption, QStringLiteral("TYPE OF PAY"));
    QCOMPARE(asked.ListParam.toString(), QStringLiteral("SCS_TYPE_PAY_REASON"));
    QCOMPARE(asked.ListType, 1);
    QCOMPARE(asked.Condition, QStringLiteral(" nsi_filter_1='' or base_nsi_id in (9901)"));
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select reason from scs_pay where scs_sale_id = 9009")).toString(), QStringLiteral("A"));
}

// --- the administrator guard and the tax frames -------------------------------------------------

void TestSalesOfficeFrames::theGuardRefusesAChangedTaxRowOutsideAdministrators()
{
    addTicket(9010, 100, 0, {});
    exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                        "values (9911, 9010, 9651, 9902, 9902, 1, 12.5, 12.5, 0)"));
    env->session()->Commit();
    SetScsIsDisableEdit(env->session(), true);
    env->session()->Commit();
    for (bool admin : {false, true}) {
        messages.clear();
        env->loginAs(admin ? env->admin() : env->user());
        TFrameScsTaxSabre frame;
        frame.SetSale(loadSale(9010));
        frame.resize(600, 150);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        TPDListDataset *ds = frame.FDataset();
        // The cashier edits the sum cell.
        frame.DBGrid()->setCurrentSourceRow(0, frame.ColumnOf(QStringLiteral("PSum")));
        frame.Action(QStringLiteral("aEdit"))->trigger();
        ds->SetFieldValue(QStringLiteral("PSum"), 20.0);
        if (!admin)
            saveScreenshot(&frame, QStringLiteral("scs_frame_tax_sabre_guard"));
        frame.Action(QStringLiteral("aEdit"))->trigger();
        env->session()->Commit();
        QCOMPARE(ds->State(), TPDListDataset::dsBrowse);
        const double stored = value(QStringLiteral("select psum from scs_tax where tax_id = 9911")).toDouble();
        if (admin) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
            QCOMPARE(stored, 20.0);
        } else {
            QCOMPARE(messages.join(QLatin1Char('|')), QStringLiteral("Редактирование запрещено администратором"));
            QCOMPARE(stored, 12.5);
            QCOMPARE(ds->FieldValue(QStringLiteral("PSum")).toDouble(), 12.5);
        }
    }
    // The plain frame of the dialogs by blank kind has no guard.
    env->loginAs(env->user());
    messages.clear();
    TFrameScsTax plain;
    plain.SetSale(loadSale(9010));
    plain.DBGrid()->setCurrentSourceRow(0, plain.ColumnOf(QStringLiteral("PSum")));
    plain.Action(QStringLiteral("aEdit"))->trigger();
    plain.FDataset()->SetFieldValue(QStringLiteral("PSum"), 30.0);
    plain.Action(QStringLiteral("aEdit"))->trigger();
    env->session()->Commit();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(value(QStringLiteral("select psum from scs_tax where tax_id = 9911")).toDouble(), 30.0);
}

void TestSalesOfficeFrames::theGuardRefusesDeleteAndInsertOfPayments()
{
    addTicket(9012, 100, 0, {{FrPayCheque, FrUsd, 100, 0}});
    SetScsIsDisableEdit(env->session(), true);
    env->session()->Commit();
    env->loginAs(env->user());
    auto frame = paymentFrame(9012, true);
    frame->Action(QStringLiteral("aDelete"))->trigger();
    frame->DBGrid()->view()->setFocus();
    frame->Action(QStringLiteral("aInsert"))->trigger();
    env->session()->Commit();
    QCOMPARE(messages, (QStringList {QStringLiteral("Редактирование запрещено администратором"),
                                     QStringLiteral("Редактирование запрещено администратором")}));
    QCOMPARE(frame->FDataset()->RecordCount(), 1);
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9012")).toInt(), 1);
    // An administrator deletes it.
    messages.clear();
    env->loginAs(env->admin());
    frame->Action(QStringLiteral("aDelete"))->trigger();
    env->session()->Commit();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9012")).toInt(), 0);
}

void TestSalesOfficeFrames::aTaxRowNeedsItsType()
{
    addTicket(9011, 100, 0, {});
    TFrameScsTax frame;
    frame.SetSale(loadSale(9011));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.FDataset()->Append();
    frame.FDataset()->SetFieldValue(QStringLiteral("PSum"), 5.0);
    saveScreenshot(&frame, QStringLiteral("scs_frame_tax"));
    frame.Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(messages, QStringList {QStringLiteral("Тип такс не выбран")});
    QVERIFY(frame.FDataset()->State() != TPDListDataset::dsBrowse);
    env->session()->Commit();
    // Nothing of the refused row reached the database.
    QCOMPARE(value(QStringLiteral("select count(*) from scs_tax where scs_sale_id = 9011 and psum = 5")).toInt(), 0);
    frame.FDataset()->SetFieldValue(QStringLiteral("TypeTaxID"), QVariant::fromValue(TObjectID::fromInt(FrTaxYq)));
    frame.Action(QStringLiteral("aEdit"))->trigger();
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select count(*) from scs_tax where scs_sale_id = 9011 and type_tax_id = 9651 and psum = 5")).toInt(), 1);

    TFrameScsTaxDetailSabre detail;
    QCOMPARE(detail.DBGrid()->column(detail.ColumnOf(QStringLiteral("Psum"))).caption, QStringLiteral("Сумма в вал."));
    QVERIFY(detail.DBGrid()->column(detail.ColumnOf(QStringLiteral("Kurs"))).readOnly);
}

void TestSalesOfficeFrames::theForcedChoiceRefusesCancel()
{
    QString warning;
    bool stayed = false;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormSabreSprstdChoose *>(modal);
        QVERIFY(dialog);
        QVERIFY(!dialog->btnN(TFormBaseChoose::chNew)->isVisible());
        saveScreenshot(dialog, QStringLiteral("scs_sabre_sprstd_choose"));
        answerFramesBox(&warning);
        QTest::keyClick(dialog, Qt::Key_Escape);
        stayed = dialog->isVisible();
        QTest::mouseClick(dialog->btnN(TFormBaseChoose::chSkip), Qt::LeftButton);
    });
    TObjectID id;
    QCOMPARE(TFormBaseChoose::Execute(&TFormSabreSprstdChoose::staticMetaObject, QStringLiteral("Не найден перевозчик"), 0, id),
             int(TFormBaseChoose::chSkip));
    QCOMPARE(warning, QStringLiteral("\r\nНеобходимо выбрать операцию."));
    QVERIFY(stayed);
}

// --- the fare-calculation frame -----------------------------------------------------------------

void TestSalesOfficeFrames::moreRecordsThanRowsFillEveryRow()
{
    addTicket(9020, 100, 0, {});
    exec(QStringLiteral("insert into airport (airport_id, kod) values (9931, 'MSQ')"));
    exec(QStringLiteral("insert into airport (airport_id, kod) values (9932, 'FRA')"));
    // One coupon more than the frame has rows, fares 10.00, 20.00, ... in coupon order.
    const int count = TFrameScsSaleDetailFareCalc::RowCount + 1;
    for (int i = 1; i <= count; ++i)
        exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, num_coup, carrier, airport_id, airport_to_id, coupon_value) "
                            "values (%1, 9020, %2, 'B2', %3, %4, %5)")
                 .arg(9940 + i)
                 .arg(i)
                 .arg(i % 2 ? 9931 : 9932)
                 .arg(i % 2 ? 9932 : 9931)
                 .arg(i * 10));
    env->session()->Commit();
    TFrameScsSaleDetailFareCalc frame;
    frame.SetSale(loadSale(9020));
    frame.resize(500, 420);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.findChild<QAction *>(QStringLiteral("aRefresh"))->trigger();
    QTreeWidget *tree = frame.TreeList();
    QCOMPARE(tree->topLevelItemCount(), TFrameScsSaleDetailFareCalc::RowCount);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("MSQFRA"));
    QCOMPARE(tree->topLevelItem(0)->text(1), QStringLiteral("B2"));
    QCOMPARE(tree->topLevelItem(0)->text(2), QStringLiteral("10.00"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("FRAMSQ"));
    QTreeWidgetItem *last = tree->topLevelItem(TFrameScsSaleDetailFareCalc::RowCount - 1);
    QCOMPARE(last->text(2), QStringLiteral("160.00"));
    saveScreenshot(&frame, QStringLiteral("scs_frame_sale_detail_fare_calc"));
}

void TestSalesOfficeFrames::anEmptyFirstRowWritesNothing()
{
    addTicket(9021, 100, 0, {});
    exec(QStringLiteral("insert into scs_sale_advanced (scs_sale_advanced_id, scs_sale_id, file_xml) values (9951, 9021, '<root><x/></root>')"));
    env->session()->Commit();
    TFrameScsSaleDetailFareCalc frame;
    frame.SetSale(loadSale(9021));
    frame.TreeList()->topLevelItem(1)->setText(0, QStringLiteral("MSQFRA"));
    frame.Save();
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select file_xml from scs_sale_advanced where scs_sale_advanced_id = 9951")).toString(),
             QStringLiteral("<root><x/></root>"));
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale_advanced where scs_sale_id = 9021")).toInt(), 1);
}

void TestSalesOfficeFrames::theFilledRowsReplaceTheFareCalculations()
{
    addTicket(9022, 100, 0, {});
    exec(QStringLiteral("insert into scs_sale_advanced (scs_sale_advanced_id, scs_sale_id, file_xml) values (9952, 9022, "
                        "'<root><document><ticket>5552105559022</ticket><farecalculations><fc>9</fc></farecalculations></document></root>')"));
    env->session()->Commit();
    TFrameScsSaleDetailFareCalc frame;
    TpdSale *sale = loadSale(9022);
    frame.SetSale(sale);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTreeWidget *tree = frame.TreeList();
    // The cashier types into the cells of rows 1 and 3; row 2 stays empty.
    const struct
    {
        int row, column;
        const char *text;
    } typed[] = {{0, 0, "MSQFRA"}, {0, 1, "B2"}, {0, 2, "150.00"}, {2, 0, "FRAMSQ"}, {2, 1, "LH"}, {2, 2, "NUC75"}};
    for (const auto &t : typed) {
        QTreeWidgetItem *item = tree->topLevelItem(t.row);
        tree->setCurrentItem(item, t.column);
        tree->editItem(item, t.column);
        QApplication::processEvents();
        QLineEdit *editor = nullptr;
        for (QLineEdit *open : tree->findChildren<QLineEdit *>())
            if (open->isVisible())
                editor = open;
        QVERIFY(editor);
        QTest::keyClicks(editor, QLatin1String(t.text));
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    for (const auto &t : typed)
        QCOMPARE(tree->topLevelItem(t.row)->text(t.column), QLatin1String(t.text));
    QVERIFY(sale->Modified());
    frame.Save();
    env->session()->Commit();
    const QString xml = value(QStringLiteral("select file_xml from scs_sale_advanced where scs_sale_advanced_id = 9952")).toString();
    XmlDocumentPtr doc = XmlLoadFromText(xml.toUtf8());
    QVERIFY(doc);
    xmlNodePtr document = XmlFindOrAddChild(xmlDocGetRootElement(doc.get()), QStringLiteral("document"));
    QCOMPARE(XmlGetChildText(document, QStringLiteral("ticket")), QStringLiteral("5552105559022"));
    xmlNodePtr rows = XmlFindOrAddChild(document, QStringLiteral("farecalculations"));
    QStringList found;
    for (xmlNodePtr fc = rows->children; fc; fc = fc->next)
        if (fc->type == XML_ELEMENT_NODE)
            found << QStringLiteral("%1:%2/%3/%4")
                         .arg(QString::fromUtf8(reinterpret_cast<const char *>(xmlNodeGetContent(fc))),
                              XmlGetAttribute(fc, QStringLiteral("fromto")), XmlGetAttribute(fc, QStringLiteral("carrier")),
                              XmlGetAttribute(fc, QStringLiteral("farecalc")));
    QCOMPARE(found, (QStringList {QStringLiteral("1:MSQFRA/B2/150.00"), QStringLiteral("3:FRAMSQ/LH/NUC75")}));
}

QTEST_MAIN(TestSalesOfficeFrames)
// --- the credit-card dialog's "Печать" ------------------------------------------------------------

void TestSalesOfficeFrames::theCardSlipPrintsOnlyTheStoredNumber_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cut on") << true << QStringLiteral("1234");
    QTest::newRow("cut off") << false << QStringLiteral("411111XXXXXX1234");
}

void TestSalesOfficeFrames::theCardSlipPrintsOnlyTheStoredNumber()
{
    QFETCH(bool, cut);
    QFETCH(QString, stored);
    // The slip's report pattern from the module's test data, read from a reports folder on disk.
    QTemporaryDir reports;
    const QString data = sourceDir() + QStringLiteral("/sales/office/tests/data/card_slip/");
    for (const char *name : {"Reports.list", "ScsCardSlip/ScsCardSlip.sqlib", "ScsCardSlip/ScsCardSlip.fr3"}) {
        QFile from(data + QLatin1String(name));
        QVERIFY2(from.open(QIODevice::ReadOnly), qPrintable(from.fileName()));
        putFile(reports.filePath(QLatin1String(name)), from.readAll());
    }
    const bool bundle = BundleMode();
    // The report windows as the shell registers them (the classes are registered by init).
    RegisterReportsWindows();
    SetMainSession(env->session());
    SetBundleMode(false);
    ReportsFolder() = reports.path();
    const QString printed = reports.filePath(QStringLiteral("slip.pdf"));
    TFormBaseReportPatternInt::DefaultPrinterSetup() = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    ScsWriteText(env->session(), {ScsKeyCutCreditCardNum, ScsScope::Global}, ScsFlag::Write(cut));
    SetConstValue(env->session(), QStringLiteral("SCS_CREDIT_CARD_REPORT"), QStringLiteral("SCS_CARD_SLIP"));
    env->session()->Commit();
    addTicket(9010, 100, 0, {{FrPayCard, FrUsd, 100, 0}});
    exec(QStringLiteral("update scs_sale set sabre_num = '2105559010' where scs_sale_id = 9010"));
    env->session()->Commit();
    // Every statement, with its values, while the dialog works.
    QStringList monitored;
    TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &, const TSQLParams *params, TPDObject *) {
        monitored << text;
        for (int i = 0; params && i < params->Count(); ++i)
            monitored << params->Item(i)->Value.toString();
    });
    auto frame = paymentFrame(9010);
    bool printShown = false, openAfterPrint = false, printedBeforeOk = false;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormScsSpCreditCardDlg *>(modal);
        QVERIFY(dialog);
        printShown = dialog->PrintButton()->isVisible() && dialog->cbSlip()->isVisible();
        QTest::keyClicks(dialog->edNum(), QStringLiteral(" 4111 1111 1111 1234 "));
        QTest::keyClicks(dialog->edCode(), QStringLiteral("A77"));
        QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
        // After the print the editor shows the number as stored.
        saveScreenshot(dialog, QStringLiteral("scs_sp_credit_card_dlg_print"));
        openAfterPrint = dialog->isVisible();
        printedBeforeOk = QFile::exists(printed);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    frame->DBGrid()->setCurrentSourceRow(0, frame->ColumnOf(QStringLiteral("AddInf")));
    monitor.Stop();
    TFormBaseReportPatternInt::DefaultPrinterSetup() = nullptr;
    ReportsFolder().clear();
    SetBundleMode(bundle);
    QCOMPARE(messages, QStringList());
    QVERIFY(printShown);
    QVERIFY(openAfterPrint);
    QVERIFY(printedBeforeOk);
    // The slip: the ticket with its airline code, the card as stored, the code and the sum.
    const QString slip = pdfText(printed);
    QVERIFY2(slip.contains(QStringLiteral("Card Charge Slip 555")), qPrintable(slip));
    QVERIFY2(slip.contains(QStringLiteral("Ticket 555 2105559010 Card ") + stored + QStringLiteral(" Code A77")), qPrintable(slip));
    QVERIFY2(slip.contains(QStringLiteral("Sum 100.00")), qPrintable(slip));
    // The whole number is nowhere: not on the slip, not in a statement or a value of the monitor.
    const QStringList whole {QStringLiteral("4111111111111234"), QStringLiteral("4111 1111 1111 1234")};
    for (const QString &number : whole) {
        QVERIFY2(!slip.contains(number), qPrintable(slip));
        QVERIFY2(!monitored.join(QLatin1Char('\n')).contains(number), qPrintable(number));
    }
    QVERIFY(monitored.contains(stored));
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select add_num from scs_pay where scs_sale_id = 9010")).toString(), stored);
    QCOMPARE(value(QStringLiteral("select add_inf from scs_pay where scs_sale_id = 9010")).toString(), QStringLiteral(" № ") + stored);
}

#include "tst_sales_office_frames.moc"
