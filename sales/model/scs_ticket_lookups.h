// The reference lookups by code with which ticket rows find currencies, tax types, airports and
// pay types. They belong to the ticket importers, which link this library: the importers fill
// the table when they register their classes (tests fill it with their own). A lookup that is
// still empty fails naming itself.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class TDMSession;

// The user's choice for a code a book does not hold: given the question and the number of the
// book, answers what the user chose (3: add the code to the book). It may be empty (no one to ask).
using TScsChooseFunction = std::function<int(const QString &text, int book)>;

struct TScsTicketLookups
{
    // The currency of the code; 0 for an empty code or one not added.
    std::function<TObjectID(TDMSession *session, const QString &code, const TScsChooseFunction &choose)>
        FindCurrencyByCode;
    // The tax type of the code; a missing one is added with the flag, or when the user chooses so.
    std::function<TObjectID(TDMSession *session, const QString &code, bool add, const TScsChooseFunction &choose)>
        FindTypeTaxByCode;
    // The airport of the code; a missing one is added when the user chooses so.
    std::function<TObjectID(TDMSession *session, const QString &code, const TScsChooseFunction &choose)>
        FindAirportByCode;
    // The pay type bound to the pay-type code; fails when none is found or picked.
    std::function<TObjectID(TDMSession *session, const QString &code)> FindTypePayByCode;
};

TScsTicketLookups &ScsTicketLookups();

// The lookups of the table; an empty one fails with "TScsTicketLookups.<name>: no lookup assigned!".
TObjectID ScsFindCurrencyByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose);
TObjectID ScsFindTypeTaxByCode(TDMSession *session, const QString &code, bool add, const TScsChooseFunction &choose);
TObjectID ScsFindAirportByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose);
TObjectID ScsFindTypePayByCode(TDMSession *session, const QString &code);
