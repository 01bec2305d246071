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

// The definitions of a reference property of a class: the id getter, which reports the loaded
// object's id, the id setter, which drops the loaded object, and the object read on first use.
#define ZELMAR_FIN_REFERENCE(Class, Name, Type, idMember, objectMember)                                             \
    TObjectID Class::Name##Id() { return ReferenceID(idMember, objectMember); }                                      \
    void Class::Set##Name##Id(TObjectID v) { SetReference(idMember, objectMember, v); }                             \
    Type *Class::Name() { return GetReference(objectMember, idMember); }
