// Recalculation of the workbook's formulas on the project's formula evaluator: references,
// ranges, the sheet functions, error values and circular references.
#include "sheet_workbook.h"

#include <core/script/sys_pd_parser.h>

#include <QSet>

namespace {

// Recomputes the formula cells depth first. The evaluator asks for references and functions
// through callbacks, which lead back to cellValue, and that computes a referenced formula before
// returning its value. Error values travel as SheetError exceptions until compute stores them in
// the cell being evaluated. A chain that grows too deep is abandoned with Deferred and resumed
// from the explicit stack in run. The sets of done, running and pending cells keep each result
// from being computed again and reveal circular references.
const QString kValueError = QStringLiteral("#VALUE!");
const QString kRefError = QStringLiteral("#REF!");
const QString kDivError = QStringLiteral("#DIV/0!");
const QString kNameError = QStringLiteral("#NAME?");

// An error value met while evaluating; the formula's cell takes it.
struct SheetError
{
    QString code;
};

// A chain of references deeper than the machine stack should carry: the cell is computed on
// its own first and the chain resumed afterwards.
struct Deferred
{
    int sheet;
    quint64 key;
};

// The most compute calls nested at once. In a chain of 500 formulas from A1 down to A500, the call
// for A201 is refused and A201 is computed first; it in turn defers A401. Then A201 and A1 are
// retried and find the deeper results ready.
constexpr int kChainLimit = 200;

struct Ref
{
    // Stays -1 when the text is no reference; callers test this before using the area. The area
    // holds zero-based columns and rows, so C5 is column 2, row 4.
    int sheet = -1;
    QRect area;
};

// "C5", "$C$5", "R5C3", each optionally after "Sheet!".
bool parseCell(QStringView t, int &column, int &row)
{
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    // R1C1
    if (t[0] == u'R') {
        qsizetype p = 1;
        while (p < t.size() && t[p].isDigit())
            ++p;
        // Digits are required on both sides of the C, so "R5C3" is row 4, column 2, while "R5"
        // falls through and is read as column R. The limits of 7 and 5 digits keep toInt from
        // overflowing.
        if (p > 1 && p < t.size() && t[p] == u'C' && p - 1 <= 7) {
            qsizetype q = p + 1;
            while (q < t.size() && t[q].isDigit())
                ++q;
            if (q == t.size() && q > p + 1 && q - p - 1 <= 5) {
                row = t.mid(1, p - 1).toInt() - 1;
                column = t.mid(p + 1).toInt() - 1;
                return row >= 0 && column >= 0 && row <= kSheetMaxRowIndex && column <= kSheetMaxColumnIndex;
            }
        }
    }
    // The "$" marks are skipped, as absolute and relative references name the same cell here. Only
    // capital letters match below, so the caller passes the text in upper case.
    if (t[i] == u'$')
        ++i;
    const qsizetype letters = i;
    while (i < t.size() && t[i] >= u'A' && t[i] <= u'Z')
        ++i;
    if (i == letters || i - letters > 3)
        return false;
    column = SheetColumnIndex(t.mid(letters, i - letters).toString());
    if (i < t.size() && t[i] == u'$')
        ++i;
    const qsizetype digits = i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    // Nothing may follow the row digits, so a name such as "A1B" is no reference.
    if (i != t.size() || i == digits || i - digits > 7)
        return false;
    row = t.mid(digits).toInt() - 1;
    return column >= 0 && row >= 0 && row <= kSheetMaxRowIndex;
}

} // namespace

// Holds the state of a single recalculation; a cell in m_done is not evaluated again in that pass.
class TSheetWorkbook::Calculator
{
public:
    explicit Calculator(TSheetWorkbook &book) : m_book(book) {}

    void run()
    {
        // A copy is walked, so the loop does not depend on what computing does to the workbook.
        const QSet<CellId> formulas = m_book.m_formulaCells;
        for (const auto &[s, key] : formulas) {
            if (m_done.contains({s, key}))
                continue;
            std::vector<std::pair<int, quint64>> stack{{s, key}};
            while (!stack.empty()) {
                const auto top = stack.back();
                // A cell waiting lower in the stack may have been computed meanwhile as a
                // reference of one above it.
                if (m_done.contains(top)) {
                    stack.pop_back();
                    continue;
                }
                // The cell being retried is itself marked pending; as the root it is exempt from
                // the circle test in compute.
                m_root = top;
                try {
                    compute(top.first, top.second);
                    stack.pop_back();
                } catch (const Deferred &d) {
                    // The deferred cell goes on top and is computed first; the cell below stays
                    // and is then evaluated afresh.
                    m_pending.insert({d.sheet, d.key});
                    stack.push_back({d.sheet, d.key});
                }
            }
        }
    }

    // A referenced cell's value for the evaluator; an error cell raises its error.
    QVariant cellValue(int s, int column, int row)
    {
        const quint64 key = TSheetData::key(column, row);
        const TSheetData &data = m_book.Sheet(s);
        const auto it = data.cells.constFind(key);
        if (it == data.cells.cend())
            return QVariant();
        if (!it->formula.isEmpty() && !m_done.contains({s, key}))
            compute(s, key);
        // Looked up again because compute writes to the cells, after which the earlier iterator
        // may no longer be valid.
        const TSheetCell &cell = m_book.Sheet(s).cells[key];
        switch (cell.kind) {
        case TSheetValueKind::Empty: return QVariant();
        case TSheetValueKind::Error: throw SheetError{cell.value.toString()};
        // A date enters the formula as its number, so it can be added to and compared.
        case TSheetValueKind::Date: return cell.value.toDouble();
        default: return cell.value;
        }
    }

private:
    using CellId = std::pair<int, quint64>;

    void compute(int s, quint64 key)
    {
        const CellId id{s, key};
        // Meeting a cell that is still being evaluated, or one waiting on the stack, means a
        // circle. With A1 "=B1" and B1 "=A1", the second visit to A1 fails, B1 takes #REF!, and
        // reading B1 passes the same error on to A1.
        if (m_running.contains(id) || (m_pending.contains(id) && id != m_root))
            throw SheetError{kRefError};
        if (m_depth >= kChainLimit)
            throw Deferred{s, key};
        ++m_depth;
        m_running.insert(id);
        QVariant result;
        QString error;
        try {
            result = evaluate(s, m_book.Sheet(s).cells.value(key).formula);
        } catch (const Deferred &) {
            // Each level withdraws its marks but not as done, so the whole abandoned chain can be
            // evaluated again later.
            m_running.remove(id);
            --m_depth;
            throw;
        } catch (const SheetError &e) {
            error = e.code;
        } catch (const EParserDivisionByZero &) {
            // Handled ahead of the general error, so a division by zero gives #DIV/0! and not
            // #VALUE!.
            error = kDivError;
        } catch (const EFWError &) {
            error = kValueError;
        }
        m_running.remove(id);
        m_pending.remove(id);
        --m_depth;
        // A failed cell is done as well; whoever refers to it gets the stored error without a new
        // evaluation.
        m_done.insert(id);
        // Fetched only after the evaluation, during which nested calls may have written to the
        // same sheet.
        TSheetCell &cell = m_book.sheet(s).cells[key];
        if (!error.isEmpty()) {
            cell.kind = TSheetValueKind::Error;
            cell.value = error;
            return;
        }
        const int type = result.typeId();
        // A formula that merely refers to an empty cell shows 0.
        if (!result.isValid() || result.isNull()) {
            cell.kind = TSheetValueKind::Number;
            cell.value = 0.0;
        } else if (type == QMetaType::Bool) {
            cell.kind = TSheetValueKind::Boolean;
            cell.value = result.toBool();
        } else if (type == QMetaType::QString) {
            cell.kind = TSheetValueKind::Text;
            cell.value = result.toString();
        } else {
            cell.kind = cell.format.isDate() ? TSheetValueKind::Date : TSheetValueKind::Number;
            cell.value = result.toDouble();
        }
    }

    // The reference a text names in sheet `s`, or none.
    Ref reference(int s, const QString &text) const
    {
        QString t = text.trimmed().toUpper();
        Ref ref;
        ref.sheet = s;
        const qsizetype bang = t.lastIndexOf(u'!');
        if (bang >= 0) {
            // The name is cut from the text as typed and compared without regard to case. "'Sheet
            // 2'!b3" gives the sheet Sheet 2, column 1, row 2.
            QString name = text.trimmed().left(bang);
            if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
                name = name.mid(1, name.size() - 2);
            ref.sheet = -1;
            for (int i = 0; i < m_book.SheetCount(); ++i)
                if (m_book.SheetName(i).compare(name, Qt::CaseInsensitive) == 0)
                    ref.sheet = i;
            // An unknown sheet is an error at once, unlike a text that is no reference, which
            // returns an empty Ref.
            if (ref.sheet < 0)
                throw SheetError{kRefError};
            t = t.mid(bang + 1);
        }
        const qsizetype colon = t.indexOf(u':');
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (colon < 0) {
            if (!parseCell(t, c1, r1))
                return Ref{};
            ref.area = QRect(c1, r1, 1, 1);
            return ref;
        }
        if (!parseCell(QStringView(t).left(colon), c1, r1) || !parseCell(QStringView(t).mid(colon + 1), c2, r2))
            return Ref{};
        // The corners may come in either order: "C5:A1" covers columns 0 to 2 and rows 0 to 4.
        ref.area = QRect(QPoint(std::min(c1, c2), std::min(r1, r2)), QPoint(std::max(c1, c2), std::max(r1, r2)));
        return ref;
    }

    // Every filled cell of a range, walked only within the sheet's used area.
    template<typename F>
    void walk(const Ref &ref, F f)
    {
        const TSheetData &data = m_book.Sheet(ref.sheet);
        const QRect area = ref.area.intersected(usedArea(ref.sheet));
        if (area.isEmpty())
            return;
        // The keys are gathered before any value is read, since cellValue may compute formulas and
        // change the hash being walked.
        QList<quint64> keys;
        // Takes the shorter way: 30 positions on a sheet of 1,000 cells are looked up one by one,
        // while a large area on a sparse sheet is found by passing over its cells.
        if (qint64(area.width()) * area.height() <= data.cells.size()) {
            for (int c = area.left(); c <= area.right(); ++c)
                for (int r = area.top(); r <= area.bottom(); ++r)
                    if (data.cells.contains(TSheetData::key(c, r)))
                        keys.append(TSheetData::key(c, r));
        } else {
            for (auto it = data.cells.cbegin(); it != data.cells.cend(); ++it)
                if (area.contains(TSheetData::columnOf(it.key()), TSheetData::rowOf(it.key())))
                    keys.append(it.key());
        }
        for (const quint64 key : keys)
            f(cellValue(ref.sheet, TSheetData::columnOf(key), TSheetData::rowOf(key)));
    }

    QRect usedArea(int s) const { return m_book.UsedArea(s); }

    static bool isNumber(const QVariant &v)
    {
        return v.isValid() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Bool;
    }

    // An empty value counts as 0 and a text is converted with either decimal sign, so "1,5" gives
    // 1.5; any other text is #VALUE!.
    static double number(const QVariant &v)
    {
        if (!v.isValid())
            return 0;
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
            if (!ok)
                throw SheetError{kValueError};
            return d;
        }
        return v.toDouble();
    }

    // Each argument: a reference's filled cells (texts and booleans in them are the caller's
    // to skip), or the argument's own value.
    template<typename F>
    void arguments(const TParser &parser, int s, const QStringList &args, F f)
    {
        for (const QString &arg : args) {
            if (arg.trimmed().isEmpty())
                continue;
            // Tried as a reference first, because a range has no single value to evaluate. Even a
            // lone cell such as A1 is passed on as coming from a range.
            const Ref ref = reference(s, arg);
            if (ref.sheet >= 0)
                walk(ref, [&](const QVariant &v) { f(v, true); });
            else
                f(parser.Evaluate(arg), false);
        }
    }

    QVariant function(const TParser &parser, int s, const QString &name, const QStringList &args)
    {
        const QString upper = name.trimmed().toUpper();
        if (upper == QLatin1String("SUM") || upper == QLatin1String("AVERAGE") || upper == QLatin1String("COUNT")
            || upper == QLatin1String("MAX") || upper == QLatin1String("MIN")) {
            double sum = 0, max = 0, min = 0;
            int count = 0;
            arguments(parser, s, args, [&](const QVariant &v, bool fromRange) {
                // Texts and booleans are skipped in ranges but converted when given directly, so
                // SUM("3") adds 3. COUNT skips them in both cases.
                if (!isNumber(v) && (fromRange || upper == QLatin1String("COUNT")))
                    return;
                const double d = number(v);
                // The first number sets both bounds, so the starting zeros do not affect them: -5
                // and -2 give a maximum of -2.
                max = count ? std::max(max, d) : d;
                min = count ? std::min(min, d) : d;
                sum += d;
                ++count;
            });
            if (upper == QLatin1String("SUM"))
                return sum;
            if (upper == QLatin1String("COUNT"))
                return double(count);
            if (upper == QLatin1String("MAX"))
                return max;
            if (upper == QLatin1String("MIN"))
                return min;
            // Only AVERAGE fails without numbers; the others return 0.
            if (count == 0)
                throw SheetError{kDivError};
            return sum / count;
        }
        if (upper == QLatin1String("AND") || upper == QLatin1String("OR")) {
            const bool isAnd = upper == QLatin1String("AND");
            // Starts from the neutral value, true for AND and false for OR. All arguments are read
            // even when the result is settled, so an error in a later one still counts.
            bool result = isAnd;
            int count = 0;
            arguments(parser, s, args, [&](const QVariant &v, bool fromRange) {
                if (fromRange && v.typeId() == QMetaType::QString)
                    return;
                if (v.typeId() == QMetaType::QString)
                    throw SheetError{kValueError};
                const bool b = v.typeId() == QMetaType::Bool ? v.toBool() : number(v) != 0;
                result = isAnd ? result && b : result || b;
                ++count;
            });
            if (count == 0)
                throw SheetError{kValueError};
            return result;
        }
        if (upper == QLatin1String("NOT")) {
            if (args.size() != 1)
                throw SheetError{kValueError};
            const QVariant v = parser.Evaluate(args[0]);
            if (v.typeId() == QMetaType::QString)
                throw SheetError{kValueError};
            return !(v.typeId() == QMetaType::Bool ? v.toBool() : number(v) != 0);
        }
        // A call with empty parentheses is matched here as a single blank argument.
        if ((upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) && args.size() == 1
            && args[0].trimmed().isEmpty())
            return upper == QLatin1String("TRUE");
        throw SheetError{kNameError};
    }

    QVariant evaluate(int s, const QString &formula)
    {
        QString text = formula.mid(1);
        if (text.size() > kFormulaMaxChars)
            throw SheetError{kValueError};
        // Length and bracket depth are limited before the parser sees the text. Brackets inside
        // quotes do not count, and a doubled quote flips the flag twice, leaving it unchanged.
        int depth = 0;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == u'(' && ++depth > kFormulaMaxNesting)
                throw SheetError{kValueError};
            else if (!quoted && c == u')')
                --depth;
        }
        // Each evaluation has its own parser, since a callback can start the evaluation of another
        // cell before this one ends.
        TParser parser;
        parser.SheetSyntax = true;
        parser.OnVariable = [&](const QString &name, QVariant &value) {
            const Ref ref = reference(s, name);
            if (ref.sheet < 0) {
                if (name.contains(u'#'))
                    throw SheetError{kRefError};
                throw SheetError{kNameError};
            }
            // A range cannot stand where one value is expected: "=A1:A3" gives #VALUE!.
            if (ref.area.width() != 1 || ref.area.height() != 1)
                throw SheetError{kValueError};
            value = cellValue(ref.sheet, ref.area.left(), ref.area.top());
        };
        parser.OnCallFunctionList = [&](const QString &name, const QStringList &args, QVariant &value) {
            value = function(parser, s, name, args);
        };
        // A formula with a broken reference anywhere in its text fails before evaluation.
        if (text.contains(QLatin1String("#REF!")))
            throw SheetError{kRefError};
        return parser.Evaluate(text);
    }

    TSheetWorkbook &m_book;
    QSet<CellId> m_done;
    QSet<CellId> m_running;
    QSet<CellId> m_pending;
    CellId m_root;
    // The number of compute calls now on the machine stack, compared with kChainLimit.
    int m_depth = 0;
};

void TSheetWorkbook::Recalculate()
{
    Calculator(*this).run();
}
