// The mapper of the breakdown of the sales' combined taxes.
#include "scs_dm_sql_tax_detail.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_ids.h>

// Ties the properties of TpdTaxDetail to the columns of SCS_TAX_DETAIL and opens the rows of one
// sale. The constructor registers the properties, the references together with the table they
// point to. The query then goes through the shared ScsOpenBySale.
TdmTaxDetail::TdmTaxDetail(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTaxDetail::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("TypeTaxId"), QStringLiteral("type_tax_id"), QStringLiteral("SCS_TYPE_TAX"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("PSumFare"), QStringLiteral("psum_fare"));
    AddField(c, QStringLiteral("Kurs"), QStringLiteral("Kurs"));
    AddField(c, QStringLiteral("PD"), QStringLiteral("pd"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CurFareID"), QStringLiteral("cur_fare_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("ScsSaleID"), QStringLiteral("scs_sale_id"), QStringLiteral("SCS_SALE"));
    AddField(c, QStringLiteral("NumCoup"), QStringLiteral("num_coup"));
}

void TdmTaxDetail::OpenBySale(TObjectID saleId)
{
    // The helper appends its where clause to the mapper's select, so for sale 15 the text ends in
    // "where scs_sale_id=15". The select itself must therefore carry no where clause.
    ScsOpenBySale(this, saleId);
}
