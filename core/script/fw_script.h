// The script layer: SQL templates, filter, bookmark, report and exchange scripts on QJSEngine.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

// One script: a JavaScript text run under the global unit of registered function modules.
//
// How a script is used:
//   TFWScript script;
//   script.SetText(text);
//   script.AddVariable(QStringLiteral("Name"), QStringLiteral("Variant"), value);
//   if (!script.Compile()) ... ErrorMessage(), ErrorPos() ...
//   script.Execute();                 // a failure while running raises EFWError
//   QString sql = script.ResultText(); // the variable "Result" as text
//
// Variables are globals of the script, added by name with one of the types "Variant",
// "string", "double", "TDateTime", "Boolean" and "Integer" (letters compared without
// regard to case). A date and time is the day number since 30.12.1899 with the time as the
// fraction, in every direction, so that arithmetic and comparisons keep their meaning; an
// object id is a number; a list is an array; null is null and an empty value is undefined.
// "Result" starts as the empty text; a script that never sets it yields the empty text.
// Names are case-sensitive.
//
// Every script sees the functions of the registered modules (RegisterScriptModule), among
// them the system's own (DateToStrSession, FilterByPeriod, PSumToText, ...), and the three
// safety helpers below.
//
// THE SAFETY RULE for every template and script of the system:
// a template never splices outside text into SQL. Values reach SQL as bound parameters: the
// template writes ":NAME" into its text and the named-SQL call binds the parameter of that
// name through the session's parameter binding. Where a template must splice a value into
// the text (an id list, a number, a sort direction taken from a number), it goes through
// SQLNumber or SQLNumberList, which accept only numbers and fail on anything else; a text
// literal that cannot be a parameter goes through SQLQuote. Field and table names come from
// the template itself, never from a value.
//   SQLNumber(v)      -> the number as SQL text ("12", "-0.5"); a number or a text that is
//                        a plain decimal number, else the script fails.
//   SQLNumberList(a)  -> "1,2,3" from an array of numbers (or one number); empty for an
//                        empty array; any element that is not a number fails.
//   SQLQuote(s)       -> the text as an SQL literal with doubled quotes ("'O''Neil'");
//                        null or undefined give NULL.
class TFWScript
{
public:
    TFWScript();
    ~TFWScript();
    TFWScript(const TFWScript &) = delete;
    TFWScript &operator=(const TFWScript &) = delete;

    void SetText(const QString &text);
    void SetLines(const QStringList &lines);
    QString Text() const;
    // The source name shown in failures (a file path; empty for a text).
    void SetSourceName(const QString &name);

    // Adds (or replaces) a variable; an unknown type fails.
    void AddVariable(const QString &name, const QString &type, const QVariant &value);
    // Checks the text without running it: false with the engine's message and position.
    bool Compile();
    QString ErrorMessage() const;
    // The line of the error as text ("3").
    QString ErrorPos() const;
    // Runs the text. A text that does not compile fails with its message and position; a
    // failure while running fails with the engine's message.
    //
    // The text is compiled once and its compiled form serves every run until the text changes,
    // so a template run for each record of a file is not compiled again each time. Where the
    // text would not run the same from its compiled form (it declares globals with "var" or
    // "function", or returns at its top level), each run compiles it as global code.
    void Execute();
    // Whether the runs of the current text reuse its compiled form.
    bool RunsCompiled();

    // A variable read back (dates as day numbers, arrays as lists, undefined as invalid).
    QVariant Variable(const QString &name) const;
    // The variable "Result" as text (empty for undefined and null).
    QString ResultText() const;

private:
    friend class TFWScriptLease;
    struct Private;
    std::unique_ptr<Private> d;
};

// A script of this thread's pool for one evaluation (a named SQL template run for each call):
// the engine and its function modules are made once per thread and serve one evaluation after
// another, since making them costs far more than most templates take to run. Each lease starts
// as a new TFWScript: the globals the evaluation before added (its variables, parameters and
// assigned names) are gone, the ones it changed are back, "Result" is the empty text. A global
// that global code declared with "var" or "function" cannot be deleted from an engine: it stays
// as a name whose value is undefined (typeof gives "undefined", as for a name never declared).
// A script whose globals cannot be put back is not reused, nor one made before the modules
// changed. Texts compiled once stay compiled. Leases nest: a module function that evaluates
// another template gets a script of its own.
//   TFWScriptLease script;
//   script->SetText(text); ... script->Execute(); return script->ResultText();
class TFWScriptLease
{
public:
    TFWScriptLease();
    ~TFWScriptLease();
    TFWScriptLease(const TFWScriptLease &) = delete;
    TFWScriptLease &operator=(const TFWScriptLease &) = delete;

    TFWScript &operator*() const { return *m_script; }
    TFWScript *operator->() const { return m_script.get(); }

private:
    std::unique_ptr<TFWScript> m_script;
};

// The description of a script function for script editors.
struct TScriptFunctionInfo
{
    QString declaration;
    QString category;
    QString description;
};

// A function module: every script creates one object of it; the object's invokable methods
// become global functions of that script under their own names. A method may raise a script
// error with ScriptThrowError.
using TScriptModuleFactory = std::function<QObject *()>;
void RegisterScriptModule(const QString &name, const TScriptModuleFactory &factory,
                          const QList<TScriptFunctionInfo> &functions = {});
void UnregisterScriptModule(const QString &name);
QStringList ScriptModules();
// The declared functions of every registered module, in registration order.
QList<TScriptFunctionInfo> ScriptFunctions();

// Raises a script error from inside a function of a module object (the script fails with
// the text); outside a running script it raises EFWError.
void ScriptThrowError(QObject *moduleObject, const QString &message);
// Runs a module function's work; an EFWError it raises becomes a script error of that text
// (exceptions must not cross the script engine).
QString ScriptGuarded(QObject *moduleObject, const std::function<QString()> &work);

// The safety helpers, also callable from C++. Each fails with EFWError on a bad value.
QString SQLNumber(const QVariant &value);
QString SQLNumberList(const QVariant &values);
// "column in (…)" over checked id texts, in lists of at most `perList` ids joined with " or "
// (a database takes only so many values in one list); no outer parentheses.
QString SQLInLists(const QString &column, const QStringList &ids, int perList);
QString SQLQuote(const QVariant &text);
