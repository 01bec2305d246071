// The accessors of a stored field of a finance domain class.
#pragma once

// The getter, and the setter that stores a changed value through the class's setter helper
// (SetFloatField, SetIDField, ...) and marks the object modified.
#define ZELMAR_FIN_FIELD(Type, Name, member, setter)                                                                  \
    Type Name() const { return member; }                                                                              \
    void Set##Name(Type v) { setter(member, v); }

#include <core/base/fw_types.h>

// The id of a loaded referenced object, else the stored one.
template<class T>
TObjectID FinRefId(const T *object, TObjectID stored)
{
    return object && object->HasID() ? object->GetID() : stored;
}
