// The mapper of the settlement file's form-of-payment codes (table scs_type_pay_for_bsp).
#pragma once

#include <core/sql/sql_object.h>

class TdmScsTypePayForBsp : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsTypePayForBsp(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_type_pay_for_bsp"); }
    QString IdFieldName() const override { return QStringLiteral("scs_type_pay_for_bsp_id"); }
};
