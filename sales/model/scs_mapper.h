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
