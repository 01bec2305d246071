// The settings that name reference-book objects, through the session's settings cache.
#include "org_fixture.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>

using zelmar::testing::OrgTest;

namespace {

// Callers of these getters can rely on a non-null object; whether the setting is filled is told by
// HasID, not by the pointer.
TEST_F(OrgTest, SettingsWithoutARowGiveAnEmptyObject)
{
    TpdOrg *org = GetCurrentOrg(session);
    ASSERT_TRUE(org);
    EXPECT_FALSE(org->HasID());
    EXPECT_EQ(org->Name(), QString());
    // After the first request the cache holds "0" for the missing setting, and a repeated request
    // returns the very same object.
    EXPECT_EQ(session->ConstantsCache().Value(QStringLiteral("ORG")), QStringLiteral("0"));
    EXPECT_EQ(GetCurrentOrg(session), org);
    EXPECT_FALSE(GetBoss(session)->HasID());
    EXPECT_FALSE(GetCurrentMol(session)->HasID());
}

TEST_F(OrgTest, SettingsKeepAFreshObjectOfTheIdSet)
{
    TpdMol mol(session);
    mol.SetTabNum(QStringLiteral("21"));
    mol.Save();
    SetCurrentMol(session, &mol);
    TpdMol *current = GetCurrentMol(session);
    // The setter takes over the id, not the caller's object, so the getter gives a separate object
    // loaded with that id.
    EXPECT_NE(current, &mol);
    EXPECT_EQ(current->GetID(), mol.GetID());
    EXPECT_EQ(current->TabNum(), QStringLiteral("21"));
    // Passing null does not clear the setting: the person set before stays current.
    SetCurrentMol(session, nullptr);
    EXPECT_EQ(GetCurrentMol(session)->GetID(), mol.GetID());

    const TObjectID orgId = org(QStringLiteral("Своя фирма"));
    TpdOrg own(session);
    own.Load(orgId);
    SetCurrentOrg(session, &own);
    SetBoss(session, &mol);
    SetBookKeeper(session, &mol);
    TpdOrgTree g(session);
    g.SetName(QStringLiteral("Агенты"));
    g.Save();
    SetOrgTree(session, &g);
    // Clearing the cache forces the getters below to find the ids in the stored settings again, so
    // objects cached earlier cannot make the checks pass.
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetCurrentOrg(session)->Name(), QStringLiteral("СВОЯ ФИРМА"));
    EXPECT_EQ(GetBoss(session)->GetID(), mol.GetID());
    EXPECT_EQ(GetBookKeeper(session)->GetID(), mol.GetID());
    EXPECT_EQ(GetOrgTree(session)->Name(), QStringLiteral("Агенты"));
    EXPECT_EQ(GetCurrentMol(session)->GetID(), mol.GetID());
}

TEST_F(OrgTest, SettingsSubDivisionNotifiesTheMainWindow)
{
    int calls = 0;
    // The handler is shared beyond this test and the lambda refers to the local counter, so the
    // previous handler must be put back before the counter goes out of scope.
    const auto saved = OnPdrChange();
    OnPdrChange() = [&] { ++calls; };
    TpdPdr pdr(session);
    pdr.SetName(QStringLiteral("Касса"));
    pdr.SetNum(3);
    pdr.Save();
    // A null sub-division does not call the handler; a real one calls it exactly once, before the
    // setter returns.
    SetCurrentPdr(session, nullptr);
    EXPECT_EQ(calls, 0);
    SetCurrentPdr(session, &pdr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GetCurrentPdr(session)->Num(), 3);
    OnPdrChange() = saved;
}

TEST_F(OrgTest, SettingsDefaultRateTypeIsARateType)
{
    TpdKursType *kursType = GetDefaultKursType(session);
    ASSERT_TRUE(kursType);
    // Comparing the meta-objects proves the exact class of the empty object, which a non-null
    // pointer alone would not.
    EXPECT_EQ(kursType->metaObject(), &TpdKursType::staticMetaObject);
    EXPECT_FALSE(kursType->HasID());
}

} // namespace
