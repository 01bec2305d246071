// Sessions, SQL mappers, sequences, locks, errors and the structure check on Firebird.
#include <core/base/tests/core_test_util.h>
#include "db_fixture.h"

#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>

using zelmar::testing::DbTest;

namespace {

// The object side of test_rows. TdmRow refers to the properties by their names as strings, so a
// property renamed only here no longer matches its column. The setters go through the base class
// helpers instead of assigning: the tests rely on an edit marking the object modified, telling
// OnStateChange and changing the owner.
class TpdRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID RefID READ RefID WRITE SetRefID)
public:
    // Q_INVOKABLE lets the class be constructed from its QMetaObject, which is what the tests hand
    // to CreateById and CreateAll.
    Q_INVOKABLE explicit TpdRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { SetFloatField(m_amount, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID RefID() const { return m_refId; }
    void SetRefID(TObjectID v) { SetIDField(m_refId, v); }

private:
    QString m_name, m_kod;
    // New rows are stored with this 0; FiltersAndJoinsBindTheirValues counts on it when it selects
    // by "cnt = 0".
    int m_cnt = 0;
    double m_amount = 0;
    TDateTime m_dat;
    TObjectID m_refId;
};

// The table side of TpdRow: each AddField ties a property to a column. The table itself comes from
// TestDdl, so the two have to be changed together.
class TdmRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmRow(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdRow::staticMetaObject;
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 20);
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        // 15 and 2 repeat the NUMERIC(15,2) of the column. The 2 is the scale to which a double is
        // rounded before it is sent, as the rounding test checks.
        AddField(c, QStringLiteral("Amount"), QStringLiteral("amount"), QString(), 15, 2);
        AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
        // The last argument names the table that the column refers to.
        AddField(c, QStringLiteral("RefID"), QStringLiteral("ref_id"), QStringLiteral("test_ref"));
    }
    QString TableName() const override { return QStringLiteral("test_rows"); }
};

// A mapper that keeps its table in line with its declarations.
class TpdStruct : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString NewName READ NewName WRITE SetNewName)
    Q_PROPERTY(int Counter READ Counter WRITE SetCounter)
    Q_PROPERTY(TObjectID RefID READ RefID WRITE SetRefID)
    Q_PROPERTY(TObjectID BadRefID READ BadRefID WRITE SetBadRefID)
public:
    Q_INVOKABLE explicit TpdStruct(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString ShortName() const { return m_short; }
    void SetShortName(const QString &v) { SetStringField(m_short, v); }
    QString NewName() const { return m_new; }
    void SetNewName(const QString &v) { SetStringField(m_new, v); }
    int Counter() const { return m_counter; }
    void SetCounter(int v) { SetIntegerField(m_counter, v); }
    TObjectID RefID() const { return m_ref; }
    void SetRefID(TObjectID v) { SetIDField(m_ref, v); }
    TObjectID BadRefID() const { return m_bad; }
    void SetBadRefID(TObjectID v) { SetIDField(m_bad, v); }

private:
    QString m_short, m_new;
    int m_counter = 0;
    TObjectID m_ref, m_bad;
};

// TestDdl creates test_struct with only id and shortname, so this mapper declares more than the
// table has. The missing columns and foreign keys are added on the way to the first statement.
class TdmStruct : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmStruct(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdStruct::staticMetaObject;
        AddField(c, QStringLiteral("ShortName"), QStringLiteral("shortname"));
        AddField(c, QStringLiteral("NewName"), QStringLiteral("newname"));
        AddField(c, QStringLiteral("Counter"), QStringLiteral("counter"));
        AddField(c, QStringLiteral("RefID"), QStringLiteral("ref_id"), QStringLiteral("test_ref"));
        // The table does not exist on purpose: the foreign key made from this declaration must
        // fail without stopping the rest of the structure check.
        AddField(c, QStringLiteral("BadRefID"), QStringLiteral("bad_ref_id"), QStringLiteral("no_such_table"));
    }
    QString TableName() const override { return QStringLiteral("test_struct"); }
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset) override
    {
        // The check has to come before the statement, because the insert of a TpdStruct names
        // columns that the table lacks until the check has added them.
        CheckStructure();
        TSQLObject3::ExecSQL(sql, object, fileName, dataset);
    }
};

// The tables for this file, handed to the fixture as one script. The shortname column is only 20
// wide so that the structure check has something to widen. The procedure p_net raises an exception
// with the wording of a network failure, which lets a test see a lost connection while the server
// is up. SET TERM changes the terminator so that the semicolons in the procedure body do not end
// the CREATE PROCEDURE statement.
const char *const TestDdl = R"(
CREATE TABLE test_ref (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50));
CREATE TABLE test_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(250) CHARACTER SET WIN1251,
  kod VARCHAR(20) CHARACTER SET WIN1251, cnt INTEGER, amount NUMERIC(15,2), dat TIMESTAMP,
  ref_id NUMERIC(18,0) REFERENCES test_ref(id), owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE test_struct (id NUMERIC(18,0) NOT NULL PRIMARY KEY, shortname VARCHAR(20) CHARACTER SET WIN1251);
CREATE EXCEPTION e_net 'Unable to complete network request to host "db"';
SET TERM ^ ;
CREATE PROCEDURE p_net AS BEGIN EXCEPTION e_net; END ^
SET TERM ; ^
)";

// Gives each test the registered mappers and a way to watch the statements. The hook and the
// listener outlive a single statement, so TearDown has to take them off again.
class SessionTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Must be set before the base set-up, which is where the database is prepared.
        extraDdl() = QStringList{QString::fromUtf8(TestDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // Registered for each test anew: StructureCheckKeepsTheTableInLine frees the factories and
        // puts back only the TpdStruct pair.
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdRow::staticMetaObject, &TdmRow::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdStruct::staticMetaObject, &TdmStruct::staticMetaObject);
    }
    void TearDown() override
    {
        // The listener writes into this fixture and the hooks capture local variables of a test
        // body that has ended. Both go before the base tears the session down, so that nothing it
        // does can still call them.
        statementListener.Stop();
        TSDIBSession::Hook() = nullptr;
        DbTest::TearDown();
    }
    // Saves within the work transaction of the session and does not commit; a test that needs the
    // row in another session commits itself. The callers keep the result in a scoped pointer.
    TpdRow *newRow(TDMSession *s, const QString &name)
    {
        auto *row = new TpdRow(s);
        row->SetName(name);
        row->Save();
        return row;
    }
    // In order of arrival, so last() is the newest text. Besides SQL statements it receives the
    // notes of id draws ("GetNextID ...") and the texts of errors.
    QStringList monitored;
    TSQLMonitorListener statementListener;
    // Collects only from this call on. Tests call it after their preparations when they look at
    // last(), and before newRow when the id draw itself is of interest.
    void monitor()
    {
        statementListener.Listen(
            [this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
                monitored << text;
            });
    }
};

using zelmar::testing::failureText;

} // namespace

TEST_F(SessionTest, SaveLoadRoundTripThroughTheMapper)
{
    QScopedPointer<TpdRow> row(new TpdRow(session));
    // The apostrophe would end a literal if the value were pasted into the SQL text, and the
    // Cyrillic letters have to survive the WIN1251 column.
    row->SetName(QStringLiteral("Иванов О'Нил"));
    row->SetKod(QStringLiteral("K1"));
    row->SetCnt(42);
    row->SetAmount(1234.56);
    row->SetDat(TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    row->Save();
    ASSERT_TRUE(row->HasID());
    // The id comes from the draw made by Save; in a database where nothing has been drawn yet the
    // first one is 1000.
    EXPECT_EQ(row->GetID().toInt(), 1000);
    session->Commit();

    // Read into a new object, so the values compared below come from the table and not from the
    // fields just set.
    QScopedPointer<TPDObject> loaded(TPDObject::CreateById(&TpdRow::staticMetaObject, session, row->GetID()));
    auto *r = static_cast<TpdRow *>(loaded.data());
    EXPECT_EQ(r->Name(), QStringLiteral("Иванов О'Нил"));
    EXPECT_EQ(r->Kod(), QStringLiteral("K1"));
    EXPECT_EQ(r->Cnt(), 42);
    EXPECT_DOUBLE_EQ(r->Amount(), 1234.56);
    // The value went in as local time and is compared as UTC: TDateTime keeps the clock reading
    // without a zone, so 14:07:09 comes back as 14:07:09 wherever the test runs.
    EXPECT_EQ(r->Dat().toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
    EXPECT_EQ(r->Owner(), QStringLiteral("TESTER"));
    // A reference never set must come back null, not as id 0, which would break the foreign key to
    // test_ref.
    EXPECT_TRUE(r->RefID().isNull());

    r->SetCnt(43);
    // The object has its id by now, so this Save has to change the existing row instead of adding
    // one.
    r->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select cnt from test_rows")).toInt(), 43);

    r->Delete();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from test_rows")).toInt(), 0);
}

TEST_F(SessionTest, ADoubleOfAScaledColumnIsStoredRoundedHalfAwayFromZero)
{
    // The binary values of these halves lie just below them, and the server's own conversion of
    // a double rounds some of them down (2559639.635 to 2559639.63); the column holds two
    // decimals. A double parameter without a scale is left to the server.
    const struct
    {
        // The signs show that halves go away from zero: 2.675 becomes 2.68 and -2.675 becomes
        // -2.68. The value -0.004 must lose its sign along with its digits. 1234567890123.125 is
        // an exact half in binary, and its result 1234567890123.13 fills all 15 digits of the
        // column.
        double amount;
        const char *stored;
    } cases[] = {{2.675, "2.68"},           {-2.675, "-2.68"},
                 {1.005, "1.01"},           {0.1, "0.10"},
                 {-0.004, "0.00"},          {1234567890123.125, "1234567890123.13"},
                 {2559639.635, "2559639.64"}, {-578021.945, "-578021.95"}};
    for (const auto &c : cases) {
        QScopedPointer<TpdRow> row(new TpdRow(session));
        row->SetAmount(c.amount);
        row->Save();
        session->Commit();
        // Cast to text on the server, so that the comparison sees the stored decimal digits and
        // not a double read back, which could hide a difference in the last place.
        EXPECT_EQ(scalar(QStringLiteral("select cast(amount as varchar(30)) from test_rows where id = %1")
                             .arg(row->GetID().toInt()))
                      .toString(),
                  QString::fromLatin1(c.stored))
            << c.amount;
    }
    EXPECT_EQ(SQLBindValue(2.675, TFieldType::Float), QVariant(2.675));
    // With a scale the double is bound as decimal text, already rounded. The server then has no
    // binary fraction left to convert, which is where the wrong last digit would come from.
    EXPECT_EQ(SQLBindValue(2.675, TFieldType::Float, 2), QVariant(QStringLiteral("2.68")));
}

TEST_F(SessionTest, TheEditorBecomesTheOwnerUnlessAnOwnerIsGiven)
{
    QScopedPointer<TpdRow> row(newRow(session, QStringLiteral("a")));
    session->Commit();
    // Reads the owner from the table, to be compared with what the object in memory claims.
    const auto stored = [&] {
        return scalar(QStringLiteral("select owner from test_rows where id = ") + IDToStr(row->GetID())).toString();
    };
    EXPECT_EQ(stored(), QStringLiteral("TESTER"));
    QStringList ownersSeen;
    // Notes the owner at the moment of each change notice. The last one must already be the final
    // owner, so a listener that shows the owner is never left with the old one.
    row->OnStateChange = [&](TPDObject *, TPDObject *object, int code) {
        if (code == TPDObject::StateModified)
            ownersSeen << object->Owner();
    };
    struct Case
    {
        const char *name;
        QString user; // the saving session's user
        std::function<void()> change;
        QString owner; // stored afterwards
    };
    // One row goes through all cases, and the later step wins. In the third case SIDOROV is given,
    // then the edit puts EDITOR in its place; in the fourth the edit puts TESTER, then PETROV is
    // given and stays. The cnt values 1, 2 and 3 differ so that each SetCnt really changes the
    // field.
    const QList<Case> cases = {
        {"another user edits", QStringLiteral("EDITOR"), [&] { row->SetCnt(1); }, QStringLiteral("EDITOR")},
        {"an owner given", QStringLiteral("EDITOR"), [&] { row->SetOwner(QStringLiteral("PETROV")); },
         QStringLiteral("PETROV")},
        {"an owner given, then an edit", QStringLiteral("EDITOR"),
         [&] {
             row->SetOwner(QStringLiteral("SIDOROV"));
             row->SetCnt(2);
         },
         QStringLiteral("EDITOR")},
        {"an edit, then an owner given", QStringLiteral("TESTER"),
         [&] {
             row->SetCnt(3);
             row->SetOwner(QStringLiteral("PETROV"));
         },
         QStringLiteral("PETROV")},
    };
    for (const Case &c : cases) {
        // Set before the change and not just before Save, because the edit itself takes over the
        // user: the owner is checked while the row is still unsaved.
        session->UserName = c.user;
        ownersSeen.clear();
        c.change();
        EXPECT_EQ(row->Owner(), c.owner) << c.name;
        EXPECT_EQ(ownersSeen.isEmpty() ? QString() : ownersSeen.last(), c.owner) << c.name;
        row->Save();
        session->Commit();
        EXPECT_EQ(stored(), c.owner) << c.name;
    }
    session->UserName = QStringLiteral("TESTER");
}

TEST_F(SessionTest, FiltersAndJoinsBindTheirValues)
{
    QScopedPointer<TpdRow> a(newRow(session, QStringLiteral("x")));
    QScopedPointer<TpdRow> b(newRow(session, QStringLiteral("O'Neil")));
    // Only this row gets a kod, which leaves the other one to be found by "kod is null".
    b->SetKod(QStringLiteral("K"));
    b->Save();
    monitor();
    TpdRow found(session);
    // The names in the semicolon list pair up with the values by position. An empty value has to
    // turn into "is null", since in SQL a comparison with NULL by "=" is never true and would find
    // nothing.
    EXPECT_TRUE(found.LoadByFilter({QStringLiteral("Name;Kod")}, {QStringLiteral("x"), QVariant()}));
    EXPECT_EQ(found.GetID(), a->GetID());
    // The value x appears only as :name. The blank at the end belongs to the generated text.
    EXPECT_EQ(monitored.last(), QStringLiteral("SELECT * FROM test_rows where name=:name and kod is null "));

    EXPECT_TRUE(found.LoadByFilter({QStringLiteral("Name")}, {QStringLiteral("O'Neil")}));
    EXPECT_EQ(found.GetID(), b->GetID());

    TDMObject *dm = GetDMObject(session, &TpdRow::staticMetaObject, false);
    // Neither row had its cnt set, so both were stored with 0 and both are expected.
    dm->OpenWhere(QStringLiteral("cnt = 0"));
    int rows = 0;
    TpdRow probe(session);
    // FetchNext fills the same object for each row and returns false at the end, so whatever is
    // needed from a row must be taken before the next call.
    while (dm->FetchNext(&probe))
        ++rows;
    EXPECT_EQ(rows, 2);
}

TEST_F(SessionTest, SequencesAdvanceOnTheirOwnConnection)
{
    // Without a name the draw gives 1 and leaves no row in sequences.
    EXPECT_EQ(session->GetGeneratorValue(QString(), 1000), TObjectID::fromInt(1));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sequences")).toInt(), 0);

    // The first draw of a named sequence creates its row. Here the start value 1000 is itself the
    // first number, then comes 1001, and fvalue holds the last number given out.
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("OBJECTID"), 1000), TObjectID::fromInt(1000));
    EXPECT_EQ(session->GetGeneratorValue(QStringLiteral("OBJECTID"), 1000), TObjectID::fromInt(1001));
    // Committed at once, whatever becomes of the work transaction.
    session->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name='OBJECTID'")).toLongLong(), 1001);
    EXPECT_EQ(scalar(QStringLiteral("select id from sequences where name='OBJECTID'")).toLongLong(), -1);

    // Giving back 1001 with 1000 as the second argument leaves 1 in fvalue, not 1000.
    session->ReturnGeneratorValue(QStringLiteral("OBJECTID"), 1000, TObjectID::fromInt(1001));
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name='OBJECTID'")).toLongLong(), 1);
    // Setting overwrites the counter whatever it held before.
    session->SetGeneratorValue(QStringLiteral("OBJECTID"), TObjectID::fromInt(5000));
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name='OBJECTID'")).toLongLong(), 5000);
}

// The second connection opens at its first use: a session that only reads never opens it; one
// that cannot open it says so at that use, keeps its work transaction, and tries again next time.
TEST_F(SessionTest, TheSecondConnectionOpensAtItsFirstUse)
{
    QScopedPointer<TpdRow> row(newRow(session, QStringLiteral("first")));
    TSDIBSession *reader = newSession();
    EXPECT_FALSE(reader->SecondConnectionOpen());
    TpdRow loaded(reader);
    loaded.Load(row->GetID());
    EXPECT_FALSE(reader->SecondConnectionOpen());

    TSDIBSession *s = newSession();
    // Kept to be put back below, when the same session has to succeed at its second try.
    const QStringList params = s->ConnectParams;
    QStringList broken;
    // Only the database line is replaced, and the prefix is matched in any case of letters; the
    // other lines stay as they are. The main connection is already open, so the changed path is
    // met only by the second one.
    for (const QString &line : params)
        broken << (line.startsWith(QStringLiteral("REMOTE DATABASE="), Qt::CaseInsensitive)
                       ? QStringLiteral("REMOTE DATABASE=") + database() + QStringLiteral(".missing")
                       : line);
    s->ConnectParams = broken;
    TpdRow kept(s);
    kept.SetName(QStringLiteral("kept"));
    // The id is set by hand, because a save that had to draw one would need the second connection,
    // which cannot open now. This is the uncommitted work that must outlive the failure.
    kept.SetID(TObjectID::fromInt(777));
    GetDMObject(s, &TpdRow::staticMetaObject, false)->Save(&kept, true);
    try {
        s->GetGeneratorValue(QStringLiteral("OBJECTID"), 1000);
        // Reached only if no exception came, which would mean that the broken path was not used.
        ADD_FAILURE() << "the draw went through";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось открыть второе соединение с базой данных: ")))
            << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral(".missing"))) << "the server's message names the file";
    }
    EXPECT_FALSE(s->SecondConnectionOpen());
    s->ConnectParams = params;
    const TObjectID drawn = s->GetGeneratorValue(QStringLiteral("OBJECTID"), 1000);
    // Compared with the stored counter and not with a fixed number, since saving the first row has
    // already used the sources of ids.
    EXPECT_EQ(drawn, TObjectID::fromInt(scalar(QStringLiteral("select fvalue from sequences where name='OBJECTID'")).toLongLong()));
    EXPECT_TRUE(s->SecondConnectionOpen());
    // The failed opening must not have rolled back the work transaction: the row saved before it
    // is committed here and found.
    s->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select name from test_rows where id=777")).toString(), QStringLiteral("kept"));
}

TEST_F(SessionTest, IdSourceModes)
{
    // Before newRow, because the draw is reported while the row is being saved.
    monitor();
    // In mode 1 the table gets a sequence of its own, named OBJECTID_ plus the table name and
    // stored in capitals. After the first draw its counter holds 1 while the object has the id
    // 1000, so the counter is not the id itself.
    fwids::UseSeparateId() = 1;
    QScopedPointer<TpdRow> row(newRow(session, QStringLiteral("a")));
    EXPECT_TRUE(monitored.contains(QStringLiteral("GetNextID OBJECTID_test_rows")));
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from sequences where name='OBJECTID_TEST_ROWS'")).toLongLong(), 1);
    // The row of a table's own sequence has no id, unlike the OBJECTID row, whose id is -1.
    EXPECT_TRUE(scalar(QStringLiteral("select id from sequences where name='OBJECTID_TEST_ROWS'")).isNull());
    EXPECT_EQ(row->GetID().toInt(), 1000);
}

TEST_F(SessionTest, ScriptsBlocksAndSelects)
{
    TSDQuery *q = session->NewQuery();
    TSQLParams params;
    TSQLParam *d = params.Add(QStringLiteral("D"));
    d->DataType = TFieldType::DateTime;
    // A date of 0 stands for no date: the insert below must store NULL, which the last check of
    // this test reads back.
    d->Value = 0.0;
    session->BeforeExecute();
    // A line with only a slash separates two statements, run in order in one call. The update must
    // see the row of the insert, so the name read later is b and not a.
    session->ExecSQL(q, QStringLiteral("insert into test_ref (id, name) values (1, 'a')\n/\nupdate test_ref set name = 'b' where id = 1\n"),
                     &params, nullptr);
    session->ExecSQL(q, QStringLiteral("insert into test_rows (id, dat) values (7, :D)"), &params, nullptr);
    // The leading blanks must not keep the text from being taken for a select; otherwise the query
    // would hold no rows to read.
    session->ExecSQL(q, QStringLiteral("   select name from test_ref"), &params, nullptr);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldValue(0).toString(), QStringLiteral("b"));
    session->ExecSQL(q, QStringLiteral("select dat from test_rows where id = 7"), &params, nullptr);
    EXPECT_TRUE(q->FieldValue(0).isNull());
    delete q;
}

TEST_F(SessionTest, AColumnIsFoundByNameInTheResultTheQueryHoldsNow)
{
    TSDQuery *q = session->NewQuery();
    session->BeforeExecute();
    session->ExecSQL(q, QStringLiteral("insert into test_ref (id, name) values (3, 'c')"), nullptr, nullptr);
    // Four columns with the names id, name, Name2 and name. The alias in quotes keeps its mixed
    // case in the result, and the last column repeats a name, so a lookup has to choose between 1
    // and 3.
    session->ExecSQL(q, QStringLiteral("select id, name, name as \"Name2\", id as name from test_ref"), nullptr, nullptr);
    ASSERT_FALSE(q->Eof());
    // letters in any case; of two columns of one name the first
    EXPECT_EQ(q->FieldIndex(QStringLiteral("NAME")), 1);
    EXPECT_EQ(q->FieldIndex(QStringLiteral("name")), 1);
    EXPECT_EQ(q->FieldIndex(QStringLiteral("nAmE2")), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Id")).toInt(), 3);
    // A name that the result does not have gives -1, and so does every name once the query is
    // closed. Callers have to check before using the index.
    EXPECT_EQ(q->FieldIndex(QStringLiteral("dat")), -1);
    // the same query on another text: the names of the new result
    session->ExecSQL(q, QStringLiteral("select name, id from test_ref"), nullptr, nullptr);
    // In the former result id was column 0; an index remembered from it would now point to name.
    EXPECT_EQ(q->FieldIndex(QStringLiteral("id")), 1);
    EXPECT_EQ(q->FieldIndex(QStringLiteral("name2")), -1);
    q->Close();
    EXPECT_EQ(q->FieldIndex(QStringLiteral("id")), -1);
    delete q;
}

TEST_F(SessionTest, ATextRunAgainBindsEachRunsOwnValues)
{
    // The same texts again and again (a mapper's rows): the parsed parameters and the split
    // script are kept, the values are each run's.
    TSDQuery *q = session->NewQuery();
    TSQLParams params;
    // The pointer is kept because the loop below changes the value inside the collection. The
    // names are spelled Id, :id and :ID on purpose: they mean one parameter.
    TSQLParam *id = params.Add(QStringLiteral("Id"));
    id->DataType = TFieldType::Integer;
    TSQLParam *name = params.Add(QStringLiteral("NAME"));
    name->DataType = TFieldType::String;
    session->BeforeExecute();
    const QString script = QStringLiteral("insert into test_ref (id, name) values (:id, :Name)\n/\n"
                                          "update test_ref set name = name || '!' where id = :ID\n");
    // Each run inserts a row and appends "!" to it. For i = 2 that is row 102 with "строка 2",
    // then "строка 2!". Had the update kept the id of the first run, row 101 would collect the
    // marks and 102 would have none.
    for (int i = 1; i <= 3; ++i) {
        id->Value = 100 + i;
        name->Value = QStringLiteral("строка %1").arg(i);
        session->ExecSQL(q, script, &params, nullptr);
    }
    // The select does not mention this parameter, so its being empty must not matter.
    name->Value = QVariant();
    id->Value = 102;
    session->ExecSQL(q, QStringLiteral("select name from test_ref where id = :id"), &params, nullptr);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldValue(0).toString(), QStringLiteral("строка 2!"));

    // Setting the same text again forgets the values; a name not in the text is kept apart.
    q->SetSQL(QStringLiteral("select name from test_ref where id = :id"));
    q->SetParamValue(QStringLiteral("ID"), 103);
    q->SetParamValue(QStringLiteral("other"), 5);
    EXPECT_EQ(q->ParamValue(QStringLiteral("id")).toInt(), 103);
    EXPECT_EQ(q->ParamValue(QStringLiteral("OTHER")).toInt(), 5);
    q->SetSQL(QStringLiteral("select name from test_ref where id = :id"));
    // An invalid QVariant is the sign that no value is set, as opposed to a value that is zero or
    // empty.
    EXPECT_FALSE(q->ParamValue(QStringLiteral("id")).isValid());
    EXPECT_FALSE(q->ParamValue(QStringLiteral("other")).isValid());
    // The query must accept new values after it has forgotten the old ones, and read row 103 with
    // them.
    q->SetParamValue(QStringLiteral("Id"), 103);
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldValue(0).toString(), QStringLiteral("строка 3!"));
    delete q;
}

TEST_F(SessionTest, ATextBindsFromWhatItIsRunWith)
{
    // One text run again and again keeps how its names are bound only while the parameters
    // and the object it runs with stay what they were.
    TSDQuery *q = session->NewQuery();
    // One query and one text for all five rows, so that anything remembered about the binding of
    // its names would be used again if it were not renewed. Row n is written by run n.
    const QString insert
        = QStringLiteral("insert into test_rows (id, name, kod, owner) values (:id, :name, :KOD, :owner)");
    // In SQL joining with NULL gives NULL for the whole text, so each part falls back to "-". A
    // row with a name and an owner but no kod reads "первая/-/A".
    const auto stored = [&](int id) {
        return scalar(QStringLiteral("select coalesce(name, '-') || '/' || coalesce(kod, '-') || '/' || "
                                     "coalesce(owner, '-') from test_rows where id = %1")
                          .arg(id))
            .toString();
    };
    session->BeforeExecute();
    TSQLParams a;
    // No parameter for :KOD yet: a name that nothing supplies is bound as NULL and is not an
    // error.
    AddParam(a, QStringLiteral("ID"), TFieldType::Integer, 1);
    AddParam(a, QStringLiteral("Name"), TFieldType::String, QStringLiteral("первая"));
    AddParam(a, QStringLiteral("OWNER"), TFieldType::String, QStringLiteral("A"));
    session->ExecSQL(q, insert, &a, nullptr);
    // A parameter added later is bound from then on.
    a.Item(0)->Value = 2;
    AddParam(a, QStringLiteral("kod"), TFieldType::String, QStringLiteral("K"));
    session->ExecSQL(q, insert, &a, nullptr);
    // Another collection with the same names binds its own values.
    TSQLParams b;
    // This collection has neither kod nor owner. The K and A of the former collection must not
    // leak into row 3, which is expected as "третья/-/-".
    AddParam(b, QStringLiteral("id"), TFieldType::Integer, 3);
    AddParam(b, QStringLiteral("name"), TFieldType::String, QStringLiteral("третья"));
    session->ExecSQL(q, insert, &b, nullptr);
    // With an object, ID and OWNER are the object's.
    TpdRow row(session);
    // The parameters still say id 2 and owner A; the object says 4 and OBJ and comes first. Name
    // and kod are still taken from the parameters, which gives "первая/K/OBJ".
    row.SetID(TObjectID::fromInt(4));
    row.SetOwnerRaw(QStringLiteral("OBJ"));
    session->ExecSQL(q, insert, &a, &row);
    // Cleared parameters leave every name NULL but the object's.
    a.Clear();
    // Another id, since the object's value is the key of the new row and 4 is taken.
    row.SetID(TObjectID::fromInt(5));
    session->ExecSQL(q, insert, &a, &row);
    session->Commit();
    EXPECT_EQ(stored(1), QStringLiteral("первая/-/A"));
    EXPECT_EQ(stored(2), QStringLiteral("первая/K/A"));
    EXPECT_EQ(stored(3), QStringLiteral("третья/-/-"));
    EXPECT_EQ(stored(4), QStringLiteral("первая/K/OBJ"));
    EXPECT_EQ(stored(5), QStringLiteral("-/-/OBJ"));
    delete q;
}

TEST_F(SessionTest, AListReadGivesEachRowItsOwnerAndChangeTime)
{
    // An owner that repeats and then changes shows whether a row takes over the owner of the row
    // before. The times cover milliseconds, a leap day and midnight, where a date has no time
    // part.
    const QList<QPair<QString, QDateTime>> rows = {
        {QStringLiteral("PETROV"), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5, 678), Qt::UTC)},
        {QStringLiteral("PETROV"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC)},
        {QStringLiteral("SIDOROV"), QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::UTC)},
    };
    TSDQuery *q = session->NewQuery();
    session->BeforeExecute();
    // Written with plain SQL, because a row saved through the mapper would get the user of the
    // session as its owner. Row i gets id i + 1.
    for (int i = 0; i < rows.size(); ++i) {
        TSQLParams p;
        AddParam(p, QStringLiteral("id"), TFieldType::Integer, i + 1);
        AddParam(p, QStringLiteral("name"), TFieldType::String, QStringLiteral("строка %1").arg(i));
        AddParam(p, QStringLiteral("cnt"), TFieldType::Integer, i * 10);
        AddParam(p, QStringLiteral("owner"), TFieldType::String, rows[i].first);
        AddParam(p, QStringLiteral("changetime"), TFieldType::DateTime,
                 QVariant::fromValue(TDateTime::fromDateTime(rows[i].second)));
        session->ExecSQL(q, QStringLiteral("insert into test_rows (id, name, cnt, owner, changetime) "
                                           "values (:id, :name, :cnt, :owner, :changetime)"),
                         &p, nullptr);
    }
    session->Commit();
    delete q;
    QScopedPointer<TPDList> list(TPDList::CreateAll(session, &TpdRow::staticMetaObject));
    ASSERT_EQ(list->Count(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        auto *r = static_cast<TpdRow *>(list->Item(i));
        // The list is not expected in a particular order: the id tells which source row this is,
        // so id 3 is compared with rows[2].
        const int k = int(r->GetID().toInt()) - 1;
        // An ASSERT, since k is used as an index right after it.
        ASSERT_TRUE(k >= 0 && k < rows.size());
        EXPECT_EQ(r->Owner(), rows[k].first) << k;
        EXPECT_EQ(r->ChangeTime().toDateTime(), rows[k].second) << k;
        EXPECT_EQ(r->Name(), QStringLiteral("строка %1").arg(k));
        EXPECT_EQ(r->Cnt(), k * 10);
        // Filling an object from the table must not count as editing it, or a list merely read
        // would be saved again and change owners.
        EXPECT_FALSE(r->GetModified()) << k;
    }
}

TEST_F(SessionTest, FailedStatementsAreLoggedAndTranslated)
{
    session->ConnectParams << QStringLiteral("EXTRA=1");
    TSDQuery *q = session->NewQuery();
    int hooked = 0;
    // A hook may end the statement by calling Abort; failureText shows that as "<abort>".
    TSDIBSession::Hook() = [&](const EFWError &, TSDSession *) {
        ++hooked;
        Abort();
    };
    EXPECT_TRUE(failureText([&] { session->ExecSQL(q, QStringLiteral("select * from no_such_table"), nullptr, nullptr); })
                    .startsWith(QStringLiteral("<abort>")));
    EXPECT_EQ(hooked, 1);
    const QString log = readLog(QStringLiteral("errors.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("Ошибка произошла: '")));
    EXPECT_TRUE(log.contains(QStringLiteral("Пользователь: TESTER")));
    // The connection parameters are written to the log with the password masked. The next check
    // looks for the password itself anywhere in the text.
    EXPECT_TRUE(log.contains(QStringLiteral("PASSWORD=*\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("masterkey")));
    EXPECT_TRUE(log.contains(QStringLiteral("SQL строка:\nselect * from no_such_table\nСообщение : \n")));

    // A lost connection becomes "Нет доступа к базе!", which the hook receives.
    QString seen;
    // This hook returns normally, and the call below is not wrapped in failureText: once the hook
    // has dealt with an error, ExecSQL must return without throwing.
    TSDIBSession::Hook() = [&](const EFWError &e, TSDSession *) { seen = e.message(); };
    session->ExecSQL(q, QStringLiteral("execute procedure p_net"), nullptr, nullptr);
    EXPECT_EQ(seen, QStringLiteral("Нет доступа к базе!"));

    // With QuietErrors the hook is not called and the statement ends in a silent abort.
    hooked = 0;
    // It only counts and does not abort, so the abort seen below has to come from QuietErrors
    // alone.
    TSDIBSession::Hook() = [&](const EFWError &, TSDSession *) { ++hooked; };
    session->QuietErrors = true;
    EXPECT_TRUE(failureText([&] { session->ExecSQL(q, QStringLiteral("select * from no_such_table"), nullptr, nullptr); })
                    .startsWith(QStringLiteral("<abort>")));
    EXPECT_EQ(hooked, 0);
    delete q;

    // Through a mapper the error reaches the monitor and ends silently; the work stays.
    session->QuietErrors = false;
    TSDIBSession::Hook() = nullptr;
    // Saved but not committed, in the same transaction as the failing save below.
    QScopedPointer<TpdRow> kept(newRow(session, QStringLiteral("kept")));
    monitor();
    TpdRow bad(session);
    bad.SetRefID(TObjectID::fromInt(999)); // no such test_ref row: a foreign-key violation
    EXPECT_TRUE(failureText([&] { bad.Save(); }).startsWith(QStringLiteral("<abort>")));
    // The id drawn for the failed insert has to be taken back. If the object kept it, a later Save
    // would take the object for a stored row and try to update one that does not exist.
    EXPECT_TRUE(bad.GetID().isNull());
    EXPECT_TRUE(bad.GetModified());
    EXPECT_TRUE(monitored.last().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive));
    // Only the failed statement is undone; the transaction goes on, and the commit stores the row
    // saved before it. The reading below finds that row alone.
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select name from test_rows")).toString(), QStringLiteral("kept"));
}

// The answers of Lock met here are 0 for a lock obtained, 1 for a row held by another transaction,
// 2 for a row that does not exist and 3 for a row changed since the object was read.
TEST_F(SessionTest, LocksWithTwoAttachments)
{
    QScopedPointer<TpdRow> row(newRow(session, QStringLiteral("locked")));
    session->Commit();
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    // Loaded after the commit above, as the other session could not see the row before it.
    QScopedPointer<TPDObject> theirs(TPDObject::CreateById(&TpdRow::staticMetaObject, other, row->GetID()));
    EXPECT_EQ(theirs->Lock(), 0);

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(row->Lock(), 1); // held by the other transaction, answered at once
    // A generous limit: it only has to tell an immediate refusal from waiting for the other
    // transaction.
    EXPECT_LT(timer.elapsed(), 3000);
    other->Rollback();

    // A newer changetime in the row: 3, and the row stays locked.
    QSqlDatabase db = s_db->connect(database());
    // A third connection makes the change, outside both sessions. The time one day ahead is sure
    // to be later than the one the object holds, whatever the resolution of the clock.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("update test_rows set changetime = dateadd(1 day to current_timestamp)")));
    db.close();
    EXPECT_EQ(row->Lock(), 3);
    // This is the proof that the answer 3 still took the lock: the other session is refused until
    // the rollback below.
    EXPECT_EQ(theirs->Lock(), 1);
    session->Rollback();

    TpdRow missing(session);
    missing.SetID(TObjectID::fromInt(424242));
    EXPECT_EQ(missing.Lock(), 2);
}

TEST_F(SessionTest, WorkTransactionSeesWhatOthersCommit)
{
    TDMObject *dm = GetDMObject(session, &TpdRow::staticMetaObject, false);
    // Opens the work transaction on an empty table. It is still open when the other session
    // commits, which the ASSERT below makes sure of; otherwise the second reading would prove
    // nothing.
    dm->OpenAll();
    TpdRow probe(session);
    EXPECT_FALSE(dm->FetchNext(&probe));
    ASSERT_TRUE(session->InTransaction());

    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    QScopedPointer<TpdRow> theirs(newRow(other, QStringLiteral("theirs")));
    other->Commit();

    // Read again in the same transaction. A transaction with a fixed snapshot would still find the
    // table empty here.
    dm->OpenAll();
    EXPECT_TRUE(dm->FetchNext(&probe));
    EXPECT_EQ(probe.Name(), QStringLiteral("theirs"));
}

TEST_F(SessionTest, StructureCheckKeepsTheTableInLine)
{
    {
        // In a block of its own, so that the object is gone before the factories are freed and the
        // session is replaced.
        TpdStruct obj(session);
        obj.SetShortName(QStringLiteral("s"));
        obj.Save();
        session->Commit();
    }

    // Split into lines, so that each statement is compared as a whole and not as a part of a
    // longer one.
    const QStringList alter = readLog(QStringLiteral("alter.log")).split(QLatin1Char('\n'));
    // No width was declared for the field, so 250 is used, and the column grows from 20 to that.
    EXPECT_TRUE(alter.contains(QStringLiteral("ALTER TABLE test_struct ALTER COLUMN shortname TYPE VARCHAR(250) CHARACTER SET WIN1251")));
    EXPECT_TRUE(alter.contains(QStringLiteral("ALTER TABLE test_struct ADD newname VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL")));
    EXPECT_TRUE(alter.contains(QStringLiteral("ALTER TABLE test_struct ADD counter NUMERIC(18,6)")));
    EXPECT_TRUE(alter.contains(QStringLiteral("ALTER TABLE test_struct ADD FOREIGN KEY (ref_id) REFERENCES test_ref")));
    // The reference to a missing table fails, is logged and skipped.
    const int bad = int(alter.indexOf(QStringLiteral("ALTER TABLE test_struct ADD FOREIGN KEY (bad_ref_id) REFERENCES no_such_table")));
    ASSERT_GE(bad, 0);
    // The server's message is expected on the line after the failed statement; value() gives an
    // empty string past the end, so a missing message fails the check instead of the access.
    EXPECT_FALSE(alter.value(bad + 1).isEmpty());

    // Asks the system tables whether the column really has the logged type. Their names are in
    // capitals because the table was created without quotes, and Firebird keeps the scale negated:
    // six decimals are -6.
    EXPECT_EQ(scalar(QStringLiteral("select f.rdb$field_precision from rdb$relation_fields r join rdb$fields f on "
                                    "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = 'TEST_STRUCT' "
                                    "and r.rdb$field_name = 'COUNTER'")).toInt(), 18);
    EXPECT_EQ(scalar(QStringLiteral("select f.rdb$field_scale from rdb$relation_fields r join rdb$fields f on "
                                    "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = 'TEST_STRUCT' "
                                    "and r.rdb$field_name = 'COUNTER'")).toInt(), -6);
    EXPECT_EQ(scalar(QStringLiteral("select shortname from test_struct")).toString(), QStringLiteral("s"));

    // A second mapper instance finds everything in line: only the failing foreign key is tried again.
    FreeSQLFactories();
    // Freeing the factories dropped the registrations, and the save below needs only this pair.
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdStruct::staticMetaObject, &TdmStruct::staticMetaObject);
    session = newSession();
    // The log ends with a line break, so the split gives one empty piece more than there are
    // lines: two lines give 3 pieces. mid(before - 1) therefore starts at the first line written
    // after this point.
    const int before = int(readLog(QStringLiteral("alter.log")).split(QLatin1Char('\n')).size());
    TpdStruct again(session);
    again.SetNewName(QStringLiteral("n"));
    again.Save();
    session->Commit();
    const QStringList added = readLog(QStringLiteral("alter.log")).split(QLatin1Char('\n')).mid(before - 1);
    // The filter keeps the statements and drops the error text that follows the failing one. An
    // exact list shows that no column is altered or added a second time.
    EXPECT_EQ(added.filter(QRegularExpression(QStringLiteral("^ALTER TABLE test_struct"))),
              QStringList{QStringLiteral("ALTER TABLE test_struct ADD FOREIGN KEY (bad_ref_id) REFERENCES no_such_table")});
}

TEST_F(SessionTest, MappersWorkAgainAfterReconnecting)
{
    QScopedPointer<TpdRow> row(newRow(session, QStringLiteral("again")));
    // Committed first, as closing the connection would lose uncommitted work.
    session->Commit();
    session->Disconnect();
    session->Connect();
    TpdRow loaded(session);
    // The mapper was already used by the session before the disconnect. Whatever it prepared on
    // the old connection must not be used on the new one.
    loaded.Load(row->GetID());
    EXPECT_EQ(loaded.Name(), QStringLiteral("again"));
}

#include "test_sd_session.moc"
