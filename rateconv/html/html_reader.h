// A forgiving single-pass reader that cuts an HTML text into tokens.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class THtmlReader;

// A handler of one token kind; it reads the current token from the reader.
using THtmlReaderEvent = std::function<void(THtmlReader &reader)>;

// Cuts a whole page into tokens and reports each to the handler of its kind, in input order.
// It never rejects input: a construct that cannot be read is put back and read as text, or as
// the entity references "lt" and "amp". It knows nothing of which elements exist or nest, and
// reads the content of every element alike, script and style included.
class THtmlReader
{
public:
    // Node-type codes of the current token.
    enum TokenType : int {
        ttNone = 0,
        ttElement = 1, // element start and start-tag end
        ttAttribute = 2, // attribute start and attribute end
        ttText = 3,
        ttCDataSection = 4,
        ttEntityReference = 5,
        ttComment = 8,
        ttDocumentType = 10,
        ttEndTag = 255,
    };

    THtmlReader();
    ~THtmlReader();
    THtmlReader(const THtmlReader &) = delete;
    THtmlReader &operator=(const THtmlReader &) = delete;

    // Sets the input and puts the position at its start.
    void SetHtmlText(const QString &text);
    // Reads one token and reports it; false only when the input was already read to its end.
    bool ReadNext();

    // The current token.
    int NodeType() const;
    const QString &Prefix() const;
    const QString &LocalName() const;
    // The prefix, ":" and the local name, or the local name alone.
    QString QualifiedName() const;
    const QString &Value() const;
    const QString &PublicID() const;
    const QString &SystemID() const;
    // A "/" stood just before the ">" of the start tag.
    bool IsEmptyElement() const;

    // Handler slots; an empty slot is skipped.
    THtmlReaderEvent OnElementStart;
    THtmlReaderEvent OnStartTagEnd;
    THtmlReaderEvent OnEndTag;
    THtmlReaderEvent OnAttributeStart;
    THtmlReaderEvent OnAttributeEnd;
    THtmlReaderEvent OnText;
    THtmlReaderEvent OnCDataSection;
    THtmlReaderEvent OnComment;
    THtmlReaderEvent OnEntityReference;
    THtmlReaderEvent OnDocumentType;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
