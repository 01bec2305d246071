// The session base.
#include "dmsession.h"

#include "dmobject.h"

#include <QDateTime>
#include <QPointer>

namespace {
// Keeps the state of a session: connected flag, settings and mappers, along with the program-wide
// main and second session. Commit, Rollback and ClearCaches pass the call on to each mapper in the
// cache. Connect and Disconnect here only switch the flag and empty caches, and the generator
// calls are placeholders, so a derived session has to supply the database work. Setting names go
// through cacheKey, which makes upper case the form they are stored and found under.
QString cacheKey(const QString &name)
{
    return name.toUpper();
}
} // namespace

bool TConstantsCache::Contains(const QString &name) const
{
    return m_entries.contains(cacheKey(name));
}

QString TConstantsCache::Value(const QString &name) const
{
    // An unknown name gives an empty string, the same as an empty setting; Contains tells them
    // apart.
    return m_entries.value(cacheKey(name)).value;
}

TFWObject *TConstantsCache::Object(const QString &name) const
{
    return m_entries.value(cacheKey(name)).object;
}

void TConstantsCache::Put(const QString &name, const QString &value, TFWObject *object)
{
    Entry &e = m_entries[cacheKey(name)];
    // Putting the same object back with a new value keeps it alive. Leaving the object out passes
    // null and frees the earlier one.
    if (e.object && e.object != object)
        delete e.object;
    e.name = name;
    e.value = value;
    e.object = object;
}

void TConstantsCache::Remove(const QString &name)
{
    auto it = m_entries.find(cacheKey(name));
    if (it == m_entries.end())
        return;
    delete it->object;
    m_entries.erase(it);
}

void TConstantsCache::Clear()
{
    // The entries are moved aside first, so a destructor that calls back into the cache finds it
    // empty and cannot disturb the loop.
    const auto entries = m_entries;
    m_entries.clear();
    for (const Entry &e : entries)
        delete e.object;
}

TDMSession::TDMSession(TFWObject *owner)
    : TFWObject(owner)
{
}

TDMSession::~TDMSession()
{
    // Caches first (they hold copies that live under this session), then the connection,
    // then the mappers; the remaining children go with the base.
    ClearCaches();
    // The derived part is already destroyed here, so a derived session's own Disconnect does not
    // run from this point.
    if (m_connected)
        TDMSession::Disconnect();
    m_constants.Clear();
    // The index holds bare pointers to the mappers and is emptied before they are freed.
    m_mapperOfClass.clear();
    m_mappers.Clear();
    // The QPointer would empty itself only in the QObject destructor; this clears it before the
    // base class runs.
    if (MainSession() == this)
        SetMainSession(nullptr);
    if (SecondSession() == this)
        SetSecondSession(nullptr);
}

void TDMSession::Connect()
{
    m_connected = true;
}

void TDMSession::Disconnect()
{
    m_connected = false;
    ClearCaches();
    m_constants.Clear();
}

void TDMSession::Commit()
{
    // The base mapper answers Commit by clearing its cache, so objects are read afresh after a
    // transaction ends.
    for (int i = m_mappers.Count() - 1; i >= 0; --i)
        static_cast<TDMObject *>(m_mappers.Value(i))->Commit();
}

void TDMSession::Rollback()
{
    for (int i = m_mappers.Count() - 1; i >= 0; --i)
        static_cast<TDMObject *>(m_mappers.Value(i))->Rollback();
}

void TDMSession::ClearCaches()
{
    for (int i = m_mappers.Count() - 1; i >= 0; --i)
        static_cast<TDMObject *>(m_mappers.Value(i))->ClearCache();
}

TObjectID TDMSession::GetGeneratorValue(const QString &, int)
{
    return TObjectID();
}

void TDMSession::ReturnGeneratorValue(const QString &, int, TObjectID)
{
}

void TDMSession::SetGeneratorValue(const QString &, TObjectID)
{
}

TObjectID TDMSession::DrawObjectID(const QString &name, int step)
{
    // No range is reserved here: each call draws straight from the generator.
    return GetGeneratorValue(name, step);
}

QString TDMSession::DateToSQL(const QDate &date) const
{
    // The quotes are part of the result, so callers must not add their own. An invalid date gives
    // just the two quotes.
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

QString TDMSession::DateTimeToSQL(const QDateTime &dateTime) const
{
    // Hours run from 00 to 23 and fractions of a second are dropped.
    return QLatin1Char('\'') + dateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char('\'');
}

namespace {
QPointer<TDMSession> &mainSession()
{
    // A QPointer turns null when the session is destroyed, so MainSession does not return a
    // dangling pointer.
    static QPointer<TDMSession> s;
    return s;
}

QPointer<TDMSession> &secondSession()
{
    static QPointer<TDMSession> s;
    return s;
}
} // namespace

TDMSession *MainSession()
{
    return mainSession().data();
}

void SetMainSession(TDMSession *session)
{
    mainSession() = session;
}

TDMSession *SecondSession()
{
    return secondSession().data();
}

void SetSecondSession(TDMSession *session)
{
    secondSession() = session;
}

TSparseStringArray &GetMapperCache(TDMSession *session)
{
    return session->MapperCache();
}
