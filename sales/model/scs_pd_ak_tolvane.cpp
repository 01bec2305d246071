// The airlines whose flights count as non-scheduled transport.
#include "scs_pd_ak_tolvane.h"

#include <core/base/fw_ids.h>
#include <refbooks/sprstd_org.h>

SCS_REFN_IMPL(TpdScsAkTolvane, OrgId, Org, TpdOrg, m_org)

TpdScsAkTolvaneList *TpdScsAkTolvaneList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    auto *list = new TpdScsAkTolvaneList(owner);
    // The id is written by the program as a whole number.
    list->LoadWhere(QStringLiteral("Org_id=") + IDToStr(orgId), &TpdScsAkTolvane::staticMetaObject);
    return list;
}

TdmScsAkTolvane::TdmScsAkTolvane(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdScsAkTolvane::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}
