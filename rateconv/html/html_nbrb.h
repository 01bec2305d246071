// The formatter of the National Bank's daily rates page into the standard rates text.
#pragma once

#include <rateconv/html/base_formatter.h>

#include <QDate>

// Drops all ordinary text of the page; writes the header lines when it meets the page's date
// phrase (checking that the page is for the requested date) and one fixed-width line per
// currency when it meets the table marked "stexttbl".
class THtmlNbrb : public TBaseFormatter
{
public:
    explicit THtmlNbrb(const QDate &requestedDate);

    // Fits a field to its width: trimmed of blanks and control characters, padded with
    // blanks on the left (right alignment) or on the right, then cut to the width.
    static QString FitField(const QString &value, int width, bool alignRight);

protected:
    void EmitText(const QString &text) override;
    void VisitElement(TElement *element) override;
    void VisitText(TTextNode *node) override;
    void VisitAttribute(TAttr *attr) override;

private:
    void checkDatePhrase(const QString &text);
    void writeRatesTable(TElement *table);

    QDate m_requestedDate;
};
