// The report queries of the old-model packs over pack trees made by issuing: presence, movement,
// orders, cards and write-offs, and their texts for both database kinds.
#include "blanks_fixture.h"

#include <blanks/bso_doc_in.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>
#include <blanks/bso_obj_sql.h>

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/sd_kinds.h>

using namespace zelmar::testing;

namespace {

// April 2024, blanks of the airline code 777:
// - 1000-1099 of Ivanov at Desk1, arrived with the closed arrival No 11 of 01.04; the closed move
//   No 12 of 15.04 (from Ivanov to Petrov, a move between two persons) issued 1010-1019 to Petrov
//   at Desk2, and the closed write-off No 13 of 20.04 wrote 1015 off that child;
// - 3000-3099 of the own organisation alone, arrived with the closed kind-4 arrival No 14 of
//   03.04; the closed kind -4 write-off No 15 of 20.04 wrote 3050 off;
// - 2000-2099 of the arrival No 16 of 02.04, still in work.
class BsoReportsTest : public BlanksTest
{
protected:
    // Builds the pack trees that the tests below query. The base class goes first, since the
    // documents and packs need its session. Each arrival must exist before its pack, which takes
    // the document's ID, and each pack must be saved before it is issued from. The last argument
    // of document() is the status: 2 is closed and 1 is in work.
    void SetUp() override
    {
        BlanksTest::SetUp();
        auto arrival = document<TpdBSODocInOrg>(11, day(1, 4), 2);
        clearSource(arrival.get());
        root = rootPack(1000, 1099, 100, Type777, arrival->GetID().toInt(), day(1, 4));
        auto orgArrival = document<TpdBSODocInLieveOrg>(14, day(3, 4), 2);
        clearSource(orgArrival.get());
        orgRoot = rootPack(3000, 3099, 100, Type777, orgArrival->GetID().toInt(), day(3, 4));
        // rootPack gives the pack a holder, so both the desk and the person are cleared and saved
        // to leave it with the organisation alone. This is why its rows carry the holder 0 and why
        // CreatePresenceOrg finds it.
        orgRoot->SetPdrID(TObjectID());
        orgRoot->SetMolID(TObjectID());
        orgRoot->Save();
        // The pack of this arrival lies below 4000 and so passes the filters of the helpers and of
        // the where text. A report that took in arrivals still in work would show 2000-2099 and
        // break the expected lists.
        auto inWork = document<TpdBSODocInOrg>(16, day(2, 4), 1);
        rootPack(2000, 2099, 100, Type777, inWork->GetID().toInt(), day(2, 4));

        auto move = document<TpdBSODocOutPdr>(12, day(15, 4), 2);
        root->IssueRanges(move.get(), QStringLiteral("1010-1019"), id(OwnOrg));
        // The children are read after the issue, because the issue creates them: 1000-1009,
        // 1010-1019 and 1020-1099. Items(1) is thus Petrov's 1010-1019, and writing 1015 off it
        // leaves 1010-1014 and 1016-1019 in stock.
        std::unique_ptr<TpdBSOObjList> children(TpdBSOObjList::CreateChildren(session, root->GetID()));
        auto writeOff = document<TpdBSODocOutWOffPdr>(13, day(20, 4), 2);
        clearTarget(writeOff.get(), Desk2, Petrov);
        children->Items(1)->IssueRanges(writeOff.get(), QStringLiteral("1015"), id(OwnOrg));
        auto orgWriteOff = document<TpdBSODocOutWOffOrg>(15, day(20, 4), 2);
        clearTarget(orgWriteOff.get(), 0, 0);
        orgRoot->IssueRanges(orgWriteOff.get(), QStringLiteral("3050"), id(OwnOrg));
    }
    // The packs are released before the base class tears down, so that neither outlives what the
    // base class holds.
    void TearDown() override
    {
        root.reset();
        orgRoot.reset();
        BlanksTest::TearDown();
    }
    // Leaves an arrival with no giving desk or person. It is then not a move between two persons,
    // the kind that movement modes 2 and 0 drop from the arrivals. The document is saved because
    // the reports read the database.
    static void clearSource(TpdBSODoc *doc)
    {
        doc->SetPdrSrcID(TObjectID());
        doc->SetMolSrcID(TObjectID());
        doc->Save();
    }
    // Despite its name this also sets the giving side, to the desk and person passed. The
    // receiving side is emptied, as a write-off hands the blanks to nobody. The organisation's own
    // write-off passes 0 for both.
    static void clearTarget(TpdBSODoc *doc, qint64 pdr, qint64 mol)
    {
        doc->SetPdrSrcID(id(pdr));
        doc->SetMolSrcID(id(mol));
        doc->SetPdrTgtID(TObjectID());
        doc->SetMolTgtID(TObjectID());
        doc->Save();
    }
    // Each row as "start|label|holder person", the packs of this fixture only (below 4000).
    static QStringList rows(TpdBSOObjList *made)
    {
        // Takes ownership of the list, so a Create call can be passed in directly and its result
        // is freed here.
        std::unique_ptr<TpdBSOObjList> list(made);
        QStringList texts;
        for (int i = 0; i < list->Count(); ++i) {
            TpdBSOObj *p = list->Items(i);
            // A report row is not a stored pack and must carry an empty ID. The failure is not
            // fatal, so the remaining rows are still collected and compared.
            EXPECT_EQ(p->GetID(), TObjectID());
            if (p->StartNum() < 4000)
                texts << QStringLiteral("%1|%2|%3").arg(qint64(p->StartNum())).arg(p->DocTypeForRep()).arg(p->MolID().toInt());
        }
        return texts;
    }
    // Like rows, takes ownership and keeps the packs below 4000, but gives just the number ranges.
    // The start is the text before the dash, and a single blank such as "1015" has no dash, so the
    // whole text is its number.
    static QStringList ranges(TpdBSOObjList *made)
    {
        std::unique_ptr<TpdBSOObjList> list(made);
        QStringList texts;
        for (const QString &r : rangesOf(list.get()))
            if (r.section(QLatin1Char('-'), 0, 0).toLongLong() < 4000)
                texts << r;
        return texts;
    }
    // The cast is unchecked: it holds as long as the session's mapper for TpdBSOObj is a
    // TSQLpdBSOObj.
    TSQLpdBSOObj *mapper() { return static_cast<TSQLpdBSOObj *>(GetDMObject(session, &TpdBSOObj::staticMetaObject, false)); }
    // Runs a query that has no Create function of its own in these tests. The open callback leaves
    // its result on the mapper and Fill then reads it, so both calls of mapper() have to reach the
    // same object. The caller owns the list; rows frees it.
    TpdBSOObjList *opened(const std::function<void(TSQLpdBSOObj *)> &open)
    {
        auto *list = new TpdBSOObjList(session);
        open(mapper());
        list->Fill(&TpdBSOObj::staticMetaObject, mapper());
        return list;
    }

    std::unique_ptr<TpdBSOObj> root;
    std::unique_ptr<TpdBSOObj> orgRoot;
    // The a. prefix is the alias of the pack in the report queries. The where text is pasted into
    // them as it is, so conditions must use that alias; OnParent turns it into c. where the parent
    // pack is meant.
    const QString ours = QStringLiteral("a.kod_avia = '777' and a.start_num < 4000");
};

// Decodes the items as UTF-8, which the Cyrillic labels of the expected rows need.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList texts;
    for (const char *item : items)
        texts << QString::fromUtf8(item);
    return texts;
}

} // namespace

// A document counts from the day after its date. The arrival of 01.04 is missing on 01.04 and
// present on 02.04; the move of 15.04 still shows 1000-1099 whole on 15.04 and in three pieces on
// 16.04. By 01.05 the write-offs of 20.04 have removed 1015 and 3050.
TEST_F(BsoReportsTest, PresenceIsWhatTheHoldersHadAtTheStartOfTheDay)
{
    const struct
    {
        TDateTime date;
        QStringList packs;
    } cases[] = {
        {day(1, 4), {}},
        {day(2, 4), list({"1000-1099"})},
        {day(15, 4), list({"1000-1099", "3000-3099"})},
        {day(16, 4), list({"1000-1009", "1010-1019", "1020-1099", "3000-3099"})},
        {day(1, 5), list({"1000-1009", "1010-1014", "1016-1019", "1020-1099", "3000-3049", "3051-3099"})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ranges(TpdBSOObjList::CreatePresence(session, ours, c.date)), c.packs)
            << c.date.toDate().toString().toStdString();
    EXPECT_EQ(ranges(TpdBSOObjList::CreatePresenceOrg(session, ours, day(16, 4))), list({"3000-3099"}));
    EXPECT_EQ(ranges(TpdBSOObjList::CreatePresencePdr(session, ours, day(16, 4))),
              list({"1000-1009", "1010-1019", "1020-1099"}));
    // the presence of a number at the end of a day
    std::unique_ptr<TpdBSOObj> holder(TpdBSOObj::CreateByNumberAt(session, QStringLiteral("777"), 1015, day(16, 4)));
    EXPECT_EQ(holder->MolID(), id(Petrov));
}

// A row shows only the start of its pack, so equal starts can mean different packs: 1000 arrives
// as 1000-1099 but remains as 1000-1009, and 1010 remains as 1010-1014. The move appears twice in
// mode 1, as Petrov's arrival and as Ivanov's issue. The comparison also fixes the order, by start
// and then by label.
TEST_F(BsoReportsTest, TheMovementStatementByMode)
{
    const struct
    {
        int mode;
        QString where;
        QStringList rows;
    } cases[] = {
        {1, ours,
         list({"1000|2. Поступление|9831", "1000|4. Остаток на конец периода|9831", "1010|2. Поступление|9832",
               "1010|3. Выбытие|9831", "1010|4. Остаток на конец периода|9832", "1015|3. Выбытие|9832",
               "1016|4. Остаток на конец периода|9832", "1020|4. Остаток на конец периода|9831",
               "3000|2. Поступление|0", "3000|4. Остаток на конец периода|0", "3050|3. Выбытие|0",
               "3051|4. Остаток на конец периода|0"})},
        // moves between two persons leave the arrivals, and with mode 0 the issues too
        {2, ours,
         list({"1000|2. Поступление|9831", "1000|4. Остаток на конец периода|9831", "1010|3. Выбытие|9831",
               "1010|4. Остаток на конец периода|9832", "1015|3. Выбытие|9832",
               "1016|4. Остаток на конец периода|9832", "1020|4. Остаток на конец периода|9831",
               "3000|2. Поступление|0", "3000|4. Остаток на конец периода|0", "3050|3. Выбытие|0",
               "3051|4. Остаток на конец периода|0"})},
        {0, ours,
         list({"1000|2. Поступление|9831", "1000|4. Остаток на конец периода|9831",
               "1010|4. Остаток на конец периода|9832", "1015|3. Выбытие|9832",
               "1016|4. Остаток на конец периода|9832", "1020|4. Остаток на конец периода|9831",
               "3000|2. Поступление|0", "3000|4. Остаток на конец периода|0", "3050|3. Выбытие|0",
               "3051|4. Остаток на конец периода|0"})},
        // both conditions of the where text apply to the giver in the issues
        {1, QStringLiteral("a.kod_avia = '777' and A.mol_id = 9831"),
         list({"1000|2. Поступление|9831", "1000|4. Остаток на конец периода|9831", "1010|3. Выбытие|9831",
               "1020|4. Остаток на конец периода|9831"})},
    };
    // The end of the period is passed before its start, here and in the order, write-off and card
    // reports. Both are dates, so the compiler would not notice a swap.
    for (const auto &c : cases)
        EXPECT_EQ(rows(TpdBSOObjList::CreateMovement(session, c.where, c.mode, day(30, 4), day(1, 4))), c.rows)
            << c.mode << " " << c.where.toStdString();
    // the rest at the start of a later period
    EXPECT_EQ(rows(TpdBSOObjList::CreateMovement(session, ours, 1, day(31, 5), day(1, 5))).first(),
              QStringLiteral("1000|1. Остаток на начало периода|9831"));
}

TEST_F(BsoReportsTest, OrdersCardsAndWriteOffs)
{
    const TDateTime from = day(1, 4);
    const TDateTime to = day(30, 4);
    const QList<TObjectID> none;
    EXPECT_EQ(ranges(TpdBSOObjList::CreateOrgInOrders(session, none, to, from)), list({"3000-3099"}));
    EXPECT_EQ(ranges(TpdBSOObjList::CreateOrgInOrders(session, {id(Ivanov)}, to, from)), QStringList());
    // The blanks 1010-1019 are in both results, because each order shows the pack it brought in:
    // the arrival all hundred, the later move its ten.
    EXPECT_EQ(ranges(TpdBSOObjList::CreatePdrInOrders(session, {id(OwnOrg)}, to, from)), list({"1000-1099", "1010-1019"}));
    EXPECT_EQ(ranges(TpdBSOObjList::CreatePdrInOrders(session, {id(OtherOrg)}, to, from)), QStringList());
    EXPECT_EQ(ranges(TpdBSOObjList::CreateOrgOutOrders(session, none, to, from)), list({"3050"}));
    EXPECT_EQ(ranges(TpdBSOObjList::CreatePdrOutOrders(session, none, to, from)), list({"1010-1019", "1015"}));
    // With the organisation's ID the write-off of 1015 drops out and the move stays. The write-off
    // was issued with the same ID, but its document has no receiving desk or person.
    EXPECT_EQ(ranges(TpdBSOObjList::CreatePdrOutOrders(session, {id(OwnOrg)}, to, from)), list({"1010-1019"}));

    // Mode 0 gives both write-offs, mode 1 the one from a person and mode 2 the one from the
    // organisation. The list of organisations narrows the result in mode 3 and is ignored in mode
    // 0, as the two OtherOrg cases show. An empty list sets no condition.
    const struct
    {
        QList<TObjectID> mols, orgs, types;
        int mode;
        QStringList packs;
    } writeOffs[] = {
        {{}, {}, {}, 0, list({"1015", "3050"})},
        {{}, {}, {}, 1, list({"1015"})},
        {{}, {}, {}, 2, list({"3050"})},
        {{id(Petrov)}, {}, {}, 0, list({"1015"})},
        {{id(Ivanov)}, {}, {}, 0, {}},
        {{}, {id(OtherOrg)}, {}, 3, {}},
        {{}, {id(OtherOrg)}, {}, 0, list({"1015", "3050"})},
        {{}, {}, {id(Type777)}, 3, list({"1015", "3050"})},
        {{}, {}, {id(TypeTkt)}, 1, {}},
    };
    for (const auto &w : writeOffs)
        EXPECT_EQ(ranges(TpdBSOObjList::CreateWriteOffs(session, w.mols, w.orgs, w.mode, w.types, to, from)), w.packs)
            << w.mode;
    EXPECT_EQ(rows(TpdBSOObjList::CreateWriteOffs(session, none, none, 0, none, to, from)),
              list({"1015||9832", "3050||0"}));
    // The period ends one day before both write-offs of 20.04, so nothing is left.
    EXPECT_EQ(ranges(TpdBSOObjList::CreateWriteOffs(session, none, none, 0, none, day(19, 4), from)), QStringList());

    // the card: by change time, then arrival date
    exec(QStringLiteral("update bso_obj set changetime = case when end_num = 1019 and start_num = 1010"
                        " then '2024-04-15 09:00' when start_num = 1016 then '2024-04-20 10:00' when start_num = 1015"
                        " then '2024-04-20 11:00' else '2024-04-20 12:00' end"
                        " where kod_avia = '777' and start_num between 1010 and 1019"));
    // The rows follow the times set above and not the numbers: 1010-1019 at 09:00 on 15.04, then
    // on 20.04 the piece 1016-1019 at 10:00, 1015 at 11:00 and 1010-1014 at 12:00. The update
    // tells the issued pack from its first piece by the end number, as both start at 1010. The
    // stock label in the card is a bare "4".
    EXPECT_EQ(rows(TpdBSOObjList::CreateCardMovement(session, {id(Type777)}, id(Petrov), to, from)),
              list({"1010|2. Поступление|9832", "1016|4|9832", "1015|3. Выбытие|9832", "1010|4|9832"}));
    // An empty person sets no condition on the holder, so Ivanov's arrival is in the card too.
    EXPECT_TRUE(rows(TpdBSOObjList::CreateCardMovement(session, {id(Type777)}, TObjectID(), to, from))
                    .contains(QStringLiteral("1000|2. Поступление|9831")));
    EXPECT_EQ(rows(TpdBSOObjList::CreateCardMovement(session, {id(TypeTkt)}, id(Petrov), to, from)), QStringList());
}

TEST_F(BsoReportsTest, AnIssueInWorkLeavesThePackInStock)
{
    // 8000-8099 of Ivanov arrived with the closed arrival No 21 of 01.04; the closed move No 22 of
    // 10.04 gave 8010-8029 to Petrov, who wrote 8010-8014 off with the closed write-off No 23 of
    // 15.04; the move No 24 of 25.04, still in work, issues 8050-8059 of Ivanov's 8030-8099. At the
    // end of 30.04 Ivanov holds 8000-8009 (10) and 8030-8099 (70), Petrov 8015-8029 (15): 95.
    auto arrival = document<TpdBSODocInOrg>(21, day(1, 4), 2);
    clearSource(arrival.get());
    auto pack = rootPack(8000, 8099, 100, Type777, arrival->GetID().toInt(), day(1, 4));
    auto move = document<TpdBSODocOutPdr>(22, day(10, 4), 2);
    pack->IssueRanges(move.get(), QStringLiteral("8010-8029"), id(OwnOrg));
    std::unique_ptr<TpdBSOObjList> moved(TpdBSOObjList::CreateChildren(session, pack->GetID()));
    // A fatal check, because the steps below pick the children by index: Items(1) must be Petrov's
    // 8010-8029 and Items(2) Ivanov's 8030-8099.
    ASSERT_EQ(rangesOf(moved.get()), list({"8000-8009", "8010-8029", "8030-8099"}));
    auto writeOff = document<TpdBSODocOutWOffPdr>(23, day(15, 4), 2);
    clearTarget(writeOff.get(), Desk2, Petrov);
    moved->Items(1)->IssueRanges(writeOff.get(), QStringLiteral("8010-8014"), id(OwnOrg));
    auto inWork = document<TpdBSODocOutPdr>(24, day(25, 4), 1);
    // The issue already creates the child packs of 8030-8099, yet its document is in work. The
    // reports must go on showing the parent and leave the children out, or the same blanks would
    // be counted twice.
    moved->Items(2)->IssueRanges(inWork.get(), QStringLiteral("8050-8059"), id(OwnOrg));

    const QString april = QStringLiteral("a.kod_avia = '777' and a.start_num between 8000 and 8099");
    // the blanks of the rows of 8000-8099 with the label (any label for an empty one)
    const auto blanks = [](TpdBSOObjList *made, const QString &label = QString()) {
        // Owns the list it is given, so each call needs a newly made one. The number check matters
        // for the card, which takes no where text and also returns the packs made in SetUp.
        std::unique_ptr<TpdBSOObjList> rows(made);
        int n = 0;
        for (int i = 0; i < rows->Count(); ++i) {
            TpdBSOObj *p = rows->Items(i);
            if (p->StartNum() >= 8000 && p->StartNum() <= 8099 && (label.isEmpty() || p->DocTypeForRep() == label))
                n += p->PCount();
        }
        return n;
    };
    // the presence at the end of 30.04, and on the days around the move in work
    std::unique_ptr<TpdBSOObjList> present(TpdBSOObjList::CreatePresence(session, april, day(1, 5)));
    EXPECT_EQ(rangesOf(present.get()), list({"8000-8009", "8015-8029", "8030-8099"}));
    for (int i = 0; i < present->Count(); ++i)
        EXPECT_EQ(present->Items(i)->MolID(), id(present->Items(i)->StartNum() == 8015 ? Petrov : Ivanov));
    EXPECT_EQ(blanks(TpdBSOObjList::CreatePresence(session, april, day(1, 5))), 95);
    EXPECT_EQ(blanks(TpdBSOObjList::CreatePresence(session, april, day(25, 4))), 95);
    EXPECT_EQ(blanks(TpdBSOObjList::CreatePresence(session, april, day(26, 4))), 95);
    EXPECT_EQ(blanks(TpdBSOObjList::CreatePresencePdr(session, april, day(1, 5))), 95);
    // the holder of a number of the move in work is Ivanov still
    std::unique_ptr<TpdBSOObj> holder(TpdBSOObj::CreateByNumberAt(session, QStringLiteral("777"), 8055, day(30, 4)));
    // Unlike a report row, the result of CreateByNumberAt carries the ID of the stored pack, so it
    // can be compared with the parent of the pieces in work.
    EXPECT_EQ(holder->GetID(), moved->Items(2)->GetID());
    // the movement statement of April: 100 and 20 in, 20 and 5 out, 95 at the end
    const QString closing = QStringLiteral("4. Остаток на конец периода");
    EXPECT_EQ(blanks(TpdBSOObjList::CreateMovement(session, april, 1, day(30, 4), day(1, 4)),
                     QStringLiteral("1. Остаток на начало периода")),
              0);
    EXPECT_EQ(blanks(TpdBSOObjList::CreateMovement(session, april, 1, day(30, 4), day(1, 4)),
                     QStringLiteral("2. Поступление")),
              120);
    EXPECT_EQ(blanks(TpdBSOObjList::CreateMovement(session, april, 1, day(30, 4), day(1, 4)),
                     QStringLiteral("3. Выбытие")),
              25);
    // The statement has to balance: 0 at the start, plus 120 in, minus 25 out, gives 95. The move
    // of 20 blanks is on both sides, so only the arrival of 100 and the write-off of 5 change the
    // total.
    EXPECT_EQ(blanks(TpdBSOObjList::CreateMovement(session, april, 1, day(30, 4), day(1, 4)), closing), 95);
    // May opens with the same 95
    EXPECT_EQ(blanks(TpdBSOObjList::CreateMovement(session, april, 1, day(31, 5), day(1, 5)),
                     QStringLiteral("1. Остаток на начало периода")),
              95);
    // the card: the stock on 30.04 of every person, and Ivanov's 80 with 8030-8099
    EXPECT_EQ(blanks(TpdBSOObjList::CreateCardMovement(session, {id(Type777)}, TObjectID(), day(30, 4), day(1, 4)),
                     QStringLiteral("4")),
              95);
    std::unique_ptr<TpdBSOObjList> card(
        TpdBSOObjList::CreateCardMovement(session, {id(Type777)}, id(Ivanov), day(30, 4), day(1, 4)));
    QStringList ivanovs;
    for (int i = 0; i < card->Count(); ++i)
        if (card->Items(i)->DocTypeForRep() == QStringLiteral("4") && card->Items(i)->StartNum() >= 8000)
            ivanovs << QStringLiteral("%1-%2").arg(qint64(card->Items(i)->StartNum())).arg(qint64(card->Items(i)->EndNum()));
    // The card is ordered by change time, so the ranges are sorted before comparing. Sorting as
    // text works because the numbers have four digits.
    ivanovs.sort();
    EXPECT_EQ(ivanovs, list({"8000-8009", "8030-8099"}));
    // once the move is closed, the packs it created take the place of the pack it issued
    exec(QStringLiteral("update bso_doc set status = 2 where doc_id = ") + IDToStr(inWork->GetID()));
    // The status was changed in the table itself, and the new query picks it up. 8030-8099 gives
    // way to pieces of 20, 10 and 40 blanks, again 70 together, so the total stays at 95.
    std::unique_ptr<TpdBSOObjList> closed(TpdBSOObjList::CreatePresence(session, april, day(1, 5)));
    EXPECT_EQ(rangesOf(closed.get()), list({"8000-8009", "8015-8029", "8030-8049", "8050-8059", "8060-8099"}));
    EXPECT_EQ(blanks(TpdBSOObjList::CreatePresence(session, april, day(1, 5))), 95);
}

// These queries take no where text, so rows does the filtering by number. The two levels divide
// the fixture by holder: packs without a person in the first, those of Ivanov and Petrov in the
// second. The second has no issue row for 1015, although its rest is already split around that
// number.
TEST_F(BsoReportsTest, TheMovementOfEachLevel)
{
    const TDateTime from = day(1, 4);
    const TDateTime to = day(30, 4);
    EXPECT_EQ(rows(opened([&](TSQLpdBSOObj *m) { m->OpenMovementOrg(to, from); })),
              list({"3000|2. Поступление|0", "3000|4. Остаток на конец периода|0", "3050|3. Выбытие|0",
                    "3051|4. Остаток на конец периода|0"}));
    EXPECT_EQ(rows(opened([&](TSQLpdBSOObj *m) { m->OpenMovementPdr(to, from); })),
              list({"1000|2. Поступление|9831", "1000|4. Остаток на конец периода|9831", "1010|2. Поступление|9832",
                    "1010|3. Выбытие|9831", "1010|4. Остаток на конец периода|9832",
                    "1016|4. Остаток на конец периода|9832", "1020|4. Остаток на конец периода|9831"}));
}

TEST_F(BsoReportsTest, TheFirebirdKindCastsTheLabelsAndTheOracleKindDoesNot)
{
    // The session is never connected here; it just makes the mapper build its texts for Oracle. It
    // is declared before the mapper that points to it and so outlives it.
    TSDOraSession ora;
    TSQLpdBSOObj oracle(&ora);
    const QString where = QStringLiteral("a.kod_avia = '777'");
    const QString arrival = QStringLiteral("'2. Поступление' as doc_type_for_rep");
    // The three builders are the statement, the card and the statement of one level. For Oracle no
    // cast at all may appear, while the fixture's own mapper, the Firebird kind, must wrap the
    // label in a varchar(50).
    for (const QString &text : {oracle.MovementSQL(where, 1), oracle.CardMovementSQL({}, TObjectID()),
                                oracle.MovementLevelSQL(true)}) {
        EXPECT_FALSE(text.contains(QStringLiteral("cast("))) << text.toStdString();
        EXPECT_TRUE(text.contains(arrival)) << text.toStdString();
    }
    for (const QString &text : {mapper()->MovementSQL(where, 1), mapper()->CardMovementSQL({}, TObjectID()),
                                mapper()->MovementLevelSQL(true)})
        EXPECT_TRUE(text.contains(QStringLiteral("cast('2. Поступление' as varchar(50)) as doc_type_for_rep")))
            << text.toStdString();
    // The alias is replaced in either case, a. or A., but only where it stands as a whole name:
    // the "a." that ends "data." has to stay.
    EXPECT_EQ(TSQLpdBSOObj::OnParent(QStringLiteral("a.kod_avia = '777' and (A.mol_id = 1 or data.x = 2)")),
              QStringLiteral("c.kod_avia = '777' and (c.mol_id = 1 or data.x = 2)"));
}
