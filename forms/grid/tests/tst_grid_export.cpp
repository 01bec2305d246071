// Exports and printing of the data grid: XLSX read back as a zip, HTML and text of selected
// rows, the "|"-framed text, XML, and PDF pages.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_printer.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct ExportFixture
{
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
    int name = -1, city = -1, summa = -1, note = -1;

    explicit ExportFixture(int rows = 0)
    {
        QList<QVariantList> data{
            {QStringLiteral("Петров"), QStringLiteral("Минск"), 100.5, QStringLiteral("скрыто-1")},
            {QStringLiteral("Иванов"), QStringLiteral("Гомель"), 20.25, QStringLiteral("скрыто-2")},
            {QStringLiteral("Сидоров"), QStringLiteral("Минск"), 300.125, QStringLiteral("скрыто-3")},
            {QStringLiteral("Петренко"), QStringLiteral("Брест"), 5.0, QStringLiteral("скрыто-4")},
            {QStringLiteral("Андреев"), QStringLiteral("Гомель"), 70.0, QStringLiteral("скрыто-5")},
            {QStringLiteral("Кузнецов"), QStringLiteral("Минск"), 4.25, QStringLiteral("скрыто-6")},
        };
        for (int r = 0; r < rows; ++r)
            data << QVariantList{QStringLiteral("Пассажир %1").arg(r), QStringLiteral("Город %1").arg(r % 7), double(r), QString()};
        model.reset(GridTest::makeModel(nullptr, {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("SUMMA"),
                                                  QStringLiteral("NOTE")},
                                        data));
        grid.setTitle(QStringLiteral("Пассажиры"));
        name = grid.addColumn(QStringLiteral("NAME"), QStringLiteral("ФИО"), GridColumnKind::Text, 140);
        city = grid.addColumn(QStringLiteral("CITY"), QStringLiteral("Город"), GridColumnKind::Text, 100);
        GridColumn s;
        s.fieldName = QStringLiteral("SUMMA");
        s.caption = QStringLiteral("Сумма");
        s.editor.kind = GridColumnKind::Currency;
        s.displayFormat = QStringLiteral(",0.######");
        s.width = 90;
        summa = grid.addColumn(s);
        note = grid.addColumn(QStringLiteral("NOTE"), QStringLiteral("Примечание"));
        grid.setColumnVisible(note, false);
        const int person = grid.addBand(QStringLiteral("Пассажир"));
        const int money = grid.addBand(QStringLiteral("Оплата"));
        grid.setColumnBand(name, person);
        grid.setColumnBand(city, person);
        grid.setColumnBand(summa, money);
        grid.setFooterVisible(true);
        grid.setFooterSummary(summa, GridSummaryKind::Sum, QStringLiteral(",0.######"));
        grid.setModel(model.get());
        grid.resize(520, 300);
    }
};

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xlsxHoldsVisibleCellsAndFooter();
    void htmlAndTextOfSelectedRows();
    void framedTextLinesUp();
    void xmlWithGroupsExpanded();
    void writeErrorsAreReported();
    void pdfHasAsManyPagesAsRowsNeed();
    void printerPathPrintsTheSamePages();
    void previewShowsThePages();

private:
    QTemporaryDir m_dir;
};

void TestGridExport::xlsxHoldsVisibleCellsAndFooter()
{
    ExportFixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    GridTest::saveScreenshot(&f.grid, QStringLiteral("export_grid"));
    const QString path = m_dir.filePath(QStringLiteral("grid.xlsx"));
    QString error;
    QVERIFY2(f.grid.exportToFile(path, GridExportFormat::Xlsx, false, &error), qPrintable(error));
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(path);
    QVERIFY(!cells.isEmpty());
    QCOMPARE(cells.value(1).value(0), QStringLiteral("Пассажир"));
    QCOMPARE(cells.value(1).value(2), QStringLiteral("Оплата"));
    QCOMPARE(cells.value(2).values(), (QStringList{QStringLiteral("ФИО"), QStringLiteral("Город"), QStringLiteral("Сумма")}));
    QCOMPARE(cells.value(3).value(0), QStringLiteral("Петров"));
    QCOMPARE(cells.value(3).value(1), QStringLiteral("Минск"));
    QCOMPARE(cells.value(3).value(2).toDouble(), 100.5);
    QCOMPARE(cells.value(8).value(0), QStringLiteral("Кузнецов"));
    QCOMPARE(cells.value(9).value(2).toDouble(), 500.125); // the footer row
    QCOMPARE(cells.size(), 9);
    const QString sheet = QString::fromUtf8(GridTest::zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:B1\"/>")));
    for (const auto &row : cells)
        for (const QString &text : row)
            QVERIFY2(!text.startsWith(QStringLiteral("скрыто")) && text != QStringLiteral("Примечание"), qPrintable(text));
    // the number format of the column goes along
    const QString styles = QString::fromUtf8(GridTest::zipEntry(path, QStringLiteral("xl/styles.xml")));
    QVERIFY(styles.contains(QStringLiteral("#,##0.######")));
}

void TestGridExport::htmlAndTextOfSelectedRows()
{
    ExportFixture f;
    f.grid.setMultiSelect(true);
    f.grid.selectSourceRows({3, 1});
    const QString html = GridExport::toHtml(f.grid.exportTable(true));
    QVERIFY(html.contains(QStringLiteral("Иванов")));
    QVERIFY(html.contains(QStringLiteral("Петренко")));
    for (const char *absent : {"Петров<", "Сидоров", "Андреев", "Кузнецов"})
        QVERIFY2(!html.contains(QString::fromUtf8(absent)), absent);
    QVERIFY(html.contains(QStringLiteral("<th colspan=\"2\" align=\"center\">Пассажир</th>")));
    QVERIFY(html.contains(QStringLiteral(">25.25<"))); // the footer over the exported rows
    const QString htmlPath = m_dir.filePath(QStringLiteral("selected.html"));
    QVERIFY(f.grid.exportToFile(htmlPath, GridExportFormat::Html, true));
    QFile file(htmlPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), html);

    const QStringList lines = GridExport::toText(f.grid.exportTable(true)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{QStringLiteral("Пассажир\t\tОплата"), QStringLiteral("ФИО\tГород\tСумма"),
                                 QStringLiteral("Иванов\tГомель\t20.25"), QStringLiteral("Петренко\tБрест\t5"),
                                 QStringLiteral("\t\t25.25")}));
    // nothing selected: every row
    f.grid.clearSelection();
    QCOMPARE(f.grid.exportTable(true).dataRowCount(), 6);
}

void TestGridExport::framedTextLinesUp()
{
    ExportFixture f;
    f.grid.groupBy(f.city);
    const QString path = m_dir.filePath(QStringLiteral("framed.txt"));
    QVERIFY(f.grid.exportToFile(path, GridExportFormat::FramedText));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 8);
    QList<int> dataBars;
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(u'|') && line.endsWith(u'|'), qPrintable(line));
        QCOMPARE(line.size(), lines.first().size());
        if (line.contains(QStringLiteral("Петров"))) {
            for (int i = 0; i < line.size(); ++i)
                if (line.at(i) == u'|')
                    dataBars << i;
        }
    }
    QCOMPARE(dataBars.size(), 3); // the city column is grouped: name and sum stay
    const QString header = lines.filter(QStringLiteral("ФИО")).value(0);
    QCOMPARE(header.indexOf(u'|', 1), dataBars.at(1));
    QVERIFY(lines.filter(QStringLiteral("Город : Минск")).size() == 1);
    QVERIFY(lines.last().contains(QStringLiteral("500.125 |")));
}

void TestGridExport::xmlWithGroupsExpanded()
{
    ExportFixture f;
    f.grid.groupBy(f.city);
    f.grid.collapseAll();
    const QString xml = GridExport::toXml(f.grid.exportTable());
    QXmlStreamReader reader(xml);
    int data = 0;
    int groups = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("row")) {
            const QString kind = reader.attributes().value(QLatin1String("kind")).toString();
            data += kind == QLatin1String("data");
            groups += kind == QLatin1String("group");
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(data, 6);
    QCOMPARE(groups, 3);
    QVERIFY(xml.contains(QStringLiteral("value=\"300.125\"")));
    QVERIFY(f.grid.exportToFile(m_dir.filePath(QStringLiteral("grid.xml")), GridExportFormat::Xml));
}

void TestGridExport::writeErrorsAreReported()
{
    ExportFixture f;
    QString error;
    const QString bad = m_dir.filePath(QStringLiteral("no-such-folder/grid.html"));
    QVERIFY(!f.grid.exportToFile(bad, GridExportFormat::Html, false, &error));
    QVERIFY(error.startsWith(QStringLiteral("Не удалось записать файл ")));
    error.clear();
    QVERIFY(!f.grid.exportToFile(m_dir.filePath(QStringLiteral("no-such-folder/grid.xlsx")), GridExportFormat::Xlsx, false, &error));
    QVERIFY(error.startsWith(QStringLiteral("Не удалось записать файл ")));
}

void TestGridExport::pdfHasAsManyPagesAsRowsNeed()
{
    {
        ExportFixture small;
        int pages = 0;
        QVERIFY(small.grid.printToPdf(m_dir.filePath(QStringLiteral("small.pdf")), &pages));
        QCOMPARE(pages, 1);
    }
    ExportFixture f(400);
    const QString path = m_dir.filePath(QStringLiteral("grid.pdf"));
    int pages = 0;
    QString error;
    QVERIFY2(f.grid.printToPdf(path, &pages, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    const int written = int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    QCOMPARE(written, pages);
    QVERIFY(pages > 3);

    // every row is on one page; every page but the last is full
    const GridExportTable table = f.grid.exportTable();
    QPdfWriter probe(m_dir.filePath(QStringLiteral("probe.pdf")));
    probe.setResolution(300);
    const QList<GridPrintPage> layout = GridPrinter::paginate(table, f.grid.printSettings(), &probe);
    QCOMPARE(int(layout.size()), pages);
    QList<int> printed;
    for (const GridPrintPage &p : layout)
        printed << p.rows;
    QList<int> expected;
    for (int r = 0; r < table.rows.size(); ++r)
        if (table.rows.at(r).kind != GridExportRow::Band && table.rows.at(r).kind != GridExportRow::Header)
            expected << r;
    QCOMPARE(printed, expected);
    const qsizetype full = layout.at(1).rows.size();
    for (int i = 1; i + 1 < layout.size(); ++i)
        QCOMPARE(layout.at(i).rows.size(), full);
    QVERIFY(layout.first().rows.size() <= full); // the title takes room on the first page
    QVERIFY(layout.last().rows.size() <= full);
    QCOMPARE(pages, 1 + int((expected.size() - layout.first().rows.size() + full - 1) / full));
}

void TestGridExport::printerPathPrintsTheSamePages()
{
    ExportFixture f(150);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("printer.pdf")));
    const int printed = f.grid.print(&printer);
    int pdfPages = 0;
    QVERIFY(f.grid.printToPdf(m_dir.filePath(QStringLiteral("direct.pdf")), &pdfPages));
    QCOMPARE(printed, pdfPages);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 20.0);
    const GridPrintSettings second = GridPrintSettings::secondFamily();
    QCOMPARE(second.margins.top(), 12.7);
}

void TestGridExport::previewShowsThePages()
{
    ExportFixture f(150);
    int pdfPages = 0;
    QVERIFY(f.grid.printToPdf(m_dir.filePath(QStringLiteral("for-preview.pdf")), &pdfPages));
    GridTest::PreviewShown shown;
    GridTest::answerPrintPreview(&shown, QSize(700, 950), QStringLiteral("print_preview"));
    f.grid.printPreview();
    QCOMPARE(shown.title, QStringLiteral("Предварительный просмотр"));
    QCOMPARE(shown.pages, pdfPages);
}

QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
