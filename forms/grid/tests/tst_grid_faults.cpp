// The data grid at scale and at its edges: exports of 100,000 rows, cancelled exports, numbers
// that never show cut, prints of 21 columns, layouts set before the model, Russian order,
// incremental inserts, source colours, the hooks a form binds to and the guard around them.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_footer.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QPdfWriter>
#include <QtTest>

namespace {

// The row count is also an operand in the expected footer total and in the sheet row numbers
// below. Products of it must start from a double: 99,999 * 100,000 is 9,999,900,000, which a
// 32-bit int cannot hold.
constexpr int BigRows = 100000;
constexpr int BigColumns = 20;

// 100,000 rows (or as many as asked) of 20 columns computed on the fly: numbers, texts, dates
// and counts in turn.
class BigModel : public QAbstractTableModel
{
public:
    // The row count is fixed at construction and nothing signals a change later, so a model of
    // another size means a new object.
    explicit BigModel(int rows = BigRows) : m_rows(rows) {}
    // A valid parent has no rows or columns. This keeps the table flat, as a proxy or a model
    // tester that asks for children of a cell expects.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : BigColumns; }
    // Each value depends on row and column alone, so a test can work out what a cell must hold
    // without storing it. Row 99,999 has 149998.5 in column 0, "Строка 99999" in column 1 and
    // 99999 % 97 = 89 in column 3.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Display and edit roles give the same raw value, a double, date or int and not a
        // formatted text, so formatting is left to the grid. Other roles get an invalid variant,
        // meaning no colour, font or alignment from the source.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        const int r = index.row();
        switch (index.column() % 4) {
        case 0:
            // The column is added so that the number columns differ: row 2 has 3.0 in column 0 and
            // 7.0 in column 4. In column 0 the sum over n rows is 0.75 * (n - 1) * n, which the
            // export test relies on.
            return r * 1.5 + index.column();
        case 1:
            return QStringLiteral("Строка %1").arg(r);
        case 2:
            // The dates repeat every 1000 rows and run from 1 January 2020 to 26 September 2022,
            // so a date alone does not identify a row. The text in column 1 does.
            return QDate(2020, 1, 1).addDays(r % 1000);
        default:
            return r % 97;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // These are the same F0, F1 ... names that the grid columns carry as their fieldName, so
        // the two patterns must change together.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("F%1").arg(section);
        return QVariant();
    }

private:
    int m_rows;
};

// Follows the same column % 4 cycle as BigModel::data(). If one switch changes, the other has to,
// or a column would be declared as one kind and filled with another. Counts, the default case, are
// plain numbers too.
GridColumnKind kindOf(int column)
{
    switch (column % 4) {
    case 0:
        return GridColumnKind::Number;
    case 1:
        return GridColumnKind::Text;
    case 2:
        return GridColumnKind::Date;
    default:
        return GridColumnKind::Number;
    }
}

// Joins a BigModel to a grid that is ready to export. The model is declared before the grid, so it
// is built first and destroyed last, and the grid never outlives the rows it points to.
struct BigGrid
{
    BigModel model;
    DataGrid grid;
    explicit BigGrid(int rows = BigRows) : model(rows)
    {
        for (int c = 0; c < BigColumns; ++c) {
            GridColumn col;
            col.fieldName = QStringLiteral("F%1").arg(c);
            col.caption = QStringLiteral("Колонка %1").arg(c);
            col.editor.kind = kindOf(c);
            // Columns 0, 4, 8, 12 and 16 get the two-decimal format. The count columns 3, 7 and so
            // on share the Number kind but keep the default format.
            if (c % 4 == 0)
                col.displayFormat = QStringLiteral(",0.00");
            grid.addColumn(col);
        }
        grid.setModel(&model);
        grid.setFooterVisible(true);
        // Column 0 is the one whose total has a simple closed form, so the footer can be checked
        // against arithmetic as well as against the file.
        grid.setFooterSummary(0, GridSummaryKind::Sum, QStringLiteral(",0.00"));
    }
};

// Gives an empty string when the file cannot be opened, the same as for an empty file. Callers
// therefore compare the content or check that it is not empty.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Messages the guard sends to the message hook while a test runs.
struct MessageCatcher
{
    QStringList messages;
    // The handler that was in place before, as returned by SetShowMessageHandler(). The destructor
    // puts it back, so catchers may be nested as long as they end in reverse order.
    TShowMessageHandler previous;
    MessageCatcher()
    {
        // The lambda holds this, so the catcher must stay where it was built while the handler is
        // installed. A copy would not receive messages and would restore the old handler too
        // early.
        previous = SetShowMessageHandler([this](const QString &text) { messages << text; });
    }
    ~MessageCatcher() { SetShowMessageHandler(previous); }
};

// Five rows whose details matter to several tests. Минск and Брест come twice and Гомель once,
// which makes three groups. The sums add up to 150. The names mix Е, Ё and a lower-case word, so
// that plain character code order would be visibly wrong.
QStandardItemModel *cityModel(QObject *parent)
{
    return GridTest::makeModel(parent, {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("SUMMA")},
                               {{QStringLiteral("Жук"), QStringLiteral("Минск"), 10.0},
                                {QStringLiteral("Ёж"), QStringLiteral("Брест"), 20.0},
                                {QStringLiteral("Еда"), QStringLiteral("Минск"), 30.0},
                                {QStringLiteral("Яма"), QStringLiteral("Гомель"), 40.0},
                                {QStringLiteral("ель"), QStringLiteral("Брест"), 50.0}});
}

// Adds the columns in the model's own order, so that 0 is the name, 1 the city and 2 the sum both
// in the grid and in the source. The tests use these numbers directly.
void addCityColumns(DataGrid &g)
{
    g.addColumn(QStringLiteral("NAME"), QStringLiteral("Имя"));
    g.addColumn(QStringLiteral("CITY"), QStringLiteral("Город"));
    g.addColumn(QStringLiteral("SUMMA"), QStringLiteral("Сумма"), GridColumnKind::Currency);
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot with the _data suffix first to fill
// the table of the test it is named after. Tests that pass this as the parent of a model leave it
// alive after their local grid is gone, so a grid never loses its model while it is being
// destroyed.
class TestGridFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportsOfAHundredThousandRows_data();
    void exportsOfAHundredThousandRows();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void bigNumbersAreNeverCut();
    void rowNumberColumnGrowsWithTheRows();
    void printOfTwentyOneColumnsCutsNoAmount();
    void aListTooWideForAnUprightPageTurnsIt();
    void layoutBeforeTheModelKeepsGrouping_data();
    void layoutBeforeTheModelKeepsGrouping();
    void textsSortInRussianOrder();
    void appendedRowsJoinTheirGroupsInPlace();
    void sourceColoursPassUnderTheStyleRules();
    void emptyListTextAndFilterRowPrompt();
    void filterRowDateAndCheckEditors();
    void cursorFocusAndSelectionHooks();
    void dropsBetweenGridsWithAVeto();
    void failingHooksAreGuarded();
    void alignmentAndColourCommands();

private:
    // One folder serves all export tests and is removed with the test object. File names carry the
    // format number and a prefix of their own, so one data row does not meet the files of another.
    QTemporaryDir m_dir;
};

void TestGridFaults::exportsOfAHundredThousandRows_data()
{
    // The format travels as an int and is cast back in the test. This spares GridExportFormat from
    // being registered as a type of its own for the data table.
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << int(GridExportFormat::Xlsx);
    QTest::newRow("framed") << int(GridExportFormat::FramedText);
    QTest::newRow("text") << int(GridExportFormat::Text);
    QTest::newRow("html") << int(GridExportFormat::Html);
    QTest::newRow("xml") << int(GridExportFormat::Xml);
}

void TestGridFaults::exportsOfAHundredThousandRows()
{
    QFETCH(int, format);
    BigGrid g;
    // The file's suffix is the number of the format, so the exporter has to go by its format
    // argument and not by a familiar file extension.
    const QString path = m_dir.filePath(QStringLiteral("big.%1").arg(format));
    QString error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(g.grid.exportToFile(path, GridExportFormat(format), false, &error), qPrintable(error));
    // The time is only reported. No limit is checked, so a slow machine does not fail the test.
    qInfo("export of %d rows x %d columns: %lld ms", BigRows, BigColumns, timer.elapsed());
    // The first, middle and last rows stand for the whole export. Reading back every one of the
    // 2,000,000 cells would add time and little else.
    const QList<int> rows{0, BigRows / 2, BigRows - 1};
    const QString footer = g.grid.footerText(0);
    // The expected total is worked out apart from the grid: 0.75 * 99,999 * 100,000 =
    // 7,499,925,000. The multiplication runs from left to right starting with a double, so no int
    // product can overflow. The trailing * 2 / 2 leaves the value unchanged.
    QCOMPARE(footer, g.grid.proxy()->summaryText(g.grid.footerSummaries().first(), 0.75 * (BigRows - 1) * BigRows * 2 / 2));
    if (GridExportFormat(format) == GridExportFormat::Xlsx) {
        // row 1 is the header; data row r is sheet row r + 2; the footer follows the last row
        const QMap<int, QMap<int, QString>> cells = GridTest::sheetRows(path, {1, 2, BigRows / 2 + 2, BigRows + 1, BigRows + 2});
        // sheetRows() gives each cell as its type, a colon and its text. Taking the section from 1
        // onwards drops the type, and a colon inside the text would survive.
        QCOMPARE(cells.value(1).value(1).section(u':', 1), QStringLiteral("Колонка 1"));
        for (int r : rows) {
            const QMap<int, QString> row = cells.value(r + 2);
            QCOMPARE(row.size(), BigColumns);
            // Nothing before the colon means the cell has no type mark, which is how a sheet
            // stores a number. Row 50,000 must read ":75000" and row 99,999 ":149998.5". A number
            // written as text would carry a type in front and fail here.
            QCOMPARE(row.value(0), QStringLiteral(":") + QString::number(r * 1.5, 'g', 15)); // a number cell
            QVERIFY2(row.value(1).endsWith(u':' + QStringLiteral("Строка %1").arg(r)), qPrintable(row.value(1)));
            // A text may be stored in the shared string table or inside the cell itself. Both are
            // valid in a sheet, so the test accepts either.
            QVERIFY(row.value(1).startsWith(QLatin1String("s:")) || row.value(1).startsWith(QLatin1String("inlineStr:")));
            QCOMPARE(row.value(3), QStringLiteral(":") + QString::number(r % 97));
        }
        // The footer is compared as a number with footerValue() and not with the formatted footer
        // text, since the sheet cell holds the value itself.
        const double sum = cells.value(BigRows + 2).value(0).section(u':', 1).toDouble();
        QCOMPARE(sum, g.grid.footerValue(0).toDouble());
        // A workbook is a zip archive, so the line checks below apply only to the text formats.
        return;
    }
    const QString text = readText(path);
    QVERIFY(!text.isEmpty());
    const QStringList lines = text.split(GridExportFormat(format) == GridExportFormat::Html
                                                 || GridExportFormat(format) == GridExportFormat::Xml
                                             ? QStringLiteral("\n")
                                             : QStringLiteral("\r\n"));
    // each data row stands on its own line with its values in order, the footer after them
    int at = 0;
    // The position is not reset between rows. Each search goes on from the last hit, so the loop
    // also proves that the rows stand in their order, and it passes over the lines only once.
    for (int r : rows) {
        const QString name = QStringLiteral("Строка %1").arg(r);
        // In XML the name must be followed directly by "<", so that it is the whole end of an
        // element's content and not just part of a longer text.
        while (at < lines.size() && !lines.at(at).contains(name + (GridExportFormat(format) == GridExportFormat::Xml ? QStringLiteral("<") : QString())))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(name));
        // the row's number and date come with it (on its line, or in the lines of its element)
        const QString block = GridExportFormat(format) == GridExportFormat::Xml ? lines.mid(at - 3, 24).join(u'\n') : lines.at(at);
        // The value is compared as the proxy formats it, so the file has to show the same text as
        // the grid does. The date in column 2 is checked in the same way.
        QVERIFY2(block.contains(g.grid.proxy()->cellText(r, 0)), qPrintable(block.left(300)));
        QVERIFY2(block.contains(g.grid.proxy()->cellText(r, 2)), qPrintable(block.left(300)));
        if (GridExportFormat(format) == GridExportFormat::FramedText)
            QVERIFY(block.startsWith(u'|') && block.endsWith(u'|'));
    }
    bool footerFound = false;
    for (int i = at + 1; i < lines.size() && !footerFound; ++i)
        footerFound = lines.at(i).contains(footer);
    // The search began on the line after the last data row, so a footer text written above the
    // rows would not count.
    QVERIFY2(footerFound, qPrintable(footer));
    if (GridExportFormat(format) == GridExportFormat::FramedText) {
        // every line is as long as the first: the bars line up
        const qsizetype width = lines.first().size();
        for (const QString &line : lines)
            if (!line.isEmpty())
                QCOMPARE(line.size(), width);
    }
}

void TestGridFaults::cancelledExportLeavesNoFile_data()
{
    // Runs over the same formats as the full export, so a format added there is tested for
    // cancelling too.
    exportsOfAHundredThousandRows_data();
}

void TestGridFaults::cancelledExportLeavesNoFile()
{
    QFETCH(int, format);
    // a cancel is decided per row, so a smaller grid shows it as well as the full one
    constexpr int rows = 5000;
    BigGrid g(rows);
    int total = 0;
    int begun = 0;
    int ended = 0;
    GridWaitHook hook;
    // The begin callback stores the announced number of steps, and the step callback below needs
    // it. Were it left at 0, the export would be cancelled at its first step instead of halfway.
    hook.begin = [&](const QString &, int n) {
        total = n;
        ++begun;
    };
    // Returning false cancels. With a total of 5000, step 2499 goes on and step 2500 stops the
    // export, at a time when a good part of the rows has already been handled.
    hook.step = [&](int done) { return done < total / 2; };
    hook.end = [&]() { ++ended; };
    GridExport::setWaitHook(hook);
    const QString fresh = m_dir.filePath(QStringLiteral("cancelled.%1").arg(format));
    // The second path already has a file before the export starts. A cancelled export must leave
    // its content as it was, which shows that the target is not overwritten until the export is
    // complete.
    const QString older = m_dir.filePath(QStringLiteral("older.%1").arg(format));
    {
        QFile f(older);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older export");
    }
    QString error;
    QVERIFY(!g.grid.exportToFile(fresh, GridExportFormat(format), false, &error));
    // The export gives the cancel message as its error, so a caller can tell a cancel from a
    // failure to write.
    QCOMPARE(error, GridExport::cancelledMessage());
    QVERIFY(!g.grid.exportToFile(older, GridExportFormat(format), false, &error));
    // The hook is set for the whole program and its lambdas refer to locals of this test. An empty
    // hook is put in its place so that later exports run without it.
    GridExport::setWaitHook(GridWaitHook());
    QVERIFY(!QFileInfo::exists(fresh));
    QCOMPARE(readText(older), QStringLiteral("older export"));
    QCOMPARE(begun, 2);
    // Each of the two exports calls end once although it was cancelled. A form that shows a wait
    // window in begin depends on this to close it.
    QCOMPARE(ended, 2);
    QVERIFY(total >= rows);
    // nothing but the older file is left in the folder
    const QStringList left = QDir(m_dir.path()).entryList(
        {QStringLiteral("cancelled.%1*").arg(format), QStringLiteral("older.%1*").arg(format)}, QDir::Files);
    // The name patterns end in a star, so a partly written file that adds something to the
    // target's name would be found as well.
    QCOMPARE(left, QStringList{QFileInfo(older).fileName()});
}

// Paints the footer and the cells into recorders that keep the drawn texts, once with a narrow
// column and once with a wide one. A number that does not fit must come out as "###", because a
// shortened number can be read as a different, smaller one.
void TestGridFaults::bigNumbersAreNeverCut()
{
    QStandardItemModel *model = GridTest::makeModel(this, {QStringLiteral("NAME"), QStringLiteral("SUMMA")},
                                                    {{QStringLiteral("Итого"), 5003109629.95}, {QStringLiteral("Ноль"), 0.0}});
    DataGrid g;
    g.addColumn(QStringLiteral("NAME"), QStringLiteral("Имя"));
    GridColumn sum;
    sum.fieldName = sum.name = QStringLiteral("SUMMA");
    sum.caption = QStringLiteral("Сумма");
    sum.editor.kind = GridColumnKind::Currency;
    sum.displayFormat = QStringLiteral(",0.00");
    const int column = g.addColumn(sum);
    g.setModel(model);
    g.setFooterVisible(true);
    g.setFooterSummary(column, GridSummaryKind::Sum, QStringLiteral(",0.00"));
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QString full = g.footerText(column);
    // Makes sure the full text really holds the digits of 5003109629.95 before it serves as the
    // expected value. The second row is 0, so the total equals the first amount.
    QVERIFY(full.contains(QStringLiteral("629")));
    for (int width : {50, 400}) {
        g.setColumnWidth(column, width);
        // Lets the pending resize and layout work finish, so that the recorders paint with the new
        // column width.
        QApplication::processEvents();
        GridTest::TextRecorder footer(g.footer()->size());
        g.footer()->render(footer.device());
        GridTest::TextRecorder cells(g.view()->viewport()->size());
        g.view()->viewport()->render(cells.device());
        const QString cell = g.proxy()->cellText(0, column);
        for (const QStringList &texts : {footer.texts(), cells.texts()}) {
            // U+2026 is the ellipsis used when a text is cut to fit. It must not turn up in any
            // drawn text at either width, and that includes the name column.
            for (const QString &t : texts)
                QVERIFY2(!t.contains(QChar(0x2026)), qPrintable(t));
        }
        QVERIFY2(footer.texts().contains(width < 100 ? QStringLiteral("###") : full), qPrintable(footer.texts().join(u'|')));
        QVERIFY2(cells.texts().contains(width < 100 ? QStringLiteral("###") : cell), qPrintable(cells.texts().join(u'|')));
    }
    g.setColumnWidth(column, 50);
    GridTest::saveScreenshot(&g, QStringLiteral("grid_number_not_cut"));
}

// The column has to be wide enough for the longest row number, which is known only once the model
// is set. The rows count from 1, so the last one, row 99,999, shows the six digits of 100000.
void TestGridFaults::rowNumberColumnGrowsWithTheRows()
{
    BigModel model;
    DataGrid g;
    const int pp = g.addRowNumberColumn();
    g.addColumn(QStringLiteral("F1"), QStringLiteral("Текст"));
    g.setModel(&model);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QModelIndex last = g.proxy()->indexAtPosition(BigRows - 1, pp);
    QCOMPARE(last.data().toString(), QString::number(BigRows));
    QVERIFY(g.view()->cellTextFits(last, QString::number(BigRows), g.view()->font()));
    QVERIFY(g.columnWidth(pp) > 36);
}

// The amounts grow to about 74 million in the last row while the columns are only 80 wide, so the
// printer must shrink the font or spread the columns over more pages. It may not shorten an
// amount.
void TestGridFaults::printOfTwentyOneColumnsCutsNoAmount()
{
    QList<QVariantList> rows;
    QStringList fields;
    for (int c = 0; c < 20; ++c)
        fields << QStringLiteral("S%1").arg(c);
    for (int r = 0; r < 60; ++r) {
        QVariantList row;
        for (int c = 0; c < 20; ++c)
            row << 1234567.89 * (r + 1) + c;
        rows << row;
    }
    QStandardItemModel *model = GridTest::makeModel(this, fields, rows);
    DataGrid g;
    // The row number column takes position 0, which moves field S0 to grid column 1. For this
    // reason the footer and the cell checks below count the amounts from 1 to 20.
    g.addRowNumberColumn();
    for (int c = 0; c < 20; ++c) {
        GridColumn col;
        col.fieldName = fields.at(c);
        col.caption = QStringLiteral("Сумма %1").arg(c + 1);
        col.editor.kind = GridColumnKind::Currency;
        col.displayFormat = QStringLiteral(",0.00");
        col.width = 80;
        g.addColumn(col);
    }
    g.setModel(model);
    g.setFooterVisible(true);
    g.setFooterSummary(1, GridSummaryKind::Sum, QStringLiteral(",0.00"));
    g.setTitle(QStringLiteral("Реестр"));
    GridPrintSettings settings = g.printSettings();
    settings.userName = QStringLiteral("Иванова");
    g.setPrintSettings(settings);
    const GridExportTable table = g.exportTable();
    // The recorder gets the printable area of an upright A4 page at 96 dots per inch with the
    // margins of the settings. It is also created with 96 as its resolution, so that both describe
    // the same page.
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, settings.margins, QPageLayout::Millimeter);
    const QSize size = page.paintRectPixels(96).size();
    GridTest::TextRecorder recorder(size, 96);
    // The renderer calls back whenever it needs a new page. The recorder counts these pages
    // itself, and its count must agree with the number the renderer returns.
    const int pages = GridPrinter::render(table, settings, recorder.device(), QSizeF(size), [&]() { recorder.newPage(); });
    QCOMPARE(recorder.pages(), pages);
    const QStringList texts = recorder.texts();
    // Only texts with a digit are barred from having an ellipsis. A text without digits may still
    // be shortened.
    static const QRegularExpression digit(QStringLiteral("\\d"));
    for (const QString &t : texts)
        QVERIFY2(!(t.contains(QChar(0x2026)) && t.contains(digit)), qPrintable(t));
    // every amount and every row number is printed whole
    for (int r = 0; r < 60; ++r) {
        QVERIFY2(texts.contains(QString::number(r + 1)), qPrintable(QString::number(r + 1)));
        // Columns 1, 7, 13 and 19 are checked in each of the 60 rows. They are spread over the
        // width, so columns carried over to a further page are covered too.
        for (int c = 1; c <= 20; c += 6)
            QVERIFY2(texts.contains(g.proxy()->cellText(r, c)), qPrintable(g.proxy()->cellText(r, c)));
    }
    QVERIFY(texts.contains(g.footerText(1)));
    // the columns did not fit one page across even at the smallest font: they go on over more
    QVERIFY(pages >= 2);
    QVERIFY(texts.contains(QStringLiteral("Иванова")));
    QVERIFY(texts.contains(QStringLiteral("Стр. 1 из %1").arg(pages)));
    QVERIFY(texts.contains(QStringLiteral("Стр. %1 из %1").arg(pages)));

    GridTest::PreviewShown shown;
    // The answer is prepared before the preview is opened and fills in shown while the preview is
    // up. The preview has to count as many pages as the direct rendering above.
    GridTest::answerPrintPreview(&shown, QSize(800, 1000), QStringLiteral("print_preview_21_columns"));
    g.printPreview();
    QCOMPARE(shown.pages, pages);
}

// One row of sixteen text columns passes the width of an upright page even at the smallest font,
// and a page turned holds them: the list is printed turned on one page, not one column to a page.
void TestGridFaults::aListTooWideForAnUprightPageTurnsIt()
{
    QStringList fields;
    QVariantList row;
    for (int c = 0; c < 16; ++c) {
        fields << QStringLiteral("T%1").arg(c);
        row << QStringLiteral("Текст %1").arg(c);
    }
    QStandardItemModel *model = GridTest::makeModel(this, fields, {row});
    DataGrid g;
    for (int c = 0; c < 16; ++c)
        g.addColumn(fields.at(c), QStringLiteral("Колонка %1").arg(c + 1), GridColumnKind::Text, 80);
    g.setModel(model);
    const GridExportTable table = g.exportTable();
    QTemporaryDir dir;
    // A PDF writer is used because its page layout can be changed and read back, which shows
    // whether paginate() turned the page. The folder is declared first, so it is removed only
    // after the writer has been destroyed.
    QPdfWriter writer(dir.filePath(QStringLiteral("wide.pdf")));
    writer.setResolution(96);
    const QList<GridPrintPage> pages = GridPrinter::paginate(table, g.printSettings(), &writer);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().firstColumn, 0);
    // The end column is one past the last, so 0 and 16 together mean that all sixteen columns are
    // on this one page.
    QCOMPARE(pages.first().endColumn, 16);
    QCOMPARE(writer.pageLayout().orientation(), QPageLayout::Landscape);

    // a list an upright page holds stays upright
    DataGrid narrow;
    for (int c = 0; c < 3; ++c)
        narrow.addColumn(fields.at(c), QStringLiteral("Колонка %1").arg(c + 1), GridColumnKind::Text, 80);
    narrow.setModel(model);
    // The first writer has been turned already, so this case needs a fresh one that starts
    // upright.
    QPdfWriter upright(dir.filePath(QStringLiteral("narrow.pdf")));
    upright.setResolution(96);
    QCOMPARE(GridPrinter::paginate(narrow.exportTable(), narrow.printSettings(), &upright).size(), 1);
    QCOMPARE(upright.pageLayout().orientation(), QPageLayout::Portrait);
}

void TestGridFaults::layoutBeforeTheModelKeepsGrouping_data()
{
    QTest::addColumn<bool>("byLayout");
    QTest::newRow("groupBy") << false;
    QTest::newRow("restoreLayout") << true;
}

void TestGridFaults::layoutBeforeTheModelKeepsGrouping()
{
    QFETCH(bool, byLayout);
    QStandardItemModel *model = cityModel(this);
    DataGrid g;
    addCityColumns(g);
    if (byLayout) {
        // The layout names its columns by text and not by number, and leaves out NAME. City
        // becomes the only group level and the sum the first sort key, the same state that
        // groupBy(1) and sortBy(2) give in the other case.
        GridLayout layout;
        GridLayoutColumn city;
        city.name = QStringLiteral("CITY");
        city.groupIndex = 0;
        city.sortState = int(GridSortState::Up);
        GridLayoutColumn summa;
        summa.name = QStringLiteral("SUMMA");
        summa.sortState = int(GridSortState::Down);
        summa.sortIndex = 0;
        summa.footerKind = int(GridSummaryKind::Sum);
        layout.footerShown = true;
        layout.columns = {city, summa};
        g.restoreLayout(layout);
    } else {
        g.groupBy(1);
        g.sortBy(2, Qt::DescendingOrder);
    }
    // The model arrives last on purpose. Grouping and sorting asked for while there were no rows
    // must be remembered and applied now.
    g.setModel(model);
    QCOMPARE(g.groupColumns(), QList<int>{1});
    QCOMPARE(g.sortKeys(), (QList<GridSortKey>{GridSortKey{2, Qt::DescendingOrder}}));
    // Rows at the top level of the proxy are the groups, so five source rows in three cities give
    // 3.
    QCOMPARE(g.proxy()->rowCount(), 3); // Брест, Гомель, Минск
    QCOMPARE(g.proxy()->rowKind(g.proxy()->index(0, 0)), GridRowKind::Group);
    QVERIFY(g.proxy()->groupText(g.proxy()->index(0, 0)).contains(QStringLiteral("Брест")));
    // Grouping by a column takes it out of the visible columns, since the group rows already show
    // its value.
    QVERIFY(!g.isColumnVisible(1));
    if (byLayout)
        QCOMPARE(g.footerValue(2).toDouble(), 150.0);
}

void TestGridFaults::textsSortInRussianOrder()
{
    QStandardItemModel *model = cityModel(this);
    DataGrid g;
    addCityColumns(g);
    g.setModel(model);
    // The tester listens to the proxy's signals and checks the model's consistency during both
    // sorts, so it has to be attached before the first of them.
    QAbstractItemModelTester tester(g.proxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    g.sortBy(0);
    QStringList order;
    // Positions count the data rows in the order shown. Each is turned back into a source row,
    // because cellText() takes source rows.
    for (int p = 0; p < g.proxy()->positionCount(); ++p)
        order << g.proxy()->cellText(g.proxy()->sourceRowAt(p), 0);
    const auto at = [&order](const char *name) { return order.indexOf(QString::fromUtf8(name)); };
    // By character code Ё comes before all of the letters from А to Я, and lower case after all
    // capitals. Ёж would then stand before Еда, and ель after Яма. These checks and the next one
    // fail for such an order.
    QVERIFY2(at("Еда") < at("Ёж") && at("Ёж") < at("Жук"), qPrintable(order.join(u' ')));
    QVERIFY2(at("ель") < at("Жук"), qPrintable(order.join(u' '))); // case does not count
    QCOMPARE(order.last(), QStringLiteral("Яма"));
    g.sortBy(0, Qt::DescendingOrder);
    QCOMPARE(g.proxy()->cellText(g.proxy()->sourceRowAt(0), 0), QStringLiteral("Яма"));
}

void TestGridFaults::appendedRowsJoinTheirGroupsInPlace()
{
    QList<QVariantList> rows;
    const QStringList cities{QStringLiteral("Минск"), QStringLiteral("Брест"), QStringLiteral("Гомель"), QStringLiteral("Ёлово")};
    // The 400 rows give 100 to each city. The names repeat every 37 rows so that many are equal,
    // and the sums are scattered: rows 1 and 2 get 229.75 and 209.5.
    for (int r = 0; r < 400; ++r)
        rows << QVariantList{QStringLiteral("Имя %1").arg(r % 37), cities.at(r % 4), double((r * 7919) % 1000) / 4};
    QStandardItemModel *model = GridTest::makeModel(this, {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("SUMMA")}, rows);
    // Both the grid under test and the fresh one at the end go through this one set-up, so a
    // difference between them can come only from the way the rows arrived.
    auto setUp = [](DataGrid &g) {
        addCityColumns(g);
        g.groupBy(1);
        g.sortBy(0);
        g.sortBy(2, Qt::DescendingOrder, true);
        g.setFooterSummary(2, GridSummaryKind::Sum);
        g.addGroupSummary(GridSummaryItem{2, GridSummaryKind::Sum, QString(), QString(), -1});
        g.setGroupFootersVisible(true);
    };
    DataGrid g;
    setUp(g);
    g.setModel(model);
    g.expandAll();
    QAbstractItemModelTester tester(g.proxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies start after the model is set and the groups are opened, so that the signals of the
    // set-up are not counted.
    QSignalSpy relayouts(g.proxy(), &QAbstractItemModel::layoutChanged);
    QSignalSpy inserts(g.proxy(), &QAbstractItemModel::rowsInserted);
    auto append = [model](const QString &name, const QString &city, double sum) {
        QList<QStandardItem *> items{new QStandardItem, new QStandardItem, new QStandardItem};
        // The items are filled before appendRow(), so the model announces a finished row and no
        // later change of data. The model takes ownership of the items.
        items[0]->setData(name, Qt::EditRole);
        items[1]->setData(city, Qt::EditRole);
        items[2]->setData(sum, Qt::EditRole);
        model->appendRow(items);
    };
    for (int i = 0; i < 30; ++i)
        append(QStringLiteral("имя %1").arg(i % 50), cities.at(i % 4), i * 3.25);
    // Each new row of a known city must come as one insert at its place. A full relayout would
    // also give the right order, but at a cost that grows with the grid, and this count would show
    // it.
    QCOMPARE(relayouts.count(), 0);
    QCOMPARE(inserts.count(), 30);
    // a row of a city not shown yet makes its group
    append(QStringLiteral("Новый"), QStringLiteral("Ёмск"), 1.0);
    // the grid shows what a grid set up afresh on the same rows shows
    DataGrid fresh;
    setUp(fresh);
    fresh.setModel(model);
    QCOMPARE(g.proxy()->positionCount(), fresh.proxy()->positionCount());
    // Comparing source rows position by position checks the order within the groups, equal names
    // included. The loop after it checks the groups' texts and the number of rows under each.
    for (int p = 0; p < fresh.proxy()->positionCount(); ++p)
        QCOMPARE(g.proxy()->sourceRowAt(p), fresh.proxy()->sourceRowAt(p));
    QCOMPARE(g.proxy()->rowCount(), fresh.proxy()->rowCount());
    for (int r = 0; r < fresh.proxy()->rowCount(); ++r) {
        const QModelIndex a = g.proxy()->index(r, 0);
        const QModelIndex b = fresh.proxy()->index(r, 0);
        QCOMPARE(g.proxy()->groupText(a), fresh.proxy()->groupText(b));
        QCOMPARE(g.proxy()->rowCount(a), fresh.proxy()->rowCount(b));
    }
    QCOMPARE(g.footerValue(2).toDouble(), fresh.footerValue(2).toDouble());
}

void TestGridFaults::sourceColoursPassUnderTheStyleRules()
{
    QStandardItemModel *model = cityModel(this);
    // Row 0 has only the source's own look, row 1 has a source colour and also matches the rule,
    // and row 2 has neither. Together they show which of the two wins and that nothing is made up.
    model->setData(model->index(0, 0), QBrush(Qt::yellow), Qt::BackgroundRole);
    model->setData(model->index(0, 0), QColor(Qt::red), Qt::ForegroundRole);
    QFont bold(QStringLiteral("Serif"), 11);
    bold.setBold(true);
    model->setData(model->index(0, 0), bold, Qt::FontRole);
    model->setData(model->index(1, 0), QBrush(Qt::yellow), Qt::BackgroundRole);
    DataGrid g;
    addCityColumns(g);
    g.setModel(model);
    GridStyleRule rule;
    rule.condition = [](const QAbstractItemModel *, int row) { return row == 1; };
    rule.style.background = QColor(Qt::green);
    g.addStyleRule(rule);
    const QModelIndex first = g.proxy()->indexOfSourceRow(0, 0);
    const QModelIndex second = g.proxy()->indexOfSourceRow(1, 0);
    QCOMPARE(first.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(first.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(first.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(first.data(Qt::FontRole).value<QFont>().pointSize(), 11);
    QCOMPARE(second.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green)); // the rule wins
    // An invalid variant leaves the background to the view. A default colour here would paint over
    // the view's own background.
    QVERIFY(!g.proxy()->indexOfSourceRow(2, 0).data(Qt::BackgroundRole).isValid());
    // exports carry the same colours
    const GridExportTable table = g.exportTable();
    for (const GridExportRow &row : table.rows)
        if (row.kind == GridExportRow::Data && row.cells.first().text == QStringLiteral("Жук"))
            QCOMPARE(row.cells.first().style.background, QColor(Qt::yellow));
}

void TestGridFaults::emptyListTextAndFilterRowPrompt()
{
    QStandardItemModel *model = GridTest::makeModel(this, {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("SUMMA")}, {});
    DataGrid g;
    addCityColumns(g);
    g.setModel(model);
    g.setFilterRowVisible(true);
    g.resize(500, 220);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // The focus goes to the rows so that no filter editor has it. The prompt is not shown while an
    // editor is in use.
    g.view()->setFocus();
    QApplication::processEvents();
    GridTest::TextRecorder rows(g.view()->viewport()->size());
    g.view()->viewport()->render(rows.device());
    QVERIFY2(rows.texts().contains(QStringLiteral("<Нет данных для отображения>")), qPrintable(rows.texts().join(u'|')));
    GridTest::TextRecorder header(g.header()->viewport()->size());
    // The flags leave out DrawChildren, so the editors on the header are not painted and the
    // recorder gets only what the header draws itself.
    g.header()->viewport()->render(header.device(), QPoint(), QRegion(), QWidget::DrawWindowBackground);
    QVERIFY2(header.texts().contains(QStringLiteral("Нажмите для ввода фильтра")), qPrintable(header.texts().join(u'|')));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_empty_list_and_filter_prompt"));
    // the prompt goes while a filter is typed or set
    g.header()->filterEditor(0)->setFocus();
    QApplication::processEvents();
    QVERIFY(!g.header()->filterPromptShown());
    // With the focus back on the rows, the next check depends on the filter alone and not on an
    // editor in use.
    g.view()->setFocus();
    g.setColumnFilter(1, QStringLiteral("Мин"));
    QVERIFY(!g.header()->filterPromptShown());
    g.clearFilter();
    QVERIFY(g.header()->filterPromptShown());
    model->appendRow({new QStandardItem(QStringLiteral("Анна")), new QStandardItem(QStringLiteral("Минск")), new QStandardItem(QStringLiteral("1"))});
    GridTest::TextRecorder filled(g.view()->viewport()->size());
    g.view()->viewport()->render(filled.device());
    QVERIFY(!filled.texts().contains(QStringLiteral("<Нет данных для отображения>")));
}

void TestGridFaults::filterRowDateAndCheckEditors()
{
    QStandardItemModel *model = GridTest::makeModel(this, {QStringLiteral("DAT"), QStringLiteral("PAID")},
                                                    {{QDate(2024, 3, 1), 1}, {QDate(2024, 3, 2), 0}, {QDate(2024, 3, 1), 0}});
    DataGrid g;
    const int dat = g.addColumn(QStringLiteral("DAT"), QStringLiteral("Дата"), GridColumnKind::Date);
    const int paid = g.addColumn(QStringLiteral("PAID"), QStringLiteral("Оплачен"), GridColumnKind::Check);
    g.setModel(model);
    g.setFilterRowVisible(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    auto *date = qobject_cast<QDateEdit *>(g.header()->filterWidget(dat));
    auto *check = qobject_cast<QCheckBox *>(g.header()->filterWidget(paid));
    QVERIFY(date && check);
    // The check box has three states, and the middle one means that the column is not filtered.
    QCOMPARE(check->checkState(), Qt::PartiallyChecked);
    date->setFocus();
    date->setDate(QDate(2024, 3, 1));
    QCOMPARE(g.columnFilter(dat), QStringLiteral("=01.03.2024"));
    // Rows 0 and 2 have this date. The check filter set next adds to the date filter, and only row
    // 0 is also paid, so one row is left.
    QCOMPARE(g.proxy()->positionCount(), 2);
    check->click(); // "any" -> checked
    QCOMPARE(g.columnFilter(paid), QStringLiteral("=1"));
    QCOMPARE(g.proxy()->positionCount(), 1);
    g.clearFilter();
    // Clearing the filter must also reset the editors. Otherwise the check box would go on showing
    // a condition that no longer applies.
    QCOMPARE(check->checkState(), Qt::PartiallyChecked);
    QCOMPARE(g.proxy()->positionCount(), 3);
}

void TestGridFaults::cursorFocusAndSelectionHooks()
{
    QStandardItemModel *model = cityModel(this);
    QWidget window;
    auto *box = new QHBoxLayout(&window);
    auto *g = new DataGrid(&window);
    auto *edit = new QLineEdit(&window);
    box->addWidget(g);
    box->addWidget(edit);
    addCityColumns(*g);
    g->setModel(model);
    g->setMultiSelect(true);
    // row 2 is a folder: it cannot be selected
    g->setCanSelectHook([](int row) { return row != 2; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy entered(g, &DataGrid::gridEntered);
    QSignalSpy left(g, &DataGrid::gridLeft);
    QSignalSpy rows(g, &DataGrid::currentRowChanged);
    QSignalSpy columns(g, &DataGrid::currentColumnChanged);
    edit->setFocus();
    QApplication::processEvents();
    // Showing the window and moving the focus to the line edit may already have sent signals. They
    // are dropped here so that the counts below belong to the steps that follow.
    entered.clear();
    left.clear();
    g->view()->setFocus();
    QApplication::processEvents();
    QCOMPARE(entered.count(), 1);
    g->setCurrentSourceRow(1, 0);
    QTest::keyClick(g->view(), Qt::Key_Right);
    // The signal gives the new column first and the one left second, so the Right key from column
    // 0 gives 1 and 0.
    QCOMPARE(columns.last().at(0).toInt(), 1);
    QCOMPARE(columns.last().at(1).toInt(), 0);
    QCOMPARE(rows.last().at(0).toInt(), 1);
    edit->setFocus();
    QApplication::processEvents();
    QCOMPARE(left.count(), 1);
    g->selectAll();
    const QList<int> selected = g->selectedSourceRows();
    // Four of the five rows are selected. The hook applies to selecting all rows at once and not
    // just to single clicks.
    QCOMPARE(selected.size(), 4);
    QVERIFY(!selected.contains(2));
}

void TestGridFaults::dropsBetweenGridsWithAVeto()
{
    QStandardItemModel *leftModel = cityModel(this);
    // The target has no city column, so its sum is column 1 while in the source it is column 2.
    // The dropped values must be matched by field and not by position.
    QStandardItemModel *rightModel = GridTest::makeModel(this, {QStringLiteral("NAME"), QStringLiteral("SUMMA")},
                                                         {{QStringLiteral("Ранее"), 1.0}});
    QWidget window;
    auto *box = new QHBoxLayout(&window);
    auto *from = new DataGrid(&window);
    auto *to = new DataGrid(&window);
    box->addWidget(from);
    box->addWidget(to);
    addCityColumns(*from);
    from->setModel(leftModel);
    from->setDragRowsEnabled(true);
    to->addColumn(QStringLiteral("NAME"), QStringLiteral("Имя"));
    to->addColumn(QStringLiteral("SUMMA"), QStringLiteral("Сумма"), GridColumnKind::Currency);
    to->setModel(rightModel);
    to->setDropsEnabled(true);
    to->setMoveDroppedRows(true);
    QList<GridDrop> asked;
    // onto the row "Ранее" nothing may be dropped
    to->setDropHook([&asked](const GridDrop &drop) {
        asked << drop;
        return drop.targetRow != 0;
    });
    QSignalSpy dropped(to, &DataGrid::rowsDropped);
    window.resize(800, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto dropAt = [&](const QPoint &pos, const QList<int> &rows) {
        // The event keeps only a plain pointer to the mime data, so the unique_ptr has to hold it
        // until the handler has returned.
        std::unique_ptr<QMimeData> mime(from->dragData(rows));
        QDropEvent event(QPointF(pos), Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // a drop made outside a real drag is not delivered by Qt: the view's handler takes it
        return to->view()->dropHandler(&event, to->view()->indexAt(pos), true);
    };
    const QRect onRow = to->view()->visualRect(to->proxy()->indexOfSourceRow(0, 0));
    QVERIFY(!dropAt(onRow.center(), {0}));
    QCOMPARE(dropped.count(), 0);
    // The hook must have been asked before the drop was refused, and must have been told the
    // target row, the source rows and the source grid.
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.last().targetRow, 0);
    QCOMPARE(asked.last().sourceRows, QList<int>{0});
    QVERIFY(asked.last().sourceGrid == from);
    // onto the empty area the rows move over
    const QPoint empty(20, to->view()->viewport()->height() - 10);
    // The point lies near the bottom of the view, below its single row. The hook refuses target
    // row 0 only, so this drop is let through.
    QVERIFY(dropAt(empty, {1, 3}));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(rightModel->rowCount(), 3);
    QCOMPARE(rightModel->index(1, 0).data().toString(), QStringLiteral("Ёж"));
    // This is the sum of source row 3, Яма, found in the target's second column.
    QCOMPARE(rightModel->index(2, 1).data().toDouble(), 40.0);
    // The rows are moved and not copied, so five source rows become three.
    QCOMPARE(leftModel->rowCount(), 3);
    GridTest::saveScreenshot(&window, QStringLiteral("grid_rows_dropped"));
}

void TestGridFaults::failingHooksAreGuarded()
{
    // Declared before the grid, so it is destroyed after it, and messages sent while the grid is
    // closing still come here.
    MessageCatcher catcher;
    QStandardItemModel *model = cityModel(this);
    DataGrid g;
    addCityColumns(g);
    g.setModel(model);
    GridStyleRule failing;
    // The row decides the outcome: row 0 throws an error, row 1 aborts and the others match. One
    // rule thus shows all three ways a condition can end.
    failing.condition = [](const QAbstractItemModel *, int row) -> bool {
        if (row == 0)
            throw EFWError(QStringLiteral("Сбой условия"));
        if (row == 1)
            Abort();
        return true;
    };
    failing.style.background = QColor(Qt::blue);
    g.addStyleRule(failing);
    // Rows 1 and 2 are asked before row 0 because the error on row 0 switches the rule off for
    // good. An abort counts as no match and leaves the rule on, as the blue of row 2 shows.
    QVERIFY(!g.proxy()->indexOfSourceRow(1, 0).data(Qt::BackgroundRole).isValid()); // aborted: quietly not
    QCOMPARE(g.proxy()->indexOfSourceRow(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(catcher.messages.isEmpty());
    QVERIFY(!g.proxy()->indexOfSourceRow(0, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(catcher.messages, QStringList{QStringLiteral("Сбой условия")});
    // the failed rule is off: painting every cell does not repeat the message
    QVERIFY(!g.proxy()->indexOfSourceRow(2, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(catcher.messages.size(), 1);
    // a lookup hook that aborts ends quietly; one that fails shows its message
    GridColumn lookup = g.column(1);
    lookup.editor.kind = GridColumnKind::Lookup;
    g.setColumn(1, lookup);
    int calls = 0;
    g.setLookupHook([&calls](const GridLookupRequest &, QVariantList &) -> bool {
        // The first call aborts and the second throws, so two clicks on the same button cover both
        // endings.
        if (++calls == 1)
            Abort();
        throw EFWError(QStringLiteral("Справочник недоступен"));
    });
    g.setEditing(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setCurrentSourceRow(2, 1);
    // The cell's rectangle is read after the window is shown and the cell made current, so that
    // the clicks land on the button as it is laid out.
    const QRect cell = g.view()->visualRect(g.proxy()->indexOfSourceRow(2, 1));
    const QPoint button = g.view()->cellButtonRect(cell).center();
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QCOMPARE(calls, 2);
    QCOMPARE(catcher.messages.last(), QStringLiteral("Справочник недоступен"));
    // One message came from the style rule and one from the second lookup. The aborted lookup
    // added none, and neither of them changed the cell.
    QCOMPARE(catcher.messages.size(), 2);
    QCOMPARE(g.proxy()->cellText(2, 1), QStringLiteral("Минск"));
}

void TestGridFaults::alignmentAndColourCommands()
{
    QStandardItemModel *model = cityModel(this);
    DataGrid g;
    addCityColumns(g);
    g.setModel(model);
    g.setColumnAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    g.setColumnColor(1, QColor(0xE0, 0xFF, 0xE0));
    g.setColumnHeaderColor(2, QColor(0xFF, 0xE0, 0xE0));
    const QModelIndex name = g.proxy()->indexOfSourceRow(0, 0);
    // The role may carry a vertical flag as well, so the mask keeps just the horizontal part for
    // the comparison.
    QCOMPARE(Qt::Alignment(name.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(g.proxy()->indexOfSourceRow(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFF, 0xE0));
    // The header colour has its own command and is read through headerData(), apart from the cell
    // colour set on column 1.
    QCOMPARE(g.proxy()->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xE0, 0xE0));
    // the alignment is part of the column as exports see it
    const GridExportTable table = g.exportTable();
    QVERIFY(table.rows.at(1).cells.at(0).alignment & Qt::AlignRight);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_alignment_and_colours"));
}

// Supplies main() with an application object, which widgets need before they are created. The
// class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestGridFaults)
#include "tst_grid_faults.moc"
