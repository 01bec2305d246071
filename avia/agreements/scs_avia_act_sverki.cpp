// The airline side's reconciliation act.
#include "scs_avia_act_sverki.h"

#include "scs_avia_pd_invoice_doc.h"

#include <refbooks/sprstd_bound.h>

#include <core/model/dmobject.h>

#include <memory>

// Ties the act to its line class and lets a line find its agent invoice through the debt-control
// id that both records carry.
const QMetaObject *TpdScsAviaActSverkiDoc::LineClass() const
{
    return &TpdScsAviaActSverkiLine::staticMetaObject;
}

TpdScsAviaInvoiceDoc *TpdScsAviaActSverkiLine::ScsInvoice()
{
    if (m_invoiceLooked)
        return m_invoice;
    // Marked before the search, so a line without an id or without a match is not searched again.
    m_invoiceLooked = true;
    if (MoneyControlId().isNull())
        return nullptr;
    auto *mapper = static_cast<TdmScsAviaInvoiceDoc *>(
        ::GetDMObject(GetSession(), &TpdScsAviaInvoiceDoc::staticMetaObject, false));
    OpenBound(mapper, SelectWhere(mapper, QStringLiteral("money_control_id = :MONEY_CONTROL_ID")),
              {{QStringLiteral("MONEY_CONTROL_ID"), QVariant::fromValue(MoneyControlId())}});
    // Freed by the pointer when no row is found; the answer then stays null.
    std::unique_ptr<TpdScsAviaInvoiceDoc> invoice(new TpdScsAviaInvoiceDoc(this));
    if (mapper->FetchNext(invoice.get()))
        m_invoice = invoice.release();
    return m_invoice;
}
