// The blank-number dialog of a payment by another blank, and the forced-choice dialog of the
// ticket readers.
#pragma once

#include <forms/base/form_base_choose.h>

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Введите информацию": airline code, blank number, check digit and coupons of a blank text of
// 18 characters (3, 10, 1 and 4); a shorter text leaves every field empty. Typing the last
// character a field takes moves on to the next field; OK closes only from the OK button itself
// (Enter elsewhere moves the focus on).
class TFormScsDlgBSO : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormScsDlgBSO(QWidget *parent = nullptr);

    void SetBlankText(const QString &text);
    // Code padded with "0" on the left to 3, number to 10, check digit to 1, and the coupons
    // with every "_" (and every missing place) a blank.
    QString BlankText() const;

    QLineEdit *edKodAvia() const { return m_kod; }
    QLineEdit *edNum() const { return m_num; }
    QLineEdit *edCh() const { return m_ch; }
    QLineEdit *edCoupons() const { return m_coupons; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    QLineEdit *m_kod = nullptr;
    QLineEdit *m_num = nullptr;
    QLineEdit *m_ch = nullptr;
    QLineEdit *m_coupons = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Shows the dialog over the blank text and answers its modal result (1 for OK); the text is
// rebuilt from the fields whatever the result.
int AskBsoNumber(QString &blankText, QWidget *parent = nullptr);

// The choice dialog the ticket readers and the ticket exchange use through
// TFormBaseChoose::Execute: it cannot be closed without a choice ("\r\nНеобходимо выбрать
// операцию."). "Пропустить все", "Завести новый" and "Отменить импорт" start hidden.
class TFormSabreSprstdChoose : public TFormBaseChoose
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSabreSprstdChoose(QWidget *parent = nullptr);

    void done(int result) override;
};
