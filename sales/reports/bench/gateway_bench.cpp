// gateway_bench: the card numbers of a gateway file of 10,000 lines loaded on a cashier report of
// 500 internet payments (one line of each payment's order among 9,500 others of other orders and
// of types not taken), on an embedded Firebird database. Beside it the same file on a report whose
// payments match no line (the reading and matching alone) and the second load of the file (which
// changes nothing).
#include <sales/model/sales_model.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>
#include <sales/reports/scs_report_kassir_side.h>
#include "sales_reports_bench.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The rows run in this order, so that a row comes after those it refers to: people before
// employes, processes before reports. Reports 651 and 652 belong to the same cashier: the file is
// to fill the payments of the first, while the second is for the run without matches. Payment
// types 615 and 616 are the two that run() names in the user constants.
const char *const BenchRows[] = {
    "insert into currency (currency_id, kod, name, round_to) values (601, 'USD', 'Доллар США', 2)",
    "insert into currency (currency_id, kod, name, round_to) values (603, 'BYN', 'Белорусский рубль', 2)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name) values (611, 'CA', 'CA', 'Наличные')",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name) values (615, 'CK', 'CK', 'Интернет-касса')",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, name) values (616, 'ER', 'ER', 'Интернет-банк')",
    "insert into scs_type_operation (id, code, code_sim, name) values (621, 1, 'S', 'Продажа')",
    "insert into flow_process_in (id, kod, name, pd_class, is_loged) values (631, 'SALE', 'Продажа', 'TpdSale', 1)",
    "insert into flow_process_in (id, kod, name, pd_class, is_loged) values (632, 'KASSIR', 'Отчёты кассиров', "
    "'TpdScsReportKassir', 1)",
    "insert into people (id, name) values (641, 'Кассир')",
    "insert into employes (id, people_id, tabnum) values (641, 641, '1')",
    "insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, in_report) values (651, 641, '2026-03-10', '2026-03-10', 1, 632, 0)",
    "insert into scs_report_to_airline (scs_report_to_airline_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, in_report) values (652, 641, '2026-03-11', '2026-03-11', 1, 632, 0)",
};

// The sales of a report with one internet payment each (every fifth of the second type), their
// orders prefixed.
void addSales(TSDSession *session, qint64 reportId, qint64 firstId, int count, const QString &prefix)
{
    // The arg() calls fill the markers by number, not by their place in the text: %1 is the number
    // source, %2 the count, %3 the first id and %4 the report. The ids are firstId + n, so the id
    // ranges of two calls must not overlap; the starts 100000 and 200000 used by run() leave room
    // for 100,000 sales each.
    BenchExec(session, QStringLiteral("insert into scs_sale (scs_sale_id, scs_report_to_kassir_id, num, sabre_num, dat, "
                                      "cur_fare_id, type_operation_id, flow_process_in_id, kod_avia, status) select %3 + n, "
                                      "%4, 5550000000 + n, '555' || (5550000000 + n), '2026-03-10', 601, 621, 631, '555', "
                                      "1 from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(count)
                           .arg(firstId)
                           .arg(reportId));
    // A payment takes the id of its sale, one to one. Its reason is the prefix and n, the order
    // number the gateway file is matched by. For n = 4 and prefix "B" that gives type 616, sum 14
    // and reason "B4"; n = 5 is of type 615 again.
    BenchExec(session, QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, "
                                      "reason) select %3 + n, %3 + n, iif(mod(n, 5) = 4, 616, 615), 601, 10 + mod(n, 7), "
                                      "'%4' || n from %1 where n < %2")
                           .arg(BenchNumbersSQL())
                           .arg(count)
                           .arg(firstId)
                           .arg(prefix));
}

// Needs 1 <= matching <= lines: with more matches than lines the step lines / matching would be 0
// and the remainder below would divide by zero. main() caps the payments for this reason.
QString writeGatewayFile(const QString &path, int lines, int matching)
{
    QString text = QStringLiteral("BillNumber;Order Number;Order Date;Order Total;Currency Code;Transaction Type;"
                                  "Card Number;Error Message;Last Name;First Name;E-mail\r\n");
    // About 120 characters a line are reserved up front, so that the text does not keep growing by
    // reallocation.
    text.reserve(lines * 120);
    for (int i = 0; i < lines; ++i) {
        // The matching lines spread through the file; the others of unknown orders or of types
        // not taken.
        const bool match = i % (lines / matching) == 0 && i / (lines / matching) < matching;
        const QString bill = match ? QStringLiteral("B") + QString::number(i / (lines / matching))
                                   : QStringLiteral("X") + QString::number(i);
        const QString type = match || i % 3 ? QStringLiteral("2") : QStringLiteral("7");
        text += QStringLiteral("%1;%2;10.03.2026 12:%3:00;%4.%5;USD;%6;4255 19** **** %7;SUCCESSFUL AUTHORIZATION;"
                               "IVANOV;IVAN;ivanov@example.com\r\n")
                    .arg(700000 + i)
                    .arg(bill)
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(10 + i % 90)
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .arg(type)
                    .arg(1000 + i % 9000);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFWError(QStringLiteral("Не удалось создать файл ") + path);
    // The local QFile is flushed and closed when the function returns, so the loader opens a
    // complete file.
    file.write(text.toUtf8());
    return path;
}

int run(int lines, int payments)
{
    QTemporaryDir folder;
    TSDSession *session = OpenSalesReportsBench(folder.filePath(QStringLiteral("gateway_bench.fdb")),
                                                {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/",
                                                 "/blanks/sql/", "/sales/model/sql/", "/sales/reports/sql/"});
    for (const char *sql : BenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    SetNdeCurrencyID(session, TObjectID::fromInt(603));
    // The current user must be the one the two constants below are stored for, here 77.
    ConstantsCurrentUserID() = TObjectID::fromInt(77);
    SetUserConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_TYPE_INET"), QStringLiteral("615"), TObjectID::fromInt(77));
    SetUserConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_TYPE_INET2"), QStringLiteral("616"), TObjectID::fromInt(77));
    // The same sales go to both reports and differ in the prefix: "B" orders occur in the file,
    // "N" orders do not, so report 652 measures a load that fills nothing.
    addSales(session, 651, 100000, payments, QStringLiteral("B"));
    addSales(session, 652, 200000, payments, QStringLiteral("N"));
    session->Commit();
    const QString path = writeGatewayFile(folder.filePath(QStringLiteral("assist.txt")), lines, payments);

    auto load = [&](qint64 reportId, qint64 &ms) {
        // Each load creates its report anew, so the second load of 651 starts from what the
        // database holds and not from objects the first one left in memory. The clock starts after
        // the creation, which stays out of the time.
        std::unique_ptr<TpdScsReportKassir> report(static_cast<TpdScsReportKassir *>(
            TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session, TObjectID::fromInt(reportId))));
        QElapsedTimer clock;
        clock.start();
        const TScsGatewayLoadResult result = ScsLoadCardNumbers(report.get(), path);
        ms = clock.elapsed();
        return result.FilledCount;
    };
    qint64 baselineMs = 0, loadMs = 0, againMs = 0;
    // The order of the three calls counts: the second load of 651 can find nothing to change only
    // after the first has filled it.
    const int none = load(652, baselineMs);
    const int filled = load(651, loadMs);
    const int again = load(651, againMs);
    std::printf("Gateway file of %d lines, report of %d internet payments\n", lines, payments);
    std::printf("  baseline (no payment matches): %d filled in %lld ms\n", none, static_cast<long long>(baselineMs));
    std::printf("  load: %d filled in %lld ms\n", filled, static_cast<long long>(loadMs));
    std::printf("  second load of the same file: %d filled in %lld ms\n", again, static_cast<long long>(againMs));
    // Disconnected while the temporary folder still exists; the folder is removed with the
    // database file when run() returns.
    session->Disconnect();
    // The counts decide the exit code, the times do not: 0 for none, all and none filled,
    // otherwise 1. main() returns 2 for an EFWError.
    return none == 0 && filled == payments && again == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A text that is no number converts to 0 and is raised to 1, so neither count can be zero or
    // negative.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const int payments = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 500;
    try {
        // Keeps the payments within the lines: 100 lines with the default 500 payments run as 100
        // payments, and each line is then a match.
        return run(lines, std::min(lines, payments));
    } catch (const EFWError &e) {
        std::fprintf(stderr, "gateway_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
