// The airline side's reconciliation act: each line shows the invoice to an agent behind its
// debt-control record.
#pragma once

#include <finance/model/fin_act_sverki.h>

class TpdScsAviaInvoiceDoc;
Q_MOC_INCLUDE(<avia/agreements/scs_avia_pd_invoice_doc.h>)

class TpdScsAviaActSverkiDoc : public TpdActSverkiDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAviaActSverkiDoc(TFWObject *owner = nullptr) : TpdActSverkiDoc(owner) { }
    const QMetaObject *LineClass() const override;
};

class TpdScsAviaActSverkiLine : public TpdActSverkiLine
{
    Q_OBJECT
    Q_PROPERTY(TpdScsAviaInvoiceDoc *ScsInvoice READ ScsInvoice)
public:
    Q_INVOKABLE explicit TpdScsAviaActSverkiLine(TFWObject *owner = nullptr) : TpdActSverkiLine(owner) { }
    const QMetaObject *DocClass() const override { return &TpdScsAviaActSverkiDoc::staticMetaObject; }
    // The invoice whose debt-control record is the line's, looked up on first use and kept
    // (none when no invoice has it); owned by the line.
    TpdScsAviaInvoiceDoc *ScsInvoice();

private:
    TpdScsAviaInvoiceDoc *m_invoice = nullptr;
    bool m_invoiceLooked = false;
};

class TdmScsAviaActSverkiDoc : public TdmActSverkiDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmScsAviaActSverkiDoc(TDMSession *session) : TdmActSverkiDoc(session) { }
};

class TdmScsAviaActSverkiLine : public TdmActSverkiLine
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmScsAviaActSverkiLine(TDMSession *session) : TdmActSverkiLine(session) { }
};
