// The mapper of the reservation systems' currency codes (table scs_currency_code).
#pragma once

#include <core/system/form_dm_nsi.h>

class TdmScsCurrencyCode : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TdmScsCurrencyCode(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_currency_code"); }
    QString IdFieldName() const override { return QStringLiteral("scs_currency_code_id"); }
};
