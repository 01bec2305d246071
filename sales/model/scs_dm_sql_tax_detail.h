// The mapper of the breakdown of the sales' combined taxes and its query interface.
#pragma once

#include <core/sql/sql_object.h>

class IdmTaxDetail
{
public:
    virtual ~IdmTaxDetail() = default;
    virtual void OpenBySale(TObjectID saleId) = 0;
};
Q_DECLARE_INTERFACE(IdmTaxDetail, "{8E4A1C73-5D2B-4B96-9F08-6A7C3E1D5B42}")

class TdmTaxDetail : public TSQLObject3, public IdmTaxDetail
{
    Q_OBJECT
    Q_INTERFACES(IdmTaxDetail)
public:
    Q_INVOKABLE explicit TdmTaxDetail(TDMSession *session);
    QString TableName() const override { return QStringLiteral("SCS_TAX_DETAIL"); }
    QString IdFieldName() const override { return QStringLiteral("SCS_TAX_DETAIL_ID"); }
    void OpenBySale(TObjectID saleId) override;
};
