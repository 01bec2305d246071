// Tests of the XML helper routines: building, looking up, reading numbers and parsing.
#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <testing/zelmar_test.h>

#include <QLocale>
#include <string>

namespace {

// Exercises the Xml helpers on libxml2 trees: building, lookup by path, attributes, namespaces,
// numbers, parse errors and files. An XmlDocumentPtr owns its tree; the node pointers that rootOf
// and the helpers return are borrowed and hold only while that document lives. Tests that change a
// tree mostly compare it as text through body(), which drops this declaration. The number tests
// also depend on the default locale and the decimal separator, both shared by the whole process,
// so DefaultLocale sets them for one scope.
const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// The default QLocale for the lifetime of the object, the decimal separator following it.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale)
    {
        // A null character removes a separator set earlier; otherwise it would override the locale
        // chosen here.
        fwSetDecimalSeparator(QChar());
        QLocale::setDefault(locale);
    }
    // Puts back the locale only. A test that sets a separator of its own has to clear it itself.
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale copies the default of that moment. Members are initialised
    // before the constructor body, so this holds the old locale before the body replaces it.
    QLocale m_saved;
};

XmlDocumentPtr load(const char *text)
{
    return XmlLoadFromText(QByteArray(text));
}

// Gives null for a document without a root element.
xmlNodePtr rootOf(const XmlDocumentPtr &doc)
{
    return xmlDocGetRootElement(doc.get());
}

// The document without its declaration line.
QByteArray body(const XmlDocumentPtr &doc)
{
    QByteArray text = XmlSaveToText(doc.get());
    // Cut off only if it is there, so a missing or different declaration shows up in the
    // comparison instead of being hidden.
    if (text.startsWith(kDeclaration))
        text.remove(0, kDeclaration.size());
    return text.trimmed();
}

TEST(Xml, NewDocumentHoldsTheDeclaration)
{
    const XmlDocumentPtr empty = XmlNewDocument();
    // Without a root name the document stays empty, yet it still saves its declaration.
    EXPECT_EQ(empty->children, nullptr);
    EXPECT_EQ(XmlSaveToText(empty.get()), kDeclaration);

    const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("Билеты"));
    EXPECT_EQ(XmlSaveToText(doc.get()), kDeclaration + QByteArrayLiteral("<Билеты/>\n"));
    // A document takes one root element, so a second one raises.
    EXPECT_THROW(XmlAddChild(XmlDocumentNode(doc.get()), QStringLiteral("Second")), EFWError);
}

TEST(Xml, FindOrAddReturnsTheSameElement)
{
    const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("r"));
    xmlNodePtr root = rootOf(doc);
    xmlNodePtr first = XmlFindOrAddChild(root, QStringLiteral("item"));
    ASSERT_NE(first, nullptr);
    // Compares pointers: the second call must find the existing node, not add an equal one.
    EXPECT_EQ(XmlFindOrAddChild(root, QStringLiteral("item")), first);
    EXPECT_EQ(XmlFindOrAddChildElement(root, QStringLiteral("item")), first);
    xmlNodePtr inner = XmlAddChild(first, QStringLiteral("inner"));
    // A path of several steps works as long as it finds something; only a single name can be
    // added.
    EXPECT_EQ(XmlFindOrAddChild(root, QStringLiteral("item/inner")), inner);
    EXPECT_EQ(body(doc), QByteArray("<r><item><inner/></item></r>"));

    // A null parent gives null instead of raising, so such calls can be nested.
    EXPECT_EQ(XmlFindOrAddChild(nullptr, QStringLiteral("item")), nullptr);
    EXPECT_EQ(XmlAddChild(nullptr, QStringLiteral("item")), nullptr);
    EXPECT_EQ(XmlAppendText(nullptr, QStringLiteral("x")), nullptr);
    // A path that selects nothing cannot become an element name.
    EXPECT_THROW(XmlFindOrAddChild(root, QStringLiteral("item/missing")), EFWError);
    // Neither a valid path nor a valid element name. The name below fails because it starts with a
    // digit.
    EXPECT_THROW(XmlFindOrAddChild(root, QStringLiteral("a[")), EFWError);
    EXPECT_THROW(XmlAddChild(root, QStringLiteral("1abc")), EFWError);
}

TEST(Xml, ChildTexts)
{
    const XmlDocumentPtr doc = load("<r><c a='1'><x/>old<y>z</y></c><d>keep</d></r>");
    xmlNodePtr root = rootOf(doc);
    // Replaces all the content of c, child elements included, but keeps the attribute a. The node
    // returned is the element that was already there.
    xmlNodePtr c = XmlSetChildText(root, QStringLiteral("c"), QStringLiteral("new & <text>"));
    EXPECT_EQ(c, xmlFirstElementChild(root));
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("c")), QStringLiteral("new & <text>"));
    // When the element does not exist it is created under the root and returned.
    EXPECT_EQ(XmlSetChildText(root, QStringLiteral("e"), QStringLiteral("added"))->parent, root);
    XmlPutChildText(root, QStringLiteral("d"), QStringLiteral("put"));
    XmlAddChildText(root, QStringLiteral("f"), QStringLiteral("Иванов"));
    XmlAppendText(XmlAddChild(root, QStringLiteral("g")), QStringLiteral("1"));
    // The markup characters are escaped only in the saved text; reading the same child above gave
    // them back plain.
    EXPECT_EQ(body(doc),
        QByteArray("<r><c a=\"1\">new &amp; "
                   "&lt;text&gt;</c><d>put</d><e>added</e><f>Иванов</f><g>1</g></r>"));

    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("missing")), QString());
    EXPECT_EQ(XmlGetChildText(nullptr, QStringLiteral("c")), QString());
    // The root itself has no attribute a, so the result is empty; the next path goes through c and
    // finds it.
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("@a")), QString());
    EXPECT_EQ(XmlGetChildText(root, QStringLiteral("c/@a")), QStringLiteral("1"));
    EXPECT_EQ(
        XmlGetChildText(XmlDocumentNode(doc.get()), QStringLiteral("r/d")), QStringLiteral("put"));
}

// The element to clear has attributes, a namespace declaration, text and children, and stands
// between two neighbours, so the test shows both what goes and what stays.
TEST(Xml, ClearNodeLeavesAnEmptyElementInPlace)
{
    const XmlDocumentPtr doc
        = load("<r><a/><c k='1' xmlns:p='urn:p' m='2'><x>t</x>t<p:y/></c><b/></r>");
    xmlNodePtr root = rootOf(doc);
    XmlClearNode(XmlFindOrAddChild(root, QStringLiteral("c")));
    EXPECT_EQ(body(doc), QByteArray("<r><a/><c/><b/></r>"));
    // Looked up again after clearing, so the checks hold whether the element was emptied or
    // replaced by a new one.
    xmlNodePtr c = XmlFindOrAddChild(root, QStringLiteral("c"));
    EXPECT_EQ(c->children, nullptr);
    EXPECT_EQ(c->properties, nullptr);
    EXPECT_EQ(XmlGetAttribute(c, QStringLiteral("k")), QString());
    EXPECT_EQ(c->prev, XmlFindOrAddChild(root, QStringLiteral("a")));
    EXPECT_EQ(c->next, XmlFindOrAddChild(root, QStringLiteral("b")));

    // A node outside any tree is left alone.
    const XmlDocumentPtr other = XmlNewDocument();
    // This node belongs to the document but has no parent and is not linked into its tree.
    xmlNodePtr loose
        = xmlNewDocNode(other.get(), nullptr, reinterpret_cast<const xmlChar *>("loose"), nullptr);
    XmlAppendText(loose, QStringLiteral("text"));
    XmlClearNode(loose);
    // Clearing left the text in place, because the node has no parent.
    EXPECT_NE(loose->children, nullptr);
    // Freeing the document would not reach an unlinked node, so it is freed here, while the
    // document still exists.
    xmlFreeNode(loose);
    XmlClearNode(nullptr);
}

TEST(Xml, Attributes)
{
    const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("r"));
    xmlNodePtr root = rootOf(doc);
    XmlSetAttribute(root, QStringLiteral("id"), QStringLiteral("1"));
    // Setting the same name again replaces the value. Its ampersand and quotes must also survive
    // the saving and loading further down.
    XmlSetAttribute(root, QStringLiteral("id"), QStringLiteral("2 & \"3\""));
    XmlSetAttribute(nullptr, QStringLiteral("id"), QStringLiteral("1"));
    EXPECT_EQ(XmlGetAttribute(root, QStringLiteral("id")), QStringLiteral("2 & \"3\""));
    EXPECT_EQ(XmlGetAttribute(root, QStringLiteral("none")), QString());
    EXPECT_EQ(XmlGetAttribute(nullptr, QStringLiteral("id")), QString());
    EXPECT_EQ(XmlGetAttribute(XmlAddChild(root, QStringLiteral("bare")), QStringLiteral("id")),
        QString());
    // A space cannot stand in an attribute name, so this raises instead of writing text that could
    // not be parsed again.
    EXPECT_THROW(XmlSetAttribute(root, QStringLiteral("a b"), QStringLiteral("1")), EFWError);

    const XmlDocumentPtr again = XmlLoadFromText(XmlSaveToText(doc.get()));
    EXPECT_EQ(XmlGetAttribute(rootOf(again), QStringLiteral("id")), QStringLiteral("2 & \"3\""));
}

TEST(Xml, NamespacedNames)
{
    const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("soap:Envelope"));
    xmlNodePtr envelope = rootOf(doc);
    // The prefix is declared only after the element that uses it was made; child names and paths
    // with soap: must work from then on.
    XmlSetAttribute(envelope, QStringLiteral("xmlns:soap"), QStringLiteral("urn:soap"));
    xmlNodePtr bodyNode = XmlAddChild(envelope, QStringLiteral("soap:Body"));
    XmlAddChildText(bodyNode, QStringLiteral("Value"), QStringLiteral("5"));
    EXPECT_EQ(body(doc),
        QByteArray(
            "<soap:Envelope "
            "xmlns:soap=\"urn:soap\"><soap:Body><Value>5</Value></soap:Body></soap:Envelope>"));
    // libxml2 keeps namespace declarations apart from ordinary attributes, yet the helper has to
    // return them by their written name.
    EXPECT_EQ(XmlGetAttribute(envelope, QStringLiteral("xmlns:soap")), QStringLiteral("urn:soap"));
    EXPECT_EQ(XmlFindOrAddChild(envelope, QStringLiteral("soap:Body")), bodyNode);
    EXPECT_EQ(XmlGetChildText(
                  XmlDocumentNode(doc.get()), QStringLiteral("soap:Envelope/soap:Body/Value")),
        QStringLiteral("5"));

    const XmlDocumentPtr parsed
        = load("<r xmlns='urn:d' xmlns:q='urn:q'><v>7</v><q:w q:a='x'>8</q:w></r>");
    // The element v is in the default namespace urn:d. A plain XPath name matches only elements
    // without a namespace, so the helper has to deal with this for unprefixed names.
    EXPECT_EQ(XmlGetChildText(rootOf(parsed), QStringLiteral("v")), QStringLiteral("7"));
    EXPECT_EQ(XmlGetChildText(rootOf(parsed), QStringLiteral("q:w")), QStringLiteral("8"));
    EXPECT_EQ(XmlGetAttribute(
                  XmlFindOrAddChild(rootOf(parsed), QStringLiteral("q:w")), QStringLiteral("q:a")),
        QStringLiteral("x"));
}

struct NumberCase
{
    const char *text;
    double expected;
};

TEST(Xml, FloatsWithEitherSeparator)
{
    // A space between digits is dropped, so "1 234,50" is 1234.5. A text with both a point and a
    // comma, such as "1.234,5", is not guessed at: it gives 0, like any other text that is no
    // number.
    const NumberCase cases[] = {
        {"1 234,50", 1234.5},
        {"1234.50", 1234.5},
        {"\n  -12,5\n", -12.5},
        {"0", 0},
        {"abc", 0},
        {"", 0},
        {"1.234,5", 0},
        {"1e3", 1000},
    };
    // One locale writes a point and the other a comma. The results must be the same in both, since
    // the text comes from a document and not from the user.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        const DefaultLocale guard(locale);
        EXPECT_EQ(fwDecimalSeparator(), locale.decimalPoint().at(0));
        for (const NumberCase &c : cases) {
            const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("r"));
            XmlAddChildText(rootOf(doc), QStringLiteral("v"), QString::fromUtf8(c.text));
            EXPECT_DOUBLE_EQ(XmlGetChildFloat(rootOf(doc), QStringLiteral("v")), c.expected)
                << c.text << " in " << locale.name().toStdString();
        }
        const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("r"));
        EXPECT_EQ(XmlGetChildFloat(rootOf(doc), QStringLiteral("missing")), 0);
        EXPECT_EQ(XmlGetChildFloat(nullptr, QStringLiteral("v")), 0);
    }
    // The program-wide setting overrides the locale.
    fwSetDecimalSeparator(u',');
    EXPECT_EQ(fwDecimalSeparator(), QChar(u','));
    // Cleared by hand, as no guard does it here; otherwise the comma would stay set for the tests
    // that follow.
    fwSetDecimalSeparator(QChar());
}

// A half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. A value too large for a
// qint64, such as 1e30, gives 0 like text that is no number.
TEST(Xml, Int64RoundsHalvesToEven)
{
    const struct
    {
        const char *text;
        qint64 expected;
    } cases[] = {
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"2,6", 3},
        {"12345678901", 12345678901LL},
        {"1e30", 0},
        {"x", 0},
    };
    const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("r"));
    for (const auto &c : cases) {
        // Replaces the text of the same element in each round, so one document serves all cases.
        XmlPutChildText(rootOf(doc), QStringLiteral("v"), QString::fromUtf8(c.text));
        EXPECT_EQ(XmlGetChildInt64(rootOf(doc), QStringLiteral("v")), c.expected) << c.text;
    }
}

TEST(Xml, MalformedTextGivesAClearError)
{
    // 100000 start tags without an end, far deeper than the parser's default limit on nesting. It
    // must end in an error and not exhaust the stack.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    // Each entity repeats the one before it ten times: a is 10 characters, b is 100, and i would
    // be 1,000,000,000. The parser has to stop the expansion with an error instead of filling
    // memory.
    const std::string laughs = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY a 'aaaaaaaaaa'>"
                               "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                               "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
                               "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
                               "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
                               "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
                               "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
                               "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>"
                               "<!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>]><l>&i;</l>";
    const QByteArray texts[] = {
        QByteArray(),
        QByteArray("not xml"),
        QByteArray("<a>"),
        QByteArray("<a></b>"),
        QByteArray("<a x='1' x='2'/>"),
        QByteArray("<a>&undefined;</a>"),
        QByteArray("<a/><b/>"),
        QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<a>\xff\xfe</a>"),
        QByteArray("\xef\xbb\xbf<a><b></a>"),
        QByteArray("<a", 2),
        QByteArray::fromStdString(nested),
        QByteArray::fromStdString(laughs),
    };
    for (const QByteArray &text : texts) {
        // Written out instead of EXPECT_THROW because the message is checked too: even for empty
        // text it must begin with the parse error and a line. Reaching the failure line means the
        // text was accepted.
        try {
            const XmlDocumentPtr doc = XmlLoadFromText(text);
            // Shortened to 60 bytes, or the deeply nested text would flood the output.
            ADD_FAILURE() << "accepted: " << text.left(60).toStdString();
        } catch (const EFWError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ошибка разбора XML, строка ")))
                << e.message().toStdString();
        }
    }
}

TEST(Xml, ExternalEntitiesAreNotRead)
{
    // The document itself has to load; only the file behind the entity must stay unread. Its text
    // would contain "root", which is looked for below.
    const XmlDocumentPtr doc
        = load("<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r><v>&e;</v></r>");
    EXPECT_FALSE(
        XmlGetChildText(rootOf(doc), QStringLiteral("v")).contains(QStringLiteral("root")));
}

TEST(Xml, FilesKeepTextAndWhiteSpace)
{
    const zelmar::testing::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("out.xml"));
    const XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("r"));
    XmlAddChildText(rootOf(doc), QStringLiteral("name"), QStringLiteral("  Пётр  "));
    XmlSaveToFile(doc.get(), path);

    const XmlDocumentPtr loaded = XmlLoadFromFile(path);
    // The spaces around the name are part of the value, so loading must not trim them.
    EXPECT_EQ(XmlGetChildText(rootOf(loaded), QStringLiteral("name")), QStringLiteral("  Пётр  "));
    EXPECT_EQ(XmlSaveToText(loaded.get()), XmlSaveToText(doc.get()));

    EXPECT_THROW(XmlLoadFromFile(folder.filePath(QStringLiteral("missing.xml"))), EFWError);
    // Saving does not create missing folders; it raises.
    EXPECT_THROW(
        XmlSaveToFile(doc.get(), folder.filePath(QStringLiteral("no/such/dir/x.xml"))), EFWError);
}

} // namespace
