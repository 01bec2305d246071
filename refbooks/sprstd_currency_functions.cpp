// The script functions of currencies.
#include "sprstd_currency_functions.h"

#include "sprstd_currency.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>

#include <memory>

namespace {

// Both rounding functions pass a small callback to one shared helper, which finds the currency by
// id in the main session, runs the callback inside the script guard and frees the currency.
// Registration and removal take the module name from this one function, so they address the same
// entry.
const QString &moduleName()
{
    static const QString name = QStringLiteral("TFunctionsCurrency");
    return name;
}

// Runs work on the currency of the id in the main session; a failure becomes a script error.
double withCurrency(QObject *module, const QString &currencyId, const std::function<double(TpdCurrency *)> &work)
{
    double result = 0;
    ScriptGuarded(module, [&] {
        TDMSession *session = MainSession();
        if (!session)
            throw EFWError(QStringLiteral("Нет соединения с базой данных"));
        // Owned by the pointer, so the currency is freed even when the work throws.
        std::unique_ptr<TPDObject> currency(
            TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, StrToID(currencyId)));
        result = work(static_cast<TpdCurrency *>(currency.get()));
        // The guarded block returns a text; the number leaves through the captured result.
        return QString();
    });
    return result;
}

} // namespace

double TFunctionsCurrency::RoundCur(double e, const QString &currencyId)
{
    return withCurrency(this, currencyId, [e](TpdCurrency *c) { return c->RoundSum(e); });
}

double TFunctionsCurrency::RoundCurDigit(double e, const QString &currencyId, int typeOpl)
{
    return withCurrency(this, currencyId, [e, typeOpl](TpdCurrency *c) { return c->RoundSumByStep(typeOpl != 0, e); });
}

void RegisterCurrencyFunctions()
{
    const QString category = QStringLiteral("Zelmar");
    // The compiler does not check these texts against the methods, so a changed parameter or
    // default, such as TypeOpl = 0, must be edited in both places.
    const QList<TScriptFunctionInfo> functions = {
        {QStringLiteral("function RoundCur(e: Extended, CurrencyID: String): Extended"), category,
         QStringLiteral("Округление по валюте")},
        {QStringLiteral("function RoundCurDigit(e: Extended, CurrencyID: String, TypeOpl: integer = 0): Extended"),
         category, QStringLiteral("Округление по валюте по цифрам")},
    };
    RegisterScriptModule(moduleName(), [] { return new TFunctionsCurrency; }, functions);
}

void UnregisterCurrencyFunctions()
{
    UnregisterScriptModule(moduleName());
}
