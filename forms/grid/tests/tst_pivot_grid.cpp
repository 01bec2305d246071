// The pivot grid: sums over a small model of sales, expand and collapse, fields and their
// order, the stored layout, XLSX and print output, the widget's headers, filter and drops, and
// the chart fed by the pivot.
#include "grid_test_support.h"

#include <forms/grid/chart_view.h>
#include <forms/grid/pivot_grid.h>

#include <QAbstractItemModelTester>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <functional>

namespace {

// Model column names, which are also the names the engine's fields are bound and saved by. Tests
// that call addFields use plain field numbers afterwards, in the order currency 0, month 1, agent
// 2, sum 3, quantity 4. These match the model's column numbers, so a new column or field belongs
// at the end, or the numbers in the tests shift.
const QString Cur = QStringLiteral("CUR");
const QString Month = QStringLiteral("MONTH");
const QString Agent = QStringLiteral("AGENT");
const QString Sum = QStringLiteral("PSUM");
const QString Qty = QStringLiteral("QTY");

// Twelve rows that are deliberately easy to add up by hand: EUR 80, RUB 1000, USD 100, in all
// 1180. Each currency has sales in both months and for all three agents, so every currency opens
// into three agent lines. The last three rows return to currencies met earlier, so a sum has to
// gather rows that are not adjacent. With a null parent the caller owns the model.
QStandardItemModel *salesModel(QObject *parent)
{
    const QString jan = QStringLiteral("Январь");
    const QString feb = QStringLiteral("Февраль");
    const QString zhuk = QStringLiteral("Жук");
    const QString ezh = QStringLiteral("Ёж");
    const QString eda = QStringLiteral("Еда");
    const QString usd = QStringLiteral("USD"), eur = QStringLiteral("EUR"), rub = QStringLiteral("RUB");
    return GridTest::makeModel(parent, {Cur, Month, Agent, Sum, Qty},
                               {
                                   {usd, jan, zhuk, 10.0, 1},
                                   {usd, jan, ezh, 20.0, 2},
                                   {usd, feb, eda, 30.0, 3},
                                   {eur, jan, zhuk, 5.0, 4},
                                   {eur, feb, ezh, 15.0, 5},
                                   {eur, feb, eda, 25.0, 6},
                                   {rub, jan, zhuk, 100.0, 7},
                                   {rub, jan, eda, 200.0, 8},
                                   {rub, feb, ezh, 300.0, 9},
                                   {usd, feb, zhuk, 40.0, 10},
                                   {eur, jan, eda, 35.0, 11},
                                   {rub, feb, zhuk, 400.0, 12},
                               });
}

// The fields a report definition gives: all in the filter area until placed.
void addFields(PivotEngine &p)
{
    // The order of these calls gives the field numbers 0 to 4.
    p.addField(Cur, QStringLiteral("Валюта"), PivotArea::Filter);
    p.addField(Month, QStringLiteral("Месяц"), PivotArea::Filter);
    p.addField(Agent, QStringLiteral("Агент"), PivotArea::Filter);
    // The format groups thousands and shows at most two decimals, dropping trailing zeros: 1000
    // gives "1,000" and 0.3 gives "0.3".
    p.addField(Sum, QStringLiteral("Сумма"), PivotArea::Filter, true, QStringLiteral(",0.##"));
    p.addField(Qty, QStringLiteral("Кол-во"), PivotArea::Filter, true, QStringLiteral(",0.######"));
}

// The shown table as lines of cell texts.
// The sales fields, then some of them placed in their areas in the order given.
void arrange(PivotEngine &p, const QList<std::pair<int, PivotArea>> &places)
{
    // Fields have to exist before setArea can name them by number. Two fields sent to the same
    // area keep the order of the list, the first being the outer one.
    addFields(p);
    for (const auto &[field, area] : places)
        p.setArea(field, area);
}

// An empty cell leaves nothing between two bars, so "RUB||1,000" is a line whose agent is empty. A
// cell spanning several columns appears once, so the lines of one sheet can have different numbers
// of parts.
QStringList lines(const PivotSheet &s)
{
    QStringList out;
    for (const PivotSheetLine &line : s.lines) {
        QStringList cells;
        for (const PivotCell &c : line.cells)
            cells << c.text;
        out << cells.join(u'|');
    }
    return out;
}

// Reads the engine's own sheet, with no widget involved. The tests call it right after a change,
// without waiting for events, and expect the change to be in it.
QStringList lines(const PivotEngine &p)
{
    return lines(p.sheet());
}

using Setup = std::function<void(PivotEngine &, QStandardItemModel &)>;

} // namespace

// Lets a Setup travel in a QVariant, which is how QtTest stores the column of test data. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestPivotGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // QtTest finds this by the _data suffix and runs it before sums, then runs sums once for each
    // row added.
    void sums_data();
    void sums();
    void collapseShowsTotals();
    void columnValuesCollapse();
    void reportColumnsAndGroups();
    void fieldsKeepPlaceSortAndCaption();
    void layoutRoundTrip();
    void xlsxHoldsTheExpandedTable();
    void sumsAreTheSumsOfTheNumbersShown();
    void printShowsEverySumWhole();
    void widgetHeadersFilterAndDrops();
    void widgetNeverCutsNumbers();
    void chartFollowsThePivot();
    void modelChangesRebuild();

private:
    // Holds the XLSX and PDF files the tests write, and removes them with itself when the test
    // object goes.
    QTemporaryDir m_dir;
};

void TestPivotGrid::initTestCase()
{
    // A failure here makes QtTest skip the tests, so the later ones can write to the directory
    // without checking it again.
    QVERIFY(m_dir.isValid());
    qRegisterMetaType<Setup>();
}

void TestPivotGrid::sums_data()
{
    // A row's setup runs once the fields and the model are in place, so it can place fields,
    // filter or edit the model's data. Each expected list begins with the header line and ends
    // with the grand total, except for the empty model.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("expected");
    const QString h = QStringLiteral("Валюта|Сумма");
    QTest::newRow("currency rows") << Setup([](PivotEngine &p, QStandardItemModel &) {
        p.setArea(0, PivotArea::Row);
        p.setArea(3, PivotArea::Data);
    }) << QStringList{h, QStringLiteral("EUR|80"), QStringLiteral("RUB|1,000"), QStringLiteral("USD|100"),
                      QStringLiteral("Общий итог|1,180")};
    // The months stand in alphabetical order, so February comes before January. The bottom line
    // adds up down the columns: 40 + 700 + 70 = 810 for February.
    QTest::newRow("month columns") << Setup([](PivotEngine &p, QStandardItemModel &) {
        p.setArea(0, PivotArea::Row);
        p.setArea(1, PivotArea::Column);
        p.setArea(3, PivotArea::Data);
    }) << QStringList{QStringLiteral("Валюта|Февраль|Январь|Общий итог"), QStringLiteral("EUR|40|40|80"),
                      QStringLiteral("RUB|700|300|1,000"), QStringLiteral("USD|70|30|100"),
                      QStringLiteral("Общий итог|810|370|1,180")};
    // Two data fields put two columns side by side in the order they were placed, each with its
    // own totals: the quantities 26 + 36 + 16 make 78.
    QTest::newRow("second data field") << Setup([](PivotEngine &p, QStandardItemModel &) {
        p.setArea(0, PivotArea::Row);
        p.setArea(3, PivotArea::Data);
        p.setArea(4, PivotArea::Data);
    }) << QStringList{QStringLiteral("Валюта|Сумма|Кол-во"), QStringLiteral("EUR|80|26"), QStringLiteral("RUB|1,000|36"),
                      QStringLiteral("USD|100|16"), QStringLiteral("Общий итог|1,180|78")};
    // The agent stays in the filter area and still limits the rows, leaving 5 for EUR, 100 + 400
    // for RUB and 10 + 40 for USD.
    QTest::newRow("filter field") << Setup([](PivotEngine &p, QStandardItemModel &) {
        p.setArea(0, PivotArea::Row);
        p.setArea(3, PivotArea::Data);
        p.setFilter(2, {QStringLiteral("Жук")});
    }) << QStringList{h, QStringLiteral("EUR|5"), QStringLiteral("RUB|500"), QStringLiteral("USD|50"),
                      QStringLiteral("Общий итог|555")};
    // The filter leaves model rows 0, 1, 2 and 9. Two of them get 0.1 and 0.2 and two lose their
    // value, which must add nothing and not spoil the sum.
    QTest::newRow("decimal sums") << Setup([](PivotEngine &p, QStandardItemModel &m) {
        p.setArea(0, PivotArea::Row);
        p.setArea(3, PivotArea::Data);
        p.setFilter(0, {QStringLiteral("USD")});
        m.setData(m.index(0, 3), 0.1);
        m.setData(m.index(1, 3), 0.2);
        m.setData(m.index(2, 3), QVariant());
        m.setData(m.index(9, 3), QVariant());
    }) << QStringList{h, QStringLiteral("USD|0.3"), QStringLiteral("Общий итог|0.3")};
    // With January alone and the edit below, Еда has no USD sale and Ёж has sales in RUB only.
    // Such a pair shows an empty text, not 0, while the totals still add up: 35 + 200 = 235.
    QTest::newRow("empty cell") << Setup([](PivotEngine &p, QStandardItemModel &m) {
        p.setArea(2, PivotArea::Row);
        p.setArea(0, PivotArea::Column);
        p.setArea(3, PivotArea::Data);
        p.setFilter(1, {QStringLiteral("Январь")});
        m.setData(m.index(1, 0), QStringLiteral("RUB")); // the only January Ёж goes to RUB
    }) << QStringList{QStringLiteral("Агент|EUR|RUB|USD|Общий итог"), QStringLiteral("Еда|35|200||235"),
                      QStringLiteral("Ёж||20||20"), QStringLiteral("Жук|5|100|10|115"),
                      QStringLiteral("Общий итог|40|320|10|370")};
    // Without rows only the header of the row field is left: no month columns and no grand total,
    // not even a zero one.
    QTest::newRow("empty model") << Setup([](PivotEngine &p, QStandardItemModel &m) {
        p.setArea(0, PivotArea::Row);
        p.setArea(1, PivotArea::Column);
        p.setArea(3, PivotArea::Data);
        m.removeRows(0, m.rowCount());
    }) << QStringList{QStringLiteral("Валюта")};
}

void TestPivotGrid::sums()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, expected);
    // The model is declared before the engine, so it is destroyed after it and the engine does not
    // outlive its source.
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotEngine p;
    addFields(p);
    p.setModel(model.get());
    setup(p, *model);
    QCOMPARE(lines(p), expected);
    // Asks for each row and column pair by its number. The count is compared for the empty model
    // alone, where no pair may give a value.
    int cells = 0;
    for (int r = 0; r < p.rowItems().size(); ++r)
        for (int c = 0; c < p.columnItems().size(); ++c)
            cells += p.cellValue(r, c).isValid() ? 1 : 0;
    if (model->rowCount() == 0)
        QCOMPARE(cells, 0);
}

void TestPivotGrid::collapseShowsTotals()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotEngine p;
    addFields(p);
    p.setModel(model.get());
    p.setArea(0, PivotArea::Row);
    p.setArea(2, PivotArea::Row);
    p.setArea(3, PivotArea::Data);
    // Fourteen lines: the header, three currencies with three agents and a total each, and the
    // grand total.
    const QStringList full = lines(p);
    // The currency is written on the first line of its group and left empty on the next ones, so
    // the second line starts with a bar. EUR adds up as 60 + 15 + 5 = 80.
    QCOMPARE(full.mid(1, 5), (QStringList{QStringLiteral("EUR|Еда|60"), QStringLiteral("|Ёж|15"), QStringLiteral("|Жук|5"),
                                          QStringLiteral("EUR Итог|80"), QStringLiteral("RUB|Еда|200")}));
    // A value is named by its field and the path of values leading to it, here just the currency.
    p.setValueExpanded(0, {QStringLiteral("RUB")}, false);
    const QStringList collapsed = lines(p);
    QVERIFY(collapsed.contains(QStringLiteral("RUB||1,000")));
    QVERIFY(!collapsed.contains(QStringLiteral("RUB Итог|1,000")));
    // RUB's three agents and its total line give way to one line that carries the total, so 4
    // lines become 1 and the table loses 3.
    QCOMPARE(collapsed.size(), full.size() - 3);
    // the collapsed value's line carries its expand state
    const PivotSheet s = p.sheet();
    // Without this flag the loop would pass silently if no line began with exactly "RUB".
    bool found = false;
    for (const PivotSheetLine &line : s.lines)
        if (line.cells.first().text == QLatin1String("RUB")) {
            QVERIFY(line.cells.first().expandable);
            QVERIFY(!line.cells.first().expanded);
            found = true;
        }
    QVERIFY(found);

    p.collapseAll();
    QCOMPARE(lines(p), (QStringList{QStringLiteral("Валюта|Агент|Сумма"), QStringLiteral("EUR||80"),
                                    QStringLiteral("RUB||1,000"), QStringLiteral("USD||100"),
                                    QStringLiteral("Общий итог|1,180")}));
    // This also has to reopen RUB, which was closed by itself before collapseAll, so that the
    // whole table matches the first one.
    p.expandAll();
    QCOMPARE(lines(p), full);

    // a field set to start collapsed starts so
    PivotEngine q;
    arrange(q, {{0, PivotArea::Row}, {2, PivotArea::Row}, {3, PivotArea::Data}});
    // Set before the model arrives, so it governs how the values first appear rather than closing
    // ones already open.
    q.setFieldExpanded(0, false);
    q.setModel(model.get());
    // Three currencies and the grand total; the header line is not a row item.
    QCOMPARE(q.rowItems().size(), 4);
    QVERIFY(!q.isValueExpanded(0, {QStringLiteral("EUR")}));
}

void TestPivotGrid::columnValuesCollapse()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotGrid grid;
    PivotEngine &p = *grid.engine();
    arrange(p, {{0, PivotArea::Column}, {1, PivotArea::Column}, {3, PivotArea::Data}});
    grid.setModel(model.get());
    // A currency's name spans its two months and is listed once, so the top line has 8 parts where
    // the sheet has 11 columns. Column 0 has an empty heading as there is no row field, and the
    // sums stand on the grand total line.
    QCOMPARE(lines(grid.shownSheet()),
             (QStringList{QStringLiteral("|EUR|EUR Итог|RUB|RUB Итог|USD|USD Итог|Общий итог"),
                          QStringLiteral("|Февраль|Январь||Февраль|Январь||Февраль|Январь||"),
                          QStringLiteral("Общий итог|40|40|80|700|300|1,000|70|30|100|1,180")}));
    // The arguments are a sheet line and a sheet column, not a place in the joined text. Column 0
    // is the row heading, 1 to 3 belong to EUR with its total, so RUB begins at 4.
    QVERIFY(grid.toggleCell(0, 4)); // RUB
    QCOMPARE(lines(grid.shownSheet()),
             (QStringList{QStringLiteral("|EUR|EUR Итог|RUB|USD|USD Итог|Общий итог"),
                          QStringLiteral("|Февраль|Январь|||Февраль|Январь||"),
                          QStringLiteral("Общий итог|40|40|80|1,000|70|30|100|1,180")}));
    QVERIFY(!p.isValueExpanded(0, {QStringLiteral("RUB")}));
    QVERIFY(!grid.toggleCell(1, 1)); // a month has nothing under it
    // Collapsed RUB still begins at column 4, so the same call opens it again and brings back the
    // two columns it lost: 9 become 11.
    QVERIFY(grid.toggleCell(0, 4));
    QCOMPARE(grid.shownSheet().columnCount, 11);
}

void TestPivotGrid::reportColumnsAndGroups()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    // fields made from a report's column list: type 1 column, 2 row, 3 filter, 4 data
    PivotGrid grid;
    PivotEngine &p = *grid.engine();
    // The fields are numbered as they are added, so currency is 0 and the hidden quantity is 4, as
    // in addFields.
    p.addField(pivotFieldOfReportColumn(Cur, QStringLiteral("Валюта"), true, 2, false));
    p.addField(pivotFieldOfReportColumn(Month, QStringLiteral("Месяц"), true, 1, false));
    p.addField(pivotFieldOfReportColumn(Agent, QStringLiteral("Агент"), true, 1, false));
    p.addField(pivotFieldOfReportColumn(Sum, QStringLiteral("Сумма"), true, 4, true));
    p.addField(pivotFieldOfReportColumn(Qty, QStringLiteral("Кол-во"), false, 0, true));
    grid.setModel(model.get());
    // No format was given, so the field of a type 4 column got this default with up to six
    // decimals.
    QCOMPARE(p.field(3).format, QStringLiteral(",0.######"));
    // Type 0 names none of the four areas, and the field ends up in the filter area.
    QCOMPARE(p.field(4).area, PivotArea::Filter);
    QVERIFY(!p.field(4).visible);
    QCOMPARE(p.areaFields(PivotArea::Column), (QList<int>{1, 2}));
    // two column fields under one caption move together
    p.addGroup(QStringLiteral("Сальдо на начало"), {1, 2});
    // Only field 2 is moved, yet its partner 1 comes along. The pair lands at place 0 in its own
    // order, which pushes the currency to the end.
    p.setArea(2, PivotArea::Row, 0);
    QCOMPARE(p.areaFields(PivotArea::Row), (QList<int>{1, 2, 0}));
    QVERIFY(p.areaFields(PivotArea::Column).isEmpty());
    // Brings the grid's header panels up to date at once, so the labels can be read without
    // running the event loop.
    p.refresh();
    QWidget *rows = grid.areaPanel(PivotArea::Row);
    bool caption = false;
    // The grid is not shown in this test, so isVisible() would be false for its labels.
    // isVisibleTo asks whether the label would show once the panel does, which leaves out hidden
    // ones.
    for (QLabel *label : rows->findChildren<QLabel *>())
        caption = caption || (label->text() == QStringLiteral("Сальдо на начало") && label->isVisibleTo(rows));
    QVERIFY(caption);
}

void TestPivotGrid::fieldsKeepPlaceSortAndCaption()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotEngine p;
    addFields(p);
    p.setModel(model.get());
    p.setArea(0, PivotArea::Row);
    p.setArea(2, PivotArea::Row, 0); // before the currency
    p.setArea(3, PivotArea::Data);
    QCOMPARE(p.areaFields(PivotArea::Row), (QList<int>{2, 0}));
    QCOMPARE(p.areaIndex(2), 0);
    // With the agents closed, each agent gives one row item. Left open, the currencies under it
    // would be Value items too and the agent's name would repeat in the list.
    p.collapseAll();
    QStringList agents;
    for (const PivotAxisItem &item : p.rowItems())
        if (item.kind == PivotAxisItem::Value)
            agents << item.path.first().toString();
    // Ё sorts next to Е, as in a dictionary. By plain character codes Ёж would come before Еда.
    QCOMPARE(agents, (QStringList{QStringLiteral("Еда"), QStringLiteral("Ёж"), QStringLiteral("Жук")}));
    p.setSortMode(2, PivotSortMode::None);
    agents.clear();
    for (const PivotAxisItem &item : p.rowItems())
        if (item.kind == PivotAxisItem::Value)
            agents << item.path.first().toString();
    // Unsorted values keep the order in which the model first mentions them, here its rows 0, 1
    // and 2.
    QCOMPARE(agents, (QStringList{QStringLiteral("Жук"), QStringLiteral("Ёж"), QStringLiteral("Еда")}));

    // a caption changed after the build: the layout stays
    const QStringList before = lines(p);
    // Created after the table has been read, so the one signal counted comes from the caption.
    QSignalSpy layout(&p, &PivotEngine::layoutChanged);
    p.setCaption(2, QStringLiteral("Агент продаж"));
    QCOMPARE(layout.count(), 1);
    QStringList after = lines(p);
    QCOMPARE(after.first(), QStringLiteral("Агент продаж|Валюта|Сумма"));
    // Apart from the header line the table is the same, so a new caption disturbs neither the
    // order nor what is collapsed.
    QCOMPARE(after.mid(1), before.mid(1));

    // column grand totals off: no grand-total column; then totals of column values off too
    p.setArea(1, PivotArea::Column);
    QVERIFY(lines(p).first().endsWith(QStringLiteral("|Общий итог")));
    // Options are read, changed and set back as a whole, which leaves the other settings as they
    // were.
    PivotOptions o = p.options();
    o.showColumnGrandTotals = false;
    p.setOptions(o);
    QCOMPARE(lines(p).first(), QStringLiteral("Агент продаж|Валюта|Февраль|Январь"));
    // The header text alone could hide a total that is merely left out of the sheet, so the column
    // items are checked as well.
    for (const PivotAxisItem &c : p.columnItems())
        QVERIFY(c.kind != PivotAxisItem::GrandTotal);
}

void TestPivotGrid::layoutRoundTrip()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotEngine p;
    addFields(p);
    p.setModel(model.get());
    p.setArea(0, PivotArea::Row);
    p.setArea(2, PivotArea::Row);
    p.setArea(1, PivotArea::Column);
    p.setArea(3, PivotArea::Data);
    // Place 0 puts the quantity ahead of the sum, so the saved layout has an order that differs
    // from the field numbers.
    p.setArea(4, PivotArea::Data, 0);
    p.setCaption(3, QStringLiteral("Итого, руб."));
    p.setWidth(0, 140);
    p.setSortOrder(0, Qt::DescendingOrder);
    // A filter lists the values that are kept, so Ёж drops out.
    p.setFilter(2, {QStringLiteral("Жук"), QStringLiteral("Еда")});
    p.setValueExpanded(0, {QStringLiteral("RUB")}, false);
    // The engine now differs from a fresh one in areas, order, caption, width, sorting, filter,
    // expansion and visibility, so a setting lost on the way shows up below.
    p.setVisible(4, false);
    const QStringList shown = lines(p);
    const QString text = p.saveLayout();

    PivotEngine fresh;
    // The layout refers to fields by name and does not create them, so they are added before it is
    // loaded.
    addFields(fresh);
    fresh.setModel(model.get());
    QVERIFY(fresh.loadLayout(text));
    QCOMPARE(lines(fresh), shown);
    // Width and visibility are checked on the field itself, as the text of the table cannot show a
    // width.
    QCOMPARE(fresh.field(0).width, 140);
    QVERIFY(!fresh.field(4).visible);

    // a layout that names a field the pivot lacks loads the rest
    QString renamed = text;
    // The replacement depends on the layout being written without spaces around the colon. If
    // nothing matched, the month would load into the column area and the check of field 1 below
    // would fail.
    renamed.replace(QStringLiteral("\"field\":\"MONTH\""), QStringLiteral("\"field\":\"NOPE\""));
    PivotEngine partial;
    addFields(partial);
    partial.setModel(model.get());
    QVERIFY(partial.loadLayout(renamed));
    // The month keeps the area it was added with, since the layout no longer speaks of it.
    QCOMPARE(partial.field(1).area, PivotArea::Filter);
    QCOMPARE(partial.field(0).area, PivotArea::Row);
    QCOMPARE(partial.field(3).caption, QStringLiteral("Итого, руб."));
    QVERIFY(partial.isFiltered(2));

    // a damaged text leaves the default layout
    for (const QString &bad : {text.left(text.size() / 2), QStringLiteral("[1,2]"),
                               QStringLiteral("{\"pivot\":1,\"fields\":[{\"field\":\"CUR\",\"area\":\"nowhere\"}]}")}) {
        PivotEngine keep;
        addFields(keep);
        keep.setModel(model.get());
        keep.setArea(0, PivotArea::Row);
        keep.setArea(3, PivotArea::Data);
        const QStringList before = lines(keep);
        QVERIFY2(!keep.loadLayout(bad), qPrintable(bad));
        // A refused layout must leave no half-applied settings, so the table is compared as a
        // whole.
        QCOMPARE(lines(keep), before);
    }
}

void TestPivotGrid::xlsxHoldsTheExpandedTable()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotGrid grid;
    addFields(*grid.engine());
    grid.setModel(model.get());
    PivotEngine &p = *grid.engine();
    p.setArea(0, PivotArea::Row);
    p.setArea(2, PivotArea::Row);
    p.setArea(1, PivotArea::Column);
    p.setArea(3, PivotArea::Data);
    p.collapseAll();
    PivotOptions o = p.options();
    // With the field headers off, the sheet's first row is the table's own header line, which the
    // row numbers below rely on.
    o.showColumnHeaders = false;
    o.showDataHeaders = false;
    o.showFilterHeaders = false;
    p.setOptions(o);
    const QString file = m_dir.filePath(QStringLiteral("pivot.xlsx"));
    QString error;
    QVERIFY2(grid.exportToXlsx(file, &error), qPrintable(error));
    // Rows count from 1 and cells from 0. Row 1 is the header, rows 2 to 5 are EUR's agents and
    // total, RUB and USD take four rows each, and so the grand total is row 14.
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetRows(file, {1, 2, 3, 5, 14});
    QCOMPARE(cells[1].value(0), QStringLiteral("inlineStr:Валюта"));
    QCOMPARE(cells[1].value(2), QStringLiteral("inlineStr:Февраль"));
    // the collapsed currencies are exported expanded: agents under EUR, then its total
    QCOMPARE(cells[2].value(0), QStringLiteral("inlineStr:EUR"));
    QCOMPARE(cells[2].value(1), QStringLiteral("inlineStr:Еда"));
    // Each cell reads as its type, a colon and its stored value. Numbers have no type and no
    // grouping, so they stay usable in formulas, while texts are marked inlineStr.
    QCOMPARE(cells[2].value(2), QStringLiteral(":25"));
    QCOMPARE(cells[2].value(3), QStringLiteral(":35"));
    QCOMPARE(cells[2].value(4), QStringLiteral(":60"));
    QCOMPARE(cells[3].value(1), QStringLiteral("inlineStr:Ёж"));
    QCOMPARE(cells[5].value(0), QStringLiteral("inlineStr:EUR Итог"));
    QCOMPARE(cells[5].value(4), QStringLiteral(":80"));
    QCOMPARE(cells[14].value(0), QStringLiteral("inlineStr:Общий итог"));
    QCOMPARE(cells[14].value(4), QStringLiteral(":1180"));
    // the pivot itself stays collapsed
    QCOMPARE(p.rowItems().size(), 4);
}

void TestPivotGrid::sumsAreTheSumsOfTheNumbersShown()
{
    struct Case
    {
        QList<double> values;
        double sum;
        const char *xlsx;
    };
    // Each sum is checked as a double and as the text stored in the file. Plain addition of 0.1
    // and 0.2 gives 0.30000000000000004, which is not the double 0.3 and would fail. In the case
    // of -12.345 and -0.005 the third decimals count: the sum is -12.35, though the format shows
    // two decimals.
    const Case cases[] = {
        {{1000000000.69}, 1000000000.69, ":1000000000.69"},
        {{1000000000.0, 0.69}, 1000000000.69, ":1000000000.69"},
        {{0.1, 0.2}, 0.3, ":0.3"},
        {{-12.345, -0.005}, -12.35, ":-12.35"},
        // inputs whose binary error reaches the ninth decimal: each is read as the number it shows
        {{1000000000.01, 0.6, 0.08}, 1000000000.69, ":1000000000.69"},
        {{1000000000.01}, 1000000000.01, ":1000000000.01"},
        {{123456789012.34, 0.01}, 123456789012.35, ":123456789012.35"},
        {{-2000000000.07, 1000000000.01, 0.05}, -1000000000.01, ":-1000000000.01"},
    };
    for (const Case &c : cases) {
        QList<QVariantList> rows;
        for (double v : c.values)
            rows << QVariantList{QStringLiteral("USD"), v};
        // One currency and no column field, so the whole sum is in cell 0, 0.
        std::unique_ptr<QStandardItemModel> model(GridTest::makeModel(nullptr, {Cur, Sum}, rows));
        PivotGrid grid;
        PivotEngine &p = *grid.engine();
        p.addField(Cur, QStringLiteral("Валюта"), PivotArea::Row);
        p.addField(Sum, QStringLiteral("Сумма"), PivotArea::Data, true, QStringLiteral(",0.##"));
        grid.setModel(model.get());
        // exactly the nearest double of the sum: QCOMPARE on doubles is fuzzy and would take
        // 1000000000.6899999 for 1000000000.69
        const double sum = p.cellValue(0, 0).toDouble();
        QVERIFY2(sum == c.sum, qPrintable(QString::number(sum, 'g', 17)));
        // The same file is written again for each case, so it holds the current sum when it is
        // read.
        const QString file = m_dir.filePath(QStringLiteral("exact.xlsx"));
        QString error;
        QVERIFY2(grid.exportToXlsx(file, &error), qPrintable(error));
        bool found = false;
        // The field headers are on here, so the sum's row is not fixed and the first four are
        // searched. The match is on the whole cell, so extra digits at the end of a number would
        // not pass.
        for (const QMap<int, QString> &row : GridTest::sheetRows(file, {1, 2, 3, 4}))
            found = found || row.values().contains(QString::fromLatin1(c.xlsx));
        QVERIFY2(found, c.xlsx);
    }
}

void TestPivotGrid::printShowsEverySumWhole()
{
    std::unique_ptr<QStandardItemModel> model(GridTest::makeModel(nullptr, {Cur, Month, Sum}, {}));
    // Rows r and r + 30 share an agency and, as 30 is a multiple of 6, a month as well. Each
    // filled cell is therefore the sum of two rows: for r = 0 it is 123456789.25 + 123456819.25 =
    // 246913608.5.
    for (int r = 0; r < 60; ++r)
        model->appendRow({new QStandardItem(QStringLiteral("Агентство %1").arg(r % 30)),
                          new QStandardItem(QStringLiteral("Месяц %1").arg(r % 6)),
                          new QStandardItem(QString::number(123456789.25 + r))});
    // QString::number keeps six significant digits by default, so the items above hold about
    // 1.23457e+08. The full numbers replace them here as doubles.
    for (int r = 0; r < model->rowCount(); ++r)
        model->setData(model->index(r, 2), 123456789.25 + r, Qt::EditRole);
    PivotGrid grid;
    PivotEngine &p = *grid.engine();
    p.addField(Cur, QStringLiteral("Агентство"), PivotArea::Row);
    p.addField(Month, QStringLiteral("Месяц"), PivotArea::Column);
    p.addField(Sum, QStringLiteral("Сумма"), PivotArea::Data, true, QStringLiteral(",0.##"));
    // The model has no such column. The field is here for its caption, which has to print in the
    // band above the table.
    p.addField(Qty, QStringLiteral("Фильтр"), PivotArea::Filter);
    grid.setModel(model.get());
    // Fields are numbered as this test adds them: 1 is the month and 2 the sum.
    p.setWidth(2, 20); // far too narrow for the sums
    p.setWidth(1, 20);
    grid.setTitle(QStringLiteral("Продажи по агентствам"));
    QCOMPARE(grid.printSettings().pageSize, QPageSize::A4);
    const GridExportTable table = grid.printTable();
    // filter fields print, column and data field headers do not
    QCOMPARE(table.rows.first().kind, GridExportRow::Band);
    QCOMPARE(table.rows.first().cells.first().text, QStringLiteral("Фильтр"));
    GridPrintSettings settings = grid.printSettings();
    settings.title = grid.title();
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, settings.margins, QPageLayout::Millimeter);
    // The printable area in pixels at 96 dots per inch. The recorder gets the same size and
    // resolution, so the text is measured for the page it is laid out on.
    const QSize size = page.paintRectPixels(96).size();
    GridTest::TextRecorder recorder(size, 96);
    // The callback tells the recorder that a new page starts, so the texts of all pages are
    // gathered in one list.
    const int pages = GridPrinter::render(table, settings, recorder.device(), QSizeF(size), [&]() { recorder.newPage(); });
    QVERIFY(pages >= 1);
    const QStringList texts = recorder.texts();
    QVERIFY(texts.contains(QStringLiteral("Продажи по агентствам")));
    // The list is searched for whole strings, so column headings such as "Месяц 1" do not count as
    // the field's caption.
    QVERIFY(!texts.contains(QStringLiteral("Месяц")));
    for (int r = 0; r < p.rowItems().size(); ++r)
        for (int c = 0; c < p.columnItems().size(); ++c) {
            const QString t = p.cellText(r, c);
            // An agency sells in a single month here, so its cells for the other five are empty
            // and print nothing to look for.
            if (!t.isEmpty())
                QVERIFY2(texts.contains(t), qPrintable(t));
        }

    int pdfPages = 0;
    QVERIFY(grid.printToPdf(m_dir.filePath(QStringLiteral("pivot.pdf")), &pdfPages));
    GridTest::PreviewShown shown;
    // Set up before printPreview is called, and the page count it notes is read after that call
    // returns. The preview and the PDF must agree on the number of pages.
    GridTest::answerPrintPreview(&shown, QSize(700, 950), QStringLiteral("pivot_print_preview"));
    grid.printPreview();
    QCOMPARE(shown.pages, pdfPages);
}

void TestPivotGrid::widgetHeadersFilterAndDrops()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotGrid grid;
    PivotEngine &p = *grid.engine();
    arrange(p, {{0, PivotArea::Row}, {2, PivotArea::Row}, {3, PivotArea::Data}});
    p.setVisible(4, false);
    grid.setModel(model.get());
    // Watches the view's model through the drops, the collapse and the filter below, and fails the
    // test if a change breaks the rules of item models.
    QAbstractItemModelTester tester(grid.view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.resize(700, 480);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy layout(&grid, &PivotGrid::layoutChanged);

    // the month dragged from the filter area onto the column area
    QWidget *columns = grid.areaPanel(PivotArea::Column);
    QMimeData mime;
    // A dragged field travels as its number in decimal text, here the month's 1.
    mime.setData(QStringLiteral("application/x-zelmar-pivot-field"), QByteArray::number(1));
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected and QObject::event is public, so the cast makes the call
    // possible. The function is virtual, so the panel's own handling still runs.
    static_cast<QObject *>(columns)->event(&drop); // delivered as the drag machinery would
    // The drop may take effect on a later turn of the event loop, hence the waiting check.
    QTRY_COMPARE(p.field(1).area, PivotArea::Column);
    QVERIFY(layout.count() >= 1);
    QTRY_VERIFY(columns->findChild<QToolButton *>(QStringLiteral("field:MONTH")) != nullptr);
    // the agent dropped at the left of the row area goes before the currency
    QWidget *rows = grid.areaPanel(PivotArea::Row);
    QMimeData agent;
    agent.setData(QStringLiteral("application/x-zelmar-pivot-field"), QByteArray::number(2));
    // One pixel from the left edge is ahead of the currency's button, so the agent is inserted at
    // place 0.
    QDropEvent left(QPointF(1, 5), Qt::MoveAction, &agent, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject *>(rows)->event(&left);
    QTRY_COMPARE(p.areaFields(PivotArea::Row), (QList<int>{2, 0}));
    // The currency goes back to being the outer field, since the steps below look for RUB in the
    // first column.
    p.setArea(2, PivotArea::Row, 1);
    // Applies the move at once, so that the sheet read below has the new order.
    p.refresh();
    GridTest::saveScreenshot(&grid, QStringLiteral("pivot_grid"));

    // the expand button of RUB collapses it: its line shows the currency's totals
    int rubLine = -1;
    const PivotSheet &s = grid.shownSheet();
    // The comparison is exact, so "RUB Итог" does not match and the line found is the first of
    // RUB's group.
    for (int l = 0; l < s.lines.size(); ++l)
        if (s.lines.at(l).cells.first().text == QLatin1String("RUB"))
            rubLine = l;
    QVERIFY2(rubLine > 0, qPrintable(lines(s).join(u'\n')));
    const QRect cell = grid.view()->visualRect(grid.view()->model()->index(rubLine, 0));
    // The expand button is at the left of the cell, so the click goes 7 pixels in, at half height.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 7, cell.center().y()));
    QVERIFY(!p.isValueExpanded(0, {QStringLiteral("RUB")}));
    QStringList collapsed = lines(grid.shownSheet());
    // RUB keeps one line with February, January and the total; the empty part is the agent.
    QVERIFY(collapsed.contains(QStringLiteral("RUB||700|300|1,000")));
    GridTest::saveScreenshot(&grid, QStringLiteral("pivot_grid_collapsed"));

    // the current cell names its row and column values
    QSignalSpy current(&grid, &PivotGrid::currentCellChanged);
    // The lines that went away were below RUB's first one, so rubLine still points to it. Columns
    // 0 and 1 hold the currency and the agent, which makes column 2 February.
    grid.view()->setCurrentIndex(grid.view()->model()->index(rubLine, 2));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toList(), QVariantList{QStringLiteral("RUB")});
    QCOMPARE(current.at(0).at(1).toList(), QVariantList{QStringLiteral("Февраль")});

    // the filter drop-down of the agent: only "Жук" left
    auto *button = grid.findChild<QToolButton *>(QStringLiteral("field:AGENT"));
    QVERIFY(button);
    button->click();
    QWidget *popup = nullptr;
    // The popup is looked for repeatedly, as it may not exist yet when click() returns.
    QTRY_VERIFY((popup = grid.findChild<QWidget *>(QStringLiteral("pivotFilter"))) != nullptr);
    auto *list = popup->findChild<QListWidget *>();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Ёж"));
    // After this nothing is checked, which sets up the test of the OK button; the third agent,
    // Жук, is then checked again alone.
    for (int i = 0; i < 3; ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    auto *ok = popup->findChild<QPushButton *>(QStringLiteral("ok"));
    QVERIFY(!ok->isEnabled()); // nothing chosen would show nothing
    list->item(2)->setCheckState(Qt::Checked);
    QVERIFY(ok->isEnabled());
    ok->click();
    QVERIFY(p.isFiltered(2));
    // Жук sold 40 + 400 in February and 10 + 5 + 100 in January, 555 together.
    QVERIFY(lines(grid.shownSheet()).contains(QStringLiteral("Общий итог|440|115|555")));
    // The button is looked up by name again, because the header may be rebuilt after the filter
    // changes and the earlier pointer could then be dangling.
    QTRY_VERIFY(grid.findChild<QToolButton *>(QStringLiteral("field:AGENT")) != nullptr);
    // A star in the button's text marks a field that is filtered.
    QVERIFY(grid.findChild<QToolButton *>(QStringLiteral("field:AGENT"))->text().contains(u'*'));
}

void TestPivotGrid::widgetNeverCutsNumbers()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    // Row 6 is a RUB sale in January, so that cell becomes 123456789.5 + 200 = 123456989.5 and
    // RUB's total 123457689.5.
    model->setData(model->index(6, 3), 123456789.5);
    PivotGrid grid;
    PivotEngine &p = *grid.engine();
    arrange(p, {{0, PivotArea::Row}, {1, PivotArea::Column}, {3, PivotArea::Data}});
    grid.setModel(model.get());
    p.setWidth(3, 30);
    p.setWidth(1, 30);
    PivotOptions o = p.options();
    // The grand total column has a width of its own, which the 30 given to the fields must not
    // override.
    o.grandTotalWidth = 325;
    p.setOptions(o);
    p.refresh();
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const PivotSheet &s = grid.shownSheet();
    QCOMPARE(grid.view()->columnWidth(s.columnCount - 1), 325);
    // Under the header lines come EUR and then RUB. Column 1 is February, 2 January and 3 the
    // grand total.
    const int line = s.headerLines + 1; // RUB
    QCOMPARE(s.lines.at(line).cells.first().text, QStringLiteral("RUB"));
    // A number too long for its column is replaced whole by this sign. A cut one could be read as
    // a smaller number.
    QCOMPARE(grid.shownText(line, 2), QStringLiteral("###"));
    const QRect cut = grid.view()->visualRect(grid.view()->model()->index(line, 2));
    // The event takes the place twice, in the viewport and on the screen. Sending it directly
    // avoids moving the mouse and waiting for the tooltip's delay.
    QHelpEvent help(QEvent::ToolTip, cut.center(), grid.view()->viewport()->mapToGlobal(cut.center()));
    QApplication::sendEvent(grid.view()->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("123,456,989.5"));
    QCOMPARE(grid.shownText(line, 3), QStringLiteral("123,457,689.5"));
    grid.bestFitAll();
    QVERIFY(p.field(3).width > 30);
    // Starts below the headers and right of the currency, so the cells checked are the numbers and
    // their totals.
    for (int l = s.headerLines; l < s.lines.size(); ++l)
        for (int c = 1; c < s.columnCount; ++c)
            QVERIFY2(grid.shownText(l, c) != QLatin1String("###"), qPrintable(grid.shownText(l, c)));
    QCOMPARE(grid.shownText(line, 2), QStringLiteral("123,456,989.5"));
}

void TestPivotGrid::chartFollowsThePivot()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotGrid grid;
    PivotEngine &p = *grid.engine();
    arrange(p, {{0, PivotArea::Row}, {2, PivotArea::Row}, {3, PivotArea::Data}});
    grid.setModel(model.get());
    PivotChartView chart;
    chart.setPivot(&p);
    // no column field: one series
    QCOMPARE(chart.seriesNames(), QStringList{QStringLiteral("Сумма")});
    // Three currencies with three agents each. Lines with totals are not charted, as they would
    // dwarf their own parts.
    QCOMPARE(chart.categories().size(), 9);
    p.collapseAll();
    // The chart is read after refresh(), which brings it up to date without a turn of the event
    // loop.
    p.refresh();
    QCOMPARE(chart.categories(), (QStringList{QStringLiteral("EUR"), QStringLiteral("RUB"), QStringLiteral("USD")}));
    // The series comes first and the category second: RUB is category 1.
    QCOMPARE(chart.value(0, 1), 1000.0);
    p.setArea(1, PivotArea::Column);
    p.refresh();
    // The months take the place of the data field as series, and the grand total column is not
    // among them.
    QCOMPARE(chart.seriesNames(), (QStringList{QStringLiteral("Февраль"), QStringLiteral("Январь")}));
    auto *series = qobject_cast<QBarSeries *>(chart.chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->barSets().size(), 2);
    QCOMPARE(series->barSets().at(0)->count(), 3);
    // The bars are checked in the Qt chart itself, not just through the view: set 1 is January,
    // bar 1 is RUB.
    QCOMPARE(series->barSets().at(1)->at(1), 300.0);
    p.setValueExpanded(0, {QStringLiteral("USD")}, true);
    p.refresh();
    // EUR and RUB stay closed with one category each and USD opens into its three agents: 1 + 1 +
    // 3 = 5.
    QCOMPARE(chart.categories().size(), 5);
    QCOMPARE(chart.categories().at(2), QStringLiteral("USD / Еда"));
    p.setFilter(0, {QStringLiteral("EUR"), QStringLiteral("USD")});
    p.refresh();
    // RUB's category goes, and EUR with USD's three agents remain.
    QCOMPARE(chart.categories().size(), 4);
    QCOMPARE(chart.value(0, 0), 40.0);
    chart.resize(640, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    GridTest::saveScreenshot(&chart, QStringLiteral("pivot_chart"));
}

void TestPivotGrid::modelChangesRebuild()
{
    std::unique_ptr<QStandardItemModel> model(salesModel(nullptr));
    PivotEngine p;
    arrange(p, {{0, PivotArea::Row}, {3, PivotArea::Data}});
    p.setModel(model.get());
    QSignalSpy changed(&p, &PivotEngine::changed);
    // The first USD sale rises from 10 to 1010, so the sum goes from 100 to 1,100.
    model->setData(model->index(0, 3), 1010.0);
    // The signal may come on a later turn of the event loop, so the test waits for it and accepts
    // more than one.
    QTRY_VERIFY(changed.count() >= 1);
    QVERIFY(lines(p).contains(QStringLiteral("USD|1,100")));
    // The sum is given as text and must still count as the number 7. The month and agent are empty
    // and there is no quantity at all.
    model->appendRow({new QStandardItem(QStringLiteral("BYN")), new QStandardItem(), new QStandardItem(),
                      new QStandardItem(QStringLiteral("7"))});
    QVERIFY(lines(p).contains(QStringLiteral("BYN|7")));
    // the field the model lacks takes no part
    p.addField(QStringLiteral("MISSING"), QStringLiteral("Нет"), PivotArea::Row);
    // The new field is number 5, after the five that addFields made. It stands in the row area but
    // adds no column, so the BYN line keeps its two parts.
    QVERIFY(!p.isBound(5));
    QVERIFY(lines(p).contains(QStringLiteral("BYN|7")));
    // QStandardItemModel::clear drops the columns along with the rows, so the engine loses the
    // source of its fields too and must end up without even a grand total.
    model->clear();
    QVERIFY(p.rowItems().isEmpty());
}

QTEST_MAIN(TestPivotGrid)
#include "tst_pivot_grid.moc"
