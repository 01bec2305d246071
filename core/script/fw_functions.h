// Amounts in words, month names, period conditions and the script functions of TFunctions.
#pragma once

#include <QObject>
#include <QString>

// One three-digit group (0 to 999) in words with its group word; kinds are 1 units,
// 2 thousands (feminine units), 3 millions, 4 billions, 5 trillions. Every word ends with
// one blank.
void GroupToWords(int value, int kind, QString &text, bool english);
// The largest amount the words reach (the trillions are the last group).
constexpr qint64 MaxSumInWords = 999999999999999LL;
// A non-negative whole amount in words ("двадцать одна тысяча "); an amount above
// MaxSumInWords fails with EFWError instead of losing its leading digits.
QString SumToWords(bool english, qint64 amount);
// A sum with its currency words: the sum is first rounded to the digits, then split into
// the whole part (in words, with the word for 1, for 2 to 4 or for 5 and more) and the
// cents (in digits, with their own three words). Dollars writes the whole part in English
// without currency words. The first letter after the opening blank or bracket is raised.
// A sum that rounds to more than MaxSumInWords fails with EFWError (a script error in scripts).
QString PSumToText(double sum, int digits, const QString &word1, const QString &word3, const QString &word5,
                   const QString &cent1, const QString &cent3, const QString &cent5, bool bracket, bool dollars,
                   const QString &delimiter, bool showZero = false);
// The month's name, genitive ("Января") or nominative ("Январь"); empty outside 1 to 12.
QString GetMonth(int month, bool genitive);
// The where text of a period on a date field in the main session's date form: "0=0" with
// neither date, one bound, or both joined by " and  ".
QString FilterByPeriod(const QString &field, double start, double end);
// The same with the dates as texts (a text that is no date counts as none).
QString FilterByPeriodStr(const QString &field, const QString &start, const QString &end);

// The script function module "Zelmar": every script may call these functions. Dates are
// day numbers since 30.12.1899.
class TFunctions : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QString DateToStrSession(double e);
    Q_INVOKABLE QString DateTimeToStrSession(double e);
    Q_INVOKABLE double fwRoundTo(double e, int to);
    Q_INVOKABLE QString PSumToText(double sum, int roundTo, const QString &word1, const QString &word3,
                                   const QString &word5, const QString &cent1, const QString &cent3,
                                   const QString &cent5, bool bracket, bool usd, const QString &delimiter,
                                   bool showZero = false);
    Q_INVOKABLE QString GetMonth(int month, bool genitive);
    Q_INVOKABLE QString FilterByPeriod(const QString &field, double start, double end);
    Q_INVOKABLE QString FilterByPeriodStr(const QString &field, const QString &start, const QString &end);
};

// Registers TFunctions with the script layer (with the declarations and descriptions that
// script editors show) and removes it again.
void RegisterFunctions();
void UnregisterFunctions();
