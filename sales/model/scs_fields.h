// The plain stored properties of the sale model's classes, written once as macros.
#pragma once

#include <core/model/fw.h>

// Plain stored properties: the getter and the setter that stores a changed value.
#define SCS_TEXT(Name, member)                                                                                          \
    QString Name() const { return member; }                                                                            \
    void Set##Name(const QString &v) { SetStringField(member, v); }
#define SCS_FLOAT(Name, member)                                                                                         \
    double Name() const { return member; }                                                                             \
    void Set##Name(double v) { SetFloatField(member, v); }
#define SCS_INT(Name, member)                                                                                           \
    int Name() const { return member; }                                                                                \
    void Set##Name(int v) { SetIntegerField(member, v); }
#define SCS_DATE(Name, member)                                                                                          \
    TDateTime Name() const { return member; }                                                                          \
    void Set##Name(TDateTime v) { SetDateTimeField(member, v); }
#define SCS_ID(Name, member)                                                                                            \
    TObjectID Name() const { return member; }                                                                          \
    void Set##Name(TObjectID v) { SetIDField(member, v); }
// A reference: the id (the loaded object's id when there is one) and the object, loaded on
// first use and owned by the holder; setting the id drops the loaded object.
#define SCS_REF(Name, Type, member) SCS_REFN(Name##ID, Name, Type, member)
// The same with an id property named otherwise (CurrencyId beside Currency).
#define SCS_REFN(IdName, Name, Type, member)                                                                            \
    TObjectID IdName() const;                                                                                          \
    void Set##IdName(TObjectID v);                                                                                     \
    Type *Name();
// The definitions of a reference, in the class's source where the referenced type is complete.
#define SCS_REF_IMPL(Class, Name, Type, member) SCS_REFN_IMPL(Class, Name##ID, Name, Type, member)
#define SCS_REFN_IMPL(Class, IdName, Name, Type, member)                                                                \
    TObjectID Class::IdName() const { return ReferenceID(const_cast<TObjectID &>(member##Id), member); }               \
    void Class::Set##IdName(TObjectID v) { SetReference(member##Id, member, v); }                                      \
    Type *Class::Name() { return GetReference(member, member##Id); }
