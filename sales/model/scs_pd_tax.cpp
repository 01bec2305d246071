// Taxes and the tax breakdown: conversion into the sale's payment currency and the totals.
#include "scs_pd_sale_lines.h"

#include "scs_pd_common.h"
#include "scs_pd_type_tax.h"
#include "scs_sale.h"

#include <refbooks/sprstd_currency.h>

namespace {

TpdSale *saleOfList(const TFWObject *item, const QMetaObject *listClass)
{
    // The sale is two parents up: line, list, sale. The list's class is checked first, so a line
    // held by anything else gives null, as does a list whose parent is not a sale.
    TFWObject *list = item->Parent();
    if (!list || !list->metaObject()->inherits(listClass))
        return nullptr;
    return qobject_cast<TpdSale *>(list->Parent());
}

// PSumFare of a tax line in the sale's payment currency: by the currency's digits with
// SCS_NOT_ROUND_TAX_CURDIGIT on, else by its rounding step.
double roundInFareCurrency(TDMSession *session, TpdCurrency *fare, double value)
{
    // Without a payment currency there is no rule to round by, so the value passes unchanged.
    if (!fare)
        return value;
    if (ScsFlag::Read(ScsReadText(session, {ScsKeyNotRoundTaxCurDigit, ScsScope::Global})))
        return fare->RoundSum(value);
    return fare->RoundSumByStep(false, value);
}

TpdSale *loadSale(TFWObject *holder, TpdSale *&kept, TObjectID id)
{
    // kept is the caller's own cache pointer, passed by reference. The same id returns the loaded
    // sale; another id deletes it and loads anew, and a null id leaves the cache empty. Pointers
    // returned earlier do not survive a change of id.
    if (kept && kept->GetID() == id)
        return kept;
    delete kept;
    kept = id.isNull() ? nullptr : static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, holder, id));
    return kept;
}

} // namespace

// --- tax lines ---------------------------------------------------------------------------------

SCS_REF_IMPL(TpdTax, CurFare, TpdCurrency, m_curFare)
SCS_REF_IMPL(TpdTax, TypeTax, TpdTypeTax, m_typeTax)

TpdSale *TpdTax::ownerSale() const
{
    return saleOfList(this, &TpdTaxList::staticMetaObject);
}

TpdSale *TpdTax::GetScsSale()
{
    // The sale that holds the line comes before the stored id: a copy loaded by id would not show
    // changes not yet saved.
    if (TpdSale *owner = ownerSale())
        return owner;
    return loadSale(this, m_sale, m_scsSaleId);
}

TObjectID TpdTax::CurrencyID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

TpdCurrency *TpdTax::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdTax::SetCurrencyID(TObjectID v)
{
    if (!SetReference(m_currencyId, m_currency, v) || !IsIdle())
        return;
    // The payment currency is taken over from the sale before Recalc. The true argument then
    // replaces the rate, which belonged to the old currency.
    if (TpdSale *sale = GetScsSale())
        SetCurFareID(sale->CurFareID());
    Recalc(true);
}

void TpdTax::SetKurs(double v)
{
    // An idle line never keeps a zero rate; entering 0 means 1. Outside idle the 0 is stored as
    // given.
    if (IsIdle() && v == 0)
        v = 1;
    if (SetFloatField(m_kurs, v) && IsIdle())
        Recalc(false);
}

void TpdTax::SetPSum(double v)
{
    if (SetFloatField(m_pSum, v) && IsIdle())
        Recalc(false);
}

void TpdTax::SetPSumFare(double v)
{
    // In a sale's list this amount is derived: Recalc computes it again from PSum and the rate.
    // Without an owner sale the entered value stays.
    if (SetFloatField(m_pSumFare, v) && IsIdle())
        Recalc(false);
}

TTypeAnalitic TpdTax::TypeAnalitic()
{
    static const TTypeAnalitic byDigit[] = {TTypeAnalitic::taOne,  TTypeAnalitic::taTwo,  TTypeAnalitic::taThree,
                                            TTypeAnalitic::taFour, TTypeAnalitic::taFive, TTypeAnalitic::taSix};
    const QString code = TypeTax() ? TypeTax()->Analitic().trimmed() : QString();
    // Exactly one digit from 1 to 6 counts after trimming: " 3 " gives index 2, taThree. "7",
    // "12", an empty code and a missing tax type all end as taOther. The table order must follow
    // the digits.
    if (code.size() == 1 && code[0] >= QLatin1Char('1') && code[0] <= QLatin1Char('6'))
        return byDigit[code[0].unicode() - '1'];
    return TTypeAnalitic::taOther;
}

void TpdTax::Recalc(bool freshRate)
{
    if (!IsIdle())
        return;
    // Only the list's sale is used, not one loaded by id. A line outside a list therefore keeps
    // its rate and PSumFare and only has PSum rounded.
    TpdSale *sale = ownerSale();
    if (freshRate && sale && Currency())
        SetFloatField(m_kurs, Currency()->GetCrossCourse(sale->CurFare(), 2, sale->Dat()));
    // The order matters: the conversion below uses the new rate and the rounded PSum. Fields are
    // written directly because the setters would call Recalc again.
    if (Currency())
        SetFloatField(m_pSum, Currency()->RoundSum(m_pSum));
    if (sale)
        SetFloatField(m_pSumFare, roundInFareCurrency(GetSession(), sale->CurFare(), ConvertSum(GetSession(), m_pSum, m_kurs, 1)));
}

double TpdTaxList::GetSumPSumFare()
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i)
        sum += static_cast<TpdTax *>(Item(i))->PSumFare();
    return sum;
}

double TpdTaxList::GetSumPSumFareUnpaid()
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i) {
        auto *tax = static_cast<TpdTax *>(Item(i));
        // Lines with a nonzero PD are left out: 100 with PD 0 and 40 with PD 1 give 100 here but
        // 140 in GetSumPSumFare.
        if (tax->PD() == 0)
            sum += tax->PSumFare();
    }
    return sum;
}

double TpdTaxList::SumOfKind(TTypeAnalitic kind, double factor)
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i) {
        auto *tax = static_cast<TpdTax *>(Item(i));
        if (tax->PD() == 0 && tax->TypeAnalitic() == kind)
            sum += tax->PSumFare();
    }
    // The factor applies to the finished total: lines of 100 and 50 with factor -1 give -150. With
    // no matching line the result is zero.
    return factor * sum;
}

void TpdTaxList::RecalcAll()
{
    // The rate depends on the sale's payment currency and date, so the lines need this after
    // either changes. Rates entered by hand are replaced for lines that have a currency.
    for (int i = 0; i < Count(); ++i)
        static_cast<TpdTax *>(Item(i))->Recalc(true);
}

// --- breakdown lines ---------------------------------------------------------------------------

SCS_REFN_IMPL(TpdTaxDetail, TypeTaxId, TypeTax, TpdTypeTax, m_typeTax)
SCS_REF_IMPL(TpdTaxDetail, CurFare, TpdCurrency, m_curFare)

TpdSale *TpdTaxDetail::ownerSale() const
{
    return saleOfList(this, &TpdTaxDetailList::staticMetaObject);
}

TpdSale *TpdTaxDetail::ScsSale()
{
    // Same precedence as for tax lines: the holding sale first, then the one loaded and cached by
    // id.
    if (TpdSale *owner = ownerSale())
        return owner;
    return loadSale(this, m_sale, m_scsSaleId);
}

TObjectID TpdTaxDetail::CurrencyId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

TpdCurrency *TpdTaxDetail::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdTaxDetail::SetCurrencyId(TObjectID v)
{
    if (!SetReference(m_currencyId, m_currency, v) || !IsIdle())
        return;
    // The payment currency must be set before Recalc, which falls back on the line's own CurFare
    // when the list has no sale.
    if (TpdSale *sale = ScsSale())
        SetCurFareID(sale->CurFareID());
    Recalc(true);
}

void TpdTaxDetail::SetKurs(double v)
{
    if (IsIdle() && v == 0)
        v = 1;
    if (SetFloatField(m_kurs, v) && IsIdle())
        Recalc(false);
}

void TpdTaxDetail::SetPsum(double v)
{
    if (SetFloatField(m_psum, v) && IsIdle())
        Recalc(false);
}

void TpdTaxDetail::SetPSumFare(double v)
{
    if (SetFloatField(m_pSumFare, v) && IsIdle())
        Recalc(false);
}

void TpdTaxDetail::Recalc(bool freshRate)
{
    if (!IsIdle())
        return;
    TpdSale *sale = ownerSale();
    if (freshRate && sale && Currency())
        SetFloatField(m_kurs, Currency()->GetCrossCourse(sale->CurFare(), 2, sale->Dat()));
    if (Currency())
        SetFloatField(m_psum, Currency()->RoundSum(m_psum));
    // Unlike a tax line, a breakdown line is converted whenever it sits in a breakdown list, even
    // one without a sale. Rounding then uses the line's own payment currency, and if that is
    // missing too the sum stays unrounded. The rate is in that case the one already stored.
    if (qobject_cast<TpdTaxDetailList *>(Parent()))
        SetFloatField(m_pSumFare,
                      roundInFareCurrency(GetSession(), sale ? sale->CurFare() : CurFare(),
                                          ConvertSum(GetSession(), m_psum, m_kurs, 1)));
}

double TpdTaxDetailList::GetSumPSumFare()
{
    double sum = 0;
    // Adds the converted amounts, which share the sale's payment currency, and not Psum, whose
    // currency may differ from line to line.
    for (int i = 0; i < Count(); ++i)
        sum += static_cast<TpdTaxDetail *>(Item(i))->PSumFare();
    return sum;
}
