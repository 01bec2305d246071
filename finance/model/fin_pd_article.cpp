// The financial articles.
#include "fin_pd_article.h"

#include "sprstd_fin_dm_sql_article.h"

#include <core/model/dmobject.h>

// Reads the first row found into this object; false means that no row came back.
bool TpdArticle::LoadByKodValue(const QVariant &key)
{
    auto *mapper = static_cast<TSQLArticle *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByKod(key.toString());
    return mapper->FetchNext(this);
}
