// Issuing blanks from packs of the old model on Firebird: the split, the sums, re-issue and cancel,
// the refusals, and two desks at one pack.
#include <core/base/tests/core_test_util.h>
#include "blanks_fixture.h"

#include <QSet>

#include <blanks/bso_doc_in.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>

#include <functional>

using namespace zelmar::testing;

namespace {

// Packs are split by IssueRanges or IssueCount on loaded objects, and the results are read back
// through children(), issueOf() and rows(), so the checks cover the stored rows as well as the
// objects in memory.
class BsoIssueTest : public BlanksTest
{
protected:
    // The children of a pack as stored (the session's own changes included).
    std::unique_ptr<TpdBSOObjList> children(TpdBSOObj *pack, TDMSession *on = nullptr)
    {
        return std::unique_ptr<TpdBSOObjList>(TpdBSOObjList::CreateChildren(on ? on : session, pack->GetID()));
    }
    // The temporary list lives until the end of the full expression, so the raw pointer stays
    // valid while rangesOf reads it. The strings returned do not depend on it.
    QStringList childRanges(TpdBSOObj *pack) { return rangesOf(children(pack).get()); }
    // The pack's stored issue: "range|doc_out_id|dat_out".
    QString issueOf(TpdBSOObj *pack)
    {
        // The inner cast to date drops the time of day, so the text can be compared with
        // "2024-03-05". The coalesce calls turn a pack without an issue into "||" instead of a
        // null.
        return value(QStringLiteral("select coalesce(range, '') || '|' || coalesce(cast(doc_out_id as varchar(20)), '')"
                                    " || '|' || coalesce(cast(cast(dat_out as date) as varchar(10)), '')"
                                    " from bso_obj where obj_id = ")
                     + IDToStr(pack->GetID()))
            .toString();
    }
    int rows() { return value(QStringLiteral("select count(*) from bso_obj")).toInt(); }
};

} // namespace

// An issue cuts the whole pack into children in number order: the pieces named in the list go to
// the target of the document, and the gaps between them become children too but stay with the
// holder. The pack itself is kept as their parent and remembers the issued list.
TEST_F(BsoIssueTest, TheIssuedRangesGoToTheTargetAndTheGapsStay)
{
    // One hundred blanks for 100 make each blank cost 1, so below the sum of a child must equal
    // its count.
    auto pack = rootPack(1000, 1099, 100);
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    pack->IssueRanges(doc.get(), QStringLiteral("1010-1019, 1050"), id(OtherOrg));

    auto made = children(pack.get());
    ASSERT_EQ(rangesOf(made.get()),
              (QStringList {QStringLiteral("1000-1009"), QStringLiteral("1010-1019"), QStringLiteral("1020-1049"),
                            QStringLiteral("1050"), QStringLiteral("1051-1099")}));
    for (int i = 0; i < made->Count(); ++i) {
        TpdBSOObj *child = made->Items(i);
        // The children alternate between gap and issued piece, so the ones at 1 and 3 are
        // 1010-1019 and 1050.
        const bool issued = i == 1 || i == 3;
        const QString at = rangesOf(made.get()).at(i);
        EXPECT_EQ(child->ParentID(), pack->GetID()) << at.toStdString();
        // The gaps are also created by this document; that is how it can find and remove them on a
        // re-issue or a cancel.
        EXPECT_EQ(child->DocCreateID(), doc->GetID()) << at.toStdString();
        EXPECT_EQ(child->DatCreate(), day(5, 3)) << at.toStdString();
        // A new child has no issue of its own yet, whether it is a gap or an issued piece, so
        // either can be split further.
        EXPECT_EQ(child->DatOut(), TDateTime()) << at.toStdString();
        EXPECT_EQ(child->DocOutID(), TObjectID()) << at.toStdString();
        EXPECT_DOUBLE_EQ(child->Nds(), 0) << at.toStdString();
        EXPECT_EQ(child->BSOTypeID(), id(TypeTkt)) << at.toStdString();
        EXPECT_DOUBLE_EQ(child->PSumCur(), child->PCount()) << at.toStdString();
        // An issued piece arrives with the issuing document and on its date. A gap keeps the
        // arrival of the pack, as its blanks have not moved.
        EXPECT_EQ(child->DocInId(), issued ? doc->GetID() : id(ArrivalClosed)) << at.toStdString();
        EXPECT_EQ(child->DatIn(), issued ? day(5, 3) : day(1, 3)) << at.toStdString();
        EXPECT_EQ(child->MolID(), id(issued ? Petrov : Ivanov)) << at.toStdString();
        EXPECT_EQ(child->PdrID(), id(issued ? Desk2 : Desk1)) << at.toStdString();
        EXPECT_EQ(child->OrgID(), id(issued ? OtherOrg : OwnOrg)) << at.toStdString();
        EXPECT_EQ(child->FlowHistory().endsWith(QStringLiteral("\nДок. №7 от 05.03.2024")), issued) << at.toStdString();
    }
    // The stored list is normalised: the blank after the comma in the request is gone.
    EXPECT_EQ(issueOf(pack.get()), QStringLiteral("1010-1019,1050|") + IDToStr(doc->GetID()) + QStringLiteral("|2024-03-05"));
    // the document holds every child and shows the issued ones
    EXPECT_EQ(doc->GetObjects()->Count(), 5);
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()), (QStringList {QStringLiteral("1010-1019"), QStringLiteral("1050")}));
}

TEST_F(BsoIssueTest, TheIssuedChildsOrganisationFollowsTheKind)
{
    // The organisation passed to IssueRanges is OtherOrg in each case; the kind of the document
    // decides whether it is used. The move between organisations leaves OwnOrg, and the write-offs
    // leave none, given here as 0.
    const struct
    {
        std::function<std::unique_ptr<TpdBSODoc>()> make;
        qint64 org;
    } cases[] = {
        {[&] { return std::unique_ptr<TpdBSODoc>(document<TpdBSODocOutPdr>(1, day(5, 3))); }, OtherOrg},
        {[&] { return std::unique_ptr<TpdBSODoc>(document<TpdBSODocOutPdrOrg>(1, day(5, 3))); }, OtherOrg},
        {[&] { return std::unique_ptr<TpdBSODoc>(document<TpdBSODocOutOrg>(1, day(5, 3))); }, OwnOrg},
        {[&] { return std::unique_ptr<TpdBSODoc>(document<TpdBSODocOutWOffPdr>(1, day(5, 3))); }, 0},
        {[&] { return std::unique_ptr<TpdBSODoc>(document<TpdBSODocOutWOffOrgAuto>(1, day(5, 3))); }, 0},
        {[&] { return std::unique_ptr<TpdBSODoc>(document<TpdBSODocOutWOffByNum>(1, day(5, 3))); }, 0},
    };
    // Each case takes a pack 100 numbers further on (1000-1009, 1100-1109 and so on), so the
    // ranges never overlap.
    double start = 1000;
    for (const auto &c : cases) {
        auto pack = rootPack(start, start + 9, 10);
        auto doc = c.make();
        // The star stands for the whole pack: one child covers the full range, there are no gaps,
        // and the sum of 10 passes to it undivided.
        pack->IssueRanges(doc.get(), QStringLiteral("*"), id(OtherOrg));
        auto made = children(pack.get());
        ASSERT_EQ(made->Count(), 1) << doc->GetDocKind();
        EXPECT_EQ(made->Items(0)->OrgID(), id(c.org)) << doc->GetDocKind();
        EXPECT_DOUBLE_EQ(made->Items(0)->PSumCur(), 10) << doc->GetDocKind();
        start += 100;
    }
}

TEST_F(BsoIssueTest, TheLastChildTakesTheRounding)
{
    // each child costs the pack's sum times its share of the blanks, in cents rounded half up and
    // never more than is left; the last child takes the rest
    const struct
    {
        double start, end, sum;
        const char *list;
        // The sums are listed in number order with the gaps included. For 3000-3002 with 3001
        // issued they belong to 3000, 3001 and 3002, and the last gets 100 - 33.33 - 33.33 =
        // 33.34.
        QList<double> sums;
    } cases[] = {{1000, 1099, 100, "1000-1032", {33.00, 67.00}}, {2000, 2002, 100, "2000", {33.33, 66.67}},
                 {3000, 3002, 100, "3001", {33.33, 33.33, 33.34}},
                 // 1.50 * 99 / 100 = 1.485, rounded 1.49; the blank left 1.50 - 1.49
                 {4000, 4099, 1.50, "4000-4098", {1.49, 0.01}},
                 // 0.02 over four blanks: 0.005 each, rounded 0.01 for the first two; nothing is left
                 // for the third, and the last takes the rest, 0.00
                 {5000, 5003, 0.02, "5000,5002", {0.01, 0.01, 0.00, 0.00}}};
    for (const auto &c : cases) {
        auto pack = rootPack(c.start, c.end, c.sum);
        auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
        pack->IssueRanges(doc.get(), QString::fromLatin1(c.list), id(OwnOrg));
        auto made = children(pack.get());
        ASSERT_EQ(made->Count(), c.sums.size()) << c.list;
        for (int i = 0; i < made->Count(); ++i) {
            EXPECT_DOUBLE_EQ(made->Items(i)->PSumCur(), c.sums[i]) << c.list << " " << i;
            // The packs are made at rate 1, so the national sum must come out the same as the sum
            // in the currency.
            EXPECT_DOUBLE_EQ(made->Items(i)->PSumNde(), c.sums[i]) << c.list << " " << i;
        }
    }
}

TEST_F(BsoIssueTest, TheNationalSumIsSharedTheSameWayAndStored)
{
    // 1.50 at the rate 3 is 4.50 in national currency: 4.50 * 99 / 100 = 4.455, rounded 4.46, and
    // the blank left 0.04
    auto pack = rootPack(1000, 1099, 1.50);
    pack->SetKurs(3);
    pack->Save();
    ASSERT_DOUBLE_EQ(pack->PSumNde(), 4.50);
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    // Issuing 99 of 100 blanks leaves one gap, the blank 1099, which is the last child and takes
    // the rest of both sums.
    pack->IssueCount(doc.get(), 99, id(OwnOrg));
    const auto stored = [&](int start) {
        return value(QStringLiteral("select cast(psum_cur as numeric(18,2)) || '/' || cast(psum_nde as numeric(18,2))"
                                    " from bso_obj where parent_id = %1 and start_num = %2")
                         .arg(IDToStr(pack->GetID()))
                         .arg(start))
            .toString();
    };
    // The national sum is split on its own and not converted from the rounded share: 1.49 * 3
    // would give 4.47, whereas 4.455 rounds to 4.46. The two children still add up to 1.50 and
    // 4.50.
    EXPECT_EQ(stored(1000), QStringLiteral("1.49/4.46"));
    EXPECT_EQ(stored(1099), QStringLiteral("0.01/0.04"));
    // the children keep the pack's unit cost: a further split of the issued child shares its own sum
    auto made = children(pack.get());
    ASSERT_EQ(made->Count(), 2);
    auto later = document<TpdBSODocOutPdr>(8, day(6, 3));
    // The child of 99 blanks is split in its turn, so its 1.49 is what gets shared: 49 blanks are
    // issued and the 50 from 1049 to 1098 stay.
    made->Items(0)->IssueRanges(later.get(), QStringLiteral("1000-1048"), id(OwnOrg));
    // 1.49 * 49 / 99 = 0.7374..., 0.74; the rest 0.75
    auto grand = children(made->Items(0));
    ASSERT_EQ(grand->Count(), 2);
    EXPECT_DOUBLE_EQ(grand->Items(0)->PSumCur(), 0.74);
    EXPECT_DOUBLE_EQ(grand->Items(1)->PSumCur(), 0.75);
}

TEST_F(BsoIssueTest, ACountIssuesTheFirstBlanks)
{
    auto pack = rootPack(1000, 1099, 100);
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    // A count above the 100 blanks of the pack is refused as a whole; it is not cut down to what
    // is there, and no child appears.
    EXPECT_EQ(failureText([&] { pack->IssueCount(doc.get(), 150, id(OwnOrg)); }),
              QStringLiteral("Запрошенное количесто бланков отсутствует"));
    EXPECT_EQ(childRanges(pack.get()), QStringList());
    pack->IssueCount(doc.get(), 5, id(OwnOrg));
    EXPECT_EQ(childRanges(pack.get()), (QStringList {QStringLiteral("1000-1004"), QStringLiteral("1005-1099")}));
    // A count is turned into a range from the start of the pack, so the pack remembers "1000-1004"
    // and not the number 5.
    EXPECT_EQ(pack->Range(), QStringLiteral("1000-1004"));
}

TEST_F(BsoIssueTest, SingleNumbersIssuedOneAfterAnotherFromTheRestEnterTheDocumentsListOnce)
{
    auto pack = rootPack(1000, 1099, 100);
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    // The first issue leaves 1000-1009, 1010 and 1011-1099. The next numbers lie in the last
    // piece, so each later issue has to be made from that piece and not from the original pack.
    pack->IssueRanges(doc.get(), QStringLiteral("1010"), id(OwnOrg));
    // the list is built now: the pieces of the next issues move into it as they are made
    for (const char *number : {"1020", "1030"}) {
        std::unique_ptr<TpdBSOObjList> pieces = children(pack.get());
        std::unique_ptr<TpdBSOObj> rest;
        for (int i = 0; i < pieces->Count(); ++i) {
            // The piece ending at 1099 is the untouched rest. It is loaded again by its id because
            // the list that holds the found object is destroyed at the end of this pass.
            if (pieces->Items(i)->EndNum() == 1099)
                rest.reset(static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, session,
                                                                          pieces->Items(i)->GetID())));
        }
        ASSERT_TRUE(rest);
        // After the swap pack is the rest to be split now, and the pack split before is released
        // at the end of the pass.
        pack.swap(rest);
        pack->IssueRanges(doc.get(), QString::fromLatin1(number), id(OwnOrg));
    }
    // Three issues with three children each give nine entries. The pieces 1011-1099 and 1021-1099
    // stay in the list although they were split later, because this document created them too.
    EXPECT_EQ(rangesOf(doc->GetObjects()),
              (QStringList {QStringLiteral("1000-1009"), QStringLiteral("1010"), QStringLiteral("1011-1099"),
                            QStringLiteral("1011-1019"), QStringLiteral("1020"), QStringLiteral("1021-1099"),
                            QStringLiteral("1021-1029"), QStringLiteral("1030"), QStringLiteral("1031-1099")}));
    // Ranges alone would not reveal one row held twice as two objects; nine different ids prove
    // that each entry is its own row.
    QSet<qint64> ids;
    for (int i = 0; i < doc->GetObjects()->Count(); ++i)
        ids.insert(doc->GetObjects()->Items(i)->GetID().toInt());
    EXPECT_EQ(ids.size(), 9);
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()),
              (QStringList {QStringLiteral("1010"), QStringLiteral("1020"), QStringLiteral("1030")}));
}

TEST_F(BsoIssueTest, ReissueReplacesTheChildrenAndAnEmptyListCancels)
{
    auto pack = rootPack(1000, 1099, 100);
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    pack->IssueRanges(doc.get(), QStringLiteral("1010-1019"), id(OwnOrg));
    // The pack has three children at this point. The re-issue also makes three, so an unchanged
    // row count shows that the old ones were deleted and not left beside the new.
    const int before = rows();
    pack->IssueRanges(doc.get(), QStringLiteral("1020-1029,1030-1039"), id(OwnOrg));
    // The neighbouring ranges 1020-1029 and 1030-1039 are joined, so one child 1020-1039 is made
    // of them.
    EXPECT_EQ(childRanges(pack.get()), (QStringList {QStringLiteral("1000-1019"), QStringLiteral("1020-1039"),
                                                      QStringLiteral("1040-1099")}));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(rangesOf(doc->GetObjects()), childRanges(pack.get()));
    EXPECT_EQ(rangesOf(doc->GetVisibleObjects()), QStringList {QStringLiteral("1020-1039")});
    // An empty list from the same document undoes the issue: the children go, and the range,
    // document and date of the pack are cleared in the row and in the loaded object.
    pack->IssueRanges(doc.get(), QString(), id(OwnOrg));
    EXPECT_EQ(childRanges(pack.get()), QStringList());
    EXPECT_EQ(issueOf(pack.get()), QStringLiteral("||"));
    EXPECT_EQ(pack->DatOut(), TDateTime());
    EXPECT_EQ(doc->GetObjects()->Count(), 0);
    EXPECT_EQ(doc->GetVisibleObjects()->Count(), 0);
}

// Each refusal is followed by a look at the row count and the stored issues, so a check that ran
// after the first write would be noticed even without a rollback.
TEST_F(BsoIssueTest, RefusalsComeBeforeAnythingIsWritten)
{
    auto pack = rootPack(1000, 1099, 100);
    auto first = document<TpdBSODocOutPdr>(7, day(5, 3));
    auto onward = document<TpdBSODocOutPdr>(8, day(6, 3));
    auto other = document<TpdBSODocOutPdr>(9, day(6, 3));
    // This document is dated 04.03, one day before the issue that created the child, so it cannot
    // issue from that child.
    auto early = document<TpdBSODocOutPdr>(10, day(4, 3));
    pack->IssueRanges(first.get(), QStringLiteral("1010-1019"), id(OwnOrg));
    auto made = children(pack.get());
    // Item 1 is the issued piece 1010-1019; item 0 is the gap 1000-1009. The list owns the object,
    // so made has to live as long as child is used.
    TpdBSOObj *child = made->Items(1);
    const int before = rows();
    const QString packIssue = issueOf(pack.get());

    const struct
    {
        const char *name;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"the list's check", [&] { pack->IssueRanges(first.get(), QStringLiteral("1090-1100"), id(OwnOrg)); },
         "Конечный номер 1100 не входит в диапазон номеров"},
        {"not a number", [&] { pack->IssueRanges(first.get(), QStringLiteral("12a"), id(OwnOrg)); },
         "Номер бланка \"12a\" не является целым числом"},
        {"issued by another document", [&] { pack->IssueRanges(other.get(), QStringLiteral("1050"), id(OwnOrg)); },
         "По бланкам 1000-1099 существует движение!"},
        {"cancelled by another document", [&] { pack->IssueRanges(other.get(), QString(), id(OwnOrg)); },
         "По бланкам 1000-1099 существует движение!"},
        {"dated before the parent's issue", [&] { child->IssueRanges(early.get(), QStringLiteral("1015"), id(OwnOrg)); },
         "По бланкам 1010-1019 существует движение!"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failureText(c.call), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(rows(), before) << c.name;
        EXPECT_EQ(issueOf(pack.get()), packIssue) << c.name;
        EXPECT_EQ(issueOf(child), QStringLiteral("||")) << c.name;
    }

    // a child issued onward: the re-issue and the cancel of its parent are refused with its message
    child->IssueRanges(onward.get(), QStringLiteral("1015"), id(OwnOrg));
    const int afterOnward = rows();
    // Both the re-issue and the cancel would have to delete the child 1010-1019, which has
    // children of its own by now. The message therefore names the range of the child and not that
    // of the pack.
    for (const QString &list : {QStringLiteral("1020-1029"), QString()}) {
        EXPECT_EQ(failureText([&] { pack->IssueRanges(first.get(), list, id(OwnOrg)); }),
                  QStringLiteral("По бланкам 1010-1019 существует движение!"))
            << list.toStdString();
        EXPECT_EQ(rows(), afterOnward);
        EXPECT_EQ(issueOf(pack.get()), packIssue);
        EXPECT_EQ(childRanges(child), (QStringList {QStringLiteral("1010-1014"), QStringLiteral("1015"),
                                                     QStringLiteral("1016-1019")}));
    }
}

TEST_F(BsoIssueTest, AFailureHalfwayLeavesThePackAsItWasAfterTheRollback)
{
    auto pack = rootPack(1000, 1099, 100);
    // The children take the control mark of the pack, so the trigger described in the fixture
    // refuses the one that starts at 1020.
    pack->SetControl(13);
    pack->Save();
    auto doc = document<TpdBSODocOutPdr>(7, day(5, 3));
    // This issue makes 1000-1089, 1090 and 1091-1099. None starts at 1020, so the trigger lets it
    // pass and the pack gets an earlier issue that can be lost.
    pack->IssueRanges(doc.get(), QStringLiteral("1090"), id(OwnOrg));
    session->Commit();
    const QStringList before = childRanges(pack.get());
    const int count = rows();
    // the third child, 1020-1049, cannot be inserted
    EXPECT_NE(failureText([&] { pack->IssueRanges(doc.get(), QStringLiteral("1010-1019, 1050"), id(OwnOrg)); }),
              QString());
    // The failure comes after the re-issue has begun to write, so it is the rollback that brings
    // back the children and the issue of 1090 committed before.
    session->Rollback();
    EXPECT_EQ(childRanges(pack.get()), before);
    EXPECT_EQ(rows(), count);
    EXPECT_EQ(issueOf(pack.get()), QStringLiteral("1090|") + IDToStr(doc->GetID()) + QStringLiteral("|2024-03-05"));
}

TEST_F(BsoIssueTest, TwoDesksAtOnePack)
{
    auto pack = rootPack(1000, 1099, 100);
    auto docA = document<TpdBSODocOutPdr>(7, day(5, 3), 2);
    session->Commit();
    TSDIBSession *desk = newSession(QStringLiteral("DESK2"));
    auto docB = document<TpdBSODocOutPdr>(8, day(5, 3), 1, desk);
    // This copy is read before the first desk issues anything, so it still shows a free pack when
    // it is used below.
    std::unique_ptr<TpdBSOObj> stale(
        static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, desk, pack->GetID())));

    pack->IssueRanges(docA.get(), QStringLiteral("1010-1019"), id(OwnOrg));
    // The first desk has written the pack but not committed, so the second meets its lock and is
    // refused before any child is made.
    EXPECT_EQ(failureText([&] { stale->IssueRanges(docB.get(), QStringLiteral("1020-1029"), id(OwnOrg)); }),
              QStringLiteral("Запись заблокирована другим пользователем"));
    EXPECT_EQ(children(stale.get(), desk)->Count(), 0);
    session->Commit();
    // The lock is gone after the commit, but the copy is older than the row. It is now refused as
    // changed, so the two messages tell a busy pack from an outdated one.
    EXPECT_EQ(failureText([&] { stale->IssueRanges(docB.get(), QStringLiteral("1020-1029"), id(OwnOrg)); }),
              QStringLiteral("Запись изменена другим пользователем"));
    // read again, it is the pack another document issued
    GetDMObject(desk, &TpdBSOObj::staticMetaObject, false)->ClearCache();
    // The cache of this attachment was cleared just before; otherwise the load could be served
    // with the pack as it was read first.
    std::unique_ptr<TpdBSOObj> fresh(
        static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, desk, pack->GetID())));
    EXPECT_EQ(fresh->DocOutID(), docA->GetID());
    EXPECT_EQ(failureText([&] { fresh->IssueRanges(docB.get(), QStringLiteral("1020-1029"), id(OwnOrg)); }),
              QStringLiteral("По бланкам 1000-1099 существует движение!"));
    desk->Commit();
    EXPECT_EQ(rangesOf(children(pack.get()).get()),
              (QStringList {QStringLiteral("1000-1009"), QStringLiteral("1010-1019"), QStringLiteral("1020-1099")}));
    // None of the three refused attempts may leave a child behind, even though the second desk has
    // committed its transaction.
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj where doc_create_id = ") + IDToStr(docB->GetID()))
                  .toInt(),
              0);
}

TEST_F(BsoIssueTest, TwoDesksReceivingOverlappingNumbersStoreOne)
{
    session->Commit();
    TSDIBSession *desk = newSession(QStringLiteral("DESK2"));
    // This follows the steps of receiving blanks: a document gets one line of 100 numbers, the
    // range is checked, the document is saved and its packs are bound. It returns false when the
    // range is taken; a lock held by another desk comes out as an exception.
    const auto receive = [&](TDMSession *on, int numReg, double start) {
        auto doc = std::make_unique<TpdBSODocInOrg>(on);
        fillDocument(doc.get(), numReg, day(1, 4), 2);
        auto *line = static_cast<TpdBSOObj *>(doc->GetVisibleObjects()->AddNew());
        line->SetBSOTypeID(id(Type777));
        line->SetStartNum(start);
        line->SetEndNum(start + 99);
        if (!line->IsRangeFree())
            return false;
        doc->Save();
        return doc->BindVisiblePacks(id(OwnOrg));
    };
    // The fixture holds the same numbers under the code "555", yet the range is free here: the
    // type of the line brings the code "777", and numbers are compared within a code.
    EXPECT_TRUE(receive(session, 21, 4212345000));
    // The second range, 4212345050-4212345149, shares fifty numbers with the first. That row is
    // not committed, so another attachment cannot read it, and the clash has to surface as a lock.
    EXPECT_EQ(failureText([&] { receive(desk, 22, 4212345050); }),
              QStringLiteral("Запись заблокирована другим пользователем"));
    session->Commit();
    // After the commit the first pack can be seen, so the same call now ends with a plain false
    // instead of an exception.
    EXPECT_FALSE(receive(desk, 22, 4212345050));
    desk->Commit();
    // The bounds leave out the fixture's own pack of the code "777", which starts at 4212347000,
    // so the one row counted is the pack of the first desk.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from bso_obj where kod_avia = '777' and start_num >= 4212345000"
                                    " and start_num < 4212346000"))
                  .toInt(),
              1);
}
