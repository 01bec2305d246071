// The books of additional analytics.
#include "fin_pd_analytics.h"

#include "fin_pd_article.h"
#include "sprstd_fin_dm_sql_analitica.h"

#include <core/model/dmobject.h>

#include <memory>

// The smart pointer frees the new object if the lookup throws, and release then passes it to the
// caller. The result of FetchNext is ignored, so an unknown code still gives a non-null object;
// callers must test its id.
TpdFinAnalitica *TpdFinAnalitica::CreateByKod(TFWObject *owner, const QString &kod)
{
    std::unique_ptr<TpdFinAnalitica> item(new TpdFinAnalitica(owner));
    auto *mapper = static_cast<TdmFinAnalitica *>(GetDMObjectOf(item->GetSession(), item.get()));
    mapper->OpenByKod(kod);
    mapper->FetchNext(item.get());
    return item.release();
}

TObjectID TpdFinAnalytics::FinArticleID()
{
    return m_finArticleId;
}

void TpdFinAnalytics::SetFinArticleID(TObjectID v)
{
    SetReference(m_finArticleId, m_finArticle, v);
}

TpdArticle *TpdFinAnalytics::FinArticle()
{
    return GetReference(m_finArticle, m_finArticleId);
}
