// The persistent domain object: the base of every domain class of the system.
#pragma once

#include "fw_arena.h"
#include "fwobject.h"
#include <core/base/fw_ids.h>

#include <QStringList>
#include <QVariant>

class TDMSession;
class IDMObject;

// A domain object under a database session somewhere up its owner chain, read from and
// written to its table by the mapper registered for its class. Setters store a value only
// when it changes and then mark the object modified; the flag climbs to the root so that
// saving a root saves every modified descendant.
//
// Domain classes declare Q_OBJECT, their published properties with Q_PROPERTY in order,
// an invokable constructor `Q_INVOKABLE explicit TpdX(TFWObject *owner = nullptr)`, and
// optionally the class infos "Revision", "ClassCaption", "ListCaption" and "ExchangeCode".
class TPDObject : public TFWObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID ID READ GetID)
    Q_PROPERTY(QString Owner READ Owner WRITE SetOwner)
    Q_PROPERTY(TDateTime ChangeTime READ ChangeTime WRITE SetChangeTime)
public:
    // The flags come first, so that they share the eight bytes the base's own flags end in.
    bool IsReference = false;
    // Flags that guard re-entry while the mapper fills, copies, saves or imports the object.
    bool Loading = false;
    bool Copying = false;
    bool Saving = false;
    bool Importing = false;

private:
    // Private flags share the last byte of the flag word: the change time is due to be
    // stamped; SetOwner is storing an owner given explicitly.
    mutable bool m_stampDue : 1 = false;
    bool m_ownerGiven : 1 = false;
    // OnKodApplied has been made.
    bool m_kodHookMade : 1 = false;
    // The change time no longer is the row's stored one: that one is kept aside (in a table
    // outside the object), or none is known.
    mutable bool m_storedTimeKept : 1 = false;
    mutable bool m_storedTimeUnknown : 1 = false;

public:
    // Codes of OnStateChange.
    enum StateCode { StateCreated = 0, StateModified = 2, StateDeleted = 3 };

    Q_INVOKABLE explicit TPDObject(TFWObject *owner = nullptr);
    ~TPDObject() override;

    // Objects made while a list is read come from blocks (see fw_arena.h).
    static void *operator new(std::size_t size) { return fwArenaAllocate(size); }
    static void operator delete(void *memory) noexcept { fwArenaFree(memory); }
    static void *operator new(std::size_t, void *place) noexcept { return place; }
    static void operator delete(void *, void *) noexcept {}

    // Fired with (sender, object, code): 0 created, 2 became modified, 3 deleted.
    TFWHook<void(TPDObject *sender, TPDObject *object, int code)> OnStateChange;
    // Fired after a key typed into a reference object was applied. Few objects set it: it is
    // kept outside the object, made on first use.
    TFWHook<void()> &OnKodApplied();

    // Virtual constructors: create an object of a class reference under an owner.
    static TPDObject *Create(TPDClass cls, TFWObject *owner);
    static TPDObject *CreateById(TPDClass cls, TFWObject *owner, TObjectID id);
    static TPDObject *CreateByKodValue(TPDClass cls, TFWObject *owner, const QVariant &key);
    static TPDObject *CreateByFilter(TPDClass cls, TFWObject *owner, const QStringList &names,
                                     const QVariantList &values);

    void SetModified(bool value) override;

    virtual TObjectID GetID() const { return m_id; }
    virtual QVariant GetKodValue() const;
    virtual void AssignKod(const QVariant &key);
    virtual void IDChanged();
    virtual bool GetPropertyCaption(const QString &name, QString &caption) const;
    virtual TPDObject *Clone();
    virtual void Load(TObjectID id);
    virtual bool LoadByKodValue(const QVariant &key);
    bool LoadByFilter(const QStringList &names, const QVariantList &values);
    virtual void Save();
    virtual void SaveKeepModified();
    virtual void Delete();
    // Locks the object's row: 0 granted, 1 locked, 2 deleted, 3 modified by another user (the
    // texts of LockTexts); 0 for an object without id.
    virtual int Lock();
    virtual void Assign(TPDObject *source);
    virtual void AssignTyped(TPDObject *source, const QMetaObject *typeInfo);
    // Copies a source object (usually of another session) into this one: CopyFromEx with the
    // source's own class and its lists included.
    virtual void CopyFrom(TPDObject *source, bool byKey, bool asNew);
    // The import rules. By key = false: this object is loaded by the source's id and becomes
    // its exact copy. By key = true: the target row is sought by the source's key, then by its
    // id; a found target follows the mapper's import conflict mode (0 ask ImportConflictHandler,
    // 2 replace, 3 store as a new row, other keep); with no target the source is filled in as
    // new (as new), or stands for the row ImportMatcher names, or is inserted under its own id.
    // Owned objects and lists follow (AssignNested). The caller saves this object afterwards.
    virtual void CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists, bool byKey);
    // Copies the objects and lists held by published properties: each owned object by key,
    // each list (unless skipped) refilled by key from the source's list. Target items that no
    // source item stands for wait in the list for deletion, so the caller's save deletes
    // their rows. Objects and lists marked NoNestedCopy on either side are left alone.
    virtual void AssignNested(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists);
    virtual bool CanEdit() { return true; }
    virtual bool CanDelete() { return true; }
    virtual void Clear();
    virtual void InitNewObject(QObject *) {}
    virtual void BeforeSave(QObject *) {}
    virtual void BeforeDelete(QObject *) {}
    virtual void BeforeImport(QObject *) {}
    virtual void AfterHook1() {}
    virtual void AfterHook2() {}
    virtual bool KeepOwner() const { return false; }
    virtual void GetDisplayText(QString &text) const { text.clear(); }

    // Class operations, answered from the class infos of the class chain.
    static QString GetRevision(const QMetaObject *cls);
    static QString GetClassCaption(const QMetaObject *cls);
    static QString GetListCaption(const QMetaObject *cls);
    static int GetExchangeCode(const QMetaObject *cls);
    // The revision text without "Revision:" (any case) and "$".
    static QString GetRevisionNumber(const QMetaObject *cls);

    // The session up the owner chain; fails with "<class>.Session is nil" when none.
    TDMSession *GetSession() const;
    // The session up the owner chain (a list stands for the session it was made in), or none.
    TDMSession *Session() const;
    // The mapper of the class in the session (none when the class has no mapper), asked of the
    // session each time, so that an object moved to another session answers that one's.
    IDMObject *GetDMObject();
    bool HasID() const { return !m_id.isNull(); }
    bool IsIdle() const { return !Loading && !Copying && !Saving && !Importing; }
    void SetLoading(bool value) { Loading = value; }
    bool CanReloadByKod() const { return IsIdle() && IsReference; }

    // Writes ID without any notification (mappers, text lists). An object given another id
    // stands for another row, whose change time it has not read.
    void SetID(TObjectID id)
    {
        if (id != m_id)
            forgetStoredChangeTime();
        m_id = id;
    }

    // The owners of objects are few (the users' names): each text is kept once for the
    // process, and an object holds a pointer to it (none for an empty owner).
    QString Owner() const { return m_owner ? *m_owner : QString(); }
    // An owner given here is the one kept: the modification it marks does not make the
    // session's user the owner.
    void SetOwner(const QString &value);
    // When the object was last changed. Becoming modified only marks the stamp as due; it is
    // taken from the clock when it is first read after that (by the save that writes it, at
    // the latest when the modified flag is cleared), so a save costs one clock reading
    // however many setters ran before it.
    TDateTime ChangeTime() const
    {
        if (m_stampDue)
            stampChangeTime();
        return m_changeTime;
    }
    void SetChangeTime(TDateTime value);
    // Writes the stamp directly (copies, the identity cache); the stored change time stays.
    void SetChangeTimeRaw(TDateTime value)
    {
        if (value != m_changeTime)
            keepStoredChangeTime();
        m_changeTime = value;
        m_stampDue = false;
    }
    // The change time of the object's row as this object last read or wrote it: what its
    // next update expects to find in the row (a row that holds another one was changed by
    // someone else since). 0 when unknown, and the update then checks nothing.
    TDateTime StoredChangeTime() const;
    void SetStoredChangeTime(TDateTime value);
    // The row's change time as a mapper has just read or written it: both the object's
    // change time and its stored one.
    void SetRowChangeTime(TDateTime value)
    {
        if (m_storedTimeKept || m_storedTimeUnknown)
            dropStoredChangeTime();
        m_changeTime = value;
        m_stampDue = false;
    }
    void SetOwnerRaw(const QString &value);

    // The key typed into a reference object; true when applied.
    bool SetKodValue(const QVariant &key);

    // Loading, Copying, Saving, Importing (declared first, see there).

    // Instance counting of live objects per class (the administrator's object count).
    static void SetInstanceCounting(bool on);
    static bool InstanceCounting();
    static int InstanceTotal();
    // name=count lines of live objects per class name, sorted by name.
    static QStringList InstanceCounts();

protected:
    // Setter helpers: each returns whether the value changed.
    bool SetStringField(QString &field, const QString &value, bool keyMode = false);
    bool SetIntegerField(int &field, int value, bool keyMode = false);
    bool SetInt64Field(qint64 &field, qint64 value, bool keyMode = false);
    bool SetBooleanField(bool &field, bool value, bool keyMode = false);
    bool SetDateTimeField(TDateTime &field, TDateTime value, bool keyMode = false);
    bool SetDateField(TDate &field, TDate value, bool keyMode = false);
    bool SetTimeField(TTime &field, TTime value, bool keyMode = false);
    bool SetFloatField(double &field, double value, bool keyMode = false);
    bool SetReferenceID(TObjectID &idField, TPDObject *&objectField, TObjectID value);
    template<typename T>
    bool SetReference(TObjectID &idField, T *&objectField, TObjectID value)
    {
        TPDObject *obj = objectField;
        if (idField == value && (!obj || obj->GetID() == value))
            return false;
        // the field lets go of the loaded object before it is freed and the change is told, so
        // that nobody reading the reference meanwhile meets a freed object
        objectField = nullptr;
        const bool changed = SetReferenceID(idField, obj, value);
        objectField = static_cast<T *>(obj);
        return changed;
    }
    bool SetIDField(TObjectID &field, TObjectID value);
    bool SetObjectField(QObject *&field, QObject *value);

    // The referenced object of a reference property, created under this object on first use
    // and loaded by the stored id.
    TPDObject *GetReferenceObject(TPDClass cls, TPDObject *&field, TObjectID storedId);
    template<typename T>
    T *GetReference(T *&field, TObjectID storedId)
    {
        TPDObject *obj = field;
        GetReferenceObject(&T::staticMetaObject, obj, storedId);
        field = static_cast<T *>(obj);
        return field;
    }
    // The id a reference property reports: the loaded object's id, else the stored id,
    // which is updated to it.
    static TObjectID ReferenceID(TObjectID &idField, const TPDObject *object);

    // The mapper of the class, failing with the session's message when there is none.
    IDMObject *RequireDMObject();
    void FireStateChange(int code);

private:
    bool offerKey(const QVariant &value, bool keyMode);
    void countInstance(bool add);
    void stampChangeTime() const;
    // Before the change time is overwritten: keeps the stored one aside, once.
    void keepStoredChangeTime() const
    {
        if (!m_storedTimeKept && !m_storedTimeUnknown)
            keepStoredChangeTimeAside();
    }
    void keepStoredChangeTimeAside() const;
    void dropStoredChangeTime() const;
    void forgetStoredChangeTime()
    {
        if (m_storedTimeKept)
            dropStoredChangeTime();
        m_storedTimeUnknown = true;
    }

    TObjectID m_id;
    const QString *m_owner = nullptr;
    mutable TDateTime m_changeTime;
};

// The object's id when the object exists, else the fallback id.
TObjectID PDObjectID(const TPDObject *object, TObjectID fallback);

// The import hooks, empty at start. The conflict handler answers what to do with a target
// that already exists (1 keep, 2 replace, 3 store as new) and may ask for the answer to be
// remembered for the class; an import command installs it for the duration of the import.
using TImportConflictHandler = std::function<int(TPDObject *target, TPDObject *source, bool &remember)>;
TImportConflictHandler &ImportConflictHandler();
// The matcher names the row of the target database that a source object of a class with an
// exchange code stands for (0 for none); the exchange import installs it.
using TImportMatcher = std::function<TObjectID(TPDObject *target, TPDObject *source)>;
TImportMatcher &ImportMatcher();
// The diagnostic trace of the import rules: one line per key lookup and per key that found
// nothing; the exchange installs a writer to its trace file around an export.
using TCopyTraceProc = std::function<void(const QString &line)>;
TCopyTraceProc &CopyFromTrace();

// Decimal rounding to a number of digits that makes values binary arithmetic leaves just
// below one half round up (2.675 to 2.68).
double fwRoundTo(int digits, double value);

// Whether two key values are equal (numbers numerically, anything else as text).
bool fwVariantEquals(const QVariant &a, const QVariant &b);

// The refusals of TPDObject::Lock, results 1 to 3: Russian defaults, which the framework's
// language switch replaces. Model code raises them with CheckLockState, the edit dialogs show them.
struct TLockTexts
{
    QString Locked = QStringLiteral("Запись заблокирована другим пользователем");
    QString Deleted = QStringLiteral("Запись удалена другим пользователем");
    QString Modified = QStringLiteral("Запись изменена другим пользователем");
};
TLockTexts &LockTexts();
// The text of a Lock result; empty for 0 (granted) and for any other value.
QString LockStateText(int state);
// Raises EFWError with the text of a refused Lock result (1 to 3); nothing for the others.
void CheckLockState(int state);
