// Times preparing and rendering to PDF of a report of 10,000 rows in two group levels, with
// the same pages drawn by reportlab as the baseline where Debian's python3-reportlab is
// installed. Run: rpt_bench [ROWS] [--runs N] (medians of N runs, 5 by default).
#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_renderer.h>

#include <core/model/pd_list_dataset.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Takes the vector by value, so sorting leaves the caller's order alone. It needs at least one
// value, which main() ensures by making at least one run. For 3, 1, 2 it gives 2; for 4, 1, 3, 2
// it gives the mean of the middle pair, 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time used by the process, in milliseconds. Only the difference of two readings has a
// meaning, and with several threads at work it can exceed the elapsed time.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// The placed texts page by page, as the baseline script reads them.
bool writeObjects(const TRPreparedReport &report, const QString &path)
{
    // Writes tab-separated lines. A line that starts with "page" gives the page size, and the
    // lines after it hold eight fields each: x, y, width, height, font size, bold as 1 or 0,
    // alignment and text.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const TRPreparedPage &page : report.pages) {
        out += "page\t" + QByteArray::number(page.size.width()) + '\t' + QByteArray::number(page.size.height()) + '\n';
        for (const TRPlacedBand &band : page.bands) {
            for (const TRPlacedObject &o : band.objects) {
                if (o.kind != TRPlacedObject::Text)
                    continue;
                // simplified() turns tabs and line breaks inside a text into single spaces;
                // without it such a text would split into extra fields or lines.
                out += QByteArray::number(o.rect.x()) + '\t' + QByteArray::number(o.rect.y()) + '\t'
                    + QByteArray::number(o.rect.width()) + '\t' + QByteArray::number(o.rect.height()) + '\t'
                    + QByteArray::number(o.fontSize) + '\t' + (o.bold ? "1" : "0") + '\t'
                    + QByteArray::number(o.alignment) + '\t' + o.text.simplified().toUtf8() + '\n';
            }
        }
    }
    return f.write(out) == out.size();
}

// The median ms of reportlab drawing the same texts, or a note why there is none.
QString reportlabMs(const TRPreparedReport &report, const QString &folder, int runs, double *ms)
{
    // The system's python3 is tried before the one on the PATH, because a Debian package installs
    // its modules for the system interpreter.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("no python3: the reportlab baseline is skipped");
    // Any result but 0 counts as not installed, which includes an interpreter that fails to start
    // or crashes.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import reportlab")}) != 0)
        return QStringLiteral("reportlab is not installed (Debian: python3-reportlab): the baseline is skipped");
    const QString objects = folder + QStringLiteral("/objects.tsv");
    if (!writeObjects(report, objects))
        return QStringLiteral("cannot write ") + objects;
    QProcess p;
    p.start(python, {QStringLiteral(ZELMAR_RPT_REPORTLAB_SCRIPT), objects, folder + QStringLiteral("/reportlab.pdf"),
                        QString::number(runs)});
    // Waits up to ten minutes. A process that never started also ends here, since
    // waitForFinished() then returns false.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return QStringLiteral("the reportlab run failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    // The script has to print a single number with a decimal point and nothing else. An empty note
    // means success; with any other note the caller must not use the time.
    bool ok = false;
    *ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? QString() : QStringLiteral("the reportlab run printed no time");
}

} // namespace

// Builds a model of sorted rows and a template with two nested groups, then times preparing and
// PDF output separately in each run. The report of the last run supplies the page count and the
// texts for the baseline.
int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which reads it to choose the platform. A
    // value already set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int runs = 5;
    const int at = int(args.indexOf(QLatin1String("--runs")));
    if (at >= 0) {
        // A missing or unreadable number converts to 0 and is raised to 1, so the medians have at
        // least one value.
        runs = std::max(1, args.value(at + 1).toInt());
        // Removes the option with its number, or the option alone when it comes last. What remains
        // starts with ROWS wherever the option stood: "--runs 3 5000" leaves "5000".
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    const int rows = !args.isEmpty() ? args.first().toInt() : 10000;
    const QStringList fields{QStringLiteral("CURRENCY"), QStringLiteral("AGENT"),
        QStringLiteral("TICKET"), QStringLiteral("SUMMA")};
    QStandardItemModel model(rows, int(fields.size()));
    // The template refers to columns by these field names, as in [SQLDataset.AGENT], so the two
    // must match.
    for (int c = 0; c < fields.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, fields.at(c), TPDListDataset::FieldNameRole);
    const char *currencies[] = {"BYN", "EUR", "RUB", "USD"};
    for (int r = 0; r < rows; ++r) {
        // Integer division cuts the rows into four consecutive blocks. With 10,000 rows, row 2499
        // gives 0, row 2500 gives 1 and row 9999 gives 3, so the index stays inside the array.
        const int cur = r * 4 / rows;
        model.setData(model.index(r, 0), QString::fromLatin1(currencies[cur]));
        // Forty agents of 250 rows each at the default size, ten to a currency. Agent 10 begins at
        // row 2500 together with the second currency, so no agent spans two of them.
        model.setData(model.index(r, 1), QStringLiteral("Агент %1").arg(r * 40 / rows));
        model.setData(model.index(r, 2), QStringLiteral("555-%1").arg(r, 7, 10, QLatin1Char('0')));
        // Amounts run from 0.0 to 99.9 and repeat every 1000 rows; row 1234 gets 23.4.
        model.setData(model.index(r, 3), (r % 1000) / 10.0);
    }
    // The amounts are summed per agent, per currency and for the report. With 10,000 rows the
    // first agent's 250 amounts make 3,112.50 and the summary 499,500.00, which helps to check the
    // output by eye.
    const QByteArray xml = R"(<zelmarReport version="1">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
  <dataset name="SQLDataset"/>
  <band type="pageHeader" name="PageHeader" height="6"><text left="0" top="0" width="190" height="6" bold="true">Продажи</text></band>
  <band type="groupHeader" name="G1" condition="[SQLDataset.CURRENCY]" height="6"><text left="0" top="0" width="100" height="6" bold="true">Валюта [SQLDataset.CURRENCY]</text></band>
  <band type="groupHeader" name="G2" condition="[SQLDataset.AGENT]" drillDown="true" height="5"><text left="5" top="0" width="100" height="5">[SQLDataset.AGENT]</text></band>
  <band type="masterData" name="Data" dataset="SQLDataset" height="4.5">
    <text left="10" top="0" width="40" height="4.5" size="8">[Line#]</text>
    <text left="50" top="0" width="60" height="4.5" size="8">[SQLDataset.TICKET]</text>
    <text left="110" top="0" width="40" height="4.5" size="8" align="right" format=",0.00">[SQLDataset.SUMMA]</text>
  </band>
  <band type="groupFooter" name="F2" group="G2" height="5"><text left="110" top="0" width="40" height="5" align="right" format=",0.00">[SUM([SQLDataset.SUMMA])]</text></band>
  <band type="groupFooter" name="F1" group="G1" height="6"><text left="110" top="0" width="40" height="6" align="right" bold="true" format=",0.00">[SUM([SQLDataset.SUMMA])]</text></band>
  <band type="reportSummary" name="Summary" height="6"><text left="110" top="0" width="40" height="6" align="right" bold="true" format=",0.00">[SUM([SQLDataset.SUMMA])]</text></band>
  <band type="pageFooter" name="PageFooter" height="6"><text left="0" top="0" width="190" height="6" align="right">Стр. [Page#] из [TotalPages#]</text></band>
</zelmarReport>)";
    TREngine engine;
    engine.setReportTemplate(TRTemplate::loadXml(xml, QStringLiteral("bench.frf")));
    // The engine is given a pointer to the model, which is declared before the engine and
    // therefore destroyed after it.
    engine.setDataset(QStringLiteral("SQLDataset"), &model);
    QTemporaryDir dir;
    std::vector<double> prepareMs, renderMs, renderCpuMs;
    TRPreparedReport report;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        report = engine.prepare();
        prepareMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Restarted so that the PDF time does not include preparing. The processor time is read
        // around the same call.
        t.restart();
        const double cpu = cpuMs();
        TRRenderer::exportPdf(report, dir.filePath(QStringLiteral("bench.pdf")));
        renderCpuMs.push_back(cpuMs() - cpu);
        renderMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double render = median(renderMs);
    // The total is the sum of the two medians, not the median of the runs' totals.
    std::printf("rows %d, pages %d, medians of %d runs: prepare %.1f ms, render to PDF %.1f ms (processor %.1f ms), "
                "total %.1f ms\n",
        rows, report.pageCount(), runs, median(prepareMs), render, median(renderCpuMs), median(prepareMs) + render);
    double baseline = 0;
    const QString note = reportlabMs(report, dir.path(), runs, &baseline);
    if (!note.isEmpty())
        std::printf("%s\n", qPrintable(note));
    else
        std::printf("reportlab, the same texts on the same pages: %.1f ms; render / reportlab %.2f (target 1.5)\n",
            baseline, render / baseline);
    // A skipped baseline or a ratio above the target does not change the exit code; both are only
    // printed.
    return 0;
}
