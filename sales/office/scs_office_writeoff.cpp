#include "scs_office_writeoff.h"

#include <core/base/fw_exceptions.h>

TObjectID ScsWriteOffSales(TDMSession *, TObjectID, TObjectID)
{
    throw EFWError(QStringLiteral("WriteOffSales"));
}

TObjectID ScsWriteOffSalesMol(TDMSession *, TObjectID, TObjectID)
{
    throw EFWError(QStringLiteral("WriteOffSalesMol"));
}
