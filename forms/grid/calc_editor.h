// The calculator editor: a number editor with a drop-down pocket calculator whose result goes
// into the cell.
#pragma once

#include <forms/grid/grid_editors.h>

#include <QWidget>
#include <memory>

class QLineEdit;

// A pocket calculator: digits, the point, + - * / worked left to right, "=", "C" and "←".
class GridCalculator : public QWidget
{
    Q_OBJECT

public:
    explicit GridCalculator(QWidget *parent = nullptr);
    // Starts over from a value (the number in the cell).
    void setValue(double value);
    // One key: "0"…"9", ".", "+", "-", "*", "/", "=", "C" or "←".
    void press(const QString &key);
    QString display() const;
    bool hasError() const;

Q_SIGNALS:
    // "=" gave a result.
    void resultReady(double result);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void show(const QString &text);
    double entryValue() const;
    void applyPending();

    QLineEdit *m_display = nullptr;
    double m_acc = 0;
    QChar m_op;
    QString m_entry;
    bool m_fresh = true;
    bool m_error = false;
};

class GridCalcEdit : public GridDropDownEdit
{
    Q_OBJECT

public:
    explicit GridCalcEdit(int decimals, QWidget *parent = nullptr);
    GridNumberEdit *numberEdit() const;
    GridCalculator *calculator() const;

protected:
    void aboutToShowPopup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridCalculator *m_calc = nullptr;
};

namespace GridEditors {
// The factory of the named editor "Calculator".
std::shared_ptr<const GridEditorFactory> calculatorFactory();
}
