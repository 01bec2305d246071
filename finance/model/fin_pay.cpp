// Payments for services.
#include "fin_pay.h"

#include "fin_pd_services.h"
#include "fin_settings.h"

#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <memory>

namespace {

// Rates of the payments are of rate type 2.
constexpr int PayCourseKind = 2;

// A missing currency counts as rate 0, so RecalcRates can run before either currency has been
// chosen.
double rateOf(TpdCurrency *currency, TDateTime date)
{
    return currency ? currency->GetNdeCourse(PayCourseKind, date) : 0;
}

} // namespace

ZELMAR_FIN_REFERENCE(TpdFinPay, TypePay, TpdTypePay, m_typePayId, m_typePay)
ZELMAR_FIN_REFERENCE(TpdFinPay, Org, TpdOrg, m_orgId, m_org)
ZELMAR_FIN_REFERENCE(TpdFinPay, Parent, TpdFinPay, m_parentId, m_parent)

TObjectID TpdFinPay::CurFareId()
{
    return ReferenceID(m_curFareId, m_curFare);
}

// On an idle payment a new fare currency starts a chain: RecalcRates stores the rates,
// SetCrossCourse passes the cross rate on and RecalcCurrOpl renews the sum in the payment
// currency. Outside the idle state only the id is stored, so the sums being read in stay as they
// were saved.
void TpdFinPay::SetCurFareId(TObjectID v)
{
    if (SetReference(m_curFareId, m_curFare, v) && IsIdle())
        RecalcRates();
}

TpdCurrency *TpdFinPay::CurFare()
{
    return GetReference(m_curFare, m_curFareId);
}

TObjectID TpdFinPay::CurrencyId()
{
    return ReferenceID(m_currencyId, m_currency);
}

void TpdFinPay::SetCurrencyId(TObjectID v)
{
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        RecalcRates();
}

TpdCurrency *TpdFinPay::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TObjectID TpdFinPay::ScsSpUslugiId()
{
    return ReferenceID(m_scsSpUslugiId, m_scsSpUslugi);
}

// The steps depend on their order. The fare currency comes first because SetPCost rounds in it,
// and the price comes last because it starts the final recalculation. For a service priced 120 on
// a payment with quantity 0, the quantity becomes 1, then the price 120, and the sum 120 * 1 =
// 120.
void TpdFinPay::SetScsSpUslugiId(TObjectID v)
{
    if (!SetReference(m_scsSpUslugiId, m_scsSpUslugi, v) || !IsIdle())
        return;
    TpdScsSpUslugi *service = ScsSpUslugi();
    // The new service id is already stored here; without a currency the service leaves the price,
    // quantity and fare currency alone.
    if (!service || service->CurrencyId().isNull())
        return;
    SetCurFareId(service->CurrencyId());
    // A quantity entered earlier is kept, so choosing another service changes the price but not
    // the count.
    if (m_pCount == 0)
        SetPCount(1);
    SetPCost(service->PSum());
}

TpdScsSpUslugi *TpdFinPay::ScsSpUslugi()
{
    return GetReference(m_scsSpUslugi, m_scsSpUslugiId);
}

void TpdFinPay::SetPCost(double v)
{
    // The null fare covers two cases, a payment that is not idle and one without a fare currency;
    // in both the value is stored unrounded.
    TpdCurrency *fare = IsIdle() ? CurFare() : nullptr;
    if (SetFloatField(m_pCost, fare ? fare->RoundSum(v) : v) && IsIdle())
        RecalcSum();
}

// The replacement of 0 by 1 is not tied to the idle state, so it applies to values read in as
// well. The quantity is therefore 0 only until this setter first runs, which is what
// SetScsSpUslugiId tests for.
void TpdFinPay::SetPCount(double v)
{
    if (SetFloatField(m_pCount, v == 0 ? 1.0 : v) && IsIdle())
        RecalcSum();
}

// Stores the fare sum without renewing the sum in the payment currency; RecalcSum does that itself
// after calling this. A sum set here may differ from price times quantity, and GetUnpaidRest
// measures that difference.
void TpdFinPay::SetPsum(double v)
{
    TpdCurrency *fare = IsIdle() ? CurFare() : nullptr;
    SetFloatField(m_psum, fare ? fare->RoundSum(v) : v);
}

void TpdFinPay::SetPsumCurrOpl(double v)
{
    SetFloatField(m_psumCurrOpl, IsIdle() ? RoundForTypePay(Currency(), v) : v);
}

void TpdFinPay::SetCrossCourse(double v)
{
    // The fare sum does not depend on the cross rate, so only the sum in the payment currency is
    // renewed.
    if (SetFloatField(m_crossCourse, v) && IsIdle())
        RecalcCurrOpl();
}

void TpdFinPay::SetAddDat(TDateTime v)
{
    if (!SetDateTimeField(m_addDat, v) || !IsIdle())
        return;
    // The currency is filled in directly and not through SetCurrencyId, which would run
    // RecalcRates a first time before the call below.
    if (CurrencyId().isNull())
        SetReference(m_currencyId, m_currency, CurFareId());
    // The rates are looked up by m_addDat, so the new date has to be stored before this call.
    RecalcRates();
}

// Without a currency there is no rounding rule and the sum comes back unchanged. A payment without
// a type is rounded like a non-cash one.
double TpdFinPay::RoundForTypePay(TpdCurrency *currency, double sum)
{
    if (!currency)
        return sum;
    TpdTypePay *type = TypePay();
    const bool cash = type && type->ShortName() == QLatin1String("CA");
    return cash ? currency->RoundSumByStep(false, sum) : currency->RoundSum(sum);
}

// Only the payment currency's rate is kept, as Course; the fare rate survives just inside the
// cross rate. The sums follow through SetCrossCourse, so they are renewed only when it accepts a
// new value.
void TpdFinPay::RecalcRates()
{
    const double fareRate = rateOf(CurFare(), m_addDat);
    const double payRate = rateOf(Currency(), m_addDat);
    SetCourse(payRate);
    // The fare currency's sum times the cross rate is the sum in the payment currency.
    SetCrossCourse(fwRoundTo(5, ConvertSum(GetSession(), 1, fareRate, payRate)));
}

// Overwrites the fare sum, including one entered by hand, whenever the price or quantity changes.
// With price 10.5, quantity 3 and cross rate 2 it gives 31.5 and then 63, before any rounding.
void TpdFinPay::RecalcSum()
{
    if (!IsIdle())
        return;
    SetPsum(RoundForTypePay(CurFare(), m_pCost * m_pCount));
    // Reads m_psum back after SetPsum has rounded it, so the two lines cannot be swapped.
    SetPsumCurrOpl(RoundForTypePay(Currency(), m_crossCourse * m_psum));
}

// Starts from the fare sum as it stands and not from price times quantity, so a partial sum
// survives a change of rate.
void TpdFinPay::RecalcCurrOpl()
{
    if (IsIdle())
        SetPsumCurrOpl(RoundForTypePay(Currency(), m_crossCourse * m_psum));
}

double TpdFinPay::GetUnpaidRest()
{
    if (Loading)
        return 0;
    // Price 100, quantity 2 and a paid sum of 150 leave 50; an overpayment gives a negative
    // result.
    return RoundForTypePay(CurFare(), m_pCost * m_pCount) - m_psum;
}

// Runs the named SQL text of this class with the payment's id as PayID and reports only whether it
// returned a row. Nothing is cached, so IsMainPay queries on every call, as does Payed when the
// cash desk is in use.
bool TpdFinPay::namedRows(const QString &name)
{
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(GetSession(), &staticMetaObject, false));
    // The smart pointer frees the query even if opening it throws.
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(GetSession(), &staticMetaObject, query.get(), QVariantList {GetID().toDouble()},
                QStringList {QStringLiteral("PayID")}, name);
    const bool rows = !query->Eof();
    query->Close();
    return rows;
}

bool TpdFinPay::IsMainPay()
{
    return namedRows(QStringLiteral("CheckIsMain"));
}

int TpdFinPay::Payed()
{
    // Without the cash desk the answer comes from the stored sum alone and no query runs; 1 is
    // never returned on this path.
    if (!GetScsUseKassa(GetSession()))
        return m_psumCurrOpl != 0 ? 2 : 0;
    if (!namedRows(QStringLiteral("CheckIsPayed")))
        return 0;
    // The additional number matters only once the query has found a row; by itself it does not
    // make a payment paid.
    return m_addNum.isEmpty() ? 1 : 2;
}

// Ties properties to table columns. The names are plain strings that have to match the Q_PROPERTY
// names in the header, so a renamed property must be changed here too.
TdmFinPay::TdmFinPay(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    const QMetaObject *c = &TpdFinPay::staticMetaObject;
    AddField(c, QStringLiteral("CurFareId"), QStringLiteral("cur_fare_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("PCost"), QStringLiteral("PCost"));
    AddField(c, QStringLiteral("PCount"), QStringLiteral("PCount"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("PsumCurrOpl"), QStringLiteral("psum_curr_opl"));
    AddField(c, QStringLiteral("Course"), QStringLiteral("course"));
    // The column names differ from what the properties suggest: the cross rate is in kurs, while
    // course holds the payment currency's own rate.
    AddField(c, QStringLiteral("CrossCourse"), QStringLiteral("kurs"));
    AddField(c, QStringLiteral("TypePayId"), QStringLiteral("type_pay_id"), QStringLiteral("SCS_TYPE_PAY"));
    AddField(c, QStringLiteral("NumDoc"), QStringLiteral("num_doc"), QString(), 50);
    AddField(c, QStringLiteral("DatDoc"), QStringLiteral("dat_doc"));
    AddField(c, QStringLiteral("BankDoc"), QStringLiteral("bank_doc"), QString(), 250);
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("AddInf"), QStringLiteral("add_inf"), QString(), 250);
    AddField(c, QStringLiteral("AddNum"), QStringLiteral("add_num"), QString(), 20);
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("Reason"), QStringLiteral("Reason"), QString(), 250);
    AddField(c, QStringLiteral("AddDat"), QStringLiteral("add_dat"));
    AddField(c, QStringLiteral("ScsSpUslugiId"), QStringLiteral("scs_sp_uslugi_id"), QStringLiteral("SCS_SP_USLUGI"));
    // The parent is another row of this same table.
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("FIN_PAY"));
}
