// The mapper of the settlement file's form-of-payment codes.
#include "scs_dm_sql_type_pay_for_bsp.h"

#include "scs_pd_type_pay_for_bsp.h"

// Ties the settlement file's code, type_pay_bsp, to a payment type through scs_type_pay_id. It
// adds no query of its own, so rows are read with what TSQLObject3 offers.
TdmScsTypePayForBsp::TdmScsTypePayForBsp(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsTypePayForBsp::staticMetaObject;
    AddField(c, QStringLiteral("TypePayBsp"), QStringLiteral("type_pay_bsp"), QString(), 250);
    AddField(c, QStringLiteral("ScsTypePayId"), QStringLiteral("scs_type_pay_id"), QStringLiteral("SCS_TYPE_PAY"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}
