// The range list of issuing: parsing, completion, checks and merging.
#include "bso_ranges.h"

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>

#include <QStringList>

#include <algorithm>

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

} // namespace

QList<TBsoRange> ParseBsoRanges(const QString &list, double packStart, double packEnd)
{
    const QString first = fwFloatToText(packStart);
    const QString last = fwFloatToText(packEnd);
    const qint64 low = qint64(packStart);
    const qint64 high = qint64(packEnd);
    QList<TBsoRange> ranges;
    for (const QString &item : list.split(QLatin1Char(','))) {
        if (item.trimmed().isEmpty())
            continue;
        const int dash = int(item.indexOf(QLatin1Char('-')));
        const QString startTyped = (dash < 0 ? item : item.left(dash)).trimmed();
        const QString endTyped = (dash < 0 ? item : item.mid(dash + 1)).trimmed();
        TBsoRange range;
        range.startText = completed(startTyped, first, first);
        range.endText = completed(endTyped, last, first);
        range.start = wholeNumber(range.startText, startTyped);
        range.end = wholeNumber(range.endText, endTyped);
        ranges.append(range);
    }
    for (const TBsoRange &r : std::as_const(ranges)) {
        if (r.end < r.start)
            throw EFWError(QStringLiteral("Начальный номер ") + r.startText + QStringLiteral(" больше конечного ")
                           + r.endText);
        if (r.start < low)
            throw EFWError(QStringLiteral("Начальный номер ") + r.startText + QStringLiteral(" не входит в диапазон номеров"));
        if (r.end > high)
            throw EFWError(QStringLiteral("Конечный номер ") + r.endText + QStringLiteral(" не входит в диапазон номеров"));
        for (const TBsoRange &other : std::as_const(ranges)) {
            if (&other != &r && (holds(other, r.start) || holds(other, r.end)))
                throw EFWError(QStringLiteral("Диапазоны пересекаются: ") + r.startText + QLatin1Char('-') + r.endText
                               + QStringLiteral(" и ") + other.startText + QLatin1Char('-') + other.endText);
        }
    }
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
