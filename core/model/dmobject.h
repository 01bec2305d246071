// The mapper contract: how domain objects are moved between memory and their table.
#pragma once

#include "fwarray_oid.h"
#include <core/base/fw_types.h>

#include <QObject>
#include <QStringList>
#include <QVariant>

class TDMSession;
class TPDObject;
class TSDQuery;

// The interface through which domain objects reach their mapper.
class IDMObject
{
public:
    virtual ~IDMObject() = default;
    virtual void SetObjectID(TPDObject *object, TObjectID id) = 0;
    virtual void Load(TPDObject *object) = 0;
    virtual void Save(TPDObject *object, bool insertWithGivenId) = 0;
    virtual void Delete(TPDObject *object) = 0;
    virtual bool HasRows() = 0;
    virtual bool FetchNext(TPDObject *object) = 0;
    virtual void CopyObject(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) = 0;
    virtual void OpenAll() = 0;
    virtual void OpenWhere(const QString &where) = 0;
    virtual void OpenByFilter(const QStringList &names, const QVariantList &values) = 0;
    virtual int Lock(TPDObject *object) = 0;
    virtual TSDQuery *OpenSQL(const QString &sql, const QString &sourceName) = 0;
    virtual void OpenSQLInto(TSDQuery *dataset, const QString &sql, const QString &sourceName) = 0;
    // Opens the rows of a named SQL query of the domain class's table, or of a template given by
    // its path (the named SQL calls of the SQL layer), read next by FetchNext.
    virtual void OpenNamedSQL(TPDClass domainClass, const QVariant &values, const QVariant &names,
                              const QString &queryName) = 0;
    virtual void OpenNamedSQLByPath(TPDClass domainClass, const QVariant &values, const QVariant &names,
                                    const QString &path) = 0;
};

// The mapper of one domain class in one session, with an identity cache of the objects it
// has read. Created by the session on first use and freed with the session's mapper cache.
// Mapper classes declare Q_OBJECT and `Q_INVOKABLE explicit TdmX(TDMSession *session)`.
class TDMObject : public QObject, public IDMObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDMObject(TDMSession *session);
    ~TDMObject() override;

    // Creates a mapper of a class for a session ("<class>.Create: no Session assigned!").
    static TDMObject *CreateMapper(const QMetaObject *cls, TDMSession *session);

    TDMSession *Session() const { return m_session; }
    bool AllCached = false;
    bool CacheOnFetch = false;
    int ImportConflictMode = 0;

    // IDMObject
    void SetObjectID(TPDObject *object, TObjectID id) override;
    void Load(TPDObject *object) override;
    void Save(TPDObject *object, bool insertWithGivenId) override;
    void Delete(TPDObject *object) override;
    bool HasRows() override { return NotEof(); }
    bool FetchNext(TPDObject *object) override;
    void CopyObject(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;
    void OpenAll() override {}
    void OpenWhere(const QString &) override {}
    void OpenByFilter(const QStringList &names, const QVariantList &values) override;
    int Lock(TPDObject *) override { return 0; }
    TSDQuery *OpenSQL(const QString &, const QString &) override { return nullptr; }
    void OpenSQLInto(TSDQuery *, const QString &, const QString &) override {}
    void OpenNamedSQL(TPDClass, const QVariant &, const QVariant &, const QString &) override;
    void OpenNamedSQLByPath(TPDClass, const QVariant &, const QVariant &, const QString &) override;

    virtual bool FetchByID(TPDObject *object);
    virtual void Insert(TPDObject *object);
    virtual void Update(TPDObject *object);
    virtual void DeleteRow(TPDObject *object);
    virtual TObjectID GetNextID();
    virtual bool NotEof() { return false; }
    virtual bool FetchRow(TPDObject *object);
    // Copies every mapped property; the base copies the writable stored published
    // properties that the domain classes declare below TPDObject.
    virtual void Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo);
    virtual void CreateByFilterEx(const QString &where, const QStringList &list);
    virtual void InternalCreateByFilterValues(const QStringList &names, const QVariantList &values);
    virtual void Commit() { ClearCache(); }
    virtual void Rollback() { ClearCache(); }
    virtual void ClearCache();
    virtual QString TableName() const { return QString(); }
    virtual QString IdFieldName() const { return QStringLiteral("ID"); }
    virtual void PrepareReferences() {}

    // The identity cache.
    bool LoadFromCache(TPDObject *object);
    void AddToCache(TPDObject *object);
    void RemoveFromCache(TObjectID id) { m_cache.Remove(id); }
    TSparseOIDArray &Cache() { return m_cache; }

protected:
    // The id for an insert: in blocks from the shared source, or one by one.
    TObjectID AllocateID();

private:
    TDMSession *m_session;
    TSparseOIDArray m_cache;
};

TDMObject *GetDMObject(TDMSession *session, const QMetaObject *domainClass, bool quiet);
TDMObject *GetDMObjectOf(TDMSession *session, TPDObject *object);
void SetConnected(TDMSession *session, bool value);
void CacheAll(TDMObject *mapper, const QMetaObject *domainClass);
QString DMTableName(TDMObject *mapper);
QString DMIdFieldName(TDMObject *mapper);
void NotifyProgress(TDMSession *session, const QString &text, int position, bool &cancel, int percent);
