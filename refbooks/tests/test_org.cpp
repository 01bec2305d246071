// Organisations on Firebird: names, parameter values, lookups, the delete cascade, lists and
// the copy into another database.
#include "org_fixture.h"

#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>

#include <QElapsedTimer>
#include <memory>

using zelmar::testing::OrgTest;

namespace {

// The caller owns the result. The static_cast holds because the same class's meta-object is passed
// to CreateById. Tests use this to get a fresh object instead of one that already holds values in
// memory.
std::unique_ptr<TpdOrg> loadOrg(TDMSession *s, TObjectID id)
{
    return std::unique_ptr<TpdOrg>(static_cast<TpdOrg *>(TPDObject::CreateById(&TpdOrg::staticMetaObject, s, id)));
}

TEST_F(OrgTest, NameIsStoredInUpperCaseCyrillicIncluded)
{
    const TObjectID id = org(QStringLiteral("ооо ромашка"));
    EXPECT_EQ(loadOrg(session, id)->Name(), QStringLiteral("ООО РОМАШКА"));
    // The name check ignores case, so "Ооо Ромашка" collides with the stored name. The last
    // argument is an organisation to leave out of the check, which lets a record keep its own name
    // when it is saved again.
    EXPECT_FALSE(TpdOrg::NameIsFree(session, QStringLiteral("Ооо Ромашка"), TObjectID()));
    EXPECT_TRUE(TpdOrg::NameIsFree(session, QStringLiteral("ооо ромашка"), id));
}

TEST_F(OrgTest, ParameterCodesAreAskedInAnyCaseButStoredUpperCase)
{
    const TObjectID o = org(QStringLiteral("Альфа"));
    value(o, param(QStringLiteral("ORGNAME")), QStringLiteral("ООО \"Альфа\""));
    // This code is deliberately stored in mixed case. Only the asked code is brought to upper
    // case, so a request for "Unn" looks for "UNN" and misses the stored "Unn"; both UNN and
    // GetParamValue come back empty below.
    value(o, param(QStringLiteral("Unn")), QStringLiteral("190000001"));
    auto a = loadOrg(session, o);
    for (const char *code : {"orgname", "OrgName", "ORGNAME"})
        EXPECT_EQ(a->GetParamValue(QString::fromLatin1(code)), QStringLiteral("ООО \"Альфа\"")) << code;
    EXPECT_EQ(a->WholeName(), QStringLiteral("ООО \"Альфа\""));
    EXPECT_EQ(a->UNN(), QString());
    EXPECT_EQ(a->GetParamValue(QStringLiteral("Unn")), QString());
}

// A closed parameter hides its value from reading, but the value still has to go when the
// organisation is deleted. The setup therefore puts a row into every table that the loop below
// counts.
TEST_F(OrgTest, ClosedValueIsHiddenButDeleteRemovesEverythingWithoutCommitting)
{
    const TObjectID o = org(QStringLiteral("Бета"));
    const TObjectID closed = param(QStringLiteral("LICENCE"), 1);
    value(o, closed, QStringLiteral("Л-1"));
    value(o, param(QStringLiteral("UNN")), QStringLiteral("1"));
    member(o, group(QStringLiteral("Агенты")));
    {
        TpdOrgBankAcc acc(session);
        acc.SetOrgId(o);
        acc.SetBankAcc(QStringLiteral("3012"));
        acc.Save();
    }
    // The commit makes the rows visible to the second connection; without it the check that they
    // survive an uncommitted delete would have nothing to see.
    session->Commit();

    auto b = loadOrg(session, o);
    EXPECT_EQ(b->Licence(), QString());
    // Two values are stored and one is returned, because the list of values leaves out the closed
    // licence just as Licence does.
    EXPECT_EQ(b->GetParamsValues()->Count(), 1);
    b->Delete();
    // The same statement runs twice for each table: count sees the session's own uncommitted
    // delete and gives 0, while scalar goes through the other connection and still finds rows.
    for (const char *table : {"org", "org_tree_ref", "org_bank_acc", "org_params_values"}) {
        const QString sql = QStringLiteral("select count(*) from ") + QString::fromLatin1(table);
        EXPECT_EQ(count(sql), 0) << table;
        // Nothing is committed: another connection still sees the rows.
        EXPECT_GT(scalar(sql).toInt(), 0) << table;
    }
}

TEST_F(OrgTest, KeyArrayFallsBackToTheCode)
{
    const TObjectID id = org(QStringLiteral("Гамма"), QStringLiteral("G-7"));
    TpdOrg o(session);
    // The first element is tried as a name and the second as a code. No organisation has the first
    // text as its name, so "g-7" decides, and it finds "G-7" in spite of the case.
    EXPECT_TRUE(o.LoadByKodValue(QVariantList{QStringLiteral("нет такой"), QStringLiteral("g-7")}));
    EXPECT_EQ(o.GetID(), id);
    TpdOrg none(session);
    // When both keys miss, the call returns false and the object stays without an id.
    EXPECT_FALSE(none.LoadByKodValue(QVariantList{QStringLiteral("нет"), QStringLiteral("нет")}));
    EXPECT_FALSE(none.HasID());
    std::unique_ptr<TpdOrg> byKod(TpdOrg::CreateByKod(session, QStringLiteral("G-7")));
    EXPECT_EQ(byKod->GetID(), id);
}

TEST_F(OrgTest, SetParamValueWhileLoadingChangesNothing)
{
    const TObjectID o = org(QStringLiteral("Дельта"));
    value(o, param(QStringLiteral("ORGNAME")), QStringLiteral("старое"));
    auto d = loadOrg(session, o);
    // While Loading is set, the setter must neither change the value nor mark the object as
    // modified. The same call after the flag is cleared takes effect, and Save carries it to a
    // newly loaded object.
    d->Loading = true;
    d->SetWholeName(QStringLiteral("новое"));
    d->Loading = false;
    EXPECT_EQ(d->WholeName(), QStringLiteral("старое"));
    EXPECT_FALSE(d->GetModified());
    d->SetWholeName(QStringLiteral("новое"));
    d->Save();
    EXPECT_EQ(loadOrg(session, o)->WholeName(), QStringLiteral("новое"));
}

TEST_F(OrgTest, ListsByGroupIdsAgreementsAndSubDivisions)
{
    // The empty second argument makes this a group without a parent, and the third is the group's
    // code. Only one of the two organisations joins it, so the other must stay out of the list by
    // group.
    const TObjectID g = group(QStringLiteral("Авиакомпании"), TObjectID(), 79);
    const TObjectID a = org(QStringLiteral("Белавиа"), QStringLiteral("B2"));
    const TObjectID b = org(QStringLiteral("Аэрофлот"), QStringLiteral("SU"));
    member(a, g);
    std::unique_ptr<TpdOrgTree> tree(static_cast<TpdOrgTree *>(TPDObject::CreateById(&TpdOrgTree::staticMetaObject, session, g)));
    std::unique_ptr<TpdOrgList> byTree(TpdOrgList::CreateByTree(session, tree.get()));
    ASSERT_EQ(byTree->Count(), 1);
    EXPECT_EQ(byTree->GetItemAt(0)->Name(), QStringLiteral("БЕЛАВИА"));
    // The organisation was created with code B2, yet Kod is empty here: the list by group does not
    // bring the code along.
    EXPECT_EQ(byTree->GetItemAt(0)->Kod(), QString());
    EXPECT_EQ(tree->GetOrgs()->Count(), 1);

    TpdOrgList empty(session);
    // An empty source list must give an empty result without sending any statement to the
    // database, so every text run inside the lambda is collected and none is expected.
    QStringList texts = statementsDuring([&] {
        std::unique_ptr<TpdOrgList> none(TpdOrgList::CreateByIds(session, &empty));
        EXPECT_EQ(none->Count(), 0);
    });
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
    std::unique_ptr<TpdOrgList> both(TpdOrgList::CreateByIds(session, byTree.get()));
    EXPECT_EQ(both->Count(), 1);

    exec(QStringLiteral("insert into scs_contract_doc (scs_contract_doc_id, org_id) values (1, %1)").arg(IDToStr(b)));
    std::unique_ptr<TpdOrgList> agreements(TpdOrgList::CreateWithAgreements(session));
    ASSERT_EQ(agreements->Count(), 1);
    EXPECT_EQ(agreements->GetItemAt(0)->GetID(), b);

    TpdPdr pdr(session);
    pdr.SetName(QStringLiteral("Касса 1"));
    pdr.SetNum(1);
    pdr.SetOrgId(a);
    pdr.Save();
    // A null id asks for organisations that have any sub-division, while the second call asks for
    // the owner of one particular sub-division. Both lead to the same organisation.
    std::unique_ptr<TpdOrgList> withPdr(TpdOrgList::CreateHavingPdr(session, TObjectID()));
    ASSERT_EQ(withPdr->Count(), 1);
    EXPECT_EQ(withPdr->GetItemAt(0)->GetID(), a);
    std::unique_ptr<TpdOrgList> ofPdr(TpdOrgList::CreateHavingPdr(session, pdr.GetID()));
    EXPECT_EQ(ofPdr->Count(), 1);
}

// The two names share the beginning "БЕЛ" but lie in different groups, so a text search finds both
// and a group filter tells them apart. Only the bank has a city and a country.
TEST_F(OrgTest, NamedQueriesOfTheTable)
{
    const TObjectID air = group(QStringLiteral("Авиакомпании"), TObjectID(), 79);
    const TObjectID kod = param(QStringLiteral("KOD"));
    const TObjectID a = org(QStringLiteral("Белавиа"));
    const TObjectID b = org(QStringLiteral("Белорусский банк"));
    member(a, air);
    member(b, group(QStringLiteral("Банки"), TObjectID(), 78));
    value(a, kod, QStringLiteral("B2"));
    exec(QStringLiteral("insert into country (country_id, name) values (1, 'Беларусь')"));
    exec(QStringLiteral("insert into city (city_id, code_sim, name, country_id) values (5, 'MSQ', 'Минск', 1)"));
    exec(QStringLiteral("update org set city_id = 5, country_id = 1 where org_id = %1").arg(IDToStr(b)));

    // Values and names may be a single QVariant or two lists of equal order. The found names are
    // joined in list order, so one string comparison checks content, number and order together.
    auto run = [&](const QString &query, const QVariant &values, const QVariant &names) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, session,
            &TpdOrg::staticMetaObject, values, names, query));
        QStringList found;
        for (int i = 0; i < list->Count(); ++i)
            found << static_cast<TpdOrg *>(list->Item(i))->Name();
        return found.join(QLatin1Char(','));
    };
    const QString bel = QStringLiteral("БЕЛАВИА");
    EXPECT_EQ(run(QStringLiteral("CreateLikeName"), QStringLiteral("БЕЛ"), QStringLiteral("aName")),
        bel + QStringLiteral(",БЕЛОРУССКИЙ БАНК"));
    // The typed text is bound, never spliced: a quote is an ordinary character.
    EXPECT_EQ(run(QStringLiteral("CreateLikeName"), QStringLiteral("' OR 1=1 --"), QStringLiteral("aName")), QString());
    // "БЕЛ" alone finds both organisations, as above; the group id takes the bank away.
    EXPECT_EQ(run(QStringLiteral("CreateLikeNameByTree"), QVariantList{QStringLiteral("БЕЛ"), QVariant::fromValue(air)},
                  QVariantList{QStringLiteral("aName"), QStringLiteral("TreeID")}),
        bel);
    EXPECT_EQ(run(QStringLiteral("CreateByTreeId"), QVariant::fromValue(air), QStringLiteral("TreeId")), bel);
    // The typed city is in lower case and the country in upper case, while the rows hold "Минск"
    // and "Беларусь", so both comparisons must ignore case.
    EXPECT_EQ(run(QStringLiteral("CreateByCity"), QVariantList{QStringLiteral("минск"), QStringLiteral("БЕЛАРУСЬ")},
                  QVariantList{QStringLiteral("City"), QStringLiteral("Country")}),
        QStringLiteral("БЕЛОРУССКИЙ БАНК"));
    // These texts take no search value, so a null value is passed under the name NullFilter.
    EXPECT_EQ(run(QStringLiteral("CreateForAvia"), QVariant(), QStringLiteral("NullFilter")), bel);
    EXPECT_EQ(run(QStringLiteral("CreateForCarrier"), QVariant(), QStringLiteral("NullFilter")), bel);
    EXPECT_EQ(run(QStringLiteral("CreateForAviaByBSO"), QVariant(), QStringLiteral("NullFilter")), QString());

    auto bank = loadOrg(session, b);
    EXPECT_EQ(bank->CityName(), QStringLiteral("Минск"));
    EXPECT_EQ(bank->CountryName(), QStringLiteral("Беларусь"));
    EXPECT_EQ(bank->GetCityCode(), QStringLiteral("MSQ"));

    // This named text deletes instead of selecting. There were two memberships, one for each
    // organisation, and only the row matching both ids goes, which leaves the bank's.
    OpenSQLFile(session, &TpdOrg::staticMetaObject, nullptr,
        QVariantList{QVariant::fromValue(a), QVariant::fromValue(air)},
        QVariantList{QStringLiteral("OrgID"), QStringLiteral("TreeID")}, QStringLiteral("DeleteFromGroup"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from org_tree_ref")), 1);
}

// A source organisation in the root group with an open and a closed value.
TObjectID sourceOrg(OrgTest &t)
{
    const TObjectID root = t.group(QStringLiteral("Контрагенты"), TObjectID(), 10);
    const TObjectID name = t.param(QStringLiteral("ORGNAME"));
    const TObjectID closed = t.param(QStringLiteral("LICENCE"), 1);
    // Both parameters are declared for the root group, so the copy test can tell that a value was
    // left behind because it is closed and not because its parameter was unknown to the group.
    t.declare(name, root, 1, 0);
    t.declare(closed, root, 0, 0);
    const TObjectID o = t.org(QStringLiteral("Омега"), QStringLiteral("OM"));
    t.member(o, root);
    t.value(o, name, QStringLiteral("ЗАО \"Омега\""));
    t.value(o, closed, QStringLiteral("секрет"));
    return o;
}

TEST_F(OrgTest, CopyIntoAnotherDatabaseMakesTheGroupTheMembershipAndTheOpenValues)
{
    auto source = loadOrg(session, sourceOrg(*this));
    TSDIBSession *other = otherDatabaseSession();
    TpdOrg target(other);
    // The other database has been given no group by this test, so the copy has to bring the root
    // over before it can attach the organisation to it.
    target.CopyFrom(source.get(), true, true);
    ASSERT_TRUE(target.HasID());
    std::unique_ptr<TpdOrgTree> root(TpdOrgTree::CreateRoot(other));
    ASSERT_TRUE(root->HasID());
    EXPECT_EQ(root->Name(), QStringLiteral("Контрагенты"));
    EXPECT_TRUE(root->ParentID().isNull());
    EXPECT_EQ(root->GetOrgs()->Count(), 1);
    // Reading into a new object shows what was really stored, not what the target still holds in
    // memory.
    TpdOrg reread(other);
    reread.Load(target.GetID());
    EXPECT_EQ(reread.Name(), QStringLiteral("ОМЕГА"));
    EXPECT_EQ(reread.WholeName(), QStringLiteral("ЗАО \"Омега\""));
    // The source has two values and one arrives: the closed licence is not copied.
    EXPECT_EQ(reread.GetParamsValues()->Count(), 1);
}

// The copy runs the other way here, from the second database into the main one. The root groups
// have different names but the same code 10, so only the code can match them.
TEST_F(OrgTest, CopyFromAnotherSessionMatchesTheGroupByCodeAndDeclaresTheParameters)
{
    TSDIBSession *other = otherDatabaseSession();
    TpdOrgTree root(other);
    root.SetName(QStringLiteral("Агенты там"));
    root.SetCode(10);
    root.Save();
    TpdOrgParams unn(other);
    unn.SetKod(QStringLiteral("UNN"));
    unn.SetNameRus(QStringLiteral("УНН"));
    unn.Save();
    TpdOrg source(other);
    source.SetName(QStringLiteral("Агент"));
    source.Save();
    TpdOrgParamsValues v(other);
    v.SetOrgId(source.GetID());
    v.SetOrgParamsId(unn.GetID());
    v.SetFvalue(QStringLiteral("190000009"));
    v.Save();
    // The value was saved separately after the source organisation, so a fresh object is loaded to
    // read the organisation together with it.
    TpdOrg fresh(other);
    fresh.Load(source.GetID());

    const TObjectID agents = group(QStringLiteral("Агенты здесь"), TObjectID(), 10);
    TpdOrg target(session);
    target.CopyFrom(&fresh, true, true);
    ASSERT_TRUE(target.HasID());
    // Still one group: the existing one with code 10 was reused, not joined by a second one named
    // as in the source.
    EXPECT_EQ(count(QStringLiteral("select count(*) from org_tree")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from org_tree_ref where tree_id = %1 and org_id = %2")
                        .arg(IDToStr(agents), IDToStr(target.GetID()))),
        1);
    // The parameter UNN was created only in the other database. The copy has to declare it for the
    // local group as well, so that the copied number can be read back by its code.
    EXPECT_EQ(count(QStringLiteral("select count(*) from org_params_and_tree where org_tree_id = %1").arg(IDToStr(agents))),
        1);
    TpdOrg reread(session);
    reread.Load(target.GetID());
    EXPECT_EQ(reread.UNN(), QStringLiteral("190000009"));
}

// Nothing here creates a group, unlike in the two tests above, so the copy finds no root to attach
// to and must stop with an error before leaving an organisation behind.
TEST_F(OrgTest, MissingRootStopsTheCopy)
{
    auto source = loadOrg(session, org(QStringLiteral("Сирота")));
    TSDIBSession *other = otherDatabaseSession();
    TpdOrg target(other);
    try {
        target.CopyFrom(source.get(), true, true);
        // Reached only if the copy raises nothing. Exceptions of other types are not caught here
        // and fail the test as well.
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найден корневой узел. \r\nОбратитесь к администратору."));
    }
    std::unique_ptr<TPDList> orgs(TPDList::CreateAll(other, &TpdOrg::staticMetaObject));
    EXPECT_EQ(orgs->Count(), 0);
}

TEST_F(OrgTest, ReadingNamesAndTaxNumbersOfAThousandOrganisations)
{
    const TObjectID name = param(QStringLiteral("ORGNAME"));
    const TObjectID unn = param(QStringLiteral("UNN"));
    for (int i = 0; i < 1000; ++i) {
        const TObjectID o = org(QStringLiteral("Организация %1").arg(i));
        value(o, name, QStringLiteral("Полное имя %1").arg(i));
        value(o, unn, QString::number(100000000 + i));
    }
    // The filling is finished and committed before the timer starts, so only the reading is
    // measured.
    session->Commit();
    QElapsedTimer timer;
    timer.start();
    // The list's meta-object is passed as well, since the cast to TpdOrgList is valid only if
    // CreateAll builds exactly that class.
    std::unique_ptr<TpdOrgList> list(static_cast<TpdOrgList *>(
        TPDList::CreateAll(session, &TpdOrg::staticMetaObject, &TpdOrgList::staticMetaObject)));
    int filled = 0;
    // Both values are read for each organisation inside the measured time. The count of filled
    // ones guards against a fast result that comes from missing values. The limit of 5000 ms
    // allows 5 ms per organisation on average.
    for (int i = 0; i < list->Count(); ++i)
        if (!list->GetItemAt(i)->WholeName().isEmpty() && !list->GetItemAt(i)->UNN().isEmpty())
            ++filled;
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(filled, 1000);
    EXPECT_LT(ms, 5000);
    std::printf("[ benchmark ] WholeName and UNN of 1000 organisations: %lld ms\n", static_cast<long long>(ms));
}

} // namespace

namespace {

TEST_F(OrgTest, NameTypedIntoAReferenceReloadsTheOrganisation)
{
    const TObjectID alpha = org(QStringLiteral("Альфа"));
    const TObjectID beta = org(QStringLiteral("Бета"));
    TpdPdr pdr(session);
    pdr.SetOrgId(alpha);
    // SetOrgId is part of the setup, so the flag is cleared; a modified sub-division further down
    // can then only come from the name typed into the reference.
    pdr.SetModified(false);
    TpdOrg *ref = pdr.GetOrg();
    ASSERT_EQ(ref->GetID(), alpha);
    // On an organisation reached through its owner, SetName searches instead of renaming: "бета"
    // loads the other organisation, and the sub-division takes over its id and becomes modified.
    ref->SetName(QStringLiteral("бета"));
    EXPECT_EQ(ref->GetID(), beta);
    EXPECT_EQ(ref->Name(), QStringLiteral("БЕТА"));
    EXPECT_TRUE(pdr.GetModified());
    EXPECT_EQ(pdr.GetOrgId(), beta);
    // An unknown name raises EAbort and the reference keeps the organisation it had. An empty
    // name, in contrast, is accepted and clears the reference.
    EXPECT_THROW(ref->SetName(QStringLiteral("гамма")), EAbort);
    EXPECT_EQ(ref->GetID(), beta);
    ref->SetName(QString());
    EXPECT_FALSE(ref->HasID());
}

TEST_F(OrgTest, GroupKindsTakenAndMembershipsByGroupCode)
{
    TpdOrgTree banks(session);
    // The kind is chosen by its name through TypeObject; no code is set by hand, yet the
    // membership is found below under group code 78.
    banks.TypeObject()->SetName(QStringLiteral("Банки"));
    banks.Save();
    const TObjectID o = org(QStringLiteral("Банк"));
    member(o, banks.GetID());
    auto *dm = static_cast<TSQLpdOrgTree *>(GetDMObject(session, &TpdOrgTree::staticMetaObject, false));
    // The second argument is a group to leave out of the check. With a null id the kind counts as
    // taken, but for the group that holds it the kind stays available, so that group can be saved
    // again.
    EXPECT_TRUE(dm->TypeTaken(TpdOrgTree::KindBanks, TObjectID()));
    EXPECT_FALSE(dm->TypeTaken(TpdOrgTree::KindBanks, banks.GetID()));
    auto *refs = static_cast<TSQLpdOrgTreeRef *>(GetDMObject(session, &TpdOrgTreeRef::staticMetaObject, false));
    refs->OpenByGroupCode(78);
    TpdOrgTreeRef r(session);
    // FetchNext fills the object from the opened rows. The assertion stops the test if there is no
    // row, since the checks after it read that object.
    ASSERT_TRUE(refs->FetchNext(&r));
    EXPECT_EQ(r.OrgID(), o);
    EXPECT_EQ(r.Org()->Name(), QStringLiteral("БАНК"));
}

} // namespace
