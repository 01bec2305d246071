// The inspector's blank-by-blank wizard on a real database, typed into as a user does: an
// unknown number, two numbers that disagree, the annulment skipping the payment, another
// currency, no register, the sums compared in the currency's digits, the view without a sale,
// and a blank saved into its sale with the wizard back at the numbers (screenshots in the build
// folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_report_prov_wizard.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_prov_work.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_prov.h>
#include <refbooks/sprstd_currency.h>

#include <forms/base/params_edit.h>
#include <forms/lists/nsi_select.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_routines.h>
#include <testing/widget_test.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

namespace {

// Runs the wizard's own widgets over a seeded database and checks the step reached, the wizard's
// work object, the texts shown and the sale row stored. Before a test, init inserts one report
// with two sales and swaps the information and question handlers for ones that record; cleanup
// puts the old handlers back. The widget tests open the form through openWizard and type through
// typeAndLeave, because the wizard's checks run as a field is left. Step 1 takes the numbers, step
// 2 the payment, and step 3 confirms and saves. The form works on the report and the parameters
// held here as members, so it has to be gone before cleanup frees them.
constexpr int Report = 9601;

// A sale of the report in USD (2 digits) with its total paid once in cash.
QStringList provSale(int id, const QString &sabre, int operation, double total)
{
    // The report id is the literal 9601 and has to stay equal to Report. The number comes from the
    // id: 5550000000 + 9701 gives 5550009701, which the tests type in. The payment row reuses the
    // sale's id as its own key and carries the whole total, so the payments add up to psum_total.
    // Both %1 marks in that row are filled by the first arg call.
    return {QStringLiteral("INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, "
                           "dat, report_prov_id, prov_status, psum_total, owner) VALUES (%1, 1, '555', %2, '%3', %4, 9881, "
                           "'2024-03-05', 9601, 0, %5, 'ADMIN')")
                .arg(id)
                .arg(5550000000LL + id)
                .arg(sabre)
                .arg(operation)
                .arg(total),
            QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (%1, %1, 9883, 9881, %2)")
                .arg(id)
                .arg(total)};
}

} // namespace

// Qt Test runs all slots on one object and calls init and cleanup around each test and each data
// row, so whatever a test changes in the members has to be set again in init.
class TestScsReportProvWizard : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportProvWizard() : ListFormFixture(QStringLiteral("scs_report_prov_wizard")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theSumsCompareInTheCurrencysDigits_data();
    void theSumsCompareInTheCurrencysDigits();
    void anUnknownNumberIsRefused();
    void disagreeingNumbersAreShown();
    void anAnnulmentSkipsThePayment();
    void anotherCurrencyIsAskedAbout();
    void aSumWithoutARegisterIsRefused();
    void anEqualSumIsSavedIntoTheSale();
    void anUnequalSumAnsweredYesSavesWithoutPosition();
    void theViewNeedsASale();
    void ctrlArrowsStepForwardAndBack();
    void theRegisterButtonOffersTheRegistersOfTheSale();
    void openedOnASaleStartsWithItsNumber();

private:
    // Over the report; opened on a blank number when one is given.
    std::unique_ptr<TFormScsReportDlgProvDlg> openWizard(const QVariant &startNum = 0);
    // Types the text into the edit and leaves it with Tab, as a user does.
    void typeAndLeave(QLineEdit *edit, const QString &text);
    void execAll(const QStringList &rows);
    QString saleState(int id);
    // Messages gathered by the environment since the last clearMessages, in order; the tests
    // compare the whole list, so an extra message fails them too.
    QStringList errors() const { return env->messages(); }

    // Owned here because params is given only a raw pointer to it, and the form in turn a raw
    // pointer to params.
    std::unique_ptr<TpdScsReportProv> report;
    std::unique_ptr<TParamsEdit> params;
    // Texts of the yes/no questions in the order asked; an empty list shows that the wizard went
    // on without asking.
    QStringList questions;
    // The reply to every question. The handler reads it at the moment of asking, so a test may
    // change it after the wizard is open.
    bool answer = true;
    QStringList infos;
    // The handlers in force before init, as returned by the setters.
    TShowInfoHandler oldInfo;
    TAskYesNoHandler oldAsk;
};

void TestScsReportProvWizard::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    // 9863 is the annulment (code 3) of the shared rows
    execAll({QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, num, dat_begin, dat_end, "
                            "kol_bso, status, owner) VALUES (9601, '555', 9884, 1, '2024-03-01', '2024-03-31', 0, 1, 'ADMIN')"),
             QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9411, 1, 'R', 'Реестр R')"),
             // R takes the cash sales in USD
             QStringLiteral("INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_reestr_proverka_id, "
                            "scs_type_pay_id, currency_id) VALUES (9421, 9411, 9883, 9881)")});
    // 9701 is an ordinary sale of 100 that has to pass the payment step; 9702 is the annulment of
    // 40 that skips it.
    execAll(provSale(9701, QStringLiteral("5550009701"), 9861, 100));
    execAll(provSale(9702, QStringLiteral("5550009702"), 9863, 40));
    session()->Commit();
    // Cleared after the rows are in, so that errors() holds only what the wizard reports.
    env->clearMessages();
    questions.clear();
    infos.clear();
    answer = true;
    // Both handlers write into this object, so they may stay installed only while it lives.
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
}

void TestScsReportProvWizard::cleanup()
{
    SetShowInfoHandler(oldInfo);
    SetAskYesNoHandler(oldAsk);
    // The reverse of the order of creation: params points to the report, and the report was made
    // on the session that goes with the environment.
    params.reset();
    report.reset();
    dropEnv();
}

void TestScsReportProvWizard::execAll(const QStringList &rows)
{
    for (const QString &row : rows)
        exec(row);
}

// Creates the form through the common factory from its meta object, with the report, edit mode and
// start number packed into the parameters. Gives null when the form is of another class or its
// window does not appear, so callers verify the result first. The default start number 0 opens the
// wizard with no blank chosen.
std::unique_ptr<TFormScsReportDlgProvDlg> TestScsReportProvWizard::openWizard(const QVariant &startNum)
{
    report = std::make_unique<TpdScsReportProv>(session());
    report->Load(TObjectID::fromInt(Report));
    params = std::make_unique<TParamsEdit>(report.get(), TParamsEdit::mdEdit, session(), startNum);
    std::unique_ptr<TFormScsReportDlgProvDlg> form(qobject_cast<TFormScsReportDlgProvDlg *>(
        TFormBaseDB::CreateWithParams(&TFormScsReportDlgProvDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    if (!form)
        return nullptr;
    form->show();
    // Leaving a field with Tab depends on keyboard focus, which needs an active and exposed
    // window.
    form->activateWindow();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// The old text is deleted first, so a field that is already filled holds only the new text. The
// final Tab matters as much as the typing: it moves the focus out, and what the tests assert next
// is the wizard's reaction to that.
void TestScsReportProvWizard::typeAndLeave(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeScsText(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Reads the row with a query of its own rather than from the wizard's objects, so it shows what
// was really written. The result is register/status with nulls read as 0: register 9411 with
// status 1 gives "9411/1".
QString TestScsReportProvWizard::saleState(int id)
{
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select coalesce(scs_reestr_proverka_id, 0) || '/' || coalesce(prov_status, 0) from scs_sale "
                                 "where scs_sale_id = %1")
                      .arg(id));
    query->Open();
    const QString state = query->FieldValue(0).toString();
    query->Close();
    return state;
}

void TestScsReportProvWizard::theSumsCompareInTheCurrencysDigits_data()
{
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("equal");
    // USD has 2 digits: 100.004 rounds to 100.00, 100.005 and 100.01 do not
    QTest::newRow("below the digits") << 100.004 << 100.00 << true;
    QTest::newRow("the same") << 100.00 << 100.00 << true;
    QTest::newRow("a cent off") << 100.01 << 100.00 << false;
    // 100.005 has no exact binary form, so this row also holds the comparison to decimal rounding:
    // 100.005 has to become 100.01, which is not 100.00.
    QTest::newRow("half a cent rounds up") << 100.005 << 100.00 << false;
}

void TestScsReportProvWizard::theSumsCompareInTheCurrencysDigits()
{
    QFETCH(double, entered);
    QFETCH(double, total);
    QFETCH(bool, equal);
    std::unique_ptr<TpdCurrency> usd(TpdCurrency::CreateByKod(session(), QStringLiteral("USD")));
    // Makes sure that the currency was found, as the digits compared below are those of its
    // record.
    QVERIFY(usd->HasID());
    QCOMPARE(ScsProvSumsEqual(usd.get(), entered, total), equal);
}

void TestScsReportProvWizard::anUnknownNumberIsRefused()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    QVERIFY2(wizard->windowTitle().startsWith(QStringLiteral("Работа проверяющего")), qPrintable(wizard->windowTitle()));
    saveScreenshot(wizard.get(), QStringLiteral("scs_report_prov_wizard"));
    // The state before a number is matched: nothing to view, no step to go back to, and the sum
    // hidden until the payment step.
    QCOMPARE(wizard->Step(), 1);
    QVERIFY(!wizard->btView->isEnabled());
    QVERIFY(!wizard->btBack->isEnabled());
    QVERIFY(!wizard->edSum->isVisible());
    typeAndLeave(wizard->edNum, QStringLiteral("5559999999"));
    QCOMPARE(errors(), (QStringList {QStringLiteral("Введенный № бланка в базе данных отсутствует, попробуйте произвести загрузку бланков.")}));
    // The refused number is not kept: the work object still holds 0.
    QCOMPARE(wizard->Work()->Num(), 0.0);
}

void TestScsReportProvWizard::disagreeingNumbersAreShown()
{
    // Switched on before the wizard opens; with the check on, the second number can be typed.
    SetScsTwoNumbersCheck(session(), true);
    session()->Commit();
    auto wizard = openWizard();
    QVERIFY(wizard);
    QVERIFY(!wizard->edSabreNum->isReadOnly());
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    // The first number alone matches sale 9701, so no error is due until the second one is
    // entered.
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // leaving the number for the operation: the refusal, then the error box over the operation
    QString shown;
    // Set up before the typing, because a modal box holds the program until it is answered. The
    // lambda stores title, text and icon in one string, so that a single comparison below covers
    // all three.
    answerModal([&shown](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        shown = box->windowTitle() + u'|' + box->text() + u'|' + QString::number(int(box->icon()));
        box->button(QMessageBox::Ok)->click();
    });
    typeAndLeave(wizard->edSabreNum, QStringLiteral("5550000001"));
    // The box may come up only after further events are handled, so the test waits for it instead
    // of checking at once.
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown, QStringLiteral("Ошибка|Номера билета не стыкуются между собой, проведите корректировку.|%1").arg(int(QMessageBox::Critical)));
    QCOMPARE(errors(), (QStringList {QStringLiteral("Номера билета не стыкуются между собой, проведите корректировку.")}));
    QTRY_VERIFY(wizard->focusWidget() == wizard->edSabreNum);
    // "Вперед>>" does nothing while they disagree
    wizard->btNext->click();
    QCOMPARE(wizard->Step(), 1);
}

void TestScsReportProvWizard::anAnnulmentSkipsThePayment()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009702"));
    wizard->btNext->click();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // One click leads from step 1 to step 3.
    QCOMPARE(wizard->Step(), 3);
    QCOMPARE(wizard->Work()->ProvStatus(), 1);
    // Nothing was typed for the payment, so the sum 40 and the currency 9881 are those of the sale
    // itself.
    QCOMPARE(wizard->Work()->PSum(), 40.0);
    QCOMPARE(wizard->Work()->CurrencyID(), TObjectID::fromInt(9881));
}

void TestScsReportProvWizard::anotherCurrencyIsAskedAbout()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    wizard->btNext->click();
    QCOMPARE(wizard->Step(), 2);
    QVERIFY(wizard->btView->isEnabled());
    // Set to "no" just before the currency that raises the question.
    answer = false;
    typeAndLeave(wizard->edCurrency, QStringLiteral("EUR"));
    QVERIFY2(questions.size() == 1, qPrintable(questions.join(u'|')));
    QCOMPARE(questions, (QStringList {QStringLiteral("Введенная валюта не соответствует валюте продажи. Сохранить без позиции?")}));
    // Answering "no" does not bring back the sale's currency: the work object keeps the EUR that
    // was typed, 9882.
    QCOMPARE(wizard->Work()->CurrencyID(), TObjectID::fromInt(9882));
}

void TestScsReportProvWizard::aSumWithoutARegisterIsRefused()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    wizard->btNext->click();
    // no rule for EUR: no register
    typeAndLeave(wizard->edCurrency, QStringLiteral("EUR"));
    // Drops whatever the change of currency reported, so that the single message expected below
    // belongs to the sum.
    env->clearMessages();
    // 100 equals the sale's total, which leaves the missing register as the only ground for
    // refusal.
    typeAndLeave(wizard->edSum, QStringLiteral("100"));
    QVERIFY2(errors().size() == 1, qPrintable(errors().join(u'|')));
    QCOMPARE(errors(), (QStringList {QStringLiteral("Реестр не выбран.")}));
    QCOMPARE(wizard->Step(), 2);
}

void TestScsReportProvWizard::anEqualSumIsSavedIntoTheSale()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    wizard->btNext->click();
    typeAndLeave(wizard->edCurrency, QStringLiteral("USD"));
    // The register was not typed: rule 9421 ties cash 9883 in currency 9881 to register 9411, and
    // this sale meets both.
    QCOMPARE(wizard->Work()->ReestrID(), TObjectID::fromInt(9411));
    QVERIFY(questions.isEmpty());
    // 100.004 is 100.00 in USD: equal, status 1, on to the confirmation
    typeAndLeave(wizard->edSum, QStringLiteral("100.004"));
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QVERIFY(questions.isEmpty());
    // Leaving the sum is enough to reach step 3; "Вперед>>" was not clicked for it.
    QCOMPARE(wizard->Step(), 3);
    QCOMPARE(wizard->Work()->ProvStatus(), 1);
    saveScreenshot(wizard.get(), QStringLiteral("scs_report_prov_wizard_step3"));
    // At step 3 the same button saves, so the row is read from the table only after this click.
    wizard->btNext->click();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select coalesce(scs_reestr_proverka_id, 0) || '/' || prov_status from scs_sale where scs_sale_id = 9701"))
                 .toString(),
             QStringLiteral("9411/1"));
    // After saving, the window stays open at step 1 with an empty number, ready for the next
    // blank.
    QCOMPARE(wizard->Step(), 1);
    QCOMPARE(wizard->edNum->text(), QString());
    QVERIFY(wizard->isVisible());
}

void TestScsReportProvWizard::anUnequalSumAnsweredYesSavesWithoutPosition()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    wizard->btNext->click();
    typeAndLeave(wizard->edCurrency, QStringLiteral("USD"));
    // One cent above the total of 100, so the sums differ in USD's two digits and the question is
    // asked; answer is still true from init.
    typeAndLeave(wizard->edSum, QStringLiteral("100.01"));
    QCOMPARE(questions, (QStringList {QStringLiteral("Введенная сумма не соответствует сумме продажи. Сохранить без позиции?")}));
    QCOMPARE(wizard->Step(), 3);
    QCOMPARE(wizard->Work()->ProvStatus(), 0);
    wizard->btNext->click();
    // The register is stored although the status stays 0. The sale began with status 0, so the
    // 9411 is what shows that the save took place.
    QCOMPARE(saleState(9701), QStringLiteral("9411/0"));
    QCOMPARE(wizard->Step(), 1);
}

void TestScsReportProvWizard::theViewNeedsASale()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    // Called directly, because the button is disabled while no sale is chosen and a click on it
    // would do nothing.
    wizard->ViewClick();
    QCOMPARE(infos, (QStringList {QStringLiteral("Билет не выбран.")}));
}

void TestScsReportProvWizard::ctrlArrowsStepForwardAndBack()
{
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    // Sent to whichever widget has the focus, as a real key press would be. The focus is asked for
    // again before the second key, since the step has changed in between.
    QTest::keyClick(wizard->focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(wizard->Step(), 2);
    QTest::keyClick(wizard->focusWidget(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(wizard->Step(), 1);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

void TestScsReportProvWizard::theRegisterButtonOffersTheRegistersOfTheSale()
{
    // a second payment, by card: no register of its own, the button opens the choice
    exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9801, 9701, 2, 9881, 10)"));
    session()->Commit();
    TNsiChoice asked;
    // Takes the place of the book's window: keeps the request for the checks below, hands back
    // register 9411 and returns true as if the user had chosen it.
    SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        value = QVariant::fromValue(TObjectID::fromInt(9411));
        return true;
    });
    auto wizard = openWizard();
    QVERIFY(wizard);
    typeAndLeave(wizard->edNum, QStringLiteral("5550009701"));
    wizard->btNext->click();
    typeAndLeave(wizard->edCurrency, QStringLiteral("USD"));
    QVERIFY(wizard->btReestr->isEnabled());
    // With cash and card in one sale no register is set by itself, although the cash payment alone
    // would lead to 9411.
    QCOMPARE(wizard->Work()->ReestrID(), TObjectID());
    QTest::mouseClick(wizard->btReestr, Qt::LeftButton);
    // Removed right after the click, because the handler refers to the local variable asked.
    SetSelectFromNsiHandler({});
    QCOMPARE(asked.NodeNum, 10111);
    QCOMPARE(asked.ListType, 1);
    const QVariantList values = asked.ListParam.toList();
    QCOMPARE(values.size(), 4);
    // The request narrows the book to this sale: its operation 9861, its currency 9881 and the
    // types of both payments joined in one text.
    QCOMPARE(values.at(0).toString(), QStringLiteral("9861"));
    QCOMPARE(values.at(2).toString(), QStringLiteral("9881"));
    QCOMPARE(values.at(3).toString(), QStringLiteral("9883, 2"));
    QCOMPARE(wizard->Work()->ReestrID(), TObjectID::fromInt(9411));
    QCOMPARE(wizard->edReestr->text(), QStringLiteral("R"));
    // After the choice the focus goes to the sum, the next field to fill.
    QVERIFY(wizard->focusWidget() == wizard->edSum);
}

void TestScsReportProvWizard::openedOnASaleStartsWithItsNumber()
{
    // opened on the annulment 9702: its number matched, its operation taken, still at step 1
    auto wizard = openWizard(5550009702.0);
    QVERIFY(wizard);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(wizard->Step(), 1);
    // The number is passed in as a double but has to show as plain digits, with no exponent or
    // decimals.
    QCOMPARE(wizard->edNum->text(), QStringLiteral("5550009702"));
    QCOMPARE(wizard->Work()->Sale()->GetID(), TObjectID::fromInt(9702));
    // The field shows the operation's code, 3, not its id 9863.
    QCOMPARE(wizard->edOperation->text(), QStringLiteral("3"));
    // forward: an annulment goes straight to the confirmation, then into the sale
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    QCOMPARE(wizard->Step(), 3);
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // paid in cash in USD: R by its rule, checked
    QCOMPARE(saleState(9702), QStringLiteral("9411/1"));
    QCOMPARE(wizard->Step(), 1);
    QCOMPARE(wizard->edNum->text(), QString());
}

QTEST_MAIN(TestScsReportProvWizard)
#include "tst_scs_report_prov_wizard.moc"
