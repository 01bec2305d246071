// Accessors of the settings store: every key read is kept in the session's settings cache.
#pragma once

#include <core/base/fw_types.h>

#include <functional>

class TDMSession;
class TFWObject;

// The logged-in user's id, set by the shell at login: every per-user accessor uses it.
TObjectID &ConstantsCurrentUserID();

// Notifications the main window fills to show the work date, period and sub-division.
std::function<void()> &OnWorkDateChange();
std::function<void()> &OnWorkPeriodChange();
std::function<void()> &OnPdrChange();

// The date that stands for "no date" in date settings and bounds.
constexpr double NoDate = -700000;

// Session accessors.
QString GetConstValue(TDMSession *session, const QString &key);
QString GetUserConstValue(TDMSession *session, const QString &key, TObjectID userId);
// The current user's value of the key on the session, else the global one.
QString GetUserOrGlobalConstValue(TDMSession *session, const QString &key);
// The object named by the id stored under the key, loaded once per session and owned by it
// (an empty, unsaved object when the key has no row).
TFWObject *GetConstObject(TDMSession *session, const QString &key, TPDClass cls);
TFWObject *GetUserConstObject(TDMSession *session, const QString &key, TPDClass cls, TObjectID userId);
void SetConstValue(TDMSession *session, const QString &key, const QString &value);
void SetUserConstValue(TDMSession *session, const QString &key, const QString &value, TObjectID userId);
void SetConstObject(TDMSession *session, const QString &key, TFWObject *object);
void SetUserConstObject(TDMSession *session, const QString &key, TFWObject *object, TObjectID userId);
// Drops the session's cache lines of the key, the global one and the user's, with the objects
// they keep: the next read goes to the table.
void DropConstLines(TDMSession *session, const QString &key, TObjectID userId);

// Main-session accessors (per-user ones for the current user).
QString GetConstStr(const QString &key);
QString GetUserConstStr(const QString &key);
QString GetUserOrGlobalConstStr(const QString &key);
bool GetConstBool(const QString &key);
bool GetUserConstBool(const QString &key);
TObjectID GetConstID(const QString &key);
TObjectID GetUserConstID(const QString &key);
void SetConstStr(const QString &key, const QString &value);
void SetUserConstStr(const QString &key, const QString &value);

// Typed accessors of the core settings.
TDateTime GetDateWork(TDMSession *session);
void SetDateWork(TDMSession *session, TDateTime value);
TDateTime GetDateWPeriodBegin(TDMSession *session);
TDateTime GetDateWPeriodEnd(TDMSession *session);
void SetDateWPeriod(TDMSession *session, TDateTime begin, TDateTime end);
TDateTime GetDateClose(TDMSession *session);
void SetDateClose(TDMSession *session, TDateTime value);
TObjectID GetBaseCurrencyID(TDMSession *session);
void SetBaseCurrencyID(TDMSession *session, TObjectID value);
TObjectID GetNdeCurrencyID(TDMSession *session);
void SetNdeCurrencyID(TDMSession *session, TObjectID value);
QString GetOpenFormArray(TDMSession *session);
void SetOpenFormArray(TDMSession *session, const QString &value);
QString GetReportsFolder(TDMSession *session);
void SetReportsFolder(TDMSession *session, const QString &value);
QString GetReportsList(TDMSession *session);
void SetReportsList(TDMSession *session, const QString &value);
QString GetReportsFolderSave(TDMSession *session);
void SetReportsFolderSave(TDMSession *session, const QString &value);
QString GetFormFolder(TDMSession *session);
void SetFormFolder(TDMSession *session, const QString &value);
bool GetOpenForms(TDMSession *session);
void SetOpenForms(TDMSession *session, bool value);
bool GetUseReverseCourse(TDMSession *session);
void SetUseReverseCourse(TDMSession *session, bool value);
int GetIncObjectID(TDMSession *session);
void SetIncObjectID(TDMSession *session, int value);
int GetUseSeparateID(TDMSession *session);
void SetUseSeparateID(TDMSession *session, int value);
int GetDefaultFont(TDMSession *session);
void SetDefaultFont(TDMSession *session, int value);
QString GetOptimizerMode(TDMSession *session);
void SetOptimizerMode(TDMSession *session, const QString &value);
bool GetPrintFrOtherText(TDMSession *session);
void SetPrintFrOtherText(TDMSession *session, bool value);
int GetStyleController(TDMSession *session);
void SetStyleController(TDMSession *session, int value);

// Text forms of the values.
QString ConstDateText(TDateTime date);
TDateTime ConstTextToDate(const QString &text, TDateTime fallback);
