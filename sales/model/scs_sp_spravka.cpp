// The refund certificates and their lines.
#include "scs_sp_spravka.h"

#include "scs_sale.h"

#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>

#include <cmath>

// Ties a certificate line to two sales and turns their totals into the line's amounts. A newly
// linked sale feeds its sums through the line's own amount setters, which lead by way of setAmount
// to Recalc, so the refund follows without a separate call. The words for the refund are built on
// request from the currency of the owning certificate.
const QMetaObject *TpdScsSpSpravka::LineClass() const
{
    return &TpdScsSpSpravkaLine::staticMetaObject;
}

SCS_REF_IMPL(TpdScsSpSpravka, Mol, TpdMol, m_mol)

TObjectID TpdScsSpSpravkaLine::ScsSaleBsoId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_scsSaleBsoId), m_scsSaleBso);
}

void TpdScsSpSpravkaLine::SetScsSaleBsoId(TObjectID v)
{
    if (!SetReference(m_scsSaleBsoId, m_scsSaleBso, v) || !IsIdle())
        return;
    TpdSale *sale = ScsSaleBso();
    SetPsumTarif(sale ? std::fabs(sale->PsumFare()) : 0);
    // PsumTarif must be set first, as it is read back here: a sale with fare 245 and total 313.30
    // leaves 68.30 for taxes. Without a sale both amounts become 0.
    SetPsumTax((sale ? sale->PsumTotal() : 0) - PsumTarif());
}

TpdSale *TpdScsSpSpravkaLine::ScsSaleBso()
{
    return GetReference(m_scsSaleBso, m_scsSaleBsoId);
}

TObjectID TpdScsSpSpravkaLine::ScsSaleKvitId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_scsSaleKvitId), m_scsSaleKvit);
}

void TpdScsSpSpravkaLine::SetScsSaleKvitId(TObjectID v)
{
    if (SetReference(m_scsSaleKvitId, m_scsSaleKvit, v) && IsIdle())
        SetPsumUderg(ScsSaleKvit() ? ScsSaleKvit()->PsumTotal() : 0);
}

TpdSale *TpdScsSpSpravkaLine::ScsSaleKvit()
{
    return GetReference(m_scsSaleKvit, m_scsSaleKvitId);
}

void TpdScsSpSpravkaLine::setAmount(double &field, double v)
{
    if (SetFloatField(field, v) && IsIdle())
        Recalc();
}

void TpdScsSpSpravkaLine::Recalc()
{
    // With taxes 68.30, fare 245 and 20 withheld this gives 293.30. A PsumVozvrat typed by hand
    // lasts only until one of the three amounts changes.
    SetPsumVozvrat(m_psumTax + m_psumTarif - m_psumUderg);
}

QString TpdScsSpSpravkaLine::PSumVozvratPropis()
{
    TpdScsSpSpravka *spravka = Spravka();
    if (!spravka || !spravka->Currency())
        return QString();
    // The amount as a whole number of ten-thousandths.
    const double tenThousandths = std::round(m_psumVozvrat * 10000);
    // Dividing again leaves the sum rounded to four decimals: 12.34567 becomes 123457, then
    // 12.3457.
    return spravka->Currency()->SumToPropis(false, tenThousandths / 10000);
}

TpdScsSpSpravkaLineList *TpdScsSpSpravkaLineList::CreateBySaleID(TFWObject *owner, TObjectID saleId)
{
    return static_cast<TpdScsSpSpravkaLineList *>(TPDList::CreateBySQLFile(
        &TpdScsSpSpravkaLineList::staticMetaObject, owner, &TpdScsSpSpravkaLine::staticMetaObject,
        QVariantList {QVariant::fromValue(saleId)}, QStringList {QStringLiteral("SaleID")},
        QStringLiteral("CreateBySaleID")));
}
