// Tests of preparing reports: golden dumps, PDF, prepared-report files, drill-down and XLSX.
#include "rpt_test_util.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_expression.h>
#include <reports/engine/rpt_renderer.h>

#include <core/system/sys_common_zip.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

// Prepares sample templates with small in-memory models and checks the result as a text dump, a
// PDF, a saved report file, a printout and a spreadsheet. Fixture functions build the models, and
// prepareCase binds them to the dataset names the templates use and sets the shared report
// variables. The main golden test walks a table of cases, while the other tests drive an engine
// directly where they need handlers, collapsing, progress signals or a failing load. The models
// stay owned by the tests, so each must outlive the engine's use of it.
struct Case
{
    QString templateName;
    QString golden;
    std::unique_ptr<QStandardItemModel> master;
    std::unique_ptr<QStandardItemModel> detail;
};

// The three sums add up to 1236088.491, which the golden case expects as 1,236,088.49. The
// apostrophe in the last name checks that quotes in data pass through unchanged.
std::unique_ptr<QStandardItemModel> clients()
{
    return rptMakeModel({QStringLiteral("NAME"), QStringLiteral("SUMMA")},
        {{QStringLiteral("Иванов"), 1500.5}, {QStringLiteral("Петров"), 20.1},
            {QStringLiteral("O'Neil"), 1234567.891}});
}

// Rows of one currency stand next to each other, because a group starts when its condition
// changes. The expected totals are 300.30 for BYN, 0.30 for EUR and 310.60 for the whole report;
// 0.1 + 0.2 also probes decimal summing.
std::unique_ptr<QStandardItemModel> sales()
{
    return rptMakeModel({QStringLiteral("CURRENCY"), QStringLiteral("TICKET"), QStringLiteral("SUMMA")},
        {{QStringLiteral("BYN"), QStringLiteral("555-0001"), 100.1},
            {QStringLiteral("BYN"), QStringLiteral("555-0002"), 200.2},
            {QStringLiteral("EUR"), QStringLiteral("555-0003"), 0.1},
            {QStringLiteral("EUR"), QStringLiteral("555-0004"), 0.2},
            {QStringLiteral("USD"), QStringLiteral("555-0005"), 10}});
}

// Numbers are padded to three digits, so row 1 reads "Билет 001". With n = 0 the model still has
// its TICKET column but no rows, which is how the tests get an empty dataset.
std::unique_ptr<QStandardItemModel> tickets(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("Билет %1").arg(i, 3, 10, QLatin1Char('0'))});
    return rptMakeModel({QStringLiteral("TICKET")}, rows);
}

// Pass an engine to keep it after the call, for example to collapse groups and prepare again;
// otherwise a local one is used and only the prepared report survives. A detail model is bound
// only when given, so templates with a single dataset can leave it out.
TRPreparedReport prepareCase(const QString &templateName, QAbstractItemModel *master,
    QAbstractItemModel *detail = nullptr, TREngine *engine = nullptr)
{
    TREngine local;
    TREngine &e = engine ? *engine : local;
    e.loadTemplate(rptDataPath(templateName));
    e.setDataset(QStringLiteral("SQLDataset"), master);
    if (detail)
        e.setDataset(QStringLiteral("SQLDatasetDetail"), detail);
    e.variables().addCategory(QStringLiteral("Отчет"));
    e.variables().set(QStringLiteral("Period"), QStringLiteral("декабрь 2026"));
    return e.prepare();
}

// The third document has no rows in documentLines, so the master-detail case also covers a master
// without details and expects "Строк: 0" for it.
std::unique_ptr<QStandardItemModel> documents()
{
    return rptMakeModel({QStringLiteral("ID"), QStringLiteral("NUM"), QStringLiteral("DAT")},
        {{1, QStringLiteral("А-17"), QDate(2026, 12, 1)}, {2, QStringLiteral("А-18"), QDate(2026, 12, 2)},
            {3, QStringLiteral("А-19"), QDate(2026, 12, 3)}});
}

std::unique_ptr<QStandardItemModel> documentLines()
{
    return rptMakeModel({QStringLiteral("DOC_ID"), QStringLiteral("NAME"), QStringLiteral("SUMMA")},
        {{1, QStringLiteral("Авиабилет Минск — Рига"), 250.3}, {2, QStringLiteral("Сбор"), 5},
            {1, QStringLiteral("Сервисный сбор"), 10.1}, {1, QStringLiteral("Страховка"), 0.6}});
}

struct Golden
{
    const char *templateName;
    const char *golden;
    // The models are made by functions, so each case builds its own when it runs and the table
    // itself holds no model. An empty detail function means the template has no detail dataset.
    std::function<std::unique_ptr<QStandardItemModel>()> master;
    std::function<std::unique_ptr<QStandardItemModel>()> detail;
    // The texts must appear in the PDF in this order. A text listed twice must occur twice, as the
    // page title in the pages.frf case does.
    QStringList pdfTexts;
    int pages;
};

QList<Golden> goldenCases()
{
    return {
        {"master3.frf", "master3.dump", clients, nullptr,
            {QStringLiteral("Список клиентов"), QStringLiteral("Иванов"), QStringLiteral("1,500.50"),
                QStringLiteral("O'Neil"), QStringLiteral("1,234,567.89"), QStringLiteral("1,236,088.49")},
            1},
        {"groups.frf", "groups.dump", sales, nullptr,
            {QStringLiteral("Валюта BYN"), QStringLiteral("300.30"), QStringLiteral("Валюта EUR"),
                QStringLiteral("0.30"), QStringLiteral("Валюта USD"), QStringLiteral("310.60")},
            1},
        {"master_detail.fr3", "master_detail.dump", documents, documentLines,
            {QStringLiteral("Счет № А-17 от 01.12.2026"), QStringLiteral("Страховка"),
                QStringLiteral("261.00"), QStringLiteral("Счет № А-18"), QStringLiteral("5.00"),
                QStringLiteral("Счет № А-19"), QStringLiteral("Строк: 0")},
            1},
        {"pages.frf", "pages.dump", [] { return tickets(20); }, nullptr,
            {QStringLiteral("Реестр билетов"), QStringLiteral("Билет 001"), QStringLiteral("Стр. 1 из 3"),
                QStringLiteral("Реестр билетов"), QStringLiteral("Стр. 2 из 3"), QStringLiteral("Билет 020"),
                QStringLiteral("Стр. 3 из 3")},
            3},
        // A column header over several pages stands at the top of each of them, whether or
        // not the page count makes the report be prepared twice.
        {"columns.frf", "columns.dump", [] { return tickets(22); }, nullptr,
            {QStringLiteral("Реестр билетов"), QStringLiteral("№"), QStringLiteral("Билет 001"),
                QStringLiteral("Стр. 1"), QStringLiteral("№"), QStringLiteral("Билет 007"), QStringLiteral("Стр. 2"),
                QStringLiteral("№"), QStringLiteral("Билет 014"), QStringLiteral("Стр. 3"), QStringLiteral("№"),
                QStringLiteral("Билет 022"), QStringLiteral("Стр. 4")},
            4},
        {"columns_total.frf", "columns_total.dump", [] { return tickets(22); }, nullptr,
            {QStringLiteral("Реестр билетов"), QStringLiteral("№"), QStringLiteral("Билет 001"),
                QStringLiteral("Стр. 1 из 4"), QStringLiteral("№"), QStringLiteral("Билет 007"),
                QStringLiteral("Стр. 2 из 4"), QStringLiteral("№"), QStringLiteral("Билет 014"),
                QStringLiteral("Стр. 3 из 4"), QStringLiteral("№"), QStringLiteral("Билет 022"),
                QStringLiteral("Стр. 4 из 4")},
            4},
        {"stretch.frf", "stretch.dump",
            [] {
                // The second note has three lines between two single-line ones, so its band has to
                // grow and what follows has to move down.
                return rptMakeModel({QStringLiteral("ID"), QStringLiteral("NOTE")},
                    {{1, QStringLiteral("одна строка")},
                        {2, QStringLiteral("первая\nвторая\nтретья")}, {3, QStringLiteral("снова одна")}});
            },
            nullptr, {QStringLiteral("первая"), QStringLiteral("третья"), QStringLiteral("Конец")}, 1},
        {"empty.frf", "empty.dump", [] { return tickets(0); }, nullptr,
            {QStringLiteral("Отчет за декабрь 2026"), QStringLiteral("Записей: 0"), QStringLiteral("Сумма: 0.00")},
            1},
    };
}

} // namespace

TEST(ReportEngine, GoldenDumpsAndPdf)
{
    QTemporaryDir dir;
    for (const Golden &g : goldenCases()) {
        SCOPED_TRACE(g.templateName);
        auto master = g.master();
        auto detail = g.detail ? g.detail() : nullptr;
        // Both models live until the end of this loop pass, while the dump, the PDF and the page
        // count are all taken from this one prepared report.
        const TRPreparedReport r
            = prepareCase(QString::fromUtf8(g.templateName), master.get(), detail.get());
        const QString diff = rptCompareGolden(QString::fromUtf8(g.golden), r.dump());
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
        EXPECT_EQ(r.pageCount(), g.pages);

        const QString pdf = dir.filePath(QString::fromUtf8(g.golden) + QStringLiteral(".pdf"));
        TRRenderer::exportPdf(r, pdf);
        // The page count is checked again in the written PDF, so a page lost or added by the
        // renderer shows up even when the prepared report is right.
        EXPECT_EQ(rptPdfPages(pdf), g.pages);
        const QString text = rptPdfText(pdf);
        qsizetype at = 0;
        for (const QString &want : g.pdfTexts) {
            // Each search starts behind the previous hit, which is what enforces the order. In the
            // pages.frf case the second "Реестр билетов" is looked for only after "Стр. 1 из 3",
            // so the title of page 1 cannot satisfy it.
            const qsizetype found = text.indexOf(want, at);
            EXPECT_GE(found, 0) << "missing in order: " << want.toStdString() << "\n" << text.toStdString();
            // After a miss the position stays where it was, so one missing text does not make the
            // following ones fail too.
            if (found >= 0)
                at = found + want.size();
        }
    }
}

TEST(ReportEngine, EmptyDatasetGivesTitleAndSummaryOnly)
{
    auto model = tickets(0);
    const TRPreparedReport r = prepareCase(QStringLiteral("empty.frf"), model.get());
    QStringList bands;
    for (const TRPlacedBand &b : r.pages.at(0).bands)
        bands << b.name;
    // Comparing the whole list of band names also proves that no data, header or footer band was
    // placed on the page for an empty dataset.
    EXPECT_EQ(bands, QStringList({QStringLiteral("Title"), QStringLiteral("Summary")}));
}

// Adding 0.1 ten times in binary doubles gives 0.9999999999999999, so a total kept as a double
// would fail the comparison with 1 even though it prints as 1.00. The test therefore checks both
// the printed total and the comparison inside an expression.
TEST(ReportEngine, TenthsSumExactlyInTotals)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({QStringLiteral("EUR"), QStringLiteral("t"), 0.1});
    auto model = rptMakeModel({QStringLiteral("CURRENCY"), QStringLiteral("TICKET"), QStringLiteral("SUMMA")}, rows);
    TRTemplate t = TRTemplate::loadFile(rptDataPath(QStringLiteral("groups.frf")));
    TRTemplateObject check;
    check.text = QStringLiteral("[IIF(SUM([SQLDataset.SUMMA]) = 1, 'точно', 'неточно')]");
    check.width = 50;
    check.height = 5;
    // The extra object goes into the last band of the loaded template, so the file on disk stays
    // as the golden case needs it.
    t.bands.last().objects.append(check);
    TREngine e;
    e.setReportTemplate(t);
    e.setDataset(QStringLiteral("SQLDataset"), model.get());
    const QString dump = e.prepare().dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"1.00\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"точно\""))) << dump.toStdString();
}

TEST(ReportEngine, VariablesAndFunctionHandler)
{
    TRTemplate t;
    TRTemplateBand title;
    title.type = TRTemplateBand::ReportTitle;
    title.name = QStringLiteral("Title");
    title.height = 5;
    TRTemplateObject o;
    o.width = 100;
    o.height = 5;
    // One text mixes the three sources of a value: the engine's own variable list, the function
    // handler, and the variable handler for a name that is not in the list.
    o.text = QStringLiteral("[Клиент] / [ToText(2 * 3, [Клиент] + '!')] / [param_city]");
    title.objects.append(o);
    t.bands.append(title);

    TREngine e;
    e.setReportTemplate(t);
    e.variables().addCategory(QStringLiteral("Клиенты"));
    e.variables().set(QStringLiteral("Клиент"), QStringLiteral("O'Neil"));
    QVariantList seen;
    e.setFunctionHandler([&seen](const QString &name, const QVariantList &args, QVariant &result) {
        // Function names arrive in upper case, though the template writes ToText. Returning false
        // tells the engine that the handler does not know the name.
        if (name != u"TOTEXT")
            return false;
        seen = args;
        result = QString(args.at(0).toString() + u':' + args.at(1).toString());
        return true;
    });
    e.setVariableHandler([](const QString &name, QVariant &value) {
        if (name != u"param_city")
            return false;
        value = QStringLiteral("Минск");
        return true;
    });
    const QString dump = e.prepare().dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"O'Neil / 6:O'Neil! / Минск\""))) << dump.toStdString();
    // The arguments reach the handler already evaluated: 2 * 3 as 6, and the nested variable
    // joined with the exclamation mark.
    EXPECT_EQ(seen, QVariantList({6, QStringLiteral("O'Neil!")}));

    // This name is neither in the variable list nor accepted by the handler, so prepare must throw
    // and quote the name in its message.
    t.bands[0].objects[0].text = QStringLiteral("[Нет такой]");
    e.setReportTemplate(t);
    try {
        e.prepare();
        // Reached only when nothing was thrown; without it, a missing error would let the test
        // pass.
        ADD_FAILURE();
    } catch (const EFWError &err) {
        EXPECT_EQ(err.message(), QStringLiteral("Неизвестная переменная \"Нет такой\""));
    }
}

TEST(ReportEngine, ForeignAndBrokenTemplatesLoadNothing)
{
    TREngine e;
    // A valid template is loaded first, so that the name check after the failed load can show that
    // the engine still holds it.
    e.loadTemplate(rptDataPath(QStringLiteral("master3.frf")));
    try {
        e.loadTemplate(rptDataPath(QStringLiteral("foreign.frf")));
        ADD_FAILURE();
    } catch (const ERTemplateError &err) {
        EXPECT_EQ(err.message(), QStringLiteral("Неизвестный формат шаблона foreign.frf"));
    }
    EXPECT_EQ(e.reportTemplate().name, QStringLiteral("Три строки"));
    // The band opened on the third line is not closed before the root element ends on the fourth.
    // The expected error line is that of the band.
    const QByteArray broken = "<zelmarReport>\n<page width=\"210\"/>\n<band type=\"masterData\">\n</zelmarReport>";
    try {
        TRTemplate::loadXml(broken, QStringLiteral("x.frf"));
        ADD_FAILURE();
    } catch (const ERTemplateError &err) {
        EXPECT_EQ(err.line(), 3) << err.message().toStdString();
    }
    // Written out and read back, a template prepares the same report.
    const TRTemplate t = TRTemplate::loadFile(rptDataPath(QStringLiteral("groups.frf")));
    const TRTemplate again = TRTemplate::loadXml(t.toXml(), QStringLiteral("groups.frf"));
    // Comparing the XML of both templates shows that nothing toXml writes is lost or altered by
    // loadXml.
    EXPECT_EQ(again.toXml(), t.toXml());
}

TEST(ReportEngine, PreparedReportFileRoundTrip)
{
    auto model = sales();
    const TRPreparedReport r = prepareCase(QStringLiteral("groups.frf"), model.get());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.fp3"));
    r.saveFile(path);
    EXPECT_EQ(TRPreparedReport::loadFile(path).dump(), r.dump());

    const QByteArray bytes = r.toBytes();
    // The cuts leave a bare beginning, half of the file and all but the last byte. Even one lost
    // byte must be reported as a damaged file instead of giving a shortened report.
    for (int cut : {10, int(bytes.size()) / 2, int(bytes.size()) - 1}) {
        try {
            TRPreparedReport::fromBytes(bytes.left(cut), QStringLiteral("a.fp3"));
            ADD_FAILURE() << cut;
        } catch (const EFWError &err) {
            EXPECT_TRUE(err.message().startsWith(QStringLiteral("Файл подготовленного отчета поврежден")))
                << err.message().toStdString();
        }
    }
    // A template is a readable file of the wrong kind, so it must be refused as a prepared report
    // as well.
    QFile tmpl(rptDataPath(QStringLiteral("groups.frf")));
    ASSERT_TRUE(tmpl.open(QIODevice::ReadOnly));
    EXPECT_THROW(TRPreparedReport::fromBytes(tmpl.readAll(), QStringLiteral("groups.frf")), EFWError);
}

TEST(ReportEngine, CollapseAllLeavesGroupHeaders)
{
    auto model = sales();
    TREngine e;
    // The full dump is taken before any collapsing and serves as the reference for the state after
    // everything is expanded again. Passing the engine in keeps its template, dataset and
    // variables for the later prepare calls.
    const QString full = prepareCase(QStringLiteral("groups.frf"), model.get(), nullptr, &e).dump();
    e.setAllCollapsed(true);
    const TRPreparedReport collapsed = e.prepare();
    QStringList flow;
    for (const TRPlacedBand &b : collapsed.pages.at(0).bands)
        flow << b.name;
    // With all groups collapsed, the three currency headers follow each other directly: neither
    // the ticket rows nor the group footers are placed.
    EXPECT_EQ(flow, QStringList({QStringLiteral("Title"), QStringLiteral("GroupCurrency"),
                        QStringLiteral("GroupCurrency"), QStringLiteral("GroupCurrency"),
                        QStringLiteral("Summary")}));
    EXPECT_TRUE(collapsed.dump().contains(QStringLiteral("\"310.60\""))) << "totals stay whole";
    // There is one flag per printed group, in print order, here for BYN, EUR and USD.
    EXPECT_EQ(collapsed.drillCollapsed, QList<bool>({true, true, true}));
    e.setAllCollapsed(false);
    EXPECT_EQ(e.prepare().dump(), full);
    // The flags go by group order: BYN stays open, so ticket 0001 is printed, and EUR is
    // collapsed, so ticket 0003 is not.
    e.setDrillCollapsed({false, true});
    const QString one = e.prepare().dump();
    EXPECT_TRUE(one.contains(QStringLiteral("555-0001")));
    EXPECT_FALSE(one.contains(QStringLiteral("555-0003")));
}

TEST(ReportEngine, ProgressAndCancel)
{
    auto model = tickets(20);
    TREngine e;
    e.loadTemplate(rptDataPath(QStringLiteral("pages.frf")));
    e.setDataset(QStringLiteral("SQLDataset"), model.get());
    QList<int> positions;
    int started = -1;
    int finished = 0;
    QObject::connect(&e, &TREngine::progressStarted, [&](int n) { started = n; });
    // The slot runs inside prepare, directly from the signal, so cancel takes effect while row 5
    // is being handled and no sixth position may follow.
    QObject::connect(&e, &TREngine::progressPosition, [&](int p) {
        positions << p;
        if (p == 5)
            e.cancel();
    });
    QObject::connect(&e, &TREngine::progressFinished, [&] { ++finished; });
    EXPECT_THROW(e.prepare(), EAbort);
    EXPECT_EQ(started, 20);
    EXPECT_EQ(positions, QList<int>({1, 2, 3, 4, 5}));
    // The finished signal must come exactly once even though prepare ends with an exception; a
    // progress display that relies on it would otherwise stay open.
    EXPECT_EQ(finished, 1);
}

namespace {

// The sheet of an XLSX export, one row a line, and its number formats after them.
QString xlsxSheetText(const TRPreparedReport &report)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    TRRenderer::exportXlsx(report, path);
    // An XLSX file is a ZIP archive, so it is unpacked and its XML parts are read as plain files.
    UnzipFiles(path, dir.filePath(QStringLiteral("x")), QStringLiteral("*"), QString());
    auto read = [&](const char *name) {
        QFile f(dir.filePath(QStringLiteral("x/") + QLatin1String(name)));
        // A part that cannot be opened becomes a marker text, which then shows up in the golden
        // diff instead of stopping the helper.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    };
    QString sheet = read("xl/worksheets/sheet1.xml");
    const qsizetype from = sheet.indexOf(QLatin1String("<sheetData>"));
    const qsizetype to = sheet.indexOf(QLatin1String("</sheetData>"));
    // The 12 is the length of the closing sheetData tag, which keeps that tag in the cut. If
    // either tag is absent, the whole sheet is returned, so the diff shows what was written.
    sheet = from < 0 || to < 0 ? sheet : sheet.mid(from, to - from + 12);
    // Each row gets a line of its own because rptCompareGolden reports differences by line.
    sheet.replace(QLatin1String("<row "), QLatin1String("\n<row "));
    const QString styles = read("xl/styles.xml");
    const qsizetype f0 = styles.indexOf(QLatin1String("<numFmts"));
    const qsizetype f1 = styles.indexOf(QLatin1String("</numFmts>"));
    // The 10 keeps the closing numFmts tag in the same way. The formats belong to the comparison
    // because a typed cell holds only a raw number and refers to its format through a style.
    return sheet + u'\n' + (f0 < 0 || f1 < 0 ? QString() : styles.mid(f0, f1 - f0 + 10)) + u'\n';
}

} // namespace

TEST(ReportEngine, XlsxKeepsNumbersAndDatesAsTypedCells)
{
    // Numbers and dates alone in a text are numeric cells in their display format; a text that
    // mixes them with words, and the column captions, stay texts.
    const struct
    {
        const char *templateName;
        const char *golden;
        std::function<std::unique_ptr<QStandardItemModel>()> master;
    } cases[] = {
        {"master3.frf", "master3.sheet.xml", clients},
        {"typed.frf", "typed.sheet.xml", documents},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateName);
        auto model = c.master();
        const TRPreparedReport r = prepareCase(QString::fromUtf8(c.templateName), model.get());
        const QString diff = rptCompareGolden(QString::fromUtf8(c.golden), xlsxSheetText(r));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }

    // A prepared report saved and loaded again exports the same cells.
    auto model = documents();
    const TRPreparedReport r = prepareCase(QStringLiteral("typed.frf"), model.get());
    EXPECT_EQ(xlsxSheetText(TRPreparedReport::fromBytes(r.toBytes(), QStringLiteral("typed.fp3"))),
        xlsxSheetText(r));
}

TEST(ReportEngine, ReadmeExamplePrepares)
{
    QFile readme(QStringLiteral(RPT_TEST_DATA "/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The 7 skips the opening fence with its line break, so the XML starts at its first character;
    // the next fence ends it. The first xml block of the README must therefore remain the complete
    // example template.
    const qsizetype start = text.indexOf(QStringLiteral("```xml\n")) + 7;
    const QByteArray xml = text.mid(start, text.indexOf(QStringLiteral("```"), start) - start).toUtf8();
    // Two documents in BYN and one in EUR give the group counts 2 and 1. With documentLines the
    // BYN total is 261.00 + 5.00 = 266.00. The STAMP column is there with empty bytes, so the
    // picture data has a field but no content.
    auto docs = rptMakeModel({QStringLiteral("ID"), QStringLiteral("CURRENCY"), QStringLiteral("NUM"),
                                 QStringLiteral("DAT"), QStringLiteral("STAMP")},
        {{1, QStringLiteral("BYN"), QStringLiteral("А-17"), QDate(2026, 12, 1), QByteArray()},
            {2, QStringLiteral("BYN"), QStringLiteral("А-18"), QDate(2026, 12, 2), QByteArray()},
            {3, QStringLiteral("EUR"), QStringLiteral("А-19"), QDate(2026, 12, 3), QByteArray()}});
    auto lines = documentLines();
    TREngine e;
    e.setReportTemplate(TRTemplate::loadXml(xml, QStringLiteral("example.fr3")));
    e.setDataset(QStringLiteral("SQLDataset"), docs.get());
    e.setDataset(QStringLiteral("SQLDatasetDetail"), lines.get());
    e.variables().set(QStringLiteral("Период отчета"), QStringLiteral("декабрь 2026"));
    const QString dump = e.prepare().dump();
    for (const QString &want : {QStringLiteral("\"ООО \"Зелмар\"\""), QStringLiteral("\"Счета за декабрь 2026\""),
             QStringLiteral("\"1. Счет № А-17 от 01.12.2026\""), QStringLiteral("\"Строк: 3\""),
             QStringLiteral("\"261.00\""), QStringLiteral("\"Итого BYN: 2 счетов\""), QStringLiteral("\"266.00\""),
             QStringLiteral("\"Итого EUR: 1 счетов\""), QStringLiteral("\"Стр. 1 из 1\"")})
        EXPECT_TRUE(dump.contains(want)) << want.toStdString() << "\n" << dump.toStdString();
}

TEST(ReportEngine, PrintsEveryPageOnAPrinter)
{
    auto model = tickets(20);
    const TRPreparedReport r = prepareCase(QStringLiteral("pages.frf"), model.get());
    QTemporaryDir dir;
    // A printer set to PDF output takes the same path as a real device but writes a file, whose
    // pages and text can be read back without any hardware.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    TRRenderer::print(r, printer);
    EXPECT_EQ(rptPdfPages(printer.outputFileName()), 3);
    EXPECT_TRUE(rptPdfText(printer.outputFileName()).contains(QStringLiteral("Стр. 3 из 3")));
}
