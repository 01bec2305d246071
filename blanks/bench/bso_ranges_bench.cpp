// bso_ranges_bench: the range list of issuing parsed and checked without a database: 100,000 and
// 1,000,000 single numbers typed in a shuffled order over a pack of 2,000,000 blanks, and a list
// of 1,000,000 numbers for a pack of 100, which is refused.
#include <blanks/bso_ranges.h>

#include <core/base/fw_exceptions.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

constexpr qint64 FirstNumber = 4200000000;
constexpr qint64 PackSize = 2000000;

// count single numbers of the pack, evenly spread, in an order shuffled the same way each run.
QString typedList(qint64 count)
{
    const qint64 step = PackSize / count;
    QList<qint64> numbers;
    numbers.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        numbers << FirstNumber + i * step;
    quint32 seed = 115;
    for (qsizetype i = numbers.size() - 1; i > 0; --i) {
        seed = seed * 1664525u + 1013904223u;
        numbers.swapItemsAt(i, qsizetype(seed % quint32(i + 1)));
    }
    QStringList texts;
    texts.reserve(count);
    for (qint64 n : std::as_const(numbers))
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

void parse(const char *what, const QString &list, double packStart, double packEnd)
{
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    try {
        outcome = QString::number(ParseBsoRanges(list, packStart, packEnd).size()) + QStringLiteral(" ranges");
    } catch (const EFWError &e) {
        outcome = QStringLiteral("refused: ") + e.message();
    }
    std::printf("%-44s %9.1f ms  (%lld characters; %s)\n", what, double(timer.nsecsElapsed()) / 1e6,
                static_cast<long long>(list.size()), qPrintable(outcome));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double packStart = double(FirstNumber);
    const double packEnd = double(FirstNumber + PackSize - 1);
    const QString hundredThousand = typedList(100000);
    const QString million = typedList(1000000);
    parse("100,000 numbers over a pack of 2,000,000", hundredThousand, packStart, packEnd);
    parse("1,000,000 numbers over a pack of 2,000,000", million, packStart, packEnd);
    parse("1,000,000 numbers over a pack of 100", million, packStart, packStart + 99);
    return 0;
}
