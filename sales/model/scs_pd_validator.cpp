// The agent's validators.
#include "scs_pd_validator.h"

#include "scs_dm_sql_validator.h"
#include "scs_mapper.h"

#include <core/base/fw_exceptions.h>
#include <refbooks/sprstd_org.h>

#include <functional>
#include <memory>

namespace {

// Builds validator lists and uses them to check a validator before it is stored. Every list
// creator below comes through this helper: its callback picks the query by opening the mapper, and
// Fill then reads the rows into the new list. CheckUnique runs up to three of these queries and
// treats a row that belongs to another validator as a conflict.
TpdScsValidatorList *filled(TFWObject *owner, const std::function<void(TdmScsValidator *)> &open)
{
    auto *list = new TpdScsValidatorList(owner);
    auto *mapper = ScsMapperOf<TdmScsValidator>(list->Session(), &TpdScsValidator::staticMetaObject);
    // The callback runs before this function returns, which is why the lambdas below can capture
    // their arguments by reference. It must come before Fill, which reads what it opened.
    open(mapper);
    list->Fill(&TpdScsValidator::staticMetaObject, mapper);
    return list;
}

} // namespace

TObjectID TpdScsValidator::OrgId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org);
}

void TpdScsValidator::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdScsValidator::Org()
{
    return GetReference(m_org, m_orgId);
}

// The tests run in a fixed order and the first conflict throws, so only one message is reported
// even if several apply.
void TpdScsValidator::CheckUnique()
{
    TDMSession *session = GetSession();
    // The unique_ptr deletes each temporary list, also when a throw leaves the method. The id goes
    // into the query so that the validator does not conflict with itself.
    std::unique_ptr<TpdScsValidatorList> list(TpdScsValidatorList::CreateByKodExcept(session, m_kod, GetID()));
    if (list->Count() > 0)
        throw EFWError(QStringLiteral("Код должен быть уникальным."));
    list.reset(TpdScsValidatorList::CreateConflicting(session, m_validator, m_datBeg, m_datEnd, GetID()));
    if (list->Count() > 0)
        throw EFWError(QStringLiteral("Валидатор должен быть уникальным."));
    // Any value other than 1 counts as no automatic loading and skips the last query.
    if (m_isAutoLoad != 1)
        return;
    // The validator's own stored row does not count: it may be saved again as it is.
    list.reset(TpdScsValidatorList::CreateAutoLoad(session));
    for (int i = 0; i < list->Count(); ++i) {
        // CreateAutoLoad takes no id to leave out, so the own row is skipped here. If rows 5 and 9
        // are returned, checking 5 throws on 9; if only 5 is returned, it passes.
        if (list->Item(i)->GetID() != GetID())
            throw EFWError(QStringLiteral("Автоматическая загрузка уже включена!"));
    }
}

TpdScsValidatorList *TpdScsValidatorList::CreateByKodExcept(TFWObject *owner, int kod, TObjectID id)
{
    return filled(owner, [&](TdmScsValidator *m) { m->OpenByKodExcept(kod, id); });
}

TpdScsValidatorList *TpdScsValidatorList::CreateByFilter(TFWObject *owner, const QString &validator,
                                                         const QString &kod, TObjectID orgId, TDateTime date,
                                                         int isAutoLoad)
{
    return filled(owner, [&](TdmScsValidator *m) { m->OpenByFilter(validator, kod, orgId, date, isAutoLoad); });
}

TpdScsValidatorList *TpdScsValidatorList::CreateByValidatorDate(TFWObject *owner, const QString &validator,
                                                                TDateTime date)
{
    return filled(owner, [&](TdmScsValidator *m) { m->OpenByValidatorDate(validator, date); });
}

TpdScsValidatorList *TpdScsValidatorList::CreateConflicting(TFWObject *owner, const QString &validator,
                                                            TDateTime datBeg, TDateTime datEnd, TObjectID id)
{
    return filled(owner, [&](TdmScsValidator *m) { m->OpenConflicting(validator, datBeg, datEnd, id); });
}

TpdScsValidatorList *TpdScsValidatorList::CreateAutoLoad(TFWObject *owner)
{
    return filled(owner, [](TdmScsValidator *m) { m->OpenAutoLoad(); });
}
