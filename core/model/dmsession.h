// The session base: one database connection as the object model sees it.
#pragma once

#include "fwarray_str.h"
#include "fwobject.h"

#include <QHash>
#include <QStringList>
#include <functional>

// The settings cache of a session: name=value entries (names compared without regard to
// case), each able to carry an object owned by the session.
class TConstantsCache
{
public:
    bool Contains(const QString &name) const;
    QString Value(const QString &name) const;
    TFWObject *Object(const QString &name) const;
    // Puts a value (and optionally an object the session owns) under a name; an object
    // that was there before is freed.
    void Put(const QString &name, const QString &value, TFWObject *object = nullptr);
    void Remove(const QString &name);
    // Frees every carried object and empties the cache.
    void Clear();
    int Count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QString name;
        QString value;
        TFWObject *object = nullptr;
    };
    QHash<QString, Entry> m_entries;
};

using TProgressEvent = std::function<void(QObject *sender, const QString &text, bool &cancel, int percent, int position)>;

// One database session: its mapper cache, connection parameters, settings cache, the
// user's login name and the progress callback. Sessions are created by a factory, which
// is their parent and names the mapper class of each domain class.
class TDMSession : public TFWObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDMSession(TFWObject *owner = nullptr);
    ~TDMSession() override;

    // Connection parameters as name=value lines.
    QStringList ConnectParams;
    QString UserName;
    TProgressEvent OnProgress;
    bool QuietErrors = false;

    bool Connected() const { return m_connected; }
    TSparseStringArray &MapperCache() { return m_mappers; }
    // The mapper of the cache made for a domain class, found by the class itself (objects ask
    // on every use, the cache's name lookup would cost a text each time); none when not made.
    QObject *CachedMapperOf(const QMetaObject *domainClass) const { return m_mapperOfClass.value(domainClass); }
    // Notes a mapper of the cache as the one of a domain class.
    void NoteMapperOf(const QMetaObject *domainClass, QObject *mapper) { m_mapperOfClass.insert(domainClass, mapper); }
    TConstantsCache &ConstantsCache() { return m_constants; }

    virtual void Connect();
    virtual void Disconnect();
    virtual void BeforeExecute() {}
    virtual void Commit();
    virtual void Rollback();
    virtual void ClearCaches();
    virtual TObjectID GetGeneratorValue(const QString &name, int step);
    virtual void ReturnGeneratorValue(const QString &name, int step, TObjectID drawn);
    virtual void SetGeneratorValue(const QString &name, TObjectID value);
    // The next value of a sequence that serves as an object-id source (modes 0 and 1), the
    // sequence advanced by the step: the values GetGeneratorValue would give, except that a
    // session may draw them from a range of the sequence it took for itself beforehand.
    virtual TObjectID DrawObjectID(const QString &name, int step);
    virtual QString DateToSQL(const QDate &date) const;
    virtual QString DateTimeToSQL(const QDateTime &dateTime) const;

protected:
    void setConnectedFlag(bool value) { m_connected = value; }

private:
    TSparseStringArray m_mappers;
    // An index of m_mappers by domain class: mappers are only added to the cache, and freed
    // with the session, so its entries stay valid as long as the cache's.
    QHash<const QMetaObject *, QObject *> m_mapperOfClass;
    TConstantsCache m_constants;
    bool m_connected = false;
};

// The program-wide main session (none before login).
TDMSession *MainSession();
void SetMainSession(TDMSession *session);
// The program-wide second session, on which scheduled procedures and messages run (none
// before login).
TDMSession *SecondSession();
void SetSecondSession(TDMSession *session);
// The session's mapper cache, walked by the structure update.
TSparseStringArray &GetMapperCache(TDMSession *session);
