// Cash divergences per currency.
#include "scs_pd_divergence.h"

#include <refbooks/sprstd_currency.h>

SCS_REFN_IMPL(TpdScsDivergence, CurrencyId, Currency, TpdCurrency, m_currency)
