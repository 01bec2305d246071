// The mapper of the accounts of the accounting entries.
#include "sprstd_fin_dm_sql_wire_balance_article.h"

#include "fin_pd_balance_article.h"

TdmWireBalanceArticle::TdmWireBalanceArticle(TDMSession *session)
    : TSQLBalanceArticle(session)
{
    const QMetaObject *c = &TpdWireBalanceArticle::staticMetaObject;
    for (int i = 1; i <= 5; ++i)
        AddField(c, QStringLiteral("An%1ID").arg(i), QStringLiteral("an%1_id").arg(i));
}
