// The mapper of the sale-process rules.
#include "scs_dm_sql_service.h"

#include "scs_pd_service.h"

#include <refbooks/sprstd_bound.h>

namespace {

// The condition of a flag that must be 1 when on and 0 or empty when off.
QString flagIs(const char *column, bool on)
{
    const QString c = QLatin1String(column);
    if (on)
        return c + QStringLiteral(" = 1");
    // A plain comparison with 0 would drop rows where the column is null. For is_eticket the text
    // is coalesce(is_eticket, 0) = 0, which accepts both.
    return QStringLiteral("coalesce(") + c + QStringLiteral(", 0) = 0");
}

} // namespace

TdmScsService::TdmScsService(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsService::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    // The third text names the table the id refers to; Owner and ChangeTime are not references and
    // have none.
    AddField(c, QStringLiteral("FlowProcessInId"), QStringLiteral("flow_process_in_id"), QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("ScsTypeOperationId"), QStringLiteral("scs_type_operation_id"),
             QStringLiteral("SCS_TYPE_OPERATION"));
    AddField(c, QStringLiteral("BsoFormId"), QStringLiteral("bso_form_id"), QStringLiteral("BSO_FORM"));
    // Pairs of property name and column. A new flag needs one more pair here and the matching
    // property in TpdScsService.
    static const char *const flags[][2] = {{"IsNotFound", "is_not_found"},     {"IsForSabre", "is_for_sabre"},
                                           {"IsForAmadeus", "is_for_amadeus"}, {"IsForSirena", "is_for_sirena"},
                                           {"IsForGalileo", "is_for_galileo"}, {"IsForGabriel", "is_for_gabriel"},
                                           {"IsETicket", "is_eticket"}};
    for (const auto &flag : flags)
        AddField(c, QLatin1String(flag[0]), QLatin1String(flag[1]), QString(), 1);
}

// Both flags are tested in either state, so a rule marked for Sabre is not returned when
// isForSabre is false. The ids are bound, and the order by key keeps the sequence of the rules
// stable.
void TdmScsService::OpenByProcessForm(bool isForSabre, bool isETicket, TObjectID flowProcessInId, TObjectID bsoFormId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("flow_process_in_id = :PROCESS_ID and bso_form_id = :FORM_ID and ")
                                    + flagIs("is_for_sabre", isForSabre) + QStringLiteral(" and ")
                                    + flagIs("is_eticket", isETicket))
                  + QStringLiteral(" order by scs_service_id"),
              {{QStringLiteral("PROCESS_ID"), QVariant::fromValue(flowProcessInId)},
               {QStringLiteral("FORM_ID"), QVariant::fromValue(bsoFormId)}});
}

// Unlike OpenByProcessForm, this narrows the system flags just when they are true. With isForSabre
// alone set, a rule that has both is_for_sabre and is_for_amadeus at 1 still matches.
void TdmScsService::OpenByFormOperation(bool isForSabre, bool isETicket, TObjectID bsoFormId,
                                        TObjectID scsTypeOperationId, bool isForAmadeus, bool isForSirena,
                                        bool isForGalileo, bool isForGabriel, bool isNotFound)
{
    // The e-ticket flag stays outside the loop below because it must match in both states.
    QString where = QStringLiteral("bso_form_id = :FORM_ID and scs_type_operation_id = :OPERATION_ID and ")
        + flagIs("is_eticket", isETicket);
    const struct
    {
        bool on;
        const char *column;
    } required[] = {{isForSabre, "is_for_sabre"},   {isForAmadeus, "is_for_amadeus"}, {isForSirena, "is_for_sirena"},
                    {isForGalileo, "is_for_galileo"}, {isForGabriel, "is_for_gabriel"}, {isNotFound, "is_not_found"}};
    for (const auto &r : required) {
        // With all six flags false nothing is added, and the form, the operation type and
        // is_eticket decide alone. Several true flags are joined by and, so a row must carry every
        // one of them.
        if (r.on)
            where += QStringLiteral(" and ") + QLatin1String(r.column) + QStringLiteral(" = 1");
    }
    OpenBound(this, SelectWhere(this, where) + QStringLiteral(" order by scs_service_id"),
              {{QStringLiteral("FORM_ID"), QVariant::fromValue(bsoFormId)},
               {QStringLiteral("OPERATION_ID"), QVariant::fromValue(scsTypeOperationId)}});
}
