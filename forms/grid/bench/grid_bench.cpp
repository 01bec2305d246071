// Timing of sorting, grouping, filtering and footer sums of the grid layer on 100,000 rows of
// 20 columns, of the data grid redrawing after a sort, and the figures the grid must meet
// (exports, appends, the first collated sort), each printed with its target; and the same work
// on 1,000,000 rows beside Qt's QSortFilterProxyModel doing it on the same model.
// Run: forms_grid_bench [--targets [xlsx|framed|sort|appends]] [--million [RUNS]]
//      [--million-first [RUNS]] [google benchmark options].
// --million-first times only the grid's first collated sort of the million rows (for profiling),
// beside the bare read of the column through data() and sorting again once the column is ranked.
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_data.front().size());
    }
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

    // Room for rows appended later, so that the model's own growth is not timed.
    void reserve(int rows)
    {
        for (auto &column : m_data)
            column.reserve(rows);
    }

    // Appends one row, a copy of row `from` with its number column changed.
    void appendCopy(int from, int number)
    {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        for (int c = 0; c < Columns; ++c)
            m_data[c].push_back(c == 0 ? QVariant(number) : m_data[c][from]);
        endInsertRows();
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

// --- figures with targets ---------------------------------------------------------------

// The kilobytes of a "VmHWM:"/"VmRSS:" line of /proc/self/status.
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    const QRegularExpression re(QLatin1String(field) + QStringLiteral(":\\s*(\\d+)\\s*kB"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

void setUpGrid(DataGrid &grid, QAbstractItemModel *m)
{
    for (const GridColumn &c : columns())
        grid.addColumn(c);
    grid.setModel(m);
    grid.setFooterVisible(true);
    grid.setFooterSummaries(sums(4));
}

void printFigure(const char *what, double value, const char *unit, double target)
{
    std::printf("%-52s %10.1f %-3s (target < %g %s) %s\n", what, value, unit, target, unit,
                value < target ? "ok" : "MISSED");
    std::fflush(stdout);
}

// The processor time of this process so far, in ms: the exports run on one thread, so on a
// busy machine this is the figure the wall clock would show on a quiet one.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

void printCpu(double ms)
{
    std::printf("%-52s %10.1f ms\n", "  processor time of it", ms);
}

// The child run of the XLSX export: only the model, the grid and the export live in this
// process, so that its peak memory is the export's. Prints "ms kb-before kb-peak".
int xlsxChild(const QString &fileName)
{
    DataGrid grid;
    setUpGrid(grid, &model());
    const long before = statusKb("VmHWM");
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    QString error;
    if (!grid.exportToFile(fileName, GridExportFormat::Xlsx, false, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 ms = t.elapsed();
    std::printf("%lld %ld %ld %.0f\n", qint64(ms), before, statusKb("VmHWM"), cpuMs() - cpu);
    return 0;
}

// `only` names one figure (xlsx, framed, sort, appends) to measure alone, for profiling.
int targets(const QString &self, const QString &only)
{
    auto wanted = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    QTemporaryDir dir;
    std::printf("100,000 rows x 20 columns\n");

    // XLSX in a child process of this program
    if (wanted("xlsx")) {
        QProcess child;
        const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
        child.start(self, {QStringLiteral("--xlsx-child"), file});
        child.waitForFinished(-1);
        const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
        if (child.exitCode() != 0 || parts.size() != 4) {
            std::printf("XLSX export failed: %s\n", child.readAllStandardError().constData());
        } else {
            printFigure("XLSX export", parts.at(0).toDouble(), "ms", 3000);
            printCpu(parts.at(3).toDouble());
            printFigure("XLSX export, peak memory of the process", parts.at(2).toDouble() / 1024.0, "MB", 200);
            std::printf("%-52s %10.1f MB (model and grid before the export)\n", "  of which before the export",
                        parts.at(1).toDouble() / 1024.0);
            std::printf("%-52s %10.1f MB\n", "  file size", QFileInfo(file).size() / 1048576.0);
        }
    }

    // framed text in this process
    if (wanted("framed")) {
        DataGrid grid;
        setUpGrid(grid, &model());
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        grid.exportToFile(dir.filePath(QStringLiteral("bench.txt")), GridExportFormat::FramedText);
        printFigure("framed \"|\" text export", t.elapsed(), "ms", 1000);
        printCpu(cpuMs() - cpu);
    }

    // the first Russian-collated text sort: the column read, its collation keys made, sorted
    if (wanted("sort")) {
        GridProxyModel proxy;
        proxy.setSourceModel(&model());
        proxy.setColumns(columns());
        QElapsedTimer t;
        t.start();
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}});
        printFigure("first collated text sort", t.elapsed(), "ms", 300);
    }

    // 100 single-row appends to a sorted, grouped grid with footer and group sums
    if (wanted("appends")) {
        ListModel own;
        own.reserve(Rows + 100);
        DataGrid grid;
        setUpGrid(grid, &own);
        GridSummaryItem sum;
        sum.column = 3;
        grid.addGroupSummary(sum);
        grid.sortBy(1, Qt::AscendingOrder);
        grid.groupBy(2);
        grid.resize(1400, 800);
        grid.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 100; ++i)
            own.appendCopy((i * 7919) % Rows, 1000000 + i);
        QApplication::processEvents();
        printFigure("100 single-row appends, sorted and grouped", t.elapsed(), "ms", 100);
    }
    // the same on the proxy alone, without the grid's widgets: where the time goes
    if (wanted("appends")) {
        ListModel own;
        own.reserve(Rows + 100);
        GridProxyModel proxy;
        proxy.setSourceModel(&own);
        proxy.setColumns(columns());
        proxy.setFooterSummaries(sums(4));
        GridSummaryItem sum;
        sum.column = 3;
        proxy.setGroupSummaries({sum});
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}});
        proxy.setGroupKeys({GridSortKey{2, Qt::AscendingOrder}});
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 100; ++i)
            own.appendCopy((i * 7919) % Rows, 1000000 + i);
        std::printf("%-52s %10.1f ms\n", "  the same on the proxy model alone", double(t.elapsed()));
    }
    return 0;
}


// --- 1,000,000 rows beside QSortFilterProxyModel ------------------------------------------

constexpr int MillionRows = 1000000;

// A model of 1,000,000 rows x 20 columns whose values follow from the row and column (no
// storage): numbers, texts from a table of 200,000 passengers and 100 cities (the cell hands
// out a shared copy, as a list of domain objects hands out its strings), amounts and dates.
class MillionModel : public QAbstractTableModel
{
public:
    MillionModel()
    {
        m_names.reserve(200000);
        for (int i = 0; i < 200000; ++i)
            m_names.append(QStringLiteral("Пассажир %1").arg(i));
        for (int i = 0; i < 100; ++i)
            m_cities.append(QStringLiteral("Город %1").arg(i));
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : MillionRows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : Columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        const quint64 h = mix(quint64(index.row()) * Columns + quint64(index.column()));
        switch (index.column() % 5) {
        case 0:
            return int(h % 1000000);
        case 1:
            return m_names.at(int(h % 200000));
        case 2:
            return m_cities.at(int(h % 100));
        case 3:
            return double(h % 10000000) / 100.0;
        default:
            return QDate(2020, 1, 1).addDays(qint64(h % 1500));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("F%1").arg(section);
        return QVariant();
    }

private:
    static quint64 mix(quint64 x)
    {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    QStringList m_names;
    QStringList m_cities;
};

// Qt's proxy sorting by two columns, for the two-column baseline.
class TwoColumnProxy : public QSortFilterProxyModel
{
public:
    int second = 3;

protected:
    bool lessThan(const QModelIndex &l, const QModelIndex &r) const override
    {
        const QPartialOrdering c = QVariant::compare(l.data(), r.data());
        if (c != QPartialOrdering::Equivalent)
            return c == QPartialOrdering::Less;
        const QModelIndex l2 = l.siblingAtColumn(second);
        const QModelIndex r2 = r.siblingAtColumn(second);
        return QVariant::compare(l2.data(), r2.data()) == QPartialOrdering::Less;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// The median milliseconds of `runs` runs of `work`; `prepare` runs before each, untimed.
double timed(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

void millionRow(const char *what, double ours, double qt, double target)
{
    char goal[32] = "";
    if (target > 0)
        std::snprintf(goal, sizeof goal, "< %g ms %s", target, ours < target ? "ok" : "MISSED");
    std::printf("%-44s %10.1f %12.1f %8.1fx  %s\n", what, ours, qt, qt / std::max(ours, 1e-3), goal);
    std::fflush(stdout);
}

// The grid layer's proxy over the million rows as the grid sets it up: columns bound, the
// footer on, the columns that the cases sort, group and sum already read.
struct MillionWarm
{
    GridProxyModel proxy;
    explicit MillionWarm(QAbstractItemModel *m)
    {
        proxy.setSourceModel(m);
        proxy.setColumns(columns());
        proxy.setFooterSummaries(sums(5));
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}, GridSortKey{3, Qt::AscendingOrder}});
        proxy.setGroupKeys({GridSortKey{2, Qt::AscendingOrder}});
        proxy.setGroupKeys({});
        proxy.setSortKeys({});
    }
};

// Sums of the summary items over the rows of a Qt proxy, through its data().
double proxySums(const QSortFilterProxyModel &p, const QList<GridSummaryItem> &items, int first, int last)
{
    double total = 0;
    for (const GridSummaryItem &item : items) {
        double sum = 0;
        int count = 0;
        for (int r = first; r < last; ++r) {
            if (item.kind == GridSummaryKind::Count)
                ++count;
            else
                sum += p.index(r, item.column).data().toDouble();
        }
        total += sum + count;
    }
    return total;
}

// The first collated sort of the million rows alone, on the grid's proxy, with the processor
// time of this process beside the wall clock (the keys are made on several threads; on a busy
// machine the processor time is the steadier figure).
int millionFirstSort(int runs)
{
    MillionModel m;
    std::vector<double> cpu;
    const double ours = timed(runs, [&m, &cpu]() {
        const double before = cpuMs();
        GridProxyModel proxy;
        proxy.setSourceModel(&m);
        proxy.setColumns(columns());
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}});
        benchmark::DoNotOptimize(proxy.sourceRowAt(0));
        cpu.push_back(cpuMs() - before);
    });
    std::printf("first collated text sort of 1,000,000 rows, medians of %d runs: %.1f ms (target < 500 ms), "
                "processor time %.1f ms\n", runs, ours, median(cpu));
    // What the source model alone costs of that: every cell of the column read once through
    // data(), as any proxy must read it, and its text taken (the floor of a first sort).
    const double read = timed(runs, [&m]() {
        qsizetype total = 0;
        for (int r = 0; r < MillionRows; ++r)
            total += m.index(r, 1).data(Qt::EditRole).toString().size();
        benchmark::DoNotOptimize(total);
    });
    std::printf("  of which the column read through the model's data() alone: %.1f ms\n", read);
    // Sorting again once the column is read and ranked: by its ranks, and by a number column.
    GridProxyModel proxy;
    proxy.setSourceModel(&m);
    proxy.setColumns(columns());
    proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}});
    proxy.setSortKeys({GridSortKey{0, Qt::AscendingOrder}});
    bool desc = false;
    const double again = timed(runs, [&proxy, &desc]() {
        desc = !desc;
        proxy.setSortKeys({GridSortKey{1, desc ? Qt::DescendingOrder : Qt::AscendingOrder}});
    });
    const double number = timed(runs, [&proxy, &desc]() {
        desc = !desc;
        proxy.setSortKeys({GridSortKey{0, desc ? Qt::DescendingOrder : Qt::AscendingOrder}});
    });
    std::printf("  sorted again by the text's ranks: %.1f ms; by a number column: %.1f ms\n", again, number);
    return 0;
}

int million(int runs)
{
    MillionModel m;
    std::printf("1,000,000 rows x 20 columns, medians of %d runs; Qt's QSortFilterProxyModel on the same model\n", runs);
    std::printf("%-44s %10s %12s %9s\n", "", "grid ms", "Qt proxy ms", "Qt/grid");
    std::fflush(stdout);
    double ours = 0;
    double qt = 0;

    // the first collated sort: the column read, its collation keys made, the rows sorted
    ours = timed(runs, [&m]() {
        GridProxyModel proxy;
        proxy.setSourceModel(&m);
        proxy.setColumns(columns());
        proxy.setSortKeys({GridSortKey{1, Qt::AscendingOrder}});
        benchmark::DoNotOptimize(proxy.sourceRowAt(0));
    });
    qt = timed(runs, [&m]() {
        QSortFilterProxyModel proxy;
        proxy.setSortLocaleAware(true);
        proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSourceModel(&m);
        proxy.sort(1, Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy.mapToSource(proxy.index(0, 0)));
    });
    millionRow("first collated text sort", ours, qt, 500);

    MillionWarm w(&m);
    QSortFilterProxyModel plain;
    plain.setSourceModel(&m);
    plain.sort(3);
    bool desc = false;
    auto nextOrder = [&desc]() {
        desc = !desc;
        return desc ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    // A Qt proxy asked for the order it already has returns at once, so each of its runs asks
    // for the other order of the column it holds (the grid's toggler is no guide to that).
    auto flip = [](const QSortFilterProxyModel &p, int column) {
        return p.sortColumn() == column && p.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder;
    };

    ours = timed(runs, [&]() { w.proxy.setSortKeys({GridSortKey{3, nextOrder()}}); });
    qt = timed(runs, [&]() { plain.sort(3, flip(plain, 3)); });
    millionRow("number sort", ours, qt, 0);

    ours = timed(runs, [&]() { w.proxy.setSortKeys({GridSortKey{1, nextOrder()}}); });
    qt = timed(runs, [&]() { plain.sort(1, flip(plain, 1)); });
    millionRow("text sort (collated ranks; Qt: plain compare)", ours, qt, 0);

    ours = timed(runs, [&]() {
        w.proxy.setSortKeys({GridSortKey{2, Qt::AscendingOrder}, GridSortKey{3, nextOrder()}});
    });
    {
        TwoColumnProxy two;
        two.setSourceModel(&m);
        qt = timed(runs, [&]() { two.sort(2, flip(two, 2)); });
    }
    millionRow("two-column sort", ours, qt, 500);

    // grouped by the city column with two group sums; ungrouping again is not timed
    w.proxy.setSortKeys({});
    w.proxy.setGroupSummaries(sums(2));
    ours = timed(runs, [&]() { w.proxy.setGroupKeys({GridSortKey{2, Qt::AscendingOrder}}); },
        [&]() { w.proxy.setGroupKeys({}); });
    qt = timed(runs, [&]() {
        // the proxy sorted by the group column, then the two sums per run of equal cities
        plain.sort(2, Qt::AscendingOrder);
        const QList<GridSummaryItem> two = sums(2);
        double all = 0;
        int first = 0;
        QVariant current;
        for (int r = 0; r <= plain.rowCount(); ++r) {
            const QVariant v = r < plain.rowCount() ? plain.index(r, 2).data() : QVariant();
            if (r == plain.rowCount() || (r > 0 && v != current)) {
                all += proxySums(plain, two, first, r);
                first = r;
            }
            current = v;
        }
        benchmark::DoNotOptimize(all);
    }, [&]() { plain.sort(3); });
    millionRow("group with two group sums", ours, qt, 500);
    w.proxy.setGroupKeys({});
    w.proxy.setGroupSummaries({});

    // the footer's five summaries over every row
    const QList<GridSummaryItem> five = sums(5);
    ours = timed(runs, [&]() {
        w.proxy.setFooterSummaries(five);
        benchmark::DoNotOptimize(w.proxy.footerValue(0));
    });
    qt = timed(runs, [&]() { benchmark::DoNotOptimize(proxySums(plain, five, 0, plain.rowCount())); });
    millionRow("footer, five summaries", ours, qt, 0);
    return 0;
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
    const QStringList args = QCoreApplication::arguments();
    const int first = int(args.indexOf(QLatin1String("--million-first")));
    if (first > 0)
        return millionFirstSort(std::max(1, args.value(first + 1, QStringLiteral("3")).toInt()));
    const int big = int(args.indexOf(QLatin1String("--million")));
    if (big > 0)
        return million(std::max(1, args.value(big + 1, QStringLiteral("3")).toInt()));
    model();
    if (args.size() == 3 && args.at(1) == QLatin1String("--xlsx-child"))
        return xlsxChild(args.at(2));
    const int at = int(args.indexOf(QLatin1String("--targets")));
    targets(QCoreApplication::applicationFilePath(), at > 0 ? args.value(at + 1) : QString());
    if (at > 0)
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
