// Evaluation of one-line arithmetic and logical formulas with variable and function handlers.
#include "sys_pd_parser.h"

#include <core/base/fw_decimal.h>
#include <core/base/fw_types.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Operator codes of the postfix form; the arithmetic and comparison operators stand for
// themselves ("*", "+", "-", "/", "<", "=", ">").
enum : char16_t {
    // Each code is below the blank, so it cannot be mistaken for a printable character of an
    // operand. Some equal real control characters (9 is the tab, 10 the line feed, 13 the carriage
    // return), so in a postfix text those characters are operators, not spacing.
    OpGreaterEqual = 1,
    OpLessEqual = 2,
    OpNotEqual = 3,
    OpOr = 4,
    OpAnd = 5,
    OpInt = 6,
    OpFrac = 7,
    OpNegate = 9,
    OpPlus = 10,
    OpStr = 11,
    OpNot = 12,
    OpMod = 13,
    OpRound = 14,
    // sheet syntax only
    OpPower = 15,
    OpConcat = 16,
};

constexpr char16_t kOpenParen = u'(';

// Absorbs binary rounding before a fraction is cut off: 2.99999999999 is 1e-11 away from 3 and
// counts as 3, while 2.999 stays as it is.
constexpr double kWholeTolerance = 1e-10;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isOperatorCode(QChar c)
{
    static constexpr char16_t codes[]
        = {OpGreaterEqual, OpLessEqual, OpNotEqual, OpOr, OpAnd, OpInt, OpFrac, OpNegate, OpPlus,
            OpStr, OpNot, OpMod, OpRound, OpPower, OpConcat, u'*', u'+', u'-', u'/', u'<', u'=', u'>'};
    return QStringView(codes, std::size(codes)).contains(c);
}

// Operators that take one value from the stack. An operator missing here is evaluated as binary,
// so a new one-operand code must be added both here and in unary().
bool isUnary(char16_t op)
{
    static constexpr char16_t codes[] = {OpInt, OpFrac, OpNegate, OpPlus, OpStr, OpNot, OpRound};
    return QStringView(codes, std::size(codes)).contains(QChar(op));
}

// A smaller number binds tighter; "(" never leaves the stack through priority.
int priority(char16_t op)
{
    // Comparisons bind loosest, while AND and OR share the level of "*". So "A=1 AND B=2" groups
    // as A=(1 AND B)=2, and comparisons joined by AND or OR need parentheses of their own.
    switch (op) {
    case OpInt:
    case OpFrac:
    case OpRound:
    case OpStr:
    case OpPower:
        return 0;
    case u'*':
    case u'/':
    case OpMod:
    case OpAnd:
    case OpOr:
    case OpNot:
        return 1;
    case u'+':
    case u'-':
    case OpNegate:
    case OpPlus:
        return 2;
    case OpConcat:
        return 3;
    case kOpenParen:
        return 5;
    default:
        return 4; // the six comparisons
    }
}

// Gives the code of a classic-syntax word operator, or 0 for any other name. The caller passes the
// name in upper case, which makes the words case-insensitive. Sheet syntax skips this lookup, so
// there INT or ROUND are ordinary function names.
char16_t wordOperator(const QString &upperName)
{
    static const struct
    {
        const char16_t *word;
        char16_t code;
    } words[] = {
        {u"INT", OpInt},
        {u"FRAC", OpFrac},
        {u"ROUND", OpRound},
        {u"STR", OpStr},
        {u"OR", OpOr},
        {u"AND", OpAnd},
        {u"NOT", OpNot},
        {u"MOD", OpMod},
    };
    for (const auto &w : words) {
        if (upperName == QStringView(w.word))
            return w.code;
    }
    return 0;
}

// ";" ends the formula, also right after an operand ("3; comment").
bool isIdentifierDelimiter(QChar c, bool sheet)
{
    // The comma is deliberately absent from the set: "1,5" outside an argument list has to stay
    // one number token. "[" ends a name so that operand() can recognise an indexed one.
    return QStringView(u"\r ()*+-/<=>[;").contains(c) || (sheet && QStringView(u"^&\"").contains(c));
}

// A token as the half-open range [start, end) of the text being read; nothing is copied until the
// caller cuts it out.
struct Operand
{
    // Literal is 'text', Bracket is [name], Identifier is a name or a number, and Indexed is
    // name[index]. Invalid means that no character could be read.
    enum Kind { Invalid, Literal, Bracket, Identifier, Indexed };
    Kind kind = Invalid;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype bracket = -1; // Indexed: where the bracket text starts
};

// The arguments of one call as unevaluated formula texts. Keeping them as text lets IF evaluate
// only the branch it chooses and lets handlers receive the formula itself.
struct Arguments
{
    // The first three arguments; the ones that are absent stay null strings. The list below holds
    // every argument, however many there are.
    QString p[3];
    QStringList all;
    qsizetype end = 0; // just after the closing parenthesis
};

// The token readers shared by both steps; every failure is the formula error.
class Reader
{
public:
    // Keeps references to both strings, so they must outlive the reader.
    Reader(const QString &text, const QString &errorText, bool sheet)
        : s(text)
        , sheet(sheet)
        , m_errorText(errorText)
    { }

    [[noreturn]] void fail() const { throw EParserError(m_errorText); }

    // Leading control characters and blanks are skipped; delimiters between double quotes
    // do not end the identifier.
    qsizetype identifierEnd(qsizetype pos) const
    {
        while (pos < s.size() && s[pos] <= u' ')
            ++pos;
        // A quote that is never closed makes the name run to the end of the text. In sheet syntax
        // the double quote starts a literal instead, so it ends a name there.
        bool quoted = false;
        for (; pos < s.size(); ++pos) {
            const QChar c = s[pos];
            if (c == u'"' && !sheet)
                quoted = !quoted;
            else if (!quoted && isIdentifierDelimiter(c, sheet))
                break;
        }
        return pos;
    }

    // From a quote (single; double in sheet syntax) to the next one that is not doubled.
    qsizetype literalEnd(qsizetype pos) const
    {
        // Returns the position after the closing quote. In 'O''Neil' the inner pair is stepped
        // over as one character of the text, and the last quote ends the literal. Without a
        // closing quote the formula fails.
        const QChar quote = s[pos];
        for (++pos; pos < s.size(); ++pos) {
            if (s[pos] != quote)
                continue;
            if (pos + 1 < s.size() && s[pos + 1] == quote)
                ++pos;
            else
                return pos + 1;
        }
        fail();
    }

    // From "[" to the matching "]"; brackets inside quotes are not counted.
    qsizetype bracketEnd(qsizetype pos) const
    {
        int depth = 0;
        // The quote character that opened the current quoted stretch, or null outside quotes. Only
        // the same character closes it, so an apostrophe may stand inside double quotes.
        QChar quote;
        for (; pos < s.size(); ++pos) {
            const QChar c = s[pos];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']' && --depth == 0) {
                return pos + 1;
            }
        }
        fail();
    }

    // Reads one token at pos, which must be inside the text. The kind follows from the first
    // character, or from the "[" right after a name.
    Operand operand(qsizetype pos) const
    {
        Operand op;
        op.start = pos;
        // "%" and the character after it are a prefix: they are stepped over before the kind is
        // chosen but stay in the token, since start is not moved. "%s[Name]" is thus one token,
        // later looked up as a variable under its whole upper-case text. The qMin keeps a trailing
        // "%" within the text.
        if (s[pos] == u'%')
            pos = qMin(pos + 2, s.size());
        if (pos < s.size() && (s[pos] == u'\'' || (sheet && s[pos] == u'"'))) {
            op.kind = Operand::Literal;
            op.end = literalEnd(pos);
        } else if (pos < s.size() && s[pos] == u'[') {
            op.kind = Operand::Bracket;
            op.end = bracketEnd(pos);
        } else {
            op.kind = Operand::Identifier;
            op.end = identifierEnd(pos);
            if (op.end < s.size() && s[op.end] == u'[') {
                op.kind = Operand::Indexed;
                op.bracket = op.end;
                op.end = bracketEnd(op.end);
            }
        }
        // Callers continue from end, so an empty token would make them loop on the same position.
        // They also read its first character.
        if (op.end == op.start)
            op.kind = Operand::Invalid;
        return op;
    }

    // From "(" to the matching ")", split at the commas outside quotes (single; double in
    // sheet syntax) and nested parentheses. More than three arguments is an error in the
    // classic syntax: they cannot reach its handler.
    Arguments arguments(qsizetype pos) const
    {
        // The text at pos must be the opening parenthesis. Every comma at depth 1 separates
        // arguments, so "F(1,5)" has the two arguments 1 and 5, not the number 1.5; in
        // "F(G(1,2),3)" the inner comma is at depth 2 and stays in the first argument.
        const QChar quote = sheet ? u'"' : u'\'';
        QStringList parts;
        int depth = 0;
        bool quoted = false;
        qsizetype argStart = pos + 1;
        for (qsizetype i = pos; i < s.size(); ++i) {
            const QChar c = s[i];
            if (quoted) {
                if (c == quote)
                    quoted = false;
            } else if (c == quote) {
                quoted = true;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u',' && depth == 1) {
                parts.append(s.mid(argStart, i - argStart));
                argStart = i + 1;
            } else if (c == u')' && --depth == 0) {
                // The last piece is appended even when empty, so "F()" yields one empty argument
                // rather than none.
                parts.append(s.mid(argStart, i - argStart));
                if (parts.size() > 3 && !sheet)
                    fail();
                Arguments args;
                for (qsizetype k = 0; k < parts.size() && k < 3; ++k)
                    args.p[k] = parts[k];
                args.all = parts;
                args.end = i + 1;
                return args;
            }
        }
        fail();
    }

    const QString &s;
    const bool sheet;

private:
    const QString &m_errorText;
};

// ---- values ----

enum class Kind { Empty, Whole, Float, Text, Date };

// Sorts a value into the few kinds that the operators distinguish. Types not listed count as text
// and are read through toString().
Kind kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Kind::Empty;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Whole;
    case QMetaType::ULongLong:
        // Whole values are computed as qint64, so an unsigned value above its maximum is treated
        // as a floating one instead of turning negative.
        return v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? Kind::Whole
                                                                              : Kind::Float;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return Kind::Date;
    default:
        break;
    }
    const int id = v.typeId();
    // The ids of these types are assigned at run time, so they cannot be case labels in the switch
    // above.
    if (id == qMetaTypeId<TDateTime>() || id == qMetaTypeId<TDate>() || id == qMetaTypeId<TTime>())
        return Kind::Date;
    if (id == qMetaTypeId<TObjectID>())
        return Kind::Float;
    return Kind::Text;
}

// The value as a day number with the time as its fraction. It must be of Kind::Date: whatever is
// not matched before the last line is read as a QTime, where 18:00 is 64800000 / 86400000 = 0.75.
double dateDays(const QVariant &v)
{
    const int id = v.typeId();
    if (id == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>().value;
    if (id == qMetaTypeId<TDate>())
        return v.value<TDate>().value;
    if (id == qMetaTypeId<TTime>())
        return v.value<TTime>().value;
    if (id == QMetaType::QDate)
        return fwDateToDays(v.toDate());
    if (id == QMetaType::QDateTime)
        return fwDateTimeToDays(v.toDateTime());
    return double(v.toTime().msecsSinceStartOfDay()) / 86400000.0;
}

// The word passed in must be in the instrumental case ("числом", "датой"), because it completes
// the phrase "не является".
[[noreturn]] void notA(const QString &what, const QString &text)
{
    throw EParserConvertError(u'\'' + text + QStringLiteral("' не является ") + what);
}

double textToNumber(const QString &text)
{
    double value = 0;
    if (!fwTextToFloat(text, &value))
        notA(QStringLiteral("числом"), text);
    return value;
}

// Does not round: a text with a fraction fails, and so does one outside the qint64 range. Blanks
// around the digits are accepted.
qint64 textToWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        notA(QStringLiteral("целым числом"), text);
    return value;
}

// An empty value is 0, a date is its day number, and a text must read as a number or the
// evaluation fails with a conversion error.
double toNumber(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Empty:
        return 0;
    case Kind::Whole:
    case Kind::Float:
        return v.toDouble();
    case Kind::Date:
        return dateDays(v);
    case Kind::Text:
        break;
    }
    return textToNumber(v.toString());
}

// Leaves out the part that carries nothing: 0.75 gives only "18:00:00", a whole day number only
// the date, and 45000.75 the date and the time. Exactly 0 is shown as a date.
QString dateText(double days)
{
    const QDateTime dt = fwDaysToDateTime(days);
    const QString time = dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (std::trunc(days) == 0 && days != 0)
        return time;
    const QString date = QLocale().toString(dt.date(), QLocale::ShortFormat);
    return dt.time().msecsSinceStartOfDay() == 0 ? date : date + u' ' + time;
}

// The text form used by joining, STR and the built-in functions. Empty gives an empty text, and
// Booleans are spelled "True" and "False" here; sheet joining spells them differently through
// sheetText().
QString toText(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Empty:
        return QString();
    case Kind::Whole:
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(v.toLongLong());
    case Kind::Float:
        return fwFloatToText(v.toDouble());
    case Kind::Date:
        return dateText(dateDays(v));
    case Kind::Text:
        break;
    }
    return v.toString();
}

bool isTextLike(Kind k)
{
    return k == Kind::Text || k == Kind::Empty;
}

// Numbers compare as numbers, texts as texts; a text met with a number must read as one.
int compareValues(const QVariant &a, const QVariant &b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // An empty value met with a text counts as the empty text. Two empty values go on to the
    // numeric comparison, where both are 0 and so equal. Texts compare character by character and
    // with regard to case, so '10' is less than '9'.
    if (isTextLike(ka) && isTextLike(kb) && (ka == Kind::Text || kb == Kind::Text)) {
        const int c = QString::compare(toText(a), toText(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = toNumber(a);
    const double y = toNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Empty counts as whole here, so that an empty value plus a whole 5 stays the whole number 5.
bool bothWhole(const QVariant &a, const QVariant &b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    return (ka == Kind::Whole || ka == Kind::Empty) && (kb == Kind::Whole || kb == Kind::Empty);
}

// A value within the tolerance of a whole number becomes that number.
double snapWhole(double d)
{
    const double r = std::round(d);
    return std::fabs(d - r) < kWholeTolerance ? r : d;
}

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
qint64 toWhole(const QVariant &v)
{
    if (kindOf(v) == Kind::Whole)
        return v.toLongLong();
    const double d = fwRoundHalfEven(toNumber(v));
    // The condition is written as a negation so that NaN, for which every comparison is false,
    // also fails. The bounds lie just inside the qint64 range, because converting a double outside
    // it is undefined.
    if (!(d >= -9.2e18 && d <= 9.2e18))
        notA(QStringLiteral("целым числом"), toText(v));
    return qint64(d);
}

// Handles "+", "-" and "*" only; any other code would be multiplied in the last switch. A date
// operand enters as its day number, so a date plus 1 is a plain number and no longer a date.
QVariant arithmetic(char16_t op, const QVariant &a, const QVariant &b)
{
    // Whole operands are computed exactly; a result that does not fit qint64 is computed again as
    // double below. Number literals are pushed as double, so this path serves values from
    // handlers, Booleans and the results of comparisons.
    if (bothWhole(a, b)) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        qint64 r = 0;
        bool overflow = true;
        switch (op) {
        case u'+':
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case u'-':
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        case u'*':
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        }
        if (!overflow)
            return QVariant::fromValue(r);
    }
    const double x = toNumber(a);
    const double y = toNumber(b);
    switch (op) {
    case u'+':
        return x + y;
    case u'-':
        return x - y;
    default:
        return x * y;
    }
}

QString sheetText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return toText(v);
}

// Classic syntax gets the numbers 1 and 0, which AND and OR can then multiply and add; sheet
// syntax gets a real Boolean, which joins as TRUE or FALSE.
QVariant comparison(bool result, bool sheet)
{
    return sheet ? QVariant(result) : QVariant(int(result));
}

QVariant binary(char16_t op, const QVariant &a, const QVariant &b, bool sheet)
{
    switch (op) {
    case OpPower: {
        const double r = std::pow(toNumber(a), toNumber(b));
        // Catches a result that is infinite or not a number: 0^-1, a negative base with a
        // fractional exponent, or an overflow.
        if (!std::isfinite(r))
            throw EParserConvertError(QStringLiteral("Недопустимая степень"));
        return r;
    }
    case OpConcat:
        return QVariant(QString(sheetText(a) + sheetText(b)));
    case u'+':
    case OpOr:
        // In classic syntax "+" joins when both sides are text or empty and at least one is text.
        // '2'+3 is still the number 5, and two empty values add up to 0.
        if (!sheet && isTextLike(kindOf(a)) && isTextLike(kindOf(b))
            && (kindOf(a) == Kind::Text || kindOf(b) == Kind::Text))
            return QVariant(QString(toText(a) + toText(b)));
        return arithmetic(u'+', a, b);
    case u'*':
    case OpAnd:
        return arithmetic(u'*', a, b);
    case u'-':
        return arithmetic(u'-', a, b);
    case u'/': {
        const double y = toNumber(b);
        const double x = toNumber(a);
        // The two syntaxes differ here: sheet formulas raise an error for a zero divisor, while
        // classic ones yield 0.
        if (y == 0 && sheet)
            throw EParserDivisionByZero();
        return y == 0 ? 0.0 : x / y;
    }
    case OpMod: {
        // Both sides are rounded first, so 7.6 MOD 5 is 8 MOD 5 = 3. The sign follows the left
        // side: -7 MOD 3 is -1.
        const qint64 x = toWhole(a);
        const qint64 y = toWhole(b);
        // A zero divisor gives 0 like "/"; -1 would overflow for the smallest value.
        return QVariant::fromValue(y == 0 || y == -1 ? qint64(0) : x % y);
    }
    case OpGreaterEqual:
        return comparison(compareValues(a, b) >= 0, sheet);
    case OpLessEqual:
        return comparison(compareValues(a, b) <= 0, sheet);
    case OpNotEqual:
        return comparison(compareValues(a, b) != 0, sheet);
    case u'<':
        return comparison(compareValues(a, b) < 0, sheet);
    case u'>':
        return comparison(compareValues(a, b) > 0, sheet);
    default: // "="
        return comparison(compareValues(a, b) == 0, sheet);
    }
}

QVariant unary(char16_t op, const QVariant &v)
{
    // Booleans are left out so that they turn into numbers: INT of True gives 1, not True.
    const bool whole = kindOf(v) == Kind::Whole && v.typeId() != QMetaType::Bool;
    switch (op) {
    case OpInt:
        if (whole)
            return v;
        // Snaps before cutting, then cuts toward zero: INT(-2.7) is -2, and a result such as
        // 2.99999999999 gives 3.
        return std::trunc(snapWhole(toNumber(v)));
    case OpFrac: {
        if (whole)
            return 0.0;
        // The fraction keeps the sign of the value: FRAC(-2.25) is -0.25. Snapping first makes the
        // fraction of 2.99999999999 equal 0.
        const double d = snapWhole(toNumber(v));
        return d - std::trunc(d);
    }
    case OpRound:
        if (whole)
            return v;
        return fwRoundHalfEven(toNumber(v));
    case OpNegate:
        // The smallest qint64 has no positive counterpart, so it is negated as a double.
        if (whole && v.toLongLong() != std::numeric_limits<qint64>::min())
            return QVariant::fromValue(-v.toLongLong());
        return -toNumber(v);
    case OpStr:
        return toText(v);
    case OpNot:
        // Compares with the number 0, so an empty value gives 1 and a text that is not a number
        // fails.
        return int(compareValues(v, 0) == 0);
    default: // unary plus
        return v;
    }
}

// An invalid date is the answer "not written in numbers", on which readDate() tries the locale's
// own format.
QDate readNumericDate(const QLocale &locale, const QString &t)
{
    QList<int> numbers;
    QString digits;
    // The added blank ends the last run of digits, so the loop needs no separate step after it.
    const QString padded = t + u' ';
    for (const QChar c : padded) {
        if (isDigit(c)) {
            digits += c;
            continue;
        }
        if (c.isLetter())
            return QDate();
        if (!digits.isEmpty()) {
            // No part of a date has more than four digits. The limit also keeps toInt() within
            // range.
            if (digits.size() > 4)
                return QDate();
            numbers.append(digits.toInt());
            digits.clear();
        }
    }
    if (numbers.size() < 2 || numbers.size() > 3)
        return QDate();

    // The place of each letter in the pattern gives the order of the fields: in "M/d/yy" the month
    // is at 0, the day at 2 and the year at 4, so "3/5/24" reads as the 5th of March.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    struct Field
    {
        char16_t letter;
        qsizetype at;
    };
    Field fields[3] = {
        {u'd', format.indexOf(u'd')}, {u'M', format.indexOf(u'M')}, {u'y', format.indexOf(u'y')}};
    std::sort(std::begin(fields), std::end(fields),
        [](const Field &a, const Field &b) { return a.at < b.at; });

    const int currentYear = QDate::currentDate().year();
    int day = 0, month = 0, year = currentYear;
    qsizetype next = 0;
    for (const Field &f : fields) {
        // With two numbers the year's place is passed over without using up a number, so the
        // remaining two still reach day and month in the locale's order.
        if (f.letter == u'y' && numbers.size() == 2)
            continue;
        const int n = numbers.value(next++);
        if (f.letter == u'd')
            day = n;
        else if (f.letter == u'M')
            month = n;
        else
            year = n;
    }
    if (numbers.size() == 3 && year < 100) {
        year += currentYear / 100 * 100;
        // Takes effect only in the second half of a century. If the current year were 2060, "05"
        // would first become 2005, which is before 2010, and so end as 2105.
        if (year < currentYear - 50)
            year += 100;
    }
    // An impossible combination such as the 31st of February gives an invalid date here, not an
    // error.
    return QDate(year, month, day);
}

// Day, month and year in the order of the locale's short date format, any separators;
// a missing year is the current one, a two-digit year falls within 50 years before now
// or later in this century. Other texts (month names) as the locale's short format.
QDate readDate(const QString &text)
{
    const QLocale locale;
    const QString t = text.trimmed();
    const QDate numeric = readNumericDate(locale, t);
    return numeric.isValid() ? numeric : locale.toDate(t, QLocale::ShortFormat);
}

// Hours and minutes with optional seconds, or the locale's own time format.
QTime readTime(const QString &text)
{
    const QString t = text.trimmed();
    const QStringList parts = t.split(u':');
    int values[3] = {0, 0, 0};
    // The numeric form needs two or three parts of one or two digits: "7:5" is 07:05:00. A text of
    // that shape with values out of range, such as "25:00", returns an invalid time without trying
    // the locale's formats.
    bool ok = parts.size() >= 2 && parts.size() <= 3;
    for (qsizetype i = 0; ok && i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        ok = !p.isEmpty() && p.size() <= 2;
        for (const QChar c : p)
            ok = ok && isDigit(c);
        values[i] = p.toInt();
    }
    if (ok)
        return QTime(values[0], values[1], values[2]);
    const QLocale locale;
    const QTime direct = locale.toTime(t, QLocale::ShortFormat);
    return direct.isValid() ? direct : locale.toTime(t, QLocale::LongFormat);
}

} // namespace

// One evaluation: the parser's handlers, the text that the formula error shows, and the
// parser's count of the evaluations running (nested calls, handlers evaluating again).
class TParserEngine
{
public:
    // Keeps references to the parser and to the error text. Evaluations of arguments pass on the
    // same error text, so a mistake deep inside a call is reported with the whole outer formula.
    TParserEngine(const TParser &parser, const QString &errorText)
        : m_parser(parser)
        , m_errorText(errorText)
        , m_sheet(parser.SheetSyntax)
    { }

    // Counts one more evaluation running for as long as it lives; every function call
    // evaluates its arguments as formulas of their own, and the bound keeps a formula of
    // thousands of nested calls from exhausting the machine stack.
    class Nested
    {
    public:
        Nested(const TParser &parser, const QString &errorText)
            : m_count(parser.m_nesting)
        {
            // The check comes before the increment: when the constructor throws, the destructor
            // does not run, and the count must not have changed.
            if (m_count > TParser::MaxNesting)
                throw EParserError(errorText);
            ++m_count;
        }
        ~Nested() { --m_count; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        int &m_count;
    };

    QVariant evaluate(const QString &formula) const { return evaluatePostfix(toPostfix(formula)); }

    // Turns the formula into postfix with an operator stack: "2+3*4" becomes "2 3 4 " followed by
    // the codes of "*" and "+". Parentheses used for grouping vanish, while function calls are
    // copied whole with their argument texts.
    QString toPostfix(const QString &formula) const
    {
        const Reader r(formula, m_errorText, m_sheet);
        const QString &f = formula;
        QString out;
        std::vector<char16_t> ops;
        // Whether the last token completed an operand. It decides whether "-" and "+" are binary
        // or a sign.
        bool operand = false;

        auto place = [&](char16_t op) {
            // A prefix operator pops nothing: the operators below it still wait for their
            // right operand ("2*-3", "1+NOT 0").
            if (operand || !isUnary(op)) {
                // Equal priority pops as well, which groups from the left: in "10-3-2" the second
                // minus first sends out the waiting one, giving (10-3)-2 = 5.
                while (!ops.empty() && priority(op) >= priority(ops.back())) {
                    out += QChar(ops.back());
                    ops.pop_back();
                }
            }
            ops.push_back(op);
            operand = false;
        };

        qsizetype i = 0;
        while (i < f.size()) {
            const QChar c = f[i];
            // Control characters are skipped together with blanks, so a character between tokens
            // that equals an operator code does not get into the postfix text as an operator.
            if (c <= u' ') {
                ++i;
                continue;
            }
            if (c == u';')
                break;
            if (c == u'(') {
                ops.push_back(kOpenParen);
                operand = false;
                ++i;
                continue;
            }
            if (c == u')') {
                // Sends out everything waiting since the matching "(". If the stack runs empty
                // first, this ")" has no partner and the formula fails.
                while (!ops.empty() && ops.back() != kOpenParen) {
                    out += QChar(ops.back());
                    ops.pop_back();
                }
                if (ops.empty())
                    r.fail();
                ops.pop_back();
                // The closed group counts as an operand, so the minus in "(1)-2" subtracts.
                operand = true;
                ++i;
                continue;
            }
            const QChar next = i + 1 < f.size() ? f[i + 1] : QChar();
            switch (c.unicode()) {
            case u'<':
            case u'>': {
                // "<>", "<=" and ">=" are one operator each.
                char16_t comparison = c.unicode();
                if (c == u'<' && next == u'>')
                    comparison = OpNotEqual;
                else if (next == u'=')
                    comparison = c == u'<' ? OpLessEqual : OpGreaterEqual;
                place(comparison);
                i += comparison == c.unicode() ? 1 : 2;
                continue;
            }
            case u'=':
            case u'*':
            case u'/':
                place(c.unicode());
                ++i;
                continue;
            case u'^':
            case u'&':
                // In classic syntax these two characters have no meaning of their own and are read
                // as part of a name below.
                if (!m_sheet)
                    break;
                place(c == u'^' ? char16_t(OpPower) : char16_t(OpConcat));
                ++i;
                continue;
            case u'-':
                place(operand ? u'-' : char16_t(OpNegate));
                ++i;
                continue;
            case u'+':
                place(operand ? u'+' : char16_t(OpPlus));
                ++i;
                continue;
            default:
                break;
            }

            const Operand op = r.operand(i);
            if (op.kind == Operand::Invalid)
                r.fail();
            const QString text = f.mid(op.start, op.end - op.start);
            const QChar first = text.at(0);
            if (first == u',' || first == u'.' || isDigit(first)) {
                // The blank separates neighbouring operands in the postfix text. The number is
                // only copied here; evaluatePostfix() converts it and reports a bad one.
                out += text + u' ';
                operand = true;
            } else if (const char16_t code
                = op.kind == Operand::Identifier && !m_sheet ? wordOperator(text.toUpper()) : 0) {
                // Word operators are looked up before function calls, so "INT(2.7)" is the
                // operator INT applied to a group in parentheses and does not reach the function
                // handler.
                place(code);
            } else if (op.kind == Operand::Identifier && op.end < f.size() && f[op.end] == u'(') {
                const Arguments args = r.arguments(op.end);
                // The call goes out unevaluated, including its parentheses; its arguments are
                // translated only when the call runs. No blank is needed after it, since the
                // closing parenthesis ends the token.
                out += f.mid(op.start, args.end - op.start);
                operand = true;
                i = args.end;
                continue;
            } else {
                out += text + u' ';
                operand = true;
            }
            i = op.end;
        }
        while (!ops.empty()) {
            // An opening parenthesis still on the stack was never closed.
            if (ops.back() == kOpenParen)
                r.fail();
            out += QChar(ops.back());
            ops.pop_back();
        }
        return out;
    }

    // Runs the postfix text on a value stack: an operand pushes its value, and an operator
    // replaces its operands with the result. Variables and functions are asked for in the order
    // they appear in the text.
    QVariant evaluatePostfix(const QString &postfix) const
    {
        const Reader r(postfix, m_errorText, m_sheet);
        const QString &s = postfix;
        std::vector<QVariant> stack;
        stack.reserve(TParser::MaxStackValues);
        auto push = [&](QVariant value) {
            // Only operands make the stack grow, so this one check bounds its depth; a formula
            // that needs more values at once fails.
            if (stack.size() >= size_t(TParser::MaxStackValues))
                r.fail();
            stack.push_back(std::move(value));
        };

        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            // Must come before the test for blanks, because operator codes are themselves below
            // the blank and would be skipped as spacing.
            if (isOperatorCode(c)) {
                const char16_t op = c.unicode();
                if (isUnary(op)) {
                    if (stack.empty())
                        r.fail();
                    stack.back() = unary(op, stack.back());
                } else {
                    if (stack.size() < 2)
                        r.fail();
                    // The right operand was pushed last, so it comes off first; the left one is
                    // then overwritten in place by the result.
                    const QVariant right = std::move(stack.back());
                    stack.pop_back();
                    stack.back() = binary(op, stack.back(), right, m_sheet);
                }
                ++i;
                continue;
            }
            if (c <= u' ') {
                ++i;
                continue;
            }
            // Parentheses and ";" are gone after ToPostfix; here they mean a broken text.
            if (c == u'(' || c == u')' || c == u';')
                r.fail();

            const Operand op = r.operand(i);
            if (op.kind == Operand::Invalid)
                r.fail();
            const QString text = s.mid(op.start, op.end - op.start);
            const QChar first = text.at(0);
            const QString upper = text.toUpper();
            if (first == u'\'') {
                // Drops the outer quotes and makes each doubled quote single: 'O''Neil' becomes
                // O'Neil.
                push(text.mid(1, text.size() - 2)
                         .replace(QStringLiteral("''"), QStringLiteral("'")));
            } else if (first == u'"' && m_sheet) {
                push(text.mid(1, text.size() - 2)
                         .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
            } else if (first == u'[') {
                // A bracketed name reaches the variable handler exactly as written, while a bare
                // name is passed in upper case further down.
                push(variable(text.mid(1, text.size() - 2)));
            } else if (first == u',' || first == u'.' || isDigit(first)) {
                QString number = text;
                const QChar separator = fwDecimalSeparator();
                // Both separators are accepted whatever the locale, so "1,5" and "1.5" are the
                // same number.
                number.replace(u',', separator).replace(u'.', separator);
                double value = 0;
                if (!fwTextToFloat(number, &value))
                    notA(QStringLiteral("числом"), text);
                push(value);
            } else if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
                push(upper == QLatin1String("TRUE"));
            } else if (op.kind == Operand::Indexed) {
                const QString name = s.mid(op.start, op.bracket - op.start);
                // The index is handed over as text without being evaluated: "A[i+1]" calls
                // GETARRAY with "A" and "i+1". Subtracting 2 leaves out the two brackets.
                const QString index = s.mid(op.bracket + 1, op.end - op.bracket - 2);
                push(callHandler(QStringLiteral("GETARRAY"), name, index, QString()));
            } else if (op.kind == Operand::Identifier && op.end < s.size() && s[op.end] == u'(') {
                const Arguments args = r.arguments(op.end);
                push(callFunction(text, args));
                i = args.end;
                continue;
            } else {
                push(variable(upper));
            }
            i = op.end;
        }
        // An empty formula, or one with only a comment after ";", leaves no value and gives an
        // invalid one.
        return stack.empty() ? QVariant() : stack.front();
    }

private:
    // Without a handler, or with one that leaves the value untouched, the result is invalid. It
    // then counts as 0 in arithmetic and as an empty text when joined.
    QVariant variable(const QString &name) const
    {
        QVariant value;
        if (m_parser.OnVariable)
            m_parser.OnVariable(name, value);
        return value;
    }

    QVariant callHandler(
        const QString &name, const QString &p1, const QString &p2, const QString &p3) const
    {
        QVariant value;
        if (m_parser.OnCallFunction)
            m_parser.OnCallFunction(name, p1, p2, p3, value);
        return value;
    }

    // Evaluates one argument text as a formula of its own, from translation to result, and counts
    // it as one more nesting level. An argument that was not given evaluates to an invalid value.
    QVariant argument(const QString &formula) const
    {
        const Nested nested(m_parser, m_errorText);
        return TParserEngine(m_parser, m_errorText).evaluate(formula);
    }

    QVariant sheetFunction(const QString &upper, const QString &name, const Arguments &args) const
    {
        if (upper == QLatin1String("IF")) {
            const QVariant condition = argument(args.p[0]);
            const bool yes = condition.typeId() == QMetaType::Bool ? condition.toBool()
                                                                   : toNumber(condition) != 0;
            // Only the chosen branch is evaluated, so IF(x=0,0,1/x) does not divide when x is 0.
            return argument(yes ? args.p[1] : args.p[2]);
        }
        QVariant value;
        // Any number of arguments goes to the list handler as unevaluated texts, under the name as
        // it was written; evaluating them is up to the handler.
        if (m_parser.OnCallFunctionList)
            m_parser.OnCallFunctionList(name, args.all, value);
        return value;
    }

    QVariant callFunction(const QString &name, const Arguments &args) const
    {
        const QString upper = name.toUpper();
        if (m_sheet)
            return sheetFunction(upper, name, args);
        if (upper == QLatin1String("COPY")) {
            // COPY(text, from, count) counts characters from 1: COPY('abcdef',2,3) is "bcd".
            // Position and count must be whole numbers, otherwise the call fails.
            const qint64 from = textToWhole(toText(argument(args.p[1])));
            const qint64 count = textToWhole(toText(argument(args.p[2])));
            const QString s = toText(argument(args.p[0]));
            if (count <= 0 || from > s.size())
                return QString();
            // A start below 1 is moved to the first character without shortening the count, so
            // COPY('abc',-1,2) gives "ab". The count is limited to the text's length before it is
            // narrowed to qsizetype.
            return s.mid(
                from < 1 ? 0 : qsizetype(from - 1), qsizetype(qMin<qint64>(count, s.size())));
        }
        if (upper == QLatin1String("IF")) {
            const double condition = textToNumber(toText(argument(args.p[0])));
            // The condition is cut to a whole number first, so 0.5 counts as false. As in sheet
            // syntax, the other branch is not evaluated.
            return argument(std::trunc(condition) != 0 ? args.p[1] : args.p[2]);
        }
        if (upper == QLatin1String("STRTODATE")) {
            const QString s = toText(argument(args.p[0]));
            const QDate date = readDate(s);
            if (!date.isValid())
                notA(QStringLiteral("датой"), s);
            // Returned as a date type rather than a bare number, so that the result still turns
            // into text as a date.
            return QVariant::fromValue(TDateTime(fwDateToDays(date)));
        }
        if (upper == QLatin1String("STRTOTIME")) {
            const QString s = toText(argument(args.p[0]));
            const QTime time = readTime(s);
            if (!time.isValid())
                notA(QStringLiteral("временем"), s);
            // A time is a fraction of day 0, 0.75 for 18:00, which dateText() shows without a
            // date.
            return QVariant::fromValue(TDateTime(double(time.msecsSinceStartOfDay()) / 86400000.0));
        }
        // Every other name goes to the handler with up to three unevaluated argument texts; absent
        // ones are null strings.
        return callHandler(name, args.p[0], args.p[1], args.p[2]);
    }

    const TParser &m_parser;
    const QString &m_errorText;
    const bool m_sheet;
};

EParserError::EParserError(const QString &formula)
    : EFWError(QStringLiteral("Ошибка в формуле  ") + formula)
    , m_formula(formula)
{ }

EParserDivisionByZero::EParserDivisionByZero()
    : EFWError(QStringLiteral("Деление на ноль"))
{ }

EParserConvertError::EParserConvertError(const QString &message)
    : EFWError(message)
{ }

TParser::TParser()
{
    fwRegisterTypes();
}

QVariant TParser::Evaluate(const QString &formula) const
{
    // The entry points count as a level too, so a handler that evaluates again on the same parser
    // is held to the same bound as nested calls.
    const TParserEngine::Nested nested(*this, formula);
    return TParserEngine(*this, formula).evaluate(formula);
}

QString TParser::ToPostfix(const QString &formula) const
{
    // The result can be kept and run repeatedly with EvaluatePostfix(), provided SheetSyntax is
    // the same then: the two syntaxes read quotes and names differently.
    const TParserEngine::Nested nested(*this, formula);
    return TParserEngine(*this, formula).toPostfix(formula);
}

QVariant TParser::EvaluatePostfix(const QString &postfix) const
{
    // Errors raised from here show the postfix text, since the original formula is not known at
    // this point.
    const TParserEngine::Nested nested(*this, postfix);
    return TParserEngine(*this, postfix).evaluatePostfix(postfix);
}
