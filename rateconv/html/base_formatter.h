// A walker over a document tree that hands each node to an overridable operation.
#pragma once

#include <QString>
#include <memory>

class TAttr;
class TCDATASection;
class TComment;
class TDocument;
class TElement;
class TEntityReference;
class TNode;
class TProcessingInstruction;
class TStringBuilder;
class TTextNode;

// Walks a document depth first and collects text in a string builder. The filter says which
// node kinds are handed on; elements are always visited. Subclasses override the visits to
// write the text of one kind of page.
class TBaseFormatter
{
public:
    // Bits of the filter.
    enum FilterBit : unsigned {
        fbAttributes = 2,
        fbText = 4,
        fbCData = 8,
        fbEntityReference = 16,
        fbInstruction = 64,
        fbComment = 128,
    };

    TBaseFormatter();
    virtual ~TBaseFormatter();
    TBaseFormatter(const TBaseFormatter &) = delete;
    TBaseFormatter &operator=(const TBaseFormatter &) = delete;

    // Formats the document (not owned) and returns the collected text.
    QString FormatDocument(TDocument *document);

    unsigned Filter() const { return m_filter; }
    void SetFilter(unsigned filter) { m_filter = filter & 0xFF; }

protected:
    virtual void EmitText(const QString &text);
    virtual void VisitAttribute(TAttr *attr);
    virtual void VisitAttributes(TElement *element);
    virtual void VisitCData(TCDATASection *node);
    virtual void VisitComment(TComment *node);
    virtual void VisitDocument(TDocument *document);
    virtual void VisitElement(TElement *element);
    virtual void VisitEntityReference(TEntityReference *node);
    virtual void VisitInstruction(TProcessingInstruction *node);
    virtual void VisitText(TTextNode *node);

    // Hands a child of an element or an attribute to its visit, by node type and filter.
    void VisitNode(TNode *node);
    void VisitChildren(TNode *node);
    // Appends the line and a carriage return with line feed straight to the builder.
    void AddLine(const QString &line);
    TDocument *Document() const { return m_document; }

private:
    TDocument *m_document = nullptr;
    std::unique_ptr<TStringBuilder> m_builder;
    unsigned m_filter = 0xFF;
};
