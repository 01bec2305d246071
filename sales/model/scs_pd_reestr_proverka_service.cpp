// Inspector-register rules.
#include "scs_pd_reestr_proverka_service.h"

#include "scs_dm_sql_reestr_proverka_service.h"
#include "scs_mapper.h"
#include "scs_pd_reestr_proverka.h"
#include "scs_pd_type_operation.h"

#include <blanks/bso_type.h>
#include <core/base/fw_exceptions.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>

// Refuses a rule whose combination is already taken and gives access to the five objects a rule
// refers to. Each reference is an id field and an object field that the getters and the setter
// generated below use together.
void TpdScsReestrProverkaService::CheckUnique()
{
    // The register itself is not among the compared values, so two rules that differ only in their
    // register are refused. The rule's own id goes along so that it is not taken for its own
    // duplicate.
    if (ScsMapperOf<TdmScsReestrProverkaService>(this)->SameRuleExists(
            m_info, ScsTypePayId(), CurrencyId(), TypeId(), ScsTypeOperationID(), GetID()))
        throw EFWError(QStringLiteral("Запись не уникальна."));
}

// Generates the id getter, the setter and the object getter of one reference, all working on the
// same pair of fields.
#define SCS_REFERENCE(Type, Getter, Id, SetId, idField, objField)                                                     \
    TObjectID TpdScsReestrProverkaService::Id() const                                                                  \
    {                                                                                                                  \
        return ReferenceID(const_cast<TObjectID &>(idField), objField);                                                \
    }                                                                                                                  \
    void TpdScsReestrProverkaService::SetId(TObjectID v) { SetReference(idField, objField, v); }                       \
    Type *TpdScsReestrProverkaService::Getter() { return GetReference(objField, idField); }

SCS_REFERENCE(TpdScsTypeOperation, ScsTypeOperation, ScsTypeOperationID, SetScsTypeOperationID, m_operationId,
              m_operation)
SCS_REFERENCE(TpdBSOType, TypeBso, TypeId, SetTypeId, m_typeId, m_type)
SCS_REFERENCE(TpdCurrency, Currency, CurrencyId, SetCurrencyId, m_currencyId, m_currency)
SCS_REFERENCE(TpdTypePay, ScsTypePay, ScsTypePayId, SetScsTypePayId, m_typePayId, m_typePay)
SCS_REFERENCE(TpdScsReestrProverka, ScsReestrProverka, ScsReestrProverkaId, SetScsReestrProverkaId, m_reestrId,
              m_reestr)

#undef SCS_REFERENCE
