// Tasks: the application modules to which business processes belong.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdFlowProgram;
Q_MOC_INCLUDE(<flow/flow_pd_program.h>)

// A task belongs to a program (FlowProgramId, a flow_program row); keyed by its code.
class TpdTask : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Задачи")
    Q_PROPERTY(TObjectID FlowProgramId READ FlowProgramId WRITE SetFlowProgramId)
    Q_PROPERTY(TpdFlowProgram *FlowProgram READ FlowProgram)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
public:
    Q_INVOKABLE explicit TpdTask(TFWObject *owner = nullptr);

    TObjectID FlowProgramId();
    void SetFlowProgramId(TObjectID v);
    // Loaded on first use from the id.
    TpdFlowProgram *FlowProgram();
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }

private:
    TObjectID m_flowProgramId;
    TpdFlowProgram *m_flowProgram = nullptr;
    QString m_name;
    QString m_info;
    QString m_shortName;
};

class TpdTaskList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTaskList(TFWObject *owner = nullptr);

    // The tasks of an employee contact (rows of modsys_employes_zelmar); every task when the
    // contact has none.
    static TpdTaskList *CreateByEmployeeContact(TFWObject *owner, TObjectID contactId);
};

// task, id column task_id.
class TdmTask : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTask(TDMSession *session);
    QString TableName() const override { return QStringLiteral("task"); }
    QString IdFieldName() const override { return QStringLiteral("task_id"); }

    // The tasks listed for the contact in modsys_employes_zelmar.
    void OpenByEmployeeContact(TObjectID contactId);
};
