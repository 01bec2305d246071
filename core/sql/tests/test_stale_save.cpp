// Two desks save the same row: a copy read before the other desk's committed change is refused
// and changes nothing, on embedded attachments and on the server on 127.0.0.1.
#include <core/base/tests/core_test_util.h>
#include "db_fixture.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>

#include <QScopedPointer>

#include <algorithm>
#include <functional>
#include <memory>

using zelmar::testing::DbTest;
using zelmar::testing::failureText;
using zelmar::testing::WaitForTheClockToPass;

namespace {

// Plays two desks by two database sessions that read and save the same rows, and checks which
// saves are refused and what the tables hold afterwards. The Tpd classes carry the values, the Tdm
// classes map them to three tables, and registerStaleClasses pairs them, which has to happen
// before a row is loaded or saved. A stale copy is recognised by its change time, so the tests let
// the clock move on before the second write. staleSaveScenario holds the sequence shared by the
// embedded and the server tests, which hand it their own way of reading committed values.
class TpdStaleRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdStaleRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// A line of a row, held in a list the row owns.
class TpdStaleLine : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID RowID READ RowID WRITE SetRowID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdStaleLine(TFWObject *owner = nullptr) : TPDObject(owner) {}
    TObjectID RowID() const { return m_rowId; }
    // The link to the head row is a plain id: whoever creates a line sets it, and the list of
    // lines is selected by it in SQL.
    void SetRowID(TObjectID v) { SetIDField(m_rowId, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    TObjectID m_rowId;
    QString m_name;
};

// A row of a table without a change time column.
class TpdPlainRow : public TpdStaleRow
{
    Q_OBJECT
public:
    // Adds no data of its own. Mappers are registered by class, so a separate class is what lets
    // the same values be stored through a different mapper and table.
    Q_INVOKABLE explicit TpdPlainRow(TFWObject *owner = nullptr) : TpdStaleRow(owner) {}
};

// A row whose mapper writes its own UPDATE text: only the name and the change time.
class TpdOwnTextRow : public TpdStaleRow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOwnTextRow(TFWObject *owner = nullptr) : TpdStaleRow(owner) {}
};

// A row whose mapper's own UPDATE text leaves the change time as it is.
class TpdUnstampedRow : public TpdStaleRow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdUnstampedRow(TFWObject *owner = nullptr) : TpdStaleRow(owner) {}
};

class TdmStaleRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmStaleRow(TDMSession *s) : TSQLObject3(s)
    {
        // Owner and ChangeTime are not declared in TpdStaleRow itself; they are found because a
        // meta-object also gives access to the properties of its base classes. The mappers derived
        // from this one use the same declarations for their own row classes.
        const QMetaObject *c = &TpdStaleRow::staticMetaObject;
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
        // This declaration brings the change time into the object on reading and into the row on
        // saving; without it a stale copy could not be told from a fresh one.
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("stale_rows"); }
};

class TdmStaleLine : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmStaleLine(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdStaleLine::staticMetaObject;
        // Spelt with a capital here and without one in TdmStaleRow; unquoted column names do not
        // depend on case, and the test with lines covers this spelling too.
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
        AddField(c, QStringLiteral("RowID"), QStringLiteral("row_id"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("stale_lines"); }
};

// The older mapper family: the fields written by hand, the change time among them.
class TdmPlainRow : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmPlainRow(TDMSession *s) : TSQLObject(s) {}
    QString TableName() const override { return QStringLiteral("stale_plain"); }
    void LoadFields(TPDObject *object) override
    {
        // The cast is unchecked: this mapper is registered for TpdPlainRow, which derives from
        // TpdStaleRow.
        static_cast<TpdStaleRow *>(object)->SetName(GetString(QStringLiteral("name")));
    }
    void SaveFields(TPDObject *object) override
    {
        // The name is the one value written, so no change time is stored and a later save has
        // nothing to be compared with.
        SetString(QStringLiteral("name"), static_cast<TpdStaleRow *>(object)->Name());
    }
};

class TdmOwnTextRow : public TdmStaleRow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmOwnTextRow(TDMSession *s) : TdmStaleRow(s) {}
    // The parameters carry the names of the columns declared in the base mapper, plus :ID for the
    // key. The text has no condition on the old change time, and a stale copy still has to be
    // refused, so the comparison cannot depend on the mapper's text.
    QString UpdateSQL() override
    {
        return QStringLiteral("update stale_rows set changetime = :changetime, name = :name where id = :ID");
    }
};

class TdmUnstampedRow : public TdmStaleRow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmUnstampedRow(TDMSession *s) : TdmStaleRow(s) {}
    // With changetime missing from the SET list the stored time stays as it was at the insert,
    // however often the row is saved.
    QString UpdateSQL() override { return QStringLiteral("update stale_rows set name = :name where id = :ID"); }
};

// The name columns use WIN1251 because the tests store Cyrillic texts. stale_plain has neither
// owner nor changetime, which is what sets it apart from stale_rows.
const char *const StaleDdl = R"(
CREATE TABLE stale_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(250) CHARACTER SET WIN1251,
  owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE stale_lines (id NUMERIC(18,0) NOT NULL PRIMARY KEY, row_id NUMERIC(18,0),
  name VARCHAR(250) CHARACTER SET WIN1251, owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE stale_plain (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(250) CHARACTER SET WIN1251);
)";

// Each row class gets a mapper of its own, although three of them derive from TpdStaleRow, so that
// one scenario can be run against different UPDATE texts. Both fixtures call this from SetUp,
// after the base class has set up.
void registerStaleClasses()
{
    TSQLObjectFactory *f = TSQLObjectFactory::Instance();
    f->RegisterClasses(&TpdStaleRow::staticMetaObject, &TdmStaleRow::staticMetaObject);
    f->RegisterClasses(&TpdStaleLine::staticMetaObject, &TdmStaleLine::staticMetaObject);
    f->RegisterClasses(&TpdPlainRow::staticMetaObject, &TdmPlainRow::staticMetaObject);
    f->RegisterClasses(&TpdOwnTextRow::staticMetaObject, &TdmOwnTextRow::staticMetaObject);
    f->RegisterClasses(&TpdUnstampedRow::staticMetaObject, &TdmUnstampedRow::staticMetaObject);
}

template<class T>
std::unique_ptr<T> loadRow(TDMSession *s, TObjectID id)
{
    // The class asked for is T itself, so the cast holds; the caller owns the object, which stays
    // tied to the session s it was read in.
    return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, s, id)));
}

// Compared with the whole failure text, so a change in the wording of the messages has to be made
// here as well.
const QString Modified = QStringLiteral("Запись изменена другим пользователем");
const QString Deleted = QStringLiteral("Запись удалена другим пользователем");

// Desk A stores a row and commits; desk B reads it; A changes it and commits; B's stale copy
// is refused and the row stays as A committed; B reads it again and saves, which holds.
// `committed` reads a value as committed, on a connection of its own.
template<class Row>
void staleSaveScenario(TDMSession *a, TDMSession *b, const std::function<QVariant(const QString &)> &committed,
                       const QString &table)
{
    // The row class decides which mapper is used, and the table argument has to name the table of
    // that mapper, because the checks below read it by plain SQL.
    std::unique_ptr<Row> mine(new Row(a));
    mine->SetName(QStringLiteral("первая"));
    mine->Save();
    a->Commit();
    const TObjectID id = mine->GetID();
    const QString nameSql = QStringLiteral("select name from ") + table + QStringLiteral(" where id = ") + IDToStr(id);

    std::unique_ptr<Row> stale = loadRow<Row>(b, id);
    // An ASSERT leaves only this function, not the test that called it, and is possible here
    // because the function returns void.
    ASSERT_EQ(stale->Name(), QStringLiteral("первая"));

    // A's second save has to get a later change time than the one B has read. With equal times B's
    // copy would look up to date and the refusal below would not come.
    WaitForTheClockToPass(mine->ChangeTime());
    mine->SetName(QStringLiteral("текст A"));
    mine->Save();
    a->Commit();

    stale->SetName(QStringLiteral("текст B"));
    // failureText runs the save and returns the text of the exception it raised, or an empty
    // string if there was none, as the later checks expect.
    EXPECT_EQ(failureText([&] { stale->Save(); }), Modified);
    // the refused update changed nothing, as B's own transaction sees the row
    std::unique_ptr<TSDQuery> inB(qobject_cast<TSQLSession *>(b)->NewQuery());
    inB->SetSQL(nameSql);
    inB->Open();
    EXPECT_EQ(inB->FieldValue(0).toString(), QStringLiteral("текст A"));
    inB->Close();
    // Ends B's transaction after the refusal, so that the next load starts from what A has
    // committed.
    b->Rollback();
    EXPECT_EQ(committed(nameSql).toString(), QStringLiteral("текст A"));

    // read again, the same desk's change is stored, also when saved twice in one transaction
    std::unique_ptr<Row> fresh = loadRow<Row>(b, id);
    EXPECT_EQ(fresh->Name(), QStringLiteral("текст A"));
    fresh->SetName(QStringLiteral("текст B"));
    EXPECT_EQ(failureText([&] { fresh->Save(); }), QString());
    fresh->SetName(QStringLiteral("текст B2"));
    // No reload between the two saves: the first one has to leave the new change time in the
    // object, otherwise the second would take this desk's own change for somebody else's.
    EXPECT_EQ(failureText([&] { fresh->Save(); }), QString());
    b->Commit();
    fresh->SetName(QStringLiteral("текст B3"));
    // The same object must also stay usable after its transaction has been committed, again
    // without being read anew.
    EXPECT_EQ(failureText([&] { fresh->Save(); }), QString());
    b->Commit();
    EXPECT_EQ(committed(nameSql).toString(), QStringLiteral("текст B3"));
}

class StaleSaveTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // The script has to be in place before the base class sets up the suite, so this line must
        // stay ahead of the call below. The literal holds UTF-8 bytes, hence fromUtf8.
        extraDdl() = QStringList{QString::fromUtf8(StaleDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        registerStaleClasses();
    }
    std::function<QVariant(const QString &)> committed()
    {
        // The function holds a pointer to the fixture and is good only while the test runs.
        return [this](const QString &sql) { return scalar(sql); };
    }
};

} // namespace

TEST_F(StaleSaveTest, AStaleCopyIsRefusedAndAFreshOneIsStored)
{
    staleSaveScenario<TpdStaleRow>(session, newSession(QStringLiteral("OTHER")), committed(),
                                   QStringLiteral("stale_rows"));
}

TEST_F(StaleSaveTest, AMapperWithItsOwnUpdateTextRefusesAStaleCopy)
{
    staleSaveScenario<TpdOwnTextRow>(session, newSession(QStringLiteral("OTHER")), committed(),
                                     QStringLiteral("stale_rows"));
}

TEST_F(StaleSaveTest, ARowDeletedByTheOtherDeskIsReportedDeleted)
{
    std::unique_ptr<TpdStaleRow> mine(new TpdStaleRow(session));
    mine->SetName(QStringLiteral("удаляемая"));
    mine->Save();
    session->Commit();
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    // Read before the delete is committed; afterwards there would be no row to make the stale copy
    // from.
    std::unique_ptr<TpdStaleRow> theirs = loadRow<TpdStaleRow>(other, mine->GetID());
    mine->Delete();
    session->Commit();

    theirs->SetName(QStringLiteral("изменённая"));
    // A missing row and a changed row both stop the save, but the user has to be told which of the
    // two it was.
    EXPECT_EQ(failureText([&] { theirs->Save(); }), Deleted);
    other->Rollback();
    // Counts the whole table without a condition, so the test relies on starting with stale_rows
    // empty.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stale_rows")).toInt(), 0);
}

TEST_F(StaleSaveTest, TheWorkingCopyOfAnEditCarriesTheChangeTimeItWasReadWith)
{
    std::unique_ptr<TpdStaleRow> mine(new TpdStaleRow(session));
    mine->SetName(QStringLiteral("первая"));
    mine->Save();
    session->Commit();
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    std::unique_ptr<TpdStaleRow> theirs = loadRow<TpdStaleRow>(other, mine->GetID());
    WaitForTheClockToPass(mine->ChangeTime());
    mine->SetName(QStringLiteral("текст A"));
    mine->Save();
    session->Commit();

    // an edit dialog: a working copy is edited and copied back on OK
    std::unique_ptr<TPDObject> copy(theirs->Clone());
    static_cast<TpdStaleRow *>(copy.get())->SetName(QStringLiteral("текст B"));
    // Clone and Assign stay within one row, so the object must still hold the time of its first
    // reading. If the copying gave it a newer time, the save below would overwrite A's text.
    theirs->Assign(copy.get());
    EXPECT_EQ(failureText([&] { theirs->Save(); }), Modified);
    other->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("select name from stale_rows")).toString(), QStringLiteral("текст A"));
}

// A document copied from another keeps its own row: the other row's change time does not
// travel with the values, a change of its own row by the other desk still does.
TEST_F(StaleSaveTest, AnObjectGivenAnotherRowsValuesStandsForItsOwnRow)
{
    std::unique_ptr<TpdStaleRow> source(new TpdStaleRow(session));
    source->SetName(QStringLiteral("образец"));
    source->Save();
    std::unique_ptr<TpdStaleRow> target(new TpdStaleRow(session));
    target->SetName(QStringLiteral("копия"));
    target->Save();
    session->Commit();
    const TObjectID targetId = target->GetID();
    const QString nameSql = QStringLiteral("select name from stale_rows where id = ") + IDToStr(targetId);

    // Both rows have just been written, so the wait has to pass the later of the two times.
    WaitForTheClockToPass(std::max(source->ChangeTime(), target->ChangeTime()));
    std::unique_ptr<TpdStaleRow> from = loadRow<TpdStaleRow>(session, source->GetID());
    std::unique_ptr<TpdStaleRow> into = loadRow<TpdStaleRow>(session, targetId);
    into->Assign(from.get());
    // Assign brings over the name but must not bring the id, otherwise the save would go to the
    // source row.
    EXPECT_EQ(into->GetID(), targetId);
    // If the source's change time had come along with the name, it would be compared with the one
    // stored for the target, and this save could be refused although nobody else touched the row.
    EXPECT_EQ(failureText([&] { into->Save(); }), QString());
    session->Commit();
    EXPECT_EQ(scalar(nameSql).toString(), QStringLiteral("образец"));

    // the other desk changes the target meanwhile: the copy is refused
    std::unique_ptr<TpdStaleRow> stale = loadRow<TpdStaleRow>(session, targetId);
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    std::unique_ptr<TpdStaleRow> theirs = loadRow<TpdStaleRow>(other, targetId);
    WaitForTheClockToPass(theirs->ChangeTime());
    theirs->SetName(QStringLiteral("их текст"));
    theirs->Save();
    other->Commit();
    // Changed in memory only, never saved: the name is just there to be carried over into the
    // stale object.
    from->SetName(QStringLiteral("образец 2"));
    stale->Assign(from.get());
    // The values are new but the object still stands for the target row as it was read before the
    // other desk's change, and that decides.
    EXPECT_EQ(failureText([&] { stale->Save(); }), Modified);
    session->Rollback();
    EXPECT_EQ(scalar(nameSql).toString(), QStringLiteral("их текст"));
}

TEST_F(StaleSaveTest, ALineOfAListTheRowOwnsIsRefusedWhenStale)
{
    std::unique_ptr<TpdStaleRow> head(new TpdStaleRow(session));
    head->SetName(QStringLiteral("документ"));
    head->Save();
    auto *line = new TpdStaleLine(session);
    line->SetRowID(head->GetID());
    line->SetName(QStringLiteral("строка"));
    line->Save();
    session->Commit();
    const QString where = QStringLiteral("row_id = ") + IDToStr(head->GetID());

    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    std::unique_ptr<TpdStaleRow> theirs = loadRow<TpdStaleRow>(other, head->GetID());
    // The list gets the row as its owner: it is not deleted here, and saving the row saves its
    // lines too.
    TPDList *theirLines = TPDList::CreateWhere(theirs.get(), where, &TpdStaleLine::staticMetaObject);
    ASSERT_EQ(theirLines->Count(), 1);

    WaitForTheClockToPass(line->ChangeTime());
    line->SetName(QStringLiteral("строка A"));
    line->Save();
    session->Commit();
    delete line;

    static_cast<TpdStaleLine *>(theirLines->Item(0))->SetName(QStringLiteral("строка B"));
    // The head is changed as well, although nobody else touched it, to see what becomes of it when
    // one of its lines is refused.
    theirs->SetName(QStringLiteral("документ B"));
    EXPECT_EQ(failureText([&] { theirs->Save(); }), Modified);
    other->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("select name from stale_lines")).toString(), QStringLiteral("строка A"));
    // The head's new name must not survive either: after the rollback neither part of the refused
    // save is left.
    EXPECT_EQ(scalar(QStringLiteral("select name from stale_rows")).toString(), QStringLiteral("документ"));

    // the lines read again are stored with the row
    std::unique_ptr<TpdStaleRow> again = loadRow<TpdStaleRow>(other, head->GetID());
    // The row and its list are both read anew, because the earlier objects still hold the old
    // change time and the rejected texts.
    TPDList *lines = TPDList::CreateWhere(again.get(), where, &TpdStaleLine::staticMetaObject);
    static_cast<TpdStaleLine *>(lines->Item(0))->SetName(QStringLiteral("строка B"));
    again->SetName(QStringLiteral("документ B"));
    EXPECT_EQ(failureText([&] { again->Save(); }), QString());
    other->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select name from stale_lines")).toString(), QStringLiteral("строка B"));
}

// Where the table has no change time, or the mapper's text does not write it, there is nothing
// to compare: the later save is stored, and saving again does not meet a change of its own.
TEST_F(StaleSaveTest, WithoutAWrittenChangeTimeTheLaterSaveIsStored)
{
    struct Case
    {
        const QMetaObject *cls;
        const char *table;
    };
    // Two ways to have nothing to compare: stale_plain lacks the column, while stale_rows has it
    // but the mapper's UPDATE does not touch it.
    for (const Case &c : {Case{&TpdPlainRow::staticMetaObject, "stale_plain"},
                          Case{&TpdUnstampedRow::staticMetaObject, "stale_rows"}}) {
        SCOPED_TRACE(c.table);
        // The class is known only at run time, so the object is created from its meta-object; both
        // classes derive from TpdStaleRow, which makes the cast valid.
        std::unique_ptr<TpdStaleRow> mine(static_cast<TpdStaleRow *>(TPDObject::Create(c.cls, session)));
        mine->SetName(QStringLiteral("первая"));
        mine->Save();
        session->Commit();
        TSDIBSession *other = newSession(QStringLiteral("OTHER"));
        std::unique_ptr<TpdStaleRow> theirs(static_cast<TpdStaleRow *>(TPDObject::CreateById(c.cls, other, mine->GetID())));
        WaitForTheClockToPass(mine->ChangeTime());
        mine->SetName(QStringLiteral("текст A"));
        mine->Save();
        session->Commit();
        theirs->SetName(QStringLiteral("текст B"));
        // The other desk's "текст A" is overwritten without a message, which is the expected
        // outcome for such tables.
        EXPECT_EQ(failureText([&] { theirs->Save(); }), QString());
        theirs->SetName(QStringLiteral("текст B2"));
        EXPECT_EQ(failureText([&] { theirs->Save(); }), QString());
        other->Commit();
        EXPECT_EQ(scalar(QStringLiteral("select name from %1 where id = %2").arg(QLatin1String(c.table), IDToStr(mine->GetID())))
                      .toString(),
                  QStringLiteral("текст B2"));
    }
}

// A row written outside the mappers without a change time is not refused.
TEST_F(StaleSaveTest, ARowWithoutAChangeTimeIsStored)
{
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    std::unique_ptr<TSDQuery> q(other->NewQuery());
    other->BeforeExecute();
    // The insert goes past the mappers and names only id and name, so owner and changetime are
    // NULL in this row.
    other->ExecSQL(q.get(), QStringLiteral("insert into stale_rows (id, name) values (7, 'без времени')"), nullptr, nullptr);
    other->Commit();
    std::unique_ptr<TpdStaleRow> row = loadRow<TpdStaleRow>(session, TObjectID::fromInt(7));
    row->SetName(QStringLiteral("с временем"));
    // There is no stored time to compare with, so the save must pass; the mapper writes a change
    // time along with the name.
    EXPECT_EQ(failureText([&] { row->Save(); }), QString());
    row->SetName(QStringLiteral("ещё раз"));
    // Now the row does have a change time, the one this object has just written, and that must not
    // count as a change by somebody else.
    EXPECT_EQ(failureText([&] { row->Save(); }), QString());
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select name from stale_rows where id = 7")).toString(), QStringLiteral("ещё раз"));
}

namespace {

// The same desks as attachments of the Firebird server on 127.0.0.1.
class ServerStaleSaveTest : public zelmar::testing::ServerDbTest
{
protected:
    // The server fixture asks for its scripts through this virtual method, where the embedded one
    // takes them from a static list filled before the suite starts.
    QStringList extraScripts() const override { return {QString::fromUtf8(StaleDdl)}; }
    void SetUp() override
    {
        ServerDbTest::SetUp();
        registerStaleClasses();
    }
};

} // namespace

TEST_F(ServerStaleSaveTest, AStaleCopyIsRefusedAndAFreshOneIsStored)
{
    // A third connection, so that the checks see neither desk's uncommitted work.
    TSDIBSession *reader = newSession(QStringLiteral("READER"));
    std::unique_ptr<TSDQuery> q(reader->NewQuery());
    // The commit ends the reader's previous transaction; without it a later read could still show
    // the rows as they were when that transaction began. The query is closed before returning, so
    // nothing is left open at the next commit.
    const auto committed = [&](const QString &sql) {
        reader->Commit();
        reader->BeforeExecute();
        q->SetSQL(sql);
        q->Open();
        // If no row comes back the result is an empty value, which turns into an empty string and
        // fails the comparison instead of reading a field that is not there.
        const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
        q->Close();
        return v;
    };
    staleSaveScenario<TpdStaleRow>(newSession(QStringLiteral("TESTER")), newSession(QStringLiteral("OTHER")), committed,
                                   QStringLiteral("stale_rows"));
}

#include "test_stale_save.moc"
