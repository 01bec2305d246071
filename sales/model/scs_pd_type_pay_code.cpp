// Form-of-payment codes of the reservation systems.
#include "scs_pd_type_pay_code.h"

#include "scs_dm_sql_type_pay_code.h"
#include "scs_mapper.h"

#include <core/sql/sd_query.h>
#include <finance/model/fin_pd_services.h>

// Finds form-of-payment codes, either one object for a whole code or a list for a part of one. The
// macro supplies the bodies of the payment type reference that the header declares.
SCS_REFN_IMPL(TpdScsTypePayCode, ScsTypePayId, ScsTypePay, TpdTypePay, m_scsTypePay)

TpdScsTypePayCode *TpdScsTypePayCode::CreateByCod(TFWObject *owner, const QString &code)
{
    auto *object = new TpdScsTypePayCode(owner);
    auto *mapper = ScsMapperOf<TdmScsTypePayCode>(object->GetSession(), &TpdScsTypePayCode::staticMetaObject);
    mapper->OpenByCod(code);
    // Only the first row is wanted, so the dataset is closed as soon as that row is read.
    if (mapper->FetchNext(object))
        mapper->Dataset()->Close();
    return object;
}

TpdScsTypePayCodeList *TpdScsTypePayCodeList::CreateByCodLike(TFWObject *owner, const QString &code)
{
    auto *list = new TpdScsTypePayCodeList(owner);
    list->LoadBySQLFile(&TpdScsTypePayCode::staticMetaObject, QVariant(code), QVariant(QStringLiteral("aKod")),
                        QStringLiteral("CreateLikeCode"));
    return list;
}
