// The mapper of the airlines' commission rules.
#include "scs_dm_sql_comission_service.h"

#include "scs_pd_comission_service.h"

// Binds the properties of a commission rule to the columns of its table, so that the base mapper
// can work with rules without code of their own. Id columns also name the class they refer to; for
// the other columns that argument is left empty, either by omission or as a placeholder before the
// number that follows it.
TdmScsComissionService::TdmScsComissionService(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdScsComissionService::staticMetaObject;
    // The reference name repeats the mapper's own table, so a rule can point to another rule as
    // its parent.
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("SCS_COMISSION_SERVICE"));
    AddField(c, QStringLiteral("AviaOrgId"), QStringLiteral("avia_org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("KodAvia"), QStringLiteral("kod_avia"), QString(), 3);
    AddField(c, QStringLiteral("ComType"), QStringLiteral("com_type"), QString(), 1);
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("Com"), QStringLiteral("com"));
    // The dotted path reaches into the ComCondition property and binds its ValueIndex, so the
    // column keeps the index of the chosen condition and not its wording. OrigCondition and
    // CountryCondition work alike.
    AddField(c, QStringLiteral("ComCondition.ValueIndex"), QStringLiteral("com_condition"), QString(), 1);
    AddField(c, QStringLiteral("Carrier"), QStringLiteral("carrier"), QString(), 3);
    AddField(c, QStringLiteral("OrigCondition.ValueIndex"), QStringLiteral("orig_condition"), QString(), 1);
    AddField(c, QStringLiteral("OrigDist"), QStringLiteral("orig_dist"), QString(), 20);
    AddField(c, QStringLiteral("CountryCondition.ValueIndex"), QStringLiteral("country_condition"), QString(), 1);
    AddField(c, QStringLiteral("CountryName"), QStringLiteral("country_name"), QString(), 100);
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("datbeg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("datend"));
}
