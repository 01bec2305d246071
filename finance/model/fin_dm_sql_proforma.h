// The mappers of the proformas (fin_proforma), their lines (fin_proforma_line) and the service
// rates (fin_uslugi_cost).
#pragma once

#include <flow/flow_doc_cur_sql.h>

class IdmFinProforma
{
public:
    virtual ~IdmFinProforma() = default;
    virtual void OpenAll() = 0;
    virtual void OpenByMoneyControl(TObjectID id) = 0;
    // The proformas whose debt-control record belongs to the organisation and has no source
    // document recorded yet.
    virtual void OpenNotInvoicedByOrg(TObjectID orgId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinProforma, "{9E3B57A0-28C4-4F1D-A6E2-5C0B8D41F7A3}")

class IdmFinUslugiCost
{
public:
    virtual ~IdmFinUslugiCost() = default;
    virtual void OpenAll() = 0;
    virtual void OpenByKeys(TObjectID currencyId, TObjectID typeCostId, TObjectID uslugiId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinUslugiCost, "{D41A6F3C-0B7E-4E95-8C2D-71F9A3E5B604}")

class TdmFinProforma : public TdmFlowDocSum3, public IdmFinProforma
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IdmFinProforma)
public:
    Q_INVOKABLE explicit TdmFinProforma(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_proforma"); }
    QString IdFieldName() const override { return QStringLiteral("fin_proforma_id"); }
    void OpenAll() override;
    void OpenByMoneyControl(TObjectID id) override;
    void OpenNotInvoicedByOrg(TObjectID orgId) override;
};

class TdmFinProformaLine : public TdmFlowLineSumNde3Kol
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinProformaLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_proforma_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_proforma_line_id"); }
};

// Reads and writes its six columns by name, reading them through the rate's setters.
class TdmFinUslugiCost : public TSQLObject, public IdmFinUslugiCost
{
    Q_OBJECT
    Q_INTERFACES(IdmFinUslugiCost)
public:
    Q_INVOKABLE explicit TdmFinUslugiCost(TDMSession *session) : TSQLObject(session) { }
    QString TableName() const override { return QStringLiteral("fin_uslugi_cost"); }
    QString IdFieldName() const override { return QStringLiteral("fin_uslugi_cost_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void OpenAll() override;
    void OpenByKeys(TObjectID currencyId, TObjectID typeCostId, TObjectID uslugiId) override;
};
