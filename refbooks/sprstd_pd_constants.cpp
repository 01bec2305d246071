// The settings store: rows, lists and the mapper.
#include "sprstd_pd_constants.h"

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_secrets.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

#include "sprstd_constants.h"


namespace {
// Keeps named settings as table rows and reads or writes them one key at a time, for one user or
// globally. The mapper's query fills a list once; reads then search its rows in memory, while a
// write saves or deletes the matching row at once. Both directions go through one shared set of
// encoding hooks. RegisterConstantsClasses sets these except isEncodedKey, and until that one is
// set values pass in and out unchanged. Registration has to come before a list is made, because
// the list gets its mapper through the registered class.
bool isUnset(const QString &value)
{
    // A date text of zeros counts as no value, just like an empty text, so writing it removes the
    // setting instead of storing it.
    return value.isEmpty() || value == QLatin1String("00.00.0000");
}

// A key or value the columns cannot hold would be cut by the database layer: the key could not
// be found again and every write would add a row.
// An encoded value names the limit of the text it stores, not that of the column.
void checkFits(const QString &key, const QString &stored, bool encoded)
{
    // The limit itself is allowed: a key of 50 characters passes, one of 51 is refused.
    if (key.size() > ConstantsKodSize)
        throw EFWError(QStringLiteral("Имя настройки %1 длиннее %2 символов: настройка не сохранена.")
                           .arg(key)
                           .arg(ConstantsKodSize));
    const TConstantsEncoding &enc = ConstantsEncoding();
    if (stored.size() > ConstantsValueSize)
        throw EFWError(QStringLiteral("Значение настройки %1 длиннее %2 символов: настройка не сохранена.")
                           .arg(key)
                           .arg(encoded && enc.plainLimit ? enc.plainLimit(ConstantsValueSize) : ConstantsValueSize));
}

// What binds an encoded value to its row.
QString rowContext(const QString &key, TObjectID userId)
{
    // Reading must build exactly the text that writing built. Changing this form would cut off
    // values already stored under the old one. A null user id leaves the key followed by a bare
    // line break.
    return key + QLatin1Char('\n') + (userId.isNull() ? QString() : IDToStr(userId));
}
} // namespace

TConstantsEncoding &ConstantsEncoding()
{
    // Made on the first call and handed out by reference, so a hook set by one caller takes effect
    // for every list.
    static TConstantsEncoding e;
    return e;
}

TpdConstants::TpdConstants(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdConstantsList::TpdConstantsList(TFWObject *owner)
    : TPDList(owner)
{
}

// Expects OpenForUser or OpenGlobal to have just run on the session's mapper, and reads that
// result to its end.
void TpdConstantsList::fill()
{
    auto *dm = static_cast<TSQLpdConstants *>(GetDMObject(m_session, &TpdConstants::staticMetaObject, false));
    for (;;) {
        // A row object is needed before each fetch, so three stored rows take four objects; the
        // last one receives nothing and is deleted.
        auto *row = new TpdConstants(this);
        if (!dm->FetchNext(row)) {
            delete row;
            break;
        }
    }
    // Cleared only after the rows are in, since a list just read holds no unsaved changes.
    SetModified(false);
}

namespace {
TSQLpdConstants *constantsMapper(TDMSession *session)
{
    return static_cast<TSQLpdConstants *>(GetDMObject(session, &TpdConstants::staticMetaObject, false));
}
} // namespace

TpdConstantsList *TpdConstantsList::CreateForUser(TDMSession *session, TObjectID userId)
{
    auto *list = new TpdConstantsList(session);
    list->m_session = session;
    // Kept for later: WriteValue puts it into new user rows, and it is part of the context for
    // encoding and decoding.
    list->m_userId = userId;
    try {
        constantsMapper(session)->OpenForUser(userId);
        list->fill();
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

TpdConstantsList *TpdConstantsList::CreateGlobal(TDMSession *session)
{
    // The user id stays null here, so the encoding context carries the key alone.
    auto *list = new TpdConstantsList(session);
    list->m_session = session;
    try {
        constantsMapper(session)->OpenGlobal();
        list->fill();
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

// Compares keys exactly, case included, unlike the ByKod queries, which ignore case. The
// indication must match too, because a user's list may hold one key twice: globally (0) and for
// the user (1).
TpdConstants *TpdConstantsList::find(const QString &key, int indication) const
{
    for (int i = 0; i < Count(); ++i) {
        auto *row = static_cast<TpdConstants *>(Item(i));
        if (row->Kod() == key && row->Indication() == indication)
            return row;
    }
    return nullptr;
}

// A missing row gives a null string. There is no fallback from the user's row to the global one; a
// caller who wants that asks again with indication 0.
QString TpdConstantsList::ReadValue(const QString &key, int indication) const
{
    const TpdConstants *row = find(key, indication);
    if (!row)
        return QString();
    const TConstantsEncoding &enc = ConstantsEncoding();
    // The row's own flag is tested as well as the key, so a value stored plainly before its key
    // was marked is returned as it stands.
    if (row->IsEncoded() == 1 && enc.isEncodedKey && enc.decode && enc.isEncodedKey(key))
        return enc.decode(row->Value(), rowContext(key, m_userId));
    return row->Value();
}

void TpdConstantsList::WriteValue(const QString &key, const QString &value, int indication)
{
    const TConstantsEncoding &enc = ConstantsEncoding();
    const bool encoded = enc.isEncodedKey && enc.encode && enc.isEncodedKey(key);
    const QString stored = encoded && !isUnset(value) ? enc.encode(value, rowContext(key, m_userId)) : value;
    // Done before any row is touched, so a refused write leaves both list and table as they were.
    checkFits(key, stored, encoded);
    TpdConstants *row = find(key, indication);
    if (row) {
        if (!isUnset(value)) {
            row->SetValue(stored);
            // Set on every write, so a row once stored plainly is flagged as soon as its value is
            // saved in encoded form.
            row->SetIsEncoded(encoded ? 1 : 0);
            row->Save();
        } else {
            // Delete acts on the stored row; the object is freed as well, so that a later find
            // does not meet it.
            row->Delete();
            delete row;
        }
        return;
    }
    // Nothing is stored and nothing is to be stored, so no blank row is made.
    if (isUnset(value))
        return;
    row = new TpdConstants(this);
    row->SetKod(key);
    row->SetIndication(indication);
    // Global rows keep a null user id and are selected by their indication alone.
    if (indication == 1)
        row->SetUserID(m_userId);
    row->SetValue(stored);
    row->SetIsEncoded(encoded ? 1 : 0);
    row->Save();
}

TSQLpdConstants::TSQLpdConstants(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdConstants::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    // The same constants feed checkFits, so the check and the declared column sizes stay in step.
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), ConstantsKodSize);
    AddField(c, QStringLiteral("Indication"), QStringLiteral("indication"));
    AddField(c, QStringLiteral("UserID"), QStringLiteral("user_id"));
    AddField(c, QStringLiteral("Value"), QStringLiteral("fvalue"), QString(), ConstantsValueSize);
    AddField(c, QStringLiteral("IsEncoded"), QStringLiteral("is_encoded"));
}

// The filters bind their values through the declared parameters of the same columns, whose
// values are rewritten from the object before every insert or update.
namespace {
// The column must be one declared by AddField in the constructor, as the parameter found is used
// at once.
void setParam(TSQLObject3 *dm, const char *column, const QVariant &value)
{
    dm->Params().FindParam(QString::fromLatin1(column))->Value = value;
}
} // namespace

void TSQLpdConstants::OpenForUser(TObjectID userId)
{
    setParam(this, "user_id", QVariant::fromValue(userId));
    ExecSQL(SelectSQL() + QStringLiteral(" where user_id = :user_id or indication = 0"), nullptr);
}

void TSQLpdConstants::OpenGlobal()
{
    ExecSQL(SelectSQL() + QStringLiteral(" where indication = 0"), nullptr);
}

// Both sides of the comparison are upper-cased, so "Theme" also finds "THEME". The rows are then
// read with FetchNext.
void TSQLpdConstants::OpenGlobalByKod(const QString &key)
{
    setParam(this, "kod", key.toUpper());
    ExecSQL(SelectSQL() + QStringLiteral(" where indication = 0 and upper(kod) = :kod"), nullptr);
}

void TSQLpdConstants::OpenUserByKod(const QString &key, TObjectID userId)
{
    setParam(this, "kod", key.toUpper());
    setParam(this, "user_id", QVariant::fromValue(userId));
    ExecSQL(SelectSQL() + QStringLiteral(" where indication = 1 and upper(kod) = :kod and user_id = :user_id"), nullptr);
}

// May be called repeatedly: the mapper is registered once for each factory, the rest once per
// process.
void RegisterConstantsClasses()
{
    // The mapper goes to the factory in being; a factory made anew (after the factories were
    // freed) gets it at the next call.
    TDMObjectFactory *factory = TSQLObjectFactory::Instance();
    if (!factory->ClassMap().Find(QString::fromLatin1(TpdConstants::staticMetaObject.className())))
        factory->RegisterClasses(&TpdConstants::staticMetaObject, &TSQLpdConstants::staticMetaObject);
    // The initialiser of a local static runs on the first call only, which keeps the class and the
    // hooks from being set again.
    static const bool done = [] {
        RegisterPDClass(&TpdConstants::staticMetaObject, QStringLiteral("Константы"));
        // The common routines reach the store through these. Marked values hold passwords:
        // they are kept encrypted; a value of the older reversible text encoding is decoded.
        SettingsStoreAccess().read = [](TDMSession *s, const QString &key, bool perUser) {
            return perUser ? GetUserConstValue(s, key, ConstantsCurrentUserID()) : GetConstValue(s, key);
        };
        SettingsStoreAccess().write = [](TDMSession *s, const QString &key, const QString &value, bool perUser) {
            if (perUser)
                SetUserConstValue(s, key, value, ConstantsCurrentUserID());
            else
                SetConstValue(s, key, value);
        };
        ConstantsEncoding().encode = [](const QString &v, const QString &context) { return EncryptSecret(v, context); };
        ConstantsEncoding().decode = [](const QString &v, const QString &context) {
            // The text itself shows which form it has. The older form was not bound to a row, so
            // only decryption takes the context.
            return IsEncryptedSecret(v) ? DecryptSecret(v, context) : DecodeText(v);
        };
        ConstantsEncoding().plainLimit = [](int storedChars) { return SecretPlainLimit(storedChars); };
        return true;
    }();
    Q_UNUSED(done);
}
