// Users and groups of users.
#include "sys_pd_user_group.h"

#include <core/base/fw_exceptions.h>
#include "sys_dm_sql_user_group.h"
#include "sys_password.h"
#include "sys_pd_common.h"

#include <QList>

#include <algorithm>

namespace {

// Loads users and groups, which share one class, and follows the memberships between them in both
// directions. Direct groups and members are read on first use and kept; the full lists are built
// from them as flat lists of copies, and the membership test walks the direct groups without
// building a list. Circles in the memberships are cut in each of these walks. Deleting keeps the
// row and changes its type, so several rows can carry one name, which the login search allows for.
const TPDClass UserGroupClass = &TpdUserGroup::staticMetaObject;

TpdUserGroupList *filledFrom(TFWObject *owner, const std::function<void(TSQLpdUserGroup *)> &open)
{
    return static_cast<TpdUserGroupList *>(
        FillSysList(new TpdUserGroupList(owner), &TSQLpdUserGroup::staticMetaObject,
            [&open](TDMObject *m) { open(static_cast<TSQLpdUserGroup *>(m)); }));
}

using Lister = TpdUserGroupList *(TpdUserGroup::*)();

// Appends copies of the groups (or members) reached from node, depth first: each direct one,
// then what is reached from it. The path holds the ids from the start down to node, so that
// a cycle is not followed while a row reached along two paths still comes twice.
void collectReached(
    TpdUserGroup *node, Lister direct, TpdUserGroupList *out, QList<TObjectID> &path)
{
    // Example: 1 leads to 2 and 3, both of these lead to 4, and 4 leads back to 1. Starting at 1,
    // the list becomes 2, 4, 3, 4, and the way back to 1 is skipped each time.
    TpdUserGroupList *items = (node->*direct)();
    for (int i = 0; i < items->Count(); ++i) {
        TpdUserGroup *item = items->ItemAt(i);
        if (path.contains(item->GetID()))
            continue;
        // The item belongs to the direct list of its node, so the result gets a copy. The
        // recursion goes on from the item itself, whose own direct lists are then kept for later
        // calls.
        out->AddNew()->CopyFrom(item, false, false);
        path.append(item->GetID());
        collectReached(item, direct, out, path);
        path.removeLast();
    }
}

// Only yes or no is wanted, so a group once entered need not be entered again by another way;
// collectReached, which must keep repeats, uses a path instead.
bool memberOf(TpdUserGroup *node, TObjectID groupId, QList<TObjectID> &seen)
{
    TpdUserGroupList *groups = node->Groups();
    for (int i = 0; i < groups->Count(); ++i) {
        TpdUserGroup *g = groups->ItemAt(i);
        // Compared before the seen test, because the start's own id is already in seen: a group
        // counts as a member of itself only when a circle leads back to it.
        if (g->GetID() == groupId)
            return true;
        if (seen.contains(g->GetID()))
            continue;
        seen.append(g->GetID());
        if (memberOf(g, groupId, seen))
            return true;
    }
    return false;
}

} // namespace

TpdUserGroupList::TpdUserGroupList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(UserGroupClass);
}

TpdUserGroupList *TpdUserGroupList::CreateMembers(TFWObject *owner, TpdUserGroup *group)
{
    return filledFrom(owner, [group](TSQLpdUserGroup *m) { m->OpenMembers(group); });
}

TpdUserGroupList *TpdUserGroupList::CreateGroups(TFWObject *owner, TpdUserGroup *member)
{
    return filledFrom(owner, [member](TSQLpdUserGroup *m) { m->OpenGroups(member); });
}

TpdUserGroupList *TpdUserGroupList::CreateOfType(TFWObject *owner, int code)
{
    return filledFrom(owner, [code](TSQLpdUserGroup *m) { m->OpenByType(code); });
}

TpdUserGroupList *TpdUserGroupList::CreateActive(TFWObject *owner)
{
    return filledFrom(owner, [](TSQLpdUserGroup *m) { m->OpenActive(); });
}

void TpdUserGroupList::Sort()
{
    // The casts below need every child of the list to be a TpdUserGroup. The sorting works on a
    // separate list of pointers, which then becomes the child order.
    QList<TFWObject *> order = TFWObject::Children();
    std::stable_sort(order.begin(), order.end(), [](TFWObject *a, TFWObject *b) {
        return CompareUserGroups(static_cast<TpdUserGroup *>(a), static_cast<TpdUserGroup *>(b))
            < 0;
    });
    SetChildOrder(order);
}

TpdUserGroup *TpdUserGroupList::CurrentItem() const
{
    return qobject_cast<TpdUserGroup *>(GetCurrent());
}

TpdUserGroup *TpdUserGroupList::ItemAt(int index) const
{
    return qobject_cast<TpdUserGroup *>(Item(index));
}

// Groups come before users, then the name decides, then the id, so that rows of the same name keep
// a fixed order. Names compare by character code: "Zoe" comes before "anna".
int CompareUserGroups(TpdUserGroup *a, TpdUserGroup *b)
{
    if (a->IsGroup() != b->IsGroup())
        return a->IsGroup() ? -1 : 1;
    const int byName = a->Name().compare(b->Name());
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    if (a->GetID() == b->GetID())
        return 0;
    return a->GetID() < b->GetID() ? -1 : 1;
}

TpdUserGroup::TpdUserGroup(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdUserGroupList *TpdUserGroup::Groups()
{
    if (!m_groups)
        m_groups = TpdUserGroupList::CreateGroups(this, this);
    return m_groups;
}

TpdUserGroupList *TpdUserGroup::Members()
{
    if (!m_members)
        m_members = TpdUserGroupList::CreateMembers(this, this);
    return m_members;
}

namespace {
// A derived list of copies: building it changes neither the list nor its owner.
TpdUserGroupList *buildReached(TpdUserGroup *owner, Lister direct)
{
    auto *list = new TpdUserGroupList(owner);
    // The old value is saved because the build may start while the owner is already loading;
    // setting false at the end would cut that state short.
    const bool wasLoading = owner->Loading;
    owner->Loading = true;
    try {
        // The path starts with the owner's id, so the owner does not appear in its own list when
        // the memberships run in a circle.
        QList<TObjectID> path {owner->GetID()};
        collectReached(owner, direct, list, path);
    } catch (...) {
        owner->Loading = wasLoading;
        // The half-filled list is already a child of the owner and has to go. The caller's field
        // is still null after the throw, so the next call builds the list anew.
        delete list;
        throw;
    }
    owner->Loading = wasLoading;
    // Adding the copies must not leave the list looking like one with changes to save.
    list->SetModified(false);
    list->SetCursor(0);
    return list;
}
} // namespace

TpdUserGroupList *TpdUserGroup::AllGroups()
{
    if (!m_allGroups) {
        m_allGroups = buildReached(this, &TpdUserGroup::Groups);
        // Copying a user must leave this derived list alone.
        m_allGroups->NoNestedCopy = true;
    }
    return m_allGroups;
}

TpdUserGroupList *TpdUserGroup::AllMembers()
{
    if (!m_allMembers)
        m_allMembers = buildReached(this, &TpdUserGroup::Members);
    return m_allMembers;
}

bool TpdUserGroup::IsMemberOf(TpdUserGroup *group)
{
    if (!group)
        return false;
    // The own id counts as seen from the start, so a circle does not make the walk expand this
    // object's groups a second time.
    QList<TObjectID> seen {GetID()};
    return memberOf(this, group->GetID(), seen);
}

QString TpdUserGroup::GTypeName() const
{
    if (m_gtype == QLatin1String(TypeUser))
        return QStringLiteral("Пользователь");
    if (m_gtype == QLatin1String(TypeGroup))
        return QStringLiteral("Группа");
    if (m_gtype == QLatin1String(TypeDeleted))
        return QStringLiteral("Удален");
    return QString();
}

bool TpdUserGroup::IsAdmin()
{
    // Looks at the direct groups only, unlike IsMemberOf: membership through a nested group does
    // not count here.
    return Groups()->Locate(QStringLiteral("Name"), QStringLiteral("ADMINISTRATORS"), false);
}

QVariant TpdUserGroup::GetKodValue() const
{
    return m_name;
}

bool TpdUserGroup::LoadByKodValue(const QVariant &key)
{
    TSQLpdUserGroup *mapper = TSQLpdUserGroup::Of(GetSession());
    mapper->OpenByName(key.toString());
    // When no row has the name, an object that held another record is emptied, or HasID below
    // would report the old record as found.
    if (!mapper->FetchNext(this) && HasID())
        Load(TObjectID());
    return HasID();
}

void TpdUserGroup::Delete()
{
    // The row stays in the table with another type and the base class's Delete is not called, so
    // ids that refer to this user still find a row.
    SetGType(QLatin1String(TypeDeleted));
    Save();
}

// The result is not null: a failed login gives an object without an id, so callers have to test
// HasID. The object belongs to the owner passed in.
TpdUserGroup *TpdUserGroup::FindForLogin(
    TFWObject *owner, const QString &name, const QString &passwordText)
{
    auto *user = new TpdUserGroup(owner);
    try {
        TSQLpdUserGroup *mapper = TSQLpdUserGroup::Of(user->GetSession());
        mapper->OpenByLogin(name);
        // Rows of the same name (a deleted user and a new one) are told apart by the password.
        bool anyRow = false;
        // Each pass refills the same object, so on a match it already holds the right row and can
        // be returned as it is.
        while (mapper->FetchNext(user)) {
            anyRow = true;
            // An empty password matches only a row that has none stored; VerifyPassword is not
            // called for it.
            const bool match = passwordText.isEmpty()
                ? user->Password().isEmpty()
                : VerifyPassword(passwordText, user->Password());
            if (match)
                return user;
        }
        // Without a user of that name the password is checked all the same, so that the time a
        // failed login takes does not tell whether the name exists.
        if (!anyRow && !passwordText.isEmpty())
            VerifyPassword(passwordText, DummyPasswordHash());
        // After the loop the object may still hold the last row whose password did not match.
        // Emptying it keeps a failed login from returning that user.
        user->Load(TObjectID());
    } catch (...) {
        delete user;
        throw;
    }
    return user;
}
