// The incoming and outgoing document kinds of the old model: their registration, texts, lines and
// binding, the period lists and the number check.
#include <core/base/tests/core_test_util.h>
#include "blanks_fixture.h"

#include <blanks/bso_doc_in.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_registry.h>

#include <algorithm>

using namespace zelmar::testing;

namespace {

// The tests walk the document classes through their QMetaObject, so one loop covers several kinds,
// and they compare three views of a document: its visible lines, its objects, and the rows that
// value() reads from the database. The helpers below hand out unsaved objects, so a test that
// checks rows must save or bind first.
class BsoKindsTest : public BlanksTest
{
protected:
    // The caller owns the result, so each test wraps it in a unique_ptr at once. The class is
    // chosen at run time, which is why callers cast the TPDObject down themselves.
    TPDObject *make(const QMetaObject *cls) { return TPDObject::Create(cls, session); }
    // A line of an incoming document: a pack of the type start..end costing sum.
    static TpdBSOObj *addLine(TpdBSODoc *doc, qint64 type, double start, double end, double sum = 0)
    {
        // AddNew puts the line into the document's visible list, so the returned pointer is for
        // reading and changing it, not for deleting. Nothing is saved here; the setters already
        // reach the document's objects through the mirroring that later tests check.
        auto *line = static_cast<TpdBSOObj *>(doc->GetVisibleObjects()->AddNew());
        // Type 0 leaves the type unset, which is how the binding test gets an incomplete line.
        if (type)
            line->SetBSOTypeID(id(type));
        line->SetStartNum(start);
        line->SetEndNum(end);
        line->SetPSumCur(sum);
        return line;
    }
    // The ids are compared with literal lists, where order counts. Sorting makes the comparison
    // depend on which documents were found, not on the order in which the query returned them.
    QList<qint64> sorted(TPDList *list)
    {
        QList<qint64> ids = idsOf(list);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// The position gives the kind number: entry i has kind i + 1, so InKinds[3] is kind 4. Later tests
// pick classes by index, so reordering the entries would break their tables as well as the
// registration test.
const QMetaObject *const InKinds[] = {&TpdBSODocInOrg::staticMetaObject,     &TpdBSODocInPdr::staticMetaObject,
                                      &TpdBSODocInLievePdr::staticMetaObject, &TpdBSODocInLieveOrg::staticMetaObject,
                                      &TpdBSODocInComPdr::staticMetaObject,   &TpdBSODocInComOrg::staticMetaObject};
// These count downwards: entry i has kind -(i + 1), so OutKinds[0] is -1 and OutKinds[7] is -8.
const QMetaObject *const OutKinds[] = {
    &TpdBSODocOutPdr::staticMetaObject,         &TpdBSODocOutOrg::staticMetaObject,
    &TpdBSODocOutWOffPdr::staticMetaObject,     &TpdBSODocOutWOffOrg::staticMetaObject,
    &TpdBSODocOutWOffPdrAuto::staticMetaObject, &TpdBSODocOutWOffOrgAuto::staticMetaObject,
    &TpdBSODocOutWOffByNum::staticMetaObject,   &TpdBSODocOutPdrOrg::staticMetaObject};

} // namespace

TEST_F(BsoKindsTest, EveryKindIsRegisteredWithItsNumberAndMapper)
{
    // The expected number moves in step with the array, 1 to 6 here and -1 to -8 in the second
    // loop. A class added anywhere but at the end shifts the expectation for all that follow it.
    int kind = 1;
    for (const QMetaObject *cls : InKinds) {
        std::unique_ptr<TPDObject> doc(make(cls));
        EXPECT_EQ(static_cast<TpdBSODoc *>(doc.get())->DocTypeID(), id(kind)) << cls->className();
        // The mapper comes back as a base pointer, so dynamic_cast tells which family it belongs
        // to: a mapper of the other direction gives null and fails the check.
        EXPECT_NE(dynamic_cast<TSQLpdBSODocIn *>(doc->GetDMObject()), nullptr) << cls->className();
        ++kind;
    }
    kind = -1;
    for (const QMetaObject *cls : OutKinds) {
        std::unique_ptr<TPDObject> doc(make(cls));
        EXPECT_EQ(static_cast<TpdBSODoc *>(doc.get())->DocTypeID(), id(kind)) << cls->className();
        EXPECT_NE(dynamic_cast<TSQLpdBSODocOut *>(doc->GetDMObject()), nullptr) << cls->className();
        --kind;
    }
    EXPECT_EQ(FindPDClass(QStringLiteral("TpdBSODocOutPdrOrg")), &TpdBSODocOutPdrOrg::staticMetaObject);
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdBSODocIn::staticMetaObject), QStringLiteral("Поступление БСО"));
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdBSODocOut::staticMetaObject), QStringLiteral("Выбытие БСО"));
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdBSODocOutPdrOrg::staticMetaObject),
              QStringLiteral("Выбитие БСО на подразделение другой организации"));
}

TEST_F(BsoKindsTest, SourceAndTargetTextsFollowTheKind)
{
    const char *const src = "Касса 1(Иванов И.И.)";
    const char *const tgt = "Касса 2(Петров П.П.)";
    const char *const org = "АГЕНТСТВО";
    const struct
    {
        const QMetaObject *cls;
        const char *source, *target;
    } cases[] = {
        {InKinds[0], org, tgt}, {InKinds[1], src, tgt}, {InKinds[2], "", tgt}, {InKinds[3], "", org},
        {InKinds[4], "", tgt},  {InKinds[5], "", org},  {OutKinds[0], src, tgt}, {OutKinds[1], src, org},
        {OutKinds[2], src, ""}, {OutKinds[3], org, ""}, {OutKinds[4], src, ""},  {OutKinds[5], org, ""},
        {OutKinds[6], "", ""},  {OutKinds[7], org, tgt},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TPDObject> made(make(c.cls));
        auto *doc = static_cast<TpdBSODoc *>(made.get());
        fillDocument(doc, 1, day(1, 3), 1);
        // The second organisation is set for all kinds, yet kinds -1 and -8 are still expected to
        // show Petrov's desk. This proves that it is a fallback which does not override a filled
        // sub-division and person.
        doc->SetOrgDopID(id(OtherOrg));
        EXPECT_EQ(doc->property("SrcName").toString(), QString::fromUtf8(c.source)) << c.cls->className();
        EXPECT_EQ(doc->property("TgtName").toString(), QString::fromUtf8(c.target)) << c.cls->className();
    }
    // without a target sub-division and person, kinds -1 and -8 go to the second organisation
    for (const QMetaObject *cls : {OutKinds[0], OutKinds[7]}) {
        std::unique_ptr<TPDObject> made(make(cls));
        auto *doc = static_cast<TpdBSODocOut *>(made.get());
        doc->SetOrgDopID(id(OtherOrg));
        EXPECT_EQ(doc->TgtName(), QStringLiteral("ДРУГАЯ ОРГАНИЗАЦИЯ")) << cls->className();
        // A sub-division alone is enough to displace the second organisation. The person's place
        // stays as empty brackets, because no target person was set.
        doc->SetPdrTgtID(id(Desk2));
        EXPECT_EQ(doc->TgtName(), QStringLiteral("Касса 2()")) << cls->className();
    }
    // a kind the tables do not list
    TpdBSODocOut odd(session);
    // The known outgoing kinds end at -8, so -9 takes the path for an unlisted kind, which must
    // give an empty text and not fail.
    odd.SetDocTypeID(id(-9));
    EXPECT_EQ(odd.SrcName(), QString());
}

TEST_F(BsoKindsTest, ThePeriodListsKeepTheirDirection)
{
    // The ids run from 9951 to 9959. Kinds 1 to 6 fall in January, one outgoing document lies
    // among them, and two incoming ones lie just outside the month. The row at 18:00 on 31 January
    // shows whether the last day counts in full.
    exec(QStringLiteral("insert into bso_doc (doc_id, status, num_reg, dat_reg, doc_type_id) select 9950 + d.id, 2,"
                        " d.id, d.dat, d.kind from (select 1 as id, cast('2024-01-01' as timestamp) as dat, 1 as kind"
                        " from rdb$database union all select 2, '2024-01-05', 2 from rdb$database"
                        " union all select 3, '2024-01-10', 3 from rdb$database"
                        " union all select 4, '2024-01-15', 4 from rdb$database"
                        " union all select 5, '2024-01-20', 5 from rdb$database"
                        " union all select 6, '2024-01-31 18:00', 6 from rdb$database"
                        " union all select 7, '2024-01-10', -1 from rdb$database"
                        " union all select 8, '2024-02-01', 1 from rdb$database"
                        " union all select 9, '2023-12-31 23:00', 2 from rdb$database) d"));
    const auto incoming = [&](const QString &where, TDateTime from, TDateTime to) {
        std::unique_ptr<TpdBsoDocInList> list(TpdBsoDocInList::CreateByPeriod(session, where, from, to));
        // List items are made as the common incoming class, whatever kind the row holds, so code
        // that uses the list must tell kinds apart by DocTypeID and not by class.
        for (int i = 0; i < list->Count(); ++i)
            EXPECT_EQ(list->Items(i)->metaObject(), &TpdBSODocIn::staticMetaObject);
        return sorted(list.get());
    };
    const QString all = QStringLiteral("0=0");
    QList<qint64> january;
    // The statements are recorded to check how the dates travel: the last SQL text must not
    // contain the year, so the period has to be passed as parameters and not written into the
    // statement.
    QStringList sent = statementsDuring([&] { january = incoming(all, day(1, 1), day(31, 1)); });
    EXPECT_EQ(january, (QList<qint64> {9951, 9952, 9953, 9954, 9955, 9956}));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_FALSE(sent.last().contains(QStringLiteral("2024"))) << sent.last().toStdString();
    // The open-ended periods below reach beyond January, so this condition confines them to the
    // rows inserted above.
    const QString inserted = QStringLiteral("doc_id > 9950");
    // An empty date leaves that side of the period open. From 1 February onwards only 9958
    // remains, and the next check, open at the start, finds 9959 although it is dated 23:00 on the
    // closing day.
    EXPECT_EQ(incoming(inserted, day(1, 2), TDateTime()), QList<qint64> {9958});
    EXPECT_EQ(incoming(inserted, TDateTime(), day(31, 12, 2023)), QList<qint64> {9959});
    EXPECT_EQ(incoming(QStringLiteral("doc_type_id = 2"), day(1, 1), day(31, 1)), QList<qint64> {9952});
    // Equal bounds mean one whole day, not one instant: the document of 18:00 is found for 31
    // January to 31 January.
    std::unique_ptr<TpdBsoDocInList> january2(TpdBsoDocInList::CreateByPeriod(session, all, day(31, 1), day(31, 1)));
    ASSERT_EQ(january2->Count(), 1);
    EXPECT_EQ(january2->Items(0)->DocTypeID(), id(6));
    std::unique_ptr<TpdBsoDocOutList> out(TpdBsoDocOutList::CreateByPeriod(session, all, day(1, 1), day(31, 1)));
    EXPECT_EQ(sorted(out.get()), QList<qint64> {9957});
    EXPECT_EQ(out->Items(0)->metaObject(), &TpdBSODocOut::staticMetaObject);
}

TEST_F(BsoKindsTest, TheLinesOfAnIncomingDocumentAreMirroredIntoItsPacks)
{
    auto doc = document<TpdBSODocInOrg>(21, day(1, 4));
    TpdBSOObjList *lines = doc->GetVisibleObjects();
    TpdBSOObjList *objects = doc->GetObjects();
    TpdBSOObj *line = addLine(doc.get(), Type777, 5000, 5099, 50);
    // The flag is cleared so that the check after SetEndNum can show that changing a line, not
    // adding it, marks the document as modified.
    doc->SetModified(false);
    ASSERT_EQ(objects->Count(), 1);
    for (const char *name : {"StartNum", "EndNum", "PCount", "BSOTypeID", "KodAvia", "PSumCur"})
        EXPECT_EQ(objects->Items(0)->property(name), line->property(name)) << name;
    line->SetEndNum(5049);
    EXPECT_EQ(objects->Items(0)->EndNum(), 5049);
    EXPECT_TRUE(doc->GetModified());
    lines->SetCursor(0);
    // DeleteCurrent works on the cursor's line, so the cursor has to be set first. The mirrored
    // object must go along with the line, or a later save could still store it.
    lines->DeleteCurrent();
    EXPECT_EQ(objects->Count(), 0);

    addLine(doc.get(), Type777, 5000, 5099, 50);
    addLine(doc.get(), Type777, 5100, 5199, 50);
    doc->Save();
    EXPECT_TRUE(doc->BindVisiblePacks(id(OwnOrg)));
    // Equal ids mean that a line and its mirrored object stand for one stored pack. If each were
    // stored by itself there would be four rows here instead of two.
    EXPECT_EQ(idsOf(objects), idsOf(lines));
    const QString stored = QStringLiteral("select count(*) from bso_obj where doc_create_id = ") + IDToStr(doc->GetID());
    EXPECT_EQ(value(stored).toInt(), 2);
    // The second save must find the packs already stored and insert nothing. The document's count
    // is then the sum over its lines, 100 + 100 = 200.
    doc->Save();
    EXPECT_EQ(value(stored).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select pcount from bso_doc where doc_id = ") + IDToStr(doc->GetID())).toInt(), 200);
    doc->ReloadObjects();
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()), (QStringList {QStringLiteral("5000-5099"), QStringLiteral("5100-5199")}));
}

TEST_F(BsoKindsTest, IncomingBindingGivesTheLinesTheTargetAndStopsAtAnIncompleteLine)
{
    // Kinds 1 and 2 give the line the organisation passed to BindVisiblePacks, while kinds 4 and 6
    // give it the document's own OrgID. The two values are made to differ below, so a mix-up
    // shows.
    const struct
    {
        const QMetaObject *cls;
        qint64 org;
    } cases[] = {{InKinds[0], OwnOrg}, {InKinds[1], OwnOrg}, {InKinds[3], OtherOrg}, {InKinds[5], OtherOrg}};
    double start = 6000;
    for (const auto &c : cases) {
        std::unique_ptr<TPDObject> made(make(c.cls));
        auto *doc = static_cast<TpdBSODocIn *>(made.get());
        fillDocument(doc, 30, day(2, 4), 1);
        doc->SetOrgID(id(OtherOrg));
        doc->Save();
        TpdBSOObj *line = addLine(doc, Type777, start, start + 9);
        ASSERT_TRUE(doc->BindVisiblePacks(id(OwnOrg))) << c.cls->className();
        EXPECT_EQ(line->DocCreateID(), doc->GetID());
        EXPECT_EQ(line->DocInId(), doc->GetID());
        EXPECT_EQ(line->DatIn(), day(2, 4));
        EXPECT_EQ(line->DatCreate(), day(2, 4));
        EXPECT_EQ(line->PdrID(), id(Desk2));
        EXPECT_EQ(line->MolID(), id(Petrov));
        EXPECT_EQ(line->OrgID(), id(c.org)) << c.cls->className();
        EXPECT_FALSE(line->GetModified());
        // Each case gets its own hundred, 6000-6009, then 6100-6109 and so on, so that packs
        // stored by earlier cases do not overlap the next one.
        start += 100;
    }
    // the second line has no airline code: the first is bound and saved, then false
    auto doc = document<TpdBSODocInOrg>(31, day(2, 4));
    addLine(doc.get(), Type777, 7000, 7009);
    // Binding goes through the lines in order and is not all or nothing: 7000-7009 is stored
    // although the result is false. A caller that needs the whole document must roll back by
    // itself.
    addLine(doc.get(), 0, 7100, 7109);
    EXPECT_FALSE(doc->BindVisiblePacks(id(OwnOrg)));
    EXPECT_EQ(value(QStringLiteral("select start_num from bso_obj where doc_create_id = ") + IDToStr(doc->GetID()))
                  .toInt(),
              7000);
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj where start_num = 7100")).toInt(), 0);
}

TEST_F(BsoKindsTest, AnOutgoingDocumentShowsItsIssuedChildren)
{
    auto pack = rootPack(1000, 1099, 100);
    auto other = rootPack(2000, 2099, 100);
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    pack->IssueRanges(doc.get(), QStringLiteral("1010-1019"), id(OwnOrg));
    // Taking 1010-1019 out of 1000-1099 leaves 1000-1009 and 1020-1099. All three pieces count as
    // objects of the document, but the visible lines show just the issued one.
    EXPECT_EQ(doc->GetObjects()->Count(), 3);
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()), QStringList {QStringLiteral("1010-1019")});
    // read from the database, the same
    std::unique_ptr<TpdBSODocOut> read(
        static_cast<TpdBSODocOut *>(TPDObject::CreateById(&TpdBSODocOut::staticMetaObject, session, doc->GetID())));
    EXPECT_EQ(read->GetObjects()->Count(), 3);
    EXPECT_EQ(rangesOf(read->GetVisibleObjects()), QStringList {QStringLiteral("1010-1019")});
    // further issues and a cancel are mirrored into the lines
    doc->SetModified(false);
    other->IssueRanges(doc.get(), QStringLiteral("2050"), id(OwnOrg));
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()), (QStringList {QStringLiteral("1010-1019"), QStringLiteral("2050")}));
    EXPECT_EQ(doc->GetObjects()->Count(), 6);
    EXPECT_TRUE(doc->GetModified());
    // An empty range text cancels what this pack issued to the document. Its three pieces leave
    // the objects, 6 - 3 = 3, and those of the other pack stay.
    pack->IssueRanges(doc.get(), QString(), id(OwnOrg));
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()), QStringList {QStringLiteral("2050")});
    EXPECT_EQ(doc->GetObjects()->Count(), 3);
}

TEST_F(BsoKindsTest, OutgoingBindingGivesTheOwnOrganisationExceptToThreeKinds)
{
    // Kind -2 takes the document's OrgID, kinds -3 and -4 leave the pack with no organisation,
    // shown as 0, and the other five take the one passed to BindVisiblePacks.
    const struct
    {
        const QMetaObject *cls;
        qint64 org;
    } cases[] = {{OutKinds[0], OwnOrg}, {OutKinds[1], OtherOrg}, {OutKinds[2], 0},      {OutKinds[3], 0},
                 {OutKinds[4], OwnOrg}, {OutKinds[5], OwnOrg},   {OutKinds[6], OwnOrg}, {OutKinds[7], OwnOrg}};
    double start = 1000;
    for (const auto &c : cases) {
        auto pack = rootPack(start, start + 9, 10);
        std::unique_ptr<TPDObject> made(make(c.cls));
        auto *doc = static_cast<TpdBSODocOut *>(made.get());
        fillDocument(doc, 40, day(5, 3), 1);
        doc->SetOrgID(id(OtherOrg));
        doc->Save();
        // The star issues the whole pack, so there is one line and no remainder. It is issued with
        // the other organisation on purpose: where the table expects the own one, it can only have
        // come from the binding that follows.
        pack->IssueRanges(doc, QStringLiteral("*"), id(OtherOrg));
        doc->BindVisiblePacks(id(OwnOrg));
        ASSERT_EQ(doc->GetVisibleObjects()->Count(), 1);
        EXPECT_EQ(doc->GetVisibleObjects()->Items(0)->OrgID(), id(c.org)) << c.cls->className();
        EXPECT_EQ(doc->GetObjects()->Items(0)->OrgID(), id(c.org)) << c.cls->className();
        EXPECT_EQ(value(QStringLiteral("select coalesce(org_id, 0) from bso_obj where doc_in_id = ")
                        + IDToStr(doc->GetID()))
                      .toLongLong(),
                  c.org)
            << c.cls->className();
        start += 100;
    }
}

TEST_F(BsoKindsTest, ARegistrationNumberOfAnotherOutgoingDocument)
{
    auto seven = document<TpdBSODocOutPdr>(7, day(5, 3));
    auto eight = document<TpdBSODocOutWOffOrg>(8, day(5, 3));
    auto incoming = document<TpdBSODocInOrg>(9, day(5, 3));
    auto *mapper = dynamic_cast<TSQLpdBSODocOut *>(seven->GetDMObject());
    // The second argument is the document to leave out, so number 7 exists for document eight but
    // not for seven itself. An empty id leaves out none. Number 8 is found although it belongs to
    // another outgoing class, and 9 is not, since that document is incoming.
    const struct
    {
        int number;
        TObjectID doc;
        bool exists;
    } cases[] = {{7, eight->GetID(), true}, {7, seven->GetID(), false}, {8, TObjectID(), true},
                 {9, TObjectID(), false}, {10, TObjectID(), false}};
    for (const auto &c : cases)
        EXPECT_EQ(mapper->NumRegExists(c.number, c.doc), c.exists) << c.number;
}

TEST_F(BsoKindsTest, ALineTakesANewTypeAfterItsTypeWasRead)
{
    auto doc = document<TpdBSODocInOrg>(32, day(2, 4));
    TpdBSOObj *line = addLine(doc.get(), TypeTkt, 8000, 8009);
    // the grid reads the type's code; the mirror copies the line when the type changes
    EXPECT_EQ(line->BSOTypeCodeSim(), QStringLiteral("TKT"));
    // The type was already read through the line, so the setter must drop what was read before.
    // The airline code has to follow the new type both on the line and on its mirrored copy.
    line->SetBSOTypeID(id(Type777));
    EXPECT_EQ(line->KodAvia(), QStringLiteral("777"));
    ASSERT_EQ(doc->GetObjects()->Count(), 1);
    EXPECT_EQ(doc->GetObjects()->Items(0)->BSOTypeID(), id(Type777));
    EXPECT_EQ(doc->GetObjects()->Items(0)->KodAvia(), QStringLiteral("777"));
}

TEST_F(BsoKindsTest, ADocumentIssuesFromTheFreePacksOfItsSourceAndTheParentsItSplit)
{
    auto doc = document<TpdBSODocOutPdr>(33, day(10, 3));
    // The document's id goes into the search because packs it has split itself remain on offer to
    // it. The list is built anew on each call, so the calls before and after the issue can be
    // compared.
    const auto offered = [&](bool byOrg, TDateTime date) {
        std::unique_ptr<TpdBSOObjList> packs(
            TpdBSOObjList::CreateForIssue(session, byOrg, id(OwnOrg), id(Desk1), id(Ivanov), doc->GetID(), date));
        return idsOf(packs.get());
    };
    // Ivanov's remainders of the closed move; not the issued root, not the arrival in work
    EXPECT_EQ(offered(false, day(10, 3)), (QList<qint64> {RemainderLow, RemainderHigh}));
    // arrived by the date only
    EXPECT_EQ(offered(false, day(29, 2)), QList<qint64>());
    // Searching by organisation reaches beyond Ivanov's packs, so the test checks membership and
    // not the full list.
    const QList<qint64> byOrg = offered(true, day(10, 3));
    EXPECT_TRUE(byOrg.contains(RemainderLow) && byOrg.contains(Root777));
    EXPECT_FALSE(byOrg.contains(Root) || byOrg.contains(RootInWork));
    // a pack the document split is offered again; its pieces are not
    auto low = load<TpdBSOObj>(RemainderLow);
    low->IssueRanges(doc.get(), QStringLiteral("4212345000-4212345004"), id(OwnOrg));
    EXPECT_EQ(offered(false, day(10, 3)), (QList<qint64> {RemainderLow, RemainderHigh}));
}
