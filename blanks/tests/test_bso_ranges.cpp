// The range lists of issuing, without a database: completion, the checks, merging and the split.
#include <core/base/tests/core_test_util.h>

#include <blanks/bso_ranges.h>

#include <gtest/gtest.h>

using zelmar::testing::failureText;

namespace {

// The pieces of a split as text: "1000-1009 1010-1019* ..." (issued ones starred, one blank once).
QString pieces(const QString &list, double start, double end)
{
    QStringList parts;
    for (const TBsoPiece &p : BsoSplitPieces(ParseBsoRanges(list, start, end), start, end))
        parts << (p.start == p.end ? QString::number(p.start) : QStringLiteral("%1-%2").arg(p.start).arg(p.end))
                + (p.issued ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(BsoRanges, ListsSplitThePack)
{
    const struct
    {
        const char *list;
        double start, end;
        const char *pieces, *range;
    } cases[] = {
        {"1010-1019, 1050", 1000, 1099, "1000-1009 1010-1019* 1020-1049 1050* 1051-1099", "1010-1019,1050"},
        {"1020-1029,1030-1039", 1000, 1099, "1000-1019 1020-1039* 1040-1099", "1020-1039"},
        {"*", 1000, 1099, "1000-1099*", "1000-1099"},
        {"1050", 1000, 1099, "1000-1049 1050* 1051-1099", "1050"},
        {"1010-1019,", 1000, 1099, "1000-1009 1010-1019* 1020-1099", "1010-1019"},
        {"1050, 1010-1019", 1000, 1099, "1000-1009 1010-1019* 1020-1049 1050* 1051-1099", "1010-1019,1050"},
        {"17-23", 4500, 4599, "4500-4516 4517-4523* 4524-4599", "4517-4523"},
        {"1000-1004", 1000, 1099, "1000-1004* 1005-1099", "1000-1004"},
        {"17-23", 4212345000, 4212345099,
         "4212345000-4212345016 4212345017-4212345023* 4212345024-4212345099", "4212345017-4212345023"},
        {"4212345001,4212345002,4212345005", 4212345000, 4212345099,
         "4212345000 4212345001-4212345002* 4212345003-4212345004 4212345005* 4212345006-4212345099",
         "4212345001-4212345002,4212345005"},
        {"", 1000, 1099, "", ""},
    };
    for (const auto &c : cases) {
        const QString list = QString::fromLatin1(c.list);
        EXPECT_EQ(pieces(list, c.start, c.end), QString::fromLatin1(c.pieces)) << c.list;
        EXPECT_EQ(BsoRangesText(ParseBsoRanges(list, c.start, c.end)), QString::fromLatin1(c.range)) << c.list;
    }
}

TEST(BsoRanges, EachRangeIsCheckedInListOrder)
{
    const struct
    {
        const char *list;
        double start, end;
        const char *message;
    } cases[] = {
        {"1020-1030,1025-1040", 1000, 1099, "Диапазоны пересекаются: 1020-1030 и 1025-1040"},
        {"1030-1040,1020-1050", 1000, 1099, "Диапазоны пересекаются: 1030-1040 и 1020-1050"},
        {"1050,1050", 1000, 1099, "Диапазоны пересекаются: 1050-1050 и 1050-1050"},
        {"1090-1100", 1000, 1099, "Конечный номер 1100 не входит в диапазон номеров"},
        {"1005-1001", 1000, 1099, "Начальный номер 1005 больше конечного 1001"},
        // completed on the left from the first number: 995 is 1995
        {"995-1000", 1000, 1099, "Начальный номер 1995 больше конечного 1000"},
        {"1090-1100,1005-1001", 1000, 1099, "Конечный номер 1100 не входит в диапазон номеров"},
        {"4212344995-4212345000", 4212345000, 4212345099, "Начальный номер 4212344995 не входит в диапазон номеров"},
        {"12a", 1000, 1099, "Номер бланка \"12a\" не является целым числом"},
        {"1010-10x9", 1000, 1099, "Номер бланка \"10x9\" не является целым числом"},
        {"1010.5", 1000, 1099, "Номер бланка \"1010.5\" не является целым числом"},
        {"99999999999999999999", 1000, 1099, "Номер бланка \"99999999999999999999\" не является целым числом"},
        // a range inside another is named by the inner one, whose start the outer holds
        {"1010-1050,1020-1030", 1000, 1099, "Диапазоны пересекаются: 1020-1030 и 1010-1050"},
        // the overlap of the first range comes before the second's end outside the pack
        {"1050-1060,1055-1200", 1000, 1099, "Диапазоны пересекаются: 1050-1060 и 1055-1200"},
        // the other range named is the first in list order that holds a bound, not the first by number
        {"1040-1045,1010-1050,1000-1099", 1000, 1099, "Диапазоны пересекаются: 1040-1045 и 1010-1050"},
        // a range whose end is below its start holds no number of the others
        {"1030-1020,1025", 1000, 1099, "Начальный номер 1030 больше конечного 1020"},
        {"1025,1030-1020", 1000, 1099, "Начальный номер 1030 больше конечного 1020"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureText([&] { ParseBsoRanges(QString::fromLatin1(c.list), c.start, c.end); }),
                  QString::fromUtf8(c.message))
            << c.list;
}

TEST(BsoRanges, AListOfMoreRangesThanThePackHoldsIsRefused)
{
    // six numbers for a pack of five: refused before any is read, whatever they are
    EXPECT_EQ(failureText([] { ParseBsoRanges(QStringLiteral("1000,1001,1002,1003,1004,1000"), 1000, 1004); }),
              QStringLiteral("В списке больше диапазонов (6), чем бланков в пачке (5)"));
    EXPECT_EQ(failureText([] { ParseBsoRanges(QStringLiteral("1,2,3,x,y,z"), 1000, 1004); }),
              QStringLiteral("В списке больше диапазонов (6), чем бланков в пачке (5)"));
    // empty items do not count; as many numbers as blanks are the whole pack
    EXPECT_EQ(BsoRangesText(ParseBsoRanges(QStringLiteral("1004, ,1003,1002,,1001,1000,"), 1000, 1004)),
              QStringLiteral("1000-1004"));
}

TEST(BsoRanges, ALongListIsCheckedWhole)
{
    // 100,000 single numbers, every 20th of a pack of 2,000,000, in a shuffled order
    const qint64 first = 4200000000;
    QList<qint64> numbers;
    for (qint64 i = 0; i < 100000; ++i)
        numbers << first + i * 20;
    quint32 seed = 115;
    for (qsizetype i = numbers.size() - 1; i > 0; --i) {
        seed = seed * 1664525u + 1013904223u;
        numbers.swapItemsAt(i, qsizetype(seed % quint32(i + 1)));
    }
    QStringList texts;
    for (qint64 n : std::as_const(numbers))
        texts << QString::number(n);
    const QList<TBsoRange> ranges = ParseBsoRanges(texts.join(QLatin1Char(',')), first, first + 1999999);
    ASSERT_EQ(ranges.size(), 100000);
    EXPECT_EQ(ranges.first().start, first);
    EXPECT_EQ(ranges.last().end, first + 1999980);
    for (qsizetype i = 1; i < ranges.size(); ++i)
        ASSERT_EQ(ranges.at(i).start, ranges.at(i - 1).start + 20) << i;
    // one number typed twice at the far ends of the list: the first of the two is named
    texts.prepend(QStringLiteral("4200000020"));
    EXPECT_EQ(failureText([&] { ParseBsoRanges(texts.join(QLatin1Char(',')), first, first + 1999999); }),
              QStringLiteral("Диапазоны пересекаются: 4200000020-4200000020 и 4200000020-4200000020"));
}
