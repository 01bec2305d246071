// Memberships: one row links a member (a user or a group) to a containing group.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include "sys_pd_user_group.h"

class TpdUserGroupMember : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TpdUserGroup *Group READ Group)
    Q_PROPERTY(TpdUserGroup *Member READ Member)
    Q_PROPERTY(TObjectID GroupID READ GroupID WRITE SetGroupID)
    Q_PROPERTY(TObjectID MemberID READ MemberID WRITE SetMemberID)
public:
    Q_INVOKABLE explicit TpdUserGroupMember(TFWObject *owner = nullptr);

    // The containing group and the member, loaded on first use.
    TpdUserGroup *Group();
    TpdUserGroup *Member();
    // The loaded object's id when one is loaded (stored back), else the stored id.
    TObjectID GroupID() const { return ReferenceID(m_groupId, m_group); }
    void SetGroupID(TObjectID v) { SetReference(m_groupId, m_group, v); }
    TObjectID MemberID() const { return ReferenceID(m_memberId, m_member); }
    void SetMemberID(TObjectID v) { SetReference(m_memberId, m_member, v); }

private:
    TpdUserGroup *m_group = nullptr;
    TpdUserGroup *m_member = nullptr;
    mutable TObjectID m_groupId;
    mutable TObjectID m_memberId;
};

// A list of memberships; the administration of users and groups writes them through it.
class TpdUserGroupMemberList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdUserGroupMemberList(TFWObject *owner = nullptr);

    // Every membership in which the object is the group or the member.
    static TpdUserGroupMemberList *CreateForUserGroup(TFWObject *owner, TPDObject *userOrGroup);

    // Moves the cursor to the item with the pair (true), or past the end (false).
    bool FindMembership(TObjectID memberId, TObjectID groupId);
    // Adds the pair when it is not there (saving the new item when asked); an existing pair
    // is left alone.
    void AddMembership(TpdUserGroup *group, TpdUserGroup *member, bool save);
    // Removes the pair when it is there; saving deletes its row.
    void RemoveMembership(TpdUserGroup *group, TpdUserGroup *member, bool save);

    TpdUserGroupMember *CurrentItem() const;
    TpdUserGroupMember *ItemAt(int index) const;
};
