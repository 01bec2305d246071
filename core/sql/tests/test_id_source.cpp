// The id sources on Firebird: refused commits, unreadable sequence values, ranges of ids.
#include <core/base/tests/core_test_util.h>
#include "db_fixture.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using zelmar::testing::DbTest;
using zelmar::testing::failureText;

namespace {

class TpdIdRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdIdRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

class TdmIdRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmIdRow(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdIdRow::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"), QString(), 50);
    }
    QString TableName() const override { return QStringLiteral("id_rows"); }
};

// id_rows has no key, so that a duplicate id would be stored and counted. Every advance of a
// sequence is logged. A transaction that advances REFUSE_COMMIT below 100, or that sets the
// context variable itself, cannot commit.
const char *const IdSourceDdl = R"(
CREATE TABLE id_rows (id NUMERIC(18,0), name VARCHAR(50), owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE seq_log (name VARCHAR(250), fvalue NUMERIC(18,0));
INSERT INTO sequences (name, fvalue) VALUES ('REFUSE_COMMIT', 5);
INSERT INTO sequences (name, fvalue) VALUES ('NO_VALUE', NULL);
INSERT INTO sequences (name, fvalue) VALUES ('TOO_LARGE', 930000000000000);
CREATE EXCEPTION e_commit_refused 'commit refused by the test trigger';
SET TERM ^ ;
CREATE TRIGGER t_commit_refused ON TRANSACTION COMMIT AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE_COMMIT') = '1') THEN EXCEPTION e_commit_refused;
END ^
CREATE TRIGGER t_sequences_log FOR sequences AFTER UPDATE AS
DECLARE r INTEGER;
BEGIN
  INSERT INTO seq_log (name, fvalue) VALUES (NEW.name, NEW.fvalue);
  IF (NEW.name = 'REFUSE_COMMIT' AND NEW.fvalue < 100) THEN
    r = RDB$SET_CONTEXT('USER_TRANSACTION', 'REFUSE_COMMIT', '1');
END ^
SET TERM ; ^
)";

class IdSourceTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList{QString::fromUtf8(IdSourceDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdIdRow::staticMetaObject, &TdmIdRow::staticMetaObject);
    }
    void TearDown() override
    {
        fwids::UseSeparateId() = 0;
        DbTest::TearDown();
    }
    QList<qint64> insertRows(TDMSession *s, int count)
    {
        QList<qint64> ids;
        for (int i = 0; i < count; ++i) {
            TpdIdRow row(s);
            row.SetName(QString::number(i));
            row.Save();
            ids << row.GetID().toInt();
        }
        return ids;
    }
    // A statement on a connection of its own that does not wait for locks; its error text.
    QString otherAttachment(const QString &sql)
    {
        QSqlDatabase db = s_db->connect(database(), QStringLiteral("WAIT=0"));
        QSqlQuery q(db);
        return q.exec(sql) ? QString() : q.lastError().text();
    }
};

} // namespace

TEST_F(IdSourceTest, ARefusedCommitReachesTheCallerAndRollbackEndsIt)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->BeforeExecute();
    session->ExecSQL(q.get(), QStringLiteral("insert into id_rows (id, name) values (1, 'refused')"), nullptr, nullptr);
    session->ExecSQL(q.get(), QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'REFUSE_COMMIT', '1') from rdb$database"),
                     nullptr, nullptr);
    q->Close();
    EXPECT_TRUE(failureText([&] { session->Commit(); }).contains(QStringLiteral("commit refused by the test trigger")));
    EXPECT_TRUE(session->InTransaction());
    EXPECT_EQ(failureText([&] { session->Rollback(); }), QString());
    EXPECT_FALSE(session->InTransaction());

    // The next statement runs in a transaction of its own, which commits.
    TpdIdRow row(session);
    row.SetName(QStringLiteral("next"));
    EXPECT_EQ(failureText([&] { row.Save(); }), QString());
    EXPECT_EQ(failureText([&] { session->Commit(); }), QString());
    EXPECT_EQ(scalar(QStringLiteral("select list(name) from id_rows")).toString(), QStringLiteral("next"));
}

TEST_F(IdSourceTest, ARefusedSequenceCommitLeavesTheRowFree)
{
    EXPECT_TRUE(failureText([&] { session->GetGeneratorValue(QStringLiteral("REFUSE_COMMIT"), 1); })
                    .contains(QStringLiteral("commit refused by the test trigger")));
    // Rolled back: another client can take the row at once, and this session's sequences work.
    EXPECT_EQ(otherAttachment(QStringLiteral("update sequences set fvalue = 100 where name = 'REFUSE_COMMIT'")), QString());
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("REFUSE_COMMIT"), 1), TObjectID::fromInt(101));
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name = 'REFUSE_COMMIT'")).toLongLong(), 101);
}

TEST_F(IdSourceTest, AStoredValueThatCannotBeReadIsRefused)
{
    struct Case
    {
        const char *name;
        QString error;
    };
    const Case cases[] = {
        {"NO_VALUE", QStringLiteral("Последовательность NO_VALUE не имеет значения")},
        {"TOO_LARGE", QStringLiteral("Идентификатор вне допустимого диапазона")},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QVariant before = scalar(QStringLiteral("select fvalue from sequences where name = '") + name + QLatin1Char('\''));
        EXPECT_EQ(failureText([&] { session->GetGeneratorValue(name, 1000); }), c.error) << c.name;
        EXPECT_EQ(failureText([&] { session->DrawObjectID(name, 1000); }), c.error) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name = '") + name + QLatin1Char('\'')), before)
            << c.name;
    }
    // Setting the value mends the sequence.
    session->SetGeneratorValue(QStringLiteral("NO_VALUE"), TObjectID::fromInt(40));
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("NO_VALUE"), 1), TObjectID::fromInt(41));
}

TEST_F(IdSourceTest, ABatchTakesFewRangesAndTheirIdsAreUnique)
{
    for (int mode : {0, 1}) {
        fwids::resetAllocation();
        fwids::UseSeparateId() = mode;
        const QString sequence = mode == 0 ? QStringLiteral("OBJECTID") : QStringLiteral("OBJECTID_ID_ROWS");
        const QList<qint64> ids = insertRows(session, 2000);
        session->Commit();
        const QSet<qint64> distinct(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), ids.size()) << "mode " << mode;
        // The first ids are the ones the new sequence gives (mode 0: a block 1000 apart; mode 1:
        // the step, then the stored 1 plus the step).
        EXPECT_EQ(ids.first(), 1000) << "mode " << mode;
        EXPECT_EQ(ids.at(1), mode == 0 ? 2000 : 1001) << "mode " << mode;
        // The stored value stays ahead of every id handed out, so other clients draw past them.
        const qint64 stored = scalar(QStringLiteral("select fvalue from sequences where name = '") + sequence + QLatin1Char('\''))
                                  .toLongLong();
        EXPECT_GE(stored, *std::max_element(ids.begin(), ids.end())) << "mode " << mode;
        // One advance per block (mode 0: two) would be hundreds; ranges that grow take a few.
        const int advances = scalar(QStringLiteral("select count(*) from seq_log where name = '") + sequence + QLatin1Char('\''))
                                 .toInt();
        EXPECT_LE(advances, 40) << "mode " << mode;
    }
}

TEST_F(IdSourceTest, ClientsDrawingTurnByTurnNeverShareAnId)
{
    fwids::UseSeparateId() = 1;
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    QList<qint64> ids;
    for (int turn = 0; turn < 4; ++turn) {
        ids << insertRows(session, 150);
        for (int i = 0; i < 60; ++i)
            ids << other->DrawObjectID(QStringLiteral("OBJECTID_id_rows"), 1000).toInt();
    }
    const QSet<qint64> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());

    // A value set anew ends the range the session held: the next id follows the new value.
    const qint64 stored = scalar(QStringLiteral("select fvalue from sequences where name = 'OBJECTID_ID_ROWS'")).toLongLong();
    other->SetGeneratorValue(QStringLiteral("OBJECTID_ID_ROWS"), TObjectID::fromInt(stored + 5));
    EXPECT_EQ(other->DrawObjectID(QStringLiteral("OBJECTID_ID_ROWS"), 1000), TObjectID::fromInt(stored + 1005));
}

#include "test_id_source.moc"
