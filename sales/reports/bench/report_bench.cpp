// report_bench: a report to an airline with 20,000 sales (every second one with a blank number)
// on an embedded Firebird database; its sales read through GetLines, then the report closed
// (the earlier-open check, the blank recount on the sales read afresh and the engine's close).
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Runs one statement without parameters. The query object is freed on return, and the commit is
// left to run, so several inserts form one batch.
void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// Takes the first field of the current row as an integer, so the statement must return a row.
int scalar(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
    return q->FieldValue(0).toInt();
}

// Fills a fresh database, times the reading of the lines, then times the close on a second report
// object. The result is the process exit code: 0 when the line count, the close and the stored
// kol_bso all agree with total, otherwise 1.
int run(int total)
{
    // Declared first so that it is destroyed last: the folder is deleted with the database in it,
    // after the session has been disconnected.
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("report_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterCommonClasses();
    RegisterSysClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesReportsClasses();
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    // The rows that others refer to go in first: the report names 600 and 601, and the sales name
    // 500 and 601.
    exec(session, QStringLiteral("insert into flow_process_in (id, kod, name) values (600, 'REP', 'Отчёты')"));
    exec(session, QStringLiteral("insert into org (org_id, name) values (601, 'АГЕНТСТВО')"));
    exec(session, QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id, org_id, kod_avia, "
                                 "dat_begin, dat_end, status, flow_process_in_id) values (500, 601, '628', "
                                 "'2026-03-01', '2026-03-31', 1, 600)"));
    // The numbers 0 .. total - 1 from five digits, in one statement.
    QString digits = QStringLiteral("select 0 x from rdb$database");
    // Together with the 0 above this gives ten rows, one for each digit.
    for (int d = 1; d <= 9; ++d)
        digits += QStringLiteral(" union all select %1 from rdb$database").arg(d);
    // Five copies of the digit table are joined, so n runs from 0 to 99999 and the condition keeps
    // those below total. For example, n = 4 gives id 100004, number 6282100004 and 5 March, while
    // n = 5 gets number 0. The remainder by 28 keeps the dates within the report's period.
    exec(session, QStringLiteral("insert into scs_sale (scs_sale_id, scs_report_to_airline_id, kod_avia, org_id, num, dat) "
                                 "select 100000 + n, 500, '628', 601, iif(mod(n, 2) = 0, 6282100000 + n, 0), "
                                 "dateadd(mod(n, 28) day to cast('2026-03-01' as timestamp)) from "
                                 "(with d as (%1) select a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x n "
                                 "from d a, d b, d c, d e, d f) where n < %2")
                      .arg(digits)
                      .arg(total));
    session->Commit();

    QElapsedTimer clock;
    std::unique_ptr<TpdScsReport> report(new TpdScsReport(session));
    report->Load(TObjectID::fromInt(500));
    // Started after Load, so that the time covers the lines and not the report itself.
    clock.start();
    const int lines = report->GetLines()->Count();
    const qint64 linesMs = clock.elapsed();

    // The lines, the caches and the report object are all dropped; otherwise the close could be
    // served from sales already in memory.
    report->FreeLines();
    session->ClearCaches();
    report.reset(new TpdScsReport(session));
    report->Load(TObjectID::fromInt(500));
    clock.restart();
    const bool closed = report->CloseDoc();
    session->Commit();
    const qint64 closeMs = clock.elapsed();
    // Read with plain SQL after the commit, so the check sees the stored value and not the
    // object's.
    const int kolBso = scalar(session, QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 500"));

    std::printf("sales: %d, read by GetLines: %d in %lld ms\n", total, lines, static_cast<long long>(linesMs));
    // The sales with even n carry a number: for total = 5 these are 0, 2 and 4, and (5 + 1) / 2 =
    // 3.
    std::printf("CloseDoc (sales read afresh): %s in %lld ms; kol_bso %d (expected %d)\n", closed ? "closed" : "refused",
                static_cast<long long>(closeMs), kolBso, (total + 1) / 2);
    // The report works through the session, so it goes before the session is disconnected.
    report.reset();
    session->Disconnect();
    return lines == total && closed && kolBso == (total + 1) / 2 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, as are negative counts.
    const int total = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20000;
    try {
        return run(total);
    } catch (const EFWError &e) {
        // A framework error ends with code 2, which keeps it apart from code 1 for a failed check.
        std::fprintf(stderr, "report_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
