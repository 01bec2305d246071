// Plain routines over the libxml2 DOM with which the system builds and reads its XML.
#include "fw_xml.h"

#include "fw_decimal.h"
#include "fw_exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <limits>

namespace {

// The result only borrows the array's bytes. For a temporary, as in xml(name.left(colon)), it
// lasts until the end of the full expression, so it must be used inside that same call.
const xmlChar *xml(const QByteArray &utf8)
{
    return reinterpret_cast<const xmlChar *>(utf8.constData());
}

// A null pointer gives an empty text, so callers need not test for missing content first.
QString fromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

void initLibrary()
{
    // The initializer of a local static runs once even when several threads arrive together.
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(done);
}

// The XPath evaluator reports through the context; the routine raises its own error.
#if LIBXML_VERSION >= 21200
void ignoreError(void *, const xmlError *)
#else
void ignoreError(void *, xmlErrorPtr)
#endif
{ }

// A colon is allowed in a name, so "soap:Body" passes, while "Fare/Total", "@id" and "*[2]" do
// not. selectFirst relies on this to tell plain names from paths.
bool isValidName(const QByteArray &name)
{
    return !name.isEmpty() && xmlValidateName(xml(name), 0) == 0;
}

QByteArray checkedName(const QString &name, const QString &what)
{
    const QByteArray utf8 = name.toUtf8();
    if (!isValidName(utf8))
        throw EFWError(
            QStringLiteral("Недопустимое имя ") + what + QStringLiteral(" XML: \"") + name + u'"');
    return utf8;
}

// "prefix:name" for a node in a prefixed namespace, else the name.
bool hasQualifiedName(const xmlNode *node, const QByteArray &name)
{
    // A node without a prefix is compared by its bare name, also when a default namespace applies.
    // An element whose prefix was never declared still has the whole "p:name" as its name and
    // matches here too.
    if (node->ns == nullptr || node->ns->prefix == nullptr)
        return xmlStrEqual(node->name, xml(name));
    const qsizetype colon = name.indexOf(':');
    // A prefixed node is not found by its local name alone: "Body" does not match soap:Body.
    if (colon < 0)
        return false;
    return xmlStrEqual(node->ns->prefix, xml(name.left(colon)))
        && xmlStrEqual(node->name, xml(name.mid(colon + 1)));
}

xmlNodePtr selectByXPath(xmlNodePtr node, const QByteArray &path, const QString &name)
{
    xmlXPathContextPtr context = xmlXPathNewContext(node->doc);
    if (context == nullptr)
        throw std::bad_alloc();
    // Relative paths start at this node rather than at the document.
    context->node = node;
    context->error = ignoreError;
    // The prefixes declared around the node (for the document: on its root) can be used in
    // the path.
    xmlNodePtr scope = node->type == XML_DOCUMENT_NODE ? xmlDocGetRootElement(node->doc) : node;
    // The list is allocated for the caller but its entries belong to the tree, so only the array
    // is freed. A default namespace has no prefix to register, and a path cannot name its elements
    // directly.
    if (xmlNsPtr *spaces = scope != nullptr ? xmlGetNsList(node->doc, scope) : nullptr) {
        for (xmlNsPtr *ns = spaces; *ns != nullptr; ++ns) {
            if ((*ns)->prefix != nullptr)
                xmlXPathRegisterNs(context, (*ns)->prefix, (*ns)->href);
        }
        xmlFree(spaces);
    }
    // A path that cannot be parsed, or that uses an unknown prefix, gives a null result. The
    // context is freed before that check so that the exception does not leak it.
    xmlXPathObjectPtr result = xmlXPathEval(xml(path), context);
    xmlXPathFreeContext(context);
    if (result == nullptr)
        throw EFWError(QStringLiteral("Неверный путь XML: \"") + name + u'"');
    xmlNodePtr found = nullptr;
    // A path that yields a number, text or boolean, such as "count(Fare)", selects no node.
    if (result->type == XPATH_NODESET && result->nodesetval != nullptr
        && result->nodesetval->nodeNr > 0)
        found = result->nodesetval->nodeTab[0];
    xmlXPathFreeObject(result);
    return found;
}

// The first node that the name selects relative to the node, or nullptr.
xmlNodePtr selectFirst(xmlNodePtr node, const QString &name)
{
    // The empty name has to stop here: it is no valid name and would otherwise be evaluated as a
    // path.
    if (node == nullptr || name.isEmpty())
        return nullptr;
    const QByteArray utf8 = name.toUtf8();
    if (!isValidName(utf8))
        return selectByXPath(node, utf8, name);
    // A plain name is looked up by its qualified name, so that it finds elements whatever
    // namespace their prefix (or a default namespace) stands for.
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && hasQualifiedName(child, utf8))
            return child;
    }
    return nullptr;
}

void removeChildren(xmlNodePtr node)
{
    // The next sibling is read before the child is freed, because freeing takes the child's links
    // and its whole subtree with it.
    xmlNodePtr child = node->children;
    while (child != nullptr) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
}

// The text becomes the node's whole content.
void setWholeText(xmlNodePtr node, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        // The text goes in as a literal text node, so "&" and "<" in it are escaped on saving and
        // not read as markup. Empty text leaves the element without children.
        removeChildren(node);
        if (!utf8.isEmpty())
            xmlAddChild(node, xmlNewDocText(node->doc, xml(utf8)));
        break;
    case XML_ATTRIBUTE_NODE:
        // Setting the property again by name and namespace replaces the value of the existing
        // attribute.
        if (node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE)
            xmlSetNsProp(node->parent, node->ns, node->name, xml(utf8));
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(node, xml(utf8));
        break;
    default:
        break;
    }
}

QString contentOf(const xmlNode *node)
{
    // This gathers the text of all descendants into a new buffer, which has to be released with
    // xmlFree after the copy.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = fromXml(content);
    xmlFree(content);
    return text;
}

// An element named "p:name" whose prefix is declared around it goes into that namespace.
void bindPrefix(xmlNodePtr element)
{
    if (element->ns != nullptr)
        return;
    const QByteArray name(reinterpret_cast<const char *>(element->name));
    const qsizetype colon = name.indexOf(':');
    if (colon <= 0)
        return;
    // The search climbs from the element through its ancestors, so the element must already be
    // linked into the tree. With no declaration found it keeps the full "p:name" as its name.
    xmlNsPtr ns = xmlSearchNs(element->doc, element, xml(name.left(colon)));
    if (ns == nullptr)
        return;
    // For "soap:Body" the colon is at 4: the prefix is "soap" and the element is renamed to
    // "Body", so that saving does not write the prefix twice.
    const QByteArray local = name.mid(colon + 1);
    xmlSetNs(element, ns);
    xmlNodeSetName(element, xml(local));
}

// "xmlns" and "xmlns:p" are namespace declarations, not plain attributes.
bool isNamespaceDeclaration(const QByteArray &name)
{
    return name == "xmlns" || name.startsWith("xmlns:");
}

void declareNamespace(xmlNodePtr element, const QByteArray &name, const QByteArray &href)
{
    // "xmlns:" has six characters: "xmlns:soap" gives the prefix "soap", while "xmlns" gives an
    // empty prefix, meaning the default namespace.
    const QByteArray prefix = name.size() > 6 ? name.mid(6) : QByteArray();
    for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) {
        const bool same
            = prefix.isEmpty() ? ns->prefix == nullptr : xmlStrEqual(ns->prefix, xml(prefix));
        if (same) {
            // The declaration is changed in place because nodes point to it; those already bound
            // to it move to the new address together.
            xmlFree(const_cast<xmlChar *>(ns->href));
            ns->href = xmlStrdup(xml(href));
            return;
        }
    }
    xmlNewNs(element, xml(href), prefix.isEmpty() ? nullptr : xml(prefix));
    // The element may have been created before its own prefix was declared, so it is bound now.
    // Its descendants are not revisited.
    bindPrefix(element);
}

XmlDocumentPtr parse(const QByteArray &text, const QString &source)
{
    initLibrary();
    // The parser takes the length as an int, so a larger size must be refused before the cast
    // below.
    if (text.size() > std::numeric_limits<int>::max())
        throw EFWError(QStringLiteral("Слишком большой документ XML") + source);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr)
        throw std::bad_alloc();
    // No network, no external entities or DTDs, no substitution of entities, no messages on
    // standard error: the first error is raised below.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    XmlDocumentPtr doc(
        xmlCtxtReadMemory(context, text.constData(), int(text.size()), nullptr, nullptr, options));
    // Without the recovery option a text that is not well-formed gives no document rather than a
    // partial tree.
    if (!doc) {
        // The error belongs to the parser context, so its line and message are copied out before
        // the context is freed.
        const xmlError *error = xmlCtxtGetLastError(context);
        const QString line = QString::number(error != nullptr ? error->line : 0);
        const QString message = error != nullptr && error->message != nullptr
            ? fromXml(reinterpret_cast<const xmlChar *>(error->message)).simplified()
            : QStringLiteral("unknown error");
        xmlFreeParserCtxt(context);
        // The three-argument form fills all places in one pass, so a "%1" inside a path or message
        // stays as it is.
        throw EFWError(
            QStringLiteral("Ошибка разбора XML%1, строка %2: %3").arg(source, line, message));
    }
    xmlFreeParserCtxt(context);
    return doc;
}

} // namespace

void XmlDocumentFree::operator()(xmlDoc *doc) const
{
    xmlFreeDoc(doc);
}

XmlDocumentPtr XmlNewDocument(const QString &rootName)
{
    initLibrary();
    XmlDocumentPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    if (!doc)
        throw std::bad_alloc();
    // The document frees this string along with itself, so it must be a libxml2 allocation and not
    // the literal.
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>("UTF-8"));
    if (!rootName.isEmpty())
        XmlAddChild(XmlDocumentNode(doc.get()), rootName);
    return doc;
}

void XmlClearNode(xmlNodePtr node)
{
    // The root element qualifies as well, since its parent is the document node.
    if (node == nullptr || node->parent == nullptr || node->type != XML_ELEMENT_NODE)
        return;
    // Children and attributes go before the declarations, because their namespace pointers may
    // refer to declarations freed below.
    removeChildren(node);
    while (node->properties != nullptr)
        xmlRemoveProp(node->properties);
    // Only the declaration of the element's own prefix is still in use.
    xmlNsPtr kept = nullptr;
    xmlNsPtr ns = node->nsDef;
    while (ns != nullptr) {
        xmlNsPtr next = ns->next;
        // The element still points to this declaration, so it is cut out of the list and kept. If
        // the element's namespace is declared on an ancestor, nothing is kept here.
        if (ns == node->ns) {
            ns->next = nullptr;
            kept = ns;
        } else {
            xmlFreeNs(ns);
        }
        ns = next;
    }
    node->nsDef = kept;
}

xmlNodePtr XmlAddChild(xmlNodePtr parent, const QString &name)
{
    if (parent == nullptr)
        return nullptr;
    const QByteArray utf8 = checkedName(name, QStringLiteral("элемента"));
    // A document has one root element; a second one would make the saved text malformed.
    if (parent->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(parent->doc) != nullptr)
        throw EFWError(QStringLiteral("В документе XML уже есть корневой элемент, \"") + name
            + QStringLiteral("\" не добавлен"));
    xmlNodePtr child = xmlNewDocNode(parent->doc, nullptr, xml(utf8), nullptr);
    if (child == nullptr)
        throw std::bad_alloc();
    // Linking comes before bindPrefix, which looks for the prefix among the ancestors.
    xmlAddChild(parent, child);
    bindPrefix(child);
    return child;
}

xmlNodePtr XmlFindOrAddChild(xmlNodePtr parent, const QString &name)
{
    if (parent == nullptr)
        return nullptr;
    if (xmlNodePtr found = selectFirst(parent, name))
        return found;
    // The name must now be a valid element name: a path such as "Fare/Total" that selects nothing
    // raises here, and no chain of elements is built.
    return XmlAddChild(parent, name);
}

xmlNodePtr XmlFindOrAddChildElement(xmlNodePtr parent, const QString &name)
{
    return XmlFindOrAddChild(parent, name);
}

xmlNodePtr XmlAppendText(xmlNodePtr node, const QString &text)
{
    if (node == nullptr)
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    // libxml2 may merge the new text into a preceding text node and free the new one, so its
    // pointer is not kept and the parent is returned.
    xmlAddChild(node, xmlNewDocText(node->doc, xml(utf8)));
    return node;
}

xmlNodePtr XmlAddChildText(xmlNodePtr parent, const QString &name, const QString &text)
{
    return XmlAppendText(XmlAddChild(parent, name), text);
}

xmlNodePtr XmlSetChildText(xmlNodePtr parent, const QString &name, const QString &text)
{
    if (xmlNodePtr found = selectFirst(parent, name)) {
        setWholeText(found, text);
        return found;
    }
    return XmlAddChildText(parent, name, text);
}

xmlNodePtr XmlPutChildText(xmlNodePtr parent, const QString &name, const QString &text)
{
    // A null parent gives a null child, hence the check below.
    xmlNodePtr child = XmlFindOrAddChildElement(parent, name);
    if (child != nullptr)
        setWholeText(child, text);
    return child;
}

void XmlSetAttribute(xmlNodePtr node, const QString &name, const QString &value)
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE)
        return;
    // A prefixed name enters its namespace only if the prefix is already declared around the
    // element, so set "xmlns:p" before "p:name".
    const QByteArray utf8 = checkedName(name, QStringLiteral("атрибута"));
    const QByteArray text = value.toUtf8();
    if (isNamespaceDeclaration(utf8))
        declareNamespace(node, utf8, text);
    else
        xmlSetProp(node, xml(utf8), xml(text));
}

QString XmlGetChildText(xmlNodePtr node, const QString &name)
{
    const xmlNode *found = selectFirst(node, name);
    return found != nullptr ? contentOf(found) : QString();
}

double XmlGetChildFloat(xmlNodePtr node, const QString &name)
{
    if (node == nullptr)
        return 0;
    QString text = XmlGetChildText(node, name);
    // Blanks go everywhere, including no-break spaces between digit groups: "1 234,50" becomes
    // "1234,50", and then "1234.50" where the separator is a point.
    text.removeIf([](QChar c) { return c.isSpace(); });
    const QChar separator = fwDecimalSeparator();
    if (separator == u',')
        text.replace(u'.', u',');
    else if (separator == u'.')
        text.replace(u',', u'.');
    double value = 0;
    // A missing node, unreadable text and a real zero all give 0, so callers cannot tell them
    // apart.
    return fwTextToFloat(text, &value) ? value : 0;
}

qint64 XmlGetChildInt64(xmlNodePtr node, const QString &name)
{
    // The value passes through a double, so whole numbers beyond 2^53 may lose their last digits.
    const double value = fwRoundHalfEven(XmlGetChildFloat(node, name));
    // 2^63 is the first double beyond the range.
    constexpr double limit = 9223372036854775808.0;
    // The range is tested first because converting a double outside it is undefined. The lower
    // limit itself fits, and a NaN fails both comparisons and gives 0.
    return value >= -limit && value < limit ? qint64(value) : 0;
}

QString XmlGetAttribute(xmlNodePtr node, const QString &name)
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE)
        return QString();
    const QByteArray utf8 = name.toUtf8();
    // libxml2 keeps declarations apart from the attributes. Only those made on this element are
    // searched, not inherited ones.
    if (isNamespaceDeclaration(utf8)) {
        const QByteArray prefix = utf8.mid(6);
        for (const xmlNs *ns = node->nsDef; ns != nullptr; ns = ns->next) {
            if (prefix.isEmpty() ? ns->prefix == nullptr : xmlStrEqual(ns->prefix, xml(prefix)))
                return fromXml(ns->href);
        }
    }
    for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
        // An attribute structure begins with the same fields as a node, up to the namespace, which
        // is what makes this cast workable.
        if (hasQualifiedName(reinterpret_cast<const xmlNode *>(attr), utf8))
            return contentOf(reinterpret_cast<const xmlNode *>(attr));
    }
    return QString();
}

XmlDocumentPtr XmlLoadFromText(const QByteArray &xml)
{
    return parse(xml, QString());
}

XmlDocumentPtr XmlLoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + path + QStringLiteral(": ")
            + file.errorString());
    return parse(file.readAll(), QStringLiteral(" в файле ") + path);
}

QByteArray XmlSaveToText(xmlDocPtr doc)
{
    if (doc == nullptr)
        return QByteArray();
    xmlChar *memory = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &memory, &size, "UTF-8");
    if (memory == nullptr)
        throw std::bad_alloc();
    // The bytes are copied so that the libxml2 buffer can be released here.
    const QByteArray text(reinterpret_cast<const char *>(memory), size);
    xmlFree(memory);
    return text;
}

void XmlSaveToFile(xmlDocPtr doc, const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // any of these steps leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(XmlSaveToText(doc)) < 0 || !file.commit())
        throw EFWError(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ")
            + file.errorString());
}
