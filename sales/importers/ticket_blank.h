// The common ground of the ticket importers: finding the books' records a loaded ticket names by
// code, adding the missing ones when the user agrees.
#pragma once

#include <sales/model/scs_ticket_lookups.h>

#include <core/base/fw_types.h>

#include <QList>
#include <QString>

#include <functional>

class TDMSession;

// The user's pick of a pay type: the question and the pay types to choose among (empty: the
// whole book). Answers the chosen pay type, or 0 when nothing was picked.
using TScsPickTypePay =
    std::function<TObjectID(TDMSession *session, const QString &text, const QList<TObjectID> &candidates)>;
// Set by the client; unset, nothing is ever picked.
TScsPickTypePay &ScsPickTypePay();

class TTicketBlank
{
public:
    // The answer of the choice function that adds the missing code to the book.
    static constexpr int ChooseAdd = 3;

    // The currency of the code; 0 for an empty code. A missing one is put to the choice function
    // ("Валюта <code> не найдена", book 6009) and added with that code and name on answer 3.
    static TObjectID FindCurrencyByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose);
    // The tax type of the code (its short name, else its number). A missing one is added with the
    // flag, and "Добавлен тип таксы <code>" shown; without it the choice function is asked
    // ("Тип такс <code> не найден", book 6036) and answer 3 adds it.
    static TObjectID FindTypeTaxByCode(TDMSession *session, const QString &code, bool add,
                                       const TScsChooseFunction &choose);
    // The airport of the IATA or Russian code. A missing one is put to the choice function
    // ("Аэропорт <code> не найден", book 6029) and added on answer 3, the code its IATA code and
    // Latin name.
    static TObjectID FindAirportByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose);
    // The pay type bound to the pay-type code: the exact code, else the one code that holds it;
    // with none the user picks from the pay-type book, with several among theirs. Fails when
    // nothing is picked.
    static TObjectID FindTypePayByCode(TDMSession *session, const QString &code);
};
