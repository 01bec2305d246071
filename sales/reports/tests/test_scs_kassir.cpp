// The cashier report on Firebird: its close, reopen and delete with their refusals, the cash rows
// and their sums, the cash turnover and the opening balances, the printout rows, the currency
// settings, the statement by check and the cash book; a sale row read as several sale classes
// in one transaction.
#include <flow/tests/flow_fixture.h>

#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow_pd_process_in.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace zelmar::testing;

namespace scs_kassir_tests {

// Cashiers and their sub-division; currencies (BYN national, USD base); pay types; operations;
// processes (sales, the rounding process, cashier reports, the cash book with its numerator).
constexpr qint64 Org = 9301, Pdr = 9401, Mol = 9571, Mol2 = 9572, Mol3 = 9573;
// The numbers of these constants are written again as literals in KassirRows and in the SQL texts
// of the helpers and cases. Change a number in one place alone and rows start pointing at parents
// that do not exist.
constexpr qint64 Usd = 9601, Eur = 9602, Byn = 9603, Rub = 9604, Pln = 9605, Gbp = 9606;
constexpr qint64 PayCa = 9611, PayCc = 9612, PayEx = 9613, PayIn = 9614;
constexpr qint64 OpSale = 9621, OpRefund = 9622;
// ProcRound is handed to SetScsRoundProcess in SetUp, which is what makes a sale of process 9502 a
// rounding sale. ProcKassir and ProcBook are repeated as 9503 and 9504 in addReport and addSheet.
constexpr qint64 ProcSale = 9501, ProcRound = 9502, ProcKassir = 9503, ProcBook = 9504;
// addReport derives the report number from these ids by subtracting 9690, so Report gets number 11
// and Previous gets 10, the same as the March day each is usually given.
constexpr qint64 Report = 9701, Previous = 9700, Sale = 9901;

// The rows stand in the order of their references: people before employes, the sequence before the
// process that names it. A cashier's employes id equals his people id, so one mol_id serves both
// for the name and for the personnel number. Rates exist for USD (2.5) and EUR (2.6) on
// 2024-03-12, the date of the cash-book sheets built below.
const char *const KassirRows = R"(
INSERT INTO org (org_id, name) VALUES (9301, 'Аэро-Тест');
INSERT INTO pdr (pdr_id, name) VALUES (9401, 'Касса 1');
INSERT INTO people (id, name) VALUES (9571, 'Кассирова Анна');
INSERT INTO people (id, name) VALUES (9572, 'Петров Пётр');
INSERT INTO people (id, name) VALUES (9573, 'Сидоров Иван');
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (9571, 9571, '301', 9401);
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (9572, 9572, '302', 9401);
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (9573, 9573, '303', 9401);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9601, 'USD', 'Доллар США', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9602, 'EUR', 'Евро', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9603, 'BYN', 'Белорусский рубль', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9604, 'RUB', 'Российский рубль', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9605, 'PLN', 'Польский злотый', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9606, 'GBP', 'Фунт стерлингов', 2);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9631, '2024-03-12', 9601, 2, 2.5, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9632, '2024-03-12', 9602, 2, 2.6, 1);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9611, 'CA', 'CA', 'Наличные');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9612, 'CC', 'CC', 'Карта');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9613, 'EX', 'EX', 'Обмен');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name, is_create_invoice) VALUES (9614, 'IN', 'IN', 'По счёту', 1);
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9621, 1, 'S', 'Продажа');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9622, 2, 'R', 'Возврат');
INSERT INTO sequences (id, name, fvalue) VALUES (9641, 'KASSA_BOOK', 5);
INSERT INTO flow_process_in (id, kod, name) VALUES (9501, 'SALE', 'Продажа билетов');
INSERT INTO flow_process_in (id, kod, name) VALUES (9502, 'ROUND', 'Округление');
INSERT INTO flow_process_in (id, kod, name) VALUES (9503, 'KASSIR', 'Отчёты кассиров');
INSERT INTO flow_process_in (id, kod, name, sequences_id) VALUES (9504, 'BOOK', 'Кассовая книга', 9641);
)";

// Gives the digits of an id for pasting into an SQL text.
QString idText(qint64 v)
{
    return QString::number(v);
}

// A null pointer becomes the SQL word NULL and not an empty string, which is how addPay stores a
// payment without additional information. The value goes between quotes unchanged, so callers pass
// texts without an apostrophe.
QString text(const char *v)
{
    return v ? QStringLiteral("'") + QString::fromUtf8(v) + QStringLiteral("'") : QStringLiteral("NULL");
}

// The cases of this fixture follow one path: rows are written by plain SQL through the add
// helpers, load() reads an object from them, one method of that object runs, and the outcome is
// checked by reading the tables again. This way a case sees what was stored and not what the
// object still holds in memory.
class ScsKassir : public FlowTest
{
protected:
    // The extra rows are set before the base set-up is called, so that they are in place when it
    // runs.
    static void SetUpTestSuite()
    {
        moreDdl() = QStringList {QString::fromUtf8(KassirRows)};
        FlowTest::SetUpTestSuite();
    }

    // Model and report classes and their named SQL texts are registered before the first object is
    // created; loading the rounding process further down already depends on that.
    void SetUp() override
    {
        FlowTest::SetUp();
        RegisterSalesModelClasses();
        RegisterSalesReportsClasses();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/model/sql/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/sql/"));
        // The current user and the two handlers below are reached through global functions and
        // outlive a single test, hence their reset in TearDown.
        ConstantsCurrentUserID() = id(77);
        SetNdeCurrencyID(session, id(Byn));
        SetBaseCurrencyID(session, id(Usd));
        std::unique_ptr<TpdProcessIn> round(
            static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, session, id(ProcRound))));
        SetScsRoundProcess(session, round.get());
        // Message boxes are collected in shown, because a refused closing may answer false and put
        // its reason there without raising. Questions are answered with yes. The lambda captures
        // the fixture, so the old handler has to be back before the fixture is destroyed.
        m_oldInfo = SetShowInfoHandler([this](const QString &t) { shown << t; });
        m_oldAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    }

    // Undoes the global changes of SetUp first and lets the base class finish last.
    void TearDown() override
    {
        SetShowInfoHandler(m_oldInfo);
        SetAskYesNoHandler(m_oldAsk);
        ConstantsCurrentUserID() = TObjectID();
        FlowTest::TearDown();
    }

public:
    // A statement on the test's session, for the cases' set-up steps.
    void sql(const QString &text) { exec(text); }
    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    static TDateTime day(int d, int m, int y) { return TDateTime::fromDate(QDate(y, m, d)); }
    // The argument is whatever follows "from": a table name, optionally with its own where clause.
    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }
    double number(const QString &sql) { return value(sql).toDouble(); }

    // Empties the tables most cases write to, the session's caches and the collected messages, so
    // that several table-driven cases can run in one test. The slip, bank document and currency
    // setting tables are not in the list; cases that use them delete the rows themselves or take
    // other ids.
    void clear()
    {
        // Dependent rows go first: account and certificate lines before payments and certificates,
        // payments before sales, sales and cash rows before the reports. Another order could fail
        // on a reference.
        for (const char *table : {"scs_sp_account_line", "scs_sp_spravka_line", "scs_sp_spravka", "scs_pay", "scs_sale",
                                  "scs_money_kassir", "scs_money_kassa_book", "scs_report_to_airline"})
            exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        session->ClearCaches();
        shown.clear();
    }

    // Writes a report of one March 2024 day, with the same begin and end date. In these cases
    // status 1 is a report still open and 2 a closed one.
    void addReport(qint64 reportId, qint64 mol, int d, int status, const char *owner = "KASSIR")
    {
        // The day is padded to two digits, so day 9 gives '2024-03-09'.
        const QString date = QStringLiteral("'2024-03-") + QString::number(d).rightJustified(2, QLatin1Char('0'))
            + QStringLiteral("'");
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, dat_begin, "
                            "dat_end, status, flow_process_in_id, kol_bso, in_report, owner, num) VALUES (")
             + idText(reportId) + QStringLiteral(", 9301, 9401, ") + idText(mol) + QStringLiteral(", ") + date
             + QStringLiteral(", ") + date + QStringLiteral(", ") + QString::number(status) + QStringLiteral(", 9503, 0, 0, ")
             + text(owner) + QStringLiteral(", ") + idText(reportId - 9690) + QStringLiteral(")"));
    }

    // A sale of the cashier report: blank number (0 none), date text, payment currency (0
    // none), operation, process, total, ticket status.
    void addSale(qint64 saleId, double num, const char *dat = "2024-03-11", qint64 curFare = Usd, qint64 op = OpSale,
                 qint64 process = ProcSale, double total = 0, int ticketStatus = 4, qint64 report = Report)
    {
        // The blank number is a double written with no decimals, so 5550001234 reaches the SQL in
        // full and not in exponent form; it would not fit a 32-bit integer.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, "
                            "psum_total, ticket_status, owner, scs_report_to_kassir_id, kod_avia, org_id) VALUES (")
             + idText(saleId) + QStringLiteral(", ") + QString::number(num, 'f', 0) + QStringLiteral(", ") + text(dat)
             + QStringLiteral(", ") + (curFare ? idText(curFare) : QStringLiteral("NULL")) + QStringLiteral(", ")
             + idText(op) + QStringLiteral(", ") + idText(process) + QStringLiteral(", ") + QString::number(total, 'f', 2)
             + QStringLiteral(", ") + QString::number(ticketStatus) + QStringLiteral(", 'KASSIR', ") + idText(report)
             + QStringLiteral(", '555', 9301)"));
    }

    // A null addNum is stored as NULL, which the closing tells apart from a text with wrong
    // characters. A numCheck of 0 stands for a payment without a printed check.
    void addPay(qint64 payId, qint64 saleId, qint64 type, qint64 currency, double psum, const char *addNum = nullptr,
                int numCheck = 0)
    {
        exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, add_num, "
                            "num_check) VALUES (")
             + idText(payId) + QStringLiteral(", ") + idText(saleId) + QStringLiteral(", ") + idText(type)
             + QStringLiteral(", ") + idText(currency) + QStringLiteral(", ") + QString::number(psum, 'f', 2)
             + QStringLiteral(", ") + text(addNum) + QStringLiteral(", ") + QString::number(numCheck) + QStringLiteral(")"));
    }

    // A cash row: report (0 none), sheet (0 none), cashier, currency, opening, inflow, outflow,
    // closing, national closing.
    void addRow(qint64 rowId, qint64 report, qint64 sheet, qint64 mol, qint64 currency, double in, double oborotIn,
                double oborotOut, double out, double ndeOut = 0)
    {
        // The sums are written with six decimals so that a value such as 999.123456 is stored
        // digit for digit. The closing sum is taken from the caller and not computed, which allows
        // rows whose sums do not add up.
        exec(QStringLiteral("INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, "
                            "scs_money_kassa_book_id, mol_id, currency_id, psum_curr_in, psum_curr_oborot_in, "
                            "psum_curr_oborot_out, psum_curr_out, psum_nde_out) VALUES (")
             + idText(rowId) + QStringLiteral(", ") + (report ? idText(report) : QStringLiteral("NULL")) + QStringLiteral(", ")
             + (sheet ? idText(sheet) : QStringLiteral("NULL")) + QStringLiteral(", ") + idText(mol) + QStringLiteral(", ")
             + idText(currency) + QStringLiteral(", ") + QString::number(in, 'f', 6) + QStringLiteral(", ")
             + QString::number(oborotIn, 'f', 6) + QStringLiteral(", ") + QString::number(oborotOut, 'f', 6)
             + QStringLiteral(", ") + QString::number(out, 'f', 6) + QStringLiteral(", ") + QString::number(ndeOut, 'f', 6)
             + QStringLiteral(")"));
    }

    // The sheet belongs to the cash-book process 9504. As with reports, the cases use status 1 for
    // an open sheet and 2 for a closed one.
    void addSheet(qint64 sheetId, qint64 currency, int d, int status, double num = 1)
    {
        exec(QStringLiteral("INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, "
                            "flow_process_in_id) VALUES (")
             + idText(sheetId) + QStringLiteral(", ") + idText(currency) + QStringLiteral(", '2024-03-")
             + QString::number(d).rightJustified(2, QLatin1Char('0')) + QStringLiteral("', ") + QString::number(status)
             + QStringLiteral(", ") + QString::number(num, 'f', 0) + QStringLiteral(", 9504)"));
    }

    // The settings of the ordinary printout: BYN, USD, EUR, RUB and PLN.
    void fiveCurrencies()
    {
        // The table is emptied here because clear() leaves it alone. Setting ids are the currency
        // id plus 100, for example 9703 for BYN; they live in their own table, so meeting a report
        // id such as 9701 does no harm.
        exec(QStringLiteral("DELETE FROM scs_report_kassir_currency"));
        for (const qint64 c : {Byn, Usd, Eur, Rub, Pln})
            exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, "
                                "type_report) VALUES (")
                 + idText(c + 100) + QStringLiteral(", ") + idText(c) + QStringLiteral(", 0)"));
    }

    // A credit-card slip of 100 USD with all of it open, and its debt-control record.
    void addSlip(qint64 moneyControl, qint64 slip)
    {
        // The control record is inserted before the slip that refers to it.
        exec(QStringLiteral("INSERT INTO money_control (money_control_id, currency_id) VALUES (") + idText(moneyControl)
             + QStringLiteral(", 9601)"));
        exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, money_control_id, psum_curr, "
                            "psum_ost_curr, currency_id) VALUES (")
             + idText(slip) + QStringLiteral(", ") + idText(moneyControl) + QStringLiteral(", 100, 100, 9601)"));
    }

    // The type argument picks the class the stored row is read as, so the same report id can be
    // opened as a cashier report, an agent's report or, for another table, a cash-book sheet. The
    // caller owns the object.
    template<typename T = TpdScsReportKassir>
    std::unique_ptr<T> load(qint64 whole)
    {
        // Without this the session could answer with an object read before the case changed the
        // row by SQL.
        session->ClearCaches();
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(whole))));
    }

    // Reads the status from the table and not from a loaded object, so a status changed in memory
    // but not stored is noticed.
    int status(qint64 reportId)
    {
        return value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = ")
                     + idText(reportId))
            .toInt();
    }

    // Texts of the message boxes since the last clear(), oldest first.
    QStringList shown;

private:
    // The handlers found at SetUp, kept for TearDown.
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
};

// --- closing -------------------------------------------------------------------------------------

TEST_F(ScsKassir, ClosingChecksEverySaleAndRefusesAsAWhole)
{
    // The cases share one report that would close: a ticket with a cash payment and a second sale
    // without a blank or currency. The setUp of a case then bends one thing, so a refusal can come
    // from that change alone.
    struct Case {
        const char *what;
        std::function<void(ScsKassir *)> setUp;
        bool closes;
        QString refusal; // raised text, or the error box's text when the close answers false
    };
    const QString ticket = QStringLiteral("5550001234");
    // A time of 23:59 on the report's own day is enough for the date refusal. For EX payments
    // blanks around the digits are tolerated, while a letter and a missing number are refused with
    // different texts.
    const Case cases[] = {
        {"a plain sale", [](ScsKassir *) {}, true, QString()},
        {"a sale dated 23:59 of the day",
         [](ScsKassir *t) { t->sql(QStringLiteral("UPDATE scs_sale SET dat = '2024-03-11 23:59:00'")); }, false,
         QStringLiteral("Билет №5550001234 имеет дату отличную от даты отчета. Проверьте данные.")},
        {"EX with 123 between blanks", [](ScsKassir *t) { t->addPay(9951, Sale, PayEx, Usd, 10, " 123 "); }, true, QString()},
        {"EX with a letter", [](ScsKassir *t) { t->addPay(9951, Sale, PayEx, Usd, 10, "12a"); }, false,
         QStringLiteral("Доп. информация не может содержать символов. Ошибка в в билете 5550001234 с типом EX.")},
        {"EX without a number", [](ScsKassir *t) { t->addPay(9951, Sale, PayEx, Usd, 10); }, false,
         QStringLiteral("Не заполнена доп. информация для типа EX в билете 5550001234")},
        {"the first of two invoice payments has a line",
         [](ScsKassir *t) {
             // An account line on one of the two invoice payments is enough for the ticket to
             // count as tied to an invoice; here it is the payment with the lower id.
             t->addPay(9951, Sale, PayIn, Usd, 10);
             t->addPay(9952, Sale, PayIn, Usd, 10);
             t->sql(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_pay_id) VALUES (9961, 9951)"));
         },
         true, QString()},
        {"the second of two invoice payments has a line",
         [](ScsKassir *t) {
             // The counterpart of the case before: the first payment has no line, so the check
             // must go on to the second one before it may refuse.
             t->addPay(9951, Sale, PayIn, Usd, 10);
             t->addPay(9952, Sale, PayIn, Usd, 10);
             t->sql(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_pay_id) VALUES (9961, 9952)"));
         },
         true, QString()},
        {"neither invoice payment has a line",
         [](ScsKassir *t) {
             // With no account line on either payment the refusal is due, and it names the ticket
             // once and not per payment.
             t->addPay(9951, Sale, PayIn, Usd, 10);
             t->addPay(9952, Sale, PayIn, Usd, 10);
         },
         false, QStringLiteral("Ошибка закрытия отчета. Билет 5550001234 не подвязан к счету")},
        {"an EX after the settling payment is not checked",
         [](ScsKassir *t) {
             // The account line on 9951 settles the ticket. The additional information "12a" on
             // 9952 would be refused by itself, as an earlier case shows, but here the closing is
             // expected to pass.
             t->addPay(9951, Sale, PayIn, Usd, 10);
             t->sql(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_pay_id) VALUES (9961, 9951)"));
             t->addPay(9952, Sale, PayEx, Usd, 10, "12a");
         },
         true, QString()},
        {"a sale only loaded", [](ScsKassir *t) { t->sql(QStringLiteral("UPDATE scs_sale SET ticket_status = 1")); }, false,
         QStringLiteral("Не все билеты включены в отчёт!")},
        {"an earlier imported report of the cashier", [](ScsKassir *t) { t->addReport(Previous, Mol, 10, 5); }, false,
         QStringLiteral("Существует незакрытый отчет с датой меньше, чем у данного.")},
    };
    // The cases run in one test on the same ids, so each round starts with clear().
    for (const Case &c : cases) {
        clear();
        addReport(Report, Mol, 11, 1);
        addSale(Sale, 5550001234);
        addPay(9950, Sale, PayCa, Usd, 100);
        // A sale without a payment currency: the base currency and a zero total once closed.
        addSale(9902, 0, "2024-03-11", 0, OpSale, ProcSale, 50);
        c.setUp(this);
        // The report is loaded after the case's set-up, otherwise it would not see the changed
        // rows.
        std::unique_ptr<TpdScsReportKassir> r(load(Report));
        bool closed = false;
        // When the closing raises, the assignment does not happen and closed keeps its false,
        // which is the answer the table expects for refused cases.
        const QString raised = failure([&] { closed = r->CloseDoc(); });
        EXPECT_EQ(closed, c.closes) << c.what;
        // A refusal must leave the stored status at 1, whatever was done before the check failed.
        EXPECT_EQ(status(Report), c.closes ? 2 : 1) << c.what;
        // A reason arrives either as an exception or in the message box. value(0) gives an empty
        // string for an empty list, so a successful closing compares equal to the empty refusal of
        // its case.
        const QString refusal = raised.isEmpty() ? shown.value(0) : raised;
        EXPECT_EQ(refusal, c.refusal) << c.what;
        // NULL is read as 0 here. On a refusal this sale must still have no currency and its total
        // of 50: a closing that prepared it and then stopped at the other ticket may not leave
        // half of its work behind.
        EXPECT_EQ(value(QStringLiteral("select coalesce(cur_fare_id, 0) from scs_sale where scs_sale_id = 9902")).toInt(),
                  c.closes ? Usd : 0)
            << c.what;
        EXPECT_EQ(number(QStringLiteral("select psum_total from scs_sale where scs_sale_id = 9902")), c.closes ? 0 : 50)
            << c.what;
        // The report has two sales but one blank: 9901 carries a number, while 9902 has number 0
        // and is not counted.
        if (c.closes)
            EXPECT_EQ(value(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9701"))
                          .toInt(),
                      1)
                << c.what;
    }
    (void)ticket;
}

// --- reopening and deleting ------------------------------------------------------------------------

TEST_F(ScsKassir, ReopeningIsRefusedOnceTheReportIsTakenFurther)
{
    // Starts from a closed report and checks the two ways it can be taken further: through its
    // sales or through its cash rows.
    struct Case {
        const char *what;
        std::function<void(ScsKassir *)> setUp;
        QString refusal;
    };
    const Case cases[] = {
        {"nothing took it", [](ScsKassir *) {}, QString()},
        {"in an airline report",
         [](ScsKassir *t) {
             // The airline report lives in the same table as the cashier reports and needs just an
             // id and a status here. The update has no where clause because 9901 is the single
             // sale at this point.
             t->sql(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, status) VALUES (9702, 2)"));
             t->sql(QStringLiteral("UPDATE scs_sale SET scs_report_to_airline_id = 9702"));
         },
         QStringLiteral("Возобновление невозможно. Отчёт включён в отчёт бухгалтера.")},
        {"a cash row on a cash-book sheet",
         [](ScsKassir *t) {
             // The row names both the report and the sheet, and that double link is what blocks
             // the reopening.
             t->addSheet(9801, Usd, 11, 1);
             t->addRow(9851, Report, 9801, Mol, Usd, 0, 100, 0, 100);
         },
         QStringLiteral("Возобновление работы невозможно. Сформирована кассовая книга")},
    };
    for (const Case &c : cases) {
        clear();
        // The status must be 2 to begin with, so that an unchanged 2 after a refusal and a 1 after
        // success can be told apart.
        addReport(Report, Mol, 11, 2);
        addSale(Sale, 5550001234);
        c.setUp(this);
        std::unique_ptr<TpdScsReportKassir> r(load(Report));
        EXPECT_EQ(failure([&] { r->OpenDoc(); }), c.refusal) << c.what;
        // An allowed reopening is checked in the table as well: the report has to be back at 1.
        EXPECT_EQ(status(Report), c.refusal.isEmpty() ? 1 : 2) << c.what;
    }
}

// A report that may not be deleted has to survive whole. There is one row in each of four tables,
// so a count of 1 or 0 per table tells whether the deletion was undone or carried out completely.
TEST_F(ScsKassir, ARefusedDeletionKeepsTheRowsTheSalesAndTheReport)
{
    struct Case {
        const char *what;
        std::function<void(ScsKassir *)> setUp;
        QString refusal;
    };
    const Case cases[] = {
        {"a refund certificate of the ticket",
         [](ScsKassir *t) {
             // This certificate line points at the sale through scs_sale_bso_id. The number and
             // date of the certificate appear in the refusal, the date turned from 2024-03-05 into
             // 05.03.2024.
             t->sql(QStringLiteral("INSERT INTO scs_sp_spravka (scs_sp_spravka_id, num, dat, status) VALUES (9971, 12, '2024-03-05', 1)"));
             t->sql(QStringLiteral("INSERT INTO scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sp_spravka_id, scs_sale_bso_id) "
                                    "VALUES (9972, 9971, 9901)"));
         },
         QStringLiteral("Нельзя удалить. Существует справка на возврат № 12 от 05.03.2024")},
        {"a refund certificate of the receipt",
         [](ScsKassir *t) {
             // The same sale is reached through the other column, scs_sale_kvit_id. A check
             // looking at one column alone would pass one of these two cases and fail the other.
             t->sql(QStringLiteral("INSERT INTO scs_sp_spravka (scs_sp_spravka_id, num, dat, status) VALUES (9971, 13, '2024-03-06', 1)"));
             t->sql(QStringLiteral("INSERT INTO scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sp_spravka_id, scs_sale_kvit_id) "
                                    "VALUES (9972, 9971, 9901)"));
         },
         QStringLiteral("Нельзя удалить. Существует справка на возврат № 13 от 06.03.2024")},
        // The cash rows are deleted before this check: the refusal must bring them back.
        {"a printed check", [](ScsKassir *t) { t->sql(QStringLiteral("UPDATE scs_pay SET num_check = 7")); },
         QStringLiteral("Невозможно удалить, по билетам напечатаны чеки!")},
        {"nothing holds it", [](ScsKassir *) {}, QString()},
    };
    for (const Case &c : cases) {
        clear();
        addReport(Report, Mol, 11, 1);
        addSale(Sale, 5550001234);
        addPay(9950, Sale, PayCa, Usd, 100);
        addRow(9851, Report, 0, Mol, Usd, 0, 100, 0, 100);
        c.setUp(this);
        // Committing the set-up separates it from the deletion; undoing a refused deletion then
        // cannot take the set-up rows away with it.
        session->Commit();
        std::unique_ptr<TpdScsReportKassir> r(load(Report));
        EXPECT_EQ(failure([&] { r->Delete(); }), c.refusal) << c.what;
        // A second commit makes the outcome final before counting. If a refusal had left some rows
        // deleted in the open transaction, the counts below would show it.
        session->Commit();
        // One row per table is kept after a refusal and none after a deletion that went through.
        const int kept = c.refusal.isEmpty() ? 0 : 1;
        EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), kept) << c.what;
        EXPECT_EQ(rows(QStringLiteral("scs_sale")), kept) << c.what;
        EXPECT_EQ(rows(QStringLiteral("scs_pay")), kept) << c.what;
        EXPECT_EQ(rows(QStringLiteral("scs_report_to_airline")), kept) << c.what;
    }
}

// --- the cash rows ---------------------------------------------------------------------------------

TEST_F(ScsKassir, TheRowSettersRoundAndKeepTheClosingSums)
{
    clear();
    // The outflow may come with either sign and lowers the closing sum by its size: 100 + 20 - 50
    // = 70 for both -50 and 50. The setter itself keeps the sign it was given.
    for (const double outflow : {-50.0, 50.0}) {
        TpdScsMoneyKassir row(session);
        row.SetCurrencyId(id(Usd));
        row.SetPSumCurrIn(100);
        row.SetPSumCurrOborotIn(20);
        row.SetPSumCurrOborotOut(outflow);
        EXPECT_EQ(row.PSumCurrOborotOut(), outflow);
        EXPECT_DOUBLE_EQ(row.PSumCurrOut(), 70) << outflow;
        // The national sums follow the same rule independently of the currency sums: 250 + 50 -
        // 125 = 175.
        row.SetPSumNdeIn(250);
        row.SetPSumNdeOborotIn(50);
        row.SetPSumNdeOborotOut(outflow * 2.5);
        EXPECT_DOUBLE_EQ(row.PSumNdeOut(), 175) << outflow;
    }
    TpdScsMoneyKassir row(session);
    row.SetCurrencyId(id(Usd));
    // The sums are rounded to the currency's two places, with the half going up: 10.005 becomes
    // 10.01. The closing sum follows at once, since opening and outflow are still zero.
    row.SetPSumCurrOborotIn(10.005);
    EXPECT_DOUBLE_EQ(row.PSumCurrOborotIn(), 10.01);
    EXPECT_DOUBLE_EQ(row.PSumCurrOut(), 10.01);
    // A closing sum set directly is rounded and kept, although inflow alone would give 10.01.
    row.SetPSumCurrOut(3.333);
    EXPECT_DOUBLE_EQ(row.PSumCurrOut(), 3.33);
    // The rate difference is kept to six places instead of the currency's two.
    row.SetPsumCourseRazn(1.2345678);
    EXPECT_DOUBLE_EQ(row.PsumCourseRazn(), 1.234568);
    // Loaded sums stay as stored, even when they do not add up.
    addReport(Report, Mol, 11, 1);
    // Opening, inflow and outflow would give 60.005, far from the stored 999.123456. If loading
    // went through the rounding setters, both this sum and the inflow of 10.005 would change.
    addRow(9851, Report, 0, Mol, Usd, 100, 10.005, 50, 999.123456);
    std::unique_ptr<TpdScsMoneyKassirList> rows(TpdScsMoneyKassirList::CreateByReport(session, id(Report)));
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_DOUBLE_EQ(rows->GetItem(0)->PSumCurrOborotIn(), 10.005);
    EXPECT_DOUBLE_EQ(rows->GetItem(0)->PSumCurrOut(), 999.123456);
    // Reading a row must not mark it as changed, or merely opening a report could rewrite old
    // sums.
    EXPECT_FALSE(rows->GetItem(0)->Modified());
    // The name comes from the people row and the number from the employes row that share the
    // cashier's id.
    EXPECT_EQ(rows->GetItem(0)->MolName(), QStringLiteral("Кассирова Анна"));
    EXPECT_EQ(rows->GetItem(0)->MolNum(), QStringLiteral("301"));
}

TEST_F(ScsKassir, TheTurnoverComesFromTheCashOfTheSales)
{
    // The same sales are counted by two report classes, and the expected sums differ only in
    // whether the payments for tickets take part.
    struct Case {
        const char *what;
        bool agent;
        double in, out;
    };
    // Opening 100 USD; a cash sale of 120, a cash refund of 30, a card sale of 50, and a
    // rounding sale without a blank of -0.40 paid in cash.
    const Case cases[] = {
        {"the cashier report", false, 120, 30.40},
        {"the agent variant leaves out the ticket payments", true, 0, 0.40},
    };
    for (const Case &c : cases) {
        clear();
        addReport(Report, Mol, 11, 1);
        // The turnover of 7 and 3 is left over on purpose: 100 + 7 - 3 = 104. A recount has to
        // replace these figures; adding to them would give an inflow of 127.
        addRow(9851, Report, 0, Mol, Usd, 100, 7, 3, 104);
        addRow(9852, Report, 0, Mol, Eur, 5, 1, 0, 6);
        addSale(9901, 5550001234);
        addPay(9951, 9901, PayCa, Usd, 120);
        // A refund is stored with a positive payment. It is the operation that sends the 30 to the
        // outflow.
        addSale(9902, 5550001235, "2024-03-11", Usd, OpRefund);
        addPay(9952, 9902, PayCa, Usd, 30);
        addSale(9903, 5550001236);
        addPay(9953, 9903, PayCc, Usd, 50);
        // The rounding sale is an ordinary sale by its operation but has a negative payment, so
        // its 0.40 goes to the outflow: 30 + 0.40 = 30.40. Having no ticket blank, it is what
        // remains for the agent's variant.
        addSale(9904, 0, "2024-03-11", Usd, OpSale, ProcRound, -0.40);
        addPay(9954, 9904, PayCa, Usd, -0.40);
        // Both variants are held through their common base class, so the call below goes through
        // the same interface for each.
        std::unique_ptr<TpdScsReportKassirBase> r;
        if (c.agent)
            r.reset(load<TpdScsVantelReportKassir>(Report).release());
        else
            r.reset(load<TpdScsReportKassir>(Report).release());
        r->CalcCashTurnover();
        const QString usd = QStringLiteral(" from scs_money_kassir where scs_money_kassir_id = 9851");
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_oborot_in") + usd), c.in) << c.what;
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_oborot_out") + usd), c.out) << c.what;
        // Closing is opening plus inflow less outflow: 100 + 120 - 30.40 = 189.60 for the cashier,
        // 100 + 0 - 0.40 = 99.60 for the agent.
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_out") + usd), 100 + c.in - c.out) << c.what;
        // A row that received nothing: no turnover, closing = opening.
        const QString eur = QStringLiteral(" from scs_money_kassir where scs_money_kassir_id = 9852");
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_oborot_in + psum_curr_oborot_out") + eur), 0) << c.what;
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_out") + eur), 5) << c.what;
        // The recount works on the rows already there: it neither adds one nor drops the EUR row
        // that received nothing.
        EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), 2) << c.what;
    }
}

TEST_F(ScsKassir, TheOpeningBalancesComeFromThePreviousReport)
{
    // The previous report closed with 70 USD and 0 EUR, while the current one holds a RUB row that
    // has no counterpart there. This shows both what is taken over and what is cleared away.
    clear();
    addReport(Previous, Mol, 10, 2);
    addRow(9851, Previous, 0, Mol, Usd, 50, 20, 0, 70);
    addRow(9852, Previous, 0, Mol, Eur, 10, 0, 10, 0);
    addReport(Report, Mol, 11, 1);
    addRow(9853, Report, 0, Mol, Rub, 1, 1, 1, 1);
    std::unique_ptr<TpdScsReportKassir> r(load(Report));
    r->FillOpeningBalances();
    // Two rows are left: USD and EUR from the previous report. The RUB row is gone, and the EUR
    // row is taken over although its closing sum is zero.
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir where scs_report_to_airline_id = 9701")), 2);
    const QString of = QStringLiteral(" from scs_money_kassir where scs_report_to_airline_id = 9701 and currency_id = ");
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_in") + of + idText(Usd)), 70);
    // With no turnover yet, the closing sum of a fresh row equals its opening sum.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_out") + of + idText(Usd)), 70);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_in") + of + idText(Eur)), 0);
    EXPECT_EQ(value(QStringLiteral("select mol_id") + of + idText(Usd)).toInt(), Mol);
    // The cashier's first report keeps no rows.
    exec(QStringLiteral("DELETE FROM scs_money_kassir WHERE scs_report_to_airline_id = 9700"));
    // Giving the earlier report to another cashier leaves Mol without a predecessor. The rows
    // filled in a moment ago must then disappear instead of keeping balances from a report that is
    // not his.
    exec(QStringLiteral("UPDATE scs_report_to_airline SET mol_id = 9572 WHERE scs_report_to_airline_id = 9700"));
    // The temporary object lives to the end of this statement, long enough for the call.
    load(Report)->FillOpeningBalances();
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), 0);
}

TEST_F(ScsKassir, ARecountOfABookedReportIsRefusedAndChangesNothing)
{
    // The data is chosen so that either recount would be visible if it ran: the previous closing
    // of 70 differs from the opening of 10, and the cash sale of 120 differs from the turnover of
    // 5.
    clear();
    addReport(Previous, Mol, 10, 2);
    addRow(9851, Previous, 0, Mol, Usd, 0, 0, 0, 70);
    addReport(Report, Mol, 11, 2);
    addSheet(9801, Usd, 11, 1);
    addRow(9852, Report, 9801, Mol, Usd, 10, 5, 0, 15);
    addSale(Sale, 5550001234);
    addPay(9951, Sale, PayCa, Usd, 120);
    // A text of the whole table is compared and not single sums, so that added or removed rows
    // would show as well.
    const QString before = rowsText({QStringLiteral("scs_money_kassir")});
    const QString text = QStringLiteral("Пересчет невозможен. Сформирована кассовая книга");
    EXPECT_EQ(failure([&] { load(Report)->FillOpeningBalances(); }), text);
    EXPECT_EQ(rowsText({QStringLiteral("scs_money_kassir")}), before);
    EXPECT_EQ(failure([&] { load(Report)->CalcCashTurnover(); }), text);
    EXPECT_EQ(rowsText({QStringLiteral("scs_money_kassir")}), before);
}

// --- queries of the cashier mapper ---------------------------------------------------------------

TEST_F(ScsKassir, TheCashierQueriesFindTheReportsOfOneCashier)
{
    // Three reports belong to Mol, on the 9th, 10th and 11th, and one to Mol2 on the 11th, so a
    // query that overlooked the cashier or the day would have a wrong candidate to pick.
    clear();
    addReport(Previous, Mol, 10, 2);
    addReport(9699, Mol, 9, 2);
    addReport(Report, Mol, 11, 1);
    addReport(9702, Mol2, 11, 1);
    exec(QStringLiteral("UPDATE scs_report_to_airline SET fr_num = 'FR1' WHERE scs_report_to_airline_id in (9700, 9701)"));
    exec(QStringLiteral("UPDATE scs_report_to_airline SET fr_dat = '2024-03-10 20:00:00' WHERE scs_report_to_airline_id = 9700"));
    std::unique_ptr<TpdScsReportKassir> byDay(TpdScsReportKassir::CreateByMolDat(session, id(Mol), day(11, 3, 2024), TObjectID()));
    EXPECT_EQ(byDay->GetID(), id(Report));
    // The last argument is a report to leave out, used to ask whether another one exists for that
    // day. A search without a hit answers an object without an id, not a null pointer.
    std::unique_ptr<TpdScsReportKassir> other(TpdScsReportKassir::CreateByMolDat(session, id(Mol), day(11, 3, 2024), id(Report)));
    EXPECT_FALSE(other->HasID());
    // Both reports carry FR1, but 9700 has an fr_dat. The one without it is the expected answer.
    std::unique_ptr<TpdScsReportKassir> shift(TpdScsReportKassir::CreateByFrNum(session, QStringLiteral("FR1"), TObjectID()));
    EXPECT_EQ(shift->GetID(), id(Report));
    // Of the two earlier reports the nearest is taken: 9700 of the 10th and not 9699 of the 9th.
    std::unique_ptr<TpdScsReportKassir> prev(TpdScsReportKassir::CreatePrevious(session, day(11, 3, 2024), id(Report), id(Mol)));
    EXPECT_EQ(prev->GetID(), id(Previous));
    EXPECT_EQ(TpdScsReportKassirBase::CountBlanks(session, id(Report)), 0);
    // The cashier gives the report his sub-division.
    TpdScsReportKassir fresh(session);
    // This object is not stored; the setters alone have to fill the dependent fields.
    fresh.SetMolID(id(Mol2));
    EXPECT_EQ(fresh.PdrID(), id(Pdr));
    // A cashier report covers a single day, so setting its begin sets its end too.
    fresh.SetDatBegin(day(12, 3, 2024));
    EXPECT_EQ(fresh.DatEnd(), day(12, 3, 2024));
    EXPECT_TRUE(fresh.GetDescription().endsWith(QStringLiteral(", кассир Петров Пётр")));
    EXPECT_FALSE(IsReportFiscal(byDay.get()));
    EXPECT_FALSE(TpdScsReportKassirCargo(session).ExcludesTicketCash());
    EXPECT_TRUE(TpdScsReportKassirCargo(session).IsCargo());
    EXPECT_FALSE(TpdScsReportKassir(session).IsCargo());
    // The owner goes to the sales and the cash rows.
    addSale(Sale, 5550001234);
    addRow(9851, Report, 0, Mol, Usd, 0, 0, 0, 0);
    // The change is written to the dependent tables by this call itself; the object is not saved
    // here.
    byDay->AfterOwnerChange(QStringLiteral("NEWOWNER"));
    EXPECT_EQ(rows(QStringLiteral("scs_sale where owner = 'NEWOWNER'")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir where owner = 'NEWOWNER'")), 1);
}

// --- the printout ----------------------------------------------------------------------------------

TEST_F(ScsKassir, ThePrintoutRowsGroupThePaymentsInFiveCurrencies)
{
    clear();
    // Five settings with type_report 0, and then a sixth for GBP with type 1. The sixth must not
    // count towards the five, or the printout would refuse to run.
    fiveCurrencies();
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) "
                        "VALUES (9799, 9606, 1)"));
    addReport(Report, Mol, 11, 1);
    addRow(9851, Report, 0, Mol, Usd, 100, 0, 0, 100);
    addRow(9852, Report, 0, Mol, Eur, 7, 0, 0, 7);
    addSale(9901, 5550001234);
    // Two cash payments of the same ticket make one row of 50 + 20 = 70 with a ticket count of 1.
    addPay(9951, 9901, PayCa, Usd, 50);
    addPay(9952, 9901, PayCa, Usd, 20);
    addSale(9902, 5550001235);
    addPay(9953, 9902, PayCc, Eur, 30);
    // GBP has no column in this printout. The payment must add neither its 999 to a sum nor its
    // ticket to the count of the cash row.
    addPay(9954, 9902, PayCa, Gbp, 999);
    std::unique_ptr<TpdMoneyKassirRepDoc> doc(TpdMoneyKassirRepDoc::CreateForReport(session, id(Report)));
    // The currencies in the order of the settings query (by code).
    EXPECT_EQ((QStringList {doc->Cur1(), doc->Cur2(), doc->Cur3(), doc->Cur4(), doc->Cur5()}),
              (QStringList {QStringLiteral("BYN"), QStringLiteral("EUR"), QStringLiteral("PLN"), QStringLiteral("RUB"),
                            QStringLiteral("USD")}));
    TpdMoneyKassirRepList *list = doc->GetRows();
    // The three rows are the opening balance, the cash sales and the card sales; the GBP payment
    // opens no row of its own.
    ASSERT_EQ(list->Count(), 3);
    struct Row {
        QString caption, into, nal, kol;
        double eur, usd;
    };
    // Sums are given for the EUR and USD columns alone. The opening row shows "x" in place of a
    // ticket count, and the blank at the start of its caption is part of the text.
    const Row expected[] = {
        {QStringLiteral(" Остаток на начало дня"), QStringLiteral("ПРИХОД"), QStringLiteral("1. НАЛИЧНЫЕ РАСЧЁТЫ"),
         QStringLiteral("x"), 7, 100},
        {QStringLiteral("Продажа билетов"), QStringLiteral("ПРИХОД"), QStringLiteral("1. НАЛИЧНЫЕ РАСЧЁТЫ"),
         QStringLiteral("1"), 0, 70},
        {QStringLiteral("Продажа билетов"), QStringLiteral("ПРИХОД"), QStringLiteral("3. КРЕДИТНЫЕ КАРТЫ"),
         QStringLiteral("1"), 30, 0},
    };
    for (int i = 0; i < 3; ++i) {
        TpdMoneyKassirRep *row = list->GetItem(i);
        EXPECT_EQ(row->Caption(), expected[i].caption) << i;
        EXPECT_EQ(row->Into(), expected[i].into) << i;
        EXPECT_EQ(row->Nal(), expected[i].nal) << i;
        EXPECT_EQ(row->Kol(), expected[i].kol) << i;
        // By the order of the codes checked above, EUR is the second column and USD the fifth.
        EXPECT_DOUBLE_EQ(row->PSum2(), expected[i].eur) << i;
        EXPECT_DOUBLE_EQ(row->PSum5(), expected[i].usd) << i;
        // BYN, PLN and RUB received nothing, so a sum put into the wrong column would be caught
        // here.
        EXPECT_DOUBLE_EQ(row->PSum1() + row->PSum3() + row->PSum4(), 0) << i;
    }
    // Four currencies (or six) stop the printout.
    exec(QStringLiteral("DELETE FROM scs_report_kassir_currency WHERE currency_id = 9605"));
    // With PLN removed four settings remain. The delete frees the document should the call
    // unexpectedly succeed.
    EXPECT_EQ(failure([&] { delete TpdMoneyKassirRepDoc::CreateForReport(session, id(Report)); }),
              QStringLiteral("В настройках должно быть 5 валюты."));
    // A setting without a type counts like one of type 0. Together with PLN put back there are now
    // six, so this refusal also proves that GBP was counted; otherwise the number would be five.
    exec(QStringLiteral("UPDATE scs_report_kassir_currency SET type_report = NULL WHERE currency_id = 9606"));
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) "
                        "VALUES (9798, 9605, 0)"));
    EXPECT_EQ(failure([&] { delete TpdMoneyKassirRepDoc::CreateForReport(session, id(Report)); }),
              QStringLiteral("В настройках должно быть 5 валюты."));
}

// The three settings share the currency USD and differ in what else they name: the sub-division,
// the process with the sub-division, or the process alone. The searches have to tell them apart.
TEST_F(ScsKassir, TheCurrencySettingsAreFoundBySubDivisionAndProcess)
{
    exec(QStringLiteral("DELETE FROM scs_report_kassir_currency"));
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, pdr_sr_id, type_report) "
                        "VALUES (9781, 9601, 9401, 0)"));
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, flow_process_in_id, "
                        "pdr_sr_id) VALUES (9782, 9601, 9501, 9401)"));
    exec(QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, flow_process_in_id) "
                        "VALUES (9783, 9601, 9501)"));
    // Row 9782 has the same currency and sub-division but also a process. The search without a
    // process must not return it.
    std::unique_ptr<TpdScsReportKassirCurrency> byPdr(
        TpdScsReportKassirCurrency::CreateByCurrencyPdr(session, id(Usd), id(Pdr)));
    EXPECT_EQ(byPdr->GetID(), id(9781));
    std::unique_ptr<TpdScsReportKassirCurrency> none(
        TpdScsReportKassirCurrency::CreateByCurrencyPdr(session, id(Eur), id(Pdr)));
    EXPECT_FALSE(none->HasID());
    std::unique_ptr<TpdScsReportKassirCurrency> withPdr(
        TpdScsReportKassirCurrency::CreateBySetting(session, id(Usd), id(ProcSale), id(Pdr), TObjectID()));
    EXPECT_EQ(withPdr->GetID(), id(9782));
    // An empty sub-division asks for the setting that has none; it does not mean that the
    // sub-division is ignored, which would let 9782 match as well.
    std::unique_ptr<TpdScsReportKassirCurrency> bare(
        TpdScsReportKassirCurrency::CreateBySetting(session, id(Usd), id(ProcSale), TObjectID(), TObjectID()));
    EXPECT_EQ(bare->GetID(), id(9783));
    // The setting stores the id of its process; the name is looked up from there.
    EXPECT_EQ(bare->FlowProcessName(), QStringLiteral("Продажа билетов"));
}

// --- the statement by check ------------------------------------------------------------------------

TEST_F(ScsKassir, AStatementLineMovesTheRemainderOfItsSlip)
{
    // Follows the open remainder of a slip of 100 while a line is tied to it and released again.
    addSlip(9881, 9882);
    const QString rest = QStringLiteral("select psum_ost_curr from scs_sp_credit_check where scs_sp_credit_check_id = 9882");
    TpdScsMoneyDocCheckContract line(session);
    line.SetCurrencyID(id(Usd));
    // Choosing the slip also brings its debt-control record into the line, which the binding below
    // works on.
    line.SetCheckID(id(9882));
    EXPECT_EQ(line.MoneyControlId(), id(9881));
    line.SetPsumIn(40);
    line.SetPSumBankPercent(1.20);
    // What remains of the line is the incoming sum less the bank's fee: 40 - 1.20 = 38.80.
    EXPECT_DOUBLE_EQ(line.PSumOst(), 38.80);
    // Binding takes the full 40 off the slip, leaving 60. The fee does not reduce that amount,
    // otherwise 61.20 would remain.
    line.BindMoneyControl();
    EXPECT_DOUBLE_EQ(number(rest), 60);
    // The call is more than a question: besides answering true it gives the 40 back to the slip,
    // so calling it merely to look would change stored data.
    EXPECT_TRUE(line.CanOpenLine());
    EXPECT_DOUBLE_EQ(number(rest), 100);
    // Clearing the slip clears its debt-control record too, so that the line does not stay tied to
    // a slip it no longer names.
    line.SetCheckID(TObjectID());
    EXPECT_TRUE(line.MoneyControlId().isNull());
}

TEST_F(ScsKassir, AStoredStatementLineFindsItsSlipAgainAndStaysUnchanged)
{
    // The later queries select from the line table without a where clause, so it must hold just
    // the line saved here. The lines are deleted before their documents.
    exec(QStringLiteral("DELETE FROM fin_money_doc_contract"));
    exec(QStringLiteral("DELETE FROM fin_money_doc"));
    addSlip(9883, 9884);
    TObjectID docId;
    {
        // The document lives in its own block and is destroyed before the reading part, so nothing
        // of it can stand in for the stored data. Its id is carried out in docId.
        TpdScsMoneyDocCheck doc(session);
        doc.SetFlowProcessInID(id(ProcKassir));
        doc.SetStatus(1);
        doc.SetNum(4);
        doc.SetDat(day(11, 3, 2024));
        doc.SetCurrencyId(id(Usd));
        // The list is declared for the general contract line. The cast, with the check after it,
        // proves that this document's list creates check lines.
        auto *line = qobject_cast<TpdScsMoneyDocCheckContract *>(doc.MoneyDocContractList()->AddNew());
        ASSERT_NE(line, nullptr);
        line->SetCurrencyID(id(Usd));
        line->SetCheckID(id(9884));
        line->SetPsumIn(40);
        line->SetPSumBankPercent(1.20);
        doc.SetModified(true);
        doc.Save();
        docId = doc.GetID();
    }
    // The fee and the debt-control id are looked up in the table first, to separate a fault in
    // saving from one in reading.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select summa_bank_percent from fin_money_doc_contract")), 1.20);
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_money_doc_contract")).toInt(), 9883);
    // Without empty caches the next read might answer from what was just saved.
    session->ClearCaches();
    std::unique_ptr<TpdScsMoneyDocCheck> again(static_cast<TpdScsMoneyDocCheck *>(
        TPDObject::CreateById(&TpdScsMoneyDocCheck::staticMetaObject, session, docId)));
    // The lines are reached through LinesReady, called on the document before its list is used.
    TpdFinMoneyDocContractList *lines = again->LinesReady()->MoneyDocContractList();
    ASSERT_EQ(lines->Count(), 1);
    auto *line = qobject_cast<TpdScsMoneyDocCheckContract *>(lines->GetItem(0));
    ASSERT_NE(line, nullptr);
    // The slip has to be known again on a line that was read and not filled through SetCheckID.
    EXPECT_EQ(line->CheckID(), id(9884));
    EXPECT_DOUBLE_EQ(line->PSumBankPercent(), 1.20);
    // 40 in, 0 out, less the fee of 1.20.
    EXPECT_DOUBLE_EQ(line->PSumOst(), 38.80);
    // Finding the slip again while loading must not look like an edit by the user.
    EXPECT_FALSE(line->Modified());
}

// A report with nothing to check is closed like another one: the answer is true, the status 2 and
// the number of blanks 0.
TEST_F(ScsKassir, AReportWithoutSalesClosesWithNoBlanks)
{
    clear();
    addReport(Report, Mol, 11, 1);
    std::unique_ptr<TpdScsReportKassir> r(load(Report));
    EXPECT_TRUE(r->CloseDoc());
    EXPECT_EQ(status(Report), 2);
    EXPECT_EQ(value(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(),
              0);
}

TEST_F(ScsKassir, ARoundingSaleWithoutABlankIsNotCountedInThePrintout)
{
    clear();
    fiveCurrencies();
    addReport(Report, Mol, 11, 1);
    // Blank number 0 together with process 9502 makes this the rounding sale; total and payment
    // are both -0.40.
    addSale(9904, 0, "2024-03-11", Usd, OpSale, ProcRound, -0.40);
    addPay(9954, 9904, PayCa, Usd, -0.40);
    std::unique_ptr<TpdMoneyKassirRepDoc> doc(TpdMoneyKassirRepDoc::CreateForReport(session, id(Report)));
    TpdMoneyKassirRepList *list = doc->GetRows();
    ASSERT_EQ(list->Count(), 2);
    TpdMoneyKassirRep *round = nullptr;
    // The row is searched by its caption, so the case does not depend on the place of the row in
    // the list.
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->Caption() == QStringLiteral("Округление"))
            round = list->GetItem(i);
    ASSERT_NE(round, nullptr);
    // The sale has no blank, so the count column shows "x", the same mark the opening balance row
    // carries, and not "0" or "1".
    EXPECT_EQ(round->Kol(), QStringLiteral("x"));
    EXPECT_EQ(round->Nal(), QStringLiteral("1. НАЛИЧНЫЕ РАСЧЁТЫ"));
    // The sum of the payment without its sign, in the USD column (the fifth by code).
    EXPECT_DOUBLE_EQ(round->PSum5(), 0.40);
}

// --- the cash book ---------------------------------------------------------------------------------

class ScsKassaBook : public ScsKassir
{
protected:
    // Makes a sheet in memory that is not stored yet; the caller decides when to build and save
    // it.
    std::unique_ptr<TpdScsMoneyKassaBook> newSheet(qint64 currency, int d)
    {
        std::unique_ptr<TpdScsMoneyKassaBook> sheet(new TpdScsMoneyKassaBook(session));
        sheet->SetFlowProcessInID(id(ProcBook));
        sheet->SetProcessStatusID(id(1));
        // The number equals the current value 5 of the sequence KASSA_BOOK. The deletion case
        // relies on this when it expects the sequence to go back to 4.
        sheet->SetNum(5);
        sheet->SetDat(day(d, 3, 2024));
        // The course of the sheet is found for its currency and day, so both must be set before it
        // is asked for: USD on the 12th gives 2.5, EUR gives 2.6.
        sheet->SetCurrencyId(id(currency));
        return sheet;
    }

    // Answers the five national sums of a row in a fixed order: opening, inflow, outflow, closing,
    // rate difference. The expected lists below are written in the same order.
    QList<double> sumsOf(qint64 rowId)
    {
        QList<double> out;
        for (const char *c : {"psum_nde_in", "psum_nde_oborot_in", "psum_nde_oborot_out", "psum_nde_out", "psum_course_razn"})
            out << number(QStringLiteral("select ") + QString::fromLatin1(c)
                          + QStringLiteral(" from scs_money_kassir where scs_money_kassir_id = ") + idText(rowId));
        return out;
    }
};

TEST_F(ScsKassaBook, ASheetValuesItsRowsAndCarriesOverTheCashiersWithMoneyLeft)
{
    clear();
    // The previous sheet: Mol closed with 240 national, Mol2 had 100 (250 national) left, Mol3 0.
    addSheet(9801, Usd, 11, 2);
    // The 240 is the closing of 96 USD at 2.5. It differs from 100 x 2.5 = 250, the new report's
    // opening at the rate, and this difference is what the row must show later.
    addRow(9851, 0, 9801, Mol, Usd, 0, 0, 0, 96, 240);
    addRow(9852, 0, 9801, Mol2, Usd, 0, 0, 0, 100, 250);
    addRow(9853, 0, 9801, Mol3, Usd, 0, 0, 0, 0, 0);
    addReport(Report, Mol, 12, 2);
    // The row belongs to the closed report of the 12th and has no sheet yet; that is the state in
    // which a sheet can take it.
    addRow(9854, Report, 0, Mol, Usd, 100, 40, 30, 110);
    std::unique_ptr<TpdScsMoneyKassaBook> sheet(newSheet(Usd, 12));
    EXPECT_DOUBLE_EQ(sheet->Course(), 2.5);
    sheet->Build();
    sheet->Save();
    // The opening 240 comes from the previous sheet and is not recomputed. The rest is valued at
    // 2.5: inflow 40 gives 100, outflow 30 gives 75, closing 110 gives 275. The rate difference is
    // 275 - (240 + 100 - 75) = 10.
    EXPECT_EQ(sumsOf(9854), (QList<double> {240, 100, 75, 275, 10}));
    EXPECT_EQ(value(QStringLiteral("select scs_money_kassa_book_id from scs_money_kassir where scs_money_kassir_id = 9854")).toInt(),
              sheet->GetID().toInt());
    // Mol2 carried over at 2.5: 100, 100, 250, 250, 0; Mol3 with nothing left is not.
    const QString carried = QStringLiteral("scs_money_kassir where scs_report_to_airline_id is null and scs_money_kassa_book_id = ")
        + IDToStr(sheet->GetID());
    EXPECT_EQ(rows(carried), 1);
    EXPECT_EQ(value(QStringLiteral("select mol_id from ") + carried).toInt(), Mol2);
    // The sheet's totals include the carried-over line: 100 of Mol and 100 of Mol2 make 200 at the
    // opening, and 110 + 100 = 210 at the closing.
    EXPECT_DOUBLE_EQ(sheet->PsumCurrIn(), 200);
    EXPECT_DOUBLE_EQ(sheet->PsumCurrOborotIn(), 40);
    EXPECT_DOUBLE_EQ(sheet->PsumCurrOborotOut(), 30);
    EXPECT_DOUBLE_EQ(sheet->PsumCurrOut(), 210);
    // National totals are sums of the rows: 240 + 250 = 490 at the opening, 275 + 250 = 525 at the
    // closing.
    EXPECT_DOUBLE_EQ(sheet->PsumNdeIn(), 490);
    EXPECT_DOUBLE_EQ(sheet->PsumNdeOut(), 525);
    EXPECT_DOUBLE_EQ(sheet->PsumCourseRazn(), 10);
    // A second build changes no row.
    const QString before = rowsText({QStringLiteral("scs_money_kassir")});
    // Building may be repeated on the same sheet. It must recognise the rows it already took and
    // the line it already carried over, instead of adding Mol2 a second time.
    sheet->Build();
    EXPECT_EQ(rowsText({QStringLiteral("scs_money_kassir")}), before);
    EXPECT_DOUBLE_EQ(sheet->PsumNdeOut(), 525);
}

TEST_F(ScsKassaBook, ACarriedOverLineTakesTheNewRate)
{
    clear();
    addSheet(9801, Eur, 11, 2);
    // The 100 EUR were last valued at 250, that is at 2.5, while the rate of the new day is 2.6.
    addRow(9851, 0, 9801, Mol2, Eur, 0, 0, 0, 100, 250);
    std::unique_ptr<TpdScsMoneyKassaBook> sheet(newSheet(Eur, 12));
    EXPECT_DOUBLE_EQ(sheet->Course(), 2.6);
    // There is no Save in this case: building alone has to give the sheet an id and store its
    // rows, since the next query finds the line by that id.
    sheet->Build();
    const qint64 line = value(QStringLiteral("select scs_money_kassir_id from scs_money_kassir where scs_money_kassa_book_id = ")
                              + IDToStr(sheet->GetID()))
                            .toLongLong();
    // The cash itself does not move: 100 EUR at the opening and at the closing.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_in from scs_money_kassir where scs_money_kassir_id = ") + idText(line)), 100);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select psum_curr_out from scs_money_kassir where scs_money_kassir_id = ") + idText(line)), 100);
    // Opening national 250 as carried over, no turnover, closing 100 x 2.6 = 260. The difference
    // of 10 comes from the rate alone.
    EXPECT_EQ(sumsOf(line), (QList<double> {250, 0, 0, 260, 10}));
}

TEST_F(ScsKassaBook, TheFirstSheetStartsFromZero)
{
    // No earlier sheet exists, so there is no national opening to take over.
    clear();
    addReport(Report, Mol, 12, 2);
    addRow(9854, Report, 0, Mol, Usd, 100, 40, 30, 110);
    std::unique_ptr<TpdScsMoneyKassaBook> sheet(newSheet(Usd, 12));
    sheet->Build();
    // The national opening stays 0 although the row opens with 100 USD. The whole gap therefore
    // lands in the rate difference: 275 - (0 + 100 - 75) = 250.
    EXPECT_EQ(sumsOf(9854), (QList<double> {0, 100, 75, 275, 250}));
    // With no previous sheet nobody is carried over, and the report's own row remains the only
    // one.
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), 1);
}

TEST_F(ScsKassaBook, TheChainOfSheetsGuardsClosingAndReopening)
{
    clear();
    // Two USD sheets on consecutive days are open, and a closed EUR sheet lies after both. The
    // chain is per currency, so the EUR sheet must not influence either check.
    addSheet(9801, Usd, 11, 1);
    addSheet(9802, Usd, 12, 1);
    addSheet(9803, Eur, 13, 2);
    std::unique_ptr<TpdScsMoneyKassaBook> second(load<TpdScsMoneyKassaBook>(9802));
    // Sheet 9802 cannot be closed while 9801 of the day before is still open.
    EXPECT_EQ(failure([&] { second->CloseDoc(); }), QStringLiteral("Предыдущий документ открыт. Завершение работы невозможно."));
    // The statuses are changed behind the objects' backs, which is why the sheets are loaded anew
    // for the following checks.
    exec(QStringLiteral("UPDATE scs_money_kassa_book SET status = 2"));
    std::unique_ptr<TpdScsMoneyKassaBook> first(load<TpdScsMoneyKassaBook>(9801));
    // Now 9801 is the one refused, because 9802 follows it in the same currency.
    EXPECT_EQ(failure([&] { first->OpenDoc(); }), QStringLiteral("Последующий документ открыт. Возобновление работы невозможно."));
    EXPECT_EQ(value(QStringLiteral("select status from scs_money_kassa_book where scs_money_kassa_book_id = 9801")).toInt(), 2);
    // The last sheet of the currency may be reopened (another currency's later sheet does not count).
    second = load<TpdScsMoneyKassaBook>(9802);
    // Sheet 9802 is the last in USD; the EUR sheet of the 13th does not hold it back.
    EXPECT_EQ(failure([&] { second->OpenDoc(); }), QString());
    EXPECT_EQ(value(QStringLiteral("select status from scs_money_kassa_book where scs_money_kassa_book_id = 9802")).toInt(), 1);
}

TEST_F(ScsKassaBook, DeletingASheetUnbooksItsRowsAndGivesTheNumberBack)
{
    clear();
    addSheet(9801, Usd, 11, 2);
    addRow(9852, 0, 9801, Mol2, Usd, 0, 0, 0, 100, 250);
    addReport(Report, Mol, 12, 2);
    addRow(9854, Report, 0, Mol, Usd, 100, 40, 30, 110);
    std::unique_ptr<TpdScsMoneyKassaBook> sheet(newSheet(Usd, 12));
    // Building books the report's row 9854 and adds a carried-over line for Mol2, whose 100 USD
    // remained on the previous sheet.
    sheet->Build();
    sheet->Save();
    const qint64 sheetId = sheet->GetID().toInt();
    // The three are 9852 on the old sheet, the booked 9854 and the carried-over line.
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), 3);
    // Releasing and building again leaves no stray carried-over line.
    sheet->ReleaseRows();
    sheet->Build();
    sheet->ReleaseRows();
    sheet->Build();
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), 3);
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir where scs_money_kassa_book_id is null")), 0);
    // The sheet is read again by its id, so the deletion works from stored data and not from the
    // object that built it.
    sheet = load<TpdScsMoneyKassaBook>(sheetId);
    sheet->Delete();
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassa_book where scs_money_kassa_book_id = ") + idText(sheetId)), 0);
    // The report's row 9854 is back without a sheet. The coalesce accepts either NULL or 0 as "no
    // sheet".
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir where coalesce(scs_money_kassa_book_id, 0) = 0")), 1);
    // The carried-over line went with the sheet. Left are 9854 and 9852, the latter still on the
    // previous sheet.
    EXPECT_EQ(rows(QStringLiteral("scs_money_kassir")), 2);
    // The deleted sheet had the sequence's current number 5, so the sequence goes back by one.
    EXPECT_EQ(value(QStringLiteral("select fvalue from sequences where name = 'KASSA_BOOK'")).toInt(), 4);
    // After the deletion the report's row must be offered again for a new sheet of that currency
    // and day.
    std::unique_ptr<TpdScsMoneyKassirList> unbooked(TpdScsMoneyKassirList::CreateUnbooked(session, id(Usd), day(12, 3, 2024)));
    EXPECT_EQ(unbooked->Count(), 1);
    EXPECT_EQ(unbooked->GetItem(0)->GetID(), id(9854));
}

// --- one sale row read as several sale classes -----------------------------------------------------

// A ticket paid 100 EUR in cash, in the open cashier report, without a declared fare currency
// unless one is given; committed, so that the session's caches start empty.
void storedEuroTicket(ScsKassir *t, qint64 decl = 0)
{
    // clear() empties the caches before the rows are written by SQL, so the first read in a case
    // has to take the sale from the table.
    t->clear();
    t->addReport(Report, Mol, 11, 1);
    t->addSale(Sale, 5550001234, "2024-03-11", Eur);
    t->addPay(9950, Sale, PayCa, Eur, 100);
    if (decl)
        t->sql(QStringLiteral("UPDATE scs_sale SET cur_fare_decl_id = ") + idText(decl));
}

// A ticket read twice in one transaction (the second time from the session's identity cache),
// as a plain or as a cashier-side sale, keeps its payment currency EUR; put into the cashier's
// report, its payment of 100 EUR stays in EUR, not in the base USD that a lost currency gives.
TEST_F(ScsKassir, ASaleReadAgainKeepsItsPaymentCurrency)
{
    // Combines the two sale classes with and without a declared currency. A declared USD on the
    // plain sale checks that it does not take the place of the payment currency EUR.
    struct Case {
        const char *what;
        const QMetaObject *cls;
        qint64 decl; // 0: none
    };
    const Case cases[] = {
        {"cashier-side sale, no declared currency", &TpdSaleSP::staticMetaObject, 0},
        {"cashier-side sale, declared EUR", &TpdSaleSP::staticMetaObject, Eur},
        {"plain sale, no declared currency", &TpdSale::staticMetaObject, 0},
        {"plain sale, declared USD", &TpdSale::staticMetaObject, Usd},
    };
    for (const Case &c : cases) {
        storedEuroTicket(this, c.decl);
        // The report is loaded before the sale because load() empties the caches. Between the two
        // reads it would make the second one go to the table again and defeat the case.
        std::unique_ptr<TpdScsReportKassir> report(load(Report));
        // The first object is kept alive while the second is read.
        std::unique_ptr<TPDObject> first(TPDObject::CreateById(c.cls, session, id(Sale)));
        ASSERT_EQ(static_cast<TpdSale *>(first.get())->CurFareID(), id(Eur)) << c.what;
        std::unique_ptr<TPDObject> again(TPDObject::CreateById(c.cls, session, id(Sale)));
        // Both classes are handled through TpdSale, on which CurFareID and SaveToReport are
        // called.
        auto *sale = static_cast<TpdSale *>(again.get());
        EXPECT_EQ(sale->CurFareID(), id(Eur)) << c.what;
        EXPECT_EQ(failure([&] { sale->SaveToReport(report.get(), QStringLiteral("TpdSaleSP"), true); }), QString()) << c.what;
        // Checked in the table for the sale and for its payment, since a currency lost in memory
        // would end up in both.
        EXPECT_EQ(value(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = 9901")).toInt(), Eur) << c.what;
        EXPECT_EQ(value(QStringLiteral("select currency_id from scs_pay where scs_pay_id = 9950")).toInt(), Eur) << c.what;
        // Drops what the case left uncommitted, so that the next one does not continue in its
        // transaction.
        session->Rollback();
    }
}

// The ticket office reads a ticket as the cashier-side sale, the ticket window gives it its
// payment currency as a plain sale, and the payment reads it as the cashier-side sale again, in
// one transaction: the second read is the stored row, and the report takes the ticket with its
// payment of 100 EUR in EUR (not the base USD).
TEST_F(ScsKassir, ACashierSaleReadsTheCurrencyAPlainSaleSaved)
{
    storedEuroTicket(this);
    // Takes back the EUR that storedEuroTicket gave the sale, while the payment keeps it.
    sql(QStringLiteral("UPDATE scs_sale SET cur_fare_id = NULL"));
    std::unique_ptr<TpdScsReportKassir> report(load(Report));
    {
        // This read as TpdSaleSP puts the sale without a currency before the session. The object
        // goes, but a copy remembered for this class would still have no currency.
        TpdSaleSP early(session);
        early.Load(id(Sale));
        ASSERT_TRUE(early.CurFareID().isNull());
    }
    {
        // The change is made through the other class and saved in the same transaction, without a
        // commit in between.
        TpdSale plain(session);
        plain.Load(id(Sale));
        plain.SetCurFareID(id(Eur));
        plain.Save();
    }
    TpdSaleSP sale(session);
    sale.Load(id(Sale));
    // A copy remembered from the first read would still be empty here.
    EXPECT_EQ(sale.CurFareID(), id(Eur));
    EXPECT_EQ(failure([&] { sale.SaveToReport(report.get(), QStringLiteral("TpdSaleSP"), true); }), QString());
    EXPECT_EQ(value(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = 9901")).toInt(), Eur);
    EXPECT_EQ(value(QStringLiteral("select currency_id from scs_pay where scs_pay_id = 9950")).toInt(), Eur);
}

// The other way round, as the group payment goes: the ticket is read as a plain sale, put into
// the cashier's report as the cashier-side sale, then read as a plain sale again and saved (its
// check line): the plain read is the row as the report left it, and its save is no conflict.
TEST_F(ScsKassir, APlainSaleReadsTheRowACashierSaleSaved)
{
    storedEuroTicket(this);
    // The ticket starts outside a report, with ticket status 1, so that SaveToReport has something
    // to change.
    sql(QStringLiteral("UPDATE scs_sale SET scs_report_to_kassir_id = NULL, ticket_status = 1"));
    std::unique_ptr<TpdScsReportKassir> report(load(Report));
    {
        // Reads the row as a plain sale before the report takes it; this is the state that must
        // not come back later.
        TpdSale first(session);
        first.Load(id(Sale));
        ASSERT_TRUE(first.ReportKassirID().isNull());
    }
    {
        TpdSaleSP sale(session);
        sale.Load(id(Sale));
        ASSERT_EQ(failure([&] { sale.SaveToReport(report.get(), QStringLiteral("TpdSaleSP"), true); }), QString());
    }
    TpdSale again(session);
    again.Load(id(Sale));
    // The report id was stored through TpdSaleSP and has to be visible to the plain class at once.
    EXPECT_EQ(again.ReportKassirID(), id(Report));
    EXPECT_EQ(again.CurFareID(), id(Eur));
    // One field is changed so that the save really has something to write.
    again.TicketStatus()->SetValueIndex(5);
    EXPECT_EQ(failure([&] { again.Save(); }), QString());
    EXPECT_EQ(value(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9901")).toInt(), 5);
    // A save from an outdated copy would have put the report id back to NULL.
    EXPECT_EQ(value(QStringLiteral("select scs_report_to_kassir_id from scs_sale where scs_sale_id = 9901")).toInt(), Report);
}

// A sale deleted as one class is gone for the others too.
TEST_F(ScsKassir, ASaleDeletedAsOneClassIsGoneForTheOthers)
{
    storedEuroTicket(this);
    {
        // Makes the sale known to the session as TpdSaleSP before it is deleted as TpdSale.
        TpdSaleSP early(session);
        early.Load(id(Sale));
        ASSERT_TRUE(early.HasID());
    }
    {
        TpdSale plain(session);
        plain.Load(id(Sale));
        // The payment row is removed first, in the same order as in clear(), so that it does not
        // refer to a missing sale.
        sql(QStringLiteral("DELETE FROM scs_pay"));
        // The deletion is given directly to the session's data object of the plain sale class.
        GetDMObject(session, &TpdSale::staticMetaObject, false)->Delete(&plain);
    }
    TpdSaleSP sale(session);
    sale.Load(id(Sale));
    // Loading a missing row does not raise; the object simply has no id. A copy remembered from
    // the first read would still show one.
    EXPECT_FALSE(sale.HasID());
}

} // namespace scs_kassir_tests
