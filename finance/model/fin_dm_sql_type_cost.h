// The mapper of the price types (table fin_type_cost).
#pragma once

#include <core/system/form_dm_nsi.h>

class IdmFinTypeCost
{
public:
    virtual ~IdmFinTypeCost() = default;
    // Every price type.
    virtual void OpenAll() = 0;
};
Q_DECLARE_INTERFACE(IdmFinTypeCost, "{07319040-221C-44DB-BC71-B95BC715DC9B}")

class TdmFinTypeCost : public TdmBaseNsi, public IdmFinTypeCost
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmFinTypeCost)
public:
    Q_INVOKABLE explicit TdmFinTypeCost(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_type_cost"); }
    QString IdFieldName() const override { return QStringLiteral("fin_type_cost_id"); }
    // The plain select of the table.
    void OpenAll() override { TdmBaseNsi::OpenAll(); }
};
