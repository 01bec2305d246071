// Sum objects: recalculation and rounding of the money figures of a line.
#include "sum_object.h"

#include "sprstd_currency.h"

#include <core/model/fw.h>

#include <cmath>

namespace {

// The sum object's line is idle: not loading, copying, saving or being assigned.
bool lineIdle(const TFWObject *sumObject)
{
    // A parent that is not a TPDObject gives null here and counts as idle, so a sum object without
    // such a line recalculates at once.
    const auto *line = qobject_cast<const TPDObject *>(sumObject->Parent());
    return !line || line->IsIdle();
}

bool storeValue(TFWObject *sumObject, double &field, double value)
{
    // The comparison is exact. An equal value leaves the modified mark alone and tells the setter
    // to skip its recalculation, which ends chains of setters calling each other.
    if (field == value)
        return false;
    field = value;
    sumObject->SetModified(true);
    return true;
}

// Half up to six places; divided by 10^6 rather than multiplied by 10^-6, so that a whole
// number of millionths comes back exact.
double roundRate(double value)
{
    // For example 0.1234567 becomes 123456.7, then 123457.2 with the half added, is cut to 123457
    // and comes back as 0.123457.
    return std::trunc(value * 1e6 + 0.5) / 1e6;
}

double roundMoney(const TpdCurrency *currency, double value)
{
    return currency ? currency->RoundSum(value) : value;
}

// The connected session of the sum object's line, whose constants hold the rate setting; none
// for a line outside a database, whose rate then counts as national currency per unit.
TDMSession *lineSession(const TFWObject *sumObject)
{
    const auto *line = qobject_cast<const TPDObject *>(sumObject->Parent());
    TDMSession *session = line ? line->Session() : nullptr;
    // A session that is not connected is treated like none, because the rate setting cannot be
    // read through it.
    return session && session->Connected() ? session : nullptr;
}

} // namespace

// --- TSumObject ----------------------------------------------------------------------------

TSumObject::TSumObject(TPDObject *line, TpdCurrency *currency, double course, bool priceFlag)
    : TFWObject(line)
    , m_course(course)
    , m_priceFlag(priceFlag)
    , m_currency(currency)
{
}

bool TSumObject::idle() const
{
    return lineIdle(this);
}

double TSumObject::moneyRound(TpdCurrency *currency, double value) const
{
    return roundMoney(currency, value);
}

double TSumObject::rateRound(double value)
{
    return roundRate(value);
}

bool TSumObject::store(double &field, double value)
{
    return storeValue(this, field, value);
}

void TSumObject::SetNds(double v)
{
    // The percentage is stored as given; RecalcNds rounds it to six places once the line is idle.
    if (store(m_nds, v))
        RecalcNds();
}

void TSumObject::SetCourse(double v)
{
    if (m_course == v)
        return;
    m_course = v;
    CourseChanged();
}

void TSumObject::SetPSum(double v)
{
    // The incoming value is compared before rounding. With 10.00 stored and two-place rounding,
    // writing 10.004 counts as a change and marks the object modified, although the field ends at
    // 10.00 again.
    if (!store(m_pSum, v))
        return;
    if (idle())
        m_pSum = moneyRound(m_currency, m_pSum);
    // Runs after the rounding, so the VAT is taken from the rounded sum.
    RecalcNds();
}

void TSumObject::SetPSumNds(double v)
{
    if (store(m_pSumNds, v) && idle())
        m_pSumNds = moneyRound(m_currency, m_pSumNds);
}

// A new price runs down the whole chain: RecalcSum, SetPSum, RecalcNds, SetPSumNds. With two-place
// rounding, price 10.50, quantity 3 and VAT 20 give the sum 31.50, the VAT 6.30 and the sum with
// VAT 37.80.
void TSumObject::SetPCost(double v)
{
    if (!store(m_pCost, v))
        return;
    if (idle())
        m_pCost = moneyRound(m_currency, m_pCost);
    RecalcSum();
}

void TSumObject::SetKol(double v)
{
    if (store(m_kol, v))
        RecalcSum();
}

double TSumObject::GetPSumWithNds() const
{
    return roundMoney(m_currency, m_pSum + m_pSumNds);
}

void TSumObject::RecalcNds()
{
    if (!idle())
        return;
    // Written straight to the field: going through SetNds would call RecalcNds again.
    m_nds = rateRound(m_nds);
    SetPSumNds(moneyRound(m_currency, m_pSum * m_nds / 100));
}

void TSumObject::RecalcSum()
{
    // SetPSum returns early when the product equals the stored sum, and then the VAT is not
    // recalculated either.
    if (idle())
        SetPSum(m_pCost * m_kol);
}

// --- TSumObjectWithNde ---------------------------------------------------------------------

TSumObjectWithNde::TSumObjectWithNde(TPDObject *line, TpdCurrency *currency, TpdCurrency *baseCurrency,
                                     double course, bool priceFlag)
    : TSumObject(line, currency, course, priceFlag)
    , m_baseCurrency(baseCurrency)
{
}

double TSumObjectWithNde::GetPSumWithNdsNde() const
{
    return roundMoney(m_baseCurrency, m_pSumNde + m_pSumNdsNde);
}

double TSumObjectWithNde::toNational(double amount) const
{
    TDMSession *session = lineSession(this);
    // Without a connected session the amount is simply multiplied by the rate: 100 at a rate of
    // 3.2 gives 320 before rounding.
    return session ? ConvertSum(session, amount, Course(), 1) : amount * Course();
}

void TSumObjectWithNde::SetPSumNde(double v)
{
    // While the line is loading, the stored base-currency sum and its VAT stay independent;
    // deriving the VAT here would overwrite the loaded figure.
    if (!store(m_pSumNde, v) || !idle())
        return;
    m_pSumNde = moneyRound(m_baseCurrency, m_pSumNde);
    SetPSumNdsNde(m_pSumNde * m_nds / 100);
}

void TSumObjectWithNde::SetPSumNdsNde(double v)
{
    if (store(m_pSumNdsNde, v) && idle())
        m_pSumNdsNde = moneyRound(m_baseCurrency, m_pSumNdsNde);
}

void TSumObjectWithNde::SetPCostNde(double v)
{
    if (store(m_pCostNde, v) && idle())
        m_pCostNde = moneyRound(m_baseCurrency, m_pCostNde);
}

void TSumObjectWithNde::RecalcNds()
{
    // The base step comes first because it rounds the percentage used below.
    TSumObject::RecalcNds();
    if (!idle())
        return;
    SetPSumNde(toNational(m_pSum));
    // Needed although SetPSumNde also sets this VAT: that setter returns early when the converted
    // sum has not changed. If only the percentage goes from 10 to 20 on a base-currency sum of
    // 200, this line is what moves the VAT from 20 to 40.
    SetPSumNdsNde(m_pSumNde * m_nds / 100);
}

void TSumObjectWithNde::CourseChanged()
{
    if (!idle())
        return;
    // The price flag is not asked here: a new rate converts the price in either case. The
    // base-currency VAT follows through SetPSumNde.
    SetPCostNde(toNational(m_pCost));
    SetPSumNde(toNational(m_pSum));
}

void TSumObjectWithNde::RecalcSum()
{
    TSumObject::RecalcSum();
    // Only the price depends on the flag. The base-currency sums have already followed through
    // SetPSum and the overridden RecalcNds.
    if (idle() && m_priceFlag)
        SetPCostNde(toNational(m_pCost));
}

// --- TSumObjectVat -------------------------------------------------------------------------

TSumObjectVat::TSumObjectVat(TPDObject *line, TpdCurrency *currency)
    : TFWObject(line)
    , m_currency(currency)
{
}

void TSumObjectVat::SetNdsPercent(double v)
{
    if (storeValue(this, m_ndsPercent, v))
        Recalc();
}

void TSumObjectVat::SetTaxPercent(double v)
{
    if (storeValue(this, m_taxPercent, v))
        Recalc();
}

void TSumObjectVat::SetPSum(double v)
{
    if (!storeValue(this, m_pSum, v))
        return;
    if (lineIdle(this) && m_currency)
        m_pSum = m_currency->RoundSumByStep(false, m_pSum);
    Recalc();
}

// A VAT written directly is kept only until the next Recalc, which derives it from the sum again.
void TSumObjectVat::SetPSumNds(double v)
{
    if (storeValue(this, m_pSumNds, v) && lineIdle(this))
        m_pSumNds = roundMoney(m_currency, m_pSumNds);
}

void TSumObjectVat::SetPSumTax(double v)
{
    if (storeValue(this, m_pSumTax, v) && lineIdle(this))
        m_pSumTax = roundMoney(m_currency, m_pSumTax);
}

void TSumObjectVat::SetPCost(double v)
{
    if (!storeValue(this, m_pCost, v))
        return;
    if (lineIdle(this) && m_currency)
        m_pCost = m_currency->RoundSumByStep(false, m_pCost);
    RecalcSum();
}

void TSumObjectVat::SetKol(double v)
{
    if (storeValue(this, m_kol, v))
        RecalcSum();
}

// Splits the gross sum. With a sum of 126, tax 5 and VAT 20, the tax is 126 * 5 / 105 = 6 and the
// VAT is (126 - 6) * 20 / 120 = 20. Only the VAT percentage is rounded to six places; the tax
// percentage stays as entered.
void TSumObjectVat::Recalc()
{
    if (!lineIdle(this))
        return;
    m_ndsPercent = roundRate(m_ndsPercent);
    // Must precede the VAT, which reads the rounded m_pSumTax back from the field.
    SetPSumTax(roundMoney(m_currency, m_pSum * m_taxPercent / (m_taxPercent + 100)));
    SetPSumNds(roundMoney(m_currency, (m_pSum - m_pSumTax) * m_ndsPercent / (m_ndsPercent + 100)));
}

void TSumObjectVat::RecalcSum()
{
    if (lineIdle(this))
        SetPSum(m_pCost * m_kol);
}
