// Sale-process rules.
#include "scs_pd_service.h"

#include "scs_dm_sql_service.h"
#include "scs_mapper.h"
#include "scs_pd_type_operation.h"

#include <blanks/bso_nsi.h>
#include <flow/flow_pd_process_in.h>

#include <memory>

namespace {

TpdScsService *firstRow(TpdScsService *fresh, TdmScsService *mapper)
{
    // Holds the rule while the row is read, so an exception in FetchNext frees it. Without a row
    // the rule comes back as created, so callers must test its id and not the pointer.
    std::unique_ptr<TpdScsService> rule(fresh);
    mapper->FetchNext(rule.get());
    return rule.release();
}

} // namespace

TpdScsService *TpdScsService::CreateByProcessForm(TFWObject *owner, bool isForSabre, TObjectID flowProcessInId,
                                                  TObjectID bsoFormId, bool isETicket)
{
    // The rule has to exist before the mapper, which is found through it.
    auto *rule = new TpdScsService(owner);
    auto *mapper = ScsMapperOf<TdmScsService>(rule);
    // The argument order differs from this method's own: the e-ticket flag moves from last place
    // to second. Both flags are bool, so the compiler would not notice a swap.
    mapper->OpenByProcessForm(isForSabre, isETicket, flowProcessInId, bsoFormId);
    return firstRow(rule, mapper);
}

TpdScsService *TpdScsService::CreateByFormOperation(TFWObject *owner, bool isForSabre, TObjectID bsoFormId,
                                                    TObjectID scsTypeOperationId, bool isETicket, bool isForAmadeus,
                                                    bool isForSirena, bool isForGalileo, bool isForGabriel,
                                                    bool isNotFound)
{
    auto *rule = new TpdScsService(owner);
    auto *mapper = ScsMapperOf<TdmScsService>(rule);
    // Here too isETicket comes right after isForSabre, ahead of the ids. The system flags that
    // follow are all bool and must keep this order.
    mapper->OpenByFormOperation(isForSabre, isETicket, bsoFormId, scsTypeOperationId, isForAmadeus, isForSirena,
                                isForGalileo, isForGabriel, isNotFound);
    return firstRow(rule, mapper);
}

TObjectID TpdScsService::FlowProcessInId() const
{
    // ReferenceID takes the id by non-const reference, hence the const_cast in a const getter. The
    // other two id getters do the same.
    return ReferenceID(const_cast<TObjectID &>(m_processId), m_process);
}

void TpdScsService::SetFlowProcessInId(TObjectID v)
{
    // Id and object pointer go to the helper together, so that the pair is updated in one place.
    SetReference(m_processId, m_process, v);
}

TpdProcessIn *TpdScsService::FlowProcessIn()
{
    return GetReference(m_process, m_processId);
}

TObjectID TpdScsService::ScsTypeOperationId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_typeOperationId), m_typeOperation);
}

void TpdScsService::SetScsTypeOperationId(TObjectID v)
{
    SetReference(m_typeOperationId, m_typeOperation, v);
}

TpdScsTypeOperation *TpdScsService::ScsTypeOperation()
{
    return GetReference(m_typeOperation, m_typeOperationId);
}

TObjectID TpdScsService::BsoFormId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_formId), m_form);
}

void TpdScsService::SetBsoFormId(TObjectID v)
{
    SetReference(m_formId, m_form, v);
}

TpdBSOForm *TpdScsService::BsoForm()
{
    return GetReference(m_form, m_formId);
}
