// The formatter of the National Bank's daily rates page into the standard rates text.
#include <rateconv/html/html_nbrb.h>

#include <rateconv/html/html_dom_core.h>
#include <rateconv/html/regional_settings.h>

namespace {

const QString kDatePhrase = QStringLiteral("Официальные курсы иностранных валют на ");
const QString kTableMark = QStringLiteral("stexttbl");
const QString kHeadingCode = QStringLiteral("Код");
const QChar kNoBreakSpace = QChar(0x00A0);

// Trims blanks and control characters (every code up to the blank) at both ends.
QString trimControls(const QString &value)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && value.at(start).unicode() <= 32)
        ++start;
    while (end > start && value.at(end - 1).unicode() <= 32)
        --end;
    return value.mid(start, end - start);
}

// The text of a cell: the value of its only child; empty for no child or several.
QString cellText(const TNode *cell)
{
    if (cell->childNodes()->length() != 1)
        return QString();
    return cell->firstChild()->nodeValue();
}

} // namespace

THtmlNbrb::THtmlNbrb(const QDate &requestedDate)
    : m_requestedDate(requestedDate)
{
    SetFilter(0xFF);
}

QString THtmlNbrb::FitField(const QString &value, int width, bool alignRight)
{
    const QString trimmed = trimControls(value);
    const QString padded = alignRight ? trimmed.rightJustified(width, QLatin1Char(' '))
                                      : trimmed.leftJustified(width, QLatin1Char(' '));
    return padded.left(width);
}

void THtmlNbrb::EmitText(const QString &)
{
    // No text of the page reaches the output except through AddLine.
}

void THtmlNbrb::VisitElement(TElement *element)
{
    TBaseFormatter::VisitElement(element);
    // The attributes after the content: a date phrase inside the rates table comes first.
    VisitAttributes(element);
}

void THtmlNbrb::VisitText(TTextNode *node)
{
    TBaseFormatter::VisitText(node);
    checkDatePhrase(node->data());
}

void THtmlNbrb::VisitAttribute(TAttr *attr)
{
    TBaseFormatter::VisitAttribute(attr);
    TElement *owner = attr->ownerElement();
    if (owner && attr->nodeValue() == kTableMark && owner->nodeName() == QLatin1String("table"))
        writeRatesTable(owner);
}

void THtmlNbrb::checkDatePhrase(const QString &text)
{
    if (!text.contains(kDatePhrase))
        return;
    // Characters 40 to 49 of the text, wherever the phrase stands in it.
    const QDate pageDate = TRegionalSettings::ParseShortDate(QStringView(text).mid(39, 10));
    AddLine(QString());
    AddLine(QStringLiteral("Курсы валют, установленные Нацбанком РБ."));
    if (pageDate != m_requestedDate) {
        throw ERateconvError(QStringLiteral("Курсы валют на ")
            + TRegionalSettings::LongDate(m_requestedDate) + QStringLiteral(" отсутствуют "));
    }
    AddLine(QStringLiteral("c ") + TRegionalSettings::LongDate(pageDate) + QStringLiteral(" года"));
    AddLine(QStringLiteral("  Шкала       Название валюты         Код   Официальн"));
}

void THtmlNbrb::writeRatesTable(TElement *table)
{
    const std::unique_ptr<TSearchNodeList> rows = table->getElementsByTagName(QStringLiteral("tr"));
    for (int r = 0; r < rows->length(); ++r) {
        const std::unique_ptr<TSearchNodeList> cells =
            rows->item(r)->getElementsByTagName(QStringLiteral("td"));
        if (cells->length() != 3)
            continue;
        const QString code = cellText(cells->item(0));
        if (code == kHeadingCode)
            continue;
        const QString scaleAndName = cellText(cells->item(1));
        const qsizetype blank = scaleAndName.indexOf(QLatin1Char(' '));
        const QString scale = blank < 0 ? QString() : scaleAndName.left(blank);
        const QString name = blank < 0 ? scaleAndName : scaleAndName.mid(blank + 1);
        QString rate = cellText(cells->item(2));
        rate.remove(kNoBreakSpace);
        AddLine(FitField(scale, 6, true) + FitField(name, 30, false) + FitField(code, 3, true)
            + FitField(rate, 11, true));
    }
}
