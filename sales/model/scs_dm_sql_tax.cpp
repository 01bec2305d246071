// The mapper of the taxes of the sales.
#include "scs_dm_sql_tax.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_ids.h>

// Maps the taxes of the sales to their columns and opens those that belong to one sale. The
// constructor supplies the field map, and the query itself is left to a helper shared through
// scs_mapper.h.
TSQLpdTax::TSQLpdTax(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTax::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    // CurrencyID and CurFareID both refer to CURRENCY, so the reference alone will not reveal a
    // mix-up of the two.
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CurFareID"), QStringLiteral("cur_fare_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("ScsSaleID"), QStringLiteral("scs_sale_id"), QStringLiteral("SCS_SALE"));
    AddField(c, QStringLiteral("TypeTaxID"), QStringLiteral("type_tax_id"), QStringLiteral("SCS_TYPE_TAX"));
    AddField(c, QStringLiteral("Kurs"), QStringLiteral("Kurs"));
    AddField(c, QStringLiteral("PSum"), QStringLiteral("PSum"));
    AddField(c, QStringLiteral("PSumFare"), QStringLiteral("psum_fare"));
    AddField(c, QStringLiteral("PD"), QStringLiteral("pd"));
    AddField(c, QStringLiteral("NumCoup"), QStringLiteral("num_coup"));
}

// The helper is given no column name, so check it too if the scs_sale_id mapping changes.
void TSQLpdTax::OpenBySale(TObjectID saleId)
{
    ScsOpenBySale(this, saleId);
}
