// Additional rights under a rights row, and the collectors of owner names.
#include "sys_pd_tree_rights_add.h"

#include <core/model/dmsession.h>
#include "sys_dm_sql_tree_rights.h"
#include "sys_pd_common.h"
#include "sys_pd_user_group_member.h"

namespace {

// Works out whose records a holder may read or change from the additional rights of a rights row.
// Reading turns the holders into a text of owner names by expanding groups downwards through the
// shared directory and membership lists. Writing goes the other way: it starts from one owner name
// and asks whether that owner is, or belongs to, a holder, using a directory that the list reads
// for itself on first need. The group named here short-cuts both.
const QLatin1String Everyone("EVERYONE");


// Gives null when there is no directory or it lacks the id. The entry found still belongs to the
// directory, so callers must not delete it.
TpdUserGroup *directoryEntry(TObjectID id)
{
    TpdUserGroupList *all = AllUserGroups();
    if (!all)
        return nullptr;
    for (int i = 0; i < all->Count(); ++i) {
        if (all->ItemAt(i)->GetID() == id)
            return all->ItemAt(i);
    }
    return nullptr;
}

// The list of seen groups is shared by the whole recursion, so each group is expanded once. If G1
// holds anna and G2, and G2 holds boris and G1, the names are anna and boris, and the second visit
// to G1 returns at once. A user in two groups is still added twice.
void addMemberNames(QStringList &names, TpdUserGroup *x, QList<TObjectID> &seen)
{
    if (!x->IsGroup()) {
        names << x->Name();
        return;
    }
    if (seen.contains(x->GetID()))
        return;
    seen.append(x->GetID());
    TpdUserGroupMemberList *memberships = AllMemberships();
    if (!memberships)
        return;
    for (int i = 0; i < memberships->Count(); ++i) {
        TpdUserGroupMember *m = memberships->ItemAt(i);
        if (m->GroupID() != x->GetID())
            continue;
        if (TpdUserGroup *member = directoryEntry(m->MemberID()))
            addMemberNames(names, member, seen);
    }
}

void addGroupChainNames(QStringList &names, TpdUserGroup *x, QList<TObjectID> &path)
{
    names << x->Name();
    path.append(x->GetID());
    TpdUserGroupList *groups = x->AllGroups();
    for (int i = 0; i < groups->Count(); ++i) {
        TpdUserGroup *g = groups->ItemAt(i);
        if (!path.contains(g->GetID()))
            addGroupChainNames(names, g, path);
    }
    // Leaving the group takes it off the path, so it may be named again through another branch;
    // only a circle is cut.
    path.removeLast();
}

} // namespace

TpdTreeRightsAdd::TpdTreeRightsAdd(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdUserGroup *TpdTreeRightsAdd::Group()
{
    return GetReference(m_group, m_groupId);
}

TpdTreeRightsAddList::TpdTreeRightsAddList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdTreeRightsAdd::staticMetaObject);
}

TpdTreeRightsAddList::~TpdTreeRightsAddList()
{
    // The directory is owned by a session, not by this list, and would outlive it. The guarded
    // pointer is null if the session has already freed it, and deleting null does nothing.
    delete m_allUsers.data();
}

TpdTreeRightsAddList *TpdTreeRightsAddList::CreateForRights(TFWObject *owner, TObjectID rightsId)
{
    return static_cast<TpdTreeRightsAddList *>(FillSysList(new TpdTreeRightsAddList(owner),
        &TSQLpdTreeRightsAdd::staticMetaObject, [rightsId](TDMObject *m) {
            static_cast<TSQLpdTreeRightsAdd *>(m)->OpenForRights(rightsId);
        }));
}

TpdUserGroupList *TpdTreeRightsAddList::allUsers()
{
    if (!m_allUsers) {
        TDMSession *owner = MainSession() ? MainSession() : Session();
        m_allUsers = static_cast<TpdUserGroupList *>(TPDList::CreateBySQLFile(
            &TpdUserGroupList::staticMetaObject, owner, &TpdUserGroup::staticMetaObject, QVariant(),
            QVariant(), QStringLiteral("CreateAll")));
    }
    return m_allUsers;
}

bool TpdTreeRightsAddList::CanWrite(const QString &ownerName)
{
    // This pass comes first because it needs no directory: a writable EVERYONE item says yes even
    // for an owner name that no user has.
    for (int i = 0; i < Count(); ++i) {
        TpdTreeRightsAdd *item = ItemAt(i);
        if (IsRightFlagSet(item->CanWrite()) && item->Group()->Name() == Everyone)
            return true;
    }
    TpdUserGroupList *users = allUsers();
    TpdUserGroup *owner = nullptr;
    for (int i = 0; i < users->Count() && !owner; ++i) {
        if (users->ItemAt(i)->Name() == ownerName)
            owner = users->ItemAt(i);
    }
    // An unknown owner is refused here, before the holders are compared.
    if (!owner)
        return false;
    for (int i = 0; i < Count(); ++i) {
        TpdTreeRightsAdd *item = ItemAt(i);
        if (!IsRightFlagSet(item->CanWrite()))
            continue;
        TpdUserGroup *holder = item->Group();
        // Comparing names first saves the walk through the groups. Otherwise nested groups count
        // too: with anna in SALES and SALES in STAFF, an item for STAFF lets anna's records be
        // changed.
        if (holder->Name() == owner->Name() || owner->IsMemberOf(holder))
            return true;
    }
    return false;
}

QString TpdTreeRightsAddList::ReadOwners()
{
    QList<TpdTreeRightsAdd *> items;
    for (int i = 0; i < Count(); ++i)
        items << ItemAt(i);
    return ReadOwnersOf(items);
}

TpdTreeRightsAdd *TpdTreeRightsAddList::CurrentItem() const
{
    return qobject_cast<TpdTreeRightsAdd *>(GetCurrent());
}

TpdTreeRightsAdd *TpdTreeRightsAddList::ItemAt(int index) const
{
    return qobject_cast<TpdTreeRightsAdd *>(Item(index));
}

QString ReadOwnersOf(const QList<TpdTreeRightsAdd *> &items)
{
    QStringList names;
    for (TpdTreeRightsAdd *item : items) {
        if (!IsRightFlagSet(item->CanRead()))
            continue;
        TpdUserGroup *holder = directoryEntry(item->GroupId());
        if (!holder)
            continue;
        // Only a group of that name gives "%", which is returned without a line break and replaces
        // the names gathered so far. A plain user is added here and again by AddMemberNames;
        // removeDuplicates drops the second.
        if (!holder->IsGroup())
            names << holder->Name();
        else if (holder->Name() == Everyone)
            return QStringLiteral("%");
        AddMemberNames(names, holder);
    }
    names.sort();
    names.removeDuplicates();
    QString text;
    for (const QString &name : std::as_const(names))
        text += name + QLatin1Char('\n');
    return text;
}

void AddMemberNames(QStringList &names, TpdUserGroup *userOrGroup)
{
    if (!userOrGroup)
        return;
    QList<TObjectID> seen;
    addMemberNames(names, userOrGroup, seen);
}

void AddGroupChainNames(QStringList &names, TpdUserGroup *userOrGroup)
{
    if (!userOrGroup)
        return;
    QList<TObjectID> path;
    addGroupChainNames(names, userOrGroup, path);
}
