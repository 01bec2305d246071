// Scalar queries with bound values.
#include "fin_bound.h"

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <memory>

// Binds each value as a parameter typed by BoundFieldType, opens the statement on a separate query
// so that rows the mapper has open are left alone, and reads the first field before closing;
// further rows are ignored.
QVariant BoundScalar(TDMSession *session, const QMetaObject *domainClass, const QString &sql,
                     const TBoundValues &values)
{
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, domainClass, false));
    TSQLParams params;
    for (const TBoundValue &v : values)
        AddParam(params, v.name, BoundFieldType(v.value), v.value);
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    mapper->OpenSQLWithParams(sql, QString(), params, query.get());
    QVariant result;
    if (!query->Eof())
        result = query->FieldValue(0);
    query->Close();
    return result;
}
