// Exact decimal texts of scaled integers.
#include "fbdecimal.h"

#include <limits>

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

bool toScaled(const QString &text, int scale, qint64 *scaled)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    // Accumulated as a negative number: its range holds the smallest value as well.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    int decimals = -1; // -1 before the point
    bool anyDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        anyDigit = true;
        const int d = c.unicode() - '0';
        if (decimals >= 0 && decimals >= scale) {
            if (d != 0)
                return false;
            continue;
        }
        if (value < min / 10 || value * 10 < min + d)
            return false;
        value = value * 10 - d;
        if (decimals >= 0)
            ++decimals;
    }
    if (!anyDigit)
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
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    quint64 digits = 0;
    int decimals = -1; // -1 before the point
    bool anyDigit = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        anyDigit = true;
        digits = digits * 10 + (c - u'0');
        if (digits >= exactLimit)
            return false;
        if (decimals >= 0 && ++decimals > 22)
            return false;
    }
    if (!anyDigit)
        return false;
    const double magnitude = double(digits) / powers[qMax(decimals, 0)];
    *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace FbDecimal
