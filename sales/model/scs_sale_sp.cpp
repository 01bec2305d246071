// The cashier-side sale's rules: the arrival airport from the coupons, the refund made from a
// sale, and the short dialog's simple payment.
#include "scs_sale.h"

#include "scs_pd_sale_lines.h"
#include "scs_pd_common.h"
#include "scs_pd_reestr_proverka.h"
#include "scs_pd_service.h"
#include "scs_pd_type_operation.h"
#include "scs_pd_typebso_num.h"

#include <finance/model/fin_pd_services.h>

#include <blanks/bso_type.h>

#include <core/base/fw_exceptions.h>

#include <cmath>
#include <functional>
#include <memory>

void TpdSaleSP::UpdateAirport()
{
    UpdateAirport(GetDetailList());
}

// Takes the airport and platform of the last coupon in list order, so the coupons must already be
// in flight order. An empty list leaves both values as they are.
void TpdSaleSP::UpdateAirport(TpdSaleDetailList *coupons)
{
    if (!coupons || coupons->Count() == 0)
        return;
    auto *last = static_cast<TpdSaleDetail *>(coupons->Item(coupons->Count() - 1));
    SetAirportID(last->AirportToID());
    SetNumPlatf(last->NumPlatfTo());
    if (!AirportID().isNull())
        return;
    // The last coupon has no arrival airport, so the nearest earlier one that has it is used:
    // arrivals B, C, none give C. The platform stays that of the last coupon.
    for (int i = coupons->Count() - 1; i >= 0; --i) {
        auto *coupon = static_cast<TpdSaleDetail *>(coupons->Item(i));
        if (!coupon->AirportToID().isNull()) {
            SetAirportID(coupon->AirportToID());
            return;
        }
    }
}

void TpdSaleSP::SetPsumFareDecl(double v)
{
    TpdSale::SetPsumFareDecl(v);
    // The value is read back after the base setter has run, so the second field follows what was
    // stored and not the raw argument.
    SetPSumFareDecl2(PsumFareDecl());
}

namespace {

// Marks the list's items for deletion and adds a copy of each of the source's items for the
// sale; each copy is handed to the adjust step (nothing is saved here).
template<class Item>
void replaceLines(TPDList *own, TPDList *source, TObjectID saleId, const std::function<void(Item *)> &adjust = {})
{
    own->DeleteAll();
    for (int i = 0; i < source->Count(); ++i) {
        auto *copy = static_cast<Item *>(own->AddNew());
        copy->Assign(source->Item(i));
        // Set after Assign, so that the copy belongs to the new sale whatever Assign brought over
        // from the source.
        copy->SetScsSaleID(saleId);
        if (adjust)
            adjust(copy);
    }
}

} // namespace

// Turns this sale into the refund of the source. The order matters: number and series come first
// because the blank type is found from them, and blank type and operation are needed to find the
// business process. The sale itself is not saved here.
void TpdSaleSP::FillRefundFrom(TpdSale *source)
{
    SetNum(source->Num());
    SetCh(source->Ch());
    SetETicket(source->ETicket());
    SetSabreRem(source->SabreRem());
    SetKodAvia(source->KodAvia());
    SetInfo1(source->Info1());
    SetInfo2(source->Info2());
    SetInfo3(source->Info3());

    const TObjectID own = GetID();
    replaceLines<TpdTax>(GetTaxList(), source->GetTaxList(), own);
    replaceLines<TpdTaxDetail>(ReloadTaxDetailList(), source->GetTaxDetailList(), own);

    // The payable total starts equal to the read-only total, which is why the difference kept in
    // Tax4 is set to zero below.
    SetPsumTotal(PsumTotalReadOnly());

    // Without a stored payment there is none to take the total: the payments stay as they are.
    TpdPayList *pays = GetPayList();
    // A single payment takes the whole total. With several, their own amounts stay, and only the
    // fare sum of the first is set to the total.
    if (pays->Count() == 1)
        pays->GetItem(0)->SetPsum(PsumTotal());
    if (pays->Count() > 0)
        pays->GetItem(0)->SetPSumFare(PsumTotal());
    SetTax4(0);
    for (int i = 0; i < pays->Count(); ++i)
        pays->GetItem(i)->Recalc(true);
    // Payments are saved only for a sale that already has an id; for a new one they stay in
    // memory.
    if (HasID()) {
        for (int i = 0; i < pays->Count(); ++i)
            pays->GetItem(i)->Save();
    }

    std::unique_ptr<TpdScsTypeOperation> refund(TpdScsTypeOperation::CreateByCode(GetSession(), 2));
    if (!refund->HasID())
        throw EFWError(QStringLiteral("Тип операции возврат не найдет с типом 2"));
    // Has to be set before the service rule is looked up, because the rule depends on the
    // operation.
    SetTypeOperationID(refund->GetID());

    // The blank type of the number the refund takes over from the source.
    std::unique_ptr<TpdScsTypebsoNumList> prefixes(TpdScsTypebsoNumList::CreateByKodAvia(GetSession(), KodAvia()));
    bool alien = false;
    SetBsoTypeID(prefixes->FindBsoTypeId(source->SabreNum(), TpdScsTypebsoNumList::ModeTicket, ETicket() == 1,
                                         KodAvia(), alien));

    SetSabreNum(source->SabreNum());
    SetSabreCh(source->SabreCh());

    const TObjectID formId = BsoType() ? BsoType()->GetBSOFormID() : TObjectID();
    std::unique_ptr<TpdScsService> rule(TpdScsService::CreateByFormOperation(
        GetSession(), true, formId, TypeOperationID(), false, false, false, false, false, false));
    if (rule->FlowProcessInId().isNull())
        throw EFWError(QStringLiteral("Бизнес процесс не найден"));
    SetFlowProcessInID(rule->FlowProcessInId());

    TpdSaleDetailList *coupons = GetDetailList();
    // The old coupons are deleted from the database first, because the copies may be saved one by
    // one while they are being made.
    coupons->DeleteAllAndSave();
    replaceLines<TpdSaleDetail>(coupons, source->GetDetailList(), own, [this](TpdSaleDetail *coupon) {
        // V-Void becomes N-No and F-Flight R-Refund; the other types stay.
        static const int Void = 0, Flight = 1, Refund = 4, No = 5;
        // The else matters for later changes too: each coupon is converted once, 0 to 5 or 1 to 4,
        // and never from a value it has just received.
        if (coupon->TypeCoup() == Void)
            coupon->SetTypeCoup(No);
        else if (coupon->TypeCoup() == Flight)
            coupon->SetTypeCoup(Refund);
        if (HasID())
            coupon->Save();
    });

    // The same status index that SaveToReport sets when cash records are still to print.
    TicketStatus()->SetValueIndex(5);
}

// Loads the short dialog's fields; ApplySimplePayment writes them back. The payment is shown only
// if there is exactly one, otherwise the fields are left untouched.
void FillSimplePayment(TpdSale *sale, bool fromCurFare)
{
    if (fromCurFare) {
        sale->SetSCurrencyID(sale->CurFareID());
        return;
    }
    TpdPayList *pays = sale->GetPayList();
    if (pays->Count() != 1)
        return;
    auto *pay = static_cast<TpdPay *>(pays->Item(0));
    sale->SetSCurrencyID(pay->CurrencyID());
    sale->SetSPsum(pay->Psum());
    sale->SetSPayID(pay->ScsTypePayID());
}

// Mode 0 writes the dialog's payment; any other mode takes over only the currency. The operation
// and the totals are then set in every mode.
void ApplySimplePayment(TpdSale *sale, int mode, bool asRefund)
{
    if (mode != 0) {
        sale->SetCurFareID(sale->SCurrencyID());
    } else {
        TpdPayList *pays = sale->GetPayList();
        // A missing payment is created first, so that the next block finds exactly one and fills
        // it. A sale with several payments keeps them unchanged.
        if (pays->Count() == 0) {
            auto *pay = static_cast<TpdPay *>(pays->AddNew());
            pay->SetScsSaleID(sale->GetID());
            pay->Save();
        }
        if (pays->Count() == 1) {
            auto *pay = static_cast<TpdPay *>(pays->Item(0));
            pay->SetCurrencyID(sale->SCurrencyID());
            // Payments hold positive amounts; the sign entered in the dialog survives only as the
            // operation chosen below.
            pay->SetPsum(std::fabs(sale->SPsum()));
            pay->SetScsTypePayID(sale->SPayID());
            pay->Save();
        }
    }
    // Mode 1 gives code 3. Otherwise a sum of zero or more without asRefund gives 1, the rest
    // gives 2: -500 becomes a refund with a payment of 500.
    const int code = mode == 1 ? 3 : (sale->SPsum() >= 0 && !asRefund ? 1 : 2);
    std::unique_ptr<TpdScsTypeOperation> type(TpdScsTypeOperation::CreateByCode(sale->GetSession(), code));
    sale->SetTypeOperationID(type->GetID());
    sale->SetPsumTotal(std::fabs(sale->PsumTotal()));
    sale->SetPsumTotalReadOnly(std::fabs(sale->PsumTotalReadOnly()));
    // Calculated after both totals have lost their sign: -1200 and -1000 become 1200 and 1000 and
    // give 200, not -200.
    sale->SetTax4(sale->PsumTotal() - sale->PsumTotalReadOnly());
}

// Puts the sale into the inspector's register if its operation and payments are of the required
// types. For a sale with a main parent the parent is tested, but the register and status are
// written to the sale itself.
void PutIntoInspectorRegister(TpdSale *sale)
{
    TDMSession *session = sale->GetSession();
    TpdScsTypeOperation *operation = GetScsProvTypeOperation(session);
    TpdTypePay *payType = GetScsTypePayProv(session);
    TpdSale *checked = sale->MainParentID().isNull() ? sale : sale->MainParent();
    bool qualifies = checked && operation && checked->TypeOperationID() == operation->GetID();
    if (qualifies) {
        TpdPayList *pays = checked->GetPayList();
        // Every payment must have the required type, and one mismatch is enough to refuse. A sale
        // without payments is judged by its operation alone.
        for (int i = 0; i < pays->Count() && qualifies; ++i)
            qualifies = payType && static_cast<TpdPay *>(pays->Item(i))->ScsTypePayID() == payType->GetID();
    }
    // Either setting may be the missing one, so the message leaves its name empty instead of
    // reading through a null pointer.
    if (!qualifies)
        throw EFWError(QStringLiteral("Билет № ") + QString::number(sale->Num(), 'g', 15)
                       + QStringLiteral(" не принадлежит типу оплаты ") + (payType ? payType->Name() : QString())
                       + QStringLiteral(" или типу операции ") + (operation ? operation->Name() : QString()));
    TpdScsReestrProverka *reestr = GetScsReestrProv(session);
    // Without a current register the link is cleared, yet the status is still set and the sale
    // saved.
    sale->SetScsReestrProverkaID(reestr ? reestr->GetID() : TObjectID());
    sale->SetProvStatus(1);
    sale->Save();
}
