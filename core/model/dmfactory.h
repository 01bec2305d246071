// The mapper factory: which mapper class serves which domain class; creates the sessions.
#pragma once

#include "fwarray_cls.h"
#include "fwobject.h"

class TDMSession;

// A singleton per factory class, reached through AccessInstance (0 get, 1 create when
// absent, 2 forget). Its children are the sessions it created.
class TDMObjectFactory : public TFWObject
{
    Q_OBJECT
public:
    // Direct construction fails with "Access class TDMObjectFactory through Instance only".
    Q_INVOKABLE explicit TDMObjectFactory(TFWObject *owner = nullptr);
    ~TDMObjectFactory() override;

    static TDMObjectFactory *AccessInstance(int request);
    static TDMObjectFactory *Instance() { return AccessInstance(1); }

    virtual void Shutdown();
    virtual const QMetaObject *GetDMClass(const QMetaObject *domainClass);
    virtual const QMetaObject *GetSessionClass() const;
    TDMSession *CreateSession();
    void RegisterClasses(const QMetaObject *domainClass, const QMetaObject *mapperClass);

    // The class map itself (domain class name to mapper class).
    TSparseStringCArray &ClassMap() { return m_classMap; }

protected:
    struct InstanceToken
    {
    };
    TDMObjectFactory(InstanceToken, TFWObject *owner);
    // The singleton of a factory class: created by `create` on request 1 when absent.
    static TDMObjectFactory *AccessClassInstance(const QMetaObject *cls, int request,
                                                 TDMObjectFactory *(*create)());
    [[noreturn]] static void ThrowDirectConstruction(const QMetaObject *cls);

private:
    TSparseStringCArray m_classMap;
};

// Binds a domain class to its mapper class.
void RegisterClasses(TDMObjectFactory *factory, const QMetaObject *domainClass, const QMetaObject *mapperClass);
