// The mapper of a sale-model class in an object's session, as its own mapper class.
#pragma once

#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/base/fw_ids.h>
#include <core/sql/sql_object.h>

template<class Mapper>
Mapper *ScsMapperOf(TDMSession *session, const QMetaObject *domainClass)
{
    return static_cast<Mapper *>(GetDMObject(session, domainClass, false));
}

template<class Mapper>
Mapper *ScsMapperOf(const TPDObject *object)
{
    return ScsMapperOf<Mapper>(object->GetSession(), object->metaObject());
}

// Opens the rows of one sale (column scs_sale_id) on a child table's mapper.
inline void ScsOpenBySale(TSQLObjectBase *mapper, TObjectID saleId)
{
    mapper->OpenSQL(mapper->SelectSQL() + QStringLiteral(" where scs_sale_id=") + IDToStr(saleId), QString());
}

// Opens the rows whose column (the column of the property) equals the text exactly, in the
// order of the ids; a text the column cannot hold opens nothing.
void ScsOpenByExactText(TSQLObject2 *mapper, const QString &property, const QString &column, const QString &text);

// Whether the named query of the domain class's table gives a row, run on a query of its own
// (the mapper's open result stays as it is).
bool ScsNamedQueryHasRows(TDMSession *session, TPDClass domainClass, const QString &name, const QVariantList &values,
                          const QStringList &names);
