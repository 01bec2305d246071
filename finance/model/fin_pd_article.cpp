// The financial articles.
#include "fin_pd_article.h"

#include "fin_code_refs.h"
#include "fin_next_child_kod.h"
#include "sprstd_fin_dm_sql_article.h"

#include <core/model/dmobject.h>

namespace {

const QString Income = QStringLiteral("доход");
const QString Expense = QStringLiteral("расход");

TpdArticleList *articleList(TFWObject *owner, const std::function<void(TSQLArticle *)> &open)
{
    return static_cast<TpdArticleList *>(FillTreeList(new TpdArticleList(owner), &TpdArticle::staticMetaObject,
                                                      [&](TDMObject *dm) { open(static_cast<TSQLArticle *>(dm)); }));
}

} // namespace

QString TpdArticle::SignStr() const
{
    return m_sign == 1 ? Income : m_sign == -1 ? Expense : QString();
}

void TpdArticle::SetSignStr(const QString &v)
{
    SetSign(v == Income ? 1 : v == Expense ? -1 : 0);
}

QString TpdArticle::FlowProcessName() const
{
    return QStringLiteral("№ ") + QString::number(m_docNum, 'g', 15) + QStringLiteral(" от ")
        + FinDateTimeText(m_docDat) + QStringLiteral("\n") + m_docProcessName;
}

bool TpdArticle::LoadByKodValue(const QVariant &key)
{
    auto *mapper = static_cast<TSQLArticle *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByKod(key.toString());
    return mapper->FetchNext(this);
}

void TpdArticle::GetNextChildKod(QString &kod)
{
    kod = FinNextChildKod(this);
}

TpdArticleList *TpdArticleList::CreateNotInBudget(TFWObject *owner)
{
    return articleList(owner, [](TSQLArticle *m) { m->OpenNotInBudget(); });
}

TpdArticleList *TpdArticleList::CreateIncomeByParent(TFWObject *owner, TObjectID parentId)
{
    return articleList(owner, [&](TSQLArticle *m) { m->OpenIncomeChildren(parentId); });
}
