// The mapper of the coupons of the sales and its query interface.
#pragma once

#include <core/sql/sql_object.h>

// Offers the coupon queries behind an interface, with TdmSaleDetail as the mapper that answers
// them for scs_sale_detail. Each call leaves its rows open on the mapper, so they are to be read
// before another query is opened there.
class IdmSaleDetail
{
public:
    virtual ~IdmSaleDetail() = default;
    virtual void OpenBySale(TObjectID saleId) = 0;
    virtual void OpenBySaleWithChildren(TObjectID saleId) = 0;
};
Q_DECLARE_INTERFACE(IdmSaleDetail, "{C1F7A2B9-3E64-4D8A-B5C0-7F2E9D1A6B83}")

class TdmSaleDetail : public TSQLObject3, public IdmSaleDetail
{
    Q_OBJECT
    Q_INTERFACES(IdmSaleDetail)
public:
    Q_INVOKABLE explicit TdmSaleDetail(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sale_detail"); }
    // The key column is simply ID here, unlike the sale row, whose key is named after its table.
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    void OpenBySale(TObjectID saleId) override;
    void OpenBySaleWithChildren(TObjectID saleId) override;
};
