// The blank-number range of a ticket copied onto several blanks.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Копирование": "Начальный номер" and "Конечный номер" with OK and "Отмена". OK closes only
// from the OK button itself (Enter in a field moves the focus on) and refuses a start number
// above the end number with "Неверный период номеров."; a text that does not read as a number
// counts as 0.
class TFormScsSpSaleDlgCopy : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormScsSpSaleDlgCopy(QWidget *parent = nullptr);

    double StartNum() const;
    double EndNum() const;
    void SetRange(double startNum, double endNum);

    QLineEdit *edStartNum() const { return m_start; }
    QLineEdit *edEndNum() const { return m_end; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    // Opens the dialog over the range; true with OK, the range then holds the typed numbers.
    static bool AskRange(double &startNum, double &endNum, QWidget *parent = nullptr);

private:
    void okClicked();

    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
