// The mapper of the fare bases.
#include "scs_dm_sql_farebasis.h"

#include "scs_pd_farebasis.h"

#include "scs_mapper.h"

// Binds the fare basis properties to their columns and opens rows by exact code or by exact class
// of service. Both searches go through one shared helper.
TSQLpdFareBasis::TSQLpdFareBasis(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFareBasis::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 20);
    AddField(c, QStringLiteral("ScsClass"), QStringLiteral("scs_class"), QString(), 1);
}

void TSQLpdFareBasis::OpenByCodeSim(const QString &text)
{
    ScsOpenByExactText(this, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), text);
}

void TSQLpdFareBasis::OpenByScsClass(const QString &scsClass)
{
    // The helper takes the property name and the column name separately, so both must match the
    // AddField line of the constructor if either is renamed.
    ScsOpenByExactText(this, QStringLiteral("ScsClass"), QStringLiteral("scs_class"), scsClass);
}
