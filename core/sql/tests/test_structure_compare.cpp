// The structure comparison of a mapper's table with the database, on Firebird: what it yields,
// that it runs nothing, and that its statements bring the table in line when run.
#include "db_fixture.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

using zelmar::testing::DbTest;

namespace {

// Runs the structure comparison against a small Firebird schema that differs from the mapper on
// purpose, and checks both what is reported and what the database looks like afterwards. The
// fixture hands the schema text to the shared set-up, and each test then builds a mapper on the
// session and passes it to CompareTableStructure. That call fills two lists in step: statements,
// each led by a digit for its kind, and readable descriptions. The real columns are read back from
// the system tables, so reporting a change can be told apart from making it.
class TpdCmpItem : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(TObjectID RefID READ RefID WRITE SetRefID)
public:
    // Q_INVOKABLE lets Qt's meta-object call the constructor, so an instance can be made from the
    // QMetaObject alone.
    Q_INVOKABLE explicit TpdCmpItem(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    TObjectID RefID() const { return m_ref; }
    void SetRefID(TObjectID v) { SetIDField(m_ref, v); }

private:
    QString m_name;
    int m_cnt = 0;
    TObjectID m_ref;
};

// A mapper of a table given by name.
class TdmCmpItem : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCmpItem(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdCmpItem::staticMetaObject;
        // Width 40 against VARCHAR(20) in the schema gives the type change the first test expects.
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 40);
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        // The fourth argument names the referenced table. The schema has the ref_id column but no
        // foreign key, so only the reference is reported.
        AddField(c, QStringLiteral("RefID"), QStringLiteral("ref_id"), QStringLiteral("cmp_ref"));
        // Owner and ChangeTime match the schema in type and width, so they must not turn up among
        // the differences.
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    }
    // Public and changeable, so that a test can point the same field list at a table that does not
    // exist. TableName() reads it on each call, so a change made after construction still counts.
    QString Table = QStringLiteral("cmp_items");
    QString TableName() const override { return Table; }
};

// A mapper without a table name of its own: its table is its class name without "T".
class TdmCmpDefault : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCmpDefault(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdCmpItem::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
};

// A mapper of cmp_items whose reference goes to a table without a primary key.
class TdmCmpLoose : public TSQLObject3
{
    Q_OBJECT
public:
    // Maps ref_id alone, so the result does not depend on whether cnt has already been added to
    // cmp_items or name widened.
    Q_INVOKABLE explicit TdmCmpLoose(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdCmpItem::staticMetaObject, QStringLiteral("RefID"), QStringLiteral("ref_id"),
                 QStringLiteral("cmp_loose"));
    }
    QString TableName() const override { return QStringLiteral("cmp_items"); }
};

// cmp_items lacks cnt, has name of another length and no reference to cmp_ref.
const char *const CompareDdl = R"(
CREATE TABLE cmp_ref (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50));
CREATE TABLE cmp_loose (id NUMERIC(18,0), name VARCHAR(50));
CREATE TABLE cmp_items (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(20) CHARACTER SET WIN1251,
  ref_id NUMERIC(18,0), owner VARCHAR(32) CHARACTER SET WIN1251, changetime TIMESTAMP);
)";

class StructureCompareTest : public DbTest
{
protected:
    // The DDL list has to be filled before the base set-up is called, as that is the step meant to
    // use it.
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList{QString::fromUtf8(CompareDdl)};
        DbTest::SetUpTestSuite();
    }
    // Gives the column names in position order, joined by commas, or an empty string for an
    // unknown table. The name must be passed in upper case, because Firebird stores unquoted
    // identifiers that way.
    QString columnsOf(const QString &table)
    {
        QStringList names;
        // Positions are asked for one by one from 0 until one has no row. For CMP_ITEMS with five
        // columns, 0 to 4 give names and 5 ends the loop; a gap in the positions would end it
        // early.
        for (int i = 0;; ++i) {
            const QVariant v = scalar(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where "
                                                     "rdb$relation_name = '%1' and rdb$field_position = %2")
                                          .arg(table)
                                          .arg(i));
            if (!v.isValid() || v.isNull())
                break;
            names << v.toString();
        }
        return names.join(u',');
    }
};

} // namespace

TEST_F(StructureCompareTest, ColumnsAndReferencesAreReportedByKindWithoutRunning)
{
    TdmCmpItem mapper(session);
    QStringList statements, descriptions;
    session->CompareTableStructure(&mapper, statements, descriptions);
    // The leading digit is the kind of difference: 1 changes a column's type, 2 adds a column, 3
    // adds a reference. The reference comes last, after the columns it could depend on.
    EXPECT_EQ(statements,
              (QStringList{QStringLiteral("1ALTER TABLE cmp_items ALTER COLUMN name TYPE VARCHAR(40) CHARACTER SET WIN1251"),
                           QStringLiteral("2ALTER TABLE cmp_items ADD cnt NUMERIC(18,6)"),
                           QStringLiteral("3ALTER TABLE cmp_items ADD FOREIGN KEY (ref_id) REFERENCES cmp_ref")}));
    // Entry by entry the same order as the statements, but without the digit and the ALTER TABLE
    // part.
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("name VARCHAR(40) CHARACTER SET WIN1251"),
                                         QStringLiteral("cnt NUMERIC(18,6)"),
                                         QStringLiteral("ref_id REFERENCES cmp_ref")}));
    // Comparing changed nothing.
    EXPECT_EQ(columnsOf(QStringLiteral("CMP_ITEMS")), QStringLiteral("ID,NAME,REF_ID,OWNER,CHANGETIME"));
    EXPECT_EQ(readLog(QStringLiteral("alter.log")), QString());

    // The structure check runs exactly those statements; afterwards nothing differs.
    mapper.CheckStructure();
    QStringList again, againInfo;
    session->CompareTableStructure(&mapper, again, againInfo);
    EXPECT_TRUE(again.isEmpty()) << again.join(u'\n').toStdString();
    // CNT stands last although the mapper lists it second, because ALTER TABLE ADD appends the
    // column.
    EXPECT_EQ(columnsOf(QStringLiteral("CMP_ITEMS")), QStringLiteral("ID,NAME,REF_ID,OWNER,CHANGETIME,CNT"));
}

TEST_F(StructureCompareTest, AMissingTableComesWithItsKeyAndReferencesAndTheCheckLeavesIt)
{
    TdmCmpItem mapper(session);
    mapper.Table = QStringLiteral("cmp_new");
    QStringList statements, descriptions;
    session->CompareTableStructure(&mapper, statements, descriptions);
    // ASSERT rather than EXPECT, since first() below must not be called on an empty list.
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(descriptions, QStringList{QStringLiteral("cmp_new")});
    // Kind 0 is a missing table, reported as one entry that holds three statements separated by
    // semicolons. The digit has to come off and the text has to be split before it can be run. ID
    // comes first with its NOT NULL, which the primary key added next needs.
    EXPECT_EQ(statements.first(),
              QStringLiteral("0CREATE TABLE cmp_new (ID NUMERIC(18,0) NOT NULL, name VARCHAR(40) CHARACTER SET WIN1251 "
                             "COLLATE PXW_CYRL, cnt NUMERIC(18,6), ref_id NUMERIC(18,0), owner VARCHAR(32) CHARACTER SET "
                             "WIN1251 COLLATE PXW_CYRL, changetime TIMESTAMP);\n"
                             "ALTER TABLE cmp_new ADD PRIMARY KEY (ID);\n"
                             "ALTER TABLE cmp_new ADD FOREIGN KEY (ref_id) REFERENCES cmp_ref"));

    // The check does not create tables.
    mapper.CheckStructure();
    EXPECT_EQ(columnsOf(QStringLiteral("CMP_NEW")), QString());

    // Run part by part, the statements make the table the mapper expects.
    for (const QString &part : statements.first().mid(1).split(u';'))
        session->ExecDDL(part.trimmed());
    QStringList after, afterInfo;
    session->CompareTableStructure(&mapper, after, afterInfo);
    EXPECT_TRUE(after.isEmpty()) << after.join(u'\n').toStdString();
    // Here CNT keeps its place after NAME, as CREATE TABLE lists the columns in the mapper's order
    // behind ID.
    EXPECT_EQ(columnsOf(QStringLiteral("CMP_NEW")), QStringLiteral("ID,NAME,CNT,REF_ID,OWNER,CHANGETIME"));
}

TEST_F(StructureCompareTest, AReferenceToATableWithoutPrimaryKeyIsNoDifference)
{
    TdmCmpLoose mapper(session);
    QStringList statements, descriptions;
    session->CompareTableStructure(&mapper, statements, descriptions);
    // A foreign key can only point to a primary or unique key, and cmp_loose has neither. A
    // reported reference would be a statement Firebird refuses.
    EXPECT_TRUE(statements.isEmpty()) << statements.join(u'\n').toStdString();
}

TEST_F(StructureCompareTest, AMapperWithoutATableNameOfItsOwnIsNoMissingTable)
{
    TdmCmpDefault mapper(session);
    QStringList statements, descriptions;
    session->CompareTableStructure(&mapper, statements, descriptions);
    // The schema has no table for this mapper, yet no kind 0 entry may appear, unlike for cmp_new,
    // whose name the mapper gives itself.
    EXPECT_TRUE(statements.isEmpty());
    EXPECT_TRUE(descriptions.isEmpty());
}

#include "test_structure_compare.moc"
