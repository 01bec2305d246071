// Statements of the organisation, staff and bank mappers with every outside value bound.
#include "sprstd_bound.h"

#include <core/base/fw_types.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>

#include <memory>

// Builds mapper statements and runs them. SelectWhere makes the text, OpenBound runs it on the
// mapper's own dataset with typed parameters, and ExistsBound and NamedScalar each use a private
// query that is closed before they return. A condition with an "or" needs its own brackets, since
// an "and" may be put before it.
QString SelectWhere(TSQLObjectBase *mapper, const QString &condition)
{
    const QString select = mapper->SelectSQL();
    // The test is on the text alone: the word counts only with a plain space on both sides, and
    // one inside a subquery counts too.
    const bool hasWhere = select.contains(QLatin1String(" where "), Qt::CaseInsensitive);
    return select + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition;
}

void OpenBound(TSQLObjectBase *mapper, const QString &sql, const TBoundValues &values)
{
    TSQLParams params;
    for (const TBoundValue &v : values)
        AddParam(params, v.name, BoundFieldType(v.value), v.value);
    mapper->OpenSQLWithParams(sql, QString(), params);
}

bool ExistsBound(TSQLObjectBase *mapper, const QString &sql, const TBoundValues &values)
{
    TSQLParams params;
    for (const TBoundValue &v : values)
        AddParam(params, v.name, BoundFieldType(v.value), v.value);
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    mapper->OpenSQLWithParams(sql, QString(), params, query.get());
    // Eof straight after opening means that no row came back.
    const bool exists = !query->Eof();
    query->Close();
    return exists;
}

QVariant NamedScalar(TDMSession *session, const QMetaObject *domainClass, const QString &queryName,
                     const QVariant &values, const QVariant &names)
{
    // A query of its own, so that a result the class's mapper is reading stays open.
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, domainClass, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, domainClass, query.get(), values, names, queryName);
    QVariant result;
    // Without a row or a column the result stays an invalid QVariant.
    if (!query->Eof() && query->FieldCount() > 0)
        result = query->FieldValue(0);
    query->Close();
    return result;
}
