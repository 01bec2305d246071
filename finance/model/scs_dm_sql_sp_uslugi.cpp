// The mapper of the priced services of the ticket office.
#include "scs_dm_sql_sp_uslugi.h"

#include "fin_pd_services.h"

#include <refbooks/sprstd_text_lookup.h>

TdmScsSpUslugi::TdmScsSpUslugi(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdScsSpUslugi::staticMetaObject;
    // The first three take the places of the base's change time, owner and code.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"), QString(), 250);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("PercentNds"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("PercentTax"), QStringLiteral("percent_tax"));
    AddField(c, QStringLiteral("EdizId"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("PSum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("currency"));
}

void TdmScsSpUslugi::OpenByName(const QString &name)
{
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(name) = :TEXT_VALUE"));
}
