// Coupons: the entry checks and look-ups of their setters, the fare-basis split and the
// cascades of a change of use type.
#include "scs_pd_sale_lines.h"

#include "scs_mapper.h"
#include "scs_pd_const.h"
#include "scs_pd_discount.h"
#include "scs_pd_farebasis.h"
#include "scs_sale.h"

#include <avia/avia_airport.h>
#include <avia/avia_flight.h>
#include <core/base/fw_exceptions.h>
#include <refbooks/sprstd_org.h>

#include <memory>

namespace {

// Checks and completes coupon data as it is entered. A flight number fills in airports and
// carrier, and a fare-basis code is split into a fare basis and a discount, while a change of
// either reference rebuilds the code. The flag m_resolving keeps these two directions from undoing
// each other. A change of use type clears coupons or copies data from the previous one. These
// reactions run only while IsIdle() holds, and coupons find one another through the owning list
// and the sale id.
constexpr int CouponVoid = 0, CouponFlight = 1, CouponNo = 5;

bool isVoidOrNo(int index)
{
    return index == CouponVoid || index == CouponNo;
}

} // namespace

SCS_REF_IMPL(TpdSaleDetail, Airport, TpdAirport, m_airport)
SCS_REF_IMPL(TpdSaleDetail, AirportTo, TpdAirport, m_airportTo)

TpdSaleDetail::TpdSaleDetail(TFWObject *owner)
    : TPDObject(owner)
{
    m_typeCoupon = new TPickObject(this, ScsCouponTypes());
    // The pick object reports a change of use type here, and this starts the cascades in
    // onTypeChanged.
    m_typeCoupon->OnSetName = [this](int oldIndex, int newIndex) { onTypeChanged(oldIndex, newIndex); };
}

TpdSaleDetailList *TpdSaleDetail::GetOwnerList() const
{
    return qobject_cast<TpdSaleDetailList *>(Parent());
}

static TpdSale *saleOwningList(const TFWObject *item)
{
    // Any TPDList is accepted as the parent, provided that it belongs to a TpdSale.
    TFWObject *list = item->Parent();
    return list && qobject_cast<TPDList *>(list) ? qobject_cast<TpdSale *>(list->Parent()) : nullptr;
}

TpdSale *TpdSaleDetail::GetSale()
{
    // The owning sale in any state: an unsaved sale has no row to be loaded from, and an edited
    // one holds what its coupons must see.
    if (TpdSale *owner = saleOwningList(this))
        return owner;
    // The loaded copy is kept while its id matches the stored one and is deleted when it does not,
    // so the pointer must not be held across a change of id.
    if (m_sale && m_sale->GetID() == m_scsSaleId)
        return m_sale;
    delete m_sale;
    m_sale = m_scsSaleId.isNull()
        ? nullptr
        : static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, this, m_scsSaleId));
    return m_sale;
}

TObjectID TpdSaleDetail::GetScsSaleID()
{
    TpdSale *owner = saleOwningList(this);
    // The id is taken from the owning sale only while that sale loads or saves; at other times the
    // last stored id is returned.
    if (owner && (owner->Loading || owner->Saving))
        m_scsSaleId = owner->GetID();
    return m_scsSaleId;
}

double TpdSaleDetail::SaleNum()
{
    TpdSale *sale = GetSale();
    return sale ? sale->Num() : 0;
}

TObjectID TpdSaleDetail::DiscountID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_discountId), m_discount);
}

TpdDiscount *TpdSaleDetail::Discount()
{
    return GetReference(m_discount, m_discountId);
}

void TpdSaleDetail::SetDiscountID(TObjectID v)
{
    // While a typed code is being resolved, it must not be rebuilt from the references. With a
    // known basis "Y" and no discount "ZZ9", the typed "YZZ9" would otherwise shrink to "Y".
    if (SetReference(m_discountId, m_discount, v) && IsIdle() && !m_resolving)
        rebuildFareBasisCode();
}

TObjectID TpdSaleDetail::FareBasistID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_fareBasisId), m_fareBasis);
}

TpdFareBasis *TpdSaleDetail::FareBasist()
{
    return GetReference(m_fareBasis, m_fareBasisId);
}

void TpdSaleDetail::SetFareBasistID(TObjectID v)
{
    if (SetReference(m_fareBasisId, m_fareBasis, v) && IsIdle() && !m_resolving)
        rebuildFareBasisCode();
}

void TpdSaleDetail::rebuildFareBasisCode()
{
    const QString fareBasis = FareBasist() ? FareBasist()->CodeSim() : QString();
    const QString discount = Discount() ? Discount()->CodeSim() : QString();
    // "YOW" and "CH25" give "YOWCH25". The field is written directly because SetFareBasisCode
    // would start resolving the code again.
    SetStringField(m_fareBasisCode, fareBasis + discount);
}

void TpdSaleDetail::SetCarrier(const QString &v)
{
    // Only a changed, non-blank value is looked up, so clearing the carrier never fails.
    if (!SetStringField(m_carrier, v) || !IsIdle() || v.trimmed().isEmpty())
        return;
    if (!ScsNamedQueryHasRows(GetSession(), &TpdOrg::staticMetaObject, QStringLiteral("CheckCarrier"), {v},
                              {QStringLiteral("Carrier")}))
        throw EFWError(QStringLiteral("Перевозчик ") + v + QStringLiteral(" не найден"));
}

void TpdSaleDetail::SetNumFlight(double v)
{
    if (!SetFloatField(m_numFlight, v) || !IsIdle() || v == 0)
        return;
    // The number is cut to a whole number for the look-up. A flight that is not found is accepted
    // and leaves the airports and carrier alone.
    std::unique_ptr<TpdFlightList> flights(TpdFlightList::CreateByNum(this, QVariant(qint64(v))));
    if (flights->Count() == 0)
        return;
    TpdFlight *flight = flights->GetItem(0);
    SetAirportID(flight->GetAirportOrigID());
    SetAirportToID(flight->GetAirportDestID());
    // The setter checks this carrier like a typed one, so entering a flight number can fail with
    // the carrier message.
    SetCarrier(flight->Carrier());
}

void TpdSaleDetail::SetClass1(const QString &v)
{
    if (!SetStringField(m_class1, v) || !IsIdle() || v.trimmed().isEmpty())
        return;
    std::unique_ptr<TpdScsClassList> classes(TpdScsClassList::CreateByCode(this, v));
    if (classes->Count() == 0)
        throw EFWError(QStringLiteral("Класс обслуживания не найден"));
}

void TpdSaleDetail::SetFareBasisCode(const QString &v)
{
    if (!SetStringField(m_fareBasisCode, v))
        return;
    m_resolving = true;
    try {
        if (IsIdle())
            ResolveFareBasis();
    } catch (...) {
        // The flag must be reset on failure too, or later changes of fare basis or discount would
        // no longer rebuild the code.
        m_resolving = false;
        throw;
    }
    m_resolving = false;
}

void TpdSaleDetail::ResolveFareBasis()
{
    TObjectID fareBasisId, discountId;
    // Both results are applied even when empty, so an unknown code clears the old references. The
    // look-up depends on the class, which should therefore be set before the code.
    FindFareBasis(m_fareBasisCode, m_class1, fareBasisId, discountId);
    SetFareBasistID(fareBasisId);
    SetDiscountID(discountId);
}

void TpdSaleDetail::FindFareBasis(const QString &code, const QString &scsClass, TObjectID &fareBasisId,
                                  TObjectID &discountId)
{
    fareBasisId = TObjectID();
    discountId = TObjectID();
    std::unique_ptr<TpdFareBasisList> bases(TpdFareBasisList::CreateByScsClass(this, scsClass));
    QString prefix;
    // The first match in list order wins, not the longest: if "Y" comes before "YOW", the code
    // "YOWCH25" is split after "Y".
    for (int i = 0; i < bases->Count(); ++i) {
        TpdFareBasis *basis = bases->GetItem(i);
        // A fare basis without a code would begin every code.
        if (!basis->CodeSim().isEmpty() && code.startsWith(basis->CodeSim(), Qt::CaseInsensitive)) {
            fareBasisId = basis->GetID();
            prefix = basis->CodeSim();
            break;
        }
    }
    if (fareBasisId.isNull())
        return;
    // With the basis "YOW", the code "yowCH25" leaves "CH25". The basis is compared without regard
    // to case, but the discount must match exactly.
    const QString rest = code.right(code.size() - prefix.size());
    if (rest.isEmpty())
        return;
    std::unique_ptr<TpdDiscountList> discounts(TpdDiscountList::CreateAllOrdered(this));
    for (int i = 0; i < discounts->Count(); ++i) {
        if (discounts->GetItem(i)->CodeSim() == rest) {
            discountId = discounts->GetItem(i)->GetID();
            return;
        }
    }
}

void TpdSaleDetail::SetFareBasisAll(const QString &code, TObjectID discountId, TObjectID fareBasisId)
{
    // The code goes first because setting it resolves both ids; the given ids then replace the
    // resolved ones. Where they differ, their setters rebuild the code while the coupon is idle.
    SetFareBasisCode(code);
    SetFareBasistID(fareBasisId);
    SetDiscountID(discountId);
}

QList<TpdSaleDetail *> TpdSaleDetail::siblings(const std::function<bool(TpdSaleDetail *)> &test)
{
    // The coupon itself is included if it passes the test. Matches are collected before the caller
    // changes any of them.
    QList<TpdSaleDetail *> found;
    TpdSaleDetailList *list = GetOwnerList();
    if (!list)
        return found;
    const TObjectID saleId = GetScsSaleID();
    for (int i = 0; i < list->Count(); ++i) {
        auto *c = static_cast<TpdSaleDetail *>(list->Item(i));
        if (c->GetScsSaleID() == saleId && test(c))
            found << c;
    }
    return found;
}

void TpdSaleDetail::PropagateFareBasis()
{
    const QString code = m_fareBasisCode;
    const TObjectID discount = DiscountID(), fareBasis = FareBasistID();
    // Only flight coupons with a higher number are changed; earlier ones and other use types keep
    // their fare basis.
    for (TpdSaleDetail *c : siblings([this](TpdSaleDetail *c) {
             return c->NumCoup() > m_numCoup && c->TypeCoup() == CouponFlight;
         }))
        c->SetFareBasisAll(code, discount, fareBasis);
}

void TpdSaleDetail::PropagateClass()
{
    for (TpdSaleDetail *c : siblings([this](TpdSaleDetail *c) {
             return c->NumCoup() > m_numCoup && c->TypeCoup() == CouponFlight;
         }))
        c->SetClass1(m_class1);
}

void TpdSaleDetail::onTypeChanged(int oldIndex, int newIndex)
{
    if (!IsIdle())
        return;
    TpdSale *sale = GetSale();
    // Every coupon of the sale with this number is cleared, this one included.
    if (isVoidOrNo(newIndex) && GetOwnerList()) {
        for (TpdSaleDetail *c : siblings([this](TpdSaleDetail *c) { return c->NumCoup() == m_numCoup; }))
            c->Clear();
    }
    // On a tbPas blank, a coupon brought into use takes its data from the one before: coupon 3
    // copies from coupon 2. Coupon 1 normally finds none and stays as it is.
    if (sale && sale->TypeBlank() == TTypeBlank::tbPas && !isVoidOrNo(newIndex) && isVoidOrNo(oldIndex)) {
        const QList<TpdSaleDetail *> previous =
            siblings([this](TpdSaleDetail *c) { return c->NumCoup() == m_numCoup - 1; });
        if (!previous.isEmpty()) {
            TpdSaleDetail *p = previous.first();
            // The class comes first, because the fare-basis look-up below searches among the bases
            // of this class.
            SetClass1(p->Class1());
            SetAllow(p->Allow());
            SetFareBasisAll(p->FareBasisCode(), p->DiscountID(), p->FareBasistID());
        }
    }
    if (newIndex == CouponFlight)
        SetStatus(sale && sale->ETicket() == 1 ? QStringLiteral("ET") : QStringLiteral("OK"));
}

void TpdSaleDetail::Clear()
{
    // Zero and blank values return before the look-ups in the flight, carrier and class setters,
    // so clearing raises none of their errors.
    SetNumFlight(0);
    SetAirportID(TObjectID());
    SetAirportToID(TObjectID());
    SetCarrier(QString());
    SetClass1(QString());
    SetDateOrig(TDateTime());
    SetTimeOrig(TDateTime());
    SetNotValidAfter(TDateTime());
    SetNotValidBefore(TDateTime());
    SetAllow(QString());
    // Clearing the two references can rebuild the code from what is left, so the code itself is
    // cleared after them.
    SetDiscountID(TObjectID());
    SetFareBasistID(TObjectID());
    SetFareBasisCode(QString());
    SetRecipient(QString());
    SetEndorsement(QString());
    SetCouponValue(0);
    SetStopoverCode(QString());
    SetCouponInfo(QString());
    SetPTime(TDateTime());
    SetStatus(QString());
    SetPSum(0);
    SetPSumFare(0);
    TpdSale *sale = GetSale();
    // The use type is set last and depends on the operation: code 2 gives "no coupon", any other
    // code or a missing sale gives void.
    SetTypeCoup(sale && sale->OperationCode() == 2 ? CouponNo : CouponVoid);
}

TObjectID TpdSaleDetail::FilterAirportToID()
{
    TpdSaleDetailList *list = GetOwnerList();
    // Coupon 3 gets position 2, and the previous coupon is then item 1, counted from 0. This
    // relies on the list being in coupon order without gaps. Position may equal the count, so a
    // coupon just past the end of the list still finds its predecessor.
    const int position = int(m_numCoup) - 1;
    if (m_numCoup <= 1 || !list || position < 1 || position > list->Count())
        return TObjectID();
    return static_cast<TpdSaleDetail *>(list->Item(position - 1))->AirportToID();
}
