// Advance reports and their lines.
#include "fin_avans_report.h"

#include "fin_kassa.h"
#include "fin_pd_balance_article.h"

#include <core/sql/sql_factory.h>

// Not a plain getter: SetPsum overwrites the document's sum with the rest on each call, so code
// that only wants to show the rest changes the document too. The date, the source person and the
// currency must be set before the call, since the rest is worked out from them.
double TpdAvansReport::GetLeaveDB()
{
    const double rest = GetMolRest(Dat(), MolSrcId(), CurrencyId());
    SetPsum(rest);
    return rest;
}

// Pairs with moneyDocClass of the line class: each names the other's class. The newer form
// overrides both ends, because the inherited answer would give it lines that have no balance
// article.
const QMetaObject *TpdAvansReport::GetLineClass() const
{
    return &TpdAvansReportContract::staticMetaObject;
}

const QMetaObject *TpdAvansReportContract::moneyDocClass() const
{
    return &TpdAvansReport::staticMetaObject;
}

TpdBalanceArticle *TpdAvansReportNew::BalanceArticle()
{
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticle, m_balanceArticleId));
}

QString TpdAvansReportNew::BalanceArticleKod()
{
    return m_balanceArticleId.isNull() ? QString() : BalanceArticle()->Kod();
}

// The base sets the currency first. A null answer from the lookup leaves the present article as it
// is, so a change of currency does not by itself clear it.
void TpdAvansReportNew::SetCurrencyId(TObjectID v)
{
    TpdAvansReport::SetCurrencyId(v);
    const TObjectID only = OnlyServiceFolderBalanceArticle(GetSession(), v);
    if (!only.isNull())
        SetBalanceArticleID(only);
}

const QMetaObject *TpdAvansReportNew::GetLineClass() const
{
    return &TpdAvansReportNewContract::staticMetaObject;
}

TpdBalanceArticle *TpdAvansReportNewContract::BalanceArticle()
{
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticle, m_balanceArticleId));
}

QString TpdAvansReportNewContract::BalanceArticleKod()
{
    return m_balanceArticleId.isNull() ? QString() : BalanceArticle()->Kod();
}

// An unchanged code returns without a lookup. Otherwise the search is narrowed by the line's
// financial article, so FinArticleId has to be set before the code.
void TpdAvansReportNewContract::SetBalanceArticleKod(const QString &v)
{
    if (v != BalanceArticleKod())
        SetBalanceArticleId(BalanceArticleIdByKod(GetSession(), v, [&](TpdBalanceArticle *a) {
            return a->LoadByKodForFinArticle(v, FinArticleId());
        }));
}

const QMetaObject *TpdAvansReportNewContract::moneyDocClass() const
{
    return &TpdAvansReportNew::staticMetaObject;
}

void TdmAvansReportNew::LoadFields(TPDObject *object)
{
    // The base fields must come first: loading the currency may put in the only cash-service
    // article, and the stored article, even an empty one, has to replace it.
    TdmFinMoneyDoc::LoadFields(object);
    static_cast<TpdAvansReportNew *>(object)->SetBalanceArticleID(GetObjectID(QStringLiteral("balance_article_id")));
}

void TdmAvansReportNew::SaveFields(TPDObject *object)
{
    TdmFinMoneyDoc::SaveFields(object);
    SetObjectID(QStringLiteral("balance_article_id"), static_cast<TpdAvansReportNew *>(object)->BalanceArticleID());
}

void TdmAvansReportNewContract::LoadFields(TPDObject *object)
{
    TdmFinMoneyDocContract::LoadFields(object);
    static_cast<TpdAvansReportNewContract *>(object)->SetBalanceArticleId(
        GetObjectID(QStringLiteral("balance_article_id")));
}

void TdmAvansReportNewContract::SaveFields(TPDObject *object)
{
    TdmFinMoneyDocContract::SaveFields(object);
    SetObjectID(QStringLiteral("balance_article_id"),
                static_cast<TpdAvansReportNewContract *>(object)->BalanceArticleId());
}

void RegisterFinanceAvansClasses()
{
    // The older form adds no columns and so uses the common money-document mappers, while the
    // newer classes need their own to carry balance_article_id.
    const struct
    {
        TPDClass cls;
        const char *caption;
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdAvansReport::staticMetaObject, "Авансовый отчёт", &TdmFinMoneyDoc::staticMetaObject},
        {&TpdAvansReportContract::staticMetaObject, "Линия авансового отчета",
         &TdmFinMoneyDocContract::staticMetaObject},
        {&TpdAvansReportNew::staticMetaObject, "PD-класс по авансовым документам",
         &TdmAvansReportNew::staticMetaObject},
        {&TpdAvansReportNewContract::staticMetaObject, "Линия авансового документа",
         &TdmAvansReportNewContract::staticMetaObject},
    };
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
