// The tree builder: turns the tokens of the HTML reader into a document tree.
#pragma once

#include <QString>
#include <memory>

class TDocument;

// Builds a document tree from an HTML text. It adds what the reader does not know: which
// elements are empty, and which container an element needs, which is how open paragraphs,
// list items, cells and rows are closed without end tags. A structural error stops the build
// where it occurs and keeps what was built.
class THtmlParser
{
public:
    // Elements nest at most this deep; a deeper element stops the build like a structural
    // error, so that no walk over the tree can exhaust the stack.
    static constexpr int MaxElementDepth = 1024;

    THtmlParser();
    ~THtmlParser();
    THtmlParser(const THtmlParser &) = delete;
    THtmlParser &operator=(const THtmlParser &) = delete;

    // A new document; the caller owns it.
    std::unique_ptr<TDocument> ParseText(const QString &htmlText);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
