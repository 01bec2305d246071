// Tests of the formula evaluator: operators, built-in functions, handlers and bad formulas.
#include <core/base/fw_decimal.h>
#include <core/base/fw_types.h>
#include <core/script/sys_pd_parser.h>
#include <testing/zelmar_test.h>

#include <QDate>
#include <QLocale>
#include <ostream>
#include <string>
#include <tuple>

namespace {

// The program-wide decimal separator for the lifetime of the object.
class DecimalSeparator
{
public:
    explicit DecimalSeparator(QChar separator) { fwSetDecimalSeparator(separator); }
    // The destructor passes a null QChar, not the separator that was set before, so guards of this
    // type do not nest: the end of an inner one does not bring back the outer one's separator.
    ~DecimalSeparator() { fwSetDecimalSeparator(QChar()); }
};

// The default QLocale (date formats) for the lifetime of the object.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale takes the current default. Members are initialised before the
    // constructor body runs, so this holds the old default when setDefault replaces it.
    QLocale m_saved;
};

// Returns the message of an EParserError, or "no error" when the formula evaluates. An exception
// of an unrelated type is not caught here and fails the calling test. Handlers must be set on the
// parser before the call.
QString formulaErrorOf(const QString &formula, const TParser &parser = TParser())
{
    try {
        parser.Evaluate(formula);
    } catch (const EParserError &e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// One row of the table. Comparisons and NOT are listed with their numeric results, 1 and 0, so one
// double is enough for every row.
struct NumberCase
{
    const char *formula;
    double expected;
};

// Both "," and "." must be read as the decimal mark whichever separator is set, so "1,5+1.5" is 3
// in both runs. AND multiplies and OR adds: "2 and 3" is 6, and "2 or 3 * 2" goes left to right as
// (2+3)*2 = 10. "1 = 1 or 0" compares 1 with 1+0. ROUND takes halves to the even neighbour, 2.5 to
// 2 and 3.5 to 4. As an IF condition 0.5 is false and -1.5 is true. Division and MOD by zero give
// 0, and text after ";" is ignored.
const NumberCase kNumberCases[] = {
    {"2+3*4", 14},
    {"(2+3)*4", 20},
    {"-5+2", -3},
    {"10/0", 0},
    {"1,5+1.5", 3},
    {"INT(2.9999999999999)", 3},
    {"INT(-2.5)", -2},
    {"INT(2.5)*2", 4},
    {"FRAC(3.75)", 0.75},
    {"FRAC(-3.75)", -0.75},
    {"FRAC(1.99999999999999)", 0},
    {"ROUND(2.5)", 2},
    {"ROUND(3.5)", 4},
    {"ROUND(-2.5)", -2},
    {"ROUND(2.51)", 3},
    // OR and AND bind like "*"; comparisons bind loosest.
    {"1 = 1 or 0", 1},
    {"2 > 1 + 2", 0},
    {"2 and 3", 6},
    {"2 or 3 * 2", 10},
    {"3; anything", 3},
    {"3 ; 4", 3},
    // A sign right after an operator belongs to the next operand.
    {"2*-3", -6},
    {"2+-3", -1},
    {"2--3", 5},
    {"-(2+3)*2", -10},
    {"+4", 4},
    {"7 mod 3", 1},
    {"10 MOD 0", 0},
    {"NOT 0", 1},
    {"NOT 5", 0},
    {"1<>2", 1},
    {"2>=2", 1},
    {"3<=2", 0},
    {"1<2", 1},
    {"IF(1>2, 5, 7)", 7},
    {"IF(0.5, 5, 7)", 7},
    {"IF(-1.5, 5, 7)", 5},
    {"IF(1, IF(0, 1, 2), 3) * 10", 20},
    {" 12\r\n + 1 ", 13},
};

class ParserNumbers : public ::testing::TestWithParam<std::tuple<NumberCase, char>>
{
};

TEST_P(ParserNumbers, EvaluatesUnderEitherSeparator)
{
    const auto &[c, separator] = GetParam();
    // The guard has to exist before Evaluate runs and outlive it, because the separator is
    // program-wide state and not a setting of the parser.
    const DecimalSeparator guard {QChar(separator)};
    const QVariant value = TParser().Evaluate(QString::fromUtf8(c.formula));
    EXPECT_DOUBLE_EQ(value.toDouble(), c.expected)
        << c.formula << " -> " << ::testing::PrintToString(value);
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as NumberCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << c.formula << "\" = " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Table, ParserNumbers,
    ::testing::Combine(::testing::ValuesIn(kNumberCases), ::testing::Values('.', ',')),
    [](const ::testing::TestParamInfo<ParserNumbers::ParamType> &info) {
        // Combine varies its last generator fastest, so two neighbouring indexes share a row:
        // index 5 is row 2 with the comma and becomes "case2_comma". The separator is spelled out
        // because test names may hold only letters, digits and underscores.
        return "case" + std::to_string(info.index / 2)
            + (std::get<1>(info.param) == '.' ? "_point" : "_comma");
    });

TEST(Parser, PostfixForm)
{
    const TParser parser;
    EXPECT_EQ(parser.ToPostfix(QStringLiteral("2+3*4")), QStringLiteral("2 3 4 *+"));
    // The leading minus becomes a tab placed after its operand, which keeps it apart from the
    // binary "-".
    EXPECT_EQ(parser.ToPostfix(QStringLiteral("-5+2")), QStringLiteral("5 \t2 +"));
    // OR is stored as the single character \x04. It comes before "=" because it binds tighter: 1
    // and b are joined first, then compared with a.
    EXPECT_EQ(parser.ToPostfix(QStringLiteral("a = 1 or b")), QStringLiteral("a 1 b \x04="));
    // A call and a bracketed name each stay one operand, copied with their inner spaces and
    // parentheses; the arguments are not turned into postfix here.
    EXPECT_EQ(
        parser.ToPostfix(QStringLiteral("F(1, (2))+[x y]")), QStringLiteral("F(1, (2))[x y] +"));
    EXPECT_DOUBLE_EQ(parser.EvaluatePostfix(QStringLiteral("2 3 4 *+")).toDouble(), 14);
}

TEST(Parser, TextsAndBooleans)
{
    const TParser parser;
    EXPECT_EQ(
        parser.Evaluate(QStringLiteral("COPY('abcdef', 2, 3)")), QVariant(QStringLiteral("bcd")));
    EXPECT_EQ(
        parser.Evaluate(QStringLiteral("COPY('abcdef', 5, 10)")), QVariant(QStringLiteral("ef")));
    // COPY counts characters from 1. A start beyond the text gives an empty text and no error, and
    // a count that is too long, as in the case before, stops at the end.
    EXPECT_EQ(parser.Evaluate(QStringLiteral("COPY('abc', 7, 1)")), QVariant(QString()));
    // The comma and the parenthesis inside the quotes must neither split the arguments nor count
    // as nesting. The start position is itself a formula, 1+1.
    EXPECT_EQ(
        parser.Evaluate(QStringLiteral("COPY('a,(b', 1+1, 2)")), QVariant(QStringLiteral(",(")));
    EXPECT_EQ(parser.Evaluate(QStringLiteral("'it''s'")), QVariant(QStringLiteral("it's")));
    EXPECT_EQ(parser.Evaluate(QStringLiteral("'a' + 'b'")), QVariant(QStringLiteral("ab")));
    EXPECT_EQ(parser.Evaluate(QStringLiteral("STR(5) + 'x'")), QVariant(QStringLiteral("5x")));
    EXPECT_EQ(parser.Evaluate(QStringLiteral("'abc' < 'abd'")).toInt(), 1);
    // A text compared with a number is converted to a number; two texts, as in the line before,
    // are compared as texts.
    EXPECT_EQ(parser.Evaluate(QStringLiteral("'10' = 10")).toInt(), 1);
    EXPECT_EQ(parser.Evaluate(QStringLiteral("true")), QVariant(true));
    EXPECT_EQ(parser.Evaluate(QStringLiteral("FALSE")), QVariant(false));
    EXPECT_FALSE(parser.Evaluate(QString()).isValid());
    {
        const DecimalSeparator guard {QChar(u',')};
        // The literal is read with a point although the comma is set; only the text that STR
        // writes follows the separator.
        EXPECT_EQ(parser.Evaluate(QStringLiteral("STR(1.5)")), QVariant(QStringLiteral("1,5")));
        EXPECT_DOUBLE_EQ(parser.Evaluate(QStringLiteral("'2,5' * 2")).toDouble(), 5);
    }
    {
        const DecimalSeparator guard {QChar(u'.')};
        // STR takes the comma as a decimal mark, not as a break between two arguments.
        EXPECT_EQ(parser.Evaluate(QStringLiteral("STR(1,5)")), QVariant(QStringLiteral("1.5")));
    }
}

TEST(Parser, DatesAndTimes)
{
    const TParser parser;
    const double march15 = fwDateToDays(QDate(2024, 3, 15));
    {
        const DefaultLocale guard(QLocale(QLocale::Russian, QLocale::Russia));
        const QVariant date = parser.Evaluate(QStringLiteral("STRTODATE('15.03.2024')"));
        // ASSERT stops the test here, since value<TDateTime>() on another type would only give a
        // default value and a misleading second failure.
        ASSERT_EQ(date.typeId(), qMetaTypeId<TDateTime>());
        EXPECT_DOUBLE_EQ(date.value<TDateTime>().value, march15);
        // A two-digit year is read as 20xx here, and adding 1 to a date moves it by one day.
        EXPECT_DOUBLE_EQ(
            parser.Evaluate(QStringLiteral("STRTODATE('15.03.24') + 1")).toDouble(), march15 + 1);
        EXPECT_EQ(parser.Evaluate(QStringLiteral("STR(STRTODATE('15.03.2024'))")),
            QVariant(QStringLiteral("15.03.2024")));
    }
    {
        const DefaultLocale guard(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_DOUBLE_EQ(
            parser.Evaluate(QStringLiteral("STRTODATE('3/15/2024')")).toDouble(), march15);
    }
    // A time is a fraction of a day: 10:30 is 10.5/24 = 0.4375.
    EXPECT_DOUBLE_EQ(parser.Evaluate(QStringLiteral("STRTOTIME('10:30')")).toDouble(), 10.5 / 24);
    EXPECT_DOUBLE_EQ(parser.Evaluate(QStringLiteral("STRTOTIME('06:00:00')")).toDouble(), 0.25);
    EXPECT_THROW(parser.Evaluate(QStringLiteral("STRTODATE('31.02.2024')")), EParserConvertError);
    EXPECT_THROW(parser.Evaluate(QStringLiteral("STRTOTIME('25:00')")), EParserConvertError);
}

TEST(Parser, VariablesAndFunctionsReachTheHandlers)
{
    TParser parser;
    QStringList variables;
    QStringList calls;
    // The handlers record what they receive, so the test checks the names and argument texts
    // passed as well as the results.
    parser.OnVariable = [&](const QString &name, QVariant &value) {
        variables << name;
        value = name == u"Sum a" ? QVariant(21) : QVariant(2.5);
    };
    parser.OnCallFunction = [&](const QString &name, const QString &p1, const QString &p2,
                                const QString &p3, QVariant &value) {
        calls << name + u'|' + p1 + u'|' + p2 + u'|' + p3;
        value = 100;
    };
    EXPECT_EQ(parser.Evaluate(QStringLiteral("[Sum a] * 2")).toInt(), 42);
    EXPECT_DOUBLE_EQ(parser.Evaluate(QStringLiteral("price + 1")).toDouble(), 3.5);
    // Each of the two calls returns 100. Arguments arrive as unevaluated text with their leading
    // spaces, so the bare "a" never reaches OnVariable. An index such as arr[3] arrives as a call
    // of GETARRAY with the array name, the index and an empty third argument.
    EXPECT_EQ(parser.Evaluate(QStringLiteral("MyFunc(a, 'b,c', (1,2)) + arr[3]")).toInt(), 200);
    // A bracketed name keeps its case and spaces, while a bare one is upper-cased: "price" arrives
    // as "PRICE".
    EXPECT_EQ(variables, QStringList({QStringLiteral("Sum a"), QStringLiteral("PRICE")}));
    EXPECT_EQ(calls,
        QStringList({QStringLiteral("MyFunc|a| 'b,c'| (1,2)"), QStringLiteral("GETARRAY|arr|3|")}));

    // With no handlers set, names and calls give an invalid value instead of an error, and in a
    // sum that value counts as 0.
    const TParser bare;
    EXPECT_FALSE(bare.Evaluate(QStringLiteral("[x]")).isValid());
    EXPECT_FALSE(bare.Evaluate(QStringLiteral("Unknown(1)")).isValid());
    EXPECT_EQ(bare.Evaluate(QStringLiteral("[x] + 1")).toInt(), 1);
}

TEST(Parser, IfEvaluatesOnlyTheChosenBranch)
{
    TParser parser;
    int variables = 0;
    int functions = 0;
    parser.OnVariable = [&](const QString &, QVariant &value) {
        ++variables;
        value = 1;
    };
    parser.OnCallFunction
        = [&](const QString &, const QString &, const QString &, const QString &, QVariant &value) {
              ++functions;
              value = 2;
          };
    // 1>2 is false, so only F(1) runs. The counters are not reset in between, so the second
    // formula must raise variables to 1 and leave functions at 1.
    EXPECT_EQ(parser.Evaluate(QStringLiteral("IF(1>2, [A], F(1))")).toInt(), 2);
    EXPECT_EQ(variables, 0);
    EXPECT_EQ(functions, 1);
    EXPECT_EQ(parser.Evaluate(QStringLiteral("IF(2>1, [A], F(1))")).toInt(), 1);
    EXPECT_EQ(variables, 1);
    EXPECT_EQ(functions, 1);
}

// nestedSum(3) gives "1+(1+(1))", whose value is 3. No addition can run before the innermost 1 is
// read, so the formula needs as many places on the value stack as it has ones.
std::string nestedSum(int values)
{
    std::string formula = "1";
    for (int i = 1; i < values; ++i)
        formula = "1+(" + formula + ")";
    return formula;
}

TEST(Parser, BadFormulasRaiseTheFormulaError)
{
    EXPECT_EQ(formulaErrorOf(QStringLiteral("IF(1, 2, 3")),
        QStringLiteral("Ошибка в формуле  IF(1, 2, 3"));

    // A fourth argument is refused instead of being shifted into the others.
    TParser counting;
    int calls = 0;
    counting.OnCallFunction = [&](const QString &, const QString &, const QString &,
                                  const QString &, QVariant &) { ++calls; };
    EXPECT_EQ(formulaErrorOf(QStringLiteral("F(1, 2, 3, 4)"), counting),
        QStringLiteral("Ошибка в формуле  F(1, 2, 3, 4)"));
    // Between IF arguments the comma always separates, so "1,5" counts as two and the call has
    // four arguments: 1, 1, 5 and 2.
    EXPECT_EQ(formulaErrorOf(QStringLiteral("IF(1, 1,5, 2)")),
        QStringLiteral("Ошибка в формуле  IF(1, 1,5, 2)"));
    // Still zero after F(1, 2, 3, 4): the call was refused before its handler was reached.
    EXPECT_EQ(calls, 0);
    // An error inside an argument names the whole formula.
    EXPECT_EQ(formulaErrorOf(QStringLiteral("IF(1, F(1,2,3,4), 0)")),
        QStringLiteral("Ошибка в формуле  IF(1, F(1,2,3,4), 0)"));

    // The value stack holds 32 values; more is refused, not overrun.
    EXPECT_EQ(
        TParser().Evaluate(QString::fromStdString(nestedSum(TParser::MaxStackValues))).toInt(), 32);
    const QString forty = QString::fromStdString(nestedSum(40));
    EXPECT_EQ(formulaErrorOf(forty), QStringLiteral("Ошибка в формуле  ") + forty);

    for (const char *formula : {"(2+3", "2+3)", "2+", "*3", "'abc", "[abc", "a[1", "NOT", "F((1)"})
        EXPECT_NE(formulaErrorOf(QString::fromUtf8(formula)), QStringLiteral("no error"))
            << formula;

    // Thousands of nested calls end in the formula error, not in a stack overflow.
    QString deep = QStringLiteral("1");
    for (int i = 0; i < 5000; ++i)
        deep = QStringLiteral("IF(1, ") + deep + u')';
    // Only the fact that an EParserError came back is checked, not its text.
    EXPECT_NE(formulaErrorOf(deep), QStringLiteral("no error"));
}

TEST(Parser, TextsThatAreNoNumbersRaiseTheConversionError)
{
    const TParser parser;
    // In the classic syntax TRUE is no valid IF condition; the sheet syntax accepts it. 'abc' = 1
    // fails because the number on the other side asks for a conversion, while '10' = 10 succeeds.
    // COPY wants a whole start position and all three arguments.
    for (const char *formula : {"1.2.3", "1a + 1", "IF(TRUE, 1, 2)", "IF('x', 1, 2)", "'abc' * 2",
             "'abc' = 1", "COPY('abc', 1.5, 1)", "COPY('abc', 1)"}) {
        EXPECT_THROW(parser.Evaluate(QString::fromUtf8(formula)), EParserConvertError) << formula;
    }
}

} // namespace

namespace {

// The parser is taken by value, so SheetSyntax is switched on in a copy and the caller's object
// stays classic. Handlers copied with it still write to the test's variables through their
// captured references.
QVariant sheetValue(const QString &formula, TParser parser = TParser())
{
    parser.SheetSyntax = true;
    return parser.Evaluate(formula);
}

} // namespace

TEST(Parser, SheetSyntax)
{
    // the same texts read the classic way
    EXPECT_EQ(TParser().Evaluate(QStringLiteral("1/0")).toDouble(), 0.0);
    EXPECT_EQ(TParser().Evaluate(QStringLiteral("2>1")), QVariant(1));
    EXPECT_THROW(sheetValue(QStringLiteral("1/0")), EParserDivisionByZero);

    EXPECT_EQ(sheetValue(QStringLiteral("2>1")), QVariant(true));
    EXPECT_EQ(sheetValue(QStringLiteral("2<>2")), QVariant(false));
    // (2^3)^2 is 8^2 = 64; grouping from the right would give 2^9 = 512.
    EXPECT_DOUBLE_EQ(sheetValue(QStringLiteral("2^3^2")).toDouble(), 64.0); // left to right
    EXPECT_DOUBLE_EQ(sheetValue(QStringLiteral("1+2*3^2")).toDouble(), 19.0);
    EXPECT_EQ(sheetValue(QStringLiteral("\"a\"\"b\"&\"c\"")), QVariant(QStringLiteral("a\"bc")));
    // "&" binds looser than "+", so 1+2 is added first and the text is joined with 3.
    EXPECT_EQ(sheetValue(QStringLiteral("\"x=\"&1+2")), QVariant(QStringLiteral("x=3")));
    EXPECT_EQ(sheetValue(QStringLiteral("1+2=3")), QVariant(true));
    EXPECT_EQ(sheetValue(QStringLiteral("\"a,b\"&TRUE")), QVariant(QStringLiteral("a,bTRUE")));
    // In this syntax "+" is arithmetic only; in the classic one it also joins two texts.
    EXPECT_THROW(sheetValue(QStringLiteral("\"a\"+\"b\"")), EParserConvertError);
    EXPECT_DOUBLE_EQ(sheetValue(QStringLiteral("IF(TRUE, 1, 2)")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(sheetValue(QStringLiteral("IF(2<1, 1, 2)")).toDouble(), 2.0);

    // functions of any number of arguments reach the list handler as written; AND is one of them
    TParser listing;
    QString seen;
    listing.OnCallFunctionList = [&](const QString &name, const QStringList &args, QVariant &value) {
        seen = name + u':' + args.join(u'|');
        value = double(args.size());
    };
    // The handler returns the argument count, so 5 shows that neither the comma in the quoted text
    // nor the one inside F(1,2) split an argument.
    EXPECT_DOUBLE_EQ(sheetValue(QStringLiteral("SUM(A1:B2, 2, \"x,y\", F(1,2), 5)"), listing).toDouble(), 5.0);
    EXPECT_EQ(seen, QStringLiteral("SUM:A1:B2| 2| \"x,y\"| F(1,2)| 5"));
    // Followed by a parenthesis, AND goes to the list handler like any other name: the 2 is the
    // handler's count, not a logical result.
    EXPECT_DOUBLE_EQ(sheetValue(QStringLiteral("AND(1, 2)"), listing).toDouble(), 2.0);
    EXPECT_EQ(seen, QStringLiteral("AND:1| 2"));

    // a handler that evaluates again counts toward the nesting bound
    TParser recursive;
    // The flag is set on the object itself instead of going through sheetValue, whose copy would
    // not be the parser that the handler calls again.
    recursive.SheetSyntax = true;
    int depth = 0;
    recursive.OnCallFunctionList = [&](const QString &, const QStringList &, QVariant &value) {
        ++depth;
        value = recursive.Evaluate(QStringLiteral("G()"));
    };
    EXPECT_THROW(recursive.Evaluate(QStringLiteral("G()")), EParserError);
    // The handler has no stop of its own. With a bound of 64 it runs 65 times, and the Evaluate
    // call made by the 65th run throws.
    EXPECT_EQ(depth, TParser::MaxNesting + 1); // the outermost evaluation and 64 nested ones
}
