// The mapper of the goods and materials.
#include "sprstd_fin_dm_sql_tmc.h"

#include "fin_pd_small_books.h"
#include "fin_sql.h"

#include <core/sql/sd_query.h>
#include <core/system/sys_lookup_text.h>

// Ties the properties of TpdTmc to the columns of table tmc and opens three kinds of result: the
// children of a parent, the folders, and the rows with one article number. The constructor
// registers the fields, and the opening methods append their own where part to SelectSQL(). Their
// rows are then read from the mapper's dataset.
TdmTmc::TdmTmc(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTmc::staticMetaObject;
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"), QString(), 250);
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"), QString(), 250);
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("TypeZap"), QStringLiteral("type_zap"));
    AddField(c, QStringLiteral("EdizId"), QStringLiteral("ediz_id"));
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"));
    AddField(c, QStringLiteral("BalanceArticleId"), QStringLiteral("article_id"));
    AddField(c, QStringLiteral("AverageCost"), QStringLiteral("average_cost"), QString(), 1);
}

void TdmTmc::OpenChildren(const QString &where, TObjectID parentId)
{
    ExecSQL(SelectSQL() + FinChildrenWhere(where, parentId), nullptr);
}

void TdmTmc::OpenFolders(const QString &where)
{
    // The text ends in "and", so FinWhereOrAll has to supply a complete condition even when the
    // caller passes no filter.
    ExecSQL(SelectSQL() + QStringLiteral(" where type_zap = 1 and ") + FinWhereOrAll(where), nullptr);
}

void TdmTmc::OpenByNum(const QString &num)
{
    const std::optional<QString> value = LookupText(this, QStringLiteral("Num"), num);
    // Without a usable number no query runs; closing the dataset keeps the rows of an earlier
    // query from passing for the answer.
    if (!value) {
        Dataset()->Close();
        return;
    }
    TSQLParams params;
    AddParam(params, QStringLiteral("NUM"), TFieldType::String, *value);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where num = :NUM"), QString(), params);
}
