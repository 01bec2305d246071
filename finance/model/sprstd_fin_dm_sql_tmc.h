// The mapper of the goods and materials (table tmc).
#pragma once

#include <core/sql/sql_object.h>
#include <core/system/form_dm_parent.h>

class IdmTmc
{
public:
    virtual ~IdmTmc() = default;
    // The rows whose article number is the text exactly.
    virtual void OpenByNum(const QString &num) = 0;
};
Q_DECLARE_INTERFACE(IdmTmc, "{346A6F18-52D6-4194-968F-66DE8C212146}")

// The table keeps no owner and no change time.
class TdmTmc : public TSQLObject3, public IDMObjectParented, public IdmTmc
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented IdmTmc)
public:
    Q_INVOKABLE explicit TdmTmc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tmc"); }
    QString IdFieldName() const override { return QStringLiteral("tmc_id"); }

    // The children in the database's order.
    void OpenChildren(const QString &where, TObjectID parentId) override;
    void OpenFolders(const QString &where) override;
    void OpenByNum(const QString &num) override;
};
