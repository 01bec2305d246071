// Statement texts of the SQL mappers and the database-kind texts (no database needed).
#include <core/base/tests/core_test_util.h>
#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <testing/zelmar_test.h>

namespace {

// Compares the statement texts, column types and parameter values produced by the mappers and
// session classes with expected ones, without connecting to a database. A sample object with
// properties of several kinds is copied into a mapper's parameters by SaveFields and back by
// LoadFields, and the INSERT and UPDATE texts are built from those parameters. Some mappers fill
// their parameters by hand in SaveFields, while TdmText declares them in its constructor.
// SessionFixture supplies the session and creates the mappers from their meta-objects. The
// Q_OBJECT classes are defined in a source file, so its moc output has to be included at the end.
class TpdTextItem : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(double Sum READ Sum WRITE SetSum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TPickObject *TypeCost READ TypeCost)
public:
    // The pick object gets this item as its owner and is not deleted here. Its two values make 0
    // and 1 the indexes the tests can choose from. Q_INVOKABLE allows an instance to be created
    // from the meta-object alone.
    Q_INVOKABLE explicit TpdTextItem(TFWObject *owner = nullptr)
        : TPDObject(owner)
        , m_typeCost(new TPickObject(this, {QStringLiteral("a"), QStringLiteral("b")}))
    {
    }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    int Count() const { return m_count; }
    void SetCount(int v) { SetIntegerField(m_count, v); }
    double Sum() const { return m_sum; }
    void SetSum(double v) { SetFloatField(m_sum, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { SetIDField(m_currencyId, v); }
    // The property has no setter: the pick object stays the same for the item's whole life and a
    // choice is changed through its ValueIndex, which the mapper reaches by the path
    // "TypeCost.ValueIndex".
    TPickObject *TypeCost() const { return m_typeCost; }

private:
    QString m_name;
    QString m_kod;
    int m_count = 0;
    double m_sum = 0;
    TDateTime m_dat;
    TObjectID m_currencyId;
    TPickObject *m_typeCost;
};

// A hand-written mapper with parameters A and B.
class TdmHand : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmHand(TDMSession *s) : TSQLObject(s) {}
    QString TableName() const override { return QStringLiteral("t"); }
    // The parameters come into being through these Set calls, so SaveFields has to run before the
    // statements are asked for; the columns follow the order of the calls. The object passed in is
    // not read.
    void SaveFields(TPDObject *) override
    {
        // The trailing blanks are there to be cut: the test expects the parameter to hold "x".
        SetString(QStringLiteral("A"), QStringLiteral("x  "));
        // An empty id has to arrive as NULL, not as the number 0.
        SetObjectID(QStringLiteral("B"), TObjectID());
    }
};

class TdmEmpty : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmEmpty(TDMSession *s) : TSQLObject(s) {}
    QString TableName() const override { return QStringLiteral("t"); }
    // Renames the key column but not its parameter: the INSERT becomes "(NUM) VALUES (:ID)" and
    // the select by id ends in "NUM=:ID".
    QString IdFieldName() const override { return QStringLiteral("NUM"); }
};

class TdmSaldo : public TSQLObject
{
    Q_OBJECT
public:
    // TableName is not overridden, so the default applies, which is the class name without its
    // leading T: TdmSaldo gives dmSaldo.
    Q_INVOKABLE explicit TdmSaldo(TDMSession *s) : TSQLObject(s) {}
};

class TdmText : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmText(TDMSession *s) : TSQLObject3(s)
    {
        // AddField looks the property names up in this meta-object, so a misspelt name fails when
        // the mapper is built rather than when a row is saved.
        const QMetaObject *c = &TpdTextItem::staticMetaObject;
        // With no size given a string column gets 250 characters; KOD on the next line asks for
        // 20.
        AddField(c, QStringLiteral("Name"), QStringLiteral("NAME"));
        AddField(c, QStringLiteral("Kod"), QStringLiteral("KOD"), QString(), 20);
        AddField(c, QStringLiteral("Count"), QStringLiteral("CNT"));
        // For a floating-point property the two numbers are precision and scale, and the
        // parameter's Size stays 0.
        AddField(c, QStringLiteral("Sum"), QStringLiteral("FSUM"), QString(), 15, 2);
        AddField(c, QStringLiteral("Dat"), QStringLiteral("DAT"));
        // The last argument names the referenced table. The id itself is declared as a Float with
        // precision 18 and scale 0.
        AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("CURRENCY_ID"), QStringLiteral("currency"));
        // A dotted path goes through the sub-object: the column holds the integer ValueIndex of
        // TypeCost, not the pick object.
        AddField(c, QStringLiteral("TypeCost.ValueIndex"), QStringLiteral("type_cost"));
    }
    QString TableName() const override { return QStringLiteral("text_item"); }
};

struct SessionFixture
{
    TSDSession *session;
    // The cast is unchecked; it relies on this factory making sessions of class TSDIBSession,
    // which the last test of the file checks.
    SessionFixture() { session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession()); }
    // Tests that use the fixture declare it first, so it is destroyed last: mappers and items made
    // with its session are gone before the factories are freed.
    ~SessionFixture() { FreeSQLFactories(); }
    template<typename M>
    M *mapper()
    {
        // The class asked for is M itself, so the cast needs no check. The caller takes over the
        // mapper; the tests hold it in a QScopedPointer.
        return static_cast<M *>(TDMObject::CreateMapper(&M::staticMetaObject, session));
    }
};

using zelmar::testing::failureText;

} // namespace

TEST(SQLTexts, GeneratedStatements)
{
    SessionFixture fx;
    QScopedPointer<TdmHand> hand(fx.mapper<TdmHand>());
    TpdTextItem item(fx.session);
    hand->SaveFields(&item);
    // ID is put in front by the mapper and is not among the fields SaveFields sets; the UPDATE
    // uses it only in its WHERE clause.
    EXPECT_EQ(hand->InsertSQL(), QStringLiteral("INSERT INTO t (ID,A,B) VALUES (:ID, :A, :B)"));
    EXPECT_EQ(hand->UpdateSQL(), QStringLiteral("UPDATE t SET A=:A,B=:B WHERE ID=:ID"));
    EXPECT_EQ(hand->DeleteSQL(), QStringLiteral("DELETE FROM t WHERE ID=:ID "));
    // Asked for as "a" although it was set as "A": parameter names are found without regard to
    // case.
    EXPECT_EQ(hand->Params().FindParam(QStringLiteral("a"))->Value.toString(), QStringLiteral("x"));
    EXPECT_TRUE(hand->Params().FindParam(QStringLiteral("B"))->IsNull());

    QScopedPointer<TdmEmpty> empty(fx.mapper<TdmEmpty>());
    EXPECT_EQ(empty->InsertSQL(), QStringLiteral("INSERT INTO t (NUM) VALUES (:ID)"));
    EXPECT_EQ(empty->SelectByIdSQL(), QStringLiteral("SELECT * FROM t WHERE NUM=:ID"));

    QScopedPointer<TdmSaldo> saldo(fx.mapper<TdmSaldo>());
    EXPECT_EQ(saldo->TableName(), QStringLiteral("dmSaldo"));
}

TEST(SQLTexts, DeclaredFieldsAndTheirTypes)
{
    SessionFixture fx;
    QScopedPointer<TdmText> dm(fx.mapper<TdmText>());
    struct Case
    {
        const char *column;
        TFieldType type;
        int size, precision, scale;
    };
    // Attributes that do not apply to a type are expected to be 0: size is given for strings,
    // precision and scale for floats, and the integer and date columns have none of them.
    const Case cases[] = {
        {"NAME", TFieldType::String, 250, 0, 0},     {"KOD", TFieldType::String, 20, 0, 0},
        {"CNT", TFieldType::Integer, 0, 0, 0},       {"FSUM", TFieldType::Float, 0, 15, 2},
        {"DAT", TFieldType::DateTime, 0, 0, 0},      {"CURRENCY_ID", TFieldType::Float, 0, 18, 0},
        {"type_cost", TFieldType::Integer, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TSQLParam *p = dm->Params().FindParam(QString::fromLatin1(c.column));
        // Stops the test here, because p is dereferenced by the checks that follow.
        ASSERT_TRUE(p) << c.column;
        EXPECT_EQ(p->DataType, c.type) << c.column;
        EXPECT_EQ(p->Size, c.size) << c.column;
        EXPECT_EQ(p->Precision, c.precision) << c.column;
        EXPECT_EQ(p->NumericScale, c.scale) << c.column;
        EXPECT_TRUE(p->DBCheck);
    }
    EXPECT_EQ(dm->InsertSQL(), QStringLiteral("INSERT INTO text_item (ID,NAME,KOD,CNT,FSUM,DAT,CURRENCY_ID,type_cost) "
                                              "VALUES (:ID, :NAME, :KOD, :CNT, :FSUM, :DAT, :CURRENCY_ID, :type_cost)"));
    // An unknown property is refused at declaration, and the message names both the mapper class
    // and the property.
    EXPECT_EQ(failureText([&] { dm->AddField(&TpdTextItem::staticMetaObject, QStringLiteral("Missing")); }),
              QStringLiteral("TdmText.CreateParam. Missing is not published!"));

    // Saving cuts long texts to the column size, leaves id 0 NULL; copying goes through them.
    TpdTextItem item(fx.session);
    // 300 characters against a column of 250, so 50 have to be cut.
    item.SetName(QString(300, QLatin1Char('x')));
    item.SetCount(7);
    item.TypeCost()->SetValueIndex(1);
    dm->SaveFields(&item);
    EXPECT_EQ(dm->Params().FindParam(QStringLiteral("NAME"))->Value.toString().size(), 250);
    EXPECT_TRUE(dm->Params().FindParam(QStringLiteral("CURRENCY_ID"))->IsNull());
    EXPECT_EQ(dm->Params().FindParam(QStringLiteral("type_cost"))->Value.toInt(), 1);

    TpdTextItem copy(fx.session);
    // Nothing was sent to a database: LoadFields reads the same parameters SaveFields has just
    // filled, so Count 7 and index 1 make a round trip.
    dm->LoadFields(&copy);
    EXPECT_EQ(copy.Count(), 7);
    EXPECT_EQ(copy.TypeCost()->ValueIndex(), 1);
    // The search goes by property path, again without regard to case, and returns the parameter
    // under its column name.
    EXPECT_EQ(dm->FindParamByProperty(QStringLiteral("typecost.valueindex"))->Name, QStringLiteral("type_cost"));
    EXPECT_EQ(failureText([&] { dm->FindParamByProperty(QStringLiteral("Nope")); }),
              QStringLiteral("Невозможно найти параметр Nope для TdmText"));
}

TEST(SQLTexts, ScriptSplitting)
{
    QString statement;
    // One call takes off one statement: the text before the first ";" goes into the second
    // argument, the text after it is returned, and the ";" itself is in neither. A caller passes
    // the returned rest in again to get the next statement.
    QString rest = SplitSQLScript(QStringLiteral("a;b\nc"), statement);
    EXPECT_EQ(statement, QStringLiteral("a"));
    EXPECT_EQ(rest, QStringLiteral("b\nc"));
    rest = SplitSQLScript(rest, statement); // no ";" left: the rest is one statement
    EXPECT_EQ(statement, QStringLiteral("b\nc"));
    EXPECT_TRUE(rest.isEmpty());

    // A line holding just "/" ends a statement as ";" does, and the line breaks around it do not
    // end up in the statement.
    rest = SplitSQLScript(QStringLiteral("insert into t values (1)\n/\nupdate t set a=2\n"), statement);
    EXPECT_EQ(statement, QStringLiteral("insert into t values (1)"));
    rest = SplitSQLScript(rest, statement);
    EXPECT_EQ(statement, QStringLiteral("update t set a=2"));
    // White space may be left after the last statement, so a loop over a script has to trim the
    // rest before deciding that it is finished.
    EXPECT_TRUE(rest.trimmed().isEmpty());

    // Blank lines before and after a statement are dropped, while the line break inside it is
    // kept.
    rest = SplitSQLScript(QStringLiteral("\n\nselect 1\nfrom t\n\n;x"), statement);
    EXPECT_EQ(statement, QStringLiteral("select 1\nfrom t"));
    EXPECT_EQ(rest, QStringLiteral("x"));
}

TEST(SQLTexts, KindTexts)
{
    SessionFixture fx;
    // Day, month, minute and second are below ten so that the expected texts also show the zero
    // padding.
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Both kinds are created directly, without a connection, because the methods used here only
    // build texts and compare column descriptions.
    TSDOraSession ora;
    TSDIBSession ib;
    EXPECT_EQ(ora.DateTimeToSQL(moment), QStringLiteral("to_date('05.03.2024 14:07:09','DD.MM.YYYY HH24:MI:SS')"));
    EXPECT_EQ(ib.DateTimeToSQL(moment), QStringLiteral("'05.03.2024 14:07:09'"));
    // The date comes without quotes, unlike the date with time above, so a caller that needs a
    // literal has to add them.
    EXPECT_EQ(ib.DateToSQL(moment.date()), QStringLiteral("05.03.2024"));

    TSQLParams params;
    TSQLParam *s = params.Add(QStringLiteral("NAME"));
    s->DataType = TFieldType::String;
    s->Size = 250;
    EXPECT_EQ(ib.ColumnTypeSQL(s, true), QStringLiteral("VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL"));
    // A null column description means that the table does not have the column yet, which gives
    // ADD.
    EXPECT_EQ(ib.AlterColumnSQL(QStringLiteral("T"), s, nullptr),
              QStringLiteral("ALTER TABLE T ADD NAME VARCHAR(250) CHARACTER SET WIN1251 COLLATE PXW_CYRL"));
    // The existing column is 100 long and the parameter asks for 250, which gives ALTER COLUMN;
    // the collation is left out of that text, unlike in ADD.
    TColumnInfo shortColumn{QStringLiteral("NAME"), 37, 100, 0, 0};
    EXPECT_EQ(ib.AlterColumnSQL(QStringLiteral("T"), s, &shortColumn),
              QStringLiteral("ALTER TABLE T ALTER COLUMN NAME TYPE VARCHAR(250) CHARACTER SET WIN1251"));
    // The lengths agree at 250, so there is nothing to alter and the text is empty.
    TColumnInfo sameColumn{QStringLiteral("NAME"), 37, 250, 0, 0};
    EXPECT_TRUE(ib.AlterColumnSQL(QStringLiteral("T"), s, &sameColumn).isEmpty());
    EXPECT_EQ(ora.ColumnTypeSQL(s, true), QStringLiteral("VARCHAR2(250)"));

    TSQLParam *n = params.Add(QStringLiteral("CNT"));
    n->DataType = TFieldType::Integer;
    // The call also changes its argument: precision 18 and scale 6 are written into the parameter,
    // and the checks on n further down run with these values.
    EXPECT_EQ(ib.ColumnTypeSQL(n, true), QStringLiteral("NUMERIC(18,6)"));
    EXPECT_EQ(n->Precision, 18);
    EXPECT_EQ(n->NumericScale, 6);
    EXPECT_EQ(ora.ColumnTypeSQL(n, true), QStringLiteral("NUMBER"));
    TColumnInfo oraNumber{QStringLiteral("CNT"), QStringLiteral("NUMBER"), 22, 0, 0};
    EXPECT_TRUE(ora.ColumnTypeMatches(n, oraNumber));
    // The column reports its scale as -6 and the parameter holds 6; Firebird keeps scales as
    // negative numbers, so the comparison has to allow for the sign.
    TColumnInfo ibNumeric{QStringLiteral("CNT"), 16, 8, 18, -6};
    EXPECT_TRUE(ib.ColumnTypeMatches(n, ibNumeric));

    TSQLParam *ref = params.Add(QStringLiteral("CURRENCY_ID"));
    ref->RefTable = QStringLiteral("currency");
    // No column is named after "currency", so the key refers to that table's primary key.
    EXPECT_EQ(ib.AddForeignKeySQL(QStringLiteral("T"), ref), QStringLiteral("ALTER TABLE T ADD FOREIGN KEY (CURRENCY_ID) REFERENCES currency"));
    // Firebird creates an index for a foreign key by itself, so no separate statement is wanted;
    // for Oracle one is built below.
    EXPECT_TRUE(ib.ForeignKeyIndexSQL(QStringLiteral("T"), ref).isEmpty());
    TSQLParam *first = params.Item(0);
    EXPECT_TRUE(ora.ForeignKeyIndexSQL(QStringLiteral("T"), first).startsWith(QStringLiteral("CREATE INDEX XFK_2_T ON T(NAME)")));
    // The third word of the statement is the index name. For a table name of 40 characters it has
    // to come out at 33, which is "XFK_" and 29 more, where the uncut name would take 46.
    EXPECT_EQ(ora.ForeignKeyIndexSQL(QString(40, QLatin1Char('X')), first).section(QLatin1Char(' '), 2, 2).size(), 4 + 29);
}

TEST(SQLTexts, FactoriesFindMappersThroughTheChain)
{
    SessionFixture fx;
    // The pair is registered with the general SQL factory alone, yet the Oracle factory finds it
    // on the next line, so a lookup goes on to the more general factory.
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdTextItem::staticMetaObject, &TdmText::staticMetaObject);
    EXPECT_EQ(TSDOraObjectFactory::Instance()->GetDMClass(&TpdTextItem::staticMetaObject), &TdmText::staticMetaObject);
    EXPECT_NE(static_cast<TDMObjectFactory *>(TSQLObjectFactory::Instance()),
              static_cast<TDMObjectFactory *>(TSDIBObjectFactory::Instance()));
    EXPECT_EQ(TSDIBObjectFactory::Instance()->GetSessionClass(), &TSDIBSession::staticMetaObject);
    // A factory made outside Instance throws from its constructor, which keeps a second one from
    // coming into use unnoticed.
    EXPECT_EQ(failureText([] { TSDIBObjectFactory f; }), QStringLiteral("Access class TSDIBObjectFactory through Instance only"));
    TDMObjectFactory *before = TSDOraObjectFactory::AccessInstance(1);
    TSDOraObjectFactory::AccessInstance(2);
    EXPECT_NE(TSDOraObjectFactory::AccessInstance(1), before);
    // After the call with 2 the old factory is no longer handed out, and the test deletes it
    // itself. This comes after the comparison on purpose: had it been freed earlier, the new
    // factory could have been given the same address and looked like the old one.
    delete before;
}

#include "test_sql_texts.moc"
