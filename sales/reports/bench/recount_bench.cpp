// recount_bench: the recount of the cash rests over a year of one cashier's daily reports (365
// reports, each with a USD cash row and four cash sales, one of them a refund), carried over
// from the day before the first one, each report committed, on an embedded Firebird database.
#include "sales_reports_bench.h"

#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Report 650 and its cash row are the starting point of the chain: the 1000 it closes with is what
// the first generated report has to open with. It is of the same cashier, 641, as the generated
// reports and dated one day before the first of them.
const char *const BenchRows[] = {
    "insert into currency (currency_id, kod, name, round_to) values (601, 'USD', 'Доллар США', 2)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name) values (611, 'CA', 'CA', 'Наличные')",
    "insert into scs_type_operation (id, code, code_sim, name) values (621, 1, 'S', 'Продажа')",
    "insert into scs_type_operation (id, code, code_sim, name) values (622, 2, 'R', 'Возврат')",
    "insert into flow_process_in (id, kod, name) values (632, 'KASSIR', 'Отчёты кассиров')",
    "insert into people (id, name) values (641, 'Кассир')",
    "insert into employes (id, people_id, tabnum) values (641, 641, '1')",
    // the day before: it closes with 1000 USD
    "insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, in_report) values (650, 641, '2025-12-31', '2025-12-31', 2, 632, 0)",
    "insert into scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, mol_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) values (651, 650, 601, 641, 1000, 0, 0, 1000)",
};

int run(int days)
{
    QTemporaryDir folder;
    TSDSession *session = OpenSalesReportsBench(folder.filePath(QStringLiteral("recount_bench.fdb")),
                                                {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/",
                                                 "/sales/model/sql/", "/sales/reports/sql/", "/sales/office/sql/"});
    for (const char *sql : BenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    // One report a day without gaps: n = 0 is report 10000 of 1 January 2026, and n = 364 is
    // report 10364 of 31 December.
    BenchExec(session, QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, "
                                      "status, flow_process_in_id, in_report) select 10000 + n, 641, "
                                      "dateadd(n day to date '2026-01-01'), dateadd(n day to date '2026-01-01'), 2, 632, 0 "
                                      "from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(days));
    // Each cash row starts with all four sums at zero, so a closing rest found later comes from
    // the recount and not from the prepared data.
    BenchExec(session, QStringLiteral("insert into scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, currency_id, "
                                      "mol_id, psum_curr_in, psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) select "
                                      "20000 + n, 10000 + n, 601, 641, 0, 0, 0, 0 from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(days));
    // four sales a day: 10, 20 and 30 in, 5 back
    BenchExec(session, QStringLiteral("insert into scs_sale (scs_sale_id, scs_report_to_kassir_id, num, dat, cur_fare_id, "
                                      "type_operation_id, kod_avia, mol_id) select 100000 + n, 10000 + n / 4, 5550000000 + n, "
                                      "dateadd(n / 4 day to date '2026-01-01'), 601, iif(mod(n, 4) = 3, 622, 621), '555', 641 "
                                      "from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(days * 4));
    // Traced for one day: n = 0, 1 and 2 give 10, 20 and 30, and n = 3 gives 5. The 5 is stored as
    // a positive sum; only the sale's operation type 622 makes it a refund. n / 4 is an integer
    // division, so n = 4 to 7 are the sales of the second day.
    BenchExec(session, QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) "
                                      "select 200000 + n, 100000 + n, 611, 601, iif(mod(n, 4) = 3, 5, 10 * (mod(n, 4) + 1)) "
                                      "from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(days * 4));
    // The prepared rows are committed before the recount, which commits report by report, so the
    // measured commits do not include them.
    session->Commit();

    // Only the first report is created and asked to recount. The call is expected to go on through
    // the later reports by itself, and its result is compared with the number of days.
    std::unique_ptr<TpdScsReportKassir> first(static_cast<TpdScsReportKassir *>(
        TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session, TObjectID::fromInt(10000))));
    QElapsedTimer clock;
    clock.start();
    const int done = first->RecountRests();
    const qint64 ms = clock.elapsed();
    // each day adds 10 + 20 + 30 - 5 = 55 to the 1000 carried in
    std::unique_ptr<TSDQuery> query(session->NewQuery());
    // The closing rest is read by SQL from the row of the last report, 10364 for 365 days, so the
    // check is on what was stored and not on objects in memory. The rest of the last day depends
    // on each day before it, so this one value covers the whole chain.
    query->SetSQL(QStringLiteral("select psum_curr_out from scs_money_kassir where scs_report_to_airline_id = %1")
                      .arg(10000 + days - 1));
    query->Open();
    const double closing = query->FieldValue(0).toDouble();
    query->Close();
    // For 365 days this is 1000 + 20075 = 21075, for a single day 1055.
    const double expected = 1000 + 55.0 * days;
    // The time per report is divided only when something was recounted; otherwise 0.0 is printed.
    std::printf("RecountRests: %d reports of one cashier in %lld ms (%.1f ms a report); last closing %.2f (expected %.2f)\n",
                done, static_cast<long long>(ms), done > 0 ? double(ms) / done : 0.0, closing, expected);
    // The report was created on the session, so it is released before the session disconnects.
    first.reset();
    session->Disconnect();
    // The doubles can be compared exactly because the sums are whole numbers, which a double holds
    // without rounding at this size.
    return done == days && closing == expected ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A text that is no number converts to 0 and is raised to 1, so there is always a last report
    // for the query to read.
    const int days = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 365;
    try {
        return run(days);
    } catch (const EFWError &e) {
        // An EFWError ends with exit code 2, while a wrong count or closing rest gives 1.
        std::fprintf(stderr, "recount_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
