// The registrar clock dialog.
#include "form_base_sales_register_date_time_dlg.h"

#include <fiscal/form_base_sales_register.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>

#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

// Lets the user pick a date and time, filled in from the computer's clock or the registrar's, and
// hands the result back through Value(). Choosing a radio button overwrites both fields once;
// after that they stand still and can be edited. The client is only read from here, so setting the
// registrar's clock is left to the caller, who must keep the client alive as long as the dialog.
TFormbaseSalesRegisterDateTimeDlg::TFormbaseSalesRegisterDateTimeDlg(TFormBaseSalesRegister *client, QWidget *owner)
    : QDialog(owner)
    , m_client(client)
    , m_date(new QDateEdit(this))
    , m_time(new QTimeEdit(this))
    , m_pc(new QRadioButton(QStringLiteral("Время ПЭВМ"), this))
    , m_fr(new QRadioButton(QStringLiteral("Время КСА"), this))
{
    setObjectName(QStringLiteral("FormbaseSalesRegisterDateTimeDlg"));
    setWindowTitle(QStringLiteral("Установка даты/времени ФР"));
    m_date->setObjectName(QStringLiteral("edDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_time->setObjectName(QStringLiteral("edTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_pc->setObjectName(QStringLiteral("rbPcTime"));
    m_fr->setObjectName(QStringLiteral("rbFrTime"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pc);
    layout->addWidget(m_fr);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Дата"), m_date);
    fields->addRow(QStringLiteral("Время"), m_time);
    layout->addLayout(fields);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The button is checked and the fields are filled before the handlers below are connected, so
    // the computer's time is read once here and not a second time through the signal.
    m_pc->setChecked(true);
    showPcTime();
    // toggled fires for the button being switched off as well as for the one switched on. Without
    // the test for on, one click would run both fills.
    connect(m_pc, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showPcTime();
    });
    connect(m_fr, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showFrTime();
    });
}

TDateTime TFormbaseSalesRegisterDateTimeDlg::Value() const
{
    return TDateTime::fromDateTime(QDateTime(m_date->date(), m_time->time()));
}

void TFormbaseSalesRegisterDateTimeDlg::showPcTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    m_time->setTime(now.time());
}

void TFormbaseSalesRegisterDateTimeDlg::showFrTime()
{
    // Without an answer the method leaves before touching the fields, so they keep the date and
    // time they had.
    try {
        m_client->Ping();
    } catch (const EFWError &) {
        ShowTrayHint(QStringLiteral("Внимание!"), QStringLiteral("Нет ответа от сервера печати!"), TBalloonIcon::Error);
        return;
    }
    m_client->GetFrDateTime();
    const QDateTime t = m_client->FrDateTime.toDateTime();
    m_date->setDate(t.date());
    m_time->setTime(t.time());
}
