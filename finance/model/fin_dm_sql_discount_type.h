// The mapper of the discount types (table fin_discount_type).
#pragma once

#include <core/system/form_dm_nsi.h>

class TdmFinDiscountType : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinDiscountType(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_discount_type"); }
    QString IdFieldName() const override { return QStringLiteral("fin_discount_type_id"); }
};
