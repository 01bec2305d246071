// The SQL mapper factory and the factories of the sessions per database kind.
#pragma once

#include <core/model/dmfactory.h>

// The one registry in which every module binds its domain classes to SQL mapper classes.
class TSQLObjectFactory : public TDMObjectFactory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLObjectFactory(TFWObject *owner = nullptr);
    static TDMObjectFactory *AccessInstance(int request);
    static TSQLObjectFactory *Instance() { return static_cast<TSQLObjectFactory *>(AccessInstance(1)); }
    const QMetaObject *GetSessionClass() const override;

protected:
    TSQLObjectFactory(InstanceToken t, TFWObject *owner) : TDMObjectFactory(t, owner) {}
};

// Factory of the sessions over Qt SQL: its own registry, then the SQL factory's.
class TSDObjectFactory : public TDMObjectFactory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDObjectFactory(TFWObject *owner = nullptr);
    static TDMObjectFactory *AccessInstance(int request);
    static TSDObjectFactory *Instance() { return static_cast<TSDObjectFactory *>(AccessInstance(1)); }
    const QMetaObject *GetSessionClass() const override;
    const QMetaObject *GetDMClass(const QMetaObject *domainClass) override;

protected:
    TSDObjectFactory(InstanceToken t, TFWObject *owner) : TDMObjectFactory(t, owner) {}
    // Own registry, then the SQL factory's, then the Qt SQL factory's lookup.
    const QMetaObject *kindLookup(const QMetaObject *domainClass);
};

class TSDIBObjectFactory : public TSDObjectFactory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDIBObjectFactory(TFWObject *owner = nullptr);
    static TDMObjectFactory *AccessInstance(int request);
    static TSDIBObjectFactory *Instance() { return static_cast<TSDIBObjectFactory *>(AccessInstance(1)); }
    const QMetaObject *GetSessionClass() const override;
    const QMetaObject *GetDMClass(const QMetaObject *domainClass) override { return kindLookup(domainClass); }

private:
    TSDIBObjectFactory(InstanceToken t, TFWObject *owner) : TSDObjectFactory(t, owner) {}
};

class TSDOraObjectFactory : public TSDObjectFactory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDOraObjectFactory(TFWObject *owner = nullptr);
    static TDMObjectFactory *AccessInstance(int request);
    static TSDOraObjectFactory *Instance() { return static_cast<TSDOraObjectFactory *>(AccessInstance(1)); }
    const QMetaObject *GetSessionClass() const override;
    const QMetaObject *GetDMClass(const QMetaObject *domainClass) override { return kindLookup(domainClass); }

private:
    TSDOraObjectFactory(InstanceToken t, TFWObject *owner) : TSDObjectFactory(t, owner) {}
};

class TSDMSObjectFactory : public TSDObjectFactory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSDMSObjectFactory(TFWObject *owner = nullptr);
    static TDMObjectFactory *AccessInstance(int request);
    static TSDMSObjectFactory *Instance() { return static_cast<TSDMSObjectFactory *>(AccessInstance(1)); }
    const QMetaObject *GetSessionClass() const override;
    const QMetaObject *GetDMClass(const QMetaObject *domainClass) override { return kindLookup(domainClass); }

private:
    TSDMSObjectFactory(InstanceToken t, TFWObject *owner) : TSDObjectFactory(t, owner) {}
};

// Registers a domain class once in the domain-class registry and, when a mapper class is
// given, binds it once in the SQL factory.
void RegisterClassOnce(TPDClass cls, const QString &caption, const QMetaObject *mapperClass);

// Frees the singletons of every SQL factory (program end, tests).
void FreeSQLFactories();
