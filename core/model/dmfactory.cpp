// The mapper factory.
#include "dmfactory.h"

#include "dmsession.h"
#include <core/base/fw_exceptions.h>

#include <QHash>

namespace {
// Keeps one factory per factory class in a static table and maps domain class names to mapper
// classes. AccessInstance passes a creator to AccessClassInstance, which runs it on the first
// request 1 and records the result; the public constructor only throws. RegisterClasses has to
// fill the map before GetDMObject asks GetDMClass for a mapper class. Sessions made by
// CreateSession become children of the factory, which is how they find it again.
QHash<const QMetaObject *, TDMObjectFactory *> &singletons()
{
    static QHash<const QMetaObject *, TDMObjectFactory *> s;
    return s;
}
} // namespace

TDMObjectFactory::TDMObjectFactory(TFWObject *owner)
    : TFWObject(owner)
{
    ThrowDirectConstruction(&staticMetaObject);
}

TDMObjectFactory::TDMObjectFactory(InstanceToken, TFWObject *owner)
    : TFWObject(owner)
{
}

TDMObjectFactory::~TDMObjectFactory()
{
    auto &s = singletons();
    for (auto it = s.begin(); it != s.end(); ++it) {
        // Only an instance still in the table is shut down here; one dropped by request 2 goes
        // straight to freeing its children. The loop must stop after the erase, which invalidates
        // the iterator.
        if (it.value() == this) {
            Shutdown();
            s.erase(it);
            break;
        }
    }
    FreeChildren();
}

void TDMObjectFactory::ThrowDirectConstruction(const QMetaObject *cls)
{
    throw EFWError(QStringLiteral("Access class %1 through Instance only").arg(QString::fromLatin1(cls->className())));
}

TDMObjectFactory *TDMObjectFactory::AccessClassInstance(const QMetaObject *cls, int request,
                                                        TDMObjectFactory *(*create)())
{
    auto &s = singletons();
    switch (request) {
    case 0:
        return s.value(cls);
    case 1: {
        TDMObjectFactory *f = s.value(cls);
        if (!f) {
            // The creator runs before the insert, so if it throws the table has no entry and the
            // next request tries again.
            f = create();
            s.insert(cls, f);
        }
        return f;
    }
    case 2:
        // Only the table entry goes; the object is not deleted. A later request 1 builds a new
        // instance.
        s.remove(cls);
        return nullptr;
    default:
        throw EFWError(QStringLiteral("Illegal request %1 in AccessInstance").arg(request));
    }
}

TDMObjectFactory *TDMObjectFactory::AccessInstance(int request)
{
    return AccessClassInstance(&staticMetaObject, request,
                               [] { return new TDMObjectFactory(InstanceToken{}, nullptr); });
}

void TDMObjectFactory::Shutdown()
{
    // With the map emptied, mapper classes must be registered again before new mappers can be
    // made. Sessions are disconnected but stay children of the factory.
    m_classMap.Clear();
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto *session = qobject_cast<TDMSession *>(Child(i))) {
            if (session->Connected())
                session->Disconnect();
        }
    }
}

const QMetaObject *TDMObjectFactory::GetDMClass(const QMetaObject *domainClass)
{
    // The lookup uses the exact class name and tries no base class, so a derived domain class
    // needs its own registration.
    return m_classMap.Find(QString::fromLatin1(domainClass->className()));
}

const QMetaObject *TDMObjectFactory::GetSessionClass() const
{
    return &TDMSession::staticMetaObject;
}

TDMSession *TDMObjectFactory::CreateSession()
{
    TFWObject *obj = TFWObject::CreateInstance(GetSessionClass(), this);
    auto *session = qobject_cast<TDMSession *>(obj);
    if (!session) {
        // An override of GetSessionClass may name a class that is no session; the object is freed
        // before the error so that it does not linger as a child.
        delete obj;
        throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".CreateSession: not a session class"));
    }
    return session;
}

void TDMObjectFactory::RegisterClasses(const QMetaObject *domainClass, const QMetaObject *mapperClass)
{
    const QString name = QString::fromLatin1(domainClass->className());
    if (m_classMap.Find(name))
        throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".RegisterClasses: ") + name
                       + QStringLiteral(" already registered!"));
    m_classMap.Put(name, mapperClass);
}

void RegisterClasses(TDMObjectFactory *factory, const QMetaObject *domainClass, const QMetaObject *mapperClass)
{
    factory->RegisterClasses(domainClass, mapperClass);
}
