// "Установка даты/времени ФР": a date and a time, from the computer's clock or the registrar's.
#pragma once

#include <core/base/fw_types.h>

#include <QDialog>

class QDateEdit;
class QRadioButton;
class QTimeEdit;
class TFormBaseSalesRegister;

class TFormbaseSalesRegisterDateTimeDlg : public QDialog
{
    Q_OBJECT
public:
    // The client asks the registrar's clock for "Время КСА".
    explicit TFormbaseSalesRegisterDateTimeDlg(TFormBaseSalesRegister *client, QWidget *owner = nullptr);

    // The date of the date field with the time of the time field.
    TDateTime Value() const;
    QDateEdit *DateEdit() const { return m_date; }
    QTimeEdit *TimeEdit() const { return m_time; }
    QRadioButton *PcTime() const { return m_pc; }
    QRadioButton *FrTime() const { return m_fr; }

private:
    void showPcTime();
    void showFrTime();

    TFormBaseSalesRegister *m_client;
    QDateEdit *m_date;
    QTimeEdit *m_time;
    QRadioButton *m_pc;
    QRadioButton *m_fr;
};
