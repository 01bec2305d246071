// The script functions of the shell: the user's work date and period, the current MOL,
// sub-division, own organisation and base currency.
#pragma once

#include <QObject>
#include <QString>

// The script function module "Zelmar" of the shell. It keeps no state: every call reads the
// settings of the main session at that moment.
class TFunctionsConst : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString DateWPeriodBegin();
    Q_INVOKABLE QString DateWPeriodEnd();
    Q_INVOKABLE QString DateWork();
    Q_INVOKABLE QString CurrentMol();
    Q_INVOKABLE QString CurrentPdr();
    Q_INVOKABLE QString CurrentOrg();
    Q_INVOKABLE QString BaseCurrencyID();

    // The value of the function whose name is given (compared upper-cased); empty for a name
    // that is none of the seven. Dates in the main session's date form, ids as id text ("0"
    // for a setting that names no object). Fails with EFWError without a main session.
    static QString CallConstFunction(const QString &name);
};

// Adds the module to the script layer; a second call replaces it.
void RegisterFunctionsConst();
void UnregisterFunctionsConst();
