// The report script functions: each function reads its arguments by position and fails as a
// script error, never with an exception across the script engine.
#include "report_functions.h"

#include <core/base/fw_decimal.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_strings.h>
#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/script/fw_functions.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QLocale>
#include <QVariantList>

#include <cmath>
#include <memory>

namespace {

// The same name serves the check, the registration and the removal, so these three stay in step.
const QString ModuleName = QStringLiteral("TFunctionsReport");

// The currency of the id, or an empty one (id 0) when none is stored under it.
std::unique_ptr<TpdCurrency> currencyById(double id)
{
    // The pointer owns the object, so it goes when the calling script function ends, although the
    // main session is passed to it.
    auto currency = std::make_unique<TpdCurrency>(MainSession());
    // Scripts pass ids as doubles; rounding to the nearest whole number, not cutting, turns
    // 41.9999999 into 42.
    currency->Load(TObjectID::fromInt(std::llround(id)));
    return currency;
}

// Digits of the whole part grouped by threes with the locale's group separator.
QString groupDigits(const QString &digits, const QString &separator)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three. For
        // "1234567" that is before i = 1 (six left) and i = 4 (three left); the test i > 0 keeps
        // "123456" from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString FormatSumText(const QString &sum, int roundTo, bool showZero)
{
    const QChar separator = fwDecimalSeparator();
    QString text = sum;
    // The C locale used below reads only ".", so the first program separator is turned into one.
    // Text already written with "." is read as well.
    if (separator != QLatin1Char('.')) {
        const qsizetype at = text.indexOf(separator);
        if (at >= 0)
            text[at] = QLatin1Char('.');
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Empty text is not a number either and comes back empty; infinities and NaN also return as
    // they were given.
    if (!ok || !std::isfinite(value))
        return sum;
    // The test looks at the value before rounding: "0.001" with two decimals is not zero here and
    // comes out as "0.00" even without showZero.
    if (!showZero && value == 0)
        return QString();
    const int decimals = qMax(0, roundTo);
    // Halves round away from zero, as amounts are rounded everywhere else.
    const double scale = std::pow(10.0, decimals);
    // The absolute value keeps the sign away from the digit grouping; it is put back at the end.
    // For "-1234.565" and one decimal the steps are 12345.65, 12346 and 1234.6, and the result is
    // "-1", the group separator, then "234.6".
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    const QString fixed = QString::number(rounded, 'f', decimals);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString out = groupDigits(point < 0 ? fixed : fixed.left(point), QLocale().groupSeparator());
    if (point >= 0)
        out += fixed.mid(point);
    // Testing the rounded amount too avoids a minus before zero: "-0.004" with two decimals gives
    // "0.00".
    if (value < 0 && rounded != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString TFunctionsReport::GetOrgParam(double aID, const QString &aParamNameEng)
{
    return ScriptGuarded(this, [&] {
        // The values and the names are parallel lists, so both must keep the same order: the
        // organisation id first, then the parameter name.
        TSDQuery *q = OpenSQLFile(MainSession(), &TpdOrg::staticMetaObject, nullptr,
                                  QVariantList{QVariant::fromValue(TObjectID::fromInt(std::llround(aID))), aParamNameEng},
                                  QVariantList{QStringLiteral("OrgID"), QStringLiteral("ParamNameEng")},
                                  QStringLiteral("GetOrgParam"));
        // Only the first field of the first row counts, and it is copied out before the query is
        // closed.
        const QString value = q->Eof() ? QString() : q->FieldValue(0).toString();
        q->Close();
        return value;
    });
}

QString TFunctionsReport::PSumToTextCurrency(double PSum, double aCurrencyID, bool bracket, bool aUSD,
                                             const QString &aDelimiter, bool aShowZero)
{
    return ScriptGuarded(this, [&] {
        // An unknown id gives an empty currency object, not a null pointer, so the call below is
        // made in either case.
        const auto currency = currencyById(aCurrencyID);
        return currency->SumToText(bracket, aUSD, PSum, aDelimiter, aShowZero);
    });
}

QString TFunctionsReport::IntToText(double PSum, double aCurrencyID)
{
    return ScriptGuarded(this, [&] {
        const auto currency = currencyById(aCurrencyID);
        if (!currency->HasID())
            return QString();
        // The sum as an exact decimal with four places; only its whole part is written.
        const qint64 scaled = std::llround(std::fabs(PSum) * 10000.0);
        // Integer division drops the fraction after rounding to four places: 12.5 gives 125000 and
        // then 12, while 12.99999 rounds to 130000 and gives 13. The sign is already gone, so
        // -12.5 also gives 12.
        return SumToWords(false, scaled / 10000);
    });
}

QString TFunctionsReport::FormatSum(const QString &aSum, int aRoundTo, bool aShowZero)
{
    // Unreadable text is answered with the text itself and not with an exception, so this call
    // runs without ScriptGuarded.
    return FormatSumText(aSum, aRoundTo, aShowZero);
}

QString TFunctionsReport::GetConst(const QString &aName, bool aIsGlobal)
{
    return ScriptGuarded(this, [&] { return aIsGlobal ? GetConstStr(aName) : GetUserConstStr(aName); });
}

QString TFunctionsReport::ParseText(const QString &aStr, const QString &aDelimiter)
{
    // Without a delimiter the text stays one line.
    QStringList parts;
    // Only the first character of the delimiter is used, and at(0) needs a text that is not empty,
    // hence the separate branch.
    if (aDelimiter.isEmpty())
        parts << aStr;
    else
        SplitString(aStr, aDelimiter.at(0), parts);
    QString out;
    // Each part gets a line end, the last one too: the parts "a" and "b" give "a", CR LF, "b", CR
    // LF.
    for (const QString &part : std::as_const(parts))
        out += part + QStringLiteral("\r\n");
    return out;
}

double TFunctionsReport::StartOfAMonth(int AYear, int AMonth)
{
    // QDate checks the pair itself: month 13 or 0, or year 0, makes the date invalid.
    const QDate first(AYear, AMonth, 1);
    if (!first.isValid())
        ScriptThrowError(this, QStringLiteral("Неверный месяц %1.%2").arg(AMonth).arg(AYear));
    return fwDateToDays(first);
}

double TFunctionsReport::EndOfAMonth(int AYear, int AMonth)
{
    const QDate first(AYear, AMonth, 1);
    if (!first.isValid())
        ScriptThrowError(this, QStringLiteral("Неверный месяц %1.%2").arg(AMonth).arg(AYear));
    // Stepping a month on and a day back finds the length of the month: 1.2.2024 goes to 1.3.2024
    // and back to 29.2.2024, and December passes through January of the next year. The time
    // reaches the last millisecond, so an upper bound covers the whole day. UTC has no clock
    // changes that could shift it.
    return fwDateTimeToDays(QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999), Qt::UTC));
}

void RegisterFunctionsReport()
{
    if (ScriptModules().contains(ModuleName))
        return;
    const QString category = QStringLiteral("Zelmar");
    // The declarations repeat defaults of the Q_INVOKABLE methods, such as bracket = True and
    // aShowZero = False, and list the arguments in the same order. Change both places together.
    const QList<TScriptFunctionInfo> functions = {
        {QStringLiteral("function GetOrgParam(aID: double; aParamNameEng: string): String"), category,
         QStringLiteral("Параметр организации aID - ид организации, aParamNameEng - наименование параметра англ.")},
        {QStringLiteral("function PSumToTextCurrency (PSum: double; aCurrencyID: TObjectID; bracket: boolean = True; "
                        "aUSD: Boolean = False; aDelimiter: string; aShowZero: Boolean = False ): string;"),
         category,
         QStringLiteral("Сумма в валюте прописью. PSum -сумма, CurrencyID - ИД валюты, bracket - в скобках; aUSD - "
                        "англ., aDelimiter - разделитель, aShowZero - выводить 0 ")},
        {QStringLiteral("function IntToText (PSum: double; aCurrencyID: TObjectID): string;"), category,
         QStringLiteral("Сумма прописью. PSum -сумма, CurrencyID - ИД валюты")},
        {QStringLiteral("function FormatSum(aSum: string; aRoundTo: integer; aShowZero: Boolean = False ): string;"),
         category, QStringLiteral("Формат для сумм RoundTo - кол-во знаков после запятой")},
        {QStringLiteral("function GetConst(aName: string; aIsGlobal: Boolean = False ): string;"), category,
         QStringLiteral("Получение значения константы. aName - название константы, aIsGlobal - признак глобальной "
                        "константы ")},
        {QStringLiteral("function ParseText(aStr: string; aDelimiter: string;)"), category,
         QStringLiteral("Разбиение текста на строки. aStr - строка, aDelimiter - разделитель (1 символ)")},
        {QStringLiteral("function StartOfAMonth(Const AYear: Word; Const AMonth: Word): TDateTime;"), category,
         QStringLiteral("Первый день месяца ")},
        {QStringLiteral("function EndOfAMonth(Const AYear: Word; Const AMonth: Word): TDateTime;"), category,
         QStringLiteral("Последний день месяца ")},
    };
    // The lambda makes a fresh object when called; as the class holds no state, instances are
    // interchangeable.
    RegisterScriptModule(ModuleName, [] { return new TFunctionsReport; }, functions);
}

void UnregisterFunctionsReport()
{
    UnregisterScriptModule(ModuleName);
}
