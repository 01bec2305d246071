// The mappers of the rights on tree nodes (tree_rights) and of the additional rights
// (tree_rights_add).
#pragma once

#include <core/sql/sql_object.h>

#include <QList>

class TpdTree;
class TpdUserGroup;

// tree_rights, id column ID.
class TSQLpdTreeRights : public TSQLObject3
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TSQLpdTreeRights(TDMSession *session);
    static TSQLpdTreeRights *Of(TDMSession *session);

    QString TableName() const override { return QStringLiteral("tree_rights"); }
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
        TSDQuery *dataset = nullptr) override;
    // Plain values only: holder, node and additional rights are not loaded by copying.
    void Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;

    // Every row of tree_rights: the rows of the user and of each of his groups (AllGroups)
    // with their own enabled flag, all other rows with "0". Leaves the rows open.
    void OpenForUser(TpdUserGroup *user);
    // The union text of OpenForUser; the zero text is written per database kind.
    static QString ForUserSQL(bool interBase, TObjectID userId, const QList<TObjectID> &groupIds);
    // The rows of every holder on the node.
    void OpenForNode(TpdTree *node);
};

// tree_rights_add, id column ID: parent_id, group_id, r (may read), w (may write).
class TSQLpdTreeRightsAdd : public TSQLObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TSQLpdTreeRightsAdd(TDMSession *session);
    static TSQLpdTreeRightsAdd *Of(TDMSession *session);

    QString TableName() const override { return QStringLiteral("tree_rights_add"); }
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
        TSDQuery *dataset = nullptr) override;
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    // The additional rights of one rights row.
    void OpenForRights(TObjectID rightsId);
};
