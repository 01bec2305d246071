// The airlines whose flights count as non-scheduled (charter) transport.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdScsAkTolvane : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Чартерные перевозки")
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
public:
    Q_INVOKABLE explicit TpdScsAkTolvane(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_REFN(OrgId, Org, TpdOrg, m_org)

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
};

class TpdScsAkTolvaneList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsAkTolvaneList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsAkTolvane::staticMetaObject);
    }
    // The rows of one airline organisation, read with the where text "Org_id=" and its id.
    static TpdScsAkTolvaneList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    TpdScsAkTolvane *GetCurrent() const { return static_cast<TpdScsAkTolvane *>(TPDList::GetCurrent()); }
};

// The mapper of the list of charter airlines (table scs_ak_tolvane).
class TdmScsAkTolvane : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsAkTolvane(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_ak_tolvane"); }
    QString IdFieldName() const override { return QStringLiteral("scs_ak_tolvane_id"); }
};
