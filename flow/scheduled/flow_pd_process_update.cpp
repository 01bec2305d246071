// Bindings of scheduled procedures to business processes.
#include "flow_pd_process_update.h"

#include "flow_pd_update.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_sql.h>

#include <core/model/dmobject.h>
#include <core/system/sys_pd_common.h>

#include <memory>

namespace {

// Each binding takes its procedure's row out of one filtered list of the session.
void bindProcedures(TDMSession *session, const QList<TpdFlowProcessUpdate *> &bindings)
{
    // The list is loaded once for the whole batch and owns its rows only until this function
    // returns: adopted rows move to their bindings, the rest are freed with it. Kind 0 sets no
    // filter on the kind of procedure. A binding whose id is not found is left as it was.
    std::unique_ptr<TpdZelmarUpdateList> rows(TpdZelmarUpdateList::CreateFiltered(session, true, 0));
    for (TpdFlowProcessUpdate *binding : bindings) {
        if (TpdZelmarUpdate *row = rows->FindByID(binding->ZelmarUpdateId()))
            binding->AdoptZelmarUpdate(row);
    }
}

} // namespace

TpdFlowProcessUpdate::TpdFlowProcessUpdate(TFWObject *owner)
    : TPDObject(owner)
{ }

TObjectID TpdFlowProcessUpdate::ZelmarUpdateId()
{
    return ReferenceID(m_zelmarUpdateId, m_zelmarUpdate);
}

void TpdFlowProcessUpdate::SetZelmarUpdateId(TObjectID v)
{
    // The flags keep a load, copy or save from fetching the whole procedure list for each binding;
    // CreateByProcess binds all loaded rows in one pass instead. A null id has no procedure to
    // look for.
    if (SetReference(m_zelmarUpdateId, m_zelmarUpdate, v) && !Loading && !Copying && !Saving && !v.isNull())
        bindProcedures(GetSession(), {this});
}

TpdZelmarUpdate *TpdFlowProcessUpdate::ZelmarUpdate()
{
    return GetReference(m_zelmarUpdate, m_zelmarUpdateId);
}

void TpdFlowProcessUpdate::AdoptZelmarUpdate(TpdZelmarUpdate *row)
{
    // A row with another id is left untouched, so it stays with the list that holds it.
    if (!row || row->GetID() != m_zelmarUpdateId)
        return;
    delete m_zelmarUpdate;
    // The new parent makes the row outlive the temporary list in bindProcedures, which is
    // destroyed right after the binding.
    row->SetParent(this);
    m_zelmarUpdate = row;
}

TObjectID TpdFlowProcessUpdate::FlowProcessInId()
{
    return ReferenceID(m_flowProcessInId, m_flowProcessIn);
}

void TpdFlowProcessUpdate::SetFlowProcessInId(TObjectID v)
{
    SetReference(m_flowProcessInId, m_flowProcessIn, v);
}

TpdProcessIn *TpdFlowProcessUpdate::FlowProcessIn()
{
    return GetReference(m_flowProcessIn, m_flowProcessInId);
}

TpdFlowProcessUpdateList::TpdFlowProcessUpdateList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdFlowProcessUpdate::staticMetaObject);
}

TpdFlowProcessUpdateList *TpdFlowProcessUpdateList::CreateByProcess(TFWObject *process, TObjectID processId)
{
    // The smart pointer holds the list until the end, so an exception while binding frees it
    // together with the bindings read so far.
    std::unique_ptr<TpdFlowProcessUpdateList> list(static_cast<TpdFlowProcessUpdateList *>(
        FillSysList(new TpdFlowProcessUpdateList(process), &TdmFlowProcessUpdate::staticMetaObject,
            [&](TDMObject *dm) { static_cast<TdmFlowProcessUpdate *>(dm)->OpenByProcess(processId); })));
    QList<TpdFlowProcessUpdate *> bindings;
    for (int i = 0; i < list->Count(); ++i)
        bindings << list->ItemAt(i);
    // A process without bindings is spared the load of the procedure list.
    if (!bindings.isEmpty())
        bindProcedures(list->Session(), bindings);
    return list.release();
}

TdmFlowProcessUpdate::TdmFlowProcessUpdate(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowProcessUpdate::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ZelmarUpdateId"), QStringLiteral("zelmar_update_id"));
    AddField(c, QStringLiteral("FlowProcessInId"), QStringLiteral("flow_process_in_id"),
        QStringLiteral("FLOW_PROCESS_IN"));
}

// Ordering by id gives the bindings of a process the same sequence on every read.
void TdmFlowProcessUpdate::OpenByProcess(TObjectID processId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("PROCESS_ID"), processId);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where flow_process_in_id = :PROCESS_ID"
                                                   " order by flow_process_update_id"),
        QString(), params);
}
