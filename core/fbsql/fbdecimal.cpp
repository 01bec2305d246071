// Exact decimal texts of scaled integers.
#include "fbdecimal.h"

#include <cmath>
#include <limits>

#include <QLocale>

namespace FbDecimal {

QString toText(qint64 scaled, int scale)
{
    const bool negative = scaled < 0;
    // The magnitude as unsigned, so that the smallest 64-bit value has one too.
    quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    if (scale >= 0 && scale <= 40) {
        // Written backwards into a buffer and made a string once: the driver reads every
        // NUMERIC value through here.
        char16_t buffer[64];
        char16_t *const end = buffer + 64;
        char16_t *p = end;
        for (int i = 0;; ++i) {
            if (scale > 0 && i == scale)
                *--p = u'.';
            *--p = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
            if (magnitude == 0 && i >= scale)
                break;
        }
        if (negative)
            *--p = u'-';
        return QString(reinterpret_cast<const QChar *>(p), end - p);
    }
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale + 1 - digits.size(), u'0') + digits;
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

namespace {

// Walks a number of the form: optional sign, digits, optional "." and decimals. Each digit
// goes to take(digit, decimalsBefore), decimalsBefore being -1 before the point; take
// answers false to stop at a digit it cannot hold. False when the text is not of that
// form or take stopped.
template<typename Take>
bool scanNumber(QStringView t, bool *negative, Take take)
{
    qsizetype i = 0;
    *negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        *negative = t[i] == u'-';
        ++i;
    }
    int decimals = -1;
    bool anyDigit = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || !take(int(c - u'0'), decimals))
            return false;
        anyDigit = true;
        if (decimals >= 0)
            ++decimals;
    }
    return anyDigit;
}

} // namespace

bool toScaled(const QString &text, int scale, qint64 *scaled)
{
    // Accumulated as a negative number: its range holds the smallest value as well.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    int decimals = -1;
    bool negative = false;
    const bool ok = scanNumber(QStringView(text).trimmed(), &negative, [&](int d, int before) {
        decimals = before;
        if (before >= scale)
            return d == 0; // surplus decimals must be zeros; they are not kept
        if (value < min / 10 || value * 10 < min + d)
            return false;
        value = value * 10 - d;
        decimals = before >= 0 ? before + 1 : -1;
        return true;
    });
    if (!ok)
        return false;
    for (int k = qMax(decimals, 0); k < scale; ++k) {
        if (value < min / 10)
            return false;
        value *= 10;
    }
    if (!negative) {
        if (value == min)
            return false;
        value = -value;
    }
    *scaled = value;
    return true;
}

bool toDouble(QStringView text, double *value)
{
    // Powers of ten that doubles hold exactly.
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 exactLimit = quint64(1) << 53;
    quint64 digits = 0;
    int decimals = 0;
    bool negative = false;
    const bool ok = scanNumber(text, &negative, [&](int d, int before) {
        digits = digits * 10 + quint64(d);
        decimals = before + 1;
        return digits < exactLimit && decimals <= 22;
    });
    if (!ok)
        return false;
    const double magnitude = double(digits) / powers[qMax(decimals, 0)];
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool fromDouble(double value, int scale, qint64 *scaled)
{
    if (!std::isfinite(value) || scale < 0 || scale > 18)
        return false;
    // "d.ddde±x": the significant digits and the power of ten of the first one
    const QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return false;
    bool ok = false;
    const int exponent = text.mid(e + 1).toInt(&ok);
    if (!ok)
        return false;
    const bool negative = text.startsWith(u'-');
    QString digits;
    for (qsizetype i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != u'.')
            digits += text[i];
    }
    // value = digits * 10^(exponent - (count - 1)); scaled = digits * 10^shift
    const int shift = exponent - int(digits.size() - 1) + scale;
    qint64 magnitude = 0;
    if (shift >= 0) {
        if (value == 0) {
            *scaled = 0;
            return true;
        }
        if (digits.size() + shift > 18)
            return false;
        for (QChar c : digits)
            magnitude = magnitude * 10 + (c.unicode() - u'0');
        for (int i = 0; i < shift; ++i)
            magnitude *= 10;
    } else {
        const qsizetype kept = digits.size() + shift;
        if (kept > 18)
            return false;
        for (qsizetype i = 0; i < kept; ++i)
            magnitude = magnitude * 10 + (digits[i].unicode() - u'0');
        // the first digit dropped decides, half away from zero
        if (kept >= 0 && kept < digits.size() && digits[kept] >= u'5')
            ++magnitude;
    }
    *scaled = negative ? -magnitude : magnitude;
    return true;
}

} // namespace FbDecimal
