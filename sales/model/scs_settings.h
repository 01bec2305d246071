// The engine of the ticket-sale settings: how a key's text is read and written at its scope
// and turned into a value of its kind. The accessor units expand their key tables with
// SCS_DEFINE_SETTING.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

class TDMSession;
class TFWObject;
class TpdProcessIn;
class TpdScsReestrProverka;
class TpdScsTypeOperation;
class TpdSequences;
class TpdTypePay;

// global: indication 0; user: indication 1 with the logged-in user's id; local: user when
// IS_SABRE_LOCAL is on, else global; main: global, read on the default session whatever
// session is given (on the given one while there is no default session), written on the
// given one.
enum class ScsScope { Global, User, Local, Main };

struct ScsKey
{
    const char *name;
    ScsScope scope;
};

QString ScsReadText(TDMSession *session, const ScsKey &key);
void ScsWriteText(TDMSession *session, const ScsKey &key, const QString &text);
TFWObject *ScsReadObject(TDMSession *session, const ScsKey &key, const QMetaObject *cls);
void ScsWriteObject(TDMSession *session, const ScsKey &key, TFWObject *object);

// The kinds: a value type, the text read as it (the default for an absent or unreadable
// text) and the text written for it.
struct ScsFlag // "-1" true, "0" false; a number other than 0, or True, reads true
{
    using Value = bool;
    static bool Read(const QString &text, bool fallback = false);
    static QString Write(bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); }
};
struct ScsFlagTrue : ScsFlag // a flag that is true when absent
{
    static bool Read(const QString &text) { return ScsFlag::Read(text, true); }
};
struct ScsFlag01 // "1" or "0": true only for the integer 1
{
    using Value = bool;
    static bool Read(const QString &text);
    static QString Write(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
};
struct ScsInteger
{
    using Value = int;
    static int Read(const QString &text);
    static QString Write(int v) { return QString::number(v); }
};
// Written with "." whatever the workstation's locale; "." and "," both read.
struct ScsNumber
{
    using Value = double;
    static double Read(const QString &text);
    static QString Write(double v);
};
struct ScsText
{
    using Value = QString;
    static QString Read(const QString &text) { return text; }
    static QString Write(const QString &v) { return v; }
};
struct ScsId
{
    using Value = TObjectID;
    static TObjectID Read(const QString &text);
    static QString Write(TObjectID v);
};

template<class Kind>
typename Kind::Value ScsGet(TDMSession *session, const ScsKey &key)
{
    return Kind::Read(ScsReadText(session, key));
}

template<class Kind>
void ScsSet(TDMSession *session, const ScsKey &key, typename Kind::Value value)
{
    ScsWriteText(session, key, Kind::Write(value));
}

// An object kind: the object is made and kept by the session's settings cache.
template<class T>
struct ScsObject
{
    using Value = T *;
};

#define SCS_KIND_Flag ScsFlag
#define SCS_KIND_FlagTrue ScsFlagTrue
#define SCS_KIND_Flag01 ScsFlag01
#define SCS_KIND_Integer ScsInteger
#define SCS_KIND_Number ScsNumber
#define SCS_KIND_Text ScsText
#define SCS_KIND_Id ScsId
#define SCS_KIND_ProcessIn ScsObject<TpdProcessIn>
#define SCS_KIND_TypePay ScsObject<TpdTypePay>
#define SCS_KIND_Sequences ScsObject<TpdSequences>
#define SCS_KIND_ReestrProverka ScsObject<TpdScsReestrProverka>
#define SCS_KIND_TypeOperation ScsObject<TpdScsTypeOperation>

template<class Kind>
struct ScsAccess
{
    static typename Kind::Value Get(TDMSession *s, const ScsKey &k) { return ScsGet<Kind>(s, k); }
    static void Set(TDMSession *s, const ScsKey &k, typename Kind::Value v) { ScsSet<Kind>(s, k, v); }
};

template<class T>
struct ScsAccess<ScsObject<T>>
{
    static T *Get(TDMSession *s, const ScsKey &k)
    {
        return static_cast<T *>(ScsReadObject(s, k, &T::staticMetaObject));
    }
    static void Set(TDMSession *s, const ScsKey &k, T *v) { ScsWriteObject(s, k, v); }
};

// The getter and setter of one line of a key table.
#define SCS_DEFINE_SETTING(Name, Key, Kind, Scope)                                                                     \
    SCS_KIND_##Kind::Value GetScs##Name(TDMSession *session)                                                           \
    {                                                                                                                  \
        return ScsAccess<SCS_KIND_##Kind>::Get(session, {#Key, ScsScope::Scope});                                      \
    }                                                                                                                  \
    void SetScs##Name(TDMSession *session, SCS_KIND_##Kind::Value value)                                               \
    {                                                                                                                  \
        ScsAccess<SCS_KIND_##Kind>::Set(session, {#Key, ScsScope::Scope}, value);                                      \
    }

// The declarations of one line of a key table.
#define SCS_DECLARE_SETTING(Name, Key, Kind, Scope)                                                                    \
    SCS_KIND_##Kind::Value GetScs##Name(TDMSession *session);                                                          \
    void SetScs##Name(TDMSession *session, SCS_KIND_##Kind::Value value);
