// Inspector registers.
#include "scs_pd_reestr_proverka.h"

#include <QSet>

#include <memory>

namespace {

// The templates give a row per fitting rule: rules of one register count once.
int registerCount(TPDList *list)
{
    // Ids are gathered in a set, so rows for registers 5, 5 and 7 count as two.
    QSet<qint64> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids.insert(list->Item(i)->GetID().raw);
    return int(ids.size());
}

} // namespace

TpdScsReestrProverka *TpdScsReestrProverka::CreateByOperTypeBsoCur(TFWObject *owner, TObjectID operationTypeId,
                                                                   TObjectID bsoTypeId, TObjectID currencyId,
                                                                   TObjectID typePayId)
{
    // The values are matched to the names below by position, so both lists must keep the same
    // order.
    const QVariantList values {QVariant::fromValue(operationTypeId), QVariant::fromValue(bsoTypeId),
                               QVariant::fromValue(currencyId), QVariant::fromValue(typePayId)};
    const QStringList names {QStringLiteral("aOperID"), QStringLiteral("aTypeBsoID"), QStringLiteral("aCurID"),
                             QStringLiteral("aScsTypePayID")};
    const TPDClass cls = &TpdScsReestrProverka::staticMetaObject;
    const TPDClass listClass = &TpdScsReestrProverkaList::staticMetaObject;
    std::unique_ptr<TPDList> list(
        TPDList::CreateBySQLFile(listClass, owner, cls, values, names, QStringLiteral("CreateByOperTypeBsoCur")));
    // The payment type is brought in only when the first query leaves a choice between registers.
    // The second result replaces the first entirely, so if it is empty, the caller gets an empty
    // register.
    if (registerCount(list.get()) > 1 && !typePayId.isNull())
        list.reset(TPDList::CreateBySQLFile(listClass, owner, cls, values, names,
                                            QStringLiteral("CreateByOperTypeBsoCurPay")));
    if (list->Count() == 0)
        return new TpdScsReestrProverka(owner);
    // The first register (of the best-fitting rule) leaves the list for the owner.
    auto *first = static_cast<TpdScsReestrProverka *>(list->Item(0));
    // The register must change parents before the function ends, or it would be destroyed together
    // with the list.
    first->SetParent(owner);
    return first;
}
