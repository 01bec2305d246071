// The mapper of the price types.
#include "fin_dm_sql_type_cost.h"

#include "fin_pd_small_books.h"

TdmFinTypeCost::TdmFinTypeCost(TDMSession *session)
    : TdmBaseNsi(session)
{
    // The name follows the reference-book columns.
    AddField(&TpdFinTypeCost::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
}
