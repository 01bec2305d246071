// The mapper of a sale-model class in an object's session, as its own mapper class.
#pragma once

#include <core/model/dmobject.h>
#include <core/model/fw.h>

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
