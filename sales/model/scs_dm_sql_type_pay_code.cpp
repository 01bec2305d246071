// The mapper of the reservation systems' form-of-payment codes.
#include "scs_dm_sql_type_pay_code.h"

#include "scs_pd_type_pay_code.h"

#include <refbooks/sprstd_text_lookup.h>

#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_lookup_text.h>

// Ties a form-of-payment code to its payment type through scs_type_pay_id and looks rows up by
// that code.
TdmScsTypePayCode::TdmScsTypePayCode(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsTypePayCode::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("Cod"), QStringLiteral("Cod"), QString(), 250);
    AddField(c, QStringLiteral("ScsTypePayId"), QStringLiteral("scs_type_pay_id"), QStringLiteral("SCS_TYPE_PAY"));
}

void TdmScsTypePayCode::OpenByCod(const QString &code)
{
    // The order by travels inside the condition text and must stay last there. It puts the lowest
    // id first when rows share a code; "ca" and "CA" find the same rows.
    OpenByUpperText(this, QStringLiteral("Cod"), code,
                    QStringLiteral("upper(cod) = :TEXT_VALUE order by scs_type_pay_code_id"));
}
