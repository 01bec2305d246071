// The finance settings.
#include "fin_settings.h"

#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_ids.h>
#include <core/model/fw.h>

#include <QLocale>

namespace {

// The text is trimmed and "true" matches in either case. Text that matches none of the three
// forms, such as an empty string or "2", reads as false without an error.
bool readFlag(TDMSession *session, const char *key)
{
    const QString v = GetConstValue(session, QLatin1String(key)).trimmed();
    return v == QLatin1String("-1") || v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Both texts written here are ones readFlag maps back to the same value, so the pair has to change
// together.
void writeFlag(TDMSession *session, const char *key, bool value)
{
    SetConstValue(session, QLatin1String(key), value ? QStringLiteral("-1") : QStringLiteral("0"));
}

// QString::toInt gives 0 when the text is not a whole number in range, so an empty value, "2.5"
// and "abc" all read as 0. A caller cannot tell that from a stored 0.
int readInt(TDMSession *session, const char *key)
{
    return GetConstValue(session, QLatin1String(key)).trimmed().toInt();
}

void writeInt(TDMSession *session, const char *key, int value)
{
    SetConstValue(session, QLatin1String(key), QString::number(value));
}

TObjectID readId(TDMSession *session, const char *key)
{
    return StrToID(GetConstValue(session, QLatin1String(key)).trimmed());
}

void writeId(TDMSession *session, const char *key, TObjectID value)
{
    SetConstValue(session, QLatin1String(key), IDToStr(value));
}

// The cast is unchecked, so a key must be read with the class its object really has. T also needs
// its own staticMetaObject, which the lookup receives.
template<class T>
T *readObject(TDMSession *session, const char *key)
{
    return static_cast<T *>(GetConstObject(session, QLatin1String(key), &T::staticMetaObject));
}

// A null pointer clears the setting by storing the text "0", so SetConstObject is only called with
// a real object.
void writeObject(TDMSession *session, const char *key, TPDObject *value)
{
    if (value)
        SetConstObject(session, QLatin1String(key), value);
    else
        SetConstValue(session, QLatin1String(key), QStringLiteral("0"));
}

} // namespace

// One use defines both accessors over a single key literal, so reader and writer cannot drift
// apart: (AutoDistrib, "AUTO_DISTRIB") yields GetAutoDistrib and SetAutoDistrib. A text search for
// those full names will not find their definitions here.
#define ZELMAR_FIN_FLAG(Name, key)                                                                                     \
    bool Get##Name(TDMSession *session) { return readFlag(session, key); }                                            \
    void Set##Name(TDMSession *session, bool value) { writeFlag(session, key, value); }
#define ZELMAR_FIN_INT(Name, key)                                                                                      \
    int Get##Name(TDMSession *session) { return readInt(session, key); }                                              \
    void Set##Name(TDMSession *session, int value) { writeInt(session, key, value); }
#define ZELMAR_FIN_ID(Name, key)                                                                                       \
    TObjectID Get##Name(TDMSession *session) { return readId(session, key); }                                         \
    void Set##Name(TDMSession *session, TObjectID value) { writeId(session, key, value); }
// Type must be complete at the point of use, for its meta object and for the conversion to
// TPDObject, hence the article headers included above.
#define ZELMAR_FIN_OBJECT(Type, Name, key)                                                                             \
    Type *Get##Name(TDMSession *session) { return readObject<Type>(session, key); }                                   \
    void Set##Name(TDMSession *session, Type *value) { writeObject(session, key, value); }

// A new setting needs a line here and matching declarations in the header. The strings are the
// keys of stored values, so renaming one leaves the value already stored under the old key unread.
ZELMAR_FIN_FLAG(AddParamDog, "ADD_PARAM_DOG")
ZELMAR_FIN_FLAG(AddParamPril, "ADD_PARAM_PRIL")
ZELMAR_FIN_OBJECT(TpdArticle, ArticleBankKom, "ARTICLE_BANK_KOM")
ZELMAR_FIN_FLAG(AutoDistrib, "AUTO_DISTRIB")
ZELMAR_FIN_OBJECT(TpdBalanceArticle, BankBuchAccount, "BANK_BUCH_ACCOUNT")
ZELMAR_FIN_FLAG(BankByOrg, "BANK_BY_ORG")
ZELMAR_FIN_OBJECT(TpdArticle, FinArticleNds, "FIN_ARTICLE_NDS")
ZELMAR_FIN_OBJECT(TpdArticle, FinArticleNdsIn, "FIN_ARTICLE_NDS_IN")
ZELMAR_FIN_OBJECT(TpdBalanceArticle, FinBalanceNds, "FIN_BALANCE_NDS")
ZELMAR_FIN_OBJECT(TpdBalanceArticle, FinBalanceNdsIn, "FIN_BALANCE_NDS_IN")
ZELMAR_FIN_INT(FinEntRoundOrder, "FIN_ENT_ROUND_ORDER")
ZELMAR_FIN_ID(FinMoneyDocIn, "FIN_MONEY_DOC_IN")
ZELMAR_FIN_ID(FinMoneyDocOut, "FIN_MONEY_DOC_OUT")
ZELMAR_FIN_ID(FinMoneyDocSalary, "FIN_MONEY_DOC_SALARY")
ZELMAR_FIN_INT(KassirPeriod, "KASSIR_PERIOD")
ZELMAR_FIN_FLAG(KassirUseMol, "KASSIR_USE_MOL")
ZELMAR_FIN_ID(NdsTypeLinePd, "NDS_TYPE_LINE_PD")
ZELMAR_FIN_FLAG(OstByStatus, "OST_BY_STATUS")
ZELMAR_FIN_INT(PatternNum, "PATTERN_NUM")
ZELMAR_FIN_FLAG(UseDifNum, "USE_DIF_NUM")

#undef ZELMAR_FIN_FLAG
#undef ZELMAR_FIN_INT
#undef ZELMAR_FIN_ID
#undef ZELMAR_FIN_OBJECT

bool GetKassirUseAcc(TDMSession *session)
{
    // ZELMAR_FIN_FLAG would define a setter as well, which the header does not offer for this key,
    // so the getter stands alone.
    return readFlag(session, "KASSIR_USE_ACC");
}

TDateTime GetKassirData(TDMSession *session)
{
    const QString text = GetConstValue(session, QStringLiteral("KASSIR_DATA")).trimmed();
    // Empty text gives the null date directly and never reaches the date parser.
    return text.isEmpty() ? TDateTime() : ConstTextToDate(text, TDateTime());
}

void SetKassirData(TDMSession *session, TDateTime value)
{
    // A null date is stored as empty text, which GetKassirData turns back into a null date.
    SetConstValue(session, QStringLiteral("KASSIR_DATA"), value.isNull() ? QString() : ConstDateText(value));
}

double GetTaxCirculating(TDMSession *session)
{
    bool ok = false;
    const double v =
        GetConstValue(session, QStringLiteral("TAX_CIRCULATING")).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? v : 0;
}

void SetTaxCirculating(TDMSession *session, double value)
{
    // The shortest form that reads back as the same double. The default six digits would store
    // 1234567.5 as "1.23457e+06" and lose the rest.
    SetConstValue(session, QStringLiteral("TAX_CIRCULATING"),
                  QString::number(value, 'g', QLocale::FloatingPointShortest));
}

namespace {

// Parses as GetTaxCirculating does, for a key given by the caller: a comma counts as the decimal
// point and unreadable text gives 0.
double readDouble(TDMSession *session, const char *key)
{
    bool ok = false;
    const double v = GetConstValue(session, QLatin1String(key)).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? v : 0;
}

void writeDouble(TDMSession *session, const char *key, double value)
{
    SetConstValue(session, QLatin1String(key), QString::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace

#define ZELMAR_FIN_DOUBLE(Name, key)                                                                                   \
    double Get##Name(TDMSession *session) { return readDouble(session, key); }                                        \
    void Set##Name(TDMSession *session, double value) { writeDouble(session, key, value); }

// The flag macro is already undefined at this point, so the flags of this group are written out,
// each key repeated in getter and setter.
bool GetFinCheckPayNde(TDMSession *session) { return readFlag(session, "FIN_CHECK_PAY_NDE"); }
void SetFinCheckPayNde(TDMSession *session, bool value) { writeFlag(session, "FIN_CHECK_PAY_NDE", value); }
ZELMAR_FIN_DOUBLE(FinCheckComissionCourse, "FIN_CHECK_COMISSION_COURSE")
ZELMAR_FIN_DOUBLE(FinCheckProc, "FIN_CHECK_PROC")
ZELMAR_FIN_DOUBLE(FinCheckProcNde, "FIN_CHECK_PROC_NDE")
bool GetScsUseKassa(TDMSession *session) { return readFlag(session, "SCS_USE_KASSA"); }
void SetScsUseKassa(TDMSession *session, bool value) { writeFlag(session, "SCS_USE_KASSA", value); }

#undef ZELMAR_FIN_DOUBLE

double FinEntRoundRest(TDMSession *session, double value)
{
    // The digits go first and the value second; both are numbers, so swapped arguments would still
    // compile. A setting that is no number reads as 0 and is passed on as 0.
    return fwRoundTo(GetFinEntRoundOrder(session), value);
}
