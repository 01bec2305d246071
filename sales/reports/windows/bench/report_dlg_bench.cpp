// report_dlg_bench: an airline report dialog over 20,000 sales of its airline and period on an
// embedded Firebird database (offscreen): "Загрузить все в отчет" (the bulk statement, the list
// read again and the commit) beside the bulk statement alone, and the line list read again
// beside the report's sales read through the model.
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/windows/scs_report_dlg.h>
#include <sales/reports/bench/sales_reports_bench.h>
#include <testing/bench_database.h>

#include <flow/flow.h>
#include <forms/base/params_edit.h>
#include <refbooks/refbooks.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The numbers 0 .. 99999 from five digits, for one-statement fills.
QString numbers()
{
    // The first select names the column x; the nine added by the loop take that name through the
    // union.
    QString digits = QStringLiteral("select 0 x from rdb$database");
    for (int d = 1; d <= 9; ++d)
        digits += QStringLiteral(" union all select %1 from rdb$database").arg(d);
    // Five copies of the digit set, weighted 1 to 10000, yield 100000 distinct numbers: digits 2,
    // 2, 2, 2, 2 give 22222. The caller cuts the range with "n < count". As run asks for total +
    // total / 9 numbers, the largest total that can be filled is 90000, which needs exactly
    // 100000.
    return QStringLiteral(
        "(with d as (%1) select a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x n "
        "from d a, d b, d c, d e, d f)")
        .arg(digits);
}

// Times the bulk statement alone, then the dialog's action, then two ways of reading the lines.
// The order matters: the bare statement must be undone before the action runs, and both readings
// need the lines which the action has committed.
int run(int total)
{
    QTemporaryDir folder;
    TSDSession *session = OpenSalesReportsBench(folder.filePath(QStringLiteral("report_dlg_bench.fdb")),
        {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/sales/model/sql/",
            "/sales/reports/sql/", "/sales/reports/windows/texts/"});
    BenchExec(session,
        QStringLiteral(
            "insert into flow_process_in (id, kod, name) values (600, 'REP', 'Отчёты')"));
    BenchExec(session,
        QStringLiteral("insert into scs_type_operation (id, code, code_sim, name) values (621, 1, "
                       "'S', 'Продажа')"));
    BenchExec(session,
        QStringLiteral("insert into currency (currency_id, kod, name, round_to) values (602, "
                       "'EUR', 'Евро', 2)"));
    BenchExec(session, QStringLiteral("insert into org (org_id, name) values (601, 'АГЕНТСТВО')"));
    // The report takes airline 628 for March 2026. The sales that follow are dated mod(n, 28) days
    // after 1 March, so they run from the 1st to the 28th and all fall within its period; only the
    // airline code keeps some of them out.
    BenchExec(session,
        QStringLiteral(
            "insert into scs_report_to_airline (scs_report_to_airline_id, org_id, kod_avia, "
            "dat_begin, dat_end, status, flow_process_in_id, num, kol_bso) values (500, 601, "
            "'628', '2026-03-01', '2026-03-31', 1, 600, 1, 0)"));
    // the sales of the airline over the month, in no report; a tenth of them of another airline
    BenchExec(session,
        QStringLiteral(
            "insert into scs_sale (scs_sale_id, kod_avia, org_id, num, dat, type_operation_id, "
            "cur_fare_id, fio_pass) select 100000 + n, iif(mod(n, 10) = 9, '555', '628'), 601, "
            "6282100000 + n, dateadd(mod(n, 28) day to cast('2026-03-01' as timestamp)), 621, 602, "
            "'PASSENGER/' || n from %1 where n < %2")
            .arg(numbers())
            .arg(total + total / 9));
    // Committed here so that the rollback after the bare statement undoes that statement alone and
    // leaves the fill in place.
    session->Commit();

    TpdScsReport report(session);
    report.Load(TObjectID::fromInt(500));
    // Holds the address of the report, so the report has to outlive both the parameters and the
    // dialog opened with them.
    TParamsEdit params(&report, TParamsEdit::mdEdit, session);
    // The form is created from its meta-object and comes back as the base type, hence the cast;
    // the unique_ptr owns it from here.
    std::unique_ptr<TFormScsReportDlg> dlg(
        qobject_cast<TFormScsReportDlg *>(TFormBaseDB::CreateWithParams(
            &TFormScsReportDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
    dlg->LoadDetails();
    dlg->resize(1200, 600);
    dlg->show();
    QApplication::processEvents();

    QElapsedTimer clock;
    // the bare bulk statement, rolled back again
    clock.start();
    // The two lists are matched by position: 628 goes to KodAvia, 500 to ID, the report's first
    // and last day to DatBegin and DatEnd, and an empty id to PdrID.
    OpenSQLFile(session, &TpdSale::staticMetaObject, nullptr,
        QVariantList {QStringLiteral("628"), QVariant::fromValue(TObjectID::fromInt(500)),
            ScsReportDay(report.DatBegin()), ScsReportDay(report.DatEnd()),
            ScsIdValue(TObjectID())},
        QVariantList {QStringLiteral("KodAvia"), QStringLiteral("ID"), QStringLiteral("DatBegin"),
            QStringLiteral("DatEnd"), QStringLiteral("PdrID")},
        QStringLiteral("LoadAllToScsReport"));
    const qint64 bareMs = clock.elapsed();
    // Takes the sales out of the report again, so that the action below has the same work to do.
    // The clock has already been read, so the rollback is not counted.
    session->Rollback();

    clock.restart();
    // Goes through the dialog's own action rather than a direct call, so the figure includes what
    // the dialog does around the statement.
    dlg->pmLoadAll->trigger();
    const qint64 loadMs = clock.elapsed();
    const int lines = dlg->LineCount();

    clock.restart();
    dlg->RefreshExecute();
    // Counts the events queued by the refresh as part of reading the list.
    QApplication::processEvents();
    const qint64 listMs = clock.elapsed();

    clock.restart();
    // A new object is loaded instead of reusing the first one, so its lines are not ones read
    // earlier; the load itself is within the timing.
    TpdScsReport fresh(session);
    fresh.Load(TObjectID::fromInt(500));
    const int modelLines = fresh.GetLines()->Count();
    const qint64 modelMs = clock.elapsed();

    std::printf("report_dlg_bench: %d sales of the airline and period (%d in the database)\n",
        lines, total + total / 9);
    std::printf("  Загрузить все в отчет (statement, list, commit): %lld ms; the bulk statement "
                "alone: %lld ms\n",
        static_cast<long long>(loadMs), static_cast<long long>(bareMs));
    std::printf(
        "  line list read again: %lld ms; the report's %d sales through the model: %lld ms\n",
        static_cast<long long>(listMs), modelLines, static_cast<long long>(modelMs));
    std::fflush(stdout);
    // The dialog goes while the session is still connected and while the report and parameters it
    // was given still exist.
    dlg.reset();
    session->Disconnect();
    // Every tenth sale belongs to the other airline, so the fill is enlarged to leave exactly
    // total: for 20000 it makes 22222 sales, of which 2222 have n ending in 9, and 20000 remain.
    return lines == total ? 0 : 1;
}

} // namespace

// Exit code 0 means the line count matched, 1 that it did not, and 2 that an exception ended the
// run, with its text on stderr.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "report_dlg_bench: %s\n", e.what());
        return 2;
    }
}
