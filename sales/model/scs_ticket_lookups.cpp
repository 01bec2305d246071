// The hook table of the ticket rows' reference lookups.
#include "scs_ticket_lookups.h"

#include <core/base/fw_exceptions.h>

namespace {

// Forwards each lookup by code to the function assigned for it in one table shared by the whole
// process. Every forwarding function passes its table entry through required, which throws an
// EFWError for an empty one, and then calls it with the arguments unchanged. An entry therefore
// has to be assigned before its first lookup.
template<class Fn>
const Fn &required(const Fn &lookup, const char *name)
{
    if (!lookup)
        throw EFWError(QStringLiteral("TScsTicketLookups.") + QLatin1String(name)
                       + QStringLiteral(": no lookup assigned!"));
    return lookup;
}

} // namespace

TScsTicketLookups &ScsTicketLookups()
{
    // Built on the first call and returned by reference, so a function assigned through one caller
    // serves all later lookups.
    static TScsTicketLookups lookups;
    return lookups;
}

TObjectID ScsFindCurrencyByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose)
{
    return required(ScsTicketLookups().FindCurrencyByCode, "FindCurrencyByCode")(session, code, choose);
}

TObjectID ScsFindTypeTaxByCode(TDMSession *session, const QString &code, bool add, const TScsChooseFunction &choose)
{
    return required(ScsTicketLookups().FindTypeTaxByCode, "FindTypeTaxByCode")(session, code, add, choose);
}

TObjectID ScsFindAirportByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose)
{
    return required(ScsTicketLookups().FindAirportByCode, "FindAirportByCode")(session, code, choose);
}

TObjectID ScsFindTypePayByCode(TDMSession *session, const QString &code)
{
    return required(ScsTicketLookups().FindTypePayByCode, "FindTypePayByCode")(session, code);
}
