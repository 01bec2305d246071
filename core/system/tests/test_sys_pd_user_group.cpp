// Users and groups on Firebird: nesting, cycles, role checks, soft delete, memberships, login.
#include "sys_fixture.h"

#include <core/sql/sql_params.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>

#include <ctime>
#include <iostream>
#include <limits>
#include <memory>

using zelmar::testing::SysDbTest;

namespace {

// The processor time this thread has used.
qint64 threadNanoseconds()
{
    timespec t {};
    // This clock stands still while the thread waits or sleeps, so a measured stretch leaves out
    // time spent waiting for the database or for a free core.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

namespace {

// Keeps the list's order and its duplicates, so a comparison with the result also checks in what
// order and how often a row was reached.
QStringList names(TpdUserGroupList *list)
{
    QStringList out;
    for (int i = 0; i < list->Count(); ++i)
        out << list->ItemAt(i)->Name();
    return out;
}

class UserGroupTest : public SysDbTest
{
protected:
    // A fresh copy of a stored row, so that nothing read before is reused.
    TpdUserGroup *reload(TpdUserGroup *row)
    {
        auto *fresh = new TpdUserGroup(session);
        fresh->Load(row->GetID());
        return fresh;
    }
};

} // namespace

TEST_F(UserGroupTest, NestedGroupsAreReachedAndCopied)
{
    TpdUserGroup *a = addGroup(QStringLiteral("A"));
    TpdUserGroup *b = addGroup(QStringLiteral("B"));
    TpdUserGroup *other = addGroup(QStringLiteral("OTHER"));
    TpdUserGroup *user = addUser(QStringLiteral("IVANOV"));
    // The group comes first and the member second: IVANOV is in B and B is in A, which gives the
    // chain IVANOV, B, A.
    addMembership(b, user);
    addMembership(a, b);

    TpdUserGroup *u = reload(user);
    EXPECT_EQ(names(u->Groups()), QStringList {QStringLiteral("B")});
    EXPECT_EQ(names(u->AllGroups()), (QStringList {QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(u->AllGroups()->ItemAt(1)->GetID(), a->GetID());
    // The A in AllGroups is another object than the A reached by stepping through B's own Groups.
    // Rows from the two routes must therefore be compared by GetID, as above, and not by pointer.
    EXPECT_NE(u->AllGroups()->ItemAt(1), u->Groups()->ItemAt(0)->Groups()->ItemAt(0)); // copies
    EXPECT_TRUE(u->AllGroups()->NoNestedCopy);
    // Building the group lists must not mark the user as changed, or merely looking at memberships
    // would leave a row to be saved.
    EXPECT_FALSE(u->GetModified());
    EXPECT_TRUE(u->IsMemberOf(a));
    EXPECT_TRUE(u->IsMemberOf(b));
    EXPECT_FALSE(u->IsMemberOf(other));
    EXPECT_EQ(names(reload(a)->AllMembers()),
        (QStringList {QStringLiteral("B"), QStringLiteral("IVANOV")}));
}

TEST_F(UserGroupTest, TwoPathsGiveAGroupTwiceAndCyclesEnd)
{
    TpdUserGroup *a = addGroup(QStringLiteral("A"));
    TpdUserGroup *b = addGroup(QStringLiteral("B"));
    TpdUserGroup *c = addGroup(QStringLiteral("C"));
    TpdUserGroup *outside = addGroup(QStringLiteral("OUTSIDE"));
    TpdUserGroup *user = addUser(QStringLiteral("U"));
    addMembership(b, user);
    addMembership(c, user);
    addMembership(a, b);
    addMembership(a, c);
    // The walk goes up one branch to its end before the next: B, then its group A, then C, then
    // its group A again. A is listed once for each path, so the length of AllGroups is not the
    // number of different groups.
    EXPECT_EQ(names(reload(user)->AllGroups()),
        (QStringList {
            QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("A")}));

    // B is in A and A in B: every walk stops.
    addMembership(b, a);
    TpdUserGroup *u = reload(user);
    // A branch ends at a group that is already on it, not at one seen elsewhere. The first branch
    // is B, A and stops because A leads back to B; the second is C, A, B and stops because B leads
    // back to A. That makes five names.
    EXPECT_EQ(names(u->AllGroups()),
        (QStringList {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"),
            QStringLiteral("A"), QStringLiteral("B")}));
    // Only a negative answer needs the whole walk, since a match may end it early, so this is the
    // call that would hang if the cycle were not cut.
    EXPECT_FALSE(u->IsMemberOf(outside));
    // Downwards the same rule holds. A's members are B and C, and each of them leads to U. A is
    // also a member of B now, but it is where the walk began and is not listed.
    EXPECT_EQ(names(reload(a)->AllMembers()),
        (QStringList {
            QStringLiteral("B"), QStringLiteral("U"), QStringLiteral("C"), QStringLiteral("U")}));
    QStringList chain;
    AddGroupChainNames(chain, reload(b));
    // Unlike AllGroups, the chain begins with the group it was asked for, and the cycle ends it
    // before B comes a second time.
    EXPECT_EQ(chain, (QStringList {QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(UserGroupTest, RoleChecksLookAtDirectGroupsOnly)
{
    // These groups are given nothing but a name, so the name is what ties them to the roles
    // checked below.
    TpdUserGroup *admins = addGroup(QStringLiteral("ADMINISTRATORS"));
    TpdUserGroup *accountants = addGroup(QStringLiteral("ACCOUNTANT"));
    TpdUserGroup *inner = addGroup(QStringLiteral("INNER"));
    TpdUserGroup *direct = addUser(QStringLiteral("DIRECT"));
    TpdUserGroup *nested = addUser(QStringLiteral("NESTED"));
    addMembership(admins, direct);
    addMembership(accountants, direct);
    addMembership(admins, inner);
    addMembership(inner, nested);

    EXPECT_FALSE(IsAdministrator()); // nobody logged in
    // The role functions take no argument and read the user set here. The row is reloaded after
    // the memberships were added, so its group list holds them.
    ActiveUser() = reload(direct);
    EXPECT_TRUE(IsAdministrator());
    EXPECT_TRUE(IsAccountant());
    EXPECT_FALSE(IsFRAdministrator());
    EXPECT_FALSE(IsFRPowerUser());
    EXPECT_TRUE(ActiveUser()->IsAdmin());
    ActiveUser() = reload(nested);
    // NESTED reaches ADMINISTRATORS only through INNER. IsMemberOf follows that nesting and the
    // role checks do not, so putting a group into ADMINISTRATORS does not make its members
    // administrators.
    EXPECT_FALSE(IsAdministrator());
    EXPECT_FALSE(ActiveUser()->IsAdmin());
    EXPECT_TRUE(ActiveUser()->IsMemberOf(admins));
}

TEST_F(UserGroupTest, DeleteMarksTheRowAndKeepsIt)
{
    TpdUserGroup *group = addGroup(QStringLiteral("KASSA"));
    addUser(QStringLiteral("PETROV"));
    session->Commit();
    std::unique_ptr<TpdUserGroupList> before(TpdUserGroupList::CreateActive(session));
    EXPECT_EQ(before->Count(), 2);

    // Deleting changes the type to "8" and leaves the row in place: the table still counts two
    // rows, while the active list drops from two to one and the list of type 8 gains KASSA.
    group->Delete();
    session->Commit();
    EXPECT_EQ(group->GType(), QStringLiteral("8"));
    EXPECT_FALSE(group->IsGroup());
    EXPECT_TRUE(group->IsDeleted());
    EXPECT_EQ(group->GTypeName(), QStringLiteral("Удален"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from user_groups")).toInt(), 2);
    std::unique_ptr<TpdUserGroupList> active(TpdUserGroupList::CreateActive(session));
    EXPECT_EQ(names(active.get()), QStringList {QStringLiteral("PETROV")});
    std::unique_ptr<TpdUserGroupList> deleted(TpdUserGroupList::CreateOfType(session, 8));
    EXPECT_EQ(names(deleted.get()), QStringList {QStringLiteral("KASSA")});
    auto *byKey = new TpdUserGroup(session);
    // The lookup ignores letter case but passes over deleted rows. The same lookup of "petrov"
    // below succeeds, which shows that the lower case is not what makes this one fail.
    EXPECT_FALSE(byKey->LoadByKodValue(QStringLiteral("kassa")));
    EXPECT_FALSE(byKey->HasID());
    EXPECT_TRUE(byKey->LoadByKodValue(QStringLiteral("petrov")));
    EXPECT_EQ(byKey->Name(), QStringLiteral("PETROV"));
}

TEST_F(UserGroupTest, TypeNamesAndSortOrder)
{
    // The last case is a code without a meaning: it gives an empty name and does not count as a
    // group, rather than failing.
    const struct
    {
        const char *code;
        const char *name;
        bool group;
    } cases[] = {{"0", "Пользователь", false}, {"1", "Группа", true}, {"8", "Удален", false},
        {"5", "", false}};
    for (const auto &c : cases) {
        TpdUserGroup g(session);
        g.SetGType(QLatin1String(c.code));
        EXPECT_EQ(g.GTypeName(), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(g.IsGroup(), c.group) << c.code;
    }

    addUser(QStringLiteral("b"));
    addGroup(QStringLiteral("Z"));
    TpdUserGroup *first = addUser(QStringLiteral("B"));
    TpdUserGroup *second = addUser(QStringLiteral("B"));
    addGroup(QStringLiteral("A"));
    // CreateAll returns the base list type. The cast is valid because the list class passed in the
    // call is the one cast to.
    std::unique_ptr<TpdUserGroupList> all(static_cast<TpdUserGroupList *>(TPDList::CreateAll(
        session, &TpdUserGroup::staticMetaObject, &TpdUserGroupList::staticMetaObject)));
    all->Sort();
    // Groups come before users whatever their names, so Z stands before B. Within a type the names
    // are ordered with "B" before "b". The rows were added as b, Z, B, B, A, so the order of
    // adding cannot give this result by chance.
    EXPECT_EQ(names(all.get()),
        (QStringList {QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("B"),
            QStringLiteral("B"), QStringLiteral("b")}));
    // The two users named B look the same in the list of names, so their ids show that the one
    // added first stays first.
    EXPECT_EQ(all->ItemAt(2)->GetID(), first->GetID());
    EXPECT_EQ(all->ItemAt(3)->GetID(), second->GetID());
}

TEST_F(UserGroupTest, MembershipsAreAddedOnceAndRemoved)
{
    TpdUserGroup *group = addGroup(QStringLiteral("G"));
    TpdUserGroup *user = addUser(QStringLiteral("U"));
    std::unique_ptr<TpdUserGroupMemberList> list(
        TpdUserGroupMemberList::CreateForUserGroup(session, user));
    list->AddMembership(group, user, true);
    // Adding the same pair again leaves one entry in the list, and after the commit one row in the
    // table.
    list->AddMembership(group, user, true);
    EXPECT_EQ(list->Count(), 1);
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from user_group_members")).toInt(), 1);
    std::unique_ptr<TpdUserGroupMemberList> again(
        TpdUserGroupMemberList::CreateForUserGroup(session, group));
    // The argument order differs from AddMembership: here the member's id comes first and the
    // group's second. The swapped call below finds nothing. A successful search also makes the row
    // it found the CurrentItem, which is why the test stops here if the search fails.
    ASSERT_TRUE(again->FindMembership(user->GetID(), group->GetID()));
    EXPECT_EQ(again->CurrentItem()->Member()->Name(), QStringLiteral("U"));
    EXPECT_FALSE(again->FindMembership(group->GetID(), user->GetID()));
    again->RemoveMembership(group, user, true);
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from user_group_members")).toInt(), 0);
}

TEST_F(UserGroupTest, LoginVerifiesTheHashOfTheUserFoundByName)
{
    TpdUserGroup *user = addUser(QStringLiteral("Иванов"), QStringLiteral("Qwerty"));
    TpdUserGroup *group = addGroup(QStringLiteral("KASSA"));
    addUser(QStringLiteral("NOPASS"));
    session->Commit();
    EXPECT_NE(user->Password(), QStringLiteral("Иванов Qwerty"));
    // Letter case is ignored because Latin letters of a password do not count by case, so a copy
    // of it in capitals would give it away just as well.
    EXPECT_FALSE(user->Password().contains(QLatin1String("Qwerty"), Qt::CaseInsensitive));
    EXPECT_EQ(scalar(QStringLiteral("select fpassword from user_groups where group_id = ")
                  + IDToStr(user->GetID()))
                  .toString(),
        user->Password());

    const struct
    {
        const char *name;
        // What is verified is the name, a blank and the password in one text, with the name
        // written as it was stored: "Иванов Qwerty", although the row is looked up as "ИВАНОВ". A
        // user stored without a password matches the empty text and no longer one such as "NOPASS
        // x".
        const char *text;
        bool found;
    } cases[] = {
        {"ИВАНОВ", "Иванов Qwerty", true},
        {"ИВАНОВ", "Иванов qWERTY", true}, // Latin letters of the password ignore case
        {"ИВАНОВ", "Иванов Qwerty1", false},
        {"ИВАНОВ", "", false},
        {"KASSA", "KASSA ", false}, // a group has no password
        {"NOPASS", "", true},
        {"NOPASS", "NOPASS x", false},
        {"NOBODY", "NOBODY Qwerty", false},
    };
    for (const auto &c : cases) {
        TpdUserGroup *found = TpdUserGroup::FindForLogin(
            session, QString::fromUtf8(c.name), QString::fromUtf8(c.text));
        // A failed login still returns an object, one without an id, so callers test HasID and not
        // the pointer. The object belongs to the caller either way.
        EXPECT_EQ(found->HasID(), c.found) << c.name << " / " << c.text;
        delete found;
    }
    TpdUserGroup *found = TpdUserGroup::FindForLogin(
        session, QStringLiteral("ИВАНОВ"), QStringLiteral("Иванов Qwerty"));
    EXPECT_EQ(found->GetID(), user->GetID());
    EXPECT_FALSE(found->IsGroup());
    Q_UNUSED(group);
}

TEST_F(UserGroupTest, NamesNoRowCanHoldAreNotFoundWithoutAStatement)
{
    TpdUserGroup *user = addUser(QStringLiteral("ИВАНОВ"), QStringLiteral("Qwerty"));
    session->Commit();
    // Declared before the listener, which holds a reference to it: locals are destroyed in reverse
    // order, so the list outlives the listener that writes to it.
    QStringList statements;
    TSQLMonitorListener recorder([&statements](QObject *, const QString &text, const QString &,
                                     const TSQLParams *, TPDObject *) { statements << text; });
    const QString longName(300, QLatin1Char('A'));
    // It begins with the name of a real user, so a conversion that simply dropped the foreign
    // character would find that user and fail the test.
    const QString notInTheCharset = QStringLiteral("ИВАНОВ") + QChar(0x4E2D); // a Chinese character
    for (const QString &name : {longName, notInTheCharset}) {
        statements.clear();
        std::unique_ptr<TpdUserGroup> found(
            TpdUserGroup::FindForLogin(session, name, name + QStringLiteral(" Qwerty")));
        EXPECT_FALSE(found->HasID());
        std::unique_ptr<TpdUserGroup> byName(new TpdUserGroup(session));
        EXPECT_FALSE(byName->LoadByKodValue(name));
        EXPECT_FALSE(byName->HasID());
        // Both lookups must settle the matter from the name alone. The list is cleared for each
        // name, so a statement sent by either of them shows up here.
        EXPECT_EQ(statements, QStringList()) << name.size();
    }
    EXPECT_EQ(readLog(QStringLiteral("errors.log")), QString());

    // Blanks after the name do not count, as in the database's comparison.
    const QString padded = QStringLiteral("ИВАНОВ") + QString(300, QLatin1Char(' '));
    // The padded name has 6 + 300 = 306 characters, more than the 300 refused above, yet it is
    // found. The blanks at the end must therefore be dropped before the length is judged.
    std::unique_ptr<TpdUserGroup> found(
        TpdUserGroup::FindForLogin(session, padded, QStringLiteral("ИВАНОВ Qwerty")));
    EXPECT_EQ(found->GetID(), user->GetID());
    std::unique_ptr<TpdUserGroup> byName(new TpdUserGroup(session));
    EXPECT_TRUE(byName->LoadByKodValue(padded));
}

TEST_F(UserGroupTest, AFailedLoginTakesAsLongWhetherOrNotTheNameExists)
{
    // Enough iterations for one verification to stand well above a statement's time.
    PasswordHashIterations() = 10000;
    // The user is added after the iteration count is raised, so that the stored hash is made with
    // it and the baseline below measures the same work as the logins.
    addUser(QStringLiteral("PETROV"), QStringLiteral("right"));
    session->Commit();
    const QString stored = TpdUserGroup::FindForLogin(session, QStringLiteral("PETROV"),
        QStringLiteral("PETROV right"))->Password();
    const auto login = [&](const QString &name) {
        std::unique_ptr<TpdUserGroup> u(TpdUserGroup::FindForLogin(session, name, name + QStringLiteral(" wrong")));
        EXPECT_FALSE(u->HasID());
    };
    // The four are timed in turns and each keeps its fastest run, in the processor time of this
    // thread: on a busy machine a run that waits for a core (a verification lasts about one
    // time slice) would otherwise count the other programs' turns.
    const std::function<void()> runs[] = {
        [&] { VerifyPassword(QStringLiteral("PETROV wrong"), stored); },
        [&] { login(QStringLiteral("PETROV")); },
        [&] { login(QStringLiteral("SIDOROV")); },
        [&] { login(QString(300, QLatin1Char('P'))); },
    };
    qint64 best[4];
    // Starting from the largest value lets the first round replace it, whatever that round
    // measures.
    std::fill(std::begin(best), std::end(best), std::numeric_limits<qint64>::max());
    for (int round = 0; round < 9; ++round)
        for (int i = 0; i < 4; ++i) {
            const qint64 start = threadNanoseconds();
            runs[i]();
            best[i] = qMin(best[i], threadNanoseconds() - start);
        }
    // The order follows runs: the bare verification first, then the three kinds of failed login.
    const qint64 verify = best[0], wrongPassword = best[1], unknownName = best[2], unmatchable = best[3];
    // Half the bare verification is a limit with room for noise: if verifying takes 8 ms, each
    // failed login must take more than 4 ms. A path that returned without hashing would cost
    // little more than a statement and fall below it. There is no upper limit.
    EXPECT_GT(wrongPassword, verify / 2);
    EXPECT_GT(unknownName, verify / 2) << unknownName / 1000 << " us against " << verify / 1000;
    EXPECT_GT(unmatchable, verify / 2) << unmatchable / 1000 << " us against " << verify / 1000;
    std::cout << "[ login ] verify " << verify / 1000 << " us; failed login: wrong password "
              << wrongPassword / 1000 << " us, unknown name " << unknownName / 1000 << " us, unmatchable name "
              << unmatchable / 1000 << " us\n";
}

TEST_F(UserGroupTest, ADeletedNamesakeDoesNotHideTheNewUser)
{
    TpdUserGroup *old = addUser(QStringLiteral("SIDOROV"), QStringLiteral("old"));
    old->Delete();
    TpdUserGroup *fresh = addUser(QStringLiteral("SIDOROV"), QStringLiteral("new"));
    session->Commit();
    std::unique_ptr<TpdUserGroup> a(TpdUserGroup::FindForLogin(
        session, QStringLiteral("SIDOROV"), QStringLiteral("SIDOROV new")));
    // Two rows now bear the name, and the password decides between them. Unlike LoadByKodValue,
    // this lookup can also return a deleted row, so its caller has to check IsDeleted.
    EXPECT_EQ(a->GetID(), fresh->GetID());
    // The deleted row is still found; the shell refuses it as blocked.
    std::unique_ptr<TpdUserGroup> b(TpdUserGroup::FindForLogin(
        session, QStringLiteral("SIDOROV"), QStringLiteral("SIDOROV old")));
    EXPECT_EQ(b->GetID(), old->GetID());
    EXPECT_TRUE(b->IsDeleted());
}

TEST_F(UserGroupTest, PasswordsStayOutOfTheSqlMonitor)
{
    QStringList seen;
    TSQLMonitorListener recorder([&seen](QObject *, const QString &text, const QString &,
                                     const TSQLParams *params, TPDObject *) {
        seen << text;
        // A statement can come without parameters, in which case the pointer is null and only its
        // text is recorded.
        for (int i = 0; params && i < params->Count(); ++i)
            seen << params->Item(i)->Name + QStringLiteral(" = ")
                    + params->Item(i)->Value.toString();
    });
    TpdUserGroup *user = addUser(QStringLiteral("WEB"), QStringLiteral("pw"));
    user->SetServerLogin(QStringLiteral("web-login"));
    user->SetServerPass(QStringLiteral("s3cret-at-exchange"));
    user->Save();
    session->Commit();
    std::unique_ptr<TpdUserGroup> again(
        TpdUserGroup::FindForLogin(session, QStringLiteral("WEB"), QStringLiteral("WEB pw")));
    // Saving and logging in are both recorded by now; stopping here keeps the list fixed while it
    // is checked.
    recorder.Stop();

    ASSERT_TRUE(again->HasID());
    EXPECT_EQ(again->ServerPass(), QStringLiteral("s3cret-at-exchange"));
    const QString all = seen.join(QLatin1Char('\n'));
    // This shows that parameters do reach the recorder. Without it the checks for absence below
    // would also pass on an empty record.
    EXPECT_TRUE(all.contains(QLatin1String("server_login = web-login")));
    EXPECT_FALSE(all.contains(QLatin1String("s3cret")));
    EXPECT_FALSE(all.contains(user->Password()));
    // The recorder writes a parameter as "name = value", so this rules out the parameter appearing
    // with any value, an encrypted one included.
    EXPECT_FALSE(all.contains(QLatin1String("server_pass =")));
}
