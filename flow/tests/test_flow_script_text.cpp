// The console's statement splitting, its catalogue queries on Firebird and its monitored runs.
#include "flow_fixture.h"

#include <flow/flow_script_text.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>

#include <memory>

using zelmar::testing::FlowTest;

namespace {

// A semicolon that separates is dropped and what follows it becomes a part, even if empty, so n
// separators give n + 1 parts: ";;" gives three empty ones. Callers have to expect an empty last
// part after a script that ends in a semicolon.
TEST(FlowScriptSplit, SplitsAtSemicolonsOutsideLiteralsAndComments)
{
    struct Case
    {
        const char *name;
        QString script;
        QStringList parts;
    };
    // The break after a semicolon belongs to the next part: ";\ninsert" splits so that the second
    // part starts with the line feed.
    const QString nl = QStringLiteral("\n");
    // In 'it''s;' the doubled quote does not end the literal, so the semicolon after it still lies
    // inside. A literal without an end swallows the rest of the script and leaves one part.
    const Case cases[] = {
        {"two statements each ended", QStringLiteral("insert into t values (1);\ninsert into t values (2);"),
         {QStringLiteral("insert into t values (1)"), nl + QStringLiteral("insert into t values (2)"), QString()}},
        {"line breaks kept", QStringLiteral("select a\r\nfrom t;"), {QStringLiteral("select a\r\nfrom t"), QString()}},
        {"literal", QStringLiteral("insert into t values ('a;b');x"),
         {QStringLiteral("insert into t values ('a;b')"), QStringLiteral("x")}},
        {"doubled quote in a literal", QStringLiteral("select 'it''s;' from t;y"),
         {QStringLiteral("select 'it''s;' from t"), QStringLiteral("y")}},
        {"quoted name", QStringLiteral("select \"a;b\" from t;z"), {QStringLiteral("select \"a;b\" from t"),
                                                                   QStringLiteral("z")}},
        {"line comment", QStringLiteral("select 1 -- one; two\nfrom t;w"),
         {QStringLiteral("select 1 -- one; two\nfrom t"), QStringLiteral("w")}},
        {"block comment", QStringLiteral("select /* a; b */ 1 from t;v"),
         {QStringLiteral("select /* a; b */ 1 from t"), QStringLiteral("v")}},
        {"unclosed literal runs to the end", QStringLiteral("select 'a;b"), {QStringLiteral("select 'a;b")}},
        {"empty parts kept", QStringLiteral(";;"), {QString(), QString(), QString()}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitScriptStatements(c.script), c.parts) << c.name;
}

TEST(FlowScriptSplit, HeadSkipsBlanksAndComments)
{
    // The head comes back in upper case whatever the script uses, so a caller can compare it with
    // a fixed word.
    EXPECT_EQ(ScriptStatementHead(QStringLiteral(" -- note; x\n /* c */ select 1 from t")), QStringLiteral("SELECT"));
    EXPECT_EQ(ScriptStatementHead(QStringLiteral("\n\tUpdate t set a = 1")), QStringLiteral("UPDATE"));
    // Blanks and comments alone count as empty, which lets the rest after a final semicolon be
    // told from a real statement.
    EXPECT_TRUE(IsEmptyScriptStatement(QStringLiteral("  \r\n-- only a comment\n/* and this */ ")));
    EXPECT_FALSE(IsEmptyScriptStatement(QStringLiteral("-- c\ncommit")));
}

TEST(FlowScriptCatalogue, NamesAreBoundAndQuotedNeverSpliced)
{
    // These four queries ask about one named object and must have NAME as their single parameter;
    // the two lists below take none.
    const TScriptCatalogue named[] = {TScriptCatalogue::Fields, TScriptCatalogue::PrimaryKey,
                                      TScriptCatalogue::ForeignKeys, TScriptCatalogue::Procedure};
    const TScriptCatalogue lists[] = {TScriptCatalogue::Tables, TScriptCatalogue::Procedures};
    // Just the SQL texts are examined, without a connection, so the Oracle ones are covered too
    // although the tests run on Firebird.
    for (const char *kind : {"TSDIBSession", "TSDOraSession"}) {
        for (TScriptCatalogue q : named)
            EXPECT_EQ(TSDQuery::ParseParamNames(ScriptCatalogueSQL(QString::fromLatin1(kind), q)),
                      QStringList {QStringLiteral("NAME")})
                << kind << int(q);
        for (TScriptCatalogue q : lists) {
            const QString sql = ScriptCatalogueSQL(QString::fromLatin1(kind), q);
            // An empty text has no parameters either, so the check on the next line would prove
            // nothing without this one.
            EXPECT_FALSE(sql.isEmpty()) << kind;
            EXPECT_TRUE(TSDQuery::ParseParamNames(sql).isEmpty()) << kind;
        }
    }
    // A session kind without catalogue queries gives an empty text and no exception.
    EXPECT_TRUE(ScriptCatalogueSQL(QStringLiteral("TSDMSSession"), TScriptCatalogue::Tables).isEmpty());
    // A table name cannot be a bound parameter, so it goes in as a quoted identifier with inner
    // quotes doubled: A"B becomes "A""B".
    EXPECT_EQ(ScriptTableDataSQL(QStringLiteral("A\"B")), QStringLiteral("SELECT * FROM \"A\"\"B\""));
}

// Gives each test two linked tables, a procedure and one query object, which the tests open again
// for one statement after another.
class FlowScriptTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // DDL runs whole (the procedure's body holds ";") and commits at once
        session->ExecDDL(QStringLiteral("create table script_master (id integer not null primary key, name varchar(40))"));
        // Comes after script_master, because the foreign key needs the table it refers to.
        session->ExecDDL(QStringLiteral("create table script_detail (id integer not null primary key, master_id integer,"
                            " note varchar(20), constraint fk_script_master foreign key (master_id)"
                            " references script_master (id))"));
        session->ExecDDL(QStringLiteral("create procedure script_proc returns (n integer) as begin n = 42; suspend; end"));
        query.reset(session->NewQuery());
    }
    void TearDown() override
    {
        // The query was made by the session, so it goes before the base class tears down; the
        // member's own destructor would run only after that.
        query.reset();
        FlowTest::TearDown();
    }
    // The trimmed values of a column over the open query's rows.
    QStringList column(const QString &field)
    {
        QStringList out;
        // Runs on to the end of the rows, so reading a second column needs the query opened again.
        // Firebird pads the names in its system tables with blanks, hence the trimming.
        for (; !query->Eof(); query->Next())
            out << query->FieldByName(field).toString().trimmed();
        return out;
    }
    std::unique_ptr<TSDQuery> query;
};

TEST_F(FlowScriptTest, CatalogueListsTablesFieldsKeysAndProcedureSource)
{
    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::Tables));
    // Firebird stores names written without quotes in upper case, so the tables are looked for as
    // SCRIPT_DETAIL and not as they were typed.
    const QStringList tables = column(QStringLiteral("table_name"));
    EXPECT_TRUE(tables.contains(QStringLiteral("SCRIPT_DETAIL")));
    // The system tables must be filtered out of the list.
    EXPECT_FALSE(tables.contains(QStringLiteral("RDB$RELATIONS")));

    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::Fields, QStringLiteral("SCRIPT_DETAIL")));
    QStringList fields;
    for (; !query->Eof(); query->Next())
        fields << query->FieldByName(QStringLiteral("column_name")).toString().trimmed() + QLatin1Char(':')
                + query->FieldByName(QStringLiteral("data_type")).toString().trimmed() + QLatin1Char(':')
                + query->FieldByName(QStringLiteral("nullable")).toString();
    // The last figure is 1 for id, declared not null, and 0 for the other two: despite its name, a
    // 1 in "nullable" marks a column that must have a value. The integer columns report their type
    // as a number, the varchar one as a word.
    EXPECT_EQ(fields, (QStringList {QStringLiteral("ID:8:1"), QStringLiteral("MASTER_ID:8:0"),
                                    QStringLiteral("NOTE:VARCHAR:0")}));

    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::PrimaryKey, QStringLiteral("SCRIPT_DETAIL")));
    EXPECT_EQ(column(QStringLiteral("column_name")), QStringList {QStringLiteral("ID")});

    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::ForeignKeys, QStringLiteral("SCRIPT_DETAIL")));
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldByName(QStringLiteral("column_name")).toString().trimmed(), QStringLiteral("MASTER_ID"));
    // Here table_name is the table the key refers to, not the one asked about.
    EXPECT_EQ(query->FieldByName(QStringLiteral("table_name")).toString().trimmed(), QStringLiteral("SCRIPT_MASTER"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("constraint_name")).toString().trimmed(),
              QStringLiteral("FK_SCRIPT_MASTER"));

    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::Procedures));
    EXPECT_TRUE(column(QStringLiteral("procedure_name")).contains(QStringLiteral("SCRIPT_PROC")));
    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::Procedure, QStringLiteral("SCRIPT_PROC")));
    // The source starts at "begin"; the name and the returns clause are not part of it.
    EXPECT_EQ(column(QStringLiteral("procedure_source")), QStringList {QStringLiteral("begin n = 42; suspend; end")});

    // a name is a value: quotes in it find nothing and change nothing of the query
    ASSERT_TRUE(OpenScriptCatalogue(session, query.get(), TScriptCatalogue::Fields,
                                    QStringLiteral("X' or 'A' = 'A")));
    EXPECT_TRUE(query->Eof());
}

TEST_F(FlowScriptTest, StatementsRunWithTheMonitorToldFirst)
{
    QStringList heard;
    // The listener writes into heard by reference, so the list is declared first and outlives it.
    TSQLMonitorListener listener([&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        heard << text;
    });
    // The line break and the semicolon in the literal show that the text is run as one statement
    // and reported unchanged.
    const QString insert = QStringLiteral("insert into script_master (id, name)\nvalues (1, 'a;b')");
    RunScriptStatement(session, query.get(), insert);
    // A select leaves the query open on its rows, which column() then reads.
    RunScriptStatement(session, query.get(), QStringLiteral("-- the row\nselect name\nfrom script_master"));
    EXPECT_EQ(column(QStringLiteral("name")), QStringList {QStringLiteral("a;b")});
    ASSERT_GE(heard.size(), 2);
    EXPECT_EQ(heard.at(0), insert);

    heard.clear();
    const QString bad = QStringLiteral("insert into script_nowhere values (1)");
    EXPECT_THROW(RunScriptStatement(session, query.get(), bad), EFWError);
    // Exactly two entries: the statement, reported before it ran and so present although it
    // failed, and then the text of the error.
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard.at(0), bad);
    EXPECT_TRUE(heard.at(1).contains(QStringLiteral("SCRIPT_NOWHERE"), Qt::CaseInsensitive)) << heard.at(1).toStdString();

    // the table's data query takes the name as a quoted identifier
    RunScriptText(session, query.get(), ScriptTableDataSQL(QStringLiteral("SCRIPT_MASTER")));
    EXPECT_EQ(column(QStringLiteral("id")), QStringList {QStringLiteral("1")});
}

} // namespace
