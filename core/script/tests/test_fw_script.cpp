// The script layer: variables by type, Result, compile and run failures, modules, safety helpers.
#include <core/base/tests/core_test_util.h>
#include <core/base/fw_exceptions.h>
#include <core/script/fw_script.h>
#include <core/base/fw_types.h>
#include <testing/zelmar_test.h>

#include <QDate>

namespace {

using zelmar::testing::failureText;

QString run(const QString &text, const std::function<void(TFWScript &)> &setup = {})
{
    TFWScript script;
    script.SetText(text);
    if (setup)
        setup(script);
    EXPECT_TRUE(script.Compile()) << script.ErrorMessage().toStdString();
    script.Execute();
    return script.ResultText();
}

// A module with one function that counts its calls and one that fails.
class TTestModule : public QObject
{
    Q_OBJECT
public:
    static int calls;
    Q_INVOKABLE QString Twice(const QString &s)
    {
        ++calls;
        return s + s;
    }
    Q_INVOKABLE int Refuse()
    {
        ScriptThrowError(this, QStringLiteral("Отказ"));
        return 0;
    }
};
int TTestModule::calls = 0;

} // namespace

TEST(Script, VariablesByTypeAndResult)
{
    struct Case
    {
        const char *type;
        QVariant value;
        const char *expression;
        const char *expected;
    };
    const Case cases[] = {
        {"Variant", QVariant(QStringLiteral("O'Neil")), "V", "O'Neil"},
        {"Variant", QVariant(42), "V + 1", "43"},
        {"Variant", QVariant(true), "V ? 'yes' : 'no'", "yes"},
        {"Variant", QVariant(), "typeof V", "undefined"},
        {"Variant", QVariant(QMetaType::fromType<QString>()), "V === null", "true"},
        {"Variant", QVariant(QVariantList{1, 2, 3}), "V.length + ':' + V[2]", "3:3"},
        {"Variant", QVariant::fromValue(TObjectID::fromInt(922337203685477)), "V", "922337203685477"},
        {"Variant", QVariant::fromValue(TDateTime(45000.5)), "V + 1", "45001.5"},
        {"string", QVariant(12), "V + 1", "121"},
        {"double", QVariant(QStringLiteral("2.5")), "V * 2", "5"},
        {"TDateTime", QVariant(QDate(2024, 1, 1)), "V", "45292"},
        {"TDATETIME", QVariant::fromValue(TDateTime(45292.25)), "V > 45292", "true"},
        {"Boolean", QVariant(1), "V === true", "true"},
        {"Integer", QVariant(7.0), "V * 3", "21"},
    };
    for (const Case &c : cases) {
        const QString result = run(QStringLiteral("Result = ") + QLatin1String(c.expression) + QLatin1Char(';'),
                                   [&](TFWScript &s) { s.AddVariable(QStringLiteral("V"), QLatin1String(c.type), c.value); });
        EXPECT_EQ(result, QLatin1String(c.expected)) << c.type << " " << c.expression;
    }
    EXPECT_EQ(failureText([] {
                  TFWScript s;
                  s.AddVariable(QStringLiteral("X"), QStringLiteral("Currency"), 1);
              }),
              QStringLiteral("TFWScript.AddVariable: unknown type Currency of X"));
}

TEST(Script, ResultDefaultsToEmptyAndVariablesReadBack)
{
    EXPECT_EQ(run(QStringLiteral("var x = 1;")), QString());
    EXPECT_EQ(run(QStringLiteral("Result = null;")), QString());
    EXPECT_EQ(run(QStringLiteral("var Result = 'declared';")), QStringLiteral("declared"));

    TFWScript s;
    s.SetLines({QStringLiteral("var n = 2;"), QStringLiteral("var a = [n, 'b'];"), QStringLiteral("var u;")});
    s.Execute();
    EXPECT_EQ(s.Variable(QStringLiteral("n")).toInt(), 2);
    EXPECT_EQ(s.Variable(QStringLiteral("a")).toList(), (QVariantList{2, QStringLiteral("b")}));
    EXPECT_FALSE(s.Variable(QStringLiteral("u")).isValid());
}

TEST(Script, CompileErrorsGiveMessageAndLineWithoutRunning)
{
    TTestModule::calls = 0;
    RegisterScriptModule(QStringLiteral("test"), [] { return new TTestModule; });
    TFWScript s;
    s.SetText(QStringLiteral("Twice('a');\nvar b = ;\n"));
    EXPECT_FALSE(s.Compile());
    EXPECT_TRUE(s.ErrorMessage().startsWith(QLatin1String("SyntaxError"))) << s.ErrorMessage().toStdString();
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("2"));
    EXPECT_EQ(TTestModule::calls, 0);

    // A text that escapes a wrapping still runs nothing while it is checked.
    TFWScript escape;
    escape.SetText(QStringLiteral("}); Twice('x'); (function(){"));
    EXPECT_FALSE(escape.Compile());
    EXPECT_EQ(TTestModule::calls, 0);

    // Checked as a body, a top-level return is refused when the text runs.
    TFWScript ret;
    ret.SetText(QStringLiteral("return 1;"));
    EXPECT_TRUE(ret.Compile());
    EXPECT_TRUE(failureText([&] { ret.Execute(); }).contains(QLatin1String("Position: 1")));
    UnregisterScriptModule(QStringLiteral("test"));
}

TEST(Script, RunFailuresPassTheEngineMessageOn)
{
    RegisterScriptModule(QStringLiteral("test"), [] { return new TTestModule; });
    EXPECT_EQ(failureText([] { run(QStringLiteral("Result = missing + 1;")); }),
              QStringLiteral("ReferenceError: missing is not defined"));
    EXPECT_EQ(failureText([] { run(QStringLiteral("Result = JSON.parse('{');")); }).left(11),
              QStringLiteral("SyntaxError"));
    EXPECT_EQ(failureText([] { run(QStringLiteral("Refuse();")); }), QStringLiteral("Отказ"));
    EXPECT_EQ(run(QStringLiteral("Result = Twice('ab');")), QStringLiteral("abab"));
    EXPECT_TRUE(ScriptModules().contains(QStringLiteral("test")));
    UnregisterScriptModule(QStringLiteral("test"));
    EXPECT_FALSE(ScriptModules().contains(QStringLiteral("test")));
    EXPECT_TRUE(failureText([] { run(QStringLiteral("Result = Twice('ab');")); }).contains(QLatin1String("Twice")));
}

TEST(Script, SafetyHelpersAcceptOnlyNumbersAndQuoteTexts)
{
    struct Case
    {
        const char *expression;
        const char *expected; // null: the script fails
    };
    const Case cases[] = {
        {"SQLNumber(12)", "12"},
        {"SQLNumber(-0.5)", "-0.5"},
        {"SQLNumber(1e15)", "1000000000000000"},
        {"SQLNumber(' 42 ')", "42"},
        {"SQLNumber('1 or 1=1')", nullptr},
        {"SQLNumber('')", nullptr},
        {"SQLNumber(NaN)", nullptr},
        {"SQLNumber(true)", nullptr},
        {"SQLNumberList([1, 2, 3])", "1,2,3"},
        {"SQLNumberList([])", ""},
        {"SQLNumberList(7)", "7"},
        {"SQLNumberList([1, '2); drop table t; --'])", nullptr},
        {"SQLQuote(\"O'Neil\")", "'O''Neil'"},
        {"SQLQuote(null)", "NULL"},
        {"SQLQuote(5)", "'5'"},
    };
    for (const Case &c : cases) {
        const QString text = QStringLiteral("Result = ") + QLatin1String(c.expression) + QLatin1Char(';');
        if (c.expected) {
            EXPECT_EQ(run(text), QLatin1String(c.expected)) << c.expression;
        } else {
            EXPECT_TRUE(failureText([&] { run(text); }).startsWith(QStringLiteral("Значение не является числом")))
                << c.expression;
        }
    }
    EXPECT_EQ(SQLNumber(QVariant::fromValue(TObjectID::fromInt(5000))), QStringLiteral("5000"));
    EXPECT_EQ(SQLQuote(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
}

#include "test_fw_script.moc"
