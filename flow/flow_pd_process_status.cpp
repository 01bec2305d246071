// Document statuses.
#include "flow_pd_process_status.h"

// Ties process_status rows to their objects: the SQL class copies the one column name by hand
// between a row and a TpdProcessStatus, and the list hands that class to SetPDClass.
TpdProcessStatus::TpdProcessStatus(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdProcessStatusList::TpdProcessStatusList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdProcessStatus::staticMetaObject);
}

TSQLpdProcessStatus::TSQLpdProcessStatus(TDMSession *session)
    : TSQLObject(session)
{ }

void TSQLpdProcessStatus::LoadFields(TPDObject *object)
{
    static_cast<TpdProcessStatus *>(object)->SetName(GetString(QStringLiteral("name")));
}

void TSQLpdProcessStatus::SaveFields(TPDObject *object)
{
    SetString(QStringLiteral("name"), static_cast<TpdProcessStatus *>(object)->Name());
}
