// Scheduled procedures on Firebird: runs, the log, follow-up chains, filtering and ids.
#include "flow_fixture.h"

#include <flow/flow_factory.h>
#include <flow/scheduled/flow_pd_update.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_common.h>

#include <memory>

using zelmar::testing::FlowTest;

namespace {

// The registered routines capture this and write into runs and recipients, so they may be called
// only while the test object lives; SetUp registers them anew for each test. A test then reads
// runs to see which rows were executed and in what order.
class FlowUpdateTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // "Ok" does its work, "Idle" does nothing, "Fail" raises; each run is counted.
        TFlowUpdateFactory *f = TFlowUpdateFactory::Instance();
        // The result 1 is what makes Execute store the date and write the log. The text and the
        // "$Revision:1.0$" string given here come back from a row of this name as Info() and, cut
        // down to "1.0", as Version().
        f->RegisterProc(QStringLiteral("Ok"),
            [this](const QString &url, const QString &, const QString &, TObjectID user, TObjectID, int) {
                runs << url;
                recipients << user;
                return 1;
            },
            QStringLiteral("Работает"), nullptr, QStringLiteral("$Revision:1.0$"));
        // The url is noted before the 0 is returned, so a test can tell a routine that ran without
        // effect from one that was not called.
        f->RegisterProc(QStringLiteral("Idle"),
            [this](const QString &url, auto &&...) {
                runs << url;
                return 0;
            },
            QString(), nullptr, QString());
        // The body has no return statement, so without the explicit int the lambda would be
        // deduced as returning void and would not fit a routine that yields a number.
        f->RegisterProc(QStringLiteral("Fail"),
            [this](const QString &url, auto &&...) -> int {
                runs << url;
                throw EFWError(QStringLiteral("сбой"));
            },
            QString(), nullptr, QString());
    }
    void TearDown() override
    {
        // The rows live under the session, which the base frees.
        rows.clear();
        FlowTest::TearDown();
    }

    // Saves the row but leaves the commit to the test. The fixture keeps ownership, so the
    // returned pointer is good until TearDown. The user given here is the one the list filter
    // looks at; the user to notify is set separately with SetUserMessage.
    TpdZelmarUpdate *addRow(const QString &name, const QString &url, const QString &user = QString())
    {
        auto *row = new TpdZelmarUpdate(session);
        row->SetName(name);
        row->SetNameRus(QStringLiteral("Задание ") + url);
        row->SetURL(url);
        row->SetUser(user);
        row->Save();
        rows.emplace_back(row);
        return row;
    }
    // Both rows must have been saved before, because the link is stored as the id of the follower.
    void link(TpdZelmarUpdate *from, TpdZelmarUpdate *to)
    {
        from->SetNextProcId(to->GetID());
        from->Save();
    }
    // Reads the column by SQL, so a test sees what was stored and not just what the object in
    // memory holds.
    QVariant doneOf(TpdZelmarUpdate *row)
    {
        return scalar(QStringLiteral("select date_done from zelmar_update where zelmar_update_id = ")
            + QString::number(row->GetID().toInt()));
    }

    QStringList runs;
    QList<TObjectID> recipients;
    std::vector<std::unique_ptr<TpdZelmarUpdate>> rows;
};

// Runs the same row twice, because the log entry shows the time of the run before: the first entry
// has none to show, the second must show the first one's.
TEST_F(FlowUpdateTest, ASuccessfulRunIsStoredCommittedAndLogged)
{
    TpdZelmarUpdate *row = addRow(QStringLiteral("Ok"), QStringLiteral("a"));
    session->Commit();
    row->Execute();
    EXPECT_EQ(runs, QStringList {QStringLiteral("a")});
    EXPECT_FALSE(doneOf(row).isNull());
    EXPECT_FALSE(row->DateDone().isNull());

    const QString log = readLog(QStringLiteral("timer.log"));
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    // An entry opens with a line break and ends with two, so splitting one with four text lines
    // gives an empty part, the four lines and two more empty parts, seven in all. The assertion
    // stops the test before at(6) could go out of range.
    ASSERT_GE(lines.size(), 7) << log.toStdString();
    EXPECT_EQ(lines.at(0), QString());
    EXPECT_EQ(lines.at(1), QStringLiteral("Запуск проц-ры: Задание a(Ok)"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Время: ")));
    EXPECT_EQ(lines.at(3), QStringLiteral("Пользователь: SECOND"));
    // A row that has not run yet has no date, and the log prints that as day zero of the OLE
    // calendar.
    EXPECT_EQ(lines.at(4), QStringLiteral("Время запуска : 30.12.1899 00:00:00"));
    EXPECT_EQ(lines.at(5), QString());
    EXPECT_EQ(lines.at(6), QString());

    // Taken before the second Execute, which puts a new date in its place.
    const QString previous = row->DateDone().toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    row->Execute();
    // The log grows at its end, so skipping the length of the first reading leaves only the second
    // entry.
    const QString second = readLog(QStringLiteral("timer.log")).mid(log.size());
    EXPECT_TRUE(second.contains(QStringLiteral("Время запуска : ") + previous)) << second.toStdString();
}

// A result of 0 holds back the date and the log entry of that row alone; the follower is executed
// all the same and gets both.
TEST_F(FlowUpdateTest, AFalseRoutineStoresAndLogsNothingButTheChainRuns)
{
    TpdZelmarUpdate *a = addRow(QStringLiteral("Idle"), QStringLiteral("a"));
    TpdZelmarUpdate *b = addRow(QStringLiteral("Ok"), QStringLiteral("b"));
    link(a, b);
    session->Commit();
    a->Execute();
    EXPECT_EQ(runs, (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(doneOf(a).isNull());
    EXPECT_FALSE(doneOf(b).isNull());
    // The follower has written its own entry, so the log is not empty here; the search is for the
    // routine name in brackets, as it stands in an entry's first line.
    EXPECT_FALSE(readLog(QStringLiteral("timer.log")).contains(QStringLiteral("(Idle)")));
}

// Both failing rows point to the same follower, so an "n" in runs would betray a chain that went
// on after an error. One row fails inside its routine, the other because no routine has its name.
TEST_F(FlowUpdateTest, FailuresLeaveExecuteBeforeAnythingIsStoredLoggedOrChained)
{
    TpdZelmarUpdate *fail = addRow(QStringLiteral("Fail"), QStringLiteral("f"));
    TpdZelmarUpdate *unknown = addRow(QStringLiteral("Nobody"), QStringLiteral("u"));
    TpdZelmarUpdate *next = addRow(QStringLiteral("Ok"), QStringLiteral("n"));
    link(fail, next);
    link(unknown, next);
    session->Commit();
    struct Case
    {
        TpdZelmarUpdate *row;
        QString message;
    };
    for (const Case &c : {Case {fail, QStringLiteral("сбой")},
             Case {unknown, QStringLiteral("Процедура Nobody не найдена. Проверьте настройку операции.")}}) {
        try {
            c.row->Execute();
            ADD_FAILURE() << "no failure";
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_TRUE(doneOf(c.row).isNull());
    }
    // Only "f" is there: the unknown name is refused before any routine is called.
    EXPECT_EQ(runs, QStringList {QStringLiteral("f")});
    EXPECT_TRUE(readLog(QStringLiteral("timer.log")).isEmpty());
}

TEST_F(FlowUpdateTest, TheRecipientIsTheNotifiedUsersIdOrZero)
{
    std::unique_ptr<TpdUserGroup> ivan(addUser(QStringLiteral("IVAN")));
    TpdZelmarUpdate *known = addRow(QStringLiteral("Ok"), QStringLiteral("k"));
    known->SetUserMessage(QStringLiteral("IVAN"));
    known->Save();
    TpdZelmarUpdate *nobody = addRow(QStringLiteral("Ok"), QStringLiteral("n"));
    nobody->SetUserMessage(QStringLiteral("NOBODY"));
    nobody->Save();
    session->Commit();
    known->Execute();
    nobody->Execute();
    // The ids stand in the order of the two Execute calls. A name that matches no user does not
    // stop the run; the routine gets an empty id.
    EXPECT_EQ(recipients, (QList<TObjectID> {ivan->GetID(), TObjectID()}));
}

// Execute has to come back from a chain that closes on itself: started at a, the runs are a, b, c
// and end before a would repeat. The Idle rows also show that results of 0 do not cut a long chain
// short.
TEST_F(FlowUpdateTest, ChainsRunEveryRowOnce)
{
    // A self link; a two-row cycle; a three-row cycle.
    TpdZelmarUpdate *self = addRow(QStringLiteral("Ok"), QStringLiteral("s"));
    link(self, self);
    TpdZelmarUpdate *x = addRow(QStringLiteral("Ok"), QStringLiteral("x"));
    TpdZelmarUpdate *y = addRow(QStringLiteral("Ok"), QStringLiteral("y"));
    link(x, y);
    link(y, x);
    TpdZelmarUpdate *a = addRow(QStringLiteral("Idle"), QStringLiteral("a"));
    TpdZelmarUpdate *b = addRow(QStringLiteral("Idle"), QStringLiteral("b"));
    TpdZelmarUpdate *c = addRow(QStringLiteral("Idle"), QStringLiteral("c"));
    link(a, b);
    link(b, c);
    link(c, a);
    session->Commit();
    struct Case
    {
        TpdZelmarUpdate *start;
        QStringList runs;
    };
    for (const Case &k : {Case {self, {QStringLiteral("s")}}, Case {x, {QStringLiteral("x")}},
             Case {a, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}}) {
        // The cases share one list, so without this the later ones would still hold the "s" of the
        // first.
        runs.clear();
        k.start->Execute();
        EXPECT_EQ(runs, k.runs);
    }
}

TEST_F(FlowUpdateTest, OnlyMineKeepsRowsOfTheUsersNestedGroupsAndRowsWithoutUser)
{
    std::unique_ptr<TpdUserGroup> ivan(addUser(QStringLiteral("IVAN")));
    std::unique_ptr<TpdUserGroup> cash(addGroup(QStringLiteral("CASH")));
    std::unique_ptr<TpdUserGroup> office(addGroup(QStringLiteral("OFFICE")));
    std::unique_ptr<TpdUserGroup> petr(addUser(QStringLiteral("PETR")));
    // The group comes first, then its member: IVAN is in CASH and CASH in OFFICE, so a row for
    // OFFICE reaches him only through two levels.
    addMembership(cash.get(), ivan.get());
    addMembership(office.get(), cash.get());
    addRow(QStringLiteral("Ok"), QStringLiteral("nested"), QStringLiteral("OFFICE"));
    addRow(QStringLiteral("Ok"), QStringLiteral("everyone"));
    addRow(QStringLiteral("Ok"), QStringLiteral("own"), QStringLiteral("IVAN"));
    addRow(QStringLiteral("Idle"), QStringLiteral("other"), QStringLiteral("PETR"))->TypeProc()->SetValueIndex(2);
    // addRow has already saved the row with its first kind, so the changed kind needs a second
    // save before the list can find it.
    rows.back()->Save();
    ActiveUser() = ivan.get();

    // Sorts the urls, so the comparison does not depend on the order in which the list delivers
    // its rows.
    const auto urls = [](TpdZelmarUpdateList *list) {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->ItemAt(i)->URL();
        out.sort();
        return out;
    };
    std::unique_ptr<TpdZelmarUpdateList> mine(TpdZelmarUpdateList::CreateFiltered(session, true, 0));
    EXPECT_EQ(urls(mine.get()), (QStringList {QStringLiteral("everyone"), QStringLiteral("nested"), QStringLiteral("own")}));
    // Every row in this list uses the routine "Ok", so the check holds whichever comes first.
    EXPECT_EQ(mine->ItemAt(0)->Version(), QStringLiteral("1.0"));
    EXPECT_EQ(mine->ItemAt(0)->Info(), QStringLiteral("Работает"));
    // With false the active user no longer matters: PETR's row is found by its kind 2 while IVAN
    // is active.
    std::unique_ptr<TpdZelmarUpdateList> sending(TpdZelmarUpdateList::CreateFiltered(session, false, 2));
    EXPECT_EQ(urls(sending.get()), QStringList {QStringLiteral("other")});
}

TEST_F(FlowUpdateTest, ANewNameResetsTheKindsAndRefreshesInfoAndVersion)
{
    std::unique_ptr<TpdZelmarUpdate> row(new TpdZelmarUpdate(session));
    // Kind and version get values first, so that the reset by SetName shows. UpdateVersion is the
    // row's own field and is emptied, while Version comes from the registered routine.
    row->TypeObject()->SetValueIndex(3);
    row->SetUpdateVersion(QStringLiteral("0.9"));
    row->SetName(QStringLiteral("Ok"));
    EXPECT_EQ(row->TypeObject()->ValueIndex(), 0);
    EXPECT_TRUE(row->UpdateVersion().isEmpty());
    EXPECT_EQ(row->Info(), QStringLiteral("Работает"));
    EXPECT_EQ(row->Version(), QStringLiteral("1.0"));
}

TEST_F(FlowUpdateTest, NewIdsAreTheLargestIdPlusOne)
{
    EXPECT_EQ(addRow(QStringLiteral("Ok"), QStringLiteral("1"))->GetID(), TObjectID::fromInt(1));
    // Rows put in by SQL bypass the drawing of ids. After the delete, ids 1 and 5 remain, so the
    // next is 6; filling the gap would give 2, and counting rows would give 3.
    exec(QStringLiteral("insert into zelmar_update (zelmar_update_id, name) values (2, 'Ok')"));
    exec(QStringLiteral("insert into zelmar_update (zelmar_update_id, name) values (5, 'Ok')"));
    exec(QStringLiteral("delete from zelmar_update where zelmar_update_id = 2"));
    EXPECT_EQ(addRow(QStringLiteral("Ok"), QStringLiteral("6"))->GetID(), TObjectID::fromInt(6));
}

TEST_F(FlowUpdateTest, OfTwoAttachmentsInsertingAtOnceTheSecondFailsOnThePrimaryKey)
{
    session->Commit();
    auto *dmSecond = static_cast<TdmZelmarUpdateBase *>(
        GetDMObject(second, &TpdZelmarUpdate::staticMetaObject, false));
    // Drawing an id reserves nothing: the table is still empty, and the first attachment then
    // draws the same number for its own row.
    const TObjectID drawn = dmSecond->GetNextID();
    TpdZelmarUpdate *first = addRow(QStringLiteral("Ok"), QStringLiteral("first"));
    session->Commit();
    EXPECT_EQ(first->GetID(), drawn);

    std::unique_ptr<TpdZelmarUpdate> late(new TpdZelmarUpdate(second));
    late->SetURL(QStringLiteral("late"));
    // Gives the late row the id drawn before the other insert, which replays two simultaneous
    // inserts in a fixed order.
    dmSecond->SetObjectID(late.get(), drawn);
    // The session without an error hook turns the server's error into the silent abort that
    // carries its text.
    try {
        dmSecond->Insert(late.get());
        ADD_FAILURE() << "no failure";
    } catch (const EFWError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"))) << e.what();
    }
    // Ends the failed transaction; the counts after it show that only the committed row is left.
    second->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from zelmar_update")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select url from zelmar_update")).toString(), QStringLiteral("first"));
}

} // namespace
