// The mapper of the price types of the enterprise module (table fin_ent_type_cost).
#pragma once

#include <core/system/form_dm_nsi.h>

class TdmTovTypeCost : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTovTypeCost(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_type_cost"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_type_cost_id"); }
};
