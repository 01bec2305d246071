// The mapper of the balance accounts bound to navigation-tree nodes.
#include "fin_dm_sql_connected_filter.h"

#include "fin_pd_balance_settings.h"

// Copies the balance article id and the tree number between a TpdConnectedFilter and its row, and
// opens the rows of one tree number. The casts are not checked, so the object handed in must be a
// TpdConnectedFilter.
void TdmConnectedFilter::LoadFields(TPDObject *object)
{
    auto *f = static_cast<TpdConnectedFilter *>(object);
    f->SetArticleId(GetObjectID(QStringLiteral("balance_article_id")));
    f->SetNumTree(GetInteger(QStringLiteral("num_tree")));
}

void TdmConnectedFilter::SaveFields(TPDObject *object)
{
    auto *f = static_cast<TpdConnectedFilter *>(object);
    SetObjectID(QStringLiteral("balance_article_id"), f->ArticleId());
    SetInteger(QStringLiteral("num_tree"), f->NumTree());
}

void TdmConnectedFilter::OpenByNumTree(int numTree)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where num_tree = ") + QString::number(numTree), nullptr);
}
