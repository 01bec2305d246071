// The tree builder: turns the tokens of the HTML reader into a document tree.
#include <rateconv/html/html_parser.h>

#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/html_reader.h>
#include <rateconv/html/html_tags.h>

#include <cstring>
#include <initializer_list>

namespace {

// The comparison is exact and case-sensitive, so a tag matches only when the table spells its name
// as the lists here do.
bool tagIn(const THtmlTag &tag, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (std::strcmp(tag.name, name) == 0)
            return true;
    }
    return false;
}

// These elements take no content. startTagEnd leaves them at once, so what follows a "br" becomes
// its sibling and not its child.
bool isEmptyElement(const THtmlTag &tag)
{
    return tagIn(tag, {"area", "base", "basefont", "br", "col", "frame", "hr", "img", "input",
                          "isindex", "link", "meta", "param"});
}

// Whether the element needs a container, and whether a tag is one it accepts.
bool needsContainer(const THtmlTag &tag)
{
    // Tags outside this list, such as "a" or "span", go under the current node wherever that is.
    return tagIn(tag, {"p", "address", "blockquote", "center", "div", "dl", "fieldset", "h1",
                          "h2", "h3", "h4", "h5", "h6", "hr", "noscript", "ol", "pre", "table",
                          "ul", "li", "dd", "dt", "td", "th", "tr", "col", "colgroup", "tbody",
                          "tfoot", "thead", "option"});
}

// The first group that holds the element decides, and whatever is left is treated as a block, so
// the answer means something only for tags that needsContainer accepts. "p" is in no container
// list: a "p" that starts inside another "p" therefore ends the open one.
bool isContainerOf(const THtmlTag &element, const THtmlTag &container)
{
    if (tagIn(element, {"li"}))
        return tagIn(container, {"dir", "menu", "ol", "ul"});
    if (tagIn(element, {"dd", "dt"}))
        return tagIn(container, {"dl"});
    if (tagIn(element, {"td", "th"}))
        return tagIn(container, {"tr"});
    if (tagIn(element, {"tr"}))
        return tagIn(container, {"table", "tbody", "tfoot", "thead"});
    if (tagIn(element, {"col"}))
        return tagIn(container, {"colgroup"});
    if (tagIn(element, {"colgroup", "tbody", "tfoot", "thead"}))
        return tagIn(container, {"table"});
    if (tagIn(element, {"option"}))
        return tagIn(container, {"optgroup", "select"});
    // The block elements.
    return tagIn(container, {"address", "blockquote", "center", "div", "dl", "fieldset", "h1",
                                "h2", "h3", "h4", "h5", "h6", "hr", "li", "noscript", "ol", "pre",
                                "td", "th", "ul"});
}

// Ends the build when the page nests elements deeper than any walk may go.
class ETooDeep : public ERateconvError
{
public:
    // The base class matters: ParseText catches ERateconvError, so passing the limit stops the
    // build and keeps the tree made so far.
    ETooDeep()
        : ERateconvError(QStringLiteral("Elements nest deeper than %1 levels")
                             .arg(THtmlParser::MaxElementDepth))
    {
    }
};

// Appends a node just made, freeing it when the tree refuses it.
template<typename T>
T *appendNew(TNode *parent, T *node)
{
    // The guard lets go only after appendChild has returned; from then on the parent owns the
    // node, and a second owner would free it twice.
    std::unique_ptr<T> guard(node);
    parent->appendChild(node);
    return guard.release();
}

} // namespace

struct THtmlParser::Private
{
    THtmlReader reader;
    TDocument *document = nullptr;
    // The node that receives the next child: the document, an open element or an open attribute.
    // Each change must adjust depth with it.
    TNode *current = nullptr;
    int depth = 0; // of the current node; the document is at 0
    const THtmlTag *startTag = nullptr; // the element whose start tag is being read

    void bindHandlers();
    void elementStart(const THtmlReader &r);
    void startTagEnd(const THtmlReader &r);
    void endTag(const THtmlReader &r);
    void attributeStart(const THtmlReader &r);
    void attributeEnd();
    void moveToContainer(const THtmlTag &tag);
    void moveToBody();
    void moveUp()
    {
        // At the document there is no parent, so nothing moves and depth can't fall below 0.
        if (TNode *parent = parentOf(current)) {
            current = parent;
            --depth;
        }
    }
    static TNode *parentOf(TNode *node)
    {
        // An attribute reports no parent, so the way up from it leads through its owner element.
        if (node->nodeType() == ATTRIBUTE_NODE)
            return static_cast<TAttr *>(node)->ownerElement();
        return node->parentNode();
    }
};

void THtmlParser::Private::bindHandlers()
{
    reader.OnElementStart = [this](THtmlReader &r) { elementStart(r); };
    reader.OnStartTagEnd = [this](THtmlReader &r) { startTagEnd(r); };
    reader.OnEndTag = [this](THtmlReader &r) { endTag(r); };
    reader.OnAttributeStart = [this](THtmlReader &r) { attributeStart(r); };
    reader.OnAttributeEnd = [this](THtmlReader &) { attributeEnd(); };
    // While an attribute is open it is the current node, so this handler also fills attribute
    // values.
    reader.OnText = [this](THtmlReader &r) {
        appendNew(current, document->createTextNode(r.Value()));
    };
    reader.OnCDataSection = [this](THtmlReader &r) {
        appendNew(current, document->createCDATASection(r.Value()));
    };
    reader.OnComment = [this](THtmlReader &r) {
        appendNew(current, document->createComment(r.Value()));
    };
    reader.OnEntityReference = [this](THtmlReader &r) {
        appendNew(current, document->createEntityReference(r.QualifiedName()));
    };
    reader.OnDocumentType = [this](THtmlReader &r) {
        std::unique_ptr<TDocumentType> doctype(
            DomImplementation::createDocumentType(r.QualifiedName(), r.PublicID(), r.SystemID()));
        document->setDoctype(doctype.get());
        doctype.release();
    };
}

void THtmlParser::Private::elementStart(const THtmlReader &r)
{
    const QString name = r.QualifiedName();
    // The address is kept until the start tag ends, so the entry Find refers to must outlive this
    // call.
    startTag = &THtmlTagList::Find(name);
    if (needsContainer(*startTag))
        moveToContainer(*startTag);
    // Tested after the move to a container, since that move can lower depth. The deepest element
    // allowed stands at MaxElementDepth itself.
    if (depth >= MaxElementDepth)
        throw ETooDeep();
    current = appendNew(current, document->createElement(name));
    ++depth;
}

void THtmlParser::Private::startTagEnd(const THtmlReader &r)
{
    // An attribute still open here is left first, so that the next step up leaves the element and
    // not just its attribute.
    if (current->nodeType() == ATTRIBUTE_NODE)
        moveUp();
    if (r.IsEmptyElement() || (startTag && isEmptyElement(*startTag)))
        moveUp();
    startTag = nullptr;
}

// Closes the nearest open element of that name together with everything open inside it; an end tag
// that matches none is ignored. With "p" at depth 3, "i" at 4 and "b" at 5, the end of "p" is
// found after 2 steps, and depth becomes 5 - 3 = 2, the level of its parent.
void THtmlParser::Private::endTag(const THtmlReader &r)
{
    const QString name = r.QualifiedName();
    int steps = 0;
    for (TNode *node = current; node && node->nodeType() == ELEMENT_NODE;
         node = node->parentNode(), ++steps) {
        if (node->nodeName() == name) {
            current = node->parentNode();
            depth -= steps + 1;
            return;
        }
    }
}

void THtmlParser::Private::attributeStart(const THtmlReader &r)
{
    if (current->nodeType() != ELEMENT_NODE)
        throw DomException(HIERARCHY_REQUEST_ERR);
    auto *element = static_cast<TElement *>(current);
    std::unique_ptr<TAttr> attr(document->createAttribute(r.QualifiedName()));
    // The displaced attribute comes back without an owner and must be freed here; deleting null
    // does nothing.
    delete element->setAttributeNode(attr.get()); // an attribute given twice keeps the later
    current = attr.release();
    ++depth;
}

void THtmlParser::Private::attributeEnd()
{
    // The test keeps a call with no open attribute from leaving the element.
    if (current->nodeType() == ATTRIBUTE_NODE)
        moveUp();
}

// The nearest accepting ancestor wins, which keeps the rows of an inner table in that table. For
// an "li" that starts in "b" (depth 5) in "li" (4) in "ul" (3), the "ul" is reached after 2 steps
// and depth becomes 3, so the new item stands beside the old one.
void THtmlParser::Private::moveToContainer(const THtmlTag &tag)
{
    int steps = 0;
    for (TNode *node = current; node && node->nodeType() == ELEMENT_NODE;
         node = node->parentNode(), ++steps) {
        if (isContainerOf(tag, THtmlTagList::Find(node->nodeName()))) {
            current = node;
            depth -= steps;
            return;
        }
    }
    moveToBody();
}

// Creates the root and the body when they are absent, so a page that begins with a bare "p" still
// gets both above it.
void THtmlParser::Private::moveToBody()
{
    TElement *root = document->documentElement();
    if (!root)
        root = appendNew(document, document->createElement(QStringLiteral("html")));
    TNode *body = nullptr;
    for (int i = 0; i < root->childNodes()->length() && !body; ++i) {
        TNode *child = root->childNodes()->item(i);
        if (child->nodeType() == ELEMENT_NODE && child->nodeName() == QLatin1String("body"))
            body = child;
    }
    if (!body)
        body = appendNew(root, document->createElement(QStringLiteral("body")));
    current = body;
    // The document is at 0, the root at 1 and the body, a direct child of the root, at 2.
    depth = 2;
}

THtmlParser::THtmlParser()
    : d(std::make_unique<Private>())
{
    // The handlers capture the address of the Private object, which stays put on the heap, so
    // binding once serves every parse.
    d->bindHandlers();
}

THtmlParser::~THtmlParser() = default;

// Resets the whole build state first, so one parser can read several texts in turn. The result is
// never null, though it may be an empty document.
std::unique_ptr<TDocument> THtmlParser::ParseText(const QString &htmlText)
{
    auto document = std::make_unique<TDocument>();
    d->reader.SetHtmlText(htmlText);
    d->document = document.get();
    d->current = document.get();
    d->depth = 0;
    d->startTag = nullptr;
    try {
        // The body is empty because the handlers build the tree while the reader advances.
        while (d->reader.ReadNext()) {
        }
    } catch (const ERateconvError &) {
        // A structural error ends the build silently; the tree built so far is the result.
    }
    d->document = nullptr;
    d->current = nullptr;
    return document;
}
