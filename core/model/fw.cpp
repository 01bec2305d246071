// The persistent domain object.
#include "fw.h"

#include "dmobject.h"
#include "dmsession.h"
#include <core/base/fw_exceptions.h>
#include "fw_list.h"
#include "fw_registry.h"

#include <QMetaClassInfo>
#include <QMutex>
#include <QPointer>
#include <QMetaProperty>
#include <QRegularExpression>

#include <utility>
#include <QSet>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace {
struct Counting
{
    bool on = false;
    QSet<const TPDObject *> live;
};

Counting &counting()
{
    static Counting c;
    return c;
}

TDMSession *findSession(TFWObject *start)
{
    for (TFWObject *p = start; p; p = p->Parent()) {
        if (auto *s = qobject_cast<TDMSession *>(p))
            return s;
        // A list keeps the session it was made in, also when it is taken out of the tree.
        if (auto *list = qobject_cast<TPDList *>(p))
            return list->Session();
    }
    return nullptr;
}

// The OnKodApplied hooks of the objects that made one.
struct KodHooks
{
    QMutex mutex;
    std::unordered_map<const TPDObject *, TFWHook<void()>> hooks;
};

// Never freed: objects that outlive the statics at exit may still let go of their hook.
KodHooks &kodHooks()
{
    static KodHooks *k = new KodHooks;
    return *k;
}

// The stored change times of the objects whose own change time has moved on since their row
// was read or written (a modified object between its first change and its save): few at a
// time, so they live here rather than in every object.
struct StoredTimes
{
    QMutex mutex;
    std::unordered_map<const TPDObject *, TDateTime> times;
};

// Never freed, as the hooks above.
StoredTimes &storedTimes()
{
    static StoredTimes *t = new StoredTimes;
    return *t;
}

// The class info of the class itself (not inherited), or null.
const char *ownClassInfo(const QMetaObject *cls, const char *name)
{
    for (int i = cls->classInfoOffset(); i < cls->classInfoCount(); ++i) {
        if (qstrcmp(cls->classInfo(i).name(), name) == 0)
            return cls->classInfo(i).value();
    }
    return nullptr;
}

// The nearest class info up the class chain, or null.
const char *inheritedClassInfo(const QMetaObject *cls, const char *name)
{
    const int i = cls->indexOfClassInfo(name);
    return i >= 0 ? cls->classInfo(i).value() : nullptr;
}

bool isNumberType(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
// The common step of the setters: an equal value changes nothing; in key mode the value is
// first offered as a typed key; otherwise it is stored and the object marked modified.
template<typename T, typename Offer, typename Mark>
bool storeField(T &field, const T &value, Offer offer, Mark mark)
{
    if (field == value)
        return false;
    if (offer())
        return true;
    field = value;
    mark();
    return true;
}

// The one copy of an owner text for the whole process (none for an empty text). Entries are
// never removed, so that the pointers objects hold stay valid; the texts are user names.
const QString *sharedOwnerText(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    // Rows read one after another mostly carry the same owner.
    thread_local const QString *last = nullptr;
    if (last && *last == text)
        return last;
    struct Hash
    {
        size_t operator()(const QString &s) const noexcept { return qHash(s); }
    };
    // Never freed, as objects that outlive the statics at exit may still hold their owner.
    static QMutex *mutex = new QMutex;
    static auto *texts = new std::unordered_set<QString, Hash>;
    const QMutexLocker lock(mutex);
    last = &*texts->insert(text).first;
    return last;
}

} // namespace

void TPDObject::SetOwnerRaw(const QString &value)
{
    m_owner = sharedOwnerText(value);
}

double fwRoundTo(int digits, double value)
{
    if (value == 0)
        return 0;
    // Powers of ten from a table: std::pow costs a floating-point environment save and
    // restore per call, and every float setter rounds twice.
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                        1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const double d = digits >= 0 && digits <= 18 ? powers[digits] : std::pow(10.0, digits);
    const double x = std::fabs(value) * d;
    const double whole = std::floor(x);
    // Ten times the fraction held as an exact decimal with four places.
    const qint64 tenthsScaled = qint64(std::llround((x - whole) * 10.0 * 10000.0));
    const double result = (tenthsScaled >= 50000 ? whole + 1 : whole) / d;
    return value < 0 ? -result : result;
}

bool fwVariantEquals(const QVariant &a, const QVariant &b)
{
    if (isNumberType(a) && isNumberType(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

TObjectID PDObjectID(const TPDObject *object, TObjectID fallback)
{
    return object ? object->GetID() : fallback;
}

// Every object read from a table carries these bytes: the flags fill one word (see the
// header), the owner is one pointer, the session and its mapper are found up the owner chain,
// and the rarely set hooks live outside (the change hook with the children), so that a
// persistent object stays within nine words on 64-bit builds.
static_assert(sizeof(void *) != 8 || sizeof(TPDObject) <= 72, "TPDObject grew");

TPDObject::TPDObject(TFWObject *owner)
    : TFWObject(owner)
{
    if (counting().on)
        countInstance(true);
    // An item made with its list as owner joined the list before it was a domain object;
    // the list is told again so that it can hook the item.
    if (auto *list = qobject_cast<TPDList *>(owner))
        list->ChildAdded(this);
    FireStateChange(StateCreated);
}

TPDObject::~TPDObject()
{
    if (counting().on)
        countInstance(false);
    if (m_storedTimeKept)
        dropStoredChangeTime();
    if (m_kodHookMade) {
        KodHooks &k = kodHooks();
        // The function goes outside the lock: what it captured may be objects with hooks.
        TFWHook<void()> hook;
        {
            const QMutexLocker lock(&k.mutex);
            const auto it = k.hooks.find(this);
            hook = std::move(it->second);
            k.hooks.erase(it);
        }
    }
}

TFWHook<void()> &TPDObject::OnKodApplied()
{
    KodHooks &k = kodHooks();
    const QMutexLocker lock(&k.mutex);
    m_kodHookMade = true;
    // The nodes of the map stay where they are, so the reference outlives the lock.
    return k.hooks[this];
}

TDMSession *TPDObject::Session() const
{
    return findSession(Parent());
}

void TPDObject::countInstance(bool add)
{
    if (add)
        counting().live.insert(this);
    else
        counting().live.remove(this);
}

void TPDObject::SetInstanceCounting(bool on)
{
    if (counting().on == on)
        return;
    counting().on = on;
    counting().live.clear();
}

bool TPDObject::InstanceCounting()
{
    return counting().on;
}

int TPDObject::InstanceTotal()
{
    return int(counting().live.size());
}

QStringList TPDObject::InstanceCounts()
{
    // Counted by the dynamic class at the time of reading, so that a class is listed under
    // its own name and vanishes when its count reaches 0.
    QMap<QString, int> counts;
    for (const TPDObject *obj : std::as_const(counting().live))
        ++counts[QString::fromLatin1(obj->metaObject()->className())];
    QStringList lines;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        lines << it.key() + QLatin1Char('=') + QString::number(it.value());
    return lines;
}

TPDObject *TPDObject::Create(TPDClass cls, TFWObject *owner)
{
    TFWObject *obj = TFWObject::CreateInstance(cls, owner);
    auto *pd = qobject_cast<TPDObject *>(obj);
    if (!pd) {
        delete obj;
        throw EFWError(QString::fromLatin1(cls->className()) + QStringLiteral(".Create: not a domain class"));
    }
    return pd;
}

TPDObject *TPDObject::CreateById(TPDClass cls, TFWObject *owner, TObjectID id)
{
    TPDObject *obj = Create(cls, owner);
    try {
        obj->Load(id);
    } catch (...) {
        delete obj;
        throw;
    }
    if (!obj->HasID() && !id.isNull()) {
        delete obj;
        throw EFWError(QString::fromLatin1(cls->className()) + QStringLiteral(".CreateById(") + IDToStr(id)
                       + QStringLiteral(") object not found"));
    }
    return obj;
}

TPDObject *TPDObject::CreateByKodValue(TPDClass cls, TFWObject *owner, const QVariant &key)
{
    TPDObject *obj = Create(cls, owner);
    try {
        obj->LoadByKodValue(key);
    } catch (...) {
        delete obj;
        throw;
    }
    return obj;
}

TPDObject *TPDObject::CreateByFilter(TPDClass cls, TFWObject *owner, const QStringList &names,
                                     const QVariantList &values)
{
    TPDObject *obj = Create(cls, owner);
    try {
        obj->LoadByFilter(names, values);
    } catch (...) {
        delete obj;
        throw;
    }
    return obj;
}

void TPDObject::SetModified(bool value)
{
    if (Loading)
        return;
    TFWObject::SetModified(value);
    if (!value) {
        // The change being settled keeps the time it was due.
        if (m_stampDue)
            stampChangeTime();
        return;
    }
    m_stampDue = true;
    if (!m_ownerGiven && (!m_owner || !KeepOwner()))
        m_owner = sharedOwnerText(GetSession()->UserName);
    FireStateChange(StateModified);
}

void TPDObject::SetOwner(const QString &value)
{
    const bool was = m_ownerGiven;
    m_ownerGiven = true;
    try {
        storeField(m_owner, sharedOwnerText(value), [] { return false; }, [this] { SetModified(true); });
    } catch (...) {
        m_ownerGiven = was;
        throw;
    }
    m_ownerGiven = was;
}

void TPDObject::stampChangeTime() const
{
    keepStoredChangeTime();
    m_changeTime = TDateTime::now();
    m_stampDue = false;
}

void TPDObject::SetChangeTime(TDateTime value)
{
    if (value != m_changeTime)
        keepStoredChangeTime();
    SetDateTimeField(m_changeTime, value);
}

void TPDObject::keepStoredChangeTimeAside() const
{
    // An object that was never stored, or whose row gave no change time, has none to keep.
    if (m_id.isNull() || m_changeTime.isNull()) {
        m_storedTimeUnknown = true;
        return;
    }
    StoredTimes &t = storedTimes();
    const QMutexLocker lock(&t.mutex);
    t.times[this] = m_changeTime;
    m_storedTimeKept = true;
}

void TPDObject::dropStoredChangeTime() const
{
    if (m_storedTimeKept) {
        StoredTimes &t = storedTimes();
        const QMutexLocker lock(&t.mutex);
        t.times.erase(this);
    }
    m_storedTimeKept = false;
    m_storedTimeUnknown = false;
}

TDateTime TPDObject::StoredChangeTime() const
{
    if (m_storedTimeUnknown)
        return TDateTime();
    if (!m_storedTimeKept)
        return m_changeTime;
    StoredTimes &t = storedTimes();
    const QMutexLocker lock(&t.mutex);
    const auto it = t.times.find(this);
    return it == t.times.end() ? TDateTime() : it->second;
}

void TPDObject::SetStoredChangeTime(TDateTime value)
{
    // A change time not yet stamped is still the stored one.
    if (value == m_changeTime) {
        dropStoredChangeTime();
        return;
    }
    if (value.isNull()) {
        dropStoredChangeTime();
        m_storedTimeUnknown = true;
        return;
    }
    StoredTimes &t = storedTimes();
    const QMutexLocker lock(&t.mutex);
    t.times[this] = value;
    m_storedTimeKept = true;
    m_storedTimeUnknown = false;
}

void TPDObject::FireStateChange(int code)
{
    if (OnStateChange)
        OnStateChange(this, this, code);
}

TDMSession *TPDObject::GetSession() const
{
    TDMSession *session = Session();
    if (!session)
        throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Session is nil"));
    return session;
}

IDMObject *TPDObject::GetDMObject()
{
    return ::GetDMObject(GetSession(), metaObject(), true);
}

IDMObject *TPDObject::RequireDMObject()
{
    return ::GetDMObject(GetSession(), metaObject(), false);
}

QVariant TPDObject::GetKodValue() const
{
    return IDToStr(GetID());
}

void TPDObject::AssignKod(const QVariant &)
{
}

void TPDObject::IDChanged()
{
}

bool TPDObject::GetPropertyCaption(const QString &name, QString &caption) const
{
    if (name.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) {
        caption = QStringLiteral("Владелец");
        return true;
    }
    if (name.compare(QLatin1String("ChangeTime"), Qt::CaseInsensitive) == 0) {
        caption = QStringLiteral("Время изменения");
        return true;
    }
    return false;
}

QString TPDObject::GetRevision(const QMetaObject *cls)
{
    QList<const QMetaObject *> chain;
    for (const QMetaObject *m = cls; m; m = m->superClass())
        chain.prepend(m);
    QString text;
    for (const QMetaObject *m : std::as_const(chain)) {
        if (const char *rev = ownClassInfo(m, "Revision"))
            text += QString::fromUtf8(rev);
    }
    return text;
}

QString TPDObject::GetRevisionNumber(const QMetaObject *cls)
{
    QString text = GetRevision(cls);
    static const QRegularExpression revision(QStringLiteral("revision:"),
                                             QRegularExpression::CaseInsensitiveOption);
    text.remove(revision);
    text.remove(QLatin1Char('$'));
    return text;
}

QString TPDObject::GetClassCaption(const QMetaObject *cls)
{
    if (const char *c = inheritedClassInfo(cls, "ClassCaption"))
        return QString::fromUtf8(c);
    return QString::fromLatin1(cls->className());
}

QString TPDObject::GetListCaption(const QMetaObject *cls)
{
    if (const char *c = inheritedClassInfo(cls, "ListCaption"))
        return QString::fromUtf8(c);
    return QString();
}

int TPDObject::GetExchangeCode(const QMetaObject *cls)
{
    if (const char *c = inheritedClassInfo(cls, "ExchangeCode"))
        return QByteArray(c).toInt();
    return 0;
}

TPDObject *TPDObject::Clone()
{
    IDMObject *dm = RequireDMObject();
    TPDObject *copy = Create(metaObject(), GetSession());
    try {
        dm->CopyObject(copy, this, metaObject());
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

void TPDObject::Load(TObjectID id)
{
    IDMObject *dm = GetDMObject();
    if (!dm)
        throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Load: no IDMObject assigned!"));
    if (!id.isNull()) {
        if (id != m_id)
            SetRowChangeTime(TDateTime());
        m_id = id;
        dm->Load(this);
    } else {
        Clear();
    }
    SetModified(false);
}

bool TPDObject::LoadByKodValue(const QVariant &key)
{
    if (fwVariantEquals(key, GetKodValue()))
        return true;
    // The key is the id: a key that names no stored row leaves the object as it was (loading
    // a missing id would empty it and carry id 0 into the holder).
    const TObjectID id = StrToID(key.toString());
    if (id.isNull())
        return false;
    std::unique_ptr<TPDObject> probe(Create(metaObject(), GetSession()));
    probe->Load(id);
    if (!probe->HasID())
        return false;
    probe.reset();
    Load(id);
    return fwVariantEquals(GetKodValue(), key);
}

bool TPDObject::LoadByFilter(const QStringList &names, const QVariantList &values)
{
    IDMObject *dm = RequireDMObject();
    dm->OpenByFilter(names, values);
    return dm->FetchNext(this);
}

// Makes an object whose first save did not hold new again: no id, modified.
static void forgetFirstSave(TPDObject *object)
{
    if (!object || !object->HasID())
        return;
    if (auto *mapper = dynamic_cast<TDMObject *>(object->GetDMObject()))
        mapper->RemoveFromCache(object->GetID());
    if (IDMObject *dm = object->GetDMObject())
        dm->SetObjectID(object, TObjectID());
    object->SetModified(true);
}

void TPDObject::Save()
{
    IDMObject *dm = GetDMObject();
    if (!dm)
        throw EFWError(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Save: no IDMObject assigned!"));
    if (!GetModified())
        return;
    Saving = true;
    // A stored object saves its owned children in child-list order, then its row. A new one
    // saves its owned objects first (its row may refer to them), then its row, which draws its
    // id, and only then its owned lists: their items (a document's lines) refer to the owner
    // by that id. When a list fails, the owner and the items that got their first id here go
    // back to having none, so that saving again after the rollback inserts them again.
    const bool isNew = !HasID();
    QList<QPointer<TPDObject>> firstSaved;
    try {
        // The child list may change while saving.
        for (int i = 0; i < ChildCount(); ++i) {
            TFWObject *child = Child(i);
            if (auto *obj = qobject_cast<TPDObject *>(child))
                obj->Save();
            else if (auto *list = qobject_cast<TPDList *>(child); list && !isNew)
                list->SaveAll();
        }
        dm->Save(this, false);
    } catch (...) {
        Saving = false;
        throw;
    }
    if (isNew) {
        try {
            for (int i = 0; i < ChildCount(); ++i) {
                auto *list = qobject_cast<TPDList *>(Child(i));
                if (!list)
                    continue;
                for (int k = 0; k < list->ChildCount(); ++k) {
                    if (auto *item = qobject_cast<TPDObject *>(list->Child(k)); item && !item->HasID())
                        firstSaved.append(item);
                }
                list->SaveAll();
            }
        } catch (...) {
            for (const QPointer<TPDObject> &item : std::as_const(firstSaved))
                forgetFirstSave(item.data());
            forgetFirstSave(this);
            Saving = false;
            throw;
        }
    }
    SetModified(false);
    Saving = false;
}

void TPDObject::SaveKeepModified()
{
    const bool was = Modified();
    Save();
    SetModified(was);
}

void TPDObject::Delete()
{
    FireStateChange(StateDeleted);
    if (HasID())
        RequireDMObject()->Delete(this);
}

int TPDObject::Lock()
{
    if (!HasID())
        return 0;
    return RequireDMObject()->Lock(this);
}

TLockTexts &LockTexts()
{
    static TLockTexts texts;
    return texts;
}

QString LockStateText(int state)
{
    const TLockTexts &texts = LockTexts();
    switch (state) {
    case 1:
        return texts.Locked;
    case 2:
        return texts.Deleted;
    case 3:
        return texts.Modified;
    default:
        return QString();
    }
}

void CheckLockState(int state)
{
    const QString text = LockStateText(state);
    if (!text.isEmpty())
        throw EFWError(text);
}

void TPDObject::Assign(TPDObject *source)
{
    AssignTyped(source, source ? source->metaObject() : metaObject());
}

void TPDObject::AssignTyped(TPDObject *source, const QMetaObject *typeInfo)
{
    if (!source)
        return;
    const TObjectID own = m_id;
    const TDateTime stored = StoredChangeTime();
    RequireDMObject()->CopyObject(this, source, typeInfo);
    m_id = own;
    // The values of another row: this object still stands for its own row as it read it.
    if (source->GetID() != own)
        SetStoredChangeTime(stored);
}

namespace {
// A single key value that cannot find a row: empty, or the text "0".
bool isEmptyKey(const QVariant &key)
{
    if (key.metaType().id() == QMetaType::QVariantList)
        return false;
    const QString text = key.toString();
    return !key.isValid() || key.isNull() || text.isEmpty() || text == QLatin1String("0");
}

// A key of several values (an array) as one text, its values joined by ";".
QString keyText(const QVariant &key)
{
    if (key.metaType().id() != QMetaType::QVariantList)
        return key.toString();
    QStringList parts;
    for (const QVariant &v : key.toList())
        parts << v.toString();
    return parts.join(QLatin1Char(';'));
}

void trace(const QString &line)
{
    if (CopyFromTrace())
        CopyFromTrace()(line);
}

struct ImportingGuard
{
    explicit ImportingGuard(TPDObject *o) : object(o), was(o->Importing) { object->Importing = true; }
    ~ImportingGuard() { object->Importing = was; }
    TPDObject *object;
    bool was;
};

// The target rows that the items copied into one list stand for, noted while AssignNested
// refills that list (a row found by key or id keeps standing even when the item is stored as
// a new row). Refills nest through the items' own lists; the innermost is first.
struct NestedMatches
{
    const TFWObject *list;
    QSet<qint64> ids;
    NestedMatches *outer;
};

NestedMatches *&nestedMatches()
{
    static NestedMatches *innermost = nullptr;
    return innermost;
}

void noteMatch(const TPDObject *item, TObjectID id)
{
    for (NestedMatches *m = nestedMatches(); m; m = m->outer) {
        if (m->list == item->Parent()) {
            m->ids.insert(id.raw);
            return;
        }
    }
}

class NestedMatchScope
{
public:
    explicit NestedMatchScope(const TFWObject *list) : m_matches{list, {}, nestedMatches()} { nestedMatches() = &m_matches; }
    ~NestedMatchScope() { nestedMatches() = m_matches.outer; }
    NestedMatchScope(const NestedMatchScope &) = delete;
    NestedMatchScope &operator=(const NestedMatchScope &) = delete;
    const QSet<qint64> &ids() const { return m_matches.ids; }

private:
    NestedMatches m_matches;
};

// Refills an owned list from the source's list by key. Every own item is reported deleted;
// the items that no source item stands for (by id, or as the row a source item found) stay
// pending deletion in the list, so that the caller's save deletes their rows.
void refillList(TPDList *own, TPDList *source, bool asNew)
{
    TPDObject *first = own->Count() > 0 ? own->Item(0) : nullptr;
    own->DeleteAll();
    // The removed items (those just reported and those removed before) are taken aside while
    // the list's Assign frees everything it holds.
    TFWObject *holder = first ? first->Parent() : nullptr;
    TFWObject aside(own->Session());
    QList<TPDObject *> previous;
    while (holder && holder->ChildCount() > 0) {
        TFWObject *child = holder->Child(0);
        child->SetParent(&aside);
        if (auto *item = qobject_cast<TPDObject *>(child))
            previous << item;
    }
    NestedMatchScope scope(own);
    try {
        own->Assign(source, true, asNew);
    } catch (...) {
        for (TPDObject *item : std::as_const(previous))
            item->SetParent(holder);
        throw;
    }
    QSet<qint64> standing = scope.ids();
    for (int i = 0; i < own->Count(); ++i)
        standing.insert(own->Item(i)->GetID().raw);
    for (TPDObject *item : std::as_const(previous)) {
        if (item->HasID() && !standing.contains(item->GetID().raw)) {
            standing.insert(item->GetID().raw);
            item->SetParent(holder);
        } else {
            delete item;
        }
    }
}
} // namespace

TImportConflictHandler &ImportConflictHandler()
{
    static TImportConflictHandler handler;
    return handler;
}

TImportMatcher &ImportMatcher()
{
    static TImportMatcher matcher;
    return matcher;
}

TCopyTraceProc &CopyFromTrace()
{
    static TCopyTraceProc proc;
    return proc;
}

void TPDObject::CopyFrom(TPDObject *source, bool byKey, bool asNew)
{
    if (!source)
        return;
    CopyFromEx(source, source->metaObject(), asNew, false, byKey);
}

void TPDObject::CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists, bool byKey)
{
    if (!source)
        return;
    if (!typeInfo)
        typeInfo = source->metaObject();
    ImportingGuard guard(this);
    IDMObject *dm = RequireDMObject();
    if (!byKey) {
        if (source->HasID())
            Load(source->GetID());
        dm->CopyObject(this, source, typeInfo);
        return;
    }
    if (!source->HasID()) {
        dm->CopyObject(this, source, typeInfo);
        return;
    }
    const QString sourceClass = QString::fromLatin1(source->metaObject()->className());
    const QVariant key = source->GetKodValue();
    bool foundByKey = false;
    if (!isEmptyKey(key)) {
        trace(sourceClass + QStringLiteral("_LoadByKodValue_") + keyText(key));
        foundByKey = LoadByKodValue(key);
        if (!foundByKey)
            trace(sourceClass + QStringLiteral("_not Loaded"));
    }
    if (!foundByKey) {
        // Classes that keep the base key looked the id up already.
        const QVariant own = GetKodValue();
        const bool ownKeyIsId = own.metaType().id() != QMetaType::QVariantList && own.toString() == IDToStr(GetID());
        if (!ownKeyIsId)
            Load(source->GetID());
    }
    if (HasID()) {
        noteMatch(this, GetID());
        auto *mapper = dynamic_cast<TDMObject *>(dm);
        int mode = mapper ? mapper->ImportConflictMode : 0;
        if (mode == 0 && ImportConflictHandler()) {
            bool remember = false;
            mode = ImportConflictHandler()(this, source, remember);
            if (remember && mapper)
                mapper->ImportConflictMode = mode;
        }
        if (mode == 3) {
            TPDObject *fresh = Create(metaObject(), GetSession());
            try {
                dm->Save(fresh, false);
            } catch (...) {
                delete fresh;
                throw;
            }
            dm->SetObjectID(this, fresh->GetID());
            delete fresh;
        }
        if (mode == 2 || mode == 3) {
            Assign(source);
            AssignNested(source, typeInfo, false, skipLists);
        }
        return;
    }
    if (asNew) {
        Assign(source);
    } else {
        TObjectID matched;
        if (GetExchangeCode(metaObject()) != 0 && ImportMatcher())
            matched = ImportMatcher()(this, source);
        if (!matched.isNull()) {
            noteMatch(this, matched);
            Load(matched);
            // The source database learns the key of its match.
            const bool wasLoading = source->Loading;
            source->Loading = true;
            try {
                source->AssignKod(GetKodValue());
            } catch (...) {
                source->Loading = wasLoading;
                throw;
            }
            source->Loading = wasLoading;
            source->SetModified(true);
            source->Save();
        } else {
            dm->SetObjectID(this, source->GetID());
            dm->Save(this, true);
            dm->CopyObject(this, source, typeInfo);
        }
    }
    AssignNested(source, typeInfo, asNew, skipLists);
}

void TPDObject::AssignNested(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists)
{
    if (!source)
        return;
    const QMetaObject *meta = typeInfo ? typeInfo : source->metaObject();
    const QMetaObject *ownMeta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!(p.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        const int ownIndex = ownMeta->indexOfProperty(p.name());
        if (ownIndex < 0)
            continue;
        QObject *mine = ownMeta->property(ownIndex).read(this).value<QObject *>();
        if (auto *ownObject = qobject_cast<TPDObject *>(mine)) {
            auto *sourceObject = qobject_cast<TPDObject *>(p.read(source).value<QObject *>());
            if (sourceObject && !ownObject->NoNestedCopy && !sourceObject->NoNestedCopy)
                ownObject->CopyFrom(sourceObject, true, asNew);
        } else if (auto *ownList = qobject_cast<TPDList *>(mine)) {
            if (skipLists || ownList->NoNestedCopy)
                continue;
            auto *sourceList = qobject_cast<TPDList *>(p.read(source).value<QObject *>());
            if (sourceList && !sourceList->NoNestedCopy)
                refillList(ownList, sourceList, asNew);
        }
    }
}

void TPDObject::Clear()
{
    IDMObject *dm = RequireDMObject();
    TPDObject *fresh = Create(metaObject(), GetSession());
    try {
        dm->CopyObject(this, fresh, metaObject());
    } catch (...) {
        delete fresh;
        throw;
    }
    delete fresh;
}

bool TPDObject::SetKodValue(const QVariant &key)
{
    if (!CanReloadByKod())
        return false;
    const bool isArray = key.metaType().id() == QMetaType::QVariantList;
    const bool empty = !isArray
        && (!key.isValid() || key.isNull() || (key.metaType().id() == QMetaType::QString && key.toString().isEmpty())
            || (isNumberType(key) && key.toDouble() == 0));
    if (empty) {
        Clear();
        SetModified(false);
    } else if (!LoadByKodValue(key)) {
        Abort();
    }
    if (auto *owner = qobject_cast<TPDObject *>(Parent()))
        owner->SetModified(true);
    if (m_kodHookMade) {
        // A copy runs, so that the function may reset the hook.
        const TFWHook<void()> applied = OnKodApplied();
        if (applied)
            applied();
    }
    return true;
}

bool TPDObject::offerKey(const QVariant &value, bool keyMode)
{
    return keyMode && SetKodValue(value);
}

bool TPDObject::SetStringField(QString &field, const QString &value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetIntegerField(int &field, int value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetInt64Field(qint64 &field, qint64 value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetBooleanField(bool &field, bool value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetDateTimeField(TDateTime &field, TDateTime value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value.value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetDateField(TDate &field, TDate value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value.value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetTimeField(TTime &field, TTime value, bool keyMode)
{
    return storeField(field, value, [&] { return offerKey(value.value, keyMode); }, [this] { SetModified(true); });
}

bool TPDObject::SetFloatField(double &field, double value, bool keyMode)
{
    const double rounded = fwRoundTo(6, value);
    if (fwRoundTo(6, field) == rounded)
        return false;
    if (offerKey(rounded, keyMode))
        return true;
    field = rounded;
    SetModified(true);
    return true;
}

bool TPDObject::SetReferenceID(TObjectID &idField, TPDObject *&objectField, TObjectID value)
{
    if (idField == value && (!objectField || objectField->GetID() == value))
        return false;
    idField = value;
    delete objectField;
    objectField = nullptr;
    SetModified(true);
    return true;
}

bool TPDObject::SetIDField(TObjectID &field, TObjectID value)
{
    if (field == value)
        return false;
    field = value;
    SetModified(true);
    return true;
}

bool TPDObject::SetObjectField(QObject *&field, QObject *value)
{
    if (field == value)
        return false;
    field = value;
    SetModified(true);
    return true;
}

TPDObject *TPDObject::GetReferenceObject(TPDClass cls, TPDObject *&field, TObjectID storedId)
{
    if (!field) {
        field = Create(cls, this);
        field->IsReference = true;
        if (!storedId.isNull())
            field->Load(storedId);
    } else if (!storedId.isNull() && !field->GetModified() && field->GetID() == storedId) {
        field->Load(storedId);
    }
    return field;
}

TObjectID TPDObject::ReferenceID(TObjectID &idField, const TPDObject *object)
{
    idField = PDObjectID(object, idField);
    return idField;
}
