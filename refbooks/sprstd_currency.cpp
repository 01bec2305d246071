// Currencies: the row, lookups, rounding, amounts in words, rate operations and the mapper.
#include "sprstd_currency.h"
#include "sprstd_text_lookup.h"

#include "sprstd_constants.h"
#include "sprstd_currency_functions.h"
#include "sprstd_kurs.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/script/fw_functions.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_session.h>

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// Keeps currencies and the money arithmetic built on them: rounding by digits or by cash step,
// amounts in words, exchange rates and conversion. Rows come through the session's mapper, which
// is opened by one of its queries and then read by FetchNext or Fill. Rates are read for a date
// from an SQL file or from the rate mapper, and 0 stands for a missing rate throughout. The
// national and base currencies are taken from the settings store, as is the direction in which
// CourseRatio divides.
TSQLpdCurrency *currencyMapper(TDMSession *session)
{
    return static_cast<TSQLpdCurrency *>(GetDMObject(session, &TpdCurrency::staticMetaObject, false));
}

// Form 1 after 1 (not 11), form 2 after 2 to 4 (not 12 to 14), form 3 otherwise.
int pluralForm(qint64 n)
{
    // The last two digits are tested first, since 112 ends in 2 but takes form 3, while 22 takes
    // form 2. Zero takes form 3. Callers pass non-negative numbers; a negative remainder would
    // fall through to form 3.
    const qint64 last2 = n % 100;
    const qint64 last = n % 10;
    if (last2 >= 11 && last2 <= 19)
        return 3;
    if (last == 1)
        return 1;
    if (last >= 2 && last <= 4)
        return 2;
    return 3;
}

// Returns a reference to one of its arguments, so the three words must outlive the use of the
// result; the callers here pass fields of the currency.
const QString &formOf(qint64 n, const QString &w1, const QString &w3, const QString &w5)
{
    const int form = pluralForm(n);
    return form == 1 ? w1 : form == 2 ? w3 : w5;
}

// 1 to 99 in words with feminine units (одна, две), as hundredths are counted.
QString feminineWords(int value)
{
    QString text;
    GroupToWords(value, 1, text, false);
    // The teens are single words and stay as they are. Otherwise only the last word changes: 21
    // goes from "двадцать один " to "двадцать одна ". The lengths cut off, 5 and 4, include the
    // trailing space.
    if (value / 10 % 10 != 1) {
        if (value % 10 == 1 && text.endsWith(QStringLiteral("один ")))
            text = text.left(text.size() - 5) + QStringLiteral("одна ");
        else if (value % 10 == 2 && text.endsWith(QStringLiteral("два ")))
            text = text.left(text.size() - 4) + QStringLiteral("две ");
    }
    return text;
}

// Whether a step still has decimal places (at the six places a step is stored with).
bool hasDecimals(double step)
{
    // The tolerance is half of the sixth decimal place, so binary noise in a step such as
    // 5.0000000001 does not count as a decimal part.
    return std::fabs(step - std::round(step)) > 5e-7;
}

} // namespace

TpdCurrency::TpdCurrency(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

QString TpdCurrency::FullName() const
{
    if (!HasID())
        return QString();
    return Kod() + QStringLiteral(" - ") + m_name;
}

QString TpdCurrency::CurrencyType() const
{
    // The letters are compared in upper case, so a lower-case flag counts too. The conversion text
    // appears only when neither flag is set.
    const bool nde = m_nde.toUpper() == QStringLiteral("Н");
    const bool base = m_base.toUpper() == QStringLiteral("Б");
    if (nde && base)
        return QStringLiteral("Н,Б");
    if (nde)
        return QStringLiteral("Н");
    if (base)
        return QStringLiteral("Б");
    if (m_toBase == 1)
        return QStringLiteral("Пересчёт к базовой");
    return QString();
}

bool TpdCurrency::LoadByKodValue(const QVariant &key)
{
    return LoadByKod(key.toString());
}

bool TpdCurrency::LoadByKod(const QString &kod)
{
    // The call has to name the base class: an unqualified one would find the override above, which
    // calls back here without end.
    return TpdBaseNsi::LoadByKodValue(kod);
}

TpdCurrency *TpdCurrency::CreateByKod(TDMSession *session, const QString &kod)
{
    auto *currency = new TpdCurrency(session);
    // The result of the load is not passed on: an unknown code still gives an object, one that no
    // row was loaded into.
    currency->LoadByKod(kod);
    return currency;
}

TpdCurrency *TpdCurrency::CreateByName(TDMSession *session, const QString &text)
{
    auto *currency = new TpdCurrency(session);
    TSQLpdCurrency *mapper = currencyMapper(session);
    // The text may be the name or one of the word forms, and the match with the lowest currency_id
    // is taken. With no match the new object is returned unfilled.
    mapper->OpenByName(text);
    mapper->FetchNext(currency);
    return currency;
}

TpdCurrency *TpdCurrency::CreateNde(TDMSession *session)
{
    return static_cast<TpdCurrency *>(
        TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, GetNdeCurrencyID(session)));
}

bool TpdCurrency::KodUsedByOther(TDMSession *session, const QString &kod, TObjectID ownId)
{
    // A blank code is not looked up, so several currencies may go without a code and
    // CheckKodNotUsed lets them pass.
    if (kod.trimmed().isEmpty())
        return false;
    return currencyMapper(session)->KodExists(kod, ownId);
}

void TpdCurrency::CheckKodNotUsed(TDMSession *session, const QString &kod, TObjectID ownId)
{
    if (KodUsedByOther(session, kod, ownId))
        throw EFWError(QStringLiteral("Валюта ") + kod + QStringLiteral(" уже содержится в справочнике"));
}

double TpdCurrency::RoundSum(double sum) const
{
    // A currency without an id has no rounding rule of its own, so the sum comes back unchanged.
    if (!HasID())
        return sum;
    return fwRoundTo(m_roundTo, sum);
}

double TpdCurrency::RoundSumByStep(bool plain, double sum) const
{
    // A zero bound means that no step rounding is set up, and the plain number of digits applies.
    if (m_roundBound == 0 || plain)
        return RoundSum(sum);
    if (!HasID())
        return sum;
    // The bound itself belongs to the first step: with a bound of 100, the sum 100 uses m_roundD1
    // and 100.01 uses m_roundD2.
    double step = sum <= m_roundBound ? m_roundD1 : m_roundD2;
    double scale = 1;
    double work = sum;
    // Whole steps keep the arithmetic exact: 0.05 becomes 5 on a sum scaled by 100.
    while (hasDecimals(step) && scale < 1e6) {
        // Step, scale and sum move together, and rounding after each multiplication removes binary
        // noise before it can build up. The limit on scale allows six passes, enough for the six
        // stored places of a step.
        step = fwRoundTo(6, step * 10);
        scale *= 10;
        work = fwRoundTo(8, work * 10);
    }
    // A zero step would be a division by zero below, so the sum is rounded to whole units instead.
    // A zero step never enters the loop, so sum is still unscaled here.
    if (step == 0)
        return fwRoundTo(0, sum);
    // For 12.37 with a step of 0.05, work is 1237 and step is 5: m is 1235, the rest 2 is below
    // 2.5, and the result is 12.35. For 12.38 the rest is 3, which gives 12.40. A rest of exactly
    // half a step goes up.
    const double m = step * std::trunc(work / step);
    const double rest = fwRoundTo(8, work - m);
    const double result = rest < step / 2 ? m : m + step;
    return result / scale;
}

QString TpdCurrency::SumToText(bool bracket, bool english, double sum, const QString &delimiter,
                               bool showZero) const
{
    return PSumToText(sum, m_roundTo, m_inword1, m_inword3, m_inword5, m_inword1_100, m_inword3_100, m_inword5_100,
                      bracket, english, delimiter, showZero);
}

QString TpdCurrency::SumToPropis(bool hundredthsAsDigits, double sum) const
{
    // The sum as an exact decimal with four places.
    const qint64 scaled = std::llround(std::fabs(sum) * 10000.0);
    const qint64 whole = scaled / 10000;
    // Hundredths are cut, not rounded: 1.999 gives 19990 and so 1 and 99. Going through four
    // places keeps 0.29 at 29, where cutting 0.29 * 100 directly could give 28.
    const int hundredths = int(scaled % 10000 / 100);
    // The limit is tested before the groups are split, because each group is taken modulo 1000 and
    // digits above the highest group would vanish silently.
    if (whole > MaxSumInWords)
        throw EFWError(QStringLiteral("Сумма %1 слишком велика для записи прописью").arg(sum, 0, 'f', 2));

    QString text;
    QString group;
    static constexpr qint64 divisors[] = {1000000000000LL, 1000000000LL, 1000000LL, 1000LL};
    // Each kind belongs to the divisor at the same index, and kind 1 is left for the units below.
    // For 2005000 the loop writes 2 with kind 3 and 5 with kind 2; zero groups are skipped.
    static constexpr int kinds[] = {5, 4, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const int value = int(whole / divisors[i] % 1000);
        if (value != 0) {
            GroupToWords(value, kinds[i], group, false);
            text += group;
        }
    }
    const int units = int(whole % 1000);
    if (units != 0) {
        GroupToWords(units, 1, group, false);
        text += group + formOf(units, m_inword1, m_inword3, m_inword5);
    } else {
        // The currency word is needed even when the last three digits are zero, and such numbers
        // take form 3: 1000 and 2000 both end with m_inword5.
        text += m_inword5;
    }
    text += QLatin1Char(' ');
    // As digits, hundredths are padded to two places and written even when zero, as in "00" or
    // "05". In words, zero hundredths are left out.
    if (hundredthsAsDigits)
        text += QStringLiteral("%1 ").arg(hundredths, 2, 10, QLatin1Char('0'))
            + formOf(hundredths, m_inword1_100, m_inword3_100, m_inword5_100);
    else if (hundredths != 0)
        text += feminineWords(hundredths) + formOf(hundredths, m_inword1_100, m_inword3_100, m_inword5_100);
    // With no whole part the text so far starts with the currency word, so the zero goes in front.
    // Its leading space separates it from "минус", which is why the minus below has no space of
    // its own in this case.
    if (whole == 0)
        text.prepend(QStringLiteral(" ноль "));
    // A negative sum that rounds to zero at four places, such as -0.00001, gets no minus.
    if (sum < 0 && scaled != 0)
        text.prepend(whole == 0 ? QStringLiteral("минус") : QStringLiteral("минус "));
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString TpdCurrency::NumberWithUnit(double value) const
{
    const QString number = QString::number(value, 'g', 15);
    // A fractional number takes the third form whatever its digits, so 2.5 uses m_inword5 while 2
    // uses m_inword3.
    if (value != std::trunc(value))
        return number + m_inword5;
    const qint64 whole = qint64(std::fabs(value));
    return number + formOf(whole, m_inword1, m_inword3, m_inword5);
}

// The kind is not used: the rate depends on the currency and the date alone. An empty result or a
// null rate gives 0, which callers treat as no rate.
double TpdCurrency::GetCourse(int, TDateTime date)
{
    TDMSession *session = GetSession();
    TSQLpdCurrency *mapper = currencyMapper(session);
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, &TpdCurrency::staticMetaObject, query.get(),
                QVariantList{QVariant::fromValue(GetID()), QVariant::fromValue(date)},
                QStringList{QStringLiteral("CurrencyID"), QStringLiteral("Dat")}, QStringLiteral("GetCourse"));
    double course = 0;
    if (!query->Eof() && query->FieldCount() > 0 && !query->FieldValue(0).isNull())
        course = query->FieldValue(0).toDouble();
    query->Close();
    return course;
}

double TpdCurrency::GetNdeCourse(int kind, TDateTime date)
{
    // The national currency is worth 1 of itself, so no rate is read for it; an unsaved currency
    // is treated the same way.
    if (!HasID() || GetID() == GetNdeCurrencyID(GetSession()))
        return 1;
    return GetCourse(kind, date);
}

double TpdCurrency::GetBaseCourse(int kind, TDateTime date)
{
    TDMSession *session = GetSession();
    auto *kursMapper =
        static_cast<TSQLpdCurrencyKurs *>(::GetDMObject(session, &TpdCurrencyKurs::staticMetaObject, false));
    double value = 0;
    if (!kursMapper->LatestKursBase(GetID(), date, value))
        value = 0;
    // The national currency's rate to the base one is the reciprocal of the base currency's own
    // rate: 80 gives 1 / 80 = 0.0125. If that rate is 0, the value read from the rate table stays.
    if (HasID() && GetID() == GetNdeCurrencyID(session)) {
        std::unique_ptr<TPDObject> base(
            TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, GetBaseCurrencyID(session)));
        const double course = static_cast<TpdCurrency *>(base.get())->GetCourse(kind, date);
        if (course != 0)
            value = 1 / course;
    }
    return value;
}

double TpdCurrency::GetCrossCourse(TpdCurrency *other, int kind, TDateTime date)
{
    // Equal ids count as the same currency even in two separate objects. Otherwise the result is
    // the ratio of the two national rates, so 90 against 100 gives 0.9, and a null or rateless
    // other currency gives 0.
    if (other == this || (other && other->GetID() == GetID()))
        return 1;
    const double otherCourse = other ? other->GetNdeCourse(kind, date) : 0;
    if (otherCourse == 0)
        return 0;
    return GetNdeCourse(kind, date) / otherCourse;
}

// The day after the latest rate of this type, with the time of day dropped: a last rate on 31
// January gives 1 February. Without a rate it is today.
TDateTime TpdCurrency::GetNextKursDate(TObjectID kursTypeId)
{
    auto *kursMapper =
        static_cast<TSQLpdCurrencyKurs *>(::GetDMObject(GetSession(), &TpdCurrencyKurs::staticMetaObject, false));
    const TDateTime latest = kursMapper->LatestDat(GetID(), kursTypeId);
    if (latest.isNull())
        return TDateTime::fromDate(QDate::currentDate());
    return TDateTime::fromDate(latest.toDate().addDays(1));
}

TpdCurrencyList::TpdCurrencyList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdCurrency *TpdCurrencyList::GetItem(int index)
{
    return static_cast<TpdCurrency *>(TPDList::GetItem(index));
}

TpdCurrencyList *TpdCurrencyList::CreateModel(TDMSession *session)
{
    auto *list = new TpdCurrencyList(session);
    list->LoadWhere(QStringLiteral("is_model = 1"), &TpdCurrency::staticMetaObject);
    return list;
}

TpdCurrencyList *TpdCurrencyList::CreateExcept(TDMSession *session, const QString &idSet)
{
    // The set is read as numbers first: nothing of it reaches the statement as text.
    QString inner = idSet.trimmed();
    // Brackets are removed only as a pair, so "(1, 2)" is accepted while "(1, 2" fails the number
    // check below.
    if (inner.startsWith(QLatin1Char('(')) && inner.endsWith(QLatin1Char(')')))
        inner = inner.mid(1, inner.size() - 2).trimmed();
    QVariantList ids;
    if (inner.isEmpty()) {
        // An empty "not in ()" is not valid SQL, so an empty set is replaced by the single id 0.
        ids << 0;
    } else {
        static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
        const QStringList items = inner.split(QLatin1Char(','));
        for (const QString &item : items) {
            const QString t = item.trimmed();
            // An empty item, as in "1,,2", fails here too. The check runs before the list is
            // created, so a bad set leaves no unfilled list under the session.
            if (!number.match(t).hasMatch())
                throw EFWError(QStringLiteral("Неверный список валют \"%1\": \"%2\" не является идентификатором.")
                                   .arg(idSet, t));
            ids << t.toLongLong();
        }
    }
    const QString idList = SQLNumberList(ids);
    auto *list = new TpdCurrencyList(session);
    TSQLpdCurrency *mapper = currencyMapper(session);
    mapper->OpenWhereIdNotIn(idList);
    list->Fill(&TpdCurrency::staticMetaObject, mapper);
    return list;
}

TpdCurrencyList *TpdCurrencyList::CreateForKassirReport(TDMSession *session, int reportType)
{
    auto *list = new TpdCurrencyList(session);
    TSQLpdCurrency *mapper = currencyMapper(session);
    mapper->OpenForKassirReport(reportType);
    list->Fill(&TpdCurrency::staticMetaObject, mapper);
    return list;
}

TSQLpdCurrency::TSQLpdCurrency(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdCurrency::staticMetaObject;
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 3);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("KodDigital"), QStringLiteral("kod_digital"), QString(), 3);
    AddField(c, QStringLiteral("Inword1"), QStringLiteral("inword1"), QString(), 20);
    AddField(c, QStringLiteral("Inword3"), QStringLiteral("inword3"), QString(), 20);
    AddField(c, QStringLiteral("Inword5"), QStringLiteral("inword5"), QString(), 20);
    AddField(c, QStringLiteral("Inword1_100"), QStringLiteral("inword1_100"), QString(), 20);
    AddField(c, QStringLiteral("Inword3_100"), QStringLiteral("inword3_100"), QString(), 20);
    AddField(c, QStringLiteral("Inword5_100"), QStringLiteral("inword5_100"), QString(), 20);
    AddField(c, QStringLiteral("InwordSum"), QStringLiteral("inwordsum"), QString(), 20);
    AddField(c, QStringLiteral("InwordSum_100"), QStringLiteral("inwordsum_100"), QString(), 20);
    AddField(c, QStringLiteral("Nde"), QStringLiteral("nde"), QString(), 1);
    AddField(c, QStringLiteral("Base"), QStringLiteral("base"), QString(), 1);
    AddField(c, QStringLiteral("ToBase"), QStringLiteral("tobase"), QString(), 1);
    AddField(c, QStringLiteral("RoundTo"), QStringLiteral("round_to"), QString(), 2);
    // The steps keep six decimal places; hasDecimals and the scaling loop in RoundSumByStep rely
    // on that precision.
    AddField(c, QStringLiteral("RoundD1"), QStringLiteral("round_d1"), QString(), 18, 6);
    AddField(c, QStringLiteral("RoundD2"), QStringLiteral("round_d2"), QString(), 18, 6);
    AddField(c, QStringLiteral("RoundBound"), QStringLiteral("round_bound"));
    AddField(c, QStringLiteral("Koef"), QStringLiteral("Koef"));
    AddField(c, QStringLiteral("IsModel"), QStringLiteral("is_model"), QString(), 1);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

void TSQLpdCurrency::OpenByName(const QString &text)
{
    // One cast: the parameter takes the type of the name column, not of a word form.
    OpenByUpperText(this, QStringLiteral("Name"), text,
                    QStringLiteral("cast(:TEXT_VALUE as varchar(250)) in (upper(Name), upper(inword1), "
                                   "upper(inword3), upper(inword5), upper(inword1_100), upper(inword3_100), "
                                   "upper(inword5_100)) order by currency_id"));
}

// The list goes into the statement as it is, so it must be non-empty and numeric; CreateExcept
// ensures this by parsing the ids first.
void TSQLpdCurrency::OpenWhereIdNotIn(const QString &idList)
{
    TSQLParams params;
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where currency_id not in (") + idList
                          + QStringLiteral(") order by kod"),
                      QString(), params);
}

void TSQLpdCurrency::OpenForKassirReport(int reportType)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("TYPE_REPORT"), TFieldType::Integer, reportType);
    // Rows with a null type count as type 0. A comparison with null is never true, so the flag
    // adds them for type 0 and leaves them out for other types.
    AddParam(params, QStringLiteral("TYPE_ZERO"), TFieldType::Integer, reportType == 0 ? 1 : 0);
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where currency_id in (select r.currency_id from scs_report_kassir_currency r"
                                           " where r.type_report = :TYPE_REPORT or (:TYPE_ZERO = 1 and "
                                           "r.type_report is null)) order by kod"),
                      QString(), params);
}

// For 90 and 100 the ratio is 0.9, or about 1.11 when the reverse setting is on. A zero divisor
// gives 0.
double CourseRatio(TDMSession *session, double first, double second)
{
    const bool reverse = GetUseReverseCourse(session);
    const double dividend = reverse ? second : first;
    const double divisor = reverse ? first : second;
    if (divisor == 0)
        return 0;
    return dividend / divisor;
}

double ConvertSum(TDMSession *session, double amount, double rateFrom, double rateTo)
{
    // Which rate becomes the divisor depends on the setting, so both are tested and a missing one
    // gives 0 either way. With rates 90 and 100, an amount of 200 becomes 180, or about 222.22 in
    // reverse.
    if (rateFrom == 0 || rateTo == 0)
        return 0;
    return amount * CourseRatio(session, rateFrom, rateTo);
}

double CurrencyRoundTo(int digits, double value)
{
    return fwRoundTo(digits, value);
}

void RegisterCurrencyClasses()
{
    RegisterClassOnce(&TpdCurrency::staticMetaObject, QStringLiteral("Валюта"), &TSQLpdCurrency::staticMetaObject);
    // The rate classes are registered along with the currency because GetBaseCourse and
    // GetNextKursDate work through the mapper of TpdCurrencyKurs.
    RegisterKursClasses();
    RegisterCurrencyFunctions();
}
