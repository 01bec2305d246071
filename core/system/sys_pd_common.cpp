// The logged-in user, the program-wide directories, the role checks and the registration.
#include "sys_pd_common.h"

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/base/fw_exceptions.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>
#include "sys_dm_sql_condition.h"
#include "sys_dm_sql_tree.h"
#include "sys_dm_sql_tree_rights.h"
#include "sys_dm_sql_user_group.h"
#include "sys_pd_condition.h"
#include "sys_pd_icon.h"

namespace {

// Frees the old object and stores the new one, which the slot then owns. QPointer turns null when
// its object is destroyed elsewhere, so nothing is deleted twice. Never pass the object the slot
// already holds: it would be deleted and then stored.
template <typename T> void replace(QPointer<T> &slot, T *value)
{
    delete slot.data();
    slot = value;
}

// Searches the direct groups, not AllGroups, so a role reached through a nested group does not
// count. With nobody logged in the answer is false.
bool inDirectGroup(const char *groupName)
{
    TpdUserGroup *user = ActiveUser();
    return user
        && user->Groups()->Locate(QStringLiteral("Name"), QString::fromLatin1(groupName), false);
}

} // namespace

// Returns a reference so that callers can assign the slot itself. The static inside is created on
// the first call, which avoids depending on the order of static initialisation across files. The
// slots below work the same way.
QPointer<TpdUserGroup> &ActiveUser()
{
    static QPointer<TpdUserGroup> p;
    return p;
}

QPointer<TpdUserGroupList> &AllUserGroups()
{
    static QPointer<TpdUserGroupList> p;
    return p;
}

QPointer<TpdUserGroupMemberList> &AllMemberships()
{
    static QPointer<TpdUserGroupMemberList> p;
    return p;
}

QPointer<TpdTree> &TreeRoot()
{
    static QPointer<TpdTree> p;
    return p;
}

QPointer<TpdTreeRightsList> &UserTreeRights()
{
    static QPointer<TpdTreeRightsList> p;
    return p;
}

QPointer<TpdTreeRightsAddList> &AllTreeRightsAdd()
{
    static QPointer<TpdTreeRightsAddList> p;
    return p;
}

void LoadUserDirectories(TDMSession *session)
{
    // Each list is loaded before replace runs, so a failed load leaves the old list in place. If
    // only the second load fails, the groups are already new while the memberships are still the
    // old ones.
    replace(AllUserGroups(),
        static_cast<TpdUserGroupList *>(TPDList::CreateAll(
            session, &TpdUserGroup::staticMetaObject, &TpdUserGroupList::staticMetaObject)));
    replace(AllMemberships(),
        static_cast<TpdUserGroupMemberList *>(TPDList::CreateAll(session,
            &TpdUserGroupMember::staticMetaObject, &TpdUserGroupMemberList::staticMetaObject)));
}

void LoadTreeRoot(TDMSession *session)
{
    auto *root = new TpdTree(session);
    // The node is published only after a successful load. On failure the new node is freed and
    // TreeRoot keeps its former one.
    try {
        root->Load(TObjectID::fromInt(TpdTree::RootID));
    } catch (...) {
        delete root;
        throw;
    }
    replace(TreeRoot(), root);
}

void LoadUserRights(TDMSession *session)
{
    // ActiveUser must be set before this call. Without a user the slot is emptied, yet the
    // additional rights below are loaded all the same.
    replace(UserTreeRights(),
        ActiveUser() ? TpdTreeRightsList::CreateForUser(session, ActiveUser()) : nullptr);
    replace(AllTreeRightsAdd(),
        static_cast<TpdTreeRightsAddList *>(TPDList::CreateAll(session,
            &TpdTreeRightsAdd::staticMetaObject, &TpdTreeRightsAddList::staticMetaObject)));
}

void FreeSysState()
{
    // The rights go before the tree and the groups they refer to, and the user goes last. The
    // template argument is spelled out because T cannot be deduced from nullptr.
    replace<TpdTreeRightsAddList>(AllTreeRightsAdd(), nullptr);
    replace<TpdTreeRightsList>(UserTreeRights(), nullptr);
    replace<TpdTree>(TreeRoot(), nullptr);
    replace<TpdUserGroupMemberList>(AllMemberships(), nullptr);
    replace<TpdUserGroupList>(AllUserGroups(), nullptr);
    replace<TpdUserGroup>(ActiveUser(), nullptr);
}

bool IsAdministrator()
{
    return inDirectGroup("ADMINISTRATORS");
}

bool IsAccountant()
{
    return inDirectGroup("ACCOUNTANT");
}

bool IsFRAdministrator()
{
    return inDirectGroup("FRADMINISTRATORS");
}

bool IsFRPowerUser()
{
    return inDirectGroup("FRPOWERUSERS");
}

bool IsTreeAdmin(TpdTree *node)
{
    // A null node gives false; otherwise the answer rests on the rights last loaded by
    // LoadUserRights.
    return node && IsNodeAdmin(UserTreeRights(), node);
}

void RegisterSysClasses()
{
    const struct
    {
        const QMetaObject *cls;
        const char *caption;
    } classes[] = {
        {&TpdUserGroup::staticMetaObject, "Пользователи и группы"},
        {&TpdTree::staticMetaObject, "Дерево задач"},
        {&TpdCondition::staticMetaObject, "Состояния"},
    };
    for (const auto &c : classes)
        RegisterPDClassOnce(c.cls, QString::fromUtf8(c.caption));
    const struct
    {
        const QMetaObject *domain;
        const QMetaObject *mapper;
    } mappers[] = {
        {&TpdUserGroup::staticMetaObject, &TSQLpdUserGroup::staticMetaObject},
        {&TpdUserGroupMember::staticMetaObject, &TSQLpdUserGroupMember::staticMetaObject},
        {&TpdTree::staticMetaObject, &TSQLpdTree::staticMetaObject},
        {&TpdIcon::staticMetaObject, &TSQLpdIcon::staticMetaObject},
        {&TpdTreeRights::staticMetaObject, &TSQLpdTreeRights::staticMetaObject},
        {&TpdTreeRightsAdd::staticMetaObject, &TSQLpdTreeRightsAdd::staticMetaObject},
        {&TpdCondition::staticMetaObject, &TdmFlowCondition::staticMetaObject},
    };
    // The factory is made again after FreeSQLFactories, and then needs the bindings again.
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    for (const auto &m : mappers) {
        // A class that is already bound is skipped, so repeated calls are harmless and a mapper
        // registered earlier for the same class stays in force.
        if (!factory->ClassMap().Find(QString::fromLatin1(m.domain->className())))
            factory->RegisterClasses(m.domain, m.mapper);
    }
}

TDMObject *SysMapper(TDMSession *session, TPDClass domainClass, const QMetaObject *mapperClass)
{
    TDMObject *mapper = GetDMObject(session, domainClass, false);
    // Accepts the expected class and its descendants. The static casts in the Of methods rely on
    // this check, which turns a wrongly bound mapper into a clear error.
    if (!mapper->metaObject()->inherits(mapperClass))
        throw EFWError(QString::fromLatin1(domainClass->className())
            + QStringLiteral(": the mapper ")
            + QString::fromLatin1(mapper->metaObject()->className()) + QStringLiteral(" is not a ")
            + QString::fromLatin1(mapperClass->className()));
    return mapper;
}

TPDList *FillSysList(
    TPDList *list, const QMetaObject *mapperClass, const std::function<void(TDMObject *)> &open)
{
    // The list belongs to this function until it returns. On any exception it is deleted and the
    // exception passed on, so the caller must not touch or delete it then.
    try {
        TDMObject *mapper = SysMapper(list->Session(), list->PDClass(), mapperClass);
        // The callback has to leave its rows open on this mapper, because Fill reads from the same
        // one next.
        open(mapper);
        list->Fill(list->PDClass(), mapper);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}
