// The mapper of the taxes of the sales and its query interface.
#pragma once

#include <core/sql/sql_object.h>

// Declares the query interface that opens the taxes of one sale and the mapper that implements it
// on table scs_tax, so that code holding just the interface can run the query without knowing the
// mapper class.
class ISQLpdTax
{
public:
    virtual ~ISQLpdTax() = default;
    virtual void OpenBySale(TObjectID saleId) = 0;
};
Q_DECLARE_INTERFACE(ISQLpdTax, "{2D9B6E40-8A1C-4F73-A6D5-0B3C7E9F1A28}")

class TSQLpdTax : public TSQLObject3, public ISQLpdTax
{
    Q_OBJECT
    Q_INTERFACES(ISQLpdTax)
public:
    Q_INVOKABLE explicit TSQLpdTax(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_tax"); }
    QString IdFieldName() const override { return QStringLiteral("tax_id"); }
    QString DeleteSQL() override { return QStringLiteral("delete from scs_tax where tax_id=:id"); }
    void OpenBySale(TObjectID saleId) override;
};
