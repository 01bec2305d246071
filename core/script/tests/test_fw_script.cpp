// The script layer: variables by type, Result, compile and run failures, modules, safety helpers.
#include <core/base/tests/core_test_util.h>
#include <core/base/fw_exceptions.h>
#include <core/script/fw_script.h>
#include <core/base/fw_types.h>
#include <testing/zelmar_test.h>

#include <QDate>

namespace {

using zelmar::testing::failureText;

// Setup runs after the text is set and before Compile, so variables exist by the time the text is
// checked. A failed Compile is reported but does not stop the helper; a failure of Execute goes to
// the caller as an exception, which failureText turns into its message.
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
    // Static because the module object is created by the registered factory, out of the test's
    // reach. A test that counts calls sets it to 0 first.
    static int calls;
    // Q_INVOKABLE makes the method visible to the engine; a script calls it by its bare name, as
    // in Twice('ab').
    Q_INVOKABLE QString Twice(const QString &s)
    {
        ++calls;
        return s + s;
    }
    Q_INVOKABLE int Refuse()
    {
        // The script's failure has to carry exactly this text, with no error type in front of it.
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
    // The declared type decides the conversion. 12 as "string" makes V + 1 join to "121", "2.5" as
    // "double" makes V * 2 the number 5, and 1 as "Boolean" is strictly true. Dates become day
    // numbers, and the type name is matched without regard to case. As "Variant", an invalid value
    // is undefined while a null of a known type is null; the two must stay distinct.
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
    // An unknown type is refused in AddVariable itself, before anything runs, and the message
    // names both the type and the variable.
    EXPECT_EQ(failureText([] {
                  TFWScript s;
                  s.AddVariable(QStringLiteral("X"), QStringLiteral("Currency"), 1);
              }),
              QStringLiteral("TFWScript.AddVariable: unknown type Currency of X"));
}

TEST(Script, ResultDefaultsToEmptyAndVariablesReadBack)
{
    // Result exists without being assigned. Unset and null both read as an empty text, and a text
    // that declares Result itself with var still sets the same variable.
    EXPECT_EQ(run(QStringLiteral("var x = 1;")), QString());
    EXPECT_EQ(run(QStringLiteral("Result = null;")), QString());
    EXPECT_EQ(run(QStringLiteral("var Result = 'declared';")), QStringLiteral("declared"));

    TFWScript s;
    // Execute is called without Compile, which is allowed. Globals can be read afterwards: an
    // array comes back as a QVariantList, and a variable declared without a value as an invalid
    // QVariant.
    s.SetLines({QStringLiteral("var n = 2;"), QStringLiteral("var a = [n, 'b'];"), QStringLiteral("var u;")});
    s.Execute();
    EXPECT_EQ(s.Variable(QStringLiteral("n")).toInt(), 2);
    EXPECT_EQ(s.Variable(QStringLiteral("a")).toList(), (QVariantList{2, QStringLiteral("b")}));
    EXPECT_FALSE(s.Variable(QStringLiteral("u")).isValid());
}

TEST(Script, CompileErrorsGiveMessageAndLineWithoutRunning)
{
    // The counter has to stay at 0: checking a text must not have side effects such as module
    // calls.
    TTestModule::calls = 0;
    RegisterScriptModule(QStringLiteral("test"), [] { return new TTestModule; });
    TFWScript s;
    // The first line is correct and would call the module, the second has the syntax error. So the
    // zero count shows that the lines before an error do not run either, and the position is the
    // line number as text.
    s.SetText(QStringLiteral("Twice('a');\nvar b = ;\n"));
    EXPECT_FALSE(s.Compile());
    EXPECT_TRUE(s.ErrorMessage().startsWith(QLatin1String("SyntaxError"))) << s.ErrorMessage().toStdString();
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("2"));
    EXPECT_EQ(TTestModule::calls, 0);

    // A text that escapes a wrapping still runs nothing while it is checked.
    TFWScript escape;
    // Put between "(function(){" and "})", this text would be valid: it closes the function, calls
    // Twice at the top level and opens another one. A check that evaluated such a wrapping would
    // run the call.
    escape.SetText(QStringLiteral("}); Twice('x'); (function(){"));
    EXPECT_FALSE(escape.Compile());
    EXPECT_EQ(TTestModule::calls, 0);

    // Checked as a body, a top-level return is refused when the text runs.
    TFWScript ret;
    // Compile succeeds here although the run fails, so a true result from Compile does not promise
    // that Execute will pass.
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
    // Only the error type is compared, since the rest of the message is the engine's own wording.
    EXPECT_EQ(failureText([] { run(QStringLiteral("Result = JSON.parse('{');")); }).left(11),
              QStringLiteral("SyntaxError"));
    EXPECT_EQ(failureText([] { run(QStringLiteral("Refuse();")); }), QStringLiteral("Отказ"));
    EXPECT_EQ(run(QStringLiteral("Result = Twice('ab');")), QStringLiteral("abab"));
    EXPECT_TRUE(ScriptModules().contains(QStringLiteral("test")));
    UnregisterScriptModule(QStringLiteral("test"));
    EXPECT_FALSE(ScriptModules().contains(QStringLiteral("test")));
    // Once the module is removed, a new script no longer knows the function, and the failure names
    // it.
    EXPECT_TRUE(failureText([] { run(QStringLiteral("Result = Twice('ab');")); }).contains(QLatin1String("Twice")));
}

// A text compiled once runs again with new values; a text that only global code runs right
// (globals declared with var or function, a top-level return) still behaves as global code.
TEST(Script, CompiledTextsRunAgainAsGlobalCodeWould)
{
    // The field compiled is the expected RunsCompiled: true if the text can be kept as a function
    // and called again, false if it has to run as global code each time.
    struct Case
    {
        const char *text;
        bool compiled;
        const char *result;   // for V = 2
        const char *readBack; // a variable read back after the run: "name=value"
    };
    // A var or function at the top level, also inside an if block, has to become a global, so such
    // texts are not compiled. A var inside a nested function or arrow body is local and does not
    // matter, nor does the word in a string, a regular expression or a comment. The text with a
    // template literal runs as global code although it declares nothing. Assigning an undeclared x
    // creates a global either way, so x reads back as 10.
    const Case cases[] = {
        {"Result = 'select * from t where id = :ID and n = ' + V;", true, "select * from t where id = :ID and n = 2", nullptr},
        {"function f(x) { var local = x * 2; return local; }\nResult = f(V);", false, "4", "f=function"},
        {"var Result = 'v' + V;", false, "v2", nullptr},
        {"if (V > 1) { var big = 'yes'; }\nResult = big;", false, "yes", "big=yes"},
        {"Result = [V, 3].map(function (x) { var w = x * 2; return w; }).join(',');", true, "4,6", nullptr},
        {"Result = [V, 3].map(x => { var w = x + 1; return w; }).join(',');", true, "3,4", nullptr},
        {"var g = x => x;\nResult = g(V);", false, "2", "g=function"},
        {"Result = [V].map(x => x + 1)[0]; if (V) { var after = 1; }", false, "3", "after=1"},
        {"Result = /[{]var}/.test('{var}') ? 'var ' + V : 'no'; // var", true, "var 2", nullptr},
        {"Result = 'return var ' + \"function\" + V; /* var x */", true, "return var function2", nullptr},
        {"Result = (V / 2) / 1 + '';", true, "1", nullptr},
        {"let n = V + 1; const m = n * 2; Result = m;", true, "6", nullptr},
        {"Result = `t${V}`;", false, "t2", nullptr},
        {"x = V * 5; Result = x;", true, "10", "x=10"},
    };
    for (const Case &c : cases) {
        TFWScript s;
        s.SetText(QString::fromUtf8(c.text));
        EXPECT_TRUE(s.Compile()) << c.text << " " << s.ErrorMessage().toStdString();
        EXPECT_EQ(s.RunsCompiled(), c.compiled) << c.text;
        // Runs the same script with 7 and then with 2, and only the second result is compared. A
        // value fixed at the first run would show: the first case would end in "n = 7". Result is
        // emptied before each run because a script keeps it from one run to the next.
        for (const int v : {7, 2}) {
            s.AddVariable(QStringLiteral("V"), QStringLiteral("Variant"), v);
            s.AddVariable(QStringLiteral("Result"), QStringLiteral("Variant"), QVariant());
            s.Execute();
        }
        EXPECT_EQ(s.ResultText(), QString::fromUtf8(c.result)) << c.text;
        // For "f=function" it is enough that the global exists; any other value is compared as
        // text.
        if (c.readBack) {
            const QStringList pair = QString::fromUtf8(c.readBack).split(QLatin1Char('='));
            const QVariant value = s.Variable(pair.at(0));
            if (pair.at(1) == QLatin1String("function"))
                EXPECT_TRUE(value.isValid()) << c.text;
            else
                EXPECT_EQ(value.toString(), pair.at(1)) << c.text;
        }
    }

    // A new text replaces the compiled one; a failure while running names the text's own line.
    TFWScript s;
    // The first text is run before it is replaced, so that compiled code exists which the new text
    // has to displace.
    s.SetText(QStringLiteral("Result = 'first';"));
    s.Execute();
    s.SetText(QStringLiteral("Result = 'second';\nmissing();"));
    EXPECT_TRUE(s.RunsCompiled());
    EXPECT_EQ(failureText([&] { s.Execute(); }), QStringLiteral("ReferenceError: missing is not defined"));
    // What the text assigned before it failed stays readable, and the position counts lines of the
    // text as set, not of any code put around it.
    EXPECT_EQ(s.ResultText(), QStringLiteral("second"));
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("2"));
    // What only a function body may hold still fails as global code does.
    for (const char *text : {"return 1;", "Result = arguments.length;"}) {
        // Inside a function body both texts would run without an error, arguments.length even
        // giving a number. RunsCompiled therefore has to be false for them.
        TFWScript g;
        g.SetText(QLatin1String(text));
        EXPECT_FALSE(g.RunsCompiled()) << text;
        EXPECT_FALSE(failureText([&] { g.Execute(); }).isEmpty()) << text;
    }
}

TEST(Script, SafetyHelpersAcceptOnlyNumbersAndQuoteTexts)
{
    struct Case
    {
        const char *expression;
        const char *expected; // null: the script fails
    };
    // Stricter than the language's own conversion, which turns '' into 0 and true into 1: both are
    // refused here, as is NaN. A number in a text is accepted with blanks around it, and one bad
    // element refuses the whole list. SQLQuote doubles the inner quotes, puts a number in quotes
    // too, and gives NULL without quotes for null.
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
            // The text itself compiles; the helper refuses the value while it runs, so the message
            // comes from Execute.
            EXPECT_TRUE(failureText([&] { run(text); }).startsWith(QStringLiteral("Значение не является числом")))
                << c.expression;
        }
    }
    // The helpers can also be called directly from C++, where an object ID counts as a number.
    EXPECT_EQ(SQLNumber(QVariant::fromValue(TObjectID::fromInt(5000))), QStringLiteral("5000"));
    EXPECT_EQ(SQLQuote(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
}

// A lease of this thread's pooled script runs on the engine the lease before used, yet sees
// nothing of what that evaluation left: its variables, parameters and assigned globals are
// gone, the globals it replaced are back, "Result" is empty again, and the compiled text of a
// template set again still runs.
TEST(ScriptLease, TwoEvaluationsInARowCannotSeeEachOthersVariables)
{
    // Kept only to compare addresses: it shows that a later lease got the same script, which is
    // what makes the checks below meaningful.
    const TFWScript *first = nullptr;
    {
        TFWScriptLease lease;
        first = &*lease;
        // Covers three kinds of leftovers: a new global (Left), a replaced helper (SQLQuote) and a
        // replaced built-in object (Math). With P = 5, Left is 6 and the result 'a' + 5 + 6 is
        // "a56".
        lease->SetText(QStringLiteral("Left = P + 1; SQLQuote = null; Math = 0; Result = 'a' + P + Left;"));
        lease->AddVariable(QStringLiteral("P"), QStringLiteral("Variant"), 5);
        lease->AddVariable(QStringLiteral("Name"), QStringLiteral("string"), QStringLiteral("Иванов"));
        ASSERT_TRUE(lease->Compile());
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("a56"));
    }
    // Puts the old Result in front, so a leftover one would show before the first bar. typeof
    // gives "undefined" for a missing name where reading it would fail, hence also the test around
    // Q.
    const QString probe = QStringLiteral(
        "Result = Result + '|' + typeof P + ',' + typeof Name + ',' + typeof Left + ',' + typeof SQLQuote + ','"
        " + typeof Math.max + ',' + (typeof Q === 'undefined' ? 'no Q' : Q);");
    {
        TFWScriptLease lease;
        EXPECT_EQ(&*lease, first) << "the pooled script is reused";
        EXPECT_TRUE(lease->Text().isEmpty());
        lease->SetText(probe);
        ASSERT_TRUE(lease->Compile());
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("|undefined,undefined,undefined,function,function,no Q"));
        EXPECT_FALSE(lease->Variable(QStringLiteral("P")).isValid());
        // Within one lease nothing is reset: the second run sees the new Q and appends to the
        // Result of the first. The clearing belongs to the change of lease, not to Execute.
        lease->AddVariable(QStringLiteral("Q"), QStringLiteral("Integer"), 7);
        lease->Execute();
        EXPECT_EQ(lease->ResultText(),
                  QStringLiteral("|undefined,undefined,undefined,function,function,no Q|undefined,undefined,undefined,function,function,7"));
    }
    {
        // the same template again, its parameter gone with the lease before
        TFWScriptLease lease;
        lease->SetText(probe);
        // Q was 7 in the lease before; reusing the text's compiled form must not bring that value
        // back.
        EXPECT_TRUE(lease->RunsCompiled());
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("|undefined,undefined,undefined,function,function,no Q"));
    }
    // What global code declared cannot be deleted from the engine: the names stay, without
    // their values, and a template declaring them again or assigning them runs as on a new one.
    for (int i = 0; i < 2; ++i) {
        TFWScriptLease lease;
        EXPECT_EQ(&*lease, first);
        // On both passes typeof Kept is "undefined", so the results are "undefined02" and
        // "undefined12". If the first pass had left its value, the second would start with
        // "string".
        lease->SetText(QStringLiteral("var Kept = (typeof Kept) + P; function f() { return 2; }\nResult = Kept + f();"));
        lease->AddVariable(QStringLiteral("P"), QStringLiteral("Variant"), i);
        EXPECT_FALSE(lease->RunsCompiled());
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("undefined") + QString::number(i) + QStringLiteral("2"));
    }
    {
        TFWScriptLease lease;
        EXPECT_EQ(&*lease, first);
        // The declared function has to lose its value as well, not only the variable.
        lease->SetText(QStringLiteral("Result = typeof Kept + ',' + typeof f + ',' + typeof P;"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("undefined,undefined,undefined"));
        EXPECT_FALSE(lease->Variable(QStringLiteral("Kept")).isValid());
    }
    {
        TFWScriptLease lease;
        // Assigns without var to a name that an earlier template declared. The value has to work
        // within this lease and be gone in the next one.
        lease->SetText(QStringLiteral("Kept = 'assigned'; Result = Kept;"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("assigned"));
    }
    {
        TFWScriptLease lease;
        EXPECT_EQ(&*lease, first);
        lease->SetText(QStringLiteral("Result = typeof Kept;"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("undefined"));
    }
    // A failed run leaves nothing behind either.
    {
        TFWScriptLease lease;
        // Half is assigned before the call fails, so there is something to clear although Execute
        // ended with an exception.
        lease->SetText(QStringLiteral("Half = 1; missing();"));
        EXPECT_FALSE(failureText([&] { lease->Execute(); }).isEmpty());
    }
    {
        TFWScriptLease lease;
        lease->SetText(QStringLiteral("Result = typeof Half;"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("undefined"));
    }
}

// Leases nest (a module function may evaluate another template), and a script made before the
// modules changed is not handed out again.
TEST(ScriptLease, NestedLeasesGetTheirOwnScriptAndModuleChangesAreSeen)
{
    {
        // The outer lease is still held when the inner one is taken, so both cannot share a
        // script, and the variable of the outer one is unknown in the inner.
        TFWScriptLease outer;
        outer->AddVariable(QStringLiteral("Outer"), QStringLiteral("Integer"), 1);
        TFWScriptLease inner;
        EXPECT_NE(&*outer, &*inner);
        inner->SetText(QStringLiteral("Result = typeof Outer;"));
        inner->Execute();
        EXPECT_EQ(inner->ResultText(), QStringLiteral("undefined"));
    }
    {
        TFWScriptLease lease;
        // Besides checking that Twice is unknown, this lease leaves a script in the pool that was
        // made without the module. Handing it out again after the registration would make the next
        // block fail.
        lease->SetText(QStringLiteral("Result = typeof Twice;"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("undefined"));
    }
    RegisterScriptModule(QStringLiteral("test"), [] { return new TTestModule; });
    {
        TFWScriptLease lease;
        lease->SetText(QStringLiteral("Result = Twice('ab');"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("abab"));
    }
    UnregisterScriptModule(QStringLiteral("test"));
    {
        // The reverse case: the pooled script was made with the module, and reusing it would still
        // offer Twice after the module was removed.
        TFWScriptLease lease;
        lease->SetText(QStringLiteral("Result = typeof Twice;"));
        lease->Execute();
        EXPECT_EQ(lease->ResultText(), QStringLiteral("undefined"));
    }
}

#include "test_fw_script.moc"
