// Times preparing and rendering to PDF of a report of 10,000 rows in two group levels.
#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_renderer.h>

#include <core/model/pd_list_dataset.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QStringList fields{QStringLiteral("CURRENCY"), QStringLiteral("AGENT"),
        QStringLiteral("TICKET"), QStringLiteral("SUMMA")};
    QStandardItemModel model(rows, int(fields.size()));
    for (int c = 0; c < fields.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, fields.at(c), TPDListDataset::FieldNameRole);
    const char *currencies[] = {"BYN", "EUR", "RUB", "USD"};
    for (int r = 0; r < rows; ++r) {
        const int cur = r * 4 / rows;
        model.setData(model.index(r, 0), QString::fromLatin1(currencies[cur]));
        model.setData(model.index(r, 1), QStringLiteral("Агент %1").arg(r * 40 / rows));
        model.setData(model.index(r, 2), QStringLiteral("555-%1").arg(r, 7, 10, QLatin1Char('0')));
        model.setData(model.index(r, 3), (r % 1000) / 10.0);
    }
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
    engine.setDataset(QStringLiteral("SQLDataset"), &model);
    QElapsedTimer t;
    t.start();
    const TRPreparedReport report = engine.prepare();
    const qint64 prepareMs = t.restart();
    QTemporaryDir dir;
    TRRenderer::exportPdf(report, dir.filePath(QStringLiteral("bench.pdf")));
    const qint64 renderMs = t.elapsed();
    std::printf("rows %d, pages %d: prepare %lld ms, render to PDF %lld ms, total %lld ms\n", rows,
        report.pageCount(), static_cast<long long>(prepareMs), static_cast<long long>(renderMs),
        static_cast<long long>(prepareMs + renderMs));
    return 0;
}
