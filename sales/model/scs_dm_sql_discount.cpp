// The mapper of the discounts.
#include "scs_dm_sql_discount.h"

#include "scs_pd_discount.h"

#include "scs_mapper.h"

#include <refbooks/sprstd_bound.h>

// Binds the discount properties to their columns and offers two ways to open the rows: by exact
// code, through the helper shared with other sale mappers, or all of them in the order of their
// ids.
TSQLpdDiscount::TSQLpdDiscount(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdDiscount::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 20);
    AddField(c, QStringLiteral("Rate"), QStringLiteral("rate"));
}

void TSQLpdDiscount::OpenByCodeSim(const QString &text)
{
    ScsOpenByExactText(this, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), text);
}

void TSQLpdDiscount::OpenAllOrdered()
{
    // The order is appended to the plain select text, so SelectSQL must not end with an ordering
    // of its own. No values are bound.
    OpenBound(this, SelectSQL() + QStringLiteral(" order by ID"), {});
}
