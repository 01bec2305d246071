// The inspector's entry of one blank after another: the numbers, the payment and the
// confirmation, each blank saved into its sale and the wizard back at the numbers.
#pragma once

#include <forms/base/form_base_db.h>

#include <core/base/fw_types.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TpdCurrency;
class TpdScsSaleProvWork;

inline const char *const ScsProvNumbersDisagreeText = "Номера билета не стыкуются между собой, проведите корректировку.";
inline const char *const ScsProvOtherCurrencyQuestion = "Введенная валюта не соответствует валюте продажи. Сохранить без позиции?";
inline const char *const ScsProvOtherSumQuestion = "Введенная сумма не соответствует сумме продажи. Сохранить без позиции?";
inline const char *const ScsProvNoReestrChosenText = "Реестр не выбран.";
inline const char *const ScsProvNoSaleText = "Билет не выбран.";

class TpdSale;

// The pay type ids of the sale's payments (the main sale's for a conjunction) joined by ", ".
QString ScsProvPayTypeIds(TpdSale *sale);
// The sale that carries the payments: the main sale of a conjunction, else the sale itself.
TpdSale *ScsProvPayingSale(TpdSale *sale);

// Whether the entered sum is the sale's total in the currency: both rounded to its digits.
bool ScsProvSumsEqual(TpdCurrency *currency, double entered, double total);

// "Работа проверяющего" over an inspector's report (the dialog's object). An extra value that
// is a blank number opens it on that blank: the number entered and its sale matched.
class TFormScsReportDlgProvDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsReportProv")
public:
    Q_INVOKABLE explicit TFormScsReportDlgProvDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsReportDlgProvDlg() override;

    QLineEdit *edNum;
    QLineEdit *edSabreNum;
    QLineEdit *edOperation;
    QLineEdit *edCurrency;
    QLineEdit *edSum;
    QLineEdit *edReestr;
    QToolButton *btReestr;
    QLabel *lbRoute;
    QPushButton *btBack;
    QPushButton *btNext;
    QPushButton *btView;
    QPushButton *btClose;

    TpdScsSaleProvWork *Work() const { return m_work; }
    int Step() const { return m_step; }

    void NextClick();
    void BackClick();
    void ViewClick();
    void ReestrButtonClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStep(int step);
    void refresh();
    bool numbersAgree() const;
    bool hasSale() const;
    bool currencyDiffers();
    bool sumDiffers();
    bool ask(const char *question);
    void numLeft();
    void sabreLeft();
    void currencyLeft();
    void sumLeft();
    void save();

    TpdScsSaleProvWork *m_work = nullptr;
    int m_step = 1;
    bool m_refreshing = false;
    QObject *m_left = nullptr;
    TObjectID m_askedCurrency;
    bool m_warning = false;
};

void RegisterScsReportProvWizardForms();
void UnregisterScsReportProvWizardForms();
