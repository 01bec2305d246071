// The payer dialog of a group payment: shown over the first ticket of the group when a ticket
// needs its payer confirmed. This least form only confirms; it makes no account.
#pragma once

#include <core/base/fw_types.h>

#include <QDialog>
#include <QVariantList>

class QPushButton;
class TDMSession;

class TFormScsSpSaleSabreAddOrg : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormScsSpSaleSabreAddOrg(QWidget *owner = nullptr);

    // The dialog over the sale in the mode (1 edit) with the group of the payment as its extra
    // value: one entry per ticket position, a triple (ticket id, currency id, date) or empty.
    virtual void Open(TDMSession *session, TObjectID saleId, int mode, const QVariantList &group);

    TDMSession *Session() const { return m_session; }
    TObjectID SaleId() const { return m_saleId; }
    int Mode() const { return m_mode; }
    QVariantList Group() const { return m_group; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    TDMSession *m_session = nullptr;
    TObjectID m_saleId;
    int m_mode = 0;
    QVariantList m_group;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
