// The mapper of the additional analytics items.
#include "sprstd_fin_dm_sql_analitica.h"

#include "fin_pd_analytics.h"

#include <refbooks/sprstd_text_lookup.h>

TdmFinAnalitica::TdmFinAnalitica(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinAnalitica::staticMetaObject;
    // The change time and the owner take the places of the base's.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("Ftype"), QStringLiteral("ftype"), QString(), 250);
}

void TdmFinAnalitica::OpenByName(const QString &name)
{
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(name) = :TEXT_VALUE"));
}

void TdmFinAnalitica::OpenByKod(const QString &kod)
{
    OpenByUpperText(this, QStringLiteral("Kod"), kod, QStringLiteral("upper(kod) = :TEXT_VALUE"));
}
