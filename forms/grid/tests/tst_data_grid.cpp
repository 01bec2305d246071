// The data grid on screen: bands, sums, grouping, kept selection, layout, editors, search,
// filters, customisation, drag out and master-detail levels.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/display_format.h>
#include <forms/grid/grid_delegate.h>
#include <forms/grid/grid_editors.h>
#include <forms/grid/grid_footer.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/group_panel.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

namespace {

// The order matters: the tests address model columns by number, such as 3 for SUMMA, 5 for
// DATE_DOC and 6 for PAID. New fields belong at the end, as checkLookupAndButtonColumns adds its
// two at 8 and 9.
const QStringList Fields{QStringLiteral("ID"),   QStringLiteral("NAME"),  QStringLiteral("CITY"),
                         QStringLiteral("SUMMA"), QStringLiteral("QTY"),  QStringLiteral("DATE_DOC"),
                         QStringLiteral("PAID"),  QStringLiteral("NOTE")};

// The tests' expected numbers come from these rows. SUMMA adds up to 500.125 in total: 5 for
// Брест, 20.25 + 70 = 90.25 for Гомель and 100.5 + 300.125 + 4.25 = 404.875 for Минск. The amounts
// are exact binary fractions, so the sums carry no rounding. Rows 1, 3 and 5 are unpaid, row 4 has
// no date, and rows 0 and 3 have names that share their first four letters.
QList<QVariantList> sampleRows()
{
    return {
        {1, QStringLiteral("Петров"), QStringLiteral("Минск"), 100.5, 2, QDate(2024, 1, 10), 1, QStringLiteral("первый")},
        {2, QStringLiteral("Иванов"), QStringLiteral("Гомель"), 20.25, 1, QDate(2024, 2, 1), 0, QStringLiteral("второй")},
        {3, QStringLiteral("Сидоров"), QStringLiteral("Минск"), 300.125, 5, QDate(2024, 1, 5), 1, QString()},
        {4, QStringLiteral("Петренко"), QStringLiteral("Брест"), 5.0, 3, QDate(2024, 3, 1), 0, QStringLiteral("длинное примечание к строке")},
        {5, QStringLiteral("Андреев"), QStringLiteral("Гомель"), 70.0, 4, QVariant(), 1, QString()},
        {6, QStringLiteral("Кузнецов"), QStringLiteral("Минск"), 4.25, 7, QDate(2024, 2, 20), 0, QString()},
    };
}

// A grid with a row number column and five bound columns; answers the column indexes by field.
struct Fixture
{
    // Declared before the grid, so that the grid is destroyed first and never outlives the model
    // it shows.
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<DataGrid> grid;
    // Indexes of the grid's columns, not of the model's; build() fills them in.
    int pp = -1, name = -1, city = -1, summa = -1, qty = -1, date = -1, paid = -1;

    // The size is fixed so that the clicks computed from cell and header positions meet the same
    // layout in each test.
    explicit Fixture(const QList<QVariantList> &rows = sampleRows())
        : model(GridTest::makeModel(nullptr, Fields, rows))
        , grid(std::make_unique<DataGrid>())
    {
        build(*grid);
        grid->setModel(model.get());
        grid->resize(760, 320);
    }

    // Takes the grid as a parameter so that a test can give a second grid the same columns. Each
    // call overwrites the index members, which holds as long as both grids get the columns in this
    // same order.
    void build(DataGrid &g)
    {
        pp = g.addRowNumberColumn();
        name = g.addColumn(QStringLiteral("NAME"), QStringLiteral("ФИО"), GridColumnKind::Text, 120);
        city = g.addColumn(QStringLiteral("CITY"), QStringLiteral("Город"), GridColumnKind::Text, 90);
        GridColumn s;
        s.fieldName = QStringLiteral("SUMMA");
        s.caption = QStringLiteral("Сумма");
        s.editor.kind = GridColumnKind::Currency;
        s.editor.decimals = 3;
        s.displayFormat = QStringLiteral(",0.######");
        summa = g.addColumn(s);
        qty = g.addColumn(QStringLiteral("QTY"), QStringLiteral("Кол."), GridColumnKind::Number, 50);
        date = g.addColumn(QStringLiteral("DATE_DOC"), QStringLiteral("Дата"), GridColumnKind::Date, 80);
        paid = g.addColumn(QStringLiteral("PAID"), QStringLiteral("Оплачен"), GridColumnKind::Check, 60);
    }

    // Tests that click, edit or measure need the window exposed first. The result is returned
    // rather than checked here, so the test itself can fail on it.
    bool show()
    {
        grid->show();
        return QTest::qWaitForWindowExposed(grid.get());
    }

    // Tests name rows by their place in the model; going through the proxy finds the cell wherever
    // sorting or grouping has put it.
    QModelIndex cell(int sourceRow, int column) const { return grid->proxy()->indexOfSourceRow(sourceRow, column); }
    // In viewport coordinates, as the simulated clicks expect them. The row must be laid out, so
    // show() comes first.
    QPoint cellCenter(int sourceRow, int column) const
    {
        return grid->view()->visualRect(cell(sourceRow, column)).center();
    }
    // Source rows in display order, the form in which sorting is compared.
    std::vector<int> order() const
    {
        std::vector<int> rows;
        for (int p = 0; p < grid->proxy()->positionCount(); ++p)
            rows.push_back(grid->proxy()->sourceRowAt(p));
        return rows;
    }
};

} // namespace

// Each test builds its own model and grid, so no state passes from one slot to the next.
class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bandsStandOverTheirColumns();
    void footerAndGroupSumsFollowEdits();
    void groupingKeepsTheCurrentRow();
    void keptSelectionSurvivesCursorMoves();
    void layoutRoundTrip();
    void headerClicksSortBySeveralColumns();
    void previewLinesAndStyledRows();
    void editorsPerColumnKind();
    void checkLookupAndButtonColumns();
    void enterMovesToTheNextCell();
    void incrementalSearch();
    void filterRowAndColumnFilter();
    void columnFilterMenu();
    void groupPanelDropAndBandDrag();
    void customisationAndBestFit();
    void dragRowsOut();
    void masterDetailLevels();
};

// Compares the band rectangles with the header sections beneath them, then moves columns and bands
// and checks that a band still spans exactly its own columns.
void TestDataGrid::bandsStandOverTheirColumns()
{
    Fixture f;
    DataGrid &g = *f.grid;
    const int ticket = g.addBand(QStringLiteral("Пассажир"));
    const int money = g.addBand(QStringLiteral("Оплата"));
    g.setColumnBand(f.name, ticket);
    g.setColumnBand(f.city, ticket);
    g.setColumnBand(f.summa, money);
    // Leaves the row number and the three banded columns, so the positions compared below are
    // among those alone.
    for (int c : {f.qty, f.date, f.paid})
        g.setColumnVisible(c, false);
    QVERIFY(f.show());
    GridHeader *h = g.header();
    const QRect r1 = h->bandRect(ticket);
    const QRect r2 = h->bandRect(money);
    QCOMPARE(r1.left(), h->sectionViewportPosition(f.name));
    // QRect::right() is the last pixel inside the rectangle, one less than the start of what
    // follows, hence the + 1.
    QCOMPARE(r1.right() + 1, h->sectionViewportPosition(f.city) + h->sectionSize(f.city));
    QCOMPARE(r2.left(), h->sectionViewportPosition(f.summa));
    QCOMPARE(r2.width(), h->sectionSize(f.summa));
    QVERIFY(r1.height() > 0 && r1.bottom() < h->sectionViewportPosition(f.name) + h->height());
    GridTest::saveScreenshot(&g, QStringLiteral("grid_bands"));

    // moved past the other band, the column stays at the edge of its own band
    g.moveColumn(f.name, g.visualPosition(f.summa));
    QVERIFY(g.visualPosition(f.name) < g.visualPosition(f.summa));
    QVERIFY(g.visualPosition(f.city) < g.visualPosition(f.summa));
    // The width equals the sum of both sections only if the two columns still stand next to each
    // other.
    QCOMPARE(h->bandRect(ticket).width(), h->sectionSize(f.name) + h->sectionSize(f.city));
    // a column of one band dropped into another band's block goes to its edge
    g.moveColumn(f.summa, g.visualPosition(f.name));
    const int s = g.visualPosition(f.summa);
    // Either side of the block will do; what must not happen is a place inside it. With the city
    // at 1 and the name at 3, a position of 2 would fail both comparisons.
    const bool outside = s < std::min(g.visualPosition(f.city), g.visualPosition(f.name))
                         || s > std::max(g.visualPosition(f.city), g.visualPosition(f.name));
    QVERIFY(outside);
    QCOMPARE(h->bandRect(ticket).width(), h->sectionSize(f.name) + h->sectionSize(f.city));
    // the row number column stays first
    g.moveColumn(f.pp, 2);
    // Place 2 was asked for, yet the column is still at 0.
    QCOMPARE(g.visualPosition(f.pp), 0);
    // a whole band moves with its columns
    g.moveBand(money, ticket);
    QVERIFY(h->bandRect(money).left() < h->bandRect(ticket).left());
    g.moveBand(ticket, money);
    QVERIFY(h->bandRect(ticket).left() < h->bandRect(money).left());
    QCOMPARE(h->bandRect(money).width(), h->sectionSize(f.summa));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_bands_moved"));
}

// Checks the totals once on the sample data and again after one cell is edited through a real
// editor, so the whole path from editor to model to sums is covered.
void TestDataGrid::footerAndGroupSumsFollowEdits()
{
    Fixture f;
    DataGrid &g = *f.grid;
    g.setFooterVisible(true);
    g.setFooterSummary(f.summa, GridSummaryKind::Sum, QStringLiteral(",0.######"));
    // The 0 in the format is where the number goes; the text around it is kept, which gives
    // "Кол-во: 6" for six rows.
    g.setFooterSummary(f.qty, GridSummaryKind::Count, QStringLiteral("Кол-во: 0"));
    GridSummaryItem groupSum;
    groupSum.column = f.summa;
    groupSum.kind = GridSummaryKind::Sum;
    groupSum.format = QStringLiteral(",0.######");
    g.addGroupSummary(groupSum);
    g.groupBy(f.city);
    g.setGroupFootersVisible(true);
    g.expandAll();
    QVERIFY(f.show());
    QCOMPARE(g.footerValue(f.summa).toDouble(), 500.125);
    QCOMPARE(g.footerText(f.summa), QStringLiteral("500.125"));
    QCOMPARE(g.footerText(f.qty), QStringLiteral("Кол-во: 6"));
    GridProxyModel *p = g.proxy();
    // The groups stand in ascending order of the city, so Минск is the third. The second argument
    // of groupSummaryValue below is the place in the list of group summaries.
    const QModelIndex minsk = p->index(2, 0);
    QCOMPARE(p->groupSummaryValue(minsk, 0).toDouble(), 404.875);
    QCOMPARE(p->groupFooterTexts(minsk, f.summa).value(0), QStringLiteral("404.875"));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_footer_groups"));

    // edit one cell in place: the footer and the group sums follow
    g.setEditing(true);
    // Row 5 belongs to Минск and holds 4.25. Raising it to 1004.25 must add exactly 1000 to both
    // the footer and that group's sum: 1500.125 and 1404.875.
    g.setCurrentSourceRow(5, f.summa);
    g.view()->setFocus();
    g.view()->edit(g.view()->currentIndex());
    // The open editor is a child of the view, which is how the tests get hold of it.
    auto *editor = g.view()->findChild<GridNumberEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("1004,25"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Waits for the queued commit. The sums below are compared without any further wait, so they
    // must be up to date as soon as the model has the new value.
    QTRY_COMPARE(f.model->index(5, 3).data().toDouble(), 1004.25); // the editor commits queued
    QCOMPARE(g.footerValue(f.summa).toDouble(), 1500.125);
    QCOMPARE(g.footerText(f.summa), QStringLiteral("1,500.125"));
    // The group's index is asked for again, since a model index should not be kept across changes
    // of the model.
    QCOMPARE(p->groupSummaryValue(p->index(2, 0), 0).toDouble(), 1404.875);
    QVERIFY(p->groupText(p->index(2, 0)).endsWith(QStringLiteral("(1,404.875)")));
    QCOMPARE(g.footer()->sizeHint().height() > 0, true);
}

// Follows one current row, given as a source row, through collapsing, sorting, regrouping and
// ungrouping. Since rows move in the view each time, comparing source rows is what shows that the
// cursor stayed on the same record.
void TestDataGrid::groupingKeepsTheCurrentRow()
{
    Fixture f;
    DataGrid &g = *f.grid;
    GridSummaryItem count;
    count.column = f.qty;
    count.kind = GridSummaryKind::Count;
    count.format = QStringLiteral("Кол-во: 0");
    GridSummaryItem sum;
    sum.column = f.summa;
    sum.kind = GridSummaryKind::Sum;
    // The order in this list is the index used below: 0 is the sum and 1 the count.
    g.setGroupSummaries({sum, count});
    g.setGroupPanelVisible(true);
    g.groupBy(f.city);
    QVERIFY(!g.isColumnVisible(f.city)); // a grouped column leaves the column area
    GridProxyModel *p = g.proxy();
    QCOMPARE(p->rowCount(), 3);
    // Listed in the order the groups appear, ascending by city, so the loop can use the same index
    // for both.
    const struct { const char *city; int rows; double sum; } expected[] = {
        {"Брест", 1, 5.0}, {"Гомель", 2, 90.25}, {"Минск", 3, 404.875}};
    for (int i = 0; i < 3; ++i) {
        const QModelIndex group = p->index(i, 0);
        QCOMPARE(p->rowKind(group), GridRowKind::Group);
        QCOMPARE(p->rowCount(group), expected[i].rows);
        QCOMPARE(p->groupSummaryValue(group, 0).toDouble(), expected[i].sum);
        QCOMPARE(p->groupSummaryValue(group, 1).toInt(), expected[i].rows);
        QVERIFY(p->groupText(group).startsWith(QStringLiteral("Город : ") + QString::fromUtf8(expected[i].city)));
        QVERIFY(p->groupText(group).contains(QStringLiteral("Кол-во: ") + QString::number(expected[i].rows)));
    }
    g.expandAll();
    QVERIFY(f.show());
    g.setCurrentSourceRow(2, f.name); // Сидоров, in Минск
    const QModelIndex minsk = p->index(2, 0);
    // The current row is inside this group and gets hidden by the collapse; it must still be
    // reported as current. The Гомель group collapsed below does not contain it, which covers the
    // other case.
    g.view()->collapse(minsk);
    QCOMPARE(g.currentSourceRow(), 2);
    g.view()->expand(minsk);
    QCOMPARE(g.currentSourceRow(), 2);
    g.view()->collapse(p->index(1, 0));
    g.view()->expand(p->index(1, 0));
    QCOMPARE(g.currentSourceRow(), 2);
    // re-sorting and regrouping keep it too
    g.sortBy(f.summa, Qt::DescendingOrder);
    QCOMPARE(g.currentSourceRow(), 2);
    // Level 0 puts the quantity outside, so the city becomes the inner level.
    g.groupBy(f.qty, 0);
    QCOMPARE(g.groupColumns(), (QList<int>{f.qty, f.city}));
    QCOMPARE(g.currentSourceRow(), 2);
    g.ungroup(f.qty);
    g.expandAll();
    GridTest::saveScreenshot(&g, QStringLiteral("grid_grouping"));
    g.clearGrouping();
    // Once it no longer groups, the column is back among the visible ones.
    QVERIFY(g.isColumnVisible(f.city));
    QCOMPARE(g.currentSourceRow(), 2);
}

// Keeps a marked set of rows apart from the cursor. Marks are set with Ctrl and must survive arrow
// keys and plain clicks; at the end the keeping is switched off to show the ordinary behaviour for
// contrast.
void TestDataGrid::keptSelectionSurvivesCursorMoves()
{
    Fixture f;
    DataGrid &g = *f.grid;
    g.setMultiSelect(true);
    g.setKeepSelection(true);
    QVERIFY(f.show());
    QSignalSpy counts(&g, &DataGrid::selectionCountChanged);
    for (int row : {4, 1, 3})
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::ControlModifier, f.cellCenter(row, f.name));
    // The rows come in the order they were clicked, not in row order, and the last one clicked is
    // the current row.
    QCOMPARE(g.selectedSourceRows(), (QList<int>{4, 1, 3}));
    QCOMPARE(g.currentSourceRow(), 3);
    g.view()->setFocus();
    QTest::keyClick(g.view(), Qt::Key_Down);
    QTest::keyClick(g.view(), Qt::Key_Down);
    QTest::keyClick(g.view(), Qt::Key_Up);
    // From row 3 the keys lead to 4, to 5 and back to 4.
    QCOMPARE(g.currentSourceRow(), 4);
    QCOMPARE(g.selectedSourceRows(), (QList<int>{4, 1, 3}));
    // a plain click moves the cursor only
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.cellCenter(0, f.name));
    QCOMPARE(g.selectedCount(), 3);
    // Ctrl+Enter toggles the focused row
    QTest::keyClick(g.view(), Qt::Key_Return, Qt::ControlModifier);
    // The newly marked row 0 goes to the end of the list; the second Ctrl+Enter takes just that
    // row out again.
    QCOMPARE(g.selectedSourceRows(), (QList<int>{4, 1, 3, 0}));
    QTest::keyClick(g.view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(g.selectedCount(), 3);
    GridTest::saveScreenshot(&g, QStringLiteral("grid_kept_selection"));
    // Drops the signals of the clicks so far, so that the count below belongs to Escape alone: one
    // signal carrying 0, not one for each of the three rows.
    counts.clear();
    QTest::keyClick(g.view(), Qt::Key_Escape);
    QCOMPARE(g.selectedCount(), 0);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.first().first().toInt(), 0);

    // without keeping, the arrow keys select the row they move to
    g.setKeepSelection(false);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::ControlModifier, f.cellCenter(1, f.name));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, Qt::ControlModifier, f.cellCenter(3, f.name));
    QTest::keyClick(g.view(), Qt::Key_Down);
    // The two clicked rows are dropped and row 4, one below the last click, is selected instead.
    QCOMPARE(g.selectedSourceRows(), (QList<int>{4}));
}

// Sets up a grid with a band, footer, hidden and moved columns, grouping, sorting and a filter,
// passes the layout through its text form and restores it into a second grid. Comparing the
// layouts would not notice something that saving leaves out, so widths, sums, row order and
// positions are compared on the grids as well.
void TestDataGrid::layoutRoundTrip()
{
    Fixture f;
    DataGrid &g = *f.grid;
    g.addBand(QStringLiteral("Основное"));
    g.setColumnBand(f.name, 0);
    g.setColumnBand(f.city, 0);
    g.setFooterVisible(true);
    g.setFooterSummary(f.summa, GridSummaryKind::Sum, QStringLiteral(",0.######"));
    g.setColumnVisible(f.date, false);
    g.moveColumn(f.paid, 1);
    g.setColumnWidth(f.name, 177);
    g.groupBy(f.city, 0, Qt::DescendingOrder);
    g.sortBy(f.summa, Qt::DescendingOrder);
    // The last argument adds the quantity as a further sort key instead of replacing the sum.
    g.sortBy(f.qty, Qt::AscendingOrder, true);
    // Leaves out the one row with a quantity of 7, which is why five positions are expected after
    // restoring.
    g.setColumnFilter(f.qty, QStringLiteral("<7"));
    g.setGroupPanelVisible(true);
    const GridLayout layout = g.saveLayout();
    GridLayout fromText;
    QVERIFY(GridLayout::fromText(layout.toText(), &fromText));

    DataGrid other;
    f.build(other); // the same columns, as the form builds them
    // Columns, band and model are in place before restoreLayout is called, and the band is added
    // in the same order so that it gets the same index.
    other.addBand(QStringLiteral("Основное"));
    other.setModel(f.model.get());
    other.resize(760, 320);
    other.restoreLayout(fromText);
    QCOMPARE(other.saveLayout(), layout);
    QCOMPARE(other.visibleColumns(), g.visibleColumns());
    QCOMPARE(other.columnWidth(f.name), 177);
    QCOMPARE(other.groupColumns(), QList<int>{f.city});
    QCOMPARE(other.sortKeys(), g.sortKeys());
    QCOMPARE(other.footerText(f.summa), g.footerText(f.summa));
    QCOMPARE(other.proxy()->positionCount(), 5);
    std::vector<int> a;
    std::vector<int> b;
    // Both row orders are taken side by side; grouping, sorting and the filter together decide
    // them.
    for (int p = 0; p < g.proxy()->positionCount(); ++p) {
        a.push_back(g.proxy()->sourceRowAt(p));
        b.push_back(other.proxy()->sourceRowAt(p));
    }
    QCOMPARE(a, b);
    g.expandAll();
    other.expandAll();
    QVERIFY(f.show());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_layout_source"));
    GridTest::saveScreenshot(&other, QStringLiteral("grid_layout_restored"));
    // Runs over hidden columns too, since their places belong to the layout as well.
    for (int c = 0; c < g.columnCount(); ++c)
        QCOMPARE(other.visualPosition(c), g.visualPosition(c));
}

// Drives sorting through header clicks alone: a plain click sets one key, Shift adds or turns a
// key, Ctrl removes one.
void TestDataGrid::headerClicksSortBySeveralColumns()
{
    Fixture f;
    DataGrid &g = *f.grid;
    QVERIFY(f.show());
    GridHeader *h = g.header();
    auto click = [&](int column, Qt::KeyboardModifiers mods) {
        // A third of the way into the section and half way down the header, clear of the section's
        // edges.
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 3, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    };
    click(f.city, Qt::NoModifier);
    QCOMPARE(g.sortKeys(), (QList<GridSortKey>{{f.city, Qt::AscendingOrder}}));
    click(f.summa, Qt::ShiftModifier);
    click(f.summa, Qt::ShiftModifier);
    // The first Shift click added the sum as second key, the second one turned it to descending.
    // The extra parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE(g.sortKeys(), (QList<GridSortKey>{{f.city, Qt::AscendingOrder}, {f.summa, Qt::DescendingOrder}}));
    // Брест has row 3; Гомель has 4 (70) before 1 (20.25); Минск has 2 (300.125), 0 (100.5) and 5
    // (4.25).
    QCOMPARE(f.order(), (std::vector<int>{3, 4, 1, 2, 0, 5}));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_sorted"));
    click(f.city, Qt::ControlModifier);
    QCOMPARE(g.sortKeys(), (QList<GridSortKey>{{f.summa, Qt::DescendingOrder}}));
    click(f.pp, Qt::NoModifier); // the row number column does not sort
    QCOMPARE(g.sortKeys().size(), 1);
    // The sum is the one key left and is descending, so a plain click turns it to ascending.
    click(f.summa, Qt::NoModifier);
    QCOMPARE(g.sortKeys(), (QList<GridSortKey>{{f.summa, Qt::AscendingOrder}}));
    // the row number follows the display order
    QCOMPARE(g.proxy()->indexAtPosition(0, f.pp).data().toString(), QStringLiteral("1"));
    // Source row 5 has the smallest sum, 4.25, so it comes first and is numbered 1.
    QCOMPARE(g.proxy()->sourceRowAt(0), 5);
}

// Combines a preview text with two style rules, one for whole rows and one for a single column,
// and reads the outcome back through the roles and flags of the proxy's cells.
void TestDataGrid::previewLinesAndStyledRows()
{
    Fixture f;
    DataGrid &g = *f.grid;
    const int note = g.addColumn(QStringLiteral("NOTE"), QStringLiteral("Примечание"));
    // The note is hidden as a column and appears as up to two lines beneath each row instead.
    g.setColumnVisible(note, false);
    g.setPreview(note, 2);
    GridStyleRule unpaid;
    // Conditions get the source model and its row, so 6 is the model's PAID column and not a
    // column of the grid. Rows 1, 3 and 5 match.
    unpaid.condition = [](const QAbstractItemModel *m, int row) { return m->index(row, 6).data().toInt() == 0; };
    unpaid.style.background = QColor(255, 220, 220);
    unpaid.readOnly = true;
    g.addStyleRule(unpaid);
    GridStyleRule big;
    // With a column set, the rule styles that column's cell alone, as the check on the name cell
    // of row 2 shows. Rows 0 (100.5) and 2 (300.125) exceed 100.
    big.column = f.summa;
    big.condition = [](const QAbstractItemModel *m, int row) { return m->index(row, 3).data().toDouble() > 100; };
    big.style.foreground = Qt::darkGreen;
    big.style.bold = true;
    g.addStyleRule(big);
    g.setEditing(true);
    QVERIFY(f.show());
    const int rowHeight = g.view()->visualRect(f.cell(0, f.name)).height();
    // The row must have room for its cells plus two lines of text.
    QVERIFY(rowHeight >= g.view()->cellHeight() + 2 * g.view()->fontMetrics().lineSpacing());
    QCOMPARE(f.cell(1, f.name).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 220, 220));
    QVERIFY(!f.cell(0, f.name).data(Qt::BackgroundRole).isValid());
    QCOMPARE(f.cell(2, f.summa).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    QVERIFY(f.cell(2, f.summa).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!f.cell(2, f.name).data(Qt::ForegroundRole).isValid());
    // rows the rule locks cannot be edited
    QVERIFY(!(f.cell(1, f.name).flags() & Qt::ItemIsEditable));
    QVERIFY(f.cell(0, f.name).flags() & Qt::ItemIsEditable);
    g.setCurrentSourceRow(1, f.name);
    // Qt prints this warning when edit() is refused. Announcing it keeps the log quiet and also
    // makes the test fail if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    g.view()->edit(g.view()->currentIndex());
    QVERIFY(!g.view()->isEditingCell());
    GridTest::saveScreenshot(&g, QStringLiteral("grid_preview_styles"));
    // Row 0 matches no locking rule, so the missing flag and the new background come from the grid
    // being read-only.
    g.setReadOnly(true);
    QVERIFY(!(f.cell(0, f.name).flags() & Qt::ItemIsEditable));
    QCOMPARE(f.cell(0, f.name).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xE1));
}

// Checks the editors in three steps: which widget each column kind gets, how number and date
// editors convert values on their own, and how editors write into the model when opened in the
// grid.
void TestDataGrid::editorsPerColumnKind()
{
    Fixture f;
    DataGrid &g = *f.grid;
    GridView *v = g.view();
    auto *delegate = qobject_cast<GridDelegate *>(v->itemDelegate());
    QVERIFY(delegate);
    // Button and Lookup share one widget class, as do Number and Currency, and PickList and
    // ImagePick.
    const struct { GridColumnKind kind; const char *className; } kinds[] = {
        {GridColumnKind::Text, "QLineEdit"},          {GridColumnKind::MaskedText, "QLineEdit"},
        {GridColumnKind::Number, "GridNumberEdit"},   {GridColumnKind::Currency, "GridNumberEdit"},
        {GridColumnKind::Date, "QDateEdit"},          {GridColumnKind::Time, "QTimeEdit"},
        {GridColumnKind::DateTime, "QDateTimeEdit"},  {GridColumnKind::PickList, "QComboBox"},
        {GridColumnKind::ImagePick, "QComboBox"},     {GridColumnKind::Memo, "QPlainTextEdit"},
        {GridColumnKind::Button, "GridButtonEdit"},   {GridColumnKind::Lookup, "GridButtonEdit"},
    };
    // One spec carries a mask and items for all kinds; the kind decides which widget is made.
    for (const auto &k : kinds) {
        GridEditorSpec spec;
        spec.kind = k.kind;
        spec.mask = QStringLiteral("!9999999999;1;_");
        spec.items = {QStringLiteral("Да"), QStringLiteral("Нет")};
        std::unique_ptr<QWidget> e(GridEditors::create(spec, nullptr));
        // The exact class name is compared, because QDateEdit and QTimeEdit both derive from
        // QDateTimeEdit and a cast would accept one for another.
        QVERIFY2(e && QString::fromLatin1(e->metaObject()->className()) == QLatin1String(k.className), k.className);
        if (k.kind == GridColumnKind::MaskedText)
            QCOMPARE(static_cast<QLineEdit *>(e.get())->inputMask(), QStringLiteral("0000000000;_"));
    }
    GridEditorSpec check;
    check.kind = GridColumnKind::Check;
    // No widget is created for these two kinds, so callers must be ready for null.
    QVERIFY(!GridEditors::create(check, nullptr)); // toggled in place
    check.kind = GridColumnKind::Picture;
    QVERIFY(!GridEditors::create(check, nullptr));

    // number editors take either decimal character and keep the currency's digits
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    {
        GridNumberEdit number(2);
        GridTest::typeText(&number, QStringLiteral("12.345"));
        // Typed with a dot, shown with the locale's comma. The editor was made for two decimals,
        // so the final 5 is not taken and the number stays 12.34.
        QCOMPARE(number.text(), QStringLiteral("12,34"));
        QCOMPARE(number.number().toDouble(), 12.34);
        QLineEdit text;
        GridTest::typeText(&text, QStringLiteral("1.5"));
        // A plain line edit leaves the dot alone, so the replacement belongs to the number editor.
        QCOMPARE(text.text(), QStringLiteral("1.5"));
    }
    QLocale::setDefault(saved);

    // an emptied date is stored as the empty value of the field's type: a day number becomes 0
    GridEditorSpec dateSpec;
    dateSpec.kind = GridColumnKind::Date;
    std::unique_ptr<QWidget> dateEditor(GridEditors::create(dateSpec, nullptr));
    auto *de = static_cast<QDateEdit *>(dateEditor.get());
    GridEditors::setValue(de, dateSpec, QDate(2024, 5, 6), QString());
    QCOMPARE(de->date(), QDate(2024, 5, 6));
    QCOMPARE(GridEditors::value(de, dateSpec, QDate(2024, 5, 6)).toDate(), QDate(2024, 5, 6));
    // The minimum date stands for an empty one: the editor shows a blank text for it.
    de->setDate(de->minimumDate());
    QCOMPARE(de->text().trimmed(), QString());
    QVERIFY(GridFormat::isEmptyDate(GridEditors::value(de, dateSpec, QDate(2024, 5, 6))));
    // The third argument is the former value and sets the type of the result. A date gives back an
    // empty date, while a double gives a day number.
    QCOMPARE(GridEditors::value(de, dateSpec, 45000.0), QVariant(0.0));
    de->setDate(QDate(2023, 3, 15));
    // 15 March 2023 is day 45000. The former value 1.0 matters here just for being a double.
    QCOMPARE(GridEditors::value(de, dateSpec, 1.0).toDouble(), 45000.0);

    // a date edited through the grid
    g.setEditing(true);
    QVERIFY(f.show());
    g.setCurrentSourceRow(0, f.date);
    v->setFocus();
    v->edit(v->currentIndex());
    auto *inGrid = v->findChild<QDateEdit *>();
    QVERIFY(inGrid);
    inGrid->setDate(inGrid->minimumDate());
    QTest::keyClick(inGrid, Qt::Key_Return);
    // The commit may come through the event loop, so the model is polled instead of read once.
    QTRY_VERIFY(GridFormat::isEmptyDate(f.model->index(0, 5).data()));
    QCOMPARE(f.cell(0, f.date).data().toString(), QString());

    // pick list and memo through the delegate
    GridColumn pick;
    pick.fieldName = QStringLiteral("CITY");
    pick.caption = QStringLiteral("Город");
    pick.editor.kind = GridColumnKind::PickList;
    pick.editor.items = {QStringLiteral("Брест"), QStringLiteral("Гомель"), QStringLiteral("Минск")};
    // Replaces the city's text column in place, so its index stays valid for the lines below.
    g.setColumn(f.city, pick);
    g.setCurrentSourceRow(0, f.city);
    v->edit(v->currentIndex());
    auto *combo = v->findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Минск"));
    combo->setCurrentIndex(0);
    // Hands the editor's value to the delegate directly, without closing the editor, so the model
    // can be checked at once. Item 0 is Брест.
    delegate->setModelData(combo, g.proxy(), v->currentIndex());
    QCOMPARE(f.model->index(0, 2).data().toString(), QStringLiteral("Брест"));
}

// Clicks on cells that act without a text editor. It builds its own grid because the lookup needs
// two more fields than the fixture's model has.
void TestDataGrid::checkLookupAndButtonColumns()
{
    QList<QVariantList> rows = sampleRows();
    QStringList fields = Fields;
    fields << QStringLiteral("CUR_ID") << QStringLiteral("CUR_NAME");
    // Gives each row an empty currency, so a later change in columns 8 and 9 can only come from
    // the lookup.
    for (QVariantList &r : rows)
        r << 0 << QString();
    std::unique_ptr<QStandardItemModel> model(GridTest::makeModel(nullptr, fields, rows));
    DataGrid g;
    const int paid = g.addColumn(QStringLiteral("PAID"), QStringLiteral("Оплачен"), GridColumnKind::Check, 60);
    GridColumn cur;
    cur.fieldName = QStringLiteral("CUR_NAME");
    cur.caption = QStringLiteral("Валюта");
    cur.editor.kind = GridColumnKind::Lookup;
    cur.editor.lookupBook = 1010;
    cur.editor.lookupKeyFields = QStringLiteral("ID;Name");
    // The answer is matched to these fields by position: the first value goes to the ID and the
    // second to the name, although the column itself shows just the name.
    cur.editor.lookupResultFields = {QStringLiteral("CUR_ID"), QStringLiteral("CUR_NAME")};
    cur.width = 120;
    const int lookup = g.addColumn(cur);
    GridColumn button;
    button.fieldName = QStringLiteral("NOTE");
    button.caption = QStringLiteral("Примечание");
    button.editor.kind = GridColumnKind::Button;
    button.width = 120;
    const int buttonColumn = g.addColumn(button);
    g.setModel(model.get());
    g.setEditing(true);
    // Buttons are drawn in all rows, so a cell's button can be clicked without opening its editor
    // first.
    g.setButtonsAlwaysShown(true);
    g.resize(500, 250);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridView *v = g.view();

    // a check box is stored as 1 / 0
    const QModelIndex check = g.proxy()->indexOfSourceRow(1, paid);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(check).center());
    // Row 1 starts unpaid, so the first click stores 1 and the second 0.
    QCOMPARE(model->index(1, 6).data(), QVariant(1));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(check).center());
    QCOMPARE(model->index(1, 6).data(), QVariant(0));

    // the lookup asks the hook and writes both answer fields
    GridLookupRequest asked;
    g.setLookupHook([&asked](const GridLookupRequest &request, QVariantList &result) {
        asked = request;
        result = {978, QStringLiteral("Евро")};
        return true;
    });
    const QModelIndex lookupCell = g.proxy()->indexOfSourceRow(2, lookup);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->cellButtonRect(v->visualRect(lookupCell)).center());
    QCOMPARE(asked.editor.lookupBook, 1010);
    QCOMPARE(asked.sourceRow, 2);
    QCOMPARE(model->index(2, 8).data().toInt(), 978);
    QCOMPARE(model->index(2, 9).data().toString(), QStringLiteral("Евро"));
    // a cancelled choice changes nothing
    g.setLookupHook([](const GridLookupRequest &, QVariantList &) { return false; });
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                      v->cellButtonRect(v->visualRect(g.proxy()->indexOfSourceRow(3, lookup))).center());
    QCOMPARE(model->index(3, 8).data().toInt(), 0);

    // a button column reports its button
    QSignalSpy buttons(&g, &DataGrid::buttonClicked);
    const QModelIndex buttonCell = g.proxy()->indexOfSourceRow(4, buttonColumn);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->cellButtonRect(v->visualRect(buttonCell)).center());
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.first().at(0).toInt(), buttonColumn);
    // The signal carries the column first and then the source row.
    QCOMPARE(buttons.first().at(1).toInt(), 4);
    GridTest::saveScreenshot(&g, QStringLiteral("grid_check_lookup_button"));
}

// Starts with Enter inside an open editor, then calls the same steps from code. Each wrap to the
// next row depends on which columns can be edited, so the test hides one column and later locks
// another.
void TestDataGrid::enterMovesToTheNextCell()
{
    Fixture f;
    DataGrid &g = *f.grid;
    g.setEditing(true);
    g.setEnterMovesToNextCell(true);
    // With the check column hidden, the date is the last column that can be edited.
    g.setColumnVisible(f.paid, false);
    QVERIFY(f.show());
    QSignalSpy started(&g, &DataGrid::editingStarted);
    QSignalSpy finished(&g, &DataGrid::editingFinished);
    g.setCurrentSourceRow(0, f.city);
    g.view()->setFocus();
    g.view()->edit(g.view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(QStringLiteral("Пинск"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return has stored the text, moved to the next column of the same row and opened an editor
    // there, which is why at least two editors have started and one has finished.
    QCOMPARE(f.model->index(0, 2).data().toString(), QStringLiteral("Пинск"));
    QCOMPARE(g.currentColumn(), f.summa);
    QCOMPARE(g.currentSourceRow(), 0);
    QVERIFY(finished.count() >= 1);
    QVERIFY(started.count() >= 2);
    // past the last editable column the next row begins
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!g.view()->isEditingCell());
    g.setCurrentSourceRow(0, f.date);
    g.view()->edit(g.view()->currentIndex());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The date was the last stop in row 0, so the cursor goes to the name in row 1; the row number
    // column is passed over.
    QCOMPARE(g.currentSourceRow(), 1);
    QCOMPARE(g.currentColumn(), f.name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // the same steps from code, for the forms' own actions
    g.setColumnReadOnly(f.name, true);
    g.setCurrentSourceRow(2, f.pp);
    QVERIFY(g.focusFirstEditableColumn());
    QCOMPARE(g.currentColumn(), f.city); // the row number and the read-only name are passed
    // With true, a current column that can be edited is itself accepted, so the cursor stays on
    // the city. Without it the search starts one further on.
    QVERIFY(g.moveToNextEditableColumn(true));
    QCOMPARE(g.currentColumn(), f.city);
    QVERIFY(g.moveToNextEditableColumn());
    QCOMPARE(g.currentColumn(), f.summa);
    g.setCurrentSourceRow(2, f.date);
    QVERIFY(g.moveToNextEditableColumn());
    // Wraps from the last column again, this time landing on the city because the name is locked.
    QCOMPARE(g.currentSourceRow(), 3);
    QCOMPARE(g.currentColumn(), f.city);
}

// Typed letters add up to one search text that is matched against the start of the name without
// regard to case. The cursor starts on row 1 to show where the search begins and that it wraps
// around.
void TestDataGrid::incrementalSearch()
{
    Fixture f;
    DataGrid &g = *f.grid;
    QVERIFY(f.show());
    g.setCurrentSourceRow(1, f.name);
    g.view()->setFocus();
    GridTest::typeText(g.view(), QStringLiteral("пет"));
    QCOMPARE(g.incrementalSearchText(), QStringLiteral("пет"));
    QCOMPARE(g.currentSourceRow(), 3); // Петренко, the first match from the cursor on
    GridTest::typeText(g.view(), QStringLiteral("ро"));
    // With "петро" the current row 3 no longer matches; the search goes on past the end and finds
    // row 0.
    QCOMPARE(g.currentSourceRow(), 0); // Петров
    QTest::keyClick(g.view(), Qt::Key_X); // no match: the text stays
    QCOMPARE(g.incrementalSearchText(), QStringLiteral("петро"));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_incremental_search"));
    QTest::keyClick(g.view(), Qt::Key_Backspace);
    QCOMPARE(g.incrementalSearchText(), QStringLiteral("петр"));
    QTest::keyClick(g.view(), Qt::Key_Escape);
    QCOMPARE(g.incrementalSearchText(), QString());
    // Searching from code matches the start of the text in the same way. Text found nowhere gives
    // false, as the next check shows.
    QVERIFY(g.locate(f.city, QStringLiteral("гом")));
    QCOMPARE(g.currentSourceRow(), 1);
    QVERIFY(!g.locate(f.city, QStringLiteral("Пинск")));
}

// Sets filters through the row of editors and from code, and reads the effect from the number of
// rows and the footer.
void TestDataGrid::filterRowAndColumnFilter()
{
    Fixture f;
    DataGrid &g = *f.grid;
    g.setFilterRowVisible(true);
    g.setFooterVisible(true);
    g.setFooterSummary(f.summa, GridSummaryKind::Sum);
    QVERIFY(f.show());
    QLineEdit *cityFilter = g.header()->filterEditor(f.city);
    QVERIFY(cityFilter && cityFilter->isVisible());
    // The row number column does have an editor, but a disabled one, as it has no field to filter.
    QVERIFY(!g.header()->filterEditor(f.pp)->isEnabled());
    GridTest::typeText(cityFilter, QStringLiteral("мин"));
    QTest::keyClick(cityFilter, Qt::Key_Return);
    QCOMPARE(g.proxy()->positionCount(), 3);
    // The footer sums the filtered rows, here the three of Минск.
    QCOMPARE(g.footerValue(f.summa).toDouble(), 404.875);
    g.setColumnFilter(f.summa, QStringLiteral(">100"));
    // Both filters apply together: of the three rows with 100.5, 300.125 and 4.25, two exceed 100.
    QCOMPARE(g.proxy()->positionCount(), 2);
    QCOMPARE(g.header()->filterEditor(f.summa)->text(), QStringLiteral(">100"));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_filter_row"));
    // Switching the filter off shows all six rows again.
    g.setFilterActive(false);
    QCOMPARE(g.proxy()->positionCount(), 6);
    g.setFilterActive(true);
    g.clearFilter();
    g.setColumnFilter(f.city, QStringLiteral("=Гомель"));
    // Both Гомель rows are below 100, so finding two also proves that clearFilter removed the
    // earlier condition on the sum.
    QCOMPARE(f.order().size(), size_t(2));
    // All cities are offered although the filter now shows just one, so the user can change to
    // another.
    QCOMPARE(g.proxy()->distinctTexts(f.city), (QStringList{QStringLiteral("Брест"), QStringLiteral("Гомель"), QStringLiteral("Минск")}));
}

// Opens the real filter menu by clicking the header button and picks entries from inside its event
// loop.
void TestDataGrid::columnFilterMenu()
{
    Fixture f;
    DataGrid &g = *f.grid;
    QVERIFY(f.show());
    GridHeader *h = g.header();
    const QRect button = h->filterButtonRect(f.city);
    QVERIFY(!button.isEmpty());
    QVERIFY(h->filterButtonRect(f.pp).isEmpty());
    QStringList offered;
    // Must be called before the click that opens the menu: the zero timer runs while the menu is
    // open. The text is captured by value because it is used after this call has returned;
    // `offered` is shared with the test to compare the entries.
    auto choose = [&offered](const QString &text) {
        QTimer::singleShot(0, [&offered, text]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            offered.clear();
            for (QAction *a : menu->actions()) {
                offered << a->text();
                if (a->text() == text)
                    a->trigger();
            }
            // Triggering an action from code does not close the menu, so it is closed here, which
            // also covers a text that no entry has.
            menu->close();
        });
    };
    choose(QStringLiteral("Гомель"));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    // The empty text is the separator between the two fixed entries and the values.
    QCOMPARE(offered, (QStringList{QStringLiteral("(Все)"), QStringLiteral("(Условие...)"), QString(),
                                   QStringLiteral("Брест"), QStringLiteral("Гомель"), QStringLiteral("Минск")}));
    // Choosing a value is stored as an exact match, in the same notation that setColumnFilter
    // takes.
    QCOMPARE(g.columnFilter(f.city), QStringLiteral("=Гомель"));
    QCOMPARE(g.proxy()->positionCount(), 2);
    QVERIFY(g.sortKeys().isEmpty()); // the filter button does not sort
    GridTest::saveScreenshot(&g, QStringLiteral("grid_column_filter"));
    choose(QStringLiteral("(Все)"));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    // The first entry removes the filter, so all six rows are back.
    QCOMPARE(g.proxy()->positionCount(), 6);
}

// Sends the drag events straight to the group panel instead of running a real drag, then moves a
// band with a mouse press and release.
void TestDataGrid::groupPanelDropAndBandDrag()
{
    Fixture f;
    DataGrid &g = *f.grid;
    const int person = g.addBand(QStringLiteral("Пассажир"));
    const int money = g.addBand(QStringLiteral("Оплата"));
    g.setColumnBand(f.name, person);
    g.setColumnBand(f.city, person);
    g.setColumnBand(f.summa, money);
    g.setColumnBand(f.qty, money);
    g.setGroupPanelVisible(true);
    QVERIFY(f.show());
    // a column header dropped on the group panel groups by it
    auto *mime = new QMimeData;
    // The dragged column travels as its grid index written in decimal digits.
    mime->setData(QStringLiteral("application/x-zelmar-grid-column"), QByteArray::number(f.city));
    const QPoint at = g.groupPanel()->rect().center();
    // The enter event comes before the drop, as in a real drag, and must be accepted for a drop to
    // follow. Neither event takes over the mime data, so the test deletes it afterwards.
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.groupPanel(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.groupPanel(), &drop);
    QCOMPARE(g.groupColumns(), QList<int>{f.city});
    delete mime;
    // a click on the group chip turns the order
    QTest::mouseClick(g.groupPanel(), Qt::LeftButton, Qt::NoModifier, g.groupPanel()->chipRect(0).center());
    // Grouping started in ascending order, so one click on the chip gives descending.
    QCOMPARE(g.proxy()->groupKeys().first().order, Qt::DescendingOrder);
    // Brings the city back among the columns, so the band dragged next has both of its columns
    // again.
    g.clearGrouping();
    // a band dragged onto another band moves there with its columns
    GridHeader *h = g.header();
    QVERIFY(h->bandRect(person).left() < h->bandRect(money).left());
    QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, h->bandRect(person).center());
    // The place of the release decides the target band; no mouse move is sent in between.
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, h->bandRect(money).center());
    QVERIFY(h->bandRect(money).left() < h->bandRect(person).left());
    QVERIFY(g.visualPosition(f.summa) < g.visualPosition(f.name));
    QVERIFY(g.sortKeys().isEmpty());
    GridTest::saveScreenshot(&g, QStringLiteral("grid_band_dragged"));
}

// Goes through the column chooser, the fitting of widths and the horizontal scroll bar. Each
// fitting starts from a width that is too small or checks a lower bound from font metrics, so it
// does not depend on one font's exact pixels.
void TestDataGrid::customisationAndBestFit()
{
    Fixture f;
    DataGrid &g = *f.grid;
    QVERIFY(f.show());
    g.setColumnCustomizationVisible(true);
    QVERIFY(g.isColumnCustomizationVisible());
    auto *list = g.columnCustomizationWindow()->findChild<QListWidget *>();
    QVERIFY(list);
    QCOMPARE(list->count(), 6); // the row number column is not offered
    QListWidgetItem *cityItem = nullptr;
    // Entries carry the grid's column index as user data, so the city is found without relying on
    // its caption or place.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == f.city)
            cityItem = list->item(i);
    QVERIFY(cityItem);
    cityItem->setCheckState(Qt::Unchecked);
    QVERIFY(!g.isColumnVisible(f.city));
    cityItem->setCheckState(Qt::Checked);
    QVERIFY(g.isColumnVisible(f.city));
    g.setColumnCustomizationVisible(false);
    QVERIFY(!g.isColumnCustomizationVisible());

    // Too narrow for any name in the sample, so the fit has to widen the column. The upper bound
    // of 200 below catches a fit that goes too far.
    g.setColumnWidth(f.name, 20);
    g.bestFit(f.name);
    const QFontMetrics fm = g.view()->fontMetrics();
    QVERIFY(g.columnWidth(f.name) >= fm.horizontalAdvance(QStringLiteral("Петренко")) + 6);
    QVERIFY(g.columnWidth(f.name) < 200);
    g.bestFitAll();
    QVERIFY(g.columnWidth(f.summa) >= fm.horizontalAdvance(QStringLiteral("300.125")));
    // an image pick (a document's status) fits its picture and its longest description
    GridColumn status;
    status.fieldName = QStringLiteral("QTY");
    status.caption = QStringLiteral("Ст.");
    status.editor.kind = GridColumnKind::ImagePick;
    for (int i = 0; i < 8; ++i) {
        // One entry of eight is much longer than the rest, so a width taken from the others would
        // fall short.
        status.editor.imageTexts << (i == 5 ? QStringLiteral("Отправлен в бухгалтерию") : QStringLiteral("В работе"));
        status.editor.images << QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    const int statusColumn = g.addColumn(status);
    g.bestFit(statusColumn);
    QVERIFY(g.columnWidth(statusColumn)
            >= fm.horizontalAdvance(status.editor.imageTexts.at(5))
                   + QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize));
    // a date takes the room of its widest form, a band's caption shows whole
    g.setColumnWidth(f.date, 20);
    g.bestFit(f.date);
    QVERIFY(g.columnWidth(f.date) > fm.horizontalAdvance(QStringLiteral("28.12.2000")));
    const QString bandCaption = QStringLiteral("Количество проданных бланков за период");
    g.setBandsVisible(true);
    // The band covers this column alone, so the column has to take the whole width of the caption.
    g.setColumnBand(f.qty, g.addBand(bandCaption));
    g.bestFitAll();
    QVERIFY(g.columnWidth(f.qty) > g.header()->fontMetrics().horizontalAdvance(bandCaption));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_best_fit"));
    {
        // with no rows yet, fitting keeps the widths the columns were given
        Fixture empty(QList<QVariantList> {});
        QVERIFY(empty.show());
        empty.grid->setColumnWidth(empty.name, 200);
        empty.grid->bestFitAll();
        QCOMPARE(empty.grid->columnWidth(empty.name), 200);
    }

    // narrower than its columns: the scroll bar under the footer moves header, rows and footer
    g.setFooterVisible(true);
    g.setFooterSummary(f.summa, GridSummaryKind::Sum);
    // Makes the grid narrower than its columns. Events are processed twice so that work posted
    // while the first round handles the resize is done too.
    g.resize(300, 220);
    QApplication::processEvents();
    QApplication::processEvents();
    QScrollBar *bar = nullptr;
    // The grid may contain several scroll bars; the visible horizontal one is wanted.
    for (QScrollBar *b : g.findChildren<QScrollBar *>())
        if (b->orientation() == Qt::Horizontal && b->isVisible())
            bar = b;
    QVERIFY(bar);
    QVERIFY(bar->height() > 0);
    // QRect::bottom() is the last row of pixels inside the footer, so the bar begins directly
    // beneath it.
    QCOMPARE(bar->geometry().top(), g.footer()->geometry().bottom() + 1);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    QVERIFY(g.header()->offset() > 0);
    // Scrolled to the end, the footer cell must still begin where the header section does.
    QCOMPARE(g.footer()->columnRect(f.summa).left(), g.header()->sectionViewportPosition(f.summa));
    GridTest::saveScreenshot(&g, QStringLiteral("grid_scrolled"));
}

// Builds the drag data without starting a drag, and reads it back with the function a drop target
// would use.
void TestDataGrid::dragRowsOut()
{
    Fixture f;
    DataGrid &g = *f.grid;
    g.setMultiSelect(true);
    g.setDragRowsEnabled(true);
    g.sortBy(f.name);
    // Selected in the reverse of the display order, to show that the data follows the display and
    // not the order of selection.
    g.selectSourceRows({2, 0});
    QVERIFY(g.view()->dragEnabled());
    const QModelIndexList selected = g.view()->selectionModel()->selectedIndexes();
    // The caller owns what mimeData and dragData return, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(g.proxy()->mimeData(selected));
    // display order: Петров (0) before Сидоров (2)
    QCOMPARE(DataGrid::rowsFromMimeData(mime.get()), (QList<int>{0, 2}));
    // The text form separates columns with tabs and begins with the name; the row number is left
    // out.
    QVERIFY(mime->text().startsWith(QStringLiteral("Петров\tМинск")));
    std::unique_ptr<QMimeData> byRows(g.dragData({5}));
    QCOMPARE(DataGrid::rowsFromMimeData(byRows.get()), QList<int>{5});
    // Null is accepted and gives an empty list.
    QCOMPARE(DataGrid::rowsFromMimeData(nullptr), QList<int>());
}

// Gives the grid two detail levels and checks tabs, sums and row counts while different masters
// are opened. Detail rows name their master in PARENT_ID: ID 1, which is row 0, has two lines and
// one payment, ID 3, which is row 2, has one line and no payment.
void TestDataGrid::masterDetailLevels()
{
    Fixture f;
    DataGrid &g = *f.grid;
    std::unique_ptr<QStandardItemModel> lines(GridTest::makeModel(
        nullptr, {QStringLiteral("ID"), QStringLiteral("PARENT_ID"), QStringLiteral("ITEM"), QStringLiteral("SUMMA")},
        {{11, 1, QStringLiteral("Билет"), 80.5}, {12, 1, QStringLiteral("Сбор"), 20.0}, {13, 3, QStringLiteral("Билет"), 300.125}}));
    std::unique_ptr<QStandardItemModel> payments(GridTest::makeModel(
        nullptr, {QStringLiteral("ID"), QStringLiteral("PARENT_ID"), QStringLiteral("KIND")},
        {{21, 1, QStringLiteral("Наличные")}}));
    const int idColumn = g.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 40);
    Q_UNUSED(idColumn);
    DataGrid *lineGrid = g.addDetailLevel(QStringLiteral("AChildLevel1"), lines.get());
    lineGrid->addColumn(QStringLiteral("ITEM"), QStringLiteral("Услуга"));
    lineGrid->addColumn(QStringLiteral("SUMMA"), QStringLiteral("Сумма"), GridColumnKind::Currency);
    lineGrid->setFooterVisible(true);
    // Column 1 is the sum, the second column added to the level's grid.
    lineGrid->setFooterSummary(1, GridSummaryKind::Sum);
    DataGrid *payGrid = g.addDetailLevel(QStringLiteral("AChildLevel2"), payments.get());
    payGrid->addColumn(QStringLiteral("KIND"), QStringLiteral("Вид оплаты"));
    g.setDetailLevelCaption(0, QStringLiteral("Строки"));
    g.setDetailLevelCaption(1, QStringLiteral("Платежи"));
    QCOMPARE(g.detailLevelCount(), 2);
    g.setDetailHeight(150);
    QVERIFY(f.show());

    g.expandMasterRow(0);
    auto *host = qobject_cast<QTabWidget *>(g.detailHost());
    QVERIFY(host);
    QCOMPARE(host->count(), 2);
    QCOMPARE(host->tabText(0), QStringLiteral("Строки"));
    QCOMPARE(host->tabPosition(), QTabWidget::North);
    QCOMPARE(lineGrid->proxy()->positionCount(), 2);
    // The level's grid shows just the open master's lines, so its footer gives 80.5 + 20 = 100.5.
    QCOMPARE(lineGrid->footerValue(1).toDouble(), 100.5);
    QCOMPARE(g.expandedMasterRow(), 0);
    QVERIFY(host->isVisible());
    GridTest::saveScreenshot(&g, QStringLiteral("grid_master_detail"));

    // tabs on the left; a master without payments shows no empty tab when asked so
    g.setDetailTabsPosition(GridDetailTabs::Left);
    g.setTabsForEmptyDetails(false);
    g.expandMasterRow(2);
    // The host is asked for again after each expansion instead of keeping the earlier pointer.
    host = qobject_cast<QTabWidget *>(g.detailHost());
    QVERIFY(host);
    QCOMPARE(g.expandedMasterRow(), 2);
    // Row 2 has no payments, so one tab remains.
    QCOMPARE(host->count(), 1);
    QCOMPARE(host->tabPosition(), QTabWidget::West);
    QCOMPARE(lineGrid->proxy()->positionCount(), 1);
    QVERIFY(!g.view()->isExpanded(f.cell(0, 0))); // one master open at a time
    g.setDetailTabsPosition(GridDetailTabs::None);
    g.expandMasterRow(0);
    host = qobject_cast<QTabWidget *>(g.detailHost());
    // Without tabs the host is still a tab widget; its bar is hidden.
    QVERIFY(host && !host->tabBar()->isVisible());
    // sorting the masters closes the open detail and keeps the level grids alive
    g.sortBy(f.name);
    QCOMPARE(g.expandedMasterRow(), -1);
    QVERIFY(lineGrid->parent());
    // Called with no master open, since sorting has already closed it.
    g.collapseMasterRow();

    // the export writes every master's details
    const GridExportTable table = g.exportTable();
    int detailRows = 0;
    for (const GridExportRow &r : table.rows)
        if (r.kind == GridExportRow::DetailData)
            ++detailRows;
    // Three lines and one payment, although no master is open at this point.
    QCOMPARE(detailRows, 4);
}

// Creates the QApplication that widgets need and runs the slots. The .moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestDataGrid)
#include "tst_data_grid.moc"
