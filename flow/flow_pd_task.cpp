// Tasks.
#include "flow_pd_task.h"

#include "flow_pd_program.h"

#include <core/model/dmobject.h>
#include <core/system/sys_pd_common.h>

#include <memory>

// Links each task to its program and picks the tasks of an employee contact. The program is held
// as an id plus an object pointer, and the three reference helpers always receive both, so neither
// should be changed alone. CreateByEmployeeContact fills a list through
// TdmTask::OpenByEmployeeContact, whose subquery selects the task ids listed for the contact.
TpdTask::TpdTask(TFWObject *owner)
    : TpdBaseNsi(owner)
{ }

TObjectID TpdTask::FlowProgramId()
{
    return ReferenceID(m_flowProgramId, m_flowProgram);
}

void TpdTask::SetFlowProgramId(TObjectID v)
{
    SetReference(m_flowProgramId, m_flowProgram, v);
}

TpdFlowProgram *TpdTask::FlowProgram()
{
    return GetReference(m_flowProgram, m_flowProgramId);
}

TpdTaskList::TpdTaskList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdTask::staticMetaObject);
}

TpdTaskList *TpdTaskList::CreateByEmployeeContact(TFWObject *owner, TObjectID contactId)
{
    auto *list = static_cast<TpdTaskList *>(FillSysList(new TpdTaskList(owner), &TdmTask::staticMetaObject,
        [&](TDMObject *dm) { static_cast<TdmTask *>(dm)->OpenByEmployeeContact(contactId); }));
    if (list->Count() == 0) {
        // The guard owns the list only while LoadAll runs: if that throws, the list is deleted,
        // and after success release hands it back to the plain pointer that is returned.
        std::unique_ptr<TpdTaskList> guard(list);
        list->LoadAll(&TpdTask::staticMetaObject);
        guard.release();
    }
    return list;
}

TdmTask::TdmTask(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdTask::staticMetaObject;
    AddField(c, QStringLiteral("FlowProgramId"), QStringLiteral("modsys_program_id"), QStringLiteral("flow_program"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("ShortName"), QStringLiteral("short_name"));
}

void TdmTask::OpenByEmployeeContact(TObjectID contactId)
{
    TSQLParams params;
    TSQLParam *p = params.Add(QStringLiteral("CONTACT_ID"));
    p->DataType = TFieldType::Float;
    p->Value = QVariant::fromValue(contactId);
    // The contact is matched inside the subquery, so a task listed twice for it still comes back
    // once.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where task_id in (select task_id from modsys_employes_zelmar"
                                                   " where modsys_employes_fio_contact_id = :CONTACT_ID)"),
        QString(), params);
}
