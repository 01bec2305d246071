// Issued invoices: the agency's bills to customers, in the rows of the received invoices, made
// from a proforma.
#pragma once

#include "fin_account.h"
#include "fin_dm_sql_account.h"

class TpdFinProforma;
Q_MOC_INCLUDE(<finance/model/fin_proforma.h>)

// The customer (OrgTo) is the counterparty; the lines can be filled from the proforma's.
class TpdFinAccountSale : public TpdFinAccount
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Счета выставленные")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID ProformaId READ ProformaId WRITE SetProformaId)
    Q_PROPERTY(TpdFinProforma *Proforma READ Proforma)
    Q_PROPERTY(QString ProformaName READ ProformaName WRITE SetProformaName STORED false)
public:
    Q_INVOKABLE explicit TpdFinAccountSale(TFWObject *owner = nullptr) : TpdFinAccount(owner) { }

    TObjectID ProformaId();
    // A changed proforma of an idle invoice brings its debt-control record and its contract
    // (none for no proforma).
    void SetProformaId(TObjectID v);
    TpdFinProforma *Proforma();
    // The name of the proforma's business process; an empty text clears the proforma.
    QString ProformaName();
    void SetProformaName(const QString &v);

    // Lines from the proforma's lines, each saved under the invoice id, then the line list;
    // nothing without a proforma or when the invoice has lines.
    void FillFromProforma(TObjectID invoiceId);

    // "_" + customer's name + "_" + date + "_№" + number.
    QString GetDisplayText() override;
    bool CanOpen() override { return true; }
    TObjectID OrgFilter() override { return OrgToId(); }

private:
    TObjectID m_proformaId;
    TpdFinProforma *m_proforma = nullptr;
};

// The invoice mapper with the proforma column; it answers the invoices' queries over every
// row of fin_account.
class TdmFinAccountSale : public TdmFinAccount
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmFinAccount)
public:
    Q_INVOKABLE explicit TdmFinAccountSale(TDMSession *session);
};
