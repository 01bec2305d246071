// Base reference-book objects on Firebird: unique codes, lookup by code as a bound value, the
// state, links, deletion of imported rows, the generic small books and the hierarchy mapper.
#include "common_fixture.h"
#include <core/base/tests/core_test_util.h>

#include <core/system/form_dm_nsi.h>
#include <core/system/form_dm_parent.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/form_pd_nsi.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_condition.h>

#include <memory>

using zelmar::testing::CommonDbTest;
using zelmar::testing::failureText;

namespace {

// Runs the base classes of the reference books against two small tables: a flat book whose rows
// have a code, a state and a link, and a hierarchy of folders and elements. Each table has a
// record class paired with a mapper that names the table and its id column. NsiTest passes the
// table definitions to the suite setup and registers the pairs before each test, so that records
// can save and load themselves. The tests then compare what the objects show with plain SQL
// counts, recorded statements and log files.
class TpdTestNsi : public TpdBaseNsi
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdTestNsi(TFWObject *owner = nullptr)
        : TpdBaseNsi(owner)
    { }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// Adds only the name column; the remaining columns come from the base mapper, and the table
// definition below has to agree with them.
class TdmTestNsi : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestNsi(TDMSession *s)
        : TdmBaseNsi(s)
    {
        // Ties the property "Name" to the column "name" by text, so renaming the property means
        // changing this string too.
        AddField(&TpdTestNsi::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("test_nsi"); }
    QString IdFieldName() const override { return QStringLiteral("test_nsi_id"); }
};

// Stands for the hierarchical record class of the reference books.
class TpdObjectParent : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(int TypeZap READ TypeZap WRITE SetTypeZap)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdObjectParent(TFWObject *owner = nullptr)
        : TPDObject(owner)
    { }
    TObjectID ParentId() const { return m_parentId; }
    void SetParentId(TObjectID v) { SetIDField(m_parentId, v); }
    int TypeZap() const { return m_typeZap; }
    void SetTypeZap(int v) { SetIntegerField(m_typeZap, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    TObjectID m_parentId;
    int m_typeZap = 0;
    QString m_name;
};

// Adds no fields. It gives the factory a concrete class to pair with test_parent, while
// TpdObjectParent itself is only entered in the class registry.
class TpdTestFolderItem : public TpdObjectParent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTestFolderItem(TFWObject *owner = nullptr)
        : TpdObjectParent(owner)
    { }
};

class TdmTestFolderItem : public TdmObjectParent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestFolderItem(TDMSession *s)
        : TdmObjectParent(s)
    {
        // The meta-object given is that of TpdObjectParent, because the property is declared there
        // and TpdTestFolderItem only inherits it.
        AddField(
            &TpdObjectParent::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("test_parent"); }
    QString IdFieldName() const override { return QStringLiteral("test_parent_id"); }
};

// Both tables refer to themselves, so a link's target or a parent has to be saved before the row
// that names it. The width of 250 and the WIN1251 character set of `kod` also matter to the tests:
// they make a code of 300 letters or one with a Chinese character impossible to store.
const char *const Ddl = R"(
CREATE TABLE test_nsi (test_nsi_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251, changetime TIMESTAMP, kod VARCHAR(250) CHARACTER SET WIN1251,
  fguid VARCHAR(50) CHARACTER SET WIN1251, condition_id NUMERIC(18,0) REFERENCES flow_condition (flow_condition_id),
  link_id NUMERIC(18,0) REFERENCES test_nsi (test_nsi_id), name VARCHAR(250) CHARACTER SET WIN1251);
CREATE TABLE test_parent (test_parent_id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  owner VARCHAR(250) CHARACTER SET WIN1251, changetime TIMESTAMP, type_zap NUMERIC(18,0),
  parent_id NUMERIC(18,0) REFERENCES test_parent (test_parent_id), name VARCHAR(250) CHARACTER SET WIN1251);
)";

class NsiTest : public CommonDbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Set before the base call, so that the two tables are already in the list when the base
        // prepares the suite.
        extraDdl() = QStringList {QString::fromUtf8(Ddl)};
        CommonDbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        CommonDbTest::SetUp();
        // The hierarchical class has to be in the registry before a TdmObjectParent is built,
        // because that constructor fails without it. The common classes were registered once by
        // the base SetUp; this second call runs with the hierarchical class present.
        RegisterPDClass(&TpdObjectParent::staticMetaObject, QStringLiteral("Иерархия"));
        RegisterCommonClasses();
        TSQLObjectFactory::Instance()->RegisterClasses(
            &TpdTestNsi::staticMetaObject, &TdmTestNsi::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(
            &TpdTestFolderItem::staticMetaObject, &TdmTestFolderItem::staticMetaObject);
    }
    void TearDown() override
    {
        // Empties the registry, so that the classes entered for one test are not still there when
        // the next begins.
        ClearPDClassRegistry();
        CommonDbTest::TearDown();
    }
    // Without a link the row gets a null id there and stands on its own. The row is saved but not
    // committed; a test that needs the commit does it itself.
    TpdTestNsi *addNsi(const QString &kod, const QString &name, TObjectID link = TObjectID())
    {
        auto *row = new TpdTestNsi(session);
        row->SetKod(kod);
        row->SetName(name);
        row->SetLinkID(link);
        row->Save();
        return row;
    }
    TpdCondition *addCondition(const QString &name, int role)
    {
        auto *c = new TpdCondition(session);
        c->SetName(name);
        // The role is what separates a blocking state from an ordinary one; the second index marks
        // the state as one for reference books.
        c->TypeCondition()->SetValueIndex(role);
        c->TypeObject()->SetValueIndex(TpdCondition::KindRefBook);
        c->Save();
        return c;
    }
    // `typeZap` is 1 for a folder and 0 for an element, and a null parent puts the item at the
    // root. The object made is a TpdTestFolderItem, since that is the class with a mapper and a
    // table.
    TpdObjectParent *addItem(const QString &name, TObjectID parent, int typeZap)
    {
        auto *item = new TpdTestFolderItem(session);
        item->SetName(name);
        item->SetParentId(parent);
        item->SetTypeZap(typeZap);
        item->Save();
        return item;
    }
    // Reads the name through the property system, so one helper serves both record classes.
    // Sorting makes the result independent of the order in which the database returns rows.
    QStringList names(TPDList *list)
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->property("Name").toString();
        out.sort();
        return out;
    }
};

} // namespace

// The clash is seen from both sides: "ab" and "AB" are each refused because of the other,
// whichever was saved first.
TEST_F(NsiTest, CodesDifferingOnlyInCaseAreNotUnique)
{
    TpdTestNsi *first = addNsi(QStringLiteral("ab"), QStringLiteral("first"));
    TpdTestNsi *second = addNsi(QStringLiteral("AB"), QStringLiteral("second"));
    EXPECT_EQ(failureText([&] { second->CheckKod(); }), QStringLiteral("Код не уникален."));
    EXPECT_EQ(failureText([&] { first->CheckKod(); }), QStringLiteral("Код не уникален."));
    // The same code is accepted once the row links to the one it clashes with. The link is not
    // saved here, so the check has to take it from the object and not from the table.
    second->SetLinkID(first->GetID());
    EXPECT_EQ(failureText([&] { second->CheckKod(); }), QString());

    // A new row compares against every row; the own row does not count.
    std::unique_ptr<TpdTestNsi> fresh(new TpdTestNsi(session));
    fresh->SetKod(QStringLiteral("Ab"));
    EXPECT_EQ(failureText([&] { fresh->CheckKod(); }), QStringLiteral("Код не уникален."));
    TpdTestNsi *alone = addNsi(QStringLiteral("cd"), QStringLiteral("alone"));
    EXPECT_EQ(failureText([&] { alone->CheckKod(); }), QString());
}

TEST_F(NsiTest, ACodeWithAQuoteIsFoundAsWrittenAndNeverSpliced)
{
    addNsi(QStringLiteral("O'Neil"), QStringLiteral("quoted"));
    addNsi(QStringLiteral("other"), QStringLiteral("other"));
    QStringList statements;
    // The recorder starts after both rows are saved, so the inserts are not among the statements
    // checked. It holds a reference to the list, which is declared first and therefore outlives
    // it.
    TSQLMonitorListener recorder([&statements](QObject *, const QString &text, const QString &,
                                     const TSQLParams *, TPDObject *) { statements << text; });
    std::unique_ptr<TpdTestNsi> found(new TpdTestNsi(session));
    EXPECT_TRUE(found->LoadByKodValue(QStringLiteral("o'neil")));
    EXPECT_EQ(found->Name(), QStringLiteral("quoted"));
    EXPECT_EQ(found->Kod(), QStringLiteral("O'Neil"));
    std::unique_ptr<TpdTestNsi> none(new TpdTestNsi(session));
    // Written into the statement's text, this value would close the literal and add a condition
    // true for every row. As a bound value it is merely a code that no row has, so nothing loads
    // and the id stays null.
    EXPECT_FALSE(none->LoadByKodValue(QStringLiteral("x' or '1'='1")));
    EXPECT_FALSE(none->HasID());
    // Any quote in a statement counts as a failure, so these lookups may not use even a constant
    // string literal in their SQL.
    for (const QString &s : std::as_const(statements))
        EXPECT_FALSE(s.contains(QLatin1Char('\''))) << s.toStdString();

    // A reference object loads the row of the code typed into it.
    std::unique_ptr<TpdTestNsi> ref(new TpdTestNsi(session));
    // Has to be set before the code, because it is SetKod that starts the lookup on a reference
    // object.
    ref->IsReference = true;
    ref->SetKod(QStringLiteral("O'NEIL"));
    EXPECT_EQ(ref->Name(), QStringLiteral("quoted"));
    EXPECT_EQ(ref->GetID(), found->GetID());
}

TEST_F(NsiTest, CodesNoRowCanHoldAreNotFoundWithoutAStatement)
{
    // Both books hold a real "EU" row, so a lookup that shortened or altered a bad code could find
    // something by mistake.
    addNsi(QStringLiteral("eu"), QStringLiteral("found"));
    auto *generic = new TpdFormBaseNsi(session);
    generic->SetTableName(QStringLiteral("REGIONS"));
    generic->SetKod(QStringLiteral("EU"));
    generic->Save();
    QStringList statements;
    TSQLMonitorListener recorder([&statements](QObject *, const QString &text, const QString &,
                                     const TSQLParams *, TPDObject *) { statements << text; });
    const QString longCode(300, QLatin1Char('A'));
    // Dropping the last character would leave "EU", which exists; not finding the row shows that
    // the code is not quietly reduced to what the character set can hold.
    const QString notInTheCharset = QStringLiteral("EU") + QChar(0x4E2D); // a Chinese character
    for (const QString &code : {longCode, notInTheCharset}) {
        // Cleared for each code, so the empty list expected at the end of the pass covers the
        // three lookups and the uniqueness check made with it.
        statements.clear();
        std::unique_ptr<TpdTestNsi> none(new TpdTestNsi(session));
        EXPECT_FALSE(none->LoadByKodValue(code));
        EXPECT_FALSE(none->HasID());
        none->SetKod(code);
        // A code that no row can hold cannot clash with one, so the check passes without asking
        // the database.
        EXPECT_EQ(failureText([&] { none->CheckKod(); }), QString());
        std::unique_ptr<TpdFormBaseNsi> small(new TpdFormBaseNsi(session));
        // The unusable text is tried in both places of the key, first as the code and then as the
        // table name; either one is enough to rule out a match.
        EXPECT_FALSE(small->LoadByKodValue(QVariantList {QStringLiteral("REGIONS"), code}));
        EXPECT_FALSE(small->LoadByKodValue(QVariantList {code, QStringLiteral("EU")}));
        EXPECT_FALSE(small->HasID());
        EXPECT_EQ(statements, QStringList()) << code.size();
    }
    // An empty log shows that the false answers did not come from database errors that were caught
    // and logged.
    EXPECT_EQ(readLog(QStringLiteral("errors.log")), QString());

    // Blanks after the code do not count, as in the database's comparison.
    std::unique_ptr<TpdTestNsi> padded(new TpdTestNsi(session));
    // The text is 302 characters long, over the column's 250, yet the row is found: trailing
    // blanks must be left out before the length is judged.
    EXPECT_TRUE(padded->LoadByKodValue(QString(QStringLiteral("EU") + QString(300, QLatin1Char(' ')))));
    EXPECT_EQ(padded->Name(), QStringLiteral("found"));
    std::unique_ptr<TpdFormBaseNsi> paddedSmall(new TpdFormBaseNsi(session));
    EXPECT_TRUE(paddedSmall->LoadByKodValue(
        QVariantList {QStringLiteral("REGIONS"), QString(QStringLiteral("eu") + QString(260, QLatin1Char(' ')))}));
}

TEST_F(NsiTest, ChangingTheStateDropsTheLoadedState)
{
    TpdCondition *open = addCondition(QStringLiteral("Открыт"), TpdCondition::RoleOrdinary);
    TpdCondition *blocked = addCondition(QStringLiteral("Заблокирован"), TpdCondition::RoleDeleted);
    TpdTestNsi *row = addNsi(QStringLiteral("k1"), QStringLiteral("one"));
    row->SetConditionID(open->GetID());
    // This reading loads the state object. Without it the next change would have nothing to drop,
    // and the test would pass even if an old state were kept.
    EXPECT_EQ(row->ConditionName(), QStringLiteral("Открыт"));
    row->SetConditionID(blocked->GetID());
    EXPECT_EQ(row->ConditionName(), QStringLiteral("Заблокирован"));
    EXPECT_EQ(row->ConditionID(), blocked->GetID());
    row->Save();
    addNsi(QStringLiteral("k2"), QStringLiteral("two"));

    // The not-blocked condition hides rows in a blocking state.
    std::unique_ptr<TPDList> visible(TPDList::CreateWhere(session,
        QStringLiteral("0=0") + TdmBaseNsi::NotBlockedCondition(), &TpdTestNsi::staticMetaObject));
    // "k1" was saved in the deleted role and is hidden. "k2" has no state at all and stays, so a
    // null state must count as not blocked.
    EXPECT_EQ(names(visible.get()), QStringList {QStringLiteral("two")});
}

TEST_F(NsiTest, ARowReadThroughItsLinkIsNeverWrittenBack)
{
    TpdTestNsi *target = addNsi(QStringLiteral("t"), QStringLiteral("target"));
    TpdTestNsi *linking = addNsi(QStringLiteral("l"), QStringLiteral("linking"), target->GetID());
    session->Commit();
    // With the caches emptied, the loads below have to read the rows from the database instead of
    // reusing what was saved above.
    session->ClearCaches();

    std::unique_ptr<TpdTestNsi> plain(new TpdTestNsi(session));
    plain->Load(linking->GetID());
    EXPECT_EQ(plain->Name(), QStringLiteral("linking"));
    EXPECT_FALSE(plain->LinkFollowed);
    // The ordinary case for comparison: a row loaded without following its link can still be
    // changed and saved.
    plain->SetName(QStringLiteral("linking, renamed"));
    plain->Save();

    session->ClearCaches();
    std::unique_ptr<TpdTestNsi> followed(new TpdTestNsi(session));
    // Has to be set before Load. The id asked for is that of the linking row, but the object ends
    // up with the id and the name of the target.
    followed->FollowLink = true;
    followed->Load(linking->GetID());
    EXPECT_EQ(followed->GetID(), target->GetID());
    EXPECT_EQ(followed->Name(), QStringLiteral("target"));
    EXPECT_TRUE(followed->LinkFollowed);
    followed->SetName(QStringLiteral("must not be written"));
    // Save raises no error and writes nothing. The two selects below rule out both mistakes: the
    // new name reaching the target, and it reaching the linking row.
    followed->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select name from test_nsi where kod = 't'")).toString(),
        QStringLiteral("target"));
    EXPECT_EQ(scalar(QStringLiteral("select name from test_nsi where kod = 'l'")).toString(),
        QStringLiteral("linking, renamed"));
}

TEST_F(NsiTest, DeletingAnImportedRowAsksFirst)
{
    TpdTestNsi *row = addNsi(QStringLiteral("imp"), QStringLiteral("imported"));
    // The map row is matched to the record by its id and table name, and its presence is what
    // makes Delete ask.
    addImported(row->GetID(), QStringLiteral("test_nsi"), 1);
    session->Commit();
    answer = false;
    row->Delete();
    // The whole list is compared, so exactly one question may have been asked.
    EXPECT_EQ(questions, QStringList {QStringLiteral("Запись используется при импорте. Удалить?")});
    // After a refusal both the record and its map row are still there, and the same object can be
    // deleted again below.
    EXPECT_EQ(mapRows(QStringLiteral("0=0")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from test_nsi")).toInt(), 1);

    answer = true;
    row->Delete();
    // After a yes the map row goes together with the record, so the map keeps no entry for an id
    // that no longer exists.
    EXPECT_EQ(mapRows(QStringLiteral("0=0")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from test_nsi")).toInt(), 0);
}

TEST_F(NsiTest, GenericSmallBooksAreKeyedByTableAndCode)
{
    auto add = [this](const QString &table, const QString &kod, const QString &name) {
        auto *row = new TpdFormBaseNsi(session);
        row->SetTableName(table);
        row->SetKod(kod);
        row->SetName(name);
        row->SetNsiID(TObjectID::fromInt(12));
        row->SetIconIndex(3);
        row->Save();
        return row;
    };
    // "EU" stands in two books, so a lookup by code alone could return either row; the table name
    // has to take part in the key.
    add(QStringLiteral("REGIONS"), QStringLiteral("EU"), QStringLiteral("Европа"));
    add(QStringLiteral("COLORS"), QStringLiteral("EU"), QStringLiteral("синий"));
    add(QStringLiteral("REGIONS"), QStringLiteral("O'X"), QStringLiteral("кавычка"));

    std::unique_ptr<TpdFormBaseNsi> found(new TpdFormBaseNsi(session));
    EXPECT_TRUE(
        found->LoadByKodValue(QVariantList {QStringLiteral("REGIONS"), QStringLiteral("eu")}));
    EXPECT_EQ(found->Name(), QStringLiteral("Европа"));
    EXPECT_EQ(found->NsiID(), TObjectID::fromInt(12));
    EXPECT_EQ(found->IconIndex(), 3);
    // The key is a list with the table name first and the code second. It gives the code as
    // stored, "EU", and not as typed in the search, "eu".
    EXPECT_EQ(found->GetKodValue(),
        QVariant(QVariantList {QStringLiteral("REGIONS"), QStringLiteral("EU")}));
    // The same object is loaded a second time, so the new row has to replace the values of the
    // first.
    EXPECT_TRUE(
        found->LoadByKodValue(QVariantList {QStringLiteral("REGIONS"), QStringLiteral("o'x")}));
    EXPECT_EQ(found->Name(), QStringLiteral("кавычка"));
    std::unique_ptr<TpdFormBaseNsi> none(new TpdFormBaseNsi(session));
    EXPECT_FALSE(
        none->LoadByKodValue(QVariantList {QStringLiteral("CITIES"), QStringLiteral("EU")}));

    // The key copied to another row keeps TableName and Kod in their places.
    std::unique_ptr<TpdFormBaseNsi> copy(new TpdFormBaseNsi(session));
    copy->AssignKod(QVariantList {QStringLiteral("COLORS"), QStringLiteral("RED")});
    EXPECT_EQ(copy->TableName(), QStringLiteral("COLORS"));
    EXPECT_EQ(copy->Kod(), QStringLiteral("RED"));

    // A reference object loads the row of (its table, the typed code).
    std::unique_ptr<TpdFormBaseNsi> ref(new TpdFormBaseNsi(session));
    // The table has to be known before the code is set, since SetKod searches with both. Getting
    // "синий" and not "Европа" shows that the lookup stayed within COLORS.
    ref->SetTableName(QStringLiteral("COLORS"));
    // Clears the modified mark before the object becomes a reference, so that setting the table
    // name does not count as an edit.
    ref->SetModified(false);
    ref->IsReference = true;
    ref->SetKod(QStringLiteral("eu"));
    EXPECT_EQ(ref->Name(), QStringLiteral("синий"));
}

TEST_F(NsiTest, ChildrenOfTheRootAndOfAFolder)
{
    TpdObjectParent *folder = addItem(QStringLiteral("folder"), TObjectID(), 1);
    addItem(QStringLiteral("root element"), TObjectID(), 0);
    addItem(QStringLiteral("inner element"), folder->GetID(), 0);
    addItem(QStringLiteral("inner folder"), folder->GetID(), 1);
    auto *mapper = qobject_cast<TdmObjectParent *>(
        GetDMObject(session, &TpdTestFolderItem::staticMetaObject, false));
    // Stops the test when the cast fails, because everything after this uses the mapper.
    ASSERT_TRUE(mapper);

    // OpenChildren selects the rows and CreateFromDM then reads them from the same mapper, so each
    // list has to be built before the next opening. An empty extra condition lets folders and
    // elements through alike.
    mapper->OpenChildren(QString(), TObjectID());
    std::unique_ptr<TPDList> roots(
        TPDList::CreateFromDM(session, mapper, &TpdTestFolderItem::staticMetaObject));
    EXPECT_EQ(names(roots.get()),
        (QStringList {QStringLiteral("folder"), QStringLiteral("root element")}));

    // Two filters work together: the parent leaves out "root element", and the elements condition
    // leaves out "inner folder", whose type is 1.
    mapper->OpenChildren(mapper->ElementsCondition(), folder->GetID());
    std::unique_ptr<TPDList> inner(
        TPDList::CreateFromDM(session, mapper, &TpdTestFolderItem::staticMetaObject));
    EXPECT_EQ(names(inner.get()), QStringList {QStringLiteral("inner element")});

    // A root row may hold either 0 or null as its parent, so a null id gives a condition for both.
    // A real id such as 15 gives a plain comparison.
    EXPECT_EQ(mapper->ParentCondition(TObjectID()),
        QStringLiteral(" (parent_id = 0 or parent_id is null) "));
    EXPECT_EQ(mapper->ParentCondition(TObjectID::fromInt(15)), QStringLiteral(" parent_id = 15"));
}

TEST_F(NsiTest, TablesAgreeWithTheMapperBases)
{
    for (const TPDClass cls :
        {&TpdTestNsi::staticMetaObject, &TpdTestFolderItem::staticMetaObject}) {
        auto *mapper = qobject_cast<TSQLObject3 *>(GetDMObject(session, cls, false));
        ASSERT_TRUE(mapper);
        // Compares the table with the fields the mapper declares, its base's included. A
        // difference would show in alter.log, so a column added to a base mapper has to be added
        // to the table definition too.
        mapper->CheckStructure();
    }
    EXPECT_EQ(readLog(QStringLiteral("alter.log")), QString());
}

TEST(ObjectParentMapper, NeedsTheHierarchicalClassRegistered)
{
    // The registry is shared by the process and this test has no fixture, so it empties the
    // registry itself and does not depend on which tests ran before.
    ClearPDClassRegistry();
    // A session without a connection is enough, because the constructor fails on the missing class
    // before it needs a database.
    TSDIBSession unconnected;
    EXPECT_EQ(failureText([&] { TdmObjectParent mapper(&unconnected); }),
        QStringLiteral("TdmObjectParent.Create: TpdObjectParent is not registered"));
}

#include "test_form_nsi.moc"
