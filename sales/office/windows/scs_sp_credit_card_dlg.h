// The credit-card dialog of a payment line.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TpdPay;

// "Кредитная карта": the card number ("Номер"), "Действует до" as "mm.yyyy", "Примечание",
// "Card Charge Slip" and the confirmation code ("Код") of a payment. The number is stored only
// as the payment's card rule keeps it (SCS_CUT_CREDIT_CARD_NUM on: the last four characters;
// off: the first six and the last four digits), never whole; AddInf becomes " № " + the stored
// text. "Card Charge Slip" and "Печать" are hidden while SCS_CREDIT_CARD_REPORT is empty;
// "Печать" saves the payment and prints that report for the ticket.
class TFormScsSpCreditCardDlg : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormScsSpCreditCardDlg(QWidget *parent = nullptr);

    // The payment edited and the edit mode (0 insert, 1 edit, 2 view).
    void SetPay(TpdPay *pay, int mode);
    TpdPay *Pay() const { return m_pay; }

    // The stored form of the payment's card number and AddInf = " № " + that text.
    static void ApplyCardNumberRule(TpdPay *pay);
    // The card number as it may be kept: trimmed, then cut or masked by the setting.
    static QString StoredCardNumber(TpdPay *pay, const QString &typed);

    QLineEdit *edNum() const { return m_num; }
    QLineEdit *edDat() const { return m_dat; }
    QLineEdit *edReason() const { return m_reason; }
    QLineEdit *edCode() const { return m_code; }
    QCheckBox *cbSlip() const { return m_slip; }
    QPushButton *PrintButton() const { return m_print; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    void accept() override;
    // "Печать": the payment takes the dialog's values and is saved (refused as OK refuses), then
    // the report pattern named by SCS_CREDIT_CARD_REPORT is printed on the default printer for
    // the ticket: the sale's id as the report's document id (DocID of its queries), the airline
    // code as its added data. The report sees the card number only as stored.
    void PrintExecute();

private:
    // Writes the dialog's values into the payment; false (with the message) without a number.
    bool takeValues();

    TpdPay *m_pay = nullptr;
    int m_mode = 1;
    QLineEdit *m_num = nullptr;
    QLineEdit *m_dat = nullptr;
    QLineEdit *m_reason = nullptr;
    QLineEdit *m_code = nullptr;
    QCheckBox *m_slip = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
