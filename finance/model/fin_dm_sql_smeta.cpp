// The mapper of the budget lines.
#include "fin_dm_sql_smeta.h"

#include "fin_bound.h"
#include "fin_pd_small_books.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>

namespace {

// Maps budget lines, each with four sums for a year, an article and a currency, and looks them up
// by year. The line queries start from yearWhere, whose text already holds the where clause, so
// what they add begins with "and". LastYear reads a single value instead of rows. LoadFields and
// SaveFields share this array of column names, and its order ties each column to its sum.
const char *const SumColumns[] = {"p_sum1", "p_sum2", "p_sum3", "p_sum4"};

} // namespace

void TdmFinSmeta::LoadFields(TPDObject *object)
{
    auto *s = static_cast<TpdFinSmeta *>(object);
    s->SetFinArticleId(GetObjectID(QStringLiteral("fin_article_id")));
    s->SetCurrencyId(GetObjectID(QStringLiteral("currency_id")));
    s->SetYear(GetInteger(QStringLiteral("years")));
    s->SetPSum1(GetFloat(QLatin1String(SumColumns[0])));
    s->SetPSum2(GetFloat(QLatin1String(SumColumns[1])));
    s->SetPSum3(GetFloat(QLatin1String(SumColumns[2])));
    s->SetPSum4(GetFloat(QLatin1String(SumColumns[3])));
}

void TdmFinSmeta::SaveFields(TPDObject *object)
{
    auto *s = static_cast<TpdFinSmeta *>(object);
    SetDateTime(QStringLiteral("changetime"), s->ChangeTime());
    SetString(QStringLiteral("owner"), s->Owner());
    SetObjectID(QStringLiteral("fin_article_id"), s->FinArticleId());
    SetObjectID(QStringLiteral("currency_id"), s->CurrencyId());
    SetInteger(QStringLiteral("years"), s->Year());
    // The order has to follow SumColumns: index 2 writes PSum3 into p_sum3. The loop's limit of 4
    // is the length of both arrays.
    const double sums[] = {s->PSum1(), s->PSum2(), s->PSum3(), s->PSum4()};
    for (int i = 0; i < 4; ++i)
        SetMoneyParam(this, QLatin1String(SumColumns[i]), sums[i]);
}

QString TdmFinSmeta::yearWhere(int year)
{
    // The year is written as plain digits, and the text stays open for further conditions or an
    // order clause.
    return SelectSQL() + QStringLiteral(" where years = ") + QString::number(year);
}

void TdmFinSmeta::OpenByYear(int year)
{
    ExecSQL(yearWhere(year), nullptr);
}

void TdmFinSmeta::OpenByYearAndArticle(int year, TObjectID articleId)
{
    ExecSQL(yearWhere(year) + QStringLiteral(" and fin_article_id = ") + IDToStr(articleId), nullptr);
}

bool TdmFinSmeta::ExistsOther(int year, TObjectID articleId, TObjectID currencyId, TObjectID ownId)
{
    // Leaving out the line's own id lets a stored line be checked without finding itself. A line
    // with a null article or currency does not count, as the equalities do not match it.
    return ExistsBound(this,
                       yearWhere(year) + QStringLiteral(" and fin_article_id = ") + IDToStr(articleId)
                           + QStringLiteral(" and currency_id = ") + IDToStr(currencyId)
                           + QStringLiteral(" and smetal_id <> ") + IDToStr(ownId),
                       {});
}

int TdmFinSmeta::LastYear()
{
    // Over an empty table max() still returns one row, holding null, and toInt() makes 0 of it.
    return BoundScalar(Session(), &TpdFinSmeta::staticMetaObject,
                       QStringLiteral("select max(years) from ") + TableName(), {})
        .toInt();
}

void TdmFinSmeta::OpenByYearArticles(int year, const QString &articleIds, const QString &tail)
{
    // An empty list has to be caught here, because "in ()" with nothing inside is not valid in
    // standard SQL. A list of blanks counts as empty.
    if (articleIds.trimmed().isEmpty()) {
        ExecSQL(yearWhere(year) + tail, nullptr);
        return;
    }
    // The list as given, "1,2" or "(1,2)": the condition takes one outer pair of its own.
    ExecSQL(yearWhere(year) + QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("fin_article_id"), articleIds)
                + QLatin1Char(' ') + tail,
            nullptr);
}
