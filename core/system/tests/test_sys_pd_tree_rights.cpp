// Rights on tree nodes on Firebird: the walk up, owners, the union per database kind, and the
// time of the rights walk over a tree of the size of a real installation.
#include "sys_fixture.h"

#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_dm_sql_tree_rights.h>
#include <core/system/sys_pd_common.h>

#include <QElapsedTimer>

#include <iostream>
#include <memory>

using zelmar::testing::SysDbTest;

namespace {

// Checks who may see, administer and write on tree nodes. Rights are stored per node and group,
// with dependent rows that name whose records may be read or written there. A test first writes
// nodes, groups and rights, then calls login, which loads the rights with foreign rows disabled
// and loads the tree; rows written later are not seen until a reload. A node that has rows is
// decided by them, and one without asks its parent. The last test measures that walk on about two
// thousand nodes and requires it to run without SQL.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A user U in group UG, a foreign group OG, and the two directories the shell loads.
class RightsTest : public SysDbTest
{
protected:
    void SetUp() override
    {
        // U joins UG alone. OG and EVERYONE stay without U, so their rows count as foreign in the
        // tests.
        SysDbTest::SetUp();
        user = addUser(QStringLiteral("U"));
        userGroup = addGroup(QStringLiteral("UG"));
        otherGroup = addGroup(QStringLiteral("OG"));
        everyone = addGroup(QStringLiteral("EVERYONE"));
        addMembership(userGroup, user);
    }
    // Logs U in: the rights and directories as the shell loads them.
    void login()
    {
        // The order matters: the rows are committed, then the active user is set, and after that
        // come the loaders, which are given just the session.
        session->Commit();
        auto *active = new TpdUserGroup(session);
        active->Load(user->GetID());
        ActiveUser() = active;
        LoadUserDirectories(session);
        LoadUserRights(session);
        LoadTreeRoot(session);
    }
    // Maps an object made by addNode to its counterpart in the loaded tree, so login must have
    // run. The rights functions can then climb through loaded parents.
    TpdTree *node(TpdTree *created) { return FindTreeNodeById(TreeRoot(), created->GetID()); }

    TpdUserGroup *user = nullptr;
    TpdUserGroup *userGroup = nullptr;
    TpdUserGroup *otherGroup = nullptr;
    TpdUserGroup *everyone = nullptr;
};

} // namespace

TEST_F(RightsTest, ANodeWithRowsIsDecidedThereAndOneWithoutByItsParent)
{
    TpdTree *p = addNode(rootId(), QStringLiteral("P"));
    TpdTree *n = addNode(p->GetID(), QStringLiteral("N"));
    TpdTree *m = addNode(p->GetID(), QStringLiteral("M"));
    TpdTree *direct = addNode(rootId(), QStringLiteral("DIRECT"));
    TpdTree *bare = addNode(rootId(), QStringLiteral("BARE"));
    // P lets UG in with the administrator flag, and its dependent row opens the records of OG's
    // members for reading.
    TpdTreeRights *pRow = addRights(p, userGroup, QStringLiteral("1"), QStringLiteral("1"));
    addRightsAdd(pRow, otherGroup, QStringLiteral("1"), QStringLiteral("0"));
    // OG needs a member, as owners are reported by user name and not by group name.
    TpdUserGroup *reader = addUser(QStringLiteral("READER"));
    addMembership(otherGroup, reader);
    // This row is the point of the test: it gives N a row of its own and so stops N from
    // inheriting, yet it is of no use to U.
    addRights(n, otherGroup, QStringLiteral("1"), QStringLiteral("1"));
    addRights(direct, user, QStringLiteral("1"));
    login();

    EXPECT_TRUE(IsNodeEnabled(UserTreeRights(), node(p)));
    EXPECT_FALSE(IsNodeEnabled(UserTreeRights(), node(n))); // a row for another group only
    EXPECT_TRUE(IsNodeEnabled(UserTreeRights(), node(m))); // no rows: the parent decides
    EXPECT_TRUE(IsNodeEnabled(UserTreeRights(), node(direct)));
    // No row on the node or above it means no access.
    EXPECT_FALSE(IsNodeEnabled(UserTreeRights(), node(bare)));
    EXPECT_FALSE(IsNodeEnabled(UserTreeRights(), nullptr));
    // The administrator flag is inherited in the same way as access, here from P.
    EXPECT_TRUE(IsNodeAdmin(UserTreeRights(), node(m)));
    // N's row does carry the flag, but it belongs to OG, and a foreign row grants nothing.
    EXPECT_FALSE(IsNodeAdmin(UserTreeRights(), node(n)));
    EXPECT_FALSE(IsNodeAdmin(UserTreeRights(), node(direct)));
    EXPECT_TRUE(IsTreeAdmin(node(m)));
    EXPECT_FALSE(IsTreeAdmin(nullptr));
    // The owners of N come from P: N's only row is disabled for this user.
    EXPECT_EQ(ReadOwnersText(UserTreeRights(), node(n)), QStringLiteral("READER\n"));
    EXPECT_EQ(ReadOwnersText(UserTreeRights(), node(bare)), QString());
    EXPECT_EQ(ReadOwnersText(UserTreeRights(), nullptr), QString());

    // A node outside the loaded tree walks up through its stored parent.
    auto *loose = new TpdTree(session);
    // Loaded by itself, this copy of M is not linked into the tree. M has no rows, so the answer
    // must come from P.
    loose->Load(m->GetID());
    EXPECT_TRUE(IsNodeEnabled(UserTreeRights(), loose));
}

TEST_F(RightsTest, OpenForUserGivesEveryRowWithForeignRowsDisabled)
{
    TpdTree *a = addNode(rootId(), QStringLiteral("A"));
    addRights(a, userGroup, QStringLiteral("1"));
    // The three flags are enabled, administrator and only own records.
    addRights(a, user, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    addRights(a, otherGroup, QStringLiteral("1"), QStringLiteral("1"));
    addRights(a, everyone, QStringLiteral("1"));
    login();
    TpdTreeRightsList *rights = UserTreeRights();
    ASSERT_EQ(rights->Count(), 4);
    for (int i = 0; i < rights->Count(); ++i) {
        TpdTreeRights *row = rights->ItemAt(i);
        // EVERYONE is not among them: U is no member of it here, so its row arrives disabled too.
        const bool mine = row->GroupId() == user->GetID() || row->GroupId() == userGroup->GetID();
        EXPECT_EQ(row->Enabled(), mine ? QStringLiteral("1") : QStringLiteral("0"));
        // The administrator flag keeps its stored value even on a disabled row, as OG's row shows.
        // Code that reads it must therefore look at Enabled as well.
        EXPECT_EQ(row->TreeAdmin(),
            row->GroupId() == userGroup->GetID() || row->GroupId() == everyone->GetID()
                ? QStringLiteral("0")
                : QStringLiteral("1"));
    }
    std::unique_ptr<TpdTreeRightsList> onNode(TpdTreeRightsList::CreateForNode(session, node(a)));
    EXPECT_EQ(onNode->Count(), 4);
}

TEST_F(RightsTest, TheUnionTextPerDatabaseKind)
{
    const QList<TObjectID> groups {TObjectID::fromInt(7), TObjectID::fromInt(9)};
    // The first half takes the rows of the user and the user's groups as stored, the second half
    // the remaining ones with enabled replaced by 0. The conditions exclude each other, so a row
    // cannot turn up twice with different flags.
    const QString ib = TSQLpdTreeRights::ForUserSQL(true, TObjectID::fromInt(5), groups);
    EXPECT_EQ(ib,
        QStringLiteral(
            "select id, fadmin, tree_id, group_id, enabled, only_own from tree_rights  where "
            "group_id=5 or group_id=7 or group_id=9 union select id, fadmin, tree_id, group_id, "
            "cast(0 as varchar(1)), only_own from tree_rights  where not (group_id=5 or "
            "group_id=7 or group_id=9 )"));
    // On this kind the constant is cast to varchar(1), in line with the text column of the first
    // half.
    EXPECT_TRUE(ib.contains(QLatin1String(" union select id, fadmin, tree_id, group_id, cast(0 as "
                                          "varchar(1)), only_own from tree_rights ")));
    const QString ora = TSQLpdTreeRights::ForUserSQL(false, TObjectID::fromInt(5), groups);
    EXPECT_TRUE(ora.contains(QLatin1String(
        " union select id, fadmin, tree_id, group_id, '0', only_own from tree_rights ")));
    EXPECT_FALSE(ora.contains(QLatin1String("cast(")));
}

TEST_F(RightsTest, OwnersEveryoneAndOnlyOwn)
{
    TpdTree *open = addNode(rootId(), QStringLiteral("OPEN"));
    TpdTree *own = addNode(rootId(), QStringLiteral("OWN"));
    TpdTree *groups = addNode(rootId(), QStringLiteral("GROUPS"));
    // The last flag of a dependent row is the right to write. Here it is 0, so everyone's records
    // can be read on OPEN but not changed.
    addRightsAdd(addRights(open, userGroup, QStringLiteral("1")), everyone, QStringLiteral("1"),
        QStringLiteral("0"));
    TpdTreeRights *ownRow = addRights(own, userGroup, QStringLiteral("1"));
    addRightsAdd(ownRow, everyone, QStringLiteral("1"), QStringLiteral("1"));
    // This row limits U to own records. It wins over the EVERYONE row when owners are read, hence
    // the "&" below.
    addRights(own, user, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"));
    // G holds A and the group H, which holds B; H also holds G, which must not loop.
    TpdUserGroup *g = addGroup(QStringLiteral("G"));
    TpdUserGroup *h = addGroup(QStringLiteral("H"));
    TpdUserGroup *a = addUser(QStringLiteral("A"));
    TpdUserGroup *b = addUser(QStringLiteral("B"));
    addMembership(h, b);
    addMembership(g, h);
    addMembership(g, a);
    addMembership(h, g);
    TpdTreeRights *groupRow = addRights(groups, userGroup, QStringLiteral("1"));
    addRightsAdd(groupRow, g, QStringLiteral("1"), QStringLiteral("1"));
    // B is reached twice, directly and through H in G, and must still be listed once. This direct
    // row gives no write right; the one for G does.
    addRightsAdd(groupRow, b, QStringLiteral("1"), QStringLiteral("0"));
    login();

    // The text is split into lines, so a closing line break does not count.
    EXPECT_EQ(
        lines(ReadOwnersText(UserTreeRights(), node(open))), QStringList {QStringLiteral("%")});
    EXPECT_EQ(ReadOwnersText(UserTreeRights(), node(own)), QStringLiteral("&"));
    EXPECT_EQ(ReadOwnersText(UserTreeRights(), node(groups)), QStringLiteral("A\nB\n"));
    QStringList collected;
    AddMemberNames(collected, g);
    // Sorted because the order in which members are collected is not what is being checked. The
    // names are those of users; G and H themselves do not appear.
    collected.sort();
    EXPECT_EQ(collected, (QStringList {QStringLiteral("A"), QStringLiteral("B")}));

    // Without a node there is nothing to restrict, so writing is allowed.
    EXPECT_TRUE(CanWriteOwnerRecords(UserTreeRights(), nullptr, QStringLiteral("anyone")));
    EXPECT_TRUE(CanWriteOwnerRecords(UserTreeRights(), node(groups), QStringLiteral("A")));
    EXPECT_TRUE(CanWriteOwnerRecords(
        UserTreeRights(), node(groups), QStringLiteral("B"))); // through H in G
    // U may use the node but is not among the owners named there, and being the active user does
    // not help.
    EXPECT_FALSE(CanWriteOwnerRecords(UserTreeRights(), node(groups), QStringLiteral("U")));
    EXPECT_FALSE(CanWriteOwnerRecords(UserTreeRights(), node(groups), QStringLiteral("nobody")));
    EXPECT_TRUE(CanWriteOwnerRecords(
        UserTreeRights(), node(own), QStringLiteral("nobody"))); // EVERYONE writes
    // Reading everyone's records does not include writing them.
    EXPECT_FALSE(CanWriteOwnerRecords(UserTreeRights(), node(open), QStringLiteral("A")));
}

TEST_F(RightsTest, DescendantRightsGoAndTheNodesOwnStay)
{
    TpdTree *top = addNode(rootId(), QStringLiteral("TOP"));
    TpdTree *child = addNode(top->GetID(), QStringLiteral("CHILD"));
    TpdTree *grandchild = addNode(child->GetID(), QStringLiteral("GRANDCHILD"));
    addRights(top, userGroup, QStringLiteral("1"));
    addRightsAdd(addRights(child, otherGroup, QStringLiteral("1")), everyone, QStringLiteral("1"),
        QStringLiteral("1"));
    addRights(grandchild, otherGroup, QStringLiteral("1"));
    login();
    // Denied at first, since the node's own row is for OG and hides the row on TOP.
    EXPECT_FALSE(IsNodeEnabled(UserTreeRights(), node(grandchild)));

    node(top)->DeleteDescendantRights();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tree_rights")).toInt(), 1);
    // The dependent row of CHILD has to go together with the rights row it belongs to.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tree_rights_add")).toInt(), 0);
    // The rights in memory still hold the deleted rows. After the reload GRANDCHILD has none and
    // climbs through CHILD to TOP, where UG is let in.
    LoadUserRights(session);
    EXPECT_TRUE(IsNodeEnabled(UserTreeRights(), node(grandchild)));
}

TEST_F(RightsTest, TheRightsWalkOverTwoThousandNodes)
{
    // 20 sections of 10 folders of 9 lists; 50 groups, the user in 3 of them; 5,000 rows.
    const int sections = 20, folders = 10, leaves = 9, groupCount = 50, rightsRows = 5000;
    session->BeforeExecute();
    // The bulk rows are inserted by one plain query on the session's connection, without creating
    // an object for each.
    TSDQuery insert(session->MainConnectionName());
    QList<qint64> nodeIds;
    qint64 next = 50000000; // far above the ids the generator hands out here
    const auto addTreeRow = [&](qint64 parent, const QString &name) {
        insert.SetSQL(QStringLiteral(
            "insert into tree (tree_id, parent_id, name, forder) values (:ID, :P, :N, 0)"));
        insert.SetParamValue(QStringLiteral("ID"), next);
        insert.SetParamValue(QStringLiteral("P"), parent);
        insert.SetParamValue(QStringLiteral("N"), name);
        insert.ExecSQL();
        nodeIds << next;
        // The one counter also serves the groups, memberships and rights below, so no id repeats
        // among the rows made here.
        return next++;
    };
    for (int s = 0; s < sections; ++s) {
        // Ids are gathered in the order section, folder, its leaves: 20 + 200 + 1800 = 2020 nodes,
        // plus the root that is already there.
        const qint64 section = addTreeRow(-1, QStringLiteral("S%1").arg(s));
        for (int f = 0; f < folders; ++f) {
            const qint64 folder = addTreeRow(section, QStringLiteral("F%1").arg(f));
            for (int l = 0; l < leaves; ++l)
                addTreeRow(folder, QStringLiteral("L%1").arg(l));
        }
    }
    QList<qint64> groupIds;
    for (int g = 0; g < groupCount; ++g) {
        insert.SetSQL(QStringLiteral(
            "insert into user_groups (group_id, name, ftype) values (:ID, :N, '1')"));
        insert.SetParamValue(QStringLiteral("ID"), next);
        insert.SetParamValue(QStringLiteral("N"), QStringLiteral("GROUP%1").arg(g));
        insert.ExecSQL();
        groupIds << next++;
    }
    // These are positions in groupIds, not ids.
    for (int g : {3, 17, 41}) {
        insert.SetSQL(QStringLiteral(
            "insert into user_group_members (id, group_id, member_id) values (:ID, :G, :M)"));
        insert.SetParamValue(QStringLiteral("ID"), next++);
        insert.SetParamValue(QStringLiteral("G"), groupIds.at(g));
        insert.SetParamValue(QStringLiteral("M"), user->GetID().toInt());
        insert.ExecSQL();
    }
    // The text is set once and just the values change in the loop. The administrator flag is fixed
    // at 0, which the check for zero administrators relies on.
    insert.SetSQL(
        QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                       "values (:ID, :G, :T, :E, '0', '0')"));
    // Every third node carries no row and inherits from its parent.
    QList<qint64> carriers;
    // Of the 2020 positions 673 leave remainder 2, so 1347 nodes carry rows.
    for (int i = 0; i < nodeIds.size(); ++i) {
        if (i % 3 != 2)
            carriers << nodeIds.at(i);
    }
    for (int k = 0; k < rightsRows; ++k) {
        insert.SetParamValue(QStringLiteral("ID"), next++);
        // The groups take turns, so each of the 50 gets 100 rows.
        insert.SetParamValue(QStringLiteral("G"), groupIds.at(k % groupCount));
        // The step spreads the rows: k = 0, 1, 2 land on carriers 0, 1184 and 1021. As 7919 and
        // 1347 share no factor, every carrier is hit before one repeats, and 5000 rows give each
        // at least three.
        insert.SetParamValue(
            QStringLiteral("T"), carriers.at(int((qint64(k) * 7919) % carriers.size())));
        // Every fifth row is disabled. As groups repeat every 50 rows, these fall on groups 0, 5,
        // 10 and so on. Groups 3, 17 and 41 get enabled rows only, so U is refused by foreign or
        // absent rows, not by disabled rows of U's own groups.
        insert.SetParamValue(
            QStringLiteral("E"), k % 5 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
        insert.ExecSQL();
    }
    insert.Close();

    QElapsedTimer timer;
    timer.start();
    login();
    // Brings in the whole tree at once, so that neither the collection of nodes nor the timed walk
    // has to fetch children.
    TreeRoot()->LoadSubtree();
    const qint64 loadMs = timer.elapsed();
    ASSERT_EQ(UserTreeRights()->Count(), rightsRows);

    QList<TpdTree *> all;
    // A list used as a stack replaces recursion. The nodes are collected before the clock starts,
    // so the traversal is not part of the measured time.
    QList<TpdTree *> pending {TreeRoot()};
    while (!pending.isEmpty()) {
        TpdTree *n = pending.takeLast();
        all << n;
        for (int i = 0; i < n->Children()->Count(); ++i)
            pending << n->Children()->ItemAt(i);
    }
    // 1800 leaves + 200 folders + 20 sections + the root = 2021.
    ASSERT_EQ(all.size(), sections * folders * leaves + sections * folders + sections + 1);

    int statements = 0;
    TSQLMonitorListener counter([&statements](QObject *, const QString &, const QString &,
                                    const TSQLParams *, TPDObject *) { ++statements; });
    // Restarted so that loading and collecting are left out of the walk time.
    timer.restart();
    int enabled = 0;
    int admin = 0;
    for (TpdTree *n : std::as_const(all)) {
        enabled += IsNodeEnabled(UserTreeRights(), n) ? 1 : 0;
        admin += IsNodeAdmin(UserTreeRights(), n) ? 1 : 0;
    }
    // Taken before the listener is stopped, so that stopping it is not measured.
    const qint64 walkUs = timer.nsecsElapsed() / 1000;
    counter.Stop();

    EXPECT_EQ(statements, 0); // the walk answers from memory
    EXPECT_GT(enabled, 0);
    // Together with the check above this shows that both answers occur; a walk that gave one
    // answer for all nodes would fail.
    EXPECT_LT(enabled, all.size());
    EXPECT_EQ(admin, 0);
    // The times are printed and recorded but not compared with a limit, so a slow machine does not
    // fail the test.
    std::cout << "[ rights walk ] " << all.size() << " nodes, " << rightsRows
              << " rights rows: walk " << walkUs / 1000.0
              << " ms (IsNodeEnabled and IsNodeAdmin for every node); loading the user's rights "
              << "and the whole tree " << loadMs << " ms; " << enabled << " nodes enabled"
              << std::endl;
    RecordProperty("rights_walk_us", int(walkUs));
}
