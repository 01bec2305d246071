// The cashier-side sale's rules: the arrival airport from the coupons and the short dialog's
// simple payment.
#include "scs_sale.h"

#include "scs_pd_sale_lines.h"
#include "scs_pd_common.h"
#include "scs_pd_reestr_proverka.h"
#include "scs_pd_type_operation.h"

#include <finance/model/fin_pd_services.h>

#include <core/base/fw_exceptions.h>

#include <cmath>
#include <memory>

void TpdSaleSP::UpdateAirport()
{
    UpdateAirport(GetDetailList());
}

void TpdSaleSP::UpdateAirport(TpdSaleDetailList *coupons)
{
    if (!coupons || coupons->Count() == 0)
        return;
    auto *last = static_cast<TpdSaleDetail *>(coupons->Item(coupons->Count() - 1));
    SetAirportID(last->AirportToID());
    SetNumPlatf(last->NumPlatfTo());
    if (!AirportID().isNull())
        return;
    for (int i = coupons->Count() - 1; i >= 0; --i) {
        auto *coupon = static_cast<TpdSaleDetail *>(coupons->Item(i));
        if (!coupon->AirportToID().isNull()) {
            SetAirportID(coupon->AirportToID());
            return;
        }
    }
}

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

void ApplySimplePayment(TpdSale *sale, int mode, bool asRefund)
{
    if (mode != 0) {
        sale->SetCurFareID(sale->SCurrencyID());
    } else {
        TpdPayList *pays = sale->GetPayList();
        if (pays->Count() == 0) {
            auto *pay = static_cast<TpdPay *>(pays->AddNew());
            pay->SetScsSaleID(sale->GetID());
            pay->Save();
        }
        if (pays->Count() == 1) {
            auto *pay = static_cast<TpdPay *>(pays->Item(0));
            pay->SetCurrencyID(sale->SCurrencyID());
            pay->SetPsum(std::fabs(sale->SPsum()));
            pay->SetScsTypePayID(sale->SPayID());
            pay->Save();
        }
    }
    const int code = mode == 1 ? 3 : (sale->SPsum() >= 0 && !asRefund ? 1 : 2);
    std::unique_ptr<TpdScsTypeOperation> type(TpdScsTypeOperation::CreateByCode(sale->GetSession(), code));
    sale->SetTypeOperationID(type->GetID());
    sale->SetPsumTotal(std::fabs(sale->PsumTotal()));
    sale->SetPsumTotalReadOnly(std::fabs(sale->PsumTotalReadOnly()));
    sale->SetTax4(sale->PsumTotal() - sale->PsumTotalReadOnly());
}

void PutIntoInspectorRegister(TpdSale *sale)
{
    TDMSession *session = sale->GetSession();
    TpdScsTypeOperation *operation = GetScsProvTypeOperation(session);
    TpdTypePay *payType = GetScsTypePayProv(session);
    TpdSale *checked = sale->MainParentID().isNull() ? sale : sale->MainParent();
    bool qualifies = checked && operation && checked->TypeOperationID() == operation->GetID();
    if (qualifies) {
        TpdPayList *pays = checked->GetPayList();
        for (int i = 0; i < pays->Count() && qualifies; ++i)
            qualifies = payType && static_cast<TpdPay *>(pays->Item(i))->ScsTypePayID() == payType->GetID();
    }
    if (!qualifies)
        throw EFWError(QStringLiteral("Билет № ") + QString::number(sale->Num(), 'g', 15)
                       + QStringLiteral(" не принадлежит типу оплаты ") + (payType ? payType->Name() : QString())
                       + QStringLiteral(" или типу операции ") + (operation ? operation->Name() : QString()));
    TpdScsReestrProverka *reestr = GetScsReestrProv(session);
    sale->SetScsReestrProverkaID(reestr ? reestr->GetID() : TObjectID());
    sale->SetProvStatus(1);
    sale->Save();
}
