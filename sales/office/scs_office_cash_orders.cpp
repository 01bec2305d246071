#include "scs_office_cash_orders.h"
