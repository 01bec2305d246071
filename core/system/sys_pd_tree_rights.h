// Rights of users and groups on navigation-tree nodes, and the checks that answer from them.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include "sys_pd_tree.h"
#include "sys_pd_tree_rights_add.h"
#include "sys_pd_user_group.h"

#include <QHash>

// One rights row: a user or group may open a node (Enabled "1"), administers it (TreeAdmin
// "1"), sees only his own records in its list (OnlyOwn "1"). Any other text means no.
class TpdTreeRights : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TpdUserGroup *Group READ Group)
    Q_PROPERTY(TpdTree *Tree READ Tree)
    Q_PROPERTY(TpdTreeRightsAddList *TreeRightsAdd READ TreeRightsAdd)
    Q_PROPERTY(TObjectID TreeId READ TreeId WRITE SetTreeId)
    Q_PROPERTY(TObjectID GroupId READ GroupId WRITE SetGroupId)
    Q_PROPERTY(QString Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString TreeAdmin READ TreeAdmin WRITE SetTreeAdmin)
    Q_PROPERTY(QString OnlyOwn READ OnlyOwn WRITE SetOnlyOwn)
public:
    Q_INVOKABLE explicit TpdTreeRights(TFWObject *owner = nullptr);

    TpdUserGroup *Group();
    TpdTree *Tree();
    // The additional rights of this row, read on first use and kept.
    TpdTreeRightsAddList *TreeRightsAdd();
    TObjectID TreeId() const { return m_treeId; }
    void SetTreeId(TObjectID v) { SetReference(m_treeId, m_tree, v); }
    TObjectID GroupId() const { return m_groupId; }
    void SetGroupId(TObjectID v) { SetReference(m_groupId, m_group, v); }
    QString Enabled() const { return m_enabled; }
    void SetEnabled(const QString &v) { SetStringField(m_enabled, v); }
    QString TreeAdmin() const { return m_treeAdmin; }
    void SetTreeAdmin(const QString &v) { SetStringField(m_treeAdmin, v); }
    QString OnlyOwn() const { return m_onlyOwn; }
    void SetOnlyOwn(const QString &v) { SetStringField(m_onlyOwn, v); }

    // Deletes the additional rights first, then the row.
    void Delete() override;

private:
    TpdUserGroup *m_group = nullptr;
    TpdTree *m_tree = nullptr;
    TpdTreeRightsAddList *m_rightsAdd = nullptr;
    TObjectID m_treeId;
    TObjectID m_groupId;
    QString m_enabled;
    QString m_treeAdmin;
    QString m_onlyOwn;
};

// A list of rights rows. The checks find the rows of a node through an index by node id,
// built on the first check and dropped whenever an item is added, removed or changed.
class TpdTreeRightsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTreeRightsList(TFWObject *owner = nullptr);

    // Every row of tree_rights: the user's and his groups' rows with their own Enabled, all
    // the others with Enabled "0", so that a node with any row is decided at that node.
    static TpdTreeRightsList *CreateForUser(TFWObject *owner, TpdUserGroup *user);
    // The rows of every holder on the node.
    static TpdTreeRightsList *CreateForNode(TFWObject *owner, TpdTree *node);

    // The rows of a node, in list order.
    const QList<TpdTreeRights *> &RowsOfNode(TObjectID nodeId);

    TpdTreeRights *CurrentItem() const;
    TpdTreeRights *ItemAt(int index) const;

    void ChildAdded(TFWObject *child) override;
    void ChildRemoved(TFWObject *child) override;

protected:
    void ItemChanged(QObject *sender, TPDObject *item, int code) override;

private:
    QHash<qint64, QList<TpdTreeRights *>> m_byNode;
    bool m_indexed = false;
};

// The checks on a rights list (normally UserTreeRights): a node with rows is decided by its
// own rows, a node without rows by its parent, up to the root.
bool IsNodeEnabled(TpdTreeRightsList *list, TpdTree *node);
bool IsNodeAdmin(TpdTreeRightsList *list, TpdTree *node);
// May a record owned by the name be changed; true for no node.
bool CanWriteOwnerRecords(TpdTreeRightsList *list, TpdTree *node, const QString &ownerName);
// The owners whose records may be read, sorted, one a line, or "&" (only own records); "%"
// among them stands for every owner. Empty for no node or when nothing is granted.
QString ReadOwnersText(TpdTreeRightsList *list, TpdTree *node);

// Deletes the rights rows of every holder on the node, each with its additional rights.
void DeleteNodeRights(TpdTree *node);
