// The script functions of currencies: rounding by a currency's rules.
#pragma once

#include <QObject>
#include <QString>

// The script function module of currencies (category "Zelmar"). Each call loads the
// currency by its id in the main session and frees it afterwards.
class TFunctionsCurrency : public QObject
{
    Q_OBJECT
public:
    // RoundSum of the currency whose id the text holds.
    Q_INVOKABLE double RoundCur(double e, const QString &currencyId);
    // RoundSumByStep with the payment type as the plain flag: a non-zero type rounds to
    // digits only.
    Q_INVOKABLE double RoundCurDigit(double e, const QString &currencyId, int typeOpl = 0);
};

// Adds the module to the script layer; a second call replaces it.
void RegisterCurrencyFunctions();
void UnregisterCurrencyFunctions();
