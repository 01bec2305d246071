// The mapper of the source-file records of the sales and its query interface.
#pragma once

#include <core/sql/sql_object.h>

// Gives callers a way to open one sale's source-file records without knowing the mapper class,
// which itself adds only the table name, the key name and this one query to TSQLObject3.
class IdmSaleAdvanced
{
public:
    virtual ~IdmSaleAdvanced() = default;
    virtual void OpenBySale(TObjectID saleId) = 0;
};
Q_DECLARE_INTERFACE(IdmSaleAdvanced, "{F3B05D28-9C6E-4A17-8B4D-2E1A7C9F6D05}")

class TdmSaleAdvanced : public TSQLObject3, public IdmSaleAdvanced
{
    Q_OBJECT
    Q_INTERFACES(IdmSaleAdvanced)
public:
    // Q_INVOKABLE lets the mapper be constructed through its meta-object, with the session as the
    // argument.
    Q_INVOKABLE explicit TdmSaleAdvanced(TDMSession *session);
    QString TableName() const override { return QStringLiteral("SCS_SALE_ADVANCED"); }
    QString IdFieldName() const override { return QStringLiteral("SCS_SALE_ADVANCED_ID"); }
    void OpenBySale(TObjectID saleId) override;
};
