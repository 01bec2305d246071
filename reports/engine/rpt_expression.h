// Values and compiled expressions of report templates: fields, variables, functions, totals.
#pragma once

#include <core/base/fw_exceptions.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// A value while a report is prepared. Numbers are fixed-point with six decimals, so that
// totals of money amounts come out exact; texts, flags and dates keep their kind.
class TRValue
{
public:
    enum Kind { Null, Number, Text, Bool, Date, DateTime };
    static constexpr qint64 Scale = 1000000;

    TRValue() = default;
    static TRValue fromVariant(const QVariant &value);
    static TRValue number(qint64 scaled);
    static TRValue fromDouble(double value);
    static TRValue text(const QString &value);
    static TRValue boolean(bool value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Null; }
    qint64 scaled() const { return m_scaled; }
    double toDouble() const;
    bool toBool() const;
    QString toText() const;
    QVariant toVariant() const;
    // The text of the value in a display format: ",0.00" groups thousands and shows two
    // decimals, "0.##" shows at most two; a date takes a date format such as "dd.MM.yyyy".
    QString format(const QString &displayFormat) const;
    // Orders two values: numbers by value, dates by time, anything else by text.
    static int compare(const TRValue &a, const TRValue &b);

private:
    Kind m_kind = Null;
    qint64 m_scaled = 0;
    QVariant m_other;
};

// A fault in an expression or in its evaluation; the text names the expression or the name.
class ERExpressionError : public EFWError
{
public:
    explicit ERExpressionError(const QString &message);
};

// What an expression asks of the report while it is evaluated.
class TRExprContext
{
public:
    virtual ~TRExprContext() = default;
    // A bracketed reference or a bare name: a field "Dataset.FIELD" or a variable.
    virtual TRValue variable(const QString &name) = 0;
    // A function that is not built in; the arguments are already evaluated.
    virtual TRValue callFunction(const QString &name, const QList<TRValue> &args) = 0;
    // The current value of the total with the given slot.
    virtual TRValue aggregate(int slot) = 0;
};

// An expression compiled once: "[SQLDataset.SUMMA] * 2", "IIF([X] > 0, 'да', 'нет')",
// "SUM([SQLDataset.SUMMA])". Operators: + - * / (a "+" with a text joins texts), = <> < >
// <= >=, AND OR NOT, parentheses; literals: numbers, 'texts' or "texts". Built in: IIF and
// the totals SUM, COUNT, MIN, MAX, AVG (argument expression, optional data band name).
class TRExpression
{
public:
    struct Node;

    TRExpression();
    ~TRExpression();
    TRExpression(const TRExpression &) = delete;
    TRExpression &operator=(const TRExpression &) = delete;

    // Fails with ERExpressionError naming the expression.
    static std::unique_ptr<TRExpression> parse(const QString &text);

    TRValue evaluate(TRExprContext &context) const;
    const QString &text() const { return m_text; }

    // The totals the expression holds, in order of appearance; the report gives each a slot.
    int aggregateCount() const;
    QString aggregateFunction(int index) const;
    // The data band named as the second argument, empty when none.
    QString aggregateBand(int index) const;
    // The first dataset name that the argument refers to as "Dataset.FIELD", empty when none.
    QString aggregateDataset(int index) const;
    bool aggregateHasArgument(int index) const;
    TRValue evaluateAggregateArgument(int index, TRExprContext &context) const;
    void setAggregateSlot(int index, int slot);
    // Whether a variable of this name (letter case ignored) is referred to.
    bool refersTo(const QString &name) const;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    QList<Node *> m_aggregates;
    QStringList m_names;
};

// Totals that accumulate values row by row; exact for numbers.
class TRAccumulator
{
public:
    void reset() { *this = TRAccumulator(); }
    void add(const TRValue &value, bool counted = true);
    TRValue result(const QString &function) const;

private:
    qint64 m_count = 0;
    qint64 m_sum = 0;
    bool m_hasValue = false;
    TRValue m_min;
    TRValue m_max;
};

// A text with expressions in "[ ]": the literal parts and the compiled expressions, in order.
// "[[" stands for a literal "[". Brackets nest, so "[SUM([DS.F])]" is one expression.
class TRTextTemplate
{
public:
    TRTextTemplate();
    ~TRTextTemplate();
    TRTextTemplate(TRTextTemplate &&) noexcept;
    TRTextTemplate &operator=(TRTextTemplate &&) noexcept;

    static TRTextTemplate parse(const QString &text);
    // The text with every expression's value in the display format. When the text is one
    // expression alone and its value a number or a date, *value gets that value (a double or a
    // QDateTime) for outputs that keep typed cells; otherwise it is cleared.
    QString evaluate(TRExprContext &context, const QString &displayFormat, QVariant *value = nullptr) const;
    bool isConstant() const;
    QList<TRExpression *> expressions() const;

private:
    struct Part
    {
        QString literal;
        std::unique_ptr<TRExpression> expression;
    };
    std::vector<Part> m_parts;
};
