// Queries that several mappers of the sale model share.
#include "scs_mapper.h"

#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_lookup_text.h>
#include <refbooks/sprstd_bound.h>

#include <memory>

// Gives the sale model's mappers two shared queries: one opens a mapper's rows by an exact text,
// the other tells whether a named query finds anything. The first replaces the mapper's open
// result, the second runs on a separate query.
void ScsOpenByExactText(TSQLObject2 *mapper, const QString &property, const QString &column, const QString &text)
{
    const std::optional<QString> value = LookupText(mapper, property, text);
    if (!value) {
        mapper->Dataset()->Close();
        return;
    }
    OpenBound(mapper,
              SelectWhere(mapper, column + QStringLiteral(" = :TEXT_VALUE")) + QStringLiteral(" order by ")
                  + mapper->IdFieldName(),
              {{QStringLiteral("TEXT_VALUE"), *value}});
}

bool ScsNamedQueryHasRows(TDMSession *session, TPDClass domainClass, const QString &name, const QVariantList &values,
                          const QStringList &names)
{
    // The mapper is needed just for its SQL session; the unique_ptr frees the new query even if
    // opening it throws.
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, domainClass, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, domainClass, query.get(), values, names, name);
    // Right after opening, Eof means that there are no rows; it has to be read before Close.
    const bool rows = !query->Eof();
    query->Close();
    return rows;
}
