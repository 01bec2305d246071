// The document tree of a parsed page: nodes, node lists, live element searches, DOM errors.
#pragma once

#include <rateconv/html/rateconv_error.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TAttr;
class TDocument;
class TDocumentType;
class TElement;
class TNamedNodeMap;
class TNode;
class TSearchNodeList;

// Node types of the tree.
enum TNodeType : int {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    ENTITY_NODE = 6,
    PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
    NOTATION_NODE = 12,
};

// Exception codes of the tree operations.
enum TDomExceptionCode : int {
    INDEX_SIZE_ERR = 1,
    DOMSTRING_SIZE_ERR = 2,
    HIERARCHY_REQUEST_ERR = 3,
    WRONG_DOCUMENT_ERR = 4,
    INVALID_CHARACTER_ERR = 5,
    NO_DATA_ALLOWED_ERR = 6,
    NO_MODIFICATION_ALLOWED_ERR = 7,
    NOT_FOUND_ERR = 8,
    NOT_SUPPORTED_ERR = 9,
    INUSE_ATTRIBUTE_ERR = 10,
    INVALID_STATE_ERR = 11,
    SYNTAX_ERR = 12,
    INVALID_MODIFICATION_ERR = 13,
    NAMESPACE_ERR = 14,
    INVALID_ACCESS_ERR = 15,
};

// A failed tree operation: one of the fifteen codes, with the code's description as message.
class DomException : public ERateconvError
{
public:
    explicit DomException(int code);
    int code() const { return m_code; }
    // The description of a code; empty for a number that is no code.
    static QString MessageOf(int code);

private:
    int m_code;
};

// An ordered list of nodes; an index outside the list gives nothing. The list does not free
// its nodes: the node that holds a child list or an attribute map owns their nodes.
class TNodeList
{
public:
    TNodeList() = default;
    TNodeList(const TNodeList &) = delete;
    TNodeList &operator=(const TNodeList &) = delete;
    virtual ~TNodeList();

    virtual int length() const;
    virtual TNode *item(int index) const;
    int indexOf(const TNode *node) const;

protected:
    friend class TNode;
    friend class TElement;
    friend class TAttr;
    friend class TDocument;
    QList<TNode *> m_items;
};

// A node list that finds its nodes by node name (the attributes of an element).
class TNamedNodeMap : public TNodeList
{
public:
    TNode *getNamedItem(const QString &name) const;
};

// The live result of an element search: all element descendants of a root (the root itself
// excluded) in document order whose local name equals the name, "*" matching any. Every
// insertion or removal in the document marks it stale; it is rebuilt when next read.
class TSearchNodeList : public TNodeList
{
public:
    TSearchNodeList(TNode *root, const QString &name);
    ~TSearchNodeList() override;

    int length() const override;
    TNode *item(int index) const override;

private:
    friend class TDocument;
    void rebuild() const;
    void markStale() { m_stale = true; }
    void forgetDocument() { m_document = nullptr; m_root = nullptr; }

    TNode *m_root;
    TDocument *m_document;
    QString m_name;
    mutable bool m_stale = true;
};

// A node of the tree. A node owns its children and, for an element, its attributes; a node
// lives until its parent (or, for the document, its owner) releases it.
class TNode
{
public:
    TNode(const TNode &) = delete;
    TNode &operator=(const TNode &) = delete;
    virtual ~TNode();

    virtual QString nodeName() const;
    virtual QString nodeValue() const;
    virtual int nodeType() const = 0;
    virtual TNode *parentNode() const;
    // Whether a node of that kind may be a child of this one.
    virtual bool CanInsert(const TNode *node) const;
    virtual void SetNodeValue(const QString &value);

    TDocument *ownerDocument() const { return m_ownerDocument; }
    const TNodeList *childNodes() const { return &m_childNodes; }
    TNode *firstChild() const { return m_childNodes.item(0); }
    TNode *lastChild() const { return m_childNodes.item(m_childNodes.length() - 1); }
    bool hasChildNodes() const { return m_childNodes.length() > 0; }
    // The attributes of an element; nothing for the other kinds.
    const TNamedNodeMap *attributes() const { return m_attributes.get(); }
    QString namespaceURI() const;
    const QString &prefix() const { return m_prefix; }
    const QString &localName() const { return m_localName; }

    // Inserting takes the node out of its former parent; the node then belongs to this one.
    TNode *appendChild(TNode *newChild);
    TNode *insertBefore(TNode *newChild, TNode *refChild);
    // Takes the child out; the caller then owns it.
    TNode *removeChild(TNode *oldChild);
    // A live search over the descendants of this node; the caller owns the list.
    std::unique_ptr<TSearchNodeList> getElementsByTagName(const QString &name);

protected:
    explicit TNode(TDocument *ownerDocument);
    // Sets the name whole as the local name.
    void setName(const QString &name);
    // Splits a qualified name at its first ":" and registers the namespace address.
    void setNameNS(const QString &namespaceURI, const QString &qualifiedName);

    TDocument *m_ownerDocument;
    // For an attribute: the owner element (its reported parent is empty).
    TNode *m_parent = nullptr;
    int m_namespace = 0;
    QString m_prefix;
    QString m_localName;
    QString m_value;
    TNodeList m_childNodes;
    std::unique_ptr<TNamedNodeMap> m_attributes;

private:
    friend class TElement;
    friend class TDocument;
    bool isSelfOrAncestorOf(const TNode *node) const;
};

class TElement : public TNode
{
public:
    int nodeType() const override { return ELEMENT_NODE; }
    bool CanInsert(const TNode *node) const override;

    TAttr *getAttributeNode(const QString &name) const;
    QString getAttribute(const QString &name) const;
    // Adds the attribute at the end of the map; an attribute of the same name is taken out
    // and returned without owner (the caller then owns it).
    TAttr *setAttributeNode(TAttr *attr);

private:
    friend class TDocument;
    explicit TElement(TDocument *ownerDocument);
};

class TAttr : public TNode
{
public:
    int nodeType() const override { return ATTRIBUTE_NODE; }
    // The text of its children, each entity reference replaced by its character.
    QString nodeValue() const override;
    TNode *parentNode() const override { return nullptr; }
    bool CanInsert(const TNode *node) const override;
    // Drops the children and takes one new text child.
    void SetNodeValue(const QString &value) override;
    TElement *ownerElement() const;

private:
    friend class TDocument;
    explicit TAttr(TDocument *ownerDocument);
};

// Common base of texts, comments and CDATA sections: the value is the data.
class TCharacterData : public TNode
{
public:
    const QString &data() const { return m_value; }
    void SetNodeValue(const QString &value) override { m_value = value; }

protected:
    using TNode::TNode;
};

class TTextNode : public TCharacterData
{
public:
    QString nodeName() const override { return QStringLiteral("#text"); }
    int nodeType() const override { return TEXT_NODE; }

private:
    friend class TDocument;
    using TCharacterData::TCharacterData;
};

class TCDATASection : public TCharacterData
{
public:
    QString nodeName() const override { return QStringLiteral("#cdata-section"); }
    int nodeType() const override { return CDATA_SECTION_NODE; }

private:
    friend class TDocument;
    using TCharacterData::TCharacterData;
};

class TComment : public TCharacterData
{
public:
    QString nodeName() const override { return QStringLiteral("#comment"); }
    int nodeType() const override { return COMMENT_NODE; }

private:
    friend class TDocument;
    using TCharacterData::TCharacterData;
};

class TEntityReference : public TNode
{
public:
    int nodeType() const override { return ENTITY_REFERENCE_NODE; }

private:
    friend class TDocument;
    using TNode::TNode;
};

// The target is its name, the data its value.
class TProcessingInstruction : public TNode
{
public:
    int nodeType() const override { return PROCESSING_INSTRUCTION_NODE; }
    void SetNodeValue(const QString &value) override { m_value = value; }

private:
    friend class TDocument;
    using TNode::TNode;
};

class TDocumentType : public TNode
{
public:
    int nodeType() const override { return DOCUMENT_TYPE_NODE; }
    const QString &publicId() const { return m_publicId; }
    const QString &systemId() const { return m_systemId; }

private:
    friend class TDocument;
    friend class DomImplementation;
    TDocumentType(const QString &name, const QString &publicId, const QString &systemId);
    QString m_publicId;
    QString m_systemId;
};

// The root of a tree: its own owner, the factory of its nodes, the holder of its document
// type, its namespace addresses and its live searches.
class TDocument : public TNode
{
public:
    TDocument();
    ~TDocument() override;

    QString nodeName() const override { return QStringLiteral("#document"); }
    int nodeType() const override { return DOCUMENT_NODE; }
    bool CanInsert(const TNode *node) const override;

    TElement *documentElement() const;
    TDocumentType *doctype() const { return m_doctype.get(); }
    // Takes the document type over, releasing an earlier one; one that already belongs to a
    // document fails with code 4.
    void setDoctype(TDocumentType *doctype);

    // Factories: the node belongs to this document and has no parent; the caller owns it
    // until it is inserted.
    TElement *createElement(const QString &tagName);
    TElement *createElementNS(const QString &namespaceURI, const QString &qualifiedName);
    TAttr *createAttribute(const QString &name);
    TTextNode *createTextNode(const QString &data);
    TComment *createComment(const QString &data);
    TCDATASection *createCDATASection(const QString &data);
    TProcessingInstruction *createProcessingInstruction(const QString &target, const QString &data);
    TEntityReference *createEntityReference(const QString &name);

    int namespaceIndex(const QString &namespaceURI);
    QString namespaceAt(int index) const { return m_namespaces.value(index); }

private:
    friend class TNode;
    friend class TSearchNodeList;
    void registerSearch(TSearchNodeList *search) { m_searches.append(search); }
    void unregisterSearch(TSearchNodeList *search) { m_searches.removeOne(search); }
    void invalidateSearches();

    std::unique_ptr<TDocumentType> m_doctype;
    QStringList m_namespaces;
    QList<TSearchNodeList *> m_searches;
};

// Creation of documents and document types.
class DomImplementation
{
public:
    // A document type that belongs to no document yet; the caller owns it.
    static TDocumentType *createDocumentType(const QString &qualifiedName,
        const QString &publicId, const QString &systemId);
    // A document with the document type (which it takes over) and, when the qualified name is
    // not empty, a document element made by createElementNS.
    static std::unique_ptr<TDocument> createDocument(const QString &namespaceURI,
        const QString &qualifiedName, TDocumentType *doctype);
};
