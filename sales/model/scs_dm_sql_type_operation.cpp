// The mapper of the operation types.
#include "scs_dm_sql_type_operation.h"

#include "scs_pd_type_operation.h"

#include <refbooks/sprstd_bound.h>

// Ties the operation types' code, code_sim and name columns to TpdScsTypeOperation and finds rows
// by numeric code.
TSQLpdScsTypeOperation::TSQLpdScsTypeOperation(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdScsTypeOperation::staticMetaObject;
    AddField(c, QStringLiteral("Code"), QStringLiteral("code"));
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
}

void TSQLpdScsTypeOperation::OpenByCode(int code)
{
    // The value's name has to match the :CODE placeholder. No order is given, so rows sharing a
    // code come in no fixed order.
    OpenBound(this, SelectWhere(this, QStringLiteral("code = :CODE")), {{QStringLiteral("CODE"), code}});
}
