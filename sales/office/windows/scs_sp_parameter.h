// The sum dialog of a payment: the cost and the sum to pay in the ticket's currency.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormScsSpParameter : public QDialog
{
    Q_OBJECT
public:
    explicit TFormScsSpParameter(QWidget *owner = nullptr);

    QLineEdit *CostEdit() const { return m_cost; }
    QLineEdit *SumEdit() const { return m_sum; }
    QPushButton *PayButton() const { return m_pay; }
    QPushButton *CancelButton() const { return m_cancel; }

    // Caption "Билет №" + the caption text (the remark when that is empty); the edited sum to
    // pay comes back in sum whatever the result; answers the modal result (1 confirmed).
    static int AskSum(const QString &caption, const QString &currency, QString &sum, double cost, const QString &remark,
                      QWidget *owner = nullptr);

    // A sum as the dialog shows it (",0.##": groups of three by a space, at most two decimals).
    static QString FormatSum(double value);

private:
    QLineEdit *m_cost;
    QLineEdit *m_sum;
    QLabel *m_costCurrency;
    QLabel *m_sumCurrency;
    QPushButton *m_pay;
    QPushButton *m_cancel;
};
