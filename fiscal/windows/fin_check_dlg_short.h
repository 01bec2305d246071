// "Квитанции" and "Квитанции без чека": a check of exactly one line edited through its currency,
// sum and description; the first prints a deposit or withdrawal on the registrar, the second
// records the operation without a receipt.
#pragma once

#include <forms/base/form_base_db.h>

class QLineEdit;
class QPushButton;
class QToolButton;
class TpdFinCheck;

class TDMSession;

// A reason's name from book 12014 as a chooser; "Не могу найти справочник оснований - 12014"
// is shown when the navigation tree has no such node. False when nothing was chosen.
bool SelectCheckReason(TDMSession *session, QString *name);

class TFormFinCheckShortDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheck")
public:
    Q_INVOKABLE explicit TFormFinCheckShortDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    bool Validate() override;
    bool ApplyChanges() override;

    // The description's button: a reason from book 12014 before the typed text.
    void ChooseReason();
    // "Пробить Чек" / "Провести".
    virtual void Run();

    QLineEdit *CurrencyEdit() const { return m_currency; }
    QLineEdit *SumEdit() const { return m_sum; }
    QLineEdit *RemarkEdit() const { return edRemPay; }
    QPushButton *RunButton() const { return btnPrintChk; }

protected:
    TpdFinCheck *Check() const;
    // Validates, writes the fields into the check and saves it with its one line.
    bool saveCheck();

    QLineEdit *m_currency;
    QLineEdit *m_sum;
    QLineEdit *edRemPay;
    QToolButton *m_reason;
    QPushButton *btnPrintChk;
};

class TFormFinCheckShortNotCheckDlg : public TFormFinCheckShortDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheck")
public:
    Q_INVOKABLE explicit TFormFinCheckShortNotCheckDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void Run() override;
};
