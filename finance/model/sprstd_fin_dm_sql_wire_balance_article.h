// The mapper of the accounts of the accounting entries (table fin_balance_article).
#pragma once

#include "sprstd_fin_dm_sql_balance_article.h"

// The accounts of the accounting entries: the balance article and its five analytics.
class TdmWireBalanceArticle : public TSQLBalanceArticle
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented IdmBalanceArticle)
public:
    Q_INVOKABLE explicit TdmWireBalanceArticle(TDMSession *session);
};
