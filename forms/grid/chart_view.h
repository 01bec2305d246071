// The chart view of a pivot: a bar chart of the first data field, one bar set per column value
// shown and one category per row value shown, rebuilt whenever the pivot changes.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class PivotEngine;
class QChart;
class QChartView;

class PivotChartView : public QWidget
{
    Q_OBJECT

public:
    explicit PivotChartView(QWidget *parent = nullptr);
    ~PivotChartView() override;

    // Follows the pivot (expand, collapse, filters, refresh); none clears the chart.
    void setPivot(PivotEngine *pivot);
    PivotEngine *pivot() const;

    QChart *chart() const;
    QChartView *chartView() const;
    // What the chart shows: the categories (row values), the series (column values) and the
    // value of a series at a category (0 for an empty cell).
    QStringList categories() const;
    QStringList seriesNames() const;
    double value(int series, int category) const;

    void rebuild();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
