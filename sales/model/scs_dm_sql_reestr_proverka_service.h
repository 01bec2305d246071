// The mapper of the inspector-register rules (table scs_reestr_proverka_service).
#pragma once

#include "scs_dm_sql_reestr_proverka.h"

class TdmScsReestrProverkaService : public TdmScsReestrProverkaBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsReestrProverkaService(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_reestr_proverka_service"); }
    QString IdFieldName() const override { return QStringLiteral("scs_reestr_proverka_service_id"); }

    // A rule other than ownId has the same operation type, blank type, currency and payment
    // type (an id of 0 matching 0 or empty only) and the same info (empty matching empty).
    bool SameRuleExists(const QString &info, TObjectID typePayId, TObjectID currencyId, TObjectID bsoTypeId,
                        TObjectID operationTypeId, TObjectID ownId);
};
