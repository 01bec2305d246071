// The commission in the commission currency.
#include "scs_avia_commission.h"

#include <refbooks/sprstd_currency.h>
#include <sales/model/scs_sale.h>

#include <memory>

namespace {

// Brings a sale's commission into the commission currency. A missing currency gives 0 and the
// sale's own currency returns the sum unrounded; otherwise the rate date is chosen, then the sum
// is converted and rounded.
constexpr int CommissionRateType = 2;

} // namespace

double CommissionInCurrency(TpdSale *sale, TpdCurrency *commissionCurrency)
{
    if (!commissionCurrency)
        return 0;
    if (sale->CurFareID() == commissionCurrency->GetID())
        return sale->PsumCom();
    TDateTime rateDate = sale->Dat();
    // A refund whose sale is not found keeps its own date.
    if (sale->OperationCode() == 2) {
        if (TpdSale *refunded = sale->GetOtherSaleByNum())
            rateDate = refunded->Dat();
    }
    const double rate = sale->CurFare()->GetCrossCourse(commissionCurrency, CommissionRateType, rateDate);
    return commissionCurrency->RoundSum(ConvertSum(sale->GetSession(), sale->PsumCom(), rate, 1));
}
