// The logged-in user, the program-wide directories the shell fills at login, the role checks,
// and the registration of the system domain classes.
#pragma once

#include "sys_pd_tree.h"
#include "sys_pd_tree_rights.h"
#include "sys_pd_tree_rights_add.h"
#include "sys_pd_user_group.h"
#include "sys_pd_user_group_member.h"

#include <QPointer>

#include <functional>

class TDMObject;
class TDMSession;

// Program-wide state, empty until the shell sets it. Each becomes empty by itself when its
// object is freed (with its session, for instance).
QPointer<TpdUserGroup> &ActiveUser();
// The name of ActiveUser, empty before login.
inline QString ActiveUserName()
{
    return ActiveUser() ? ActiveUser()->Name() : QString();
}
// Whether a stored yes/no flag of the rights tables ("1" or "0") is set.
inline bool IsRightFlagSet(const QString &flag)
{
    return flag == QLatin1String("1");
}
// Every row of user_groups and of user_group_members.
QPointer<TpdUserGroupList> &AllUserGroups();
QPointer<TpdUserGroupMemberList> &AllMemberships();
// The root of the navigation tree (id -1).
QPointer<TpdTree> &TreeRoot();
// The rights of ActiveUser (CreateForUser) and every additional right.
QPointer<TpdTreeRightsList> &UserTreeRights();
QPointer<TpdTreeRightsAddList> &AllTreeRightsAdd();

// What the shell does at login and whenever it rebuilds the navigation tree; each frees
// what it replaces. The directories of users and memberships:
void LoadUserDirectories(TDMSession *session);
// The root node with id -1 (left empty when the database has no root row):
void LoadTreeRoot(TDMSession *session);
// The rights of ActiveUser and every additional right:
void LoadUserRights(TDMSession *session);
// Frees all of the state above (another user logs in, the program ends).
void FreeSysState();

// Role checks on the direct groups of ActiveUser (nested groups do not count); false before
// login.
bool IsAdministrator();
bool IsAccountant();
bool IsFRAdministrator();
bool IsFRPowerUser();
// Whether ActiveUser administers the node by his rights (no special rule for administrators).
bool IsTreeAdmin(TpdTree *node);

// Registers the system domain classes with their captions and binds their mappers in the SQL
// mapper factory; a second call registers nothing twice.
void RegisterSysClasses();

// The mapper of a domain class in a session, which must be of the given mapper class.
TDMObject *SysMapper(TDMSession *session, TPDClass domainClass, const QMetaObject *mapperClass);
// Fills a new list of its item class from the rows that open leaves open on the class's mapper
// (of the given mapper class); the list goes again when that fails.
TPDList *FillSysList(
    TPDList *list, const QMetaObject *mapperClass, const std::function<void(TDMObject *)> &open);
