// Registration of the ticket importers.
#include "sales_importers.h"

#include "ticket_blank.h"
#include "xml/ticket_xml_export.h"

#include <sales/model/sales_model.h>
#include <sales/model/scs_ticket_lookups.h>

namespace {

// The sale model's choice function seen as the readers' not-found function: its answer, the
// id left untouched.
TTicketNotFoundFunc notFoundOf(const TScsChooseFunction &choose)
{
    // An empty choice function has to stay empty: wrapped in the lambda below it would test as set
    // and yet have nothing to call.
    if (!choose)
        return {};
    // The lambda keeps its own copy of choose, because the reference ends with this call while the
    // returned function may be called later.
    return [choose](const QString &text, int book, TObjectID &) { return choose(text, book); };
}

} // namespace

void RegisterSalesImportersClasses()
{
    RegisterSalesModelClasses();
    RegisterTicketXmlExport();
    TScsTicketLookups &lookups = ScsTicketLookups();
    lookups.FindCurrencyByCode = [](TDMSession *session, const QString &code, const TScsChooseFunction &choose) {
        return TTicketBlank::FindCurrencyId(session, code, notFoundOf(choose));
    };
    lookups.FindTypeTaxByCode = [](TDMSession *session, const QString &code, bool add, const TScsChooseFunction &choose) {
        return TTicketBlank::FindTypeTaxId(session, code, add, notFoundOf(choose));
    };
    lookups.FindAirportByCode = [](TDMSession *session, const QString &code, const TScsChooseFunction &choose) {
        return TTicketBlank::FindAirportIdByCode(session, code, notFoundOf(choose));
    };
    // This lookup takes no choice function. The chosen flag is a local one whose value is dropped,
    // so the caller gets the id and nothing about how it was found.
    lookups.FindTypePayByCode = [](TDMSession *session, const QString &code) {
        bool chosen = false;
        return TTicketBlank::FindScsTypePayId(session, code, chosen, false);
    };
}
