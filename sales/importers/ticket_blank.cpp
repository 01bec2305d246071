// Finding the books' records a loaded ticket names by code.
#include "ticket_blank.h"

#include <sales/model/scs_pd_type_pay_code.h>
#include <sales/model/scs_pd_type_tax.h>

#include <avia/avia_airport.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/system/sys_pd_routines.h>

#include <memory>

TScsPickTypePay &ScsPickTypePay()
{
    static TScsPickTypePay pick;
    return pick;
}

namespace {

constexpr int TypeTaxBookNumber = 6036;
constexpr int AirportBookNumber = 6029;
constexpr qsizetype IataCodeLength = 3;

// Whether the user chose to add the missing code; no one to ask adds nothing.
bool chosenToAdd(const TScsChooseFunction &choose, const QString &text, int book)
{
    return choose && choose(text, book) == TTicketBlank::ChooseAdd;
}

// Saves a new record of a book and answers its id.
TObjectID saveNew(TPDObject &record)
{
    record.SetModified(true);
    record.Save();
    return record.GetID();
}

// The pay type the user picks; fails with the text when nothing is picked.
TObjectID pickTypePay(TDMSession *session, const QString &text, const QList<TObjectID> &candidates, const QString &failure)
{
    const TScsPickTypePay &pick = ScsPickTypePay();
    const TObjectID picked = pick ? pick(session, text, candidates) : TObjectID();
    if (picked.isNull())
        throw EFWError(failure);
    return picked;
}

} // namespace

TObjectID TTicketBlank::FindCurrencyByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose)
{
    if (code.isEmpty())
        return TObjectID();
    TpdCurrency currency(session);
    if (currency.LoadByKod(code))
        return currency.GetID();
    if (!chosenToAdd(choose, QStringLiteral("Валюта ") + code + QStringLiteral(" не найдена"), TpdCurrency::BookNumber))
        return TObjectID();
    TpdCurrency added(session);
    added.SetKod(code);
    added.SetName(code);
    return saveNew(added);
}

TObjectID TTicketBlank::FindTypeTaxByCode(TDMSession *session, const QString &code, bool add,
                                          const TScsChooseFunction &choose)
{
    // an empty code names no tax type, and none is made of it
    if (code.isEmpty())
        return TObjectID();
    TpdTypeTax type(session);
    if (type.LoadByKodValue(code))
        return type.GetID();
    if (!add && !chosenToAdd(choose, QStringLiteral("Тип такс ") + code + QStringLiteral(" не найден"), TypeTaxBookNumber))
        return TObjectID();
    TpdTypeTax added(session);
    added.SetShortName(code);
    added.SetName(code);
    const TObjectID id = saveNew(added);
    if (add)
        ShowInfo(QStringLiteral("Добавлен тип таксы ") + code);
    return id;
}

TObjectID TTicketBlank::FindAirportByCode(TDMSession *session, const QString &code, const TScsChooseFunction &choose)
{
    if (code.isEmpty())
        return TObjectID();
    TpdAirport airport(session);
    if (airport.LoadByCode(code))
        return airport.GetID();
    if (!chosenToAdd(choose, QStringLiteral("Аэропорт ") + code + QStringLiteral(" не найден"), AirportBookNumber))
        return TObjectID();
    // a code that fits goes in too, so the next ticket with it finds this airport
    TpdAirport added(session);
    if (code.size() <= IataCodeLength)
        added.SetCodeSim(code);
    added.SetNameLat(code);
    return saveNew(added);
}

TObjectID TTicketBlank::FindTypePayByCode(TDMSession *session, const QString &code)
{
    std::unique_ptr<TpdScsTypePayCode> exact(TpdScsTypePayCode::CreateByCod(session, code));
    if (exact->HasID())
        return exact->ScsTypePayId();
    // an empty code is held by every code: the user picks from the whole book
    std::unique_ptr<TpdScsTypePayCodeList> like;
    if (!code.isEmpty())
        like.reset(TpdScsTypePayCodeList::CreateByCodLike(session, code));
    const int found = like ? like->Count() : 0;
    if (found == 1)
        return static_cast<TpdScsTypePayCode *>(like->GetItem(0))->ScsTypePayId();
    if (found == 0)
        return pickTypePay(session, QStringLiteral("Тип платежа ") + code + QStringLiteral(" не найден. Выберите в справочнике"),
                           {}, QStringLiteral("\r\nНеобходимо выбрать из справочника тип платежа"));
    QList<TObjectID> candidates;
    for (int i = 0; i < found; ++i) {
        const TObjectID typePay = static_cast<TpdScsTypePayCode *>(like->GetItem(i))->ScsTypePayId();
        if (!typePay.isNull() && !candidates.contains(typePay))
            candidates << typePay;
    }
    return pickTypePay(session,
                       QStringLiteral("Найдено ") + QString::number(found) + QStringLiteral(" типов платежей с кодом ") + code,
                       candidates, QStringLiteral("\r\nНеобходимо выбрать из справочника типов платежа"));
}
