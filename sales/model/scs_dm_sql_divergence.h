// The mapper of the cash divergences (table scs_divergence).
#pragma once

#include <core/system/form_dm_nsi.h>

class TdmScsDivergence : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TdmScsDivergence(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_divergence"); }
    QString IdFieldName() const override { return QStringLiteral("scs_divergence_id"); }
};
