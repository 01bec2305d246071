// close_bench: a cashier report of 1,000 sales (card sales, cash sales, cash refunds) on an
// embedded Firebird database, closed through the engine with the close procedures a cashier
// report's process lists and the cash and card postings as its immediate exports; the entries
// go to a fake entry procedure that counts their lines. Prints the time of the whole close.
#include <sales/office/sales_office.h>
#include <testing/bench_database.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow.h>
#include <flow/flow_factory.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The rows are inserted one by one in this order, so a row stands after those it refers to: org
// 701 before office 704, person 705 before employee 705. Report 761 ties them together, with
// process 742, office 704 and employee 705. The ids are repeated as plain numbers in run, in the
// constants and in the generated sales and payments, so a change here has to be made there too.
const char *const BenchRows[] = {
    "insert into org (org_id, name) values (701, 'Агентство')",
    "insert into org (org_id, name) values (702, 'Банк')",
    "insert into org (org_id, name) values (703, 'Касса')",
    "insert into pdr (pdr_id, name, org_id) values (704, 'Касса 1', 701)",
    "insert into people (id, name) values (705, 'Кассир')",
    "insert into employes (id, people_id, tabnum, pdr_id) values (705, 705, '1', 704)",
    "insert into currency (currency_id, kod, name, round_to) values (711, 'USD', 'Доллар США', 2)",
    "insert into currency (currency_id, kod, name, round_to) values (712, 'BYN', 'Белорусский рубль', 2)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (721, 'CA', 'CA', 0, 'Наличные')",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (722, 'CC', 'CC', 2, 'Карта')",
    "insert into scs_type_operation (id, code, code_sim, name) values (731, 1, 'S', 'Продажа')",
    "insert into scs_type_operation (id, code, code_sim, name) values (732, 2, 'R', 'Возврат')",
    "insert into flow_process_in (id, kod, name) values (741, 'SALE', 'Продажа')",
    "insert into flow_process_in (id, kod, name) values (742, 'KASSIR', 'Отчёты кассиров')",
    "insert into flow_process_in (id, kod, name, pd_class) values (743, 'RKO', 'Расходный ордер', 'TpdFinMoneyDoc2')",
    "insert into flow_process_in (id, kod, name, pd_class) values (744, 'PD1', 'Первичка CAP', 'TpdPrimaryDoc')",
    "insert into flow_process_in (id, kod, name, pd_class) values (745, 'PD2', 'Первичка CAM', 'TpdPrimaryDoc')",
    "insert into flow_process_in (id, kod, name, pd_class) values (746, 'PD3', 'Первичка CCP', 'TpdPrimaryDoc')",
    "insert into flow_process_in (id, kod, name, pd_class) values (747, 'PD4', 'Первичка CCM', 'TpdPrimaryDoc')",
    "insert into fin_balance_article (balance_article_id, name, short_name) values (751, 'Касса', '50')",
    "insert into fin_balance_article (balance_article_id, name, short_name) values (752, 'Расчёты', '57')",
    "insert into scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, balance_article_id, "
    "balance_article_ob_id, type_report, pdr_sr_id) values (753, 711, 751, 752, 0, 704)",
    "insert into scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, kol_bso, in_report, owner, num) values (761, 701, 704, 705, '2026-03-10', '2026-03-10', 1, 742, "
    "0, 0, 'BENCH', 1)",
};

// The close list and the immediate exports of the cashier reports' process, in their order.
const char *const CloseList[] = {"FillOrgPdrKas", "CreateCCChecks", "FillMoneyKassir", "CheckSaldo", "CreateRefundRKO",
                                 "CreateWireFromReportKassir", "WriteOffSales", "FillRem2"};
// Each pair is an export procedure and the kod of the process it leads to. PD1 to PD4 must match
// the kods of processes 744 to 747 in BenchRows.
const char *const Exports[][2] = {{"ExportSpReportCAP", "PD1"},
                                  {"ExportSpReportCAM", "PD2"},
                                  {"ExportSpReportCCP", "PD3"},
                                  {"ExportSpReportCCM", "PD4"}};

// The table name is joined straight into the SQL text, so pass only fixed names, as the calls in
// run do. The query object belongs to this function and is freed on return.
qint64 count(TSDSession *session, const char *table)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), QStringLiteral("select count(*) from ") + QLatin1String(table), nullptr, nullptr);
    return q->FieldValue(0).toLongLong();
}

// All preparation is done and committed before the clock starts, so the printed time covers only
// the close and its commit. Errors leave as exceptions for main to report.
int run(int sales)
{
    // The database file lives in this folder, which is removed on return. Being declared first, it
    // is destroyed last, after the report object.
    QTemporaryDir folder;
    RegisterCommonClasses();
    RegisterSysClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowStdProcs();
    RegisterSalesOfficeClasses();
    // Static storage lets the lambda below use the counter without capturing it.
    static qint64 wireLines = 0;
    // Only the number of lines handed over is added up; nothing is written for them, so the
    // measured time leaves out the storing of entries.
    TFlowWireFactory::Instance()->RegisterProc(
        QStringLiteral("CloseToWireClass"), [](TPDObject *, TPDList *lines) { wireLines += lines->Count(); },
        QString(), nullptr, QString());
    TSDSession *session = OpenBenchDatabase(folder.filePath(QStringLiteral("close_bench.fdb")));
    SetMainSession(session);
    SetBundleMode(true);
    SetupNamedSQL();
    // The SQL texts are read from the source tree whose path was compiled in, so the bench needs
    // that tree present when it runs.
    for (const char *module : {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/",
                               "/blanks/sql/", "/sales/model/sql/", "/sales/reports/sql/", "/sales/office/sql/"})
        LoadBenchNamedTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(module));
    for (const char *sql : BenchRows)
        BenchExec(session, QString::fromUtf8(sql));
    // Row 712 is BYN, while the sales and payments generated below are in 711, USD.
    SetNdeCurrencyID(session, TObjectID::fromInt(712));
    // The values are ids written as text: organisations 701, 702 and 703, and process 743 for the
    // refund orders.
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>> {
             {"ORG", "701"}, {"ORG_ACCOUNT", "702"}, {"ORG_CASH", "703"}, {"FLOW_RKO", "743"}})
        SetConstValue(session, QString::fromLatin1(key), QString::fromLatin1(value));
    // The counter runs on through both loops, which keeps the ids unique and rising in list order:
    // 801 to 808 for the close procedures, 809 to 812 for the exports.
    int order = 0;
    for (const char *name : CloseList)
        BenchExec(session, QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, proc_export, "
                                          "disable) values (%1, 4, 742, '%2', 0)")
                               .arg(800 + ++order)
                               .arg(QLatin1String(name)));
    // These rows belong to the same process 742 as the close list, but differ in type_object (0
    // instead of 4) and also carry the next process and in_ext = 1.
    for (const auto &e : Exports)
        BenchExec(session, QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, proc_export, "
                                          "kod_next_process, in_ext, disable) values (%1, 0, 742, '%2', '%3', 1, 0)")
                               .arg(800 + ++order)
                               .arg(QLatin1String(e[0]), QLatin1String(e[1])));
    // Every fourth sale a card sale (five sales to a card slip), every fourth a cash refund, the
    // rest cash sales; e-tickets, so that the old-model write-off has nothing to do.
    for (int n = 0; n < sales; ++n) {
        // Remainder 0 is a card sale, 1 a refund, 2 and 3 cash sales. With 1,000 sales that makes
        // 250 card sales, 250 refunds and 500 cash sales.
        const bool card = n % 4 == 0, refund = n % 4 == 1;
        // The sale id and ticket number both follow n, so sale 5 gets id 100005 and number
        // 5550000005. The number does not fit in 32 bits, hence the LL suffix. A refund differs
        // from a sale here only by operation 732 instead of 731.
        BenchExec(session, QStringLiteral("insert into scs_sale (scs_sale_id, scs_report_to_kassir_id, num, sabre_num, dat, "
                                          "cur_fare_id, type_operation_id, flow_process_in_id, kod_avia, e_ticket, "
                                          "ticket_status, owner, org_id) values (%1, 761, %2, '%2', '2026-03-10', 711, "
                                          "%3, 741, '555', 1, 4, 'BENCH', 701)")
                               .arg(100000 + n)
                               .arg(5550000000LL + n)
                               .arg(refund ? 732 : 731));
        // Amounts run from 10 to 16 and are positive for refunds too. The slip number is n / 20:
        // card sales 0, 4, 8, 12 and 16 share S0, and sale 20 opens S1. The quotes are part of the
        // slip and card values, not of the statement, so that cash payments can store a real NULL
        // and not the text.
        BenchExec(session, QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, "
                                          "psum, psum_fare, kurs, add_num, add_inf, mol_id) values (%1, %2, %3, 711, %4, "
                                          "%4, 1, %5, %6, 705)")
                               .arg(200000 + n)
                               .arg(100000 + n)
                               .arg(card ? 722 : 721)
                               .arg(10 + n % 7)
                               .arg(card ? QStringLiteral("'S%1'").arg(n / 20) : QStringLiteral("NULL"))
                               .arg(card ? QStringLiteral("'VISA'") : QStringLiteral("NULL")));
    }
    // Commits the generated rows now, so that their cost does not fall into the timed commit after
    // the close.
    session->Commit();

    // The report is created before the clock starts, which keeps this step out of the measurement.
    std::unique_ptr<TpdScsReportKassir> report(static_cast<TpdScsReportKassir *>(
        TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session, TObjectID::fromInt(761))));
    QElapsedTimer clock;
    clock.start();
    report->CloseDoc();
    // The commit is timed as part of the close, because the work is not finished until the
    // database has accepted it.
    session->Commit();
    const qint64 closeMs = clock.elapsed();
    std::printf("sales: %d\n", sales);
    std::printf("close with %d procedures and %d postings: %lld ms (target 10000)\n", int(std::size(CloseList)),
                int(std::size(Exports)), static_cast<long long>(closeMs));
    // The counts are read after the clock has stopped. They show that the close really produced
    // its records; a time alone would look just as good if a procedure had found nothing to do.
    std::printf("credit checks %lld, debt records %lld, refund orders %lld, entry lines %lld, primary documents %lld, "
                "details %lld, report status %d\n",
                static_cast<long long>(count(session, "scs_sp_credit_check")),
                static_cast<long long>(count(session, "money_control")),
                static_cast<long long>(count(session, "fin_money_doc")), static_cast<long long>(wireLines),
                static_cast<long long>(count(session, "fin_primary_doc")),
                static_cast<long long>(count(session, "fin_primary_doc_detail")), report->Status());
    // The target of 10,000 ms is only printed; a slower close still ends with 0.
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, as are zero and negative values,
    // so there is at least one sale. Without an argument the count is 1,000.
    const int sales = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    try {
        return run(sales);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "close_bench: %s\n", e.message().toLocal8Bit().constData());
        // Exit code 2 tells a script that the bench failed with an error, as against 0 for a
        // finished run.
        return 2;
    }
}
