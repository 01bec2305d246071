// The script functions that report scripts and templates call: organisation parameters,
// amounts in words, amount formats, settings, text splitting and month bounds.
#pragma once

#include <QObject>
#include <QString>

// The script function module "TFunctionsReport" (category "Zelmar"). It holds no state; the
// main session serves the functions that read the database. Dates are day numbers since
// 30.12.1899.
class TFunctionsReport : public QObject
{
    Q_OBJECT
public:
    // The text of the parameter aParamNameEng of the organisation aID (empty without a row).
    Q_INVOKABLE QString GetOrgParam(double aID, const QString &aParamNameEng);
    Q_INVOKABLE QString PSumToTextCurrency(double PSum, double aCurrencyID, bool bracket = true, bool aUSD = false,
                                           const QString &aDelimiter = QString(), bool aShowZero = false);
    // The whole part of the sum in Russian words; empty when no currency has the id.
    Q_INVOKABLE QString IntToText(double PSum, double aCurrencyID);
    Q_INVOKABLE QString FormatSum(const QString &aSum, int aRoundTo, bool aShowZero = false);
    Q_INVOKABLE QString GetConst(const QString &aName, bool aIsGlobal = false);
    Q_INVOKABLE QString ParseText(const QString &aStr, const QString &aDelimiter);
    Q_INVOKABLE double StartOfAMonth(int AYear, int AMonth);
    Q_INVOKABLE double EndOfAMonth(int AYear, int AMonth);
};

// The amount text formatted with the locale's thousands separator and "." before the
// decimals (none for roundTo 0 or less); the text is read with the program's decimal
// separator. Zero gives the empty text unless showZero; unreadable text comes back as it is.
QString FormatSumText(const QString &sum, int roundTo, bool showZero);

// Registers the module with the script layer (once) and removes it again.
void RegisterFunctionsReport();
void UnregisterFunctionsReport();
