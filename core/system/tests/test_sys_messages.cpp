// User messages on Firebird: the owner rule of recipient rows, the addressee, the named queries.
#include "common_fixture.h"

#include <core/model/fw_list.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_message.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>

#include <memory>

using zelmar::testing::CommonDbTest;

namespace {

// Adds two users to the database fixture and makes the first one the active user of the whole
// program. The helpers save at once, so what they return has an ID that other rows can refer to.
class MessageTest : public CommonDbTest
{
protected:
    void SetUp() override
    {
        // The base part runs first, because addUser and the helpers below work on the session it
        // prepares.
        CommonDbTest::SetUp();
        petrov = addUser(QStringLiteral("PETROV"));
        sidorov = addUser(QStringLiteral("SIDOROV"));
        ActiveUser() = petrov;
    }
    TpdZelmarMessage *addMessage(const QString &content, const QString &info, TpdUserGroup *to)
    {
        auto *m = new TpdZelmarMessage(session);
        m->SetContent(content);
        m->SetInfo(info);
        m->SetGtype(2);
        m->SetUserGetId(to->GetID());
        m->SetDatReceive(TDateTime::fromDate(QDate(2024, 5, 6)));
        m->Save();
        return m;
    }
    TpdZelmarMessageRecipient *addRecipient(TpdZelmarMessage *m, TpdUserGroup *user)
    {
        auto *r = new TpdZelmarMessageRecipient(session);
        // The row refers to the message and the user by ID, so both have to be saved before this
        // helper is called.
        r->SetZelmarMessageId(m->GetID());
        r->SetUserRecipientId(user->GetID());
        r->Save();
        return r;
    }
    // Commits and then reads the column with plain SQL, so the answer is what the table holds and
    // not what an object in memory says. A null owner comes back as an empty string.
    QString storedOwner(TObjectID id)
    {
        session->Commit();
        return scalar(
            QStringLiteral(
                "select owner from zelmar_message_recipient where zelmar_message_recipient_id = ")
            + QString::number(id.toInt()))
            .toString();
    }
    TpdUserGroup *petrov = nullptr;
    TpdUserGroup *sidorov = nullptr;
};

} // namespace

TEST_F(MessageTest, TheOwnerOfARecipientRowIsWhoAcknowledgedIt)
{
    TpdZelmarMessage *m
        = addMessage(QStringLiteral("Экспорт завершён"), QStringLiteral("Обмен"), petrov);
    TpdZelmarMessageRecipient *r = addRecipient(m, petrov);
    // Unread: the owner stays empty although the session's user changed the row.
    EXPECT_EQ(r->Owner(), QString());
    EXPECT_EQ(storedOwner(r->GetID()), QString());
    // Setting DatProc does not acknowledge the row: while Dat is unset the owner stays empty, even
    // after a save that changes something.
    r->SetDatProc(TDateTime::fromDate(QDate(2024, 5, 7)));
    r->Save();
    EXPECT_EQ(storedOwner(r->GetID()), QString());

    // Dat is what marks the row as read. The save then puts the active user's name into both the
    // object and the table.
    r->SetDat(TDateTime::fromDate(QDate(2024, 5, 8)));
    r->Save();
    EXPECT_EQ(r->Owner(), QStringLiteral("PETROV"));
    EXPECT_EQ(storedOwner(r->GetID()), QStringLiteral("PETROV"));

    // A row saved without changes keeps its stored owner, whoever is logged in.
    ActiveUser() = sidorov;
    std::unique_ptr<TpdZelmarMessageRecipient> again(new TpdZelmarMessageRecipient(session));
    again->Load(r->GetID());
    again->Save();
    EXPECT_EQ(storedOwner(r->GetID()), QStringLiteral("PETROV"));

    // Back to unread: the owner is cleared again.
    again->SetDat(TDateTime());
    again->Save();
    EXPECT_EQ(storedOwner(r->GetID()), QString());
}

TEST_F(MessageTest, TheAddresseeIsLoadedAgainForANewId)
{
    TpdZelmarMessage *m = addMessage(QStringLiteral("a"), QStringLiteral("b"), petrov);
    EXPECT_EQ(m->UserGet()->Name(), QStringLiteral("PETROV"));
    // The call above has already loaded the first user, so the setter has to drop that object;
    // otherwise the next call would still return it.
    m->SetUserGetId(sidorov->GetID());
    EXPECT_EQ(m->UserGet()->Name(), QStringLiteral("SIDOROV"));
    m->Save();
    session->Commit();
    // Done after the commit, so that the object below is filled from the stored row and not from
    // something kept in memory.
    session->ClearCaches();
    std::unique_ptr<TpdZelmarMessage> read(new TpdZelmarMessage(session));
    read->Load(m->GetID());
    EXPECT_EQ(read->UserGetId(), sidorov->GetID());
    EXPECT_EQ(read->Content(), QStringLiteral("a"));
    EXPECT_EQ(read->Gtype(), 2);
    EXPECT_EQ(read->DatReceive().toDate(), QDate(2024, 5, 6));

    // The helper sets IDs only, so the message and the user checked next are looked up through
    // them.
    TpdZelmarMessageRecipient *r = addRecipient(m, sidorov);
    EXPECT_EQ(r->ZelmarMessage()->Content(), QStringLiteral("a"));
    EXPECT_EQ(r->UserRecipient()->Name(), QStringLiteral("SIDOROV"));
}

TEST_F(MessageTest, FindMessageGivesTheUnreadRowsWithTheirTexts)
{
    TpdZelmarMessage *first
        = addMessage(QStringLiteral("Первое"), QStringLiteral("Заголовок 1"), petrov);
    TpdZelmarMessage *second = addMessage(QStringLiteral("Второе"), QString(), petrov);
    // Three recipient rows follow: the first user's row for the first message stays unread, his
    // row for the second gets a date, and the other user's row for that same message stays unread.
    // Each user should therefore get exactly one row, as being read belongs to the recipient row
    // and not to the message.
    addRecipient(first, petrov);
    TpdZelmarMessageRecipient *read = addRecipient(second, petrov);
    addRecipient(second, sidorov);
    read->SetDat(TDateTime::fromDate(QDate(2024, 5, 9)));
    read->Save();

    // The cast is needed to reach NewQuery, and the pointer takes over the query it returns. The
    // same query object is opened a second time below for the other user.
    std::unique_ptr<TSDQuery> rows(static_cast<TSQLSession *>(session)->NewQuery());
    OpenSQLFile(session, &TpdZelmarMessageRecipient::staticMetaObject, rows.get(),
        QVariant::fromValue(petrov->GetID()), QStringLiteral("UserID"),
        QStringLiteral("FindMessage"));
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("content")).toString(), QStringLiteral("Первое"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("info")).toString(), QStringLiteral("Заголовок 1"));
    rows->Next();
    // A second row here would mean that the message already read was returned too.
    EXPECT_TRUE(rows->Eof());

    OpenSQLFile(session, &TpdZelmarMessageRecipient::staticMetaObject, rows.get(),
        QVariant::fromValue(sidorov->GetID()), QStringLiteral("UserID"),
        QStringLiteral("FindMessage"));
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("content")).toString(), QStringLiteral("Второе"));
    // The empty string given as info comes back from the table as null, not as an empty text.
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("info")).isNull());
}

TEST_F(MessageTest, NoticesOfAUserAreFoundByName)
{
    // The first two names differ only in case and both have to be found by Petrov; the third must
    // stay out of the list.
    for (const QString &name :
        {QStringLiteral("PETROV"), QStringLiteral("petrov"), QStringLiteral("SIDOROV")}) {
        auto *n = new TpdUserMessage(session);
        n->SetUserName(name);
        n->SetContent(QStringLiteral("Касса закрыта для ") + name);
        n->SetInfo(QStringLiteral("Внимание"));
        n->SetGtype(1);
        n->Save();
    }
    std::unique_ptr<TPDList> notices(TPDList::CreateBySQLFile(nullptr, session,
        &TpdUserMessage::staticMetaObject, QStringLiteral("Petrov"), QStringLiteral("UserName"),
        QStringLiteral("CreateByUserName")));
    ASSERT_EQ(notices->Count(), 2);
    // The notice saved for petrov is expected second, after the one in capitals.
    auto *n = static_cast<TpdUserMessage *>(notices->Item(1));
    EXPECT_EQ(n->Content(), QStringLiteral("Касса закрыта для petrov"));
    EXPECT_EQ(n->Info(), QStringLiteral("Внимание"));
    EXPECT_EQ(n->Gtype(), 1);
    // Removes the two notices found, so the single row counted afterwards is the one for SIDOROV.
    notices->DeleteAllAndSave();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from user_message")).toInt(), 1);
}
