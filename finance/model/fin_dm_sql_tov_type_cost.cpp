// The mapper of the price types of the enterprise module.
#include "fin_dm_sql_tov_type_cost.h"

#include "fin_pd_small_books.h"

TdmTovTypeCost::TdmTovTypeCost(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinEntTypeCost::staticMetaObject;
    // The code keeps the base's place with its own width.
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 50);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("PercentUp"), QStringLiteral("percent_up"), QString(), 4, 2);
    AddField(c, QStringLiteral("TypeCost.ValueIndex"), QStringLiteral("type_cost"), QString(), 1);
    AddField(c, QStringLiteral("IsBase"), QStringLiteral("is_base"), QString(), 1);
    AddField(c, QStringLiteral("OrgTreeId"), QStringLiteral("org_tree_id"), QStringLiteral("org_tree"));
    AddField(c, QStringLiteral("RoundTo"), QStringLiteral("round_to"));
}
