// Plain routines over the libxml2 DOM with which the system builds and reads its XML.
#pragma once

#include <QByteArray>
#include <QString>
#include <libxml/tree.h>
#include <memory>

// Frees a document with everything in it.
struct XmlDocumentFree
{
    void operator()(xmlDoc *doc) const;
};
using XmlDocumentPtr = std::unique_ptr<xmlDoc, XmlDocumentFree>;

// The document as a node, for the routines that take a parent (the root is its child).
inline xmlNodePtr XmlDocumentNode(xmlDocPtr doc)
{
    return reinterpret_cast<xmlNodePtr>(doc);
}

// Names given to the lookups are path expressions relative to the node: a plain name
// ("Ticket", "soap:Body") selects the first child element of that name; anything else
// ("Fare/Total", "@id", "*[2]") is evaluated as XPath. A null node is "none": lookups give
// none, empty text or 0, and the routines that change a node do nothing.

// A new document with the declaration version "1.0", encoding "UTF-8", and a root element
// of that name when the name is not empty.
XmlDocumentPtr XmlNewDocument(const QString &rootName = QString());

// Empties an element that has a parent: its children, attributes and unused namespace
// declarations go, the element keeps its name and place. Everything that was below it is
// freed, so pointers to those nodes must not be used any more.
void XmlClearNode(xmlNodePtr node);

// Appends a new element to the parent and returns it; none for a none parent.
xmlNodePtr XmlAddChild(xmlNodePtr parent, const QString &name);
// The first node the name selects below the parent, or a new element of that name.
xmlNodePtr XmlFindOrAddChild(xmlNodePtr parent, const QString &name);
xmlNodePtr XmlFindOrAddChildElement(xmlNodePtr parent, const QString &name);
// Appends a text node to the node and returns the node.
xmlNodePtr XmlAppendText(xmlNodePtr node, const QString &text);
// A new child element with the text.
xmlNodePtr XmlAddChildText(xmlNodePtr parent, const QString &name, const QString &text);
// The text becomes the whole content of the first node the name selects; a new child
// element with the text when nothing is selected.
xmlNodePtr XmlSetChildText(xmlNodePtr parent, const QString &name, const QString &text);
// The text becomes the whole content of the found or added child element.
xmlNodePtr XmlPutChildText(xmlNodePtr parent, const QString &name, const QString &text);
// Sets an attribute of an element, replacing one of the same name.
void XmlSetAttribute(xmlNodePtr node, const QString &name, const QString &value);

// The text content of the first node the name selects; empty when there is none.
QString XmlGetChildText(xmlNodePtr node, const QString &name);
// That text as a number written with "." or "," as decimal separator and any blanks;
// 0 when there is no such node or the text is no number.
double XmlGetChildFloat(xmlNodePtr node, const QString &name);
// XmlGetChildFloat rounded to the nearest whole number, ties to the even neighbour;
// 0 as well for a number beyond the 64-bit range.
qint64 XmlGetChildInt64(xmlNodePtr node, const QString &name);
// The attribute's text; empty for a none node or a missing attribute.
QString XmlGetAttribute(xmlNodePtr node, const QString &name);

// Reading and writing whole documents. White space is kept; external entities and network
// access are never used. A text that is not well-formed XML raises EFWError with the
// parser's line and message.
XmlDocumentPtr XmlLoadFromText(const QByteArray &xml);
XmlDocumentPtr XmlLoadFromFile(const QString &path);
// The document in UTF-8 with its declaration.
QByteArray XmlSaveToText(xmlDocPtr doc);
void XmlSaveToFile(xmlDocPtr doc, const QString &path);
