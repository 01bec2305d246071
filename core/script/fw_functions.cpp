// Amounts in words, month names, period conditions and the script functions of TFunctions.
#include "fw_functions.h"

#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include "fw_script.h"
#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>

#include <QDateTime>

#include <cmath>

namespace {

// Puts amounts into Russian or English words, names months, builds SQL conditions for a period,
// and offers all this to scripts. An amount is rounded, split into whole part and cents, and the
// whole part is cut into groups of three digits; each group is worded on its own, with a group
// word in the form that its last digits call for. Periods travel as day numbers, where zero or
// less means no bound, and are written in the session's date format. The script methods pass their
// arguments on to free functions, and registration hands the script engine their declarations and
// a factory.
struct UnitWords
{
    QString masculine;
    QString feminine;
    QString english;
};

// The index must be 0 to 9 and is not checked. Every word ends with a blank, here and in the
// tables below, so that callers can simply append; 0 has empty words.
const UnitWords &unitWords(int n)
{
    static const UnitWords words[10] = {
        {},
        {QStringLiteral("один "), QStringLiteral("одна "), QStringLiteral("one ")},
        {QStringLiteral("два "), QStringLiteral("две "), QStringLiteral("two ")},
        {QStringLiteral("три "), QStringLiteral("три "), QStringLiteral("three ")},
        {QStringLiteral("четыре "), QStringLiteral("четыре "), QStringLiteral("four ")},
        {QStringLiteral("пять "), QStringLiteral("пять "), QStringLiteral("five ")},
        {QStringLiteral("шесть "), QStringLiteral("шесть "), QStringLiteral("six ")},
        {QStringLiteral("семь "), QStringLiteral("семь "), QStringLiteral("seven ")},
        {QStringLiteral("восемь "), QStringLiteral("восемь "), QStringLiteral("eight ")},
        {QStringLiteral("девять "), QStringLiteral("девять "), QStringLiteral("nine ")},
    };
    return words[n];
}

// Russian and English words of 10 to 19.
const QString &teenWord(int n, bool english)
{
    static const QString russian[10] = {
        QStringLiteral("десять "), QStringLiteral("одиннадцать "), QStringLiteral("двенадцать "),
        QStringLiteral("тринадцать "), QStringLiteral("четырнадцать "), QStringLiteral("пятнадцать "),
        QStringLiteral("шестнадцать "), QStringLiteral("семнадцать "), QStringLiteral("восемнадцать "),
        QStringLiteral("девятнадцать ")};
    static const QString englishWords[10] = {
        QStringLiteral("ten "), QStringLiteral("eleven "), QStringLiteral("twelve "), QStringLiteral("thirteen "),
        QStringLiteral("fourteen "), QStringLiteral("fifteen "), QStringLiteral("sixteen "),
        QStringLiteral("seventeen "), QStringLiteral("eighteen "), QStringLiteral("nineteen ")};
    return english ? englishWords[n - 10] : russian[n - 10];
}

// Words of 20, 30, ... 90.
const QString &tensWord(int tens, bool english)
{
    // Entries 0 and 1 are empty because 10 to 19 have words of their own in teenWord.
    static const QString russian[10] = {
        {}, {}, QStringLiteral("двадцать "), QStringLiteral("тридцать "), QStringLiteral("сорок "),
        QStringLiteral("пятьдесят "), QStringLiteral("шестьдесят "), QStringLiteral("семьдесят "),
        QStringLiteral("восемьдесят "), QStringLiteral("девяносто ")};
    static const QString englishWords[10] = {
        {}, {}, QStringLiteral("twenty "), QStringLiteral("thirty "), QStringLiteral("forty "),
        QStringLiteral("fifty "), QStringLiteral("sixty "), QStringLiteral("seventy "),
        QStringLiteral("eighty "), QStringLiteral("ninety ")};
    return english ? englishWords[tens] : russian[tens];
}

// Words of 100, 200, ... 900.
const QString &hundredsWord(int hundreds, bool english)
{
    static const QString russian[10] = {
        {}, QStringLiteral("сто "), QStringLiteral("двести "), QStringLiteral("триста "),
        QStringLiteral("четыреста "), QStringLiteral("пятьсот "), QStringLiteral("шестьсот "),
        QStringLiteral("семьсот "), QStringLiteral("восемьсот "), QStringLiteral("девятьсот ")};
    static const QString englishWords[10] = {
        {}, QStringLiteral("one hundred "), QStringLiteral("two hundred "), QStringLiteral("three hundred "),
        QStringLiteral("four hundred "), QStringLiteral("five hundred "), QStringLiteral("six hundred "),
        QStringLiteral("seven hundred "), QStringLiteral("eight hundred "), QStringLiteral("nine hundred ")};
    return english ? englishWords[hundreds] : russian[hundreds];
}

// The group words of thousands to trillions: forms 1, 2, 3 and English. Some Russian words
// hold Latin letters that look like Cyrillic ones; they are printed exactly so.
const QString &groupWord(int kind, int form, bool english)
{
    static const QString words[4][4] = {
    {QStringLiteral("тысяча "), QStringLiteral("тысячи "), QStringLiteral("тысяч "), QStringLiteral("thousand ")},
    {QStringLiteral("миллион "), QStringLiteral("миллиона "), QStringLiteral("миллионов "), QStringLiteral("million ")},
    {QStringLiteral("миллиapд "), QStringLiteral("миллиаpдa "), QStringLiteral("миллиapдoв "), QStringLiteral("milliard ")},
    {QStringLiteral("триллион "), QStringLiteral("триллионa "), QStringLiteral("триллионoв "), QStringLiteral("trillion ")}
    };
    // Kind 2 (thousands) is row 0 and kind 5 (trillions) row 3, so the caller must keep kind
    // within 2 to 5. English has a single form, in the last column.
    return words[kind - 2][english ? 3 : form - 1];
}

// Form 1 for 1, form 2 for 2 to 4, form 3 for everything else (0, 5 to 9).
int unitForm(int digit)
{
    if (digit == 1)
        return 1;
    if (digit >= 2 && digit <= 4)
        return 2;
    return 3;
}

// The form of a number by its last two digits: 1 but not 11; 2 to 4 but not 12 to 14; else 3.
int numberForm(qint64 n)
{
    // The last two digits decide first: 112 ends in 12 and takes form 3, while 122 ends in 22 and
    // takes form 2 by its last digit.
    const qint64 last2 = n % 100;
    if (last2 >= 11 && last2 <= 19)
        return 3;
    return unitForm(int(n % 10));
}

// The parameters are named after a sample number, not after the form: word1 is form 1, word3 is
// form 2 and word5 is form 3.
const QString &formWord(int form, const QString &word1, const QString &word3, const QString &word5)
{
    return form == 1 ? word1 : form == 2 ? word3 : word5;
}

// Tries the formats in order, and the first that fits the whole text wins. Empty text fits none
// and gives 0, which FilterByPeriod takes as no bound.
double daysOf(const QString &text)
{
    const QString t = text.trimmed();
    static const char *const dateTimeFormats[] = {"dd.MM.yyyy hh:mm:ss", "d.M.yyyy h:mm:ss", "dd.MM.yyyy hh:mm",
                                                  "d.M.yyyy h:mm", "yyyy-MM-dd hh:mm:ss"};
    for (const char *f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return fwDateTimeToDays(dt);
    }
    static const char *const dateFormats[] = {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"};
    for (const char *f : dateFormats) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19yy. Years before 1950 move up a century, so 24
            // becomes 2024 and 49 becomes 2049, while 50 stays 1950.
            if (QLatin1String(f) == QLatin1String("dd.MM.yy") && d.year() < 1950)
                d = d.addYears(100);
            return fwDateToDays(d);
        }
    }
    return 0;
}

// The main session decides the format when there is one; without it the fixed Russian form is
// used. The time of day is dropped.
QString sessionDate(double days)
{
    const QDate date = fwDaysToDate(days);
    if (TDMSession *s = MainSession())
        return s->DateToSQL(date);
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString sessionDateTime(double days)
{
    const QDateTime dt = fwDaysToDateTime(days);
    if (TDMSession *s = MainSession())
        return s->DateTimeToSQL(dt);
    return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString tooLargeText(const QString &amount)
{
    return QStringLiteral("Сумма %1 слишком велика для записи прописью: наибольшая сумма "
                          "999 999 999 999 999")
        .arg(amount);
}

} // namespace

// Words one group of up to three digits; text is cleared first, so it holds this group alone. Kind
// 1 is the units, 2 the thousands, up to 5 for the trillions. Example: 342 with kind 2 in Russian
// gives "триста ", leaves 42, adds "сорок " and the feminine "две ", and form 2 adds "тысячи ".
void GroupToWords(int value, int kind, QString &text, bool english)
{
    text.clear();
    if (value / 100 >= 1) {
        text += hundredsWord(value / 100 % 10, english);
        value %= 100;
    }
    // The Russian word for thousand is feminine and the larger group words are masculine: "одна
    // тысяча" but "один миллион".
    const bool feminine = kind == 2;
    const auto unit = [&](int digit) -> const QString & {
        const UnitWords &w = unitWords(digit);
        return english ? w.english : feminine ? w.feminine : w.masculine;
    };
    // Form 3 stands for the cases that set nothing below: the teens ("двенадцать тысяч") and round
    // hundreds ("сто тысяч").
    int form = 3;
    if (value >= 1 && value <= 9) {
        text += unit(value);
        form = unitForm(value);
    } else if (value >= 10 && value <= 19) {
        text += teenWord(value, english);
    } else if (value >= 20) {
        text += tensWord(value / 10, english);
        if (value % 10 >= 1)
            text += unit(value % 10);
        // Round tens pass 0 here and get form 3, as in "двадцать тысяч".
        form = unitForm(value % 10);
    }
    // The units have no group word; PSumToText adds the currency word after them.
    if (kind >= 2 && kind <= 5)
        text += groupWord(kind, form, english);
}

// Zero and negative amounts give an empty text, because no group is then above 0. Example: 1002015
// gives 1 million, 2 thousands and 15 units, worded "один миллион две тысячи пятнадцать ".
QString SumToWords(bool english, qint64 amount)
{
    // Checked first, because the remainder by 1000 in the loop would silently drop digits above
    // the trillions.
    if (amount > MaxSumInWords)
        throw EFWError(tooLargeText(QString::number(amount)));
    QString result;
    QString group;
    qint64 rest = amount;
    static const qint64 scales[5] = {1000000000000LL, 1000000000LL, 1000000LL, 1000LL, 1LL};
    for (int i = 0; i < 5; ++i) {
        const qint64 g = rest / scales[i];
        rest %= scales[i];
        // An empty group is skipped together with its group word, so 1000005 reads "один миллион
        // пять " with no thousands in between.
        if (g > 0) {
            // The kind runs against the index: scale 0, the trillions, is kind 5 and scale 4, the
            // units, is kind 1.
            GroupToWords(int(g % 1000), 5 - i, group, english);
            result += group;
        }
    }
    return result;
}

// Example in Russian with two digits, no bracket and a blank as delimiter: 21.05 splits into 21
// and 5, gives " двадцать один ", then word1 since 21 takes form 1, then the blank, "5 " and
// cent5. The first letter is made a capital at the end. In dollar mode the words are English and
// the currency words are left out.
QString PSumToText(double sum, int digits, const QString &word1, const QString &word3, const QString &word5,
                   const QString &cent1, const QString &cent3, const QString &cent5, bool bracket, bool dollars,
                   const QString &delimiter, bool showZero)
{
    // The whole sum is rounded first, then split in exact integers, so that 0.995 reads as
    // one whole with no cents and 0.05 gives 5 cents.
    const int d = qMax(0, digits);
    const double rounded = fwRoundTo(d, sum);
    // Sums below zero give an empty text, and so does zero unless showZero is set. The condition
    // is negated as a whole so that NaN, which fails every comparison, ends here too.
    if (!(rounded > 0 || (showZero && rounded >= 0)))
        return QString();
    // Beyond the trillions there is no group word, and the scaled sum would overflow.
    if (!(rounded < double(MaxSumInWords) + 1))
        throw EFWError(tooLargeText(QString::number(sum, 'f', d)));
    // Whole part and cents apart, so that no digit count makes the scaled sum overflow.
    const qint64 scale = qint64(std::llround(std::pow(10.0, qMin(d, 18))));
    // 1234.56 with scale 100 gives whole 1234 and cents 56. The cents are rounded rather than cut,
    // because the binary fraction may lie just below 0.56.
    qint64 whole = qint64(std::floor(rounded));
    qint64 cents = std::llround((rounded - double(whole)) * double(scale));
    // Keeps cents below scale: a fraction that rounds up to 100 of 100 is carried into the whole
    // part.
    if (cents >= scale) {
        ++whole;
        cents -= scale;
    }
    // Taken after the carry, so it describes the numbers that are printed.
    const bool zero = whole == 0 && cents == 0;

    // One character stands before the words in either case, which puts the first letter at index 1
    // for the capital below.
    QString text = bracket ? QStringLiteral("(") : QStringLiteral(" ");
    text += SumToWords(dollars, whole);
    if (bracket)
        text += QStringLiteral(") ");
    if (!dollars)
        text += formWord(numberForm(whole), word1, word3, word5);
    // SumToWords gives nothing for 0, so a digit stands in for the missing words.
    if (showZero && zero)
        text.prepend(QStringLiteral("0 "));
    if (digits > 0) {
        text += delimiter;
        if (!dollars) {
            // The cents are digits without a leading zero: 5 cents read "5 ". No cents read "0 "
            // before cent5, or "00 " when showZero is set.
            if (!showZero || cents != 0)
                text += QString::number(cents) + QLatin1Char(' ') + formWord(numberForm(cents), cent1, cent3, cent5);
            else
                text += QStringLiteral("0") + QStringLiteral("0 ") + cent5;
        } else if (cents != 0) {
            // Dollar texts show the cents as a bare number, and none at all when they are 0; the
            // delimiter has been added in both cases.
            text += QString::number(cents);
        }
    }
    // The size test makes sure that index 1 exists; a blank or bracket there is left unchanged by
    // toUpper.
    if (text.size() > 2)
        text[1] = text.at(1).toUpper();
    return text;
}

QString GetMonth(int month, bool genitive)
{
    static const QString genitiveNames[12] = {
        QStringLiteral("Января"), QStringLiteral("Февраля"), QStringLiteral("Марта"), QStringLiteral("Апреля"),
        QStringLiteral("Мая"), QStringLiteral("Июня"), QStringLiteral("Июля"), QStringLiteral("Августа"),
        QStringLiteral("Сентября"), QStringLiteral("Октября"), QStringLiteral("Ноября"), QStringLiteral("Декабря")};
    // "Августь" is the form the printed documents have always shown.
    static const QString nominativeNames[12] = {
        QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"), QStringLiteral("Апрель"),
        QStringLiteral("Май"), QStringLiteral("Июнь"), QStringLiteral("Июль"), QStringLiteral("Августь"),
        QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    // Checked before the tables are indexed, as they hold twelve names from index 0; any other
    // number gives an empty text.
    if (month < 1 || month > 12)
        return QString();
    return genitive ? genitiveNames[month - 1] : nominativeNames[month - 1];
}

// Both bounds are inclusive, and a bound of zero or less is left out. With no session, field D and
// the days of March 2024 this gives D >= '01.03.2024' and  D <= '31.03.2024'.
QString FilterByPeriod(const QString &field, double start, double end)
{
    if (start > 0) {
        QString where = field + QStringLiteral(" >= '") + sessionDate(start) + QLatin1Char('\'');
        if (end > 0)
            where += QStringLiteral(" and  ") + field + QStringLiteral(" <= '") + sessionDate(end) + QLatin1Char('\'');
        return where;
    }
    if (end > 0)
        return field + QStringLiteral(" <= '") + sessionDate(end) + QLatin1Char('\'');
    // A condition that is always true, so the caller can join the result to others with "and" even
    // when the period is open on both sides.
    return QStringLiteral("0=0");
}

QString FilterByPeriodStr(const QString &field, const QString &start, const QString &end)
{
    return FilterByPeriod(field, daysOf(start), daysOf(end));
}

QString TFunctions::DateToStrSession(double e)
{
    return sessionDate(e);
}

QString TFunctions::DateTimeToStrSession(double e)
{
    return sessionDateTime(e);
}

double TFunctions::fwRoundTo(double e, int to)
{
    // The global function takes the digits first and the value second, the reverse of the script's
    // order. The leading :: is needed, since the plain name would find this method.
    return ::fwRoundTo(to, e);
}

QString TFunctions::PSumToText(double sum, int roundTo, const QString &word1, const QString &word3,
                               const QString &word5, const QString &cent1, const QString &cent3,
                               const QString &cent5, bool bracket, bool usd, const QString &delimiter, bool showZero)
{
    // The free function throws EFWError for a sum too large to word, so the call runs inside
    // ScriptGuarded.
    return ScriptGuarded(this, [&] {
        return ::PSumToText(sum, roundTo, word1, word3, word5, cent1, cent3, cent5, bracket, usd, delimiter, showZero);
    });
}

QString TFunctions::GetMonth(int month, bool genitive)
{
    return ::GetMonth(month, genitive);
}

QString TFunctions::FilterByPeriod(const QString &field, double start, double end)
{
    return ::FilterByPeriod(field, start, end);
}

QString TFunctions::FilterByPeriodStr(const QString &field, const QString &start, const QString &end)
{
    return ::FilterByPeriodStr(field, start, end);
}

void RegisterFunctions()
{
    const QString category = QStringLiteral("Zelmar");
    // Each declaration repeats the parameter order of its C++ method, so a change to one has to be
    // made in the other as well.
    const QList<TScriptFunctionInfo> functions = {
        {QStringLiteral("function DateToStrSession(e: Extended): String"), category,
         QStringLiteral("Дата в формате dd.mm.yyyy")},
        {QStringLiteral("function DateTimeToStrSession(e: Extended): String"), category,
         QStringLiteral("Дата и время в формате dd.mm.yyyy hh24:mm:ss")},
        {QStringLiteral("function fwRoundTo(e: Extended, to: Integer): Extended"), category, QStringLiteral("Округление")},
        {QStringLiteral("function PSumToText(PSum: double; aRoundTo: Integer; aInword1, aInword3, aInword5, "
                        "aInword1_100, aInword3_100, aInword5_100: string; bracket: boolean; aUSD: Boolean; "
                        "delimiter: string; aShowZero: Boolean = False): string"),
         category, QStringLiteral("Сумма прописью")},
        {QStringLiteral("function GetMonth(aMonthNum: integer; aCase: Boolean): String"), category,
         QStringLiteral("Название месяца прописью aMonthNum - номер месяца, aCase - в род. падеже")},
        {QStringLiteral("function FilterByPeriod(aDatField: string; aDatBeg: TDateTime; aDatEnd: TDateTime): string"),
         category, QStringLiteral("Фильтер по периоду")},
        {QStringLiteral("function FilterByPeriodStr(aDatField: string; aDatBeg: string; aDatEnd: string): string"),
         category, QStringLiteral("Фильтер по периоду")},
    };
    RegisterScriptModule(QStringLiteral("TFunctions"), [] { return new TFunctions; }, functions);
}

void UnregisterFunctions()
{
    // The name must be the one used in RegisterFunctions.
    UnregisterScriptModule(QStringLiteral("TFunctions"));
}
