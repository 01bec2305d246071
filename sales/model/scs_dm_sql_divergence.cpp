// The mapper of the cash divergences.
#include "scs_dm_sql_divergence.h"

#include "scs_pd_divergence.h"

// Binds a cash divergence to its columns: the amount, the currency it is given in as a reference
// by id, and the rounding setting.
TdmScsDivergence::TdmScsDivergence(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdScsDivergence::staticMetaObject;
    AddField(c, QStringLiteral("Divergence"), QStringLiteral("divergence"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("RoundTo"), QStringLiteral("round_to"), QString(), 18);
}
