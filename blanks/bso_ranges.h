// The list of number ranges a clerk types to issue blanks from a pack: parsed, completed from the
// pack's first number, checked against the pack and each other, and merged. No database.
#pragma once

#include <QList>
#include <QString>

// One range of whole blank numbers with the texts it was written with (after completion).
struct TBsoRange
{
    qint64 start = 0;
    qint64 end = 0;
    QString startText;
    QString endText;
};

// Parses a list such as "1010-1019, 1050" for the pack startNum..endNum: items split at ",",
// each at its first "-"; "*" stands for the pack's first (start) or last (end) number; a text
// shorter than the pack's first number is completed on the left with that number's leading
// digits ("17" in pack 4500-4599 is 4517). A list of more ranges than the pack holds blanks is
// refused before any number is read. Checks each range in list order and raises its message (a
// start above its end, a start or an end outside the pack, two ranges that overlap), and a number
// text that is not a whole number; the overlaps are found through the ranges sorted by start, so a
// long list costs n log n. Returns the ranges in ascending order with neighbours merged; an empty
// or blank list gives none.
QList<TBsoRange> ParseBsoRanges(const QString &list, double packStart, double packEnd);

// A child of a split pack: an issued range, or a gap before, between or after them that stays
// with the old holder.
struct TBsoPiece
{
    qint64 start = 0;
    qint64 end = 0;
    bool issued = false;
};

// The children of the pack packStart..packEnd split by the (parsed) ranges, in number order.
QList<TBsoPiece> BsoSplitPieces(const QList<TBsoRange> &ranges, double packStart, double packEnd);

// The Range text of issued ranges: joined by ",", a range of one number written once.
QString BsoRangesText(const QList<TBsoRange> &ranges);
