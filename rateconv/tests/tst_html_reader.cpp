// Tests of the HTML reader: the token stream of well-formed and malformed input.
#include <rateconv/html/html_reader.h>

#include <testing/zelmar_test.h>

#include "case_name.h"

namespace {

// The tokens of a text, one word each: <name start, > start-tag end (/> when empty),
// @name attribute start, @ attribute end, "text", &name;, </name>, <!--c-->, [c], !doctype.
QString tokensOf(const QString &html)
{
    // Tokens are gathered through the callbacks, not from ReadNext's return value. Each callback
    // reads the reader while its token is current and appends one word, so the order of the words
    // is the order of the calls.
    THtmlReader reader;
    QStringList tokens;
    reader.OnElementStart = [&](THtmlReader &r) { tokens << u'<' + r.QualifiedName(); };
    reader.OnStartTagEnd = [&](THtmlReader &r) {
        // Whether the element is empty is asked at the end of the start tag, because the slash
        // comes after the name and attributes: "<br />" gives "<br" first and "/>" second.
        tokens << (r.IsEmptyElement() ? QStringLiteral("/>") : QStringLiteral(">"));
    };
    reader.OnAttributeStart = [&](THtmlReader &r) { tokens << u'@' + r.QualifiedName(); };
    // The closing mark shows where a value stops. Without it "nowrap class=z" could not be told
    // from one attribute nested in another.
    reader.OnAttributeEnd = [&](THtmlReader &) { tokens << QStringLiteral("@"); };
    reader.OnText = [&](THtmlReader &r) { tokens << u'"' + r.Value() + u'"'; };
    reader.OnEntityReference = [&](THtmlReader &r) { tokens << u'&' + r.QualifiedName() + u';'; };
    reader.OnEndTag = [&](THtmlReader &r) { tokens << QStringLiteral("</") + r.QualifiedName() + u'>'; };
    reader.OnComment = [&](THtmlReader &r) { tokens << QStringLiteral("<!--") + r.Value() + QStringLiteral("-->"); };
    reader.OnCDataSection = [&](THtmlReader &r) { tokens << u'[' + r.Value() + u']'; };
    // The three-argument form of arg replaces the places in one pass, so a percent sign with a
    // digit inside an identifier would not be taken for a place.
    reader.OnDocumentType = [&](THtmlReader &r) {
        tokens << QStringLiteral("!%1|%2|%3").arg(r.QualifiedName(), r.PublicID(), r.SystemID());
    };
    reader.SetHtmlText(html);
    // The guard ends the loop after 100000 tokens, so a reader that stops advancing fails the
    // comparison instead of hanging the test run.
    int guard = 0;
    while (reader.ReadNext() && ++guard < 100000) {
    }
    return tokens.join(u' ');
}

// One row of the table: the input and the words tokensOf must make of it. The texts are UTF-16
// literals, which QString::fromUtf16 takes up to the closing zero.
struct ReaderCase
{
    const char *title;
    const char16_t *html;
    const char16_t *tokens;
};

// GoogleTest finds this overload by the argument's namespace, so it has to stay beside ReaderCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ReaderCase &c, std::ostream *os)
{
    *os << c.title;
}

class RateconvHtmlReaderCases : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(RateconvHtmlReaderCases, Tokens)
{
    const ReaderCase &c = GetParam();
    EXPECT_EQ(tokensOf(QString::fromUtf16(c.html)), QString::fromUtf16(c.tokens)) << c.title;
}

// A "<" or "&" that opens nothing comes out as the reference lt or amp, and reading goes on with
// the next character as text: "AT&T" gives "AT", &amp; and "T". Numeric references become text at
// once, 65 and hexadecimal 41 both being "A", while 65536 is one more than a single UTF-16 unit
// holds and so stays as written. Names are expected in lower case, values unchanged.
const ReaderCase kReaderCases[] = {
    {"text and tags", u"<p>Курс <b>USD</b></p>", u"<p > \"Курс \" <b > \"USD\" </b> </p>"},
    {"blanks are kept", u"<td> \r\n </td>", u"<td > \" \r\n \" </td>"},
    {"less-than before a blank", u"a < b", u"\"a \" &lt; \" b\""},
    {"less-than at the end", u"a<", u"\"a\" &lt;"},
    {"less-than before the last character", u"<a", u"&lt; \"a\""},
    {"ampersand without reference", u"AT&T", u"\"AT\" &amp; \"T\""},
    {"named reference without semicolon", u"x&nbsp y", u"\"x\" &amp; \"nbsp y\""},
    {"named reference", u"x&nbsp;y", u"\"x\" &nbsp; \"y\""},
    {"decimal reference", u"&#65;", u"\"A\""},
    {"hexadecimal reference", u"&#x41;&#X41;", u"\"A\" \"A\""},
    {"reference too large", u"&#65536;", u"&amp; \"#65536;\""},
    {"capitals and unquoted value", u"<TD Class=x>",
        u"<td @class \"x\" @ >"},
    {"quoted values and references", u"<a title='a&amp;b' href=\"x\">",
        u"<a @title \"a\" &amp; \"b\" @ @href \"x\" @ >"},
    {"empty quoted value", u"<td class=\"\">", u"<td @class @ >"},
    {"attribute without value", u"<td nowrap class=z>", u"<td @nowrap @ @class \"z\" @ >"},
    {"unquoted value keeps later ampersands", u"<a href=a&b>", u"<a @href \"a&b\" @ >"},
    {"unquoted value starting with a slash", u"<a href=/x>", u"<a @href @ />"},
    {"empty element", u"<br/><br />", u"<br /> <br />"},
    {"script content is read as markup", u"<script>if (a<b) x();</script>",
        u"<script > \"if (a\" <b) @x();< @ />"},
    {"end of input inside a start tag", u"<td class", u"<td @class"},
    {"end tag ignores its rest", u"</TD junk>", u"</td>"},
    {"unterminated end tag", u"</td", u"&lt; \"/td\""},
    {"comment", u"<!-- a -- b -->x", u"<!-- a -- b --> \"x\""},
    {"unterminated comment", u"<!-- a", u"&lt; \"!-- a\""},
    {"CDATA section", u"<![CDATA[<b>]]>", u"[<b>]"},
    {"unknown declaration", u"<!x>", u"&lt; \"!x>\""},
    {"processing instruction as element", u"<?xml version=1?>",
        u"<?xml @version \"1?\" @ >"},
    {"document type with identifiers",
        u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://w/s.dtd\"><p>",
        u"!HTML|-//W3C//DTD HTML 4.01//EN|http://w/s.dtd <p >"},
    {"document type without identifiers swallows tags",
        u"<!doctype html><p>x</p><b>",
        u"!html|<p| <b >"},
    {"unclosed quoted value runs to the end", u"<a b=\"x<c>", u"<a @b \"x<c>\""},
};

// Makes one test of each row. ValuesIn copies the rows, and the pointers in them stay good because
// string literals live as long as the program.
INSTANTIATE_TEST_SUITE_P(Reader, RateconvHtmlReaderCases, ::testing::ValuesIn(kReaderCases), TitleName());

TEST(RateconvHtmlReader, ReadNextIsFalseOnlyPastTheEnd)
{
    THtmlReader reader;
    reader.SetHtmlText(QStringLiteral("x"));
    // No callback is set here, so this also shows that the reader can be driven by ReadNext and
    // NodeType alone.
    EXPECT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.NodeType(), THtmlReader::ttText);
    EXPECT_FALSE(reader.ReadNext());
    EXPECT_EQ(reader.NodeType(), THtmlReader::ttNone);
    // The same reader takes a second text after reaching its end. An empty text has no token, so
    // the first call is already false.
    reader.SetHtmlText(QString());
    EXPECT_FALSE(reader.ReadNext());
}

TEST(RateconvHtmlReader, NamesSplitAtTheFirstColon)
{
    // The two parts are copied inside the callback, while the element start is the current token.
    THtmlReader reader;
    QString prefix, local;
    reader.OnElementStart = [&](THtmlReader &r) {
        prefix = r.Prefix();
        local = r.LocalName();
    };
    reader.SetHtmlText(QStringLiteral("<o:p:q>"));
    // One step is enough, as the element start is the first token of this text.
    reader.ReadNext();
    EXPECT_EQ(prefix, QStringLiteral("o"));
    EXPECT_EQ(local, QStringLiteral("p:q"));
}

// The expected text is put together with QChar(0) because fromUtf16 without a length would stop at
// a zero inside the literal.
TEST(RateconvHtmlReader, EmptyReferencesAreReadAsWritten)
{
    // "&#;" is the character 0; "&;" an entity reference with no name.
    EXPECT_EQ(tokensOf(QStringLiteral("&#;")), QString::fromUtf16(u"\"") + QChar(0) + u'"');
    EXPECT_EQ(tokensOf(QStringLiteral("&;")), QStringLiteral("&;"));
}

} // namespace
