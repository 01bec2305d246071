// The mapper contract: identity cache, load, save with id allocation, copy.
#include "dmobject.h"

#include "dmfactory.h"
#include "dmsession.h"
#include "fw.h"
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

#include <QMetaProperty>
#include <cmath>

// Moves domain objects between memory and their rows through hooks such as FetchByID, Insert and
// Update, which do nothing here and are left to derived mappers. Load asks the identity cache
// before the row, Save chooses insert or update and drops the cached copy, and FetchNext reads on
// through opened rows. AddToCache stores clones, so later edits to a caller's object do not reach
// the cache. GetDMObject hands out one mapper per domain class and session, while the id counters
// in fwids are shared between mappers.
TDMObject::TDMObject(TDMSession *session)
    : QObject(nullptr)
    , m_session(session)
{
    if (!session)
        throw EFWError(QStringLiteral("TDMObject.Create: no Session assigned!"));
}

TDMObject::~TDMObject()
{
    m_cache.Clear();
}

TDMObject *TDMObject::CreateMapper(const QMetaObject *cls, TDMSession *session)
{
    // Checked here as well as in the constructor, so that the message names the requested class.
    if (!session)
        throw EFWError(QString::fromLatin1(cls->className()) + QStringLiteral(".Create: no Session assigned!"));
    // newInstance returns null when the class has no matching invokable constructor; the failed
    // cast below covers that case too.
    QObject *obj = cls->newInstance(Q_ARG(TDMSession *, session));
    auto *dm = qobject_cast<TDMObject *>(obj);
    if (!dm) {
        delete obj;
        throw EFWError(QString::fromLatin1(cls->className())
                       + QStringLiteral(".Create: class has no invokable (session) constructor"));
    }
    return dm;
}

void TDMObject::SetObjectID(TPDObject *object, TObjectID id)
{
    object->SetID(id);
    object->IDChanged();
}

bool TDMObject::LoadFromCache(TPDObject *object)
{
    auto *copy = static_cast<TPDObject *>(m_cache.Find(object->GetID()));
    if (!copy)
        return false;
    const TDateTime mine = object->ChangeTime();
    const TDateTime cached = copy->ChangeTime();
    // The copy is taken only when it is newer, or when neither side has a time. An object stamped
    // 10:05 keeps its values against a copy of 10:00, yet the result is still true, so Load does
    // not query the row.
    if (mine < cached || (mine.isNull() && cached.isNull()))
        CopyObject(object, copy, object->metaObject());
    return true;
}

void TDMObject::AddToCache(TPDObject *object)
{
    // The stamp goes on the caller's object before it is cloned, so the clone carries the same
    // time and later comparisons have something to compare.
    if (object->ChangeTime().isNull())
        object->SetRowChangeTime(TDateTime::now());
    auto *copy = static_cast<TPDObject *>(m_cache.Find(object->GetID()));
    if (!copy) {
        TPDObject *clone = TPDObject::Create(object->metaObject(), m_session);
        CopyObject(clone, object, object->metaObject());
        clone->SetModified(false);
        m_cache.Put(object->GetID(), clone);
    } else if (copy->ChangeTime() < object->ChangeTime()) {
        CopyObject(copy, object, object->metaObject());
        copy->SetModified(false);
    }
}

void TDMObject::ClearCache()
{
    m_cache.Clear();
    AllCached = false;
}

void TDMObject::Load(TPDObject *object)
{
    object->Loading = true;
    try {
        if (!LoadFromCache(object)) {
            // When everything is cached, a miss already means there is no such row and no query is
            // made. Either kind of miss empties the id, which is how the caller learns that
            // nothing was loaded.
            if (!AllCached && FetchByID(object))
                AddToCache(object);
            else
                object->SetID(TObjectID());
        }
    } catch (...) {
        object->Loading = false;
        object->SetModified(false);
        throw;
    }
    object->Loading = false;
    object->SetModified(false);
}

// Hands out ids from the range NextID up to but not including LastID, and draws a new block when
// it is used up. Suppose the step is 10, the factor 5 and the first draw gives 100. The second
// draw advances the source by 50 and gives 150, so 100, 110, 120, 130 and 140 are issued before
// the next draw.
TObjectID TDMObject::AllocateID()
{
    if (fwids::IdStep() == 0)
        fwids::IdStep() = 1000;
    if (fwids::UseSeparateId() != 0)
        return GetNextID();
    if (fwids::NextID() >= fwids::LastID()) {
        fwids::NextID() = GetNextID();
        int blockStep;
        // Checked before IdStep is changed, so an overflowing product leaves the step as it was.
        if (__builtin_mul_overflow(fwids::IdStep(), fwids::IdBlockFactor, &blockStep))
            fwIdOutOfRange();
        // The step is enlarged only for the second draw. Both the failure path and the normal one
        // divide it back, 50 / 5 = 10, with lround absorbing any floating-point error.
        fwids::IdStep() = blockStep;
        try {
            fwids::LastID() = GetNextID();
        } catch (...) {
            fwids::IdStep() = int(std::lround(double(fwids::IdStep()) / fwids::IdBlockFactor));
            throw;
        }
        fwids::IdStep() = int(std::lround(double(fwids::IdStep()) / fwids::IdBlockFactor));
        // The block must lie in what the second draw advanced the source by: a client that
        // drew between the two draws holds the ids after the first one.
        const TObjectID before = fwids::LastID() - TObjectID::fromInt(blockStep);
        // With the same numbers, another client drawing 110 in between makes the second draw 160.
        // Then before is 110, above our 100, so issuing starts at 120, past the id the other
        // client holds.
        if (fwids::NextID() < before)
            fwids::NextID() = before + TObjectID::fromInt(fwids::IdStep());
    }
    const TObjectID id = fwids::NextID();
    fwids::NextID() = fwids::NextID() + TObjectID::fromInt(fwids::IdStep());
    return id;
}

void TDMObject::Save(TPDObject *object, bool insertWithGivenId)
{
    // No id is allocated on this path; the object must already carry the one to insert.
    if (insertWithGivenId) {
        Insert(object);
    } else if (object->HasID()) {
        Update(object);
    } else {
        SetObjectID(object, AllocateID());
        try {
            Insert(object);
        } catch (...) {
            // The id is taken back after a failed insert; otherwise a second Save would see an id
            // and try to update a row that does not exist.
            SetObjectID(object, TObjectID());
            throw;
        }
    }
    // The cached copy is stale after a write, so the next Load reads the row again. Because the
    // cache now lacks a row that exists, AllCached must be dropped with it.
    m_cache.Remove(object->GetID());
    AllCached = false;
}

void TDMObject::Delete(TPDObject *object)
{
    if (!object->HasID())
        return;
    DeleteRow(object);
    // AllCached can stay as it is: the row is gone, so a miss for this id is the right answer.
    m_cache.Remove(object->GetID());
}

bool TDMObject::FetchNext(TPDObject *object)
{
    object->Loading = true;
    bool read = false;
    try {
        read = FetchRow(object);
    } catch (...) {
        object->Loading = false;
        object->SetModified(false);
        throw;
    }
    object->Loading = false;
    object->SetModified(false);
    // Caching waits until Loading and the modified mark are cleared, and skips rows without an id,
    // since the id is the cache key.
    if (read && CacheOnFetch && object->HasID())
        AddToCache(object);
    return read;
}

void TDMObject::CopyObject(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    target->Copying = true;
    try {
        target->SetID(source->GetID());
        Copy(target, source, typeInfo);
        // Owner and change time are set after Copy, so they replace whatever the property writes
        // did to them.
        target->SetOwnerRaw(source->Owner());
        target->SetChangeTimeRaw(source->ChangeTime());
        // A copy within the session stands for the source's row as the source read it; one
        // into another database keeps what its own row held.
        if (target->Session() == source->Session())
            target->SetStoredChangeTime(source->StoredChangeTime());
    } catch (...) {
        target->Copying = false;
        throw;
    }
    target->Copying = false;
}

void TDMObject::OpenByFilter(const QStringList &names, const QVariantList &values)
{
    InternalCreateByFilterValues(names, values);
}

// Named SQL needs an SQL mapper: the plain mapper has no statements to run.
void TDMObject::OpenNamedSQL(TPDClass, const QVariant &, const QVariant &, const QString &queryName)
{
    throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".OpenNamedSQL: ")
                   + queryName + QStringLiteral(" needs an SQL mapper"));
}

void TDMObject::OpenNamedSQLByPath(TPDClass, const QVariant &, const QVariant &, const QString &path)
{
    throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".OpenNamedSQL: ") + path
                   + QStringLiteral(" needs an SQL mapper"));
}

// Returning false makes Load treat the object as not found and empty its id.
bool TDMObject::FetchByID(TPDObject *)
{
    return false;
}

void TDMObject::Insert(TPDObject *)
{
}

void TDMObject::Update(TPDObject *)
{
}

void TDMObject::DeleteRow(TPDObject *)
{
}

TObjectID TDMObject::GetNextID()
{
    return TObjectID();
}

bool TDMObject::FetchRow(TPDObject *)
{
    return false;
}

void TDMObject::Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    const QMetaObject *meta = typeInfo ? typeInfo : source->metaObject();
    // Qt numbers inherited properties first, so starting at TPDObject's count skips its own
    // properties and those of its bases. Both objects must be of the given class or derived from
    // it, because the same property index is applied to each.
    const int first = TPDObject::staticMetaObject.propertyCount();
    for (int i = first; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isWritable() || !p.isStored())
            continue;
        // Object-valued properties are references or owned parts: not copied as values.
        if (p.metaType().flags() & QMetaType::PointerToQObject)
            continue;
        p.write(target, p.read(source));
    }
}

void TDMObject::CreateByFilterEx(const QString &, const QStringList &)
{
}

void TDMObject::InternalCreateByFilterValues(const QStringList &, const QVariantList &)
{
}

// Looks first by class pointer, then by class name, and only then asks the factory and creates a
// mapper. A find by name is noted under the pointer, so the next call for that class ends at the
// first step.
TDMObject *GetDMObject(TDMSession *session, const QMetaObject *domainClass, bool quiet)
{
    if (QObject *known = session->CachedMapperOf(domainClass))
        return static_cast<TDMObject *>(known);
    const QString key = QString::fromLatin1(domainClass->className());
    if (auto *dm = static_cast<TDMObject *>(session->MapperCache().Find(key))) {
        session->NoteMapperOf(domainClass, dm);
        return dm;
    }
    // The factory is found as the session's parent, so a session created without one cannot make
    // mappers.
    auto *factory = qobject_cast<TDMObjectFactory *>(session->Parent());
    if (!factory)
        throw EFWError(QStringLiteral("Object factory not assigned"));
    const QMetaObject *mapperClass = factory->GetDMClass(domainClass);
    if (!mapperClass) {
        if (quiet)
            return nullptr;
        throw EFWError(QString::fromLatin1(session->metaObject()->className())
                       + QStringLiteral(".GetDMObject: no DMClass assigned for ") + key + QStringLiteral("!"));
    }
    TDMObject *dm = TDMObject::CreateMapper(mapperClass, session);
    session->MapperCache().Put(key, dm);
    session->NoteMapperOf(domainClass, dm);
    return dm;
}

TDMObject *GetDMObjectOf(TDMSession *session, TPDObject *object)
{
    if (!object)
        throw EFWError(QString::fromLatin1(session->metaObject()->className())
                       + QStringLiteral(".GetDMObject: no PDObject assigned!"));
    return GetDMObject(session, object->metaObject(), false);
}

void SetConnected(TDMSession *session, bool value)
{
    if (session->Connected() == value)
        return;
    if (value)
        session->Connect();
    else
        session->Disconnect();
}

// Reads the whole table into the cache, storing the objects read rather than clones. It uses
// FetchRow instead of FetchNext, which could add a clone of its own.
void CacheAll(TDMObject *mapper, const QMetaObject *domainClass)
{
    mapper->ClearCache();
    mapper->OpenAll();
    TPDObject *obj = nullptr;
    try {
        for (;;) {
            obj = TPDObject::Create(domainClass, mapper->Session());
            obj->Loading = true;
            const bool read = mapper->FetchRow(obj);
            obj->Loading = false;
            if (!read)
                break;
            obj->SetModified(false);
            mapper->Cache().Put(obj->GetID(), obj);
            // The cache holds the object from here on; clearing the pointer keeps the error path
            // from deleting it.
            obj = nullptr;
        }
    } catch (...) {
        delete obj;
        throw;
    }
    // This is the spare object made for the read that found no more rows.
    delete obj;
    // Set only after the last row; an error on the way leaves the cache marked incomplete.
    mapper->AllCached = true;
}

QString DMTableName(TDMObject *mapper)
{
    return mapper->TableName();
}

QString DMIdFieldName(TDMObject *mapper)
{
    return mapper->IdFieldName();
}

void NotifyProgress(TDMSession *session, const QString &text, int position, bool &cancel, int percent)
{
    // The callback takes percent before position, the reverse of this function's parameters, and
    // may set the caller's cancel flag.
    if (session && session->OnProgress)
        session->OnProgress(session, text, cancel, percent, position);
}
