// Registration of the ticket importers.
#include "sales_importers.h"

#include "ticket_blank.h"

#include <sales/model/sales_model.h>
#include <sales/model/scs_ticket_lookups.h>

void RegisterSalesImportersClasses()
{
    RegisterSalesModelClasses();
    TScsTicketLookups &lookups = ScsTicketLookups();
    lookups.FindCurrencyByCode = &TTicketBlank::FindCurrencyByCode;
    lookups.FindTypeTaxByCode = &TTicketBlank::FindTypeTaxByCode;
    lookups.FindAirportByCode = &TTicketBlank::FindAirportByCode;
    lookups.FindTypePayByCode = &TTicketBlank::FindTypePayByCode;
}
