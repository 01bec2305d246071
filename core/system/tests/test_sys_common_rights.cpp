// The rights checks, the owner filters and the navigation-tree lookups on Firebird.
#include "common_fixture.h"

#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>

using zelmar::testing::CommonDbTest;

namespace {

// Gives every test one node, number 5, under the root. The tests of access first store users and
// rights and then log in, because the checks work on what the login has loaded; rights added later
// need another login.
class CommonRightsTest : public CommonDbTest
{
protected:
    void SetUp() override
    {
        CommonDbTest::SetUp();
        node = addNode(rootId(), QStringLiteral("Продажи"), 0, 5);
    }
    // Logs the user in: his rights and every additional right.
    void login(TpdUserGroup *user)
    {
        // The active user is set before the two loads, so that they run for the user being logged
        // in and not for the previous one.
        ActiveUser() = user;
        LoadUserDirectories(session);
        LoadUserRights(session);
    }
    // The user may open the node and read the records of the owners.
    void grantRead(TpdUserGroup *user, const QList<TpdUserGroup *> &owners,
        const QString &onlyOwn = QStringLiteral("0"))
    {
        // One rights row opens the node for the user, and each owner then gets an additional row
        // under it that allows reading but not the second right. With onlyOwn at "1" those
        // additional rows are still stored, which lets a test check which of the two wins.
        TpdTreeRights *rights
            = addRights(node, user, QStringLiteral("1"), QStringLiteral("0"), onlyOwn);
        for (TpdUserGroup *owner : owners)
            addRightsAdd(rights, owner, QStringLiteral("1"), QStringLiteral("0"));
    }
    TpdTree *node = nullptr;
};

} // namespace

TEST_F(CommonRightsTest, OwnerFilterListsTheGrantedOwnersAndTheUser)
{
    TpdUserGroup *b = addUser(QStringLiteral("B"));
    TpdUserGroup *a = addUser(QStringLiteral("A"));
    TpdUserGroup *c = addUser(QStringLiteral("C"));
    // The owners are granted as B, then A, and the user C is not granted at all. The filter still
    // gives A, B, C: the names come sorted and the user's own is always among them.
    grantRead(c, {b, a});
    login(c);
    EXPECT_EQ(OwnerFilter(node), QStringLiteral("owner in ('A','B','C')"));
}

TEST_F(CommonRightsTest, OwnerFilterQuotesEveryNameOnItsOwn)
{
    TpdUserGroup *ivan = addUser(QStringLiteral("Ivan P"));
    TpdUserGroup *oneil = addUser(QStringLiteral("O'Neil"));
    TpdUserGroup *comma = addUser(QStringLiteral("Smith, J"));
    TpdUserGroup *c = addUser(QStringLiteral("C"));
    grantRead(c, {ivan, oneil, comma});
    login(c);
    // Each name is quoted separately, so the comma in "Smith, J" does not split it and the
    // apostrophe in O'Neil is doubled as SQL requires. Joining the names first and quoting
    // afterwards would break both.
    EXPECT_EQ(OwnerFilter(node), QStringLiteral("owner in ('C','Ivan P','O''Neil','Smith, J')"));
}

TEST_F(CommonRightsTest, EveryOwnerAndOnlyOwnRecords)
{
    // A grant for the group EVERYONE lifts the restriction by owner: the filter becomes a
    // condition that is true for each row, which can still be joined to others with "and".
    TpdUserGroup *everyone = addGroup(QStringLiteral("EVERYONE"));
    TpdUserGroup *c = addUser(QStringLiteral("C"));
    grantRead(c, {everyone});
    login(c);
    EXPECT_EQ(OwnerFilter(node), QStringLiteral("0=0"));

    TpdUserGroup *oneil = addUser(QStringLiteral("O'Neil"));
    TpdUserGroup *a = addUser(QStringLiteral("A"));
    // The only-own flag is stronger than the grants. Although EVERYONE and A are both allowed, the
    // filter names just the user himself.
    grantRead(oneil, {everyone, a}, QStringLiteral("1"));
    login(oneil);
    EXPECT_EQ(OwnerFilter(node), QStringLiteral("owner in ('O''Neil')"));
}

TEST_F(CommonRightsTest, GroupOwnersFilterWalksUpTheGroups)
{
    TpdUserGroup *user = addUser(QStringLiteral("U"));
    TpdUserGroup *desk = addGroup(QStringLiteral("Касса 1"));
    TpdUserGroup *office = addGroup(QStringLiteral("O'Office"));
    // The group comes first and the member second: the user is in the desk and the desk is in the
    // office, so the office is reached only through the desk.
    addMembership(desk, user);
    addMembership(office, desk);
    // The chain names keep their duplicates: the office comes once above the user and once above
    // the desk.
    EXPECT_EQ(
        GroupOwnersFilter(user), QStringLiteral(" in ('U','Касса 1','O''Office','O''Office')"));
    // The text starts with " in", so the caller puts the field name before it. Without a user
    // there is no condition at all, and a caller has to handle the empty text.
    EXPECT_EQ(GroupOwnersFilter(nullptr), QString());
}

TEST_F(CommonRightsTest, ChecksOfRecordsAndNodes)
{
    TpdUserGroup *c = addUser(QStringLiteral("C"));
    TpdUserGroup *a = addUser(QStringLiteral("A"));
    TpdUserGroup *b = addUser(QStringLiteral("B"));
    TpdTreeRights *rights = addRights(node, c, QStringLiteral("1"));
    addRightsAdd(rights, a, QStringLiteral("1"), QStringLiteral("1"));
    TpdTree *closed = addNode(rootId(), QStringLiteral("Закрытый"), 1, 6);
    addRights(closed, c, QStringLiteral("0"));
    login(c);
    // An empty owner passes even on a node closed to the user and without a node. The user's own
    // records pass there too, and the name is compared without regard to case: "c" matches C.
    EXPECT_TRUE(CanAccessOwnerRecords(closed, QString()));
    EXPECT_TRUE(CanAccessOwnerRecords(nullptr, QString()));
    EXPECT_TRUE(CanAccessOwnerRecords(closed, QStringLiteral("c")));
    EXPECT_TRUE(CanAccessOwnerRecords(node, QStringLiteral("A")));
    // B is a real user but has no additional row under these rights, so opening the node is not
    // enough to reach his records.
    EXPECT_FALSE(CanAccessOwnerRecords(node, QStringLiteral("B")));
    EXPECT_TRUE(IsTreeNodeEnabled(node));
    EXPECT_FALSE(IsTreeNodeEnabled(closed));
    EXPECT_FALSE(HasOwnRecordsRight(node));
    Q_UNUSED(b);
}

TEST_F(CommonRightsTest, AMemberOfAdministratorsThroughAnotherGroupMayDoAll)
{
    TpdUserGroup *admins = addGroup(QStringLiteral("ADMINISTRATORS"));
    TpdUserGroup *seniors = addGroup(QStringLiteral("Старшие"));
    TpdUserGroup *boss = addUser(QStringLiteral("BOSS"));
    // The membership is indirect, administrators to seniors to the user, so a check of his direct
    // groups alone would miss it.
    addMembership(admins, seniors);
    addMembership(seniors, boss);
    TpdTree *closed = addNode(rootId(), QStringLiteral("Закрытый"), 1, 6);
    // The node is expressly closed to the user, which shows that administrators pass the node
    // checks in spite of the stored right.
    addRights(closed, boss, QStringLiteral("0"));
    login(boss);
    EXPECT_TRUE(IsTreeNodeEnabled(closed));
    EXPECT_TRUE(HasOwnRecordsRight(closed));
    // Records of others follow the rights even for administrators.
    EXPECT_FALSE(CanAccessOwnerRecords(closed, QStringLiteral("SOMEONE")));
}

TEST_F(CommonRightsTest, FindTreeNodeByNumberAndFilterName)
{
    TpdTree *a = addNode(node->GetID(), QStringLiteral("A"), 1, 10);
    a->SetFilterName(QStringLiteral("x"));
    a->Save();
    TpdTree *b = addNode(node->GetID(), QStringLiteral("B"), 2, 20);
    TpdTree *a1 = addNode(a->GetID(), QStringLiteral("A1"), 1, 30);
    a1->SetFilterName(QStringLiteral("f1"));
    a1->Save();
    TpdTree *b1 = addNode(b->GetID(), QStringLiteral("B1"), 1, 30);
    b1->SetFilterName(QStringLiteral("f2"));
    b1->Save();
    session->Commit();
    // The search by number starts from this node, so the tree in view is number 5 with the
    // children A (10) and B (20), each with one child numbered 30.
    TreeRoot() = node;

    const auto name
        = [](TpdTree *found) { return found ? found->Name() : QStringLiteral("<none>"); };
    // The search goes child by child and returns at once only when the filter agrees or is empty.
    // Otherwise the next child's result replaces the one held: for 30 with "zz", A1 (f1) gives way
    // to B1 (f2), and B1 is returned as the last. For 10 with "nomatch", A is held first, then B's
    // branch finds nothing and the result is null.
    const struct
    {
        int num;
        const char *filter;
        const char *found;
    } cases[] = {
        {30, "", "A1"}, // the first match in list order
        {30, "f2", "B1"}, // a match whose filter differs is passed over
        {30, "zz", "B1"}, // none agrees: what the last child's search gave
        {10, "nomatch", "<none>"}, // the first child matched, the last one found nothing
        {5, "other", "Продажи"}, // the start node's number: its filter is not looked at
        {99, "", "<none>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            name(FindTreeNodeByNum(c.num, QString::fromUtf8(c.filter))), QString::fromUtf8(c.found))
            << c.num << " " << c.filter;
    EXPECT_EQ(GetTreeRoot(), node);
    // A null start node is allowed and finds nothing.
    EXPECT_EQ(FindTreeNode(nullptr, 5, QString()), nullptr);
}
