// Accessors of the settings store.
#include "sprstd_constants.h"

#include "sprstd_pd_constants.h"

#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/base/fw_ids.h>

#include <QScopedPointer>
#include <cmath>

// Reads and writes settings kept as text in a table, global or per user, through a cache held by
// the session. A read takes the cache line and turns to the table when the line is missing or
// empty; a write goes to the table first and then to the cache. Typed accessors turn the text into
// dates, ids, numbers and flags and back. The current user's id and the change handlers are shared
// by the whole process, and per-user accessors without a user argument use the id set at the
// moment of the call.
TObjectID &ConstantsCurrentUserID()
{
    static TObjectID id;
    return id;
}

// Holds a single handler, so assigning another replaces the one before. SetDateWork calls it when
// it is set.
std::function<void()> &OnWorkDateChange()
{
    static std::function<void()> f;
    return f;
}

// Called by SetDateWPeriod once for both dates of the period.
std::function<void()> &OnWorkPeriodChange()
{
    static std::function<void()> f;
    return f;
}

std::function<void()> &OnPdrChange()
{
    static std::function<void()> f;
    return f;
}

namespace {

// Reads a key from a fresh list: the user's rows with indication 1, or the global ones.
QString readFromTable(TDMSession *session, const QString &key, bool perUser, TObjectID userId)
{
    // The list lives for this one read, so the value comes from the table and not from an earlier
    // list.
    QScopedPointer<TpdConstantsList> list(perUser ? TpdConstantsList::CreateForUser(session, userId)
                                                  : TpdConstantsList::CreateGlobal(session));
    return list->ReadValue(key, perUser ? 1 : 0);
}

void writeToTable(TDMSession *session, const QString &key, const QString &value, bool perUser, TObjectID userId)
{
    QScopedPointer<TpdConstantsList> list(perUser ? TpdConstantsList::CreateForUser(session, userId)
                                                  : TpdConstantsList::CreateGlobal(session));
    list->WriteValue(key, value, perUser ? 1 : 0);
}

// The cache line of a key: a global key's line is the key itself (other code reads it so); a
// per-user key has a line of its own for each user, so that a global and a per-user value of
// one key never stand in for each other. A tab cannot be part of a key.
QString lineOf(const QString &key, bool perUser, TObjectID userId)
{
    // For the key FORM_FOLDER the global line is FORM_FOLDER, and a user's line is FORM_FOLDER, a
    // tab and the user's id as text.
    return perUser ? key + QLatin1Char('\t') + IDToStr(userId) : key;
}

// A cache line keeps its value only when it is not empty; its object slot stays.
void putLine(TDMSession *session, const QString &line, const QString &value)
{
    TConstantsCache &cache = session->ConstantsCache();
    // An empty value without an object drops the line. With an object the line is put back with
    // the same object, so a pointer handed out earlier by cachedObject stays in its slot.
    if (value.isEmpty() && !cache.Object(line))
        cache.Remove(line);
    else
        cache.Put(line, value, cache.Object(line));
}

QString cachedValue(TDMSession *session, const QString &line, const QString &key, bool perUser, TObjectID userId)
{
    TConstantsCache &cache = session->ConstantsCache();
    // An empty line counts as a miss, so a setting without a value is read from the table on every
    // call, and a value added there later is found.
    if (cache.Contains(line) && !cache.Value(line).isEmpty())
        return cache.Value(line);
    const QString value = readFromTable(session, key, perUser, userId);
    putLine(session, line, value);
    return value;
}

void writeCached(TDMSession *session, const QString &line, const QString &key, const QString &value, bool perUser,
                 TObjectID userId)
{
    // The table comes first: if the write throws, the cache still holds the old value.
    writeToTable(session, key, value, perUser, userId);
    putLine(session, line, value);
}

// Gives the object whose id is stored under the key. The class matters only on a miss, as a hit
// returns the object already in the slot whatever class is asked for; use one class for one key.
// The cache keeps the pointer it returns, so a caller must not delete it.
TFWObject *cachedObject(TDMSession *session, const QString &key, TPDClass cls, bool perUser, TObjectID userId)
{
    const QString line = lineOf(key, perUser, userId);
    TConstantsCache &cache = session->ConstantsCache();
    if (cache.Contains(line) && !cache.Value(line).isEmpty() && cache.Object(line))
        return cache.Object(line);
    // The id is read from the table even when the cache line has a text, because a line filled by
    // cachedValue has no object yet.
    const TObjectID id = StrToID(readFromTable(session, key, perUser, userId));
    TPDObject *obj = TPDObject::Create(cls, session);
    // With a null id nothing is loaded, and the caller gets the object as it was created.
    if (!id.isNull())
        obj->Load(id);
    cache.Put(line, IDToStr(id), obj);
    return obj;
}

// Stores the object's id and brings the cached object to the same record. The object passed in is
// not itself put in the cache.
void writeObject(TDMSession *session, const QString &key, TFWObject *object, bool perUser, TObjectID userId)
{
    auto *pd = qobject_cast<TPDObject *>(object);
    // A null pointer, or an object that is not a TPDObject, changes neither the table nor the
    // cache.
    if (!pd)
        return;
    const QString line = lineOf(key, perUser, userId);
    // Taken before the slot is cleared, since the object passed in may be the slot itself and
    // would lose its id.
    const TObjectID id = pd->GetID();
    writeToTable(session, key, IDToStr(id), perUser, userId);
    TConstantsCache &cache = session->ConstantsCache();
    auto *slot = qobject_cast<TPDObject *>(cache.Object(line));
    // The slot is cleared and loaded again instead of being replaced, so code that holds the
    // pointer from GetConstObject sees the new record.
    if (slot)
        slot->Clear();
    else
        slot = TPDObject::Create(pd->metaObject(), session);
    if (!id.isNull())
        slot->Load(id);
    cache.Put(line, IDToStr(id), slot);
}

// A number decides by being other than 0, so "2" and "-1" are true and "0" is false. Of the other
// texts only "true" in any letter case is true; an empty text is false.
bool textIsTrue(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        return v != 0;
    return text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The whole trimmed text must be an integer: " 12 " gives 12, while an empty text and "8.5" give
// the fallback.
int textToInt(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

TDMSession *mainSession()
{
    return MainSession();
}

// A line name of its own may be given for the cache; without one the key serves as the line. The
// table is read by the key in both cases.
QString globalText(TDMSession *s, const QString &key, const QString &line = QString())
{
    return cachedValue(s, line.isEmpty() ? key : line, key, false, TObjectID());
}

QString userText(TDMSession *s, const QString &key, const QString &line = QString())
{
    const TObjectID user = ConstantsCurrentUserID();
    return cachedValue(s, line.isEmpty() ? lineOf(key, true, user) : line, key, true, user);
}

void setGlobalText(TDMSession *s, const QString &key, const QString &value, const QString &line = QString())
{
    writeCached(s, line.isEmpty() ? key : line, key, value, false, TObjectID());
}

void setUserText(TDMSession *s, const QString &key, const QString &value, const QString &line = QString())
{
    const TObjectID user = ConstantsCurrentUserID();
    writeCached(s, line.isEmpty() ? lineOf(key, true, user) : line, key, value, true, user);
}

} // namespace

// Writes the first format that ConstTextToDate tries, so a stored date reads back as the same day.
QString ConstDateText(TDateTime date)
{
    return fwDaysToDate(date.value).toString(QStringLiteral("dd.MM.yyyy"));
}

TDateTime ConstTextToDate(const QString &text, TDateTime fallback)
{
    const QString t = text.trimmed();
    // Four-digit years are tried before two-digit ones, and the single-letter forms also take days
    // and months without a leading zero, such as "5.3.2024".
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19yy, so years before 1950 are moved on a century:
            // "05.03.24" is read as 1924 and becomes 2024, while "05.03.75" stays 1975. The second
            // test leaves four-digit years alone, as "yyyy" also ends with "yy"; "01.01.1930"
            // stays 1930.
            if (QByteArray(format).endsWith("yy") && !QByteArray(format).endsWith("yyyy") && d.year() < 1950)
                d = d.addYears(100);
            return TDateTime(fwDateToDays(d));
        }
    }
    return fallback;
}

QString GetConstValue(TDMSession *session, const QString &key)
{
    return cachedValue(session, key, key, false, TObjectID());
}

QString GetUserConstValue(TDMSession *session, const QString &key, TObjectID userId)
{
    return cachedValue(session, lineOf(key, true, userId), key, true, userId);
}

TFWObject *GetConstObject(TDMSession *session, const QString &key, TPDClass cls)
{
    return cachedObject(session, key, cls, false, TObjectID());
}

TFWObject *GetUserConstObject(TDMSession *session, const QString &key, TPDClass cls, TObjectID userId)
{
    return cachedObject(session, key, cls, true, userId);
}

void SetConstValue(TDMSession *session, const QString &key, const QString &value)
{
    writeCached(session, key, key, value, false, TObjectID());
}

void SetUserConstValue(TDMSession *session, const QString &key, const QString &value, TObjectID userId)
{
    writeCached(session, lineOf(key, true, userId), key, value, true, userId);
}

void SetConstObject(TDMSession *session, const QString &key, TFWObject *object)
{
    writeObject(session, key, object, false, TObjectID());
}

void SetUserConstObject(TDMSession *session, const QString &key, TFWObject *object, TObjectID userId)
{
    writeObject(session, key, object, true, userId);
}

// Makes the next read of the key go to the table, for the global value and for this user's. It
// reaches only the lines named by lineOf, not those with a name of their own such as DateClose.
void DropConstLines(TDMSession *session, const QString &key, TObjectID userId)
{
    session->ConstantsCache().Remove(lineOf(key, false, TObjectID()));
    session->ConstantsCache().Remove(lineOf(key, true, userId));
}

// The forms without a session argument work on the main session and its cache.
QString GetConstStr(const QString &key)
{
    return GetConstValue(mainSession(), key);
}

QString GetUserConstStr(const QString &key)
{
    return GetUserConstValue(mainSession(), key, ConstantsCurrentUserID());
}

QString GetUserOrGlobalConstValue(TDMSession *session, const QString &key)
{
    QString value;
    if (!ConstantsCurrentUserID().isNull())
        value = GetUserConstValue(session, key, ConstantsCurrentUserID());
    // An empty user value falls back to the global one, so a user cannot override a global setting
    // with an empty text.
    return value.isEmpty() ? GetConstValue(session, key) : value;
}

QString GetUserOrGlobalConstStr(const QString &key)
{
    const QString user = GetUserConstStr(key);
    return user.isEmpty() ? GetConstStr(key) : user;
}

bool GetConstBool(const QString &key)
{
    return textIsTrue(GetConstStr(key));
}

bool GetUserConstBool(const QString &key)
{
    return textIsTrue(GetUserConstStr(key));
}

TObjectID GetConstID(const QString &key)
{
    return StrToID(GetConstStr(key));
}

TObjectID GetUserConstID(const QString &key)
{
    return StrToID(GetUserConstStr(key));
}

void SetConstStr(const QString &key, const QString &value)
{
    SetConstValue(mainSession(), key, value);
}

void SetUserConstStr(const QString &key, const QString &value)
{
    SetUserConstValue(mainSession(), key, value, ConstantsCurrentUserID());
}

TDateTime GetDateWork(TDMSession *s)
{
    return ConstTextToDate(userText(s, QStringLiteral("DATE_WORK"), QStringLiteral("DateWork")), TDateTime(0));
}

void SetDateWork(TDMSession *s, TDateTime value)
{
    // A date of 0 or less is kept as date 0, in the row and in the cache line alike, so that
    // GetDateWork returns 0 before and after the cache is emptied.
    setUserText(s, QStringLiteral("DATE_WORK"), ConstDateText(value.value > 0 ? value : TDateTime(0)),
                QStringLiteral("DateWork"));
    // Called after the row and the cache are written, so a handler that calls GetDateWork gets the
    // new date. The test is needed because calling an empty std::function throws.
    if (OnWorkDateChange())
        OnWorkDateChange()();
}

TDateTime GetDateWPeriodBegin(TDMSession *s)
{
    // A missing or unreadable text gives NoDate, unlike the working date, which falls back to 0.
    return ConstTextToDate(userText(s, QStringLiteral("DATE_WPERIOD_BEGIN"), QStringLiteral("DateWPeriodBegin")),
                           TDateTime(NoDate));
}

TDateTime GetDateWPeriodEnd(TDMSession *s)
{
    return ConstTextToDate(userText(s, QStringLiteral("DATE_WPERIOD_END"), QStringLiteral("DateWPeriodEnd")),
                           TDateTime(NoDate));
}

// Stores the two ends as separate settings; keeping begin before end is up to the caller.
void SetDateWPeriod(TDMSession *s, TDateTime begin, TDateTime end)
{
    setUserText(s, QStringLiteral("DATE_WPERIOD_BEGIN"), ConstDateText(begin), QStringLiteral("DateWPeriodBegin"));
    setUserText(s, QStringLiteral("DATE_WPERIOD_END"), ConstDateText(end), QStringLiteral("DateWPeriodEnd"));
    // One call after both writes, so the handler does not see a new begin with an old end.
    if (OnWorkPeriodChange())
        OnWorkPeriodChange()();
}

TDateTime GetDateClose(TDMSession *s)
{
    return ConstTextToDate(globalText(s, QStringLiteral("DATE_CLOSE"), QStringLiteral("DateClose")), TDateTime(NoDate));
}

void SetDateClose(TDMSession *s, TDateTime value)
{
    // Must name the same cache line as GetDateClose, or the getter would go on returning the date
    // cached before.
    setGlobalText(s, QStringLiteral("DATE_CLOSE"), ConstDateText(value), QStringLiteral("DateClose"));
}

TObjectID GetBaseCurrencyID(TDMSession *s)
{
    return StrToID(globalText(s, QStringLiteral("BASE_CURRENCY"), QStringLiteral("BaseCurrencyID")));
}

void SetBaseCurrencyID(TDMSession *s, TObjectID value)
{
    // The id is stored as text under BASE_CURRENCY and cached as BaseCurrencyID; GetBaseCurrencyID
    // uses the same pair.
    setGlobalText(s, QStringLiteral("BASE_CURRENCY"), IDToStr(value), QStringLiteral("BaseCurrencyID"));
}

TObjectID GetNdeCurrencyID(TDMSession *s)
{
    // A setting separate from the base currency, with its own row and its own cache line.
    return StrToID(globalText(s, QStringLiteral("CURRENCY"), QStringLiteral("CurrencyID")));
}

void SetNdeCurrencyID(TDMSession *s, TObjectID value)
{
    setGlobalText(s, QStringLiteral("CURRENCY"), IDToStr(value), QStringLiteral("CurrencyID"));
}

QString GetOpenFormArray(TDMSession *s)
{
    return userText(s, QStringLiteral("OPEN_FORM_ARRAY"));
}

void SetOpenFormArray(TDMSession *s, const QString &value)
{
    setUserText(s, QStringLiteral("OPEN_FORM_ARRAY"), value);
}

// Global: one value serves all users, unlike the form folder below.
QString GetReportsFolder(TDMSession *s)
{
    return globalText(s, QStringLiteral("REPORTS_FOLDER"));
}

void SetReportsFolder(TDMSession *s, const QString &value)
{
    setGlobalText(s, QStringLiteral("REPORTS_FOLDER"), value);
}

QString GetReportsList(TDMSession *s)
{
    return globalText(s, QStringLiteral("REPORTS_LIST"));
}

void SetReportsList(TDMSession *s, const QString &value)
{
    setGlobalText(s, QStringLiteral("REPORTS_LIST"), value);
}

QString GetReportsFolderSave(TDMSession *s)
{
    return globalText(s, QStringLiteral("REPORTS_FOLDER_SAVE"));
}

void SetReportsFolderSave(TDMSession *s, const QString &value)
{
    setGlobalText(s, QStringLiteral("REPORTS_FOLDER_SAVE"), value);
}

// Kept for each user, under a cache line that includes the user's id.
QString GetFormFolder(TDMSession *s)
{
    return userText(s, QStringLiteral("FORM_FOLDER"));
}

void SetFormFolder(TDMSession *s, const QString &value)
{
    setUserText(s, QStringLiteral("FORM_FOLDER"), value);
}

QString GetOptimizerMode(TDMSession *s)
{
    return globalText(s, QStringLiteral("OPTIMIZER_MODE"));
}

void SetOptimizerMode(TDMSession *s, const QString &value)
{
    setGlobalText(s, QStringLiteral("OPTIMIZER_MODE"), value);
}

namespace {
// These flags are true only for a text that reads as the integer 1 ("1", "01", " 1"), where
// GetConstBool takes any number other than 0.
bool globalFlag(TDMSession *s, const QString &key)
{
    // "2" and "true" are false here, though GetConstBool takes both as true.
    return textToInt(globalText(s, key), 0) == 1;
}

void setGlobalFlag(TDMSession *s, const QString &key, bool value)
{
    // False is written as "0" and not as an empty text, which would not stay in the cache and
    // would be read from the table each time.
    setGlobalText(s, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
} // namespace

bool GetOpenForms(TDMSession *s)
{
    return globalFlag(s, QStringLiteral("OPEN_FORMS"));
}

void SetOpenForms(TDMSession *s, bool value)
{
    setGlobalFlag(s, QStringLiteral("OPEN_FORMS"), value);
}

bool GetUseReverseCourse(TDMSession *s)
{
    return globalFlag(s, QStringLiteral("USE_REVERSE_COURSE"));
}

void SetUseReverseCourse(TDMSession *s, bool value)
{
    setGlobalFlag(s, QStringLiteral("USE_REVERSE_COURSE"), value);
}

bool GetPrintFrOtherText(TDMSession *s)
{
    return globalFlag(s, QStringLiteral("PRINT_FR_OTHER_TEXT"));
}

void SetPrintFrOtherText(TDMSession *s, bool value)
{
    setGlobalFlag(s, QStringLiteral("PRINT_FR_OTHER_TEXT"), value);
}

int GetIncObjectID(TDMSession *s)
{
    return textToInt(globalText(s, QStringLiteral("INC_OBJECT_ID")), 0);
}

void SetIncObjectID(TDMSession *s, int value)
{
    setGlobalText(s, QStringLiteral("INC_OBJECT_ID"), QString::number(value));
    // Also changes the step in use by the running program; GetIncObjectID only reads the stored
    // number and leaves that step alone.
    fwids::IdStep() = value;
}

int GetUseSeparateID(TDMSession *s)
{
    // The key's spelling is part of the stored data: getter and setter must keep it alike, and
    // rows already saved are found only under it.
    return textToInt(globalText(s, QStringLiteral("USE_SEPARETE_ID")), 0);
}

void SetUseSeparateID(TDMSession *s, int value)
{
    setGlobalText(s, QStringLiteral("USE_SEPARETE_ID"), QString::number(value));
    // As with the id step, the running program takes the new value at once.
    fwids::UseSeparateId() = value;
}

int GetDefaultFont(TDMSession *s)
{
    // 8 stands in only for a text that is empty or not an integer; a stored "0" is returned as 0.
    return textToInt(userText(s, QStringLiteral("DEFAULT_FONT")), 8);
}

void SetDefaultFont(TDMSession *s, int value)
{
    setUserText(s, QStringLiteral("DEFAULT_FONT"), QString::number(value));
}

int GetStyleController(TDMSession *s)
{
    return textToInt(globalText(s, QStringLiteral("STYLE_CONTROLLER")), 0);
}

void SetStyleController(TDMSession *s, int value)
{
    setGlobalText(s, QStringLiteral("STYLE_CONTROLLER"), QString::number(value));
}
