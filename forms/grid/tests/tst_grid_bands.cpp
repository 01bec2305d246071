// Bands that stay at the left while the other columns scroll, a band whose columns stand in two
// rows, and the stored layout keeping a fixed band and the row of a column inside its band.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_footer.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

namespace {

constexpr int Columns = 12;

QStringList fields()
{
    QStringList f;
    for (int c = 0; c < Columns; ++c)
        f << QStringLiteral("F%1").arg(c);
    return f;
}

QList<QVariantList> rows()
{
    QList<QVariantList> r;
    for (int i = 0; i < 20; ++i) {
        QVariantList row;
        row << QStringLiteral("Билет %1").arg(20 - i);
        for (int c = 1; c < Columns; ++c)
            row << (i + 1) * 100 + c;
        r << row;
    }
    return r;
}

// Twelve columns: "Билет" (F0, F1) is added last but fixed, so it must come first.
struct BandsFixture
{
    std::unique_ptr<QStandardItemModel> model{GridTest::makeModel(nullptr, fields(), rows())};
    DataGrid grid;
    int sums = -1;
    int ticket = -1;
    BandsFixture()
    {
        for (int c = 0; c < Columns; ++c) {
            GridColumn col;
            col.fieldName = QStringLiteral("F%1").arg(c);
            col.caption = QStringLiteral("Поле %1").arg(c);
            col.editor.kind = c == 0 ? GridColumnKind::Text : GridColumnKind::Number;
            col.width = 90;
            grid.addColumn(col);
        }
        grid.setModel(model.get());
        sums = grid.addBand(QStringLiteral("Суммы"));
        ticket = grid.addBand(QStringLiteral("Билет"));
        for (int c = 2; c < Columns; ++c)
            grid.setColumnBand(c, sums);
        grid.setColumnBand(0, ticket);
        grid.setColumnBand(1, ticket);
        grid.moveBand(ticket, -1); // after "Суммы"
        grid.resize(420, 300);
    }
};

// Six columns, shown bands: "Билет" over F0, F1 and "Суммы" over F2, F3, F4 (100 wide); F5
// has no band.
struct SixColumns
{
    std::unique_ptr<QStandardItemModel> model{GridTest::makeModel(nullptr, fields(), rows())};
    DataGrid grid;
    int sums = -1;
    SixColumns()
    {
        GridTest::addFieldColumns(grid, {80, 80, 80, 80, 100, 80}, QStringLiteral("Поле "), {0, 1});
        grid.setModel(model.get());
        GridTest::addBandOver(grid, QStringLiteral("Билет"), {0, 1});
        sums = GridTest::addBandOver(grid, QStringLiteral("Суммы"), {2, 3, 4});
        grid.setBandsVisible(true);
    }
};

} // namespace

class TestGridBands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedBandStaysAtTheLeft();
    void layoutKeepsFixedBandsAndBandRows();
    void bandOfTwoRows();
    void footerAndFilterFollowFixedAndStackedColumns();
    void groupIndentOnStackedRows();
    void fixedBandGroupCaptionsStay();
    void stackedCaptionEdgesAreDragged();
    void stackedGroupFooterHasALinePerRow();
    void stackedKeysFollowTheReadingOrder();
};

void TestGridBands::fixedBandStaysAtTheLeft()
{
    BandsFixture f;
    DataGrid &g = f.grid;
    GridHeader *h = g.header();
    GridView *v = g.view();
    QVERIFY(h->visualIndex(0) > 2);
    g.setBandFixedLeft(f.ticket, true);
    QVERIFY(g.band(f.ticket).fixedLeft);
    QCOMPARE(h->visualIndex(0), 0);
    QCOMPARE(h->visualIndex(1), 1);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const int fixed = h->sectionSize(0) + h->sectionSize(1);
    QCOMPARE(v->fixedWidth(), fixed);
    QCOMPARE(h->fixedWidth(), fixed);

    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY(h->offset() > 0);
    const QModelIndex first = g.proxy()->index(0, 0);
    // the fixed cells keep their place; a scrolled column is still moved
    QCOMPARE(v->visualRect(first).left(), 0);
    QCOMPARE(v->visualRect(first.siblingAtColumn(1)).left(), h->sectionSize(0));
    QCOMPARE(v->visualRect(first.siblingAtColumn(5)).left(), h->sectionPosition(5) - h->offset());
    // a click in the fixed area hits the fixed column, not the one scrolled under it
    const int y = v->visualRect(g.proxy()->index(3, 0)).center().y();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(5, y));
    QCOMPARE(v->currentIndex().column(), 0);
    QCOMPARE(v->currentIndex().row(), 3);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(h->sectionSize(0) + 5, y));
    QCOMPARE(v->currentIndex().column(), 1);
    // a click on the fixed caption sorts by the fixed column
    const int captionY = h->bandHeight() + h->captionHeight() / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(10, captionY));
    QVERIFY(!g.proxy()->sortKeys().isEmpty());
    QCOMPARE(g.proxy()->sortKeys().first().column, 0);
    QCOMPARE(g.proxy()->cellText(g.proxy()->sourceRowAt(0), 0), QStringLiteral("Билет 1"));
    // past the fixed area the scrolled columns are hit as before
    const int x = fixed + 20;
    QCOMPARE(v->indexAt(QPoint(x, y)).column(), h->logicalIndexAt(x));
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_fixed_band_scrolled")).isEmpty());

    // an unfixed band scrolls away with the rest
    g.setBandFixedLeft(f.ticket, false);
    QCOMPARE(v->fixedWidth(), 0);
    QVERIFY(v->visualRect(first).left() < 0);
}

void TestGridBands::layoutKeepsFixedBandsAndBandRows()
{
    BandsFixture f;
    f.grid.setBandFixedLeft(f.ticket, true);
    f.grid.setColumnRowIndex(3, 1);
    const GridLayout saved = f.grid.saveLayout();
    GridLayout back;
    QVERIFY(GridLayout::fromText(saved.toText(), &back));
    QCOMPARE(back, saved);
    QVERIFY(back.bands.at(f.ticket).fixedLeft);

    BandsFixture other;
    QVERIFY(!other.grid.band(other.ticket).fixedLeft);
    other.grid.restoreLayout(back);
    QVERIFY(other.grid.band(other.ticket).fixedLeft);
    QCOMPARE(other.grid.column(3).rowIndex, 1);
    QCOMPARE(other.grid.column(4).rowIndex, 0);
    QCOMPARE(other.grid.header()->visualIndex(0), 0);
    QCOMPARE(other.grid.view()->fixedColumns(), (QList<int>{0, 1}));
}

// "Билет" (F0 over F1) and "Суммы" (F2, F3 over F4) stand in two rows; F5 has no band and
// spans both rows. The other columns are hidden.
void TestGridBands::bandOfTwoRows()
{
    SixColumns f;
    DataGrid &g = f.grid;
    const int sums = f.sums;
    g.setEditing(true);
    g.resize(520, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridHeader *h = g.header();
    GridView *v = g.view();
    const QModelIndex first = g.proxy()->index(0, 0);
    // one row: as before
    QCOMPARE(h->subRows(), 1);
    const int oneRowHeader = h->height();
    const int oneRowHeight = v->visualRect(first).height();
    QCOMPARE(v->visualRect(first.siblingAtColumn(1)).left(), v->visualRect(first).right() + 1);

    g.setColumnRowIndex(1, 1);
    g.setColumnRowIndex(4, 1);
    QApplication::processEvents();
    QCOMPARE(h->subRows(), 2);
    // the band line and two caption lines
    QCOMPARE(h->height(), h->bandHeight() + 2 * h->captionHeight());
    QCOMPARE(h->height(), oneRowHeader + h->captionHeight());
    const QRect c0 = v->visualRect(first);
    const QRect c1 = v->visualRect(first.siblingAtColumn(1));
    const QRect c2 = v->visualRect(first.siblingAtColumn(2));
    const QRect c3 = v->visualRect(first.siblingAtColumn(3));
    const QRect c4 = v->visualRect(first.siblingAtColumn(4));
    const QRect c5 = v->visualRect(first.siblingAtColumn(5));
    // row 1 lies under row 0 in the same band
    QCOMPARE(c0.height(), oneRowHeight);
    QCOMPARE(c1.top(), c0.bottom() + 1);
    QCOMPARE(c1.left(), c0.left());
    QCOMPARE(c1.width(), c0.width());
    // the band is as wide as its widest row: F4 (100) under F2 and F3 (80 + 80)
    QCOMPARE(c2.left(), c0.right() + 1);
    QCOMPARE(c3.left(), c2.right() + 1);
    QCOMPARE(c4.left(), c2.left());
    QCOMPARE(c4.width(), c2.width() + c3.width());
    QCOMPARE(c4.top(), c2.bottom() + 1);
    // a column without a band spans both rows
    QCOMPARE(c5.left(), c3.right() + 1);
    QCOMPARE(c5.top(), c0.top());
    QCOMPARE(c5.height(), 2 * oneRowHeight);
    // the next data row starts under both rows
    QCOMPARE(v->visualRect(g.proxy()->index(1, 0)).top(), c1.bottom() + 1);
    // the captions stand in the same places
    QCOMPARE(h->captionRect(1).left(), c1.left());
    QCOMPARE(h->captionRect(1).top(), h->captionRect(0).bottom() + 1);
    QCOMPARE(h->captionRect(4).width(), c4.width());
    QCOMPARE(h->bandRect(sums).left(), c2.left());
    QCOMPARE(h->bandRect(sums).width(), c4.width());

    // clicks hit the cell at its place
    const QModelIndex third = g.proxy()->index(2, 0);
    const struct
    {
        int column;
        bool lower;
    } clicks[] = {{1, true}, {0, false}, {4, true}, {3, false}, {5, true}};
    for (const auto &click : clicks) {
        const QRect r = v->visualRect(third.siblingAtColumn(click.column));
        const QPoint at(r.center().x(), click.lower ? r.bottom() - 3 : r.top() + 3);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(v->currentIndex().row(), 2);
        QCOMPARE(v->currentIndex().column(), click.column);
    }
    // a click on the lower cell of the current row opens its editor there
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(third.siblingAtColumn(1)).center());
    QCOMPARE(v->currentIndex().column(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(v->isEditingCell(), 3000);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != v && v->viewport()->isAncestorOf(editor));
    while (editor->parentWidget() != v->viewport())
        editor = editor->parentWidget();
    const QRect edited = editor->geometry();
    QVERIFY(v->visualRect(third.siblingAtColumn(1)).intersects(edited));
    QVERIFY(edited.top() >= v->visualRect(third).bottom());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!v->isEditingCell());

    // a click on a lower caption sorts by that column
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, h->captionRect(1).center());
    QVERIFY(!g.proxy()->sortKeys().isEmpty());
    QCOMPARE(g.proxy()->sortKeys().first().column, 1);
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_two_row_band")).isEmpty());

    // back to one row: the old places
    g.setColumnRowIndex(1, 0);
    g.setColumnRowIndex(4, 0);
    QApplication::processEvents();
    QCOMPARE(h->subRows(), 1);
    QCOMPARE(h->height(), oneRowHeader);
    QCOMPARE(v->visualRect(first).height(), oneRowHeight);
    QCOMPARE(v->visualRect(first.siblingAtColumn(1)).left(), h->sectionViewportPosition(1));
}

QTEST_MAIN(TestGridBands)
#include "tst_grid_bands.moc"

// The footer and the filter row stand where the columns are drawn: a fixed column's summary and
// filter editor stay at the left while the rest scrolls, and a stacked column's are on its sub-row.
void TestGridBands::footerAndFilterFollowFixedAndStackedColumns()
{
    BandsFixture f;
    DataGrid &g = f.grid;
    GridHeader *h = g.header();
    GridView *v = g.view();
    g.setBandFixedLeft(f.ticket, true);
    g.setFooterVisible(true);
    g.setFooterSummary(1, GridSummaryKind::Sum);
    g.setFooterSummary(6, GridSummaryKind::Sum);
    g.setFilterRowVisible(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridFooter *footer = g.footer();
    QApplication::processEvents();
    // with bands shown the filter row is painted too (the style's band painting left a clip behind)
    const int filterMid = h->bandHeight() + h->captionsHeight() + h->filterRowHeight() / 2;
    QCOMPARE(h->grab().toImage().pixelColor(h->width() - 40, filterMid), h->palette().color(QPalette::Base));
    const int left = v->viewport()->x();
    QCOMPARE(footer->columnRect(1).left(), left + h->sectionSize(0));

    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY(h->offset() > 0);
    // the fixed column's summary and editor keep their unscrolled place, a scrolled one moves
    QCOMPARE(footer->columnRect(1).left(), left + h->sectionSize(0));
    QCOMPARE(footer->columnRect(6).left(), left + h->sectionPosition(6) - h->offset());
    QCOMPARE(h->filterWidget(0)->geometry().left(), 1);
    QCOMPARE(h->filterWidget(1)->geometry().left(), h->sectionSize(0) + 1);
    QCOMPARE(h->filterWidget(6)->geometry().left(), h->sectionPosition(6) - h->offset() + 1);
    // a click in the fixed area of the filter row reaches the fixed column's editor
    const int filterY = h->bandHeight() + h->captionsHeight() + h->filterRowHeight() / 2;
    QCOMPARE(h->filterColumnAt(QPoint(5, filterY)), 0);
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_fixed_band_footer_filter")).isEmpty());

    // stacked: column 6 goes to the second row of its band; its editor and summary follow it
    v->horizontalScrollBar()->setValue(0);
    g.setColumnRowIndex(6, 1);
    QApplication::processEvents();
    QCOMPARE(h->subRows(), 2);
    const GridCellPlace place = h->shownPlace(6);
    QCOMPARE(place.row, 1);
    QCOMPARE(h->filterWidget(6)->geometry().top(),
             h->bandHeight() + h->captionsHeight() + h->filterRowHeight() + 1);
    QVERIFY(h->filterWidget(6)->isVisible());
    QCOMPARE(h->filterWidget(6)->geometry().left(), place.x + 1);
    QCOMPARE(footer->height(), 2 * footer->columnRect(1).height());
    QCOMPARE(footer->columnRect(6).top(), footer->columnRect(1).height());
    QCOMPARE(footer->columnRect(6).left(), left + place.x);
    // the scroll range ends at the stacked block's right edge, not at the sum of all widths
    int stackedWidth = 0;
    for (const GridCellPlace &p : h->cellPlaces())
        stackedWidth = std::max(stackedWidth, p.x + p.width);
    QVERIFY(stackedWidth < h->length());
    QCOMPARE(v->horizontalScrollBar()->maximum(), std::max(0, stackedWidth - v->viewport()->width()));
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_stacked_footer_filter")).isEmpty());
}

// Grouped, a stacked record gives the group indent to every cell at the left edge of its block
// (the tree column and the cells under it), as much as a flat row gives its tree column.
void TestGridBands::groupIndentOnStackedRows()
{
    QList<QVariantList> data;
    for (int i = 0; i < 6; ++i)
        data << QVariantList{QStringLiteral("Билет %1").arg(i), QStringLiteral("Рейс %1").arg(i), i * 10, i * 20, i * 30,
                             i % 2 ? QStringLiteral("Минск") : QStringLiteral("Гомель")};
    std::unique_ptr<QStandardItemModel> model{GridTest::makeModel(nullptr, fields().mid(0, 6), data)};
    DataGrid g;
    GridTest::addFieldColumns(g, QList<int>(6, 80), QStringLiteral("Поле "), {0, 1, 5});
    g.setModel(model.get());
    GridTest::addBandOver(g, QStringLiteral("Билет"), {0, 1});
    GridTest::addBandOver(g, QStringLiteral("Суммы"), {2, 3, 4, 5});
    g.setBandsVisible(true);
    g.groupBy(5);
    g.expandAll();
    g.resize(520, 360);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridHeader *h = g.header();
    GridView *v = g.view();
    const QModelIndex group = g.proxy()->index(0, 0);
    QCOMPARE(g.proxy()->rowKind(group), GridRowKind::Group);
    const QModelIndex record = g.proxy()->index(0, 0, group);
    QCOMPARE(g.proxy()->rowKind(record), GridRowKind::Data);
    const int flatIndent = v->visualRect(record).left() - h->sectionViewportPosition(0);
    QVERIFY(flatIndent > 0);
    QCOMPARE(v->visualRect(record.siblingAtColumn(1)).left(), h->sectionViewportPosition(1));

    g.setColumnRowIndex(1, 1);
    g.setColumnRowIndex(4, 1);
    QApplication::processEvents();
    QCOMPARE(h->subRows(), 2);
    const GridCellPlace left = h->shownPlace(0);
    const QRect upper = v->visualRect(record);
    const QRect lower = v->visualRect(record.siblingAtColumn(1));
    QCOMPARE(upper.left(), left.x + flatIndent);
    QCOMPARE(upper.width(), left.width - flatIndent);
    QCOMPARE(lower.left(), left.x + flatIndent);
    QCOMPARE(lower.top(), upper.bottom() + 1);
    // a grouped record is as high as its rows (a group row is one line): the next one starts
    // under it
    QCOMPARE(v->visualRect(g.proxy()->index(1, 0, group)).top(), lower.bottom() + 1);
    // the other band keeps its places
    QCOMPARE(v->visualRect(record.siblingAtColumn(2)).left(), h->shownPlace(2).x);
    QCOMPARE(v->visualRect(record.siblingAtColumn(4)).left(), h->shownPlace(4).x);
    // the indent is painted as the group area, on both rows of the record
    const QImage shot = v->viewport()->grab().toImage();
    const QColor groupArea = v->palette().color(QPalette::Window).darker(104);
    QCOMPARE(shot.pixelColor(left.x + flatIndent / 2, upper.center().y()).rgb(), groupArea.rgb());
    QCOMPARE(shot.pixelColor(left.x + flatIndent / 2, lower.center().y()).rgb(), groupArea.rgb());
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_stacked_grouped")).isEmpty());
    // a click on the indented cell reaches it
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, lower.center());
    QCOMPARE(v->currentIndex(), record.siblingAtColumn(1));
}

// With the tree column in a fixed band, group captions and the indent of the fixed cells stay
// at the left while the other columns scroll.
void TestGridBands::fixedBandGroupCaptionsStay()
{
    BandsFixture f;
    DataGrid &g = f.grid;
    GridHeader *h = g.header();
    GridView *v = g.view();
    g.setBandFixedLeft(f.ticket, true);
    g.groupBy(5);
    g.expandAll();
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY(h->offset() > 2 * h->fixedWidth());
    // the second group: the first one is the current row, drawn highlighted
    const QModelIndex group = g.proxy()->index(1, 0);
    QCOMPARE(g.proxy()->rowKind(group), GridRowKind::Group);
    const QModelIndex record = g.proxy()->index(0, 0, group);
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_fixed_band_grouped_scrolled")).isEmpty());
    const QImage shot = v->viewport()->grab().toImage();
    // the caption's text lies in the fixed area, after the expand mark
    const QRect groupRow = v->visualRect(group);
    bool text = false;
    for (int x = 2 * v->indentation() + 4; x < h->fixedWidth() && !text; ++x)
        for (int y = groupRow.top(); y <= groupRow.bottom() && !text; ++y)
            text = shot.pixelColor(x, y).lightness() < 100;
    QVERIFY2(text, "no group caption in the fixed band");
    // the fixed cell keeps its indent, painted as the group area
    // one step for the decorated root, one for the group
    const QRect cell = v->visualRect(record);
    QCOMPARE(cell.left(), 2 * v->indentation());
    QCOMPARE(shot.pixelColor(cell.left() / 2, cell.center().y()).rgb(),
             v->palette().color(QPalette::Window).darker(104).rgb());
}

// With stacked columns a caption's right edge is dragged where it is drawn: the column widens by
// the distance dragged, its band and everything after it follow; the width is the grid's.
void TestGridBands::stackedCaptionEdgesAreDragged()
{
    SixColumns f;
    DataGrid &g = f.grid;
    const int sums = f.sums;
    // "Билет": F0 over F1; "Суммы": F2, F3 over F4; F5 without a band
    g.setColumnRowIndex(1, 1);
    g.setColumnRowIndex(4, 1);
    g.resize(620, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    GridHeader *h = g.header();
    GridView *v = g.view();
    QWidget *port = h->viewport();
    const QModelIndex first = g.proxy()->index(0, 0);
    const auto drag = [port](const QPoint &from, int dx) {
        QTest::mouseMove(port, from);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        QTest::mouseMove(port, from + QPoint(dx / 2, 0));
        QTest::mouseMove(port, from + QPoint(dx, 0));
        QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(dx, 0));
    };
    const auto edge = [h](int column) {
        const QRect r = h->captionRect(column);
        return QPoint(r.right(), r.center().y());
    };

    // F3 in the wider row of "Суммы": 30 more; F4 under it and the band widen, F5 moves on
    const int bandLeft = h->bandRect(sums).left();
    const int f5 = h->captionRect(5).left();
    QTest::mouseMove(port, edge(3));
    QCOMPARE(port->cursor().shape(), Qt::SplitHCursor);
    drag(edge(3), 30);
    QCOMPARE(g.columnWidth(3), 110);
    QCOMPARE(h->captionRect(3).width(), 110);
    QCOMPARE(h->bandRect(sums).left(), bandLeft);
    QCOMPARE(h->bandRect(sums).width(), 190);
    QCOMPARE(h->captionRect(4).width(), 190);
    QCOMPARE(h->captionRect(5).left(), f5 + 30);
    QCOMPARE(v->visualRect(first.siblingAtColumn(3)).width(), 110);
    QCOMPARE(v->visualRect(first.siblingAtColumn(4)).width(), 190);
    QVERIFY(g.proxy()->sortKeys().isEmpty()); // a drag on an edge does not sort
    // a number that fits the 190 pixels F4 is drawn in (not its own 100) is shown whole
    QString wide = QStringLiteral("1");
    while (v->fontMetrics().horizontalAdvance(wide) <= 110)
        wide += u'2';
    QVERIFY(v->fontMetrics().horizontalAdvance(wide) < 170);
    f.model->setData(f.model->index(0, 4), wide.toLongLong());
    GridTest::TextRecorder cells(v->viewport()->size());
    v->viewport()->render(cells.device());
    QVERIFY2(cells.texts().contains(g.proxy()->cellText(g.proxy()->sourceRow(first), 4)), qPrintable(cells.texts().join(u'|')));
    QVERIFY(!cells.texts().contains(QStringLiteral("###")));

    // F1 in the lower row of "Билет": narrowed, it still fills the band that F0 keeps wide;
    // widened past F0, the band and F0 follow
    drag(edge(1), -20);
    QCOMPARE(g.columnWidth(1), 60);
    QCOMPARE(h->captionRect(0).width(), 80);
    QCOMPARE(h->captionRect(1).width(), 80);
    drag(edge(1), 40);
    QCOMPARE(g.columnWidth(1), 100);
    QCOMPARE(h->captionRect(0).width(), 100);
    QCOMPARE(v->visualRect(first).width(), 100);
    // never below the smallest width
    drag(edge(2), -200);
    QCOMPARE(g.columnWidth(2), h->minimumSectionSize());
    // the stored layout keeps the dragged widths
    const GridLayout layout = g.saveLayout();
    QCOMPARE(layout.columns.at(3).width, 110);
    // away from an edge the cursor is the usual one and a click still sorts
    QTest::mouseMove(port, h->captionRect(3).center());
    QVERIFY(port->cursor().shape() != Qt::SplitHCursor);
    QTest::mouseClick(port, Qt::LeftButton, {}, h->captionRect(3).center());
    QVERIFY(!g.proxy()->sortKeys().isEmpty());
    QCOMPARE(g.proxy()->sortKeys().first().column, 3);
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_stacked_width_dragged")).isEmpty());
}

// A group footer of stacked columns has a line per sub-row: each column's group sum stands on
// the line of its own sub-row, so sums of columns above one another do not overlap.
void TestGridBands::stackedGroupFooterHasALinePerRow()
{
    SixColumns f;
    DataGrid &g = f.grid;
    GridView *v = g.view();
    GridHeader *h = g.header();
    GridSummaryItem upper;
    upper.column = 2;
    GridSummaryItem lower;
    lower.column = 4;
    g.setGroupSummaries({upper, lower});
    g.setGroupFootersVisible(true);
    g.groupBy(5);
    g.expandAll();
    g.resize(620, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const auto footerOf = [&g](const QModelIndex &group) {
        for (int r = 0; r < g.proxy()->rowCount(group); ++r)
            if (g.proxy()->rowKind(g.proxy()->index(r, 0, group)) == GridRowKind::GroupFooter)
                return g.proxy()->index(r, 0, group);
        return QModelIndex();
    };
    // the second group: the first one holds the current row
    const QModelIndex group = g.proxy()->index(1, 0);
    QVERIFY(footerOf(group).isValid());

    g.setColumnRowIndex(4, 1);
    QApplication::processEvents();
    QCOMPARE(h->subRows(), 2);
    const QRect footer = v->visualRect(footerOf(group));
    // room for a line of text per sub-row
    QVERIFY(footer.height() >= 2 * v->fontMetrics().height() + 4);
    const QImage shot = v->viewport()->grab().toImage();
    const auto inked = [&shot](int left, int right, int top, int bottom) {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (shot.pixelColor(x, y).lightness() < 100)
                    return true;
        return false;
    };
    const GridCellPlace f2 = h->shownPlace(2);
    const GridCellPlace f3 = h->shownPlace(3);
    const int middle = footer.top() + footer.height() / 2;
    // F2's sum on the upper line; F4's (right-aligned under F2 and F3) on the lower line only
    QVERIFY(inked(f2.x + 2, f2.x + f2.width - 2, footer.top() + 1, middle - 1));
    QVERIFY(!inked(f3.x + 2, f3.x + f3.width - 2, footer.top() + 1, middle - 1));
    QVERIFY(inked(f3.x + 2, f3.x + f3.width - 2, middle + 1, footer.bottom() - 1));
    QVERIFY(!GridTest::saveScreenshot(&g, QStringLiteral("grid_stacked_group_footer")).isEmpty());
}

// Tab and the next editable column walk stacked columns in band, row and column order; the
// arrow keys go to the neighbour on the same sub-row.
void TestGridBands::stackedKeysFollowTheReadingOrder()
{
    SixColumns f;
    DataGrid &g = f.grid;
    GridView *v = g.view();
    // "Билет": F0 over F1; "Суммы": F3 and F4 over F2; F5 spans both rows
    g.setColumnRowIndex(1, 1);
    g.setColumnRowIndex(2, 1);
    g.setEditing(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.header()->shownOrder(), (QList<int>{0, 1, 3, 4, 2, 5}));
    g.setCurrentSourceRow(g.proxy()->sourceRowAt(0), 0);
    QCOMPARE(g.nextEditableColumn(-1, true, false), 0);
    QCOMPARE(g.nextEditableColumn(1, false, false), 3);
    QCOMPARE(g.nextEditableColumn(4, false, false), 2);

    v->setFocus();
    QList<int> tabbed;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << v->currentIndex().column();
    }
    // the last Tab goes on to the next record's first column
    QCOMPARE(tabbed, (QList<int>{1, 3, 4, 2, 5, 0}));
    QCOMPARE(v->currentIndex().row(), 1);
    if (v->isEditingCell())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    const struct
    {
        int from;
        Qt::Key key;
        int to;
    } moves[] = {{0, Qt::Key_Right, 3}, {3, Qt::Key_Right, 4}, {4, Qt::Key_Right, 5}, {5, Qt::Key_Right, 5},
                 {2, Qt::Key_Left, 1}, {2, Qt::Key_Right, 5}, {1, Qt::Key_Left, 1}, {4, Qt::Key_Left, 3}};
    for (const auto &m : moves) {
        g.setCurrentSourceRow(g.proxy()->sourceRowAt(2), m.from);
        QCOMPARE(v->currentIndex().column(), m.from);
        QTest::keyClick(v, m.key);
        QCOMPARE(v->currentIndex().column(), m.to);
        QCOMPARE(v->currentIndex().row(), 2);
    }
}
