// The script functions of the shell.
#include "functions_const.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/script/fw_script.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <QList>

namespace {

// Registering and unregistering both take the module name from here, so the two calls cannot drift
// apart in spelling.
const QString &moduleName()
{
    static const QString name = QStringLiteral("TFunctionsConst");
    return name;
}

// Turns a missing main session into an exception, so callers can use the returned pointer without
// a null check.
TDMSession *mainSessionOrFail()
{
    TDMSession *session = MainSession();
    if (!session)
        throw EFWError(QStringLiteral("Нет соединения с базой данных"));
    return session;
}

QString dateText(TDMSession *session, TDateTime date)
{
    // The no-date bound (-700000) is formatted like any other day number.
    return session->DateToSQL(fwDaysToDate(date.value));
}

// A null object is written as the text of a default-constructed TObjectID, so a setting without an
// object still gives an id text instead of a null dereference.
QString idText(const TPDObject *object)
{
    return IDToStr(object ? object->GetID() : TObjectID());
}

// The lambda keeps only the bare name pointer, not a copy of the text; the callers below pass
// string literals, which outlive any call.
QString guarded(QObject *module, const char *name)
{
    return ScriptGuarded(module, [name] { return TFunctionsConst::CallConstFunction(QString::fromLatin1(name)); });
}

} // namespace

// Only the argument is upper-cased, so "DateWork" and "datework" both become "DATEWORK" and match;
// a literal added below must itself be upper case or its branch is never reached.
QString TFunctionsConst::CallConstFunction(const QString &name)
{
    const QString upper = name.toUpper();
    // Fetched before the name is compared, so without a session even an unknown name throws
    // instead of giving an empty string.
    TDMSession *session = mainSessionOrFail();
    if (upper == QLatin1String("DATEWPERIODBEGIN"))
        return dateText(session, GetDateWPeriodBegin(session));
    if (upper == QLatin1String("DATEWPERIODEND"))
        return dateText(session, GetDateWPeriodEnd(session));
    if (upper == QLatin1String("DATEWORK"))
        return dateText(session, GetDateWork(session));
    if (upper == QLatin1String("CURRENTMOL"))
        return idText(GetCurrentMol(session));
    if (upper == QLatin1String("CURRENTPDR"))
        return idText(GetCurrentPdr(session));
    if (upper == QLatin1String("CURRENTORG"))
        return idText(GetCurrentOrg(session));
    // This getter yields an id rather than an object, so it bypasses idText.
    if (upper == QLatin1String("BASECURRENCYID"))
        return IDToStr(GetBaseCurrencyID(session));
    return QString();
}

// Each name must match a branch of CallConstFunction: a misspelt one compiles and gives an empty
// string, not an error.
QString TFunctionsConst::DateWPeriodBegin() { return guarded(this, "DateWPeriodBegin"); }
QString TFunctionsConst::DateWPeriodEnd() { return guarded(this, "DateWPeriodEnd"); }
QString TFunctionsConst::DateWork() { return guarded(this, "DateWork"); }
QString TFunctionsConst::CurrentMol() { return guarded(this, "CurrentMol"); }
QString TFunctionsConst::CurrentPdr() { return guarded(this, "CurrentPdr"); }
QString TFunctionsConst::CurrentOrg() { return guarded(this, "CurrentOrg"); }
QString TFunctionsConst::BaseCurrencyID() { return guarded(this, "BaseCurrencyID"); }

void RegisterFunctionsConst()
{
    const QString category = QStringLiteral("Zelmar");
    // Read as UTF-8 because the descriptions are Cyrillic, which fromLatin1 would garble.
    const auto f = [&category](const char *declaration, const char *description) {
        return TScriptFunctionInfo {QString::fromUtf8(declaration), category, QString::fromUtf8(description)};
    };
    // A new function needs an entry here, an invokable method and a branch in CallConstFunction.
    const QList<TScriptFunctionInfo> functions = {
        f("function DateWPeriodBegin: String", "Начало рабочего периода"),
        f("function DateWPeriodEnd: String", "Конец рабочего периода"),
        f("function DateWork: String", "Рабочая дата"),
        f("function CurrentMol: String", "Текущий пользователь"),
        f("function CurrentPdr: String", "Текущее подразделение"),
        f("function CurrentOrg: String", "Собственная организация"),
        f("function BaseCurrencyID: String", "Базовая валюта"),
    };
    RegisterScriptModule(moduleName(), [] { return new TFunctionsConst; }, functions);
}

void UnregisterFunctionsConst()
{
    UnregisterScriptModule(moduleName());
}
