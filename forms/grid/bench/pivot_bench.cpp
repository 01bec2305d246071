// Timing of the pivot engine: 100,000 source rows into a 50 x 20 pivot (one row field of 50
// values, one column field of 20, one data field summed), printed with its target of 0.5 s.
// Run: forms_grid_pivot_bench [runs]
#include <forms/grid/pivot_engine.h>

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Fills a three-column table model with random sales once, then times the pivot engine over it and
// holds the best time against the target. Each run builds a new engine with the same three fields,
// attaches the shared model and fetches the sheet, with the clock around these last two steps. A
// pivot of the wrong shape ends the program at once with code 2. Otherwise the exit code is 0 when
// the best run stays under 0.5 s and 1 when it does not.
constexpr int Rows = 100000;

// Agencies, months and amounts held in typed vectors, as a dataset view over domain objects answers.
class SalesModel : public QAbstractTableModel
{
public:
    SalesModel()
    {
        // The fixed seed gives the same rows on every start, so times from different starts
        // compare like with like.
        std::mt19937 rng(7);
        for (int r = 0; r < Rows; ++r) {
            m_agency.push_back(QStringLiteral("Агентство %1").arg(rng() % 50, 2, 10, QLatin1Char('0')));
            m_month.push_back(QStringLiteral("Период %1").arg(rng() % 20, 2, 10, QLatin1Char('0')));
            // Whole cents are drawn and then divided: 1234567 becomes 12345.67, and the largest
            // amount is 99999.99.
            m_sum.push_back(double(rng() % 10000000) / 100.0);
        }
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : Rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        switch (index.column()) {
        case 0:
            return m_agency[size_t(index.row())];
        case 1:
            return m_month[size_t(index.row())];
        default:
            return m_sum[size_t(index.row())];
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        static const char *names[] = {"AGENCY", "PERIOD", "PSUM"};
        return QString::fromLatin1(names[section]);
    }

private:
    std::vector<QString> m_agency, m_month;
    std::vector<double> m_sum;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and the max lifts that to one run, so best always
    // holds a measured time.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    SalesModel model;
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        PivotEngine pivot;
        pivot.addField(QStringLiteral("AGENCY"), QStringLiteral("Агентство"), PivotArea::Row);
        pivot.addField(QStringLiteral("PERIOD"), QStringLiteral("Период"), PivotArea::Column);
        pivot.addField(QStringLiteral("PSUM"), QStringLiteral("Сумма"), PivotArea::Data, true, QStringLiteral(",0.##"));
        QElapsedTimer timer;
        timer.start();
        pivot.setModel(&model);
        const PivotSheet sheet = pivot.sheet();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = std::min(best, seconds);
        // Each axis has one item more than its values, for the total: 50 + 1 and 20 + 1.
        if (pivot.rowItems().size() != 51 || pivot.columnItems().size() != 21) {
            std::fprintf(stderr, "unexpected pivot: %d x %d\n", int(pivot.rowItems().size()),
                         int(pivot.columnItems().size()));
            return 2;
        }
        std::printf("run %d: %.3f s (%d lines)\n", run + 1, seconds, int(sheet.lines.size()));
    }
    std::printf("pivot of %d rows into 50 x 20: best %.3f s, target 0.500 s: %s\n", Rows, best,
                best < 0.5 ? "met" : "MISSED");
    return best < 0.5 ? 0 : 1;
}
