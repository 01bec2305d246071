// The column strip: a compact editor of one caption cell and one value cell per line.
#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

// A strip of lines, each a read-only caption cell and a value cell, 20 px high, above a
// 30 px panel for the holder's buttons. Keys of a value cell: F4 opens its editor (the
// drop-down list, the calendar); Alt+Down on a button cell presses its first button; Down
// and Up move to the value cell of the next and previous line.
class TParamStrip : public QWidget
{
    Q_OBJECT
public:
    enum class CellKind {
        Plain,       // free text
        Number,      // digits, "+", "-" and the decimal separator only
        Button,      // text with a button on its left
        TwoButtons,  // read-only text with a button on its left and a second on its right
        Date,        // a date typed as dd.MM.yyyy; F4 or a double-click opens the calendar
        Time,        // a time of day typed as HH:mm
        Check,       // a tick, its value "True" or "False"
        Pick         // one of the given items, starting with the first
    };
    static constexpr int LineHeight = 20;
    static constexpr int PanelHeight = 30;

    explicit TParamStrip(QWidget *parent = nullptr);
    ~TParamStrip() override;

    // Adds a line and returns its index; the height follows the number of lines.
    int AddLine(const QString &caption, CellKind kind, const QStringList &items = {});
    void Clear();
    int LineCount() const;
    CellKind Kind(int line) const;
    QString Caption(int line) const;
    void SetCaption(int line, const QString &caption);
    void SetHint(int line, const QString &hint);
    // A tick's value is "True" or "False"; every other value is its text.
    QVariant Value(int line) const;
    void SetValue(int line, const QVariant &value);
    QStringList Items(int line) const;
    void SetItems(int line, const QStringList &items);
    QWidget *ValueCell(int line) const;
    // The line whose value cell has the focus, -1 when none.
    int CurrentLine() const;
    void SetCurrentLine(int line);
    // The panel under the lines where the holder puts its buttons.
    QWidget *ButtonPanel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void ValueChanged(int line);
    // button: 0 the first (left) button, 1 the second.
    void ButtonClicked(int line, int button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
