// Display formats of the grids: number and date patterns and the cell text of each kind.
#include <forms/grid/display_format.h>

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Splits a pattern into sections at ";" outside quotes.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar ch : pattern) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            current += ch;
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
            current += ch;
        } else if (ch == u';') {
            sections << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    sections << current;
    return sections;
}

// What a number section asks for.
struct NumberSection
{
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int decimals = 0;
    int minDecimals = 0;
    bool thousands = false;
    bool scientific = false;
    bool expSignAlways = false;
    int expDigits = 0;
    bool hasPlaceholder = false;
};

// One element of a number section: a literal character or a placeholder.
struct Token
{
    enum Kind { Literal, Zero, Hash, Point, Comma, Exponent };
    Kind kind = Literal;
    QChar ch;
    bool plus = false; // Exponent: "E+" shows the sign of positive exponents too
    int digits = 0;    // Exponent: minimum digits
};

QList<Token> tokens(const QString &section)
{
    QList<Token> out;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar ch = section.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                out << Token{Token::Literal, ch};
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'0') {
            out << Token{Token::Zero, ch};
        } else if (ch == u'#') {
            out << Token{Token::Hash, ch};
        } else if (ch == u'.') {
            out << Token{Token::Point, ch};
        } else if (ch == u',') {
            out << Token{Token::Comma, ch};
        } else if ((ch == u'E' || ch == u'e') && i + 1 < section.size()
                   && (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            Token t{Token::Exponent, ch, section.at(i + 1) == u'+'};
            i += 1;
            while (i + 1 < section.size() && section.at(i + 1) == u'0') {
                ++t.digits;
                ++i;
            }
            out << t;
        } else {
            out << Token{Token::Literal, ch};
        }
    }
    return out;
}

NumberSection analyse(const QList<Token> &section)
{
    NumberSection s;
    bool afterPoint = false;
    bool firstZeroSeen = false;
    for (const Token &t : section) {
        switch (t.kind) {
        case Token::Zero:
        case Token::Hash:
            if (s.scientific)
                break;
            s.hasPlaceholder = true;
            if (afterPoint) {
                ++s.decimals;
                if (t.kind == Token::Zero)
                    s.minDecimals = s.decimals;
            } else {
                ++s.intPlaceholders;
                if (t.kind == Token::Zero)
                    firstZeroSeen = true;
                if (firstZeroSeen)
                    ++s.minIntDigits;
            }
            break;
        case Token::Point:
            afterPoint = true;
            break;
        case Token::Comma:
            s.thousands = true;
            break;
        case Token::Exponent:
            if (!s.scientific) {
                s.scientific = true;
                s.expSignAlways = t.plus;
                s.expDigits = t.digits;
            }
            break;
        case Token::Literal:
            break;
        }
    }
    return s;
}

// The group separator and decimal point of a locale, asked of the locale once for the last
// locale used (a column of amounts formats every cell in one locale).
struct LocaleMarks
{
    QString group;
    QString point;
};

const LocaleMarks &localeMarks(const QLocale &locale)
{
    thread_local QLocale last(QLocale::c());
    thread_local LocaleMarks marks{last.groupSeparator(), last.decimalPoint()};
    if (!(locale == last)) {
        last = locale;
        marks = LocaleMarks{locale.groupSeparator(), locale.decimalPoint()};
    }
    return marks;
}

// `zeros` leading zeros and then `digits`, with the separator between groups of three.
QString groupDigits(int zeros, QStringView digits, const QString &sep)
{
    const qsizetype n = zeros + digits.size();
    QString out;
    out.reserve(n + (n / 3) * sep.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += i < zeros ? QChar(u'0') : digits.at(i - zeros);
    }
    return out;
}

// Room for the digits quickDigits writes.
constexpr int quickDigitsRoom = 24;

// The digits of the usual amounts (a non-negative value under 1e12 once scaled, at most 9
// places) without the point, most significant first, at least one before the places; null
// for any other value (fixedDigits makes those). They end at the end of `room`; the answer
// points to the first and `count` tells how many. The 15-digit rounding moves such a value by
// under 0.0005 of its last kept place and the scaling errs by under 0.0002, so wherever the
// scaled value is more than 0.001 away from a half both roundings agree; nearer a half the
// answer is null too.
const char *quickDigits(double value, int decimals, char (&room)[quickDigitsRoom], int *count)
{
    static constexpr double scales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!(value >= 0) || decimals < 0 || decimals > 9)
        return nullptr;
    const double scaled = value * scales[decimals];
    if (!(scaled < 1e12))
        return nullptr;
    const double whole = std::floor(scaled);
    const double part = scaled - whole;
    if (std::abs(part - 0.5) <= 1e-3)
        return nullptr;
    quint64 n = quint64(whole) + (part > 0.5 ? 1 : 0);
    char *const end = room + quickDigitsRoom;
    char *first = end;
    do {
        *--first = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (end - first <= decimals)
        *--first = '0';
    *count = int(end - first);
    return first;
}

// The digits of a non-negative value with `decimals` places, rounded half away from zero on
// its 15 significant digits (so 2.675 gives 2.68 as the stored decimal reads, not 2.67).
QString fixedDigits(double value, int decimals)
{
    if (value == 0)
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
    // the usual amounts round straight from the scaled value
    {
        char room[quickDigitsRoom];
        int count = 0;
        if (const char *digits = quickDigits(value, decimals, room, &count)) {
            QString out(count + (decimals > 0 ? 1 : 0), Qt::Uninitialized);
            QChar *o = out.data();
            for (int i = 0; i < count; ++i) {
                if (i == count - decimals && decimals > 0)
                    *o++ = u'.';
                *o++ = QLatin1Char(digits[i]);
            }
            return out;
        }
    }
    // 15 significant digits, d.dddddddddddddde±x, written without going through a QString
    char buf[64];
    // The shortest text that reads back as the value is much quicker to make; when it has at
    // most 15 significant digits it is the 15-digit rounding itself (any such decimal reads
    // back to one double), otherwise the digits are rounded to 15 as asked.
    std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char *e = std::find(buf, res.ptr, 'e');
    if (e - buf > 16) // "d." and more than 14 further digits
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    e = std::find(buf, res.ptr, 'e');
    char digits[24]; // the significant digits, one more in front for a carry
    int count = 0;
    digits[count++] = '0';
    for (const char *p = buf; p < e && count < int(sizeof digits); ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), res.ptr, exponent);
    // digits[1..count) hold d.ddd…; the point stands after digit number exponent + 1
    int intLen = exponent + 1;
    const int keep = intLen + decimals; // significant digits that stay
    if (keep < 0)
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
    int first = 1;
    if (keep < count - 1) {
        const bool up = digits[1 + keep] >= '5';
        count = 1 + keep;
        if (up) {
            int i = count - 1;
            while (i >= 1 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            ++digits[i]; // digits[0] becomes '1' when the carry runs through every digit
            if (i == 0) {
                first = 0;
                ++intLen;
            }
        }
    }
    // digit k of the value (0 = first integer digit), '0' past the significant ones
    auto digitAt = [&](int k) { return first + k < count ? digits[first + k] : '0'; };
    const int length = (intLen > 0 ? intLen : 1) + (decimals > 0 ? decimals + 1 : 0);
    QString out(length, Qt::Uninitialized);
    QChar *o = out.data();
    if (intLen > 0) {
        for (int k = 0; k < intLen; ++k)
            *o++ = QLatin1Char(digitAt(k));
        if (decimals > 0) {
            *o++ = u'.';
            for (int k = 0; k < decimals; ++k)
                *o++ = QLatin1Char(digitAt(intLen + k));
        }
    } else {
        *o++ = u'0';
        if (decimals > 0) {
            *o++ = u'.';
            // -intLen zeros after the point, then the significant digits
            for (int k = 0; k < decimals; ++k)
                *o++ = k < -intLen ? QChar(u'0') : QLatin1Char(digitAt(k + intLen));
        }
    }
    return out;
}

// One section of a number pattern, read once.
struct ParsedSection
{
    QList<Token> tokens;
    NumberSection number;
    bool empty = true;
    bool plain = false; // only digit places, separators and one point: no text, no exponent
};

// The sections of a number pattern: positive, negative, zero.
struct ParsedPattern
{
    int count = 0;
    ParsedSection sections[3];
};

// Number patterns are read once per thread, not for every cell formatted: a column of
// 100,000 amounts uses one pattern.
const ParsedPattern &parsedPattern(const QString &pattern)
{
    thread_local QHash<QString, ParsedPattern> cache;
    // a column asks for its one pattern cell after cell: the last answer is kept at hand
    // (a copy: the values of the hash move when it grows)
    thread_local QString lastPattern;
    thread_local ParsedPattern lastParsed;
    thread_local bool haveLast = false;
    if (haveLast && pattern == lastPattern)
        return lastParsed;
    auto keep = [&](const ParsedPattern &p) -> const ParsedPattern & {
        lastPattern = pattern;
        lastParsed = p;
        haveLast = true;
        return lastParsed;
    };
    auto it = cache.constFind(pattern);
    if (it != cache.cend())
        return keep(it.value());
    if (cache.size() > 256)
        cache.clear();
    ParsedPattern parsed;
    const QStringList sections = splitSections(pattern);
    parsed.count = int(sections.size());
    for (int i = 0; i < 3 && i < sections.size(); ++i) {
        parsed.sections[i].tokens = tokens(sections.at(i));
        parsed.sections[i].number = analyse(parsed.sections[i].tokens);
        parsed.sections[i].empty = sections.at(i).isEmpty();
        const QList<Token> &t = parsed.sections[i].tokens;
        parsed.sections[i].plain = parsed.sections[i].number.hasPlaceholder && !parsed.sections[i].number.scientific
                                   && std::count_if(t.cbegin(), t.cend(), [](const Token &k) { return k.kind == Token::Point; }) <= 1
                                   && std::all_of(t.cbegin(), t.cend(), [](const Token &k) {
                                          return k.kind == Token::Zero || k.kind == Token::Hash || k.kind == Token::Point
                                                 || k.kind == Token::Comma;
                                      });
    }
    return keep(cache.insert(pattern, parsed).value());
}

// The text of a plain section (digit places, separators and a point only) in one piece: the
// integer digits `ip` without leading zeros, the places `fp` without the trailing zeros the
// section drops, "-" in front when asked. Written into `text`, whose room is reused.
template <typename Ch>
void putPlain(const Ch *ip, qsizetype ipSize, const Ch *fp, qsizetype fpSize, const NumberSection &s,
              const LocaleMarks &marks, bool minus, QString *text)
{
    const qsizetype zeros = std::max<qsizetype>(0, s.minIntDigits - ipSize);
    const qsizetype n = zeros + ipSize;
    const qsizetype groups = s.thousands && n > 0 ? (n - 1) / 3 : 0;
    text->resize((minus ? 1 : 0) + n + groups * marks.group.size() + (fpSize == 0 ? 0 : marks.point.size() + fpSize));
    QChar *o = text->data();
    if (minus)
        *o++ = u'-';
    for (qsizetype i = 0; i < n; ++i) {
        if (groups && i > 0 && (n - i) % 3 == 0)
            o = std::copy(marks.group.cbegin(), marks.group.cend(), o);
        *o++ = i < zeros ? QChar(u'0') : QChar(char16_t(ip[i - zeros]));
    }
    if (fpSize > 0) {
        o = std::copy(marks.point.cbegin(), marks.point.cend(), o);
        for (qsizetype i = 0; i < fpSize; ++i)
            *o++ = QChar(char16_t(fp[i]));
    }
}

// Formats a non-negative value by one section.
QString formatSection(double value, const ParsedSection &parsed, const QLocale &locale, const QString *known = nullptr)
{
    const QList<Token> &section = parsed.tokens;
    const NumberSection &s = parsed.number;
    QString intDigits;
    QString fracDigits;
    QString expText;
    if (s.hasPlaceholder) {
        double mantissa = value;
        if (s.scientific) {
            int exponent = 0;
            if (mantissa != 0) {
                exponent = int(std::floor(std::log10(mantissa))) - std::max(s.intPlaceholders, 1) + 1;
                mantissa = value / std::pow(10.0, exponent);
                // rounding may carry into one more integer digit
                const QString probe = fixedDigits(mantissa, s.decimals);
                if (probe.indexOf(u'.') > std::max(s.intPlaceholders, 1)
                    || (probe.indexOf(u'.') < 0 && probe.size() > std::max(s.intPlaceholders, 1))) {
                    ++exponent;
                    mantissa = value / std::pow(10.0, exponent);
                }
            }
            QString e = QString::number(std::abs(exponent));
            while (e.size() < s.expDigits)
                e.prepend(u'0');
            expText = (exponent < 0 ? QStringLiteral("-") : (s.expSignAlways ? QStringLiteral("+") : QString())) + e;
        }
        // the caller may have the digits of this value already
        const QString fixed = known && !s.scientific ? *known : fixedDigits(mantissa, s.decimals);
        const QStringView whole(fixed);
        const qsizetype point = whole.indexOf(u'.');
        QStringView ip = point < 0 ? whole : whole.left(point);
        QStringView fp = point < 0 ? QStringView() : whole.mid(point + 1);
        while (!ip.isEmpty() && ip.front() == u'0')
            ip = ip.mid(1);
        while (fp.size() > s.minDecimals && fp.back() == u'0')
            fp.chop(1);
        const int zeros = std::max(0, s.minIntDigits - int(ip.size()));
        if (parsed.plain) {
            QString out;
            putPlain(ip.utf16(), ip.size(), fp.utf16(), fp.size(), s, localeMarks(locale), false, &out);
            return out;
        }
        if (s.thousands)
            intDigits = groupDigits(zeros, ip, localeMarks(locale).group);
        else if (zeros == 0)
            intDigits = ip.toString();
        else
            intDigits = QString(zeros, u'0') + ip;
        fracDigits = fp.toString();
    }

    QString out;
    out.reserve(intDigits.size() + fracDigits.size() + expText.size() + section.size() + 2);
    bool afterPoint = false;
    bool intEmitted = false;
    bool fracEmitted = false;
    for (const Token &t : section) {
        switch (t.kind) {
        case Token::Literal:
            out += t.ch;
            break;
        case Token::Zero:
        case Token::Hash:
            if (!afterPoint && !intEmitted) {
                out += intDigits;
                intEmitted = true;
            } else if (afterPoint && !fracEmitted) {
                out += fracDigits;
                fracEmitted = true;
            }
            break;
        case Token::Point:
            if (!afterPoint) {
                afterPoint = true;
                if (!intEmitted) {
                    out += intDigits;
                    intEmitted = true;
                }
                if (!fracDigits.isEmpty())
                    out += localeMarks(locale).point;
            }
            break;
        case Token::Comma:
            break;
        case Token::Exponent:
            out += t.ch;
            out += expText;
            break;
        }
    }
    return out;
}

// Formats a finite value by a pattern read once into `text` (its room is reused). The value as
// the positive section would round it decides the zero section and the sign.
void formatParsed(double value, const ParsedPattern &parsed, const QLocale &locale, QString *text)
{
    const ParsedSection &positive = parsed.sections[0];
    const ParsedSection &negative = parsed.sections[1];
    const ParsedSection &zero = parsed.sections[2];
    const NumberSection &ps = positive.number;
    const bool ownNegative = parsed.count >= 2 && !negative.empty;
    const bool ownZero = parsed.count >= 3 && !zero.empty;
    if (positive.plain) {
        // the usual amounts: the digits are made on the stack and the text in one piece
        char room[quickDigitsRoom];
        int count = 0;
        if (const char *digits = quickDigits(std::abs(value), ps.decimals, room, &count)) {
            const bool rounded = std::any_of(digits, digits + count, [](char c) { return c != '0'; });
            if ((rounded || !ownZero) && !(value < 0 && rounded && ownNegative)) {
                const char *ip = digits;
                const char *ipEnd = digits + count - ps.decimals;
                while (ip < ipEnd && *ip == '0')
                    ++ip;
                const char *fpEnd = digits + count;
                while (fpEnd - ipEnd > ps.minDecimals && fpEnd[-1] == '0')
                    --fpEnd;
                putPlain(ip, ipEnd - ip, ipEnd, fpEnd - ipEnd, ps, localeMarks(locale), value < 0 && rounded, text);
                return;
            }
        }
    }
    const QString digits = fixedDigits(std::abs(value), ps.scientific ? 15 : ps.decimals);
    const bool rounded = std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (!rounded && ownZero)
        *text = formatSection(0, zero, locale);
    else if (value < 0 && rounded && ownNegative)
        *text = formatSection(-value, negative, locale);
    else if (value < 0 && rounded)
        *text = QStringLiteral("-") + formatSection(-value, positive, locale, &digits);
    else
        *text = formatSection(std::abs(value), positive, locale, &digits);
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// True when the locale writes numbers with the digits 0-9 and "-" (most do), so that a whole
// number can be written without it. The answer is kept for the last locale asked.
bool localeHasPlainDigits(const QLocale &locale)
{
    thread_local QLocale last(QLocale::c());
    thread_local bool plain = true;
    if (!(locale == last)) {
        last = locale;
        plain = locale.zeroDigit() == QLatin1String("0") && locale.negativeSign() == QLatin1String("-");
    }
    return plain;
}

void putTwoDigits(QChar *&out, int v)
{
    *out++ = QChar(u'0' + v / 10);
    *out++ = QChar(u'0' + v % 10);
}

// The two date patterns of nearly every date column, "dd.mm.yyyy" and "dd.mm.yyyy hh:nn",
// written straight into the text; false for any other pattern or a year outside 1..9999.
bool formatCommonDate(const QDate &date, const QTime &time, const QString &pattern, QString *text)
{
    const bool dateOnly = pattern == QLatin1String("dd.mm.yyyy");
    const bool withTime = !dateOnly && pattern == QLatin1String("dd.mm.yyyy hh:nn");
    if (!dateOnly && !withTime)
        return false;
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion for all three parts
    if (year < 1 || year > 9999)
        return false;
    text->resize(dateOnly ? 10 : 16); // the room of the text it had is reused
    QChar *out = text->data();
    putTwoDigits(out, day);
    *out++ = u'.';
    putTwoDigits(out, month);
    *out++ = u'.';
    putTwoDigits(out, year / 100);
    putTwoDigits(out, year % 100);
    if (withTime) {
        *out++ = u' ';
        putTwoDigits(out, time.hour());
        *out++ = u':';
        putTwoDigits(out, time.minute());
    }
    return true;
}

} // namespace

namespace GridFormat {

QString formatFloat(double value, const QString &pattern, const QLocale &locale)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    if (pattern.isEmpty()) {
        // whole numbers (the usual ids and counts) need no locale's float conversion
        if (value == std::trunc(value) && std::abs(value) < 1e15 && localeHasPlainDigits(locale))
            return QString::number(qint64(value));
        QString text = locale.toString(value, 'g', 15);
        text.remove(locale.groupSeparator());
        return text;
    }
    QString text;
    formatParsed(value, parsedPattern(pattern), locale, &text);
    return text;
}

QString formatDateTime(const QDateTime &value, const QString &pattern, const QLocale &locale)
{
    if (!value.isValid())
        return QString();
    QString common;
    if (formatCommonDate(value.date(), value.time(), pattern, &common))
        return common;
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool lastWasHour = false;
    const int n = pattern.size();
    int i = 0;
    auto runOf = [&](QChar c) {
        int j = i;
        while (j < n && pattern.at(j).toLower() == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar ch = pattern.at(i);
        const QChar lower = ch.toLower();
        if (ch == u'\'' || ch == u'"') {
            const int end = pattern.indexOf(ch, i + 1);
            const int stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lower == u'd') {
            const int len = runOf(u'd');
            if (len == 1)
                out += QString::number(date.day());
            else if (len == 2)
                out += twoDigits(date.day());
            else if (len == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (len == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (len == 5)
                out += formatDateTime(value, QStringLiteral("dd.mm.yyyy"), locale);
            else
                out += locale.toString(date, QLocale::LongFormat);
            i += len;
            lastWasHour = false;
            continue;
        }
        if (lower == u'm') {
            const int len = runOf(u'm');
            if (lastWasHour && len <= 2) {
                out += len == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            } else if (len == 1) {
                out += QString::number(date.month());
            } else if (len == 2) {
                out += twoDigits(date.month());
            } else if (len == 3) {
                out += locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.standaloneMonthName(date.month(), QLocale::LongFormat);
            }
            i += len;
            lastWasHour = false;
            continue;
        }
        if (lower == u'y') {
            const int len = runOf(u'y');
            out += len <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            i += len;
            lastWasHour = false;
            continue;
        }
        if (lower == u'h') {
            const int len = runOf(u'h');
            const bool ampm = pattern.toLower().contains(QLatin1String("am/pm"));
            int hour = time.hour();
            if (ampm) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += len == 1 ? QString::number(hour) : twoDigits(hour);
            i += len;
            lastWasHour = true;
            continue;
        }
        if (lower == u'n' || lower == u's') {
            const int len = runOf(lower);
            const int value = lower == u'n' ? time.minute() : time.second();
            out += len == 1 ? QString::number(value) : twoDigits(value);
            i += len;
            lastWasHour = false;
            continue;
        }
        if (lower == u'z') {
            const int len = runOf(u'z');
            out += len >= 3 ? QString::number(time.msec()).rightJustified(3, u'0') : QString::number(time.msec());
            i += len;
            continue;
        }
        if (pattern.mid(i, 5).toLower() == QLatin1String("am/pm")) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (ch == u'/') {
            out += u'.';
        } else {
            out += ch;
        }
        ++i;
    }
    return out;
}

QDate zeroDate()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

// A date and time as plain calendar values, in no time zone: no local-time lookup for every
// cell, and no hour that a daylight-saving change skips turns into an empty cell.
static QDateTime plainDateTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

bool quickDateText(const QVariant &value, const QString &pattern, QString *text)
{
    if (value.typeId() != QMetaType::QDate)
        return false;
    static const QTime midnight(0, 0);
    const QDate &d = *static_cast<const QDate *>(value.constData());
    return d.isValid() && d != zeroDate() && formatCommonDate(d, midnight, pattern, text);
}

QDateTime toPlainDateTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid() || d == zeroDate())
            return QDateTime();
        return plainDateTime(d, QTime(0, 0));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid() || dt.date() == zeroDate())
            return QDateTime();
        return plainDateTime(dt.date(), dt.time());
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? plainDateTime(zeroDate(), t) : QDateTime();
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QDateTime();
        static const char *const patterns[] = {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy",
                                               "d.M.yyyy", "dd.MM.yy"};
        for (const char *p : patterns) {
            QDateTime dt = QDateTime::fromString(text, QLatin1String(p));
            if (dt.isValid()) {
                if (dt.date().year() < 1950 && QLatin1String(p) == QLatin1String("dd.MM.yy"))
                    dt = dt.addYears(100);
                return plainDateTime(dt.date(), dt.time());
            }
        }
        QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
        if (iso.isValid())
            return plainDateTime(iso.date(), iso.time());
        const QDate isoDate = QDate::fromString(text, Qt::ISODate);
        return isoDate.isValid() ? plainDateTime(isoDate, QTime(0, 0)) : QDateTime();
    }
    default:
        break;
    }
    bool ok = false;
    const double days = value.toDouble(&ok);
    if (!ok || days <= 0)
        return QDateTime();
    const double whole = std::floor(days);
    const qint64 msecs = qint64(std::llround((days - whole) * 86400000.0));
    return plainDateTime(zeroDate().addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

QDateTime toDateTime(const QVariant &value)
{
    const QDateTime plain = toPlainDateTime(value);
    return plain.isValid() ? QDateTime(plain.date(), plain.time()) : plain;
}

bool isEmptyDate(const QVariant &value)
{
    return !toPlainDateTime(value).isValid();
}

double toNumber(const QVariant &value, bool *ok)
{
    bool good = false;
    double result = 0;
    if (value.isValid() && !value.isNull()) {
        if (value.typeId() == QMetaType::QString) {
            QString text = value.toString().trimmed();
            text.remove(u' ');
            text.remove(QChar(0x00A0));
            text.replace(u',', u'.');
            result = text.toDouble(&good);
        } else if (value.typeId() == QMetaType::Double) {
            // the usual stored numbers are read without a conversion
            result = *static_cast<const double *>(value.constData());
            good = true;
        } else if (value.typeId() == QMetaType::Int) {
            result = *static_cast<const int *>(value.constData());
            good = true;
        } else if (value.typeId() == QMetaType::LongLong) {
            result = double(*static_cast<const qlonglong *>(value.constData()));
            good = true;
        } else if (value.typeId() == QMetaType::Bool) {
            result = value.toBool() ? 1 : 0;
            good = true;
        } else {
            result = value.toDouble(&good);
        }
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

bool isChecked(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }
    return value.toDouble() != 0;
}

QString defaultDateFormat(GridColumnKind kind)
{
    switch (kind) {
    case GridColumnKind::Time:
        return QStringLiteral("hh:nn");
    case GridColumnKind::DateTime:
        return QStringLiteral("dd.mm.yyyy hh:nn");
    default:
        return QStringLiteral("dd.mm.yyyy");
    }
}

// The pattern numberText formats by: the column's, else "0.00…" for fixed decimals, else none.
static QString numberPattern(const QString &format, int decimals)
{
    if (!format.isEmpty() || decimals < 0)
        return format;
    // "0", "0.0", "0.00" …: made once, not for every cell of a column
    static const QStringList patterns = [] {
        QStringList list{QStringLiteral("0")};
        for (int d = 1; d <= 20; ++d)
            list << QStringLiteral("0.") + QString(d, u'0');
        return list;
    }();
    return decimals < patterns.size() ? patterns.at(decimals) : QStringLiteral("0.") + QString(decimals, u'0');
}

QString numberText(double value, const QString &format, int decimals, const QLocale &locale)
{
    return formatFloat(value, numberPattern(format, decimals), locale);
}

struct NumberFormat::Parsed
{
    QString pattern;
    ParsedPattern parsed;
    QLocale locale;
    bool plainDigits = true;
};

NumberFormat::NumberFormat(const QString &format, int decimals, const QLocale &locale)
    : d(std::make_unique<Parsed>())
{
    d->pattern = numberPattern(format, decimals);
    if (!d->pattern.isEmpty())
        d->parsed = parsedPattern(d->pattern);
    d->locale = locale;
    d->plainDigits = localeHasPlainDigits(locale);
}

NumberFormat::~NumberFormat() = default;

NumberFormat::NumberFormat(const NumberFormat &other)
    : d(std::make_unique<Parsed>(*other.d))
{
}

NumberFormat &NumberFormat::operator=(const NumberFormat &other)
{
    *d = *other.d;
    return *this;
}

void NumberFormat::text(double value, QString *text) const
{
    if (!d->pattern.isEmpty() && std::isfinite(value)) {
        formatParsed(value, d->parsed, d->locale, text);
    } else if (d->plainDigits && value == std::trunc(value) && std::abs(value) < 1e15) {
        // a whole number as QString::number writes it, in the room the text has
        char digits[24];
        const std::to_chars_result res = std::to_chars(digits, digits + sizeof digits, qint64(value));
        text->resize(res.ptr - digits);
        QChar *o = text->data();
        for (const char *c = digits; c < res.ptr; ++c)
            *o++ = QLatin1Char(*c);
    } else {
        *text = formatFloat(value, d->pattern, d->locale);
    }
}

bool showsSourceText(GridColumnKind kind, const QString &format)
{
    switch (kind) {
    case GridColumnKind::Text:
    case GridColumnKind::MaskedText:
    case GridColumnKind::PickList:
    case GridColumnKind::Button:
    case GridColumnKind::Lookup:
        return format.isEmpty();
    default:
        return false;
    }
}

QString displayText(GridColumnKind kind, const QVariant &value, const QString &format, int decimals,
                    const QLocale &locale)
{
    switch (kind) {
    case GridColumnKind::Number:
    case GridColumnKind::Currency: {
        if (!value.isValid() || value.isNull())
            return QString();
        bool ok = false;
        const double v = toNumber(value, &ok);
        if (!ok)
            return value.toString();
        return numberText(v, format, decimals, locale);
    }
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime: {
        QDateTime dt = toPlainDateTime(value);
        if (!dt.isValid() && kind == GridColumnKind::Time && value.typeId() == QMetaType::QTime)
            dt = QDateTime(zeroDate(), value.toTime(), Qt::UTC);
        return formatDateTime(dt, format.isEmpty() ? defaultDateFormat(kind) : format, locale);
    }
    case GridColumnKind::Check:
        return isChecked(value) ? QStringLiteral("1") : QStringLiteral("0");
    case GridColumnKind::Picture:
        return QString();
    case GridColumnKind::Memo: {
        QString text = value.toString();
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(u'\n', u' ');
        return text;
    }
    default:
        break;
    }
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        if (!format.isEmpty())
            return formatFloat(value.toDouble(), format, locale);
        return formatFloat(value.toDouble(), QString(), locale);
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return formatDateTime(toPlainDateTime(value), format.isEmpty() ? defaultDateFormat(GridColumnKind::Date) : format,
                              locale);
    return value.toString();
}

QString spreadsheetNumberFormat(const QString &pattern)
{
    if (pattern.isEmpty())
        return QStringLiteral("General");
    QStringList out;
    for (const QString &text : splitSections(pattern)) {
        const QList<Token> section = tokens(text);
        const NumberSection s = analyse(section);
        QString prefix;
        QString suffix;
        bool seenPlaceholder = false;
        for (const Token &t : section) {
            if (t.kind != Token::Literal)
                seenPlaceholder = true;
            else
                (seenPlaceholder ? suffix : prefix) += t.ch;
        }
        QString number;
        if (s.hasPlaceholder) {
            const int minInt = s.minIntDigits;
            if (s.thousands)
                number = minInt > 0 ? QStringLiteral("#,##0") : QStringLiteral("#,###");
            else
                number = minInt > 0 ? QString(minInt, u'0') : QStringLiteral("#");
            if (s.decimals > 0)
                number += u'.' + QString(s.minDecimals, u'0') + QString(s.decimals - s.minDecimals, u'#');
        }
        auto quoteText = [](const QString &t) -> QString {
            if (t.isEmpty())
                return QString();
            QString q = t;
            q.replace(u'"', QLatin1String("\\\""));
            return u'"' + q + u'"';
        };
        out << quoteText(prefix) + number + quoteText(suffix);
    }
    return out.join(u';');
}

QString spreadsheetDateFormat(const QString &pattern)
{
    QString out = pattern;
    out.replace(u'n', u'm');
    out.replace(u'N', u'm');
    out.replace(u'/', u'.');
    return out;
}

} // namespace GridFormat
