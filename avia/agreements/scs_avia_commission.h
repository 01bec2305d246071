// The agent's commission converted into the agreement's commission currency.
#pragma once

class TpdCurrency;
class TpdSale;

// The commission itself when the sale is in the commission currency, else converted at rate
// type 2 on the sale's date (a refund's: the date of the sale it refunds, when that is found)
// and rounded to the commission currency's digits; 0 without a commission currency.
double CommissionInCurrency(TpdSale *sale, TpdCurrency *commissionCurrency);
