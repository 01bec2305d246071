// The mapper of the price types of the enterprise module.
#include "fin_dm_sql_tov_type_cost.h"

#include "fin_pd_small_books.h"

TdmTovTypeCost::TdmTovTypeCost(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinEntTypeCost::staticMetaObject;
    // The stamps and the code keep the base's places with their own names and widths.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 50);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    // Four decimals need a precision above four: a mark-up of 12.5 must fit.
    AddField(c, QStringLiteral("PercentUp"), QStringLiteral("percent_up"), QString(), 18, 4);
    AddField(c, QStringLiteral("TypeCost.ValueIndex"), QStringLiteral("type_cost"), QString(), 1);
    AddField(c, QStringLiteral("IsBase"), QStringLiteral("is_base"), QString(), 1);
    AddField(c, QStringLiteral("OrgTreeId"), QStringLiteral("org_tree_id"), QStringLiteral("org_tree"));
    AddField(c, QStringLiteral("RoundTo"), QStringLiteral("round_to"));
}
