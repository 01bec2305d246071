// The pocket calculator, the calculator editor and its factory.
#include <forms/grid/calc_editor.h>

#include <forms/grid/display_format.h>
#include <forms/grid/grid_editor_registry.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <cmath>

namespace {

// Runs a pocket calculator as a small state machine and hangs it under a number editor as its
// drop-down. Buttons and keys both end in press(), which builds the typed number as text in
// m_entry, keeps the running result in m_acc and the operator still waiting for its second number
// in m_op. While m_fresh is set the next digit starts a new number; while m_error is set only "C"
// works. "=" emits resultReady, on which the editor takes the number and accepts. Opening the
// popup loads the editor's number into the calculator.
QString numberText(double v)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3. The C locale writes a point,
    // which entryValue() needs to read the text back.
    QString t = QLocale::c().toString(v, 'g', 15);
    t.remove(QLocale::c().groupSeparator());
    return t;
}

class CalculatorFactory : public GridEditorFactory
{
public:
    QWidget *create(const GridEditorSpec &spec, QWidget *parent) const override
    {
        return new GridCalcEdit(GridEditors::decimalsOf(spec), parent);
    }

    void setValue(QWidget *editor, const GridEditorSpec &, const QVariant &value, const QString &) const override
    {
        if (auto *e = qobject_cast<GridCalcEdit *>(editor)) {
            e->numberEdit()->setNumber(value);
            e->numberEdit()->selectAll();
        }
    }

    QVariant value(QWidget *editor, const GridEditorSpec &, const QVariant &previous) const override
    {
        auto *e = qobject_cast<GridCalcEdit *>(editor);
        return e ? e->numberEdit()->number() : previous;
    }
};

} // namespace

// --- GridCalculator -----------------------------------------------------------------------

GridCalculator::GridCalculator(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    // Neither the display nor the buttons take the focus, so typed keys keep reaching
    // keyPressEvent() after a click.
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_display, 0, 0, 1, 4);
    static const char *const keys[5][4] = {{"C", "←", "", "/"},
                                          {"7", "8", "9", "*"},
                                          {"4", "5", "6", "-"},
                                          {"1", "2", "3", "+"},
                                          {"0", ".", "=", ""}};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString key = QString::fromUtf8(keys[r][c]);
            if (key.isEmpty())
                continue;
            auto *b = new QToolButton(this);
            b->setText(key);
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(30, 26);
            // The lambda holds its own copy of the key text, as the loop's variable is gone by the
            // time of the click.
            connect(b, &QToolButton::clicked, this, [this, key]() { press(key); });
            grid->addWidget(b, r + 1, c);
        }
    }
    setFocusPolicy(Qt::StrongFocus);
    show(QStringLiteral("0"));
}

void GridCalculator::setValue(double value)
{
    // Pressing "C" first drops a waiting operator and an error; otherwise the loaded value would
    // count as a second number.
    press(QStringLiteral("C"));
    // the value stands as the first number; a digit typed now starts a new one
    m_entry = numberText(value);
    m_fresh = true;
    show(m_entry);
}

QString GridCalculator::display() const
{
    return m_display->text();
}

bool GridCalculator::hasError() const
{
    return m_error;
}

void GridCalculator::show(const QString &text)
{
    m_display->setText(text);
}

double GridCalculator::entryValue() const
{
    // With nothing typed the running result is the operand, so "5 * =" gives 25.
    return m_entry.isEmpty() ? m_acc : QLocale::c().toDouble(m_entry);
}

void GridCalculator::applyPending()
{
    const double b = entryValue();
    // Operators work strictly in the order typed: in "2 + 3 * 4 =" the "*" first makes 5 and "="
    // then gives 20. With no operator waiting, the default branch takes the operand as the result.
    switch (m_op.unicode()) {
    case '+':
        m_acc += b;
        break;
    case '-':
        m_acc -= b;
        break;
    case '*':
        m_acc *= b;
        break;
    case '/':
        if (b == 0) {
            m_error = true;
            show(QStringLiteral("Деление на ноль"));
            return;
        }
        m_acc /= b;
        break;
    default:
        m_acc = b;
        break;
    }
    // Catches a result beyond the range of double, such as 1e308 * 10, before it can be shown or
    // emitted.
    if (!std::isfinite(m_acc)) {
        m_error = true;
        show(QStringLiteral("Переполнение"));
    }
}

void GridCalculator::press(const QString &key)
{
    if (key == QLatin1String("C")) {
        m_acc = 0;
        m_op = QChar();
        m_entry.clear();
        m_fresh = true;
        m_error = false;
        show(QStringLiteral("0"));
        return;
    }
    if (m_error)
        return;
    if (key.size() == 1 && key.at(0).isDigit()) {
        if (m_fresh) {
            m_entry.clear();
            m_fresh = false;
        }
        // A lone leading zero gives way to the digit, so "0" then "5" reads 5; "0." is left alone.
        if (m_entry == QLatin1String("0"))
            m_entry.clear();
        m_entry += key;
        show(m_entry);
    } else if (key == QLatin1String(".") || key == QLatin1String(",")) {
        if (m_fresh) {
            m_entry.clear();
            m_fresh = false;
        }
        // A second point is ignored, and a number begun with the point gets its zero.
        if (!m_entry.contains(u'.'))
            m_entry += m_entry.isEmpty() ? QStringLiteral("0.") : QStringLiteral(".");
        show(m_entry);
    } else if (key == QStringLiteral("←")) {
        // Only digits being typed can be taken back; a loaded value or a result is fresh and stays
        // whole.
        if (!m_fresh && !m_entry.isEmpty()) {
            m_entry.chop(1);
            show(m_entry.isEmpty() ? QStringLiteral("0") : m_entry);
        }
    } else if (key.size() == 1 && QStringLiteral("+-*/").contains(key.at(0))) {
        // a second operator in a row only replaces the first
        if (!m_fresh || m_op.isNull()) {
            // A fresh entry still counts when no operator waits, which is how a loaded value or
            // the last result becomes the first number.
            applyPending();
            if (m_error)
                return;
        }
        m_op = key.at(0);
        m_entry.clear();
        m_fresh = true;
        show(numberText(m_acc));
    } else if (key == QLatin1String("=")) {
        // with no second number "5 * =" works on the shown value, as pocket calculators do
        applyPending();
        if (m_error)
            return;
        // Dropping the operator means that a second "=" gives the same result again and does not
        // repeat the operation.
        m_op = QChar();
        m_entry = numberText(m_acc);
        m_fresh = true;
        show(m_entry);
        Q_EMIT resultReady(m_acc);
    }
}

void GridCalculator::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(QStringLiteral("="));
        return;
    case Qt::Key_Escape:
        Q_EMIT cancelled();
        return;
    case Qt::Key_Backspace:
        press(QStringLiteral("←"));
        return;
    case Qt::Key_Delete:
        press(QStringLiteral("C"));
        return;
    default:
        break;
    }
    const QString t = event->text();
    if (t.size() == 1 && (t.at(0).isDigit() || QStringLiteral(".,+-*/=cC").contains(t.at(0)))) {
        // Only the upper-case "C" is known to press(); the other characters are unchanged by
        // toUpper().
        press(t.toUpper());
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- GridCalcEdit -------------------------------------------------------------------------

GridCalcEdit::GridCalcEdit(int decimals, QWidget *parent)
    : GridDropDownEdit(new GridNumberEdit(decimals), parent)
{
    m_calc = new GridCalculator;
    setPopupContent(m_calc);
    connect(m_calc, &GridCalculator::resultReady, this, [this](double result) {
        // The number goes in first, so that accept() finds the result already in the editor.
        numberEdit()->setNumber(result);
        accept();
    });
    connect(m_calc, &GridCalculator::cancelled, this, &GridDropDownEdit::hidePopup);
}

GridNumberEdit *GridCalcEdit::numberEdit() const
{
    // The cast holds only because the constructor hands a GridNumberEdit to the base class.
    return static_cast<GridNumberEdit *>(lineEdit());
}

GridCalculator *GridCalcEdit::calculator() const
{
    return m_calc;
}

void GridCalcEdit::aboutToShowPopup()
{
    bool ok = false;
    const double v = GridFormat::toNumber(numberEdit()->number(), &ok);
    if (ok)
        m_calc->setValue(v);
    else
        m_calc->press(QStringLiteral("C"));
}

bool GridCalcEdit::eventFilter(QObject *watched, QEvent *event)
{
    // an operator typed after the number opens the calculator and goes on there
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && !isPopupShown()) {
        const QString t = static_cast<QKeyEvent *>(event)->text();
        if (t == QLatin1String("+") || t == QLatin1String("*") || t == QLatin1String("/")) {
            // The popup opens before the operator is pressed, since loading the editor's number
            // presses "C" and would wipe an operator given earlier.
            showPopup();
            m_calc->press(t);
            return true;
        }
    }
    return GridDropDownEdit::eventFilter(watched, event);
}

namespace GridEditors {

std::shared_ptr<const GridEditorFactory> calculatorFactory()
{
    // One factory serves all callers; it has no state of its own, so sharing it is enough.
    static const auto factory = std::make_shared<const CalculatorFactory>();
    return factory;
}

} // namespace GridEditors
