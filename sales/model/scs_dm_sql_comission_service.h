// The mapper of the airlines' commission rules (table scs_comission_service).
#pragma once

#include <core/system/form_dm_nsi.h>

class TdmScsComissionService : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TdmScsComissionService(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_comission_service"); }
    QString IdFieldName() const override { return QStringLiteral("scs_comission_service_id"); }
};
