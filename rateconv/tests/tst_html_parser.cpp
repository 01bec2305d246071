// Tests of the document tree and the tree builder, malformed pages included.
#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/html_entities.h>
#include <rateconv/html/html_parser.h>
#include <rateconv/html/html_tags.h>

#include <testing/zelmar_test.h>

#include "case_name.h"

#include <QElapsedTimer>

namespace {

// A node and its subtree in one line: name[attr=value](children), 'text', &ref;, <!--c-->.
QString dump(const TNode *node)
{
    // Kinds of node that are written without children return at once, each with its own marks, so
    // that a text, a reference and a CDATA section with the same content still look different in a
    // failed comparison.
    switch (node->nodeType()) {
    case TEXT_NODE:
        return u'\'' + node->nodeValue() + u'\'';
    case ENTITY_REFERENCE_NODE:
        return u'&' + node->nodeName() + u';';
    case COMMENT_NODE:
        return QStringLiteral("<!--") + node->nodeValue() + QStringLiteral("-->");
    case CDATA_SECTION_NODE:
        return QStringLiteral("[") + node->nodeValue() + QStringLiteral("]");
    default:
        break;
    }
    QString text = node->nodeType() == DOCUMENT_NODE ? QString() : node->nodeName();
    // Nodes without attributes may have no map at all, hence the null check. The attributes appear
    // in the order of the map.
    if (const TNamedNodeMap *attributes = node->attributes()) {
        for (int i = 0; i < attributes->length(); ++i) {
            const TNode *attr = attributes->item(i);
            text += u'[' + attr->nodeName() + u'=' + attr->nodeValue() + u']';
        }
    }
    QStringList children;
    for (int i = 0; i < node->childNodes()->length(); ++i)
        children << dump(node->childNodes()->item(i));
    // The document has no name to put before brackets, so its children stand side by side, as in
    // b,'x'. An element without children gets no brackets, as in br.
    if (node->nodeType() == DOCUMENT_NODE)
        return children.join(u',');
    if (!children.isEmpty())
        text += u'(' + children.join(u',') + u')';
    return text;
}

QString treeOf(const QString &html)
{
    // The tree lives only until the return; the result is a text of its own and keeps no pointer
    // into it.
    THtmlParser parser;
    const std::unique_ptr<TDocument> document = parser.ParseText(html);
    return dump(document.get());
}

// A page and the dump expected of its tree. The title is turned into the test's name, so it must
// stay unique once blanks and punctuation are dropped.
struct TreeCase
{
    const char *title;
    const char16_t *html;
    const char16_t *tree;
};

// Shows the title in googletest's output in place of the structure's bytes.
void PrintTo(const TreeCase &c, std::ostream *os)
{
    *os << c.title;
}

class RateconvHtmlTreeCases : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(RateconvHtmlTreeCases, Tree)
{
    const TreeCase &c = GetParam();
    EXPECT_EQ(treeOf(QString::fromUtf16(c.html)), QString::fromUtf16(c.tree)) << c.title;
}

// Pages that open with a paragraph, list, division or table get html and body made around them,
// while a leading b or a becomes the document element itself, and its body appears only once a
// child needs one: <b><tr> gives b(body(tr)). Where a case stops the build, what was built before
// the stop is kept. Text cut by an ignored end tag stays in two nodes, as in 'a','b'.
const TreeCase kTreeCases[] = {
    {"a table without end tags",
        u"<html><body><table><tr><td>1<td>2<tr><td>3</table></body></html>",
        u"html(body(table(tr(td('1'),td('2')),tr(td('3')))))"},
    {"the same table with end tags",
        u"<html><body><table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table></body></html>",
        u"html(body(table(tr(td('1'),td('2')),tr(td('3')))))"},
    {"a second paragraph closes the first", u"<p>a<p>b", u"html(body(p('a'),p('b')))"},
    {"a block inside a paragraph goes after it", u"<html><body><p>a<div>b</div>",
        u"html(body(p('a'),div('b')))"},
    {"a body as document element gets a body of its own", u"<body><p>a",
        u"body(body(p('a')))"},
    {"a paragraph inside a cell stays there", u"<table><tr><td><p>a<p>b</table>",
        u"html(body(table(tr(td(p('a'),p('b'))))))"},
    {"a cell outside any row lands in the body", u"<html><body><table><td>x</td></table>",
        u"html(body(table,td('x')))"},
    {"a row without a table lands in the body", u"<b><tr>", u"b(body(tr))"},
    {"list items close each other", u"<ul><li>a<li>b</ul>", u"html(body(ul(li('a'),li('b'))))"},
    {"an end tag without an open element is ignored", u"<p>a</span>b</p>",
        u"html(body(p('a','b')))"},
    {"an end tag closes everything below its element", u"<div><b><i>x</div>y",
        u"html(body(div(b(i('x'))),'y'))"},
    {"an attribute given twice keeps the later value", u"<p class=a class=\"b\">",
        u"html(body(p[class=b]))"},
    {"capital names are lower-cased", u"<TABLE CLASS=stexttbl><TR><TD>1</TABLE>",
        u"html(body(table[class=stexttbl](tr(td('1')))))"},
    {"text and comment before the document element stay with the document",
        u"hi<!--c--><html><body>x", u"'hi',<!--c-->,html(body('x'))"},
    {"attribute values resolve entity references", u"<a t='x&amp;y&bogus;z'>",
        u"a[t=x&y z]"},
    {"empty elements take no children", u"<p>a<br>b<img src=x>c", u"html(body(p('a',br,'b',img[src=x],'c')))"},
    {"a slash marks any element empty", u"<b/>x", u"b,'x'"},
    {"an inline element after the document element stops the build",
        u"<html><body>a</body></html><span>b", u"html(body('a'))"},
    {"an entity reference at the document level stops the build", u"&nbsp;<p>", u""},
    {"a truncated start tag keeps the element", u"<html><body><table class=\"stex",
        u"html(body(table[class=stex]))"},
    {"stray less-than signs become references", u"<p>1 < 2 <3", u"html(body(p('1 ',&lt;,' 2 ',&lt;,'3')))"},
    {"tr closes the open row and its cells", u"<table><tr><td><b>x<tr><td>y",
        u"html(body(table(tr(td(b('x'))),tr(td('y')))))"},
};

INSTANTIATE_TEST_SUITE_P(Builder, RateconvHtmlTreeCases, ::testing::ValuesIn(kTreeCases), TitleName());

TEST(RateconvHtmlParser, DocumentTypeIsKeptApart)
{
    THtmlParser parser;
    const auto document = parser.ParseText(QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><!DOCTYPE x SYSTEM \"y\"><html>"));
    // The second declaration takes the place of the first, and the document element is still built
    // after both.
    ASSERT_NE(document->doctype(), nullptr);
    EXPECT_EQ(document->doctype()->nodeName(), QStringLiteral("x"));
    EXPECT_EQ(document->doctype()->publicId(), QStringLiteral("y"));
    EXPECT_EQ(document->documentElement()->nodeName(), QStringLiteral("html"));
}

TEST(RateconvHtmlParser, DeepNestingEndsInATreeQuickly)
{
    // One megabyte of unclosed inline tags, and of unclosed cells and tables.
    QString nested;
    // At 3 characters a tag this makes 349526 open elements, far past the depth limit. The second
    // page repeats 15 characters 69906 times, three elements each.
    while (nested.size() < 1024 * 1024)
        nested += QStringLiteral("<b>");
    QString tables;
    while (tables.size() < 1024 * 1024)
        tables += QStringLiteral("<table><tr><td>");
    QElapsedTimer timer;
    timer.start();
    for (const QString &html : {nested, tables}) {
        THtmlParser parser;
        const auto document = parser.ParseText(html);
        ASSERT_NE(document->documentElement(), nullptr);
        int depth = 0;
        // Follows first children in a loop instead of recursion, so the count itself uses no stack
        // however deep the tree is.
        for (const TNode *node = document->documentElement(); node; node = node->firstChild())
            ++depth;
        // The tree must stop at the limit but also come close to it: a parser that gave up early
        // would pass the upper bound and fail the lower one.
        EXPECT_LE(depth, THtmlParser::MaxElementDepth);
        EXPECT_GE(depth, THtmlParser::MaxElementDepth - 3);
    }
    // The five seconds cover both pages together, including the destruction of each tree at the
    // end of its turn.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(RateconvHtmlParser, BuildsAnotherDocumentPerCall)
{
    // Both documents are alive at once, so the second call may neither reuse nor free what the
    // first returned.
    THtmlParser parser;
    const auto first = parser.ParseText(QStringLiteral("<p>a"));
    const auto second = parser.ParseText(QStringLiteral("<p>b"));
    EXPECT_EQ(dump(first.get()), QStringLiteral("html(body(p('a')))"));
    EXPECT_EQ(dump(second.get()), QStringLiteral("html(body(p('b')))"));
}

// --- the tree operations ---

class RateconvDomTree : public ::testing::Test
{
protected:
    // Owner document of the nodes the tests create. As a member of the fixture it outlives the
    // test's local pointers, so nodes never put in the tree are freed before it.
    TDocument doc;

    // Appends a new node and returns it for use without ownership. The guard frees the node if
    // appendChild throws; after success the tree owns it, so the guard lets go.
    template<typename T>
    T *add(TNode *parent, T *node)
    {
        std::unique_ptr<T> guard(node);
        parent->appendChild(node);
        return guard.release();
    }

    // Returns the code of the DomException the action raises, or 0 when it raises none. Other
    // exceptions pass through and fail the test.
    static int codeOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const DomException &e) {
            return e.code();
        }
        return 0;
    }
};

TEST_F(RateconvDomTree, InsertionRules)
{
    // The tree takes no ownership of a node it refuses, so each node meant to be refused is held
    // by a unique_ptr.
    TElement *html = add(&doc, doc.createElement(QStringLiteral("html")));
    std::unique_ptr<TElement> second(doc.createElement(QStringLiteral("p")));
    // A document takes one element only, and html is already there.
    EXPECT_EQ(codeOf([&] { doc.appendChild(second.get()); }), HIERARCHY_REQUEST_ERR);
    std::unique_ptr<TEntityReference> ref(doc.createEntityReference(QStringLiteral("nbsp")));
    EXPECT_EQ(codeOf([&] { doc.appendChild(ref.get()); }), HIERARCHY_REQUEST_ERR);
    std::unique_ptr<TCDATASection> cdata(doc.createCDATASection(QStringLiteral("x")));
    EXPECT_EQ(codeOf([&] { doc.appendChild(cdata.get()); }), HIERARCHY_REQUEST_ERR);
    // An element may go neither into itself nor, as checked below with body and html, into its own
    // descendant; either would close the tree into a ring.
    EXPECT_EQ(codeOf([&] { html->appendChild(html); }), HIERARCHY_REQUEST_ERR);
    TElement *body = add(html, doc.createElement(QStringLiteral("body")));
    EXPECT_EQ(codeOf([&] { body->appendChild(html); }), HIERARCHY_REQUEST_ERR);
    std::unique_ptr<TAttr> attr(doc.createAttribute(QStringLiteral("a")));
    EXPECT_EQ(codeOf([&] { body->appendChild(attr.get()); }), HIERARCHY_REQUEST_ERR);

    // Declared before its element, so that the element is destroyed first.
    TDocument other;
    std::unique_ptr<TElement> foreign(other.createElement(QStringLiteral("x")));
    EXPECT_EQ(codeOf([&] { body->appendChild(foreign.get()); }), WRONG_DOCUMENT_ERR);
    // Here html is the parent of body and not its child, so it serves neither as the place to
    // insert before nor as a node to remove.
    EXPECT_EQ(codeOf([&] { body->insertBefore(second.get(), html); }), NOT_FOUND_ERR);
    EXPECT_EQ(codeOf([&] { body->removeChild(html); }), NOT_FOUND_ERR);
    EXPECT_EQ(codeOf([&] { html->SetNodeValue(QStringLiteral("v")); }), NO_MODIFICATION_ALLOWED_ERR);
    EXPECT_EQ(DomException(NOT_FOUND_ERR).message(),
        QStringLiteral("An attempt is made to reference a node in a context where it does not exist"));
}

TEST_F(RateconvDomTree, MovesAndRemovals)
{
    TElement *html = add(&doc, doc.createElement(QStringLiteral("html")));
    TElement *a = add(html, doc.createElement(QStringLiteral("a")));
    TElement *b = add(html, doc.createElement(QStringLiteral("b")));
    TElement *c = add(a, doc.createElement(QStringLiteral("c")));
    // Inserting a node that already has a parent moves it: c leaves a and stands before it, with
    // no removal by the caller.
    html->insertBefore(c, a); // taken out of a
    EXPECT_EQ(dump(&doc), QStringLiteral("html(c,a,b)"));
    // A node inserted before itself keeps its place. An implementation that took it out first
    // would lose the position it was to return to.
    html->insertBefore(b, b);
    EXPECT_EQ(dump(&doc), QStringLiteral("html(c,a,b)"));
    // A removed node passes to the caller, who has to delete it.
    std::unique_ptr<TNode> removed(html->removeChild(a));
    EXPECT_EQ(removed->parentNode(), nullptr);
    EXPECT_EQ(dump(&doc), QStringLiteral("html(c,b)"));
}

TEST_F(RateconvDomTree, AttributesBelongToOneElement)
{
    TElement *p = add(&doc, doc.createElement(QStringLiteral("p")));
    TAttr *first = doc.createAttribute(QStringLiteral("class"));
    first->SetNodeValue(QStringLiteral("a"));
    // Null means that no attribute of that name was there before. From here on the element owns
    // the attribute, which is why the raw pointer is not deleted.
    EXPECT_EQ(p->setAttributeNode(first), nullptr);
    EXPECT_EQ(first->ownerElement(), p);
    // An attribute knows its element through ownerElement() and is no child of it, so it has no
    // parent.
    EXPECT_EQ(first->parentNode(), nullptr);
    EXPECT_EQ(codeOf([&] { p->setAttributeNode(first); }), INUSE_ATTRIBUTE_ERR);
    std::unique_ptr<TAttr> second(doc.createAttribute(QStringLiteral("class")));
    second->SetNodeValue(QStringLiteral("b"));
    // Setting an attribute of the same name swaps the two: the element takes over the second, and
    // the first comes back without an owner, for the caller to free.
    std::unique_ptr<TAttr> replaced(p->setAttributeNode(second.release()));
    EXPECT_EQ(replaced.get(), first);
    EXPECT_EQ(replaced->ownerElement(), nullptr);
    EXPECT_EQ(p->getAttribute(QStringLiteral("class")), QStringLiteral("b"));
}

TEST_F(RateconvDomTree, LiveSearchFollowsTheTree)
{
    TElement *html = add(&doc, doc.createElement(QStringLiteral("html")));
    TElement *t = add(html, doc.createElement(QStringLiteral("tr")));
    add(t, doc.createElement(QStringLiteral("tr")));
    // Both lists are made once and asked again after each change of the tree; a list that kept its
    // first result would still report 2 after the third row is added.
    const auto rows = doc.getElementsByTagName(QStringLiteral("tr"));
    const auto all = html->getElementsByTagName(QStringLiteral("*"));
    EXPECT_EQ(rows->length(), 2);
    EXPECT_EQ(all->length(), 2); // the root itself is not counted
    add(html, doc.createElement(QStringLiteral("tr")));
    EXPECT_EQ(rows->length(), 3);
    // Items come in document order, the outer row before the one inside it, and an index past the
    // end gives null.
    EXPECT_EQ(rows->item(0), t);
    EXPECT_EQ(rows->item(3), nullptr);
    // The nested row goes with its parent, so of three rows only the one added last remains.
    delete html->removeChild(t);
    EXPECT_EQ(rows->length(), 1);
}

TEST_F(RateconvDomTree, SearchOutlivingItsDocumentIsEmpty)
{
    // Declared outside the block so that the list outlives the document it searches.
    std::unique_ptr<TSearchNodeList> rows;
    {
        TDocument local;
        add(&local, local.createElement(QStringLiteral("tr")));
        rows = local.getElementsByTagName(QStringLiteral("tr"));
        EXPECT_EQ(rows->length(), 1);
        // Changes the tree after the last count, so the list holds an outdated result when the
        // document dies. It must then report 0, neither repeating its old 1 nor walking the freed
        // tree.
        add(local.documentElement(), local.createElement(QStringLiteral("tr")));
    }
    EXPECT_EQ(rows->length(), 0);
}

TEST_F(RateconvDomTree, DocumentFromImplementation)
{
    TDocumentType *type = DomImplementation::createDocumentType(QStringLiteral("html"),
        QStringLiteral("p"), QStringLiteral("s"));
    // The new document takes over the type, so the test does not delete it. The qualified name is
    // split at the colon into the prefix h and the local name html.
    const auto made = DomImplementation::createDocument(QStringLiteral("urn:x"),
        QStringLiteral("h:html"), type);
    EXPECT_EQ(made->doctype(), type);
    EXPECT_EQ(made->documentElement()->prefix(), QStringLiteral("h"));
    EXPECT_EQ(made->documentElement()->localName(), QStringLiteral("html"));
    EXPECT_EQ(made->documentElement()->namespaceURI(), QStringLiteral("urn:x"));
    // The type already belongs to the first document, so a second one may not take it.
    EXPECT_EQ(codeOf([&] { DomImplementation::createDocument(QString(), QString(), type); }),
        WRONG_DOCUMENT_ERR);
}

TEST(RateconvHtmlTables, EntitiesAndTags)
{
    EXPECT_EQ(TEntList::Count(), 252);
    // Names are case-sensitive: Alpha and alpha are different letters, and NBSP is unknown. An
    // unknown name gives a blank, which is why x&amp;y&bogus;z in an attribute reads as x&y z.
    EXPECT_EQ(TEntList::Find(u"nbsp"), QChar(0xA0));
    EXPECT_EQ(TEntList::Find(u"Alpha"), QChar(0x391));
    EXPECT_EQ(TEntList::Find(u"alpha"), QChar(0x3B1));
    EXPECT_EQ(TEntList::Find(u"euro"), QChar(0x20AC));
    EXPECT_EQ(TEntList::Find(u"NBSP"), QChar(u' '));
    EXPECT_EQ(TEntList::Find(u"apos"), QChar(u' '));
    EXPECT_EQ(THtmlTagList::Count(), 91);
    // Tags are numbered from 1 up to the count, so 0 is free to mean not found. The lookup does
    // not fold case, so a name has to be lower-cased before it is looked up.
    EXPECT_EQ(THtmlTagList::Find(u"a").number, 1);
    EXPECT_EQ(THtmlTagList::Find(u"frame").number, 33);
    EXPECT_EQ(THtmlTagList::Find(u"var").number, 91);
    EXPECT_EQ(THtmlTagList::Find(u"TABLE").number, 0);
    EXPECT_EQ(THtmlTagList::Find(u"").number, 0);
}

} // namespace
