// The ticket office's payment engine on a real database and the registrar simulator on
// 127.0.0.1: the report a payment goes into, the fiscal checks of tickets with their copies, the
// checks of cash operations, the payment checks of the cash desk and the group payment.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_sale_sabre_add_org.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_checks.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/office/scs_office_pay_sales.h>
#include <sales/office/scs_office_payment.h>

#include <fiscal/windows/fiscal_windows.h>
#include <fiscal/windows/scs_sales_register.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include "scs_office_test_fixture.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <testing/widget_test.h>

#include <QDate>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids name rows that the environment puts into the database. Much of the SQL below repeats
// the same numbers as bare literals (9902 in the rate rows, 9661 in the report updates), so a
// constant can't be changed alone.
constexpr int National = 9901, Usd = 9902, Eur = 9903;
// The pay type decides whether a payment line gets a receipt. Rows 9601, 9602 and 9605 stand for
// payments that print one, while 9603 and 9604 have type_kassa_check 0. 9604 also has
// is_create_invoice 1, and groupPayment uses it to bring up the payer dialog.
constexpr int PayCash = 9601, PayCard = 9602, PayExchange = 9603, PayInvoice = 9604, PayCashBox = 9605;
// The flow process of a ticket sets the direction of its money: 7005 takes it in and 7006 pays it
// out. 7020 is the process that new payment checks are expected to carry.
constexpr int ProcSale = 7005, ProcRefund = 7006, ProcKassir = 7010, ProcCheckReport = 7003, ProcCheckSale = 7020,
              ProcCheckRefund = 7021;
constexpr int OpSale = 9701, OpRefund = 9702;
// The id of today's cashier report in scs_report_to_airline, not of a person. The accountable
// person behind it is Mol.
constexpr int Kassir = 9661;
constexpr int Mol = 9501, OtherMol = 9502;

// Gives the date in the form that SQL literals take. It reads the clock at each call, as do the
// expectations built from QDate::currentDate(), so a test's rows and its checks agree within one
// calendar day.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Runs the payment routines against a database and a simulated registrar, then checks both sides:
// the rows left behind and the commands received. A test adds tickets with addTicket, queues
// answers for the modal windows that will open, calls the routine and reads the result through
// value. Dialogs other than the receipt window are replaced by hooks that write to the fields
// below, so init has to reset those fields before each test. Settings such as the fiscal mode are
// changed inside the tests.
class TestSalesOfficePayment : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestSalesOfficePayment() : FiscalWindowsFixture(QStringLiteral("sales_office_plain")) { }

private Q_SLOTS:
    // Qt Test runs init before every test function and every data row, and cleanup after it, so no
    // case sees the rows or commands of another.
    void init();
    void cleanup();
    // The report of the day
    void theReportOfTheDayNeedsAnAccountablePerson();
    void aMissingReportOfTheDayIsMadeFromTheNumerator();
    void aNumeratorWithoutNameIsRefused();
    void aClosedReportWarnsAndEndsSilently();
    void aMissingSalesReportIsNamed();
    // The fiscal check of a ticket
    void twoCashLinesPrintTwoReceiptsAndPayTheTicket();
    void aCopyIsPrintedForEveryFiscalLine();
    void aRefundTicketOpensRefundReceipts();
    void anOpenShiftOfAnotherReportIsRefused();
    void aClosedConnectionLeavesTheDatabaseAsBefore();
    void aCancelledWindowLeavesTheStatus();
    void theDayRatesAreCheckedWhenAsked_data();
    void theDayRatesAreCheckedWhenAsked();
    // Cash operations
    void aCashOperationSendsItsSignedSum();
    void aCashOperationNeedsCurrencyAndSum();
    // Payment checks
    void aSilentPaymentCheckPaysItsLines();
    void aNewDaysReportWaitsForTheOpenShift();
    void aPaymentCheckWithoutRegistrarUsesItsNumber();
    // The group payment
    void groupPayment_data();
    void groupPayment();
    void cashSumsAreRoundedHalfAwayFromZero();

private:
    // A ticket with its payment lines (pay type, currency, sum each), committed.
    void addTicket(int id, int status, const QList<std::tuple<int, int, double>> &pays, int process = ProcSale,
                   const QString &sabreNum = QString(), int currency = Usd, const QString &dat = QString(),
                   int operation = OpSale, double num = -1);
    // Reads apart from the transaction of env->session(): what a routine has written there shows
    // up here after a commit. groupPayment depends on this to prove that PaySales leaves the
    // commit to its caller.
    QVariant value(const QString &sql, const QVariantList &values = {}) { return plain(sql, values); }
    // The receipt number stored on a payment line; 0 means that no receipt has been printed for
    // it, and a null column counts as 0 too.
    int payNumCheck(int payId);
    int ticketStatus(int saleId);
    // A payment check of the sale process in USD dated today, in status 5, paying the ticket with
    // the sum, and a line of the extra sum when it is not 0 (paying the service payment finPayId
    // when that is not 0); committed.
    TObjectID newCheck(double num, int saleId, double sum, double extra = 0, int finPayId = 0);
    QString payTicketsCase(const QString &name, QStringList ids, bool useTicketDate, bool &done);

    // Texts passed to the Warning hook, in order of arrival. A routine that ends with EAbort
    // reports its reason here and not in the exception.
    QStringList warnings;
    // One entry per sum dialog with four strings: caption, currency, the sum proposed and the
    // cost. The sum is noted before an answer replaces it.
    QList<QStringList> asked;
    // Answers for the coming sum dialogs, taken from the front. An empty text accepts the proposed
    // sum, "cancel" declines, and other text is returned as the sum typed in. Once the list is
    // used up, further dialogs are accepted as proposed.
    QStringList answers;
    int payerDialogs = 0;
    bool payerAnswer = true;
    // Whether new tickets are in the cashier report already.
    bool linkTickets = true;
    // The last payment line id given out. addTicket raises it first, so the first line of a test
    // is 9801, and numbering runs on over later tickets in the order they are added, whatever
    // their own ids.
    int nextPay = 9800;
};

// Builds the database, then the hooks, then the settings, and starts the registrar last. A failed
// QVERIFY here returns at once, and Qt Test then skips the test function.
void TestSalesOfficePayment::init()
{
    // The rows are listed so that a row comes before those that name it, for example flow_type
    // 9802 before process 7006. Sequence 8002 stands at 70, which makes 71 the first number of a
    // new cashier report. Sequence 8004 has an empty name on purpose, for the refusal test.
    QVERIFY2(MakeScsOfficeFiscalEnv(
                 *this,
                 QList<const char *> {"INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9903, 'EUR', 'Евро', 2, 1)"}
                     + ScsOfficeRows::Agency + ScsOfficeRows::SecondCashier
                     + QList<const char *> {
                         "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9802, 'Возврат', 7)",
                         "INSERT INTO sequences (id, name, fvalue) VALUES (8002, 'KASSIRNUM', 70)",
                         "INSERT INTO sequences (id, name) VALUES (8004, '')",
                     }
                     + ScsOfficeRows::SaleCheck
                     + QList<const char *> {
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSale', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7006, 'REF', 'Возврат билета', 9802, 'TpdSale', 1)",
                         "INSERT INTO flow_process_in (id, kod, name, flow_type_id, sequences_id) VALUES (7021, 'CHR', 'Чек возврата', 9802, 8001)",
                         "INSERT INTO base_nsi (base_nsi_id, kod, name) VALUES (7102, 'CHKR', 'Возврат билетов')",
                         ScsOfficeRows::OpSale,
                         "INSERT INTO scs_type_operation (id, kod, code) VALUES (9702, 'R', 2)",
                         ScsOfficeRows::PayCash,
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9602, 'CC', 'CC', 2, 'Карта', 2)",
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9603, 'EX', 'EX', 4, 'Обмен', 0)",
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
                         "VALUES (9604, 'IN', 'IN', 5, 'Счет', 0, 1)",
                         "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9605, 'CAB', 'CA', 6, 'Наличные в кассе', 1)",
                         ScsOfficeRows::CashierReportOfToday,
                     }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    // The sum dialog, the warning box and the payer dialog answer from the test; the "Чек" window
    // is the real one.
    ScsOfficeHooks().Warning = [this](const QString &text) { warnings << text; };
    // Plays the user of the sum dialog: 1 means accepted, 0 declined, and sum is passed by
    // reference so that the typed text reaches the caller.
    ScsOfficeHooks().AskSum = [this](const QString &caption, const QString &currency, QString &sum, double cost,
                                     const QString &) {
        // With format 'g' and 15 digits the cost reads as a person would write it, 40 as "40" and
        // 12.5 as "12.5", so tests can compare plain strings.
        asked << QStringList {caption, currency, sum, QString::number(cost, 'g', 15)};
        if (answers.isEmpty())
            return 1;
        const QString answer = answers.takeFirst();
        if (answer == QLatin1String("cancel"))
            return 0;
        // With the answers {"", "26,5"} the first dialog keeps its proposal and the second returns
        // "26,5".
        if (!answer.isEmpty())
            sum = answer;
        return 1;
    };
    // Counts each call, but agrees just when the class asked for is the payer form. A request for
    // another form is therefore answered as declined, even with payerAnswer true.
    ScsOfficeHooks().EditSaleDialog = [this](const QMetaObject *cls, TDMSession *, TObjectID, const QVariantList &, QObject *) {
        ++payerDialogs;
        return cls == &TFormScsSpSaleSabreAddOrg::staticMetaObject && payerAnswer;
    };
    // The expected mol_id values, on payment lines and on a newly made report, rest on this person
    // being the current one.
    setCashierOfToday(Mol);
    TDMSession *s = env->session();
    // The process that a newly made cashier report takes, the same number as ProcKassir.
    SetConstValue(s, QStringLiteral("FLOW_KASSIR"), QStringLiteral("7010"));
    {
        // Hands the numerator of cashier reports to the settings. aNumeratorWithoutNameIsRefused
        // later puts unusable ones in its place.
        TpdSequences numerator(s);
        numerator.Load(TObjectID::fromInt(8002));
        SetScsKassirNumSequence(s, &numerator);
    }
    // The payment check takes its process from these constants. The "kassa-noproc" row of
    // groupPayment blanks the first one and expects the check to be refused.
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_PROC"), QStringLiteral("7020"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_REF_PROC"), QStringLiteral("7021"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_TYPE"), QStringLiteral("7101"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_REF_TYPE"), QStringLiteral("7102"));
    SetScsAgencyAsCurrentOrg(s);
    // Commits the settings so that the rollback after a failed group payment can't undo them.
    s->Commit();
    QVERIFY(startRegistrar());
    initialiseRegistrar();
    warnings.clear();
    asked.clear();
    answers.clear();
    payerDialogs = 0;
    payerAnswer = true;
    linkTickets = true;
    nextPay = 9800;
    // Starts last, so that the list of captured messages begins with the test itself; cleanup
    // releases the capture first.
    captureMessages();
}

// Undoes init in reverse: message capture, registrar, hooks, database. Qt Test calls it after a
// failed test as well.
void TestSalesOfficePayment::cleanup()
{
    releaseMessages();
    stopRegistrar();
    // The hooks hold lambdas that captured this object. Resetting them keeps later code from
    // calling into it.
    ScsOfficeHooks() = {};
    dropEnv();
}

void TestSalesOfficePayment::addTicket(int id, int status, const QList<std::tuple<int, int, double>> &pays, int process,
                                       const QString &sabreNum, int currency, const QString &dat, int operation, double num)
{
    // Adds the line sums as they stand, with no conversion between currencies, so the lines of one
    // ticket should share a currency.
    double total = 0;
    for (const auto &p : pays)
        total += std::get<2>(p);
    // A null string and an empty one differ here. Null, the default, derives the number from the
    // id; an empty non-null string is written to the database as SQL null.
    const QString sabre = sabreNum.isNull() ? QString::number(2105550000 + id) : sabreNum;
    // A negative num asks for the derived blank number, while 0 is stored as a real zero. The sum
    // is computed in int, so ids have to stay below about 41.9 million.
    const double blank = num < 0 ? 2105550000 + id : num;
    // Marker %8 fills both fare currencies and %10 all three sums. The blank number is turned into
    // text beforehand with format 'f', because the default format would shorten a ten-digit double
    // to exponent form.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, kod_avia, sabre_num, fio_pass, dat, ticket_status, "
                        "scs_report_to_kassir_id, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, kurs_fare, "
                        "e_ticket, status) values (%1, %2, %3, 'B2', %4, 'IVANOV/IVAN', '%5', %6, %7, %8, %8, %9, %10, %10, %10, 1, 1, 1)")
             .arg(id)
             .arg(process)
             .arg(QString::number(blank, 'f', 0))
             .arg(sabre.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + sabre + QLatin1Char('\''))
             .arg(dat.isEmpty() ? today() : dat)
             .arg(status)
             .arg(linkTickets ? QString::number(Kassir) : QStringLiteral("null"))
             .arg(currency)
             .arg(operation)
             .arg(total));
    // Both rates are 1, so the paid sum and the fare sum are equal, and num_check 0 marks the line
    // as not yet printed.
    for (const auto &p : pays)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                            "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
                 .arg(++nextPay)
                 .arg(id)
                 .arg(std::get<0>(p))
                 .arg(std::get<1>(p))
                 .arg(std::get<2>(p)));
    // Makes the ticket visible to value and safe from a later rollback. It also commits statements
    // that the test ran in the session just before; several tests rely on that.
    env->session()->Commit();
}

int TestSalesOfficePayment::payNumCheck(int payId)
{
    return plain(QStringLiteral("select coalesce(num_check, 0) from scs_pay where scs_pay_id = ?"), {payId}).toInt();
}

int TestSalesOfficePayment::ticketStatus(int saleId)
{
    return plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = ?"), {saleId}).toInt();
}

// Builds through the model what the ticket office would hand to the cash desk. The ticket must
// exist already, as it is loaded by its id.
TObjectID TestSalesOfficePayment::newCheck(double num, int saleId, double sum, double extra, int finPayId)
{
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(ProcCheckSale));
    check.SetDat(TDateTime::fromDate(QDate::currentDate()));
    check.SetNum(num);
    // 5 is the status in which a check waits for the cash desk. PrintFinCheck moves it to 2 when
    // it succeeds, and a refused check stays at 5.
    check.SetStatus(5);
    check.SetCurrencyId(TObjectID::fromInt(Usd));
    check.SetCurrencyPayId(TObjectID::fromInt(Usd));
    check.SetCoursePay(1);
    // Saved before its lines, since the service line below takes the id of the check as its
    // document.
    check.Save();
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(saleId));
    // The sum is passed in and not read from the ticket, so it is up to the caller to keep it in
    // step with the payment lines.
    AddSaleToFinCheck(&check, &sale, sum);
    if (extra != 0) {
        // A line without a ticket, such as a service fee. Both sums are equal because the check's
        // pay currency is its own currency at rate 1.
        auto *service = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
        service->SetDocId(check.GetID());
        service->SetName(QStringLiteral("Сбор"));
        service->SetPsum(extra);
        service->SetPsumPay(extra);
        // The id and table name together tell which row the line pays. With "FIN_PAY" the number
        // of the receipt goes into that row; a ticket's line carries "SCS_SALE" instead.
        if (finPayId != 0) {
            service->SetSaleID(TObjectID::fromInt(finPayId));
            service->SetSaleTable(QStringLiteral("FIN_PAY"));
        }
        service->Save();
    }
    // Without the commit the check and its lines would not yet be visible to value, and a rollback
    // would take them away.
    env->session()->Commit();
    return check.GetID();
}

// --- the report of the day ----------------------------------------------------------------------

void TestSalesOfficePayment::theReportOfTheDayNeedsAnAccountablePerson()
{
    // A person object that was never loaded takes the place of the one set by init, which is how a
    // session without a signed-in cashier looks.
    TpdMol nobody(env->session());
    SetCurrentMol(env->session(), &nobody);
    // failureText runs the call and returns the text of its exception, or an empty string when it
    // succeeds; other tests compare with QString() to demand success.
    QCOMPARE(failureText([&] { GetKassirReportOfDay(env->session(), TDateTime()); }),
             QStringLiteral("Оплата не возможна. Пользователь не авторизован! Обратитесь к администратору!"));
}

// An empty date stands for today. Asking for tomorrow forces a new report, because the environment
// has one for today.
void TestSalesOfficePayment::aMissingReportOfTheDayIsMadeFromTheNumerator()
{
    // The cashier's own report of today is found.
    std::unique_ptr<TpdScsReportKassir> found = GetKassirReportOfDay(env->session(), TDateTime());
    QCOMPARE(found->GetID(), TObjectID::fromInt(Kassir));
    // None for tomorrow: a new one numbered 71 (the numerator stood at 70), in work, of the
    // cashier process.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    std::unique_ptr<TpdScsReportKassir> made = GetKassirReportOfDay(env->session(), TDateTime::fromDate(tomorrow));
    // The new report was made in the session's transaction, so the queries below need this commit
    // to see it.
    env->session()->Commit();
    QVERIFY(made->GetID() != TObjectID::fromInt(Kassir));
    const int id = made->GetID().toInt();
    QCOMPARE(value(QStringLiteral("select num from scs_report_to_airline where scs_report_to_airline_id = ?"), {id}).toDouble(), 71.0);
    QCOMPARE(value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = ?"), {id}).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select flow_process_in_id from scs_report_to_airline where scs_report_to_airline_id = ?"), {id}).toInt(),
             ProcKassir);
    QCOMPARE(value(QStringLiteral("select mol_id from scs_report_to_airline where scs_report_to_airline_id = ?"), {id}).toInt(), Mol);
    QCOMPARE(value(QStringLiteral("select org_id from scs_report_to_airline where scs_report_to_airline_id = ?"), {id}).toInt(), 9401);
    // dat_end may carry a time of day, so just the date part is compared.
    QCOMPARE(value(QStringLiteral("select cast(dat_end as date) from scs_report_to_airline where scs_report_to_airline_id = ?"), {id})
                 .toDate(),
             tomorrow);
    // Asked again, the same report.
    QCOMPARE(GetKassirReportOfDay(env->session(), TDateTime::fromDate(tomorrow))->GetID(), made->GetID());
}

// Two kinds of unusable numerator give the same refusal: a stored one with an empty name and one
// that was never loaded.
void TestSalesOfficePayment::aNumeratorWithoutNameIsRefused()
{
    TpdSequences unnamed(env->session());
    unnamed.Load(TObjectID::fromInt(8004));
    SetScsKassirNumSequence(env->session(), &unnamed);
    // The day after tomorrow has no report, so one must be made and the numerator is needed.
    // Today's date would find report 9661 before its number mattered.
    QCOMPARE(failureText([&] { GetKassirReportOfDay(env->session(), TDateTime::fromDate(QDate::currentDate().addDays(2))); }),
             QStringLiteral("Не задан нумератор для отчета кассира."));
    TpdSequences none(env->session());
    SetScsKassirNumSequence(env->session(), &none);
    QCOMPARE(failureText([&] { GetKassirReportOfDay(env->session(), TDateTime::fromDate(QDate::currentDate().addDays(2))); }),
             QStringLiteral("Не задан нумератор для отчета кассира."));
}

// A closed report must stop the payment without an error box: the user reads the warning, and
// EAbort merely unwinds the call.
void TestSalesOfficePayment::aClosedReportWarnsAndEndsSilently()
{
    // Status 2 is closed; a report in work has 1.
    exec(QStringLiteral("update scs_report_to_airline set status = 2 where scs_report_to_airline_id = 9661"));
    env->session()->Commit();
    bool aborted = false;
    // Caught by type and not through failureText, because what matters here is that the exception
    // is EAbort; the text is looked for in warnings.
    try {
        GetKassirReportOfDay(env->session(), TDateTime());
    } catch (const EAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(warnings, QStringList {QStringLiteral("\r\nОтчет кассира закрыт. Включение в него нового бланка не возможно.")});
}

void TestSalesOfficePayment::aMissingSalesReportIsNamed()
{
    // Dated 2001, a day for which the test adds no sales report. Today's ticket would not be a
    // sure way to reach the refusal.
    addTicket(9001, 2, {{PayCash, Usd, 40}}, ProcSale, QString(), Usd, QStringLiteral("2001-01-10"));
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9001));
    // -1 switches a yes/no setting on, as with SCS_USE_KASSA and SINGLE_FR in the group payment.
    SetConstValue(env->session(), QStringLiteral("SCS_TYPE_PAY_IN_REPORT"), QStringLiteral("-1"));
    QCOMPARE(failureText([&] { GetPayReport(env->session(), &sale, true); }),
             QStringLiteral("Отчет по продаже не найден, оплата (аннулирование) билетов невозможна."));
}

// --- the fiscal check of a ticket -------------------------------------------------------------------

void TestSalesOfficePayment::twoCashLinesPrintTwoReceiptsAndPayTheTicket()
{
    addTicket(9002, 2, {{PayCash, Usd, 30}, {PayExchange, Usd, 5}, {PayCashBox, Usd, 10}});
    // Read before printing, since the simulator's counter moves on with each receipt. If it stands
    // at 7, the three lines end up with 7, 0 and 8.
    const int first = sim->NextCheck();
    // Answers are queued before the call because PrintSaleCheck doesn't return while its window is
    // open. Two receipts mean two windows.
    for (int i = 0; i < 2; ++i)
        answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    // Set one second back, so that a shift opening time stored without its fraction of a second
    // still compares as later.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    {
        TpdSaleSP sale(env->session());
        sale.Load(TObjectID::fromInt(9002));
        QCOMPARE(failureText([&] { PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir)); }), QString());
    }
    // Command 8 opens a receipt. Its first field is the kind: 1 for a sale and, as the refund test
    // shows, 3 for a refund.
    const QStringList opened = commandsOf(8);
    QCOMPARE(opened.size(), 2);
    for (const QString &o : opened)
        QCOMPARE(o.section(QLatin1Char('|'), 0, 0), QStringLiteral("1"));
    QCOMPARE(payNumCheck(9801), first);
    QCOMPARE(payNumCheck(9802), 0);
    QCOMPARE(payNumCheck(9803), first + 1);
    // Status 6 is a ticket paid by receipt.
    QCOMPARE(ticketStatus(9002), 6);
    // Paying leaves one log entry of type 12 per receipt, not per ticket.
    QCOMPARE(value(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9002 and change_type = 12")).toInt(), 2);
    QCOMPARE(value(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9661")).toString(),
             QStringLiteral("SIM0001"));
    QVERIFY(value(QStringLiteral("select fr_open_dat from scs_report_to_airline where scs_report_to_airline_id = 9661")).toDateTime()
            >= before);
    // The payment line itself records where the money went: the cashier report, the person, the
    // department and the organisation.
    QCOMPARE(value(QStringLiteral("select report_id from scs_pay where scs_pay_id = 9801")).toInt(), Kassir);
    QCOMPARE(value(QStringLiteral("select mol_id from scs_pay where scs_pay_id = 9801")).toInt(), Mol);
    QCOMPARE(value(QStringLiteral("select pdr_id from scs_pay where scs_pay_id = 9801")).toInt(), 9451);
    QCOMPARE(value(QStringLiteral("select org_id from scs_pay where scs_pay_id = 9801")).toInt(), 9401);
    // Two operations for three lines: the exchange of 5 leaves no trace in the fiscal journal.
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 2);
    // A second call prints nothing.
    sim->ClearCommands();
    // Loaded afresh, so that the stored receipt numbers are in the object. They are what keeps the
    // second call from printing again.
    TpdSaleSP again(env->session());
    again.Load(TObjectID::fromInt(9002));
    PrintSaleCheck(env->session(), nullptr, &again, TObjectID::fromInt(Kassir));
    QVERIFY(commandsOf(8).isEmpty());
    QVERIFY(commandsOf(21).isEmpty());
}

// The ticket has to be paid first, because a copy is printed under the number that the original
// receipt left on the line.
void TestSalesOfficePayment::aCopyIsPrintedForEveryFiscalLine()
{
    addTicket(9003, 2, {{PayCash, Usd, 30}, {PayExchange, Usd, 5}, {PayCashBox, Usd, 10}});
    const int first = sim->NextCheck();
    for (int i = 0; i < 2; ++i)
        answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    {
        TpdSaleSP sale(env->session());
        sale.Load(TObjectID::fromInt(9003));
        PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir));
    }
    // Drops the commands of the original receipts, so that those counted below belong to the
    // copies.
    sim->ClearCommands();
    // A new object, since the one used for printing lived in the block above; this one reads the
    // receipt numbers from the database.
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9003));
    QCOMPARE(failureText([&] { PrintSaleCheckCopy(env->session(), nullptr, &sale); }), QString());
    // One copy per fiscal line under its own number, no window, no fiscal operation.
    const QStringList copies = commandsOf(24);
    QCOMPARE(copies.size(), 2);
    // The third field is the number of the original receipt, so the copies must come in the order
    // of the payment lines.
    QVERIFY2(copies[0].startsWith(QStringLiteral("1|0|%1|").arg(first)), qPrintable(copies[0]));
    QVERIFY2(copies[1].startsWith(QStringLiteral("1|0|%1|").arg(first + 1)), qPrintable(copies[1]));
    QVERIFY(commandsOf(8).isEmpty());
    // Still the two operations of the originals; the copies added none.
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 2);
    // Outside the fiscal mode nothing goes out.
    sim->ClearCommands();
    FiscalMode() = false;
    PrintSaleCheckCopy(env->session(), nullptr, &sale);
    QVERIFY(sim->Commands().isEmpty());
}

void TestSalesOfficePayment::aRefundTicketOpensRefundReceipts()
{
    // The same cash line as in a sale. Just the process differs, and it alone turns the receipt
    // into a refund.
    addTicket(9004, 2, {{PayCash, Usd, 30}}, ProcRefund);
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9004));
    PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir));
    const QStringList opened = commandsOf(8);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].section(QLatin1Char('|'), 0, 0), QStringLiteral("3"));
}

// One registrar can serve several reports, but its shift belongs to one at a time. A report with
// fr_num and fr_open_dat filled and fr_dat empty holds the shift.
void TestSalesOfficePayment::anOpenShiftOfAnotherReportIsRefused()
{
    // The other cashier's report of the day before holds the registrar's shift.
    exec(QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, in_report, kol_bso, dat_begin, dat_end, "
                        "status, num, fr_num, fr_open_dat) values (9662, 9502, 0, 0, '2024-03-04', '2024-03-04', 1, 2, 'SIM0001', "
                        "'2024-03-04 09:00:00')"));
    // addTicket also commits the other cashier's report inserted above.
    addTicket(9005, 2, {{PayCash, Usd, 30}});
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9005));
    // The message is put together from the blocking report: its date, its cashier and the number
    // of the registrar.
    QCOMPARE(failureText([&] { PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir)); }),
             QStringLiteral("Операция печати чека прекращена.\r\nНе могу открыть новую смену!\r\nНе закрыта смена по предыдущему отчету от "
                            "04.03.2024 кассир Петрова\r\nРегистратор №SIM0001"));
    // Refused before a receipt is opened, so paper and database still agree.
    QVERIFY(commandsOf(8).isEmpty());
    QCOMPARE(ticketStatus(9005), 2);
    // Once the Z report closed that shift the check goes through.
    exec(QStringLiteral("update scs_report_to_airline set fr_dat = '2024-03-04 20:00:00' where scs_report_to_airline_id = 9662"));
    env->session()->Commit();
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    // Loaded again after the refusal, so the second attempt starts from the stored state and not
    // from an object that a failed call has used.
    TpdSaleSP again(env->session());
    again.Load(TObjectID::fromInt(9005));
    PrintSaleCheck(env->session(), nullptr, &again, TObjectID::fromInt(Kassir));
    QCOMPARE(ticketStatus(9005), 6);
}

// The opposite of the successful run: ticket status, receipt number, the registrar on the report,
// the log and the fiscal journal must all be as they were.
void TestSalesOfficePayment::aClosedConnectionLeavesTheDatabaseAsBefore()
{
    addTicket(9006, 2, {{PayCash, Usd, 30}});
    // The simulator cuts the connection when command 8 is about to come, so the failure falls
    // after the preparations and before a receipt exists.
    sim->DropBefore(8);
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9006));
    QCOMPARE(failureText([&] { PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir)); }),
             QStringLiteral("Ошибка соединения. Перезапустите сервер"));
    QCOMPARE(ticketStatus(9006), 2);
    QCOMPARE(payNumCheck(9801), 0);
    // A successful print writes the registrar's number into the report. Null here shows that this
    // preparatory change did not survive the failure.
    QVERIFY(value(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9661")).isNull());
    QCOMPARE(value(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9006")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 0);
}

void TestSalesOfficePayment::aCancelledWindowLeavesTheStatus()
{
    addTicket(9007, 2, {{PayCash, Usd, 30}});
    // Closes the receipt window as a cashier pressing cancel would. The refusal reaches the caller
    // as an exception whose last line is the word for cancelling.
    answerModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9007));
    QCOMPARE(failureText([&] { PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir)); }),
             QStringLiteral("Операция печати чека прекращена.\r\nОтмена"));
    QCOMPARE(ticketStatus(9007), 2);
    QCOMPARE(payNumCheck(9801), 0);
    // A ticket without a payment that prints checks is refused before any registrar call.
    addTicket(9014, 2, {{PayExchange, Usd, 30}});
    // The cancelled attempt may have talked to the registrar; clearing lets the check below speak
    // for the second ticket alone.
    sim->ClearCommands();
    TpdSaleSP exchange(env->session());
    exchange.Load(TObjectID::fromInt(9014));
    QCOMPARE(failureText([&] { PrintSaleCheck(env->session(), nullptr, &exchange, TObjectID::fromInt(Kassir)); }),
             QStringLiteral("Операция печати чека прекращена.\r\nПо данным типам оплат чеки не печатаются!"));
    QVERIFY(sim->Commands().isEmpty());
}

// Each row gives the value of the setting, the day of the dollar rate counted from today, whether
// the cashier's currency list is filled, and the message expected. An empty message means that the
// ticket gets paid.
void TestSalesOfficePayment::theDayRatesAreCheckedWhenAsked_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("usdRateInDays");
    QTest::addColumn<bool>("kassirCurrencies");
    QTest::addColumn<QString>("failure");
    // The message writes the date day first, unlike the SQL literals, so it is formatted
    // separately.
    const QString work = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString missing = QStringLiteral("Операция печати чека прекращена.\r\nПроведение оплаты не возможно. Курс валюты USD на текущую дату ")
                            + work + QStringLiteral(" в системе не задан!");
    // The first two rows show which day counts: a rate dated today is not enough, while one dated
    // tomorrow passes, although the message speaks of the current date.
    QTest::newRow("rate of the work date") << "True" << 0 << true << missing;
    QTest::newRow("rate of the next day") << "True" << 1 << true << QString();
    // The value is compared letter for letter. "true" leaves the check off, so the missing rate
    // does no harm.
    QTest::newRow("lower case is off") << "true" << 0 << true << QString();
    // The rate itself is in place here; an empty currency list is refused on its own account.
    QTest::newRow("no cashier currencies")
        << "True" << 1 << false << QStringLiteral("Операция печати чека прекращена.\r\nНе настроен справочник валют кассира 1106");
}

void TestSalesOfficePayment::theDayRatesAreCheckedWhenAsked()
{
    QFETCH(QString, setting);
    QFETCH(int, usdRateInDays);
    QFETCH(bool, kassirCurrencies);
    QFETCH(QString, failure);
    SetConstValue(env->session(), QStringLiteral("CheckCourse"), setting);
    if (kassirCurrencies) {
        // The national currency is on the list without any rate: it is exempt.
        exec(QStringLiteral("insert into scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id) values (9921, 9901)"));
        exec(QStringLiteral("insert into scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id) values (9922, 9902)"));
    }
    const QDate day = QDate::currentDate().addDays(usdRateInDays);
    // kurs_type_kod 2 is the type that the check looks for. With usdRateInDays 1 this row
    // satisfies it; with 0 it lies a day too early.
    exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9931, '%1', 9902, 2, 3.1, 1)")
             .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    // A rate of another type for the next day does not count.
    exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9932, '%1', 9902, 1, 3.2, 1)")
             .arg(QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));
    // Its commit also stores the currency and rate rows inserted above.
    addTicket(9008, 2, {{PayCash, Usd, 30}});
    // The window is reached just when the rates pass, so an answer is queued for those rows alone
    // and none is left waiting.
    if (failure.isEmpty())
        answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    TpdSaleSP sale(env->session());
    sale.Load(TObjectID::fromInt(9008));
    QCOMPARE(failureText([&] { PrintSaleCheck(env->session(), nullptr, &sale, TObjectID::fromInt(Kassir)); }), failure);
    // The status shows that the rate check comes before payment: 2 is what the ticket was added
    // with, 6 what a printed receipt gives.
    QCOMPARE(ticketStatus(9008), failure.isEmpty() ? 6 : 2);
}

// --- cash operations -----------------------------------------------------------------------------

void TestSalesOfficePayment::aCashOperationSendsItsSignedSum()
{
    addTicket(9009, 4, {{PayCash, Usd, 25}});
    // A positive sum as well; the refund process is what makes it a withdrawal.
    addTicket(9010, 4, {{PayCash, Usd, 15}}, ProcRefund);
    for (int id : {9009, 9010}) {
        TpdSaleSP doc(env->session());
        doc.Load(TObjectID::fromInt(id));
        PrintCashOperationCheck(env->session(), nullptr, &doc, QStringLiteral("Размен"));
        // The commit is done here by the caller, so that the queries below can see what the
        // routine wrote.
        env->session()->Commit();
    }
    // The deposit of 25 went out as command 14, the withdrawal of 15 as command 15.
    QCOMPARE(commandsOf(14).size(), 1);
    QCOMPARE(commandsOf(15).size(), 1);
    // The journal keeps the direction in the sign, 25 for the deposit and -15 for the withdrawal,
    // though both tickets store positive sums.
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations where psumm = 25")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select count(*) from fiscal_operations where psumm = -15")).toInt(), 1);
    // A cash operation numbers its payment lines too. The value comes from the registrar, so the
    // test just asks for it not to be 0.
    QVERIFY(payNumCheck(9801) != 0);
    QVERIFY(payNumCheck(9802) != 0);
    QCOMPARE(value(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9661")).toString(),
             QStringLiteral("SIM0001"));
}

void TestSalesOfficePayment::aCashOperationNeedsCurrencyAndSum()
{
    // Run with and without the registrar, because the fields are checked in both modes.
    for (bool fiscal : {true, false}) {
        FiscalMode() = fiscal;
        // Lives in memory and is never saved. With the sum set and the currency missing, the
        // currency is complained about; the second half swaps the two.
        TpdSaleSP doc(env->session());
        doc.SetPsumTotal(10);
        QCOMPARE(failureText([&] { PrintCashOperationCheck(env->session(), nullptr, &doc, QString()); }),
                 QStringLiteral("Не заполнена валюта"));
        doc.SetCurFareID(TObjectID::fromInt(Usd));
        doc.SetPsumTotal(0);
        QCOMPARE(failureText([&] { PrintCashOperationCheck(env->session(), nullptr, &doc, QString()); }),
                 QStringLiteral("Не заполнена сумма"));
    }
    QVERIFY(sim->Commands().isEmpty());
}

// --- payment checks ----------------------------------------------------------------------------

void TestSalesOfficePayment::aSilentPaymentCheckPaysItsLines()
{
    addTicket(9011, 5, {{PayCash, Usd, 30}});
    // The service payment that the second line of the check will settle; newCheck commits it along
    // with the check.
    exec(QStringLiteral("insert into fin_pay (fin_pay_id, currency_id) values (9991, 9902)"));
    // Check number 41 has a ticket line of 30 and a fee of 12.5 that points at fin_pay row 9991.
    const TObjectID checkId = newCheck(41, 9011, 30, 12.5, 9991);
    // The cashier's report has been open in the session, as it is in the ticket office; the
    // ticket has no declared fare currency.
    exec(QStringLiteral("update scs_sale set cur_fare_decl_id = null where scs_sale_id = 9011"));
    env->session()->Commit();
    GetKassirReportOfDay(env->session(), TDateTime());
    // Taken before printing. The ticket's line and the service payment must both end up with this
    // one number, as a single receipt covers the whole check.
    const int expected = sim->NextCheck();
    // The third argument asks for silent work. No window answer is queued, so a window opening
    // here would leave the test waiting.
    PrintFinCheck(env->session(), nullptr, true, checkId);
    // The paid ticket keeps its payment currency.
    QCOMPARE(value(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = 9011")).toInt(), Usd);
    QCOMPARE(value(QStringLiteral("select currency_id from scs_pay where scs_pay_id = 9801")).toInt(), Usd);
    // Accepted 0: the receipt is paid with the lines' sum, 30 + 12.5 = 42.5.
    const QStringList pays = commandsOf(21);
    QCOMPARE(pays.size(), 1);
    // The registrar's wire writes the sum with the session's decimal separator.
    QVERIFY2(QString(pays[0].section(QLatin1Char('|'), 0, 0)).replace(QLatin1Char(','), QLatin1Char('.')) == QLatin1String("42.5"),
             qPrintable(pays[0]));
    QCOMPARE(payNumCheck(9801), expected);
    QCOMPARE(ticketStatus(9011), 6);
    // The service payment takes the receipt's number and the check's date.
    QCOMPARE(value(QStringLiteral("select add_num from fin_pay where fin_pay_id = 9991")).toString(), QString::number(expected));
    QCOMPARE(value(QStringLiteral("select cast(add_dat as date) from fin_pay where fin_pay_id = 9991")).toDate(), QDate::currentDate());
    QCOMPARE(value(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9011 and change_type = 12")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9661")).toString(),
             QStringLiteral("SIM0001"));
    // The test adds no check report, so a value here means that printing made one and tied the
    // check to it.
    const int report = value(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = ?"), {checkId.toInt()}).toInt();
    QVERIFY(report != 0);
    QCOMPARE(value(QStringLiteral("select fr_num from fin_check_report where fin_check_report_id = ?"), {report}).toString(),
             QStringLiteral("SIM0001"));
    QVERIFY(!value(QStringLiteral("select fr_open_dat from fin_check_report where fin_check_report_id = ?"), {report}).isNull());
    QCOMPARE(value(QStringLiteral("select pdr_id from fin_check_report where fin_check_report_id = ?"), {report}).toInt(), 9451);
    // Closed after the commit.
    QCOMPARE(value(QStringLiteral("select status from fin_check where fin_check_id = ?"), {checkId.toInt()}).toInt(), 2);
}

void TestSalesOfficePayment::aNewDaysReportWaitsForTheOpenShift()
{
    // A check report of an earlier day that still holds the registrar: it has fr_num and no
    // closing time. The ticket's commit below stores it.
    exec(QStringLiteral("insert into fin_check_report (fin_check_report_id, dat, fr_num, flow_process_in_id, status, num) "
                        "values (9971, '2024-03-04', 'SIM0001', 7003, 1, 1)"));
    addTicket(9012, 5, {{PayCash, Usd, 30}});
    const TObjectID checkId = newCheck(42, 9012, 30);
    // Today's check needs a report of its own, which can't be added while the older shift is open.
    QCOMPARE(failureText([&] { PrintFinCheck(env->session(), nullptr, true, checkId); }),
             QStringLiteral("Операция печати чека прекращена.\r\nДобавление отчета невозможно.\r\n Закройте смену в предыдущем отчете."));
    QVERIFY(commandsOf(21).isEmpty());
    QCOMPARE(payNumCheck(9801), 0);
    QCOMPARE(ticketStatus(9012), 5);
    // The check keeps waiting status 5, so it can be printed once the shift is closed.
    QCOMPARE(value(QStringLiteral("select status from fin_check where fin_check_id = ?"), {checkId.toInt()}).toInt(), 5);
}

// Outside the fiscal mode payment takes two calls: PrintFinCheck sends nothing to the registrar,
// and PayFinCheckWithoutRegistrar then marks the lines as paid.
void TestSalesOfficePayment::aPaymentCheckWithoutRegistrarUsesItsNumber()
{
    FiscalMode() = false;
    addTicket(9013, 5, {{PayCash, Usd, 30}, {PayExchange, Usd, 5}});
    // 35 covers both lines of the ticket, the cash of 30 and the exchange of 5.
    const TObjectID checkId = newCheck(43, 9013, 35);
    PrintFinCheck(env->session(), nullptr, true, checkId);
    QVERIFY(sim->Commands().isEmpty());
    PayFinCheckWithoutRegistrar(env->session(), checkId);
    // With no receipt to take a number from, the check's own number 43 goes onto the cash line.
    // The exchange line keeps 0, just as it does with a registrar.
    QCOMPARE(payNumCheck(9801), 43);
    QCOMPARE(payNumCheck(9802), 0);
    QCOMPARE(ticketStatus(9013), 6);
    const int report = value(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = ?"), {checkId.toInt()}).toInt();
    QVERIFY(report != 0);
    // The check still gets a report, but one without a registrar number, so it holds no shift.
    QVERIFY(value(QStringLiteral("select fr_num from fin_check_report where fin_check_report_id = ?"), {report}).isNull());
    QVERIFY(sim->Commands().isEmpty());
}

// --- the group payment ---------------------------------------------------------------------------

void TestSalesOfficePayment::groupPayment_data()
{
    // The setup column picks the tickets and settings, and failure is the message expected. With
    // an empty failure, outcome picks the block of checks at the end of groupPayment; rows that
    // fail leave outcome empty.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("empty list") << "" << QStringList() << QString() << "untouched";
    QTest::newRow("operation types") << "mixed-op" << QStringList {"9101", "9102"}
                                     << QStringLiteral("Невозможно обработать группу с различными типами операций.") << "";
    QTest::newRow("currencies") << "mixed-cur" << QStringList {"9101", "9102"}
                                << QStringLiteral("Невозможно обработать группу с различными валютами.") << "";
    QTest::newRow("pay types") << "mixed-pay" << QStringList {"9101", "9102"}
                               << QStringLiteral("Невозможно обработать группу с различными типами оплаты.") << "";
    // Both tickets are of today, one at midnight and the other at noon. The refusal shows that the
    // time of day takes part in the comparison.
    QTest::newRow("dates by time of day") << "mixed-time" << QStringList {"9101", "9102"}
                                          << QStringLiteral("Невозможно обработать группу с различными датами.") << "";
    // The odd text must come back whole in the message. Ticket 9102 exists and is in euros, so an
    // id cut down to its leading digits would bring the message about currencies instead.
    QTest::newRow("an id that is no whole number") << "mixed-cur" << QStringList {"9101", "9102) or (1=1"}
                                                   << QStringLiteral("Билет не найден: 9102) or (1=1") << "";
    QTest::newRow("closed shift") << "closed-shift" << QStringList {"9101"} << QStringLiteral("Смена закрыта") << "";
    QTest::newRow("date other than work date")
        << "old-date" << QStringList {"9101"}
        << QStringLiteral("Оформление оплаты не возможно. Дата продажи билета не совпадает с рабочей датой") << "";
    QTest::newRow("cashier path, two tickets") << "kassa-two" << QStringList {"9101", "9102"} << QString() << "cashier-two";
    // Two tickets of 40 USD each: the sum confirmed for the first also serves the second.
    QTest::newRow("cashier path, equal sums ask once") << "kassa-equal" << QStringList {"9101", "9102"} << QString() << "asked-once";
    QTest::newRow("cashier path, mixed") << "kassa-mixed" << QStringList {"9101", "9102"} << QString() << "mixed";
    QTest::newRow("cashier path, sent ticket") << "kassa-sent" << QStringList {"9101"} << QString() << "notice";
    QTest::newRow("cashier path, printed line")
        << "kassa-printed" << QStringList {"9101"} << QStringLiteral("Операция печати чека прекращена. Билет уже оплачен.") << "";
    QTest::newRow("cashier path, no sale process")
        << "kassa-noproc" << QStringList {"9101"}
        << QStringLiteral("Константа \"Б\\п чека для продажи билетов\" не установлена.") << "";
    QTest::newRow("single registrar") << "single-fr" << QStringList {"9101"} << QString() << "single";
    QTest::newRow("no blank number") << "no-blank" << QStringList {"9101"} << QString() << "no-blank";
    QTest::newRow("payer dialog declined") << "payer-declined" << QStringList {"9101"} << QString() << "declined";
    QTest::newRow("fiscal check fails before the print")
        << "fiscal-drop" << QStringList {"9101"} << QStringLiteral("Ошибка соединения. Перезапустите сервер") << "";
    QTest::newRow("fiscal check printed") << "fiscal-print" << QStringList {"9101"} << QString() << "printed";
}

// Builds the tickets that the row asks for, pays them with PaySales, and first looks at the
// database before the caller's commit, then after it. Rows with a failure leave early, after a
// rollback.
void TestSalesOfficePayment::groupPayment()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, ids);
    QFETCH(QString, failure);
    QFETCH(QString, outcome);
    TDMSession *s = env->session();
    const QString noon = today() + QStringLiteral(" 12:00:00");
    // The tickets start outside the cashier report, so finding them in it afterwards proves that
    // PaySales put them there.
    linkTickets = false;
    // The second ticket of the pair; the first is a printed cash ticket of 40 USD of today.
    if (setup == QLatin1String("mixed-op"))
        addTicket(9102, 2, {{PayCash, Usd, 40}}, ProcSale, QString(), Usd, QString(), OpRefund);
    else if (setup == QLatin1String("mixed-cur"))
        addTicket(9102, 2, {{PayCash, Eur, 40}}, ProcSale, QString(), Eur);
    else if (setup == QLatin1String("mixed-pay"))
        addTicket(9102, 2, {{PayCard, Usd, 40}});
    else if (setup == QLatin1String("mixed-time"))
        addTicket(9102, 2, {{PayCash, Usd, 40}}, ProcSale, QString(), Usd, noon);
    else if (setup == QLatin1String("kassa-two"))
        addTicket(9102, 3, {{PayCash, Usd, 25.5}});
    else if (setup == QLatin1String("kassa-equal"))
        addTicket(9102, 2, {{PayCash, Usd, 40}});
    else if (setup == QLatin1String("kassa-mixed"))
        addTicket(9102, 0, {{PayCash, Usd, 40}});
    // Status 2 is a printed ticket and 5 one already sent to the cashier.
    const int firstStatus = setup == QLatin1String("kassa-sent") ? 5 : (setup == QLatin1String("kassa-mixed") ? 2 : 2);
    // The row with an empty list adds no ticket. Status 0 is a ticket loaded but not yet stored.
    // Since 9102 was added first, its payment line is 9801 whenever there is a pair; for a lone
    // 9101 the line is 9801 as well, which the checks on single tickets use.
    if (!setup.isEmpty())
        addTicket(9101, setup == QLatin1String("no-blank") || setup == QLatin1String("single-fr") || setup == QLatin1String("payer-declined")
                                || setup.startsWith(QLatin1String("fiscal-"))
                                ? 0
                                : firstStatus,
                  {{setup == QLatin1String("payer-declined") ? PayInvoice : PayCash, Usd, 40}}, ProcSale,
                  setup == QLatin1String("no-blank") ? QStringLiteral("") : QString(), Usd,
                  setup == QLatin1String("old-date") ? QStringLiteral("2001-01-10") : QString(), OpSale,
                  setup == QLatin1String("no-blank") ? 0 : -1);
    // The prefix of the setup name switches the cashier path on: the office makes a payment check
    // and leaves the money to the cash desk.
    if (setup.startsWith(QLatin1String("kassa")))
        SetConstValue(s, QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    // A receipt number on the line is what marks a ticket as already paid; its status stays 2.
    if (setup == QLatin1String("kassa-printed"))
        exec(QStringLiteral("update scs_pay set num_check = 3 where scs_sale_id = 9101"));
    if (setup == QLatin1String("kassa-noproc"))
        SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_PROC"), QString());
    // fr_dat is the closing time of the shift, so filling it together with the registrar's number
    // makes the shift of today's report closed.
    if (setup == QLatin1String("closed-shift"))
        exec(QStringLiteral("update scs_report_to_airline set fr_num = 'SIM0001', fr_dat = CURRENT_TIMESTAMP where scs_report_to_airline_id = 9661"));
    if (setup == QLatin1String("single-fr"))
        SetConstValue(s, QStringLiteral("SINGLE_FR"), QStringLiteral("-1"));
    // Only the cashier path and the storing cases run outside the fiscal mode: no window opens.
    const bool fiscal = setup == QLatin1String("closed-shift") || setup == QLatin1String("single-fr")
                        || setup.startsWith(QLatin1String("fiscal-"));
    if (setup == QLatin1String("fiscal-drop"))
        sim->DropBefore(8);
    // Set after the tickets and constants are ready and before PaySales, which takes a different
    // course in the two modes.
    FiscalMode() = fiscal;
    // "fiscal-drop" and "closed-shift" queue no answer, as they are expected to fail without the
    // receipt window.
    if (setup == QLatin1String("single-fr") || setup == QLatin1String("fiscal-print"))
        answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    // Answers are used in the order of the ids: 40 is kept for 9101, and 25.5 becomes 26.5 for
    // 9102.
    if (setup == QLatin1String("kassa-two"))
        answers = QStringList {QString(), QStringLiteral("26,5")};
    payerAnswer = setup != QLatin1String("payer-declined");
    // Stores the preparations, so that the rollback on failure takes back the work of PaySales and
    // nothing else.
    s->Commit();
    // Results are judged by the difference from this count, so checks that were there before don't
    // matter.
    const int checksBefore = value(QStringLiteral("select count(*) from fin_check")).toInt();
    // With an empty list there is no ticket 9101 to read, hence the -1.
    const int statusBefore = ids.isEmpty() ? -1 : ticketStatus(9101);
    // The cashier report that a ticket is in, or 0 when it is in none.
    const auto kassir = [&](int id) {
        return value(QStringLiteral("select coalesce(scs_report_to_kassir_id, 0) from scs_sale where scs_sale_id = ?"), {id}).toInt();
    };
    bool done = false;
    // done is passed by reference. In the cases below it turns true when a ticket was stored by
    // the call, and stays false when tickets just went to the cashier or the payer dialog was
    // declined.
    QCOMPARE(failureText([&] { PaySales(s, ids, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, nullptr, done); }), failure);
    if (!failure.isEmpty()) {
        // The caller rolls a failure back: nothing of the group is left.
        s->Rollback();
        QCOMPARE(value(QStringLiteral("select count(*) from fin_check")).toInt() - checksBefore, 0);
        QCOMPARE(ticketStatus(9101), statusBefore);
        // A rollback must also take the ticket out of the report, or a second attempt would start
        // from half-finished work.
        QCOMPARE(kassir(9101), 0);
        return;
    }
    // The routine itself commits nothing: another attachment sees no check and no stored ticket
    // until the caller commits (a printed fiscal check commits with it).
    if (!fiscal) {
        // Outside the fiscal mode the registrar is never called.
        QVERIFY(sim->Commands().isEmpty());
        QCOMPARE(value(QStringLiteral("select count(*) from fin_check")).toInt() - checksBefore, 0);
        if (!ids.isEmpty())
            QCOMPARE(ticketStatus(9101), statusBefore);
    }
    // Now the caller's part: from here on the queries see what PaySales wrote.
    s->Commit();
    const int checks = value(QStringLiteral("select count(*) from fin_check")).toInt() - checksBefore;
    if (outcome == QLatin1String("untouched")) {
        QVERIFY(!done);
        QCOMPARE(checks, 0);
        QVERIFY(asked.isEmpty());
    } else if (outcome == QLatin1String("cashier-two")) {
        // One check dated today in status 5 with a line per ticket in id order; the second sum
        // 25.5 was changed to "26,5" in the dialog (read whatever the separator); nothing stored,
        // done unchanged.
        QVERIFY(!done);
        QCOMPARE(checks, 1);
        // The highest id is the new check, as the count above has shown that exactly one was made.
        const int check = value(QStringLiteral("select max(fin_check_id) from fin_check")).toInt();
        QCOMPARE(value(QStringLiteral("select status from fin_check where fin_check_id = ?"), {check}).toInt(), 5);
        QCOMPARE(value(QStringLiteral("select cast(dat as date) from fin_check where fin_check_id = ?"), {check}).toDate(),
                 QDate::currentDate());
        QCOMPARE(value(QStringLiteral("select flow_process_in_id from fin_check where fin_check_id = ?"), {check}).toInt(), ProcCheckSale);
        QCOMPARE(value(QStringLiteral("select num from fin_check where fin_check_id = ?"), {check}).toDouble(), 41.0);
        QCOMPARE(value(QStringLiteral("select list(sale_id, ',') from (select sale_id from fin_check_line where fin_check_id = ? "
                                      "order by fin_check_line_id)"),
                       {check})
                     .toString(),
                 QStringLiteral("9101,9102"));
        QCOMPARE(value(QStringLiteral("select psum from fin_check_line where fin_check_id = ? and sale_id = 9102"), {check}).toDouble(), 26.5);
        // The changed sum is written back to the payment line too, so the ticket and its check
        // agree.
        QCOMPARE(value(QStringLiteral("select psum from scs_pay where scs_sale_id = 9102")).toDouble(), 26.5);
        QCOMPARE(value(QStringLiteral("select sale_table from fin_check_line where fin_check_id = ? and sale_id = 9101"), {check}).toString(),
                 QStringLiteral("SCS_SALE"));
        // The airline code, a space and the blank number: 2105550000 + 9101 = 2105559101.
        QCOMPARE(value(QStringLiteral("select num from fin_check_line where fin_check_id = ? and sale_id = 9101"), {check}).toString(),
                 QStringLiteral("B2 2105559101"));
        QCOMPARE(ticketStatus(9101), 5);
        QCOMPARE(ticketStatus(9102), 5);
        QCOMPARE(asked.size(), 2);
    } else if (outcome == QLatin1String("asked-once")) {
        QCOMPARE(checks, 1);
        QCOMPARE(asked.size(), 1);
        // The one dialog is titled with the first ticket, yet the check below has a line for both.
        QCOMPARE(asked[0][0], QStringLiteral("B2 2105559101"));
        QCOMPARE(value(QStringLiteral("select count(*) from fin_check_line where fin_check_id = (select max(fin_check_id) from fin_check)"))
                     .toInt(),
                 2);
    } else if (outcome == QLatin1String("mixed")) {
        // The loaded ticket is stored into the cashier report, the printed one goes to the cashier.
        QVERIFY(done);
        QCOMPARE(checks, 1);
        QCOMPARE(kassir(9102), Kassir);
        QCOMPARE(value(QStringLiteral("select count(*) from fin_check_line where sale_id = 9102")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from fin_check_line where sale_id = 9101")).toInt(), 1);
        QCOMPARE(ticketStatus(9101), 5);
    } else if (outcome == QLatin1String("notice")) {
        // A ticket already waiting for the cashier brings a notice and not an error, and no second
        // check is made for it.
        QCOMPARE(messages, QStringList {QStringLiteral("Оплата кассиром еще не проведена для билета 2105559101")});
        QCOMPARE(checks, 0);
        QVERIFY(!done);
    } else if (outcome == QLatin1String("single")) {
        // Nothing stored, done false; the check still printed (the ticket paid by it).
        QVERIFY(!done);
        QCOMPARE(commandsOf(8).size(), 1);
        QCOMPARE(payNumCheck(9801) != 0, true);
        QCOMPARE(asked.size(), 1);
        // kol_bso counts the blanks in the report. It stays 0 because the ticket was paid without
        // being stored; the "printed" case expects 1.
        QCOMPARE(value(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9661")).toInt(), 0);
    } else if (outcome == QLatin1String("no-blank")) {
        // A ticket without a blank number is stored and goes from 0 to 5, waiting for payment,
        // with no log entry of type 12.
        QVERIFY(done);
        QCOMPARE(ticketStatus(9101), 5);
        QCOMPARE(value(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9101 and change_type = 12")).toInt(), 0);
    } else if (outcome == QLatin1String("printed")) {
        // Stored into the cashier report and paid by the check, all committed with it.
        QVERIFY(done);
        QCOMPARE(kassir(9101), Kassir);
        QCOMPARE(ticketStatus(9101), 6);
        QVERIFY(payNumCheck(9801) != 0);
        QCOMPARE(asked.size(), 1);
        // Outside the rounding of cash the proposed sum and the cost are the same, 40 and 40.
        QCOMPARE(asked[0], (QStringList {QStringLiteral("B2 2105559101"), QStringLiteral("USD"), QStringLiteral("40"), QStringLiteral("40")}));
        QCOMPARE(value(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9661")).toInt(), 1);
    } else if (outcome == QLatin1String("declined")) {
        // Declining the payer leaves the ticket at 0. The count proves that the dialog was really
        // shown and not skipped.
        QCOMPARE(payerDialogs, 1);
        QVERIFY(!done);
        QCOMPARE(ticketStatus(9101), 0);
    }
}

// Tests the rounding function by itself first and then its effect on the sum that the dialog
// proposes.
void TestSalesOfficePayment::cashSumsAreRoundedHalfAwayFromZero()
{
    // round_to is the number of decimal places: 0 rounds to whole units, -1 to tens and 2 to
    // hundredths.
    exec(QStringLiteral("insert into scs_divergence (scs_divergence_id, currency_id, round_to, divergence) values (9941, 9902, 0, 1)"));
    exec(QStringLiteral("insert into scs_divergence (scs_divergence_id, currency_id, round_to, divergence) values (9942, 9903, -1, 1)"));
    exec(QStringLiteral("insert into scs_divergence (scs_divergence_id, currency_id, round_to, divergence) values (9943, 9901, 2, 1)"));
    env->session()->Commit();
    // 12.5 and -12.5 both move away from zero, to 13 and -13, and 125 goes up to 130 at tens.
    // 1.005 and 2.675 have no exact double; the stored values lie slightly below the half, so
    // simple rounding of the binary value could give 1 and 2.67.
    const struct
    {
        int currency;
        double sum;
        double rounded;
    } cases[] = {{Usd, 12.5, 13}, {Usd, -12.5, -13}, {Usd, 12.49, 12}, {Eur, 125, 130}, {Eur, 124.9, 120}, {National, 1.005, 1.01},
                 {National, 2.675, 2.68}};
    // QCOMPARE compares doubles with a small relative tolerance, so 1.01 need not match to the
    // last bit.
    for (const auto &c : cases)
        QCOMPARE(ScsRoundCashSum(env->session(), TObjectID::fromInt(c.currency), c.sum), c.rounded);
    // A currency without a divergence row keeps the sum.
    exec(QStringLiteral("delete from scs_divergence where scs_divergence_id = 9941"));
    env->session()->Commit();
    QCOMPARE(ScsRoundCashSum(env->session(), TObjectID::fromInt(Usd), 12.5), 12.5);
    // On the cashier path the cash line of 12.5 USD is proposed as 13, the card line never rounded.
    exec(QStringLiteral("insert into scs_divergence (scs_divergence_id, currency_id, round_to, divergence) values (9944, 9902, 0, 1)"));
    // Printed tickets are in no report yet.
    linkTickets = false;
    // Two tickets with the same sum and different pay types, so a difference in the proposed sum
    // can come from the pay type alone.
    addTicket(9201, 2, {{PayCash, Usd, 12.5}});
    addTicket(9202, 2, {{PayCard, Usd, 12.5}});
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    FiscalMode() = false;
    bool done = false;
    // No answers are queued, so each dialog is accepted as proposed. They are paid in separate
    // calls, since a group of mixed pay types is refused.
    PaySales(env->session(), {QStringLiteral("9201")}, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, nullptr, done);
    PaySales(env->session(), {QStringLiteral("9202")}, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, nullptr, done);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0][2], QStringLiteral("13"));
    // The cost stays at 12.5, so the dialog shows both what the ticket costs and what the cashier
    // will take.
    QCOMPARE(asked[0][3], QStringLiteral("12.5"));
    QCOMPARE(asked[1][2], QStringLiteral("12.5"));
}

// QTEST_MAIN supplies the application object that the widgets need. The moc file is included
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSalesOfficePayment)
#include "tst_sales_office_payment.moc"
