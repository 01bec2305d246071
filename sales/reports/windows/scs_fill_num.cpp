// The blank-number entry dialog.
#include "scs_fill_num.h"

#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFormFillNum::TFormFillNum(const TFillNumParams &params, QWidget *owner)
    : QDialog(owner)
    , m_params(params)
    , m_kodAvia(new QLineEdit(this))
    , m_num(new QLineEdit(this))
    , m_ch(new QLineEdit(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("FormFillNum"));
    setWindowTitle(QStringLiteral("Ввод номера бланка"));
    m_kodAvia->setObjectName(QStringLiteral("edKodAvia"));
    m_kodAvia->setMaxLength(3);
    m_kodAvia->setText(params.KodAvia);
    m_num->setObjectName(QStringLiteral("edNum"));
    m_num->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_num));
    m_ch->setObjectName(QStringLiteral("edCh"));
    m_ch->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-6]?")), m_ch));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Код а/к"), m_kodAvia);
    form->addRow(params.ETicket == 1 ? QStringLiteral("Номер билета") : QStringLiteral("Номер бланка"), m_num);
    form->addRow(QStringLiteral("К/р"), m_ch);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TFormFillNum::accept()
{
    const QString digits = m_num->text().trimmed();
    if (digits.isEmpty()) {
        ShowMessage(QStringLiteral("Не введен номер бланка"));
        m_num->setFocus();
        return;
    }
    TpdSale *sale = m_params.Sale;
    if (sale) {
        sale->SetKodAvia(m_kodAvia->text().trimmed());
        if (m_params.ETicket == 1)
            sale->SetSabreNum(digits.rightJustified(10, QLatin1Char('0')));
        sale->SetNum(digits.toDouble());
        sale->SetCh(m_ch->text().isEmpty() ? sale->CalcCheckDigit() : m_ch->text().toInt());
        if (m_params.ETicket == 1)
            sale->SetSabreCh(sale->CalcSabreCheckDigit());
    }
    QDialog::accept();
}

int TFormFillNum::Execute(const TFillNumParams &params, QWidget *owner)
{
    if (params.Kind == 2 && params.Sale && params.Sale->OperationCode() == 2)
        throw EFWError(QStringLiteral("Возврат нельзя копировать"));
    TFormFillNum dialog(params, owner);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
