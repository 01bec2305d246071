// Named SQL templates on Firebird: lookup per database kind, evaluation, bound values, ids.
#include <core/base/tests/core_test_util.h>
#include "db_fixture.h"
#include "test_numerators.h"

#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/model/zelmar_bin.h>

using zelmar::testing::DbTest;

namespace {

class TpdSqlPerson : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
public:
    Q_INVOKABLE explicit TpdSqlPerson(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }

private:
    QString m_name;
    int m_cnt = 0;
};

class TdmSqlPerson : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmSqlPerson(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdSqlPerson::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(&TpdSqlPerson::staticMetaObject, QStringLiteral("Cnt"), QStringLiteral("cnt"));
    }
    // The table name is also the folder of the class's templates: "List" is looked up as
    // SQL\sql_persons\List with the extension of the database kind.
    QString TableName() const override { return QStringLiteral("sql_persons"); }
};


// In each row cnt equals id, so a condition on cnt picks one known person. The changetime stays
// null, which the period test relies on. The sequences table comes from the project's schema, run
// before this script; its value 7000 makes 7001 the first id drawn in mode 2.
const char *const SqlFileDdl = R"(
CREATE TABLE sql_persons (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(100) CHARACTER SET WIN1251,
  cnt INTEGER, owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO sql_persons (id, name, cnt) VALUES (1, 'O''Neil', 1);
INSERT INTO sql_persons (id, name, cnt) VALUES (2, 'Smith', 2);
INSERT INTO sql_persons (id, name, cnt) VALUES (3, 'Иванов', 3);
INSERT INTO sequences (name, fvalue) VALUES ('S_SQL_PERSONS', 7000);
)";

const TPDClass Person = &TpdSqlPerson::staticMetaObject;

using zelmar::testing::failureText;

class NamedSqlTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Set before the base call, which builds the database from this list.
        extraDdl() = QStringList{QString::fromUtf8(SqlFileDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // Registration is repeated for each test because DbTest::TearDown frees the factories.
        TSQLObjectFactory::Instance()->RegisterClasses(Person, &TdmSqlPerson::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdSequences::staticMetaObject, &TdmSequences::staticMetaObject);
        SetupNamedSQL();
        ZelmarBin().Clear();
        // The two List texts pick different rows, cnt 3 (Иванов) and cnt 2 (Smith), so the name
        // that comes back shows which text was used.
        put("SQL\\sql_persons\\List.sql", "Result = 'select * from sql_persons where cnt = 3';");
        put("SQL\\sql_persons\\List.sqlib", "Result = 'select * from sql_persons where cnt = 2';");
        // The second condition is added only when the caller passes a Cnt; typeof can test a
        // variable that was not declared without raising an error.
        put("SQL\\sql_persons\\ByName.sql",
            "Result = 'select * from sql_persons where name = :Name';\n"
            "if (typeof Cnt !== 'undefined') Result += ' and cnt = :Cnt';");
        // The syntax error stands on the second line, which is the position the failure message
        // must give.
        put("SQL\\sql_persons\\Bad.sql", "var a = 1;\nResult = 'x' +;\n");
        // Sets no Result, which must give an empty statement and not an error.
        put("SQL\\sql_persons\\Quiet.sql", "var a = 1;");
    }
    // The listener's callback holds this fixture, so it stops first. The bundle, the class
    // registry and the id mode are global to the process and would otherwise leak into the next
    // test; the base then frees the sessions.
    void TearDown() override
    {
        statementListener.Stop();
        NamedSequenceSource() = nullptr;
        TeardownNamedSQL();
        ZelmarBin().Clear();
        ClearPDClassRegistry();
        fwids::UseSeparateId() = 0;
        DbTest::TearDown();
    }
    static void put(const char *name, const char *text)
    {
        ZelmarBin().Put(QString::fromUtf8(name), QString::fromUtf8(text));
    }
    QStringList statements;
    TSQLMonitorListener statementListener;
    void monitor()
    {
        // Only the statement text is kept, as it stands before binding: placeholders such as :Name
        // show, their values do not.
        statementListener.Listen(
            [this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
                statements << text;
            });
    }
};

} // namespace

TEST_F(NamedSqlTest, TheDatabaseKindTextIsTakenWhenPresent)
{
    EXPECT_EQ(SQLFilePath(session, Person, QStringLiteral("List")), QStringLiteral("SQL\\sql_persons\\List.sqlib"));
    std::unique_ptr<TPDList> ib(TPDList::CreateBySQLFile(nullptr, session, Person, QVariant(), QVariant(),
                                                         QStringLiteral("List")));
    ASSERT_EQ(ib->Count(), 1);
    EXPECT_EQ(static_cast<TpdSqlPerson *>(ib->Item(0))->Name(), QStringLiteral("Smith"));

    // An Oracle-kind session without List.sqlora takes the base text; with it, its own.
    TDMSession *ora = TSDOraObjectFactory::Instance()->CreateSession();
    // The Oracle session is not connected here: choosing a path needs only its kind.
    EXPECT_EQ(SQLFilePath(ora, Person, QStringLiteral("List")), QStringLiteral("SQL\\sql_persons\\List.sql"));
    // Stored under a different letter case on purpose. The lookup ignores case, and the path it
    // returns is built from the table name and the requested name, not from the stored key.
    put("SQL\\SQL_PERSONS\\list.SQLORA", "Result = 'ora';");
    EXPECT_EQ(SQLFilePath(ora, Person, QStringLiteral("List")), QStringLiteral("SQL\\sql_persons\\List.sqlora"));

    // When neither text exists, the message names the base .sql path, even for a session that
    // would prefer .sqlib.
    EXPECT_EQ(failureText([&] { OpenSQLFile(session, Person, nullptr, QVariant(), QVariant(), QStringLiteral("Missing")); }),
              QStringLiteral("Файл SQL\\sql_persons\\Missing.sql не найден!"));

    // Without the bundle the texts are files under the reports folder.
    SetBundleMode(false);
    // The temporary program folder has no SQL subfolder, so the lookup must fail and show the full
    // path it tried.
    ReportsFolder() = programFolder();
    EXPECT_EQ(failureText([&] { SQLFilePath(session, Person, QStringLiteral("List")); }),
              QStringLiteral("Файл ") + programFolder() + QStringLiteral("\\SQL\\sql_persons\\List.sql не найден!"));
    // Both settings are global. The check above is an EXPECT, so a failure there still reaches
    // these two lines.
    SetBundleMode(true);
    ReportsFolder().clear();
}

TEST_F(NamedSqlTest, AQuoteInAValueFindsTheRowAndChangesNoSql)
{
    monitor();
    QStringList names;
    // Pasted into the text, the third value would close the literal and make the condition true
    // for every row; as a bound value it is just a name that nobody has.
    for (const QString &name : {QStringLiteral("O'Neil"), QStringLiteral("Smith"), QStringLiteral("x' or '1'='1")}) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(nullptr, session, Person, name, QStringLiteral("Name"),
                                                               QStringLiteral("ByName")));
        // One row is recorded by its name, other results by their count, so the third search
        // yields "0".
        names << (list->Count() == 1 ? static_cast<TpdSqlPerson *>(list->Item(0))->Name() : QString::number(list->Count()));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("O'Neil"), QStringLiteral("Smith"), QStringLiteral("0")}));
    // Fatal, because the at() calls below need all three entries.
    ASSERT_EQ(statements.size(), 3);
    EXPECT_EQ(statements.at(0), QStringLiteral("select * from sql_persons where name = :Name"));
    EXPECT_EQ(statements.at(1), statements.at(0));
    EXPECT_EQ(statements.at(2), statements.at(0));

    // Arrays of names and values: each value is a variable and a bound parameter.
    std::unique_ptr<TPDList> both(TPDList::CreateBySQLFile(
        nullptr, session, Person, QVariantList{QStringLiteral("Иванов"), 3},
        QStringList{QStringLiteral("Name"), QStringLiteral("Cnt")}, QStringLiteral("ByName")));
    ASSERT_EQ(both->Count(), 1);
    EXPECT_EQ(statements.last(), QStringLiteral("select * from sql_persons where name = :Name and cnt = :Cnt"));
    // Two names with one value are refused before a statement is made, and the message gives both
    // counts.
    EXPECT_EQ(failureText([&] {
                  OpenSQLFile(session, Person, nullptr, QVariantList{1}, QStringList{QStringLiteral("A"), QStringLiteral("B")},
                              QStringLiteral("ByName"));
              }),
              QStringLiteral("Число имён параметров (2) не совпадает с числом значений (1)"));
}

TEST_F(NamedSqlTest, EvaluationFailuresAndEdgeCases)
{
    QString sql;
    const QString bad = failureText([&] { OpenSQLFile(session, Person, nullptr, QVariant(), QVariant(), QStringLiteral("Bad")); });
    EXPECT_TRUE(bad.startsWith(QLatin1String("SyntaxError"))) << bad.toStdString();
    EXPECT_TRUE(bad.endsWith(QStringLiteral("  File: SQL\\sql_persons\\Bad.sql Position: 2"))) << bad.toStdString();
    // A template given as text has no file, so the message leaves the name blank and keeps the
    // line number.
    const QString text = failureText(
        [&] { OpenSQLTemplateText(session, Person, true, {}, QVariant(), QVariant(), QStringLiteral("Result = ;")); });
    EXPECT_TRUE(text.endsWith(QStringLiteral("  File: Position: 1"))) << text.toStdString();

    EvalSQLFileTemplate(QStringLiteral("SQL\\sql_persons\\Quiet.sql"), sql, {}, QVariant(), QVariant());
    EXPECT_EQ(sql, QString());

    // The list holds name and value in turn. A gets "1", while B, last and without a value, stays
    // undefined, which gives "1:undefined".
    put("SQL\\sql_persons\\Pairs.sql", "Result = A + ':' + (typeof B);");
    EvalSQLFileTemplate(QStringLiteral("SQL\\sql_persons\\Pairs.sql"), sql,
                        {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("B")}, QVariant(), QVariant());
    EXPECT_EQ(sql, QStringLiteral("1:undefined"));

    // With both bounds 0 the filter must let everything through, including rows whose changetime
    // is null, as it is in all three here.
    put("SQL\\sql_persons\\Period.sql", "Result = 'select * from sql_persons where ' + FilterByPeriod('changetime', 0, 0);");
    // The caller gives the whole path instead of a template name, again in another letter case
    // than the stored one.
    std::unique_ptr<TPDList> all(TPDList::CreateBySQLFileByPath(nullptr, session, Person, QVariant(), QVariant(),
                                                                QStringLiteral("sql\\SQL_PERSONS\\period.sql")));
    EXPECT_EQ(all->Count(), 3);

    QString made;
    // With a place for the text, the call hands back the finished statement and returns null
    // instead of an open query; the statement is then run separately below.
    EXPECT_EQ(OpenSQLTemplateText(session, Person, true, {QStringLiteral("T"), QStringLiteral("sql_persons")},
                                  QVariant(), QVariant(), QStringLiteral("Result = 'select count(*) from ' + T;"), &made),
              nullptr);
    EXPECT_EQ(made, QStringLiteral("select count(*) from sql_persons"));
    TSDQuery *counted = OpenPDClassSQL(session, Person, made, QString());
    EXPECT_EQ(counted->FieldValue(0).toInt(), 3);
}

// Templates evaluated one after another reuse this thread's script engine, yet one sees neither
// the parameters nor the variables of the one before.
TEST_F(NamedSqlTest, ConsecutiveTemplatesCannotSeeEachOthersVariables)
{
    QString sql;
    // Left is assigned without var, so in plain script it would become a global and outlive the
    // template. Looks reports the type of each name that Leaves was given or made.
    put("SQL\\sql_persons\\Leaves.sql", "Left = 'x' + A; Result = 'select ' + A + ' from ' + T + ' where cnt = :Cnt';");
    put("SQL\\sql_persons\\Looks.sql", "Result = typeof A + ',' + typeof T + ',' + typeof Left + ',' + typeof Cnt;");
    // The second pass shows that Leaves still works after Looks has run in the same engine, and
    // again leaves nothing behind.
    for (int i = 0; i < 2; ++i) {
        EvalSQLFileTemplate(QStringLiteral("SQL\\sql_persons\\Leaves.sql"), sql,
                            {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("T"), QStringLiteral("sql_persons")},
                            3, QStringLiteral("Cnt"));
        EXPECT_EQ(sql, QStringLiteral("select 1 from sql_persons where cnt = :Cnt"));
        EvalSQLFileTemplate(QStringLiteral("SQL\\sql_persons\\Looks.sql"), sql, {}, QVariant(), QVariant());
        EXPECT_EQ(sql, QStringLiteral("undefined,undefined,undefined,undefined"));
    }
}

TEST_F(NamedSqlTest, IdSourceModeTwoRunsTheNumeratorsQuery)
{
    fwids::UseSeparateId() = 2;
    // Without the class registered as TpdSequences the numerator cannot be found.
    ClearPDClassRegistry();
    auto *other = new TpdSqlPerson(session);
    other->SetName(QStringLiteral("Other"));
    EXPECT_EQ(failureText([&] { other->Save(); }), QStringLiteral("Последовательность S_SQL_PERSONS не найдена."));
    // The failed save must leave the object without an id, since the same object is saved again
    // below.
    EXPECT_EQ(other->GetID(), TObjectID());

    // A numerators' query that finds no row.
    RegisterPDClass(&TpdSequences::staticMetaObject, QStringLiteral("Нумераторы"));
    // The stored value is 7000, so the extra condition finds no row; the message is the same as
    // for a missing class.
    put("SQL\\sequences\\GetNextID.sqlib",
        "Result = 'select fvalue from sequences where name = :Name and fvalue < 0';");
    EXPECT_EQ(failureText([&] { other->Save(); }), QStringLiteral("Последовательность S_SQL_PERSONS не найдена."));

    // Found, the ids come from the row, advanced on the sequence connection at once.
    put("SQL\\sequences\\GetNextID.sqlib",
        "Result = 'select fvalue + 1 from sequences where name = :Name';");
    // The new text replaces the one under the same name. The query gives 7000 + 1, so this object
    // gets 7001, and the next draw must go on from there with 7002.
    other->Save();
    EXPECT_EQ(other->GetID(), TObjectID::fromInt(7001));
    auto *fresh = new TpdSqlPerson(session);
    fresh->SetName(QStringLiteral("New"));
    fresh->Save();
    EXPECT_EQ(fresh->GetID(), TObjectID::fromInt(7002));
    // The scalar call reads on its own connection and sees committed data only. The session has
    // not committed, so the advanced value shows that the sequence is stored apart from the
    // session's transaction.
    EXPECT_GE(scalar(QStringLiteral("select fvalue from sequences where name = 'S_SQL_PERSONS'")).toInt(), 7002);
    // Still the three rows of the script: both saved persons are in the session's open
    // transaction, which other connections cannot see.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sql_persons")).toInt(), 3);
}

#include "test_fw_sql_file.moc"
