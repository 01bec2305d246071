// The sum dialog of a payment, driven as the cashier does.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_parameter.h>
#include <sales/office/windows/scs_sp_sale_sabre_add_org.h>

#include <sales/office/scs_office_hooks.h>

#include <core/base/fw_ids.h>

#include <QMessageBox>

#include <testing/widget_test.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

// Drives the sum dialog, the payer dialog and the warning box through their own widgets. Each test
// hands answerModal a callback before it makes the call that opens the window, because that call
// returns only after the window has closed. The callback acts as the cashier and copies what it
// saw into captured locals, which are compared afterwards. The tests that go through
// ScsOfficeHooks() register the hooks first and reset that shared object at the end.
class TestScsSpParameter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void confirmedWithAnEditedSum();
    void theEditedSumComesBackAfterCancelToo();
    void anEmptyCaptionShowsTheRemark();
    void sumsAreShownWithGroupsAndAtMostTwoDecimals();
    void thePayerDialogOpensInEditModeWithTheGroup();
    void theWarningIsABoxWithOk();
};

void TestScsSpParameter::confirmedWithAnEditedSum()
{
    QString title, cost, currency;
    bool costReadOnly = false;
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormScsSpParameter *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        cost = dialog->CostEdit()->text();
        costReadOnly = dialog->CostEdit()->isReadOnly();
        QCOMPARE(dialog->SumEdit()->text(), QStringLiteral("1 250.5"));
        // The field opens already filled with "1 250.5", so it is emptied first; otherwise the
        // typed keys would be mixed with the old sum.
        dialog->SumEdit()->clear();
        QTest::keyClicks(dialog->SumEdit(), QStringLiteral("1260,75"));
        saveScreenshot(dialog, QStringLiteral("scs_sp_parameter"));
        QTest::mouseClick(dialog->PayButton(), Qt::LeftButton);
    });
    // The sum goes in as plain text and comes back through the same variable: "1250.5" is shown as
    // "1 250.5", and the edited text replaces it.
    QString sum = QStringLiteral("1250.5");
    const int result = TFormScsSpParameter::AskSum(QStringLiteral("555 1234567890"), QStringLiteral("USD"), sum, 1250.5,
                                                   QStringLiteral("Сбор"));
    QCOMPARE(result, 1);
    QCOMPARE(title, QStringLiteral("Билет №555 1234567890"));
    QCOMPARE(cost, QStringLiteral("1 250.5"));
    QVERIFY(costReadOnly);
    // The text returns exactly as typed, with its comma, although the dialog itself shows sums
    // with a point. A caller that converts it has to accept both separators.
    QCOMPARE(sum, QStringLiteral("1260,75"));
}

void TestScsSpParameter::theEditedSumComesBackAfterCancelToo()
{
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormScsSpParameter *>(modal);
        QVERIFY(dialog);
        dialog->SumEdit()->clear();
        QTest::keyClicks(dialog->SumEdit(), QStringLiteral("99.1"));
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    QString sum = QStringLiteral("13");
    const int result = TFormScsSpParameter::AskSum(QStringLiteral("555 1234567890"), QStringLiteral("USD"), sum, 12.5, QString());
    // Cancel gives 0, yet sum already holds the edited "99.1" instead of "13". The result
    // therefore has to be checked before the sum is used.
    QCOMPARE(result, 0);
    QCOMPARE(sum, QStringLiteral("99.1"));
}

void TestScsSpParameter::anEmptyCaptionShowsTheRemark()
{
    QString title;
    answerModal([&](QWidget *modal) {
        title = modal->windowTitle();
        // Escape leaves the sum unedited, so "5" must come back unchanged below.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QString sum = QStringLiteral("5");
    TFormScsSpParameter::AskSum(QString(), QStringLiteral("BYR"), sum, 5, QStringLiteral("Сервисный сбор"));
    QCOMPARE(title, QStringLiteral("Билет №Сервисный сбор"));
    QCOMPARE(sum, QStringLiteral("5"));
}

void TestScsSpParameter::sumsAreShownWithGroupsAndAtMostTwoDecimals()
{
    const struct
    {
        double value;
        // Groups are split by a space and trailing zeros are dropped: 12.346 rounds to "12.35",
        // 12.5 keeps one decimal and 13 shows none.
        const char *shown;
    } cases[] = {{0, "0"}, {13, "13"}, {12.5, "12.5"}, {12.346, "12.35"}, {1234567.8, "1 234 567.8"}, {-130, "-130"}};
    for (const auto &c : cases)
        QCOMPARE(TFormScsSpParameter::FormatSum(c.value), QString::fromUtf8(c.shown));
}

void TestScsSpParameter::thePayerDialogOpensInEditModeWithTheGroup()
{
    RegisterSalesOfficeWindows();
    // The leading empty variant and the nested list must both reach the dialog unchanged, which
    // the comparison of seen with group checks.
    const QVariantList group {QVariant(), QVariantList {QStringLiteral("9101"), QStringLiteral("9902"), 46000.0}};
    int mode = -1;
    TObjectID sale;
    QVariantList seen;
    // Both buttons must see the same mode, sale and group; only the hook's return value differs,
    // true for OK and false for Cancel.
    for (bool ok : {true, false}) {
        answerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFormScsSpSaleSabreAddOrg *>(modal);
            QVERIFY(dialog);
            mode = dialog->Mode();
            sale = dialog->SaleId();
            seen = dialog->Group();
            QTest::mouseClick(ok ? dialog->OkButton() : dialog->CancelButton(), Qt::LeftButton);
        });
        QCOMPARE(ScsOfficeHooks().EditSaleDialog(&TFormScsSpSaleSabreAddOrg::staticMetaObject, nullptr, TObjectID::fromInt(9101),
                                                 group, nullptr),
                 ok);
        QCOMPARE(mode, 1);
        QCOMPARE(sale, TObjectID::fromInt(9101));
        QCOMPARE(seen, group);
    }
    // A class that is no payer dialog confirms nothing.
    QVERIFY(!ScsOfficeHooks().EditSaleDialog(&QObject::staticMetaObject, nullptr, TObjectID::fromInt(9101), group, nullptr));
    ScsOfficeHooks() = {};
}

void TestScsSpParameter::theWarningIsABoxWithOk()
{
    RegisterSalesOfficeWindows();
    QString text;
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The leading line break is part of the message and must still be there in the box.
    ScsOfficeHooks().Warning(QStringLiteral("\r\nОтчет кассира закрыт. Включение в него нового бланка не возможно."));
    QCOMPARE(text, QStringLiteral("\r\nОтчет кассира закрыт. Включение в него нового бланка не возможно."));
    ScsOfficeHooks() = {};
}

QTEST_MAIN(TestScsSpParameter)
#include "tst_sales_office_sum_dialog.moc"
