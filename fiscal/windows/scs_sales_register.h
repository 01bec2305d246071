// "Чек": the receipt window of one ticket payment, the finance receipt window that pays a
// payment of a ticket sale instead of a payment check.
#pragma once

#include "fin_sales_register.h"

#include <core/base/fw_ids.h>

class TFormScsSalesRegister : public TFormFinCheckRegister
{
    Q_OBJECT
public:
    TFormScsSalesRegister(TDMSession *session, QWidget *owner = nullptr);

    // Sends the receipt of the payment: only for a pay type that prints checks (TypeKassaCheck
    // above 0) the pay kind, the tags SALE, PASS and ORIGDIST and the ticket as one item. The
    // payment itself is left alone: its check number is written by the payment on the
    // registrar, so a window that ends without paying leaves it as it was.
    void LoadPayment(TObjectID reportId, TObjectID payId);

    TObjectID SaleId() const { return m_saleId; }
    TObjectID ReportId() const { return m_reportId; }
    QString TicketTitle() const { return m_ticketTitle; }
    QString Remark() const { return m_remark; }

    // The ticket office's printing of one payment: the window pointed at the fiscal server,
    // the payment's currency, the registrar's numbers, the receipt opened and loaded, the window
    // shown; any result but OK rolls the session back and fails with "Отмена".
    static void PrintPayment(TDMSession *session, QWidget *owner, TObjectID reportId, TObjectID payId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void pay();

    TDMSession *m_session;
    TObjectID m_saleId;
    TObjectID m_reportId;
    QString m_ticketTitle;
    QString m_remark;
};
