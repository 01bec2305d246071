// The pivot's bar chart on Qt Charts.
#include <forms/grid/chart_view.h>

#include <forms/grid/pivot_engine.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPointer>
#include <QValueAxis>
#include <QVBoxLayout>

// Draws the first data field of a pivot as a bar chart and keeps plain lists of what it drew for
// the query methods. setPivot() follows the changed signal of one engine, and rebuild() runs there
// and on each such signal. It empties the chart and the lists, then turns the engine's row items
// into categories and its column items into bar sets. Without a pivot or a data field it stops
// after the emptying.
struct PivotChartView::Private
{
    // Turns null when the engine is destroyed, so a later rebuild() finds no pivot instead of a
    // dangling pointer.
    QPointer<PivotEngine> pivot;
    QMetaObject::Connection connection;
    QChart *chart = nullptr;
    QChartView *view = nullptr;
    QStringList categories;
    QStringList series;
    QList<QList<double>> values; // per series, per category
};

PivotChartView::PivotChartView(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->chart = new QChart;
    d->chart->legend()->setAlignment(Qt::AlignRight);
    d->view = new QChartView(d->chart, this);
    d->view->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
}

PivotChartView::~PivotChartView() = default;

void PivotChartView::setPivot(PivotEngine *pivot)
{
    // Only the earlier engine's connection is cut; before the first pivot the handle is empty and
    // this does nothing.
    disconnect(d->connection);
    d->pivot = pivot;
    if (pivot)
        d->connection = connect(pivot, &PivotEngine::changed, this, &PivotChartView::rebuild);
    rebuild();
}

PivotEngine *PivotChartView::pivot() const
{
    return d->pivot;
}

QChart *PivotChartView::chart() const
{
    return d->chart;
}

QChartView *PivotChartView::chartView() const
{
    return d->view;
}

QStringList PivotChartView::categories() const
{
    return d->categories;
}

QStringList PivotChartView::seriesNames() const
{
    return d->series;
}

double PivotChartView::value(int series, int category) const
{
    // Both lookups fall back to a default, so an index out of range gives 0 and not a crash.
    return d->values.value(series).value(category);
}

void PivotChartView::rebuild()
{
    d->chart->removeAllSeries();
    for (QAbstractAxis *axis : d->chart->axes())
        d->chart->removeAxis(axis);
    d->categories.clear();
    d->series.clear();
    d->values.clear();
    PivotEngine *p = d->pivot;
    if (!p || p->dataFields().isEmpty())
        return;
    // the values shown: leaves and collapsed values, no totals; an axis without fields is its grand total
    auto shown = [](const QList<PivotAxisItem> &items) {
        // The result holds positions in the full item list, not the items, because cellValue() is
        // asked by those positions.
        QList<int> out;
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).kind == PivotAxisItem::Value)
                out << i;
        if (out.isEmpty())
            for (int i = 0; i < items.size(); ++i)
                if (items.at(i).kind == PivotAxisItem::GrandTotal)
                    out << i;
        return out;
    };
    const QList<PivotAxisItem> rowItems = p->rowItems();
    const QList<PivotAxisItem> colItems = p->columnItems();
    const QList<int> rows = shown(rowItems);
    const QList<int> cols = shown(colItems);
    const QList<int> rowFields = p->areaFields(PivotArea::Row);
    const QList<int> colFields = p->areaFields(PivotArea::Column);
    auto label = [p](const PivotAxisItem &item, const QList<int> &fields, const QString &whole) {
        if (item.kind == PivotAxisItem::GrandTotal)
            return whole;
        QStringList parts;
        // One part for each level of the path, outermost first, each worded by the field of its
        // own level.
        for (int l = 0; l < item.path.size(); ++l)
            parts << p->valueText(fields.value(l), item.path.at(l));
        return parts.join(QStringLiteral(" / "));
    };
    const QString dataCaption = p->field(p->dataFields().first()).caption;
    for (int r : rows)
        d->categories << label(rowItems.at(r), rowFields, QStringLiteral("Общий итог"));
    auto *series = new QBarSeries;
    // Starting both ends at zero keeps the base line of the bars in view: values from 40 to 90
    // give 0 to 90, and values from -5 to -2 give -5 to 0.
    double low = 0, high = 0;
    for (int c : cols) {
        const QString name = label(colItems.at(c), colFields, dataCaption);
        auto *set = new QBarSet(name);
        QList<double> values;
        for (int r : rows) {
            const double v = p->cellValue(r, c, 0).toDouble();
            values << v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        set->append(values);
        series->append(set);
        d->series << name;
        d->values << values;
    }
    // A series can be attached only to an axis of the same chart, so the series and then each axis
    // are added before attachAxis().
    d->chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(d->categories);
    d->chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // When no value is above the low end the range would have no height; all zeros give 0 to 1.
    y->setRange(low, high > low ? high : low + 1);
    d->chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}
