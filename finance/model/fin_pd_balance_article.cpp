// The balance articles.
#include "fin_pd_balance_article.h"

#include "sprstd_fin_dm_sql_balance_article.h"

#include <core/model/dmobject.h>

bool TpdBalanceArticle::LoadByKodValue(const QVariant &key)
{
    auto *mapper = qobject_cast<IdmBalanceArticle *>(GetDMObjectOf(GetSession(), this));
    const QString kod = key.toString();
    mapper->OpenByKod(kod);
    const bool read = GetDMObjectOf(GetSession(), this)->FetchNext(this);
    return read && !kod.isEmpty();
}
