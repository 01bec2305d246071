// Discounts.
#include "scs_pd_discount.h"

#include "scs_dm_sql_discount.h"
#include "scs_mapper.h"

#include <core/system/sys_pd_routines.h>

void TpdDiscount::SetCodeSim(const QString &v)
{
    if (SetStringField(m_codeSim, v) && IsIdle())
        SetKod(m_codeSim);
}

void TpdDiscount::SetRate(double v)
{
    if (v == m_rate)
        return;
    // Exactly 100 passes; 150 is stored as 0, not cut to 100.
    if (v > 100) {
        m_rate = 0;
        // The field was assigned directly, without SetFloatField, so the change has to be marked
        // here.
        SetModified(true);
        ShowInfo(QStringLiteral("Проценты от сделки не должны превышать 100%!"));
        return;
    }
    SetFloatField(m_rate, v);
}

bool TpdDiscount::LoadByKodValue(const QVariant &key)
{
    auto *mapper = ScsMapperOf<TSQLpdDiscount>(GetSession(), &TpdDiscount::staticMetaObject);
    mapper->OpenByCodeSim(key.toString());
    // Fills this very object from the first row found; false means that no discount has the code.
    return mapper->FetchNext(this);
}

TpdDiscountList *TpdDiscountList::CreateAllOrdered(TFWObject *owner)
{
    // The list is created under the given owner, and its session is used for the query.
    auto *list = new TpdDiscountList(owner);
    auto *mapper = ScsMapperOf<TSQLpdDiscount>(list->Session(), &TpdDiscount::staticMetaObject);
    mapper->OpenAllOrdered();
    list->Fill(&TpdDiscount::staticMetaObject, mapper);
    return list;
}
