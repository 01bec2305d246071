// Bindings of scheduled procedures to business processes.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdProcessIn;
class TpdZelmarUpdate;
Q_MOC_INCLUDE(<flow/flow_pd_process_in.h>)
Q_MOC_INCLUDE(<flow/scheduled/flow_pd_update.h>)

// After a document of the process closes, the bound procedure runs.
class TpdFlowProcessUpdate : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID ZelmarUpdateId READ ZelmarUpdateId WRITE SetZelmarUpdateId)
    Q_PROPERTY(TpdZelmarUpdate *ZelmarUpdate READ ZelmarUpdate)
    Q_PROPERTY(TObjectID FlowProcessInId READ FlowProcessInId WRITE SetFlowProcessInId)
    Q_PROPERTY(TpdProcessIn *FlowProcessIn READ FlowProcessIn)
public:
    Q_INVOKABLE explicit TpdFlowProcessUpdate(TFWObject *owner = nullptr);

    TObjectID ZelmarUpdateId();
    // A new id on an idle binding takes the procedure from the logged-in user's list.
    void SetZelmarUpdateId(TObjectID v);
    TpdZelmarUpdate *ZelmarUpdate();
    TObjectID FlowProcessInId();
    void SetFlowProcessInId(TObjectID v);
    TpdProcessIn *FlowProcessIn();

    // Takes the row of the procedure as its own when it has the bound id (and frees the
    // procedure object it had).
    void AdoptZelmarUpdate(TpdZelmarUpdate *row);

private:
    TObjectID m_zelmarUpdateId;
    TpdZelmarUpdate *m_zelmarUpdate = nullptr;
    TObjectID m_flowProcessInId;
    TpdProcessIn *m_flowProcessIn = nullptr;
};

class TpdFlowProcessUpdateList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowProcessUpdateList(TFWObject *owner = nullptr);

    // The bindings of the process, owned by it, each with its procedure taken from the
    // logged-in user's list where it is there.
    static TpdFlowProcessUpdateList *CreateByProcess(TFWObject *process, TObjectID processId);

    TpdFlowProcessUpdate *ItemAt(int index) const { return static_cast<TpdFlowProcessUpdate *>(Item(index)); }
};

// flow_process_update, id column flow_process_update_id.
class TdmFlowProcessUpdate : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowProcessUpdate(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_process_update"); }
    QString IdFieldName() const override { return QStringLiteral("flow_process_update_id"); }

    void OpenByProcess(TObjectID processId);
};
