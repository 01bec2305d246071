// Tests of the rates-page formatter, the base formatter and the string builder.
#include <rateconv/html/base_formatter.h>
#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/html_nbrb.h>
#include <rateconv/html/html_parser.h>
#include <rateconv/html/string_builder.h>

#include <testing/zelmar_test.h>

#include "case_name.h"

namespace {

// Runs small HTML pages through the parser and the rates formatter and compares the complete text,
// so that one blank too many fails a test. Most cases wrap their rows in a common page with the
// date phrase and a marked table, and expect the header followed by one fixed-width line per
// currency. The last tests take the field fitting, the base formatter and the string builder on
// their own.
const QDate kDate(2004, 11, 18);
const QString kPhrase = QStringLiteral("Официальные курсы иностранных валют на 18.11.2004");
const QString kHeader = QStringLiteral("\r\nКурсы валют, установленные Нацбанком РБ.\r\n"
                                       "c 18 Ноября 2004 года\r\n"
                                       "  Шкала       Название валюты         Код   Официальн\r\n");
// The columns are 6 for the scale, 30 for the name, 3 for the code and 11 for the rate, 50 in all.
// Scale and rate stand at the right of their columns, the name at the left.
const QString kUsdLine = QStringLiteral("     1Доллар США                    840    2160,00\r\n");

QString format(const QString &html, const QDate &date = kDate)
{
    const auto document = THtmlParser().ParseText(html);
    return THtmlNbrb(date).FormatDocument(document.get());
}

// A page with the date phrase before a rates table holding the given rows.
QString page(const QString &rows, const QString &phrase = kPhrase)
{
    // The table's first row has three cells like a currency row, yet no expected text holds a line
    // for it, so each test using this page also checks that the title row is left out.
    return QStringLiteral("<html><body><h3>") + phrase
        + QStringLiteral("</h3><table class=stexttbl>"
                         "<tr><td>Код</td><td>Шкала Название</td><td>Курс</td></tr>")
        + rows + QStringLiteral("</table></body></html>");
}

const QString kUsdRow = QStringLiteral("<tr><td>840</td><td>1 Доллар США</td><td>2160,00</td></tr>");

TEST(RateconvHtmlNbrb, HeaderAndOneLinePerCurrency)
{
    const QString text = format(page(kUsdRow
        + QStringLiteral("<tr><td>978</td><td>1 Евро</td><td>2798,00</td></tr>")));
    EXPECT_EQ(text, kHeader + kUsdLine
            + QStringLiteral("     1Евро                          978    2798,00\r\n"));
    EXPECT_EQ(kUsdLine.size(), 52); // 50 characters and the line break
}

TEST(RateconvHtmlNbrb, PageForAnotherDateFails)
{
    // The phrase says the 18th while the formatter is asked for the 19th. The message is compared
    // whole, its trailing blank included.
    try {
        format(page(kUsdRow), QDate(2004, 11, 19));
        FAIL() << "no error";
    } catch (const ERateconvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Курсы валют на 19 Ноября 2004 отсутствуют "));
    }
}

TEST(RateconvHtmlNbrb, PhraseNotAtTheStartOfItsTextIsReadAsItStands)
{
    // Characters 40 to 49 then hold "валют на 1", which is no date.
    EXPECT_THROW(format(page(kUsdRow, QStringLiteral("Сегодня: ") + kPhrase)), ERateconvError);
}

TEST(RateconvHtmlNbrb, MissingPartsOfThePage)
{
    // Header and rows are independent: neither gives an empty text, which the program reports as a
    // bad file; a table without the phrase gives bare lines; and each phrase found gives a header
    // of its own.
    EXPECT_EQ(format(QStringLiteral("<html><body><p>Нет курсов</p></body></html>")), QString());
    EXPECT_EQ(format(page(kUsdRow, QStringLiteral("Курсы"))), kUsdLine);
    EXPECT_EQ(format(QStringLiteral("<p>") + kPhrase), kHeader);
    EXPECT_EQ(format(QStringLiteral("<p>") + kPhrase + QStringLiteral("<p>") + kPhrase),
        kHeader + kHeader);
}

TEST(RateconvHtmlNbrb, WhereTheMarkMayStand)
{
    // The row and its table are left open on purpose, so the cases that use it also show that
    // missing end tags do not lose the line.
    const QString rows = QStringLiteral("<tr><td>840</td><td>1 Доллар США</td><td>2160,00</td>");
    // On a div the mark is ignored; its letter case counts; the attribute's name does not.
    EXPECT_EQ(format(QStringLiteral("<div class=stexttbl><table><tr><td>840</td><td>1 Доллар США</td>"
                                    "<td>2160,00</td></table></div>")),
        QString());
    EXPECT_EQ(format(QStringLiteral("<table class=STEXTTBL>") + rows), QString());
    EXPECT_EQ(format(QStringLiteral("<table id=\"stexttbl\">") + rows), kUsdLine);
    EXPECT_EQ(format(QStringLiteral("<table class=\"stext&#116;bl\">") + rows), kUsdLine);
}

TEST(RateconvHtmlNbrb, PhraseInsideTheTableComesFirst)
{
    const QString html = QStringLiteral("<table class=stexttbl><tr><td colspan=3>") + kPhrase
        + QStringLiteral("</td></tr>") + kUsdRow + QStringLiteral("</table>");
    // The output follows the order of the page. The phrase's own row has a single cell and so adds
    // no currency line.
    EXPECT_EQ(format(html), kHeader + kUsdLine);
    // After the table's end it comes last.
    EXPECT_EQ(format(QStringLiteral("<table class=stexttbl>") + kUsdRow
                  + QStringLiteral("</table><p>") + kPhrase),
        kUsdLine + kHeader);
}

// One table row and the line expected from it, without its line break. The title also becomes the
// test's name with blanks and punctuation dropped, so two titles must differ in their letters or
// digits.
struct RowCase
{
    const char *title;
    const char16_t *row;
    const char16_t *line; // empty when the row is skipped
};

// Makes googletest print the title of a failed case instead of the raw bytes of the structure.
void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.title;
}

class RateconvHtmlNbrbRows : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(RateconvHtmlNbrbRows, Line)
{
    const RowCase &c = GetParam();
    const QString line = QString::fromUtf16(c.line);
    // A skipped row leaves the header alone; otherwise the line break missing from the table is
    // added here.
    EXPECT_EQ(format(page(QString::fromUtf16(c.row))),
        kHeader + (line.isEmpty() ? QString() : line + QStringLiteral("\r\n")))
        << c.title;
}

// The first blank of the middle cell parts the scale from the name. A wrong number of cells or
// header cells drops the row, while a cell whose content is not one plain text only leaves its own
// field blank.
const RowCase kRowCases[] = {
    {"four cells", u"<tr><td>840</td><td>1 Доллар США</td><td>2160,00</td><td>x</td></tr>", u""},
    {"header cells", u"<tr><th>840</th><th>1 Доллар США</th><th>2160,00</th></tr>", u""},
    {"a cell holding one element",
        u"<tr><td><b>840</b></td><td>1 Доллар США</td><td>2160,00</td></tr>",
        u"     1Доллар США                           2160,00"},
    {"a rate with a character reference",
        u"<tr><td>840</td><td>1 Доллар США</td><td>2&#160;160,00</td></tr>",
        u"     1Доллар США                    840           "},
    {"a rate with a plain non-breaking space",
        u"<tr><td>840</td><td>1 Доллар США</td><td>2\u00A0160,00</td></tr>",
        u"     1Доллар США                    840    2160,00"},
    {"a long name and a long rate are cut",
        u"<tr><td>960</td><td>1 СДР (Специальные права заимствования)</td><td>3301,1234567</td></tr>",
        u"     1СДР (Специальные права заимств9603301,123456"},
    {"a name without a blank has no scale",
        u"<tr><td>643</td><td>Рубль</td><td>77,10</td></tr>",
        u"      Рубль                         643      77,10"},
    {"blanks and control characters are trimmed",
        u"<tr><td> 840\r\n</td><td>100  Иен\t</td><td>\n18,50 </td></tr>",
        u"   100Иен                           840      18,50"},
    {"an empty cell", u"<tr><td></td><td></td><td></td></tr>",
        u"                                                  "},
};

INSTANTIATE_TEST_SUITE_P(Rows, RateconvHtmlNbrbRows, ::testing::ValuesIn(kRowCases), TitleName());

TEST(RateconvHtmlNbrb, FitField)
{
    // The arguments are the text, the width and whether to align right. A text too long loses its
    // end even when aligned right, so 12345 in 3 places gives 123. The non-breaking space is not
    // trimmed: it counts as a character, and one blank fills the width of 3.
    EXPECT_EQ(THtmlNbrb::FitField(QStringLiteral("1"), 6, true), QStringLiteral("     1"));
    EXPECT_EQ(THtmlNbrb::FitField(QStringLiteral(" ab "), 4, false), QStringLiteral("ab  "));
    EXPECT_EQ(THtmlNbrb::FitField(QStringLiteral("12345"), 3, true), QStringLiteral("123"));
    EXPECT_EQ(THtmlNbrb::FitField(QString::fromUtf16(u"\u00A0x"), 3, true), QString::fromUtf16(u" \u00A0x"));
}

TEST(RateconvBaseFormatter, EmitsTextReferencesAndCommentsByFilter)
{
    const auto document = THtmlParser().ParseText(
        QStringLiteral("<p title=t>a&amp;b<!--c--><![CDATA[d]]></p>"));
    // The default filter lets out text, references and comments but neither the tags, the
    // attribute nor the CDATA section. With fbText alone the reference and the comment go too,
    // leaving ab.
    TBaseFormatter formatter;
    EXPECT_EQ(formatter.FormatDocument(document.get()), QStringLiteral("a&amp;b<!--c-->"));
    formatter.SetFilter(TBaseFormatter::fbText);
    EXPECT_EQ(formatter.FormatDocument(document.get()), QStringLiteral("ab"));
    EXPECT_EQ(formatter.FormatDocument(nullptr), QString());
}

TEST(RateconvStringBuilder, GrowsByDoubling)
{
    // Append returns the number of characters added. From 4, the 8 characters of the first two
    // calls double the capacity once and fill it exactly; 20 more make 28, which takes two
    // doublings, through 16 to 32.
    TStringBuilder builder(4);
    EXPECT_EQ(builder.Append(QStringLiteral("abc")), 3);
    EXPECT_EQ(builder.Append(QStringLiteral("defgh")), 5);
    EXPECT_EQ(builder.Capacity(), 8);
    EXPECT_EQ(builder.Append(QString(20, u'x')), 20);
    EXPECT_EQ(builder.Capacity(), 32);
    EXPECT_EQ(builder.GetText(), QStringLiteral("abcdefgh") + QString(20, u'x'));
    EXPECT_EQ(TStringBuilder().Capacity(), 65530);
}

} // namespace
