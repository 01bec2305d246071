// The mapper of the reservation systems' currency codes.
#include "scs_dm_sql_currency_code.h"

#include "scs_pd_currency_code.h"

// Binds a reservation system's currency code, a piece of text, to the currency it stands for,
// which is held as a reference by id.
TdmScsCurrencyCode::TdmScsCurrencyCode(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdScsCurrencyCode::staticMetaObject;
    AddField(c, QStringLiteral("Cod"), QStringLiteral("cod"), QString(), 250);
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
}
