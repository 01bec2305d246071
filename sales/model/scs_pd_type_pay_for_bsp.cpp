// Form-of-payment codes of the settlement file.
#include "scs_pd_type_pay_for_bsp.h"

#include <finance/model/fin_pd_services.h>

SCS_REFN_IMPL(TpdScsTypePayForBsp, ScsTypePayId, ScsTypePay, TpdTypePay, m_scsTypePay)
