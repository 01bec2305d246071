// A walker over a document tree that hands each node to an overridable operation.
#include <rateconv/html/base_formatter.h>

#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/string_builder.h>

// Turns a document tree into text by walking it depth first from the root element. FormatDocument
// creates the builder and starts the walk; VisitNode picks a visit by node type and filter, and
// VisitChildren leads back to VisitNode for the next level. The visits write through EmitText,
// which appends to the builder. The default element visit descends only into children, so
// attributes appear only if a subclass calls VisitAttributes.
TBaseFormatter::TBaseFormatter() = default;

// Defined here because the header only forward-declares TStringBuilder, and destroying the
// unique_ptr needs the full type.
TBaseFormatter::~TBaseFormatter() = default;

QString TBaseFormatter::FormatDocument(TDocument *document)
{
    // The builder lives only while this document is formatted, on every path out.
    struct Reset
    {
        TBaseFormatter *f;
        ~Reset()
        {
            f->m_builder.reset();
            f->m_document = nullptr;
        }
    } reset{this};
    m_document = document;
    m_builder = std::make_unique<TStringBuilder>(TStringBuilder::DefaultCapacity);
    if (document)
        VisitDocument(document);
    // The result is built before the Reset guard runs, so the text outlives the builder.
    return m_builder->GetText();
}

void TBaseFormatter::EmitText(const QString &text)
{
    if (m_builder)
        m_builder->Append(text);
}

void TBaseFormatter::AddLine(const QString &line)
{
    // Outside FormatDocument there is no builder and the line is dropped. Overrides of EmitText do
    // not see these lines.
    if (m_builder) {
        m_builder->Append(line);
        m_builder->Append(QStringLiteral("\r\n"));
    }
}

void TBaseFormatter::VisitNode(TNode *node)
{
    switch (node->nodeType()) {
    case ELEMENT_NODE:
        VisitElement(static_cast<TElement *>(node));
        break;
    case TEXT_NODE:
        // A filter of 0xFB, for example, has bit 4 clear and skips text.
        if (m_filter & fbText)
            VisitText(static_cast<TTextNode *>(node));
        break;
    case CDATA_SECTION_NODE:
        if (m_filter & fbCData)
            VisitCData(static_cast<TCDATASection *>(node));
        break;
    case ENTITY_REFERENCE_NODE:
        if (m_filter & fbEntityReference)
            VisitEntityReference(static_cast<TEntityReference *>(node));
        break;
    case PROCESSING_INSTRUCTION_NODE:
        if (m_filter & fbInstruction)
            VisitInstruction(static_cast<TProcessingInstruction *>(node));
        break;
    case COMMENT_NODE:
        if (m_filter & fbComment)
            VisitComment(static_cast<TComment *>(node));
        break;
    default:
        break;
    }
}

void TBaseFormatter::VisitChildren(TNode *node)
{
    const TNodeList *children = node->childNodes();
    for (int i = 0; i < children->length(); ++i)
        VisitNode(children->item(i));
}

void TBaseFormatter::VisitAttribute(TAttr *attr)
{
    // The value's text and entity references pass through VisitNode, so their filter bits apply
    // inside attributes too.
    VisitChildren(attr);
}

void TBaseFormatter::VisitAttributes(TElement *element)
{
    if (!(m_filter & fbAttributes))
        return;
    const TNamedNodeMap *attributes = element->attributes();
    for (int i = 0; i < attributes->length(); ++i)
        VisitAttribute(static_cast<TAttr *>(attributes->item(i)));
}

void TBaseFormatter::VisitCData(TCDATASection *)
{
}

void TBaseFormatter::VisitComment(TComment *node)
{
    EmitText(QStringLiteral("<!--"));
    EmitText(node->data());
    EmitText(QStringLiteral("-->"));
}

void TBaseFormatter::VisitDocument(TDocument *document)
{
    // Comments and instructions beside the root element are not visited.
    if (TElement *root = document->documentElement())
        VisitElement(root);
}

void TBaseFormatter::VisitElement(TElement *element)
{
    VisitChildren(element);
}

void TBaseFormatter::VisitEntityReference(TEntityReference *node)
{
    EmitText(QLatin1Char('&') + node->nodeName() + QLatin1Char(';'));
}

void TBaseFormatter::VisitInstruction(TProcessingInstruction *)
{
}

void TBaseFormatter::VisitText(TTextNode *node)
{
    EmitText(node->data());
}
