// "Квитанция на оплату": the full dialog of a payment check with its lines, its operation type,
// payment kind and payment currency, and the commands that print the receipt or its copy.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TpdFinCheck;

class TFormFinCheckDlg : public TFormFlowDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheck")
public:
    Q_INVOKABLE explicit TFormFinCheckDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;

    // The operation type chosen (a row of the generic reference book), then the rule of leaving
    // its field: the types of the settings FIN_CHECK_REF_TYPE, FIN_CHECK_SALE_TYPE,
    // FIN_CHECK_SALE_TOUR_PROC and FIN_CHECK_REF_TOUR_PROC are refused and cleared.
    void SetOperationType(TObjectID typeId);
    // The line's name from book 12014 (reasons).
    void ChooseLineName();
    // After the settlement currency, the payment currency or the cross rate was left: with a
    // cross rate other than on entry every line is computed again and saved.
    void RatesLeft();
    // The totals of the lines.
    void RecalcTotals();
    // "Пробить Чек" and "Копия Чека".
    void PrintCheck();
    void PrintCheckCopy();

    QLineEdit *OperationTypeEdit() const { return edFinCheckType; }
    QComboBox *PayKindCombo() const { return cbTypeOpl; }
    QLineEdit *PayCurrencyEdit() const { return edCurrencyPay; }
    QLabel *SumLabel() const { return edSum; }
    QLabel *SumPayLabel() const { return edSumPay; }
    QPushButton *CheckButton() const { return btCheck; }
    QPushButton *CheckCopyButton() const { return btCheckCopy; }

private:
    TpdFinCheck *check() const;
    void lockTypeWithLines();

    QLineEdit *edFinCheckType;
    QComboBox *cbTypeOpl;
    QLineEdit *edCurrencyPay;
    QLabel *edSum;
    QLabel *edSumPay;
    QPushButton *btCheck;
    QPushButton *btCheckCopy;
    double m_crossOnEntry = 0;
};
