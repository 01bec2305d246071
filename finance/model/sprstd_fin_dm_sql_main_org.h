// The mapper of the own organisations (table main_org).
#pragma once

#include <core/sql/sql_object.h>

class IdmMainOrg
{
public:
    virtual ~IdmMainOrg() = default;
    // Whether no record other than ownId names the organisation.
    virtual bool OrgIsFree(TObjectID orgId, TObjectID ownId) = 0;
};
Q_DECLARE_INTERFACE(IdmMainOrg, "{58A48A6C-36B9-4131-88C6-54757D175E94}")

class TdmMainOrg : public TSQLObject3, public IdmMainOrg
{
    Q_OBJECT
    Q_INTERFACES(IdmMainOrg)
public:
    Q_INVOKABLE explicit TdmMainOrg(TDMSession *session);
    QString TableName() const override { return QStringLiteral("main_org"); }
    QString IdFieldName() const override { return QStringLiteral("main_org_id"); }

    bool OrgIsFree(TObjectID orgId, TObjectID ownId) override;
};
