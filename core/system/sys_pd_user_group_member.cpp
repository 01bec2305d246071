// Memberships of users and groups in groups.
#include "sys_pd_user_group_member.h"

#include "sys_dm_sql_user_group.h"
#include "sys_pd_common.h"

// Membership items keep two ids and load the TpdUserGroup objects behind them through
// GetReference. The list is filled by a mapper query or grows through AddMembership, and its edits
// share one cursor: FindMembership places it, and RemoveMembership then deletes the item it stands
// on. Code that moves the cursor between those two steps would remove another membership.
TpdUserGroupMember::TpdUserGroupMember(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdUserGroup *TpdUserGroupMember::Group()
{
    return GetReference(m_group, m_groupId);
}

TpdUserGroup *TpdUserGroupMember::Member()
{
    return GetReference(m_member, m_memberId);
}

TpdUserGroupMemberList::TpdUserGroupMemberList(TFWObject *owner)
    : TPDList(owner)
{
    // Names the class of the items; FindMembership casts them with static_cast, so the list must
    // hold no other class.
    SetPDClass(&TpdUserGroupMember::staticMetaObject);
}

TpdUserGroupMemberList *TpdUserGroupMemberList::CreateForUserGroup(
    TFWObject *owner, TPDObject *userOrGroup)
{
    return static_cast<TpdUserGroupMemberList *>(FillSysList(new TpdUserGroupMemberList(owner),
        &TSQLpdUserGroupMember::staticMetaObject, [userOrGroup](TDMObject *m) {
            static_cast<TSQLpdUserGroupMember *>(m)->OpenForUserGroup(userOrGroup);
        }));
}

bool TpdUserGroupMemberList::FindMembership(TObjectID memberId, TObjectID groupId)
{
    for (auto *m = static_cast<TpdUserGroupMember *>(First()); m;
         m = static_cast<TpdUserGroupMember *>(Next())) {
        if (m->GroupID() == groupId && m->MemberID() == memberId)
            return true;
    }
    SetCursor(Count());
    return false;
}

void TpdUserGroupMemberList::AddMembership(TpdUserGroup *group, TpdUserGroup *member, bool save)
{
    // The search compares ids, not pointers, so two objects loaded for the same row count as the
    // same member or group.
    if (FindMembership(member->GetID(), group->GetID()))
        return;
    auto *item = static_cast<TpdUserGroupMember *>(AddNew());
    item->SetGroupID(group->GetID());
    item->SetMemberID(member->GetID());
    if (save)
        SaveCurrent();
}

void TpdUserGroupMemberList::RemoveMembership(TpdUserGroup *group, TpdUserGroup *member, bool save)
{
    if (!FindMembership(member->GetID(), group->GetID()))
        return;
    DeleteCurrent();
    if (save)
        SaveAll();
}

TpdUserGroupMember *TpdUserGroupMemberList::CurrentItem() const
{
    return qobject_cast<TpdUserGroupMember *>(GetCurrent());
}

TpdUserGroupMember *TpdUserGroupMemberList::ItemAt(int index) const
{
    return qobject_cast<TpdUserGroupMember *>(Item(index));
}
