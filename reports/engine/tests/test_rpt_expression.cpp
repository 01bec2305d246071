// Tests of report expressions: operators, exact numbers, formats and texts with brackets.
#include <reports/engine/rpt_expression.h>

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Evaluates expressions and bracketed texts against a small in-memory context and compares the
// formatted results. The context takes the place of the engine: it supplies variables from a hash,
// knows one function and throws for unknown names. The eval helper fills it with fixed values,
// then parses, evaluates and formats in one go, so operator cases can be written as a plain table.
// Syntax errors, totals and text templates are tested directly on their own classes.
class Context : public TRExprContext
{
public:
    QHash<QString, QVariant> vars;
    TRValue variable(const QString &name) override
    {
        if (!vars.contains(name))
            throw ERExpressionError(QStringLiteral("Неизвестная переменная \"%1\"").arg(name));
        return TRValue::fromVariant(vars.value(name));
    }
    TRValue callFunction(const QString &name, const QList<TRValue> &args) override
    {
        if (name == u"TWICE")
            return TRValue::fromDouble(args.at(0).toDouble() * 2);
        throw ERExpressionError(QStringLiteral("Неизвестная функция ") + name);
    }
    TRValue aggregate(int) override { return TRValue(); }
};

// DS.A is 2.5 and DS.B is 4 in each case, so "[DS.A] * [DS.B]" gives 10. The third name contains a
// blank, which only the brackets make possible.
QString eval(const QString &text, const QString &format = QString())
{
    Context c;
    c.vars.insert(QStringLiteral("DS.A"), 2.5);
    c.vars.insert(QStringLiteral("DS.B"), 4);
    c.vars.insert(QStringLiteral("Имя клиента"), QStringLiteral("O'Neil"));
    return TRExpression::parse(text)->evaluate(c).format(format);
}

} // namespace

TEST(ReportExpression, OperatorsAndFunctions)
{
    // The two 2.005 rows are the delicate ones: as a binary double the number lies just below the
    // half, so rounding it directly would give 2.00. The expected 2.01 and -2.01 need decimal
    // rounding with halves going away from zero.
    const struct
    {
        const char *expr;
        const char *format;
        const char *want;
    } cases[] = {
        {"1 + 2 * 3", "", "7"},
        {"(1 + 2) * 3", "", "9"},
        {"[DS.A] * [DS.B]", "", "10"},
        {"[DS.B] / 3", "0.00", "1.33"},
        {"-[DS.A] + 1", "", "-1.5"},
        {"'Итого: ' + [DS.B]", "", "Итого: 4"},
        {"IIF([DS.A] > 2, 'больше', 'меньше')", "", "больше"},
        {"[DS.A] >= 2.5 AND NOT ([DS.B] <> 4)", "", "True"},
        {"'a' = 'b' OR 1 < 2", "", "True"},
        {"TWICE([DS.B] + 1)", "", "10"},
        {"[Имя клиента]", "", "O'Neil"},
        {"1234567.891", ",0.00", "1,234,567.89"},
        {"0.5", "0.##", "0.5"},
        {"2.005", "0.00", "2.01"},
        {"-2.005", "0.00", "-2.01"},
        {"'It''s'", "", "It's"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr), QString::fromUtf8(c.format)), QString::fromUtf8(c.want))
            << c.expr;
}

TEST(ReportExpression, SyntaxErrorsNameTheExpression)
{
    // These fail in parse, before any value is needed: a missing operand, an open bracket, too few
    // arguments, an open string, a leftover number and an aggregate without an argument.
    for (const char *bad : {"1 +", "(1", "IIF(1, 2)", "'open", "1 2", "SUM()"}) {
        try {
            TRExpression::parse(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const ERExpressionError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad))) << e.message().toStdString();
        }
    }
}

TEST(ReportExpression, TenthsAddUpExactly)
{
    TRAccumulator acc;
    for (int i = 0; i < 1000; ++i)
        acc.add(TRValue::fromDouble(0.1));
    // The sum is compared as a scaled integer, with no tolerance: 1000 times 0.1 must be exactly
    // 100.
    EXPECT_EQ(acc.result(QStringLiteral("SUM")).scaled(), 100 * TRValue::Scale);
    EXPECT_EQ(acc.result(QStringLiteral("SUM")).format(QStringLiteral(",0.00")), QStringLiteral("100.00"));
    EXPECT_EQ(acc.result(QStringLiteral("AVG")).format(QStringLiteral("0.00")), QStringLiteral("0.10"));
    TRAccumulator empty;
    EXPECT_EQ(empty.result(QStringLiteral("COUNT")).toText(), QStringLiteral("0"));
    EXPECT_EQ(empty.result(QStringLiteral("SUM")).format(QStringLiteral(",0.00")), QStringLiteral("0.00"));
}

TEST(ReportExpression, TextTemplateKeepsLiteralsAndNestedBrackets)
{
    Context c;
    c.vars.insert(QStringLiteral("DS.A"), 2.5);
    // A doubled opening bracket stands for a literal one, and the closing bracket after x is plain
    // text. The last pair encloses an expression that itself contains a bracketed name: 2.5 * 2 =
    // 5.
    const TRTextTemplate t = TRTextTemplate::parse(QStringLiteral("[[x] = [ [DS.A] * 2] руб."));
    EXPECT_EQ(t.evaluate(c, QString()), QStringLiteral("[x] = 5 руб."));
    EXPECT_THROW(TRTextTemplate::parse(QStringLiteral("[DS.A")), ERExpressionError);
}
