// The range list of issuing: parsing, completion, checks and merging.
#include "bso_ranges.h"

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// A bound text: "*" is the pack's number, a short text takes the leading digits of the pack's
// first number.
QString completed(QString text, const QString &star, const QString &first)
{
    text = text.trimmed();
    text.replace(QLatin1Char('*'), star);
    if (text.size() < first.size())
        text = first.left(first.size() - text.size()) + text;
    return text;
}

qint64 wholeNumber(const QString &text, const QString &typed)
{
    bool ok = !text.isEmpty();
    for (const QChar c : text)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const qint64 value = ok ? text.toLongLong(&ok) : 0;
    if (!ok)
        throw EFWError(QStringLiteral("Номер бланка \"") + typed + QStringLiteral("\" не является целым числом"));
    return value;
}

bool holds(const TBsoRange &range, qint64 number)
{
    return range.start <= number && number <= range.end;
}

// Which ranges of the list hold a bound of another range, found through the ranges sorted by
// their start: among the ranges starting at or before a number, the one reaching furthest decides
// whether any of them holds it. The two furthest are kept, so that a range never counts itself.
class TBsoOverlaps
{
public:
    explicit TBsoOverlaps(const QList<TBsoRange> &ranges) : m_ranges(ranges)
    {
        // a range whose end is below its start holds no number
        for (int i = 0; i < int(ranges.size()); ++i)
            if (ranges.at(i).start <= ranges.at(i).end)
                m_byStart.push_back(i);
        std::sort(m_byStart.begin(), m_byStart.end(),
                  [&](int a, int b) { return ranges.at(a).start < ranges.at(b).start; });
        m_furthest.reserve(m_byStart.size());
        Best best;
        for (int i : m_byStart) {
            const qint64 end = ranges.at(i).end;
            if (best.first < 0 || end > ranges.at(best.first).end) {
                best.second = best.first;
                best.first = i;
            } else if (best.second < 0 || end > ranges.at(best.second).end) {
                best.second = i;
            }
            m_furthest.push_back(best);
        }
    }

    // Whether a range other than the self-th holds the number.
    bool heldByOther(qint64 number, int self) const
    {
        const auto after = std::upper_bound(m_byStart.begin(), m_byStart.end(), number,
                                            [&](qint64 n, int i) { return n < m_ranges.at(i).start; });
        if (after == m_byStart.begin())
            return false;
        const Best &best = m_furthest.at(size_t(after - m_byStart.begin() - 1));
        const int other = best.first == self ? best.second : best.first;
        return other >= 0 && m_ranges.at(other).end >= number;
    }

private:
    struct Best
    {
        int first = -1;
        int second = -1;
    };
    const QList<TBsoRange> &m_ranges;
    std::vector<int> m_byStart;
    std::vector<Best> m_furthest;
};

// The first refusal of the list, in list order: for each range a start above its end, a start or
// an end outside the pack, then the first other range holding its start or its end.
void checkRanges(const QList<TBsoRange> &ranges, qint64 low, qint64 high)
{
    const TBsoOverlaps overlaps(ranges);
    for (int i = 0; i < int(ranges.size()); ++i) {
        const TBsoRange &r = ranges.at(i);
        if (r.end < r.start)
            throw EFWError(QStringLiteral("Начальный номер ") + r.startText + QStringLiteral(" больше конечного ")
                           + r.endText);
        if (r.start < low)
            throw EFWError(QStringLiteral("Начальный номер ") + r.startText + QStringLiteral(" не входит в диапазон номеров"));
        if (r.end > high)
            throw EFWError(QStringLiteral("Конечный номер ") + r.endText + QStringLiteral(" не входит в диапазон номеров"));
        if (!overlaps.heldByOther(r.start, i) && !overlaps.heldByOther(r.end, i))
            continue;
        for (int j = 0; j < int(ranges.size()); ++j) {
            const TBsoRange &other = ranges.at(j);
            if (j != i && (holds(other, r.start) || holds(other, r.end)))
                throw EFWError(QStringLiteral("Диапазоны пересекаются: ") + r.startText + QLatin1Char('-') + r.endText
                               + QStringLiteral(" и ") + other.startText + QLatin1Char('-') + other.endText);
        }
    }
}

} // namespace

QList<TBsoRange> ParseBsoRanges(const QString &list, double packStart, double packEnd)
{
    const QString first = fwFloatToText(packStart);
    const QString last = fwFloatToText(packEnd);
    const qint64 low = qint64(packStart);
    const qint64 high = qint64(packEnd);
    QList<QStringView> items;
    for (const QStringView item : QStringView(list).split(QLatin1Char(',')))
        if (!item.trimmed().isEmpty())
            items.append(item);
    // Disjoint ranges inside the pack are never more than its blanks.
    const qint64 blanks = std::max<qint64>(0, high - low + 1);
    if (items.size() > blanks)
        throw EFWError(QStringLiteral("В списке больше диапазонов (") + QString::number(items.size())
                       + QStringLiteral("), чем бланков в пачке (") + QString::number(blanks) + QStringLiteral(")"));
    QList<TBsoRange> ranges;
    ranges.reserve(items.size());
    for (const QStringView item : std::as_const(items)) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        const QString startTyped = (dash < 0 ? item : item.left(dash)).trimmed().toString();
        const QString endTyped = (dash < 0 ? item : item.mid(dash + 1)).trimmed().toString();
        TBsoRange range;
        range.startText = completed(startTyped, first, first);
        range.endText = completed(endTyped, last, first);
        range.start = wholeNumber(range.startText, startTyped);
        range.end = wholeNumber(range.endText, endTyped);
        ranges.append(range);
    }
    checkRanges(ranges, low, high);
    std::sort(ranges.begin(), ranges.end(), [](const TBsoRange &a, const TBsoRange &b) { return a.start < b.start; });
    QList<TBsoRange> merged;
    for (const TBsoRange &r : std::as_const(ranges)) {
        if (!merged.isEmpty() && merged.last().end + 1 == r.start) {
            merged.last().end = r.end;
            merged.last().endText = r.endText;
        } else {
            merged.append(r);
        }
    }
    return merged;
}

QList<TBsoPiece> BsoSplitPieces(const QList<TBsoRange> &ranges, double packStart, double packEnd)
{
    QList<TBsoPiece> pieces;
    qint64 cursor = qint64(packStart);
    for (const TBsoRange &r : ranges) {
        if (cursor < r.start)
            pieces.append({cursor, r.start - 1, false});
        pieces.append({r.start, r.end, true});
        cursor = r.end + 1;
    }
    if (!ranges.isEmpty() && cursor <= qint64(packEnd))
        pieces.append({cursor, qint64(packEnd), false});
    return pieces;
}

QString BsoRangesText(const QList<TBsoRange> &ranges)
{
    QStringList parts;
    for (const TBsoRange &r : ranges)
        parts << (r.startText == r.endText ? r.startText : r.startText + QLatin1Char('-') + r.endText);
    return parts.join(QLatin1Char(','));
}
