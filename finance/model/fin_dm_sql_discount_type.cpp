// The mapper of the discount types.
#include "fin_dm_sql_discount_type.h"

#include "fin_pd_small_books.h"

TdmFinDiscountType::TdmFinDiscountType(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinDiscountType::staticMetaObject;
    AddField(c, QStringLiteral("Description"), QStringLiteral("Description"), QString(), 250);
    AddField(c, QStringLiteral("DiscountType.ValueIndex"), QStringLiteral("discount_type"));
    // These two take the places of the base's owner and change time.
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Percent"), QStringLiteral("Percent"), QString(), 18, 6);
    AddField(c, QStringLiteral("PSum"), QStringLiteral("PSum"), QString(), 18, 6);
    AddField(c, QStringLiteral("OrgTreeId"), QStringLiteral("org_tree_id"), QStringLiteral("org_tree"));
}
