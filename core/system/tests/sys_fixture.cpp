// A Firebird database with the system domain classes and their named texts.
#include "sys_fixture.h"

#include <core/model/dmsession.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/model/zelmar_bin.h>

#include <QDirIterator>
#include <QFile>

namespace zelmar::testing {

// Prepares the state that the system tests share: the base fixture comes first, then the classes,
// the main session, a cheap password hash and the named texts. The makers build on one another
// through ids, so a record has to be saved before the next one can refer to it: users and groups
// feed memberships and rights, a node feeds its rights, and those feed the additional rights.
void LoadCoreNamedTexts()
{
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
}

void SysDbTest::SetUp()
{
    DbTest::SetUp();
    RegisterSysClasses();
    SetMainSession(session);
    // A setting shared by the whole process, so TearDown has to put the default count back for the
    // tests that follow.
    PasswordHashIterations() = 1000;
    SetBundleMode(true);
    LoadCoreNamedTexts();
}

void SysDbTest::TearDown()
{
    FreeSysState();
    // Cleared before the base teardown, so that the global pointer does not outlast the fixture's
    // use of the session.
    SetMainSession(nullptr);
    PasswordHashIterations() = DefaultPasswordHashIterations;
    DbTest::TearDown();
}

TpdUserGroup *SysDbTest::addUser(const QString &name, const QString &password)
{
    auto *user = new TpdUserGroup(session);
    user->SetName(name);
    user->SetGType(QLatin1String(TpdUserGroup::TypeUser));
    // Only a null password leaves the field unset; an empty one that is not null is still encoded.
    // The name is part of the encoded text: "ann" with "x" gives "ann x".
    if (!password.isNull())
        user->SetPassword(EncodePassword(name + QLatin1Char(' ') + password));
    user->Save();
    return user;
}

TpdUserGroup *SysDbTest::addGroup(const QString &name)
{
    auto *group = new TpdUserGroup(session);
    group->SetName(name);
    group->SetGType(QLatin1String(TpdUserGroup::TypeGroup));
    group->Save();
    return group;
}

void SysDbTest::addMembership(TpdUserGroup *group, TpdUserGroup *member)
{
    auto *m = new TpdUserGroupMember(session);
    m->SetGroupID(group->GetID());
    m->SetMemberID(member->GetID());
    m->Save();
}

TpdTree *SysDbTest::addNode(TObjectID parentId, const QString &name, double order, int num)
{
    auto *node = new TpdTree(session);
    node->SetParentID(parentId);
    node->SetName(name);
    node->SetOrder(order);
    node->SetNum(num);
    node->Save();
    return node;
}

TpdTreeRights *SysDbTest::addRights(TpdTree *node, TpdUserGroup *holder, const QString &enabled,
    const QString &admin, const QString &onlyOwn)
{
    auto *r = new TpdTreeRights(session);
    r->SetTreeId(node->GetID());
    r->SetGroupId(holder->GetID());
    r->SetEnabled(enabled);
    r->SetTreeAdmin(admin);
    r->SetOnlyOwn(onlyOwn);
    r->Save();
    return r;
}

TpdTreeRightsAdd *SysDbTest::addRightsAdd(
    TpdTreeRights *rights, TpdUserGroup *holder, const QString &canRead, const QString &canWrite)
{
    auto *a = new TpdTreeRightsAdd(session);
    a->SetParentId(rights->GetID());
    a->SetGroupId(holder->GetID());
    a->SetCanRead(canRead);
    a->SetCanWrite(canWrite);
    a->Save();
    return a;
}

} // namespace zelmar::testing
