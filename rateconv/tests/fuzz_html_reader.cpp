// libFuzzer target: the HTML reader, the tree builder and the rates formatter on any input.
#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/html_nbrb.h>
#include <rateconv/html/html_parser.h>
#include <rateconv/html/rateconv_error.h>

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

// The bytes as the program reads a page (windows-1251 within Latin-1 range is enough to reach
// every delimiter), or, when the first byte is odd, as raw 16-bit characters so that the
// characters above 255 are reached too.
QString textOf(const uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    if (data[0] & 1) {
        QString text;
        for (size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        return text;
    }
    return QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);
    THtmlParser parser;
    std::unique_ptr<TDocument> document = parser.ParseText(text);
    try {
        THtmlNbrb formatter(QDate(2004, 11, 18));
        formatter.FormatDocument(document.get());
    } catch (const ERateconvError &) {
        // A page for another date: the formatter's own failure.
    }
    // Walk the finished tree with a search as well.
    const auto all = document->getElementsByTagName(QStringLiteral("*"));
    volatile int count = all->length();
    (void)count;
    return 0;
}
