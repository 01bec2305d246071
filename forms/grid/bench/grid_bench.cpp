// Timing of sorting, grouping, filtering and footer sums of the grid layer on 100,000 rows of
// 20 columns, and of the data grid redrawing after a sort. Run: forms_grid_bench.
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 20;

// A list model held in typed vectors, as a dataset view over domain objects would answer.
class ListModel : public QAbstractTableModel
{
public:
    ListModel()
    {
        std::mt19937 rng(42);
        for (int c = 0; c < Columns; ++c) {
            std::vector<QVariant> column;
            column.reserve(Rows);
            for (int r = 0; r < Rows; ++r) {
                switch (c % 5) {
                case 0:
                    column.emplace_back(int(rng() % 1000000));
                    break;
                case 1:
                    column.emplace_back(QStringLiteral("Пассажир %1").arg(rng() % 50000));
                    break;
                case 2:
                    column.emplace_back(QStringLiteral("Город %1").arg(rng() % 100));
                    break;
                case 3:
                    column.emplace_back(double(rng() % 10000000) / 100.0);
                    break;
                default:
                    column.emplace_back(QDate(2020, 1, 1).addDays(rng() % 1500));
                    break;
                }
            }
            m_data.push_back(std::move(column));
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : Rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : Columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        return m_data[index.column()][index.row()];
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        m_data[index.column()][index.row()] = value;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("F%1").arg(section);
        return QVariant();
    }

private:
    std::vector<std::vector<QVariant>> m_data;
};

ListModel &model()
{
    static ListModel m;
    return m;
}

QList<GridColumn> columns()
{
    QList<GridColumn> cols;
    for (int c = 0; c < Columns; ++c) {
        GridColumn col;
        col.fieldName = QStringLiteral("F%1").arg(c);
        col.caption = col.fieldName;
        switch (c % 5) {
        case 0:
            col.editor.kind = GridColumnKind::Number;
            break;
        case 3:
            col.editor.kind = GridColumnKind::Currency;
            col.displayFormat = QStringLiteral(",0.######");
            break;
        case 4:
            col.editor.kind = GridColumnKind::Date;
            break;
        default:
            break;
        }
        cols << col;
    }
    return cols;
}

QList<GridSummaryItem> sums(int count)
{
    QList<GridSummaryItem> items;
    for (int i = 0; i < count; ++i) {
        GridSummaryItem s;
        s.column = 3 + 5 * (i % 4);
        s.kind = i < 4 ? GridSummaryKind::Sum : GridSummaryKind::Count;
        items << s;
    }
    return items;
}

// A proxy over the list with the columns a sort or sum needs already read.
struct Warm
{
    GridProxyModel proxy;
    Warm()
    {
        proxy.setSourceModel(&model());
        proxy.setColumns(columns());
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}, GridSortKey{3, Qt::AscendingOrder}});
        proxy.setGroupKeys({GridSortKey{2, Qt::AscendingOrder}});
        proxy.setFooterSummaries(sums(5));
        proxy.setGroupKeys({});
        proxy.setSortKeys({});
    }
};

void BM_FirstSortReadsColumn(benchmark::State &state)
{
    for (auto _ : state) {
        GridProxyModel proxy;
        proxy.setSourceModel(&model());
        proxy.setColumns(columns());
        proxy.setSortKeys({GridSortKey{3, Qt::DescendingOrder}});
        benchmark::DoNotOptimize(proxy.sourceRowAt(0));
    }
}

void BM_FirstTextSortReadsAndRanks(benchmark::State &state)
{
    for (auto _ : state) {
        GridProxyModel proxy;
        proxy.setSourceModel(&model());
        proxy.setColumns(columns());
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}});
        benchmark::DoNotOptimize(proxy.sourceRowAt(0));
    }
}

void BM_SortNumber(benchmark::State &state)
{
    Warm w;
    bool desc = false;
    for (auto _ : state) {
        w.proxy.setSortKeys({GridSortKey{3, desc ? Qt::DescendingOrder : Qt::AscendingOrder}});
        desc = !desc;
    }
}

void BM_SortText(benchmark::State &state)
{
    Warm w;
    bool desc = false;
    for (auto _ : state) {
        w.proxy.setSortKeys({GridSortKey{1, desc ? Qt::DescendingOrder : Qt::AscendingOrder}});
        desc = !desc;
    }
}

void BM_SortTwoColumns(benchmark::State &state)
{
    Warm w;
    bool desc = false;
    for (auto _ : state) {
        w.proxy.setSortKeys({GridSortKey{2, Qt::AscendingOrder}, GridSortKey{3, desc ? Qt::DescendingOrder : Qt::AscendingOrder}});
        desc = !desc;
    }
}

void BM_GroupWithSummaries(benchmark::State &state)
{
    Warm w;
    w.proxy.setGroupSummaries(sums(2));
    for (auto _ : state) {
        w.proxy.setGroupKeys({GridSortKey{2, Qt::AscendingOrder}});
        state.PauseTiming();
        w.proxy.setGroupKeys({});
        state.ResumeTiming();
    }
    state.counters["groups"] = 100;
}

void BM_FooterSums(benchmark::State &state)
{
    Warm w;
    const QList<GridSummaryItem> items = sums(5);
    for (auto _ : state) {
        w.proxy.setFooterSummaries(items);
        benchmark::DoNotOptimize(w.proxy.footerValue(0));
    }
}

void BM_EditCellFooterFollows(benchmark::State &state)
{
    Warm w;
    w.proxy.setFooterSummaries(sums(5));
    int row = 0;
    for (auto _ : state) {
        model().setData(model().index(row, 3), double(row % 100), Qt::EditRole);
        benchmark::DoNotOptimize(w.proxy.footerValue(0));
        row = (row + 7919) % Rows;
    }
}

void BM_FilterText(benchmark::State &state)
{
    Warm w;
    bool on = false;
    for (auto _ : state) {
        w.proxy.setFilterText(2, on ? QString() : QStringLiteral("Город 1"));
        on = !on;
    }
}

void BM_GridSortAndRedraw(benchmark::State &state)
{
    DataGrid grid;
    for (const GridColumn &c : columns())
        grid.addColumn(c);
    grid.setModel(&model());
    grid.setFooterVisible(true);
    grid.setFooterSummaries(sums(4));
    grid.resize(1400, 800);
    grid.show();
    QApplication::processEvents();
    bool desc = false;
    for (auto _ : state) {
        grid.sortBy(3, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
        grid.view()->scrollToBottom();
        benchmark::DoNotOptimize(grid.view()->viewport()->grab());
        desc = !desc;
    }
}

void BM_GridGroupExpandRedraw(benchmark::State &state)
{
    DataGrid grid;
    for (const GridColumn &c : columns())
        grid.addColumn(c);
    grid.setModel(&model());
    GridSummaryItem sum;
    sum.column = 3;
    grid.addGroupSummary(sum);
    grid.resize(1400, 800);
    grid.show();
    QApplication::processEvents();
    for (auto _ : state) {
        grid.groupBy(2);
        grid.expandAll();
        grid.view()->scrollToBottom();
        benchmark::DoNotOptimize(grid.view()->viewport()->grab());
        grid.clearGrouping();
    }
}

} // namespace

BENCHMARK(BM_FirstSortReadsColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTextSortReadsAndRanks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupWithSummaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditCellFooterFollows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridGroupExpandRedraw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    model();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
