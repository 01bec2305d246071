// Organisation groups, memberships, parameters and their named queries on Firebird, and who
// sees a group.
#include "org_fixture.h"

#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_common.h>

#include <memory>

using zelmar::testing::OrgTest;

namespace {

// Runs organisation groups, memberships, parameters and their values against the database session
// of the OrgTest fixture. Rows are stored through the helpers group, org, member, param, declare
// and value, then read back by key, by code or through queries opened by name. The last test asks
// who may see a group, and that answer depends on shared state: the loaded user directories,
// ActiveUser and UserTreeRights. GroupVisibility fills the first two, so user groups and their
// links are saved before login loads them.
TEST_F(OrgTest, GroupKindSetsNameAndCode)
{
    TpdOrgTree g(session);
    g.TypeObject()->SetName(QStringLiteral("Банки"));
    EXPECT_EQ(g.Name(), QStringLiteral("Банки"));
    EXPECT_EQ(g.Code(), 78);
    // An empty kind clears both derived fields: the code drops from 78 to 0 instead of staying
    // with the old kind.
    g.TypeObject()->SetName(QString());
    EXPECT_EQ(g.Name(), QString());
    EXPECT_EQ(g.Code(), 0);
    // While loading the kind names nothing.
    g.Loading = true;
    g.TypeObject()->SetName(QStringLiteral("Авиакомпании"));
    g.Loading = false;
    // The code is still the 0 left by the empty name although the index has moved, so a row being
    // read keeps its own name and code.
    EXPECT_EQ(g.Code(), 0);
    EXPECT_EQ(g.TypeObject()->ValueIndex(), int(TpdOrgTree::KindAirlines));
}

TEST_F(OrgTest, GroupRootCodeChildrenAndTheParentOfANewChild)
{
    // The null parent id is what makes this group the one CreateRoot has to find.
    const TObjectID root = group(QStringLiteral("Все"), TObjectID(), 0);
    group(QStringLiteral("Яблоко"), root, 17);
    group(QStringLiteral("Банки"), root, 78);
    std::unique_ptr<TpdOrgTree> r(TpdOrgTree::CreateRoot(session));
    ASSERT_EQ(r->GetID(), root);
    TpdOrgTreeList *children = r->GetChildren();
    ASSERT_EQ(children->Count(), 2);
    // Яблоко was stored first and has the lower code, 17 against 78, so neither insertion order
    // nor ascending code would put Банки at index 0; alphabetical order does.
    EXPECT_EQ(children->GetItemAt(0)->Name(), QStringLiteral("Банки"));
    auto *fresh = static_cast<TpdOrgTree *>(children->AddNew());
    // The new child takes its parent from the list it was added to; nothing here sets ParentID.
    EXPECT_EQ(fresh->ParentID(), root);
    std::unique_ptr<TpdOrgTree> banks(TpdOrgTree::CreateByCode(session, 78));
    EXPECT_EQ(banks->Name(), QStringLiteral("Банки"));
    std::unique_ptr<TpdOrgTree> none(TpdOrgTree::CreateByCode(session, 5));
    // A code without a group still yields an object, only one without an id, so callers test HasID
    // and not the pointer.
    EXPECT_FALSE(none->HasID());
    TpdOrgTree byName(session);
    EXPECT_TRUE(byName.LoadByKodValue(QStringLiteral("бАНКИ")));
}

TEST_F(OrgTest, LockingAValueWritesTheUserOnlyWhenIdle)
{
    TpdOrgParamsValues v(session);
    v.Loading = true;
    v.SetIsClosed(1);
    v.Loading = false;
    EXPECT_EQ(v.CommitUser(), QString());
    v.SetIsClosed(1);
    // The same 1 is passed a second time. A setter that returned early on a value already stored
    // by the loading call would leave CommitUser empty here.
    EXPECT_EQ(v.CommitUser(), QStringLiteral("TESTER"));
    EXPECT_EQ(v.IsClosed(), 1);
    v.SetIsClosed(0);
    EXPECT_EQ(v.IsClosed(), 0);
}

TEST_F(OrgTest, MembershipIsFoundByOrganisationCodeAndGroupNameInAnyCase)
{
    const TObjectID o = org(QStringLiteral("Агент"), QStringLiteral("Ag-1"));
    const TObjectID ref = member(o, group(QStringLiteral("Агенты")));
    TpdOrgTreeRef r(session);
    // The key is a pair, organisation code first and group name second, and both parts ignore
    // case, in Latin and in Cyrillic.
    ASSERT_TRUE(r.LoadByKodValue(QVariantList{QStringLiteral("aG-1"), QStringLiteral("агенты")}));
    EXPECT_EQ(r.GetID(), ref);
    // The key read back has the stored spelling, not the one used for the search.
    EXPECT_EQ(r.GetKodValue().toList().value(1).toString(), QStringLiteral("Агенты"));
    TpdOrgTreeRef none(session);
    // Both parts have to match: the organisation exists, but it has no membership in a group of
    // that name.
    EXPECT_FALSE(none.LoadByKodValue(QVariantList{QStringLiteral("AG-1"), QStringLiteral("Банки")}));
}

TEST_F(OrgTest, CheckFilledTexts)
{
    TpdOrgParams p(session);
    p.SetKod(QStringLiteral("UNN"));
    // A code alone is not enough; the check passes once the Russian name is set as well.
    EXPECT_THROW(p.CheckFilled(), EFWError);
    p.SetNameRus(QStringLiteral("УНН"));
    EXPECT_NO_THROW(p.CheckFilled());
    TpdOrgParamsAndTree d(session);
    try {
        d.CheckFilled();
        // FAIL returns from the test body and throws nothing, so the catch below cannot swallow
        // it.
        FAIL();
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Запись не заполнена."));
    }
}

TEST_F(OrgTest, ParameterValueQueries)
{
    const TObjectID g = group(QStringLiteral("Покупатели"));
    const TObjectID other = group(QStringLiteral("Прочие"));
    const TObjectID unn = param(QStringLiteral("UNN"));
    const TObjectID okpo = param(QStringLiteral("OKPO"));
    const TObjectID extra = param(QStringLiteral("EXTRA"));
    // Both flags are 1 for unn and 0 for okpo, and extra is declared for no group. The uniqueness,
    // CheckParamOb and surplus results below all rest on these two lines.
    declare(unn, g, 1, 1);
    declare(okpo, g, 0, 0);
    const TObjectID a = org(QStringLiteral("Первый"));
    const TObjectID b = org(QStringLiteral("Второй"));
    member(a, g);
    member(b, other);
    value(b, unn, QStringLiteral("100"));
    value(b, okpo, QStringLiteral("7"));
    const TObjectID own = value(a, unn, QStringLiteral("100"));
    value(a, okpo, QStringLiteral("7"));
    value(a, extra, QStringLiteral("лишнее"));

    // Flattens each row to "first column|OrgName", so one string list can check both the id and
    // the name of the organisation.
    auto rows = [&](const QString &query, const QVariantList &values, const QStringList &names) {
        TSDQuery *q = OpenSQLFile(session, &TpdOrgParamsValues::staticMetaObject, nullptr, values, names, query);
        QStringList out;
        for (; !q->Eof(); q->Next())
            out << q->FieldValue(0).toString() + QLatin1Char('|') + q->FieldByName(QStringLiteral("OrgName")).toString();
        q->Close();
        return out;
    };
    // Names and values are paired by position, so each value list below has to keep this order.
    const QStringList checkNames{QStringLiteral("FValue"), QStringLiteral("ParamID"), QStringLiteral("ParamValueID"),
                                 QStringLiteral("OrgId")};
    // Both organisations hold 100 for unn. Passing the first one's own value row and id keeps it
    // from conflicting with itself, which leaves only the second.
    const QStringList unique = rows(QStringLiteral("CheckParam"),
        {QStringLiteral("100"), QVariant::fromValue(unn), QVariant::fromValue(own), QVariant::fromValue(a)}, checkNames);
    ASSERT_EQ(unique.size(), 1);
    EXPECT_EQ(StrToID(unique.at(0).section(QLatin1Char('|'), 0, 0)), b);
    EXPECT_EQ(unique.at(0).section(QLatin1Char('|'), 1), QStringLiteral("ВТОРОЙ"));
    // The same text of a parameter that is not unique is no conflict.
    EXPECT_TRUE(rows(QStringLiteral("CheckParam"),
        {QStringLiteral("7"), QVariant::fromValue(okpo), QVariant::fromValue(TObjectID()), QVariant::fromValue(a)},
        checkNames).isEmpty());

    const QStringList obNames{QStringLiteral("OrgParamId"), QStringLiteral("OrgId")};
    EXPECT_EQ(rows(QStringLiteral("CheckParamOb"), {QVariant::fromValue(unn), QVariant::fromValue(a)}, obNames).size(), 1);
    EXPECT_TRUE(rows(QStringLiteral("CheckParamOb"), {QVariant::fromValue(okpo), QVariant::fromValue(a)}, obNames).isEmpty());

    // The first organisation has three values; unn and okpo are declared for its group, so only
    // the value of extra is surplus.
    std::unique_ptr<TPDList> surplus(TPDList::CreateBySQLFile(&TpdOrgParamsValuesList::staticMetaObject, session,
        &TpdOrgParamsValues::staticMetaObject, QVariant::fromValue(a), QStringLiteral("OrgId"),
        QStringLiteral("CleateSurplus")));
    ASSERT_EQ(surplus->Count(), 1);
    EXPECT_EQ(static_cast<TpdOrgParamsValues *>(surplus->Item(0))->Fvalue(), QStringLiteral("лишнее"));
    std::unique_ptr<TPDList> all(TPDList::CreateBySQLFile(&TpdOrgParamsValuesList::staticMetaObject, session,
        &TpdOrgParamsValues::staticMetaObject, QVariant::fromValue(a), QStringLiteral("OrgId"),
        QStringLiteral("CreateByOrgID")));
    EXPECT_EQ(all->Count(), 3);
    std::unique_ptr<TPDList> parents(TPDList::CreateBySQLFile(&TpdOrgTreeList::staticMetaObject, session,
        &TpdOrgTree::staticMetaObject, QVariant(), QVariant(), QStringLiteral("CreateParent")));
    // Counts the two groups stored at the top, so another group added to this test may change the
    // number.
    EXPECT_EQ(parents->Count(), 2);
}

// Builds users and user groups, makes one user the active one and asks what that user sees. Its
// destructor resets the shared state for the tests that follow.
class GroupVisibility
{
public:
    explicit GroupVisibility(TDMSession *s)
        : session(s)
    {
    }
    ~GroupVisibility()
    {
        // The destructor body runs before the member user is destroyed, so ActiveUser is cleared
        // while its object still exists.
        ActiveUser() = nullptr;
        FreeSysState();
    }
    // Users and groups are rows of the same class; the test passes "1" for a group and "0" for a
    // user.
    TObjectID userGroup(const QString &name, const char *type)
    {
        TpdUserGroup g(session);
        g.SetName(name);
        g.SetGType(QString::fromLatin1(type));
        g.Save();
        return g.GetID();
    }
    // The member may itself be a group, which is how nested groups and rings are made.
    void contains(TObjectID group, TObjectID member)
    {
        TpdUserGroupMember m(session);
        m.SetGroupID(group);
        m.SetMemberID(member);
        m.Save();
    }
    void login(TObjectID userId)
    {
        LoadUserDirectories(session);
        user.reset(static_cast<TpdUserGroup *>(
            TPDObject::CreateById(&TpdUserGroup::staticMetaObject, session, userId)));
        // ActiveUser gets a plain pointer; the object stays owned by the member user.
        ActiveUser() = user.get();
    }
    // Loads the group anew and passes no tree node, so the administrator's right plays no part in
    // the answer.
    bool sees(TObjectID groupId)
    {
        std::unique_ptr<TpdOrgTree> g(
            static_cast<TpdOrgTree *>(TPDObject::CreateById(&TpdOrgTree::staticMetaObject, session, groupId)));
        return IsOrgTreeVisible(g.get(), nullptr);
    }

    TDMSession *session;
    std::unique_ptr<TpdUserGroup> user;
};

TEST_F(OrgTest, WhoSeesAGroup)
{
    GroupVisibility v(session);
    const TObjectID outer = v.userGroup(QStringLiteral("КАССИРЫ"), "1");
    const TObjectID inner = v.userGroup(QStringLiteral("СТАРШИЕ КАССИРЫ"), "1");
    const TObjectID ring1 = v.userGroup(QStringLiteral("КРУГ1"), "1");
    const TObjectID ring2 = v.userGroup(QStringLiteral("КРУГ2"), "1");
    const TObjectID user = v.userGroup(QStringLiteral("ИВАНОВ"), "0");
    v.contains(outer, inner);
    // The user is linked to the outer group only through the inner one, so membership has to be
    // followed over more than one step.
    v.contains(inner, user);
    v.contains(ring1, ring2);
    // Closes a ring of two groups. The membership search has to end on it, and the user belongs to
    // neither.
    v.contains(ring2, ring1);
    const TObjectID root = group(QStringLiteral("Корень"), TObjectID(), 0, outer);
    const TObjectID nested = group(QStringLiteral("Агенты"), root, 10, outer);
    const TObjectID hidden = group(QStringLiteral("Скрытая"), root, 0, TObjectID());
    // Open to the outer group itself but placed under a hidden parent: a group is seen only when
    // its ancestors are seen too.
    const TObjectID belowHidden = group(QStringLiteral("Под скрытой"), hidden, 0, outer);
    const TObjectID ringGroup = group(QStringLiteral("Кольцо"), root, 0, ring1);
    v.login(user);
    EXPECT_TRUE(IsUserInUserGroup(outer));
    EXPECT_TRUE(v.sees(root));
    EXPECT_TRUE(v.sees(nested));
    EXPECT_FALSE(v.sees(hidden));
    EXPECT_FALSE(v.sees(belowHidden));
    EXPECT_FALSE(IsUserInUserGroup(ring1));
    EXPECT_FALSE(v.sees(ringGroup));

    // A tree administrator of the node sees every group, hidden ones too.
    TpdTree node(session);
    node.SetID(TObjectID::fromInt(6004));
    auto *rights = new TpdTreeRightsList(session);
    auto *row = static_cast<TpdTreeRights *>(rights->AddNew());
    row->SetTreeId(node.GetID());
    row->SetEnabled(QStringLiteral("1"));
    row->SetTreeAdmin(QStringLiteral("1"));
    UserTreeRights() = rights;
    std::unique_ptr<TpdOrgTree> below(
        static_cast<TpdOrgTree *>(TPDObject::CreateById(&TpdOrgTree::staticMetaObject, session, belowHidden)));
    EXPECT_TRUE(IsOrgTreeVisible(below.get(), &node));
    // Changes the row already in the shared list. The next call has to read the flag again, and
    // without it the hidden parent counts once more.
    row->SetTreeAdmin(QStringLiteral("0"));
    EXPECT_FALSE(IsOrgTreeVisible(below.get(), &node));
}

} // namespace
