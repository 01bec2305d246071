// The mapper of the analytics items.
#include "sprstd_fin_dm_sql_analytics.h"

#include "fin_pd_analytics.h"

#include <refbooks/sprstd_text_lookup.h>

// Ties the properties of the analytics items to their columns and finds items by name. The name
// search compares in upper case through a bound parameter, while the search by code is the base
// class's own.
TdmFinAnalytics::TdmFinAnalytics(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdFinAnalytics::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("Ftype"), QStringLiteral("ftype"), QString(), 250);
    AddField(c, QStringLiteral("FinArticleID"), QStringLiteral("fin_article_id"), QStringLiteral("fin_article"));
}

void TdmFinAnalytics::OpenByName(const QString &name)
{
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(name) = :TEXT_VALUE"));
}
