// The Russian regional date rules of the machines the converter runs on.
#include <rateconv/html/regional_settings.h>

#include <array>

namespace {

// Month names in the form a date is written with ("18 Ноября 2004 года"); the client's
// reader of the rates text compares their first three letters, capital first.
const std::array<const char16_t *, 12> kMonthNames = {
    u"Января", u"Февраля", u"Марта", u"Апреля", u"Мая", u"Июня",
    u"Июля", u"Августа", u"Сентября", u"Октября", u"Ноября", u"Декабря",
};

// Width of the century window of two-digit years: they fall within the hundred years that
// begin this many years before the current year.
constexpr int kTwoDigitYearWindow = 50;

// Reads a run of decimal digits at pos; returns how many digits it held (0 for none).
int scanNumber(QStringView text, qsizetype &pos, int &value)
{
    int digits = 0;
    value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        if (digits < 9) // more digits than that fail the caller's count check anyway
            value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits;
}

void skipBlanks(QStringView text, qsizetype &pos)
{
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
}

} // namespace

QString TRegionalSettings::ShortDate(const QDate &date)
{
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString TRegionalSettings::LongDate(const QDate &date)
{
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(LongMonthName(date.month()))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString TRegionalSettings::LongMonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(kMonthNames[month - 1]);
}

QDate TRegionalSettings::ParseShortDate(QStringView text, int currentYear)
{
    qsizetype pos = 0;
    skipBlanks(text, pos);
    int day = 0, month = 0, year = 0;
    const int dayDigits = scanNumber(text, pos, day);
    if (dayDigits < 1 || dayDigits > 2 || pos >= text.size() || text[pos] != u'.')
        return QDate();
    ++pos;
    const int monthDigits = scanNumber(text, pos, month);
    if (monthDigits < 1 || monthDigits > 2)
        return QDate();
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        const int yearDigits = scanNumber(text, pos, year);
        if (yearDigits == 1 || yearDigits == 2) {
            const int centuryBase = currentYear - kTwoDigitYearWindow;
            year += centuryBase / 100 * 100;
            if (year < centuryBase)
                year += 100;
        } else if (yearDigits != 4) {
            return QDate();
        }
    } else {
        year = currentYear;
    }
    skipBlanks(text, pos);
    if (pos != text.size() || year < 1)
        return QDate();
    return QDate(year, month, day); // invalid for a day or month out of range
}

QDate TRegionalSettings::ParseShortDate(QStringView text)
{
    return ParseShortDate(text, QDate::currentDate().year());
}
