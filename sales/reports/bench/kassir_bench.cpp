// kassir_bench: the cash turnover of a cashier report of 2,000 sales (cash sales, cash refunds and
// card sales in two currencies) and the build of a cash-book sheet of 500 cash rows (250 of
// cashier reports, 250 cashiers carried over from the previous sheet), on an embedded Firebird
// database.
#include <sales/model/sales_model.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>
#include "sales_reports_bench.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Fixed reference rows, with ids that the inserts in run() repeat as plain numbers, so a changed
// id has to be changed there too. Report 651, of cashier 641, is the one whose turnover is
// calculated; the cashiers and reports of the cash book are generated later, with ids from 300000
// and 500000.
const char *const BenchRows[] = {
    "insert into currency (currency_id, kod, name, round_to) values (601, 'USD', 'Доллар США', 2)",
    "insert into currency (currency_id, kod, name, round_to) values (602, 'EUR', 'Евро', 2)",
    "insert into currency (currency_id, kod, name, round_to) values (603, 'BYN', 'Белорусский рубль', 2)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (604, '2026-03-01', 601, 2, 3.2, 1)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name) values (611, 'CA', 'CA', 'Наличные')",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name) values (612, 'CC', 'CC', 'Карта')",
    "insert into scs_type_operation (id, code, code_sim, name) values (621, 1, 'S', 'Продажа')",
    "insert into scs_type_operation (id, code, code_sim, name) values (622, 2, 'R', 'Возврат')",
    "insert into flow_process_in (id, kod, name) values (631, 'SALE', 'Продажа')",
    "insert into flow_process_in (id, kod, name) values (632, 'KASSIR', 'Отчёты кассиров')",
    "insert into flow_process_in (id, kod, name) values (633, 'BOOK', 'Кассовая книга')",
    "insert into people (id, name) values (641, 'Кассир')",
    "insert into employes (id, people_id, tabnum) values (641, 641, '1')",
    "insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, in_report) values (651, 641, '2026-03-10', '2026-03-10', 1, 632, 0)",
};

int run(int sales, int rows)
{
    QTemporaryDir folder;
    TSDSession *session = OpenSalesReportsBench(folder.filePath(QStringLiteral("kassir_bench.fdb")),
                                                {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/",
                                                 "/sales/model/sql/", "/sales/reports/sql/"});
    for (const char *sql : BenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    // The national currency is 603, which no sale uses: the sales are in 601 and 602.
    SetNdeCurrencyID(session, TObjectID::fromInt(603));
    // Every fourth sale a cash refund, every fourth a card sale, the rest cash sales; USD and EUR
    // alternate by pairs.
    BenchExec(session, QStringLiteral("insert into scs_sale (scs_sale_id, scs_report_to_kassir_id, num, dat, cur_fare_id, "
                                      "type_operation_id, flow_process_in_id, kod_avia) select 100000 + n, 651, "
                                      "5550000000 + n, '2026-03-10', iif(mod(n / 2, 2) = 0, 601, 602), "
                                      "iif(mod(n, 4) = 1, 622, 621), 631, '555' from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(sales));
    // The currency uses the same expression of n as the sale's, so a payment is in the currency of
    // its sale. Within each four, n = 0 is a USD cash sale, n = 1 a USD refund, n = 2 a EUR cash
    // sale and n = 3 a EUR card sale. Cash in EUR thus first appears at n = 2, and both currencies
    // take part only from three sales on.
    BenchExec(session, QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) "
                                      "select 200000 + n, 100000 + n, iif(mod(n, 4) = 3, 612, 611), "
                                      "iif(mod(n / 2, 2) = 0, 601, 602), 10 + mod(n, 7) from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(sales));
    // The previous sheet with the cashiers to carry over, and the cashier rows of a day's reports.
    const int half = rows / 2;
    // The sheet to carry over from: the day before the new one, with the same currency and the
    // same process 633. The new sheet gets the next number, 2.
    BenchExec(session, QStringLiteral("insert into scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, "
                                      "flow_process_in_id) values (661, 601, '2026-03-09', 2, 1, 633)"));
    // One person for each expected line of the sheet. The first half will stand on the previous
    // sheet, the rest will have reports of the day.
    BenchExec(session, QStringLiteral("insert into people (id, name) select 300000 + n, 'Кассир ' || n from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(rows));
    // The employee gets the same id as the person, so 300000 + n serves as mol_id in the inserts
    // below.
    BenchExec(session, QStringLiteral("insert into employes (id, people_id) select 300000 + n, 300000 + n from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(rows));
    // The cashiers with n below half close the previous sheet with 100 USD, 310 in the national
    // currency. They get no report for 10 March, so their rest can reach the new sheet only by
    // being carried over.
    BenchExec(session, QStringLiteral("insert into scs_money_kassir (scs_money_kassir_id, scs_money_kassa_book_id, mol_id, "
                                      "currency_id, psum_curr_out, psum_nde_out) select 400000 + n, 661, 300000 + n, 601, "
                                      "100, 310 from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(half));
    // The cashiers go on where the carried-over ones end: with 500 rows they are 300250 to 300499.
    // No cashier is on both sides, which the check lines == rows relies on. With an odd count the
    // reports take the extra one: 5 rows give 2 carried over and 3 of reports.
    BenchExec(session, QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, "
                                      "status, flow_process_in_id, in_report) select 500000 + n, 300000 + %2 + n, "
                                      "'2026-03-10', '2026-03-10', 2, 632, 0 from %1 where n < %3")
                           .arg(BenchNumbersSQL())
                           .arg(half)
                           .arg(rows - half));
    // One USD row for each of these reports, tied by the same n. Its sums agree with each other:
    // 100 at the start, 40 in and 30 out leave 110.
    BenchExec(session, QStringLiteral("insert into scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, "
                                      "psum_curr_in, psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) select "
                                      "600000 + n, 500000 + n, 601, 100, 40, 30, 110 from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(rows - half));
    session->Commit();

    QElapsedTimer clock;
    std::unique_ptr<TpdScsReportKassir> report(static_cast<TpdScsReportKassir *>(
        TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session, TObjectID::fromInt(651))));
    // Started after the report is created, so the time covers the calculation and its commit only.
    clock.start();
    report->CalcCashTurnover();
    session->Commit();
    const qint64 turnoverMs = clock.elapsed();
    const int cashRows = report->MoneyKassirList()->Count();

    std::unique_ptr<TpdScsMoneyKassaBook> sheet(new TpdScsMoneyKassaBook(session));
    // Build() takes no arguments, so the process, status, number, date and currency are set on the
    // sheet before it is called.
    sheet->SetFlowProcessInID(TObjectID::fromInt(633));
    sheet->SetProcessStatusID(TObjectID::fromInt(1));
    sheet->SetNum(2);
    sheet->SetDat(TDateTime::fromDate(QDate(2026, 3, 10)));
    sheet->SetCurrencyId(TObjectID::fromInt(601));
    // Restarted here to keep the creation of the sheet and its header out of the build time, which
    // includes the saving and the commit.
    clock.restart();
    sheet->Build();
    sheet->Save();
    session->Commit();
    const qint64 buildMs = clock.elapsed();
    const int lines = sheet->GetLines()->Count();

    std::printf("CalcCashTurnover: %d sales into %d cash rows in %lld ms\n", sales, cashRows,
                static_cast<long long>(turnoverMs));
    std::printf("Build: %d rows (%d of reports, %d carried over) into %d lines in %lld ms; national closing %.2f\n", rows,
                rows - half, half, lines, static_cast<long long>(buildMs), sheet->PsumNdeOut());
    // Both objects were created on the session, so they are released before it disconnects.
    sheet.reset();
    report.reset();
    session->Disconnect();
    // Two cash rows are expected, one for USD and one for EUR; the card sales must not add a
    // third. The sheet must have one line for each generated cashier, so cashier 641 of report 651
    // must not show up in it. A mismatch gives exit code 1.
    return cashRows == 2 && lines == rows ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;
    // At least 2 rows, so that half is not zero and both the carried-over and the report side have
    // a cashier.
    const int rows = argc > 2 ? std::max(2, QString::fromLocal8Bit(argv[2]).toInt()) : 500;
    try {
        return run(sales, rows);
    } catch (const EFWError &e) {
        // Only an EFWError is turned into a message and exit code 2, which keeps it apart from the
        // 1 of a run with wrong counts.
        std::fprintf(stderr, "kassir_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
