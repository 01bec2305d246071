// Currency codes of the reservation systems.
#include "scs_pd_currency_code.h"

#include <refbooks/sprstd_currency.h>

SCS_REFN_IMPL(TpdScsCurrencyCode, CurrencyId, Currency, TpdCurrency, m_currency)

void TpdScsCurrencyCode::SetCod(const QString &v)
{
    if (SetStringField(m_cod, v) && IsIdle())
        SetKod(m_cod);
}
