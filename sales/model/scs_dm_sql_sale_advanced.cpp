// The mapper of the source-file records of the sales.
#include "scs_dm_sql_sale_advanced.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_ids.h>

// Ties four properties of TpdSaleAdvanced to their columns, so that the inherited TSQLObject3 code
// can carry them between object and row, and selects the records of one sale through the shared
// ScsOpenBySale helper.
TdmSaleAdvanced::TdmSaleAdvanced(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdSaleAdvanced::staticMetaObject;
    AddField(c, QStringLiteral("ScsSaleID"), QStringLiteral("scs_sale_id"), QStringLiteral("SCS_SALE"));
    AddField(c, QStringLiteral("FileXML"), QStringLiteral("file_xml"));
    AddField(c, QStringLiteral("FileIn"), QStringLiteral("file_in"), QString(), 5000);
    AddField(c, QStringLiteral("GDSType"), QStringLiteral("gds_type"));
}

void TdmSaleAdvanced::OpenBySale(TObjectID saleId)
{
    ScsOpenBySale(this, saleId);
}
