// The payer dialog of a group payment.
#include "scs_sp_sale_sabre_add_org.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormScsSpSaleSabreAddOrg::TFormScsSpSaleSabreAddOrg(QWidget *owner)
    : QDialog(owner)
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("FormScsSpSaleSabreAddOrg"));
    setWindowTitle(QStringLiteral("Плательщик"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Подтвердите плательщика билетов"), this));
    layout->addWidget(buttons);
}

void TFormScsSpSaleSabreAddOrg::Open(TDMSession *session, TObjectID saleId, int mode, const QVariantList &group)
{
    m_session = session;
    m_saleId = saleId;
    m_mode = mode;
    m_group = group;
}
