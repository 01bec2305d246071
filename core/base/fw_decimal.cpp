// The decimal separator of the user's regional settings, numbers read and written with it,
// and rounding to the nearest whole number.
#include "fw_decimal.h"

#include <QLocale>
#include <cmath>

namespace {

// A null QChar means no override is set, so fwDecimalSeparator falls back to the locale. Returned
// by reference so that the setter can assign to it.
QChar &decimalOverride()
{
    static QChar separator;
    return separator;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QChar fwDecimalSeparator()
{
    const QChar set = decimalOverride();
    if (!set.isNull())
        return set;
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

// Passing a null QChar drops the override and brings the locale's separator back.
void fwSetDecimalSeparator(QChar separator)
{
    decimalOverride() = separator;
}

// Writes *value only on success. With "," as separator, " -1,5e3 " becomes "-1.5e3" and gives
// -1500; a group separator, as in "1 000", makes the text fail.
bool fwTextToFloat(const QString &text, double *value)
{
    const QString t = text.trimmed();
    const QChar separator = fwDecimalSeparator();
    // Checked here rather than left to QString::toDouble, which also takes "inf", "nan"
    // and would need the separator to be ".".
    QString normal;
    normal.reserve(t.size());
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        normal += t[i++];
    int digits = 0;
    bool seenSeparator = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            ++digits;
            normal += c;
        } else if (c == separator && !seenSeparator) {
            seenSeparator = true;
            normal += u'.';
        } else {
            break;
        }
    }
    // Digits on both sides of the separator count together, so "5," and ",5" get past here while
    // "-" and "," do not.
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        normal += u'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            normal += t[i++];
        int expDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++expDigits)
            normal += t[i];
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    bool ok = false;
    const double result = normal.toDouble(&ok);
    if (!ok || !std::isfinite(result))
        return false;
    *value = result;
    return true;
}

QString fwFloatToText(double value)
{
    // Negative zero also compares equal to 0, so it never shows as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3".
    QString text = QString::number(value, 'g', 15);
    const QChar separator = fwDecimalSeparator();
    if (separator != u'.')
        text.replace(u'.', separator);
    return text;
}

double fwRoundHalfEven(double value)
{
    // Ties go to the even neighbour, where std::round alone would go away from zero: 2.5 halves to
    // 1.25, rounds to 1 and doubles to 2, while 3.5 gives 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}
