// Splitting SQL scripts into statements in the form isql reads.
#include <core/fbsql/fbscript.h>

#include <testing/zelmar_test.h>

namespace {

// Feeds small scripts to FbScript::split and compares the returned list with the expected
// statements, in order. The cases cover terminators inside quotes and comments, a terminator
// changed by SET TERM, and a last statement that has none. No database is opened, since splitting
// is checked on text alone.
TEST(FbScript, SplitsAtTerminatorsOutsideQuotesAndComments)
{
    const QString script
        = QStringLiteral("create table a (x varchar(5) default ';');\n"
                         "-- a comment; with a terminator\n"
                         "insert into a values ('x;y'); insert into \"A;B\" values (1);\n"
                         "/* block; comment */ update a set x = 'it''s;';\n"
                         "  ;  \n"
                         "-- only a comment at the end;\n");
    const QStringList statements = FbScript::split(script);
    // The lone semicolon between blanks and the closing comment add no entries, so four statements
    // remain. ASSERT stops here on another count, because the indexing below would run past a
    // shorter list.
    ASSERT_EQ(statements.size(), 4) << statements.join(u'|').toStdString();
    EXPECT_EQ(statements[0], QStringLiteral("create table a (x varchar(5) default ';')"));
    // A comment ahead of a statement stays in its text, and the semicolon inside it ends nothing.
    EXPECT_EQ(statements[1],
        QStringLiteral("-- a comment; with a terminator\ninsert into a values ('x;y')"));
    EXPECT_EQ(statements[2], QStringLiteral("insert into \"A;B\" values (1)"));
    // The doubled quote keeps the literal open, so the semicolon after it is still text.
    EXPECT_EQ(statements[3], QStringLiteral("/* block; comment */ update a set x = 'it''s;'"));
}

TEST(FbScript, SetTermLetsBodiesHoldSemicolons)
{
    const QString script = QStringLiteral("create table t (id integer);\n"
                                          "SET TERM ^ ;\n"
                                          "create trigger t_bi for t before insert as\n"
                                          "begin\n"
                                          "  new.id = coalesce(new.id, 0);\n"
                                          "end^\n"
                                          "set term ; ^\n"
                                          "insert into t values (1);\n"
                                          "commit;");
    const QStringList statements = FbScript::split(script);
    // The script has six pieces, but the two SET TERM lines only change the terminator and are not
    // returned.
    ASSERT_EQ(statements.size(), 4) << statements.join(u'|').toStdString();
    EXPECT_EQ(statements[0], QStringLiteral("create table t (id integer)"));
    EXPECT_TRUE(statements[1].startsWith(QStringLiteral("create trigger t_bi")));
    // The ^ that ended the body is removed, while the semicolons within it are kept.
    EXPECT_TRUE(statements[1].endsWith(QStringLiteral("end")));
    EXPECT_TRUE(statements[1].contains(QStringLiteral("coalesce(new.id, 0);")));
    EXPECT_EQ(statements[2], QStringLiteral("insert into t values (1)"));
    EXPECT_EQ(statements[3], QStringLiteral("commit"));
}

TEST(FbScript, LastStatementNeedsNoTerminator)
{
    EXPECT_EQ(FbScript::split(QStringLiteral("select 1 from rdb$database")),
        QStringList {QStringLiteral("select 1 from rdb$database")});
    EXPECT_TRUE(FbScript::split(QStringLiteral("  \n -- nothing\n")).isEmpty());
}

} // namespace
