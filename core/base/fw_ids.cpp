// Object id texts and the program-wide id allocation state.
#include "fw_ids.h"

#include <limits>

// Turns ids into decimal text and back, and holds the id allocation state. An id is a 64-bit count
// of ten-thousandths, so raw 12500 is written "1.25" and raw -5 "-0.0005". StrToID works on the
// digits without going through double, which keeps long ids exact. The fwids functions return
// references to statics, and resetAllocation assigns through them.
QString IDToStr(TObjectID id)
{
    const qint64 raw = id.raw;
    const bool negative = raw < 0;
    // Work on the unsigned magnitude so that the smallest value does not overflow.
    const quint64 mag = negative ? quint64(0) - quint64(raw) : quint64(raw);
    QString text = QString::number(mag / 10000);
    quint64 frac = mag % 10000;
    if (frac != 0) {
        // Leading zeros carry the place value: 50 becomes "0050" and, once trimmed, "005".
        QString places = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (places.endsWith(QLatin1Char('0')))
            places.chop(1);
        text += QLatin1Char('.') + places;
    }
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

TObjectID StrToID(const QString &text)
{
    const QString s = text.trimmed();
    int pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == QLatin1Char('-') || s[pos] == QLatin1Char('+'))) {
        negative = s[pos] == QLatin1Char('-');
        ++pos;
    }
    quint64 whole = 0;
    int wholeDigits = 0;
    bool tooLong = false;
    // isDigit also accepts digits of other scripts; the bound of 128 keeps to ASCII, where
    // subtracting '0' gives the digit's value.
    while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128) {
        // Past the limit of 922337203685477 whole is left alone so that it cannot overflow, but
        // the digits are still walked: trailing junk then gives 0, not the range error.
        if (!tooLong) {
            whole = whole * 10 + quint64(s[pos].unicode() - '0');
            tooLong = whole > quint64(std::numeric_limits<qint64>::max() / 10000);
        }
        ++wholeDigits;
        ++pos;
    }
    quint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (pos < s.size() && (s[pos] == QLatin1Char('.') || s[pos] == QLatin1Char(','))) {
        ++pos;
        while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128) {
            const int digit = s[pos].unicode() - '0';
            if (fracDigits < 4)
                frac = frac * 10 + quint64(digit);
            else if (fracDigits == 4)
                roundUp = digit >= 5;
            ++fracDigits;
            ++pos;
        }
    }
    if (pos != s.size() || (wholeDigits == 0 && fracDigits == 0))
        return TObjectID();
    // A number the id cannot hold is an error, not "no id".
    if (tooLong)
        fwIdOutOfRange();
    // "1.5" reads frac as 5, which needs three more zeros to mean 5000.
    for (int i = fracDigits; i < 4; ++i)
        frac *= 10;
    // "1.23456" arrives as whole 1, frac 2345 and roundUp, giving raw 12346; "0.99995" gives 9999
    // + 1, which carries into a whole 1.
    const TObjectID magnitude = TObjectID::fromInt(qint64(whole)) + TObjectID::fromRaw(qint64(frac + (roundUp ? 1 : 0)));
    return negative ? -magnitude : magnitude;
}

namespace fwids {

TObjectID &NextID()
{
    static TObjectID value;
    return value;
}

TObjectID &LastID()
{
    static TObjectID value;
    return value;
}

int &IdStep()
{
    static int value = 0;
    return value;
}

int &UseSeparateId()
{
    static int value = 0;
    return value;
}

void resetAllocation()
{
    NextID() = TObjectID();
    LastID() = TObjectID();
    IdStep() = 0;
    UseSeparateId() = 0;
}

} // namespace fwids
