// The SQL mapper factory and the session factories per database kind.
#include "sql_factory.h"

#include "sd_kinds.h"
#include "sd_session.h"
#include "sql_session.h"

#include <core/model/fw_registry.h>

// Supplies the object factories that tell which mapper class serves a domain class and which
// session class goes with a database kind. Modules bind mappers through RegisterClassOnce into the
// one SQL factory, and the Qt SQL factories fall back on that registry when their own has no
// entry. Each factory is reached through AccessInstance, whose lambda builds it with the
// InstanceToken constructor. FreeSQLFactories ends their life, so pointers from Instance() must
// not be kept beyond it.
TSQLObjectFactory::TSQLObjectFactory(TFWObject *owner)
    : TDMObjectFactory(InstanceToken{}, owner)
{
    ThrowDirectConstruction(&staticMetaObject);
}

TDMObjectFactory *TSQLObjectFactory::AccessInstance(int request)
{
    return AccessClassInstance(&staticMetaObject, request,
                               []() -> TDMObjectFactory * { return new TSQLObjectFactory(InstanceToken{}, nullptr); });
}

const QMetaObject *TSQLObjectFactory::GetSessionClass() const
{
    return &TSQLSession::staticMetaObject;
}

TSDObjectFactory::TSDObjectFactory(TFWObject *owner)
    : TDMObjectFactory(InstanceToken{}, owner)
{
    ThrowDirectConstruction(&staticMetaObject);
}

TDMObjectFactory *TSDObjectFactory::AccessInstance(int request)
{
    return AccessClassInstance(&staticMetaObject, request,
                               []() -> TDMObjectFactory * { return new TSDObjectFactory(InstanceToken{}, nullptr); });
}

const QMetaObject *TSDObjectFactory::GetSessionClass() const
{
    return &TSDSession::staticMetaObject;
}

const QMetaObject *TSDObjectFactory::GetDMClass(const QMetaObject *domainClass)
{
    // The qualified call asks only this factory's own registry, so a mapper bound here wins over
    // one bound in the SQL factory.
    if (const QMetaObject *m = TDMObjectFactory::GetDMClass(domainClass))
        return m;
    return TSQLObjectFactory::Instance()->GetDMClass(domainClass);
}

// Takes the first hit of three lookups. A class bound in both the SQL factory and the Qt SQL
// factory therefore gets the SQL factory's mapper here, while TSDObjectFactory::GetDMClass would
// return the other.
const QMetaObject *TSDObjectFactory::kindLookup(const QMetaObject *domainClass)
{
    // Must stay qualified: the kind factories override GetDMClass to call kindLookup, so a virtual
    // call would recurse without end.
    if (const QMetaObject *m = TDMObjectFactory::GetDMClass(domainClass))
        return m;
    if (const QMetaObject *m = TSQLObjectFactory::Instance()->GetDMClass(domainClass))
        return m;
    return TSDObjectFactory::Instance()->GetDMClass(domainClass);
}

// Within the expansion staticMetaObject is that of the named Factory, which keeps the instances of
// the kinds apart. The lambda sits in a member function because the token constructor is private.
#define ZELMAR_KIND_FACTORY(Factory, Session)                                                                   \
    Factory::Factory(TFWObject *owner)                                                                         \
        : TSDObjectFactory(InstanceToken{}, owner)                                                             \
    {                                                                                                          \
        ThrowDirectConstruction(&staticMetaObject);                                                            \
    }                                                                                                          \
    TDMObjectFactory *Factory::AccessInstance(int request)                                                     \
    {                                                                                                          \
        return AccessClassInstance(&staticMetaObject, request,                                                 \
                                   []() -> TDMObjectFactory * { return new Factory(InstanceToken{}, nullptr); }); \
    }                                                                                                          \
    const QMetaObject *Factory::GetSessionClass() const                                                        \
    {                                                                                                          \
        return &Session::staticMetaObject;                                                                     \
    }

ZELMAR_KIND_FACTORY(TSDIBObjectFactory, TSDIBSession)
ZELMAR_KIND_FACTORY(TSDOraObjectFactory, TSDOraSession)
ZELMAR_KIND_FACTORY(TSDMSObjectFactory, TSDMSSession)

void FreeSQLFactories()
{
    // The kind factories go before the two factories their lookups call.
    delete TSDIBObjectFactory::AccessInstance(0);
    delete TSDOraObjectFactory::AccessInstance(0);
    delete TSDMSObjectFactory::AccessInstance(0);
    delete TSDObjectFactory::AccessInstance(0);
    delete TSQLObjectFactory::AccessInstance(0);
}

void RegisterClassOnce(TPDClass cls, const QString &caption, const QMetaObject *mapperClass)
{
    RegisterPDClassOnce(cls, caption);
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    // The first binding stays: a later call with another mapper changes nothing. A null mapper
    // leaves the class registered but unbound.
    if (mapperClass && !factory->GetDMClass(cls))
        factory->RegisterClasses(cls, mapperClass);
}
