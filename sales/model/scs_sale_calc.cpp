// How the money properties of a sale depend on each other: the fare and its conversion by the
// kind of blank, the totals with the taxes and payments, commission, the tax columns by
// analytic kind, and the change-log entries of money edits. Every rule runs only while the
// sale is idle, so loading a stored sale keeps every sum and rate as stored.
#include "scs_sale.h"

#include "scs_pd_common.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>

#include <cmath>

namespace {

// Applies fn to every tax and tax-breakdown line of the sale, each saved when the sale is stored.
template<class Fn>
void forEachTaxLine(TpdSale *sale, Fn fn)
{
    const bool stored = sale->HasID();
    TpdTaxList *taxes = sale->GetTaxList();
    for (int i = 0; i < taxes->Count(); ++i) {
        fn(taxes->GetItem(i));
        if (stored)
            taxes->GetItem(i)->Save();
    }
    TpdTaxDetailList *details = sale->GetTaxDetailList();
    for (int i = 0; i < details->Count(); ++i) {
        fn(details->GetItem(i));
        if (stored)
            details->GetItem(i)->Save();
    }
}

} // namespace

QString TpdSale::floatText(double v)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads 0.3, and still print a
    // whole number of up to 15 digits without an exponent. The number checks rely on that when
    // they turn m_num into text.
    return QString::number(v, 'g', 15);
}

void TpdSale::logEdit(const QString &text)
{
    WriteLog(1, text, QStringLiteral("Редактирование"), 1);
}

double TpdSale::roundFare(double v)
{
    // With no payment currency set there is no rounding rule, and the sum comes back unchanged.
    TpdCurrency *currency = CurFare();
    return currency ? currency->RoundSum(v) : v;
}

void TpdSale::setTotalAndReadOnly(double total)
{
    const double rounded = roundFare(total);
    SetPsumTotal(rounded);
    SetPsumTotalReadOnly(rounded);
}

// --- operations ---------------------------------------------------------------------------------

void TpdSale::Recalc(bool freshRate)
{
    // SetKursFare calls back here with freshRate false. Only the true branch sets the rate, so the
    // two methods cannot loop.
    if (!IsIdle())
        return;
    if (freshRate) {
        // The rate stays 1 when either currency is missing.
        double rate = 1;
        if (!CurFareDeclID().isNull() && CurFare())
            rate = CurFareDecl()->GetCrossCourse(CurFare(), 2, m_dat);
        SetKursFare(rate);
        // SetKursFare does nothing when the rate is unchanged, so the tax and payment lists are
        // recalculated here in any case.
        GetTaxList()->RecalcAll();
        GetPayList()->RecalcAll();
    }
    // The total is taken again from the tax lines only when the flag says they changed; otherwise
    // a total entered by hand stays.
    if (m_taxListChanged) {
        const double total = roundFare(GetTaxList()->GetSumPSumFareUnpaid() + m_psumFare);
        SetPsumTotal(total);
        m_taxListChanged = false;
        SetPsumTotalReadOnly(total);
    }
}

void TpdSale::RecalcFare()
{
    if (!IsIdle())
        return;
    // The declared fare is rounded in its own currency before conversion, also for tbNone, which
    // leaves the method further down with fare and totals untouched.
    SetFloatField(m_psumFareDecl, CurFareDecl() ? CurFareDecl()->RoundSum(m_psumFareDecl) : m_psumFareDecl);
    double fare = 0;
    switch (TypeBlank()) {
    case TTypeBlank::tbPas:
        // m_rd is a percentage taken off the converted fare: 200 with m_rd 5 gives 200 * 0.95 =
        // 190.
        fare = ConvertSum(GetSession(), m_psumFareDecl, m_kursFare, 1) * (1 - m_rd / 100);
        break;
    case TTypeBlank::tbBag:
    case TTypeBlank::tbGruz:
        // A nonzero piece count wins over the weight. The chosen quantity is converted and then
        // multiplied by m_rate, so a converted 10 at a rate of 3 gives 30.
        fare = m_rate * ConvertSum(GetSession(), m_excessPiece != 0 ? m_excessPiece : m_excessWeight, m_kursFare, 1);
        break;
    case TTypeBlank::tbMCO:
        fare = ConvertSum(GetSession(), m_psumFareDecl, m_kursFare, 1);
        break;
    case TTypeBlank::tbNone:
        return;
    }
    SetPsumFare(roundFare(fare));
    // SetPsumFare returns early when the fare is the same, so the totals are set here again;
    // without this a change in the taxes alone would not reach them.
    setTotalAndReadOnly(GetTaxList()->GetSumPSumFareUnpaid() + m_psumFare);
}

void TpdSale::RecalcFromFare(double fare)
{
    // Commission is a share of the fare without taxes: 1000 at 5 percent gives 50. It is written
    // straight to the field, so no log entry is made. The caller must check IsIdle() first, as
    // SetPsumFare does.
    SetFloatField(m_psumCom, roundFare(fare * m_com / 100));
    setTotalAndReadOnly(fare + GetTaxList()->GetSumPSumFareUnpaid());
}

void TpdSale::RecalcTaxSums()
{
    // The order matters: both setters round while the sale is idle, and the total and the
    // remainder below read the rounded fields. With 10, 5 and other taxes of 30 the total is 45
    // and the remainder 30.
    SetTax1(GetOneTaxInCur());
    SetTax2(GetTwoTaxInCur());
    SetPsumTax(GetOtherTaxesInCur() + m_tax1 + m_tax2);
    SetTaxOther(m_psumTax - m_tax1 - m_tax2);
    SetOrigDist(BuildRoute(false, true));
}

double TpdSale::GetTaxOfKind(TTypeAnalitic kind)
{
    return GetTaxList()->SumOfKind(kind, 1);
}

double TpdSale::GetTaxOfKindInNde(TTypeAnalitic kind)
{
    // Differs from GetTaxOfKind only in passing Course(), which SetDat and SetCurFareID refresh,
    // instead of 1.
    return GetTaxList()->SumOfKind(kind, Course());
}

double TpdSale::StoreTax1()
{
    // Writes the field directly, so unlike SetTax1 it does not round, whether or not the sale is
    // idle.
    SetFloatField(m_tax1, GetOneTaxInCur());
    return m_tax1;
}

double TpdSale::StoreTax2()
{
    SetFloatField(m_tax2, GetTwoTaxInCur());
    return m_tax2;
}

double TpdSale::StoreTaxOther()
{
    // Reads the stored fields, so StoreTax1 and StoreTax2 have to run first for the remainder to
    // match the current tax lines.
    SetFloatField(m_taxOther, m_psumTax - m_tax1 - m_tax2);
    return m_taxOther;
}

double TpdSale::PSumTotalKassir()
{
    bool refundProcess = false;
    if (!FlowProcessInID().isNull()) {
        TpdProcessIn *process = FlowProcessIn();
        TpdFlowType *type = process && !process->FlowTypeId().isNull() ? process->FlowType() : nullptr;
        refundProcess = type && type->Kod() == GetScsKodOutType(GetSession());
    }
    // The absolute value keeps the sign right whichever way the total is stored: both 120 and -120
    // come out as -120 for a refund.
    return refundProcess || OperationCode() == 2 ? -std::fabs(m_psumTotal) : m_psumTotal;
}

double TpdSale::SumToPayKassir()
{
    // Here only the operation code decides the sign; the incoming process is not looked at.
    return OperationCode() == 2 ? -std::fabs(SumToPay()) : SumToPay();
}

// --- setters ----------------------------------------------------------------------------------

void TpdSale::SetDat(TDateTime v)
{
    if (!SetDateTimeField(m_dat, v) || !IsIdle())
        return;
    if (CurFare())
        SetCourse(CurFare()->GetNdeCourse(2, m_dat));
}

void TpdSale::SetCurFareDeclID(TObjectID v)
{
    if (!SetReference(m_curFareDeclId, m_curFareDecl, v))
        return;
    // Recalc tests IsIdle() itself, so only the log entry below needs its own test.
    Recalc(true);
    if (IsIdle())
        logEdit(QStringLiteral("Вал. тарифа на ") + CurFareDeclName());
}

void TpdSale::SetCurFareID(TObjectID v)
{
    // Must come before the reference changes, so that a refused edit leaves the currency as it
    // was. With false, only a payment that carries a check number blocks the edit.
    if (IsIdle() && v != CurFareID() && IsCheckPrinted(false))
        throw EFWError(QStringLiteral("Изменение невозможно. Напечатан чек!"));
    if (!SetReference(m_curFareId, m_curFare, v) || !IsIdle())
        return;
    // Payments and tax lines take the new currency before Recalc(true) below, which recalculates
    // both lists.
    const bool stored = HasID();
    TpdPayList *pays = GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        pay->SetCurrencyID(v);
        if (stored)
            pay->Save();
    }
    forEachTaxLine(this, [v](auto *line) {
        line->SetCurFareID(v);
        line->Recalc(true);
    });
    if (CurFare())
        SetCourse(CurFare()->GetNdeCourse(2, m_dat));
    Recalc(true);
    logEdit(QStringLiteral("Вал. оплаты на ") + CurFareName());
}

void TpdSale::SetKursFare(double v)
{
    // A zero rate is replaced by 1 on an edit, while loading keeps a stored zero.
    if (v == 0 && IsIdle()) {
        SetKursFare(1);
        return;
    }
    const double old = m_kursFare;
    if (!SetFloatField(m_kursFare, v) || !IsIdle())
        return;
    const double rate = m_kursFare;
    forEachTaxLine(this, [rate](auto *line) {
        line->SetKurs(rate);
        line->Recalc(false);
    });
    // Has to be false, since Recalc(true) would fetch a rate and call this method again.
    // RecalcFare then converts the declared fare at the new rate.
    Recalc(false);
    RecalcFare();
    logEdit(QStringLiteral("Курс с ") + floatText(old) + QStringLiteral(" на ") + floatText(m_kursFare));
}

void TpdSale::SetPsumFareDecl(double v)
{
    const double old = m_psumFareDecl;
    if (!SetFloatField(m_psumFareDecl, v) || !IsIdle())
        return;
    RecalcFare();
    // Logged after RecalcFare, which rounds the field: 10.456 in a currency of two digits is
    // logged as 10.46. The entry for the converted fare, if it changed, therefore comes first.
    logEdit(QStringLiteral("Тариф с ") + floatText(old) + QStringLiteral(" на ") + floatText(m_psumFareDecl));
}

void TpdSale::SetPsumFare(double v)
{
    const double old = m_psumFare;
    if (!SetFloatField(m_psumFare, v) || !IsIdle())
        return;
    RecalcFromFare(m_psumFare);
    logEdit(QStringLiteral("Тариф в вал. оплаты с ") + floatText(old) + QStringLiteral(" на ") + floatText(m_psumFare));
}

void TpdSale::SetPsumFareReadonly(double v)
{
    const double old = m_psumFareReadonly;
    if (!SetFloatField(m_psumFareReadonly, v) || !IsIdle())
        return;
    // This field is only logged; neither the totals nor the commission follow it.
    logEdit(QStringLiteral("Тариф в вал. оплаты загруженный с ") + floatText(old) + QStringLiteral(" на ")
            + floatText(m_psumFareReadonly));
}

void TpdSale::SetCom(double v)
{
    const double old = m_com;
    if (!SetFloatField(m_com, v) || !IsIdle())
        return;
    if (m_com > 100)
        throw EFWError(QStringLiteral("Проценты не могут быть больше суммы от сделки"));
    // Only the commission sum follows the percentage, and the total stays: a fare of 1500 at 7
    // percent gives 105.
    SetFloatField(m_psumCom, roundFare(m_psumFare * m_com / 100));
    logEdit(QStringLiteral("% комис. с ") + floatText(old) + QStringLiteral(" на ") + floatText(m_com));
}

void TpdSale::SetExcessPiece(double v)
{
    if (!SetFloatField(m_excessPiece, v) || !IsIdle())
        return;
    // clearing one of the two is always allowed
    if (m_excessEntry && v != 0 && m_excessWeight != 0)
        throw EFWError(QStringLiteral("Должен быть введён только вес или только места!"));
    RecalcFare();
}

void TpdSale::SetExcessWeight(double v)
{
    if (!SetFloatField(m_excessWeight, v) || !IsIdle())
        return;
    if (m_excessEntry && v != 0 && m_excessPiece != 0)
        throw EFWError(QStringLiteral("Должен быть введён только вес или только места!"));
    // A value of zero passes the check above, so an operator can clear the weight and then enter
    // pieces.
    RecalcFare();
}

void TpdSale::SetRate(double v)
{
    if (SetFloatField(m_rate, v) && IsIdle())
        RecalcFare();
}

void TpdSale::SetRD(double v)
{
    if (m_rd == v)
        return;
    m_rd = v;
    // The field is assigned directly, without SetFloatField, so the sale is marked as modified
    // here.
    SetModified(true);
    RecalcFare();
}

void TpdSale::SetTax1(double v)
{
    SetFloatField(m_tax1, IsIdle() ? roundFare(v) : v);
}

void TpdSale::SetTax2(double v)
{
    SetFloatField(m_tax2, IsIdle() ? roundFare(v) : v);
}

void TpdSale::SetTaxOther(double v)
{
    SetFloatField(m_taxOther, IsIdle() ? roundFare(v) : v);
}

void TpdSale::SetTax4(double v)
{
    SetFloatField(m_tax4, IsIdle() ? roundFare(v) : v);
}

void TpdSale::SetPsumTotal(double v)
{
    if (!IsIdle()) {
        SetFloatField(m_psumTotal, v);
        return;
    }
    // The payments are recalculated only when the rounded total really differs from the stored
    // one.
    if (SetFloatField(m_psumTotal, roundFare(v)))
        GetPayList()->RecalcAll();
}

void TpdSale::SetSPsum(double v)
{
    if (!SetFloatField(m_sPsum, v) || !IsIdle())
        return;
    if (SCurrency())
        SetFloatField(m_sPsum, SCurrency()->RoundSum(m_sPsum));
    // SetPsumFare adds the unpaid taxes to the total, so the two calls after it must stay last.
    // For a sum of 500 with taxes of 40 it sets 540, and they bring the total back to 500.
    SetPsumFare(m_sPsum);
    SetPsumTotal(m_sPsum);
    SetPsumTotalReadOnly(m_sPsum);
}
