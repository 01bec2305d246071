// The document tree of a parsed page: nodes, node lists, live element searches, DOM errors.
#include <rateconv/html/html_dom_core.h>

#include <rateconv/html/html_entities.h>
#include <rateconv/html/html_names.h>

#include <array>
#include <vector>

namespace {

// The descriptions of the exception codes 1 to 15, worded as statements.
const std::array<const char *, 15> kDomMessages = {
    "Index or size is negative, or greater than the allowed value",
    "The specified range of text does not fit into a DOMString",
    "A node is inserted somewhere it doesn't belong",
    "A node is used in a different document than the one that created it (that doesn't "
    "support it)",
    "An invalid or illegal character is specified, such as in a name",
    "Data is specified for a node which does not support data",
    "An attempt is made to modify an object where modifications are not allowed",
    "An attempt is made to reference a node in a context where it does not exist",
    "The implementation does not support the requested type of object or operation",
    "An attempt is made to add an attribute that is already in use elsewhere",
    "An attempt is made to use an object that is not, or is no longer, usable",
    "An invalid or illegal string is specified",
    "An attempt is made to modify the type of the underlying object",
    "An attempt is made to create or change an object in a way which is incorrect with regard "
    "to namespaces",
    "A parameter or an operation is not supported by the underlying object",
};

} // namespace

// --- DomException ---

DomException::DomException(int code)
    : ERateconvError(MessageOf(code))
    , m_code(code)
{
}

// Codes count from 1 and the table from 0, so code 15 reads entry 14. Code 0 or 16 gives a null
// string instead of reading outside the table.
QString DomException::MessageOf(int code)
{
    if (code < 1 || code > int(kDomMessages.size()))
        return QString();
    return QString::fromLatin1(kDomMessages[code - 1]);
}

// --- node lists ---

TNodeList::~TNodeList() = default;

int TNodeList::length() const
{
    return int(m_items.size());
}

// An index out of range, negative included, gives null rather than an exception.
TNode *TNodeList::item(int index) const
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.at(index);
}

int TNodeList::indexOf(const TNode *node) const
{
    return int(m_items.indexOf(const_cast<TNode *>(node)));
}

// Compares the full name, prefix included and case-sensitive, and returns the first match.
TNode *TNamedNodeMap::getNamedItem(const QString &name) const
{
    for (TNode *node : m_items) {
        if (node->nodeName() == name)
            return node;
    }
    return nullptr;
}

// Registers with the document so that a change to the tree can mark this list stale.
TSearchNodeList::TSearchNodeList(TNode *root, const QString &name)
    : m_root(root)
    , m_document(root->ownerDocument())
    , m_name(name)
{
    if (m_document)
        m_document->registerSearch(this);
}

// The document calls its registered lists through plain pointers, so a list must take itself out
// before it dies.
TSearchNodeList::~TSearchNodeList()
{
    if (m_document)
        m_document->unregisterSearch(this);
}

// The walk is put off until the list is read, so a run of tree changes costs one rebuild. The
// refreshed items are then read through the base class.
int TSearchNodeList::length() const
{
    if (m_stale)
        rebuild();
    return TNodeList::length();
}

TNode *TSearchNodeList::item(int index) const
{
    if (m_stale)
        rebuild();
    return TNodeList::item(index);
}

void TSearchNodeList::rebuild() const
{
    // The result is a cache refreshed from const readers, hence the cast on the inherited list.
    auto &items = const_cast<QList<TNode *> &>(m_items);
    items.clear();
    m_stale = false;
    if (!m_root)
        return;
    // Pre-order walk without recursion, so that a deep tree cannot exhaust the stack.
    const bool any = m_name == QLatin1String("*");
    std::vector<TNode *> pending;
    const TNodeList *children = m_root->childNodes();
    // Children are pushed last to first so that the first is popped first. For A and B the stack
    // holds B, A; A is taken, its children go on top of B, and the result keeps document order.
    for (int i = children->length() - 1; i >= 0; --i)
        pending.push_back(children->item(i));
    while (!pending.empty()) {
        TNode *node = pending.back();
        pending.pop_back();
        // The root itself is never tested, only its descendants. The prefix is ignored, so a
        // search for td also finds an element with local name td under a prefix.
        if (node->nodeType() == ELEMENT_NODE && (any || node->localName() == m_name))
            items.append(node);
        const TNodeList *nodeChildren = node->childNodes();
        for (int i = nodeChildren->length() - 1; i >= 0; --i)
            pending.push_back(nodeChildren->item(i));
    }
}

// --- TNode ---

TNode::TNode(TDocument *ownerDocument)
    : m_ownerDocument(ownerDocument)
{
}

TNode::~TNode()
{
    // Releases the subtree without recursion: a page of deeply nested tags must not exhaust
    // the stack when its tree is freed.
    std::vector<TNode *> pending;
    // Moves a node's children and attributes onto the pending stack and empties its lists. Its
    // destructor then finds nothing left to free, which keeps the nesting of destructors at one
    // level.
    auto takeOwned = [&pending](TNode *node) {
        for (TNode *child : std::as_const(node->m_childNodes.m_items))
            pending.push_back(child);
        node->m_childNodes.m_items.clear();
        if (node->m_attributes) {
            for (TNode *attr : std::as_const(node->m_attributes->m_items))
                pending.push_back(attr);
            node->m_attributes->m_items.clear();
        }
    };
    takeOwned(this);
    while (!pending.empty()) {
        TNode *node = pending.back();
        pending.pop_back();
        // Must come before the delete, or the node's own destructor would release its subtree and
        // recursion would return.
        takeOwned(node);
        delete node;
    }
}

QString TNode::nodeName() const
{
    return JoinQualifiedName(m_prefix, m_localName);
}

QString TNode::nodeValue() const
{
    return m_value;
}

TNode *TNode::parentNode() const
{
    return m_parent;
}

// Node types refuse children unless they override this, as elements, attributes and documents do.
bool TNode::CanInsert(const TNode *) const
{
    return false;
}

void TNode::SetNodeValue(const QString &)
{
    throw DomException(NO_MODIFICATION_ALLOWED_ERR);
}

// Nodes store only an index into the document's namespace table. A document type not yet attached
// has no document and gives a null string.
QString TNode::namespaceURI() const
{
    return m_ownerDocument ? m_ownerDocument->namespaceAt(m_namespace) : QString();
}

// The name is not split at a colon: "a:b" becomes the whole local name with no prefix.
void TNode::setName(const QString &name)
{
    m_prefix.clear();
    m_localName = name;
}

void TNode::setNameNS(const QString &namespaceURI, const QString &qualifiedName)
{
    SplitQualifiedName(qualifiedName, m_prefix, m_localName);
    if (m_ownerDocument)
        m_namespace = m_ownerDocument->namespaceIndex(namespaceURI);
}

// Climbs from the given node to the top of its tree. The node itself counts; null gives false.
bool TNode::isSelfOrAncestorOf(const TNode *node) const
{
    for (const TNode *n = node; n; n = n->m_parent) {
        if (n == this)
            return true;
    }
    return false;
}

TNode *TNode::appendChild(TNode *newChild)
{
    return insertBefore(newChild, nullptr);
}

// Every check runs before the first change, so on an exception the tree is untouched and the
// caller still owns a detached child. On success the child belongs to this node. A child that
// already has a parent is moved.
TNode *TNode::insertBefore(TNode *newChild, TNode *refChild)
{
    if (!newChild)
        throw DomException(NOT_FOUND_ERR);
    if (newChild->m_ownerDocument != m_ownerDocument)
        throw DomException(WRONG_DOCUMENT_ERR);
    // The ancestor test stops a node from being put into itself or its own subtree, which would
    // make a cycle.
    if (!CanInsert(newChild) || newChild->isSelfOrAncestorOf(this))
        throw DomException(HIERARCHY_REQUEST_ERR);
    if (refChild && m_childNodes.indexOf(refChild) < 0)
        throw DomException(NOT_FOUND_ERR);
    // Must precede the removal below: once the child is taken out, it could no longer be found as
    // its own reference.
    if (newChild == refChild)
        return newChild;
    if (TNode *oldParent = newChild->m_parent)
        oldParent->m_childNodes.m_items.removeOne(newChild);
    // The position is looked up after the removal, since a move within one parent shifts it. With
    // A, B, C, moving A before C leaves B, C; C is now at 1 and the result is B, A, C. The earlier
    // index 2 would put A last.
    if (refChild)
        m_childNodes.m_items.insert(m_childNodes.indexOf(refChild), newChild);
    else
        m_childNodes.m_items.append(newChild);
    newChild->m_parent = this;
    if (m_ownerDocument)
        m_ownerDocument->invalidateSearches();
    return newChild;
}

// Hands ownership back: the detached node is no longer freed with this tree, so the caller must
// delete or reinsert it. A node that is not a direct child raises NOT_FOUND_ERR.
TNode *TNode::removeChild(TNode *oldChild)
{
    const int index = m_childNodes.indexOf(oldChild);
    if (index < 0)
        throw DomException(NOT_FOUND_ERR);
    m_childNodes.m_items.removeAt(index);
    oldChild->m_parent = nullptr;
    if (m_ownerDocument)
        m_ownerDocument->invalidateSearches();
    return oldChild;
}

std::unique_ptr<TSearchNodeList> TNode::getElementsByTagName(const QString &name)
{
    return std::make_unique<TSearchNodeList>(this, name);
}

// --- TElement ---

TElement::TElement(TDocument *ownerDocument)
    : TNode(ownerDocument)
{
    // Only elements get an attribute map; in other nodes the pointer stays null, which the
    // destructor of TNode checks.
    m_attributes = std::make_unique<TNamedNodeMap>();
}

bool TElement::CanInsert(const TNode *node) const
{
    switch (node->nodeType()) {
    case DOCUMENT_NODE:
    case DOCUMENT_TYPE_NODE:
    case ENTITY_NODE:
    case NOTATION_NODE:
    // An attribute belongs to the attribute map, never to the children: in both lists at
    // once it would be freed twice.
    case ATTRIBUTE_NODE:
        return false;
    default:
        return true;
    }
}

TAttr *TElement::getAttributeNode(const QString &name) const
{
    return static_cast<TAttr *>(m_attributes->getNamedItem(name));
}

// A missing attribute gives a null string. Use getAttributeNode to tell it from one with an empty
// value.
QString TElement::getAttribute(const QString &name) const
{
    const TAttr *attr = getAttributeNode(name);
    return attr ? attr->nodeValue() : QString();
}

// Takes ownership of the attribute and returns the one of the same name it replaced, or null. The
// replaced attribute is detached and now belongs to the caller. Searches need no refresh, since
// they collect elements from child lists only.
TAttr *TElement::setAttributeNode(TAttr *attr)
{
    // An attribute already attached is refused, even on its own element; otherwise two maps could
    // free the same node.
    if (attr->m_parent)
        throw DomException(INUSE_ATTRIBUTE_ERR);
    if (attr->m_ownerDocument != m_ownerDocument)
        throw DomException(WRONG_DOCUMENT_ERR);
    TAttr *old = getAttributeNode(attr->nodeName());
    if (old) {
        m_attributes->m_items.removeOne(old);
        old->m_parent = nullptr;
    }
    m_attributes->m_items.append(attr);
    attr->m_parent = this;
    return old;
}

// --- TAttr ---

TAttr::TAttr(TDocument *ownerDocument)
    : TNode(ownerDocument)
{
}

// An attribute's value is put together from its children on each call, with entity references
// replaced by what TEntList finds for their names.
QString TAttr::nodeValue() const
{
    QString value;
    for (const TNode *child : m_childNodes.m_items) {
        if (child->nodeType() == ENTITY_REFERENCE_NODE)
            value += TEntList::Find(child->nodeName());
        else
            value += child->nodeValue();
    }
    return value;
}

bool TAttr::CanInsert(const TNode *node) const
{
    return node->nodeType() == TEXT_NODE || node->nodeType() == ENTITY_REFERENCE_NODE;
}

void TAttr::SetNodeValue(const QString &value)
{
    // removeChild passes ownership back, so each old child is deleted here.
    while (TNode *child = lastChild())
        delete removeChild(child);
    // The unique_ptr frees the text node if appendChild throws. It lets go only after the
    // attribute has become the owner.
    std::unique_ptr<TNode> text(m_ownerDocument->createTextNode(value));
    appendChild(text.get());
    text.release();
}

TElement *TAttr::ownerElement() const
{
    // The cast holds because setAttributeNode is what gives an attribute its parent. An unattached
    // attribute gives null.
    return static_cast<TElement *>(m_parent);
}

// --- TDocumentType ---

TDocumentType::TDocumentType(const QString &name, const QString &publicId,
    const QString &systemId)
    : TNode(nullptr)
    , m_publicId(publicId)
    , m_systemId(systemId)
{
    // A document type starts without an owner document, and setDoctype relies on that to recognise
    // one still free to attach.
    setName(name);
}

// --- TDocument ---

TDocument::TDocument()
    : TNode(this)
    , m_namespaces{QString()}
{
}

// Search lists may outlive the document, so each is told to drop it before the document goes. This
// body runs before the TNode destructor, which then frees the tree.
TDocument::~TDocument()
{
    for (TSearchNodeList *search : std::as_const(m_searches))
        search->forgetDocument();
    m_searches.clear();
}

bool TDocument::CanInsert(const TNode *node) const
{
    switch (node->nodeType()) {
    case TEXT_NODE:
    case PROCESSING_INSTRUCTION_NODE:
    case COMMENT_NODE:
        return true;
    case ELEMENT_NODE:
        // A document takes one root element: appending a second one makes insertBefore raise
        // HIERARCHY_REQUEST_ERR.
        return documentElement() == nullptr;
    default:
        return false;
    }
}

TElement *TDocument::documentElement() const
{
    for (TNode *child : m_childNodes.m_items) {
        if (child->nodeType() == ELEMENT_NODE)
            return static_cast<TElement *>(child);
    }
    return nullptr;
}

// Takes ownership and frees the previous type; null just removes it. A type that already has a
// document is refused, as two documents would otherwise free it.
void TDocument::setDoctype(TDocumentType *doctype)
{
    if (doctype && doctype->m_ownerDocument)
        throw DomException(WRONG_DOCUMENT_ERR);
    if (doctype)
        doctype->m_ownerDocument = this;
    m_doctype.reset(doctype);
}

// Like the other create methods, returns a detached node that the caller owns until it is inserted
// into a tree.
TElement *TDocument::createElement(const QString &tagName)
{
    auto *element = new TElement(this);
    element->setName(tagName);
    return element;
}

TElement *TDocument::createElementNS(const QString &namespaceURI, const QString &qualifiedName)
{
    auto *element = new TElement(this);
    element->setNameNS(namespaceURI, qualifiedName);
    return element;
}

TAttr *TDocument::createAttribute(const QString &name)
{
    auto *attr = new TAttr(this);
    attr->setName(name);
    return attr;
}

TTextNode *TDocument::createTextNode(const QString &data)
{
    auto *node = new TTextNode(this);
    node->m_value = data;
    return node;
}

TComment *TDocument::createComment(const QString &data)
{
    auto *node = new TComment(this);
    node->m_value = data;
    return node;
}

TCDATASection *TDocument::createCDATASection(const QString &data)
{
    auto *node = new TCDATASection(this);
    node->m_value = data;
    return node;
}

TProcessingInstruction *TDocument::createProcessingInstruction(const QString &target,
    const QString &data)
{
    auto *node = new TProcessingInstruction(this);
    node->setName(target);
    node->m_value = data;
    return node;
}

TEntityReference *TDocument::createEntityReference(const QString &name)
{
    // Only the name is kept, with no value; the text it stands for is looked up when an
    // attribute's value is read.
    auto *node = new TEntityReference(this);
    node->setName(name);
    return node;
}

// Index 0 is the empty namespace set by the constructor, and the first new URI gets 1. Entries are
// only appended, so indexes held by nodes stay valid.
int TDocument::namespaceIndex(const QString &namespaceURI)
{
    qsizetype index = m_namespaces.indexOf(namespaceURI);
    if (index < 0) {
        m_namespaces.append(namespaceURI);
        index = m_namespaces.size() - 1;
    }
    return int(index);
}

void TDocument::invalidateSearches()
{
    // Only sets a mark; each list walks the tree again when it is next read.
    for (TSearchNodeList *search : std::as_const(m_searches))
        search->markStale();
}

// --- DomImplementation ---

TDocumentType *DomImplementation::createDocumentType(const QString &qualifiedName,
    const QString &publicId, const QString &systemId)
{
    return new TDocumentType(qualifiedName, publicId, systemId);
}

std::unique_ptr<TDocument> DomImplementation::createDocument(const QString &namespaceURI,
    const QString &qualifiedName, TDocumentType *doctype)
{
    // Checked before anything is built, so a refused type stays with the caller. From setDoctype
    // on, the document owns it.
    if (doctype && doctype->ownerDocument()) {
        throw DomException(WRONG_DOCUMENT_ERR);
    }
    auto document = std::make_unique<TDocument>();
    document->setDoctype(doctype);
    // An empty name gives a document without a root element.
    if (!qualifiedName.isEmpty()) {
        std::unique_ptr<TElement> element(document->createElementNS(namespaceURI, qualifiedName));
        document->appendChild(element.get());
        element.release();
    }
    return document;
}
