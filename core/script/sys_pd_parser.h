// Evaluation of one-line arithmetic and logical formulas with variable and function handlers.
#pragma once

#include <core/base/fw_exceptions.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A formula that cannot be evaluated: unbalanced parentheses, a function with more than three
// arguments, an unclosed quote or bracket, too many pending values or nested calls.
class EParserError : public EFWError
{
public:
    explicit EParserError(const QString &formula);
    const QString &formula() const { return m_formula; }

private:
    QString m_formula;
};

// A division by zero in sheet syntax (the classic syntax gives 0 for it).
class EParserDivisionByZero : public EFWError
{
public:
    EParserDivisionByZero();
};

// A text that has to be read as a number, a whole number, a date or a time and is none.
class EParserConvertError : public EFWError
{
public:
    explicit EParserConvertError(const QString &message);
};

// Evaluates a formula such as "([A]+2)*IF([B]>0, 1, -1)": the infix text is turned into a
// postfix form (operands followed by a blank, operators as one-character codes) and that is
// evaluated on a value stack of at most MaxStackValues values. Names it does not know go to
// OnVariable and OnCallFunction; without a handler their value stays empty.
class TParser
{
public:
    // Gives the value of a variable: a bracket text as written, any other name in upper case.
    using TVariableEvent = std::function<void(const QString &name, QVariant &value)>;
    // Computes a function the evaluator does not know; p1 to p3 are the first three argument
    // texts as written, not evaluated (missing ones empty).
    using TCallFunctionEvent = std::function<void(const QString &name, const QString &p1,
        const QString &p2, const QString &p3, QVariant &value)>;

    // Computes a function in sheet syntax: every argument text as written, of any number.
    using TCallFunctionListEvent = std::function<void(const QString &name, const QStringList &args,
        QVariant &value)>;

    static constexpr int MaxStackValues = 32;
    // How deep evaluations may nest: function arguments, and handlers that evaluate again.
    static constexpr int MaxNesting = 64;

    TParser();

    TVariableEvent OnVariable;
    TCallFunctionEvent OnCallFunction;
    TCallFunctionListEvent OnCallFunctionList;

    // The spreadsheet's syntax instead of the classic one: texts in double quotes, "^" power,
    // "&" joining texts, comparisons giving booleans, a division by zero raising
    // EParserDivisionByZero, functions of any number of arguments (to OnCallFunctionList),
    // AND, OR and NOT as functions, and of the built-in functions only IF (on a boolean or a
    // number condition).
    bool SheetSyntax = false;

    QVariant Evaluate(const QString &formula) const;
    QString ToPostfix(const QString &formula) const;
    QVariant EvaluatePostfix(const QString &postfix) const;

private:
    friend class TParserEngine;
    // Evaluations running now, also those a handler started inside another one.
    mutable int m_nesting = 0;
};
