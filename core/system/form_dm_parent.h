// The mapper base of hierarchical records kept in folders.
#pragma once

#include <core/sql/sql_object.h>

// What a hierarchy mapper adds to the mapper contract.
class IDMObjectParent
{
public:
    virtual ~IDMObjectParent() = default;
    // Opens the rows directly under the parent (the root rows for 0) that satisfy the where text.
    virtual void OpenChildren(const QString &where, TObjectID parentId) = 0;
    // " parent_id = <id>", or " (parent_id = 0 or parent_id is null) " for the root.
    virtual QString ParentCondition(TObjectID parentId) = 0;
    // The elements, without folders.
    virtual QString ElementsCondition() = 0;
};
Q_DECLARE_INTERFACE(IDMObjectParent, "{45FBE081-9D08-44CB-8CC5-020D8C9FB5E9}")

// What the mapper of a record kept in folders under a name (TpdObjectParented) adds to the
// mapper contract; each such mapper writes its own selects. An empty where text stands for
// "0=0". Its interface id is its own, so that a cast never takes one interface for the other.
class IDMObjectParented
{
public:
    virtual ~IDMObjectParented() = default;
    // Opens the rows directly in the folder (the root rows for 0) that satisfy the where text.
    virtual void OpenChildren(const QString &where, TObjectID parentId) = 0;
    // Opens the folder rows (type_zap = 1) that satisfy the where text.
    virtual void OpenFolders(const QString &where) = 0;
};
Q_DECLARE_INTERFACE(IDMObjectParented, "{B2C2A008-BB69-4052-9B11-EB133BD19CAD}")

// The mapper of TpdObjectParent and of the hierarchical classes derived from it; each derived
// mapper names its table and id column. It maps TypeZap (1 folder, 0 element) and the parent
// id of the domain class registered as "TpdObjectParent", which must be registered first.
class TdmObjectParent : public TSQLObject3, public IDMObjectParent
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParent)
public:
    Q_INVOKABLE explicit TdmObjectParent(TDMSession *session);

    void OpenChildren(const QString &where, TObjectID parentId) override;
    QString ParentCondition(TObjectID parentId) override;
    QString ElementsCondition() override;

    void CheckStructure() override;
    void CreateByFilterEx(const QString &where, const QStringList &joins) override;

private:
    // The parent refers to the derived mapper's own table, known only once it is made.
    void bindOwnTable();
    TSQLParam *m_parent = nullptr;
};
