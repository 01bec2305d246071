// The mapper of the inspector-register rules.
#include "scs_dm_sql_reestr_proverka_service.h"

#include "scs_pd_reestr_proverka_service.h"

#include <refbooks/sprstd_bound.h>

// Maps the inspector-register rules to scs_reestr_proverka_service and looks for a rule that
// repeats another. The constructor ties each property of TpdScsReestrProverkaService to its
// column, the shared ones through addNamedColumns, and gives the id properties the name of the
// table they refer to. SameRuleExists builds a where clause and its bound values side by side,
// then hands both to ExistsBound.
TdmScsReestrProverkaService::TdmScsReestrProverkaService(TDMSession *session)
    : TdmScsReestrProverkaBase(session)
{
    const QMetaObject *c = &TpdScsReestrProverkaService::staticMetaObject;
    addNamedColumns(c);
    AddField(c, QStringLiteral("ScsTypeOperationID"), QStringLiteral("SCS_TYPE_OPERATION_ID"),
             QStringLiteral("SCS_TYPE_OPERATION"));
    AddField(c, QStringLiteral("TypeId"), QStringLiteral("type_id"), QStringLiteral("BSO_TYPE"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("ScsTypePayId"), QStringLiteral("scs_type_pay_id"), QStringLiteral("SCS_TYPE_PAY"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("ScsReestrProverkaId"), QStringLiteral("scs_reestr_proverka_id"),
             QStringLiteral("SCS_REESTR_PROVERKA"));
}

bool TdmScsReestrProverkaService::SameRuleExists(const QString &info, TObjectID typePayId, TObjectID currencyId,
                                                 TObjectID bsoTypeId, TObjectID operationTypeId, TObjectID ownId)
{
    // The rule being checked is left out by its own id, otherwise a saved rule would be found as
    // its own duplicate.
    QString where = QStringLiteral("scs_reestr_proverka_service_id <> :OWN_ID");
    TBoundValues values {{QStringLiteral("OWN_ID"), QVariant::fromValue(ownId)}};
    // Each entry joins a column, its parameter name and the id sought, so one loop treats the four
    // ids alike.
    const struct
    {
        const char *column;
        const char *param;
        TObjectID id;
    } ids[] = {{"SCS_TYPE_OPERATION_ID", "OPERATION_ID", operationTypeId},
               {"type_id", "TYPE_ID", bsoTypeId},
               {"currency_id", "CURRENCY_ID", currencyId},
               {"scs_type_pay_id", "TYPE_PAY_ID", typePayId}};
    for (const auto &i : ids) {
        const QString column = QLatin1String(i.column);
        // In SQL a comparison with null is never true, so coalesce is needed to let an unset id
        // match a stored null as well as a stored 0.
        if (i.id.isNull()) {
            where += QStringLiteral(" and coalesce(") + column + QStringLiteral(", 0) = 0");
        } else {
            where += QStringLiteral(" and ") + column + QStringLiteral(" = :") + QLatin1String(i.param);
            values.append({QLatin1String(i.param), QVariant::fromValue(i.id)});
        }
    }
    if (info.isEmpty()) {
        where += QStringLiteral(" and coalesce(Info, '') = ''");
    } else {
        where += QStringLiteral(" and Info = :INFO");
        values.append({QStringLiteral("INFO"), info});
    }
    return ExistsBound(this, QStringLiteral("select scs_reestr_proverka_service_id from scs_reestr_proverka_service where ")
                                 + where,
                       values);
}
