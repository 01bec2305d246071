// The mapper of the services rendered.
#include "fin_dm_sql_uslugi.h"

#include "fin_pd_services.h"

// Adds the three service columns to the reference-book mapper: the name with size 500, the unit as
// a reference into EDIZ, and the VAT percent.
TdmFinUslugi::TdmFinUslugi(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinUslugi::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 500);
    AddField(c, QStringLiteral("EdIzId"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("PercentNDS"), QStringLiteral("percent_nds"));
}
