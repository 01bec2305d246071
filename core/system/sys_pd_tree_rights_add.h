// Additional rights under a rights row: whose records the holder may read or change.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include "sys_pd_user_group.h"

#include <QPointer>
#include <QStringList>

// One additional right: the records owned by a user, or by any member of a group, may be
// read (CanRead "1") or changed (CanWrite "1"). The group "EVERYONE" stands for all owners.
class TpdTreeRightsAdd : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TpdUserGroup *Group READ Group)
    Q_PROPERTY(TObjectID GroupId READ GroupId WRITE SetGroupId)
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(QString CanRead READ CanRead WRITE SetCanRead)
    Q_PROPERTY(QString CanWrite READ CanWrite WRITE SetCanWrite)
public:
    Q_INVOKABLE explicit TpdTreeRightsAdd(TFWObject *owner = nullptr);

    TpdUserGroup *Group();
    TObjectID GroupId() const { return m_groupId; }
    void SetGroupId(TObjectID v) { SetReference(m_groupId, m_group, v); }
    // The id of the rights row this right belongs to.
    TObjectID ParentId() const { return m_parentId; }
    void SetParentId(TObjectID v) { SetIDField(m_parentId, v); }
    QString CanRead() const { return m_canRead; }
    void SetCanRead(const QString &v) { SetStringField(m_canRead, v); }
    QString CanWrite() const { return m_canWrite; }
    void SetCanWrite(const QString &v) { SetStringField(m_canWrite, v); }

private:
    TpdUserGroup *m_group = nullptr;
    TObjectID m_groupId;
    TObjectID m_parentId;
    QString m_canRead;
    QString m_canWrite;
};

// The additional rights of one rights row (or every row of the table), with a directory of
// every user and group read on first need.
class TpdTreeRightsAddList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTreeRightsAddList(TFWObject *owner = nullptr);
    ~TpdTreeRightsAddList() override;

    static TpdTreeRightsAddList *CreateForRights(TFWObject *owner, TObjectID rightsId);

    // May a record owned by the name be changed: "EVERYONE" may write, or an item that may
    // write holds the owner's own name or a group the owner belongs to.
    bool CanWrite(const QString &ownerName);
    // The owners whose records may be read, sorted, one a line, each ended by a line break;
    // "%" when "EVERYONE" may read.
    QString ReadOwners();

    TpdTreeRightsAdd *CurrentItem() const;
    TpdTreeRightsAdd *ItemAt(int index) const;

private:
    // Every user and group ("CreateAll" of TpdUserGroup), owned by the main session.
    TpdUserGroupList *allUsers();
    QPointer<TpdUserGroupList> m_allUsers;
};

// ReadOwners over some items of a list.
QString ReadOwnersOf(const QList<TpdTreeRightsAdd *> &items);

// Appends the user's name, or the names of every user that belongs to the group directly or
// through nested groups (AllUserGroups and AllMemberships; a cycle is followed once).
void AddMemberNames(QStringList &names, TpdUserGroup *userOrGroup);
// Appends its own name, then, recursively, the names of every item of its AllGroups
// (duplicates kept; a group met again on its own path is not followed).
void AddGroupChainNames(QStringList &names, TpdUserGroup *userOrGroup);
