// The payer dialog of a group payment ("Выбор организации") on a real database, driven through
// its widgets: the choosers answered by the chooser handler, the question answered by the
// question handler, then the executive accounts and their lines read back. One case goes through
// the payment engine, which opens the dialog as the cashier meets it (screenshots in the build
// folder).
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_sale_sabre_add_org.h>

#include <sales/office/scs_office_hooks.h>
#include <sales/office/scs_office_pay_sales.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sp_proforma.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_org_dlg.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_pd_sequences.h>

#include "scs_office_test_fixture.h"

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

namespace {

// Currencies 2 (USD) and 3 (EUR); the buyer 9411 with a bank account in USD only, the agency
// 9401 (the own organisation) likewise; the proforma 9431 № 5 of 01.03.2024 of the buyer with
// its debt record 9441, paid in USD; accounts numbered by 8030 (issued up to 6) in process 7030.
constexpr int Usd2 = 2, Eur3 = 3;
// init() inserts 9604 with is_create_invoice = 1 and type_kassa_check = 0. The cases expect
// payments of this type to become account lines, while a cash payment of the same ticket shows up
// on the account as an already paid sum.
constexpr int PayCash = 9601, PayInvoice = 9604;
// OtherOrg has a row in org but none in org_bank_acc, so an account made for it must come out with
// no bank account on the buyer's side.
constexpr int Buyer = 9411, OtherOrg = 9412;
// Both accounts are in currency 2, one per side. A lookup for EUR therefore finds nothing for
// either organisation, which the two-currency case relies on.
constexpr int OwnUsdAcc = 9421, BuyerUsdAcc = 9422;
// ProformaRecord is the money_control row that the proforma's money_control_id points to. These
// ids repeat the literals in the rows of init(), so a change has to be made in both places.
constexpr int ProformaId = 9431, ProformaRecord = 9441;
// init() writes this id into the FLOW_ACCOUNT constant. The process row takes its numbers from
// sequence 8030, which stands at 6, so the first account a case makes gets number 7.
constexpr int AccountProcess = 7030;

// Gives the date in the form that addTicket() puts between quotes in its insert statement.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Each case runs between init() and cleanup() on its own database. The chooser and question
// handlers are installed once per case and read chooseOrg, chooseProforma and answerYes at the
// moment they are called, so a case can change an answer between two clicks on the same dialog.
class TestScsSpSaleSabreAddOrg : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestScsSpSaleSabreAddOrg() : FiscalWindowsFixture(QStringLiteral("scs_add_org_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aGroupWithoutInvoicePaymentsMakesNothing();
    void twoCurrenciesGiveTwoAccountsTheLowerCurrencyFirst();
    void maxIspLinesCloseAnAccount();
    void aTicketOnAnAccountKeepsItsAccountAndLine();
    void withoutProformaTheQuestionDecides();
    void clearEmptiesBuyerProformaAndPaymentOrder();
    void thePaymentEngineOpensTheDialog();
    void aFailureWhileMakingAccountsReachesTheCaller();
    void theBuyersCardIsReadBackAfterItsDialog();

private:
    // A ticket of today in the currency with its payment lines (pay type, sum each), committed.
    void addTicket(int id, int currency, const QList<std::pair<int, double>> &pays, double num = -1);
    // The currency in each pair is passed on as given and is not read from the ticket, so it has
    // to match the currency the ticket was added with.
    static QVariantList groupOf(const QList<std::pair<int, int>> &tickets);
    // The dialog opened in edit mode over the first ticket with the group, shown.
    std::unique_ptr<TFormScsSpSaleSabreAddOrg> openDialog(const QList<std::pair<int, int>> &tickets);
    // Clicks the first button of the organisation field (the chooser answers chooseOrg).
    void chooseBuyer(TFormScsSpSaleSabreAddOrg *dialog);
    // The cases end the session's transaction with Commit() or Rollback() before they read through
    // here, so what they compare is the stored state.
    QVariant value(const QString &sql, const QVariantList &values = {}) { return plain(sql, values); }
    // Returns the first value of the query as an int, whatever it is: the cases also read ids,
    // statuses and currencies with it. A NULL comes back as 0, so it can't be told from a real 0.
    int count(const QString &sql, const QVariantList &values = {}) { return value(sql, values).toInt(); }
    // The line counts of the accounts, in the order they were made.
    QString linesPerAccount();

    // The log of chooser calls. A case that wants to check only the later calls clears it first,
    // as the reopened dialog of the held ticket does.
    QList<TNsiChoice> choices;
    // The answer for any book except the proformas. An invalid QVariant here would make the
    // handler return false and leave the value alone, as when nothing is chosen.
    QVariant chooseOrg = Buyer;
    QVariant chooseProforma = ProformaId;
    QStringList questions;
    bool answerYes = true;
    // The last payment id used. addTicket() increments it before use, so the first payment of a
    // case is 9801.
    int nextPay = 9800;
    TSelectFromNsiHandler m_oldChooser;
    TAskYesNoHandler m_oldAsk;
};

// Builds the database first, because the constants, the numerator and the cashier set afterwards
// need its session. A failed QVERIFY2 returns from init() at once, so none of those steps runs
// without an environment.
void TestScsSpSaleSabreAddOrg::init()
{
    // Rows stand after the rows they refer to: sequence 8030 before process 7030, buyer 9411
    // before its bank account, and money_control 9441 before proforma 9431, which names it.
    QVERIFY2(MakeScsOfficeFiscalEnv(
                 *this,
                 QList<const char *> {
                     "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (2, 'USD', 'Доллар США', 2, 1)",
                     "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (3, 'EUR', 'Евро', 2, 1)",
                 }
                     + ScsOfficeRows::Agency + ScsOfficeRows::SaleCheck
                     + QList<const char *> {
                         "INSERT INTO sequences (id, name, fvalue) VALUES (8002, 'KASSIRNUM', 70)",
                         "INSERT INTO sequences (id, name, fvalue) VALUES (8030, 'ACCNUM', 6)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSale', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, sequences_id, pd_class) VALUES (7030, 'ACC', 'Исполнительные счета', 8030, 'TpdScsSpAccount')",
                         ScsOfficeRows::OpSale,
                         ScsOfficeRows::PayCash,
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
                         "VALUES (9604, 'IN', 'IN', 5, 'Счет', 0, 1)",
                         "INSERT INTO org (org_id, name) VALUES (9411, 'ООО \"КЛИЕНТ\"')",
                         "INSERT INTO org (org_id, name) VALUES (9412, 'Другая')",
                         "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9421, 'BY01', 'Своя USD', 9401, 2)",
                         "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (9422, 'BY02', 'Клиент USD', 9411, 2)",
                         "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) "
                         "VALUES (9441, 9411, 1, 500, 500, 2, 0)",
                         "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, num, dat, currency_id, org_id, currency_prod_id, money_control_id) "
                         "VALUES (9431, 2, 5, '2024-03-01', 2, 9411, 2, 9441)",
                         ScsOfficeRows::CashierReportOfToday,
                     }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    setCashierOfToday(ScsOfficeIds::Mol);
    TDMSession *s = env->session();
    SetConstValue(s, QStringLiteral("FLOW_KASSIR"), QStringLiteral("7010"));
    // The process is looked up through this constant when a new account has to be made. The
    // failure case empties it to make exactly that step fail.
    SetConstValue(s, QStringLiteral("FLOW_ACCOUNT"), QString::number(AccountProcess));
    {
        TpdSequences numerator(s);
        numerator.Load(TObjectID::fromInt(8002));
        SetScsKassirNumSequence(s, &numerator);
    }
    // The own side of an account is taken from the current organisation: with agency 9401 set
    // here, a USD account gets bank account 9421 as its incoming one.
    SetScsAgencyAsCurrentOrg(s);
    // The settings are committed so that a Rollback() inside a case can't take them away together
    // with the changes it is meant to undo.
    s->Commit();
    // FiscalMode() gives a reference to state that is not a member of this class, so it is set
    // here and again in cleanup() to keep one case from influencing the next.
    FiscalMode() = false;
    // Qt Test runs the cases on one object, so members keep their values from case to case.
    // Without these resets a case would start with the log and the answers of the one before it.
    choices.clear();
    chooseOrg = Buyer;
    chooseProforma = ProformaId;
    questions.clear();
    answerYes = true;
    nextPay = 9800;
    // Node 11002 is the book of proformas and gets chooseProforma; other nodes, such as 6001 for
    // organisations, get chooseOrg. The call is logged before the answer is looked at, so a
    // refused choice would be in the log too.
    m_oldChooser = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &v) {
        choices << choice;
        const QVariant answer = choice.NodeNum == 11002 ? chooseProforma : chooseOrg;
        if (!answer.isValid())
            return false;
        v = answer;
        return true;
    });
    m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answerYes;
    });
    // From here on messages are collected in the messages list instead of waiting for a user, and
    // most cases check that the list is empty after OK.
    captureMessages();
}

// Puts back the handlers that were in force before init(), since the installed lambdas hold a
// pointer to this object. The environment goes last; by then the dialogs are gone, being locals of
// the case.
void TestScsSpSaleSabreAddOrg::cleanup()
{
    releaseMessages();
    SetSelectFromNsiHandler(m_oldChooser);
    SetAskYesNoHandler(m_oldAsk);
    FiscalMode() = false;
    ScsOfficeHooks() = {};
    UnregisterSalesOfficeWindows();
    dropEnv();
}

// The fare and the total are the sum of the payments: {{PayCash, 30}, {PayInvoice, 100}} makes a
// ticket of 130. VAT is 0 and the rates are 1, so the sums on an account can be compared with
// these figures without conversion.
void TestScsSpSaleSabreAddOrg::addTicket(int id, int currency, const QList<std::pair<int, double>> &pays, double num)
{
    double total = 0;
    for (const auto &p : pays)
        total += p.second;
    // A negative num, the default, stands for a number derived from the id: ticket 9101 gets
    // 2105559101. Zero is kept as it is and makes a ticket without a blank number, which also gets
    // an empty sabre_num.
    const double blank = num < 0 ? 2105550000 + id : num;
    // The blank is formatted with 'f' and no decimals because the default formatting of a double
    // would turn 2105559101 into 2.10556e+09. The markers %5 and %6 repeat, so one currency and
    // one total fill several columns.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, kod_avia, sabre_num, fio_pass, dat, ticket_status, "
                        "cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, kurs_fare, percent_nds, "
                        "e_ticket, status) values (%1, 7005, %2, 'B2', %3, 'IVANOV/IVAN', '%4', 0, %5, %5, 9701, %6, %6, %6, 1, 0, 1, 1)")
             .arg(id)
             .arg(QString::number(blank, 'f', 0))
             .arg(num == 0 ? QStringLiteral("''") : QStringLiteral("'%1'").arg(2105550000 + id))
             .arg(today())
             .arg(currency)
             .arg(total));
    // One scs_pay row per pair, in the order given. The sum is written both as the payment sum and
    // as the fare sum, which agree because both currencies are the same and the rate is 1.
    for (const auto &p : pays)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                            "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
                 .arg(++nextPay)
                 .arg(id)
                 .arg(p.first)
                 .arg(currency)
                 .arg(p.second));
    // Committed so that the ticket survives a later Rollback(): the failure case rolls back and
    // then opens a new dialog over ticket 9102.
    env->session()->Commit();
}

// Each ticket becomes a list of three values: the id as text, the currency as text and today's
// date as a number.
QVariantList TestScsSpSaleSabreAddOrg::groupOf(const QList<std::pair<int, int>> &tickets)
{
    QVariantList group;
    const double dat = TDateTime::fromDate(QDate::currentDate()).value;
    // The explicit QVariant keeps the three values together as one element. Appending the
    // QVariantList directly would add its items one after another and flatten the group.
    for (const auto &t : tickets)
        group << QVariant(QVariantList {QString::number(t.first), QString::number(t.second), dat});
    return group;
}

// The list must not be empty, since its first ticket is the one the dialog is opened over. The
// order matters: a ticket that is already on an account locks the fields when it comes first, but
// not when it follows a new ticket.
std::unique_ptr<TFormScsSpSaleSabreAddOrg> TestScsSpSaleSabreAddOrg::openDialog(const QList<std::pair<int, int>> &tickets)
{
    auto dialog = std::make_unique<TFormScsSpSaleSabreAddOrg>();
    dialog->Open(env->session(), TObjectID::fromInt(tickets.first().first), 1, groupOf(tickets));
    ShowScsDialog(dialog.get());
    return dialog;
}

// Button 0 opens the chooser and button 1 the card of the organisation. The handler answers within
// the click, so the buyer is already in the field when this returns.
void TestScsSpSaleSabreAddOrg::chooseBuyer(TFormScsSpSaleSabreAddOrg *dialog)
{
    QTest::mouseClick(dialog->OrgEdit()->button(0), Qt::LeftButton);
}

// The lines are counted in a subquery per account, so an account without lines would appear as 0
// and not drop out. Five lines spread over three accounts read as "2,2,1".
QString TestScsSpSaleSabreAddOrg::linesPerAccount()
{
    return value(QStringLiteral("select list(n, ',') from (select a.scs_sp_account_id, "
                                "(select count(*) from scs_sp_account_line l where l.scs_sp_account_id = a.scs_sp_account_id) n "
                                "from scs_sp_account a order by a.scs_sp_account_id)"))
        .toString();
}

// Both tickets are paid in cash, so there is nothing to bill. The question about the missing
// proforma is still asked, and OK still closes the dialog as accepted.
void TestScsSpSaleSabreAddOrg::aGroupWithoutInvoicePaymentsMakesNothing()
{
    addTicket(9101, Usd2, {{PayCash, 100}});
    addTicket(9102, Usd2, {{PayCash, 60}});
    auto dialog = openDialog({{9101, Usd2}, {9102, Usd2}});
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Выбор организации"));
    chooseBuyer(dialog.get());
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(questions, QStringList {QStringLiteral("Проформа не найдена. Оформлять инвойс?")});
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    // Committing before counting makes the zeros meaningful: an account written by mistake would
    // now be stored and counted.
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line")), 0);
}

void TestScsSpSaleSabreAddOrg::twoCurrenciesGiveTwoAccountsTheLowerCurrencyFirst()
{
    // The EUR ticket comes first in the group; the USD account is made first all the same.
    addTicket(9101, Eur3, {{PayInvoice, 40}});
    addTicket(9102, Usd2, {{PayCash, 30}, {PayInvoice, 100}});
    auto dialog = openDialog({{9101, Eur3}, {9102, Usd2}});
    chooseBuyer(dialog.get());
    // One click gives one call of the chooser, with the node of the organisations. Choosing a
    // buyer must not open the proforma book by itself.
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].NodeNum, 6001);
    QCOMPARE(dialog->OrgEdit()->text(), QStringLiteral("ООО \"КЛИЕНТ\""));
    QTest::keyClicks(dialog->PayNumEdit(), QStringLiteral("N-12"));
    dialog->PayDatEdit()->setDate(QDate(2024, 3, 4));
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_sale_sabre_add_org_two_currencies"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    env->session()->Commit();

    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 2);
    // A column of the n-th account made (from 1).
    const QStringList columns {"currency_id", "cast(num as integer)", "flow_process_in_id", "status", "org_id", "coalesce(scs_sp_proforma_id, 0)",
                               "coalesce(bank_acc_in_id, 0)", "coalesce(bank_acc_out_id, 0)", "num_pay", "cast(dat_pay as date)",
                               "cast(dat as date)", "psum_s_nds_curr", "opl_psum_curr", "coalesce(money_control_id, 0)"};
    // Rows are counted from 1 and columns from 0 by their place in the list above: field(2, 1)
    // reads the number of the second account, 8. Inserting a column in the middle shifts the
    // indexes used below. The coalesce columns turn a missing reference into 0.
    const auto field = [&](int account, int column) {
        return value(QStringLiteral("select %1 from scs_sp_account order by scs_sp_account_id rows %2 to %2")
                         .arg(columns.at(column))
                         .arg(account));
    };
    // The first account: USD, the next number 7 of the numerator, the bank accounts of both sides
    // in USD, the payment order typed; one line of 100 (no VAT: the whole total), 30 paid in cash.
    QCOMPARE(field(1, 0).toInt(), Usd2);
    QCOMPARE(field(1, 1).toInt(), 7);
    QCOMPARE(field(1, 2).toInt(), AccountProcess);
    QCOMPARE(field(1, 3).toInt(), 1);
    QCOMPARE(field(1, 4).toInt(), Buyer);
    QCOMPARE(field(1, 5).toInt(), 0);
    // The incoming bank account is the agency's and the outgoing one the buyer's; swapping them
    // would show up here, since the ids differ.
    QCOMPARE(field(1, 6).toInt(), OwnUsdAcc);
    QCOMPARE(field(1, 7).toInt(), BuyerUsdAcc);
    QCOMPARE(field(1, 8).toString(), QStringLiteral("N-12"));
    QCOMPARE(field(1, 9).toDate(), QDate(2024, 3, 4));
    QCOMPARE(field(1, 10).toDate(), QDate::currentDate());
    // The account carries the whole ticket, 30 + 100 = 130, and the next check the 30 already paid
    // in cash, which leaves the 100 of the invoice payment.
    QCOMPARE(field(1, 11).toDouble(), 130.0);
    QCOMPARE(field(1, 12).toDouble(), 30.0);
    QCOMPARE(field(1, 13).toInt(), 0);
    // The second: EUR, number 8, no bank account in EUR on either side, the line of 40.
    QCOMPARE(field(2, 0).toInt(), Eur3);
    QCOMPARE(field(2, 1).toInt(), 8);
    QCOMPARE(field(2, 6).toInt(), 0);
    QCOMPARE(field(2, 7).toInt(), 0);
    QCOMPARE(field(2, 11).toDouble(), 40.0);
    QCOMPARE(field(2, 12).toDouble(), 0.0);
    // Each line bills the ticket's invoice payment.
    QCOMPARE(value(QStringLiteral("select list(p.scs_sale_id, ',') from (select l.scs_pay_id from scs_sp_account_line l "
                                  "order by l.scs_sp_account_id) x join scs_pay p on p.scs_pay_id = x.scs_pay_id"))
                 .toString(),
             QStringLiteral("9102,9101"));
    // Looks for lines that point to a payment of another type. The 30 in cash on ticket 9102 would
    // be found here if it had been billed.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line l join scs_pay p on p.scs_pay_id = l.scs_pay_id "
                                  "where p.scs_type_pay_id <> ?"),
                   {PayInvoice}),
             0);
}

// Five tickets of 10 with a limit of two lines give accounts of 20, 20 and 10, numbered 7, 8 and
// 9.
void TestScsSpSaleSabreAddOrg::maxIspLinesCloseAnAccount()
{
    SetConstValue(env->session(), QStringLiteral("MAX_ISP"), QStringLiteral("2"));
    env->session()->Commit();
    QList<std::pair<int, int>> group;
    for (int id = 9101; id <= 9105; ++id) {
        addTicket(id, Usd2, {{PayInvoice, 10}});
        group << std::pair {id, Usd2};
    }
    auto dialog = openDialog(group);
    chooseBuyer(dialog.get());
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    env->session()->Commit();
    // An account takes no more than MAX_ISP lines: 2, 2 and 1, each ticket once, in group order.
    QCOMPARE(linesPerAccount(), QStringLiteral("2,2,1"));
    // The accounts hold 2 + 2 + 1 = 5 lines, and five different payments among them mean that none
    // was billed twice and none was left out.
    QCOMPARE(count(QStringLiteral("select count(distinct scs_pay_id) from scs_sp_account_line")), 5);
    QCOMPARE(value(QStringLiteral("select list(num, ',') from (select cast(num as integer) num from scs_sp_account order by scs_sp_account_id)")).toString(),
             QStringLiteral("7,8,9"));
    QCOMPARE(value(QStringLiteral("select list(psum_s_nds_curr, ',') from (select cast(psum_s_nds_curr as integer) psum_s_nds_curr "
                                  "from scs_sp_account order by scs_sp_account_id)"))
                 .toString(),
             QStringLiteral("20,20,10"));
}

// Three payments in a row on the same data: the ticket alone with a proforma, the same ticket
// again, then in a group behind a new ticket. Each stage builds on the account and line stored by
// the one before.
void TestScsSpSaleSabreAddOrg::aTicketOnAnAccountKeepsItsAccountAndLine()
{
    addTicket(9101, Usd2, {{PayInvoice, 100}});
    {
        // Paid first with the proforma chosen for the ticket: the buyer comes with it.
        auto dialog = openDialog({{9101, Usd2}});
        QTest::mouseClick(dialog->ProformaEdit()->button(0), Qt::LeftButton);
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices[0].NodeNum, 11002);
        QCOMPARE(choices[0].ListType, 6);
        // The proforma book is opened with three parameters: an id, which is null here, today's
        // date and the currency of the ticket.
        const QVariantList param = choices[0].ListParam.toList();
        QCOMPARE(param.size(), 3);
        QVERIFY(param.at(0).value<TObjectID>().isNull());
        QCOMPARE(param.at(1).value<TDateTime>().toDate(), QDate::currentDate());
        QCOMPARE(param.at(2).value<TObjectID>(), TObjectID::fromInt(Usd2));
        QCOMPARE(dialog->ProformaEdit()->text(), QStringLiteral("Проформа № 5 от 01.03.2024"));
        QCOMPARE(dialog->ProformaNumEdit()->text(), QStringLiteral("5"));
        QCOMPARE(dialog->ProformaDatEdit()->date(), QDate(2024, 3, 1));
        QVERIFY(dialog->ProformaNumEdit()->isReadOnly());
        QCOMPARE(dialog->OrgEdit()->text(), QStringLiteral("ООО \"КЛИЕНТ\""));
        QTest::keyClicks(dialog->PayNumEdit(), QStringLiteral("77"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        // With a proforma chosen there is nothing to ask, so OK goes straight through.
        QVERIFY(questions.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        env->session()->Commit();
    }
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 1);
    // One account and one line exist at this point, so the queries need no condition. The ids are
    // kept to prove later that the same rows are still in use and were not deleted and made again.
    const int account = count(QStringLiteral("select scs_sp_account_id from scs_sp_account"));
    const int line = count(QStringLiteral("select scs_sp_account_line_id from scs_sp_account_line"));
    // The account is tied to the proforma and its debt record, in its payment currency.
    QCOMPARE(count(QStringLiteral("select scs_sp_proforma_id from scs_sp_account")), ProformaId);
    QCOMPARE(count(QStringLiteral("select money_control_id from scs_sp_account")), ProformaRecord);
    QCOMPARE(count(QStringLiteral("select currency_id from scs_sp_account")), Usd2);

    // Opened again for the ticket: the account's buyer and proforma shown and locked.
    choices.clear();
    auto dialog = openDialog({{9101, Usd2}});
    // The title carries the number of the account that already holds the ticket: 7, the first one
    // after the sequence's 6.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Вкл. в инв. 7"));
    QCOMPARE(dialog->HeldAccountId(), TObjectID::fromInt(account));
    QCOMPARE(dialog->OrgEdit()->text(), QStringLiteral("ООО \"КЛИЕНТ\""));
    QCOMPARE(dialog->ProformaEdit()->text(), QStringLiteral("Проформа № 5 от 01.03.2024"));
    QCOMPARE(dialog->PayNumEdit()->text(), QStringLiteral("77"));
    // Trimmed so that a date field showing only blanks counts as empty. The first payment gave an
    // order number but no date, and both must come back as they were.
    QCOMPARE(dialog->PayDatEdit()->text().trimmed(), QString());
    QVERIFY(dialog->OrgEdit()->lineEdit()->isReadOnly());
    QVERIFY(dialog->ProformaEdit()->lineEdit()->isReadOnly());
    QCOMPARE(dialog->OrgEdit()->lineEdit()->palette().color(QPalette::Base), ReadOnlyColor(true));
    QCOMPARE(dialog->ProformaEdit()->lineEdit()->palette().color(QPalette::Base), ReadOnlyColor(true));
    // The lock covers the card button as well as the chooser, so the loop goes over whatever
    // buttons the field has.
    for (int i = 0; i < dialog->OrgEdit()->buttonCount(); ++i)
        QVERIFY(!dialog->OrgEdit()->button(i)->isEnabled());
    QVERIFY(!dialog->ProformaEdit()->button(0)->isEnabled());
    QVERIFY(!dialog->ClearButton()->isEnabled());
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_sale_sabre_add_org_held"));
    // Enter in the locked proforma field looks nothing up; no chooser opens.
    QTest::keyClick(dialog->ProformaEdit()->lineEdit(), Qt::Key_Return);
    QVERIFY(choices.isEmpty());
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    env->session()->Commit();
    // Paid again: the same account and the same line, no second line.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line")), 1);
    QCOMPARE(count(QStringLiteral("select scs_sp_account_line_id from scs_sp_account_line")), line);
    // Still 100 and not 200: paying again must not add the ticket's sum to its account a second
    // time.
    QCOMPARE(value(QStringLiteral("select psum_s_nds_curr from scs_sp_account")).toDouble(), 100.0);

    // Paid in a group with a new ticket and without the proforma: the new ticket goes on a new
    // account (the held one carries the proforma's debt record), the held ticket stays on its
    // account with its line and is not billed a second time.
    addTicket(9102, Usd2, {{PayInvoice, 50}});
    // The new ticket comes first, so the dialog opens unlocked with its usual title and takes a
    // buyer, even though 9101 behind it is on an account.
    auto both = openDialog({{9102, Usd2}, {9101, Usd2}});
    QCOMPARE(both->windowTitle(), QStringLiteral("Выбор организации"));
    chooseBuyer(both.get());
    QTest::mouseClick(both->OkButton(), Qt::LeftButton);
    QCOMPARE(both->result(), int(QDialog::Accepted));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    env->session()->Commit();
    QCOMPARE(linesPerAccount(), QStringLiteral("1,1"));
    // Looks the old line up by its id: it must still exist and still belong to the first account.
    QCOMPARE(count(QStringLiteral("select scs_sp_account_id from scs_sp_account_line where scs_sp_account_line_id = ?"), {line}),
             account);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line l join scs_pay p on p.scs_pay_id = l.scs_pay_id "
                                  "where p.scs_sale_id = 9101")),
             1);
    QCOMPARE(value(QStringLiteral("select list(s, ',') from (select cast(psum_s_nds_curr as integer) s from scs_sp_account "
                                  "order by scs_sp_account_id)"))
                 .toString(),
             QStringLiteral("100,50"));
}

// Answers the same dialog first with No and then with Yes. The buyer chosen before the first click
// stays in the field, so the second click needs no new choice.
void TestScsSpSaleSabreAddOrg::withoutProformaTheQuestionDecides()
{
    addTicket(9101, Usd2, {{PayInvoice, 100}});
    auto dialog = openDialog({{9101, Usd2}});
    chooseBuyer(dialog.get());
    // No keeps the dialog open and makes nothing.
    answerYes = false;
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(questions, QStringList {QStringLiteral("Проформа не найдена. Оформлять инвойс?")});
    QVERIFY(dialog->isVisible());
    // Rejected is also the result of a dialog that was never closed, so it is the visibility check
    // before it that shows the dialog stayed open.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 0);
    // Yes makes the account without a proforma or debt record.
    answerYes = true;
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account where scs_sp_proforma_id is null and money_control_id is null")), 1);
    QCOMPARE(linesPerAccount(), QStringLiteral("1"));
}

// Choosing the proforma fills the buyer too, so one click gives the clear button both to empty.
// The dialog must then work as a fresh one, which the second half shows by making an account for
// another buyer.
void TestScsSpSaleSabreAddOrg::clearEmptiesBuyerProformaAndPaymentOrder()
{
    addTicket(9101, Usd2, {{PayInvoice, 100}});
    auto dialog = openDialog({{9101, Usd2}});
    QTest::mouseClick(dialog->ProformaEdit()->button(0), Qt::LeftButton);
    QTest::keyClicks(dialog->PayNumEdit(), QStringLiteral("12"));
    dialog->PayDatEdit()->setDate(QDate(2024, 3, 4));
    QVERIFY(dialog->Proforma()->HasID());
    QVERIFY(dialog->Org()->HasID());
    QVERIFY(dialog->ProformaDatEdit()->isReadOnly());
    QTest::mouseClick(dialog->ClearButton(), Qt::LeftButton);
    QVERIFY(!dialog->Proforma()->HasID());
    QVERIFY(!dialog->Org()->HasID());
    QCOMPARE(dialog->ProformaEdit()->text(), QString());
    QCOMPARE(dialog->ProformaNumEdit()->text(), QString());
    QCOMPARE(dialog->ProformaDatEdit()->text().trimmed(), QString());
    QCOMPARE(dialog->OrgEdit()->text(), QString());
    QCOMPARE(dialog->PayNumEdit()->text(), QString());
    QCOMPARE(dialog->PayDatEdit()->text().trimmed(), QString());
    // Without a proforma its number and date are editable again.
    QVERIFY(!dialog->ProformaNumEdit()->isReadOnly());
    QVERIFY(!dialog->ProformaDatEdit()->isReadOnly());
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_sale_sabre_add_org_cleared"));
    // Another buyer chosen after the clear makes the account, with no payment order.
    chooseOrg = OtherOrg;
    chooseBuyer(dialog.get());
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select org_id from scs_sp_account")), OtherOrg);
    // An order number left empty may be stored as NULL or as an empty text, and coalesce accepts
    // either.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account where dat_pay is null and coalesce(num_pay, '') = ''")), 1);
    // The other organisation has no bank account: both sides 0; the own one in USD.
    QCOMPARE(count(QStringLiteral("select coalesce(bank_acc_out_id, 0) from scs_sp_account")), 0);
    QCOMPARE(count(QStringLiteral("select coalesce(bank_acc_in_id, 0) from scs_sp_account")), OwnUsdAcc);
}

void TestScsSpSaleSabreAddOrg::thePaymentEngineOpensTheDialog()
{
    // A loaded ticket without a blank number billed by invoice: the engine asks for the payer,
    // then stores the ticket into the cashier report.
    addTicket(9101, ScsOfficeIds::Usd, {{PayInvoice, 100}}, 0);
    // The dialog exists only while the engine runs, so the handler copies what the checks after
    // PaySales() need into these locals.
    QString title;
    bool shownOverTheTicket = false;
    // Has to be set before PaySales(), because the engine runs the dialog modally and doesn't
    // return until it has been closed.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormScsSpSaleSabreAddOrg *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        shownOverTheTicket = dialog->SaleId() == TObjectID::fromInt(9101) && dialog->Mode() == 1;
        chooseBuyer(dialog);
        saveScreenshot(dialog, QStringLiteral("scs_sp_sale_sabre_add_org_engine"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    bool done = false;
    // The engine receives the dialog as a meta-object. The flag starts as false, so the check
    // after the call shows that the engine itself set it.
    PaySales(env->session(), {QStringLiteral("9101")}, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, nullptr, done);
    QVERIFY(done);
    QCOMPARE(title, QStringLiteral("Выбор организации"));
    QVERIFY(shownOverTheTicket);
    QCOMPARE(questions, QStringList {QStringLiteral("Проформа не найдена. Оформлять инвойс?")});
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9101")), 5);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account where org_id = ? and currency_id = ?"),
                   {Buyer, ScsOfficeIds::Usd}),
             1);
    QCOMPARE(count(QStringLiteral("select p.scs_sale_id from scs_sp_account_line l join scs_pay p on p.scs_pay_id = l.scs_pay_id")),
             9101);
}

// The group is worked through from the lower currency, so the USD ticket is on the existing
// account 9451 before the EUR ticket fails. Only that order leaves a half-done change for the
// rollback to remove.
void TestScsSpSaleSabreAddOrg::aFailureWhileMakingAccountsReachesTheCaller()
{
    // The buyer's USD account of today exists; the EUR ticket needs a new account, which cannot
    // be made without the accounts' process.
    exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id) "
                        "VALUES (9451, 7030, 1, 3, CURRENT_DATE, 2, 1, 9411)"));
    SetConstValue(env->session(), QStringLiteral("FLOW_ACCOUNT"), QString());
    env->session()->Commit();
    addTicket(9101, Usd2, {{PayInvoice, 100}});
    addTicket(9102, Eur3, {{PayInvoice, 40}});
    const QString failure = QStringLiteral("Константа \"Исп. счёт\" не установлена.");

    // Run modally (as the payment engine runs it): the failure closes the dialog and reaches the
    // caller, which rolls back the line already put on the USD account.
    TFormScsSpSaleSabreAddOrg dialog;
    dialog.Open(env->session(), TObjectID::fromInt(9101), 1, groupOf({{9101, Usd2}, {9102, Eur3}}));
    answerModal([&](QWidget *modal) {
        QCOMPARE(modal, &dialog);
        chooseBuyer(&dialog);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    // The failure has to leave exec() as an exception would, past the closing dialog, so that the
    // caller learns of it and can undo the work.
    QCOMPARE(failureText([&] { dialog.exec(); }), failure);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    env->session()->Rollback();
    // The one account is 9451, committed before the dialog was opened; the check after it shows
    // that its new line went away with the rollback.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line")), 0);

    // Shown without a modal run, it shows the failure and stays open.
    auto shown = openDialog({{9102, Eur3}});
    chooseBuyer(shown.get());
    QTest::mouseClick(shown->OkButton(), Qt::LeftButton);
    // The list holds this one text, so the modal run before it reported its failure to the caller
    // alone and showed no message.
    QCOMPARE(messages, QStringList {failure});
    QVERIFY(shown->isVisible());
    env->session()->Rollback();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account")), 1);
}

void TestScsSpSaleSabreAddOrg::theBuyersCardIsReadBackAfterItsDialog()
{
    RegisterRefbooksWindows();
    // The card needs the node of the organisations in the tree, so the node is added and the tree
    // reloaded before the dialog opens.
    env->addNode(env->testFolderId(), QStringLiteral("Организации"), 6001, QStringLiteral("TFormOrg"), QStringLiteral("sprstd_.bpl"));
    env->reloadTree();
    addTicket(9101, Usd2, {{PayInvoice, 100}});
    auto dialog = openDialog({{9101, Usd2}});
    // Without a buyer the card button opens nothing.
    QTest::mouseClick(dialog->OrgEdit()->button(1), Qt::LeftButton);
    chooseBuyer(dialog.get());
    // Set inside the handler, so it stays false if the card never opened, and the check after the
    // click fails.
    bool card = false;
    answerModal([&](QWidget *modal) {
        auto *org = qobject_cast<TFormOrgDlg *>(modal);
        card = org != nullptr;
        // An unexpected window is closed so that the click can return. The case then fails on the
        // flag and doesn't wait for an answer that never comes.
        if (!org) {
            modal->close();
            return;
        }
        org->edName->clear();
        QTest::keyClicks(org->edName, QStringLiteral("NEW CLIENT"));
        org->btnOk()->click();
    });
    QTest::mouseClick(dialog->OrgEdit()->button(1), Qt::LeftButton);
    QVERIFY(card);
    // The field shows the new name while the id stays 9411: the organisation was read again, not
    // replaced by another.
    QCOMPARE(dialog->OrgEdit()->text(), QStringLiteral("NEW CLIENT"));
    QCOMPARE(dialog->Org()->GetID(), TObjectID::fromInt(Buyer));
}

// The generated moc code is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestScsSpSaleSabreAddOrg)
#include "tst_scs_sp_sale_sabre_add_org.moc"
