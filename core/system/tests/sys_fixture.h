// A Firebird database with the system domain classes registered, their named texts loaded and
// small makers of users, groups, nodes and rights.
#pragma once

#include <core/sql/tests/db_fixture.h>

#include <core/base/fw_types.h>

class TpdTree;
class TpdTreeRights;
class TpdTreeRightsAdd;
class TpdUserGroup;

namespace zelmar::testing {

// Puts every named text under core/system/texts of the sources into the program's bundle.
void LoadCoreNamedTexts();

class SysDbTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Each maker saves what it makes (owned by the session) and leaves committing to the test.
    TpdUserGroup *addUser(const QString &name, const QString &password = QString());
    TpdUserGroup *addGroup(const QString &name);
    void addMembership(TpdUserGroup *group, TpdUserGroup *member);
    TpdTree *addNode(TObjectID parentId, const QString &name, double order = 0, int num = 0);
    TpdTreeRights *addRights(TpdTree *node, TpdUserGroup *holder, const QString &enabled,
        const QString &admin = QStringLiteral("0"), const QString &onlyOwn = QStringLiteral("0"));
    TpdTreeRightsAdd *addRightsAdd(TpdTreeRights *rights, TpdUserGroup *holder,
        const QString &canRead, const QString &canWrite);
    static TObjectID rootId() { return TObjectID::fromInt(-1); }
};

} // namespace zelmar::testing
