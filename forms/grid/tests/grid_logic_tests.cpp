// Logic of the grid layer: display formats, layout text, the proxy model (sorting, grouping,
// filters, summaries, persistent indexes), the key/parent tree, edit masks, framed text.
#include "grid_test_support.h"

#include <forms/grid/display_format.h>
#include <forms/grid/grid_editors.h>
#include <forms/grid/grid_export.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/tree_list_model.h>

#include <testing/zelmar_test.h>

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QSet>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// --- display formats ------------------------------------------------------------------

struct FloatCase
{
    double value;
    const char *pattern;
    const char *expected;
};

TEST(GridFormatTest, FormatFloatPatterns)
{
    const FloatCase cases[] = {
        {1234567.891, ",0.######", "1,234,567.891"},
        {1234567.891, ",0.##", "1,234,567.89"},
        {0.5, ",0.##", "0.5"},
        {5, ",0.##", "5"},
        {1234.5, ",0.", "1,235"},
        {-1234.5, ",0.00;-,0.00", "-1,234.50"},
        {-1234.5, ",0.00", "-1,234.50"},
        {0, "0.00;-0.00;Ноль", "Ноль"},
        {5, "Кол-во: 0", "Кол-во: 5"},
        {1234.5, "#,###.##", "1,234.5"},
        {1234, ",##0", "1,234"},
        {7, "000", "007"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.001, ",0.##", "0"},
        {-0.001, ",0.##", "0"},
        {2.675, "0.00", "2.68"},
        {999.996, "0.00", "1000.00"},
        {1.5, "", "1.5"},
        {0.25, "0.0 'руб.'", "0.3 руб."},
        {608350, "", "608350"},
        {-42, "", "-42"},
        {1e15, "", "1e+15"},
        {123456789012.5, ",0.00", "123,456,789,012.50"},
        {0.000123, "0.0000", "0.0001"},
        {0.00005, "0.0000", "0.0001"},
        {0.6, "0", "1"},
        {99.95, ",0.0", "100.0"},
        {5003109629.95, ",0.00", "5,003,109,629.95"},
        // rounding that carries into a new digit, tiny values, more places than digits
        {0.096, "0.0", "0.1"},
        {9.9999999, "0.00", "10.00"},
        {0.0000004, "0.000000", "0.000000"},
        {1e-20, ",0.##", "0"},
        {0.4, "0", "0"},
        {1.05, "0.0", "1.1"},
        {123.456, "0.00000000", "123.45600000"},
        {987654.321, ",0.000000000", "987,654.321000000"},
        {0.0123, "#.####", ".0123"},
        // values whose shortest text has more than 15 digits are still cut to 15
        {0.1 + 0.2, "0.00000000000000000", "0.30000000000000000"},
        {1.0000000000000002, "0.0000000000000000", "1.0000000000000000"},
        {123456789.12345679, "0.0000000", "123456789.1234570"},
    };
    const QLocale c(QLocale::C);
    for (const FloatCase &fc : cases)
        EXPECT_EQ(GridFormat::formatFloat(fc.value, QString::fromUtf8(fc.pattern), c), QString::fromUtf8(fc.expected))
            << fc.value << " " << fc.pattern;
}

// The digits of `value` with `decimals` places as the grids promise them: rounded to 15
// significant digits first, then half away from zero at the last place (by the C library's
// correctly rounded "%e", independent of the grid's own conversion).
std::string referenceFixed(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::abs(value));
    std::string digits = "0";
    const char *p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    const int exponent = std::atoi(p + 1);
    int intLen = exponent + 1; // digits before the point, counted in digits[1..]
    const int keep = intLen + decimals;
    int first = 1;
    if (keep < 0)
        digits = "0";
    else if (keep < int(digits.size()) - 1) {
        const bool up = digits[1 + keep] >= '5';
        digits.resize(1 + keep);
        for (int i = int(digits.size()) - 1; up; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            if (i == 0) {
                first = 0;
                ++intLen;
            }
            break;
        }
    }
    auto at = [&](int k) { return keep >= 0 && k >= 0 && first + k < int(digits.size()) ? digits[first + k] : '0'; };
    std::string out;
    if (intLen > 0)
        for (int k = 0; k < intLen; ++k)
            out += at(k);
    else
        out += '0';
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k)
            out += at(intLen + k);
    }
    return out;
}

// Amounts of every size and places from 0 to 9, and values on or next to a half, all agree
// with the reference: the quick rounding of the usual amounts never differs from the full one.
TEST(GridFormatTest, FixedPlacesAgreeWithFifteenDigitRounding)
{
    const QLocale c(QLocale::C);
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> magnitude(-12, 16);
    std::vector<double> values{2.675, 1.005, 0.125, 0.5, 1234.5, 99.995, 0.045, 1e11 + 0.5, 999999999999.5,
                               4.35, 8.325, 1.0000005, 123456.785, 0.00005, 5003109629.95};
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, magnitude(random)));
    // values that are halves at some place, and their neighbours
    for (int i = 0; i < 2000; ++i) {
        const double half = (double(random() % 10000000) + 0.5) / std::pow(10.0, double(random() % 6));
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const QString pattern = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
        for (const double v : values) {
            const std::string expected = referenceFixed(v, decimals);
            ASSERT_EQ(GridFormat::formatFloat(v, pattern, c).toStdString(), expected) << v << " with " << decimals;
            ASSERT_EQ(GridFormat::formatFloat(-v, pattern, c).toStdString(),
                      expected.find_first_not_of("0.") == std::string::npos ? expected : "-" + expected)
                << -v << " with " << decimals;
        }
    }
}

TEST(GridFormatTest, FormatFloatTakesLocaleSeparators)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QString text = GridFormat::formatFloat(1234567.891, QStringLiteral(",0.######"), ru);
    EXPECT_EQ(text, QStringLiteral("1") + ru.groupSeparator() + QStringLiteral("234") + ru.groupSeparator()
                        + QStringLiteral("567,891"));
    // the separators follow the locale of each call, also when it changes back
    EXPECT_EQ(GridFormat::formatFloat(1234.5, QStringLiteral(",0.0"), QLocale(QLocale::C)), QStringLiteral("1,234.5"));
    EXPECT_EQ(GridFormat::formatFloat(1234.5, QStringLiteral(",0.0"), ru),
              QStringLiteral("1") + ru.groupSeparator() + QStringLiteral("234,5"));
}

// A column's number format read once writes, cell after cell into one reused text, what
// numberText shows for every pattern kind, sign, zero, rounding, non-finite value and locale;
// a copy taken of the text keeps its own characters.
TEST(GridFormatTest, NumberFormatOfAColumnWritesWhatNumberTextShows)
{
    const struct { const char *format; int decimals; } formats[] = {
        {"", -1}, {"", 0}, {"", 2}, {"", 25}, {",0.######", -1}, {",0.00;-,0.00", -1}, {"0.00;(0.00);'ноль'", -1},
        {"000", -1}, {"#.####", -1}, {"0.00E+00", -1}, {"Кол-во: 0", -1}, {",0.", 3}, {",##0", -1},
    };
    const double values[] = {0, -0.0, 5, -42, 0.001, -0.001, 2.675, -1234.5, 999.996, 1234567.891, 608350,
                             1e15, -1e15, 123456789012.5, 1e-20, 0.0123, 99.95, 1.5, 5003109629.95,
                             std::nan(""), HUGE_VAL, -HUGE_VAL};
    const QLocale locales[] = {QLocale(QLocale::C), QLocale(QLocale::Russian, QLocale::Russia)};
    QString text;
    for (const QLocale &locale : locales)
        for (const auto &f : formats) {
            const QString format = QString::fromUtf8(f.format);
            const GridFormat::NumberFormat number(format, f.decimals, locale);
            for (const double v : values) {
                const QString kept = text;
                const QString before = kept;
                number.text(v, &text);
                EXPECT_EQ(text, GridFormat::numberText(v, format, f.decimals, locale))
                    << v << " " << f.format << " " << f.decimals << " " << locale.name().toStdString();
                EXPECT_EQ(kept, before);
            }
        }
}

// Stored numbers of every type read as the values they hold.
TEST(GridFormatTest, NumbersOfEveryStoredType)
{
    const struct { QVariant value; double expected; bool ok; } cases[] = {
        {QVariant(2.5), 2.5, true},           {QVariant(-7), -7, true},
        {QVariant(qlonglong(1) << 53), 9007199254740992.0, true},
        {QVariant(4000000000u), 4e9, true},   {QVariant(true), 1, true},
        {QVariant(QStringLiteral(" 1 234,5 ")), 1234.5, true},
        {QVariant(QMetaType(QMetaType::Double)), 0, false}, {QVariant(), 0, false},
        {QVariant(QStringLiteral("x")), 0, false},
    };
    for (const auto &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(GridFormat::toNumber(c.value, &ok), c.expected) << c.value.toString().toStdString();
        EXPECT_EQ(ok, c.ok) << c.value.toString().toStdString();
    }
}

TEST(GridFormatTest, DatePatterns)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QLocale c(QLocale::C);
    const struct { const char *pattern; const char *expected; } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},    {"d.m.yy", "5.3.24"},     {"hh:nn", "07:08"},
        {"hh:mm", "07:08"},              {"yyyy_mm_dd_hh_nn_ss", "2024_03_05_07_08_09"},
        {"mmmm yyyy", "March 2024"},     {"dd/mm/yyyy", "05.03.2024"}, {"'дата' dd", "дата 05"},
        {"dd.mm.yyyy hh:nn", "05.03.2024 07:08"},
    };
    for (const auto &dc : cases)
        EXPECT_EQ(GridFormat::formatDateTime(dt, QString::fromUtf8(dc.pattern), c), QString::fromUtf8(dc.expected))
            << dc.pattern;
}

TEST(GridFormatTest, CommonDatePatternsKeepEveryYear)
{
    const QLocale c(QLocale::C);
    EXPECT_EQ(GridFormat::formatDateTime(QDateTime(QDate(987, 12, 31), QTime(23, 59)), QStringLiteral("dd.mm.yyyy hh:nn"), c),
              QStringLiteral("31.12.0987 23:59"));
    EXPECT_EQ(GridFormat::formatDateTime(QDateTime(QDate(9999, 1, 2), QTime()), QStringLiteral("dd.mm.yyyy"), c),
              QStringLiteral("02.01.9999"));
}

TEST(GridFormatTest, EmptyDatesShowNothing)
{
    for (const QVariant &v : {QVariant(), QVariant(0), QVariant(0.0), QVariant(-3.0), QVariant(QDate()),
                              QVariant(QDate(1899, 12, 30)), QVariant(QString())}) {
        EXPECT_TRUE(GridFormat::isEmptyDate(v)) << v.toString().toStdString();
        EXPECT_EQ(GridFormat::displayText(GridColumnKind::Date, v, QString()), QString());
    }
    EXPECT_EQ(GridFormat::toDateTime(45000.5), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_EQ(GridFormat::displayText(GridColumnKind::Date, QDate(2024, 1, 31), QString()), QStringLiteral("31.01.2024"));
}

TEST(GridFormatTest, NumbersAcceptEitherDecimalSeparator)
{
    bool ok = false;
    EXPECT_DOUBLE_EQ(GridFormat::toNumber(QStringLiteral("12,5"), &ok), 12.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(GridFormat::toNumber(QStringLiteral("1 234.25")), 1234.25);
    GridFormat::toNumber(QStringLiteral("abc"), &ok);
    EXPECT_FALSE(ok);
}

TEST(GridFormatTest, SpreadsheetFormats)
{
    EXPECT_EQ(GridFormat::spreadsheetNumberFormat(QStringLiteral(",0.######")), QStringLiteral("#,##0.######"));
    EXPECT_EQ(GridFormat::spreadsheetNumberFormat(QStringLiteral(",0.00;-,0.00")), QStringLiteral("#,##0.00;\"-\"#,##0.00"));
    EXPECT_EQ(GridFormat::spreadsheetNumberFormat(QStringLiteral("Кол-во: 0")), QStringLiteral("\"Кол-во: \"0"));
    EXPECT_EQ(GridFormat::spreadsheetDateFormat(QStringLiteral("dd.mm.yyyy hh:nn")), QStringLiteral("dd.mm.yyyy hh:mm"));
}

TEST(GridEditorsTest, EditMasksBecomeInputMasks)
{
    bool keep = false;
    EXPECT_EQ(GridEditors::inputMaskOf(QStringLiteral("!9999999999;1;_"), &keep), QStringLiteral("0000000000;_"));
    EXPECT_TRUE(keep);
    EXPECT_EQ(GridEditors::inputMaskOf(QStringLiteral("00.00.0000;0;_"), &keep), QStringLiteral("99.99.9999;_"));
    EXPECT_FALSE(keep);
    EXPECT_EQ(GridEditors::inputMaskOf(QStringLiteral(">LL-000")), QStringLiteral(">AA-999"));
}

// --- layout text ------------------------------------------------------------------------

TEST(GridLayoutTest, TextRoundTrip)
{
    GridLayout layout;
    layout.bandsShown = true;
    layout.footerShown = true;
    layout.bands << GridLayoutBand{0, QStringLiteral("Билет"), true, true} << GridLayoutBand{1, QStringLiteral("Суммы"), false};
    GridLayoutColumn c;
    c.name = QStringLiteral("SUMMA");
    c.band = 1;
    c.rowIndex = 1;
    c.position = 3;
    c.width = 120;
    c.groupIndex = 0;
    c.sortState = 1;
    c.footerKind = 1;
    c.hasFilter = true;
    c.filterText = QStringLiteral("a=b\\c\nd");
    layout.columns << c << GridLayoutColumn{};
    GridLayout back;
    ASSERT_TRUE(GridLayout::fromText(layout.toText(), &back));
    EXPECT_EQ(back, layout);
    EXPECT_FALSE(GridLayout::fromText(QStringLiteral("garbage"), &back));
    EXPECT_FALSE(GridLayout::fromText(QString(), &back));
}

// --- proxy model ------------------------------------------------------------------------

class GridProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source = GridTest::makeModel(nullptr, {QStringLiteral("CITY"), QStringLiteral("SUMMA"), QStringLiteral("QTY"),
                                               QStringLiteral("DATE_DOC")},
                                     {
                                         {QStringLiteral("Минск"), 100.5, 1, QDate(2024, 1, 10)},
                                         {QStringLiteral("Гомель"), 20.25, 2, QDate(2024, 2, 1)},
                                         {QStringLiteral("минск"), 300.0, 3, QDate(2024, 1, 5)},
                                         {QStringLiteral("Брест"), 5.0, 4, QDate(2024, 3, 1)},
                                         {QStringLiteral("Гомель"), 70.0, 5, QVariant()},
                                         {QStringLiteral("Минск"), 4.25, 6, QDate(2024, 2, 20)},
                                     });
        proxy = new GridProxyModel;
        proxy->setSourceModel(source);
        QList<GridColumn> cols;
        cols << column(QStringLiteral("CITY"), GridColumnKind::Text) << column(QStringLiteral("SUMMA"), GridColumnKind::Currency)
             << column(QStringLiteral("QTY"), GridColumnKind::Number) << column(QStringLiteral("DATE_DOC"), GridColumnKind::Date);
        proxy->setColumns(cols);
        tester = new QAbstractItemModelTester(proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void TearDown() override
    {
        delete tester;
        delete proxy;
        delete source;
    }

    static GridColumn column(const QString &field, GridColumnKind kind)
    {
        GridColumn c;
        c.fieldName = field;
        c.caption = field;
        c.editor.kind = kind;
        c.displayFormat = kind == GridColumnKind::Currency ? QStringLiteral(",0.######") : QString();
        return c;
    }

    // Summaries of one column, one of each kind given.
    static QList<GridSummaryItem> summaries(int column, std::initializer_list<GridSummaryKind> kinds)
    {
        QList<GridSummaryItem> items;
        for (GridSummaryKind kind : kinds) {
            GridSummaryItem i;
            i.column = column;
            i.kind = kind;
            items << i;
        }
        return items;
    }

    std::vector<int> order() const
    {
        std::vector<int> rows;
        for (int p = 0; p < proxy->positionCount(); ++p)
            rows.push_back(proxy->sourceRowAt(p));
        return rows;
    }

    QStandardItemModel *source = nullptr;
    GridProxyModel *proxy = nullptr;
    QAbstractItemModelTester *tester = nullptr;
};

TEST_F(GridProxyTest, SortsBySeveralColumns)
{
    proxy->setSortKeys({GridSortKey{0, Qt::AscendingOrder}, GridSortKey{1, Qt::DescendingOrder}});
    // Брест; Гомель 70, 20.25; Минск/минск 300, 100.5, 4.25 (case ignored)
    EXPECT_EQ(order(), (std::vector<int>{3, 4, 1, 2, 0, 5}));
    proxy->setSortKeys({GridSortKey{3, Qt::AscendingOrder}});
    EXPECT_EQ(order().front(), 4); // the empty date first
    EXPECT_EQ(order().back(), 3);
}

TEST_F(GridProxyTest, GroupsWithCountsAndSums)
{
    GridSummaryItem sum;
    sum.column = 1;
    sum.kind = GridSummaryKind::Sum;
    sum.format = QStringLiteral(",0.##");
    GridSummaryItem count;
    count.column = 0;
    count.kind = GridSummaryKind::Count;
    count.format = QStringLiteral("Кол-во: 0");
    proxy->setGroupSummaries({sum, count});
    proxy->setGroupKeys({GridSortKey{0, Qt::AscendingOrder}});
    ASSERT_EQ(proxy->rowCount(), 3);
    const QModelIndex minsk = proxy->index(2, 0);
    EXPECT_EQ(proxy->rowKind(minsk), GridRowKind::Group);
    EXPECT_EQ(proxy->rowCount(minsk), 3);
    EXPECT_DOUBLE_EQ(proxy->groupSummaryValue(minsk, 0).toDouble(), 404.75);
    EXPECT_EQ(proxy->groupSummaryValue(minsk, 1).toInt(), 3);
    EXPECT_EQ(proxy->groupText(minsk), QStringLiteral("CITY : Минск (404.75, Кол-во: 3)"));
    EXPECT_EQ(proxy->groupText(proxy->index(0, 0)), QStringLiteral("CITY : Брест (5, Кол-во: 1)"));
    // nested groups: by city, then by quantity parity is not a column; use the date column
    proxy->setGroupKeys({GridSortKey{0, Qt::DescendingOrder}, GridSortKey{2, Qt::AscendingOrder}});
    EXPECT_EQ(proxy->rowCount(), 3);
    EXPECT_EQ(proxy->rowCount(proxy->index(0, 0)), 3); // Минск split by quantity 1, 3, 6
    EXPECT_EQ(proxy->groupText(proxy->index(0, 0)).left(12), QStringLiteral("CITY : Минск"));
}

TEST_F(GridProxyTest, FooterSummariesFollowEdits)
{
    QList<GridSummaryItem> items = summaries(1, {GridSummaryKind::Sum, GridSummaryKind::Count, GridSummaryKind::Min,
                                                 GridSummaryKind::Max, GridSummaryKind::Average});
    GridSummaryItem dates;
    dates.column = 3;
    dates.kind = GridSummaryKind::Max;
    items << dates;
    proxy->setFooterSummaries(items);
    EXPECT_DOUBLE_EQ(proxy->footerValue(0).toDouble(), 500.0);
    EXPECT_EQ(proxy->footerValue(1).toInt(), 6);
    EXPECT_DOUBLE_EQ(proxy->footerValue(2).toDouble(), 4.25);
    EXPECT_DOUBLE_EQ(proxy->footerValue(3).toDouble(), 300.0);
    EXPECT_NEAR(proxy->footerValue(4).toDouble(), 500.0 / 6, 1e-12);
    EXPECT_EQ(proxy->footerValue(5).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(proxy->footerTexts(1).value(0), QStringLiteral("500"));
    source->setData(source->index(3, 1), 1005.0);
    EXPECT_DOUBLE_EQ(proxy->footerValue(0).toDouble(), 1500.0);
    EXPECT_DOUBLE_EQ(proxy->footerValue(3).toDouble(), 1005.0);
    EXPECT_EQ(proxy->footerTexts(1).value(0), QStringLiteral("1,500"));
}

// Sorting by one to five keys in mixed directions gives the order of a plain stable sort
// with the grid's rules: empty values first going up and last going down, texts in Russian
// order without case, equal rows in source order.
TEST(GridProxySortTest, AnyNumberOfKeysSortsStablyInEveryDirection)
{
    const QStringList fields {QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("U"),
        QStringLiteral("M")};
    const QString texts[] = {QStringLiteral("ёлка"), QStringLiteral("Ель"), QStringLiteral("жук"), QStringLiteral("ЕЛЬ"),
        QString()};
    std::mt19937 rng(7);
    QList<QVariantList> rows;
    for (int r = 0; r < 60; ++r) {
        const int n = int(rng() % 4);
        const int d = int(rng() % 4);
        rows << QVariantList {texts[rng() % 5], n == 3 ? QVariant() : QVariant(n * 1.5 - 1),
            d == 3 ? QVariant() : QVariant(QDate(2024, 1, 1 + d)), int(rng() % 2), texts[rng() % 3]};
    }
    std::unique_ptr<QStandardItemModel> source(GridTest::makeModel(nullptr, fields, rows));
    GridProxyModel proxy;
    proxy.setSourceModel(source.get());
    QList<GridColumn> cols;
    for (int c = 0; c < fields.size(); ++c) {
        GridColumn col;
        col.fieldName = fields.at(c);
        col.editor.kind = c == 1 || c == 3 ? GridColumnKind::Number : (c == 2 ? GridColumnKind::Date : GridColumnKind::Text);
        cols << col;
    }
    proxy.setColumns(cols);
    GridSummaryItem sum;
    sum.column = 1;
    proxy.setFooterSummaries({sum});

    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // -1, 0, 1 as the grid orders two values of a column going up
    auto compare = [&](int column, const QVariant &a, const QVariant &b) {
        const bool na = a.isNull() || a.toString().isEmpty();
        const bool nb = b.isNull() || b.toString().isEmpty();
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        if (column == 0 || column == 4)
            return collator.compare(a.toString(), b.toString()) < 0 ? -1 : (collator.compare(a.toString(), b.toString()) > 0 ? 1 : 0);
        if (column == 2)
            return a.toDate() < b.toDate() ? -1 : (a.toDate() > b.toDate() ? 1 : 0);
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    };
    const QList<QList<GridSortKey>> cases {
        {{1, Qt::DescendingOrder}},
        {{0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}},
        {{2, Qt::DescendingOrder}, {0, Qt::AscendingOrder}},
        {{3, Qt::AscendingOrder}, {2, Qt::AscendingOrder}, {1, Qt::DescendingOrder}},
        {{4, Qt::DescendingOrder}, {3, Qt::DescendingOrder}, {0, Qt::AscendingOrder}, {2, Qt::DescendingOrder}},
        {{3, Qt::AscendingOrder}, {4, Qt::AscendingOrder}, {0, Qt::DescendingOrder}, {1, Qt::AscendingOrder},
            {2, Qt::DescendingOrder}},
    };
    for (const QList<GridSortKey> &keys : cases) {
        proxy.setSortKeys(keys);
        std::vector<int> expected(rows.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            for (const GridSortKey &k : keys) {
                const int c = compare(k.column, rows[a][k.column], rows[b][k.column]);
                if (c != 0)
                    return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
        std::vector<int> shown;
        for (int p = 0; p < proxy.positionCount(); ++p)
            shown.push_back(proxy.sourceRowAt(p));
        EXPECT_EQ(shown, expected) << keys.size() << " keys";
        EXPECT_DOUBLE_EQ(proxy.footerValue(0).toDouble(), proxy.aggregate(sum, expected).toDouble());
    }
}

// A proxy over a one-column model of the rows, its one column bound to the field "T".
struct OneColumn
{
    explicit OneColumn(const QList<QVariantList> &rows, GridColumnKind kind = GridColumnKind::Text)
        : source(GridTest::makeModel(nullptr, {QStringLiteral("T")}, rows))
    {
        proxy.setSourceModel(source.get());
        GridColumn col;
        col.fieldName = QStringLiteral("T");
        col.editor.kind = kind;
        proxy.setColumns({col});
    }
    std::unique_ptr<QStandardItemModel> source;
    GridProxyModel proxy;
};

// The source rows in the order the proxy shows them.
std::vector<int> shownRows(const GridProxyModel &proxy)
{
    std::vector<int> shown;
    for (int p = 0; p < proxy.positionCount(); ++p)
        shown.push_back(proxy.sourceRowAt(p));
    return shown;
}

// Texts sort as Qt's Russian case-insensitive collator orders them, equal ones in source
// order, whatever their letters; a filter matches them without regard to case.
TEST(GridProxySortTest, TextsSortAsTheRussianCollatorAndFilterWithoutCase)
{
    const QStringList texts {QStringLiteral("ёж"), QStringLiteral("Ель"), QStringLiteral("еж"), QStringLiteral("ЁЖ"),
        QStringLiteral("Жук"), QStringLiteral("zebra"), QStringLiteral("Apple"), QStringLiteral("apple"),
        QStringLiteral("10 рейс"), QStringLiteral("9 рейс"), QStringLiteral("«Вега»"), QStringLiteral("Вега"),
        QStringLiteral("Straße"), QStringLiteral("STRASSE"), QStringLiteral("Ärger"), QStringLiteral("Ωμέγα"),
        QStringLiteral("№ 5"), QStringLiteral("Щука-2"), QStringLiteral("щука 2"), QStringLiteral("Їжак"),
        QStringLiteral("İstanbul"), QStringLiteral("µ-метр"), QStringLiteral("ВЕГА"), QStringLiteral(" Вега")};
    QList<QVariantList> rows;
    for (const QString &t : texts)
        rows << QVariantList {t};
    OneColumn grid(rows);
    GridProxyModel &proxy = grid.proxy;
    proxy.setSortKeys({GridSortKey{0, Qt::AscendingOrder}});
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return collator.compare(texts.at(a).toCaseFolded(), texts.at(b).toCaseFolded()) < 0;
    });
    EXPECT_EQ(shownRows(proxy), expected);

    const struct
    {
        const char *filter;
        int rows;
    } filters[] = {{"ёж", 2}, {"ЕЖ", 1}, {"ВЕГА", 2}, {"STRA", 2}, {"ärg", 1}, {"ΩΜ", 1}, {"щУКА", 2}, {"µ", 1}};
    for (const auto &f : filters) {
        proxy.setFilterText(0, QString::fromUtf8(f.filter));
        EXPECT_EQ(proxy.positionCount(), f.rows) << f.filter;
    }
}

// The rank of each text in the Russian collator's order, case ignored (texts it holds equal
// share one); `order` gets the texts' numbers in that order.
std::vector<int> collatorRanks(const std::vector<QString> &texts, std::vector<int> *order)
{
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    order->resize(texts.size());
    std::iota(order->begin(), order->end(), 0);
    std::sort(order->begin(), order->end(), [&](int a, int b) { return collator.compare(texts[a], texts[b]) < 0; });
    std::vector<int> rankOf(texts.size());
    for (size_t i = 0, rank = 0; i < order->size(); ++i) {
        if (i > 0 && collator.compare(texts[(*order)[i - 1]], texts[(*order)[i]]) != 0)
            ++rank;
        rankOf[(*order)[i]] = int(rank);
    }
    return rankOf;
}

// The rows in the order of their ranks, equal ranks in row order whichever the direction.
std::vector<int> rowsByRank(const std::vector<int> &rowRank, Qt::SortOrder order)
{
    std::vector<int> rows(rowRank.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? rowRank[a] < rowRank[b] : rowRank[a] > rowRank[b];
    });
    return rows;
}

// The same over a broad table of texts in enough rows that their collation keys are made on
// several threads: most rows share their text's string with other rows (as a model over domain
// objects hands out its strings), some hold the same text in a string of their own, some none;
// the second column has few texts in many rows. Both directions keep equal texts in source order.
TEST(GridProxySortTest, ManyTextsSortAsTheRussianCollatorOnSharedAndOwnStrings)
{
    const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                           "aAbBeEzZ0129 -.,;«»№'\"()/_ÄäéÉßΩωЇїµ\u00A0\u2013");
    std::mt19937 random(80);
    std::vector<QString> vocabulary;
    QSet<QString> seen;
    while (vocabulary.size() < 30000) {
        QString t;
        const int length = 1 + int(random() % 9);
        for (int i = 0; i < length; ++i) {
            // mostly Cyrillic letters, as the grid's texts are
            const int at = random() % 3 ? int(random() % 66) : int(random() % letters.size());
            t += letters.at(at);
        }
        if (!seen.contains(t)) {
            seen.insert(t);
            vocabulary.push_back(t);
        }
    }
    // the collator's ranks of the texts: equal texts share one
    std::vector<QString> folded;
    for (const QString &t : vocabulary)
        folded.push_back(t.toCaseFolded());
    std::vector<int> byText;
    const std::vector<int> rankOf = collatorRanks(folded, &byText);

    QList<QVariantList> rows;
    std::vector<int> rowRank;
    std::vector<int> fewRank;
    for (int r = 0; r < 45000; ++r) {
        const int k = int(random() % vocabulary.size());
        const int few = k % 2000;
        if (r % 97 == 0) {
            rows << QVariantList {QString(), QString()};
            rowRank.push_back(-1);
            fewRank.push_back(-1);
            continue;
        }
        auto cell = [r](const QString &text) { return r % 7 == 0 ? QString(text.constData(), text.size()) : text; };
        rows << QVariantList {cell(vocabulary[size_t(k)]), cell(vocabulary[size_t(few)])};
        rowRank.push_back(rankOf[size_t(k)]);
        fewRank.push_back(rankOf[size_t(few)]);
    }
    std::unique_ptr<QStandardItemModel> source(
        GridTest::makeModel(nullptr, {QStringLiteral("T"), QStringLiteral("U")}, rows));
    GridProxyModel proxy;
    proxy.setSourceModel(source.get());
    GridColumn col;
    col.fieldName = QStringLiteral("T");
    GridColumn few;
    few.fieldName = QStringLiteral("U");
    proxy.setColumns({col, few});
    for (const int column : {0, 1}) {
        const std::vector<int> &ranks = column == 0 ? rowRank : fewRank;
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            proxy.setSortKeys({GridSortKey{column, order}});
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? ranks[a] < ranks[b] : ranks[a] > ranks[b];
            });
            std::vector<int> shown;
            for (int p = 0; p < proxy.positionCount(); ++p)
                shown.push_back(proxy.sourceRowAt(p));
            EXPECT_EQ(shown, expected) << column << (order == Qt::AscendingOrder ? " ascending" : " descending");
        }
    }
    // texts edited in take the ranks of their equals, a new text one between its neighbours
    const struct
    {
        int row;
        QString text;
        int rank;
    } edits[] = {{5, vocabulary[size_t(byText[10])].toUpper(), rankOf[size_t(byText[10])]},
                 {6, vocabulary[size_t(byText[20000])], rankOf[size_t(byText[20000])]}};
    for (const auto &e : edits) {
        source->setData(source->index(e.row, 0), e.text);
        rowRank[size_t(e.row)] = e.rank;
    }
    for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder})
        proxy.setSortKeys({GridSortKey{0, order}});
    std::vector<int> expected(rows.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return rowRank[a] < rowRank[b]; });
    std::vector<int> shown;
    for (int p = 0; p < proxy.positionCount(); ++p)
        shown.push_back(proxy.sourceRowAt(p));
    EXPECT_EQ(shown, expected) << "after edits";
}

// A long column whose rows share a few strings each: its collation keys are made while it is
// read for the sort. Texts equal to the collator in strings of their own (another case) share
// a rank and keep the rows' order, both ways, after a regrouping by the same column too.
TEST(GridProxySortTest, ManySharedTextsReadForASortSortAsTheRussianCollator)
{
    const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ0123456789 -.");
    std::mt19937 random(8080);
    std::vector<QString> vocabulary;
    QSet<QString> seen;
    while (vocabulary.size() < 24000) {
        QString t;
        const int length = 1 + int(random() % 10);
        for (int i = 0; i < length; ++i)
            t += letters.at(int(random() % letters.size()));
        if (seen.contains(t))
            continue;
        seen.insert(t);
        vocabulary.push_back(t);
        const QString upper = t.toUpper();
        if (vocabulary.size() % 10 == 0 && !seen.contains(upper)) {
            seen.insert(upper);
            vocabulary.push_back(upper);
        }
    }
    std::vector<int> byText;
    const std::vector<int> rankOf = collatorRanks(vocabulary, &byText);
    QList<QVariantList> rows;
    std::vector<int> rowRank;
    for (int r = 0; r < 80000; ++r) {
        const size_t k = random() % vocabulary.size();
        rows << QVariantList {vocabulary[k]};
        rowRank.push_back(rankOf[k]);
    }
    std::unique_ptr<QStandardItemModel> source(GridTest::makeModel(nullptr, {QStringLiteral("T")}, rows));
    GridColumn col;
    col.fieldName = QStringLiteral("T");
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const std::vector<int> expected = rowsByRank(rowRank, order);
        // a first sort (the column read for it), then the same after a grouping
        GridProxyModel proxy;
        proxy.setSourceModel(source.get());
        proxy.setColumns({col});
        for (const bool regrouped : {false, true}) {
            if (regrouped) {
                proxy.setGroupKeys({GridSortKey{0, order}});
                proxy.setGroupKeys({});
            }
            proxy.setSortKeys({GridSortKey{0, order}});
            std::vector<int> shown;
            for (int p = 0; p < proxy.positionCount(); ++p)
                shown.push_back(proxy.sourceRowAt(p));
            EXPECT_EQ(shown, expected) << (order == Qt::AscendingOrder ? "ascending" : "descending")
                                       << (regrouped ? " after a grouping" : "");
        }
    }
}

// A first sort of a long column read the way a list of domain objects hands out its strings:
// the tricky texts of the short table (ё and е, case, Latin and Cyrillic look-alikes, digits,
// quotes, blanks) shared by many rows, some in strings of their own, empty and missing cells,
// and enough distinct texts besides that the read's tables are large. The rows come in the
// order of QCollator::compare (Russian, case ignored), equal texts in source order both ways.
TEST(GridProxySortTest, TrickyTextsInALongFirstSortFollowTheCollatorAndKeepEqualsInOrder)
{
    const std::vector<QString> tricky {QStringLiteral("ёж"), QStringLiteral("Ель"), QStringLiteral("еж"),
        QStringLiteral("ЁЖ"), QStringLiteral("Жук"), QStringLiteral("zebra"), QStringLiteral("Apple"),
        QStringLiteral("apple"), QStringLiteral("APPLE"), QStringLiteral("10 рейс"), QStringLiteral("9 рейс"),
        QStringLiteral("010 рейс"), QStringLiteral("«Вега»"), QStringLiteral("Вега"), QStringLiteral("ВЕГА"),
        QStringLiteral(" Вега"), QStringLiteral("Вeга"), QStringLiteral("Straße"), QStringLiteral("STRASSE"),
        QStringLiteral("Ärger"), QStringLiteral("№ 5"), QStringLiteral("Щука-2"), QStringLiteral("щука 2"),
        QStringLiteral("Їжак"), QStringLiteral("й"), QStringLiteral("и"), QStringLiteral("ъ"), QStringLiteral("ь"),
        QStringLiteral("Пассажир 2"), QStringLiteral("пассажир 10"), QStringLiteral("ПАССАЖИР 1")};
    std::vector<QString> vocabulary = tricky;
    for (int i = 0; i < 70000; ++i)
        vocabulary.push_back(QStringLiteral("Пассажир %1 %2").arg(i % 2 ? QStringLiteral("Ёлкин") : QStringLiteral("елкин")).arg(i));
    std::vector<int> byText;
    const std::vector<int> rankOf = collatorRanks(vocabulary, &byText);

    QList<QVariantList> rows;
    std::vector<int> rowRank;
    std::mt19937 random(118);
    for (int r = 0; r < 120000; ++r) {
        if (r % 101 == 0) {
            rows << QVariantList {r % 202 ? QVariant() : QVariant(QString())};
            rowRank.push_back(-1);
            continue;
        }
        // the distinct texts once each, the tricky ones in many rows, every ninth in a string
        // of its own
        const size_t k = r < 70000 + int(tricky.size()) && r % 3 ? vocabulary.size() - 1 - size_t(r % 70000)
                                                                 : size_t(random() % tricky.size());
        const QString &text = vocabulary[k];
        rows << QVariantList {r % 9 == 0 ? QString(text.constData(), text.size()) : text};
        rowRank.push_back(rankOf[k]);
    }
    std::unique_ptr<QStandardItemModel> source(GridTest::makeModel(nullptr, {QStringLiteral("T")}, rows));
    GridColumn col;
    col.fieldName = QStringLiteral("T");
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        GridProxyModel proxy;
        proxy.setSourceModel(source.get());
        proxy.setColumns({col});
        proxy.setSortKeys({GridSortKey{0, order}});
        EXPECT_EQ(shownRows(proxy), rowsByRank(rowRank, order))
            << (order == Qt::AscendingOrder ? "ascending" : "descending");
    }
}

// Long one-key sorts of numbers go by radix, whole numbers within 2^32 of each other as 32-bit
// numbers, few of them by counting: each case sorts as a stable comparison sort would, both ways, nulls first.
TEST(GridProxySortTest, LongNumberSortsMatchAStableSortInBothDirections)
{
    const struct
    {
        const char *what;
        std::function<QVariant(int)> value;
    } cases[] = {
        {"few whole numbers", [](int r) { return QVariant((r * 7919) % 13 - 6); }},
        {"whole numbers sharing low bits", [](int r) { return QVariant(qint64((r * 7919) % 5000) * 4096 - 1); }},
        {"whole numbers spread wide", [](int r) { return QVariant(qint64((r * 7919) % 6000) * 1000 + r % 3); }},
        {"whole numbers wider than 32 bits", [](int r) { return QVariant(qint64((r * 7919) % 5000) * 3000000007LL - 5); }},
        {"fractions and nulls", [](int r) { return r % 11 == 0 ? QVariant() : QVariant(((r * 7919) % 3001) / 8.0 - 100); }},
        {"one value", [](int) { return QVariant(42); }},
    };
    for (const auto &c : cases) {
        QList<QVariantList> rows;
        std::vector<double> values;
        for (int r = 0; r < 6000; ++r) {
            const QVariant v = c.value(r);
            rows << QVariantList {v};
            values.push_back(v.isNull() ? -std::numeric_limits<double>::infinity() : v.toDouble());
        }
        OneColumn grid(rows, GridColumnKind::Number);
        GridProxyModel &proxy = grid.proxy;
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            proxy.setSortKeys({GridSortKey{0, order}});
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? values[a] < values[b] : values[a] > values[b];
            });
            EXPECT_EQ(shownRows(proxy), expected) << c.what << (order == Qt::AscendingOrder ? " ascending" : " descending");
        }
    }
}

// A model that makes a string of its own for every row: the column's read stops telling rows
// by their strings after a few thousand, and the texts are told apart by their characters.
TEST(GridProxySortTest, TextsInStringsOfTheirOwnSortAndFilterAsTheCollator)
{
    const QStringList words {QStringLiteral("Ёлка"), QStringLiteral("ель"), QStringLiteral("Жук"), QStringLiteral("ЕЛЬ"),
        QStringLiteral("апрель"), QStringLiteral("Zebra"), QStringLiteral("яма")};
    QList<QVariantList> rows;
    std::vector<QString> texts;
    for (int r = 0; r < 12000; ++r) {
        const QString &w = words.at((r * 7919) % words.size());
        const QString text = r % 101 == 0 ? QString() : QString(w.constData(), w.size()) + QString::number(r % 5);
        texts.push_back(text);
        rows << QVariantList {text};
    }
    OneColumn grid(rows);
    GridProxyModel &proxy = grid.proxy;
    proxy.setSortKeys({GridSortKey{0, Qt::DescendingOrder}});
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const bool na = texts[size_t(a)].isEmpty();
        const bool nb = texts[size_t(b)].isEmpty();
        if (na || nb)
            return nb && !na;
        return collator.compare(texts[size_t(a)], texts[size_t(b)]) > 0;
    });
    EXPECT_EQ(shownRows(proxy), expected);
    proxy.setFilterText(0, QStringLiteral("ЕЛЬ3"));
    const int matching = int(std::count_if(texts.begin(), texts.end(), [](const QString &t) {
        return t.toCaseFolded().startsWith(QStringLiteral("ель3"));
    }));
    EXPECT_GT(matching, 0);
    EXPECT_EQ(proxy.positionCount(), matching);
}

// Edits after a sort keep the rows in collation order and the filters on the edited texts,
// also when so many new texts came in that the column's texts no row holds are dropped.
TEST(GridProxySortTest, ManyEditsAfterASortKeepOrderAndFilters)
{
    QList<QVariantList> rows;
    for (int r = 0; r < 50; ++r)
        rows << QVariantList {QStringLiteral("Город %1").arg(r % 7)};
    OneColumn grid(rows);
    GridProxyModel &proxy = grid.proxy;
    proxy.setSortKeys({GridSortKey{0, Qt::AscendingOrder}});
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::mt19937 random(3);
    std::vector<QString> texts(50);
    for (int r = 0; r < 50; ++r)
        texts[size_t(r)] = rows[r][0].toString();
    // well past twice the rows of new texts, some of them again, some empty
    for (int i = 0; i < 3000; ++i) {
        const int row = int(random() % 50);
        const int k = int(random() % 4000);
        const QString text = k % 53 == 0 ? QString() : (k % 2 ? QStringLiteral("ПАССАЖИР %1") : QStringLiteral("пассажир %1")).arg(k % 1500);
        grid.source->setData(grid.source->index(row, 0), text);
        texts[size_t(row)] = text;
    }
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const bool na = texts[size_t(a)].isEmpty();
        const bool nb = texts[size_t(b)].isEmpty();
        if (na || nb)
            return na && !nb;
        return collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    EXPECT_EQ(shownRows(proxy), expected);
    proxy.setSortKeys({GridSortKey{0, Qt::DescendingOrder}});
    proxy.setSortKeys({GridSortKey{0, Qt::AscendingOrder}});
    EXPECT_EQ(shownRows(proxy), expected) << "sorted again";
    const QString probe = texts[size_t(expected.back())].left(11).toUpper();
    const int matching = int(std::count_if(texts.begin(), texts.end(), [&](const QString &t) {
        return t.toCaseFolded().startsWith(probe.toCaseFolded());
    }));
    proxy.setFilterText(0, probe);
    EXPECT_EQ(proxy.positionCount(), matching) << probe.toStdString();
}

// The footer and the group summaries stay right through sorts and regroupings (kept, since
// the rows are the same), filters and edits (computed again), and Min and Max keep their rows.
TEST_F(GridProxyTest, SummariesStayRightThroughSortsRegroupingsFiltersAndEdits)
{
    QList<GridSummaryItem> items = summaries(1, {GridSummaryKind::Sum, GridSummaryKind::Min, GridSummaryKind::Max,
                                                 GridSummaryKind::Count, GridSummaryKind::Average});
    GridSummaryItem firstCity;
    firstCity.column = 0;
    firstCity.kind = GridSummaryKind::Min;
    items << firstCity;
    proxy->setFooterSummaries(items);
    GridSummaryItem groupSum;
    groupSum.column = 1;
    GridSummaryItem groupMax = groupSum;
    groupMax.kind = GridSummaryKind::Max;
    proxy->setGroupSummaries({groupSum, groupMax});
    auto footer = [this]() {
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << proxy->footerValue(i).toString();
        return values.join(u' ');
    };
    // the least city in Russian order is Брест
    const QString all = QStringLiteral("500 4.25 300 6 83.33333333333333 Брест");
    auto groups = [this]() {
        QStringList out;
        for (int r = 0; r < proxy->rowCount(); ++r) {
            const QModelIndex g = proxy->index(r, 0);
            out << proxy->groupSummaryValue(g, 0).toString() + u'/' + proxy->groupSummaryValue(g, 1).toString() + u'/'
                    + QString::number(proxy->rowCount(g));
        }
        return out.join(u' ');
    };
    const struct
    {
        QList<GridSortKey> sort;
        QList<GridSortKey> group;
        const char *filter; // on the city column
        const char *footer;
        const char *groups;
    } steps[] = {
        {{{1, Qt::DescendingOrder}}, {}, "", "500 4.25 300 6 83.33333333333333 Брест", ""},
        {{{1, Qt::DescendingOrder}}, {{0, Qt::AscendingOrder}}, "", "500 4.25 300 6 83.33333333333333 Брест",
            "5/5/1 90.25/70/2 404.75/300/3"},
        {{{2, Qt::AscendingOrder}, {1, Qt::AscendingOrder}}, {{0, Qt::DescendingOrder}}, "",
            "500 4.25 300 6 83.33333333333333 Брест",
            "404.75/300/3 90.25/70/2 5/5/1"},
        {{{2, Qt::AscendingOrder}}, {{0, Qt::DescendingOrder}}, "г", "90.25 20.25 70 2 45.125 Гомель",
            "90.25/70/2"},
        {{{1, Qt::AscendingOrder}}, {}, "", "500 4.25 300 6 83.33333333333333 Брест", ""},
    };
    EXPECT_EQ(footer(), all);
    for (const auto &step : steps) {
        proxy->setFilterText(0, QString::fromUtf8(step.filter));
        proxy->setGroupKeys(step.group);
        proxy->setSortKeys(step.sort);
        EXPECT_EQ(footer(), QString::fromUtf8(step.footer)) << step.filter;
        if (!step.group.isEmpty()) {
            EXPECT_EQ(groups(), QString::fromUtf8(step.groups));
        }
    }
    // an edit after the sorts reaches the kept sums
    source->setData(source->index(3, 1), 1005.0);
    proxy->setSortKeys({GridSortKey{0, Qt::AscendingOrder}});
    EXPECT_EQ(footer(), QStringLiteral("1500 4.25 1005 6 250 Брест"));
    // a summary changed to Min finds its row though it was not tracked as a Sum
    items[0].kind = GridSummaryKind::Min;
    proxy->setFooterSummaries(items);
    EXPECT_DOUBLE_EQ(proxy->footerValue(0).toDouble(), 4.25);
}

TEST_F(GridProxyTest, FilterTexts)
{
    const struct { int column; const char *text; std::vector<int> rows; } cases[] = {
        {0, "мин", {0, 2, 5}},
        {0, "=гомель", {1, 4}},
        {0, "<>Минск", {1, 3, 4}},
        {0, "%ме%", {1, 4}},
        {1, ">100", {0, 2}},
        {1, "<=20,25", {1, 3, 5}},
        {2, "4", {3}},
        {3, ">=01.02.2024", {1, 3, 5}},
        {3, "not a date", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto &fc : cases) {
        proxy->clearFilters();
        proxy->setFilterText(fc.column, QString::fromUtf8(fc.text));
        std::vector<int> rows = order();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, fc.rows) << fc.text;
    }
    proxy->setFilterActive(false);
    EXPECT_EQ(proxy->positionCount(), 6);
}

TEST_F(GridProxyTest, MasterFilterShowsOnlyTheMastersRows)
{
    proxy->setMasterFilter(QStringLiteral("CITY"), QStringLiteral("гомель"));
    EXPECT_EQ(proxy->positionCount(), 2);
    proxy->setMasterFilter(QStringLiteral("CITY"), QVariant());
    EXPECT_EQ(proxy->positionCount(), 0);
    proxy->setMasterFilter(QStringLiteral("NO_SUCH_FIELD"), 1);
    EXPECT_EQ(proxy->positionCount(), 0);
    proxy->clearMasterFilter();
    EXPECT_EQ(proxy->positionCount(), 6);
}

TEST_F(GridProxyTest, PersistentRowsFollowSortGroupAndSourceChanges)
{
    QPersistentModelIndex row(proxy->indexOfSourceRow(3, 1));
    proxy->setSortKeys({GridSortKey{1, Qt::DescendingOrder}});
    EXPECT_EQ(proxy->sourceRow(row), 3);
    proxy->setGroupKeys({GridSortKey{0, Qt::AscendingOrder}});
    EXPECT_EQ(proxy->sourceRow(row), 3);
    EXPECT_EQ(row.column(), 1);
    QPersistentModelIndex group(proxy->index(1, 0)); // Гомель
    source->insertRow(0);
    source->setData(source->index(0, 0), QStringLiteral("Витебск"));
    source->setData(source->index(0, 1), 1.0);
    EXPECT_EQ(proxy->sourceRow(row), 4);
    EXPECT_EQ(proxy->groupText(group).left(13), QStringLiteral("CITY : Гомель"));
    source->removeRow(4);
    EXPECT_FALSE(row.isValid());
    EXPECT_EQ(proxy->positionCount(), 6);
}

TEST_F(GridProxyTest, GroupFootersAndDetailRowsAreChildren)
{
    GridSummaryItem sum;
    sum.column = 1;
    sum.kind = GridSummaryKind::Sum;
    proxy->setGroupSummaries({sum});
    proxy->setGroupKeys({GridSortKey{0, Qt::AscendingOrder}});
    proxy->setGroupFooters(true);
    const QModelIndex gomel = proxy->index(1, 0);
    ASSERT_EQ(proxy->rowCount(gomel), 3);
    const QModelIndex footer = proxy->index(2, 1, gomel);
    EXPECT_EQ(proxy->rowKind(footer), GridRowKind::GroupFooter);
    EXPECT_EQ(footer.data().toString(), QStringLiteral("90.25"));
    proxy->setDetailRows(true);
    const QModelIndex data = proxy->index(0, 0, gomel);
    EXPECT_EQ(proxy->rowCount(data), 1);
    EXPECT_EQ(proxy->rowKind(proxy->index(0, 0, data)), GridRowKind::Detail);
}

TEST_F(GridProxyTest, StyleRulesColourAndLockRows)
{
    GridStyleRule rule;
    rule.condition = [](const QAbstractItemModel *m, int row) { return m->index(row, 2).data().toInt() > 4; };
    rule.style.background = Qt::yellow;
    rule.readOnly = true;
    proxy->setStyleRules({rule});
    EXPECT_EQ(proxy->indexOfSourceRow(5, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(proxy->indexOfSourceRow(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(proxy->flags(proxy->indexOfSourceRow(5, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(proxy->flags(proxy->indexOfSourceRow(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridProxyTest, FindsByPrefixIgnoringCase)
{
    EXPECT_EQ(proxy->sourceRowAt(proxy->findPosition(0, QStringLiteral("гом"), 0, true)), 1);
    EXPECT_EQ(proxy->sourceRowAt(proxy->findPosition(0, QStringLiteral("гом"), 2, true)), 4);
    EXPECT_EQ(proxy->findPosition(0, QStringLiteral("Пинск"), 0, true), -1);
    EXPECT_EQ(proxy->sourceRowAt(proxy->findPosition(1, QStringLiteral("20.2"), 0, true)), 1);
}

// --- key/parent tree ---------------------------------------------------------------------

TEST(GridTreeModelTest, BuildsMovesAndCutsCycles)
{
    std::unique_ptr<QStandardItemModel> source(GridTest::makeModel(
        nullptr, {QStringLiteral("ID"), QStringLiteral("PARENT_ID"), QStringLiteral("NAME")},
        {{1, 0, QStringLiteral("Корень")}, {2, 1, QStringLiteral("Папка")}, {3, 2, QStringLiteral("Вложенная")},
         {4, 5, QStringLiteral("Цикл А")}, {5, 4, QStringLiteral("Цикл Б")}, {6, 99, QStringLiteral("Сирота")}}));
    KeyParentTreeModel tree;
    GridColumn name;
    name.fieldName = QStringLiteral("NAME");
    name.caption = QStringLiteral("Название");
    tree.setColumns({name});
    tree.setSourceModel(source.get(), QStringLiteral("ID"), QStringLiteral("PARENT_ID"));
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // roots: 1, the cut cycle, the orphan
    EXPECT_EQ(tree.rowCount(), 3);
    EXPECT_EQ(tree.parentSourceRow(2), 1);
    EXPECT_TRUE(tree.isAncestor(0, 2));
    EXPECT_FALSE(tree.moveRow(0, 2)); // under its own descendant
    EXPECT_FALSE(tree.moveRow(1, 1));
    EXPECT_TRUE(tree.moveRow(2, 0));
    EXPECT_EQ(source->index(2, 1).data().toInt(), 1);
    EXPECT_EQ(tree.parentSourceRow(2), 0);
    EXPECT_TRUE(tree.moveRow(2, -1));
    EXPECT_EQ(source->index(2, 1).data().toInt(), 0);
    EXPECT_EQ(tree.rowCount(), 4);
    tree.setMoveHook([](int, const QVariant &) { return false; });
    EXPECT_FALSE(tree.moveRow(2, 0));
}

// --- framed text ---------------------------------------------------------------------

TEST(GridExportTest, FramedTextLinesUp)
{
    GridExportTable t;
    t.widths << QList<int>{50, 50, 50};
    auto cell = [](const QString &text, int span = 1, Qt::Alignment a = Qt::AlignLeft) {
        GridExportCell c;
        c.text = text;
        c.span = span;
        c.alignment = a;
        return c;
    };
    GridExportRow band{GridExportRow::Band, 0, 0, {cell(QStringLiteral("Очень длинная шапка группы"), 2), cell(QString())}, {}};
    GridExportRow head{GridExportRow::Header, 0, 0, {cell(QStringLiteral("Город")), cell(QStringLiteral("Код")), cell(QStringLiteral("Сумма"))}, {}};
    GridExportRow group{GridExportRow::Group, 0, 0, {cell(QStringLiteral("Город : Минск (2 записи)"), 3)}, {}};
    GridExportRow data{GridExportRow::Data, 1, 0, {cell(QStringLiteral("Минск")), cell(QStringLiteral("17")), cell(QStringLiteral("1,234.5"), 1, Qt::AlignRight)}, {}};
    GridExportRow footer{GridExportRow::Footer, 0, 0, {cell(QString()), cell(QString()), cell(QStringLiteral("1,234.5"), 1, Qt::AlignRight)}, {}};
    t.rows << band << head << group << data << footer;
    const QStringList lines = GridExport::toFramedText(t).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 7);
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(u'|') && line.endsWith(u'|')) << line.toStdString();
        EXPECT_EQ(line.size(), lines.first().size()) << line.toStdString();
    }
    // the column bars of the header, data and footer rows stand at the same places
    auto bars = [](const QString &line) {
        QList<int> at;
        for (int i = 0; i < line.size(); ++i)
            if (line.at(i) == u'|' || line.at(i) == u'+')
                at << i;
        return at;
    };
    const int header = int(lines.indexOf(lines.filter(QStringLiteral("Город |")).value(0)));
    ASSERT_GE(header, 0);
    EXPECT_EQ(bars(lines.at(header)), bars(lines.filter(QStringLiteral("Минск |")).value(0)));
    EXPECT_EQ(bars(lines.at(header)), bars(lines.last()));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("1,234.5 |")));
}

} // namespace
