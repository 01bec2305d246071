// Domain lists on Firebird: fills, removal and saving, modification, search, sort and merge.
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>

#include <core/model/fw.h>
#include <core/model/fw_arena.h>
#include <core/base/fw_exceptions.h>
#include <core/sql/sd_query.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <memory>

using zelmar::testing::DbTest;

namespace {

// Two text properties and a number give the search and sort tests keys of different types. The
// setters go through the base class helpers, and that is how a change marks the object and reaches
// its list.
class TpdListPerson : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Town READ Town WRITE SetTown)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
public:
    Q_INVOKABLE explicit TpdListPerson(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Town() const { return m_town; }
    void SetTown(const QString &v) { SetStringField(m_town, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }

private:
    QString m_name;
    QString m_town;
    int m_cnt = 0;
};

class TdmListPerson : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmListPerson(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdListPerson::staticMetaObject;
        // Owner and ChangeTime are not declared in TpdListPerson but come from its base class. The
        // long read checks that a NULL owner arrives as an empty string.
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Town"), QStringLiteral("town"));
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
    }
    QString TableName() const override { return QStringLiteral("list_persons"); }
};

// A typed list of the module kind.
class TpdListPersonList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdListPersonList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdListPerson *Current() const { return static_cast<TpdListPerson *>(GetCurrent()); }
};

// The rows are laid out so that keys overlap: each town occurs twice, Cnt 1 occurs in rows 2 and
// 3, and the order by town and Cnt (2, 4, 3, 1) differs from the order by id.
const char *const FwListDdl = R"(
CREATE TABLE list_persons (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(100) CHARACTER SET WIN1251,
  town VARCHAR(100) CHARACTER SET WIN1251, cnt INTEGER, owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO list_persons (id, name, town, cnt) VALUES (1, 'Анна', 'Минск', 3);
INSERT INTO list_persons (id, name, town, cnt) VALUES (2, 'Борис', 'Брест', 1);
INSERT INTO list_persons (id, name, town, cnt) VALUES (3, 'Вера', 'Минск', 1);
INSERT INTO list_persons (id, name, town, cnt) VALUES (4, 'Глеб', 'Брест', 2);
)";

// The class of the items. The class of the list itself is a separate, optional argument of the
// Create functions.
const TPDClass Person = &TpdListPerson::staticMetaObject;

using zelmar::testing::failureText;

// The cast is unchecked, so this may be used only on lists whose items are TpdListPerson. An empty
// list gives an empty string.
QString names(TPDList *list)
{
    QStringList n;
    for (int i = 0; i < list->Count(); ++i)
        n << static_cast<TpdListPerson *>(list->Item(i))->Name();
    return n.join(QLatin1Char(','));
}

class ListTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList{QString::fromUtf8(FwListDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        TSQLObjectFactory::Instance()->RegisterClasses(Person, &TdmListPerson::staticMetaObject);
    }
    void TearDown() override
    {
        // The callback writes to a member of this fixture, so listening ends before the fixture
        // goes. Stop also runs after tests that did not call monitor().
        statementListener.Stop();
        DbTest::TearDown();
    }
    std::unique_ptr<TPDList> all()
    {
        // The condition text may carry an order clause, and 1=1 gives it something to follow. With
        // this order the item at index i has id i + 1, which the tests count on. The caller owns
        // the list.
        std::unique_ptr<TPDList> list(TPDList::CreateWhere(session, QStringLiteral("1=1 order by id"), Person));
        return list;
    }
    QStringList statements;
    TSQLMonitorListener statementListener;
    void monitor()
    {
        // Only the statement text is kept, without parameter values, so an expected statement is
        // written with its placeholders. Call this after a fill if the SELECT should not be
        // recorded.
        statementListener.Listen(
            [this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
                statements << text;
            });
    }
};

} // namespace

TEST_F(ListTest, FillsAndTheSessionRule)
{
    // The temporary list lives until the end of the full expression, long enough for names() to
    // read it.
    EXPECT_EQ(names(all().get()), QStringLiteral("Анна,Борис,Вера,Глеб"));
    std::unique_ptr<TPDList> none(TPDList::CreateWhere(session, QStringLiteral("cnt > 100"), Person));
    EXPECT_EQ(none->Count(), 0);
    EXPECT_FALSE(none->GetModified());

    // Values and property names are paired by position. Cnt = 1 fits rows 2 and 3, hence the count
    // of two.
    std::unique_ptr<TPDList> typed(TPDList::CreateByFilter(session, {1}, {QStringLiteral("Cnt")}, Person,
                                                           &TpdListPersonList::staticMetaObject));
    // The checked cast proves that the requested list class was really created, not a plain
    // TPDList.
    auto *list = qobject_cast<TpdListPersonList *>(typed.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 2);
    // The cursor stands on an item right after the fill. Both items have Cnt 1, so the check does
    // not depend on their order.
    EXPECT_EQ(list->Current()->Cnt(), 1);
    std::unique_ptr<TPDList> every(TPDList::CreateAll(session, Person));
    EXPECT_EQ(every->Count(), 4);

    // A list cannot exist without a session: the constructor itself throws. The text names the
    // list class asked for, as the next check shows with the typed list.
    EXPECT_EQ(failureText([] { TPDList orphan; }), QStringLiteral("TPDList.Session is nil"));
    EXPECT_EQ(failureText([] { TPDList::CreateAll(nullptr, Person, &TpdListPersonList::staticMetaObject); }),
              QStringLiteral("TpdListPersonList.Session is nil"));
    EXPECT_EQ(failureText([&] { TPDList::CreateAll(session, nullptr); }), QStringLiteral("TPDList.PDClass is nil"));
}

// A long read takes its items after the first few thousand from blocks: every item reads
// right, items deleted singly go, an item moved to another owner outlives its list, and a
// block goes back only when its last item goes.
TEST_F(ListTest, ItemsOfALongReadLiveAndDieOnTheirOwn)
{
    // Blocks may already be in use from elsewhere, so the later checks compare with this count and
    // not with zero.
    const int blocksBefore = fwArenaBlocksInUse();
    {
        // The inner scope destroys the query before the long read begins. Ids 5 to 9004 continue
        // the four fixed rows, which gives 9004 items with id = index + 1.
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("insert into list_persons (id, name, town, cnt) values (:ID, :NAME, 'Город', :CNT)"));
        for (int id = 5; id < 9005; ++id) {
            // The SQL text is set once, and only the parameter values change from row to row.
            q->SetParamValue(QStringLiteral("ID"), id);
            q->SetParamValue(QStringLiteral("NAME"), QStringLiteral("Человек %1").arg(id));
            q->SetParamValue(QStringLiteral("CNT"), id);
            q->ExecSQL();
        }
    }
    std::unique_ptr<TPDList> list = all();
    ASSERT_EQ(list->Count(), 9004);
    // The first items are allocated in the ordinary way, so index 0 must not belong to a block.
    EXPECT_FALSE(fwArenaOwns(list->Item(0)));
    // One index well inside the block range and the very last one. Index 9003 must give Cnt 9004.
    for (int i : {5000, 9003}) {
        auto *item = static_cast<TpdListPerson *>(list->Item(i));
        EXPECT_TRUE(fwArenaOwns(item));
        EXPECT_EQ(item->Name(), QStringLiteral("Человек %1").arg(i + 1));
        EXPECT_EQ(item->Cnt(), i + 1);
        EXPECT_EQ(item->Owner(), QString());
        EXPECT_FALSE(item->GetModified());
    }
    EXPECT_GT(fwArenaBlocksInUse(), blocksBefore);

    // A plain delete and DeleteAt must both take the item out of the list. Index 6000 held id
    // 6001; once it is gone, index 6001 holds id 6003, which DeleteAt removes. Ids 6002 and 6004
    // are then left at 6000 and 6001.
    delete list->Item(6000);
    list->DeleteAt(6001);
    EXPECT_EQ(list->Count(), 9002);
    EXPECT_EQ(static_cast<TpdListPerson *>(list->Item(6000))->Cnt(), 6002);
    EXPECT_EQ(static_cast<TpdListPerson *>(list->Item(6001))->Cnt(), 6004);

    auto *kept = static_cast<TpdListPerson *>(list->Item(8000));
    // The new parent takes the item out of the list, so the reset below destroys the other items
    // and not this one. Two earlier deletions put id 8003 at index 8000.
    kept->SetParent(session);
    list.reset();
    // the block of the kept item stays; it is still whole and works
    EXPECT_GT(fwArenaBlocksInUse(), blocksBefore);
    EXPECT_EQ(kept->Name(), QStringLiteral("Человек 8003"));
    kept->SetCnt(77);
    EXPECT_TRUE(kept->GetModified());
    // Deleted by hand and not left to the session, because the last item of its block has to go
    // before the count can return to its starting value.
    delete kept;
    EXPECT_EQ(fwArenaBlocksInUse(), blocksBefore);
}

TEST_F(ListTest, DeleteCurrentThenSaveAllDeletesAndClearSendsNothing)
{
    auto list = all();
    // Listening starts after the fill, so an empty statement list means that neither DeleteCurrent
    // nor Clear sent anything.
    monitor();
    list->SetCursor(1);
    // Removal happens in memory only. The item leaves the visible list and is counted as removed
    // until a save sends the DELETE.
    list->DeleteCurrent();
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->RemovedCount(), 1);
    EXPECT_TRUE(list->GetModified());
    // Clear forgets the pending removals as well, so row 2 stays in the table and the second half
    // can delete it again.
    list->Clear();
    EXPECT_EQ(list->RemovedCount(), 0);
    EXPECT_TRUE(statements.isEmpty()) << statements.join(QLatin1Char('\n')).toStdString();

    list = all();
    list->SetCursor(1);
    list->DeleteCurrent();
    // The listener is still running and has recorded the fill just above, so the list is emptied
    // before the save.
    statements.clear();
    list->SaveAll();
    // Exactly one statement: the three items left were not changed and are not written. The
    // trailing space is part of the compared text.
    EXPECT_EQ(statements, QStringList{QStringLiteral("DELETE FROM list_persons WHERE ID=:ID ")});
    EXPECT_FALSE(list->GetModified());
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from list_persons where id = 2")).toInt(), 0);

    list = all();
    // Needs no SaveAll after it. The three remaining rows are deleted at once, and only the commit
    // is left to the caller.
    list->DeleteAllAndSave();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from list_persons")).toInt(), 0);
}

TEST_F(ListTest, DeleteCurrentWithoutACurrentItemDeletesNothing)
{
    // Each case brings the cursor to a place without an item, and the message ends with that
    // position. With four rows, stepping back from the first gives -1 and stepping on from the
    // last (3) gives 4. An empty list reports 0.
    const struct
    {
        const char *label;
        const char *where;
        std::function<void(TPDList *)> move;
        const char *failure;
    } cases[] = {
        {"before the start", "1=1", [](TPDList *l) { l->First(); l->Prev(); }, "Invalid position-1"},
        {"past the end", "1=1", [](TPDList *l) { l->Last(); l->Next(); }, "Invalid position4"},
        {"empty list", "cnt > 100", [](TPDList *) {}, "Invalid position0"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TPDList> list(
            TPDList::CreateWhere(session, QString::fromLatin1(c.where) + QStringLiteral(" order by id"), Person));
        const int count = list->Count();
        int notified = 0;
        // Set after the fill, so only notices sent by the moves or by DeleteCurrent are counted.
        list->OnItemChange = [&](QObject *, TPDObject *, int) { ++notified; };
        c.move(list.get());
        // The failure has to come before any change: the count, the removed items, the notices and
        // the modified flag are all checked to be as they were.
        EXPECT_EQ(failureText([&] { list->DeleteCurrent(); }), QString::fromLatin1(c.failure)) << c.label;
        EXPECT_EQ(list->Count(), count) << c.label;
        EXPECT_EQ(list->RemovedCount(), 0) << c.label;
        EXPECT_EQ(notified, 0) << c.label;
        EXPECT_FALSE(list->GetModified()) << c.label;
    }
}

TEST_F(ListTest, ModifyingAnItemMarksTheListAndItsOwner)
{
    auto *holder = new TpdListPerson(session);
    holder->SetName(QStringLiteral("Владелец"));
    // Saved first so that the holder starts unmodified. Its Cnt is 0, which keeps its own row out
    // of the list read next.
    holder->Save();
    // The holder is passed in place of the session and becomes the owner of the list. This is the
    // link by which a change climbs from item to list and from list to holder.
    std::unique_ptr<TPDList> owned(TPDList::CreateWhere(holder, QStringLiteral("cnt = 1 order by id"), Person));
    auto *list = owned.release(); // the holder owns it now
    EXPECT_FALSE(list->GetModified());
    EXPECT_FALSE(holder->GetModified());

    QStringList codes;
    list->OnItemChange = [&](QObject *, TPDObject *, int code) { codes << QString::number(code); };
    // One setter call marks the list and the holder and sends one notice, with code 2 for a
    // changed item.
    static_cast<TpdListPerson *>(list->GetItem(0))->SetTown(QStringLiteral("Гродно"));
    EXPECT_TRUE(list->GetModified());
    EXPECT_TRUE(holder->GetModified());
    EXPECT_EQ(codes, QStringList{QStringLiteral("2")});

    // Saving the holder also saves the list it owns, so the changed town reaches row 2 without a
    // call to SaveAll.
    holder->Save();
    EXPECT_FALSE(list->GetModified());
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select town from list_persons where id = 2")).toString(), QStringLiteral("Гродно"));

    // AddNew notifies before the cursor moves; the new item is the current one.
    int cursorAtNotice = -2;
    // Replaces the earlier handler. The recorded cursor starts at -2, a value the test does not
    // expect, so a notice that fails to come cannot pass for a cursor of 0.
    list->OnItemChange = [&](QObject *sender, TPDObject *, int code) {
        if (code == 1) {
            cursorAtNotice = list->Cursor();
            EXPECT_EQ(sender, list);
        }
    };
    // Sets the cursor to 0, to tell the moment of the notice from the end of AddNew, when the
    // cursor is on the third item at index 2.
    list->First();
    TPDObject *added = list->AddNew();
    EXPECT_EQ(cursorAtNotice, 0);
    EXPECT_EQ(list->GetCurrent(), added);
    EXPECT_EQ(list->Cursor(), list->Count() - 1);
}

TEST_F(ListTest, AnItemWithAHookOfItsOwnNoLongerReportsToTheList)
{
    std::unique_ptr<TPDList> list(TPDList::CreateWhere(session, QStringLiteral("cnt = 1 order by id"), Person));
    // An assertion and not an expectation, because the code below takes items 0 and 1.
    ASSERT_GE(list->Count(), 2);
    QStringList codes;
    list->OnItemChange = [&](QObject *, TPDObject *item, int code) {
        codes << static_cast<TpdListPerson *>(item)->Name() + QLatin1Char(':') + QString::number(code);
    };
    auto *first = static_cast<TpdListPerson *>(list->GetItem(0));
    auto *second = static_cast<TpdListPerson *>(list->GetItem(1));
    int own = 0;
    // The list listens through the same OnStateChange slot of the item, which holds one handler.
    // Assigning another one cuts the item off from the list, while second keeps its link.
    first->OnStateChange = [&](TPDObject *, TPDObject *, int) { ++own; };
    first->SetTown(QStringLiteral("Орша"));
    second->SetTown(QStringLiteral("Орша"));
    EXPECT_EQ(own, 1);
    EXPECT_EQ(codes, QStringList{second->Name() + QStringLiteral(":2")});

    // Taken out of the list, an item stops reporting; put back, it reports again.
    codes.clear();
    // Leaving the list clears the hook, so the change made under the session is not reported.
    // Coming back sets it again and makes the list the owner once more, so codes gets one entry
    // and not two.
    second->SetParent(session);
    second->SetTown(QStringLiteral("Пинск"));
    EXPECT_FALSE(second->OnStateChange);
    second->SetParent(list.get());
    second->SetTown(QStringLiteral("Лида"));
    EXPECT_EQ(codes, QStringList{second->Name() + QStringLiteral(":2")});
}

TEST_F(ListTest, RemoveAndClassChecks)
{
    auto list = all();
    TpdListPerson *vera = static_cast<TpdListPerson *>(list->Item(2));
    // A second object for row 3. Remove finds the item by id, so the object passed need not be the
    // one in the list.
    std::unique_ptr<TPDList> copy(TPDList::CreateWhere(session, QStringLiteral("id = 3"), Person));
    list->Remove(copy->Item(0));
    EXPECT_EQ(names(list.get()), QStringLiteral("Анна,Борис,Глеб"));
    EXPECT_EQ(list->RemovedCount(), 1);
    Q_UNUSED(vera);

    TDMSession *s = session;
    std::unique_ptr<TPDObject> other(new TPDObject(s));
    // The refusal names both the class of the object and the class of the list.
    EXPECT_EQ(failureText([&] { list->Remove(other.get()); }), QStringLiteral("Cannot delete TPDObject from TPDList"));
    std::unique_ptr<TPDList> typed(new TpdListPersonList(session));
    // Being derived from TPDList is not enough: RemoveList, Assign and Append each refuse the
    // typed list, with a text of their own.
    EXPECT_EQ(failureText([&] { list->RemoveList(typed.get()); }),
              QStringLiteral("Cannot delete TpdListPersonList from TPDList"));
    EXPECT_EQ(failureText([&] { list->Assign(typed.get(), false, false); }),
              QStringLiteral("Cannot assign TpdListPersonList to TPDList"));
    EXPECT_EQ(failureText([&] { list->Append(typed.get(), false); }),
              QStringLiteral("Cannot append TpdListPersonList to TPDList"));
    typed->Clear();
    // An emptied list has no current item. The message begins with the class name of the list,
    // followed directly by ChildIterator.
    EXPECT_EQ(failureText([&] { typed->SaveCurrent(); }),
              QStringLiteral("TpdListPersonListChildIterator.CurrentItem=nil"));

    // An item not yet stored is removed as itself, not as the first item without an id.
    list->SetPDClass(Person);
    TPDObject *first = list->AddNew();
    TPDObject *second = list->AddNew();
    list->Remove(second);
    // Three stored items were left after the removal above, so the first new one stands at index
    // 3. A result of -1 means that the object is not in the list.
    EXPECT_EQ(list->IndexOfChild(first), 3);
    EXPECT_EQ(list->IndexOfChild(second), -1);
}

TEST_F(ListTest, LocateLookupAndLocateByID)
{
    auto list = all();
    EXPECT_TRUE(list->Locate(QStringLiteral("Name"), QStringLiteral("Вера"), false));
    EXPECT_EQ(list->Cursor(), 2);
    // A list with one value works like the bare value for a single path.
    EXPECT_TRUE(list->Locate(QStringLiteral("Name"), QVariantList{QStringLiteral("Борис")}, false));
    EXPECT_EQ(list->Cursor(), 1);
    // Blanks after the separator are ignored, and values pair with paths by position. Both values
    // must fit the same item: row 2 has the town but Cnt 1, so row 4 at index 3 is found.
    EXPECT_TRUE(list->Locate(QStringLiteral("Town; Cnt"), QVariantList{QStringLiteral("Брест"), 2}, false));
    EXPECT_EQ(list->Cursor(), 3);
    // Each value occurs in the list but not together on one item, so the result is false.
    EXPECT_FALSE(list->Locate(QStringLiteral("Town;Cnt"), QVariantList{QStringLiteral("Минск"), 2}, false));
    // Two paths with a single value are an error in the call and throw, unlike a search that finds
    // nothing.
    EXPECT_TRUE(failureText([&] { list->Locate(QStringLiteral("Town;Cnt"), QStringLiteral("Минск"), false); })
                    .startsWith(QLatin1String("TPDList.Locate:")));

    // From the cursor an item before it is not found.
    list->SetCursor(2);
    // With true the search starts at the cursor, with false at the first item. A search that fails
    // leaves the cursor where it was.
    EXPECT_FALSE(list->LocateByID(true, TObjectID::fromInt(1)));
    EXPECT_EQ(list->Cursor(), 2);
    EXPECT_TRUE(list->LocateByID(true, TObjectID::fromInt(4)));
    EXPECT_EQ(list->Cursor(), 3);
    EXPECT_TRUE(list->LocateByID(false, TObjectID::fromInt(1)));
    EXPECT_EQ(list->Cursor(), 0);

    QVariant result;
    list->SetCursor(1);
    // Lookup searches from the first item whatever the cursor, since it finds index 0 while the
    // cursor is on 1, and it does not move the cursor. One result field gives a plain value,
    // several give a list in the order named.
    EXPECT_TRUE(list->Lookup(QStringLiteral("Town"), QStringLiteral("Минск"), result, QStringLiteral("Name")));
    EXPECT_EQ(result.toString(), QStringLiteral("Анна"));
    EXPECT_EQ(list->Cursor(), 1);
    EXPECT_TRUE(list->Lookup(QStringLiteral("Cnt"), 2, result, QStringLiteral("Name;Town")));
    EXPECT_EQ(result.toList(), (QVariantList{QStringLiteral("Глеб"), QStringLiteral("Брест")}));
    EXPECT_FALSE(list->Lookup(QStringLiteral("Cnt"), 9, result, QStringLiteral("Name")));
    // A miss also clears the result, so values of the previous lookup cannot be taken for an
    // answer.
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(failureText([&] { list->Lookup(QStringLiteral("Cnt"), 2, result, QString()); }),
              QStringLiteral("TPDList.Lookup: ResultFields is null"));
}

TEST_F(ListTest, SortByTwoPathsOrdersBySecondOnlyWithinEqualFirsts)
{
    auto list = all();
    // Rows 2 and 4 share the first town with Cnt 1 and 2, rows 3 and 1 share the other with Cnt 1
    // and 3, which gives the order 2, 4, 3, 1.
    list->Sort(QStringLiteral("Town;Cnt"), false);
    EXPECT_EQ(names(list.get()), QStringLiteral("Борис,Глеб,Вера,Анна"));
    // The flag reverses every path and not just the first, so the result is the exact mirror: 1,
    // 3, 4, 2.
    list->Sort(QStringLiteral("Town; Cnt"), true);
    EXPECT_EQ(names(list.get()), QStringLiteral("Анна,Вера,Глеб,Борис"));
    list->Sort(QStringLiteral("Cnt"), false);
    // Two items tie on Cnt 1, so only the ends are checked and the order within the tie stays
    // open.
    EXPECT_EQ(list->Item(3)->property("Cnt").toInt(), 3);
    EXPECT_EQ(list->Item(0)->property("Cnt").toInt(), 1);
}

TEST_F(ListTest, AppendReplacesKnownIdsAndAddsOthers)
{
    auto list = all();
    std::unique_ptr<TPDList> incoming(TPDList::CreateWhere(session, QStringLiteral("id in (2, 4) order by id"), Person));
    // Changed in memory and not saved. If the new name arrives in the target, it came from the
    // incoming object and not from the table.
    static_cast<TpdListPerson *>(incoming->Item(0))->SetName(QStringLiteral("Борис II"));
    TpdListPerson *fresh = static_cast<TpdListPerson *>(incoming->AddNew());
    fresh->SetName(QStringLiteral("Дина"));

    std::unique_ptr<TPDList> target(TPDList::CreateWhere(session, QStringLiteral("id in (1, 2) order by id"), Person));
    // Id 2 is known and is replaced at its place, index 1. Id 4 is unknown and goes to the end,
    // followed by the new item, which has no stored row to match.
    target->Append(incoming.get(), false);
    EXPECT_EQ(names(target.get()), QStringLiteral("Анна,Борис II,Глеб,Дина"));
    EXPECT_EQ(target->Item(1)->GetID(), TObjectID::fromInt(2));
    EXPECT_EQ(target->Item(2)->GetID(), TObjectID::fromInt(4));

    // Assign starts from an empty list.
    std::unique_ptr<TPDList> assigned(TPDList::CreateWhere(session, QStringLiteral("id = 3"), Person));
    // The former item, row 3, disappears without counting as removed, so a save of this list has
    // no deletion pending for it.
    assigned->Assign(target.get(), false, false);
    EXPECT_EQ(names(assigned.get()), QStringLiteral("Анна,Борис II,Глеб,Дина"));
    EXPECT_EQ(assigned->RemovedCount(), 0);

    // AddOrUpdate: a known id updates its item, another object is added.
    list->AddOrUpdate(target->Item(1));
    EXPECT_EQ(names(list.get()), QStringLiteral("Анна,Борис II,Вера,Глеб"));
    // The cursor ends on the updated item, which kept its place at index 1.
    EXPECT_EQ(list->Cursor(), 1);
}

#include "test_fw_list.moc"
