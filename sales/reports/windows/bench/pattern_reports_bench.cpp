// pattern_reports_bench: "Реестр билетов" over 100,000 sales of a year on an embedded Firebird
// database (offscreen): the settings page left for the template page (the query, the grid's rows
// and the prepared preview) beside the query and its rows alone, then the prepared report written
// as a spreadsheet. Run by hand: pattern_reports_bench [sales].
#include <sales/reports/bench/sales_reports_bench.h>
#include <sales/reports/windows/scs_office_widgets.h>
#include <sales/reports/windows/scs_pattern_reports.h>

#include <blanks/windows/bso_windows.h>

#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/windows/form_base_report_period.h>
#include <reports/windows/reports_windows.h>

#include <forms/params/filter_frames.h>

#include <core/sql/sd_query_model.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The numbers 0 .. 99999 from five digits, for one-statement fills.
QString numbers()
{
    // Firebird selects need a table, so each digit is read from the one-row rdb$database; the loop
    // appends 1 to 9, giving ten rows in column x.
    QString digits = QStringLiteral("select 0 x from rdb$database");
    for (int d = 1; d <= 9; ++d)
        digits += QStringLiteral(" union all select %1 from rdb$database").arg(d);
    // Joins the ten digits with themselves five times, one copy per decimal place, so each n from
    // 0 to 99999 comes out once: a.x = 5, b.x = 2, c.x = 1 and zeros give 125. The result is a
    // bracketed subquery to be put after "from"; a fill that asks for more than 100000 numbers
    // still gets only 100000.
    return QStringLiteral(
        "(with d as (%1) select a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x n "
        "from d a, d b, d c, d e, d f)")
        .arg(digits);
}

// A type-operation frame that lists nothing (the bench chooses no types).
class TBenchTypeFrame : public TFrameBaseFilter
{
public:
    using TFrameBaseFilter::TFrameBaseFilter;
    TPDClass ListClass() const override { return &TPDList::staticMetaObject; }
    TPDClass RecordClass() const override { return &TPDObject::staticMetaObject; }
    int NodeNum() const override { return 6030; }
    QString IdColumn() const override { return QStringLiteral("ID"); }
};

// Fills a throwaway database, drives the report form as a user would and times three steps.
// Returns 0 when the grid holds exactly as many rows as sales were asked for, otherwise 1; errors
// leave as exceptions for main to report.
int run(int total)
{
    // Declared first so that it is destroyed last: the database and the spreadsheet lie in this
    // folder, which is deleted with it.
    QTemporaryDir folder;
    TSDSession *session = OpenSalesReportsBench(folder.filePath(QStringLiteral("pattern_reports_bench.fdb")),
        {"/core/system/texts/", "/refbooks/sql/", "/flow/sql/", "/blanks/sql/", "/sales/model/sql/",
            "/sales/reports/sql/", "/reports/windows/texts/", "/sales/reports/windows/texts/"});
    RegisterReportsWindows();
    RegisterBsoWindows();
    // Set before the form is built, so that a form asking for this filter gets the empty frame.
    // The hook outlives this function and is cleared again at the end.
    ScsOfficeWidgets().TypeOperationFilter = [](QWidget *parent) { return new TBenchTypeFrame(parent); };
    // The sales refer to these rows by id: type 621, currency 602, organisation 601 and register
    // 603.
    BenchExec(session, QStringLiteral("insert into scs_type_operation (id, code, code_sim, name) values (621, 1, 'S', 'Продажа')"));
    BenchExec(session, QStringLiteral("insert into currency (currency_id, kod, name, round_to) values (602, 'EUR', 'Евро', 2)"));
    BenchExec(session, QStringLiteral("insert into org (org_id, name) values (601, 'АГЕНТСТВО')"));
    BenchExec(session, QStringLiteral("insert into scs_reestr (reestr_id, kod, name) values (603, 5, 'Реестр 5')"));
    // the sales of 2025, a day of the year each, with a payment each
    BenchExec(session,
        QStringLiteral("insert into scs_sale (scs_sale_id, kod_avia, org_id, num, dat, type_operation_id, cur_fare_id, "
                       "fio_pass, reestr_id, num_pz_in_reestr, psum_fare, psum_tax, psum_total) select 100000 + n, "
                       "iif(mod(n, 10) = 9, '555', '628'), 601, 6282100000 + n, "
                       "dateadd(mod(n, 365) day to cast('2025-01-01' as timestamp)), 621, 602, 'PASSENGER/' || n, 603, "
                       "n + 1, 100 + mod(n, 50), 12.5, 112.5 + mod(n, 50) from %1 where n < %2")
            .arg(numbers())
            .arg(total));
    // Each payment equals its sale's total: for n = 7 the sale has 107 + 12.5 = 119.5 and the
    // payment is 112.5 + 7 = 119.5. Both fills take the same numbers, so payment 300007 belongs to
    // sale 100007.
    BenchExec(session,
        QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, currency_id, psum_fare) "
                       "select 300000 + n, 100000 + n, 602, 112.5 + mod(n, 50) from %1 where n < %2")
            .arg(numbers())
            .arg(total));
    session->Commit();

    TFormReportScsReestrAudInt form;
    form.ReportCode = QStringLiteral("TFormReportScsReestrAudInt");
    form.resize(1200, 700);
    form.show();
    // Lets the form finish showing before keys are sent to its fields.
    QApplication::processEvents();
    // The period spans the whole fill: mod(n, 365) counts days from 1 January, so n = 364 falls on
    // 31 December 2025 and n = 365 on 1 January again.
    QTest::keyClicks(form.EdDatBeg, QStringLiteral("01.01.2025"));
    QTest::keyClicks(form.EdDatEnd, QStringLiteral("31.12.2025"));

    QElapsedTimer clock;
    clock.start();
    form.SelectPage(TFormBaseReport::PageTemplate, true);
    // Kept inside the timing so that work queued by the page change is counted too.
    QApplication::processEvents();
    const qint64 previewMs = clock.elapsed();
    // A missing model counts as 0 rows, which makes the run fail for any positive number of sales.
    const int rows = form.QueryModel(0) ? form.QueryModel(0)->rowCount() : 0;
    const int pages = form.Preview()->report().pageCount();

    // the baseline: the query and its rows alone, run again (the database's cache is warm now)
    clock.restart();
    // As the first run also had to warm the cache, the difference between the two figures is not
    // purely the cost of the grid and the preview.
    form.RunQueryIntoModel(0, false);
    const qint64 queryMs = clock.elapsed();

    const QString xlsx = folder.filePath(QStringLiteral("reestr.xlsx"));
    clock.restart();
    // Takes the report already held by the preview, so preparing it is not part of this figure.
    TRRenderer::exportXlsx(form.Preview()->report(), xlsx);
    const qint64 xlsxMs = clock.elapsed();

    std::printf("pattern_reports_bench: Реестр билетов over %d sales of 2025: %d lines, %d pages\n", total, rows, pages);
    std::printf("  to the preview (query, rows, prepared report): %lld ms; the query and its rows alone: %lld ms\n",
        static_cast<long long>(previewMs), static_cast<long long>(queryMs));
    std::printf("  to XLSX (%lld bytes): %lld ms\n", static_cast<long long>(QFileInfo(xlsx).size()),
        static_cast<long long>(xlsxMs));
    std::fflush(stdout);
    form.close();
    ScsOfficeWidgets().TypeOperationFilter = nullptr;
    session->Disconnect();
    // Both airline codes of the fill count here, since the report is expected to list every sale.
    return rows == total ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value set
    // by the caller is kept, so the form can be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pattern_reports_bench: %s\n", e.what());
        return 2;
    }
}
