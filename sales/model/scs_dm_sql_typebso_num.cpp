// The mapper of the blank-number prefixes.
#include "scs_dm_sql_typebso_num.h"

#include "scs_pd_typebso_num.h"

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_text_lookup.h>

// Ties the blank-number prefixes and their flags to TpdScsTypebsoNum, each prefix pointing to a
// blank type through bso_type_id. Rows are opened either all together or by one prefix.
TdmScsTypebsoNum::TdmScsTypebsoNum(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsTypebsoNum::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("BsoTypeId"), QStringLiteral("bso_type_id"), QStringLiteral("BSO_TYPE"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    AddField(c, QStringLiteral("Pcount"), QStringLiteral("pcount"), QString(), 2);
    AddField(c, QStringLiteral("Alien"), QStringLiteral("alien"), QString(), 1);
    AddField(c, QStringLiteral("NumTicket"), QStringLiteral("num_ticket"), QString(), 1);
    AddField(c, QStringLiteral("NumBlank"), QStringLiteral("num_blank"), QString(), 1);
    AddField(c, QStringLiteral("ETicket"), QStringLiteral("e_ticket"), QString(), 1);
}

void TdmScsTypebsoNum::OpenAllById()
{
    // The select has no condition and so no values to bind; the order by id gives callers a
    // repeatable sequence.
    OpenBound(this, SelectSQL() + QStringLiteral(" order by scs_typebso_num_id"), {});
}

void TdmScsTypebsoNum::OpenByNum(const QString &text)
{
    // Unlike OpenAllById this sets no order, so a caller must not rely on which of several rows
    // with an equal prefix comes first.
    OpenByUpperText(this, QStringLiteral("Num"), text, QStringLiteral("upper(num) = :TEXT_VALUE"));
}
