// Values and compiled expressions of report templates: fields, variables, functions, totals.
#include "rpt_expression.h"

#include <core/base/fw_decimal.h>

#include <QLocale>
#include <cmath>
#include <vector>

// --- values ------------------------------------------------------------------------------

TRValue TRValue::number(qint64 scaled)
{
    // The unset fields keep their defaults, so m_other stays an invalid variant for a number, and
    // m_scaled stays 0 for the other kinds.
    TRValue v;
    v.m_kind = Number;
    v.m_scaled = scaled;
    return v;
}

// Converts a double to six-decimal fixed point, so 1.2345678 becomes 1234568. Infinity and NaN
// raise an error because they have no scaled form.
TRValue TRValue::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw ERExpressionError(QStringLiteral("Недопустимое число в отчете"));
    // Rounded to 15 significant digits first, so that 0.1 read as a double becomes 0.1.
    const QString t = QString::number(value, 'g', 15);
    long double r = std::round(t.toDouble() * static_cast<long double>(Scale));
    return number(static_cast<qint64>(r));
}

TRValue TRValue::text(const QString &value)
{
    TRValue v;
    v.m_kind = Text;
    v.m_other = value;
    return v;
}

TRValue TRValue::boolean(bool value)
{
    TRValue v;
    v.m_kind = Bool;
    v.m_other = value;
    return v;
}

TRValue TRValue::fromVariant(const QVariant &value)
{
    // An empty field stays Null instead of becoming 0 or an empty text. Totals skip Null, and
    // arithmetic and comparison have their own rules for it.
    if (!value.isValid() || value.isNull())
        return TRValue();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return number(value.toLongLong() * Scale);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QDate: {
        TRValue v;
        v.m_kind = Date;
        v.m_other = value;
        return v;
    }
    case QMetaType::QDateTime: {
        TRValue v;
        v.m_kind = DateTime;
        v.m_other = value;
        return v;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return text(value.toString());
    default:
        break;
    }
    // Types without a case of their own are tried as a number first and otherwise kept as their
    // text.
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && value.canConvert<double>() && value.typeId() != QMetaType::QString)
        return fromDouble(d);
    return text(value.toString());
}

// Null, dates and texts that don't read as a number give 0, so arithmetic on them goes on instead
// of failing.
double TRValue::toDouble() const
{
    switch (m_kind) {
    case Number:
        return static_cast<double>(m_scaled) / Scale;
    case Bool:
        return m_other.toBool() ? 1 : 0;
    case Text: {
        double d = 0;
        if (fwTextToFloat(m_other.toString(), &d))
            return d;
        // Second attempt with Qt's own parser, which expects a point as the decimal separator
        // whatever the locale.
        bool ok = false;
        d = m_other.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    default:
        return 0;
    }
}

// A text is false when, after trimming, it is empty, "0" or "FALSE" in any letter case; "0.0" is
// therefore true. Dates count as true and Null as false.
bool TRValue::toBool() const
{
    switch (m_kind) {
    case Number:
        return m_scaled != 0;
    case Bool:
        return m_other.toBool();
    case Text: {
        const QString t = m_other.toString().trimmed().toUpper();
        return !t.isEmpty() && t != u"0" && t != u"FALSE";
    }
    case Null:
        return false;
    default:
        return true;
    }
}

// Works on the magnitude in integer arithmetic and puts the sign back at the end, so no digit
// passes through a double.
static QString numberText(qint64 scaled, int decimals, bool optionalDecimals, bool grouping)
{
    const bool negative = scaled < 0;
    // The magnitude is taken in unsigned arithmetic because the lowest qint64 has no positive
    // counterpart of its own type.
    unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                    : static_cast<unsigned long long>(scaled);
    // Round half away from zero at the shown decimals.
    unsigned long long unit = 1;
    // For two decimals unit ends up as 10000: 1235000 plus 5000 is 1240000, shown as 1.24. Because
    // the sign is handled apart, -1.235 gives -1.24 in the same way.
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    if (decimals < 6)
        a = (a + unit / 2) / unit * unit;
    const unsigned long long whole = a / TRValue::Scale;
    const unsigned long long frac = a % TRValue::Scale;
    QString w = QString::number(whole);
    if (grouping) {
        const QString sep = QLocale().groupSeparator();
        // Works from the right so that earlier insertions don't shift the later positions: 1234567
        // gets separators at 4 and then at 1.
        for (int i = w.size() - 3; i > 0; i -= 3)
            w.insert(i, sep);
    }
    // Padding to six digits keeps the leading zeros of the fraction: 50000 becomes "050000", and
    // its first two digits "05", not "50".
    QString f = QStringLiteral("%1").arg(frac, 6, 10, QLatin1Char('0')).left(qMin(decimals, 6));
    while (f.size() < decimals)
        f += u'0';
    // When every decimal is dropped the separator goes too, so 2.00 is shown as "2".
    if (optionalDecimals) {
        while (f.endsWith(u'0'))
            f.chop(1);
    }
    QString out = w;
    if (!f.isEmpty())
        out += fwDecimalSeparator() + f;
    // Checked after rounding, so -0.001 at two decimals comes out as "0.00" without a minus sign.
    if (negative && (whole != 0 || frac != 0))
        out.prepend(u'-');
    return out;
}

// The text used for joining with "+" and for comparing values of mixed kinds. Numbers show up to
// six decimals with no trailing zeros and no grouping, and Null gives an empty text.
QString TRValue::toText() const
{
    switch (m_kind) {
    case Null:
        return QString();
    case Number:
        return numberText(m_scaled, 6, true, false);
    case Bool:
        return m_other.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Date:
        return m_other.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case DateTime:
        return m_other.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case Text:
        return m_other.toString();
    }
    return QString();
}

QVariant TRValue::toVariant() const
{
    switch (m_kind) {
    case Null:
        return QVariant();
    // A whole number leaves as an integer and any other as a double, so the variant's type depends
    // on the value: 5 gives a qlonglong, 5.5 a double.
    case Number:
        if (m_scaled % Scale == 0)
            return QVariant(static_cast<qlonglong>(m_scaled / Scale));
        return QVariant(toDouble());
    default:
        return m_other;
    }
}

// Chooses the meaning of the format by the kind of the value: a date pattern for dates, a number
// pattern for numbers and for texts that read as numbers. Null, flags and other texts ignore the
// format.
QString TRValue::format(const QString &displayFormat) const
{
    if (displayFormat.isEmpty() || m_kind == Null)
        return toText();
    if (m_kind == Date)
        return m_other.toDate().toString(displayFormat);
    if (m_kind == DateTime)
        return m_other.toDateTime().toString(displayFormat);
    // Works on a copy so that a text holding a number can be shown as one while the value itself
    // keeps its kind.
    TRValue num = *this;
    if (m_kind == Text) {
        double d = 0;
        if (!fwTextToFloat(m_other.toString(), &d))
            return toText();
        num = fromDouble(d);
    }
    if (num.m_kind != Number)
        return toText();
    // A number format: "0", ",0.00", "#,##0.00", "0.##".
    const int point = displayFormat.indexOf(u'.');
    const QString wholePart = point < 0 ? displayFormat : displayFormat.left(point);
    const QString fracPart = point < 0 ? QString() : displayFormat.mid(point + 1);
    const bool grouping = wholePart.contains(u',');
    const bool optional = fracPart.contains(u'#');
    // The number of decimals is the count of characters after the point, at most six, as no more
    // are stored: ",0.00" gives two decimals with grouping.
    return numberText(num.m_scaled, qMin<int>(fracPart.size(), 6), optional, grouping);
}

// Returns a negative, zero or positive result. The comparison operators and the MIN and MAX totals
// all rest on this order.
int TRValue::compare(const TRValue &a, const TRValue &b)
{
    // Null sorts before any other value and equals another Null. It is therefore neither equal to
    // 0 nor to an empty text.
    if (a.m_kind == Null || b.m_kind == Null)
        return (a.m_kind == Null ? 0 : 1) - (b.m_kind == Null ? 0 : 1);
    const bool aNum = a.m_kind == Number || a.m_kind == Bool;
    const bool bNum = b.m_kind == Number || b.m_kind == Bool;
    if (aNum && bNum) {
        // Flags take part as 0 or 1 on the fixed-point scale, so True equals the number 1.
        const qint64 x = a.m_kind == Number ? a.m_scaled : (a.toBool() ? Scale : 0);
        const qint64 y = b.m_kind == Number ? b.m_scaled : (b.toBool() ? Scale : 0);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool aDate = a.m_kind == Date || a.m_kind == DateTime;
    const bool bDate = b.m_kind == Date || b.m_kind == DateTime;
    if (aDate && bDate) {
        // A date without a time is converted to the start of its day, which lets it be compared
        // with a date and time.
        const QDateTime x = a.m_other.toDateTime();
        const QDateTime y = b.m_other.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed kinds meet here as texts, character by character: the number 10 sorts before the text
    // "9" because "1" comes before "9".
    return a.toText().compare(b.toText());
}

ERExpressionError::ERExpressionError(const QString &message)
    : EFWError(message)
{
}

// --- syntax tree ---------------------------------------------------------------------------

struct TRExpression::Node
{
    // One node of the tree. The type decides which of the other fields are meaningful; Literal is
    // the default, so literal nodes are built without setting it.
    enum Type { Literal, Reference, Unary, Binary, Call, Aggregate, Iif };
    Type type = Literal;
    TRValue value;      // literals
    // Upper case for operators, IIF and totals, which are matched by exact comparison later;
    // references and other functions keep the letter case of the template.
    QString name;       // references, functions, operators
    // Owns the operands in source order. For a total it holds the argument alone, or nothing when
    // rows are counted, since the band name is moved to its own field.
    std::vector<std::unique_ptr<Node>> args;
    QString band;       // totals: the data band named as the second argument
    // Stays -1 until setAggregateSlot is called; evaluating a total passes this number straight to
    // the context, so slots have to be assigned first.
    int slot = -1;      // totals: the report's slot
    // Tells COUNT(Band), which names a band, from COUNT([Name]), which counts values of a
    // reference.
    bool bare = false;  // references: written without brackets
};

namespace {

using Node = TRExpression::Node;

// Expects the name already in upper case.
bool isAggregateName(const QString &upper)
{
    return upper == u"SUM" || upper == u"COUNT" || upper == u"MIN" || upper == u"MAX"
        || upper == u"AVG";
}

// Recursive descent over the expression text.
class Parser
{
public:
    // The parser keeps a reference to the text and fills the two lists while it builds the tree,
    // so the text and both lists must outlive it.
    Parser(const QString &text, QList<Node *> *aggregates, QStringList *names)
        : m_text(text), m_aggregates(aggregates), m_names(names)
    {
    }

    // Anything left after a full expression is an error, so "1 2" is refused instead of being read
    // as 1.
    std::unique_ptr<Node> parseAll()
    {
        auto n = parseOr();
        skipBlanks();
        if (m_pos < m_text.size())
            fail();
        return n;
    }

private:
    [[noreturn]] void fail() const
    {
        // The position is shown counting from 1 and points to where reading stopped, which can lie
        // after the actual mistake.
        throw ERExpressionError(QStringLiteral("Ошибка в выражении \"%1\" (позиция %2)")
                                    .arg(m_text)
                                    .arg(m_pos + 1));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Takes a word operator in any letter case. On a mismatch nothing but leading blanks is
    // consumed, so the caller can try something else.
    bool takeWord(QStringView word)
    {
        skipBlanks();
        const int end = m_pos + word.size();
        if (end > m_text.size())
            return false;
        if (QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The word must end here; without this check a name such as "ORDER" would be read as OR
        // followed by "DER".
        if (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == u'_'))
            return false;
        m_pos = end;
        return true;
    }

    // Matches a bare prefix, so a caller has to try longer symbols before shorter ones that begin
    // them.
    bool take(QStringView symbol)
    {
        skipBlanks();
        if (QStringView(m_text).mid(m_pos).startsWith(symbol)) {
            m_pos += symbol.size();
            return true;
        }
        return false;
    }

    static std::unique_ptr<Node> binary(const QString &op, std::unique_ptr<Node> l,
        std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->type = Node::Binary;
        n->name = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    // The loosest level. Each level calls the next tighter one for its operands, which gives
    // precedence: "a OR b AND c" is read as a OR (b AND c).
    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (takeWord(u"OR"))
            l = binary(QStringLiteral("OR"), std::move(l), parseAnd());
        return l;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (takeWord(u"AND"))
            l = binary(QStringLiteral("AND"), std::move(l), parseNot());
        return l;
    }

    // NOT binds looser than a comparison, so "NOT a = b" negates the whole comparison. The
    // recursion allows NOT to be repeated.
    std::unique_ptr<Node> parseNot()
    {
        if (takeWord(u"NOT")) {
            auto n = std::make_unique<Node>();
            n->type = Node::Unary;
            n->name = QStringLiteral("NOT");
            n->args.push_back(parseNot());
            return n;
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto l = parseAdditive();
        // Two-character operators come first; otherwise "<=" would be taken as "<" and the "="
        // left over would break the operand.
        static const QStringView ops[] = {u"<>", u"<=", u">=", u"=", u"<", u">"};
        for (QStringView op : ops) {
            // Takes one comparison at most. In "1 < 2 < 3" the second "<" stays unread and the
            // parse fails unless parentheses are used.
            if (take(op))
                return binary(op.toString(), std::move(l), parseAdditive());
        }
        return l;
    }

    std::unique_ptr<Node> parseAdditive()
    {
        auto l = parseMultiplicative();
        // The loop hangs the tree so far under each new operator as its left operand, so "10 - 2 -
        // 3" is (10 - 2) - 3 = 5.
        for (;;) {
            if (take(u"+"))
                l = binary(QStringLiteral("+"), std::move(l), parseMultiplicative());
            else if (take(u"-"))
                l = binary(QStringLiteral("-"), std::move(l), parseMultiplicative());
            else
                return l;
        }
    }

    std::unique_ptr<Node> parseMultiplicative()
    {
        auto l = parseUnary();
        for (;;) {
            if (take(u"*"))
                l = binary(QStringLiteral("*"), std::move(l), parseUnary());
            else if (take(u"/"))
                l = binary(QStringLiteral("/"), std::move(l), parseUnary());
            else
                return l;
        }
    }

    // A sign binds tighter than "*" and "/", and signs can be repeated. A plus leaves no node
    // behind.
    std::unique_ptr<Node> parseUnary()
    {
        if (take(u"-")) {
            auto n = std::make_unique<Node>();
            n->type = Node::Unary;
            n->name = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return n;
        }
        if (take(u"+"))
            return parseUnary();
        return parsePrimary();
    }

    std::unique_ptr<Node> reference(const QString &name)
    {
        auto n = std::make_unique<Node>();
        n->type = Node::Reference;
        n->name = name.trimmed();
        // Recorded once for each occurrence, for refersTo; the parsing of totals relies on this
        // when it takes a band name back out.
        m_names->append(n->name);
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail();
        const QChar c = m_text.at(m_pos);
        if (c == u'(') {
            ++m_pos;
            // Starts again from the loosest level, so parentheses can hold a full expression,
            // comparisons and OR included.
            auto n = parseOr();
            if (!take(u")"))
                fail();
            return n;
        }
        if (c == u'\'' || c == u'"') {
            // A quote inside is written twice.
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail();
                if (m_text.at(m_pos) == c) {
                    // A doubled quote adds one quote and reading goes on: 'It''s' gives It's. The
                    // other kind of quote needs no doubling.
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text.at(m_pos++);
            }
            auto n = std::make_unique<Node>();
            n->value = TRValue::text(s);
            return n;
        }
        if (c == u'[') {
            // The name runs to the first "]" and may hold blanks or operator signs, which is what
            // the brackets are for.
            const int end = m_text.indexOf(u']', m_pos + 1);
            if (end < 0)
                fail();
            const QString name = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return reference(name);
        }
        if (c.isDigit()) {
            const int start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
                ++m_pos;
            const QStringView digits = QStringView(m_text).mid(start, m_pos - start);
            const int point = digits.indexOf(u'.');
            // More than six decimals are refused instead of being rounded silently, since the
            // scaled form could not hold them.
            if (digits.count(u'.') > 1 || (point >= 0 && digits.size() - point - 1 > 6))
                fail();
            const QString whole = (point < 0 ? digits : digits.left(point)).toString();
            QString frac = point < 0 ? QString() : digits.mid(point + 1).toString();
            // Padding the fraction to six digits makes it a count of millionths: "1.5" gives
            // "500000", and the value is 1 * 1000000 + 500000 = 1500000.
            while (frac.size() < 6)
                frac += u'0';
            bool ok1 = false;
            bool ok2 = false;
            const qint64 w = whole.toLongLong(&ok1);
            const qint64 f = frac.toLongLong(&ok2);
            // The bound is one below the largest whole part, which leaves room for adding the
            // fraction without overflow.
            if (!ok1 || !ok2 || w > std::numeric_limits<qint64>::max() / TRValue::Scale - 1)
                fail();
            auto n = std::make_unique<Node>();
            n->value = TRValue::number(w * TRValue::Scale + f);
            return n;
        }
        if (c.isLetter() || c == u'_') {
            const int start = m_pos;
            // Points are part of a bare name, so Dataset.FIELD can be written without brackets.
            while (m_pos < m_text.size()
                && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'
                    || m_text.at(m_pos) == u'.' || m_text.at(m_pos) == u'#'))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start);
            // Blanks are skipped before the parenthesis, so "SUM (x)" is a call as well. A name
            // with no parenthesis after it is a reference.
            if (!take(u"(")) {
                auto r = reference(name);
                r->bare = true;
                return r;
            }
            const QString upper = name.toUpper();
            auto n = std::make_unique<Node>();
            n->name = upper;
            // An empty pair of parentheses is accepted here; the checks below decide which
            // built-in names may go without arguments.
            if (!take(u")")) {
                do {
                    n->args.push_back(parseOr());
                } while (take(u","));
                if (!take(u")"))
                    fail();
            }
            if (upper == u"IIF") {
                if (n->args.size() != 3)
                    fail();
                n->type = Node::Iif;
            } else if (isAggregateName(upper)) {
                n->type = Node::Aggregate;
                // COUNT may stand without arguments, while the other totals need something to add
                // up or compare.
                if (n->args.size() > 2 || (upper != u"COUNT" && n->args.empty()))
                    fail();
                // "COUNT(Band)" counts the rows of a data band.
                const bool countBand = upper == u"COUNT" && n->args.size() == 1
                    && n->args.front()->type == Node::Reference && n->args.front()->bare;
                if (n->args.size() == 2 || countBand) {
                    // The data band is named as a bare name or a text.
                    Node *b = n->args.back().get();
                    n->band = b->type == Node::Reference ? b->name : b->value.toText();
                    // A band is not a variable, so one occurrence of its name is taken back and
                    // refersTo doesn't report it. In SUM([X], X) the X of the argument stays
                    // listed.
                    if (b->type == Node::Reference)
                        m_names->removeOne(b->name);
                    // Removes the band from the arguments and destroys its node, so the name has
                    // to be copied before this. COUNT(Band) is left with no argument.
                    n->args.pop_back();
                }
                // The raw pointer stays valid because the node lives on the heap and moves of its
                // owner don't relocate it. As the arguments are parsed first, a total nested in
                // another's argument is listed before the outer one.
                m_aggregates->append(n.get());
            } else {
                n->type = Node::Call;
                // The context receives the name as written in the template, not in upper case.
                n->name = name;
            }
            return n;
        }
        fail();
    }

    const QString &m_text;
    int m_pos = 0;
    QList<Node *> *m_aggregates;
    QStringList *m_names;
};

// Callers calculate in 128 bits and narrow here, so a result outside qint64 raises an error
// instead of wrapping around.
qint64 checkedScaled(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        throw ERExpressionError(QStringLiteral("Переполнение при вычислении отчета"));
    return static_cast<qint64>(v);
}

// A number passes through untouched and stays exact; other kinds go through double, where Null and
// unreadable texts become 0.
TRValue asNumber(const TRValue &v)
{
    if (v.kind() == TRValue::Number)
        return v;
    return TRValue::fromDouble(v.toDouble());
}

// Walks the tree recursively and asks the context for everything that depends on the report:
// references, totals and functions that are not built in.
TRValue evaluateNode(const Node &n, TRExprContext &ctx)
{
    switch (n.type) {
    case Node::Literal:
        return n.value;
    case Node::Reference:
        return ctx.variable(n.name);
    case Node::Aggregate:
        return ctx.aggregate(n.slot);
    // Just the chosen branch is evaluated, so IIF([Q] = 0, 0, [S] / [Q]) doesn't fail on a zero
    // [Q].
    case Node::Iif:
        return evaluateNode(*n.args[0], ctx).toBool() ? evaluateNode(*n.args[1], ctx)
                                                      : evaluateNode(*n.args[2], ctx);
    case Node::Call: {
        QList<TRValue> args;
        args.reserve(int(n.args.size()));
        for (const auto &a : n.args)
            args.append(evaluateNode(*a, ctx));
        return ctx.callFunction(n.name, args);
    }
    case Node::Unary: {
        const TRValue v = evaluateNode(*n.args[0], ctx);
        if (n.name == u"NOT")
            return TRValue::boolean(!v.toBool());
        // The negative of Null is Null, so an empty field is not turned into 0 by a minus sign.
        if (v.isNull())
            return v;
        return TRValue::number(checkedScaled(-static_cast<__int128>(asNumber(v).scaled())));
    }
    case Node::Binary:
        break;
    }
    const QString &op = n.name;
    // AND and OR stop at the first operand that settles the result and give a flag, not the
    // operand's own value. They are handled before both sides are evaluated below.
    if (op == u"AND")
        return TRValue::boolean(evaluateNode(*n.args[0], ctx).toBool()
            && evaluateNode(*n.args[1], ctx).toBool());
    if (op == u"OR")
        return TRValue::boolean(evaluateNode(*n.args[0], ctx).toBool()
            || evaluateNode(*n.args[1], ctx).toBool());
    const TRValue a = evaluateNode(*n.args[0], ctx);
    const TRValue b = evaluateNode(*n.args[1], ctx);
    if (op == u"=")
        return TRValue::boolean(TRValue::compare(a, b) == 0);
    if (op == u"<>")
        return TRValue::boolean(TRValue::compare(a, b) != 0);
    if (op == u"<")
        return TRValue::boolean(TRValue::compare(a, b) < 0);
    if (op == u">")
        return TRValue::boolean(TRValue::compare(a, b) > 0);
    if (op == u"<=")
        return TRValue::boolean(TRValue::compare(a, b) <= 0);
    if (op == u">=")
        return TRValue::boolean(TRValue::compare(a, b) >= 0);
    // One text operand is enough to join, so 'No ' + 5 gives "No 5", and Null adds nothing. This
    // has to come before the arithmetic, which would turn both sides into numbers.
    if (op == u"+" && (a.kind() == TRValue::Text || b.kind() == TRValue::Text))
        return TRValue::text(a.toText() + b.toText());
    // Two empty operands give an empty result. If one side has a value, the other counts as 0: 5 +
    // Null is 5.
    if (a.isNull() && b.isNull())
        return TRValue();
    const __int128 x = asNumber(a).scaled();
    const __int128 y = asNumber(b).scaled();
    if (op == u"+")
        return TRValue::number(checkedScaled(x + y));
    if (op == u"-")
        return TRValue::number(checkedScaled(x - y));
    if (op == u"*") {
        // The product carries the scale twice, so one is divided out: 1.5 * 2.5 is 1500000 *
        // 2500000 / 1000000 = 3750000. The half is added or subtracted by sign because integer
        // division cuts toward zero.
        __int128 p = x * y;
        // Round half away from zero to six decimals.
        p = (p >= 0 ? p + TRValue::Scale / 2 : p - TRValue::Scale / 2) / TRValue::Scale;
        return TRValue::number(checkedScaled(p));
    }
    // Division is the one operator left at this point. An empty divisor has become 0 and ends in
    // this error too, unless the dividend is also empty.
    if (y == 0)
        throw ERExpressionError(QStringLiteral("Деление на ноль в выражении"));
    // Calculates twice the quotient, so the last bit tells whether to round up. For 2 / 3 it is
    // 1333333; adding 1 and halving gives 666667, that is 0.666667.
    __int128 q = x * TRValue::Scale * 2 / y;
    q = (q >= 0 ? q + 1 : q - 1) / 2;
    return TRValue::number(checkedScaled(q));
}

} // namespace

TRExpression::TRExpression() = default;
// Defined here, where Node is a complete type, because destroying the tree through unique_ptr
// needs its definition.
TRExpression::~TRExpression() = default;

std::unique_ptr<TRExpression> TRExpression::parse(const QString &text)
{
    auto e = std::make_unique<TRExpression>();
    e->m_text = text;
    // The parser is given the stored copy of the text and the lists of the new object, so the
    // pointers to totals and the tree they point into share one owner.
    Parser p(e->m_text, &e->m_aggregates, &e->m_names);
    e->m_root = p.parseAll();
    return e;
}

// Can be run repeatedly, as the tree is not changed; the values come from the context. An
// expression with totals needs its slots set beforehand.
TRValue TRExpression::evaluate(TRExprContext &context) const
{
    return evaluateNode(*m_root, context);
}

int TRExpression::aggregateCount() const
{
    return int(m_aggregates.size());
}

// The name is in upper case, the form that TRAccumulator::result compares with. The index must be
// below aggregateCount, as for the other methods that take one.
QString TRExpression::aggregateFunction(int index) const
{
    return m_aggregates.at(index)->name;
}

QString TRExpression::aggregateBand(int index) const
{
    return m_aggregates.at(index)->band;
}

// Searches depth first and left to right, and stops once a name is found. References without a
// point are variables and are passed over.
static void firstDataset(const Node &n, QString *out)
{
    if (!out->isEmpty())
        return;
    if (n.type == Node::Reference && n.name.contains(u'.')) {
        *out = n.name.left(n.name.indexOf(u'.'));
        return;
    }
    for (const auto &a : n.args)
        firstDataset(*a, out);
}

// For SUM([DS.A] * [Other.B]) this gives "DS". A band given as the second argument plays no part,
// since it is no longer among the arguments.
QString TRExpression::aggregateDataset(int index) const
{
    QString out;
    for (const auto &a : m_aggregates.at(index)->args)
        firstDataset(*a, &out);
    return out;
}

// False for COUNT() and COUNT(Band), where there is no value to evaluate for a row.
bool TRExpression::aggregateHasArgument(int index) const
{
    return !m_aggregates.at(index)->args.empty();
}

// Call it only when aggregateHasArgument is true, as it takes the first argument without checking.
// It gives the value for the current row, while evaluate asks the context for the finished total.
TRValue TRExpression::evaluateAggregateArgument(int index, TRExprContext &context) const
{
    return evaluateNode(*m_aggregates.at(index)->args.front(), context);
}

void TRExpression::setAggregateSlot(int index, int slot)
{
    m_aggregates.at(index)->slot = slot;
}

bool TRExpression::refersTo(const QString &name) const
{
    // Compares the whole reference, so a field is found by "Dataset.FIELD" and not by its field
    // name alone.
    return m_names.contains(name, Qt::CaseInsensitive);
}

// --- totals --------------------------------------------------------------------------------

void TRAccumulator::add(const TRValue &value, bool counted)
{
    if (!counted)
        return;
    // Null is left out altogether: it isn't counted and therefore doesn't lower an average either.
    if (value.isNull())
        return;
    ++m_count;
    // Dates are not summed but are still counted and compared for MIN and MAX. A text that isn't a
    // number adds 0 to the sum.
    if (value.kind() == TRValue::Number || value.kind() == TRValue::Bool || value.kind() == TRValue::Text) {
        const TRValue n = asNumber(value);
        m_sum = checkedScaled(static_cast<__int128>(m_sum) + n.scaled());
    }
    // The flag is needed because Null sorts lowest: without it the initial Null would never give
    // way to a real minimum. The value is kept in its own kind, so MIN of dates is a date.
    if (!m_hasValue || TRValue::compare(value, m_min) < 0)
        m_min = value;
    if (!m_hasValue || TRValue::compare(value, m_max) > 0)
        m_max = value;
    m_hasValue = true;
}

// Expects the name in upper case; a name other than the four tested below gives the average.
TRValue TRAccumulator::result(const QString &function) const
{
    if (function == u"COUNT")
        return TRValue::number(m_count * TRValue::Scale);
    if (function == u"SUM")
        return TRValue::number(m_sum);
    // With no values added, MIN and MAX are Null, while COUNT, SUM and the average give 0.
    if (function == u"MIN")
        return m_min;
    if (function == u"MAX")
        return m_max;
    if (m_count == 0)
        return TRValue::number(0);
    // Rounded by doubling, as in division: a sum of 5 over 3 values is 5000000 * 2 / 3 = 3333333,
    // then 3333334 / 2 = 1666667, that is 1.666667.
    __int128 q = static_cast<__int128>(m_sum) * 2 / m_count;
    q = (q >= 0 ? q + 1 : q - 1) / 2;
    return TRValue::number(checkedScaled(q));
}

// --- texts with expressions ----------------------------------------------------------------

TRTextTemplate::TRTextTemplate() = default;
TRTextTemplate::~TRTextTemplate() = default;
// Templates can be moved but not copied, because each expression part has a single owner.
TRTextTemplate::TRTextTemplate(TRTextTemplate &&) noexcept = default;
TRTextTemplate &TRTextTemplate::operator=(TRTextTemplate &&) noexcept = default;

// Splits the text into literal and expression parts in one pass and compiles the expressions at
// once, so a syntax error shows up here and not while the report is prepared.
TRTextTemplate TRTextTemplate::parse(const QString &text)
{
    TRTextTemplate t;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Tested before an expression is looked for, so "[[A]" comes out as the literal text
        // "[A]"; a lone "]" needs no doubling.
        if (i + 1 < text.size() && text.at(i + 1) == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        // Find the matching "]", skipping quoted texts.
        int depth = 0;
        // Starts on the opening bracket itself, so the depth is 1 after the first step and returns
        // to 0 at its partner.
        int j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text.at(j);
            // Brackets inside quotes don't count, so "[IIF([A] > 0, ']', '')]" ends at the last
            // bracket. A doubled quote closes and reopens the text, which leaves the state right.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == u'\'' || d == u'"')
                quote = d;
            else if (d == u'[')
                ++depth;
            else if (d == u']' && --depth == 0)
                break;
        }
        if (j >= text.size())
            throw ERExpressionError(
                QStringLiteral("Не закрыта скобка \"[\" в тексте \"%1\"").arg(text));
        // The literal collected so far is stored before the expression to keep the parts in the
        // order of the text.
        if (!literal.isEmpty()) {
            t.m_parts.push_back(Part{literal, nullptr});
            literal.clear();
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        // "[Dataset.FIELD]" and "[Имя переменной]" are references as written; anything with
        // an operator or a call is an expression.
        static const QString operators = QStringLiteral("()+-*/<>='\"[,");
        // A plain name gets its brackets back below, as the parser could not read a name with
        // blanks without them. "[SUM([DS.F])]" is passed on as "SUM([DS.F])". Empty brackets are
        // not plain and fail in the parser.
        bool plain = !inner.trimmed().isEmpty();
        for (QChar ch : inner) {
            if (operators.contains(ch)) {
                plain = false;
                break;
            }
        }
        t.m_parts.push_back(Part{QString(),
            TRExpression::parse(plain ? u'[' + inner + u']' : inner)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_parts.push_back(Part{literal, nullptr});
    return t;
}

QString TRTextTemplate::evaluate(TRExprContext &context, const QString &displayFormat, QVariant *value) const
{
    // Cleared first, so a caller never sees a value left from an earlier cell.
    if (value)
        *value = QVariant();
    // A typed value makes sense only if the cell is one expression with no text around it; "Total:
    // [X]" takes the path below and yields text alone.
    if (value && m_parts.size() == 1 && m_parts.front().expression) {
        const TRValue v = m_parts.front().expression->evaluate(context);
        // Flags, texts and Null leave *value cleared, and the formatted text is returned in either
        // case.
        if (v.kind() == TRValue::Number)
            *value = v.toDouble();
        else if (v.kind() == TRValue::Date || v.kind() == TRValue::DateTime)
            *value = v.toVariant().toDateTime();
        return v.format(displayFormat);
    }
    QString out;
    for (const Part &p : m_parts) {
        if (p.expression)
            out += p.expression->evaluate(context).format(displayFormat);
        else
            out += p.literal;
    }
    return out;
}

// True for an empty template too, since it has no parts.
bool TRTextTemplate::isConstant() const
{
    for (const Part &p : m_parts) {
        if (p.expression)
            return false;
    }
    return true;
}

// The pointers belong to the template and are valid while it keeps its parts. They are not const,
// so slots of totals can be set through them before evaluation.
QList<TRExpression *> TRTextTemplate::expressions() const
{
    QList<TRExpression *> out;
    for (const Part &p : m_parts) {
        if (p.expression)
            out.append(p.expression.get());
    }
    return out;
}
