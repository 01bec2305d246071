// Exports and printing of the data grid: XLSX read back as a zip, HTML and text of selected
// rows, the "|"-framed text, XML, and PDF pages.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_printer.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QFile>
#include <QFileInfo>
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

// The amount column "SUMMA" of the fixtures, in a display pattern.
GridColumn summaColumn(const QString &format)
{
    GridColumn s;
    s.fieldName = QStringLiteral("SUMMA");
    s.caption = QStringLiteral("Сумма");
    s.editor.kind = GridColumnKind::Currency;
    // The pattern is the only thing that differs between callers: ",0.######" drops trailing
    // zeros, so 5.0 reads "5", while ",0.00" keeps two decimals.
    s.displayFormat = format;
    s.width = 90;
    return s;
}

// A grid over six fixed passengers with a hidden column, two bands and a footer sum. The tests
// compare against its literal values: the six amounts add up to 500.125, and the cities form three
// groups, Минск with three rows, Гомель with two and Брест with one.
struct ExportFixture
{
    // Declared before the grid, so it is destroyed after it: members go in reverse order, and the
    // grid never outlives the model it was given.
    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
    // Column indexes as returned by addColumn(); -1 until the constructor body has run.
    int name = -1, city = -1, summa = -1, note = -1;

    // The argument counts extra rows on top of the six fixed ones, so ExportFixture(400) holds 406
    // data rows.
    explicit ExportFixture(int rows = 0)
    {
        // The last value of each row goes to the hidden NOTE column. Its "скрыто" prefix occurs
        // nowhere else, so a test can tell at once when a hidden cell leaks into an export.
        QList<QVariantList> data{
            {QStringLiteral("Петров"), QStringLiteral("Минск"), 100.5, QStringLiteral("скрыто-1")},
            {QStringLiteral("Иванов"), QStringLiteral("Гомель"), 20.25, QStringLiteral("скрыто-2")},
            {QStringLiteral("Сидоров"), QStringLiteral("Минск"), 300.125, QStringLiteral("скрыто-3")},
            {QStringLiteral("Петренко"), QStringLiteral("Брест"), 5.0, QStringLiteral("скрыто-4")},
            {QStringLiteral("Андреев"), QStringLiteral("Гомель"), 70.0, QStringLiteral("скрыто-5")},
            {QStringLiteral("Кузнецов"), QStringLiteral("Минск"), 4.25, QStringLiteral("скрыто-6")},
        };
        // The remainder by 7 spreads the extra rows over seven more cities, so a fixture with many
        // rows grouped by city has ten groups: "Город 0" to "Город 6" and the three fixed ones.
        for (int r = 0; r < rows; ++r)
            data << QVariantList{QStringLiteral("Пассажир %1").arg(r), QStringLiteral("Город %1").arg(r % 7), double(r), QString()};
        model.reset(GridTest::makeModel(nullptr, {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("SUMMA"),
                                                  QStringLiteral("NOTE")},
                                        data));
        grid.setTitle(QStringLiteral("Пассажиры"));
        name = grid.addColumn(QStringLiteral("NAME"), QStringLiteral("ФИО"), GridColumnKind::Text, 140);
        city = grid.addColumn(QStringLiteral("CITY"), QStringLiteral("Город"), GridColumnKind::Text, 100);
        summa = grid.addColumn(summaColumn(QStringLiteral(",0.######")));
        note = grid.addColumn(QStringLiteral("NOTE"), QStringLiteral("Примечание"));
        // Hidden but still a column of the grid, and left out of both bands below.
        grid.setColumnVisible(note, false);
        const int person = grid.addBand(QStringLiteral("Пассажир"));
        const int money = grid.addBand(QStringLiteral("Оплата"));
        // Two columns share the first band and one has the second, which is why exports show
        // "Пассажир" spanning two cells and "Оплата" starting in the third.
        grid.setColumnBand(name, person);
        grid.setColumnBand(city, person);
        grid.setColumnBand(summa, money);
        grid.setFooterVisible(true);
        grid.setFooterSummary(summa, GridSummaryKind::Sum, QStringLiteral(",0.######"));
        grid.setModel(model.get());
        grid.resize(520, 300);
    }
};

// What a spreadsheet reader makes of the cell formats of styles.xml: per format index a text
// such as "fmt=dd.mm.yyyy bold color=FF006400 fill=FFD4D0C8 border=thin align=center".
QStringList xlsxFormatTexts(const QByteArray &styles)
{
    // Only formats declared in the file are listed here. A cell format that refers to an
    // undeclared id gets no "fmt=" part.
    QHash<QString, QString> numFmts;
    // The position in each list is the id that an xf element refers to, so every font, fill and
    // border adds an entry even when it has nothing to tell. For borders, a styled left edge reads
    // as "border=thin" and a styled top edge without a left one as "border=top", whatever line
    // style is named.
    QStringList fonts, fills, borders, xfs;
    QXmlStreamReader xml(styles);
    // The container last entered. It is needed because the same element names turn up in several
    // places: color in fonts and borders, xf in cellStyleXfs and cellXfs. Only the xf entries of
    // cellXfs are what a cell's "s" attribute counts.
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A view into the reader's own data, good only until the next readNext(); that is why
        // section takes a copy with toString().
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("borders")
            || name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))
            section = name.toString();
        else if (name == QLatin1String("numFmt"))
            numFmts.insert(a.value(QLatin1String("numFmtId")).toString(), a.value(QLatin1String("formatCode")).toString());
        else if (name == QLatin1String("font"))
            fonts << QString();
        else if (name == QLatin1String("b") && section == QLatin1String("fonts"))
            fonts.last() += QStringLiteral(" bold");
        else if (name == QLatin1String("color") && section == QLatin1String("fonts"))
            fonts.last() += QStringLiteral(" color=") + a.value(QLatin1String("rgb"));
        else if (name == QLatin1String("fill"))
            fills << QString();
        else if (name == QLatin1String("fgColor"))
            fills.last() = QStringLiteral(" fill=") + a.value(QLatin1String("rgb"));
        else if (name == QLatin1String("border"))
            borders << QString();
        else if ((name == QLatin1String("left") || name == QLatin1String("top")) && a.hasAttribute(QLatin1String("style")))
            borders.last() = name == QLatin1String("left") ? QStringLiteral(" border=thin") : borders.last().isEmpty() ? QStringLiteral(" border=top") : borders.last();
        else if (name == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
            // Formats, fonts, fills and borders come before cellXfs in styles.xml, so the lists
            // are complete when the first xf is resolved.
            const QString fmt = numFmts.value(a.value(QLatin1String("numFmtId")).toString());
            // The parts are joined in a fixed order, format, font, fill, border, and the alignment
            // follows when its child element is read. Expected texts must keep this order, as in
            // "fmt=#,##0.00 bold color=FF008000 align=right".
            xfs << (fmt.isEmpty() ? QString() : QStringLiteral(" fmt=") + fmt) + fonts.value(a.value(QLatin1String("fontId")).toInt())
                       + fills.value(a.value(QLatin1String("fillId")).toInt()) + borders.value(a.value(QLatin1String("borderId")).toInt());
        } else if (name == QLatin1String("alignment") && section == QLatin1String("cellXfs"))
            xfs.last() += QStringLiteral(" align=") + a.value(QLatin1String("horizontal"));
    }
    // Each part was added with a leading space; the outer one goes here so that a format with
    // nothing to tell becomes an empty string.
    for (QString &x : xfs)
        x = x.trimmed();
    return xfs;
}

} // namespace

// Qt Test runs each private slot as a test. The slots build their own grids and share only the
// temporary folder, where each output has a file name of its own, so they do not depend on each
// other's results.
class TestGridExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xlsxHoldsVisibleCellsAndFooter();
    void xlsxKeepsTypesAndFormats();
    void htmlAndTextOfSelectedRows();
    void framedTextLinesUp();
    void framedFileOfManyRowsEqualsTheText();
    void xmlWithGroupsExpanded();
    void writeErrorsAreReported();
    void pdfHasAsManyPagesAsRowsNeed();
    void printerPathPrintsTheSamePages();
    void previewShowsThePages();
    void stackedColumnsGoOutBandByBandRowByRow();

private:
    // Created with the test object and removed with it, together with the exported files.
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
    // Outer keys are sheet rows counted from 1, inner keys are columns counted from 0, so
    // value(1).value(2) is cell C1.
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(path);
    QVERIFY(!cells.isEmpty());
    QCOMPARE(cells.value(1).value(0), QStringLiteral("Пассажир"));
    QCOMPARE(cells.value(1).value(2), QStringLiteral("Оплата"));
    // values() lists the cells in column order, so this also proves that the hidden column adds no
    // fourth caption.
    QCOMPARE(cells.value(2).values(), (QStringList{QStringLiteral("ФИО"), QStringLiteral("Город"), QStringLiteral("Сумма")}));
    QCOMPARE(cells.value(3).value(0), QStringLiteral("Петров"));
    QCOMPARE(cells.value(3).value(1), QStringLiteral("Минск"));
    QCOMPARE(cells.value(3).value(2).toDouble(), 100.5);
    QCOMPARE(cells.value(8).value(0), QStringLiteral("Кузнецов"));
    // 100.5 + 20.25 + 300.125 + 5 + 70 + 4.25 = 500.125.
    QCOMPARE(cells.value(9).value(2).toDouble(), 500.125); // the footer row
    // One band row, one header row, six data rows and the footer.
    QCOMPARE(cells.size(), 9);
    const QString sheet = QString::fromUtf8(GridTest::zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The band over name and city is one merged cell; its text sits in A1, and the next band
    // starts in C1.
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:B1\"/>")));
    for (const auto &row : cells)
        for (const QString &text : row)
            QVERIFY2(!text.startsWith(QStringLiteral("скрыто")) && text != QStringLiteral("Примечание"), qPrintable(text));
    // the number format of the column goes along
    const QString styles = QString::fromUtf8(GridTest::zipEntry(path, QStringLiteral("xl/styles.xml")));
    // The grid writes the thousands separator as a leading comma; in the sheet ",0.######" has to
    // become "#,##0.######".
    QVERIFY(styles.contains(QStringLiteral("#,##0.######")));
}

// Each cell of the sheet with its type and what its format shows: headers, numbers and dates as
// numbers in the column's pattern, a style rule's colour and bold, the footer.
void TestGridExport::xlsxKeepsTypesAndFormats()
{
    // The values are chosen for edge cases: an ampersand that must be escaped in XML, leading
    // spaces that must survive, and a date just after the end of February 1900. Spreadsheets count
    // a 29 February 1900 that never existed as day 60, so 1 March 1900 must come out as 61.
    std::unique_ptr<QStandardItemModel> model(GridTest::makeModel(
        nullptr, {QStringLiteral("NAME"), QStringLiteral("SUMMA"), QStringLiteral("DAT")},
        {{QStringLiteral("Петров & сын"), 1234.5, QDate(2024, 2, 29)}, {QStringLiteral("  Иванов"), 20.25, QDate(1900, 3, 1)}}));
    DataGrid g;
    g.addColumn(QStringLiteral("NAME"), QStringLiteral("ФИО"), GridColumnKind::Text, 140);
    const int summa = g.addColumn(summaColumn(QStringLiteral(",0.00")));
    g.addColumn(QStringLiteral("DAT"), QStringLiteral("Дата"), GridColumnKind::Date, 80);
    GridStyleRule big;
    big.column = summa;
    // The rule reads SUMMA by its model position, 1. It holds for 1234.5 and not for 20.25, so B2
    // is green and bold while B3 stays plain; A2 shows that the style stays within the rule's
    // column.
    big.condition = [](const QAbstractItemModel *m, int row) { return m->index(row, 1).data().toDouble() > 100; };
    big.style.foreground = Qt::darkGreen;
    big.style.bold = true;
    g.addStyleRule(big);
    g.setFooterVisible(true);
    g.setFooterSummary(summa, GridSummaryKind::Sum, QStringLiteral(",0.00"));
    g.setModel(model.get());
    const QString path = m_dir.filePath(QStringLiteral("types.xlsx"));
    QString error;
    QVERIFY2(g.exportToFile(path, GridExportFormat::Xlsx, false, &error), qPrintable(error));

    const QStringList formats = xlsxFormatTexts(GridTest::zipEntry(path, QStringLiteral("xl/styles.xml")));
    QMap<QString, QString> cells; // "B2" -> "n:1234.5 | fmt=… bold …"
    QXmlStreamReader xml(GridTest::zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            // Kept outside the loop because the value arrives in a later child element, v or t,
            // which does not name its cell.
            ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            // A cell without a type attribute is a number, hence "n". The entry starts as
            // "n:|format", with the place for the value still empty.
            cells[ref] = (type.isEmpty() ? QStringLiteral("n") : type) + u':' + u'|'
                         + formats.value(xml.attributes().value(QLatin1String("s")).toInt());
        } else if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
            // The value goes in just before the bar: "n:|fmt=#,##0.00" becomes
            // "n:1234.5|fmt=#,##0.00". A cell without a value keeps the empty place.
            cells[ref].insert(cells[ref].indexOf(u'|'), xml.readElementText());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QString header = QStringLiteral("bold fill=FFD4D0C8 border=thin align=center");
    const QString footer = QStringLiteral("bold fill=FFF0F0F0 border=top");
    // Dates are day numbers: 29 February 2024 is 45351. Footer cells without a sum are still
    // written, empty but with the fill and top border, so that the footer line runs through. B4 is
    // 1234.5 + 20.25 = 1254.75.
    const QMap<QString, QString> expected{
        {QStringLiteral("A1"), QStringLiteral("inlineStr:ФИО|") + header},
        {QStringLiteral("B1"), QStringLiteral("inlineStr:Сумма|") + header},
        {QStringLiteral("C1"), QStringLiteral("inlineStr:Дата|") + header},
        {QStringLiteral("A2"), QStringLiteral("inlineStr:Петров & сын|")},
        {QStringLiteral("B2"), QStringLiteral("n:1234.5|fmt=#,##0.00 bold color=FF008000 align=right")},
        {QStringLiteral("C2"), QStringLiteral("n:45351|fmt=dd.mm.yyyy")},
        {QStringLiteral("A3"), QStringLiteral("inlineStr:  Иванов|")},
        {QStringLiteral("B3"), QStringLiteral("n:20.25|fmt=#,##0.00 align=right")},
        {QStringLiteral("C3"), QStringLiteral("n:61|fmt=dd.mm.yyyy")},
        {QStringLiteral("A4"), QStringLiteral("n:|") + footer + QStringLiteral(" align=right")},
        {QStringLiteral("B4"), QStringLiteral("n:1254.75|fmt=#,##0.00 ") + footer + QStringLiteral(" align=right")},
        {QStringLiteral("C4"), QStringLiteral("n:|") + footer + QStringLiteral(" align=right")},
    };
    // A cell missing from the sheet gives an empty string and fails here, as even an unformatted
    // empty cell would read "n:|".
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(cells.value(it.key()), it.value());
}

void TestGridExport::htmlAndTextOfSelectedRows()
{
    ExportFixture f;
    f.grid.setMultiSelect(true);
    // Given out of order on purpose of the check: the text below lists row 1, Иванов, before row
    // 3, Петренко, so the export follows the grid's order and not the order of selection.
    f.grid.selectSourceRows({3, 1});
    const QString html = GridExport::toHtml(f.grid.exportTable(true));
    QVERIFY(html.contains(QStringLiteral("Иванов")));
    QVERIFY(html.contains(QStringLiteral("Петренко")));
    for (const char *absent : {"Петров<", "Сидоров", "Андреев", "Кузнецов"})
        QVERIFY2(!html.contains(QString::fromUtf8(absent)), absent);
    QVERIFY(html.contains(QStringLiteral("<th colspan=\"2\" align=\"center\">Пассажир</th>")));
    // The sum is taken over the two exported rows, 20.25 + 5, not over the grid's 500.125.
    QVERIFY(html.contains(QStringLiteral(">25.25<"))); // the footer over the exported rows
    const QString htmlPath = m_dir.filePath(QStringLiteral("selected.html"));
    QVERIFY(f.grid.exportToFile(htmlPath, GridExportFormat::Html, true));
    QFile file(htmlPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), html);

    // The text ends its lines with CR LF; skipping empty parts drops the piece after the last one.
    // The footer line is kept because its leading tabs make it non-empty.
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
    // Positions of the bars in the one line that holds "Петров"; a second matching line would add
    // its own bars and fail the count of three.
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
    // The search starts at 1 to pass over the frame's left bar, so the first inner separator of
    // the header is compared with that of the data row.
    QCOMPARE(header.indexOf(u'|', 1), dataBars.at(1));
    // Three passengers are from Минск, yet the group has a single row.
    QVERIFY(lines.filter(QStringLiteral("Город : Минск")).size() == 1);
    QVERIFY(lines.last().contains(QStringLiteral("500.125 |")));
}

// A file of many rows is made in blocks of lines side by side: it holds the very bytes of the
// text made line by line, group rows, band rows, the header's rule and the footer included.
void TestGridExport::framedFileOfManyRowsEqualsTheText()
{
    for (const int rows : {9000, 30000}) {
        ExportFixture f(rows);
        f.grid.setBandsVisible(true);
        f.grid.groupBy(f.city);
        const QString path = m_dir.filePath(QStringLiteral("framed-%1.txt").arg(rows));
        QString error;
        QVERIFY2(f.grid.exportToFile(path, GridExportFormat::FramedText, false, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray text = GridExport::toFramedText(f.grid.exportTable()).toUtf8();
        // Guards the comparison below: two empty or cut-off texts would be equal as well.
        QVERIFY(bytes.size() > 9000 * 20);
        // A plain comparison with the row count as message, so a failure tells which size broke.
        QVERIFY2(bytes == text, qPrintable(QString::number(rows)));
    }
    // a cancel while the lines are made leaves no file either
    ExportFixture f(30000);
    // Filled by begin() and read by step(), which both capture it by reference.
    int total = 0;
    GridWaitHook hook;
    hook.begin = [&](const QString &, int n) { total = n; };
    // Returning false cancels. With a total of 1000 the work goes on up to 749 and stops at the
    // first report of 750 or more, when many lines have already been made.
    hook.step = [&](int done) { return done < total * 3 / 4; };
    GridExport::setWaitHook(hook);
    const QString path = m_dir.filePath(QStringLiteral("framed-cancelled.txt"));
    QString error;
    const bool written = f.grid.exportToFile(path, GridExportFormat::FramedText, false, &error);
    // The hook is shared by all exports and refers to locals of this function, so it is put back
    // before the first check: a failing QVERIFY returns at once and would leave it dangling.
    GridExport::setWaitHook(GridWaitHook());
    QVERIFY(!written);
    QCOMPARE(error, GridExport::cancelledMessage());
    QVERIFY(!QFileInfo::exists(path));
}

void TestGridExport::xmlWithGroupsExpanded()
{
    ExportFixture f;
    f.grid.groupBy(f.city);
    // Collapsing is only a matter of the view: the table must still hold the six data rows under
    // their three group rows.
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
    // atEnd() also turns true on malformed XML, so the counts mean something only once the error
    // state is ruled out.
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
    // Emptied so that the second message can only come from the second export.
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
    // The character after "/Page" must not be "s", which leaves out the "/Pages" tree nodes.
    // Latin-1 maps each byte to one character, so the binary parts of the file do no harm to the
    // search.
    const int written = int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    QCOMPARE(written, pages);
    QVERIFY(pages > 3);

    // every row is on one page; every page but the last is full
    const GridExportTable table = f.grid.exportTable();
    // Nothing is painted on this writer; it only gives paginate() a device to measure with.
    QPdfWriter probe(m_dir.filePath(QStringLiteral("probe.pdf")));
    probe.setResolution(300);
    const QList<GridPrintPage> layout = GridPrinter::paginate(table, f.grid.printSettings(), &probe);
    QCOMPARE(int(layout.size()), pages);
    QList<int> printed;
    for (const GridPrintPage &p : layout)
        printed << p.rows;
    QList<int> expected;
    // Band and header rows are not counted among a page's rows, so they are left out here too.
    // What remains must appear once each and in table order.
    for (int r = 0; r < table.rows.size(); ++r)
        if (table.rows.at(r).kind != GridExportRow::Band && table.rows.at(r).kind != GridExportRow::Header)
            expected << r;
    QCOMPARE(printed, expected);
    // The second page stands for a full one: it has no title, and with more than three pages it is
    // not the last.
    const qsizetype full = layout.at(1).rows.size();
    for (int i = 1; i + 1 < layout.size(); ++i)
        QCOMPARE(layout.at(i).rows.size(), full);
    QVERIFY(layout.first().rows.size() <= full); // the title takes room on the first page
    QVERIFY(layout.last().rows.size() <= full);
    // The first page plus the remaining rows divided by a full page, rounded up. With 407 rows, 45
    // on the first page and 50 on a full one, 362 are left, (362 + 49) / 50 = 8, which makes 9
    // pages.
    QCOMPARE(pages, 1 + int((expected.size() - layout.first().rows.size() + full - 1) / full));
}

void TestGridExport::printerPathPrintsTheSamePages()
{
    ExportFixture f(150);
    QPrinter printer(QPrinter::HighResolution);
    // Output to a PDF file lets the QPrinter path run without a real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("printer.pdf")));
    const int printed = f.grid.print(&printer);
    int pdfPages = 0;
    QVERIFY(f.grid.printToPdf(m_dir.filePath(QStringLiteral("direct.pdf")), &pdfPages));
    QCOMPARE(printed, pdfPages);
    // Read after print(), so this is the page setup the printer is left with.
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
    // Set up before the preview opens, because the results are read as soon as printPreview()
    // returns.
    GridTest::answerPrintPreview(&shown, QSize(700, 950), QStringLiteral("print_preview"));
    f.grid.printPreview();
    QCOMPARE(shown.title, QStringLiteral("Предварительный просмотр"));
    QCOMPARE(shown.pages, pdfPages);
}

// A band of two rows is written band by band and, inside the band, row by row: every column
// once, in the order it is read on the screen, in the text, spreadsheet and print alike.
void TestGridExport::stackedColumnsGoOutBandByBandRowByRow()
{
    QStringList fields;
    QList<QVariantList> data;
    for (int c = 0; c < 7; ++c)
        fields << QStringLiteral("F%1").arg(c);
    for (int r = 0; r < 3; ++r) {
        QVariantList row;
        // Column 2 gets the numbers 10, 20 and 30 for the footer sum; the other cells name their
        // own row and column, so a misplaced one shows where it came from.
        for (int c = 0; c < 7; ++c)
            row << (c == 2 ? QVariant(double(10 * (r + 1))) : QVariant(QStringLiteral("р%1к%2").arg(r).arg(c)));
        data << row;
    }
    std::unique_ptr<QStandardItemModel> model(GridTest::makeModel(nullptr, fields, data));
    DataGrid g;
    // The parentheses matter: QList<int>(7, 70) is seven times 70, while braces would make a list
    // of the two numbers 7 and 70.
    GridTest::addFieldColumns(g, QList<int>(7, 70), QStringLiteral("К"), {0, 1, 3, 4, 5, 6});
    g.setModel(model.get());
    GridTest::addBandOver(g, QStringLiteral("Билет"), {0, 1});
    GridTest::addBandOver(g, QStringLiteral("Суммы"), {2, 3, 4, 6});
    // A hidden member of a band: "Суммы" is left with three columns to span.
    g.setColumnVisible(6, false);
    g.setBandsVisible(true);
    g.setFooterVisible(true);
    g.setFooterSummary(2, GridSummaryKind::Sum);
    // "Билет": К0 over К1; "Суммы": К3 and К4 over К2; К5 has no band
    g.setColumnRowIndex(1, 1);
    g.setColumnRowIndex(2, 1);
    QCOMPARE(g.header()->shownOrder(), (QList<int>{0, 1, 3, 4, 2, 5}));

    const QStringList lines = GridExport::toText(g.exportTable()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Six cells, five tabs: the band's caption stands over its first column, the rest of its span
    // is empty, and so is the place over К5.
    QCOMPARE(lines.at(0), QStringLiteral("Билет\t\tСуммы\t\t\t"));
    QCOMPARE(lines.at(1), QStringLiteral("К0\tК1\tК3\tК4\tК2\tК5"));
    QCOMPARE(lines.at(2), QStringLiteral("р0к0\tр0к1\tр0к3\tр0к4\t10\tр0к5"));
    QCOMPARE(lines.at(4), QStringLiteral("р2к0\tр2к1\tр2к3\tр2к4\t30\tр2к5"));
    // 10 + 20 + 30, in the fifth place, where К2 moved; the closing tab stands for К5.
    QCOMPARE(lines.at(5), QStringLiteral("\t\t\t\t60\t"));

    const QString xlsx = m_dir.filePath(QStringLiteral("stacked.xlsx"));
    QString error;
    QVERIFY2(g.exportToFile(xlsx, GridExportFormat::Xlsx, false, &error), qPrintable(error));
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(xlsx);
    QStringList header;
    QStringList first;
    // Sheet row 1 holds the bands, so the captions are in row 2 and the first data row in row 3.
    for (int c = 0; c < 6; ++c) {
        header << cells.value(2).value(c);
        first << cells.value(3).value(c);
    }
    QCOMPARE(header, (QStringList{"К0", "К1", "К3", "К4", "К2", "К5"}));
    QCOMPARE(first, (QStringList{"р0к0", "р0к1", "р0к3", "р0к4", "10", "р0к5"}));

    // the print draws the captions in the same order
    const QSize page(800, 1100);
    GridTest::TextRecorder recorder(page, 96);
    GridPrinter::render(g.exportTable(), g.printSettings(), recorder.device(), QSizeF(page), [&] { recorder.newPage(); });
    QStringList captions;
    // Captions are picked out by their form, two characters starting with a capital К; data texts
    // such as "р0к0" have four. The comparison below also needs the header to be drawn just once.
    for (const QString &t : recorder.texts())
        if (t.size() == 2 && t.startsWith(u'К'))
            captions << t;
    QCOMPARE(captions, (QStringList{"К0", "К1", "К3", "К4", "К2", "К5"}));
}

// The class is declared in a .cpp file, so its generated moc code has to be included here, after
// the declaration.
QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
