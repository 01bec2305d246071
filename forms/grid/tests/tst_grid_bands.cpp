// Bands that stay at the left while the other columns scroll, and the stored layout keeping a
// fixed band and the row of a column inside its band.
#include "grid_test_support.h"

#include <forms/grid/data_grid.h>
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
struct Fixture
{
    std::unique_ptr<QStandardItemModel> model{GridTest::makeModel(nullptr, fields(), rows())};
    DataGrid grid;
    int sums = -1;
    int ticket = -1;
    Fixture()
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

} // namespace

class TestGridBands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedBandStaysAtTheLeft();
    void layoutKeepsFixedBandsAndBandRows();
};

void TestGridBands::fixedBandStaysAtTheLeft()
{
    Fixture f;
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
    Fixture f;
    f.grid.setBandFixedLeft(f.ticket, true);
    f.grid.setColumnRowIndex(3, 1);
    const GridLayout saved = f.grid.saveLayout();
    GridLayout back;
    QVERIFY(GridLayout::fromText(saved.toText(), &back));
    QCOMPARE(back, saved);
    QVERIFY(back.bands.at(f.ticket).fixedLeft);

    Fixture other;
    QVERIFY(!other.grid.band(other.ticket).fixedLeft);
    other.grid.restoreLayout(back);
    QVERIFY(other.grid.band(other.ticket).fixedLeft);
    QCOMPARE(other.grid.column(3).rowIndex, 1);
    QCOMPARE(other.grid.column(4).rowIndex, 0);
    QCOMPARE(other.grid.header()->visualIndex(0), 0);
    QCOMPARE(other.grid.view()->fixedColumns(), (QList<int>{0, 1}));
}

QTEST_MAIN(TestGridBands)
#include "tst_grid_bands.moc"
